// SPDX-License-Identifier: GPL-3.0-or-later
#include "InspectorDock.h"

#include "EditorContext.h"
#include "FloatSpinBox.h"
#include "InputFeedback.h"
#include "IntegerSpinBox.h"
#include "MaterialDocument.h"
#include "RowEdits.h"
#include "ShaderGraph.h"
#include "ValueText.h"
#include "bCAccessorPropertyObject.h"
#include "vxValueKinds.h"
#include "xmatFile.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The float editor showing a value as get prints it (the shortest text that reads back to
// the same float).
class FloatBox : public FloatSpinBox
{
public:
    using FloatSpinBox::FloatSpinBox;
    using QAbstractSpinBox::lineEdit;
    // The 12 decimals set on the box would otherwise print excess digits. Converting to float
    // first shows, for example, 0.1 rather than the double's long expansion.
    QString textFromValue(double value) const override
    {
        return QString::fromStdString(exchange::floatText(static_cast<float>(value)));
    }
};

// Only makes lineEdit public (it is protected in QAbstractSpinBox), so what the user types can be
// tracked.
class IntegerBox : public IntegerSpinBox
{
public:
    using IntegerSpinBox::IntegerSpinBox;
    using QAbstractSpinBox::lineEdit;
};

using Target = std::pair<const InspectorObject *, const InspectorItem *>;

QString targetText(const Target &target)
{
    // A colour item names three rows, each holding a float that is copied out raw.
    const exchange::MaterialRows &rows = target.first->rows();
    const InspectorItem &item = *target.second;
    if (item.shape == InspectorItem::Shape::Color) {
        float rgb[3];
        for (int i = 0; i < 3; ++i) {
            std::memcpy(&rgb[i], rows.rows()[static_cast<std::size_t>(item.rows[i])].member,
                        sizeof(float));
        }
        return colorText(rgb);
    }
    const int row = item.rows.front();
    // Strings are stored as Latin-1 and shown as UTF-8.
    if (item.kind == vxRowKind::String) {
        return QString::fromStdString(exchange::latin1ToUtf8(
            *static_cast<const std::string *>(rows.rows()[static_cast<std::size_t>(row)].member)));
    }
    // Read-only rows get their display text. Editable rows get valueText, the form that commit
    // later parses back through parseValue.
    if (!item.editable) {
        return QString::fromStdString(rows.displayText(row));
    }
    return QString::fromStdString(rows.valueText(row));
}

bool isTexturePath(const QString &name)
{
    // Names ending in "FilePath" get a texture browse button.
    return name.endsWith(u"FilePath");
}

} // namespace

// One form row. It edits the same item on every selected object, and targets follow m_objects'
// order. Only the editor pointer that matches the item's kind is set.
struct InspectorDock::Field
{
    InspectorItem item; // as the first target has it
    std::vector<Target> targets;
    QWidget *row = nullptr;
    QLabel *label = nullptr;
    // The widget that takes the focus and the accept/refuse feedback; for a colour this is the
    // line edit, not the swatch.
    QWidget *editor = nullptr;
    FloatBox *floatBox = nullptr;
    IntegerBox *integerBox = nullptr;
    QLineEdit *line = nullptr;
    QComboBox *combo = nullptr;
    QCheckBox *check = nullptr;
    QToolButton *swatch = nullptr;
    // The text last shown, empty when mixed. commit compares against it so that re-entering the
    // same value stores nothing.
    QString shown;
    // typed and edited hold what the user last typed. On editingFinished this, not the box's
    // reformatted text, is committed.
    QString typed;
    bool edited = false;
    // Set when the targets' texts differ; the editor is then left blank with a "Mixed"
    // placeholder.
    bool mixed = false;
};

