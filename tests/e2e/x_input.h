#pragma once

// A person's mouse and keyboard: real input events made by the X server.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

struct xcb_connection_t;
class QWidget;

namespace e2e {

/// Clicks and types as a person does, through the X server's test extension
/// (xdotool): the server makes the press, the release and the key events,
/// and the program reads them from its connection in the order a real click
/// makes them, each handled in its own turn of whatever event loop runs then.
/// Positions are asked of the X server: where a widget's top-level window
/// really is on the screen, not where the program believes it is.
/// Each call returns once the server has made its events; the events are
/// handled when the program's event loop turns next.
class XInput {
public:
    /// Connects to $DISPLAY; a test fails (fatally) when it cannot.
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    /// Where `local` (in widget's coordinates) is on the screen.
    QPoint screenPosition(const QWidget* widget, const QPoint& local);

    /// Moves the pointer to `local` in widget (its centre when omitted) and
    /// presses and releases `button` there.
    void click(const QWidget* widget, const QPoint& local, Qt::MouseButton button = Qt::LeftButton);
    void click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
    /// A left click at `local` in widget with the key `heldKey` ("shift",
    /// "ctrl") held down, as a person extends a selection.
    void clickHolding(const QString& heldKey, const QWidget* widget, const QPoint& local);
    /// Moves the pointer only (a menu's item becomes the hovered one).
    void moveTo(const QWidget* widget, const QPoint& local);

    /// Presses and releases one key, named as the X server names it
    /// ("Return", "Escape", "space", "Tab"), in the window that has the
    /// keyboard.
    void key(const QString& keyName);
    /// The same in widget's top-level window: the server gives it the
    /// keyboard first, as a window manager does for the window a person
    /// works in.
    void key(const QWidget* widget, const QString& keyName);
    /// Gives widget's top-level window the keyboard, as a window manager
    /// does for the window a person turns to.
    void focusWindow(const QWidget* widget);
    /// Types text key by key in the window that has the keyboard.
    void type(const QString& text);

private:
    /// Runs xdotool with arguments; a test failure when it fails.
    static void run(const QStringList& arguments);

    xcb_connection_t* connection_ = nullptr;
    unsigned int root_ = 0;
};

} // namespace e2e
