// Parameter folders: records, request lists, copy and paste of grid rows,
// copies of custom folders, parents and aliases.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "custom_parameter_folder.h"
#include "device_transfer.h"
#include "generic_folder.h"
#include "locale_factory.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "setup_value_paste.h"
#include "setup_value_refused.h"
#include "table_grid_selection.h"

namespace project_test {
namespace {

using gui::CCustomParameterFolder;
using gui::CParameterFolder;
using gui::CParameterProxy;
using gui::CProjectDriveFolder;
using gui::CProjectParameterFolder;
using gui::IFolder;

// The alias that both proxies of kProjectFolderRecord carry.
const std::string kMeter = "\\root\\Project\\Meter 1";

// A project parameter folder with a group, a hidden group, columns and
// proxies; the meter it names need not exist.
const std::string kProjectFolderRecord = "CProjectParameterFolder\tFlow\t1\t3\t1\t"
                                         "2\t1\t0\t"
                                         "2\tID\tID\t1\tSetup 1\tSetup 1\t0\t"
                                         "2\t\\root\\Project\\Meter 1\t20\t\\root\\Project\\Meter 1\t21\t"
                                         "1\t2\tEnglish\tFlow\tGerman\tDurchfluss\t";

// A custom folder: no filter-active field, no group.
const std::string kCustomFolderRecord = "CCustomParameterFolder\tMy picks\t0\t5\t"
                                        "0\t"
                                        "1\tUnit\tUnit\t1\t"
                                        "1\t\\root\\Project\\Meter 2\t4\t"
                                        "-1\t0\t";

// Builds a folder from a stored record, whose first field is the class name. The classic locale
// reads numbers without any grouping of digits. If load throws, the exception goes on to the
// caller and the unique_ptr frees the folder.
template <class Folder>
std::unique_ptr<Folder> loaded(const std::string& record)
{
    auto folder = std::make_unique<Folder>();
    std::istringstream is(record);
    folder->load(is, std::locale::classic());
    return folder;
}

// An entry that is not a proxy throws std::bad_cast, so a test using this also checks the kind of
// the entry.
std::string proxyAlias(CParameterFolder& folder, std::size_t index)
{
    return dynamic_cast<CParameterProxy&>(folder.getParameter(index)).getAlias();
}

// Goes through the interface, so it reads a device's parameter and the copy inside a request
// alike.
std::string setup1(gui::IParameter& parameter)
{
    return parameter.getProperty("Setup 1", gui::applicationLocale()).getString();
}

// The fields in order are class, name, expanded, filter mode and filter active, then counted
// lists. "2 1 0" stands for two groups, the first shown and the second hidden. Two columns follow,
// each with two texts and a visible flag, then two proxies with path and ID. The end is group
// number 1 with two pairs of language and name.
TEST(ParameterFolderRecord, ProjectFolderGoldenBytesLoadAndStoreAgain)
{
    auto folder = loaded<CProjectParameterFolder>(kProjectFolderRecord);
    EXPECT_EQ(folder->getName(), "Flow");
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_EQ(folder->getFilterMode(), 3);
    EXPECT_TRUE(folder->isFilterActive());
    EXPECT_TRUE(folder->isGroupShown(0));
    EXPECT_FALSE(folder->isGroupShown(1));
    EXPECT_EQ(folder->getColumnManager().getColumnCount(), 2);
    EXPECT_EQ(folder->getColumnManager().getVisibleColumnCount(), 1);
    ASSERT_EQ(folder->getParameterList().size(), 2u);
    EXPECT_EQ(proxyAlias(*folder, 1), kMeter);
    EXPECT_EQ(dynamic_cast<CParameterProxy&>(folder->getParameter(1)).getId(), "21");
    EXPECT_EQ(folder->getParameterGroup().getNumber(), 1);
    // Loading resolves no proxy: the meter is not there, and saving keeps
    // what was read.
    EXPECT_EQ(storedRecord(*folder), kProjectFolderRecord);
}

// The count of groups follows the filter mode directly here. "-1 0" at the end is the number for
// no group, with no names.
TEST(ParameterFolderRecord, CustomFolderGoldenBytesLoadAndStoreAgain)
{
    auto folder = loaded<CCustomParameterFolder>(kCustomFolderRecord);
    EXPECT_EQ(folder->getName(), "My picks");
    EXPECT_FALSE(folder->isFilterActive());
    EXPECT_EQ(folder->getFilterMode(), 5);
    EXPECT_EQ(folder->getParameterGroup().getNumber(), -1);
    EXPECT_EQ(storedRecord(*folder), kCustomFolderRecord);

    // The filter-active flag is not part of a custom folder's record.
    folder->setFilterActive(true);
    EXPECT_EQ(storedRecord(*folder), kCustomFolderRecord);
}

// Hiding group 3 in an empty map makes the map four long and fills the places before it as shown,
// so the record holds "4 1 1 1 0".
TEST(ParameterFolderRecord, AHiddenGroupPastTheMapsSizeIsKept)
{
    CProjectParameterFolder folder;
    folder.setName("Outputs");
    folder.setGroupShown(3, false);
    const std::string record = storedRecord(folder);
    EXPECT_EQ(record, "CProjectParameterFolder\tOutputs\t0\t5\t0\t4\t1\t1\t1\t0\t0\t0\t-1\t0\t");
    auto back = loaded<CProjectParameterFolder>(record);
    EXPECT_FALSE(back->isGroupShown(3));
    EXPECT_TRUE(back->isGroupShown(2));
    EXPECT_EQ(storedRecord(*back), record);

    // A folder nobody has touched stores an empty group map: the three zeros before "-1" are its
    // groups, columns and proxies.
    CProjectParameterFolder empty;
    EXPECT_EQ(storedRecord(empty), "CProjectParameterFolder\t\t0\t5\t0\t0\t0\t0\t-1\t0\t");
}

TEST(ParameterFolderRecord, AGroupFolderTakesItsGroupsNameInTheApplicationLanguage)
{
    struct Case {
        std::string locale;
        std::string groupRecord;
        std::string expectedName;
    };
    const std::vector<Case> cases = {
        {"English", "1\t2\tEnglish\tFlow\tGerman\tDurchfluss\t", "Flow"},
        {"German", "1\t2\tEnglish\tFlow\tGerman\tDurchfluss\t", "Durchfluss"},
        // No name in the application's language: the stored name stays.
        {"English", "1\t1\tGerman\tDurchfluss\t", "Stored"},
        // Characters a folder name refuses are blanked.
        {"English", "4\t1\tEnglish\tIn\\Out\t", "In Out"},
        // No group: the stored name stays.
        {"German", "-1\t0\t", "Stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale + " " + c.groupRecord);
        // Has to be in force before load runs, because the folder picks its name from the group's
        // translations while loading.
        ApplicationLocaleScope locale(gui::makeLocale(c.locale));
        // After the stored name come expanded 0 and filter mode 5, filter active 0, and empty
        // lists of groups, columns and proxies. The custom record below has one zero fewer, for
        // the missing filter-active field.
        const std::string record = "CProjectParameterFolder\tStored\t0\t5\t0\t0\t0\t0\t" + c.groupRecord;
        EXPECT_EQ(loaded<CProjectParameterFolder>(record)->getName(), c.expectedName);
        const std::string custom = "CCustomParameterFolder\tStored\t0\t5\t0\t0\t0\t" + c.groupRecord;
        // A custom folder keeps its stored name, whatever group and language the case gives it.
        EXPECT_EQ(loaded<CCustomParameterFolder>(custom)->getName(), "Stored");
    }
}

// 70000 characters do not fit a 16-bit length, which would bring back 4464. The alias is the six
// characters of "\root\" and 1000 more.
TEST(ParameterFolderRecord, TextsOfAnyLengthRoundTrip)
{
    CCustomParameterFolder folder;
    folder.setName(std::string(70000, 'n'));
    folder.getColumnManager().createColumn(std::string(300, 'c'), std::string(5000, 'p'), true);
    auto proxy = std::make_unique<CParameterProxy>();
    proxy->renameAlias("\\root\\" + std::string(1000, 'm'));
    folder.addParameter(std::move(proxy));
    const std::string record = storedRecord(folder);
    auto back = loaded<CCustomParameterFolder>(record);
    EXPECT_EQ(back->getName().size(), 70000u);
    EXPECT_EQ(proxyAlias(*back, 0).size(), 1006u);
    EXPECT_EQ(storedRecord(*back), record);
}

TEST(ParameterFolderRecord, EveryCutOrDamageThrowsAndChangesNothing)
{
    // Takes every proper prefix of both records, from the empty string to the one that lacks just
    // the closing tab. The last field therefore needs its tab too, or the shortest cut would go
    // unnoticed.
    std::vector<std::string> damaged;
    for (const std::string* golden : {&kProjectFolderRecord, &kCustomFolderRecord})
        for (std::size_t length = 0; length < golden->size(); ++length)
            damaged.push_back(golden->substr(0, length));
    // Each of these has to end in std::runtime_error. The count of 4000000000 must not lead to a
    // matching allocation, as std::bad_alloc is not a runtime_error. In the last record a custom
    // folder reads "\a" and "1" as the first of 99999 proxies and "-1" and "0" as the second, and
    // then the text runs out.
    damaged.push_back("CProjectParameterFolder\tFlow\t1\tx\t1\t0\t0\t0\t-1\t0\t");             // letter in a number
    damaged.push_back("CProjectParameterFolder\tFlow\t1\t3\t1\t4000000000\t1\t0\t0\t-1\t0\t"); // absurd count
    damaged.push_back("CCustomParameterFolder\tFlow\t1\t3\t0\t0\t99999\t\\a\t1\t-1\t0\t");     // proxies past the end

    // Both kinds of folder get all the damaged records, those of the other kind included. One
    // pointer type serves for both, since the custom folder derives from the project folder.
    for (bool custom : {false, true}) {
        std::unique_ptr<CProjectParameterFolder> folder;
        if (custom)
            folder = loaded<CCustomParameterFolder>(kCustomFolderRecord);
        else
            folder = loaded<CProjectParameterFolder>(kProjectFolderRecord);
        // The folder's state before any failure. load must read a record to its end before it
        // changes the folder: a single field set early would show when the folder is stored again.
        const std::string before = storedRecord(*folder);
        for (const std::string& record : damaged) {
            std::istringstream is(record);
            EXPECT_THROW(folder->load(is, std::locale::classic()), std::runtime_error) << record;
            ASSERT_EQ(storedRecord(*folder), before) << record;
        }
    }
}

// The request matrix meter: every access code, shown and hidden, below and
// from 10000; its proxies set out in a folder of their own in a chosen order.
class RequestLists : public ::testing::Test {
protected:
    // As the expected lists show, IDs ending in 1 are shown and IDs ending in 2 are hidden. Those
    // ending in 01, 02 or a bare 1 or 2 can only be read, the tens read and written, the twenties
    // only written, and the thirties pass in both directions. The IDs from 10000 repeat this
    // pattern for the limits.
    void SetUp() override
    {
        meter_ = &p_.addMeter("\\root\\Project", "Matrix", "request_matrix.dsc");
        folder_ = dynamic_cast<CProjectParameterFolder*>(
            &p_.project.create(typeid(CProjectParameterFolder), "\\root\\Project\\Matrix", "Ordered"));
        for (const char* id : {"10001", "10002", "1", "2", "10011", "10012", "11", "12", "10021", "10022", "21", "22",
                               "10031", "10032", "31", "32"})
            folder_->addParameter(std::make_unique<CParameterProxy>(*meter_->findParameterID(id)));
    }

    // A request for each of the 16 proxies in folder order, whatever its access or hide flag. The
    // clone lives only until the end of the statement, so the request relies on holding a copy of
    // its own.
    std::vector<gui::CSetupParameter> everyParameterForSetup(int setup) const
    {
        std::vector<gui::CSetupParameter> requests;
        for (const auto& parameter : folder_->getParameterList())
            requests.emplace_back(*parameter->clone(), setup);
        return requests;
    }

    // Owns the meter and the folder that the two plain pointers below refer to.
    MeterProject p_;
    CProjectDriveFolder* meter_ = nullptr;
    CProjectParameterFolder* folder_ = nullptr;
};

using Ids = std::vector<std::string>;

// The plain lists drop hidden parameters and those the direction does not allow: "21" is missing
// from read and "1" from write. The "all" lists apply these rules only below 10000 and take every
// limit, hidden or not, so "10002" and "10022" are in both. The list of limits ends at the first
// proxy below 10000: "1" stands third, so only "10001" and "10002" come out, although more limits
// follow.
TEST_F(RequestLists, AccessHideAndLimitIdsDecideEachList)
{
    struct Case {
        const char* list;
        std::vector<gui::CSetupParameter> requests;
        Ids expected;
    };
    const std::vector<Case> cases = {
        {"read", folder_->collectParameters(false), Ids{"10001", "1", "10011", "11", "10031", "31"}},
        {"write", folder_->collectParameters(true), Ids{"10011", "11", "10021", "21", "10031", "31"}},
        {"visitors' read", folder_->getParameters(false), Ids{"10001", "1", "10011", "11", "10031", "31"}},
        {"all read", folder_->collectAllParameters(false),
         Ids{"10001", "10002", "1", "10011", "10012", "11", "10021", "10022", "10031", "10032", "31"}},
        {"all write", folder_->collectAllParameters(true),
         Ids{"10001", "10002", "10011", "10012", "11", "10021", "10022", "21", "10031", "10032", "31"}},
        {"limits", folder_->getValueLimitRequests(), Ids{"10001", "10002"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(c.requests), c.expected) << c.list;
        // No setup is passed to any of these calls; the requests are all for setup 1.
        for (const gui::CSetupParameter& request : c.requests)
            EXPECT_EQ(request.getSetup(), 1) << c.list;
    }
    // A request is a copy: changing the device's parameter does not reach it.
    std::vector<gui::CSetupParameter> read = folder_->collectParameters(false);
    // read[1] is the request for "1", as the list begins "10001", "1". The value is changed only
    // after the request was made.
    meter_->findParameterID("1")->getProperty("Setup 1", gui::applicationLocale()).setString("17");
    EXPECT_NE(setup1(read[1].getParameter()), "17");
}

// In "All Parameters" the eight limits stand before everything else, so all of them are taken.
// With "11" in front the run of limits ends before it starts, and the "10001" behind it is not
// looked for.
TEST_F(RequestLists, TheLimitListIsEmptyWhenTheFirstProxyIsNoLimit)
{
    const auto& all = p_.parameterFolder("\\root\\Project\\Matrix\\All Parameters");
    EXPECT_EQ(idsOf(all.getValueLimitRequests()),
              (Ids{"10001", "10002", "10011", "10012", "10021", "10022", "10031", "10032"}));
    CProjectParameterFolder smallFirst;
    smallFirst.addParameter(std::make_unique<CParameterProxy>(*meter_->findParameterID("11")));
    smallFirst.addParameter(std::make_unique<CParameterProxy>(*meter_->findParameterID("10001")));
    EXPECT_TRUE(smallFirst.getValueLimitRequests().empty());
}

// The requests go in for setup 3 and come out for setup 1. Unlike the "all" lists, this filter
// makes no exception for IDs from 10000: "10021" is dropped for reading just as "21" is.
TEST_F(RequestLists, FilterRequestsKeepsByDirectionAndHideAndResetsTheSetup)
{
    struct Case {
        bool forWrite;
        bool dropHidden;
        Ids expected;
    };
    const std::vector<Case> cases = {
        {false, false, Ids{"10001", "10002", "1", "2", "10011", "10012", "11", "12", "10031", "10032", "31", "32"}},
        {false, true, Ids{"10001", "1", "10011", "11", "10031", "31"}},
        {true, false, Ids{"10011", "10012", "11", "12", "10021", "10022", "21", "22", "10031", "10032", "31", "32"}},
        {true, true, Ids{"10011", "11", "10021", "21", "10031", "31"}},
    };
    for (const Case& c : cases) {
        const auto kept = CProjectParameterFolder::filterRequests(everyParameterForSetup(3), c.forWrite, c.dropHidden);
        EXPECT_EQ(idsOf(kept), c.expected) << c.forWrite << c.dropHidden;
        for (const gui::CSetupParameter& request : kept)
            EXPECT_EQ(request.getSetup(), 1);
    }
}

// Stands in for the device connection and notes each transfer as direction, address, receiver
// handle and number of requests. "read 5 9 6" is a read of six requests at address 5 for handle 9.
class TransferRecorder : public gui::IDeviceTransfer {
public:
    void readFromDevice(int address, comm::ReceiverHandle handle, std::vector<gui::CSetupParameter> requests) override
    {
        calls.push_back("read " + std::to_string(address) + " " + std::to_string(handle) + " " +
                        std::to_string(requests.size()));
    }
    void writeToDevice(int address, comm::ReceiverHandle handle, std::vector<gui::CSetupParameter> requests) override
    {
        calls.push_back("write " + std::to_string(address) + " " + std::to_string(handle) + " " +
                        std::to_string(requests.size()));
    }
    std::vector<std::string> calls;
};

// The address 5 is not passed by the test; it comes from the meter folder above. readAllParameters
// and writeAllParameters send the six shown parameters of their direction, while readParameters
// passes on its 16 requests unfiltered.
TEST_F(RequestLists, TransfersGoThroughTheDeviceFolderAboveOrFail)
{
    TransferRecorder recorder;
    gui::setDeviceTransfer(&recorder);
    folder_->readAllParameters(9);
    folder_->writeAllParameters(10);
    folder_->readParameters(11, everyParameterForSetup(1));
    // The recorder is a local object behind a process-wide pointer, so the pointer is cleared
    // before the recorder goes away.
    gui::setDeviceTransfer(nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"read 5 9 6", "write 5 10 6", "read 5 11 16"}));

    // A folder without a parent has no meter above it. The message of readAllParameters names
    // readParameters, because that is where the search for the meter fails.
    CProjectParameterFolder loose;
    try {
        loose.readAllParameters(1);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CProjectParameterFolder::readParameters -- No Project Drive could be found");
    }
    try {
        // An empty request list throws as well: having nothing to send does not excuse the missing
        // meter.
        loose.writeParameters(1, {});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CProjectParameterFolder::writeParameters -- No Project Drive could be found");
    }
    EXPECT_THROW(loose.writeFactorySetup(1), std::runtime_error);
    EXPECT_EQ(loose.getProjectDrive(), nullptr);
    EXPECT_EQ(folder_->getProjectDrive(), meter_);
}

// hasParameterID gives the position in the folder, or -1 if the ID is not there. "11" comes after
// 10001, 10002, 1, 2, 10011 and 10012, so its position is 6. IDs are compared as text, so "011" is
// a different one.
TEST_F(RequestLists, LookupsAndTheirErrors)
{
    EXPECT_EQ(folder_->hasParameterID("11"), 6);
    EXPECT_EQ(folder_->hasParameterID("011"), -1);
    // Compares addresses: the proxy leads to the meter's own parameter, not to a copy of it.
    EXPECT_EQ(&folder_->findParameterID("11").getParameter(), &meter_->findParameterID("11")->getParameter());
    try {
        folder_->findParameterID("99");
        ADD_FAILURE() << "no exception";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "CParameterFolder::findParameterID -- Parameter ID not found");
    }
    // The folder holds 16 proxies at positions 0 to 15, so 16 is the first position outside.
    EXPECT_THROW(folder_->getParameter(16), std::out_of_range);
    EXPECT_EQ(&folder_->getPersonaDescriptor(), meter_);
    try {
        // A temporary folder without a parent has no drive folder above it to act as the
        // descriptor.
        CCustomParameterFolder().getPersonaDescriptor();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CParameterFolder::getPersonaDescriptor -- cannot locate a drive folder");
    }
}

// Two meters of one description: rows are copied from the second meter's
// grid and pasted into a custom folder below the first.
class GridCopyAndPaste : public ::testing::Test {
protected:
    // Both meters have the same IDs, so only the alias and the values tell whether a paste went to
    // the first meter, above the target folder, or back to the second.
    void SetUp() override
    {
        first_ = &p_.addMeter("\\root\\Project", "First", "request_matrix.dsc");
        second_ = &p_.addMeter("\\root\\Project", "Second", "request_matrix.dsc");
        picks_ = dynamic_cast<CCustomParameterFolder*>(
            &p_.project.create(typeid(CCustomParameterFolder), "\\root\\Project\\First", "Picks"));
        source_ = &p_.parameterFolder("\\root\\Project\\Second\\All Parameters");
        // Values that differ from one another, so that a value pasted into the wrong parameter
        // would be noticed.
        value("Second", "11", "7");
        value("Second", "12", "8");
        value("Second", "1", "9");
        // The clipboard is shared by the whole process; what an earlier test left there would
        // otherwise be pasted here.
        gui::copyPasteClipboard().clear();
    }
    void TearDown() override { gui::copyPasteClipboard().clear(); }

