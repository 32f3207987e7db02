// The few Windows calls the modules make, with the behaviour they rely on.
// Implemented on POSIX in libkyvwin.so, which every module and the host share,
// as the modules of the original shared the system libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// The local calendar (_localtime64_s, _mktime64): seconds since 1970 to the
// local date and time, and back (-1 when it cannot be converted). The
// time zone is the process's.
struct tm;
KYVWIN_API bool win_localtime64(int64_t seconds, struct tm* out);
KYVWIN_API int64_t win_mktime64(struct tm* value);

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
// The folder the game's "..\data\" names: the data tables sit there, beside
// the folder the game runs in. Unset (null or empty, the default), that path
// is taken as it stands, from the game folder; set, it names this folder
// instead, so a game folder that holds the tables itself may have any name.
KYVWIN_API void KyvSetDataFolder(const char* folder);
// Maps a game path to the file system. For a path that does not exist the
// existing leading components are matched and the rest is kept as written
// (so a new file can be created beside existing ones).
KYVWIN_API std::string KyvMapPath(const char* path);
// fopen through KyvMapPath.
KYVWIN_API FILE* KyvOpenFile(const char* path, const char* mode);

// ---------------------------------------------------------------------------
// The calling thread's last error (GetLastError). The socket calls keep their
// WinSock errors here too, as the system does.
// ---------------------------------------------------------------------------
#define ERROR_SUCCESS 0u
#define ERROR_INVALID_FUNCTION 1u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_PATH_NOT_FOUND 3u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_FILE_EXISTS 80u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BUFFER_OVERFLOW 111u
#define ERROR_DISK_FULL 112u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_ALREADY_EXISTS 183u
#define ERROR_ENVVAR_NOT_FOUND 203u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_INVALID_FLAGS 1004u
#define ERROR_NO_UNICODE_TRANSLATION 1113u
extern "C" {
KYVWIN_API DWORD GetLastError(void);
KYVWIN_API void SetLastError(DWORD error);
}

// ---------------------------------------------------------------------------
// Kernel objects: events and threads behind HANDLE, closed with CloseHandle.
// An object lives until its last handle is closed and nobody waits on it or
// (for a thread) runs it. Events are unnamed; a name is refused.
// Threads stop cooperatively: there is no TerminateThread; an owner tells its
// thread to stop and waits on the thread's handle.
// ---------------------------------------------------------------------------
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))
#define MAXIMUM_WAIT_OBJECTS 64u
#define WAIT_ABANDONED_0 0x80u
#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x4u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x10000u

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
typedef LPTHREAD_START_ROUTINE PTHREAD_START_ROUTINE;
typedef DWORD* LPDWORD;
struct SECURITY_ATTRIBUTES; // accepted and ignored
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

extern "C" {
KYVWIN_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                               LPCSTR name);
KYVWIN_API BOOL SetEvent(HANDLE event);
KYVWIN_API BOOL ResetEvent(HANDLE event);
KYVWIN_API BOOL CloseHandle(HANDLE object);

// CREATE_SUSPENDED is not supported (nothing resumes a thread here): such a
// call fails with ERROR_INVALID_PARAMETER.
KYVWIN_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize,
                               LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                               LPDWORD threadId);
KYVWIN_API DWORD GetCurrentThreadId(void);
// STILL_ACTIVE while the thread runs, then what its start routine returned.
KYVWIN_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// An event is signalled while set; a thread once it has ended. A wait that
// is satisfied by an auto-reset event resets it. Wait-any answers the lowest
// index that is signalled. Timeouts are in milliseconds of real time.
KYVWIN_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
KYVWIN_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                        DWORD milliseconds);
}

