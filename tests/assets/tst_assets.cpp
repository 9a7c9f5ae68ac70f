// SPDX-License-Identifier: GPL-3.0-or-later
// The game's files: data folders from the settings, texture paths that resolve (either
// separator, any case, the Textures folder), unsafe paths, folders that are missing,
// image decoding of every format our generator writes, bad and huge images, and the
// thumbnail cache.
#include "AssetIndex.h"
#include "DataFolders.h"
#include "DdsImage.h"
#include "DecodedImageStore.h"
#include "ImageDecoder.h"
#include "TextureMaker.h"
#include "ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace assets;

namespace {

// Writes the given bytes to a file, creating any missing parent folders first; the default single
// byte gives a non-empty file. A failed open is recorded by QVERIFY, which returns from this
// helper only, so the calling test carries on.
void touch(const QString &path, const QByteArray &bytes = QByteArrayLiteral("x"))
{
    // Making the whole parent chain lets one call place a file several folders deep, as in
    // Textures/Sky/Clouds.DDS, without creating each folder in turn.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // QFile opened WriteOnly truncates, so calling touch again on an existing path replaces its
    // contents. decodedImageStore relies on this to change a file's size.
    file.write(bytes);
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b, bool alpha)
{
    // Walks the size of a, so b must be at least as large. Example: p = (10, 20, 30, 255) and q =
    // (12, 20, 25, 0) give 5 without alpha and 255 with it.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            // Alpha is counted only when the format under test keeps it; otherwise a dropped alpha
            // channel would swamp the colour difference.
            if (alpha) {
                largest = std::max(largest, std::abs(qAlpha(p) - qAlpha(q)));
            }
        }
    }
    return largest;
}

} // namespace

// QtTest runs initTestCase once, then each private slot in declaration order. A slot with a _data
// partner runs once per row that the partner adds. The folders built in m_dir are shared by every
// test, and the files written by the decode tests also land there.
class tst_Assets : public QObject
{
    Q_OBJECT

private slots:
    // Builds the game and mod trees that the index and resolution tests search.
    void initTestCase();

    void dataFoldersFromSettings();
    void gameDataFolder();

    void normalize_data();
    void normalize();

    void resolve_data();
    void resolve();
    // The same rules when nothing is listed beforehand and each path is looked up on disk.
    void resolveLookingUp_data() { resolve_data(); }
    void resolveLookingUp();
    void laterFoldersAreShadowed();
    void missingFolderReportedOnceAndSkipped();
    void filesByName();

    void texturePathFor_data();
    void texturePathFor();

    void decodeGenerated_data();
    void decodeGenerated();
    void thumbnailFromSmallLevel();
    void thumbnailWithoutLevels_data();
    void thumbnailWithoutLevels();

    void badImages_data();
    void badImages();
    void unreadableFiles_data();
    void unreadableFiles();

    void thumbnailCache();
    void decodedImageStore();

private:
    // Removed with its contents when the test object is destroyed, so nothing written here
    // outlives the run.
    QTemporaryDir m_dir;
    // A game install root whose searchable data lives under data/common.
    QString m_game;
    // An extra data folder, searched on its own without data/common.
    QString m_mod;
};

void tst_Assets::initTestCase()
{
    // Test mode redirects the standard locations to test-only folders, so the run never reads or
    // writes the user's real settings or caches.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // These are only paths; the folders are created by the touch calls below.
    m_game = m_dir.filePath(QStringLiteral("Kelmora"));
    m_mod = m_dir.filePath(QStringLiteral("mod"));
    // A material file that is not an image, used to check that imageFiles leaves it out.
    touch(m_game + QStringLiteral("/data/common/materials/stone._xmat"));
    // The mixed-case name and the upper-case extension on the next line give the case-insensitive
    // lookups something to match against.
    touch(m_game + QStringLiteral("/data/common/Textures/Stone_Quarry_Diffuse.dds"));
    touch(m_game + QStringLiteral("/data/common/Textures/Sky/Clouds.DDS"));
    // Shared.dds exists in both trees with different contents, "game" here and "mod" below.
    // Reading the resolved file then shows which folder won.
    touch(m_game + QStringLiteral("/data/common/Textures/Shared.dds"), "game");
    // The same name appears twice under one root, so filesNamed must return both files.
    touch(m_game + QStringLiteral("/data/common/Textures/Duplicate.dds"));
    touch(m_game + QStringLiteral("/data/common/other/Duplicate.dds"));
    touch(m_mod + QStringLiteral("/Textures/Shared.dds"), "mod");
    touch(m_mod + QStringLiteral("/Textures/Mod/Leaves.tga"));
    // A real non-image file, used as the target of the escaping paths and as a "folder" that is
    // really a file.
    touch(m_mod + QStringLiteral("/notes.txt"));
}

