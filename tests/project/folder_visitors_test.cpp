/*
 * Checks which folders the delete visitor removes from a project tree, when it asks first, and
 * which entries the new-folder visitor puts in a menu. A folder accepts the visitor, which
 * remembers it, and the visitor is then asked for its command state and told to delete. Questions
 * go to one message service shared by the whole process, so a test that expects any installs a
 * scripted one first and queues the answer before the delete. Results are read back as a text
 * description of the tree, by pointer identity, and from the messages shown.
 */
#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "custom_parameter_folder.h"
#include "delete_visitor.h"
#include "command_ids.h"
#include "factory.h"
#include "file_folder.h"
#include "folder_test_support.h"
#include "generic_folder.h"
#include "message_create_folder.h"
#include "message_delete_folder.h"
#include "message_selection_change_folder.h"
#include "meter_test_support.h"
#include "modbus_driver_folder.h"
#include "new_folder_visitor.h"
#include "parameter_proxy.h"
#include "project_drive_folder.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "scripted_message_service.h"

namespace {

using gui::CMenuItem;
using gui::CMenuModel;
using gui::IFolder;
using project_test::MeterProject;

const std::string kProject = "\\root\\Project";

// Installs the scripted service for one test and takes it away again, so no answers leak into the
// next test. The member is initialised before the constructor body runs, although it is declared
// below it, so the pointer handed over is already set.
struct MessagesScope {
    MessagesScope() { gui::setMessageService(messages); }
    ~MessagesScope() { gui::setMessageService(nullptr); }
    std::shared_ptr<testing_support::CScriptedMessageService> messages =
        std::make_shared<testing_support::CScriptedMessageService>();
};

// Starts from a fresh state each time. The visitor must claim the Delete command even when it
// leaves it disabled, so a false return fails the test here, apart from the enabled flag.
bool deleteEnabled(gui::CDeleteVisitor& visitor)
{
    gui::CCommandState state;
    EXPECT_TRUE(visitor.onUpdateCommand(gui::cmd::kDelete, state));
    return state.enabled;
}

TEST(DeleteVisitor, AnEmptyGenericFolderGoesWithoutAQuestion)
{
    MessagesScope scope;
    project_test::ProjectTree t;
    IFolder& folder = t.create(typeid(gui::CGenericFolder), kProject, "empty");
    gui::CDeleteVisitor visitor(t.tree);
    folder.accept(visitor);
    ASSERT_TRUE(deleteEnabled(visitor));
    EXPECT_TRUE(visitor.onCommand(gui::cmd::kDelete));
    EXPECT_EQ(project_test::describe(t.project()), "CProjectFolder:Project-[]");
    EXPECT_EQ(t.tree.getCurrentFolder(), &t.project());
    EXPECT_TRUE(scope.messages->shown().empty());
    EXPECT_FALSE(deleteEnabled(visitor)); // the folder is gone, and forgotten
}

TEST(DeleteVisitor, ANonEmptyGenericFolderAsksAndNoKeepsIt)
{
    MessagesScope scope;
    project_test::ProjectTree t;
    IFolder& folder = t.create(typeid(gui::CGenericFolder), kProject, "full");
    // This child alone makes the folder non-empty. It is itself empty, and still the question
    // comes.
    t.create(typeid(gui::CFileFolder), kProject + "\\full", "files");
    gui::CDeleteVisitor visitor(t.tree);
    folder.accept(visitor);
    // Described from the root and not from the project, so a change anywhere in the tree would
    // show after the No.
    const std::string before = project_test::describe(*t.tree.getRoot());

    scope.messages->expect("This folder is not empty. Delete anyway?", gui::MessageAnswer::No);
    visitor.onDelete();
    EXPECT_EQ(project_test::describe(*t.tree.getRoot()), before);
    ASSERT_EQ(scope.messages->shown().size(), 1u);
    EXPECT_EQ(scope.messages->shown()[0].caption, "Delete folder...");
    EXPECT_EQ(scope.messages->shown()[0].buttons, gui::MessageButtons::YesNo);
    EXPECT_EQ(scope.messages->shown()[0].icon, gui::MessageIcon::Warning);

    // The folder is not visited again: after a No the visitor must still hold it, so the same
    // onDelete can ask a second time.
    scope.messages->expect("This folder is not empty. Delete anyway?", gui::MessageAnswer::Yes);
    visitor.onDelete();
    EXPECT_EQ(project_test::describe(t.project()), "CProjectFolder:Project-[]");
    EXPECT_EQ(scope.messages->pending(), 0u);
}

// A meter goes with its parameter folders; what refers to it afterwards (a
// save, a proxy elsewhere) must not reach freed memory.
TEST(DeleteVisitor, ADeviceFolderGoesWithItsSubtreeAndNothingRefersToFreedFolders)
{
    MessagesScope scope;
    MeterProject p;
    // This reference dangles once the Yes below is carried out, so it is compared only before
    // that.
    gui::CProjectDriveFolder& meter = p.addMeter(kProject, "A", "korrin_mf32_v205.dsc");
    p.addMeter(kProject, "B", "request_matrix.dsc");
    p.project.tree.notify(gui::CMessageCreateFolder(typeid(MeterProject), typeid(gui::CCustomParameterFolder),
                                                    kProject + "\\B", "Picks", persona::CParameterGroup(-1)));
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(p.folder(kProject + "\\B\\Picks"));
    auto proxy = std::make_unique<gui::CParameterProxy>();
    // The proxy gets its target as texts, a meter path and an ID, and finds the parameter through
    // them. It lies in B's folder, so it outlives meter A.
    proxy->setTarget(kProject + "\\A", "12");
    // Taken before the move: ownership passes to the folder, but the object stays where it is, so
    // the reference is good as long as B's folder lives.
    gui::CParameterProxy& foreign = *proxy;
    picks.addParameter(std::move(proxy));
    // Makes a folder inside the doomed subtree the current one. After the delete the tree must
    // have moved on to the project folder, or its current folder would be a freed one.
    p.project.tree.notify(gui::CMessageSelectionChangeFolder(typeid(MeterProject), kProject + "\\A\\All Parameters"));

    gui::CDeleteVisitor visitor(p.project.tree);
    meter.accept(visitor);
    ASSERT_TRUE(deleteEnabled(visitor));
    // The meter goes only after the user said so.
    const std::string question = "Delete the meter \"A\" with all its folders?";
    // A No must leave the same objects in place, not equal copies, hence the pointer comparisons
    // that follow.
    scope.messages->expect(question, gui::MessageAnswer::No);
    visitor.onDelete();
    EXPECT_EQ(&p.folder(kProject + "\\A"), &meter);
    EXPECT_EQ(p.folder(kProject + "\\A\\All Parameters").getParent(), &meter);
    // Resolves the proxy while A still lives, so the throw expected further down comes from a
    // proxy that had already reached its parameter.
    EXPECT_EQ(foreign.getParameter().getProperty("ID", std::locale::classic()).getString(), "12");
    scope.messages->expect(question, gui::MessageAnswer::Yes);
    visitor.onDelete();
    ASSERT_EQ(scope.messages->shown().size(), 2u);
    EXPECT_EQ(scope.messages->shown()[1].text, question);
    EXPECT_EQ(scope.messages->shown()[1].caption, "Delete folder...");
    EXPECT_EQ(scope.messages->shown()[1].icon, gui::MessageIcon::Warning);
    EXPECT_EQ(scope.messages->pending(), 0u);
    EXPECT_EQ(p.project.tree.getCurrentFolder(), &p.folder(kProject));
    // The lookup helper throws for a path that is not in the tree, which is how the tests show
    // that a folder is gone.
    EXPECT_THROW(p.folder(kProject + "\\A"), std::logic_error);

    // Saving walks the proxy in B after its meter was freed. It must write the stored path and ID
    // without reaching for the parameter.
    std::ostringstream saved;
    p.project.tree.saveProject(saved);
    EXPECT_NE(saved.str().find(kProject + "\\A\t12\t"), std::string::npos); // the proxy keeps its texts
    EXPECT_THROW(foreign.getParameter(), std::exception);
    EXPECT_FALSE(deleteEnabled(visitor));
    visitor.onDelete(); // nothing to delete
}

// Two meters of one name side by side, as a project file may hold them: the
// file opens with both, and Delete of the second takes the second, with its
// own parameter folders, and leaves the first.
TEST(DeleteVisitor, TheSecondOfTwoMetersOfOneNameGoesAndTheFirstStays)
{
    MessagesScope scope;
    MeterProject p;
    // Both meters have the same path, so a lookup by path cannot tell them apart. The addresses 5
    // and 7 and the object pointers do.
    gui::CProjectDriveFolder& first = p.addMeter(kProject, "Meter", "korrin_mf32_v205.dsc", 5);
    gui::CProjectDriveFolder& second = p.addMeter(kProject, "Meter", "korrin_mf32_v205.dsc", 7);
    ASSERT_EQ(first.getChildren().size(), 1u);
    ASSERT_EQ(second.getChildren().size(), 1u) << "the second meter's \"All Parameters\" went elsewhere";

    // Writes the project to text and loads it into a second, separate tree. The two hold different
    // objects, so their descriptions are compared and not their pointers.
    std::ostringstream saved;
    p.project.tree.saveProject(saved);
    MeterProject reopened;
    std::istringstream file(saved.str());
    reopened.project.tree.loadProject(file);
    EXPECT_EQ(project_test::describe(reopened.project.project()), project_test::describe(p.project.project()));

    gui::CDeleteVisitor visitor(p.project.tree);
    // The visitor is given the object itself, which is what singles out the second meter. The
    // reference to it must not be used after the delete.
    second.accept(visitor);
    scope.messages->expect("Delete the meter \"Meter\" with all its folders?", gui::MessageAnswer::Yes);
    visitor.onDelete();
    ASSERT_EQ(p.project.project().getChildren().size(), 1u);
    // Identity and address both show that the survivor is the first meter, and its one child that
    // the parameter folder taken was the second's.
    EXPECT_EQ(p.project.project().getChildren().front(), &first);
    EXPECT_EQ(first.getDeviceAddress(), 5);
    EXPECT_EQ(first.getChildren().size(), 1u);
    EXPECT_EQ(p.project.tree.getCurrentFolder(), &p.project.project());
}

// A file folder with links and a parameter folder of the user's with
// entries ask before they go, as a meter does (there is no Undo): No keeps
// them whole, Yes takes them. Empty ones lose nothing and go at once.
TEST(DeleteVisitor, FileAndParameterFoldersThatHoldSomethingAskFirst)
{
    // Declared before the project, so it is destroyed after it and the linked files exist for as
    // long as the folders that link to them.
    project_test::TemporaryDirectory files;
    const std::string meterPath = kProject + "\\A";
    struct Case {
        std::string parent;
        std::string name;
        std::string question; // empty: goes without one
    };
    // Two links give a count in the question, a single one gives \"its link\" without a number.
    // \"Nested\" holds no parameter, only an empty inner folder, and that is enough to be asked
    // about.
    const Case cases[] = {
        {kProject, "Manuals", "Delete the file folder \"Manuals\" with its 2 links? The linked files themselves stay."},
        {kProject, "Drawings", "Delete the file folder \"Drawings\" with its link? The linked files themselves stay."},
        {meterPath, "Picks",
         "Delete the parameter folder \"Picks\" with all it holds? The meter's parameters themselves stay."},
        {meterPath, "Nested",
         "Delete the parameter folder \"Nested\" with all it holds? The meter's parameters themselves stay."},
        {kProject, "Empty links", ""},
        {meterPath, "Empty picks", ""},
    };
    MessagesScope scope;
    MeterProject p;
    gui::CProjectDriveFolder& meter = p.addMeter(kProject, "A", "korrin_mf32_v205.dsc");
    auto& manuals = dynamic_cast<gui::CFileFolder&>(p.project.create(typeid(gui::CFileFolder), kProject, "Manuals"));
    manuals.addLink(files.file("a.pdf"));
    manuals.addLink(files.file("b.pdf"));
    dynamic_cast<gui::CFileFolder&>(p.project.create(typeid(gui::CFileFolder), kProject, "Drawings"))
        .addLink(files.file("c.dwg"));
    p.project.create(typeid(gui::CFileFolder), kProject, "Empty links");
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), meterPath, "Picks"));
    // The entry is a proxy built on the meter's own parameter 12. Deleting the folder takes the
    // proxy, and the last check of the test finds the parameter still in the meter.
    picks.addParameter(std::make_unique<gui::CParameterProxy>(*meter.findParameterID("12")));
    p.project.create(typeid(gui::CCustomParameterFolder), meterPath, "Nested");
    p.project.create(typeid(gui::CCustomParameterFolder), meterPath + "\\Nested", "Inner");
    p.project.create(typeid(gui::CCustomParameterFolder), meterPath, "Empty picks");

    gui::CDeleteVisitor visitor(p.project.tree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.parent + "\\" + c.name;
        // Looked up anew for each case, and not used again after the delete that frees it.
        IFolder* folder = &p.folder(path);
        // The messages pile up over all cases, so each case counts from here: two more when it
        // asks, one for No and one for Yes, and none when it does not.
        const std::size_t shownBefore = scope.messages->shown().size();
        if (!c.question.empty()) {
            const std::string before = project_test::describe(*p.project.tree.getRoot());
            scope.messages->expect(c.question, gui::MessageAnswer::No);
            folder->accept(visitor);
            visitor.onDelete();
            ASSERT_EQ(scope.messages->shown().size(), shownBefore + 1);
            EXPECT_EQ(scope.messages->shown().back().text, c.question);
            EXPECT_EQ(scope.messages->shown().back().caption, "Delete folder...");
            EXPECT_EQ(scope.messages->shown().back().buttons, gui::MessageButtons::YesNo);
            EXPECT_EQ(project_test::describe(*p.project.tree.getRoot()), before);
            scope.messages->expect(c.question, gui::MessageAnswer::Yes);
        }
        // For the cases without a question this is the first visit. The visitor still had the
        // folder of the case before in hand until that was deleted.
        folder->accept(visitor);
        visitor.onDelete();
        EXPECT_THROW(p.folder(path), std::logic_error);
        EXPECT_EQ(scope.messages->shown().size(), shownBefore + (c.question.empty() ? 0 : 2));
    }
    EXPECT_EQ(scope.messages->pending(), 0u);
    EXPECT_NO_THROW(meter.findParameterID("12")) << "the meter keeps its parameters";
}

