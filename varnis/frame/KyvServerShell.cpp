// The server shell.
#include "KyvServerShell.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "DataObject.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameButeMgr.h"
#include "GameStatusManage.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "LiteObjectMgr.h"
#include "ServerCommands.h"
#include "SoundButeMgr.h"
#include "SoundFilterMgr.h"
#include "SystemMessenger.h"
#include "WeskGameSoundMgr.h"
#include "WorldPoints.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "iltstream.h"
#include "kyvwin.h"
#include "SpecDispatcher.h"
#include "SpecPlaceholders.h"
#include "SpecPointers.h"
#include "ServerObjectMgr.h"
#include "ObjectLoadQueue.h"
#include "MoveCommand.h"

CKyvServerShell* g_pServerShell = nullptr;
int32_t g_bUseNavMesh = 0;
void* g_pProfileInstance = nullptr;

namespace {

ConsoleVariable g_ShowCastInfo;
ConsoleVariable g_ShowFashion;

// Engine message groups of the client module (group 7 goes the other way).
enum : uint32_t {
    kGroupRequest = 6,
    kGroupPickObject = 8,
    kGroupObjectNotice = 9,
    kGroupCastSpell = 10,
    kGroupWorldName = 17,
    kGroupShowPlayer = 18,
    kGroupPickUpItem = 21,
    kGroupCasterFlag = 22,
    kGroupNamedObjects = 24,
    kGroupMoveInput = 100,
    kGroupObjectPicked = 102,
    kGroupLoadLevel = 255,
    kGroupCameraRotation = 256,
    kGroupCameraPosition = 257,
    kGroupViewRange = 264,
    kGroupStatusChange = 265,
};

constexpr uint32_t kFreeFlightId = 151602;
constexpr uint32_t kBuffStateNoFlight = 202;
constexpr float kLowestFlightHeight = -32768.0f;
constexpr int kCharDataSize = 1328;

float FloatFromLE(const uint8_t* p)
{
    const uint32_t bits = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

LTVector ReadVector(IMessageReader* message)
{
    uint8_t bytes[12] = {};
    message->ReadData(bytes, 96);
    return LTVector(FloatFromLE(bytes), FloatFromLE(bytes + 4), FloatFromLE(bytes + 8));
}

LTRotation ReadRotation(IMessageReader* message)
{
    uint8_t bytes[16];
    const LTRotation preset;
    for (int i = 0; i < 4; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &preset.m_Quat[i], 4);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = uint8_t(bits >> (8 * b));
    }
    message->ReadData(bytes, 128);
    return LTRotation(FloatFromLE(bytes), FloatFromLE(bytes + 4), FloatFromLE(bytes + 8), FloatFromLE(bytes + 12));
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

void PutU32(uint8_t* record, size_t offset, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        record[offset + b] = uint8_t(value >> (8 * b));
}

// Sends what the writer holds to every client with the given flags.
void SendToAllClients(CMessageRef& message, uint32_t flags)
{
    if (!g_pLTServer || !message.Writer())
        return;
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pLTServer->SendToClient(read.Reader(), nullptr, flags);
}

// Placeholder for the ground query of the game objects (later work): the
// point itself until the ray cast exists.
void FindGroundPosition(LTVector& out, HOBJECT object, const LTVector& point, const LTVector& dims)
{
    (void)object;
    (void)dims;
    out = point;
}

} // namespace

// --- ConsoleVariable ----------------------------------------------------------

int ConsoleVariable::Bind(ILTServer* server, const char* name, const char* defaultText, float defaultValue)
{
    if (!server || !name)
        return 0;
    m_Name = name;
    m_hVariable = server->FindConsoleVariable(name);
    if (!m_hVariable) {
        std::string value;
        if (defaultText)
            value = defaultText;
        else
            FormatA(value, "%5f", defaultValue);
        server->SetConsoleVariable(name, value.c_str());
        m_hVariable = server->FindConsoleVariable(name);
    }
    if (!m_hVariable)
        return 0;
    m_pServer = server;
    return 1;
}

float ConsoleVariable::GetFloat() const
{
    return IsBound() ? m_pServer->GetConsoleVariableFloat(m_hVariable) : 0.0f;
}

bool IsFashionModelShown(uint32_t id)
{
    if (g_ShowFashion.IsBound() && g_ShowFashion.GetFloat() != 1.0f)
        return false;
    const Attachment* record = g_pDataTemplate ? g_pDataTemplate->GetAttachment(id) : nullptr;
    if (!record || !g_pLTServer)
        return false;
    char model[sizeof(record->szModel) + 1] = {};
    std::memcpy(model, record->szModel, sizeof(record->szModel));
    ILTStream* stream = nullptr;
    if (g_pLTServer->OpenFile(model, &stream) != LT_OK || !stream)
        return false;
    stream->Release();
    return true;
}

LTRESULT CheckInterface(const void* pointer, const char* name)
{
    if (pointer)
        return LT_OK;
    if (g_pLTServer)
        g_pLTServer->DebugPrint("%s interface not properly initialized.\n", name);
    return LT_NOTINITIALIZED;
}

// --- construction -------------------------------------------------------------

CKyvServerShell::CKyvServerShell()
    : m_pSoundFilterMgr(std::make_unique<CSoundFilterMgr>()),
      m_pSoundButeMgr(std::make_unique<CSoundButeMgr>()),
      m_pServerSoundMgr(std::make_unique<CServerSoundMgr>())
{
    g_pServerShell = this;
    g_bUseNavMesh = 0;
    g_pProfileInstance = nullptr;
    m_pLiteObjectMgr = std::make_unique<CLiteObjectMgr>();
    SetLiteObjectMgr(m_pLiteObjectMgr.get());
    m_pAIPathMgr = std::make_unique<CAIPathManager>();
}

CKyvServerShell::~CKyvServerShell()
{
    g_pServerShell = nullptr;
    // The bound variables belong to the engine the module leaves.
    g_ShowCastInfo = ConsoleVariable();
    g_ShowFashion = ConsoleVariable();
    SetLiteObjectMgr(nullptr);
    m_pLiteObjectMgr.reset();
    m_pAIPathMgr.reset();
}

// --- start-up and shut-down -----------------------------------------------------

void CKyvServerShell::CreateServerManagers()
{
    CTimerList::CreateInstance();
    CSystemMessenger::GetInstance();
    CServerCommands::GetInstance();
    if (!g_pServerObjectMgr)
        new (std::nothrow) CServerObjectMgr(); // sets g_pServerObjectMgr
}

LTRESULT CKyvServerShell::OnServerInitialized()
{
    const float start = GetTimeSeconds();

    g_ShowCastInfo.Bind(g_pLTServer, "ShowCastInfo", nullptr, 0.0f);
    g_ShowFashion.Bind(g_pLTServer, "ShowFashion", nullptr, 1.0f);

    if (g_pLTClient) {
        HCONSOLEVAR mode = g_pLTClient->FindConsoleVariable("FindPathMode");
        if (mode && g_pLTClient->GetConsoleVariableFloat(mode) > 0.0f)
            g_bUseNavMesh = 1;
    }

    CreateServerManagers();
    CreateDataObjects();

    if (const LTRESULT result = CheckEngineInterfaces(); result != LT_OK)
        return result;

    // Only the module's own folder is searched; absent means no profiler.
    m_hProfiler = LoadLibraryA("ProfileTicks.dll");
    if (m_hProfiler) {
        using GetProfileInstanceFn = void* (*)();
        if (auto entry = reinterpret_cast<GetProfileInstanceFn>(GetProcAddress(m_hProfiler, "GetProfileInstance")))
            g_pProfileInstance = entry();
    }

    struct {
        bool (*init)(CKyvServerShell&, const char*);
        const char* file;
        const char* failure;
    } const required[] = {
        {[](CKyvServerShell& s, const char* f) { return s.m_pSoundFilterMgr->Init(f); }, "Attributes//SoundFilters.txt",
         "[object]initialize SoundFilter failed!"},
        {[](CKyvServerShell& s, const char* f) { return s.m_pSoundButeMgr->Init(f); }, "Attributes//SoundButes.txt",
         "[object]initialize SoundButeMgr failed!"},
        {[](CKyvServerShell& s, const char* f) { return s.m_pServerSoundMgr->Init(f); }, "Attributes//ServerSnd.txt",
         "[object]initialize ServerSound failed!"},
        {[](CKyvServerShell& s, const char* f) { return s.m_SkillButeMgr.Init(f); }, "Attributes//Skills.txt",
         "[object]initialize SkillButeMgr fail."},
    };
    for (const auto& step : required) {
        if (!step.init(*this, step.file)) {
            m_DebugLog.Write("%s", step.failure);
            return 1;
        }
    }
    m_PropTypeMgr.Init("Attributes\\PropTypes.txt"); // optional

    if (g_pLTServer)
        g_pLTServer->PrintToConsole("CKyvServerShell::OnServerInitialized() in %.2f seconds",
                                    double(GetTimeSeconds()) - double(start));
    return LT_OK;
}

LTRESULT CKyvServerShell::CheckEngineInterfaces()
{
    if (!g_pLTServer)
        return LT_NOTINITIALIZED; // nothing to print with
    const struct {
        const void* pointer;
        const char* name;
    } interfaces[] = {
        {g_pLTServer, "ILTServer"},     {g_pLTCommon, "ILTCommon"},     {g_pLTPhysics, "ILTPhysics"},
        {g_pLTModel, "ILTModel"},       {g_pLTSoundMgr, "ILTSoundMgr"}, {g_pLTClient, "ILTClient"},
    };
    for (const auto& entry : interfaces)
        if (const LTRESULT result = CheckInterface(entry.pointer, entry.name); result != LT_OK)
            return result;
    g_pLTServerChecked = g_pLTServer;
    return LT_OK;
}

void CKyvServerShell::OnServerTerm()
{
    GetSpecDispatcher()->DisconnectGame();
    DestroyDataObjects();
    CTimerList::DestroyInstance();
    delete g_pServerObjectMgr;
    g_pServerObjectMgr = nullptr;
    CServerCommands::DeleteInstance();
    CSystemMessenger::DeleteInstance();
}

// --- clients and worlds ---------------------------------------------------------

void CKyvServerShell::OnAddClient(HCLIENT client)
{
    if (!g_pLTServer)
        return;
    g_pLTServer->PrintToConsole("OnAddClient(%p)", static_cast<void*>(client));
    uint32_t id = 0;
    g_pLTServer->GetClientInfo(client, &id);
    g_pLTServer->PrintToConsole("Client ID(%d)", int(id));
}

void CKyvServerShell::OnRemoveClient(HCLIENT client)
{
    if (g_pLTServer)
        g_pLTServer->PrintToConsole("OnRemoveClient(%p)", static_cast<void*>(client));
}

void CKyvServerShell::ResetLiteObjects(void*)
{
    m_pLiteObjectMgr->ResetLists();
}

void CKyvServerShell::PrepareWorld()
{
    m_AIManager.PrepareWorld();
    CAutoFlyPathMgr::Instance().Prepare();
    m_pLiteObjectMgr->NotifyAdded();
}

void CKyvServerShell::ResetObjectManager(void*)
{
    CObjectLoadQueue::Instance().Reset();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->Reset();
}

ILTBaseClass* CKyvServerShell::OnClientEnterWorld(HCLIENT client)
{
    if (g_pLTServer)
        g_pLTServer->PrintToConsole("OnClientEnterWorld");
    if (g_pLTPhysics) {
        g_pLTPhysics->SetGlobalForce(LTVector(0.0f, -2000.0f, 0.0f));
        g_pLTPhysics->SetStepHeight(16.0f);
    }
    LTVector position;
    LTRotation rotation;
    const bool hasStart = GetStartPoint(&position, &rotation) != 0;

    uint8_t record[kCharDataSize] = {};
    const uint32_t playerId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    PutU32(record, 0, playerId);
    PutU32(record, 80, 5);
    PutU32(record, 84, 2);
    PutU32(record, 992, 1);
    PutU32(record, 1024, 61209);
    PutU32(record, 1240, 300);
    if (hasStart) {
        PutU32(record, 172, FloatBits(position.x));
        PutU32(record, 176, FloatBits(position.y));
        PutU32(record, 180, FloatBits(position.z));
    }
    CGameObjectBase* player = nullptr;
    if (g_pServerObjectMgr) {
        player = g_pServerObjectMgr->CreateMainPlayer(playerId, 0, record);
        g_pServerObjectMgr->SetClient(client);
    }
    ShowStoneObject();
    SendCameraPoints();
    CObjectLoadQueue::Instance().OnWorldEntered();
    // The game objects are not engine classes yet; there is no object to hand
    // back until they are.
    (void)player;
    return nullptr;
}

void CKyvServerShell::SetCurrentWorld(const char* fileName)
{
    if (!fileName)
        return;
    m_CurrentWorld = fileName;
    CMessageRef message;
    message.Create();
    if (IMessageWriter* writer = message.Writer()) {
        writer->WriteBits(kGroupWorldName, 32);
        writer->WriteString(fileName);
        SendToAllClients(message, MESSAGE_GUARANTEED);
    }
}

void CKyvServerShell::SendViewRange(uint8_t mode, uint32_t value)
{
    CMessageRef message;
    message.Create();
    if (IMessageWriter* writer = message.Writer()) {
        writer->WriteBits(kGroupViewRange, 32);
        writer->WriteBits(mode, 8);
        writer->WriteBits(value, 32);
        SendToAllClients(message, MESSAGE_GUARANTEED);
    }
}

void CKyvServerShell::ExtendViewRange(float distance)
{
    LTVector min, max;
    if (g_pLTServer)
        g_pLTServer->GetWorldBox(&min, &max);
    const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    SendViewRange(0, FloatBits(distance < diagonal ? diagonal : distance));
}

void CKyvServerShell::CacheFiles()
{
    // The player models and skins of every kind and variant come first; their
    // name tables belong to the game objects (later work) and are not there
    // yet.
    if (m_CurrentWorld.empty() || !g_pLTServer)
        return;
    // The world's asset list: its name up to the first ".", then ".txt".
    std::string file = m_CurrentWorld.substr(0, 260);
    file = file.substr(0, file.find('.')) + ".txt";
    CHierarchicalButeMgr assets; // the asset manager reads an attribute file
    if (!assets.Init(file.c_str())) {
        g_pLTServer->PrintToConsole("CServerAssetMgr::Init() falied for file: %s", file.c_str());
        return;
    }
    const struct {
        const char* tag;
        const char* key;
        uint32_t kind;
    } lists[] = {
        {"Models", "Model%03d", 0},
        {"Textures", "Texture%03d", 2},
        {"Sprites", "Sprite%03d", 1},
        {"Sounds", "Sound%03d", 3},
    };
    for (const auto& list : lists) {
        for (int n = 0; n <= 999; ++n) {
            char key[32];
            FormatToBufferA(key, sizeof(key), list.key, n);
            const char* name = assets.GetString(list.tag, key, "");
            if (assets.WasFound() && name && *name)
                g_pLTServer->CacheFile(list.kind, name);
        }
    }
}

void CKyvServerShell::SeedRandom(uint32_t seed)
{
    win_srand(seed);
}

// --- the frame --------------------------------------------------------------------

void CKyvServerShell::Update(float)
{
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Update();
    if (g_pGameStatusSpec && !g_pGameStatusSpec->IsOfflineMode())
        GetSpecDispatcher()->Update();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->Update();
    if (m_bFirstUpdate) {
        m_fLastFrameTime = GetTimeSeconds();
        if (g_pMovementSpec)
            g_pMovementSpec->Reset();
        m_bFirstUpdate = 0;
        if (g_pWorldInfoSpec)
            g_pWorldInfoSpec->BuildMissingMapList();
    } else {
        const float now = GetTimeSeconds();
        const float elapsed = now - m_fLastFrameTime;
        m_fLastFrameTime = now;
        if (g_pItemDAO)
            g_pItemDAO->UpdateItemTimers(elapsed);
        if (g_pMovementSpec)
            g_pMovementSpec->Update();
    }
    CObjectLoadQueue::Instance().Update();
}

// --- engine messages from the client module -----------------------------------------

void CKyvServerShell::OnMessage(HCLIENT, IMessageReader* message)
{
    if (!message)
        return;
    message->SeekTo(0);
    switch (message->ReadBits(32)) {
    case kGroupRequest:
        HandleRequest(message);
        break;
    case kGroupPickObject:
        OnPickObject(message);
        break;
    case kGroupObjectNotice:
        OnObjectNotice(message);
        break;
    case kGroupCastSpell:
        OnCastSpell(message);
        break;
    case kGroupShowPlayer:
        OnShowPlayer(message);
        break;
    case kGroupPickUpItem:
        OnPickUpItem(message);
        break;
    case kGroupCasterFlag: {
        CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
        if (player)
            player->SetCasterFlag(message->ReadBits(32) != 0);
        break;
    }
    case kGroupNamedObjects:
        SetNamedObjectsFlags(message);
        break;
    case kGroupMoveInput:
        OnMoveInput(message);
        break;
    case kGroupLoadLevel:
        CObjectLoadQueue::Instance().SetLevel(message->ReadBits(32));
        break;
    case kGroupCameraRotation: {
        const LTRotation rotation = ReadRotation(message);
        CObjectLoadQueue::Instance().SetCameraRotation(rotation);
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetCameraRotation(rotation);
        break;
    }
    case kGroupCameraPosition: {
        const LTVector position = ReadVector(message);
        CObjectLoadQueue::Instance().SetCameraPosition(position);
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetCameraPosition(position);
        break;
    }
    case kGroupStatusChange:
        ForwardStatusChange(message);
        break;
    default:
        break;
    }
}

void CKyvServerShell::HandleRequest(IMessageReader* message)
{
    const uint32_t eventId = message->ReadBits(32);
    GetSpecDispatcher()->HandleRequest(eventId, message);
}

void CKyvServerShell::OnPickObject(IMessageReader* message)
{
    HOBJECT object = message->ReadObject();
    const uint32_t flag = message->ReadBits(32);
    const uint64_t targetId = g_pServerObjectMgr ? g_pServerObjectMgr->FindIdByHandle(object) : 0;
    if (g_pMiscSpec)
        g_pMiscSpec->SelectTarget(targetId);
    // A player (top byte 0) picked by a plain click is only selected.
    if (flag == 1 && (targetId >> 56) == 0)
        return;
    CMessageRef notice;
    notice.Create();
    if (!notice.Writer() || !g_pServerObjectMgr)
        return;
    notice.Writer()->WriteBits(kGroupObjectPicked, 32);
    CMessageRef read;
    notice.GetRead(read);
    if (read.Reader())
        g_pServerObjectMgr->SendMessageToHandle(object, read.Reader(), 0, 0);
}

void CKyvServerShell::OnObjectNotice(IMessageReader* message)
{
    HOBJECT object = message->ReadObject();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->FindIdByHandle(object);
}

void CKyvServerShell::OnCastSpell(IMessageReader* message)
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!player)
        return;
    const uint32_t spellId = message->ReadBits(32);
    const uint32_t self = message->ReadBits(1);
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
    uint64_t target;
    if (self == 1 && spell && spell->iEffectFlagTypeA == 0)
        target = g_pServerObjectMgr->GetPlayerId();
    else
        target = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    player->RequestSpell(spellId, target);
}

