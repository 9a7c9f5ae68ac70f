// SPDX-License-Identifier: GPL-3.0-or-later
// The Preview dock. Without a context (the offscreen platform) it says so and follows the
// document without drawing; on an X server (Xvfb, llvmpipe) it draws, an edit shows in the
// next frame, the mesh choice and the wheel change the picture and the clock of an animated
// material stops while the dock is hidden.
#include "ColorSourceClasses.h"
#include "MaterialDocument.h"
#include "PreviewDock.h"
#include "PreviewScene.h"
#include "ShaderClasses.h"
#include "ValueClasses.h"
#include "XmatComposer.h"
#include "bCAccessorPropertyObject.h"
#include "xmatFile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

using namespace vxDummyClass;

namespace {

const char *const Zero = "{00000000-0000-0000-0000-000000000000}";

// An unlit default shader with a red constant as its diffuse; when scrolling, a sampler
// on scrolled coordinates is the diffuse instead.
std::string redMaterial(bool scrolling)
{
    // When scrolling, two more elements follow the constant in the shader's element list: a
    // scroller with a Speed of 0.5 on X, and a sampler whose texture coordinate token names the
    // scroller's token. Otherwise the text is empty and the constant is the only element.
    const std::string scroller =
        scrolling
            ? std::string("object eCTexCoordSrcScroller { property Speed bCVector2 { f32 X "
                          "0.5 f32 Y 0 } classdata { u16 Version 1 group TexCoord { u32 "
                          "VertexTexCoord 0 guid Token \"") +
                  Zero +
                  "\" } group Inherited { u16 Version 1 use eb "
                  "\"{C0000000-0000-0000-0000-000000000002}\" } } } "
                  "object eCColorSrcSampler { property ImageFilePath bCImageResourceString { "
                  "str \"Textures/Stripes.png\" } classdata { u16 Version 1 group TexCoord { "
                  "u32 VertexTexCoord 0 guid Token \"{C0000000-0000-0000-0000-000000000002}\" "
                  "} u32 Unknown 0 group Inherited { u16 Version 1 use eb "
                  "\"{C0000000-0000-0000-0000-000000000003}\" } } }"
            : std::string();
    // Picks the element that the diffuse slot references. The still material uses the constant's
    // own token, and the scrolling one uses the sampler's token, so the constant is then listed
    // but not wired to the diffuse.
    const char *const diffuse = scrolling ? "{C0000000-0000-0000-0000-000000000003}"
                                          : "{C0000000-0000-0000-0000-000000000001}";
    // The text is built around the chosen diffuse token, the token for the unused slots and the
    // scroller text. The eb and cp blocks are templates whose $1 is filled by the quoted token at
    // each use, and composeFile turns the whole text into the file bytes that open writes out. The
    // constant's colour is R 1, G 0, B 0, which the drawing tests expect as red at the frame
    // centre.
    return xmatgen::composeFile(std::string(R"(
        define eb 1 { group Inherited { u16 Version 2 guid Token $1 u32 0 u32 0 u32 0 u32 0 bool Unknown 0 } }
        define cp 1 { u32 Version 666 u32 ColorComponent 0 u32 ColorModifier 0 guid Token $1 }
        header eCMaterialResource2 { classdata { u16 Version 1 } }
        data eCShaderDefault {
            property DisableLighting bool { bool 1 }
            classdata {
                u16 Version 3
                group ColorSrcDiffuse { use cp ")") +
                                diffuse + R"(" }
                repeat 7 { group Unused { use cp ")" +
                                Zero + R"(" } }
                group Inherited {
                    u16 Version 1
                    use eb "{F0000000-0000-0000-0000-000000000000}"
                    elements ShaderElements {
                        object eCColorSrcConstant {
                            property Color bCFloatColor { u32 __vftbl 0 f32 R 1 f32 G 0 f32 B 0 }
                            classdata { u16 Version 1 group Inherited { u16 Version 1
                                use eb "{C0000000-0000-0000-0000-000000000001}" } }
                        }
                        )" + scroller +
                                R"(
                    }
                }
            }
        })");
}

// Returns the colour held by the shader's first element, so a test can edit its G channel through
// the document. Returns null when the data is not an eCShaderDefault, has no elements, or its
// first element has no bCFloatColor property. The pointer points into the document's file.
bCFloatColor *constantColor(MaterialDocument &document)
{
    auto *shader = dynamic_cast<eCShaderDefault *>(document.file().Data.ClassData.get());
    if (!shader || shader->Inherited.ShaderElements.empty()) {
        return nullptr;
    }
    // Only element 0 is searched; in both materials the constant is listed first.
    for (const auto &ownedProperty : shader->Inherited.ShaderElements[0]->Properties) {
        bCAccessorProperty &property = *ownedProperty;
        if (auto *color = dynamic_cast<bCFloatColor *>(property.Data.get())) {
            return color;
        }
    }
    return nullptr;
}

} // namespace

