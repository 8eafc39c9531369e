/*
 * Holds an ordered list of parameters together with the columns, filter and group flags used to
 * show them. Selections leave through the shared clipboard, and pasteFromClipboard turns the
 * outcome of a paste into a refresh, a message or an exception. storeRecord and loadRecord must
 * agree field by field, since the record is read purely by position. Copying and loading both fill
 * the folder with proxies, and both build the new list completely before they touch the folder.
 */
#include "parameter_folder.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "custom_parameter_folder.h"
#include "document_modified.h"
#include "drive_folder.h"
#include "folder_record.h"
#include "parameter_proxy.h"
#include "record_io.h"
#include "message_service.h"
#include "setup_value_paste.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

constexpr const char* kIdProperty = "ID";
// Only the parameter folders the user makes take pasted parameters.
constexpr const char* kNowhereToPaste = "Parameters cannot be pasted into this folder. Paste them into a parameter "
                                        "folder of your own below a meter (New > Parameter Folder).";

// The "ID" a proxy stands for; a real parameter's own "ID" text. Unreadable
// texts count as empty, so a search never throws.
std::string idOf(const IParameter& parameter)
{
    // Tested first, so a proxy is answered from the ID it carries and not through a property
    // lookup.
    if (const auto* proxy = dynamic_cast<const CParameterProxy*>(&parameter))
        return proxy->getId();
    try {
        const CProperty* found = parameter.findProperty(kIdProperty);
        return found == nullptr ? std::string() : found->getStringIn(applicationLocale());
    } catch (const std::exception&) {
        return {};
    }
}

// Smallest size of one stored shown flag ("0" TAB) and of one proxy record
// (two empty texts).
constexpr std::size_t kMinFlagBytes = 2;
constexpr std::size_t kMinProxyBytes = 2;

} // namespace

CParameterFolder::CParameterFolder()
{
    // Gives getCommandHandler a non-null result from the start, also in folders that set no
    // handler of their own.
    setCommandHandler(std::make_unique<CNullCommandHandler>());
}

CParameterFolder::~CParameterFolder() = default;

// The list holds pointers, so the reference stays valid while other parameters are added, until
// this one is removed.
IParameter& CParameterFolder::getParameter(std::size_t index) const
{
    if (index >= parameters_.size())
        throw std::out_of_range("CParameterFolder::getParameter -- index out of range");
    return *parameters_[index];
}

// Throws when the ID is absent; hasParameterID is the way to ask without an exception.
IParameter& CParameterFolder::findParameterID(const std::string& id) const
{
    const int index = hasParameterID(id);
    if (index < 0)
        throw std::range_error("CParameterFolder::findParameterID -- Parameter ID not found");
    return *parameters_[static_cast<std::size_t>(index)];
}

// Gives the index of the first match, or -1. Parameters with a missing or unreadable ID count as
// empty, so searching for an empty ID finds the first of those.
int CParameterFolder::hasParameterID(const std::string& id) const
{
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (idOf(*parameters_[i]) == id)
            return static_cast<int>(i);
    return -1;
}

void CParameterFolder::addParameter(std::unique_ptr<IParameter> parameter)
{
    if (parameter == nullptr)
        throw std::invalid_argument("CParameterFolder::addParameter -- no parameter");
    parameters_.push_back(std::move(parameter));
}

// The indexes must be ascending and without duplicates, as the list is walked once beside them:
// {3, 1} would remove only 3. For the same reason checking the last index covers them all.
void CParameterFolder::removeParameters(const std::vector<std::size_t>& indexes)
{
    if (!indexes.empty() && indexes.back() >= parameters_.size())
        throw std::out_of_range("CParameterFolder::removeParameters -- index past the end");
    std::size_t kept = 0;
    auto doomed = indexes.begin();
    for (std::size_t index = 0; index < parameters_.size(); ++index) {
        if (doomed != indexes.end() && *doomed == index) {
            ++doomed;
            continue;
        }
        // Closes the gaps in order: removing {1, 3} from five parameters moves 0, 2 and 4 into
        // slots 0, 1 and 2. Before the first removal a pointer is moved onto itself, which leaves
        // it unchanged.
        parameters_[kept++] = std::move(parameters_[index]);
    }
    // Cuts off the slots left over at the end, along with any removed parameter that was not
    // overwritten.
    parameters_.resize(kept);
}

