// SPDX-License-Identifier: GPL-3.0-or-later
#include "qttreepropertybrowser.h"


#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStatusTipEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

// ---------------------------------------------------------------------------------------------
// The item model: one row per browser item, the item itself in the index's id. The view
// asks for the rows of opened parents only, so items are made as rows are opened.

namespace {
// Qt hashes an index by adding its id to its row and column, and its hash tables take the
// low bits of that as the bucket. Item addresses all share their low bits, so the view's
// tables of opened rows (one entry per row Expand all opens, a million in big files) piled
// into a sixteenth of their buckets: growing one took over 100 ms. The id is the address
// mixed so that its low bits differ from item to item, and is undone on the way back.
constexpr quint64 idMultiplier = 0x9e3779b97f4a7c15ULL;
// The inverse of idMultiplier modulo 2^64 (Newton's iteration, 5 steps for 64 bits).
constexpr quint64 inverseOf(quint64 odd)
{
    quint64 inverse = odd;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2 - odd * inverse;
    }
    return inverse;
}
constexpr quint64 idInverse = inverseOf(idMultiplier);
static_assert(idMultiplier * idInverse == 1);

quintptr idOf(const QtBrowserItem *item)
{
    const auto address = reinterpret_cast<quintptr>(item);
    if constexpr (sizeof(quintptr) < sizeof(quint64)) {
        return address;
    } else {
        const quint64 mixed = quint64(address) * idMultiplier;
        return quintptr((mixed >> 32) | (mixed << 32));
    }
}

QtBrowserItem *itemOfId(quintptr id)
{
    if constexpr (sizeof(quintptr) < sizeof(quint64)) {
        return reinterpret_cast<QtBrowserItem *>(id);
    } else {
        const quint64 mixed = (quint64(id) << 32) | (quint64(id) >> 32);
        return reinterpret_cast<QtBrowserItem *>(quintptr(mixed * idInverse));
    }
}
} // namespace

class QtPropertyTreeModel : public QAbstractItemModel
{
public:
    QtPropertyTreeModel(QtTreePropertyBrowser *browser, const QList<QtBrowserItem *> &topLevel)
        : QAbstractItemModel(browser), m_browser(browser), m_topLevel(topLevel)
    {
        retranslate();
    }

    void retranslate()
    {
        m_headers[0] = QCoreApplication::translate("QtTreePropertyBrowser", "Property");
        m_headers[1] = QCoreApplication::translate("QtTreePropertyBrowser", "Value");
        emit headerDataChanged(Qt::Horizontal, 0, 1);
    }

    static QtBrowserItem *itemOf(const QModelIndex &index)
    {
        return index.isValid() ? itemOfId(index.internalId()) : nullptr;
    }

    QModelIndex indexOf(const QtBrowserItem *item, int column) const
    {
        if (item == nullptr) {
            return QModelIndex();
        }
        return createIndex(item->m_row, column, idOf(item));
    }

    int childCount(const QModelIndex &parent) const
    {
        QtBrowserItem *item = itemOf(parent);
        return item != nullptr ? item->childCount() : int(m_topLevel.size());
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column < 0 || column > 1 || (parent.isValid() && parent.column() != 0)) {
            return QModelIndex();
        }
        if (row < 0 || row >= childCount(parent)) {
            return QModelIndex();
        }
        QtBrowserItem *item = itemOf(parent);
        return createIndex(row, column,
                           idOf(item != nullptr ? item->child(row) : m_topLevel.at(row)));
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        QtBrowserItem *item = itemOf(child);
        if (item == nullptr || item->parent() == nullptr) {
            return QModelIndex();
        }
        return indexOf(item->parent(), 0);
    }

    int rowCount(const QModelIndex &parent) const override
    {
        if (parent.isValid() && parent.column() != 0) {
            return 0;
        }
        return childCount(parent);
    }

    int columnCount(const QModelIndex &) const override { return 2; }

    // Answered from the property, so that a closed row's children need no items.
    bool hasChildren(const QModelIndex &parent) const override
    {
        if (parent.isValid() && parent.column() != 0) {
            return false;
        }
        const QtBrowserItem *item = itemOf(parent);
        if (item == nullptr) {
            return !m_topLevel.isEmpty();
        }
        return item->m_childrenMade ? item->m_childCount != 0
                                    : item->m_property->hasSubProperties();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        QtBrowserItem *item = itemOf(index);
        if (item == nullptr) {
            return QVariant();
        }
        if (role == Qt::DisplayRole) {
            return index.column() == 0 ? item->m_property->propertyName()
                                       : item->m_property->valueText();
        }
        if (role == QtTreePropertyBrowser::HintRole) {
            return index.column() == 1 ? m_browser->rowTexts().hint(item->m_property) : QString();
        }
        if (role == Qt::DecorationRole && index.column() == 1) {
            const QIcon icon = m_browser->rowTexts().decoration(item->m_property);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        if (role == Qt::ToolTipRole) {
            return m_browser->rowTexts().toolTip(
                item, index.column() == 1 && m_browser->isItemEditable(item));
        }
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        QtBrowserItem *item = itemOf(index);
        if (item == nullptr) {
            return Qt::NoItemFlags;
        }
        // Disabled rows stay selectable (the window steps through read-only rows); they
        // are drawn greyed by the delegate and get no editor.
        Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 1 && m_browser->valueCellProperty(item) != nullptr) {
            result |= Qt::ItemIsEditable;
        }
        return result;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < 2) {
            return m_headers[section];
        }
        return QVariant();
    }

    void beginInsert(QtBrowserItem *parent, int row, int count)
    {
        beginInsertRows(indexOf(parent, 0), row, row + count - 1);
    }
    void endInsert() { endInsertRows(); }
    void beginRemove(QtBrowserItem *parent, int row, int count)
    {
        beginRemoveRows(indexOf(parent, 0), row, row + count - 1);
    }
    void endRemove() { endRemoveRows(); }
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void rowChanged(QtBrowserItem *item)
    {
        emit dataChanged(indexOf(item, 0), indexOf(item, 1));
        // The hints above it may be made of this row's value.
        for (QtBrowserItem *above = item->parent(); above != nullptr; above = above->parent()) {
            const QModelIndex valueCell = indexOf(above, 1);
            emit dataChanged(valueCell, valueCell);
        }
    }

