// SPDX-License-Identifier: GPL-3.0-or-later
#include "AssetsTool.h"

#include "EditorContext.h"

#include "DataFoldersDialog.h"
#include "GraphScene.h"
#include "ImageDecoder.h"
#include "IssuesDock.h"
#include "MaterialDocument.h"
#include "SamplerBadgeItem.h"
#include "ShaderGraph.h"
#include "TextureDock.h"
#include "ThumbnailCache.h"
#include "qtpropertybrowser.h"
#include "qttreepropertybrowser.h"
#include "vxPropertyLinker.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QRegion>
#include <QSettings>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>

#include <exception>

namespace {

// The rows and the dock keep separate caches at these two sides, so one file may be decoded once
// for each.
constexpr int RowThumbnailSide = 96;
constexpr int DockPictureSide = 1024;

const QString ElementPrefix = QStringLiteral("ShaderElements[");

// The element index of a "ShaderElements[i]" row inside the element list, or -1.
int elementIndexOf(const QtBrowserItem *item)
{
    const QString name = item->property()->propertyName();
    if (!name.startsWith(ElementPrefix) || !name.endsWith(QLatin1Char(']')) || !item->parent() ||
        !item->parent()->property()->propertyName().startsWith(ElementPrefix)) {
        return -1;
    }
    bool ok = false;
    // For "ShaderElements[3]" the prefix is 15 characters and the name 17, so mid(15, 1) gives
    // "3".
    const int index =
        name.mid(ElementPrefix.size(), name.size() - ElementPrefix.size() - 1).toInt(&ok);
    return ok ? index : -1;
}

} // namespace

// The caches have no Qt parent and go with the tool through their unique_ptrs; the docks and the
// label are children of the window.
AssetsTool::AssetsTool(QMainWindow *window)
    : QObject(window), m_window(window),
      m_thumbnails(std::make_unique<assets::ThumbnailCache>(RowThumbnailSide)),
      m_pictures(std::make_unique<assets::ThumbnailCache>(DockPictureSide)),
      m_settingsAction(new QAction(this)), m_issuesDock(new IssuesDock(window)),
      m_textureDock(new TextureDock(window)), m_statusLabel(new QLabel(window))
{
    m_settingsAction->setObjectName(QStringLiteral("actionSettings"));
    m_statusLabel->setObjectName(QStringLiteral("issueCounts"));
    {
        const QSettings program;
        const QSettings shared(QStringLiteral("Fennwick"), QStringLiteral("general"));
        // The folders are read from the program's own settings and from a second, shared settings
        // store.
        m_folders = assets::DataFolders::load(program, shared);
    }
    // A zero-interval single shot gathers every scheduleCheck of one pass of the event loop into
    // one recheck.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(0);
    connect(&m_checkTimer, &QTimer::timeout, this, &AssetsTool::recheck);
    // An image editor writes in steps: look once it is quiet. The caches see the new
    // modification time and decode the file again.
    m_textureSettle.setSingleShot(true);
    // Each change restarts the timer, so the recheck comes 300 ms after the last write of a burst.
    m_textureSettle.setInterval(300);
    connect(&m_textureWatch, &QFileSystemWatcher::fileChanged, this, [this] { m_textureSettle.start(); });
    connect(&m_textureSettle, &QTimer::timeout, this, [this] {
        recheck();
        emit texturesChangedOnDisk();
    });
    connect(m_settingsAction, &QAction::triggered, this, &AssetsTool::editSettings);
    connect(m_issuesDock, &IssuesDock::issueActivated, this, &AssetsTool::activateIssue);
    connect(m_issuesDock, &IssuesDock::fixRequested, this, &AssetsTool::applyFix);
    connect(m_textureDock, &TextureDock::browseRequested, this, &AssetsTool::browseCurrentTexture);
    // A thumbnail that arrives is picked up by asking the cache again: both updates call
    // thumbnail(), which now finds the image.
    connect(m_thumbnails.get(), &assets::ThumbnailCache::thumbnailReady, this, [this] {
        updateRowTexts();
        updateBadges();
    });
    connect(m_pictures.get(), &assets::ThumbnailCache::thumbnailReady, this,
            &AssetsTool::updateTextureDock);
    // Watched for LanguageChange, which eventFilter turns into retranslate.
    window->installEventFilter(this);
    retranslate();
    updateStatus();
}

