// The guild challenge spec.
#include "GuildChallengeSpec.h"

#include "ClientNotify.h"
#include "GuildStoreMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"

// The client reads the entries by position.
static_assert(sizeof(GuildChallengeInfoEntry) == 48);

// The same static table is used to register, to route requests and to route packets, so the three
// cannot disagree.
std::span<const SpecRoute> CGuildChallengeSpec::Routes()
{
    using S = CGuildChallengeSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(GuildChallengeInfoMessage::kId, INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY, &S::OnInfo),
        SpecRoute::Request(INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST, &S::OnInfoRequest),
    };
    return kRoutes;
}

CGuildChallengeSpec::CGuildChallengeSpec()
{
    RegisterRoutes(Routes());
}

int CGuildChallengeSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    // Requests this spec does not serve answer 1.
    if (eventId != INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST)
        return 1;
    return RouteRequest(Routes(), eventId, reader);
}

int CGuildChallengeSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

int CGuildChallengeSpec::OnInfoRequest(IMessageReader*)
{
    RequestChallengeInfo message(CSpecDispatcher::kSlotGame);
    return GetSpecDispatcher()->SendToGame(message);
}

// Merges the entries into the kept list by key; nothing is ever removed here. With keys 1 and 2
// kept, a message with 2 and 3 leaves 1, the new 2, and 3.
int CGuildChallengeSpec::OnInfo(CPacketBuffer* buffer)
{
    GuildChallengeInfoMessage message(buffer);
    if (!message.IsValid())
        return 1;
    for (const GuildChallengeInfoEntry& entry : message.vEntries) {
        bool replaced = false;
        for (GuildChallengeInfoEntry& kept : m_Challenges) {
            if (KeyOf(kept) == KeyOf(entry)) {
                // The whole entry is overwritten in place, so its position in the list stays the
                // same.
                kept = entry;
                replaced = true;
                // Entries are appended only when no key matches, so there is no second match to
                // look for.
                break;
            }
        }
        if (!replaced)
            m_Challenges.push_back(entry);
    }
    // One event for the whole message, sent once the list is complete.
    CClientNotify(INLMSG_D2C_GUILDCHALLENGEINFO_NOTIFY).Send(0);
    return 1;
}
