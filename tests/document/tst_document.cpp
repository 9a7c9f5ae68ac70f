// SPDX-License-Identifier: GPL-3.0-or-later
// The document: open and save, and every edit as one undoable step that restores the
// file's bytes exactly.
#include "FullDisk.h"
#include "MaterialDocument.h"
#include "OpenFailure.h"
#include "kitTestSupport.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "xmatFile.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Builds an absolute path from the compile-time source directory string, so the tests find their
// data whatever the working directory is.
QString dataFile(const char *name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/tests/material/data/") + QLatin1String(name);
}

// Same as dataFile, but for the example materials shipped with the project.
QString exampleFile(const char *name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/") + QLatin1String(name);
}

// An unreadable or absent file gives an empty array, so a comparison against it fails instead of
// stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

// Serializes the document's current state into memory without touching the disk; the tests compare
// documents with files this way. On failure the error is only logged and whatever bytes were
// produced are returned, so the comparison that follows reports the mismatch.
QByteArray written(MaterialDocument &document)
{
    std::string bytes;
    QString error;
    if (!document.writeToMemory(bytes, &error)) {
        qWarning() << error;
    }
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// A document with its rows made by a linker bound to it, as the window builds them.
struct Rows
{
    // If opening fails, document stays null, the linker stays unbound and `all` stays empty. Each
    // test checks document before using any row.
    explicit Rows(const QString &path)
    {
        QString error;
        document = MaterialDocument::open(path, &error);
        if (!document) {
            qWarning() << error;
            return;
        }
        document->file().assignMemberProperties(&linker);
        linker.setDocument(document.get());
        linker.attachToBrowser(&browser);
        collect(linker.topLevelProperties());
    }
    // The destructor body runs before any member is destroyed. Members go in reverse order of
    // declaration, so the browser goes before the linker; detaching first keeps the linker from
    // outliving its tie to a destroyed browser.
    ~Rows() { linker.detachFromBrowser(); }

    // Depth-first: each row is appended before its sub-rows, so parents come before their children
    // in `all`.
    void collect(const QList<QtProperty *> &rows)
    {
        for (QtProperty *row : rows) {
            all.append(row);
            collect(row->subProperties());
        }
    }

    // Editable rows of one manager kind (with `readOnly`, the others too).
    template <class Manager> QList<QtProperty *> rowsOf(bool readOnly = false)
    {
        // A row qualifies only if its manager is of the requested type and the linker maps it to a
        // field address. Group rows with no address are never returned.
        QList<QtProperty *> found;
        for (QtProperty *row : std::as_const(all)) {
            if ((readOnly || row->isEnabled()) &&
                qobject_cast<Manager *>(row->propertyManager()) != nullptr &&
                linker.memberAddress(row) != nullptr) {
                found.append(row);
            }
        }
        return found;
    }

    // Gives null when the property has no item in the browser; otherwise the first of its items.
    QtBrowserItem *itemOf(QtProperty *property)
    {
        const QList<QtBrowserItem *> items = browser.items(property);
        return items.isEmpty() ? nullptr : items.first();
    }

    // Null when open failed; the linker and browser are then left unwired.
    std::unique_ptr<MaterialDocument> document;
    vxPropertyLinker linker;
    QtTreePropertyBrowser browser;
    QList<QtProperty *> all;
};

} // namespace

// Each `_data` slot fills a table, and Qt Test runs the slot of the same name once per row with
// QFETCH reading that row.
class DocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void openAndSaveGiveTheSameBytes_data();
    void openAndSaveGiveTheSameBytes();
    void openFailureGivesTheReason();
    void openFailureDetailTellsWhy_data();
    void openFailureDetailTellsWhy();
    void saveFailureLeavesTheOldFile();
    void saveOnAFullDisk();
    void readReportsItsProgressAndStopsWhenTold_data();
    void readReportsItsProgressAndStopsWhenTold();
    void stoppedSaveLeavesTheOldFile_data();
    void stoppedSaveLeavesTheOldFile();
    void editOfEveryRowKindUndoesToTheOpenedBytes_data();
    void editOfEveryRowKindUndoesToTheOpenedBytes();
    void dateTimeChangeUndoes();
    void thousandRandomEditsUndoToTheOpenedBytes();
    void unchangedValuePushesNothing();
    void commandNamesTheProperty();
    void undoUpdatesRowsAndOpenEditor();
    void typingIntoAFloatRowIsOneStep();
    void mergedEditTypedBackIsDropped();
    void saveMarksCleanAndUndoAfterSaveIsModified();
    void trailingBytesAreCounted();
};