AssetsTool::~AssetsTool()
{
    m_window->removeEventFilter(this);
}

void AssetsTool::setDataFolders(const assets::DataFolders &folders)
{
    // Saved before the index is dropped, so the next index() builds from the new folders.
    QSettings program;
    folders.save(program);
    m_folders = folders;
    m_index.reset();
    // Resolved files may differ under new folders, so both caches start empty.
    m_thumbnails->clear();
    m_pictures->clear();
    recheck();
    emit dataFoldersChanged(m_folders);
}

const assets::AssetIndex &AssetsTool::index()
{
    // Built on first use after a reset; its problems are reported only at that build.
    if (!m_index) {
        m_index = assets::AssetIndex::build(m_folders.searchFolders());
        for (const QString &problem : m_index->problems()) {
            emit message(problem);
        }
    }
    return *m_index;
}

void AssetsTool::attach(EditorContext &context)
{
    // Detaching first drops the connections to any earlier context and its document.
    detach();
    m_context = &context;
    m_contextConnections = {
        connect(&context, &EditorContext::documentAboutToChange, this,
                [this] { showDocument(nullptr, nullptr, nullptr); }),
        connect(&context, &EditorContext::documentChanged, this,
                [this] {
                    if (!m_context->document()) {
                        return;
                    }
                    // A big material's checks read beside the window's thread while the
                    // open shows its progress.
                    setCheckRunner([this](const std::function<void()> &check) {
                        m_context->runBeside(check);
                    },
                                   [this] { m_context->pulse(); });
                    showDocument(m_context->document(), m_context->tree(), m_context->linker());
                    setCheckRunner(nullptr);
                }),
        connect(this, &AssetsTool::message, &context,
                [&context](const QString &text) { context.showMessage(text, 10000); }),
    };
}

void AssetsTool::detach()
{
    disconnectAll(m_contextConnections);
    if (m_context) {
        m_context = nullptr;
        // Only an attached tool had a document to let go of.
        showDocument(nullptr, nullptr, nullptr);
    }
}

QList<DockPlace> AssetsTool::docks() const
{
    return {{m_issuesDock, Qt::BottomDockWidgetArea}, {m_textureDock, Qt::RightDockWidgetArea, true}};
}

QList<ToolAction> AssetsTool::toolActions() const
{
    return {
        {m_settingsAction, MenuId::Edit, 600, "actionSettings"},
        {m_issuesDock->toggleViewAction(), MenuId::View, 200, "actionShowIssues"},
        {m_textureDock->toggleViewAction(), MenuId::View, 300, "actionShowTexture"},
    };
}

QList<QWidget *> AssetsTool::statusWidgets() const
{
    return {m_statusLabel};
}