    // Writes straight to the meter's own parameter, past any proxy. A number outside the limits
    // throws std::range_error but stays in the parameter, which the tests of refused values use to
    // get a bad value onto the clipboard.
    void value(const std::string& meter, const std::string& id, const std::string& text)
    {
        auto& device = dynamic_cast<CProjectDriveFolder&>(p_.folder("\\root\\Project\\" + meter));
        device.findParameterID(id)->getProperty("Setup 1", gui::applicationLocale()).setString(text);
    }
    std::string value(const std::string& meter, const std::string& id)
    {
        auto& device = dynamic_cast<CProjectDriveFolder&>(p_.folder("\\root\\Project\\" + meter));
        return setup1(*device.findParameterID(id));
    }

    // The source grid: ID, Name, Setup 1, Unit; rows for 11, 12 and 1.
    TableGridSelection grid() const
    {
        // Row 0 is the heading, so the parameters begin at row 1, and column 2 is the only setup
        // column.
        return TableGridSelection({{"ID", "Name", "Setup 1", "Unit"},
                                   {"11", "Access rw", "7", ""},
                                   {"12", "Access rw hidden", "8", ""},
                                   {"1", "Access r", "9", ""}});
    }

    // The source grid's row map: rows 1 to 3 show the entries 11, 12 and 1.
    gui::CGridRowMap rows() const
    {
        // Gives the grid's rows their entries, in the same order as grid(). An ID that the folder
        // does not hold would turn -1 into a huge index, and getParameter would throw instead of
        // mapping a wrong row.
        gui::CGridRowMap map;
        for (const char* id : {"11", "12", "1"}) {
            const auto index = static_cast<std::size_t>(source_->hasParameterID(id));
            gui::IParameter& entry = source_->getParameter(index);
            map.addRow(index, entry, &entry.getParameter());
        }
        return map;
    }