private:
    QtTreePropertyBrowser *m_browser;
    const QList<QtBrowserItem *> &m_topLevel;
    QString m_headers[2];
};

// ---------------------------------------------------------------------------------------------
// The delegate: editors through the browser's factories, greyed disabled rows, and an
// Escape that restores the value the row had when its editor opened.

class QtPropertyTreeDelegate : public QStyledItemDelegate
{
public:
    QtPropertyTreeDelegate(QtTreePropertyBrowser *browser, QObject *parent)
        : QStyledItemDelegate(parent), m_browser(browser)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        QtBrowserItem *item = m_browser->itemOf(index);
        if (index.column() != 1 || item == nullptr) {
            return nullptr;
        }
        QtProperty *edited = m_browser->valueCellProperty(item);
        QWidget *editor = m_browser->createEditorFor(edited, parent);
        if (editor == nullptr) {
            return nullptr;
        }
        // A note about an earlier edit (a refused value) goes as the next edit starts.
        QStatusTipEvent clearNote{QString()};
        QCoreApplication::sendEvent(m_browser, &clearNote);
        editor->setAutoFillBackground(true);
        if (auto *list = qobject_cast<QComboBox *>(editor)) {
            closeOnPick(list);
        }
        m_editor = editor;
        m_editedIndex = index;
        m_editedProperty = edited;
        m_originalValue = edited->propertyManager()->variantValue(edited);
        return editor;
    }

    // The factories keep editors and managers in step; nothing to copy here.
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        const bool wasCurrent = editor == m_editor;
        if (wasCurrent) {
            m_editor = nullptr;
            m_editedProperty = nullptr;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
        if (wasCurrent) {
            emit m_browser->editorClosed();
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QString hint = index.column() == 1
                                 ? index.data(QtTreePropertyBrowser::HintRole).toString()
                                 : QString();
        if (hint.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A row without a value says what it holds, in the secondary text colour, so it
        // is not taken for a value.
        QStyleOptionViewItem hintOption = option;
        initStyleOption(&hintOption, index);
        hintOption.text = hint;
        QColor secondary = hintOption.palette.color(QPalette::PlaceholderText);
        const QColor text = hintOption.palette.color(QPalette::Text);
        if (secondary == text) {
            // Some palettes leave the placeholder colour at the text colour.
            const QColor base = hintOption.palette.color(QPalette::Base);
            secondary = QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                               (text.blue() + base.blue()) / 2);
        }
        hintOption.palette.setColor(QPalette::Text, secondary);
        const QWidget *widget = hintOption.widget;
        QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &hintOption, painter, widget);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A little taller than the text, so that the row editors fit.
        return QStyledItemDelegate::sizeHint(option, index) + QSize(3, 4);
    }

    QWidget *currentEditor() const { return m_editor; }
    QModelIndex editedIndex() const { return m_editedIndex; }
    QtProperty *editedProperty() const { return m_editor != nullptr ? m_editedProperty : nullptr; }

    void forgetProperty(QtProperty *property)
    {
        if (m_editedProperty == property) {
            m_editedProperty = nullptr;
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QtBrowserItem *item = m_browser->itemOf(index);
        if (item != nullptr && !m_browser->isItemEnabled(item)) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && object == m_editor &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            revert();
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // A value picked from the open drop-down is stored at once; the editor closes with it,
    // so the row shows what it now holds. Arrows on the closed list still step through it.
    void closeOnPick(QComboBox *list) const
    {
        auto *self = const_cast<QtPropertyTreeDelegate *>(this);
        auto *picks = new PopupPickWatch(list);
        list->view()->viewport()->installEventFilter(picks);
        list->view()->installEventFilter(picks);
        const QPointer<QWidget> editor(list);
        QObject::connect(list, &QComboBox::activated, picks, [self, picks, editor] {
            if (!picks->picked) {
                return;
            }
            picks->picked = false;
            QTimer::singleShot(0, self, [self, editor] {
                if (editor != nullptr && editor == self->m_editor) {
                    emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
                }
                // The row keeps the focus the list had.
                self->m_browser->treeView()->setFocus();
            });
        });
    }

    // Notes a click or an Enter in a drop-down's list, the two ways of picking from it.
    class PopupPickWatch : public QObject
    {
    public:
        using QObject::QObject;
        bool picked = false;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonRelease) {
                picked = true;
            } else if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                picked = key == Qt::Key_Return || key == Qt::Key_Enter;
            }
            return false;
        }
    };

    void revert() const
    {
        if (m_editor == nullptr) {
            return;
        }
        // Nothing the closing editor still holds may reach the manager.
        m_editor->blockSignals(true);
        if (m_editedProperty == nullptr || !m_originalValue.isValid()) {
            return;
        }
        QtAbstractPropertyManager *manager = m_editedProperty->propertyManager();
        if (manager->variantValue(m_editedProperty) != m_originalValue) {
            manager->setVariantValue(m_editedProperty, m_originalValue);
        }
    }

    QtTreePropertyBrowser *m_browser;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editedIndex;
    mutable QtProperty *m_editedProperty = nullptr;
    mutable QVariant m_originalValue;
};

// ---------------------------------------------------------------------------------------------
// The view: a click on an editable value cell, or Enter/F2 on a row, opens the row's editor.

class QtPropertyTreeView : public QTreeView
{
public:
    explicit QtPropertyTreeView(QtTreePropertyBrowser *browser)
        : QTreeView(browser), m_browser(browser)
    {
    }

