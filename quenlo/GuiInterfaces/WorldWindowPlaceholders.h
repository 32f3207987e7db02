// PLACEHOLDERS, under their real names, for world windows built later that
// other code already reaches: the equipment star level and its tip, the
// property window's assistant tab and noble tab, the talisman shortcut bar,
// the mall buy window, the digit roller, the direct-mall panel, the currency exchange and the mission map
// (by the script functions, through Instance()), the PvP revenge list, the
// duel window and the gang's post names (by the chat manager), the NPC shop
// and the sociality window, and the switches the option pages set in
// windows not built yet. Plain dialogs that their layouts fill; the
// operations record their calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DlgProperty.h"
#include "HUDDialog.h"
#include "HUDPanel.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "ShellMessages.h"
#include "SystemMessage.h"

class CHUDSlot;
class CSlotObject;

// PLACEHOLDER: replaced by the item windows' equipment star level ("Item
// windows"): the two star values of the worn equipment; here the values a
// test sets, both 0 by default.
inline std::pair<int32_t, int32_t>& EquipStarLevels()
{
    static std::pair<int32_t, int32_t> levels;
    return levels;
}
inline void GetEquipStarLevel(int32_t& first, int32_t& level)
{
    first = EquipStarLevels().first;
    level = EquipStarLevels().second;
}
// PLACEHOLDER: replaced by the tip builders' star tip ("Tooltips"): the two
// values as text.
inline std::u16string BuildEquipStarTip(int32_t first, int32_t level)
{
    std::u16string text;
    for (int32_t value : {first, level}) {
        if (!text.empty())
            text += u'/';
        for (char c : std::to_string(value))
            text += char16_t(c);
    }
    return text;
}

// PLACEHOLDER: replaced by the property window's assistant tab
// ("DlgProperty_Assistant.xml", PanelPropertyAssistant of the property
// window's assistant): what the property dialog forwards to it. Keeps the
// running state and records the calls.
class CSlotObject;
class PanelPropertyAssistant : public CHUDPanel {
public:
    explicit PanelPropertyAssistant(CHUDDialog* parent) : CHUDPanel(parent) {}
    // Stopping stops locally, then asks the server {6, INLMSG_AUTOFIGHT_REQUEST, 1};
    // starting only asks {.., 0}.
    void SetAutoFight(bool on)
    {
        if (!on)
            m_bAutoFighting = false;
        SendAutoFightRequest(on ? 0 : 1);
    }
    bool IsAutoFighting() const { return m_bAutoFighting; }
    void CastManual(int32_t spell) { m_ManualCasts.push_back(spell); }
    void SetSpellSlot(int32_t index, CSlotObject* object) { m_SpellSlots.push_back({index, object}); }
    void SetRecoverItem(const ITEM_INSTANCE* item, int32_t row) { m_RecoverItems.push_back({item, row}); }
    bool UsesRecoverItem(uint32_t templateId) const
    {
        for (uint32_t id : m_RecoverTemplates)
            if (id == templateId)
                return true;
        return false;
    }
    void LoadBattleSettings() { ++m_nBattleLoads; }
    void SaveBattleSettings() { ++m_nBattleSaves; }
    void SendChangedSettings() { ++m_nSettingSends; }
    // The per-frame step of recovery and battle.
    void UpdateAssist() { ++m_nUpdates; }

    void SendAutoFightRequest(uint32_t stop)
    {
        CShellRequest(uint32_t(INLMSG_AUTOFIGHT_REQUEST)).U32(stop).ToServer();
    }

    bool m_bAutoFighting = false;
    std::vector<int32_t> m_ManualCasts;
    std::vector<std::pair<int32_t, CSlotObject*>> m_SpellSlots;
    std::vector<std::pair<const ITEM_INSTANCE*, int32_t>> m_RecoverItems;
    std::vector<uint32_t> m_RecoverTemplates;
    int32_t m_nBattleLoads = 0, m_nBattleSaves = 0, m_nSettingSends = 0, m_nUpdates = 0;
};

// The talisman shortcut bar ("Talisman and partner windows"): the skill
// book and the spell cooldowns ask it to show its slots again; the talisman
// charging asks whether a talisman stands on it.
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
    // PLACEHOLDER: refreshes its slots; counted.
    void RefreshSlots() { ++m_nRefreshes; }
    // PLACEHOLDER: builds the tooltips of its hovered slots again after a
    // spell cooldown; counted.
    void RefreshHoveredTips() { ++m_nTipRefreshes; }
    std::vector<std::string> m_Keys;
    int32_t m_nRefreshes = 0;
    int32_t m_nTipRefreshes = 0;
};

