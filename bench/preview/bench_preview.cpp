// SPDX-License-Identifier: GPL-3.0-or-later
// The preview's costs on the typical material (examples/typical._xmat, with three
// 1024 × 1024 DXT1 textures made up for it): generating its shader code and compiling it with
// Qt's shader baker; the first frame after a new shader (Qt Quick 3D compiles it then);
// frames per second at 512 × 512 offscreen and, on an X server, in the shown dock; a value
// edit (a constant's colour: new uniforms only) and a structural edit (a combiner's type: new
// code) until the frame that shows it; the graph's node swatches; and the memory the dock
// adds.
//
//   ./bench_preview                      (no display: lavapipe through vkkhrdisplay)
//   xvfb-run -a env QT_QPA_PLATFORM=xcb ./bench_preview   (llvmpipe, and the dock)

#include "../ResidentBytes.h"
#include "ElementSettings.h"
#include "MaterialDocument.h"
#include "NodeSwatches.h"
#include "OffscreenPreview.h"
#include "PreviewDock.h"
#include "PreviewPlatform.h"
#include "PreviewShader.h"
#include "ShaderGraph.h"
#include "TextureMaker.h"
#include "TextureSource.h"
#include "xmatFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtGui/private/qshader_p.h>
#include <QtQuick3D/qquick3d.h>
#include <QtShaderTools/private/qshaderbaker_p.h>

#include <cstdio>

namespace {

bool bake(const QString &code, QShader::Stage stage)
{
    QShaderBaker baker;
    baker.setGeneratedShaders(
        {{QShader::SpirvShader, QShaderVersion(100)}, {QShader::GlslShader, QShaderVersion(330)}});
    baker.setGeneratedShaderVariants({QShader::StandardShader});
    baker.setSourceString(code.toUtf8(), stage);
    return baker.bake().isValid();
}

void makeTextures(const QString &root)
{
    QDir(root).mkpath(QStringLiteral("Textures"));
    const char *const names[] = {"Stone_Quarry_Diffuse.dds", "Stone_Quarry_Normal.dds",
                                 "Stone_Quarry_Specular.dds"};
    int shade = 0;
    for (const char *name : names) {
        QImage image(1024, 1024, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                line[x] = qRgb((x ^ y) & 0xFF, (x * 3 + shade) & 0xFF, (y + shade) & 0xFF);
            }
        }
        shade += 80;
        // As the game keeps them: DXT1 with every mip level.
        QString error;
        texgen::writeTexture(image, root + QStringLiteral("/Textures/") + QLatin1String(name),
                             texgen::DdsFormat::Dxt1, true, &error);
    }
}

// The two edits the benchmark makes: a constant's red (a value) and a combiner's type (the
// code); each flips between two values so that every step changes something.
struct Edits
{
    float *red = nullptr;
    std::uint32_t *combinerType = nullptr;
};

Edits editsOf(MaterialDocument &document)
{
    Edits edits;
    const ShaderGraph graph = ShaderGraph::extract(document.file());
    for (const GraphNode &node : graph.nodes) {
        const vxDummyClass::ElementSettings settings(node.element);
        if (node.className == "eCColorSrcConstant") {
            if (auto *color = settings.color("Color")) {
                edits.red = &color->R;
            }
        } else if (node.className == "eCColorSrcCombiner") {
            auto *container =
                dynamic_cast<vxDummyClass::bTPropertyContainer *>(settings.find("CombinerType"));
            if (auto *value = container ? dynamic_cast<vxDummyClass::EnumValue *>(
                                              container->Value.get())
                                        : nullptr) {
                edits.combinerType = &value->Value;
            }
        }
    }
    return edits;
}

} // namespace

