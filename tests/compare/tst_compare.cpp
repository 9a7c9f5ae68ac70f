// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison engine on variants of the typical example: what it reports for an element
// deleted, added, duplicated, moved or relinked and a value changed; its short paths; and
// three-way merges of each case, both ways round.
#include "MaterialComparison.h"
#include "MaterialFiles.h"
#include "MaterialMerge.h"
#include "TypicalVariants.h"

#include "xmatFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using compare::Difference;

namespace {

// Composes the text into bytes and loads them under the name "fixture"; the file pointer is null
// when they cannot be read.
exchange::LoadedMaterial loaded(const std::string &text)
{
    return exchange::loadMaterialBytes(QStringLiteral("fixture"), variants::composed(text));
}

// The differences that do not follow from others, one line each, in order.
QStringList lines(const compare::MaterialComparison &comparison)
{
    // Builds one comparable line for each non-derived difference.
    QStringList result;
    for (const Difference &d : comparison.differences()) {
        // Derived differences, such as counts and sizes that follow from others, are left out;
        // derivedOnlyWithAll checks them apart.
        if (d.derived) {
            continue;
        }
        // Every line starts with the kind name and the short path, e.g. "changed
        // Data/SpecularIntensity".
        std::string line = std::string(compare::kindName(d.kind)) + " " + d.path;
        // An entry, meaning an element, adds its description, e.g. "eCColorSrcSampler
        // Textures/Stone_Quarry_Specular.dds".
        if (d.isEntry()) {
            line += " " + d.what;
        }
        // Values, and moves alone among entries, add before and after, e.g. ": 0.35 -> 0.5" or ":
        // [0] -> [1]".
        if (!d.isEntry() || d.kind == Difference::Kind::Moved) {
            line += ": " + d.before + " -> " + d.after;
        }
        result.append(QString::fromStdString(line));
    }
    return result;
}

QStringList compared(const std::string &a, const std::string &b)
{
    exchange::LoadedMaterial first = loaded(a);
    exchange::LoadedMaterial second = loaded(b);
    // A failed load gives a single "unreadable" line, so the QCOMPARE shows why instead of
    // crashing on a null file.
    if (!first.file || !second.file) {
        return {QStringLiteral("unreadable")};
    }
    return lines(compare::MaterialComparison(*first.file, *second.file));
}

// The description of element 2 in typical, used by several expected lines.
const QString Specular = QStringLiteral("eCColorSrcSampler Textures/Stone_Quarry_Specular.dds");

} // namespace

// Differences and merges are checked against variants of the typical text from TypicalVariants.
class CompareTest : public QObject
{
    Q_OBJECT

private slots:
    void differences_data();
    void differences();
    void renewedTokensMatchByClassAndPlace();
    void derivedOnlyWithAll();
    void classNamesShow();
    void shortPathsFindTheirRows();
    void merge_data();
    void merge();
    void mergeRefusesUnreadable();
};

