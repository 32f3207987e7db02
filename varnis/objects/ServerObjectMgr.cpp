// The server object manager: ids, tables, notices, the main player's
// character record and its updates, and the per-frame update.
#include "ServerObjectMgr.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <cstring>

#include "ClientNotify.h"
#include "DataTemplate.h"
#include "DataUpdateMessages.h"
#include "FrameUtil.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GuiModelSlots.h"
#include "InlMsg.h"
#include "Npc.h"
#include "ActiveModel.h"
#include "GuiPlayer.h"
#include "Player.h"
#include "UpdateNotifier.h"
#include "WorldRecords.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "kyvwin.h"
#include "ServerObjectMgrTables.h"
#include "ServerUtilities.h"

// Set by the constructor and cleared by the destructor. Code outside the class, such as
// GetPlayerMapId below, must expect null here.
CServerObjectMgr* g_pServerObjectMgr = nullptr;

using objmgr::FindIn;
using objmgr::HandleOf;

namespace {

// The character id in the blank main player record of a new manager, until a real record replaces
// it.
constexpr uint32_t kNoCharacterId = 999;
// Indexes of 32-bit words in a CHAR_DATA record. The position takes the three words 43 to 45 as x,
// y and z, and the heading follows at 46. These are floats kept as raw bits, hence ReadFloatWord.
constexpr int kWordPosition = 43;
constexpr int kWordHeading = 46;
constexpr int kWordStallOpen = 312;
constexpr uint32_t kDelayedRemovalFrames = 2;

uint64_t g_NextLocalId = 1;
ObjectMgrSpecHooks g_Hooks;

// The distance FindNearestPending answers when it has no candidate. It has to stay above the
// distances real objects can have, or an empty queue would win the comparison in
// CompleteNextPendingAppearance.
constexpr float kNoPendingDistance = 16000000.0f;
constexpr uint32_t kCompletionSpacingMs = 30;
constexpr uint32_t kObjectMessageRefreshValues = 104;
constexpr uint32_t kObjectMessageRefreshAppearance = 119;
constexpr int8_t kNpcKindCompanion = 6;
constexpr int8_t kNpcKindKind12 = 12;
constexpr int8_t kNpcKindPartner = 14;
constexpr int8_t kNpcKindGuildBuilding = 17;
// The DebugCreate constants are bits of one console variable and are tested separately. A value of
// 18, for example, is 16 + 2: other players and partners are not created, while other NPCs still
// are.
constexpr int32_t kDebugCreateNoOtherPlayers = 2;
constexpr int32_t kDebugCreateNoNpcs = 1;
constexpr int32_t kDebugCreateNoPartners = 16;
constexpr uint32_t kShowOtherPlayersLimited = 64;
constexpr int8_t kNpcKindMonster = 3;
constexpr uint32_t kGuideTriggerNpcAdded = 102;
// The GUI model slot that shows the main player itself.
constexpr int32_t kOwnGuiModelSlot = 1;

// The helpers from here to ShowPartners let the manager run without its hooks: a hook that was not
// set answers 0 or false. Without hooks no target counts as selected and no owner counts as shown,
// so companions stay hidden.
uint64_t SelectedTarget()
{
    return g_Hooks.pGetSelectedTarget ? g_Hooks.pGetSelectedTarget() : 0;
}

int32_t SelectTarget(uint64_t id)
{
    return g_Hooks.pSelectTarget ? g_Hooks.pSelectTarget(id) : 0;
}

uint32_t TestShowMask(uint32_t bits)
{
    return g_Hooks.pTestShowMask ? g_Hooks.pTestShowMask(bits) : 0;
}

uint32_t TestDisplayMode(uint32_t category)
{
    return g_Hooks.pTestDisplayMode ? g_Hooks.pTestDisplayMode(category) : 0;
}

bool IsOwnerShown(uint64_t ownerId)
{
    return g_Hooks.pIsOwnerShown && g_Hooks.pIsOwnerShown(ownerId);
}

bool ShowPartners()
{
    return g_Hooks.pGetShowPartners && g_Hooks.pGetShowPartners() != 0;
}

// The kind byte is read as signed to match the constants. A byte of 200 becomes -56, which
// GetNpcClassName answers with its first class name.
int8_t NpcKind(const NpcInfoEntry& record)
{
    return int8_t(record.byKind);
}

// A console variable read as a float and truncated; 'missing' when it does
// not exist. The caller keeps the handle; it is looked up by name until the
// variable exists.
int32_t ConsoleInt(HCONSOLEVAR& variable, const char* name, int32_t missing)
{
    if (!g_pLTServer)
        return missing;
    if (!variable)
        variable = g_pLTServer->FindConsoleVariable(name);
    // The conversion drops the fraction, so 7.9 counts as 7 and -0.5 as 0.
    return variable ? int32_t(g_pLTServer->GetConsoleVariableFloat(variable)) : missing;
}

// IsKindOf accepts derived classes as well, so a class built on CNpcNormal passes too. A class
// name unknown to the engine is skipped, and a missing engine, object or object class gives false.
bool IsNormalNpcOrActiveModel(CGameObjectBase* object)
{
    if (!g_pLTServer || !object)
        return false;
    HCLASS objectClass = g_pLTServer->GetObjectClass(object->GetHandle());
    if (!objectClass)
        return false;
    for (const char* name : {"CNpcNormal", "CActiveModelObject"}) {
        HCLASS wanted = g_pLTServer->GetClass(name);
        if (wanted && g_pLTServer->IsKindOf(objectClass, wanted) == LT_YES)
            return true;
    }
    return false;
}

// Shows the first 'limit' candidates by display priority, hides the rest.
void LimitDisplayed(objmgr::DisplayLimit& state, size_t limit)
{
    using Candidate = objmgr::DisplayCandidate;
    std::vector<Candidate>& candidates = state.candidates;
    // Besides keeping the limit inside the list, this makes two limits above the list's size count
    // as the same one: with 5 candidates, a change from 20 to 30 stores 5 both times and causes no
    // new selection.
    if (limit > candidates.size())
        limit = candidates.size();
    // The partial selection is worked out again only when its input changed
    // (a character came or went, moved, or turned out of view, or the limit
    // changed).
    const bool reselect = limit != state.nSelectedLimit || candidates != state.selectedFrom;
    if (reselect) {
        state.selectedFrom = candidates;
        state.nSelectedLimit = limit;
        state.selected = candidates;
        // nth_element brings the best 'limit' candidates to the front without sorting them. With
        // 10 candidates and a limit of 3 it places the element of index 2, and the indexes 0 to 2
        // then hold the three to show. A limit of 0 hides the whole list and a limit equal to its
        // size shows the whole list, so neither needs the partial sort.
        if (limit > 0 && limit < candidates.size())
            std::nth_element(state.selected.begin(), state.selected.begin() + ptrdiff_t(limit - 1),
                             state.selected.end(), [](const Candidate& a, const Candidate& b) {
                                 return CompareObjectDisplayPriority(a.pObject, b.pObject);
                             });
    }
    // Every candidate's display state is set again in the selection's order,
    // as other callers may have changed it; unless the selection is the same
    // and the engine counted no flag change since the last writing. Then the
    // writing would change nothing: what it writes are flags (a candidate's,
    // its mount's and talisman's: a new mount or talisman is a new object,
    // whose creation the engine counts), and the buff effects it shows or
    // hides follow the same calls that change those flags.
    uint64_t flagChanges = 0;
    const bool counted = g_pLTCommon && g_pLTCommon->GetObjectFlagChanges(&flagChanges) == LT_OK;
    if (!reselect && counted && state.bWritten && flagChanges == state.nWrittenAtFlagChanges)
        return;
    for (size_t i = 0; i < state.selected.size(); ++i)
        state.selected[i].pObject->SetDisplayed(i < limit);
    // The count is read again after the writing, because SetDisplayed may itself have raised it;
    // the earlier value would make the next frame write once more for nothing. If the count cannot
    // be read, bWritten becomes false and the next call writes again.
    state.bWritten = g_pLTCommon && g_pLTCommon->GetObjectFlagChanges(&state.nWrittenAtFlagChanges) == LT_OK;
}

// Facing and distance are stored beside the pointer so that comparing two lists reveals a turn or
// a move as well as a different object. The pointer is raw: code that removes an object has to
// call NoteDisplayCandidateChange before the next ApplyDisplayLimits, or the kept list would lead
// to a freed object.
void AddDisplayCandidate(objmgr::DisplayLimit& state, CGameObjectBase* object)
{
    state.candidates.push_back({object, object->GetViewFacing(), object->GetPlayerDistance()});
}

uint32_t High(uint64_t id)
{
    return uint32_t(id >> 32);
}

// Copying the four bytes keeps the bit pattern without breaking the aliasing rules, where a plain
// conversion would change the value: the word 0x3F800000 reads as 1.0, not as 1065353216.
float ReadFloatWord(const CHAR_DATA& record, int word)
{
    const uint32_t bits = record.GetWordAt(word);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

LTVector RecordPosition(const CHAR_DATA& record)
{
    return LTVector(ReadFloatWord(record, kWordPosition), ReadFloatWord(record, kWordPosition + 1),
                    ReadFloatWord(record, kWordPosition + 2));
}

// Copies at most 126 characters and then writes the terminator, so 'target' needs room for 127
// bytes. Longer text is cut. 'text' must not be null, which is why CreatePlayerObject tests its
// optional skin first.
void CopyName(char* target, const char* text)
{
    const size_t length = strnlen(text, 126);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

// The rotation of a heading about the vertical axis.
LTRotation HeadingRotation(float heading)
{
    // A quaternion takes half the angle: a heading of pi/2 gives about (0, 0.707, 0, 0.707), and a
    // heading of 0 gives (0, 0, 0, 1), which is no rotation.
    return LTRotation(0.0f, std::sin(heading * 0.5f), 0.0f, std::cos(heading * 0.5f));
}

// What UpdateMainPlayerCharData hands to its callback through a void pointer. The callback
// captures nothing, so the manager and the flag it collects have to travel this way.
struct MainPlayerUpdate {
    CServerObjectMgr* pMgr;
    bool bEventField;
};

} // namespace

// The hooks are copied as a whole, so a second call replaces the earlier set completely: members
// left null in the new set are unset afterwards.
void SetObjectMgrSpecHooks(const ObjectMgrSpecHooks& hooks)
{
    g_Hooks = hooks;
}

const ObjectMgrSpecHooks& GetObjectMgrSpecHooks()
{
    return g_Hooks;
}

const ObjectMgrSpecHooks& objmgr::Hooks()
{
    return g_Hooks;
}

// Puts 0xFF000000 into the upper half and a counter into the lower, so the first id is
// 0xFF00000000000001. GetIdKind files such ids under ActiveModel, and they cannot meet character
// ids, whose upper half lies below 0x01000000. The counter belongs to the process and goes on
// across managers and worlds.
uint64_t NewLocalObjectId()
{
    const uint64_t id = g_NextLocalId + (uint64_t(0xFF000000u) << 32);
    ++g_NextLocalId;
    return id;
}

namespace {

// The last count of record changes any manager of the process answered.
uint64_t g_nRecordChangeClock = 0;

} // namespace

// The managers of a process draw from one clock, so a count kept from a destroyed manager cannot
// turn up again in its successor. Code that changes a record, or adds or removes a table entry,
// has to call this, or a reader of GetRecordChanges would take old results for current ones.
void CServerObjectMgr::NoteRecordChange()
{
    m_nRecordChanges = ++g_nRecordChangeClock;
}

CServerObjectMgr::CServerObjectMgr() : m_pTables(new Tables)
{
    m_PlayerData.nCharId = kNoCharacterId;
    NoteRecordChange();
    // The newest manager takes over the global pointer, even if another one still holds it.
    g_pServerObjectMgr = this;
}

CServerObjectMgr::~CServerObjectMgr()
{
    // A manager created later may own the global by now. Clearing it without this test would take
    // that manager away from its users.
    if (g_pServerObjectMgr == this)
        g_pServerObjectMgr = nullptr;
    delete m_pPlayerRef;
    DropTable(m_pTables->m_OtherPlayers);
    DropTable(m_pTables->m_Npcs);
    DropTable(m_pTables->m_SceneItems);
    DropTable(m_pTables->m_ActiveModels);
    DropTable(m_pTables->m_GuiPlayers);
    DropTable(m_pTables->m_GuiNpcs);
    DropTable(m_pTables->m_Horses);
    DropTable(m_pTables->m_DelayedRemovals);
    DropTable(m_pTables->m_Trumps);
    DropTable(m_pTables->m_Attachments);
    delete m_pTables;
}

// An entry owns its reference through a raw pointer, so clear() alone would leak it and leave
// behind a notifier that still points at this manager. The engine objects are not removed here.
template <class Table>
void CServerObjectMgr::DropTable(Table& table)
{
    for (auto& entry : table)
        delete entry.second.pRef;
    table.clear();
}

size_t CServerObjectMgr::GetOtherPlayerCount() const
{
    return m_pTables->m_OtherPlayers.size();
}

size_t CServerObjectMgr::GetDelayedRemovalCount() const
{
    return m_pTables->m_DelayedRemovals.size();
}

// --- ids --------------------------------------------------------------------------

EObjectIdKind CServerObjectMgr::GetIdKind(uint64_t id, uint32_t ownCharId)
{
    // The kind is read from the upper 32 bits, and the order of the tests matters: the own
    // character id also has an upper half of 0 and would otherwise pass for another player. By top
    // byte, 0x6F and 0x5F give Npc, 0x4F gives SceneItem and 0x7F to 0xFF give ActiveModel, while
    // an id starting with 0x10 gives None.
    const uint32_t high = High(id);
    if (high == 0 && uint32_t(id) == ownCharId)
        return EObjectIdKind::MainPlayer;
    if (high < 0x01000000u)
        return EObjectIdKind::OtherPlayer;
    const uint32_t top = high >> 24;
    if (top == 0x6F || top == 0x5F)
        return EObjectIdKind::Npc;
    if (top == 0x4F)
        return EObjectIdKind::SceneItem;
    if (high >= 0x7F000000u)
        return EObjectIdKind::ActiveModel;
    return EObjectIdKind::None;
}

// Reaches the main player and the four world tables. GUI players, GUI NPCs, horses, trumps and
// attachments are not found here; they have finders of their own.
CGameObjectBase* CServerObjectMgr::FindGameObject(uint64_t id)
{
    switch (GetIdKind(id, GetPlayerId())) {
    case EObjectIdKind::MainPlayer:
        return m_pPlayer;
    case EObjectIdKind::OtherPlayer:
        return GetOtherPlayer(id);
    case EObjectIdKind::Npc:
        return GetNpcObject(id);
    case EObjectIdKind::SceneItem:
        if (SceneItemRecord* entry = FindIn(m_pTables->m_SceneItems, id))
            return entry->Object();
        return nullptr;
    case EObjectIdKind::ActiveModel:
        return GetActiveModelObject(id);
    default:
        return nullptr;
    }
}

HOBJECT CServerObjectMgr::FindGameObjectHandle(uint64_t id)
{
    return HandleOf(FindGameObject(id));
}

// Answers the typed CPlayer pointers made by a dynamic_cast when the object was added. Null
// therefore means either an unknown id or an object that is no CPlayer.
CPlayer* CServerObjectMgr::GetAnyPlayer(uint64_t id)
{
    if (High(id) == 0 && uint32_t(id) == GetPlayerId())
        return m_pMainPlayer;
    OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id);
    return entry ? entry->view.pObject : nullptr;
}

uint64_t CServerObjectMgr::FindIdByHandle(HOBJECT object)
{
    // A null handle is turned away first, because an entry without an object could otherwise match
    // it. The search below then walks the tables entry by entry, so prefer a lookup by id where
    // the id is known.
    if (!object)
        return 0;
    if (m_pPlayer && m_pPlayer->GetHandle() == object)
        return GetPlayerId();
    for (auto& [id, entry] : m_pTables->m_OtherPlayers)
        if (HandleOf(entry.view.pObject) == object)
            return id;
    for (auto& [id, entry] : m_pTables->m_SceneItems)
        if (HandleOf(entry.Object()) == object)
            return id;
    for (auto& [id, entry] : m_pTables->m_Npcs)
        if (HandleOf(entry.view.pObject) == object)
            return id;
    for (auto& [id, entry] : m_pTables->m_ActiveModels)
        if (HandleOf(entry.Object()) == object)
            return id;
    return 0;
}

// The owner id is cut to its lower 32 bits. A result of 0 stands for an unknown NPC as well as for
// an owner id of 0.
uint32_t CServerObjectMgr::GetNpcOwnerId(uint64_t id)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    return entry ? uint32_t(entry->data.nOwnerId) : 0;
}

