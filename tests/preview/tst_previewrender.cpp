// SPDX-License-Identifier: GPL-3.0-or-later
// `glazewright-cli preview` draws what the material says, checked on pixels with tolerances:
// a constant colour, a texture of one colour, a multiplying combiner, a scroller at two
// moments, masked mode's holes and the check of a missing texture; and its errors.
#include "XmatComposer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one command run. exitCode stays -1 with "did not finish" when the process times out,
// and is -2 when it crashed. image is null whenever no output PNG could be read.
struct Run
{
    int exitCode = -1;
    QString errors;
    QImage image;
};

// Token placed in every proxy and texture-coordinate link that the helpers leave unset, and in the
// six Unused groups of material().
const char *const Zero = "{00000000-0000-0000-0000-000000000000}";

// Quoted GUID whose last group is n zero-padded to twelve decimal digits. For example, token(7)
// gives "{B0000000-0000-0000-0000-000000000007}" with its quotes. The element helpers and link()
// use the same n, so a proxy finds its element.
std::string token(int n)
{
    return QStringLiteral("\"{B0000000-0000-0000-0000-%1}\"")
        .arg(n, 12, 10, QLatin1Char('0'))
        .toStdString();
}

// Proxy line for the cp template: component fills $1, the modifier is fixed at 0 and the target
// token fills $3. So link(2, 4) reads use cp 4 0 followed by token(2).
std::string link(int n, int component = 0)
{
    return "use cp " + std::to_string(component) + " 0 " + token(n);
}

// An unlit default shader, so that colours come out as the network computes them.
std::string material(const std::string &properties, const std::string &diffuse,
                     const std::string &opacity, const std::string &elements)
{
    // Empty diffuse or opacity text is replaced by a proxy naming Zero, so both ColorSrc groups
    // always hold exactly one cp line.
    auto proxy = [](const std::string &text) {
        return text.empty() ? std::string("use cp 0 0 \"") + Zero + "\"" : text;
    };
    // The define lines are templates that composeFile expands wherever they are used, with $1 to
    // $3 taken from the arguments after the name. The network itself is what the caller passes as
    // elements.
    return xmatgen::composeFile(R"(
        define eb 1 { group Inherited { u16 Version 2 guid Token $1 u32 0 u32 0 u32 0 u32 0 bool Unknown 0 } }
        define cb 1 { group Inherited { u16 Version 1 use eb $1 } }
        define cp 3 { u32 Version 666 u32 ColorComponent $1 u32 ColorModifier $2 guid Token $3 }
        define tp 1 { u32 VertexTexCoord 0 guid Token $1 }
        header eCMaterialResource2 { classdata { u16 Version 1 } }
        data eCShaderDefault {
            property DisableLighting bool { bool 1 }
            )" + properties + R"(
            classdata {
                u16 Version 3
                group ColorSrcDiffuse { )" +
                                proxy(diffuse) + R"( }
                group ColorSrcOpacity { )" +
                                proxy(opacity) + R"( }
                repeat 6 { group Unused { use cp 0 0 ")" +
                                Zero + R"(" } }
                group Inherited {
                    u16 Version 1
                    use eb "{F0000000-0000-0000-0000-000000000000}"
                    elements ShaderElements { )" +
                                elements + R"( }
                }
            }
        })");
}

// Constant colour element. Its cb line carries token(n), so link(n) reaches it. Each component
// goes through std::to_string, so 0.5f is written as 0.500000.
std::string constant(int n, float r, float g, float b)
{
    return "object eCColorSrcConstant { property Color bCFloatColor { u32 __vftbl 0 f32 R " +
           std::to_string(r) + " f32 G " + std::to_string(g) + " f32 B " + std::to_string(b) +
           " } classdata { u16 Version 1 use cb " + token(n) + " } }";
}

