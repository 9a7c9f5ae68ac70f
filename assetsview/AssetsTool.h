// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AssetIndex.h"
#include "DataFolders.h"
#include "EditorTool.h"
#include "MaterialChecks.h"
#include "TextureRowTexts.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class EditorContext;
class IssuesDock;
class MaterialDocument;
class QAction;
class QLabel;
class QMainWindow;
class QtBrowserItem;
class QtTreePropertyBrowser;
class TextureDock;
class vxPropertyLinker;

namespace assets {
class ThumbnailCache;
}

// The game's files in the window: the data folders (Edit > Settings...), the checks of the
// open material after every change (the Issues dock, the status bar counts, the marks on
// path rows and sampler nodes), the current sampler's texture (the Texture dock) and the
// browse button of a path row. It follows the context's document and sets the shared
// selection to an issue's place.
class AssetsTool : public QObject, public EditorTool
{
    Q_OBJECT

public:
    explicit AssetsTool(QMainWindow *window);
    ~AssetsTool() override;

    QAction *settingsAction() const { return m_settingsAction; }
    IssuesDock *issuesDock() const { return m_issuesDock; }
    TextureDock *textureDock() const { return m_textureDock; }
    QLabel *statusLabel() const { return m_statusLabel; }

    const assets::DataFolders &dataFolders() const { return m_folders; }
    // Keeps `folders` in the editor's settings and looks at them afresh.
    void setDataFolders(const assets::DataFolders &folders);
    // The index of the data folders, made once and again only when they change.
    const assets::AssetIndex &index();

    void attach(EditorContext &context) override;
    void detach() override;
    QList<DockPlace> docks() const override;
    QList<ToolAction> toolActions() const override;
    QList<QWidget *> statusWidgets() const override;

    // Shows `document` (null: none) in the tree of `browser` filled by `linker`.
    void showDocument(MaterialDocument *document, QtTreePropertyBrowser *browser,
                      vxPropertyLinker *linker);
    const checks::CheckResult &result() const { return m_result; }
    // Runs the checks now (they run by themselves after every change).
    void recheck();
    // Runs the checks' reading of the document through `runner` (null: right here). The
    // window's open hands in its worker, which reads while the window serves its events and
    // lets no input reach the document.
    using CheckRunner = std::function<void(const std::function<void()> &check)>;
    // And `pulse` is called now and then while the issues are listed (null: never).
    void setCheckRunner(CheckRunner runner, std::function<void()> pulse = nullptr)
    {
        m_checkRunner = std::move(runner);
        m_listPulse = std::move(pulse);
    }

    // Selects the issue's row in the tree and its node in the graph.
    void activateIssue(int issue);
    // Applies the issue's fix as one undoable step.
    bool applyFix(int issue);

    // The texture path row the browse button and the Texture dock work on, or null.
    std::string *currentTexture() const { return m_currentTexture; }
    // Asks for an image file and writes its path into the current texture path row.
    void browseCurrentTexture();
    // How a file is chosen (tests answer without a dialog): the start folder in, the file
    // out, empty for none.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    assets::ThumbnailCache *thumbnails() const { return m_thumbnails.get(); }
    const TextureRowTexts &rowTexts() const { return m_rowTexts; }

signals:
    // A line for the status bar (why a chosen file cannot be used, say).
    void message(const QString &text);
    // The settings were changed (the folders to search, the template folder).
    void dataFoldersChanged(const assets::DataFolders &folders);
    // A texture file the material uses changed on disk (repainted in an image editor).
    void texturesChangedOnDisk();

private:
    void editSettings();
    void scheduleCheck();
    void updateRowTexts();
    void updateBadges();
    void updateStatus();
    void followCurrentRow(QtBrowserItem *item);
    void updateTextureDock();
    void updateBrowseButton(QtBrowserItem *item);
    void placeBrowseButton();
    void thumbnailReady(const QString &file);
    const checks::TextureReference *reference(const std::string *member) const;
    void retranslate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QMainWindow *m_window;
    assets::DataFolders m_folders;
    std::optional<assets::AssetIndex> m_index;
    MaterialDocument *m_document = nullptr;
    QtTreePropertyBrowser *m_browser = nullptr;
    vxPropertyLinker *m_linker = nullptr;
    EditorContext *m_context = nullptr;
    QList<QMetaObject::Connection> m_contextConnections;
    checks::CheckResult m_result;
    bool m_texturesChecked = false; // false without any data folder to look in
    TextureRowTexts m_rowTexts;
    std::string *m_currentTexture = nullptr;
    QPointer<QWidget> m_browseButton;
    FileChooser m_chooser;
    CheckRunner m_checkRunner;
    std::function<void()> m_listPulse;
    std::unique_ptr<assets::ThumbnailCache> m_thumbnails; // small, for rows and nodes
    std::unique_ptr<assets::ThumbnailCache> m_pictures;   // large, for the Texture dock
    QAction *m_settingsAction;
    IssuesDock *m_issuesDock;
    TextureDock *m_textureDock;
    QLabel *m_statusLabel;
    QTimer m_checkTimer;
    // The texture files in use; their pictures are made again when one changes.
    QFileSystemWatcher m_textureWatch;
    QTimer m_textureSettle;
    void watchTextures();
    QList<QMetaObject::Connection> m_documentConnections;
};