// Covers the shipped examples and the test data files. A failure names the file through the row
// name.
void DocumentTest::openAndSaveGiveTheSameBytes_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : {"typical._xmat", "leafs._xmat", "light-streaks._xmat",
                             "particle._xmat", "sky-dome._xmat"}) {
        QTest::newRow(name) << exampleFile(name);
    }
    for (const char *name : {"every-value-type._xmat", "every-color-source._xmat",
                             "every-texcoord-source._xmat", "smallest-shapes._xmat"}) {
        QTest::newRow(name) << dataFile(name);
    }
}

// A document fresh from open must not count as modified. Saving to a new place must give
// byte-identical output and must move the document's path to the target.
void DocumentTest::openAndSaveGiveTheSameBytes()
{
    QFETCH(QString, path);
    QString error;
    auto document = MaterialDocument::open(path, &error);
    QVERIFY2(document, qPrintable(error));
    QVERIFY(!document->isModified());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saved._xmat"));
    QVERIFY2(document->save(target, &error), qPrintable(error));
    QCOMPARE(fileBytes(target), fileBytes(path));
    QCOMPARE(document->path(), target);
}

// The first 100 bytes of a valid file must fail with a reason about the end of the file. A path
// that does not exist must give the exact "Unable to open" message with the path quoted.
void DocumentTest::openFailureGivesTheReason()
{
    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut._xmat"));
    QFile file(cut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileBytes(exampleFile("typical._xmat")).left(100));
    file.close();
    QString error;
    QVERIFY(!MaterialDocument::open(cut, &error));
    QVERIFY2(error.contains(QLatin1String("end of file")), qPrintable(error));

    const QString missing = dir.filePath(QStringLiteral("missing._xmat"));
    QVERIFY(!MaterialDocument::open(missing, &error));
    QCOMPARE(error, QStringLiteral("Unable to open \"%1\".").arg(missing));
}

// An empty expected detail means openFailureDetail has nothing to add. That covers a whole file, a
// file with extra bytes after it, and an 11-byte file, which is too short to judge.
void DocumentTest::openFailureDetailTellsWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("detail");
    const QByteArray whole = fileBytes(exampleFile("typical._xmat"));
    const QString notMaterial =
        QStringLiteral("This is not a material file (it does not begin with a material header).");
    const QString endsAfter = QStringLiteral("The file ends after %1 of the %2 bytes it announces.");
    QTest::newRow("a whole material") << whole << QString();
    QTest::newRow("bytes after the end") << whole + "more" << QString();
    QTest::newRow("too short to tell") << whole.left(11) << QString();
    // At 12 bytes the detail already appears, so 12 is the first length at which a short file is
    // reported. Only the first number comes from the cut; the second is what the file announces.
    QTest::newRow("cut in the header") << whole.left(12) << endsAfter.arg(12).arg(40);
    // One byte short of the whole file reports size-1 of size. So the announced total for a
    // complete file equals its length on disk.
    QTest::newRow("cut in Data") << whole.left(whole.size() - 1)
                                 << endsAfter.arg(whole.size() - 1).arg(whole.size());
    // Only the first 16 bytes are replaced and the rest of the valid file is kept. The header
    // check alone must therefore reject it.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + whole.mid(16)
                               << notMaterial;
    QTest::newRow("a text") << QByteArray("A list of textures to repaint, one a line.\n")
                            << notMaterial;
    QByteArray misplaced = whole;
    misplaced[16] = char(misplaced[16] + 1); // Data would not follow Header
    QTest::newRow("Data apart from Header") << misplaced << notMaterial;
}

// openFailureDetail takes only a path and reads the file itself, so each row's bytes are written
// to a temporary file first.
void DocumentTest::openFailureDetailTellsWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file._xmat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QCOMPARE(openFailureDetail(path), detail);
}

