// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentSession.h"

#include "DiskWatch.h"
#include "EditorContext.h"
#include "FileProgress.h"
#include "GraphDock.h"
#include "GraphDot.h"
#include "GraphScene.h"
#include "Latin1Text.h"
#include "MainWindowDialogs.h"
#include "MaterialDocument.h"
#include "MaterialJson.h"
#include "MaterialShape.h"
#include "OpenFailure.h"
#include "SafeFileWriter.h"
#include "ShaderGraph.h"
#include "TemplateLibrary.h"
#include "TemplateStore.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"
#include "vxReport.h"
#include "vxRowTarget.h"
#include "xmatFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Reports keep the name they had when the window did this work.
const std::string SourceName = "mainwindow";
const QString MaterialExtension = QStringLiteral("._xmat");

std::string toBytes(const QString &text)
{
    return reportBytes(text);
}

// Marks the session busy with an open or save for as long as it lives.
class BusyScope
{
public:
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};

} // namespace

DocumentSession::DocumentSession(QMainWindow *window, EditorContext &context,
                                 QVBoxLayout *treePlace, Hooks hooks)
    : m_window(window), m_context(context), m_treePlace(treePlace), m_hooks(std::move(hooks)),
      m_disk(new DiskWatch(window))
{
    QObject::connect(m_disk, &DiskWatch::changedOnDisk, window,
                     [this](const QString &path) { fileChangedOnDisk(path); });
}

void DocumentSession::showEmptyTree()
{
    browser = std::make_unique<QtTreePropertyBrowser>(m_treePlace->parentWidget());
    m_treePlace->addWidget(browser.get());
    browser->setResizeMode(QtTreePropertyBrowser::Interactive);
    browser->fitPropertyColumn();
}

DocumentSession::~DocumentSession()
{
    // The tools let go of the document, its tree and its linker before any of them goes;
    // the linker points into the document, so it goes before it.
    m_context.showDocument(nullptr, nullptr, nullptr);
    dropLinker();
    m_document.reset();
    browser.reset();
}

