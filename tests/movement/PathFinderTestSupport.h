// The shared module loaded on the headless engine, with a game folder in a
// temporary folder that the map files are written to: the walk bitmaps go to
// "<game>/Maps", the adjustment files to "Maps" beside the game folder, and
// the ".nav" meshes beside it under the map's path.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../attrib/AttribTestFiles.h"
#include "DataTemplate.h"
#include "GameObjectBase.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "ServerObjectMgr.h"
#include "kyvwin.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

// The main player as the path finders see it: its half extents.
struct FakePlayer : CGameObjectBase {
    void GetDims(LTVector& dims) override { dims = m_Dims; }
    LTVector m_Dims{20.0f, 50.0f, 20.0f};
};

// An object manager with a main player (when given) that counts the world
// registry's clearing.
struct FakeObjects : CServerObjectMgr {
    CGameObjectBase* GetPlayer() override { return m_pPlayer; }
    void ClearDelayedRemovals() override { ++m_nCleared; }
    CGameObjectBase* m_pPlayer = nullptr;
    int m_nCleared = 0;
};

inline MapData MapRecord(const std::string& path, uint32_t id = 1)
{
    MapData map;
    std::memset(&map, 0, sizeof(map));
    map.nMapId = id;
    std::strncpy(map.szPath, path.c_str(), sizeof(map.szPath) - 1);
    return map;
}

class PathFinderTest : public ::testing::Test {
protected:
    PathFinderTest()
    {
        std::filesystem::create_directories(m_Folder.Path("game"));
        KyvSetGameFolder(m_Folder.Path("game").c_str());
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
    }
    ~PathFinderTest() override
    {
        m_pObjects.reset(); // before the module, which would delete it
        VarnisModuleUnload();
        KyvSetGameFolder("");
    }

    // A file under the temporary folder; "game/..." is inside the game folder.
    void Write(const std::string& path, const std::string& bytes) { m_Folder.Write(path, bytes); }
    void Remove(const std::string& path) { std::remove(m_Folder.Path(path).c_str()); }

    // Installs an object manager with a main player.
    FakeObjects& Objects(bool withPlayer = true)
    {
        if (!m_pObjects)
            m_pObjects = std::make_unique<FakeObjects>();
        m_pObjects->m_pPlayer = withPlayer ? &m_Player : nullptr;
        return *m_pObjects;
    }

    AttribTempFolder m_Folder;
    CKyvEngine m_Engine;
    FakePlayer m_Player;
    std::unique_ptr<FakeObjects> m_pObjects;
};

inline void PrintTo(const LTVector& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
