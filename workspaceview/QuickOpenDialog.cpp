// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickOpenDialog.h"

#include "MaterialCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Item data role that holds the full path behind each shortened row.
constexpr int PathRole = Qt::UserRole + 1;

} // namespace

QuickOpenDialog::QuickOpenDialog(QWidget *parent)
    : QDialog(parent), m_name(new QLineEdit), m_list(new QListWidget)
{
    setObjectName(QStringLiteral("QuickOpenDialog"));
    m_name->setObjectName(QStringLiteral("quickOpenName"));
    retranslate();
    m_list->setObjectName(QStringLiteral("quickOpenList"));
    m_list->setUniformItemSizes(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_list);
    resize(560, 380);
    connect(m_name, &QLineEdit::textChanged, this, &QuickOpenDialog::rank);
    connect(m_name, &QLineEdit::returnPressed, this, [this] {
        // Enter on an empty list leaves the dialog open, since chosenPath would return nothing.
        if (m_list->currentItem() != nullptr) {
            accept();
        }
    });
    connect(m_list, &QListWidget::itemActivated, this, [this] { accept(); });
    // Up and Down in the name field move through the list, as in every quick-open box.
    m_name->installEventFilter(this);
}

void QuickOpenDialog::setMaterials(const QStringList &paths, const QStringList &folders)
{
    m_paths = paths;
    m_folders = folders;
    m_name->clear();
    // clear() fires textChanged only when the field held text, so the list is ranked here
    // explicitly for a field that was already empty.
    rank(QString());
    m_name->setFocus();
}

QString QuickOpenDialog::chosenPath() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item == nullptr ? QString() : item->data(PathRole).toString();
}

void QuickOpenDialog::retranslate()
{
    setWindowTitle(tr("Quick Open"));
    m_name->setPlaceholderText(tr("Part of a material's name"));
}

// The box is made once for the window: a language chosen later reaches it here.
void QuickOpenDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

bool QuickOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown ||
            key == Qt::Key_PageUp) {
            // The key goes to the list so its current row moves while focus stays in the field.
            // Returning true keeps the line edit from also handling Up or Down.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuickOpenDialog::rank(const QString &typed)
{
    m_list->clear();
    // Rows keep rankMaterials's order. Each shows its path relative to the first folder that
    // contains it, or the full path when none does.
    for (const QString &path : workspace::rankMaterials(typed, m_paths)) {
        QString shown = path;
        for (const QString &folder : m_folders) {
            const QString clean = QDir::cleanPath(folder) + QLatin1Char('/');
            if (path.startsWith(clean)) {
                shown = path.mid(clean.size());
                break;
            }
        }
        auto *item = new QListWidgetItem(shown, m_list);
        item->setData(PathRole, path);
        item->setToolTip(path);
    }
    // The first row becomes current so Enter opens the best match; -1 when nothing ranked.
    m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
}
