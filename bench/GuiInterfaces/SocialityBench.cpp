// The sociality window's two long lists: the friends tab rebuilt over 200
// friends (the friend limit), and the gang tab over 500 members, rebuilt
// and then sorted by name and by level. Both tabs are loaded from their
// layouts inside the sociality window, as the world screen makes them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <DataRecords.h>

#include "AllocationCounter.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgServerList.h"
#include "DlgSociality.h"
#include "GangSpec.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLVItem.h"
#include "HUDLibrary.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "LoginProfiles.h"
#include "ModuleBinding.h"
#include "PanelGang.h"
#include "PanelSocialityFriends.h"
#include "ProductStyles.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "UserProfile.h"

namespace {

// Loads the sociality window over generated records and times list operations on its tabs through
// one shared measuring helper. Ids 1000 to 1499 each get a buddy record and a place in the gang,
// and the first 200 of them are friends as well. The scene publishes this data through the global
// spec pointers before the window loads and clears them after the HUD library has shut down. Each
// benchmark fills its list once and checks the row count before timing, so an empty or partial
// list is reported as an error and not measured.
constexpr uint32_t kSocialityBenchFriends = 200;
constexpr uint32_t kSocialityBenchMembers = 500;
constexpr uint32_t kSocialityBenchFirstId = 1000;
// The gang tab's name and level columns.
constexpr int32_t kSocialityBenchNameColumn = 0;
constexpr int32_t kSocialityBenchLevelColumn = 1;

// These are copied into the bed before it boots. A layout the window or its tabs come to need has
// to be added here too.
const char* const kSocialityBenchFiles[] = {
    "DlgSocial.xml", "DlgSocial_Friends.xml", "DlgFriendName.xml", "DlgSocial_BlackList.xml", "DlgSocial_Enemy.xml",
    "DlgSocial_Clan.xml", "DlgSocial_Gang.xml", "DlgSocial_PVPInfo.xml", "DlgTitle_Replace.xml",
    "MenuSocietyFriend.xml", "MenuSocietyBlacklist.xml", "MenuSocietyEnemy.xml", "MenuSocietyClan.xml",
    "MenuSocietyGang.xml", "MenuSocietyGangPossie.xml", "MenuSocietyGangPossieElite.xml",
    "MenuSocietyGangPossieMember.xml", "MenuSocietyGangPossieMonger.xml", "DlgClan_Possie.xml", "DlgClan_Join.xml",
    "DlgServerList.xml", "DlgMultilineInputBox.xml"};

// A file that cannot be opened gives an empty string, not an error. The failure then shows only
// later, when a dialog does not load or a list comes out short.
std::string SocialityBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A buddy record with a name that does not sort in id order, a level from
// 1 to 100 and every other one online.
BuddyInfoEntry SocialityBenchBuddy(uint32_t id)
{
    BuddyInfoEntry buddy{};
    buddy.byOnline = id % 2;
    buddy.nSex = 1 + id % 2;
    buddy.nCharId = id;
    buddy.nLine = 1 + id % 5;
    buddy.nProfession = 1 + id % 4;
    // 37 shares no factor with 100, so a hundred consecutive ids take each level once and the 500
    // members have five per level. Id 1000 gets level 1, 1001 gets 38 and 1002 gets 75.
    buddy.wLevel = uint16_t(1 + (id * 37) % 100);
    // The multiplier shares no factor with 100000, so the names of the bench ids are distinct. Id
    // 1000 becomes P19000, while 1011 becomes P06109 and sorts ahead of it; the zero padding keeps
    // text order equal to number order.
    std::snprintf(buddy.szName, sizeof(buddy.szName), "P%05u", (id * 7919u) % 100000u);
    return buddy;
}

class CSocialityBenchSpec final : public CSocialitySpec {
public:
    BuddyMap m_Buddies;
    RelationMap m_Relations;

