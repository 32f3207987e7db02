// The spell synthesis tab of the talisman synthesis window: a main and a
// sub talisman of level 50 or more; the panel shows both talismans' active,
// passive and XP spells and the main talisman's spells afterwards, with a
// fixed price, and after the player's Yes and the animation sends the
// synthesis request of kind 1. A success opens DlgTrumpSynthesize_SpellCheck.
#pragma once

#include <cstdint>

#include "TrumpSynthPanel.h"

class CHUDSlot;

class PanelTrumpSpellSynthesize : public CTrumpSynthPanel {
public:
    static constexpr int32_t kSlots = 9;
    static constexpr int32_t kMinLevel = 50;
    static constexpr int64_t kCost = 5000;

    explicit PanelTrumpSpellSynthesize(CHUDContainer* parent);
    ~PanelTrumpSpellSynthesize() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;

    void Reset() override;
    void ReloadCards() override;
    void Refresh();
    void Mix();

    // The spell a slot shows (main 0-2, sub 3-5, result 6-8), 0 for none.
    uint32_t GetShownSpell(int32_t slot) const;
    CHUDLabel* GetPayLabel() const { return m_pLblPay; }
    // The main talisman's spells after a synthesis with the sub (active,
    // passive, XP).
    static void PredictSpells(const ItemImage* mainItem, const TrumpDetail* main, const ItemImage* subItem,
                              const TrumpDetail* sub, uint32_t (&out)[3]);

protected:
    void OnCardCleared(CHUDTrumpCard* card) override;
    void OnCardFilled(CHUDTrumpCard* card) override;
    void OnSynthResult(bool success) override;

private:
    void ClearSlots();

    CHUDSlot* m_pSlots[kSlots] = {};
    CHUDLabel* m_pLevels[kSlots] = {};
    CHUDLabel* m_pLblPay = nullptr;
    CHUDButton* m_pBtnReset = nullptr;
    TrumpDetail m_SnapshotMain;
    TrumpDetail m_SnapshotSub;
};
