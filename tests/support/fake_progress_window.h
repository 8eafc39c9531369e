#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "progress_window.h"

namespace testing_support {

/// What a fake progress window was told and how it stands; kept apart from
/// the window so a test can still read it after the code under test deleted
/// the window.
struct FakeProgressRecord {
    bool created = false;
    bool deleted = false;
    std::string title;
    int lower = 0;
    int upper = 0;
    /// Every position set, in order.
    std::vector<int> positions;
    std::vector<std::string> messages;
    std::string hint;
    int finishCalls = 0;
    /// Calls of finishAndStayOpen (not counted in finishCalls).
    int finishAndStayOpenCalls = 0;
    int closeIfWantedCalls = 0;
    /// "Stop" or "Done", as the dialog's button reads.
    std::string buttonText = "Stop";
    bool stopRequested = false;
    bool closed = false;
    /// The position set last; 0 before any.
    int position() const { return positions.empty() ? 0 : positions.back(); }
};

/// A progress window for tests: it behaves as the dialog does (the button
/// turns from "Stop" into "Done" and then closes, finish and closeIfWanted
/// follow the "Progress Dlg" / "Close when finished" setting read at create
/// and written back on "Done") and records everything it was told.
class CFakeProgressWindow : public gui::IProgressWindow {
public:
    explicit CFakeProgressWindow(std::shared_ptr<FakeProgressRecord> record = std::make_shared<FakeProgressRecord>(),
                                 bool createSucceeds = true);
    ~CFakeProgressWindow() override;

    const FakeProgressRecord& record() const { return *m_record; }

    /// The user presses the button (or Enter).
    void pressButton();

    bool create() override;
    void setTitle(const std::string& title) override;
    void setRange(int lower, int upper) override;
    void setPosition(int position) override;
    void addMessage(const std::string& text) override;
    void setHint(const std::string& text) override;
    void finish() override;
    void finishAndStayOpen() override;
    void closeIfWanted() override;
    bool isStopRequested() const override { return m_record->stopRequested; }
    bool isClosed() const override { return m_record->closed; }
    void setClosedHandler(std::function<void()> handler) override;

    void attach(IObserver* observer) override;
    /// Throws std::logic_error "CProgressDlg::detach() -- observer not found",
    /// as the dialog does.
    void detach(IObserver* observer) override;
    void notify() override;

private:
    void closeWithDone();

    std::shared_ptr<FakeProgressRecord> m_record;
    bool m_createSucceeds;
    bool m_closeWhenFinished = false;
    std::set<IObserver*> m_observers;
    std::function<void()> m_closedHandler;
};

} // namespace testing_support
