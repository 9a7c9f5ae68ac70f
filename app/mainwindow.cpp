#include "mainwindow.h"

#include "MaterialFiles.h"
#include "MaterialJson.h"

#include "Glazewright.h"
#include "MainWindowDialogs.h"
#include "qtpropertymanager.h"
#include "qttreepropertybrowser.h"
#include "ui_mainwindow.h"
#include "vxFileStream.h"
#include "vxPropertyLinker.h"
#include "vxReport.h"
#include "xmatFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>

#include <exception>
#include <ios>
#include <string>

namespace {

const std::string SourceName = "mainwindow";
constexpr std::uint32_t StreamBufferSize = 200000;

#ifdef Q_OS_WIN
const QString DefaultMaterialsFolder = QStringLiteral("\\data\\common\\materials\\");
#else
const QString DefaultMaterialsFolder = QStringLiteral("/data/common/materials/");
#endif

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

// The bytes the file system knows the path by.
std::string fileSystemPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr), ui(std::make_unique<Ui::MainWindow>()),
      dialogs(std::make_unique<MainWindowDialogs>())
{
    ui->setupUi(this);
    connectFormSlots();
    restoreSettings();
    applyLanguage();
}

MainWindow::~MainWindow()
{
    // The linker points into the document, so it goes first.
    linker.reset();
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
    settings.endGroup();
}

void MainWindow::saveSettings()
{
    QSettings settings;
    settings.setValue(QStringLiteral("xmatFilePath"), xmatFilePath);
    settings.setValue(QStringLiteral("localeStr"), localeStr);
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.setValue(QStringLiteral("size"), size());
    settings.setValue(QStringLiteral("pos"), pos());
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
    const QString previousPath = xmatFilePath;
    try {
        if (ui->actionSave->isEnabled() &&
            !askToDropChanges(tr("Open file without saving your changes?"))) {
            return;
        }
        const QString chosen =
            dialogs->openFileName(this, tr("Select Kelmora material file to open"), xmatFilePath,
                                  tr("Kelmora material files (*._xmat)"));
        xmatFilePath = QString::fromLatin1(chosen.toLatin1());
        if (xmatFilePath.isEmpty()) {
            xmatFilePath = previousPath;
            return;
        }

        imageFilePathItems.clear();
        vxInFileStream stream(fileSystemPath(xmatFilePath), StreamBufferSize,
                              std::ios_base::in | std::ios_base::binary);
        dropLinker();
        linker = std::make_unique<vxPropertyLinker>();
        setCurrentLinker(linker.get());
        connect(linker.get(), &vxPropertyLinker::modified, this, &MainWindow::on_linker_modified);

        document.reset();
        document = createDocument();
        document->read(stream);
        document->assignMemberProperties();

        browser.reset();
        browser = std::make_unique<QtTreePropertyBrowser>();
        linker->attachToBrowser(browser.get());
        browser->setParent(ui->centralWidget);
        ui->verticalLayout->addWidget(browser.get());
        browser->setResizeMode(QtTreePropertyBrowser::ResizeToContents);
        ui->qttreepropertybrowser->hide();
        browser->show();

        updateWindowTitle();
        ui->actionSave->setEnabled(false);
        ui->actionSaveAs->setEnabled(true);
        collectImageFilePathItems();
        ui->actionSkip->setEnabled(!imageFilePathItems.isEmpty());
        imageFilePathIndex = 0;
    } catch (const std::exception &) {
        xmatFilePath = previousPath;
        ui->actionSave->setEnabled(false);
        ui->actionSaveAs->setEnabled(false);
        ui->actionSkip->setEnabled(false);
        imageFilePathItems.clear();
        linker.reset();
        document.reset();
        vxReport(SourceName, __LINE__, 16, -1, "Message", toBytes(tr("Error reading file")));
    }
}

