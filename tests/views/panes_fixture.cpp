/*
 * Puts the tree and the right pane into one window over the program's document and gives tests
 * helpers to make folders, click in the tree and read it back. SetUp installs the program-wide
 * hooks before it creates the views, and TearDown destroys the views before it takes those hooks
 * away. Folders are made by messages to the document's folder tree, not by calls on the views. The
 * leftActive flag in the shared services decides which view stands first in the command chain.
 */
#include "panes_fixture.h"

#include <QApplication>

#include "busy_animation.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_folder_container.h"
#include "memory_settings_store.h"
#include "message_add_folder.h"
#include "message_create_folder.h"
#include "parameter_group.h"
#include "persona_manager_access.h"
#include "project_parameter_folder.h"
#include "settings_store.h"

namespace panes_test {

void FrameServices::activateLeftView()
{
    // The flag changes before setFocus, so whatever runs on the focus change already sees the new
    // side.
    leftActive = true;
    if (left != nullptr)
        left->setFocus();
}

void FrameServices::activateRightView()
{
    leftActive = false;
    if (right != nullptr)
        right->setFocus();
}

void PanesTest::SetUp()
{
    gui::setSettingsStore(std::make_shared<gui::CMemorySettingsStore>());
    messages = std::make_shared<testing_support::CScriptedMessageService>();
    gui::setMessageService(messages);
    gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager; });
    gui::CCopyPasteFolderContainer::setClipboardDirectory(scratch.path().toStdString());
    gui::resetDocument();
    document = &gui::getDocument();
    document->onNewDocument();
    gui::setMainFrameServices(&services);
    gui::setBusyAnimation(&services);

    window = std::make_unique<QSplitter>();
    tree = new gui::CLeftView(*document);
    pane = new gui::CRightView(*document);
    // The splitter becomes the parent of both views, so window.reset() in TearDown deletes them;
    // tree and pane are plain pointers that own nothing.
    window->addWidget(tree);
    window->addWidget(pane);
    window->setSizes({300, 500});
    window->resize(800, 500);
    services.left = tree;
    services.right = pane;
    router = std::make_unique<gui::CCommandRouter>();
    router->setTargetChain([this] { return chain(); });
    tree->setCommandRouter(router.get());
    pane->setCommandRouter(router.get());
    pane->initialUpdate();
    tree->initialUpdate();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void PanesTest::TearDown()
{
    // The views go first, because they still refer to the router and the document that are taken
    // down below.
    window.reset();
    gui::CCopyPasteFolderContainer::setClipboardDirectory({});
    router.reset();
    gui::setMainFrameServices(nullptr);
    gui::setBusyAnimation(nullptr);
    gui::copyPasteClipboard().clear();
    gui::resetDocument();
    document = nullptr;
    gui::setPersonaManagerAccessor({});
    gui::setMessageService(nullptr);
    gui::setSettingsStore(nullptr);
}

// With leftActive true the chain is tree, document; with false it is pane, document.
std::vector<gui::ICommandTarget*> PanesTest::chain()
{
    std::vector<gui::ICommandTarget*> targets;
    targets.push_back(services.leftActive ? static_cast<gui::ICommandTarget*>(tree)
                                          : static_cast<gui::ICommandTarget*>(pane));
    targets.push_back(document);
    return targets;
}

gui::CProjectDriveFolder& PanesTest::addMeter(const std::string& parentPath, const std::string& name)
{
    const persona::CFlowMeterPersonaDescriptor descriptor(
        std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/korrin_mf32_v205.dsc", "", "Korrin MF32", "None", 7, 0,
        "Ostra Metering", "", 2, 5, 0, 0, 0, 0);
    auto meter = std::make_unique<gui::CProjectDriveFolder>(0);
    meter->setPersona(manager.createPersona(descriptor));
    meter->setDeviceAddress(5);
    gui::CProjectDriveFolder& added = *meter;
    gui::CFolderTree& folders = document->getFolderTree();
    // The message carries a plain pointer, so the unique_ptr still owns the meter if notify
    // throws; ownership is let go only after the call has returned.
    folders.notify(gui::CMessageAddFolder(typeid(PanesTest), meter.get(), parentPath, name));
    meter.release(); // the parent owns it now
    added.createParameterFolders(typeid(gui::CProjectParameterFolder), folders);
    return added;
}

gui::IFolder& PanesTest::addFolder(std::type_index folderClass, const std::string& parentPath, const std::string& name)
{
    document->getFolderTree().notify(
        gui::CMessageCreateFolder(typeid(PanesTest), folderClass, parentPath, name, persona::CParameterGroup(-1)));
    return folder(parentPath + "\\" + name);
}

gui::IFolder& PanesTest::folder(const std::string& path) const
{
    return *document->getFolderTree().findFolder(path);
}

QTreeWidgetItem* PanesTest::treeItem(const std::string& path) const
{
    return tree->findFolderItem(path);
}

void PanesTest::clickInTree(const std::string& path)
{
    QTreeWidgetItem* item = treeItem(path);
    ASSERT_NE(item, nullptr) << path;
    // An item below a collapsed ancestor has an empty rectangle, so the parents are opened before
    // the click is aimed at its centre.
    for (QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent())
        up->setExpanded(true);
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
}

void PanesTest::settle()
{
    // Handling one event can post another, so several passes are made.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// An unknown path gives an empty list, just like an item without children.
std::vector<std::string> PanesTest::treeChildren(const std::string& path) const
{
    std::vector<std::string> names;
    if (const QTreeWidgetItem* item = treeItem(path))
        for (int i = 0; i < item->childCount(); ++i)
            names.push_back(item->child(i)->text(0).toStdString());
    return names;
}

} // namespace panes_test
