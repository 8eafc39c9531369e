// The read and write visitors against the simulated meter on a
// pseudo-terminal, through the program's real drivers. The test thread plays
// the user-interface thread: a hand pump runs the workers' deliveries until
// the (fake) progress window closes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "custom_parameter_folder.h"
#include "document.h"
#include "modbus_parameter_read_request_item.h"
#include "driver_manager.h"
#include "hand_transfer_pump.h"
#include "message_create_folder.h"
#include "parameter_proxy.h"
#include "fake_progress_window_factory.h"
#include "fake_ui_thread.h"
#include "message_receiver.h"
#include "modbus_transport.h"
#include "message_service.h"
#include "meter_simulator.h"
#include "meter_test_support.h"
#include "parameter_read_response.h"
#include "property_int_value.h"
#include "password_entry.h"
#include "read_parameter_visitor.h"
#include "receiver_registry.h"
#include "scripted_message_service.h"
#include "settings_store.h"
#include "shown_grid_receiver.h"
#include "simulated_port.h"
#include "transfer_identification.h"
#include "transfer_pump.h"
#include "write_parameter_visitor.h"

using namespace std::chrono_literals;

namespace {

constexpr int kComPort = 11;
constexpr int kUnit = 5; // the address the test meters get
const char* const kDescription = "korrin_mf32_v206.dsc";

/// Stands in for the grid window on the right pane: sees each response
/// first, inside the delivery, and runs the test's action then.
class ResponseWatcher : public comm::CMessageReceiver {
public:
    void receive(const gui::IMessage& message) override
    {
        if (dynamic_cast<const comm::IParameterResponse*>(&message) == nullptr)
            return;
        ++count;
        if (onResponse)
            onResponse(count);
    }
    int count = 0;
    std::function<void(int)> onResponse;
};

class ScriptedPassword : public gui::IPasswordEntry {
public:
    std::optional<std::string> askPassword(int maxLength) override
    {
        maxLengths.push_back(maxLength);
        if (onAsk)
            onAsk();
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::optional<std::string>> answers;
    std::vector<int> maxLengths;
    std::function<void()> onAsk; // runs after the identification, before any write
};

/// Records, for each box shown, whether a progress window was still open.
class BoxesAfterWindows : public testing_support::CScriptedMessageService {
public:
    explicit BoxesAfterWindows(const testing_support::CFakeProgressWindowFactory& windows) : windows_(windows) {}
    gui::MessageAnswer showMessage(const std::string& text, const std::string& caption, gui::MessageIcon icon,
                                   gui::MessageButtons buttons) override
    {
        windowOpenAtBox.push_back(windows_.latest() != nullptr);
        return CScriptedMessageService::showMessage(text, caption, icon, buttons);
    }
    std::vector<bool> windowOpenAtBox;

private:
    const testing_support::CFakeProgressWindowFactory& windows_;
};

class VisitorSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<calvora::test::MeterSimulator>();
        sim->loadMap(kUnit, project_test::descriptionDirectory() + kDescription, "none");
        identifyAs(7, 1);
        calvora::test::installSimulatedPort(*sim, {.comPort = kComPort});
        messages = std::make_shared<BoxesAfterWindows>(windows);
        messages->answerAll(gui::MessageAnswer::Yes);
        gui::setMessageService(messages);
        ui = std::make_shared<calvora::test::FakeUiThread>();
        comm::CDriverManager::setUiThread(ui);
        pump = std::make_unique<testing_support::CHandTransferPump>(*ui);
        gui::setTransferPump(pump.get());
        gui::setPasswordEntry(&password);
        meter = &project.addMeter("\\root\\Project", "Meter 1", kDescription);
        sim->clearLog();
    }

    void TearDown() override
    {
        gui::setShownGridReceiver(nullptr);
        gui::setPasswordEntry(nullptr);
        gui::setTransferPump(nullptr);
        gui::CTransferIdentification::joinStopped();
        comm::CDriverManager::release();
        comm::CDriverManager::setUiThread(nullptr);
        gui::setMessageService(nullptr);
        gui::setSettingsStore(nullptr);
        sim.reset();
    }

    // The meter tells the identification the test's descriptor expects.
    void identifyAs(int productCode, int major)
    {
        sim->setSlaveId(kUnit, {{"product_code", std::to_string(productCode)},
                                {"device_version_major", std::to_string(major)},
                                {"option_module_text", "None"}});
    }

    gui::IParameter& parameter(const std::string& id) { return *meter->findParameterID(id); }
    void setText(const std::string& id, const std::string& property, const std::string& text)
    {
        parameter(id).getProperty(property, std::locale::classic()).setString(text);
    }

    // A second meter at `address` (its parameters follow), and a custom
    // folder below the first meter holding `ids` of the first meter, then
    // the same ids of the second.
    gui::CCustomParameterFolder& twoMeterFolder(int address, const std::vector<std::string>& ids)
    {
        second = &project.addMeter("\\root\\Project", "Meter 2", kDescription);
        second->setDeviceAddress(address);
        for (const auto& p : second->getParameters())
            p->setDeviceAddress(address);
        project.project.tree.notify(
            gui::CMessageCreateFolder(typeid(VisitorSimTest), typeid(gui::CCustomParameterFolder),
                                      "\\root\\Project\\Meter 1", "Picks", persona::CParameterGroup(-1)));
        auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(project.folder("\\root\\Project\\Meter 1\\Picks"));
        for (const char* meterPath : {"\\root\\Project\\Meter 1", "\\root\\Project\\Meter 2"})
            for (const auto& id : ids) {
                auto proxy = std::make_unique<gui::CParameterProxy>();
                proxy->setTarget(meterPath, id);
                picks.addParameter(std::move(proxy));
            }
        return picks;
    }
    std::vector<int> unitsOfRequests()
    {
        std::vector<int> units;
        for (const auto& r : sim->requestLog())
            if (r.function != 17)
                units.push_back(r.unit);
        return units;
    }
    std::string setup1(const std::string& id)
    {
        return parameter(id).getProperty("Setup 1", std::locale::classic()).getString();
    }
    // A second meter of "linked_scale.dsc": its Flow (10) shows raw ×
    // Scale (5, a float32 of 10) + Offset (6, a uint32 of 3), on the
    // simulator's unit kLinkedUnit, register kFlowRegister.
    static constexpr int kLinkedUnit = 9;
    static constexpr int kFlowRegister = 10;
    gui::CProjectDriveFolder& addLinkedMeter()
    {
        const char* const file = "linked_scale.dsc";
        sim->loadMap(kLinkedUnit, project_test::descriptionDirectory() + file, "none");
        return project.addMeter("\\root\\Project", "Linked", file, kLinkedUnit);
    }