    // While held, the view lays out no rows: opening or closing a row only records it, so
    // that a sweep over a million rows costs one layout at its end, not one per row.
    void holdLayout(bool hold)
    {
        m_layoutHeld = hold;
        if (hold) {
            scheduleDelayedItemsLayout();
        }
    }

    bool isLayoutHeld() const { return m_layoutHeld; }

    void doItemsLayout() override
    {
        if (m_layoutHeld) {
            // Painting and scrolling meanwhile use the rows laid out before; the layout
            // stays due.
            scheduleDelayedItemsLayout();
            return;
        }
        QTreeView::doItemsLayout();
    }

    bool editValue(const QModelIndex &index)
    {
        const QModelIndex valueIndex = index.siblingAtColumn(1);
        if (!valueIndex.isValid() || !(model()->flags(valueIndex) & Qt::ItemIsEditable)) {
            return false;
        }
        if (state() == QAbstractItemView::EditingState) {
            return false;
        }
        if (currentIndex() != valueIndex) {
            setCurrentIndex(valueIndex);
        }
        return edit(valueIndex, QAbstractItemView::AllEditTriggers, nullptr);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QTreeView::mousePressEvent(event);
        if (event->button() != Qt::LeftButton) {
            return;
        }
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.column() == 1 && editValue(index)) {
            // The press that opened a check box was meant for the box: a tick or an
            // untick takes one click, as in any other check box.
            QWidget *editor = indexWidget(index);
            auto *button = qobject_cast<QAbstractButton *>(editor);
            if (button != nullptr && button->isCheckable()) {
                button->click();
            }
            // Likewise a drop-down list opens on the click that made it; the keyboard
            // (F2, Enter) still opens it closed, for arrows and type-ahead.
            if (auto *list = qobject_cast<QComboBox *>(editor)) {
                list->showPopup();
            }
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        // A row whose Value cell edits nothing opens there too, as on its label; the tree
        // itself only looks for children in the first column.
        const QModelIndex index = indexAt(event->position().toPoint());
        const QModelIndex label = index.siblingAtColumn(0);
        if (event->button() == Qt::LeftButton && index.column() == 1 &&
            !(model()->flags(index) & Qt::ItemIsEditable) && model()->hasChildren(label)) {
            setExpanded(label, !isExpanded(label));
            event->accept();
            return;
        }
        QTreeView::mouseDoubleClickEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        if (key == Qt::Key_Escape && m_browser->isSweeping()) {
            m_browser->stopSweep();
            event->accept();
            return;
        }
        if (startsEditWithText(event)) {
            event->accept();
            return;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) &&
            state() != QAbstractItemView::EditingState && currentIndex().isValid() &&
            // The keypad's Enter comes with the keypad modifier.
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (editValue(currentIndex())) {
                event->accept();
                return;
            }
        }
        if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
            // The value is what one wants elsewhere; the label is only the last resort.
            QtBrowserItem *item = QtPropertyTreeModel::itemOf(currentIndex());
            QGuiApplication::clipboard()->setText(m_browser->rowTexts().copyText(item->property()));
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

private:
    // A printable character typed on an editable value row opens its editor with that
    // character in place of the value, as a spreadsheet does; the view's jump to the next
    // row starting with it is left to rows that edit nothing.
    bool startsEditWithText(QKeyEvent *event)
    {
        const QString text = event->text();
        const Qt::KeyboardModifiers modifiers =
            event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (text.isEmpty() || !text.front().isPrint() || text.front().isSpace() ||
            modifiers != Qt::NoModifier || state() == QAbstractItemView::EditingState ||
            !currentIndex().isValid() || !editValue(currentIndex())) {
            return false;
        }
        QWidget *editor = indexWidget(currentIndex().siblingAtColumn(1));
        QWidget *typing = editor;
        if (auto *box = qobject_cast<QAbstractSpinBox *>(editor)) {
            box->selectAll();
        } else if (auto *line = editor ? (qobject_cast<QLineEdit *>(editor)
                                              ? qobject_cast<QLineEdit *>(editor)
                                              : editor->findChild<QLineEdit *>())
                                       : nullptr) {
            line->selectAll();
            typing = line;
        }
        if (typing != nullptr) {
            QKeyEvent typed(QEvent::KeyPress, event->key(), event->modifiers(), text);
            QCoreApplication::sendEvent(typing, &typed);
        }
        return true;
    }

    QtTreePropertyBrowser *m_browser;
    bool m_layoutHeld = false;
};

// ---------------------------------------------------------------------------------------------
// QtBrowserRowTexts

QtBrowserRowTexts::~QtBrowserRowTexts() = default;

QString QtBrowserRowTexts::hint(const QtProperty *) const
{
    return {};
}

QString QtBrowserRowTexts::toolTip(const QtBrowserItem *item, bool) const
{
    QStringList labels;
    for (const QtBrowserItem *row = item; row != nullptr; row = row->parent()) {
        labels.prepend(row->property()->propertyName());
    }
    return labels.join(QLatin1Char('/'));
}

QIcon QtBrowserRowTexts::decoration(const QtProperty *) const
{
    return QIcon();
}

QString QtBrowserRowTexts::copyText(const QtProperty *property) const
{
    const QString value = property->valueText();
    return value.isEmpty() ? property->propertyName() : value;
}

