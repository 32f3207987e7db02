// The material tab of the crafting window: pages and formulas learned with
// the craft skill, a formula's products, materials and fee, and how many
// batches the bag and the purse allow (and which of them come out bound).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDComboBox;
class CHUDLabel;
class CHUDList;
class CHUDListView;
class CHUDNumberEditBox;
class CHUDProgressBar;
class CHUDSlot;
class IMessageReader;
struct CharCurrencyBlock;
struct ItemMixTemplate;

// One occupied bag slot as the batch count sees it.
struct MakeBagEntry {
    uint32_t nTemplateId = 0;
    uint32_t nCount = 0;
    bool bBound = false;
};

class PanelMakeMaterial : public CHUDPanel {
public:
    static constexpr int32_t kMaxBatches = 99;
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kMaxLevel = 100;
    static constexpr int32_t kQualities = 9;

    explicit PanelMakeMaterial(CHUDContainer* parent);
    ~PanelMakeMaterial() override;
    int OnInitPanel() override;

    // The batches one formula allows from the bag snapshot and the four
    // currency pools, at most 99: 1 for a batch that gives bound items
    // (bound materials, or a fee paid from tickets), else 0. The snapshot is
    // used up as the batches take from it.
    static void BuildBatchList(const ItemMixTemplate& mix, std::span<MakeBagEntry> bag, CharCurrencyBlock currency,
                               const uint8_t preferTickets[2], std::vector<uint8_t>& out);
    // The bag's occupied slots in slot order.
    static std::vector<MakeBagEntry> SnapshotBag();

    void ShowRefresh();
    void Reset();
    void RebuildPageList();
    void RebuildFormulaList();
    void RefillLevelBoxes();
    void SelectFormula(uint32_t mixId);
    // Batch list, products and materials of the selected formula.
    void RebuildSelection();
    void SetBatchCount(int32_t value);
    void ShowSkill();
    // Asks about bound products when needed, then sends the request.
    void Start();

    int32_t GetBatchCount() const { return m_nBatchCount; }
    const std::vector<uint8_t>& GetBatchList() const { return m_BatchList; }
    // The selected formula's record; null for none.
    const ItemMixTemplate* GetFormula() const;
    uint32_t GetFormulaId() const { return m_nFormulaId; }
    int32_t GetLowLevel() const { return m_nLowLevel; }
    int32_t GetHighLevel() const { return m_nHighLevel; }
    int32_t GetQuality() const { return m_nQuality; }
    int32_t GetPage() const { return m_nPage; }

private:
    void SetLevelRangeFromPlayer();
    void FillLowBox();
    void FillHighBox();
    void OnLowChanged();
    void OnHighChanged();
    void ShowProducts();
    void ShowMaterials();
    uint32_t OnSkillChanged(uint32_t eventId, IMessageReader* reader);
    uint32_t OnNothing(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCancelled(uint32_t eventId, IMessageReader* reader);
    uint32_t OnOver(uint32_t eventId, IMessageReader* reader);

    CHUDComboBox* m_pCbxLowLevel = nullptr;
    CHUDComboBox* m_pCbxHighLevel = nullptr;
    CHUDComboBox* m_pCbxQuality = nullptr;
    CHUDCheckBox* m_pChkShowValid = nullptr;
    CHUDSlot* m_pSlotSkill = nullptr;
    CHUDProgressBar* m_pPbrSkill = nullptr;
    CHUDListView* m_pLstvPage = nullptr;
    CHUDList* m_pLstFormula = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblPay = nullptr;
    CHUDSlot* m_pProductSlots[kRows] = {};
    CHUDLabel* m_pProductCounts[kRows] = {};
    CHUDLabel* m_pProductRates[kRows] = {};
    CHUDSlot* m_pMaterialSlots[kRows] = {};
    CHUDLabel* m_pMaterialNames[kRows] = {};
    CHUDLabel* m_pMaterialOwned[kRows] = {};
    CHUDLabel* m_pMaterialNeeded[kRows] = {};
    CHUDNumberEditBox* m_pEdtBatchCount = nullptr;
    CHUDButton* m_pBtnDown = nullptr;
    CHUDButton* m_pBtnUp = nullptr;
    CHUDButton* m_pBtnMax = nullptr;

    int32_t m_nLowLevel = 0;
    int32_t m_nHighLevel = 10;
    int32_t m_nQuality = 1;
    int32_t m_nPage = 0;
    int32_t m_nBatchCount = 0;
    uint32_t m_nFormulaId = 0;
    std::vector<uint8_t> m_BatchList;
    bool m_bRegistered = false;
};
