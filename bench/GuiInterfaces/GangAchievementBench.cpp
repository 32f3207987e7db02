// The gang achievement window's refresh over 1,000 challenges: the lately
// list of a category in which every challenge is completed (its rows are
// reused from the last fill) and the six progress bars.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgGuildChallenge.h"
#include "GuildChallengeSpec.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "SpecPointers.h"

namespace {

// Measures repeated refreshes of an achievement window that is already loaded and shown.
// CAchievementBenchScene copies the layouts into the bed, boots it, fills m_Data with six types
// and the challenge templates and m_Spec with one entry per challenge, then publishes both through
// the global pointers before loading the dialog. The benchmark calls Refresh on that one dialog,
// so the same window and data serve the whole loop. This constant sets both the amount of data and
// the reported item count.
constexpr uint32_t kAchievementBenchEntries = 1000;

// Reads the whole file as raw bytes. The name is appended to KYV_DATA_HUD without a separator, and
// a file that cannot be opened gives an empty string, not an error.
std::string AchievementBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CAchievementBenchData final : public CDataTemplate {
public:
    // Owns the records that m_Types points to. A deque does not move its elements on push_back, so
    // the pointers taken while it grows stay valid; a vector could break them.
    std::deque<GuildChallengeTypeTemplate> m_TypeRecords;
    RecordList<GuildChallengeTypeTemplate> m_Types;
    std::map<uint32_t, GuildChallengeTemplate> m_Challenges;

    const RecordList<GuildChallengeTypeTemplate>& GetGuildChallengeTypeList() const override { return m_Types; }
    const GuildChallengeTemplate* GetGuildChallengeTemplate(uint32_t id) const override
    {
        auto it = m_Challenges.find(id);
        return it == m_Challenges.end() ? nullptr : &it->second;
    }
};

class CAchievementBenchSpec final : public CGuildChallengeSpec {
public:
    std::vector<GuildChallengeInfoEntry> m_List;
    const std::vector<GuildChallengeInfoEntry>& GetChallengeList() override { return m_List; }
};

class CAchievementBenchScene {
public:
    CAchievementBenchScene() : m_Bed(NoBoot())
    {
        for (const char* file : {"DlgGangAchievement.xml", "DlgGangAchievement_Lately.xml",
                                 "DlgGangAchievement_View.xml", "DlgGangAchievement_Item.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, AchievementBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        for (uint32_t type = 1; type <= 6; ++type) {
            GuildChallengeTypeTemplate record{};
            record.nID = type;
            std::snprintf(record.szName, sizeof(record.szName), "Type %u", type);
            m_Data.m_TypeRecords.push_back(record);
            m_Data.m_Types.push_back(&m_Data.m_TypeRecords.back());
        }
        for (uint32_t id = 1; id <= kAchievementBenchEntries; ++id) {
            GuildChallengeTemplate& challenge = m_Data.m_Challenges[id];
            std::memset(static_cast<void*>(&challenge), 0, sizeof(challenge));
            challenge.nChallengeId = id;
            // Spreads the challenges over the six types, with both nodes alike: id 1 goes to type
            // 2, id 5 to type 6 and id 6 to type 1. As 1000 = 6 * 166 + 4, types 2 to 5 get 167
            // challenges and types 1 and 6 get 166.
            challenge.nNode1 = int32_t(1 + id % 6);
            challenge.nNode2 = int32_t(1 + id % 6);
            std::snprintf(challenge.szName, sizeof(challenge.szName), "Challenge %u", id);
            challenge.nCheck1Type = 3;
            challenge.nCheck1Count = 10;
            challenge.nRewardSilver = 500;
            GuildChallengeInfoEntry entry;
            entry.nChallengeId = id;
            // One higher per id, so no two entries share a time.
            entry.nTime = 1700000000 + id;
            // Category and state are the same for all entries, so the full 1,000 land in one list.
            entry.byCategory = 1;
            entry.byState = 1;
            m_Spec.m_List.push_back(entry);
        }
        g_pDataTemplate = &m_Data;
        g_pGuildChallengeSpec = &m_Spec;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pDlg = LoadUi<DlgGuildChallenge>("DlgGangAchievement.xml", world);
        if (m_pDlg)
            m_pDlg->Show(true);
    }
    // The pointers are cleared last, so the data and spec can still be reached while the library
    // takes the dialog down.
    ~CAchievementBenchScene()
    {
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
        g_pGuildChallengeSpec = nullptr;
    }

    CHudTestBed m_Bed;
    CAchievementBenchData m_Data;
    CAchievementBenchSpec m_Spec;
    DlgGuildChallenge* m_pDlg = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
};

void BM_GangAchievementRefresh(benchmark::State& state)
{
    CAchievementBenchScene scene;
    // The dialog is null if its layout did not load, and the loop below uses it without a further
    // check.
    if (!scene.m_pDlg) {
        state.SkipWithError("the achievement window did not load");
        return;
    }
    for (auto _ : state)
        scene.m_pDlg->Refresh();
    state.SetItemsProcessed(int64_t(state.iterations()) * kAchievementBenchEntries);
}
BENCHMARK(BM_GangAchievementRefresh)->Unit(benchmark::kMillisecond);

} // namespace