    // Both lookups share one path, and a missing id gives null from either.
    const BuddyInfoEntry* FindBuddy(uint32_t id) override { return GetBuddy(id); }
    const BuddyMap& GetBuddyMap() override { return m_Buddies; }
    const RelationMap& GetRelationMap() override { return m_Relations; }
    const BuddyInfoEntry* GetBuddy(uint32_t id) override
    {
        auto it = m_Buddies.find(id);
        return it == m_Buddies.end() ? nullptr : &it->second;
    }
    uint32_t SumRelationValues() override
    {
        uint32_t sum = 0;
        for (const auto& [id, relation] : m_Relations)
            sum += relation.nValue;
        return sum;
    }
    // A relation counts when it has at least one bit of the mask, so a mask of zero counts
    // nothing. The second argument is ignored.
    uint32_t CountRelations(uint32_t mask, uint8_t) override
    {
        uint32_t count = 0;
        for (const auto& [id, relation] : m_Relations)
            count += (relation.nFlags & mask) ? 1 : 0;
        return count;
    }
};

// Holds only the ids of the members; their names and levels are in the buddy records of
// CSocialityBenchSpec. The clan map stays empty.
class CSocialityBenchGang final : public CGangSpec {
public:
    std::set<uint32_t> m_Members;
    GuildDataEntry m_Guild{};
    ClanMap m_Clans;
    const GuildDataEntry* GetGuildInfo() override { return &m_Guild; }
    const std::set<uint32_t>& GetPlayerMemberSet() override { return m_Members; }
    const ClanMap& GetMemberClanMap() override { return m_Clans; }
};

class CSocialityBenchScene {
public:
    // Works from the bottom up: files, boot, module, data, screen, server list and last the
    // window, which finds its data in place when it loads.
    CSocialityBenchScene() : m_Bed(NoBoot())
    {
        for (const char* file : kSocialityBenchFiles)
            m_Bed.WriteFile(std::string("HUD/") + file, SocialityBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        // The tabs' slots and lists are the client's own controls.
        RegisterGuiFactories(*GetFactoryMgr());
        for (uint32_t i = 0; i < kSocialityBenchMembers; ++i) {
            const uint32_t id = kSocialityBenchFirstId + i;
            m_Spec.m_Buddies[id] = SocialityBenchBuddy(id);
            // Ids 1000 to 1199 become friends. The other 300 have a buddy record but no relation,
            // which is why the friends tab is expected to show 200 rows and the gang tab 500.
            if (i < kSocialityBenchFriends)
                m_Spec.m_Relations[id] = SocialRelation{0, id, PanelSocialityFriends::kRelationFriend, i % 50, 0};
            m_Gang.m_Members.insert(id);
        }
        m_Gang.m_Guild.nGuildId = 900;
        g_pDataTemplate = &m_Data;
        g_pSocialitySpec = &m_Spec;
        g_pGangSpec = &m_Gang;
        g_ProfileAccount.Create((m_Bed.GameFolder() + "/SocialityBench.xml").c_str());
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        // The friend rows show the server line of the chosen server.
        if (auto* servers = LoadUi<DlgServerList>("DlgServerList.xml", world)) {
            // The order matters: parsing supplies the server, FillList makes its row, and only
            // then is there a row to select. If the list does not load, the scene goes on without
            // a chosen server.
            servers->ParseServerList("<ServerList><ServerInfo id=\"1\" name=\"A\" ip=\"a\" port=\"1\"/></ServerList>");
            servers->FillList();
            if (CHUDLVItem* row = servers->GetListView()->GetItemAt(0, 0))
                servers->GetListView()->SetSelectedRow(row);
        }
        m_pDlg = LoadUi<DlgSociality>("DlgSocial.xml", world);
        if (m_pDlg)
            m_pDlg->Show(true);
    }
    // The library is shut down while the specs are still published, and the pointers are cleared
    // before the members they point at are destroyed.
    ~CSocialityBenchScene()
    {
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
        g_pSocialitySpec = nullptr;
        g_pGangSpec = nullptr;
    }

    CHudTestBed m_Bed;
    CDataTemplate m_Data;
    CSocialityBenchSpec m_Spec;
    CSocialityBenchGang m_Gang;
    // Null if the layout did not load; the benchmarks test it before asking for a tab. The scene
    // does not delete it.
    DlgSociality* m_pDlg = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
};

// Times the step, counting its allocations per iteration under the name.
template <typename Step>
void SocialityBenchMeasure(benchmark::State& state, int64_t itemsPerStep, const char* counter, Step step)
{
    // A new scope is opened for each iteration and read straight after the step, so the benchmark
    // loop's own work stays out of the sum.
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        step();
        allocations += scope.Count();
    }
    // Items are list rows, so the reported rate is rows per second and can be compared between
    // lists of different length.
    state.SetItemsProcessed(int64_t(state.iterations()) * itemsPerStep);
    state.counters[counter] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// The gang tab with every member listed once; null (and the run skipped)
// otherwise.
PanelGang* SocialityBenchGangTab(CSocialityBenchScene& scene, benchmark::State& state)
{
    PanelGang* gang = scene.m_pDlg ? scene.m_pDlg->GetGangPanel() : nullptr;
    if (!gang) {
        state.SkipWithError("the sociality window did not load");
        return nullptr;
    }
    // This rebuild is not timed. It proves the data reached the tab, and the timed rebuilds then
    // start from a full list, as a refresh does.
    gang->RebuildMembers();
    if (gang->GetList()->GetRowCount() != int32_t(kSocialityBenchMembers)) {
        state.SkipWithError("the gang tab does not list every member");
        return nullptr;
    }
    return gang;
}

void BM_SocialityFriendsRebuild(benchmark::State& state)
{
    CSocialityBenchScene scene;
    PanelSocialityFriends* friends = scene.m_pDlg ? scene.m_pDlg->GetFriendsPanel() : nullptr;
    if (!friends) {
        state.SkipWithError("the sociality window did not load");
        return;
    }
    // As on the gang tab, one rebuild ahead of the timing fills the list and lets the row count be
    // checked.
    friends->Rebuild();
    if (friends->GetList()->GetRowCount() != int32_t(kSocialityBenchFriends)) {
        state.SkipWithError("the friends tab does not list every friend");
        return;
    }
    SocialityBenchMeasure(state, kSocialityBenchFriends, "allocations/rebuild", [&] { friends->Rebuild(); });
}
BENCHMARK(BM_SocialityFriendsRebuild)->Unit(benchmark::kMillisecond);

void BM_GangMembersRebuild(benchmark::State& state)
{
    CSocialityBenchScene scene;
    // A null tab means the helper has already marked the run as skipped, so nothing more is needed
    // here.
    if (PanelGang* gang = SocialityBenchGangTab(scene, state))
        SocialityBenchMeasure(state, kSocialityBenchMembers, "allocations/rebuild", [&] { gang->RebuildMembers(); });
}
BENCHMARK(BM_GangMembersRebuild)->Unit(benchmark::kMillisecond);

// The 500 rows sorted by name, then by level, as two clicks on the column
// headers do.
void BM_GangMembersSortByNameAndLevel(benchmark::State& state)
{
    CSocialityBenchScene scene;
    PanelGang* gang = SocialityBenchGangTab(scene, state);
    if (!gang)
        return;
    CHUDListView* list = gang->GetList();
    // One step sorts 500 rows twice and so counts as 1000 items.
    SocialityBenchMeasure(state, int64_t(kSocialityBenchMembers) * 2, "allocations/sorts", [&] {
        // The two columns take turns, so from the second iteration on each sort starts from rows
        // left in the other column's order.
        list->SortByColumn(kSocialityBenchNameColumn);
        list->SortByColumn(kSocialityBenchLevelColumn);
    });
}
BENCHMARK(BM_GangMembersSortByNameAndLevel)->Unit(benchmark::kMillisecond);

} // namespace
