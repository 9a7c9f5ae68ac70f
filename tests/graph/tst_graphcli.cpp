// SPDX-License-Identifier: GPL-3.0-or-later
// `glazewright-cli graph`: the Graphviz text is the extraction's, the pictures show every
// node and label and need no display, and bad arguments or files give clear exit codes
// without leaving a file behind.
#include "GraphDot.h"
#include "ShaderGraph.h"
#include "vxFileStream.h"
#include "xmatFile.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The one example every test here runs the tool on and compares against.
const QString Typical = QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat");

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool with no display of any kind in its environment.
Run runCli(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these three variables removed the tool cannot reach a display server or be given a
    // platform plugin, so picture output must work headless.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GLAZEWRIGHT_CLI), arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        return run;
    }
    // Only a normal exit carries an exit code; -2 marks a crash and differs from the expected 0, 2
    // and 64.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Whole contents of path, or an empty array when it cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class GraphCliTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dotIsTheExtraction();
    void picturesShowEveryNodeAndLabel_data();
    void picturesShowEveryNodeAndLabel();
    void failures_data();
    void failures();

private:
    QTemporaryDir m_dir;
    // Reference extraction of typical._xmat, computed once in initTestCase and compared with what
    // the tool writes.
    ShaderGraph m_graph;
    // Kept as a member so the file read in initTestCase lives as long as m_graph, which was
    // extracted from it.
    std::unique_ptr<vxDummyClass::xmatFile> m_file;
};

void GraphCliTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray bytes = readAll(Typical);
    vxInFileStream stream;
    // The example is read through an in-memory stream with a 200000-byte buffer, the same way the
    // tool's results are then judged.
    QVERIFY(stream.openMemory("typical", std::string(bytes.constData(), std::size_t(bytes.size())),
                              200000));
    m_file = std::make_unique<vxDummyClass::xmatFile>();
    m_file->read(stream);
    m_graph = ShaderGraph::extract(*m_file);
    // Eight nodes pins the example, so a changed fixture fails here instead of in confusing counts
    // later.
    QCOMPARE(m_graph.nodes.size(), std::size_t(8));
}

void GraphCliTest::dotIsTheExtraction()
{
    const QString out = m_dir.filePath(QStringLiteral("typical.dot"));
    // A .dot OUT yields Graphviz text; a successful run prints nothing on standard output.
    const Run run = runCli({QStringLiteral("graph"), Typical, out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.isEmpty());
    const QByteArray dot = readAll(out);
    // The file must equal graphToDot of the same extraction, character for character.
    QCOMPARE(QString::fromLatin1(dot), QString::fromStdString(graphToDot(m_graph)));

    // One line per node and per edge, as a script reading it would count them.
    int nodeLines = 0;
    QStringList edges;
    // Any line holding " -> " is an edge, kept only up to " [", e.g. "e0 -> shader [label=...];"
    // becomes "e0 -> shader"; a line with no " [" keeps all of it since indexOf gives -1. Node
    // lines are the shader's or an 'e'-named line carrying a label.
    for (const QByteArray &line : dot.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.contains(" -> ")) {
            edges << QString::fromLatin1(trimmed.left(trimmed.indexOf(" [")));
        } else if (trimmed.startsWith("shader [") ||
                   (trimmed.startsWith('e') && trimmed.contains(" [label="))) {
            ++nodeLines;
        }
    }
    QCOMPARE(nodeLines, int(m_graph.nodes.size()));
    QStringList expected;
    // Expected edges in the extraction's order, so the order of edge lines is checked as well as
    // their set.
    for (const GraphEdge &edge : m_graph.edges) {
        expected << QString::fromStdString(dotNodeName(m_graph, edge.from) + " -> " +
                                           dotNodeName(m_graph, edge.to));
    }
    QCOMPARE(edges, expected);
}

