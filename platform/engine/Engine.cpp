// The headless engine: its interfaces, the master database, message
// transport and the frame pump.
#include "KyvEngine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "EngineMessage.h"
#include "EngineStore.h"
#include "ObjectSystem.h"
#include "ModuleBinding.h"
#include "iclientshell.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltdrawprim.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "iservershell.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kServerVersion = 404;
constexpr uint32_t kClientVersion = 404;
constexpr uint32_t kCommonVersion = 4;

// A file under the game folder.
class CFileStream final : public ILTStream {
public:
    explicit CFileStream(FILE* file) : m_pFile(file) {}

    LTRESULT GetLen(uint32_t* length) override
    {
        if (!length)
            return LT_INVALIDPARAMS;
        const long position = std::ftell(m_pFile);
        std::fseek(m_pFile, 0, SEEK_END);
        const long end = std::ftell(m_pFile);
        std::fseek(m_pFile, position, SEEK_SET);
        *length = end < 0 ? 0 : uint32_t(end);
        return LT_OK;
    }
    LTRESULT Read(void* data, uint32_t size) override
    {
        if (!data && size)
            return LT_INVALIDPARAMS;
        const size_t got = size ? std::fread(data, 1, size, m_pFile) : 0;
        if (got == size)
            return LT_OK;
        std::memset(static_cast<uint8_t*>(data) + got, 0, size - got);
        return LT_ERROR;
    }
    LTRESULT GetPos(uint32_t* position) override
    {
        if (!position)
            return LT_INVALIDPARAMS;
        const long at = std::ftell(m_pFile);
        *position = at < 0 ? 0 : uint32_t(at);
        return LT_OK;
    }
    LTRESULT SeekTo(uint32_t position) override
    {
        return std::fseek(m_pFile, long(position), SEEK_SET) == 0 ? LT_OK : LT_ERROR;
    }
    void Release() override
    {
        std::fclose(m_pFile);
        delete this;
    }

private:
    ~CFileStream() = default;
    FILE* m_pFile;
};

std::string FormatLine(const char* format, va_list args)
{
    if (!format)
        return {};
    char buffer[2048];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

} // namespace

struct LTClientHandle {
    uint32_t m_Id = 0;
};

struct LTSoundHandle {
    uint32_t m_Id = 0;
};

// A queued message: its bits, where it goes and with which flags.
struct CQueuedMessage {
    CRecordedMessage m_Record;
    CBitBuffer m_Bits;
};

// The implementations share one engine state; each interface is its own
// object so that each has exactly one IBase.
template <typename Interface>
class TEngineCSBase : public Interface {
public:
    explicit TEngineCSBase(CKyvEngine::Impl* engine) : m_pEngine(engine) {}

    void PrintToConsole(const char* format, ...) override;
    void DebugPrint(const char* format, ...) override;
    HCONSOLEVAR FindConsoleVariable(const char* name) override;
    float GetConsoleVariableFloat(HCONSOLEVAR variable) override;
    const char* GetConsoleVariableString(HCONSOLEVAR variable) override;
    LTRESULT SetConsoleVariable(const char* name, const char* value) override;
    HSTRING CreateString(const char* text) override;
    const char* GetStringData(HSTRING text) override;
    void FreeString(HSTRING text) override;
    LTRESULT OpenFile(const char* name, ILTStream** stream) override;
    float GetTime() override;
    float GetFrameTime() override;
    LTRESULT AddObjectLink(HOBJECT object, LTObjRefLink* link) override;
    LTRESULT GetObjectPos(HOBJECT object, LTVector* position) override;
    LTRESULT SetObjectPos(HOBJECT object, const LTVector* position) override;
    LTRESULT GetObjectRotation(HOBJECT object, LTRotation* rotation) override;
    LTRESULT SetObjectRotation(HOBJECT object, const LTRotation* rotation) override;

protected:
    CKyvEngine::Impl* m_pEngine;
};

