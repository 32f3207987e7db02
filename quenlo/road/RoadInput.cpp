/*
 * Plays pointer and key actions by sending window messages to the game window, or by calling the
 * toolkit's matching handler when there is no window. The simulated key state is changed before
 * each press or release message, so code that polls the state while handling the message finds the
 * two in agreement. The control-based actions aim at the control's middle, the same point that
 * Reaches tests. They do not call Reaches themselves, so a covered control must be ruled out by
 * the caller beforehand.
 */
#include "RoadInput.h"

#include "HUDContainer.h"
#include "HUDInput.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "WindowHook.h"
#include "kyvwin.h"

namespace RoadInput {
namespace {

LPARAM Point(int32_t x, int32_t y)
{
    // Packs x into the low word and y into the high word, as mouse messages expect. The step
    // through uint16_t stops a negative x from spreading its sign bits over y: x = -1, y = 2 gives
    // 0x0002FFFF.
    return LPARAM((uint32_t(uint16_t(int16_t(y))) << 16) | uint32_t(uint16_t(int16_t(x))));
}

// The message to the game window; false without one.
bool ToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = MainWindowHandle();
    if (!window)
        return false;
    // SendMessageA returns only after the window procedure has run, so the effects of one message
    // are in place before the next is sent. The result true means delivered, not that anything
    // reacted.
    SendMessageA(window, message, wParam, lParam);
    return true;
}

} // namespace

void CenterOf(CHUDWindow* control, int32_t& x, int32_t& y)
{
    const HUD_RECT rect = control->GetScreenRect();
    // Halves round down: x = 10 with width 5 gives 12. The control must not be null.
    x = rect.x + rect.width / 2;
    y = rect.y + rect.height / 2;
}

CHUDWindow* WindowAt(CHUDWindow* control)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen || !control)
        return nullptr;
    int32_t x = 0, y = 0;
    CenterOf(control, x, y);
    HUD_POSITION local;
    return screen->WindowFromPoint(HUD_POSITION(x, y), local);
}

namespace {

// The window drawn in front at the control's middle, the modal box or not.
CHUDWindow* DrawnAt(CHUDScreen* screen, CHUDWindow* control)
{
    int32_t x = 0, y = 0;
    CenterOf(control, x, y);
    const HUD_POSITION point(x, y);
    const std::vector<CHUDWindow*>& windows = screen->GetTopWindows();
    // Walks the list from its end because the last window is drawn in front; the first one with a
    // hit wins.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!(*window)->IsVisible() || !(*window)->PtInWindow(point))
            continue;
        // A window's own hit test takes a point relative to its position: 300, 200 on a window at
        // 250, 180 becomes 50, 20.
        const HUD_POSITION at = (*window)->GetPos();
        HUD_POSITION local;
        if (CHUDWindow* found = (*window)->WindowFromPoint(HUD_POSITION(x - at.x, y - at.y), local))
            return found;
    }
    return nullptr;
}

} // namespace

bool Reaches(CHUDWindow* control, std::string* covered)
{
    // A point beyond the screen's edge is no place for the pointer.
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (screen && control) {
        int32_t x = 0, y = 0;
        CenterOf(control, x, y);
        const HUD_SIZE area = GetHUDSystem()->GetScreenSize();
        // The far edges are exclusive: on a width of 1024 the last valid x is 1023.
        if (x < 0 || y < 0 || x >= area.width || y >= area.height) {
            if (covered)
                *covered = "the edge of the screen";
            return false;
        }
    }
    CHUDWindow* hit = WindowAt(control);
    bool under = false;
    // Climbs from the window hit to its parents, so a hit on a child part counts as the control.
    for (CHUDWindow* w = hit; w && !under; w = w->GetParent())
        under = w == control;
    if (!under && screen && screen->HasModal() && screen->GetOpenedDialog()) {
        // The screen's hit test sees only the modal box then, but a dialog
        // opened and shown takes the mouse before it: what the player sees
        // at the point is the window drawn in front there.
        hit = DrawnAt(screen, control);
        for (CHUDWindow* w = hit; w && !under; w = w->GetParent())
            under = w == control;
    }
    if (under && screen) {
        // The mouse goes to the screen's target, which may differ from the
        // window drawn there: a dialog opened and shown takes it before a
        // modal box does.
        int32_t x = 0, y = 0;
        CenterOf(control, x, y);
        HUD_POSITION relative;
        int kind = 0;
        CHUDWindow* target = screen->FindMouseTarget(HUD_POSITION(x, y), relative, kind);
        // Here the climb starts at the control, so the target may be the control or a window that
        // contains it. A null target matches nothing and falls through to the naming below.
        for (CHUDWindow* w = control; w; w = w->GetParent())
            if (w == target)
                return true;
        hit = target ? target : screen->GetOpenedDialog();
    } else if (under) {
        return true;
    }
    if (covered)
        *covered = hit ? hit->GetWindowName() : std::string("nothing");
    return false;
}

void MoveTo(int32_t x, int32_t y)
{
    SetCursorPos(x, y);
    if (!ToWindow(WM_MOUSEMOVE, 0, Point(x, y)))
        HUDOnMouseMove(x, y);
}

