// One page of the gang storage tab: 35 places of one area and side, the
// page title, how many items the player may still take today, and the
// buttons to take everything, to name the page and to set its rights (the
// last two for the leader). A right-click takes one item; a left click
// selects a place, which steers quick deposits. Two instances: the left
// page (side 0) and the right page (side 1).
#pragma once

#include <cstdint>

#include "DAOPartner.h"
#include "HUDPanel.h"
#include "ItemDAO.h"
#include "SlotRecords.h"
#include "TrumpSpec.h"

class CHUDButton;
class CHUDLabel;
class CHUDSlot;
class IMessageReader;

class PnlGangStorageArea : public CHUDPanel {
public:
    static constexpr int32_t kPlaces = 35;

    PnlGangStorageArea(CHUDContainer* parent, int32_t side);
    ~PnlGangStorageArea() override;
    int OnInitPanel() override;

    void SetArea(int32_t area) { m_nArea = area; }
    int32_t GetArea() const { return m_nArea; }
    int32_t GetSide() const { return m_nSide; }
    uint16_t GetPageKey() const { return uint16_t(m_nArea * 256 + m_nSide); }
    int32_t GetSelected() const { return m_nSelected; }
    void SetSelected(int32_t position) { m_nSelected = position; }
    int32_t GetTakeAllKey() const { return m_nTakeAllKey; }

    void Refresh();
    void UpdateEnable();
    void RefreshTexts();
    void UpdateTitle();
    void UpdateTakeTips();
    // False when the spec holds no item list for the page. An item at the
    // place 'taken' has been taken already: the spec tells of a take before
    // it lets the item go.
    bool FillItems(int32_t taken = -1);
    CHUDSlot* FindFreeSlot();
    void OnPlaceClick(int32_t position);
    void Rename();
    void TakeAll();
    // The next take of a running take-all: the first item of the page but
    // the one at the place 'taken', which the server has just given.
    void TakeNext(int32_t taken = -1);
    // The player may take from the page (the leader always, on a page with
    // a record).
    static bool CanTakeFromPage(uint16_t pageKey);

    CHUDSlot* GetPlace(int32_t i) const { return i >= 0 && i < kPlaces ? m_pPlaces[i] : nullptr; }
    CHUDLabel* GetTitleLabel() const { return m_pLblTitle; }
    CHUDLabel* GetTipsLabel() const { return m_pLblTips; }
    CHUDButton* GetRenameButton() const { return m_pBtnReName; }
    CHUDButton* GetRightsButton() const { return m_pBtnSet; }
    CHUDButton* GetTakeAllButton() const { return m_pBtnGetAll; }

private:
    bool Bound() const { return m_pPlaces[kPlaces - 1] != nullptr; }
    void UpdateLeaderButtons();
    void EmptyPlaces();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    int32_t m_nArea = 0;
    int32_t m_nSide = 0;
    int32_t m_nSelected = -1;
    int32_t m_nTakeAllKey = -1;
    CHUDWindow* m_pFrm = nullptr;
    CHUDLabel* m_pLblTips = nullptr;
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDButton* m_pBtnReName = nullptr;
    CHUDButton* m_pBtnSet = nullptr;
    CHUDButton* m_pBtnGetAll = nullptr;
    CHUDPanel* m_pSlotPanel = nullptr;
    CHUDSlot* m_pPlaces[kPlaces] = {};
    // Copies of the items shown and their instance blocks, one per place:
    // the slot objects read them while the places show them.
    ItemImage m_Items[kPlaces] = {};
    TrumpDetail m_Equip[kPlaces] = {};
    PartnerRecord m_Instance[kPlaces] = {};
};