void AssetsTool::showDocument(MaterialDocument *document, QtTreePropertyBrowser *browser,
                              vxPropertyLinker *linker)
{
    for (const QMetaObject::Connection &connection : m_documentConnections) {
        disconnect(connection);
    }
    m_documentConnections.clear();
    // The button lives in the old browser's viewport; placeBrowseButton makes a new one when it is
    // needed.
    delete m_browseButton;
    m_currentTexture = nullptr;
    m_document = document;
    m_browser = browser;
    m_linker = linker;
    if (m_browser) {
        // The browser draws from m_rowTexts, which the tool owns and refills in updateRowTexts.
        m_browser->setRowTexts(&m_rowTexts);
        m_documentConnections << connect(m_browser, &QtAbstractPropertyBrowser::currentItemChanged,
                                         this, &AssetsTool::followCurrentRow);
    }
    if (m_document) {
        m_documentConnections << connect(m_document, &MaterialDocument::memberChanged, this,
                                         &AssetsTool::scheduleCheck);
        m_documentConnections << connect(m_document->undoStack(), &QUndoStack::indexChanged, this,
                                         &AssetsTool::scheduleCheck);
        // An entry that goes takes members the issues and their fixes point at: they are
        // forgotten at once, so that no fix writes into it, and found again after the step.
        m_documentConnections << connect(m_document, &MaterialDocument::entryAboutToBeRemoved,
                                         this, [this] {
                                             m_result = checks::CheckResult();
                                             scheduleCheck();
                                         });
    }
    // With no document this clears the issues, the watch, the status and the dock.
    recheck();
}

void AssetsTool::scheduleCheck()
{
    m_checkTimer.start();
}

void AssetsTool::recheck()
{
    // Stopped so that a check already scheduled does not run a second time.
    m_checkTimer.stop();
    // Cleared first: an exception then leaves an empty result rather than the previous one.
    m_result = checks::CheckResult();
    if (m_document) {
        try {
            // Without any data folder a path cannot be judged: none is marked.
            const assets::AssetIndex &folders = index();
            m_texturesChecked = !folders.folders().isEmpty();
            checks::CheckResult result;
            // The check fills a local result and may run on another thread through the runner;
            // m_result is assigned only after it has returned.
            const auto check = [&] {
                result = checks::checkMaterial(m_document->file(), m_document->trailingBytes(),
                                               m_texturesChecked ? &folders : nullptr);
            };
            if (m_checkRunner) {
                m_checkRunner(check);
            } else {
                check();
            }
            m_result = std::move(result);
        } catch (const std::exception &) {
            // A model that cannot show its rows has no row paths either; the tree said why.
            m_result = checks::CheckResult();
        }
    }
    // A member no longer among the references is forgotten, and the button hides.
    if (m_currentTexture && !reference(m_currentTexture)) {
        m_currentTexture = nullptr;
        placeBrowseButton();
    }
    // The later updates read m_result and m_texturesChecked, so they come after the check.
    m_issuesDock->showIssues(m_result.issues, m_listPulse);
    watchTextures();
    updateStatus();
    updateRowTexts();
    updateBadges();
    updateTextureDock();
}

void AssetsTool::watchTextures()
{
    QStringList files;
    if (m_document && m_texturesChecked) {
        for (const checks::TextureReference &texture : m_result.textures) {
            // Each resolved file is watched once, however many members name it.
            if (texture.resolution.found() && !files.contains(texture.resolution.file)) {
                files.append(texture.resolution.file);
            }
        }
    }
    // A file replaced by renaming drops out of the watch, so the set is made anew each time.
    const QStringList watched = m_textureWatch.files();
    if (!watched.isEmpty()) {
        m_textureWatch.removePaths(watched);
    }
    if (!files.isEmpty()) {
        m_textureWatch.addPaths(files);
    }
}

const checks::TextureReference *AssetsTool::reference(const std::string *member) const
{
    if (!member) {
        return nullptr;
    }
    for (const checks::TextureReference &texture : m_result.textures) {
        // Members are matched by address, not by the path they hold.
        if (texture.member == member) {
            return &texture;
        }
    }
    return nullptr;
}

void AssetsTool::updateStatus()
{
    if (!m_document) {
        m_statusLabel->clear();
        return;
    }
    // Each count picks its singular form only when it is exactly 1.
    const int errors = m_result.count(checks::Severity::Error);
    const int warnings = m_result.count(checks::Severity::Warning);
    const int notes = m_result.count(checks::Severity::Info);
    m_statusLabel->setText(
        (errors == 1 ? tr("1 error") : tr("%1 errors").arg(errors)) + QStringLiteral(", ") +
        (warnings == 1 ? tr("1 warning") : tr("%1 warnings").arg(warnings)) + QStringLiteral(", ") +
        (notes == 1 ? tr("1 note") : tr("%1 notes").arg(notes)));
}

