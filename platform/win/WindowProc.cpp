// Window procedures, styles and titles, mouse capture, the cursor's place,
// key translation and the desktop's metrics, kept in memory: there is no
// screen. A window's procedure is only ever called by the caller itself
// (CallWindowProcA), never by a message loop.
#include "kyvwin.h"

#include <map>
#include <mutex>

namespace {

// Keeps a small record per window handle, plus one capture, cursor point, work area and set of
// frame metrics for the whole process, and answers the Win32 calls from them. A handle needs no
// registering: the first call that indexes g_windows creates its entry with the defaults below.
// SetWindowLongA stores a procedure that SendMessageA later looks up and runs directly on the
// calling thread. g_windowProcLock guards all of this state and is not recursive, so it must not
// be held while a window procedure runs.
struct WindowState {
    // The WNDPROC held as an integer; 0 means none has been set.
    LONG_PTR procedure = 0;
    LONG_PTR style = 0x14CF0000; // an overlapped, visible window
    std::string title;
    int framesChanged = 0;
};

std::mutex g_windowProcLock;
std::map<HWND, WindowState> g_windows;
HWND g_capture = nullptr;
int g_captureCalls = 0;
int g_releaseCalls = 0;
POINT g_cursor = {0, 0};
RECT g_workArea = {0, 0, 1280, 984};
int g_frameX = 4, g_frameY = 4, g_caption = 18;

} // namespace

extern "C" LONG_PTR GetWindowLongA(HWND window, int index)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    if (!window)
        return 0;
    // Even a read creates the entry, so an unknown window answers with the default style and a
    // procedure of 0.
    WindowState& state = g_windows[window];
    if (index == GWL_WNDPROC)
        return state.procedure;
    if (index == GWL_STYLE)
        return state.style;
    return 0;
}

extern "C" LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    if (!window)
        return 0;
    WindowState& state = g_windows[window];
    // Picks the field to swap; any index other than these two changes no value and answers 0.
    LONG_PTR* field = index == GWL_WNDPROC ? &state.procedure : index == GWL_STYLE ? &state.style : nullptr;
    if (!field)
        return 0;
    const LONG_PTR previous = *field;
    *field = value;
    // The old procedure returned here is what a replacement passes to CallWindowProcA to chain to
    // it. A 0 can also mean that none was set.
    return previous;
}

extern "C" LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

extern "C" LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // GetWindowLongA releases the lock before it returns, so the procedure may itself call
    // SetWindowLongA, SetCapture and the like without deadlock. A null window, or one with no
    // procedure, gives 0.
    const WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

extern "C" BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    (void)after;
    (void)x;
    (void)y;
    (void)cx;
    (void)cy;
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    if (!window)
        return FALSE;
    // Position, size and order are not kept; a frame change is the one effect recorded.
    if (flags & SWP_FRAMECHANGED)
        ++g_windows[window].framesChanged;
    return TRUE;
}

extern "C" BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    if (!window)
        return FALSE;
    g_windows[window].title = text ? text : "";
    return TRUE;
}

extern "C" HWND SetCapture(HWND window)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    HWND previous = g_capture;
    g_capture = window;
    // Counts calls, not changes: capturing the same window twice adds two.
    ++g_captureCalls;
    return previous;
}

extern "C" BOOL ReleaseCapture(void)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    g_capture = nullptr;
    // Counted even when no window holds the capture.
    ++g_releaseCalls;
    return TRUE;
}

extern "C" BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    *point = g_cursor;
    return TRUE;
}

extern "C" BOOL SetCursorPos(int x, int y)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    g_cursor = {LONG(x), LONG(y)};
    return TRUE;
}

extern "C" UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    if (mapType != MAPVK_VK_TO_CHAR)
        return 0;
    // For these keys the virtual-key code equals the ASCII code, so it is returned unchanged. A
    // lower-case 'a' (0x61) is not in the ranges and gives 0.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    switch (code) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        return code;
    // Other codes must not pass through: VK_LEFT is 0x25, which as a character would be '%'.
    default:
        return 0;
    }
}

extern "C" BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT winIni)
{
    (void)param;
    (void)winIni;
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    *static_cast<RECT*>(value) = g_workArea;
    return TRUE;
}

extern "C" int GetSystemMetrics(int index)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    switch (index) {
    case SM_CXFRAME:
        return g_frameX;
    case SM_CYFRAME:
        return g_frameY;
    case SM_CYCAPTION:
        return g_caption;
    default:
        return 0;
    }
}

extern "C" BOOL FreeConsole(void)
{
    return TRUE;
}

KyvWindowRecord KyvGetWindowRecord(HWND window)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    KyvWindowRecord record;
    // Uses find rather than indexing, so that asking about an unknown window does not create an
    // entry; its title stays empty and its frame count 0.
    auto it = g_windows.find(window);
    if (it != g_windows.end()) {
        record.title = it->second.title;
        record.framesChanged = it->second.framesChanged;
    }
    // The capture fields are process-wide and are filled in whichever window was asked about.
    record.capture = g_capture;
    record.captureCalls = g_captureCalls;
    record.releaseCalls = g_releaseCalls;
    return record;
}

void KyvResetWindows()
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    g_windows.clear();
    g_capture = nullptr;
    g_captureCalls = g_releaseCalls = 0;
    // These values repeat the initialisers at the top of the file; change both together, or a
    // reset will differ from a fresh start.
    g_cursor = {0, 0};
    g_workArea = {0, 0, 1280, 984};
    g_frameX = g_frameY = 4;
    g_caption = 18;
}

void KyvSetWorkArea(const RECT& area)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    // Stored as given, without checking that the edges are in order; SystemParametersInfoA hands
    // back the same rectangle.
    g_workArea = area;
}

void KyvSetFrameMetrics(int frameX, int frameY, int caption)
{
    std::lock_guard<std::mutex> guard(g_windowProcLock);
    g_frameX = frameX;
    g_frameY = frameY;
    g_caption = caption;
}
