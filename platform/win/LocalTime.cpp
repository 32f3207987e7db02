// The C run-time's local calendar, on the system's time-zone rules.
#include <ctime>

#include "kyvwin.h"

bool win_localtime64(int64_t seconds, struct tm* out)
{
    if (!out)
        return false;
    const time_t value = static_cast<time_t>(seconds);
    if (static_cast<int64_t>(value) != seconds)
        return false;
    return localtime_r(&value, out) != nullptr;
}

int64_t win_mktime64(struct tm* value)
{
    if (!value)
        return -1;
    return static_cast<int64_t>(mktime(value));
}
