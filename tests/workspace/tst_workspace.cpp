// SPDX-License-Identifier: GPL-3.0-or-later
// Queries, replacements and recipes on our example materials and on files composed here:
// which rows a query selects, which queries are refused before any file is read, that a
// replacement changes nothing but its values, and that recipes read, write and apply.
#include "FolderIndex.h"
#include "FolderJournal.h"
#include "FolderReplace.h"
#include "MaterialCatalogue.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "Recipe.h"
#include "RowEdits.h"
#include "MaterialShape.h"
#include "ModelList.h"
#include "RowQuery.h"
#include "ShaderClasses.h"
#include "TemplateLibrary.h"
#include "XmatComposer.h"
#include "bCAccessorProperty.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using workspace::EditText;
using workspace::QueryText;

namespace {

// A recipe of the current format with the steps given as JSON objects.
std::optional<workspace::Recipe> recipeOfSteps(const QByteArray &steps, std::string &reason)
{
    // Wraps `steps`, one or more JSON step objects separated by commas, in the current recipe
    // header and closes the array and object. For example, `{"query": {"path": "a"}, "action":
    // "set", "value": "1"}` becomes `{"format": "glazewright-recipe", "formatVersion": 1, "steps":
    // [{...}]}`. Any refusal from fromJson is passed back through `reason`.
    return workspace::Recipe::fromJson(
        R"({"format": "glazewright-recipe", "formatVersion": 1, "steps": [)" + steps.toStdString() +
            "]}",
        reason);
}

QString example(const QString &name)
{
    // GLAZEWRIGHT_SOURCE_DIR is pasted next to the literal, so it has to be a string literal
    // defined at build time. The result is an absolute path into the source tree's examples
    // folder.
    return QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/") + name;
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives an empty array, so a missing file and an empty file look
    // the same to the caller.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // WriteOnly truncates the file first. Success needs every byte written, so a short write
    // returns false, and the file may then hold only part of `bytes`.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "PATH: VALUE" of every row the query selects.
QStringList found(MaterialDocument &document, const QueryText &text)
{
    // The parse error goes into the result as one "refused: ..." line rather than failing, so a
    // table row can expect a refusal like any other output.
    std::string reason;
    const std::optional<workspace::RowQuery> query = workspace::RowQuery::parse(text, reason);
    if (!query) {
        return {QStringLiteral("refused: ") + QString::fromStdString(reason)};
    }
    // The rows are built from the document's current file, so edits already made to the document
    // are seen here.
    const exchange::MaterialRows rows(document.file());
    QStringList lines;
    std::string tooComplex;
    // Lines come in the order `match` returns row indices. Duplicate values, such as two samplers
    // with Wrap, each give their own line.
    for (const int row : query->match(rows, document.file(), tooComplex)) {
        lines << QString::fromStdString(rows.path(row) + ": " + rows.valueText(row));
    }
    // When match gives up as too complex, the rows it returned so far are kept, and the reason is
    // added as a final "error: ..." line.
    if (!tooComplex.empty()) {
        lines << QStringLiteral("error: ") + QString::fromStdString(tooComplex);
    }
    return lines;
}

// Only the path is required. The class, value pattern and fed input default to empty, which the
// calls below use to mean no filter, and feedsAny defaults to direct feeding only.
QueryText query(const char *path, const char *className = "", const char *value = "",
                const char *feeds = "", bool feedsAny = false)
{
    return QueryText{path, className, value, feeds, feedsAny};
}

} // namespace

// Registers the two plain structs as metatypes, so QTest::addColumn and QFETCH can carry them in
// data tables.
Q_DECLARE_METATYPE(QueryText)
Q_DECLARE_METATYPE(EditText)

class WorkspaceTest : public QObject
{
    Q_OBJECT

private slots:
    void queries_data();
    void queries();
    void foundPathsAreGetPaths_data();
    void foundPathsAreGetPaths();
    void requiredBytesHideNoMatch_data();
    void requiredBytesHideNoMatch();
    void refusedQueries_data();
    void refusedQueries();
    void replaceChangesOnlyItsValues_data();
    void replaceChangesOnlyItsValues();
    void editsRefusedWhole_data();
    void editsRefusedWhole();
    void recipeWritesAndReadsBack();
    void recipesRefusedWhole_data();
    void recipesRefusedWhole();
    void recipeAppliedTwice();
    void onlyFilesThatWriteBackAreWritten_data();
    void onlyFilesThatWriteBackAreWritten();
    void recipeLeavesHistoryWhenNothingApplies_data();
    void recipeLeavesHistoryWhenNothingApplies();
    void propertySteps_data();
    void propertySteps();
    // Runs over the same table as queries. indexFindsWhatReadingFinds fetches only the file and
    // query columns and takes its expectations from found, not from the values column.
    void indexFindsWhatReadingFinds_data() { queries_data(); }
    void indexFindsWhatReadingFinds();
    void indexFollowsTheFiles();
    void historyRecordedStepByStep();
    void historyThatNoRecipeRepeats();
    void materialsRanked_data();
    void materialsRanked();
    void folderJournalKeepsTheWayBack();
};

// Each row names an example file, a query and the value texts it must select, in the order found
// prints them. Paths are dropped before comparing.
void WorkspaceTest::queries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QueryText>("text");
    QTest::addColumn<QStringList>("values");
    // The three texture paths of the typical material, shared by several rows. They list in
    // element order: diffuse, normal, specular.
    const QString typical = QStringLiteral("typical._xmat");
    const QString diffuse = QStringLiteral("Textures/Stone_Quarry_Diffuse.dds");
    const QString normal = QStringLiteral("Textures/Stone_Quarry_Normal.dds");
    const QString specular = QStringLiteral("Textures/Stone_Quarry_Specular.dds");
    QTest::newRow("named path, no wildcard")
        << typical << query("Data/BlendMode") << QStringList{"eEShaderMaterialBlendMode_Masked"};
    // [*] stands for every element index of that list. Each element that has an ImageFilePath
    // contributes one value.
    QTest::newRow("element wildcard") << typical << query("Data/ShaderElements[*]/ImageFilePath")
                                      << QStringList{diffuse, normal, specular};
    QTest::newRow("any depth") << typical << query("**/ImageFilePath")
                               << QStringList{diffuse, normal, specular};
    // "**" matches any number of path parts before the name. The same property in three samplers
    // yields three values, two of them equal.
    QTest::newRow("property name at any depth")
        << typical << query("**/TexRepeatU")
        << QStringList{"eEColorSrcSampleTexRepeat_Wrap", "eEColorSrcSampleTexRepeat_Wrap",
                       "eEColorSrcSampleTexRepeat_Clamp"};
    // A star inside a part matches the rest of that label, so "TexRepeat*" picks both TexRepeatU
    // (Clamp) and TexRepeatV (Mirror) of element 2.
    QTest::newRow("star inside a part")
        << typical << query("Data/ShaderElements[2]/TexRepeat*")
        << QStringList{"eEColorSrcSampleTexRepeat_Clamp", "eEColorSrcSampleTexRepeat_Mirror"};
    // Seven nested shader elements, listed by index. The class names show the nested list holds
    // samplers, a scroller, a constant, a combiner and a fresnel.
    QTest::newRow("labels with a starred list index")
        << typical
        << query("Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[*]/ClassName")
        << QStringList{"eCColorSrcSampler",     "eCColorSrcSampler",  "eCColorSrcSampler",
                       "eCTexCoordSrcScroller", "eCColorSrcConstant", "eCColorSrcCombiner",
                       "eCColorSrcFresnel"};
    // A well-formed query that matches nothing yields an empty list, not an error.
    QTest::newRow("nothing by that name") << typical << query("**/NoSuchRow") << QStringList{};
    // The class filter keeps only rows inside objects of that class. Only the fresnel object has a
    // Power row here, with value 4.
    QTest::newRow("class filter") << typical << query("**/Power", "eCColorSrcFresnel")
                                  << QStringList{"4"};
    // A class that exists but has no ImageFilePath row gives nothing, rather than being refused.
    QTest::newRow("class filter leaves others")
        << typical << query("**/ImageFilePath", "eCColorSrcConstant") << QStringList{};
    // The value is a regular expression searched in the value text, so "Normal|Specular" keeps two
    // of the three textures.
    QTest::newRow("value pattern") << typical << query("**/ImageFilePath", "", "Normal|Specular")
                                   << QStringList{normal, specular};
    // Numbers are matched by their value text. Anchoring both ends keeps "128" from also matching
    // values that only contain it.
    QTest::newRow("value pattern on numbers")
        << typical << query("Data/MaskReference", "", "^128$") << QStringList{"128"};
    // Without feedsAny, only a sampler wired straight into the named input counts. The normal
    // texture feeds ColorSrcNormal directly.
    QTest::newRow("feeds directly")
        << typical << query("**/ImageFilePath", "", "", "ColorSrcNormal") << QStringList{normal};
    // The diffuse texture reaches ColorSrcDiffuse only through a combiner, so direct feeding finds
    // nothing.
    QTest::newRow("feeds through a combiner, not directly")
        << typical << query("**/ImageFilePath", "", "", "ColorSrcDiffuse") << QStringList{};
    // With feedsAny set, feeding through other objects counts too, and the diffuse texture is
    // found.
    QTest::newRow("feeds any") << typical
                               << query("**/ImageFilePath", "", "", "ColorSrcDiffuse", true)
                               << QStringList{diffuse};
    // An input name the parser accepts but that nothing in the file feeds gives an empty result.
    QTest::newRow("feeds an input nothing feeds")
        << typical << query("**/ImageFilePath", "", "", "ColorSrcDistortion", true)
        << QStringList{};
    // addRow formats each row's name from the file name. All four files must report the same
    // header class.
    for (const char *name :
         {"leafs._xmat", "particle._xmat", "sky-dome._xmat", "light-streaks._xmat"}) {
        QTest::addRow("header of %s", name)
            << QString::fromLatin1(name) << query("Header/ClassName")
            << QStringList{QStringLiteral("eCMaterialResource2")};
    }
    // The leaf material has one element with an image, so [*] yields a single value.
    QTest::newRow("element of a leaf shader's default shader")
        << QStringLiteral("leafs._xmat") << query("Data/ShaderElements[*]/ImageFilePath")
        << QStringList{"Textures/Birch_Leaves_Diffuse.dds"};
    // The "\\.dds$" pattern anchors to the end of the text. Both sky samplers end that way, so
    // both are kept.
    QTest::newRow("two samplers of the sky")
        << QStringLiteral("sky-dome._xmat") << query("**/ImageFilePath", "", "\\.dds$")
        << QStringList{"Textures/Sky_Clouds.dds", "Textures/Sky_Cube.dds"};
}