class CEngineServer final : public TEngineCSBase<ILTServer> {
public:
    using TEngineCSBase::TEngineCSBase;
    const char* GetClassName() override { return "CLTServer"; }

    LTRESULT SendToClient(IMessageReader* message, HCLIENT client, uint32_t flags) override;
    LTRESULT SendToObject(IMessageReader* message, HOBJECT sender, HOBJECT target, uint32_t flags) override;
    LTRESULT SendPositionalMessage(IMessageReader* message, const LTVector* position, uint32_t flags) override;
    HCLASS GetClass(const char* name) override;
    HCLASS GetObjectClass(HOBJECT object) override;
    LTRESULT IsKindOf(HCLASS object, HCLASS base) override;
    ILTBaseClass* CreateObject(HCLASS objectClass, ObjectCreateStruct* record) override;
    LTRESULT RemoveObject(HOBJECT object) override;
    LTRESULT FindNamedObjects(const char* name, HOBJECT* objects, uint32_t capacity, uint32_t* total) override;
    LTRESULT SetNextUpdate(HOBJECT object, float seconds) override;
    LTRESULT SetObjectActive(HOBJECT object, bool active) override;
    LTRESULT GetObjectActive(HOBJECT object, bool* active) override;
    LTRESULT GetPropGeneric(const char* name, GenericProp* value) override;
    LTRESULT GetPropString(const char* name, char* buffer, uint32_t size) override;
    LTRESULT GetPropVector(const char* name, LTVector* value) override;
    LTRESULT GetPropReal(const char* name, float* value) override;
    LTRESULT GetPropLongInt(const char* name, int32_t* value) override;
    LTRESULT SetObjectLightValue(HOBJECT object) override;
    LTRESULT SetLightData(HOBJECT object, float radius) override;
    LTRESULT SetObjectColor(HOBJECT object, float r, float g, float b, float a) override;
    LTRESULT SetSkyDims(const LTVector* outerMin, const LTVector* outerMax, const LTVector* innerMin,
                        const LTVector* innerMax) override;
    LTRESULT AddObjectToSky(HOBJECT object, uint32_t index) override;
    LTRESULT GetWorldBox(LTVector* min, LTVector* max) override;
    LTRESULT GetClientInfo(HCLIENT client, uint32_t* id) override;
    LTRESULT RunWorld(const char* world, uint32_t flags) override;
    LTRESULT CacheFile(uint32_t kind, const char* name) override;
    ILTSoundMgr* GetSoundManager() override;
};

class CEngineClient final : public TEngineCSBase<ILTClient> {
public:
    using TEngineCSBase::TEngineCSBase;
    const char* GetClassName() override { return "CLTClient"; }

    LTRESULT SendToServer(IMessageReader* message, uint32_t flags) override;
    LTRESULT RegisterConsoleCommand(const char* name, LTCommandFn command) override;
    LTRESULT UnregisterConsoleCommand(const char* name) override;
    LTRESULT RunConsoleCommand(const char* line) override;
};

class CEngineCommon final : public ILTCommon {
public:
    explicit CEngineCommon(CKyvEngine::Impl* engine) : m_pEngine(engine) {}
    const char* GetClassName() override { return "CLTCommon"; }
    LTRESULT CreateMessage(IMessageWriter** message) override;
    LTRESULT SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask) override;
    LTRESULT GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags) override;

private:
    CKyvEngine::Impl* m_pEngine;
};

class CEnginePhysics final : public ILTPhysics {
public:
    const char* GetClassName() override { return "CLTPhysics"; }
    LTRESULT SetGlobalForce(const LTVector& force) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_GlobalForce = force;
        return LT_OK;
    }
    LTRESULT GetGlobalForce(LTVector* force) override
    {
        if (!force)
            return LT_INVALIDPARAMS;
        std::lock_guard<std::mutex> guard(m_Lock);
        *force = m_GlobalForce;
        return LT_OK;
    }
    LTRESULT SetStepHeight(float height) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_StepHeight = height;
        return LT_OK;
    }
    LTRESULT GetStepHeight(float* height) override
    {
        if (!height)
            return LT_INVALIDPARAMS;
        std::lock_guard<std::mutex> guard(m_Lock);
        *height = m_StepHeight;
        return LT_OK;
    }

