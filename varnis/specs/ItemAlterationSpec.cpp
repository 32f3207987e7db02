// The item-alteration spec.
#include "ItemAlterationSpec.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "InventoryMessages.h"
#include "ItemDAO.h"
#include "SpecDispatcher.h"

namespace {

// Shared by the six requests that differ just in kind and item places. Slots and the extra value
// are cut to 16 bits, so 65537 would go out as 1. The result is whatever the dispatcher answers.
int SendAlteration(uint8_t kind, uint8_t container, uint32_t slot, uint8_t container2, uint32_t slot2,
                   uint32_t extra)
{
    ItemAlterationRequest message(CSpecDispatcher::kSlotGame, kind, ItemSlotRef{container, uint16_t(slot)},
                                  ItemSlotRefPair{container2, uint16_t(slot2), uint16_t(extra)});
    return GetSpecDispatcher()->SendToGame(message);
}

constexpr uint8_t kBag = CItemDAO::kContainerBag;

// The event of an answer's kind and result; 0 for none.
uint32_t KindEvent(uint8_t kind, uint8_t result)
{
    // Just 1 means success. For drilling, inlaying, splitting and taking off, any other result is
    // reported as failed.
    const bool ok = result == 1;
    switch (kind) {
    case CItemAlterationSpec::kKindDrill:
        return ok ? INLMSG_ITEM_ALTERATION_DRILL_OK : INLMSG_ITEM_ALTERATION_DRILL_FAILED;
    case CItemAlterationSpec::kKindInlay:
        return ok ? INLMSG_ITEM_ALTERATION_INLAY_OK : INLMSG_ITEM_ALTERATION_INLAY_FAILED;
    case CItemAlterationSpec::kKindSplit:
        return ok ? INLMSG_ITEM_SPLIT_OK : INLMSG_ITEM_SPLIT_FAILED;
    case CItemAlterationSpec::kKindTakeOff:
        return ok ? INLMSG_ITEM_ALTERATION_TAKEOFF_OK : INLMSG_ITEM_ALTERATION_TAKEOFF_FAILED;
    // Merging has four outcomes of its own, so its result is looked up directly instead of through
    // ok.
    case CItemAlterationSpec::kKindStoneMerge:
        switch (result) {
        case 0: return INLMSG_STONEMERGE_FAILED;
        case 1: return INLMSG_STONEMERGE_SUCCESS;
        case 2: return INLMSG_STONEMERGE_CLOSEGUI;
        case 3: return INLMSG_STONEMERGE_UPDATECONDITION;
        default: return 0;
        }
    case CItemAlterationSpec::kKindUpgrade:
        // An upgrade that did not succeed has no event of its own; the client learns of it from
        // the general response that OnAlteration sends. The cast gives both branches one type.
        return ok ? uint32_t(INLMSG_ITEM_UPGRADE_SUC) : 0;
    default:
        return 0;
    }
}

} // namespace

// Holds the requests from the client and the answers from the server in one static table. The
// constructor registers it and both dispatchers search it, so a handler without a line here is not
// reached.
std::span<const SpecRoute> CItemAlterationSpec::Routes()
{
    using S = CItemAlterationSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_ITEM_ALTERATION_DRILL_REQUEST, &S::OnDrill),
        SpecRoute::Request(INLMSG_ITEM_ALTERATION_INLAY_REQUEST, &S::OnInlay),
        SpecRoute::Request(INLMSG_ITEM_ALTERATION_TAKEOFF_REQUEST, &S::OnTakeOff),
        SpecRoute::Request(INLMSG_ITEM_SPLIT_REQUEST, &S::OnSplit),
        SpecRoute::Request(INLMSG_STONEMERGE_REQUEST, &S::OnStoneMerge),
        SpecRoute::Request(INLMSG_STAR_LEVEL_INHERIT, &S::OnStarInherit),
        SpecRoute::Request(INLMSG_ITEM_UPGRADE_REQUEST, &S::OnUpgrade),
        SpecRoute::Request(INLMSG_ITEM_UPGRADE_REQUEST_CANCEL, &S::OnUpgradeCancel),
        SpecRoute::Packet(ItemAlterationNotify::kId, INLMSG_ITEM_ALTERATION_RESPONSE, &S::OnAlteration),
        SpecRoute::Packet(ItemUpgradeCancel::kId, INLMSG_ITEM_UPGRADE_CANCEL, &S::OnUpgradeCancelled),
        SpecRoute::Packet(ItemUpgradeOver::kId, INLMSG_ITEM_UPGRADE_OVER, &S::OnUpgradeOver),
        SpecRoute::Packet(ItemUpgradeChant::kId, INLMSG_ITEM_UPGRADE_CHANT, &S::OnUpgradeChant),
        SpecRoute::Packet(ItemDecomposeResponse::kId, INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE, &S::OnDecompose),
    };
    return kRoutes;
}

CItemAlterationSpec::CItemAlterationSpec()
{
    RegisterRoutes(Routes());
}

int CItemAlterationSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CItemAlterationSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// --- requests --------------------------------------------------------------------------