// Checks how the folder list round-trips through two INI files: the program's own settings and the
// shared ones that hold the installer's game folder.
void tst_Assets::dataFoldersFromSettings()
{
    // The settings files live in their own temporary folder, so each run starts with empty
    // settings.
    QTemporaryDir settingsDir;
    QSettings program(settingsDir.filePath(QStringLiteral("program.ini")), QSettings::IniFormat);
    QSettings shared(settingsDir.filePath(QStringLiteral("shared.ini")), QSettings::IniFormat);
    // The shared value uses backslashes; the load below is expected to return it with forward
    // slashes.
    shared.setValue(QStringLiteral("KelmoraDir"), QStringLiteral("C:\\Games\\Kelmora"));

    // Nothing of our own yet: the installer's folder.
    DataFolders folders = DataFolders::load(program, shared);
    QCOMPARE(folders.gameFolder, QStringLiteral("C:/Games/Kelmora"));
    QVERIFY(folders.extraFolders.isEmpty());

    folders.gameFolder = m_game;
    // The three extras are a folder, the same folder with a trailing slash, and a blank entry.
    // After saving and loading, only one entry may remain.
    folders.extraFolders = {m_mod, m_mod + QStringLiteral("/"), QStringLiteral("  ")};
    folders.save(program);
    const DataFolders loaded = DataFolders::load(program, shared);
    QCOMPARE(loaded.gameFolder, m_game);
    // Cleaned and without repeats or blanks.
    QCOMPARE(loaded.extraFolders, QStringList{m_mod});
    // The extra folders are searched first, then the game folder's data/common. This order decides
    // which copy wins when two folders hold the same name.
    QCOMPARE(loaded.searchFolders(), (QStringList{m_mod, m_game + QStringLiteral("/data/common")}));
    QCOMPARE(loaded.materialsFolder(), m_game + QStringLiteral("/data/common/materials"));
}

// A default DataFolders has no game folder, so it has no data folder and nothing to search.
void tst_Assets::gameDataFolder()
{
    DataFolders folders;
    QCOMPARE(folders.gameDataFolder(), QString());
    QVERIFY(folders.searchFolders().isEmpty());
    // A game folder without data/common is searched itself.
    folders.gameFolder = m_mod;
    QCOMPARE(folders.gameDataFolder(), m_mod);
    // Without data/common there is no materials folder, so the result is empty rather than a
    // guessed path.
    QCOMPARE(folders.materialsFolder(), QString());
}

// Each row gives a written path, the problem expected, and the key expected on success: lower
// case, forward slashes, no dot or doubled parts. Every row with a problem expects an empty key.
void tst_Assets::normalize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<PathProblem>("problem");
    QTest::addColumn<QString>("key");

    QTest::newRow("slash") << "Textures/Stone.dds" << PathProblem::None << "textures/stone.dds";
    QTest::newRow("backslash") << "Textures\\Sky\\Clouds.DDS" << PathProblem::None
                               << "textures/sky/clouds.dds";
    QTest::newRow("doubled and dot parts")
        << "Textures//./Stone.dds" << PathProblem::None << "textures/stone.dds";
    QTest::newRow("bare name") << "Stone.dds" << PathProblem::None << "stone.dds";
    QTest::newRow("empty") << "" << PathProblem::Empty << "";
    QTest::newRow("blank") << "   " << PathProblem::Empty << "";
    // Once the dot part and the separator are dropped, nothing is left, so this counts as Empty
    // rather than as a valid key.
    QTest::newRow("only separators") << "./" << PathProblem::Empty << "";
    QTest::newRow("absolute") << "/etc/passwd" << PathProblem::Absolute << "";
    QTest::newRow("absolute backslash") << "\\Windows\\x.dds" << PathProblem::Absolute << "";
    QTest::newRow("drive") << "C:\\Games\\x.dds" << PathProblem::DriveLetter << "";
    // A drive letter without a separator after it is still rejected as a drive letter.
    QTest::newRow("drive relative") << "d:x.dds" << PathProblem::DriveLetter << "";
    // The two ".." parts climb above the starting folder.
    QTest::newRow("parent") << "Textures/../../secret.dds" << PathProblem::ParentFolder << "";
    QTest::newRow("parent backslash") << "..\\x.dds" << PathProblem::ParentFolder << "";
    // A single part of 256 characters is too long even though the whole path is one name.
    QTest::newRow("long name") << QString(256, QLatin1Char('a')) << PathProblem::TooLong << "";
    // Each of 2100 slashes becomes "ab/", giving 6300 characters in short parts. Here the length
    // of the whole path is what fails, not any one part.
    QTest::newRow("long path")
        << QString(2100, QLatin1Char('/')).replace(QLatin1String("/"), QLatin1String("ab/"))
        << PathProblem::TooLong << "";
    // The explicit length of 3 keeps the embedded NUL that a plain string literal would end at.
    QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << PathProblem::BadCharacter << "";
}

