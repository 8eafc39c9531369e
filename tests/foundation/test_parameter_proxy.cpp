#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "application_locale.h"
#include "number_text.h"
#include "parameter.h"
#include "parameter_proxy.h"
#include "property_string_value.h"
#include "proxy_folder_tree.h"
#include "test_support.h"

namespace gui {
namespace {

using foundation_test::errorOf;

CProperty textProperty(const std::string& name, const std::string& text)
{
    return CProperty(name, std::make_unique<CPropertyStringValue>(text, 0, 16), 0, false);
}

// The constructor arguments 3, true and 1 come back as group, setups and access in the tests
// below. The dependency entry 1 belongs to "Setup 1": looking it up by that name or by the number
// reaches the same entry.
std::unique_ptr<CParameter> makeParameter(const std::string& id, const std::string& alias, const std::string& setup1)
{
    auto parameter = std::make_unique<CParameter>(3, true, 1);
    parameter->addProperty(textProperty("ID", id));
    parameter->addProperty(textProperty("DRIVE ALIAS", alias));
    parameter->addProperty(textProperty("Setup 1", setup1));
    parameter->addDependencies(1, CParameterDependencies(false, false, false));
    parameter->setDataType(CParameter::kUint16);
    return parameter;
}

// A device folder that owns its parameters, as the project's device folders do.
class FakeDeviceFolder : public IProxyDeviceFolder {
public:
    // Searches in order and compares the ID as text, so "2.1" needs no numeric form. The pointer
    // returned stays owned by this folder and ends with reload() or clear(). An unknown ID throws
    // instead of giving null.
    IParameter* findParameterID(std::string id) override
    {
        for (auto& parameter : parameters)
            if (parameter->getProperty("ID", applicationLocale()).getString() == id)
                return parameter.get();
        throw std::range_error("CProjectDriveFolder::findParameterID -- Parameter ID not found");
    }

    // What a new name does to the parameters: their alias follows the path.
    void renameTo(const std::string& path)
    {
        // Changes the parameters' own alias and nothing in the tree; a test that renames a folder
        // must also remove the old path there and add the new one.
        for (auto& parameter : parameters)
            parameter->getProperty("DRIVE ALIAS", applicationLocale()).setString(path);
    }

    // Loading the folder again makes new parameter objects.
    void reload()
    {
        // The copies are made while the old objects still exist, so their addresses are sure to
        // differ. The move below then destroys the old ones, and plain pointers to them dangle.
        std::vector<std::unique_ptr<CParameter>> fresh;
        for (auto& parameter : parameters)
            fresh.push_back(std::make_unique<CParameter>(*parameter));
        parameters = std::move(fresh);
    }

    std::vector<std::unique_ptr<CParameter>> parameters;
};

// The folder tree: folder paths (compared without case) to folders, of
// which some are device folders.
class FakeFolderTree : public IProxyFolderTree {
public:
    // Has three outcomes the proxy must tell apart: a device folder, null for a folder that is no
    // device, and an exception for an unknown path.
    IProxyDeviceFolder* findDeviceFolder(const std::string& path) override
    {
        const auto found = folders_.find(toLowerAscii(path));
        if (found == folders_.end())
            throw std::logic_error("CFolderTree::findFolder -- Cannot find folder path specified.");
        return found->second;
    }