CGameObjectBase* CServerObjectMgr::GetOtherPlayer(uint64_t id)
{
    OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id);
    return entry ? entry->view.pObject : nullptr;
}

bool CServerObjectMgr::GetRecordChanges(uint64_t* changes)
{
    if (!changes)
        return false;
    *changes = m_nRecordChanges;
    return true;
}

// The pointer leads into the table entry itself: it shows later updates and dangles once the entry
// is removed, so copy the record to keep it longer. The same goes for the other getters here that
// answer the address of an entry's view or data.
const CHAR_DATA* CServerObjectMgr::GetOtherPlayerCharData(uint64_t id)
{
    OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id);
    return entry ? &entry->data : nullptr;
}

uint64_t CServerObjectMgr::FindOtherPlayerIdByName(const char* name)
{
    if (!name)
        return 0;
    const size_t length = std::strlen(name);
    constexpr size_t kNameSize = sizeof(CHAR_DATA::szName);
    // Longer names are refused before the search. Below that size length and bytes must both
    // agree, so "Ann" finds neither "Anna" nor "ann".
    if (length >= kNameSize)
        return 0;
    for (auto& [id, entry] : m_pTables->m_OtherPlayers) {
        // The kept name is read within its 64 bytes, terminated or not.
        const char* kept = entry.data.szName;
        if (strnlen(kept, kNameSize) == length && std::memcmp(kept, name, length) == 0)
            return id;
    }
    return 0;
}

