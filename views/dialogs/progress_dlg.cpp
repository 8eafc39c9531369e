/*
 * Shows the progress of a running job with a bar, a hint, a message list and one button. The
 * button's text is part of the state: while it reads Stop, a press only records a stop request and
 * turns it to Done; once it reads Done, a press closes the window. The job calls create first,
 * then updates the display and ends with finish or finishAndStayOpen. Closing goes through
 * closeWithDone, which saves the setting and calls the closed handler; Escape and the close box
 * cannot bypass it.
 */
#include "progress_dlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <utility>

#include "observer.h"
#include "rz_progress_ctrl.h"
#include "settings_store.h"

namespace gui {

namespace {

const QString stopText = QStringLiteral("Stop");
// Compared with the button's text in buttonReadsDone, so it decides behaviour as well as what the
// user sees.
const QString doneText = QStringLiteral("Done");
const std::string settingsSection = "Progress Dlg";
const std::string closeWhenFinishedKey = "Close when finished";

} // namespace

CProgressDlg::CProgressDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Dialog"));
    // Blocks input to the owner's window while the dialog is shown, without a nested event loop as
    // exec would run.
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("progressDialog"));

    auto* scale = new QHBoxLayout();
    scale->addWidget(new QLabel(QStringLiteral("0%")));
    scale->addStretch();
    scale->addWidget(new QLabel(QStringLiteral("100%")));

    m_progressBar = new CRZProgressCtrl();
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMinimumHeight(20);

    m_button = new QPushButton(stopText);
    m_button->setObjectName(QStringLiteral("stopButton"));
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, [this] { OnOK(); });

    m_hint = new QPlainTextEdit();
    m_hint->setObjectName(QStringLiteral("hintEdit"));
    m_hint->setReadOnly(true);
    m_hint->setFixedHeight(3 * fontMetrics().lineSpacing() + 10);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(m_button, 0, Qt::AlignTop);
    buttonRow->addWidget(m_hint, 1);

    m_messageList = new QListWidget();
    m_messageList->setObjectName(QStringLiteral("messageList"));
    // Lines name a meter, its port and the reason: they wrap within the list
    // rather than being cut at its edge, and each item's tool tip holds its
    // whole line (a device path has no place to wrap).
    m_messageList->setWordWrap(true);
    m_messageList->setTextElideMode(Qt::ElideNone);
    m_messageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageList->setResizeMode(QListView::Adjust);
    auto* messages = new QGroupBox(QStringLiteral("Messages"));
    auto* messagesLayout = new QVBoxLayout(messages);
    messagesLayout->addWidget(m_messageList);

    // The choice is kept in the settings only; the box is never shown.
    m_closeWhenFinished = new QCheckBox(QStringLiteral("Close dialog box when finished"));
    m_closeWhenFinished->setObjectName(QStringLiteral("closeWhenFinished"));
    m_closeWhenFinished->setEnabled(false);
    m_closeWhenFinished->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(scale);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttonRow);
    layout->addWidget(messages, 1);
    layout->addWidget(m_closeWhenFinished);
    resize(410, 240);
}

CProgressDlg::~CProgressDlg()
{
    // Hiding ends the modality, so the owner takes input again whether or
    // not the user closed the dialog.
    hide();
}

ProgressWindowFactory CProgressDlg::factoryFor(QWidget* owner)
{
    // The QPointer turns null when the owner is destroyed, so a factory called later creates a
    // dialog without an owner instead of using a dead pointer.
    return [owner = QPointer<QWidget>(owner)]() -> std::unique_ptr<IProgressWindow> {
        return std::make_unique<CProgressDlg>(owner.data());
    };
}

// Sets a starting range of 0 to 300, which setRange can replace, and loads the close setting, off
// when it was not stored. show returns at once, so the caller goes on with its work.
bool CProgressDlg::create()
{
    m_progressBar->SetRange(0, 300);
    m_progressBar->SetStep(2);
    m_closeWhenFinished->setChecked(settingsStore()->getProfileInt(settingsSection, closeWhenFinishedKey, 0) != 0);
    show();
    return isVisible();
}