    // Leaving out the device registers a plain folder, stored as null. Adding a known path again
    // replaces its entry.
    void addFolder(const std::string& path, FakeDeviceFolder* device = nullptr)
    {
        folders_[toLowerAscii(path)] = device;
    }
    void removeFolder(const std::string& path) { folders_.erase(toLowerAscii(path)); }

private:
    // Keys are lower-cased on adding, finding and removing alike; skipping that in one place would
    // make paths unfindable. The device folders are not owned and must outlive their lookups.
    std::map<std::string, FakeDeviceFolder*> folders_;
};

constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";

// Builds a project with one meter holding the parameters "1" and "2.1", and plain folders around
// it, then registers the tree. Proxies take no tree as an argument, so they work only while one is
// registered.
class ParameterProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meter_.parameters.push_back(makeParameter("1", kMeterPath, "100"));
        meter_.parameters.push_back(makeParameter("2.1", kMeterPath, "21"));
        tree_.addFolder("\\root");
        tree_.addFolder("\\root\\Project");
        tree_.addFolder(kMeterPath, &meter_);
        tree_.addFolder("\\root\\Project\\Files");
        setProxyFolderTree(&tree_);
    }
    // The registration is global and tree_ dies with the fixture, so a pointer left behind would
    // dangle in the next test.
    void TearDown() override { setProxyFolderTree(nullptr); }

    // Reads the folder's current list at each call, so after reload() it gives the new object. An
    // index out of range throws.
    CParameter& parameter(std::size_t i) { return *meter_.parameters.at(i); }

    FakeDeviceFolder meter_;
    FakeFolderTree tree_;
};

std::string stored(IParameter& parameter)
{
    std::ostringstream os;
    parameter.store(os, applicationLocale());
    return os.str();
}

// Comparing addresses rather than contents proves that the proxy hands out the device's own
// objects and not copies.
TEST_F(ParameterProxyTest, AliasInOtherCaseResolvesToTheDevicesOwnParameter)
{
    CParameterProxy proxy;
    proxy.setTarget("\\ROOT\\project\\METER 1", "2.1");
    EXPECT_EQ(&proxy.getParameter(), &parameter(1));
    EXPECT_EQ(&proxy.getProperty("Setup 1", applicationLocale()),
              &parameter(1).getProperty("Setup 1", applicationLocale()));
    // The record names the folder as the parameter spells it.
    EXPECT_EQ(stored(proxy), "\\root\\Project\\Meter 1\t2.1\t");
}

// The find functions return null for a property or dependency that the target lacks, where
// getProperty throws. Null thus means "target found, entry missing"; a target that cannot be found
// still throws.
TEST_F(ParameterProxyTest, LookupsWithoutCopiesReachTheTargetsOwnPropertyAndEntry)
{
    CParameterProxy proxy;
    std::istringstream record(std::string(kMeterPath) + "\t2.1\t");
    proxy.load(record, applicationLocale()); // unresolved: the lookup resolves first
    EXPECT_NE(proxy.findProperty("Setup 1"), nullptr);
    EXPECT_EQ(proxy.findProperty("Setup 1"), parameter(1).findProperty("Setup 1"));
    EXPECT_EQ(proxy.findProperty("Unit"), nullptr);
    EXPECT_TRUE(proxy.hasProperty("DRIVE ALIAS"));
    EXPECT_EQ(proxy.findDependencies(1), &parameter(1).getParameterDependencies(1));
    EXPECT_EQ(proxy.findDependencies(2), nullptr);

    CParameterProxy lost;
    std::istringstream lostRecord(std::string(kMeterPath) + "\t9\t");
    // Loading succeeds although the meter has no ID "9"; the error appears at the lookup, from the
    // search by ID.
    lost.load(lostRecord, applicationLocale());
    EXPECT_THROW(lost.findProperty("ID"), std::range_error) << "an unresolvable proxy fails as its other lookups do";
}

// Each step of the resolution reports in its own way: the tree throws for an unknown path, the
// device folder for an unknown ID, and the proxy itself when there is no device folder to ask. The
// first two pass through unchanged.
TEST_F(ParameterProxyTest, ResolutionFailuresAndTheirTexts)
{
    CParameterProxy proxy;
    EXPECT_EQ(errorOf<std::runtime_error>([&] { proxy.setTarget("\\root\\Project\\Files", "1"); }),
              "CParameterProxy::resolveAlias() -- Drive Alias can't be resolved");
    EXPECT_EQ(errorOf<std::logic_error>([&] { proxy.setTarget("\\root\\Project\\Meter 2", "1"); }),
              "CFolderTree::findFolder -- Cannot find folder path specified.");
    EXPECT_EQ(errorOf<std::range_error>([&] { proxy.setTarget(kMeterPath, "3"); }),
              "CProjectDriveFolder::findParameterID -- Parameter ID not found");
    // Without an open project nothing can be resolved.
    setProxyFolderTree(nullptr);
    // Path and ID are both valid here; with no tree registered, the failure reads the same as for
    // a folder that is no device.
    EXPECT_EQ(errorOf<std::runtime_error>([&] { proxy.setTarget(kMeterPath, "1"); }),
              "CParameterProxy::resolveAlias() -- Drive Alias can't be resolved");
}

