/*
 * Walks a folder tree depth first and either gathers the setup requests of the project drives in
 * it or has those drives write their factory setup. Both walks go down through generic folders
 * only; a child of another class is passed over with its whole subtree.
 */
#include "drive_walks.h"

#include <typeinfo>

#include "generic_folder.h"
#include "project_drive_folder.h"

namespace gui {

std::vector<CSetupParameter> collectDriveRequests(const IFolder& folder, int direction)
{
    std::vector<CSetupParameter> requests;
    for (const IFolder* child : folder.getChildren()) {
        std::vector<CSetupParameter> part;
        // typeid matches the exact class, which is what makes the static_cast valid.
        if (typeid(*child) == typeid(CProjectDriveFolder))
            part = static_cast<const CProjectDriveFolder*>(child)->getParameters(direction);
        else if (typeid(*child) == typeid(CGenericFolder))
            part = collectDriveRequests(*child, direction);
        for (CSetupParameter& request : part)
            requests.push_back(std::move(request));
    }
    return requests;
}

void writeDriveFactorySetups(const IFolder& folder, comm::ReceiverHandle handle)
{
    for (const IFolder* child : folder.getChildren()) {
        if (typeid(*child) == typeid(CProjectDriveFolder))
            static_cast<const CProjectDriveFolder*>(child)->writeFactorySetup(handle);
        else if (typeid(*child) == typeid(CGenericFolder))
            writeDriveFactorySetups(*child, handle);
    }
}

} // namespace gui