// ---------------------------------------------------------------------------
// The file system, through KyvMapPath like every file access above: file
// attributes, folders, deleting and replacing files, and the size of a file
// the C run-time has open. Failures set the last error.
// ---------------------------------------------------------------------------
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_DEVICE 0x40u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_TYPE_UNKNOWN 0u
#define FILE_TYPE_DISK 1u
#define FILE_TYPE_CHAR 2u
#define FILE_TYPE_PIPE 3u
#define MOVEFILE_REPLACE_EXISTING 0x1u
extern "C" {
// A folder gives FILE_ATTRIBUTE_DIRECTORY; a regular file
// FILE_ATTRIBUTE_NORMAL, or FILE_ATTRIBUTE_READONLY when its owner may not
// write it; anything else (a device, a pipe) FILE_ATTRIBUTE_DEVICE.
// INVALID_FILE_ATTRIBUTES when nothing is there.
KYVWIN_API DWORD GetFileAttributesA(LPCSTR fileName);
// FILE_ATTRIBUTE_READONLY takes every write permission away; without it the
// owner may write again. The other attribute bits have no meaning here and
// are ignored.
KYVWIN_API BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes);
// The last component only; ERROR_ALREADY_EXISTS when something of that name
// is there, ERROR_PATH_NOT_FOUND when the folder above it is missing.
// Folders get rwxr-xr-x less the process's umask. The attributes are ignored.
KYVWIN_API BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
// A file, never a folder.
KYVWIN_API BOOL DeleteFileA(LPCSTR fileName);
// With unique 0: creates a new empty file "<path>\<prefix><hex>.TMP" (the
// first three characters of the prefix, four hexadecimal digits) where no
// file of that name was, with the mode any new file gets (rw-rw-rw- less the
// umask); otherwise only forms the name with that number. The name goes to
// tempFileName (MAX_PATH characters); the result is the number used, 0 on
// failure (ERROR_BUFFER_OVERFLOW for a path longer than MAX_PATH - 14,
// ERROR_PATH_NOT_FOUND for a missing folder, ERROR_FILE_EXISTS when every
// number is taken).
KYVWIN_API UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);
// Renames a file in one step. Without MOVEFILE_REPLACE_EXISTING an existing
// target fails with ERROR_ALREADY_EXISTS; with it a file target is replaced
// (a folder target still fails). Other flags are refused with
// ERROR_INVALID_PARAMETER.
KYVWIN_API BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
// Puts the replacement file in the place of the replaced one in one step;
// the result keeps the replaced file's permissions. The replaced file must
// be a regular file (ERROR_FILE_NOT_FOUND when it is missing). A backup name,
// flags and the reserved arguments are refused with ERROR_INVALID_PARAMETER.
KYVWIN_API BOOL ReplaceFileA(LPCSTR replacedFileName, LPCSTR replacementFileName, LPCSTR backupFileName,
                             DWORD replaceFlags, LPVOID exclude, LPVOID reserved);

// The C run-time's descriptor of an open stream (-1 for none), and the
// system handle behind a descriptor (INVALID_HANDLE_VALUE, as an integer,
// for a descriptor that is not open). That handle belongs to the stream: it
// is never closed with CloseHandle, and it is only good while the stream is
// open.
KYVWIN_API int _fileno(FILE* stream);
KYVWIN_API intptr_t _get_osfhandle(int descriptor);
// FILE_TYPE_DISK for files and folders, FILE_TYPE_CHAR for character
// devices, FILE_TYPE_PIPE for pipes and sockets; FILE_TYPE_UNKNOWN with
// ERROR_INVALID_HANDLE for a handle that is no open file.
KYVWIN_API DWORD GetFileType(HANDLE file);
// The size of a regular file; anything else fails (ERROR_INVALID_FUNCTION).
KYVWIN_API BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
}

// Searching a folder: the entries whose names match the pattern's last
// component ("*" any run of characters, "?" any one; letter case ignored),
// in ascending order of their names. The handle is closed with FindClose;
// INVALID_HANDLE_VALUE (ERROR_FILE_NOT_FOUND) when nothing matches,
// FindNextFileA fails with ERROR_NO_MORE_FILES after the last.
#define ERROR_NO_MORE_FILES 18u
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[MAX_PATH];
};
extern "C" {
KYVWIN_API HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
KYVWIN_API BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
KYVWIN_API BOOL FindClose(HANDLE search);
}

