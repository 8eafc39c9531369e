#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "file_folder.h"
#include "folder_test_support.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "message_add_folder.h"
#include "message_delete_folder.h"
#include "message_rename_folder.h"
#include "parameter_proxy.h"
#include "proxy_folder_tree.h"

namespace gui {
namespace {

using project_test::ProjectTree;
using project_test::StandInDeviceFolder;

struct TestView {};

constexpr const char* kNotResolved = "CParameterProxy::resolveAlias() -- Drive Alias can't be resolved";

// A project with a device folder "Meter 1" (parameters 1 and 2), a look-alike
// of another class that also answers proxies, and a file folder; the tree is
// installed as the proxies' resolver.
class FolderTreeProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meter_ = attach(std::make_unique<StandInDeviceFolder>(), "Meter 1");
        meter_->addParameter("1", "100");
        meter_->addParameter("2", "200");
        lookAlike_ = attach(std::make_unique<StandInDeviceFolder>("CCustomParameterFolder"), "Look-alike");
        lookAlike_->addParameter("1", "999");
        project_.create(typeid(CFileFolder), "\\root\\Project", "Files");
        setProxyFolderTree(&project_.tree);
    }
    void TearDown() override { setProxyFolderTree(nullptr); }

    template <class Folder>
    Folder* attach(std::unique_ptr<Folder> folder, const std::string& name)
    {
        project_.tree.notify(CMessageAddFolder(typeid(TestView), folder.get(), "\\root\\Project", name));
        return folder.release();
    }

    static std::string setup1(CParameterProxy& proxy)
    {
        return proxy.getProperty("Setup 1", applicationLocale()).getString();
    }

    ProjectTree project_;
    StandInDeviceFolder* meter_ = nullptr;
    StandInDeviceFolder* lookAlike_ = nullptr;
};

TEST_F(FolderTreeProxyTest, APathInAnyCaseFindsTheDeviceFolder)
{
    EXPECT_EQ(project_.tree.findDeviceFolder("\\root\\Project\\Meter 1"), meter_);
    EXPECT_EQ(project_.tree.findDeviceFolder("\\ROOT\\project\\METER 1"), meter_);

    CParameterProxy proxy;
    proxy.setTarget("\\ROOT\\PROJECT\\meter 1", "2");
    EXPECT_EQ(setup1(proxy), "200");
}

TEST_F(FolderTreeProxyTest, OnlyExactlyTheDeviceFolderClassIsGivenOut)
{
    EXPECT_EQ(project_.tree.findDeviceFolder("\\root\\Project\\Files"), nullptr);
    EXPECT_EQ(project_.tree.findDeviceFolder("\\root\\Project\\Look-alike"), nullptr);
    EXPECT_EQ(project_.tree.findDeviceFolder("\\root\\Project"), nullptr);
    EXPECT_EQ(project_.tree.findDeviceFolder("\\root"), nullptr);
    try {
        project_.tree.findDeviceFolder("\\root\\Project\\Meter 2");
        FAIL() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CFolderTree::findFolder -- Cannot find folder path specified.");
    }
}

TEST_F(FolderTreeProxyTest, AProxyToAFileFolderOrALookAlikeCannotResolve)
{
    for (const char* path : {"\\root\\Project\\Files", "\\root\\Project\\Look-alike"}) {
        SCOPED_TRACE(path);
        CParameterProxy proxy;
        try {
            proxy.setTarget(path, "1");
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), kNotResolved);
        }
    }
}

TEST_F(FolderTreeProxyTest, AfterTheDeviceIsDeletedAProxyThrowsInsteadOfReadingFreedMemory)
{
    CParameterProxy proxy;
    proxy.setTarget("\\root\\Project\\Meter 1", "1");
    ASSERT_EQ(setup1(proxy), "100");

    project_.tree.notify(CMessageDeleteFolder(typeid(TestView), "\\root\\Project\\Meter 1"));
    meter_ = nullptr;

    // The proxy notices that its parameter is gone and looks the path up
    // again, which fails: ASan would report any read of the freed folder.
    EXPECT_THROW(setup1(proxy), std::logic_error);
    EXPECT_THROW(proxy.getDataType(), std::logic_error);
}

// Paths once found are found again without walking the tree; whatever
// changes the tree afterwards, a path names the folder that has it now.
TEST_F(FolderTreeProxyTest, APathNamesTheFolderThatHasItNowAfterEveryKindOfChange)
{
    const std::string path = "\\root\\Project\\Meter 1";
    const auto setup1At = [](const std::string& alias) {
        CParameterProxy proxy;
        proxy.setTarget(alias, "1");
        return setup1(proxy);
    };
    ASSERT_EQ(setup1At(path), "100");

    // Renamed through the tree, and another meter takes the old name.
    project_.tree.notify(CMessageRenameFolder(typeid(TestView), path, "Meter 9"));
    StandInDeviceFolder* newcomer = attach(std::make_unique<StandInDeviceFolder>(), "Meter 1");
    newcomer->addParameter("1", "111");
    EXPECT_EQ(project_.tree.findDeviceFolder(path), newcomer);
    EXPECT_EQ(setup1At(path), "111");
    EXPECT_EQ(setup1At("\\root\\Project\\Meter 9"), "100");

    // Renamed as a loading folder names itself, without a message.
    newcomer->setName("Meter 7");
    meter_->setName("Meter 1");
    EXPECT_EQ(project_.tree.findDeviceFolder(path), meter_);
    EXPECT_EQ(setup1At(path), "100");

    // Moved below another folder.
    project_.create(typeid(CGenericFolder), "\\root\\Project", "Plant");
    IFolder& project = *project_.tree.findFolder("\\root\\Project");
    IFolder& plant = *project_.tree.findFolder("\\root\\Project\\Plant");
    project.removeChild(meter_);
    plant.addChild(meter_);
    EXPECT_THROW(project_.tree.findFolder(path), std::logic_error);
    EXPECT_EQ(project_.tree.findDeviceFolder("\\root\\Project\\Plant\\Meter 1"), meter_);

    // Deleted.
    project_.tree.notify(CMessageDeleteFolder(typeid(TestView), "\\root\\Project\\Plant\\Meter 1"));
    meter_ = nullptr;
    EXPECT_THROW(project_.tree.findFolder("\\root\\Project\\Plant\\Meter 1"), std::logic_error);
    EXPECT_EQ(setup1At("\\root\\Project\\Meter 7"), "111");
}

TEST_F(FolderTreeProxyTest, ATreeDestroyedWhileInstalledUninstallsItself)
{
    {
        ProjectTree other;
        setProxyFolderTree(&other.tree);
        ASSERT_EQ(getProxyFolderTree(), &other.tree);
    }
    EXPECT_EQ(getProxyFolderTree(), nullptr);

    // A tree that is not installed leaves the installed one alone.
    setProxyFolderTree(&project_.tree);
    {
        ProjectTree bystander;
    }
    EXPECT_EQ(getProxyFolderTree(), &project_.tree);

    CParameterProxy proxy;
    setProxyFolderTree(nullptr);
    EXPECT_THROW(proxy.setTarget("\\root\\Project\\Meter 1", "1"), std::runtime_error);
}

} // namespace
} // namespace gui