    int countFunction(int function)
    {
        const auto log = sim->requestLog();
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [function](const auto& r) { return r.function == function; }));
    }

    std::unique_ptr<calvora::test::MeterSimulator> sim;
    std::shared_ptr<BoxesAfterWindows> messages;
    std::shared_ptr<calvora::test::FakeUiThread> ui;
    std::unique_ptr<testing_support::CHandTransferPump> pump;
    ScriptedPassword password;
    testing_support::CFakeProgressWindowFactory windows;
    project_test::MeterProject project;
    gui::CProjectDriveFolder* meter = nullptr;
    gui::CProjectDriveFolder* second = nullptr;
};

TEST_F(VisitorSimTest, ReadsEveryParameterOfTheDeviceFromTheMeter)
{
    sim->setHolding(kUnit, 99, {2});      // parameter 12, an enumeration
    sim->setHolding(kUnit, 105, {17});    // parameter 22, uint8
    sim->setHolding(kUnit, 300, {0, 99}); // parameter 41, sint32
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    const auto expected = meter->getParameters(0).size();
    ASSERT_GT(expected, 10u);
    reader.onReadFromDevice();

    ASSERT_EQ(windows.count(), 1u);
    const auto& record = windows.record(0);
    EXPECT_EQ(record.title, "Reading from device . . .");
    EXPECT_TRUE(record.messages.empty()) << record.messages.front();
    EXPECT_EQ(record.finishCalls, 1);
    EXPECT_EQ(record.position(), record.upper);
    EXPECT_EQ(record.upper, static_cast<int>(expected));
    EXPECT_EQ(setup1("12"), "l/h");
    EXPECT_EQ(setup1("22"), "17");
    EXPECT_EQ(setup1("41"), "99");
    for (const auto& box : messages->shown())
        ADD_FAILURE() << "unexpected box: " << box.text;
    EXPECT_FALSE(reader.isRunning());
}

TEST_F(VisitorSimTest, WritesTheNewValuesWithThePasswordFirstAndTheCodeLast)
{
    parameter("22").getProperty("Setup 1", std::locale::classic()).setInt64(21);
    parameter("41").getProperty("Setup 1", std::locale::classic()).setInt64(-7);
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string(""), std::string("k9x")};
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();

    ASSERT_EQ(windows.count(), 1u);
    EXPECT_TRUE(windows.record(0).messages.empty()) << windows.record(0).messages.front();
    EXPECT_EQ(password.maxLengths.size(), 2u) << "an empty entry asks again";
    EXPECT_EQ(password.maxLengths, (std::vector<int>{8, 8})) << "the password parameter's \"max\" is 8";
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<uint16_t>{21}));
    EXPECT_EQ(sim->holding(kUnit, 300, 2), (std::vector<uint16_t>{0xFFFF, 0xFFF9}));
    const auto log = sim->requestLog();
    std::vector<const calvora::test::MeterSimulator::LoggedRequest*> writes;
    for (const auto& r : log)
        if (r.function == 16 || r.function == 6 || r.function == 5 || r.function == 15)
            writes.push_back(&r);
    ASSERT_GE(writes.size(), 3u);
    auto startOf = [](const auto* r) { return (r->raw[2] << 8) | r->raw[3]; };
    EXPECT_EQ(startOf(writes.front()), 6999) << "the password goes first";
    EXPECT_EQ(startOf(writes.back()), 7019) << "the code goes last";
    // The project keeps no password: neither the parameter nor its record.
    EXPECT_EQ(setup1("90").find("k9x"), std::string::npos);
    EXPECT_EQ(project_test::storedRecord(*meter).find("k9x"), std::string::npos);

    // A second write does not ask again.
    sim->clearLog();
    writer.onWriteToDevice();
    EXPECT_EQ(password.maxLengths.size(), 2u);
    EXPECT_GE(countFunction(16), 3);
}

TEST_F(VisitorSimTest, CancelledPasswordSendsNothingAndClosesTheIdentificationWindow)
{
    meter->getPersona().setLimitsRead(true);
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();
    EXPECT_EQ(password.maxLengths.size(), 1u);
    // Only the identification's window was shown, and it is gone.
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_TRUE(windows.record(0).deleted);
    EXPECT_EQ(windows.record(0).title, std::string("Writing to device . . ."));
    EXPECT_EQ(windows.record(0).finishCalls, 0);
    EXPECT_EQ(countFunction(17), 1);
    EXPECT_EQ(countFunction(16), 0);
    EXPECT_EQ(countFunction(6), 0);
}

