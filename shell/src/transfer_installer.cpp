/*
 * Ties a document to the transfer machinery for the installer's lifetime: the constructor
 * registers the pump, the progress window factory and both visitors and attaches to the folder
 * tree, and the destructor undoes it.
 */
#include "transfer_installer.h"

#include "document.h"
#include "message_selection_change_folder.h"
#include "progress_dlg.h"
#include "progress_window.h"
#include "qt_transfer_pump.h"
#include "read_parameter_visitor.h"
#include "transfer_pump.h"
#include "write_parameter_visitor.h"

namespace gui {

CTransferInstaller::CTransferInstaller(CQuenfoldDoc& document, QWidget* owner)
    : document_(document), pump_(std::make_unique<CQtTransferPump>())
{
    setTransferPump(pump_.get());
    setProgressWindowFactory(CProgressDlg::factoryFor(owner));
    document_.setReadVisitor(std::make_unique<CReadParameterVisitor>());
    document_.setWriteVisitor(
        std::make_unique<CWriteParameterVisitor>([&document] { return document.getWriteOption(); }));
    document_.getFolderTree().attach(this);
    // No selection message has come yet, so the first visit is made here.
    document_.visitFolder(document_.getFolderTree().getCurrentFolder());
}

CTransferInstaller::~CTransferInstaller()
{
    document_.getFolderTree().detach(this);
    document_.setReadVisitor(nullptr);
    document_.setWriteVisitor(nullptr);
    setProgressWindowFactory(nullptr);
    // A pump that someone else has registered meanwhile stays; only this object's own is taken
    // out, before pump_ frees it.
    if (getTransferPump() == pump_.get())
        setTransferPump(nullptr);
}

void CTransferInstaller::update(const IMessage& message)
{
    // The visitors offer their commands for the folder they visited last.
    if (dynamic_cast<const CMessageSelectionChangeFolder*>(&message) != nullptr)
        document_.visitFolder(document_.getFolderTree().getCurrentFolder());
}

} // namespace gui
