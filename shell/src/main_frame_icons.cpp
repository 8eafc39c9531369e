/*
 * Paints the toolbar pictures in code. drawToolbarIcon makes a clear 16 x 16 pixmap, drawPicture
 * paints the picture chosen by the ToolbarIcon, and drawSheet and drawTextLines supply the pages
 * and text rows. They all share one painter, so a pen or brush stays set until the next change,
 * and later shapes cover earlier ones.
 */
#include "main_frame_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace gui {
namespace {

const QColor kInk(40, 48, 64);
const QColor kPaper(250, 250, 245);
const QColor kFolder(232, 190, 80);
const QColor kDisk(70, 110, 170);

// Outlines with the caller's pen and leaves the brush at kPaper. QRect::right() and bottom() are
// the last pixels inside, so QRect(3, 1, 10, 14) gives a page from 3 to 12 across and 1 to 14
// down.
void drawSheet(QPainter& painter, const QRect& rect)
{
    // A page with its top right corner turned down.
    QPainterPath sheet;
    sheet.moveTo(rect.left(), rect.top());
    sheet.lineTo(rect.right() - 3, rect.top());
    sheet.lineTo(rect.right(), rect.top() + 3);
    sheet.lineTo(rect.right(), rect.bottom());
    sheet.lineTo(rect.left(), rect.bottom());
    sheet.closeSubpath();
    painter.setBrush(kPaper);
    painter.drawPath(sheet);
    painter.drawLine(rect.right() - 3, rect.top(), rect.right() - 3, rect.top() + 3);
    painter.drawLine(rect.right() - 3, rect.top() + 3, rect.right(), rect.top() + 3);
}

// Rows lie two pixels apart, which keeps a gap between them: top 9 and count 3 give rows 9, 11 and
// 13.
void drawTextLines(QPainter& painter, int left, int right, int top, int count)
{
    for (int i = 0; i < count; ++i)
        painter.drawLine(left, top + 2 * i, right, top + 2 * i);
}

void drawPicture(QPainter& painter, ToolbarIcon icon)
{
    painter.setPen(kInk);
    switch (icon) {
    case ToolbarIcon::NewProject:
        drawSheet(painter, QRect(3, 1, 10, 14));
        // The pen changes only after the sheet has its ink outline. The three strokes cross at
        // (13, 10).
        painter.setPen(QPen(QColor(230, 170, 0), 1));
        painter.drawLine(11, 8, 15, 12);
        painter.drawLine(15, 8, 11, 12);
        painter.drawLine(13, 7, 13, 13);
        break;
    case ToolbarIcon::Open:
        painter.setBrush(kFolder);
        painter.drawRect(1, 4, 12, 10);
        painter.drawRect(1, 3, 5, 1);
        painter.setBrush(kFolder.lighter(120));
        painter.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
        break;
    case ToolbarIcon::Save:
        painter.setBrush(kDisk);
        painter.drawRect(1, 1, 13, 13);
        painter.setBrush(kPaper);
        painter.drawRect(4, 1, 7, 5);
        painter.setBrush(QColor(200, 200, 200));
        painter.drawRect(4, 9, 7, 5);
        break;
    case ToolbarIcon::Copy:
        drawSheet(painter, QRect(1, 1, 8, 10));
        // Drawn second, so that its fill hides the corner of the page behind.
        drawSheet(painter, QRect(6, 5, 8, 10));
        drawTextLines(painter, 8, 12, 9, 3);
        break;
    case ToolbarIcon::Paste:
        painter.setBrush(QColor(170, 120, 60));
        painter.drawRect(1, 2, 10, 13);
        painter.setBrush(QColor(190, 190, 190));
        painter.drawRect(4, 1, 4, 2);
        drawSheet(painter, QRect(6, 6, 8, 9));
        drawTextLines(painter, 8, 12, 9, 3);
        break;
    case ToolbarIcon::Print:
        painter.setBrush(kPaper);
        painter.drawRect(4, 1, 8, 6);
        painter.setBrush(QColor(160, 160, 170));
        painter.drawRect(1, 6, 14, 6);
        painter.setBrush(kPaper);
        painter.drawRect(4, 10, 8, 5);
        // drawPoint takes its colour from the pen, not the brush.
        painter.setPen(QColor(40, 170, 60));
        painter.drawPoint(13, 8);
        break;
    case ToolbarIcon::LargeIcons:
        painter.setBrush(kDisk.lighter(140));
        // With a one pixel pen drawRect covers one pixel more than its width and height: the
        // squares span 1 to 7 and 9 to 15, with 8 left free.
        painter.drawRect(1, 1, 6, 6);
        painter.drawRect(9, 1, 6, 6);
        painter.drawRect(1, 9, 6, 6);
        painter.drawRect(9, 9, 6, 6);
        break;
    case ToolbarIcon::List:
        painter.setBrush(kDisk.lighter(140));
        for (int column : {1, 9})
            for (int row = 0; row < 4; ++row) {
                painter.drawRect(column, 1 + 4 * row, 2, 2);
                painter.drawLine(column + 4, 2 + 4 * row, column + 6, 2 + 4 * row);
            }
        break;
    case ToolbarIcon::Details:
        painter.setBrush(kDisk.lighter(140));
        for (int row = 0; row < 4; ++row) {
            painter.drawRect(1, 1 + 4 * row, 2, 2);
            painter.drawLine(5, 2 + 4 * row, 9, 2 + 4 * row);
            painter.drawLine(11, 2 + 4 * row, 14, 2 + 4 * row);
        }
        break;
    }
}

} // namespace

QIcon drawToolbarIcon(ToolbarIcon icon)
{
    QPixmap pixmap(16, 16);
    // A new pixmap starts with undefined content.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawPicture(painter, icon);
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace gui
