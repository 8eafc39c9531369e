/*
 * Polls the application's top-level widgets from a 10 ms timer, so the click comes from whatever
 * event loop is running while the test waits.
 */
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "progress_dlg.h"

namespace views_sim_test {

/// Presses "Done" on every progress dialog once it shows.
class DonePresser {
public:
    DonePresser()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<gui::CProgressDlg*>(widget);
                // Later ticks meet the same dialog again; one already closed must not be clicked
                // twice.
                if (dialog == nullptr || !dialog->isVisible() || dialog->isClosed())
                    continue;
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == "Done")
                        QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        timer_.start(10);
    }

private:
    // Destroying it ends the polling and drops the connection.
    QTimer timer_;
};

} // namespace views_sim_test
