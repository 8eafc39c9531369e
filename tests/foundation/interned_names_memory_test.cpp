// Names read from files are kept only while something uses them: a file of
// many property names or locale names never seen before, loaded and closed
// again and again, leaves the memory where it was.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "interned_text.h"
#include "locale_string.h"
#include "property.h"
#include "property_int_value.h"

namespace gui {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true; // the sanitizer's allocator keeps freed memory on purpose
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

constexpr int kLoads = 5; // and a first one before counting
// Under a sanitizer only the texts held are counted, not the memory: a tenth
// of the names shows that as well, in a tenth of the time.
constexpr int kNamesPerLoad = kOwnAllocator ? 10000 : 100000;

// Resident memory of this process, after the allocator has given back the
// pages it keeps free: what is counted is what something still holds.
std::size_t residentBytes()
{
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string propertyRecord(const std::string& name)
{
    std::ostringstream os;
    CProperty(name, std::make_unique<CPropertyIntValue>(7), 1, true).store(os, std::locale::classic());
    return os.str();
}

// One load: every name is new; all of them are dropped at the end.
void loadProperties(int load)
{
    const std::string marker = "Marker name";
    const std::string record = propertyRecord(marker);
    const std::size_t at = record.find(marker);
    std::vector<CProperty> properties(kNamesPerLoad);
    for (int i = 0; i < kNamesPerLoad; ++i) {
        const std::string name = "Load " + std::to_string(load) + " property " + std::to_string(i);
        std::istringstream is(record.substr(0, at) + name + record.substr(at + marker.size()));
        properties[static_cast<std::size_t>(i)].load(is, std::locale::classic());
        ASSERT_EQ(properties[static_cast<std::size_t>(i)].getName(), name);
    }
}

void loadLocaleNames(int load)
{
    std::vector<persona::CLocaleString> texts(kNamesPerLoad);
    for (int i = 0; i < kNamesPerLoad; ++i) {
        const std::string name = "Load " + std::to_string(load) + " language " + std::to_string(i);
        std::istringstream is(name + "\ttext\t");
        texts[static_cast<std::size_t>(i)].load(is, std::locale::classic());
        ASSERT_EQ(texts[static_cast<std::size_t>(i)].getLocaleName(), name);
    }
}

struct Case {
    const char* what;
    std::function<void(int)> load;
};

TEST(InternedNamesMemory, FiveLoadsOfNewNamesLeaveTheMemoryWhereItWas)
{
    // What every load needs once (the model's own names, the classes'
    // tables) is made before counting starts.
    loadProperties(-1);
    loadLocaleNames(-1);
    for (const Case& c : {Case{"property names", loadProperties}, Case{"locale names", loadLocaleNames}}) {
        SCOPED_TRACE(c.what);
        const std::size_t textsBefore = CInternedText::heldTexts();
        const std::size_t before = residentBytes();
        for (int load = 0; load < kLoads; ++load) {
            c.load(load);
            EXPECT_LE(CInternedText::heldTexts(), textsBefore + 4) << "after load " << load;
        }
        // The last few names asked for stay at hand for the next lookup.
        EXPECT_LE(CInternedText::heldTexts(), textsBefore + 4);
        const std::size_t after = residentBytes();
        if (!kOwnAllocator) {
            EXPECT_LE(after, before + before / 10) << "resident " << before << " bytes before, " << after << " after";
        }
    }
}

} // namespace
} // namespace gui