void CProgressDlg::setTitle(const std::string& title)
{
    setWindowTitle(QString::fromStdString(title));
}

void CProgressDlg::setRange(int lower, int upper)
{
    m_progressBar->SetRange(lower, upper);
}

void CProgressDlg::setPosition(int position)
{
    m_progressBar->SetPos(position);
}

void CProgressDlg::addMessage(const std::string& text)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setToolTip(item->text());
    m_messageList->addItem(item);
}

void CProgressDlg::setHint(const std::string& text)
{
    m_hint->setPlainText(QString::fromStdString(text));
}

// The button must read Done before the window closes or stays. With the setting on, the window
// closes here and the closed handler runs before this returns.
void CProgressDlg::finish()
{
    finishAndStayOpen();
    if (m_closeWhenFinished->isChecked())
        closeWithDone();
}

// After a stop request the button already reads Done, so m_finished stays unset and an interrupted
// job can be told from one that ran to its end.
void CProgressDlg::finishAndStayOpen()
{
    if (!buttonReadsDone()) {
        m_button->setText(doneText);
        m_finished = true;
    }
}

// Acts like a press of the button: it closes the window once the button reads Done, but before
// that it only requests a stop.
void CProgressDlg::closeIfWanted()
{
    if (m_closeWhenFinished->isChecked())
        OnOK();
}

void CProgressDlg::setClosedHandler(std::function<void()> handler)
{
    m_closedHandler = std::move(handler);
}

void CProgressDlg::OnOK()
{
    if (!buttonReadsDone()) {
        m_stopRequested = true;
        m_button->setText(doneText);
        return;
    }
    closeWithDone();
}

// The guard makes a second call harmless: the setting is written and the handler called once.
// m_closed is set before QDialog::accept because closeEvent refuses to close until then.
void CProgressDlg::closeWithDone()
{
    if (m_closed)
        return;
    settingsStore()->writeProfileInt(settingsSection, closeWhenFinishedKey, m_closeWhenFinished->isChecked() ? 1 : 0);
    m_closed = true;
    QDialog::accept();
    if (m_closedHandler)
        m_closedHandler();
}

bool CProgressDlg::buttonReadsDone() const
{
    return m_button->text() == doneText;
}

// Does nothing, so Escape neither closes the window nor stops the job; the user has to use the
// button.
void CProgressDlg::reject() {}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    if (m_closed)
        event->accept();
    else
        event->ignore();
}

void CProgressDlg::OnCopyMessages()
{
    QString text;
    // Lines are numbered from 0, as in "item 0: text", and end in CR LF. Passing both values to
    // one arg call fills them in a single pass, so a "%1" inside a message is left alone.
    for (int line = 0; line < m_messageList->count(); ++line)
        text += QStringLiteral("item %1: %2\r\n").arg(QString::number(line), m_messageList->item(line)->text());
    QGuiApplication::clipboard()->setText(text);
}

// False tells the caller that the command was not handled here.
bool CProgressDlg::onCommand(CommandId id)
{
    if (id != copyMessagesCommand)
        return false;
    OnCopyMessages();
    return true;
}

bool CProgressDlg::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != copyMessagesCommand)
        return false;
    state.enable();
    return true;
}

// The set holds an observer once however often it is attached, so one detach removes it and a
// second one throws.
void CProgressDlg::attach(IObserver* observer)
{
    m_observers.insert(observer);
}

void CProgressDlg::detach(IObserver* observer)
{
    if (m_observers.erase(observer) == 0)
        throw std::logic_error("CProgressDlg::detach() -- observer not found");
}

void CProgressDlg::notify()
{
    // An observer may detach itself or another one while it is told: walk a
    // copy and skip those that left.
    const std::set<IObserver*> observers = m_observers;
    // With A and B attached, if A detaches B during its update, B is no longer in m_observers and
    // is skipped. One attached meanwhile is missing from the copy and is first told at the next
    // notify.
    for (IObserver* observer : observers) {
        if (m_observers.count(observer) != 0)
            observer->update(*this);
    }
}

} // namespace gui
