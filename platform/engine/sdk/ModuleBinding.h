// Interface binding between a module and the engine host.
//
// Every module (and the engine's master) carries the same interface database:
// interface holders fill a module's global interface pointers, implementations
// are published by name and version. Until the engine hands over its master
// database a module registers into a local database of its own; SetMasterDatabase
// merges that into the master and from then on everything goes straight there.
//
// common is linked statically into each module, so each module keeps its own
// ModuleInterfaceState, as each DLL did.
#pragma once

#include <cstdint>

// Anything that can be published: its first virtual operation names its class.
class IBase {
public:
    virtual const char* GetClassName() = 0;

protected:
    ~IBase() = default;
};

// Three-way answer of a comparator: where the key sorts against an element.
enum : int32_t {
    kCompareBefore = 0,
    kCompareEqual = 1,
    kCompareAfter = 2,
};
using InterfaceCompareFn = int32_t (*)(const void* key, const void* element);

// A growable array of object pointers: capacity 1 at first, doubled whenever
// an element is added while it is full.
class CInterfacePtrArray {
public:
    CInterfacePtrArray();
    ~CInterfacePtrArray();
    CInterfacePtrArray(const CInterfacePtrArray&) = delete;
    CInterfacePtrArray& operator=(const CInterfacePtrArray&) = delete;

    int32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }
    void* Get(int32_t index) const { return (index >= 0 && index < m_Count) ? m_pItems[index] : nullptr; }

    void Append(void* item);
    void InsertAt(int32_t index, void* item);
    // Inserts after every element the key does not sort before.
    void InsertSorted(void* item, const void* key, InterfaceCompareFn compare);
    // Ordered removal: the following elements move up.
    void RemoveAt(int32_t index);
    // Unordered removal: the last element moves into the gap.
    void RemoveAtUnordered(int32_t index);
    int32_t IndexOf(const void* item) const;
    // Halving search while more than five elements remain, then one by one
    // from the lower bound; -1 when the key is missing.
    int32_t Find(const void* key, InterfaceCompareFn compare) const;

private:
    void Grow();

    int32_t m_Count;
    uint32_t m_Capacity;
    void** m_pItems;
};

class CInterfaceNameMgr;

// Decides which implementation of a name is current. This module registers
// none, but moves and honours those it finds.
class IInterfaceSelector {
public:
    IInterfaceSelector(const char* name, uint32_t version) : m_pName(name), m_Version(version) {}

    virtual void OnImplementationAdded(IBase* implementation, CInterfaceNameMgr* entry) = 0;
    virtual void OnImplementationRemoved(IBase* implementation, CInterfaceNameMgr* entry) = 0;
    virtual int32_t SelectImplementation(CInterfaceNameMgr* entry) = 0;

    const char* GetName() const { return m_pName; }
    uint32_t GetVersion() const { return m_Version; }

protected:
    ~IInterfaceSelector() = default;

    const char* m_pName;
    uint32_t m_Version;
};

// Fills one global interface pointer with the current implementation of a name.
class CAPIHolderBase {
public:
    CAPIHolderBase(const char* name, uint32_t version) : m_pName(name), m_Version(version) {}
    virtual ~CAPIHolderBase() = default;
    virtual void Clear() = 0;
    virtual void Set(IBase* implementation) = 0;
    virtual IBase* Get() = 0;

    const char* GetName() const { return m_pName; }
    uint32_t GetVersion() const { return m_Version; }

protected:
    const char* m_pName;
    uint32_t m_Version;
};

// One entry of a database: everything registered under one name.
class CInterfaceNameMgr {
public:
    CInterfaceNameMgr(const char* name, uint32_t version);
    virtual ~CInterfaceNameMgr();
    CInterfaceNameMgr(const CInterfaceNameMgr&) = delete;
    CInterfaceNameMgr& operator=(const CInterfaceNameMgr&) = delete;

    const char* GetName() const { return m_pName; }
    uint32_t GetVersion() const { return m_Version; }
    IBase* GetCurrent() const { return m_pCurrent; }
    bool IsEmpty() const;

    void SetCurrent(IBase* implementation);
    void ClearCurrent();

    char* m_pName;
    uint32_t m_Version;
    CInterfacePtrArray m_Implementations; // IBase*, ascending by class name
    CInterfacePtrArray m_Holders;         // CAPIHolderBase*, registration order
    IBase* m_pCurrent;
    CInterfacePtrArray m_Selectors;       // IInterfaceSelector*, registration order
};

class CInterfaceDatabase;

// A pointer to a database that the database empties when it goes away. All
// links of one database form a ring anchored in the database.
class CInterfaceDatabaseLink {
public:
    CInterfaceDatabaseLink();
    ~CInterfaceDatabaseLink();
    CInterfaceDatabaseLink(const CInterfaceDatabaseLink&) = delete;
    CInterfaceDatabaseLink& operator=(const CInterfaceDatabaseLink&) = delete;

    CInterfaceDatabase* Get() const { return m_pDatabase; }
    void Set(CInterfaceDatabase* database);
    void Clear();

    CInterfaceDatabase* m_pDatabase;
    CInterfaceDatabaseLink* m_pNext;
    CInterfaceDatabaseLink* m_pPrev;
};

class CInterfaceDatabase {
public:
    CInterfaceDatabase();

    // The ten operations a module may call on any database, the engine's
    // master included; their order is the interface.
    virtual void MergeFrom(CInterfaceDatabase* other);
    virtual ~CInterfaceDatabase();
    virtual void AddSelector(IInterfaceSelector* selector);
    virtual void AddHolder(CAPIHolderBase* holder);
    virtual void AddImplementation(IBase* implementation, const char* name, uint32_t version);
    virtual void RemoveSelector(IInterfaceSelector* selector);
    virtual void RemoveHolder(CAPIHolderBase* holder);
    virtual void RemoveImplementation(IBase* implementation, const char* name);
    virtual int32_t IsActiveSelector(IInterfaceSelector* selector);
    virtual bool IsEmpty();

