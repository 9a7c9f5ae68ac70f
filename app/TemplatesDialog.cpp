// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemplatesDialog.h"

#include "TemplateStore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each list item keeps the template's bare name under this role, because the text shown beside it
// also carries the kind, the class or the read problem and cannot be passed back to the store.
constexpr int NameRole = Qt::UserRole;
}

// The list, label and buttons are children of the dialog and go with it; the store is only
// referenced, so it must outlive the dialog.
TemplatesDialog::TemplatesDialog(TemplateStore &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_list(new QListWidget(this)), m_problem(new QLabel(this)),
      m_rename(new QPushButton(tr("Rename..."), this)),
      m_remove(new QPushButton(tr("Delete"), this))
{
    // The object names let tests reach the dialog, its list and its problem label.
    setObjectName(QStringLiteral("templatesDialog"));
    setWindowTitle(tr("Templates"));
    m_list->setObjectName(QStringLiteral("templateList"));
    m_problem->setObjectName(QStringLiteral("templateProblem"));
    m_problem->setWordWrap(true);
    // Selectable so the folder's path can be copied out of the dialog.
    auto *folder = new QLabel(tr("Kept in %1").arg(store.userFolder()), this);
    folder->setWordWrap(true);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_rename);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(folder);
    layout->addLayout(row, 1);
    layout->addWidget(m_problem);
    layout->addWidget(box);

    connect(m_rename, &QPushButton::clicked, this, &TemplatesDialog::askRename);
    connect(m_remove, &QPushButton::clicked, this, &TemplatesDialog::askRemove);
    connect(m_list, &QListWidget::currentRowChanged, this, &TemplatesDialog::updateButtons);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The list is filled before the first show; reload also chooses the first row and sets the
    // buttons' state.
    reload();
    resize(520, 360);
}

// Rebuilds the whole list from the store and makes the entry named `current` current; with
// `current` empty or gone (after a delete) the first row is chosen, so Rename and Delete stay
// usable while any template is left.
void TemplatesDialog::reload(const QString &current)
{
    m_list->clear();
    for (const TemplateStore::Entry &entry : m_store.userEntries()) {
        QString text;
        // An unreadable file shows its problem instead of its kind and class, yet keeps its name
        // in NameRole, so it can still be renamed or deleted.
        if (!entry.usable()) {
            text = tr("%1 - cannot be read: %2").arg(entry.name, entry.problem);
        } else if (entry.kind == TemplateStore::Kind::Material) {
            text = tr("%1 - material, %2").arg(entry.name, entry.className);
        } else {
            text = tr("%1 - element, %2").arg(entry.name, entry.className);
        }
        auto *item = new QListWidgetItem(text, m_list);
        item->setData(NameRole, entry.name);
        if (entry.name == current) {
            m_list->setCurrentItem(item);
        }
    }
    if (m_list->currentRow() < 0 && m_list->count() > 0) {
        m_list->setCurrentRow(0);
    }
    updateButtons();
}

QString TemplatesDialog::currentName() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item != nullptr ? item->data(NameRole).toString() : QString();
}

QString TemplatesDialog::problemText() const
{
    return m_problem->text();
}

bool TemplatesDialog::renameTemplate(const QString &from, const QString &to)
{
    QString error;
    // On success the problem label is cleared, so an older error does not linger, and the new name
    // becomes current; on failure the reason stays below the list and the old name stays current.
    const bool done = m_store.rename(from, to, &error);
    m_problem->setText(done ? QString() : error);
    reload(done ? to : from);
    return done;
}

bool TemplatesDialog::removeTemplate(const QString &name)
{
    QString error;
    const bool done = m_store.remove(name, &error);
    m_problem->setText(done ? QString() : error);
    // With no name given, reload falls back to the first row that is left.
    reload();
    return done;
}

void TemplatesDialog::askRename()
{
    const QString name = currentName();
    if (name.isEmpty()) {
        return;
    }
    bool ok = false;
    const QString to = QInputDialog::getText(this, tr("Rename template"), tr("New name:"),
                                             QLineEdit::Normal, name, &ok);
    // Cancel, or the same name unchanged, leaves the store untouched; any other text, empty too,
    // goes to the store, whose refusal shows below the list.
    if (ok && to != name) {
        renameTemplate(name, to);
    }
}

void TemplatesDialog::askRemove()
{
    const QString name = currentName();
    if (name.isEmpty()) {
        return;
    }
    if (QMessageBox::question(this, tr("Delete template"),
                              tr("Delete the template '%1'?").arg(name)) == QMessageBox::Yes) {
        removeTemplate(name);
    }
}

// Both buttons are off while no row is current, as in an empty list.
void TemplatesDialog::updateButtons()
{
    const bool chosen = m_list->currentItem() != nullptr;
    m_rename->setEnabled(chosen);
    m_remove->setEnabled(chosen);
}
