#pragma once

#include <string>

#include "parameter_edit_dlg.h"
#include "time_stamp.h"

class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace gui {

/// Edits a date and a time of day in two pickers, the date limited to the
/// years a typed date may name (kFirstTypedYear to kLastTypedYear). "Current Time and Date" sets both to now. OK hands
/// back the local time as "%Y-%m-%dT%H:%M:%S".
class CParameterEditDateDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    explicit CParameterEditDateDlg(QWidget* pParent = nullptr);

    void setValue(CTime value) { m_value = value; }
    /// An ISO text; throws std::range_error as the date value's parser does,
    /// leaving the value as it was.
    void setValueText(const std::string& text);
    /// Held for the caller; not shown.
    void setDefault(CTime value) { m_default = value; }

    CTime getValue() const { return m_value; }
    std::string getValueText() const;

    void accept() override;

protected:
    void initDialog() override;

private:
    void showTime(CTime time);
    void onDateChanged();
    void onTimeChanged();

    QTimeEdit* m_pTime;
    QDateEdit* m_pDate;
    QPushButton* m_pNow;
    CTime m_value;
    CTime m_default;
    bool m_showing = false;
};

} // namespace gui