private:
    std::mutex m_Lock;
    LTVector m_GlobalForce;
    float m_StepHeight = 0.0f;
};

class CEngineModel final : public ILTModel {
public:
    const char* GetClassName() override { return "CLTModel"; }
};

class CEngineDrawPrim final : public ILTDrawPrim {
public:
    const char* GetClassName() override { return "CLTDrawPrim"; }
};

class CEngineSoundMgr final : public ILTSoundMgr {
public:
    const char* GetClassName() override { return "CLTSoundMgr"; }
    LTRESULT PlaySound(PlaySoundInfo* info, HLTSOUND* sound) override;
    LTRESULT KillSound(HLTSOUND sound) override;

    std::vector<CRecordedSound> GetRecorded() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Played;
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<LTSoundHandle>> m_Handles;
    std::vector<CRecordedSound> m_Played;
    uint32_t m_NextId = 1;
};

struct CKyvEngine::Impl {
    Impl()
        : m_Server(this), m_Client(this), m_Common(this)
    {
        m_MessageContext.m_pStrings = &m_Strings;
        m_MessageContext.m_pObjects = &m_Objects;
        m_LocalClient.m_Id = 0;

        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        m_StartTicks = now.QuadPart;
        m_LastFrameTicks = now.QuadPart;

        for (const Published& entry : Publications())
            m_Master.AddImplementation(entry.m_pImplementation, entry.m_pName, entry.m_Version);
    }

    ~Impl()
    {
        for (const Published& entry : Publications())
            m_Master.RemoveImplementation(entry.m_pImplementation, entry.m_pName);
    }

    struct Published {
        IBase* m_pImplementation;
        const char* m_pName;
        uint32_t m_Version;
    };
    std::vector<Published> Publications()
    {
        return {
            {&m_Server, "ILTServer.Default", kServerVersion},
            {&m_Client, "ILTClient.Default", kClientVersion},
            {&m_Common, "ILTCommon.Server", kCommonVersion},
            {&m_Common, "ILTCommon.Client", kCommonVersion},
            {&m_Physics, "ILTPhysics.Server", 0},
            {&m_Physics, "ILTPhysics.Client", 0},
            {&m_Model, "ILTModel.Server", 0},
            {&m_SoundMgr, "ILTSoundMgr.Server", 0},
            {&m_DrawPrim, "ILTDrawPrim.Default", 0},
        };
    }

    float Seconds(int64_t ticks) const { return float(double(ticks) / double(KYV_PERF_FREQUENCY)); }

    float GetTime() const
    {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return Seconds(now.QuadPart - m_StartTicks);
    }

    // Copies the message and queues (and records) it; any thread.
    LTRESULT Send(IMessageReader* message, CRecordedMessage record)
    {
        if (!message)
            return LT_INVALIDPARAMS;
        CQueuedMessage queued;
        queued.m_Bits = CopyMessageBits(message);
        record.m_SizeBits = queued.m_Bits.SizeBits();
        record.m_Data = queued.m_Bits.Data();
        queued.m_Record = record;

        std::lock_guard<std::mutex> guard(m_TransportLock);
        const bool deliver = record.m_Route == EMessageRoute::ToServer || record.m_Route == EMessageRoute::ToClient;
        CRecordedMessage kept = std::move(record);
        if (m_Redacted.count({kept.GetGroup(), kept.GetEventId()})) {
            kept.m_bRedacted = true;
            kept.m_Data.resize(std::min<size_t>(kept.m_Data.size(), 8));
        }
        m_Recorded.push_back(std::move(kept));
        if (deliver)
            m_Queue.push_back(std::move(queued));
        return LT_OK;
    }

