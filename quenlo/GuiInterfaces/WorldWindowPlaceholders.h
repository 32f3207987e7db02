// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the currency exchange and the mission map (by
// the script functions, through Instance()), the bag's item actions and the
// item password (by the bag), the direct-mall panel (by the side-panel manager), and the PvP
// revenge list, the duel window and the gang's post names (by the chat
// manager). Plain
// dialogs that their layouts fill; the
// operations record their calls.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "HUDDialog.h"

class CHUDSlot;

// PLACEHOLDER: replaced by the bag item actions ("Item windows"): the right
// click of a bag slot, recorded as {slot, from code}.
inline std::vector<std::pair<CHUDSlot*, bool>>& BagSlotActions()
{
    static std::vector<std::pair<CHUDSlot*, bool>> actions;
    return actions;
}
inline void OnBagSlotAction(CHUDSlot* slot, bool fromCode)
{
    BagSlotActions().push_back({slot, fromCode});
}

// The item password dialog ("Item windows"): modes 1 set, 3 check.
constexpr int32_t kItemPasswordModeSet = 1;
constexpr int32_t kItemPasswordModeCheck = 3;
class DlgItemPassword;
inline DlgItemPassword* g_pDlgItemPassword = nullptr;
class DlgItemPassword : public CHUDDialog {
public:
    DlgItemPassword() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgItemPassword = this; }
    ~DlgItemPassword() override
    {
        if (g_pDlgItemPassword == this)
            g_pDlgItemPassword = nullptr;
    }
    using CHUDDialog::Show;
    // PLACEHOLDER: the item waiting for the lock; recorded.
    void SetTarget(uint32_t templateId, CHUDSlot* slot)
    {
        m_nTargetTemplate = templateId;
        m_pTargetSlot = slot;
    }
    // PLACEHOLDER: opens in a mode; recorded.
    void Show(int32_t mode) { m_Modes.push_back(mode); }
    uint32_t m_nTargetTemplate = 0;
    CHUDSlot* m_pTargetSlot = nullptr;
    std::vector<int32_t> m_Modes;
};

// PLACEHOLDER: replaced by the item alteration window ("Item windows"):
// whether it is shown; none yet.
inline bool& ItemAlterationShown()
{
    static bool shown = false;
    return shown;
}
inline bool IsItemAlterationShown()
{
    return ItemAlterationShown();
}

// The property window's equipment panel ("Property window"): it continues
// a pending move into the item alteration window with a bag slot.
class PanelPropertyEquipment;
inline PanelPropertyEquipment* g_pPanelPropertyEquipment = nullptr;
class PanelPropertyEquipment : public CHUDDialog {
public:
    PanelPropertyEquipment() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pPanelPropertyEquipment = this; }
    ~PanelPropertyEquipment() override
    {
        if (g_pPanelPropertyEquipment == this)
            g_pPanelPropertyEquipment = nullptr;
    }
    // PLACEHOLDER: recorded.
    void ContinuePendingMove(CHUDSlot* slot) { m_Moves.push_back(slot); }
    std::vector<CHUDSlot*> m_Moves;
};

// The talisman shortcut bar ("Talisman and partner windows").
class DlgTrumpShortcutBar;
inline DlgTrumpShortcutBar* g_pDlgTrumpShortcutBar = nullptr;
class DlgTrumpShortcutBar : public CHUDDialog {
public:
    DlgTrumpShortcutBar() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgTrumpShortcutBar = this; }
    ~DlgTrumpShortcutBar() override
    {
        if (g_pDlgTrumpShortcutBar == this)
            g_pDlgTrumpShortcutBar = nullptr;
    }
    // PLACEHOLDER: whether the talisman of the key stands on the bar; the
    // keys a test puts there.
    bool HasTalisman(const char* key) const
    {
        for (const std::string& k : m_Keys)
            if (key && k == key)
                return true;
        return false;
    }
    std::vector<std::string> m_Keys;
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
