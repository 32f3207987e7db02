// The server interface: messages from the server side, objects, world and
// cache requests.
#include "EngineServer.h"

#include <cstdio>
#include <mutex>

#include "EngineCore.h"

// Turns server calls into work on the engine's shared state. The three message calls fill a
// CRecordedMessage with a route and its details and hand it to the engine's Send; the object calls
// check the handle against the store before they touch it. World, cache and text requests are only
// appended to lists under m_CacheLock, and a world request also raises a flag for the frame to act
// on.
LTRESULT CEngineServer::SendToClient(IMessageReader* message, HCLIENT client, uint32_t flags)
{
    // A null client passes and is recorded as null; any other value must be the one local client.
    if (client && client != &m_pEngine->m_LocalClient)
        return LT_INVALIDPARAMS;
    CRecordedMessage record;
    record.m_Route = EMessageRoute::ToClient;
    record.m_Flags = flags;
    record.m_hClient = client;
    return m_pEngine->Send(message, std::move(record));
}

LTRESULT CEngineServer::SendToObject(IMessageReader* message, HOBJECT sender, HOBJECT target, uint32_t flags)
{
    // Checked before Send, so a dead target leaves no record.
    if (!m_pEngine->m_Objects.Resolve(target))
        return LT_INVALIDPARAMS;
    CRecordedMessage record;
    record.m_Route = EMessageRoute::ToObject;
    record.m_Flags = flags;
    record.m_hTarget = target;
    const LTRESULT result = m_pEngine->Send(message, std::move(record));
    // An object of a module class gets the message at once, on this thread.
    if (result == LT_OK) {
        if (ILTBaseClass* object = m_pEngine->m_ObjectSystem.GetServerObject(target)) {
            CEngineMessageReader* reader = m_pEngine->m_MessageContext.NewReaderCopy(message);
            // This reference keeps the reader alive across the call, even if the handler takes and
            // releases references of its own.
            reader->AddRef();
            object->ObjectMessageFn(sender, reader);
            reader->Release();
        }
    }
    return result;
}

LTRESULT CEngineServer::SendPositionalMessage(IMessageReader* message, const LTVector* position, uint32_t flags)
{
    if (!position)
        return LT_INVALIDPARAMS;
    CRecordedMessage record;
    record.m_Route = EMessageRoute::Positional;
    record.m_Flags = flags;
    record.m_Position = *position;
    return m_pEngine->Send(message, std::move(record));
}

LTRESULT CEngineServer::RemoveObject(HOBJECT object)
{
    if (!m_pEngine->IsMainThread())
        return LT_ERROR;
    // Told first, while the handle still points at an object; after Remove it may not be followed.
    m_pEngine->TellObjectRemoved(object);
    return m_pEngine->m_ObjectSystem.Remove(object) ? LT_OK : LT_INVALIDPARAMS;
}

LTRESULT CEngineServer::FindNamedObjects(const char* name, HOBJECT* objects, uint32_t capacity, uint32_t* total)
{
    if (!name)
        return LT_INVALIDPARAMS;
    // The count covers every match, also those beyond capacity, so total can be larger than the
    // number of handles written.
    const uint32_t found = m_pEngine->m_Objects.FindNamed(name, objects, capacity);
    if (total)
        *total = found;
    return LT_OK;
}

LTRESULT CEngineServer::SetNextUpdate(HOBJECT object, float seconds)
{
    CEngineObjectSystem& objects = m_pEngine->m_ObjectSystem;
    // Mostly the object whose update is running, which is known alive.
    if (!objects.IsRunningUpdate(object) && !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    objects.SetNextUpdate(object, seconds, m_pEngine->GetTime());
    return LT_OK;
}

LTRESULT CEngineServer::SetObjectActive(HOBJECT object, bool active)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    target->m_bActive = active;
    return LT_OK;
}

LTRESULT CEngineServer::GetObjectActive(HOBJECT object, bool* active)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !active)
        return LT_INVALIDPARAMS;
    *active = target->m_bActive;
    return LT_OK;
}

LTRESULT CEngineServer::GetWorldBox(LTVector* min, LTVector* max)
{
    if (!min || !max)
        return LT_INVALIDPARAMS;
    // No world geometry is loaded headless: the box tests set (empty at the
    // origin until then).
    *min = m_pEngine->m_WorldMin;
    *max = m_pEngine->m_WorldMax;
    return LT_OK;
}

LTRESULT CEngineServer::GetClientInfo(HCLIENT client, uint32_t* id)
{
    // Unlike in SendToClient, a null client is refused here, since it has no id to give.
    if (client != &m_pEngine->m_LocalClient || !id)
        return LT_NOTFOUND;
    *id = client->m_Id;
    return LT_OK;
}

LTRESULT CEngineServer::RunWorld(const char* world, uint32_t flags)
{
    if (!world)
        return LT_INVALIDPARAMS;
    char line[512];
    // A name too long for the buffer is cut by snprintf, and the cut text is what gets recorded.
    std::snprintf(line, sizeof(line), "RunWorld %u %s", flags, world);
    {
        // The block ends the lock before the pending flag is set; the line is in the list by then.
        std::lock_guard<std::mutex> guard(m_pEngine->m_CacheLock);
        m_pEngine->m_CachedFiles.push_back(line);
    }
    // The server side starts the world at the end of its part of the frame,
    // and the client side enters it after.
    m_pEngine->m_bServerWorldPending = true;
    return LT_OK;
}

LTRESULT CEngineServer::CacheFile(uint32_t kind, const char* name)
{
    if (!name)
        return LT_INVALIDPARAMS;
    char line[512];
    // Kind 3 and name "a" give "3 a". RunWorld lines share this list but start with a word, so the
    // two can be told apart.
    std::snprintf(line, sizeof(line), "%u %s", kind, name);
    std::lock_guard<std::mutex> guard(m_pEngine->m_CacheLock);
    m_pEngine->m_CachedFiles.push_back(line);
    return LT_OK;
}

ILTSoundMgr* CEngineServer::GetSoundManager()
{
    // A member of the engine, so the caller must not delete it.
    return &m_pEngine->m_SoundMgr;
}

LTRESULT CEngineServer::OutputText(const char* text)
{
    if (!text)
        return LT_INVALIDPARAMS;
    // The same lock guards the cached file list and the output texts.
    std::lock_guard<std::mutex> guard(m_pEngine->m_CacheLock);
    m_pEngine->m_OutputTexts.push_back(text);
    return LT_OK;
}