const CHAR_DATA* CServerObjectMgr::GetCharData(uint64_t id)
{
    if (High(id) == 0 && uint32_t(id) == GetPlayerId())
        return GetPlayerCharData();
    return GetOtherPlayerCharData(id);
}

NpcEntry* CServerObjectMgr::FindNpcEntry(uint64_t id)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    return entry ? &entry->view : nullptr;
}

// Matches names as exactly as FindOtherPlayerIdByName does. If several NPCs share a name, the
// first in table order is answered.
NpcEntry* CServerObjectMgr::FindNpcByName(const char* name)
{
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    constexpr size_t kNameSize = sizeof(NpcInfoEntry::szName);
    if (length >= kNameSize)
        return nullptr;
    for (auto& [id, entry] : m_pTables->m_Npcs) {
        const char* kept = entry.data.szName;
        if (strnlen(kept, kNameSize) == length && std::memcmp(kept, name, length) == 0)
            return &entry.view;
    }
    return nullptr;
}

NpcEntry* CServerObjectMgr::FindNpcByTemplateId(uint32_t templateId)
{
    for (auto& [id, entry] : m_pTables->m_Npcs)
        if (entry.data.nTemplateId == templateId)
            return &entry.view;
    return nullptr;
}

const NpcInfoEntry* CServerObjectMgr::GetNpcData(uint64_t id)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    return entry ? &entry->data : nullptr;
}

// False does not prove that the NPC lives: it is also the answer for an unknown id and for an
// object that is no CNpc.
bool CServerObjectMgr::IsNpcDead(uint64_t id)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    const auto* npc = entry ? dynamic_cast<CNpc*>(entry->view.pObject) : nullptr;
    return npc && npc->IsDead();
}

// Kind 6 is the companion. Other NPCs of the same owner, such as a partner of kind 14, are passed
// over; FindPartnerByOwner looks for those.
NpcEntry* CServerObjectMgr::FindNpcByOwner(uint64_t ownerId)
{
    for (auto& [id, entry] : m_pTables->m_Npcs)
        if (int8_t(entry.data.byKind) == 6 && entry.data.nOwnerId == ownerId)
            return &entry.view;
    return nullptr;
}

LTRESULT CServerObjectMgr::SendMessageToObject(uint64_t id, IMessageReader* message)
{
    CGameObjectBase* object = (High(id) == 0 && uint32_t(id) == GetPlayerId()) ? m_pPlayer : FindGameObject(id);
    return SendMessageToHandle(message, HandleOf(object));
}

// Despite its name this answers no engine handle: it looks up a horse by id and returns the owner
// id that the horse object keeps. An unknown horse, or one without an object, gives 0.
uint64_t CServerObjectMgr::GetPlayerObjectHandle(uint64_t id)
{
    HorseEntry* entry = FindIn(m_pTables->m_Horses, id);
    return entry && entry->pObject ? entry->pObject->GetOwnerId() : 0;
}

CGameObjectBase* CServerObjectMgr::GetNpcObject(uint64_t id)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    return entry ? entry->view.pObject : nullptr;
}

CGameObjectBase* CServerObjectMgr::GetActiveModelObject(uint64_t id)
{
    ActiveModelRecord* entry = FindIn(m_pTables->m_ActiveModels, id);
    return entry ? entry->Object() : nullptr;
}

CGameObjectBase* CServerObjectMgr::FindGuiPlayer(uint64_t id)
{
    GuiPlayerRecord* entry = FindIn(m_pTables->m_GuiPlayers, id);
    return entry ? entry->Object() : nullptr;
}

CGameObjectBase* CServerObjectMgr::FindGuiNpc(uint64_t id)
{
    GuiNpcRecord* entry = FindIn(m_pTables->m_GuiNpcs, id);
    return entry ? entry->Object() : nullptr;
}

CGameObjectBase* CServerObjectMgr::FindHorseObject(uint64_t id)
{
    HorseEntry* entry = FindIn(m_pTables->m_Horses, id);
    return entry ? entry->pObject : nullptr;
}

CGameObjectBase* CServerObjectMgr::FindAttachment(uint64_t id)
{
    AttachmentRecord* entry = FindIn(m_pTables->m_Attachments, id);
    return entry ? entry->pObject : nullptr;
}

// The vector is a snapshot, so a caller may add or remove players while walking it. The copied
// views still hold pointers to objects and records, though, and these dangle once their player is
// removed.
std::vector<OtherPlayerEntry> CServerObjectMgr::GetOtherPlayerTable()
{
    std::vector<OtherPlayerEntry> table;
    table.reserve(m_pTables->m_OtherPlayers.size());
    for (auto& [id, entry] : m_pTables->m_OtherPlayers)
        table.push_back(entry.view);
    return table;
}

std::vector<NpcEntry> CServerObjectMgr::GetNpcTable()
{
    std::vector<NpcEntry> table;
    table.reserve(m_pTables->m_Npcs.size());
    for (auto& [id, entry] : m_pTables->m_Npcs)
        table.push_back(entry.view);
    return table;
}

std::vector<ActiveModelEntry> CServerObjectMgr::GetActiveModelTable()
{
    std::vector<ActiveModelEntry> table;
    table.reserve(m_pTables->m_ActiveModels.size());
    for (auto& [id, entry] : m_pTables->m_ActiveModels)
        table.push_back(entry.view);
    return table;
}

std::vector<CGameObjectBase*> CServerObjectMgr::GetAttachmentTable()
{
    std::vector<CGameObjectBase*> table;
    table.reserve(m_pTables->m_Attachments.size());
    for (auto& [id, entry] : m_pTables->m_Attachments)
        table.push_back(entry.pObject);
    return table;
}

SceneItemEntry* CServerObjectMgr::FindSceneItemEntry(uint64_t id)
{
    SceneItemRecord* entry = FindIn(m_pTables->m_SceneItems, id);
    return entry ? &entry->view : nullptr;
}

const ItemEntry* CServerObjectMgr::GetSceneItemData(uint64_t id)
{
    SceneItemRecord* entry = FindIn(m_pTables->m_SceneItems, id);
    return entry ? &entry->data : nullptr;
}

// An item without listed owners is open to everyone. Otherwise the main player's id has to be in
// the list: with the owners 12 and 30, player 30 may take the item and player 31 may not. An
// unknown item gives false.
bool CServerObjectMgr::CanPickUpSceneItem(uint64_t id)
{
    SceneItemRecord* entry = FindIn(m_pTables->m_SceneItems, id);
    if (!entry)
        return false;
    return entry->owners.empty() ||
           std::find(entry->owners.begin(), entry->owners.end(), GetPlayerId()) != entry->owners.end();
}

ActiveModelEntry* CServerObjectMgr::FindActiveModelEntry(uint64_t id)
{
    ActiveModelRecord* entry = FindIn(m_pTables->m_ActiveModels, id);
    return entry ? &entry->view : nullptr;
}

const ModelInfoEntry* CServerObjectMgr::GetActiveModelData(uint64_t id)
{
    ActiveModelRecord* entry = FindIn(m_pTables->m_ActiveModels, id);
    return entry ? &entry->data : nullptr;
}

// For active models the template id is the record's nValue3. The first match in table order is
// answered.
const ModelInfoEntry* CServerObjectMgr::FindActiveModelByTemplateId(uint32_t templateId)
{
    for (auto& [id, entry] : m_pTables->m_ActiveModels)
        if (entry.data.nValue3 == templateId)
            return &entry.data;
    return nullptr;
}

const HorseRecord* CServerObjectMgr::GetHorseData(uint64_t id)
{
    HorseEntry* entry = FindIn(m_pTables->m_Horses, id);
    return entry ? &entry->data : nullptr;
}

uint64_t CServerObjectMgr::FindHorseIdByHandle(HOBJECT object)
{
    if (!object)
        return 0;
    for (auto& [id, entry] : m_pTables->m_Horses)
        if (HandleOf(entry.pObject) == object)
            return id;
    return 0;
}

CGameObjectBase* CServerObjectMgr::FindTrump(uint64_t id)
{
    TrumpRecord* entry = FindIn(m_pTables->m_Trumps, id);
    return entry ? entry->pObject : nullptr;
}

// 'ids' is emptied first, so nothing from an earlier call survives, and the result tells whether
// the list has entries. Attachments without an object are passed over, since the owner is asked of
// the object.
bool CServerObjectMgr::FindAttachmentsOfOwner(std::vector<uint64_t>& ids, uint64_t ownerId)
{
    ids.clear();
    for (auto& [id, entry] : m_pTables->m_Attachments)
        if (entry.pObject && entry.pObject->GetOwnerId() == ownerId)
            ids.push_back(id);
    return !ids.empty();
}