TEST(DeleteVisitor, TheDeletableClassesFormOneTable)
{
    struct Case {
        std::type_index folderClass;
        bool deletable;
    };
    project_test::ProjectTree t;
    gui::CDeleteVisitor visitor(t.tree);
    for (const Case& c : std::vector<Case>{{typeid(gui::CProjectFolder), false},
                                           {typeid(gui::CProjectDriveFolder), true},
                                           {typeid(gui::CCustomParameterFolder), true},
                                           {typeid(gui::CProjectParameterFolder), false},
                                           {typeid(gui::CGenericFolder), true},
                                           {typeid(gui::CFileFolder), true},
                                           {typeid(gui::CModbusDriverFolder), false}}) {
        SCOPED_TRACE(c.folderClass.name());
        std::unique_ptr<IFolder> folder = gui::CFactory::getInstance().createFolder(c.folderClass);
        // The parent gets the raw pointer while the unique_ptr still owns the folder, so the
        // release must follow, or the folder would be freed twice.
        t.project().addChild(folder.get());
        IFolder* added = folder.release();
        added->accept(visitor);
        EXPECT_EQ(deleteEnabled(visitor), c.deletable);
        // A class that cannot be deleted is still remembered as visited; only the command is
        // disabled for it.
        EXPECT_EQ(visitor.getVisitedFolder(), added);
        // This removes the folder without the tree's delete message, so the visitor is told by
        // hand on the next line. Until then it holds a pointer to a folder that is gone.
        IFolder::destroyChild(&t.project(), added);
        visitor.update(gui::CMessageDeleteFolder(typeid(t), "\\gone")); // as the tree tells after a delete
        EXPECT_FALSE(deleteEnabled(visitor));
    }
    // An ID the visitor does not handle is reported as not taken, so a caller can offer it
    // elsewhere.
    EXPECT_FALSE(visitor.onCommand(4711));

    // The root is a generic folder, but never deleted.
    t.tree.getRoot()->accept(visitor);
    EXPECT_FALSE(deleteEnabled(visitor));
    // No message service is set up in this test: for the root the delete must return without a
    // question and change nothing.
    visitor.onDelete();
    EXPECT_EQ(project_test::describe(t.project()), "CProjectFolder:Project-[]");
}

