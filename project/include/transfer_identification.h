#pragma once

#include <climits>
#include <string>

namespace persona {
class CFlowMeterPersona;
}

namespace gui {

/// The identification that comes before a read or a write of a meter's
/// parameters: the meter's Report Slave ID is read and checked against its
/// description, behind a progress window that shows at once.
///
/// The read runs on a worker thread of its own ("calvora-ident") while the
/// installed transfer pump keeps this thread going, so the window paints and
/// its "Stop" works while the meter answers, is slow or stays silent. The
/// result comes back only as a call through the drivers' user-interface
/// thread (comm::IUiThread). "Stop" ends the wait at once and asks the worker
/// to stop, which ends its exchange with the meter at once too; its result is
/// dropped and this thread never waits for it. The next identification's
/// worker waits for it first.
///
/// Without a pump, a progress window or a user-interface thread for the
/// workers, the read runs on the calling thread, without a window.
/// User-interface thread only.
class CTransferIdentification {
public:
    /// What identify returns when the user pressed "Stop" while the meter was
    /// being asked: the command ends without a message.
    static constexpr int kStopped = INT_MIN;
    /// The result when the meter answered and was refused.
    static constexpr int kRefused = -1;
    /// The result when the driver id is unknown, the read threw or the link
    /// could not be opened (the library's -1, which would read as a refusal).
    static constexpr int kFailed = -2;
    /// The worker thread's name, as the system lists it.
    static constexpr const char* kThreadName = "calvora-ident";

    /// Reads the identification of the meter at `deviceAddress` through the
    /// driver with `driverId` behind a progress window titled `title`, and
    /// checks it against `persona` (whose identified flag is set whatever
    /// the outcome).
    ///
    /// 0: the meter answered and matches; the window stays open and is handed
    /// over (handOverProgressWindow), so the transfer that follows goes on in
    /// it. -1: the meter answered and was refused; the window is closed, then
    /// the refusal ("Access denied !" ...) is shown. kStopped: the user
    /// pressed "Stop"; the window is closed. Anything else is the
    /// communication's result code (or kFailed), with the window closed and
    /// nothing shown: the caller says that the connection failed.
    static int identify(const std::string& title, int driverId, int deviceAddress, persona::CFlowMeterPersona& persona);

    /// What the program says when identify failed with `result` (neither 0,
    /// -1 nor kStopped): string 33202 ("Connection to the device faled"),
    /// then a line that names the port or link, the address and the reason
    /// (comm::linkFailureText).
    static std::string failureText(int driverId, int deviceAddress, int result);

    /// Waits for the workers that "Stop" left talking to their meter. The
    /// program calls this before it deletes the drivers (at exit), and so
    /// do tests that stop an identification.
    static void joinStopped();
};

} // namespace gui
