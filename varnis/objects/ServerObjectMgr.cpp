// PLACEHOLDER: see ServerObjectMgr.h.
#include "ServerObjectMgr.h"

#include "CharData.h"
#include "EngineInterfaces.h"
#include "MainPlayerPlaceholder.h"
#include "iltserver.h"

CServerObjectMgr* g_pServerObjectMgr = nullptr;

namespace {
constexpr uint32_t kNoCharacterId = 999;
constexpr int kWordServerLine = CHAR_DATA::kWordMapId - 1;
} // namespace

CServerObjectMgr::CServerObjectMgr()
{
    g_pServerObjectMgr = this;
}

CServerObjectMgr::~CServerObjectMgr()
{
    if (g_pServerObjectMgr == this)
        g_pServerObjectMgr = nullptr;
}

const CHAR_DATA* CServerObjectMgr::GetPlayerCharData()
{
    return ::GetPlayerCharData();
}

uint32_t CServerObjectMgr::GetPlayerId()
{
    const CHAR_DATA* data = GetPlayerCharData();
    return data ? data->GetCharId() : kNoCharacterId;
}

const CHAR_DATA* CServerObjectMgr::GetCharData(uint64_t id)
{
    if (id == uint64_t(GetPlayerId()))
        return GetPlayerCharData();
    return GetOtherPlayerCharData(id);
}

void CServerObjectMgr::SendMessageToHandle(HOBJECT object, IMessageReader* message, uint32_t, uint32_t)
{
    if (g_pLTServer && object && message)
        g_pLTServer->SendToObject(message, nullptr, object, MESSAGE_GUARANTEED);
}

void CServerObjectMgr::SendMessageToObject(uint64_t id, IMessageReader* message)
{
    CGameObjectBase* object = id == uint64_t(GetPlayerId()) ? GetPlayer() : FindGameObject(id);
    if (object)
        SendMessageToHandle(object->GetHandle(), message, 0, 0);
}

uint32_t GetPlayerMapId()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return 0;
    const int32_t mapId = int32_t(data->GetMapId());
    const int32_t rest = mapId % 1000000;
    if (rest > 1000)
        return uint32_t(mapId);
    return uint32_t(rest) + 1000000u * data->GetWord(kWordServerLine);
}
