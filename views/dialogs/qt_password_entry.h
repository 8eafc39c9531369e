#pragma once

#include <QPointer>
#include <QWidget>

#include "password_entry.h"

namespace gui {

/// The program's password entry: the "Enter password" dialog over the given
/// window (the active window when it is gone or none was given), once per
/// question.
class CQtPasswordEntry : public IPasswordEntry {
public:
    explicit CQtPasswordEntry(QWidget* pParent = nullptr) : m_pParent(pParent) {}

    std::optional<std::string> askPassword(int maxLength) override;

private:
    QPointer<QWidget> m_pParent;
};

} // namespace gui
