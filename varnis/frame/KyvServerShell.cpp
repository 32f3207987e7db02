// The server shell.
#include "KyvServerShell.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ActiveModel.h"
#include "ActiveModelSpec.h"
#include "AppearanceTables.h"
#include "BuffHandlers.h"
#include "ClientNotify.h"
#include "ConsoleLog.h"
#include "DataObject.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameButeMgr.h"
#include "GameStatusManage.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "LiteObjectMgr.h"
#include "PVPContestDAO.h"
#include "KyvWorldProperties.h"
#include "PlayerSpec.h"
#include "ServerAssetMgr.h"
#include "ServerUtilities.h"
#include "WorldInfoSpec.h"
#include "ServerCommands.h"
#include "SoundButeMgr.h"
#include "SoundFilterMgr.h"
#include "SpellSpec.h"
#include "StartupHooks.h"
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
#include "SpecClasses.h"
#include "AutoFlyPathMgr.h"
#include "MovementSpec.h"
#include "Movement.h"
#include "SpecPointers.h"
#include "Player.h"
#include "DAOPartner.h"
#include "GuiNpc.h"
#include "Npc.h"
#include "NpcComponents.h"
#include "Trump.h"
#include "NpcSpec.h"
#include "SceneItemSpec.h"
#include "ServerObjectMgr.h"
#include "DeferredCreateMgr.h"

// Runs the server side of the game module: start-up and shut-down, world entry, the per-frame
// update and the messages arriving from the client module. The constructor publishes the shell and
// installs the movement hooks; OnServerInitialized then creates managers and data objects, checks
// the engine interfaces and loads the attribute files. Lower layers reach the specs through hook
// tables of captureless lambdas, which look up the global pointers when called, so a null spec
// gives a neutral answer. Update drives timers, dispatcher, objects and movement, while OnMessage
// reads a 32-bit group and hands the reader to one handler. The destructor replaces the hooks with
// empty tables.
CKyvServerShell* g_pServerShell = nullptr;
// Stays null unless OnServerInitialized loads the profiler library and finds its entry function,
// so code using it has to accept null.
void* g_pProfileInstance = nullptr;