// ---------------------------------------------------------------------------
// Run-time libraries. "X.dll" is looked for as "libX.so", then "X.so", only in
// the folder of the module that calls LoadLibraryA and in the folder given by
// KyvSetLibraryFolder; a library that is not there gives null (the feature it
// carries is absent).
// ---------------------------------------------------------------------------
// void (*)(void): converts to any entry-point type without a cast warning.
typedef void (*FARPROC)(void);
extern "C" {
KYVWIN_API HMODULE LoadLibraryA(LPCSTR fileName);
KYVWIN_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
KYVWIN_API BOOL FreeLibrary(HMODULE module);
// module null: the program's file. The result is the length copied without
// the NUL; a buffer too small gets the truncated, terminated path, the result
// is size and the last error ERROR_INSUFFICIENT_BUFFER.
KYVWIN_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
}
// Another folder to look in (null or empty: only the caller's folder).
KYVWIN_API void KyvSetLibraryFolder(const char* folder);
// Loading a library by its full path: with LOAD_WITH_ALTERED_SEARCH_PATH and
// an absolute path ("/" or a drive-less "\\" form mapped) exactly that file is
// loaded, whatever its extension; any other call behaves as LoadLibraryA.
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
extern "C" {
KYVWIN_API HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);
// The library of that full path when it is loaded in the process (no
// reference taken), else null with ERROR_MOD_NOT_FOUND.
KYVWIN_API HMODULE GetModuleHandleA(LPCSTR moduleName);
// The temporary folder ($TMPDIR, else "/tmp") with a trailing "/": the
// length without the NUL when it fits, else the size needed with the NUL.
KYVWIN_API DWORD GetTempPathA(DWORD size, LPSTR buffer);
}
// The folder (without a trailing separator) of the library or program that
// holds the address; false when it cannot be told or does not fit.
KYVWIN_API bool KyvGetModuleFolderOf(const void* address, char* folder, size_t size);

// ---------------------------------------------------------------------------
// Environment of the process. Names are matched without regard to case.
// ---------------------------------------------------------------------------
extern "C" {
// Length without the NUL when it fits; else the size needed with the NUL;
// 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
KYVWIN_API DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// value null removes the variable.
KYVWIN_API BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);
}

// ---------------------------------------------------------------------------
// Code pages: 936 (GBK; also what CP_ACP, CP_OEMCP and CP_THREAD_ACP mean
// here) and 65001 (UTF-8). Wide text is UTF-16 in char16_t. A length of -1
// means NUL-terminated input (the NUL is converted and counted); an output
// size of 0 asks for the size needed. Without the error flag, an ANSI byte
// that starts no character becomes U+003F, malformed UTF-8 and unpaired
// surrogates become U+FFFD, a character with no ANSI form the default "?".
// ---------------------------------------------------------------------------
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BOOL* LPBOOL;
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u
#define MB_PRECOMPOSED 0x1u
#define MB_COMPOSITE 0x2u
#define MB_USEGLYPHCHARS 0x4u
#define MB_ERR_INVALID_CHARS 0x8u
#define WC_COMPOSITECHECK 0x200u
#define WC_DISCARDNS 0x10u
#define WC_SEPCHARS 0x20u
#define WC_DEFAULTCHAR 0x40u
#define WC_NO_BEST_FIT_CHARS 0x400u
#define WC_ERR_INVALID_CHARS 0x80u
extern "C" {
KYVWIN_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                                   LPWSTR wideChar, int wideCharCount);
KYVWIN_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount,
                                   LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                                   LPBOOL usedDefaultChar);
}

// ---------------------------------------------------------------------------
// Run-time libraries by wide name (looked for as LoadLibraryA does, in the
// caller's folder and the one set folder only), the process error mode, and
// automation strings (length-prefixed, NUL-terminated wide strings).
// ---------------------------------------------------------------------------
#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOOPENFILEERRORBOX 0x8000u
typedef WCHAR* BSTR;
extern "C" {
KYVWIN_API HMODULE LoadLibraryW(LPCWSTR fileName);
// Sets the mode; the previous one.
KYVWIN_API UINT SetErrorMode(UINT mode);
KYVWIN_API BSTR SysAllocString(const WCHAR* text);
KYVWIN_API void SysFreeString(BSTR text);
}
// Every LoadLibraryA and LoadLibraryW call so far, for tests.
KYVWIN_API uint32_t KyvGetLibraryLoadCalls();

// ---------------------------------------------------------------------------
// Initialisation files, through KyvMapPath. Sections and keys are matched
// without regard to case; values are trimmed and lose one pair of enclosing
// quotes. Lines starting with ";" are comments.
// ---------------------------------------------------------------------------
extern "C" {
// section null: every section name; key null: every key of the section
// (each NUL-terminated, then one more NUL). The result is the count copied
// without the final NUL; a value cut to fit gives size - 1 (size - 2 for a
// cut list).
KYVWIN_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                                          LPSTR buffer, DWORD size, LPCSTR fileName);
// A key that is absent or empty gives the default; otherwise the value read
// as an integer (sign, "0x" for hexadecimal) up to the first other character.
KYVWIN_API UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// key null removes the section; value null removes the key.
KYVWIN_API BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
}

