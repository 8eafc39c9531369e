#include "application_locale.h"

#include <mutex>

#include "locale_factory.h"
#include "string_table.h"

namespace gui {
namespace {

// Text id of the application's language name.
constexpr unsigned int kApplicationLanguageId = 33167;

struct ApplicationLocale {
    std::mutex mutex;
    std::locale locale = makeLocale(loadResourceString(kApplicationLanguageId));
};

ApplicationLocale& state()
{
    static ApplicationLocale instance;
    return instance;
}

} // namespace

std::locale applicationLocale()
{
    auto& s = state();
    const std::lock_guard lock(s.mutex);
    return s.locale;
}

void setApplicationLocale(const std::locale& loc)
{
    auto& s = state();
    const std::lock_guard lock(s.mutex);
    s.locale = loc;
}

} // namespace gui
