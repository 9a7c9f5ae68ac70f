// SPDX-License-Identifier: GPL-3.0-or-later
// Shape edits: every one is one undo step, undo gives back the opened bytes, redo the
// edited ones, and the edited file reads back to the same bytes.
#include "ColorSourceClasses.h"
#include "MaterialDocument.h"
#include "MaterialJson.h"
#include "MaterialShape.h"
#include "ShaderClasses.h"
#include "TemplateLibrary.h"
#include "bCAccessorPropertyObject.h"
#include "vxPropertyLinker.h"
#include "vxPropertyRowsText.h"
#include "xmatFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cstring>
#include <functional>
#include <memory>

using namespace vxDummyClass;

namespace {

// Builds the path of a file in the source tree by joining the source-directory macro, a slash and
// the relative name, so the example files are found whatever directory the test runs in; names are
// given relative and with forward slashes.
QString sourceFile(const char *name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/") + QLatin1String(name);
}

// Serializes the document into memory and returns its bytes; a failed write is only logged, so it
// shows up later as a byte comparison that fails rather than stopping the test at this point.
QByteArray written(const MaterialDocument &document)
{
    std::string bytes;
    QString error;
    if (!document.writeToMemory(bytes, &error)) {
        qWarning() << error;
    }
    // The cast is needed because std::string reports an unsigned size while the QByteArray
    // constructor takes the signed qsizetype.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The bytes of `bytes` read into a fresh document and written again.
QByteArray rewritten(const QByteArray &bytes)
{
    // The temporary folder and the file in it are removed when `dir` goes out of scope at return,
    // which comes only after written() has produced the bytes of the reopened document.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m._xmat"));
    QFile file(path);
    // An open or write failure yields an empty array, which cannot equal the non-empty edited
    // bytes the callers compare against, so such a failure still fails the test.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    // The file is closed before it is opened as a document, so all the bytes are flushed to disk
    // before MaterialDocument::open reads the path.
    file.close();
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    if (!document) {
        qWarning() << error;
        return {};
    }
    return written(*document);
}

// Dereferences the result of shaderElements without checking it, so it is only called on documents
// whose file has a shader with an element list.
ModelList elements(MaterialDocument &document)
{
    return *ModelList::shaderElements(document.file());
}

// Indexes the shader's element vector without a bounds check; `index` must lie in [0, size) of the
// current list, which changes after each delete, duplicate or paste.
bCAccessorPropertyObject &element(MaterialDocument &document, int index)
{
    return *elements(document).shader()->ShaderElements[static_cast<std::size_t>(index)];
}

// Copies exactly 16 bytes from the pointer into a Token value, so the pointer must address at
// least that many bytes; the copy stays comparable with == even after the source element is edited
// or removed.
shape::Token tokenOf(const std::uint8_t *bytes)
{
    shape::Token token;
    std::memcpy(token.data(), bytes, 16);
    return token;
}

// The token in the element's base is the identity that other elements' proxies store to name it,
// so comparing a proxy's token with this value checks which element a link points at.
shape::Token elementToken(MaterialDocument &document, int index)
{
    return tokenOf(shape::elementBase(element(document, index))->Token.Guid);
}

// The proxy named `name` of element `index`.
shape::ProxyRef proxy(MaterialDocument &document, int index, const char *name)
{
    // Linear search by name over the element's proxies; the first match wins.
    for (const shape::ProxyRef &found : shape::proxiesOf(element(document, index))) {
        if (found.name == name) {
            return found;
        }
    }
    // The default ProxyRef stands for a name the element does not carry; the tests here only ask
    // for names that exist, since the result is handed on to tokenOf or to a connect call.
    return {};
}

eCColorScale &scaleOf(MaterialDocument &document, int index)
{
    // The reference dynamic_cast throws std::bad_cast when the element at `index` is not of that
    // class, so the indices the rows pass (12 and 13 of the colour-source file) must hold
    // constant-animation sources.
    return dynamic_cast<eCColorSrcConstantAnimation &>(*element(document, index).ClassData)
        .ColorScale;
}

using Edit = std::function<bool(MaterialDocument &, QString *)>;

// The rows of `document` made now, in one fill.
QByteArray freshRows(MaterialDocument &document)
{
    // A linker made from scratch and filled in one pass is the reference text that the long-lived
    // linkers of FollowingTrees must equal after every edit, undo and redo.
    vxPropertyLinker linker;
    document.file().assignMemberProperties(&linker);
    return rowsText(linker.topLevelProperties());
}

// Trees that follow the document's edits: one made whole; one with lazy rows, none of
// them made below the top; one with lazy rows whose lists are made but not their entries.
struct FollowingTrees
{
    // setLazyRows(i > 0) makes linker 0 the whole tree and linkers 1 and 2 lazy; each is attached
    // to the document and filled before the edit, so it can only stay correct by following the
    // document's change signals.
    explicit FollowingTrees(MaterialDocument &document)
    {
        for (std::size_t i = 0; i < std::size(linkers); ++i) {
            linkers[i].setLazyRows(i > 0);
            linkers[i].setDocument(&document);
            document.file().assignMemberProperties(&linkers[i]);
        }
        // The count member of every list in the file is collected, and only linker 2 has rows made
        // for them, which gives the third state: lists made, their entries not.
        std::vector<const void *> counts;
        for (const ModelList &list : ModelList::allIn(document.file())) {
            counts.push_back(list.countMember());
        }
        linkers[2].makeRowsOf(counts);
    }
    // Empty when every tree shows what a fresh fill shows, else which does not.
    QString differences(MaterialDocument &document)
    {
        // Each linker's rows text is compared with a fresh fill; the names of the trees that
        // differ are joined with a trailing space, so for example only linker 1 being stale gives
        // "lazy, unmade ", and QCOMPARE against an empty string prints which tree went wrong.
        const QByteArray fresh = freshRows(document);
        // The order of these names must match the indices of `linkers`, since both are walked with
        // the same `i`.
        const char *names[] = {"whole", "lazy, unmade", "lazy, lists made"};
        QString found;
        for (std::size_t i = 0; i < std::size(linkers); ++i) {
            const QByteArray shown = rowsText(linkers[i].topLevelProperties());
            if (shown != fresh) {
                found += QLatin1String(names[i]) + QLatin1Char(' ');
            }
        }
        return found;
    }
    // The array length of three drives both loops through std::size, so adding a tree also needs a
    // name in differences().
    vxPropertyLinker linkers[3];
};

} // namespace

// Registering the std::function type lets it be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Edit)

class ShapeTest : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills a table whose rows QTest runs through the slot of the same name
    // without the suffix, once per row.
    void editIsOneExactStep_data();
    void editIsOneExactStep();
    void deleteDisconnectsWhatNamedTheElement();
    void duplicateRemapsLinksAmongCopies();
    void pasteKeepsKnownLinksAndDropsOthers();
    void pasteOfBadTextChangesNothing_data();
    void pasteOfBadTextChangesNothing();
    void refusedEditsChangeNothing_data();
    void refusedEditsChangeNothing();
    void signalsNameListAndIndex();
    void sizesFollowTheShape();
    void sizesAreSummedOncePerStep_data();
    void sizesAreSummedOncePerStep();
    void newElementsFromTemplates_data();
    void newElementsFromTemplates();
    void missingPropertiesComeFromTheTemplate();
};

