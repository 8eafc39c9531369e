#include <gtest/gtest.h>

#include "string_table.h"

namespace {

TEST(StringTable, GivesTheProgramsTexts)
{
    EXPECT_EQ(loadResourceString(33167), "english");
    EXPECT_EQ(loadResourceString(33168), "Name");
    EXPECT_EQ(loadResourceString(33169), "ID");
    EXPECT_EQ(loadResourceString(33170), "Setup");
    EXPECT_EQ(loadResourceString(33171), "Factory Setup");
    EXPECT_EQ(loadResourceString(33172), "Unit");
    EXPECT_EQ(loadResourceString(33188), "Min");
    EXPECT_EQ(loadResourceString(33189), "Max");
    EXPECT_EQ(loadResourceString(33190), "Description");
}

TEST(StringTable, UnknownIdGivesEmptyText)
{
    EXPECT_EQ(loadResourceString(0), "");
    EXPECT_EQ(loadResourceString(4294967295U), "");
}

} // namespace
