#include "application_locale.h"

#include <mutex>

#include "locale_factory.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

struct ApplicationLocale {
    std::mutex mutex;
    std::locale locale = makeLocale(loadResourceString(str::kApplicationLanguage));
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