// Loads an example, runs the query through found and compares only the value part of each line.
void WorkspaceTest::queries()
{
    QFETCH(QString, file);
    QFETCH(QueryText, text);
    QFETCH(QStringList, values);
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(example(file), &error);
    QVERIFY2(document, qPrintable(error));
    QStringList got;
    for (const QString &line : found(*document, text)) {
        // Keeps the text after the first ": ". A "refused: ..." or "error: ..." line thus turns
        // into its message and fails the comparison against value lists.
        got << line.mid(line.indexOf(QStringLiteral(": ")) + 2);
    }
    QCOMPARE(got, values);
}

// One row per example file, so the check below covers every layout among the examples.
void WorkspaceTest::foundPathsAreGetPaths_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"typical._xmat", "leafs._xmat", "particle._xmat", "sky-dome._xmat",
                             "light-streaks._xmat"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// Every row "**/*" selects is a value row, and its printed path leads get to a row of that
// path (the first of several rows that share one, as get takes it).
void WorkspaceTest::foundPathsAreGetPaths()
{
    QFETCH(QString, file);
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(example(file), &error);
    QVERIFY2(document, qPrintable(error));
    std::string reason;
    const auto everything = workspace::RowQuery::parse(query("**/*"), reason);
    QVERIFY(everything);
    const exchange::MaterialRows rows(document->file());
    // `reason` is reused as match's too-complex output, so an empty reason after the call means
    // the match ran to the end.
    const std::vector<int> selected = everything->match(rows, document->file(), reason);
    QVERIFY(reason.empty());
    int values = 0;
    for (std::size_t row = 0; row < rows.rows().size(); ++row) {
        values += rows.rows()[row].kind != exchange::MaterialRow::Kind::Group;
    }
    QCOMPARE(int(selected.size()), values);
    for (const int row : selected) {
        // find resolves a printed path back to a row. Where several rows share a path, it may
        // return another row than `row`, so only the paths are compared.
        const int back = rows.find(rows.path(row), reason);
        QVERIFY2(back >= 0, reason.c_str());
        QCOMPARE(rows.path(back), rows.path(row));
    }
}

// passesOver says whether the parsed value pattern yields required bytes. Those bytes let a file
// be passed over, unread, when they do not occur in it.
void WorkspaceTest::requiredBytesHideNoMatch_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passesOver");
    // The rows with a slash or spaces expect required bytes. Plain names, bare digits and an
    // expression with ".*" expect none.
    QTest::newRow("texture folder") << "Textures/" << true;
    QTest::newRow("file name after its folder") << "/Stone_Quarry_Diffuse.dds" << true;
    QTest::newRow("letters and dots may be a name's") << "Stone_Quarry_Diffuse.dds" << false;
    QTest::newRow("description with spaces") << "Rough quarry stone" << true;
    QTest::newRow("a name may be an enumeration's") << "eEShaderMaterialBlendMode" << false;
    QTest::newRow("digits may be a number's") << "128" << false;
    QTest::newRow("an expression") << "Sky_C.*dds" << false;
}

// A file passed over unread never holds a row the query would have found.
void WorkspaceTest::requiredBytesHideNoMatch()
{
    QFETCH(QString, value);
    QFETCH(bool, passesOver);
    std::string reason;
    // Only the value pattern varies, under a path that matches everything.
    const auto parsed =
        workspace::RowQuery::parse(query("**/*", "", value.toUtf8().constData()), reason);
    QVERIFY(parsed);
    // Required bytes exist exactly when the table says the file may be passed over.
    QCOMPARE(!parsed->requiredBytes().empty(), passesOver);
    int found = 0;
    for (const char *name : {"typical._xmat", "leafs._xmat", "particle._xmat", "sky-dome._xmat",
                             "light-streaks._xmat"}) {
        const QString path = example(QString::fromLatin1(name));
        QString error;
        std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
        QVERIFY(document);
        const exchange::MaterialRows rows(document->file());
        std::string tooComplex;
        // Matching on the parsed rows is what a full read would find.
        const bool matches = !parsed->match(rows, document->file(), tooComplex).empty();
        QVERIFY(tooComplex.empty());
        found += matches;
        // mayMatch sees only the raw file bytes. It may say yes wrongly, but it must never say no
        // for a file that does match.
        QVERIFY(parsed->mayMatch(fileBytes(path).toStdString()) || !matches);
    }
    // At least one example must match, or the check above would hold for every file without
    // testing anything.
    QVERIFY(found > 0);
}

