// SPDX-License-Identifier: GPL-3.0-or-later
// The user's templates: saved from a material, used for New and Add element with the same
// rows apart from tokens and sizes; bad names and unreadable files; the property scan of
// the data folders' materials.
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "PropertyScan.h"
#include "ShaderClasses.h"
#include "TemplateStore.h"
#include "XmatComposer.h"
#include "bCAccessorPropertyObject.h"
#include "vxFileStream.h"
#include "xmatFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cstring>
#include <set>

using namespace vxDummyClass;

namespace {

// Joins the source-directory macro and the relative name into a path that works whatever directory
// the test runs in.
QString sourceFile(const char *name)
{
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/") + QLatin1String(name);
}

// True only when the file opened and every byte was written; an empty array writes zero bytes and
// counts as success, which the empty-file rows rely on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The result of writeToMemory is ignored, so a failed write gives whatever bytes the string holds
// and fails only at a later comparison.
QByteArray written(const MaterialDocument &document)
{
    std::string bytes;
    QString error;
    document.writeToMemory(bytes, &error);
    return QByteArray::fromStdString(bytes);
}

// "path = value" for every row but tokens and stored sizes and offsets, which a copy may
// change.
QStringList rowsApartFromTokens(WrittenClassBase &root)
{
    // The rows are walked by index, the same index feeding path(), label and valueText().
    const exchange::MaterialRows rows(root);
    QStringList lines;
    for (std::size_t i = 0; i < rows.rows().size(); ++i) {
        const QString path = QString::fromStdString(rows.path(int(i)));
        const QString label = QString::fromStdString(rows.rows()[i].label);
        // Matching is by substring: any row with "Token/" in its path or "Size" or "Offset" in its
        // label is skipped, so two materials that differ only in these compare equal.
        if (path.contains(QLatin1String("Token/")) || label.contains(QLatin1String("Size")) ||
            label.contains(QLatin1String("Offset"))) {
            continue;
        }
        // Each kept row becomes one line "path = value", so a difference prints as the lines that
        // differ.
        lines << path + QStringLiteral(" = ") + QString::fromStdString(rows.valueText(int(i)));
    }
    return lines;
}

using Token = shape::Token;

Token tokenOf(const std::uint8_t *bytes)
{
    Token token;
    // token.size() is used as the byte count, so the pointer must address as many bytes as a Token
    // holds.
    std::memcpy(token.data(), bytes, token.size());
    return token;
}

// Each proxy of the material (the shader's and its elements') as the index of the element
// it names, -1 for none and -2 for a token no element carries.
std::vector<int> links(xmatFile &file)
{
    // The optional is dereferenced without a check, so `file` must have a shader with an element
    // list.
    const std::optional<ModelList> list = ModelList::shaderElements(file);
    // Tokens are collected in element order, so a position in this vector is the element's index.
    std::vector<Token> elements;
    for (const auto &element : list->shader()->ShaderElements) {
        elements.push_back(tokenOf(shape::elementBase(*element)->Token.Guid));
    }
    // The shader's own proxies come first, then each element's in element order; two files compare
    // equal only when this order lines up proxy for proxy.
    std::vector<shape::ProxyRef> proxies = shape::proxiesOf(*file.Data.ClassData);
    for (const auto &element : list->shader()->ShaderElements) {
        for (shape::ProxyRef &proxy : shape::proxiesOf(*element)) {
            proxies.push_back(proxy);
        }
    }
    std::vector<int> named;
    for (const shape::ProxyRef &proxy : proxies) {
        const Token token = tokenOf(proxy.token);
        // A proxy naming the third element yields 2; a proxy whose token matches no element falls
        // to the else branch.
        const auto found = std::find(elements.begin(), elements.end(), token);
        if (found != elements.end()) {
            named.push_back(int(found - elements.begin()));
        } else {
            // A zero token is an unconnected input (-1); any other unmatched token names an
            // element that is not there (-2).
            named.push_back(token == Token{} ? -1 : -2);
        }
    }
    return named;
}

std::set<Token> elementTokens(xmatFile &file)
{
    // A set drops repeated tokens and orders them, so the caller can look each token up with
    // count().
    std::set<Token> tokens;
    for (const auto &element : ModelList::shaderElements(file)->shader()->ShaderElements) {
        tokens.insert(tokenOf(shape::elementBase(*element)->Token.Guid));
    }
    return tokens;
}

} // namespace

