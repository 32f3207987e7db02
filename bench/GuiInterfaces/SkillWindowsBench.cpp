// The per-frame work of the shortcut bar and the target frame: the bar's
// grey-out rule over 48 filled slots as the blocking buff state comes and
// goes, and the target frame's update of a selected NPC with a full buff
// row. Both report the allocations a frame makes (none expected).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "AllocationCounter.h"
#include "BuffInfo.h"
#include "BuffSpec.h"
#include "CharData.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgShortcutBar.h"
#include "DlgTarget.h"
#include "GuiFactories.h"
#include "HUDDrawBatcher.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "ServerObjectMgr.h"
#include "ShortcutSpec.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "WorldRecords.h"
#include "iltcommon.h"

namespace {

// Sets up a HUD scene outside the timed loops and then drives one dialog per benchmark, changing
// its input a little before each frame. The bench classes hold the records in plain containers,
// and CSkillScene publishes them through the global spec pointers before it loads the dialogs. The
// scene also has to undo this in order: HUD first, then its slot objects, the module and the
// global pointers. Each benchmark makes its own scene and skips the run if its dialog did not
// load.
std::string ReadProductFile(const std::string& name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lookups return pointers into map nodes. A std::map keeps its nodes in place when more are
// inserted, so a pointer handed out early stays valid while the scene adds records. An unknown id
// gives null.
class CBenchData final : public CDataTemplate {
public:
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, BuffTemplate> m_Buffs;
    NpcTemplate m_Npc{};
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override
    {
        auto it = m_Buffs.find(id);
        return it == m_Buffs.end() ? nullptr : &it->second;
    }
    // The id is ignored, so the NPC resolves to the one template whatever template id its record
    // carries.
    const NpcTemplate* GetNpcTemplate(uint32_t) const override { return &m_Npc; }
};

class CBenchShortcuts final : public CShortcutSpec {
public:
    ShortcutMap m_Map;
    const ShortcutMap& GetShortcutMap() override { return m_Map; }
};

class CBenchBuffs final : public CBuffSpec {
public:
    std::set<uint32_t> m_States;
    BuffList m_List;
    int32_t HasBuffState(uint32_t state) override { return m_States.count(state) ? 1 : 0; }
    // The object id is ignored too: whoever is asked about has the same list, which the scene
    // fills with 24 buffs.
    const BuffList* GetObjectBuffs(uint64_t) override { return &m_List; }
    int32_t HasBuffEffect(uint64_t, uint32_t) override { return 0; }
};

class CBenchObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    NpcInfoEntry m_Npc{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    // Only the announced NPC is found. Until the scene sets nObjectId the record's id is zero, so
    // it has to be set before the target is selected.
    const NpcInfoEntry* GetNpcData(uint64_t id) override { return id == m_Npc.nObjectId ? &m_Npc : nullptr; }
};

constexpr uint64_t kBenchNpc = 99;

// The bed with the product's layouts, styles and strings and the world
// screen; the bar filled with 48 spells, the target frame on a monster.
class CSkillScene {
public:
    // The bed is made without booting, because the layout files must be in its folder before
    // BootOnProductStyles runs. The global pointers and the shortcut map are then ready before a
    // dialog is loaded.
    CSkillScene() : m_Bed(NoBoot())
    {
        for (const char* file : {"DlgTypeSpell.xml", "DlgShortcutBar.xml", "DlgShortcutBar_8X6.xml", "DlgTarget.xml",
                                 "DlgTarget_Normal.xml", "DlgTarget_Boss.xml", "DlgTarget_Elite.xml",
                                 "DlgTarget_Buff.xml", "DlgTarget_Btn.xml", "MenuTargetSameCamp.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, ReadProductFile(file));
        // Five parts in two sizes give ten layouts, for example DlgShortcutBar_Middle.xml and
        // DlgShortcutBar_Middle_8X6.xml.
        for (const char* part : {"Middle", "Left_Bottom", "Right_Bottom", "Left_Top", "Right_Top"})
            for (const char* size : {"", "_8X6"}) {
                const std::string layout = std::string("DlgShortcutBar_") + part + size + ".xml";
                m_Bed.WriteFile("HUD/" + layout, ReadProductFile(layout));
            }
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        RegisterGuiFactories(*GetFactoryMgr());
        // The globals point at members of this scene, so they are valid only during its lifetime;
        // the destructor sets them back to null.
        g_pServerObjectMgr = &m_Objects;
        g_pDataTemplate = &m_Data;
        g_pShortcutSpec = &m_Shortcuts;
        g_pBuffSpec = &m_Buffs;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        // Spell and node ids run side by side, and the shortcut names the node, not the spell.
        // Index 7 gives spell 1007 on node 2007, and slot 7 holds an entry with nId 2007.
        for (uint32_t index = 0; index < 48; ++index) {
            SpellTemplate& spell = m_Data.m_Spells[1000 + index];
            std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
            spell.nSpellId = 1000 + index;
            spell.iNodeId = int32_t(2000 + index);
            CSlotObject* object = CreateSkillSlotObject(1000 + index, 1);
            // The scene's own reference keeps the object alive independently of the bar's slots.
            // The destructor gives it back.
            object->AddRef();
            m_SpellObjects.push_back(object);
            ShortcutEntry entry;
            entry.bySlot = uint8_t(index);
            entry.byKind = 0;
            entry.nId = 2000 + index;
            m_Shortcuts.m_Map[int32_t(index)] = entry;
        }
        m_pBar = LoadUi<DlgShortcutBar>("DlgShortcutBar.xml", world);
        // Without a skill book the bar shows the spell objects it is given.
        if (m_pBar) {
            // Refill runs first, so that the objects set below are the last thing put into the
            // slots. An index without a slot is passed over.
            m_pBar->Refill();
            for (int32_t index = 0; index < int32_t(m_SpellObjects.size()); ++index)
                if (CHUDSlot* slot = m_pBar->GetSlotByShortcutIndex(index))
                    slot->SetObject(m_SpellObjects[size_t(index)]);
        }

        // Ids 1 to 12 get buff type 0 and 13 to 24 type 1, so the row holds twelve of each.
        for (uint32_t id = 1; id <= 24; ++id) {
            BuffTemplate& buff = m_Data.m_Buffs[id];
            std::memset(static_cast<void*>(&buff), 0, sizeof(buff));
            buff.nBuffId = id;
            buff.iBuffType = int8_t(id > 12 ? 1 : 0);
            buff.nIconPath = 5;
            BUFF_ENTRY entry;
            entry.byOperation = 1;
            entry.nBuffId = id;
            entry.nRemainTime = 60000;
            m_Buffs.m_List.emplace_back(entry);
        }
        m_Data.m_Npc.iLevel = 40;
        m_Objects.m_Npc.nObjectId = kBenchNpc;
        m_Objects.m_Npc.nHp = 50;
        m_Objects.m_Npc.nMaxHp = 100;
        std::strcpy(m_Objects.m_Npc.szName, "Wolf");
        m_Objects.m_Npc.byKind = 3;
        // The registry learns of the NPC before the target frame selects it, and the record in
        // m_Objects already carries the same id.
        Announce(kBenchNpc, m_Bed.Engine().CreateTestObject("npc"), CClientObjectRegistry::kNpc);
        m_pTarget = LoadUi<DlgTarget>("DlgTarget.xml", world);
        if (m_pTarget)
            m_pTarget->SelectTarget(kBenchNpc);
    }
    // The HUD goes down while the spell objects, the module and the global pointers are still
    // there for it. The members themselves are destroyed only after this body, in reverse order of
    // declaration.
    ~CSkillScene()
    {
        m_Registry.Clear();
        ShutdownHUDLibrary();
        for (CSlotObject* object : m_SpellObjects)
            object->Release();
        QuenloModuleUnload();
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
        g_pShortcutSpec = nullptr;
        g_pBuffSpec = nullptr;
    }

    // Declared first, so the bed is built before the other members and destroyed after them.
    CHudTestBed m_Bed;
    CBenchData m_Data;
    CBenchShortcuts m_Shortcuts;
    CBenchBuffs m_Buffs;
    CBenchObjects m_Objects;
    CClientObjectRegistry m_Registry;
    std::vector<CSlotObject*> m_SpellObjects;
    DlgShortcutBar* m_pBar = nullptr;
    DlgTarget* m_pTarget = nullptr;

private:
    // Static because it runs in the initialiser list, before any member exists.
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // Feeds the registry a message directly instead of through a server. The payload order is
    // fixed: 64 bits of id, the object, then 32 bits of kinds. The writer and the reader are each
    // referenced here and released once the event has been handled.
    void Announce(uint64_t id, HOBJECT object, uint32_t kinds)
    {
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
    }
};

void BM_ShortcutBarGreyOut(benchmark::State& state)
{
    CSkillScene scene;
    if (!scene.m_pBar) {
        state.SkipWithError("the bar did not load");
        return;
    }
    uint64_t allocations = 0;
    bool blocked = false;
    for (auto _ : state) {
        // Every other frame the blocking state comes or goes.
        blocked = !blocked;
        // The first frame blocks, the second clears, and so on, so each update meets a changed
        // state. The set allocates a node on insert; that happens before the counting scope opens
        // and is left out of the count, though its time is still measured.
        if (blocked)
            scene.m_Buffs.m_States.insert(110);
        else
            scene.m_Buffs.m_States.clear();
        kyvbench::CAllocationScope scope;
        scene.m_pBar->UpdateGreyOut();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_ShortcutBarGreyOut);

void BM_TargetFrameUpdate(benchmark::State& state)
{
    CSkillScene scene;
    // A frame that loaded but is hidden would not measure the update of a selected target, so it
    // is skipped as well.
    if (!scene.m_pTarget || !scene.m_pTarget->IsVisible()) {
        state.SkipWithError("the target frame did not load");
        return;
    }
    const HUD_RECT clip(0, 0, 1024, 768);
    CHUDRenderMessage message(HUD_POSITION(0, 0), clip, 0);
    uint64_t allocations = 0;
    uint32_t hp = 0;
    for (auto _ : state) {
        // Health runs from 0 to 99 and starts again, so it differs from the frame before and stays
        // below the maximum of 100.
        scene.m_Objects.m_Npc.nHp = hp++ % 100;
        kyvbench::CAllocationScope scope;
        scene.m_pTarget->Render(&message);
        // The flush belongs to the frame: it hands on what Render batched, so the draws do not
        // pile up over the iterations and their cost is counted.
        GetDrawBatcher()->Flush();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_TargetFrameUpdate);

} // namespace