namespace {

// Both variables are bound in OnServerInitialized and put back to the unbound state in the
// destructor, because their handles belong to one engine server.
ConsoleVariable g_ShowCastInfo;
ConsoleVariable g_ShowFashion;

// Engine message groups of the client module (group 7 goes the other way).
enum : uint32_t {
    // The group is the first 32 bits of a message. OnMessage switches on the incoming ones, while
    // 17 and 264 are sent through CClientMessage and 102 is written into the notice for a picked
    // object, so a changed value has to change on the other side too.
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

constexpr int kCharDataSize = 1328;

// Joins four bytes, lowest first, and copies the bits into a float, so the result does not depend
// on the byte order or alignment of the buffer. For example 00 00 80 3F becomes 0x3F800000, which
// is 1.0f.
float FloatFromLE(const uint8_t* p)
{
    const uint32_t bits = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The inverse step of FloatFromLE without the byte split: 1.0f gives 0x3F800000. It lets a float
// travel through functions that take a uint32_t without being rounded to an integer.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Writes the value lowest byte first at a byte offset, so 61209 (0xEF19) is stored as 19 EF 00 00.
// There is no bounds check; the caller must leave four bytes of room after the offset.
void PutU32(uint8_t* record, size_t offset, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        record[offset + b] = uint8_t(value >> (8 * b));
}

} // namespace

// --- reading the client module's engine messages --------------------------------

LTVector CKyvServerShell::ReadVector(IMessageReader* message)
{
    // The length passed to ReadData is in bits: 96 bits are three 32-bit floats. The buffer starts
    // at zero, so bytes that the read does not fill count as 0.0f.
    uint8_t bytes[12] = {};
    message->ReadData(bytes, 96);
    return LTVector(FloatFromLE(bytes), FloatFromLE(bytes + 4), FloatFromLE(bytes + 8));
}

LTRotation CKyvServerShell::ReadRotation(IMessageReader* message)
{
    uint8_t bytes[16];
    // The buffer is filled with the default rotation before the read, so components that the
    // message does not supply keep their default value instead of holding random stack bytes.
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

// --- ConsoleVariable ----------------------------------------------------------

int ConsoleVariable::Bind(ILTServer* server, const char* name, const char* defaultText, float defaultValue)
{
    if (!server || !name)
        return 0;
    m_Name = name;
    // An existing variable is kept with its value; the default is written only when the lookup
    // fails. Without a default text the number is formatted, so 1.0f becomes "1.000000", since the
    // 5 is only a minimum width. The second lookup fetches the handle of the variable just set.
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
    // The server is stored last, once a handle is known, so a failed first bind leaves no server
    // pointer behind.
    m_pServer = server;
    return 1;
}

float ConsoleVariable::GetFloat() const
{
    // An unbound variable reads as 0.0f, whatever default was meant for it; a default of 1.0f
    // therefore takes effect only after Bind has succeeded.
    return IsBound() ? m_pServer->GetConsoleVariableFloat(m_hVariable) : 0.0f;
}

bool IsFashionModelShown(uint32_t id)
{
    // The player objects ask the same question.
    return CanShowFashion(id);
}

// Turns a null interface pointer into LT_NOTINITIALIZED and prints its name. The message itself
// goes through g_pLTServer, so when that pointer is null the failure is reported by the result
// alone.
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
    // The global is set before the hooks are installed because the flight view-range lambdas
    // capture nothing and find the shell through it.
    g_pServerShell = this;
    SetCurrentWorldKeeper(this);
    g_bUseNavMesh = 0;
    g_pProfileInstance = nullptr;
    m_pLiteObjectMgr = std::make_unique<CLiteObjectMgr>();
    // The registry gets a bare pointer while the shell keeps ownership through the unique_ptr; the
    // destructor must therefore clear the registration before it frees the manager.
    SetLiteObjectMgr(m_pLiteObjectMgr.get());
    m_pAIPathPlanner = std::make_unique<CAIPathPlanner>();
    InstallMovements();
    MovementShellHooks hooks;
    hooks.pApplyFlightViewRange = []() {
        if (g_pServerShell)
            g_pServerShell->ApplyWorldViewRange();
    };
    hooks.pRevertFlightViewRange = []() {
        if (g_pServerShell)
            g_pServerShell->RestoreViewRange();
    };
    hooks.pSendFlightArrive = [](uint32_t flightId, uint32_t mapKey, const LTVector& position, float seconds) {
        if (g_pMovementSpec)
            g_pMovementSpec->SendFlightArrive(flightId, mapKey, position, seconds);
    };
    SetMovementShellHooks(hooks);
}

CKyvServerShell::~CKyvServerShell()
{
    g_pServerShell = nullptr;
    SetMapTemplateIdSource(nullptr);
    // Another shell may have registered itself as keeper in the meantime, so the entry is cleared
    // only when it still points to this object.
    if (GetCurrentWorldKeeper() == this)
        SetCurrentWorldKeeper(nullptr);
    // The bound variables belong to the engine the module leaves.
    g_ShowCastInfo = ConsoleVariable();
    g_ShowFashion = ConsoleVariable();
    // Unregistering comes before the reset so that a lookup made while the manager is being
    // destroyed cannot return it.
    SetLiteObjectMgr(nullptr);
    m_pLiteObjectMgr.reset();
    m_pAIPathPlanner.reset();
    // Empty tables replace the installed ones here and below. The lambdas live in this module's
    // code, so the lower layers must not keep their addresses once the shell is gone.
    SetMovementShellHooks(MovementShellHooks());
    SetPlayerSpecHooks(PlayerSpecHooks());
    SetNpcSpecHooks(NpcSpecHooks());
    SetGuiNpcSpecHooks(GuiNpcSpecHooks());
    SetBuffSpecHooks(BuffSpecHooks());
    SetMovementMakers(MovementMakers());
    SetGuildBuildingSource(nullptr);
    SetTrumpInfoSource(nullptr);
}

namespace {

// The talismans read the talisman records through the item store and the
// trump spec.
class CSpecTrumpInfoSource : public ITrumpInfoSource {
public:
    // Finds the item in its slot first, then uses the item's guid as the key into the trump spec.
    // It returns false when the item store, the item, the spec or the record is missing, and the
    // output array is then not touched, except as Copy describes for an incomplete record.
    bool GetOwnTrumpInfo(uint32_t container, uint32_t slot, int32_t (&aptitudes)[kAptitudeCount]) override
    {
        const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->GetItem(container, slot) : nullptr;
        if (!item || !g_pTrumpSpec)
            return false;
        // The key is one byte longer than the guid field and starts as zeros, so it is a
        // terminated string even when the guid fills its whole field.
        char key[sizeof(item->szGuid) + 1] = {};
        std::memcpy(key, item->szGuid, sizeof(item->szGuid));
        return Copy(g_pTrumpSpec->GetTrumpInfo(key), aptitudes);
    }
    bool GetOtherTrumpInfo(uint32_t charId, uint32_t container, uint32_t slot,
                           int32_t (&aptitudes)[kAptitudeCount]) override
    {
        return g_pTrumpSpec && Copy(g_pTrumpSpec->FindTrumpAt(charId, container, slot), aptitudes);
    }

private:
    // The five aptitudes; none while the record does not hold them.
    static bool Copy(const TrumpDetail* detail, int32_t (&aptitudes)[kAptitudeCount])
    {
        if (!detail)
            return false;
        for (int i = 0; i < kAptitudeCount; ++i) {
            // The values are copied one by one, and a missing one ends the copy with false. If the
            // value at index 2 is missing, entries 0 and 1 have already been written, so callers
            // may use the array only when the result is true.
            const std::optional<int32_t> aptitude = talisman::Aptitude(*detail, i);
            if (!aptitude)
                return false;
            aptitudes[i] = *aptitude;
        }
        return true;
    }
};
CSpecTrumpInfoSource g_SpecTrumpInfoSource;

void BindNpcSpecHooks()
{
    NpcSpecHooks hooks;
    hooks.pRequestTalk = [](uint64_t npcId) {
        if (g_pNpcSpec)
            g_pNpcSpec->RequestNpcTalk(npcId);
    };
    hooks.pNpcListContains = [](uint64_t npcId, uint64_t playerId) {
        return g_pNpcSpec && g_pNpcSpec->NpcListContains(npcId, playerId);
    };
    hooks.pRemoveListEntry = [](uint64_t npcId, uint64_t playerId) {
        if (g_pNpcSpec)
            g_pNpcSpec->RemoveNpcOwner(npcId, playerId);
    };
    // On false the two outputs keep what the caller put there, which separates "no partner record"
    // from a mood or state of zero.
    hooks.pGetPartnerState = [](uint64_t ownerId, int32_t& mood, int32_t& badState) {
        const PartnerRecord* record = g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(ownerId) : nullptr;
        if (!record)
            return false;
        mood = int32_t(record->nMood);
        badState = int32_t(record->nStatus);
        return true;
    };
    SetNpcSpecHooks(hooks);
}

} // namespace

// --- start-up and shut-down -----------------------------------------------------

void CKyvServerShell::CreateServerManagers()
{
    CTimerList::CreateInstance();
    CSystemMessenger::GetInstance();
    CServerCommands::GetInstance();
    // Guarding on the global keeps a second call from making a second object manager. The plain
    // new is not assigned, because the constructor publishes itself, and with nothrow a failed
    // allocation leaves the global null, which the other methods test for.
    if (!g_pServerObjectMgr)
        new (std::nothrow) CServerObjectMgr(); // sets g_pServerObjectMgr
    // The object manager works below the specs and calls them only through this table. A missing
    // spec answers 0 or false, or the call does nothing, so the table can be installed before
    // CreateDataObjects runs.
    ObjectMgrSpecHooks hooks;
    hooks.pGetSelectedTarget = []() -> uint64_t { return g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0; };
    hooks.pSelectTarget = [](uint64_t id) -> int32_t { return g_pMiscSpec ? g_pMiscSpec->SelectTarget(id) : 0; };
    hooks.pTestShowMask = [](uint32_t bits) -> uint32_t { return g_pMiscSpec ? g_pMiscSpec->HasModelShowBits(bits) : 0; };
    hooks.pTestDisplayMode = [](uint32_t category) -> uint32_t {
        return g_pMiscSpec ? g_pMiscSpec->GetDisplayModeBits(category) : 0;
    };
    hooks.pIsOwnerShown = [](uint64_t id) { return g_pMiscSpec && g_pMiscSpec->IsCharacterIdShown(id); };
    hooks.pIsPlayerShown = [](const CHAR_DATA* record) { return g_pMiscSpec && g_pMiscSpec->IsCharacterShown(record); };
    hooks.pGetShowPartners = []() -> uint32_t { return g_pMiscSpec ? g_pMiscSpec->GetShowPartners() : 0; };
    hooks.pGetOwnGfId = []() -> uint64_t { return g_pMiscSpec ? g_pMiscSpec->GetOwnGfId() : 0; };
    hooks.pSetOwnGfId = [](uint64_t id) {
        if (g_pMiscSpec)
            g_pMiscSpec->SetOwnGfId(id);
    };
    hooks.pSetOwnKind12NpcId = [](uint64_t id) {
        if (g_pMiscSpec)
            g_pMiscSpec->SetOwnKind12NpcId(id);
    };
    hooks.pFireGuideTrigger = [](uint32_t type, uint32_t value, uint32_t second) {
        if (g_pGuideManage)
            g_pGuideManage->FireTriggerPoints(type, value, second);
    };
    SetObjectMgrSpecHooks(hooks);

    ActiveModelSpecHooks modelHooks;
    modelHooks.pGetQuestObjectives = [](uint32_t questId, uint32_t(&done)[ActiveModelSpecHooks::kQuestObjectives]) {
        const QuestEntry* quest = g_pMissionManage ? g_pMissionManage->GetQuest(questId) : nullptr;
        if (!quest)
            return false;
        // The loop below fills an array whose size comes from the hook table with entries counted
        // by the quest type; the assertion stops the build if the two counts ever drift apart.
        static_assert(QuestEntry::kCheckCount == ActiveModelSpecHooks::kQuestObjectives);
        for (size_t k = 0; k < QuestEntry::kCheckCount; ++k)
            done[k] = quest->stChecks[k].nGoalState;
        return true;
    };
    modelHooks.pHasSpellNodeLevel = [](int32_t node, int32_t level) {
        return g_pSpellSpec && g_pSpellSpec->HasSpellNodeLevel(node, level) != 0;
    };
    modelHooks.pRequestOperate = [](uint64_t id) {
        if (g_pActiveModelSpec)
            g_pActiveModelSpec->RequestModelAction(id);
    };
    modelHooks.pGetContestEntry = [](uint32_t contestId, int32_t* state, int32_t* mode) {
        const PvpContestEntry* entry = g_pPVPContestDao ? g_pPVPContestDao->GetCurrentMapScore(contestId) : nullptr;
        if (!entry)
            return false;
        *state = int32_t(entry->nState);
        *mode = int32_t(entry->nMode);
        return true;
    };
    SetActiveModelSpecHooks(modelHooks);
    GuiNpcSpecHooks guiNpcHooks;
    guiNpcHooks.pGetPartnerMood = [](uint64_t ownerId, int32_t& mood, int32_t& badState) {
        const PartnerRecord* partner = g_pDaoFellow ? g_pDaoFellow->GetPartnerDetail(ownerId) : nullptr;
        if (!partner)
            return false;
        mood = int32_t(partner->nMood);
        badState = int32_t(partner->nStatus);
        return true;
    };
    SetGuiNpcSpecHooks(guiNpcHooks);
    SetTrumpInfoSource(&g_SpecTrumpInfoSource);
    // The stored entry is first converted with GangBuilding::From, and the key is filled from the
    // converted form. The key stays unchanged when the building is not found.
    SetGuildBuildingSource([](uint32_t buildingType, uint32_t buildingId, GuildBuildingLevelKey& key) {
        const GuildBuildingEntry* entry = g_pGangSpec ? g_pGangSpec->GetBuilding(buildingType, buildingId) : nullptr;
        if (!entry)
            return false;
        const GangBuilding building = GangBuilding::From(*entry);
        key.nBuildingId = building.nBuildingId;
        key.iLevel = int32_t(building.nLevel);
        return true;
    });
    BindPlayerSpecHooks();
    BindNpcSpecHooks();
}

void CKyvServerShell::BindPlayerSpecHooks()
{
    PlayerSpecHooks hooks;
    hooks.pHasBuffEffect = [](uint64_t id, uint32_t type) {
        return g_pBuffSpec && g_pBuffSpec->HasBuffEffect(id, type) != 0;
    };
    hooks.pHasBuffState = [](uint32_t state) { return g_pBuffSpec && g_pBuffSpec->HasBuffState(state) != 0; };
    hooks.pHasBuff = [](uint64_t id, uint32_t buffId) { return g_pBuffSpec && g_pBuffSpec->FindBuff(id, buffId); };
    // The own companion and the own kind-12 NPC count as the second and
    // third party of a fight.
    hooks.pGetSecondTargetId = []() -> uint64_t { return g_pMiscSpec ? g_pMiscSpec->GetOwnGfId() : 0; };
    hooks.pGetThirdTargetId = []() -> uint64_t { return g_pMiscSpec ? g_pMiscSpec->GetOwnKind12NpcId() : 0; };
    hooks.pGetMoveMode = []() -> uint32_t { return g_pMiscSpec ? g_pMiscSpec->GetMoveMode() : 0; };
    // The stored direction is copied out only when there is one; on false the caller's vector is
    // unchanged, so the result must be tested before the vector is used.
    hooks.pGetMoveDirection = [](LTVector& direction) {
        const LTVector* stored = g_pMiscSpec ? g_pMiscSpec->GetMoveDirection() : nullptr;
        if (stored)
            direction = *stored;
        return stored != nullptr;
    };
    hooks.pRefreshVisibility = []() {
        if (g_pMiscSpec)
            g_pMiscSpec->RefreshVisibility();
    };
    hooks.pSendMoveForward = [](const LTVector& position, const LTVector& target) {
        if (g_pMovementSpec)
            g_pMovementSpec->SendMoveForward(position, target);
    };
    hooks.pSendStopMove = [](const LTVector& position) {
        if (g_pMovementSpec)
            g_pMovementSpec->SendStopMove(position);
    };
    hooks.pSendJump = [](const LTVector& position, const LTVector& target) {
        if (g_pMovementSpec)
            g_pMovementSpec->SendJump(position, target);
    };
    hooks.pSendFlightArrive = [](uint32_t flightId, uint32_t mapKey, const LTVector& position, float value) {
        if (g_pMovementSpec)
            g_pMovementSpec->SendFlightArrive(flightId, mapKey, position, value);
    };
    hooks.pIsEmoting = []() { return g_pActionSpec && g_pActionSpec->m_nCurrentEmotion != 0; };
    hooks.pSendEmotionReset = []() {
        if (g_pActionSpec)
            g_pActionSpec->SendStopEmotion();
    };
    // Three answers are possible: -1 when either the double-experience data or the guide manager
    // is absent, 1 while it is running and 0 when it is not. A caller that tests only for non-zero
    // would take -1 for running.
    hooks.pGetDoubleExpRunning = []() -> int32_t {
        if (!g_pDaoDoubleExpTime || !g_pGuideManage)
            return -1;
        return g_pDaoDoubleExpTime->m_bRunning ? 1 : 0;
    };
    hooks.pSendDoubleExpOperation = [](uint32_t value) {
        if (g_pDaoDoubleExpTime)
            g_pDaoDoubleExpTime->RequestDoubleExpTime(uint8_t(value));
    };
    hooks.pSendQuestOperate = [](uint32_t value) {
        if (g_pMissionManage)
            g_pMissionManage->SendQuestOperate(value);
    };
    hooks.pRequestItemAction = [](uint64_t itemId) {
        if (g_pSceneItemSpec)
            g_pSceneItemSpec->RequestItemAction(itemId);
    };
    hooks.pViewOtherStall = [](uint32_t charId) {
        if (g_pStallSpec)
            g_pStallSpec->ViewOtherStall(charId);
    };
    hooks.pGetCooldownRemaining = [](uint32_t spellId) -> uint32_t {
        return g_pSpellSpec ? g_pSpellSpec->GetCooldownRemaining(spellId) : 0;
    };
    hooks.pRequestCastSpell = [](uint32_t nodeId, uint64_t targetId, float facing) {
        if (g_pPlayerSpec)
            g_pPlayerSpec->RequestCastSpell(nodeId, targetId, facing);
    };
    SetPlayerSpecHooks(hooks);

    BuffSpecHooks buffHooks;
    buffHooks.pFindBuff = [](uint64_t id, uint32_t buffId) -> const CBuffInfo* {
        return g_pBuffSpec ? g_pBuffSpec->FindBuff(id, buffId) : nullptr;
    };
    // A missing buff spec answers -1, so that it can be told apart from a spec that counted zero
    // effects.
    buffHooks.pCountBuffEffect = [](uint64_t id, uint32_t type) -> int32_t {
        return g_pBuffSpec ? g_pBuffSpec->CountBuffEffect(id, type) : -1;
    };
    SetBuffSpecHooks(buffHooks);
}

// Binds the console variables, builds managers and data objects, checks the engine interfaces,
// then loads the profiler and the attribute files. A failed interface or required file returns
// early without undoing the earlier steps, so OnServerTerm is the place where the managers are
// released.
LTRESULT CKyvServerShell::OnServerInitialized()
{
    const float start = GetTimeSeconds();

    g_ShowCastInfo.Bind(g_pLTServer, "ShowCastInfo", nullptr, 0.0f);
    g_ShowFashion.Bind(g_pLTServer, "ShowFashion", nullptr, 1.0f);

    if (g_pLTClient) {
        // The constructor set g_bUseNavMesh to 0, so a missing FindPathMode variable or a value of
        // 0 or less leaves it off. It is read just this once here, and later changes to the
        // console variable have no effect through this code.
        HCONSOLEVAR mode = g_pLTClient->FindConsoleVariable("FindPathMode");
        if (mode && g_pLTClient->GetConsoleVariableFloat(mode) > 0.0f)
            g_bUseNavMesh = 1;
    }

    CreateServerManagers();
    CreateDataObjects();
    // The ground search of the world objects asks the world-info spec for
    // the current map.
    SetMapTemplateIdSource([]() -> uint32_t { return g_pWorldInfoSpec ? g_pWorldInfoSpec->GetMapTemplateId() : 0; });
    // Every call the lower layers make up into the specs is in place now.
    ReportMissingServerHooks();

    // The profiler and attribute loading below run only after this check has passed for the six
    // engine interfaces.
    if (const LTRESULT result = CheckEngineInterfaces(); result != LT_OK)
        return result;

    // Only the module's own folder is searched; absent means no profiler.
    m_hProfiler = LoadLibraryA("ProfileTicks.dll");
    if (m_hProfiler) {
        using GetProfileInstanceFn = void* (*)();
        if (auto entry = reinterpret_cast<GetProfileInstanceFn>(GetProcAddress(m_hProfiler, "GetProfileInstance")))
            g_pProfileInstance = entry();
    }

    // Each row pairs a loader with its file and its failure text. The lambdas capture nothing, so
    // they convert to plain function pointers and receive the shell as an argument.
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
        // The rows run in order and the first failure ends start-up: if SoundButes.txt cannot be
        // loaded, ServerSnd.txt and Skills.txt are not tried. The text is passed through "%s" so
        // that it is not read as a format.
        if (!step.init(*this, step.file)) {
            m_DebugLog.Write("%s", step.failure);
            return LT_ERROR;
        }
    }
    m_PropTypeMgr.Init("Attributes\\PropTypes.txt"); // optional