void tst_Assets::normalize()
{
    QFETCH(QString, path);
    QFETCH(PathProblem, problem);
    QFETCH(QString, key);
    // Starting from a non-empty value proves that the key is overwritten, and emptied, even when
    // the path is rejected.
    QString got = QStringLiteral("stale");
    QCOMPARE(normalizeTexturePath(path, &got), problem);
    QCOMPARE(got, key);
    // Every problem has a message and None has none, so a caller can test the message for
    // emptiness instead of the enum.
    QCOMPARE(pathProblemText(problem).isEmpty(), problem == PathProblem::None);
}

// Each row is a texture path as a material might write it, the resolution state expected, and the
// file it must reach.
void tst_Assets::resolve_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Resolution::State>("state");
    QTest::addColumn<QString>("file"); // relative to the temporary folder

    const QString common = QStringLiteral("Kelmora/data/common/");
    QTest::newRow("as written") << "Textures/Stone_Quarry_Diffuse.dds" << Resolution::State::Found
                                << common + "Textures/Stone_Quarry_Diffuse.dds";
    QTest::newRow("other case, backslashes")
        << "TEXTURES\\sky\\clouds.dds" << Resolution::State::Found
        << common + "Textures/Sky/Clouds.DDS";
    // The leading Textures folder may be left out: Sky/Clouds.dds still reaches
    // Textures/Sky/Clouds.DDS.
    QTest::newRow("without the Textures folder")
        << "Sky/Clouds.dds" << Resolution::State::Found << common + "Textures/Sky/Clouds.DDS";
    // A bare file name is found by name alone, regardless of case.
    QTest::newRow("bare name") << "stone_quarry_diffuse.DDS" << Resolution::State::Found
                               << common + "Textures/Stone_Quarry_Diffuse.dds";
    QTest::newRow("mod file") << "Textures/Mod/Leaves.tga" << Resolution::State::Found
                              << "mod/Textures/Mod/Leaves.tga";
    QTest::newRow("missing") << "Textures/Nowhere.dds" << Resolution::State::NotFound << "";
    // A folder with a matching path is not a match; only files resolve.
    QTest::newRow("folder is no file") << "Textures/Sky" << Resolution::State::NotFound << "";
    // From the mod folder this path leads back to a real file, yet it is refused before any lookup
    // because it contains "..".
    QTest::newRow("escape") << "../mod/notes.txt" << Resolution::State::Unsafe << "";
    QTest::newRow("escape inside")
        << "Textures/../../../mod/notes.txt" << Resolution::State::Unsafe << "";
    // An absolute path is refused even when it names an existing file inside the temporary folder.
    QTest::newRow("absolute to a real file")
        << m_dir.filePath(QStringLiteral("mod/notes.txt")) << Resolution::State::Unsafe << "";
    // An empty path is Unsafe, not NotFound, matching the Empty problem of normalizeTexturePath.
    QTest::newRow("empty") << "" << Resolution::State::Unsafe << "";
}

void tst_Assets::resolve()
{
    QFETCH(QString, path);
    QFETCH(Resolution::State, state);
    QFETCH(QString, file);
    // Mod first, then the game's data, the same order searchFolders produces.
    const AssetIndex index = AssetIndex::build({m_mod, m_game + QStringLiteral("/data/common")});
    // Both folders exist, so building the index reports nothing.
    QVERIFY(index.problems().isEmpty());
    const Resolution resolution = index.resolve(path);
    QCOMPARE(resolution.state, state);
    // Every failed resolution must leave the file empty and give a reason to show.
    if (file.isEmpty()) {
        QVERIFY(resolution.file.isEmpty());
        QVERIFY(!resolution.reason.isEmpty());
    } else {
        // The resolved file carries the case found on disk. For example,
        // "TEXTURES\\sky\\clouds.dds" yields .../Textures/Sky/Clouds.DDS, compared after
        // cleanPath.
        QCOMPARE(resolution.file, QDir::cleanPath(m_dir.filePath(file)));
    }
}

void tst_Assets::resolveLookingUp()
{
    QFETCH(QString, path);
    QFETCH(Resolution::State, state);
    QFETCH(QString, file);
    // The third folder does not exist. It is dropped, leaving two, and since nothing is listed up
    // front the file count stays zero.
    const AssetIndex index = AssetIndex::lookingUp(
        {m_mod, m_game + QStringLiteral("/data/common"), m_dir.filePath(QStringLiteral("none"))});
    QCOMPARE(index.folders().size(), 2);
    QCOMPARE(index.fileCount(), 0);
    const Resolution resolution = index.resolve(path);
    QCOMPARE(resolution.state, state);
    if (file.isEmpty()) {
        QVERIFY(resolution.file.isEmpty());
        QVERIFY(!resolution.reason.isEmpty());
    } else {
        QCOMPARE(resolution.file, QDir::cleanPath(m_dir.filePath(file)));
    }
}

