/*
 * Offers filter modes as radio buttons and holds the chosen one in m_filterMode. Texts, kModes and
 * m_buttons belong together by index, so onFilterMode turns a button's index into its mode, and
 * setFilterMode finds the button for a mode.
 */
#include "parameter_filter_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gui {

CParameterFilterDlg::CParameterFilterDlg(QWidget* pParent) : QDialog(pParent), m_pGroups(new QListWidget)
{
    setWindowTitle("Parameter Filter");
    // Follows the order of kModes, and the loop reads one text for each of its entries; a mode
    // added or moved there needs the same change here.
    const char* const texts[] = {"Read Only", "Read && Write", "Changed Value", "Changed from Factory \nDefault",
                                 "All"};
    auto* modeBox = new QGroupBox("Filter By");
    auto* modeLayout = new QVBoxLayout(modeBox);
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        // "&&" is a literal ampersand in a button's text, as in the menus.
        m_buttons[i] = new QRadioButton(QString(texts[i]));
        m_buttons[i]->setObjectName(QString("mode%1").arg(kModes[i]));
        modeLayout->addWidget(m_buttons[i]);
        connect(m_buttons[i], &QRadioButton::clicked, this, [this, i] { onFilterMode(i); });
    }
    // The factory-default filter is not offered.
    m_buttons[3]->setEnabled(false);

    auto* groupBox = new QGroupBox("Filter By Group");
    m_pGroups->setObjectName("groups");
    auto* groupLayout = new QVBoxLayout(groupBox);
    groupLayout->addWidget(m_pGroups);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(modeBox);
    boxes->addWidget(groupBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CParameterFilterDlg::setFilterMode(int mode)
{
    // Stored even when kModes has no such mode; the buttons then stay as they were. setChecked
    // emits no clicked signal, so onFilterMode does not run from here.
    m_filterMode = mode;
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (kModes[i] == mode)
            m_buttons[i]->setChecked(true);
}

void CParameterFilterDlg::onFilterMode(std::size_t index)
{
    // Takes effect on the click itself, before OK or Cancel closes the dialog.
    m_filterMode = kModes[index];
}

} // namespace gui
