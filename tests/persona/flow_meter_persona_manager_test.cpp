// The persona manager and the builder that makes it at start-up.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "description_reader.h"
#include "flow_meter_persona_manager.h"
#include "flow_meter_persona_manager_builder.h"

namespace persona {
namespace {

const std::string kDescriptions = std::string(CALVORA_TEST_DATA_DIR) + "/descriptions/";

// Without an option module: its file is empty, its name "None", its code and version 0. The
// description file is the one thing that varies.
CFlowMeterPersonaDescriptor smallMeter(const std::string& file)
{
    return CFlowMeterPersonaDescriptor(file, "", "Korrin MF-10", "None", 3, 0, "Ostra Metering", "", 1, 3, 0, 0, 0, 0);
}

TEST(FlowMeterPersonaManagerBuilder, HandsItsManagerOverOnce)
{
    CFlowMeterPersonaManagerBuilder builder;
    builder.buildPersona();
    std::unique_ptr<CFlowMeterPersonaManager> manager = builder.getPersona();
    ASSERT_NE(manager, nullptr);
    try {
        // getPersona gives the manager away with its ownership, so the builder is left as if
        // nothing had been built.
        builder.getPersona();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CFlowMeterPersonaManagerBuilder::getPersona() -- Persona not built yet");
    }
}

TEST(FlowMeterPersonaManagerBuilder, WithoutABuildThereIsNoManager)
{
    CFlowMeterPersonaManagerBuilder builder;
    EXPECT_THROW(builder.getPersona(), std::runtime_error);
}

TEST(FlowMeterPersonaManagerBuilder, ASecondBuildReplacesTheManagerItStillHolds)
{
    // The sanitizer build's leak checker also fails this test if the replaced
    // manager, or the one left when the builder goes, is never deleted.
    auto builder = std::make_unique<CFlowMeterPersonaManagerBuilder>();
    builder->buildPersona();
    builder->buildPersona();
    EXPECT_NE(builder->getPersona(), nullptr);
    EXPECT_THROW(builder->getPersona(), std::runtime_error) << "the builder holds one manager, not two";
    // A third build leaves the builder holding a manager when reset destroys it.
    builder->buildPersona();
    builder.reset();
}

TEST(FlowMeterPersonaManager, MakesAnUnbuiltPersonaFromADescriptor)
{
    std::vector<std::string> messages;
    // messages must outlive the builder and the manager, since the callback keeps a reference to
    // it.
    CFlowMeterPersonaManagerBuilder builder([&messages](const std::string& text) { messages.push_back(text); });
    builder.buildPersona();
    const std::unique_ptr<CFlowMeterPersonaManager> manager = builder.getPersona();

    const CFlowMeterPersonaDescriptor descriptor = smallMeter(kDescriptions + "korrin_mf10_v103.dsc");
    CFlowMeterPersona meter = manager->createPersona(descriptor);
    EXPECT_EQ(meter.getDescriptor(), descriptor);
    EXPECT_EQ(meter.getDeviceName(), "Korrin MF-10");
    EXPECT_EQ(meter.getDeviceVersionText(), "1.03");
    EXPECT_EQ(meter.getOptionModuleName(), "None");
    EXPECT_EQ(meter.getOptionModuleVersionText(), "None");
    // So far the persona knows what its descriptor says; the description file is read by
    // getParameters, so until then there are no groups either.
    EXPECT_FALSE(meter.isBuilt());
    EXPECT_TRUE(meter.getGroups().empty());

    // The reader's current section outlives a build, so it is set back before reading; lines ahead
    // of the first header would otherwise fall into the section an earlier test ended in.
    setDescriptionSection(DescriptionSection::None);
    EXPECT_EQ(meter.getParameters().size(), 1u);
    EXPECT_TRUE(meter.isBuilt());
    EXPECT_EQ(meter.getUnitParameterId(), "4");
}

TEST(FlowMeterPersonaManager, PersonasShowTheirMessagesThroughTheManagersCallback)
{
    const std::string file = ::testing::TempDir() + "persona_manager_failing_block.dsc";
    {
        std::ofstream out(file);
        // No block has the ID 99, and an integer parameter cannot be made without its limit, so
        // block 12 fails and is reported.
        out << "[fileinfo]\nlocales=English\n[#12]\nregister=1\naccess=rw\ndatatype=uint16\nmin=#99\nmax=5\n";
    }
    std::vector<std::string> messages;
    const CFlowMeterPersonaManager manager([&messages](const std::string& text) { messages.push_back(text); });
    CFlowMeterPersona meter = manager.createPersona(smallMeter(file));
    setDescriptionSection(DescriptionSection::None);
    EXPECT_TRUE(meter.getParameters().empty());
    // One message, although the manager and not the test handed the callback to the persona.
    EXPECT_EQ(messages, (std::vector<std::string>{"Could not create parameter: 12"}));
    std::remove(file.c_str());
}

} // namespace
} // namespace persona
