// The innate synthesis tab of the talisman synthesis window: a main and a
// sub talisman of level 40 or more; the panel predicts the main talisman's
// new aptitudes, savvy and grade, shows the price, and after the player's
// Yes and the animation sends the synthesis request of kind 0. A success
// opens DlgTrumpSynthesize_InnateCheck with the before and after.
#pragma once

#include <cstdint>

#include "TrumpSynthPanel.h"
#include "TrumpSynthRows.h"

class CHUDDialog;

class PanelTrumpInnateSynthesize : public CTrumpSynthPanel {
public:
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kAttackTypes = 5;
    static constexpr int32_t kMinLevel = 40;

    explicit PanelTrumpInnateSynthesize(CHUDContainer* parent);
    ~PanelTrumpInnateSynthesize() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;

    void Reset() override;
    void ReloadCards() override;
    void Refresh();
    void Mix();

    const TrumpSynthRow& GetRow(int32_t r) const { return m_Rows[r]; }
    CHUDLabel* GetPayLabel() const { return m_pLblPay; }
    CHUDWindow* GetAttackType(int32_t i) const { return m_pAttackTypes[i]; }
    // The prediction's grade pair, which the result dialog shows too.
    int32_t GetPredictedGrade(int32_t which) const { return m_nGrade[which]; }

protected:
    void OnCardCleared(CHUDTrumpCard* card) override;
    void OnCardFilled(CHUDTrumpCard* card) override;
    void OnSynthResult(bool success) override;

private:
    void HideRows();
    void Predict(const ItemImage* mainItem, const TrumpDetail* main, const TrumpDetail* sub);

    TrumpSynthRow m_Rows[kRows];
    CHUDLabel* m_pLblPay = nullptr;
    CHUDWindow* m_pAttackTypes[kAttackTypes] = {};
    CHUDButton* m_pBtnReset = nullptr;
    TrumpDetail m_Snapshot;
    int32_t m_nGrade[2] = {};
};