    // One text for each clipboard entry, the ID and then its setups: "12:1" is parameter 12 with
    // setup 1. A clipboard without a parameter container gives a text of its own, so it cannot
    // pass for a container that has no entries.
    std::vector<std::string> copied() const
    {
        std::vector<std::string> result;
        auto* container = dynamic_cast<gui::CCopyPasteParameterContainer*>(gui::copyPasteClipboard().getContainer());
        if (container == nullptr)
            return {"no parameter container"};
        for (const auto& entry : container->getEntries()) {
            std::string text = idOf(const_cast<gui::CParameter&>(entry.getParameter())) + ":";
            for (int setup : entry.getSetups())
                text += std::to_string(setup);
            result.push_back(text);
        }
        return result;
    }

    MeterProject p_;
    CProjectDriveFolder* first_ = nullptr;
    CProjectDriveFolder* second_ = nullptr;
    CCustomParameterFolder* picks_ = nullptr;
    CProjectParameterFolder* source_ = nullptr;
};

// Counts how often a paste has the grid filled again.
struct RefreshCounter : gui::IRefreshableView {
    void refreshView() override { ++refreshes; }
    int refreshes = 0;
};

// Column 2 alone decides. Selecting ID, Name or Unit adds nothing, and a row selected in several
// columns still gives one entry. With no setup cell selected the clipboard still gets a container,
// an empty one. Row 0 has no entry in the row map and is passed over.
TEST_F(GridCopyAndPaste, CopySelectionTakesSelectedSetupCellsOnly)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cells;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"ID and Name only", {{1, 0}, {1, 1}}, {}},
        {"one Setup 1 cell", {{2, 2}}, {"12:1"}},
        {"several rows", {{1, 0}, {1, 2}, {2, 2}, {3, 2}, {3, 3}}, {"11:1", "12:1", "1:1"}},
        {"heading row left out", {{0, 2}, {3, 2}}, {"1:1"}},
        {"a row's unselected setup cell", {{1, 2}, {2, 1}}, {"11:1"}},
    };
    for (const Case& c : cases) {
        TableGridSelection table = grid();
        for (const auto& [row, column] : c.cells)
            table.select(row, column);
        source_->copySelection(table, rows());
        EXPECT_EQ(copied(), c.expected) << c.name;
    }
}