TEST_F(VisitorSimTest, StopMidReadSendsNothingMoreAndLeavesTheLimitsUnmarked)
{
    ResponseWatcher watcher;
    int requestsAtStop = -1;
    watcher.onResponse = [&](int count) {
        if (count == 3) {
            windows.latest()->pressButton(); // "Stop", inside the delivery
            requestsAtStop = static_cast<int>(sim->requestLog().size());
        }
    };
    gui::setShownGridReceiver(&watcher);
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.readAllParameters();
    std::this_thread::sleep_for(300ms);
    ASSERT_GE(requestsAtStop, 0);
    EXPECT_EQ(static_cast<int>(sim->requestLog().size()), requestsAtStop) << "a request reached the meter after Stop";
    EXPECT_EQ(watcher.count, 3);
    EXPECT_FALSE(meter->getPersona().getLimitsRead());
    // The window says that it was stopped and what was and was not read,
    // and stays open for the user to read it.
    const auto& record = windows.record(0);
    const int total = record.upper;
    ASSERT_GT(total, 3);
    EXPECT_EQ(record.messages,
              (std::vector<std::string>{"Operation canceled by the user.",
                                        "3 parameters were read, " + std::to_string(total - 3) + " were not read."}));
    EXPECT_EQ(record.finishAndStayOpenCalls, 1);
    EXPECT_EQ(record.finishCalls, 0);
}

TEST_F(VisitorSimTest, StopMidWriteSendsNothingMore)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    ResponseWatcher watcher;
    int requestsAtStop = -1;
    watcher.onResponse = [&](int count) {
        if (count == 2) {
            windows.latest()->pressButton();
            requestsAtStop = static_cast<int>(sim->requestLog().size());
        }
    };
    gui::setShownGridReceiver(&watcher);
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();
    std::this_thread::sleep_for(300ms);
    ASSERT_GE(requestsAtStop, 0);
    EXPECT_EQ(static_cast<int>(sim->requestLog().size()), requestsAtStop);
    // The code, the write's last request, never went out, and the window
    // says so with the counts.
    std::vector<int> starts;
    for (const auto& r : sim->requestLog())
        if (r.function == 16 || r.function == 6)
            starts.push_back((r.raw[2] << 8) | r.raw[3]);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts.front(), 6999) << "the password went first";
    EXPECT_EQ(std::count(starts.begin(), starts.end(), 7019), 0) << "the code was sent";
    const auto& record = windows.record(0);
    const int total = record.upper;
    ASSERT_GT(total, 2);
    EXPECT_EQ(record.messages, (std::vector<std::string>{"Operation canceled by the user.",
                                                         "2 parameters were written, " + std::to_string(total - 2) +
                                                             " were not written.",
                                                         "The configuration code was not sent."}));
    EXPECT_EQ(record.finishAndStayOpenCalls, 1);
}

// A Stop after the last request went out changes nothing the meter got:
// the lines say every parameter was written and the code was sent.
TEST_F(VisitorSimTest, StopAfterTheCodeWentOutSaysTheCodeWasSent)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    gui::CWriteParameterVisitor writer([] { return 1; });
    ResponseWatcher watcher;
    int total = -1;
    watcher.onResponse = [&](int count) {
        total = windows.latest()->record().upper;
        if (count == total)
            windows.latest()->pressButton(); // "Stop" as the last answer comes in
    };
    gui::setShownGridReceiver(&watcher);
    meter->accept(writer);
    writer.onWriteToDevice();
    ASSERT_GT(total, 2);
    EXPECT_EQ(watcher.count, total);
    const auto& record = windows.record(0);
    EXPECT_EQ(record.messages,
              (std::vector<std::string>{"Operation canceled by the user.",
                                        std::to_string(total) + " parameters were written, 0 were not written.",
                                        "The configuration code was sent."}));
}

// The adapter unplugged in the middle of a write: its device file goes and
// the line goes dead. The reason is said once, with the meter, the port and
// the address; the rest of the port's requests are dropped, not each tried
// and listed; the last lines count what reached the meter.
TEST_F(VisitorSimTest, APortGoneInTheMiddleOfAWriteIsSaidOnceAndNothingMoreIsTried)
{
    const std::string link = "/tmp/calvora-adapter-" + std::to_string(::getpid());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(sim->ptyPath().c_str(), link.c_str()), 0);
    ::setenv("FENNICK_COM11", link.c_str(), 1);
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    ResponseWatcher watcher;
    std::size_t requestsAtUnplug = 0;
    std::vector<bool> succeeded;
    watcher.onResponse = [&](int count) {
        if (count == 3) {
            requestsAtUnplug = sim->requestLog().size();
            ::unlink(link.c_str());
            sim.reset(); // its pseudo-terminal closes: the line is dead
        }
    };
    gui::setShownGridReceiver(&watcher);
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();

    EXPECT_EQ(requestsAtUnplug, 4u) << "the identification and three writes";
    // The three answers, then the one request under way when the port went:
    // no other request of the list was tried.
    EXPECT_EQ(watcher.count, 4);
    const auto& record = windows.record(0);
    const int total = record.upper;
    ASSERT_GT(total, 4);
    ASSERT_EQ(record.messages.size(), 3u);
    const std::string reason =
        ": \"Meter 1\", port COM11 (" + link + "), address 5: the device file " + link + " does not exist";
    EXPECT_EQ(record.messages[0].rfind("Error writing parameter number ", 0), 0u) << record.messages[0];
    EXPECT_GT(record.messages[0].size(), reason.size());
    EXPECT_EQ(record.messages[0].substr(record.messages[0].size() - reason.size()), reason) << record.messages[0];
    EXPECT_EQ(record.messages[1], "3 parameters were written, " + std::to_string(total - 3) + " were not written.");
    EXPECT_EQ(record.messages[2], "The configuration code was not sent.");
    EXPECT_EQ(record.finishAndStayOpenCalls, 1);
    EXPECT_EQ(comm::CDriverManager::instance().getRtuDriver().getPendingWriteCount(writer.getHandle()), 0);
    EXPECT_FALSE(writer.isRunning());

    // The adapter is back: the next write goes through as usual.
    sim = std::make_unique<calvora::test::MeterSimulator>();
    sim->loadMap(kUnit, project_test::descriptionDirectory() + kDescription, "none");
    identifyAs(7, 1);
    ASSERT_EQ(::symlink(sim->ptyPath().c_str(), link.c_str()), 0);
    gui::setShownGridReceiver(nullptr);
    writer.onWriteToDevice();
    ::unlink(link.c_str());
    ASSERT_EQ(windows.count(), 2u);
    EXPECT_TRUE(windows.record(1).messages.empty()) << windows.record(1).messages.front();
    EXPECT_EQ(countFunction(16) + countFunction(6) + countFunction(5) + countFunction(15), windows.record(1).upper);
}

