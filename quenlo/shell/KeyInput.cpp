/*
 * Turns key and character messages into HUD input, a table of held keys and game hotkeys. A
 * key-down is recorded, offered to the input sink and marked consumed when the HUD or a cancelled
 * cast takes it. DispatchCommandKey then maps a command number to a key through the binding table
 * and runs its hotkey, unless a key pressed this frame was consumed. Characters take their own
 * path, where two-byte sequences are joined before the sink sees them. The state is shared in
 * file-level variables, and the per-frame flags rely on ClearFrameInputFlags being called between
 * frames.
 */
#include "KeyInput.h"

#include <cstring>
#include <map>

#include "CameraMgr.h"
#include "ClientHUDBinding.h"
#include "ConsoleCommands.h"
#include "GameStatusManage.h"
#include "HUDContainer.h"
#include "HUDInput.h"
#include "HUDInputSink.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "GuideSystemService.h"
#include "ItemWindowService.h"
#include "KyvText.h"
#include "LoginScreenService.h"
#include "MapWindowService.h"
#include "MouseInput.h"
#include "PartnerWindowService.h"
#include "MallWindowService.h"
#include "SocialWindowService.h"
#include "PlayerPanelService.h"
#include "PropertyWindowService.h"
#include "QuestWindowService.h"
#include "RouteFinder.h"
#include "SharedSpecCalls.h"
#include "ClientObjectRegistry.h"
#include "SpecialFXService.h"
#include "SystemOptionService.h"
#include "TalismanWindowService.h"
#include "WindowHook.h"
#include "kyvwin.h"
#include "ChatService.h"
#include "SkillWindowService.h"
#include "WorldWindowService.h"

namespace {

constexpr uint32_t kKeyTableSize = 1024;
// The buff under which 'Z' opens nothing.
constexpr uint32_t kBuffNoMall = 114;
constexpr uint32_t kGuideEventKey = 21;

uint8_t g_KeyStates[kKeyTableSize];
bool g_bKeyPressed = false;
bool g_bInputConsumed = false;
bool g_bCharHandled = false;
// The first byte of a two-byte character, meaningful only while g_bExpectLead is false.
uint8_t g_nLeadByte = 0;
bool g_bExpectLead = true;
// The screen the modifier+M toggle left for the empty screen.
int32_t g_nSavedScreenKey = 0;
// From command number to virtual key; several commands may share one key.
std::map<uint32_t, uint32_t> g_Bindings;

bool TopWindowHasFocus()
{
    return TopWindowHasKeyboardFocus();
}

// The HUD's text-entry control kinds.
bool IsTextEntryKind(int32_t kind)
{
    switch (kind) {
    case 7:
    case 10:
    case 22:
    case 25:
    case 28:
    case 47:
        return true;
    default:
        return false;
    }
}

// Shows a hidden window or hides a shown one; false when it does not exist.
bool Toggle(CHUDWindow* window)
{
    if (!window)
        return false;
    window->Show(!window->IsVisible());
    return true;
}

bool ActiveScreenHasModal()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    return screen && screen->HasModal();
}

bool HasCanClose(CHUDWindow* window, void*)
{
    uint8_t canClose = 0;
    // The property must be present as well as nonzero, so a window without "CanClose" is passed
    // over.
    return window->IsVisible() && window->GetProperties().GetBool("CanClose", canClose) && canClose;
}

// Handles one escape by the first case that applies: a modal dialog, a closable window, the open
// chat input, a skill target, then the system menu. Each case returns at once, so one press undoes
// one layer. False means only that the world screen is not active.
bool EscapeInWorld()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen || screen->GetKey() != kScreenWorld)
        return false;
    if (screen->HasModal()) {
        screen->CancelModalDialogs();
        return true;
    }
    if (CHUDWindow* closable = screen->FindTopWindowIf(&HasCanClose, nullptr, false)) {
        CHUDKeyMessage escape(VK_ESCAPE, 0);
        closable->OnKeyDown(&escape);
        // The key-up that follows belongs to this escape.
        SetInputSwallow(VK_ESCAPE, 0, 1);
        return true;
    }
    if (IChatService* chat = GetChatService(); chat && chat->IsInputOpen()) {
        chat->SendEscape();
        return true;
    }
    // The system menu is reached only when no target is set, so with a target it takes a further
    // escape to open it.
    if (ISkillWindowService* skills = GetSkillWindowService(); skills && skills->GetTargetId() != 0) {
        ClickNothing();
        return true;
    }
    if (IWorldWindowService* windows = GetWorldWindowService())
        windows->ShowSystemMenu();
    return true;
}