void tst_Assets::laterFoldersAreShadowed()
{
    const QString common = m_game + QStringLiteral("/data/common");
    // Each order is tried. The first folder in the list must win, which the file's contents
    // reveal.
    for (const bool modFirst : {true, false}) {
        const AssetIndex index =
            modFirst ? AssetIndex::build({m_mod, common}) : AssetIndex::build({common, m_mod});
        QFile file(index.resolve(QStringLiteral("Textures/Shared.dds")).file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), modFirst ? QByteArray("mod") : QByteArray("game"));
    }
}

void tst_Assets::missingFolderReportedOnceAndSkipped()
{
    const QString missing = m_dir.filePath(QStringLiteral("not-there"));
    const QString notAFolder = m_dir.filePath(QStringLiteral("mod/notes.txt"));
    // The missing folder is listed twice, with the mod folder and a plain file between the two.
    const AssetIndex index = AssetIndex::build({missing, m_mod, notAFolder, missing});
    // Only the real folder is kept for searching.
    QCOMPARE(index.folders(), QStringList{m_mod});
    // Three problems are expected for these four entries; the first two name the missing folder
    // and the file, in list order.
    QCOMPARE(index.problems().size(), 3);
    QVERIFY(index.problems()[0].startsWith(missing));
    QVERIFY(index.problems()[1].startsWith(notAFolder));
    // The skipped entries do not stop the remaining folder from being searched.
    QVERIFY(index.resolve(QStringLiteral("Textures/Mod/Leaves.tga")).found());

    // Nothing to search at all: every path is not found, and says why.
    const AssetIndex empty = AssetIndex::build({});
    const Resolution resolution = empty.resolve(QStringLiteral("Textures/Shared.dds"));
    QCOMPARE(resolution.state, Resolution::State::NotFound);
    QVERIFY(!resolution.reason.isEmpty());

    // A limit on the files looked at is said, not silently applied.
    const AssetIndex limited = AssetIndex::build({m_mod}, 1);
    QCOMPARE(limited.fileCount(), 1);
    QCOMPARE(limited.problems().size(), 1);
}

void tst_Assets::filesByName()
{
    const AssetIndex index = AssetIndex::build({m_mod, m_game + QStringLiteral("/data/common")});
    // Names match regardless of case, and both Duplicate.dds files under data/common are returned.
    QCOMPARE(index.filesNamed(QStringLiteral("DUPLICATE.dds")).size(), 2);
    // The mod copy comes first because the mod folder is searched first.
    QCOMPARE(index.filesNamed(QStringLiteral("shared.dds")).first(),
             m_mod + QStringLiteral("/Textures/Shared.dds"));
    QVERIFY(index.filesNamed(QStringLiteral("nothing.dds")).isEmpty());
    // Only image files are listed: the tga is in, while the text file and the material file are
    // out.
    const QStringList images = index.imageFiles();
    QVERIFY(images.contains(m_mod + QStringLiteral("/Textures/Mod/Leaves.tga")));
    QVERIFY(!images.contains(m_mod + QStringLiteral("/notes.txt")));
    QVERIFY(!images.contains(m_game + QStringLiteral("/data/common/materials/stone._xmat")));
}

// Each row gives a file, the paths already written beside it, and the texture path to write. The
// new path follows the others' separator and their choice to keep or drop the Textures folder.
void tst_Assets::texturePathFor_data()
{
    QTest::addColumn<QString>("file"); // relative to the temporary folder
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("expected");

    const QString clouds = QStringLiteral("Kelmora/data/common/Textures/Sky/Clouds.DDS");
    QTest::newRow("no others") << clouds << QStringList() << "Textures/Sky/Clouds.DDS";
    QTest::newRow("others with slashes")
        << clouds << QStringList{"Textures/A.dds", "Textures/B.dds"} << "Textures/Sky/Clouds.DDS";
    // When the others use backslashes, the new path uses them too.
    QTest::newRow("others with backslashes")
        << clouds << QStringList{"Textures\\A.dds", "Textures\\Sub\\B.dds"}
        << "Textures\\Sky\\Clouds.DDS";
    // When the others leave out Textures, so does the new path, which still resolves through the
    // Textures fallback.
    QTest::newRow("others leave out Textures")
        << clouds << QStringList{"A.dds", "Sub/B.dds"} << "Sky/Clouds.DDS";
    // The others' lower case does not carry over; the file's own case is kept.
    QTest::newRow("mod folder") << "mod/Textures/Mod/Leaves.tga" << QStringList{"textures/x.dds"}
                                << "Textures/Mod/Leaves.tga";
    // A file under no search folder gets no path at all.
    QTest::newRow("outside every folder") << "outside.dds" << QStringList() << "";
}