bool CParameterFolder::isGroupShown(int group)
{
    // A group asked for the first time is entered as shown, which is why this method cannot be
    // const. emplace leaves an existing flag as it is.
    return groupShown_.emplace(group, true).first->second;
}

void CParameterFolder::setGroupShown(int group, bool shown)
{
    groupShown_[group] = shown;
}

void CParameterFolder::setParameterGroup(const persona::CParameterGroup& group)
{
    group_ = group;
}

// Goes down through child folders that are parameter folders themselves; anything below another
// kind of child is not reached.
void CParameterFolder::renameAlias(const std::string& alias)
{
    for (auto& parameter : parameters_)
        if (auto* proxy = dynamic_cast<CParameterProxy*>(parameter.get()))
            proxy->renameAlias(alias);
    for (IFolder* child : getChildren())
        if (auto* folder = dynamic_cast<CParameterFolder*>(child))
            folder->renameAlias(alias);
}

// Returns the nearest drive folder, going upwards from this folder. It throws when there is none,
// as for a folder not yet attached to a meter.
CDriveFolder& CParameterFolder::getPersonaDescriptor() const
{
    for (const IFolder* folder = this; folder != nullptr; folder = folder->getParent())
        if (const auto* device = dynamic_cast<const CDriveFolder*>(folder))
            return const_cast<CDriveFolder&>(*device);
    throw std::logic_error("CParameterFolder::getPersonaDescriptor -- cannot locate a drive folder");
}

void CParameterFolder::copySelection(const IGridSelection& grid, const CGridRowMap& rows)
{
    // The old clipboard content is gone from here on, even if the selection adds nothing. The cast
    // below relies on the container just put in.
    copyPasteClipboard().replace(std::make_unique<CCopyPasteParameterContainer>());
    auto& container = static_cast<CCopyPasteParameterContainer&>(*copyPasteClipboard().getContainer());
    container.addGridSelection(grid, [&rows](int row) { return rows.parameterOf(row); });
}

IParameter& CParameterFolder::pasteParameters(const std::map<int, int>& setupMap, const std::set<int>& setups,
                                              IParameter& source, std::size_t index)
{
    // Looked up first, so an index out of range throws before any value is pasted.
    IParameter& target = getParameter(index);
    pasteSetupValues(setupMap, setups, source, target, applicationLocale());
    return target;
}

// Pastes nothing. pasteFromClipboard reports such an outcome as an error if parameters had been
// copied.
ParameterPasteOutcome CParameterFolder::pasteClipboardValues()
{
    return {};
}

void CParameterFolder::pasteFromClipboard(IRefreshableView& view)
{
    ParameterPasteOutcome outcome = pasteClipboardValues();
    const auto* copied = dynamic_cast<CCopyPasteParameterContainer*>(copyPasteClipboard().getContainer());
    if (!outcome.pasted && copied != nullptr && !copied->getEntries().empty())
        throw std::runtime_error(kNowhereToPaste);
    // Marking and refreshing come before the exceptions below, because a paste that stopped part
    // way may already have changed values.
    if (outcome.changedProject())
        markDocumentModified();
    if (outcome.pasted)
        view.refreshView();
    // Values matched by number across meter types: the closing line says so,
    // under the reason a paste stopped or on its own.
    const std::string foreign =
        outcome.fromDeviceType.empty()
            ? std::string()
            : formatResourceString(str::kPastedAcrossDeviceTypes, {outcome.fromDeviceType, outcome.intoDeviceType});
    // A refusal takes precedence over an error text. Both carry the line about different meter
    // types with them, so it is not shown separately.
    if (outcome.refusal)
        throw CSetupValueRefused(std::move(*outcome.refusal), foreign);
    if (!outcome.error.empty())
        throw std::runtime_error(foreign.empty() ? outcome.error : outcome.error + "\n" + foreign);
    if (!foreign.empty())
        showMessage(foreign, MessageIcon::Information);
}

