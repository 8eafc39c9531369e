#pragma once

#include <string>

#include "parameter_edit_dlg.h"

class QLineEdit;
class QToolButton;

namespace gui {

class CClickableLabel;

/// Edits a number of minutes as hours and minutes, each in a digits-only
/// field with arrows. With both limits set, typing keeps the minutes below
/// 60 and the total within the limits (click a limit to take it). OK hands
/// back the total in minutes.
class CParameterEditHourMinutesDlg : public CParameterEditDlg {
    Q_OBJECT

public:
    /// Hours and minutes of a total; `set` is false until a total of 0 or
    /// more was given.
    struct CHourMinutes {
        int hours = 0;
        int minutes = 0;
        int totalMinutes = 0;
        bool set = false;

        /// A negative total leaves the record as it is.
        void setTotal(int total);
    };

    explicit CParameterEditHourMinutesDlg(QWidget* pParent = nullptr);

    void setMaximum(int totalMinutes) { m_maximum.setTotal(totalMinutes); }
    void setMinimum(int totalMinutes) { m_minimum.setTotal(totalMinutes); }
    void setValue(int totalMinutes) { m_value.setTotal(totalMinutes); }

    /// "%i" of the total once OK was pressed, else "".
    std::string getValueText() const;

    void accept() override;

protected:
    void initDialog() override;

private:
    void onTextChanged();
    void stepField(QLineEdit* pField, int step);
    void showHoursMinutes(const CHourMinutes& time);
    void takeLimit(const CHourMinutes& limit);

    QLineEdit* m_pHours;
    QLineEdit* m_pMinutes;
    QToolButton* m_pHoursUp;
    QToolButton* m_pHoursDown;
    QToolButton* m_pMinutesUp;
    QToolButton* m_pMinutesDown;
    CClickableLabel* m_pMaximumLabel;
    CClickableLabel* m_pMinimumLabel;
    CHourMinutes m_maximum;
    CHourMinutes m_minimum;
    CHourMinutes m_value;
    bool m_accepted = false;
    bool m_correcting = false;
};

} // namespace gui
