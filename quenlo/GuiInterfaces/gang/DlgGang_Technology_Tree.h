// The gang's science tree: one icon slot per science of the data tables,
// laid out by layer (row) and node (column) from the two template slots of
// the layout, with arrows from a science to the sciences that require it.
// Slot-object state bit 1 marks a science not learned, bit 4 one whose
// stored value is 2.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "HUDGeometry.h"
#include "HUDPanel.h"

class CHUDSlot;
class CHUDWindow;
class IMessageReader;
struct GuildScienceTemplate;

// A slot object for a science: its icon and its tips; null without a
// template.
class CSlotObject;
CSlotObject* CreateGuildScienceSlotObject(const GuildScienceTemplate* science);

class DlgGang_Technology_Tree : public CHUDPanel {
public:
    static constexpr const char* kLayout = "DlgGang_Technology_Tree.xml";
    static constexpr int32_t kStateNotLearned = 1;
    static constexpr int32_t kStateSecondValue = 4;
    static constexpr int32_t kEventSlotClick = 8;

    explicit DlgGang_Technology_Tree(CHUDContainer* parent);
    ~DlgGang_Technology_Tree() override;
    int OnInitPanel() override;

    // Builds the slots and arrows the first time; later calls keep them.
    void BuildTree();
    bool IsBuilt() const { return m_bBuilt; }
    // Every science not learned.
    void ResetStates();
    // The learned sciences of the gang spec.
    void ApplyStates();
    // Called with the science's template when its slot is clicked.
    void SetLearnHandler(std::function<void(const GuildScienceTemplate*)> handler) { m_OnLearn = std::move(handler); }

    CHUDSlot* GetSlot(uint32_t scienceId) const;
    const std::unordered_map<uint32_t, CHUDSlot*>& GetSlots() const { return m_Slots; }
    int32_t GetContentHeight() const { return m_ContentBottom; }
    int32_t GetContentWidth() const { return m_ContentRight; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pSlotSmall = nullptr;
    CHUDWindow* m_pSlotBig = nullptr;
    HUD_SIZE m_SmallSize;
    HUD_SIZE m_BigSize;
    HUD_POSITION m_SmallCentre;
    HUD_POSITION m_BigCentre;
    HUD_POSITION m_Step;
    std::unordered_map<uint32_t, CHUDSlot*> m_Slots;
    int32_t m_ContentRight = 0;
    int32_t m_ContentBottom = 0;
    bool m_bBuilt = false;
    std::function<void(const GuildScienceTemplate*)> m_OnLearn;
};