void tst_Assets::texturePathFor()
{
    QFETCH(QString, file);
    QFETCH(QStringList, others);
    QFETCH(QString, expected);
    const AssetIndex index = AssetIndex::build({m_mod, m_game + QStringLiteral("/data/common")});
    const QString path = index.texturePathFor(m_dir.filePath(file), others);
    QCOMPARE(path, expected);
    // A non-empty path must round-trip: resolving it has to reach the very file it was made for.
    if (!expected.isEmpty()) {
        // What is written resolves back to the file.
        QCOMPARE(index.resolve(path).file, QDir::cleanPath(m_dir.filePath(file)));
    }
}

// Each row names either an image file with a suffix or, without a dot, a DDS format written to
// "<name>.dds". It also gives the decoder's reported format name, the largest channel error
// allowed, and how alpha and grey are treated.
void tst_Assets::decodeGenerated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("tolerance"); // largest channel difference from the source
    QTest::addColumn<bool>("alpha");    // whether alpha is kept
    QTest::addColumn<bool>("grey");     // one channel, shown as grey

    QTest::newRow("png") << "t.png"
                         << "PNG" << 0 << true << false;
    QTest::newRow("tga") << "t.tga"
                         << "TGA" << 0 << true << false;
    QTest::newRow("bmp") << "t.bmp"
                         << "BMP" << 0 << false << false;
    // The block-compressed colour formats are lossy, hence the wide tolerance of 80.
    QTest::newRow("dxt1") << "dxt1"
                          << "DXT1" << 80 << false << false;
    QTest::newRow("dxt3") << "dxt3"
                          << "DXT3" << 80 << true << false;
    QTest::newRow("dxt5") << "dxt5"
                          << "DXT5" << 80 << true << false;
    // BC4 holds one channel, which is expected back as grey.
    QTest::newRow("bc4") << "bc4"
                         << "BC4" << 8 << false << true;
    QTest::newRow("bc5") << "bc5"
                         << "BC5" << 8 << false << false;
    // The same BC5 data behind the extended header must still be reported as BC5.
    QTest::newRow("bc5 in a DX10 header") << "dx10-bc5"
                                          << "BC5" << 8 << false << false;
    QTest::newRow("a8r8g8b8") << "a8r8g8b8"
                              << "A8R8G8B8" << 0 << true << false;
    QTest::newRow("x8r8g8b8") << "x8r8g8b8"
                              << "X8R8G8B8" << 0 << false << false;
    QTest::newRow("r5g6b5") << "r5g6b5"
                            << "R5G6B5" << 8 << false << false;
    QTest::newRow("l8") << "l8"
                        << "L8" << 1 << false << true;
}

// Writes the test picture in the row's format, decodes it, and compares the result with the source
// after applying the row's channel rules.
void tst_Assets::decodeGenerated()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(int, tolerance);
    QFETCH(bool, alpha);
    QFETCH(bool, grey);

    const QImage source = texgen::testPicture(48, 40);
    // A name without a dot is a DDS format name rather than a file name.
    const bool dds = !name.contains(QLatin1Char('.'));
    const QString path = m_dir.filePath(dds ? name + QStringLiteral(".dds") : name);
    texgen::DdsFormat ddsFormat = texgen::DdsFormat::Dxt5;
    // For DDS rows, the name must be a known format; other rows skip the lookup and keep Dxt5.
    QVERIFY(!dds || texgen::ddsFormatByName(name, ddsFormat));
    QString error;
    QVERIFY2(texgen::writeTexture(source, path, ddsFormat, true, &error), qPrintable(error));

    const DecodedImage decoded = decodeImageFile(path);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.info.size, QSize(48, 40));
    QCOMPARE(decoded.info.format, format);
    // A 48 × 40 DDS has six levels (48×40, 24×20, 12×10, 6×5, 3×2, 1×1); any other file counts as
    // one.
    QCOMPARE(decoded.info.mipCount, dds ? 6 : 1);
    QCOMPARE(decoded.image.size(), QSize(48, 40));

    QImage expected = source.convertToFormat(QImage::Format_ARGB32);
    if (grey) {
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                // BC4 stores the red channel alone; L8 stores the grey value of the colour.
                const int value = format == QLatin1String("BC4") ? qRed(p) : qGray(p);
                expected.setPixel(x, y, qRgb(value, value, value));
            }
        }
    } else if (format == QLatin1String("BC5")) {
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                expected.setPixel(x, y, qRgb(qRed(p), qGreen(p), 0));
            }
        }
    }
    // Among the rows with neither alpha nor grey, only X8R8G8B8 and R5G6B5 reach this check. One
    // pixel is enough to show alpha is forced opaque.
    if (!alpha && !grey && format != QLatin1String("BC5") && format != QLatin1String("BMP") &&
        format != QLatin1String("DXT1")) {
        QCOMPARE(qAlpha(decoded.image.pixel(0, 0)), 255);
    }
    if (format == QLatin1String("DXT1") || format == QLatin1String("BMP")) {
        // DXT1 keeps one bit of alpha and BMP none: compare the colours where the
        // picture is opaque enough for them to be kept.
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                // Where the source is mostly transparent, the expected pixel is copied from the
                // decoded one, so those pixels add nothing to the difference.
                if (qAlpha(source.pixel(x, y)) < 128) {
                    expected.setPixel(x, y, decoded.image.pixel(x, y));
                }
            }
        }
    }
    const int difference =
        largestDifference(decoded.image.convertToFormat(QImage::Format_ARGB32), expected, alpha);
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

