// The scene item spec.
#include "SceneItemSpec.h"

#include "InlMsg.h"
#include "ItemUseMessages.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

// Keeps the items lying in the world in step with the server and asks to pick them up. Packets add
// items to the object manager or remove them; the spec stores none itself. A pickup only sends a
// request and leaves the item in place, since its removal is left to the server's disappearance
// message.
std::span<const SpecRoute> CSceneItemSpec::Routes()
{
    using S = CSceneItemSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_ITEM_WORLDITEMACTION, &S::OnItemAction),
        SpecRoute::Packet(WorldItemAppearedMessage::kId, INLMSG_GS2C_ITEM_APPREARIN_WORLD, &S::OnItemAppeared),
        SpecRoute::Packet(ItemDisappearedMessage::kId, INLMSG_GS2C_ITEM_DISAPPEARED, &S::OnItemDisappeared),
    };
    return kRoutes;
}

CSceneItemSpec::CSceneItemSpec()
{
    RegisterRoutes(Routes());
}

int CSceneItemSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CSceneItemSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Serves the client's request event and can also be called directly with an id. The action is
// fixed to picking up, and the result is that of the send.
int CSceneItemSpec::RequestItemAction(uint64_t worldItemId)
{
    WorldItemActionMessage message(CSpecDispatcher::kSlotGame, kActionPickUp, worldItemId);
    return GetSpecDispatcher()->SendToGame(message);
}

int CSceneItemSpec::OnItemAction(IMessageReader* reader)
{
    // The id is one 64-bit read, not two words. Without a reader it is 0, and the request is still
    // sent.
    return RequestItemAction(reader ? reader->ReadBits64(64) : 0);
}

int CSceneItemSpec::OnItemAppeared(CPacketBuffer* buffer)
{
    WorldItemAppearedMessage message(buffer);
    // A short record would put an item with half its fields in the world.
    if (message.IsValid() && g_pServerObjectMgr)
        g_pServerObjectMgr->AddSceneItem(message.nObjectId, message.stItem, message.vValues);
    return 1;
}

int CSceneItemSpec::OnItemDisappeared(CPacketBuffer* buffer)
{
    ItemDisappearedMessage message(buffer);
    // A broken message could name the wrong item, so it removes nothing; the result is 1 either
    // way.
    if (message.IsValid() && g_pServerObjectMgr)
        g_pServerObjectMgr->RemoveSceneItem(message.nObjectId);
    return 1;
}
