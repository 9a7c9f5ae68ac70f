// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qtpropertybrowser.h"

#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class QTimer;
class QTreeView;
class QtPropertyTreeModel;
class QtPropertyTreeView;
class QtPropertyTreeDelegate;

// A two-column ("Property", "Value") tree of the browser's items: a QTreeView over an
// item model, with editors made through the bound factories only while a cell is
// being edited.
// What a tree says about a row besides its label and value: the hint in the Value cell of a
// row without a value, the tooltip, and the text Ctrl+C copies. The owner of the rows
// supplies it (QtTreePropertyBrowser::setRowTexts); this base gives the plain texts.
class QtBrowserRowTexts
{
public:
    virtual ~QtBrowserRowTexts();
    // None.
    virtual QString hint(const QtProperty *property) const;
    // The labels from the top down, joined by "/"; `editable` rows may say more.
    virtual QString toolTip(const QtBrowserItem *item, bool editable) const;
    // The value's text, else the label.
    virtual QString copyText(const QtProperty *property) const;
    // A mark before the Value cell's text (a warning, say); none by default.
    virtual QIcon decoration(const QtProperty *property) const;
    // The row whose value a row without one of its own edits in its Value cell, where the
    // row stands for that one value; none by default.
    virtual QtProperty *valueRow(const QtProperty *property) const;
};

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser
{
    Q_OBJECT
    Q_PROPERTY(ResizeMode resizeMode READ resizeMode WRITE setResizeMode)
public:
    enum ResizeMode { Interactive, Stretch, Fixed, ResizeToContents };
    Q_ENUM(ResizeMode)

    // The Value cell's hint of a row without a value of its own (a text; empty if none).
    static constexpr int HintRole = Qt::UserRole + 1;

    explicit QtTreePropertyBrowser(QWidget *parent = nullptr);
    ~QtTreePropertyBrowser() override;

    ResizeMode resizeMode() const { return m_resizeMode; }
    void setResizeMode(ResizeMode mode);

    void setExpanded(QtBrowserItem *item, bool expanded);
    bool isExpanded(QtBrowserItem *item) const;
    // Open or close every row. A big tree is gone through in slices with the event loop
    // running between them (the window keeps painting, Escape in the tree stops); a small
    // one is done before the call returns. rowsSweepFinished() follows either way.
    void expandAll();
    void collapseAll();
    // True while expandAll() or collapseAll() works through its slices.
    bool isSweeping() const { return m_sweep != Sweep::None; }
    // Stops a running expandAll() or collapseAll(); the rows done so far stay so.
    void stopSweep();
    // How long one slice of a sweep may run, in ms (25 unless set); at 0 every slice goes
    // through 256 rows, whatever the machine's speed.
    void setSweepSliceTime(qint64 milliseconds) { m_sweepSliceTime = milliseconds; }
    // Makes the Property column as wide as its widest label, counting rows that are
    // collapsed, and lets the user drag it from there.
    void fitPropertyColumn();
    int propertyColumnWidth() const;

    // What the user sees of the tree, by the rows' labels, so that it carries over to the
    // same rows of another tree (a file read again).
    struct ViewState
    {
        QSet<QString> expanded;
        QString current;
        int scroll = 0;
        int horizontalScroll = 0;
    };
    ViewState viewState() const;
    // Opens the rows that were open, makes the row that was current current again and
    // scrolls as far as before; rows no longer there are left out.
    void restoreViewState(const ViewState &state);

    // Opens the editor of the item's value cell, if the row has one.
    void editItem(QtBrowserItem *item);
    // The property the item's Value cell edits: its own, or the one value the row stands
    // for (QtBrowserRowTexts::valueRow); null when the cell cannot be edited.
    QtProperty *valueCellProperty(const QtBrowserItem *item) const;

    // The texts rows show besides their values; null for the plain ones. Not owned: it
    // must outlive the browser or be unset first.
    void setRowTexts(const QtBrowserRowTexts *texts);
    const QtBrowserRowTexts &rowTexts() const;

    QTreeView *treeView() const;
    QModelIndex indexOf(const QtBrowserItem *item, int column = 0) const;
    QtBrowserItem *itemOf(const QModelIndex &index) const;

signals:
    // The editor of a value cell went away (committed, cancelled or left).
    void editorClosed();
    // expandAll() or collapseAll() is done (or was stopped).
    void rowsSweepFinished();

protected:
    void changeEvent(QEvent *event) override;
    void itemsAboutToBeInserted(QtBrowserItem *parent, int row, int count) override;
    void itemsInserted() override;
    void itemsAboutToBeRemoved(QtBrowserItem *parent, int row, int count) override;
    void itemsRemoved() override;
    void itemsAboutToBeReset() override;
    void itemsReset() override;
    void itemChanged(QtBrowserItem *item) override;
    void currentItemSet(QtBrowserItem *item) override;
    void editorBindingChanged(QtAbstractPropertyManager *manager) override;

private:
    enum class Sweep { None, Expanding, Collapsing };
    void startSweep(Sweep sweep);
    // One slice of the sweep; true when nothing is left.
    bool sweepSlice();
    bool expandSlice();
    bool returnSlice(const QElapsedTimer &clock);
    bool openRowsTableGrowsNext(const QElapsedTimer &clock);
    // Counts a row of the sweep; true when the slice has had its time.
    bool sweepSliceEnds(const QElapsedTimer &clock);
    // Whether a walked row heads a subtree small enough to be laid out in one step.
    bool headsSmallSubtree(std::size_t node) const;
    void finishSweep();
    void slotViewCurrentChanged(const QModelIndex &current);
    void showOpened();

    QtPropertyTreeModel *m_model;
    QtPropertyTreeView *m_view;
    QtPropertyTreeDelegate *m_delegate;
    ResizeMode m_resizeMode = Stretch;
    QList<QtBrowserItem *> m_expandedBeforeReset;
    QtBrowserItem *m_currentBeforeReset = nullptr;
    bool m_settingCurrent = false;
    // Set while rows are reopened as they were, or opened through setExpanded; nothing
    // scrolls for them.
    bool m_restoringView = false;
    // The topmost row opened since the view last scrolled to what was opened.
    QPersistentModelIndex m_openedToShow;
    // The Property column's width as fitPropertyColumn() left it (-1 before): rows made
    // later (a big tree's) widen it as they are opened, until the user sets a width.
    int m_fittedWidth = -1;
    void widenForOpened(const QModelIndex &index);
    // The widest of `widest` and the labels of `rows` (each with its depth), with their
    // indents; with `below`, also of the rows made below them.
    int labelsWidth(std::vector<std::pair<const QtProperty *, int>> rows, int widest,
                    bool below) const;
    // The advance of each Latin-1 character in the view's font, as labelsWidth() last took
    // them: Expand all asks for the width of each opened row's children, and measuring 256
    // characters each time was most of its longest steps.
    mutable std::array<int, 256> m_advances{};
    mutable QFont m_advancesFont;
    mutable bool m_advancesTaken = false;
    const QtBrowserRowTexts *m_rowTexts = nullptr;
    Sweep m_sweep = Sweep::None;
    // The rows the sweep has still to go through, the next one last.
    std::vector<QtBrowserItem *> m_sweepPending;
    // Expand all first walks the tree (each row with children and the place of its parent
    // among them), then opens with the layout held every row but those heading a subtree
    // of at most sweepSubtreeRows rows, lays out once what that shows, and then opens those
    // one after the other with the view laying out each, so that no step lays out more
    // than one such subtree. Last it looks back up the tree to the current row (see
    // returnSlice()).
    struct SweepNode
    {
        QtBrowserItem *item;
        std::int32_t parent;
        std::int32_t rows;
        // Its place among the shown rows once all are open.
        std::int32_t place;
    };
    enum class ExpandPhase { Walk, Held, Shown, Return };
    std::vector<std::pair<QtBrowserItem *, std::int32_t>> m_sweepWalk;
    std::vector<SweepNode> m_sweepNodes;
    std::size_t m_sweepCursor = 0;
    ExpandPhase m_expandPhase = ExpandPhase::Walk;
    // The shown rows walked so far, the place of the row the view last looked at, and the
    // current row with the rows above it, which ends the look back.
    std::int32_t m_sweepPlace = 0;
    std::int32_t m_lookedAt = 0;
    std::vector<const QtBrowserItem *> m_returnTo;
    // How many rows the view has open, the sizes at which Qt's two tables of them were
    // last awaited to grow, and the indexes Expand all holds to keep the model's table
    // ahead (see openRowsTableGrowsNext()).
    qint64 m_openRows = 0;
    std::array<qint64, 2> m_growthAwaited{};
    std::vector<QPersistentModelIndex> m_tableLead;
    qsizetype m_sweepDone = 0;
    qint64 m_sweepSliceTime = 25;
    QTimer *m_sweepTimer = nullptr;
};