    ConsolePrintf("CKyvServerShell::OnServerInitialized() in %.2f seconds", double(GetTimeSeconds()) - double(start));
    return LT_OK;
}

LTRESULT CKyvServerShell::CheckEngineInterfaces()
{
    // Tested apart from the table because CheckInterface prints through this pointer; the result
    // is the same, only without a message.
    if (!g_pLTServer)
        return LT_NOTINITIALIZED; // nothing to print with
    const struct {
        const void* pointer;
        const char* name;
    } interfaces[] = {
        {g_pLTServer, "ILTServer"},     {g_pLTCommon, "ILTCommon"},     {g_pLTPhysics, "ILTPhysics"},
        {g_pLTModel, "ILTModel"},       {g_pLTSoundMgr, "ILTSoundMgr"}, {g_pLTClient, "ILTClient"},
    };
    // Stops at the first missing interface, so at most one name is printed even if several are
    // null.
    for (const auto& entry : interfaces)
        if (const LTRESULT result = CheckInterface(entry.pointer, entry.name); result != LT_OK)
            return result;
    // The checked pointer is published only after the whole table has passed, so a non-null value
    // set here means that the six interfaces were present at that moment.
    g_pLTServerChecked = g_pLTServer;
    return LT_OK;
}

// Takes down what CreateServerManagers and CreateDataObjects built. The map source is cleared and
// the game disconnected first, then the data objects go, and the managers follow last, so that the
// managers still exist while the data objects are destroyed.
void CKyvServerShell::OnServerTerm()
{
    SetMapTemplateIdSource(nullptr);
    GetSpecDispatcher()->DisconnectGame();
    DestroyDataObjects();
    CTimerList::DestroyInstance();
    delete g_pServerObjectMgr;
    // Clearing the global after the delete matters twice: the other methods test it before use,
    // and CreateServerManagers makes a new manager only when it is null.
    g_pServerObjectMgr = nullptr;
    CServerCommands::DeleteInstance();
    CSystemMessenger::DeleteInstance();
}

// --- clients and worlds ---------------------------------------------------------

void CKyvServerShell::OnAddClient(HCLIENT client)
{
    if (!g_pLTServer)
        return;
    ConsolePrintf("OnAddClient(%p)", static_cast<void*>(client));
    uint32_t id = 0;
    g_pLTServer->GetClientInfo(client, &id);
    ConsolePrintf("Client ID(%d)", int(id));
}

void CKyvServerShell::OnRemoveClient(HCLIENT client)
{
    ConsolePrintf("OnRemoveClient(%p)", static_cast<void*>(client));
}

void CKyvServerShell::ResetLiteObjects(void*)
{
    m_pLiteObjectMgr->ResetLists();
}

void CKyvServerShell::PrepareWorld()
{
    // The path planner is ended before it is started again, so that each world begins with a new
    // set-up rather than with the state of the one before.
    m_pAIPathPlanner->Term();
    m_pAIPathPlanner->Init();
    CAutoFlyPathMgr::GetInstance().Init();
    m_pLiteObjectMgr->NotifyAdded();
}

void CKyvServerShell::ResetObjectManager(void*)
{
    // Pending creations are dropped before the object manager is reset, so that none of them is
    // left waiting from the old world.
    CDeferredCreateMgr::GetInstance()->Clear();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->ResetWorld();
}

// Prepares physics, builds a start record for the main player, creates the player and then starts
// the deferred scene objects. The returned player is null when there is no object manager or when
// the creation gives none.
ILTBaseClass* CKyvServerShell::OnClientEnterWorld(HCLIENT client)
{
    ConsolePrint("OnClientEnterWorld");
    if (g_pLTPhysics) {
        g_pLTPhysics->SetGlobalForce(LTVector(0.0f, -2000.0f, 0.0f));
        g_pLTPhysics->SetStepHeight(16.0f);
    }
    LTVector position;
    LTRotation rotation;
    // Whether a start point was found is kept, because only then are the coordinates written to
    // the record; otherwise they stay at the zeros of the empty record.
    const bool hasStart = GetStartPoint(&position, &rotation) != 0;

    CHAR_DATA start{};
    // The record is filled by byte offset, and fields not named below remain zero. The offsets
    // must match the layout of CHAR_DATA, so a change to that structure has to be carried over
    // here.
    uint8_t* record = reinterpret_cast<uint8_t*>(&start);
    const uint32_t playerId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    PutU32(record, 0, playerId);
    PutU32(record, 80, 5);
    PutU32(record, 84, 2);
    PutU32(record, 992, 1);
    PutU32(record, 1024, 61209);
    PutU32(record, 1240, 300);
    if (hasStart) {
        // The three coordinates lie four bytes apart and are stored as float bits, not as rounded
        // integers: an x of 1.0f is written as 0x3F800000.
        PutU32(record, 172, FloatBits(position.x));
        PutU32(record, 176, FloatBits(position.y));
        PutU32(record, 180, FloatBits(position.z));
    }
    CGameObjectBase* player = nullptr;
    if (g_pServerObjectMgr) {
        player = g_pServerObjectMgr->CreateMainPlayer(playerId, start);
        g_pServerObjectMgr->SetEnteredClient(client);
    }
    ShowStoneObject();
    SendCameraPoints();
    CDeferredCreateMgr::GetInstance()->Build();
    return player;
}

void CKyvServerShell::SetCurrentWorld(const char* fileName)
{
    if (!fileName)
        return;
    // The name is kept for CacheFiles, which uses it to prepare the world's assets, and is also
    // sent to the client module. A null name leaves the previous world in place.
    m_CurrentWorld = fileName;
    CClientMessage(kGroupWorldName).Text(fileName).Send();
}

// The message carries the mode in 8 bits and then the value in 32 bits. The value is raw bits, and
// ExtendViewRange passes a float through it, so the receiver has to reinterpret it rather than
// convert it.
void CKyvServerShell::SendViewRange(uint8_t mode, uint32_t value)
{
    CClientMessage(kGroupViewRange).Bits(mode, 8).U32(value).Send();
}

void CKyvServerShell::ExtendViewRange(float distance)
{
    LTVector min, max;
    if (g_pLTServer)
        g_pLTServer->GetWorldBox(&min, &max);
    const float dx = max.x - min.x, dy = max.y - min.y, dz = max.z - min.z;
    // The range sent is never shorter than the diagonal of the world box, so the far corner stays
    // within it. For a box of 3000 by 0 by 4000 the diagonal is 5000: a distance of 2000 is raised
    // to 5000, while 8000 is sent as it is.
    const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    SendViewRange(0, FloatBits(distance < diagonal ? diagonal : distance));
}

void CKyvServerShell::ApplyWorldViewRange()
{
    // Without world properties nothing is sent, and the client module keeps the range it has.
    if (const KyvWorldProperties* world = GetWorldProperties())
        ExtendViewRange(float(uint32_t(world->GetRecord().m_nFarZ)));
}

void CKyvServerShell::CacheFiles()
{
    if (!g_pLTServer)
        return;
    // The default player models and skins of every race and sex first.
    for (int32_t race = 0; race <= 6; ++race)
        for (int32_t sex = 0; sex <= 2; ++sex) {
            // The loops cover 7 races and 3 sexes, 21 pairs, with one model and one skin each.
            // This part does not depend on the world, so it runs even when no world name has been
            // set.
            g_pLTServer->CacheFile(0, GetDefaultModel(race, sex));
            g_pLTServer->CacheFile(2, FormatSkinTexture(race, sex, 0, 0).c_str());
        }
    if (m_CurrentWorld.empty())
        return;
    BUTEMGR::CServerAssetMgr::Init(m_CurrentWorld.c_str());
}

void CKyvServerShell::SeedRandom(uint32_t seed)
{
    win_srand(seed);
}

// --- the frame --------------------------------------------------------------------

void CKyvServerShell::Update(float)
{
    // Timers run first, then the dispatcher, then the objects, so the objects' update already sees
    // what the timers and the incoming events changed in this frame.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Update();
    // In offline mode, or before the status spec exists, the dispatcher is left alone, while
    // timers and objects go on being updated.
    if (g_pGameStatusSpec && !g_pGameStatusSpec->IsOfflineMode())
        GetSpecDispatcher()->Update();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->Update();
    // The first frame has no earlier time to measure from, so it only records the time, resets
    // movement and builds the missing map list. Item timers begin on the second frame: with times
    // 10.00 and 10.05 they receive about 0.05 seconds.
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
            g_pItemDAO->TickTimers(elapsed);
        if (g_pMovementSpec)
            g_pMovementSpec->Update();
    }
    CDeferredCreateMgr::GetInstance()->Update();
}

