// The property window's noble tab: eight rows of privilege pictures (one row
// per noble level, five privileges each), the noble experience bar, how
// long the level lasts, what the next level needs, the highest and the
// current noble title, the player's score, and a grid of the noble
// privilege actions, used by right click or dragged onto the shortcut bar.
// A new level and newly gained privileges are animated. One instance, made
// by the property window.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class CHUDMessage;
class CHUDPicture;
class CHUDProgressBar;
class CHUDSlot;
class CSlotObject;
class IMessageReader;
struct ActionTemplate;

class PnlPropNoble;
inline PnlPropNoble* g_pPnlPropNoble = nullptr;

class PnlPropNoble : public CHUDPanel {
public:
    static constexpr int32_t kRows = 8;
    static constexpr int32_t kPrivilegesPerRow = 5;
    static constexpr uint32_t kPrivilegeContainer = 16;
    static const char* const kLayout;

    explicit PnlPropNoble(CHUDDialog* parent);
    ~PnlPropNoble() override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // The slot object of the privilege with the action id, or null.
    CSlotObject* FindPrivilegeObject(uint32_t actionId) const;
    // Stops the level and privilege animations.
    void ClearAnimations();
    // The noble level-change button's click: the property window on this tab.
    static void OpenNobleTab();

    void ShowLevel(int32_t level);
    void ShowExperience(int32_t level, int32_t experience);
    void ShowHighestTitle(int32_t level);
    void ShowScore();
    void UpdatePrivileges(int32_t nobleLevel, int32_t characterLevel);
    void AnimateLevelUp(int32_t oldLevel, int32_t newLevel);

    CHUDWindow* GetRowLabel(int32_t row) const { return row >= 1 && row <= kRows ? m_pRowLabels[row - 1] : nullptr; }
    CHUDWindow* GetRowFrame(int32_t row) const { return row >= 1 && row <= kRows ? m_pRowFrames[row - 1] : nullptr; }
    // Row 1-8, column 0-4.
    CHUDWindow* GetPicture(int32_t row, int32_t column) const;
    const std::vector<CHUDSlot*>& GetPrivilegeSlots() const { return m_Slots; }
    CHUDProgressBar* GetBar() const { return m_pPbr; }
    CHUDLabel* GetPersistDayLabel() const { return m_pLblPersistDay; }
    CHUDLabel* GetNextLevelLabel() const { return m_pLblNextLevelReqGold; }
    CHUDLabel* GetHighestTitleLabel() const { return m_pLblHisTopTitle; }
    CHUDLabel* GetTitleLabel() const { return m_pLblNobleTitle; }
    CHUDLabel* GetScoreLabel() const { return m_pLblScore; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void BuildPrivilegeGrid();
    void SetPicture(int32_t rowIndex, int32_t column, bool enabled);
    // The slot whose action's privilege number is the one given, or null.
    CHUDSlot* FindPrivilegeSlot(int32_t privilege) const;
    void OnSlotDragQuery(CHUDMessage* message);
    void OnSlotDrop(CHUDSlot* slot, CHUDMessage* message);
    void OnSlotRightClick(CHUDSlot* slot);

    CHUDWindow* m_pRowFrames[kRows] = {};
    CHUDWindow* m_pRowLabels[kRows] = {};
    CHUDWindow* m_pPictures[kRows][kPrivilegesPerRow] = {};
    CHUDProgressBar* m_pPbr = nullptr;
    CHUDLabel* m_pLblPersistDay = nullptr;
    CHUDLabel* m_pLblNextLevelReqGold = nullptr;
    CHUDLabel* m_pLblHisTopTitle = nullptr;
    CHUDLabel* m_pLblNobleTitle = nullptr;
    CHUDLabel* m_pLblScore = nullptr;
    CHUDWindow* m_pBnkPlaceHolder = nullptr;
    std::vector<CHUDSlot*> m_Slots;
    int32_t m_nCharLevel = 0;
};
