#pragma once

#include <QDialog>

class QLabel;

namespace gui {

/// The program's About box ("About Calvora"): its logo, the version line,
/// the maker's name, a legal notice, the home page and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    /// The version shown after the text of string 33058.
    static constexpr const char* kVersion = "1.0";

    explicit CAboutDlg(QWidget* parent = nullptr);

    /// "Calvora version 1.0".
    static QString versionLine();
    QLabel* versionLabel() const { return version_; }

private:
    QLabel* version_;
};

} // namespace gui