// The mall buy window ("Stall, mall and mail windows"): while its allow
// byte is 0 it refuses to buy (system message 389).
class MallBuyGui;
inline MallBuyGui* g_pMallBuyGui = nullptr;
class MallBuyGui : public CHUDDialog {
public:
    MallBuyGui() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pMallBuyGui = this; }
    ~MallBuyGui() override
    {
        if (g_pMallBuyGui == this)
            g_pMallBuyGui = nullptr;
    }
    // PLACEHOLDER: replaced by the mall buy window; sets the byte that
    // allows buying.
    void SetBuyAllowed(uint8_t allowed) { m_bBuyAllowed = allowed; }
    uint8_t m_bBuyAllowed = 1;
};

// PLACEHOLDER: replaced by the digit roller picture ("Map, player panel and
// option windows"): a panel of three digit pictures that counts up to its
// target. Keeps the last target and the step time its owner set.
class PnlRollerPicture : public CHUDPanel {
public:
    explicit PnlRollerPicture(CHUDDialog* parent) : CHUDPanel(parent) {}
    void SetTarget(int32_t value) { m_nTarget = value; }
    int32_t m_nTarget = 0;
    float m_fStepTime = 0.02f;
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
    // PLACEHOLDER: opens the property window on the noble tab.
    static void OpenNobleTab()
    {
        if (g_pDlgProperty)
            g_pDlgProperty->ShowTab(DlgProperty::TAB_NOBLE);
    }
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
    // PLACEHOLDER: marks the first goods entry of the template as
    // recommended; recorded.
    void MarkRecommended(uint32_t templateId) { m_Marked.push_back(templateId); }
    // PLACEHOLDER: hides every mark; recorded as a 0.
    void ClearMarks() { m_Marked.push_back(0); }
    std::string m_strKey;
    int32_t m_nRefreshes = 0;
    std::vector<uint32_t> m_Marked;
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

// The NPC shop ("Shop and trade windows"): whether it buys items now, and
// the repair item it remembers.
class DlgNpcShop;
inline DlgNpcShop* g_pDlgNpcShop = nullptr;
class DlgNpcShop : public CHUDDialog {
public:
    DlgNpcShop() : CHUDDialog(nullptr, -1, HUD_RECT()) { g_pDlgNpcShop = this; }
    ~DlgNpcShop() override
    {
        if (g_pDlgNpcShop == this)
            g_pDlgNpcShop = nullptr;
    }
    // PLACEHOLDER: whether the shop takes items to sell; set by a test.
    bool IsSelling() const { return m_bSelling; }
    // PLACEHOLDER: the repair request for the item, with flag 1 (the item's
    // key remembered) when no auto fight runs.
    void UseRepairItem(const ITEM_INSTANCE* item, bool autoFighting)
    {
        if (!item)
            return;
        SendRepairItem(item, autoFighting ? 0 : 1);
        if (!autoFighting)
            m_strRepairKey.assign(item->szGuid, strnlen(item->szGuid, sizeof(item->szGuid)));
    }
    bool m_bSelling = true;
    std::string m_strRepairKey;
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


// PLACEHOLDERS for what the option pages switch in windows built later;
// each records the last value. Replaced by the middle prompt state labels
// (DlgMiddlePromptState::SetHideMode), the equipment comparison tooltip
// (DlgEquipCompare's power flag), the talisman shortcut bar
// (DlgTrumpShortcutBar's automatic XP), the invitation manager (DlgInvite's
// three flags) and the team frames (TeamGuiProxy's team-bubble flag).
struct OptionSwitchRecord {
    int32_t nHideMode = -1;
    int32_t nShowPower = -1;
    int32_t nAutoActiveXP = -1;
    int32_t nRejectTeam = -1, nRejectTrade = -1, nAutoAcceptTeam = -1;
    int32_t nTeamBubbles = -1;
};
inline OptionSwitchRecord& OptionSwitches()
{
    static OptionSwitchRecord record;
    return record;
}
inline void SetMiddlePromptHideMode(int32_t mode)
{
    OptionSwitches().nHideMode = mode;
}
inline void SetEquipCompareShowPower(bool on)
{
    OptionSwitches().nShowPower = on;
}
inline void SetTalismanAutoActiveXP(bool on)
{
    OptionSwitches().nAutoActiveXP = on;
}
inline void SetInviteOptions(bool rejectTeam, bool rejectTrade, bool autoAcceptTeam)
{
    OptionSwitches().nRejectTeam = rejectTeam;
    OptionSwitches().nRejectTrade = rejectTrade;
    OptionSwitches().nAutoAcceptTeam = autoAcceptTeam;
}
inline void SetTeamBubbles(bool on)
{
    OptionSwitches().nTeamBubbles = on;
}
