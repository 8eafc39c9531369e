#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "parameter_edit_dlg.h"
#include "value_types.h"

class QLineEdit;
class QScrollBar;

namespace gui {

class CClickableLabel;
enum class TypedNumberKind;

/// Edits one number as text: the value field, the maximum and minimum (click
/// one to copy it into the field), and a vertical scroll bar whose top is
/// the maximum and whose bottom is the minimum. While the user types, a ","
/// becomes "." and a number beyond a limit is replaced by that limit. OK
/// refuses text that is not a number within the limits and says why.
///
/// The dialog works on texts only. Fill it with the setters of the value's
/// type (the last typed setter decides how numbers are written: int and
/// DWORD setters as integers, the float setters with seven significant
/// digits, the double setters as "%f"), call clampValue, run it, and on OK
/// (unless read-only) take getValueText.
class CParameterEditNumberDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    explicit CParameterEditNumberDlg(QWidget* pParent = nullptr);

    void setValueInt(int value);
    void setValueDWord(DWORD value);
    void setValueFloat(float value);
    void setValueDouble(double value);
    void setMinimumInt(int value);
    void setMinimumDWord(DWORD value);
    void setMinimumFloat(float value);
    void setMinimumDouble(double value);
    void setMaximumInt(int value);
    void setMaximumDWord(DWORD value);
    void setMaximumFloat(float value);
    void setMaximumDouble(double value);
    void setDefaultInt(int value);
    void setDefaultDWord(DWORD value);
    void setDefaultFloat(float value);
    void setDefaultDouble(double value);
    void setHasDefault(bool hasDefault) { m_hasDefault = hasDefault; }
    /// Held for the caller; the dialog writes float numbers with seven digits.
    void setPrecision(int precision) { m_precision = precision; }
    int getPrecision() const { return m_precision; }

    /// Replaces a value text that reads as a number beyond a limit by that
    /// limit's text (called before the dialog opens).
    void clampValue();

    /// The accepted text with every "," replaced by ".".
    std::string getValueText() const;

    void accept() override;

protected:
    void initDialog() override;

private:
    enum class Format {
        Integer,
        Float,
        Fixed
    };

    void setIntegerText(std::string& text, std::int64_t value);
    void setFloatText(std::string& text, float value);
    void setDoubleText(std::string& text, double value);

    void onValueChanged();
    void onScrollAction(int action);
    void stepValue(int step);
    void copyIntoValue(const std::string& text);
    void writeValue(const std::string& text);
    void updateScrollPosition();
    std::optional<int> scrollPositionOf(const std::string& valueText) const;
    std::string formatNumber(double value, Format format) const;
    /// How OK reads the typed number: as the value class the setters named.
    TypedNumberKind numberKind() const;
    void refuse(const std::string& message);

    QLineEdit* m_pValue;
    QScrollBar* m_pScroll;
    CClickableLabel* m_pMaximum;
    CClickableLabel* m_pMinimum;
    CClickableLabel* m_pDefault;

    std::string m_valueText;
    std::string m_minimumText;
    std::string m_maximumText;
    std::string m_defaultText;
    bool m_hasDefault = false;
    bool m_integerFormatting = false;
    bool m_floatFormatting = false;
    int m_precision = 3;
    // How many of the dialog's own writes into the value field are running:
    // a write re-runs the change handler once, and that run writes no more.
    int m_ownWrites = 0;
};

} // namespace gui