void MainWindow::collectImageFilePathItems()
{
    QList<QtBrowserItem *> items;
    QList<QtBrowserItem *> pending;
    const QList<QtBrowserItem *> topLevel = browser->topLevelItems();
    for (auto it = topLevel.crbegin(); it != topLevel.crend(); ++it) {
        pending.append(*it);
    }
    // Depth first, pre-order, without recursion: deep files must not exhaust the stack.
    while (!pending.isEmpty()) {
        QtBrowserItem *item = pending.takeLast();
        items.append(item);
        const QList<QtBrowserItem *> children = item->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            pending.append(*it);
        }
    }

    const QString wanted = QStringLiteral("ImageFilePath");
    for (QtBrowserItem *item : std::as_const(items)) {
        if (linker->stringManager()->value(item->property()) != wanted) {
            continue;
        }
        QtBrowserItem *parent = item->parent();
        QtBrowserItem *grandparent = parent ? parent->parent() : nullptr;
        if (!grandparent) {
            continue;
        }
        const QList<QtBrowserItem *> siblings = grandparent->children();
        if (siblings.size() < 4) {
            continue;
        }
        const QList<QtBrowserItem *> dataRows = siblings.at(3)->children();
        if (!dataRows.isEmpty()) {
            imageFilePathItems.append(dataRows.first());
        }
    }
}

void MainWindow::on_actionSkip_triggered()
{
    if (imageFilePathItems.isEmpty() || !browser) {
        return;
    }
    QtBrowserItem *item = imageFilePathItems.at(imageFilePathIndex);
    ++imageFilePathIndex;
    if (imageFilePathIndex >= imageFilePathItems.size()) {
        imageFilePathIndex = 0;
    }
    browser->setCurrentItem(item);
}

void MainWindow::on_actionSave_triggered()
{
    writeFile();
}

bool MainWindow::writeFile()
{
    try {
        if (!document) {
            vxReport(SourceName, __LINE__, 7, 0, "Error (/s)", "No document to write.");
        }
        // The whole file is made in memory first and replaces the old one only once every
        // byte is on disk, so a failure part-way leaves the user's file as it was.
        vxOutFileStream stream;
        stream.openMemory(toBytes(xmatFilePath), StreamBufferSize);
        document->write(stream);
        const std::string bytes = stream.memoryBytes();

        QSaveFile file(xmatFilePath);
        const auto size = static_cast<qint64>(bytes.size());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), size) != size ||
            !file.commit()) {
            vxReport(SourceName, __LINE__, 7, 0, "Error (/s)",
                     "Unable to write \"" + toBytes(xmatFilePath) +
                         "\": " + toBytes(file.errorString()) + ".");
        }
        ui->actionSave->setEnabled(false);
        return true;
    } catch (const std::exception &) {
        vxReport(SourceName, __LINE__, 16, -1, toBytes(xmatFilePath),
                 toBytes(tr("Error writing to file. This might be due to write-protection or "
                            "another application having it open.")));
        return false;
    }
}

void MainWindow::on_actionSaveAs_triggered()
{
    const QString previousPath = xmatFilePath;
    const QString chosen = dialogs->saveFileName(this, tr("Select Kelmora material file to save"),
                                                 xmatFilePath, tr("Kelmora XMAT files (*._xmat)"));
    xmatFilePath = QString::fromLatin1(chosen.toLatin1());
    if (xmatFilePath.isEmpty()) {
        xmatFilePath = previousPath;
        return;
    }
    if (writeFile()) {
        updateWindowTitle();
    } else {
        xmatFilePath = previousPath;
    }
}

void MainWindow::on_actionExportJson_triggered()
{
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
        written = exchange::replaceFile(chosen, exchange::materialToJson(*document), error);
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
    setWindowTitle(base + QStringLiteral(" - ") + fileName);
}

void MainWindow::on_linker_modified()
{
    ui->actionSave->setEnabled(true);
    ui->actionSaveAs->setEnabled(true);
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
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
