#pragma once

#include <memory>

#include "ifolder_tree_observer.h"

class QWidget;

namespace gui {

class CQtTransferPump;
class CQuenfoldDoc;

/// Puts "Read from Device", "Read value limits" and "Write to Device" into
/// the program: the read and write visitors join the document's chain (the
/// write visitor follows the document's write option), the Qt transfer pump
/// and the progress dialog owned by the main window are installed, and the
/// visitors visit the current folder whenever the selection changes. The
/// destructor takes all of it out again; it must run while the document
/// still lives.
class CTransferInstaller : public IFolderTreeObserver {
public:
    CTransferInstaller(CQuenfoldDoc& document, QWidget* owner);
    ~CTransferInstaller() override;
    CTransferInstaller(const CTransferInstaller&) = delete;
    CTransferInstaller& operator=(const CTransferInstaller&) = delete;

    void update(const IMessage& message) override;

    CQtTransferPump& pump() { return *pump_; }

private:
    CQuenfoldDoc& document_;
    std::unique_ptr<CQtTransferPump> pump_;
};

} // namespace gui
