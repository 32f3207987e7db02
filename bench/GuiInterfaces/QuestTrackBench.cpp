// Restoring the tracked quests at login: the quest tracker takes 50 quests
// one after another, as the quest log hands them over from the profile's
// list, each with its title and three goal lines; then the logout empties
// it for the next round.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CharacterProfile.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "MissionManage.h"
#include "MissionTrackGuiProxy.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "SpecPointers.h"
#include "UserProfile.h"

namespace {

// Measures filling the quest tracker and emptying it again. CQuestBenchScene boots a test bed,
// creates a character profile in the bed's folder, and builds matching quest templates and quest
// log entries that stub managers serve through the global pointers. Each round passes the entries
// to the tracker one by one and then dispatches the logout message. Without that message a second
// round would meet quests that are already tracked, and no longer measure a restore.
constexpr uint32_t kQuestBenchCount = 50;
constexpr uint32_t kQuestBenchFirst = 1000;

std::string QuestBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Ids run without gaps from kQuestBenchFirst, so the lookup is a subtraction: 1049 is index 49,
// while 999 and 1050 give null. The check uses the vector's size, so an empty vector answers null
// too.
class CQuestBenchData final : public CDataTemplate {
public:
    std::vector<QuestData> m_Quests;
    const QuestData* GetQuestData(uint32_t id) const override
    {
        return id >= kQuestBenchFirst && id < kQuestBenchFirst + m_Quests.size() ? &m_Quests[id - kQuestBenchFirst]
                                                                                 : nullptr;
    }
};

// Serves the log entries by the same id arithmetic, but as pointers through which the caller can
// change an entry.
class CQuestBenchMissions final : public CMissionManage {
public:
    std::vector<QuestEntry> m_List;
    QuestEntry* GetQuest(uint32_t questId) override
    {
        return questId >= kQuestBenchFirst && questId < kQuestBenchFirst + m_List.size()
                   ? &m_List[questId - kQuestBenchFirst]
                   : nullptr;
    }
    std::vector<QuestEntry>* GetQuestList() override { return &m_List; }
};

class CQuestBenchScene {
public:
    CQuestBenchScene() : m_Bed(NoBoot())
    {
        for (const char* file : {"DlgMissionTrack.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, QuestBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        const std::string profile = m_Bed.GameFolder() + "/QuestBench.xml";
        // Created before the tracker is loaded, in the bed's game folder, so the benchmark works
        // on a profile of its own.
        GetCharacterProfile().Create(profile.c_str());
        // Sized once up front: the entries below keep pointers to these elements, and growing the
        // vector later would leave them dangling.
        m_Data.m_Quests.resize(kQuestBenchCount);
        for (uint32_t i = 0; i < kQuestBenchCount; ++i) {
            QuestData& data = m_Data.m_Quests[i];
            // Clears the whole record, so the fields not set below read as zero.
            std::memset(static_cast<void*>(&data), 0, sizeof(data));
            data.nQuestId = kQuestBenchFirst + i;
            std::snprintf(data.szTitle, sizeof(data.szTitle), "Quest number %u", i);
            data.iCheckType1 = data.iCheckType2 = data.iCheckType3 = 1;
            data.iCheckCount1 = data.iCheckCount2 = data.iCheckCount3 = 10;
            data.iCheckPathId1 = 11;
            data.iCheckPathId2 = 12;
            data.iCheckPathId3 = 13;
            data.iCompleteQuestPathId = 20;
            std::strcpy(data.szCheckDesc1, "Gather the herbs");
            std::strcpy(data.szCheckDesc2, "Slay the wolves");
            std::strcpy(data.szCheckDesc3, "Find the well");
            QuestEntry quest;
            quest.nQuestId = data.nQuestId;
            // The entry refers to its template and does not own it; m_Data must outlive its use.
            quest.pQuestData = &data;
            quest.nClientFlag = 1;
            for (int goal = 0; goal < 3; ++goal) {
                quest.stChecks[goal].nGoalType = 1;
                // Gives the three goals the counts 0, 3 and 6, each below the 10 the template asks
                // for.
                quest.stChecks[goal].nCount = uint32_t(goal * 3);
            }
            m_Missions.m_List.push_back(quest);
        }
        // Both managers are published when their lists are complete and before the tracker loads.
        g_pDataTemplate = &m_Data;
        g_pMissionManage = &m_Missions;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pTrack = LoadUi<MissionTrackGuiProxy>("DlgMissionTrack.xml", world);
    }
    // The HUD goes down first, while the stubs can still be reached; the pointers are cleared
    // afterwards, before the members are destroyed.
    ~CQuestBenchScene()
    {
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
        g_pMissionManage = nullptr;
    }

    // First member, so it is built before the stubs and destroyed after them.
    CHudTestBed m_Bed;
    CQuestBenchData m_Data;
    CQuestBenchMissions m_Missions;
    MissionTrackGuiProxy* m_pTrack = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
};

void BM_RestoreTrackedQuests(benchmark::State& state)
{
    CQuestBenchScene scene;
    if (!scene.m_pTrack) {
        state.SkipWithError("the quest tracker did not load");
        return;
    }
    for (auto _ : state) {
        for (const QuestEntry& quest : scene.m_Missions.m_List)
            scene.m_pTrack->UpdateQuest(&quest);
        // Reads the count so the compiler has to treat the tracker's result as used.
        benchmark::DoNotOptimize(scene.m_pTrack->GetTrackedCount());
        // Part of the timed round, so the figure holds the emptying as well as the fifty
        // additions.
        Datalayer::GetInstance()->Dispatch(INLMSG_S2C_PLAYER_LOGOUT, nullptr);
    }
    // Counts quests, fifty to a round.
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuestBenchCount);
}
BENCHMARK(BM_RestoreTrackedQuests)->Unit(benchmark::kMillisecond);

} // namespace
