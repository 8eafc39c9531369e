/*
 * Makes parameters from description blocks and links those that refer to each other by "#ID".
 * makeParameters asks CBuildSchedule for the next block, makes it, enters the parameter in byId_
 * and reports back, which lets waiting blocks become ready. The order matters because a link is a
 * pointer to a parameter that already exists: a block made before its target goes without the
 * link. Results are stored by block position, so the order of making does not show in them.
 */
#include "parameter_block_builder.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "flow_meter_persona.h"
#include "local_calendar.h"
#include "locale_string.h"
#include "number_text.h"
#include "property.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "scaled_number.h"

namespace persona {

namespace {

using gui::CParameter;
using gui::CValueLinks;
using Link = CValueLinks::Link;

constexpr const char* kNoText = "No text";
constexpr const char* kNoUnit = "No unit";
constexpr const char* kUndefined = "Undefined";
// Links read their target through this property name, so it must be the one under which
// makeParameter adds the setup value.
constexpr const char* kSetup1 = "Setup 1";
// The locale name under which enumeration texts are kept.
constexpr const char* kEnumerationLocale = "Eng";
// Informational texts allow this many characters.
constexpr int kInfoTextLength = 16;
constexpr std::int64_t kHighestRegister = 465536;
constexpr std::int64_t kRegisterTableSize = 100000;

// A lone "#" counts as a reference too, with an empty ID.
bool isReference(const std::string& text)
{
    return !text.empty() && text.front() == '#';
}

// One text per locale: the given texts padded with "No text"; extra texts
// are dropped.
std::vector<CLocaleString> localised(const std::vector<std::string>& locales, const std::vector<std::string>& texts)
{
    std::vector<CLocaleString> result;
    result.reserve(locales.size());
    for (std::size_t j = 0; j < locales.size(); ++j)
        result.emplace_back(locales[j], j < texts.size() ? texts[j] : std::string(kNoText));
    return result;
}

// Conversion of a default or constant to float32: beyond the float range the
// number becomes an infinity of its sign, as IEEE conversion does.
float toFloat(double x)
{
    // The range is tested first because C++ leaves the conversion of a double beyond the float
    // range undefined. A NaN passes both tests and is converted as it is.
    if (x > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (x < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

int clampedLength(std::size_t length)
{
    return static_cast<int>(std::min<std::size_t>(length, INT_MAX));
}

std::unique_ptr<gui::IPropertyValue> informationText(const std::string& text)
{
    return std::make_unique<gui::CPropertyStringValue>(text, 0, kInfoTextLength);
}

void addProperty(CParameter& parameter, const char* name, std::unique_ptr<gui::IPropertyValue> value, int access,
                 bool valueSet)
{
    parameter.addProperty(gui::CProperty(name, std::move(value), access, valueSet));
}

// What a parameter's limits, scale, offset and default come to.
struct Numbers {
    // A setup value gets its limits as links, which can follow another parameter. The plain
    // numbers below serve the default, the string lengths and the test on enumerations. A null
    // link means that there is no such value.
    Link minimumLink;
    Link maximumLink;
    Link scale;
    Link offset;
    double minimum = 0.0;
    double maximum = 0.0;
    double defaultValue = 0.0;
};

std::unique_ptr<gui::IPropertyValue> enumeratedValue(const CParameterBlock& block, const Numbers& numbers)
{
    // The default is cut to a whole number because it selects an item by its key.
    auto value =
        std::make_unique<gui::CPropertyEnumeratedStringValue>(gui::scaled::truncateToInt32(numbers.defaultValue));
    // Items are given only when 0 lies within the limits: the keys of a
    // description's enumeration count from 0.
    const bool zeroWithinLimits =
        gui::scaled::truncateToInt64(numbers.minimum) <= 0 && gui::scaled::truncateToInt64(numbers.maximum) >= 0;
    if (zeroWithinLimits) {
        // With limits 1 to 5 this is skipped and the value has no items; with 0 to 5 each item of
        // the block is added.
        for (const CEnumItem& item : block.enumItems)
            value->addItem(gui::CPropertyEnumeratedStringValueItem(
                item.value, std::vector<CLocaleString>{CLocaleString(kEnumerationLocale, item.text)}));
    }
    return value;
}

} // namespace

CParameterBlockBuilder::CParameterBlockBuilder(std::vector<std::string> locales, std::locale loc)
    : locales_(std::move(locales)), locale_(std::move(loc))
{
}

gui::CTime CParameterBlockBuilder::initialDate()
{
    // 2000-01-01T23:59:59 UTC when the local calendar cannot say.
    constexpr std::int64_t kUtcFallback = 946771199;
    // The time is the end of that day in local time, so the count of seconds depends on the time
    // zone. The fallback is midnight UTC, 946684800, plus 86399 seconds.
    return gui::fromLocalCalendar(2000, 1, 1, 23, 59, 59).value_or(gui::CTime(kUtcFallback));
}

// Accepts a plain number or "table:number": "4:123" gives 4 * 100000 + 123 = 400123. A result
// beyond 64 bits is pinned to the end it passed, so the range check in makeParameter refuses it
// where a wrapped number might slip through.
std::int64_t CParameterBlockBuilder::parseRegister(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return gui::textToInt64(text);
    const std::int64_t table = gui::textToInt64(std::string_view(text).substr(0, colon));
    const std::int64_t number = gui::textToInt64(std::string_view(text).substr(colon + 1));
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    std::int64_t first = 0;
    // The builtin returns true on overflow. The table size is positive, so the sign of `table`
    // alone tells which end was passed.
    if (__builtin_mul_overflow(table, kRegisterTableSize, &first))
        return table < 0 ? kLowest : kHighest;
    std::int64_t result = 0;
    if (__builtin_add_overflow(first, number, &result))
        return number < 0 ? kLowest : kHighest;
    return result;
}

// Null means that no parameter has been made under this ID up to now, not that the description
// lacks it.
gui::CParameter* CParameterBlockBuilder::findParameter(const std::string& id) const
{
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

void CParameterBlockBuilder::remember(gui::CParameter& parameter)
{
    // try_emplace keeps the first parameter of an ID; later ones are still returned but cannot be
    // linked to. The key is the decimal text, so a reference must be written the same way: "#0100"
    // does not find the parameter kept as "100".
    byId_.try_emplace(parameter.getProperty("ID", locale_).getString(), &parameter);
}

// These are the fields that makeParameter may turn into links. Another field that can hold a
// reference must be added here, or its block may be made before its target. One ID can appear
// several times.
std::vector<std::string> CParameterBlockBuilder::referencedIds(const CParameterBlock& block)
{
    std::vector<std::string> ids;
    for (const std::string* field : {&block.scaleFactor, &block.offset, &block.min, &block.max, &block.unit})
        if (isReference(*field))
            ids.push_back(field->substr(1));
    return ids;
}

namespace {

// The order in which makeParameters makes the blocks, worked out as the
// blocks are made: a block becomes ready once the first block of its own ID
// is made and every ID it links to is found, or has no block left that could
// make it. Each block is looked at again only when a block of an ID it waits
// for is made, and then only when that could change its answer, so a build
// costs time in proportion to its blocks and links, whatever their order.
class CBuildSchedule {
public:
    explicit CBuildSchedule(const std::vector<CParameterBlock>& blocks) : made_(blocks.size(), false)
    {
        // IDs are entered for the whole list before links are looked at, because a block may refer
        // to one that comes later.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            ids_.push_back(blocks[i].decimalId());
            idsOfBlocks_[ids_.back()].blocks.push_back(i);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            std::vector<std::string> links = CParameterBlockBuilder::referencedIds(blocks[i]);
            // With duplicates removed, a block that uses one ID for both limits waits for it once.
            std::sort(links.begin(), links.end());
            links.erase(std::unique(links.begin(), links.end()), links.end());
            for (const std::string& id : links) {
                // An ID that no block has is not waited for; the block simply gets no link for it.
                const auto known = idsOfBlocks_.find(id);
                if (known != idsOfBlocks_.end())
                    known->second.waiting.push_back(i);
            }
            links_.push_back(std::move(links));
        }
        for (auto& entry : idsOfBlocks_)
            entry.second.unmade = entry.second.blocks.size();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            candidates_.push_back(i);
    }

    // The next block to make: a ready one, or when none is (links in a
    // circle) the first block not yet made. None when all are made.
    std::optional<std::size_t> next(const CParameterBlockBuilder& builder)
    {
        // Candidates are taken from the end, so later blocks are tried first. One that is not
        // ready is dropped here and comes back through markMade when a block it waits for is made.
        while (!candidates_.empty()) {
            const std::size_t i = candidates_.back();
            candidates_.pop_back();
            if (!made_[i] && isReady(i, builder))
                return i;
        }
        // firstUnmade_ only moves forward, so these steps cost one pass over the blocks for the
        // whole build. When A and B refer to each other and A comes first, A is made without its
        // link and B then finds A. Taking the lowest position also keeps blocks of one ID in
        // order.
        while (firstUnmade_ < made_.size() && made_[firstUnmade_])
            ++firstUnmade_;
        if (firstUnmade_ == made_.size())
            return std::nullopt;
        return firstUnmade_;
    }

    // Block `i` is made; `found` tells whether its ID is found from now on
    // (its parameter, or one made before under that ID).
    void markMade(std::size_t i, bool found)
    {
        made_[i] = true;
        IdBlocks& own = idsOfBlocks_[ids_[i]];
        // These counts also move for a block that failed, since it can no longer provide the ID.
        --own.unmade;
        ++own.nextToMake;
        // The next block of the same ID could not be ready before, so it gets its turn now.
        if (own.nextToMake < own.blocks.size())
            candidates_.push_back(own.blocks[own.nextToMake]);
        // Waiting blocks can only change their answer when the ID is found,
        // or when at most one block of it (perhaps the waiting block's own)
        // is left to make.
        if ((found && !own.announcedFound) || own.unmade <= 1) {
            own.announcedFound = own.announcedFound || found;
            candidates_.insert(candidates_.end(), own.waiting.begin(), own.waiting.end());
            if (own.unmade == 0 || own.announcedFound)
                own.waiting.clear(); // their answer for this ID cannot change again
        }
    }

private:
    struct IdBlocks {
        std::vector<std::size_t> blocks;  // in their order
        std::vector<std::size_t> waiting; // blocks that link to this ID
        std::size_t nextToMake = 0;       // blocks of the ID are made in order
        std::size_t unmade = 0;
        bool announcedFound = false;
    };

    // Answers for the present moment only. The answer can turn to true as other blocks are made,
    // which is why markMade puts waiting blocks back among the candidates.
    bool isReady(std::size_t i, const CParameterBlockBuilder& builder) const
    {
        const IdBlocks& own = idsOfBlocks_.at(ids_[i]);
        if (own.blocks[own.nextToMake] != i)
            return false;
        for (const std::string& id : links_[i]) {
            // A target that exists is enough, even when more blocks of its ID are left, because
            // byId_ keeps the first.
            if (builder.findParameter(id) != nullptr)
                continue;
            const auto known = idsOfBlocks_.find(id);
            if (known == idsOfBlocks_.end())
                continue;
            // A block must not wait for itself. When ID 7 has one block left and that block refers
            // to "#7", 1 - 1 leaves 0 and it may be made; for another block waiting on 7 the count
            // is still 1.
            const std::size_t others = known->second.unmade - (id == ids_[i] ? 1 : 0);
            if (others > 0)
                return false;
        }
        return true;
    }

    std::vector<bool> made_;
    // The decimal ID of each block, by block position.
    std::vector<std::string> ids_;
    std::vector<std::vector<std::string>> links_;
    std::map<std::string, IdBlocks> idsOfBlocks_;
    // A block can be in here more than once; next drops repeats by looking at made_.
    std::vector<std::size_t> candidates_;
    std::size_t firstUnmade_ = 0;
};

} // namespace

// An exception while one block is made marks only that result as failed, and the rest are still
// made. The results own the parameters while byId_ holds plain pointers to them, so the builder's
// links depend on those objects staying alive.
std::vector<CParameterBlockBuilder::Built>
CParameterBlockBuilder::makeParameters(const std::vector<CParameterBlock>& blocks)
{
    std::vector<Built> results(blocks.size());
    CBuildSchedule schedule(blocks);
    while (const std::optional<std::size_t> next = schedule.next(*this)) {
        Built& result = results[*next];
        try {
            result.parameter = makeParameter(blocks[*next]);
            if (result.parameter)
                remember(*result.parameter);
        } catch (...) {
            // When remember throws, the parameter was not entered in byId_, so dropping it leaves
            // no pointer to it there.
            result.parameter.reset();
            result.failed = true;
        }
        // This runs for failed and skipped blocks too; otherwise blocks waiting for their ID would
        // be held back until next runs out of candidates.
        schedule.markMade(*next, findParameter(blocks[*next].decimalId()) != nullptr);
    }
    return results;
}

// An unknown ID gives a null link and not an error, so the block is still made.
Link CParameterBlockBuilder::linkTo(const std::string& reference) const
{
    CParameter* target = findParameter(reference);
    if (target == nullptr)
        return nullptr;
    return std::make_shared<gui::CPropertyParameterValue>(target, kSetup1);
}

// An empty text takes the default text. References are handled before the data type, so a link can
// be made for any type. Otherwise the constant gets the value class of the parameter's own type,
// with the type's range for the small integers.
Link CParameterBlockBuilder::makeValue(const std::string& text, int dataType, const std::string& defaultText) const
{
    const std::string& value = text.empty() ? defaultText : text;
    if (isReference(value))
        return linkTo(value.substr(1));
    switch (dataType) {
    case CParameter::kSint16:
        return std::make_shared<gui::CPropertyIntValue>(gui::textToInt(value), -32768, 32767);
    case CParameter::kSint32:
        return std::make_shared<gui::CPropertyIntValue>(gui::textToInt(value));
    case CParameter::kUint8:
        return std::make_shared<gui::CPropertyIntValue>(gui::textToInt(value), 0, 255);
    case CParameter::kUint16:
        return std::make_shared<gui::CPropertyIntValue>(gui::textToInt(value), 0, 65535);
    case CParameter::kUint32:
        return std::make_shared<gui::CPropertyDWordValue>(gui::scaled::low32Unsigned(gui::textToInt64(value)));
    case CParameter::kString:
        return std::make_shared<gui::CPropertyStringValue>(value, 0, clampedLength(value.size()));
    case CParameter::kFloat32:
        return std::make_shared<gui::CPropertyFloatValue>(toFloat(gui::textToDouble(value)), locale_, 3, 1.0F);
    case CParameter::kFloat64:
    case CParameter::kTotalType:
        return std::make_shared<gui::CPropertyDoubleValue>(gui::textToDouble(value), locale_, 3, 1.0);
    case CParameter::kCoil:
        // Any text other than "0" and "false" counts as set, and the comparison is case-sensitive.
        return std::make_shared<gui::CPropertyBitValue>(value != "0" && value != "false");
    case CParameter::kDate:
        // A date text that cannot be read costs only this link, not the whole parameter.
        try {
            return std::make_shared<gui::CPropertyDateValue>(value, locale_);
        } catch (const std::exception&) {
            return nullptr;
        }
    case CParameter::kSettlingDate:
        try {
            return std::make_shared<gui::CPropertySettlingDateValue>(value, locale_);
        } catch (const std::exception&) {
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// A null result means that the block is left out without a message: unknown access, unknown data
// type or a register out of range. An exception means failure, which makeParameters records and
// the persona reports. References are resolved on the way, so the schedule must have chosen this
// block.
std::unique_ptr<gui::CParameter> CParameterBlockBuilder::makeParameter(const CParameterBlock& block)
{
    const std::optional<int> access = CFlowMeterPersona::parseAccess(block.access);
    const std::optional<int> dataType = CFlowMeterPersona::parseDataType(block.datatype);
    if (!access || !dataType)
        return nullptr;

    const std::vector<CLocaleString> names = localised(locales_, block.names);
    const std::vector<CLocaleString> texts = localised(locales_, block.texts);
    // A block without a group gets -1, which no group has, since makeGroups counts from 0.
    const int group = block.group.empty() ? -1 : gui::textToInt(block.group);

    const std::int64_t modbusRegister = parseRegister(block.modbusRegister);
    if (modbusRegister < 0 || modbusRegister > kHighestRegister)
        return nullptr;

    Numbers numbers;
    numbers.offset = makeValue(block.offset, *dataType, "0");
    numbers.scale = makeValue(block.scaleFactor, *dataType, "1");

    // A "#ID" limit links to that parameter's setup value when it exists;
    // otherwise the limit is a constant (or, for an unknown ID, absent).
    numbers.minimumLink = makeValue(block.min, *dataType, "0");
    numbers.maximumLink = makeValue(block.max, *dataType, "0");
    // A "-" stands for the limit of the type itself: for uint8 the two lines give 0 and 255.
    numbers.minimum = block.min == "-" ? CFlowMeterPersona::typeMinimum(*dataType) : gui::textToDouble(block.min);
    numbers.maximum = block.max == "-" ? CFlowMeterPersona::typeMaximum(*dataType) : gui::textToDouble(block.max);

    // The default: 0, or the minimum when that lies above 0. A limit the
    // meter reports (IDs 10000..29999) starts at the type's own limit. A
    // "default" given in the file always wins.
    const std::int32_t idNumber = block.idNumber();
    // A minimum of 5 gives the default 5, a minimum of -10 gives 0. The maximum plays no part.
    double defaultValue = numbers.minimum > 0 ? numbers.minimum : 0.0;
    if (CFlowMeterPersona::isDeviceDependentLimitId(idNumber)) {
        sawDeviceDependentLimits_ = true;
        defaultValue =
            idNumber <= 19999 ? CFlowMeterPersona::typeMinimum(*dataType) : CFlowMeterPersona::typeMaximum(*dataType);
    }
    // The given default is taken as it is, without a comparison with the limits.
    if (!block.defaultValue.empty())
        defaultValue = gui::textToDouble(block.defaultValue);
    numbers.defaultValue = defaultValue;
    const std::int32_t intDefault = gui::scaled::truncateToInt32(defaultValue);
    // This goes through 64 bits because a uint32 default such as 4294967295 does not fit into a
    // signed 32-bit number.
    const gui::DWORD dwordDefault = gui::scaled::low32Unsigned(gui::scaled::truncateToInt64(defaultValue));

    const std::string idText = block.decimalId();

    std::unique_ptr<gui::IPropertyValue> setup;
    std::unique_ptr<gui::IPropertyValue> factory;
    // Enumeration items take precedence over the data type: a uint8 block with items gets an
    // enumerated value, not an integer one.
    if (!block.enumItems.empty()) {
        setup = enumeratedValue(block, numbers);
    } else {
        switch (*dataType) {
        case CParameter::kSint16:
        case CParameter::kSint32:
        case CParameter::kUint8:
        case CParameter::kUint16:
            setup = std::make_unique<gui::CPropertyIntValue>(intDefault, numbers.minimumLink, numbers.maximumLink,
                                                             numbers.scale, numbers.offset);
            break;
        case CParameter::kUint32:
            setup = std::make_unique<gui::CPropertyDWordValue>(dwordDefault, numbers.minimumLink, numbers.maximumLink,
                                                               numbers.scale, numbers.offset);
            break;
        case CParameter::kString:
            // The limits are lengths here and the text starts empty, whatever default the block
            // gives. The factory value is set to "Undefined" separately, so the copy below is not
            // made for strings.
            setup = std::make_unique<gui::CPropertyStringValue>(std::string(),
                                                                gui::scaled::truncateToInt32(numbers.minimum),
                                                                gui::scaled::truncateToInt32(numbers.maximum));
            factory = informationText(kUndefined);
            break;
        case CParameter::kFloat32:
            setup = std::make_unique<gui::CPropertyFloatValue>(toFloat(defaultValue), numbers.minimumLink,
                                                               numbers.maximumLink, numbers.scale, numbers.offset, 3,
                                                               locale_);
            break;
        case CParameter::kFloat64:
            setup = std::make_unique<gui::CPropertyDoubleValue>(defaultValue, numbers.minimumLink, numbers.maximumLink,
                                                                numbers.scale, numbers.offset, 3, locale_);
            break;
        case CParameter::kTotalType:
            setup = std::make_unique<gui::CPropertyTotalTypeValue>(defaultValue, numbers.minimumLink,
                                                                   numbers.maximumLink, numbers.scale, numbers.offset);
            break;
        case CParameter::kDate:
            // Dates start at the fixed initial date; the block's default and limits are not used.
            setup = std::make_unique<gui::CPropertyDateValue>(initialDate(), locale_);
            break;
        case CParameter::kCoil:
            setup = std::make_unique<gui::CPropertyBitValue>(intDefault != 0);
            break;
        case CParameter::kSettlingDate:
            setup = std::make_unique<gui::CPropertySettlingDateValue>(initialDate(), locale_);
            break;
        default:
            return nullptr;
        }
    }
    // The factory value is a copy of the setup value, so it has to be taken before `setup` is
    // moved into the parameter at the end.
    if (!factory)
        factory = setup->clone();

    std::unique_ptr<gui::IPropertyValue> unit;
    // A unit can be another parameter's setup value. When that parameter is not found the text is
    // "No unit", while an empty unit field stays an empty text.
    if (isReference(block.unit)) {
        CParameter* target = findParameter(block.unit.substr(1));
        if (target != nullptr)
            unit = std::make_unique<gui::CPropertyParameterValue>(target, kSetup1);
        else
            unit = informationText(kNoUnit);
    } else {
        unit = informationText(block.unit);
    }

    auto parameter = std::make_unique<CParameter>(group, true, *access);
    parameter->setDataType(*dataType);
    parameter->addDependencies(1, gui::CParameterDependencies(false, false, false));
    addProperty(*parameter, "Name", std::make_unique<gui::CPropertyStringValue>(names, 0, kInfoTextLength), 0, false);
    addProperty(*parameter, "Description", std::make_unique<gui::CPropertyStringValue>(texts, 0, kInfoTextLength), 0,
                true);
    // remember and findDeviceDependentLimits read this property back, so its name and decimal form
    // must stay as they are.
    addProperty(*parameter, "ID", informationText(idText), 0, false);
    // Both limits are kept as written in the description, so "-" or "#ID" can appear here.
    addProperty(*parameter, "Max", informationText(block.max), 0, false);
    addProperty(*parameter, "Min", informationText(block.min), 0, false);
    addProperty(*parameter, "Unit", std::move(unit), 0, true);
    // The data-type code itself is the one character of this text.
    addProperty(*parameter, "Data Type", informationText(std::string(1, static_cast<char>(*dataType))), 0, false);
    addProperty(*parameter, "Factory Default Read", std::make_unique<gui::CPropertyIntValue>(0), 0, false);
    // The range check above keeps the register at 465536 or below, so it fits an int.
    addProperty(*parameter, "Modbus Register",
                std::make_unique<gui::CPropertyIntValue>(static_cast<int>(modbusRegister)), 0, false);
    // Only the exact text "true" hides a parameter; an empty field or "True" gives 0.
    addProperty(*parameter, "Hide", std::make_unique<gui::CPropertyIntValue>(block.hide == "true" ? 1 : 0), 0, false);
    addProperty(*parameter, "Data Format", informationText(block.format == "binary" ? "binary" : "default"), 0, false);
    addProperty(*parameter, "Factory Setup", std::move(factory), 0, false);
    // This is the one property that gets the block's own access; the others are added with 0.
    addProperty(*parameter, kSetup1, std::move(setup), *access, true);
    return parameter;
}

} // namespace persona
