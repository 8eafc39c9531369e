#pragma once

// What the tests of the new-meter dialog and command share: a description
// directory of their own named in the program's settings, and the clicks and
// keys that drive the dialog.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_ids.h"
#include "command_target.h"
#include "document.h"
#include "document_shell.h"
#include "flow_meter_persona_manager.h"
#include "new_flow_meter_command.h"
#include "new_flow_meter_dlg.h"
#include "new_folder_visitor.h"

namespace new_meter_test {

/// The description directory setting for the test's lifetime; removed again
/// at its end.
class DescriptionsSetting {
public:
    explicit DescriptionsSetting(const std::string& directory) { set(directory); }
    DescriptionsSetting() = default;
    ~DescriptionsSetting() { QSettings("VORLUND", "Calvora").remove("1.0"); }
    DescriptionsSetting(const DescriptionsSetting&) = delete;
    DescriptionsSetting& operator=(const DescriptionsSetting&) = delete;

    static void set(const std::string& directory)
    {
        QSettings("VORLUND", "Calvora").setValue("1.0/DeviceDescriptionsDirectory", QString::fromStdString(directory));
    }
};

/// A temporary description directory.
class DescriptionFolder {
public:
    DescriptionFolder() { EXPECT_TRUE(dir_.isValid()); }
    std::string path() const { return dir_.path().toStdString(); }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path() + "/" + name, std::ios::binary) << text;
    }
    /// Copies a sample description of share/descriptions.
    void copySample(const std::string& name) const
    {
        std::filesystem::copy_file(std::string(CALVORA_SOURCE_DIR) + "/share/descriptions/" + name,
                                   path() + "/" + name);
    }

private:
    QTemporaryDir dir_;
};

inline QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i));
    return items;
}

inline void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

/// Types the name into the (emptied) name field and presses OK.
inline void nameAndOk(gui::CNewFlowMeterDlg& dialog, const QString& name)
{
    dialog.nameEdit()->clear();
    QTest::keyClicks(dialog.nameEdit(), name);
    clickButton(&dialog, QDialogButtonBox::Ok);
}

inline gui::CNewFlowMeterDlg& asDialog(QWidget* modal)
{
    auto* dialog = qobject_cast<gui::CNewFlowMeterDlg*>(modal);
    EXPECT_NE(dialog, nullptr);
    return *dialog;
}

// The shell's part: the command over the test's persona manager.
class MeterShell : public gui::IDocumentShell {
public:
    void runFileNew() override { ADD_FAILURE() << "File New not expected"; }
    void showDeviceAliases(gui::IFolder&) override { ADD_FAILURE() << "aliases not expected"; }
    void runNewFlowMeter() override { gui::runNewFlowMeterCommand(gui::getDocument(), personas); }
    persona::CFlowMeterPersonaManager personas;
};

// The main window's part of the chain: it enables what the current folder's
// New popup offers; the document runs it.
class NewPopupOffer : public gui::ICommandTarget {
public:
    bool onCommand(gui::CommandId) override { return false; }
    bool onUpdateCommand(gui::CommandId id, gui::CCommandState& state) override
    {
        gui::IFolder* folder = gui::getDocument().getFolderTree().getCurrentFolder();
        if (folder == nullptr || id != gui::cmd::kNewFlowMeter)
            return false;
        gui::CNewFolderVisitor visitor;
        folder->accept(visitor);
        bool offered = false;
        for (const gui::CMenuItem& item : visitor.getPopup())
            offered = offered || (!item.separator && item.id == id);
        state.enable(offered && !visitor.isNewGreyed());
        return true;
    }
};

} // namespace new_meter_test
