#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "parameter_edit_dlg.h"

namespace gui {

class CBitCheckBox;

/// Edits the low sixteen bits of an integer, one check box per bit. Boxes
/// 1 to 4 are always offered, 5 to 8 when the maximum is 128 or more, 9 to
/// 16 when it is 256 or more. Read-only, set bits show in the third state
/// and clicks change nothing. OK keeps the bits above the sixteenth as they
/// were.
class CParameterEditBitVectorDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    static constexpr int kBits = 16;

    explicit CParameterEditBitVectorDlg(QWidget* pParent = nullptr);

    void setValue(int value) { m_value = value; }
    /// Held; not used.
    void setMinimum(int value) { m_minimum = value; }
    void setMaximum(int value) { m_maximum = value; }
    /// Held; not shown.
    void setDefault(int value) { m_default = value; }

    int getValue() const { return m_value; }
    /// "%d" of the value.
    std::string getValueText() const;

    void accept() override;

protected:
    void initDialog() override;

private:
    std::array<CBitCheckBox*, kBits> m_boxes{};
    std::int32_t m_value = 0;
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 0;
    std::int32_t m_default = 0;
};

} // namespace gui