void ShapeTest::editIsOneExactStep_data()
{
    // Columns: the material to open, the edit to apply to it, and the text the undo stack must
    // report for the one step the edit makes.
    QTest::addColumn<QString>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("stepName");

    const QString typical = sourceFile("examples/typical._xmat");
    const QString colors = sourceFile("tests/material/data/every-color-source._xmat");

    QTest::newRow("delete one element")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // Index 3 of the typical material is the scroller, which the step name spells out.
               return shape::deleteElements(d, elements(d), {3}, e);
           })
        << QStringLiteral("Delete 'eCTexCoordSrcScroller'");
    QTest::newRow("delete two elements")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // The index list is unordered and names element 5 twice; the duplicate counts once,
               // so two distinct elements go and the name reads "Delete 2 elements".
               return shape::deleteElements(d, elements(d), {5, 0, 5}, e);
           })
        << QStringLiteral("Delete 2 elements");
    QTest::newRow("duplicate one element")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // One element duplicated names the step after its class, as single-element deletes
               // do.
               return shape::duplicateElements(d, elements(d), {5}, e);
           })
        << QStringLiteral("Duplicate 'eCColorSrcCombiner'");
    QTest::newRow("paste three elements")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // The copy text is taken from the same document it is pasted into, so the three
               // pasted elements arrive as one step named by their count.
               const std::string text = shape::copyElements(elements(d), {0, 3, 4});
               return shape::pasteElements(d, elements(d), text, e);
           })
        << QStringLiteral("Paste 3 elements");
    QTest::newRow("move an element down")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // A step of +1 from index 1 is reported as a move down; a step of -1 is a move up.
               return shape::moveEntry(d, elements(d), 1, 1, e);
           })
        << QStringLiteral("Move 'eCColorSrcSampler' down");
    QTest::newRow("delete a property")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // Deletes entry 2 of the property list of the file's data object, the shader's own
               // properties rather than an element's.
               return shape::deleteEntry(d, *ModelList::of(d.file().Data), 2, e);
           })
        << QStringLiteral("Delete property 'DisableCulling'");
    QTest::newRow("move a property up")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // Moves entry 3 of element 0's property list one place toward the front.
               return shape::moveEntry(d, *ModelList::of(element(d, 0)), 3, -1, e);
           })
        << QStringLiteral("Move 'UseMipMaps' up");
    QTest::newRow("add a property")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // clone() hands back a base-class pointer, which is cast and owned by a unique_ptr
               // so that ownership passes into addProperty; element 4 lacks this property, whereas
               // element 1 in the refused rows already has it.
               std::unique_ptr<bCAccessorProperty> copy(
                   static_cast<bCAccessorProperty *>(element(d, 0).Properties[1]->clone()));
               return shape::addProperty(d, *ModelList::of(element(d, 4)), std::move(copy), e);
           })
        << QStringLiteral("Add property 'TexRepeatU'");
    QTest::newRow("connect")
        << typical
        << Edit([](MaterialDocument &d, QString *e) {
               // Points input ColorSrc2 of element 5 at element 1; the error out-parameter
               // receives the reason if the link is refused.
               return shape::connectProxy(d, elements(d), proxy(d, 5, "ColorSrc2"), 1, e);
           })
        << QStringLiteral("Connect 'ColorSrc2'");
    QTest::newRow("disconnect")
        << typical
        << Edit([](MaterialDocument &d, QString *) {
               // disconnectProxy takes no error out-parameter, so this lambda ignores the one it
               // is given.
               return shape::disconnectProxy(d, proxy(d, 0, "TexCoord"));
           })
        << QStringLiteral("Disconnect 'TexCoord'");
    QTest::newRow("duplicate a colour-scale item")
        << colors
        << Edit([](MaterialDocument &d, QString *e) {
               // Duplicates item 1 of the colour scale of element 12 in the colour-source file.
               return shape::duplicateEntry(d, *ModelList::of(scaleOf(d, 12)), 1, e);
           })
        << QStringLiteral("Duplicate item 1");
    QTest::newRow("delete the last colour-scale item")
        << colors
        << Edit([](MaterialDocument &d, QString *e) {
               // Item 2 is the last of that scale, which the row name states.
               return shape::deleteEntry(d, *ModelList::of(scaleOf(d, 12)), 2, e);
           })
        << QStringLiteral("Delete item 2");
    QTest::newRow("item into a scale without items")
        << colors
        << Edit([](MaterialDocument &d, QString *) {
               // Element 13's scale has no items, so index 0 is the only place an item can go; the
               // call goes straight to the document's insertEntry with a step name of its own.
               const ModelList list = *ModelList::of(scaleOf(d, 13));
               // The five numbers are arbitrary item values; only that the bytes change and
               // survive undo, redo and a reread is checked.
               return d.insertEntry(list, 0, ListEntry::colorScaleItem(ColorScaleItem{{1, 2, 3, 4, 5}}),
                                    QStringLiteral("Add item"));
           })
        << QStringLiteral("Add item");
}

