/*
 * Turns clicks, pointer moves and keys on Qt widgets into xdotool commands. The pointer calls
 * first get root-window coordinates from screenPosition, which asks the X server over the xcb
 * connection, and then pass them to run. The key and text calls go to run directly and do not use
 * that connection. Each run starts one xdotool process and blocks until it ends or times out;
 * problems become googletest failures, not exceptions.
 */
#include "x_input.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace e2e {

XInput::XInput()
{
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error is asked for
    // separately and the object must still be disconnected. The destructor and screenPosition test
    // for the null left here.
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        ADD_FAILURE() << "XInput: cannot reach the X display";
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XInput::~XInput()
{
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

QPoint XInput::screenPosition(const QWidget* widget, const QPoint& local)
{
    const QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, local);
    if (connection_ == nullptr)
        return window->mapToGlobal(inWindow);
    // Asks where the window's corner (0, 0) lies on the root window. With the corner at (100, 50)
    // and inWindow at (20, 10), the result below is (120, 60).
    const xcb_translate_coordinates_cookie_t cookie =
        xcb_translate_coordinates(connection_, static_cast<xcb_window_t>(window->winId()), root_, 0, 0);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(connection_, cookie, nullptr), &std::free);
    EXPECT_TRUE(reply) << "the X server does not know the window of " << widget->metaObject()->className();
    if (!reply)
        return window->mapToGlobal(inWindow);
    return QPoint(reply->dst_x, reply->dst_y) + inWindow;
}

void XInput::moveTo(const QWidget* widget, const QPoint& local)
{
    const QPoint where = screenPosition(widget, local);
    run({"mousemove", QString::number(where.x()), QString::number(where.y())});
}

void XInput::click(const QWidget* widget, const QPoint& local, Qt::MouseButton button)
{
    const int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    const QPoint where = screenPosition(widget, local);
    // One connection to the server, so the move is made before the press.
    // (No --sync: it waits for a movement that never comes when the pointer
    // is already there.)
    run({"mousemove", QString::number(where.x()), QString::number(where.y()), "click", QString::number(number)});
}

void XInput::click(const QWidget* widget, Qt::MouseButton button)
{
    click(widget, widget->rect().center(), button);
}

void XInput::clickHolding(const QString& heldKey, const QWidget* widget, const QPoint& local)
{
    const QPoint where = screenPosition(widget, local);
    // The key is released in the same command, after the click, so it does not stay down for later
    // input.
    run({"mousemove", QString::number(where.x()), QString::number(where.y()), "keydown", heldKey, "click", "1", "keyup",
         heldKey});
}

void XInput::key(const QString& keyName)
{
    run({"key", keyName});
}

void XInput::key(const QWidget* widget, const QString& keyName)
{
    // One connection to the server: the focus is set before the key.
    run({"windowfocus", QString::number(widget->window()->winId()), "key", keyName});
}

void XInput::focusWindow(const QWidget* widget)
{
    run({"windowfocus", QString::number(widget->window()->winId())});
}

void XInput::type(const QString& text)
{
    // The -- ends the options, so a text such as -5 is typed and not parsed.
    run({"type", "--", text});
}

void XInput::run(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::MergedChannels);
    xdotool.start("xdotool", arguments);
    // False when xdotool did not start or still runs after 10 seconds; only a process that ended
    // has its exit status judged.
    const bool ended = xdotool.waitForFinished(10000);
    EXPECT_TRUE(ended && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0)
        << "xdotool " << arguments.join(' ').toStdString() << ": " << xdotool.readAll().toStdString()
        << (xdotool.error() == QProcess::FailedToStart ? " (not installed? scripts/install-deps.sh installs it)" : "");
}

} // namespace e2e
