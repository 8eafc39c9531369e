// The percentage bar painted offscreen: fill colours, the split, the text in
// two colours, the empty range, clamping, and how often it paints.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <vector>

#include "rz_progress_ctrl.h"

namespace {

const QColor highlight(20, 60, 200);
const QColor base(255, 255, 250);
const QColor window(236, 236, 236);
const QColor rest(212, 208, 200);

/// The position a bar had at each of its paint events: what the user saw.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(gui::CRZProgressCtrl& bar) : bar_(bar) { bar_.installEventFilter(this); }
    ~PaintRecorder() override { bar_.removeEventFilter(this); }

    std::vector<int> painted;
    int lastPainted() const { return painted.empty() ? -1 : painted.back(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(bar_.GetPos());
        return false;
    }

private:
    gui::CRZProgressCtrl& bar_;
};

/// A shown bar of 300 x 32 pixels with the range 0..3000 (ten positions a
/// pixel, thirty a percent) whose paints of positions are at least
/// `interval` apart, and its recorder, with the paints of showing it done.
struct ShownBar {
    explicit ShownBar(std::chrono::milliseconds interval) : bar(nullptr, interval)
    {
        bar.resize(300, 32);
        bar.show();
        bar.SetRange(0, 3000);
    }
    bool settle()
    {
        if (!QTest::qWaitForWindowExposed(&bar))
            return false;
        QCoreApplication::processEvents();
        recorder.painted.clear();
        return true;
    }
    gui::CRZProgressCtrl bar;
    PaintRecorder recorder{bar};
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

TEST(RZProgressCtrlPaints, AChangeIsPaintedInTheNextTurnAndLaterOnesWaitForTheInterval)
{
    // An interval no test outlasts: what waits for its end never shows here.
    ShownBar shown(std::chrono::hours(1));
    ASSERT_TRUE(shown.settle());

    shown.bar.SetPos(1500); // 150 pixels, 50 %
    EXPECT_TRUE(shown.recorder.painted.empty()) << "painted in the event loop, not inside SetPos";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.recorder.painted, std::vector<int>{1500});

    shown.bar.SetPos(1505); // still 150 pixels and 50 %: nothing to paint
    shown.bar.SetPos(1510); // 151 pixels: waits for the interval
    shown.bar.SetPos(2400);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.recorder.painted, std::vector<int>{1500});
}

TEST(RZProgressCtrlPaints, TheBarEndsOnTheLastPositionSet)
{
    ShownBar shown(std::chrono::milliseconds(20));
    ASSERT_TRUE(shown.settle());

    shown.bar.SetPos(1500);
    QCoreApplication::processEvents();
    // Set one after the other with no event between: the first of them is
    // never painted, the last one is, once the interval is over.
    shown.bar.SetPos(1510);
    shown.bar.SetPos(2400);
    QTRY_COMPARE_WITH_TIMEOUT(shown.recorder.lastPainted(), 2400, 5000);
    EXPECT_EQ(shown.recorder.painted.front(), 1500);
    EXPECT_EQ(std::count(shown.recorder.painted.begin(), shown.recorder.painted.end(), 1510), 0);
}

TEST_F(RZProgressCtrlTest, ANarrowBarStillShowsTheCurrentPercentage)
{
    bar.resize(50, 32);
    QCoreApplication::processEvents();
    bar.SetRange(0, 100);
    bar.SetPos(50);
    PaintRecorder recorder(bar);
    bar.SetPos(51); // 25 pixels as before, but 51 %
    QTRY_COMPARE_WITH_TIMEOUT(recorder.lastPainted(), 51, 5000);

    const QImage image = grab("rz_progress_ctrl_narrow.png");
    int textPixels = 0;
    EXPECT_LE(textMismatches(image, 25, referenceText("51%"), &textPixels), textPixels / 20);
}

} // namespace
