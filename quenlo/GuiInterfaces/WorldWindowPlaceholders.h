// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the currency exchange and the mission map (by
// the script functions, through Instance()), the bag (by the talisman
// charging), the direct-mall panel (by the side-panel manager), and the PvP
// revenge list, the duel window and the gang's post names (by the chat
// manager), the target frame, the quick mount, the sociality window and the
// use of a bag item (by the action panel and the teleport records). Plain
// dialogs that their layouts fill; the
// operations record their calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HUDDialog.h"
#include "InlMsg.h"
#include "ShellMessages.h"

// The bag window: a locked slot cannot be used while a box asks about it.
class DlgPackage;
inline DlgPackage* g_pDlgPackage = nullptr;
class DlgPackage : public CHUDDialog {
public:
    DlgPackage() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgPackage = this; }
    ~DlgPackage() override
    {
        if (g_pDlgPackage == this)
            g_pDlgPackage = nullptr;
    }
    // PLACEHOLDER: locks and unlocks a slot of a container; recorded as
    // +slot and -slot.
    void LockItem(uint32_t container, int32_t slot)
    {
        (void)container;
        m_Locks.push_back(slot + 1);
    }
    void UnlockItem(uint32_t container, int32_t slot)
    {
        (void)container;
        m_Locks.push_back(-(slot + 1));
    }
    std::vector<int32_t> m_Locks;
};

// The direct-mall panel docked to a window: the GUI name it serves.
class DlgDirectMall : public CHUDDialog {
public:
    DlgDirectMall() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    void SetKey(const std::string& key) { m_strKey = key; }
    const std::string& GetKey() const { return m_strKey; }
    // PLACEHOLDER: fills the panel with its GUI name's goods and shows it;
    // here it only shows it and counts.
    void Refresh()
    {
        ++m_nRefreshes;
        Show(true);
    }
    std::string m_strKey;
    int32_t m_nRefreshes = 0;
};

// The currency exchange window.
class DlgCurrencyExchange : public CHUDDialog {
public:
    DlgCurrencyExchange() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgCurrencyExchange() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static DlgCurrencyExchange*& Instance()
    {
        static DlgCurrencyExchange* window = nullptr;
        return window;
    }
    // PLACEHOLDER: asks for confirmation, then sends the gold exchange.
    void ExchangeGold() { ++m_nGoldExchanges; }
    // PLACEHOLDER: the same for the gold tickets.
    void ExchangeGoldTicket() { ++m_nTicketExchanges; }
    int32_t m_nGoldExchanges = 0;
    int32_t m_nTicketExchanges = 0;
};

// The mission map window, the big-map window of the client's window table.
class DlgMissionMap : public CHUDDialog {
public:
    DlgMissionMap() : CHUDDialog(nullptr, -1, HUD_RECT()) { Instance() = this; }
    ~DlgMissionMap() override
    {
        if (Instance() == this)
            Instance() = nullptr;
    }
    static DlgMissionMap*& Instance()
    {
        static DlgMissionMap* window = nullptr;
        return window;
    }
    // PLACEHOLDER: shows the map with the id.
    void ShowMap(uint32_t mapId) { m_ShownMaps.push_back(mapId); }
    std::vector<uint32_t> m_ShownMaps;
};

// The PvP revenge list ("Invitations, team frames, revenge list and the
// sociality window").
class DlgPVPRevenge;
inline DlgPVPRevenge* g_pDlgPVPRevenge = nullptr;
class DlgPVPRevenge : public CHUDDialog {
public:
    DlgPVPRevenge() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgPVPRevenge = this; }
    ~DlgPVPRevenge() override
    {
        if (g_pDlgPVPRevenge == this)
            g_pDlgPVPRevenge = nullptr;
    }
    // PLACEHOLDER: runs the transport of the row with that key; recorded.
    void TransportByKey(int32_t key) { m_Transports.push_back(key); }
    std::vector<int32_t> m_Transports;
};

// The duel window ("Guild battles, arena, duel and PvP gauge windows"): the
// opponent's character id (low 32 bits), set before a duel request goes.
class DlgPeaceDuel;
inline DlgPeaceDuel* g_pDlgPeaceDuel = nullptr;
class DlgPeaceDuel : public CHUDDialog {
public:
    DlgPeaceDuel() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgPeaceDuel = this; }
    ~DlgPeaceDuel() override
    {
        if (g_pDlgPeaceDuel == this)
            g_pDlgPeaceDuel = nullptr;
    }
    uint32_t m_nOpponentId = 0;
};

// PLACEHOLDER: the gang's name for a post ("Gang windows"); empty until the
// gang window exists.
inline std::u16string GetGangPostName(int32_t post)
{
    (void)post;
    return std::u16string();
}

// PLACEHOLDER: the target frame ("Skill windows"): the selected target's id
// and name; set by tests until the frame exists.
class DlgTarget;
inline DlgTarget* g_pDlgTarget = nullptr;
class DlgTarget : public CHUDDialog {
public:
    DlgTarget() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgTarget = this; }
    ~DlgTarget() override
    {
        if (g_pDlgTarget == this)
            g_pDlgTarget = nullptr;
    }
    // 0 and the empty name without a frame or a target.
    static uint64_t GetTargetId() { return g_pDlgTarget ? g_pDlgTarget->m_nTargetId : 0; }
    static std::string GetTargetName() { return g_pDlgTarget ? g_pDlgTarget->m_strTargetName : std::string(); }
    uint64_t m_nTargetId = 0;
    std::string m_strTargetName;
};

// PLACEHOLDER: the quick mount slot ("Skill windows"): rides the mount in
// its slot; recorded.
class DlgFastRide;
inline DlgFastRide* g_pDlgFastRide = nullptr;
class DlgFastRide : public CHUDDialog {
public:
    DlgFastRide() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgFastRide = this; }
    ~DlgFastRide() override
    {
        if (g_pDlgFastRide == this)
            g_pDlgFastRide = nullptr;
    }
    void RideSlotMount() { ++m_nRides; }
    int32_t m_nRides = 0;
};

// PLACEHOLDER: the sociality window ("Invitations, team frames, revenge
// list and the sociality window"): a society action for a name; recorded.
class DlgSociality;
inline DlgSociality* g_pDlgSociality = nullptr;
class DlgSociality : public CHUDDialog {
public:
    DlgSociality() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgSociality = this; }
    ~DlgSociality() override
    {
        if (g_pDlgSociality == this)
            g_pDlgSociality = nullptr;
    }
    void SocietyAction(int32_t type, const std::string& name) { m_Actions.push_back({type, name}); }
    std::vector<std::pair<int32_t, std::string>> m_Actions;
};

// PLACEHOLDER: the item windows' use of a bag item ("Item windows"):
// {6, INLMSG_C2D_USEITEM, container, slot, a, b}.
inline void UseItem(uint32_t container, uint32_t slot, uint32_t a, uint32_t b)
{
    CShellRequest(INLMSG_C2D_USEITEM).U32(container).U32(slot).U32(a).U32(b).ToServer(0);
}
