// The equipment decomposition dialog: the player puts an equipment item from
// the bag into its slot, sees what the split can yield (three rows of three
// materials: the item's own split record, its star attribute's and its magic
// attribute's) and its cost, confirms, waits out a chant and asks the server
// to split the item; the answer fills in the gained counts and a percentage
// of the best yield. The server opens and closes it. One instance, made with
// the world screen; the bag actions reach it through g_pDlgItemSplit.
#pragma once

#include <cstdint>

#include "HUDDialog.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDCircularBar;
class CHUDLabel;
class CHUDProgressBar;
class CHUDSlot;
class IMessageReader;
class PnlRollerPicture;
struct ItemDecomposeTemplate;

class DlgItemSplit;
inline DlgItemSplit* g_pDlgItemSplit = nullptr;

class DlgItemSplit : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgItemSplit;
    // The rows of the yield table.
    enum ERow : int32_t { kRowMaterial = 0, kRowStar = 1, kRowMagic = 2, kRows = 3 };
    static constexpr int32_t kColumns = 3;
    // The container id of the dialog's slot, which the bag's drop routing reads.
    static constexpr uint32_t kSlotContainer = 39;
    static constexpr float kDefaultChantSeconds = 5.0f;

    DlgItemSplit();
    ~DlgItemSplit() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Puts the bag item at the index into the slot (the bag's right click or
    // drop); refused items change nothing.
    void PutItem(int32_t bagIndex);
    // The held item goes back to the bag: unlocked, the slot emptied, Split
    // disabled, the cost at 0.
    void ReleaseItem();
    // Empties the nine gain slots and their counts, hides the bars.
    void ClearYield();
    // The Split button: cancels a running chant, or checks space and money,
    // asks, and starts the chant.
    void OnSplit();

    int32_t GetHeldIndex() const { return m_nHeldIndex; }
    bool IsChanting() const { return m_bChanting; }
    uint32_t GetRecordId(int32_t row) const { return row >= 0 && row < kRows ? m_nRecordIds[row] : 0; }
    int32_t GetGained(int32_t row, int32_t column) const;
    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDSlot* GetGainSlot(int32_t row, int32_t column) const;
    CHUDLabel* GetGainCount(int32_t row, int32_t column) const;
    CHUDButton* GetSplitButton() const { return m_pBtnSplit; }
    CHUDLabel* GetSpendLabel() const { return m_pLblSpend; }
    CHUDProgressBar* GetChantBar() const { return m_pPbrIntonate; }
    CHUDCircularBar* GetPointBar() const { return m_pCbrPoint; }
    PnlRollerPicture* GetRoller() const { return m_pPnlRollerPic; }

private:
    const ItemDecomposeTemplate* Record(int32_t row) const;
    // The held item, looked up in the bag again: null when it is gone or
    // another item took its place.
    const ItemImage* FindHeldItem() const;
    void ShowCost(int32_t coinType, int32_t amount);
    void StartChant();
    void StopChant();
    void TickChant();
    void UpdatePercentage();
    void WriteGainedCounts();
    uint32_t OnShowEvent(uint32_t eventId, IMessageReader* reader);
    uint32_t OnGainCounts(uint32_t eventId, IMessageReader* reader);
    uint32_t OnSplitOk(uint32_t eventId, IMessageReader* reader);
    uint32_t OnSplitFailed(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnSplit = nullptr;
    CHUDSlot* m_pSlot = nullptr;
    CHUDWindow* m_pGainSlots[kRows][kColumns] = {};
    CHUDWindow* m_pGainCounts[kRows][kColumns] = {};
    CHUDLabel* m_pLblSpend = nullptr;
    CHUDProgressBar* m_pPbrIntonate = nullptr;
    CHUDCircularBar* m_pCbrPoint = nullptr;
    PnlRollerPicture* m_pPnlRollerPic = nullptr;

    ItemImage m_Item{};
    int32_t m_nHeldIndex = -1;
    uint32_t m_nRecordIds[kRows] = {};
    int32_t m_nGained[kRows][kColumns] = {};
    bool m_bChanting = false;
    float m_fChantStart = 0.0f;
    float m_fChantLength = kDefaultChantSeconds;
};
