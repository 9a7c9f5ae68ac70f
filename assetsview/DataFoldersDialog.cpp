// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataFoldersDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Builds three groups (the game folder, the ordered list of extra folders with its buttons, the
// template folder) from `folders` and wires each button to its handler; only Remove, Up and Down
// are kept as members, because only they change their enabled state.
DataFoldersDialog::DataFoldersDialog(const assets::DataFolders &folders, QWidget *parent)
    : QDialog(parent), m_gameFolder(new QLineEdit(folders.gameFolder, this)),
      m_extraFolders(new QListWidget(this)), m_remove(new QPushButton(tr("Remove"), this)),
      m_up(new QPushButton(tr("Up"), this)), m_down(new QPushButton(tr("Down"), this)),
      m_templateFolder(new QLineEdit(folders.templateFolder, this))
{
    setObjectName(QStringLiteral("dataFoldersDialog"));
    setWindowTitle(tr("Settings"));
    m_gameFolder->setObjectName(QStringLiteral("gameFolder"));
    m_extraFolders->setObjectName(QStringLiteral("extraFolders"));
    // The list keeps the given order, and folders() hands back the entries in this same order.
    m_extraFolders->addItems(folders.extraFolders);

    auto *gameBrowse = new QPushButton(tr("Browse..."), this);
    auto *gameRow = new QHBoxLayout;
    gameRow->addWidget(m_gameFolder, 1);
    gameRow->addWidget(gameBrowse);
    auto *game = new QGroupBox(tr("Game folder"), this);
    auto *gameLayout = new QVBoxLayout(game);
    gameLayout->addLayout(gameRow);
    auto *gameNote =
        new QLabel(tr("Textures are looked up in its data/common folder; file dialogs start in "
                      "data/common/materials."),
                   game);
    gameNote->setWordWrap(true);
    gameLayout->addWidget(gameNote);

    auto *add = new QPushButton(tr("Add..."), this);
    auto *buttons = new QVBoxLayout;
    // Add is never disabled; Remove, Up and Down follow the current row through updateButtons.
    for (QPushButton *button : {add, m_remove, m_up, m_down}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto *extra = new QGroupBox(tr("Extra data folders (searched first, in this order)"), this);
    auto *extraLayout = new QHBoxLayout(extra);
    extraLayout->addWidget(m_extraFolders, 1);
    extraLayout->addLayout(buttons);

    // Empty stands for the default, shown greyed, so the default follows the program.
    m_templateFolder->setObjectName(QStringLiteral("templateFolder"));
    // The field is filled only when a folder was chosen or typed, so an empty field comes back
    // from folders() as an empty templateFolder.
    m_templateFolder->setPlaceholderText(assets::DataFolders::defaultTemplateFolder());
    auto *templateBrowse = new QPushButton(tr("Browse..."), this);
    auto *templates = new QGroupBox(tr("Your templates"), this);
    auto *templateLayout = new QHBoxLayout(templates);
    templateLayout->addWidget(m_templateFolder, 1);
    templateLayout->addWidget(templateBrowse);

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(game);
    layout->addWidget(extra, 1);
    layout->addWidget(templates);
    layout->addWidget(box);

    connect(gameBrowse, &QPushButton::clicked, this, &DataFoldersDialog::chooseGameFolder);
    connect(templateBrowse, &QPushButton::clicked, this,
            &DataFoldersDialog::chooseTemplateFolder);
    connect(add, &QPushButton::clicked, this, &DataFoldersDialog::chooseExtraFolder);
    connect(m_remove, &QPushButton::clicked, this, &DataFoldersDialog::removeExtraFolder);
    connect(m_up, &QPushButton::clicked, this, [this] { moveExtraFolder(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveExtraFolder(1); });
    // Every add, move or removal ends in a change of the current row, so this one connection keeps
    // the three buttons in step with the list.
    connect(m_extraFolders, &QListWidget::currentRowChanged, this,
            &DataFoldersDialog::updateButtons);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sets the buttons for the list as first filled, before any row has been picked.
    updateButtons();
    resize(560, 380);
}

// Trims the two typed fields; the list entries need no trimming because they only arrive through
// addExtraFolder, which takes folder dialog results.
assets::DataFolders DataFoldersDialog::folders() const
{
    assets::DataFolders folders;
    folders.gameFolder = m_gameFolder->text().trimmed();
    for (int i = 0; i < m_extraFolders->count(); ++i) {
        folders.extraFolders.append(m_extraFolders->item(i)->text());
    }
    folders.templateFolder = m_templateFolder->text().trimmed();
    return folders;
}

void DataFoldersDialog::addExtraFolder(const QString &folder)
{
    // An empty string (a cancelled dialog) and an exact duplicate of an entry are both ignored, so
    // each folder appears at most once.
    if (folder.isEmpty() || !m_extraFolders->findItems(folder, Qt::MatchExactly).isEmpty()) {
        return;
    }
    m_extraFolders->addItem(folder);
    // Selecting the new last row updates the buttons: with three entries the new row is 2, so Up
    // is enabled and Down is not.
    m_extraFolders->setCurrentRow(m_extraFolders->count() - 1);
}

void DataFoldersDialog::chooseGameFolder()
{
    // The dialog starts from the current text; a cancel returns an empty string, which leaves the
    // field as it was.
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Game folder"), m_gameFolder->text());
    if (!folder.isEmpty()) {
        m_gameFolder->setText(folder);
    }
}

void DataFoldersDialog::chooseExtraFolder()
{
    // A cancel gives an empty string, which addExtraFolder drops.
    addExtraFolder(QFileDialog::getExistingDirectory(this, tr("Extra data folder")));
}

void DataFoldersDialog::chooseTemplateFolder()
{
    // With an empty field the dialog opens at the default template folder that the placeholder
    // shows.
    const QString start = m_templateFolder->text().isEmpty()
                              ? assets::DataFolders::defaultTemplateFolder()
                              : m_templateFolder->text();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Template folder"), start);
    if (!folder.isEmpty()) {
        m_templateFolder->setText(folder);
    }
}

void DataFoldersDialog::removeExtraFolder()
{
    // Deletes the taken item because takeItem hands over ownership. The buttons are then set again
    // for whatever row is current after the removal.
    delete m_extraFolders->takeItem(m_extraFolders->currentRow());
    updateButtons();
}

void DataFoldersDialog::moveExtraFolder(int step)
{
    const int row = m_extraFolders->currentRow();
    const int target = row + step;
    // Out-of-range moves are ignored: row 0 with step -1 gives target -1, and row 2 of three with
    // step +1 gives target 3.
    if (row < 0 || target < 0 || target >= m_extraFolders->count()) {
        return;
    }
    // Take, then insert at the target. For [a, b, c] with b moved down: taking b leaves [a, c],
    // and inserting it at 2 gives [a, c, b].
    m_extraFolders->insertItem(target, m_extraFolders->takeItem(row));
    // Keeps the moved entry current so it can be moved again, and the row change updates the
    // buttons.
    m_extraFolders->setCurrentRow(target);
}

void DataFoldersDialog::updateButtons()
{
    const int row = m_extraFolders->currentRow();
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    // Down needs a row below: with three entries, row 2 disables it.
    m_down->setEnabled(row >= 0 && row + 1 < m_extraFolders->count());
}