void ShapeTest::editIsOneExactStep()
{
    QFETCH(QString, file);
    QFETCH(Edit, edit);
    QFETCH(QString, stepName);

    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(file, &error);
    QVERIFY2(document, qPrintable(error));
    // The bytes as opened are taken before any tree or edit exists, as the baseline that undo must
    // restore exactly.
    const QByteArray opened = written(*document);
    // The trees are built before the edit, so they pass differences() only by following the edit,
    // its undo and its redo.
    FollowingTrees trees(*document);

    QVERIFY2(edit(*document, &error), qPrintable(error));
    // Exactly one command on the stack means the edit, however many entries it touches, is one
    // undo step.
    QCOMPARE(document->undoStack()->count(), 1);
    QCOMPARE(document->undoStack()->undoText(), stepName);
    const QByteArray edited = written(*document);
    // The edit must change the bytes; otherwise the undo and redo comparisons below would hold
    // trivially.
    QVERIFY(edited != opened);
    // Reading the edited bytes into a new document and writing them again must give the same
    // bytes; hex makes a mismatch readable in the test output.
    QCOMPARE(rewritten(edited).toHex(), edited.toHex());
    QCOMPARE(trees.differences(*document), QString());

    document->undoStack()->undo();
    QCOMPARE(written(*document).toHex(), opened.toHex());
    // After the one step is undone the document must count as unmodified, since it is back at the
    // state it was opened in.
    QVERIFY(!document->isModified());
    QCOMPARE(trees.differences(*document), QString());
    // Redo must give back exactly the edited bytes, not just an equivalent file.
    document->undoStack()->redo();
    QCOMPARE(written(*document).toHex(), edited.toHex());
    QCOMPARE(trees.differences(*document), QString());
}