QtProperty *QtBrowserRowTexts::valueRow(const QtProperty *) const
{
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// QtTreePropertyBrowser

void QtTreePropertyBrowser::setRowTexts(const QtBrowserRowTexts *texts)
{
    m_rowTexts = texts;
}

const QtBrowserRowTexts &QtTreePropertyBrowser::rowTexts() const
{
    static const QtBrowserRowTexts plain;
    return m_rowTexts != nullptr ? *m_rowTexts : plain;
}

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget *parent)
    : QtAbstractPropertyBrowser(parent), m_model(new QtPropertyTreeModel(this, topLevelItemList())),
      m_view(new QtPropertyTreeView(this)), m_delegate(new QtPropertyTreeDelegate(this, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // Model/view with uniform rows: large files must stay quick.
    m_view->setUniformRowHeights(true);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAllColumnsShowFocus(true);
    m_view->setAlternatingRowColors(true);
    m_view->setRootIsDecorated(true);
    m_view->header()->setSectionsMovable(false);
    m_view->header()->setStretchLastSection(true);
    // Resizing to contents looks at this many rows around the visible ones, not all.
    m_view->header()->setResizeContentsPrecision(100);
    setResizeMode(Stretch);
    setFocusProxy(m_view);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { slotViewCurrentChanged(current); });
    connect(m_view, &QTreeView::collapsed, this, [this] { m_openRows -= m_openRows > 0 ? 1 : 0; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_openRows = 0; });
    // What a row opens ("*", the arrow, Expand) comes into view once the opening is over.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        ++m_openRows;
        widenForOpened(index);
        if (m_restoringView) {
            return;
        }
        for (QModelIndex above = index; above.isValid(); above = above.parent()) {
            if (above == m_openedToShow) {
                return;
            }
        }
        const bool pending = m_openedToShow.isValid();
        m_openedToShow = index;
        if (!pending) {
            QMetaObject::invokeMethod(this, [this] { showOpened(); }, Qt::QueuedConnection);
        }
    });
}

void QtTreePropertyBrowser::showOpened()
{
    const QModelIndex opened = m_openedToShow;
    m_openedToShow = QPersistentModelIndex();
    if (!opened.isValid() || !m_view->isExpanded(opened)) {
        return;
    }
    // The last row shown below it, then the row itself: a subtree taller than the view
    // starts at its top.
    QModelIndex last = opened;
    while (m_view->isExpanded(last) && m_model->rowCount(last) > 0) {
        last = m_model->index(m_model->rowCount(last) - 1, 0, last);
    }
    const int horizontal = m_view->horizontalScrollBar()->value();
    m_view->scrollTo(last, QAbstractItemView::EnsureVisible);
    m_view->scrollTo(opened, QAbstractItemView::EnsureVisible);
    m_view->horizontalScrollBar()->setValue(horizontal);
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // The view and its editors go before the items they show.
    delete m_view;
    m_view = nullptr;
    delete m_model;
    m_model = nullptr;
}

void QtTreePropertyBrowser::changeEvent(QEvent *event)
{
    // The headers follow a language chosen while the tree is shown.
    if (event->type() == QEvent::LanguageChange && m_model != nullptr) {
        m_model->retranslate();
    }
    QtAbstractPropertyBrowser::changeEvent(event);
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    m_resizeMode = mode;
    QHeaderView::ResizeMode headerMode = QHeaderView::Stretch;
    switch (mode) {
    case Interactive:
        headerMode = QHeaderView::Interactive;
        break;
    case Fixed:
        headerMode = QHeaderView::Fixed;
        break;
    case ResizeToContents:
        headerMode = QHeaderView::ResizeToContents;
        break;
    case Stretch:
        headerMode = QHeaderView::Stretch;
        break;
    }
    m_view->header()->setSectionResizeMode(headerMode);
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem *item, bool expanded)
{
    if (item != nullptr && item->browser() == this) {
        // Whoever opens a row this way says where the view goes; only what the user opens
        // in the tree scrolls into view by itself.
        const QScopedValueRollback quiet(m_restoringView, true);
        m_view->setExpanded(indexOf(item), expanded);
    }
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem *item) const
{
    return item != nullptr && item->browser() == this && m_view->isExpanded(indexOf(item));
}

void QtTreePropertyBrowser::expandAll()
{
    startSweep(Sweep::Expanding);
}

void QtTreePropertyBrowser::collapseAll()
{
    startSweep(Sweep::Collapsing);
}

void QtTreePropertyBrowser::startSweep(Sweep sweep)
{
    if (m_sweep != Sweep::None) {
        stopSweep();
    }
    m_sweep = sweep;
    m_sweepDone = 0;
    const QList<QtBrowserItem *> &top = topLevelItemList();
    if (sweep == Sweep::Expanding) {
        m_expandPhase = ExpandPhase::Walk;
        m_sweepCursor = 0;
        m_sweepPlace = 0;
        for (auto it = top.crbegin(); it != top.crend(); ++it) {
            m_sweepWalk.emplace_back(*it, -1);
        }
    } else {
        m_sweepPending.assign(top.crbegin(), top.crend());
    }
    m_view->holdLayout(true);
    if (sweepSlice()) {
        finishSweep();
        return;
    }
    if (m_sweepTimer == nullptr) {
        m_sweepTimer = new QTimer(this);
        m_sweepTimer->setSingleShot(true);
        m_sweepTimer->setInterval(0);
        connect(m_sweepTimer, &QTimer::timeout, this, [this] {
            if (m_sweep == Sweep::None) {
                return;
            }
            if (sweepSlice()) {
                finishSweep();
            } else {
                m_sweepTimer->start();
            }
        });
    }
    m_sweepTimer->start();
    QStatusTipEvent note(
        m_sweep == Sweep::Expanding
            ? QCoreApplication::translate("QtTreePropertyBrowser",
                                          "Opening every row (Escape in the tree stops)")
            : QCoreApplication::translate("QtTreePropertyBrowser",
                                          "Closing every row (Escape in the tree stops)"));
    QCoreApplication::sendEvent(this, &note);
}

namespace {
// The most rows one step of Expand all lays out with the view live.
constexpr std::int32_t sweepSubtreeRows = 2048;
} // namespace