// Sampler reading path relative to a data folder. coord 0 leaves its TexCoord on Zero, and any
// other value links it to the texture-coordinate element with that number, as scrollerMoves does
// with 2.
std::string sampler(int n, const std::string &path, int coord = 0)
{
    return "object eCColorSrcSampler { property ImageFilePath bCImageResourceString { str \"" +
           path + "\" } classdata { u16 Version 1 group TexCoord { use tp " +
           (coord ? token(coord) : std::string("\"") + Zero + "\"") + " } u32 Unknown 0 use cb " +
           token(n) + " } }";
}

// Scroller moving coordinates speedU along U per second, with Y fixed at 0. Its own TexCoord input
// stays on Zero, and its token goes through eb directly rather than through cb.
std::string scroller(int n, float speedU)
{
    return "object eCTexCoordSrcScroller { property Speed bCVector2 { f32 X " +
           std::to_string(speedU) +
           " f32 Y 0 } classdata { u16 Version 1 group TexCoord { use "
           "tp \"" +
           Zero + "\" } group Inherited { u16 Version 1 use eb " + token(n) + " } } }";
}

// Combiner with CombinerType 2. The colours row that halves Bright.png expects this type to
// multiply ColorSrc1 by ColorSrc2. a and b are element numbers turned into links.
std::string multiply(int n, int a, int b)
{
    return "object eCColorSrcCombiner { property CombinerType \"bTPropertyContainer<enum "
           "eEColorSrcCombinerType>\" { u16 1 u32 2 } classdata { u16 Version 1 group ColorSrc1 "
           "{ " +
           link(a) + " } group ColorSrc2 { " + link(b) + " } use cb " + token(n) + " } }";
}

// Compares each channel's absolute difference against tolerance. Alpha is ignored, so transparency
// in the output never fails a check.
bool near(const QColor &actual, const QColor &wanted, int tolerance)
{
    return std::abs(actual.red() - wanted.red()) <= tolerance &&
           std::abs(actual.green() - wanted.green()) <= tolerance &&
           std::abs(actual.blue() - wanted.blue()) <= tolerance;
}

QString text(const QColor &color)
{
    return QStringLiteral("(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

} // namespace

class TestPreviewRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void colours_data();
    void colours();
    void scrollerMoves();
    void maskedCutsHoles();
    void missingTexture();
    void dataFoldersFromTheEditorsSettings();
    void errors_data();
    void errors();
    void noContext();

private:
    // With `config`, the data folders come from the editor's settings there (no --data).
    Run preview(const std::string &bytes, const QStringList &options,
                const QString &config = QString());
    bool writeImage(const QString &name, const QImage &image);

    // Holds data/Textures with the fixture images and every numbered input and output file of
    // preview(). It is removed together with the test object.
    QTemporaryDir m_folder;
};

void TestPreviewRender::initTestCase()
{
    // Setting this variable skips the whole test case, using its value as the skip message.
    if (qEnvironmentVariableIsSet("GLAZEWRIGHT_NO_RENDERING")) {
        QSKIP(qPrintable(qEnvironmentVariable("GLAZEWRIGHT_NO_RENDERING")));
    }
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("data/Textures")));
    QImage one(16, 16, QImage::Format_RGB32);
    one.fill(QColor(40, 160, 220));
    QVERIFY(writeImage(QStringLiteral("One.png"), one));
    QImage bright(16, 16, QImage::Format_RGB32);
    bright.fill(QColor(200, 120, 60));
    QVERIFY(writeImage(QStringLiteral("Bright.png"), bright));
    // Left half black, right half white; left half clear, right half opaque.
    QImage stripes(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            stripes.setPixelColor(x, y, x < 32 ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 255));
        }
    }
    QVERIFY(writeImage(QStringLiteral("Stripes.png"), stripes));

    // Without a context the command says so, and everything below would only repeat it.
    const Run probe = preview(material("", link(1), "", constant(1, 1, 0, 0)), {});
    // Only exit code 2 together with that message counts as having nothing to draw with. Any other
    // failure falls through so that the tests themselves report it.
    if (probe.exitCode == 2 && probe.errors.contains(QLatin1String("no OpenGL or Vulkan"))) {
        QSKIP(qPrintable(QStringLiteral("nothing to draw with here: ") + probe.errors));
    }
}