GuiPlayerEntry* CServerObjectMgr::FindGuiPlayerEntry(uint64_t id)
{
    GuiPlayerRecord* entry = FindIn(m_pTables->m_GuiPlayers, id);
    return entry ? &entry->view : nullptr;
}

const CHAR_DATA* CServerObjectMgr::GetGuiPlayerCharData(uint64_t id)
{
    GuiPlayerRecord* entry = FindIn(m_pTables->m_GuiPlayers, id);
    return entry ? &entry->data : nullptr;
}

GuiNpcEntry* CServerObjectMgr::FindGuiNpcEntry(uint64_t id)
{
    GuiNpcRecord* entry = FindIn(m_pTables->m_GuiNpcs, id);
    return entry ? &entry->view : nullptr;
}

const NpcInfoEntry* CServerObjectMgr::GetGuiNpcData(uint64_t id)
{
    GuiNpcRecord* entry = FindIn(m_pTables->m_GuiNpcs, id);
    return entry ? &entry->data : nullptr;
}

// A kind of 0 means "whatever kind", so NPCs of kind 0 cannot be asked for separately. The first
// match ends the search, even if its object is null.
CGameObjectBase* CServerObjectMgr::FindNpcObjectByOwnerChar(uint32_t ownerCharId, int32_t kind)
{
    for (auto& [id, entry] : m_pTables->m_Npcs)
        if (entry.data.nOwnerId == uint64_t(ownerCharId) && (kind == 0 || int8_t(entry.data.byKind) == kind))
            return entry.view.pObject;
    return nullptr;
}

NpcEntry* CServerObjectMgr::FindPartnerByOwner(uint64_t ownerId)
{
    for (auto& [id, entry] : m_pTables->m_Npcs)
        if (int8_t(entry.data.byKind) == kNpcKindPartner && entry.data.nOwnerId == ownerId)
            return &entry.view;
    return nullptr;
}

// --- messages ---------------------------------------------------------------------

LTRESULT CServerObjectMgr::SendMessageToHandle(IMessageReader* message, HOBJECT object)
{
    if (!g_pLTServer || !message)
        return LT_ERROR;
    return g_pLTServer->SendToObject(message, nullptr, object, MESSAGE_GUARANTEED);
}

// The order of these calls is the layout of the message: id, object, category. Whoever reads the
// message has to take them in the same order.
void CServerObjectMgr::NotifyWorldObjectAdd(uint64_t id, HOBJECT object, uint32_t category)
{
    CClientNotify(INLMSG_WORLD_OBJECT_ADD).U64(id).Object(object).U32(category).Send();
}

void CServerObjectMgr::NotifyWorldObjectRemove(uint64_t id)
{
    CClientNotify(INLMSG_WORLD_OBJECT_REMOVE).U64(id).Send();
}

void CServerObjectMgr::NotifyWorldObjectReset()
{
    CClientNotify(INLMSG_WORLD_OBJECT_RESET).Send();
}

// --- life of the world ------------------------------------------------------------

LTObjRefNotifier* CServerObjectMgr::NewObjectRef(CGameObjectBase* object)
{
    // This manager is the receiver, so the loss of the object arrives at OnLinkBroken. The caller
    // owns the result and has to keep it where it gets deleted, as the pRef of a table entry or as
    // m_pPlayerRef.
    auto* reference = new LTObjRefNotifier(this);
    if (object)
        reference->SetObject(object->GetHandle());
    return reference;
}

void CServerObjectMgr::RemoveWorldObject(uint64_t id, HOBJECT object, LTObjRefNotifier* reference)
{
    // An object removed before its appearance came must not stay queued:
    // the queue would read the freed object each frame.
    CancelPendingAppearance(id);
    // The reference goes first, so that the engine's removal notice finds
    // nobody to tell.
    delete reference;
    // The caller's table entry still holds the deleted reference at this point. It has to be
    // erased right after this call, without a second delete of pRef.
    if (object && g_pLTServer)
        g_pLTServer->RemoveObject(object);
    NotifyWorldObjectRemove(id);
    if (SelectedTarget() == id)
        SelectTarget(0);
}

// The main player's id and ids of no known kind give 0. The main player leaves through ResetWorld
// or OnLinkBroken instead.
int32_t CServerObjectMgr::RemoveGameObject(uint64_t id)
{
    CancelPendingAppearance(id);
    switch (GetIdKind(id, GetPlayerId())) {
    case EObjectIdKind::OtherPlayer:
        return RemoveOtherPlayer(id);
    case EObjectIdKind::Npc:
        return RemoveNpc(id);
    case EObjectIdKind::SceneItem:
        return RemoveSceneItem(id);
    case EObjectIdKind::ActiveModel:
        return RemoveActiveModel(id);
    default:
        return 0;
    }
}

// With 'remove' set, an entry takes the full path of RemoveWorldObject: queue, reference, engine
// object, notice and selection. Without it just the references are freed, and the engine objects
// stay; ResetWorld uses this form and sends one notice for the whole world afterwards.
int32_t CServerObjectMgr::ClearWorldObjects(bool remove)
{
    auto clear = [&](auto& table, auto idOf) {
        for (auto& [id, entry] : table) {
            if (!remove) {
                delete entry.pRef;
                continue;
            }
            const uint64_t removedId = idOf(id, entry);
            RemoveWorldObject(removedId, HandleOf(entry.Object()), entry.pRef);
        }
        // The table is emptied after the loop, because erasing entries inside a range-based for
        // would invalidate its iterator.
        table.clear();
        NoteDisplayCandidateChange();
        NoteRecordChange();
    };
    auto sameId = [](uint64_t id, auto&) { return id; };
    clear(m_pTables->m_OtherPlayers,
          [](uint64_t, OtherPlayerRecord& entry) { return uint64_t(entry.data.GetCharId()); });
    clear(m_pTables->m_Npcs, sameId);
    clear(m_pTables->m_SceneItems, sameId);
    clear(m_pTables->m_ActiveModels, sameId);
    return SelectTarget(0);
}

// Removes the main player's object from the engine, but drops just the references of the other
// objects. The appearance queues are emptied separately because ClearWorldObjects(false) does not
// cancel them entry by entry; left alone they would keep pointers to objects of the old world.
// Delayed removals are not touched here and have ClearDelayedRemovals.
void CServerObjectMgr::ResetWorld()
{
    if (m_pPlayer) {
        // The reference goes first, so that the engine's notice finds nobody.
        delete m_pPlayerRef;
        m_pPlayerRef = nullptr;
        if (HOBJECT handle = m_pPlayer->GetHandle(); handle && g_pLTServer)
            g_pLTServer->RemoveObject(handle);
        m_pPlayer = nullptr;
        m_pMainPlayer = nullptr;
    }
    ClearPendingAppearances();
    m_hClient = nullptr;
    ClearWorldObjects(false);
    DropTable(m_pTables->m_GuiPlayers);
    DropTable(m_pTables->m_GuiNpcs);
    DropTable(m_pTables->m_Horses);
    NoteViewChange();
    DropTable(m_pTables->m_Trumps);
    DropTable(m_pTables->m_Attachments);
    NotifyWorldObjectReset();
}

void CServerObjectMgr::ClearDelayedRemovals()
{
    // The engine objects stay; the references are dropped with the entries.
    DropTable(m_pTables->m_DelayedRemovals);
}

void CServerObjectMgr::OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object)
{
    (void)reference;
    // This is the way out for objects that vanish without the manager's own remove methods, which
    // delete their reference beforehand and so do not arrive here. The engine is not asked to
    // remove the object again, and no removal notice is sent.
    if (m_pPlayer && m_pPlayer->GetHandle() == object) {
        delete m_pPlayerRef;
        m_pPlayerRef = nullptr;
        m_pPlayer = nullptr;
        m_pMainPlayer = nullptr;
        return;
    }
    auto drop = [&](auto& table) {
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (HandleOf(it->second.Object()) != object)
                continue;
            // The id is copied before the erase, because CancelPendingAppearance needs it when the
            // entry is already gone.
            const uint64_t id = it->first;
            delete it->second.pRef;
            table.erase(it);
            NoteDisplayCandidateChange();
            NoteRecordChange();
            CancelPendingAppearance(id);
            return true;
        }
        return false;
    };
    // The chain of || stops at the first table that held the object, so the later tables are not
    // searched in vain.
    drop(m_pTables->m_OtherPlayers) || drop(m_pTables->m_Npcs) || drop(m_pTables->m_SceneItems) ||
        drop(m_pTables->m_ActiveModels) || drop(m_pTables->m_GuiPlayers) || drop(m_pTables->m_GuiNpcs) ||
        drop(m_pTables->m_Horses) || drop(m_pTables->m_Trumps) || drop(m_pTables->m_Attachments);
}

