/*
 * Puts the client's window procedure in front of the engine's. Installation asks the engine for
 * its window, swaps in GameWindowProc and keeps the procedure it replaced, so that messages the
 * client does not consume can still be forwarded. The handle, the previous procedure, the saved
 * style and the display-change flag are shared by the functions here and cleared on removal. The
 * mode functions work on the stored handle, so the hook has to be installed before them.
 */
#include "WindowHook.h"

#include <string>

#include "ClientInterfaces.h"
#include "HUDStringTable.h"
#include "KeyInput.h"
#include "KyvClientShell.h"
#include "KyvCodePage.h"
#include "KyvSystem.h"
#include "MouseInput.h"
#include "PartnerLogin.h"
#include "iltclient.h"

namespace {

// SWP_FRAMECHANGED makes Windows recompute the frame after a style change; the other flags make it
// ignore the zero position and size passed with them.
constexpr UINT kFrameChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;
constexpr int32_t kWheelStep = 42;

HWND g_hWindow = nullptr;
WNDPROC g_pPreviousProc = nullptr;
LONG_PTR g_nSavedStyle = 0;
bool g_bStyleSaved = false;
bool g_bDisplayChanged = false;

// The step through int16_t keeps the sign: with the mouse captured, a point left of the window
// arrives as 0xFFFB and must become -5, not 65531.
int32_t LowWord(LPARAM value)
{
    return int32_t(int16_t(uint16_t(uintptr_t(value) & 0xFFFF)));
}
int32_t HighWord(LPARAM value)
{
    return int32_t(int16_t(uint16_t((uintptr_t(value) >> 16) & 0xFFFF)));
}

LRESULT Forward(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(g_pPreviousProc, window, message, wParam, lParam);
}

} // namespace

HWND MainWindowHandle()
{
    return g_hWindow;
}

bool HasDisplayChanged()
{
    return g_bDisplayChanged;
}

int InstallWindowHook()
{
    void* window = nullptr;
    if (!g_pLTClient || g_pLTClient->GetEngineObject("HWND", &window) != LT_OK || !window)
        return 0;
    HWND handle = static_cast<HWND>(window);
    const LONG_PTR previous = GetWindowLongA(handle, GWL_WNDPROC);
    if (!previous || !SetWindowLongA(handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&GameWindowProc)))
        return 0;
    // Stored only after the swap has succeeded, so a failed installation leaves the earlier state
    // alone.
    g_hWindow = handle;
    g_pPreviousProc = reinterpret_cast<WNDPROC>(previous);

    const std::u16string title = GetHUDString("IDS_MAIN_WND_TITLE");
    std::string ansiTitle;
    KyvWideToAnsi(title.data(), title.size(), ansiTitle);
    SetWindowTextA(handle, ansiTitle.c_str());

    char name[MAX_PATH] = {}, id[MAX_PATH] = {};
    ReadIniString("company", "name", "", name, sizeof(name), "..\\update\\config.ini");
    ReadIniString("version", "id", "", id, sizeof(id), "..\\update\\config.ini");
    // The variable is set only when both values were found; a name "abc" with id "12" gives
    // "abc[12]".
    if (*name && *id) {
        const std::string tag = std::string(name) + "[" + id + "]";
        SetEnvVar("env_up_tag", tag.c_str());
    }
    return 1;
}

void RemoveWindowHook()
{
    if (g_hWindow && g_pPreviousProc)
        SetWindowLongA(g_hWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_pPreviousProc));
    g_hWindow = nullptr;
    g_pPreviousProc = nullptr;
    // Dropping the saved style lets the next installation record the style of its own window.
    g_bStyleSaved = false;
    g_nSavedStyle = 0;
    g_bDisplayChanged = false;
}

LONG_PTR MySetWindowLong(HWND window, int index, LONG_PTR value)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("MySetWindowLong");
    const LONG_PTR previous = SetWindowLongA(window, index, value);
    SetWindowPos(g_hWindow, nullptr, 0, 0, 0, 0, kFrameChangeFlags);
    return previous;
}

void AdjustWindowForMode(int32_t& width, int32_t& height, bool fullScreen)
{
    // Saved once, before the first change, so that a later call made in full screen does not
    // record the popup style as the windowed one.
    if (!g_bStyleSaved) {
        g_nSavedStyle = GetWindowLongA(g_hWindow, GWL_STYLE);
        g_bStyleSaved = true;
    }
    if (fullScreen) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("MySetWindowLong");
        SetWindowLongA(g_hWindow, GWL_STYLE, LONG_PTR(WS_POPUP | WS_VISIBLE));
        SetWindowPos(g_hWindow, nullptr, 0, 0, 0, 0, kFrameChangeFlags);
        return;
    }
    // The frame is rebuilt only when the style really differs, as it does on the way back from
    // full screen.
    if (GetWindowLongA(g_hWindow, GWL_STYLE) != g_nSavedStyle)
        MySetWindowLong(g_hWindow, GWL_STYLE, g_nSavedStyle);
    RECT area = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // Only windowed mode limits the size. With a work area 1920 wide and a frame of 8, a width of
    // 1920 becomes 1904, while 1280 stays as it is.
    if (width >= areaWidth)
        width = areaWidth - 2 * GetSystemMetrics(SM_CXFRAME);
    if (height >= areaHeight)
        height = areaHeight - GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION);
}

