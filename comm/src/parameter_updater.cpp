#include "parameter_updater.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "scaled_integer_steps.h"

namespace {

constexpr const char* kFactorySetup = "Factory Setup";
constexpr const char* kFactoryDefaultRead = "Factory Default Read";
constexpr const char* kLimitCaption = "Max Min error...";
constexpr const char* kRefusedReadCaption = "Read error";
constexpr int kSetupCount = 4;

std::string setupName(int setup)
{
    return "Setup " + std::to_string(setup);
}

std::string idText(std::int32_t parameterNumber, std::int32_t subIndex)
{
    std::string id = std::to_string(parameterNumber);
    if (subIndex != 0)
        id += '.' + std::to_string(subIndex);
    return id;
}

/// Where a read's failures go: the box, and the failure list of a read.
struct ReadReporters {
    const comm::MessageBoxCallback& showMessage;
    const CParameterUpdater::RefusedReadCallback& refusedRead;
};

std::string limitMessage(const std::string& id)
{
    return "The value of parameter  " + id +
           " is not between \n maximum and minimum limits and can not been read. \n(It is "
           "recomented to update your Calvora software.)";
}

// The decimal number at the start of text, kept to its low 64 bits: the
// responses carry raw values as unsigned decimals, so a value with the top
// bit set gives back the same 64 bits.
std::int64_t lowSixtyFourBits(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (negative)
        value = 0 - value;
    return static_cast<std::int64_t>(value);
}

/// Thrown where a number read cannot be stored: nothing was stored, and the
/// read is reported as failed with the reason.
class RefusedRead : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A number an integer value cannot hold exactly (off its steps, or with a
/// zero scale) is refused before anything is stored: storing it would keep
/// another number than the meter holds.
void refuseNumberNotHeld(const gui::CProperty& property, std::int64_t number, const std::string& id)
{
    const gui::IPropertyValue* value = property.peekValue();
    if (value == nullptr)
        return;
    if (const std::optional<std::string> refusal = gui::refusalOfReadNumber(*value, number, id))
        throw RefusedRead(*refusal);
}

void assignValue(gui::CProperty& property, const std::string& value, bool isText, const std::string& id)
{
    if (isText) {
        property.setString(value);
    } else {
        const std::int64_t number = lowSixtyFourBits(value);
        refuseNumberNotHeld(property, number, id);
        property.setInt64(number);
    }
}

void reportRefusal(gui::IParameter& parameter, const RefusedRead& refusal, const comm::MessageBoxCallback& showMessage,
                   const CParameterUpdater::RefusedReadCallback& reportRefusedRead)
{
    parameter.setSynchronized(false);
    if (reportRefusedRead)
        reportRefusedRead(refusal.what());
    else if (showMessage)
        showMessage(refusal.what(), kRefusedReadCaption);
}

void clearReadRequired(gui::IParameter& parameter, int setup)
{
    gui::CParameterDependencies& dependencies = parameter.getParameterDependencies(setup);
    if (dependencies.isReadRequired())
        dependencies.setReadRequired(false);
}

// Finds the parameter; a response whose parameter cannot be found is treated
// as an unsuccessful one.
gui::CParameterProxy findParameter(const std::string& alias, const std::string& id, bool& found)
{
    if (alias.empty())
        throw std::logic_error("CParameterUpdater::update -- alias is empty");
    gui::CParameterProxy proxy;
    try {
        proxy.setTarget(alias, id);
        found = true;
    } catch (...) {
        found = false;
    }
    return proxy;
}

void storeFactoryValue(gui::IParameter& parameter, const std::string& id, const std::string& value, bool isText,
                       const std::locale& locale, const ReadReporters& report)
{
    try {
        assignValue(parameter.getProperty(kFactorySetup, locale), value, isText, id);
        parameter.getProperty(kFactoryDefaultRead, locale).setInt(1);
    } catch (const RefusedRead& refusal) {
        reportRefusal(parameter, refusal, report.showMessage, report.refusedRead);
    } catch (...) {
        // A rejected factory value is not reported: the in-step flag stays set.
    }
}

void storeSetupValue(gui::IParameter& parameter, int setup, const std::string& id, const std::string& value,
                     bool isText, const std::locale& locale, const ReadReporters& report)
{
    const comm::MessageBoxCallback& showMessage = report.showMessage;
    try {
        if (isText) {
            try {
                parameter.getProperty(setupName(setup), locale).setString(value);
            } catch (...) {
                // A text the value class rejects stays as the class left it.
            }
        } else {
            assignValue(parameter.getProperty(setupName(setup), locale), value, false, id);
        }
        clearReadRequired(parameter, setup);
    } catch (const RefusedRead& refusal) {
        reportRefusal(parameter, refusal, showMessage, report.refusedRead);
    } catch (...) {
        parameter.setSynchronized(false);
        if (showMessage)
            showMessage(limitMessage(id), kLimitCaption);
    }
}

void storeIntoEverySetup(gui::IParameter& parameter, const std::string& id, const std::string& value, bool isText,
                         const std::locale& locale, const ReadReporters& report)
{
    try {
        // Every setup is asked before any is stored: one that cannot hold the
        // number stores it in none.
        for (int setup = 1; !isText && setup <= kSetupCount; ++setup) {
            if (parameter.hasProperty(setupName(setup)))
                refuseNumberNotHeld(parameter.getProperty(setupName(setup), locale), lowSixtyFourBits(value), id);
        }
        for (int setup = 1; setup <= kSetupCount; ++setup) {
            assignValue(parameter.getProperty(setupName(setup), locale), value, isText, id);
        }
        for (int setup = 1; setup <= kSetupCount; ++setup)
            clearReadRequired(parameter, setup);
    } catch (const RefusedRead& refusal) {
        reportRefusal(parameter, refusal, report.showMessage, report.refusedRead);
    } catch (...) {
        // The first missing setup ends the step; what was stored before it stays.
    }
}

} // namespace

gui::CParameterProxy CParameterUpdater::update(const comm::CParameterReadResponse& response,
                                               const comm::MessageBoxCallback& showMessage,
                                               const RefusedReadCallback& reportRefusedRead)
{
    const ReadReporters report{showMessage, reportRefusedRead};
    const std::string id = idText(response.getParameterNumber(), response.getSubIndex());
    bool found = false;
    gui::CParameterProxy proxy = findParameter(response.getAlias(), id, found);
    if (!found || !response.succeeded())
        return proxy;

    proxy.setSynchronized(true);
    const std::locale locale = gui::applicationLocale();
    const std::string value = response.getValueText();
    const int setup = response.getSetup();
    if (setup == 0) {
        storeFactoryValue(proxy, id, value, response.isText(), locale, report);
    } else if (proxy.hasSetups()) {
        storeSetupValue(proxy, setup, id, value, response.isText(), locale, report);
    } else {
        storeIntoEverySetup(proxy, id, value, response.isText(), locale, report);
    }
    return proxy;
}

gui::CParameterProxy CParameterUpdater::update(const comm::CParameterWriteResponse& response)
{
    const std::string id = idText(response.getParameterNumber(), response.getSubIndex());
    bool found = false;
    gui::CParameterProxy proxy = findParameter(response.getAlias(), id, found);
    if (found && response.succeeded())
        proxy.setSynchronized(true);
    return proxy;
}
