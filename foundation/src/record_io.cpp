/*
 * Reads and writes records made of text fields that each end in a TAB. The readers get their text
 * through withField, which takes it straight from a CRecordFileBuffer when it can and falls back
 * on getline otherwise; the typed readers then parse that text strictly. A bad field sets the
 * stream's failbit and throws through throwLoadError, with the owner's name in the message. The
 * writers are the counterpart and put the TAB after each field.
 */
#include "record_io.h"

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "number_text.h"
#include "record_file_buffer.h"

namespace gui {
namespace {

// What the rest of the stream can hold, when the stream can tell.
bool remainingBytes(std::istream& is, std::uintmax_t& remaining)
{
    if (const CRecordFileBuffer* buffer = CRecordFileBuffer::of(is)) {
        remaining = buffer->remainingBytes();
        return true;
    }
    // Other streams are measured by seeking to the end and back. A stream that cannot tell its
    // position gives no answer.
    const auto here = is.tellg();
    if (here == std::istream::pos_type(-1))
        return false;
    is.seekg(0, std::ios::end);
    const auto end = is.tellg();
    is.seekg(here);
    if (!is || end == std::istream::pos_type(-1)) {
        // A failed seek leaves an error state that would make the next read fail, so it is cleared
        // before the position is restored.
        is.clear();
        is.seekg(here);
        return false;
    }
    remaining = static_cast<std::uintmax_t>(end - here);
    return true;
}

std::string quoted(std::string_view text)
{
    // Keeps error messages short, as a malformed field may be up to the field limit in length.
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    out += text.substr(0, kShown);
    if (text.size() > kShown)
        out += "...";
    out += '"';
    return out;
}

// The digits of a numeric field: leading blanks dropped, as formatted
// extraction does; nothing may follow the number.
std::string_view numberText(std::string_view field)
{
    // TAB is missing from this list because it ends the field and cannot occur inside it.
    while (!field.empty() && (field.front() == ' ' || field.front() == '\n' || field.front() == '\r' ||
                              field.front() == '\v' || field.front() == '\f'))
        field.remove_prefix(1);
    // std::from_chars does not accept a leading plus sign, so it is dropped here.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    return field;
}

template <typename T>
T parseIntegerText(std::istream& is, std::string_view owner, std::string_view field)
{
    const std::string_view digits = numberText(field);
    T value{};
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole field must be used up: "12x" stops at the x and is refused. Numbers too large for
    // T are refused as well, such as 4294967296 for 32 unsigned bits, and so is "-1" for an
    // unsigned T.
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
        is.setstate(std::ios::failbit);
        throwLoadError(owner, "malformed number " + quoted(field));
    }
    return value;
}

// The next field read the ordinary way, through the stream.
std::string readStreamField(std::istream& is, std::string_view owner)
{
    // getline scans the stream's buffer for the TAB in bulk.
    std::string field;
    std::getline(is, field, '\t');
    if (field.size() > kMaxRecordFieldLength) {
        is.setstate(std::ios::failbit);
        throwLoadError(owner, "field longer than 1 MiB");
    }
    // getline reports the end of the input only when it met no TAB, so a last field without its
    // TAB counts as truncated even if its text looks complete.
    if (is.eof() || is.fail()) {
        is.setstate(std::ios::eofbit | std::ios::failbit);
        throwLoadError(owner, "truncated record");
    }
    return field;
}

// Calls `use` with the text of the next field, whose TAB is consumed. A
// project file is millions of fields: read through a CRecordFileBuffer, a
// field that lies whole in the bytes at hand is taken from there, without
// the stream's own machinery or a copy.
template <typename Use>
decltype(auto) withField(std::istream& is, std::string_view owner, Use&& use)
{
    if (!is.good())
        throwLoadError(owner, "truncated record");
    if (CRecordFileBuffer* buffer = CRecordFileBuffer::of(is)) {
        // Nothing comes back when the TAB lies beyond the bytes at hand. No byte has been consumed
        // then, so the stream can read the same field from its start.
        if (const std::optional<std::string_view> field = buffer->takeFieldAtHand('\t')) {
            if (field->size() > kMaxRecordFieldLength) {
                is.setstate(std::ios::failbit);
                throwLoadError(owner, "field longer than 1 MiB");
            }
            // The view points into the buffer's window, which later reads may move or overwrite.
            // The callback must finish with it or copy it, as readField does.
            return use(*field);
        }
    }
    const std::string field = readStreamField(is, owner);
    // Here the view refers to a local string, so the callback's result must not refer to the text
    // either.
    return use(std::string_view(field));
}

template <typename T>
T parseInteger(std::istream& is, std::string_view owner)
{
    return withField(is, owner, [&](std::string_view field) { return parseIntegerText<T>(is, owner, field); });
}

} // namespace

