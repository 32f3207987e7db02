// Interface binding between a module and the engine host.
#include "ModuleBinding.h"

#include <cstdlib>
#include <cstring>

namespace {

// Returns a malloc'd copy, so owners release it with free, not delete. Null gives null, and so
// does a failed allocation.
char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

// Maps the sign of a strcmp result to the comparator codes: strcmp("a", "b") is negative, so it
// gives kCompareBefore (0), equal texts give 1 and a later key gives 2.
int32_t ThreeWay(int result)
{
    return result < 0 ? kCompareBefore : (result == 0 ? kCompareEqual : kCompareAfter);
}

// Key: a name; element: a name entry.
int32_t CompareNameToEntry(const void* key, const void* element)
{
    return ThreeWay(std::strcmp(static_cast<const char*>(key),
                                static_cast<const CInterfaceNameMgr*>(element)->GetName()));
}

// A null class name becomes an empty string, because strcmp must not receive null. Such
// implementations sort ahead of those with a non-empty name.
const char* ClassNameOf(IBase* implementation)
{
    const char* name = implementation->GetClassName();
    return name ? name : "";
}

// Key: a class name; element: an implementation.
int32_t CompareClassName(const void* key, const void* element)
{
    return ThreeWay(std::strcmp(static_cast<const char*>(key),
                                ClassNameOf(static_cast<IBase*>(const_cast<void*>(element)))));
}

// Created by ModuleInterfaceState::Get and reset to null by Release. The Unregister functions test
// it directly so that a late removal does not create a new state.
ModuleInterfaceState* g_pModuleState = nullptr;

// Finds the database that registrations go to, whether local or master. With create false it
// returns null when there is none, so that removals do not build a database just to search it.
CInterfaceDatabase* CurrentDatabase(bool create)
{
    ModuleInterfaceState* state = ModuleInterfaceState::Get();
    if (!state)
        return nullptr;
    if (CInterfaceDatabase* current = state->m_CurrentDatabase.Get())
        return current;
    if (!create)
        return nullptr;
    CInterfaceDatabase* local = new CInterfaceDatabase();
    // Both links point at the new database. Having current equal to local is how
    // DeleteLocalDatabaseIfEmpty recognises a database this module owns.
    state->m_LocalDatabase.Set(local);
    state->m_CurrentDatabase.Set(local);
    return local;
}

// Only the module's own local database is ever deleted here: the master
// belongs to the engine, which may still hold it when the module has taken
// everything of its own out.
void DeleteLocalDatabaseIfEmpty()
{
    // Peek rather than Get, so that a cleanup does not bring a freed state back to life.
    ModuleInterfaceState* state = ModuleInterfaceState::Peek();
    if (!state)
        return;
    CInterfaceDatabase* current = state->m_CurrentDatabase.Get();
    if (current && current == state->m_LocalDatabase.Get() && current->IsEmpty())
        delete current; // empties every link that points at it
}

} // namespace

// ---------------------------------------------------------------------------
// CInterfacePtrArray
// ---------------------------------------------------------------------------

CInterfacePtrArray::CInterfacePtrArray()
    : m_Count(0), m_Capacity(1), m_pItems(static_cast<void**>(std::calloc(1, sizeof(void*))))
{
    // Capacity 0 records that there is no storage. Grow then starts again at 1, and realloc on a
    // null pointer acts as malloc.
    if (!m_pItems)
        m_Capacity = 0;
}

CInterfacePtrArray::~CInterfacePtrArray()
{
    std::free(m_pItems);
}

// Doubles the capacity: 1, 2, 4, 8. When realloc fails the old block is still valid, so the
// members stay as they were and InsertAt notices the failure by testing the capacity again.
void CInterfacePtrArray::Grow()
{
    const uint32_t capacity = m_Capacity ? m_Capacity * 2 : 1;
    void** items = static_cast<void**>(std::realloc(m_pItems, capacity * sizeof(void*)));
    if (!items)
        return;
    m_pItems = items;
    m_Capacity = capacity;
}