void CServerObjectMgr::Update()
{
    // The display limits come last so that an NPC whose appearance was completed in this frame is
    // already covered: ReplaceNpcData notes a candidate change, and the candidates are gathered
    // again right away.
    UpdateClientViewPosition();
    ProcessDelayedRemovals();
    CompleteNextPendingAppearance();
    ApplyDisplayLimits();
}

// An equal rotation leaves the counter alone. GetViewStamp then keeps its value, and work that
// depends on the view can be skipped.
void CServerObjectMgr::SetViewRotation(const LTRotation& rotation)
{
    if (rotation == m_ViewRotation)
        return;
    m_ViewRotation = rotation;
    ++m_nViewChanges;
}

void CServerObjectMgr::SetViewPoint(const LTVector& point)
{
    if (point == m_ViewPoint)
        return;
    m_ViewPoint = point;
    ++m_nViewChanges;
}

bool CServerObjectMgr::GetViewStamp(uint64_t* stamp) const
{
    // With 100 placements and 5 view changes the stamp is 105; one moved object or one turned view
    // makes it 106. It tells that something changed, not what. On failure the caller's value is
    // left as it was, and 'stamp' itself must not be null.
    uint64_t placements = 0;
    if (!g_pLTCommon || g_pLTCommon->GetObjectPlacements(&placements) != LT_OK)
        return false;
    // Both only grow, so their sum changes whenever either does.
    *stamp = placements + m_nViewChanges;
    return true;
}

// Has to be called when an object enters or leaves a table or when its kind may have changed.
// Otherwise ApplyDisplayLimits goes on with the list it gathered earlier.
void CServerObjectMgr::NoteDisplayCandidateChange()
{
    ++m_pTables->m_nCandidateChanges;
}

void CServerObjectMgr::ApplyDisplayLimits()
{
    Tables& tables = *m_pTables;
    // A console variable's handle belongs to the engine that gave it. After a change of engine the
    // handles are dropped, and ConsoleInt asks for them by name again.
    if (tables.m_pConsoleOwner != g_pLTServer) {
        tables.m_pConsoleOwner = g_pLTServer;
        tables.m_hOtherPlayerNum = nullptr;
        tables.m_hNpcNum = nullptr;
        // Another engine counts its flag changes apart.
        tables.m_PlayerLimit.bWritten = false;
        tables.m_MonsterLimit.bWritten = false;
    }
    // The candidates are gathered again only after something that makes
    // them changed (see m_nCandidateChanges).
    auto gathered = [&](objmgr::DisplayLimit& limit) {
        // bGathered covers the first pass, when a stored count could happen to equal the counter
        // before anything was gathered. True keeps the earlier candidates, and false hands the
        // caller an empty list to fill.
        if (limit.bGathered && limit.nGatheredAt == tables.m_nCandidateChanges)
            return true;
        limit.bGathered = true;
        limit.nGatheredAt = tables.m_nCandidateChanges;
        limit.candidates.clear();
        return false;
    };
    if (TestShowMask(kShowOtherPlayersLimited)) {
        objmgr::DisplayLimit& players = tables.m_PlayerLimit;
        if (!gathered(players)) {
            players.candidates.reserve(tables.m_OtherPlayers.size());
            for (auto& [id, entry] : tables.m_OtherPlayers)
                if (entry.view.pObject)
                    AddDisplayCandidate(players, entry.view.pObject);
        }
        // A missing variable counts as 0 and hides the other players. The max is needed because
        // the limit is unsigned: -1 would turn into a huge number and show everyone. While the
        // mask bit is off this step is skipped, and the display states stay as they are.
        LimitDisplayed(players, size_t(std::max(0, ConsoleInt(tables.m_hOtherPlayerNum, "OtherPlayerNum", 0))));
    }
    // Monsters are limited whatever the show mask says, and a missing NpcNum stands for 1. Just
    // kind 3 counts: the kinds 4 and 5 share the class CNpcMonster but are not limited here.
    objmgr::DisplayLimit& monsters = tables.m_MonsterLimit;
    if (!gathered(monsters)) {
        monsters.candidates.reserve(tables.m_Npcs.size());
        for (auto& [id, entry] : tables.m_Npcs)
            if (entry.view.pObject && int8_t(entry.data.byKind) == kNpcKindMonster)
                AddDisplayCandidate(monsters, entry.view.pObject);
    }
    if (!monsters.candidates.empty())
        LimitDisplayed(monsters, size_t(std::max(0, ConsoleInt(tables.m_hNpcNum, "NpcNum", 1))));
}

void CServerObjectMgr::UpdateClientViewPosition()
{
    if (!m_hClient || !m_pPlayer || !g_pLTServer)
        return;
    LTVector position;
    g_pLTServer->GetObjectPos(m_pPlayer->GetHandle(), &position);
    g_pLTServer->SetClientViewPos(m_hClient, &position);
}

void CServerObjectMgr::ProcessDelayedRemovals()
{
    for (auto it = m_pTables->m_DelayedRemovals.begin(); it != m_pTables->m_DelayedRemovals.end();) {
        DelayedRemoval& entry = it->second;
        // An entry added with a count of 0 is raised to 1 and then to 2 by two passes, and the
        // third pass removes it.
        if (entry.nFrames < kDelayedRemovalFrames) {
            ++entry.nFrames;
            ++it;
            continue;
        }
        // The reference goes before RemoveObject, so that a removal made here is not reported back
        // to OnLinkBroken. The loop goes on with the result of erase, since the old iterator is no
        // longer valid.
        delete entry.pRef;
        if (HOBJECT handle = HandleOf(entry.pObject); handle && g_pLTServer)
            g_pLTServer->RemoveObject(handle);
        it = m_pTables->m_DelayedRemovals.erase(it);
    }
}

int32_t CServerObjectMgr::AddDelayedRemoval(uint64_t id, CGameObjectBase* object, LTObjRefNotifier* reference)
{
    // The entry takes over the ownership of 'reference'. If the id is waiting already, the
    // reference kept so far is freed and the wait starts again at 0 for the new object.
    DelayedRemoval& entry = m_pTables->m_DelayedRemovals[id];
    delete entry.pRef;
    entry = DelayedRemoval{object, reference, 0};
    return 1;
}

// --- players ------------------------------------------------------------------------

