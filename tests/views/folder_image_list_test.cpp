// The folder icons: indexes of the folder classes' icon ids, known ids
// without an icon, unknown ids, and icons that really load.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <stdexcept>
#include <string>
#include <utility>

#include "folder_image_list.h"

namespace {

class FolderImageListTest : public testing::Test {
protected:
    void TearDown() override { CFolderImageList::deleteInstance(); }
};

/// Stands for a folder class: it names its two icon ids as the folders do.
struct FolderWithIcons {
    std::pair<int, int> ids;
    std::pair<int, int> getIconIds() const { return ids; }
};

TEST_F(FolderImageListTest, EveryFolderClassGetsItsTwoIcons)
{
    // Indexes follow the ascending order of the ids that have an icon:
    // 370 371 373 374 380 381 389 395 397 398 399 400.
    struct Case {
        const char* folder;
        int closedId;
        int openId;
        int closedIndex;
        int openIndex;
    };
    const Case cases[] = {
        {"project folder", 381, 380, 5, 4},    {"folder", 398, 397, 9, 8},
        {"file folder", 374, 373, 3, 2},       {"device folder", 371, 370, 1, 0},
        {"parameter folders", 389, 395, 6, 7}, {"Modbus driver folder", 400, 399, 11, 10},
    };
    CFolderImageList* list = CFolderImageList::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        FolderWithIcons folder{{c.closedId, c.openId}};
        EXPECT_EQ(list->getFolderImages(&folder), std::make_pair(c.closedIndex, c.openIndex));
        for (int index : {c.closedIndex, c.openIndex}) {
            const QImage image = list->getIcon(index).pixmap(32, 32).toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), QSize(32, 32));
            EXPECT_TRUE(image.hasAlphaChannel());
        }
    }
    EXPECT_EQ(list->getNormalList().size(), 12U);
    EXPECT_EQ(list->getSelectedList().size(), 12U);
}

TEST_F(FolderImageListTest, KnownIdsWithoutAnIconHaveNoImage)
{
    CFolderImageList* list = CFolderImageList::getInstance();
    for (int id : {300, 320, 339, 366, 369, 372, 396}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(list->lookUpIconId(id), -1);
    }
    EXPECT_TRUE(list->getIcon(-1).isNull());
}

TEST_F(FolderImageListTest, AnUnknownIdThrows)
{
    CFolderImageList* list = CFolderImageList::getInstance();
    for (int id : {0, 299, 340, 365, 401}) {
        SCOPED_TRACE(id);
        try {
            list->lookUpIconId(id);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(std::string(error.what()), "CFolderImageList::lookUpIconId -- Resource ID not found");
        }
    }
    FolderWithIcons folder{{371, 401}};
    EXPECT_THROW(list->getFolderImages(&folder), std::logic_error);
}

// A list made again after the old one was freed (a new main window) shows
// the same pictures for a folder.
TEST_F(FolderImageListTest, AListMadeAgainShowsTheSameIcons)
{
    const auto picture = [](int resourceId) {
        CFolderImageList* list = CFolderImageList::getInstance();
        return list->getIcon(list->lookUpIconId(resourceId)).pixmap(16, 16).toImage();
    };
    const QImage before = picture(400);
    ASSERT_FALSE(before.isNull());
    CFolderImageList::deleteInstance();
    const QImage after = picture(400);
    EXPECT_EQ(after, before);
    EXPECT_NE(picture(371), before) << "another folder kind shows another picture";
}

} // namespace