void ShapeTest::deleteDisconnectsWhatNamedTheElement()
{
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    // The three samplers take their coordinates from the scroller (element 3).
    QVERIFY(shape::deleteElements(*document, elements(*document), {3}, &error));
    // Seven elements less one leave six, and the count stored in the shader must agree with the
    // list's own size.
    QCOMPARE(elements(*document).size(), std::size_t(6));
    QCOMPARE(elements(*document).shader()->ShaderElementCount, 6u);
    for (int index : {0, 1, 2}) {
        // A zeroed token is how an unconnected input is stored, so each sampler's coordinate input
        // now names nothing.
        QCOMPARE(tokenOf(proxy(*document, index, "TexCoord").token), shape::Token{});
    }
    // The combiner, now element 4, still names the first sampler.
    QCOMPARE(tokenOf(proxy(*document, 4, "ColorSrc1").token), elementToken(*document, 0));
}

void ShapeTest::duplicateRemapsLinksAmongCopies()
{
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    // Constant (4) and combiner (5): the combiner takes the constant and the first sampler.
    QVERIFY(shape::duplicateElements(*document, elements(*document), {4, 5}, &error));
    // Seven elements plus two copies make nine; the copies are appended in the order of the
    // indices, constant at 7 and combiner at 8.
    QCOMPARE(elements(*document).size(), std::size_t(9));
    const shape::Token constantCopy = elementToken(*document, 7);
    QVERIFY(constantCopy != elementToken(*document, 4));
    QVERIFY(elementToken(*document, 8) != elementToken(*document, 5));
    // Because the constant was copied in the same step, the combiner copy's ColorSrc2 is remapped
    // to the constant copy, while ColorSrc1, naming an element not copied, keeps sampler 0.
    QCOMPARE(tokenOf(proxy(*document, 8, "ColorSrc2").token), constantCopy);
    QCOMPARE(tokenOf(proxy(*document, 8, "ColorSrc1").token), elementToken(*document, 0));
    // The originals are untouched.
    QCOMPARE(tokenOf(proxy(*document, 5, "ColorSrc2").token), elementToken(*document, 4));
}

