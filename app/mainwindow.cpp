// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "MaterialJson.h"

#include "FileProgress.h"
#include "Glazewright.h"
#include "GraphDock.h"
#include "GraphDot.h"
#include "GraphScene.h"
#include "GraphView.h"
#include "MainWindowDialogs.h"
#include "MaterialDocument.h"
#include "PropertyFindBar.h"
#include "PropertyRowTexts.h"
#include "SafeFileWriter.h"
#include "ShaderClasses.h"
#include "ShaderGraph.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "ui_mainwindow.h"
#include "vxPropertyLinker.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTreeView>
#include <QUndoGroup>
#include <QUndoStack>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string SourceName = "mainwindow";

#ifdef Q_OS_WIN
const QString DefaultMaterialsFolder = QStringLiteral("\\data\\common\\materials\\");
#else
const QString DefaultMaterialsFolder = QStringLiteral("/data/common/materials/");
#endif

const QString MaterialExtension = QStringLiteral("._xmat");
const QString RecentFilesKey = QStringLiteral("recentFiles");

const char *const AboutText = QT_TRANSLATE_NOOP(
    "MainWindow",
    "<p></p><b>Glazewright Varor (rev. 1)</b> (March 26th 2011)"
    "<div style=\"text-indent:16px;\">Written by the Glazewright developers, for everyone who "
    "shapes the look of Kelmora.</div>"
    "<p>Support: see the <a href=\"README.md\">README</a> that comes with the program.</p>"
    "<p>Thanks to everyone who tried the editor on their materials and told us what went "
    "wrong.</p>"
    "<p></p>");

std::string toBytes(const QString &text)
{
    return text.toLatin1().toStdString();
}

// Marks the window busy with an open or save for as long as it lives.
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

MainWindow::MainWindow()
    : QMainWindow(nullptr), ui(std::make_unique<Ui::MainWindow>()),
      dialogs(std::make_unique<MainWindowDialogs>())
{
    ui->setupUi(this);
    setupDocumentActions();
    setupFindActions();
    connectFormSlots();
    setupGraphDock();
    setupRecentFiles();
    restoreSettings();
    applyLanguage();
}

MainWindow::~MainWindow()
{
    // The linker points into the document, so it goes first; detached first, its rows go
    // at once instead of one by one out of the shown tree.
    dropLinker();
    document.reset();
    ui.reset();
    browser.reset();
}

void MainWindow::connectFormSlots()
{
    // The form is compiled without connecting slots by name: that would look for an
    // object called "linker" for on_linker_modified, which exists only once a file is
    // open, and warn at every start. The actions are few, so they are connected here.
    connect(ui->actionOpen, &QAction::triggered, this, &MainWindow::on_actionOpen_triggered);
    connect(ui->actionSave, &QAction::triggered, this, &MainWindow::on_actionSave_triggered);
    connect(ui->actionSaveAs, &QAction::triggered, this, &MainWindow::on_actionSaveAs_triggered);
    // Export is there whenever Save As is: while a document is open.
    connect(ui->actionSaveAs, &QAction::enabledChanged, ui->actionExportJson, &QAction::setEnabled);
    connect(ui->actionExportJson, &QAction::triggered, this,
            &MainWindow::on_actionExportJson_triggered);
    connect(ui->actionExit, &QAction::triggered, this, &MainWindow::on_actionExit_triggered);
    connect(ui->actionSkip, &QAction::triggered, this, &MainWindow::on_actionSkip_triggered);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::on_actionAbout_triggered);
    connect(ui->actionEnglish, &QAction::triggered, this, &MainWindow::on_actionEnglish_triggered);
    connect(ui->actionGerman, &QAction::triggered, this, &MainWindow::on_actionGerman_triggered);
}