// Each row gives a query parse must refuse, and a piece of text its reason must contain. The full
// wording is not pinned.
void WorkspaceTest::refusedQueries_data()
{
    QTest::addColumn<QueryText>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << query("") << "the path pattern is empty";
    QTest::newRow("empty part") << query("Data//BlendMode") << "has an empty part";
    QTest::newRow("ends in **") << query("Data/**") << "ends in \"**\"";
    QTest::newRow("** inside a name") << query("Shader**/Value") << "stands alone";
    QTest::newRow("open bracket") << query("ShaderElements[2") << "brackets close at the end";
    QTest::newRow("word index") << query("ShaderElements[x]") << "a list index is a number";
    QTest::newRow("not Latin-1") << query("**/Bild\xe2\x82\xac") << "no row is labelled so";
    QTest::newRow("unknown class") << query("**/Value", "eCNoSuchClass") << "unknown class";
    QTest::newRow("bad regular expression")
        << query("**/Value", "", "Textures/(") << "is no regular expression";
    // The feeds field must name a known input. "Diffuse" alone is refused while "ColorSrcDiffuse"
    // above is accepted.
    QTest::newRow("no input name") << query("**/Value", "", "", "Diffuse") << "is no input";
}

void WorkspaceTest::refusedQueries()
{
    QFETCH(QueryText, text);
    QFETCH(QString, reason);
    std::string why;
    // Parse must refuse, which is before any file is opened.
    QVERIFY(!workspace::RowQuery::parse(text, why));
    QVERIFY2(QString::fromStdString(why).contains(reason), why.c_str());
}

// Each row pairs an edit with the same change made as text in the description the file is composed
// from. `changes` is how many rows the edit must report.
void WorkspaceTest::replaceChangesOnlyItsValues_data()
{
    QTest::addColumn<QueryText>("text");
    QTest::addColumn<EditText>("edit");
    // The same change made in the description the file is composed from.
    QTest::addColumn<QString>("descriptionFrom");
    QTest::addColumn<QString>("descriptionTo");
    QTest::addColumn<int>("changes");
    // Each of the three image paths gains "HD/". The text grows, so the sizes and offsets around
    // it must shift in the written file.
    QTest::newRow("texture prefix, text grows")
        << query("**/ImageFilePath")
        << EditText{EditText::Action::Replace, "", "Textures/", "Textures/HD/", false}
        << "str \"Textures/"
        << "str \"Textures/HD/" << 3;
    // The regular expression captures "Quarry" as group 1, so "Stone_Quarry_Normal" becomes
    // "Rock_Quarry_N". The feeds filter limits it to the normal sampler.
    QTest::newRow("regular expression with a group")
        << query("**/ImageFilePath", "", "", "ColorSrcNormal")
        << EditText{EditText::Action::Replace, "", "Stone_(\\w+)_Normal", "Rock_\\1_N", true}
        << "Stone_Quarry_Normal"
        << "Rock_Quarry_N" << 1;
    // Replacing the whole text of a number changes the stored value. The description shows it as
    // "char 128" becoming "char 100".
    QTest::newRow("whole number") << query("Data/MaskReference")
                                  << EditText{EditText::Action::Replace, "", "128", "100", false}
                                  << "char 128"
                                  << "char 100" << 1;
    // An enumeration is replaced by name. In the description, the stored number under the enum
    // changes from 2 to 0.
    QTest::newRow("enumeration by name")
        << query("**/CombinerType")
        << EditText{EditText::Action::Replace, "", "eEColorSrcCombinerType_Multiply",
                    "eEColorSrcCombinerType_Add", false}
        << "<enum eEColorSrcCombinerType>\" { u16 1 u32 2 }"
        << "<enum eEColorSrcCombinerType>\" { u16 1 u32 0 }" << 1;
    // Set writes every selected row. Both UseMipMaps rows go from 1 to 0, so two changes.
    QTest::newRow("set every match")
        << query("**/UseMipMaps") << EditText{EditText::Action::Set, "false", "", "", false}
        << "property UseMipMaps bool { bool 1 }"
        << "property UseMipMaps bool { bool 0 }" << 2;
    // "12" occurs inside "128", yet no change is expected. An empty description change leaves the
    // expected file as composed.
    QTest::newRow("a number is not text")
        << query("Data/MaskReference") << EditText{EditText::Action::Replace, "", "12", "99", false}
        << ""
        << "" << 0;
}

