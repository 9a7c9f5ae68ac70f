// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The preview's Qt Quick 3D scene: a checkerboard behind a View3D with one mesh, a camera
// and the material as a CustomMaterial made from the generated code. It lives in the
// content item of a QQuickWindow it is handed (the dock's shown window, or a window never
// shown that an offscreen renderer grabs), and is rebuilt only in its material when the
// shader changes.

#include "PreviewShader.h"
#include "TextureSource.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QQmlContext;
class QQmlEngine;
class QQuick3DTextureData;
class QQuickItem;
class QQuickWindow;

class PreviewScene : public QObject
{
    Q_OBJECT

public:
    enum class Mesh { Sphere, Plane, Cube };

    // Builds the scene in `window`'s content item; check isReady().
    explicit PreviewScene(QQuickWindow *window, QObject *parent = nullptr);
    ~PreviewScene() override;

    bool isReady() const { return m_root != nullptr; }
    QString errorString() const { return m_error; }

    // Makes the material anew from `shader`, taking its textures from `textures`. A texture
    // that cannot be had shows as a magenta and black check, with a note. A shader that
    // differs from the one shown only in its uniforms' values just sets them.
    void setShader(const PreviewShader &shader, const TextureSource &textures);
    // The next setShader makes the material anew, its textures too (they may come from
    // elsewhere now).
    void forgetShader() { m_shown = PreviewShader(); }
    // The shader's notes and the textures that could not be had.
    QStringList notes() const { return m_notes; }
    bool isAnimated() const { return m_animated; }

    void setMesh(Mesh mesh);
    Mesh mesh() const { return m_mesh; }
    // Degrees about the vertical and the horizontal axis.
    void setRotation(float yaw, float pitch);
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    // 1 is the mesh filling most of the view; larger is nearer.
    void setZoom(float zoom);
    float zoom() const { return m_zoom; }
    void setTime(double seconds);
    void setSize(const QSize &size);

    // "sphere", "plane" or "cube".
    static bool meshFromName(const QString &name, Mesh *mesh);

private:
    void applyView();
    void setUniforms(const PreviewShader &shader);

    QPointer<QQuickWindow> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickItem *m_root = nullptr;
    QObject *m_model = nullptr;
    QObject *m_material = nullptr;
    QQmlContext *m_context = nullptr;
    std::vector<QQuick3DTextureData *> m_textures;
    QTemporaryDir m_folder;
    int m_generation = 0;
    QStringList m_notes;
    QStringList m_textureNotes; // of the textures the material shown was made with
    PreviewShader m_shown;      // the shader the material shown was made from
    QString m_error;
    bool m_animated = false;
    double m_time = 0;
    Mesh m_mesh = Mesh::Sphere;
    float m_yaw = 30;
    float m_pitch = 20;
    float m_zoom = 1;
};