int main(int argc, char **argv)
{
    QString reason;
    if (!previewplatform::choosePlatform(&reason)) {
        std::printf("nothing to draw with: %s\n", qPrintable(reason));
        return 2;
    }
    QApplication application(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    QString error;
    auto document = MaterialDocument::open(
        QStringLiteral(GLAZEWRIGHT_SOURCE_DIR "/examples/typical._xmat"), &error);
    if (!document) {
        std::printf("typical._xmat: %s\n", qPrintable(error));
        return 2;
    }
    QTemporaryDir data;
    makeTextures(data.path());
    const TextureSource textures = folderTextureSource({data.path()});

    // Generating and compiling, as often as a busy edit would.
    constexpr int Builds = 20;
    QElapsedTimer timer;
    timer.start();
    PreviewShader shader;
    for (int i = 0; i < Builds; ++i) {
        shader = generatePreviewShader(document->file());
    }
    const double generate = timer.nsecsElapsed() / 1e6 / Builds;
    timer.restart();
    bool baked = true;
    for (int i = 0; i < Builds; ++i) {
        baked = baked && bake(standaloneVertexShader(shader), QShader::VertexStage) &&
                bake(standaloneFragmentShader(shader), QShader::FragmentStage);
    }
    const double compile = timer.nsecsElapsed() / 1e6 / Builds;
    std::printf("generate %.2f ms, compile (SPIR-V + GLSL 330, both stages) %.1f ms%s: "
                "%.1f ms in all (goal < 200 ms)\n",
                generate, compile, baked ? "" : " FAILED", generate + compile);

    if (!previewplatform::canRender(&reason)) {
        std::printf("nothing to draw with: %s\n", qPrintable(reason));
        return 2;
    }
    const double before = residentBytes();
    {
        OffscreenPreview preview;
        preview.scene().setShader(shader, textures);
        timer.restart();
        QImage image = preview.render(QSize(512, 512), &reason);
        if (image.isNull()) {
            std::printf("offscreen: %s\n", qPrintable(reason));
            return 2;
        }
        std::printf("offscreen: first frame after a new shader %.0f ms\n",
                    timer.nsecsElapsed() / 1e6);
        constexpr int Frames = 60;
        timer.restart();
        for (int i = 0; i < Frames; ++i) {
            preview.scene().setTime(i / 60.0);
            image = preview.render(QSize(512, 512), &reason);
        }
        const double each = timer.nsecsElapsed() / 1e6 / Frames;
        std::printf("offscreen: 512 x 512 frames %.1f ms each, %.1f per second (goal >= 30)\n",
                    each, 1000.0 / each);
        // Edits: the shader generated again and the frame that shows it.
        const Edits edits = editsOf(*document);
        if (!edits.red || !edits.combinerType) {
            std::printf("typical._xmat: no constant or no combiner to edit\n");
            return 2;
        }
        constexpr int Edits = 6;
        timer.restart();
        for (int i = 0; i < Edits; ++i) {
            document->changeValue(*edits.red, i % 2 ? 0.25f : 0.75f, QStringLiteral("R"));
            preview.scene().setShader(generatePreviewShader(document->file()), textures);
            preview.render(QSize(512, 512), &reason);
        }
        std::printf("offscreen: a value edit (uniforms, frame) %.0f ms\n",
                    timer.nsecsElapsed() / 1e6 / Edits);
        timer.restart();
        for (int i = 0; i < Edits; ++i) {
            document->changeValue(*edits.combinerType, i % 2 ? 2u : 0u, QStringLiteral("Type"));
            preview.scene().setShader(generatePreviewShader(document->file()), textures);
            preview.render(QSize(512, 512), &reason);
        }
        std::printf("offscreen: a structural edit (new code compiled, frame) %.0f ms\n",
                    timer.nsecsElapsed() / 1e6 / Edits);
        // What every edit cost when values were written into the code and nothing decoded
        // was kept: new code, every texture decoded again, and the frame.
        timer.restart();
        for (int i = 0; i < Edits; ++i) {
            document->changeValue(*edits.red, i % 2 ? 0.25f : 0.75f, QStringLiteral("R"));
            PreviewShader fresh = generatePreviewShader(document->file());
            fresh.fragmentCode += QStringLiteral("// edit %1\n").arg(i);
            preview.scene().setShader(fresh, folderTextureSource({data.path()}));
            preview.render(QSize(512, 512), &reason);
        }
        std::printf("offscreen: an edit as before (new code, textures decoded again, frame) "
                    "%.0f ms\n",
                    timer.nsecsElapsed() / 1e6 / Edits);
        while (document->undoStack()->canUndo()) {
            document->undoStack()->undo();
        }
    }

    {
        const ShaderGraph graph = ShaderGraph::extract(document->file());
        const TextureSource small = folderTextureSource({data.path()}, 64);
        timer.restart();
        computeNodeSwatches(graph, small, 32);
        const double first = timer.nsecsElapsed() / 1e6;
        constexpr int Times = 50;
        timer.restart();
        for (int i = 0; i < Times; ++i) {
            computeNodeSwatches(graph, small, 32);
        }
        std::printf("node swatches (32 px, %zu nodes): %.1f ms the first time (textures "
                    "decoded), then %.2f ms\n",
                    graph.nodes.size(), first, timer.nsecsElapsed() / 1e6 / Times);
    }

    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("dock: needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)\n");
        return 0;
    }
    const double beforeDock = residentBytes();
    PreviewDock dock;
    dock.setTextureSource(textures);
    dock.resize(540, 600);
    dock.show();
    dock.showDocument(document.get());
    QWindow *window = dock.quickWindow();
    while (window && !window->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!window) {
        std::printf("dock: %s\n", qPrintable(dock.unavailableReason()));
        return 2;
    }
    window->resize(512, 512);
    dock.quickWindow()->grabWindow();
    constexpr int Frames = 60;
    timer.restart();
    for (int i = 0; i < Frames; ++i) {
        dock.scene()->setTime(i / 60.0);
        dock.quickWindow()->grabWindow();
    }
    const double each = timer.nsecsElapsed() / 1e6 / Frames;
    std::printf("dock: 512 x 512 frames %.1f ms each, %.1f per second (goal >= 30)\n", each,
                1000.0 / each);
    // An edit through the document, as the tree makes it, until a frame is drawn: the dock
    // makes its shader when the event loop next turns.
    const Edits edits = editsOf(*document);
    auto timeEdits = [&](const char *what, auto edit) {
        constexpr int Edits = 6;
        timer.restart();
        for (int i = 0; i < Edits; ++i) {
            edit(i);
            QCoreApplication::processEvents();
            dock.quickWindow()->grabWindow();
        }
        std::printf("dock: %s until its frame %.0f ms\n", what,
                    timer.nsecsElapsed() / 1e6 / Edits);
    };
    timeEdits("a value edit", [&](int i) {
        document->changeValue(*edits.red, i % 2 ? 0.25f : 0.75f, QStringLiteral("R"));
    });
    timeEdits("a structural edit", [&](int i) {
        document->changeValue(*edits.combinerType, i % 2 ? 2u : 0u, QStringLiteral("Type"));
    });
    std::printf("memory: offscreen renderer and Qt Quick 3D %.0f MB; the dock %.0f MB more; "
                "%.0f MB resident in all (goal for the dock < 150 MB)\n",
                (beforeDock - before) / 1e6, (residentBytes() - beforeDock) / 1e6,
                residentBytes() / 1e6);
    dock.showDocument(nullptr);
    return 0;
}
