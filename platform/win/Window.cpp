// The command line, window focus, key states, cursors and the display mode,
// kept in memory: there is no screen.
#include "kyvwin.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Answers Win32 calls about the command line, foreground window, flashing, cursors and display
// mode from process-wide variables, which the Kyv functions let tests set, read or reset.
// g_windowLock guards the command line, cursor and display state; the flash record has its own
// lock, and the foreground handle is an atomic that FlashWindowEx compares against.
// ChangeDisplaySettingsA writes g_mode, which EnumDisplaySettingsA reports. The locks are not
// recursive, so code holding one must not call a function here that takes it again.
std::mutex g_windowLock;

// ---------------------------------------------------------------------------
// Command line
// ---------------------------------------------------------------------------

bool g_commandLineSet = false;
std::string g_commandLine;

// Linux gives the arguments as pieces ended by NUL. They are joined with blanks, and a piece
// holding a blank or tab is quoted: game, -w and my map become game -w "my map". If the file
// cannot be opened the result is empty.
std::string ReadProcessCommandLine()
{
    std::string line;
    FILE* file = std::fopen("/proc/self/cmdline", "rb");
    if (!file)
        return line;
    std::string argument;
    auto flush = [&]() {
        if (!line.empty())
            line += ' ';
        if (argument.find_first_of(" \t") != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
        argument.clear();
    };
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == 0)
            flush();
        else
            argument.push_back(char(c));
    }
    // Adds a last argument that reached the end of the file without its NUL; after a NUL, flush
    // has already emptied it.
    if (!argument.empty())
        flush();
    std::fclose(file);
    return line;
}

// ---------------------------------------------------------------------------
// Keys and cursors
// ---------------------------------------------------------------------------


// The system's arrow: a fixed address, never a loaded file.
char g_arrowCursor;
std::map<HCURSOR, std::string> g_cursorFiles;
// Handles are plain numbers counted up from here, never pointers to follow: the first file loaded
// gets 0x10000, the next 0x10001.
uintptr_t g_nextCursor = 0x10000;
KyvCursorRecord g_cursors;

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

struct DisplayMode {
    DWORD width = 1024, height = 768, bits = 32, frequency = 60;
};
// The mode a null record restores; g_mode is the one in effect now.
DisplayMode g_startMode;
DisplayMode g_mode;
int g_failures = 0;
std::vector<std::string> g_changes;

} // namespace

extern "C" LPSTR GetCommandLineA(void)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    // The flag decides, not an empty string, because KyvSetCommandLine(nullptr) sets an empty line
    // that must not be replaced by the process's own.
    if (!g_commandLineSet) {
        g_commandLine = ReadProcessCommandLine();
        g_commandLineSet = true;
    }
    // Points into g_commandLine itself, so the pointer must not be used after KyvSetCommandLine
    // has changed the string.
    return g_commandLine.data();
}

void KyvSetCommandLine(const char* line)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    g_commandLine = line ? line : "";
    g_commandLineSet = true;
}

namespace {
std::atomic<HWND> g_ForegroundWindow{nullptr};
}

extern "C" BOOL SetForegroundWindow(HWND window)
{
    g_ForegroundWindow.store(window);
    return TRUE;
}

extern "C" HWND GetForegroundWindow(void)
{
    return g_ForegroundWindow.load();
}

namespace {
std::mutex g_FlashLock;
uint32_t g_FlashCount = 0;
FLASHWINFO g_LastFlash{};
}

extern "C" BOOL FlashWindowEx(const FLASHWINFO* info)
{
    // Checked before anything is recorded, so a refused call changes neither the count nor the
    // last record.
    if (!info || info->cbSize != sizeof(FLASHWINFO) || !info->hwnd)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(g_FlashLock);
        ++g_FlashCount;
        g_LastFlash = *info;
    }
    // FALSE here can also mean a flash that was recorded for a window not in the foreground.
    return info->hwnd == g_ForegroundWindow.load() ? TRUE : FALSE;
}

extern "C" uint32_t KyvGetFlashCount(void)
{
    std::lock_guard<std::mutex> guard(g_FlashLock);
    return g_FlashCount;
}

extern "C" BOOL KyvGetLastFlash(FLASHWINFO* info)
{
    std::lock_guard<std::mutex> guard(g_FlashLock);
    if (!info || g_FlashCount == 0)
        return FALSE;
    *info = g_LastFlash;
    return TRUE;
}

extern "C" HCURSOR LoadCursorFromFileA(LPCSTR fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    // Opened just to prove that the file can be read; its contents are not looked at.
    FILE* file = KyvOpenFile(fileName, "rb");
    if (!file)
        return nullptr;
    std::fclose(file);
    std::lock_guard<std::mutex> guard(g_windowLock);
    HCURSOR cursor = reinterpret_cast<HCURSOR>(g_nextCursor++);
    // Keeps the name as the caller wrote it, not the mapped path. Loading one file twice gives two
    // handles with the same name.
    g_cursorFiles[cursor] = fileName;
    return cursor;
}

