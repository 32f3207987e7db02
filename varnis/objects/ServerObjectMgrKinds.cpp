// The server object manager's simpler kinds: dropped items, active models,
// horses, talismans, attachments and the GUI model objects, their engine
// objects and their entries.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "ClientNotify.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "InlMsg.h"
#include "ActiveModel.h"
#include "Attachment.h"
#include "GuiNpc.h"
#include "GuiPlayer.h"
#include "Horse.h"
#include "SceneItem.h"
#include "Trump.h"
#include "ServerObjectMgr.h"
#include "ServerObjectMgrTables.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltserver.h"

using objmgr::FindIn;
using objmgr::HandleOf;

namespace {

// Bits of the console variable DebugCreate, each of which stops one kind from being created. They
// combine: 12 (4 + 8) stops both horses and trumps, while attachments still appear.
constexpr int32_t kDebugCreateNoHorses = 4;
constexpr int32_t kDebugCreateNoTrumps = 8;
constexpr int32_t kDebugCreateNoComponentAttachments = 32;
constexpr int8_t kNpcKindPartner = 14;
constexpr uint32_t kObjectMessageRefreshValues = 104;
// Stored as nOrigin in an attachment's entry. It tells which kind of record supplied nFirstWord,
// since both kinds share one table.
constexpr uint32_t kOriginComponentRecord = 1;
constexpr uint32_t kOriginAttachmentRecord = 2;
constexpr float kHorseDropHeight = 100.0f;

// The object flags the creation steps name by kind number.
constexpr uint32_t kFlagKindFlags2 = 1;
constexpr uint32_t kFlagKindUser = 2;
// The two user flags go with kFlagKindUser and the 0x4000 bit with kFlagKindFlags2. The same
// number under the other kind would set an unrelated bit.
constexpr uint32_t kUserFlagGroundRayStop = 256;
constexpr uint32_t kUserFlagGuiModel = 0x2000;
// Used in two ways: horses carry it in m_Flags2 from creation, while trumps and attachments get it
// through SetFlags once they exist.
constexpr uint32_t kFlags2HiddenFromOthers = 0x4000;

const ObjectMgrSpecHooks& Hooks()
{
    return objmgr::Hooks();
}

// The hooks are optional. Without this one the answer is 0, so horses are made without the shadow
// bit.
uint32_t TestDisplayMode(uint32_t category)
{
    return Hooks().pTestDisplayMode ? Hooks().pTestDisplayMode(category) : 0;
}

// A missing hook counts as "not shown", so a trump then starts out invisible.
bool IsOwnerShown(uint64_t ownerId)
{
    return Hooks().pIsOwnerShown && Hooks().pIsOwnerShown(ownerId);
}

// Accepts a null record, so the result of a player lookup can be passed straight in; an unknown
// player counts as not shown.
bool IsPlayerShown(const CHAR_DATA* record)
{
    return record && Hooks().pIsPlayerShown && Hooks().pIsPlayerShown(record);
}

// Reinterprets the bits instead of converting the number: 0x42C80000 becomes 100.0f, where a cast
// would give about 1.12 billion. The memcpy keeps this within the aliasing rules.
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A quaternion for a turn about the y axis, built from half the angle in radians. Heading 0 gives
// (0, 0, 0, 1), no turn; a heading of pi gives about (0, 1, 0, 0), a half turn.
LTRotation HeadingRotation(float heading)
{
    return LTRotation(0.0f, std::sin(heading * 0.5f), 0.0f, std::cos(heading * 0.5f));
}

// Null when the data template is not loaded. The creation steps take a null record as "cannot be
// built" and stop before they touch the engine.
const Attachment* FindAttachmentRecord(int32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetAttachment(uint32_t(id)) : nullptr;
}

// A cleared creation record of object kind 1 with the given flags.
ObjectCreateStruct NewCreateRecord(uint32_t flags, uint32_t flags2)
{
    ObjectCreateStruct create{};
    create.m_ObjectType = 1;
    create.m_Flags = flags;
    create.m_Flags2 = flags2;
    // Scale and rotation need real values after the clearing: a zero scale would shrink the model
    // to nothing, and an all-zero quaternion is not a rotation.
    create.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    create.m_Rotation = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
    return create;
}

// Creates the engine object of the class and takes render styles 0 and 1
// from the record when 'styles'; null for an unknown class or a failed
// creation.
CGameObjectBase* CreateObjectOfClass(const char* className, ObjectCreateStruct& create, bool styles = true)
{
    if (!g_pLTServer)
        return nullptr;
    HCLASS objectClass = g_pLTServer->GetClass(className);
    if (!objectClass)
        return nullptr;
    auto* object = dynamic_cast<CGameObjectBase*>(g_pLTServer->CreateObject(objectClass, &create));
    // Callers that must do something before the styles are requested pass false and make this
    // request themselves, as the horse does.
    if (object && styles)
        object->SetRequestedRenderStyles(create.m_RenderStyleNames[0], create.m_RenderStyleNames[1]);
    return object;
}

// The collision box from the current animation, scaled; answers the dims
// set (zero when the model has none).
LTVector SetDimsFromAnimation(CGameObjectBase* object, float scale = 1.0f)
{
    LTVector dims;
    HOBJECT handle = object->GetHandle();
    if (!g_pLTServer || !g_pLTCommon || !g_pLTPhysics)
        return dims;
    // On failure a fresh vector is returned, so nothing half-written reaches the caller, and the
    // object's box stays as it was.
    if (g_pLTCommon->GetModelAnimUserDims(handle, &dims, g_pLTServer->GetObjectAnimation(handle)) != LT_OK)
        return LTVector();
    // The animation's dims are for the unscaled model. Dims of 10, 20, 10 at a scale of 1.5 become
    // 15, 30, 15.
    dims = LTVector(dims.x * scale, dims.y * scale, dims.z * scale);
    g_pLTPhysics->SetObjectDims(handle, &dims, 0);
    return dims;
}

// The flags are passed as both value and mask, so the named bits are turned on and the others stay
// as they are. This helper therefore cannot clear a bit.
void SetFlags(CGameObjectBase* object, uint32_t kind, uint32_t flags)
{
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(object->GetHandle(), kind, flags, flags);
}

// Sends a message whose whole body is one 32-bit code. A null object or a failed message creation
// ends it silently. Writer and reader are reference counted: each is held with AddRef while in use
// and given up with Release.
void SendObjectMessageCode(CServerObjectMgr& mgr, HOBJECT object, uint32_t code)
{
    IMessageWriter* writer = nullptr;
    if (!object || !g_pLTCommon || g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    writer->AddRef();
    writer->WriteBits(code, 32);
    if (IMessageReader* reader = writer->CreateReader()) {
        reader->AddRef();
        mgr.SendMessageToHandle(reader, object);
        reader->Release();
    }
    writer->Release();
}

} // namespace

// The removal of the objects the client is not told about.
template <class Table>
int32_t CServerObjectMgr::RemovePlain(Table& table, uint64_t id)
{
    // Works for any table whose entries offer pRef and Object(). Answers 1 when the id was known
    // and 0 when there was nothing to remove.
    auto* entry = FindIn(table, id);
    if (!entry)
        return 0;
    // The reference goes first, so that the engine's notice finds nobody.
    delete entry->pRef;
    // The handle has to be read before the erase, which destroys the entry. Without a handle the
    // engine call is skipped, but the entry still goes.
    if (HOBJECT handle = HandleOf(entry->Object()); handle && g_pLTServer)
        g_pLTServer->RemoveObject(handle);
    table.erase(id);
    return 1;
}

// --- engine objects -----------------------------------------------------------------

CGameObjectBase* CServerObjectMgr::CreateSceneItemObject(const ItemEntry& record)
{
    // The lookup runs from template id to item template to iModelNo to attachment record, and a
    // gap anywhere ends it with null. Trumps start from the same item template but follow
    // iAttachId instead.
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(record.nTemplateId) : nullptr;
    const Attachment* attachment = item ? FindAttachmentRecord(item->iModelNo) : nullptr;
    if (!attachment)
        return nullptr;
    ObjectCreateStruct create = NewCreateRecord(0x2002101, 0x208);
    create.m_Pos = LTVector(record.fStoredPos[0], record.fStoredPos[1], record.fStoredPos[2]);
    FillCreateInfoFromAttachment(&create, *attachment);
    CGameObjectBase* object = CreateObjectOfClass("CItem", create);
    if (!object)
        return nullptr;
    // The dims come before the ground move because MoveObjectToGround takes them as an argument.
    const LTVector dims = SetDimsFromAnimation(object);
    SetFlags(object, kFlagKindUser, kUserFlagGroundRayStop);
    MoveObjectToGround(object->GetHandle(), create.m_Pos, dims);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateActiveModelObject(const ModelInfoEntry& record)
{
    // Here nValue3 is the model template's id, and the template's iAttachId leads to the
    // attachment record that fills the creation data.
    const ModelTemplate* model = g_pDataTemplate ? g_pDataTemplate->GetModelTemplate(record.nValue3) : nullptr;
    const Attachment* attachment = model ? FindAttachmentRecord(model->iAttachId) : nullptr;
    if (!attachment)
        return nullptr;
    // A record whose state word is 3 makes the model without flag bit 1.
    ObjectCreateStruct create =
        NewCreateRecord(record.dwValues[0] == 3 ? 0x200A100u : 0x200A101u, model->iBlockType == 0 ? 0x208u : 0u);
    // Words 4 to 7 hold float bits, not integers: three for the position and one for the heading
    // in radians.
    create.m_Pos = LTVector(AsFloat(record.dwValues[4]), AsFloat(record.dwValues[5]), AsFloat(record.dwValues[6]));
    create.m_Rotation = HeadingRotation(AsFloat(record.dwValues[7]));
    // One rate feeds the visible scale, the collision box and SetModelRate. The three must stay
    // equal, or the box no longer fits the model: at rate 2 both double.
    const float rate = model->fModelRate;
    create.m_Scale = LTVector(rate, rate, rate);
    FillCreateInfoFromAttachment(&create, *attachment);
    CGameObjectBase* object = CreateObjectOfClass("CActiveModelObject", create);
    if (!object)
        return nullptr;
    const LTVector dims = SetDimsFromAnimation(object, rate);
    if (auto* activeModel = dynamic_cast<CActiveModelObject*>(object))
        activeModel->SetModelRate(rate);
    SetFlags(object, kFlagKindUser, kUserFlagGroundRayStop);
    MoveObjectToGround(object->GetHandle(), create.m_Pos, dims);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateHorseObject(const HorseRecord& record, uint64_t ownerId)
{
    const Attachment* attachment = FindAttachmentRecord(int32_t(record.nRideId));
    if (!attachment)
        return nullptr;
    // Ownership decides four things below: the display category (1 or 2), the engine class,
    // whether the horse is hidden from others, and whether its visibility depends on the rider's.
    const bool own = IsOwnId(ownerId);
    uint32_t flags = 0xEA000;
    if (TestDisplayMode(own ? 1 : 2))
        flags |= 2; // the shadow bit
    // For another player's horse the second flag word comes to 0x208 | 0x4000 = 0x4208.
    ObjectCreateStruct create = NewCreateRecord(flags, own ? 0x208u : 0x208u | kFlags2HiddenFromOthers);
    // Made above the rider, then dropped onto the ground below.
    create.m_Pos = LTVector(record.fPosition[0], record.fPosition[1] + kHorseDropHeight, record.fPosition[2]);
    // The stored rotation is already a quaternion, so it is copied as it is and not built from a
    // heading.
    create.m_Rotation =
        LTRotation(record.fRotation[0], record.fRotation[1], record.fRotation[2], record.fRotation[3]);
    FillCreateInfoFromAttachment(&create, *attachment);
    // The styles are held back here, so that visibility is settled before they are requested.
    CGameObjectBase* object =
        CreateObjectOfClass(own ? "CServerPlayerHorse" : "COtherPlayerHorse", create, /*styles=*/false);
    if (!object)
        return nullptr;
    // The main player's own horse skips the lookup and is visible at once. For others, a rider
    // without a record leaves the horse hidden.
    object->SetVisible(own || IsPlayerShown(GetOtherPlayerCharData(ownerId)));
    object->SetRequestedRenderStyles(create.m_RenderStyleNames[0], create.m_RenderStyleNames[1]);
    const LTVector dims = SetDimsFromAnimation(object);
    SetFlags(object, kFlagKindUser, kUserFlagGroundRayStop);
    // The ground move starts from the raised point: a recorded y of 50 means creation at y 150 and
    // a drop from there.
    MoveObjectToGround(object->GetHandle(), create.m_Pos, dims);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateTrumpObject(uint32_t templateId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    const Attachment* attachment = item ? FindAttachmentRecord(item->iAttachId) : nullptr;
    if (!attachment)
        return nullptr;
    // No position is set and no ground move follows, unlike for items and horses. Owner,
    // visibility and the hidden flag are left to AddTrump.
    ObjectCreateStruct create = NewCreateRecord(1, 0);
    FillCreateInfoFromAttachment(&create, *attachment);
    CGameObjectBase* object = CreateObjectOfClass("CTrump", create);
    if (!object)
        return nullptr;
    SetDimsFromAnimation(object);
    SetFlags(object, kFlagKindUser, kUserFlagGroundRayStop);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateGuiPlayerObject(const CHAR_DATA& record, int32_t viewMode)
{
    (void)record; // the record dresses the model later, through its entry
    ObjectCreateStruct create = NewCreateRecord(1, 0);
    // Each GUI player starts from this same body and these styles, whatever its record says.
    // AddGuiPlayer calls RefreshAppearance once the entry holds the record.
    CopyCreateName(create.m_Filename, "MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_.LTB");
    CopyCreateName(create.m_RenderStyleNames[0], "RS\\SKINMESH.LTB");
    CopyCreateName(create.m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    CGameObjectBase* object = CreateObjectOfClass("CGuiPlayer", create);
    if (!object)
        return nullptr;
    SetFlags(object, kFlagKindUser, kUserFlagGuiModel);
    SetDimsFromAnimation(object);
    // The view mode is set here, so it is in place before AddGuiPlayer refreshes the appearance.
    if (auto* guiPlayer = dynamic_cast<CGuiPlayer*>(object))
        guiPlayer->SetViewMode(viewMode);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateGuiNpcObject(const NpcInfoEntry& record)
{
    const NpcTemplate* npc = g_pDataTemplate ? g_pDataTemplate->GetNpcTemplate(record.nTemplateId) : nullptr;
    const Attachment* attachment = npc ? FindAttachmentRecord(npc->iAttachId) : nullptr;
    if (!attachment)
        return nullptr;
    ObjectCreateStruct create = NewCreateRecord(1, 0);
    FillCreateInfoFromAttachment(&create, *attachment);
    // Kind 14 selects the partner class; the other kinds get the plain one. The model and its dims
    // are found the same way for both.
    const bool partner = int8_t(record.byKind) == kNpcKindPartner;
    CGameObjectBase* object = CreateObjectOfClass(partner ? "CGuiNpcPartner" : "CGuiNpc", create);
    if (!object)
        return nullptr;
    SetDimsFromAnimation(object);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateAttachmentObject(const ComponentRecord& record)
{
    // This bit stops only attachments built from component records; CreateAttachmentFromModel does
    // not test it. The null goes through RegisterAttachment, which then adds no entry.
    if (GetConsoleVariableInt("DebugCreate") & kDebugCreateNoComponentAttachments)
        return nullptr;
    ObjectCreateStruct create = NewCreateRecord(1, 0);
    FillCreateInfoFromComponent(&create, record);
    CGameObjectBase* object = CreateObjectOfClass("CAttachment", create);
    if (!object)
        return nullptr;
    SetDimsFromAnimation(object);
    SetFlags(object, kFlagKindUser, kUserFlagGroundRayStop);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateAttachmentFromModel(const Attachment& record)
{
    // Differs from the component path in its flag word and in not setting the ground ray user
    // flag.
    ObjectCreateStruct create = NewCreateRecord(0x1000001, 0);
    FillCreateInfoFromAttachment(&create, record);
    CGameObjectBase* object = CreateObjectOfClass("CAttachment", create);
    if (object)
        SetDimsFromAnimation(object);
    return object;
}

// --- dropped items and active models ----------------------------------------------

CGameObjectBase* CServerObjectMgr::AddSceneItem(uint64_t id, const ItemEntry& record,
                                                const std::vector<uint32_t>& owners)
{
    // Tested before the lookup, so during auto flight even a known item is neither updated nor
    // returned.
    if (IsMainPlayerInAutoFlight())
        return nullptr;
    if (SceneItemRecord* entry = FindIn(m_pTables->m_SceneItems, id)) {
        // A known id is updated in place. The view points at these two members, so it shows the
        // new values without being rebuilt, and the engine object is kept.
        entry->data = record;
        entry->owners = owners;
        return entry->Object();
    }
    CGameObjectBase* object = CreateSceneItemObject(record);
    if (!object)
        return nullptr;
    SceneItemRecord& entry = m_pTables->m_SceneItems[id];
    entry.data = record;
    entry.owners = owners;
    // The view holds the addresses of the entry's own members, so it is built only after the entry
    // is in the table. It stays valid only while the entry stays where it is.
    entry.view = SceneItemEntry{object, id, &entry.data, &entry.owners};
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    // Placing the item and telling the world come last, when the entry is filled and the object
    // has its id.
    if (auto* item = dynamic_cast<CItem*>(object))
        item->PlaceOnGround();
    NotifyWorldObjectAdd(id, object->GetHandle(), kWorldObjectSceneItem);
    return object;
}

int32_t CServerObjectMgr::RemoveSceneItem(uint64_t id)
{
    SceneItemRecord* entry = FindIn(m_pTables->m_SceneItems, id);
    if (!entry)
        return 0;
    // The text runs from +180 to the record's end at the most.
    const char* text = entry->data.szGuid;
    const size_t room = sizeof(ItemEntry) - offsetof(ItemEntry, szGuid);
    // The length is bounded because the text may fill its space with no terminator; the copy
    // supplies one for c_str(). The text is taken before the entry is erased.
    const std::string notice(text, strnlen(text, room));
    CClientNotify(INLMSG_NOTIFY_ASS_REMOV_WORLDEITEM).Text(notice.c_str()).Send();
    RemoveWorldObject(id, HandleOf(entry->Object()), entry->pRef);
    m_pTables->m_SceneItems.erase(id);
    return 1;
}

CGameObjectBase* CServerObjectMgr::AddActiveModel(uint64_t id, const ModelInfoEntry& record)
{
    if (IsMainPlayerInAutoFlight())
        return nullptr;
    // Unlike a scene item, a known model is returned with its old data. New data goes in through
    // ReplaceActiveModelData.
    if (ActiveModelRecord* entry = FindIn(m_pTables->m_ActiveModels, id))
        return entry->Object();
    CGameObjectBase* object = CreateActiveModelObject(record);
    if (!object)
        return nullptr;
    ActiveModelRecord& entry = m_pTables->m_ActiveModels[id];
    entry.data = record;
    entry.view = ActiveModelEntry{object, &entry.data};
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    if (auto* activeModel = dynamic_cast<CActiveModelObject*>(object)) {
        // Both refreshes wait until the entry is filled and the id is set.
        activeModel->RefreshContestEffect();
        activeModel->RefreshSpecialFx();
    }
    NotifyWorldObjectAdd(id, object->GetHandle(), kWorldObjectActiveModel);
    return object;
}

int32_t CServerObjectMgr::ReplaceActiveModelData(uint64_t id, const ModelInfoEntry& record)
{
    ActiveModelRecord* entry = FindIn(m_pTables->m_ActiveModels, id);
    if (!entry)
        return 0;
    // Overwritten in place, so the view's pointer still holds. The engine object is kept, not
    // recreated, and the answer is 1 even if the entry has no object.
    entry->data = record;
    if (CGameObjectBase* object = entry->Object()) {
        object->SetObjectId(id);
        if (auto* activeModel = dynamic_cast<CActiveModelObject*>(object))
            activeModel->RefreshSpecialFx();
    }
    return 1;
}

int32_t CServerObjectMgr::RemoveActiveModel(uint64_t id)
{
    ActiveModelRecord* entry = FindIn(m_pTables->m_ActiveModels, id);
    if (!entry)
        return 0;
    // The handle and the reference are handed over while the entry still exists; erasing first
    // would leave nothing to read them from.
    RemoveWorldObject(id, HandleOf(entry->Object()), entry->pRef);
    m_pTables->m_ActiveModels.erase(id);
    return 1;
}

// --- horses, trumps and attachments -------------------------------------------------

CGameObjectBase* CServerObjectMgr::AddHorse(uint64_t id, uint64_t ownerId, const HorseRecord& record)
{
    // The debug bit is tested before the lookup, so while it is set even an existing horse is
    // answered with null.
    if (GetConsoleVariableInt("DebugCreate") & kDebugCreateNoHorses)
        return nullptr;
    // A known id gives back the existing horse; the new record and owner are ignored.
    if (HorseEntry* entry = FindIn(m_pTables->m_Horses, id))
        return entry->pObject;
    CGameObjectBase* object = CreateHorseObject(record, ownerId);
    if (!object)
        return nullptr;
    HorseEntry& entry = m_pTables->m_Horses[id];
    entry.pObject = object;
    entry.data = record;
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    object->SetOwnerId(ownerId);
    // Uses the same categories as CreateHorseObject, so the object's own shadow setting matches
    // the shadow bit it was created with.
    object->SetShadow(TestDisplayMode(IsOwnId(ownerId) ? 1 : 2) != 0);
    if (auto* horse = dynamic_cast<CHorse*>(object))
        horse->OnMountEffect();
    NotifyWorldObjectAdd(id, object->GetHandle(), kWorldObjectHorse);
    return object;
}

int32_t CServerObjectMgr::RemoveHorse(uint64_t id)
{
    HorseEntry* entry = FindIn(m_pTables->m_Horses, id);
    if (!entry)
        return 0;
    // The rider is still attached in this frame: the engine object goes
    // with the delayed removals.
    AddDelayedRemoval(id, entry->pObject, entry->pRef);
    // The entry goes before the view change is noted, so a lookup by this id no longer finds the
    // horse, although its engine object lives on for now.
    m_pTables->m_Horses.erase(id);
    // Its rider's position is its own again.
    NoteViewChange();
    NotifyWorldObjectRemove(id);
    return 1;
}

CGameObjectBase* CServerObjectMgr::AddTrump(uint64_t id, uint64_t ownerId, uint32_t templateId)
{
    if (GetConsoleVariableInt("DebugCreate") & kDebugCreateNoTrumps)
        return nullptr;
    if (TrumpRecord* entry = FindIn(m_pTables->m_Trumps, id))
        return entry->pObject;
    CGameObjectBase* object = CreateTrumpObject(templateId);
    if (!object)
        return nullptr;
    // Only the main player's trumps stay without this flag. Visibility is a separate matter and
    // follows the owner further down.
    if (!IsOwnId(ownerId))
        SetFlags(object, kFlagKindFlags2, kFlags2HiddenFromOthers);
    TrumpRecord& entry = m_pTables->m_Trumps[id];
    entry.pObject = object;
    entry.nTemplateId = templateId;
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    object->SetOwnerId(ownerId);
    object->SetVisible(IsOwnerShown(ownerId));
    return object;
}

int32_t CServerObjectMgr::RemoveTrump(uint64_t id)
{
    // AddTrump sends no world notice, so the plain removal is enough. The same holds for
    // attachments and the GUI objects.
    return RemovePlain(m_pTables->m_Trumps, id);
}

CGameObjectBase* CServerObjectMgr::RegisterAttachment(uint64_t id, uint64_t ownerId, CGameObjectBase* object,
                                                      uint32_t origin, uint32_t firstWord)
{
    // Accepting null lets callers pass a creation result straight in; a failed creation leaves the
    // table untouched.
    if (!object)
        return nullptr;
    // Callers look the id up first and come here only for a new one. Registering an id twice would
    // overwrite the pointer to its earlier reference.
    AttachmentRecord& entry = m_pTables->m_Attachments[id];
    entry.pObject = object;
    entry.nOrigin = origin;
    entry.nFirstWord = firstWord;
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    object->SetOwnerId(ownerId);
    return object;
}

namespace {

// The owner's rule for an attachment: players' attachments follow whether
// the owner is shown; only the main player's keep their flags, every other
// owner's (or an unknown owner's) are hidden from others.
void ApplyAttachmentOwnerRule(CServerObjectMgr& mgr, CGameObjectBase* attachment, uint64_t ownerId)
{
    // Runs on each add call, also for an attachment that already exists, so its visibility follows
    // the owner's present state.
    CGameObjectBase* owner = mgr.FindGameObject(ownerId);
    // The main player is of kind 3 whatever its class answers.
    const uint32_t kind = !owner                     ? kObjectKindBase
                          : owner == mgr.GetPlayer() ? kObjectKindServerPlayer
                                                     : owner->GetObjectKind();
    // The main player was mapped to its own kind above and skips this test. Another player's
    // attachment gets both the visibility and the flag, while an NPC's gets only the flag.
    if (owner && (kind == kObjectKindPlayer || kind == kObjectKindOtherPlayer))
        attachment->SetVisible(IsOwnerShown(ownerId));
    if (owner && kind == kObjectKindServerPlayer)
        return;
    SetFlags(attachment, kFlagKindFlags2, kFlags2HiddenFromOthers);
}

} // namespace

CGameObjectBase* CServerObjectMgr::AddAttachment(uint64_t id, uint64_t ownerId, const ComponentRecord& record)
{
    // For a known id the record is ignored and the stored owner id stays, but the owner rule below
    // is applied again with the ownerId passed in.
    CGameObjectBase* object = FindAttachment(id);
    if (!object) {
        object = RegisterAttachment(id, ownerId, CreateAttachmentObject(record), kOriginComponentRecord, record.nID);
        if (!object)
            return nullptr;
    }
    ApplyAttachmentOwnerRule(*this, object, ownerId);
    return object;
}

CGameObjectBase* CServerObjectMgr::AddAttachmentFromModel(uint64_t id, uint64_t ownerId, const Attachment& record)
{
    // Shares the id table with AddAttachment, so an id already registered from a component record
    // is returned here and no second object is made.
    CGameObjectBase* object = FindAttachment(id);
    if (!object) {
        object = RegisterAttachment(id, ownerId, CreateAttachmentFromModel(record), kOriginAttachmentRecord,
                                    record.nID);
        if (!object)
            return nullptr;
    }
    ApplyAttachmentOwnerRule(*this, object, ownerId);
    return object;
}

int32_t CServerObjectMgr::RemoveAttachment(uint64_t id)
{
    return RemovePlain(m_pTables->m_Attachments, id);
}

// --- GUI model objects ----------------------------------------------------------------

CGameObjectBase* CServerObjectMgr::AddGuiPlayer(uint64_t id, uint64_t ownerId, const CHAR_DATA& record,
                                                int32_t viewMode)
{
    // A known id ignores the record and the view mode; ReplaceGuiPlayerData is the way to change
    // the data.
    if (GuiPlayerRecord* entry = FindIn(m_pTables->m_GuiPlayers, id))
        return entry->Object();
    CGameObjectBase* object = CreateGuiPlayerObject(record, viewMode);
    if (!object)
        return nullptr;
    GuiPlayerRecord& entry = m_pTables->m_GuiPlayers[id];
    entry.data = record;
    entry.view = GuiPlayerEntry{object, &entry.data};
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    object->SetOwnerId(ownerId);
    // The refresh must follow the filling of the entry, because the model is dressed from the
    // record kept there.
    if (auto* guiPlayer = dynamic_cast<CGuiPlayer*>(object))
        guiPlayer->RefreshAppearance();
    return object;
}

int32_t CServerObjectMgr::ReplaceGuiPlayerData(uint64_t id, uint64_t ownerId, const CHAR_DATA& record)
{
    GuiPlayerRecord* entry = FindIn(m_pTables->m_GuiPlayers, id);
    if (!entry)
        return 0;
    // The record is replaced before the refresh, so that the model is dressed from the new data.
    // An entry without an object still takes the data and answers 1.
    entry->data = record;
    if (CGameObjectBase* object = entry->Object()) {
        object->SetObjectId(id);
        object->SetOwnerId(ownerId);
        if (auto* guiPlayer = dynamic_cast<CGuiPlayer*>(object))
            guiPlayer->RefreshAppearance();
    }
    return 1;
}

int32_t CServerObjectMgr::RemoveGuiPlayer(uint64_t id)
{
    return RemovePlain(m_pTables->m_GuiPlayers, id);
}

CGameObjectBase* CServerObjectMgr::AddGuiNpc(uint64_t id, uint64_t ownerId, const NpcInfoEntry& record)
{
    if (GuiNpcRecord* entry = FindIn(m_pTables->m_GuiNpcs, id))
        return entry->Object();
    CGameObjectBase* object = CreateGuiNpcObject(record);
    if (!object)
        return nullptr;
    GuiNpcRecord& entry = m_pTables->m_GuiNpcs[id];
    entry.data = record;
    entry.view = GuiNpcEntry{object, &entry.data};
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    object->SetOwnerId(ownerId);
    // Sent last, when the entry is filled and the id and owner are set, so the object can handle
    // the message with its data in place.
    SendObjectMessageCode(*this, object->GetHandle(), kObjectMessageRefreshValues);
    return object;
}

int32_t CServerObjectMgr::ReplaceGuiNpcData(uint64_t id, uint64_t ownerId, const NpcInfoEntry& record)
{
    (void)ownerId;
    GuiNpcRecord* entry = FindIn(m_pTables->m_GuiNpcs, id);
    if (!entry)
        return 0;
    // Only the data changes: the owner set by AddGuiNpc stays, and so does the engine object, even
    // if the new record names another template or kind.
    entry->data = record;
    if (CGameObjectBase* object = entry->Object())
        SendObjectMessageCode(*this, object->GetHandle(), kObjectMessageRefreshValues);
    return 1;
}

int32_t CServerObjectMgr::RemoveGuiNpc(uint64_t id)
{
    return RemovePlain(m_pTables->m_GuiNpcs, id);
}