void CompareTest::differences_data()
{
    using namespace variants;
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("expected");
    const std::string typical = typicalText();
    // Each row carries the variant's text and the lines expected when typical is compared with it.
    auto row = [](const char *name, const std::string &text, const QStringList &expected) {
        QTest::newRow(name) << QString::fromStdString(text) << expected;
    };
    row("identical", typical, {});
    row("value changed", withSpecularIntensity(typical, "0.5"),
        {"changed Data/SpecularIntensity: 0.35 -> 0.5"});
    row("enumeration changed", withAlphaBlend(typical),
        {"changed Data/BlendMode: eEShaderMaterialBlendMode_Masked -> "
         "eEShaderMaterialBlendMode_AlphaBlend"});
    // Removing element 2 is one removal; derived count and size changes do not appear.
    row("element deleted", withoutElement(typical, 2),
        {"removed Data/ShaderElements[2] " + Specular});
    // The copy is reported at index 7, after typical's existing elements.
    row("element added", withCopy(typical, 1, NewToken, "Textures/Detail.dds", true),
        {"added Data/ShaderElements[7] eCColorSrcSampler Textures/Detail.dds"});
    row("element duplicated with a fresh token", withCopy(typical, 0, NewToken, "", false),
        {"added Data/ShaderElements[1] eCColorSrcSampler Textures/Stone_Quarry_Diffuse.dds"});
    // A duplicate that keeps the source's token is still reported as added rather than paired with
    // the original.
    row("element duplicated with its token", withCopy(typical, 0, "", "", false),
        {"added Data/ShaderElements[1] eCColorSrcSampler Textures/Stone_Quarry_Diffuse.dds"});
    // Swapping two elements is reported as one move of element 0, not as two moves.
    row("elements swapped", withFirstTwoSwapped(typical),
        {"moved Data/ShaderElements[0] eCColorSrcSampler Textures/Stone_Quarry_Diffuse.dds: "
         "[0] -> [1]"});
    row("input relinked", relinked(typical, "ColorSrcSpecular", DiffuseToken),
        {"relinked Data/ClassData/ColorSrcSpecular/Token/Guid: " + Specular +
         " -> eCColorSrcSampler Textures/Stone_Quarry_Diffuse.dds"});
    row("input unlinked", relinked(typical, "ColorSrcSpecular", "{00000000-0000-0000-0000-000000000000}"),
        {"relinked Data/ClassData/ColorSrcSpecular/Token/Guid: " + Specular + " -> (none)"});
    // A new texture on an element is a changed value at that element's ImageFilePath, not a
    // removal and an addition.
    row("texture of an element", withSpecularTexture(typical, "Textures/Other.dds"),
        {"changed Data/ShaderElements[2]/ImageFilePath: Textures/Stone_Quarry_Specular.dds -> "
         "Textures/Other.dds"});
    // After the deletion the added element lands at index 6 instead of 7.
    row("element deleted and another added elsewhere",
        withCopy(withoutElement(typical, 2), 1, NewToken, "Textures/Detail.dds", true),
        {"removed Data/ShaderElements[2] " + Specular,
         "added Data/ShaderElements[6] eCColorSrcSampler Textures/Detail.dds"});
}

void CompareTest::differences()
{
    QFETCH(QString, variant);
    QFETCH(QStringList, expected);
    QCOMPARE(compared(variants::typicalText(), variant.toStdString()), expected);
}

void CompareTest::renewedTokensMatchByClassAndPlace()
{
    // Every element and every link given another token alike: the elements still pair up,
    // so only their own tokens differ and no link counts as changed.
    std::string text = variants::typicalText();
    std::string renewed = text;
    // Changes the sixth character of each token starting with that prefix to 'F'; at += 8 resumes
    // the search after the match.
    for (std::size_t at = 0; (at = renewed.find("{5A7E000", at)) != std::string::npos; at += 8) {
        renewed[at + 5] = 'F';
    }
    const QStringList found = compared(text, renewed);
    // The renewal must produce some difference, or the checks below would pass on nothing.
    QVERIFY(!found.isEmpty());
    for (const QString &line : found) {
        // Only the elements' own tokens differ; the ColorSrc input links count as unchanged
        // because their elements still pair up.
        QVERIFY2(line.startsWith("changed ") && line.contains("/Token/Guid"), qPrintable(line));
        QVERIFY2(!line.contains("ColorSrc"), qPrintable(line));
    }
}

void CompareTest::derivedOnlyWithAll()
{
    exchange::LoadedMaterial a = loaded(variants::typicalText());
    exchange::LoadedMaterial b = loaded(variants::withoutElement(variants::typicalText(), 2));
    // Deleting element 2 also changes values the writer computes, which appear only as derived
    // differences.
    const compare::MaterialComparison comparison(*a.file, *b.file);
    QVERIFY(comparison.differs());
    QStringList derived;
    for (const Difference &d : comparison.differences()) {
        if (d.derived) {
            derived.append(QString::fromStdString(d.path));
        }
    }
    // The element count and the data size change with the deletion and are marked derived.
    QVERIFY(derived.contains("Data/ClassData/Inherited/ShaderElementCount"));
    QVERIFY(derived.contains("Data/DataSize"));

    // A material that differs only where the writer computes is no different.
    exchange::LoadedMaterial c = loaded(variants::typicalText());
    // Two loads of the same text have no differences when differs is passed true.
    const compare::MaterialComparison same(*a.file, *c.file);
    QVERIFY(!same.differs(true));
}