// Stands in whenever no other sink is set, so GetHUDInputSink never returns null and its callers
// need no test.
CHUDInputSink g_DefaultSink;
CHUDInputSink* g_pSink = nullptr;

} // namespace

CHUDInputSink* GetHUDInputSink()
{
    return g_pSink ? g_pSink : &g_DefaultSink;
}

void SetHUDInputSink(CHUDInputSink* sink)
{
    // The pointer is borrowed: the sink must stay alive until another one, or null, is set.
    g_pSink = sink;
}

void BuildKeyBindings()
{
    const std::pair<uint32_t, uint32_t> fixed[] = {
        {1, VK_UP},          {2, VK_DOWN},       {3, VK_LEFT},     {4, VK_RIGHT},  {5, 'W'},   {6, 'S'},
        {7, 'A'},            {8, 'D'},           {9, VK_SPACE},    {40, '0'},      {41, VK_OEM_MINUS},
        {42, VK_OEM_PLUS},   {43, VK_RETURN},    {44, VK_ESCAPE},  {23, VK_RETURN}, {110, 'B'}, {111, 'C'},
        {112, 'K'},          {113, 'L'},         {114, 'M'},       {115, 'O'},     {116, 'Q'}, {117, 'T'},
        {118, 'Y'},          {120, 'F'},         {121, 'G'},       {122, 'H'},     {123, 'R'}, {124, VK_TAB},
        {125, 'X'},          {126, VK_OEM_3},    {127, 'Z'},       {128, 'V'},     {129, 'N'},
    };
    // Commands 11 to 22 become F1 to F12.
    for (uint32_t i = 0; i < 12; ++i)
        g_Bindings.emplace(11 + i, VK_F1 + i);
    // Commands 31 to 39 become the digits 1 to 9; command 40, the digit 0, is in the fixed list.
    for (uint32_t i = 0; i < 9; ++i)
        g_Bindings.emplace(31 + i, '1' + i);
    // emplace leaves an existing entry alone, so calling this function again without clearing
    // first changes nothing.
    for (const auto& entry : fixed)
        g_Bindings.emplace(entry.first, entry.second);
}

uint32_t GetKeyBinding(uint32_t command)
{
    // find is used rather than operator[], which would add an entry for every unknown command. The
    // answer 0 means "no key", and DispatchCommandKey relies on it.
    auto it = g_Bindings.find(command);
    return it == g_Bindings.end() ? 0 : it->second;
}

void ClearKeyBindings()
{
    g_Bindings.clear();
}

void ClearKeyStateTable()
{
    std::memset(g_KeyStates, 0, sizeof(g_KeyStates));
}

uint8_t GetKeyState(uint32_t key)
{
    // Keys past the table are never recorded, so they read as up.
    return key < kKeyTableSize ? g_KeyStates[key] : 0;
}

// g_bInputConsumed is left as it is: once g_bKeyPressed is false, DispatchCommandKey no longer
// looks at it, and the next key-down sets it anew.
void ClearFrameInputFlags()
{
    g_bKeyPressed = false;
    g_bCharHandled = false;
}

bool IsInputConsumed()
{
    return g_bInputConsumed;
}

void SetInputConsumed(bool consumed)
{
    g_bInputConsumed = consumed;
}

bool WasKeyPressedThisFrame()
{
    return g_bKeyPressed;
}

bool WasCharHandled()
{
    return g_bCharHandled;
}

