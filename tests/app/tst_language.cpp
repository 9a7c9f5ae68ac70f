// SPDX-License-Identifier: GPL-3.0-or-later
// The German catalogue entry by entry, and which catalogues setLanguage leaves installed.
#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// The About text the German catalogue must return for AboutEnglish. The catalogue row compares it
// exactly, so any edit to the catalogue's German About entry has to be made here too, tag for tag
// and space for space.
const char *const AboutGerman =
    "<p></p><b>Glazewright Varor (rev. 1)</b> (26. März 2011)"
    "<div style=\"text-indent:16px;\">Geschrieben von den Glazewright-Entwicklern für alle, "
    "die das Aussehen von Kelmora gestalten.</div>"
    "<p>Hilfe: siehe die <a href=\"README.md\">README</a>, die dem Programm beiliegt.</p>"
    "<p>Danke an alle, die den Editor an ihren Materialien ausprobiert und uns gesagt haben, "
    "was schiefging.</p>"
    "<p></p>";

// The English About text is also the lookup key. The catalogue entry is found only when its source
// matches this HTML exactly. If a single character differs, translate falls back to the English
// and the German comparison fails.
const char *const AboutEnglish =
    "<p></p><b>Glazewright Varor (rev. 1)</b> (March 26th 2011)"
    "<div style=\"text-indent:16px;\">Written by the Glazewright developers, for everyone who "
    "shapes the look of Kelmora.</div>"
    "<p>Support: see the <a href=\"README.md\">README</a> that comes with the program.</p>"
    "<p>Thanks to everyone who tried the editor on their materials and told us what went "
    "wrong.</p>"
    "<p></p>";

// Every lookup in these tests goes through this helper, so it finds only what the translators
// installed on the application provide. When no installed catalogue has the context and source
// pair, the source text comes back unchanged, and the tests use that to tell English from German.
QString translated(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

// catalogue checks one catalogue entry per row against its expected German. installedCatalogues
// applies a sequence of setLanguage calls and then checks which translations remain in effect.
class LanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void catalogue_data();
    void catalogue();
    void installedCatalogues_data();
    void installedCatalogues();
};

// Runs after every row, so a row that fails while German is installed does not leave German in
// place. The next row begins by expecting the English source back.
void LanguageTest::cleanup()
{
    Glazewright::setLanguage(QStringLiteral("en"));
}