// ---------------------------------------------------------------------------
// The shell. Nothing is ever started: each request is recorded, and tests
// read the record. The result is greater than 32, as for a request the shell
// carried out.
// ---------------------------------------------------------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOW 5
extern "C" {
KYVWIN_API HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                   LPCSTR directory, INT showCommand);
}
struct KyvShellRequest {
    HWND window = nullptr;
    std::string operation; // empty for a null operation
    std::string file;
    std::string parameters;
    std::string directory;
    INT showCommand = 0;
};
KYVWIN_API size_t KyvShellRequestCount();
// False when there is no request at that index.
KYVWIN_API bool KyvShellRequestAt(size_t index, KyvShellRequest* request);
KYVWIN_API void KyvShellRequestsClear();

// ---------------------------------------------------------------------------
// Message boxes. Nothing is shown: each box is recorded, for tests to read
// back, and answered at once as if its OK button had been pressed.
// ---------------------------------------------------------------------------
#define MB_OK 0x0u
#define IDOK 1
extern "C" {
KYVWIN_API int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type);
}
// The boxes since the last reset: how many, and the last one.
struct KyvMessageBoxRecord {
    int count = 0;
    HWND window = nullptr;
    std::string text;    // empty for a null text
    std::string caption; // empty for a null caption
    UINT type = 0;
};
KYVWIN_API KyvMessageBoxRecord KyvGetMessageBoxRecord();
KYVWIN_API void KyvResetMessageBoxRecord();

// ---------------------------------------------------------------------------
// The process command line, window focus, key states, cursors and the
// display mode. There is no screen: each call keeps its state in memory for
// the caller and the tests to read back.
// ---------------------------------------------------------------------------
typedef int16_t SHORT;
typedef void* HCURSOR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;

#define VK_CONTROL 0x11
#define IDC_ARROW (reinterpret_cast<LPCSTR>(uintptr_t(32512)))
#define GCLP_HCURSOR (-12)

#define ENUM_CURRENT_SETTINGS (DWORD(-1))
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFREQUENCY 0x00400000u
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)

// The display-mode record, 156 bytes as Windows lays it out.
struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    BYTE dmPrinterOrPosition[16];
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104);
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120);

extern "C" {
// The process's command line: the program and its arguments, each quoted
// when it holds a blank (or the line set for tests).
KYVWIN_API LPSTR GetCommandLineA(void);
// The foreground window is the one last brought there (null at start).
KYVWIN_API BOOL SetForegroundWindow(HWND window);
KYVWIN_API HWND GetForegroundWindow(void);
// Flashes the window's caption and taskbar button as the record says;
// answers whether the window was the active one. The stand-in counts the
// calls and keeps the last record (KyvGetFlashCount, KyvGetLastFlash).
struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
constexpr DWORD FLASHW_CAPTION = 0x1;
constexpr DWORD FLASHW_TRAY = 0x2;
constexpr DWORD FLASHW_ALL = FLASHW_CAPTION | FLASHW_TRAY;
constexpr DWORD FLASHW_TIMER = 0x4;
constexpr DWORD FLASHW_TIMERNOFG = 0xC;
KYVWIN_API BOOL FlashWindowEx(const FLASHWINFO* info);
KYVWIN_API uint32_t KyvGetFlashCount(void);
// False before the first flash.
KYVWIN_API BOOL KyvGetLastFlash(FLASHWINFO* info);
// A cursor file that cannot be opened gives null.
KYVWIN_API HCURSOR LoadCursorFromFileA(LPCSTR fileName);
// The system's cursors (IDC_ARROW); others give null.
KYVWIN_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Answers the cursor in use before.
KYVWIN_API HCURSOR SetCursor(HCURSOR cursor);
// Answers the display counter after the change (shown while it is 0 or more).
KYVWIN_API int ShowCursor(BOOL show);
// GCLP_HCURSOR sets the window class's cursor; answers the one before.
KYVWIN_API ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value);

KYVWIN_API BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode);
// Takes the width, height, bit depth and frequency that the record's
// dmFields name; a null record restores the mode of the start.
KYVWIN_API LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
}