class TemplatesTest : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void newMaterialFromAnExample_data();
    void newMaterialFromAnExample();
    void addElementFromAnExample_data();
    void addElementFromAnExample();
    void listsUserTemplatesFirst();
    void existingNamesAndReplacing();
    void renameAndRemove();
    void unreadableTemplatesAreListedAndSkipped_data();
    void unreadableTemplatesAreListedAndSkipped();
    void propertyScanOfGeneratedMaterials();
    void propertyScanRereadsOnlyChangedFiles();

private:
    // Opens a file from the source tree; on failure it logs the reason and returns null, which
    // callers either check with QVERIFY or dereference.
    std::unique_ptr<MaterialDocument> openExample(const char *name)
    {
        QString error;
        auto document = MaterialDocument::open(sourceFile(name), &error);
        if (!document) {
            qWarning() << error;
        }
        return document;
    }
};

void TemplatesTest::names_data()
{
    QTest::addColumn<QString>("name");
    // `accepted` is whether nameProblem should find nothing to object to and saving should
    // succeed.
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "Stone floor" << true;
    // Non-ASCII letters and dots inside the name are allowed; only a dot or blank at either end is
    // refused.
    QTest::newRow("umlauts and dots inside") << QStringLiteral("Mauer.gr\u00fcn v2") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("leading blank") << " stone" << false;
    QTest::newRow("trailing blank") << "stone " << false;
    QTest::newRow("trailing dot") << "stone." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("colon") << "c:stone" << false;
    QTest::newRow("star") << "stone*" << false;
    QTest::newRow("question mark") << "stone?" << false;
    QTest::newRow("pipe") << "a|b" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("angle") << "a<b" << false;
    QTest::newRow("newline") << "a\nb" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("delete character") << QStringLiteral("a\u007fb") << false;
    // Device names are refused in any case and even with an extension, but a longer word that
    // starts with one is allowed.
    QTest::newRow("device") << "CON" << false;
    QTest::newRow("device in small letters with extension") << "com1.xmat" << false;
    QTest::newRow("device-like but longer") << "console" << true;
    // The name of a generic kind is refused, so a user template cannot take it.
    QTest::newRow("a generic kind") << "Default" << false;
    // A name of exactly the maximum length is accepted and one character more is refused, checking
    // both sides of the limit.
    QTest::newRow("longest") << QString(TemplateStore::MaximumNameLength, QLatin1Char('x'))
                             << true;
    QTest::newRow("too long") << QString(TemplateStore::MaximumNameLength + 1, QLatin1Char('x'))
                              << false;
}

void TemplatesTest::names()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // nameProblem returns an empty text for an acceptable name and a reason otherwise.
    QCOMPARE(TemplateStore::nameProblem(name).isEmpty(), accepted);
    // A refused name leaves nothing behind.
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto example = openExample("examples/typical._xmat");
    QString error;
    // Saving under the name must succeed exactly when the name is acceptable.
    QCOMPARE(store.saveMaterial(example->file(), name, false, &error), accepted);
    // The error is set exactly when the save is refused.
    QCOMPARE(error.isEmpty(), accepted);
    // A refused save leaves no user entry behind in the folder.
    QCOMPARE(store.userEntries().size(), std::size_t(accepted ? 1 : 0));
}

void TemplatesTest::newMaterialFromAnExample_data()
{
    QTest::addColumn<QString>("example");
    // Five examples of different shaders each go through a save and a New.
    for (const char *name : {"typical", "leafs", "particle", "light-streaks", "sky-dome"}) {
        QTest::newRow(name) << QStringLiteral("examples/%1._xmat").arg(QLatin1String(name));
    }
}

