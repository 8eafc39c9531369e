#include "persona_fuzz_entries.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "application_locale.h"
#include "flow_meter_persona_descriptor.h"
#include "parameter_group.h"

#include "description_reader.h"
#include "external_text.h"

namespace persona::fuzz {

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr DescriptionSection kSections[] = {
    DescriptionSection::None,     DescriptionSection::FileInfo,   DescriptionSection::OptionModules,
    DescriptionSection::Specials, DescriptionSection::GroupNames, DescriptionSection::ParameterBlock,
};

template <typename Record>
std::string stored(Record& record)
{
    std::ostringstream os;
    record.store(os, gui::applicationLocale());
    return os.str();
}

// Loads `bytes` into a fresh record; false when the load refuses them.
template <typename Record>
bool loadFrom(Record& record, const std::string& bytes)
{
    std::istringstream is(bytes);
    try {
        record.load(is, gui::applicationLocale());
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

template <typename Record>
void checkRoundTrip(const std::string& bytes, std::size_t (*expectedTabs)(const Record&))
{
    Record record;
    const Record untouched = record;
    if (!loadFrom(record, bytes)) {
        require(record == untouched); // a refused load changes nothing
        return;
    }
    const std::string first = stored(record);
    require(static_cast<std::size_t>(std::count(first.begin(), first.end(), '\t')) == expectedTabs(record));
    Record again;
    require(loadFrom(again, first));
    require(again == record);
    require(stored(again) == first);
}

std::size_t descriptorTabs(const CFlowMeterPersonaDescriptor&)
{
    return 17;
}
std::size_t groupTabs(const CParameterGroup& group)
{
    return 2 + 2 * group.getNames().size();
}

} // namespace

int loadRecords(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        checkRoundTrip<CFlowMeterPersonaDescriptor>(bytes, &descriptorTabs);
    } else {
        checkRoundTrip<CParameterGroup>(bytes, &groupTabs);
    }
    return 0;
}

int describeText(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    setDescriptionSection(kSections[data[0] % std::size(kSections)]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    CDeviceDescription description;
    applyDescriptionText(description, text);

    require(description.groupIds.size() == description.groupNames.size());
    auto valid = [](const std::string& s) { return isValidUtf8(s); };
    for (const CParameterBlock& block : description.blocks) {
        require(valid(block.id) && valid(block.min) && valid(block.max));
        for (const CEnumItem& item : block.enumItems)
            require(valid(item.text));
    }
    for (const std::string& error : description.errors)
        require(valid(error));

    // Reading the same text into a second record from the same start gives
    // the same record: the reader keeps no other hidden state.
    setDescriptionSection(kSections[data[0] % std::size(kSections)]);
    CDeviceDescription again;
    applyDescriptionText(again, text);
    require(again == description);
    return 0;
}

} // namespace persona::fuzz
