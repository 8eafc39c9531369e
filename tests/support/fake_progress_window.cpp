/*
 * Stands in for the progress dialog without any user interface, writing each call into a shared
 * record that outlives the window. The button text in that record drives the behaviour: while it
 * is not "Done" a press asks for a stop, afterwards it closes the window. The close-when-finished
 * setting is loaded by create and stored on closing.
 */
#include "fake_progress_window.h"

#include <stdexcept>
#include <utility>

#include "observer.h"
#include "settings_store.h"

namespace testing_support {

namespace {

const std::string settingsSection = "Progress Dlg";
const std::string closeWhenFinishedKey = "Close when finished";

} // namespace

CFakeProgressWindow::CFakeProgressWindow(std::shared_ptr<FakeProgressRecord> record, bool createSucceeds)
    : m_record(std::move(record)), m_createSucceeds(createSucceeds)
{
}

CFakeProgressWindow::~CFakeProgressWindow()
{
    m_record->deleted = true;
}

bool CFakeProgressWindow::create()
{
    if (!m_createSucceeds)
        return false;
    m_record->created = true;
    m_record->lower = 0;
    m_record->upper = 300;
    m_closeWhenFinished = gui::settingsStore()->getProfileInt(settingsSection, closeWhenFinishedKey, 0) != 0;
    return true;
}

void CFakeProgressWindow::pressButton()
{
    // The first press only requests the stop and relabels the button; it takes a second one to
    // close.
    if (m_record->buttonText != "Done") {
        m_record->stopRequested = true;
        m_record->buttonText = "Done";
        return;
    }
    closeWithDone();
}

void CFakeProgressWindow::closeWithDone()
{
    // A repeated close does nothing, so the setting is written and the handler called at most
    // once.
    if (m_record->closed)
        return;
    gui::settingsStore()->writeProfileInt(settingsSection, closeWhenFinishedKey, m_closeWhenFinished ? 1 : 0);
    m_record->closed = true;
    if (m_closedHandler)
        m_closedHandler();
}

void CFakeProgressWindow::setTitle(const std::string& title)
{
    m_record->title = title;
}

void CFakeProgressWindow::setRange(int lower, int upper)
{
    m_record->lower = lower;
    m_record->upper = upper;
}

void CFakeProgressWindow::setPosition(int position)
{
    m_record->positions.push_back(position);
}

void CFakeProgressWindow::addMessage(const std::string& text)
{
    m_record->messages.push_back(text);
}

void CFakeProgressWindow::setHint(const std::string& text)
{
    m_record->hint = text;
}

void CFakeProgressWindow::finish()
{
    ++m_record->finishCalls;
    m_record->buttonText = "Done";
    if (m_closeWhenFinished)
        closeWithDone();
}

void CFakeProgressWindow::finishAndStayOpen()
{
    ++m_record->finishAndStayOpenCalls;
    m_record->buttonText = "Done";
}

void CFakeProgressWindow::closeIfWanted()
{
    ++m_record->closeIfWantedCalls;
    // Goes through the button, so with the setting on but the text still "Stop" this requests a
    // stop and leaves the window open.
    if (m_closeWhenFinished)
        pressButton();
}

void CFakeProgressWindow::setClosedHandler(std::function<void()> handler)
{
    m_closedHandler = std::move(handler);
}

void CFakeProgressWindow::attach(IObserver* observer)
{
    m_observers.insert(observer);
}

void CFakeProgressWindow::detach(IObserver* observer)
{
    if (m_observers.erase(observer) == 0)
        throw std::logic_error("CProgressDlg::detach() -- observer not found");
}

void CFakeProgressWindow::notify()
{
    // Iterating over a copy lets observers attach or detach during update. The lookup skips those
    // detached earlier in the round; newly attached ones wait for the next notify.
    const std::set<IObserver*> observers = m_observers;
    for (IObserver* observer : observers) {
        if (m_observers.count(observer) != 0)
            observer->update(*this);
    }
}

} // namespace testing_support