void CKyvServerShell::OnShowPlayer(IMessageReader* message)
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (player)
        player->SetVisible(int32_t(message->ReadBits(32)));
}

void CKyvServerShell::OnPickUpItem(IMessageReader* message)
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!player)
        return;
    const uint64_t itemId = message->ReadBits64(64);
    if (itemId) {
        player->WalkToItem(itemId);
        return;
    }
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMovePoint);
    player->ApplyMoveCommand(command);
}

void CKyvServerShell::SetNamedObjectsFlags(IMessageReader* message)
{
    const uint32_t value = message->ReadBits(32);
    if (!g_pLTServer || !g_pLTCommon)
        return;
    for (int i = 1; i <= 32; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "jiashui%03d", i);
        HOBJECT found = nullptr;
        uint32_t total = 0;
        if (g_pLTServer->FindNamedObjects(name, &found, 1, &total) != LT_OK || total == 0 || !found)
            return;
        g_pLTCommon->SetObjectFlags(found, 0, value, 1);
    }
}

void CKyvServerShell::OnMoveInput(IMessageReader* message)
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!player)
        return;
    const uint32_t type = message->ReadBits(32);
    const LTVector position = ReadVector(message);
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(type);
    switch (type) {
    case kMovePoint:
    case kMoveTransmit:
        command.m_TargetPosition = position;
        player->StartMove(command);
        break;
    case kMoveDirection:
        command.m_Flags = 2;
        command.m_Direction = position;
        if (std::sqrt(position.x * position.x + position.y * position.y + position.z * position.z) > 0.0f) {
            player->StartMove(command);
            player->StopSpellCast();
        } else {
            player->ApplyMoveCommand(command);
        }
        return;
    case kMoveJump:
        command.m_Direction = position;
        player->StartMove(command);
        break;
    case kMoveAutoPath: {
        const uint32_t param = message->ReadBits(32);
        const uint32_t second = message->ReadBits(32);
        const uint64_t targetId = message->ReadBits64(64);
        command.m_TargetPosition = position;
        command.SetDistance(50);
        command.SetParam(param);
        command.SetTargetFlag(second != 0);
        command.SetTargetId(targetId);
        player->StartMove(command);
        break;
    }
    case kMoveAutoFly: {
        if (!(position.y > kLowestFlightHeight))
            return;
        if (g_pBuffSpec && g_pBuffSpec->HasBuffState(kBuffStateNoFlight))
            return;
        const uint32_t param = message->ReadBits(32);
        const uint32_t second = message->ReadBits(32);
        command.m_TargetPosition = position;
        player->GetPosition(command.m_StartPosition);
        command.SetDistance(50);
        command.SetParam(param);
        command.SetTargetFlag(second != 0);
        command.m_FlightId = kFreeFlightId;
        LTVector dims;
        player->GetDims(dims);
        FindGroundPosition(command.m_TargetPosition, player->GetHandle(), command.m_TargetPosition, dims);
        if (g_pMovementSpec)
            g_pMovementSpec->RequestFreeFlight(g_pServerObjectMgr->GetPlayerId(), kFreeFlightId, GetPlayerMapId(),
                                               command.m_StartPosition, command.m_TargetPosition, 0);
        break;
    }
    default:
        return;
    }
    if (player->GetCastState() != 5)
        player->StopSpellCast();
}

void CKyvServerShell::ForwardStatusChange(IMessageReader* message)
{
    message->ReadBits(32); // old status
    message->ReadBits(32); // new status
    message->SeekTo(0);
    if (g_pLTServer)
        g_pLTServer->SendToClient(message, nullptr, MESSAGE_GUARANTEED);
}
