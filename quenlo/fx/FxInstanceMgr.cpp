/*
 * Creates, advances, draws and releases running instances of effect groups. Create takes an
 * instance from a pool and has CreateKey build an effect object for each key that the detail and
 * gore settings admit. UpdateClientFX tests visibility, moves instances along their group's time
 * line and releases those without keys. ShutdownInstance merely empties an instance or lets it
 * fade; a later update gives it back. The pool, the id counter, the pause value and the release
 * client are shared by all managers. Instances point into the database's groups, so they must be
 * released before it is unloaded.
 */
#include "FxInstanceMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ClientFXDB.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "CreateRecord.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MessageRef.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "ltserverobj.h"

CFxInstanceMgr* g_pFxInstanceMgr = nullptr;

namespace {

enum : uint32_t {
    kFlagSetObject = 0, // visibility bit 1, 0x40 the second screen position
    kFlagSetUser = 2,   // 0x200 started, 0x400 stop, bit 31 refresh
    kUserStarted = 0x200,
    kUserStop = 0x400,
    kUserRefresh = 0x80000000u,
};
constexpr float kFarKeyDistance = 1225000000.0f; // 35000 squared

// Used by instances when they are released.
ILTClient* g_pReleaseClient = nullptr;
// Taken from the console variable "PauseFx" during an update. Any value above 0 makes
// TestVisibility suspend instances, in the interface manager as well as the world manager; it
// keeps its last value when the variable is missing.
int32_t g_nPauseFx = 0;
// Counts instances and effects alike, so ids of successive instances have gaps. A reused pool slot
// gets a new id, by which a holder of an old pointer can tell the two apart.
uint32_t g_nNextId = 0;
// Groups being created, one inside another: a key whose effect fails plays
// its fallback group, and a started effect may have the module create a
// group at once, all before the outer creation returns.
int32_t g_nCreateNesting = 0;

// Instances come in blocks of 32 and are reused; emptied blocks stay on a
// free list until the pool goes.
class CFxInstancePool {
public:
    // Looks for a block with a free slot first, then takes an emptied block, and allocates as the
    // last resort. Null means that the allocation failed.
    FxInstance* Take()
    {
        for (Block* block : m_Used)
            if (block->m_dwUsed != 0xFFFFFFFFu)
                return TakeFrom(block);
        Block* block = nullptr;
        if (!m_Free.empty()) {
            block = m_Free.back();
            m_Free.pop_back();
        } else {
            block = new (std::nothrow) Block;
            if (!block)
                return nullptr;
        }
        m_Used.push_back(block);
        return TakeFrom(block);
    }
    // Finds the block by address; a pointer from outside the pool changes nothing. The slot is
    // overwritten with a fresh instance, which does not end any effects, so ReleaseInstance must
    // have removed the keys before.
    void Give(FxInstance* instance)
    {
        for (size_t b = 0; b < m_Used.size(); ++b) {
            Block* block = m_Used[b];
            if (instance < block->m_Slots || instance >= block->m_Slots + 32)
                continue;
            const uint32_t slot = uint32_t(instance - block->m_Slots);
            *instance = FxInstance();
            block->m_dwUsed &= ~(1u << slot);
            --m_nInUse;
            if (block->m_dwUsed == 0) {
                // The erase shifts the following blocks, so the loop must not go on after it; the
                // return below sees to that.
                m_Used.erase(m_Used.begin() + std::ptrdiff_t(b));
                m_Free.push_back(block);
            }
            return;
        }
    }
    uint32_t InUse() const { return m_nInUse; }
    ~CFxInstancePool()
    {
        for (Block* block : m_Used)
            delete block;
        for (Block* block : m_Free)
            delete block;
    }

private:
    struct Block {
        FxInstance m_Slots[32];
        // Bit n is set while slot n is taken, so all 32 bits set means a full block and 0 an empty
        // one.
        uint32_t m_dwUsed = 0;
    };
    FxInstance* TakeFrom(Block* block)
    {
        // Takes the lowest clear bit: with slots 0, 1 and 3 in use (binary 1011), slot 2 is handed
        // out.
        for (uint32_t slot = 0; slot < 32; ++slot) {
            if (block->m_dwUsed & (1u << slot))
                continue;
            block->m_dwUsed |= 1u << slot;
            ++m_nInUse;
            FxInstance* instance = &block->m_Slots[slot];
            *instance = FxInstance();
            return instance;
        }
        return nullptr;
    }
    std::vector<Block*> m_Used;
    std::vector<Block*> m_Free;
    uint32_t m_nInUse = 0;
};
// Shared by all managers and made by whichever needs it first. A manager's destructor deletes it
// only when no instance is in use.
CFxInstancePool* g_pPool = nullptr;

float DistanceSquared(const LTVector& a, const LTVector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

void CopyName(char* target, size_t size, const char* name)
{
    std::snprintf(target, size, "%s", name ? name : "");
}

// A null object or an absent common interface reads as 0, which callers take as neither started
// nor stopped.
uint32_t UserFlags(HOBJECT object)
{
    uint32_t flags = 0;
    if (object && g_pLTCommon)
        g_pLTCommon->GetObjectFlags(object, kFlagSetUser, &flags);
    return flags;
}

// The last byte is set to zero whatever the message held, so size must be at least 1.
void ReadText(IMessageReader* message, char* text, uint32_t size)
{
    message->ReadString(text, size);
    text[size - 1] = '\0';
}

// Every node of the object's model that the engine describes: its name (31
// characters at most) and its place in the world.
template <class Visit>
void ForEachModelNode(HOBJECT object, Visit&& visit)
{
    uint32_t count = 0;
    if (!object || !g_pILTModel || g_pILTModel->GetNodeCount(object, &count) != LT_OK)
        return;
    for (uint32_t node = 0; node < count; ++node) {
        char name[32] = {};
        LTransform place;
        if (g_pILTModel->GetNodeName(object, node, name, sizeof(name)) != LT_OK ||
            g_pILTModel->GetNodeTransform(object, node, &place, true) != LT_OK)
            continue;
        visit(name, place);
    }
}

} // namespace

// Cuts the connection on both sides without stopping the effect: the instance plays on and is
// returned, or null when the link was empty.
FxInstance* FxLink::Release()
{
    FxInstance* instance = m_pInstance;
    if (instance)
        instance->m_pLink = nullptr;
    m_pInstance = nullptr;
    return instance;
}

// Fields not set here, such as parent, target and node name, keep the record's defaults for the
// caller to fill. A name too long for its field is cut, and the group is then looked up by the cut
// name.
FxCreateRecord MakeFxCreateRecord(const char* name, uint32_t flags, const LTVector& position,
                                  const LTRotation& rotation)
{
    FxCreateRecord record;
    CopyName(record.m_szFxName, sizeof(record.m_szFxName), name);
    record.m_dwFlags = flags;
    record.m_vPos = position;
    record.m_rRot = rotation;
    return record;
}

// Rows are key levels and columns the manager's level from 0 to 2. A key of level 4 plays at 1 and
// 2 but not at 0; a key level outside 0 to 6 plays at any setting.
bool CFxInstanceMgr::DetailAllows(int32_t keyLevel, int32_t managerLevel)
{
    static const bool kTable[7][3] = {
        {true, true, true},  {false, false, true}, {false, true, false}, {true, false, false},
        {false, true, true}, {true, true, false},  {true, false, true},
    };
    if (keyLevel < 0 || keyLevel > 6)
        return true;
    return kTable[keyLevel][std::clamp(managerLevel, 0, 2)];
}

uint32_t CFxInstanceMgr::GetInstancesInUse()
{
    return g_pPool ? g_pPool->InUse() : 0;
}

// Used by the constructors and by Reset. It leaves the instance lists, the client and the loop
// names as they are, so a caller that wants an empty manager must release the instances first.
void CFxInstanceMgr::SetDefaults()
{
    m_nDetailLevel = 2;
    m_fViewDistance = kDefaultViewDistance;
    m_nViewDistanceLevel = 1;
    m_bPaused = 0;
    m_bGoreAllowed = 1;
    m_hCamera = nullptr;
    if (!g_pPool)
        g_pPool = new CFxInstancePool;
}

// The cached console variable handles came from the previous client and are dropped with it.
void CFxInstanceMgr::SetClient(ILTClient* client)
{
    m_pClient = client;
    m_UpdateClientFX = {};
    m_PauseFx = {};
    m_RenderClientFX = {};
}

// Keeps the variable's handle after the first find. A miss is remembered with the number of
// variables at that time: if it was missing among 40, the search is not repeated until the count
// differs from 40. When the count cannot be read, each call searches again. The value is cut to a
// whole number, so 0.9 reads as 0.
bool CFxInstanceMgr::GetConsoleInt(FrameVariable& variable, const char* name, int32_t* value)
{
    if (!m_pClient)
        return false;
    if (!variable.m_hVariable) {
        uint32_t count = 0;
        const bool counted = m_pClient->GetConsoleVariableCount(&count) == LT_OK;
        if (variable.m_bMissed && variable.m_nMissedAtCount == count)
            return false;
        variable.m_hVariable = m_pClient->FindConsoleVariable(name);
        variable.m_bMissed = counted && !variable.m_hVariable;
        variable.m_nMissedAtCount = count;
        if (!variable.m_hVariable)
            return false;
    }
    *value = int32_t(m_pClient->GetConsoleVariableFloat(variable.m_hVariable));
    return true;
}

CFxInstanceMgr::CFxInstanceMgr(ILTClient* client)
{
    SetDefaults();
    SetClient(client);
    g_pReleaseClient = client;
    // Creating a manager with a client makes it the current one; the constructor without arguments
    // leaves the global alone, and Init decides.
    g_pFxInstanceMgr = this;
}

CFxInstanceMgr::CFxInstanceMgr()
{
    SetDefaults();
}

CFxInstanceMgr::~CFxInstanceMgr()
{
    // Must come before the pool test, as it hands this manager's instances back. If the other
    // manager still has some in use, the pool stays, since deleting it would leave that manager
    // with dangling pointers.
    ReleaseAll();
    if (g_pPool && g_pPool->InUse() == 0) {
        delete g_pPool;
        g_pPool = nullptr;
    }
    if (g_pFxInstanceMgr == this)
        g_pFxInstanceMgr = nullptr;
    m_LoopNames.clear();
    m_Pending.clear();
}

bool CFxInstanceMgr::Init(ILTClient* client, bool makeCurrent)
{
    SetClient(client);
    g_pReleaseClient = client;
    if (makeCurrent)
        g_pFxInstanceMgr = this;
    return true;
}

void CFxInstanceMgr::Reset()
{
    SetDefaults();
}

// Running effects are told the new level, but which keys an instance has was settled at its
// creation. Keys left out then appear only when the group is created again.
void CFxInstanceMgr::SetDetailLevel(int32_t level)
{
    m_nDetailLevel = std::clamp(level, 0, 2);
    for (FxInstance* instance : m_Active)
        for (FxKeyNode& node : instance->m_Keys)
            node.m_pEffect->SetDetail(m_nDetailLevel);
}

void CFxInstanceMgr::ApplyViewDistanceLevel(int32_t level)
{
    // Squared distances, to be compared without a square root: 2000 for level 0, 3000 for level 1
    // and 6000 for any other level.
    m_fViewDistance = level == 0 ? 4000000.0f : level == 1 ? 9000000.0f : 36000000.0f;
}

void CFxInstanceMgr::SetViewDistanceLevel(int32_t level)
{
    m_nViewDistanceLevel = level;
    ApplyViewDistanceLevel(level);
}

void CFxInstanceMgr::RestoreViewDistance()
{
    ApplyViewDistanceLevel(m_nViewDistanceLevel);
}

// Directs the module's create requests to this manager. Both managers use the same database, so
// each registers again before it runs effects; otherwise a request could land in the other one.
void CFxInstanceMgr::RegisterCreateTarget()
{
    ClientFXDB::GetInstance().SetCreateFunction(&CFxInstanceMgr::OnModuleCreate, this);
}

bool CFxInstanceMgr::OnModuleCreate(const FxCreateRecord* record, bool started, void* manager)
{
    if (!manager || !record)
        return false;
    // The record is copied because it is const and its texts need a sure terminator before they
    // are read.
    FxCreateRecord copy = *record;
    copy.m_szFxName[sizeof(copy.m_szFxName) - 1] = '\0';
    copy.m_szNodeName[sizeof(copy.m_szNodeName) - 1] = '\0';
    // Requests from the module go to the pending list, since they can arrive while m_Active is
    // being walked. They take part from the next update on.
    return static_cast<CFxInstanceMgr*>(manager)->Create(copy, (uint8_t(started) & 0xFF) != 0, true) != nullptr;
}

// ---------------------------------------------------------------------------
// Creating
// ---------------------------------------------------------------------------

FxInstance* CFxInstanceMgr::Create(const FxCreateRecord& record, bool started, bool pending)
{
    // The effect lists name those groups, and one that leads back to itself
    // (or just on and on) would recurse until the stack ran out: the chain
    // ends at a depth no real list reaches.
    if (g_nCreateNesting >= kMaxCreateNesting)
        return nullptr;
    // Counts through constructor and destructor, so every return path below lowers the nesting
    // again.
    struct Nesting {
        Nesting() { ++g_nCreateNesting; }
        ~Nesting() { --g_nCreateNesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    } nesting;
    RegisterCreateTarget();
    // The lookup comes before a pool slot is taken, so an unknown name costs nothing to give back.
    const FxGroup* group = ClientFXDB::GetInstance().FindGroup(record.m_szFxName);
    if (!group)
        return nullptr;
    // The world manager takes the pool with it when it goes; the interface
    // manager may outlive it.
    if (!g_pPool)
        g_pPool = new (std::nothrow) CFxInstancePool;
    if (!g_pPool)
        return nullptr;
    FxInstance* instance = g_pPool->Take();
    if (!instance)
        return nullptr;
    instance->m_pGroup = group;
    instance->m_nId = g_nNextId++;
    instance->m_hParent = record.m_hParent;
    instance->m_bLoop = (record.m_dwFlags & FxCreateRecord::kLoop) ? 1 : 0;
    // The record's flag switches smooth shutdown off; without it the instance may fade.
    instance->m_bSmoothShutdown = (record.m_dwFlags & FxCreateRecord::kNoSmoothShutdown) ? 0 : 1;
    // Only these three flags are passed on to the effects by CreateKey; looping and smooth
    // shutdown live in fields of their own.
    instance->m_dwFlags =
        record.m_dwFlags & (FxCreateRecord::kScreenSpace | FxCreateRecord::kKeepRunning | FxCreateRecord::kPassOn);
    instance->m_bScreenSpace = (record.m_dwFlags & FxCreateRecord::kScreenSpace) ? 1 : 0;
    instance->m_hTarget = record.m_hTarget;
    instance->m_bUseTargetData = record.m_bUseTargetData;
    instance->m_vTargetPos = record.m_vTargetPos;
    std::memcpy(instance->m_PassThrough, record.m_PassThrough, sizeof(instance->m_PassThrough));
    instance->m_tmDuration = group->m_tmTotalTime;
    if (record.m_szNodeName[0]) {
        CopyName(instance->m_szNodeName, sizeof(instance->m_szNodeName), record.m_szNodeName);
        std::memcpy(instance->m_NodeValues, record.m_NodeValues, sizeof(instance->m_NodeValues));
        instance->m_nLastPassThrough = record.m_nLastPassThrough;
    }
    (pending ? m_Pending : m_Active).push_back(instance);

    // Screen-space instances sit at the origin and get their place from SetKeyPositions. A
    // parent's current place overrides the one in the record, which counts only when there is no
    // parent or no client.
    if (instance->m_bScreenSpace) {
        instance->m_vPos = LTVector();
        instance->m_rRot = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
    } else if (instance->m_hParent && m_pClient) {
        m_pClient->GetObjectPos(instance->m_hParent, &instance->m_vPos);
        m_pClient->GetObjectRotation(instance->m_hParent, &instance->m_rRot);
    } else {
        instance->m_vPos = record.m_vPos;
        instance->m_rRot = record.m_rRot;
    }

    instance->m_tmElapsed = 0.0f;
    // The order of the keys matters: a linked key can attach only to one created before it. A key
    // whose effect fails is passed over, and an instance left with none is still returned, to be
    // released by the next update.
    for (uint32_t i = 0; i < group->m_nNumKeys; ++i) {
        const FxKey& key = group->m_pKeys[i];
        if (!DetailAllows(key.m_nDetailLevel, m_nDetailLevel))
            continue;
        if (!m_bGoreAllowed && key.m_bGore)
            continue;
        CreateKey(instance, key);
    }
    // The update over zero time starts the keys that begin at 0 and those that span the group, so
    // they show without waiting for a frame. A loop that is not started stays suspended until its
    // parent carries the started flag.
    if (started) {
        instance->m_bStarted = 1;
        UpdateKeys(instance, 0.0f, 0.0f);
    }
    return instance;
}

bool CFxInstanceMgr::CreateLinked(FxLink* link, const FxCreateRecord& record, bool started, bool pending)
{
    // An instance the link held before is let go and plays on by itself. If the creation fails,
    // the link stays empty.
    if (link)
        link->Release();
    FxInstance* instance = Create(record, started, pending);
    if (!instance)
        return false;
    if (link) {
        link->m_pInstance = instance;
        instance->m_pLink = link;
    }
    return true;
}

bool CFxInstanceMgr::CreateKey(FxInstance* instance, const FxKey& key)
{
    FxEffectCreateRecord record;
    record.m_dwFlags = instance->m_dwFlags;
    record.m_vPos = instance->m_vPos;
    record.m_rRot = instance->m_rRot;
    record.m_bUseTargetData = instance->m_bUseTargetData;
    record.m_vTargetPos = instance->m_vTargetPos;
    std::memcpy(record.m_PassThrough, instance->m_PassThrough, sizeof(record.m_PassThrough));
    record.m_hParent = instance->m_hParent;
    record.m_hTarget = instance->m_hTarget;
    record.m_hCamera = m_hCamera;
    CopyName(record.m_szNodeName, sizeof(record.m_szNodeName), instance->m_szNodeName);
    std::memcpy(record.m_NodeValues, instance->m_NodeValues, sizeof(record.m_NodeValues));
    record.m_nLastPassThrough = instance->m_nLastPassThrough;
    // Attaches the effect to the object of the key named by m_nLinkId. If that key was left out or
    // failed, the instance's own parent remains.
    if (key.m_bLinked) {
        for (const FxKeyNode& node : instance->m_Keys)
            if (node.m_nKeyId == key.m_nLinkId) {
                record.m_hParent = node.m_pEffect->m_hObject;
                break;
            }
    }
    FxEffectObject* effect = CreateEffect(key, record);
    if (!effect)
        return false;
    // Effects begin hidden and inactive; UpdateKeys shows and activates them when their start time
    // comes.
    ShowObject(effect->m_hObject, false);
    effect->ClearState(FX_STATE_FRESH | FX_STATE_ACTIVE | FX_STATE_ENDING | FX_STATE_SUSPENDED);
    // Keeps a pointer to the key inside the database's group, not a copy.
    instance->m_Keys.push_back({key.m_nId, effect, &key});
    return true;
}

FxEffectObject* CFxInstanceMgr::CreateEffect(const FxKey& key, FxEffectCreateRecord& record)
{
    if (!key.m_pFxType)
        return nullptr;
    const FxCreateEffectFn create = key.m_pFxType->GetCreateFunction();
    FxEffectObject* effect = create ? create() : nullptr;
    if (!effect)
        return nullptr;
    record.m_nId = g_nNextId++;
    if (effect->Init(m_pClient, record, key.m_pProps))
        return effect;
    record.m_szFallbackFx[sizeof(record.m_szFallbackFx) - 1] = '\0';
    // A failed effect can be replaced by a whole group, which plays as an instance of its own at
    // the same place and parent. That Create runs inside the outer one and so counts towards
    // kMaxCreateNesting, which stops fallbacks that lead back to themselves.
    if (!(record.m_dwFlags2 & FxCreateRecord::kPassOn) && record.m_szFallbackFx[0]) {
        FxCreateRecord fallback = MakeFxCreateRecord(record.m_szFallbackFx, record.m_dwFlags2, record.m_vPos,
                                                     record.m_rRot);
        fallback.m_hParent = record.m_hParent;
        std::memcpy(fallback.m_PassThrough, record.m_PassThrough, sizeof(fallback.m_PassThrough));
        Create(fallback, true, false);
    }
    // The module's effect must still be ended and deleted through the database after a failed
    // Init; only the effect's creation is undone, the fallback plays on.
    effect->Term();
    ClientFXDB::GetInstance().DeleteEffect(effect);
    return nullptr;
}

// Effects attached to this one's object lose their parent first, so that none keeps a handle of it
// after Term. The given iterator is invalid afterwards, so a caller walking the list must have
// stepped past it.
void CFxInstanceMgr::RemoveKey(FxInstance* instance, std::list<FxKeyNode>::iterator node)
{
    FxEffectObject* effect = node->m_pEffect;
    for (FxKeyNode& other : instance->m_Keys)
        if (other.m_pEffect != effect && effect->m_hObject && other.m_pEffect->m_hParent == effect->m_hObject)
            other.m_pEffect->m_hParent = nullptr;
    effect->Term();
    ClientFXDB::GetInstance().DeleteEffect(effect);
    instance->m_Keys.erase(node);
}

void CFxInstanceMgr::ShowObject(HOBJECT object, bool show)
{
    // The mask 1 limits the change to the visibility bit and leaves the object's other flags
    // alone.
    if (object && g_pLTCommon)
        g_pLTCommon->SetObjectFlags(object, kFlagSetObject, show ? 1 : 0, 1);
}

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

void CFxInstanceMgr::ApplyStartOffset(FxEffectObject* effect, const FxKey& key)
{
    // Runs a new effect ahead of time: by a random amount up to the maximum, or by exactly the
    // maximum. Offsets under 0.01 are ignored.
    const float offset = key.m_bRandomStartOffset ? GetRandomFloat(0.0f, key.m_fMaxStartOffset) : key.m_fMaxStartOffset;
    if (offset < 0.01f)
        return;
    // An offset of 1.0 with an interval of 0.3 gives three updates of 0.3 and a last one of about
    // 0.1. An interval under 0.001 would make the loop endless or nearly so, and one single step
    // replaces it.
    const float step = key.m_fStartOffsetInterval < 0.001f ? offset : key.m_fStartOffsetInterval;
    float done = 0.0f;
    while (done + step <= offset) {
        effect->Update(step);
        effect->ClearState(FX_STATE_FRESH);
        done += step;
    }
    if (offset - done > 0.01f) {
        effect->Update(offset - done);
        effect->ClearState(FX_STATE_FRESH);
    }
}

// Moves the keys over the span from t0 to t1 of the group's time. A key goes from inactive to
// active at its start and to ending at its end. After that it is hidden for the next round when
// the instance loops, or removed. Both ends of the span count, and t0 = t1 = 0 is used to start an
// instance.
void CFxInstanceMgr::UpdateKeys(FxInstance* instance, float t0, float t1)
{
    for (auto node = instance->m_Keys.begin(); node != instance->m_Keys.end();) {
        // The walk steps on before the key is handled, because RemoveKey erases the current node.
        const auto current = node++;
        FxEffectObject* effect = current->m_pEffect;
        const FxKey& key = *current->m_pKey;
        if (effect->IsState(FX_STATE_REMOVE)) {
            RemoveKey(instance, current);
            continue;
        }
        float cur = t0;
        if (!effect->IsState(FX_STATE_ACTIVE)) {
            if (key.m_bSpansGroup || (t0 <= key.m_tmStart && key.m_tmStart <= t1)) {
                effect->ClearState(FX_STATE_ENDING);
                effect->SetState(FX_STATE_FRESH | FX_STATE_ACTIVE);
                effect->m_tmElapsed = 0.0f;
                ShowObject(effect->m_hObject, true);
                ApplyStartOffset(effect, key);
                // The effect lives only from its start on: with a span from 1.0 to 1.1 and a start
                // at 1.04, the update below gets 0.06.
                cur = key.m_tmStart;
            } else {
                continue;
            }
        } else if (effect->IsState(FX_STATE_ENDING) && instance->m_bLoop && !instance->m_bShutdown) {
            // A key of a loop that is still fading when its start comes round again is first run
            // up to that moment and then started afresh, without being hidden in between.
            if (cur <= key.m_tmStart && key.m_tmStart <= t1) {
                effect->Update(key.m_tmStart - cur);
                effect->ClearState(FX_STATE_ENDING);
                effect->SetState(FX_STATE_FRESH | FX_STATE_ACTIVE);
                effect->m_tmElapsed = 0.0f;
                ApplyStartOffset(effect, key);
                cur = key.m_tmStart;
            }
        }
        if (!effect->IsState(FX_STATE_ENDING)) {
            // An end inside the span splits the time. For an end at 2.0 and a span from 1.95 to
            // 2.05 the effect runs 0.05 as active here, and the remaining 0.05 as ending further
            // down.
            const bool reached = key.m_tmEnd <= t1 && cur <= key.m_tmEnd;
            const float tEnd = reached ? key.m_tmEnd : t1;
            effect->Update(tEnd - cur);
            effect->ClearState(FX_STATE_FRESH);
            if (reached) {
                // A key that spans a looping group does not end; its clock starts over. If it was
                // given a start offset, the clock is wrapped by the loop length to keep its phase:
                // 7.5 with a length of 2 becomes 1.5.
                if (key.m_bSpansGroup && instance->m_bLoop) {
                    const float length = key.m_pProps ? key.m_pProps->m_fLoopLength : 0.0f;
                    if (key.m_fMaxStartOffset >= 0.001f && length > 0.0f)
                        effect->m_tmElapsed = std::fmod(effect->m_tmElapsed, length);
                    else
                        effect->m_tmElapsed = 0.0f;
                } else {
                    effect->SetState(FX_STATE_ENDING);
                }
            }
            cur = tEnd;
        }
        if (effect->IsState(FX_STATE_ENDING)) {
            effect->Update(t1 - cur);
            // Both the key and the instance must allow a smooth end; otherwise the effect goes at
            // once, even when it has not finished.
            const bool smooth = key.m_bSmoothShutDown && instance->m_bSmoothShutdown;
            if (effect->IsFinished() || !smooth) {
                // In a loop the effect object is kept, hidden and inactive, until its start
                // returns. Once the instance is shut down it is destroyed instead.
                if (instance->m_bLoop && !instance->m_bShutdown) {
                    ShowObject(effect->m_hObject, false);
                    effect->ClearState(FX_STATE_FRESH | FX_STATE_ACTIVE | FX_STATE_ENDING);
                } else {
                    RemoveKey(instance, current);
                }
            }
        }
    }
}

void CFxInstanceMgr::AdvanceInstance(FxInstance* instance, float dt)
{
    float t0 = instance->m_tmElapsed;
    float t1 = instance->m_tmElapsed + dt;
    // A group without a length is never loaded; the guard keeps the loop
    // finite all the same.
    if (instance->m_tmDuration > 0.0f) {
        // Splits a step that passes the group's end. With a length of 2, an elapsed time of 1.9
        // and dt = 0.3, the keys run from 1.9 to 2 and then from 0 to 0.2, so neither an end nor a
        // start near the seam is missed. A long step goes through several rounds.
        while (t1 >= instance->m_tmDuration) {
            UpdateKeys(instance, t0, instance->m_tmDuration);
            t1 -= instance->m_tmDuration;
            t0 = 0.0f;
        }
    }
    UpdateKeys(instance, t0, t1);
    instance->m_tmElapsed = t1;
}

// ---------------------------------------------------------------------------
// Visibility and the frame
// ---------------------------------------------------------------------------

void CFxInstanceMgr::Suspend(FxInstance* instance)
{
    // Acts on the change alone, so a call in every frame does not repeat the work.
    if (instance->m_bSuspended)
        return;
    instance->m_bSuspended = 1;
    for (FxKeyNode& node : instance->m_Keys) {
        node.m_pEffect->SetState(FX_STATE_SUSPENDED);
        // An effect that handles suspension itself keeps its object's visibility in its own hands.
        if (!node.m_pEffect->HandlesSuspend())
            ShowObject(node.m_pEffect->m_hObject, false);
    }
}

void CFxInstanceMgr::Resume(FxInstance* instance)
{
    if (!instance->m_bSuspended)
        return;
    instance->m_bSuspended = 0;
    for (FxKeyNode& node : instance->m_Keys) {
        node.m_pEffect->ClearState(FX_STATE_SUSPENDED);
        // Keys that have not begun, or wait for the next round of a loop, must stay hidden.
        if (node.m_pEffect->IsState(FX_STATE_ACTIVE))
            ShowObject(node.m_pEffect->m_hObject, true);
    }
}

// Returns true when the instance is suspended and must not be advanced in this frame, false when
// it runs. It suspends or resumes the instance on the way, and takes over the parent's started
// flag and place.
bool CFxInstanceMgr::TestVisibility(FxInstance* instance, const LTVector& camera)
{
    bool parentStarted = false;
    if (instance->m_hParent) {
        uint32_t flags = UserFlags(instance->m_hParent);
        // The refresh bit asks for the started flag to be cleared on the parent; the flags are
        // read again so that the test below sees the result.
        if ((flags & kUserRefresh) && g_pLTCommon) {
            g_pLTCommon->SetObjectFlags(instance->m_hParent, kFlagSetUser, 0, kUserStarted);
            flags = UserFlags(instance->m_hParent);
        }
        parentStarted = (flags & kUserStarted) != 0;
        // The instance follows its parent's flag from frame to frame, except that with
        // kKeepRunning it stays started once it was.
        if (parentStarted)
            instance->m_bStarted = 1;
        else if (!(instance->m_dwFlags & FxCreateRecord::kKeepRunning))
            instance->m_bStarted = 0;
    }
    if ((!parentStarted || !instance->m_hParent) && instance->m_bLoop && !instance->m_bStarted) {
        Suspend(instance);
        return true;
    }
    if (instance->m_hParent && m_pClient) {
        m_pClient->GetObjectPos(instance->m_hParent, &instance->m_vPos);
        m_pClient->GetObjectRotation(instance->m_hParent, &instance->m_rRot);
    }
    if (g_nPauseFx > 0) {
        Suspend(instance);
        return true;
    }
    // Distance does not count for these: an owner decides about its own instances, and
    // screen-space ones sit at the origin.
    if (instance->m_bRenderedByOwner || instance->m_Keys.empty() || instance->m_bScreenSpace) {
        Resume(instance);
        return false;
    }
    // Both sides are squared distances.
    const float distance = DistanceSquared(instance->m_vPos, camera);
    if (distance <= m_fViewDistance) {
        Resume(instance);
        return false;
    }
    // Beyond the view distance the first key with a limit decides for the whole instance. A key
    // without m_bDisableAtDist allows 35000 units, one with a distance of its own allows that, and
    // one whose distance is 0 leaves the choice to the next key. With a view distance of 3000 and
    // a first key set to 5000, the instance runs up to 5000.
    for (const FxKeyNode& node : instance->m_Keys) {
        const FxKey& key = *node.m_pKey;
        bool visible = false;
        if (!key.m_bDisableAtDist)
            visible = distance < kFarKeyDistance;
        else if (key.m_fVisibleDistance != 0.0f)
            visible = distance < key.m_fVisibleDistance * key.m_fVisibleDistance;
        else
            continue;
        if (visible) {
            Resume(instance);
            return false;
        }
        break;
    }
    Suspend(instance);
    return true;
}

void CFxInstanceMgr::UpdateInstance(FxInstance* instance, const LTVector& camera, float dt)
{
    if (TestVisibility(instance, camera)) {
        // The parent's stop flag is read while the instance is suspended. It ends the instance
        // without a fade, unless kKeepRunning is set; without the flag the effects are told how
        // much time went by.
        if (UserFlags(instance->m_hParent) & kUserStop) {
            if (!(instance->m_dwFlags & FxCreateRecord::kKeepRunning))
                ShutdownInstance(instance, false);
        } else {
            for (FxKeyNode& node : instance->m_Keys)
                node.m_pEffect->SuspendedUpdate(dt);
        }
        return;
    }
    if (instance->m_hParent && m_pClient) {
        const bool alive = m_pClient->ResolveObjectHandle(instance->m_hParent) != 0;
        for (FxKeyNode& node : instance->m_Keys) {
            if (!node.m_pEffect->IsState(FX_STATE_ACTIVE))
                break;
            ShowObject(node.m_pEffect->m_hObject, alive);
        }
    }
    AdvanceInstance(instance, dt);
}

bool CFxInstanceMgr::UpdateClientFX(bool hasFocus)
{
    if (!m_hCamera || !m_pClient)
        return false;
    const float dt = m_pClient->GetFrameTime();
    // Takes in the instances the module asked for since the last update. This comes before the
    // switches below, so requests are collected even while updating is turned off.
    m_Active.splice(m_Active.end(), m_Pending);
    int32_t value = 0;
    // A missing variable counts as switched on; only an existing one with value 0 stops the
    // updates.
    if (GetConsoleInt(m_UpdateClientFX, "UpdateClientFX", &value) && value == 0)
        return true;
    if (GetConsoleInt(m_PauseFx, "PauseFx", &value))
        g_nPauseFx = value;
    if (m_bPaused)
        return true;
    RegisterCreateTarget();
    LTVector camera;
    m_pClient->GetObjectPos(m_hCamera, &camera);
    ClientFXDB::GetInstance().SetAppFocus(hasFocus);
    m_pClient->UpdateEffectState();
    for (auto it = m_Active.begin(); it != m_Active.end();) {
        FxInstance* instance = *it;
        // These are advanced by UpdateFxOfObject, and doing it here too would run them at double
        // speed.
        if (instance->m_bRenderedByOwner) {
            ++it;
            continue;
        }
        UpdateInstance(instance, camera, dt);
        // No keys left means that the instance has played out or was shut down. It leaves the list
        // before its slot is given back, since the slot may be reused at once.
        if (instance->m_Keys.empty()) {
            it = m_Active.erase(it);
            ReleaseInstance(instance);
        } else {
            ++it;
        }
    }
    return true;
}

bool CFxInstanceMgr::RenderClientFX(bool hasFocus)
{
    if (!m_hCamera || !m_pClient)
        return false;
    int32_t value = 0;
    if (GetConsoleInt(m_RenderClientFX, "RenderClientFX", &value) && value == 0)
        return true;
    RegisterCreateTarget();
    ClientFXDB::GetInstance().SetAppFocus(hasFocus);
    for (FxInstance* instance : m_Active) {
        if (instance->m_bRenderedByOwner || instance->m_bSuspended)
            continue;
        for (FxKeyNode& node : instance->m_Keys) {
            // Set for each render, because UpdateFxOfObject and RenderInstance may have left
            // another camera in the effect.
            node.m_pEffect->m_hCamera = m_hCamera;
            node.m_pEffect->Render();
        }
    }
    return true;
}

// Advances the instances attached to the object or to one of its attachments, seen from the given
// camera, and releases those that run out of keys. It is the counterpart of UpdateClientFX for
// instances that CollectFxOfObject has marked.
void CFxInstanceMgr::UpdateFxOfObject(HOBJECT object, HOBJECT camera)
{
    if (!object || !m_pClient)
        return;
    HOBJECT attachments[kMaxObjectAttachments];
    const uint32_t count = GetObjectAttachments(object, attachments);
    LTVector eye;
    if (camera)
        m_pClient->GetObjectPos(camera, &eye);
    const float dt = m_pClient->GetFrameTime();
    for (auto it = m_Active.begin(); it != m_Active.end();) {
        FxInstance* instance = *it;
        if (!IsObjectOrAttachment(instance->m_hParent, object, attachments, count)) {
            ++it;
            continue;
        }
        for (FxKeyNode& node : instance->m_Keys)
            node.m_pEffect->m_hCamera = camera;
        UpdateInstance(instance, eye, dt);
        if (instance->m_Keys.empty()) {
            it = m_Active.erase(it);
            ReleaseInstance(instance);
        } else {
            ++it;
        }
    }
}

void CFxInstanceMgr::CollectFxOfObject(HOBJECT object, std::vector<FxInstance*>* instances,
                                       std::vector<HOBJECT>& objects)
{
    RegisterCreateTarget();
    if (!object)
        return;
    HOBJECT attachments[kMaxObjectAttachments];
    const uint32_t count = GetObjectAttachments(object, attachments);
    for (FxInstance* instance : m_Active) {
        if (!IsObjectOrAttachment(instance->m_hParent, object, attachments, count))
            continue;
        // From here on UpdateClientFX and RenderClientFX pass this instance over, so the caller
        // has to update and render it.
        instance->m_bRenderedByOwner = 1;
        if (instances)
            instances->push_back(instance);
        for (FxKeyNode& node : instance->m_Keys)
            if (node.m_pEffect->m_hObject && !node.m_pEffect->IsState(FX_STATE_ENDING))
                objects.push_back(node.m_pEffect->m_hObject);
    }
    objects.insert(objects.end(), attachments, attachments + count);
    // Only neighbouring repeats fall out and the order is kept: A, A, B becomes A, B.
    if (instances)
        instances->erase(std::unique(instances->begin(), instances->end()), instances->end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

void CFxInstanceMgr::RenderInstance(FxInstance* instance, HOBJECT camera)
{
    if (!instance || instance->m_bSuspended)
        return;
    for (FxKeyNode& node : instance->m_Keys) {
        node.m_pEffect->m_hCamera = camera;
        node.m_pEffect->Render();
    }
}

// ---------------------------------------------------------------------------
// Stopping and releasing
// ---------------------------------------------------------------------------

bool CFxInstanceMgr::IsActive(const FxInstance* instance) const
{
    return std::find(m_Active.begin(), m_Active.end(), instance) != m_Active.end();
}

// Ends an instance of the active list, but leaves it in the list and in the pool; the next update
// releases it once its keys are gone. A smooth end needs the caller's wish, the instance's own
// setting and a client.
void CFxInstanceMgr::ShutdownInstance(FxInstance* instance, bool smooth)
{
    RegisterCreateTarget();
    if (!instance || !IsActive(instance))
        return;
    instance->m_bShutdown = 1;
    HOBJECT anchor = nullptr;
    if (smooth && instance->m_bSmoothShutdown && m_pClient) {
        ObjectCreateStruct create;
        InitCreateRecord(&create);
        create.m_ObjectType = OT_NORMAL;
        create.m_Pos = instance->m_vPos;
        create.m_Rotation = instance->m_rRot;
        if (instance->m_hParent) {
            m_pClient->GetObjectPos(instance->m_hParent, &create.m_Pos);
            m_pClient->GetObjectRotation(instance->m_hParent, &create.m_Rotation);
        }
        // An object of its own holds the place of the parent, so the fading effects stay where
        // they were even if the parent moves or vanishes.
        anchor = m_pClient->CreateObject(&create);
        ReleaseCreateRecord(&create);
        // TestVisibility takes the started state from the parent; without this flag on the new one
        // a looping instance would be suspended instead of fading out.
        if (anchor && g_pLTCommon)
            g_pLTCommon->SetObjectFlags(anchor, kFlagSetUser, kUserStarted, kUserStarted);
    }
    if (anchor) {
        instance->m_hAnchor = anchor;
        instance->m_hParent = anchor;
        for (auto node = instance->m_Keys.begin(); node != instance->m_Keys.end();) {
            const auto current = node++;
            FxEffectObject* effect = current->m_pEffect;
            bool keep = false;
            if (effect->IsState(FX_STATE_ACTIVE)) {
                effect->SetState(FX_STATE_ENDING);
                effect->m_hParent = anchor;
                // An effect stays only if it was active, has something left to play and allows a
                // smooth end. Keys that had not started are removed now.
                keep = !effect->IsFinished() && instance->m_bSmoothShutdown && current->m_pKey->m_bSmoothShutDown;
            }
            if (!keep)
                RemoveKey(instance, current);
        }
        return;
    }
    // Reached without a smooth end, or when the object could not be created. Clearing the parent
    // keeps later searches by parent from finding the emptied instance.
    instance->m_hParent = nullptr;
    while (!instance->m_Keys.empty())
        RemoveKey(instance, instance->m_Keys.begin());
}

// Undoes everything that refers to the instance before its slot goes back: the holder's link, the
// effects, the anchor object and the loop names. Give must come last, because it wipes these
// fields. Taking the instance out of m_Active or m_Pending is left to the caller.
void CFxInstanceMgr::ReleaseInstance(FxInstance* instance)
{
    if (instance->m_pLink)
        instance->m_pLink->Release();
    while (!instance->m_Keys.empty())
        RemoveKey(instance, instance->m_Keys.begin());
    if (instance->m_hAnchor && g_pReleaseClient)
        g_pReleaseClient->RemoveObject(instance->m_hAnchor);
    instance->m_hAnchor = nullptr;
    DropLoopNames(instance);
    if (g_pPool)
        g_pPool->Give(instance);
}

void CFxInstanceMgr::DropLoopNames(const FxInstance* instance)
{
    // The map is ordered by name and not by instance, so the whole of it is searched.
    for (auto it = m_LoopNames.begin(); it != m_LoopNames.end();)
        it = it->second == instance ? m_LoopNames.erase(it) : std::next(it);
}

void CFxInstanceMgr::StopFx(const char* name, HOBJECT parent, bool smooth)
{
    if (!name)
        return;
    // Walks a copy, so a change to the list during a shutdown cannot disturb the loop. The name
    // must match the group's in case as well.
    for (std::list<FxInstance*>* list : {&m_Active, &m_Pending})
        for (FxInstance* instance : std::vector<FxInstance*>(list->begin(), list->end()))
            if (instance->m_hParent == parent && instance->m_pGroup && std::strcmp(instance->m_pGroup->m_szName, name) == 0)
                ShutdownInstance(instance, smooth);
}

// Builds the map's key: "Spark" with the suffix "hand" gives "SPARK_HAND", and without a suffix
// "SPARK". Upper case makes the lookup blind to ASCII case.
std::string CFxInstanceMgr::LoopName(const char* name, const char* suffix)
{
    std::string loop = name ? name : "";
    if (suffix && *suffix)
        loop += std::string("_") + suffix;
    for (char& c : loop)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return loop;
}

FxInstance* CFxInstanceMgr::FindLoopFx(const char* name, const char* suffix, HOBJECT parent) const
{
    // The same name may loop on several objects at once, so the parent picks the right one among
    // equal keys.
    const auto range = m_LoopNames.equal_range(LoopName(name, suffix));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->m_hParent == parent)
            return it->second;
    return nullptr;
}

void CFxInstanceMgr::RegisterLoopFx(FxInstance* instance, const char* suffix)
{
    if (instance && instance->m_pGroup)
        m_LoopNames.emplace(LoopName(instance->m_pGroup->m_szName, suffix), instance);
}

void CFxInstanceMgr::RemoveLoopFx(const char* name, HOBJECT parent, const char* suffix, bool smooth)
{
    const auto range = m_LoopNames.equal_range(LoopName(name, suffix));
    std::vector<FxInstance*> stopped;
    for (auto it = range.first; it != range.second;) {
        if (it->second->m_hParent == parent) {
            stopped.push_back(it->second);
            it = m_LoopNames.erase(it);
        } else {
            ++it;
        }
    }
    // An instance rendered by its owner is cut off without a fade: a smooth end would move it to a
    // new parent, where UpdateFxOfObject no longer finds it, while UpdateClientFX skips it because
    // of its mark.
    for (FxInstance* instance : stopped)
        ShutdownInstance(instance, smooth && !instance->m_bRenderedByOwner);
}

void CFxInstanceMgr::StopLoopInstance(FxInstance* instance, bool smooth)
{
    ShutdownInstance(instance, smooth);
    // The name is freed at once, even if the instance still fades, so a new loop of that name can
    // start on the object.
    DropLoopNames(instance);
}

void CFxInstanceMgr::RemoveFxOfObject(HOBJECT object)
{
    if (!object)
        return;
    for (std::list<FxInstance*>* list : {&m_Active, &m_Pending})
        for (FxInstance* instance : std::vector<FxInstance*>(list->begin(), list->end())) {
            if (instance->m_hParent != object)
                continue;
            // A loop also gives up its name; otherwise it would be found as still playing until
            // the next update releases it.
            if (instance->m_bLoop)
                StopLoopInstance(instance, false);
            else
                ShutdownInstance(instance, false);
        }
}

void CFxInstanceMgr::SetKeyPositions(FxInstance* instance, const LTVector& position, const LTVector& second)
{
    if (!instance)
        return;
    for (FxKeyNode& node : instance->m_Keys) {
        uint32_t flags = 0;
        if (instance->m_bScreenSpace && node.m_pEffect->m_hObject && g_pLTCommon)
            g_pLTCommon->GetObjectFlags(node.m_pEffect->m_hObject, kFlagSetObject, &flags);
        // Flag 0x40 on the effect's object selects the second position. Outside screen space the
        // flags are not read, and the first position is used.
        node.m_pEffect->m_vScreenPos = (flags & 0x40) ? second : position;
    }
}

// Instances still pending are kept and join at the next update; ReleaseAll takes them too.
void CFxInstanceMgr::ClearAll()
{
    for (FxInstance* instance : m_Active)
        ReleaseInstance(instance);
    m_Active.clear();
    m_LoopNames.clear();
}

// Must run before the database is unloaded, since both lists hold instances that point into its
// groups.
void CFxInstanceMgr::ReleaseAll()
{
    for (std::list<FxInstance*>* list : {&m_Active, &m_Pending}) {
        for (FxInstance* instance : *list)
            ReleaseInstance(instance);
        list->clear();
    }
    m_LoopNames.clear();
}

// ---------------------------------------------------------------------------
// Effect messages
// ---------------------------------------------------------------------------

bool CFxInstanceMgr::FartherThanView(HOBJECT object, const LTVector& position) const
{
    // Without a client or a camera nothing counts as too far, so the effect is created.
    if (!m_pClient || !m_hCamera)
        return false;
    LTVector camera, at = position;
    m_pClient->GetObjectPos(m_hCamera, &camera);
    // The object's present place takes precedence over the position given.
    if (object)
        m_pClient->GetObjectPos(object, &at);
    return DistanceSquared(camera, at) > m_fViewDistance;
}

void CFxInstanceMgr::OnEffectMessage(HOBJECT object, IMessageReader* message)
{
    if (!message)
        return;
    OnEffectMessageId(uint8_t(message->ReadBits(8)), object, message);
}

// Handles one effect message whose id has already been read. Each read moves on in the message, so
// the order and the widths of the reads are the message's layout and must match its writer. An
// unknown id is ignored.
void CFxInstanceMgr::OnEffectMessageId(uint8_t id, HOBJECT object, IMessageReader* message)
{
    if (!message)
        return;
    char name[256] = {};
    switch (id) {
    case 100: {
        ReadText(message, name, sizeof(name));
        FxCreateRecord record = MakeFxCreateRecord(name, message->ReadBits(32), LTVector(),
                                                   LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
        if (message->ReadBits(8)) {
            record.m_hTarget = message->ReadObject();
            record.m_vTargetPos = ReadVector(message);
            record.m_bUseTargetData = 1;
        }
        record.m_hParent = object;
        if (object && m_pClient) {
            m_pClient->GetObjectPos(object, &record.m_vPos);
            m_pClient->GetObjectRotation(object, &record.m_rRot);
        }
        // False only if there is a parent, it is not marked as started, and the effect does not
        // ask to keep running. Such a loop waits suspended until the flag appears on the parent.
        const bool started =
            !(object && !(UserFlags(object) & kUserStarted) && !(record.m_dwFlags & FxCreateRecord::kKeepRunning));
        const bool loop = (record.m_dwFlags & FxCreateRecord::kLoop) != 0;
        if (loop && FindLoopFx(record.m_szFxName, "", object)) {
            if (m_pClient)
                m_pClient->PrintToConsole("FindLoopFx duplicate name = %s", record.m_szFxName);
            return;
        }
        // A single effect out of range is not created at all. A loop is, because TestVisibility
        // can hold it back and let it go when the camera comes near.
        if (!loop && !(record.m_dwFlags & FxCreateRecord::kScreenSpace) && FartherThanView(object, record.m_vPos))
            return;
        if (FxInstance* instance = Create(record, started, false); instance && loop)
            RegisterLoopFx(instance, "");
        break;
    }
    case 101: {
        ReadText(message, name, sizeof(name));
        const uint32_t flags = message->ReadBits(32);
        const LTVector position = ReadVector(message);
        const LTRotation rotation = ReadRotation(message);
        const bool useObject = message->ReadBits(1) != 0;
        HOBJECT target = message->ReadObject();
        FxCreateRecord record = MakeFxCreateRecord(name, flags, position, rotation);
        if (message->ReadBits(8)) {
            record.m_hTarget = message->ReadObject();
            record.m_vTargetPos = ReadVector(message);
            record.m_bUseTargetData = 1;
        }
        char node[80] = {};
        if (message->ReadBits(8)) {
            ReadText(message, node, sizeof(node));
            record.m_NodeValues[0] = message->ReadBits(32);
            record.m_NodeValues[1] = message->ReadBits(32);
        }
        // The message names an object that could not be resolved here, so there is nothing to
        // attach to.
        if (useObject && !target)
            return;
        record.m_hParent = target;
        const bool loop = (flags & FxCreateRecord::kLoop) != 0;
        if (loop && FindLoopFx(name, node, target))
            return;
        if (!loop && !(flags & FxCreateRecord::kScreenSpace) && FartherThanView(target, position))
            return;
        if (!node[0]) {
            if (FxInstance* instance = Create(record, true, false); instance && loop)
                RegisterLoopFx(instance, node);
            break;
        }
        // A request for model nodes plays, looping, on each effect node of
        // the object whose name holds the text.
        record.m_dwFlags |= FxCreateRecord::kLoop;
        ForEachModelNode(target, [&](const char* nodeName, const LTransform& place) {
            char upper[32];
            FormatToBufferA(upper, sizeof(upper), "%s", nodeName);
            ToUpperAscii(upper);
            const float mark = place.m_Scale.z;
            // The node's name was raised to upper case but the request's text was not: "fx_hand"
            // matches "HAND" but not "hand".
            if ((mark != 5.0f && mark != 6.0f) || !std::strstr(upper, node))
                return;
            FormatToBufferA(record.m_szNodeName, sizeof(record.m_szNodeName), "%s", nodeName);
            // All nodes found are registered under the request's text and not their own names, so
            // one removal with that text ends them together.
            if (FxInstance* instance = Create(record, true, false))
                RegisterLoopFx(instance, node);
        });
        break;
    }
    case 103: {
        HOBJECT target = message->ReadObject();
        ReadText(message, name, sizeof(name));
        char node[256] = {};
        ReadText(message, node, sizeof(node));
        FxCreateRecord record = MakeFxCreateRecord(name, FxCreateRecord::kLoop | 0x200, LTVector(),
                                                   LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
        record.m_hParent = target;
        if (target && m_pClient) {
            m_pClient->GetObjectPos(target, &record.m_vPos);
            m_pClient->GetObjectRotation(target, &record.m_rRot);
        }
        const bool started = !(target && !(UserFlags(target) & kUserStarted));
        ForEachModelNode(target, [&](const char* nodeName, const LTransform&) {
            // Here the text is compared in its own case, and each node registers under its full
            // name. A repeated request thus adds loops only on nodes that lack one.
            if (!std::strstr(nodeName, node) || FindLoopFx(name, nodeName, target))
                return;
            FormatToBufferA(record.m_szNodeName, sizeof(record.m_szNodeName), "%s", nodeName);
            if (FxInstance* instance = Create(record, started, false))
                RegisterLoopFx(instance, nodeName);
        });
        break;
    }
    case 104: {
        HOBJECT target = message->ReadObject();
        ReadText(message, name, sizeof(name));
        char node[256] = {};
        ReadText(message, node, sizeof(node));
        ForEachModelNode(target, [&](const char* nodeName, const LTransform&) {
            // StopFx goes by name and parent and not by node. The first matching node therefore
            // ends all active instances of that name on the object, and further matches find none.
            if (std::strstr(nodeName, node))
                StopFx(name, target, false);
        });
        break;
    }
    case 102: {
        ReadText(message, name, sizeof(name));
        HOBJECT target = message->ReadObject();
        char node[80] = {};
        if (message->ReadBits(8))
            ReadText(message, node, sizeof(node));
        const bool smooth = message->ReadBits(32) != 0;
        // Loops registered under this name and node go first. They have lost this parent by then,
        // so StopFx does not strike them again but ends what else of that name plays on the
        // object.
        RemoveLoopFx(name, target, node, smooth);
        StopFx(name, target, smooth);
        break;
    }
    default:
        break;
    }
}
