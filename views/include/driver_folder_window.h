#pragma once

#include "folder_list_window.h"
#include "message_receiver.h"
#include "receiver_handle.h"

namespace gui {

class IFieldbusDriverFolder;
class IFolder;

/// The page of a fieldbus driver folder: a details list headed
/// "Address/Device Type" and "Software Version" with one entry per device
/// the folder's last scan found ("3/Brisa Tarvo", "3.02"), filled anew on
/// every refresh (the folder refreshes the views with each result). It
/// offers "Scan Network".
class CDriverFolderWindow : public CFolderListWindow, public comm::CMessageReceiver {
public:
    CDriverFolderWindow();
    /// Withdraws the handle; touches no folder (see releaseFolder).
    ~CDriverFolderWindow() override;

    /// A null folder throws std::logic_error "CDriverFolderWindow::createView
    /// -- folder is NULL", one that is no driver folder "... -- folder
    /// invalid".
    QWidget* createView(QWidget* parent, IFolder* folder) override;
    void refreshView() override;
    void activate() override {}
    /// Stops a scan started for the window's handle and forgets the folder.
    void releaseFolder() override;
    /// The window shows no scan results: every message is ignored.
    void receive(const IMessage&) override {}

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;
    void onScanNetwork();

    comm::ReceiverHandle getReceiverHandle() const { return handle_; }

protected:
    bool onKey(int key) override;

private:
    comm::ReceiverHandle handle_;
    IFieldbusDriverFolder* folder_ = nullptr;
};

} // namespace gui
