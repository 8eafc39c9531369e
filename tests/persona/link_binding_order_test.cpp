// The order in which a description's blocks are made decides which "#ID"
// links find their parameter. Random descriptions of a few IDs (repeated
// IDs, links in circles, links to themselves, to missing IDs and to blocks
// that make no parameter) are built and compared with a plain model of the
// rule: sweep the blocks again and again, make each block whose own ID's
// earlier blocks are made and whose linked IDs are found or have no block
// left to make them; when a sweep makes nothing, make the first block left.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "application_locale.h"
#include "parameter_block_builder.h"
#include "property.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"

namespace persona {
namespace {

enum class Kind {
    Float,
    IntegerWithLinkedMinimum,
    Invalid
};

struct ModelBlock {
    std::string idText; // as the header gives it
    Kind kind = Kind::Float;
    std::string offsetLink; // an ID text, or empty for none
    std::string scaleLink;
    std::string minimumLink;
};

int decimalOf(const std::string& text)
{
    return std::stoi(text);
}

// What one block gives, as text: "none", "failed", or the links it holds.
std::vector<std::string> modelOutcomes(const std::vector<ModelBlock>& blocks)
{
    const std::size_t n = blocks.size();
    std::vector<std::string> outcomes(n);
    std::vector<bool> made(n, false);
    std::map<std::string, bool> found; // by decimal ID
    const auto decimalId = [&](std::size_t i) { return std::to_string(decimalOf(blocks[i].idText)); };
    const auto isFound = [&](const std::string& link) { return found.count(link) > 0; };
    const auto unmadeOthers = [&](const std::string& link, std::size_t self) {
        int count = 0;
        for (std::size_t j = 0; j < n; ++j)
            if (!made[j] && j != self && decimalId(j) == link)
                ++count;
        return count;
    };
    const auto ready = [&](std::size_t i) {
        for (std::size_t j = 0; j < i; ++j)
            if (!made[j] && decimalId(j) == decimalId(i))
                return false;
        for (const std::string* link : {&blocks[i].offsetLink, &blocks[i].scaleLink, &blocks[i].minimumLink})
            if (!link->empty() && !isFound(*link) && unmadeOthers(*link, i) > 0)
                return false;
        return true;
    };
    const auto bound = [&](const std::string& link) {
        return link.empty() || !isFound(link) ? std::string("absent") : "#" + link;
    };
    const auto make = [&](std::size_t i) {
        made[i] = true;
        const ModelBlock& block = blocks[i];
        switch (block.kind) {
        case Kind::Invalid:
            outcomes[i] = "none";
            return;
        case Kind::IntegerWithLinkedMinimum:
            if (!isFound(block.minimumLink)) {
                outcomes[i] = "failed";
                return;
            }
            outcomes[i] = "min " + bound(block.minimumLink);
            break;
        case Kind::Float:
            outcomes[i] = "offset " + bound(block.offsetLink) + " scale " + bound(block.scaleLink);
            break;
        }
        found.emplace(decimalId(i), true);
    };
    for (std::size_t left = n; left > 0;) {
        bool progress = false;
        for (std::size_t i = 0; i < n; ++i)
            if (!made[i] && ready(i)) {
                make(i);
                --left;
                progress = true;
            }
        if (!progress) {
            for (std::size_t i = 0; i < n; ++i)
                if (!made[i]) {
                    make(i);
                    --left;
                    break;
                }
        }
    }
    return outcomes;
}

std::string linkText(const gui::CValueLinks::Link& link)
{
    auto parameterLink = std::dynamic_pointer_cast<gui::CPropertyParameterValue>(link);
    if (!link || !parameterLink || !parameterLink->isBound())
        return "absent";
    return "#" + parameterLink->getParameterId();
}

std::vector<std::string> builtOutcomes(const std::vector<ModelBlock>& model)
{
    std::vector<CParameterBlock> blocks;
    for (const ModelBlock& m : model) {
        CParameterBlock b;
        b.id = m.idText;
        b.modbusRegister = "4:1";
        b.access = m.kind == Kind::Invalid ? "q" : "rw";
        b.min = "-";
        b.max = "100";
        if (m.kind == Kind::IntegerWithLinkedMinimum) {
            b.datatype = "sint16";
            b.min = "#" + m.minimumLink;
        } else {
            b.datatype = "float32";
            b.offset = m.offsetLink.empty() ? "" : "#" + m.offsetLink;
            b.scaleFactor = m.scaleLink.empty() ? "" : "#" + m.scaleLink;
        }
        blocks.push_back(b);
    }
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    std::vector<CParameterBlockBuilder::Built> built = builder.makeParameters(blocks);
    std::vector<std::string> outcomes;
    for (std::size_t i = 0; i < built.size(); ++i) {
        if (built[i].failed) {
            outcomes.push_back("failed");
            continue;
        }
        if (!built[i].parameter) {
            outcomes.push_back("none");
            continue;
        }
        gui::IPropertyValue* setup = built[i].parameter->getProperty("Setup 1", gui::applicationLocale()).getValue();
        if (model[i].kind == Kind::IntegerWithLinkedMinimum)
            outcomes.push_back("min " + linkText(dynamic_cast<gui::CPropertyIntValue&>(*setup).links().minimum));
        else
            outcomes.push_back("offset " + linkText(dynamic_cast<gui::CPropertyFloatValue&>(*setup).links().offset) +
                               " scale " + linkText(dynamic_cast<gui::CPropertyFloatValue&>(*setup).links().scale));
    }
    return outcomes;
}

std::string describe(const std::vector<ModelBlock>& blocks)
{
    std::string text;
    for (const ModelBlock& b : blocks)
        text += "[" + b.idText + (b.kind == Kind::Invalid ? " invalid" : "") +
                (b.offsetLink.empty() ? "" : " offset=#" + b.offsetLink) +
                (b.scaleLink.empty() ? "" : " scale=#" + b.scaleLink) +
                (b.minimumLink.empty() ? "" : " int min=#" + b.minimumLink) + "] ";
    return text;
}

std::vector<ModelBlock> randomDescription(std::mt19937& random)
{
    // "03" is ID 3 to the blocks, but a link "#03" finds nothing; 9 has no block.
    static const std::vector<std::string> blockIds = {"1", "2", "3", "4", "5", "6", "03"};
    static const std::vector<std::string> linkIds = {"1", "2", "3", "4", "5", "6", "9", "03"};
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    std::vector<ModelBlock> blocks(std::uniform_int_distribution<std::size_t>(1, 12)(random));
    for (ModelBlock& b : blocks) {
        b.idText = pick(blockIds);
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        b.kind = kind < 6 ? Kind::Float : kind < 8 ? Kind::IntegerWithLinkedMinimum : Kind::Invalid;
        if (b.kind == Kind::IntegerWithLinkedMinimum) {
            b.minimumLink = pick(linkIds);
        } else {
            b.offsetLink = chance(70) ? pick(linkIds) : "";
            b.scaleLink = chance(30) ? pick(linkIds) : "";
        }
    }
    return blocks;
}

TEST(LinkBindingOrder, RandomDescriptionsBindAsTheSweepRuleSays)
{
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        std::mt19937 random(seed);
        const std::vector<ModelBlock> blocks = randomDescription(random);
        ASSERT_EQ(builtOutcomes(blocks), modelOutcomes(blocks)) << "seed " << seed << ": " << describe(blocks);
    }
}

// Cases the random descriptions must not miss, kept as rows.
TEST(LinkBindingOrder, HandPickedCasesBindAsTheSweepRuleSays)
{
    const std::vector<std::vector<ModelBlock>> cases = {
        // A forward link, a circle of two, a link to itself.
        {{"1", Kind::Float, "2", "", ""}, {"2", Kind::Float, "", "", ""}},
        {{"1", Kind::Float, "2", "", ""}, {"2", Kind::Float, "1", "", ""}},
        {{"1", Kind::Float, "1", "", ""}},
        // A repeated ID whose first block makes nothing: the second is found.
        {{"1", Kind::Float, "2", "", ""}, {"2", Kind::Invalid, "", "", ""}, {"2", Kind::Float, "", "", ""}},
        // A block linking to its own repeated ID waits on the later block,
        // which waits on it: a circle.
        {{"2", Kind::Float, "2", "", ""}, {"2", Kind::Float, "", "", ""}},
        // An integer limit linking forward is made after its target.
        {{"1", Kind::IntegerWithLinkedMinimum, "", "", "3"}, {"3", Kind::Float, "", "", ""}},
        // An integer limit in a circle with a float fails; the float binds nothing.
        {{"1", Kind::IntegerWithLinkedMinimum, "", "", "2"}, {"2", Kind::Float, "1", "", ""}},
    };
    for (const std::vector<ModelBlock>& blocks : cases)
        EXPECT_EQ(builtOutcomes(blocks), modelOutcomes(blocks)) << describe(blocks);
}

} // namespace
} // namespace persona
