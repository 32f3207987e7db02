// The new-skill slots: up to three shining slots offering the spells the
// character has just gained, so that they can be dragged straight onto the
// shortcut bar. Shown only while something is offered; the offers wait in
// a list of at most 20 nodes, oldest first.
#pragma once

#include <cstdint>
#include <deque>

#include "HUDDialog.h"

class CHUDMessage;
class CHUDSlot;
class IMessageReader;

class DlgSkillGet;
inline DlgSkillGet* g_pDlgSkillGet = nullptr;

class DlgSkillGet : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgSkillGet;
    static constexpr int32_t kSlotCount = 3;
    static constexpr size_t kMaxWaiting = 20;

    DlgSkillGet();
    ~DlgSkillGet() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;

    // Offers the node (last, once); nothing for a negative node or a full
    // list.
    void Add(int32_t node);
    // The slots from the list's first three nodes; shown while any is.
    void Refresh();
    // A node taken away by a click or a drag, dropped at the next frame.
    void RemovePending();

    const std::deque<int32_t>& GetNewSpells() const { return m_NewSpells; }
    int32_t GetPendingRemoval() const { return m_nPendingRemoval; }
    CHUDSlot* GetSlot(int32_t index) const
    {
        return index >= 0 && index < kSlotCount ? m_pSlots[index] : nullptr;
    }

private:
    void OnDropQuery(CHUDMessage* message);
    void OnDrop(CHUDMessage* message);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void QueueRemoval(int32_t slot);

    std::deque<int32_t> m_NewSpells;
    int32_t m_nPendingRemoval = -1;
    CHUDSlot* m_pSlots[kSlotCount] = {};
};
