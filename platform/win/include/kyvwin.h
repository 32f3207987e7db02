// The few Windows calls the modules make, with the behaviour they rely on.
// Implemented on POSIX in libkyvwin.so, which every module and the host share,
// as the modules of the original shared the system libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#define KYVWIN_API __attribute__((visibility("default")))

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef char CHAR;
typedef char16_t WCHAR;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HWND;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// ---------------------------------------------------------------------------
// The one platform clock. Every time source below reads it. Tests can take it
// over (KyvClockSetManual) and move it by hand (KyvClockAdvance).
// ---------------------------------------------------------------------------
extern "C" {
KYVWIN_API DWORD timeGetTime(void);
KYVWIN_API DWORD GetTickCount(void);
KYVWIN_API BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
KYVWIN_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
KYVWIN_API void GetSystemTimeAsFileTime(FILETIME* fileTime);
KYVWIN_API void Sleep(DWORD milliseconds);
}

// Performance-counter ticks per second (microseconds).
constexpr LONGLONG KYV_PERF_FREQUENCY = 1000000;
// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG KYV_FILETIME_UNIX_EPOCH = 116444736000000000ULL;

// Takes the clock over: from now on it stands still except through
// KyvClockAdvance. monotonicMs is what timeGetTime answers; unixMs the wall
// clock in milliseconds since 1970-01-01 UTC.
KYVWIN_API void KyvClockSetManual(uint64_t monotonicMs, uint64_t unixMs);
// Moves a manual clock forward (both the monotonic and the wall clock).
KYVWIN_API void KyvClockAdvance(uint64_t milliseconds);
// Gives the clock back to the system.
KYVWIN_API void KyvClockSetReal(void);
KYVWIN_API bool KyvClockIsManual(void);

// ---------------------------------------------------------------------------
// The C run-time's random numbers, as the Windows run-time computes them
// (RAND_MAX 32767, per-thread state seeded with 1). The game code assumes
// this generator, so it is used instead of the C library's rand.
// ---------------------------------------------------------------------------
#define WIN_RAND_MAX 32767
KYVWIN_API int win_rand(void);
KYVWIN_API void win_srand(unsigned int seed);

// ---------------------------------------------------------------------------
// Critical sections: recursive, like the Windows ones.
// ---------------------------------------------------------------------------
struct CRITICAL_SECTION {
    void* impl = nullptr;
};
extern "C" {
KYVWIN_API void InitializeCriticalSection(CRITICAL_SECTION* section);
KYVWIN_API void DeleteCriticalSection(CRITICAL_SECTION* section);
KYVWIN_API void EnterCriticalSection(CRITICAL_SECTION* section);
KYVWIN_API void LeaveCriticalSection(CRITICAL_SECTION* section);
KYVWIN_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
}

// ---------------------------------------------------------------------------
// Files. Every file access of the modules goes through KyvMapPath: relative
// paths are taken from the game folder, "\" becomes "/", and a component that
// does not exist as written is matched without regard to case.
// ---------------------------------------------------------------------------
// The folder the game runs in (the working directory of the original); by
// default the process's working directory.
KYVWIN_API void KyvSetGameFolder(const char* folder);
KYVWIN_API std::string KyvGetGameFolder();
// Maps a game path to the file system. For a path that does not exist the
// existing leading components are matched and the rest is kept as written
// (so a new file can be created beside existing ones).
KYVWIN_API std::string KyvMapPath(const char* path);
// fopen through KyvMapPath.
KYVWIN_API FILE* KyvOpenFile(const char* path, const char* mode);
