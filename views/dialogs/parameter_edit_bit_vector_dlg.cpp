/*
 * Shows an integer as a grid of check boxes and folds the boxes back into the integer on OK. The
 * constructor builds the boxes once, disabled; initDialog sets their state from the value and the
 * maximum each time the dialog opens, and accept reads them back. In between the boxes alone hold
 * the edit, so getValue gives the old number until OK.
 */
#include "parameter_edit_bit_vector_dlg.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "bit_check_box.h"
#include "number_text.h"

namespace gui {

namespace {

constexpr int kBoxesPerRow = 4;
// Boxes 1-4 are always offered; 5-8 and 9-16 from these maxima on.
constexpr int kAlwaysOffered = 4;
constexpr int kSecondNibbleFrom = 128;
constexpr int kSecondByteFrom = 256;
constexpr std::uint32_t kEditedBits = 0xFFFFU;

// Boxes count from 0 here, so a maximum of 200 offers 0 to 7 and leaves 8 to 15 disabled.
bool offered(int box, std::int32_t maximum)
{
    if (box < kAlwaysOffered)
        return true;
    if (box < 8)
        return maximum >= kSecondNibbleFrom;
    return maximum >= kSecondByteFrom;
}

} // namespace

CParameterEditBitVectorDlg::CParameterEditBitVectorDlg(QWidget* pParent) : CParameterEditDlg("Edit Parameter", pParent)
{
    auto* grid = new QGridLayout;
    for (int bit = 0; bit < kBits; ++bit) {
        auto* box = new CBitCheckBox(QString("%1:").arg(bit + 1));
        box->setObjectName(QString("bit%1").arg(bit + 1));
        box->setEnabled(false);
        grid->addWidget(box, bit / kBoxesPerRow, bit % kBoxesPerRow);
        m_boxes[static_cast<std::size_t>(bit)] = box;
    }
    fieldLayout()->addLayout(grid);
}

void CParameterEditBitVectorDlg::initDialog()
{
    const auto bits = static_cast<std::uint32_t>(m_value);
    for (int bit = 0; bit < kBits; ++bit) {
        CBitCheckBox* box = m_boxes[static_cast<std::size_t>(bit)];
        const bool set = (bits >> bit) & 1U;
        box->setReadOnly(isReadOnly());
        box->setCheckState(!set ? Qt::Unchecked : isReadOnly() ? Qt::PartiallyChecked : Qt::Checked);
        box->setEnabled(offered(bit, m_maximum));
    }
}

std::string CParameterEditBitVectorDlg::getValueText() const
{
    return formatSigned(m_value);
}

void CParameterEditBitVectorDlg::accept()
{
    if (isReadOnly()) {
        QDialog::accept();
        return;
    }
    // Disabled boxes still carry the value's bits, so the loop puts those back too. With 0x12345
    // and box 2 ticked in addition, the result is 0x12347.
    std::uint32_t bits = static_cast<std::uint32_t>(m_value) & ~kEditedBits;
    for (int bit = 0; bit < kBits; ++bit)
        if (m_boxes[static_cast<std::size_t>(bit)]->checkState() != Qt::Unchecked)
            bits |= 1U << bit;
    m_value = static_cast<std::int32_t>(bits);
    QDialog::accept();
}

} // namespace gui
