#pragma once

#include <ostream>
#include <string>
#include <utility>

namespace calvora::test {

/// One thing a network scan did that a test watches, in the order it
/// happened: a message to the requester ("found", "not found"), the
/// "Unknown device found" box ("box"), or a call of the scan to its driver.
struct ScanEvent {
    std::string what;
    int address = 0;
    std::string text1;
    std::string text2;
    bool operator==(const ScanEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ScanEvent& e)
{
    return os << e.what << " " << e.address << " '" << e.text1 << "' '" << e.text2 << "'";
}

inline ScanEvent found(int address, std::string text1, std::string text2)
{
    return {"found", address, std::move(text1), std::move(text2)};
}
inline ScanEvent notFound(int address)
{
    return {"not found", address, "", ""};
}
inline ScanEvent box(std::string text)
{
    return {"box", 0, std::move(text), ""};
}

} // namespace calvora::test