// Each row holds a translation context, the English source as raw bytes (as translate takes them),
// and the German expected from the catalogue.
void LanguageTest::catalogue_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("english");
    QTest::addColumn<QString>("german");

    // The row name is the context plus at most the first 40 characters of the English (%.40s), so
    // the long HTML About entry still gets a short name. The German literal holds umlauts and is
    // decoded from UTF-8. Context and source stay bytes.
    auto row = [](const char *context, const char *english, const char *germanUtf8) {
        QTest::addRow("%s: %.40s", context, english)
            << QByteArray(context) << QByteArray(english) << QString::fromUtf8(germanUtf8);
    };
    row("DocumentActions", "Undo", "Rückgängig");
    row("DocumentActions", "Redo", "Wiederholen");
    // The %1 placeholder has to survive translation, because the caller fills it with arg()
    // afterwards. A German entry without %1 would silently drop the argument.
    row("DocumentActions", "Undo %1", "Rückgängig: %1");
    row("DocumentActions", "Redo %1", "Wiederholen: %1");
    row("GraphDock", "&View", "&Ansicht");
    row("GraphDock", "Export graph...", "Graph exportieren...");
    row("GraphDock", "Shader graph", "Shader-Graph");
    row("GraphDock", "Move '%1'", "'%1' verschieben");
    // Translations are keyed by context and source together. The same English under another
    // context needs its own catalogue entry, so a row names the context its caller actually uses.
    row("GraphScene", "Another element carries the same token %1.",
        "Ein anderes Element trägt dasselbe Token %1.");
    row("GraphScene", "More than one element carries the token %1.",
        "Mehr als ein Element trägt das Token %1.");
    row("GraphScene", "No element carries the token %1.", "Kein Element trägt das Token %1.");
    row("GraphScene", "The picture could not be drawn.",
        "Das Bild konnte nicht gezeichnet werden.");
    row("GraphScene", "Unknown picture type \"%1\": use .svg or .png.",
        "Unbekannte Bildart \"%1\": bitte .svg oder .png verwenden.");
    row("MainWindow", "Export graph", "Graph exportieren");
    row("MainWindow", "SVG pictures (*.svg);;PNG pictures (*.png);;Graphviz text (*.dot)",
        "SVG-Bilder (*.svg);;PNG-Bilder (*.png);;Graphviz-Text (*.dot)");
    row("MainWindow", "The graph could not be exported: %1",
        "Der Graph konnte nicht exportiert werden: %1");
    row("MainWindow", "About Glazewright", "Über Glazewright");
    row("MainWindow", "About Glazewright...", "Über Glazewright...");
    row("MainWindow", "Error reading file", "Fehler beim Lesen der Datei");
    row("MainWindow", "Opening %1...", "%1 wird geöffnet...");
    row("MainWindow", "Saving %1...", "%1 wird gespeichert...");
    row("MainWindow", "The open was cancelled.", "Das Öffnen wurde abgebrochen.");
    row("MainWindow", "The save was cancelled.", "Das Speichern wurde abgebrochen.");
    // "Cancel" appears here under FileProgress and again under QPlatformTheme. Each pair is a
    // separate entry, so both rows are needed.
    row("FileProgress", "Cancel", "Abbrechen");
    row("MaterialDocument", "Cancelled.", "Abgebrochen.");
    row("MainWindow",
        "Error writing to file. This might be due to write-protection or another application "
        "having it open.",
        "Fehler beim Schreiben der Datei. Dies könnte daran liegen, dass die Datei "
        "schreibgeschützt oder bereits in einer anderen Anwendung geöffnet ist.");
    row("MainWindow", "Exit", "Beenden");
    row("MainWindow", "Exit without saving your changes?",
        "Die Anwendung verlassen ohne zu speichern?");
    row("MainWindow", "File", "Datei");
    row("MainWindow", "Goto next 'ImageFilePath'", "Gehe zum nächsten 'ImageFilePath''");
    row("MainWindow", "Help", "Hilfe");
    row("MainWindow", "Open file without saving your changes?", "Datei öffnen ohne zu speichern?");
    row("MainWindow", "Open...", "Öffnen...");
    row("MainWindow", "Kelmora XMAT files (*._xmat)", "Kelmora XMAT-Dateien (*._xmat)");
    row("MainWindow", "Kelmora material files (*._xmat)", "Kelmora-Materialdateien (*._xmat)");
    row("MainWindow", "Save", "Speichern");
    row("MainWindow", "Save As...", "Speichern unter...");
    row("MainWindow", "Select Kelmora material file to open",
        "Wählen Sie die zu öffnende Kelmora-Materialdatei aus");
    row("MainWindow", "Select Kelmora material file to save",
        "Wählen Sie die zu speichernde Kelmora Material-Datei");
    // The About entry is looked up by its whole HTML text. The row name shows only its first 40
    // characters.
    row("MainWindow", AboutEnglish, AboutGerman);
    row("MainWindow", "Revert", "Zurücksetzen");
    row("MainWindow", "Revert to the saved file and lose your changes?",
        "Zur gespeicherten Datei zurückkehren und Ihre Änderungen verwerfen?");
    row("MainWindow", "Open Recent", "Zuletzt geöffnet");
    row("MainWindow", "Clear List", "Liste leeren");
    row("MainWindow", "%1 no longer exists and was removed from the recent files.",
        "%1 ist nicht mehr vorhanden und wurde aus den zuletzt geöffneten Dateien entfernt.");
    row("MainWindow", "%1 already exists.\nDo you want to replace it?",
        "%1 ist bereits vorhanden.\nMöchten Sie die Datei ersetzen?");
    row("MaterialDocument", "Change '%1'", "Änderung '%1'");
    // The buttons of the questions before work is lost, as Qt names them, for when Qt's own
    // German catalogue is not at hand.
    row("QPlatformTheme", "Save", "Speichern");
    row("QPlatformTheme", "Discard", "Verwerfen");
    row("QPlatformTheme", "Cancel", "Abbrechen");
    // MainWindowTest checks the tree's column headers against the QtTreePropertyBrowser pair.
    // installedCatalogues tests whether the application catalogue is in effect by looking up the
    // QApplication "Message" entry.
    row("QApplication", "Error", "Fehler");
    row("QApplication", "Message", "Mitteilung");
    row("QApplication", "Warning", "Warnung");
    row("QtTreePropertyBrowser", "Property", "Eigenschaft");
    row("QtTreePropertyBrowser", "Value", "Wert");
}