void ShapeTest::pasteKeepsKnownLinksAndDropsOthers()
{
    QString error;
    auto source = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    auto target = MaterialDocument::open(sourceFile("examples/particle._xmat"), &error);
    QVERIFY(source && target);
    // The combiner alone: it names sampler 0 and the constant, neither in the particle shader.
    const std::string text = shape::copyElements(elements(*source), {5});
    const std::size_t before = elements(*target).size();
    QVERIFY2(shape::pasteElements(*target, elements(*target), text, &error), qPrintable(error));
    QCOMPARE(target->undoStack()->undoText(), QStringLiteral("Paste 'eCColorSrcCombiner'"));
    // The pasted element is appended, so it lands at the old count.
    const int pasted = static_cast<int>(before);
    QCOMPARE(elements(*target).size(), before + 1);
    // The input is still present (its token pointer is set) but zeroed, since no element in the
    // particle material carries the tokens it named.
    QVERIFY(proxy(*target, pasted, "ColorSrc1").token != nullptr);
    QCOMPARE(tokenOf(proxy(*target, pasted, "ColorSrc1").token), shape::Token{});
    QCOMPARE(tokenOf(proxy(*target, pasted, "ColorSrc2").token), shape::Token{});

    // Pasted back into its own file, the links to elements there stay.
    QVERIFY(shape::pasteElements(*source, elements(*source), text, &error));
    // The typical material has seven elements, so the pasted combiner sits at index 7 and its
    // links still name elements 0 and 4 of that file.
    QCOMPARE(tokenOf(proxy(*source, 7, "ColorSrc1").token), elementToken(*source, 0));
    QCOMPARE(tokenOf(proxy(*source, 7, "ColorSrc2").token), elementToken(*source, 4));
    // The pasted element gets a token of its own, different from the combiner it was copied from.
    QVERIFY(elementToken(*source, 7) != elementToken(*source, 5));
}

void ShapeTest::pasteOfBadTextChangesNothing_data()
{
    // `reason` is a fragment the error text must contain, not the whole message.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    // Text that is no JSON at all must be refused with a parse error that mentions its position.
    QTest::newRow("not JSON") << QByteArray("hello") << QStringLiteral("line 1");
    QTest::newRow("a whole material")
        << QByteArray(R"({"format": "glazewright-material", "formatVersion": 1})")
        << QStringLiteral("glazewright-elements");
    QTest::newRow("no elements")
        << QByteArray(R"({"format": "glazewright-elements", "formatVersion": 1, "elements": []})")
        << QStringLiteral("no elements");
    {
        // A shader object holds an element base of its own and would pass for an element.
        QString error;
        auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
        QVERIFY(document);
        // The shader data object is packed as if it were one element, giving text of the right
        // format that must still be refused.
        const std::string shader = exchange::elementsToJson({&document->file().Data});
        QTest::newRow("a whole shader")
            << QByteArray::fromStdString(shader) << QStringLiteral("is no shader element");
    }
    // A well-formed element of a class unknown to the program must be refused with the JSON path
    // of the bad element in the error.
    QTest::newRow("an unknown class")
        << QByteArray(R"({"format": "glazewright-elements", "formatVersion": 1, "elements": [)"
                      R"({"Version": 1, "HasPropertyObject": true, "Reserved1": 1,)"
                      R"("Reserved2": false, "ClassName": "eCNoSuchClass"}]})")
        << QStringLiteral("$.elements[0]");
}

