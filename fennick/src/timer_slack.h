#pragma once

namespace fennick {

// Makes the timed waits of the calling thread end within about a microsecond
// of their deadlines instead of the default 50, once per thread: the quiet
// before a request and the sleep while a reply's bytes are due are timed to
// a fraction of a character. The setting stays with the thread (Linux keeps
// it per thread); it only lets no wait of the thread end later than the
// kernel's own estimate (a thousandth of the wait), never earlier.
void makeTimedWaitsPrecise();

} // namespace fennick