// The same in the middle of a read: one reason line, the count, and the
// value limits are not marked read.
TEST_F(VisitorSimTest, APortGoneInTheMiddleOfAReadIsSaidOnceWithTheCount)
{
    const std::string link = "/tmp/calvora-adapter-read-" + std::to_string(::getpid());
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(sim->ptyPath().c_str(), link.c_str()), 0);
    ::setenv("FENNICK_COM11", link.c_str(), 1);
    ResponseWatcher watcher;
    watcher.onResponse = [&](int count) {
        if (count == 2) {
            ::unlink(link.c_str());
            sim.reset();
        }
    };
    gui::setShownGridReceiver(&watcher);
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.readAllParameters(); // the read after a new meter, limits included

    EXPECT_EQ(watcher.count, 3) << "two answers and the one request under way";
    const auto& record = windows.record(0);
    const int total = record.upper;
    ASSERT_GT(total, 3);
    ASSERT_EQ(record.messages.size(), 2u);
    const std::string reason =
        ": \"Meter 1\", port COM11 (" + link + "), address 5: the device file " + link + " does not exist";
    EXPECT_EQ(record.messages[0].rfind("Error reading parameter number ", 0), 0u) << record.messages[0];
    EXPECT_GT(record.messages[0].size(), reason.size());
    EXPECT_EQ(record.messages[0].substr(record.messages[0].size() - reason.size()), reason) << record.messages[0];
    EXPECT_EQ(record.messages[1], "2 parameters were read, " + std::to_string(total - 2) + " were not read.");
    EXPECT_FALSE(meter->getPersona().getLimitsRead());
}

// A time-out fails its own request only: the port is there, the meter is
// silent for one request, and the write goes on.
TEST_F(VisitorSimTest, ATimeOutFailsOnlyItsRequestAndNamesTheMeterAndPort)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    ResponseWatcher watcher;
    watcher.onResponse = [&](int count) {
        if (count == 2)
            sim->injectFault("silence", 1);
    };
    gui::setShownGridReceiver(&watcher);
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();
    const auto& record = windows.record(0);
    ASSERT_EQ(record.messages.size(), 1u);
    const std::string reason = ": \"Meter 1\", port COM11 (" + sim->ptyPath() + "), address 5: Time out";
    EXPECT_EQ(record.messages[0].rfind("Error writing parameter number ", 0), 0u) << record.messages[0];
    EXPECT_GT(record.messages[0].size(), reason.size());
    EXPECT_EQ(record.messages[0].substr(record.messages[0].size() - reason.size()), reason) << record.messages[0];
    EXPECT_EQ(watcher.count, record.upper) << "every request was tried and answered";
    EXPECT_EQ(record.finishCalls, 1) << "nothing more to say: the window closes as the user chose";
}

TEST_F(VisitorSimTest, LimitsAreMarkedReadAfterAFullLimitRead)
{
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.onReadValueLimits();
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_TRUE(windows.record(0).messages.empty());
    EXPECT_TRUE(meter->getPersona().getLimitsRead());
}

TEST_F(VisitorSimTest, ASilentMeterFailsEachRemainingRequestOnceThenDone)
{
    // A group folder below "All Parameters": a handful of parameters.
    auto& folder = *meter->getChildren().at(0)->getChildren().at(1);
    gui::CReadParameterVisitor reader;
    folder.accept(reader);
    ResponseWatcher watcher;
    watcher.onResponse = [&](int count) {
        if (count == 1)
            sim->removeSlave(kUnit);
    };
    gui::setShownGridReceiver(&watcher);
    const auto ids = project_test::idsOf(static_cast<gui::CProjectParameterFolder&>(folder).getParameters(false));
    const int total = static_cast<int>(ids.size());
    ASSERT_GE(total, 3);
    reader.onReadFromDevice();
    const auto& record = windows.record(0);
    EXPECT_EQ(record.title, "Reading from device . . .");
    std::vector<std::string> expected;
    // The system's line, then the meter, its port and address, and why.
    for (std::size_t i = 1; i < ids.size(); ++i)
        expected.push_back("Error reading parameter number " + ids[i] + " from device 5: \"Meter 1\", port COM11 (" +
                           sim->ptyPath() + "), address 5: Time out");
    EXPECT_EQ(record.messages, expected) << "one line per silent request, in order";
    EXPECT_EQ(watcher.count, total);
    EXPECT_EQ(record.finishCalls, 1);
    EXPECT_EQ(record.position(), total);
}

TEST_F(VisitorSimTest, IdentityMismatchShowsTheConnectionFailureAndSendsNothing)
{
    identifyAs(8, 1);
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.onReadFromDevice();
    EXPECT_EQ(countFunction(3), 0);
    // The refusal, then the connection failure, each after the window closed.
    const auto boxes = messages->shown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind("Access denied !", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, std::string("Connection to the device faled"));
    EXPECT_EQ(messages->windowOpenAtBox, (std::vector<bool>{false, false}));
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_EQ(windows.record(0).title, std::string("Reading from device . . ."));
}

TEST_F(VisitorSimTest, ASilentMeterAtIdentificationClosesTheWindowBeforeTheConnectionFailure)
{
    sim->injectFault("silence", 10);
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.onReadFromDevice();
    EXPECT_EQ(countFunction(3), 0);
    const auto boxes = messages->shown();
    ASSERT_EQ(boxes.size(), 1u);
    // The system's text, then which port, device and address failed.
    EXPECT_EQ(boxes[0].text,
              "Connection to the device faled\nPort COM11 (" + sim->ptyPath() + "), address 5: Time out");
    EXPECT_EQ(messages->windowOpenAtBox, std::vector<bool>{false});
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_TRUE(windows.record(0).deleted);
}