void TemplatesTest::newMaterialFromAnExample()
{
    QFETCH(QString, example);
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto original = openExample(example.toLatin1().constData());
    QVERIFY(original);
    QString error;
    QVERIFY2(store.saveMaterial(original->file(), QStringLiteral("mine"), false, &error),
             qPrintable(error));

    // The material is made from the saved template by its name.
    auto made = store.newMaterial(QStringLiteral("mine"), &error);
    QVERIFY2(made, qPrintable(error));
    // A material made from a template has no path and is unmodified until the user changes it.
    QVERIFY(made->path().isEmpty());
    QVERIFY(!made->isModified());
    // All rows but tokens, sizes and offsets must be as in the original.
    QCOMPARE(rowsApartFromTokens(made->file()), rowsApartFromTokens(original->file()));
    // Every element has a token of its own, and each link names the same element as before.
    std::set<Token> before = elementTokens(original->file());
    for (const Token &token : elementTokens(made->file())) {
        // No element token of the copy may appear among the original's, so both can be open
        // without tokens clashing.
        QVERIFY(before.count(token) == 0);
    }
    // With new tokens, each proxy must still name the element at the same index as in the
    // original, or be unconnected or dangling the same way.
    QCOMPARE(links(made->file()), links(original->file()));
    // The copy writes and reads back as any material.
    QTemporaryDir out;
    // The copy must save to a file that opens again as a material.
    QVERIFY(made->save(out.filePath(QStringLiteral("new._xmat")), &error));
    QVERIFY(MaterialDocument::open(out.filePath(QStringLiteral("new._xmat")), &error));
}

void TemplatesTest::addElementFromAnExample_data()
{
    QTest::addColumn<int>("index");
    // The temporary document stays alive until the end of the full expression, long enough to
    // count its elements; one row is made per element index.
    const std::size_t count =
        ModelList::shaderElements(openExample("examples/typical._xmat")->file())->size();
    for (std::size_t i = 0; i < count; ++i) {
        QTest::addRow("element %zu", i) << int(i);
    }
}

void TemplatesTest::addElementFromAnExample()
{
    QFETCH(int, index);
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto original = openExample("examples/typical._xmat");
    QString error;
    QVERIFY2(store.saveElement(original->file(), index, QStringLiteral("piece"), false, &error),
             qPrintable(error));
    // The saved template is looked up by name and must be readable.
    const std::optional<TemplateStore::Entry> entry = store.userEntry(QStringLiteral("piece"));
    QVERIFY(entry && entry->usable());
    QCOMPARE(entry->kind, TemplateStore::Kind::Element);
    const bCAccessorPropertyObject &source =
        *ModelList::shaderElements(original->file())->shader()->ShaderElements[std::size_t(index)];
    // The entry records the class of the element it was saved from.
    QCOMPARE(entry->className, QString::fromStdString(source.ClassName.Value.str()));

    // Into another material, where the original stood.
    auto target = openExample("examples/leafs._xmat");
    // The target's bytes before the addition, for the undo check at the end.
    const QByteArray before = written(*target);
    const std::optional<ModelList> list = ModelList::shaderElements(target->file());
    const std::size_t count = list->size();
    // A new element object is built from the stored template.
    auto element = store.element(*entry, &error);
    QVERIFY2(element, qPrintable(error));
    // elementBase takes a non-const object, hence the cast; the source is only read.
    bCAccessorPropertyObject &sourceCopy = const_cast<bCAccessorPropertyObject &>(source);
    const bCRect &rect = shape::elementBase(sourceCopy)->EditorLayout;
    // The element is asked for the position it had in the original; per the comment below, it is
    // moved to free space in the target.
    QVERIFY2(shape::addElement(*target, *list, std::move(element), std::int32_t(rect.Unknown1),
                               std::int32_t(rect.Unknown2), &error),
             qPrintable(error));
    QCOMPARE(list->size(), count + 1);
    bCAccessorPropertyObject &added = *list->shader()->ShaderElements.back();
    // Its rectangle keeps its size but goes to free space, off the leaf shader's nodes.
    const auto apartFromLayout = [](QStringList rows) {
        rows.removeIf([](const QString &row) { return row.contains(QLatin1String("EditorLayout/")); });
        return rows;
    };
    QCOMPARE(apartFromLayout(rowsApartFromTokens(added)),
             apartFromLayout(rowsApartFromTokens(sourceCopy)));
    const Token fresh = tokenOf(shape::elementBase(added)->Token.Guid);
    // The added element gets a token of its own: not zero and not the source's.
    QVERIFY(fresh != Token{});
    QVERIFY(fresh != tokenOf(shape::elementBase(sourceCopy)->Token.Guid));
    // One step, undone to the very bytes.
    target->undoStack()->undo();
    QCOMPARE(written(*target), before);
}

