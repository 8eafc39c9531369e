/*
 * Checks the functions that read and write single tab-terminated fields of a record, using string
 * streams. Readers take the name of the class being loaded and put it before "::load -- " in the
 * message of the std::runtime_error they throw, so the tests compare whole messages. Limits are
 * tested on both sides: the longest field, the ends of the integer ranges, and counts that do or
 * do not fit the remaining bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "record_io.h"
#include "test_support.h"

namespace {

using foundation_test::errorOf;

TEST(RecordIo, ReadsTextFieldsOfAnyLengthUpToTheirTab)
{
    const std::string longText(5000, 'x');
    // Two tabs in a row enclose an empty field, which is valid text, and the blanks around the
    // last field belong to it.
    std::istringstream in("abc\t" + longText + "\t\t with blanks \t");
    EXPECT_EQ(gui::readField(in, "T"), "abc");
    EXPECT_EQ(gui::readField(in, "T"), longText);
    EXPECT_EQ(gui::readField(in, "T"), "");
    EXPECT_EQ(gui::readField(in, "T"), " with blanks ");
}

TEST(RecordIo, FieldCapIsOneMebibyte)
{
    // The cap counts the text without its tab: exactly this many characters pass, and one more is
    // refused.
    const std::string atCap(gui::kMaxRecordFieldLength, 'a');
    std::istringstream ok(atCap + "\t");
    EXPECT_EQ(gui::readField(ok, "T").size(), gui::kMaxRecordFieldLength);

    std::istringstream over(atCap + "a\t");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { gui::readField(over, "CThing"); }),
              "CThing::load -- field longer than 1 MiB");
}

TEST(RecordIo, TruncatedFieldThrowsNamingTheOwner)
{
    // Characters without a closing tab are no field, even at the end of the stream, so a cut text
    // is not mistaken for a shorter one.
    std::istringstream in("abc");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { gui::readField(in, "CThing"); }), "CThing::load -- truncated record");
    std::istringstream empty("");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { gui::readIntField(empty, "CThing"); }),
              "CThing::load -- truncated record");
}

TEST(RecordIo, ReadsNumbersLikeFormattedExtraction)
{
    // The blank before 7 is skipped for a number, though text fields keep theirs. The large values
    // are the greatest unsigned 32-bit and the least signed 64-bit integer.
    std::istringstream in("-12\t 7\t4294967295\t-9223372036854775808\t1\t0\t2.5\t-1e-3\t");
    EXPECT_EQ(gui::readIntField(in, "T"), -12);
    EXPECT_EQ(gui::readIntField(in, "T"), 7);
    EXPECT_EQ(gui::readUIntField(in, "T"), 4294967295U);
    EXPECT_EQ(gui::readInt64Field(in, "T"), INT64_MIN);
    EXPECT_TRUE(gui::readBoolField(in, "T"));
    EXPECT_FALSE(gui::readBoolField(in, "T"));
    EXPECT_EQ(gui::readDoubleField(in, "T"), 2.5);
    EXPECT_EQ(gui::readDoubleField(in, "T"), -1e-3);
}

TEST(RecordIo, ReadsDoubleSpecialsAndOverflow)
{
    // A double out of range is no error, unlike an integer: 1e999 reads as infinity and 1e-999 as
    // 0.
    std::istringstream in("inf\t-inf\tnan\t1e999\t1e-999\t");
    EXPECT_EQ(gui::readDoubleField(in, "T"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(gui::readDoubleField(in, "T"), -std::numeric_limits<double>::infinity());
    // NaN compares unequal even to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(gui::readDoubleField(in, "T")));
    EXPECT_EQ(gui::readDoubleField(in, "T"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(gui::readDoubleField(in, "T"), 0.0);
}

TEST(RecordIo, MalformedNumbersThrow)
{
    struct Case {
        const char* record;
        std::function<void(std::istream&)> read;
        const char* message;
    };
    // 2147483648 is one more than a 32-bit int holds, and "-1" is refused for an unsigned field
    // instead of wrapping to 4294967295. An empty field that has its tab counts as malformed, not
    // truncated.
    const Case cases[] = {
        {"12x\t", [](std::istream& s) { gui::readIntField(s, "C"); }, "C::load -- malformed number \"12x\""},
        {"\t", [](std::istream& s) { gui::readIntField(s, "C"); }, "C::load -- malformed number \"\""},
        {"2147483648\t", [](std::istream& s) { gui::readIntField(s, "C"); },
         "C::load -- malformed number \"2147483648\""},
        {"-1\t", [](std::istream& s) { gui::readUIntField(s, "C"); }, "C::load -- malformed number \"-1\""},
        {"1,5\t", [](std::istream& s) { gui::readDoubleField(s, "C"); }, "C::load -- malformed number \"1,5\""},
        {"--1\t", [](std::istream& s) { gui::readDoubleField(s, "C"); }, "C::load -- malformed number \"--1\""},
        {"2\t", [](std::istream& s) { gui::readBoolField(s, "C"); }, "C::load -- malformed flag \"2\""},
        {"true\t", [](std::istream& s) { gui::readBoolField(s, "C"); }, "C::load -- malformed flag \"true\""},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.record);
        EXPECT_EQ(errorOf<std::runtime_error>([&] { c.read(in); }), c.message) << c.record;
        // A refusal also leaves the stream failed, so code that looks only at the stream state
        // notices it.
        EXPECT_TRUE(in.fail()) << c.record;
    }
}

TEST(RecordIo, CountIsCheckedAgainstTheRestOfTheStream)
{
    // The last argument is the least number of bytes an item takes. After the count 12 bytes
    // remain, just enough for 2 * 6.
    std::istringstream fits("2\t0\t0\t0\t0\t0\t0\t");
    EXPECT_EQ(gui::readCountField(fits, "C", 6), 2U);

    std::istringstream absurd("4000000000\t0\t0\t0\t");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { gui::readCountField(absurd, "C", 6); }),
              "C::load -- count 4000000000 is more than the record can hold");

    // The same 12 bytes cannot hold 3 * 6 = 18.
    std::istringstream tooMany("3\t0\t0\t0\t0\t0\t0\t");
    EXPECT_THROW(gui::readCountField(tooMany, "C", 6), std::runtime_error);
}

TEST(RecordIo, WritersAppendOneTabAndKeepTextUnchanged)
{
    std::ostringstream out;
    // Empty text still writes its tab; without it the reader would take the next field in its
    // place.
    gui::writeField(out, "a b");
    gui::writeField(out, "");
    gui::writeIntField(out, -2147483648LL);
    gui::writeUIntField(out, 4294967295U);
    gui::writeBoolField(out, true);
    gui::writeBoolField(out, false);
    EXPECT_EQ(out.str(), "a b\t\t-2147483648\t4294967295\t1\t0\t");

    // Each tab becomes one blank, so two in a row give two. A tab left in the text would end the
    // field early when it is read back.
    std::string text = "a\tb\t\tc";
    gui::replaceTabs(text);
    EXPECT_EQ(text, "a b  c");
}

} // namespace