int CItemAlterationSpec::OnDrill(IMessageReader* reader)
{
    // Drilling concerns one bag item, so the second place and the extra value go out as zeros.
    return SendAlteration(kKindDrill, kBag, ReadRequestU32(reader), 0, 0, 0);
}

int CItemAlterationSpec::OnInlay(IMessageReader* reader)
{
    // Read in separate statements to fix the order: first item, second item, extra. As arguments
    // of one call, the reads could happen in another order.
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    const uint32_t extra = ReadRequestU32(reader);
    return SendAlteration(kKindInlay, kBag, first, kBag, second, extra);
}

int CItemAlterationSpec::OnTakeOff(IMessageReader* reader)
{
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    const uint32_t extra = ReadRequestU32(reader);
    return SendAlteration(kKindTakeOff, kBag, first, kBag, second, extra);
}

int CItemAlterationSpec::OnSplit(IMessageReader* reader)
{
    // Splitting takes the container from the request, cut to 8 bits, where the other kinds name
    // the bag themselves.
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    return SendAlteration(kKindSplit, uint8_t(container), slot, 0, 0, 0);
}

int CItemAlterationSpec::OnStoneMerge(IMessageReader* reader)
{
    const uint32_t slot = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    // A second slot equal to kMergeSlot does not mean a place in the bag: it switches the
    // container to kMergeContainer. The slot number itself is sent along either way.
    return SendAlteration(kKindStoneMerge, kBag, slot, second == kMergeSlot ? kMergeContainer : kBag, second, 0);
}

int CItemAlterationSpec::OnStarInherit(IMessageReader* reader)
{
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    // The result of sending is dropped and the request answers 1 whether or not it went out.
    SendAlteration(kKindStarInherit, kBag, first, kBag, second, 0);
    return 1;
}

int CItemAlterationSpec::OnUpgrade(IMessageReader* reader)
{
    // Seven words in the order the client writes them, which is not the order of the packet.
    uint32_t p[7];
    for (uint32_t& value : p)
        value = ReadRequestU32(reader);
    ItemUpgradeEntry upgrade;
    // The seventh word moves up to fourth place, the fourth goes last, and a fixed 1 stands
    // between them. A request of 10, 11, 12, 13, 0, 5, 16 becomes 10, 11, 12, 16, 1, 13, with
    // byValue1 0 and byValue2 1.
    upgrade.dwValues = {p[0], p[1], p[2], p[6], 1, p[3]};
    // Any non-zero word becomes 1, so a value such as 256 is not lost in the narrowing to a byte.
    upgrade.byValue1 = p[4] ? 1 : 0;
    upgrade.byValue2 = p[5] ? 1 : 0;
    ItemUpgradeRequest message(CSpecDispatcher::kSlotGame, upgrade);
    return GetSpecDispatcher()->SendToGame(message);
}

int CItemAlterationSpec::OnUpgradeCancel(IMessageReader*)
{
    ItemUpgradeCancelRequest message(CSpecDispatcher::kSlotGame);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- answers ------------------------------------------------------------------------------

int CItemAlterationSpec::OnAlteration(CPacketBuffer* buffer)
{
    ItemAlterationNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The client may get two events: first the one for this kind and result, if there is one, then
    // the general response with both raw numbers. A merge result of 4, for example, produces just
    // the second.
    if (const uint32_t event = KindEvent(message.nOperation, message.nResult))
        CSpecDispatcher::NotifyClient(event);
    CClientNotify(INLMSG_ITEM_ALTERATION_RESPONSE).U32(message.nOperation).U32(message.nResult).Send();
    return 1;
}

int CItemAlterationSpec::OnUpgradeCancelled(CPacketBuffer* buffer)
{
    // Built from the packet although none of its fields is used; the event carries no data.
    ItemUpgradeCancel message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_ITEM_UPGRADE_CANCEL);
    return 1;
}

int CItemAlterationSpec::OnUpgradeOver(CPacketBuffer* buffer)
{
    ItemUpgradeOver message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_ITEM_UPGRADE_OVER);
    return 1;
}

int CItemAlterationSpec::OnUpgradeChant(CPacketBuffer* buffer)
{
    ItemUpgradeChant message(buffer);
    if (!message.IsValid())
        return 1;
    // Zero starts the chant and every other value stops it.
    CSpecDispatcher::NotifyClient(message.nStop == 0 ? INLMSG_ITEM_UPGRADE_START_CHANT
                                                     : INLMSG_ITEM_UPGRADE_STOP_CHANT);
    return 1;
}

int CItemAlterationSpec::OnDecompose(CPacketBuffer* buffer)
{
    ItemDecomposeResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // The number of counts goes ahead of the counts so that the receiver knows how many to read: 3
    // and 5 go out as 2, 3, 5. An empty list sends a single 0.
    CClientNotify notice(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE);
    notice.U32(uint32_t(message.vCounts.size()));
    for (uint32_t count : message.vCounts)
        notice.U32(count);
    // Sent once, after the loop, so that all counts travel in one event.
    notice.Send();
    return 1;
}
