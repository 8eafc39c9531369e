#include "persona_fuzz_entries.h"

#include <cstdlib>
#include <string_view>

#include "description_reader.h"
#include "external_text.h"

namespace persona::fuzz {

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

constexpr DescriptionSection kSections[] = {
    DescriptionSection::None,     DescriptionSection::FileInfo,   DescriptionSection::OptionModules,
    DescriptionSection::Specials, DescriptionSection::GroupNames, DescriptionSection::ParameterBlock,
};

}  // namespace

int describeText(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    setDescriptionSection(kSections[data[0] % std::size(kSections)]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    CDeviceDescription description;
    applyDescriptionText(description, text);

    require(description.groupIds.size() == description.groupNames.size());
    auto valid = [](const std::string& s) { return isValidUtf8(s); };
    for (const CParameterBlock& block : description.blocks) {
        require(valid(block.id) && valid(block.min) && valid(block.max));
        for (const CEnumItem& item : block.enumItems) require(valid(item.text));
    }
    for (const std::string& error : description.errors) require(valid(error));

    // Reading the same text into a second record from the same start gives
    // the same record: the reader keeps no other hidden state.
    setDescriptionSection(kSections[data[0] % std::size(kSections)]);
    CDeviceDescription again;
    applyDescriptionText(again, text);
    require(again == description);
    return 0;
}

}  // namespace persona::fuzz
