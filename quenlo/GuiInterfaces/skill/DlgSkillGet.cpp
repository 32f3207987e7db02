/*
 * Holds a waiting list of new spell nodes and shows the first of them in shining slots, from which
 * a spell can be dragged onto a shortcut slot or an assist slot. Server messages feed the list
 * through OnEvent and Add, and Refresh rebuilds every slot from it, so the list is the state and
 * the slots only mirror it. A right click or a drag does not touch the list at once: it queues the
 * node, and the next Render takes it out before drawing.
 */
#include "DlgSkillGet.h"

#include <algorithm>
#include <cstdio>

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "DlgSpell.h"
#include "GameActions.h"
#include "GuideManage.h"
#include "GuideSystem.h"
#include "HUDMessage.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "InlMsg.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr const char* kSkillGetShine = "HUD\\Sprite\\NewSpell_LShine.spr";
constexpr int32_t kSkillGetDropQuery = 1;
constexpr int32_t kSkillGetDrop = 2;
constexpr int32_t kSkillGetDragLoop = 3;
constexpr int32_t kSkillGetDragPayload = 101;
// The guide's "spell put on the bar" point.
constexpr int32_t kGuideSpellToBar = 24;
constexpr uint32_t kGuideSpellToBarValue = 2;
constexpr int32_t kGuideNewSpell = 51;
// The schools whose new spells are offered.
constexpr int32_t kOfferedSchools[] = {-1, 2000, 3000, 4000, 6000, 8000};

const uint32_t kSkillGetEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_SPELL_BOOK,
                                    INLMSG_UPDATE_NEW_SPELL};

// Both the drop query and the drop itself go through this test, so they accept the same targets. A
// slot that currently forbids dragging also refuses the drop, whatever its kind.
CHUDSlot* SkillGetDropTarget(CHUDMessage* message)
{
    auto* drag = dynamic_cast<CHUDDragMessage*>(message);
    if (!drag || !drag->GetDragData() || drag->GetDragData()->GetPayloadID() != kSkillGetDragPayload)
        return nullptr;
    auto* target = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    if (!target || !target->CanDrag())
        return nullptr;
    const int32_t kind = target->GetSlotKind();
    return kind == kSpellSlotKindShortcut || kind == kSpellSlotKindAssist ? target : nullptr;
}

} // namespace

// Events are registered here, before OnInitDialog has found the slots, so a handler can run while
// m_pSlots is still empty; Refresh checks for that.
DlgSkillGet::DlgSkillGet() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgSkillGet, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kSkillGetEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgSkillGet::OnEvent));
}

DlgSkillGet::~DlgSkillGet()
{
    // The data layer may already be gone at this point, hence the null check.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kSkillGetEvents)
            events->Unregister(eventId, this);
    if (g_pDlgSkillGet == this)
        g_pDlgSkillGet = nullptr;
}

int DlgSkillGet::OnInitDialog()
{
    // The fixed part of the name takes 16 characters, so even the longest int and the terminator
    // fit in 32.
    char name[32];
    for (int32_t i = 0; i < kSlotCount; ++i) {
        std::snprintf(name, sizeof(name), "DlgSkillGet_Slot%d", int(i));
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(GetChildByName(name));
        if (!m_pSlots[i]) {
            LogLoadControlFailed("m_pSlots", "GuiInterfaces\\DlgSkillGet", __LINE__);
            return 0;
        }
    }
    for (CHUDSlot* slot : m_pSlots) {
        slot->SetSlotKind(kSpellSlotKindBook);
        slot->SetSprite(kSkillGetShine);
        slot->SetSpriteLoop(true);
        // The slot index is read when the event fires, not when the handler is added, because
        // Refresh keeps giving the slots other nodes.
        slot->AddEventHandler(this, kSlotEventRightClick,
                              [this, slot](CHUDMessage*) { QueueRemoval(slot->GetSlotIndex()); });
        slot->AddEventHandler(this, kSkillGetDropQuery, [this](CHUDMessage* message) { OnDropQuery(message); });
        slot->AddEventHandler(this, kSkillGetDrop, [this](CHUDMessage* message) { OnDrop(message); });
        // The offer goes with the drag, whatever the drop does.
        slot->AddEventHandler(this, kSkillGetDragLoop, [this, slot](CHUDMessage* message) {
            QueueRemoval(slot->GetSlotIndex());
            static_cast<CHUDNotifyMessage*>(message)->SetFinishFlags(2, 1);
        });
    }
    Refresh();
    return 1;
}

void DlgSkillGet::OnDropQuery(CHUDMessage* message)
{
    static_cast<CHUDDragMessage*>(message)->SetResultFlags(1, SkillGetDropTarget(message) != nullptr);
}

