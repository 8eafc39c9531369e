#pragma once

namespace fennick {

// Makes the timed waits of the calling thread end within about a microsecond
// of their deadlines instead of the default 50, once per thread: the quiet
// before a request and the sleep while a reply's bytes are due are timed to
// a fraction of a character. The setting stays with the thread (Linux keeps
// it per thread). A smaller slack only makes the thread's timed waits end
// nearer their deadlines (the kernel still allows a thousandth of a poll's
// wait); no wait ends earlier than asked.
void makeTimedWaitsPrecise();

} // namespace fennick
