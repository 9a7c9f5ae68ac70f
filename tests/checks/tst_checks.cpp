// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of a material: each kind of problem found with its severity, row and node,
// the row paths that get finds again, a clean material without errors, and each certain
// fix as one undoable step that makes its problem go and come back on undo.
#include "MaterialChecks.h"
#include "MaterialDocument.h"
#include "MaterialRows.h"
#include "XmatComposer.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using checks::Issue;
using checks::IssueFix;
using checks::Severity;

namespace {

// One material with one of each problem: a token that names nothing, two elements with
// one token, an unused element, a missing texture that lies elsewhere, an unconnected
// combiner input, an enumeration value past its table, an unknown type and a tail.
const char *const Problems = R"(
define proxy 1 { group P { u32 Version 666 u32 ColorComponent 1 u32 ColorModifier 0 guid Token $1 } }
define zero 0 { group P { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0 guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 } }
define base 1 { group Inherited { u16 Version 1 group Inherited { u16 Version 2 guid Token $1 u32 0 u32 0 u32 100 u32 50 bool Unknown 0 } } }
define sampler 2 { object eCColorSrcSampler {
    property ImageFilePath bCImageResourceString { str $1 }
    classdata { u16 Version 1 group TexCoord { u32 VertexTexCoord 0 guid Token "{00000000-0000-0000-0000-000000000000}" valid 0 } u32 Unknown 0 use base $2 } } }
header eCMaterialResource2 { classversion 1 classdata { u16 Version 1 } }
data eCShaderDefault {
    property BlendMode "bTPropertyContainer<enum eEShaderMaterialBlendMode>" { u16 Version 1 u32 Value 99 }
    property Mystery bCMysteryThing { hex "01 02 03" }
    classdata {
        u16 Version 1
        use proxy "{A0000000-0000-0000-0000-00000000000A}"
        use proxy "{D0000000-0000-0000-0000-00000000000D}"
        use zero use zero use zero use zero
        group Inherited { u16 Version 1
            group Inherited { u16 Version 2 guid Token "{5A7E0000-0000-4000-8000-00000000FACE}" u32 0 u32 0 u32 120 u32 80 bool Unknown 0 }
            elements ShaderElements {
                use sampler "Textures/Found.dds" "{A0000000-0000-0000-0000-00000000000A}"
                use sampler "Textures/Lost.dds" "{B0000000-0000-0000-0000-00000000000B}"
                object eCColorSrcCombiner { classdata { u16 Version 1
                    use proxy "{B0000000-0000-0000-0000-00000000000B}" use zero
                    use base "{A0000000-0000-0000-0000-00000000000A}" } }
            }
        }
    }
}
trailing { raw "tail" }
)";

// Creates the parent folders first, so nested texture paths such as data/Textures/Old/Lost.dds can
// be written. On a failed open, QVERIFY returns from this helper and marks the running test as
// failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Looks up each name by the enumerator's position, so the table must follow the order of
// Issue::Kind; a kind added to the enumeration needs its name added here at the same place. The
// result is used only in the diagnostic warnings below.
QString kindName(Issue::Kind kind)
{
    static const char *const names[] = {
        "TextureNotFound",       "UnsafeTexturePath", "DanglingProxy",
        "DuplicateToken",        "UnusedElement",     "UnconnectedInput",
        "EnumerationOutOfRange", "TrailingBytes",     "UnknownClass"};
    return QString::fromLatin1(names[int(kind)]);
}

} // namespace

// Each test opens its own document from the shared composed file, so changes made by unsafePaths
// and fixes never reach another test. The asset index is built once and shared.
class tst_Checks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsEachProblem_data();
    void findsEachProblem();
    void rowPathsFindTheirRows();
    void withoutDataFolders();
    void unsafePaths_data();
    void unsafePaths();
    void cleanMaterial();
    void fixes_data();
    void fixes();

private:
    // Returns null and logs the reason when the material cannot be opened; every caller QVERIFYs
    // the pointer before using it.
    std::unique_ptr<MaterialDocument> openProblems();
    const Issue *findIssue(const checks::CheckResult &result, Issue::Kind kind) const;

    // Holds the composed material and the data folder with its textures for the whole run.
    QTemporaryDir m_dir;
    QString m_material;
    // Index over the data folder only; texture checks resolve paths through it.
    assets::AssetIndex m_index;
};