TEST_F(ParameterProxyTest, AFailedResolutionIsTriedAgainByTheNextOperation)
{
    CParameterProxy proxy;
    // Although setTarget throws, the proxy keeps alias and ID. That is what lets getDataType try
    // again, and getProperty succeed once the folder exists.
    EXPECT_THROW(proxy.setTarget("\\root\\Project\\Meter 2", "1"), std::logic_error);
    EXPECT_THROW(static_cast<void>(proxy.getDataType()), std::logic_error);
    FakeDeviceFolder second;
    second.parameters.push_back(makeParameter("1", "\\root\\Project\\Meter 2", "7"));
    tree_.addFolder("\\root\\Project\\Meter 2", &second);
    EXPECT_EQ(proxy.getProperty("Setup 1", applicationLocale()).getString(), "7");
}

// Changes made through the proxy are read back on the target itself, so a proxy that kept values
// of its own would fail here.
TEST_F(ParameterProxyTest, OperationsReachTheTarget)
{
    CParameterProxy proxy;
    proxy.setTarget(kMeterPath, "1");
    CParameter& target = parameter(0);

    proxy.setDataType(CParameter::kSint32);
    proxy.setDriverId(1);
    proxy.setDeviceAddress(17);
    proxy.setSynchronized(true);
    proxy.addProperty(textProperty("Unit", "m3/h"));
    proxy.getProperty("Setup 1", applicationLocale()).setString("250");
    // Addresses the dependency by property name; the check on the target reads it as entry 1.
    proxy.getParameterDependencies("Setup 1").setReadRequired(true);

    EXPECT_EQ(target.getDataType(), CParameter::kSint32);
    EXPECT_EQ(target.getDriverId(), 1);
    EXPECT_EQ(target.getDeviceAddress(), 17);
    EXPECT_TRUE(target.isSynchronized());
    EXPECT_EQ(target.getProperty("Unit", applicationLocale()).getString(), "m3/h");
    EXPECT_EQ(target.getProperty("Setup 1", applicationLocale()).getString(), "250");
    EXPECT_TRUE(target.getParameterDependencies(1).isReadRequired());

    EXPECT_EQ(proxy.getAccess(), 1);
    EXPECT_EQ(proxy.getGroup(), 3);
    EXPECT_TRUE(proxy.hasSetups());
    EXPECT_TRUE(proxy.isSynchronized());
    // The ID, alias and setup properties from makeParameter plus the "Unit" added above.
    EXPECT_EQ(proxy.getProperties().size(), 4U);
    EXPECT_EQ(proxy.getDependencies().size(), 1U);
    EXPECT_EQ(&proxy.getParameterDependencies(1), &target.getParameterDependencies(1));
    EXPECT_EQ(errorOf<std::runtime_error>([&] { proxy.getProperty("Max", applicationLocale()); }),
              "CParameter::getProperty could not find property");
}