bool QtTreePropertyBrowser::sweepSlice()
{
    // Rows opened here say nothing about where the view goes, as Qt's own expandAll.
    const QScopedValueRollback quiet(m_restoringView, true);
    if (m_sweep == Sweep::Expanding) {
        return expandSlice();
    }
    QElapsedTimer clock;
    clock.start();
    while (!m_sweepPending.empty()) {
        if (sweepSliceEnds(clock)) {
            return false;
        }
        QtBrowserItem *item = m_sweepPending.back();
        m_sweepPending.pop_back();
        // Rows below a closed one may be open too; only made items can be.
        if (!item->m_childrenMade || item->m_childCount == 0) {
            continue;
        }
        m_view->collapse(indexOf(item));
        for (std::uint32_t i = item->m_childCount; i-- > 0;) {
            m_sweepPending.push_back(item->m_children[i]);
        }
    }
    return true;
}

bool QtTreePropertyBrowser::sweepSliceEnds(const QElapsedTimer &clock)
{
    ++m_sweepDone;
    if (m_sweepSliceTime <= 0) {
        return (m_sweepDone & 255) == 0;
    }
    // A row may take a while (its rows made as the sweep reaches it): the clock is read
    // often, which costs little beside that.
    return (m_sweepDone & 15) == 0 && clock.elapsed() >= m_sweepSliceTime;
}

bool QtTreePropertyBrowser::openRowsTableGrowsNext(const QElapsedTimer &clock)
{
    // Qt keeps the open rows in two hash tables, the view's and the model's persistent
    // indexes, that double as they fill up, at powers of two. Doubling one of half a million
    // rows takes some 50 ms: a slice that comes near that ends, and the next begins with it.
    // The model's table holds tableLead more (see expandSlice()), so the two double in
    // different slices.
    constexpr qint64 window = 64;
    const std::array<qint64, 2> sizes{m_openRows, m_openRows + qint64(m_tableLead.size())};
    for (std::size_t table = 0; table < sizes.size(); ++table) {
        const qint64 size = sizes[table];
        if (size + window < 65536) {
            continue;
        }
        const auto power = qint64(std::bit_ceil(quint64(size) + 1));
        if (power - size > window || power == m_growthAwaited[table]) {
            continue;
        }
        m_growthAwaited[table] = power;
        return clock.elapsed() > 0;
    }
    return false;
}

bool QtTreePropertyBrowser::headsSmallSubtree(std::size_t node) const
{
    const SweepNode &walked = m_sweepNodes[node];
    return walked.rows <= sweepSubtreeRows &&
           (walked.parent < 0 ||
            m_sweepNodes[std::size_t(walked.parent)].rows > sweepSubtreeRows);
}

bool QtTreePropertyBrowser::expandSlice()
{
    QElapsedTimer clock;
    clock.start();
    const auto timeIsUp = [this, &clock] {
        return sweepSliceEnds(clock) || openRowsTableGrowsNext(clock);
    };
    if (m_expandPhase == ExpandPhase::Walk) {
        while (!m_sweepWalk.empty()) {
            if (timeIsUp()) {
                return false;
            }
            const auto [item, parent] = m_sweepWalk.back();
            m_sweepWalk.pop_back();
            const std::int32_t place = m_sweepPlace;
            m_sweepPlace += m_sweepPlace < std::numeric_limits<std::int32_t>::max() ? 1 : 0;
            if (item->m_property->subPropertyList().isEmpty()) {
                continue;
            }
            const auto node = std::int32_t(m_sweepNodes.size());
            // Children are made as the walk reaches them.
            const int children = item->childCount();
            m_sweepNodes.push_back({item, parent, children, place});
            for (int i = children; i-- > 0;) {
                m_sweepWalk.emplace_back(item->child(i), node);
            }
        }
        m_sweepWalk.shrink_to_fit();
        // Each row's subtree, in rows: children first, as the walk went down.
        for (std::size_t node = m_sweepNodes.size(); node-- > 0;) {
            const std::int32_t parent = m_sweepNodes[node].parent;
            if (parent >= 0) {
                std::int32_t &rows = m_sweepNodes[std::size_t(parent)].rows;
                rows = std::int32_t(std::min<qint64>(qint64(rows) + m_sweepNodes[node].rows,
                                                     std::numeric_limits<std::int32_t>::max()));
            }
        }
        m_expandPhase = ExpandPhase::Held;
        m_sweepCursor = 0;
        // Rows of the second column are never opened: held, they put the model's table of
        // persistent indexes ahead of the view's.
        constexpr std::size_t tableLead = 16384;
        if (m_sweepNodes.size() >= 4 * tableLead) {
            m_tableLead.reserve(tableLead);
            for (std::size_t node = 0; node < tableLead; ++node) {
                m_tableLead.emplace_back(indexOf(m_sweepNodes[node].item, 1));
            }
            return false;
        }
    }
    if (m_expandPhase == ExpandPhase::Held) {
        for (; m_sweepCursor < m_sweepNodes.size(); ++m_sweepCursor) {
            if (timeIsUp()) {
                return false;
            }
            if (!headsSmallSubtree(m_sweepCursor)) {
                m_view->expand(indexOf(m_sweepNodes[m_sweepCursor].item));
            }
        }
        // Shown now: the big rows open, the small subtrees below them closed.
        m_view->holdLayout(false);
        m_view->doItemsLayout();
        m_expandPhase = ExpandPhase::Shown;
        m_sweepCursor = 0;
    }
    if (m_expandPhase == ExpandPhase::Shown) {
        for (; m_sweepCursor < m_sweepNodes.size(); ++m_sweepCursor) {
            if (timeIsUp()) {
                return false;
            }
            if (headsSmallSubtree(m_sweepCursor)) {
                // In tree order, so that the rows the view moves to make room are few.
                m_view->expand(indexOf(m_sweepNodes[m_sweepCursor].item));
            }
        }
        m_expandPhase = ExpandPhase::Return;
        m_lookedAt = m_sweepNodes.empty() ? 0 : m_sweepNodes.back().place;
        QModelIndex target = m_view->currentIndex();
        if (!target.isValid()) {
            target = m_view->indexAt(QPoint(0, 0));
        }
        m_returnTo.clear();
        for (const QtBrowserItem *up = itemOf(target); up != nullptr; up = up->parent()) {
            m_returnTo.push_back(up);
        }
    }
    return returnSlice(clock);
}