// Found.dds is written at the path the first sampler names. Lost.dds is written only under
// Textures/Old, so the second sampler's texture is missing where it is named but can be found
// elsewhere, which gives the Retarget repair a target.
void tst_Checks::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const std::string bytes = xmatgen::composeFile(Problems);
    m_material = m_dir.filePath(QStringLiteral("problems._xmat"));
    writeFile(m_material, QByteArray::fromStdString(bytes));
    writeFile(m_dir.filePath(QStringLiteral("data/Textures/Found.dds")), "x");
    writeFile(m_dir.filePath(QStringLiteral("data/Textures/Old/Lost.dds")), "x");
    // Built after the texture files are written, so the index sees both of them.
    m_index = assets::AssetIndex::build({m_dir.filePath(QStringLiteral("data"))});
}

std::unique_ptr<MaterialDocument> tst_Checks::openProblems()
{
    QString error;
    std::unique_ptr<MaterialDocument> document = MaterialDocument::open(m_material, &error);
    if (!document) {
        qWarning("%s", qPrintable(error));
    }
    return document;
}

// Returns the first issue of the kind as a pointer into result.issues. It stays valid only while
// that result lives unchanged.
const Issue *tst_Checks::findIssue(const checks::CheckResult &result, Issue::Kind kind) const
{
    for (const Issue &issue : result.issues) {
        if (issue.kind == kind) {
            return &issue;
        }
    }
    return nullptr;
}

// graphNode 0 is the shader itself and n is ShaderElements[n-1]; -1 is for a problem tied to no
// node. pathEnd is a suffix that the issue's row path must end with.
void tst_Checks::findsEachProblem_data()
{
    QTest::addColumn<Issue::Kind>("kind");
    QTest::addColumn<Severity>("severity");
    QTest::addColumn<int>("graphNode");
    QTest::addColumn<QString>("pathEnd");
    QTest::addColumn<QString>("messagePart");
    QTest::addColumn<IssueFix::Kind>("fix");

    // The second sampler (node 2) names Textures/Lost.dds, which lies only under Textures/Old, so
    // the expected repair is Retarget.
    QTest::newRow("texture not found")
        << Issue::Kind::TextureNotFound << Severity::Error << 2 << "Data/Value"
        << "Texture not found: Textures/Lost.dds" << IssueFix::Kind::Retarget;
    // The shader's proxy with a token that no element carries is the error; its repair disconnects
    // it.
    QTest::newRow("dangling proxy")
        << Issue::Kind::DanglingProxy << Severity::Error << 0 << "ColorSrcOpacity/Token/Guid"
        << "ColorSrcOpacity" << IssueFix::Kind::Disconnect;
    // The combiner (node 3) gets the same token as the first sampler through its base group, so it
    // is the one reported and given a new token.
    QTest::newRow("duplicate token")
        << Issue::Kind::DuplicateToken << Severity::Error << 3 << "Token/Guid"
        << "ShaderElements[2] (eCColorSrcCombiner)" << IssueFix::Kind::FreshToken;
    QTest::newRow("unused element")
        << Issue::Kind::UnusedElement << Severity::Warning << 3 << "Token/Guid"
        << "ShaderElements[2]" << IssueFix::Kind::None;
    // The combiner's zero-token input, marked not valid, is only a note, not an error.
    QTest::newRow("unconnected input")
        << Issue::Kind::UnconnectedInput << Severity::Info << 3 << "ColorSrc2/Token/Guid"
        << "ColorSrc2" << IssueFix::Kind::None;
    QTest::newRow("enumeration out of range")
        << Issue::Kind::EnumerationOutOfRange << Severity::Warning << 0 << "Data/Value"
        << "99" << IssueFix::Kind::None;
    // The composed trailing item adds the 4 bytes of "tail" after the material; this problem
    // belongs to no graph node.
    QTest::newRow("trailing bytes")
        << Issue::Kind::TrailingBytes << Severity::Warning << -1 << "ResourceDataSize"
        << "4 bytes" << IssueFix::Kind::None;
    QTest::newRow("unknown class")
        << Issue::Kind::UnknownClass << Severity::Info << 0 << "Type/Value"
        << "bCMysteryThing" << IssueFix::Kind::None;
}

