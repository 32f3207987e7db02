// The personal warehouse: the hundred places of container 4 on four
// collapsible pages, the button that opens the next closed place, tidying at
// most once a minute, and item moves to and from the bag. The server opens
// and closes it; it opens the inventory beside it. One instance, made by the
// world screen.
#pragma once

#include <array>
#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDDragMessage;
class CHUDMessage;
class CHUDPanel;
class CHUDSlot;
class CTimer;
class IMessageReader;

class DlgStorage;
inline DlgStorage* g_pDlgStorage = nullptr;

class DlgStorage : public CHUDDialog {
public:
    static constexpr int32_t kSlotCount = 100;
    static constexpr int32_t kPageCount = 4;
    static constexpr uint32_t kContainer = 4;
    static constexpr uint32_t kTidyPauseMs = 60000;

    DlgStorage();
    ~DlgStorage() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The buttons' actions, also for tests.
    void OpenSlot();
    void Tidy();
    void LayoutPages();
    void RestorePageFlags();
    void SavePageFlags();
    void SetOpenedCount(int32_t count);

    CHUDSlot* GetSlot(int32_t position) const;
    CHUDPanel* GetPage(int32_t page) const;
    CHUDCheckBox* GetPageBox(int32_t page) const;
    CHUDButton* GetOpenSlotButton() const { return m_pBtnOpenSlot; }
    CHUDButton* GetTidyButton() const { return m_pBtnTidy; }
    CHUDSlot* GetOpenSlotTarget() const { return m_pOpenTarget; }
    int32_t GetOpenedCount() const { return m_nOpened; }
    int32_t GetPageGap() const { return m_nGap; }
    int32_t GetBottomMargin() const { return m_nMargin; }
    CTimer* GetTidyTimer() const { return m_pTidyTimer; }

private:
    void PlaceOpenButton();
    void OnPageToggled(int32_t page);
    void ShowHelp();
    void OnSlotRightClick(CHUDSlot* slot);
    void OnSlotDropQuery(CHUDDragMessage* message);
    void OnSlotDrop(CHUDDragMessage* message);
    void OnSlotShiftClick(CHUDSlot* slot, CHUDMessage* message);
    void OnTidyTimer(CTimer* timer);
    void RefreshUsableStates();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    std::array<CHUDCheckBox*, kPageCount> m_pPageBoxes = {};
    std::array<CHUDPanel*, kPageCount> m_pPages = {};
    std::array<CHUDSlot*, kSlotCount> m_pSlots = {};
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnOpenSlot = nullptr;
    CHUDButton* m_pBtnTidy = nullptr;
    CHUDSlot* m_pOpenTarget = nullptr;
    CTimer* m_pTidyTimer = nullptr;
    int32_t m_nOpened = 0;
    int32_t m_nGap = 0;
    int32_t m_nMargin = 0;
};