void CompareTest::classNamesShow()
{
    // A read-only name is what the material is, not a figure that follows from the rest.
    exchange::LoadedMaterial typical =
        exchange::loadMaterial(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"));
    exchange::LoadedMaterial leafs =
        exchange::loadMaterial(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/leafs._xmat"));
    QVERIFY(typical.file && leafs.file);
    const QStringList found = lines(compare::MaterialComparison(*typical.file, *leafs.file));
    // The class name is reported as a plain change even though the editor cannot set it.
    QVERIFY(found.contains("changed Data/ClassName: eCShaderDefault -> eCShaderLeafs"));
}

void CompareTest::shortPathsFindTheirRows()
{
    exchange::LoadedMaterial material = loaded(variants::typicalText());
    const exchange::MaterialRows rows(*material.file);
    // Each row's short path must lead back to that row, or to its Value child when the row is a
    // group.
    for (std::size_t r = 0; r < rows.rows().size(); ++r) {
        const int row = static_cast<int>(r);
        std::string reason;
        // Skipped when the full path does not lead back to this row, as the label occurs twice
        // under one group.
        if (rows.find(rows.path(row), reason) != row) {
            continue; // a label that occurs twice under one group: no path names the second
        }
        const std::string path = compare::shortPath(rows, row);
        const int found = rows.find(path, reason);
        // A group's short path may resolve to the group's child labelled Value, which counts as
        // finding the group.
        const bool groupValue = rows.rows()[r].kind == exchange::MaterialRow::Kind::Group &&
                                found >= 0 && rows.rows()[static_cast<std::size_t>(found)].parent == row &&
                                rows.rows()[static_cast<std::size_t>(found)].label == "Value";
        QVERIFY2(found == row || groupValue, path.c_str());
        // A short path is never longer than the full one.
        QVERIFY2(path.size() <= rows.path(row).size(), path.c_str());
    }
    std::string reason;
    // e.g. the property at Properties[13]/Properties[10]/Data/Value is shortened to
    // Data/SpecularIntensity.
    QCOMPARE(compare::shortPath(rows, rows.find("Data/Properties[13]/Properties[10]/Data/Value",
                                                 reason)),
             std::string("Data/SpecularIntensity"));
    // An element's image path has no shorter form and stays as it is.
    QCOMPARE(compare::shortPath(rows, rows.find("Data/ShaderElements[0]/ImageFilePath", reason)),
             std::string("Data/ShaderElements[0]/ImageFilePath"));
}

void CompareTest::merge_data()
{
    using namespace variants;
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<int>("winner"); // compare::Winner
    QTest::addColumn<QStringList>("collisions");
    // The expected lines compare the saved merge with base; an empty list means no document is
    // produced at all.
    QTest::addColumn<QStringList>("expected"); // the result against the base; empty: nothing written
    const std::string base = typicalText();
    const std::string half = withSpecularIntensity(base, "0.5");
    const std::string more = withSpecularIntensity(base, "0.7");
    // Changes the blend mode and adds an element, so the rows below that use it show both.
    const std::string added = withCopy(withAlphaBlend(base), 1, NewToken, "Textures/Detail.dds", true);
    const std::string deleted = withoutElement(base, 2);
    const std::string retextured = withSpecularTexture(base, "Textures/Other.dds");
    auto row = [](const char *name, const std::string &ours, const std::string &theirs,
                  compare::Winner winner, const QStringList &collisions,
                  const QStringList &expected) {
        QTest::newRow(name) << QString::fromStdString(ours) << QString::fromStdString(theirs)
                            << static_cast<int>(winner) << collisions << expected;
    };
    const QString addedLine = "added Data/ShaderElements[7] eCColorSrcSampler Textures/Detail.dds";
    const QString alphaLine = "changed Data/BlendMode: eEShaderMaterialBlendMode_Masked -> "
                              "eEShaderMaterialBlendMode_AlphaBlend";
    // Changes on both sides that touch different rows merge with no collision.
    row("values and an element apart", half, added, compare::Winner::None, {},
        {alphaLine, "changed Data/SpecularIntensity: 0.35 -> 0.5", addedLine});
    // Both sides changed the same value differently and there is no winner: one collision and no
    // document.
    row("one value made different", half, more, compare::Winner::None,
        {"Data/SpecularIntensity: 0.5 | 0.7"}, {});
    row("one value made different, ours wins", half, more, compare::Winner::Ours,
        {"Data/SpecularIntensity: 0.5 | 0.7"}, {"changed Data/SpecularIntensity: 0.35 -> 0.5"});
    row("one value made different, theirs wins", half, more, compare::Winner::Theirs,
        {"Data/SpecularIntensity: 0.5 | 0.7"}, {"changed Data/SpecularIntensity: 0.35 -> 0.7"});
    // The same change on both sides is no collision and is kept once.
    row("one value made alike", half, half, compare::Winner::None, {},
        {"changed Data/SpecularIntensity: 0.35 -> 0.5"});
    // One side deleted element 2 while the other changed its texture: a collision on the element
    // as a whole.
    row("element deleted and changed", deleted, retextured, compare::Winner::None,
        {"Data/ShaderElements[2]: removed " + Specular +
         " | changed Data/ShaderElements[2]/ImageFilePath: Textures/Other.dds"},
        {});
    row("element deleted and changed, the deletion wins", deleted, retextured,
        compare::Winner::Ours,
        {"Data/ShaderElements[2]: removed " + Specular +
         " | changed Data/ShaderElements[2]/ImageFilePath: Textures/Other.dds"},
        {"removed Data/ShaderElements[2] " + Specular});
    row("element deleted and changed, the change wins", deleted, retextured,
        compare::Winner::Theirs,
        {"Data/ShaderElements[2]: removed " + Specular +
         " | changed Data/ShaderElements[2]/ImageFilePath: Textures/Other.dds"},
        {"changed Data/ShaderElements[2]/ImageFilePath: Textures/Stone_Quarry_Specular.dds -> "
         "Textures/Other.dds"});
    // Deleting the same element on both sides agrees, so there is no collision.
    row("element deleted on both sides", deleted, deleted, compare::Winner::None, {},
        {"removed Data/ShaderElements[2] " + Specular});
    row("element deleted and another added", deleted, added, compare::Winner::None, {},
        {alphaLine, "removed Data/ShaderElements[2] " + Specular,
         "added Data/ShaderElements[6] eCColorSrcSampler Textures/Detail.dds"});
    // Additions from both sides are all kept, at indices 7 and 8.
    row("elements added on both sides",
        withCopy(base, 1, NewToken, "Textures/Detail.dds", true),
        withCopy(base, 0, OtherNewToken, "Textures/Moss.dds", true), compare::Winner::None, {},
        {"added Data/ShaderElements[7] eCColorSrcSampler Textures/Detail.dds",
         "added Data/ShaderElements[8] eCColorSrcSampler Textures/Moss.dds"});
    row("element duplicated and relinked",
        withCopy(base, 0, NewToken, "Textures/Copy.dds", true),
        relinked(base, "ColorSrcSpecular", DiffuseToken), compare::Winner::None, {},
        {"relinked Data/ClassData/ColorSrcSpecular/Token/Guid: " + Specular +
             " -> eCColorSrcSampler Textures/Stone_Quarry_Diffuse.dds",
         "added Data/ShaderElements[7] eCColorSrcSampler Textures/Copy.dds"});
    // The link to an element added on the same side survives the merge with the other side's value
    // change.
    row("relinked to an added element",
        relinked(withCopy(base, 1, NewToken, "Textures/Detail.dds", true), "ColorSrcSpecular",
                 NewToken),
        half, compare::Winner::None, {},
        {"changed Data/SpecularIntensity: 0.35 -> 0.5",
         "relinked Data/ClassData/ColorSrcSpecular/Token/Guid: " + Specular +
             " -> eCColorSrcSampler Textures/Detail.dds",
         addedLine});
}

void CompareTest::merge()
{
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(int, winner);
    QFETCH(QStringList, collisions);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes the composed bytes of a variant; false if opening fails or fewer bytes are written.
    auto write = [&](const QString &name, const std::string &text) {
        QFile file(dir.filePath(name));
        const std::string bytes = variants::composed(text);
        return file.open(QIODevice::WriteOnly) &&
               file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                   static_cast<qint64>(bytes.size());
    };
    QVERIFY(write("base._xmat", variants::typicalText()));
    QVERIFY(write("ours._xmat", ours.toStdString()));
    QVERIFY(write("theirs._xmat", theirs.toStdString()));
    const FilePath base(dir.filePath("base._xmat"));

    // Both ways round: the sides swapped and the winner with them give the same material.
    for (const bool swapped : {false, true}) {
        // When the sides are swapped the winner is flipped too, so the same material wins; None
        // stays None.
        compare::Winner chosen = static_cast<compare::Winner>(winner);
        if (swapped && chosen != compare::Winner::None) {
            chosen = chosen == compare::Winner::Ours ? compare::Winner::Theirs : compare::Winner::Ours;
        }
        const FilePath first(dir.filePath(swapped ? "theirs._xmat" : "ours._xmat"));
        const FilePath second(dir.filePath(swapped ? "ours._xmat" : "theirs._xmat"));
        compare::MergeResult result = compare::mergeMaterials(base, first, second, chosen);
        QVERIFY2(result.error.empty(), result.error.c_str());
        QStringList found;
        // Each collision's sides are swapped back, so the strings read in the order the data row
        // gives.
        for (const compare::Collision &collision : result.collisions) {
            const std::string &a = swapped ? collision.theirs : collision.ours;
            const std::string &b = swapped ? collision.ours : collision.theirs;
            found.append(QString::fromStdString(collision.path + ": " + a + " | " + b));
        }
        QCOMPARE(found, collisions);
        // A document exists exactly when the row expects lines, i.e. when every collision was
        // resolved.
        QCOMPARE(result.document != nullptr, !expected.isEmpty());
        if (!result.document) {
            continue;
        }
        const QString out = dir.filePath(swapped ? "swapped._xmat" : "merged._xmat");
        QString error;
        QVERIFY2(result.document->save(out, &error), qPrintable(error));
        // The saved merge is reloaded and compared with base, so what is checked is what the
        // writer produced.
        exchange::LoadedMaterial before = exchange::loadMaterial(dir.filePath("base._xmat"));
        exchange::LoadedMaterial after = exchange::loadMaterial(out);
        QVERIFY2(after.file != nullptr, after.error.c_str());
        QStringList got = lines(compare::MaterialComparison(*before.file, *after.file));
        QStringList want = expected;
        if (swapped) {
            // Each side's additions come after the first side's: the places of added
            // entries may trade.
            for (QStringList *list : {&got, &want}) {
                // Index brackets on added lines are blanked, e.g. "added Data/ShaderElements[8]
                // ..." becomes "added Data/ShaderElements[] ...", and sorting then ignores order.
                list->replaceInStrings(QRegularExpression("^added (.*)\\[\\d+\\]"), "added \\1[]");
                list->sort();
            }
        }
        QCOMPARE(got, want);
    }
}

void CompareTest::mergeRefusesUnreadable()
{
    QTemporaryDir dir;
    const FilePath typical(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"));
    const compare::MergeResult result =
        compare::mergeMaterials(typical, FilePath(dir.filePath("missing._xmat")), typical,
                                compare::Winner::None);
    QVERIFY(!result.document);
    // The merge produces no document, and its error names the file it could not read.
    QVERIFY(result.error.find("missing._xmat") != std::string::npos);
}

QTEST_GUILESS_MAIN(CompareTest)
#include "tst_compare.moc"