// For owner "CPropertyStringValue" and reason "truncated record" the message is
// "CPropertyStringValue::load -- truncated record".
void throwLoadError(std::string_view owner, std::string_view reason)
{
    std::string text(owner);
    text += "::load -- ";
    text += reason;
    throw std::runtime_error(text);
}

std::string readField(std::istream& is, std::string_view owner)
{
    return withField(is, owner, [](std::string_view field) { return std::string(field); });
}

int readIntField(std::istream& is, std::string_view owner)
{
    return parseInteger<int>(is, owner);
}

std::uint32_t readUIntField(std::istream& is, std::string_view owner)
{
    return parseInteger<std::uint32_t>(is, owner);
}

std::int64_t readInt64Field(std::istream& is, std::string_view owner)
{
    return parseInteger<std::int64_t>(is, owner);
}

double readDoubleField(std::istream& is, std::string_view owner)
{
    return withField(is, owner, [&](std::string_view field) {
        std::string_view text = numberText(field);
        bool negative = false;
        // The sign is taken off first and put back at the end, so the range handling below deals
        // with magnitudes only.
        if (!text.empty() && text.front() == '-') {
            negative = true;
            text.remove_prefix(1);
        }
        double value = 0.0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        // The test for a second minus is needed because from_chars would accept the rest of "--5"
        // as -5. A number out of range passes this check when its whole text was used.
        if (text.empty() || text.front() == '-' || result.ptr != text.data() + text.size() ||
            (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
            is.setstate(std::ios::failbit);
            throwLoadError(owner, "malformed number " + quoted(field));
        }
        // from_chars leaves value unchanged in this case, so without the second conversion "1e999"
        // would read as 0. "-1e999" ends up as minus infinity.
        if (result.ec == std::errc::result_out_of_range)
            value = textToDouble(text); // saturates to infinity or underflows to 0
        return negative ? -value : value;
    });
}

bool readBoolField(std::istream& is, std::string_view owner)
{
    return withField(is, owner, [&](std::string_view field) {
        // Leading blanks and a plus sign are tolerated as for numbers, but the rest must be
        // exactly one digit: "01", "2" and an empty field are malformed.
        const std::string_view text = numberText(field);
        if (text == "0")
            return false;
        if (text == "1")
            return true;
        is.setstate(std::ios::failbit);
        throwLoadError(owner, "malformed flag " + quoted(field));
    });
}

std::uint32_t readCountField(std::istream& is, std::string_view owner, std::size_t minBytesPerElement)
{
    const std::uint32_t count = readUIntField(is, owner);
    std::uintmax_t remaining = 0;
    // With 100 bytes left and at least 2 per element, 50 passes and 51 is refused before the
    // caller acts on it. Dividing avoids the overflow that count times size could cause. A minimum
    // of 0, or a stream that cannot tell its length, skips the test.
    if (minBytesPerElement > 0 && remainingBytes(is, remaining) &&
        static_cast<std::uintmax_t>(count) > remaining / minBytesPerElement) {
        is.setstate(std::ios::failbit);
        throwLoadError(owner, "count " + std::to_string(count) + " is more than the record can hold");
    }
    return count;
}

void writeField(std::ostream& os, std::string_view text)
{
    // The text goes out as it is, so a TAB inside it would split the field in two when read back.
    // Callers with free text run replaceTabs first.
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    os.put('\t');
}

void writeIntField(std::ostream& os, std::int64_t value)
{
    writeField(os, formatSigned(value));
}

void writeUIntField(std::ostream& os, std::uint64_t value)
{
    writeField(os, formatUnsigned(value));
}

void writeBoolField(std::ostream& os, bool value)
{
    writeField(os, value ? "1" : "0");
}

void replaceTabs(std::string& text)
{
    // Each TAB becomes one blank, so the length and the positions of the other characters stay the
    // same.
    for (char& c : text)
        if (c == '\t')
            c = ' ';
}

} // namespace gui