// Two kinds of refused save: a directory in the file's place, and a file in a folder that does not
// exist.
void DocumentTest::saveFailureLeavesTheOldFile()
{
    QString error;
    auto document = MaterialDocument::open(exampleFile("typical._xmat"), &error);
    QVERIFY(document);
    QTemporaryDir dir;
    // A folder in the file's place, and a file in a missing folder: both refused.
    const QString folder = dir.filePath(QStringLiteral("folder._xmat"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!document->save(folder, &error));
    QVERIFY(!error.isEmpty());
    // The refused save must not have removed or replaced the directory.
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!document->save(dir.filePath(QStringLiteral("missing/x._xmat")), &error));
    // Neither failed save may move the document's path away from where it was opened.
    QCOMPARE(document->path(), exampleFile("typical._xmat"));
}

// The disk fills up while the new file is written: the system's own reason, the old file as
// it was, no temporary file left, and the document still names the file it was opened from.
void DocumentTest::saveOnAFullDisk()
{
    // FullDisk prepares a small volume holding the old file and a filler. Where it cannot be
    // prepared, the test is skipped with its reason.
    QTemporaryDir dir;
    const QByteArray old = fileBytes(exampleFile("typical._xmat"));
    const FullDisk disk(dir.filePath(QStringLiteral("disk")), QStringLiteral("old._xmat"), old);
    if (!disk.isReady()) {
        QSKIP(qPrintable(disk.reason()));
    }
    const QStringList before = disk.entries();
    QCOMPARE(before, QStringList({"filler", "old._xmat"}));

    QString error;
    auto document = MaterialDocument::open(exampleFile("leafs._xmat"), &error);
    QVERIFY2(document, qPrintable(error));
    QVERIFY(!document->save(disk.filePath(QStringLiteral("old._xmat")), &error));
    // The error must be exactly the system's text for ENOSPC, decoded from the local 8-bit
    // encoding, with nothing wrapped around it.
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(fileBytes(disk.filePath(QStringLiteral("old._xmat"))), old);
    QCOMPARE(disk.entries(), before);
    QCOMPARE(document->path(), exampleFile("leafs._xmat"));
    // A new file fails the same way and leaves nothing.
    QVERIFY(!document->save(disk.filePath(QStringLiteral("new._xmat")), &error));
    QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(disk.entries(), before);
}

// Each row gives the zero-based index of the progress call that returns false.
void DocumentTest::readReportsItsProgressAndStopsWhenTold_data()
{
    // The call that says stop; -1 never does.
    QTest::addColumn<int>("stopAt");
    QTest::newRow("to the end") << -1;
    QTest::newRow("stopped before reading") << 0;
    QTest::newRow("stopped after reading") << 1;
}

// The callback records every (done, total) pair. It returns false only on call number stopAt, so
// -1 never stops the read.
void DocumentTest::readReportsItsProgressAndStopsWhenTold()
{
    QFETCH(int, stopAt);
    const QString path = exampleFile("typical._xmat");
    const auto size = std::uint64_t(QFileInfo(path).size());
    QList<std::pair<std::uint64_t, std::uint64_t>> calls;
    QString error;
    auto document =
        MaterialDocument::open(path, &error, nullptr, [&](std::uint64_t done, std::uint64_t total) {
            calls.append({done, total});
            return calls.size() - 1 != stopAt;
        });
    QVERIFY(!calls.isEmpty());
    // The first report comes before any reading, as (0, file size). A stop at index 0 thus cancels
    // before a single byte is used.
    QCOMPARE(calls.first(), std::make_pair(std::uint64_t(0), size));
    if (stopAt >= 0) {
        QVERIFY(!document);
        QCOMPARE(error, MaterialDocument::cancelledText());
        // Once the callback says stop, it is never called again, and open gives a null document
        // with the cancel text.
        QCOMPARE(calls.size(), stopAt + 1);
        return;
    }
    QVERIFY2(document, qPrintable(error));
    // A full read ends at (size, size), and done never decreases between calls; for example,
    // (0,N), (k,N), (N,N) with 0 ≤ k ≤ N.
    QCOMPARE(calls.last(), std::make_pair(size, size));
    for (qsizetype i = 1; i < calls.size(); ++i) {
        QVERIFY(calls[i].first >= calls[i - 1].first);
    }
    // The same document as without progress.
    QCOMPARE(written(*document), fileBytes(path));
}

