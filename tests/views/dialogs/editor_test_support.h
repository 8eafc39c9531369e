#pragma once

// Shared by the tests of the parameter editors: running an editor modally
// while a timer drives it, typing into fields, and the scripted message
// boxes the editors show.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "gui_test_helpers.h"
#include "message_service.h"
#include "scripted_message_service.h"

namespace editor_tests {

/// Runs the dialog as the grid does (exec) and lets `drive` work on it once
/// it is the active modal window; a dialog still open afterwards fails the
/// test and is closed. Returns what exec returned.
inline int runModal(QDialog& dialog, const std::function<void()>& drive)
{
    testing_support::onNextModal([&dialog, drive](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        drive();
    });
    return dialog.exec();
}

/// Replaces the field's text by typing `text` key by key, as the user does.
inline void retype(QLineEdit* pField, const QString& text)
{
    pField->setFocus();
    pField->selectAll();
    QTest::keyClick(pField, Qt::Key_Delete);
    QTest::keyClicks(pField, text);
}

inline QPushButton* okButton(QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

inline QPushButton* cancelButton(QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
}

inline void clickOk(QDialog& dialog)
{
    QTest::mouseClick(okButton(dialog), Qt::LeftButton);
}

/// Installs a scripted message service for the test's lifetime.
class EditorTest : public testing::Test {
protected:
    void SetUp() override { gui::setMessageService(messages); }
    void TearDown() override
    {
        EXPECT_EQ(messages->pending(), 0U) << "a message box that was expected did not come";
        gui::setMessageService(nullptr);
    }

    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
};

} // namespace editor_tests
