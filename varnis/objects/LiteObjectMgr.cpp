/*
 * Keeps track of the lite objects by name, by activity and by serial number. Add puts an object
 * into the name map, into the active or inactive list, and into a list of newcomers that
 * NotifyAdded later initialises. Serials are positions in the active list followed by the inactive
 * one, so changes to these lists only mark them stale and GetSerial renumbers on demand. The lists
 * hold plain pointers, and nothing here deletes the objects.
 */
#include "LiteObjectMgr.h"

#include <algorithm>
#include <initializer_list>

#include "ConsoleLog.h"
#include "FrameUtil.h"
#include "GameBaseLite.h"
#include "EngineInterfaces.h"
#include "iltserver.h"
#include "KyvNarrowText.h"

namespace {

CLiteObjectMgr* g_pLiteObjectMgr = nullptr;

bool RemoveEntry(std::vector<GameBaseLite*>& list, GameBaseLite* object)
{
    auto entry = std::find(list.begin(), list.end(), object);
    if (entry == list.end())
        return false;
    list.erase(entry);
    return true;
}

bool Contains(const std::vector<GameBaseLite*>& list, const GameBaseLite* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

} // namespace

CLiteObjectMgr* GetLiteObjectMgr()
{
    return g_pLiteObjectMgr;
}

void SetLiteObjectMgr(CLiteObjectMgr* manager)
{
    g_pLiteObjectMgr = manager;
}

// Must ignore letter case just as NoCaseEqual does: two names that compare equal have to give the
// same hash, or the map would miss them.
size_t CLiteObjectMgr::NoCaseHash::operator()(const std::string& name) const
{
    return HashNameNoCase(name.c_str());
}

bool CLiteObjectMgr::NoCaseEqual::operator()(const std::string& a, const std::string& b) const
{
    return CompareNoCase(a.c_str(), b.c_str()) == 0;
}

void CLiteObjectMgr::Add(GameBaseLite* object)
{
    if (!object)
        return;
    const std::string name = object->GetName();
    if (m_NameMap.count(name)) {
        PrintWarning("Duplicate lite object name %s encountered", name.c_str());
        // The same object added twice is ignored. A different object with a taken name carries on:
        // it gets the name in the map, while the older one stays in its list but can no longer be
        // found by that name.
        if (Contains(m_ActiveList, object) || Contains(m_InactiveList, object))
            return;
    }
    m_NameMap[name] = object;
    if (object->IsActive())
        m_ActiveList.push_back(object);
    else
        m_InactiveList.push_back(object);
    m_AddedList.push_back(object);
    m_bRenumber = true;
}

void CLiteObjectMgr::OnActivated(GameBaseLite* object)
{
    if (!object)
        return;
    if (!object->IsActive()) {
        object->Activate(); // calls back here once the flag is set
        return;
    }
    // An object that is not in the inactive list is already active or was not added, so nothing
    // moves and the serials stay valid.
    if (!RemoveEntry(m_InactiveList, object))
        return;
    m_ActiveList.push_back(object);
    m_bRenumber = true;
}

void CLiteObjectMgr::OnDeactivated(GameBaseLite* object)
{
    if (!object)
        return;
    // As in OnActivated, a call made while the flag still says active just asks the object to
    // change; the lists move in a call that finds the flag cleared.
    if (object->IsActive()) {
        object->Deactivate();
        return;
    }
    if (!RemoveEntry(m_ActiveList, object))
        return;
    m_InactiveList.push_back(object);
    m_bRenumber = true;
}

void CLiteObjectMgr::Rename(GameBaseLite* object, const char* name)
{
    if (!object)
        return;
    auto entry = m_NameMap.find(object->GetName());
    // Has to run before SetName, while the old name still leads to the entry. The entry is removed
    // only if it is this object's own, since a duplicate may have taken over the name.
    if (entry != m_NameMap.end() && entry->second == object)
        m_NameMap.erase(entry);
    object->SetName(name);
    m_NameMap[object->GetName()] = object;
}

// Works from the list positions, so it needs no renumbering. With three active and two inactive
// objects, serial 4 is the second inactive one and serial 5 gives null.
GameBaseLite* CLiteObjectMgr::GetBySerial(int32_t serial) const
{
    if (serial < 0)
        return nullptr;
    const size_t number = static_cast<size_t>(serial);
    if (number < m_ActiveList.size())
        return m_ActiveList[number];
    if (number - m_ActiveList.size() < m_InactiveList.size())
        return m_InactiveList[number - m_ActiveList.size()];
    return nullptr;
}

int32_t CLiteObjectMgr::GetSerial(GameBaseLite* object)
{
    if (!object)
        return -1;
    // Renumbering is put off until a serial is asked for, so a run of additions and moves costs
    // one pass.
    if (m_bRenumber)
        Renumber();
    return object->GetSerial();
}

void CLiteObjectMgr::Renumber()
{
    int32_t serial = 0;
    for (GameBaseLite* object : m_ActiveList)
        object->SetSerial(serial++);
    for (GameBaseLite* object : m_InactiveList)
        object->SetSerial(serial++);
    m_bRenumber = false;
}

// Counts matches in both lists, active ones first. The result vector may be null when only the
// count matters; otherwise matches are appended to what it already holds.
uint32_t CLiteObjectMgr::FindObjectsOfClass(HCLASS objectClass, std::vector<GameBaseLite*>* found) const
{
    if (!g_pLTServer)
        return 0;
    uint32_t count = 0;
    for (const std::vector<GameBaseLite*>* list : {&m_ActiveList, &m_InactiveList}) {
        for (GameBaseLite* object : *list) {
            if (!object || g_pLTServer->IsKindOf(object->GetClass(), objectClass) != LT_YES)
                continue;
            ++count;
            if (found)
                found->push_back(object);
        }
    }
    return count;
}

GameBaseLite* CLiteObjectMgr::FindByName(const char* name) const
{
    // The lookup builds a std::string from the name, which must not be done from a null pointer.
    if (!name)
        return nullptr;
    auto entry = m_NameMap.find(name);
    return entry == m_NameMap.end() ? nullptr : entry->second;
}

void CLiteObjectMgr::ResetLists()
{
    if (!m_bInfoVarBound && g_pLTServer) {
        // Creates the variable only when it does not exist, so a value set earlier is not
        // overwritten.
        if (!g_pLTServer->FindConsoleVariable("ShowLiteObjectInfo"))
            g_pLTServer->SetConsoleVariable("ShowLiteObjectInfo", "0");
        m_bInfoVarBound = true;
    }
    // The pointers are copied to the released list before both lists are cleared; they stay there
    // until NotifyAdded or Reset empties it.
    m_ReleasedList.insert(m_ReleasedList.end(), m_ActiveList.begin(), m_ActiveList.end());
    m_ReleasedList.insert(m_ReleasedList.end(), m_InactiveList.begin(), m_InactiveList.end());
    m_ActiveList.clear();
    m_InactiveList.clear();
    m_NameMap.clear();
    m_AddedList.clear();
    m_bRenumber = false;
}

void CLiteObjectMgr::NotifyAdded()
{
    m_ReleasedList.clear();
    // An object's start-of-world work may add further objects.
    std::vector<GameBaseLite*> added;
    // Swapping gives the loop a list of its own. An Add during InitialUpdate would otherwise grow
    // the vector being walked and could invalidate the loop; such newcomers wait for the next
    // NotifyAdded.
    added.swap(m_AddedList);
    for (GameBaseLite* object : added)
        object->InitialUpdate(0.0f);
}

// Unlike ResetLists it forgets the released objects too, and it leaves the console variable's
// bound mark alone.
void CLiteObjectMgr::Reset()
{
    m_ActiveList.clear();
    m_InactiveList.clear();
    m_AddedList.clear();
    m_ReleasedList.clear();
    m_NameMap.clear();
    m_bRenumber = false;
}