bool DocumentSession::settleUnsavedChanges(const QString &question)
{
    if (!hasUnsavedChanges()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, xmatFilePath, question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    // An Enter meant for something else keeps the work.
    box.setDefaultButton(QMessageBox::Save);
    switch (m_hooks.dialogs().execMessageBox(box)) {
    case QMessageBox::Save:
        // A save that fails or is cancelled leaves everything as it was.
        return m_document && writeFile(m_document->path());
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool DocumentSession::askToDropChanges(const QString &question)
{
    // Saving first makes no sense when the saved file is what comes back: the choice is
    // to revert or not, and an Enter meant for something else keeps the work.
    QMessageBox box(QMessageBox::Warning, xmatFilePath, question,
                    QMessageBox::Discard | QMessageBox::Cancel, m_window);
    box.button(QMessageBox::Discard)->setText(tr("Revert"));
    box.setDefaultButton(QMessageBox::Cancel);
    return m_hooks.dialogs().execMessageBox(box) == QMessageBox::Discard;
}

void DocumentSession::dropLinker()
{
    if (linker) {
        linker->detachFromBrowser();
        linker.reset();
    }
}

bool DocumentSession::hasUnsavedChanges() const
{
    return m_document && m_document->isModified();
}

void DocumentSession::open()
{
    if (m_busy) {
        return;
    }
    if (!settleUnsavedChanges(tr("Open file without saving your changes?"))) {
        return;
    }
    // The name as chosen: the dialog's text is what the system knows the file by.
    const QString path =
        m_hooks.dialogs().openFileName(m_window, tr("Select Kelmora material file to open"), xmatFilePath,
                              tr("Kelmora material files (*._xmat)"));
    if (path.isEmpty()) {
        return;
    }
    openPath(path);
}

bool DocumentSession::openPath(const QString &requested)
{
    if (m_busy) {
        return false;
    }
    // A copy: the path may be the one of the document that goes (Revert).
    const QString path = requested;
    const BusyScope busyScope(m_busy);
    // Ends before a failure is shown: the dialog lets no input through to anything else.
    auto ownedProgress =
        std::make_unique<FileProgress>(m_window, tr("Opening %1...").arg(QFileInfo(path).fileName()));
    FileProgress &progress = *ownedProgress;
    const auto goOn = [&progress] {
        if (!progress.keepGoing(0, 0)) {
            throw FileProgressCancelled();
        }
    };
    QString reason;
    // The new file is read and its rows made beside the one shown; only a complete file
    // takes its place, so a failed or cancelled open leaves the window as it was.
    bool replaced = false;
    try {
        // Reading touches nothing of the window, so it runs beside it.
        std::optional<MaterialDocument::Contents> contents;
        std::unique_ptr<vxDummyClass::xmatFile> target = m_hooks.createFile();
        progress.setPhase(10, 250);
        progress.runInWorker([&](const MaterialDocument::Progress &report) {
            contents = MaterialDocument::read(path, &reason, std::move(target), report);
        });
        if (progress.wasCancelled()) {
            throw FileProgressCancelled();
        }
        if (!contents) {
            throw std::runtime_error(reason.toStdString());
        }
        if (m_renewTokens) {
            shape::renewTokens(*contents->file);
        }
        const std::uint64_t fileSize = contents->openedSize;
        std::unique_ptr<MaterialDocument> opened = MaterialDocument::adopt(path, std::move(*contents));
        auto openedLinker = std::make_unique<vxPropertyLinker>();
        openedLinker->setDocument(opened.get());
        openedLinker->setLazyRows(fileSize >= std::uint64_t(std::max<qint64>(m_lazyRowsFrom, 0)));

        // The rows are objects of the window's thread: they are made here, a few hundred
        // at a time between the window's events. A material has about one row per four bytes.
        vxClearLastErrorMessage();
        progress.setPhase(250, 850);
        {
            ProgressRowSink rows(*openedLinker, progress, fileSize / 4);
            opened->file().assignMemberProperties(&rows);
        }
        progress.setPhase(850, 1000);
        goOn();

        // The same file read again keeps what the user had open and where.
        std::optional<QtTreePropertyBrowser::ViewState> shownBefore;
        if (m_document && browser &&
            QFileInfo(m_document->path()).absoluteFilePath() == QFileInfo(path).absoluteFilePath()) {
            shownBefore = browser->viewState();
        }

        // From here on the open is done: a Cancel comes too late.
        replaced = true;
        xmatFilePath = path;
        // The tools point into the document and the linker, so they let go first; letting
        // go of a big file's rows takes a while, and the window paints.
        m_context.showDocument(nullptr, nullptr, nullptr);
        if (linker) {
            linker->detachFromBrowser();
            progress.keepGoing(0, 0);
        }
        dropLinker();
        progress.keepGoing(0, 0);
        m_document = std::move(opened);
        linker = std::move(openedLinker);

        browser.reset();
        browser = std::make_unique<QtTreePropertyBrowser>();
        linker->attachToBrowser(browser.get());
        browser->setParent(m_treePlace->parentWidget());
        m_treePlace->addWidget(browser.get());
        browser->setResizeMode(QtTreePropertyBrowser::Interactive);
        browser->fitPropertyColumn();
        browser->show();
        // Keystrokes into one editor are one undo step; closing it ends the step.
        QObject::connect(browser.get(), &QtTreePropertyBrowser::editorClosed, m_document.get(),
                &MaterialDocument::endEdit);

        // The shader's elements and links are read from the model beside the window's thread:
        // a shader of tens of thousands of elements took a fifth of a second.
        ShaderGraph graph;
        progress.runInWorker([&](const MaterialDocument::Progress &) {
            graph = ShaderGraph::extract(m_document->file());
        });
        {
            // A shader of thousands of elements takes a while to draw and check: the window
            // serves its events meanwhile, as it did while the rows were made.
            struct Hooks
            {
                EditorContext *context;
                ~Hooks() { context->setWorkHooks(nullptr, nullptr); }
            } hooks{&m_context};
            m_context.setWorkHooks(
                [&progress](const std::function<void()> &work) {
                    progress.runInWorker([&work](const MaterialDocument::Progress &) { work(); });
                },
                [&progress] { progress.keepGoing(0, 0); });
            m_context.setPreparedGraph(std::move(graph));
            m_context.showDocument(m_document.get(), browser.get(), linker.get());
        }
        progress.keepGoing(0, 0);
        m_hooks.shown();
        m_disk->follow(m_openingTemplate ? QString() : path);
        if (shownBefore) {
            // The tree takes its place first, so that it scrolls as far as it did.
            m_treePlace->activate();
            browser->restoreViewState(*shownBefore);
        } else {
            showMaterialProperties();
        }
        m_window->statusBar()->clearMessage();
        if (!m_openingTemplate) {
            m_hooks.remember(xmatFilePath);
        }
        return true;
    } catch (const std::exception &exception) {
        const bool cancelled = progress.wasCancelled();
        ownedProgress.reset();
        if (reason.isEmpty()) {
            const std::string &message = vxLastErrorMessage();
            reason = reportText(message.empty() ? exception.what() : message);
        }
        if (replaced) {
            // Broken off while the new file took the old one's place: neither is whole.
            m_context.showDocument(nullptr, nullptr, nullptr);
            dropLinker();
            m_document.reset();
            m_disk->follow(QString());
            m_hooks.shown();
        }
        if (cancelled) {
            // Not a failure: nothing to report beyond the log and the status bar.
            const QString text = tr("The open was cancelled.");
            m_window->statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + text);
            vxReport(SourceName, __LINE__, 1, -1, "Log",
                     toBytes(path + QStringLiteral(": ") + text));
            return false;
        }
        m_window->statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
        // The box says which file and why, on a line of its own below the usual words.
        // Below that, in plain words, what the file's first bytes tell of why.
        QString shown = tr("Error reading file") + QLatin1Char('\n') +
                        QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
        if (const QString detail = openFailureDetail(path); !detail.isEmpty()) {
            shown += QLatin1Char('\n') + detail;
        }
        vxReport(SourceName, __LINE__, 16, -1, "Message", toBytes(shown));
        return false;
    }
}

void DocumentSession::showMaterialProperties()
{
    // A new file opens at the material's own properties (blend mode, specular intensity,
    // ...): Data and its property list, when that list is of a size one reads through.
    constexpr int mostShownProperties = 200;
    for (QtBrowserItem *top : browser->topLevelItems()) {
        if (top->property()->propertyName() != QLatin1String("Data")) {
            continue;
        }
        for (QtProperty *child : top->property()->subPropertyList()) {
            if (child->propertyName().startsWith(QLatin1String("Properties[")) &&
                child->subPropertyList().size() <= mostShownProperties) {
                browser->setExpanded(top, true);
                const QList<QtBrowserItem *> items = browser->items(child);
                if (!items.isEmpty()) {
                    browser->setExpanded(items.first(), true);
                    // The list at the top, so that as many of its rows as fit are in sight.
                    m_treePlace->activate();
                    browser->treeView()->scrollTo(browser->indexOf(items.first(), 0),
                                                  QAbstractItemView::PositionAtTop);
                }
                return;
            }
        }
    }
}

void DocumentSession::revert()
{
    if (m_busy) {
        return;
    }
    if (!m_document) {
        return;
    }
    if (m_document->isModified() &&
        !askToDropChanges(tr("Revert to the saved file and lose your changes?"))) {
        return;
    }
    openPath(m_document->path());
}

void DocumentSession::save()
{
    if (m_document && m_document->path().isEmpty()) {
        saveAs();
    } else if (m_document) {
        const QString path = m_document->path();
        // Only another program's file is worth the question; a file gone, or a folder in
        // its place, fails as it would anyway.
        if (m_disk->path() == path && QFileInfo(path).isFile() && m_disk->changedSinceKnown()) {
            QMessageBox box(QMessageBox::Warning, tr("Save"),
                            tr("%1 changed on disk since it was read.").arg(QFileInfo(path).fileName()),
                            QMessageBox::Save | QMessageBox::Cancel, m_window);
            box.setInformativeText(tr("Save over it, losing the other program's changes?"));
            box.setDefaultButton(QMessageBox::Cancel);
            if (m_hooks.dialogs().execMessageBox(box) != QMessageBox::Save) {
                return;
            }
        }
        writeFile(path);
    }
}

void DocumentSession::fileChangedOnDisk(const QString &path)
{
    if (m_busy || !m_document || m_document->path() != path) {
        return;
    }
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path)) {
        m_window->statusBar()->showMessage(tr("%1 was removed or renamed on disk.").arg(name));
        return;
    }
    if (!hasUnsavedChanges()) {
        if (openPath(path)) {
            m_window->statusBar()->showMessage(tr("%1 changed on disk and was reloaded.").arg(name));
        }
        return;
    }
    QMessageBox box(QMessageBox::Question, tr("File Changed on Disk"),
                    tr("%1 changed on disk.").arg(name), QMessageBox::Yes | QMessageBox::No,
                    m_window);
    box.setInformativeText(tr("Reload it and lose your unsaved changes, or keep yours?"));
    box.button(QMessageBox::Yes)->setText(tr("Reload"));
    box.button(QMessageBox::No)->setText(tr("Keep mine"));
    box.setDefaultButton(QMessageBox::No);
    if (m_hooks.dialogs().execMessageBox(box) == QMessageBox::Yes && openPath(path)) {
        m_window->statusBar()->showMessage(tr("%1 changed on disk and was reloaded.").arg(name));
    }
}

