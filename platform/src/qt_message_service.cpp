#include "qt_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    return {{QMessageBox::Ok, MessageAnswer::Ok}};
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
        if (answer == dismissed)
            box.setEscapeButton(pushButton);
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : choices) {
        if (button == clicked)
            return answer;
    }
    return dismissed;
}

} // namespace gui
