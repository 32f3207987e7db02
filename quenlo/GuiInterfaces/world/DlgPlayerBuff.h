// The local player's buff bar on the world screen: three rows of twelve
// icon slots (buffs, debuffs and permanent buffs) with their countdowns, and
// the five gathering buttons of the area the player stands in. One
// instance, made with the world screen; the guide system finds a buff's
// slot through g_pDlgPlayerBuff.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CBuffInfo;
class CHUDButton;
class CHUDSlot;
class CHUDTimerLabel;
class IMessageReader;
struct BuffTemplate;

class DlgPlayerBuff;
inline DlgPlayerBuff* g_pDlgPlayerBuff = nullptr;

class DlgPlayerBuff : public CHUDDialog {
public:
    enum EBuffRow : int32_t { kRowBuff = 0, kRowDebuff = 1, kRowPermanent = 2, kRowCount = 3 };
    static constexpr int32_t kSlotsPerRow = 12;
    static constexpr int32_t kGatherButtons = 5;
    // The spells the gathering buttons cast, mining to silver.
    static constexpr uint32_t kGatherSpells[kGatherButtons] = {102057, 102058, 102059, 102060, 102061};

    DlgPlayerBuff();
    ~DlgPlayerBuff() override;
    int OnInitDialog() override;

    // The row of a buff template: debuffs by type 1, permanent ones last
    // for ever and can be cancelled, the rest are buffs.
    static EBuffRow RowOf(const BuffTemplate& buff);
    // The slot showing the buff (its row, a buff object of that id); null.
    CHUDSlot* FindBuffSlot(const CBuffInfo* buff) const;
    // Empties every slot and hides every countdown.
    void ClearSlots();
    // Clears, then shows the player's buffs in list order.
    void Rebuild();
    // Shows gathering button 0-4 alone; any other index hides them all.
    void SelectGatherButton(int32_t index);
    // Enables the current button when its spell is in the spell book.
    void RefreshGatherButton();
    int32_t GetGatherButton() const { return m_nGather; }

    CHUDSlot* GetSlot(int32_t row, int32_t index) const;
    CHUDTimerLabel* GetCountdown(int32_t row, int32_t index) const;
    CHUDButton* GetGatherButtonControl(int32_t index) const;

private:
    void ShowBuff(const CBuffInfo& buff, uint64_t owner);
    static void RequestClearBuffs();
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnSpellBook(uint32_t eventId, IMessageReader* reader);
    uint32_t OnBuffs(uint32_t eventId, IMessageReader* reader);
    uint32_t OnArea(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pSlots[kRowCount][kSlotsPerRow] = {};
    CHUDWindow* m_pCountdowns[kRowCount][kSlotsPerRow] = {};
    CHUDWindow* m_pGather[kGatherButtons] = {};
    int32_t m_nGather = kGatherButtons;
};
