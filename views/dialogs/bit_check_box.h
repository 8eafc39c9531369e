#pragma once

#include <QCheckBox>

namespace gui {

/// A check box for one bit: a click turns a ticked box off and a clear one
/// on, never to the third state; a box in the third state (a set bit shown
/// read-only) stays as it is, and a read-only box ignores clicks.
class CBitCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CBitCheckBox(const QString& text, QWidget* pParent = nullptr);

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    void nextCheckState() override;

private:
    bool m_readOnly = false;
};

} // namespace gui