// Rows 1 and 3 are the parameters 11 and 1, with 7 and 9 in the second meter.
TEST_F(GridCopyAndPaste, PasteAddsMissingProxiesOnceAndOverwritesValues)
{
    TableGridSelection table = grid();
    table.select(1, 2);
    table.select(3, 2);
    source_->copySelection(table, rows());
    RefreshCounter view;
    picks_->pasteFromClipboard(view);
    EXPECT_EQ(idsOf(*picks_), (std::vector<std::string>{"11", "1"}));
    // The new proxy names the first meter although the values were copied from the second: the
    // place of the target folder decides, not the source.
    EXPECT_EQ(proxyAlias(*picks_, 0), "\\root\\Project\\First");
    EXPECT_EQ(value("First", "11"), "7");
    EXPECT_EQ(value("First", "1"), "9");
    EXPECT_EQ(view.refreshes, 1);

    // Again, with a changed source value: no second proxy, values overwritten.
    value("Second", "11", "70");
    // The selection has not changed, so the clipboard again holds 11 and 1, now with 70 for 11.
    source_->copySelection(table, rows());
    picks_->pasteFromClipboard(view);
    EXPECT_EQ(idsOf(*picks_), (std::vector<std::string>{"11", "1"}));
    EXPECT_EQ(value("First", "11"), "70");
    EXPECT_EQ(view.refreshes, 2);

    // A project parameter folder takes no paste, and says where to paste.
    CProjectParameterFolder& firstAll = p_.parameterFolder("\\root\\Project\\First\\All Parameters");
    // A new value that the first meter must not receive: 70 has to stay there and the count of
    // refreshes has to stay at 2.
    value("Second", "11", "71");
    source_->copySelection(table, rows());
    try {
        firstAll.pasteFromClipboard(view);
        ADD_FAILURE() << "the paste said nothing";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Parameters cannot be pasted into this folder. Paste them into a parameter folder "
                                   "of your own below a meter (New > Parameter Folder).");
    }
    EXPECT_EQ(value("First", "11"), "70");
    EXPECT_EQ(view.refreshes, 2);
}

