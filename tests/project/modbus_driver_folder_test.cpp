/*
 * Checks a Modbus driver folder's creation by the factory, its command handling, its text record
 * and its shallow copy. Folder state is compared through describe(), which gives one string with
 * the class, the name and a plus or minus for the expanded flag. The failure cases also check that
 * a rejected load or copy leaves the target as it was.
 */
#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "factory.h"
#include "folder_test_support.h"
#include "generic_folder.h"
#include "modbus_driver_folder.h"

namespace gui {
namespace {

using project_test::describe;
using project_test::VisitRecorder;

TEST(ModbusDriverFolderTest, TheFactoryMakesItByClassAndByNameWithItsIconsVisitAndCommands)
{
    std::vector<std::unique_ptr<IFolder>> folders;
    folders.push_back(CFactory::getInstance().createFolder<CModbusDriverFolder>());
    folders.push_back(CFactory::getInstance().createFolderByName("CModbusDriverFolder"));
    for (const std::unique_ptr<IFolder>& folder : folders) {
        // Through a reference to a polymorphic type, typeid gives the class of the object itself,
        // so both ways of creation must yield exactly this class.
        const IFolder& made = *folder;
        ASSERT_EQ(typeid(made), typeid(CModbusDriverFolder));
        EXPECT_EQ(folder->getClassName(), "CModbusDriverFolder");
        EXPECT_EQ(folder->getIconIds(), (FolderIconIds{400, 399}));
        EXPECT_EQ(folder->getName(), "");
        EXPECT_FALSE(folder->isExpanded());

        VisitRecorder visitor;
        folder->accept(visitor);
        EXPECT_EQ(visitor.visited, "ModbusDriverFolder");

        ICommandTarget* handler = folder->getCommandHandler();
        ASSERT_NE(handler, nullptr);
        for (CommandId id : {32814u, 32815u}) {
            CCommandState state;
            // Starting disabled means that a true value afterwards can only come from the handler.
            state.enable(false);
            EXPECT_TRUE(handler->onUpdateCommand(id, state)) << id;
            EXPECT_TRUE(state.enabled) << id;
        }
        // The ID just past the two handled ones must be declined by both calls.
        CCommandState state;
        EXPECT_FALSE(handler->onUpdateCommand(32816, state));
        EXPECT_FALSE(handler->onCommand(32816));
    }
    EXPECT_EQ(CFactory::getInstance().getClassName(typeid(CModbusDriverFolder)), "CModbusDriverFolder");
}

TEST(ModbusDriverFolderTest, ItsRecordIsClassNameAndExpandedFlagAndReadsBack)
{
    CModbusDriverFolder folder;
    folder.setName("Modbus RTU");
    folder.setExpanded(true);
    std::ostringstream os;
    folder.store(os, std::locale::classic());
    EXPECT_EQ(os.str(), "CModbusDriverFolder\tModbus RTU\t1\t");

    CModbusDriverFolder again;
    std::istringstream is(os.str());
    again.load(is, std::locale::classic());
    EXPECT_EQ(describe(again), describe(folder));

    // Tries each proper prefix, from the empty string to the record without its last tab. That
    // longest one already holds the name and the flag, yet must fail too, so the closing tab is a
    // required part of the record.
    for (std::size_t length = 0; length < os.str().size(); ++length) {
        SCOPED_TRACE(length);
        CModbusDriverFolder untouched;
        std::istringstream cut(os.str().substr(0, length));
        try {
            untouched.load(cut, std::locale::classic());
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the message begins with this prefix.
            EXPECT_EQ(std::string(error.what()).rfind("CModbusDriverFolder::load -- ", 0), 0u) << error.what();
        }
        // Holds even where the cut comes after a complete name: nothing read may reach the folder
        // before the whole record is accepted.
        EXPECT_EQ(describe(untouched), "CModbusDriverFolder:-[]");
    }
}

TEST(ModbusDriverFolderTest, ShallowCopyTakesExactlyADriverFolder)
{
    CModbusDriverFolder source;
    source.setName("Bus");
    source.setExpanded(true);
    CModbusDriverFolder copy;
    // The child is there to be lost: the copy must end with the source's name and flag and an
    // empty child list.
    copy.createChild(typeid(CGenericFolder), "dropped");
    copy.shallowCopy(source);
    EXPECT_EQ(describe(copy), "CModbusDriverFolder:Bus+[]");

    CGenericFolder other;
    try {
        copy.shallowCopy(other);
        ADD_FAILURE() << "copied";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CModbusDriverFolder::shallowCopy -- Invalid folder type argument");
    }
    EXPECT_EQ(describe(copy), "CModbusDriverFolder:Bus+[]");
}

} // namespace
} // namespace gui