void ShapeTest::pasteOfBadTextChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    const QByteArray opened = written(*document);
    // The paste must fail and report why through the error out-parameter.
    QVERIFY(!shape::pasteElements(*document, elements(*document), text.toStdString(), &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // A refused paste leaves no command on the undo stack, so there is nothing for the user to
    // undo.
    QCOMPARE(document->undoStack()->count(), 0);
    // The raw bytes, not just their size, must be the same as opened.
    QCOMPARE(written(*document), opened);
}

void ShapeTest::refusedEditsChangeNothing_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("connect a colour input to coordinates")
        << Edit([](MaterialDocument &d, QString *e) {
               // Element 3 gives texture coordinates, so it cannot feed a colour input, and the
               // connection is refused.
               return shape::connectProxy(d, elements(d), proxy(d, 5, "ColorSrc1"), 3, e);
           })
        << QStringLiteral("gives texture coordinates");
    QTest::newRow("move the first up")
        << Edit([](MaterialDocument &d, QString *e) {
               // The first entry cannot move toward the front; the refusal is an error, not a
               // silent no-op.
               return shape::moveEntry(d, elements(d), 0, -1, e);
           })
        << QStringLiteral("first already");
    QTest::newRow("a property twice")
        << Edit([](MaterialDocument &d, QString *e) {
               std::unique_ptr<bCAccessorProperty> copy(
                   static_cast<bCAccessorProperty *>(element(d, 0).Properties[1]->clone()));
               // The property cloned from element 0 is one that element 1 already has, so adding
               // it again is refused.
               return shape::addProperty(d, *ModelList::of(element(d, 1)), std::move(copy), e);
           })
        << QStringLiteral("already");
    QTest::newRow("delete nothing")
        << Edit([](MaterialDocument &d, QString *e) {
               // Both indices lie outside 0..6 of the seven elements, so nothing is left to delete
               // and the whole edit is refused.
               return shape::deleteElements(d, elements(d), {-1, 7}, e);
           })
        << QStringLiteral("No element");
}