void AssetsTool::updateRowTexts()
{
    m_rowTexts.clear();
    // Even without anything to show, the viewport is repainted so that the old texts go.
    if (!m_linker || m_result.textures.empty() || !m_texturesChecked) {
        if (m_browser) {
            m_browser->treeView()->viewport()->update();
        }
        return;
    }
    // A big file's rows are made as they are wanted: those of all the paths in one walk.
    std::vector<const void *> members;
    members.reserve(m_result.textures.size());
    for (const checks::TextureReference &texture : m_result.textures) {
        members.push_back(texture.member);
    }
    // All the texture members are passed in one call, before any row of them is asked for.
    m_linker->makeRowsOf(members);
    for (const checks::TextureReference &texture : m_result.textures) {
        TextureRowTexts::PathState state;
        state.found = texture.resolution.found();
        state.file = texture.resolution.file;
        state.reason = texture.resolution.reason;
        if (state.found) {
            // A file not yet decoded leaves the thumbnail and info empty; thumbnailReady brings
            // this method back with the image.
            if (const std::optional<assets::DecodedImage> image =
                    m_thumbnails->thumbnail(state.file)) {
                state.thumbnail = image->image;
                state.infoText = image->ok() ? imageInfoText(image->info) : image->error;
            }
        }
        for (QtProperty *row : m_linker->propertiesOf(texture.member)) {
            QList<const QtProperty *> above;
            // The row's ancestors are collected up to six, or up to an element row whose own
            // parent is also an element row.
            for (const QtProperty *up = row->parentProperty(); up; up = up->parentProperty()) {
                above.append(up);
                const QtProperty *upper = up->parentProperty();
                if (above.size() >= 6 || (up->propertyName().startsWith(ElementPrefix) && upper &&
                                          upper->propertyName().startsWith(ElementPrefix))) {
                    break;
                }
            }
            m_rowTexts.setPathState(row, state, above);
        }
    }
    if (m_browser) {
        m_browser->treeView()->viewport()->update();
    }
}

void AssetsTool::updateBadges()
{
    GraphScene *scene = m_context ? m_context->graphScene() : nullptr;
    if (!scene) {
        return;
    }
    const std::size_t nodes = scene->graph().nodes.size();
    // Each sampler node's texture, looked up once: a big shader has thousands of both.
    std::vector<const checks::TextureReference *> textureOfNode(nodes, nullptr);
    if (m_texturesChecked) {
        for (const checks::TextureReference &each : m_result.textures) {
            // Node 0 and indices beyond the graph are skipped; when several references name one
            // node, the first wins.
            if (each.graphNode > 0 && std::size_t(each.graphNode) < nodes &&
                textureOfNode[std::size_t(each.graphNode)] == nullptr) {
                textureOfNode[std::size_t(each.graphNode)] = &each;
            }
        }
    }
    for (std::size_t n = 0; n < nodes; ++n) {
        QGraphicsItem *node = scene->nodeItem(int(n));
        if (!node) {
            continue;
        }
        auto *badge = static_cast<SamplerBadgeItem *>(
            scene->nodeDecoration(int(n), NodeDecoration::TextureMark));
        const checks::TextureReference *texture = textureOfNode[n];
        if (!texture) {
            // A node without a texture loses any badge it had.
            scene->setNodeDecoration(int(n), NodeDecoration::TextureMark, nullptr);
            continue;
        }
        if (!badge) {
            // The badge is a child item of the node, and the scene keeps it as that node's texture
            // mark.
            badge = new SamplerBadgeItem(node);
            scene->setNodeDecoration(int(n), NodeDecoration::TextureMark, badge);
        }
        // Marked as an error, with no picture and the reason in the tip.
        if (!texture->resolution.found()) {
            badge->setState(
                true, QImage(),
                tr("Texture not found: %1 (%2)").arg(texture->path, texture->resolution.reason));
            continue;
        }
        const std::optional<assets::DecodedImage> image =
            m_thumbnails->thumbnail(texture->resolution.file);
        QString tip = texture->resolution.file;
        if (image) {
            tip += QLatin1Char('\n') + (image->ok() ? imageInfoText(image->info) : image->error);
        }
        // While the decode is under way the badge shows no picture, and its tip only the file.
        badge->setState(false, image ? image->image : QImage(), tip);
    }
}

