#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

#include <chrono>

namespace gui {

/// A percentage bar that paints itself: the done part in the highlight
/// colour, the rest in a light grey, and the percentage centred on top, drawn
/// in the window colour where it lies over the done part and in the
/// highlight colour where it lies over the rest, so it stays readable on both.
///
/// Frequent position updates are cheap: a position that changes neither the
/// done part's pixel width nor the percentage paints nothing, and position
/// changes are painted at most once a paint interval. The first change after
/// a quiet interval is painted in the next turn of the event loop, later ones
/// together when the interval is over, so the bar always ends on the last
/// position set.
class CRZProgressCtrl : public QWidget {
    Q_OBJECT

public:
    /// Ten paints a second: smooth enough for a bar, and a transfer that sets
    /// a position for every response does not pay a paint for each.
    static constexpr std::chrono::milliseconds kDefaultPaintInterval{100};

    explicit CRZProgressCtrl(QWidget* parent = nullptr,
                             std::chrono::milliseconds paintInterval = kDefaultPaintInterval);

    /// The range the position is measured in. A range whose upper end is not
    /// above its lower end shows nothing.
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;

    /// Moves the bar to pos and returns the previous position. A position
    /// outside the range is kept as given and drawn at the nearer end.
    int SetPos(int pos);
    int GetPos() const { return m_position; }

    /// Keeps the step and returns the previous one; the bar never steps by
    /// itself.
    int SetStep(int step);

    /// The colour of the part not yet done (the bar's own, not the palette's).
    QColor backgroundColour() const { return m_backgroundColour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    /// The done part's pixel width for pos over the given width: zero for an
    /// empty range, the whole width from the upper end on.
    int doneWidth(int pos, int width) const;
    /// The whole percentage shown for pos, truncated, 0 to 100.
    int percentShown(int pos) const;
    bool rangeIsEmpty() const { return m_upper <= m_lower; }
    /// Paints in the next turn of the event loop when no paint interval
    /// runs, else when it ends.
    void schedulePaint();

    int m_position = 0;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    /// The done part's width at the last SetPos; -1 before the first.
    int m_barWidth = -1;
    QColor m_backgroundColour{212, 208, 200};
    std::chrono::milliseconds m_paintInterval;
    /// Runs from a paint of a position change to the end of its interval.
    QBasicTimer m_interval;
    /// A change arrived during the interval and waits for its end.
    bool m_paintDue = false;
};

} // namespace gui
