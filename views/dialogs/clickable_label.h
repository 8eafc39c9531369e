#pragma once

#include <QLabel>

namespace gui {

/// A static text that reports a left click, for the limit and default texts
/// that copy themselves into an editor's value field.
class CClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit CClickableLabel(QWidget* pParent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};

} // namespace gui