void ResetKeyInput()
{
    ClearKeyStateTable();
    ClearFrameInputFlags();
    g_bInputConsumed = false;
    g_nLeadByte = 0;
    g_bExpectLead = true;
    // Forgets the screen remembered by ToggleHudSplitStyle, so nothing from before the reset is
    // restored.
    g_nSavedScreenKey = 0;
}

void ResetClientInputState()
{
    ResetKeyInput();
    ClearKeyBindings();
    ResetMouseInput();
    ResetConsoleState();
    RemoveWindowHook();
    CameraPlacements::Clear();
    // Goes back to the default sink, so a sink set earlier may be destroyed after this call.
    g_pSink = nullptr;
}

// Returns the guide event's result, or 0 when a text entry has the focus and no event is sent.
uint32_t HandleShellKeyDown(uint32_t key, uint32_t flags)
{
    (void)flags;
    g_bKeyPressed = true;
    if (key < kKeyTableSize)
        g_KeyStates[key] = 1;
    // The toolkit's Shift and Ctrl behaviours read its key table.
    SetHUDKeyTableEntry(int32_t(key), 1);
    // This assigns, so the previous key's outcome is dropped; the steps below can only raise the
    // flag to true.
    g_bInputConsumed = TopWindowHasFocus();
    bool cancelled = false;
    // The modal test comes before the sink sees the key. An escape meant for a modal dialog thus
    // neither resets the route nor cancels a cast.
    if (key == VK_ESCAPE && !ActiveScreenHasModal()) {
        CRouteFinder::ResetIfMade();
        IWorldWindowService* windows = GetWorldWindowService();
        if (windows && windows->IsCastingBarVisible()) {
            windows->CancelCast();
            g_bInputConsumed = true;
            // Keeps this escape from the sink, so the press that cancels a cast does not also act
            // on a window. The consumed flag stops the hotkey in the same way.
            cancelled = true;
        }
    }
    if (!cancelled && GetHUDInputSink()->KeyDown(int32_t(key)))
        g_bInputConsumed = true;
    // Asked after the sink has had the key, since handling it can move the focus. Typing in a text
    // entry is not reported to the guide.
    if (IsTextInputFocused())
        return 0;
    // Translates the virtual key without regard to Shift, so the B key gives 66 either way. The
    // later cast through uint8_t keeps values above 127 from turning negative.
    const char character = char(MapVirtualKeyA(key, MAPVK_VK_TO_CHAR));
    FireGuideManagerEvent(kGuideEventKey, uint32_t(uint8_t(character)));
    return uint32_t(FireGuideEvent(kGuideEventKey, int32_t(uint8_t(character)), nullptr));
}

uint32_t HandleShellKeyUp(uint32_t key, uint32_t flags)
{
    (void)flags;
    if (key < kKeyTableSize)
        g_KeyStates[key] = 0;
    SetHUDKeyTableEntry(int32_t(key), 0);
    // A key-up is passed on whether or not its key-down was consumed, so the sink can let go of a
    // key it saw pressed.
    return uint32_t(GetHUDInputSink()->KeyUp(int32_t(key)));
}

uint32_t OnCharMessage(uint32_t c)
{
    const bool focus = TopWindowHasFocus();
    if (focus)
        g_bInputConsumed = true;
    // Only the low byte is used; wider characters arrive as two messages.
    c &= 0xFF;
    // Control characters are dropped except backspace (8), Enter (13) and Escape (27).
    if (c <= 31 && c != 8 && c != 13 && c != 27)
        return 1;
    char16_t character = char16_t(c);
    if (g_bExpectLead) {
        // A byte above 126 opens a pair and waits for the next message. For example, 65 goes to
        // the sink at once, while 0xB0 is stored and nothing is sent yet.
        if (c > 126) {
            g_nLeadByte = uint8_t(c);
            g_bExpectLead = false;
            return 1;
        }
    } else {
        // The stored byte and this one form a terminated string that is converted as a unit, so
        // 0xB0 followed by 0xA1 reaches the sink as one character rather than two.
        const char pair[3] = {char(g_nLeadByte), char(c), 0};
        character = FirstCharToWide(pair, false);
    }
    g_bCharHandled = GetHUDInputSink()->Char(character) != 0;
    // With no text entry focused and the character refused, the consumed mark from the key-down is
    // withdrawn, so the hotkey may still run.
    if (!focus && !g_bCharHandled)
        g_bInputConsumed = false;
    g_bExpectLead = true;
    return 1;
}