void tst_Assets::thumbnailFromSmallLevel()
{
    const QString path = m_dir.filePath(QStringLiteral("big-dxt5.dds"));
    QString error;
    // 256 × 128 gives nine levels, from 256 down to the 1 × 1 level.
    QVERIFY(texgen::writeTexture(texgen::testPicture(256, 128), path, texgen::DdsFormat::Dxt5, true,
                                 &error));
    const DecodedImage thumbnail = decodeImageFile(path, 64);
    QVERIFY2(thumbnail.ok(), qPrintable(thumbnail.error));
    QCOMPARE(thumbnail.info.size, QSize(256, 128));
    QCOMPARE(thumbnail.info.mipCount, 9);
    // Asking for side 64 picks level 2, 64 × 32, and returns it unscaled, while info still reports
    // the full size.
    QCOMPARE(thumbnail.image.size(), QSize(64, 32));

    // The level chosen is the smallest at least that large, and it decodes from its own
    // bytes alone.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    DdsHeader header;
    QVERIFY(DdsHeader::read(bytes, header, &error));
    // Level 2's longer side is exactly 64. Asking for 65 needs the larger level 1 (128).
    QCOMPARE(header.levelForSide(64), 2);
    QCOMPARE(header.levelForSide(65), 1);
    // Side 0 means the full image, level 0; side 1 reaches the last level, 8.
    QCOMPARE(header.levelForSide(0), 0);
    QCOMPARE(header.levelForSide(1), 8);
    // Only level 2's own bytes are taken, so decoding it cannot depend on the rest of the file.
    const QByteArray level = bytes.mid(header.levelOffset(2), header.levelSize(2));
    QCOMPARE(header.decodeLevel(2, level, &error).size(), QSize(64, 32));
    // One byte short of the level gives a null image and fills the error.
    QVERIFY(header.decodeLevel(2, level.chopped(1), &error).isNull());
    QVERIFY(!error.isEmpty());

    // A PNG is scaled to fit too.
    const QString png = m_dir.filePath(QStringLiteral("wide.png"));
    QVERIFY(texgen::testPicture(200, 100).save(png));
    // The 200 × 100 picture shrinks to fit 50 on its longer side, keeping the aspect ratio: 50 ×
    // 25.
    QCOMPARE(decodeImageFile(png, 50).image.size(), QSize(50, 25));
}

void tst_Assets::thumbnailWithoutLevels_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"dxt1", "dxt5", "bc4", "bc5", "a8r8g8b8", "r5g6b5", "l8"}) {
        QTest::newRow(format) << format;
    }
}

// Writes a 640 × 320 texture without smaller levels and asks for a 48-pixel thumbnail. The result
// is compared with a smooth scaling of the full decode.
void tst_Assets::thumbnailWithoutLevels()
{
    // A large texture without smaller levels is thumbnailed from a sample of its blocks:
    // the picture's gradients come out as from the whole image.
    QFETCH(QString, format);
    texgen::DdsFormat ddsFormat;
    QVERIFY(texgen::ddsFormatByName(format, ddsFormat));
    // The false argument writes the texture with no smaller levels, so the thumbnail cannot be
    // taken from one.
    const QByteArray bytes = texgen::ddsBytes(texgen::testPicture(640, 320), ddsFormat, false);
    const DecodedImage thumbnail = decodeDdsBytes(bytes, 48);
    QVERIFY2(thumbnail.ok(), qPrintable(thumbnail.error));
    QCOMPARE(thumbnail.image.size(), QSize(48, 24));
    // Compared where the picture is opaque: elsewhere its colour does not show.
    const QImage whole = decodeDdsBytes(bytes)
                             .image.scaled(48, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage sampled = thumbnail.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Red runs across and green down; the blue checker is finer than the sample.
            const QRgb a = sampled.pixel(x, y);
            const QRgb b = whole.pixel(x, y);
            // Pixels that are not nearly opaque in either image are skipped.
            if (qAlpha(a) < 250 || qAlpha(b) < 250) {
                continue; // DXT1 keeps one bit of alpha: the edge falls on other blocks
            }
            // Only red and green are compared; blue varies too finely for a sampled thumbnail to
            // match.
            largest =
                std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b))});
        }
    }
    QVERIFY2(largest <= 40, qPrintable(QString::number(largest)));
}

