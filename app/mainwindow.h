// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class GraphDock;
class MainWindowDialogs;
class MaterialDocument;
class PropertyFindBar;
class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class QUndoGroup;
class QtBrowserItem;
class QtProperty;
class QtTreePropertyBrowser;
class vxPropertyLinker;

namespace Ui {
class MainWindow;
}

namespace vxDummyClass {
class xmatFile;
}

// The editor's only window: one open material file, the linker binding its members to
// rows, and the tree showing them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    void applyLanguage();
    void restoreSettings();
    void saveSettings();

    // Takes over the dialogs the window runs (file choosers and its own message boxes).
    void setDialogs(std::unique_ptr<MainWindowDialogs> dialogs);

    // For tests and tools that look at the window from outside.
    Ui::MainWindow *form() const { return ui.get(); }
    QtTreePropertyBrowser *propertyBrowser() const { return browser.get(); }
    vxPropertyLinker *propertyLinker() const { return linker.get(); }
    GraphDock *graphDock() const { return m_graphDock; }
    MaterialDocument *materialDocument() const { return document.get(); }
    QAction *undoAction() const { return actionUndo; }
    QAction *redoAction() const { return actionRedo; }
    QAction *revertAction() const { return actionRevert; }
    PropertyFindBar *findBar() const { return findBarWidget; }

    // Opens `path` without asking or showing a file dialog (the caller has done both).
    // False, after the failure was shown, when it cannot be read, when the user cancelled
    // it, or while another open or save is in progress. A long open shows its progress
    // and returns when it is over; the window keeps painting meanwhile.
    bool openPath(const QString &path);
    // True while an open or save is in progress.
    bool isBusy() const { return busy; }
    const QString &filePath() const { return xmatFilePath; }
    const QString &locale() const { return localeStr; }

    // File > Open Recent: the last files opened or saved, newest first.
    static constexpr qsizetype MaxRecentFiles = 8;
    QMenu *recentFilesMenu() const { return menuRecent; }
    const QStringList &recentFiles() const { return recentPaths; }

private slots:
    void on_actionSkip_triggered();
    void on_actionSaveAs_triggered();
    void on_actionExportJson_triggered();
    void on_actionGerman_triggered();
    void on_actionEnglish_triggered();
    void on_actionSave_triggered();
    void on_actionOpen_triggered();
    void on_actionExit_triggered();
    void on_actionAbout_triggered();
    void on_linker_modified();
    void on_actionRevert_triggered();
    void updateUndoTexts();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The document an open reads into; a test may hand out one that fails on purpose.
    virtual std::unique_ptr<vxDummyClass::xmatFile> createDocument();

private:
    void connectFormSlots();
    void setupDocumentActions();
    void retranslateDocumentActions();
    void documentModifiedChanged(bool modified);
    bool writeFile();
    void updateWindowTitle();
    void collectImageFilePathRows();
    void dropLinker();
    bool askToDropChanges(const QString &question);
    // The shader graph beside the tree: its dock, View menu and File > Export graph...
    void setupGraphDock();
    void showGraph();
    void exportGraph();
    bool openAfterAsking(const QString &path);
    static QString droppedMaterial(const QMimeData *data);
    void setupRecentFiles();
    void rebuildRecentFilesMenu();
    void rememberRecentFile(const QString &path);
    void openRecentFile(const QString &path);
    void clearRecentFiles();
    // Find, expand and collapse all, and copying rows (Edit menu and the rows' menu).
    void setupFindActions();
    void retranslateFindActions();
    void attachFindToBrowser();
    void showRowMenu(const QPoint &position);

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<vxPropertyLinker> linker;
    std::unique_ptr<MaterialDocument> document;
    std::unique_ptr<QtTreePropertyBrowser> browser;
    std::unique_ptr<MainWindowDialogs> dialogs;
    QString xmatFilePath;
    QString localeStr;
    QUndoGroup *undoGroup = nullptr;
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QAction *actionRevert = nullptr;
    QMenu *menuRecent = nullptr;
    QAction *actionClearRecent = nullptr;
    QStringList recentPaths;
    // The path rows the Skip action steps through.
    QList<QtProperty *> imageFilePathRows;
    std::int32_t imageFilePathIndex = 0;
    GraphDock *m_graphDock = nullptr;
    PropertyFindBar *findBarWidget = nullptr;
    bool busy = false;
    QAction *actionFind = nullptr;
    QAction *actionExpandAll = nullptr;
    QAction *actionCollapseAll = nullptr;
    QAction *actionCopyValue = nullptr;
    QAction *actionCopyLabel = nullptr;
    QAction *actionCopyPath = nullptr;
};