void TemplatesTest::listsUserTemplatesFirst()
{
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto example = openExample("examples/typical._xmat");
    QString error;
    QVERIFY(store.saveMaterial(example->file(), QStringLiteral("b stone"), false, &error));
    QVERIFY(store.saveElement(example->file(), 3, QStringLiteral("A scroller"), false, &error));
    // The full list holds user templates first, here "A scroller" ahead of "b stone", then the
    // generic ones.
    const std::vector<TemplateStore::Entry> entries = store.entries();
    // Two user entries plus the generic ones make more than seven.
    QVERIFY(entries.size() > 7);
    QCOMPARE(entries[0].name, QStringLiteral("A scroller"));
    QCOMPARE(entries[0].kind, TemplateStore::Kind::Element);
    QCOMPARE(entries[0].className, QStringLiteral("eCTexCoordSrcScroller"));
    QVERIFY(!entries[0].generic);
    QCOMPARE(entries[1].name, QStringLiteral("b stone"));
    QCOMPARE(entries[1].kind, TemplateStore::Kind::Material);
    // A material template records the class of its shader, here the default shader of the typical
    // material.
    QCOMPARE(entries[1].className, QStringLiteral("eCShaderDefault"));
    QCOMPARE(entries[2].name, QStringLiteral("default"));
    QVERIFY(entries[2].generic);
    // From index 2 on every entry is generic and usable; a failure prints its name and problem.
    for (std::size_t i = 2; i < entries.size(); ++i) {
        QVERIFY(entries[i].generic);
        QVERIFY2(entries[i].usable(), qPrintable(entries[i].name + entries[i].problem));
    }
    // A generic kind still makes its material.
    QVERIFY(store.newMaterial(QStringLiteral("leafs"), &error));
    // An element template cannot make a material and the refusal sets an error.
    QVERIFY(!store.newMaterial(QStringLiteral("A scroller"), &error));
    QVERIFY(!error.isEmpty());
}