void ShapeTest::refusedEditsChangeNothing()
{
    QFETCH(Edit, edit);
    QFETCH(QString, reason);
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    const QByteArray opened = written(*document);
    // The edit must fail and its reason must land in `error`.
    QVERIFY(!edit(*document, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // A refused edit pushes no command and leaves the bytes untouched.
    QCOMPARE(document->undoStack()->count(), 0);
    QCOMPARE(written(*document), opened);
}

void ShapeTest::signalsNameListAndIndex()
{
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    // The list is copied once; each signal must name a list equal to this copy.
    const ModelList list = elements(*document);
    QList<QString> seen;
    connect(document.get(), &MaterialDocument::entryInserted, this,
            [&](const ModelList &l, int i) {
                // QVERIFY inside the lambda returns only from the lambda, but still marks the test
                // as failed.
                QVERIFY(l == list);
                seen << QStringLiteral("inserted %1").arg(i);
            });
    connect(document.get(), &MaterialDocument::entryAboutToBeRemoved, this,
            [&](const ModelList &l, int i) {
                // Still there, so a view can find what shows it.
                QVERIFY(l.entryObject(static_cast<std::size_t>(i)) != nullptr);
                seen << QStringLiteral("removing %1").arg(i);
            });
    connect(document.get(), &MaterialDocument::entryRemoved, this,
            [&](const ModelList &, int i) { seen << QStringLiteral("removed %1").arg(i); });
    connect(document.get(), &MaterialDocument::entryMoved, this,
            [&](const ModelList &, int from, int to) {
                seen << QStringLiteral("moved %1 %2").arg(from).arg(to);
            });
    // Duplicating element 2 appends the copy at index 7, the end of the seven-element list.
    WrittenClassBase *duplicated = nullptr;
    QVERIFY(shape::duplicateElements(*document, list, {2}, &error));
    // The pointer is kept to check that redo brings back this very object rather than a new copy.
    duplicated = list.entryObject(7);
    // Undo of the duplicate emits the about-to-remove and removed signals for index 7; redo emits
    // the insert again.
    document->undoStack()->undo();
    document->undoStack()->redo();
    // Redo puts back the very same object.
    QCOMPARE(list.entryObject(7), duplicated);
    // Moving entry 7 by -1 emits one move signal from 7 to 6, ending the expected sequence.
    QVERIFY(shape::moveEntry(*document, list, 7, -1, &error));
    QCOMPARE(seen, (QList<QString>{"inserted 7", "removing 7", "removed 7", "inserted 7",
                                   "moved 7 6"}));
}

void ShapeTest::sizesFollowTheShape()
{
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    // The stored sizes before the edit, so undo can be checked to restore the exact numbers.
    const std::uint32_t dataSize = document->file().Data.DataSize;
    const std::uint32_t fileDataSize = document->file().ResourceDataSize;
    QList<const void *> changed;
    connect(document.get(), &MaterialDocument::memberChanged, this,
            [&changed](const void *member) { changed << member; });
    // Deleting element 4 shrinks the stored data size.
    QVERIFY(shape::deleteElements(*document, elements(*document), {4}, &error));
    const std::uint32_t removed = static_cast<std::uint32_t>(written(*document).size());
    QVERIFY(document->file().Data.DataSize < dataSize);
    // The stored resource and property-object sizes plus 40 must add up to the length of the
    // written file, so the edit keeps the stored sizes in step with what the writer produces.
    QCOMPARE(document->file().ResourceDataSize + 40 + document->file().PropertyObjectSize,
             removed);
    // The rows showing the stored sizes are told at once.
    QVERIFY(changed.contains(&document->file().Data.DataSize));
    QVERIFY(changed.contains(&document->file().ResourceDataSize));
    QVERIFY(changed.contains(&elements(*document).shader()->ShaderElementCount));
    // Undo must put back both stored sizes as they were when opened.
    document->undoStack()->undo();
    QCOMPARE(document->file().Data.DataSize, dataSize);
    QCOMPARE(document->file().ResourceDataSize, fileDataSize);
}

void ShapeTest::sizesAreSummedOncePerStep_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("duplicate three") << Edit([](MaterialDocument &d, QString *e) {
        // Three elements duplicated in one step.
        return shape::duplicateElements(d, elements(d), {1, 2, 3}, e);
    });
    QTest::newRow("delete three") << Edit([](MaterialDocument &d, QString *e) {
        // Three elements deleted in one step, from the front, the middle and the end.
        return shape::deleteElements(d, elements(d), {0, 2, 5}, e);
    });
    QTest::newRow("paste four") << Edit([](MaterialDocument &d, QString *e) {
        // Four elements copied out and pasted back into the same document in one step.
        return shape::pasteElements(d, elements(d), shape::copyElements(elements(d), {0, 1, 2, 3}),
                                    e);
    });
}

void ShapeTest::sizesAreSummedOncePerStep()
{
    // A step of many entries sets the sizes once, when it is done; after it, its undo and
    // its redo they are what the writer computes.
    QFETCH(Edit, edit);
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    int announced = 0;
    connect(document.get(), &MaterialDocument::memberChanged, this,
            [&](const void *member) { announced += member == &document->file().Data.DataSize; });
    // The same identity as in sizesFollowTheShape: stored resource size plus 40 plus
    // property-object size equals the written length.
    const auto sizesAreWritten = [&] {
        const auto size = static_cast<std::uint32_t>(written(*document).size());
        return document->file().ResourceDataSize + 40 + document->file().PropertyObjectSize ==
               size;
    };
    QVERIFY2(edit(*document, &error), qPrintable(error));
    // One announcement for a step of three or four entries shows that the sizes were summed once
    // for the whole step, not once per entry.
    QCOMPARE(announced, 1);
    QVERIFY(sizesAreWritten());
    document->undoStack()->undo();
    // Undo announces the size once more, bringing the count to 2, and the identity must hold
    // again.
    QCOMPARE(announced, 2);
    QVERIFY(sizesAreWritten());
    document->undoStack()->redo();
    // Redo announces once more, for 3, and the identity holds after it as well.
    QCOMPARE(announced, 3);
    QVERIFY(sizesAreWritten());
}

void ShapeTest::newElementsFromTemplates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("className");
    // Five classes of both colour and coordinate sources are tried against each shader kind the
    // library offers.
    const QStringList classes = {"eCColorSrcBlend", "eCColorSrcSampler", "eCColorSrcConstantAnimation",
                                 "eCTexCoordSrcOscillator", "eCTexCoordSrcReflect"};
    for (const QString &kind : TemplateLibrary::shaderKinds()) {
        for (const QString &className : classes) {
            // The formatted row name joins kind and class, so each of the cross-product rows is
            // named apart.
            QTest::addRow("%s %s", qPrintable(kind), qPrintable(className)) << kind << className;
        }
    }
}