// The rows are pasted in the order 11, 12, 1. The refusal of 12 ends the paste in the middle,
// which splits the checks into a value pasted before, one refused and one not reached.
TEST_F(GridCopyAndPaste, ARefusedValueStopsThePasteTheGridShowsWhatWentInAndTheRefusalIsNamed)
{
    // The value classes keep a refused number before they throw: the second
    // meter's "12" holds 5000, beyond its maximum of 1000.
    EXPECT_THROW(value("Second", "12", "5000"), std::range_error);
    ASSERT_EQ(value("Second", "12"), "5000");
    value("First", "12", "4");
    TableGridSelection table = grid();
    for (int row : {1, 2, 3})
        table.select(row, 2);
    source_->copySelection(table, rows());
    // Made after the values are prepared, so that only marks set by the paste are counted.
    DocumentModifiedRecorder modified;
    RefreshCounter view;
    try {
        picks_->pasteFromClipboard(view);
        ADD_FAILURE() << "the paste did not stop";
    } catch (const gui::CSetupValueRefused& refused) {
        // The first line names the parameter, the setup and the refused text. The lines after it
        // are the reason given by the value class, with the limits.
        EXPECT_EQ(std::string(refused.what()),
                  "Paste stopped at parameter 12 \"Access rw hidden\", Setup 1: the value \"5000\" was refused.\n"
                  "Enter number between Max and Min limit.\n0 to 1000");
    }
    EXPECT_EQ(value("First", "11"), "7"); // pasted before the refusal
    EXPECT_EQ(value("First", "12"), "4"); // refused: the old value stays
    EXPECT_EQ(value("First", "1"), "0");  // never reached
    // The grid is filled again with what the project now holds, and the
    // document knows it changed.
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(modified.marks(), 1);
}

