// NPC looks: template models with their planned children and effects, guild
// buildings by level, and window NPC records.
#include "NpcComponents.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "WorldPoints.h"
#include "WorldRecords.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Puts an NPC's look on its owner object and keeps track of what was put there. Refresh finds the
// owner's appear record and template by id, ApplyNpcRecord swaps the model and fills two pending
// lists, and later Build calls work those lists off one entry at a time. The lists, the shown
// model id, the template id and the effect name sit in m_Data, which TearDown empties so that the
// next look starts from nothing. The guild building variant chooses its model through an installed
// source function, and the window variant adds a lookup through the window's own entry.
constexpr uint32_t kUserFlagModelReady = 256;
GuildBuildingSource g_GuildBuildingSource = nullptr;

const Attachment* FindAttachmentRecord(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetAttachment(id) : nullptr;
}

// A creation record that is released on every way out.
struct ScopedCreateRecord {
    // Init and release are tied to the scope because the model functions below leave early when
    // the engine refuses the file names. Copying is deleted since two copies would release the
    // same record twice.
    ScopedCreateRecord() { InitCreateRecord(&m_Record); }
    ~ScopedCreateRecord() { ReleaseCreateRecord(&m_Record); }
    ScopedCreateRecord(const ScopedCreateRecord&) = delete;
    ScopedCreateRecord& operator=(const ScopedCreateRecord&) = delete;
    ObjectCreateStruct m_Record;
};

// The user dimensions of the object's current animation.
LTVector CurrentAnimationDims(HOBJECT handle)
{
    // Stays zero when an engine interface is missing, so callers then work with a zero box.
    LTVector dims(0.0f, 0.0f, 0.0f);
    if (g_pLTCommon && g_pLTServer)
        g_pLTCommon->GetModelAnimUserDims(handle, &dims, g_pLTServer->GetObjectAnimation(handle));
    return dims;
}

void SetDims(HOBJECT handle, const LTVector& dims)
{
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectDims(handle, &dims, 0);
}

} // namespace

void SetGuildBuildingSource(GuildBuildingSource source)
{
    g_GuildBuildingSource = source;
}

GuildBuildingSource GetGuildBuildingSource()
{
    return g_GuildBuildingSource;
}

// --- CNpcComponent ----------------------------------------------------------------

const NpcInfoEntry* CNpcComponent::GetNpcRecord(uint32_t idLow, uint32_t idHigh)
{
    // The shift binds tighter than the or, so the high word lands above the low one: high 1 and
    // low 2 give 4294967298.
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(uint64_t(idHigh) << 32 | idLow) : nullptr;
}

// Both outputs are set only once the owner and the data template exist; on the early return they
// keep what the caller put in, which is why callers start them at null. The record is fetched
// through the virtual GetNpcRecord, so a derived component can supply another source.
bool CNpcComponent::FindOwnerRecord(const NpcInfoEntry*& record, const NpcTemplate*& npcTemplate)
{
    if (!m_pOwner || !g_pDataTemplate)
        return false;
    const uint64_t id = m_pOwner->GetObjectId();
    record = GetNpcRecord(uint32_t(id), uint32_t(id >> 32));
    npcTemplate = record ? g_pDataTemplate->GetNpcTemplate(record->nTemplateId) : nullptr;
    return record && npcTemplate;
}

void CNpcComponent::Refresh()
{
    const NpcInfoEntry* record = nullptr;
    const NpcTemplate* npcTemplate = nullptr;
    if (FindOwnerRecord(record, npcTemplate))
        ApplyNpcRecord(*record, *npcTemplate);
}

void CNpcComponent::ApplyNpcRecord(const NpcInfoEntry& record, const NpcTemplate& npcTemplate)
{
    const uint32_t modelId = uint32_t(npcTemplate.iAttachId);
    // Either match ends the call: the same template again, or another template that uses the model
    // already shown. A repeated Refresh therefore does not reload the model or restart its effect.
    if (m_Data.m_nTemplateId == npcTemplate.nTemplateId || m_Data.GetModelId() == modelId)
        return;
    // The model must go first, because ApplyNpcModel calls TearDown, which empties the pending
    // lists and zeroes both ids. Planning or storing the ids earlier would lose them.
    ApplyNpcModel(record, npcTemplate);
    PlanChildren(modelId);
    QueueEffect(modelId);
    m_Data.SetModelId(modelId);
    m_Data.m_nTemplateId = npcTemplate.nTemplateId;
}