void DlgSkillGet::OnDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    CHUDSlot* target = SkillGetDropTarget(message);
    auto* source = dynamic_cast<CHUDSlot*>(drag->GetSource());
    if (!target || !source) {
        drag->SetResultFlags(4, 0);
        return;
    }
    if (target->GetSlotKind() == kSpellSlotKindShortcut) {
        // The source's slot index is the spell node that Refresh stored there, not the slot's
        // position in this window.
        SendShortcutSet(kSpellSlotKindBook, source->GetSlotIndex(), kSpellSlotKindShortcut, target->GetSlotIndex());
        if (g_pGuideManage)
            g_pGuideManage->FireCheckPoints(kGuideSpellToBar, kGuideSpellToBarValue, 0, nullptr);
        CGuideSystem::GetInstance()->FireEvent(kGuideSpellToBar, kGuideSpellToBarValue, nullptr);
    } else if (g_pDlgProperty) {
        g_pDlgProperty->SetAssistSpellSlot(source->GetObject(), target->GetSlotIndex());
    }
    drag->SetResultFlags(4, 1);
}

// A node that is already waiting moves to the end instead of appearing twice: with 5, 9 waiting,
// adding 5 gives 9, 5. A negative node or a full list changes nothing and fires no guide trigger.
void DlgSkillGet::Add(int32_t node)
{
    if (node < 0 || m_NewSpells.size() >= kMaxWaiting)
        return;
    m_NewSpells.erase(std::remove(m_NewSpells.begin(), m_NewSpells.end(), node), m_NewSpells.end());
    m_NewSpells.push_back(node);
    if (g_pGuideManage)
        g_pGuideManage->FireTriggerPoints(kGuideNewSpell, uint32_t(node), 0);
    Refresh();
}

void DlgSkillGet::Refresh()
{
    if (!m_pSlots[0])
        return;
    bool any = false;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        CHUDSlot* slot = m_pSlots[i];
        if (size_t(i) < m_NewSpells.size()) {
            const int32_t node = m_NewSpells[size_t(i)];
            // The object can be null while the spell is not found; the slot is still shown with
            // its node, and a later refresh looks it up again.
            slot->SetObject(g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(node) : nullptr);
            slot->SetSlotIndex(node);
            slot->Show(true);
            any = true;
        } else {
            slot->SetObject(nullptr);
            slot->SetSlotIndex(0);
            slot->Show(false);
        }
        if (CHUDSprite* sprite = slot->GetSprite())
            sprite->Restart();
    }
    Show(any);
}

// Removal closes the gap: with 310, 42 waiting, taking out 310 makes slot 0 show 42. Minus one
// means nothing is queued, since 0 passes Add as a node.
void DlgSkillGet::RemovePending()
{
    if (m_nPendingRemoval < 0)
        return;
    const int32_t node = m_nPendingRemoval;
    m_NewSpells.erase(std::remove(m_NewSpells.begin(), m_NewSpells.end(), node), m_NewSpells.end());
    m_nPendingRemoval = -1;
    SetHiddenWork(false);
    Refresh();
}

// The argument is a spell node, despite its name. Removing it right here would refill the slots
// inside a slot's own handler and change the object and index a running drag still reads. There is
// one pending value, so a second call before the next frame replaces the first.
void DlgSkillGet::QueueRemoval(int32_t slot)
{
    m_nPendingRemoval = slot;
    // The next frame removes it, the window shown or not.
    SetHiddenWork(true);
}

int DlgSkillGet::Render(CHUDRenderMessage* message)
{
    RemovePending();
    return CHUDDialog::Render(message);
}

uint32_t DlgSkillGet::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_NewSpells.clear();
        Refresh();
        return 1;
    case INLMSG_SPELL_BOOK:
        // The slots take their objects from g_pDlgSpell, so they are looked up again when the
        // spell book message arrives.
        Refresh();
        return 1;
    case INLMSG_UPDATE_NEW_SPELL: {
        // The message needs 72 unread bits: an 8-bit kind, a 32-bit value that is skipped and the
        // 32-bit node. A shorter one is dropped before anything is read.
        if (!reader || reader->Size() < reader->Tell() + 8 + 32 + 32)
            return 1;
        const uint32_t kind = reader->ReadBits(8);
        reader->ReadBits(32);
        const int32_t node = int32_t(reader->ReadBits(32));
        if (kind == 1 || kind == 2)
            for (int32_t school : kOfferedSchools)
                if (DlgSpell::IsNodeInSchool(school, node)) {
                    Add(node);
                    // One matching school is enough; going on could add the node and fire the
                    // guide trigger again.
                    break;
                }
        Refresh();
        return 1;
    }
    default:
        return 0;
    }
}
