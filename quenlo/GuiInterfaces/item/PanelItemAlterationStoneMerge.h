// The stone making tab of the item alteration window: several gems of one
// kind merge into a better gem, optionally with a luck item that raises the
// success rate. Shows what the merge needs and costs, predicts whether the
// product will be bound or locked, sends the request and shows the result
// for a moment before it empties itself.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDDialog;
class CHUDLabel;
class CHUDSlot;
class CTimer;
class IMessageReader;

class PanelItemAlterationStoneMerge : public CHUDPanel {
public:
    // The bag index of an empty place (no bag slot has it).
    static constexpr int32_t kNoSlot = 140;
    static constexpr uint32_t kResultMs = 1500;

    explicit PanelItemAlterationStoneMerge(CHUDDialog* parent);
    ~PanelItemAlterationStoneMerge() override;
    int OnInitPanel() override;
    // The dialog switches this tab with it: shows or hides, then empties.
    virtual void ShowAndClear(bool show);

    bool CheckMaterial(const ItemImage* item);
    bool CheckLuckItem(const ItemImage* item);
    void SetMaterial(const ItemImage* item);
    void SetLuckItem(const ItemImage* item);
    void Refresh();
    // Whether the product will be bound (flag 0x2) or locked (flag 0x8).
    bool PredictBound() const { return Predict(0x2, false); }
    bool PredictLocked() const { return Predict(0x8, true); }

    CHUDSlot* GetMaterialSlot() const { return m_pSlotMaterial; }
    CHUDSlot* GetLuckSlot() const { return m_pSlotItem; }
    CHUDSlot* GetProduceSlot() const { return m_pSlotProduce; }
    CHUDButton* GetMakeButton() const { return m_pBtnMake; }
    CHUDLabel* GetNeedLabel() const { return m_pLblMaterialNeed; }
    CHUDLabel* GetHaveLabel() const { return m_pLblMaterialHave; }
    CHUDLabel* GetPayLabel() const { return m_pLblPay; }
    CHUDLabel* GetRateLabel() const { return m_pLblRate; }
    // The colour styles the have and fee labels were given last.
    int32_t GetHaveStyle() const { return m_nHaveStyle; }
    int32_t GetPayStyle() const { return m_nPayStyle; }
    int32_t GetMaterialIndex() const { return m_nMaterialIndex; }
    int32_t GetLuckIndex() const { return m_nLuckIndex; }
    CTimer* GetResultTimer() const { return m_pTimer; }

private:
    bool Predict(uint32_t flag, bool lockCounts) const;
    void RemoveMaterial();
    void RemoveLuckItem();
    void RemoveBoth();
    void Make();
    void SendMerge();
    void SetStyle(CHUDLabel* label, int32_t style, int32_t* remembered);
    const ItemImage* ReadBagItem(int32_t index) const;
    void OnResultTimer(CTimer* timer);
    uint32_t OnResult(uint32_t eventId, IMessageReader* reader);
    uint32_t OnChanged(uint32_t eventId, IMessageReader* reader);
    uint32_t OnItemUpdate(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSlotMaterial = nullptr;
    CHUDSlot* m_pSlotItem = nullptr;
    CHUDButton* m_pBtnMake = nullptr;
    CHUDSlot* m_pSlotProduce = nullptr;
    CHUDLabel* m_pLblMaterialNeed = nullptr;
    CHUDLabel* m_pLblMaterialHave = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    CHUDLabel* m_pLblRate = nullptr;
    int32_t m_nMaterialIndex = kNoSlot;
    int32_t m_nLuckIndex = kNoSlot;
    int32_t m_nHaveStyle = 0;
    int32_t m_nPayStyle = 0;
    CTimer* m_pTimer = nullptr;
    bool m_bLoaded = false;
};
