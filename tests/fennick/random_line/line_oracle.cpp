/*
 * Traces each library result back to the reply it came from, using request bytes and times in the
 * meter's log. judgeRun hands the log to an Oracle, which first notes which operation each logged
 * request belongs to and then judges the operations in order. The order matters: an operation that
 * took the wrong reply leaves its own reply stray, and later verdicts look that up.
 * Operation::request rebuilds the frame that ties a call to its log entries, and RunReport
 * collects the counts and the text for wrong results.
 */
#include "line_oracle.h"

#include <algorithm>
#include <sstream>

#include "fennick.h"

namespace fennick_random_line {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Results outside 1 to 255 that are not FENNICK_OK count as failures of the call itself, such as
// the 1000 the tests use for a time-out.
bool isExceptionCode(int result)
{
    return result >= 1 && result <= 255;
}

// Holds every outcome against the meter's log.
class Oracle {
public:
    Oracle(std::vector<Served> log, const Timing& timing) : log_(std::move(log)), timing_(timing) {}

    void judge(const std::vector<Operation>& operations, const std::vector<Outcome>& outcomes, RunReport& report)
    {
        // Owners are settled for the whole log before the first verdict, since judgeOne looks up
        // the owner of other operations' entries too. -1 marks a request that no operation claims.
        owner_.assign(log_.size(), -1);
        for (std::size_t k = 0; k < operations.size(); ++k) {
            for (const std::size_t entry : heardFor(operations[k], outcomes[k])) {
                owner_[entry] = static_cast<int>(k);
            }
        }
        // Grows by one per judged operation, so its size tells orphaned which operations already
        // have a verdict.
        verdicts_.clear();
        for (std::size_t k = 0; k < operations.size(); ++k) {
            const Verdict verdict = judgeOne(operations[k], outcomes[k], static_cast<int>(k), report);
            verdicts_.push_back(verdict);
            ++report.verdicts[verdict];
            ++report.results[outcomes[k].result];
        }
        report.requestsHeard = static_cast<int>(log_.size());
        for (std::size_t entry = 0; entry < log_.size(); ++entry) {
            report.repliesBeyondWindow += beyondWindow(log_[entry]) ? 1 : 0;
        }
    }

private:
    // The copies of the operation's request the meter heard while it ran.
    std::vector<std::size_t> heardFor(const Operation& operation, const Outcome& outcome) const
    {
        const Bytes request = operation.request();
        std::vector<std::size_t> entries;
        for (std::size_t entry = 0; entry < log_.size(); ++entry) {
            const Served& served = log_[entry];
            // Equal requests have equal bytes, so the time span, both ends included, is what tells
            // a repeated read from the one before it.
            if (served.request == request && served.received >= outcome.start && served.received <= outcome.end) {
                entries.push_back(entry);
            }
        }
        return entries;
    }

    // With a time-out of 100 ms and a window of 350 ms the limit is 350 - 25 = 325 ms: a reply
    // after 330 ms counts as beyond, one after exactly 325 ms does not.
    bool beyondWindow(const Served& served) const
    {
        // The meter notes a request when its thread gets to read it, which a
        // busy machine delays: a quarter of a time-out of slack, so a reply
        // the library saw beyond its window is never counted against it.
        return served.replied && served.repliedAt - served.received > timing_.window - timing_.timeOut / 4;
    }

    // A reply nobody can rightly take any more: it came beyond its window,
    // or its own request already took another reply.
    bool orphaned(std::size_t entry) const
    {
        if (beyondWindow(log_[entry])) {
            return true;
        }
        const int owner = owner_[entry];
        // The lower bound keeps -1 from being used as an index, the upper one skips operations not
        // judged yet, the current one included.
        return owner >= 0 && owner < static_cast<int>(verdicts_.size()) &&
               (verdicts_[owner] == Verdict::Wrong || verdicts_[owner] == Verdict::WrongBeyondWindow);
    }

    // Whether the served request's reply carries what the outcome reports.
    static bool carries(const Served& served, const Operation& operation, const Outcome& outcome)
    {
        // An exception reply holds no address, so code and function are all there is to compare.
        if (isExceptionCode(outcome.result)) {
            return served.exceptionCode == outcome.result && served.function() == operation.function;
        }
        if (served.exceptionCode != 0 || served.function() != operation.function) {
            return false;
        }
        // A read's reply does not name its address, so equal values are the whole match here.
        if (operation.function == kReadHolding) {
            return served.values == outcome.values;
        }
        const Bytes request = operation.request();
        // Unit, function, address and then the quantity, or the coil's state: the part a write's
        // reply echoes. Two writes of different values to the same registers therefore match each
        // other, and registersHeld has to tell them apart.
        return Bytes(served.request.begin(), served.request.begin() + 6) == Bytes(request.begin(), request.begin() + 6);
    }

    // A reply with a bad CRC or cut short carries nothing a library may take.
    static bool couldBeTaken(const Served& served)
    {
        return served.plan.spoil != Spoil::BadCrc && served.plan.spoil != Spoil::CutShort;
    }

