// The percentage bar painted offscreen: fill colours, the split, the text in
// two colours, the empty range, clamping, and how often it repaints.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest/QTest>

#include "rz_progress_ctrl.h"

namespace {

const QColor highlight(20, 60, 200);
const QColor base(255, 255, 250);
const QColor window(236, 236, 236);
const QColor rest(212, 208, 200);

/// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class RZProgressCtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Window, window);
        bar.setPalette(palette);
        QFont font = bar.font();
        font.setPixelSize(20);
        font.setBold(true);
        bar.setFont(font);
        bar.resize(300, 32);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    QImage grab(const char* screenshotName)
    {
        QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString dir = QStringLiteral(CALVORA_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        image.save(dir + "/" + screenshotName);
        return image;
    }

    /// Which pixels a text covers when drawn black on white, centred over the
    /// bar's rectangle in the bar's font.
    QImage referenceText(const QString& text)
    {
        QImage image(bar.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(bar.font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(0, 0), bar.size()), Qt::AlignCenter | Qt::TextSingleLine, text);
        return image;
    }

    /// How many pixels are text in one image and not in the other. A pixel
    /// of the grab is text when it differs from the fill on its side of split.
    int textMismatches(const QImage& grabbed, int split, const QImage& reference, int* textPixels = nullptr)
    {
        int mismatches = 0;
        int text = 0;
        for (int y = 0; y < grabbed.height(); ++y) {
            for (int x = 0; x < grabbed.width(); ++x) {
                const QColor fill = x < split ? highlight : rest;
                const bool grabbedText = grabbed.pixelColor(x, y) != fill;
                const bool referenceTextPixel = reference.pixelColor(x, y) != QColor(Qt::white);
                text += grabbedText ? 1 : 0;
                mismatches += grabbedText != referenceTextPixel ? 1 : 0;
            }
        }
        if (textPixels != nullptr)
            *textPixels = text;
        return mismatches;
    }

    int countColour(const QImage& image, const QColor& colour, int fromX, int toX)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = fromX; x < toX; ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return count;
    }

    gui::CRZProgressCtrl bar;
};

TEST_F(RZProgressCtrlTest, HalfWaySplitsTheBarAndTheTextInTwoColours)
{
    bar.SetRange(0, 300);
    bar.SetPos(150);
    const QImage image = grab("rz_progress_ctrl_50.png");

    // The fill changes colour exactly at half the width, top and bottom rows.
    for (int y : {0, image.height() - 1}) {
        EXPECT_EQ(image.pixelColor(0, y), highlight);
        EXPECT_EQ(image.pixelColor(149, y), highlight);
        EXPECT_EQ(image.pixelColor(150, y), rest);
        EXPECT_EQ(image.pixelColor(299, y), rest);
    }
    // The text is "50%", centred: the same pixels a reference drawing covers.
    int textPixels = 0;
    const int mismatches = textMismatches(image, 150, referenceText("50%"), &textPixels);
    EXPECT_GT(textPixels, 60);
    EXPECT_LE(mismatches, textPixels / 20);
    EXPECT_GT(textMismatches(image, 150, referenceText("51%")), textPixels / 20)
        << "the comparison must tell texts apart";
    // Its left part in the window colour, its right part in the highlight colour.
    EXPECT_GT(countColour(image, base, 0, 150), 20);
    EXPECT_GT(countColour(image, highlight, 150, 300), 20);
    EXPECT_EQ(countColour(image, base, 150, 300), 0);
}

TEST_F(RZProgressCtrlTest, EndsOfTheRangeAndPositionsOutsideIt)
{
    struct Case {
        int position;
        const char* text;
        bool full;
        const char* screenshot;
    };
    const Case cases[] = {
        {0, "0%", false, "rz_progress_ctrl_0.png"},
        {300, "100%", true, "rz_progress_ctrl_100.png"},
        {-40, "0%", false, "rz_progress_ctrl_below.png"},
        {450, "100%", true, "rz_progress_ctrl_above.png"},
    };
    bar.SetRange(0, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        bar.SetPos(c.position);
        const QImage image = grab(c.screenshot);
        const int split = c.full ? 300 : 0;
        int textPixels = 0;
        EXPECT_LE(textMismatches(image, split, referenceText(c.text), &textPixels), textPixels / 20);
        EXPECT_GT(textPixels, 30);
        // Nothing of the other fill, and the text only in the colour for its fill.
        EXPECT_EQ(countColour(image, c.full ? rest : highlight, 0, 300),
                  c.full ? 0 : countColour(image, highlight, 0, 300));
        if (c.full) {
            EXPECT_GT(countColour(image, base, 0, 300), 20);
        } else {
            EXPECT_EQ(countColour(image, base, 0, 300), 0);
            EXPECT_GT(countColour(image, highlight, 0, 300), 20);
        }
        EXPECT_EQ(image.pixelColor(0, 0), c.full ? highlight : rest);
        EXPECT_EQ(image.pixelColor(299, 0), c.full ? highlight : rest);
    }
}

TEST_F(RZProgressCtrlTest, AnEmptyRangeDrawsNothing)
{
    for (int lower : {5, 7}) {
        SCOPED_TRACE(lower);
        bar.SetRange(lower, 5);
        bar.SetPos(5);
        bar.SetPos(6);
        const QImage image = grab("rz_progress_ctrl_empty_range.png");
        EXPECT_EQ(countColour(image, window, 0, 300), 300 * 32) << "only the window behind the bar shows";
    }
}

TEST_F(RZProgressCtrlTest, RepaintsAtOnceOnlyWhenTheDonePartChangesByAPixel)
{
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.SetRange(0, 3000);
    QCoreApplication::processEvents();
    counter.paints = 0;

    bar.SetPos(1500); // 150 pixels
    EXPECT_EQ(counter.paints, 1);
    bar.SetPos(1505); // still 150 pixels and 50 %
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    bar.SetPos(1510); // 151 pixels
    EXPECT_EQ(counter.paints, 2);
    bar.removeEventFilter(&counter);
}

TEST_F(RZProgressCtrlTest, ANarrowBarStillShowsTheCurrentPercentage)
{
    bar.resize(50, 32);
    QCoreApplication::processEvents();
    bar.SetRange(0, 100);
    bar.SetPos(50);
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.SetPos(51); // 25 pixels as before, but 51 %
    EXPECT_EQ(counter.paints, 0) << "no immediate repaint for the same width";
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    bar.removeEventFilter(&counter);

    const QImage image = grab("rz_progress_ctrl_narrow.png");
    int textPixels = 0;
    EXPECT_LE(textMismatches(image, 25, referenceText("51%"), &textPixels), textPixels / 20);
}

} // namespace