// Checks with the document's trailing byte count and the shared index. On a miss, every issue
// found is logged before the failing QVERIFY, so the output shows what was reported instead.
void tst_Checks::findsEachProblem()
{
    QFETCH(Issue::Kind, kind);
    QFETCH(Severity, severity);
    QFETCH(int, graphNode);
    QFETCH(QString, pathEnd);
    QFETCH(QString, messagePart);
    QFETCH(IssueFix::Kind, fix);

    const std::unique_ptr<MaterialDocument> document = openProblems();
    QVERIFY(document);
    const checks::CheckResult result =
        checks::checkMaterial(document->file(), document->trailingBytes(), &m_index);
    const Issue *issue = findIssue(result, kind);
    if (!issue) {
        for (const Issue &each : result.issues) {
            qWarning() << kindName(each.kind) << each.rowPath.c_str() << each.message;
        }
    }
    QVERIFY(issue);
    QCOMPARE(issue->severity, severity);
    QCOMPARE(issue->graphNode, graphNode);
    QVERIFY2(!issue->rowPath.empty(), qPrintable(issue->message));
    QVERIFY2(QString::fromStdString(issue->rowPath).endsWith(pathEnd), issue->rowPath.c_str());
    QVERIFY2(issue->message.contains(messagePart), qPrintable(issue->message));
    QCOMPARE(issue->fix.kind, fix);
    // A fix has text exactly when its kind is not None.
    QCOMPARE(issue->fix.text().isEmpty(), fix == IssueFix::Kind::None);
    // Each problem is told once.
    QCOMPARE(std::count_if(result.issues.begin(), result.issues.end(),
                           [kind](const Issue &each) { return each.kind == kind; }),
             1);
}

// Every issue's row path must resolve through MaterialRows to a row whose member is the same
// member the issue points at, which ties each problem to the row shown for it.
void tst_Checks::rowPathsFindTheirRows()
{
    const std::unique_ptr<MaterialDocument> document = openProblems();
    QVERIFY(document);
    const checks::CheckResult result =
        checks::checkMaterial(document->file(), document->trailingBytes(), &m_index);
    const exchange::MaterialRows rows(document->file());
    for (const Issue &issue : result.issues) {
        std::string reason;
        const int row = rows.find(issue.rowPath, reason);
        QVERIFY2(row >= 0, (issue.rowPath + ": " + reason).c_str());
        QCOMPARE(rows.rows()[std::size_t(row)].member, issue.member);
    }
    // Errors come first, notes last.
    QVERIFY(std::is_sorted(result.issues.begin(), result.issues.end(),
                           [](const Issue &a, const Issue &b) { return a.severity < b.severity; }));
    // Both sampler paths are listed; the first (Found.dds) resolves and points at the sampler's
    // Data/Value row.
    QCOMPARE(result.textures.size(), std::size_t(2));
    QVERIFY(result.textures[0].resolution.found());
    QVERIFY(
        QString::fromStdString(result.textures[0].rowPath).endsWith(QLatin1String("/Data/Value")));
    // The three Error rows of the table: texture not found, dangling proxy and duplicate token.
    QCOMPARE(result.count(Severity::Error), 3);
}

void tst_Checks::withoutDataFolders()
{
    // Without an index texture paths are listed but not judged.
    const std::unique_ptr<MaterialDocument> document = openProblems();
    QVERIFY(document);
    // Passing 0 trailing bytes hides TrailingBytes, and passing no index hides TextureNotFound.
    const checks::CheckResult result = checks::checkMaterial(document->file(), 0, nullptr);
    QVERIFY(!findIssue(result, Issue::Kind::TextureNotFound));
    QVERIFY(!findIssue(result, Issue::Kind::TrailingBytes));
    QCOMPARE(result.textures.size(), std::size_t(2));
    QCOMPARE(checks::texturePaths(document->file(), nullptr).size(), std::size_t(2));
}

// Each row is a path that must never be resolved against the data folders; the empty path is
// included.
void tst_Checks::unsafePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("parent") << "../../etc/passwd";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("drive") << "C:\\Windows\\x.dds";
    QTest::newRow("empty") << "";
}