InspectorDock::InspectorDock(QWidget *parent)
    : QDockWidget(parent), m_showAction(new QAction(this)), m_filter(new QLineEdit),
      m_showAll(new QCheckBox), m_heading(new QLabel), m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("inspectorDock"));
    m_filter->setObjectName(QStringLiteral("inspectorFilter"));
    m_filter->setClearButtonEnabled(true);
    // The filter forwards Tab, Enter and Down into the first visible field (see eventFilter).
    m_filter->installEventFilter(this);
    m_showAll->setObjectName(QStringLiteral("inspectorShowAll"));
    m_heading->setObjectName(QStringLiteral("inspectorHeading"));
    m_heading->setWordWrap(true);
    m_scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    top->addWidget(m_filter, 1);
    top->addWidget(m_showAll);
    layout->addLayout(top);
    layout->addWidget(m_heading);
    layout->addWidget(m_scroll, 1);
    setWidget(body);
    connect(m_filter, &QLineEdit::textChanged, this, &InspectorDock::applyFilter);
    connect(m_showAll, &QCheckBox::toggled, this, &InspectorDock::scheduleRebuild);
    connect(m_showAction, &QAction::triggered, this, &InspectorDock::showAndFocus);
    // retranslate also schedules the first rebuild.
    retranslate();
}

InspectorDock::~InspectorDock()
{
    // Disconnects from the context and drops all content before the dock goes away.
    detach();
}

void InspectorDock::attach(EditorContext &context)
{
    // Detaching first means attaching twice never leaves duplicate connections.
    detach();
    m_context = &context;
    m_contextConnections = context.followDocument(
        this, [this] { showDocument(nullptr); },
        [this] { showDocument(m_context->document()); });
    EditorSelection &selection = context.selection();
    // Selection changes only schedule a rebuild, so several changes in one event turn cost a
    // single rebuild.
    m_contextConnections.append(connect(&selection, &EditorSelection::currentChanged, this,
                                         &InspectorDock::scheduleRebuild));
    m_contextConnections.append(connect(&selection, &EditorSelection::selectedElementsChanged,
                                         this, &InspectorDock::scheduleRebuild));
    showDocument(context.document());
}

void InspectorDock::detach()
{
    disconnectAll(m_contextConnections);
    showDocument(nullptr);
    m_context = nullptr;
}

QList<DockPlace> InspectorDock::docks() const
{
    return {{const_cast<InspectorDock *>(this), Qt::RightDockWidgetArea, true}};
}

QList<ToolAction> InspectorDock::toolActions() const
{
    return {{m_showAction, MenuId::View, 150, "actionShowInspector",
             QT_TRANSLATE_NOOP("MainWindow", "Inspector"),
             {QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_I}}};
}

void InspectorDock::retranslate()
{
    setWindowTitle(tr("Inspector"));
    m_filter->setPlaceholderText(tr("Filter by name"));
    m_showAll->setText(tr("Show all fields"));
    m_showAll->setToolTip(tr("Also show versions, reserved fields, sizes, counts, class "
                             "names, tokens and layouts"));
    // The labels and headings are created by rebuild, so a language change rebuilds them.
    scheduleRebuild();
}

void InspectorDock::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDockWidget::changeEvent(event);
}

void InspectorDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // rebuild skips its work while the dock is hidden, so showing it fills in the content.
    scheduleRebuild();
}

void InspectorDock::showAndFocus()
{
    show();
    raise();
    m_filter->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old filter text lets typing replace it.
    m_filter->selectAll();
}