void AssetsTool::followCurrentRow(QtBrowserItem *item)
{
    m_currentTexture = nullptr;
    if (item && m_linker) {
        // The address is used only after reference() has found it among the texture members.
        auto *member = static_cast<std::string *>(m_linker->memberAddress(item->property()));
        if (reference(member)) {
            m_currentTexture = member;
        }
        // The walk stops at the first element row, matched or not: element index i stands for
        // graph node i + 1, so "ShaderElements[2]" gives node 3.
        for (const QtBrowserItem *up = item; up && !m_currentTexture; up = up->parent()) {
            const int element = elementIndexOf(up);
            if (element < 0) {
                continue;
            }
            for (const checks::TextureReference &texture : m_result.textures) {
                if (texture.graphNode == element + 1) {
                    m_currentTexture = texture.member;
                    break;
                }
            }
            break;
        }
    }
    updateBrowseButton(item);
    updateTextureDock();
}

void AssetsTool::updateBrowseButton(QtBrowserItem *)
{
    placeBrowseButton();
}

void AssetsTool::placeBrowseButton()
{
    if (!m_browser) {
        return;
    }
    QWidget *viewport = m_browser->treeView()->viewport();
    // A new browser brings a new viewport, so the button is made again inside it.
    if (!m_browseButton || m_browseButton->parentWidget() != viewport) {
        delete m_browseButton;
        // A plain child of the viewport, not an index widget: the view would take an index
        // widget for the cell's editor, and the path could no longer be typed.
        auto *button = new QToolButton(viewport);
        button->setObjectName(QStringLiteral("browseTextureButton"));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tr("Choose a texture file from the data folders"));
        connect(button, &QToolButton::clicked, this, &AssetsTool::browseCurrentTexture);
        viewport->installEventFilter(this);
        m_browseButton = button;
    }
    // Asked afresh each time: the tree's items come and go with its rows.
    QtBrowserItem *row = m_browser->currentItem();
    // Only a row whose member is a texture reference gets the button.
    if (row && (!m_linker ||
                !reference(static_cast<std::string *>(m_linker->memberAddress(row->property()))))) {
        row = nullptr;
    }
    // Column 1 holds the value, at whose right end the button sits.
    const QRect cell =
        row ? m_browser->treeView()->visualRect(m_browser->indexOf(row, 1)) : QRect();
    if (!cell.isValid() || !viewport->rect().intersects(cell)) {
        m_browseButton->hide();
        return;
    }
    const int side = cell.height();
    // A square at the cell's right edge: a cell whose right is 399 and height 20 gives x 380,
    // width 20.
    const QRect place(cell.right() - side + 1, cell.top(), side, side);
    // Moving a child of the viewport repaints the viewport, whose Paint event calls this again;
    // setting the geometry only when it differs ends that round.
    if (m_browseButton->geometry() != place) {
        m_browseButton->setGeometry(place);
    }
    m_browseButton->show();
}

