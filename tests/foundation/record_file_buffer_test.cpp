// The block-wise file reader of project files: what a stream reads through
// it equals the file, whatever seeks the record readers make, and records
// repeated in a file are recognised before they are read only when every
// byte of them repeats.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "locale_factory.h"
#include "locale_string.h"
#include "property.h"
#include "property_string_value.h"
#include "record_file_buffer.h"
#include "record_io.h"
#include "sharing_scope.h"
#include "test_support.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

class RecordFileBufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = fs::temp_directory_path() /
                ("record_file_buffer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove(path_); }

    std::string write(const std::string& bytes)
    {
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_.string();
    }

    fs::path path_;
};

// Fields "field number 0", ... each with a TAB.
std::string manyFields(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "field number " + std::to_string(i) + "\t";
    return text;
}

TEST_F(RecordFileBufferTest, FieldsReadThroughItEqualTheFileOverManyBlocks)
{
    const int count = 120000; // about 2.3 MB
    CRecordFileBuffer buffer(write(manyFields(count)));
    ASSERT_TRUE(buffer.isOpen());
    std::istream is(&buffer);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(readField(is, "test"), "field number " + std::to_string(i)) << i;
    EXPECT_THROW(readField(is, "test"), std::runtime_error);
}

TEST_F(RecordFileBufferTest, SeeksToTheEndAndBackAndRereadsGiveTheBytesOfThePosition)
{
    const std::string text = manyFields(60000);
    CRecordFileBuffer buffer(write(text));
    std::istream is(&buffer);
    std::size_t position = 0;
    for (int step = 0; step < 55; ++step) {
        const std::istream::pos_type start = recordPosition(is);
        ASSERT_EQ(static_cast<std::size_t>(start), position);
        const std::string field = readField(is, "test") + '\t';
        position += field.size();
        // A count checked against the rest of the stream, as readers do.
        std::uintmax_t before = static_cast<std::uintmax_t>(is.tellg());
        is.seekg(0, std::ios::end);
        ASSERT_EQ(static_cast<std::size_t>(is.tellg()), text.size());
        is.seekg(static_cast<std::streamoff>(before));
        // The record read again.
        ASSERT_EQ(recordTextSince(is, start), text.substr(static_cast<std::size_t>(start), field.size()));
        // Far back and forth, beyond what the reader keeps at hand.
        if (step % 10 == 9) {
            is.seekg(0);
            ASSERT_EQ(readField(is, "test"), "field number 0");
            is.seekg(static_cast<std::streamoff>(position));
        }
        // 997 fields on: many blocks are crossed in 55 steps.
        for (int skip = 0; skip < 997 && is.peek() != EOF; ++skip)
            position += readField(is, "test").size() + 1;
    }
}

TEST_F(RecordFileBufferTest, PeekShowsTheNextBytesWithoutTakingThemAndFewerAtTheEnd)
{
    CRecordFileBuffer buffer(write("abc\tdefgh\t"));
    std::istream is(&buffer);
    EXPECT_EQ(buffer.peek(4), "abc\t");
    EXPECT_EQ(readField(is, "test"), "abc");
    EXPECT_EQ(buffer.peek(48), "defgh\t");
    EXPECT_EQ(readField(is, "test"), "defgh");
    EXPECT_EQ(buffer.peek(1), "");
}