    // Delivers the queued messages of one route, in order, on this thread.
    void Deliver(EMessageRoute route)
    {
        std::deque<CQueuedMessage> batch;
        {
            std::lock_guard<std::mutex> guard(m_TransportLock);
            for (auto it = m_Queue.begin(); it != m_Queue.end();) {
                if (it->m_Record.m_Route == route) {
                    batch.push_back(std::move(*it));
                    it = m_Queue.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (CQueuedMessage& queued : batch) {
            auto* reader = new CEngineMessageReader(&m_MessageContext, std::move(queued.m_Bits));
            reader->AddRef();
            if (route == EMessageRoute::ToServer) {
                if (auto* shell = static_cast<IServerShell*>(m_Master.FindCurrent("IServerShell.Default")))
                    shell->OnMessage(&m_LocalClient, reader);
            } else {
                if (auto* shell = static_cast<IClientShell*>(m_Master.FindCurrent("IClientShell.Default")))
                    shell->OnMessage(reader);
            }
            reader->Release();
        }
    }

    void RunFrame()
    {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        m_FrameTime = Seconds(now.QuadPart - m_LastFrameTicks);
        m_LastFrameTicks = now.QuadPart;

        Deliver(EMessageRoute::ToServer);
        if (auto* shell = static_cast<IServerShell*>(m_Master.FindCurrent("IServerShell.Default")))
            shell->Update(m_FrameTime);
        m_ObjectSystem.RunUpdates(GetTime());
        Deliver(EMessageRoute::ToClient);
        ++m_FrameCount;
    }

    CInterfaceDatabase m_Master;
    CEngineStrings m_Strings;
    CEngineObjects m_Objects;
    CEngineObjectSystem m_ObjectSystem{m_Objects};
    CEngineConsole m_Console;
    CMessageContext m_MessageContext;

    CEngineServer m_Server;
    CEngineClient m_Client;
    CEngineCommon m_Common;
    CEnginePhysics m_Physics;
    CEngineModel m_Model;
    CEngineSoundMgr m_SoundMgr;
    CEngineDrawPrim m_DrawPrim;

    LTClientHandle m_LocalClient;

    int64_t m_StartTicks = 0;
    int64_t m_LastFrameTicks = 0;
    float m_FrameTime = 0.0f;
    uint32_t m_FrameCount = 0;

    mutable std::mutex m_TransportLock;
    std::deque<CQueuedMessage> m_Queue;
    std::vector<CRecordedMessage> m_Recorded;
    std::set<std::pair<uint32_t, uint32_t>> m_Redacted;

    mutable std::mutex m_CacheLock;
    std::vector<std::string> m_CachedFiles;
};

// ---------------------------------------------------------------------------
// What the server and the client interface share
// ---------------------------------------------------------------------------

template <typename Interface>
void TEngineCSBase<Interface>::PrintToConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatLine(format, args);
    va_end(args);
    m_pEngine->m_Console.Print(std::move(line));
}

template <typename Interface>
void TEngineCSBase<Interface>::DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatLine(format, args);
    va_end(args);
    m_pEngine->m_Console.Print(std::move(line));
}

template <typename Interface>
HCONSOLEVAR TEngineCSBase<Interface>::FindConsoleVariable(const char* name)
{
    return m_pEngine->m_Console.Find(name);
}

template <typename Interface>
float TEngineCSBase<Interface>::GetConsoleVariableFloat(HCONSOLEVAR variable)
{
    return variable ? variable->m_Value : 0.0f;
}

template <typename Interface>
const char* TEngineCSBase<Interface>::GetConsoleVariableString(HCONSOLEVAR variable)
{
    return variable ? variable->m_Text.c_str() : nullptr;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::SetConsoleVariable(const char* name, const char* value)
{
    if (!name || !*name)
        return LT_INVALIDPARAMS;
    m_pEngine->m_Console.Set(name, value);
    return LT_OK;
}

template <typename Interface>
HSTRING TEngineCSBase<Interface>::CreateString(const char* text)
{
    return m_pEngine->m_Strings.Create(text);
}

template <typename Interface>
const char* TEngineCSBase<Interface>::GetStringData(HSTRING text)
{
    return m_pEngine->m_Strings.GetData(text);
}

template <typename Interface>
void TEngineCSBase<Interface>::FreeString(HSTRING text)
{
    m_pEngine->m_Strings.Free(text);
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::OpenFile(const char* name, ILTStream** stream)
{
    if (!stream)
        return LT_INVALIDPARAMS;
    *stream = nullptr;
    if (!name || !*name)
        return LT_INVALIDPARAMS;
    FILE* file = KyvOpenFile(name, "rb");
    if (!file)
        return LT_MISSINGFILE;
    *stream = new CFileStream(file);
    return LT_OK;
}

template <typename Interface>
float TEngineCSBase<Interface>::GetTime()
{
    return m_pEngine->GetTime();
}

template <typename Interface>
float TEngineCSBase<Interface>::GetFrameTime()
{
    return m_pEngine->m_FrameTime;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::AddObjectLink(HOBJECT object, LTObjRefLink* link)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !link)
        return LT_INVALIDPARAMS;
    link->LinkAfter(&target->m_Links);
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::GetObjectPos(HOBJECT object, LTVector* position)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !position)
        return LT_INVALIDPARAMS;
    *position = target->m_Position;
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::SetObjectPos(HOBJECT object, const LTVector* position)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !position)
        return LT_INVALIDPARAMS;
    target->m_Position = *position;
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::GetObjectRotation(HOBJECT object, LTRotation* rotation)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !rotation)
        return LT_INVALIDPARAMS;
    *rotation = target->m_Rotation;
    return LT_OK;
}