void TemplatesTest::existingNamesAndReplacing()
{
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto typical = openExample("examples/typical._xmat");
    auto leafs = openExample("examples/leafs._xmat");
    QString error;
    QVERIFY(store.saveMaterial(typical->file(), QStringLiteral("Stone"), false, &error));
    // The path of the saved file, to check that refused saves leave it untouched and that a
    // replacement removes it.
    const QString path = store.userEntry(QStringLiteral("Stone"))->path;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    // The same name in other case is the same template on Windows, so it is refused too,
    // and the file stays as it was.
    for (const QString &name : {QStringLiteral("Stone"), QStringLiteral("stone")}) {
        // The error is cleared each time so the check below sees only this round's message.
        error.clear();
        QVERIFY(!store.saveMaterial(leafs->file(), name, false, &error));
        // The refusal names the template that already exists, in its stored spelling.
        QVERIFY(error.contains(QLatin1String("Stone")));
        // An element save under the clashing name is refused as well, since the replace flag is
        // false.
        QVERIFY(!store.saveElement(leafs->file(), 0, name, false, &error));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
    file.close();

    // Replacing an element template by a material of the same name leaves one template.
    QVERIFY(store.saveElement(leafs->file(), 0, QStringLiteral("stone"), true, &error));
    QCOMPARE(store.userEntries().size(), std::size_t(1));
    QCOMPARE(store.userEntries().front().kind, TemplateStore::Kind::Element);
    QCOMPARE(store.userEntries().front().name, QStringLiteral("stone"));
    // The material template's file is gone, not left beside the new one.
    QVERIFY(!QFile::exists(path));

    // The same kind in other case: one template, under the new spelling.
    QVERIFY2(store.saveElement(typical->file(), 3, QStringLiteral("STONE"), true, &error),
             qPrintable(error));
    QCOMPARE(store.userEntries().size(), std::size_t(1));
    QCOMPARE(store.userEntries().front().name, QStringLiteral("STONE"));
    QCOMPARE(store.userEntries().front().className, QStringLiteral("eCTexCoordSrcScroller"));
}

void TemplatesTest::renameAndRemove()
{
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto example = openExample("examples/typical._xmat");
    QString error;
    QVERIFY(store.saveMaterial(example->file(), QStringLiteral("one"), false, &error));
    QVERIFY(store.saveElement(example->file(), 0, QStringLiteral("two"), false, &error));

    // "Two" clashes with the existing "two" regardless of case, so the rename is refused.
    QVERIFY(!store.rename(QStringLiteral("one"), QStringLiteral("Two"), &error));
    // The new name must pass the same checks as a saved name.
    QVERIFY(!store.rename(QStringLiteral("one"), QStringLiteral("a/b"), &error));
    // Renaming a template that does not exist fails.
    QVERIFY(!store.rename(QStringLiteral("missing"), QStringLiteral("three"), &error));
    QVERIFY2(store.rename(QStringLiteral("one"), QStringLiteral("three"), &error),
             qPrintable(error));
    QVERIFY(!store.userEntry(QStringLiteral("one")));
    QCOMPARE(store.userEntry(QStringLiteral("three"))->kind, TemplateStore::Kind::Material);
    // Only the case changes.
    QVERIFY2(store.rename(QStringLiteral("two"), QStringLiteral("TWO"), &error),
             qPrintable(error));
    QCOMPARE(store.userEntry(QStringLiteral("two"))->name, QStringLiteral("TWO"));

    QVERIFY(store.remove(QStringLiteral("three"), &error));
    // A second remove of the same name fails and says why.
    QVERIFY(!store.remove(QStringLiteral("three"), &error));
    QVERIFY(!error.isEmpty());
    // Only "TWO" is left.
    QCOMPARE(store.userEntries().size(), std::size_t(1));
}

void TemplatesTest::unreadableTemplatesAreListedAndSkipped_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("bytes");
    // The bytes of a real material, to build a file that is cut short or stored where an element
    // is expected.
    QFile example(sourceFile("examples/typical._xmat"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray typical = example.readAll();
    QTest::newRow("empty material") << "materials" << QByteArray();
    QTest::newRow("no material") << "materials" << QByteArray("not a material at all");
    // The first half of a valid material, which must fail to read.
    QTest::newRow("cut short") << "materials" << typical.left(typical.size() / 2);
    QTest::newRow("empty element") << "elements" << QByteArray();
    // A whole material stored in the elements folder holds many elements, not the one an element
    // template needs.
    QTest::newRow("element file of many elements") << "elements" << typical;
}

void TemplatesTest::unreadableTemplatesAreListedAndSkipped()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    TemplateStore store(dir.path());
    auto example = openExample("examples/typical._xmat");
    QString error;
    QVERIFY(store.saveMaterial(example->file(), QStringLiteral("good"), false, &error));
    // The folder under the store is made by hand, since no template has been saved there yet.
    QVERIFY(QDir(dir.path()).mkpath(folder));
    QVERIFY(writeFile(dir.filePath(folder + QStringLiteral("/broken._xmat")), bytes));

    // The broken file is listed next to the good one, not hidden; "broken" sorts ahead of "good".
    const std::vector<TemplateStore::Entry> entries = store.userEntries();
    QCOMPARE(entries.size(), std::size_t(2));
    QCOMPARE(entries[0].name, QStringLiteral("broken"));
    // It is listed as unusable and carries a reason.
    QVERIFY(!entries[0].usable());
    QVERIFY(!entries[0].problem.isEmpty());
    QVERIFY(entries[1].usable());
    // The broken one is refused with its reason; the good one still works, and the broken
    // one can be removed.
    error.clear();
    if (folder == QLatin1String("materials")) {
        QVERIFY(!store.newMaterial(QStringLiteral("broken"), &error));
    } else {
        // An element template is used through element(), a material one through newMaterial().
        QVERIFY(!store.element(entries[0], &error));
    }
    // The error given on use is the same text as the entry's problem.
    QCOMPARE(error, entries[0].problem);
    QVERIFY(store.newMaterial(QStringLiteral("good"), &error));
    // A broken template can still be removed.
    QVERIFY(store.remove(QStringLiteral("broken"), &error));
}

namespace {

// A small material of the default shader with one constant colour element, carrying
// `extra` as further properties of the element.
std::string composedMaterial(const std::string &extra)
{
    // Builds the text input for the file composer: a default shader whose diffuse input carries
    // the same token string as its one constant-colour element, with `extra` spliced in after the
    // element's Color property and before its classdata.
    return R"(revision "GR01"
datarevision "GD01"
time 132514560000000000
extension "._xmat"
header eCMaterialResource2 {
    classversion 1
    classdata { u16 Version 1 }
}
data eCShaderDefault {
    classversion 1
    property SpecularIntensity float { f32 0.35 }
    classdata {
        u16 Version 2
        group ColorSrcDiffuse { u32 Version 666 u32 ColorComponent 1 u32 ColorModifier 0
            guid Token "{5A7E0005-0000-4000-8000-00000000717E}" }
        group ColorSrcOpacity { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0
            guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 }
        group ColorSrcSelfIllumination { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0
            guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 }
        group ColorSrcSpecular { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0
            guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 }
        group ColorSrcSpecularPower { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0
            guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 }
        group ColorSrcNormal { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0
            guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 }
        group ColorSrcDistortion { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0
            guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 }
        group Inherited {
            u16 Version 1
            group Inherited {
                u16 Version 2
                guid Token "{5A7E0000-0000-4000-8000-00000000FACE}"
                u32 0 u32 0 u32 120 u32 80
                bool Unknown 0
            }
            elements ShaderElements {
                object eCColorSrcConstant {
                    property Color bCFloatColor { u32 __vftbl 0 f32 R 0.82 f32 G 0.78 f32 B 0.7 }
)" + extra + R"(
                    classdata {
                        u16 Version 1
                        group Inherited {
                            u16 Version 1
                            group Inherited {
                                u16 Version 2
                                guid Token "{5A7E0005-0000-4000-8000-00000000717E}"
                                u32 130 u32 70 u32 230 u32 120
                                bool Unknown 0
                            }
                        }
                    }
                }
            }
        }
    }
}
)";
}

bool writeComposed(const QString &path, const std::string &extra)
{
    // The composed text is turned into file bytes and written; the result is false if either step
    // fails to write.
    return writeFile(path, QByteArray::fromStdString(xmatgen::composeFile(composedMaterial(extra))));
}

} // namespace