void DispatchCommandKey(uint32_t command, bool modifier)
{
    // Both flags are needed: a consumed mark left from an earlier frame must not block a command
    // when no key went down in this one.
    if (g_bKeyPressed && g_bInputConsumed)
        return;
    const uint32_t key = GetKeyBinding(command);
    // A hotkey that returns false may still have acted; the result only decides whether the key
    // counts as consumed.
    if (key && RunHotkey(modifier, key))
        g_bInputConsumed = true;
}

void ToggleHudSplitStyle()
{
    CHUDWindowManager* windows = GetWindowManager();
    const int32_t active = GetActiveScreenKey();
    if (!active)
        return;
    if (active != kScreenEmpty) {
        // Saved before the switch, because afterwards the active key would be that of the empty
        // screen and the way back would be lost.
        g_nSavedScreenKey = active;
        windows->SetActiveScreen(kScreenEmpty);
    } else {
        windows->SetActiveScreen(g_nSavedScreenKey);
        g_nSavedScreenKey = 0;
    }
}

// Looser than TopWindowHasKeyboardFocus: it accepts dialogs only, but does not ask whether the
// window or its child is visible or whether the child reports the focus itself.
bool IsTextInputFocused()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    CHUDWindow* focus = screen ? screen->GetFocusWindow() : nullptr;
    if (!focus || focus->GetType() != kHUDTypeDialog)
        return false;
    // Every window of type 9 is a dialog, and so a container.
    CHUDWindow* child = static_cast<CHUDContainer*>(focus)->GetFocusChild();
    return child && IsTextEntryKind(child->GetType());
}

bool TopWindowHasKeyboardFocus()
{
    // The keyboard belongs to the HUD while a text entry of its focused
    // window holds the focus: what is typed there is text, not game keys.
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    CHUDWindow* focus = screen ? screen->GetFocusWindow() : nullptr;
    // The type test must precede the cast below, which is valid only for containers.
    if (!focus || !focus->IsVisible() || (focus->GetType() != kHUDTypeDialog && focus->GetType() != kHUDTypeContainer))
        return false;
    CHUDWindow* child = static_cast<CHUDContainer*>(focus)->GetFocusChild();
    return child && child->IsVisible() && child->GetFocus() && IsTextEntryKind(child->GetType());
}