// Test settings and records.
KYVWIN_API void KyvSetCommandLine(const char* line);
struct KyvCursorRecord {
    HCURSOR current = nullptr;
    HCURSOR classCursor = nullptr;
    int showCounter = 0;
    int setCursorCalls = 0;
    int showCursorCalls = 0;
    int classCursorCalls = 0;
};
KYVWIN_API KyvCursorRecord KyvGetCursorRecord();
KYVWIN_API void KyvResetCursorRecord();
// The file a cursor was loaded from; empty for the system's or an unknown one.
KYVWIN_API std::string KyvGetCursorFile(HCURSOR cursor);
// The display's current mode, and the next 'count' mode changes fail.
KYVWIN_API void KyvSetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPel, DWORD frequency);
KYVWIN_API void KyvSetDisplayChangeFailures(int count);
// Every ChangeDisplaySettingsA call, as "width height bits frequency fields"
// (the values of the record, "restore" for a null one) and whether it took.
KYVWIN_API std::vector<std::string> KyvGetDisplayChanges();
KYVWIN_API void KyvResetDisplay();
// Milliseconds asked of Sleep since the start (also on the manual clock,
// which does not move by sleeping).
KYVWIN_API uint64_t KyvGetSleptMs();

// ---------------------------------------------------------------------------
// Global memory blocks, the currency of the clipboard. A handle is good from
// GlobalAlloc until GlobalFree (or until the clipboard that took it drops
// it); calls on any other handle fail with ERROR_INVALID_HANDLE.
// ---------------------------------------------------------------------------
typedef HANDLE HGLOBAL;
#define GMEM_FIXED 0x0u
#define GMEM_MOVEABLE 0x2u
#define GMEM_ZEROINIT 0x40u
#define GHND 0x42u
#define GPTR 0x40u
extern "C" {
// Null for a size the heap refuses. The block is zero-filled with
// GMEM_ZEROINIT, else its bytes are unspecified.
KYVWIN_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
KYVWIN_API LPVOID GlobalLock(HGLOBAL memory);
KYVWIN_API BOOL GlobalUnlock(HGLOBAL memory);
// The size asked for at allocation; 0 for a handle that is no block.
KYVWIN_API size_t GlobalSize(HGLOBAL memory);
// Null on success, else the handle.
KYVWIN_API HGLOBAL GlobalFree(HGLOBAL memory);
}

// ---------------------------------------------------------------------------
// The clipboard: one per process, in memory. One window at a time has it
// open: OpenClipboard fails while another thread holds it. Data set on it is
// a global memory block that the clipboard owns from then on; emptying the
// clipboard frees its blocks.
// ---------------------------------------------------------------------------
#define CF_TEXT 1u
#define CF_UNICODETEXT 13u
extern "C" {
KYVWIN_API BOOL OpenClipboard(HWND owner);
KYVWIN_API BOOL CloseClipboard(void);
// Fails unless the calling thread has the clipboard open.
KYVWIN_API BOOL EmptyClipboard(void);
// Replaces the block of that format (the old one is freed); null, and
// nothing taken, unless the calling thread has the clipboard open.
KYVWIN_API HANDLE SetClipboardData(UINT format, HANDLE memory);
// The block of that format, still owned by the clipboard; null when there
// is none or the clipboard is not open on this thread.
KYVWIN_API HANDLE GetClipboardData(UINT format);
// The format number of a name (0xC000 upward, the same number for the same
// name, compared without case); 0 for a null or empty name.
KYVWIN_API UINT RegisterClipboardFormatA(const char* name);
}
// Empties the clipboard and closes it (between tests).
KYVWIN_API void KyvClipboardReset();

// ---------------------------------------------------------------------------
// The input method manager: input contexts, and which one each window has.
// Nothing is ever shown.
// ---------------------------------------------------------------------------
typedef HANDLE HIMC;
extern "C" {
KYVWIN_API HIMC ImmCreateContext(void);
KYVWIN_API BOOL ImmDestroyContext(HIMC context);
// Gives the window that context (null: none); answers the one it had.
KYVWIN_API HIMC ImmAssociateContext(HWND window, HIMC context);
}
// The context a window has now (null when none).
KYVWIN_API HIMC KyvImmGetAssociated(HWND window);

