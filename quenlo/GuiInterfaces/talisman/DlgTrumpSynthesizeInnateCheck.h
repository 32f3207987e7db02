// The result of an innate synthesis: the main talisman's aptitudes, return
// level, savvy and grade before and after. One instance, made with the world
// screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"
#include "TrumpSynthRows.h"

class CHUDButton;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;

class DlgTrumpSynthesizeInnateCheck;
inline DlgTrumpSynthesizeInnateCheck* g_pDlgTrumpSynthesizeInnateCheck = nullptr;

class DlgTrumpSynthesizeInnateCheck : public CHUDDialog {
public:
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kAttackTypes = 5;

    DlgTrumpSynthesizeInnateCheck();
    ~DlgTrumpSynthesizeInnateCheck() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // The grade row, as the prediction computed it.
    void SetGradeRow(int32_t current, int32_t next);
    // Compares the snapshot with the record of the bag slot now; hidden when
    // either is missing.
    void Fill(const TrumpDetail* before, int32_t mainSlot);

    const TrumpSynthRow& GetRow(int32_t r) const { return m_Rows[r]; }
    CHUDWindow* GetAttackType(int32_t i) const { return m_pAttackTypes[i]; }

private:
    TrumpSynthRow m_Rows[kRows];
    CHUDWindow* m_pAttackTypes[kAttackTypes] = {};
    CHUDButton* m_pBtnOK = nullptr;
};
