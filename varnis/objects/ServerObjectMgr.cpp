// PLACEHOLDER: see ServerObjectMgr.h.
#include "ServerObjectMgr.h"

#include "EngineInterfaces.h"
#include "iltserver.h"

CServerObjectMgr* g_pServerObjectMgr = nullptr;

CServerObjectMgr::CServerObjectMgr()
{
    g_pServerObjectMgr = this;
}

CServerObjectMgr::~CServerObjectMgr()
{
    if (g_pServerObjectMgr == this)
        g_pServerObjectMgr = nullptr;
}

void CServerObjectMgr::SendMessageToHandle(HOBJECT object, IMessageReader* message, uint32_t, uint32_t)
{
    if (g_pLTServer && object && message)
        g_pLTServer->SendToObject(message, nullptr, object, MESSAGE_GUARANTEED);
}