// Each row holds a file's bytes, its suffix, and a part of the error expected. An empty part
// matches any message, since every string contains the empty string.
void tst_Assets::badImages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("reason"); // a part of the reason given

    // A valid 32 × 32 DXT5 with levels, which each damaged row starts from.
    const QByteArray good =
        texgen::ddsBytes(texgen::testPicture(32, 32), texgen::DdsFormat::Dxt5, true);
    // Returns a copy of the good file with one little-endian 32-bit value overwritten. In the
    // standard DDS header, offset 4 is the header size, 12 the height, 16 the width, and 28 the
    // level count.
    auto withU32 = [&good](int offset, quint32 value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    QTest::newRow("empty") << QByteArray() << "dds"
                           << "not a DDS file";
    QTest::newRow("magic only") << good.left(4) << "dds"
                                << "cut short";
    QTest::newRow("header cut") << good.left(100) << "dds"
                                << "cut short";
    QTest::newRow("pixels cut") << good.left(200) << "dds"
                                << "cut short";
    // The very last level is one byte short, so even the smallest level's data is checked.
    QTest::newRow("last level cut") << good.chopped(1) << "dds"
                                    << "cut short";
    QTest::newRow("16384 square") << withU32(12, 16384) << "dds"
                                  << "too large";
    QTest::newRow("wide") << withU32(16, 0x7FFFFFFF) << "dds"
                          << "too large";
    // A width of zero means the image has no pixels.
    QTest::newRow("no pixels") << withU32(16, 0) << "dds"
                               << "without pixels";
    QTest::newRow("bad header size") << withU32(4, 100) << "dds"
                                     << "damaged";
    QTest::newRow("unknown four cc") << withU32(84, 0x31545844 + 0x100) << "dds"
                                     << "not read";
    // Sets the volume bit in the second caps word at offset 112, which the decoder refuses.
    QTest::newRow("volume") << withU32(112, 0x200000) << "dds"
                            << "volume";
    // This row is handled apart in badImages: it must decode, not fail.
    QTest::newRow("huge mip count") << withU32(28, 0xFFFFFFFF) << "dds"
                                    << "";
    QTest::newRow("text named dds") << QByteArray("hello") << "dds"
                                    << "not a DDS file";
    // A text file named png must fail with some message; its wording is not fixed.
    QTest::newRow("text named png") << QByteArray("hello") << "png"
                                    << "";
    QTest::newRow("png cut") <<
        [] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            texgen::testPicture(64, 64).save(&buffer, "PNG");
            // Half of a valid PNG, so the decoder hits the end partway through the data.
            return bytes.left(bytes.size() / 2);
        }() << "png"
                             << "";
}

void tst_Assets::badImages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(QStringLiteral("bad.") + suffix);
    touch(path, bytes);
    // Each file is tried both as a full decode (side 0) and as a 16-pixel thumbnail, since the two
    // take different paths through the levels.
    for (const int side : {0, 16}) {
        const DecodedImage decoded = decodeImageFile(path, side);
        if (QByteArray(QTest::currentDataTag()) == "huge mip count") {
            // Clamped to the levels a 32 × 32 image can have; the file holds them all.
            QVERIFY2(decoded.ok(), qPrintable(decoded.error));
            // A 32 × 32 image can have six levels (32 down to 1), so the absurd count is clamped
            // to that.
            QCOMPARE(decoded.info.mipCount, 6);
            continue;
        }
        QVERIFY(!decoded.ok());
        QVERIFY(!decoded.error.isEmpty());
        QVERIFY2(decoded.error.contains(reason), qPrintable(decoded.error));
        if (suffix == QLatin1String("dds")) {
            // DDS rows are also fed to decodeDdsBytes directly, so the byte-level decoder rejects
            // them without the file layer.
            QVERIFY(!decodeDdsBytes(bytes, side).ok());
        }
    }
}

void tst_Assets::unreadableFiles_data()
{
    QTest::addColumn<QString>("path");
    // Paths that cannot be decoded as files: a folder that does not exist, a folder itself, and an
    // endless device of zeros that must not be read forever.
    QTest::newRow("missing folder") << m_dir.filePath(QStringLiteral("nowhere/x.dds"));
    QTest::newRow("folder") << m_dir.path();
    QTest::newRow("device of zeros") << QStringLiteral("/dev/zero");
}

void tst_Assets::unreadableFiles()
{
    QFETCH(QString, path);
    const DecodedImage decoded = decodeImageFile(path, 64);
    QVERIFY(!decoded.ok());
    QVERIFY(!decoded.error.isEmpty());
}