template <typename Interface>
LTRESULT TEngineCSBase<Interface>::SetObjectRotation(HOBJECT object, const LTRotation* rotation)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !rotation)
        return LT_INVALIDPARAMS;
    target->m_Rotation = *rotation;
    return LT_OK;
}

// ---------------------------------------------------------------------------
// Server
// ---------------------------------------------------------------------------

LTRESULT CEngineServer::SendToClient(IMessageReader* message, HCLIENT client, uint32_t flags)
{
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
    (void)sender;
    if (!m_pEngine->m_Objects.Resolve(target))
        return LT_INVALIDPARAMS;
    CRecordedMessage record;
    record.m_Route = EMessageRoute::ToObject;
    record.m_Flags = flags;
    record.m_hTarget = target;
    return m_pEngine->Send(message, std::move(record));
}

LTRESULT CEngineServer::SendPositionalMessage(IMessageReader* message, const LTVector* position, uint32_t flags)
{
    if (!position)
        return LT_INVALIDPARAMS;
    CRecordedMessage record;
    record.m_Route = EMessageRoute::Positional;
    record.m_Flags = flags;
    return m_pEngine->Send(message, std::move(record));
}

LTRESULT CEngineServer::RemoveObject(HOBJECT object)
{
    return m_pEngine->m_ObjectSystem.Remove(object) ? LT_OK : LT_INVALIDPARAMS;
}

LTRESULT CEngineServer::FindNamedObjects(const char* name, HOBJECT* objects, uint32_t capacity, uint32_t* total)
{
    if (!name)
        return LT_INVALIDPARAMS;
    const uint32_t found = m_pEngine->m_Objects.FindNamed(name, objects, capacity);
    if (total)
        *total = found;
    return LT_OK;
}

