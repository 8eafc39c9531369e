/*
 * Drives a gui::CTransferRun through its two callbacks, one that takes requests for sending and
 * one that takes log lines, with no device behind them. A test builds a list of requests, starts
 * it with sendNextBatch and plays the answers with onResponse, which sends the next batch itself
 * once the current one has answered. What went out is read from the recorded addresses, and
 * progress from the run's own counters. Most tests also check the difference between having sent
 * the last request and having its answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameter.h"
#include "transfer_run.h"

namespace {

// Address and driver together decide the batch: neighbours with the same pair go out together, so
// address 5 on driver 1 is a batch apart from address 5 on driver 0.
gui::CSetupParameter request(int address, int driver = 0)
{
    gui::CParameter parameter;
    parameter.setDeviceAddress(address);
    parameter.setDriverId(driver);
    return gui::CSetupParameter(parameter, 1);
}

struct RunRecorder {
    std::vector<int> queuedAddresses;
    std::vector<std::string> lines;
    bool queueAccepts = true;

    // Both callbacks capture this recorder by pointer, so it must outlive the run and stay where
    // it is.
    gui::CTransferRun makeRun(std::vector<gui::CSetupParameter> requests)
    {
        return gui::CTransferRun(
            std::move(requests), "invalid address",
            [this](const gui::CSetupParameter& r) {
                // A refusal is not recorded, so queuedAddresses holds accepted requests only.
                if (!queueAccepts)
                    return false;
                queuedAddresses.push_back(r.getParameter().getDeviceAddress());
                return true;
            },
            [this](const std::string& line) { lines.push_back(line); });
    }
};

TEST(TransferRun, SendsOneBatchAtATimeAndIsOverOnlyAfterTheLastAnswer)
{
    RunRecorder recorder;
    // Three batches: 5 and 5, then 6, then 5 on driver 1.
    auto run = recorder.makeRun({request(5), request(5), request(6), request(5, 1)});
    run.sendNextBatch();
    EXPECT_EQ(recorder.queuedAddresses, (std::vector<int>{5, 5}));
    run.sendNextBatch(); // the batch still answers: nothing more
    EXPECT_EQ(recorder.queuedAddresses.size(), 2u);
    // The first of two answers leaves one open, so 6 has to wait for the second.
    run.onResponse();
    EXPECT_EQ(recorder.queuedAddresses.size(), 2u);
    run.onResponse();
    EXPECT_EQ(recorder.queuedAddresses, (std::vector<int>{5, 5, 6}));
    run.onResponse();
    EXPECT_EQ(recorder.queuedAddresses, (std::vector<int>{5, 5, 6, 5})); // another driver: its own batch
    EXPECT_TRUE(run.atEnd());
    EXPECT_FALSE(run.isOver()) << "the last request has not answered yet";
    EXPECT_EQ(run.handled(), 3);
    run.onResponse();
    EXPECT_TRUE(run.isOver());
    EXPECT_EQ(run.handled(), run.total());
    EXPECT_TRUE(recorder.lines.empty());
}

TEST(TransferRun, AfterStopNoBatchIsSentEvenOnLateAnswers)
{
    RunRecorder recorder;
    auto run = recorder.makeRun({request(5), request(5), request(5), request(7)});
    run.sendNextBatch();
    ASSERT_EQ(recorder.queuedAddresses.size(), 3u);
    run.onResponse();
    // Of three sent requests one has answered and one is dropped: 3 - 1 - 1 leaves one answer to
    // wait for.
    run.stop(1); // one queued request dropped, one still under way
    EXPECT_FALSE(run.isOver()) << "the request under way has not answered";
    run.onResponse();
    EXPECT_TRUE(run.isOver());
    // A surplus answer must not reopen the run or release the waiting request for 7.
    run.onResponse(); // a late answer of a written-off request
    run.sendNextBatch();
    EXPECT_EQ(recorder.queuedAddresses.size(), 3u) << "nothing may be sent after Stop";
    EXPECT_TRUE(run.isOver());
}

TEST(TransferRun, ABatchAtAnInvalidAddressIsLoggedOnceAndSkipped)
{
    // These lie just outside the accepted range; 1 and 126 in the list below are its accepted
    // ends.
    for (int address : {0, 127, -1}) {
        RunRecorder recorder;
        auto run = recorder.makeRun({request(address), request(address), request(9), request(126), request(1)});
        // One call passes over the whole invalid batch and goes on to 9, since no answer would
        // ever come to move the run along.
        run.sendNextBatch();
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{"invalid address"})) << address;
        EXPECT_EQ(recorder.queuedAddresses, (std::vector<int>{9})) << address;
        run.onResponse();
        run.onResponse();
        run.onResponse();
        EXPECT_EQ(recorder.queuedAddresses, (std::vector<int>{9, 126, 1})) << address;
        EXPECT_TRUE(run.isOver());
        // Two skipped requests and three answered ones.
        EXPECT_EQ(run.handled(), 5);
        EXPECT_EQ(recorder.lines.size(), 1u);
    }
}

TEST(TransferRun, OnlyInvalidOrSkippedRequestsEndAtOnce)
{
    RunRecorder recorder;
    auto invalid = recorder.makeRun({request(0), request(0)});
    invalid.sendNextBatch();
    EXPECT_TRUE(invalid.isOver());
    EXPECT_TRUE(recorder.queuedAddresses.empty());
    EXPECT_EQ(recorder.lines.size(), 1u);

    RunRecorder skipping;
    skipping.queueAccepts = false;
    auto skipped = skipping.makeRun({request(5), request(6)});
    // Refused requests never answer, so the run has to step past both batches within this call.
    skipped.sendNextBatch();
    EXPECT_TRUE(skipped.isOver());
    EXPECT_EQ(skipped.sent(), 0);
    EXPECT_EQ(skipped.handled(), 2);

    auto empty = recorder.makeRun({});
    empty.sendNextBatch();
    EXPECT_TRUE(empty.isOver());
}

TEST(TransferRun, ARefusedRequestCountsAsSkipped)
{
    std::vector<int> queued;
    gui::CTransferRun run(
        {request(5), request(5)}, "x",
        [&queued](const gui::CSetupParameter& r) {
            // The first call throws and the second accepts. The exception must stay inside
            // sendNextBatch, and the request counts as handled but not as sent.
            if (queued.empty()) {
                queued.push_back(r.getParameter().getDeviceAddress());
                throw std::runtime_error("missing property");
            }
            queued.push_back(r.getParameter().getDeviceAddress());
            return true;
        },
        [](const std::string&) {});
    run.sendNextBatch();
    EXPECT_EQ(run.sent(), 1);
    run.onResponse();
    EXPECT_TRUE(run.isOver());
    EXPECT_EQ(run.handled(), 2);
}

} // namespace

namespace {

// A failed port: its driver's batches after the failure are passed over,
// while another driver's requests still go out; what the driver dropped
// never answers, and the run ends once the request under way answered.
TEST(TransferRun, AnAbandonedDriverSendsNoMoreBatchesAndTheOtherDriverGoesOn)
{
    RunRecorder recorder;
    auto run = recorder.makeRun({request(5), request(5), request(5), request(6), request(7, 1), request(8)});
    run.sendNextBatch();
    ASSERT_EQ(recorder.queuedAddresses, (std::vector<int>{5, 5, 5}));
    run.onResponse(true);
    ASSERT_NE(run.batchRequest(), nullptr);
    EXPECT_EQ(run.batchRequest()->getParameter().getDeviceAddress(), 5);
    // The second request fails on a dead port; the driver drops the third.
    run.abandonDriver(0, 1);
    // Three were sent, one answered and one was dropped, so one answer is still due before the run
    // may move on.
    EXPECT_TRUE(run.isDriverAbandoned(0));
    EXPECT_FALSE(run.isDriverAbandoned(1));
    run.onResponse(false);
    EXPECT_EQ(recorder.queuedAddresses, (std::vector<int>{5, 5, 5, 7})) << "only the other driver's batch";
    EXPECT_FALSE(run.isOver());
    EXPECT_EQ(run.batchRequest()->getParameter().getDeviceAddress(), 7);
    run.onResponse(true);
    EXPECT_TRUE(run.isOver());
    // The first request for 5 and the one for 7; failed, dropped and passed-over requests do not
    // count.
    EXPECT_EQ(run.succeeded(), 2);
    EXPECT_EQ(run.total(), 6);
    EXPECT_TRUE(recorder.lines.empty());
}

} // namespace
