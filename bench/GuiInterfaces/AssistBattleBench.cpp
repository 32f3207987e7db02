// The automatic battle's per-frame cost: CAssistBattle::Update over a field
// of N dropped items and N monsters inside the fight radius where nothing
// can be taken (the items are not known to the server, the monsters are
// dead), so every update searches all items and all monsters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <ItemRecords.h>
#include <WorldRecords.h>

#include "AssistBattle.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientObjectRegistry.h"
#include "HUDLibrary.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "MiscSpec.h"
#include "ModuleBinding.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace {

// Times the automatic battle's update against a scene made by hand. CBattleScene boots the test
// bed and points the global server and misc interfaces at its own m_Field and m_Paths. Populate
// then positions each object, announces it to m_Registry by message and stores its record in
// m_Field under the same id. The scene must be built before the battle object and outlive it,
// since the globals lead into its members.
class CBattleField final : public CServerObjectMgr {
public:
    std::map<uint64_t, NpcInfoEntry> m_Npcs;
    std::map<uint64_t, ItemEntry> m_Items;
    std::map<uint64_t, SceneItemEntry> m_Scene;
    const CHAR_DATA* GetPlayerCharData() override { return nullptr; }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
    SceneItemEntry* FindSceneItemEntry(uint64_t id) override
    {
        auto it = m_Scene.find(id);
        return it == m_Scene.end() ? nullptr : &it->second;
    }
    // Null even for ids that FindSceneItemEntry knows: the item lies in the scene without server
    // data, so it is not taken and remains for the next update.
    const ItemEntry* GetSceneItemData(uint64_t) override { return nullptr; }
    bool CanPickUpSceneItem(uint64_t) override { return true; }
};

class COpenPaths final : public CMiscSpec {
public:
    bool TestPath(const LTVector&, const LTVector&) override { return true; }
    uint64_t GetSelectedTargetId() override { return 0; }
};

class CBattleScene {
public:
    CBattleScene() : m_Bed(NoBoot())
    {
        m_Bed.Boot();
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        g_pServerObjectMgr = &m_Field;
        g_pMiscSpec = &m_Paths;
        // Past the first second, so the fight step runs.
        m_Bed.AdvanceClock(2000);
    }
    // The members are destroyed only after this body, so the globals are cleared while m_Field and
    // m_Paths still exist.
    ~CBattleScene()
    {
        m_Registry.Clear();
        g_pMiscSpec = nullptr;
        g_pServerObjectMgr = nullptr;
        ShutdownHUDLibrary();
        QuenloModuleUnload();
    }
    // Ids alternate between monsters and items: i = 0 gives monster 1 and item 2, i = 1 gives 3
    // and 4. A pair shares its direction from the origin. Numbering restarts at 1, so a second
    // call would reuse ids already placed.
    void Populate(int count)
    {
        uint64_t id = 1;
        for (int i = 0; i < count; ++i) {
            const float angle = float(i) * 0.7f;
            NpcInfoEntry& npc = m_Field.m_Npcs[Place(id, CClientObjectRegistry::kNpc, angle, 900.0f)];
            npc.byKind = 3; // a monster, but dead
            ++id;
            ItemEntry& item = m_Field.m_Items[Place(id, CClientObjectRegistry::kDroppedItem, angle, 600.0f)];
            std::snprintf(item.szGuid, sizeof(item.szGuid), "%036d", i);
            SceneItemEntry& entry = m_Field.m_Scene[id];
            entry.nId = id;
            // Inserting into a std::map does not move its elements, so this pointer stays valid
            // while later items are added.
            entry.pData = &item;
            ++id;
        }
    }

    CHudTestBed m_Bed;
    CBattleField m_Field;
    COpenPaths m_Paths;
    CClientObjectRegistry m_Registry;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // Positions the object in the x-z plane before the registry hears of it, then sends id, object
    // and kind bits in that order. The id is returned so that the caller can use the call as a map
    // key.
    uint64_t Place(uint64_t id, uint32_t kinds, float angle, float distance)
    {
        const LTVector at(distance * std::cos(angle), 0.0f, distance * std::sin(angle));
        HOBJECT object = m_Bed.Engine().CreateTestObject("field");
        g_pLTClient->SetObjectPos(object, &at);
        IMessageWriter* writer = nullptr;
        m_Bed.Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits64(id, 64);
        writer->WriteObject(object);
        writer->WriteBits(kinds, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_Registry.OnEvent(INLMSG_WORLD_OBJECT_ADD, reader);
        reader->Release();
        writer->Release();
        return id;
    }
};

void BM_AssistBattleUpdate(benchmark::State& state)
{
    CBattleScene scene;
    scene.Populate(int(state.range(0)));
    CAssistBattle battle;
    AssistBattleSetting setting;
    CAssistBattle::GetDefaultSettings(setting);
    battle.SetSetting(setting);
    battle.Start();
    for (auto _ : state)
        battle.Update();
    // N counts pairs, hence the factor 2: N = 50 is 100 objects per update.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_AssistBattleUpdate)->Arg(5)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