void ClickAt(int32_t x, int32_t y)
{
    MoveTo(x, y);
    KyvSetAsyncKeyState(VK_LBUTTON, true);
    if (!ToWindow(WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y)))
        HUDOnLButtonDown(x, y);
    KyvSetAsyncKeyState(VK_LBUTTON, false);
    // The release carries no MK_LBUTTON, since the flags describe the buttons still held after the
    // event.
    if (!ToWindow(WM_LBUTTONUP, 0, Point(x, y)))
        HUDOnLButtonUp(x, y);
}

void Click(CHUDWindow* control)
{
    int32_t x = 0, y = 0;
    CenterOf(control, x, y);
    ClickAt(x, y);
}

void RightClickAt(int32_t x, int32_t y)
{
    MoveTo(x, y);
    KyvSetAsyncKeyState(VK_RBUTTON, true);
    if (!ToWindow(WM_RBUTTONDOWN, MK_RBUTTON, Point(x, y)))
        HUDOnRButtonDown(x, y);
    KyvSetAsyncKeyState(VK_RBUTTON, false);
    if (!ToWindow(WM_RBUTTONUP, 0, Point(x, y)))
        HUDOnRButtonUp(x, y);
}

void RightClick(CHUDWindow* control)
{
    int32_t x = 0, y = 0;
    CenterOf(control, x, y);
    RightClickAt(x, y);
}

void DoubleClick(CHUDWindow* control)
{
    int32_t x = 0, y = 0;
    CenterOf(control, x, y);
    // Follows the order Windows uses for a double click: down, up, double click, up. Sent messages
    // are not merged into a double click by the system, so that message has to be sent explicitly.
    ClickAt(x, y);
    KyvSetAsyncKeyState(VK_LBUTTON, true);
    if (!ToWindow(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(x, y)))
        HUDOnLButtonDblClk(x, y);
    KyvSetAsyncKeyState(VK_LBUTTON, false);
    if (!ToWindow(WM_LBUTTONUP, 0, Point(x, y)))
        HUDOnLButtonUp(x, y);
}

void Drag(CHUDWindow* from, CHUDWindow* to)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both ends are measured before the press, so a control that moves during the drag does not
    // change the path.
    CenterOf(from, x0, y0);
    CenterOf(to, x1, y1);
    MoveTo(x0, y0);
    KyvSetAsyncKeyState(VK_LBUTTON, true);
    if (!ToWindow(WM_LBUTTONDOWN, MK_LBUTTON, Point(x0, y0)))
        HUDOnLButtonDown(x0, y0);
    // On the way the pointer leaves the first control in a few steps.
    for (int32_t k = 1; k <= 4; ++k) {
        // Multiplying before dividing makes the last step land exactly on the target: from 100 to
        // 201 the steps are 125, 150, 175 and 201.
        const int32_t x = x0 + (x1 - x0) * k / 4, y = y0 + (y1 - y0) * k / 4;
        SetCursorPos(x, y);
        // Unlike MoveTo, the move reports the left button as held, which marks it as part of a
        // drag.
        if (!ToWindow(WM_MOUSEMOVE, MK_LBUTTON, Point(x, y)))
            HUDOnMouseMove(x, y);
    }
    KyvSetAsyncKeyState(VK_LBUTTON, false);
    if (!ToWindow(WM_LBUTTONUP, 0, Point(x1, y1)))
        HUDOnLButtonUp(x1, y1);
}

void PressKey(uint32_t virtualKey, bool control)
{
    if (control) {
        KyvSetAsyncKeyState(VK_CONTROL, true);
        if (!ToWindow(WM_KEYDOWN, VK_CONTROL, 0))
            HUDOnKeyDown(VK_CONTROL);
    }
    KyvSetAsyncKeyState(int(virtualKey), true);
    if (!ToWindow(WM_KEYDOWN, virtualKey, 0))
        HUDOnKeyDown(int32_t(virtualKey));
    // Gives 0 for keys without a character, such as the arrows, and then no WM_CHAR follows. Ctrl
    // combinations skip it too, so no text is typed.
    const UINT character = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_CHAR);
    if (character && !control && !ToWindow(WM_CHAR, character, 0))
        HUDOnChar(char16_t(character));
    KyvSetAsyncKeyState(int(virtualKey), false);
    if (!ToWindow(WM_KEYUP, virtualKey, 0))
        HUDOnKeyUp(int32_t(virtualKey));
    // Ctrl goes up last, so the key's own release still happens with Ctrl held.
    if (control) {
        KyvSetAsyncKeyState(VK_CONTROL, false);
        if (!ToWindow(WM_KEYUP, VK_CONTROL, 0))
            HUDOnKeyUp(VK_CONTROL);
    }
}

void TypeText(const std::string& text)
{
    // Sends characters only, with no key down or up. The unsigned cast keeps bytes above 127 from
    // turning negative: 0xE9 arrives as 233.
    for (char c : text)
        if (!ToWindow(WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0))
            HUDOnChar(char16_t(static_cast<unsigned char>(c)));
}

} // namespace RoadInput
