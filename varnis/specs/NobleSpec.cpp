// The noble spec.
#include "NobleSpec.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "TitleRouletteMessages.h"

// Turns the server's notice of a noble level change into a client event: a rise is announced with
// the old and new level, a drop with a bare event.
std::span<const SpecRoute> CNobleSpec::Routes()
{
    using S = CNobleSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NobleLevelChangeNotify::kId, INLMSG_NOBLE_LEVEL_CHANGE_NOTIFY, &S::OnLevelChange),
    };
    return kRoutes;
}

CNobleSpec::CNobleSpec()
{
    RegisterRoutes(Routes());
}

int CNobleSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

int CNobleSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CNobleSpec::OnLevelChange(CPacketBuffer* buffer)
{
    NobleLevelChangeNotify message(buffer);
    // Levels compare as signed numbers.
    const int32_t oldLevel = int32_t(message.nOldLevel);
    // Signed, 0xFFFFFFFF is -1, so a change from it to 0 counts as a rise.
    const int32_t newLevel = int32_t(message.nNewLevel);
    if (oldLevel < newLevel)
        CClientNotify(INLMSG_NOBLE_LEVEL_UP).U32(uint32_t(oldLevel)).U32(uint32_t(newLevel)).Send();
    else if (oldLevel > newLevel)
        CSpecDispatcher::NotifyClient(INLMSG_NOBLE_LEVEL_DOWN);
    // Equal levels reach this line with no event sent.
    return 1;
}
