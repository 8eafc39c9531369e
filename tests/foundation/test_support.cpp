#include "test_support.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace foundation_test {
namespace {

bool usesComma(const char* name)
{
    if (std::setlocale(LC_NUMERIC, name) == nullptr)
        return false;
    const std::lconv* conv = std::localeconv();
    if (conv == nullptr || conv->decimal_point == nullptr || std::string(conv->decimal_point) != ",") {
        std::setlocale(LC_NUMERIC, "C");
        return false;
    }
    return true;
}

// Compiles de_DE into a private directory and points LOCPATH at it, so the
// test needs no root rights and no generated system locales.
bool makeGermanLocale()
{
    const auto dir = std::filesystem::temp_directory_path() / ("calvora-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "de_DE.UTF-8").string();
    const std::string command = "localedef -c -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(target))
        return false;
    ::setenv("LOCPATH", dir.c_str(), 1);
    return true;
}

} // namespace

CommaLocale::CommaLocale()
{
    static const char* const kCandidates[] = {"de_DE.UTF-8", "de_DE.utf8", "da_DK.UTF-8", "fr_FR.UTF-8", "de_DE"};
    for (const char* candidate : kCandidates) {
        if (usesComma(candidate)) {
            name_ = candidate;
            break;
        }
    }
    if (name_.empty() && makeGermanLocale() && usesComma("de_DE.UTF-8"))
        name_ = "de_DE.UTF-8";
    if (name_.empty())
        return;
    try {
        std::locale::global(std::locale(std::locale::classic(), name_.c_str(), std::locale::numeric));
    } catch (const std::runtime_error&) {
        // The C library took it but the C++ library did not; the C locale
        // alone still shows whether conversions follow it.
    }
    active_ = true;
}

CommaLocale::~CommaLocale()
{
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
}

} // namespace foundation_test

// glibc keeps the LOCPATH search list it builds in setlocale for the life of
// the process; that is the C library's, not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:argz_add_sep\n";
}
