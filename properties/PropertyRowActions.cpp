// SPDX-License-Identifier: GPL-3.0-or-later
#include "PropertyRowActions.h"

#include "EditorContext.h"

#include "PropertyFindBar.h"
#include "PropertyRowTexts.h"
#include "qttreepropertybrowser.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

// The actions carry no text here: toolActions names them by their translation keys.
PropertyRowActions::PropertyRowActions(PropertyFindBar *findBar, QObject *parent)
    : QObject(parent), m_findBar(findBar), m_find(new QAction(this)),
      m_expandAll(new QAction(this)), m_collapseAll(new QAction(this)),
      m_copyValue(new QAction(this)), m_copyLabel(new QAction(this)), m_copyPath(new QAction(this))
{
    connect(m_find, &QAction::triggered, m_findBar, &PropertyFindBar::activate);
    connect(m_expandAll, &QAction::triggered, this, [this] {
        // m_browser is null when there is no tree or it was deleted; the action then does nothing.
        if (m_browser) {
            m_browser->expandAll();
        }
    });
    connect(m_collapseAll, &QAction::triggered, this, [this] {
        if (m_browser) {
            m_browser->collapseAll();
        }
    });
    // Turns a function from an item to a text into a slot that copies that text of the current
    // row; with no current row, nothing is copied.
    const auto copyFromCurrent = [this](QString (*text)(QtBrowserItem *)) {
        return [this, text] {
            QtBrowserItem *item = m_browser ? m_browser->currentItem() : nullptr;
            if (item != nullptr) {
                QGuiApplication::clipboard()->setText(text(item));
            }
        };
    };
    connect(m_copyValue, &QAction::triggered, this, copyFromCurrent([](QtBrowserItem *item) {
                const QString value = item->property()->valueText();
                // A row with no value copies its hint instead, so the clipboard gets some text.
                return value.isEmpty() ? PropertyRowTexts::hint(item->property()) : value;
            }));
    connect(m_copyLabel, &QAction::triggered, this,
            copyFromCurrent([](QtBrowserItem *item) { return item->property()->propertyName(); }));
    connect(m_copyPath, &QAction::triggered, this,
            copyFromCurrent([](QtBrowserItem *item) { return PropertyRowTexts::path(item); }));
}

QList<ToolAction> PropertyRowActions::toolActions() const
{
    return {
        {nullptr, MenuId::Edit, 299},
        {m_find,
         MenuId::Edit,
         300,
         "actionFind",
         QT_TRANSLATE_NOOP("MainWindow", "Find..."),
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_F}},
        {m_expandAll,
         MenuId::Edit,
         310,
         "actionExpandAll",
         QT_TRANSLATE_NOOP("MainWindow", "Expand all"),
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_E}},
        {m_collapseAll,
         MenuId::Edit,
         320,
         "actionCollapseAll",
         QT_TRANSLATE_NOOP("MainWindow", "Collapse all"),
         {QKeySequence::UnknownKey, Qt::CTRL | Qt::SHIFT | Qt::Key_C}},
        {nullptr, MenuId::Edit, 399},
        {m_copyValue, MenuId::Edit, 400, "actionCopyValue",
         QT_TRANSLATE_NOOP("MainWindow", "Copy value")},
        {m_copyLabel, MenuId::Edit, 410, "actionCopyLabel",
         QT_TRANSLATE_NOOP("MainWindow", "Copy label")},
        {m_copyPath, MenuId::Edit, 420, "actionCopyPath",
         QT_TRANSLATE_NOOP("MainWindow", "Copy path")},
    };
}

void PropertyRowActions::attach(EditorContext &context)
{
    // Detaching first means only one context is followed at a time.
    detach();
    m_context = &context;
    m_contextConnections = context.followDocument(
        this, [this] { setBrowser(nullptr); },
        [this] { setBrowser(m_context->tree()); });
}

void PropertyRowActions::detach()
{
    // setBrowser(nullptr) runs only if a context was attached.
    disconnectAll(m_contextConnections);
    if (m_context) {
        m_context = nullptr;
        setBrowser(nullptr);
    }
}

PropertyRowActions::~PropertyRowActions() = default;

void PropertyRowActions::setBrowser(QtTreePropertyBrowser *browser)
{
    // The old view's menu request no longer reaches this object.
    disconnect(m_menuConnection);
    m_browser = browser;
    // The find bar follows the same tree.
    m_findBar->setBrowser(browser);
    if (browser == nullptr) {
        return;
    }
    QTreeView *view = browser->treeView();
    // With this policy the view emits customContextMenuRequested with a viewport position in place
    // of its own menu.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_menuConnection =
        connect(view, &QWidget::customContextMenuRequested, this, &PropertyRowActions::showRowMenu);
}

void PropertyRowActions::showRowMenu(const QPoint &position)
{
    if (!m_browser) {
        return;
    }
    QTreeView *view = m_browser->treeView();
    QtBrowserItem *item = m_browser->itemOf(view->indexAt(position));
    // A click on empty space gets no menu.
    if (item == nullptr) {
        return;
    }
    // Made current first, because the copy actions copy from the current row.
    m_browser->setCurrentItem(item);
    QMenu menu(view);
    menu.setObjectName(QStringLiteral("rowMenu"));
    menu.addAction(m_copyValue);
    menu.addAction(m_copyLabel);
    menu.addAction(m_copyPath);
    // Entry actions need both a list and a test, and the test must say the row is inside an entry.
    if (!m_entryActions.isEmpty() && m_inEntry && m_inEntry(item->property())) {
        menu.addSeparator();
        for (QAction *action : std::as_const(m_entryActions)) {
            if (action == nullptr) {
                menu.addSeparator();
            } else {
                menu.addAction(action);
            }
        }
    }
    // exec blocks until the menu closes. The position is in viewport coordinates, so it is mapped
    // from the viewport.
    menu.exec(view->viewport()->mapToGlobal(position));
}