void AssetsTool::updateTextureDock()
{
    const checks::TextureReference *texture = reference(m_currentTexture);
    if (!texture) {
        m_textureDock->showNothing();
        return;
    }
    if (!m_texturesChecked) {
        // Without data folders no resolution was made, so one is asked of the index for its
        // reason.
        m_textureDock->showMissing(texture->path, index().resolve(texture->path).reason);
        return;
    }
    if (!texture->resolution.found()) {
        m_textureDock->showMissing(texture->path, texture->resolution.reason);
        return;
    }
    const QString &file = texture->resolution.file;
    // The dock's larger pictures come from their own cache; until the decode ends it shows the
    // file as pending.
    if (const std::optional<assets::DecodedImage> image = m_pictures->thumbnail(file)) {
        m_textureDock->showImage(texture->path, file, *image);
    } else {
        m_textureDock->showPending(texture->path, file);
    }
}

void AssetsTool::browseCurrentTexture()
{
    const checks::TextureReference *texture = reference(m_currentTexture);
    if (!texture || !m_document) {
        return;
    }
    // The dialog opens beside the current file, or in the first data folder, or with no folder
    // when there is none.
    QString folder = texture->resolution.found()
                         ? QFileInfo(texture->resolution.file).absolutePath()
                         : (index().folders().isEmpty() ? QString() : index().folders().first());
    const QString file =
        m_chooser ? m_chooser(m_window, folder)
                  : QFileDialog::getOpenFileName(
                        m_window, tr("Choose texture"), folder,
                        tr("Images (%1);;All files (*)")
                            .arg(QStringLiteral("*.") +
                                 assets::imageFileSuffixes().join(QStringLiteral(" *."))));
    if (file.isEmpty()) {
        return;
    }
    QStringList others;
    for (const checks::TextureReference &each : m_result.textures) {
        if (each.member != texture->member) {
            others.append(each.path);
        }
    }
    // The paths of the other references are passed along; an empty answer means the file cannot be
    // named.
    const QString path = index().texturePathFor(file, others);
    if (path.isEmpty()) {
        emit message(tr("%1 lies outside the data folders; a material cannot name it.").arg(file));
        return;
    }
    // An empty property name falls back to "Value".
    m_document->changeString(*texture->member, path.toLatin1().toStdString(),
                             texture->propertyName.isEmpty() ? QStringLiteral("Value")
                                                             : texture->propertyName);
}

void AssetsTool::activateIssue(int issue)
{
    // Issue indices come from the dock and are checked against the current list.
    if (issue < 0 || std::size_t(issue) >= m_result.issues.size()) {
        return;
    }
    const checks::Issue &chosen = m_result.issues[std::size_t(issue)];
    if (m_context) {
        EditorSelection::Place place = EditorSelection::Place::ofGraphNode(chosen.graphNode);
        place.member = chosen.member;
        m_context->selection().setCurrent(place, this);
    }
}

bool AssetsTool::applyFix(int issue)
{
    if (!m_document || issue < 0 || std::size_t(issue) >= m_result.issues.size()) {
        return false;
    }
    // The fix may change any issue, so the list is rebuilt before the result is returned.
    const bool applied = checks::applyFix(*m_document, m_result.issues[std::size_t(issue)].fix);
    recheck();
    return applied;
}

void AssetsTool::editSettings()
{
    auto *dialog = new DataFoldersDialog(m_folders, m_window);
    // The dialog deletes itself once closed; accepted is delivered while it still exists, so the
    // lambda may read its folders.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { setDataFolders(dialog->folders()); });
    dialog->open();
}

bool AssetsTool::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    // Scrolling, opening rows and resizing all repaint the viewport: the button follows.
    if (m_browser && watched == m_browser->treeView()->viewport() &&
        (event->type() == QEvent::Paint || event->type() == QEvent::Resize)) {
        placeBrowseButton();
    }
    // Events are observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void AssetsTool::retranslate()
{
    m_settingsAction->setText(tr("Settings..."));
    updateStatus();
    if (m_document) {
        // The messages are made in the language of the moment.
        scheduleCheck();
    }
}