namespace {

// Shared by both kinds of player object, which differ in class, display category, second flags
// word and skin. The record supplies position and heading alone; the look in it is applied later.
// Null comes back if the engine, the class or the object is missing.
CGameObjectBase* CreatePlayerObject(const char* className, const CHAR_DATA& record, uint32_t displayCategory,
                                    uint32_t flags2, const char* model, const char* skin)
{
    if (!g_pLTServer)
        return nullptr;
    HCLASS objectClass = g_pLTServer->GetClass(className);
    if (!objectClass)
        return nullptr;
    ObjectCreateStruct create{};
    create.m_ObjectType = 1;
    create.m_Flags = 0xEA101;
    // With the bit set the flags go from 0xEA101 to 0xEA103.
    if (TestDisplayMode(displayCategory))
        create.m_Flags |= 2; // the shadow bit
    create.m_Flags2 = flags2;
    create.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    create.m_Pos = RecordPosition(record);
    float heading;
    const uint32_t bits = record.GetWordAt(kWordHeading);
    std::memcpy(&heading, &bits, 4);
    create.m_Rotation = HeadingRotation(heading);
    CopyName(create.m_Filename, model);
    if (skin)
        CopyName(create.m_SkinNames[0], skin);
    CopyName(create.m_RenderStyleNames[0], "RS\\SKINMESH.LTB");
    CopyName(create.m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    auto* object = dynamic_cast<CGameObjectBase*>(g_pLTServer->CreateObject(objectClass, &create));
    if (!object)
        return nullptr;
    object->SetRequestedRenderStyles(create.m_RenderStyleNames[0], create.m_RenderStyleNames[1]);
    return object;
}

void SetDimsFromAnimation(CGameObjectBase* object)
{
    HOBJECT handle = object->GetHandle();
    if (!g_pLTServer || !g_pLTCommon || !g_pLTPhysics)
        return;
    LTVector dims;
    // The dims are those of the animation playing at this moment, so the object must already have
    // its model. If the animation has none, the object keeps the dims it has.
    if (g_pLTCommon->GetModelAnimUserDims(handle, &dims, g_pLTServer->GetObjectAnimation(handle)) == LT_OK)
        g_pLTPhysics->SetObjectDims(handle, &dims, 0);
}

} // namespace

CGameObjectBase* CServerObjectMgr::CreateServerPlayerObject(const CHAR_DATA& record)
{
    CGameObjectBase* object = CreatePlayerObject("CServerPlayer", record, 1, 0x208, "models\\default.ltb", nullptr);
    if (object)
        SetDimsFromAnimation(object);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateOtherPlayerObject(const CHAR_DATA& record)
{
    CGameObjectBase* object =
        CreatePlayerObject("COtherPlayer", record, 2, 0x4208, "Models\\default.ltb", "Models\\INVISIBLE.DTX");
    if (!object)
        return nullptr;
    // The object starts with an invisible skin and waits here for its real look. It is queued
    // under the record's character id, while AddOtherPlayer files the entry under its 'id'
    // argument: both must be equal, or CompletePendingOtherPlayer finds no entry to refresh.
    m_pTables->m_PendingPlayers.emplace(uint64_t(record.GetCharId()), object);
    SetDimsFromAnimation(object);
    return object;
}

CGameObjectBase* CServerObjectMgr::CreateMainPlayer(uint64_t id, const CHAR_DATA& record)
{
    // A repeated call answers the object in place and ignores the new record. SetMainPlayerData is
    // the way to change the record afterwards.
    if (m_pPlayer)
        return m_pPlayer;
    CGameObjectBase* object = CreateServerPlayerObject(record);
    if (!object)
        return nullptr;
    m_pPlayer = object;
    m_pMainPlayer = dynamic_cast<CPlayer*>(object);
    // The record is stored before ApplyCharData runs, because that call is given no data and
    // depends on what is already in place.
    m_PlayerData = record;
    NoteRecordChange();
    delete m_pPlayerRef;
    m_pPlayerRef = NewObjectRef(object);
    object->SetObjectId(id);
    if (m_pMainPlayer)
        m_pMainPlayer->ApplyCharData();
    if (!object->HasShadow())
        object->SetShadow(false);
    NotifyWorldObjectAdd(id, object->GetHandle(), kWorldObjectMainPlayer);
    return object;
}

CGameObjectBase* CServerObjectMgr::AddOtherPlayer(uint64_t id, const CHAR_DATA& record)
{
    if (GetConsoleVariableInt("DebugCreate") & kDebugCreateNoOtherPlayers)
        return nullptr;
    // During automatic flight distant players are not created at all. The distance includes the
    // height here, and the limit itself is already too far: offsets of 900, 0 and 1200 give
    // exactly 1500 and are refused.
    if (IsMainPlayerInAutoFlight()) {
        LTVector own;
        m_pPlayer->GetPosition(own);
        const LTVector other = RecordPosition(record);
        const float dx = other.x - own.x, dy = other.y - own.y, dz = other.z - own.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) >= 1500.0f)
            return nullptr;
    }
    // A known id answers its object, and the new record is not applied. ReplaceOtherPlayerData
    // does that.
    if (OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id))
        return entry->view.pObject;
    CGameObjectBase* object = CreateOtherPlayerObject(record);
    if (!object)
        return nullptr;
    // A partner or companion may have been added before its owner, when AddNpc could not yet see
    // the owner's record. Their visibility is therefore settled again as soon as the owner
    // appears.
    const bool shown = g_Hooks.pIsPlayerShown && g_Hooks.pIsPlayerShown(&record);
    object->SetVisible(shown);
    if (NpcEntry* partner = FindPartnerByOwner(id); partner && partner->pObject)
        partner->pObject->SetVisible(shown && ShowPartners());
    // A player with an open stall shows without its companion.
    if (NpcEntry* companion = FindNpcByOwner(id); companion && companion->pObject)
        companion->pObject->SetVisible(record.GetWordAt(kWordStallOpen) == 0 && shown);
    OtherPlayerRecord& entry = m_pTables->m_OtherPlayers[id];
    NoteDisplayCandidateChange();
    NoteRecordChange();
    entry.data = record;
    entry.view.pObject = dynamic_cast<CPlayer*>(object);
    // The view points at the record in the same entry. The table must therefore keep its entries
    // in place when it grows; a container that moves them would leave this pointer dangling.
    entry.view.pData = &entry.data;
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    if (!object->HasShadow())
        object->SetShadow(false);
    NotifyWorldObjectAdd(id, object->GetHandle(), kWorldObjectOtherPlayer);
    return object;
}

int32_t CServerObjectMgr::RemoveOtherPlayer(uint64_t id)
{
    OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id);
    if (!entry)
        return 0;
    RemoveWorldObject(id, HandleOf(entry->view.pObject), entry->pRef);
    m_pTables->m_OtherPlayers.erase(id);
    NoteDisplayCandidateChange();
    NoteRecordChange();
    return 1;
}

// --- character records ------------------------------------------------------------

void CServerObjectMgr::UpdateMainPlayerCharData(const DataUpdateMessage& update)
{
    // ApplyMaskedUpdate writes into m_PlayerData and reports through the notifier. The callback
    // passes a change to the main player first, then to the GUI player of slot 1 and then to the
    // client. The flag is collected across the calls, so INLMSG_CHAR_DATA goes out once at the end
    // rather than once per field.
    MainPlayerUpdate context{this, false};
    auto callback = [](const CHAR_DATA& before, const CHAR_DATA& after, uint32_t firstWord, void* data) {
        auto* state = static_cast<MainPlayerUpdate*>(data);
        CServerObjectMgr* mgr = state->pMgr;
        // Without a player object the new values are still stored, but nobody is told, and the
        // closing notice is left out as well.
        if (!mgr->m_pPlayer)
            return;
        if (!state->bEventField)
            state->bEventField = IsCharDataEventField(firstWord);
        if (mgr->m_pMainPlayer)
            mgr->m_pMainPlayer->OnCharDataChanged(before, after, firstWord);
        if (auto* guiPlayer = dynamic_cast<CGuiPlayer*>(mgr->FindGuiPlayer(GetGuiModelId(kOwnGuiModelSlot))))
            guiPlayer->OnCharDataChanged(before, after, firstWord);
        // The code of the message names the field: a change that starts at word 43 is sent as
        // INLMSG_CHAR_DATA_UPDATE + 43.
        CClientNotify(INLMSG_CHAR_DATA_UPDATE + firstWord).Send();
    };
    CharDataUpdateNotifier notifier(m_PlayerData, GetCharDataFieldTable(), kCharDataFieldCount, callback, &context);
    ApplyMaskedUpdate(update, &m_PlayerData, CHAR_DATA::kWordCount, &notifier);
    NoteRecordChange();
    if (context.bEventField)
        CClientNotify(INLMSG_CHAR_DATA).Send();
}

void CServerObjectMgr::UpdateOtherPlayerCharData(uint64_t id, const DataUpdateMessage& update)
{
    OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id);
    if (!entry)
        return;
    auto callback = [](const CHAR_DATA& before, const CHAR_DATA& after, uint32_t firstWord, void* data) {
        auto* mgr = static_cast<CServerObjectMgr*>(data);
        // The entry is looked up afresh for a call, and by the id in 'before': that still is the
        // old one even if the update changes the id. An entry no longer in the table is passed
        // over.
        OtherPlayerRecord* found = FindIn(mgr->m_pTables->m_OtherPlayers, uint64_t(before.GetCharId()));
        if (found && found->view.pObject)
            found->view.pObject->OnCharDataChanged(before, after, firstWord);
    };
    CharDataUpdateNotifier notifier(entry->data, GetCharDataFieldTable(), kCharDataFieldCount, callback, this);
    ApplyMaskedUpdate(update, &entry->data, CHAR_DATA::kWordCount, &notifier);
    NoteRecordChange();
}

int32_t CServerObjectMgr::SetMainPlayerData(uint64_t id, const CHAR_DATA& record, bool refresh)
{
    // The record is kept even without a player object, and the 0 then says that there was nothing
    // to refresh or announce.
    m_PlayerData = record;
    NoteRecordChange();
    if (!m_pPlayer)
        return 0;
    const uint64_t oldId = m_pPlayer->GetObjectId();
    m_pPlayer->SetObjectId(id);
    // Without 'refresh' the object keeps its look and INLMSG_CHAR_DATA is not sent. A changed id
    // is still announced below.
    if (refresh) {
        if (m_pMainPlayer)
            m_pMainPlayer->ApplyCharData();
        if (auto* guiPlayer = dynamic_cast<CGuiPlayer*>(FindGuiPlayer(GetGuiModelId(kOwnGuiModelSlot))))
            guiPlayer->RefreshAppearance();
        CClientNotify(INLMSG_CHAR_DATA).Send();
    }
    // The add and remove notices name an object by its id, so a new id for the same object is told
    // as a removal followed by an addition.
    if (id != oldId) {
        NotifyWorldObjectRemove(oldId);
        NotifyWorldObjectAdd(id, m_pPlayer->GetHandle(), kWorldObjectMainPlayer);
    }
    return 1;
}

int32_t CServerObjectMgr::ReplaceOtherPlayerData(uint64_t id, const CHAR_DATA& record)
{
    OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id);
    if (!entry)
        return 0;
    // The record is replaced as a whole, without a comparison field by field: OnCharDataChanged is
    // not called, and the object builds itself anew with ApplyCharData. CompletePendingOtherPlayer
    // relies on this to give a waiting player its look.
    entry->data = record;
    NoteRecordChange();
    if (entry->view.pObject) {
        entry->view.pObject->SetObjectId(id);
        entry->view.pObject->ApplyCharData();
    }
    return 1;
}