// Each index names the save stage whose progress call returns false.
void DocumentTest::stoppedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::newRow("before writing into memory") << 0;
    QTest::newRow("before writing the file") << 1;
    QTest::newRow("before the file replaces the old one") << 2;
}

// The example is copied into a temporary folder so that saving over it cannot touch the shipped
// file.
void DocumentTest::stoppedSaveLeavesTheOldFile()
{
    QFETCH(int, stopAt);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stone._xmat"));
    QVERIFY(QFile::copy(exampleFile("typical._xmat"), path));
    QString error;
    auto document = MaterialDocument::open(path, &error);
    QVERIFY(document);
    std::uint64_t &time = document->file().RawModificationTime;
    // A one-step change makes the document modified, so the later save has something to write and
    // isModified has something to clear.
    QVERIFY(document->changeValue(time, time + 1, QStringLiteral("RawModificationTime")));
    const QByteArray before = fileBytes(path);

    int calls = 0;
    QVERIFY(!document->save(path, &error,
                            [&](std::uint64_t, std::uint64_t) { return calls++ != stopAt; }));
    // Exactly stopAt+1 calls happen: the stopping call is the last one.
    QCOMPARE(calls, stopAt + 1);
    QCOMPARE(error, MaterialDocument::cancelledText());
    QCOMPARE(fileBytes(path), before);
    // Listing hidden and system entries too would reveal a leftover temporary file under any name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("stone._xmat")});
    // A cancelled save must leave the undo stack's clean state where it was.
    QVERIFY(document->isModified());

    // Not stopped, the same save goes through.
    QVERIFY2(document->save(path, &error, [](std::uint64_t, std::uint64_t) { return true; }),
             qPrintable(error));
    // A completed save marks the document clean, and the file then holds what writeToMemory
    // produces.
    QVERIFY(!document->isModified());
    QCOMPARE(fileBytes(path), written(*document));
}

void DocumentTest::editOfEveryRowKindUndoesToTheOpenedBytes_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"int8", "int16", "int32", "float", "bool", "string", "guid", "enum"}) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}