void CParameterFolder::shallowCopy(const IFolder& source)
{
    // The source must be exactly a custom parameter folder; a class derived from it is refused
    // too.
    if (typeid(source) != typeid(CCustomParameterFolder))
        throw std::logic_error("CParameterFolder::shallowCopy -- Invalid folder type argument");
    const auto& other = static_cast<const CParameterFolder&>(source);
    ParameterList copies;
    for (const auto& parameter : other.parameters_) {
        // A proxy is copied by its texts, so a meter that cannot be found now
        // does not stop the copy.
        if (const auto* sourceProxy = dynamic_cast<const CParameterProxy*>(parameter.get()))
            copies.push_back(std::make_unique<CParameterProxy>(*sourceProxy));
        else
            copies.push_back(std::make_unique<CParameterProxy>(*parameter));
    }
    // The first change to this folder. An exception while the proxies were being made has left it
    // as it was.
    copyFolderData(source);
    columns_ = other.columns_;
    parameters_ = std::move(copies);
    filterMode_ = other.filterMode_;
    groupShown_ = other.groupShown_;
}

// withFilterActive must have the same value when the record is loaded, as nothing in the record
// tells whether that field is there.
void CParameterFolder::storeRecord(std::ostream& os, const std::locale& loc, bool withFilterActive)
{
    storeFolderRecordHead(os, *this);
    writeIntField(os, filterMode_);
    if (withFilterActive)
        writeBoolField(os, filterActive_);
    // Every group in the map must be covered, or a hidden group past the
    // map's size would be lost; groups the map lacks are stored as shown.
    int count = static_cast<int>(groupShown_.size());
    // The map is sorted, so its last key is the highest group. Flags for groups 0 and 4 alone give
    // a count of 5, not 2.
    if (!groupShown_.empty())
        count = std::max(count, groupShown_.rbegin()->first + 1);
    writeIntField(os, count);
    // Flags are written without their group numbers, so gaps must be filled. isGroupShown does
    // this and also enters the missing groups into the map.
    for (int group = 0; group < count; ++group)
        writeBoolField(os, isGroupShown(group));
    columns_.store(os, loc);
    writeUIntField(os, parameters_.size());
    // loadRecord reads each entry back as a CParameterProxy, so what store writes here has to be
    // in that form.
    for (auto& parameter : parameters_)
        parameter->store(os, loc);
    group_.store(os, loc);
}

void CParameterFolder::loadRecord(std::istream& is, const std::locale& loc, bool withFilterActive,
                                  std::string_view owner)
{
    const FolderRecordHead head = loadFolderRecordHead(is, owner);
    const int filterMode = readIntField(is, owner);
    // When the record lacks this field, the folder keeps its present value.
    const bool filterActive = withFilterActive ? readIntField(is, owner) != 0 : filterActive_;
    std::map<int, bool> groupShown;
    const std::uint32_t flagCount = readCountField(is, owner, kMinFlagBytes);
    for (std::uint32_t group = 0; group < flagCount; ++group)
        groupShown[static_cast<int>(group)] = readIntField(is, owner) != 0;
    CColumnManager columns;
    columns.load(is, loc);
    ParameterList proxies;
    const std::uint32_t proxyCount = readCountField(is, owner, kMinProxyBytes);
    for (std::uint32_t i = 0; i < proxyCount; ++i) {
        auto proxy = std::make_unique<CParameterProxy>();
        proxy->load(is, loc);
        proxies.push_back(std::move(proxy));
    }
    persona::CParameterGroup group(-1);
    group.load(is, loc);

    // Everything has been read by now. An exception further up leaves the folder unchanged, so new
    // reads belong above this line. The qualified call uses the base setName even if a derived
    // class overrides it.
    IFolder::setName(head.name);
    setExpanded(head.expanded);
    filterMode_ = filterMode;
    filterActive_ = filterActive;
    groupShown_ = std::move(groupShown);
    columns_ = std::move(columns);
    parameters_ = std::move(proxies);
    group_ = std::move(group);
}

} // namespace gui
