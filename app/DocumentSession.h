// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class DiskWatch;
class EditorContext;
class GraphDock;
class MainWindowDialogs;
class MaterialDocument;
class QMainWindow;
class QVBoxLayout;
class QtTreePropertyBrowser;
class TemplateStore;
class vxPropertyLinker;

namespace vxDummyClass {
class xmatFile;
}

// The open material's life in the window: open, new, save, save as, revert, export, and
// the questions about unsaved changes. It owns the document, the linker that fills the tree
// and the tree itself, and shows each document through the editor context, so every tool
// follows it. Its texts are the window's.
class DocumentSession
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    // What the session asks of the window around it.
    struct Hooks
    {
        // The object an open reads into (a test may hand out one that fails on purpose).
        std::function<std::unique_ptr<vxDummyClass::xmatFile>()> createFile;
        std::function<MainWindowDialogs &()> dialogs;
        // The user's templates, which File > New offers first.
        std::function<const TemplateStore &()> templates;
        // A document was shown or let go; its name changed.
        std::function<void()> shown;
        std::function<void()> renamed;
        // A file was opened or saved under a name of the user's.
        std::function<void(const QString &path)> remember;
    };

    // The tree goes into `treePlace`.
    DocumentSession(QMainWindow *window, EditorContext &context, QVBoxLayout *treePlace,
                    Hooks hooks);
    ~DocumentSession();
    DocumentSession(const DocumentSession &) = delete;
    DocumentSession &operator=(const DocumentSession &) = delete;

    // Before a file is open the tree is there, empty, with its column headers (in the
    // language chosen by then).
    void showEmptyTree();

    MaterialDocument *document() const { return m_document.get(); }
    vxPropertyLinker *propertyLinker() const { return linker.get(); }
    QtTreePropertyBrowser *propertyBrowser() const { return browser.get(); }
    // True while an open or save is in progress.
    bool isBusy() const { return m_busy; }
    // The file last opened or saved: where the file dialogs start.
    const QString &lastPath() const { return xmatFilePath; }
    void setLastPath(const QString &path) { xmatFilePath = path; }
    void setLazyRowsFrom(qint64 bytes) { m_lazyRowsFrom = bytes; }

    void open();
    // Opens `path` without asking or showing a file dialog (the caller has done both).
    // False, after the failure was shown, when it cannot be read, when the user cancelled
    // it, or while another open or save is in progress.
    bool openPath(const QString &path);
    // Opens a recovery file as the unsaved material it kept: Save writes `originalPath`
    // (or asks, when empty).
    bool openRecovered(const QString &recoveryFile, const QString &originalPath);
    // Asks about unsaved changes first.
    bool openAfterAsking(const QString &path);
    // File > New: a material of a shader kind from its template, unsaved and untitled.
    void newMaterial();
    void save();
    void saveAs();
    void revert();
    void exportJson();
    void exportGraph(GraphDock &graph);

    bool hasUnsavedChanges() const;
    DiskWatch &diskWatch() const { return *m_disk; }
    // Asks `question` with Save, Discard and Cancel when there are unsaved changes; true
    // when the caller may go on (nothing unsaved, saved, or discarded).
    bool settleUnsavedChanges(const QString &question);

private:
    // Asks `question` with Revert and Cancel (the default); true for Revert.
    bool askToDropChanges(const QString &question);
    bool writeFile(const QString &path);
    void dropLinker();
    void showMaterialProperties();
    // The open file changed on disk: reloaded when nothing is unsaved, else the user says.
    void fileChangedOnDisk(const QString &path);

    QMainWindow *m_window;
    EditorContext &m_context;
    QVBoxLayout *m_treePlace;
    Hooks m_hooks;
    // The linker points into the document, and the tree shows the linker's rows.
    std::unique_ptr<MaterialDocument> m_document;
    std::unique_ptr<vxPropertyLinker> linker;
    std::unique_ptr<QtTreePropertyBrowser> browser;
    QString xmatFilePath;
    bool m_busy = false;
    // Set while a template is opened, which is no file of the user's to remember.
    bool m_openingTemplate = false;
    // Set while a user's material template is opened as a new material.
    bool m_renewTokens = false;
    qint64 m_lazyRowsFrom = 2'000'000;
    DiskWatch *m_disk; // owned by the window
};
