// SPDX-License-Identifier: GPL-3.0-or-later
// `glazewright-cli arrange` on every example: no two nodes overlap, every link runs from left
// to right, nothing but the layout rectangles changed, and a duplicate made afterwards lands
// over no other node. Bad arguments and files give clear exit codes and write nothing.
#include "GraphLayout.h"
#include "MaterialDocument.h"
#include "MaterialShape.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "xmatFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Outcome of one run of the tool: exitCode stays -1 when the run timed out and was killed, and
// becomes -2 when the process did not exit normally, so neither case can match an expected 0, 2 or
// 64.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool built at GLAZEWRIGHT_CLI and waits up to 60 seconds; on timeout it kills the
// process and returns the default Run with empty output, so a hang fails the exit-code comparison
// instead of blocking the whole test.
Run runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(GLAZEWRIGHT_CLI), arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Whole contents of path, or an empty array when it cannot be opened, so a missing file never
// equals non-empty expected bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Serialized bytes of the document as it stands in memory, after any undo-stack edits; an empty
// array when writing fails.
QByteArray bytesOf(const MaterialDocument &document)
{
    std::string bytes;
    QString error;
    return document.writeToMemory(bytes, &error) ? QByteArray::fromStdString(bytes)
                                                 : QByteArray();
}

// "" when no two of the drawn nodes overlap, else which do.
QString overlaps(const std::vector<GraphRect> &rects)
{
    // Tests each unordered pair once, because b starts after a: n rectangles take n*(n-1)/2
    // checks, e.g. 8 nodes take 28. Only the first overlapping pair found is named.
    for (std::size_t a = 0; a < rects.size(); ++a) {
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            if (rects[a].intersects(rects[b])) {
                return QStringLiteral("nodes %1 and %2 overlap").arg(a).arg(b);
            }
        }
    }
    return QString();
}

} // namespace

class GraphArrangeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrangesEveryExample_data();
    void arrangesEveryExample();
    void failures_data();
    void failures();

private:
    // Output folder shared by every row of both tests; it and its contents are deleted when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void GraphArrangeTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void GraphArrangeTest::arrangesEveryExample_data()
{
    QTest::addColumn<QString>("example");
    const QStringList examples = QDir(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples"))
                                     .entryList({QStringLiteral("*._xmat")}, QDir::Files);
    // An empty examples folder fails here rather than letting the data-driven test pass with no
    // rows.
    QVERIFY(!examples.isEmpty());
    for (const QString &example : examples) {
        QTest::newRow(qPrintable(example)) << example;
    }
}

void GraphArrangeTest::arrangesEveryExample()
{
    QFETCH(QString, example);
    const QString in = QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/") + example;
    const QString out = m_dir.filePath(example);
    // Removed first so that an output left by an earlier run cannot pass the checks below if the
    // tool writes nothing.
    QFile::remove(out);
    const Run run = runCli({QStringLiteral("arrange"), in, QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(": arranged"), run.out.constData());

    QString error;
    // The untouched example is opened too; its layouts and bytes are compared against the arranged
    // copy at the end. Both opens share error, so the message shown is from the later failure.
    const std::unique_ptr<MaterialDocument> original = MaterialDocument::open(FilePath(in), &error);
    const std::unique_ptr<MaterialDocument> arranged =
        MaterialDocument::open(FilePath(out), &error);
    QVERIFY2(original && arranged, qPrintable(error));
    const ShaderGraph graph = ShaderGraph::extract(arranged->file());
    const std::vector<GraphRect> rects = drawnRects(graph);
    QCOMPARE(overlaps(rects), QString());
    // Each link's source rectangle must end strictly left of its target's start; edge.from and
    // edge.to are used directly as indices into rects.
    for (const GraphEdge &edge : graph.edges) {
        const GraphRect &from = rects[std::size_t(edge.from)];
        const GraphRect &to = rects[std::size_t(edge.to)];
        QVERIFY2(from.x + from.width < to.x,
                 qPrintable(QStringLiteral("link %1 -> %2").arg(edge.from).arg(edge.to)));
    }

    // Arranged again, nothing moves.
    const Run again = runCli({QStringLiteral("arrange"), out});
    // Without -o the tool rewrites the file in place; a second arrange of its own output must
    // report unchanged, so arranging is stable.
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains(": unchanged"), again.out.constData());

    // A duplicate of each element in the arranged material covers no other node.
    const std::optional<ModelList> list = ModelList::shaderElements(arranged->file());
    QVERIFY(list);
    const QByteArray arrangedBytes = bytesOf(*arranged);
    // Each duplicate is undone before the next one, so every element is tested against the
    // arranged layout alone; the byte comparison after the loop shows the undos restored it
    // exactly.
    for (int element = 0; element < graph.elementCount(); ++element) {
        QVERIFY(shape::duplicateElements(*arranged, *list, {element}, &error));
        QCOMPARE(overlaps(drawnRects(ShaderGraph::extract(arranged->file()))), QString());
        arranged->undoStack()->undo();
    }
    QCOMPARE(bytesOf(*arranged), arrangedBytes);

    // Nothing but the layouts changed: with the old rectangles put back, the bytes are the
    // example's.
    const ShaderGraph old = ShaderGraph::extract(original->file());
    QCOMPARE(old.nodes.size(), graph.nodes.size());
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        // base is a pointer, so assigning through it changes the arranged document even though
        // graph is const; nodes without a base carry no layout and are skipped.
        if (graph.nodes[i].base) {
            graph.nodes[i].base->EditorLayout = old.nodes[i].base->EditorLayout;
        }
    }
    QCOMPARE(bytesOf(*arranged), readAll(in));
}

void GraphArrangeTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments"); // @ stands for the temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Usage errors exit with 64 and file errors with 2; each message must appear in standard
    // error.
    QTest::newRow("no FILE") << QStringList{"arrange"} << 64 << "arrange takes one or more FILEs";
    QTest::newRow("-o with two files")
        << QStringList{"arrange", "@/a._xmat", "@/b._xmat", "-o", "@/out._xmat"} << 64
        << "-o OUT takes one FILE";
    QTest::newRow("missing FILE") << QStringList{"arrange", "@/none._xmat", "-o", "@/out._xmat"}
                                  << 2 << "none._xmat";
    QTest::newRow("damaged FILE") << QStringList{"arrange", "@/short._xmat", "-o", "@/out._xmat"}
                                  << 2 << "short._xmat";
}

void GraphArrangeTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // short._xmat is rewritten before every row as the first 300 bytes of typical._xmat, a file
    // cut short for the damaged-FILE row; its bytes are kept to show the tool left it untouched.
    QFile shortFile(m_dir.filePath(QStringLiteral("short._xmat")));
    QVERIFY(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(readAll(QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat")).left(300));
    shortFile.close();
    const QByteArray damaged = readAll(shortFile.fileName());
    // Each '@' becomes the temporary folder's path, so the rows name files there without knowing
    // where it is.
    for (QString &argument : arguments) {
        argument.replace(QLatin1Char('@'), m_dir.path());
    }
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message.toLocal8Bit()), run.err.constData());
    // No row may leave out._xmat behind; it is checked after every row, so a leftover from any
    // earlier row fails here as well.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("out._xmat"))));
    QCOMPARE(readAll(shortFile.fileName()), damaged);
}

QTEST_GUILESS_MAIN(GraphArrangeTest)
#include "tst_grapharrange.moc"