// Rows are built as the window builds them, and every edit goes through a property manager, so the
// linker's path into the undo stack is what gets tested.
void DocumentTest::editOfEveryRowKindUndoesToTheOpenedBytes()
{
    QFETCH(QString, kind);
    const QString path = dataFile("every-value-type._xmat");
    Rows rows(path);
    QVERIFY(rows.document);
    const QByteArray opened = written(*rows.document);
    // Opening and writing must round-trip first; otherwise the undo comparison below would prove
    // nothing.
    QCOMPARE(opened, fileBytes(path));

    bool edited = false;
    if (kind.startsWith(QLatin1String("int"))) {
        // The kind is chosen by the row's maximum: 255 for int8, 65535 for int16. Zero means
        // int32, which is picked as any row whose maximum exceeds 65535.
        const int maximum = kind == QLatin1String("int8")    ? 255
                            : kind == QLatin1String("int16") ? 65535
                                                             : 0;
        // Every 16-bit field is a version or count, shown read-only; its rows still write
        // back through the same path.
        for (QtProperty *row : rows.rowsOf<QtIntPropertyManager>(maximum == 65535)) {
            auto *manager = static_cast<QtIntPropertyManager *>(row->propertyManager());
            const bool wide = manager->maximum(row) > 65535;
            if ((maximum == 0 && wide) || manager->maximum(row) == maximum) {
                // Switching between 7 and 8 always changes the value; a row holding 7 gets 8, any
                // other gets 7.
                manager->setValue(row, manager->value(row) == 7 ? 8 : 7);
                edited = true;
                break;
            }
        }
    } else if (kind == QLatin1String("float")) {
        QtProperty *row = rows.rowsOf<QtDoublePropertyManager>().value(0);
        QVERIFY(row);
        auto *manager = static_cast<QtDoublePropertyManager *>(row->propertyManager());
        manager->setValue(row, manager->value(row) + 0.5);
        edited = true;
    } else if (kind == QLatin1String("bool")) {
        QtProperty *row = rows.rowsOf<QtBoolPropertyManager>().value(0);
        QVERIFY(row);
        auto *manager = static_cast<QtBoolPropertyManager *>(row->propertyManager());
        manager->setValue(row, !manager->value(row));
        edited = true;
    } else if (kind == QLatin1String("string")) {
        for (QtProperty *row : rows.rowsOf<QtStringPropertyManager>()) {
            auto *manager = static_cast<QtStringPropertyManager *>(row->propertyManager());
            // Plain text rows use the linker's own string manager. The guid branch below takes a
            // string row from any other manager.
            if (manager == rows.linker.stringManager()) {
                manager->setValue(row, manager->value(row) + QStringLiteral("x"));
                edited = true;
                break;
            }
        }
    } else if (kind == QLatin1String("guid")) {
        for (QtProperty *row : rows.rowsOf<QtStringPropertyManager>()) {
            auto *manager = static_cast<QtStringPropertyManager *>(row->propertyManager());
            if (manager != rows.linker.stringManager()) {
                manager->setValue(row, QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
                edited = true;
                break;
            }
        }
    } else if (kind == QLatin1String("enum")) {
        QtProperty *row = rows.rowsOf<QtEnumPropertyManager>().value(0);
        QVERIFY(row);
        auto *manager = static_cast<QtEnumPropertyManager *>(row->propertyManager());
        // Switching between indices 0 and 1 always changes the selection.
        manager->setValue(row, manager->value(row) == 1 ? 0 : 1);
        edited = true;
    }
    QVERIFY2(edited, "no editable row of this kind");
    QUndoStack *stack = rows.document->undoStack();
    // Exactly one edit was made, so exactly one step must exist; more would mean the edit split
    // into several commands.
    QCOMPARE(stack->count(), 1);
    QVERIFY(rows.document->isModified());
    const QByteArray changed = written(*rows.document);
    QVERIFY(changed != opened);
    stack->undo();
    // Undo must restore every byte, not just the field, and must put the stack back at its clean
    // state.
    QCOMPARE(written(*rows.document), opened);
    QVERIFY(!rows.document->isModified());
    stack->redo();
    QCOMPARE(written(*rows.document), changed);
}

// Edits a field directly through changeValue, with no row. It returns true when a step was pushed.
void DocumentTest::dateTimeChangeUndoes()
{
    QString error;
    auto document = MaterialDocument::open(dataFile("every-value-type._xmat"), &error);
    QVERIFY(document);
    const QByteArray opened = written(*document);
    std::uint64_t &time = document->file().RawModificationTime;
    QVERIFY(document->changeValue(time, time + 10000000ULL, QStringLiteral("RawModificationTime")));
    QVERIFY(written(*document) != opened);
    document->undoStack()->undo();
    QCOMPARE(written(*document), opened);
}

// The fixed seed makes the sequence of edits the same on every run.
void DocumentTest::thousandRandomEditsUndoToTheOpenedBytes()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    const QByteArray opened = written(*rows.document);
    const QList<QtProperty *> integers = rows.rowsOf<QtIntPropertyManager>();
    const QList<QtProperty *> floats = rows.rowsOf<QtDoublePropertyManager>();
    const QList<QtProperty *> bools = rows.rowsOf<QtBoolPropertyManager>();
    const QList<QtProperty *> texts = rows.rowsOf<QtStringPropertyManager>();
    QVERIFY(!integers.isEmpty() && !floats.isEmpty() && !bools.isEmpty() && !texts.isEmpty());
    QRandomGenerator random(20261216);
    for (int step = 0; step < 1000; ++step) {
        switch (random.bounded(4)) {
        case 0: {
            QtProperty *row = integers.at(random.bounded(int(integers.size())));
            auto *manager = static_cast<QtIntPropertyManager *>(row->propertyManager());
            manager->setValue(
                row, random.bounded(0, int(std::min<qint64>(manager->maximum(row), 60000))));
            break;
        }
        case 1: {
            QtProperty *row = floats.at(random.bounded(int(floats.size())));
            auto *manager = static_cast<QtDoublePropertyManager *>(row->propertyManager());
            // Gives values in [-500, 500).
            manager->setValue(row, random.bounded(1000.0) - 500.0);
            break;
        }
        case 2: {
            QtProperty *row = bools.at(random.bounded(int(bools.size())));
            auto *manager = static_cast<QtBoolPropertyManager *>(row->propertyManager());
            manager->setValue(row, !manager->value(row));
            break;
        }
        default: {
            QtProperty *row = texts.at(random.bounded(int(texts.size())));
            auto *manager = static_cast<QtStringPropertyManager *>(row->propertyManager());
            // Rows with another string manager (guid rows) are picked but left alone, so that step
            // pushes nothing.
            if (manager == rows.linker.stringManager()) {
                manager->setValue(row, QString::number(step));
            }
            break;
        }
        }
        // Each edit its own step, as after closing its editor.
        rows.document->endEdit();
    }
    QUndoStack *stack = rows.document->undoStack();
    // Steps that pick a guid row, or that repeat the current value, push nothing. That is why the
    // count is checked against a lower bound instead of 1000.
    QVERIFY(stack->count() > 500);
    // Undoing every step must lead back to the opened bytes and to the clean state.
    while (stack->canUndo()) {
        stack->undo();
    }
    QCOMPARE(written(*rows.document), opened);
    QVERIFY(!rows.document->isModified());
}

