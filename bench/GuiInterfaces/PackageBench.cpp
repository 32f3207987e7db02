// The inventory's two busiest item events over a full bag of 100 items of
// 25 templates: the container update (259) that refills every slot, and the
// cooldown pass (265) that sets the overlay of every item slot while half
// of the templates cool down. Both report the allocations an event makes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "AllocationCounter.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPackage.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "iltcommon.h"

namespace {

// Loads the inventory window over an in-memory template table and bag, then times two events sent
// to it through Datalayer. CPackageScene publishes the two tables through g_pDataTemplate and
// g_pItemDAO, builds both messages once and rewinds them for each dispatch, so a timed pass
// creates no message. The cooldown benchmark first sends a container update, since its overlays
// need items in the slots. Each benchmark checks the window after its loop, so an event that did
// nothing shows up as an error and not as a fast time.
constexpr uint32_t kPackageBenchItems = 100;
constexpr uint32_t kPackageBenchTemplates = 25;

// The name is appended to KYV_DATA_HUD with no separator added. A file that cannot be opened
// yields an empty string and no error.
std::string ReadPackageBenchFile(const std::string& name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CPackageBenchData final : public CDataTemplate {
public:
    // A std::map keeps its nodes in place, so a pointer handed out by GetItemTemplate survives
    // later insertions. Ids run from 1 to 25; 0 or 26 gives null.
    std::map<uint32_t, ItemTemplate> m_Items;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
};

// A full bag; the templates of odd ids cool down.
class CPackageBenchItems final : public CItemDAO {
public:
    std::vector<ITEM_INSTANCE> m_Bag;
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        // The result is a reference, so other containers need an empty vector that outlives the
        // call.
        static const std::vector<ITEM_INSTANCE> kNone;
        return container == kContainerBag ? m_Bag : kNone;
    }
    // The slot number doubles as the index into m_Bag, which holds because the scene adds items in
    // slot order. Slot 99 is the last; slot 100 gives null.
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        return container == kContainerBag && slot < m_Bag.size() ? &m_Bag[slot] : nullptr;
    }
    // Even ids return 0 and leave both outputs untouched, so a caller must test the result before
    // reading them. Of the 25 templates 13 have odd ids, and each template fills four slots, so 52
    // of the 100 slots cool down.
    int32_t GetItemCooldown(float* total, float* elapsed, uint32_t id) override
    {
        if (id % 2 == 0)
            return 0;
        *total = 30.0f;
        *elapsed = 12.5f;
        return 1;
    }
    // True for ids 5, 10, 15, 20 and 25, which puts such an item in 20 of the 100 slots.
    bool HasRewardSprite(uint32_t id) override { return id % 5 == 0; }
};

