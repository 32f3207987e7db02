// The chat views' costs: lines per second through CChatMgr::AddChatLine
// into both views (formatting, the head bubble and two labels), and the
// flush of 50 held lines when the player scrolls back to the end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "ChatMgr.h"
#include "CharData.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgChatChannel.h"
#include "DlgChatFace.h"
#include "DlgChatInput.h"
#include "DlgChatP2PMin.h"
#include "DlgChatView.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HeadGUIMgr.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

// Measures the chat through its real dialogs, loaded from their layouts into a world screen.
// CChatScene writes the layouts into the bed, boots it, registers the GUI factories, points
// g_pDataTemplate at its channel rows and loads the dialogs. Both benchmarks build a scene of
// their own, return early if it is not ready, and make their texts before the timed loop.
// GetChannelTemplate returns null for a channel other than 0 or 8.
class CChatData final : public CDataTemplate {
public:
    CChatData()
    {
        for (uint32_t channel : {0u, 8u}) {
            ChannelTemplate row;
            std::memset(static_cast<void*>(&row), 0, sizeof(row));
            row.nChannelId = channel;
            row.nBGStyleId = 900;
            row.nColorStyleId = 10000;
            row.nFontStyle = 10000;
            m_Channels[channel] = row;
        }
    }
    const ChannelTemplate* GetChannelTemplate(uint32_t id) const override
    {
        auto it = m_Channels.find(id);
        return it == m_Channels.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, ChannelTemplate> m_Channels;
};

class CChatScene {
public:
    CChatScene() : m_Bed(NoBoot())
    {
        // The layouts have to be in the bed's files before the LoadUi calls below ask for them by
        // name.
        for (const char* layout : {"DlgChat_Top.xml", "DlgChat_Bottom.xml", "MenuChat.xml", "MenuChatRightClick.xml",
                                   "DlgChat_Input.xml", "DlgChat_ChannelShortCut.xml", "MenuChatChannel.xml",
                                   "DlgChat_Channel.xml", "DlgChat_Face.xml", "DlgChat_P2p_Mini.xml",
                                   "MenuChatP2pMin.xml", "MenuChatP2pMinOther.xml"})
            m_Bed.WriteFile(std::string("HUD/") + layout, guibench::ReadProductHudFile(layout));
        const bool booted = guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        // Registered before the first LoadUi, so that the layouts can create the client's own
        // controls.
        RegisterGuiFactories(*GetFactoryMgr());
        g_pDataTemplate = &m_Data;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pTop = LoadUi<DlgChatView>("DlgChat_Top.xml", world);
        m_pBottom = LoadUi<DlgChatView>("DlgChat_Bottom.xml", world);
        LoadUi<DlgChatInput>("DlgChat_Input.xml", world);
        LoadUi<DlgChatChannel>("DlgChat_Channel.xml", world);
        LoadUi<DlgChatFace>("DlgChat_Face.xml", world);
        LoadUi<DlgChatP2PMin>("DlgChat_P2p_Mini.xml", world);
        // The chain stops at the first failure, so the chat manager is loaded only after a good
        // boot and with both views made. The other dialogs are not checked here.
        m_bReady = booted && m_pTop && m_pBottom && CChatMgr::GetInstance()->Load() == 1;
    }
    // Bubbles and chat state sit in singletons that outlive the scene, so they are emptied here,
    // while the HUD library is still up, and do not reach the next scene.
    ~CChatScene()
    {
        HeadGUIMgr::GetInstance()->ClearBubbles();
        CChatMgr::GetInstance()->Reset();
        g_pDataTemplate = nullptr;
        ShutdownHUDLibrary();
        QuenloModuleUnload();
    }

    // Both views made from their layouts and bound to the chat manager.
    bool Ready(benchmark::State& state) const
    {
        // SkipWithError marks the run as failed but does not leave the benchmark function, so
        // callers must return when this gives false.
        if (!m_bReady)
            state.SkipWithError("the chat views did not load");
        return m_bReady;
    }

    DlgChatView* m_pTop = nullptr;
    DlgChatView* m_pBottom = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    CHudTestBed m_Bed;
    CChatData m_Data;
    bool m_bReady = false;
};

std::string LineMarkup(int i)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><Paragraph><String>Line " + std::to_string(i) +
           " of the team's chatter</String></Paragraph></Content>";
}

void BM_AddChatLine(benchmark::State& state)
{
    CChatScene scene;
    if (!scene.Ready(state))
        return;
    // The 200 lines share channel and sender and differ only in their text, and are built once so
    // that making the markup is not timed.
    std::vector<ChatLine> lines(200);
    for (int i = 0; i < 200; ++i) {
        lines[size_t(i)].nChannel = int32_t(kChatTeam);
        lines[size_t(i)].strSender = "Ann";
        lines[size_t(i)].nSenderId = 5;
        lines[size_t(i)].strContent = LineMarkup(i);
    }
    for (auto _ : state) {
        for (const ChatLine& line : lines)
            CChatMgr::GetInstance()->AddChatLine(&line);
        // Clearing the bubbles is part of the timed pass. Nothing here empties the views between
        // passes, so they carry their lines over.
        HeadGUIMgr::GetInstance()->ClearBubbles();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(lines.size()));
}
BENCHMARK(BM_AddChatLine)->Unit(benchmark::kMillisecond);

// 50 lines arrive while the player reads older ones; the 50th empties the
// label and shows them all.
void BM_FlushHeldLines(benchmark::State& state)
{
    CChatScene scene;
    if (!scene.Ready(state))
        return;
    DlgChatView* view = scene.m_pBottom;
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i)
        lines.push_back(LineMarkup(i));
    for (auto _ : state) {
        // The timed call uses up the held lines, so each pass rebuilds the starting state with the
        // clock stopped.
        state.PauseTiming();
        view->Clear();
        for (int i = 0; i < 30; ++i)
            view->AddLine(lines[size_t(i)]);
        // The 30 lines above come first to give the view something to scroll over. Once the wheel
        // has moved it off the end, the next 49 lines are held back.
        CHUDMouseMessage wheel(kMouseWheel, HUD_POSITION(40, 40), 100000);
        view->OnMouseWheel(&wheel);
        for (int i = 0; i < 49; ++i)
            view->AddLine(lines[size_t(i)]);
        state.ResumeTiming();
        view->AddLine(lines[49]);
    }
    // Only one AddLine is timed, but it shows the 49 held lines and its own, which makes 50.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FlushHeldLines)->Unit(benchmark::kMicrosecond);

} // namespace
