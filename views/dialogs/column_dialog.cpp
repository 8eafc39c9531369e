/*
 * Lets the user pick which columns are shown and in what order, using two lists: hidden columns
 * sorted by caption, shown ones in display order. The constructor fills both from the column
 * manager, and the buttons and double clicks then move entries between or within the lists.
 * Selection changes drive which buttons are enabled. Nothing is written back to the manager until
 * accept(), so Cancel leaves the columns as they were.
 */
#include "column_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "column_manager.h"

namespace gui {

namespace {

constexpr int kModelIndexRole = Qt::UserRole;
/// Shown positions 0 and 1 hold the grid's fixed columns.
constexpr int kFirstMovableRow = 2;

} // namespace

CColumnDialog::CColumnDialog(CColumnManager& columns, QWidget* parent) : QDialog(parent), columns_(columns)
{
    setWindowTitle(QStringLiteral("Customize Columns"));
    available_ = new QListWidget(this);
    available_->setObjectName(QStringLiteral("availableFields"));
    shown_ = new QListWidget(this);
    shown_->setObjectName(QStringLiteral("shownFields"));
    add_ = new QPushButton(QStringLiteral("&Add ->"), this);
    remove_ = new QPushButton(QStringLiteral("<- &Remove"), this);
    moveUp_ = new QPushButton(QStringLiteral("Move &Up"), this);
    moveDown_ = new QPushButton(QStringLiteral("Move &Down"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    // An auto-default button takes over Enter when it gets the focus; turning that off keeps Enter
    // on OK.
    for (QPushButton* button : {add_, remove_, moveUp_, moveDown_, cancel})
        button->setAutoDefault(false);

    auto* availableLabel = new QLabel(QStringLiteral("A&vailable fields:"), this);
    availableLabel->setBuddy(available_);
    auto* shownLabel = new QLabel(QStringLiteral("Sh&ow these fields in this order:"), this);
    shownLabel->setBuddy(shown_);

    auto* middle = new QVBoxLayout;
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch();
    auto* moves = new QHBoxLayout;
    moves->addWidget(moveUp_);
    moves->addWidget(moveDown_);
    auto* right = new QVBoxLayout;
    right->addWidget(ok);
    right->addWidget(cancel);
    right->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(availableLabel, 0, 0);
    grid->addWidget(shownLabel, 0, 2);
    grid->addWidget(available_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(shown_, 1, 2);
    grid->addLayout(right, 1, 3);
    grid->addLayout(moves, 2, 2);

    connect(add_, &QPushButton::clicked, this, &CColumnDialog::onAdd);
    connect(remove_, &QPushButton::clicked, this, &CColumnDialog::onRemove);
    connect(moveUp_, &QPushButton::clicked, this, &CColumnDialog::onMoveUp);
    connect(moveDown_, &QPushButton::clicked, this, &CColumnDialog::onMoveDown);
    connect(ok, &QPushButton::clicked, this, &CColumnDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CColumnDialog::reject);
    connect(available_, &QListWidget::itemDoubleClicked, this, [this] { onAdd(); });
    connect(shown_, &QListWidget::itemDoubleClicked, this, [this] { onRemove(); });
    connect(shown_, &QListWidget::itemSelectionChanged, this, &CColumnDialog::updateShownButtons);
    connect(available_, &QListWidget::itemSelectionChanged, this, &CColumnDialog::updateAvailableButtons);

    fillLists();
    // Nothing is selected yet, so all four start disabled; the selection signals enable them
    // later.
    for (QPushButton* button : {add_, remove_, moveUp_, moveDown_})
        button->setEnabled(false);
}

// Visible columns are appended in manager order, so the first two of them become rows 0 and 1, the
// rows that cannot be moved or removed.
void CColumnDialog::fillLists()
{
    for (int index = 0; index < columns_.getColumnCount(); ++index) {
        std::string caption;
        std::string propertyName;
        bool visible = false;
        columns_.getColumn(static_cast<unsigned>(index), caption, propertyName, visible);
        const QString text = QString::fromStdString(caption);
        if (visible) {
            auto* entry = new QListWidgetItem(text, shown_);
            entry->setData(kModelIndexRole, index);
        } else {
            addAvailable(text, index);
        }
    }
}

void CColumnDialog::addAvailable(const QString& caption, int modelIndex)
{
    int row = 0;
    // This is the one way into the available list, so it stays sorted without a separate sort.
    // With "Date" and "Serial" listed, "model" goes to row 1; an equal caption goes after the
    // existing one.
    while (row < available_->count() &&
           QString::compare(available_->item(row)->text(), caption, Qt::CaseInsensitive) <= 0)
        ++row;
    auto* entry = new QListWidgetItem(caption);
    entry->setData(kModelIndexRole, modelIndex);
    available_->insertItem(row, entry);
}

void CColumnDialog::onAdd()
{
    QListWidgetItem* selected = available_->currentItem();
    // An item can be current without being selected, as after the clearSelection() below, so both
    // are checked before acting.
    if (selected == nullptr || !selected->isSelected())
        return;
    std::unique_ptr<QListWidgetItem> taken(available_->takeItem(available_->row(selected)));
    // takeItem() gave up the list's ownership, and release() hands the same item, with its stored
    // index, to the shown list, at the end.
    shown_->addItem(taken.release());
    available_->clearSelection();
    updateAvailableButtons();
}

void CColumnDialog::onRemove()
{
    QListWidgetItem* selected = shown_->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return;
    const int row = shown_->row(selected);
    // A double click reaches this method even when the Remove button is disabled, so the fixed
    // rows are guarded here as well.
    if (row < kFirstMovableRow)
        return;
    std::unique_ptr<QListWidgetItem> taken(shown_->takeItem(row));
    // A new entry is made from the old one's text and index; the old one is deleted when taken
    // goes out of scope.
    addAvailable(taken->text(), taken->data(kModelIndexRole).toInt());
    shown_->clearSelection();
    updateShownButtons();
}

void CColumnDialog::onMoveUp()
{
    QListWidgetItem* selected = shown_->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return;
    const int row = shown_->row(selected);
    if (row <= kFirstMovableRow)
        return;
    QListWidgetItem* taken = shown_->takeItem(row);
    // The item above slides down to fill the gap: moving row 4 puts it at 3 and the former row 3
    // at 4.
    shown_->insertItem(row - 1, taken);
    // Selecting the item again lets repeated clicks keep moving the same one.
    shown_->setCurrentItem(taken);
    updateShownButtons();
}

void CColumnDialog::onMoveDown()
{
    QListWidgetItem* selected = shown_->currentItem();
    if (selected == nullptr || !selected->isSelected())
        return;
    const int row = shown_->row(selected);
    if (row == shown_->count() - 1)
        return;
    if (row >= kFirstMovableRow) {
        QListWidgetItem* taken = shown_->takeItem(row);
        // The index counts in the list already shortened by takeItem(), so row + 1 is past the
        // former next item: row 2 ends up at 3.
        shown_->insertItem(row + 1, taken);
        shown_->setCurrentItem(taken);
    }
    updateShownButtons();
}

void CColumnDialog::updateShownButtons()
{
    // With five rows shown, row 1 disables all three buttons, row 2 allows Remove and Move Down,
    // and row 4 allows Remove and Move Up. No selection gives -1, which also disables them.
    const QList<QListWidgetItem*> selected = shown_->selectedItems();
    const int row = selected.isEmpty() ? -1 : shown_->row(selected.front());
    const bool movable = row >= kFirstMovableRow;
    remove_->setEnabled(movable);
    moveUp_->setEnabled(movable && row > kFirstMovableRow);
    moveDown_->setEnabled(movable && row < shown_->count() - 1);
}

void CColumnDialog::updateAvailableButtons()
{
    add_->setEnabled(!available_->selectedItems().isEmpty());
}

// Applies visibility first, then order. Columns are found by caption, so each caption must
// identify one column.
void CColumnDialog::accept()
{
    auto captionAt = [](QListWidget* list, int row) { return list->item(row)->text().toStdString(); };
    for (int row = 0; row < shown_->count(); ++row)
        columns_.setColumnVisible(static_cast<unsigned>(columns_.findColumn(captionAt(shown_, row))), true);
    for (int row = 0; row < available_->count(); ++row)
        columns_.setColumnVisible(static_cast<unsigned>(columns_.findColumn(captionAt(available_, row))), false);
    // Shown columns are placed from the top down, row by row. The index is looked up afresh for
    // each one, so none is reused after an earlier moveColumn() call.
    for (int row = 0; row < shown_->count(); ++row)
        columns_.moveColumn(static_cast<unsigned>(columns_.findColumn(captionAt(shown_, row))),
                            static_cast<unsigned>(row));
    QDialog::accept();
}

} // namespace gui
