/*
 * Emits clicked() when the left button is released inside the label, so dragging off before
 * release cancels the click.
 */
#include "clickable_label.h"

#include <QMouseEvent>

namespace gui {

CClickableLabel::CClickableLabel(QWidget* pParent) : QLabel(pParent) {}

void CClickableLabel::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(pEvent);
}

} // namespace gui