// --- engine messages from the client module -----------------------------------------

void CKyvServerShell::OnMessage(HCLIENT, IMessageReader* message)
{
    if (!message)
        return;
    // Rewinding makes the group the first value read, even if the message was read before. The
    // handlers then continue directly behind it, so their reads must follow the order in which the
    // sender wrote the fields.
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
        // The cast yields null when the current player object is not a CPlayer, and the flag is
        // then left unread and ignored.
        CPlayer* player = g_pServerObjectMgr ? dynamic_cast<CPlayer*>(g_pServerObjectMgr->GetPlayer()) : nullptr;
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
        CDeferredCreateMgr::GetInstance()->SetDetailLevel(message->ReadBits(32));
        break;
    case kGroupCameraRotation: {
        // The rotation is read once and given to both receivers, because a second ReadRotation
        // would continue behind it in the message. The camera position below is handled the same
        // way.
        const LTRotation rotation = ReadRotation(message);
        CDeferredCreateMgr::GetInstance()->SetViewRotation(rotation);
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetViewRotation(rotation);
        break;
    }
    case kGroupCameraPosition: {
        const LTVector position = ReadVector(message);
        CDeferredCreateMgr::GetInstance()->SetViewPosition(position);
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetViewPoint(position);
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
    // The event number follows the group, so the dispatcher gets the reader standing at the first
    // argument of the request.
    const uint32_t eventId = message->ReadBits(32);
    GetSpecDispatcher()->HandleRequest(eventId, message);
}

// Selects the picked object and, unless it was a plain click on a player, sends it a notice with
// group 102. An object without a known id gives 0, which is passed to SelectTarget as well.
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
    // The notice is written through one reference and must be turned into a readable message
    // before it can be delivered to the object.
    notice.GetRead(read);
    if (read.Reader())
        g_pServerObjectMgr->SendMessageToHandle(read.Reader(), object);
}

