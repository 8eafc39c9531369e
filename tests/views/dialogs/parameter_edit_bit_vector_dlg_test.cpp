// The bit-vector editor driven through its check boxes: which boxes the
// maximum offers, ticking and clearing, the bits above the sixteenth,
// read-only, Cancel and Escape.
#include <QCheckBox>

#include <cstdint>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "parameter_edit_bit_vector_dlg.h"

namespace {

using editor_tests::clickOk;
using editor_tests::runModal;
using gui::CParameterEditBitVectorDlg;

// The boxes are found by their object names, "bit1" to "bit16", counted from 1, so box n stands
// for bit n - 1. A number outside that range finds nothing and gives null, which the callers do
// not check.
QCheckBox* box(QDialog& dlg, int number)
{
    return dlg.findChild<QCheckBox*>(QString("bit%1").arg(number));
}

class BitVectorEditorTest : public editor_tests::EditorTest {};

TEST_F(BitVectorEditorTest, TheMaximumDecidesWhichBoxesAreOffered)
{
    // The offer grows in steps of 4, 8 and 16 boxes. 127 still gives 4 and 128 gives 8; 255 still
    // gives 8 and 256 gives 16. A negative maximum falls back to 4.
    const struct {
        int maximum;
        int offered; // boxes 1 to this one are enabled, the rest not
    } cases[] = {{15, 4}, {127, 4}, {128, 8}, {255, 8}, {256, 16}, {65535, 16}, {-1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        CParameterEditBitVectorDlg dlg;
        // 5 is binary 101, so boxes 1 and 3 open ticked and box 2 clear.
        dlg.setValue(5);
        dlg.setMaximum(c.maximum);
        runModal(dlg, [&] {
            for (int number = 1; number <= 16; ++number)
                EXPECT_EQ(box(dlg, number)->isEnabled(), number <= c.offered) << "box " << number;
            EXPECT_EQ(box(dlg, 1)->checkState(), Qt::Checked);
            EXPECT_EQ(box(dlg, 2)->checkState(), Qt::Unchecked);
            EXPECT_EQ(box(dlg, 3)->checkState(), Qt::Checked);
            dlg.reject();
        });
    }
}

TEST_F(BitVectorEditorTest, OkSumsTheTickedBoxesAndKeepsTheHighBits)
{
    // Box 2 adds 2, so 0x12340005 becomes 0x12340007 and the upper half, which has no boxes, is
    // kept. Clearing box 16 of -1 removes 0x8000 and gives 0xFFFF7FFF; the cast is there because
    // that constant is too large for a signed 32-bit value.
    const struct {
        const char* name;
        std::int32_t value;
        std::vector<int> clicked;
        std::int32_t handed;
    } cases[] = {
        {"box 2 ticked", 0x12340005, {2}, 0x12340007},
        {"box 1 cleared", 5, {1}, 4},
        {"ticked twice", 0, {16, 16}, 0},
        {"box 16 on a negative value", -1, {16}, static_cast<std::int32_t>(0xFFFF7FFFU)},
        {"nothing clicked", 0x00ABCDEF, {}, 0x00ABCDEF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CParameterEditBitVectorDlg dlg;
        dlg.setValue(c.value);
        dlg.setMaximum(65535);
        const int result = runModal(dlg, [&] {
            for (const int number : c.clicked)
                QTest::mouseClick(box(dlg, number), Qt::LeftButton);
            // One picture is enough, so only the first row saves it.
            if (std::string(c.name) == "box 2 ticked") {
                EXPECT_FALSE(testing_support::saveScreenshot(&dlg, "parameter_edit_bit_vector_dlg").isEmpty());
            }
            clickOk(dlg);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(dlg.getValue(), c.handed);
        // The text is the signed decimal form, so the row with box 16 on -1 expects "-32769".
        EXPECT_EQ(dlg.getValueText(), std::to_string(c.handed));
    }
}

// The half-ticked state marks a set bit that cannot be edited. Mouse and keyboard are both tried,
// since either would normally toggle a check box.
TEST_F(BitVectorEditorTest, ReadOnlyShowsSetBitsHalfTickedAndIgnoresClicks)
{
    CParameterEditBitVectorDlg dlg;
    dlg.setValue(5);
    dlg.setMaximum(255);
    dlg.setReadOnly(true);
    const int result = runModal(dlg, [&] {
        EXPECT_EQ(box(dlg, 1)->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(box(dlg, 3)->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(box(dlg, 1), Qt::LeftButton);
        QTest::mouseClick(box(dlg, 2), Qt::LeftButton);
        // The box takes the focus before the space key is sent to it.
        box(dlg, 2)->setFocus();
        QTest::keyClick(box(dlg, 2), Qt::Key_Space);
        EXPECT_EQ(box(dlg, 1)->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(box(dlg, 2)->checkState(), Qt::Unchecked);
        clickOk(dlg);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.getValueText(), "5");
}

TEST_F(BitVectorEditorTest, CancelAndEscapeHandNothingBack)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        CParameterEditBitVectorDlg dlg;
        dlg.setValue(5);
        dlg.setMaximum(255);
        const int result = runModal(dlg, [&] {
            // Box 2 would turn 5 into 7, so an unchanged "5" shows that the edit was dropped.
            QTest::mouseClick(box(dlg, 2), Qt::LeftButton);
            // The check box has no use for Escape, so Qt passes the key on to the dialog, which
            // rejects itself.
            if (escape)
                QTest::keyClick(box(dlg, 2), Qt::Key_Escape);
            else
                QTest::mouseClick(editor_tests::cancelButton(dlg), Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(dlg.getValueText(), "5");
    }
}

} // namespace