void TemplatesTest::propertyScanOfGeneratedMaterials()
{
    QTemporaryDir dir;
    // Nested folders check that the scan walks below the folder it is given.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("mod/sub")));
    // Files a and b carry Glow 0.5, c carries Glow 0.25 and Alpha, d carries neither, and the
    // broken file cannot be read.
    const std::string half = "property Glow float { f32 0.5 }\n";
    QVERIFY(writeComposed(dir.filePath(QStringLiteral("a._xmat")), half));
    QVERIFY(writeComposed(dir.filePath(QStringLiteral("mod/b._xmat")), half));
    QVERIFY(writeComposed(dir.filePath(QStringLiteral("mod/sub/c._xmat")),
                          "property Glow float { f32 0.25 }\nproperty Alpha float { f32 1 }\n"));
    QVERIFY(writeComposed(dir.filePath(QStringLiteral("mod/d._xmat")), ""));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("mod/broken._xmat")), "broken"));

    workspace::PropertyScan scan;
    scan.setFolders({dir.path()});
    scan.refresh();
    // All five files are read, the broken one included.
    QCOMPARE(scan.filesReadLastTime(), 5);
    // The broken file is the one problem, reported by its name.
    QCOMPARE(scan.problems().size(), 1);
    QVERIFY(scan.problems().front().contains(QLatin1String("broken._xmat")));

    const std::vector<workspace::ScannedProperty> found = scan.propertiesOf("eCColorSrcConstant");
    // Three properties of the constant source are found across the four readable files.
    QCOMPARE(found.size(), std::size_t(3));
    // Most carried first: Color by all four, Glow by three, Alpha by one.
    QCOMPARE(found[0].name, std::string("Color"));
    QCOMPARE(found[0].carriers, std::size_t(4));
    QCOMPARE(found[1].name, std::string("Glow"));
    QCOMPARE(found[1].type, std::string("float"));
    QCOMPARE(found[1].carriers, std::size_t(3));
    QCOMPARE(found[1].commonCount, std::size_t(2));
    QCOMPARE(found[1].commonValue, std::string("0.5"));
    QCOMPARE(found[2].name, std::string("Alpha"));

    // The offered property is the most common one, ready to add.
    auto glow = workspace::PropertyScan::make(found[1]);
    QVERIFY(glow);
    QCOMPARE(glow->Name.Value.str(), std::string("Glow"));
    // Writing the made property into memory must give the bytes the scan recorded for the common
    // value.
    vxOutFileStream out;
    out.openMemory("glow", 256);
    glow->write(out);
    QCOMPARE(out.memoryBytes(), found[1].commonBytes);

    // The material's own class has its own properties.
    const auto shader = scan.propertiesOf("eCShaderDefault");
    // The shader class's properties are kept apart from its elements': only SpecularIntensity.
    QCOMPARE(shader.size(), std::size_t(1));
    QCOMPARE(shader[0].name, std::string("SpecularIntensity"));
    // A class that appears in no scanned file has no properties.
    QVERIFY(scan.propertiesOf("eCColorSrcSampler").empty());
}

