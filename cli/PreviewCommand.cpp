// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewCommand.h"

#include "CommandErrors.h"
#include "ExchangeCommands.h"
#include "LintCommands.h"
#include "OffscreenPreview.h"
#include "PreviewPlatform.h"
#include "PreviewShader.h"
#include "SafeFileWriter.h"
#include "TextureSource.h"
#include "xmatFile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QtQuick3D/qquick3d.h>

#include <cmath>
#include <memory>

namespace {

// Writes the problem and the command's usage line to standard error and hands back the Usage exit
// code, so each parsing failure below can return it directly.
int usage(const QString &message)
{
    commands::writeError(QStringLiteral("glazewright-cli: preview: ") + message);
    commands::writeError(
        QStringLiteral("usage: glazewright-cli preview FILE OUT.png [--data DIR]... [--size N] "
                       "[--time SECONDS] [--mesh sphere|plane|cube]"));
    return commands::Usage;
}

} // namespace

int runPreviewCommand(int argc, char **argv)
{
    // Decoded copies of every argv entry, the program name included; argv itself is kept for the
    // raw bytes of file names and for the application object.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QCommandLineParser parser;
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("A folder the textures are found below."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Width and height in pixels."),
                                        QStringLiteral("N"), QStringLiteral("512"));
    const QCommandLineOption timeOption(QStringLiteral("time"),
                                        QStringLiteral("The moment of the animations."),
                                        QStringLiteral("SECONDS"), QStringLiteral("0"));
    const QCommandLineOption meshOption(QStringLiteral("mesh"),
                                        QStringLiteral("sphere, plane or cube."),
                                        QStringLiteral("MESH"), QStringLiteral("sphere"));
    parser.addOptions({dataOption, sizeOption, timeOption, meshOption});
    // parse rather than process, so a bad option comes back as text for usage() instead of ending
    // the process.
    if (!parser.parse(arguments)) {
        return usage(parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    // The parser takes argv[0] as the program, so "preview" is still the first positional: three
    // means the command name, FILE and OUT.
    if (positional.size() != 3) {
        return usage(QStringLiteral("takes FILE and OUT.png"));
    }
    bool ok = false;
    const int size = parser.value(sizeOption).toInt(&ok);
    // Both a non-number ("abc") and an out-of-range number ("8", "5000") are refused with the same
    // message.
    if (!ok || size < 16 || size > 4096) {
        return usage(QStringLiteral("--size takes a number from 16 to 4096"));
    }
    const double time = parser.value(timeOption).toDouble(&ok);
    if (!ok || !std::isfinite(time)) {
        return usage(QStringLiteral("--time takes a number of seconds"));
    }
    PreviewScene::Mesh mesh;
    if (!PreviewScene::meshFromName(parser.value(meshOption), &mesh)) {
        return usage(QStringLiteral("--mesh takes sphere, plane or cube"));
    }
    // Names by the bytes given: one that is no valid text would name another file decoded.
    auto pathOf = [&](const QString &text) {
        // Starts at 1 to skip the program name; the first argument whose decoded text equals
        // `text` lends its raw bytes, and a text found nowhere gets a path built from the text
        // alone.
        for (int i = 1; i < argc; ++i) {
            if (arguments[i] == text) {
                return FilePath(text, QByteArray(argv[i]));
            }
        }
        return FilePath(text);
    };
    const FilePath inPath = pathOf(positional[1]);
    const FilePath outPath = pathOf(positional[2]);
    // Compared without case, so "OUT.PNG" passes; a wrong suffix is refused before the material is
    // loaded.
    if (QFileInfo(outPath.text()).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) !=
        0) {
        return usage(QStringLiteral("writes a .png, not \"%1\"").arg(outPath.text()));
    }

    // The material is read and its shader generated before any GUI application exists, so an
    // unreadable file fails without touching the graphics platform.
    const exchange::LoadedMaterial material = commands::loadMaterialFile(inPath);
    if (!material.file) {
        return commands::unreadable(inPath, QString::fromStdString(material.error));
    }
    const PreviewShader shader = generatePreviewShader(*material.file);

    QString reason;
    // Must run before the QGuiApplication below is constructed; canRender then checks, with the
    // application in place, that drawing can actually happen.
    if (!previewplatform::choosePlatform(&reason)) {
        commands::writeError(QStringLiteral("glazewright-cli: preview: ") + reason);
        return commands::Unreadable;
    }
    QGuiApplication application(argc, argv);
    // Set before OffscreenPreview is constructed so the surfaces it makes get the Quick 3D format.
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    if (!previewplatform::canRender(&reason)) {
        commands::writeError(QStringLiteral("glazewright-cli: preview: ") + reason);
        return commands::Unreadable;
    }

    OffscreenPreview preview;
    PreviewScene &scene = preview.scene();
    scene.setMesh(mesh);
    // Only the plane is turned to rotation 0, 0; the other meshes keep the scene's own rotation.
    if (mesh == PreviewScene::Mesh::Plane) {
        scene.setRotation(0, 0);
    }
    scene.setTime(time);
    // The same look-up as lint's and the window's: either separator, any case, below each
    // folder's "Textures" too; without --data, the editor's folders, as lint takes them.
    commands::DataOptions data;
    data.dataFolders = parser.values(dataOption);
    scene.setShader(shader, indexTextureSource(commands::searchFolders(data)));
    // A null image means rendering failed; `reason` then holds why, and nothing is written.
    const QImage image = preview.render(QSize(size, size), &reason);
    if (image.isNull()) {
        commands::writeError(QStringLiteral("glazewright-cli: preview: ") + reason);
        return commands::Unreadable;
    }
    // Notes are printed only after a successful render, each prefixed by the input file, and do
    // not change the exit code.
    for (const QString &note : scene.notes()) {
        commands::writeError(inPath.text() + QStringLiteral(": ") + note);
    }
    // Encoded into memory first, so the output file is touched only once the PNG bytes exist;
    // replace then writes them in one go.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        commands::writeError(outPath.text() + QStringLiteral(": the picture could not be encoded"));
        return commands::Unreadable;
    }
    QString error;
    if (!SafeFileWriter::replace(
            outPath, std::string_view(png.constData(), std::size_t(png.size())), &error)) {
        // The exit code unreadable() returns is not used; Unreadable is returned explicitly.
        commands::unreadable(outPath, error);
        return commands::Unreadable;
    }
    return commands::Success;
}