void MainWindow::setupDocumentActions()
{
    // The form leaves out the usual key sequences; these are the platform's own, where the
    // platform names one.
    const auto standard = [](QKeySequence::StandardKey key, const QKeySequence &fallback) {
        const QList<QKeySequence> bound = QKeySequence::keyBindings(key);
        return bound.isEmpty() ? QList<QKeySequence>{fallback} : bound;
    };
    ui->actionOpen->setShortcuts(standard(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    ui->actionSave->setShortcuts(standard(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
    ui->actionSaveAs->setShortcuts(
        standard(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    ui->actionExit->setShortcuts(standard(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));

    undoGroup = new QUndoGroup(this);
    actionUndo = new QAction(this);
    actionUndo->setObjectName(QStringLiteral("actionUndo"));
    actionUndo->setShortcut(QKeySequence::Undo);
    actionUndo->setEnabled(false);
    actionRedo = new QAction(this);
    actionRedo->setObjectName(QStringLiteral("actionRedo"));
    actionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    actionRedo->setEnabled(false);
    ui->menuEdit->insertAction(ui->actionSkip, actionUndo);
    ui->menuEdit->insertAction(ui->actionSkip, actionRedo);
    ui->menuEdit->insertSeparator(ui->actionSkip);
    connect(actionUndo, &QAction::triggered, undoGroup, &QUndoGroup::undo);
    connect(actionRedo, &QAction::triggered, undoGroup, &QUndoGroup::redo);
    connect(undoGroup, &QUndoGroup::canUndoChanged, actionUndo, &QAction::setEnabled);
    connect(undoGroup, &QUndoGroup::canRedoChanged, actionRedo, &QAction::setEnabled);
    connect(undoGroup, &QUndoGroup::undoTextChanged, this, &MainWindow::updateUndoTexts);
    connect(undoGroup, &QUndoGroup::redoTextChanged, this, &MainWindow::updateUndoTexts);

    actionRevert = new QAction(this);
    actionRevert->setObjectName(QStringLiteral("actionRevert"));
    actionRevert->setEnabled(false);
    ui->menuFile->insertAction(ui->actionExit, actionRevert);
    ui->menuFile->insertSeparator(ui->actionExit);
    connect(actionRevert, &QAction::triggered, this, &MainWindow::on_actionRevert_triggered);
}

void MainWindow::retranslateDocumentActions()
{
    actionRevert->setText(tr("Revert"));
    updateUndoTexts();
}

void MainWindow::updateUndoTexts()
{
    const QString undoText = undoGroup->undoText();
    const QString redoText = undoGroup->redoText();
    actionUndo->setText(undoText.isEmpty() ? tr("Undo") : tr("Undo %1").arg(undoText));
    actionRedo->setText(redoText.isEmpty() ? tr("Redo") : tr("Redo %1").arg(redoText));
}

void MainWindow::documentModifiedChanged(bool modified)
{
    ui->actionSave->setEnabled(modified);
    setWindowModified(modified);
}

void MainWindow::setDialogs(std::unique_ptr<MainWindowDialogs> newDialogs)
{
    dialogs = std::move(newDialogs);
}

std::unique_ptr<vxDummyClass::xmatFile> MainWindow::createDocument()
{
    return std::make_unique<vxDummyClass::xmatFile>();
}

void MainWindow::applyLanguage()
{
    Glazewright::setLanguage(localeStr);
    const QString flag = localeStr == QLatin1String("en") ? QStringLiteral("gb") : localeStr;
    ui->menuLanguage->setIcon(QIcon(QStringLiteral(":/flags/") + flag + QStringLiteral(".png")));
    ui->retranslateUi(this);
    retranslateDocumentActions();
    rebuildRecentFilesMenu();
    retranslateFindActions();
}

void MainWindow::restoreSettings()
{
    QSettings settings;
    const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));

    const QString defaultPath =
        shared.value(QStringLiteral("KelmoraDir")).toString() + DefaultMaterialsFolder;
    xmatFilePath = settings.value(QStringLiteral("xmatFilePath"), defaultPath).toString();
    localeStr = settings.value(QStringLiteral("localeStr")).toString();
    if (localeStr.isEmpty()) {
        const int installerLanguage = shared.value(QStringLiteral("NSISLanguage"), 0).toInt();
        localeStr = installerLanguage == 1031 ? QStringLiteral("de") : QStringLiteral("en");
    }

    settings.beginGroup(QStringLiteral("MainWindow"));
    resize(settings.value(QStringLiteral("size"), size()).toSize());
    move(settings.value(QStringLiteral("pos"), QPoint(400, 200)).toPoint());
    // Where the graph dock sits; whether it shows is decided when a file opens.
    restoreState(settings.value(QStringLiteral("state")).toByteArray());
    settings.endGroup();
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("xmatFilePath"), xmatFilePath);
    settings.setValue(QStringLiteral("localeStr"), localeStr);
    settings.setValue(RecentFilesKey, recentPaths);
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
    settings.setValue(QStringLiteral("state"), saveState());
    settings.endGroup();
}

bool MainWindow::askToDropChanges(const QString &question)
{
    QMessageBox box(QMessageBox::Warning, xmatFilePath, question,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    return dialogs->execMessageBox(box) == QMessageBox::Ok;
}

void MainWindow::dropLinker()
{
    if (linker) {
        linker->detachFromBrowser();
        linker.reset();
    }
}

void MainWindow::on_actionOpen_triggered()
{
    if (busy) {
        return;
    }
    if (ui->actionSave->isEnabled() &&
        !askToDropChanges(tr("Open file without saving your changes?"))) {
        return;
    }
    const QString chosen =
        dialogs->openFileName(this, tr("Select Kelmora material file to open"), xmatFilePath,
                              tr("Kelmora material files (*._xmat)"));
    const QString path = QString::fromLatin1(chosen.toLatin1());
    if (path.isEmpty()) {
        return;
    }
    openPath(path);
}

bool MainWindow::openPath(const QString &requested)
{
    if (busy) {
        return false;
    }
    // A copy: the path may be the one of the document that goes first (Revert).
    const QString path = requested;
    const QString previousPath = xmatFilePath;
    const BusyScope busyScope(busy);
    // Ends before a failure is shown: the dialog lets no input through to anything else.
    auto ownedProgress =
        std::make_unique<FileProgress>(this, tr("Opening %1...").arg(QFileInfo(path).fileName()));
    FileProgress &progress = *ownedProgress;
    const auto goOn = [&progress] {
        if (!progress.keepGoing(0, 0)) {
            throw FileProgressCancelled();
        }
    };
    QString reason;
    try {
        xmatFilePath = path;
        imageFilePathRows.clear();
        // The graph points into the document and the linker, so it lets go first: the
        // window paints while they go.
        m_graphDock->showFile(nullptr, nullptr, nullptr);
        // Letting go of a big file's rows takes a while too; the window paints in between.
        if (linker) {
            linker->detachFromBrowser();
            goOn();
        }
        dropLinker();
        goOn();
        linker = std::make_unique<vxPropertyLinker>();
        connect(linker.get(), &vxPropertyLinker::modified, this, &MainWindow::on_linker_modified);

        document.reset();

        // Reading touches nothing of the window, so it runs beside it.
        std::optional<MaterialDocument::Contents> contents;
        std::unique_ptr<vxDummyClass::xmatFile> target = createDocument();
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
        const std::uint64_t fileSize = contents->openedSize;
        document = MaterialDocument::adopt(path, std::move(*contents));
        linker->setDocument(document.get());

        // The rows are objects of the window's thread: they are made here, a few hundred
        // at a time between the window's events. A material has about one row per four bytes.
        vxClearLastErrorMessage();
        progress.setPhase(250, 850);
        {
            ProgressRowSink rows(*linker, progress, fileSize / 4);
            document->file().assignMemberProperties(&rows);
        }
        progress.setPhase(850, 1000);
        goOn();

        browser.reset();
        browser = std::make_unique<QtTreePropertyBrowser>();
        linker->attachToBrowser(browser.get());
        goOn();
        browser->setParent(ui->centralWidget);
        ui->verticalLayout->addWidget(browser.get());
        browser->setResizeMode(QtTreePropertyBrowser::Interactive);
        attachFindToBrowser();
        ui->qttreepropertybrowser->hide();
        browser->show();
        // Keystrokes into one editor are one undo step; closing it ends the step.
        MaterialDocument *opened = document.get();
        connect(browser.get(), &QtTreePropertyBrowser::editorClosed, opened,
                &MaterialDocument::endEdit);
        connect(opened, &MaterialDocument::modifiedChanged, this,
                &MainWindow::documentModifiedChanged);
        undoGroup->addStack(opened->undoStack());
        undoGroup->setActiveStack(opened->undoStack());
        goOn();

        collectImageFilePathRows();
        goOn();
        showGraph();
        // From here on the open is done: a Cancel comes too late.
        updateWindowTitle();
        documentModifiedChanged(false);
        ui->actionSaveAs->setEnabled(true);
        actionRevert->setEnabled(true);
        ui->actionSkip->setEnabled(!imageFilePathRows.isEmpty());
        imageFilePathIndex = 0;
        statusBar()->clearMessage();
        rememberRecentFile(xmatFilePath);
        return true;
    } catch (const std::exception &exception) {
        const bool cancelled = progress.wasCancelled();
        ownedProgress.reset();
        if (reason.isEmpty()) {
            const std::string &message = vxLastErrorMessage();
            reason = QString::fromLatin1(message.empty() ? exception.what() : message);
        }
        xmatFilePath = previousPath;
        documentModifiedChanged(false);
        ui->actionSaveAs->setEnabled(false);
        ui->actionSkip->setEnabled(false);
        actionRevert->setEnabled(false);
        imageFilePathRows.clear();
        m_graphDock->showFile(nullptr, nullptr, nullptr);
        dropLinker();
        document.reset();
        // No file is open any more, so the title names none.
        const QString title = windowTitle();
        const qsizetype dash = title.indexOf(QLatin1String(" - "));
        setWindowTitle(dash < 0 ? title : title.left(dash));
        if (cancelled) {
            // Not a failure: nothing to report beyond the log and the status bar.
            const QString text = tr("The open was cancelled.");
            statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + text);
            vxReport(SourceName, __LINE__, 1, -1, "Log",
                     toBytes(path + QStringLiteral(": ") + text));
            return false;
        }
        statusBar()->showMessage(QFileInfo(path).fileName() + QStringLiteral(": ") + reason);
        vxReport(SourceName, __LINE__, 16, -1, "Message", toBytes(tr("Error reading file")));
        return false;
    }
}

void MainWindow::on_actionRevert_triggered()
{
    if (busy) {
        return;
    }
    if (!document) {
        return;
    }
    if (document->isModified() &&
        !askToDropChanges(tr("Revert to the saved file and lose your changes?"))) {
        return;
    }
    openPath(document->path());
}

void MainWindow::collectImageFilePathRows()
{
    // The properties, not the browser's items: those of rows nobody opened are not made.
    QList<QtProperty *> rows;
    std::vector<QtProperty *> pending;
    const QList<QtProperty *> topLevel = browser->properties();
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it) {
        pending.push_back(*it);
    }
    // Depth first, pre-order, without recursion: deep files must not exhaust the stack.
    while (!pending.empty()) {
        QtProperty *property = pending.back();
        pending.pop_back();
        rows.append(property);
        const QList<QtProperty *> &children = property->subPropertyList();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            pending.push_back(*it);
        }
    }

    // The rows say which property they belong to; the path is the first row of its Data.
    const QString wanted = QStringLiteral("ImageFilePath");
    for (QtProperty *property : std::as_const(rows)) {
        if (linker->namedPropertyName(property) != wanted) {
            continue;
        }
        for (QtProperty *row : property->subPropertyList()) {
            if (row->propertyName() == QLatin1String("Data")) {
                if (!row->subPropertyList().isEmpty()) {
                    imageFilePathRows.append(row->subPropertyList().first());
                }
                break;
            }
        }
    }
}

void MainWindow::on_actionSkip_triggered()
{
    if (busy) {
        return;
    }
    if (imageFilePathRows.isEmpty() || !browser) {
        return;
    }
    QtProperty *row = imageFilePathRows.at(imageFilePathIndex);
    ++imageFilePathIndex;
    if (imageFilePathIndex >= imageFilePathRows.size()) {
        imageFilePathIndex = 0;
    }
    // Made now if the row was never opened.
    const QList<QtBrowserItem *> items = browser->items(row);
    if (!items.isEmpty()) {
        browser->setCurrentItem(items.first());
    }
}

void MainWindow::on_actionSave_triggered()
{
    writeFile();
}

bool MainWindow::writeFile()
{
    if (busy) {
        return false;
    }
    QString reason = QStringLiteral("No document to write.");
    bool written = false;
    bool cancelled = false;
    if (document) {
        const BusyScope busyScope(busy);
        const QString path = xmatFilePath;
        const MaterialDocument *saved = document.get();
        FileProgress progress(this, tr("Saving %1...").arg(QFileInfo(path).fileName()));
        // The document is only read meanwhile, and nothing can change it: the window takes
        // no input until the save is over.
        progress.runInWorker([&](const MaterialDocument::Progress &report) {
            written = saved->writeTo(path, &reason, report);
        });
        cancelled = !written && progress.wasCancelled();
        if (written) {
            document->savedAs(path);
        }
    }
    if (written) {
        statusBar()->clearMessage();
        return true;
    }
    if (cancelled) {
        // The old file is as it was and the changes are still unsaved; nothing failed.
        const QString text = tr("The save was cancelled.");
        statusBar()->showMessage(QFileInfo(xmatFilePath).fileName() + QStringLiteral(": ") + text);
        vxReport(SourceName, __LINE__, 1, -1, "Log",
                 toBytes(xmatFilePath + QStringLiteral(": ") + text));
        return false;
    }
    statusBar()->showMessage(QFileInfo(xmatFilePath).fileName() + QStringLiteral(": ") + reason);
    vxReport(SourceName, __LINE__, 16, -1, toBytes(xmatFilePath),
             toBytes(tr("Error writing to file. This might be due to write-protection or "
                        "another application having it open.")));
    return false;
}

void MainWindow::on_actionSaveAs_triggered()
{
    if (busy) {
        return;
    }
    const QString previousPath = xmatFilePath;
    const QString chosen = dialogs->saveFileName(this, tr("Select Kelmora material file to save"),
                                                 xmatFilePath, tr("Kelmora XMAT files (*._xmat)"));
    xmatFilePath = QString::fromLatin1(chosen.toLatin1());
    if (xmatFilePath.isEmpty()) {
        xmatFilePath = previousPath;
        return;
    }
    if (!QFileInfo(xmatFilePath).fileName().contains(QLatin1Char('.'))) {
        // The dialog confirmed replacing the name as typed, not the one with the extension.
        xmatFilePath += MaterialExtension;
        if (QFileInfo::exists(xmatFilePath)) {
            QMessageBox box(QMessageBox::Warning, xmatFilePath,
                            tr("%1 already exists.\nDo you want to replace it?")
                                .arg(QFileInfo(xmatFilePath).fileName()),
                            QMessageBox::Yes | QMessageBox::No, this);
            if (dialogs->execMessageBox(box) != QMessageBox::Yes) {
                xmatFilePath = previousPath;
                return;
            }
        }
    }
    if (writeFile()) {
        updateWindowTitle();
        rememberRecentFile(xmatFilePath);
    } else {
        xmatFilePath = previousPath;
    }
}

void MainWindow::on_actionExportJson_triggered()
{
    if (busy) {
        return;
    }
    if (!document) {
        return;
    }
    const QString chosen =
        dialogs->saveFileName(this, tr("Select JSON file to export to"),
                              xmatFilePath + QStringLiteral(".json"), tr("JSON files (*.json)"));
    if (chosen.isEmpty()) {
        return;
    }
    QString error;
    bool written = false;
    try {
        written =
            SafeFileWriter::replace(chosen, exchange::materialToJson(document->file()), &error);
    } catch (const std::exception &) {
        written = false;
    }
    if (!written) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(chosen),
                 toBytes(tr("Error writing to file. This might be due to write-protection or "
                            "another application having it open.")));
    }
}