    Verdict judgeOne(const Operation& operation, const Outcome& outcome, int index, RunReport& report) const
    {
        // A reported failure takes no reply's content, so it is accepted without a look at the
        // log.
        if (outcome.result != FENNICK_OK && !isExceptionCode(outcome.result)) {
            return Verdict::ErrorCode;
        }
        const std::vector<std::size_t> own = heardFor(operation, outcome);
        for (const std::size_t entry : own) {
            const Served& served = log_[entry];
            // Being heard is not enough: the meter must have processed the request by the time the
            // call returned. A write acknowledged at 160 ms but processed at 200 ms falls through
            // to the search below.
            if (served.processed && served.processedAt <= outcome.end && carries(served, operation, outcome) &&
                outcome.registersHeld) {
                return Verdict::Right;
            }
        }
        // Whose reply it took: one that went out while the operation ran.
        std::ostringstream source;
        // One orphaned candidate is enough to excuse the result, even if another matching reply
        // came within its window.
        bool excused = false;
        bool found = false;
        for (std::size_t entry = 0; entry < log_.size(); ++entry) {
            const Served& served = log_[entry];
            // The operation's own entries are left out because they have just failed the test
            // above. Replies sent up to 1000 ms before the call started are still candidates.
            if (std::find(own.begin(), own.end(), entry) != own.end() || !served.replied || !couldBeTaken(served) ||
                served.repliedAt > outcome.end || served.repliedAt < outcome.start - milliseconds(1000) ||
                !carries(served, operation, outcome)) {
                continue;
            }
            found = true;
            excused = excused || orphaned(entry);
            const auto delay = duration_cast<milliseconds>(served.repliedAt - served.received).count();
            source << "; request " << entry << " of operation " << owner_[entry] << " answered after " << delay << " ms"
                   << (served.plan.spoil != Spoil::None ? std::string(", ") + spoilName(served.plan.spoil) : "")
                   << (beyondWindow(served) ? " (beyond its window)"
                       : orphaned(entry)    ? " (its own operation had taken another reply)"
                                            : "");
        }
        std::ostringstream line;
        line << "seed " << report.seed << " operation " << index << " (" << operation.text() << "): result "
             << outcome.result;
        if (operation.function != kReadHolding && outcome.result == FENNICK_OK && !outcome.registersHeld) {
            line << ", not applied";
        }
        // With no candidate found, excused is still false, so the verdict is Wrong.
        line << (found ? source.str() : std::string("; taken from no reply the meter sent while it ran"));
        const Verdict verdict = excused ? Verdict::WrongBeyondWindow : Verdict::Wrong;
        line << (excused ? " [beyond window]" : " [WRONG]");
        report.wrongDetails.push_back(line.str());
        return verdict;
    }

    std::vector<Served> log_;
    Timing timing_;
    // Runs parallel to log_: the index of the operation that sent each request, or -1.
    std::vector<int> owner_;
    std::vector<Verdict> verdicts_;
};

} // namespace

// Must match the meter's copy byte for byte, or heardFor finds nothing. Numbers go high byte
// first: reading 2 registers at 10 from unit 1 gives 01 03 00 0A 00 02.
Bytes Operation::request() const
{
    Bytes bytes{unit, function, static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF)};
    // A coil write has a state, FF 00 or 00 00, where the other requests have a quantity, so count
    // is not used.
    if (function == kWriteCoil) {
        bytes.push_back(coilOn ? 0xFF : 0x00);
        bytes.push_back(0x00);
        return bytes;
    }
    bytes.push_back(static_cast<std::uint8_t>(count >> 8));
    bytes.push_back(static_cast<std::uint8_t>(count & 0xFF));
    if (function == kWriteMultiple) {
        // The byte count is a single byte, so count must stay at 127 or below for it to hold;
        // written should have count values.
        bytes.push_back(static_cast<std::uint8_t>(2 * count));
        for (const std::uint16_t value : written) {
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        }
    }
    return bytes;
}

std::string Operation::text() const
{
    std::ostringstream out;
    // The cast makes the stream print a number; a std::uint8_t would come out as a character.
    out << "unit " << int(unit) << ' ';
    if (function == kReadHolding) {
        out << "read " << count << " at " << address;
    } else if (function == kWriteMultiple) {
        out << "write " << count << " at " << address;
    } else {
        out << "coil " << address << (coilOn ? " on" : " off");
    }
    if (stopped) {
        out << ", stopped";
    }
    return out.str();
}

std::string RunReport::summary() const
{
    std::ostringstream out;
    out << "seed " << seed << ": " << operations << " operations in " << seconds << " s, " << requestsHeard
        << " requests heard; right " << count(Verdict::Right) << ", error codes " << count(Verdict::ErrorCode)
        << ", WRONG " << count(Verdict::Wrong) << ", wrong beyond window " << count(Verdict::WrongBeyondWindow)
        << "; replies beyond window " << repliesBeyondWindow << "; stops " << stops << "; results";
    for (const auto& [result, n] : results) {
        out << ' ' << result << ':' << n;
    }
    return out.str();
}

// Needs one outcome per operation at the same index. The log is taken by value and moved on, so a
// caller's own copy stays as it was.
void judgeRun(std::vector<Served> log, const std::vector<Operation>& operations, const std::vector<Outcome>& outcomes,
              const Timing& timing, RunReport& report)
{
    Oracle(std::move(log), timing).judge(operations, outcomes, report);
}

} // namespace fennick_random_line