// The file after the replacement is byte for byte the one composed from the description with
// the same change: sizes and offsets follow, nothing else moves.
void WorkspaceTest::replaceChangesOnlyItsValues()
{
    QFETCH(QueryText, text);
    QFETCH(EditText, edit);
    QFETCH(QString, descriptionFrom);
    QFETCH(QString, descriptionTo);
    QFETCH(int, changes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both files come from the composer, the edited one and the expected one. Any difference must
    // therefore come from the edit and not from how the example was made.
    QString description = QString::fromUtf8(fileBytes(example(QStringLiteral("typical.xmatgen"))));
    const QString path = dir.filePath(QStringLiteral("typical._xmat"));
    QVERIFY(writeBytes(path,
                       QByteArray::fromStdString(xmatgen::composeFile(description.toStdString()))));
    // The description change must be present, or the row would compare a file with itself.
    // QString::replace changes every occurrence.
    if (!descriptionFrom.isEmpty()) {
        QVERIFY(description.contains(descriptionFrom));
        description.replace(descriptionFrom, descriptionTo);
    }
    const QByteArray expected =
        QByteArray::fromStdString(xmatgen::composeFile(description.toStdString()));

    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(path, &error);
    QVERIFY2(document, qPrintable(error));
    std::string reason;
    const auto parsedQuery = workspace::RowQuery::parse(text, reason);
    // Both parses share `reason`, so on failure it holds the message of whichever refused last.
    const auto parsedEdit = workspace::RowEdit::parse(edit, reason);
    QVERIFY2(parsedQuery && parsedEdit, reason.c_str());
    const exchange::MaterialRows rows(document->file());
    std::vector<workspace::RowChange> done;
    // applyEdit pushes onto the document's undo stack and lists each changed row in `done`.
    QVERIFY2(workspace::applyEdit(*document, rows, *parsedQuery, *parsedEdit,
                                  QStringLiteral("Replace"), done, reason),
             reason.c_str());
    QCOMPARE(int(done.size()), changes);
    // One undo step for the whole replacement.
    QCOMPARE(document->undoStack()->count(), changes == 0 ? 0 : 1);
    QVERIFY2(document->save(path, &error), qPrintable(error));
    // Saved bytes must equal the composed ones exactly. That covers changed sizes and offsets as
    // well as the values.
    QCOMPARE(fileBytes(path), expected);
}

// Each row is an edit that parses but fails on at least one selected row when applied. `reason` is
// a piece of the expected message.
void WorkspaceTest::editsRefusedWhole_data()
{
    QTest::addColumn<QueryText>("text");
    QTest::addColumn<EditText>("edit");
    QTest::addColumn<QString>("reason");
    // "128" becomes "300", which lies outside this row's range of 0 to 255.
    QTest::newRow("out of range") << query("Data/MaskReference")
                                  << EditText{EditText::Action::Replace, "", "128", "300", false}
                                  << "expected an integer from 0 to 255, got 300";
    QTest::newRow("unknown enumeration name")
        << query("**/TexRepeatU") << EditText{EditText::Action::Set, "Sideways", "", "", false}
        << "unknown name \"Sideways\"";
    // Version rows can be selected but not written.
    QTest::newRow("read-only row")
        << query("**/Version") << EditText{EditText::Action::Set, "7", "", "", false}
        << "is read-only";
    // The replacement text holds bytes beyond Latin-1. The file stores Latin-1 text, so the edit
    // must be refused.
    QTest::newRow("text outside Latin-1")
        << query("**/ImageFilePath")
        << EditText{EditText::Action::Replace, "", "Textures", "Bilder\xe2\x82\xac", false}
        << "Latin-1";
}

// A row that cannot take its new value fails the edit before any row is stored.
void WorkspaceTest::editsRefusedWhole()
{
    QFETCH(QueryText, text);
    QFETCH(EditText, edit);
    QFETCH(QString, reason);
    QString error;
    std::unique_ptr<MaterialDocument> document =
        MaterialDocument::open(example(QStringLiteral("typical._xmat")), &error);
    QVERIFY2(document, qPrintable(error));
    std::string why;
    const auto parsedQuery = workspace::RowQuery::parse(text, why);
    const auto parsedEdit = workspace::RowEdit::parse(edit, why);
    QVERIFY2(parsedQuery && parsedEdit, why.c_str());
    const exchange::MaterialRows rows(document->file());
    std::vector<workspace::RowChange> done;
    // The edit must fail as a whole. `done` stays empty and no undo step is pushed, so no row
    // received a value before the failing one was met.
    QVERIFY(!workspace::applyEdit(*document, rows, *parsedQuery, *parsedEdit,
                                  QStringLiteral("Replace"), done, why));
    QVERIFY2(QString::fromStdString(why).contains(reason), why.c_str());
    QVERIFY(done.empty());
    QCOMPARE(document->undoStack()->count(), 0);
}

void WorkspaceTest::recipeWritesAndReadsBack()
{
    // Fills every recipe field, including a non-ASCII comment, a step with every query filter, and
    // a step with empty name and comment. The JSON round trip must keep them all.
    workspace::Recipe recipe;
    recipe.name = "HD textures";
    recipe.comment = "Für die große Textur-Sammlung";
    recipe.steps.push_back(
        {"Diffuse", "only what feeds the diffuse colour",
         query("**/ImageFilePath", "eCColorSrcSampler", "^Textures/", "ColorSrcDiffuse", true),
         EditText{EditText::Action::Replace, "", "^Textures/(?!HD/)", "Textures/HD/", true}});
    recipe.steps.push_back(
        {"", "", query("Data/BlendMode"),
         EditText{EditText::Action::Set, "eEShaderMaterialBlendMode_Masked", "", "", false}});
    std::string reason;
    const std::optional<workspace::Recipe> back =
        workspace::Recipe::fromJson(recipe.toJson(), reason);
    QVERIFY2(back, reason.c_str());
    // Equality of the whole recipe proves every field survives toJson and fromJson.
    QVERIFY(*back == recipe);
}

void WorkspaceTest::recipesRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    // `start` opens a recipe up to its steps array. Each row closes it with "]}".
    const QByteArray start = R"({"format": "glazewright-recipe", "formatVersion": 1, "steps": [)";
    // A valid first step, so rows that add a bad second step test that errors name "step 2",
    // counting from 1.
    const QByteArray setStep =
        R"({"query": {"path": "Data/BlendMode"}, "action": "set", "value": "x"})";
    QTest::newRow("not JSON") << QByteArray("{") << "not JSON";
    QTest::newRow("other format")
        << QByteArray(R"({"format": "glazewright-material", "formatVersion": 1})")
        << "not a recipe";
    QTest::newRow("other version")
        << QByteArray(R"({"format": "glazewright-recipe", "formatVersion": 2, "steps": []})")
        << "version 2 is not the version";
    QTest::newRow("unknown action")
        << start + setStep + R"(, {"query": {"path": "a"}, "action": "rename"}]})"
        << "step 2: unknown action \"rename\"";
    // add-property and remove-property must carry a "property" name.
    QTest::newRow("property step without a name")
        << start + R"({"query": {"path": "Data"}, "action": "add-property"}]})"
        << "needs a \"property\" name";
    // A property step accepts no "value" key and reports it as unknown.
    QTest::newRow("property step with a value")
        << start +
               R"({"query": {"path": "Data"}, "action": "remove-property", "property": "A", "value": "1"}]})"
        << "unknown key \"value\"";
    QTest::newRow("unknown key")
        << start + R"({"query": {"path": "a"}, "action": "set", "value": "1", "colour": 1}]})"
        << "unknown key \"colour\"";
    QTest::newRow("bad query in a later step")
        << start + setStep + R"(, {"query": {"path": "a//b"}, "action": "set", "value": "1"}]})"
        << "step 2: the path pattern \"a//b\" has an empty part";
    QTest::newRow("bad expression")
        << start +
               R"({"query": {"path": "a"}, "action": "replace", "from": "(", "to": "", "regex": true}]})"
        << "step 1: \"(\" is no regular expression";
    // The raw literal puts \\1 into the JSON, which decodes to \1. The pattern "a" has no group 1,
    // so the recipe is refused.
    QTest::newRow("missing group")
        << start +
               R"({"query": {"path": "a"}, "action": "replace", "from": "a", "to": "\\1", "regex": true}]})"
        << "names group \\1";
    QTest::newRow("set without value") << start + R"({"query": {"path": "a"}, "action": "set"}]})"
                                       << "needs a \"value\"";
    // A text one byte over MostBytes is refused for its size alone. The spaces would otherwise
    // fail as JSON.
    QTest::newRow("too large") << QByteArray(workspace::Recipe::MostBytes + 1, ' ')
                               << "larger than a recipe";
}

void WorkspaceTest::recipesRefusedWhole()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    std::string why;
    // Each row must fail as a whole with its reason, never as a partly read recipe.
    QVERIFY(!workspace::Recipe::fromJson(json.toStdString(), why));
    QVERIFY2(QString::fromStdString(why).contains(reason), why.c_str());
}

// The second run of an idempotent recipe finds nothing left to change.
void WorkspaceTest::recipeAppliedTwice()
{
    // Two steps that are idempotent. The lookahead skips HD paths already changed, and Set leaves
    // Clamp rows as they are.
    workspace::Recipe recipe;
    recipe.steps.push_back(
        {"HD", "", query("**/ImageFilePath"),
         EditText{EditText::Action::Replace, "", "^Textures/(?!HD/)", "Textures/HD/", true}});
    recipe.steps.push_back(
        {"Clamp", "", query("**/TexRepeatU"),
         EditText{EditText::Action::Set, "eEColorSrcSampleTexRepeat_Clamp", "", "", false}});
    std::string reason;
    // check validates the recipe once. The checked recipe can then be applied to any number of
    // documents.
    const auto checked = workspace::CheckedRecipe::check(recipe, reason);
    QVERIFY2(checked, reason.c_str());
    QString error;
    std::unique_ptr<MaterialDocument> document =
        MaterialDocument::open(example(QStringLiteral("typical._xmat")), &error);
    QVERIFY2(document, qPrintable(error));
    std::vector<workspace::CheckedRecipe::StepChanges> first;
    QVERIFY2(checked->apply(*document, first, reason), reason.c_str());
    // Both steps changed something. The first changed all three image paths, and its first change
    // is the diffuse path with "HD/" added.
    QCOMPARE(int(first.size()), 2);
    QCOMPARE(int(first[0].changes.size()), 3);
    QCOMPARE(first[0].changes[0].after, std::string("Textures/HD/Stone_Quarry_Diffuse.dds"));
    // Each step is one undo step.
    QCOMPARE(document->undoStack()->count(), 2);
    std::vector<workspace::CheckedRecipe::StepChanges> second;
    QVERIFY2(checked->apply(*document, second, reason), reason.c_str());
    // On the second run, StepChanges lists nothing, and no undo step is added for steps that
    // changed nothing.
    QVERIFY(second.empty());
    QCOMPARE(document->undoStack()->count(), 2);
}

