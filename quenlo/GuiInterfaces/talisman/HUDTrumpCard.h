// CHUDTrumpCard: one talisman shown as a card (picture, grade stars,
// attack type, name, level, attack, three spells, description, tips and the
// item icon) with two buttons that raise its level. The synthesis panels
// hold a main and a sub card each; the card checks whether a dropped
// talisman may go into it and reports an accepted drop (event 1027) and a
// right click (event 1026) to its owner, who decides what the card shows.
// Built only by its control factory ("HUDTrumpCard") from "DlgTrumpCard.xml".
#pragma once

#include <cstdint>
#include <string>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDLabel;
class CHUDSlot;
class CHUDTips;
struct HUD_CONTROL_DESC;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

constexpr int32_t kHUDTypeTrumpCard = 50;
// The card's events.
constexpr int32_t kTrumpCardEventRightClick = 1026;
constexpr int32_t kTrumpCardEventDropped = 1027;

// The level a synthesis kind raises a talisman to (0 innate and 2 avatar:
// 40, 1 spell: 50, else 0).
int32_t GetTrumpLevelCap(int32_t kind);

class CHUDTrumpCard : public CHUDPanel {
public:
    static constexpr int32_t kStars = 9;
    static constexpr int32_t kSpells = 3;
    static constexpr int32_t kEmptyPicture = 1014;
    enum ERole : int32_t { ROLE_NONE = 0, ROLE_MAIN = 1, ROLE_SUB = 2 };

    CHUDTrumpCard(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDTrumpCard() override;

    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    CHUDWindow* WindowFromPoint(const HUD_POSITION& point, HUD_POSITION& out) override;
    // Binds the layout's controls; 0 when one is missing.
    virtual int PostAttachXML();

    int SetTrump(const TrumpDetail* talisman, const ItemImage* item);
    void Reset();
    void SetSynthKind(int32_t kind);
    int32_t GetSynthKind() const { return m_nSynthKind; }
    void SetSubType(int32_t role) { m_nRole = role; }
    int32_t GetSubType() const { return m_nRole; }
    void SetDefaultTips(const std::u16string& text, bool enabled);
    CHUDTips* GetDefaultTips() const { return m_pDefaultTips; }
    int CanAccept(const TrumpDetail* talisman, const ItemImage* item, int message);
    void NotifyItemDropped(int32_t container, int32_t slot);
    const ItemImage* GetTrumpItem() const;
    int32_t GetBagSlot() const { return m_nBagSlot; }

    CHUDWindow* GetPicture() const { return m_pPicTrump; }
    CHUDWindow* GetStar(int32_t i) const { return i >= 0 && i < kStars ? m_pStars[i] : nullptr; }
    CHUDWindow* GetAttackType() const { return m_pPicAttackType; }
    CHUDSlot* GetSpellSlot(int32_t i) const { return i >= 0 && i < kSpells ? m_pSpells[i] : nullptr; }
    CHUDSlot* GetItemSlot() const { return m_pSlotItem; }
    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDLabel* GetAttackLabel() const { return m_pLblAttack; }
    CHUDLabel* GetInfoLabel() const { return m_pLblInfo; }
    CHUDLabel* GetTipsLabel() const { return m_pLblTips; }
    CHUDButton* GetBodyButton() const { return m_pBtnBody; }
    CHUDButton* GetBookButton() const { return m_pBtnBook; }
    int32_t GetPictureStyle() const { return m_nPictureStyle; }

private:
    void UpdateButtons();
    void SetPictureStyle(int32_t style);
    void Refuse(const char* key, int message) const;

    CHUDWindow* m_pPicTrump = nullptr;
    CHUDWindow* m_pStars[kStars] = {};
    CHUDWindow* m_pPicAttackType = nullptr;
    CHUDLabel* m_pLblInfo = nullptr;
    CHUDLabel* m_pLblTips = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblAttack = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDSlot* m_pSpells[kSpells] = {};
    CHUDSlot* m_pSlotItem = nullptr;
    CHUDButton* m_pBtnBody = nullptr;
    CHUDButton* m_pBtnBook = nullptr;

    CHUDTips* m_pDefaultTips = nullptr;
    int32_t m_nRole = ROLE_NONE;
    int32_t m_nSynthKind = 0;
    int32_t m_nBagSlot = -1;
    int32_t m_nPictureStyle = 0;
};

// The "HUDTrumpCard" row's construction: the card with its layout loaded,
// its default tips and its controls bound, or null (with a line in the
// toolkit's debug output).
CHUDWindow* ConstructTrumpCard(const HUD_CONTROL_DESC& desc);