void DocumentSession::newMaterial()
{
    if (m_busy) {
        return;
    }
    if (!settleUnsavedChanges(tr("Start a new material without saving your changes?"))) {
        return;
    }
    // The user's material templates first (name and shader), then the generic kinds.
    QStringList items;
    QStringList paths;
    for (const TemplateStore::Entry &entry : m_hooks.templates().userEntries()) {
        if (entry.kind == TemplateStore::Kind::Material && entry.usable()) {
            items.append(tr("%1 - %2").arg(entry.name, entry.className));
            paths.append(entry.path);
        }
    }
    const int firstGeneric = int(items.size());
    const QStringList kinds = TemplateLibrary::shaderKinds();
    for (const QString &kind : kinds) {
        items.append(tr("%1 (generic)").arg(kind));
        paths.append(TemplateLibrary().materialPath(kind));
    }
    const QString chosen =
        m_hooks.dialogs().chooseItem(m_window, tr("New material"), tr("Shader of the new material:"), items);
    if (chosen.isEmpty()) {
        return;
    }
    // A kind's plain name stands for its generic entry.
    qsizetype index = items.indexOf(chosen);
    if (index < 0 && kinds.contains(chosen)) {
        index = firstGeneric + kinds.indexOf(chosen);
    }
    if (index < 0) {
        return;
    }
    const QString previousPath = xmatFilePath;
    m_openingTemplate = true;
    // A copy of the user's material gets tokens of its own, its links following them.
    m_renewTokens = index < firstGeneric;
    const bool opened = openPath(paths.at(index));
    m_openingTemplate = false;
    m_renewTokens = false;
    if (opened) {
        m_document->makeUntitled();
        // Save As starts where the user last was, not among the templates.
        xmatFilePath = previousPath;
        m_hooks.renamed();
    }
}

