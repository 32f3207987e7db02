/*
 * Turns a console command, an action word with up to four numbers, into simulated player input.
 * The command handler parses the numbers and hands them to Act on the single registered object,
 * which reduces each one by a modulo, so large values still select something. Mouse actions pick a
 * visible control of the active screen and feed the ordinary input entry points at a point inside
 * it. The same numbers repeat the same input only while the same windows are showing. A press
 * leaves the left button held across commands until a release or another left click lets it go.
 */
#include "ClientChaosHand.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "HUDButton.h"
#include "HUDContainer.h"
#include "HUDEventSource.h"
#include "HUDInput.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "MouseInput.h"
#include "ShellMessages.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "kyvwin.h"

namespace {

CClientChaosHand* g_pChaosHand = nullptr;

constexpr const char* kCommand = "ChaosHand";
constexpr int32_t kKeyLeftButton = 1;
constexpr int32_t kKeyRightButton = 2;
// Controls deeper than this are not collected (real windows nest a few
// levels).
constexpr int kMaxDepth = 16;
// The character selection's radio buttons, as the login road finds them.
constexpr int32_t kCharacterSlots = 5;

// Accepts a whole decimal number from 0 to 2147483647 and leaves value untouched on failure.
bool ParseNumber(const char* text, uint32_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtoul sets errno only on overflow and never clears it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // Trailing text fails here: "12a" stops at the a, so *end is not the terminator.
    if (errno != 0 || *end != '\0' || parsed > 0x7FFFFFFFul)
        return false;
    value = uint32_t(parsed);
    return true;
}

void ChaosHandCommand(int argc, char** argv)
{
    // Numbers left out stay 0 and those past the fourth are ignored, but one malformed number
    // drops the whole command. argv[0] is the action itself, not the command's name.
    uint32_t numbers[4] = {};
    if (argc < 1 || !g_pChaosHand) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("%s", "[usage:] ChaosHand <action> <a> <b> <c> <d>");
        return;
    }
    for (int i = 1; i < argc && i <= 4; ++i)
        if (!ParseNumber(argv[i], numbers[i - 1]))
            return;
    g_pChaosHand->Act(argv[0], numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Depth first, a parent before its children. A hidden window ends the descent, so its children are
// left out even if they are marked visible themselves.
void CollectControls(CHUDWindow* window, int depth, std::vector<CHUDWindow*>& out)
{
    if (!window || !window->IsVisible() || depth > kMaxDepth)
        return;
    out.push_back(window);
    if (auto* container = dynamic_cast<CHUDContainer*>(window))
        for (CHUDWindow* child : container->GetChildren())
            CollectControls(child, depth + 1, out);
}

// The visible windows of the active screen and their visible controls, in
// the screen's order: with a modal box up, mostly the box's own (a player's
// clicks elsewhere change nothing then, but some are tried).
std::vector<CHUDWindow*> VisibleControls(uint32_t draw)
{
    std::vector<CHUDWindow*> out;
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr;
    if (!screen)
        return out;
    const std::vector<CHUDWindow*> tops = screen->GetTopWindows();
    // With a modal box up, one draw in five still takes in the windows behind it.
    const bool modalOnly = screen->HasModal() && draw % 5 != 0;
    for (CHUDWindow* top : tops)
        if (!modalOnly || screen->IsModal(top))
            CollectControls(top, 0, out);
    return out;
}

CHUDWindow* PickControl(uint32_t a)
{
    // The low bits mostly choose the control and the bits above the eighth choose the window set.
    // For a = 1280 the draw is 5, so windows behind a modal box count too, and the index is 1280
    // modulo the number of controls.
    const std::vector<CHUDWindow*> controls = VisibleControls(a >> 8);
    return controls.empty() ? nullptr : controls[a % controls.size()];
}

// A point inside the control, b and c per mille of its size.
void PointIn(CHUDWindow* control, uint32_t b, uint32_t c, int32_t& x, int32_t& y)
{
    // b and c wrap to 0 through 1000. With rect.x 40, width 200 and b 500, x is 40 + 200 * 500 /
    // 1000 = 140.
    const HUD_RECT rect = control->GetScreenRect();
    // Wide: a control may stand at the end of the range (a map marker at a
    // server's far position).
    x = Clamp32(rect.x + int64_t(rect.width) * int64_t(b % 1001) / 1000);
    y = Clamp32(rect.y + int64_t(rect.height) * int64_t(c % 1001) / 1000);
}

void ScreenPoint(uint32_t b, uint32_t c, int32_t& x, int32_t& y)
{
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    x = int32_t(int64_t(size.width) * int64_t(b % 1001) / 1000);
    y = int32_t(int64_t(size.height) * int64_t(c % 1001) / 1000);
}

// The characters a player might type, by kind: letters, digits and blanks;
// markup and format characters; Chinese; control characters; lone halves
// of surrogate pairs.
char16_t PickCharacter(uint32_t kind, uint32_t draw)
{
    static const char16_t kPlain[] = u"abcdefghijklmnopqrstuvwxyzABCXYZ0123456789 ._-";
    static const char16_t kMarkup[] = u"<>&\"'%/\\=;:[]{}#@!?";
    switch (kind % 5) {
    // The - 1 keeps the array's terminating zero out of the draw.
    case 0: return kPlain[draw % (sizeof(kPlain) / sizeof(kPlain[0]) - 1)];
    case 1: return kMarkup[draw % (sizeof(kMarkup) / sizeof(kMarkup[0]) - 1)];
    case 2: return char16_t(0x4E00 + draw % 0x5000);
    case 3: return char16_t(draw % 32);
    // The range is 0xD800 to 0xDFFF, so high and low halves both occur.
    default: return char16_t(0xD800 + draw % 0x800);
    }
}

void PressBoxButton(CHUDWindow* box, uint32_t a)
{
    const std::vector<CHUDButton*> buttons = FindBoxButtons(box);
    if (buttons.empty())
        return;
    CHUDButton* button = buttons[a % buttons.size()];
    int32_t x = 0, y = 0;
    PointIn(button, 500, 500, x, y);
    OnMouseMove(x, y);
    // The key state changes before each button event, so a handler that polls it sees the button
    // held on the way down and free on the way up.
    KyvSetAsyncKeyState(kKeyLeftButton, true);
    OnLeftButtonDown(x, y);
    KyvSetAsyncKeyState(kKeyLeftButton, false);
    OnLeftButtonUp(x, y);
}

void EnterWorld(uint32_t slot)
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->FindScreen(kScreenLogin) : nullptr;
    auto* characters = screen ? dynamic_cast<CHUDContainer*>(screen->FindWindowByName("DlgCharSel")) : nullptr;
    if (!characters || !characters->IsVisible())
        return;
    // The slot wraps over the five radio buttons: slot 7 selects the one ending in 2.
    const std::string name = "DlgChar_Sel_RadChar" + std::to_string(slot % kCharacterSlots);
    auto click = [](CHUDWindow* control) {
        if (!control || !control->IsVisible())
            return;
        int32_t x = 0, y = 0;
        PointIn(control, 500, 500, x, y);
        OnMouseMove(x, y);
        KyvSetAsyncKeyState(kKeyLeftButton, true);
        OnLeftButtonDown(x, y);
        KyvSetAsyncKeyState(kKeyLeftButton, false);
        OnLeftButtonUp(x, y);
    };
    // The first click may run handlers that destroy the selection window. The watch tells whether
    // the pointer may still be used for the second click.
    CHUDSourceWatch watch(characters);
    click(characters->GetChildByName(name.c_str()));
    if (watch.Alive())
        click(characters->GetChildByName("DlgChar_Sel_BtnEnterWorld"));
}

} // namespace

