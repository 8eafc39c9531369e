#pragma once

#include <functional>
#include <locale>
#include <sstream>
#include <string>

#include "imemento.h"

namespace foundation_test {

/// The record an object writes, with the classic locale as the project file
/// uses: any IMemento, or a record part with a store of the same form.
template <typename Record>
std::string recordOf(Record& object)
{
    std::ostringstream out;
    object.store(out, std::locale::classic());
    return out.str();
}

/// The what() text of the `Exception` that `action` throws, or "" when it
/// throws none. Exceptions of other types pass through.
template <typename Exception>
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

/// A process-wide C and C++ numeric locale that writes "," as the decimal
/// point and groups thousands, made for the test when the system has none.
/// Restores the classic locale when it goes out of scope.
class CommaLocale {
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    /// False when no such locale exists and none could be made.
    bool active() const { return active_; }
    /// The name that setlocale accepted.
    const std::string& name() const { return name_; }

private:
    bool active_ = false;
    std::string name_;
};

} // namespace foundation_test
