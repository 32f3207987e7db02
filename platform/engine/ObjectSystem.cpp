#include "ObjectSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "EngineStore.h"

namespace {

void CopyBounded(char* target, size_t size, const std::string& text)
{
    if (size == 0)
        return;
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

bool IsNumber(int32_t type)
{
    return type == PT_REAL || type == PT_BOOL || type == PT_LONGINT;
}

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

void CEngineObjectSystem::ReleaseAll()
{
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
    auto entry = m_ClassNames.find(name);
    return entry == m_ClassNames.end() ? nullptr : entry->second;
}

HCLASS CEngineObjectSystem::GetObjectClass(HOBJECT object) const
{
    auto entry = m_Entries.find(object);
    return entry == m_Entries.end() ? nullptr : entry->second.m_hClass;
}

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

ILTBaseClass* CEngineObjectSystem::Create(HCLASS objectClass, ObjectCreateStruct* record,
                                          const std::vector<CWorldProp>* props, float parameter)
{
    if (!objectClass || !record || std::find(m_Classes.begin(), m_Classes.end(), objectClass) == m_Classes.end())
        return nullptr;
    const ClassDef* def = objectClass->m_pDef;
    if (!def->m_ConstructFn || def->m_ClassObjectSize <= 0)
        return nullptr;
    Entry entry;
    entry.m_pMemory = ::operator new(static_cast<size_t>(def->m_ClassObjectSize));
    entry.m_pObject = def->m_ConstructFn(entry.m_pMemory);
    entry.m_hClass = objectClass;
    entry.m_Order = m_NextOrder++;
    record->m_hClass = objectClass;

    m_PropStack.push_back(props);
    const uint32_t accepted = entry.m_pObject->Init(record, parameter);
    m_PropStack.pop_back();
    if (!accepted) {
        Destroy(entry);
        return nullptr;
    }

    record->m_Name[kCreateNameLength - 1] = '\0';
    HOBJECT handle = m_Objects.Create(record->m_Name);
    LTObjectHandle* object = m_Objects.Resolve(handle);
    object->m_Position = record->m_Pos;
    object->m_Rotation = record->m_Rotation;
    object->m_Flags[OFT_Flags] = record->m_Flags;
    object->m_Flags[OFT_Flags2] = record->m_Flags2;
    // Every module class derives from BaseClass.
    static_cast<BaseClass*>(entry.m_pObject)->m_hObject = handle;
    ILTBaseClass* created = entry.m_pObject;
    m_Entries[handle] = entry;

    created->OnInitialUpdate(parameter);
    return created;
}

ILTBaseClass* CEngineObjectSystem::GetServerObject(HOBJECT object) const
{
    auto entry = m_Entries.find(object);
    return entry == m_Entries.end() ? nullptr : entry->second.m_pObject;
}

bool CEngineObjectSystem::Remove(HOBJECT object)
{
    auto entry = m_Entries.find(object);
    if (entry != m_Entries.end()) {
        m_Removed.push_back(entry->second);
        m_Entries.erase(entry);
    }
    return m_Objects.Remove(object);
}

void CEngineObjectSystem::SetNextUpdate(HOBJECT object, float seconds, float now)
{
    auto entry = m_Entries.find(object);
    if (entry == m_Entries.end())
        return;
    entry->second.m_bUpdate = seconds > 0.0f;
    entry->second.m_UpdateTime = now + seconds;
}

void CEngineObjectSystem::RunUpdates(float now)
{
    std::vector<std::pair<uint64_t, HOBJECT>> due;
    for (auto& [handle, entry] : m_Entries)
        if (entry.m_bUpdate && entry.m_UpdateTime <= now)
            due.emplace_back(entry.m_Order, handle);
    std::sort(due.begin(), due.end());
    for (const auto& [order, handle] : due) {
        auto entry = m_Entries.find(handle);
        if (entry == m_Entries.end() || entry->second.m_Order != order)
            continue; // removed by an earlier update
        entry->second.m_bUpdate = false;
        entry->second.m_pObject->OnUpdate();
    }
    FlushRemoved();
}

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
    std::vector<Entry> removed;
    removed.swap(m_Removed);
    for (Entry& entry : removed)
        Destroy(entry);
}

const CWorldProp* CEngineObjectSystem::FindProp(const char* name) const
{
    if (!name || m_PropStack.empty() || !m_PropStack.back())
        return nullptr;
    for (const CWorldProp& prop : *m_PropStack.back())
        if (prop.m_Name == name)
            return &prop;
    return nullptr;
}

LTRESULT CEngineObjectSystem::GetPropGeneric(const char* name, GenericProp* value) const
{
    const CWorldProp* prop = FindProp(name);
    if (!prop || !value)
        return LT_NOTFOUND;
    *value = GenericProp{};
    if (prop->m_Type == PT_STRING) {
        CopyBounded(value->m_String, sizeof(value->m_String), prop->m_Text);
    } else if (IsVector(prop->m_Type)) {
        value->m_Vec = prop->m_Vector;
        value->m_Color = prop->m_Vector;
    } else if (prop->m_Type == PT_ROTATION) {
        value->m_Rotation = prop->m_Rotation;
    } else {
        value->m_Float = prop->m_Real;
        value->m_Long = prop->m_Long;
        value->m_Bool = prop->m_Type == PT_LONGINT ? prop->m_Long != 0 : prop->m_Real != 0.0f;
    }
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropString(const char* name, char* buffer, uint32_t size) const
{
    const CWorldProp* prop = FindProp(name);
    if (!prop || prop->m_Type != PT_STRING || !buffer || size == 0)
        return LT_NOTFOUND;
    CopyBounded(buffer, size, prop->m_Text);
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropVector(const char* name, LTVector* value) const
{
    const CWorldProp* prop = FindProp(name);
    if (!prop || !IsVector(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Vector;
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropReal(const char* name, float* value) const
{
    const CWorldProp* prop = FindProp(name);
    if (!prop || !IsNumber(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Real;
    return LT_OK;
}

LTRESULT CEngineObjectSystem::GetPropLongInt(const char* name, int32_t* value) const
{
    const CWorldProp* prop = FindProp(name);
    if (!prop || !IsNumber(prop->m_Type) || !value)
        return LT_NOTFOUND;
    *value = prop->m_Long;
    return LT_OK;
}
