#pragma once

#include <cstddef>
#include <istream>
#include <locale>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "column_manager.h"
#include "grid_row_map.h"
#include "grid_selection.h"
#include "ifolder.h"
#include "iparameter.h"
#include "parameter_group.h"
#include "parameter_paste_outcome.h"
#include "refreshable_view.h"

namespace gui {

class CDriveFolder;

/// A folder that shows a selection of a meter's parameters in a grid. It
/// holds no values itself: its parameters are proxies (CParameterProxy) that
/// name a device folder by path and a parameter by "ID", so every value lives
/// once, in the device folder. The folder also keeps what its grid shows: the
/// columns, the row filter and which parameter groups are shown.
///
/// The folder owns its proxies; deleting the folder never touches the
/// device's own parameters.
class CParameterFolder : public IFolder {
public:
    using ParameterList = std::vector<std::unique_ptr<IParameter>>;

    /// Filter modes of the grid's rows.
    static constexpr int kFilterReadOnly = 0;
    static constexpr int kFilterReadWrite = 1;
    static constexpr int kFilterChanged = 3;
    static constexpr int kFilterChangedFromFactory = 4;
    static constexpr int kFilterAll = 5;

    ~CParameterFolder() override;

    FolderIconIds getIconIds() const override { return {389, 395}; }

    const ParameterList& getParameterList() const { return parameters_; }
    /// The proxy at `index`; past the end throws std::out_of_range.
    IParameter& getParameter(std::size_t index) const;
    /// The first proxy whose "ID" text equals `id` byte for byte; none throws
    /// std::range_error "CParameterFolder::findParameterID -- Parameter ID not
    /// found".
    IParameter& findParameterID(const std::string& id) const;
    /// The index of the first proxy whose "ID" text equals `id`, or -1.
    /// Never throws: a proxy that cannot be resolved counts by its stored ID.
    int hasParameterID(const std::string& id) const;
    /// Appends; the folder owns the parameter from then on.
    void addParameter(std::unique_ptr<IParameter> parameter);
    /// Deletes the proxies at `indexes` (ascending, each once) in one pass;
    /// the others keep their order. An index past the end throws
    /// std::out_of_range before anything is deleted.
    void removeParameters(const std::vector<std::size_t>& indexes);

    void setFilterMode(int mode) { filterMode_ = mode; }
    int getFilterMode() const { return filterMode_; }
    void setFilterActive(bool active) { filterActive_ = active; }
    bool isFilterActive() const { return filterActive_; }

    /// Whether rows of `group` are shown. A group not yet in the map is
    /// entered as shown.
    bool isGroupShown(int group);
    void setGroupShown(int group, bool shown);

    /// Keeps the group this folder stands for (number -1: none).
    void setParameterGroup(const persona::CParameterGroup& group) override;
    const persona::CParameterGroup& getParameterGroup() const { return group_; }

    CColumnManager& getColumnManager() { return columns_; }
    const CColumnManager& getColumnManager() const { return columns_; }

    /// Gives every proxy of this folder, then of each parameter folder below,
    /// depth first, the device alias `alias`. The proxies find their
    /// parameter again on first use, so a device that cannot be reached yet
    /// does not stop the rename.
    void renameAlias(const std::string& alias);

    /// The nearest folder, this one first, walking up the parents, that is a
    /// device folder; none throws std::logic_error
    /// "CParameterFolder::getPersonaDescriptor -- cannot locate a drive
    /// folder".
    CDriveFolder& getPersonaDescriptor() const;

    /// Copy of grid rows: replaces the program's clipboard by a new parameter
    /// container and fills it from the grid's selection (see
    /// CCopyPasteParameterContainer::addGridSelection); each row's parameter
    /// is the device parameter the grid's row map names for it.
    void copySelection(const IGridSelection& grid, const CGridRowMap& rows);

    /// Copies the setups `setups` of `source` into the proxy at `index`
    /// through `setupMap` (pasteSetupValues, application locale) and returns
    /// that proxy. A refused value throws CSetupValueRefused (a
    /// std::range_error) and ends the paste there, the refused setup keeping
    /// its old value.
    IParameter& pasteParameters(const std::map<int, int>& setupMap, const std::set<int>& setups, IParameter& source,
                                std::size_t index);

    /// Pastes the program's clipboard into the folder and says what it did,
    /// stopping at a refused value (see ParameterPasteOutcome). Marks nothing
    /// and refreshes nothing: the caller does, for what was pasted. Here:
    /// nothing is pasted (a project parameter folder takes no paste).
    virtual ParameterPasteOutcome pasteClipboardValues();

    /// The paste command: pasteClipboardValues, then the document is marked
    /// modified when the project changed and `view` is refreshed when
    /// anything was pasted, also when the paste stopped at a refused value;
    /// such a stop then throws CSetupValueRefused (a std::range_error) whose
    /// text names the parameter and the refused text; another error that
    /// stopped it is thrown as std::runtime_error with its text. A folder
    /// that takes no paste while parameters are copied throws
    /// std::runtime_error with a text that says where they can be pasted.
    void pasteFromClipboard(IRefreshableView& view);

    /// Accepts exactly a CCustomParameterFolder, else std::logic_error
    /// "CParameterFolder::shallowCopy -- Invalid folder type argument" before
    /// any change. Copies name, expanded flag, columns, a proxy for each of
    /// the source's (alias and ID), the filter mode and the group-shown map;
    /// not the group and not the filter-active flag. Children are destroyed,
    /// the parent cleared.
    void shallowCopy(const IFolder& source) override;

protected:
    CParameterFolder();

    /// Writes the record: head, filter mode, filter active (when
    /// `withFilterActive`), the shown flags of groups 0 .. n-1 where n covers
    /// every group in the map, the column record, the proxies, the group.
    void storeRecord(std::ostream& os, const std::locale& loc, bool withFilterActive);
    /// Reads a record written by storeRecord into locals and commits it only
    /// when complete; a damaged record throws std::runtime_error
    /// "<owner>::load -- <reason>" and leaves the folder as it was.
    void loadRecord(std::istream& is, const std::locale& loc, bool withFilterActive, std::string_view owner);

private:
    persona::CParameterGroup group_{-1};
    CColumnManager columns_;
    int filterMode_ = kFilterAll;
    bool filterActive_ = false;
    std::map<int, bool> groupShown_;
    ParameterList parameters_;
};

} // namespace gui
