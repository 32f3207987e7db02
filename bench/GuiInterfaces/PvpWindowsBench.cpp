// One world frame with the PvP windows shown: the contest gauge taking a
// stand record, the guild battle window with a list of battles and its
// once-a-second check, the duel's countdown and the enemy gang choice.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangBattleChoose.h"
#include "DlgGangBattleScoreboard.h"
#include "DlgGuildBattle.h"
#include "DlgPVPNeedle.h"
#include "DlgPeaceDuel.h"
#include "GuildBattleSpec.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "SpecPointers.h"

namespace {

// Measures a world frame while several PvP windows are up. CPvpBenchScene boots a test bed, fills
// a stub battle list, loads the windows onto one screen and dispatches the duel's start message,
// so the countdown is already running when timing begins. Each iteration hands the gauge a changed
// stand record and then runs one frame of the bed. The battle list reaches its window through the
// global g_pGuildBattleSpec, which must be set before the list is rebuilt.
constexpr int32_t kPvpBenchBattles = 12;

std::string PvpBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Hands out its vector by reference; the scene completes the vector before it publishes this
// object.
class CPvpBenchBattles final : public CGuildBattleSpec {
public:
    std::vector<GuildBattleInfoEntry> m_List;
    const std::vector<GuildBattleInfoEntry>& GetBattleList() override { return m_List; }
};

class CPvpBenchScene {
public:
    CPvpBenchScene() : m_Bed(NoBoot())
    {
        for (const char* file : {"DlgPVPNeedle.xml", "DlgGangBattle.xml", "DlgGangBattle_Item.xml",
                                 "DlgGangBattle_Choose.xml", "DlgGangBattle_Scoreboard.xml", "DlgPeaceDuelTime.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, PvpBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        for (int32_t i = 0; i < kPvpBenchBattles; ++i) {
            GuildBattleInfoEntry entry;
            // Members not named here are value-initialised. The battles differ in target and time,
            // one hour apart: battle 3 has target 44 and time 1700010800.
            entry.stBattle = {.nRequesterId = 40,
                              .nTargetId = uint32_t(41 + i),
                              .nBattleTime = uint32_t(1700000000 + i * 3600),
                              .nMode = 1,
                              .nDefenderId = 41,
                              .nState = 5};
            entry.strText = "Gang " + std::to_string(i);
            m_Battles.m_List.push_back(entry);
        }
        g_pGuildBattleSpec = &m_Battles;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pNeedle = LoadUi<DlgPVPNeedle>("DlgPVPNeedle.xml", world);
        m_pChoose = LoadUi<DlgGangBattleChoose>("DlgGangBattle_Choose.xml", world);
        // Loaded for its presence on the screen; the pointer is not kept, and Loaded() does not
        // ask about it.
        LoadUi<DlgGangBattleScoreboard>("DlgGangBattle_Scoreboard.xml", world);
        m_pBattle = LoadUi<DlgGuildBattle>("DlgGangBattle.xml", world);
        m_pDuel = LoadUi<DlgPeaceDuel>("DlgPeaceDuelTime.xml", world);
        if (m_pBattle) {
            // The rows are built from the stub's list before the window is shown, so the first
            // timed frame already has the twelve battles.
            m_pBattle->RebuildBattleList();
            m_pBattle->Show(true);
        }
        if (m_pChoose)
            m_pChoose->Show(true);
        // A duel begins: its countdown runs in the frames.
        Datalayer::GetInstance()->Dispatch(INLMSG_S2C_PEACEDUEL_START, nullptr);
    }
    // The HUD is shut down while the battle list can still be reached, and the pointer is cleared
    // last. The list itself is a member and is destroyed after this body.
    ~CPvpBenchScene()
    {
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pGuildBattleSpec = nullptr;
    }
    // The benchmark uses the gauge without a further test, so this has to be true before the loop
    // starts.
    bool Loaded() const { return m_pNeedle && m_pChoose && m_pBattle && m_pDuel; }

    // Public because the benchmark drives the frames through it. As the first member it is also
    // destroyed last.
    CHudTestBed m_Bed;
    CPvpBenchBattles m_Battles;
    DlgPVPNeedle* m_pNeedle = nullptr;
    DlgGangBattleChoose* m_pChoose = nullptr;
    DlgGuildBattle* m_pBattle = nullptr;
    DlgPeaceDuel* m_pDuel = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
};

void BM_PvpWindowsFrame(benchmark::State& state)
{
    CPvpBenchScene scene;
    if (!scene.Loaded()) {
        state.SkipWithError("a PvP window did not load");
        return;
    }
    PvpContestStandRecord record;
    record.nRange = 100;
    record.nSprite = 1;
    std::strcpy(record.szFirstName, "Reds");
    std::strcpy(record.szSecondName, "Blues");
    int32_t step = 0;
    for (auto _ : state) {
        // Runs from -100 up to 99 and starts over: step 0 gives -100, step 199 gives 99, step 200
        // gives -100 again. The value stays within the range of 100 set above.
        record.nPosition = (step % 200) - 100;
        // Cycles through 10, 11 and 12, so two records in a row differ in the threshold as well as
        // in the position.
        record.nThreshold = 10 + step % 3;
        ++step;
        scene.m_pNeedle->Update(record);
        // The frame comes after the update, so it works on the record just given.
        scene.m_Bed.Frame(1000);
    }
}
BENCHMARK(BM_PvpWindowsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