// pasteClipboardValues hands the refusal back in its outcome, where pasteFromClipboard throws it.
// Here the third row is the refused one, so the two rows before it have outcomes of their own.
TEST_F(GridCopyAndPaste, ThePasteOutcomeSaysWhatWentInAndWhereItStopped)
{
    EXPECT_THROW(value("Second", "1", "1001"), std::range_error); // kept, beyond its maximum
    value("First", "11", "7");
    TableGridSelection table = grid();
    for (int row : {1, 2, 3})
        table.select(row, 2);
    source_->copySelection(table, rows());
    const gui::ParameterPasteOutcome outcome = picks_->pasteClipboardValues();
    EXPECT_TRUE(outcome.pasted);
    // All three proxies are added, although the value of the third is refused. The values list has
    // only the two that were accepted.
    EXPECT_EQ(outcome.addedEntries, 3U);
    ASSERT_EQ(outcome.values.size(), 2U);
    EXPECT_EQ(outcome.values[0].entry, 0U);
    EXPECT_EQ(outcome.values[0].setup, 1);
    EXPECT_FALSE(outcome.values[0].changed); // "11" held 7 already
    EXPECT_EQ(outcome.values[1].entry, 1U);
    EXPECT_TRUE(outcome.values[1].changed);
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_EQ(outcome.refusal->parameterId, "1");
    EXPECT_EQ(outcome.refusal->parameterName, "Access r");
    EXPECT_EQ(outcome.refusal->setup, 1);
    EXPECT_EQ(outcome.refusal->text, "1001");
    EXPECT_EQ(outcome.refusal->reason, "Enter number between Max and Min limit.\n0 to 1000");
    EXPECT_EQ(value("First", "1"), "0");
    // The added entries and the changed value of "12" both count, in spite of the refusal.
    EXPECT_TRUE(outcome.changedProject());
}

