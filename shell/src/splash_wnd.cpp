#include "splash_wnd.h"

#include "shell_images.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace {

bool g_splashEnabled = true;
CSplashWnd* g_splash = nullptr;

bool isPress(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

bool isModalWindow(QObject* object)
{
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(object);
    return widget->isWindow() && widget->isModal();
}

} // namespace

void CSplashWnd::enable(bool enabled)
{
    g_splashEnabled = enabled;
}

bool CSplashWnd::isEnabled()
{
    return g_splashEnabled;
}

CSplashWnd* CSplashWnd::current()
{
    return g_splash;
}

CSplashWnd* CSplashWnd::show(QWidget* parent, QTimer* timer)
{
    if (!g_splashEnabled || g_splash != nullptr) {
        delete timer;
        return nullptr;
    }
    initShellImages();
    QPixmap picture(":/shell/splash.png");
    if (picture.isNull()) {
        delete timer;
        return nullptr;
    }
    auto* splash = new CSplashWnd(parent, std::move(picture), timer);
    g_splash = splash;
    splash->QWidget::show();
    splash->raise();
    // Painted from the event loop, after the main window's first frame.
    return splash;
}

void CSplashWnd::hide()
{
    CSplashWnd* splash = g_splash;
    if (splash == nullptr)
        return;
    g_splash = nullptr;
    qApp->removeEventFilter(splash);
    splash->timer_->stop();
    splash->QWidget::hide();
    if (splash->owner_)
        splash->owner_->update();
    // May run inside one of the splash's own handlers.
    splash->deleteLater();
}

CSplashWnd::CSplashWnd(QWidget* parent, QPixmap picture, QTimer* timer)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(std::move(picture)), timer_(timer), owner_(parent)
{
    setObjectName("splash");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(picture_.deviceIndependentSize().toSize());
    setCursor(Qt::ArrowCursor);
    if (parent != nullptr) {
        const QRect over = parent->frameGeometry();
        move(over.center() - rect().center());
    }
    if (timer_ == nullptr) {
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        timer_->setInterval(kShowMs);
    } else {
        timer_->setParent(this);
    }
    connect(timer_, &QTimer::timeout, this, [] { CSplashWnd::hide(); });
    timer_->start();
    qApp->installEventFilter(this);
}

CSplashWnd::~CSplashWnd()
{
    if (g_splash == this) {
        g_splash = nullptr;
        qApp->removeEventFilter(this);
    }
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(28, 50, 240, 60), Qt::AlignLeft | Qt::AlignVCenter, "Calvora");
    QFont subtitle = font();
    subtitle.setPointSize(11);
    painter.setFont(subtitle);
    painter.drawText(QRect(30, 108, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, "Flow meter configuration");
    painter.drawText(QRect(30, 132, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, "version 1.0");
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (g_splash != this)
        return false;
    // A message or question that opens meanwhile (a project named on the
    // command line that cannot be read) is not covered by the splash, and
    // its first key or click answers it.
    if (event->type() == QEvent::Show && isModalWindow(watched)) {
        hide();
        return false;
    }
    if (!isPress(event->type()))
        return false;
    // A shortcut override is the first sight of a key press: taking it
    // keeps the key from reaching any shortcut, and the press itself follows
    // only when the splash is still there.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    hide();
    return true;
}