class TestPreviewDock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void withoutContext();
    void editShowsInNextFrame();
    void meshAndZoom();
    void clockPausesWhenHidden();

private:
    std::unique_ptr<MaterialDocument> open(bool scrolling);
    QImage frame(PreviewDock &dock);
    static bool drawable();

    // One folder serves every test function; open writes each material into it under a name chosen
    // by its kind.
    QTemporaryDir m_folder;
};

void TestPreviewDock::init()
{
    // QtTest runs init before every test function, so a folder that failed to be made fails each
    // test before any file is written.
    QVERIFY(m_folder.isValid());
}

std::unique_ptr<MaterialDocument> TestPreviewDock::open(bool scrolling)
{
    // The name depends only on the kind, so a second open of the same kind overwrites the earlier
    // file.
    const QString path = m_folder.filePath(scrolling ? QStringLiteral("scrolling._xmat")
                                                     : QStringLiteral("red._xmat"));
    QFile file(path);
    // A file that can't be written yields null, which every caller checks with QVERIFY.
    if (!file.open(QIODevice::WriteOnly)) {
        return nullptr;
    }
    const std::string bytes = redMaterial(scrolling);
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    QString error;
    // The error text is never read; a failed load shows only as a null document.
    return MaterialDocument::open(path, &error);
}

bool TestPreviewDock::drawable()
{
    // Drawing is tried only on xcb. Setting GLAZEWRIGHT_NO_RENDERING turns it off even there, and
    // the tests below then use its value as the skip message.
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !qEnvironmentVariableIsSet("GLAZEWRIGHT_NO_RENDERING");
}

QImage TestPreviewDock::frame(PreviewDock &dock)
{
    // The edit's new shader is made in the next turn of the event loop; then one frame.
    QCoreApplication::processEvents();
    // grabWindow renders the Quick window and reads its pixels back into an image.
    return dock.quickWindow()->grabWindow();
}

void TestPreviewDock::withoutContext()
{
    // Only the offscreen platform is expected to lack a context; on any other platform this test
    // is skipped.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QSKIP("the offscreen platform is the one without a context");
    }
    auto document = open(false);
    QVERIFY(document);
    PreviewDock dock;
    dock.show();
    // Without a context no scene is made, and the reason the dock gives names the platform.
    QVERIFY(!dock.canRender());
    QVERIFY(!dock.scene());
    QVERIFY(dock.unavailableReason().contains(QLatin1String("offscreen")));
    auto *message = dock.findChild<QLabel *>(QStringLiteral("previewMessage"));
    QVERIFY(message);
    QVERIFY(message->text().contains(QLatin1String("No OpenGL or Vulkan")));
    // The mesh chooser is disabled, since nothing can be drawn.
    QVERIFY(!dock.findChild<QComboBox *>(QStringLiteral("previewMesh"))->isEnabled());
    // It follows the document without drawing, and lets go of it.
    dock.showDocument(document.get());
    bCFloatColor *color = constantColor(*document);
    QVERIFY(color);
    // The edit goes through the document's own change with the label "G". The dock, which has no
    // scene, must take the change without failing.
    QVERIFY(document->changeValue(color->G, 1.0f, QStringLiteral("G")));
    QCoreApplication::processEvents();
    // The dock is detached before the document is destroyed, and events are processed afterwards
    // so that queued work runs with the document gone.
    dock.showDocument(nullptr);
    document.reset();
    QCoreApplication::processEvents();
}

