#include "locale_factory.h"

#include <map>
#include <utility>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <string>

#include "language_facet.h"
#include "text_case.h"

namespace gui {
namespace {

struct LanguageAlias {
    std::string_view alias; // lower case
    std::string_view language;
};

// Spellings of one language that description files and older records use:
// the language's English name, its ISO 639 codes, the three-letter Windows
// codes of its countries, and a few long forms.
constexpr LanguageAlias kAliases[] = {
    {"english", "English"},
    {"en", "English"},
    {"eng", "English"},
    {"enu", "English"},
    {"enc", "English"},
    {"ena", "English"},
    {"enz", "English"},
    {"eni", "English"},
    {"american", "English"},
    {"american english", "English"},
    {"british", "English"},
    {"german", "German"},
    {"de", "German"},
    {"deu", "German"},
    {"ger", "German"},
    {"des", "German"},
    {"dea", "German"},
    {"deutsch", "German"},
    {"danish", "Danish"},
    {"da", "Danish"},
    {"dan", "Danish"},
    {"dansk", "Danish"},
    {"french", "French"},
    {"fran\xC3\xA7"
     "ais",
     "French"},
    {"fr", "French"},
    {"fra", "French"},
    {"fre", "French"},
    {"frb", "French"},
    {"frc", "French"},
    {"frs", "French"},
    {"spanish", "Spanish"},
    {"espa\xC3\xB1"
     "ol",
     "Spanish"},
    {"es", "Spanish"},
    {"esp", "Spanish"},
    {"spa", "Spanish"},
    {"esm", "Spanish"},
    {"esn", "Spanish"},
    {"italian", "Italian"},
    {"it", "Italian"},
    {"ita", "Italian"},
    {"its", "Italian"},
    {"dutch", "Dutch"},
    {"nl", "Dutch"},
    {"nld", "Dutch"},
    {"dut", "Dutch"},
    {"nlb", "Dutch"},
    {"swedish", "Swedish"},
    {"sv", "Swedish"},
    {"sve", "Swedish"},
    {"swe", "Swedish"},
    {"norwegian", "Norwegian"},
    {"no", "Norwegian"},
    {"nor", "Norwegian"},
    {"nb", "Norwegian"},
    {"nob", "Norwegian"},
    {"finnish", "Finnish"},
    {"fi", "Finnish"},
    {"fin", "Finnish"},
    {"portuguese", "Portuguese"},
    {"portugu\xC3\xAA"
     "s",
     "Portuguese"},
    {"pt", "Portuguese"},
    {"ptg", "Portuguese"},
    {"por", "Portuguese"},
    {"ptb", "Portuguese"},
    {"polish", "Polish"},
    {"pl", "Polish"},
    {"plk", "Polish"},
    {"pol", "Polish"},
    {"russian", "Russian"},
    {"ru", "Russian"},
    {"rus", "Russian"},
    {"chinese", "Chinese"},
    {"zh", "Chinese"},
    {"chs", "Chinese"},
    {"zho", "Chinese"},
    {"chi", "Chinese"},
    {"japanese", "Japanese"},
    {"ja", "Japanese"},
    {"jpn", "Japanese"},
};

constexpr std::size_t kMaxNameLength = 128;

// "C" and "POSIX" name the classic locale itself, whose name() is "C".
constexpr const char* kClassicName = "C";

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80U;
}

// ASCII characters a name may hold; beyond ASCII, letters only.
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == ' ' || c == '@' || c == '(' || c == ')' || !isAscii(c);
}

// A name begins with a letter: an ASCII letter or the lead byte of one
// beyond ASCII (which hasOnlyLettersBeyondAscii has checked).
bool startsWithLetter(std::string_view name)
{
    const char c = name.front();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || !isAscii(c);
}

// At most `length` bytes of `name`, cut before a character, not inside one.
std::string_view headOf(std::string_view name, std::size_t length)
{
    if (name.size() <= length)
        return name;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0U) == 0x80U)
        --length;
    return name.substr(0, length);
}

[[noreturn]] void malformed(std::string_view name, const char* why)
{
    std::string text = "makeLocale -- ";
    text += why;
    text += ": \"";
    text += headOf(name, kMaxNameLength);
    text += '"';
    throw std::runtime_error(text);
}

std::string canonicalName(std::string_view name)
{
    if (name.empty())
        malformed(name, "empty locale name");
    if (name.size() > kMaxNameLength)
        malformed(name, "locale name too long");
    for (char c : name)
        if (!isNameChar(c))
            malformed(name, "malformed locale name");
    if (!hasOnlyLettersBeyondAscii(name) || !startsWithLetter(name) || name.back() == ' ')
        malformed(name, "malformed locale name");

    // The language is what comes before the country, code page or modifier:
    // "English_United States.1252", "en_US.UTF-8", "de-DE", "de@euro".
    // Blanks before the country ("Foo _Bar") are not part of the language.
    std::string_view language = name.substr(0, name.find_first_of("_.-@"));
    language = language.substr(0, language.find_last_not_of(' ') + 1);
    const std::string lower = toLowerMultibyte(language);
    if (lower == "c" || lower == "posix")
        return kClassicName;
    for (const auto& entry : kAliases)
        if (entry.alias == lower)
            return std::string(entry.language);

    // An unknown language: its own name, capitalised as the known ones. The
    // result must be a name this function gives back unchanged, since records
    // store it and read it back through here: lowering may lengthen a
    // character, so the limit holds for the result too.
    std::string canonical = capitalizeMultibyte(lower);
    if (canonical.size() > kMaxNameLength)
        malformed(name, "locale name too long");
    return canonical;
}

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::locale>& cache()
{
    static std::map<std::string, std::locale> locales;
    return locales;
}

std::locale makeLocaleByCanonicalName(std::string_view name)
{
    std::string key = canonicalName(name);
    if (key == kClassicName)
        return std::locale::classic();
    const std::lock_guard lock(cacheMutex());
    auto& locales = cache();
    const auto found = locales.find(key);
    if (found != locales.end())
        return found->second;
    std::locale loc(std::locale::classic(), new CLanguageFacet(key));
    locales.emplace(std::move(key), loc);
    return loc;
}

} // namespace

std::string canonicalLocaleName(std::string_view name)
{
    return canonicalName(name);
}

std::locale makeLocale(std::string_view name)
{
    // Texts name the same few locales over and over ("English", "German" in
    // every text of a project): the names asked last on this thread skip
    // working out the canonical name and the shared cache's lock.
    constexpr std::size_t kRecentNames = 8;
    thread_local std::vector<std::pair<std::string, std::locale>> recent;
    for (const auto& [recentName, recentLocale] : recent)
        if (recentName == name)
            return recentLocale;
    std::locale made = makeLocaleByCanonicalName(name);
    if (recent.size() == kRecentNames)
        recent.erase(recent.begin());
    recent.emplace_back(std::string(name), made);
    return made;
}

std::string localeKey(const std::locale& loc)
{
    if (std::has_facet<CLanguageFacet>(loc))
        return std::use_facet<CLanguageFacet>(loc).key();
    return loc.name();
}

} // namespace gui
