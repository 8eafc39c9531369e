#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <set>
#include <string>

#include "command_target.h"
#include "progress_window.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace gui {

class CRZProgressCtrl;

/// The progress window of transfers and bus scans, as a dialog.
///
/// Modeless for its caller, which keeps working and asks isStopRequested and
/// isClosed, but window-modal on its owner: the owner window takes no input
/// while the dialog is shown, and takes it again when the dialog closes or is
/// deleted, closed or not. The dialog never deletes itself.
///
/// Its one button reads "Stop" until the user stops the work or the caller
/// finishes it, then "Done"; Enter presses it. Escape and the caption's close
/// box do nothing, so the dialog cannot disappear while its caller still
/// waits for "Done". Command 1177 copies the message lines to the clipboard.
class CProgressDlg : public QDialog, public IProgressWindow, public ICommandTarget {
    Q_OBJECT

public:
    /// Copies the message lines to the clipboard.
    static constexpr CommandId copyMessagesCommand = 1177;

    /// The dialog for owner; nothing is shown until create.
    explicit CProgressDlg(QWidget* owner = nullptr);
    ~CProgressDlg() override;

    /// A factory that makes dialogs owned by owner (the main window).
    static ProgressWindowFactory factoryFor(QWidget* owner);

    // IProgressWindow
    /// Range 0..300 and step 2, the "Close dialog box when finished" choice
    /// from the settings, then shows the dialog over its owner.
    bool create() override;
    void setTitle(const std::string& title) override;
    void setRange(int lower, int upper) override;
    void setPosition(int position) override;
    void addMessage(const std::string& text) override;
    void setHint(const std::string& text) override;
    void finish() override;
    void finishAndStayOpen() override;
    void closeIfWanted() override;
    bool isStopRequested() const override { return m_stopRequested; }
    bool isClosed() const override { return m_closed; }
    void setClosedHandler(std::function<void()> handler) override;

    // ISubject
    void attach(IObserver* observer) override;
    /// Throws std::logic_error "CProgressDlg::detach() -- observer not found".
    void detach(IObserver* observer) override;
    void notify() override;

    // ICommandTarget
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    /// The button: "Stop" asks the caller to stop and turns into "Done";
    /// "Done" keeps the close-when-finished choice and closes the dialog.
    void OnOK();
    /// Puts every message line on the clipboard as "item <n>: <text>\r\n".
    void OnCopyMessages();

    /// True once finish turned the button into "Done".
    bool isFinished() const { return m_finished; }
    /// The percentage bar, for callers that drive it directly.
    CRZProgressCtrl& progressBar() { return *m_progressBar; }

public slots:
    /// Escape would reject a plain dialog and hide it while its caller waits
    /// for "Done": here it does nothing.
    void reject() override;

protected:
    /// The caption's close box: ignored until the dialog was closed with "Done".
    void closeEvent(QCloseEvent* event) override;

private:
    bool buttonReadsDone() const;
    /// Closes the dialog as "Done" does: writes the choice back, sets closed,
    /// hides, tells the closed handler. Once only.
    void closeWithDone();

    QListWidget* m_messageList = nullptr;
    CRZProgressCtrl* m_progressBar = nullptr;
    QPushButton* m_button = nullptr;
    QPlainTextEdit* m_hint = nullptr;
    QCheckBox* m_closeWhenFinished = nullptr;

    bool m_closed = false;
    bool m_finished = false;
    bool m_stopRequested = false;
    std::set<IObserver*> m_observers;
    std::function<void()> m_closedHandler;
};

} // namespace gui
