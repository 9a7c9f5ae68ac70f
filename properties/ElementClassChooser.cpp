// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElementClassChooser.h"

#include "ElementClasses.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int ClassRole = Qt::UserRole;
constexpr int TemplateRole = Qt::UserRole + 1;
// OrderRole holds each entry's position as built, so filter can restore that order within each
// rank.
constexpr int OrderRole = Qt::UserRole + 2;

// The class name without its family: "Sampler" for eCColorSrcSampler.
QString shortName(const QString &className)
{
    for (const QLatin1StringView family :
         {QLatin1StringView("eCColorSrc"), QLatin1StringView("eCTexCoordSrc")}) {
        // The length check keeps a bare family name such as "eCColorSrc" whole instead of
        // shortening it to an empty string.
        if (className.startsWith(family) && className.size() > family.size()) {
            return className.mid(family.size());
        }
    }
    return className;
}

// 0: a name is the text; 1: a name starts with it; 2: the entry holds it elsewhere; -1: no match.
int matchRank(const QListWidgetItem &item, const QString &text)
{
    // Empty search text ranks every entry 2, so all stay visible in their built order.
    if (text.isEmpty()) {
        return 2;
    }
    const QString className = item.data(ClassRole).toString();
    const QString templateName = item.data(TemplateRole).toString();
    QStringList names = {className, shortName(className)};
    if (!templateName.isEmpty()) {
        names.append(templateName);
    }
    int best = -1;
    for (const QString &name : std::as_const(names)) {
        // An exact match returns at once. A prefix match only records rank 1 and keeps looking for
        // an exact match among the other names.
        if (name.compare(text, Qt::CaseInsensitive) == 0) {
            return 0;
        }
        if (name.startsWith(text, Qt::CaseInsensitive)) {
            best = 1;
        }
    }
    // The shown text also holds the class paired with a template's name, or the generic mark, so
    // text found only there still matches.
    if (best < 0 && item.text().contains(text, Qt::CaseInsensitive)) {
        best = 2;
    }
    return best;
}
} // namespace

// Qt::Popup makes the dialog close, rejected, when the user clicks outside it.
ElementClassChooser::ElementClassChooser(QWidget *parent, const UserTemplates &templates)
    : QDialog(parent, Qt::Popup), m_filter(new QLineEdit(this)), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("elementClassChooser"));
    m_filter->setObjectName(QStringLiteral("elementClassFilter"));
    m_filter->setPlaceholderText(tr("Search element classes"));
    m_filter->setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("elementClassList"));
    for (const auto &[name, className] : templates) {
        auto *item = new QListWidgetItem(tr("%1 - %2").arg(name, className), m_list);
        item->setData(ClassRole, className);
        item->setData(TemplateRole, name);
        // count() - 1 is the row of the item just added. Templates take rows 0 onward and the
        // generic classes follow.
        item->setData(OrderRole, m_list->count() - 1);
    }
    for (const QString &className : elementClasses()) {
        auto *item = new QListWidgetItem(tr("%1 (generic)").arg(className), m_list);
        item->setData(ClassRole, className);
        item->setData(OrderRole, m_list->count() - 1);
    }
    // The first row is current from the start, so Enter alone picks it.
    m_list->setCurrentRow(0);
    // The keys that move through the list work from the search field too.
    m_filter->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    connect(m_filter, &QLineEdit::textChanged, this, &ElementClassChooser::filter);
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        // Enter with no visible current entry, after a search that matched nothing, leaves the
        // popup open.
        if (!chosenClass().isEmpty()) {
            accept();
        }
    });
    // itemActivated comes from a double click or Enter in the list itself.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    resize(280, 320);
    m_filter->setFocus();
}

QStringList ElementClassChooser::elementClasses()
{
    QStringList classes;
    for (const vxDummyClass::ElementClassInfo &info : vxDummyClass::ElementClasses) {
        // The string is built from the name's pointer and size, so no terminator is needed.
        classes.append(QString::fromLatin1(info.name.data(), qsizetype(info.name.size())));
    }
    classes.sort();
    return classes;
}

QString ElementClassChooser::choose(QWidget *parent, const QPoint &globalPosition)
{
    // Without templates only the generic entries are listed.
    ElementClassChooser chooser(parent);
    chooser.move(globalPosition);
    return chooser.exec() == QDialog::Accepted ? chooser.chosenClass() : QString();
}

ElementClassChooser::Choice ElementClassChooser::chooseTemplate(QWidget *parent,
                                                                const QPoint &globalPosition,
                                                                const UserTemplates &templates)
{
    ElementClassChooser chooser(parent, templates);
    chooser.move(globalPosition);
    if (chooser.exec() != QDialog::Accepted) {
        // An empty Choice has an empty class name, so isEmpty() reports that nothing was picked.
        return {};
    }
    return {chooser.chosenClass(), chooser.chosenTemplate()};
}

QString ElementClassChooser::chosenClass() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // An entry hidden by the filter counts as no choice, even while it is current.
    return item != nullptr && !item->isHidden() ? item->data(ClassRole).toString() : QString();
}

QString ElementClassChooser::chosenTemplate() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item != nullptr && !item->isHidden() ? item->data(TemplateRole).toString() : QString();
}

bool ElementClassChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The same event is sent to the list, which moves its current row. Returning true
            // keeps the line edit from also moving its cursor.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ElementClassChooser::filter(const QString &text)
{
    // Exact names first, then names that start with the text, then the rest; each group in
    // the list's own order.
    QList<std::pair<std::pair<int, int>, QListWidgetItem *>> ranked;
    while (m_list->count() > 0) {
        // takeItem hands the item back without deleting it, and each one is added again below.
        QListWidgetItem *item = m_list->takeItem(0);
        const int rank = matchRank(*item, text.trimmed());
        // Non-matches get rank 3, so they sort last. Example: with the text "samp",
        // "eCColorSrcSampler" has the short name "Sampler", which starts with it, so its key is
        // (1, its built row).
        ranked.append({{rank < 0 ? 3 : rank, item->data(OrderRole).toInt()}, item});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : std::as_const(ranked)) {
        m_list->addItem(entry.second);
        // Only an item in a list can be hidden.
        entry.second->setHidden(entry.first.first == 3);
    }
    // The first visible entry becomes current, or none, so chosenClass is empty when nothing
    // matches.
    QListWidgetItem *first = m_list->count() > 0 && !m_list->item(0)->isHidden() ? m_list->item(0)
                                                                                  : nullptr;
    m_list->setCurrentItem(first);
}
