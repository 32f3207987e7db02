// The activity spec's query requests.
#include "ActivityDAO.h"

#include "InlMsg.h"
#include "NpcQuestMessages.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

namespace {
constexpr uint32_t kLinkTextSize = 260;
} // namespace

std::span<const SpecRoute> CActivityDAO::Routes()
{
    using S = CActivityDAO;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2D_RANK_REWARD_SELECT, &S::SendRankRewardSelect),
        SpecRoute::Request(INLMSG_C2D_SCRIPT_QUERY, &S::SendScriptQuery),
    };
    return kRoutes;
}

CActivityDAO::CActivityDAO()
{
    RegisterRoutes(Routes());
}

int CActivityDAO::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CActivityDAO::SendScriptQuery(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    ScriptQueryRequest message(0, uint64_t(a), b);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CActivityDAO::SendRankRewardSelect(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    char link[kLinkTextSize] = {};
    if (reader)
        reader->ReadString(link, sizeof(link));
    if (!g_pServerObjectMgr)
        return 1;
    QueryLinkSelect message(0, uint64_t(g_pServerObjectMgr->GetPlayerId()), link, a);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}