namespace {
// How many shown rows apart Expand all's look back goes: Qt's tree steps through the rows
// between one by one, some 40 ns each.
constexpr std::int32_t returnStride = 16384;
} // namespace

bool QtTreePropertyBrowser::returnSlice(const QElapsedTimer &clock)
{
    // Qt's tree finds a row's place by looking outward from the row it last looked at.
    // Opening every row in tree order leaves that at the bottom, so the next click or find
    // hit near the current row would look through millions of rows in one go. Looking at
    // rows back up the tree a stretch at a time brings it to the current row in slices.
    for (; m_sweepCursor > 0; --m_sweepCursor) {
        if (sweepSliceEnds(clock)) {
            return false;
        }
        const SweepNode &node = m_sweepNodes[m_sweepCursor - 1];
        if (std::find(m_returnTo.cbegin(), m_returnTo.cend(), node.item) != m_returnTo.cend()) {
            break;
        }
        if (m_lookedAt - node.place >= returnStride) {
            m_view->visualRect(indexOf(node.item));
            m_lookedAt = node.place;
        }
    }
    if (!m_returnTo.empty()) {
        m_view->visualRect(indexOf(m_returnTo.front()));
    }
    m_sweepCursor = 0;
    return true;
}

void QtTreePropertyBrowser::stopSweep()
{
    if (m_sweep != Sweep::None) {
        finishSweep();
    }
}

void QtTreePropertyBrowser::finishSweep()
{
    const bool sliced = m_sweepTimer != nullptr && m_sweepTimer->isActive();
    if (m_sweepTimer != nullptr) {
        m_sweepTimer->stop();
    }
    m_sweep = Sweep::None;
    m_sweepPending.clear();
    m_sweepPending.shrink_to_fit();
    m_sweepWalk.clear();
    m_sweepWalk.shrink_to_fit();
    m_sweepNodes.clear();
    m_sweepNodes.shrink_to_fit();
    m_returnTo.clear();
    m_tableLead.clear();
    m_tableLead.shrink_to_fit();
    // Expand all lays out as it goes once its big rows are shown.
    if (m_view->isLayoutHeld()) {
        m_view->holdLayout(false);
        m_view->doItemsLayout();
    }
    if (sliced) {
        QStatusTipEvent clearNote{QString()};
        QCoreApplication::sendEvent(this, &clearNote);
    }
    emit rowsSweepFinished();
}

void QtTreePropertyBrowser::fitPropertyColumn()
{
    QHeaderView *header = m_view->header();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setStretchLastSection(true);
    m_fittedWidth = propertyColumnWidth();
    header->resizeSection(0, m_fittedWidth);
}

int QtTreePropertyBrowser::propertyColumnWidth() const
{
    std::vector<std::pair<const QtProperty *, int>> rows;
    for (const QtBrowserItem *item : topLevelItemList()) {
        rows.emplace_back(item->property(), 0);
    }
    return labelsWidth(std::move(rows), m_view->header()->sectionSizeHint(0), true);
}

void QtTreePropertyBrowser::widenForOpened(const QModelIndex &index)
{
    // Only while the column is as the fit left it: a width the user chose stays.
    QHeaderView *header = m_view->header();
    if (m_fittedWidth < 0 || header->sectionSize(0) != m_fittedWidth) {
        return;
    }
    QtBrowserItem *item = itemOf(index);
    if (item == nullptr) {
        return;
    }
    int depth = 1;
    for (const QtBrowserItem *up = item->parent(); up != nullptr; up = up->parent()) {
        ++depth;
    }
    std::vector<std::pair<const QtProperty *, int>> rows;
    for (const QtProperty *child : item->property()->madeSubProperties()) {
        rows.emplace_back(child, depth);
    }
    // Just the rows shown now: an Expand all opens every row, each is measured once.
    const int wanted = labelsWidth(std::move(rows), m_fittedWidth, false);
    if (wanted > m_fittedWidth) {
        m_fittedWidth = wanted;
        header->resizeSection(0, wanted);
    }
}

int QtTreePropertyBrowser::labelsWidth(std::vector<std::pair<const QtProperty *, int>> pending,
                                       int widest, bool below) const
{
    const QFontMetrics metrics = m_view->fontMetrics();
    const int indentation = m_view->indentation();
    const int firstIndent = m_view->rootIsDecorated() ? indentation : 0;
    const int frame = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view);
    // The delegate's text margins and a little air after the longest label.
    const int padding = 2 * (frame + 1) + 3 + metrics.averageCharWidth() * 2;
    // A Latin-1 label is about as wide as its characters one by one; with a character's
    // width to spare for kerning, most labels are known to fit without measuring them,
    // which keeps a big file's fit quick.
    if (!m_advancesTaken || m_advancesFont != m_view->font()) {
        for (int code = 0; code < 256; ++code) {
            m_advances[std::size_t(code)] = metrics.horizontalAdvance(QChar(char16_t(code)));
        }
        m_advancesFont = m_view->font();
        m_advancesTaken = true;
    }
    const std::array<int, 256> &advances = m_advances;
    const int spare = metrics.maxWidth();
    // The label's width at most, or -1 when it cannot be told so.
    const auto widthAtMost = [&advances, spare](const QString &text) {
        int width = spare;
        for (const QChar unit : text) {
            if (unit.unicode() > 0xff) {
                return -1;
            }
            width += advances[unit.unicode()];
        }
        return width;
    };
    // Labels repeat a lot ("Value", "Version", "Properties[0]"), so each is measured once.
    QHash<QString, int> labelWidths;
    // Latin-1 labels that may be the widest, with their estimates: when thousands may be
    // (the entries of a long list, "[0]" to "[38325]", all about as wide), only those
    // estimated widest are measured, and the others count as their estimates.
    struct Candidate
    {
        int estimate;
        int indent;
        const QString *label;
    };
    std::vector<Candidate> candidates;
    const auto measure = [&](const QString &label, int indent) {
        auto found = labelWidths.constFind(label);
        if (found == labelWidths.cend()) {
            found = labelWidths.insert(label, metrics.horizontalAdvance(label));
        }
        widest = std::max(widest, indent + found.value());
    };
    // The rows' properties, not their items: rows never opened have none.
    while (!pending.empty()) {
        const auto [property, depth] = pending.back();
        pending.pop_back();
        const QString &label = property->propertyName();
        const int indent = firstIndent + depth * indentation + padding;
        // Rows of a big tree not made yet stay so; the column widens as they are opened.
        if (below) {
            for (const QtProperty *child : property->madeSubProperties()) {
                pending.emplace_back(child, depth + 1);
            }
        }
        const int atMost = widthAtMost(label);
        if (atMost >= 0 && indent + atMost <= widest) {
            continue;
        }
        if (atMost < 0) {
            measure(label, indent);
        } else {
            candidates.push_back({indent + atMost - spare, indent, &label});
        }
    }
    constexpr std::size_t Measured = 64;
    if (candidates.size() > Measured) {
        std::nth_element(
            candidates.begin(), candidates.begin() + Measured, candidates.end(),
            [](const Candidate &a, const Candidate &b) { return a.estimate > b.estimate; });
        for (auto rest = candidates.begin() + Measured; rest != candidates.end(); ++rest) {
            widest = std::max(widest, rest->estimate);
        }
        candidates.resize(Measured);
    }
    for (const Candidate &candidate : candidates) {
        measure(*candidate.label, candidate.indent);
    }
    return widest;
}