// A COM name whose device file went away (an adapter unplugged): the read
// fails at once, and the message names the port and the missing file.
TEST_F(VisitorSimTest, AReadThroughAComNameWhoseDeviceFileIsGoneFailsAtOnceNamingIt)
{
    gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", 10000);
    const std::string link = "/tmp/calvora-unplugged-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(sim->ptyPath().c_str(), link.c_str()), 0);
    ::setenv("FENNICK_COM11", link.c_str(), 1);
    ::unlink(link.c_str());
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    const auto start = std::chrono::steady_clock::now();
    reader.onReadFromDevice();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_TRUE(sim->requestLog().empty());
    const auto boxes = messages->shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Connection to the device faled\nPort COM11 (" + link + "), address 5: the device file " +
                                 link + " does not exist");
}

// A project closed while its worker waits for a silent meter (at the largest
// time-out) frees the link at once, as the program's exit does: the next
// project's read goes out without waiting for the time-out.
TEST_F(VisitorSimTest, ClosingAProjectDuringASilentReadFreesTheLinkAtOnce)
{
    using Clock = std::chrono::steady_clock;
    comm::CDriverManager::release(); // the link reads the time-out when made
    gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", 10000);
    sim->injectFault("silence", 1);
    sim->setHolding(kUnit, 105, {17});
    comm::CModbusTransport& transport = comm::CDriverManager::instance().getRtuDriver().getTransport();
    const auto readOf = [](comm::ReceiverHandle handle) {
        return comm::CModbusParameterReadRequestItem("", kUnit, 0, 22, 400106, 1, handle, 0, gui::CParameter::kUint16);
    };
    transport.queueReadRequest(readOf(-1));
    const auto sent = Clock::now() + 5s;
    while (sim->requestLog().empty()) {
        ASSERT_LT(Clock::now(), sent) << "the read never reached the meter";
        std::this_thread::sleep_for(5ms);
    }

    const Clock::time_point closed = Clock::now();
    gui::CQuenfoldDoc closing;
    closing.onNewDocument();
    EXPECT_LT(Clock::now() - closed, 1000ms);

    transport.queueReadRequest(readOf(-1));
    // The next read is the stopped one's twin: the library may first ask the
    // meter one short question that settles the stopped one.
    const auto stoppedRead = sim->requestLog().front().raw;
    const auto readsSent = [&] {
        const auto log = sim->requestLog();
        return std::count_if(log.begin(), log.end(), [&](const auto& request) { return request.raw == stoppedRead; });
    };
    while (readsSent() < 2) {
        ASSERT_LT(Clock::now() - closed, 5000ms) << "the next read never reached the meter";
        std::this_thread::sleep_for(5ms);
    }
    const auto log = sim->requestLog();
    ASSERT_LE(log.size(), 3u) << "the stopped read, at most one question, then the next read";
    EXPECT_EQ(log.back().raw, stoppedRead);
    EXPECT_LT(log.back().time - closed, 1000ms) << "the next read waited for the stopped one";
}

TEST_F(VisitorSimTest, IdentificationOfASlowMeterLeavesThisThreadTurningAndTheReadGoesOnInItsWindow)
{
    gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", 2000);
    sim->setHolding(kUnit, 105, {17}); // parameter 22
    sim->injectFault("delay", 1, 300); // the identification's reply
    int turnsWhileAsking = 0;
    pump->beforeEachTurn = [&](gui::IProgressWindow&) { ++turnsWhileAsking; };
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.onReadFromDevice();
    // The hand pump turns every 20 ms at most while it waits.
    EXPECT_GE(turnsWhileAsking, 5);
    ASSERT_EQ(windows.count(), 1u) << "one window for the identification and the read";
    EXPECT_EQ(windows.record(0).title, std::string("Reading from device . . ."));
    EXPECT_EQ(windows.record(0).finishCalls, 1);
    EXPECT_TRUE(windows.record(0).messages.empty());
    EXPECT_EQ(setup1("22"), "17");
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(VisitorSimTest, StopWhileASlowMeterIsIdentifiedEndsTheCommandAtOnceWithoutABoxAndSendsNothing)
{
    // The meter answers late but within the time-out: only Stop ends the wait.
    gui::settingsStore()->writeProfileInt("Pirnet Settings", "TimeOut", 3000);
    sim->injectFault("delay", 1, 1500); // the identification's reply
    const auto started = std::chrono::steady_clock::now();
    pump->beforeEachTurn = [&](gui::IProgressWindow&) {
        auto* window = windows.latest();
        if (window != nullptr && !window->record().stopRequested && std::chrono::steady_clock::now() - started > 100ms)
            window->pressButton();
    };
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, 1000ms) << "the command waited for the meter";
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_TRUE(password.maxLengths.empty()) << "nothing is asked after Stop";
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_TRUE(windows.record(0).deleted);
    EXPECT_EQ(windows.record(0).finishCalls, 0);
    EXPECT_FALSE(gui::CTransferVisitor::isTransferUnderWay());

    // The next command waits behind its own window until the stopped
    // exchange is over, then runs as usual.
    pump->beforeEachTurn = {};
    sim->setHolding(kUnit, 105, {17}); // parameter 22
    gui::CReadParameterVisitor reader;
    meter->accept(reader);
    reader.onReadFromDevice();
    ASSERT_EQ(windows.count(), 2u);
    EXPECT_EQ(windows.record(1).finishCalls, 1);
    EXPECT_EQ(setup1("22"), "17");
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(countFunction(17), 2);
    EXPECT_EQ(countFunction(16), 0) << "the stopped write sent nothing";
    EXPECT_EQ(countFunction(6), 0);
}

