// The shortcut spec.
#include "ShortcutSpec.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SpellMessages.h"

namespace {

// Turns a slot number into the map key: the low byte, read as signed. Slot 5 stays 5, 200 becomes
// -56 and 255 becomes -1. Each lookup, insert and erase by slot must use it, or slots from 128 up
// would be filed under two different keys.
int32_t SlotKey(uint32_t index)
{
    return int32_t(int8_t(uint8_t(index)));
}

} // namespace

std::span<const SpecRoute> CShortcutSpec::Routes()
{
    using S = CShortcutSpec;
    // Both the constructor and the two dispatch methods use this table, so registration and
    // routing cannot drift apart.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(SpellShortcutsMessage::kId, INLMSG_SPELL_SHORTCUTS, &S::OnShortcuts),
        SpecRoute::Packet(SpellShortcutSetConfirm::kId, INLMSG_SPELL_SETSHORTCUTCONFIRM, &S::OnSetConfirm),
        SpecRoute::Packet(ChangePkModeResultNotifyMessage::kId, INLMSG_PKMODE_SWITCH_RESULT, &S::OnPkModeResult),
        SpecRoute::Request(INLMSG_SPELL_REQSHORTCUTS, &S::OnRequestShortcuts),
        SpecRoute::Request(INLMSG_SPELL_REQUESTEXCHANGESLOTS, &S::OnExchangeSlots),
        SpecRoute::Request(INLMSG_SPELL_REQUESTCHANGECHARPARAM, &S::OnChangeCharParam),
    };
    return kRoutes;
}

CShortcutSpec::CShortcutSpec()
{
    RegisterRoutes(Routes());
}

int CShortcutSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CShortcutSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Returns the live map, not a snapshot: entries come and go as OnShortcuts and OnSetConfirm handle
// messages.
const CShortcutSpec::ShortcutMap& CShortcutSpec::GetShortcutMap()
{
    return m_Shortcuts;
}

// --- requests ------------------------------------------------------------------------

int CShortcutSpec::OnRequestShortcuts(IMessageReader*)
{
    return 1;
}

// Only asks the server. The local bar stays as it is until OnSetConfirm brings the change back, so
// a request that is never confirmed leaves no trace here.
int CShortcutSpec::OnExchangeSlots(IMessageReader* reader)
{
    const uint32_t sourceKind = ReadRequestU32(reader);
    const uint32_t sourceIndex = ReadRequestU32(reader);
    const uint32_t targetKind = ReadRequestU32(reader);
    const uint32_t targetIndex = ReadRequestU32(reader);
    // The source index keeps its 32 bits, since for a spell it is the value stored in the
    // shortcut, while the target index is a slot and fits in a byte.
    SpellShortcutSetMessage message(CSpecDispatcher::kSlotGame, uint8_t(sourceKind), sourceIndex,
                                    uint8_t(targetKind), uint8_t(targetIndex), 0);
    return GetSpecDispatcher()->SendToGame(message);
}