void TemplatesTest::propertyScanRereadsOnlyChangedFiles()
{
    QTemporaryDir dir;
    const std::string half = "property Glow float { f32 0.5 }\n";
    for (const char *name : {"a._xmat", "b._xmat", "c._xmat"}) {
        QVERIFY(writeComposed(dir.filePath(QLatin1String(name)), half));
    }
    workspace::PropertyScan scan;
    scan.setFolders({dir.path()});
    scan.refresh();
    // The first refresh reads all three files.
    QCOMPARE(scan.filesReadLastTime(), 3);
    scan.refresh();
    // A second refresh with nothing changed reads none.
    QCOMPARE(scan.filesReadLastTime(), 0);

    // A changed size is seen at once; a file gone is forgotten.
    QVERIFY(writeComposed(dir.filePath(QStringLiteral("a._xmat")),
                          "property Glow float { f32 0.75 }\nproperty Alpha float { f32 1 }\n"));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("b._xmat"))));
    scan.refresh();
    // Only a is reread; b, now removed, is dropped and c is kept from before.
    QCOMPARE(scan.filesReadLastTime(), 1);
    const auto found = scan.propertiesOf("eCColorSrcConstant");
    // Color, Glow and Alpha are still the three properties, now from a and c only.
    QCOMPARE(found.size(), std::size_t(3));
    QCOMPARE(found[1].name, std::string("Glow"));
    // Glow is in a (0.75) and c (0.5); each value is held by one file, so the common count is 1.
    QCOMPARE(found[1].carriers, std::size_t(2));
    QCOMPARE(found[1].commonCount, std::size_t(1));

    // Other folders are a new scan.
    scan.setFolders({dir.filePath(QStringLiteral("none"))});
    scan.refresh();
    QVERIFY(scan.propertiesOf("eCColorSrcConstant").empty());
}

// Runs the test slots under a core application with no GUI; the moc include that follows is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TemplatesTest)
#include "tst_templates.moc"
