#pragma once

#include <string>

#include "parameter_edit_dlg.h"
#include "time_stamp.h"

class QComboBox;

namespace gui {

/// Edits a day of the year as a month and a day of it (February has 29
/// days). OK hands back that day of the year 2000 at 00:00:00 local time as
/// "%Y-%m-%dT%H:%M:%S".
class CParameterEditSettlingDateDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    explicit CParameterEditSettlingDateDlg(QWidget* pParent = nullptr);

    void setValue(CTime value) { m_value = value; }
    /// Held for the caller; not shown.
    void setDefault(CTime value) { m_default = value; }

    CTime getValue() const { return m_value; }
    std::string getValueText() const;

    void accept() override;

protected:
    void initDialog() override;

private:
    void fillDays();

    QComboBox* m_pDay;
    QComboBox* m_pMonth;
    CTime m_value;
    CTime m_default;
    int m_month = 1;
    int m_day = 1;
};

} // namespace gui