// ---------------------------------------------------------------------------
// Keyboard state and the message loop's quit request. There is no keyboard:
// tests (and the host) say which keys are down; a quit request is recorded.
// ---------------------------------------------------------------------------
typedef int16_t SHORT;
extern "C" {
// The high bit (0x8000) is set while the key is down.
KYVWIN_API SHORT GetAsyncKeyState(int virtualKey);
KYVWIN_API void PostQuitMessage(int exitCode);
}
KYVWIN_API void KyvSetAsyncKeyState(int virtualKey, bool down);
// Every key up.
KYVWIN_API void KyvResetAsyncKeyStates();
// The quit requests since the last reset: how many, and the last exit code.
struct KyvQuitRecord {
    int count = 0;
    int exitCode = 0;
};
KYVWIN_API KyvQuitRecord KyvGetQuitRecord();
KYVWIN_API void KyvResetQuitRecord();

// ---------------------------------------------------------------------------
// The Windows folder and the shell's fonts folder: settings of the stand-in.
// By default the Windows folder is "Windows" (a folder of the game folder)
// and the fonts folder "Windows\Fonts" inside it, as on the system.
// ---------------------------------------------------------------------------
#define CSIDL_FONTS 0x14
extern "C" {
// The folder's length without the NUL when it fits into size characters,
// else the size needed with the NUL (nothing written).
KYVWIN_API UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// CSIDL_FONTS only (other folders fail); path takes MAX_PATH characters and
// is left empty on failure. A folder never needs creating here.
KYVWIN_API BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
}
// Null or empty restores the default.
KYVWIN_API void KyvSetWindowsFolder(const char* folder);
KYVWIN_API void KyvSetFontsFolder(const char* folder);

// ---------------------------------------------------------------------------
// Windows and their procedures, mouse capture, the cursor's place, key
// translation and the desktop's metrics. A window is any handle the engine
// hands out; the stand-in keeps a procedure, a style, a title and a frame
// change count per handle, and the capture, cursor point, work area and
// frame metrics for the caller and tests to read back.
// ---------------------------------------------------------------------------
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

#define GWL_WNDPROC (-4)
#define GWL_STYLE (-16)
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_FRAMECHANGED 0x0020u
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define SPI_GETWORKAREA 0x0030u
#define SM_CYCAPTION 4
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define MAPVK_VK_TO_CHAR 2u
#define SIZE_MINIMIZED 1u

#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_DISPLAYCHANGE 0x007Eu
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MOUSEWHEEL 0x020Au

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F1 0x70
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_OEM_PLUS 0xBB
#define VK_OEM_MINUS 0xBD
#define VK_OEM_3 0xC0

extern "C" {
// 0 for an unknown index; the previous value otherwise (the procedure, or
// the style).
KYVWIN_API LONG_PTR GetWindowLongA(HWND window, int index);
KYVWIN_API LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value);
KYVWIN_API LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KYVWIN_API BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);
KYVWIN_API BOOL SetWindowTextA(HWND window, LPCSTR text);
KYVWIN_API HWND SetCapture(HWND window);
KYVWIN_API BOOL ReleaseCapture(void);
KYVWIN_API BOOL GetCursorPos(POINT* point);
KYVWIN_API BOOL SetCursorPos(int x, int y);
// The character of a virtual key: 'A'-'Z' and '0'-'9' as themselves, the
// blank, return, tab, escape and backspace; 0 for others.
KYVWIN_API UINT MapVirtualKeyA(UINT code, UINT mapType);
KYVWIN_API BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT winIni);
KYVWIN_API int GetSystemMetrics(int index);
KYVWIN_API BOOL FreeConsole(void);
}

struct KyvWindowRecord {
    std::string title;
    int framesChanged = 0;
    HWND capture = nullptr;
    int captureCalls = 0;
    int releaseCalls = 0;
};
KYVWIN_API KyvWindowRecord KyvGetWindowRecord(HWND window);
// Forgets every window's procedure, style and title and the capture.
KYVWIN_API void KyvResetWindows();
// The desktop's work area (0, 0, 1280, 984 by default) and the frame metrics
// (frame 4 x 4, caption 18 by default).
KYVWIN_API void KyvSetWorkArea(const RECT& area);
KYVWIN_API void KyvSetFrameMetrics(int frameX, int frameY, int caption);
