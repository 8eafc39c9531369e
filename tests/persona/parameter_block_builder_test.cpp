// The constants and links a description's limits, scales and offsets become,
// and the register numbers of "register" texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "application_locale.h"
#include "parameter_block_builder.h"
#include "property_bit_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "record_io.h"

namespace persona {
namespace {

using gui::CParameter;

// A value's whole record: class name and fields.
std::string record(const gui::CValueLinks::Link& value)
{
    // Builders return null when they cannot make a value. The word "none" stands for that here, so
    // a helper can be called without a check.
    if (!value)
        return "none";
    std::ostringstream os;
    value->store(os, gui::applicationLocale());
    return os.str();
}

std::string recordClass(const gui::CValueLinks::Link& value)
{
    if (!value)
        return "none";
    // The class name is the first field of a stored value, so reading one field is enough to tell
    // which class was made.
    std::istringstream is(record(value));
    return gui::readField(is, "test");
}

// Makes a plain block whose register follows from its id: "10020" gives "4:10020", which is
// register 410020. Both limits are "-", meaning that the description states none; tests overwrite
// the fields they are about.
CParameterBlock block(const std::string& id, const std::string& datatype)
{
    CParameterBlock b;
    b.id = id;
    b.modbusRegister = "4:" + id;
    b.access = "rw";
    b.datatype = datatype;
    b.min = "-";
    b.max = "-";
    return b;
}

TEST(ParameterBlockBuilder, ConstantsTakeTheClassAndNumbersOfTheDataType)
{
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    struct Case {
        const char* text;
        int dataType;
        const char* valueClass;
        std::string shown;
    };
    // Integers drop the fraction, so "7.9" gives 7, and a lone "-" reads as 0. An unsigned 32-bit
    // value needs the DWord class: "-1" wraps round to 4294967295. "1e39" is beyond the largest
    // float, about 3.4e38, and becomes infinity. For a coil, "0" and "false" are 0, while "no"
    // counts as 1.
    const Case table[] = {
        {"-12", CParameter::kSint16, "CPropertyIntValue", "-12"},
        {"7.9", CParameter::kSint32, "CPropertyIntValue", "7"},
        {"200", CParameter::kUint8, "CPropertyIntValue", "200"},
        {"-", CParameter::kUint16, "CPropertyIntValue", "0"},
        {"4294967295", CParameter::kUint32, "CPropertyDWordValue", "4294967295"},
        {"-1", CParameter::kUint32, "CPropertyDWordValue", "4294967295"},
        {"abc", CParameter::kString, "CPropertyStringValue", "abc"},
        {"0.25", CParameter::kFloat32, "CPropertyFloatValue", "0.25"},
        {"1e39", CParameter::kFloat32, "CPropertyFloatValue", "inf"},
        {"-1.5", CParameter::kFloat64, "CPropertyDoubleValue", "-1.500000"},
        {"2.5", CParameter::kTotalType, "CPropertyDoubleValue", "2.500000"},
        {"0", CParameter::kCoil, "CPropertyBitValue", "0"},
        {"false", CParameter::kCoil, "CPropertyBitValue", "0"},
        {"no", CParameter::kCoil, "CPropertyBitValue", "1"},
        {"2004-03-01T12:00:00", CParameter::kDate, "CPropertyDateValue", "2004-03-01T12:00:00"},
        {"15. June", CParameter::kSettlingDate, "CPropertySettlingDateValue", "15. June"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text);
        const gui::CValueLinks::Link value = builder.makeValue(c.text, c.dataType, "0");
        // Fatal, because the next line dereferences the value.
        ASSERT_NE(value, nullptr);
        // Shown first: storing turns an infinity into the limit on its side.
        EXPECT_EQ(static_cast<std::string>(*value), c.shown);
        EXPECT_EQ(recordClass(value), c.valueClass);
    }
    // Without stated limits, the constant gets the range of its data type, here that of a signed
    // 16-bit number. A cast to a reference throws when the class is wrong, so the test fails
    // instead of reading a foreign object.
    EXPECT_EQ(dynamic_cast<gui::CPropertyIntValue&>(*builder.makeValue("5", CParameter::kSint16, "0")).getMaximum(),
              32767);
    // A string constant is as long as its text allows: "abcd" gives a maximum length of 4.
    EXPECT_EQ(
        dynamic_cast<gui::CPropertyStringValue&>(*builder.makeValue("abcd", CParameter::kString, "")).getMaxLength(),
        4);
}

TEST(ParameterBlockBuilder, EmptyTextsTakeTheDefaultText)
{
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    // The third argument is the default text. It is converted by the data type of the call, so "1"
    // becomes the integer 1 here and "0" the double 0.0 below.
    EXPECT_EQ(static_cast<int>(*builder.makeValue("", CParameter::kSint16, "1")), 1);
    EXPECT_EQ(static_cast<double>(*builder.makeValue("", CParameter::kFloat64, "0")), 0.0);
}

TEST(ParameterBlockBuilder, DatesItCannotReadGiveNoValue)
{
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    // An unreadable date gives null and not an exception, so callers must check the result. In the
    // next two lines it is month 13 that cannot be read.
    EXPECT_EQ(builder.makeValue("0", CParameter::kDate, "0"), nullptr);
    EXPECT_EQ(builder.makeValue("2004-13-01T12:00:00", CParameter::kDate, "0"), nullptr);
    EXPECT_EQ(builder.makeValue("2004-13-01T12:00:00", CParameter::kSettlingDate, "0"), nullptr);
    // A data type number for which there is no value class ends in null as well.
    EXPECT_EQ(builder.makeValue("1", 99, "0"), nullptr);
}

TEST(ParameterBlockBuilder, ReferencesLinkToSetupOfParametersItRemembers)
{
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    CParameterBlock sensor = block("10020", "float32");
    sensor.defaultValue = "2.5";
    std::unique_ptr<CParameter> made = builder.makeParameter(sensor);
    // Making a parameter does not register it. The caller must call remember() before other blocks
    // can refer to it by "#" and its id.
    ASSERT_NE(made, nullptr);
    // Not found until remembered.
    EXPECT_EQ(builder.makeValue("#10020", CParameter::kFloat32, "0"), nullptr);
    builder.remember(*made);
    // The very same object comes back, not a copy, so the caller has to keep the parameter alive
    // for as long as it may be looked up.
    EXPECT_EQ(builder.findParameter("10020"), made.get());

    // The data type does not shape a reference. Although kSint16 is asked for, the link leads to
    // the float parameter and yields 2.5, not 2.
    const gui::CValueLinks::Link link = builder.makeValue("#10020", CParameter::kSint16, "0");
    auto parameterLink = std::dynamic_pointer_cast<gui::CPropertyParameterValue>(link);
    ASSERT_NE(parameterLink, nullptr);
    EXPECT_EQ(parameterLink->getParameterId(), "10020");
    EXPECT_EQ(parameterLink->getPropertyName(), "Setup 1");
    EXPECT_EQ(static_cast<float>(*link), 2.5F);
    EXPECT_EQ(builder.makeValue("#10021", CParameter::kSint16, "0"), nullptr);
    // By now the builder has met "#" texts that were found and others that were not; the flag does
    // not tell them apart.
    EXPECT_TRUE(builder.sawDeviceDependentLimits());
}

TEST(ParameterBlockBuilder, AnIntegerWithAnUnknownLimitCannotBeMade)
{
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    // No parameter 404 was remembered, so the upper limit resolves to null. "totaltype" fails like
    // the integers, although its constants are doubles.
    for (const char* datatype : {"uint16", "uint32", "totaltype"}) {
        SCOPED_TRACE(datatype);
        CParameterBlock b = block("5", datatype);
        b.max = "#404";
        EXPECT_ANY_THROW(builder.makeParameter(b));
    }
    // These types can be made without the limit, so an unknown reference does not stop them.
    for (const char* datatype : {"float32", "float64", "string", "coil", "date", "SettlingDate"}) {
        SCOPED_TRACE(datatype);
        CParameterBlock b = block("5", datatype);
        b.max = "#404";
        EXPECT_NE(builder.makeParameter(b), nullptr);
    }
}

TEST(ParameterBlockBuilder, LimitsLeftAsDashBecomeZeroConstants)
{
    // A "-" the reader could not replace (its "datatype" came later) reads as
    // the number 0 in the link, while the default uses the type's limit.
    CParameterBlockBuilder builder({"English"}, gui::applicationLocale());
    std::unique_ptr<CParameter> made = builder.makeParameter(block("20001", "sint16"));
    ASSERT_NE(made, nullptr);
    auto& value =
        dynamic_cast<gui::CPropertyIntValue&>(*made->getProperty("Setup 1", gui::applicationLocale()).getValue());
    // The default is 32767, the upper limit of sint16, although the links limit the value to 0
    // through 0. It is kept as it is and not pulled into that range.
    EXPECT_EQ(value.getRawValue(), 32767);
    EXPECT_EQ(value.getMinimum(), 0);
    EXPECT_EQ(value.getMaximum(), 0);
}

TEST(ParameterBlockBuilder, RegisterNumbersAreComputedInSixtyFourBits)
{
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    // The part before the colon counts hundred thousands and the part after it is added: 4 *
    // 100000 + 1 = 400001. Leading zeros change nothing, and a text without a colon is the number
    // itself.
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("4:1"), 400001);
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("4:0001"), 400001);
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("300"), 300);
    // 99999 * 100000 + 1 = 9999900001 no longer fits into 32 bits, whose largest unsigned number
    // is 4294967295.
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("99999:1"), 9999900001);
    // A missing first part counts as 0, so only the 7 remains.
    EXPECT_EQ(CParameterBlockBuilder::parseRegister(":7"), 7);
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("x"), 0);
    // Twenty nines exceed the 64-bit range of about 9.2e18, so the result stops at the limit on
    // its side instead of wrapping round.
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("99999999999999999999:1"), kHighest);
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("-99999999999999999999:1"), kLowest);
    // Here the second part is already at the limit, and adding 100000 must not carry the sum past
    // it. The last line is the same case downwards.
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("1:99999999999999999999"), kHighest);
    EXPECT_EQ(CParameterBlockBuilder::parseRegister("-1:-99999999999999999999"), kLowest);
}

} // namespace
} // namespace persona