// Write Changed Parameters writes only values that differ from the factory
// setup read from the meter: not the password, not the code. Its closing
// lines say how many it wrote, that the password and the code stayed back
// (a protected meter needs Write All Parameters) and how to read the factory
// setup of the parameters it passed over.
TEST_F(VisitorSimTest, ModeZeroWritesOnlyReadValuesThatDifferFromTheFactorySetup)
{
    // 22 differs from its factory value that was read; 41 equals it; 12
    // differs but its factory values were never read.
    for (const char* id : {"22", "41", "12"})
        setText(id, "Factory Setup", id == std::string("12") ? "l/h" : "17");
    setText("22", "Factory Default Read", "1");
    setText("41", "Factory Default Read", "1");
    setText("22", "Setup 1", "21");
    setText("41", "Setup 1", "17");
    setText("12", "Setup 1", "m3/h");
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    gui::CWriteParameterVisitor writer([] { return 0; });
    meter->accept(writer);
    writer.onWriteToDevice();

    ASSERT_EQ(windows.count(), 1u);
    std::vector<int> starts;
    for (const auto& r : sim->requestLog())
        if (r.function == 16 || r.function == 6 || r.function == 5 || r.function == 15)
            starts.push_back((r.raw[2] << 8) | r.raw[3]);
    EXPECT_EQ(starts, (std::vector<int>{105})) << "only parameter 22 is written, no password, no code";
    EXPECT_EQ(sim->holding(kUnit, 105, 1), (std::vector<uint16_t>{21}));

    // Every parameter of the write list but 22 and 41 was passed over for
    // its unread factory setup: the list, the password and the code.
    const int unread = static_cast<int>(meter->getParameters(1).size()) + 2 - 2;
    const auto& record = windows.record(0);
    EXPECT_EQ(record.messages,
              (std::vector<std::string>{
                  "Write Changed Parameters: 1 changed parameters were written, 0 were not written.",
                  "The password and the configuration code were not sent: a password-protected meter takes changes "
                  "only from Write All Parameters (Tools > Options > Write to Drive(s)...).",
                  std::to_string(unread) +
                      " parameters were not written because their factory setup was never read. To read it, choose "
                      "Read Factory Setup in Tools > Options > Read From Drives..., select their cells in a parameter "
                      "window and use Tools > Read Selected Params... (Read from Device does not read the factory "
                      "setup)."}));
    EXPECT_EQ(record.finishAndStayOpenCalls, 1);
    EXPECT_EQ(record.finishCalls, 0);
    for (const auto& box : messages->shown())
        ADD_FAILURE() << "unexpected box: " << box.text;
}

// With nothing changed, Write Changed Parameters sends nothing and says so.
TEST_F(VisitorSimTest, ModeZeroWithNothingChangedSendsNothingAndSaysWhy)
{
    // Every value equals its factory setup, the password and the code too.
    const auto& persona = meter->getPersona();
    for (const auto& p : meter->getParameters()) {
        gui::CParameter& parameter = p->getParameter();
        const std::string id = parameter.getProperty("ID", std::locale::classic()).getString();
        if (parameter.findProperty("Factory Setup") == nullptr ||
            parameter.findProperty("Factory Default Read") == nullptr)
            continue;
        std::string setup1 = parameter.getProperty("Setup 1", std::locale::classic()).getString();
        if (id == persona.getPasswordParameterId())
            setup1 = "k9x";
        else if (id == persona.getCodeParameterId())
            setup1 = persona.getCodeValue();
        parameter.getProperty("Factory Setup", std::locale::classic()).setString(setup1);
        parameter.getProperty("Factory Default Read", std::locale::classic()).setString("1");
    }
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x")};
    gui::CWriteParameterVisitor writer([] { return 0; });
    meter->accept(writer);
    writer.onWriteToDevice();
    EXPECT_EQ(countFunction(16) + countFunction(6), 0);
    const auto& messagesShown = windows.record(0).messages;
    EXPECT_EQ(messagesShown, (std::vector<std::string>{
                                 "Write Changed Parameters: 0 changed parameters were written, 0 were not written.",
                                 "The password and the configuration code were not sent: a password-protected "
                                 "meter takes changes only from Write All Parameters (Tools > Options > Write "
                                 "to Drive(s)...).",
                                 "No value differs from its factory setup."}));
}

TEST_F(VisitorSimTest, AnIntegerScaledByFloatAndUnsignedParametersTravelsAsItsShownNumber)
{
    // The meter's register holds the number shown; the value keeps it
    // unscaled.
    gui::CProjectDriveFolder& linked = addLinkedMeter();
    const auto setup = [&linked](const char* id) -> gui::CProperty& {
        return linked.findParameterID(id)->getProperty("Setup 1", std::locale::classic());
    };
    const auto raw = [&setup] { return dynamic_cast<gui::CPropertyIntValue&>(*setup("10").getValue()).getRawValue(); };
    const auto read = [&linked] {
        gui::CReadParameterVisitor reader;
        linked.accept(reader);
        reader.onReadFromDevice();
    };
    sim->setHolding(kLinkedUnit, kFlowRegister, {403});
    sim->clearLog();

    read();
    EXPECT_EQ(setup("5").getString(), "10");
    EXPECT_EQ(setup("6").getString(), "3");
    EXPECT_EQ(setup("10").getString(), "403");
    EXPECT_EQ(raw(), 40);

    setup("10").setString("503");
    EXPECT_EQ(raw(), 50);
    gui::CWriteParameterVisitor writer([] { return 1; });
    linked.accept(writer);
    writer.onWriteToDevice();
    EXPECT_EQ(sim->holding(kLinkedUnit, kFlowRegister, 1), (std::vector<uint16_t>{503}));

    setup("10").setString("3");
    read();
    EXPECT_EQ(setup("10").getString(), "503");
    sim->setHolding(kLinkedUnit, kFlowRegister, {static_cast<uint16_t>(-37)});
    read();
    EXPECT_EQ(setup("10").getString(), "-37");
    EXPECT_EQ(raw(), -4);

    for (std::size_t i = 0; i < windows.count(); ++i)
        EXPECT_TRUE(windows.record(i).messages.empty()) << windows.record(i).messages.front();
    for (const auto& box : messages->shown())
        ADD_FAILURE() << "unexpected box: " << box.text;
}

