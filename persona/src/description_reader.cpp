/*
 * Reads a device description line by line into a CDeviceDescription. applyDescriptionText decodes
 * the bytes and hands each line to parseDescriptionLine, which cuts the comment off and passes the
 * rest to applyHeader or applyKeyLine. A header sets g_section, and g_section decides where the
 * key lines after it go. That state belongs to the program, not to the description, and outlives a
 * call: a second file goes on in the section where the first one ended, unless
 * setDescriptionSection is called in between. Refused lines are collected in the description's
 * errors and do not stop the reading.
 */
#include "description_reader.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "number_text.h"
#include "persona_text.h"

namespace persona {

namespace {

// One section for the whole program (see DescriptionSection).
DescriptionSection g_section = DescriptionSection::None;

constexpr std::string_view kUnsupportedBlock = "Unsupported block: ";
constexpr std::string_view kUnsupportedFileInfoKey = "Unsupported key in a [fileinfo] block: ";
constexpr std::string_view kUnsupportedOptionModulesKey = "Unsupported key in a [optionmodules] block: ";
constexpr std::string_view kUnsupportedSpecialsKey = "Unsupported key in a [specials] block: ";
constexpr std::string_view kUnsupportedBlockKey = "Unsupported key in a parameter block: ";
constexpr std::string_view kKeyBeforeBlock = "Key before any parameter block: ";

// Takes the text before the first separator out of `list`, untrimmed; the
// whole list when there is none, which leaves the list empty.
std::string takeItem(std::string& list, std::string_view separator)
{
    // An empty separator would be found at position 0 and remove nothing, so a caller looping
    // until the list is empty would not end. It counts as not found instead.
    const std::size_t pos = separator.empty() ? std::string::npos : list.find(separator);
    if (pos == std::string::npos)
        return std::exchange(list, std::string());
    std::string item = list.substr(0, pos);
    list.erase(0, pos + separator.size());
    return item;
}

bool recordError(CDeviceDescription& description, std::string_view message, const std::string& line)
{
    // The whole line is kept behind the message, not just the key. The false result lets the
    // callers refuse a line in one return statement.
    description.errors.push_back(std::string(message) + line);
    return false;
}

// Appends each comma-separated item of `list`; a comma at the very end adds
// no empty item, two commas in a row add one.
void appendListItems(std::vector<std::string>& target, std::string list)
{
    // "a,,b," gives "a", "" and "b": after "b" the list is empty and the loop ends before a fourth
    // item.
    while (!list.empty())
        target.push_back(splitToken(list, ","));
}

// An item without a number gets the value after that of the item before it, starting at 0.
// "Off,5;On,Auto" gives Off 0, On 5 and Auto 6.
void appendEnumItems(std::vector<CEnumItem>& target, std::string list)
{
    std::int32_t value = 0;
    while (!list.empty()) {
        // Must run before the item is built, because it replaces `value` when the item carries its
        // own number.
        std::string text = splitNumberedToken(list, ",", ";", value);
        target.push_back(CEnumItem{std::move(text), value});
        // Wraps instead of overflowing after an item of the largest value.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
    }
}

template <typename Float>
std::string largestAsExponentText()
{
    // Exponent form without the process locale, with every digit the
    // number needs: six digits after the point would round the largest
    // value down, and refuse the type's own limit. Written as a double, so
    // that the text reads back as that very number also as a double.
    char buffer[64];
    // The shortest form that reads back exactly needs at most 17 digits plus sign, point and
    // exponent, so the buffer cannot be too small and the error code is not looked at. For float
    // the text is "3.4028234663852886e+38".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(std::numeric_limits<Float>::max()),
                      std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}

bool isFloat32(const std::string& datatype)
{
    return datatype == "float32";
}
bool isFloat64(const std::string& datatype)
{
    // "totaltype" shares the limits of a 64-bit float.
    return datatype == "float64" || datatype == "totaltype";
}

// The section names are compared exactly, so upper case or a blank after the "]" makes a header
// unknown. Parameter headers need only begin with "[#".
bool applyHeader(CDeviceDescription& description, const std::string& line)
{
    if (line == "[fileinfo]") {
        g_section = DescriptionSection::FileInfo;
    } else if (line == "[optionmodules]") {
        g_section = DescriptionSection::OptionModules;
    } else if (line == "[specials]") {
        g_section = DescriptionSection::Specials;
    } else if (line == "[groupnames]") {
        g_section = DescriptionSection::GroupNames;
    } else if (line.starts_with("[#")) {
        // The block enters the list while it is still empty but for its ID; the key lines that
        // follow fill it in place. A repeated ID starts another block and does not reopen the
        // earlier one.
        CParameterBlock block;
        for (const char c : line) {
            if (c != '[' && c != ']' && c != '#')
                block.id += c;
        }
        description.blocks.push_back(std::move(block));
        g_section = DescriptionSection::ParameterBlock;
    } else {
        // g_section is left alone here, so keys below an unknown header are still applied to the
        // section before it.
        return recordError(description, kUnsupportedBlock, line);
    }
    return true;
}

bool applyFileInfoKey(CDeviceDescription& description, const std::string& key, std::string value,
                      const std::string& line)
{
    if (key == "version") {
        description.version = std::move(value);
    } else if (key == "locales") {
        // Several "locales" lines add up, whereas for the other keys of this section the last line
        // wins.
        appendListItems(description.locales, std::move(value));
    } else if (key == "halverncode") {
        description.code = std::move(value);
    } else if (key == "deviceclass") {
        description.deviceClass = std::move(value);
    } else if (key == "devicename") {
        description.deviceName = std::move(value);
    } else {
        // Includes "codenumber", "manufacturername" and "optionallwayspresent":
        // only the directory scan reads them.
        return recordError(description, kUnsupportedFileInfoKey, line);
    }
    return true;
}

bool applySpecialsKey(CDeviceDescription& description, const std::string& key, std::string value,
                      const std::string& line)
{
    if (key == "passwordparameter") {
        description.passwordParameter = std::move(value);
    } else if (key == "unitparameter") {
        description.unitParameter = std::move(value);
    } else if (key == "halverncode") {
        // The same key in [fileinfo] fills `code`; here it fills `codeParameter`.
        description.codeParameter = std::move(value);
    } else {
        return recordError(description, kUnsupportedSpecialsKey, line);
    }
    return true;
}

bool applyBlockKey(CDeviceDescription& description, const std::string& key, std::string value, const std::string& line)
{
    // Only a file that starts with key lines, read after a file that ended
    // inside a block, gets here without a block of its own.
    if (description.blocks.empty())
        return recordError(description, kKeyBeforeBlock, line);
    // Keys go to the block added last, whichever file it came from. A repeated key replaces the
    // earlier value, except "enum", "name" and "text", whose items are appended.
    CParameterBlock& block = description.blocks.back();

    if (key == "register") {
        block.modbusRegister = std::move(value);
    } else if (key == "numberofregs") {
        block.numberOfRegs = std::move(value);
    } else if (key == "access") {
        block.access = std::move(value);
    } else if (key == "datatype") {
        block.datatype = std::move(value);
    } else if (key == "format") {
        block.format = std::move(value);
    } else if (key == "group") {
        std::erase(value, 'g');
        block.group = std::move(value);
    } else if (key == "hide") {
        block.hide = std::move(value);
    } else if (key == "scalefactor") {
        block.scaleFactor = std::move(value);
    } else if (key == "offset") {
        block.offset = std::move(value);
    } else if (key == "default") {
        block.defaultValue = std::move(value);
    } else if (key == "min") {
        // The data type known at this moment decides; a "datatype" line
        // further down the block does not revisit it.
        block.min = value == "-" ? defaultMinForDatatype(value, block.datatype) : std::move(value);
    } else if (key == "max") {
        block.max = value == "-" ? defaultMaxForDatatype(value, block.datatype) : std::move(value);
    } else if (key == "unit") {
        block.unit = std::move(value);
    } else if (key == "enum") {
        appendEnumItems(block.enumItems, std::move(value));
    } else if (key == "name") {
        appendListItems(block.names, std::move(value));
    } else if (key == "text") {
        appendListItems(block.texts, std::move(value));
    } else {
        return recordError(description, kUnsupportedBlockKey, line);
    }
    return true;
}

bool applyKeyLine(CDeviceDescription& description, const std::string& line)
{
    std::string key;
    std::string value;
    // Only the first "=" separates, so "unit = a=b" has the value "a=b". A line without "="
    // becomes a value with an empty key: [groupnames] accepts it, while the other sections refuse
    // it as an unsupported key.
    if (const std::size_t equals = line.find('='); equals == std::string::npos) {
        value = std::string(detail::trim(line));
    } else {
        key = std::string(detail::trim(std::string_view(line).substr(0, equals)));
        value = std::string(detail::trim(std::string_view(line).substr(equals + 1)));
    }

    switch (g_section) {
    case DescriptionSection::None:
        // Keys ahead of the first header are skipped without an error.
        return true;
    case DescriptionSection::FileInfo:
        return applyFileInfoKey(description, key, std::move(value), line);
    case DescriptionSection::OptionModules:
        if (!key.starts_with("mod"))
            return recordError(description, kUnsupportedOptionModulesKey, line);
        // The rest of the key is not looked at: the order of the lines, not a number after "mod",
        // sets the order of the files.
        description.optionModuleFiles.push_back(std::move(value));
        return true;
    case DescriptionSection::Specials:
        return applySpecialsKey(description, key, std::move(value), line);
    case DescriptionSection::GroupNames:
        // Every line is a group, whatever its key.
        description.groupIds.emplace_back("0");
        // Both group lists grow by one entry per line, so one index serves both. Keep the two
        // calls together.
        description.groupNames.emplace_back();
        appendListItems(description.groupNames.back(), std::move(value));
        return true;
    case DescriptionSection::ParameterBlock:
        return applyBlockKey(description, key, std::move(value), line);
    }
    return true;
}

} // namespace

DescriptionSection currentDescriptionSection()
{
    return g_section;
}

// Reading a file does not reset the section. Setting None first makes key lines ahead of a file's
// first header be skipped instead of changing, for example, the last parameter block of the file
// before.
void setDescriptionSection(DescriptionSection section)
{
    g_section = section;
}

bool readDescriptionFile(CDeviceDescription& description, const std::string& path)
{
    std::string bytes;
    // A file that cannot be read gives false but adds nothing to `errors`, unlike a refused line.
    if (!detail::readFileBytes(path, bytes))
        return false;
    return applyDescriptionText(description, bytes);
}

bool applyDescriptionText(CDeviceDescription& description, std::string_view bytes)
{
    const std::string text = detail::externalFileText(bytes);
    bool result = true;
    detail::forEachLine(text, [&](std::string_view lineText) {
        // parseDescriptionLine rewrites its argument, so it needs a string of its own and not a
        // view.
        std::string line(lineText);
        result = parseDescriptionLine(description, line);
    });
    return result;
}

// On return `line` holds what was parsed: the text without leading blanks and without the comment.
// Blank lines and pure comment lines end up empty and count as success.
bool parseDescriptionLine(CDeviceDescription& description, std::string& line)
{
    // The "!" is looked for in the whole line, values included: "name = a!b" gives the name "a".
    // There is no way to escape it.
    line = stripComment(detail::trimLeft(line), "!");
    if (line.empty())
        return true;
    if (line.front() == '[')
        return applyHeader(description, line);
    return applyKeyLine(description, line);
}

std::string stripComment(std::string_view line, std::string_view mark)
{
    if (mark.empty())
        return std::string(line);
    // Without a mark find() gives npos, and substr then returns the whole line.
    return std::string(line.substr(0, line.find(mark)));
}

// Shortens `list` by the item and its separator, so repeated calls walk through the list until it
// is empty.
std::string splitToken(std::string& list, std::string_view separator)
{
    return std::string(detail::trim(takeItem(list, separator)));
}

// `value` is both input and output: it changes only when the item contains the mark. "0x11;Run"
// sets it to 17 and returns "Run", while "Run" alone leaves it as the caller set it.
// appendEnumItems relies on this for its running number.
std::string splitNumberedToken(std::string& list, std::string_view separator, std::string_view valueMark,
                               std::int32_t& value)
{
    const std::string item = takeItem(list, separator);
    const std::size_t mark = valueMark.empty() ? std::string::npos : item.find(valueMark);
    if (mark == std::string::npos)
        return std::string(detail::trim(item));

    // The hex test looks at the untrimmed item: " 0x11" is read as decimal.
    const std::string_view number = std::string_view(item).substr(0, mark);
    if (number.starts_with("0x") || number.starts_with("0X")) {
        value = static_cast<std::int32_t>(detail::parseHexDigits(number.substr(2)));
    } else {
        value = gui::textToInt(number);
    }
    return std::string(detail::trim(std::string_view(item).substr(mark + valueMark.size())));
}

// Appending rather than `"-" + text` keeps g++ 12 from a false -Wrestrict
// warning in optimised builds.
namespace {
std::string negated(const std::string& text)
{
    std::string result = "-";
    result += text;
    return result;
}
} // namespace

// The reader calls this only for a "-" limit. An unknown data type, or an empty one because
// "datatype" has not come yet, gives `value` back, so the "-" stays.
std::string defaultMinForDatatype(const std::string& value, const std::string& datatype)
{
    if (datatype == "coil" || datatype == "uint8" || datatype == "uint16" || datatype == "uint32" ||
        datatype == "date") {
        return "0";
    }
    if (datatype == "sint16")
        return "-32768";
    if (datatype == "sint32")
        return "-2147483648";
    // The lowest float is the negated largest one; numeric_limits::min() would be the smallest
    // positive normal value.
    if (isFloat32(datatype))
        return negated(largestAsExponentText<float>());
    if (isFloat64(datatype))
        return negated(largestAsExponentText<double>());
    return value;
}

// Counterpart of defaultMinForDatatype, with the same fallback to `value`. A type added to one of
// them needs its entry in the other, or one limit stays "-".
std::string defaultMaxForDatatype(const std::string& value, const std::string& datatype)
{
    if (datatype == "coil")
        return "1";
    if (datatype == "uint8")
        return "255";
    if (datatype == "uint16")
        return "65535";
    if (datatype == "uint32")
        return "4294967295";
    if (datatype == "sint16")
        return "32767";
    if (datatype == "sint32")
        return "2147483647";
    if (isFloat32(datatype))
        return largestAsExponentText<float>();
    if (isFloat64(datatype))
        return largestAsExponentText<double>();
    // A date has a lower limit of "0" but no upper one: the empty text is the same as a "max" that
    // was not given.
    if (datatype == "date")
        return "";
    return value;
}

} // namespace persona