void TestPreviewDock::editShowsInNextFrame()
{
    if (!drawable()) {
        QSKIP(qEnvironmentVariableIsSet("GLAZEWRIGHT_NO_RENDERING")
                  ? qPrintable(qEnvironmentVariable("GLAZEWRIGHT_NO_RENDERING"))
                  : "drawing needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    }
    auto document = open(false);
    QVERIFY(document);
    PreviewDock dock;
    // A fixed size keeps the centre pixel on the mesh.
    dock.resize(300, 360);
    dock.show();
    QVERIFY2(dock.canRender(), qPrintable(dock.unavailableReason()));
    dock.showDocument(document.get());
    // Grabbing before the window is exposed would read no drawn frame.
    QVERIFY(QTest::qWaitForWindowExposed(dock.quickWindow()));
    QImage before = frame(dock);
    const QPoint centre(before.width() / 2, before.height() / 2);
    // The material is unlit, so the centre should be close to pure red: red above 240 and green
    // below 15. On failure, the message prints the actual colour.
    QVERIFY2(before.pixelColor(centre).red() > 240 && before.pixelColor(centre).green() < 15,
             qPrintable(QVariant(before.pixelColor(centre)).toString()));

    bCFloatColor *color = constantColor(*document);
    QVERIFY(color);
    // Setting G to 1 makes the constant (1, 1, 0), so the next frame's centre must be yellow, with
    // both red and green above 240.
    QVERIFY(document->changeValue(color->G, 1.0f, QStringLiteral("G")));
    const QImage after = frame(dock);
    QVERIFY2(after.pixelColor(centre).red() > 240 && after.pixelColor(centre).green() > 240,
             qPrintable(QVariant(after.pixelColor(centre)).toString()));
    // Undo brings the red back.
    document->undoStack()->undo();
    QVERIFY(frame(dock).pixelColor(centre).green() < 15);
    dock.showDocument(nullptr);
}

void TestPreviewDock::meshAndZoom()
{
    if (!drawable()) {
        QSKIP(qEnvironmentVariableIsSet("GLAZEWRIGHT_NO_RENDERING")
                  ? qPrintable(qEnvironmentVariable("GLAZEWRIGHT_NO_RENDERING"))
                  : "drawing needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    }
    auto document = open(false);
    QVERIFY(document);
    PreviewDock dock;
    dock.resize(300, 360);
    dock.show();
    dock.showDocument(document.get());
    QVERIFY(QTest::qWaitForWindowExposed(dock.quickWindow()));
    // Samples every second pixel on each axis, a quarter of the image. For a 300 by 360 grab that
    // is 150 × 180 = 27000 samples, and the lambda counts the ones that are strongly red.
    auto redCount = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QColor color = image.pixelColor(x, y);
                count += color.red() > 200 && color.green() < 40;
            }
        }
        return count;
    };
    const int sphere = redCount(frame(dock));
    // Index 1 is the plane. The scene switches mesh at once, as the comparison on the next line,
    // made without processing events, requires.
    dock.findChild<QComboBox *>(QStringLiteral("previewMesh"))->setCurrentIndex(1);
    QCOMPARE(dock.scene()->mesh(), PreviewScene::Mesh::Plane);
    const int plane = redCount(frame(dock));
    // A square facing the camera covers more than the sphere inside it.
    QVERIFY2(plane > sphere, qPrintable(QStringLiteral("%1 %2").arg(sphere).arg(plane)));

    // An angle delta of −360 on y is three wheel notches of 120 each. This zooms out, so the plane
    // covers fewer samples than before.
    QWheelEvent away(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -360), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(dock.quickWindow(), &away);
    // The zoom changes during sendEvent itself, before any frame is drawn.
    QVERIFY(dock.scene()->zoom() < 1);
    QVERIFY(redCount(frame(dock)) < plane);
    dock.showDocument(nullptr);
}

void TestPreviewDock::clockPausesWhenHidden()
{
    if (!drawable()) {
        QSKIP(qEnvironmentVariableIsSet("GLAZEWRIGHT_NO_RENDERING")
                  ? qPrintable(qEnvironmentVariable("GLAZEWRIGHT_NO_RENDERING"))
                  : "drawing needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    }
    auto document = open(true);
    QVERIFY(document);
    PreviewDock dock;
    dock.showDocument(document.get());
    // Even with an animated material the clock stays still until the dock is shown.
    QVERIFY(!dock.isAnimating()); // not shown yet
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(dock.quickWindow()));
    // The scroller makes the scene animated, and the dock's notes name the sampler's image path.
    QVERIFY(dock.scene()->isAnimated());
    QVERIFY(dock.notes().join(QLatin1Char(' ')).contains(QLatin1String("Stripes.png")));
    QVERIFY(dock.isAnimating());
    // QTRY_VERIFY keeps processing events until the clock passes 0.05 seconds or the default
    // timeout ends.
    QTRY_VERIFY(dock.time() > 0.05);
    dock.hide();
    QVERIFY(!dock.isAnimating());
    // Once the dock is hidden, the time must hold still across 100 ms of running event loop.
    const double stopped = dock.time();
    QTest::qWait(100);
    QCOMPARE(dock.time(), stopped);
    dock.show();
    QVERIFY(dock.isAnimating());
    // Showing the dock again resumes the clock from where it stopped, never behind it.
    QVERIFY(dock.time() >= stopped);
    // The red constant alone needs no clock.
    auto still = open(false);
    // Switching to the still material stops the clock even though the dock is shown.
    dock.showDocument(still.get());
    QVERIFY(!dock.isAnimating());
    // still is declared after dock and so is destroyed before it; the dock is detached first.
    dock.showDocument(nullptr);
}

int main(int argc, char **argv)
{
    // QApplication is used, rather than QGuiApplication, because the dock and its label and combo
    // box are widgets.
    QApplication application(argc, argv);
    TestPreviewDock test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewdock.moc"