int32_t CNpcComponent::ApplyNpcModel(const NpcInfoEntry& record, const NpcTemplate& npcTemplate)
{
    (void)record;
    const Attachment* attachment = FindAttachmentRecord(uint32_t(npcTemplate.iAttachId));
    if (!attachment || !m_pOwner || !g_pLTCommon)
        return 0;
    TearDown();
    const float rate = npcTemplate.fModelRate;
    ScopedCreateRecord create;
    // The record starts from the owner's present model values, and the attachment's values are
    // filled in over them afterwards.
    if (g_pLTModel)
        g_pLTModel->ApplyModelRecord(m_hOwner, &create.m_Record);
    create.m_Record.m_Scale = LTVector(create.m_Record.m_Scale.x * rate, create.m_Record.m_Scale.y * rate,
                                       create.m_Record.m_Scale.z * rate);
    FillCreateInfoFromAttachment(&create.m_Record, *attachment);
    if (g_pLTCommon->SetObjectFilenames(m_hOwner, &create.m_Record) != LT_OK)
        return 0;
    // The state animation is restarted on the new model before the dims are read, since
    // CurrentAnimationDims asks for the animation playing at that moment.
    m_pOwner->RefreshStateAnimation();
    m_pOwner->SetRequestedRenderStyles(create.m_Record.m_RenderStyleNames[0], create.m_Record.m_RenderStyleNames[1]);
    LTVector dims = CurrentAnimationDims(m_hOwner);
    // The animation's dims do not include the model rate, so they are scaled here: at rate 1.5 a
    // box of 10, 40, 10 becomes 15, 60, 15.
    dims = LTVector(dims.x * rate, dims.y * rate, dims.z * rate);
    SetDims(m_hOwner, dims);
    LTVector position;
    m_pOwner->GetPosition(position);
    // Grounding comes after the resize because it works with the scaled dims.
    MoveObjectToGround(m_hOwner, position, dims);
    g_pLTCommon->SetObjectFlags(m_hOwner, OFT_User, kUserFlagModelReady, kUserFlagModelReady);
    return 1;
}

void CNpcComponent::PlanChildren(uint32_t modelId)
{
    // Children that already stand stay as they are.
    if (!m_Data.m_Children.empty())
        return;
    const Attachment* attachment = FindAttachmentRecord(modelId);
    if (!attachment)
        return;
    const std::string list = RecordText(attachment->szChildID);
    if (list.empty())
        return;
    std::set<uint32_t> wanted;
    // The set drops repeated ids and sorts them. A list naming 7, 3 and 7 leaves 3 and 7 pending,
    // and Build attaches 7 first.
    ParseIdList(list.c_str(), wanted);
    if (wanted.empty())
        return;
    // No child stands yet, so every wanted id is pending, in ascending order
    // (Build takes them from the back).
    m_Data.m_PendingChildren.assign(wanted.begin(), wanted.end());
}

void CNpcComponent::QueueEffect(uint32_t modelId)
{
    // An id already waiting is not queued twice; an effect that has left the queue can be queued
    // again.
    if (std::find(m_Data.m_PendingEffects.begin(), m_Data.m_PendingEffects.end(), modelId) ==
        m_Data.m_PendingEffects.end())
        m_Data.m_PendingEffects.push_back(modelId);
}

// Children come before effects: the effect queue is touched only when no child is pending. With
// two children and one effect, three calls finish the look, and further calls still answer 1
// without doing anything.
int32_t CNpcComponent::Build()
{
    const NpcInfoEntry* record = nullptr;
    const NpcTemplate* npcTemplate = nullptr;
    if (!FindOwnerRecord(record, npcTemplate))
        return 0;
    if (!m_Data.m_PendingChildren.empty()) {
        const uint32_t id = m_Data.m_PendingChildren.back();
        // The id leaves the list before the attach, so it is tried once and cannot hold up the
        // entries behind it.
        m_Data.m_PendingChildren.pop_back();
        AttachChild(m_pOwner, m_hOwner, m_Data.m_Children, id);
    } else if (!m_Data.m_PendingEffects.empty()) {
        const uint32_t id = m_Data.m_PendingEffects.back();
        m_Data.m_PendingEffects.pop_back();
        const Attachment* attachment = FindAttachmentRecord(id);
        const std::string effect = attachment ? RecordText(attachment->szSpecialFx) : std::string();
        // The comparison keeps an effect that is already running from being started a second time.
        // An id without an attachment record is simply used up.
        if (attachment && effect != m_Data.m_EffectName) {
            m_Data.m_EffectName = effect;
            PlayClientFXSimple(effect.c_str(), m_hOwner, nullptr, 1);
        }
    }
    return 1;
}

void CNpcComponent::TearDown()
{
    // Detaching never erases while the set is walked.
    for (uint32_t id : m_Data.m_Children)
        DetachChild(m_hOwner, m_Data.m_Children, id, false);
    // Zeroed ids tell ApplyNpcRecord that nothing is shown, so the same template can be applied
    // again after a teardown.
    m_Data.m_nTemplateId = 0;
    m_Data.SetModelId(0);
    m_Data.m_Children.clear();
    // Swapping with an empty vector also gives the memory back, which clear would not promise.
    std::vector<uint32_t>().swap(m_Data.m_PendingChildren);
    std::vector<uint32_t>().swap(m_Data.m_PendingEffects);
    if (!m_Data.m_EffectName.empty()) {
        // The stop message needs the effect's name, so the name is cleared only after it is sent.
        SendObjectFxMessage(m_Data.m_EffectName.c_str(), m_hOwner, nullptr, 1);
        m_Data.m_EffectName.clear();
    }
}