void CKyvServerShell::OnObjectNotice(IMessageReader* message)
{
    HOBJECT object = message->ReadObject();
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->FindIdByHandle(object);
}

void CKyvServerShell::OnShowPlayer(IMessageReader* message)
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (player)
        player->SetVisible(int32_t(message->ReadBits(32)));
}

void CKyvServerShell::SetNamedObjectsFlags(IMessageReader* message)
{
    const uint32_t value = message->ReadBits(32);
    if (!g_pLTServer || !g_pLTCommon)
        return;
    for (int i = 1; i <= 32; ++i) {
        char name[32];
        // The names run from jiashui001 to jiashui032. The search ends at the first name that is
        // not found, so the objects must be numbered without gaps: if jiashui005 is missing, those
        // from 006 on keep their flags.
        std::snprintf(name, sizeof(name), "jiashui%03d", i);
        HOBJECT found = nullptr;
        uint32_t total = 0;
        if (g_pLTServer->FindNamedObjects(name, &found, 1, &total) != LT_OK || total == 0 || !found)
            return;
        g_pLTCommon->SetObjectFlags(found, 0, value, 1);
    }
}

void CKyvServerShell::ForwardStatusChange(IMessageReader* message)
{
    // The two statuses are read and dropped only to move the reader past them, behind the group
    // that OnMessage has already read, before the message is forwarded.
    message->ReadBits(32); // old status
    message->ReadBits(32); // new status
    CClientMessage::Forward(message);
}