// True tells the dispatcher that the key is used up. Several branches act and still return false,
// such as the shortcut keys, Tab and the pet commands, which leaves the key unconsumed.
bool RunHotkey(bool modifier, uint32_t key)
{
    // Comes before the playing test, which would otherwise turn this escape away on the login
    // screen.
    if (key == VK_ESCAPE && GetActiveScreenKey() == kScreenLogin) {
        if (ILoginScreenService* screens = GetLoginScreenService())
            screens->ConfirmLeaveCharacterSelection();
        return true;
    }
    if (!g_pGameStatusSpec || !g_pGameStatusSpec->IsPlaying())
        return false;
    // Digits, F1 to F12, plus and minus all go to the shortcut bar by key code; the modifier makes
    // no difference to them.
    if ((key >= '0' && key <= '9') || (key >= VK_F1 && key <= VK_F12) || key == VK_OEM_PLUS ||
        key == VK_OEM_MINUS) {
        if (ISkillWindowService* skills = GetSkillWindowService())
            skills->UseShortcutKey(key);
        RefreshHover();
        return false;
    }
    switch (key) {
    case VK_TAB:
        // A target id of 0, or an id whose object is not in the registry, skips the click.
        if (const uint64_t target = GetSpecialFXService()->PickNextTarget())
            if (HOBJECT next = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(target) : nullptr)
                HandleObjectClick(next);
        RefreshHover();
        return false;
    case VK_RETURN:
        if (IChatService* chat = GetChatService())
            chat->OpenInput();
        RefreshHover();
        return true;
    case VK_ESCAPE: {
        const bool used = EscapeInWorld();
        RefreshHover();
        return used;
    }
    // Both keys are claimed without opening anything; only the hover is refreshed.
    case 'P':
    case 'V':
        RefreshHover();
        return true;
    case 'A':
        // A plain A is left unconsumed, since the same key is also bound to command 7; only with
        // the modifier does it act here.
        if (!modifier)
            return false;
        if (ISkillWindowService* skills = GetSkillWindowService())
            skills->CyclePkMode();
        return true;
    case 'B':
        if (IItemWindowService* items = GetItemWindowService())
            Toggle(items->GetBagWindow());
        RefreshHover();
        return true;
    case 'C':
        if (IPropertyWindowService* property = GetPropertyWindowService())
            Toggle(property->GetPropertyWindow());
        RefreshHover();
        return true;
    case 'F':
    case 'G':
    case 'H':
        if (IPlayerPanelService* panels = GetPlayerPanelService())
            panels->UsePetCommand(key == 'F' ? 1 : key == 'G' ? 2 : 3);
        RefreshHover();
        return false;
    case 'K':
        if (ISkillWindowService* skills = GetSkillWindowService())
            skills->ToggleSkillBook();
        RefreshHover();
        return true;
    case 'L':
        if (IQuestWindowService* quests = GetQuestWindowService())
            Toggle(quests->GetQuestLogWindow());
        RefreshHover();
        return true;
    case 'M':
        // With the modifier, M swaps between the current and the empty screen; without it, M turns
        // the big map on or off.
        if (modifier)
            ToggleHudSplitStyle();
        else if (IMapWindowService* maps = GetMapWindowService())
            maps->ShowBigMap(!maps->IsBigMapShown(), nullptr);
        RefreshHover();
        return true;
    case 'N':
        // The key shows or hides the window of that name on any screen. No
        // screen of this client makes one (the NPC spawn table it would show
        // is loaded by no table set): the key finds nothing and only
        // refreshes the hover.
        Toggle(GetWindowManager()->FindWindowByName("DlgNpcSpawn"));
        RefreshHover();
        return true;
    case 'O':
        if (ISocialWindowService* social = GetSocialWindowService())
            Toggle(social->GetSocialWindow());
        RefreshHover();
        return true;
    case 'Q':
        if (ITalismanWindowService* talismans = GetTalismanWindowService())
            talismans->ActivateTalismanXp();
        RefreshHover();
        return true;
    case 'R':
        if (IChatService* chat = GetChatService())
            chat->ReplyToPrivatePartner();
        RefreshHover();
        return true;
    case 'T':
        if (ISkillWindowService* skills = GetSkillWindowService())
            skills->ToggleRide();
        RefreshHover();
        return true;
    case 'X':
        if (IPartnerWindowService* partner = GetPartnerWindowService())
            Toggle(partner->GetPartnerWindow());
        RefreshHover();
        return true;
    case 'Y':
        if (IPlayerPanelService* panels = GetPlayerPanelService())
            Toggle(panels->GetActionWindow());
        RefreshHover();
        return true;
    case 'Z':
        // Handled before the buff test, so the modifier with Z still switches automatic fighting
        // while the buff keeps the mall window shut.
        if (modifier) {
            if (IPropertyWindowService* property = GetPropertyWindowService())
                property->SetAutoFight(!property->IsAutoFighting());
            return true;
        }
        // Returns false, so a Z blocked by the buff is not counted as consumed.
        if (IsPlayerBuffActive(kBuffNoMall))
            return false;
        if (IMallWindowService* mall = GetMallWindowService())
            Toggle(mall->GetMallWindow());
        RefreshHover();
        return true;
    case VK_OEM_3:
        if (ISystemOptionService* options = GetSystemOptionService())
            options->QuickEffectSwitch();
        RefreshHover();
        return true;
    default:
        return false;
    }
}
