// SPDX-License-Identifier: GPL-3.0-or-later
// diff and merge as a user runs them: the lines, JSON and exit codes of diff, and merges that
// succeed, collide, are settled by a side, or cannot read a file.
#include "CliRun.h"
#include "TypicalVariants.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shared read-only input, with its path fixed at build time from GLAZEWRIGHT_SOURCE_DIR. Tests
// that need changed content write new files and never write to this one.
const QString Typical = QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat");
// Expected default diff line for deleting ShaderElements[2] from Typical: one line naming the
// removed element by class and image path, with a newline at the end.
const QByteArray RemovedSpecular =
    "removed eCColorSrcSampler Textures/Stone_Quarry_Specular.dds at Data/ShaderElements[2]\n";

} // namespace

class CliCompareTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void diffOfDeletedElement();
    void diffForms();
    void diffExitCodes();
    void mergeOfChangesApart();
    void mergeCollision_data();
    void mergeCollision();
    void mergeRefusals();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Passes the text through variants::composed and writes the bytes to the per-test directory.
    // Returns an empty QString if the file cannot be opened or fewer bytes than expected are
    // written; callers pass the result on without checking it.
    QString written(const QString &name, const std::string &text) const
    {
        QFile file(path(name));
        const std::string bytes = variants::composed(text);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            return QString();
        }
        return path(name);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void CliCompareTest::init()
{
    // QtTest calls init before every test function, so each test gets a fresh empty directory.
    // Assigning here destroys the previous QTemporaryDir, which removes its contents by default.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void CliCompareTest::diffOfDeletedElement()
{
    const QString deleted =
        written("deleted._xmat", variants::withoutElement(variants::typicalText(), 2));
    const Run result = run({"diff", Typical, deleted});
    // diff exits 1 when the files differ and 0 when they are equal.
    QCOMPARE(result.exitCode, 1);
    // The default form reports the deletion as one element removal, which keeps the output to a
    // few lines. The --rows form below prints over a hundred lines for the same pair.
    QVERIFY(result.out.count('\n') <= 5);
    QCOMPARE(result.out, RemovedSpecular);
}

void CliCompareTest::diffForms()
{
    const QString deleted =
        written("deleted._xmat", variants::withoutElement(variants::typicalText(), 2));
    // --all adds the derived count change to the removal line: Typical has 7 shader elements, so
    // deleting one shows 7 -> 6.
    Run result = run({"diff", "--all", Typical, deleted});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.contains(RemovedSpecular));
    QVERIFY(result.out.contains("changed Data/ClassData/Inherited/ShaderElementCount: 7 -> 6\n"));

    result = run({"diff", "--json", Typical, deleted});
    QCOMPARE(result.exitCode, 1);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(result.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray differences = json.object().value("differences").toArray();
    // The JSON form lists only the removal, not the count change, so the array holds exactly one
    // object with kind, path and what.
    QCOMPARE(differences.size(), 1);
    const QJsonObject removed = differences[0].toObject();
    QCOMPARE(removed.value("kind").toString(), QString("removed"));
    QCOMPARE(removed.value("path").toString(), QString("Data/ShaderElements[2]"));
    QCOMPARE(removed.value("what").toString(),
             QString("eCColorSrcSampler Textures/Stone_Quarry_Specular.dds"));

    // The old form pairs rows by place: every row after the deleted element differs.
    result = run({"diff", "--rows", Typical, deleted});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.count('\n') > 100);

    const QString changed = written(
        "changed._xmat", variants::withSpecularIntensity(variants::typicalText(), "0.5"));
    // The old value is shown in exchange form, 0.35, not the display form 0.34999999 that get
    // --display prints.
    result = run({"diff", Typical, changed});
    QCOMPARE(result.out, QByteArray("changed Data/SpecularIntensity: 0.35 -> 0.5\n"));
}

void CliCompareTest::diffExitCodes()
{
    // Comparing a file with itself prints nothing and exits 0. The JSON form still prints an
    // object with an empty differences array.
    Run result = run({"diff", Typical, Typical});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.isEmpty());
    result = run({"diff", "--json", Typical, Typical});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(QJsonDocument::fromJson(result.out).object().value("differences").toArray().isEmpty());
    // A missing input gives exit 2 and names the file on standard error. Passing only one file is
    // a usage error with exit 64.
    result = run({"diff", Typical, path("missing._xmat")});
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.err.contains("missing._xmat"));
    QCOMPARE(run({"diff", Typical}).exitCode, 64);
}

