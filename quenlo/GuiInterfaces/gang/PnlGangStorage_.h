// The storage tab of the gang storehouse: seven area tabs and, for the
// chosen area, its two pages of 35 places side by side. It opens pages for
// their fee (the leader's buttons), takes the items a member deposits from
// the package, counts the area's free places and keeps one selected place
// across both pages. One instance, made by the storehouse window.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;
class PnlGangStorageArea;

class PnlGangStorage_;
inline PnlGangStorage_* g_pPnlGangStorage = nullptr;

class PnlGangStorage_ : public CHUDPanel {
public:
    static constexpr int32_t kAreas = 7;
    static constexpr int32_t kPlaces = 70;

    explicit PnlGangStorage_(CHUDContainer* parent);
    ~PnlGangStorage_() override;
    int OnCreate() override;
    int OnInitPanel() override;
    void OnPanelShow() override;

    void Reset();
    void SelectArea();
    void UpdateAreaTabs();
    void UpdateOpenButtons();
    void UpdateCount();
    void ClearSelection();
    // The area of the first selected tab (0 when none).
    int32_t GetSelectedArea() const;
    // Asks for the fee and opens the selected area's page of that side.
    void OpenPage(int32_t side);
    // A package item dropped on a place (or deposited quickly): operation 6.
    void DepositFromPackage(CHUDSlot* packageSlot, CHUDSlot* target);
    // Where a quick deposit goes, or null.
    CHUDSlot* FindDepositSlot();

    PnlGangStorageArea* GetPage(int32_t side) const { return side == 0 ? m_pLeft : side == 1 ? m_pRight : nullptr; }
    CHUDRadioButton* GetTab(int32_t i) const { return i >= 0 && i < kAreas ? m_pRadAreas[i] : nullptr; }
    CHUDButton* GetOpenButton(int32_t side) const { return side == 0 ? m_pBtnOpenLeft : m_pBtnOpenRight; }
    CHUDLabel* GetCountLabel() const { return m_pLblCount; }
    CHUDSlot* GetPlace(int32_t i) const { return i >= 0 && i < kPlaces ? m_pPlaces[i] : nullptr; }

private:
    bool Bound() const { return m_pPlaces[kPlaces - 1] != nullptr; }
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLblCount = nullptr;
    CHUDWindow* m_pLeftHolder = nullptr;
    CHUDWindow* m_pRightHolder = nullptr;
    CHUDRadioButton* m_pRadAreas[kAreas] = {};
    CHUDButton* m_pBtnOpenLeft = nullptr;
    CHUDButton* m_pBtnOpenRight = nullptr;
    CHUDWindow* m_pFrm = nullptr;
    PnlGangStorageArea* m_pLeft = nullptr;
    PnlGangStorageArea* m_pRight = nullptr;
    CHUDSlot* m_pPlaces[kPlaces] = {};
};