CMenuItem item(const std::string& text, gui::CommandId id)
{
    return CMenuItem::command(text, id);
}

TEST(NewFolderVisitor, TheMenuOfEachFolderClassFormsOneTable)
{
    const CMenuItem flowMeter = item("Flow Meter", 32856);
    const CMenuItem deviceFolder = item("Device Folder", 32850);
    const CMenuItem fileFolder = item("File Folder", 32851);
    const CMenuItem parameterFolder = item("Parameter Folder", 32855);
    // The popup holds the expected entries in menu order. Greyed goes with the classes that allow
    // no child, whose popup is empty.
    struct Case {
        std::type_index folderClass;
        CMenuModel popup;
        bool aliases;
        bool greyed;
    };
    for (const Case& c :
         std::vector<Case>{{typeid(gui::CProjectFolder), {flowMeter, deviceFolder, fileFolder}, true, false},
                           {typeid(gui::CProjectDriveFolder), {fileFolder, parameterFolder}, false, false},
                           {typeid(gui::CCustomParameterFolder), {parameterFolder}, false, false},
                           {typeid(gui::CProjectParameterFolder), {}, false, true},
                           {typeid(gui::CGenericFolder), {flowMeter, deviceFolder, fileFolder}, false, false},
                           {typeid(gui::CFileFolder), {fileFolder}, false, false},
                           {typeid(gui::CModbusDriverFolder), {}, false, true}}) {
        SCOPED_TRACE(c.folderClass.name());
        std::unique_ptr<IFolder> folder = gui::CFactory::getInstance().createFolder(c.folderClass);
        gui::CNewFolderVisitor visitor;
        folder->accept(visitor);
        EXPECT_EQ(visitor.getPopup(), c.popup);
        EXPECT_EQ(visitor.isShowAliases(), c.aliases);
        EXPECT_EQ(visitor.isNewGreyed(), c.greyed);

        // Rename stands behind New to show that applyToMenu works in place: what it puts in for
        // New must come before Rename, which stays last.
        CMenuModel menu = {CMenuItem::command("New", gui::cmd::kNew), CMenuItem::command("Rename", 32778)};
        visitor.applyToMenu(menu);
        CMenuItem newPopup;
        newPopup.text = "&New";
        newPopup.popup = true;
        newPopup.greyed = c.greyed;
        newPopup.items = c.popup;
        // For the project folder this grows to four items: the popup, a separator, the aliases
        // command and Rename. For a file folder it is two: the popup and Rename.
        CMenuModel expected = {newPopup};
        if (c.aliases) {
            expected.push_back(CMenuItem::makeSeparator());
            expected.push_back(CMenuItem::command("Show Device Aliases", gui::cmd::kShowDeviceAliases));
        }
        expected.push_back(CMenuItem::command("Rename", 32778));
        EXPECT_EQ(menu, expected);
    }
}

} // namespace