// Selection is the one state seen here that is not passed on, in either direction: the proxy
// reports false for a selected target, and selecting through the proxy leaves the target
// unselected.
TEST_F(ParameterProxyTest, SelectionIsNeverTheProxys)
{
    CParameterProxy proxy;
    proxy.setTarget(kMeterPath, "1");
    parameter(0).setSetupSelected(0, true);
    EXPECT_FALSE(proxy.isSetupSelected(0));
    proxy.setSetupSelected(1, true);
    EXPECT_FALSE(parameter(0).isSetupSelected(1));

    // A parameter assigned from a proxy takes the target's fields but no
    // selection.
    CParameter copy;
    copy.assign(proxy);
    EXPECT_FALSE(copy.isSetupSelected(0));
    EXPECT_EQ(copy.getProperty("Setup 1", applicationLocale()).getString(), "100");
    EXPECT_EQ(copy.getGroup(), 3);
}

// The clone must not be another proxy: it is a separate CParameter with the target's contents,
// usable without any lookup. Comparing full records covers its stored fields, and the synchronized
// flag is checked separately.
TEST_F(ParameterProxyTest, CloneIsARealParameter)
{
    CParameterProxy proxy;
    proxy.setTarget(kMeterPath, "2.1");
    parameter(1).setSynchronized(true);
    const std::unique_ptr<CParameter> clone = proxy.clone();
    ASSERT_NE(clone, nullptr);
    const CParameter& cloned = *clone;
    // Applied to a reference to a polymorphic type, typeid gives the type of the actual object, so
    // a proxy or other derived class would be caught.
    EXPECT_EQ(typeid(cloned), typeid(CParameter));
    EXPECT_NE(clone.get(), &parameter(1));
    EXPECT_TRUE(clone->isSynchronized());
    EXPECT_EQ(stored(*clone), stored(parameter(1)));
}

TEST_F(ParameterProxyTest, StoreAfterTheDeviceFolderWasRenamedWritesTheNewPath)
{
    CParameterProxy proxy;
    proxy.setTarget(kMeterPath, "1");
    // With the old path gone, a new lookup by the remembered alias would throw. The new path can
    // only come from the target the proxy already holds, whose alias property renameTo changes.
    tree_.removeFolder(kMeterPath);
    tree_.addFolder("\\root\\Project\\Tank Farm", &meter_);
    meter_.renameTo("\\root\\Project\\Tank Farm");

    const std::string record = stored(proxy);
    EXPECT_EQ(record, "\\root\\Project\\Tank Farm\t1\t");
    // The proxy's own alias follows the rename too, not just the written record.
    EXPECT_EQ(proxy.getAlias(), "\\root\\Project\\Tank Farm");

    // The written path has to lead back to the same parameter through the renamed tree.
    CParameterProxy loaded;
    std::istringstream is(record);
    loaded.load(is, applicationLocale());
    EXPECT_EQ(&loaded.getParameter(), &parameter(0));
}

// The proxy has to notice that its target was destroyed instead of using a stale pointer. It then
// searches again by alias and ID, so a reloaded folder goes unseen by the caller, and a missing
// one shows the error of the step that failed.
TEST_F(ParameterProxyTest, ExpiredTargetIsFoundAgainOrFailsWithTheLookupError)
{
    CParameterProxy proxy;
    proxy.setTarget(kMeterPath, "2.1");
    // Kept for comparing addresses only; the object is destroyed by the reload and must not be
    // read through this pointer.
    const CParameter* before = &proxy.getParameter();

    meter_.reload(); // the old parameter objects are destroyed
    EXPECT_NE(&parameter(1), before);
    EXPECT_EQ(proxy.getProperty("Setup 1", applicationLocale()).getString(), "21");
    EXPECT_EQ(&proxy.getParameter(), &parameter(1));

    meter_.parameters.clear();
    EXPECT_EQ(errorOf<std::range_error>([&] { static_cast<void>(proxy.getDataType()); }),
              "CProjectDriveFolder::findParameterID -- Parameter ID not found");
    // A save does not fail on a parameter that is gone: alias and ID stay.
    std::ostringstream os;
    proxy.store(os, applicationLocale());
    EXPECT_EQ(os.str(), std::string(kMeterPath) + "\t2.1\t");

    // The path is looked up before the ID, so the error now comes from the tree and no longer from
    // the device folder.
    tree_.removeFolder(kMeterPath);
    EXPECT_EQ(errorOf<std::logic_error>([&] { static_cast<void>(proxy.isSynchronized()); }),
              "CFolderTree::findFolder -- Cannot find folder path specified.");
}