// The bed with the product's layouts, styles and strings, the world screen
// and the inventory on it.
class CPackageScene {
public:
    CPackageScene() : m_Bed(NoBoot())
    {
        // The layouts have to be in the bed's folder before LoadUi reads them at the end of this
        // constructor.
        for (const char* file : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                                 "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, ReadPackageBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        RegisterGuiFactories(*GetFactoryMgr());
        for (uint32_t id = 1; id <= kPackageBenchTemplates; ++id) {
            ItemTemplate& item = m_Data.m_Items[id];
            std::memset(static_cast<void*>(&item), 0, sizeof(item));
            item.nTemplateId = id;
            item.iCoolGruop = int32_t(id); // each template a cooldown group of its own
            item.nItemType = 2;
            item.iIconID = 10000;
            std::snprintf(item.szName, sizeof(item.szName), "item%u", id);
        }
        for (uint32_t slot = 0; slot < kPackageBenchItems; ++slot) {
            // Slot 27, for example, gets template 3 and a stack of 8, and slot 99 gets template 25
            // and a stack of 20. The guid carries the slot number, so items that share a template
            // still differ.
            ITEM_INSTANCE item{};
            item.nTemplateId = 1 + slot % kPackageBenchTemplates;
            item.nStackCount = 1 + slot % 20;
            item.byContainer = uint8_t(CItemDAO::kContainerBag);
            item.bySlot = uint8_t(slot);
            std::snprintf(item.szGuid, sizeof(item.szGuid), "bench-%u", slot);
            m_Items.m_Bag.push_back(item);
        }
        // Both tables are published before LoadUi, so the window can already find them while it
        // loads.
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Items;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pPackage = LoadUi<DlgPackage>("DlgPackage.xml", world);
        // The refill message names the bag as its container; the cooldown message carries a zero
        // word.
        m_pContainer = MakeEvent(CItemDAO::kContainerBag);
        m_pCooling = MakeEvent(0);
    }
    ~CPackageScene()
    {
        // The readers are released while the bed still lives, as members are destroyed after this
        // body. The globals are cleared only after the library has shut down, so the tables stay
        // reachable until then.
        m_pContainer->Release();
        m_pCooling->Release();
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
        g_pItemDAO = nullptr;
    }

    // Dispatches the event with its payload read from the start.
    static void Dispatch(uint32_t eventId, IMessageReader* reader)
    {
        // The same reader serves every pass, and reading moves its position; without the rewind a
        // second dispatch would start past the only word.
        reader->SeekTo(0);
        Datalayer::GetInstance()->Dispatch(eventId, reader);
    }

    CHudTestBed m_Bed;
    CPackageBenchData m_Data;
    CPackageBenchItems m_Items;
    DlgPackage* m_pPackage = nullptr;
    IMessageReader* m_pContainer = nullptr;
    IMessageReader* m_pCooling = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // A payload of one 32-bit word.
    IMessageReader* MakeEvent(uint32_t word)
    {
        IMessageWriter* writer = nullptr;
        m_Bed.Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(word, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        // The writer is no longer needed once the reader exists. The reader goes out with the
        // reference added above, which the destructor releases.
        writer->Release();
        return reader;
    }
};

void BM_PackageContainerRefill(benchmark::State& state)
{
    CPackageScene scene;
    if (!scene.m_pPackage) {
        state.SkipWithError("the inventory did not load");
        return;
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        CPackageScene::Dispatch(INLMSG_ITEM_CONTAINER_UPDATE, scene.m_pContainer);
        allocations += scope.Count();
    }
    // Checked once after the loop, so the check adds nothing to the measured time or to the
    // allocation count.
    if (scene.m_pPackage->GetOpenSlotCount() != int32_t(kPackageBenchItems))
        state.SkipWithError("the refill should open all 100 slots");
    state.counters["allocations/event"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_PackageContainerRefill);

void BM_PackageCooldownPass(benchmark::State& state)
{
    CPackageScene scene;
    if (!scene.m_pPackage) {
        state.SkipWithError("the inventory did not load");
        return;
    }
    // Fills the slots before the loop, outside both the timing and the count.
    CPackageScene::Dispatch(INLMSG_ITEM_CONTAINER_UPDATE, scene.m_pContainer);
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        CPackageScene::Dispatch(INLMSG_S2C_ITEMCOOLING_UPDATE, scene.m_pCooling);
        allocations += scope.Count();
    }
    // Slot 0 holds template 1, slot 1 template 2.
    const auto cooling = [&scene](int32_t index) {
        CHUDSlot* slot = scene.m_pPackage->FindSlot(index);
        // A missing slot, an empty one or one without a mark sprite ends as null and counts as not
        // cooling.
        CHUDSprite* sweep = slot && slot->GetObject() ? slot->GetObject()->GetMarkSprite() : nullptr;
        return sweep && sweep->IsVisible();
    };
    // Testing one slot of each kind catches both a pass that sets no overlay and one that sets it
    // everywhere.
    if (!cooling(0) || cooling(1))
        state.SkipWithError("odd templates should cool down, even ones not");
    // This is an average, so what only the first pass allocates is spread over the iterations.
    state.counters["allocations/event"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_PackageCooldownPass);

} // namespace
