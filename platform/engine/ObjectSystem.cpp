/*
 * Creates the game module's objects from class definitions, pairs each with an engine object held
 * by m_Objects, calls their timed updates and destroys them. RegisterClasses has to come before
 * Create, which accepts only handles found in m_Classes. Create enters the new pair in m_Entries,
 * SetNextUpdate lists it in m_Updating in creation order, and RunUpdates calls those whose time
 * has come. Remove unlinks an object at once but leaves its memory in m_Removed until
 * FlushRemoved. Slot numbers taken from m_Updating hold only while m_nListChanges stands still.
 * Attachments, property lookup and model descriptions are served here too.
 */
#include "ObjectSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <strings.h>

#include "EngineStore.h"

namespace {

// Cuts the text to fit and always terminates it when there is room for a byte. With size 8, a text
// of ten characters leaves its first seven and the terminator.
void CopyBounded(char* target, size_t size, const std::string& text)
{
    // Also keeps size - 1 below from wrapping round to a huge value.
    if (size == 0)
        return;
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

// The number getters accept all three of these types for each other, which works because
// MakePropEntries fills the float, long and bool fields of every such property.
bool IsNumber(int32_t type)
{
    return type == PT_REAL || type == PT_BOOL || type == PT_LONGINT;
}

constexpr uint32_t kCacheLineBytes = 64;

// Vectors and colours are read through either getter; MakePropEntries writes the same value to
// both fields.
bool IsVector(int32_t type)
{
    return type == PT_VECTOR || type == PT_COLOR;
}

} // namespace

CEngineObjectSystem::~CEngineObjectSystem()
{
    // What the module left in the world goes with the engine.
    ReleaseAll();
}

// The order matters: the objects are removed, then destroyed, and the class handles go last,
// because Destroy still reads the class definition through the entry's handle.
void CEngineObjectSystem::ReleaseAll()
{
    // A copy of the handles is needed, since Remove erases from m_Entries. Sorting by m_Order
    // makes the removal follow the order of creation.
    std::vector<std::pair<uint64_t, HOBJECT>> alive;
    for (const auto& [handle, entry] : m_Entries)
        alive.emplace_back(entry.m_Order, handle);
    std::sort(alive.begin(), alive.end());
    for (const auto& [order, handle] : alive)
        Remove(handle);
    FlushRemoved();
    for (LTClassHandle* handle : m_Classes)
        delete handle;
    m_Classes.clear();
    m_ClassNames.clear();
}

// Replaces the whole class table, so handles from an earlier call are deleted. Null definitions
// and those without a name are skipped. If two definitions share a name, both get a handle but the
// name finds the later one.
void CEngineObjectSystem::RegisterClasses(ClassDef** classes, int32_t count)
{
    for (LTClassHandle* handle : m_Classes)
        delete handle;
    m_Classes.clear();
    m_ClassNames.clear();
    std::unordered_map<const ClassDef*, LTClassHandle*> byDef;
    for (int32_t i = 0; classes && i < count; ++i) {
        if (!classes[i] || !classes[i]->m_ClassName)
            continue;
        auto* handle = new LTClassHandle{classes[i], nullptr};
        m_Classes.push_back(handle);
        m_ClassNames[classes[i]->m_ClassName] = handle;
        byDef[classes[i]] = handle;
    }
    for (LTClassHandle* handle : m_Classes) {
        auto parent = byDef.find(handle->m_pDef->m_ParentClass);
        if (parent != byDef.end())
            handle->m_pParent = parent->second;
    }
}

HCLASS CEngineObjectSystem::GetClass(const char* name) const
{
    if (!name)
        return nullptr;
    auto entry = m_ClassNames.find(std::string_view(name));
    return entry == m_ClassNames.end() ? nullptr : entry->second;
}

HCLASS CEngineObjectSystem::GetObjectClass(HOBJECT object) const
{
    auto entry = m_Entries.find(object);
    return entry == m_Entries.end() ? nullptr : entry->second.m_hClass;
}

// A class counts as a kind of itself. The base is merely compared by address and never read
// through, so just objectClass has to be a known handle.
bool CEngineObjectSystem::IsKindOf(HCLASS objectClass, HCLASS base) const
{
    // Only handles this engine gave out are walked.
    if (!base || !objectClass || std::find(m_Classes.begin(), m_Classes.end(), objectClass) == m_Classes.end())
        return false;
    // Bounded by the class count, in case a module's parents form a loop.
    size_t steps = m_Classes.size() + 1;
    for (HCLASS walk = objectClass; walk && steps > 0; walk = walk->m_pParent, --steps)
        if (walk == base)
            return true;
    return false;
}

// Returns null, with nothing left behind in m_Entries, when the class is unknown, cannot be
// constructed, or its Init refuses. The module object is built and initialised first; its engine
// object is made only after Init accepts.
ILTBaseClass* CEngineObjectSystem::Create(HCLASS objectClass, ObjectCreateStruct* record, float parameter)
{
    if (!m_Objects.IsMainThread())
        return nullptr;
    if (!objectClass || !record || std::find(m_Classes.begin(), m_Classes.end(), objectClass) == m_Classes.end())
        return nullptr;
    const ClassDef* def = objectClass->m_pDef;
    if (!def->m_ConstructFn || def->m_ClassObjectSize <= 0)
        return nullptr;
    Entry entry;
    // The memory is raw and the module's function constructs in it, so Destroy must run the
    // destructor and free the memory as two steps.
    entry.m_pMemory = ::operator new(static_cast<size_t>(def->m_ClassObjectSize));
    entry.m_pObject = def->m_ConstructFn(entry.m_pMemory);
    entry.m_hClass = objectClass;
    // The number is taken before Init, so an object created inside another's Init gets the higher
    // number although it enters m_Entries first. A refused object uses up its number, which leaves
    // a gap but keeps the order unique.
    entry.m_Order = m_NextOrder++;
    record->m_hClass = objectClass;

    // The GetProp calls made during Init read this list. It is a stack because Init may create
    // further objects, each with its own list, and the outer list must be current again
    // afterwards.
    m_PropStack.push_back(record->m_pProperties);
    const uint32_t accepted = entry.m_pObject->Init(record, parameter);
    m_PropStack.pop_back();
    if (!accepted) {
        Destroy(entry);
        return nullptr;
    }

    // The record is read after Init, so changes Init made to it reach the engine object. The last
    // byte is forced to zero because both fields are read as strings next; a name that filled the
    // whole field loses its last character.
    record->m_Name[kCreateNameLength - 1] = '\0';
    record->m_Filename[kCreateNameLength - 1] = '\0';
    HOBJECT handle = m_Objects.Create(record->m_Name);
    LTObjectHandle* object = m_Objects.Resolve(handle);
    object->m_Position = record->m_Pos;
    object->m_Rotation = record->m_Rotation;
    object->m_Flags[OFT_Flags] = record->m_Flags;
    object->m_Flags[OFT_Flags2] = record->m_Flags2;
    object->m_Type = record->m_ObjectType;
    object->m_Scale = record->m_Scale;
    object->m_ModelFile = record->m_Filename;
    // Giving an object a model file and registering a model both change what FindObjectModel
    // answers, so both report it to the object store.
    m_Objects.NoteModelChange();
    // A model object starts on its model's first animation, whose
    // dimensions are the object's.
    if (const CModelDesc* model = FindModel(object->m_ModelFile)) {
        // The animation index is set only if the model has one; otherwise the object keeps its
        // initial value.
        object->m_Dims = model->m_Dims;
        if (!model->m_Animations.empty())
            object->m_Animation = 0;
    }
    // Every module class derives from BaseClass.
    static_cast<BaseClass*>(entry.m_pObject)->m_hObject = handle;
    ILTBaseClass* created = entry.m_pObject;
    // The engine object keeps the address of the entry stored in m_Entries, not of the local one,
    // so that SetNextUpdate reaches it without a lookup. This has to be in place before
    // OnInitialUpdate, where an object may ask for its first update.
    object->m_pSystemEntry = &(m_Entries[handle] = entry);

    created->OnInitialUpdate(parameter);
    return created;
}

// Works on a copy, since a notified object may create or remove others. Objects created meanwhile
// are not notified, and those removed are skipped. The order number is compared too, so that a
// different object under the same handle is not mistaken for the one listed.
void CEngineObjectSystem::NotifyAllObjectsCreated()
{
    std::vector<std::pair<uint64_t, HOBJECT>> alive;
    for (const auto& [handle, entry] : m_Entries)
        alive.emplace_back(entry.m_Order, handle);
    std::sort(alive.begin(), alive.end());
    for (const auto& [order, handle] : alive) {
        auto entry = m_Entries.find(handle);
        if (entry != m_Entries.end() && entry->second.m_Order == order)
            entry->second.m_pObject->Notice14();
    }
}

ILTBaseClass* CEngineObjectSystem::GetServerObject(HOBJECT object) const
{
    auto entry = m_Entries.find(object);
    return entry == m_Entries.end() ? nullptr : entry->second.m_pObject;
}

// Searches all entries, so its cost grows with the number of objects; the table is keyed the other
// way round.
HOBJECT CEngineObjectSystem::FindHandle(const ILTBaseClass* object) const
{
    if (!object)
        return nullptr;
    for (const auto& [handle, entry] : m_Entries)
        if (entry.m_pObject == object)
            return handle;
    return nullptr;
}

// Detaches the object, takes it off the update list and out of m_Entries, and then removes the
// engine object. The module object is only queued, so one that removes itself still has its memory
// when this returns. An engine object without an entry takes the same path and skips the middle
// part.
bool CEngineObjectSystem::Remove(HOBJECT object)
{
    if (!m_Objects.IsMainThread())
        return false;
    // Attachments go whether the object is the parent or the child, and their handles end with
    // them.
    std::erase_if(m_Attachments, [object](const std::unique_ptr<LTAttachmentHandle>& attachment) {
        return attachment->m_hParent == object || attachment->m_hChild == object;
    });
    auto entry = m_Entries.find(object);
    if (entry != m_Entries.end()) {
        const uint32_t slot = entry->second.m_nUpdateSlot;
        if (slot != Entry::kNotListed) {
            // Erasing moves every later element down by one, so their entries must learn their new
            // slots. With four listed, removing slot 1 rewrites slots 1 and 2.
            m_Updating.erase(m_Updating.begin() + slot);
            RenumberSlotsFrom(slot);
        }
        // Raised even if the object was not listed, so that RunUpdates stops relying on the slots
        // it collected.
        ++m_nListChanges;
        // The copy takes over the object and its memory; the entry erased next frees neither.
        m_Removed.push_back(entry->second);
        m_Entries.erase(entry);
        // An entry's engine object is alive: every removal of one comes here.
        if (LTObjectHandle* live = m_Objects.Resolve(object))
            live->m_pSystemEntry = nullptr;
    }
    return m_Objects.Remove(object);
}

// Must follow any insertion or erasure that moves elements, from the first one moved. The count is
// raised even if nothing is left to renumber, as when the last element was erased.
void CEngineObjectSystem::RenumberSlotsFrom(size_t from)
{
    for (size_t slot = from; slot < m_Updating.size(); ++slot)
        m_Updating[slot].m_pEntry->m_nUpdateSlot = uint32_t(slot);
    ++m_nListChanges;
}

// Tells whether the slot noted in m_Running can still be used directly. Any shift in the list or
// any removal in the object store since then makes it false, and the caller takes the slower way.
// The null test keeps a null handle from matching when nothing is noted.
bool CEngineObjectSystem::IsRunningUpdate(HOBJECT object) const
{
    return object && object == m_Running.m_hObject && m_Running.m_nListChanges == m_nListChanges &&
           m_Running.m_nRemovals == m_Objects.GetRemovals();
}

// Sets the time of the next update as now + seconds; zero or less turns it off. Turning it off
// only clears m_bUpdate, and the next RunUpdates drops the element, so the list does not shift
// here.
void CEngineObjectSystem::SetNextUpdate(HOBJECT object, float seconds, float now)
{
    const bool wanted = seconds > 0.0f;
    // Mostly the running object asking again.
    if (IsRunningUpdate(object)) {
        Listed& running = m_Updating[m_Running.m_nSlot];
        running.m_bUpdate = wanted;
        running.m_UpdateTime = now + seconds;
        return;
    }
    if (!object || !object->m_pSystemEntry)
        return;
    Entry& entry = *object->m_pSystemEntry;
    if (entry.m_nUpdateSlot != Entry::kNotListed) {
        Listed& listed = m_Updating[entry.m_nUpdateSlot];
        listed.m_bUpdate = wanted;
        listed.m_UpdateTime = now + seconds;
        return;
    }
    if (!wanted)
        return;
    const ClassDef* def = entry.m_hClass ? entry.m_hClass->m_pDef : nullptr;
    // Kept in the list for the fetch in RunUpdates; zero means nothing is fetched ahead.
    const uint32_t bytes = def && def->m_ClassObjectSize > 0 ? uint32_t(def->m_ClassObjectSize) : 0;
    // The list must stay sorted by m_Order, as updates run in that order. With orders 3, 7 and 9
    // listed, a new 8 goes to slot 2 and 9 moves to slot 3.
    const Listed listed{entry.m_Order, object, &entry, entry.m_pObject, now + seconds, bytes, true};
    // Mostly the newest object, which goes at the end.
    const auto at = std::upper_bound(m_Updating.begin(), m_Updating.end(), listed,
                                     [](const Listed& a, const Listed& b) { return a.m_Order < b.m_Order; });
    // Computed before the insertion, which invalidates the iterator.
    const size_t slot = size_t(at - m_Updating.begin());
    m_Updating.insert(at, listed);
    // An element added at the end moves no other slot, so m_nListChanges stays as it is and a
    // running RunUpdates can keep using its slots.
    if (slot + 1 == m_Updating.size())
        entry.m_nUpdateSlot = uint32_t(slot);
    else
        RenumberSlotsFrom(slot);
}

// Works in two passes. The first drops switched-off elements and collects the due ones; the second
// calls them. An update asked for during the second pass therefore waits for a later call, even if
// its time has already come.
void CEngineObjectSystem::RunUpdates(float now)
{
    // The list kept from the last frame (a frame run inside an update takes
    // a new one).
    std::vector<Due> due;
    due.swap(m_DueScratch);
    due.clear();
    size_t kept = 0;
    for (size_t slot = 0; slot < m_Updating.size(); ++slot) {
        const Listed& listed = m_Updating[slot];
        // Dropped elements are marked as not listed, so that a later SetNextUpdate inserts them
        // again. With A on, B off and C on, B is unlisted, C moves from slot 2 to slot 1, and two
        // are kept.
        if (!listed.m_bUpdate) {
            listed.m_pEntry->m_nUpdateSlot = Entry::kNotListed;
            continue;
        }
        if (kept != slot) {
            m_Updating[kept] = listed;
            m_Updating[kept].m_pEntry->m_nUpdateSlot = uint32_t(kept);
        }
        if (m_Updating[kept].m_UpdateTime <= now)
            due.push_back({uint32_t(kept), m_Updating[kept].m_Order, m_Updating[kept].m_hObject});
        ++kept;
    }
    if (kept != m_Updating.size()) {
        // Closing gaps moved slots, so an outer RunUpdates that is still under way must look its
        // objects up again.
        m_Updating.resize(kept);
        ++m_nListChanges;
    }
    // A frame run inside an update (as tests do) puts the outer update's
    // running object back after it.
    const Running outer = m_Running;
    // Read after the first pass, so the compaction above does not count as a change to the slots
    // just collected.
    const uint64_t changes = m_nListChanges;
    // Each update's object is mostly first touched by its call, and an
    // update reads fields all over it: the whole of the object a few
    // updates on is fetched meanwhile, while the list still holds.
    constexpr size_t kFetchAhead = 4;
    const auto fetch = [this](uint32_t slot) {
        const Listed& listed = m_Updating[slot];
        const char* bytes = reinterpret_cast<const char*>(listed.m_pObject);
        // One request for each cache line: an object of 200 bytes gets four, at offsets 0, 64, 128
        // and 192.
        for (uint32_t offset = 0; offset < listed.m_nObjectBytes; offset += kCacheLineBytes)
            __builtin_prefetch(bytes + offset);
    };
    // The loop below fetches only the object four places on, so the first four are fetched here.
    // With six due, these are 0 to 3, and the first two rounds fetch 4 and 5.
    for (size_t i = 0; i < std::min(kFetchAhead, due.size()); ++i)
        fetch(due[i].m_nSlot);
    for (size_t at = 0; at < due.size(); ++at) {
        const Due& next = due[at];
        if (at + kFetchAhead < due.size() && m_nListChanges == changes)
            fetch(due[at + kFetchAhead].m_nSlot);
        uint32_t slot = next.m_nSlot;
        ILTBaseClass* object = nullptr;
        if (m_nListChanges == changes) {
            Listed& listed = m_Updating[slot];
            // Cleared before the call, so that an object which does not ask again in OnUpdate is
            // dropped by the next pass. Clearing it afterwards would wipe out the new request.
            listed.m_bUpdate = false;
            object = listed.m_pObject;
        } else {
            // An earlier update removed objects or moved the list's: this
            // one may be elsewhere, or gone.
            auto found = m_Entries.find(next.m_hObject);
            // The same handle with another order number is another object, which was not due.
            if (found == m_Entries.end() || found->second.m_Order != next.m_Order)
                continue;
            slot = found->second.m_nUpdateSlot;
            // The object may have been unlisted by a frame run inside an earlier update; it is
            // still called, but has no slot to note.
            if (slot != Entry::kNotListed)
                m_Updating[slot].m_bUpdate = false;
            object = found->second.m_pObject;
        }
        // Noted with both counts as they stand now, which lets SetNextUpdate go straight to the
        // slot while the object runs.
        if (slot != Entry::kNotListed)
            m_Running = {next.m_hObject, slot, m_nListChanges, m_Objects.GetRemovals()};
        else
            m_Running = {};
        object->OnUpdate();
    }
    m_Running = outer;
    due.clear();
    // Hands the list back with its capacity, so that the next frame need not allocate again.
    m_DueScratch.swap(due);
    FlushRemoved();
}

// Runs the class's own destruct function if it has one, else the destructor directly. The memory
// is freed through the pointer that operator new returned, since the construct function may return
// a different one. Clearing both pointers marks the entry as empty.
void CEngineObjectSystem::Destroy(Entry& entry)
{
    if (entry.m_pObject) {
        const ClassDef* def = entry.m_hClass ? entry.m_hClass->m_pDef : nullptr;
        if (def && def->m_DestructFn)
            def->m_DestructFn(entry.m_pObject);
        else
            entry.m_pObject->~ILTBaseClass();
    }
    ::operator delete(entry.m_pMemory);
    entry.m_pObject = nullptr;
    entry.m_pMemory = nullptr;
}

void CEngineObjectSystem::FlushRemoved()
{
    if (m_Removed.empty())
        return;
    // The queue is swapped out first, because a destructor may remove further objects. These land
    // in the emptied m_Removed and wait for a later flush instead of changing the vector being
    // walked.
    std::vector<Entry> removed;
    removed.swap(m_Removed);
    for (Entry& entry : removed)
        Destroy(entry);
}

// Looks only in the innermost list, so the getters find nothing outside an Init call. Names must
// match in case, and the first of two equal names wins.
const GenericPropEntry* CEngineObjectSystem::FindProp(const char* name) const
{
    if (!name || m_PropStack.empty() || !m_PropStack.back())
        return nullptr;
    const GenericPropList& list = *m_PropStack.back();
    for (uint32_t i = 0; list.m_pEntries && i < list.m_nEntries; ++i)
        if (std::strcmp(list.m_pEntries[i].m_Name, name) == 0)
            return &list.m_pEntries[i];
    return nullptr;
}

// Copies the value whatever its type, and does not report the type.
LTRESULT CEngineObjectSystem::GetPropGeneric(const char* name, GenericProp* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value;
    return LT_OK;
}

// Answers LT_OK even if the text had to be cut to the buffer. The stored string must be
// terminated, as it is read up to its zero byte.
LTRESULT CEngineObjectSystem::GetPropString(const char* name, char* buffer, uint32_t size) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || prop->m_Type != PT_STRING || !buffer || size == 0)
        return LT_NOTFOUND;
    CopyBounded(buffer, size, prop->m_Value.m_String);
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropVector(const char* name, LTVector* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || !IsVector(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value.m_Vec;
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropColor(const char* name, LTVector* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || !IsVector(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value.m_Color;
    return LT_OK;
}

// Reads the float field as it stands, without converting from the others, so a whole-number
// property yields whatever float was stored beside it.
LTRESULT CEngineObjectSystem::GetPropReal(const char* name, float* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || !IsNumber(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value.m_Float;
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropLongInt(const char* name, int32_t* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || !IsNumber(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value.m_Long;
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropBool(const char* name, bool* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || !IsNumber(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value.m_Bool;
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropRotation(const char* name, LTRotation* value) const
{
    const GenericPropEntry* prop = FindProp(name);
    if (!prop || prop->m_Type != PT_ROTATION || !value)
        return LT_NOTFOUND;
    *value = prop->m_Value.m_Rotation;
    return LT_OK;
}

// Refuses unknown objects and an object attached to itself. A null or empty socket name means no
// socket and skips the model check. Each success adds a new record, even for a pair already
// attached. The handle belongs to m_Attachments and lasts until Detach or until either object is
// removed.
HATTACHMENT CEngineObjectSystem::Attach(HOBJECT parent, HOBJECT child, const char* socket, const LTVector& offset,
                                        const LTRotation& rotation)
{
    if (!m_Objects.Resolve(parent) || !m_Objects.Resolve(child) || parent == child)
        return nullptr;
    // A registered model takes only its own sockets; one the stand-in was
    // not told about takes any.
    if (socket && *socket) {
        const CModelDesc* model = FindObjectModel(parent);
        if (model && std::none_of(model->m_Sockets.begin(), model->m_Sockets.end(),
                                   [socket](const CModelDesc::Socket& held) {
                                       return strcasecmp(held.m_Name.c_str(), socket) == 0;
                                   }))
            return nullptr;
    }
    auto attachment = std::make_unique<LTAttachmentHandle>();
    attachment->m_hParent = parent;
    attachment->m_hChild = child;
    attachment->m_Socket = socket ? socket : "";
    attachment->m_Offset = offset;
    attachment->m_Rotation = rotation;
    m_Attachments.push_back(std::move(attachment));
    return m_Attachments.back().get();
}

// If a pair is attached more than once, the oldest attachment is found.
HATTACHMENT CEngineObjectSystem::FindAttachment(HOBJECT parent, HOBJECT child) const
{
    for (const auto& attachment : m_Attachments)
        if (attachment->m_hParent == parent && attachment->m_hChild == child)
            return attachment.get();
    return nullptr;
}

// Returns the full number of children, which can exceed what was written: with five attached and a
// capacity of three, three are stored and 5 is returned. A null array just counts.
uint32_t CEngineObjectSystem::ListAttached(HOBJECT parent, HOBJECT* children, uint32_t capacity) const
{
    uint32_t count = 0;
    for (const auto& attachment : m_Attachments)
        if (attachment->m_hParent == parent) {
            if (children && count < capacity)
                children[count] = attachment->m_hChild;
            ++count;
        }
    return count;
}

// Ignores case, as Attach does. An empty name finds a child attached without a socket, and the
// earliest attachment wins.
HOBJECT CEngineObjectSystem::FindAttachedAt(HOBJECT parent, const char* socket) const
{
    if (!socket)
        return nullptr;
    for (const auto& attachment : m_Attachments)
        if (attachment->m_hParent == parent && strcasecmp(attachment->m_Socket.c_str(), socket) == 0)
            return attachment->m_hChild;
    return nullptr;
}

// Compares addresses without reading through the handle given, so it can be asked about one that
// was already detached.
bool CEngineObjectSystem::HasAttachment(HATTACHMENT attachment) const
{
    for (const auto& held : m_Attachments)
        if (held.get() == attachment)
            return true;
    return false;
}

// Drops the link and leaves both objects in place; false if the handle is not held.
bool CEngineObjectSystem::Detach(HATTACHMENT attachment)
{
    return std::erase_if(m_Attachments, [attachment](const std::unique_ptr<LTAttachmentHandle>& held) {
               return held.get() == attachment;
           }) > 0;
}

namespace {

// The "C" locale's lower case, with backslashes as slashes.
uint8_t FoldModelNameChar(char c)
{
    // Unsigned, so that bytes above 127 stay positive and pass through unchanged.
    const auto u = static_cast<unsigned char>(c);
    return u == '\\' ? uint8_t('/') : u >= 'A' && u <= 'Z' ? uint8_t(u + 32) : u;
}

// <0, 0 or >0 as the folded name orders before, as or after the kept one.
int CompareFoldedModelName(std::string_view name, const std::string& kept)
{
    // Folds only the name asked for; the kept one was folded by RegisterModel. "Models\Tree"
    // against "models/tree" gives 0. Bytes compare as unsigned, which is std::string's own order,
    // and a name that is a prefix of the other comes first.
    const size_t common = std::min(name.size(), kept.size());
    for (size_t i = 0; i < common; ++i) {
        const uint8_t x = FoldModelNameChar(name[i]), y = static_cast<unsigned char>(kept[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return name.size() < kept.size() ? -1 : name.size() > kept.size() ? 1 : 0;
}

} // namespace

bool CEngineObjectSystem::ModelNameLess::operator()(ModelProbe a, const std::string& b) const
{
    // Both overloads let the table be searched with an unfolded name, without building a folded
    // copy for each lookup.
    return CompareFoldedModelName(a.name, b) < 0;
}

bool CEngineObjectSystem::ModelNameLess::operator()(const std::string& a, ModelProbe b) const
{
    // The arguments are swapped for the comparison, so the sign is turned round: a comes first
    // when b orders after it.
    return CompareFoldedModelName(b.name, a) > 0;
}

// Keys must be stored folded, as the lookup relies on it. Registering a name again, in any case or
// slash style, replaces the earlier description.
void CEngineObjectSystem::RegisterModel(const char* fileName, CModelDesc model)
{
    if (!fileName)
        return;
    std::string key(fileName);
    for (char& c : key)
        c = char(FoldModelNameChar(c));
    m_Models.insert_or_assign(std::move(key), std::move(model));
    m_Objects.NoteModelChange();
}

const CModelDesc* CEngineObjectSystem::FindModel(const std::string& fileName) const
{
    auto model = m_Models.find(ModelProbe{fileName});
    return model == m_Models.end() ? nullptr : &model->second;
}

// Null either for an unknown object or for one whose model file was not registered.
const CModelDesc* CEngineObjectSystem::FindObjectModel(HOBJECT object) const
{
    const LTObjectHandle* target = m_Objects.Resolve(object);
    return target ? FindModel(target->m_ModelFile) : nullptr;
}

// Turns world properties into entries of the form the GetProp calls read, one for each and in the
// same order. Names and texts longer than their fields are cut.
std::vector<GenericPropEntry> MakePropEntries(const std::vector<CWorldProp>& props)
{
    std::vector<GenericPropEntry> entries(props.size());
    for (size_t i = 0; i < props.size(); ++i) {
        const CWorldProp& prop = props[i];
        GenericPropEntry& entry = entries[i];
        entry = GenericPropEntry{};
        CopyBounded(entry.m_Name, sizeof(entry.m_Name), prop.m_Name);
        entry.m_Type = prop.m_Type;
        GenericProp& value = entry.m_Value;
        if (prop.m_Type == PT_STRING) {
            CopyBounded(value.m_String, sizeof(value.m_String), prop.m_Text);
        } else if (IsVector(prop.m_Type)) {
            value.m_Vec = prop.m_Vector;
            value.m_Color = prop.m_Vector;
        } else if (prop.m_Type == PT_ROTATION) {
            value.m_Rotation = prop.m_Rotation;
        } else {
            // Takes every type not handled above. The float and long are copied as given, without
            // deriving one from the other. The bool comes from the long for PT_LONGINT and from
            // the real otherwise, so a long of 0 gives false and a real of 0.5 gives true.
            value.m_Float = prop.m_Real;
            value.m_Long = prop.m_Long;
            value.m_Bool = prop.m_Type == PT_LONGINT ? prop.m_Long != 0 : prop.m_Real != 0.0f;
        }
    }
    return entries;
}
