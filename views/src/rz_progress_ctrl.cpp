#include "rz_progress_ctrl.h"

#include <QPainter>
#include <QPalette>
#include <QStaticText>
#include <QTimerEvent>

#include <algorithm>
#include <cstdint>

namespace gui {

CRZProgressCtrl::CRZProgressCtrl(QWidget* parent, std::chrono::milliseconds paintInterval)
    : QWidget(parent), m_paintInterval(paintInterval)
{
}

void CRZProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    update();
}

void CRZProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CRZProgressCtrl::SetPos(int pos)
{
    const int previous = m_position;
    m_position = pos;
    const int width = doneWidth(pos, this->width());
    // On a bar narrower than 100 pixels the text can change while the done
    // part does not.
    if (width != m_barWidth || percentShown(pos) != percentShown(previous)) {
        m_barWidth = width;
        schedulePaint();
    }
    return previous;
}

void CRZProgressCtrl::schedulePaint()
{
    // Painting (and flushing to the screen) every position of a transfer
    // would cost more than the transfer itself.
    if (m_interval.isActive()) {
        m_paintDue = true;
        return;
    }
    update();
    m_interval.start(static_cast<int>(m_paintInterval.count()), this);
}

void CRZProgressCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_interval.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_paintDue) {
        m_interval.stop();
        return;
    }
    m_paintDue = false;
    update(); // the timer runs on: this paint opens the next interval
}

int CRZProgressCtrl::SetStep(int step)
{
    const int previous = m_step;
    m_step = step;
    return previous;
}

QSize CRZProgressCtrl::sizeHint() const
{
    return {200, fontMetrics().height() + 6};
}

int CRZProgressCtrl::doneWidth(int pos, int width) const
{
    if (rangeIsEmpty())
        return 0;
    // Exact integer arithmetic: the truncation of (pos - lower) / (upper - lower)
    // times the width, with no rounding error of a floating-point fraction.
    const std::int64_t span = std::int64_t{m_upper} - m_lower;
    const std::int64_t done = std::clamp<std::int64_t>(std::int64_t{pos} - m_lower, 0, span);
    return static_cast<int>(done * width / span);
}

int CRZProgressCtrl::percentShown(int pos) const
{
    return doneWidth(pos, 100);
}

void CRZProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (rangeIsEmpty())
        return;

    const QRect area = rect();
    const int split = area.left() + doneWidth(m_position, area.width());
    const QRect done(area.left(), area.top(), split - area.left(), area.height());
    const QRect rest(split, area.top(), area.right() + 1 - split, area.height());

    // The Highlight role is the system's selection colour; Base is the
    // window's content colour (white on most styles).
    const QColor barColour = palette().color(QPalette::Highlight);
    const QColor textOverBar = palette().color(QPalette::Base);
    const QColor textOverBackground = barColour;

    painter.fillRect(done, barColour);
    painter.fillRect(rest, m_backgroundColour);

    // Laid out once and drawn twice, once for each side of the split.
    QStaticText text(QStringLiteral("%1%").arg(percentShown(m_position)));
    text.setTextFormat(Qt::PlainText);
    text.prepare(painter.transform(), font());
    const QSizeF size = text.size();
    const QPointF topLeft(area.left() + (area.width() - size.width()) / 2,
                          area.top() + (area.height() - size.height()) / 2);
    painter.setClipRect(done);
    painter.setPen(textOverBar);
    painter.drawStaticText(topLeft, text);
    painter.setClipRect(rest);
    painter.setPen(textOverBackground);
    painter.drawStaticText(topLeft, text);
}

} // namespace gui
