#pragma once

// Helpers for tests that drive real widgets: answering a modal window that a
// call under test opens, and saving screenshots under the build tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testing_support {

/// Runs action on the next modal window that opens and that accept takes
/// (looked for every 10 ms from the event loop that the window's exec runs).
/// When none opens within waitMs, or the window is still open waitMs after
/// the action, the test fails and the window is closed, so a test can never
/// hang on a dialog.
inline void onNextModalMatching(std::function<bool(QWidget*)> accept, std::function<void(QWidget*)> action,
                                int waitMs = 5000)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, waited, waitMs, accept = std::move(accept), action = std::move(action)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal == nullptr || !accept(modal)) {
                             *waited += 10;
                             if (*waited > waitMs) {
                                 timer->deleteLater();
                                 timer->stop();
                                 ADD_FAILURE() << "no modal window opened";
                             }
                             return;
                         }
                         timer->stop();
                         timer->deleteLater();
                         QPointer<QWidget> window = modal;
                         action(modal);
                         QTimer::singleShot(waitMs, qApp, [window] {
                             if (window && window->isVisible()) {
                                 ADD_FAILURE()
                                     << "modal window " << window->windowTitle().toStdString() << " stayed open";
                                 window->close();
                             }
                         });
                     });
    timer->start();
}

/// The same for any modal window but skip (a dialog that is already open).
inline void onNextModal(std::function<void(QWidget*)> action, int waitMs = 5000, QWidget* skip = nullptr)
{
    onNextModalMatching([skip](QWidget* modal) { return modal != skip; }, std::move(action), waitMs);
}

/// The picture a PNG is written from. Qt converts large images on its own
/// thread pool, whose hand-over ThreadSanitizer cannot see (Qt is not built
/// with it): under it the picture is painted onto an opaque image that the
/// PNG writer takes without converting.
inline QImage imageForPng(const QPixmap& pixmap)
{
#if defined(__SANITIZE_THREAD__)
    const QImage image = pixmap.toImage();
    QImage opaque(image.size(), QImage::Format_RGB32);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
#else
    return pixmap.toImage();
#endif
}

/// Saves what widget shows as <build>/screenshots/<name>.png and returns the
/// path (empty when it could not be saved).
inline QString saveScreenshot(QWidget* widget, const QString& name)
{
    const QString dir = QStringLiteral(CALVORA_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    const QString path = dir + '/' + name + ".png";
    return imageForPng(widget->grab()).save(path) ? path : QString();
}

} // namespace testing_support
