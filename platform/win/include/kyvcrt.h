// The C run-time library's own state that game code reads: its error number.
#pragma once

#ifndef KYVWIN_API
#define KYVWIN_API __attribute__((visibility("default")))
#endif

extern "C" {
// The run-time library's error number (errno) of the calling thread; 0, or
// EINVAL for a null pointer.
KYVWIN_API int _get_errno(int* value);
}
