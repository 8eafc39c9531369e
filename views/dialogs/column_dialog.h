#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace gui {

class CColumnManager;

/// "Customize Columns": which columns of a parameter grid show, and in what
/// order. The left list holds the hidden columns sorted without regard to
/// case, the right one the shown columns in their order. The first two shown
/// columns (the grid's fixed columns) neither leave nor move, and nothing
/// moves ahead of them. The model changes only on OK; Cancel leaves it (and
/// the project's modified flag) as it was.
class CColumnDialog : public QDialog {
    Q_OBJECT

public:
    /// `columns` is not owned and must outlive the dialog.
    explicit CColumnDialog(CColumnManager& columns, QWidget* parent = nullptr);

    QListWidget* shownList() const { return shown_; }
    QListWidget* availableList() const { return available_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* moveUpButton() const { return moveUp_; }
    QPushButton* moveDownButton() const { return moveDown_; }

    void onAdd();
    void onRemove();
    void onMoveUp();
    void onMoveDown();
    void updateShownButtons();
    void updateAvailableButtons();

public slots:
    void accept() override;

private:
    void fillLists();
    /// Puts an entry into the available list at its place in case-blind order.
    void addAvailable(const QString& caption, int modelIndex);

    CColumnManager& columns_;
    QListWidget* shown_ = nullptr;
    QListWidget* available_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* moveUp_ = nullptr;
    QPushButton* moveDown_ = nullptr;
};

} // namespace gui