void CInterfacePtrArray::InsertAt(int32_t index, void* item)
{
    // An index equal to m_Count is allowed and means append.
    if (index < 0 || index > m_Count)
        return;
    if (static_cast<uint32_t>(m_Count) >= m_Capacity) {
        Grow();
        if (static_cast<uint32_t>(m_Count) >= m_Capacity)
            return;
    }
    // The ranges overlap, so this has to be memmove. Inserting at 1 in an array of 3 shifts 3 - 1
    // = 2 pointers, from slots 1 and 2 to slots 2 and 3.
    std::memmove(m_pItems + index + 1, m_pItems + index, (m_Count - index) * sizeof(void*));
    m_pItems[index] = item;
    ++m_Count;
}

void CInterfacePtrArray::Append(void* item)
{
    InsertAt(m_Count, item);
}

void CInterfacePtrArray::InsertSorted(void* item, const void* key, InterfaceCompareFn compare)
{
    int32_t index = 0;
    // Passing equal elements as well keeps duplicates in insertion order: adding "B" to "A", "B",
    // "C" stops at index 2, after the existing "B".
    while (index < m_Count && compare(key, m_pItems[index]) != kCompareBefore)
        ++index;
    InsertAt(index, item);
}

void CInterfacePtrArray::RemoveAt(int32_t index)
{
    // Callers pass the result of IndexOf straight in, so the -1 for a missing item must be
    // harmless here.
    if (index < 0 || index >= m_Count)
        return;
    std::memmove(m_pItems + index, m_pItems + index + 1, (m_Count - index - 1) * sizeof(void*));
    --m_Count;
}

// Constant-time removal for lists whose order does not matter, such as the holders, which all
// receive the same implementation. The sorted lists and the selectors need RemoveAt, as their
// order carries meaning.
void CInterfacePtrArray::RemoveAtUnordered(int32_t index)
{
    if (index < 0 || index >= m_Count)
        return;
    m_pItems[index] = m_pItems[m_Count - 1];
    --m_Count;
}

int32_t CInterfacePtrArray::IndexOf(const void* item) const
{
    for (int32_t i = 0; i < m_Count; ++i)
        if (m_pItems[i] == item)
            return i;
    return -1;
}