// A number the scaled Flow cannot hold (404 with a scale of 10 and an
// offset of 3) is a failed read of it: listed with the value and the step,
// nothing stored, and a read with a failure leaves the limits unmarked.
TEST_F(VisitorSimTest, ANumberOffAScaledValuesStepsIsAFailedReadAndNothingIsStored)
{
    gui::CProjectDriveFolder& linked = addLinkedMeter();
    gui::CProperty& flow = linked.findParameterID("10")->getProperty("Setup 1", std::locale::classic());
    flow.setInt(503);
    sim->setHolding(kLinkedUnit, kFlowRegister, {404});

    gui::CReadParameterVisitor reader;
    linked.accept(reader);
    reader.onReadFromDevice();
    ASSERT_EQ(windows.count(), 1u);
    EXPECT_EQ(
        windows.record(0).messages,
        std::vector<std::string>{"Error reading parameter number 10: the value 404 read is not on its steps of 10 "
                                 "(nearest: 403 or 413), so it was not stored."});
    EXPECT_EQ(flow.getString(), "503");
    EXPECT_FALSE(linked.findParameterID("10")->getParameter().isSynchronized());
    EXPECT_FALSE(linked.getPersona().getLimitsRead());
    for (const auto& box : messages->shown())
        ADD_FAILURE() << "unexpected box: " << box.text;
}

// With its scale at 0.5, read as the whole number 0, Flow holds no number:
// Write to Device sends the others and not Flow, and says why.
TEST_F(VisitorSimTest, AValueWhoseScaleReadsZeroIsNotWrittenAndTheWriteSaysWhy)
{
    gui::CProjectDriveFolder& linked = addLinkedMeter();
    gui::CReadParameterVisitor reader;
    linked.accept(reader);
    reader.onReadFromDevice();
    linked.findParameterID("5")->getProperty("Setup 1", std::locale::classic()).setFloat(0.5F);
    sim->setHolding(kLinkedUnit, kFlowRegister, {77});
    sim->clearLog();

    gui::CWriteParameterVisitor writer([] { return 1; });
    linked.accept(writer);
    writer.onWriteToDevice();
    const auto log = sim->requestLog();
    // A request's register address follows its unit and function code.
    const auto toFlow = [](const auto& request) {
        return request.raw.size() > 3 && ((request.raw[2] << 8) | request.raw[3]) == kFlowRegister;
    };
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), toFlow)) << "Flow went to the meter";
    EXPECT_FALSE(log.empty()) << "the other values are written";
    EXPECT_EQ(sim->holding(kLinkedUnit, kFlowRegister, 1), (std::vector<uint16_t>{77}));
    ASSERT_EQ(windows.count(), 2u);
    // One line: where it failed, then why.
    const std::vector<std::string>& lines = windows.record(1).messages;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error writing parameter number 10 for device 9: \"Linked\", port COM"))
        << lines[0];
    EXPECT_TRUE(
        lines[0].ends_with(", address 9: Parameter number 10 was not written: its scale factor (parameter 5) is 0."))
        << lines[0];
    for (const auto& box : messages->shown())
        ADD_FAILURE() << "unexpected box: " << box.text;
}

TEST_F(VisitorSimTest, ExceptionTwoOnAWriteLogsTheFailureAndHintsAtThePassword)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("wrong")};
    // The password write: every attempt answers "illegal data address".
    password.onAsk = [&] { sim->injectFault("exception", comm::CModbusTransport::kMaxAttempts, 2); };
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();

    ASSERT_EQ(windows.count(), 1u);
    const auto& record = windows.record(0);
    EXPECT_EQ(record.title, "Writing to device . . .");
    std::string log;
    for (const auto& r : sim->requestLog())
        log += std::to_string(r.function) + "@" + std::to_string((r.raw[2] << 8) | r.raw[3]) + " ";
    EXPECT_EQ(record.messages,
              std::vector<std::string>{"Error writing parameter number 90 for device 5: \"Meter 1\", port COM11 (" +
                                       sim->ptyPath() + "), address 5: Illegal data address exception"})
        << log;
    EXPECT_EQ(record.hint, "Maybe Password must be re-enter or is wrong, or the parameter is protected and a "
                           "hardware lock tool must be installed to access the data.");
    EXPECT_EQ(record.finishCalls, 1);
}

TEST_F(VisitorSimTest, ADelayedLastReplyKeepsStopUntilItArrives)
{
    auto& folder = *meter->getChildren().at(0)->getChildren().at(1);
    const int total = static_cast<int>(static_cast<gui::CProjectParameterFolder&>(folder).getParameters(false).size());
    ASSERT_GE(total, 2);
    gui::CReadParameterVisitor reader;
    folder.accept(reader);
    ResponseWatcher watcher;
    std::chrono::steady_clock::time_point lastButOne;
    std::chrono::steady_clock::duration lastWait{};
    std::string buttonAtLast;
    int finishesAtLast = -1;
    watcher.onResponse = [&](int count) {
        if (count == total - 1) {
            sim->injectFault("delay", 1, 200);
            lastButOne = std::chrono::steady_clock::now();
        } else if (count == total) {
            lastWait = std::chrono::steady_clock::now() - lastButOne;
            buttonAtLast = windows.latest()->record().buttonText;
            finishesAtLast = windows.latest()->record().finishCalls;
        }
    };
    gui::setShownGridReceiver(&watcher);
    reader.onReadFromDevice();

    EXPECT_GE(lastWait, 200ms) << "the last reply was not delayed";
    EXPECT_EQ(buttonAtLast, "Stop");
    EXPECT_EQ(finishesAtLast, 0) << "\"Done\" came before the last reply";
    EXPECT_EQ(windows.record(0).finishCalls, 1);
    EXPECT_TRUE(windows.record(0).messages.empty());
    EXPECT_EQ(windows.record(0).position(), total);
}