// Setting a row to its own value, and calling changeValue with an equal value, must both push no
// step. changeValue reports this by returning false.
void DocumentTest::unchangedValuePushesNothing()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    QtProperty *row = rows.rowsOf<QtDoublePropertyManager>().value(0);
    auto *manager = static_cast<QtDoublePropertyManager *>(row->propertyManager());
    manager->setValue(row, manager->value(row));
    std::uint32_t &offset = rows.document->file().PropertyObjectOffset;
    QVERIFY(!rows.document->changeValue(offset, offset, QStringLiteral("x")));
    QCOMPARE(rows.document->undoStack()->count(), 0);
    QVERIFY(!rows.document->isModified());
}

// The undo text has the form "Change '<name>'", where the name comes from the linker's editName.
void DocumentTest::commandNamesTheProperty()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    // A value inside a named property goes by the property's name; others by their label.
    QtProperty *inside = nullptr;
    QtProperty *outside = nullptr;
    // The first float row whose edit name differs from its label lies inside a named property.
    for (QtProperty *row : rows.rowsOf<QtDoublePropertyManager>()) {
        const QString name = rows.linker.editName(row);
        if (name != row->propertyName() && inside == nullptr) {
            inside = row;
        }
    }
    // The first integer row whose edit name equals its label stands on its own.
    for (QtProperty *row : rows.rowsOf<QtIntPropertyManager>()) {
        if (rows.linker.editName(row) == row->propertyName() && outside == nullptr) {
            outside = row;
        }
    }
    QVERIFY(inside && outside);
    auto *floats = static_cast<QtDoublePropertyManager *>(inside->propertyManager());
    floats->setValue(inside, floats->value(inside) + 1);
    QCOMPARE(rows.document->undoStack()->undoText(),
             QStringLiteral("Change '%1'").arg(rows.linker.editName(inside)));
    QVERIFY(rows.linker.editName(inside).size() > 0);
    auto *integers = static_cast<QtIntPropertyManager *>(outside->propertyManager());
    // Switching between 3 and 4 guarantees a change and so a new step.
    integers->setValue(outside, integers->value(outside) == 3 ? 4 : 3);
    QCOMPARE(rows.document->undoStack()->undoText(),
             QStringLiteral("Change '%1'").arg(outside->propertyName()));
}

// With an editor open on the row, the editor must follow the value through setValue, undo and
// redo.
void DocumentTest::undoUpdatesRowsAndOpenEditor()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    kittest::showBrowser(rows.browser);
    QtProperty *row = rows.rowsOf<QtDoublePropertyManager>().value(0);
    auto *manager = static_cast<QtDoublePropertyManager *>(row->propertyManager());
    const double before = manager->value(row);
    auto *editor =
        qobject_cast<QDoubleSpinBox *>(kittest::openEditor(rows.browser, rows.itemOf(row)));
    QVERIFY(editor);
    manager->setValue(row, 42.5);
    QCOMPARE(editor->value(), 42.5);
    rows.document->undoStack()->undo();
    QCOMPARE(manager->value(row), before);
    // The spin box keeps the value only to its own number of decimals, so the restored original is
    // compared within a tolerance. 42.5 compares exactly.
    QVERIFY(qAbs(editor->value() - before) < 1e-7);
    rows.document->undoStack()->redo();
    QCOMPARE(manager->value(row), 42.5);
    QCOMPARE(editor->value(), 42.5);
}

