// The partner window's inherence tab: the partner the player carries, its
// 27 innate (talent) slots in three groups with the marks that open the
// next slot of each group, the player's exercise values, and the innate
// tree in a scrolled area from which talents are dragged into the slots.
// The equip button commits the slots, sending only the changes.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDPicture;
class CHUDProgressBar;
class CHUDScrollBar;
class CHUDSlot;
class IMessageReader;
class PnlFellowInnateTree;
struct HUDBGStyle;
struct PartnerRecord;
struct PartnerTemplate;
struct TalentEquipEntry;

class PnlFellowInherence : public CHUDPanel {
public:
    static constexpr int32_t kSlotCount = 27;
    static constexpr int32_t kGroupCount = 3;
    static constexpr int32_t kScrollBarId = 3333;
    static constexpr const char* kTreeLayout = "DlgFellow_InnateTree.xml";
    // The first slot of each group, and the end.
    static constexpr int32_t kGroupFirst[kGroupCount + 1] = {0, 9, 21, 27};

    explicit PnlFellowInherence(CHUDContainer* parent);
    ~PnlFellowInherence() override;
    int OnInitPanel() override;
    void Show(bool show) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;

    // The group of a slot index (0 A, 1 B, 2 C), -1 outside 0 to 26.
    static int32_t GroupOf(int32_t index);
    // A slot index's talent slot number within the carried partner, and
    // back from a talent record's (group, number); -1 without the carried
    // partner's record and template, or for a negative input.
    int32_t SlotNumberOf(int32_t index) const;
    int32_t SlotIndexOf(int32_t group, int32_t number) const;

    void ShowCarriedPartner();
    void ClearPartnerDisplay();
    // Shows, enables and marks the slots by the partner's maximums and
    // opened counts (both null: all zero).
    void ApplySlots(const PartnerRecord* record, const PartnerTemplate* partner);
    void FillTalentSlots();
    void LayoutScrollArea();
    void RefreshExerciseLabels();
    // A mark of the group clicked: the costs, then the request.
    void OpenSlot(int32_t group);
    // The equip button: the changed slots, sent as one list.
    void CommitSlots();
    // The changes CommitSlots would send.
    std::vector<TalentEquipEntry> CollectChanges() const;
    // The partner slot's use event: put the partner back into the bag.
    void PutBack();

    CHUDSlot* GetSlot(int32_t index) const { return index >= 0 && index < kSlotCount ? m_pSlots[index] : nullptr; }
    CHUDSlot* GetPartnerSlot() const { return m_pSlotFellow; }
    CHUDProgressBar* GetMark(int32_t group) const { return group >= 0 && group < kGroupCount ? m_pMarks[group] : nullptr; }
    int32_t GetMarkSlot(int32_t group) const { return group >= 0 && group < kGroupCount ? m_nMarkSlot[group] : -1; }
    CHUDButton* GetEquipButton() const { return m_pEquipBtn; }
    CHUDLabel* GetExercisePointLabel() const { return m_pLblExercisePoint; }
    CHUDLabel* GetExerciseLabel() const { return m_pLblExercise; }
    CHUDPicture* GetBackground() const { return m_pPicBG; }
    CHUDScrollBar* GetScrollBar() const { return m_pScrollBar; }
    PnlFellowInnateTree* GetTree() const { return m_pTree; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    // The carried partner's record and template; false without them.
    bool CarriedPartner(const PartnerRecord*& record, const PartnerTemplate*& partner) const;
    void ScrollTo(int32_t position);
    void ReleaseItemBackground();

    CHUDProgressBar* m_pMarks[kGroupCount] = {};
    CHUDPicture* m_pPicBG = nullptr;
    CHUDSlot* m_pSlotFellow = nullptr;
    CHUDButton* m_pEquipBtn = nullptr;
    CHUDLabel* m_pLblExercisePoint = nullptr;
    CHUDLabel* m_pLblExercise = nullptr;
    CHUDWindow* m_pFrm = nullptr;
    CHUDSlot* m_pSlots[kSlotCount] = {};
    PnlFellowInnateTree* m_pTree = nullptr;
    CHUDScrollBar* m_pScrollBar = nullptr;
    // The picture's layout style, put back when the partner goes.
    const HUDBGStyle* m_pLayoutBackground = nullptr;
    // The item background the picture holds (acquired here) and its id.
    const HUDBGStyle* m_pItemBackground = nullptr;
    int32_t m_nItemBackgroundId = 0;
    int32_t m_nMarkSlot[kGroupCount] = {};
};
