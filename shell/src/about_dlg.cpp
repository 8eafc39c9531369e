/*
 * Builds a fixed-size dialog entirely in its constructor: a logo beside a column of text lines,
 * with an OK button below that accepts the dialog. The text lines come from one helper, so they
 * share a plain-text format and can be found by object name. The version line joins a string
 * resource with a constant.
 */
#include "about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "shell_images.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

QLabel* line(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Qt would otherwise guess the format and could read a text that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QString CAboutDlg::versionLine()
{
    return QString::fromStdString(loadResourceString(str::kVersionTextId)) + ' ' + kVersion;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    initShellImages();
    setWindowTitle("About Calvora");
    setObjectName("aboutDialog");

    auto* logo = new QLabel(this);
    logo->setObjectName("logo");
    logo->setPixmap(QPixmap(":/shell/about_logo.png"));
    logo->setFixedSize(128, 157);

    version_ = line(versionLine(), this, "version");
    QFont bold = version_->font();
    bold.setBold(true);
    version_->setFont(bold);

    auto* texts = new QVBoxLayout;
    texts->addWidget(version_);
    texts->addWidget(line("Made by the Calvora developers", this, "maker"));
    texts->addWidget(line("Free to use and to share under the terms of its licence.", this, "legal"));
    texts->addWidget(line("https://calvora.example.org", this, "homePage"));
    texts->addSpacing(12);
    texts->addWidget(line("Updates:", this, "updates"));
    // The text of a label shows an ampersand as it stands.
    texts->addWidget(line("Navigate to: Tools & Downloads", this, "navigate"));
    texts->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(logo, 0, Qt::AlignTop);
    body->addSpacing(12);
    body->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // Fixed last, because the size hint takes in the logo, texts and button only once the layouts
    // hold them.
    setFixedSize(sizeHint());
}

} // namespace gui
