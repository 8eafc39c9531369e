/*
 * Replaces the three-state click cycle of QCheckBox with a two-state one, while code can still set
 * the third state.
 */
#include "bit_check_box.h"

namespace gui {

CBitCheckBox::CBitCheckBox(const QString& text, QWidget* pParent) : QCheckBox(text, pParent)
{
    setTristate(true);
}

void CBitCheckBox::nextCheckState()
{
    if (m_readOnly || checkState() == Qt::PartiallyChecked)
        return;
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace gui