// Connecting editorClosed to endEdit reproduces what closes a step in the window.
void DocumentTest::typingIntoAFloatRowIsOneStep()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    kittest::showBrowser(rows.browser);
    QObject::connect(&rows.browser, &QtTreePropertyBrowser::editorClosed, rows.document.get(),
                     &MaterialDocument::endEdit);
    QtProperty *row = rows.rowsOf<QtDoublePropertyManager>().value(0);
    auto *editor =
        qobject_cast<QDoubleSpinBox *>(kittest::openEditor(rows.browser, rows.itemOf(row)));
    QVERIFY(editor);
    editor->selectAll();
    // Each keystroke may change the value on its own. Only one step must result, so the changes
    // made while one editor is open merge.
    QTest::keyClicks(editor, QStringLiteral("0.125"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view closes the editor once the key press is handled.
    QTRY_VERIFY(!kittest::isEditing(rows.browser));
    QUndoStack *stack = rows.document->undoStack();
    QCOMPARE(stack->count(), 1);
    auto *manager = static_cast<QtDoublePropertyManager *>(row->propertyManager());
    QCOMPARE(manager->value(row), 0.125);
    // The next edit of the same row, in a new editor, is a step of its own.
    editor = qobject_cast<QDoubleSpinBox *>(kittest::openEditor(rows.browser, rows.itemOf(row)));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("2"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!kittest::isEditing(rows.browser));
    // A second editor session on the same row must not merge into the first step, because endEdit
    // ran in between.
    QCOMPARE(stack->count(), 2);
    stack->undo();
    // Undo removes only the second session, back to 0.125.
    QCOMPARE(manager->value(row), 0.125);
}

// No endEdit runs between the three setValue calls, so they merge into one step. Ending on the
// original value must drop that step entirely.
void DocumentTest::mergedEditTypedBackIsDropped()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    QtProperty *row = rows.rowsOf<QtIntPropertyManager>().value(0);
    auto *manager = static_cast<QtIntPropertyManager *>(row->propertyManager());
    const int before = manager->value(row);
    QSignalSpy modified(rows.document.get(), &MaterialDocument::modifiedChanged);
    manager->setValue(row, before == 5 ? 6 : 5);
    manager->setValue(row, before == 9 ? 10 : 9);
    manager->setValue(row, before);
    QCOMPARE(rows.document->undoStack()->count(), 0);
    QVERIFY(!rows.document->isModified());
    // modifiedChanged fires twice: once on the first change (modified) and once when the merged
    // step is dropped (clean again).
    QCOMPARE(modified.count(), 2);
}

// Saving moves the stack's clean point to the edited state.
void DocumentTest::saveMarksCleanAndUndoAfterSaveIsModified()
{
    Rows rows(exampleFile("typical._xmat"));
    QVERIFY(rows.document);
    QtProperty *row = rows.rowsOf<QtBoolPropertyManager>().value(0);
    auto *manager = static_cast<QtBoolPropertyManager *>(row->propertyManager());
    manager->setValue(row, !manager->value(row));
    QVERIFY(rows.document->isModified());
    QTemporaryDir dir;
    QString error;
    const QString target = dir.filePath(QStringLiteral("saved._xmat"));
    QVERIFY(rows.document->save(target, &error));
    QVERIFY(!rows.document->isModified());
    // Undoing past the saved state counts as modified, even though the bytes now equal the
    // original file.
    rows.document->undoStack()->undo();
    QVERIFY(rows.document->isModified());
    QCOMPARE(written(*rows.document), fileBytes(exampleFile("typical._xmat")));
    rows.document->undoStack()->redo();
    // Redo returns to the saved state, which is clean again and matches the saved file byte for
    // byte.
    QVERIFY(!rows.document->isModified());
    QCOMPARE(written(*rows.document), fileBytes(target));
}

// Extra bytes after a valid file do not stop open. Here their count must equal the five appended.
void DocumentTest::trailingBytesAreCounted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tail._xmat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fileBytes(exampleFile("typical._xmat")) + QByteArray("TAIL!"));
    file.close();
    QString error;
    auto document = MaterialDocument::open(path, &error);
    QVERIFY(document);
    QCOMPARE(document->trailingBytes(), std::uint64_t(5));
}

// QTEST_MAIN builds main. With QtWidgets linked it creates the QApplication that the browser and
// spin box editors need.
QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