bool TestPreviewRender::writeImage(const QString &name, const QImage &image)
{
    // Fixture textures go under data/Textures, which is the folder passed as --data by preview().
    return image.save(m_folder.filePath(QStringLiteral("data/Textures/") + name));
}

// Writes bytes to a fresh m<N>._xmat and renders it to m<N>.png at 256 pixels. The static counter
// keeps the names distinct across calls, so a stale picture from an earlier run is never read
// back.
Run TestPreviewRender::preview(const std::string &bytes, const QStringList &options,
                               const QString &config)
{
    static int count = 0;
    const QString input = m_folder.filePath(QStringLiteral("m%1._xmat").arg(++count));
    const QString output = m_folder.filePath(QStringLiteral("m%1.png").arg(count));
    QFile file(input);
    // A failed open leaves no input file behind, and the command's own complaint then shows up in
    // run.errors.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes.data(), qint64(bytes.size()));
        file.close();
    }
    QProcess process;
    process.setProgram(QStringLiteral(GLAZEWRIGHT_CLI));
    QStringList arguments{QStringLiteral("preview"), input, output, QStringLiteral("--size"),
                          QStringLiteral("256")};
    // Without config the fixture folder is passed with --data. With config, XDG_CONFIG_HOME is
    // pointed at that folder so the command finds its settings only there.
    if (config.isEmpty()) {
        arguments << QStringLiteral("--data") << m_folder.filePath(QStringLiteral("data"));
    } else {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        process.setProcessEnvironment(environment);
    }
    // Test options are appended after the fixed preview, input, output and --size arguments.
    process.setArguments(arguments + options);
    process.start();
    Run run;
    // Two-minute limit. On timeout the process is killed and waited for before returning, leaving
    // exitCode at -1.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("did not finish");
        return run;
    }
    // A crash reports -2 so it cannot be mistaken for any exit code the command chose itself.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    // Reading a file that was never written gives a null QImage, which the size and pixel checks
    // then catch.
    run.image = QImage(output);
    return run;
}

void TestPreviewRender::colours_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QColor>("centre");

    auto row = [](const char *name, const std::string &file, const QColor &centre) {
        // Fixtures are std::string, so they go in as QByteArray, a type the QTest columns can
        // hold.
        QTest::newRow(name) << QByteArray(file.data(), qsizetype(file.size())) << centre;
    };
    row("constant red", material("", link(1), "", constant(1, 1, 0, 0)), QColor(255, 0, 0));
    row("texture of one colour", material("", link(1), "", sampler(1, "Textures/One.png")),
        QColor(40, 160, 220));
    // As the game names it: the other case of letters, and below the data folder's Textures.
    row("texture through the data folders' index",
        material("", link(1), "", sampler(1, "one.PNG")), QColor(40, 160, 220));
    // Bright.png is (200, 120, 60) and the constant is 0.5 in every channel, so the product is
    // (100, 60, 30).
    row("grey constant halves a texture",
        material("", link(3), "",
                 sampler(1, "Textures/Bright.png") + constant(2, 0.5f, 0.5f, 0.5f) +
                     multiply(3, 1, 2)),
        QColor(100, 60, 30));
}

void TestPreviewRender::colours()
{
    QFETCH(QByteArray, file);
    QFETCH(QColor, centre);
    // No extra options, so each row is drawn with the default mesh at 256 by 256.
    const Run run = preview(file.toStdString(), {});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(run.image.size(), QSize(256, 256));
    const QColor actual = run.image.pixelColor(128, 128);
    // The centre pixel (128, 128) must be within 10 of the row's colour in every channel.
    QVERIFY2(near(actual, centre, 10), qPrintable(text(actual)));
    // The corner is the checkerboard behind the sphere.
    const QColor corner = run.image.pixelColor(3, 3);
    // A checkerboard square is grey with equal channels and brighter than 100, so a dark or tinted
    // background fails here.
    QVERIFY2(corner.red() == corner.green() && corner.green() == corner.blue() &&
                 corner.red() > 100,
             qPrintable(text(corner)));
}

