// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewScene.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVector4D>
#include <QtQuick3D/QQuick3DTextureData>

namespace {

// The checkerboard's column count is the width divided by 32, rounded up, and each cell works out
// its column and row from its index. At 100 × 70 pixels that gives 4 columns, 3 rows and 12 cells;
// cell 5 is column 1, row 1, so the sum is even and the cell is light. Clipping crops the cells
// that overhang the edges. The root's properties are set from C++ by applyView(), and the model is
// found there by its objectName.
const char *const SceneQml = R"(
import QtQuick
import QtQuick3D

Item {
    id: root
    property real yaw: 30
    property real pitch: 20
    property real distance: 300
    property string mesh: "#Sphere"
    property real meshScale: 2

    // A neutral checkerboard, so that what is transparent shows as such.
    Grid {
        anchors.fill: parent
        columns: Math.ceil(root.width / 32)
        clip: true
        Repeater {
            model: Math.ceil(root.width / 32) * Math.ceil(root.height / 32)
            Rectangle {
                width: 32
                height: 32
                readonly property int column: index % Math.ceil(root.width / 32)
                readonly property int row: Math.floor(index / Math.ceil(root.width / 32))
                color: (column + row) % 2 ? "#999999" : "#cccccc"
            }
        }
    }

    View3D {
        anchors.fill: parent
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Transparent
            tonemapMode: SceneEnvironment.TonemapModeNone
        }
        PerspectiveCamera {
            z: root.distance
            // The narrower side holds the whole mesh.
            fieldOfViewOrientation: root.width < root.height ? PerspectiveCamera.Horizontal
                                                             : PerspectiveCamera.Vertical
            clipNear: 1
            clipFar: 10000
        }
        Node {
            eulerRotation.x: root.pitch
            eulerRotation.y: root.yaw
            Model {
                objectName: "previewModel"
                source: root.mesh
                scale: Qt.vector3d(root.meshScale, root.meshScale, root.meshScale)
            }
        }
    }
}
)";

// A texture handed to Qt Quick 3D as pixels, so that any decoder's QImage can feed it.
class ImageTextureData : public QQuick3DTextureData
{
public:
    // Converting to RGBA8888 matches the declared RGBA8 format, with rows four bytes per pixel and
    // no padding. The QByteArray copies the bits, so the converted image may go when the
    // constructor ends.
    explicit ImageTextureData(const QImage &image)
    {
        const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
        setSize(pixels.size());
        setFormat(QQuick3DTextureData::RGBA8);
        setHasTransparency(pixels.hasAlphaChannel());
        setTextureData(
            QByteArray(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes()));
    }
};

// Maps a repeat code to the QML enum name spliced into the generated material. 1 clamps, 2
// mirrors, and 0 or any other value repeats.
const char *tiling(std::uint32_t repeat)
{
    switch (repeat) {
    case 1:
        return "Texture.ClampToEdge";
    case 2:
        return "Texture.MirroredRepeat";
    default:
        return "Texture.Repeat";
    }
}

// Qt Quick 3D 6.4 frees a custom material's texture table before its children go, and a
// texture input whose texture then goes writes into that freed table; so the textures go
// first, while the material still stands.
void destroyMaterial(QObject *material)
{
    // Null is allowed, for when no material has been made yet.
    if (!material) {
        return;
    }
    const QList<QObject *> children = material->findChildren<QObject *>();
    for (QObject *child : children) {
        if (child->inherits("QQuick3DTexture")) {
            delete child;
        }
    }
    delete material;
}

// Returns true only if the file was opened, written and flushed; any previous contents are
// replaced.
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.toUtf8()) >= 0 && file.flush();
}

} // namespace

// If the QML fails to build or its root is not an item, the error is kept and m_root stays null.
// isReady() is then false, setShader() returns at once, and the view setters only store their
// values.
PreviewScene::PreviewScene(QQuickWindow *window, QObject *parent)
    : QObject(parent), m_window(window), m_engine(std::make_unique<QQmlEngine>())
{
    QQmlComponent component(m_engine.get());
    component.setData(SceneQml, QUrl(QStringLiteral("qrc:/glazewright/preview/Scene.qml")));
    QObject *created = component.create();
    m_root = qobject_cast<QQuickItem *>(created);
    if (!m_root) {
        delete created;
        m_error = component.errorString();
        return;
    }
    // Parenting the root into the window's content item is what makes the window draw it. It is
    // sized to the window now and later by setSize().
    m_root->setParentItem(window->contentItem());
    m_root->setSize(window->size());
    // If the model is not found, m_model is null and setShader() does nothing.
    m_model = m_root->findChild<QObject *>(QStringLiteral("previewModel"));
    // A temporary folder that cannot be made is reported in m_error, but isReady() still depends
    // only on m_root.
    if (!m_folder.isValid()) {
        m_error =
            QStringLiteral("no temporary folder for the shader code: ") + m_folder.errorString();
    }
    // Pushes the default mesh, rotation and distance into the root's properties.
    applyView();
}

