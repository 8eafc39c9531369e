#pragma once

#include <vector>

#include "ifolder.h"
#include "receiver_handle.h"
#include "setup_parameter.h"

namespace gui {

/// The request lists (CProjectDriveFolder::getParameters) of the device
/// folders below `folder`, for reading (0) or writing (1): children that are
/// exactly device folders give their list, children that are exactly generic
/// folders are walked in turn, all others give nothing; in child order.
std::vector<CSetupParameter> collectDriveRequests(const IFolder& folder, int direction);

/// writeFactorySetup of every device folder below `folder`, walking into
/// generic folders as collectDriveRequests does.
void writeDriveFactorySetups(const IFolder& folder, comm::ReceiverHandle handle);

} // namespace gui