void CServerObjectMgr::CopyCharListFields(const CHAR_DATA& record)
{
    // These seven words are taken over and the rest of the main player's record stays as it is. No
    // object is refreshed and no notice is sent; just the record count moves.
    for (int word : {20, 21, 248, 249, 250, 256, 310})
        m_PlayerData.SetWordAt(word, record.GetWordAt(word));
    NoteRecordChange();
}

// --- NPCs ---------------------------------------------------------------------------

namespace {

// The engine class of every NPC kind, 0 to 21.
constexpr const char* kNpcClassNames[] = {
    "CNpcNormal",  "CNpcNormal",  "CNpcFight",      "CNpcMonster", "CNpcMonster", "CNpcMonster",
    "CNpcGF",      "CNpcNormal",  "CNpcNormal",     "CNpcNormal",  "CNpcMonster", "CNpcMonster",
    "CNpcNormal",  "CNpcNormal",  "CNpcPartner",    "CNpcNormal",  "CNpcNormal",  "CNpcGuildBuild",
    "CNpcMonster", "CNpcMonster", "CNpcMonster",    "CNpcNormal",
};

} // namespace

const char* CServerObjectMgr::GetNpcClassName(int32_t kind)
{
    constexpr int32_t count = int32_t(std::size(kNpcClassNames));
    // The kind is the index, so the order of the names must not change: 6 gives CNpcGF, 14
    // CNpcPartner and 17 CNpcGuildBuild. A kind outside the table, such as -1 or 22, falls back on
    // index 0, CNpcNormal.
    return kNpcClassNames[kind >= 0 && kind < count ? kind : 0];
}

HCLASS CServerObjectMgr::GetNpcClass(int32_t kind)
{
    // Without a class CreateNpcObject gives up, and AddNpc with it, so the bit keeps partners out
    // of the world altogether.
    if (kind == kNpcKindPartner && (GetConsoleVariableInt("DebugCreate") & kDebugCreateNoPartners))
        return nullptr;
    return g_pLTServer ? g_pLTServer->GetClass(GetNpcClassName(kind)) : nullptr;
}

uint32_t CServerObjectMgr::GetNpcCreateFlags(const NpcInfoEntry& record, const NpcTemplate* npcTemplate)
{
    // The category decides whose display setting rules the shadow: 1 for the own companion, 2 for
    // someone else's and 4 for the rest. A guild building with a template gets 0x20C4101 | 0x2000
    // = 0x20C6101, or 0x20C6103 with the shadow bit.
    uint32_t flags = npcTemplate ? 0x20C4101u : 1u;
    uint32_t category = 4;
    switch (NpcKind(record)) {
    case kNpcKindCompanion:
        flags &= ~0x30000u;
        category = IsOwnId(record.nOwnerId) ? 1 : 2;
        break;
    case kNpcKindPartner:
        flags &= ~0x30000u;
        break;
    case kNpcKindGuildBuilding:
        flags |= 0x2000u;
        break;
    default:
        break;
    }
    if (TestDisplayMode(category))
        flags |= 2u;
    return flags;
}

CGameObjectBase* CServerObjectMgr::CreateNpcObject(uint64_t id, const NpcInfoEntry& record)
{
    // The way leads from the record to the NPC template, from there to its Attachment, and from
    // the kind to the engine class. A gap anywhere gives null before an object exists, so there is
    // nothing to undo.
    if (!g_pDataTemplate || !g_pLTServer)
        return nullptr;
    const NpcTemplate* npcTemplate = g_pDataTemplate->GetNpcTemplate(record.nTemplateId);
    if (!npcTemplate)
        return nullptr;
    const Attachment* attachment = g_pDataTemplate->GetAttachment(uint32_t(npcTemplate->iAttachId));
    if (!attachment)
        return nullptr;
    const int8_t kind = NpcKind(record);
    HCLASS objectClass = GetNpcClass(kind);
    if (!objectClass)
        return nullptr;
    const float rate = npcTemplate->fModelRate;
    ObjectCreateStruct create{};
    create.m_ObjectType = 1;
    create.m_Flags = GetNpcCreateFlags(record, npcTemplate);
    create.m_Flags2 = (kind == kNpcKindPartner && IsOwnId(record.nOwnerId)) ? 0u : 0x4000u;
    create.m_Scale = LTVector(rate, rate, rate);
    create.m_Pos = LTVector(record.fPosX, record.fPosY,
                            record.fPosZ);
    create.m_Rotation = HeadingRotation(record.fHeading);
    // The template's name is read within its field, terminated or not.
    char name[sizeof(attachment->szName) + 1] = {};
    // The buffer is one byte longer than the field and zeroed, so a name that fills the field
    // still ends in a terminator for CopyName.
    std::memcpy(name, attachment->szName, sizeof(attachment->szName));
    CopyName(create.m_Name, name);
    CopyName(create.m_Filename, "Models\\default.ltb");
    CopyName(create.m_SkinNames[0], "Models\\INVISIBLE.DTX");
    CopyName(create.m_RenderStyleNames[0], "RS\\SKINMESH.LTB");
    CopyName(create.m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    auto* object = dynamic_cast<CGameObjectBase*>(g_pLTServer->CreateObject(objectClass, &create));
    if (!object)
        return nullptr;
    if (auto* npc = dynamic_cast<CNpc*>(object)) {
        npc->SetStateDirect(record.byState);
        npc->SetModelRate(rate);
    }
    // The object starts invisible and gets its look when the queue reaches it. AddNpc has to file
    // the entry under the same id before the next Update, because CompletePendingNpc needs both
    // the queue and the table to know the NPC.
    m_pTables->m_PendingNpcs.emplace(id, object);
    HOBJECT handle = object->GetHandle();
    LTVector dims;
    if (g_pLTCommon && g_pLTPhysics &&
        g_pLTCommon->GetModelAnimUserDims(handle, &dims, g_pLTServer->GetObjectAnimation(handle)) == LT_OK) {
        // The model's dims do not know the scale given to the object. At a rate of 1.5, dims of
        // (10, 40, 10) become (15, 60, 15), and MoveObjectToGround needs the scaled ones.
        dims = LTVector(dims.x * rate, dims.y * rate, dims.z * rate);
        g_pLTPhysics->SetObjectDims(handle, &dims, 0);
    }
    MoveObjectToGround(handle, create.m_Pos, dims);
    return object;
}

bool CServerObjectMgr::IsMainPlayerInAutoFlight()
{
    return m_pMainPlayer && m_pMainPlayer->IsInAutoFlyMovement();
}

void CServerObjectMgr::SendObjectMessage(HOBJECT object, uint32_t code)
{
    IMessageWriter* writer = nullptr;
    if (!object || !g_pLTCommon || g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    // Writer and reader are reference counted, and an AddRef here has its Release below. A return
    // added between them would leak the message.
    writer->AddRef();
    writer->WriteBits(code, 32);
    if (IMessageReader* reader = writer->CreateReader()) {
        reader->AddRef();
        SendMessageToHandle(reader, object);
        reader->Release();
    }
    writer->Release();
}

CGameObjectBase* CServerObjectMgr::AddNpc(uint64_t id, const NpcInfoEntry& record)
{
    // In automatic flight NPCs are refused at whatever distance, whereas AddOtherPlayer still
    // accepts players nearby.
    if ((GetConsoleVariableInt("DebugCreate") & kDebugCreateNoNpcs) || IsMainPlayerInAutoFlight())
        return nullptr;
    if (NpcRecord* entry = FindIn(m_pTables->m_Npcs, id))
        return entry->view.pObject;
    CGameObjectBase* object = CreateNpcObject(id, record);
    if (!object)
        return nullptr;
    // Data, object, reference and id are in place before the notice and the guide trigger go out,
    // because their receivers may look the NPC up at once.
    NpcRecord& entry = m_pTables->m_Npcs[id];
    NoteDisplayCandidateChange();
    NoteRecordChange();
    entry.data = record;
    entry.nExtra = 0;
    entry.view.pObject = object;
    entry.view.pData = &entry.data;
    entry.pRef = NewObjectRef(object);
    object->SetObjectId(id);
    NotifyWorldObjectAdd(id, object->GetHandle(), kWorldObjectNpc);
    if (g_Hooks.pFireGuideTrigger)
        g_Hooks.pFireGuideTrigger(kGuideTriggerNpcAdded, record.nTemplateId, 0);
    const uint64_t owner = record.nOwnerId;
    const bool own = IsOwnId(owner);
    switch (NpcKind(record)) {
    case kNpcKindCompanion: {
        // The companion is hidden until its owner has been checked. It then shows if its owner
        // does, except beside someone else's open stall. If that owner's record is not known yet,
        // the stall cannot be checked here, and AddOtherPlayer decides again later.
        object->SetVisible(false);
        object->SetOwnerId(owner);
        if (own) {
            // The id is handed over before the notice, so a receiver that asks for the own
            // companion already gets this one.
            if (g_Hooks.pSetOwnGfId)
                g_Hooks.pSetOwnGfId(id);
            CClientNotify(INLMSG_D2C_GF_CREATE).U64(id).Send();
            object->SetShadow(TestDisplayMode(1) != 0);
        } else {
            object->SetShadow(TestDisplayMode(2) != 0);
        }
        bool visible = IsOwnerShown(owner);
        if (!own && visible) {
            const CHAR_DATA* ownerData = GetOtherPlayerCharData(owner);
            if (ownerData && ownerData->GetWordAt(kWordStallOpen) != 0)
                visible = false;
        }
        object->SetVisible(visible);
        break;
    }
    case kNpcKindKind12:
        if (g_Hooks.pSetOwnKind12NpcId)
            g_Hooks.pSetOwnKind12NpcId(id);
        break;
    case kNpcKindPartner:
        object->SetOwnerId(owner);
        object->SetShadow(false);
        // The own partner keeps the visibility it was created with. Someone else's needs both a
        // shown owner and the setting that shows partners.
        if (!own)
            object->SetVisible(IsOwnerShown(owner) && ShowPartners());
        break;
    default:
        object->SetShadow(false);
        break;
    }
    return object;
}

int CServerObjectMgr::UpdateNpcValues(uint64_t id, const IdValuePair* pairs, size_t count)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    if (!entry)
        return 0;
    // A null list counts as empty, unknown ids are ignored and of a repeated id the last value
    // stays. The pairs (1, 500) and (5, 800) set nHp to 500 and nMaxHp to 800. The refresh message
    // below is sent even if no value was taken over.
    for (size_t i = 0; pairs && i < count; ++i) {
        switch (pairs[i].nId) {
        case 0: entry->nExtra = pairs[i].nValue; break;
        case 1: entry->data.nHp = pairs[i].nValue; break;
        case 5: entry->data.nMaxHp = pairs[i].nValue; break;
        case 6: entry->data.nCode6Value = pairs[i].nValue; break;
        default: break;
        }
    }
    NoteRecordChange();
    if (CGameObjectBase* object = entry->view.pObject) {
        object->SetObjectId(id);
        SendObjectMessage(object->GetHandle(), kObjectMessageRefreshValues);
    }
    if (NpcKind(entry->data) == kNpcKindCompanion && IsOwnId(entry->data.nOwnerId))
        CClientNotify(INLMSG_D2C_GF_UPDATE).Send();
    return 1;
}

int32_t CServerObjectMgr::RemoveNpc(uint64_t id)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    if (!entry)
        return 0;
    const int8_t kind = NpcKind(entry->data);
    const bool own = IsOwnId(entry->data.nOwnerId);
    // The kept id is cleared if it still names this NPC: a newer companion may have taken its
    // place and must not be lost. The delete notice hangs on the same test.
    if (kind == kNpcKindCompanion && own && g_Hooks.pGetOwnGfId && g_Hooks.pGetOwnGfId() == id) {
        if (g_Hooks.pSetOwnGfId)
            g_Hooks.pSetOwnGfId(0);
        CClientNotify(INLMSG_D2C_GF_DELETE).U64(id).Send();
    }
    if (kind == kNpcKindKind12 && own && g_Hooks.pSetOwnKind12NpcId)
        g_Hooks.pSetOwnKind12NpcId(0);
    RemoveWorldObject(id, HandleOf(entry->view.pObject), entry->pRef);
    m_pTables->m_Npcs.erase(id);
    NoteDisplayCandidateChange();
    NoteRecordChange();
    return 1;
}

