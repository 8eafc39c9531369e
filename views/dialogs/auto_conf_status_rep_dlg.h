#pragma once

#include <QDialog>
#include <QStringList>

#include <string>

class QListWidget;
class QPushButton;

namespace gui {

/// "Auto configaration status report": the modeless window in which the
/// new-meter command reports its search for the connected meter and what
/// the meter said about itself, one line each. Lines are either added in
/// text order (case ignored) or appended at the end. Its Cancel button (and
/// its close box) asks the search to stop; the window stays until its owner
/// closes it.
class CAutoConfStatusRepDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAutoConfStatusRepDlg(QWidget* pParent = nullptr);

    /// Inserts the line before the first line that sorts after it, case
    /// ignored.
    void addLine(const std::string& text);
    /// Inserts the line at the end.
    void appendLine(const std::string& text);
    /// Paints the window now, so a line shows before long work starts.
    void repaintNow();

    QStringList lines() const;
    QListWidget* list() const { return m_pList; }
    QPushButton* cancelButton() const { return m_pCancel; }
    bool isCancelRequested() const { return m_cancelRequested; }

signals:
    /// The user pressed Cancel or closed the window.
    void cancelRequested();

protected:
    void reject() override;

private:
    QListWidget* m_pList = nullptr;
    QPushButton* m_pCancel = nullptr;
    bool m_cancelRequested = false;
};

} // namespace gui
