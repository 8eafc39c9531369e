/*
 * Paints a read-only page of captions and values that describe the drive behind a project folder.
 * createView binds the folder, getLines turns its persona descriptor into text pairs, and
 * paintEvent draws them in two columns, with valueX placing the second. Nothing is cached: each
 * repaint reads the descriptor again. Without a folder only the title appears.
 */
#include "project_drive_folder_window.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"
#include "project_drive_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr const char* kNone = "None";

// The minor number gets at least two digits: 3 and 7 give "3.07", 3 and 12 give "3.12". The buffer
// holds 15 characters, and snprintf cuts anything longer.
std::string versionText(int major, int minor)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%.02d", major, minor);
    return text;
}

QFont pageFont(int pixelSize, bool bold, bool italic)
{
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

CProjectDriveFolderWindow::CProjectDriveFolderWindow()
{
    setObjectName("deviceFolderWindow");
    setFocusPolicy(Qt::NoFocus);
    // paintEvent draws only text, so Qt has to fill the background first.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QWidget* CProjectDriveFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    // The class name check is what makes the static_cast below valid. It throws before the bound
    // folder or the parent changes.
    if (folder == nullptr || folder->getClassName() != CProjectDriveFolder::kClassName)
        throw std::logic_error("Invalid folder passed to updateView");
    folder_ = static_cast<CProjectDriveFolder*>(folder);
    setParent(parent);
    return this;
}

std::vector<std::pair<std::string, std::string>> CProjectDriveFolderWindow::getLines() const
{
    if (folder_ == nullptr)
        return {};
    const persona::CFlowMeterPersonaDescriptor descriptor = folder_->getPersona().getDescriptor();
    const std::string& optionName = descriptor.getOptionModuleName();
    // An empty name and "None" both mean no option module; both option lines then read "None" and
    // the version numbers are ignored.
    const bool noOption = optionName.empty() || optionName == kNone;
    return {
        {loadResourceString(str::kManufacturerName), descriptor.getManufacturerName()},
        {loadResourceString(str::kDeviceName), descriptor.getDeviceName()},
        {loadResourceString(str::kDeviceVersion),
         versionText(descriptor.getDeviceVersionMajor(), descriptor.getDeviceVersionMinor())},
        {loadResourceString(str::kOptionNameText), noOption ? kNone : optionName},
        {loadResourceString(str::kOptionalModuleVersion),
         noOption ? kNone
                  : versionText(descriptor.getOptionModuleVersionMajor(), descriptor.getOptionModuleVersionMinor())},
    };
}

// Widens the value column when a translated caption would run into it: a caption 180 pixels wide
// puts the values at kLabelX + 190 or further right. The font measured here must stay the label
// font of paintEvent, or the gap no longer holds.
int CProjectDriveFolderWindow::valueX() const
{
    constexpr int kGap = 10;
    const QFontMetrics labelMetrics(pageFont(20, false, true));
    int x = kValueX;
    for (const auto& line : getLines())
        x = std::max(x, kLabelX + labelMetrics.horizontalAdvance(QString::fromStdString(line.first)) + kGap);
    return x;
}

void CProjectDriveFolderWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont title = pageFont(30, true, true);
    const QFont label = pageFont(20, false, true);
    const QFont value = pageFont(20, true, false);

    painter.setFont(title);
    painter.drawText(QPoint(kLabelX, 10 + QFontMetrics(title).ascent()), "Device Info:");

    const QFontMetrics labelMetrics(label);
    const int step = labelMetrics.height() + 16;
    const int x = valueX();
    // y is the top of a line while drawText expects the baseline, so each text adds the ascent of
    // its own font.
    int y = kFirstLineY;
    for (const auto& [caption, text] : getLines()) {
        painter.setFont(label);
        painter.drawText(QPoint(kLabelX, y + labelMetrics.ascent()), QString::fromStdString(caption));
        painter.setFont(value);
        painter.drawText(QPoint(x, y + QFontMetrics(value).ascent()), QString::fromStdString(text));
        y += step;
    }
}

} // namespace gui
