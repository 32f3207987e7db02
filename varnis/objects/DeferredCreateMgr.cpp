/*
 * Holds back the making of props, special effects and sounds until they come into range, and
 * limits how many of each kind are served at a time. AddEntry stores a compact copy of a creation
 * record, Build sorts the entries into a quadtree over x and z, and each Update tests that tree
 * against the view box and makes the objects of the nearest candidates. Entries added after a
 * Build are not seen by Update until Build runs again. The tree, the candidate lists and the
 * created objects all point at entries the manager owns, and those stay in place until Clear.
 */
#include "DeferredCreateMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "GameObjectBase.h"
#include "ServerObjectMgr.h"
#include "WorldPoints.h"
#include "iltclient.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

CDeferredCreateMgr* g_pDeferredCreateMgr = nullptr;

// Past this depth a node stays a leaf whatever it holds.
constexpr int kMaxDepth = 48;
// Cosine of about 45.6 degrees, the widest angle to either side of the facing that still counts as
// in view.
constexpr float kInViewCosine = 0.7f;

// The slots number the record's texts without gaps, the name last, so a loop from 0 to kSlotName
// reaches them all. SlotText relies on this order for its range tests.
constexpr uint16_t kSlotFilename = 0;
constexpr uint16_t kSlotSkins = 1;
constexpr uint16_t kSlotRenderStyles = kSlotSkins + kCreateSkinCount;
constexpr uint16_t kSlotName = kSlotRenderStyles + kCreateRenderStyleCount;

// Indexed by KindIndex, so the order must follow the kind values.
const char* const kClassNames[CDeferredCreateMgr::kKinds] = {"PropType", "SpecialFX", "SoundFX"};

// Maps a kind to its array index; -1 marks an unknown kind, which is then neither listed nor
// created.
int KindIndex(uint32_t kind)
{
    return kind >= kDeferredProp && kind <= kDeferredSound ? int(kind) - 1 : -1;
}

char* SlotText(ObjectCreateStruct& record, uint16_t slot)
{
    if (slot == kSlotFilename)
        return record.m_Filename;
    if (slot < kSlotRenderStyles)
        return record.m_SkinNames[slot - kSlotSkins];
    if (slot < kSlotName)
        return record.m_RenderStyleNames[slot - kSlotRenderStyles];
    return record.m_Name;
}

const char* SlotText(const ObjectCreateStruct& record, uint16_t slot)
{
    // The cast only lets both overloads share one lookup; the result is const again, so the record
    // is not written.
    return SlotText(const_cast<ObjectCreateStruct&>(record), slot);
}