void CNpcComponent::NotifyOwnerChanged()
{
    TComponentBase::NotifyOwnerChanged();
    TearDown();
}

int32_t CNpcComponent::GetEquipType()
{
    const Attachment* attachment = m_Data.GetModelId() ? FindAttachmentRecord(m_Data.GetModelId()) : nullptr;
    return attachment ? attachment->nEquipType : 0;
}

// --- CGBNpcComponent ------------------------------------------------------------------

uint32_t CGBNpcComponent::GetBuildingModelId(const NpcInfoEntry& record)
{
    const NpcTemplate* npcTemplate = g_pDataTemplate ? g_pDataTemplate->GetNpcTemplate(record.nTemplateId) : nullptr;
    // The template's model is the fallback and stays in place when the source is not installed,
    // knows no building, or names a level without a row. With template model 500 and a level row
    // of 730 the answer is 730; without the row it is 500.
    uint32_t modelId = npcTemplate ? uint32_t(npcTemplate->iAttachId) : 0;
    GuildBuildingLevelKey key;
    if (g_pDataTemplate && g_GuildBuildingSource && g_GuildBuildingSource(uint32_t(record.nOwnerId), record.nBuildingId, key)) {
        const GuildBuildingLevel* level = g_pDataTemplate->GetGuildBuildingLevel(key.nBuildingId, key.iLevel);
        if (level)
            modelId = uint32_t(level->iAttachId);
    }
    return modelId;
}

void CGBNpcComponent::ApplyNpcRecord(const NpcInfoEntry& record, const NpcTemplate& npcTemplate)
{
    const uint32_t buildingModel = GetBuildingModelId(record);
    // Only the resolved building model is compared, not the template id. A level change can swap
    // the model while the template stays the same, and a template test would miss it.
    if (m_Data.GetModelId() == buildingModel)
        return;
    const uint32_t templateModel = uint32_t(npcTemplate.iAttachId);
    ApplyNpcModel(record, npcTemplate);
    PlanChildren(templateModel);
    QueueEffect(templateModel);
    m_Data.SetModelId(buildingModel);
    m_Data.m_nTemplateId = npcTemplate.nTemplateId;
}

int32_t CGBNpcComponent::ApplyNpcModel(const NpcInfoEntry& record, const NpcTemplate& npcTemplate)
{
    // The model is resolved from the record again here, so the result follows the building level
    // and not the template's iAttachId alone.
    const Attachment* attachment = FindAttachmentRecord(GetBuildingModelId(record));
    if (!attachment || !m_pOwner || !g_pLTCommon)
        return 0;
    const float rate = npcTemplate.fModelRate;
    ScopedCreateRecord create;
    if (g_pLTModel)
        g_pLTModel->ApplyModelRecord(m_hOwner, &create.m_Record);
    // The scale is set to the rate outright, where the plain NPC multiplies the scale already in
    // the record.
    create.m_Record.m_Scale = LTVector(rate, rate, rate);
    FillCreateInfoFromAttachment(&create.m_Record, *attachment);
    if (g_pLTCommon->SetObjectFilenames(m_hOwner, &create.m_Record) != LT_OK)
        return 0;
    m_pOwner->SetRequestedRenderStyles(create.m_Record.m_RenderStyleNames[0], create.m_Record.m_RenderStyleNames[1]);
    LTVector dims = CurrentAnimationDims(m_hOwner);
    dims = LTVector(dims.x * rate, dims.y * rate, dims.z * rate);
    SetDims(m_hOwner, dims);
    const LTVector& made = create.m_Record.m_Pos;
    // A created position within one unit of the origin counts as not set, and the appear record's
    // position is used instead. A length of 0.5 takes the record's position, a length of 30 keeps
    // the created one.
    const LTVector position = std::sqrt(made.x * made.x + made.y * made.y + made.z * made.z) > 1.0f
                                  ? made
                                  : LTVector(record.fPosX, record.fPosY,
                                             record.fPosZ);
    MoveObjectToGround(m_hOwner, position, dims);
    return 1;
}

// --- CGuiNpcComponent ------------------------------------------------------------------

const NpcInfoEntry* CGuiNpcComponent::GetGuiNpcRecord(CGameObjectBase* object)
{
    if (!object || !g_pServerObjectMgr)
        return nullptr;
    // Two lookups are needed: the window object's id finds its entry, and the object id stored in
    // that entry finds the NPC's appear record.
    GuiNpcEntry* entry = g_pServerObjectMgr->FindGuiNpcEntry(object->GetObjectId());
    if (!entry || !entry->pData)
        return nullptr;
    return g_pServerObjectMgr->GetNpcData(entry->pData->nObjectId);
}