// The first paste adds an entry and changes a value. The second finds both in place and sets no
// further mark, yet the view is refreshed each time.
TEST_F(GridCopyAndPaste, APasteMarksTheDocumentOnlyWhenTheProjectChanged)
{
    TableGridSelection table = grid();
    table.select(1, 2);
    source_->copySelection(table, rows());
    DocumentModifiedRecorder modified;
    RefreshCounter view;
    picks_->pasteFromClipboard(view);
    EXPECT_EQ(modified.marks(), 1);
    picks_->pasteFromClipboard(view); // the same value into the same entry
    EXPECT_EQ(modified.marks(), 1);
    EXPECT_EQ(view.refreshes, 2);
}

// Tries an empty clipboard first and then a container of another kind. Neither may throw, add a
// proxy or refresh the view.
TEST_F(GridCopyAndPaste, AClipboardOfFoldersOrNothingPastesNothing)
{
    struct FolderContainer : ICopyPasteContainer {};
    RefreshCounter view;
    picks_->pasteFromClipboard(view);
    gui::copyPasteClipboard().replace(std::make_unique<FolderContainer>());
    picks_->pasteFromClipboard(view);
    EXPECT_TRUE(picks_->getParameterList().empty());
    EXPECT_EQ(view.refreshes, 0);
}

TEST(SetupValuePasteRefusal, TheRefusedSetupKeepsItsOldValueAndFlag)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter("\\root\\Project", "Meter", "request_matrix.dsc");
    gui::CParameter& target = *meter.getParameters().front();
    gui::CProperty& property = target.getProperty("Setup 1", gui::applicationLocale());
    property.setString("12");
    // A copy of the target, so that both have the same limits and differ only in the value set
    // next.
    gui::CParameter source(target);
    EXPECT_THROW(source.getProperty("Setup 1", gui::applicationLocale()).setString("1001"), std::range_error);
    // The source still holds the refused 1001 after its own exception, so the paste meets the
    // refusal while writing to the target. It has to put the old 12 back and leave the value
    // marked as set before it lets the exception through.
    EXPECT_THROW(gui::pasteSetupValues(gui::identitySetupMap(), {1}, source, target, gui::applicationLocale()),
                 std::range_error);
    EXPECT_EQ(setup1(target), "12");
    EXPECT_TRUE(target.getProperty("Setup 1", gui::applicationLocale()).isValueSet());
}