void ApplyMainWindowStyle(uint32_t width, uint32_t height, bool fullScreen)
{
    // Signed copies, because the adjustment may shrink them; the message below carries the shrunk
    // size, 1024 by 768 as 0x03000400.
    int32_t w = int32_t(width), h = int32_t(height);
    AdjustWindowForMode(w, h, fullScreen);
    // The size message that the new frame brings.
    GameWindowProc(g_hWindow, WM_SIZE, 0, LPARAM((uint32_t(h) << 16) | (uint32_t(w) & 0xFFFF)));
}

void CallOriginalWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (g_pPreviousProc)
        g_pPreviousProc(g_hWindow, message, wParam, lParam);
}

namespace {

// The activation message becomes the engine's notice: activated and not
// minimised is notice 7, anything else (inactive, or minimised) notice 6.
void OnActivateMessage(CKyvClientShell& shell, WPARAM wParam)
{
    // The low word is the activation state and the high word the minimised flag: 0x00000001 gives
    // notice 7, 0x00010001 gives notice 6.
    const bool activated = (wParam & 0xFFFF) != 0 && ((wParam >> 16) & 0xFFFF) == 0;
    uint32_t answer = 0;
    shell.OnEngineNotify(activated ? 7 : 6, &answer);
}

} // namespace

// Messages with a case of their own end here even when no shell exists; the rest, and system keys
// other than F10, go on to the engine's procedure. The partner login sees each message first, and
// its result does not change the handling.
LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FilterPartnerLoginMessage(window, message, wParam, lParam);
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    const int32_t x = LowWord(lParam), y = HighWord(lParam);
    switch (message) {
    case WM_SIZE:
        if (shell)
            shell->SetWindowVisible(wParam == SIZE_MINIMIZED ? 1 : 0);
        return 0;
    case WM_ACTIVATEAPP:
        return 0;
    case WM_ACTIVATE:
        if (shell)
            OnActivateMessage(*shell, wParam);
        return 0;
    case WM_DISPLAYCHANGE:
        g_bDisplayChanged = true;
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("WM_DISPLAYCHANGE horizontal = %d vertical = %d",
                                        int(uintptr_t(lParam) & 0xFFFF), int((uintptr_t(lParam) >> 16) & 0xFFFF));
        return 1;
    case WM_CHAR:
        OnCharMessage(uint32_t(wParam));
        return 1;
    case WM_SYSKEYDOWN:
        // Windows reports F10 as a system key because it opens the menu. Consuming it makes it an
        // ordinary key for the shell, while combinations such as Alt+F4 still reach the engine.
        if (wParam != VK_F10)
            return Forward(window, message, wParam, lParam);
        if (shell)
            shell->OnKeyDown(VK_F10, uint32_t(lParam & 0x7FFF));
        return 1;
    case WM_SYSKEYUP:
        if (wParam != VK_F10)
            return Forward(window, message, wParam, lParam);
        if (shell)
            shell->OnKeyUp(VK_F10, 0);
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove(x, y);
        return 1;
    case WM_LBUTTONDOWN:
        // Capture keeps moves and the release coming when the cursor leaves the window during a
        // drag; the matching button-up case gives it back.
        SetCapture(window);
        OnLeftButtonDown(x, y);
        return 1;
    case WM_LBUTTONUP:
        ReleaseCapture();
        OnLeftButtonUp(x, y);
        return 1;
    case WM_LBUTTONDBLCLK:
        OnLeftDoubleClick(x, y);
        return 1;
    case WM_RBUTTONDOWN:
        SetCapture(window);
        OnRightButtonDown(x, y);
        return 1;
    case WM_RBUTTONUP:
        ReleaseCapture();
        OnRightButtonUp(x, y);
        return 1;
    case WM_RBUTTONDBLCLK:
        OnRightDoubleClick(x, y);
        return 1;
    case WM_MBUTTONDOWN:
        SetCapture(window);
        return 1;
    case WM_MBUTTONUP:
        ReleaseCapture();
        return 1;
    case WM_MOUSEWHEEL:
        // The wheel delta sits in the high word, so its sign is that of the whole 32-bit value:
        // 0x00780000 scrolls by 42, 0xFF880000 by -42. The size of the delta is not used.
        OnMouseWheel(int32_t(wParam) < 0 ? -kWheelStep : kWheelStep, x, y);
        return 1;
    default:
        return Forward(window, message, wParam, lParam);
    }
}