TEST_F(VisitorSimTest, StopOnTheFirstOfTwoMetersReachesNeither)
{
    sim->loadMap(6, project_test::descriptionDirectory() + kDescription, "none");
    auto& picks = twoMeterFolder(6, {"12", "22", "41", "20"});
    gui::CReadParameterVisitor reader;
    picks.accept(reader);
    ResponseWatcher watcher;
    std::size_t requestsAtStop = 0;
    watcher.onResponse = [&](int count) {
        if (count == 2) {
            windows.latest()->pressButton();
            requestsAtStop = unitsOfRequests().size();
        }
    };
    gui::setShownGridReceiver(&watcher);
    sim->clearLog();
    reader.onReadFromDevice();
    std::this_thread::sleep_for(300ms);

    const auto units = unitsOfRequests();
    EXPECT_EQ(units.size(), requestsAtStop) << "a request reached a meter after Stop";
    EXPECT_EQ(std::count(units.begin(), units.end(), 6), 0) << "the second meter's batch was sent";
    EXPECT_EQ(watcher.count, 2);
    EXPECT_EQ(windows.record(0).messages, (std::vector<std::string>{"Operation canceled by the user.",
                                                                    "2 parameters were read, 6 were not read."}));
    EXPECT_EQ(windows.record(0).finishAndStayOpenCalls, 1);
}

TEST_F(VisitorSimTest, AReadOverTwoMetersGoesOnAfterAnInvalidAddressWithOneLine)
{
    auto& picks = twoMeterFolder(0, {"12", "22", "41"});
    auto& third = project.addMeter("\\root\\Project", "Meter 3", kDescription);
    // Meter 3 answers at 5 too (the same simulated unit): its proxies follow
    // those of the meter at address 0.
    for (const char* id : {"22", "41"}) {
        auto proxy = std::make_unique<gui::CParameterProxy>();
        proxy->setTarget("\\root\\Project\\Meter 3", id);
        picks.addParameter(std::move(proxy));
    }
    (void)third;
    gui::CReadParameterVisitor reader;
    picks.accept(reader);
    sim->clearLog();
    reader.onReadFromDevice();

    const auto& record = windows.record(0);
    ASSERT_EQ(record.messages.size(), 1u);
    EXPECT_EQ(record.messages.front(), "Could not read from the drive. Invalid drive address.");
    const auto units = unitsOfRequests();
    EXPECT_EQ(units, std::vector<int>(5, kUnit)) << "3 of meter 1, none to address 0, 2 of meter 3";
    EXPECT_EQ(std::count(units.begin(), units.end(), 0), 0);
    EXPECT_EQ(record.finishCalls, 1);
    EXPECT_EQ(record.position(), record.upper);
}

TEST_F(VisitorSimTest, AReopenedProjectAsksForThePasswordAgain)
{
    meter->getPersona().setLimitsRead(true);
    password.answers = {std::string("k9x"), std::string("k9x")};
    {
        gui::CWriteParameterVisitor writer([] { return 1; });
        meter->accept(writer);
        writer.onWriteToDevice();
        writer.onWriteToDevice();
    }
    ASSERT_EQ(password.maxLengths.size(), 1u) << "a second write does not ask";
    std::stringstream file;
    project.project.tree.saveProject(file);
    EXPECT_EQ(file.str().find("k9x"), std::string::npos) << "the project file holds the password";
    ASSERT_NE(project.project.tree.loadProject(file), nullptr);
    meter = dynamic_cast<gui::CProjectDriveFolder*>(&project.folder("\\root\\Project\\Meter 1"));
    ASSERT_NE(meter, nullptr);
    meter->getPersona().setLimitsRead(true);
    sim->clearLog();
    gui::CWriteParameterVisitor writer([] { return 1; });
    meter->accept(writer);
    writer.onWriteToDevice();
    EXPECT_EQ(password.maxLengths.size(), 2u) << "the reopened project did not ask";
    EXPECT_GE(countFunction(16), 3);
}

// A meter whose limits were never read is asked about before writing, also
// after its project was saved and opened again: the file keeps no flag for
// the description's limits, the parameters tell.
TEST_F(VisitorSimTest, AReopenedMeterStillAsksAboutItsLimitsBeforeWriting)
{
    // The meter it is about, then the system's question.
    const std::string question = "Meter \"Meter 1\" at address 5:\n"
                                 "The parameter value limits may be uninitialized and \nshould be read from the "
                                 "device. \nDo you wish to continue writing parameter/s ?";
    auto writeRefusingTheQuestion = [&] {
        messages = std::make_shared<BoxesAfterWindows>(windows);
        messages->expect(question, gui::MessageAnswer::No);
        gui::setMessageService(messages);
        gui::CWriteParameterVisitor writer([] { return 1; });
        meter->accept(writer);
        writer.onWriteToDevice();
        EXPECT_EQ(messages->pending(), 0u) << "the limits question was not asked";
        ASSERT_EQ(messages->shown().size(), 1u);
        EXPECT_EQ(messages->shown()[0].text, question);
        EXPECT_EQ(messages->shown()[0].buttons, gui::MessageButtons::YesNo);
        EXPECT_EQ(windows.count(), 0u);
        EXPECT_TRUE(sim->requestLog().empty()) << "No sends nothing, not even the identification";
    };
    ASSERT_FALSE(meter->getPersona().getLimitsRead());
    writeRefusingTheQuestion();

    std::stringstream file;
    project.project.tree.saveProject(file);
    ASSERT_NE(project.project.tree.loadProject(file), nullptr);
    meter = dynamic_cast<gui::CProjectDriveFolder*>(&project.folder("\\root\\Project\\Meter 1"));
    ASSERT_NE(meter, nullptr);
    writeRefusingTheQuestion();
}

} // namespace