bool DocumentSession::openRecovered(const QString &recoveryFile, const QString &originalPath)
{
    const QString previousPath = xmatFilePath;
    // The recovery file is nobody's to remember.
    m_openingTemplate = true;
    const bool opened = openPath(recoveryFile);
    m_openingTemplate = false;
    if (opened) {
        m_document->restoredAs(originalPath);
        m_disk->follow(originalPath);
        xmatFilePath = originalPath.isEmpty() ? previousPath : originalPath;
        m_hooks.renamed();
    }
    return opened;
}

bool DocumentSession::writeFile(const QString &path)
{
    if (m_busy) {
        return false;
    }
    QString reason = QStringLiteral("No m_document to write.");
    bool written = false;
    bool cancelled = false;
    if (m_document) {
        const BusyScope busyScope(m_busy);
        const MaterialDocument *saved = m_document.get();
        FileProgress progress(m_window, tr("Saving %1...").arg(QFileInfo(path).fileName()));
        // The document is only read meanwhile, and nothing can change it: the window takes
        // no input until the save is over.
        progress.runInWorker([&](const MaterialDocument::Progress &report) {
            written = saved->writeTo(path, &reason, report);
        });
        cancelled = !written && progress.wasCancelled();
        if (written) {
            m_disk->follow(path);
            m_document->savedAs(path);
            xmatFilePath = path;
            m_hooks.renamed();
        }
    }
    if (written) {
        m_window->statusBar()->clearMessage();
        return true;
    }
    if (cancelled) {
        // The old file is as it was and the changes are still unsaved; nothing failed.
        const QString text = tr("The save was cancelled.");
        m_window->statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + text);
        vxReport(SourceName, __LINE__, 1, -1, "Log", toBytes(path + QStringLiteral(": ") + text));
        return false;
    }
    m_window->statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
    vxReport(SourceName, __LINE__, 16, -1, toBytes(path),
             toBytes(tr("Error writing to file. This might be due to write-protection or "
                        "another application having it open.")));
    return false;
}

