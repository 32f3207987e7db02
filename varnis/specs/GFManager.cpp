// The pet command spec.
#include "GFManager.h"

#include "InlMsg.h"
#include "NpcQuestMessages.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

// Takes the client's pet command request, repacks its four values into one message and sends that
// to the game server, keeping no state.
std::span<const SpecRoute> CGFManager::Routes()
{
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2D_GF_COMMAND, &CGFManager::OnCommand),
    };
    return kRoutes;
}

CGFManager::CGFManager()
{
    RegisterRoutes(Routes());
}

int CGFManager::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

// The pet bar's two ids and its command go out unchanged.
int CGFManager::OnCommand(IMessageReader* reader)
{
    // The reads follow the message's order, with the second id last. The ids need all 64 bits, and
    // without a reader they become 0.
    const uint64_t firstId = reader ? reader->ReadBits64(64) : 0;
    const uint32_t command = ReadRequestU32(reader);
    const uint32_t argument = ReadRequestU32(reader);
    const uint64_t secondId = reader ? reader->ReadBits64(64) : 0;
    RequestCommandGf message(CSpecDispatcher::kSlotGame, firstId, command, argument, secondId);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}