CHUDWindow* FindNewestBox()
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr;
    if (!screen)
        return nullptr;
    // Later matches overwrite earlier ones, so the last visible box in the screen's window order
    // is returned, or null if there is none.
    CHUDWindow* found = nullptr;
    for (CHUDWindow* window : screen->GetTopWindows()) {
        if (!window->IsVisible())
            continue;
        if (screen->IsModal(window) || dynamic_cast<TKyvMessageBox*>(window) ||
            dynamic_cast<CHUDMessageBox*>(window))
            found = window;
    }
    return found;
}

// Keeps only visible, enabled buttons, in the order CollectControls meets them. A null box yields
// an empty list.
std::vector<CHUDButton*> FindBoxButtons(CHUDWindow* box)
{
    std::vector<CHUDWindow*> controls;
    CollectControls(box, 0, controls);
    std::vector<CHUDButton*> buttons;
    for (CHUDWindow* control : controls)
        if (auto* button = dynamic_cast<CHUDButton*>(control); button && button->IsEnable())
            buttons.push_back(button);
    return buttons;
}

void CClientChaosHand::Create()
{
    // A second call changes nothing, so the command is registered once.
    if (!g_pChaosHand)
        g_pChaosHand = new CClientChaosHand();
}

void CClientChaosHand::Destroy()
{
    // The destructor unregisters the command before the pointer is cleared. Calling this with no
    // object does nothing.
    delete g_pChaosHand;
    g_pChaosHand = nullptr;
}

