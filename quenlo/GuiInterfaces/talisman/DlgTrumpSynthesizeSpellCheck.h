// The result of a spell synthesis: the main talisman's spells before, the
// sub talisman's, and the main talisman's after. One instance, made with the
// world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDSlot;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

class DlgTrumpSynthesizeSpellCheck;
inline DlgTrumpSynthesizeSpellCheck* g_pDlgTrumpSynthesizeSpellCheck = nullptr;

class DlgTrumpSynthesizeSpellCheck : public CHUDDialog {
public:
    static constexpr int32_t kSlots = 9;

    DlgTrumpSynthesizeSpellCheck();
    ~DlgTrumpSynthesizeSpellCheck() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Hidden when either snapshot or the record of the bag slot is missing.
    void Fill(const TrumpDetail* main, const TrumpDetail* sub, int32_t mainSlot);

    CHUDSlot* GetSlot(int32_t i) const { return i >= 0 && i < kSlots ? m_pSlots[i] : nullptr; }
    CHUDLabel* GetLevel(int32_t i) const { return i >= 0 && i < kSlots ? m_pLevels[i] : nullptr; }

private:
    CHUDSlot* m_pSlots[kSlots] = {};
    CHUDLabel* m_pLevels[kSlots] = {};
    CHUDButton* m_pBtnOK = nullptr;
};