void MainWindow::updateWindowTitle()
{
    const qsizetype separator = std::max(xmatFilePath.lastIndexOf(QLatin1Char('\\')),
                                         xmatFilePath.lastIndexOf(QLatin1Char('/')));
    const QString fileName = xmatFilePath.mid(separator + 1);
    const QString title = windowTitle();
    const qsizetype dash = title.indexOf(QLatin1String(" - "));
    const QString base = dash < 0 ? title : title.left(dash);
    // "[*]" marks unsaved changes, shown only while the window is modified.
    setWindowTitle(base + QStringLiteral(" - ") + fileName + QStringLiteral("[*]"));
}

void MainWindow::on_linker_modified()
{
    // An edit that changed nothing, or typed back what was there, leaves Save as it was.
    documentModifiedChanged(document && document->isModified());
    ui->actionSaveAs->setEnabled(true);
}

void MainWindow::setupGraphDock()
{
    m_graphDock = new GraphDock(this);
    addDockWidget(Qt::RightDockWidgetArea, m_graphDock);
    m_graphDock->hide();
    auto *viewMenu = new QMenu(this);
    viewMenu->setObjectName(QStringLiteral("menuView"));
    viewMenu->addAction(m_graphDock->toggleViewAction());
    ui->menuBar->insertMenu(ui->menuHelp->menuAction(), viewMenu);
    m_graphDock->setViewMenu(viewMenu);
    ui->menuFile->insertAction(ui->actionExit, m_graphDock->exportAction());
    ui->menuFile->insertSeparator(ui->actionExit);
    connect(m_graphDock, &GraphDock::exportRequested, this, &MainWindow::exportGraph);
    // A drag is one undoable step of the open document.
    m_graphDock->setLayoutWriter(
        [this](const GraphNode &node, const std::array<std::uint32_t, 4> &layout) {
            vxDummyClass::bCRect &rect = node.base->EditorLayout;
            if (!document || (rect.Unknown1 == layout[0] && rect.Unknown2 == layout[1] &&
                              rect.Unknown3 == layout[2] && rect.Unknown4 == layout[3])) {
                return;
            }
            document->beginMacro(tr("Move '%1'").arg(QString::fromLatin1(node.className.c_str())));
            document->changeValue(rect.Unknown1, layout[0], QStringLiteral("Unknown1"));
            document->changeValue(rect.Unknown2, layout[1], QStringLiteral("Unknown2"));
            document->changeValue(rect.Unknown3, layout[2], QStringLiteral("Unknown3"));
            document->changeValue(rect.Unknown4, layout[3], QStringLiteral("Unknown4"));
            document->endMacro();
        });
    // Once the user shows or hides the graph, that choice holds for every file.
    connect(m_graphDock->toggleViewAction(), &QAction::triggered, this, [](bool visible) {
        QSettings().setValue(QStringLiteral("GraphDock/visible"), visible);
    });
    connect(m_graphDock, &GraphDock::closedByUser, this,
            [] { QSettings().setValue(QStringLiteral("GraphDock/visible"), false); });
}

