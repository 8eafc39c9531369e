/*
 * Builds a project with three meters, puts a proxy to parameter 22 of each into one custom folder,
 * reports one of the meters as deleted, and shows the folder in a real grid window. The rows then
 * no longer line up with the reachable parameters, so a test can tell whether an action on a row
 * reaches the right meter. Tests drive the window with mouse clicks through the helpers and read
 * the result straight from the project. Scripted messages answer Ok, so a message does not wait
 * for a user.
 */
#pragma once

// A custom grid window over a folder whose first entry's meter was deleted,
// then parameter 22 of meter A and of meter B (two meters of one
// description at two addresses): grid row 1 is "N/A", row 2 is A's, row 3
// B's. Real widgets offscreen, no meter attached.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

#include "application_locale.h"
#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "message_delete_folder.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "scripted_message_service.h"

namespace views_test {

class GoneFirstGridTest : public ::testing::Test {
protected:
    // Grid rows count from 1, while the rows of the window's model count from 0; columns are the
    // same in both.
    static constexpr int kNotReachableRow = 1;
    static constexpr int kRowA = 2;
    static constexpr int kRowB = 3;
    static constexpr int kSetup1 = 2;

    void SetUp() override
    {
        messages = std::make_shared<testing_support::CScriptedMessageService>();
        messages->answerAll(gui::MessageAnswer::Ok);
        gui::setMessageService(messages);
        a = &project.addMeter(kProject, "A", "twin_meter.dsc", 5);
        b = &project.addMeter(kProject, "B", "twin_meter.dsc", 6);
        project.addMeter(kProject, "Gone", "twin_meter.dsc", 7);
        folder =
            &dynamic_cast<gui::CCustomParameterFolder&>(*a->createChild(typeid(gui::CCustomParameterFolder), "Picks"));
        // The order of adding gives the order of the rows, so the proxy to the deleted meter must
        // go in first.
        for (const char* meter : {"Gone", "A", "B"}) {
            auto proxy = std::make_unique<gui::CParameterProxy>();
            proxy->setTarget(kProject + "\\" + meter, "22");
            folder->addParameter(std::move(proxy));
        }
        // Sent only after the folder holds its proxies, so that the entry is already there when
        // its meter goes.
        project.project.tree.notify(gui::CMessageDeleteFolder(typeid(GoneFirstGridTest), kProject + "\\Gone"));
        for (gui::CProjectDriveFolder* meter : {a, b})
            meter->findParameterID("22")->setSynchronized(true);
        // Different values for A and B show which of the two an edit or a copy reached.
        setSetup1(*a, "11");
        setSetup1(*b, "22");
        window = std::make_unique<gui::CCustomParameterFolderWindow>();
        window->createView(nullptr, folder);
        window->refreshView();
        window->resize(700, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override
    {
        // The window goes first, while the message service and the folder it shows still exist.
        window.reset();
        gui::setMessageService(nullptr);
    }

    static void setSetup1(gui::CProjectDriveFolder& meter, const std::string& text)
    {
        meter.findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).setString(text);
    }
    static std::string setup1(gui::CProjectDriveFolder& meter)
    {
        return meter.findParameterID("22")->getProperty("Setup 1", gui::applicationLocale()).getString();
    }
    QPoint centre(int row, int column) const
    {
        // Row 2, meter A's, is model row 1.
        return window->visualRect(window->model()->index(row - 1, column)).center();
    }
    /// Clicks the "Setup 1" cells of `rows`, Ctrl held after the first.
    void selectSetup1(std::initializer_list<int> rows)
    {
        // For rows 2 and 3, a plain click selects A's cell and a Ctrl click adds B's.
        window->clearSelection();
        bool first = true;
        for (const int row : rows) {
            QTest::mouseClick(window->viewport(), Qt::LeftButton, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              centre(row, kSetup1));
            first = false;
        }
    }
    /// The in-place editor a double click opens on the row's "Setup 1", or
    /// null.
    QLineEdit* openInPlaceEditor(int row)
    {
        // Qt deletes a closed editor later, through the event loop; flushing that here keeps an
        // earlier editor out of the search below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, centre(row, kSetup1));
        QTest::mouseDClick(window->viewport(), Qt::LeftButton, {}, centre(row, kSetup1));
        for (QLineEdit* editor : window->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    const std::string kProject = "\\root\\Project";
    std::shared_ptr<testing_support::CScriptedMessageService> messages;
    project_test::MeterProject project;
    // Not owned: these point into the project, which is declared before the window and so outlives
    // it.
    gui::CProjectDriveFolder* a = nullptr;
    gui::CProjectDriveFolder* b = nullptr;
    gui::CCustomParameterFolder* folder = nullptr;
    std::unique_ptr<gui::CCustomParameterFolderWindow> window;
};

} // namespace views_test
