// SPDX-License-Identifier: GPL-3.0-or-later
#include "ElementClassChooser.h"

#include "ElementClasses.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr int ClassRole = Qt::UserRole;
constexpr int TemplateRole = Qt::UserRole + 1;
} // namespace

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
    }
    for (const QString &className : elementClasses()) {
        auto *item = new QListWidgetItem(tr("%1 (generic)").arg(className), m_list);
        item->setData(ClassRole, className);
    }
    m_list->setCurrentRow(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    connect(m_filter, &QLineEdit::textChanged, this, &ElementClassChooser::filter);
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        if (!chosenClass().isEmpty()) {
            accept();
        }
    });
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    resize(280, 320);
    m_filter->setFocus();
}

QStringList ElementClassChooser::elementClasses()
{
    QStringList classes;
    for (const vxDummyClass::ElementClassInfo &info : vxDummyClass::ElementClasses) {
        classes.append(QString::fromLatin1(info.name.data(), qsizetype(info.name.size())));
    }
    classes.sort();
    return classes;
}

QString ElementClassChooser::choose(QWidget *parent, const QPoint &globalPosition)
{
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
        return {};
    }
    return {chooser.chosenClass(), chooser.chosenTemplate()};
}

QString ElementClassChooser::chosenClass() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item != nullptr && !item->isHidden() ? item->data(ClassRole).toString() : QString();
}

QString ElementClassChooser::chosenTemplate() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item != nullptr && !item->isHidden() ? item->data(TemplateRole).toString() : QString();
}

void ElementClassChooser::filter(const QString &text)
{
    QListWidgetItem *first = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const bool shown = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && first == nullptr) {
            first = item;
        }
    }
    m_list->setCurrentItem(first);
}
