#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QTimer;

/// The splash window: the program's picture over the main window while it
/// starts. It goes when its timer fires (1.5 s) or at the first key or mouse
/// button press anywhere in the program; that press does nothing else. A
/// modal window that opens takes it away too. At most one exists at a time.
class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowMs = 1500;

    /// Whether show() shows anything (start-up passes the command line's
    /// splash flag).
    static void enable(bool enabled);
    static bool isEnabled();

    /// When enabled and none is shown, shows the splash centred over parent
    /// and returns it; otherwise returns null. timer, when given, replaces
    /// the window's own single-shot timer of kShowMs (the splash takes it
    /// over and hides when it fires).
    static CSplashWnd* show(QWidget* parent, QTimer* timer = nullptr);
    /// The splash shown now, or null.
    static CSplashWnd* current();
    /// Takes the splash away (it is deleted) and repaints the main window.
    static void hide();

    QTimer* timer() const { return timer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    /// Sees every event of the program first while the splash shows: a key or
    /// mouse button press hides it and goes no further; a modal window shown
    /// hides it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWnd(QWidget* parent, QPixmap picture, QTimer* timer);
    ~CSplashWnd() override;

    QPixmap picture_;
    QTimer* timer_;
    QPointer<QWidget> owner_;
};