void DocumentSession::saveAs()
{
    if (m_busy || !m_document) {
        return;
    }
    // The name as chosen, whatever its characters, as an open keeps it.
    QString path = m_hooks.dialogs().saveFileName(m_window, tr("Select Kelmora material file to save"),
                                         xmatFilePath, tr("Kelmora XMAT files (*._xmat)"));
    if (path.isEmpty()) {
        return;
    }
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        // The dialog confirmed replacing the name as typed, not the one with the extension.
        path += MaterialExtension;
        if (QFileInfo::exists(path)) {
            QMessageBox box(QMessageBox::Warning, path,
                            tr("%1 already exists.\nDo you want to replace it?")
                                .arg(QFileInfo(path).fileName()),
                            QMessageBox::Yes | QMessageBox::No, m_window);
            if (m_hooks.dialogs().execMessageBox(box) != QMessageBox::Yes) {
                return;
            }
        }
    }
    if (writeFile(path)) {
        m_hooks.remember(path);
    }
}

void DocumentSession::exportJson()
{
    if (m_busy) {
        return;
    }
    if (!m_document) {
        return;
    }
    const QString chosen =
        m_hooks.dialogs().saveFileName(m_window, tr("Select JSON file to export to"),
                              xmatFilePath + QStringLiteral(".json"), tr("JSON files (*.json)"));
    if (chosen.isEmpty()) {
        return;
    }
    QString error;
    bool written = false;
    try {
        written =
            SafeFileWriter::replace(chosen, exchange::materialToJson(m_document->file()), &error);
    } catch (const std::exception &) {
        written = false;
    }
    if (!written) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(chosen),
                 toBytes(tr("Error writing to file. This might be due to write-protection or "
                            "another application having it open.")));
    }
}

bool DocumentSession::openAfterAsking(const QString &path)
{
    if (m_busy) {
        return false;
    }
    if (!settleUnsavedChanges(tr("Open file without saving your changes?"))) {
        return false;
    }
    return openPath(path);
}


void DocumentSession::exportGraph(GraphDock &graph)
{
    if (m_busy) {
        return;
    }
    const QFileInfo material(xmatFilePath);
    QString path = m_hooks.dialogs().saveFileName(
        m_window, tr("Export graph"), material.path() + QLatin1Char('/') + material.completeBaseName(),
        tr("SVG pictures (*.svg);;PNG pictures (*.png);;Graphviz text (*.dot)"));
    if (path.isEmpty()) {
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png") &&
        suffix != QLatin1String("dot")) {
        path += QStringLiteral(".svg");
    }
    QString error;
    bool written = false;
    if (path.endsWith(QLatin1String(".dot"), Qt::CaseInsensitive)) {
        written = SafeFileWriter::replace(path, graphToDot(graph.scene()->graph()), &error);
    } else {
        written = graph.exportPicture(path, &error);
    }
    if (!written) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(path),
                 toBytes(tr("The graph could not be exported: %1").arg(error)));
    }
}
