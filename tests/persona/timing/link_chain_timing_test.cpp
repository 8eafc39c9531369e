// A description whose "#ID" links all point to later blocks builds in about
// the time of one whose links point back: the build finds the order in one
// pass instead of sweeping the blocks until nothing changes. These tests
// measure time and run alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "application_locale.h"
#include "parameter_block_builder.h"
#include "property.h"
#include "property_float_value.h"
#include "property_parameter_value.h"

namespace persona {
namespace {

constexpr int kChainLength = 4000;

CParameterBlock floatBlock(int id, int linkedId)
{
    CParameterBlock b;
    b.id = std::to_string(id);
    b.modbusRegister = "4:" + b.id;
    b.access = "rw";
    b.datatype = "float32";
    b.min = "-";
    b.max = "-";
    if (linkedId > 0)
        b.offset = "#" + std::to_string(linkedId);
    return b;
}

// Block k links to block k + 1 (forward) or k - 1 (backward).
std::vector<CParameterBlock> chain(bool forward)
{
    std::vector<CParameterBlock> blocks;
    for (int id = 1; id <= kChainLength; ++id) {
        const int linked = forward ? (id < kChainLength ? id + 1 : 0) : id - 1;
        blocks.push_back(floatBlock(id, linked));
    }
    return blocks;
}

// Pairs of blocks that link to each other.
std::vector<CParameterBlock> twoCycles()
{
    std::vector<CParameterBlock> blocks;
    for (int id = 1; id <= kChainLength; id += 2) {
        blocks.push_back(floatBlock(id, id + 1));
        blocks.push_back(floatBlock(id + 1, id));
    }
    return blocks;
}

int boundLinks(const std::vector<CParameterBlockBuilder::Built>& built)
{
    int bound = 0;
    for (const CParameterBlockBuilder::Built& b : built) {
        auto& setup = dynamic_cast<gui::CPropertyFloatValue&>(
            *b.parameter->getProperty("Setup 1", gui::applicationLocale()).getValue());
        auto link = std::dynamic_pointer_cast<gui::CPropertyParameterValue>(setup.links().offset);
        if (link && link->isBound())
            ++bound;
    }
    return bound;
}

// The shortest of three builds, in seconds, and the links the last bound.
std::pair<double, int> buildTime(const std::vector<CParameterBlock>& blocks)
{
    double best = 1e9;
    int bound = 0;
    for (int run = 0; run < 3; ++run) {
        CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
        const auto start = std::chrono::steady_clock::now();
        std::vector<CParameterBlockBuilder::Built> built = builder.makeParameters(blocks);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bound = boundLinks(built);
    }
    return {best, bound};
}

TEST(LinkChainTiming, AForwardChainBuildsWithinTwiceTheTimeOfABackwardChain)
{
    const auto [backward, backwardBound] = buildTime(chain(false));
    const auto [forward, forwardBound] = buildTime(chain(true));
    EXPECT_EQ(backwardBound, kChainLength - 1);
    EXPECT_EQ(forwardBound, kChainLength - 1);
    EXPECT_LE(forward, 2.0 * backward) << "forward " << forward << " s, backward " << backward << " s";
}

TEST(LinkChainTiming, CirclesOfTwoBuildWithinTwiceTheTimeOfABackwardChain)
{
    const auto [backward, backwardBound] = buildTime(chain(false));
    const auto [circles, circlesBound] = buildTime(twoCycles());
    EXPECT_EQ(backwardBound, kChainLength - 1);
    // Of each pair the first is made without its link, the second with it.
    EXPECT_EQ(circlesBound, kChainLength / 2);
    EXPECT_LE(circles, 2.0 * backward) << "circles " << circles << " s, backward " << backward << " s";
}

} // namespace
} // namespace persona
