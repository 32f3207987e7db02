// The lite-object manager: the lite objects of the current world in an
// active and an inactive list, found by name (without regard to case), by
// serial number and by engine class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ltbasedefs.h"

class GameBaseLite;

class CLiteObjectMgr {
public:
    CLiteObjectMgr() = default;
    ~CLiteObjectMgr() { Reset(); }
    CLiteObjectMgr(const CLiteObjectMgr&) = delete;
    CLiteObjectMgr& operator=(const CLiteObjectMgr&) = delete;

    void Add(GameBaseLite* object);
    void OnActivated(GameBaseLite* object);
    void OnDeactivated(GameBaseLite* object);
    void Rename(GameBaseLite* object, const char* name);

    // -1 gives null; the active objects come first, then the inactive ones.
    GameBaseLite* GetBySerial(int32_t serial) const;
    // -1 for null; numbers are reassigned first when objects were added or
    // moved since.
    int32_t GetSerial(GameBaseLite* object);
    // How many objects (active, then inactive) are of the class or derive
    // from it; appends them to 'found' when it is given.
    uint32_t FindObjectsOfClass(HCLASS objectClass, std::vector<GameBaseLite*>* found) const;
    GameBaseLite* FindByName(const char* name) const;

    // A new world: every object leaves the lists (the engine still owns
    // them), the name map and the added list are emptied.
    void ResetLists();
    // The world's objects are all created: each object added since the last
    // call gets its start-of-world update.
    void NotifyAdded();
    void Reset();

    uint32_t GetActiveCount() const { return static_cast<uint32_t>(m_ActiveList.size()); }
    uint32_t GetInactiveCount() const { return static_cast<uint32_t>(m_InactiveList.size()); }
    size_t GetAddedCount() const { return m_AddedList.size(); }
    size_t GetReleasedCount() const { return m_ReleasedList.size(); }

private:
    struct NoCaseHash {
        size_t operator()(const std::string& name) const;
    };
    struct NoCaseEqual {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void Renumber();

    // Moves leave no holes: an entry is taken out, not set to null, so that
    // serial numbers and GetBySerial walk the same dense lists.
    std::vector<GameBaseLite*> m_ActiveList;
    std::vector<GameBaseLite*> m_InactiveList;
    std::vector<GameBaseLite*> m_AddedList;
    std::vector<GameBaseLite*> m_ReleasedList;
    std::unordered_map<std::string, GameBaseLite*, NoCaseHash, NoCaseEqual> m_NameMap;
    bool m_bRenumber = false;
    bool m_bInfoVarBound = false;
};

// The manager lite objects register with: the server shell's, set while it
// exists (null otherwise).
CLiteObjectMgr* GetLiteObjectMgr();
void SetLiteObjectMgr(CLiteObjectMgr* manager);
