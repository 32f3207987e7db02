// The star-level inheritance tab of the item alteration window: a main and
// a sub equipment item of one position; the sub item's star level passes to
// the main item for a material and a fee. The request goes only after a
// countdown of 1.5 seconds that the player can still call off.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDLabel;
class CHUDProgressBar;
class CHUDSlot;
class CTimer;
class IMessageReader;
class TKyvMessageBox;
struct ItemAlterationTemplate;
struct ItemTemplate;

class PnlStarLevelInherit : public CHUDPanel {
public:
    static constexpr int32_t kRecordType = 4;
    static constexpr int32_t kMinMainLevel = 41;
    static constexpr int32_t kMinSubStars = 6;
    static constexpr uint32_t kCountdownMs = 1500;
    static constexpr uint32_t kDropKind = 49;
    static constexpr uint32_t kResponseKind = 5;

    explicit PnlStarLevelInherit(CHUDContainer* parent);
    ~PnlStarLevelInherit() override;
    int OnInitPanel() override;
    int Render(CHUDRenderMessage* message) override;
    void OnPanelShow() override;
    void OnPanelHide() override;

    // The item levels a sub item may have under a main item of that level.
    static void GetSubBand(int32_t mainLevel, int32_t& lower, int32_t& upper);

    bool HasMainItem() const { return m_bHasMain; }
    bool CheckMainItem(const ItemImage& item, const ItemTemplate& data);
    bool CheckSubItem(const ItemImage& item, const ItemTemplate& data);
    bool CanPutItem(int32_t index, const ItemImage& item);
    void PutItem(int32_t index, const ItemImage& item);

    void Submit();
    // Not during the countdown.
    void EmptyPanel();
    void EmptySub();
    bool IsCountingDown() const;

    const ItemImage* GetMainItem() const { return m_bHasMain ? &m_Main : nullptr; }
    const ItemImage* GetSubItem() const { return m_bHasSub ? &m_Sub : nullptr; }
    CHUDButton* GetSubmitButton() const { return m_pBtnSubmit; }
    CHUDProgressBar* GetBar() const { return m_pPbrProgress; }

private:
    const ItemAlterationTemplate* PairRecord() const;
    void SetMainItem(const ItemImage& item, const ItemTemplate& data);
    void SetSubItem(const ItemImage& item);
    void RefreshMaterial();
    void StopCountdown();
    void OnConfirmed(TKyvMessageBox* box);
    void OnCountdownEnd(CTimer* timer);
    // The bag slot of a held item when it still is the same item there.
    int32_t BagIndexOf(const ItemImage& held) const;
    uint32_t OnResponse(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnItemUpdate(uint32_t eventId, IMessageReader* reader);

    CHUDSlot* m_pSlotMain = nullptr;
    CHUDSlot* m_pSlotSub = nullptr;
    CHUDSlot* m_pSlotMaterial = nullptr;
    CHUDLabel* m_pLblMainHint = nullptr;
    CHUDLabel* m_pLblMain = nullptr;
    CHUDLabel* m_pLbHint = nullptr;
    CHUDLabel* m_pLblSub = nullptr;
    CHUDLabel* m_pLblSubItemRequire = nullptr;
    CHUDLabel* m_pLblRequireMaterialCnt = nullptr;
    CHUDLabel* m_pLblRequireMoney = nullptr;
    CHUDProgressBar* m_pPbrProgress = nullptr;
    CHUDButton* m_pBtnSubmit = nullptr;

    CTimer* m_pTimer = nullptr;
    // Copies of the held bag entries: item events may free the originals.
    ItemImage m_Main{};
    ItemImage m_Sub{};
    bool m_bHasMain = false;
    bool m_bHasSub = false;
};