// Needs the array to be sorted by the same comparator. With 8 elements the first probe is index 3;
// a key after it leaves 4 to 7, four elements, which are scanned one by one. Among duplicates the
// probe may return one that is not the first.
int32_t CInterfacePtrArray::Find(const void* key, InterfaceCompareFn compare) const
{
    int32_t low = 0;
    // An empty array gives high = -1, so neither loop runs and the result is -1.
    int32_t high = m_Count - 1;
    while (high - low + 1 > 5) {
        const int32_t middle = low + (high - low) / 2;
        switch (compare(key, m_pItems[middle])) {
        case kCompareBefore:
            high = middle - 1;
            break;
        case kCompareAfter:
            low = middle + 1;
            break;
        default:
            return middle;
        }
    }
    for (int32_t i = low; i <= high; ++i)
        if (compare(key, m_pItems[i]) == kCompareEqual)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------
// CInterfaceNameMgr
// ---------------------------------------------------------------------------

CInterfaceNameMgr::CInterfaceNameMgr(const char* name, uint32_t version)
    : m_pName(CopyText(name ? name : "")), m_Version(version), m_pCurrent(nullptr)
{
}

// The entry owns its copy of the name but not the registered objects, so those are left untouched.
CInterfaceNameMgr::~CInterfaceNameMgr()
{
    std::free(m_pName);
}

bool CInterfaceNameMgr::IsEmpty() const
{
    return m_Implementations.GetCount() == 0 && m_Holders.GetCount() == 0 && m_Selectors.GetCount() == 0;
}

void CInterfaceNameMgr::SetCurrent(IBase* implementation)
{
    // A null is ignored, so removing the current implementation goes through ClearCurrent.
    // Repeating the same one is skipped because the holders already have it: AddHolder fills late
    // arrivals itself.
    if (!implementation || implementation == m_pCurrent)
        return;
    m_pCurrent = implementation;
    for (int32_t i = m_Holders.GetCount() - 1; i >= 0; --i)
        static_cast<CAPIHolderBase*>(m_Holders.Get(i))->Set(implementation);
}

void CInterfaceNameMgr::ClearCurrent()
{
    for (int32_t i = m_Holders.GetCount() - 1; i >= 0; --i)
        static_cast<CAPIHolderBase*>(m_Holders.Get(i))->Clear();
    m_pCurrent = nullptr;
}

// ---------------------------------------------------------------------------
// CInterfaceDatabaseLink
// ---------------------------------------------------------------------------

CInterfaceDatabaseLink::CInterfaceDatabaseLink() : m_pDatabase(nullptr), m_pNext(this), m_pPrev(this) {}

CInterfaceDatabaseLink::~CInterfaceDatabaseLink()
{
    Clear();
}

// Unlinks from the ring and leaves the link as a ring of one, so calling it again does no harm.
void CInterfaceDatabaseLink::Clear()
{
    if (m_pDatabase) {
        // The database must not stay anchored at a departing link. The anchor moves to the next
        // link, or to null when this was the last one.
        if (m_pDatabase->m_pLinkRing == this)
            m_pDatabase->m_pLinkRing = (m_pNext != this) ? m_pNext : nullptr;
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
    }
    m_pNext = this;
    m_pPrev = this;
    m_pDatabase = nullptr;
}

void CInterfaceDatabaseLink::Set(CInterfaceDatabase* database)
{
    if (database == m_pDatabase)
        return;
    // The link has to leave its old ring first, since m_pNext and m_pPrev can belong to just one
    // ring at a time.
    Clear();
    if (!database)
        return;
    m_pDatabase = database;
    if (CInterfaceDatabaseLink* anchor = database->m_pLinkRing) {
        // Inserts just before the anchor, which is the tail of the ring. With anchor A and tail B,
        // the order A, B becomes A, B, this.
        m_pNext = anchor;
        m_pPrev = anchor->m_pPrev;
        anchor->m_pPrev->m_pNext = this;
        anchor->m_pPrev = this;
    } else {
        database->m_pLinkRing = this;
    }
}

// ---------------------------------------------------------------------------
// CInterfaceDatabase
// ---------------------------------------------------------------------------

CInterfaceDatabase::CInterfaceDatabase() : m_pLinkRing(nullptr), m_bVersionError(0), m_pVersionErrorName(nullptr) {}

CInterfaceDatabase::~CInterfaceDatabase()
{
    // Each Clear moves the anchor on, so the loop ends once the ring is empty. After that, the
    // links that pointed here return null instead of a dangling pointer.
    while (m_pLinkRing)
        m_pLinkRing->Clear();
    for (RememberedEntry& remembered : m_Remembered)
        remembered = {};
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
        delete static_cast<CInterfaceNameMgr*>(m_Entries.Get(i));
    std::free(m_pVersionErrorName);
}

CInterfaceNameMgr* CInterfaceDatabase::GetEntry(int32_t index) const
{
    return static_cast<CInterfaceNameMgr*>(m_Entries.Get(index));
}

CInterfaceNameMgr* CInterfaceDatabase::FindEntry(const char* name) const
{
    if (!name)
        return nullptr;
    // Names are unique in a database, so a remembered entry whose own name
    // is the text asked for is the one the search would find.
    for (const RememberedEntry& remembered : m_Remembered)
        if (remembered.m_pAsked == name && remembered.m_pEntry && std::strcmp(remembered.m_pEntry->m_pName, name) == 0)
            return remembered.m_pEntry;
    // A miss makes Find return -1, which GetEntry turns into null. Misses are not remembered.
    CInterfaceNameMgr* entry = GetEntry(m_Entries.Find(name, CompareNameToEntry));
    if (entry) {
        m_Remembered[m_nNextRemembered] = {name, entry};
        // The slots are reused in turn, 0, 1, 2, 3 and then 0 again, so the oldest stored look-up
        // is replaced first.
        m_nNextRemembered = (m_nNextRemembered + 1) % kRememberedEntries;
    }
    return entry;
}

// Must run before the entry is deleted, because FindEntry reads the name of a remembered entry.
void CInterfaceDatabase::ForgetEntry(const CInterfaceNameMgr* entry)
{
    for (RememberedEntry& remembered : m_Remembered)
        if (remembered.m_pEntry == entry)
            remembered = {};
}

IBase* CInterfaceDatabase::FindCurrent(const char* name) const
{
    CInterfaceNameMgr* entry = FindEntry(name);
    return entry ? entry->GetCurrent() : nullptr;
}

// The version is used just for a new entry. An existing one is returned whatever its version, so
// callers compare versions afterwards; a mismatch therefore cannot leave a fresh, empty entry
// behind.
CInterfaceNameMgr* CInterfaceDatabase::FindOrCreateEntry(const char* name, uint32_t version)
{
    if (CInterfaceNameMgr* entry = FindEntry(name))
        return entry;
    auto* entry = new CInterfaceNameMgr(name, version);
    m_Entries.InsertSorted(entry, entry->GetName(), CompareNameToEntry);
    return entry;
}

void CInterfaceDatabase::SetVersionError(const char* name)
{
    // The first conflict is kept and later ones are ignored, which also means the name is
    // allocated once.
    if (m_bVersionError)
        return;
    m_bVersionError = 1;
    m_pVersionErrorName = CopyText(name);
}

// Called after each removal. It drops the entry from the sorted array and from the remembered
// look-ups before freeing it, so the caller must not use the pointer afterwards.
void CInterfaceDatabase::DeleteEntryIfEmpty(CInterfaceNameMgr* entry)
{
    if (!entry || !entry->IsEmpty())
        return;
    m_Entries.RemoveAt(m_Entries.IndexOf(entry));
    ForgetEntry(entry);
    delete entry;
}

void CInterfaceDatabase::AddSelector(IInterfaceSelector* selector)
{
    if (!selector || !selector->GetName())
        return;
    CInterfaceNameMgr* entry = FindOrCreateEntry(selector->GetName(), selector->GetVersion());
    if (entry->GetVersion() != selector->GetVersion()) {
        SetVersionError(selector->GetName());
        return;
    }
    // The last selector in the list is the one consulted, so a new one takes over from those
    // before it and is asked to select at once.
    entry->m_Selectors.Append(selector);
    selector->SelectImplementation(entry);
}

void CInterfaceDatabase::AddHolder(CAPIHolderBase* holder)
{
    if (!holder || !holder->GetName())
        return;
    CInterfaceNameMgr* entry = FindOrCreateEntry(holder->GetName(), holder->GetVersion());
    if (entry->GetVersion() != holder->GetVersion()) {
        SetVersionError(holder->GetName());
        return;
    }
    // A holder that arrives after the implementation is filled here; one that arrives earlier
    // waits for SetCurrent.
    if (entry->GetCurrent())
        holder->Set(entry->GetCurrent());
    entry->m_Holders.Append(holder);
}

void CInterfaceDatabase::AddImplementation(IBase* implementation, const char* name, uint32_t version)
{
    if (!implementation || !name)
        return;
    CInterfaceNameMgr* entry = FindOrCreateEntry(name, version);
    if (entry->GetVersion() != version) {
        SetVersionError(name);
        return;
    }
    // The first implementation becomes current before any selector is told of it, so the holders
    // have a value even if the selector leaves the choice alone.
    if (entry->m_Implementations.GetCount() == 0)
        entry->SetCurrent(implementation);
    entry->m_Implementations.InsertSorted(implementation, ClassNameOf(implementation), CompareClassName);
    const int32_t selectors = entry->m_Selectors.GetCount();
    // With a selector, the last one registered decides what happens next. Without one, the newest
    // implementation becomes current, wherever its class name placed it in the list.
    if (selectors > 0)
        static_cast<IInterfaceSelector*>(entry->m_Selectors.Get(selectors - 1))->OnImplementationAdded(implementation, entry);
    else
        entry->SetCurrent(implementation);
}

void CInterfaceDatabase::RemoveSelector(IInterfaceSelector* selector)
{
    if (!selector)
        return;
    CInterfaceNameMgr* entry = FindEntry(selector->GetName());
    if (!entry)
        return;
    // The current implementation stays as it is; a selector that becomes last through this is not
    // asked to choose again.
    entry->m_Selectors.RemoveAt(entry->m_Selectors.IndexOf(selector));
    DeleteEntryIfEmpty(entry);
}

void CInterfaceDatabase::RemoveHolder(CAPIHolderBase* holder)
{
    if (!holder)
        return;
    CInterfaceNameMgr* entry = FindEntry(holder->GetName());
    if (!entry)
        return;
    entry->m_Holders.RemoveAtUnordered(entry->m_Holders.IndexOf(holder));
    DeleteEntryIfEmpty(entry);
}

void CInterfaceDatabase::RemoveImplementation(IBase* implementation, const char* name)
{
    if (!implementation)
        return;
    CInterfaceNameMgr* entry = FindEntry(name);
    if (!entry)
        return;
    const int32_t index = entry->m_Implementations.IndexOf(implementation);
    if (index < 0)
        return;
    // Taken out of the list before the selector is told, so that the selector sees just the
    // remaining candidates.
    entry->m_Implementations.RemoveAt(index);
    const int32_t selectors = entry->m_Selectors.GetCount();
    if (selectors > 0)
        static_cast<IInterfaceSelector*>(entry->m_Selectors.Get(selectors - 1))->OnImplementationRemoved(implementation, entry);
    // If the selector has not already switched, the first by class name takes over. With none left
    // the holders are cleared, so they do not keep a pointer to the removed object.
    if (entry->GetCurrent() == implementation) {
        if (entry->m_Implementations.GetCount() > 0)
            entry->SetCurrent(static_cast<IBase*>(entry->m_Implementations.Get(0)));
        else
            entry->ClearCurrent();
    }
    DeleteEntryIfEmpty(entry);
}

// Returns 0 for null, 2 when the name has no entry, 3 when the entry has no selectors and 4 when
// another selector is last. Otherwise the selector runs its selection and its own result is
// returned, so this is more than a query.
int32_t CInterfaceDatabase::IsActiveSelector(IInterfaceSelector* selector)
{
    if (!selector)
        return 0;
    CInterfaceNameMgr* entry = FindEntry(selector->GetName());
    if (!entry)
        return 2;
    const int32_t selectors = entry->m_Selectors.GetCount();
    if (selectors == 0)
        return 3;
    if (entry->m_Selectors.Get(selectors - 1) != selector)
        return 4;
    return selector->SelectImplementation(entry);
}

bool CInterfaceDatabase::IsEmpty()
{
    return m_Entries.GetCount() == 0;
}

// Moves the registrations through the normal Add calls, so holders are refilled as they arrive.
// The emptied entries stay in the other database until it is destroyed. Entries whose version
// conflicts are not moved.
void CInterfaceDatabase::MergeFrom(CInterfaceDatabase* other)
{
    if (!other || other == this)
        return;
    for (int32_t i = other->m_Entries.GetCount() - 1; i >= 0; --i) {
        CInterfaceNameMgr* from = other->GetEntry(i);
        CInterfaceNameMgr* to = FindOrCreateEntry(from->GetName(), from->GetVersion());
        if (to->GetVersion() != from->GetVersion()) {
            SetVersionError(from->GetName());
            continue;
        }
        // Selectors go first so that they can react to the implementations added below. They are
        // taken from the front to keep their order, as the last one is in charge.
        while (from->m_Selectors.GetCount() > 0) {
            auto* selector = static_cast<IInterfaceSelector*>(from->m_Selectors.Get(0));
            from->m_Selectors.RemoveAt(0);
            AddSelector(selector);
        }
        while (from->m_Holders.GetCount() > 0) {
            const int32_t last = from->m_Holders.GetCount() - 1;
            auto* holder = static_cast<CAPIHolderBase*>(from->m_Holders.Get(last));
            from->m_Holders.RemoveAt(last);
            AddHolder(holder);
        }
        // Taken from the back, so without a selector the source's first implementation by class
        // name is added last and ends up current, whichever was current before.
        while (from->m_Implementations.GetCount() > 0) {
            const int32_t last = from->m_Implementations.GetCount() - 1;
            auto* implementation = static_cast<IBase*>(from->m_Implementations.Get(last));
            from->m_Implementations.RemoveAt(last);
            AddImplementation(implementation, to->GetName(), to->GetVersion());
        }
        // Reset directly, not through ClearCurrent, as the moved holders now belong to the other
        // entry.
        from->m_pCurrent = nullptr;
    }
}

// ---------------------------------------------------------------------------
// ModuleInterfaceState and the module-wide operations
// ---------------------------------------------------------------------------

ModuleInterfaceState* ModuleInterfaceState::Get()
{
    // A new state starts with a count of 0; creating it does not count as a reference.
    if (!g_pModuleState)
        g_pModuleState = new ModuleInterfaceState();
    return g_pModuleState;
}

ModuleInterfaceState* ModuleInterfaceState::Peek()
{
    return g_pModuleState;
}

void ModuleInterfaceState::AddRef()
{
    ++Get()->m_RefCount;
}

// Dropping the last reference frees the state and unhooks its links from their rings. The
// databases themselves are not deleted here.
void ModuleInterfaceState::Release()
{
    ModuleInterfaceState* state = g_pModuleState;
    if (!state)
        return;
    if (--state->m_RefCount >= 1)
        return;
    state->m_CurrentDatabase.Clear();
    state->m_MasterDatabase.Clear();
    state->m_LocalDatabase.Clear();
    delete state;
    g_pModuleState = nullptr;
}

void RegisterImplementation(IBase* implementation, const char* name, uint32_t version)
{
    if (!implementation || !name)
        return;
    if (CInterfaceDatabase* database = CurrentDatabase(true))
        database->AddImplementation(implementation, name, version);
}

void RegisterHolder(CAPIHolderBase* holder)
{
    if (!holder)
        return;
    if (CInterfaceDatabase* database = CurrentDatabase(true))
        database->AddHolder(holder);
}

void RegisterSelector(IInterfaceSelector* selector)
{
    if (!selector)
        return;
    if (CInterfaceDatabase* database = CurrentDatabase(true))
        database->AddSelector(selector);
}

void UnregisterImplementation(IBase* implementation, const char* name)
{
    // Tested first because CurrentDatabase would otherwise create a state through Get.
    if (!implementation || !g_pModuleState)
        return;
    if (CInterfaceDatabase* database = CurrentDatabase(false)) {
        database->RemoveImplementation(implementation, name);
        DeleteLocalDatabaseIfEmpty();
    }
}

void UnregisterHolder(CAPIHolderBase* holder)
{
    if (!holder || !g_pModuleState)
        return;
    if (CInterfaceDatabase* database = CurrentDatabase(false)) {
        database->RemoveHolder(holder);
        DeleteLocalDatabaseIfEmpty();
    }
}

void UnregisterSelector(IInterfaceSelector* selector)
{
    if (!selector || !g_pModuleState)
        return;
    if (CInterfaceDatabase* database = CurrentDatabase(false)) {
        database->RemoveSelector(selector);
        DeleteLocalDatabaseIfEmpty();
    }
}

// Creates the module state if there is none, even when the answer is null.
CInterfaceDatabase* GetBoundMasterDatabase()
{
    return ModuleInterfaceState::Get()->m_MasterDatabase.Get();
}

void BindMasterDatabase(CInterfaceDatabase* database)
{
    if (!database)
        return;
    ModuleInterfaceState* state = ModuleInterfaceState::Get();
    if (database == state->m_LocalDatabase.Get() || state->m_MasterDatabase.Get())
        return;
    state->m_MasterDatabase.Set(database);
    if (CInterfaceDatabase* local = state->m_LocalDatabase.Get()) {
        // Merging comes before the delete, which would otherwise lose the registrations. The
        // delete also empties the local and current links, so the current link is set to the
        // master last.
        database->MergeFrom(local);
        delete local;
    }
    state->m_CurrentDatabase.Set(database);
}

// ---------------------------------------------------------------------------
// CImplementationPublisher
// ---------------------------------------------------------------------------

CImplementationPublisher::CImplementationPublisher(IBase* implementation, const char* name, uint32_t version)
    : m_pImplementation(implementation), m_pName(name)
{
    // The reference is taken before registering and released after unregistering, so the state
    // exists throughout. The name pointer is stored, not copied, and must stay valid until
    // destruction.
    ModuleInterfaceState::AddRef();
    RegisterImplementation(implementation, name, version);
}

CImplementationPublisher::~CImplementationPublisher()
{
    UnregisterImplementation(m_pImplementation, m_pName);
    ModuleInterfaceState::Release();
}
