/*
 * Shows a modal message box and reports which button ended it. The requested button set becomes a
 * list of Qt buttons paired with answers; that one list both fills the box and translates the
 * click back, so the two directions cannot drift apart. The box is widened to fit its title just
 * before it runs.
 */
#include "qt_message_service.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <utility>
#include <vector>

namespace gui {

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Order matters: showMessage makes the button of the first pair the default, so Enter on a YesNo
// box means Yes.
std::vector<std::pair<QMessageBox::StandardButton, MessageAnswer>> buttonsOf(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return {{QMessageBox::Ok, MessageAnswer::Ok}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::YesNo:
        return {{QMessageBox::Yes, MessageAnswer::Yes}, {QMessageBox::No, MessageAnswer::No}};
    case MessageButtons::YesNoCancel:
        return {{QMessageBox::Yes, MessageAnswer::Yes},
                {QMessageBox::No, MessageAnswer::No},
                {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::RetryCancel:
        return {{QMessageBox::Retry, MessageAnswer::Retry}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
    case MessageButtons::Ok:
        break;
    }
    // Reached for Ok and for a value outside the enumeration, so the list is never empty and
    // front() is valid on it.
    return {{QMessageBox::Ok, MessageAnswer::Ok}};
}

/// Room in a title bar beside the title: the frame's buttons and margins.
constexpr int kTitleBarRoom = 120;

/// The window system draws the title in the box's frame and cuts it off
/// where the box ends: a short text must not make the box narrower than its
/// title. The title bar's font is the window system's, often bold.
void widenForTitle(QMessageBox& box)
{
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    // An empty spacer in a new last row, spanning every column, forces the minimum width: a title
    // 200 pixels wide asks for 320. With a layout that is not a grid the box keeps its own width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

MessageAnswer CQtMessageService::showMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                             MessageButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption.empty() ? QStringLiteral("Calvora") : QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    box.setIcon(qtIcon(icon));
    const auto choices = buttonsOf(buttons);
    const MessageAnswer dismissed = dismissAnswer(buttons);
    for (const auto& [button, answer] : choices) {
        QPushButton* pushButton = box.addButton(button);
        if (answer == choices.front().second)
            box.setDefaultButton(pushButton);
        // Escape and the window's close button then act as a press of this button.
        if (answer == dismissed)
            box.setEscapeButton(pushButton);
    }
    // Measures the window title, so the title must be set before this call.
    widenForTitle(box);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : choices) {
        if (button == clicked)
            return answer;
    }
    // Without a clicked button standardButton() gives NoButton, which matches no pair, and the box
    // counts as dismissed.
    return dismissed;
}

} // namespace gui