int CShortcutSpec::OnChangeCharParam(IMessageReader* reader)
{
    // The parameter takes 8 bits and the value the default width. Reading them in another order or
    // width would shift what follows.
    const uint32_t parameter = ReadRequestU32(reader, 8);
    const uint32_t value = ReadRequestU32(reader);
    ChangeCharParamMessage message(CSpecDispatcher::kSlotGame, uint8_t(parameter), value);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- received messages -------------------------------------------------------------------

int CShortcutSpec::OnShortcuts(CPacketBuffer* buffer)
{
    SpellShortcutsMessage message(buffer, m_Received);
    // The leading count says how many of the records count; never more than
    // the message holds. The bar is replaced whole; slots the message fills
    // again keep their entries (the server resends the whole bar after each
    // change, so a refill takes no new entry).
    const size_t count = std::min<size_t>(message.byValue, m_Received.size());
    // One bit per slot byte, so no record can index outside the set. Suppose the bar holds slots 1
    // and 2 and the message fills 2 and marks 3 with 0xFFFFFFFF: only bit 2 is set, slot 1 is
    // erased, slot 2 is overwritten and 3 stays empty.
    std::bitset<256> filled;
    for (size_t i = 0; i < count; ++i) {
        const SlotValueEntry& record = m_Received[i];
        if (record.nValue != 0xFFFFFFFFu)
            filled.set(uint8_t(SlotKey(record.byValue1)));
    }
    for (auto it = m_Shortcuts.begin(); it != m_Shortcuts.end();) {
        // Casting the signed key back to a byte undoes SlotKey, so key -1 tests bit 255 again.
        if (!filled.test(uint8_t(it->first)))
            it = m_Shortcuts.erase(it);
        else
            ++it;
    }
    for (size_t i = 0; i < count; ++i) {
        const SlotValueEntry& record = m_Received[i];
        // If two records name the same slot, the later one wins.
        if (record.nValue != 0xFFFFFFFFu)
            m_Shortcuts[SlotKey(record.byValue1)] = {record.byValue1, record.byValue2, record.nValue};
    }
    CSpecDispatcher::NotifyClient(INLMSG_SPELL_SHORTCUTS);
    return 1;
}

int CShortcutSpec::OnSetConfirm(CPacketBuffer* buffer)
{
    SpellShortcutSetConfirm message(buffer);
    // The map is changed before the notice, so a client that reads the bar in answer sees the new
    // state. The notice goes out even if ApplyChange changed nothing.
    ApplyChange(message.byKind, message.nValue, message.byBar, message.bySlot);
    CSpecDispatcher::NotifyClient(INLMSG_SPELL_SETSHORTCUTCONFIRM);
    return 1;
}

int CShortcutSpec::OnPkModeResult(CPacketBuffer* buffer)
{
    ChangePkModeResultNotifyMessage message(buffer);
    CClientNotify(INLMSG_PKMODE_SWITCH_RESULT).U32(message.nPkMode).U32(message.nResult).Send();
    return 1;
}

// Source and target are each a place kind and an index. What the source index means depends on its
// kind: the value to store for the two spell kinds, a position for the bag, a slot for the bar.
void CShortcutSpec::ApplyChange(uint32_t sourceKind, uint32_t sourceIndex, uint32_t targetKind,
                                uint32_t targetIndex)
{
    const uint8_t target = uint8_t(targetIndex);
    if (targetKind == kPlaceBar) {
        switch (sourceKind) {
        case kPlaceSpellBook:
            m_Shortcuts[SlotKey(target)] = {target, kKindSpell, sourceIndex};
            return;
        case kPlaceTalismanSpells:
            m_Shortcuts[SlotKey(target)] = {target, kKindTalismanSpell, sourceIndex};
            return;
        case kPlaceBag: {
            // The bag position is resolved to an item now, because the shortcut stores the
            // template id and not the position. If the DAO or the item is missing, the bar is left
            // alone.
            const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->GetItem(kBagContainer, sourceIndex) : nullptr;
            if (!item)
                return;
            // The id is masked first and the bound bit added after, so the stored value tells both
            // which template it is and whether the item was bound.
            uint32_t id = CItemDAO::ItemTemplateId(*item) & kItemTemplateMask;
            if (CItemDAO::ItemFlags(*item) & CItemDAO::kItemFlagBound)
                id |= kItemBoundBit;
            m_Shortcuts[SlotKey(target)] = {target, kKindItem, id};
            return;
        }
        case kPlaceBar: {
            const int32_t from = SlotKey(sourceIndex);
            const int32_t to = SlotKey(target);
            auto source = m_Shortcuts.find(from);
            // Onto itself nothing moves.
            if (source == m_Shortcuts.end() || from == to)
                return;
            auto destination = m_Shortcuts.find(to);
            if (destination != m_Shortcuts.end()) {
                // The swap exchanges whole entries, bySlot included, so both slot numbers must be
                // rewritten. Dragging 3 onto 5 leaves key 3 with bySlot 3 and the former content
                // of 5, and key 5 with bySlot 5 and the former content of 3.
                std::swap(source->second, destination->second);
                source->second.bySlot = uint8_t(from);
                destination->second.bySlot = target;
            } else {
                // Copied before the erase, which invalidates the source iterator and the entry
                // behind it.
                ShortcutEntry moved = source->second;
                moved.bySlot = target;
                m_Shortcuts.erase(source);
                m_Shortcuts[to] = moved;
            }
            return;
        }
        default:
            return;
        }
    }
    // Reached only when the target is not the bar, as each case above returns. Erasing an empty
    // slot does nothing.
    if (sourceKind == kPlaceBar && targetKind == kPlaceRemove)
        m_Shortcuts.erase(SlotKey(sourceIndex));
}
