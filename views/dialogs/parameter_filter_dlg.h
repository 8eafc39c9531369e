#pragma once

#include <QDialog>

#include <array>

class QListWidget;
class QRadioButton;

namespace gui {

/// "Parameter Filter": which rows a parameter grid shows. The radio buttons
/// give the filter modes 0 (read only), 1 (read and write), 3 (changed
/// value), 4 (changed from the factory default; not offered) and 5 (all).
class CParameterFilterDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr std::array<int, 5> kModes = {0, 1, 3, 4, 5};

    explicit CParameterFilterDlg(QWidget* pParent = nullptr);

    /// Checks the button of `mode` (none for a mode no button gives).
    void setFilterMode(int mode);
    int getFilterMode() const { return m_filterMode; }

    /// The buttons in the order of kModes.
    QRadioButton* modeButton(std::size_t index) const { return m_buttons[index]; }
    QListWidget* groupList() const { return m_pGroups; }

private:
    void onFilterMode(std::size_t index);

    std::array<QRadioButton*, kModes.size()> m_buttons{};
    QListWidget* m_pGroups = nullptr;
    int m_filterMode = 0;
};

} // namespace gui