void WorkspaceTest::onlyFilesThatWriteBackAreWritten_data()
{
    // Four cases: writeRecipe or writeChanges, each on the plain material and on the material with
    // bytes appended.
    QTest::addColumn<bool>("recipe");   // else the changes a replacement listed
    QTest::addColumn<bool>("trailing"); // bytes after the material, never written back
    QTest::newRow("changes") << false << false;
    QTest::newRow("changes, trailing bytes") << false << true;
    QTest::newRow("recipe") << true << false;
    QTest::newRow("recipe, trailing bytes") << true << true;
}

// Changes and recipes are written only to a file that writes back to its own bytes
// unchanged, so that nothing but their values moves; any other file keeps every byte.
void WorkspaceTest::onlyFilesThatWriteBackAreWritten()
{
    QFETCH(bool, recipe);
    QFETCH(bool, trailing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray material = fileBytes(example(QStringLiteral("typical._xmat")));
    // The appended text lies after the material, so reading and writing the file back cannot
    // reproduce those bytes.
    const QByteArray before = trailing ? material + "trailing" : material;
    const QString path = dir.filePath(QStringLiteral("typical._xmat"));
    QVERIFY(writeBytes(path, before));

    workspace::Recipe steps;
    steps.steps.push_back({"", "", query("Data/MaskReference"),
                           EditText{EditText::Action::Set, "100", "", "", false}});
    std::string reason;
    const auto checked = workspace::CheckedRecipe::check(steps, reason);
    QVERIFY2(checked, reason.c_str());
    // The changes as a search lists them, from the file as it is in the examples.
    QString error;
    // The changes are taken from a separate document of the example file, not from the copy in the
    // temporary folder. writeChanges must then find and apply them in that copy.
    std::unique_ptr<MaterialDocument> listed =
        MaterialDocument::open(example(QStringLiteral("typical._xmat")), &error);
    QVERIFY2(listed, qPrintable(error));
    std::vector<workspace::CheckedRecipe::StepChanges> listedSteps;
    QVERIFY2(checked->apply(*listed, listedSteps, reason), reason.c_str());
    QCOMPARE(int(listedSteps.size()), 1);

    workspace::WrittenFile written;
    // writeRecipe applies the checked recipe to the file on disk. writeChanges writes the changes
    // listed from the other document.
    const bool ok = recipe ? workspace::writeRecipe(path, *checked, written, &error)
                           : workspace::writeChanges(path, listedSteps[0].changes, written, &error);
    // Writing succeeds only without the trailing bytes.
    QCOMPARE(ok, !trailing);
    if (trailing) {
        // A refused file is named in the error with both phrases, and every byte of it is left as
        // it was.
        QVERIFY2(error.contains(QLatin1String("does not write back to the same bytes")) &&
                     error.contains(QLatin1String("left as it is")),
                 qPrintable(error));
        QCOMPARE(fileBytes(path), before);
        return;
    }
    // `written` records the file's full bytes before and after. After must be exactly what is on
    // disk now.
    QCOMPARE(written.before, before.toStdString());
    QCOMPARE(fileBytes(path).toStdString(), written.after);
    std::unique_ptr<MaterialDocument> reread = MaterialDocument::open(path, &error);
    QVERIFY2(reread, qPrintable(error));
    // Read back, the row holds 100. Its printed path,
    // "Data/Properties[13]/Properties[1]/Data/Value", is the row's own path, not the query text
    // "Data/MaskReference".
    QCOMPARE(found(*reread, query("Data/MaskReference")),
             QStringList{"Data/Properties[13]/Properties[1]/Data/Value: 100"});
}

// `steps` goes through recipeOfSteps. `error` is the ending the apply message must have, and empty
// means apply succeeds while changing nothing.
void WorkspaceTest::recipeLeavesHistoryWhenNothingApplies_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QString>("error");
    // The first step changes three paths before the second fails.
    QTest::newRow("fails at its second step")
        << QByteArray(R"({"query": {"path": "**/ImageFilePath"}, "action": "replace",
                          "from": "Textures/", "to": "Textures/HD/"},
                         {"query": {"path": "Data/ShaderElements[0]/ImageFilePath"},
                          "action": "add-property", "property": "Sparkle"})")
        << "the template of eCColorSrcSampler has no property \"Sparkle\"";
    // No image path holds "NoSuchFolder/", so the recipe applies and changes nothing.
    QTest::newRow("changes nothing")
        << QByteArray(R"({"query": {"path": "**/ImageFilePath"}, "action": "replace",
                          "from": "NoSuchFolder/", "to": "Textures/"})")
        << "";
}

// Applied to the open material, a recipe that fails partway or changes nothing leaves the
// material and its undo stack as they were: no step to undo or redo is added, and the step
// that could be redone before still can.
void WorkspaceTest::recipeLeavesHistoryWhenNothingApplies()
{
    QFETCH(QByteArray, steps);
    QFETCH(QString, error);
    std::string reason;
    // The step JSON must parse and check. Only applying it may fail.
    const std::optional<workspace::Recipe> recipe = recipeOfSteps(steps, reason);
    QVERIFY2(recipe, reason.c_str());
    const auto checked = workspace::CheckedRecipe::check(*recipe, reason);
    QVERIFY2(checked, reason.c_str());
    QString openError;
    std::unique_ptr<MaterialDocument> document =
        MaterialDocument::open(example(QStringLiteral("typical._xmat")), &openError);
    QVERIFY2(document, qPrintable(openError));
    // One step done, one undone: something to undo and something to redo.
    std::vector<workspace::RowChange> changes;
    // Two single-step Set recipes, each its own undo step with text "Set <value>". Clamp changes
    // the two Wrap rows, and Mirror then changes all three.
    for (const char *value : {"eEColorSrcSampleTexRepeat_Clamp", "eEColorSrcSampleTexRepeat_Mirror"}) {
        workspace::Recipe set;
        set.steps.push_back({"", "", query("**/TexRepeatU"),
                             EditText{EditText::Action::Set, value, "", "", false}});
        QString why;
        QVERIFY(workspace::applyRecipe(*document, *workspace::CheckedRecipe::check(set, reason),
                                       QStringLiteral("Set %1").arg(value), changes, &why));
    }
    QUndoStack *stack = document->undoStack();
    // Undoing the Mirror step leaves count 2 and index 1: one step to undo and one to redo.
    stack->undo();
    QCOMPARE(stack->count(), 2);
    std::string bytesBefore;
    // The bytes before the recipe, for comparing after it.
    QVERIFY(document->writeToMemory(bytesBefore, &openError));

    // An undo stack that was pushed to and undone again would emit indexChanged. A count of zero
    // later shows the stack was not touched at all.
    QSignalSpy indexChanged(stack, &QUndoStack::indexChanged);
    changes.clear();
    QString why;
    // applyRecipe must return true exactly when no error is expected. A failure at the second step
    // must not leave the first step's three changes in the document or on the stack.
    QCOMPARE(workspace::applyRecipe(*document, *checked, QStringLiteral("Recipe"), changes, &why),
             error.isEmpty());
    // With an error, the message ends with the failing step's reason. Without one, no message is
    // set.
    QVERIFY2(error.isEmpty() ? why.isEmpty() : why.endsWith(error), qPrintable(why));
    QVERIFY(changes.empty());
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->index(), 1);
    // A new push would have dropped the redo step. These checks show the Mirror step can still be
    // redone and the Clamp step still undone.
    QCOMPARE(stack->redoText(), QStringLiteral("Set eEColorSrcSampleTexRepeat_Mirror"));
    QCOMPARE(stack->undoText(), QStringLiteral("Set eEColorSrcSampleTexRepeat_Clamp"));
    QCOMPARE(indexChanged.count(), 0);
    std::string bytesAfter;
    QVERIFY(document->writeToMemory(bytesAfter, &openError));
    QVERIFY(bytesAfter == bytesBefore);
}