void CliCompareTest::mergeOfChangesApart()
{
    using namespace variants;
    const std::string base = typicalText();
    // The two sides change different places: ours changes SpecularIntensity, and theirs changes
    // BlendMode and adds an element. The merge can therefore take all of them without a collision.
    const QString ours = written("ours._xmat", withSpecularIntensity(base, "0.5"));
    const QString theirs = written(
        "theirs._xmat", withCopy(withAlphaBlend(base), 1, NewToken, "Textures/Detail.dds", true));
    const QString out = path("out._xmat");
    // Arguments are base, ours, theirs, then -o and the output path.
    Run result = run({"merge", Typical, ours, theirs, "-o", out});
    QCOMPARE(result.exitCode, 0);
    // 3 changes = 1 from ours plus 2 from theirs.
    QCOMPARE(result.out, out.toUtf8() + ": 3 changes merged\n");
    result = run({"diff", Typical, out});
    QCOMPARE(result.exitCode, 1);
    // The added element lands at ShaderElements[7], after the seven elements that Typical already
    // holds.
    QCOMPARE(result.out,
             QByteArray("changed Data/BlendMode: eEShaderMaterialBlendMode_Masked -> "
                        "eEShaderMaterialBlendMode_AlphaBlend\n"
                        "changed Data/SpecularIntensity: 0.35 -> 0.5\n"
                        "added eCColorSrcSampler Textures/Detail.dds at Data/ShaderElements[7]\n"));
    // The merged file must also pass check.
    QCOMPARE(run({"check", out}).exitCode, 0);
}

void CliCompareTest::mergeCollision_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QByteArray>("kept");
    // An empty side means no flag is passed. An empty kept means the merge should fail and write
    // nothing.
    QTest::newRow("no side") << QString() << QByteArray();
    QTest::newRow("ours") << QString("--ours") << QByteArray("0.5\n");
    QTest::newRow("theirs") << QString("--theirs") << QByteArray("0.7\n");
}

void CliCompareTest::mergeCollision()
{
    QFETCH(QString, side);
    QFETCH(QByteArray, kept);
    const std::string base = variants::typicalText();
    const QString ours = written("ours._xmat", variants::withSpecularIntensity(base, "0.5"));
    const QString theirs = written("theirs._xmat", variants::withSpecularIntensity(base, "0.7"));
    const QString out = path("out._xmat");
    QStringList arguments{"merge", Typical, ours, theirs, "-o", out};
    if (!side.isEmpty()) {
        arguments.append(side);
    }
    const Run result = run(arguments);
    // The collision line is printed in every row, even when --ours or --theirs settles it.
    QVERIFY(result.out.startsWith("collision Data/SpecularIntensity: ours 0.5, theirs 0.7"));
    if (kept.isEmpty()) {
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("nothing written"));
        QVERIFY(!QFile::exists(out));
        return;
    }
    QCOMPARE(result.exitCode, 0);
    // The value that was kept is read back with get. For example, --theirs stores 0.7.
    QCOMPARE(run({"get", out, "Data/SpecularIntensity"}).out, kept);
}

void CliCompareTest::mergeRefusals()
{
    const QString out = path("out._xmat");
    // Without -o, with both sides named, with a file missing: nothing is written.
    QCOMPARE(run({"merge", Typical, Typical, Typical}).exitCode, 64);
    // Naming both sides at once is a usage error, exit 64.
    QCOMPARE(run({"merge", Typical, Typical, Typical, "-o", out, "--ours", "--theirs"}).exitCode,
             64);
    const Run missing = run({"merge", Typical, path("missing._xmat"), Typical, "-o", out});
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains("missing._xmat"));
    QVERIFY(!QFile::exists(out));
    // A file that is there is left as it was when the merge collides.
    const std::string base = variants::typicalText();
    const QString ours = written("ours._xmat", variants::withSpecularIntensity(base, "0.5"));
    const QString theirs = written("theirs._xmat", variants::withSpecularIntensity(base, "0.7"));
    // Out already exists with Typical's bytes. After the colliding merge fails with exit 1, diff
    // against Typical still finds no change.
    QVERIFY(QFile::copy(Typical, out));
    QCOMPARE(run({"merge", Typical, ours, theirs, "-o", out}).exitCode, 1);
    QCOMPARE(run({"diff", Typical, out}).exitCode, 0);
}

// Builds main on QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(CliCompareTest)
#include "tst_cli_compare.moc"