extern "C" HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    (void)instance;
    // IDC_ARROW is a number cast to a pointer, so the name is compared by value and must never be
    // read as text.
    return name == IDC_ARROW ? static_cast<HCURSOR>(&g_arrowCursor) : nullptr;
}

extern "C" HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    HCURSOR previous = g_cursors.current;
    g_cursors.current = cursor;
    ++g_cursors.setCursorCalls;
    return previous;
}

extern "C" int ShowCursor(BOOL show)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    // Counts rather than switches: from 0, two hides give -2, and it takes two shows to get back
    // to 0.
    g_cursors.showCounter += show ? 1 : -1;
    ++g_cursors.showCursorCalls;
    return g_cursors.showCounter;
}

extern "C" ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value)
{
    (void)window;
    if (index != GCLP_HCURSOR)
        return 0;
    std::lock_guard<std::mutex> guard(g_windowLock);
    // One class cursor is kept for all windows, so the handle passed in makes no difference.
    HCURSOR previous = g_cursors.classCursor;
    g_cursors.classCursor = reinterpret_cast<HCURSOR>(value);
    ++g_cursors.classCursorCalls;
    return reinterpret_cast<ULONG_PTR>(previous);
}

KyvCursorRecord KyvGetCursorRecord()
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    return g_cursors;
}

void KyvResetCursorRecord()
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    // Leaves g_cursorFiles and g_nextCursor alone, so handles loaded earlier still resolve to
    // their files and are not handed out again.
    g_cursors = KyvCursorRecord();
}

std::string KyvGetCursorFile(HCURSOR cursor)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    auto entry = g_cursorFiles.find(cursor);
    return entry == g_cursorFiles.end() ? std::string() : entry->second;
}

extern "C" BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode)
{
    (void)deviceName;
    // Modes are not listed by number: index 0 already fails.
    if (!mode || modeNumber != ENUM_CURRENT_SETTINGS)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_windowLock);
    std::memset(mode, 0, sizeof(*mode));
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmPelsWidth = g_mode.width;
    mode->dmPelsHeight = g_mode.height;
    mode->dmBitsPerPel = g_mode.bits;
    mode->dmDisplayFrequency = g_mode.frequency;
    return TRUE;
}

extern "C" LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    (void)flags;
    std::lock_guard<std::mutex> guard(g_windowLock);
    std::string change = "restore";
    if (mode)
        change = std::to_string(mode->dmPelsWidth) + " " + std::to_string(mode->dmPelsHeight) + " " +
                 std::to_string(mode->dmBitsPerPel) + " " + std::to_string(mode->dmDisplayFrequency) + " " +
                 std::to_string(mode->dmFields);
    // A failing call uses up one failure, restores included, and is recorded but leaves g_mode as
    // it was.
    if (g_failures > 0) {
        --g_failures;
        g_changes.push_back(change + " failed");
        return DISP_CHANGE_FAILED;
    }
    if (!mode) {
        g_mode = g_startMode;
    } else {
        // Fields without their bit keep the current value. With width 800, height 600 and dmFields
        // 0x180000 (width and height), 1024x768x32 at 60 becomes 800x600x32 at 60, while the
        // change is recorded as "800 600 0 0 1572864".
        if (mode->dmFields & DM_PELSWIDTH)
            g_mode.width = mode->dmPelsWidth;
        if (mode->dmFields & DM_PELSHEIGHT)
            g_mode.height = mode->dmPelsHeight;
        if (mode->dmFields & DM_BITSPERPEL)
            g_mode.bits = mode->dmBitsPerPel;
        if (mode->dmFields & DM_DISPLAYFREQUENCY)
            g_mode.frequency = mode->dmDisplayFrequency;
    }
    g_changes.push_back(change);
    return DISP_CHANGE_SUCCESSFUL;
}

void KyvSetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPel, DWORD frequency)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    g_mode = DisplayMode{width, height, bitsPerPel, frequency};
    // Moves the start mode too, so a later restore comes back to this mode and not to the built-in
    // default.
    g_startMode = g_mode;
}

void KyvSetDisplayChangeFailures(int count)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    g_failures = count;
}

std::vector<std::string> KyvGetDisplayChanges()
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    return g_changes;
}

void KyvResetDisplay()
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    // Returns to the defaults of DisplayMode, dropping whatever KyvSetDisplayMode had set.
    g_startMode = DisplayMode();
    g_mode = g_startMode;
    g_failures = 0;
    g_changes.clear();
}
