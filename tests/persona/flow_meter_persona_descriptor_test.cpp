/*
 * Fixes the text record in which a meter's descriptor is stored: seventeen fields, eight texts and
 * then nine numbers, each ended by a TAB. Two helpers serve the tests: one stores a descriptor
 * into a string, the other loads a fresh descriptor from one, so that writing and reading can be
 * checked against literal records and against each other. Further tests cover the version texts
 * and the setters. A load that fails must throw and leave the descriptor as it was.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "flow_meter_persona_descriptor.h"
#include "record_io.h"

namespace persona {
namespace {

// The constructor's order is not the record's: it takes the manufacturer before the reserved text
// "R2", while the record puts the manufacturer after it. The first reserved text and the reserved
// byte are no constructor arguments and stay empty and 0.
CFlowMeterPersonaDescriptor sampleDescriptor()
{
    CFlowMeterPersonaDescriptor descriptor("/opt/descriptions/korrin_mf32_v205.dsc",
                                           "/opt/descriptions/korrin_bus_v110.dsc", "Korrin MF-32", "Korrin Bus Module",
                                           7, 41, "Ostra Metering", "R2", 2, 5, 1, 10, 3, 200);
    descriptor.setIdentifiedDeviceName("MF-32 #1044");
    return descriptor;
}

std::string stored(CFlowMeterPersonaDescriptor descriptor)
{
    std::ostringstream os;
    descriptor.store(os, gui::applicationLocale());
    return os.str();
}

CFlowMeterPersonaDescriptor loaded(const std::string& record)
{
    CFlowMeterPersonaDescriptor descriptor;
    std::istringstream is(record);
    descriptor.load(is, gui::applicationLocale());
    return descriptor;
}

TEST(FlowMeterPersonaDescriptor, StoresSeventeenTabTerminatedFields)
{
    EXPECT_EQ(stored(sampleDescriptor()),
              "/opt/descriptions/korrin_mf32_v205.dsc\t/opt/descriptions/korrin_bus_v110.dsc\tKorrin MF-32\t"
              "Korrin Bus Module\t\tR2\tOstra Metering\tMF-32 #1044\t7\t41\t2\t5\t1\t10\t3\t200\t0\t");
}

TEST(FlowMeterPersonaDescriptor, DefaultStoresEmptyTextsAndZeros)
{
    EXPECT_EQ(stored(CFlowMeterPersonaDescriptor()), "\t\t\t\t\t\t\t\t0\t0\t0\t0\t0\t0\t0\t0\t0\t");
}

TEST(FlowMeterPersonaDescriptor, RoundTripKeepsEveryField)
{
    const CFlowMeterPersonaDescriptor original = sampleDescriptor();
    const std::string record = stored(original);
    const CFlowMeterPersonaDescriptor copy = loaded(record);
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.getIdentifiedDeviceName(), "MF-32 #1044");
    EXPECT_EQ(copy.getIdentificationByte2(), 200);
    // Storing the copy again compares the fields through their text as well, independently of what
    // operator== looks at.
    EXPECT_EQ(stored(copy), record);
}

TEST(FlowMeterPersonaDescriptor, LoadTakesEveryFieldFromItsPlace)
{
    // Seventeen different values, so that two fields read in the wrong order cannot cancel out.
    const CFlowMeterPersonaDescriptor descriptor =
        loaded("dev.dsc\topt.dsc\tMeter\tModule\tR1\tR2\tMaker\tSeen\t11\t12\t13\t14\t15\t16\t17\t18\t19\t");
    EXPECT_EQ(descriptor.getDeviceFile(), "dev.dsc");
    EXPECT_EQ(descriptor.getOptionModuleFile(), "opt.dsc");
    EXPECT_EQ(descriptor.getDeviceName(), "Meter");
    EXPECT_EQ(descriptor.getOptionModuleName(), "Module");
    EXPECT_EQ(descriptor.getFirstReservedText(), "R1");
    EXPECT_EQ(descriptor.getSecondReservedText(), "R2");
    EXPECT_EQ(descriptor.getManufacturerName(), "Maker");
    EXPECT_EQ(descriptor.getIdentifiedDeviceName(), "Seen");
    EXPECT_EQ(descriptor.getDeviceCode(), 11);
    EXPECT_EQ(descriptor.getOptionModuleCode(), 12);
    EXPECT_EQ(descriptor.getDeviceVersionMajor(), 13);
    EXPECT_EQ(descriptor.getDeviceVersionMinor(), 14);
    EXPECT_EQ(descriptor.getOptionModuleVersionMajor(), 15);
    EXPECT_EQ(descriptor.getOptionModuleVersionMinor(), 16);
    EXPECT_EQ(descriptor.getIdentificationByte1(), 17);
    EXPECT_EQ(descriptor.getIdentificationByte2(), 18);
    EXPECT_EQ(descriptor.getReservedByte(), 19);
}

TEST(FlowMeterPersonaDescriptor, ReadsOnFromTheFieldBeforeIt)
{
    // The device folder reads its own field first; the descriptor starts
    // right after that field's TAB.
    std::istringstream is("DEVICE FOLDER\t" + stored(sampleDescriptor()) + "next\t");
    EXPECT_EQ(gui::readField(is, "test"), "DEVICE FOLDER");
    CFlowMeterPersonaDescriptor descriptor;
    descriptor.load(is, gui::applicationLocale());
    EXPECT_EQ(descriptor, sampleDescriptor());
    // load must take the TAB after its seventeenth field and nothing beyond it; otherwise the
    // owner of the stream would read an empty or cut field here.
    EXPECT_EQ(gui::readField(is, "test"), "next");
}

TEST(FlowMeterPersonaDescriptor, LongPathsLoad)
{
    const std::string longPath = "/" + std::string(5000, 'd') + "/korrin_mf32_v205.dsc";
    const CFlowMeterPersonaDescriptor original(longPath, "", "Korrin MF-32", "None", 7, 0, "Ostra Metering", "", 2, 5,
                                               0, 0, 0, 0);
    EXPECT_EQ(loaded(stored(original)).getDeviceFile(), longPath);
}

TEST(FlowMeterPersonaDescriptor, TabInATextIsStoredAsABlank)
{
    CFlowMeterPersonaDescriptor original("/data/a\tb.dsc", "", "Tab\tName", "None", 1, 0, "", "", 1, 0, 0, 0, 0, 0);
    const std::string record = stored(original);
    // 13 characters of path, two TABs around the empty option file, 8 of name, a TAB and 4 of
    // "None" make 28.
    EXPECT_EQ(record.substr(0, 28), "/data/a b.dsc\t\tTab Name\tNone");
    EXPECT_EQ(original.getDeviceFile(), "/data/a\tb.dsc"); // the object is unchanged
    EXPECT_EQ(loaded(record).getDeviceName(), "Tab Name");
}

TEST(FlowMeterPersonaDescriptor, NumbersKeepTheirLowEightBits)
{
    // 300 is 256 + 44 and keeps 44, -1 becomes 255, 256 becomes 0, and the blank before the 2 is
    // skipped.
    const CFlowMeterPersonaDescriptor descriptor = loaded("a\tb\tc\td\t\t\te\tf\t300\t-1\t 2\t5\t1\t10\t256\t0\t7\t");
    EXPECT_EQ(descriptor.getDeviceCode(), 44);
    EXPECT_EQ(descriptor.getOptionModuleCode(), 255);
    EXPECT_EQ(descriptor.getDeviceVersionMajor(), 2);
    EXPECT_EQ(descriptor.getIdentificationByte1(), 0);
    EXPECT_EQ(descriptor.getReservedByte(), 7);
}

TEST(FlowMeterPersonaDescriptor, BadRecordsThrowAndChangeNothing)
{
    const std::string good = stored(sampleDescriptor());
    // Cutting before "7\t41" leaves the eight texts with their TABs and no number. The twenty
    // nines exceed 64 bits, so they are an error, unlike 300, which merely loses its high bits.
    const std::string bad[] = {
        "",
        good.substr(0, good.size() - 1),                                        // last TAB missing
        good.substr(0, good.find("7\t41")),                                     // numbers missing
        good.substr(0, good.find("7\t41")) + "x\t41\t2\t5\t1\t10\t3\t200\t0\t", // not a number
        good.substr(0, good.find("7\t41")) + "99999999999999999999\t41\t2\t5\t1\t10\t3\t200\t0\t",
    };
    for (const std::string& record : bad) {
        // Starts out filled, so a load that cleared or partly overwrote the fields before throwing
        // would show in the last comparison.
        CFlowMeterPersonaDescriptor descriptor = sampleDescriptor();
        std::istringstream is(record);
        try {
            descriptor.load(is, gui::applicationLocale());
            ADD_FAILURE() << "no exception for: " << record;
        } catch (const std::runtime_error& error) {
            // rfind with start 0 can match at the front alone, so 0 means the message begins with
            // this prefix.
            EXPECT_EQ(std::string(error.what()).rfind("CFlowMeterPersonaDescriptor::load -- ", 0), 0u) << error.what();
        }
        EXPECT_EQ(descriptor, sampleDescriptor());
    }
}

TEST(FlowMeterPersonaDescriptor, VersionTexts)
{
    struct Case {
        std::uint8_t major, minor;
        const char* text;
    };
    // The minor number is padded to two digits, which keeps 3.05 and 3.50 apart; three digits stay
    // as they are.
    const Case cases[] = {{3, 5, "3.05"}, {12, 0, "12.00"}, {2, 10, "2.10"}, {0, 0, "0.00"}, {255, 255, "255.255"}};
    for (const Case& c : cases) {
        // The module needs a name other than "None": that name makes the version text "None",
        // whatever the numbers.
        const CFlowMeterPersonaDescriptor descriptor("", "", "", "Bus", 0, 0, "", "", c.major, c.minor, c.major,
                                                     c.minor, 0, 0);
        EXPECT_EQ(descriptor.getDeviceVersionText(), c.text);
        EXPECT_EQ(descriptor.getOptionModuleVersionText(), c.text);
    }
}

TEST(FlowMeterPersonaDescriptor, MeterWithoutOptionModule)
{
    const CFlowMeterPersonaDescriptor descriptor("/d/m.dsc", "", "Korrin MF-10", "None", 9, 0, "Ostra Metering", "", 1,
                                                 3, 4, 7, 0, 0);
    // The versions 4 and 7 are hidden in the text but still go into the record.
    EXPECT_EQ(descriptor.getOptionModuleVersionText(), "None");
    EXPECT_EQ(stored(descriptor), "/d/m.dsc\t\tKorrin MF-10\tNone\t\t\tOstra Metering\t\t9\t0\t1\t3\t4\t7\t0\t0\t0\t");
}

TEST(FlowMeterPersonaDescriptor, IdentificationSettersChangeOnlyTheirFields)
{
    CFlowMeterPersonaDescriptor descriptor = sampleDescriptor();
    descriptor.setDeviceVersionMajor(3);
    descriptor.setDeviceVersionMinor(1);
    descriptor.setOptionModuleVersionMajor(1);
    descriptor.setOptionModuleVersionMinor(12);
    descriptor.setManufacturerName("Ostra");
    descriptor.setIdentifiedDeviceName("MF-32 #2");
    EXPECT_EQ(descriptor.getDeviceVersionText(), "3.01");
    EXPECT_EQ(descriptor.getOptionModuleVersionText(), "1.12");
    // The whole record is compared, so a setter that touched a file, name, code or identification
    // byte would show.
    EXPECT_EQ(stored(descriptor),
              "/opt/descriptions/korrin_mf32_v205.dsc\t/opt/descriptions/korrin_bus_v110.dsc\tKorrin MF-32\t"
              "Korrin Bus Module\t\tR2\tOstra\tMF-32 #2\t7\t41\t3\t1\t1\t12\t3\t200\t0\t");
}

} // namespace
} // namespace persona