void TestPreviewRender::dataFoldersFromTheEditorsSettings()
{
    // Without --data the textures are looked for where the editor looks, as lint does.
    const std::string file = material("", link(1), "", sampler(1, "Textures/One.png"));
    QTemporaryDir config;
    // First with an empty config folder. There are no settings, so One.png is not found and the
    // centre must differ from its colour, while the run still exits 0.
    const Run unset = preview(file, {}, config.path());
    QVERIFY2(unset.exitCode == 0, qPrintable(unset.errors));
    QVERIFY2(!near(unset.image.pixelColor(128, 128), QColor(40, 160, 220), 10),
             qPrintable(text(unset.image.pixelColor(128, 128))));

    // The settings file names the fixture data folder under dataFolders/extraFolders. After that,
    // the same material renders One.png's colour.
    QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("Fennwick"))));
    QFile settings(config.filePath(QStringLiteral("Fennwick/Glazewright Varor.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[dataFolders]\nextraFolders=" +
                   m_folder.filePath(QStringLiteral("data")).toUtf8() + "\n");
    settings.close();
    const Run run = preview(file, {}, config.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(near(run.image.pixelColor(128, 128), QColor(40, 160, 220), 10),
             qPrintable(text(run.image.pixelColor(128, 128))));
}

void TestPreviewRender::scrollerMoves()
{
    // Half a texture a second: after a second the stripes have changed places.
    const std::string file =
        material("", link(1), "", sampler(1, "Textures/Stripes.png", 2) + scroller(2, 0.5f));
    // Both renders use the plane mesh and differ only in --time, given in seconds.
    const QStringList plane{QStringLiteral("--mesh"), QStringLiteral("plane")};
    const Run early =
        preview(file, plane + QStringList{QStringLiteral("--time"), QStringLiteral("0")});
    const Run late =
        preview(file, plane + QStringList{QStringLiteral("--time"), QStringLiteral("1")});
    QVERIFY2(early.exitCode == 0 && late.exitCode == 0, qPrintable(early.errors + late.errors));
    // x = 80 and x = 176 lie on either side of the centre column. Each must start near pure black
    // or white within 30, and its red must change by more than 200 between the two times.
    for (const int x : {80, 176}) {
        const QColor before = early.image.pixelColor(x, 128);
        const QColor after = late.image.pixelColor(x, 128);
        QVERIFY2(near(before, Qt::black, 30) || near(before, Qt::white, 30),
                 qPrintable(text(before)));
        QVERIFY2(std::abs(before.red() - after.red()) > 200,
                 qPrintable(text(before) + QStringLiteral(" then ") + text(after)));
    }
}

void TestPreviewRender::maskedCutsHoles()
{
    // Red where the stripes are opaque; where they are clear, the checkerboard shows.
    const std::string file =
        material("property BlendMode \"bTPropertyContainer<enum eEShaderMaterialBlendMode>\" { u16 "
                 "Version 1 u32 Value 1 } property MaskReference char { char 128 }",
                 link(1), link(2, 4), constant(1, 1, 0, 0) + sampler(2, "Textures/Stripes.png"));
    const Run run = preview(file, {QStringLiteral("--mesh"), QStringLiteral("plane")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const QColor left = run.image.pixelColor(80, 128);
    const QColor right = run.image.pixelColor(176, 128);
    const bool leftRed = near(left, QColor(255, 0, 0), 10);
    const bool rightRed = near(right, QColor(255, 0, 0), 10);
    // Exactly one side must be red; the check accepts either side as the red one.
    QVERIFY2(leftRed != rightRed, qPrintable(text(left) + QLatin1Char(' ') + text(right)));
    const QColor hole = leftRed ? right : left;
    // The hole shows the grey checkerboard, so its three channels must be equal.
    QVERIFY2(hole.red() == hole.green() && hole.green() == hole.blue(), qPrintable(text(hole)));
}

void TestPreviewRender::missingTexture()
{
    const Run run = preview(material("", link(1), "", sampler(1, "Textures/Nowhere.dds")),
                            {QStringLiteral("--mesh"), QStringLiteral("plane")});
    // A missing texture is a warning, not a failure: exit 0, a message naming the path, and the
    // magenta and black check drawn in its place.
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QLatin1String("texture not found: Textures/Nowhere.dds")),
             qPrintable(run.errors));
    int magenta = 0;
    int black = 0;
    // Samples every fourth pixel over the central 128 by 128 square, 32 × 32 = 1024 points. More
    // than 200 each of magenta and black within 40 shows that both colours of the check cover the
    // plane.
    for (int y = 64; y < 192; y += 4) {
        for (int x = 64; x < 192; x += 4) {
            const QColor color = run.image.pixelColor(x, y);
            magenta += near(color, QColor(255, 0, 255), 40);
            black += near(color, QColor(0, 0, 0), 40);
        }
    }
    QVERIFY2(magenta > 200 && black > 200,
             qPrintable(QStringLiteral("%1 magenta, %2 black").arg(magenta).arg(black)));
}

void TestPreviewRender::errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // A readable material from the source tree, so that in each row only the argument under test
    // is at fault. Usage errors expect 64, and the unreadable input expects 2.
    const QString source = QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat");
    QTest::newRow("unreadable file")
        << QStringList{QStringLiteral("/nonexistent/a._xmat"), QStringLiteral("out.png")} << 2
        << "/nonexistent/a._xmat";
    QTest::newRow("not a png") << QStringList{source, QStringLiteral("out.jpg")} << 64
                               << "writes a .png";
    QTest::newRow("unknown mesh") << QStringList{source, QStringLiteral("out.png"),
                                                 QStringLiteral("--mesh"), QStringLiteral("torus")}
                                  << 64 << "--mesh takes";
    QTest::newRow("size too large")
        << QStringList{source, QStringLiteral("out.png"), QStringLiteral("--size"),
                       QStringLiteral("100000")}
        << 64 << "--size takes";
    QTest::newRow("time not a number")
        << QStringList{source, QStringLiteral("out.png"), QStringLiteral("--time"),
                       QStringLiteral("soon")}
        << 64 << "--time takes";
    QTest::newRow("no output") << QStringList{source} << 64 << "takes FILE and OUT.png";
}

void TestPreviewRender::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QProcess process;
    // Running inside m_folder makes the relative out.png land there, so the last check proves no
    // picture was written on failure.
    process.setWorkingDirectory(m_folder.path());
    process.start(QStringLiteral(GLAZEWRIGHT_CLI),
                  QStringList{QStringLiteral("preview")} + arguments);
    // A hang past two minutes fails the row here instead of blocking the suite.
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("out.png"))));
}

void TestPreviewRender::noContext()
{
    // No display and no Vulkan driver: the reason, exit 2 and no picture.
    QProcess process;
    // Both display variables are removed and the offscreen platform is forced, so no window system
    // is available. Both Vulkan driver-list variables point at a file that does not exist.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VK_ICD_FILENAMES"), QStringLiteral("/nonexistent.json"));
    environment.insert(QStringLiteral("VK_DRIVER_FILES"), QStringLiteral("/nonexistent.json"));
    process.setProcessEnvironment(environment);
    const QString output = m_folder.filePath(QStringLiteral("none.png"));
    process.start(QStringLiteral(GLAZEWRIGHT_CLI),
                  {QStringLiteral("preview"),
                   QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"), output});
    QVERIFY(process.waitForFinished(120000));
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    // The exit code, the reason and the absent output are all checked, so a run that drew anyway
    // fails.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(errors.contains(QLatin1String("no OpenGL or Vulkan")), qPrintable(errors));
    QVERIFY(!QFile::exists(output));
}

QTEST_GUILESS_MAIN(TestPreviewRender)
#include "tst_previewrender.moc"