void MainWindow::showGraph()
{
    m_graphDock->showFile(&document->file(), browser.get(), linker.get());
    // Edits from the tree, drags, undo and redo: the graph follows every change.
    connect(document.get(), &MaterialDocument::memberChanged, m_graphDock,
            &GraphDock::followChange);
    const QVariant chosen = QSettings().value(QStringLiteral("GraphDock/visible"));
    m_graphDock->setVisible(chosen.isValid() ? chosen.toBool() : m_graphDock->hasElements());
    m_graphDock->view()->fitToView();
}

void MainWindow::exportGraph()
{
    if (busy) {
        return;
    }
    const QFileInfo material(xmatFilePath);
    QString path = dialogs->saveFileName(
        this, tr("Export graph"), material.path() + QLatin1Char('/') + material.completeBaseName(),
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
        written = SafeFileWriter::replace(path, graphToDot(m_graphDock->scene()->graph()), &error);
    } else {
        written = m_graphDock->exportPicture(path, &error);
    }
    if (!written) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(path),
                 toBytes(tr("The graph could not be exported: %1").arg(error)));
    }
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An open or save in progress ends first (or is cancelled in its own dialog).
    if (busy) {
        event->ignore();
        return;
    }
    if (ui->actionSave->isEnabled() && !askToDropChanges(tr("Exit without saving your changes?"))) {
        event->ignore();
        return;
    }
    saveSettings();
    event->accept();
}