    CInterfaceDatabase(const CInterfaceDatabase&) = delete;
    CInterfaceDatabase& operator=(const CInterfaceDatabase&) = delete;

    // The owner's own look-ups (not part of the shared interface).
    CInterfaceNameMgr* FindEntry(const char* name) const;
    IBase* FindCurrent(const char* name) const;
    int32_t GetEntryCount() const { return m_Entries.GetCount(); }
    CInterfaceNameMgr* GetEntry(int32_t index) const;
    bool HasVersionError() const { return m_bVersionError != 0; }
    const char* GetVersionErrorName() const { return m_pVersionErrorName; }

    CInterfaceDatabaseLink* m_pLinkRing;
    CInterfacePtrArray m_Entries; // CInterfaceNameMgr*, ascending by name
    int32_t m_bVersionError;
    char* m_pVersionErrorName;

private:
    CInterfaceNameMgr* FindOrCreateEntry(const char* name, uint32_t version);
    void SetVersionError(const char* name);
    void DeleteEntryIfEmpty(CInterfaceNameMgr* entry);
    // Forgets a remembered entry that is about to be deleted.
    void ForgetEntry(const CInterfaceNameMgr* entry);

    // The last entries found, each with the text the caller asked by: the
    // engine asks for the same few names every frame and every message, and
    // one compare with a remembered entry's own name replaces the search.
    // An entry is remembered only while it is in the database.
    struct RememberedEntry {
        const char* m_pAsked = nullptr;
        CInterfaceNameMgr* m_pEntry = nullptr;
    };
    static constexpr uint32_t kRememberedEntries = 4;
    mutable RememberedEntry m_Remembered[kRememberedEntries];
    mutable uint32_t m_nNextRemembered = 0;

    friend class CInterfaceDatabaseLink;
};

// The binding state of one module, created on first use and freed when the
// last holder or implementation lets go of it.
struct ModuleInterfaceState {
    CInterfaceDatabaseLink m_LocalDatabase;
    CInterfaceDatabaseLink m_MasterDatabase;
    CInterfaceDatabaseLink m_CurrentDatabase;
    int32_t m_RefCount = 0;

    static ModuleInterfaceState* Get(); // creates it on first use
    static ModuleInterfaceState* Peek(); // null when there is none
    static void AddRef();
    static void Release();
};

// Keeps the module's binding state while it lives: a module whose holders
// and publications do not cover its whole load (one that binds nothing yet)
// holds one for its lifetime, so that unload frees the state.
class CModuleStateRef {
public:
    CModuleStateRef() { ModuleInterfaceState::AddRef(); }
    ~CModuleStateRef() { ModuleInterfaceState::Release(); }
    CModuleStateRef(const CModuleStateRef&) = delete;
    CModuleStateRef& operator=(const CModuleStateRef&) = delete;
};

// Module-wide registration into the current database (a local one is made
// when there is none yet). Null arguments are ignored.
void RegisterImplementation(IBase* implementation, const char* name, uint32_t version);
void RegisterHolder(CAPIHolderBase* holder);
void RegisterSelector(IInterfaceSelector* selector);
void UnregisterImplementation(IBase* implementation, const char* name);
void UnregisterHolder(CAPIHolderBase* holder);
void UnregisterSelector(IInterfaceSelector* selector);

// What a module's exported SetMasterDatabase does: merges the local database
// into the master, deletes the local one and registers straight into the
// master from then on. A null database, the module's own local one, or a
// second master is ignored.
void BindMasterDatabase(CInterfaceDatabase* database);
// The master database bound by BindMasterDatabase, or null.
CInterfaceDatabase* GetBoundMasterDatabase();

// Fills the global pointer of one interface; null until the engine's master
// database is bound and holds an implementation of the name.
template <typename T>
class CAPIHolder : public CAPIHolderBase {
public:
    CAPIHolder(const char* name, T** pointer, uint32_t version) : CAPIHolderBase(name, version)
    {
        ModuleInterfaceState::AddRef();
        m_ppInterface = pointer;
        if (m_ppInterface)
            *m_ppInterface = nullptr;
        ModuleInterfaceState::AddRef();
        RegisterHolder(this);
    }
    ~CAPIHolder() override
    {
        if (m_ppInterface)
            *m_ppInterface = nullptr;
        UnregisterHolder(this);
        ModuleInterfaceState::Release();
        ModuleInterfaceState::Release();
    }
    CAPIHolder(const CAPIHolder&) = delete;
    CAPIHolder& operator=(const CAPIHolder&) = delete;

    void Clear() override
    {
        if (m_ppInterface)
            *m_ppInterface = nullptr;
    }
    void Set(IBase* implementation) override
    {
        if (m_ppInterface)
            *m_ppInterface = static_cast<T*>(implementation);
    }
    IBase* Get() override { return m_ppInterface ? *m_ppInterface : nullptr; }

private:
    T** m_ppInterface;
};

// Publishes an implementation for as long as the object lives: counts a
// reference and registers; at destruction unregisters and releases it.
class CImplementationPublisher {
public:
    CImplementationPublisher(IBase* implementation, const char* name, uint32_t version);
    ~CImplementationPublisher();
    CImplementationPublisher(const CImplementationPublisher&) = delete;
    CImplementationPublisher& operator=(const CImplementationPublisher&) = delete;

private:
    IBase* m_pImplementation;
    const char* m_pName;
};