void tst_Assets::thumbnailCache()
{
    const QString path = m_dir.filePath(QStringLiteral("cached.dds"));
    QString error;
    QVERIFY(texgen::writeTexture(texgen::testPicture(64, 64), path, texgen::DdsFormat::Dxt1, true,
                                 &error));
    const QString broken = m_dir.filePath(QStringLiteral("broken.dds"));
    touch(broken, "DDS nonsense");

    // Thumbnails here come out at 32 × 32 from a 64 × 64 source.
    ThumbnailCache cache(32);
    QSignalSpy ready(&cache, &ThumbnailCache::thumbnailReady);
    // The first request returns nothing and starts a background decode; the result arrives later
    // through thumbnailReady.
    QVERIFY(!cache.thumbnail(path));
    // With two files requested, exactly two signals prove the repeated request did not decode
    // again.
    QVERIFY(!cache.thumbnail(path)); // asked twice, decoded once
    QVERIFY(!cache.thumbnail(broken));
    // QTRY_COMPARE runs the event loop until the count is reached or it times out.
    QTRY_COMPARE(ready.size(), 2);
    const std::optional<DecodedImage> image = cache.thumbnail(path);
    QVERIFY(image && image->ok());
    QCOMPARE(image->image.size(), QSize(32, 32));
    // A failed decode is cached as well, with its error, so a broken file is not decoded on every
    // request.
    const std::optional<DecodedImage> failed = cache.thumbnail(broken);
    QVERIFY(failed && !failed->ok() && !failed->error.isEmpty());

    // A file that changes is decoded again.
    QVERIFY(texgen::writeTexture(texgen::testPicture(128, 64), path, texgen::DdsFormat::Dxt1, true,
                                 &error));
    QVERIFY(!cache.thumbnail(path));
    QTRY_COMPARE(ready.size(), 3);
    // info reports the file's full size, not the thumbnail's.
    QCOMPARE(cache.thumbnail(path)->info.size, QSize(128, 64));

    // A cache that goes while it decodes neither waits forever nor calls back.
    auto *leaving = new ThumbnailCache(32);
    QSignalSpy none(leaving, &ThumbnailCache::thumbnailReady);
    leaving->thumbnail(path);
    delete leaving;
    QCoreApplication::processEvents();
}

void tst_Assets::decodedImageStore()
{
    const QString first = m_dir.filePath(QStringLiteral("store/first.png"));
    const QString second = m_dir.filePath(QStringLiteral("store/second.png"));
    touch(first, "one");
    touch(second, "two");
    // Makes an empty decoded image of side × side in a four-byte format: side 100 is 40,000 bytes,
    // side 200 is 160,000.
    const auto picture = [](int side) {
        DecodedImage decoded;
        decoded.image = QImage(side, side, QImage::Format_RGBA8888);
        return decoded;
    };
    const DecodedImageStore::Stamp firstStamp = DecodedImageStore::stampOf(first);
    const DecodedImageStore::Stamp secondStamp = DecodedImageStore::stampOf(second);
    // A file that does not exist gets a size of -1 in its stamp.
    QCOMPARE(DecodedImageStore::stampOf(m_dir.filePath(QStringLiteral("store/none"))).size, -1);

    // By bytes: a second picture of 40 KB pushes the first out of 50 KB; one alone over the
    // limit is still kept, being the one asked for.
    DecodedImageStore bytes(0, 50'000);
    bytes.insert(first, firstStamp, picture(100));
    QVERIFY(bytes.find(first, firstStamp));
    bytes.insert(second, secondStamp, picture(100));
    QVERIFY(!bytes.find(first, firstStamp));
    QVERIFY(bytes.find(second, secondStamp));
    // 160,000 bytes alone exceeds the limit, yet it stays as the only entry and the other is
    // evicted.
    bytes.insert(first, firstStamp, picture(200));
    QCOMPARE(bytes.size(), 1);
    QVERIFY(bytes.find(first, firstStamp));

    // By entries, oldest first; a file changed since its decode is not found.
    DecodedImageStore entries(2, 0);
    entries.insert(first, firstStamp, picture(1));
    entries.insert(second, secondStamp, picture(1));
    // Inserting first again replaces its picture and makes it the newest, so second becomes the
    // oldest and is pushed out when third arrives.
    entries.insert(first, firstStamp, picture(2)); // the newest again
    const QString third = m_dir.filePath(QStringLiteral("store/third.png"));
    touch(third);
    entries.insert(third, DecodedImageStore::stampOf(third), picture(1));
    QVERIFY(!entries.find(second, secondStamp));
    // A width of 2 shows the store holds the later picture for first.
    QCOMPARE(entries.find(first, firstStamp)->image.width(), 2);
    // The new contents change the file's size, so its fresh stamp no longer matches the stored
    // one.
    touch(first, "a longer file");
    QVERIFY(!entries.find(first, DecodedImageStore::stampOf(first)));
    entries.clear();
    QCOMPARE(entries.size(), 0);
}

// Runs the tests under a QCoreApplication, without a GUI. Its event loop delivers the cache's
// signals.
QTEST_GUILESS_MAIN(tst_Assets)
#include "tst_assets.moc"