QtProperty *QtTreePropertyBrowser::valueCellProperty(const QtBrowserItem *item) const
{
    if (item == nullptr || item->browser() != this) {
        return nullptr;
    }
    if (isItemEditable(item)) {
        return item->property();
    }
    if (item->property()->hasValue() || !isItemEnabled(item)) {
        return nullptr;
    }
    QtProperty *value = rowTexts().valueRow(item->property());
    if (value == nullptr || factoryForManager(value->propertyManager()) == nullptr) {
        return nullptr;
    }
    // The rows between count as they would if the value's own row were edited.
    for (const QtProperty *row = value; row != item->property(); row = row->parentProperty()) {
        if (row == nullptr || !row->isEnabled()) {
            return nullptr;
        }
    }
    return value;
}

namespace {

// A row's labels from the top down, in one text; the separator is no character of a label.
QString labelPath(const QModelIndex &index)
{
    QString path;
    for (QModelIndex row = index.siblingAtColumn(0); row.isValid(); row = row.parent()) {
        path.prepend(QChar(0x1f) + row.data(Qt::DisplayRole).toString());
    }
    return path;
}

} // namespace

QtTreePropertyBrowser::ViewState QtTreePropertyBrowser::viewState() const
{
    ViewState state;
    // Only made items can be open; the walk makes none.
    QList<QtBrowserItem *> pending = topLevelItemList();
    while (!pending.isEmpty()) {
        QtBrowserItem *item = pending.takeLast();
        const QModelIndex index = indexOf(item);
        if (item->m_property->hasSubProperties() && m_view->isExpanded(index)) {
            state.expanded.insert(labelPath(index));
            for (std::uint32_t i = 0; i < item->m_childCount; ++i) {
                pending.append(item->m_children[i]);
            }
        }
    }
    if (currentItem() != nullptr) {
        state.current = labelPath(indexOf(currentItem()));
    }
    state.scroll = m_view->verticalScrollBar()->value();
    state.horizontalScroll = m_view->horizontalScrollBar()->value();
    return state;
}

void QtTreePropertyBrowser::restoreViewState(const ViewState &state)
{
    const QScopedValueRollback restoring(m_restoringView, true);
    // Down from the top, into open rows only: as many steps as rows were shown.
    QModelIndex current;
    QList<std::pair<QModelIndex, QString>> pending;
    const auto addChildren = [this, &pending](const QModelIndex &parent, const QString &path) {
        const int rows = m_model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = m_model->index(row, 0, parent);
            pending.append({child, path + QChar(0x1f) + child.data(Qt::DisplayRole).toString()});
        }
    };
    addChildren(QModelIndex(), QString());
    while (!pending.isEmpty()) {
        const auto [index, path] = pending.takeLast();
        if (path == state.current) {
            current = index;
        }
        if (state.expanded.contains(path)) {
            m_view->setExpanded(index, true);
            addChildren(index, path);
        } else if (!state.current.isEmpty() && state.current.startsWith(path + QChar(0x1f))) {
            // The current row may lie below a closed one.
            addChildren(index, path);
        }
    }
    if (current.isValid()) {
        m_settingCurrent = true;
        m_view->selectionModel()->setCurrentIndex(
            current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_settingCurrent = false;
        setCurrentItem(itemOf(current));
    }
    m_view->doItemsLayout();
    m_view->verticalScrollBar()->setValue(state.scroll);
    m_view->horizontalScrollBar()->setValue(state.horizontalScroll);
    // The view settles its size and rows once more when it is next shown; the place is
    // taken again then, unless the user has moved on.
    const int scroll = m_view->verticalScrollBar()->value();
    QMetaObject::invokeMethod(
        this,
        [this, state, scroll] {
            if (m_view->verticalScrollBar()->value() != scroll) {
                return;
            }
            m_view->verticalScrollBar()->setValue(state.scroll);
            m_view->horizontalScrollBar()->setValue(state.horizontalScroll);
        },
        Qt::QueuedConnection);
}

void QtTreePropertyBrowser::editItem(QtBrowserItem *item)
{
    if (item != nullptr && item->browser() == this) {
        m_view->editValue(indexOf(item));
    }
}

QTreeView *QtTreePropertyBrowser::treeView() const
{
    return m_view;
}