// Each row gives property steps, their changes as "path: before -> after" (with "(absent)" for a
// missing property), and an expected error piece, empty when none is expected.
void WorkspaceTest::propertySteps_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("error");
    const QString sampler0 = "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[0]/";
    const QString sampler2 = "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[2]/";
    QTest::newRow("remove from every sampler, each once")
        << QByteArray(R"({"query": {"path": "**/*", "class": "eCColorSrcSampler"},
                          "action": "remove-property", "property": "TexRepeatV"})")
        << QStringList{sampler0 + "TexRepeatV: eEColorSrcSampleTexRepeat_Wrap -> (absent)",
                       "Data/ClassData/Inherited/ShaderElements[7]/ShaderElements[1]/"
                       "TexRepeatV: eEColorSrcSampleTexRepeat_Wrap -> (absent)",
                       sampler2 + "TexRepeatV: eEColorSrcSampleTexRepeat_Mirror -> (absent)"}
        << "";
    // The first step removes UseMipMaps from sampler 2. The second adds it back wherever it is
    // missing, which is only sampler 2, with the template's value true instead of the removed
    // false.
    QTest::newRow("remove, then add from the template")
        << QByteArray(R"({"query": {"path": "Data/ShaderElements[2]/ImageFilePath"},
                          "action": "remove-property", "property": "UseMipMaps"},
                         {"query": {"path": "**/ImageFilePath"},
                          "action": "add-property", "property": "UseMipMaps"})")
        << QStringList{sampler2 + "UseMipMaps: false -> (absent)",
                       sampler2 + "UseMipMaps: (absent) -> true"}
        << "";
    // Every sampler already has TexRepeatU, so adding it changes nothing and is no error.
    QTest::newRow("add what is there: nothing")
        << QByteArray(R"({"query": {"path": "**/ImageFilePath"},
                          "action": "add-property", "property": "TexRepeatU"})")
        << QStringList{} << "";
    // Removing a property no row has changes nothing and is no error.
    QTest::newRow("remove what is not there: nothing")
        << QByteArray(R"({"query": {"path": "**/*"},
                          "action": "remove-property", "property": "Sparkle"})")
        << QStringList{} << "";
    // The sampler's template exists but lacks "Sparkle", so the step fails.
    QTest::newRow("the template has no such property")
        << QByteArray(R"({"query": {"path": "Data/ShaderElements[0]/ImageFilePath"},
                          "action": "add-property", "property": "Sparkle"})")
        << QStringList{} << "the template of eCColorSrcSampler has no property \"Sparkle\"";
    // Data/BlendMode belongs to an eCShaderDefault object, for which the templates folder has no
    // template.
    QTest::newRow("no template for the shader object")
        << QByteArray(R"({"query": {"path": "Data/BlendMode"},
                          "action": "add-property", "property": "Sparkle"})")
        << QStringList{} << "There is no template for 'eCShaderDefault'";
}

// Property steps apply, change nothing the second time, and undo to the very bytes; a step
// that cannot be applied changes nothing.
void WorkspaceTest::propertySteps()
{
    QFETCH(QByteArray, steps);
    QFETCH(QStringList, changes);
    QFETCH(QString, error);
    std::string reason;
    const std::optional<workspace::Recipe> recipe = recipeOfSteps(steps, reason);
    QVERIFY2(recipe, reason.c_str());
    // The templates folder is passed so add-property steps can take their new properties from it.
    const auto checked = workspace::CheckedRecipe::check(
        *recipe, reason, QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/templates"));
    QVERIFY2(checked, reason.c_str());
    QString openError;
    std::unique_ptr<MaterialDocument> document =
        MaterialDocument::open(example(QStringLiteral("typical._xmat")), &openError);
    QVERIFY2(document, qPrintable(openError));
    std::vector<workspace::CheckedRecipe::StepChanges> first;
    const bool applied = checked->apply(*document, first, reason);
    // A step that cannot apply must fail the whole recipe and push no undo step.
    if (!error.isEmpty()) {
        QVERIFY(!applied);
        QVERIFY2(QString::fromStdString(reason).contains(error), reason.c_str());
        QCOMPARE(document->undoStack()->count(), 0);
        return;
    }
    QVERIFY2(applied, reason.c_str());
    QStringList shown;
    for (const auto &step : first) {
        for (const workspace::RowChange &change : step.changes) {
            shown << QString::fromStdString(change.path + ": " + change.before + " -> " +
                                            change.after);
            std::string why;
            // Each path names the property, as get takes it (the last step's, as it leaves it).
            if (&step == &first.back()) {
                QCOMPARE(exchange::MaterialRows(document->file()).find(change.path, why) >= 0,
                         change.after != workspace::RowChange::Absent);
            }
        }
    }
    QCOMPARE(shown, changes);
    // One undo step for each step that changed something.
    QCOMPARE(document->undoStack()->count(), int(first.size()));
    std::vector<workspace::CheckedRecipe::StepChanges> second;
    // Only single-step recipes are run again. A second run of the two-step row would remove the
    // added property again.
    if (recipe->steps.size() == 1) {
        QVERIFY2(checked->apply(*document, second, reason), reason.c_str());
        QVERIFY(second.empty());
    }
    std::string written;
    // Writes the edited document to memory before the checks that follow. `written` is filled
    // again after the undo.
    QVERIFY(document->writeToMemory(written, &openError));
    // Property steps must survive the JSON round trip just as value steps do.
    const std::optional<workspace::Recipe> again = workspace::Recipe::fromJson(recipe->toJson(), reason);
    QVERIFY(again && *again == *recipe);
    // Index 0 undoes every step. The written bytes must then equal the example file exactly.
    document->undoStack()->setIndex(0);
    QVERIFY(document->writeToMemory(written, &openError));
    QCOMPARE(QByteArray::fromStdString(written), fileBytes(example(QStringLiteral("typical._xmat"))));
}

namespace {

// Sets every row the path selects to `value` as one undo step named "Set <path>". It returns true
// only when parsing and applying succeed and at least one row actually changed.
bool setRows(MaterialDocument &document, const char *path, const char *value)
{
    std::string reason;
    const auto query = workspace::RowQuery::parse(QueryText::ofPath(path), reason);
    const auto edit = workspace::RowEdit::parse(EditText{EditText::Action::Set, value, "", "", false}, reason);
    std::vector<workspace::RowChange> changes;
    return query && edit &&
           workspace::applyEdit(document, exchange::MaterialRows(document.file()), *query, *edit,
                                QStringLiteral("Set ") + QLatin1String(path), changes, reason) &&
           !changes.empty();
}

// The caller must give an index within the shader's element list. The reference points into the
// document's current file.
vxDummyClass::bCAccessorPropertyObject &element(MaterialDocument &document, int index)
{
    return *ModelList::shaderElements(document.file())->shader()->ShaderElements[std::size_t(index)];
}

} // namespace

// The index answers every query of the table as the rows of the file do, the second time
// from what it kept.
void WorkspaceTest::indexFindsWhatReadingFinds()
{
    QFETCH(QString, file);
    QFETCH(QueryText, text);
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(example(file), &error);
    QVERIFY2(document, qPrintable(error));
    // The expected lines come from reading the rows directly. A refused query returns early below,
    // since the index has nothing to answer then.
    const QStringList expected = found(*document, text);
    std::string reason;
    const std::optional<workspace::RowQuery> query = workspace::RowQuery::parse(text, reason);
    if (!query) {
        return;
    }
    workspace::FolderIndex index;
    // Another query first, so that the table's is answered from the index.
    std::vector<workspace::RowChange> changes;
    // The first lookup reads the file into the index, so reads() is 1.
    QVERIFY(index.find(example(file), *workspace::RowQuery::parse(QueryText::ofPath("**/*"), reason),
                       changes, &error));
    QCOMPARE(index.reads(), std::size_t(1));
    changes.clear();
    // The table's query must be answered from what the index kept, with no further read.
    QVERIFY2(index.find(example(file), *query, changes, &error), qPrintable(error));
    QCOMPARE(index.reads(), std::size_t(1));
    QStringList lines;
    for (const workspace::RowChange &change : changes) {
        // The index reports each row as a change whose "before" holds the current value. Lines
        // built from it must equal found's "PATH: VALUE" lines.
        lines << QString::fromStdString(change.path + ": " + change.before);
    }
    QCOMPARE(lines, expected);
}

