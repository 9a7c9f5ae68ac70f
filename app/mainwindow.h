#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>

class MainWindowDialogs;
class MaterialDocument;
class PropertyFindBar;
class QAction;
class QCloseEvent;
class QUndoGroup;
class QtBrowserItem;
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
    MaterialDocument *materialDocument() const { return document.get(); }
    QAction *undoAction() const { return actionUndo; }
    QAction *redoAction() const { return actionRedo; }
    QAction *revertAction() const { return actionRevert; }
    PropertyFindBar *findBar() const { return findBarWidget; }

    // Opens `path` without asking or showing a file dialog (the caller has done both).
    // False, after the failure was shown, when it cannot be read.
    bool openPath(const QString &path);
    const QString &filePath() const { return xmatFilePath; }
    const QString &locale() const { return localeStr; }

private slots:
    void on_actionSkip_triggered();
    void on_actionSaveAs_triggered();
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
    // The document an open reads into; a test may hand out one that fails on purpose.
    virtual std::unique_ptr<vxDummyClass::xmatFile> createDocument();

private:
    void connectFormSlots();
    void setupDocumentActions();
    void retranslateDocumentActions();
    void documentModifiedChanged(bool modified);
    bool writeFile();
    void updateWindowTitle();
    void collectImageFilePathItems();
    void dropLinker();
    bool askToDropChanges(const QString &question);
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
    QList<QtBrowserItem *> imageFilePathItems;
    std::int32_t imageFilePathIndex = 0;
    PropertyFindBar *findBarWidget = nullptr;
    QAction *actionFind = nullptr;
    QAction *actionExpandAll = nullptr;
    QAction *actionCollapseAll = nullptr;
    QAction *actionCopyValue = nullptr;
    QAction *actionCopyLabel = nullptr;
    QAction *actionCopyPath = nullptr;
};