// The field readers take a field that lies whole in the bytes at hand
// straight from there: what they read, and how they refuse, is what a
// stream of the same bytes gives them.
TEST_F(RecordFileBufferTest, TheFieldReadersReadAndRefuseAsOverAnyStream)
{
    using foundation_test::errorOf;
    struct Case {
        std::string bytes;
        std::function<std::string(std::istream&)> read; // what was read, as text
        std::string expected;                           // or the refusal
    };
    const auto text = [](std::istream& is) { return readField(is, "C"); };
    const auto integer = [](std::istream& is) { return std::to_string(readIntField(is, "C")); };
    const auto count = [](std::istream& is) { return std::to_string(readCountField(is, "C", 6)); };
    const auto flag = [](std::istream& is) { return std::string(readBoolField(is, "C") ? "true" : "false"); };
    const auto number = [](std::istream& is) { return std::to_string(readDoubleField(is, "C")); };
    const std::string atCap(kMaxRecordFieldLength, 'a');
    const Case cases[] = {
        {"abc\tdef\t", text, "abc"},
        {"\t", text, ""},
        {"abc", text, "C::load -- truncated record"},
        {"", integer, "C::load -- truncated record"},
        {" -12\t", integer, "-12"},
        {"12x\t", integer, "C::load -- malformed number \"12x\""},
        {"2147483648\t", integer, "C::load -- malformed number \"2147483648\""},
        {"1\t", flag, "true"},
        {"2\t", flag, "C::load -- malformed flag \"2\""},
        {"-2.5\t", number, std::to_string(-2.5)},
        {"1,5\t", number, "C::load -- malformed number \"1,5\""},
        {"2\t0\t0\t0\t0\t0\t0\t", count, "2"},
        {"3\t0\t0\t0\t0\t0\t0\t", count, "C::load -- count 3 is more than the record can hold"},
        // Longer than what one read from the file brings.
        {atCap + "\t", [](std::istream& is) { return std::to_string(readField(is, "C").size()); },
         std::to_string(kMaxRecordFieldLength)},
        {atCap + "a\t", text, "C::load -- field longer than 1 MiB"},
    };
    for (const Case& c : cases) {
        const auto outcome = [&c](std::istream& is) {
            std::string read;
            const std::string refusal = errorOf<std::runtime_error>([&] { read = c.read(is); });
            return refusal.empty() ? read : refusal;
        };
        std::istringstream stream(c.bytes);
        const std::string shown = c.bytes.substr(0, 20);
        EXPECT_EQ(outcome(stream), c.expected) << shown;
        const std::string path = write(c.bytes);
        {
            CRecordFileBuffer buffer(path);
            std::istream file(&buffer);
            EXPECT_EQ(outcome(file), c.expected) << shown;
            EXPECT_EQ(file.fail(), stream.fail()) << shown;
        }
        // Windows of a few bytes: every field crosses their edges.
        for (const auto& [block, lookBehind] : {std::pair<std::size_t, std::size_t>{1, 1}, {3, 2}, {7, 5}}) {
            if (c.bytes.size() > 4096 && block < 7)
                continue; // a byte at a time through a mebibyte says nothing more
            CRecordFileBuffer buffer(path, block, lookBehind);
            std::istream file(&buffer);
            EXPECT_EQ(outcome(file), c.expected) << shown << " window " << block << "+" << lookBehind;
            EXPECT_EQ(file.fail(), stream.fail()) << shown << " window " << block << "+" << lookBehind;
        }
    }
}

// A field over the cap that lies whole in the bytes at hand (a look ahead
// brought them) is refused too, and is not taken for the field after it.
TEST_F(RecordFileBufferTest, AFieldOverTheCapAtHandIsRefusedAndNothingAfterItIsRead)
{
    using foundation_test::errorOf;
    CRecordFileBuffer buffer(write(std::string(kMaxRecordFieldLength + 1, 'a') + "\tnext\t"));
    std::istream is(&buffer);
    ASSERT_EQ(buffer.peek(kMaxRecordFieldLength + 8).size(), kMaxRecordFieldLength + 7);
    EXPECT_EQ(errorOf<std::runtime_error>([&] { readField(is, "C"); }), "C::load -- field longer than 1 MiB");
    EXPECT_TRUE(is.fail());
    EXPECT_THROW(readField(is, "C"), std::runtime_error);
}

