// Exported functions that an earlier library did not have yet, so that the
// benchmark program, built against today's header, links with it. That
// library could not stop a transaction (the caller waits for its end), and
// knew no infrared medium directory (the benchmark uses none).
#include <cstdint>

#include "fennick.h"

extern "C" {

#ifdef LINE_COST_WITHOUT_modbus_stopTransaction
FENNICK_API int32_t modbus_stopTransaction(int32_t id);
int32_t modbus_stopTransaction(int32_t /*id*/)
{
    return FENNICK_INVALID_CONNECTION;
}
#endif

#ifdef LINE_COST_WITHOUT_modbus_getIrdaMediumDirectory
FENNICK_API int32_t modbus_getIrdaMediumDirectory(char* path, int32_t size);
int32_t modbus_getIrdaMediumDirectory(char* path, int32_t size)
{
    if (path != nullptr && size > 0) {
        path[0] = '\0';
    }
    return 1100;
}
#endif

} // extern "C"