// Three lookups around one switch. English first proves no German translator is left from an
// earlier row. Then setLanguage("de") must give the German. Switching back must bring the English
// again, so the German translator has to be removed rather than left under another one.
void LanguageTest::catalogue()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, english);
    QFETCH(QString, german);

    // With no translation, translate returns the source. The English sources are ASCII, so
    // decoding them as Latin-1 gives the same text the lookup returns.
    QCOMPARE(translated(context, english), QString::fromLatin1(english));
    Glazewright::setLanguage(QStringLiteral("de"));
    QCOMPARE(translated(context, english), german);
    Glazewright::setLanguage(QStringLiteral("en"));
    QCOMPARE(translated(context, english), QString::fromLatin1(english));
}

// Each row lists the setLanguage arguments, applied in order. The second column says whether
// German must be in effect after the last one.
void LanguageTest::installedCatalogues_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("german");

    QTest::newRow("German") << QStringList{"de"} << true;
    QTest::newRow("German, English") << QStringList{"de", "en"} << false;
    // Two German switches in a row must not leave two German translators. A single "en" afterwards
    // has to remove the German completely, otherwise this row still sees "Datei".
    QTest::newRow("German twice, English") << QStringList{"de", "de", "en"} << false;
    QTest::newRow("German, English, German") << QStringList{"de", "en", "de"} << true;
    QTest::newRow("English twice, German") << QStringList{"en", "en", "de"} << true;
    // A locale without a catalogue still removes the German that was installed, and nothing takes
    // its place. Lookups then fall back to the English sources, just as an empty locale does.
    QTest::newRow("German, an unknown locale") << QStringList{"de", "fr"} << false;
    QTest::newRow("German, empty locale") << QStringList{"de", ""} << false;
    // Locale codes are matched as given: upper-case "DE" does not install the German catalogue.
    QTest::newRow("upper-case DE") << QStringList{"DE"} << false;
}

void LanguageTest::installedCatalogues()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, german);

    for (const QString &locale : std::as_const(steps)) {
        Glazewright::setLanguage(locale);
    }
    // "File" comes from the MainWindow context and "Message" from the QApplication context, and
    // both must follow the last step. The comparison is against a plain literal, because an
    // untranslated lookup returns the source.
    QCOMPARE(translated("MainWindow", "File"), german ? QStringLiteral("Datei") : "File");
    QCOMPARE(translated("QApplication", "Message"),
             german ? QStringLiteral("Mitteilung") : "Message");
    // The toolkit's own German catalogue is checked only when qtCatalogue holds one. When it is
    // empty, QPlatformTheme strings have no translation to compare.
    if (!Glazewright::qtCatalogue()->isEmpty()) {
        QCOMPARE(translated("QPlatformTheme", "Cancel"),
                 german ? QStringLiteral("Abbrechen") : "Cancel");
    }
}

GLAZEWRIGHT_APP_TEST_MAIN(LanguageTest)
#include "tst_language.moc"
