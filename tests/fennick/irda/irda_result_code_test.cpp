// The errno of a failed call on the infrared link and the code it gives.
#include <gtest/gtest.h>

#include <cerrno>

#include "fennick.h"
#include "irda_result_code.h"

namespace {

struct Mapping {
    int errnoValue;
    int code;
};

TEST(IrdaResultCode, EveryErrnoOfTheTableAndOthers)
{
    const Mapping table[] = {
        {0, 0},
        {EMSGSIZE, 1107},
        {ENETDOWN, 1103},
        {ENETRESET, 1105},
        {ECONNABORTED, 1108},
        {ECONNRESET, 1110},
        {EPIPE, 1110},
        {ENOTCONN, 1104},
        {ESHUTDOWN, 1106},
        {ETIMEDOUT, 1109},
        // Everything else is a plain socket error.
        {EACCES, 1101},
        {ENOENT, 1101},
        {ECONNREFUSED, 1101},
        {EFAULT, 1101},
        {EAGAIN, 1101},
        {-1, 1101},
    };
    for (const Mapping& m : table) {
        EXPECT_EQ(fennick::irdaResultCode(m.errnoValue), m.code) << "errno " << m.errnoValue;
    }
}

} // namespace
