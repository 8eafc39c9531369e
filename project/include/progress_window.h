#pragma once

#include <functional>
#include <memory>
#include <string>

#include "subject.h"

namespace gui {

/// The modeless window that shows the progress of a transfer or a bus scan:
/// a title, a percentage bar over a range, a list of message lines, a longer
/// hint, and one button that reads "Stop" while the work runs and "Done"
/// once it is finished or stopped. While the window lives its owner takes no
/// input; the caller keeps running its own work and asks the window whether
/// the user wants to stop and whether the window was closed.
///
/// Observers may be attached as to any subject; detaching one that is not
/// attached throws std::logic_error.
class IProgressWindow : public ISubject {
public:
    /// Shows the window. False when it could not be made: the caller then
    /// carries on without a progress window and drops this object.
    virtual bool create() = 0;

    /// The window's caption.
    virtual void setTitle(const std::string& title) = 0;
    /// The range of the bar; positions are shown as the fraction of the range.
    virtual void setRange(int lower, int upper) = 0;
    virtual void setPosition(int position) = 0;
    /// Appends one line to the message list.
    virtual void addMessage(const std::string& text) = 0;
    /// Puts a longer explanation into the hint field beside the button.
    virtual void setHint(const std::string& text) = 0;

    /// The work is over: the button turns into "Done". When the user chose to
    /// close the window when the work is finished, it closes at once.
    virtual void finish() = 0;
    /// The work is over and the window holds something the user must read:
    /// the button turns into "Done" and the window stays open whatever the
    /// user chose.
    virtual void finishAndStayOpen() = 0;
    /// When the user chose to close the window when the work is finished,
    /// presses its button once (which closes it once it reads "Done").
    virtual void closeIfWanted() = 0;

    /// True once the user pressed "Stop".
    virtual bool isStopRequested() const = 0;
    /// True once the window was closed with "Done" (by the user or by finish).
    virtual bool isClosed() const = 0;
    /// Called once, right after the window closed (isClosed() is then true).
    /// The handler must not delete the window itself: it may end a loop or
    /// schedule the deletion, and the caller deletes the window afterwards.
    virtual void setClosedHandler(std::function<void()> handler) = 0;
};

/// Makes a new, not yet shown progress window owned by the program's main
/// window.
using ProgressWindowFactory = std::function<std::unique_ptr<IProgressWindow>()>;

/// A new progress window from the installed factory; null when no factory is
/// installed, which callers treat as a window that could not be created.
/// A window handed over (below) is given out instead of a new one.
std::unique_ptr<IProgressWindow> makeProgressWindow();

/// Installs the factory of progress windows (the main window installs the
/// dialog's, tests a fake); an empty factory removes it and drops a window
/// handed over.
void setProgressWindowFactory(ProgressWindowFactory factory);

/// Keeps an open window for the next makeProgressWindow(), so that a transfer
/// goes on in the window that its identification showed. The window keeps
/// its title and state; the caller creates it again (which shows it again)
/// and sets its title.
void handOverProgressWindow(std::unique_ptr<IProgressWindow> window);
/// Deletes (and so hides) a window handed over that nobody took: the command
/// ended before its transfer, or another command begins.
void dropHandedOverProgressWindow();

/// A command's hold on the window its identification hands over: whatever
/// the way out, a window that no transfer took goes with the scope.
class CHandOverScope {
public:
    CHandOverScope() = default;
    ~CHandOverScope() { dropHandedOverProgressWindow(); }
    CHandOverScope(const CHandOverScope&) = delete;
    CHandOverScope& operator=(const CHandOverScope&) = delete;
};

} // namespace gui
