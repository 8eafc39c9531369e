#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "record_io.h"

namespace {

TEST(RecordIo, ReadsTextFieldsOfAnyLengthUpToTheirTab)
{
    const std::string longText(5000, 'x');
    std::istringstream in("abc\t" + longText + "\t\t");
    EXPECT_EQ(gui::readField(in, "T"), "abc");
    EXPECT_EQ(gui::readField(in, "T"), longText);
    EXPECT_EQ(gui::readField(in, "T"), "");
}

TEST(RecordIo, TruncatedFieldThrowsNamingTheOwner)
{
    std::istringstream in("abc");
    try {
        gui::readField(in, "CThing");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "CThing::load -- truncated record");
    }
}

} // namespace