LTRESULT CEngineServer::SetNextUpdate(HOBJECT object, float seconds)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    target->m_NextUpdate = seconds;
    m_pEngine->m_ObjectSystem.SetNextUpdate(object, seconds, m_pEngine->GetTime());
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
    // No world geometry is loaded headless: an empty box at the origin.
    *min = LTVector();
    *max = LTVector();
    return LT_OK;
}

LTRESULT CEngineServer::GetClientInfo(HCLIENT client, uint32_t* id)
{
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
    std::snprintf(line, sizeof(line), "RunWorld %u %s", flags, world);
    std::lock_guard<std::mutex> guard(m_pEngine->m_CacheLock);
    m_pEngine->m_CachedFiles.push_back(line);
    return LT_OK;
}

LTRESULT CEngineServer::CacheFile(uint32_t kind, const char* name)
{
    if (!name)
        return LT_INVALIDPARAMS;
    char line[512];
    std::snprintf(line, sizeof(line), "%u %s", kind, name);
    std::lock_guard<std::mutex> guard(m_pEngine->m_CacheLock);
    m_pEngine->m_CachedFiles.push_back(line);
    return LT_OK;
}

ILTSoundMgr* CEngineServer::GetSoundManager()
{
    return &m_pEngine->m_SoundMgr;
}

// ---------------------------------------------------------------------------
// Client
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Common
// ---------------------------------------------------------------------------

LTRESULT CEngineCommon::CreateMessage(IMessageWriter** message)
{
    if (!message)
        return LT_INVALIDPARAMS;
    *message = new CEngineMessageWriter(&m_pEngine->m_MessageContext);
    return LT_OK;
}

LTRESULT CEngineCommon::SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || kind >= OFT_Count)
        return LT_INVALIDPARAMS;
    target->m_Flags[kind] = (target->m_Flags[kind] & ~mask) | (flags & mask);
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || kind >= OFT_Count || !flags)
        return LT_INVALIDPARAMS;
    *flags = target->m_Flags[kind];
    return LT_OK;
}

// ---------------------------------------------------------------------------
// Sound
// ---------------------------------------------------------------------------

LTRESULT CEngineSoundMgr::PlaySound(PlaySoundInfo* info, HLTSOUND* sound)
{
    if (sound)
        *sound = nullptr;
    if (!info)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    CRecordedSound played;
    played.m_Info = *info;
    played.m_Info.m_szSoundName[sizeof(played.m_Info.m_szSoundName) - 1] = '\0';
    if (info->m_dwFlags & PLAYSOUND_GETHANDLE) {
        m_Handles.push_back(std::make_unique<LTSoundHandle>(LTSoundHandle{m_NextId++}));
        played.m_hSound = m_Handles.back().get();
        info->m_hSound = played.m_hSound;
        played.m_Info.m_hSound = played.m_hSound;
        if (sound)
            *sound = played.m_hSound;
    }
    m_Played.push_back(played);
    return LT_OK;
}

LTRESULT CEngineSoundMgr::KillSound(HLTSOUND sound)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (CRecordedSound& played : m_Played) {
        if (sound && played.m_hSound == sound && !played.m_bKilled) {
            played.m_bKilled = true;
            return LT_OK;
        }
    }
    return LT_INVALIDPARAMS;
}

// ---------------------------------------------------------------------------
// CRecordedMessage
// ---------------------------------------------------------------------------

uint32_t CRecordedMessage::GetGroup() const
{
    if (m_SizeBits < 32 || m_Data.size() < 4)
        return 0;
    return uint32_t(m_Data[0]) | uint32_t(m_Data[1]) << 8 | uint32_t(m_Data[2]) << 16 | uint32_t(m_Data[3]) << 24;
}

uint32_t CRecordedMessage::GetEventId() const
{
    if (m_SizeBits < 64 || m_Data.size() < 8)
        return 0;
    return uint32_t(m_Data[4]) | uint32_t(m_Data[5]) << 8 | uint32_t(m_Data[6]) << 16 | uint32_t(m_Data[7]) << 24;
}

