/*
 * Looks up values in INI-style text: bracketed sections, key=value lines and comment lines
 * starting with a semicolon. Each lookup reads the file afresh, and forEachLineOfSection passes
 * the lines of the first matching section to a visitor. findValue stops at the first matching key,
 * while readProfileSection collects every line. Callers cannot tell an unreadable file from a
 * missing section.
 */
#include "profile_reader.h"

#include <optional>
#include <string_view>

#include "number_text.h"
#include "persona_text.h"

namespace persona {

namespace {

constexpr std::string_view kMissing = "empty";
constexpr std::size_t kDefaultMaxBytes = 254;

// Strips one matching pair only, so "a' keeps both marks. The size test stops a lone quote from
// counting as both ends.
std::string_view withoutQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 sequence.
std::string cutAtCharacter(std::string text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // text[end] is the first byte to be dropped; while it is a continuation byte, the cut lies
    // inside a character and moves back. With maxBytes 2, "aé" (61 C3 A9) is cut to "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// The views point into the text held by forEachLineOfSection, so a visitor must copy whatever it
// keeps.
struct ProfileLine {
    std::string_view key;   // empty for a line without "="
    std::string_view value; // the whole line for a line without "="
    bool hasEquals = false;
};

// Calls `visit` for every key or plain line of the first section named
// `section`. Returns false when the file cannot be read.
template <typename Visit>
bool forEachLineOfSection(const std::string& section, const std::string& file, Visit&& visit)
{
    std::string text;
    if (!detail::readExternalTextFile(file, text))
        return false;

    bool inSection = false;
    bool sectionSeen = false;
    bool stop = false;
    detail::forEachLine(text, [&](std::string_view raw) {
        // forEachLine cannot be ended early, so the remaining lines are skipped here.
        if (stop)
            return;
        const std::string_view line = detail::trim(raw);
        if (line.empty() || line.front() == ';')
            return;
        if (line.front() == '[') {
            if (inSection) {
                stop = true; // the first section of that name has ended
                return;
            }
            const std::size_t close = line.find(']');
            // For "[Main]" close is 5, so 4 characters are taken from position 1. Without a
            // closing bracket the rest of the line is the name.
            const std::string_view name =
                detail::trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = !sectionSeen && gui::equalsIgnoreCase(name, section);
            sectionSeen = sectionSeen || inSection;
            return;
        }
        if (!inSection)
            return;
        ProfileLine entry;
        // Only the first equals sign splits: "a=b=c" has the key "a" and the value "b=c".
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            entry.key = detail::trim(line.substr(0, equals));
            entry.value = withoutQuotes(detail::trim(line.substr(equals + 1)));
            entry.hasEquals = true;
        } else {
            entry.value = line;
        }
        if (!visit(entry))
            stop = true;
    });
    return true;
}

std::optional<std::string> findValue(const std::string& section, const std::string& key, const std::string& file)
{
    std::optional<std::string> found;
    forEachLineOfSection(section, file, [&](const ProfileLine& line) {
        if (!line.hasEquals || !gui::equalsIgnoreCase(line.key, key))
            return true;
        found = std::string(line.value);
        return false; // the first match wins
    });
    return found;
}

} // namespace

std::string readProfileString(const std::string& section, const std::string& key, const std::string& file)
{
    return readProfileString(section, key, std::string(kMissing), file, kDefaultMaxBytes);
}

// The limit applies to a value found in the file; defaultValue is returned uncut.
std::string readProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                              const std::string& file, std::size_t maxBytes)
{
    std::optional<std::string> value = findValue(section, key, file);
    if (!value)
        return defaultValue;
    return cutAtCharacter(std::move(*value), maxBytes);
}

int readProfileInt(const std::string& section, const std::string& key, int defaultValue, const std::string& file)
{
    const std::optional<std::string> value = findValue(section, key, file);
    // A key with nothing after its equals sign counts as missing here, whereas readProfileString
    // returns the empty text.
    if (!value || value->empty())
        return defaultValue;
    return gui::textToInt(*value);
}

std::vector<std::string> readProfileSection(const std::string& section, const std::string& file)
{
    std::vector<std::string> lines;
    forEachLineOfSection(section, file, [&](const ProfileLine& line) {
        if (line.hasEquals) {
            // Rebuilt from the trimmed parts, so a = "b" is returned as a=b.
            lines.push_back(std::string(line.key) + "=" + std::string(line.value));
        } else {
            lines.emplace_back(line.value);
        }
        return true;
    });
    return lines;
}

} // namespace persona