// Consumes the key only when some visible, enabled field exists. Otherwise Tab and the other keys
// act as usual. Input buttons are never targets.
bool InspectorDock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return ||
             key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down) &&
            key->modifiers() == Qt::NoModifier) {
            // Into the value of the first row the filter left.
            for (const auto &field : m_fields) {
                if (!field->row->isHidden() && field->editor->isEnabled()) {
                    field->editor->setFocus(Qt::TabFocusReason);
                    return true;
                }
            }
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void InspectorDock::showDocument(MaterialDocument *document)
{
    // The previous document's connections are removed first, so its signals no longer reach this
    // dock.
    disconnectAll(m_documentConnections);
    clearContent();
    m_document = document;
    if (document) {
        // A member change only refreshes the fields showing it; any change to the list of entries
        // rebuilds.
        m_documentConnections = {
            connect(document, &MaterialDocument::memberChanged, this, &InspectorDock::followMember),
            connect(document, &MaterialDocument::entryInserted, this,
                    &InspectorDock::scheduleRebuild),
            connect(document, &MaterialDocument::entryAboutToBeRemoved, this,
                    [this] {
                        // Its rows may go with it: nothing is shown until the list is read again.
                        clearContent();
                        scheduleRebuild();
                    }),
            connect(document, &MaterialDocument::entryRemoved, this,
                    &InspectorDock::scheduleRebuild),
            connect(document, &MaterialDocument::entryMoved, this, &InspectorDock::scheduleRebuild),
        };
    }
    scheduleRebuild();
}

void InspectorDock::clearContent()
{
    if (QWidget *shown = m_scroll->widget()) {
        // The editors going away say nothing more: an editor losing the focus as it goes
        // would otherwise store what it holds into rows about to be forgotten.
        for (QWidget *widget : shown->findChildren<QWidget *>()) {
            widget->blockSignals(true);
        }
    }
    // Fields hold pointers into m_objects, so they are dropped before the objects.
    m_fields.clear();
    m_inputs.clear();
    m_sectionLabels.clear();
    if (QWidget *old = m_scroll->takeWidget()) {
        // Perhaps the button being clicked.
        old->hide();
        // deleteLater, not delete, because a handler of one of its widgets may still be running.
        old->deleteLater();
    }
    m_objects.clear();
}

void InspectorDock::scheduleRebuild()
{
    // Many requests in one event turn become one rebuild on the next pass of the event loop. The
    // timer is bound to this dock, so it never fires after the dock is gone.
    if (m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void InspectorDock::rebuild()
{
    // Read before clearContent deletes the focused editor, so the focus can be handed to the
    // filter afterwards.
    const bool hadFocus = m_scroll->widget() && m_scroll->widget()->isAncestorOf(focusWidget());
    clearContent();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("inspectorContent"));
    auto *form = new QFormLayout(content);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // An empty form is always installed, even when nothing is shown, so applyFilter finds a
    // layout.
    m_scroll->setWidget(content);
    if (!m_document || !m_context) {
        m_heading->setText(tr("No material is open."));
        return;
    }
    if (!isVisible()) {
        // A big material's rows are many: read only while they are looked at.
        return;
    }
    // Without a graph from the context, one is extracted from the file and kept until this call
    // ends.
    std::optional<ShaderGraph> ownGraph;
    const ShaderGraph *graph = m_context->graph();
    if (!graph) {
        ownGraph = ShaderGraph::extract(m_document->file());
        graph = &*ownGraph;
    }
    const EditorSelection &selection = m_context->selection();
    std::vector<int> elements = selection.selectedElements();
    // A selection of one or none falls back to the current element. The selection list is used
    // only with two or more.
    if (elements.size() <= 1 && selection.current().element >= 0) {
        elements = {selection.current().element};
    }
    std::vector<int> nodes;
    for (const int element : elements) {
        // A graph node's index is its element's index plus one. Nodes with no element are skipped.
        const int node = element + 1;
        if (element >= 0 && node < int(graph->nodes.size()) &&
            graph->nodes[static_cast<std::size_t>(node)].element) {
            nodes.push_back(node);
        }
    }
    // Any failure reading an object discards all objects, so a partial set is never shown.
    try {
        if (nodes.empty()) {
            // With no element chosen, the material's own data is inspected.
            m_objects.push_back(std::make_unique<InspectorObject>(m_document->file().Data));
            m_heading->setText(tr("Material: its properties, then the shader's settings"));
        } else {
            for (const int node : nodes) {
                m_objects.push_back(std::make_unique<InspectorObject>(
                    *graph->nodes[static_cast<std::size_t>(node)].element));
            }
            const GraphNode &first = graph->nodes[static_cast<std::size_t>(nodes.front())];
            m_heading->setText(nodes.size() == 1
                                   ? tr("Element %1: %2")
                                         .arg(first.elementIndex)
                                         .arg(QString::fromStdString(first.className))
                                   : tr("%1 elements: the settings they share").arg(nodes.size()));
        }
    } catch (...) {
        m_objects.clear();
        m_heading->setText(tr("These rows cannot be read."));
        return;
    }
    const bool all = m_showAll->isChecked();
    for (const InspectorItem::Section section :
         {InspectorItem::Section::Property, InspectorItem::Section::Setting}) {
        bool any = false;
        // Items come from the first object and are matched in the others.
        for (const InspectorItem &item : m_objects.front()->items()) {
            if (item.section != section || (item.bookkeeping && !all)) {
                continue;
            }
            std::vector<Target> targets{{m_objects.front().get(), &item}};
            for (std::size_t at = 1; at < m_objects.size(); ++at) {
                if (const InspectorItem *same = m_objects[at]->matching(item)) {
                    targets.emplace_back(m_objects[at].get(), same);
                }
            }
            // An item missing from any object is skipped. For example, with three elements
            // selected, an item two of them have is not shown.
            if (targets.size() != m_objects.size()) {
                continue;
            }
            // A section heading is added only before its first shown item, so an empty section has
            // no heading.
            if (!any) {
                auto *title = new QLabel(section == InspectorItem::Section::Property
                                             ? tr("Properties")
                                             : tr("Settings"));
                QFont bold = title->font();
                bold.setBold(true);
                title->setFont(bold);
                form->addRow(title);
                m_sectionLabels.push_back(title);
                any = true;
            }
            addField(form, std::move(targets));
        }
    }
    if (nodes.size() <= 1) {
        // Inputs are shown only for a single element, or for node 0 when the material itself is
        // shown.
        addInputs(form, nodes.empty() ? 0 : nodes.front());
    }
    // Re-applies the current filter text to the new rows.
    applyFilter();
    if (hadFocus) {
        m_filter->setFocus();
    }
}

void InspectorDock::addField(QFormLayout *form, std::vector<Target> targets)
{
    auto field = std::make_unique<Field>();
    Field &f = *field;
    f.item = *targets.front().second;
    f.targets = std::move(targets);
    const InspectorItem &item = f.item;
    f.label = new QLabel(item.name);
    f.label->setToolTip(QString::fromStdString(
        f.targets.front().first->rows().path(item.rows.front())));
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The lambdas keep a raw pointer to the Field. The unique_ptr keeps its address fixed while
    // m_fields grows, and clearContent blocks signals before the Field is freed.
    Field *self = &f;
    auto trackTyping = [this, self](QLineEdit *edit) {
        // textEdited fires only on user input, not on setText, so edited marks real typing.
        connect(edit, &QLineEdit::textEdited, this, [self](const QString &text) {
            self->edited = true;
            self->typed = text;
        });
    };
    if (item.shape == InspectorItem::Shape::Color) {
        f.swatch = new QToolButton;
        f.swatch->setObjectName(QStringLiteral("colorSwatch"));
        f.swatch->setToolTip(tr("Choose a colour"));
        f.line = new QLineEdit;
        f.line->setToolTip(tr("A colour as #RRGGBB or as red, green, blue (1 is full)"));
        line->addWidget(f.swatch);
        line->addWidget(f.line, 1);
        f.editor = f.line;
        trackTyping(f.line);
        // editingFinished also fires on losing the focus. Nothing is committed unless the user
        // typed.
        connect(f.line, &QLineEdit::editingFinished, this, [this, self] {
            if (self->edited) {
                commit(*self, self->typed);
            }
        });
        connect(f.swatch, &QToolButton::clicked, this, [this, self] {
            float rgb[3] = {0, 0, 0};
            // The dialog opens on the shown colour, clamped into 0..1 for QColor. chosen.name()
            // gives #rrggbb, which commit parses back like typed text.
            parseColorText(self->shown, rgb);
            const QColor chosen = QColorDialog::getColor(
                QColor::fromRgbF(std::clamp(rgb[0], 0.0f, 1.0f), std::clamp(rgb[1], 0.0f, 1.0f),
                                 std::clamp(rgb[2], 0.0f, 1.0f)),
                this, tr("Colour of '%1'").arg(self->item.name));
            if (chosen.isValid()) {
                commit(*self, chosen.name());
            }
        });
    } else if (!item.editable || item.kind == vxRowKind::Guid ||
               item.kind == vxRowKind::String) {
        f.line = new QLineEdit;
        f.line->setReadOnly(!item.editable);
        f.editor = f.line;
        line->addWidget(f.line, 1);
        trackTyping(f.line);
        connect(f.line, &QLineEdit::editingFinished, this, [this, self] {
            if (self->edited) {
                commit(*self, self->typed);
            }
        });
        if (item.editable && isTexturePath(item.name)) {
            auto *browse = new QToolButton;
            browse->setText(QStringLiteral("…"));
            browse->setToolTip(tr("Choose a texture file"));
            line->addWidget(browse);
            connect(browse, &QToolButton::clicked, this, [this, self] {
                // Texture paths are offered from the material's folder and stored relative to it
                // when possible.
                const QString folder = m_document && !m_document->path().isEmpty()
                                           ? QFileInfo(m_document->path()).absolutePath()
                                           : QString();
                const QString chosen = QFileDialog::getOpenFileName(
                    this, tr("Texture of '%1'").arg(self->item.name), folder,
                    tr("Textures (*.dds *.png *.jpg *.tga);;All files (*)"));
                if (chosen.isEmpty()) {
                    return;
                }
                const QString relative = folder.isEmpty() ? chosen : QDir(folder).relativeFilePath(chosen);
                // For example, with the material in /a/m, /a/m/tex/x.dds is stored as "tex/x.dds".
                // /a/t.dds would be "../t.dds", so its absolute path is stored instead.
                commit(*self, relative.startsWith(QStringLiteral("..")) ? chosen : relative);
            });
        }
    } else if (item.kind == vxRowKind::Float) {
        f.floatBox = new FloatBox;
        // The whole float range is allowed. The 12 decimals keep the box from rounding the value,
        // and FloatBox still prints its shortest text.
        f.floatBox->setRange(-std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::max());
        f.floatBox->setDecimals(12);
        // Without keyboard tracking, valueChanged comes from steps, Enter or focus loss, not from
        // each keystroke.
        f.floatBox->setKeyboardTracking(false);
        f.floatBox->setSingleStep(0.05);
        f.editor = f.floatBox;
        line->addWidget(f.floatBox, 1);
        trackTyping(f.floatBox->lineEdit());
        // Stepping commits the box's text. commit clears edited, so a following editingFinished
        // then does nothing.
        connect(f.floatBox, &QDoubleSpinBox::valueChanged, this,
                [this, self] { commit(*self, self->floatBox->text()); });
        connect(f.floatBox, &QAbstractSpinBox::editingFinished, this, [this, self] {
            if (self->edited) {
                commit(*self, self->typed);
            }
        });
    } else if (item.kind == vxRowKind::Enum && item.enumNames) {
        f.combo = new QComboBox;
        const std::vector<QString> shortNames = shortEnumNames(*item.enumNames);
        // Names that come out empty are skipped, so combo positions need not equal enum values.
        // Each entry's data is its full name, which findData in showValue matches and commit
        // stores.
        for (std::size_t i = 0; i < shortNames.size(); ++i) {
            const QString full = QString::fromStdString(exchange::latin1ToUtf8((*item.enumNames)[i]));
            if (full.isEmpty()) {
                continue;
            }
            f.combo->addItem(shortNames[i], full);
            f.combo->setItemData(f.combo->count() - 1, full, Qt::ToolTipRole);
        }
        f.editor = f.combo;
        line->addWidget(f.combo, 1);
        // activated fires only for the user's choice, not for setCurrentIndex in showValue.
        connect(f.combo, &QComboBox::activated, this, [this, self](int index) {
            commit(*self, self->combo->itemData(index).toString());
        });
    } else if (item.kind == vxRowKind::Bool) {
        f.check = new QCheckBox;
        f.editor = f.check;
        line->addWidget(f.check, 1);
        connect(f.check, &QCheckBox::clicked, this, [this, self] {
            // From the mixed (partial) state a click may land on either checked state. Anything
            // but unchecked means true, and the box then drops its third state.
            const bool on = self->check->checkState() != Qt::Unchecked;
            self->check->setTristate(false);
            commit(*self, on ? QStringLiteral("true") : QStringLiteral("false"));
        });
    } else {
        f.integerBox = new IntegerBox;
        const vxValueKind &kind = valueKind(item.kind);
        // The spin box range follows the row's value kind, so out-of-range input cannot be typed
        // or stepped in.
        f.integerBox->setRange(kind.minimum, kind.maximum);
        f.integerBox->setKeyboardTracking(false);
        f.editor = f.integerBox;
        line->addWidget(f.integerBox, 1);
        trackTyping(f.integerBox->lineEdit());
        connect(f.integerBox, &IntegerSpinBox::valueChanged, this,
                [this, self] { commit(*self, self->integerBox->text()); });
        connect(f.integerBox, &QAbstractSpinBox::editingFinished, this, [this, self] {
            if (self->edited) {
                commit(*self, self->typed);
            }
        });
    }
    // Editors are named after their field, as the "value:" prefix shows.
    f.editor->setObjectName(QStringLiteral("value:") + item.name);
    f.row = row;
    form->addRow(f.label, row);
    showValue(f);
    m_fields.push_back(std::move(field));
}

void InspectorDock::addInputs(QFormLayout *form, int node)
{
    const ShaderGraph *graph = m_context ? m_context->graph() : nullptr;
    // Node 0 is the material's node; any node outside the graph shows no inputs.
    if (!graph || node < 0 || node >= int(graph->nodes.size())) {
        return;
    }
    const GraphNode &shown = graph->nodes[static_cast<std::size_t>(node)];
    if (shown.inputs.empty()) {
        return;
    }
    auto *title = new QLabel(tr("Inputs"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    form->addRow(title);
    m_sectionLabels.push_back(title);
    for (const GraphInput &input : shown.inputs) {
        const QString name = QString::fromStdString(input.name);
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("input:") + name);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        // Node 0 and indices outside the graph are never offered as sources.
        if (input.state == GraphInput::State::Connected && input.sourceNode > 0 &&
            input.sourceNode < int(graph->nodes.size())) {
            const GraphNode &source = graph->nodes[static_cast<std::size_t>(input.sourceNode)];
            QString text = QStringLiteral("← %1 %2")
                               .arg(source.elementIndex)
                               .arg(QString::fromStdString(source.className));
            if (!source.detail.empty()) {
                text += QStringLiteral(" (%1)").arg(QString::fromStdString(source.detail));
            }
            button->setText(text);
            button->setToolTip(tr("Go to the element that feeds '%1'").arg(name));
            const int element = source.elementIndex;
            connect(button, &QPushButton::clicked, this, [this, element] {
                if (!m_context) {
                    return;
                }
                // The new selection reaches this dock through the selection signals, so the dock
                // rebuilds to show the source element.
                m_context->selection().setSelectedElements({element}, this);
                m_context->selection().setCurrent({element, -1, nullptr}, this);
            });
        } else {
            // An input naming a missing element is told apart from one left empty. Either way the
            // button is disabled.
            button->setText(input.state == GraphInput::State::Dangling ? tr("(names no element)")
                                                                        : tr("(nothing)"));
            button->setEnabled(false);
        }
        auto *label = new QLabel(name);
        form->addRow(label, button);
        // The input's name is kept beside its button for filtering and lookup.
        m_inputs.emplace_back(name, button);
    }
}

void InspectorDock::applyFilter()
{
    // A case-insensitive substring match on the trimmed text; an empty filter shows every row.
    const QString filter = m_filter->text().trimmed();
    QFormLayout *form = m_scroll->widget()
                            ? qobject_cast<QFormLayout *>(m_scroll->widget()->layout())
                            : nullptr;
    if (!form) {
        return;
    }
    for (const auto &field : m_fields) {
        form->setRowVisible(field->row,
                            filter.isEmpty() || field->item.name.contains(filter, Qt::CaseInsensitive));
    }
    for (const auto &[name, button] : m_inputs) {
        form->setRowVisible(button, filter.isEmpty() || name.contains(filter, Qt::CaseInsensitive));
    }
    for (QWidget *title : m_sectionLabels) {
        // Section titles are hidden whenever any filter is set, even if rows under them match.
        form->setRowVisible(title, filter.isEmpty());
    }
}

QStringList InspectorDock::shownNames() const
{
    QStringList names;
    for (const auto &field : m_fields) {
        // isHidden reflects the rows hidden by setRowVisible in applyFilter.
        if (!field->row->isHidden()) {
            names << field->item.name;
        }
    }
    for (const auto &[name, button] : m_inputs) {
        if (!button->isHidden()) {
            names << name;
        }
    }
    return names;
}

QWidget *InspectorDock::editorOf(const QString &name) const
{
    // Returns the first field with that name, or null when there is none.
    for (const auto &field : m_fields) {
        if (field->item.name == name) {
            return field->editor;
        }
    }
    return nullptr;
}

QWidget *InspectorDock::inputButton(const QString &name) const
{
    for (const auto &[input, button] : m_inputs) {
        if (input == name) {
            return button;
        }
    }
    return nullptr;
}

void InspectorDock::showValue(Field &field)
{
    QString text = targetText(field.targets.front());
    field.mixed = false;
    for (std::size_t at = 1; at < field.targets.size(); ++at) {
        // Any target whose text differs from the first makes the field mixed.
        if (targetText(field.targets[at]) != text) {
            field.mixed = true;
        }
    }
    const QString mixedText = tr("Mixed");
    field.label->setText(field.mixed ? tr("%1 (mixed)").arg(field.item.name) : field.item.name);
    field.edited = false;
    if (field.floatBox || field.integerBox) {
        QAbstractSpinBox *box = field.floatBox ? static_cast<QAbstractSpinBox *>(field.floatBox)
                                               : field.integerBox;
        QLineEdit *edit = field.floatBox ? field.floatBox->lineEdit() : field.integerBox->lineEdit();
        // The editor's signals are blocked while it is set, so showing a value never commits it.
        const QSignalBlocker blockBox(box);
        if (field.floatBox) {
            float value = 0;
            std::string reason;
            // If the text does not parse as a float, the box shows 0.
            exchange::parseFloat(text.toStdString(), value, reason);
            field.floatBox->setValue(value);
        } else {
            field.integerBox->setValue(text.toLongLong());
        }
        // Mixed spin boxes are emptied to show the placeholder. shown is empty, so any value then
        // typed is committed to all targets.
        if (field.mixed) {
            const QSignalBlocker blockEdit(edit);
            edit->clear();
            edit->setPlaceholderText(mixedText);
        }
        InputFeedback::accept(box, false);
        // shown takes the box's formatted text, so typing exactly what is displayed stores
        // nothing.
        field.shown = field.mixed ? QString() : box->text();
    } else if (field.combo) {
        const QSignalBlocker block(field.combo);
        field.combo->setPlaceholderText(mixedText);
        // Index -1 leaves the combo blank with its placeholder, whether the field is mixed or its
        // text matches no entry.
        field.combo->setCurrentIndex(field.mixed ? -1 : field.combo->findData(text));
        field.combo->setToolTip(field.mixed ? mixedText : text);
        field.shown = field.mixed ? QString() : text;
    } else if (field.check) {
        const QSignalBlocker block(field.check);
        field.check->setTristate(field.mixed);
        field.check->setCheckState(field.mixed          ? Qt::PartiallyChecked
                                   : text == u"true" ? Qt::Checked
                                                     : Qt::Unchecked);
        field.shown = field.mixed ? QString() : text;
    } else if (field.line) {
        const QSignalBlocker block(field.line);
        field.line->setText(field.mixed ? QString() : text);
        field.line->setPlaceholderText(field.mixed ? mixedText : QString());
        InputFeedback::accept(field.line, false);
        field.shown = field.mixed ? QString() : text;
    }
    if (field.swatch) {
        float rgb[3] = {0, 0, 0};
        parseColorText(text, rgb);
        // A mixed colour gets a transparent swatch. Otherwise the colour is clamped into 0..1 as
        // the dialog does.
        const QColor color = field.mixed ? QColor(Qt::transparent)
                                         : QColor::fromRgbF(std::clamp(rgb[0], 0.0f, 1.0f),
                                                            std::clamp(rgb[1], 0.0f, 1.0f),
                                                            std::clamp(rgb[2], 0.0f, 1.0f));
        field.swatch->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid palette(mid); "
                           "min-width: 2em; }")
                .arg(color.name(QColor::HexArgb)));
    }
}

void InspectorDock::commit(Field &field, const QString &text)
{
    // Re-entering the shown text is skipped unless the field is mixed; then the same text is
    // stored, so the targets become equal.
    if (!m_document || (!field.mixed && text == field.shown) || !field.item.editable) {
        return;
    }
    field.edited = false;
    // Every target is checked before any is stored, so a value one cannot take changes none.
    std::vector<std::pair<const exchange::MaterialRows *, std::pair<int, exchange::RowValue>>>
        planned;
    // A colour's three channels are stored per target, and only the rows that actually differ are
    // planned.
    if (field.item.shape == InspectorItem::Shape::Color) {
        float rgb[3];
        if (!parseColorText(text, rgb)) {
            InputFeedback::refuse(field.editor,
                                  tr("Not a colour: type #RRGGBB or red, green, blue"));
            return;
        }
        for (const Target &target : field.targets) {
            for (int i = 0; i < 3; ++i) {
                exchange::RowValue value;
                value.floatValue = rgb[i];
                const int row = target.second->rows[static_cast<std::size_t>(i)];
                if (target.first->rows().differs(row, value)) {
                    planned.push_back({&target.first->rows(), {row, value}});
                }
            }
        }
    } else {
        for (const Target &target : field.targets) {
            exchange::RowValue value;
            std::string reason;
            const int row = target.second->rows.front();
            // One target refusing the text refuses the whole edit, and nothing is stored.
            if (!target.first->rows().parseValue(row, text.toStdString(), value, reason)) {
                QString why;
                switch (field.item.kind) {
                case vxRowKind::Float:
                    why = InputFeedback::notANumberText();
                    break;
                case vxRowKind::String:
                    why = InputFeedback::latin1Text();
                    break;
                case vxRowKind::Guid:
                    why = tr("Not a GUID: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
                    break;
                default: {
                    const vxValueKind &kind = valueKind(field.item.kind);
                    const QString range = InputFeedback::rangeText(QString::number(kind.minimum),
                                                                   QString::number(kind.maximum));
                    // For example, a whole number outside the kind's range gets the range text,
                    // while non-numeric text gets "not a number" together with the range.
                    bool number = false;
                    text.trimmed().toLongLong(&number);
                    why = number ? range : InputFeedback::notANumberText(range);
                }
                }
                InputFeedback::refuse(field.editor, why);
                return;
            }
            if (target.first->rows().differs(row, value)) {
                planned.push_back({&target.first->rows(), {row, value}});
            }
        }
    }
    InputFeedback::accept(field.editor);
    // The text parsed to the stored value, for example "1.50" against "1.5", so the field is
    // refreshed to show the stored form.
    if (planned.empty()) {
        showValue(field);
        return;
    }
    // Only several stores, across channels or elements, are grouped under one named macro; a
    // single store is not.
    const bool macro = planned.size() > 1;
    if (macro) {
        m_document->beginMacro(field.targets.size() > 1
                                   ? tr("Change '%1' of %2 elements")
                                         .arg(field.item.name)
                                         .arg(field.targets.size())
                                   : tr("Change '%1'").arg(field.item.name));
    }
    // Stores go through the workspace, under the field's name.
    for (const auto &[rows, change] : planned) {
        workspace::storeRowValue(*m_document, rows->rows()[static_cast<std::size_t>(change.first)],
                                 change.second, field.item.name);
    }
    if (macro) {
        m_document->endMacro();
    }
    // endEdit closes the edit once after all the stores, with or without a macro.
    m_document->endEdit();
}

void InspectorDock::followMember(const void *member)
{
    for (const auto &field : m_fields) {
        for (const Target &target : field->targets) {
            bool shows = false;
            // Rows are matched by their member's address, which is the same pointer memberChanged
            // carries.
            for (const int row : target.second->rows) {
                shows = shows ||
                        target.first->rows().rows()[static_cast<std::size_t>(row)].member == member;
            }
            if (shows) {
                showValue(*field);
                // A field is refreshed once, however many of its targets show the member.
                break;
            }
        }
    }
}