void tst_Checks::unsafePaths()
{
    QFETCH(QString, path);
    const std::unique_ptr<MaterialDocument> document = openProblems();
    QVERIFY(document);
    // The member pointer taken from this result points into the document's file, so it stays
    // usable after the result is replaced below.
    checks::CheckResult result = checks::checkMaterial(document->file(), 0, &m_index);
    // textures[1] is the second sampler's Lost.dds path, in sampler order.
    std::string *member = result.textures[1].member;
    QVERIFY(document->changeString(*member, path.toStdString(), QStringLiteral("Value")));
    result = checks::checkMaterial(document->file(), 0, &m_index);
    const Issue *issue = findIssue(result, Issue::Kind::UnsafeTexturePath);
    QVERIFY(issue);
    QCOMPARE(issue->severity, Severity::Warning);
    QVERIFY(!issue->fix.exists());
    // An unsafe path is reported as unsafe only, and is not also looked up and reported as not
    // found.
    QVERIFY(!findIssue(result, Issue::Kind::TextureNotFound));
}

// Issues are logged before the counts are compared, so a failure shows them. Info issues are
// allowed here.
void tst_Checks::cleanMaterial()
{
    // The typical example with its three textures present has no errors or warnings.
    QTemporaryDir data;
    for (const char *name :
         {"Stone_Quarry_Diffuse", "Stone_Quarry_Normal", "Stone_Quarry_Specular"}) {
        writeFile(data.filePath(QStringLiteral("textures/%1.DDS").arg(QLatin1String(name))), "x");
    }
    const assets::AssetIndex index = assets::AssetIndex::build({data.path()});
    QString error;
    const std::unique_ptr<MaterialDocument> document = MaterialDocument::open(
        QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"), &error);
    QVERIFY2(document, qPrintable(error));
    const checks::CheckResult result =
        checks::checkMaterial(document->file(), document->trailingBytes(), &index);
    for (const Issue &issue : result.issues) {
        qWarning() << kindName(issue.kind) << issue.message;
    }
    QCOMPARE(result.count(Severity::Error), 0);
    QCOMPARE(result.count(Severity::Warning), 0);
    QCOMPARE(result.textures.size(), std::size_t(3));
}

// The three kinds that the table above gives a repair.
void tst_Checks::fixes_data()
{
    QTest::addColumn<Issue::Kind>("kind");
    QTest::newRow("disconnect") << Issue::Kind::DanglingProxy;
    QTest::newRow("fresh token") << Issue::Kind::DuplicateToken;
    QTest::newRow("retarget") << Issue::Kind::TextureNotFound;
}

void tst_Checks::fixes()
{
    QFETCH(Issue::Kind, kind);
    const std::unique_ptr<MaterialDocument> document = openProblems();
    QVERIFY(document);
    // Passes 0 trailing bytes, so TrailingBytes never counts here.
    auto check = [&] { return checks::checkMaterial(document->file(), 0, &m_index); };
    const checks::CheckResult before = check();
    const Issue *issue = findIssue(before, kind);
    QVERIFY(issue && issue->fix.exists());
    // Three errors in this material, per the table.
    const std::size_t errorsBefore = std::size_t(before.count(Severity::Error));

    // A repair must be a single undo command that marks the document modified.
    QVERIFY(checks::applyFix(*document, issue->fix));
    QCOMPARE(document->undoStack()->count(), 1);
    QVERIFY(document->isModified());
    const checks::CheckResult after = check();
    QVERIFY(!findIssue(after, kind));
    // From 3 errors to 2: the repair removes only its own problem and creates no new error.
    QCOMPARE(std::size_t(after.count(Severity::Error)), errorsBefore - 1);
    if (kind == Issue::Kind::TextureNotFound) {
        QCOMPARE(after.textures[1].path, QStringLiteral("Textures/Old/Lost.dds"));
        QVERIFY(after.textures[1].resolution.found());
    }

    document->undoStack()->undo();
    QVERIFY(!document->isModified());
    // findIssue's pointer is only tested for null, so the temporary result from check() may end
    // with the statement.
    QVERIFY(findIssue(check(), kind));
    document->undoStack()->redo();
    QVERIFY(!findIssue(check(), kind));

    // No fix, nothing pushed.
    QVERIFY(!checks::applyFix(*document, IssueFix()));
    // Still 1: redo did not add a command, and the empty fix pushed nothing.
    QCOMPARE(document->undoStack()->count(), 1);
}

QTEST_GUILESS_MAIN(tst_Checks)
#include "tst_checks.moc"
