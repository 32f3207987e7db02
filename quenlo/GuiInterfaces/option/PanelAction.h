// The action window's panel: one icon slot per action record, in three
// groups under their titles (base actions, invitations, facial
// expressions), scrolled when they do not fit; activating a slot runs its
// action.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDFrame;
class CHUDLabel;
class CHUDScrollBar;
class CHUDSlot;
class CSlotObject;
class IMessageReader;
struct ActionTemplate;

class PanelAction : public CHUDPanel {
public:
    static constexpr int32_t kColumns = 7;
    static constexpr int32_t kGap = 4;
    static constexpr int32_t kDragKind = 16;
    static constexpr float kPickUpRange = 250.0f;
    enum EActionType : uint32_t { kTypeBase = 1, kTypeInvite = 2, kTypeFace = 3, kTypeNoble = 4 };

    explicit PanelAction(CHUDDialog* parent);
    ~PanelAction() override;
    int OnInitPanel() override;

    // The slot object of the first slot of that action (base, invitation,
    // then face slots); null for none.
    CSlotObject* FindActionObject(uint32_t actionId) const;
    void ExecuteAction(const ActionTemplate* action);
    void OnSlotActivate(int32_t senderId);

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    const std::vector<CHUDSlot*>& GetGroup(int32_t type) const;
    CHUDScrollBar* GetScrollBar() const { return m_pScrollBar; }
    CHUDLabel* GetGroupLabel(int32_t index) const { return m_pLabels[index]; }
    CHUDFrame* GetGroupFrame(int32_t index) const { return m_pFrames[index]; }

private:
    void LayoutActions();
    CHUDSlot* CreateActionSlot(const ActionTemplate& action, int32_t column, int32_t row);
    void PlaceTitles();
    void SetupScrolling();
    int32_t RowTop(int32_t row) const { return kGap + row * (m_SlotHeight + kGap); }

    CHUDSlot* m_pTemplates[kColumns] = {};
    std::vector<CHUDSlot*> m_Groups[3];
    CHUDLabel* m_pLabels[3] = {};
    CHUDFrame* m_pFrames[3] = {};
    CHUDScrollBar* m_pScrollBar = nullptr;
    int32_t m_SlotWidth = 0;
    int32_t m_SlotHeight = 0;
    int32_t m_LabelOffset = 0;
    int32_t m_FrameOffset = 0;
};