// A file whose size or time changed is read again; one that is gone is reported and
// dropped; files of one layout share their tree.
void WorkspaceTest::indexFollowsTheFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("a._xmat"));
    const QString second = dir.filePath(QStringLiteral("b._xmat"));
    // Two files with the same bytes, so both must give the same three image paths.
    QVERIFY(writeBytes(first, fileBytes(example(QStringLiteral("typical._xmat")))));
    QVERIFY(writeBytes(second, fileBytes(example(QStringLiteral("typical._xmat")))));
    std::string reason;
    const auto query = workspace::RowQuery::parse(QueryText::ofPath("**/ImageFilePath"), reason);
    workspace::FolderIndex index;
    auto texts = [&](const QString &path) {
        std::vector<workspace::RowChange> changes;
        QString error;
        QStringList values;
        if (!index.find(path, *query, changes, &error)) {
            return QStringList{QStringLiteral("error: ") + error};
        }
        for (const auto &change : changes) {
            values << QString::fromStdString(change.before);
        }
        return values;
    };
    const QStringList before = texts(first);
    QCOMPARE(before.size(), 3);
    QCOMPARE(texts(second), before);
    QCOMPARE(texts(first), before);
    // Three lookups, two reads: a and b are read once each, and the second lookup of a uses what
    // was kept.
    QCOMPARE(index.reads(), std::size_t(2));

    QByteArray changed = fileBytes(first);
    // Changes one letter without changing the file's size, so only the modification time can show
    // the change.
    changed.replace("Stone_Quarry_Diffuse", "Stone_Quarry_Diffusf");
    QVERIFY(writeBytes(first, changed));
    // Same size: the time tells.
    QFile touched(first);
    // Opened for appending, so the time can be set without writing any bytes.
    QVERIFY(touched.open(QIODevice::Append));
    // One minute ahead ensures the time differs from the time kept, even when both writes fall
    // within the same second.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime));
    touched.close();
    QCOMPARE(texts(first).value(0), QStringLiteral("Textures/Stone_Quarry_Diffusf.dds"));
    // The changed file was read again, so reads() is 3.
    QCOMPARE(index.reads(), std::size_t(3));

    QVERIFY(QFile::remove(second));
    // A deleted file is reported as an error and dropped from the index. Only a remains counted.
    QVERIFY(texts(second).value(0).startsWith(QLatin1String("error: ")));
    QCOMPARE(index.fileCount(), std::size_t(1));
}