PreviewScene::~PreviewScene()
{
    // The material goes while the scene it was part of still stands.
    if (m_model) {
        // Detaching the material from the model before destroying it keeps the model from pointing
        // at a deleted object. The context goes after the material made in it, and the texture
        // data goes after the textures that read it.
        QQmlListReference(m_model, "materials").clear();
    }
    destroyMaterial(m_material);
    delete m_context;
    qDeleteAll(m_textures);
    delete m_root;
}

void PreviewScene::setShader(const PreviewShader &shader, const TextureSource &textures)
{
    if (!m_root || !m_model) {
        return;
    }
    // Only values changed: they are set on the material as it stands, with no new code for
    // Qt Quick 3D to compile and no texture to upload again.
    if (m_material && m_shown.sameCode(shader)) {
        // Textures are not looked up again on this path, so the notes are rebuilt from those kept
        // at the last full rebuild plus the shader's own.
        m_notes = m_textureNotes + shader.notes;
        m_notes.removeDuplicates();
        setUniforms(shader);
        m_shown = shader;
        return;
    }
    m_notes = shader.notes;
    m_animated = shader.animated;
    // Each rebuild takes a new generation number and name (material1, material2 and so on), so the
    // new code files never overwrite those the shown material was compiled from.
    const QString name = QStringLiteral("material%1").arg(++m_generation);
    const QString base = m_folder.filePath(name);
    // If writing fails, the shown material and m_shown stay as they were, so the next call tries a
    // full rebuild again.
    if (!writeText(base + QStringLiteral(".vert"), shader.vertexCode) ||
        !writeText(base + QStringLiteral(".frag"), shader.fragmentCode)) {
        m_notes.append(tr("the shader code could not be written to %1").arg(base));
        return;
    }

    std::vector<QQuick3DTextureData *> data;
    QStringList textureNotes;
    QString textureProperties;
    // Texture i is exposed to QML as previewTexture<i>. For example, uniform "diffuse" at index 0
    // with repeatU 1 and no mipmaps yields a TextureInput property "diffuse" whose Texture reads
    // previewTexture0, uses ClampToEdge horizontally, and has generateMipmaps false with mipFilter
    // Texture.None.
    for (std::size_t i = 0; i < shader.textures.size(); ++i) {
        const PreviewTexture &texture = shader.textures[i];
        QString reason;
        QImage image = textures ? textures(texture.path, &reason) : QImage();
        if (image.isNull()) {
            if (reason.isEmpty()) {
                reason = QStringLiteral("%1: no texture source").arg(texture.path);
            }
            textureNotes.append(QStringLiteral("texture not found: %1").arg(reason));
            image = missingTextureImage();
        }
        data.push_back(new ImageTextureData(image));
        textureProperties +=
            QStringLiteral("    property TextureInput %1: TextureInput { texture: Texture {"
                           " textureData: previewTexture%2; tilingModeHorizontal: %3;"
                           " tilingModeVertical: %4; generateMipmaps: %5;"
                           " mipFilter: %6 } }\n")
                .arg(texture.uniform)
                .arg(i)
                .arg(QLatin1String(tiling(texture.repeatU)), QLatin1String(tiling(texture.repeatV)),
                     QLatin1String(texture.mipMaps ? "true" : "false"),
                     QLatin1String(texture.mipMaps ? "Texture.Linear" : "Texture.None"));
    }
    m_notes += textureNotes;
    // The uniforms are declared as vector4d properties with no value; setUniforms() fills them in
    // once the material exists.
    for (const PreviewUniform &uniform : shader.uniforms) {
        textureProperties += QStringLiteral("    property vector4d %1\n").arg(uniform.name);
    }
    QString blend;
    // Blend lines are added only when the shader names a source blend; otherwise CustomMaterial's
    // defaults hold.
    if (!shader.sourceBlend().isEmpty()) {
        blend = QStringLiteral("    sourceBlend: CustomMaterial.%1\n"
                               "    destinationBlend: CustomMaterial.%2\n")
                    .arg(shader.sourceBlend(), shader.destinationBlend());
    }
    // gwTime starts at the last time set, so a new material carries on the animation where the old
    // one stood. The time is printed with up to 10 significant digits. The shader file names are
    // relative and resolve against the component's URL.
    const QString qml =
        QStringLiteral("import QtQuick\nimport QtQuick3D\nCustomMaterial {\n"
                       "    shadingMode: CustomMaterial.Unshaded\n"
                       "    vertexShader: \"%1.vert\"\n"
                       "    fragmentShader: \"%1.frag\"\n"
                       "    cullMode: %2\n"
                       "    property real gwTime: %3\n%4%5}\n")
            .arg(name,
                 QLatin1String(shader.twoSided ? "Material.NoCulling" : "Material.BackFaceCulling"),
                 QString::number(m_time, 'g', 10), blend, textureProperties);

    // The context's parent is the engine's root context, and its properties expose the texture
    // data that the generated QML names.
    auto context = new QQmlContext(m_engine.get());
    for (std::size_t i = 0; i < data.size(); ++i) {
        context->setContextProperty(QStringLiteral("previewTexture%1").arg(i), data[i]);
    }
    QQmlComponent component(m_engine.get());
    // The URL base.qml is never written. It only makes "materialN.vert" and "materialN.frag"
    // resolve to the files in the temporary folder.
    component.setData(qml.toUtf8(), QUrl::fromLocalFile(base + QStringLiteral(".qml")));
    QObject *material = component.create(context);
    // On failure, the new context and texture data are deleted and the material already shown
    // stays; the notes carry the component's errors.
    if (!material) {
        m_notes.append(tr("the material could not be made: ") +
                       component.errorString());
        delete context;
        qDeleteAll(data);
        return;
    }
    // The model's material list is replaced before the old material is destroyed, so the model
    // never holds a deleted object.
    QQmlListReference materials(m_model, "materials");
    materials.clear();
    materials.append(material);
    // A context must outlive the objects made in it.
    destroyMaterial(m_material);
    delete m_context;
    m_material = material;
    m_context = context;
    // Kept for the values-only path, which does not look the textures up again.
    m_textureNotes = textureNotes;
    m_shown = shader;
    setUniforms(shader);
    // The old texture data is deleted only now that the old material, whose textures read it, is
    // gone.
    qDeleteAll(m_textures);
    m_textures = std::move(data);
    // The code of the material before is no longer needed.
    for (const char *suffix : {".vert", ".frag"}) {
        // Removes the previous generation's code files. After material1 this looks for material0's
        // files, which do not exist, and the removal simply fails.
        QFile::remove(m_folder.filePath(QStringLiteral("material%1").arg(m_generation - 1)) +
                      QLatin1String(suffix));
    }
    if (m_window) {
        m_window->update();
    }
}

