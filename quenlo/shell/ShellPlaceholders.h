// PLACEHOLDERS, under their real names, for what the client shell calls of
// the windows and services built above it; each does the least its callers
// rely on, and the few that keep state keep what the shell's own rules read
// back. Still standing in, each under the work that replaces it:
// - "World HUD and framework windows": CHUDModelPicture, HeadGUIMgr,
//   DlgIntonate, DlgSystem, DlgSystemPrompt, DlgPlayerHint, TeamMemberPanel,
//   the partner sign-on (QothLoginInterfaceTable, g_pDlgPellixLogin,
//   FilterPartnerLoginMessage);
// - "Client effects": PlayInterfaceFX;
// - "Chat windows": CChatMgr;
// - "Skill windows": the skill book's hotkey window, the shortcut bar's
//   cast (CastAttackSpell, UseMainShortcutSlot), the target frame
//   (HasCurrentTarget) and the quick mount (ToggleRide);
// - "Property window": DlgProperty, its hotkey window and auto battle;
// - "Talisman and partner windows": the talisman bar (ActivateTalismanBar)
//   and the partner hotkey window;
// - "Stall, mall and mail windows": DlgStallHost, CMallGuiProxy and the
//   mall's hotkey window;
// - "Shop and trade windows": DlgP2PTrade;
// - "Invitations, team frames, revenge list and the sociality window":
//   SendSocietyAction, RequestViewPlayer and the social hotkey window;
// - "Guild battles, arena, duel and PvP gauge windows, instance queue and
//   friend presents": DlgFriendLargess, TogglePlayerKillMode;
// - "Guide book and reward windows" and "Quest and guide windows":
//   CGuideSystem, InitGuideSystem, MissionGuiProxy, MissionTrackGuiProxy
//   and the quest log's hotkey window;
// - "Option windows and player panels": CSystemSettings, the pet bar
//   (UsePetCommand), the action window and the quick effect switch
//   (QuickEffectSwitch);
// - "Map windows": CMapMgr and the map's hotkey window.
// The attack spell of a double click (GetPreferredAttackSpell) is the mouse
// input's own choice between the spell spec's preferred and fallback
// entries; no window replaces it, and it is still to be built.
// The widget toolkit is the real one; the GUI root is reached through
// ClientGuiHooks.h. The stand-in dialogs are real toolkit dialogs: a screen
// they are added to owns them, and each clears its global pointer when it
// is deleted.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CameraMgr.h"
#include "ConsoleCommands.h"
#include "HUDDialog.h"
#include "KeyInput.h"
#include "MouseInput.h"
#include "WindowHook.h"
#include "kyvwin.h"
#include "ltbasedefs.h"

class IMessageReader;
class ILTClient;
class UserProfile;
struct MapData;

// ===========================================================================
// Screens, login and GUI framework
// ===========================================================================

// The registered 3-D model previews.
class CHUDModelPicture {
public:
    static void RenderRegistered(float frameTime) { (void)frameTime; }
    static void DropObject(HOBJECT object) { (void)object; }
    static void ReleaseDeviceResources() {}
    static void RestoreDeviceResources() {}
    // LeaveWorld resets every registered model view.
    static void ResetAll() {}
};

// The casting bar; reachable through its global pointer while it exists.
class DlgIntonate;
inline DlgIntonate* g_pDlgIntonate = nullptr;
class DlgIntonate : public CHUDDialog {
public:
    DlgIntonate() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgIntonate = this; }
    ~DlgIntonate() override
    {
        if (g_pDlgIntonate == this)
            g_pDlgIntonate = nullptr;
    }
    void CancelCast() { ++m_nCancels; }
    int m_nCancels = 0;
};

