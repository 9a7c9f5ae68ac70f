<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>InputFeedback</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Not a number; a number from %1</source>
        <translation>Keine Zahl; erlaubt ist eine Zahl von %1</translation>
    </message>
    <message>
        <source>Only Latin-1 characters can be stored here</source>
        <translation>Hier können nur Latin-1-Zeichen gespeichert werden</translation>
    </message>
</context>
<context>
    <name>FileProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DocumentActions</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
</context>
<context>
    <name>GraphDock</name>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Export graph...</source>
        <translation>Graph exportieren...</translation>
    </message>
    <message>
        <source>Shader graph</source>
        <translation>Shader-Graph</translation>
    </message>
    <message>
        <source>Move '%1'</source>
        <translation>'%1' verschieben</translation>
    </message>
</context>
<context>
    <name>GraphScene</name>
    <message>
        <source>Another element carries the same token %1.</source>
        <translation>Ein anderes Element trägt dasselbe Token %1.</translation>
    </message>
    <message>
        <source>More than one element carries the token %1.</source>
        <translation>Mehr als ein Element trägt das Token %1.</translation>
    </message>
    <message>
        <source>No element carries the token %1.</source>
        <translation>Kein Element trägt das Token %1.</translation>
    </message>
    <message>
        <source>The picture could not be drawn.</source>
        <translation>Das Bild konnte nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Unknown picture type &quot;%1&quot;: use .svg or .png.</source>
        <translation>Unbekannte Bildart &quot;%1&quot;: bitte .svg oder .png verwenden.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Export graph</source>
        <translation>Graph exportieren</translation>
    </message>
    <message>
        <source>SVG pictures (*.svg);;PNG pictures (*.png);;Graphviz text (*.dot)</source>
        <translation>SVG-Bilder (*.svg);;PNG-Bilder (*.png);;Graphviz-Text (*.dot)</translation>
    </message>
    <message>
        <source>The graph could not be exported: %1</source>
        <translation>Der Graph konnte nicht exportiert werden: %1</translation>
    </message>
    <message>
        <source>Find...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Expand all</source>
        <translation>Alle aufklappen</translation>
    </message>
    <message>
        <source>Collapse all</source>
        <translation>Alle zuklappen</translation>
    </message>
    <message>
        <source>Copy value</source>
        <translation>Wert kopieren</translation>
    </message>
    <message>
        <source>Copy label</source>
        <translation>Bezeichnung kopieren</translation>
    </message>
    <message>
        <source>Copy path</source>
        <translation>Pfad kopieren</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Revert to the saved file and lose your changes?</source>
        <translation>Zur gespeicherten Datei zurückkehren und Ihre Änderungen verwerfen?</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>%1 no longer exists and was removed from the recent files.</source>
        <translation>%1 ist nicht mehr vorhanden und wurde aus den zuletzt geöffneten Dateien entfernt.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>About Glazewright</source>
        <translation>Über Glazewright</translation>
    </message>
    <message>
        <source>About Glazewright...</source>
        <translation>Über Glazewright...</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>The open was cancelled.</source>
        <translation>Das Öffnen wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>Das Speichern wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Error reading file</source>
        <translation>Fehler beim Lesen der Datei</translation>
    </message>
    <message>
        <source>Error writing to file. This might be due to write-protection or another application having it open.</source>
        <translation>Fehler beim Schreiben der Datei. Dies könnte daran liegen, dass die Datei schreibgeschützt oder bereits in einer anderen Anwendung geöffnet ist.</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Exit without saving your changes?</source>
        <translation>Die Anwendung verlassen ohne zu speichern?</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Goto next &apos;ImageFilePath&apos;</source>
        <translation>Gehe zum nächsten &apos;ImageFilePath&apos;&apos;</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Open file without saving your changes?</source>
        <translation>Datei öffnen ohne zu speichern?</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Kelmora XMAT files (*._xmat)</source>
        <translation>Kelmora XMAT-Dateien (*._xmat)</translation>
    </message>
    <message>
        <source>Kelmora material files (*._xmat)</source>
        <translation>Kelmora-Materialdateien (*._xmat)</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Export as JSON...</source>
        <translation>Als JSON exportieren...</translation>
    </message>
    <message>
        <source>Select JSON file to export to</source>
        <translation>Wählen Sie die JSON-Datei für den Export aus</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>Select Kelmora material file to open</source>
        <translation>Wählen Sie die zu öffnende Kelmora-Materialdatei aus</translation>
    </message>
    <message>
        <source>Select Kelmora material file to save</source>
        <translation>Wählen Sie die zu speichernde Kelmora Material-Datei</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;/p&gt;&lt;b&gt;Glazewright Varor (rev. 1)&lt;/b&gt; (March 26th 2011)&lt;div style=&quot;text-indent:16px;&quot;&gt;Written by the Glazewright developers, for everyone who shapes the look of Kelmora.&lt;/div&gt;&lt;p&gt;Support: see the &lt;a href=&quot;README.md&quot;&gt;README&lt;/a&gt; that comes with the program.&lt;/p&gt;&lt;p&gt;Thanks to everyone who tried the editor on their materials and told us what went wrong.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;/p&gt;&lt;b&gt;Glazewright Varor (rev. 1)&lt;/b&gt; (26. März 2011)&lt;div style=&quot;text-indent:16px;&quot;&gt;Written by the Glazewright developers, for everyone who shapes the look of Kelmora.&lt;/div&gt;&lt;p&gt;Support: see the &lt;a href=&quot;README.md&quot;&gt;README&lt;/a&gt; that comes with the program.&lt;/p&gt;&lt;p&gt;Thanks to everyone who tried the editor on their materials and told us what went wrong.&lt;/p&gt;&lt;p&gt;&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mitteilung</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
</context>
<context>
    <name>QtTreePropertyBrowser</name>
    <message>
        <source>Property</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>MaterialDocument</name>
    <message>
        <source>Change &apos;%1&apos;</source>
        <translation>Änderung &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
</context>
<context>
    <name>PropertyFindBar</name>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Find in labels, values and hints</source>
        <translation>In Bezeichnungen, Werten und Hinweisen suchen</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Nächster Treffer (Eingabe)</translation>
    </message>
    <message>
        <source>Close the find bar (Escape)</source>
        <translation>Suchleiste schließen (Esc)</translation>
    </message>
</context>
<context>
    <name>PropertyRowTexts</name>
    <message>
        <source>%1-bit signed, %2 to %3</source>
        <translation>%1 Bit mit Vorzeichen, %2 bis %3</translation>
    </message>
    <message>
        <source>%1-bit unsigned, %2 to %3</source>
        <translation>%1 Bit ohne Vorzeichen, %2 bis %3</translation>
    </message>
    <message>
        <source>Whole number, %1 to %2</source>
        <translation>Ganze Zahl, %1 bis %2</translation>
    </message>
    <message>
        <source>Enumeration</source>
        <translation>Aufzählung</translation>
    </message>
    <message>
        <source>32-bit floating point</source>
        <translation>32-Bit-Gleitkommazahl</translation>
    </message>
    <message>
        <source>True or False</source>
        <translation>Wahr oder Falsch</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>GUID</source>
        <translation>GUID</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message numerus="yes">
        <source>%n items</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
</TS>