void MainWindow::on_actionAbout_triggered()
{
    QMessageBox box(QMessageBox::NoIcon, tr("About Glazewright"), tr(AboutText), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::RichText);
    dialogs->execMessageBox(box);
}

void MainWindow::on_actionEnglish_triggered()
{
    localeStr = QStringLiteral("en");
    applyLanguage();
}

void MainWindow::on_actionGerman_triggered()
{
    localeStr = QStringLiteral("de");
    applyLanguage();
}

bool MainWindow::openAfterAsking(const QString &path)
{
    if (busy) {
        return false;
    }
    if (ui->actionSave->isEnabled() &&
        !askToDropChanges(tr("Open file without saving your changes?"))) {
        return false;
    }
    return openPath(path);
}

QString MainWindow::droppedMaterial(const QMimeData *data)
{
    if (!data || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.endsWith(MaterialExtension, Qt::CaseInsensitive)) {
            return path;
        }
    }
    return {};
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!busy && !droppedMaterial(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedMaterial(event->mimeData());
    if (busy || path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The drag source waits for the drop to finish; the question and the open run after it.
    QMetaObject::invokeMethod(
        this, [this, path] { openAfterAsking(path); }, Qt::QueuedConnection);
}

void MainWindow::setupRecentFiles()
{
    // Materials dropped onto the window open as from the recent list: asking first.
    setAcceptDrops(true);
    menuRecent = new QMenu(this);
    menuRecent->setObjectName(QStringLiteral("menuRecent"));
    ui->menuFile->insertMenu(ui->actionSave, menuRecent);
    // A fixed set of entries, relabelled in place: an entry may change the list while its
    // own triggered signal is running, so none is ever deleted.
    for (qsizetype i = 0; i < MaxRecentFiles; ++i) {
        QAction *entry = menuRecent->addAction(QString());
        connect(entry, &QAction::triggered, this,
                [this, entry] { openRecentFile(entry->data().toString()); });
    }
    menuRecent->addSeparator();
    actionClearRecent = menuRecent->addAction(QString());
    actionClearRecent->setObjectName(QStringLiteral("actionClearRecent"));
    connect(actionClearRecent, &QAction::triggered, this, &MainWindow::clearRecentFiles);

    recentPaths = QSettings().value(RecentFilesKey).toStringList();
    recentPaths.removeAll(QString());
    recentPaths.removeDuplicates();
    if (recentPaths.size() > MaxRecentFiles) {
        recentPaths.resize(MaxRecentFiles);
    }
    rebuildRecentFilesMenu();
}

void MainWindow::rebuildRecentFilesMenu()
{
    menuRecent->setTitle(tr("Open Recent"));
    actionClearRecent->setText(tr("Clear List"));
    const QList<QAction *> entries = menuRecent->actions();
    for (qsizetype i = 0; i < MaxRecentFiles; ++i) {
        QAction *entry = entries.at(i);
        const bool used = i < recentPaths.size();
        const QString path = used ? recentPaths.at(i) : QString();
        QString label = QDir::toNativeSeparators(path);
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        entry->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        entry->setData(path);
        entry->setVisible(used);
    }
    menuRecent->setEnabled(!recentPaths.isEmpty());
}

void MainWindow::rememberRecentFile(const QString &path)
{
    recentPaths.removeAll(path);
    recentPaths.prepend(path);
    if (recentPaths.size() > MaxRecentFiles) {
        recentPaths.resize(MaxRecentFiles);
    }
    rebuildRecentFilesMenu();
}

void MainWindow::openRecentFile(const QString &path)
{
    if (busy) {
        return;
    }
    if (!QFileInfo::exists(path)) {
        recentPaths.removeAll(path);
        rebuildRecentFilesMenu();
        statusBar()->showMessage(tr("%1 no longer exists and was removed from the recent files.")
                                     .arg(QDir::toNativeSeparators(path)));
        return;
    }
    openAfterAsking(path);
}

void MainWindow::clearRecentFiles()
{
    recentPaths.clear();
    rebuildRecentFilesMenu();
}

void MainWindow::setupFindActions()
{
    // The bar sits above the tree, which each open puts below it in the same layout.
    findBarWidget = new PropertyFindBar(ui->centralWidget);
    findBarWidget->setObjectName(QStringLiteral("findBar"));
    ui->verticalLayout->insertWidget(0, findBarWidget);

    const auto makeAction = [this](const char *name, const QKeySequence &shortcut) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        return action;
    };
    actionFind = makeAction("actionFind", QKeySequence(Qt::CTRL | Qt::Key_F));
    actionExpandAll = makeAction("actionExpandAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    actionCollapseAll =
        makeAction("actionCollapseAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    actionCopyValue = makeAction("actionCopyValue", QKeySequence());
    actionCopyLabel = makeAction("actionCopyLabel", QKeySequence());
    actionCopyPath = makeAction("actionCopyPath", QKeySequence());
    ui->menuEdit->addSeparator();
    ui->menuEdit->addAction(actionFind);
    ui->menuEdit->addAction(actionExpandAll);
    ui->menuEdit->addAction(actionCollapseAll);
    ui->menuEdit->addSeparator();
    ui->menuEdit->addAction(actionCopyValue);
    ui->menuEdit->addAction(actionCopyLabel);
    ui->menuEdit->addAction(actionCopyPath);

    connect(actionFind, &QAction::triggered, findBarWidget, &PropertyFindBar::activate);
    connect(actionExpandAll, &QAction::triggered, this, [this] {
        if (browser) {
            browser->expandAll();
        }
    });
    connect(actionCollapseAll, &QAction::triggered, this, [this] {
        if (browser) {
            browser->collapseAll();
        }
    });
    const auto copyFromCurrent = [this](QString (*text)(QtBrowserItem *)) {
        return [this, text] {
            QtBrowserItem *item = browser ? browser->currentItem() : nullptr;
            if (item != nullptr) {
                QGuiApplication::clipboard()->setText(text(item));
            }
        };
    };
    connect(actionCopyValue, &QAction::triggered, this, copyFromCurrent([](QtBrowserItem *item) {
                const QString value = item->property()->valueText();
                return value.isEmpty() ? PropertyRowTexts::hint(item->property()) : value;
            }));
    connect(actionCopyLabel, &QAction::triggered, this,
            copyFromCurrent([](QtBrowserItem *item) { return item->property()->propertyName(); }));
    connect(actionCopyPath, &QAction::triggered, this,
            copyFromCurrent([](QtBrowserItem *item) { return PropertyRowTexts::path(item); }));
}

void MainWindow::retranslateFindActions()
{
    actionFind->setText(tr("Find..."));
    actionExpandAll->setText(tr("Expand all"));
    actionCollapseAll->setText(tr("Collapse all"));
    actionCopyValue->setText(tr("Copy value"));
    actionCopyLabel->setText(tr("Copy label"));
    actionCopyPath->setText(tr("Copy path"));
}

void MainWindow::attachFindToBrowser()
{
    browser->fitPropertyColumn();
    findBarWidget->setBrowser(browser.get());
    QTreeView *view = browser->treeView();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &MainWindow::showRowMenu);
}

void MainWindow::showRowMenu(const QPoint &position)
{
    QTreeView *view = browser->treeView();
    QtBrowserItem *item = browser->itemOf(view->indexAt(position));
    if (item == nullptr) {
        return;
    }
    browser->setCurrentItem(item);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    menu.addAction(actionCopyValue);
    menu.addAction(actionCopyLabel);
    menu.addAction(actionCopyPath);
    menu.exec(view->viewport()->mapToGlobal(position));
}