// Each undo step becomes recipe steps in order, up to the current one (what was undone is
// left out), and the recipe turns the original into the very bytes the edits made.
void WorkspaceTest::historyRecordedStepByStep()
{
    const QString typical = example(QStringLiteral("typical._xmat"));
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(typical, &error);
    QVERIFY2(document, qPrintable(error));
    // Two sets of the same row become two recipe steps, kept in order and not merged.
    QVERIFY(setRows(*document, "Data/ShaderElements[1]/ImageFilePath", "Textures/Rock_N.dds"));
    // The same row twice: both steps are kept, in order.
    QVERIFY(setRows(*document, "Data/ShaderElements[1]/ImageFilePath", "Textures/Rock_2.dds"));
    const ModelList sampler = *ModelList::of(element(*document, 2));
    // The recipe below records this deletion as removing UseMipMaps, so entry 3 of element 2 is
    // that property.
    QVERIFY(shape::deleteEntry(*document, sampler, 3, &error));
    TemplateLibrary templates(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/templates"));
    // After the deletion, the template lacks exactly one property on that element. It is added
    // back as its own undo step.
    auto missing = templates.missingProperties(element(*document, 2), &error);
    QCOMPARE(int(missing.size()), 1);
    QVERIFY(shape::addProperty(*document, sampler, std::move(missing.front()), &error));
    QVERIFY(setRows(*document, "Data/ShaderElements[2]/UseMipMaps", "false"));
    // This last step is undone before recording, so the recipe must leave it out.
    QVERIFY(setRows(*document, "Data/MaskReference", "64"));
    document->undoStack()->undo();
    std::string edited;
    QVERIFY(document->writeToMemory(edited, &error));

    workspace::Recipe recipe;
    // Recording must not move the undo stack: index 5 and all six steps stay, and the bytes are
    // unchanged.
    QVERIFY2(workspace::recipeFromHistory(*document, recipe, &error), qPrintable(error));
    QCOMPARE(document->undoStack()->index(), 5);
    QCOMPARE(document->undoStack()->count(), 6);
    std::string after;
    QVERIFY(document->writeToMemory(after, &error));
    QVERIFY(after == edited);
    QStringList actions;
    for (const workspace::RecipeStep &step : recipe.steps) {
        // For property steps, edit.value holds the property name. The five steps read as two
        // paths, remove and add of UseMipMaps, then "false".
        actions << QString::fromStdString(step.edit.value);
    }
    QCOMPARE(actions, (QStringList{"Textures/Rock_N.dds", "Textures/Rock_2.dds", "UseMipMaps",
                                   "UseMipMaps", "false"}));
    QCOMPARE(recipe.steps[2].edit.action, EditText::Action::RemoveProperty);
    QCOMPARE(recipe.steps[3].edit.action, EditText::Action::AddProperty);

    std::string reason;
    // The recorded recipe must survive saving as JSON and checking against the templates.
    const std::optional<workspace::Recipe> saved = workspace::Recipe::fromJson(recipe.toJson(), reason);
    QVERIFY2(saved, reason.c_str());
    const auto checked = workspace::CheckedRecipe::check(
        *saved, reason, QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/templates"));
    QVERIFY2(checked, reason.c_str());
    std::unique_ptr<MaterialDocument> original = MaterialDocument::open(typical, &error);
    std::vector<workspace::CheckedRecipe::StepChanges> changes;
    // Applied to a freshly opened example, the recipe must produce exactly the bytes of the edited
    // document.
    QVERIFY2(checked->apply(*original, changes, reason), reason.c_str());
    std::string replayed;
    QVERIFY(original->writeToMemory(replayed, &error));
    QVERIFY(replayed == edited);
}

void WorkspaceTest::historyThatNoRecipeRepeats()
{
    QString error;
    std::unique_ptr<MaterialDocument> document =
        MaterialDocument::open(example(QStringLiteral("typical._xmat")), &error);
    QVERIFY2(document, qPrintable(error));
    QVERIFY(setRows(*document, "Data/MaskReference", "64"));
    // Duplicating an element is a history step no recipe step can express.
    QVERIFY(shape::duplicateElements(*document, *ModelList::shaderElements(document->file()), {0},
                                     &error));
    workspace::Recipe recipe;
    // Recording refuses the whole history. Undo steps count from 1, so the duplication is step 2.
    QVERIFY(!workspace::recipeFromHistory(*document, recipe, &error));
    QVERIFY2(error.contains(QStringLiteral("undo step 2")), qPrintable(error));
    // Left where it was.
    QCOMPARE(document->undoStack()->index(), 2);
}

// Each row gives the typed text and the expected order of the five paths, limited to those that
// match.
void WorkspaceTest::materialsRanked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ranked");
    // Empty input keeps all, ordered by file name length: rock (4), stone (5), stone_wall (10),
    // mossy_stone (11), StoneWallMoss (13).
    QTest::newRow("nothing typed: all, shortest names first")
        << ""
        << QStringList{"/m/a/rock._xmat", "/m/stone._xmat", "/m/b/stone_wall._xmat",
                       "/m/mossy_stone._xmat", "/m/b/StoneWallMoss._xmat"};
    // The three names starting with "stone", in either case, come first, ordered by length.
    // mossy_stone, where "stone" starts a word after an underscore, comes last.
    QTest::newRow("name start before word start before inside")
        << "stone"
        << QStringList{"/m/stone._xmat", "/m/b/stone_wall._xmat", "/m/b/StoneWallMoss._xmat",
                       "/m/mossy_stone._xmat"};
    // "moss" starts mossy_stone's name but only a capitalised word inside StoneWallMoss, so
    // mossy_stone ranks first.
    QTest::newRow("word start by case")
        << "moss" << QStringList{"/m/mossy_stone._xmat", "/m/b/StoneWallMoss._xmat"};
    // Text with a slash matches folder parts. Both files under b/ match, shorter name first.
    QTest::newRow("folder names count after file names")
        << "b/" << QStringList{"/m/b/stone_wall._xmat", "/m/b/StoneWallMoss._xmat"};
    // S, W and M in order match the capitalised word starts of StoneWallMoss. No other path is
    // listed.
    QTest::newRow("letters in order") << "swm" << QStringList{"/m/b/StoneWallMoss._xmat"};
    QTest::newRow("no match") << "marble" << QStringList{};
}

void WorkspaceTest::materialsRanked()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, ranked);
    const QStringList paths{"/m/b/StoneWallMoss._xmat", "/m/b/stone_wall._xmat", "/m/a/rock._xmat",
                            "/m/mossy_stone._xmat", "/m/stone._xmat"};
    QCOMPARE(workspace::rankMaterials(typed, paths), ranked);
    // A limit of 1 keeps only the best match. With no match, the list stays empty.
    QCOMPARE(workspace::rankMaterials(typed, paths, 1), ranked.mid(0, 1));
}

// The journal on disk: read back by a journal made afresh (as after a restart), an entry cut
// short by a crash is passed over, a file changed since is left, and an undo that failed on
// one file can be tried again without counting the files it already put back as changed.
void WorkspaceTest::folderJournalKeepsTheWayBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString journalFolder = dir.filePath(QStringLiteral("journal"));
    // Local writers and readers. A failed read returns a marker text, so it can never equal the
    // expected bytes.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    const QString a = dir.filePath(QStringLiteral("a._xmat"));
    const QString b = dir.filePath(QStringLiteral("b._xmat"));
    const QString c = dir.filePath(QStringLiteral("sub/c._xmat"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    {
        // The first journal lives only in this block. The one made afterwards must find everything
        // on disk alone.
        const workspace::FolderJournal journal(journalFolder);
        QVERIFY(!journal.latest());
        // An Apply that wrote nothing leaves nothing behind.
        QVERIFY(journal.begin(QStringLiteral("refused")).isEmpty());
        QVERIFY(!journal.latest());

        workspace::FolderJournal::Recording recording = journal.begin(QStringLiteral("Replace in Folder"));
        QString error;
        for (const QString &path : {a, b, c}) {
            // Each file is written with its after bytes first, as an Apply would. The recording
            // then stores path, before and after bytes for undo.
            QVERIFY(write(path, "after " + path.toUtf8()));
            QVERIFY2(recording.add({path, ("before " + path).toStdString(), ("after " + path).toStdString()}, &error),
                     qPrintable(error));
        }
        // A later entry whose summary was never written, as after a crash mid-Apply.
        QVERIFY(QDir(journalFolder).mkpath(QStringLiteral("99999999-000000-000-1-0")));
        QVERIFY(write(journalFolder + QStringLiteral("/99999999-000000-000-1-0/0.before"), "x"));
    }

    const workspace::FolderJournal journal(journalFolder);
    std::optional<workspace::JournalEntry> entry = journal.latest();
    QVERIFY(entry);
    // The fresh journal returns the real entry with all three files.
    QCOMPARE(entry->name, QStringLiteral("Replace in Folder"));
    QCOMPARE(int(entry->files.size()), 3);

    // b no longer holds its after bytes, so undo must leave it and report it as changed since.
    QVERIFY(write(b, "changed by hand"));
    // c's folder cannot be written into: a file stands where it was.
    QVERIFY(QDir(dir.filePath(QStringLiteral("sub"))).removeRecursively());
    QVERIFY(write(dir.filePath(QStringLiteral("sub")), "in the way"));
    workspace::JournalUndo done = journal.undo(*entry);
    // Only a is restored. b is reported as changed and c as failed, its message starting with c's
    // path.
    QCOMPARE(done.restored, QStringList{a});
    QCOMPARE(done.changedSince, QStringList{b});
    QCOMPARE(done.failed.size(), 1);
    QVERIFY(done.failed.at(0).startsWith(c));
    QCOMPARE(read(a), QByteArray("before " + a.toUtf8()));
    QCOMPARE(read(b), QByteArray("changed by hand"));
    // The failure keeps the entry to try again.
    entry = journal.latest();
    QVERIFY(entry);

    // Restores the folder and c's after bytes, so a second undo can succeed.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("sub"))));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(write(c, "after " + c.toUtf8()));
    done = journal.undo(*entry);
    // a already holds its before bytes, yet it is listed as restored again, not as changed since.
    // c is now put back too.
    QCOMPARE(done.restored, (QStringList{a, c}));
    QCOMPARE(done.changedSince, QStringList{b});
    QVERIFY(done.failed.isEmpty());
    QCOMPARE(read(c), QByteArray("before " + c.toUtf8()));
    // Once every file is restored or left as changed, the entry is gone and latest() returns
    // nothing.
    QVERIFY(!journal.latest());
}

// Runs the tests with a QCoreApplication and no GUI. The moc include supplies the code for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(WorkspaceTest)
#include "tst_workspace.moc"