TEST_F(RecordFileBufferTest, AStreamIsKnownToReadThroughOneOnlyWhileItDoes)
{
    std::istringstream text("1\t");
    EXPECT_EQ(CRecordFileBuffer::of(text), nullptr) << "no buffer alive";
    {
        CRecordFileBuffer buffer(write("2\t"));
        std::istream file(&buffer);
        EXPECT_EQ(CRecordFileBuffer::of(file), &buffer);
        EXPECT_EQ(CRecordFileBuffer::of(text), nullptr) << "a buffer alive, not this stream's";
        {
            CRecordFileBuffer second(write("3\t"));
            std::istream other(&second);
            EXPECT_EQ(CRecordFileBuffer::of(other), &second);
        }
        EXPECT_EQ(CRecordFileBuffer::of(file), &buffer) << "after another one ended";
        file.rdbuf(text.rdbuf());
        EXPECT_EQ(CRecordFileBuffer::of(file), nullptr) << "the stream reads through another buffer now";
    }
    EXPECT_EQ(CRecordFileBuffer::of(text), nullptr);
    EXPECT_EQ(readIntField(text, "test"), 1);
}

TEST_F(RecordFileBufferTest, AMissingFileReadsAsAnEmptyStream)
{
    CRecordFileBuffer buffer((path_ / "missing").string());
    EXPECT_FALSE(buffer.isOpen());
    std::istream is(&buffer);
    EXPECT_THROW(readIntField(is, "test"), std::runtime_error);
}

// Two string properties whose records share their first 60 bytes and differ
// in the last one, then each of them again: each is read with its own text,
// and a repeated record gives the value of its first reading.
TEST_F(RecordFileBufferTest, ARepeatedRecordIsSharedOnlyWhenAllItsBytesRepeat)
{
    const std::string longStart(60, 'x');
    auto record = [&](const std::string& text) {
        CProperty property("Name", std::make_unique<CPropertyStringValue>(text, 0, 200), 0, true);
        std::ostringstream out;
        property.store(out, std::locale::classic());
        return out.str();
    };
    const std::string a = record(longStart + "A");
    const std::string b = record(longStart + "B");
    CRecordFileBuffer buffer(write(a + b + a + b + a));
    std::istream is(&buffer);
    const CSharingScope scope;
    std::vector<CProperty> loaded(5);
    for (CProperty& property : loaded)
        property.load(is, std::locale::classic());
    const std::string texts[] = {"A", "B", "A", "B", "A"};
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i].getString(), longStart + texts[i]) << i;
    EXPECT_EQ(loaded[0].peekValue(), loaded[2].peekValue());
    EXPECT_EQ(loaded[0].peekValue(), loaded[4].peekValue());
    EXPECT_EQ(loaded[1].peekValue(), loaded[3].peekValue());
    EXPECT_NE(loaded[0].peekValue(), loaded[1].peekValue());
    EXPECT_EQ(is.peek(), EOF) << "every record was read to its end";
}

// One record of a text in English and German, loaded five times by
// properties of alternating languages within one scope: every property
// shows the text of its own language, also after a property of the other
// language has loaded, and properties share a value only with properties of
// their own language.
TEST_F(RecordFileBufferTest, ARepeatedRecordIsSharedOnlyWithinOneLanguage)
{
    CProperty unit(
        "Unit",
        std::make_unique<CPropertyStringValue>(
            std::vector<persona::CLocaleString>{{"English", "litre per hour"}, {"German", "Liter pro Stunde"}}, 0, 200),
        0, true);
    std::ostringstream out;
    unit.store(out, std::locale::classic());
    CRecordFileBuffer buffer(write(out.str() + out.str() + out.str() + out.str() + out.str()));
    std::istream is(&buffer);
    const std::locale english = makeLocale("English");
    const std::locale german = makeLocale("German");
    const std::locale languages[] = {german, english, german, english, german};
    const CSharingScope scope;
    std::vector<CProperty> loaded(5);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        loaded[i].setLocale(languages[i]);
        loaded[i].load(is, std::locale::classic());
    }
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i].getString(), i % 2 == 0 ? "Liter pro Stunde" : "litre per hour") << i;
    EXPECT_EQ(loaded[0].peekValue(), loaded[2].peekValue());
    EXPECT_EQ(loaded[0].peekValue(), loaded[4].peekValue());
    EXPECT_EQ(loaded[1].peekValue(), loaded[3].peekValue());
    EXPECT_NE(loaded[0].peekValue(), loaded[1].peekValue());
    EXPECT_EQ(is.peek(), EOF) << "every record was read to its end";
}

} // namespace
} // namespace gui
