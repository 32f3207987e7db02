// The client shell's frame: the full-screen effect list, the minimised and
// background modes, the lost device, the 2-D phase's draw states, the screen
// that covers the scene and the widget toolkit's part of a frame.
#include "ShellTestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

#include "CameraMgr.h"
#include "ClientHUDBinding.h"
#include "ConsoleCommands.h"
#include "HUDDialog.h"
#include "HUDDrawBatcher.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "MusicMgr.h"
#include "PartnerLogin.h"
#include "WindowHook.h"
#include "d3d9.h"
#include "fmod.h"
#include "ilttexinterface.h"

namespace {

using shelltest::AddScreen;
using shelltest::ClientTest;

class ClientFrameTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        GuiPostInitHUD();
        CCameraControllerList::Fill();
        CCameraMgr::GetInstance()->CreateMainCamera();
    }
    void TearDown() override
    {
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        GuiShutdownHUD();
        ClientTest::TearDown();
    }

    CKyvClientShell& Shell() { return *GetLoadedClientShell(); }
    bool Called(const std::string& call) const
    {
        const std::vector<std::string> calls = m_Engine.GetClientCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The client's player, its model's texture composed at 128 x 64 (held
    // by the model only).
    void ShowPlayerWithComposedTexture()
    {
        HOBJECT player = m_Engine.CreateTestObject("player");
        m_Engine.SetClientObject(player);
        HTEXTURE texture = m_Engine.CreateTexture(128, 64);
        m_Engine.SetObjectModelTexture(player, texture);
        m_Engine.GetTexInterface()->ReleaseTexture(texture);
    }
    // One update, with the calls and the sleep it made.
    uint64_t Update()
    {
        m_Engine.ClearClientCalls();
        const uint64_t before = KyvGetSleptMs();
        Shell().Update();
        return KyvGetSleptMs() - before;
    }
    // The full-screen shader the camera was drawn with; kNotRendered when it
    // was not drawn.
    int32_t Rendered() const
    {
        for (const std::string& call : m_Engine.GetClientCalls())
            if (call.rfind("RenderCamera ", 0) == 0)
                return std::stoi(call.substr(13));
        return kNotRendered;
    }

    static constexpr int32_t kNotRendered = -2;
};

TEST_F(ClientFrameTest, TheFullScreenEffectList)
{
    struct Step {
        char op; // '+' add, '-' remove, 'c' clear
        int32_t id;
        int32_t applied;
    };
    const Step steps[] = {
        {'+', 62, 62}, {'+', 60, 60}, {'-', 60, 62}, {'+', 60, 60}, {'+', 60, 60},
        {'-', 60, 62}, {'-', 61, 62}, {'c', 0, -1}, {'-', 62, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(1, step.op) + std::to_string(step.id));
        if (step.op == '+')
            Shell().AddFullScreenEffect(step.id);
        else if (step.op == '-')
            Shell().RemoveFullScreenEffect(step.id);
        else
            Shell().ClearFullScreenEffects();
        EXPECT_EQ(Shell().GetFullScreenEffect(), step.applied);
    }
}

TEST_F(ClientFrameTest, AMinimisedWindowIsNotDrawnAndSleeps)
{
    EXPECT_FALSE(Shell().IsWindowVisible()); // until the window says otherwise
    EXPECT_EQ(Update(), 300u);
    EXPECT_FALSE(Called("Start3D"));
    EXPECT_FALSE(Called("FlipScreen 0"));

    Shell().SetWindowVisible(0);
    EXPECT_EQ(Update(), 0u);
    const std::vector<std::string> calls = m_Engine.GetClientCalls();
    for (const char* call : {"ClearScreen 3", "Start3D", "Begin2D", "End2D", "End3D 1", "FlipScreen 0"})
        EXPECT_TRUE(Called(call)) << call;
    EXPECT_EQ(Rendered(), -1);

    // In the background every frame sleeps 100 ms more.
    uint32_t answer = 9;
    Shell().OnEngineNotify(4, &answer);
    EXPECT_FALSE(Shell().IsActive());
    EXPECT_EQ(Update(), 100u);
    Shell().OnEngineNotify(5, &answer);
    EXPECT_EQ(Update(), 0u);
}

TEST_F(ClientFrameTest, ALostDeviceIsRecoveredOnTheNextUpdate)
{
    Shell().SetWindowVisible(0);
    m_Engine.SetRenderStatus(95);
    EXPECT_EQ(Update(), 0u);
    EXPECT_TRUE(Shell().IsDeviceLost());
    EXPECT_FALSE(Called("Start3D"));

    m_Engine.SetRenderStatus(0);
    m_Engine.ClearConsoleLines();
    EXPECT_EQ(Update(), 100u);
    EXPECT_FALSE(Shell().IsDeviceLost());
    EXPECT_FALSE(Called("Start3D"));
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CKyvClientShell::OnDeviceLost()\n"), lines.end());

    EXPECT_EQ(Update(), 0u);
    EXPECT_TRUE(Called("Start3D"));

    // The partner's lost state skips the frame and sets nothing.
    m_Engine.SetRenderStatus(94);
    Update();
    EXPECT_FALSE(Shell().IsDeviceLost());
    EXPECT_FALSE(Called("Start3D"));
}

// The partner sign-on library, while its table is there: told of its lost
// state, handed the device's parameters after a reset, and drawing its
// window over the frame while the partner window shows.
struct PartnerCalls {
    int lost = 0, overlays = 0, devices = 0;
    UINT width = 0;
};
PartnerCalls g_PartnerCalls;

class PartnerChain final : public IDirect3DSwapChain9 {
public:
    ULONG Release() override { return 0; }
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override
    {
        *parameters = D3DPRESENT_PARAMETERS{};
        parameters->BackBufferWidth = 800;
        return D3D_OK;
    }
};
class PartnerDevice final : public IDirect3DDevice9 {
public:
    ULONG Release() override { return 0; }
    HRESULT GetSwapChain(UINT, IDirect3DSwapChain9** chain) override
    {
        *chain = &m_Chain;
        return D3D_OK;
    }
    PartnerChain m_Chain;
};

TEST_F(ClientFrameTest, ThePartnerLibraryFollowsTheDevice)
{
    g_PartnerCalls = PartnerCalls();
    QothLoginInterfaceTable table{};
    table.OnDeviceLost = [] { ++g_PartnerCalls.lost; };
    table.RenderOverlay = [] { ++g_PartnerCalls.overlays; };
    table.SetDevice = [](D3DPRESENT_PARAMETERS* parameters) {
        ++g_PartnerCalls.devices;
        g_PartnerCalls.width = parameters->BackBufferWidth;
    };
    PartnerDevice device;
    m_Engine.SetEngineObject("d3ddevice", &device);
    g_pQothLoginInterfaceTable = &table;
    CHUDDialog window(nullptr, -1, HUD_RECT());
    window.Show(true);
    g_pDlgPellixLogin = &window;
    Shell().SetWindowVisible(0);

    Update();
    EXPECT_EQ(g_PartnerCalls.overlays, 1);
    window.Show(false);
    Update();
    EXPECT_EQ(g_PartnerCalls.overlays, 1) << "only while the partner window shows";

    m_Engine.SetRenderStatus(94);
    Update();
    EXPECT_EQ(g_PartnerCalls.lost, 1);

    m_Engine.SetRenderStatus(95);
    Update();
    m_Engine.SetRenderStatus(0);
    Update();
    EXPECT_EQ(g_PartnerCalls.devices, 1);
    EXPECT_EQ(g_PartnerCalls.width, 800u);

    g_pDlgPellixLogin = nullptr;
    g_pQothLoginInterfaceTable = nullptr;
    m_Engine.SetEngineObject("d3ddevice", nullptr);
}

TEST_F(ClientFrameTest, TheHudDrawStates)
{
    Shell().SetWindowVisible(0);
    const std::vector<std::string> states = {"SetPrimStateA 1", "SetPrimStateD 0", "SetPrimStateF 1",
                                             "SetPrimStateG 1", "SetPrimStateB 1", "SetPrimStateE 3",
                                             "SetPrimStateC 3", "SetPrimStateI 0"};
    Update();
    std::vector<std::string> drawn;
    for (const std::string& call : m_Engine.GetClientCalls())
        if (call.rfind("SetPrimState", 0) == 0)
            drawn.push_back(call);
    EXPECT_EQ(drawn, states);

    m_Engine.RunConsoleCommand("HUDWire 1");
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 0"));
    m_Engine.RunConsoleCommand("HUDWire 0");
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 1"));
}

// Once start-up has registered the client's variables the render step holds
// them: a value set on the console reaches the next frame all the same.
TEST_F(ClientFrameTest, TheRegisteredVariablesReachEachFrame)
{
    Shell().SetWindowVisible(0);
    ShowPlayerWithComposedTexture();
    RegisterClientConsoleVariables();

    Update();
    EXPECT_TRUE(Called("SetPrimStateG 1"));
    EXPECT_FALSE(Called("SetTexture"));
    m_Engine.RunConsoleCommand("HUDWire 1");
    m_Engine.RunConsoleCommand("ShowComposeTex 1");
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 0"));
    EXPECT_TRUE(Called("DrawPrimListB 1 (0,0)-(256,256) uv (0.00390625,0.0078125)-(0.996094,0.992188)"));
    m_Engine.RunConsoleCommand("HUDWire 0");
    m_Engine.RunConsoleCommand("ShowComposeTex 0");
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 1"));
    EXPECT_FALSE(Called("SetTexture"));
    ResetConsoleState();
}

// Before start-up registers it a variable is looked up by name each frame:
// made on the console between two frames, however many are made with it, it
// reaches the next frame.
TEST_F(ClientFrameTest, AVariableMadeOnTheConsoleReachesTheNextFrame)
{
    Shell().SetWindowVisible(0);
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 1"));
    for (int i = 0; i < 600; ++i)
        m_Engine.RunConsoleCommand(("FrameTestFiller" + std::to_string(i) + " 1").c_str());
    m_Engine.RunConsoleCommand("hudwire 1");
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 0"));
    m_Engine.RunConsoleCommand("HUDWIRE 0");
    Update();
    EXPECT_TRUE(Called("SetPrimStateG 1"));
}

// Each frame sets the music channel from the manager's state: what the
// options, the focus and the library's end of a track change reaches the
// channel on the next frame.
TEST_F(ClientFrameTest, TheMusicChannelFollowsTheNextFrame)
{
    KyvFmodReset();
    const std::string one = ::testing::TempDir() + "frame_music_one.mp3";
    const std::string two = ::testing::TempDir() + "frame_music_two.mp3";
    std::ofstream(one, std::ios::binary) << "ONE";
    std::ofstream(two, std::ios::binary) << "TWO";
    MusicIndex list;
    std::memset(&list, 0, sizeof(list));
    list.nListId = 5;
    std::strncpy(list.szMusic1, one.c_str(), sizeof(list.szMusic1) - 1);
    std::strncpy(list.szMusic2, two.c_str(), sizeof(list.szMusic2) - 1);
    list.nMinInterval = list.nMaxInterval = 500;
    m_Data.m_Music[5] = list;
    CAudioManager* music = g_pAudioManager;
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->Init(44100, 32));
    music->SetMusicOn(true);
    music->PlayMusic(5);
    Shell().SetWindowVisible(0);
    SetForegroundWindow(MainWindowHandle());
    auto channel = [&] {
        KyvFmodChannel state;
        EXPECT_TRUE(KyvFmodGetChannel(music->GetChannel(), &state));
        return state;
    };
    EXPECT_TRUE(channel().bPaused);

    Update();
    EXPECT_FALSE(channel().bPaused);
    EXPECT_EQ(channel().nVolume, 255);
    EXPECT_FALSE(channel().bMuted);
    // 40 % is 0.39999998 in single precision, and 255 times that truncates to 101.
    music->SetMusicVolume(40.0f);
    Update();
    EXPECT_EQ(channel().nVolume, 101);
    SetForegroundWindow(reinterpret_cast<HWND>(uintptr_t(0x5150)));
    Update();
    EXPECT_TRUE(channel().bMuted);
    SetForegroundWindow(MainWindowHandle());
    Update();
    EXPECT_FALSE(channel().bMuted);
    music->SetMusicOn(false);
    Update();
    EXPECT_TRUE(channel().bMuted);
    music->SetMusicOn(true);

    // The library ends the track on its own thread: the next frame closes it
    // and starts the pause; frames after it change nothing until the pause
    // is over, when the frame's timers start the second track and the same
    // frame releases it.
    FSOUND_STREAM* first = music->GetCurrentStream();
    ASSERT_NE(first, nullptr);
    std::thread mixer([first] { EXPECT_TRUE(KyvFmodFireStreamEnd(first)); });
    mixer.join();
    EXPECT_EQ(music->GetCurrentStream(), first);
    Update();
    EXPECT_EQ(music->GetCurrentStream(), nullptr);
    EXPECT_TRUE(KyvFmodGetStreams().empty());
    Update();
    ASSERT_NE(music->GetIntervalTimer(), nullptr);
    EXPECT_TRUE(music->GetIntervalTimer()->IsActive());
    EXPECT_EQ(music->GetCurrentStream(), nullptr);
    KyvClockAdvance(501);
    Update();
    ASSERT_NE(music->GetCurrentStream(), nullptr);
    ASSERT_EQ(KyvFmodGetStreams().size(), 1u);
    EXPECT_EQ(KyvFmodGetStreams()[0].Data, (std::vector<uint8_t>{'T', 'W', 'O'}));
    EXPECT_FALSE(channel().bPaused);
    EXPECT_EQ(channel().nVolume, 101);

    music->Term();
    KyvFmodReset();
    std::remove(one.c_str());
    std::remove(two.c_str());
}