void GraphCliTest::picturesShowEveryNodeAndLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("svg") << "typical.svg";
    QTest::newRow("png") << "typical.png";
    // The extension is matched regardless of case; this row is checked as SVG text below.
    QTest::newRow("upper-case extension") << "typical.SVG";
}

void GraphCliTest::picturesShowEveryNodeAndLabel()
{
    QFETCH(QString, name);
    const QString out = m_dir.filePath(name);
    const Run run = runCli({QStringLiteral("graph"), Typical, out});
    QCOMPARE(run.exitCode, 0);
    const QByteArray bytes = readAll(out);
    // Only a lower-case ".png" name takes this branch; every other row, including ".SVG", is
    // checked as SVG text.
    if (name.endsWith(QLatin1String(".png"))) {
        const QImage image = QImage::fromData(bytes, "PNG");
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 1000);
        // Not blank: the nodes' title bars are dark.
        int dark = 0;
        // Samples every fourth pixel in each direction, one in sixteen; e.g. a 1200 by 800 image
        // gives 300*200 = 60000 samples, and more than 100 of them must have grey below 120.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                dark += qGray(image.pixel(x, y)) < 120;
            }
        }
        QVERIFY(dark > 100);
        return;
    }
    QVERIFY(bytes.startsWith("<?xml"));
    // Each node's class name and each edge's label must appear somewhere in the SVG text.
    for (const GraphNode &node : m_graph.nodes) {
        QVERIFY2(bytes.contains(QByteArray::fromStdString(node.className)), node.className.c_str());
    }
    for (const GraphEdge &edge : m_graph.edges) {
        QVERIFY2(bytes.contains(QByteArray::fromStdString(edge.label)), edge.label.c_str());
    }
}

void GraphCliTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments"); // OUT is taken inside the temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Usage errors exit with 64, file and write errors with 2.
    QTest::newRow("no OUT") << QStringList{"graph", Typical} << 64 << "graph takes FILE and OUT";
    QTest::newRow("unknown extension")
        << QStringList{"graph", Typical, "@/graph.txt"} << 64 << "graph writes .dot, .svg or .png";
    QTest::newRow("missing FILE") << QStringList{"graph", "@/none._xmat", "@/graph.dot"} << 2
                                  << "Unable to open";
    QTest::newRow("damaged FILE") << QStringList{"graph", "@/short._xmat", "@/graph.svg"} << 2
                                  << "short._xmat: ";
    // OUT in a folder that does not exist cannot be created and must fail with exit 2.
    QTest::newRow("missing folder")
        << QStringList{"graph", Typical, "@/missing/graph.png"} << 2 << "graph.png: ";
    // taken.dot is created as a folder in failures(), so writing OUT at that path must fail.
    QTest::newRow("folder in OUT's place")
        << QStringList{"graph", Typical, "@/taken.dot"} << 2 << "taken.dot: ";
}

void GraphCliTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFile shortFile(m_dir.filePath(QStringLiteral("short._xmat")));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(readAll(Typical).left(300));
    shortFile.close();
    // mkpath also succeeds when the folder is already there, so every row can make it.
    QDir(m_dir.path()).mkpath(QStringLiteral("taken.dot"));

    for (QString &argument : arguments) {
        // Each '@' becomes the temporary folder's path.
        argument.replace(QLatin1Char('@'), m_dir.path());
    }
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toLocal8Bit()), run.err.constData());
    // With three arguments the third is OUT, which must not exist after a failure; taken.dot is
    // skipped because it exists on purpose as a folder. The two-argument row has no OUT to check.
    if (arguments.size() == 3 && !arguments[2].endsWith(QLatin1String("taken.dot"))) {
        QVERIFY(!QFile::exists(arguments[2]));
    }
    // The tool must neither remove nor replace the folder standing in OUT's place.
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("taken.dot"))).isDir());
}

QTEST_GUILESS_MAIN(GraphCliTest)
#include "tst_graphcli.moc"