// The in-game system menu.
class DlgSystem;
inline DlgSystem* g_pDlgSystem = nullptr;
class DlgSystem : public CHUDDialog {
public:
    DlgSystem() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgSystem = this; }
    ~DlgSystem() override
    {
        if (g_pDlgSystem == this)
            g_pDlgSystem = nullptr;
    }
    // Whether the close request is intercepted.
    uint32_t OnCloseRequest(uint32_t value)
    {
        (void)value;
        return 1;
    }
};

class HeadGUIMgr {
public:
    static HeadGUIMgr* GetInstance()
    {
        static HeadGUIMgr manager;
        return &manager;
    }
    // The GUI root's start of the name plates; nonzero on success.
    static bool Init() { return true; }
    void Update() {}
    void DrawNamePlates() {}
    // The value of the world properties.
    void SetWorldValue(float value) { m_fWorldValue = value; }
    // The entry of the object under the mouse.
    void SetHighlighted(HOBJECT object) { m_hHighlighted = object; }
    HOBJECT m_hHighlighted = nullptr;
    void Shutdown() {}
    float m_fWorldValue = 0.0f;
};

// The party member panel; null while it does not exist.
class TeamMemberPanel {
public:
    void RefreshEntries() {}
    void Reset() {}
};
inline TeamMemberPanel* g_pTeamMemberPanel = nullptr;

// Plays a screen-space client effect by name at a preset place.
inline void PlayInterfaceFX(const char* effectName, int32_t mode, float value)
{
    (void)effectName;
    (void)mode;
    (void)value;
}

// The partner sign-on library's interface table and its window; null while
// the library is not loaded.
struct QothLoginInterfaceTable {
    void (*OnDeviceLost)() = nullptr;
    void (*RenderOverlay)() = nullptr;
    void (*SetDevice)(const void* presentationParameters) = nullptr;
};
inline QothLoginInterfaceTable* g_pQothLoginInterfaceTable = nullptr;
inline CHUDWindow* g_pDlgPellixLogin = nullptr;

// PLACEHOLDER: the other hotkey actions of the character, chat, map and
// option windows.
inline void UseMainShortcutSlot(uint32_t key)
{
    (void)key;
}
inline void TogglePlayerKillMode() {}
inline void UsePetCommand(int32_t command)
{
    (void)command;
}
inline void ActivateTalismanBar() {}
inline void ToggleRide() {}
inline void QuickEffectSwitch() {}
// The target window's current target (DlgTarget).
inline bool HasCurrentTarget()
{
    return false;
}

// PLACEHOLDER: the social windows' requests (a society action on a named
// player, and the view of a player's equipment); recorded.
struct SocietyRequestRecord {
    int32_t nAction = 0;
    std::string strName;
};
inline std::vector<SocietyRequestRecord>& SocietyRequests()
{
    static std::vector<SocietyRequestRecord> requests;
    return requests;
}
inline void SendSocietyAction(int32_t action, const char* name, int32_t value, const char* text)
{
    (void)value;
    (void)text;
    SocietyRequests().push_back({action, name ? name : ""});
}
inline void RequestViewPlayer(const char* name)
{
    SocietyRequests().push_back({-1, name ? name : ""});
}

// PLACEHOLDER: the attack spell of the spell spec and the shortcut bar's
// cast.
inline int32_t GetPreferredAttackSpell()
{
    return -1;
}
inline bool CastAttackSpell(int32_t spell)
{
    (void)spell;
    return false;
}

// The player hint window; shows the id of what the mouse is over.
class DlgPlayerHint;
inline DlgPlayerHint* g_pDlgPlayerHint = nullptr;
class DlgPlayerHint : public CHUDDialog {
public:
    DlgPlayerHint() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgPlayerHint = this; }
    ~DlgPlayerHint() override
    {
        if (g_pDlgPlayerHint == this)
            g_pDlgPlayerHint = nullptr;
    }
    void ShowHoverId(uint64_t id) { m_nHoverId = id; }
    uint64_t m_nHoverId = 0;
};

// PLACEHOLDER: the partner sign-on library's message filter.
inline void FilterPartnerLoginMessage(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
}