void CopyText(char* target, size_t size, const char* text, size_t length)
{
    // One byte is kept for the closing zero: a text of 10 characters going into 8 bytes keeps 7.
    // The size must be at least 1, as size - 1 would wrap at 0.
    length = std::min(length, size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

} // namespace

// --- the stored creation record --------------------------------------------------------

void CStoredCreateRecord::Store(const ObjectCreateStruct& record)
{
    m_ObjectType = record.m_ObjectType;
    m_ContainerCode = record.m_ContainerCode;
    m_Flags = record.m_Flags;
    m_Flags2 = record.m_Flags2;
    m_RenderGroup = record.m_RenderGroup;
    m_UserData = record.m_UserData;
    m_Scale = record.m_Scale;
    m_Pos = record.m_Pos;
    m_Rotation = record.m_Rotation;
    m_Names.clear();
    for (uint16_t slot = 0; slot <= kSlotName; ++slot) {
        const char* text = SlotText(record, slot);
        const size_t length = strnlen(text, kCreateNameLength - 1);
        // Empty texts are not stored; Restore leaves their slots as the cleared record has them.
        if (length)
            m_Names.push_back({slot, std::string(text, length)});
    }
    m_Properties.clear();
    const GenericPropList* list = record.m_pProperties;
    CDeferredCreateMgr* manager = CDeferredCreateMgr::GetInstance();
    for (uint32_t i = 0; list && list->m_pEntries && i < list->m_nEntries; ++i) {
        const GenericPropEntry& entry = list->m_pEntries[i];
        const GenericProp& value = entry.m_Value;
        // The property keeps only a pointer to the manager's single copy of the name, so records
        // that use the same names share them. The pointer is good only while the manager lives.
        const char* name = manager->InternName(std::string_view(entry.m_Name, strnlen(entry.m_Name, sizeof(entry.m_Name) - 1)));
        m_Properties.push_back({name, entry.m_Type,
                                std::string(value.m_String, strnlen(value.m_String, sizeof(value.m_String) - 1)),
                                value.m_Vec, value.m_Color, value.m_Rotation, value.m_Long, value.m_Float,
                                value.m_Bool});
    }
}

// Fills the record and, separately, the property array. The record's property pointer stays null,
// so the caller must point it at the array before use, as CreateObjectFor does.
void CStoredCreateRecord::Restore(ObjectCreateStruct& record, std::vector<GenericPropEntry>& properties) const
{
    InitCreateRecord(&record);
    record.m_ObjectType = m_ObjectType;
    record.m_ContainerCode = m_ContainerCode;
    record.m_Flags = m_Flags;
    record.m_Flags2 = m_Flags2;
    record.m_RenderGroup = m_RenderGroup;
    record.m_UserData = m_UserData;
    record.m_Scale = m_Scale;
    record.m_Pos = m_Pos;
    record.m_Rotation = m_Rotation;
    for (const Name& name : m_Names)
        CopyText(SlotText(record, name.m_Slot), kCreateNameLength, name.m_Text.data(), name.m_Text.size());
    // The array is reused from call to call, so the loop below has to write over values left by an
    // earlier record.
    properties.resize(m_Properties.size());
    for (size_t i = 0; i < m_Properties.size(); ++i) {
        const Property& stored = m_Properties[i];
        GenericPropEntry& entry = properties[i];
        CopyText(entry.m_Name, sizeof(entry.m_Name), stored.m_pName, std::strlen(stored.m_pName));
        entry.m_Type = stored.m_Type;
        GenericProp& value = entry.m_Value;
        value.m_Vec = stored.m_Vec;
        value.m_Color = stored.m_Color;
        CopyText(value.m_String, sizeof(value.m_String), stored.m_Text.data(), stored.m_Text.size());
        value.m_Rotation = stored.m_Rotation;
        value.m_Long = stored.m_Long;
        value.m_Float = stored.m_Float;
        value.m_Bool = stored.m_Bool;
    }
}

// --- entries -------------------------------------------------------------------------------

void DeferredCreateEntry::Init(const ObjectCreateStruct& record, uint32_t kind)
{
    m_Record.Store(record);
    m_Kind = kind;
    m_bCreated = 0;
    m_bInRange = 0;
    m_Distance = 0;
    m_bNeedsPlacement = 1;
    m_Radius = 0.0f;
    m_LastInRangeTime = 0;
    m_CullDistance = kDefaultCullDistance;
    if (!g_pLTServer)
        return;
    // These reads name no object: they go to whatever property set the engine has open, so Init
    // must run while this object's own properties are being read. A missing CullDistance keeps the
    // default.
    GenericProp prop;
    if (g_pLTServer->GetPropGeneric("Pos", &prop) == LT_OK) {
        m_Pos = prop.m_Vec;
        m_Record.SetPosition(prop.m_Vec);
    }
    if (g_pLTServer->GetPropGeneric("Rotation", &prop) == LT_OK)
        m_Record.SetRotation(prop.m_Rotation);
    if (g_pLTServer->GetPropGeneric("CullDistance", &prop) == LT_OK)
        m_CullDistance = prop.m_Long;
}

// --- the manager ---------------------------------------------------------------------------

CDeferredCreateMgr* CDeferredCreateMgr::GetInstance()
{
    // Made on first use, so a call after DestroyInstance starts a new, empty manager.
    if (!g_pDeferredCreateMgr)
        g_pDeferredCreateMgr = new CDeferredCreateMgr();
    return g_pDeferredCreateMgr;
}

void CDeferredCreateMgr::DestroyInstance()
{
    delete g_pDeferredCreateMgr;
    g_pDeferredCreateMgr = nullptr;
}

CDeferredCreateMgr::CDeferredCreateMgr()
    : m_pRoot(std::make_unique<Node>()), m_pScratchRecord(std::make_unique<ObjectCreateStruct>())
{
}

CDeferredCreateMgr::~CDeferredCreateMgr()
{
    // Objects still holding an entry pointer must be told to drop it before the blocks are freed.
    Clear();
}

const char* CDeferredCreateMgr::InternName(std::string_view name)
{
    auto found = m_Names.find(name);
    if (found == m_Names.end())
        found = m_Names.emplace(name).first;
    // Callers keep this pointer, so the container must not move its strings as it grows.
    return found->c_str();
}

// A console value of 0 or less means no cap. With a cap of 100, the entry after the 99th is
// allowed and the one after the 100th is refused. AddEntry does not ask, so its caller must.
bool CDeferredCreateMgr::CanAdd(uint32_t kind) const
{
    if (kind == kDeferredProp) {
        const int32_t cap = GetConsoleVariableInt("PropCount");
        return !(cap > 0 && m_PropCount >= uint32_t(cap));
    }
    if (kind == kDeferredSpecialFx) {
        const int32_t cap = GetConsoleVariableInt("SpecialFXCount");
        return !(cap > 0 && m_SpecialFxCount >= uint32_t(cap));
    }
    return true;
}

DeferredCreateEntry* CDeferredCreateMgr::AddEntry(const ObjectCreateStruct& record, uint32_t kind)
{
    const size_t index = m_Entries.size();
    // A new block is added when the existing ones are full. Growing the outer vector moves only
    // the block pointers, never the entries, and since entries are only appended, the free place
    // is always in the last block.
    if (index == m_Blocks.size() * kEntriesPerBlock)
        m_Blocks.push_back(std::make_unique<DeferredCreateEntry[]>(kEntriesPerBlock));
    DeferredCreateEntry* entry = &m_Blocks.back()[index % kEntriesPerBlock];
    entry->Init(record, kind);
    if (kind == kDeferredProp)
        ++m_PropCount;
    else if (kind == kDeferredSpecialFx)
        ++m_SpecialFxCount;
    m_Entries.push_back(entry);
    return entry;
}

void CDeferredCreateMgr::SetDetailLevel(uint32_t level)
{
    if (level == m_DetailLevel)
        return;
    static constexpr int32_t kBudgets[3][kKinds] = {{20, 20, 5}, {40, 40, 10}, {50, 50, 15}};
    // Levels above 2 share the last row: level 5 gives budgets of 50, 50 and 15 and is remembered
    // as 2.
    const uint32_t row = level < 2 ? level : 2;
    // Budgets are kept by kind: props, special effects, sounds.
    m_Budgets[0] = kBudgets[row][0];
    m_Budgets[1] = kBudgets[row][1];
    m_Budgets[2] = kBudgets[row][2];
    m_DetailLevel = row;
}

void CDeferredCreateMgr::Build()
{
    m_pRoot = std::make_unique<Node>();
    // Every node keeps the full list of the entries below it, not just the leaves, so Classify can
    // take a whole node without descending.
    m_pRoot->m_Entries = m_Entries;
    Split(*m_pRoot, 0);
}

void CDeferredCreateMgr::Split(Node& node, int depth)
{
    if (node.m_Entries.empty())
        return;
    float minX = node.m_Entries[0]->m_Pos.x, maxX = minX;
    float minZ = node.m_Entries[0]->m_Pos.z, maxZ = minZ;
    for (const DeferredCreateEntry* entry : node.m_Entries) {
        minX = std::min(minX, entry->m_Pos.x);
        maxX = std::max(maxX, entry->m_Pos.x);
        minZ = std::min(minZ, entry->m_Pos.z);
        maxZ = std::max(maxZ, entry->m_Pos.z);
    }
    // The bounds fit the entries themselves, not the parent's quarter, and are set before the leaf
    // test because Classify checks leaves by them too.
    node.m_MinX = minX;
    node.m_MaxX = maxX;
    node.m_MinZ = minZ;
    node.m_MaxZ = maxZ;
    if (node.m_Entries.size() <= kLeafEntries || depth >= kMaxDepth)
        return;
    const float cx = (minX + maxX) / 2.0f;
    const float cz = (minZ + maxZ) / 2.0f;
    std::unique_ptr<Node> children[4];
    for (auto& child : children)
        child = std::make_unique<Node>();
    for (DeferredCreateEntry* entry : node.m_Entries) {
        const float x = entry->m_Pos.x;
        const float z = entry->m_Pos.z;
        // The middle belongs to one side on each axis, so no entry lands in two children. With
        // bounds of 0 to 10 on both axes, x = 5 goes right and z = 5 goes lower.
        const bool left = minX <= x && x < cx;
        const bool right = cx <= x && x <= maxX;
        const bool upper = cz < z && z <= maxZ;
        const bool lower = minZ <= z && z <= cz;
        if (left && upper)
            children[0]->m_Entries.push_back(entry);
        else if (right && upper)
            children[1]->m_Entries.push_back(entry);
        else if (left && lower)
            children[2]->m_Entries.push_back(entry);
        else if (right && lower)
            children[3]->m_Entries.push_back(entry);
        // An entry that passes none (not a number) stays out of the children.
    }
    // Entries the rule cannot part (all at one point) keep the node a leaf.
    for (const auto& child : children)
        if (child->m_Entries.size() == node.m_Entries.size())
            return;
    // The children are moved in only once the split is known to part the entries; until then the
    // node is still a plain leaf.
    node.m_bHasChildren = 1;
    for (int i = 0; i < 4; ++i) {
        node.m_pChildren[i] = std::move(children[i]);
        Split(*node.m_pChildren[i], depth + 1);
    }
}

void CDeferredCreateMgr::JoinInRange(DeferredCreateEntry* entry)
{
    // Joining the list only makes the entry a candidate; Update raises m_bInRange later for those
    // within the budget.
    const int index = KindIndex(entry->m_Kind);
    if (index >= 0)
        m_InRange[index].push_back(entry);
}

bool CDeferredCreateMgr::PassesDistance(DeferredCreateEntry& entry) const
{
    const float dx = entry.m_Pos.x - m_PlayerPosition.x;
    const float dy = entry.m_Pos.y - m_PlayerPosition.y;
    const float dz = entry.m_Pos.z - m_PlayerPosition.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The limit is the largest float below 2^31. A greater distance, or one that is not a number,
    // would be undefined as an int32_t, so it becomes INT32_MAX. The fraction is cut: 99.9 counts
    // as 99 and passes a cull distance of 100, while 100.0 does not.
    entry.m_Distance = distance < 2147483520.0f ? int32_t(distance) : INT32_MAX;
    // A cull distance of 0 means no limit.
    return entry.m_CullDistance == 0 || entry.m_Distance < entry.m_CullDistance;
}

bool CDeferredCreateMgr::PassesView(DeferredCreateEntry& entry) const
{
    // The point is pushed along the facing by the radius, so a large object enters the view
    // sooner. Seen from the origin facing +z, an entry at x 10, z 5 has a cosine of 0.45 and
    // fails; with radius 10 it is tested at z 15, gets 0.83 and passes.
    const float px = entry.m_Pos.x + entry.m_Radius * m_Facing.x - m_ViewPosition.x;
    const float pz = entry.m_Pos.z + entry.m_Radius * m_Facing.z - m_ViewPosition.z;
    const float length = std::sqrt(px * px + pz * pz);
    // A point exactly at the viewer has no direction. The negated test also turns away a length
    // that is not a number.
    if (!(length > 0.0f))
        return false;
    if (!(m_Facing.x * (px / length) + m_Facing.z * (pz / length) > kInViewCosine))
        return false;
    return PassesDistance(entry);
}

void CDeferredCreateMgr::Classify(Node& node)
{
    if (node.m_MinX > m_ViewMax.x || node.m_MinZ > m_ViewMax.z || node.m_MaxX < m_ViewMin.x ||
        node.m_MaxZ < m_ViewMin.z) {
        node.m_State = 0;
        if (node.m_bVisible) {
            node.m_bVisible = 0;
            for (DeferredCreateEntry* entry : node.m_Entries)
                entry->m_bInRange = 0;
        }
        return;
    }
    // The node lies wholly inside the view box, so its entries need only the distance test and its
    // children are not visited. A node that just touches the edge does not count as inside.
    if (node.m_MinX > m_ViewMin.x && node.m_MinZ > m_ViewMin.z && m_ViewMax.x > node.m_MaxX &&
        m_ViewMax.z > node.m_MaxZ) {
        node.m_State = 1;
        node.m_bVisible = 1;
        for (DeferredCreateEntry* entry : node.m_Entries) {
            if (PassesDistance(*entry))
                JoinInRange(entry);
            else
                entry->m_bInRange = 0;
        }
        return;
    }
    // The node is partly inside, so its children decide for themselves. Only a leaf goes on to the
    // view test, entry by entry.
    if (node.m_bHasChildren) {
        node.m_State = 2;
        for (auto& child : node.m_pChildren)
            Classify(*child);
        return;
    }
    node.m_State = 1;
    node.m_bVisible = 1;
    for (DeferredCreateEntry* entry : node.m_Entries) {
        if (PassesView(*entry))
            JoinInRange(entry);
        else
            entry->m_bInRange = 0;
    }
}

void CDeferredCreateMgr::Update()
{
    // Set before the early return, so an update without entries also counts as a start.
    m_bStarted = true;
    if (m_Entries.empty())
        return;
    for (int kind = 0; kind < kKinds; ++kind) {
        m_InRange[kind].clear();
        m_Counters[kind] = 0;
    }
    // Without a client the box of the previous update stays in force; the player position is
    // likewise kept when there is no player.
    if (g_pLTClient)
        g_pLTClient->GetViewBox(&m_ViewMin, &m_ViewMax);
    if (g_pServerObjectMgr && g_pLTServer) {
        if (CGameObjectBase* player = g_pServerObjectMgr->GetPlayer())
            if (HOBJECT handle = player->GetHandle())
                g_pLTServer->GetObjectPos(handle, &m_PlayerPosition);
    }
    const float x = m_ViewRotation.m_Quat[0];
    const float y = m_ViewRotation.m_Quat[1];
    const float z = m_ViewRotation.m_Quat[2];
    const float w = m_ViewRotation.m_Quat[3];
    // The rotation's forward axis with its height dropped. The identity gives (0, 0, 1); a quarter
    // turn about y, with y and w at 0.7071, gives (1, 0, 0).
    m_Facing = LTVector(2.0f * (y * w + x * z), 0.0f, 1.0f - 2.0f * (x * x + y * y));
    const float length = std::sqrt(m_Facing.x * m_Facing.x + m_Facing.z * m_Facing.z);
    // Dropping the height shortens the vector, so it is brought back to length 1 for the cosine
    // test. Looking straight up or down leaves a zero vector, and then no entry passes PassesView.
    m_Facing = length > 0.0f ? LTVector(m_Facing.x / length, 0.0f, m_Facing.z / length) : LTVector();

    Classify(*m_pRoot);

    for (int kind = 0; kind < kKinds; ++kind) {
        std::vector<DeferredCreateEntry*>& inRange = m_InRange[kind];
        const size_t budget = size_t(std::max(m_Budgets[kind], 0));
        // Only the nearest entries up to the budget need ordering: with 30 props in range and a
        // budget of 20, the nearest 20 come first and the loop stops after them. Within the budget
        // all are served, so their order does not matter.
        if (inRange.size() > budget)
            std::partial_sort(inRange.begin(), inRange.begin() + std::ptrdiff_t(budget), inRange.end(),
                              [](const DeferredCreateEntry* a, const DeferredCreateEntry* b) {
                                  return a->m_Distance < b->m_Distance;
                              });
        for (DeferredCreateEntry* entry : inRange) {
            if (m_Counters[kind] >= m_Budgets[kind])
                break;
            // The flag must be up before the call, because CreateObjectFor refuses entries without
            // it.
            entry->m_bInRange = 1;
            CreateObjectFor(*entry);
            // Entries whose object already exists are counted too, so the budget covers all
            // entries served in this update and not just new objects.
            ++m_Counters[kind];
        }
    }
}

void CDeferredCreateMgr::CreateObjectFor(DeferredCreateEntry& entry)
{
    // An object the engine took away (the world went) counts as not made.
    if (entry.m_bCreated && !entry.m_hObject.GetObject())
        entry.m_bCreated = 0;
    const int index = KindIndex(entry.m_Kind);
    if (entry.m_bCreated || !entry.m_bInRange || index < 0 || !g_pLTServer)
        return;
    // A missing class or a failed creation leaves the entry unmade, so the next update that serves
    // it tries again.
    HCLASS objectClass = g_pLTServer->GetClass(kClassNames[index]);
    if (!objectClass)
        return;
    ObjectCreateStruct& record = *m_pScratchRecord;
    entry.m_Record.Restore(record, m_ScratchProperties);
    const GenericPropList properties{m_ScratchProperties.data(), uint32_t(m_ScratchProperties.size())};
    record.m_pProperties = &properties;
    ILTBaseClass* object = g_pLTServer->CreateObject(objectClass, &record);
    // The list is a local that points into the scratch array, so the shared record must let go of
    // it before this method returns.
    record.m_pProperties = nullptr;
    if (!object)
        return;
    // Lets the new object reach its entry; Clear later takes this pointer back.
    if (auto* created = dynamic_cast<IDeferredCreated*>(object))
        created->SetDeferredEntry(&entry);
    entry.m_hObject = static_cast<BaseClass*>(object)->m_hObject;
    entry.m_bCreated = 1;
    entry.m_LastInRangeTime = timeGetTime();
}

void CDeferredCreateMgr::Clear()
{
    // The objects themselves are not removed here; they only lose the pointer to an entry that is
    // about to be freed.
    for (DeferredCreateEntry* entry : m_Entries) {
        HOBJECT object = entry->m_hObject.GetObject();
        if (object && g_pLTServer)
            if (auto* created = dynamic_cast<IDeferredCreated*>(g_pLTServer->HandleToObject(object)))
                created->SetDeferredEntry(nullptr);
    }
    m_Entries.clear();
    m_Blocks.clear();
    for (int kind = 0; kind < kKinds; ++kind) {
        m_InRange[kind].clear();
        m_Counters[kind] = 0;
    }
    m_PropCount = 0;
    m_SpecialFxCount = 0;
    m_bStarted = false;
    // The old nodes still list freed entries, so the tree is replaced as well. The interned names
    // and the budgets are kept.
    m_pRoot = std::make_unique<Node>();
}