// --- appearance queue ---------------------------------------------------------------

void CServerObjectMgr::CancelPendingAppearance(uint64_t id)
{
    // An id waits either as an NPC or as a player, so the second queue is tried when the first had
    // nothing. An id that is not waiting does no harm, and callers need not check beforehand.
    if (m_pTables->m_PendingNpcs.erase(id) == 0)
        m_pTables->m_PendingPlayers.erase(id);
}

void CServerObjectMgr::ClearPendingAppearances()
{
    m_pTables->m_PendingNpcs.clear();
    m_pTables->m_PendingPlayers.clear();
}

size_t CServerObjectMgr::GetPendingCount(bool npcs) const
{
    return npcs ? m_pTables->m_PendingNpcs.size() : m_pTables->m_PendingPlayers.size();
}

std::pair<float, uint64_t> CServerObjectMgr::FindNearestPending(bool npcs)
{
    const std::map<uint64_t, CGameObjectBase*>& pending = npcs ? m_pTables->m_PendingNpcs : m_pTables->m_PendingPlayers;
    // Without a waiting object or without a main player to measure from, the result is the large
    // distance with the id 0.
    if (pending.empty() || !pending.begin()->second || !m_pPlayer)
        return {kNoPendingDistance, 0};
    LTVector own;
    m_pPlayer->GetPosition(own);
    auto distance = [&](CGameObjectBase* object) {
        LTVector position;
        if (object)
            object->GetPosition(position);
        // The height is left out: an object 3 and 4 units away in x and z counts as 5 away,
        // however high it stands.
        const float dx = position.x - own.x, dz = position.z - own.z;
        return std::sqrt(dx * dx + dz * dz);
    };
    float best = distance(pending.begin()->second);
    uint64_t bestId = pending.begin()->first;
    float priorityDistance = best;
    uint64_t priorityId = 0;
    bool hasPriority = false;
    for (const auto& [id, object] : pending) {
        const float d = distance(object);
        if (d < best) {
            best = d;
            bestId = id;
        }
        if (d < priorityDistance && IsNormalNpcOrActiveModel(object)) {
            priorityDistance = d;
            priorityId = id;
            hasPriority = true;
        }
    }
    // The reported 0.0 is a rank and not a measured distance. It lets an NPC found this way go
    // ahead of a waiting player in CompleteNextPendingAppearance, even if that player stands
    // closer.
    if (hasPriority)
        return {0.0f, priorityId};
    return {best, bestId};
}

bool CServerObjectMgr::CompletePendingNpc(uint64_t id)
{
    auto pending = m_pTables->m_PendingNpcs.find(id);
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    if (pending == m_pTables->m_PendingNpcs.end() || !entry)
        return false;
    m_pTables->m_PendingNpcs.erase(pending);
    // A copy is passed on, because ReplaceNpcData assigns its argument to this same entry. The
    // point of the call is not new data but the message that makes the object load its look.
    const NpcInfoEntry record = entry->data;
    ReplaceNpcData(id, record);
    return true;
}

bool CServerObjectMgr::CompletePendingOtherPlayer(uint64_t id)
{
    if (m_pTables->m_PendingPlayers.erase(id) == 0)
        return false;
    if (OtherPlayerRecord* entry = FindIn(m_pTables->m_OtherPlayers, id)) {
        const CHAR_DATA record = entry->data;
        ReplaceOtherPlayerData(id, record);
    }
    // The queue did shrink, so this is true even if the player's entry no longer exists.
    return true;
}

void CServerObjectMgr::CompleteNextPendingAppearance()
{
    if (m_pTables->m_PendingNpcs.empty() && m_pTables->m_PendingPlayers.empty())
        return;
    // One appearance is completed per 30 ms at most, which spreads the loading over several
    // frames. The first object waits the 30 ms because the clock starts with it; after a long
    // pause the next one is completed at once. The unsigned subtraction survives the wrap of
    // GetTickCount: a clock of 0xFFFFFFF0 and a time of 0x10 give 32.
    const uint32_t now = GetTickCount();
    if (!m_bCompletionClockSet) {
        m_nCompletionClock = now;
        m_bCompletionClockSet = true;
    }
    if (now - m_nCompletionClock < kCompletionSpacingMs)
        return;
    const std::pair<float, uint64_t> npc = FindNearestPending(true);
    const std::pair<float, uint64_t> player = FindNearestPending(false);
    // On equal distances the player goes first. Without a main player both sides answer the id 0,
    // and the call for the player then finds nothing to complete.
    if (npc.first < player.first)
        CompletePendingNpc(npc.second);
    else
        CompletePendingOtherPlayer(player.second);
    m_nCompletionClock = now;
}

int32_t CServerObjectMgr::ReplaceNpcData(uint64_t id, const NpcInfoEntry& record)
{
    NpcRecord* entry = FindIn(m_pTables->m_Npcs, id);
    if (!entry)
        return 0;
    entry->data = record;
    // The new record can bring another kind, and the kind decides whether the NPC counts among the
    // limited monsters.
    NoteDisplayCandidateChange();
    NoteRecordChange();
    if (CGameObjectBase* object = entry->view.pObject) {
        object->SetObjectId(id);
        // The look is not built here: the object does that when it receives this message.
        // CompletePendingNpc comes through here for the same effect.
        SendObjectMessage(object->GetHandle(), kObjectMessageRefreshAppearance);
    }
    return 1;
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
    return uint32_t(rest) + 1000000u * data->GetServerLine();
}