// Name, expanded state, filter mode, hidden groups, columns and proxies are taken over. The
// filter-active flag and the parameter group are not, which is why the source is given values for
// both that differ from the copy's.
TEST(ParameterFolderCopy, ShallowCopyTakesACustomFoldersProxiesColumnsAndFilterOnly)
{
    auto source = loaded<CCustomParameterFolder>(kCustomFolderRecord);
    source->setFilterMode(1);
    source->setFilterActive(true);
    source->setGroupShown(2, false);
    source->setParameterGroup(persona::CParameterGroup(4));
    source->setExpanded(true);

    CCustomParameterFolder copy;
    // The opposite of the source's flag, so that a flag taken over by mistake would be seen.
    copy.setFilterActive(false);
    copy.shallowCopy(*source);
    EXPECT_EQ(copy.getName(), "My picks");
    EXPECT_TRUE(copy.isExpanded());
    EXPECT_EQ(copy.getFilterMode(), 1);
    EXPECT_FALSE(copy.isFilterActive());
    EXPECT_FALSE(copy.isGroupShown(2));
    EXPECT_EQ(copy.getParameterGroup().getNumber(), -1);
    EXPECT_EQ(copy.getColumnManager().findColumn("Unit"), 0);
    ASSERT_EQ(copy.getParameterList().size(), 1u);
    EXPECT_EQ(proxyAlias(copy, 0), "\\root\\Project\\Meter 2");
    // The proxies are copied, not shared: the same alias, but another object.
    EXPECT_NE(&copy.getParameter(0), &source->getParameter(0));

    // Only a custom folder may be the source. The type has to be checked before anything is
    // changed, since the stored record must be the same after the exception.
    CProjectParameterFolder fromProject;
    const std::string before = storedRecord(copy);
    try {
        copy.shallowCopy(fromProject);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CParameterFolder::shallowCopy -- Invalid folder type argument");
    }
    EXPECT_EQ(storedRecord(copy), before);
}

TEST(ParameterFolderParent, ACustomFolderTakesTheDefaultColumnsOfADeviceAboveOnly)
{
    MeterProject p;
    p.addMeter("\\root\\Project", "Meter", "korrin_mf10_v103.dsc");
    auto& below = dynamic_cast<CCustomParameterFolder&>(
        p.project.create(typeid(CCustomParameterFolder), "\\root\\Project\\Meter", "Mine"));
    // The test creates no columns itself; the four come from the device when the folder is put
    // below it. "Unit" at index 3 is the last of them.
    EXPECT_EQ(below.getColumnManager().getColumnCount(), 4);
    EXPECT_EQ(below.getColumnManager().findColumn("Unit"), 3);

    // Below another custom folder of the same meter: the device's columns.
    auto& nested = dynamic_cast<CCustomParameterFolder&>(
        p.project.create(typeid(CCustomParameterFolder), "\\root\\Project\\Meter\\Mine", "Nested"));
    EXPECT_EQ(nested.getColumnManager().getColumnCount(), 4);

    // No device above: the folder keeps its own columns.
    CCustomParameterFolder loose;
    // One column of its own, so that a change to a device's four, or to none, would show in the
    // count.
    loose.getColumnManager().createColumn("Mine", "Setup 1", true);
    gui::CGenericFolder generic;
    // The generic folder has no device above it, so setting it as parent leaves the columns alone.
    // It is destroyed before loose, and the parent is set back to null while it still exists.
    loose.setParent(&generic);
    EXPECT_EQ(loose.getParent(), &generic);
    EXPECT_EQ(loose.getColumnManager().getColumnCount(), 1);
    loose.setParent(nullptr);
    EXPECT_EQ(loose.getColumnManager().getColumnCount(), 1);
}

TEST(ParameterFolderAlias, RenameAliasReachesEveryProxyDepthFirst)
{
    MeterProject p;
    p.addMeter("\\root\\Project", "Meter", "korrin_mf10_v103.dsc");
    auto& outer = dynamic_cast<CCustomParameterFolder&>(
        p.project.create(typeid(CCustomParameterFolder), "\\root\\Project\\Meter", "Outer"));
    auto& inner = dynamic_cast<CCustomParameterFolder&>(
        p.project.create(typeid(CCustomParameterFolder), "\\root\\Project\\Meter\\Outer", "Inner"));
    // One proxy on each level, both for parameter 4 of the meter, so that a rename which stops at
    // the outer folder would miss the inner one.
    for (CCustomParameterFolder* folder : {&outer, &inner}) {
        auto proxy = std::make_unique<CParameterProxy>();
        proxy->setTarget("\\root\\Project\\Meter", "4");
        folder->addParameter(std::move(proxy));
    }
    // Called on the outer folder only; the folder nested below it has to follow. Nothing checks
    // that the new path exists.
    outer.renameAlias("\\root\\Project\\Elsewhere");
    EXPECT_EQ(proxyAlias(outer, 0), "\\root\\Project\\Elsewhere");
    EXPECT_EQ(proxyAlias(inner, 0), "\\root\\Project\\Elsewhere");
    // The meter is not there: the proxies find out on first use.
    EXPECT_THROW(static_cast<void>(inner.getParameter(0).getAccess()), std::logic_error);
    // The failed access before this leaves no lasting mark: once the alias names the meter again,
    // the same proxy finds its parameter.
    outer.renameAlias("\\root\\Project\\Meter");
    EXPECT_EQ(inner.getParameter(0).getAccess(), gui::CParameter::kReadWrite);
}

} // namespace
} // namespace project_test