// The ID and alias are read from the source's "ID" and "DRIVE ALIAS" properties, so a source must
// have both. A parameter with just an ID is refused with the missing-property error.
TEST_F(ParameterProxyTest, AssignTakesIdAndAliasFromTheSource)
{
    CParameterProxy proxy(parameter(1));
    EXPECT_EQ(proxy.getId(), "2.1");
    EXPECT_EQ(proxy.getAlias(), kMeterPath);
    EXPECT_EQ(&proxy.getParameter(), &parameter(1));

    // From another proxy: the same target.
    CParameterProxy second;
    second.assign(proxy);
    EXPECT_EQ(&second.getParameter(), &parameter(1));

    // setAlias keeps the ID and resolves at once.
    FakeDeviceFolder other;
    // The same ID "2.1" exists in both devices; IDs identify a parameter within one folder only,
    // and the alias decides which is meant.
    other.parameters.push_back(makeParameter("2.1", "\\root\\Other", "99"));
    tree_.addFolder("\\root\\Other", &other);
    second.setAlias("\\root\\Other");
    EXPECT_EQ(&second.getParameter(), other.parameters[0].get());

    CParameter withoutAlias;
    withoutAlias.addProperty(textProperty("ID", "1"));
    EXPECT_EQ(errorOf<std::runtime_error>([&] { second.assign(withoutAlias); }),
              "CParameter::getProperty could not find property");
}

// Loading takes over the two texts and leaves the search to the first use, so a project can be
// read while some of its devices are absent. A record that ends early throws and must leave the
// earlier alias in place.
TEST_F(ParameterProxyTest, LoadDefersResolutionAndBrokenRecordsThrow)
{
    CParameterProxy proxy;
    std::istringstream is("\\root\\project\\meter 1\t1\t");
    proxy.load(is, applicationLocale());
    EXPECT_EQ(&proxy.getParameter(), &parameter(0));

    // A meter that is not there loads; the first use reports it, and a save
    // keeps the texts as they were read.
    std::istringstream missingFolder("\\root\\Project\\Gone\t1\t");
    // The proxy already held a target. Loading has to let go of it, or getAccess below would
    // quietly answer for the previous parameter instead of throwing.
    proxy.load(missingFolder, applicationLocale());
    EXPECT_EQ(proxy.getAlias(), "\\root\\Project\\Gone");
    EXPECT_EQ(proxy.getId(), "1");
    EXPECT_THROW(static_cast<void>(proxy.getAccess()), std::logic_error);
    std::ostringstream os;
    proxy.store(os, applicationLocale());
    EXPECT_EQ(os.str(), "\\root\\Project\\Gone\t1\t");

    // The text ends after the path, without a tab or an ID.
    std::istringstream truncated("\\root\\Project\\Meter 1");
    EXPECT_THROW(proxy.load(truncated, applicationLocale()), std::runtime_error);
    EXPECT_EQ(proxy.getAlias(), "\\root\\Project\\Gone");
}

// Unlike setAlias, which resolves at once and can throw, this accepts a path that does not exist
// yet. The old target is dropped even though it is still alive, so the next use searches under the
// new path. The ID "1" is kept, and going back to the meter's path finds the same parameter.
TEST_F(ParameterProxyTest, RenameAliasTakesTheAliasWithoutResolving)
{
    CParameterProxy proxy(parameter(0));
    proxy.renameAlias("\\root\\Project\\Not yet");
    EXPECT_EQ(proxy.getAlias(), "\\root\\Project\\Not yet");
    EXPECT_THROW(static_cast<void>(proxy.getAccess()), std::logic_error);
    proxy.renameAlias(kMeterPath);
    EXPECT_EQ(&proxy.getParameter(), &parameter(0));
}

} // namespace
} // namespace gui