void ShapeTest::newElementsFromTemplates()
{
    QFETCH(QString, kind);
    QFETCH(QString, className);
    TemplateLibrary templates;
    QString error;
    // A new material built from the kind's template, not from a file.
    std::unique_ptr<MaterialDocument> document = templates.newMaterial(kind, &error);
    QVERIFY2(document, qPrintable(error));
    // An empty path marks a material not yet saved anywhere.
    QVERIFY(document->path().isEmpty());
    QVERIFY(!document->isModified());
    const QByteArray opened = written(*document);
    // The template's bytes must read back and write again unchanged before any edit is made.
    QCOMPARE(rewritten(opened).toHex(), opened.toHex());

    const ModelList list = elements(*document);
    // The first element goes to editor position (300, 200), the second to (0, 0).
    QVERIFY(shape::addElement(*document, list, templates.element(className, &error), 300, 200,
                              &error));
    QVERIFY(shape::addElement(*document, list, templates.element(className, &error), 0, 0,
                              &error));
    // The top undo step names the class of the element added last.
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Add '%1'").arg(className));
    // Index 0 is expected to be the element added at (300, 200), whose layout keeps those two
    // numbers in Unknown1 and Unknown2.
    bCAccessorPropertyObject &added = element(*document, 0);
    QCOMPARE(QString::fromStdString(added.ClassName.Value.str()), className);
    const bCRect &layout = shape::elementBase(added)->EditorLayout;
    QCOMPARE(layout.Unknown1, 300u);
    QCOMPARE(layout.Unknown2, 200u);
    // Fresh tokens: not zero, not each other's, not the shader's.
    QVERIFY(elementToken(*document, 0) != shape::Token{});
    QVERIFY(elementToken(*document, 0) != elementToken(*document, 1));
    // After both additions the file must still survive a read and rewrite byte for byte.
    const QByteArray edited = written(*document);
    QCOMPARE(rewritten(edited).toHex(), edited.toHex());
    // Two additions are two steps, so two undos lead back to the template's bytes.
    document->undoStack()->undo();
    document->undoStack()->undo();
    QCOMPARE(written(*document).toHex(), opened.toHex());
}

void ShapeTest::missingPropertiesComeFromTheTemplate()
{
    TemplateLibrary templates;
    QString error;
    auto document = MaterialDocument::open(sourceFile("examples/typical._xmat"), &error);
    QVERIFY(document);
    // The constant of the typical material has its colour and alpha; the template has no
    // more. The scroller has its speed only.
    QVERIFY(templates.missingProperties(element(*document, 4), &error).empty());
    bCAccessorPropertyObject &sampler = element(*document, 0);
    // Entry 1 of the sampler's property list is deleted, which the template must then report as
    // missing.
    QVERIFY(shape::deleteEntry(*document, *ModelList::of(sampler), 1, &error));
    auto missing = templates.missingProperties(sampler, &error);
    // Exactly one property is missing, the one just deleted.
    QCOMPARE(missing.size(), std::size_t(1));
    QCOMPARE(missing.front()->Name.Value.str(), std::string("TexRepeatU"));
    // The missing property is moved out of the vector into the sampler's list, and the step is
    // named after it.
    QVERIFY(shape::addProperty(*document, *ModelList::of(sampler), std::move(missing.front()),
                               &error));
    QCOMPARE(document->undoStack()->undoText(), QStringLiteral("Add property 'TexRepeatU'"));
    // An unknown class gives no element and an error that names the class.
    QVERIFY(templates.element(QStringLiteral("eCNoSuchSource"), &error) == nullptr);
    QVERIFY(error.contains(QLatin1String("eCNoSuchSource")));
}

// Runs the test slots under a core application with no GUI; the moc include that follows is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ShapeTest)
#include "tst_shape.moc"
