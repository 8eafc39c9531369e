// Which setup cells a grid masks, asked of the folder's entries (proxies).

#include <gtest/gtest.h>

#include <string>

#include "meter_test_support.h"
#include "setup_mask.h"

namespace project_test {
namespace {

TEST(SetupMask, OnlyASetupWhoseValueMustBeReadIsMasked)
{
    MeterProject p;
    gui::CProjectDriveFolder& meter = p.addMeter("\\root\\Project", "Meter", "request_matrix.dsc");
    gui::IParameter& device = *meter.findParameterID("11");
    if (device.getDependencies().count(2) == 0)
        device.addDependencies(2, gui::CParameterDependencies());
    device.getParameterDependencies("Setup 2").setReadRequired(true);

    gui::CProjectParameterFolder& all = p.parameterFolder("\\root\\Project\\Meter\\All Parameters");
    gui::IParameter& entry = all.getParameter(static_cast<std::size_t>(all.hasParameterID("11")));
    EXPECT_TRUE(gui::isMaskedSetup(entry, "Setup 2"));
    EXPECT_FALSE(gui::isMaskedSetup(entry, "Setup 1"));
    EXPECT_FALSE(gui::isMaskedSetup(entry, "Unit"));
    EXPECT_FALSE(gui::isMaskedSetup(entry, "Factory Setup"));
    // A setup the parameter keeps no flags for is not masked.
    EXPECT_FALSE(gui::isMaskedSetup(entry, "Setup 7"));

    device.getParameterDependencies("Setup 2").setReadRequired(false); // a read succeeded
    EXPECT_FALSE(gui::isMaskedSetup(entry, "Setup 2"));
    EXPECT_STREQ(gui::kMaskedSetupText, "********");
}

} // namespace
} // namespace project_test