CClientChaosHand::CClientChaosHand()
{
    if (g_pLTClient)
        g_pLTClient->RegisterConsoleCommand(kCommand, ChaosHandCommand);
}

CClientChaosHand::~CClientChaosHand()
{
    if (g_pLTClient)
        g_pLTClient->UnregisterConsoleCommand(kCommand);
}

// An unknown action falls through every test and does nothing.
void CClientChaosHand::Act(const char* action, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    if (!action || !PeekWindowManager())
        return;
    const std::string what(action);
    int32_t x = 0, y = 0;
    if (what == "click" || what == "rclick" || what == "dclick" || what == "press" || what == "move" ||
        what == "wheel") {
        // When no control is visible, b and c become per mille of the whole screen instead.
        CHUDWindow* control = PickControl(a);
        if (control)
            PointIn(control, b, c, x, y);
        else
            ScreenPoint(b, c, x, y);
        OnMouseMove(x, y);
        if (what == "click" || what == "dclick") {
            KyvSetAsyncKeyState(kKeyLeftButton, true);
            OnLeftButtonDown(x, y);
            KyvSetAsyncKeyState(kKeyLeftButton, false);
            OnLeftButtonUp(x, y);
            if (what == "dclick")
                OnLeftDoubleClick(x, y);
        } else if (what == "rclick") {
            KyvSetAsyncKeyState(kKeyRightButton, true);
            OnRightButtonDown(x, y);
            KyvSetAsyncKeyState(kKeyRightButton, false);
            OnRightButtonUp(x, y);
        } else if (what == "press") {
            // No button-up follows here. The d bits give the drag: each axis moves by -32 to 31
            // pixels, the low six bits for x and the next six for y.
            KyvSetAsyncKeyState(kKeyLeftButton, true);
            OnLeftButtonDown(x, y);
            // A drag starts once the held button moves.
            OnMouseMove(Clamp32(int64_t(x) + int32_t(d % 64) - 32), Clamp32(int64_t(y) + int32_t((d >> 6) % 64) - 32));
        } else if (what == "wheel") {
            // d = 0 gives -1200, 1200 gives 0 and 2400 gives 1200.
            OnMouseWheel(int32_t(d % 2401) - 1200, x, y);
        }
        return;
    }
    if (what == "release") {
        // The point is taken from the screen, not from a control, so a drag can end anywhere.
        ScreenPoint(b, c, x, y);
        OnMouseMove(x, y);
        KyvSetAsyncKeyState(kKeyLeftButton, false);
        OnLeftButtonUp(x, y);
        return;
    }
    if (what == "type") {
        // Types 1 to 24 characters, all of the kind b selects. With a = 2 and b, c, d all 0, the
        // draws 0, 7919 and 15838 fall on places 0, 7 and 14 of the 46 plain characters, typing
        // "aho".
        for (uint32_t i = 0; i < a % 24 + 1; ++i)
            HUDOnChar(PickCharacter(b, c + i * 7919u + d));
        return;
    }
    if (what == "box") {
        if (CHUDWindow* box = FindNewestBox())
            PressBoxButton(box, a);
        return;
    }
    if (what == "logout") {
        CShellRequest(INLMSG_WORLD_REQUEST_LOGOUT).ToServer(0);
        return;
    }
    if (what == "tologin") {
        // What the login window asks once the game connection is lost.
        CShellRequest(INLMSG_RETURN_TO_LOGIN).ToServer(0);
        return;
    }
    // The character slot comes from c here; the other numbers are unused.
    if (what == "enter")
        EnterWorld(c);
}