void PreviewScene::setUniforms(const PreviewShader &shader)
{
    // Each value goes to the dynamic QML property of the same name declared in the generated
    // material. Both callers reach this only with m_material set.
    for (const PreviewUniform &uniform : shader.uniforms) {
        const auto &v = uniform.value;
        m_material->setProperty(uniform.name.toLatin1().constData(),
                                QVector4D(v[0], v[1], v[2], v[3]));
    }
    if (m_window) {
        m_window->update();
    }
}

void PreviewScene::setMesh(Mesh mesh)
{
    m_mesh = mesh;
    applyView();
}

void PreviewScene::setRotation(float yaw, float pitch)
{
    m_yaw = yaw;
    // Pitch is kept within ±89 degrees; yaw has no bound.
    m_pitch = std::clamp(pitch, -89.0f, 89.0f);
    applyView();
}

void PreviewScene::setZoom(float zoom)
{
    // The camera distance is 300 / zoom, so the range 0.25 to 4 places it between 1200 and 75
    // units. That stays inside the camera's clip range of 1 to 10000.
    m_zoom = std::clamp(zoom, 0.25f, 4.0f);
    applyView();
}

void PreviewScene::setTime(double seconds)
{
    // The time is stored even with no material, so the next material's gwTime starts from it. No
    // window update is requested here.
    m_time = seconds;
    if (m_material) {
        m_material->setProperty("gwTime", seconds);
    }
}

void PreviewScene::setSize(const QSize &size)
{
    if (m_root) {
        m_root->setSize(size);
    }
}

bool PreviewScene::meshFromName(const QString &name, Mesh *mesh)
{
    // Matches exact lowercase names only; on false, *mesh is left unchanged.
    if (name == QLatin1String("sphere")) {
        *mesh = Mesh::Sphere;
    } else if (name == QLatin1String("plane")) {
        *mesh = Mesh::Plane;
    } else if (name == QLatin1String("cube")) {
        *mesh = Mesh::Cube;
    } else {
        return false;
    }
    return true;
}

void PreviewScene::applyView()
{
    if (!m_root) {
        return;
    }
    // Built-in meshes are 100 units across; scaled so each fills about the same part of
    // the view at zoom 1.
    switch (m_mesh) {
    case Mesh::Sphere:
        // 100 units × 2.5 makes the sphere 250 units across, seen from 300 units at zoom 1.
        m_root->setProperty("mesh", QStringLiteral("#Sphere"));
        m_root->setProperty("meshScale", 2.5);
        break;
    case Mesh::Plane:
        m_root->setProperty("mesh", QStringLiteral("#Rectangle"));
        m_root->setProperty("meshScale", 2.8);
        break;
    case Mesh::Cube:
        m_root->setProperty("mesh", QStringLiteral("#Cube"));
        m_root->setProperty("meshScale", 1.6);
        break;
    }
    m_root->setProperty("yaw", m_yaw);
    m_root->setProperty("pitch", m_pitch);
    m_root->setProperty("distance", 300.0 / m_zoom);
    if (m_window) {
        m_window->update();
    }
}
