// The client interface: messages to the server side and console commands.
#include "EngineClient.h"

#include "EngineCore.h"

LTRESULT CEngineClient::SendToServer(IMessageReader* message, uint32_t flags)
{
    CRecordedMessage record;
    record.m_Route = EMessageRoute::ToServer;
    record.m_Flags = flags;
    record.m_hClient = &m_pEngine->m_LocalClient;
    return m_pEngine->Send(message, std::move(record));
}

LTRESULT CEngineClient::RegisterConsoleCommand(const char* name, LTCommandFn command)
{
    if (!name || !command)
        return LT_INVALIDPARAMS;
    return m_pEngine->m_Console.AddCommand(name, command) ? LT_OK : LT_ALREADYEXISTS;
}

LTRESULT CEngineClient::UnregisterConsoleCommand(const char* name)
{
    return m_pEngine->m_Console.RemoveCommand(name) ? LT_OK : LT_NOTFOUND;
}

LTRESULT CEngineClient::RunConsoleCommand(const char* line)
{
    return m_pEngine->m_Console.Run(line) ? LT_OK : LT_NOTFOUND;
}

LTRESULT CEngineClient::GetViewBox(LTVector* min, LTVector* max)
{
    if (!min || !max)
        return LT_INVALIDPARAMS;
    *min = m_pEngine->m_ViewMin;
    *max = m_pEngine->m_ViewMax;
    return LT_OK;
}