QModelIndex QtTreePropertyBrowser::indexOf(const QtBrowserItem *item, int column) const
{
    return m_model->indexOf(item, column);
}

QtBrowserItem *QtTreePropertyBrowser::itemOf(const QModelIndex &index) const
{
    if (index.model() != m_model) {
        return nullptr;
    }
    return QtPropertyTreeModel::itemOf(index);
}

void QtTreePropertyBrowser::itemsAboutToBeInserted(QtBrowserItem *parent, int row, int count)
{
    if (m_model != nullptr) {
        m_model->beginInsert(parent, row, count);
    }
}

void QtTreePropertyBrowser::itemsInserted()
{
    if (m_model != nullptr) {
        m_model->endInsert();
    }
}

void QtTreePropertyBrowser::itemsAboutToBeRemoved(QtBrowserItem *parent, int row, int count)
{
    // Rows that go must not be swept; the next slice lays out what was done.
    m_sweepPending.clear();
    m_sweepWalk.clear();
    m_sweepNodes.clear();
    if (m_model != nullptr) {
        m_model->beginRemove(parent, row, count);
    }
}

void QtTreePropertyBrowser::itemsRemoved()
{
    if (m_model != nullptr) {
        m_model->endRemove();
    }
}

void QtTreePropertyBrowser::itemsAboutToBeReset()
{
    // Rows that go must not be swept; the next slice lays out what was done.
    m_sweepPending.clear();
    m_sweepWalk.clear();
    m_sweepNodes.clear();
    if (m_model == nullptr) {
        return;
    }
    // Remember which rows are open; a reset forgets it.
    m_expandedBeforeReset.clear();
    // Only made items can be open; the walk makes none.
    QList<QtBrowserItem *> pending = isClearing() ? QList<QtBrowserItem *>() : topLevelItemList();
    while (!pending.isEmpty()) {
        QtBrowserItem *item = pending.takeLast();
        if (item->m_property->hasSubProperties() && m_view->isExpanded(indexOf(item))) {
            m_expandedBeforeReset.append(item);
            for (std::uint32_t i = 0; i < item->m_childCount; ++i) {
                pending.append(item->m_children[i]);
            }
        }
    }
    m_model->beginReset();
}

void QtTreePropertyBrowser::itemsReset()
{
    if (m_model == nullptr) {
        return;
    }
    m_model->endReset();
    // Only items still in the tree are reopened: walk the tree, not the saved list.
    const QSet<QtBrowserItem *> expanded(m_expandedBeforeReset.cbegin(),
                                         m_expandedBeforeReset.cend());
    m_expandedBeforeReset.clear();
    if (!expanded.isEmpty()) {
        const QScopedValueRollback restoring(m_restoringView, true);
        QList<QtBrowserItem *> pending = topLevelItemList();
        while (!pending.isEmpty()) {
            QtBrowserItem *item = pending.takeLast();
            if (expanded.contains(item)) {
                m_view->setExpanded(indexOf(item), true);
                for (std::uint32_t i = 0; i < item->m_childCount; ++i) {
                    pending.append(item->m_children[i]);
                }
            }
        }
    }
    if (currentItem() != nullptr) {
        currentItemSet(currentItem());
    }
}

void QtTreePropertyBrowser::itemChanged(QtBrowserItem *item)
{
    if (m_model == nullptr) {
        return;
    }
    m_model->rowChanged(item);
    if (item->m_property->hasSubProperties()) {
        // An enabled flag greys or ungreys the whole subtree.
        m_view->viewport()->update();
    }
    // A row disabled (itself or above) while its editor is open loses the editor, and
    // nothing still pending in it is handed over.
    if (QWidget *editor = m_delegate->currentEditor()) {
        QtBrowserItem *edited = itemOf(m_delegate->editedIndex());
        if (edited == nullptr || valueCellProperty(edited) != m_delegate->editedProperty()) {
            editor->blockSignals(true);
            emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
    }
}

void QtTreePropertyBrowser::currentItemSet(QtBrowserItem *item)
{
    if (m_view == nullptr) {
        return;
    }
    // The view scrolls by itself to a row the user moved to in it.
    const bool fromView = m_settingCurrent;
    m_settingCurrent = true;
    if (item == nullptr) {
        m_view->selectionModel()->clearCurrentIndex();
        m_view->selectionModel()->clearSelection();
    } else {
        const QModelIndex index = indexOf(item);
        // Looked at before the view follows the new current row to its nearest edge.
        const QRect shown = m_view->visualRect(index);
        const bool inSight = shown.isValid() && shown.top() >= 0 &&
                             shown.bottom() < m_view->viewport()->height();
        if (m_view->currentIndex().siblingAtColumn(0) != index) {
            m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        }
        // Only the row needs to come into view: scrolling sideways to its label would move
        // the value cell away from under a click that is just opening its editor. A row
        // chosen from elsewhere (a find hit, the graph) that is out of sight comes to the
        // middle, with what surrounds it.
        const int horizontal = m_view->horizontalScrollBar()->value();
        m_view->scrollTo(index, fromView || inSight ? QAbstractItemView::EnsureVisible
                                                    : QAbstractItemView::PositionAtCenter);
        m_view->horizontalScrollBar()->setValue(horizontal);
    }
    m_settingCurrent = fromView;
}

void QtTreePropertyBrowser::editorBindingChanged(QtAbstractPropertyManager *manager)
{
    if (m_view == nullptr) {
        return;
    }
    // An editor open on a row that lost its factory closes.
    QWidget *editor = m_delegate->currentEditor();
    QtProperty *property = m_delegate->editedProperty();
    if (editor != nullptr && property != nullptr && property->propertyManager() == manager &&
        factoryForManager(manager) == nullptr) {
        emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

void QtTreePropertyBrowser::slotViewCurrentChanged(const QModelIndex &current)
{
    if (m_settingCurrent) {
        return;
    }
    m_settingCurrent = true;
    setCurrentItem(itemOf(current));
    m_settingCurrent = false;
}
