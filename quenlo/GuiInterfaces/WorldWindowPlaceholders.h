// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the currency exchange and the mission map (by
// the script functions, through Instance()), the bag (by the talisman
// charging), the direct-mall panel (by the side-panel manager), and the PvP
// revenge list, the duel window and the gang's post names (by the chat
// manager). Plain
// dialogs that their layouts fill; the
// operations record their calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "ItemDAO.h"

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
    // PLACEHOLDER: uses a bag item as a right click on it would; recorded,
    // true unless a test refuses.
    bool UseBagItem(const ITEM_INSTANCE* item)
    {
        m_UsedItems.push_back(item);
        return m_bUseSucceeds;
    }
    std::vector<const ITEM_INSTANCE*> m_UsedItems;
    bool m_bUseSucceeds = true;
};

// PLACEHOLDER: replaced by the skill book ("Skill windows"). The book owns
// the one spell slot object of each spell node; the other windows show
// that object. Here the objects are those a test gives it.
class CSlotObject;
class DlgSpell;
inline DlgSpell* g_pDlgSpell = nullptr;
class DlgSpell : public CHUDDialog {
public:
    DlgSpell() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgSpell = this; }
    ~DlgSpell() override
    {
        if (g_pDlgSpell == this)
            g_pDlgSpell = nullptr;
    }
    CSlotObject* FindSpellSlot(int32_t nodeId)
    {
        auto it = m_Objects.find(nodeId);
        return it == m_Objects.end() ? nullptr : it->second;
    }
    std::map<int32_t, CSlotObject*> m_Objects;
};

// PLACEHOLDER: replaced by the talisman shortcut bar ("Talisman and partner
// windows"): the tooltips of its hovered slots are built again after a
// spell cooldown; counted.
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
    void RefreshHoveredTips() { ++m_nTipRefreshes; }
    int32_t m_nTipRefreshes = 0;
};

// PLACEHOLDER: replaced by the property window's noble tab
// ("DlgProperty_PanelVip", "Property window"): the slot object of a noble
// privilege action; the objects a test gives it.
class PnlPropNoble;
inline PnlPropNoble* g_pPnlPropNoble = nullptr;
class PnlPropNoble {
public:
    CSlotObject* FindActionObject(uint32_t actionId)
    {
        auto it = m_Objects.find(actionId);
        return it == m_Objects.end() ? nullptr : it->second;
    }
    std::map<uint32_t, CSlotObject*> m_Objects;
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