std::string CRecordedMessage::Describe() const
{
    static const char* const kRoutes[] = {"to server", "to client", "to object", "positional"};
    char line[160];
    std::snprintf(line, sizeof(line), "%s flags %u group %u event %u, %u bits%s",
                  kRoutes[static_cast<int>(m_Route)], m_Flags, GetGroup(), GetEventId(), m_SizeBits,
                  m_bRedacted ? " (redacted)" : "");
    return line;
}

// ---------------------------------------------------------------------------
// CKyvEngine
// ---------------------------------------------------------------------------

CKyvEngine::CKyvEngine() : m_pImpl(std::make_unique<Impl>()) {}
CKyvEngine::~CKyvEngine() = default;

CInterfaceDatabase* CKyvEngine::GetMasterDatabase() { return &m_pImpl->m_Master; }
ILTServer* CKyvEngine::GetServer() { return &m_pImpl->m_Server; }
ILTClient* CKyvEngine::GetClient() { return &m_pImpl->m_Client; }
ILTCommon* CKyvEngine::GetCommon() { return &m_pImpl->m_Common; }
ILTPhysics* CKyvEngine::GetPhysics() { return &m_pImpl->m_Physics; }
ILTModel* CKyvEngine::GetModel() { return &m_pImpl->m_Model; }
ILTSoundMgr* CKyvEngine::GetSoundMgr() { return &m_pImpl->m_SoundMgr; }
ILTDrawPrim* CKyvEngine::GetDrawPrim() { return &m_pImpl->m_DrawPrim; }
HCLIENT CKyvEngine::GetLocalClient() { return &m_pImpl->m_LocalClient; }

void CKyvEngine::RunFrame() { m_pImpl->RunFrame(); }
uint32_t CKyvEngine::GetFrameCount() const { return m_pImpl->m_FrameCount; }

std::vector<CRecordedMessage> CKyvEngine::GetRecordedMessages() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    return m_pImpl->m_Recorded;
}

void CKyvEngine::ClearRecordedMessages()
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    m_pImpl->m_Recorded.clear();
}

void CKyvEngine::RedactMessages(uint32_t group, uint32_t eventId)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    m_pImpl->m_Redacted.insert({group, eventId});
}

int32_t CKyvEngine::GetLiveMessageCount() const { return m_pImpl->m_MessageContext.m_LiveMessages; }
uint64_t CKyvEngine::GetReadPastEndCount() const { return m_pImpl->m_MessageContext.m_ReadsPastEnd; }

size_t CKyvEngine::GetQueuedMessageCount() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    return m_pImpl->m_Queue.size();
}

std::vector<std::string> CKyvEngine::GetConsoleLines() const { return m_pImpl->m_Console.GetLines(); }
void CKyvEngine::ClearConsoleLines() { m_pImpl->m_Console.ClearLines(); }
void CKyvEngine::SetConsoleEcho(bool echo) { m_pImpl->m_Console.SetEcho(echo); }
bool CKyvEngine::RunConsoleCommand(const char* line) { return m_pImpl->m_Console.Run(line); }

int32_t CKyvEngine::GetLiveStringCount() const { return m_pImpl->m_Strings.GetLiveCount(); }

HOBJECT CKyvEngine::CreateTestObject(const char* name) { return m_pImpl->m_Objects.Create(name); }

// The object system's side of the server interface and of the engine.
#include "EngineObjectCalls.inc"
bool CKyvEngine::IsObjectAlive(HOBJECT object) const { return m_pImpl->m_Objects.Resolve(object) != nullptr; }

std::vector<CRecordedSound> CKyvEngine::GetRecordedSounds() const { return m_pImpl->m_SoundMgr.GetRecorded(); }

std::vector<std::string> CKyvEngine::GetCachedFiles() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_CacheLock);
    return m_pImpl->m_CachedFiles;
}