TEST_F(ClientFrameTest, TheBigMapScreenCoversTheScene)
{
    Shell().SetWindowVisible(0);
    Shell().AddFullScreenEffect(61);
    AddScreen(kScreenBigMap); // the first screen added is the active one
    AddScreen(kScreenWorld);
    Update();
    EXPECT_EQ(Rendered(), kNotRendered);
    EXPECT_TRUE(Called("Begin2D"));

    GetWindowManager()->SetActiveScreen(kScreenWorld);
    Update();
    EXPECT_EQ(Rendered(), 61);
}

TEST_F(ClientFrameTest, TheComposedTextureView)
{
    Shell().SetWindowVisible(0);
    ShowPlayerWithComposedTexture();

    Update();
    EXPECT_FALSE(Called("SetTexture"));
    m_Engine.RunConsoleCommand("ShowComposeTex 1");
    Update();
    EXPECT_TRUE(Called("SetTexture"));
    // Half a texel in from each side of the 128 x 64 texture.
    EXPECT_TRUE(Called("DrawPrimListB 1 (0,0)-(256,256) uv (0.00390625,0.0078125)-(0.996094,0.992188)"));
    // The view's reference is released again: only the model holds one.
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 1);
}

// Under a screen that leaves the scene visible, the name-plate step of the
// 2-D phase draws what the toolkit has pending before the HUD's clear and
// starts the depth again at 1.0; under the big map the window manager's own
// drawing flushes it after the clear; without an active screen the toolkit's
// batches wait.
TEST_F(ClientFrameTest, TheHudPhaseFlushesTheToolkitsBatches)
{
    Shell().SetWindowVisible(0);
    BindHUDToEngine();
    enum EFlush { kWaits, kBeforeClear, kAfterClear };
    const struct {
        const char* name;
        int32_t screen; // 0: no screen
        EFlush flush;
    } cases[] = {
        {"no screen", 0, kWaits},
        {"the login screen", kScreenLogin, kBeforeClear},
        {"the world beside the scene", kScreenWorld, kBeforeClear},
        {"the big map over the scene", kScreenBigMap, kAfterClear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.screen != 0) {
            AddScreen(c.screen);
            ASSERT_NE(GetWindowManager()->SetActiveScreen(c.screen), nullptr);
        }
        CHUDDrawBatcher* batcher = GetDrawBatcher();
        batcher->SetDepth(0.5f);
        const HUDTexturedQuad quad{10, 20, 30, 40, 0.0f, 0.0f, 1.0f, 1.0f, 0xFF00FF00u};
        batcher->AddTexturedQuads(&quad, 1);
        const float pending = batcher->GetDepth();
        m_Engine.ClearRecordedDraws();
        Update();
        const std::vector<CRecordedDraw> draws = m_Engine.GetRecordedDraws();
        const std::vector<std::string> calls = m_Engine.GetClientCalls();
        const auto clear = std::find(calls.begin(), calls.end(), "ClearScreen 2");
        const auto drawn = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("DrawPrimListB 1 (10,20)", 0) == 0;
        });
        ASSERT_NE(clear, calls.end());
        if (c.flush == kWaits) {
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(batcher->GetDepth(), pending);
        } else {
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].m_Kind, EDrawKind::TexturedQuads);
            EXPECT_EQ(draws[0].m_Count, 1u);
            EXPECT_EQ(batcher->GetDepth(), 1.0f);
            ASSERT_NE(drawn, calls.end());
            EXPECT_EQ(drawn < clear, c.flush == kBeforeClear);
        }
        batcher->Flush();
    }
}

// The frame's last step gives back the runs of texts not drawn for five
// minutes; the update that recovers a lost device runs no toolkit step.
TEST_F(ClientFrameTest, TheLastStepReleasesIdleTexts)
{
    Shell().SetWindowVisible(0);
    CHUDText* text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    ASSERT_NE(text, nullptr);
    Update();
    EXPECT_FALSE(text->IsPurged());

    m_Engine.SetRenderStatus(95);
    Update();
    m_Engine.SetRenderStatus(0);
    KyvClockAdvance(5 * 60 * 1000 + 1);
    Update();
    EXPECT_FALSE(Shell().IsDeviceLost());
    EXPECT_FALSE(text->IsPurged());

    Update();
    EXPECT_TRUE(text->IsPurged());
    GetHUDSystem()->FreeText(text);
}

} // namespace
