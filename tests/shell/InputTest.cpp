// Keyboard and mouse input and the main window hook: the binding table, the
// hotkeys and what blocks them, the characters the HUD receives, clicks and
// hovers in the world, mouse look, and the window messages.
#include "ShellTestSupport.h"

#include "CameraMgr.h"
#include "ClientHUDBinding.h"

#include <cstdio>
#include <filesystem>

#include "ClientObjectRegistry.h"
#include "FakePropertyWindowService.h"
#include "KeyInput.h"
#include "MouseInput.h"
#include "PartnerWindowService.h"
#include "HUDEditBox.h"
#include "HUDInput.h"
#include "HUDKeys.h"
#include "HUDInputSink.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "FakeWorldWindowService.h"
#include "ItemWindowService.h"
#include "MallWindowService.h"
#include "MapWindowService.h"
#include "WindowHook.h"

namespace {

using shelltest::AddDialog;
using shelltest::AddScreen;
using shelltest::ClientTest;

// What the HUD was handed, and its answers.
class CRecordingSink final : public CHUDInputSink {
public:
    // The answer tells the mouse code whether the HUD took the click; a taken click must not reach
    // the world.
    int LButtonDown(int32_t, int32_t) override { return m_bTakeClicks; }
    int MouseWheel(int32_t delta) override
    {
        m_Wheel.push_back(delta);
        return 1;
    }
    int Char(char16_t c) override
    {
        m_Chars.push_back(c);
        return 0;
    }
    int KeyDown(int32_t) override { return 0; }
    std::u16string m_Chars;
    std::vector<int32_t> m_Wheel;
    int m_bTakeClicks = 0;
};

// Puts the client into the playing state with key bindings, a recording HUD sink, a main camera
// and a player object, so that keys and clicks can be sent straight to the input functions. What
// they cause is read back from the sink, the guide recorders, the window services and the engine's
// recorded messages.
class InputTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Status 12 is the state in which hotkeys and world clicks work; the tests switch to 7 or
        // 11 to leave it.
        m_Status.SetStatus(12);
        BuildKeyBindings();
        SetHUDInputSink(&m_Sink);
        CCameraControllerList::Fill();
        CCameraMgr::GetInstance()->CreateMainCamera(); // at the origin, looking along +z
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
        m_hPlayer = m_Engine.CreateTestObject("player");
        m_Engine.SetClientObject(m_hPlayer);
        CPlayerController::GetInstance()->BindObject(m_hPlayer);
        // Two separate listeners hear of input, this service and the guide manager below, and
        // tests check them separately.
        m_pGuides = std::make_unique<shelltest::CRecordingGuideService>();
        g_pGuideManage = &m_Guide;
        g_pBuffSpec = &m_Buffs;
    }
    void TearDown() override
    {
        m_pGuides.reset();
        g_pGuideManage = nullptr;
        g_pBuffSpec = nullptr;
        m_pRegistry.reset();
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        // The tests install services that live on their own stack, and several return without
        // removing them. Resetting the pointers here keeps the next test from calling into a
        // destroyed object.
        SetMapWindowService(nullptr);
        SetItemWindowService(nullptr);
        SetPropertyWindowService(nullptr);
        SetPartnerWindowService(nullptr);
        SetMallWindowService(nullptr);
        KyvResetWindows();
        ClientTest::TearDown();
    }

    // Makes an object that the picking ray can hit and announces it to the client under the given
    // id and kind flags. The tests then reach it through the screen's centre by placing it on the
    // z axis.
    HOBJECT Registered(uint64_t id, uint32_t flags, const LTVector& at, float radius = 10.0f)
    {
        HOBJECT object = m_Engine.CreateTestObject("object");
        // Pickable (flag 1) and solid (user flag 4).
        m_Engine.GetCommon()->SetObjectFlags(object, OFT_Flags, 1, 0xFFFFFFFFu);
        m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, 4, 0xFFFFFFFFu);
        m_Engine.GetClient()->SetObjectPos(object, &at);
        m_Engine.SetObjectHitRadius(object, radius);
        // The registry learns of the object from this message alone, so the fields must keep this
        // order and these widths: 64 bits of id, the object, 32 bits of flags.
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(object);
            w.WriteBits(flags, 32);
        });
        return object;
    }
    // Unlike Registered, this sends no message: the ground has no id and a click on it is a move,
    // not an interaction. Its radius of 50 puts the point hit 50 units in front of its centre.
    HOBJECT Ground(const LTVector& at)
    {
        HOBJECT ground = m_Engine.CreateTestObject("ground");
        m_Engine.SetObjectType(ground, 2);
        m_Engine.SetObjectHitRadius(ground, 50.0f);
        m_Engine.GetClient()->SetObjectPos(ground, &at);
        m_Engine.GetCommon()->SetObjectFlags(ground, OFT_Flags, 1u | 1u << 13, 0xFFFFFFFFu);
        return ground;
    }
    // The screen's centre: the ray runs along +z.
    static constexpr int32_t kX = 512, kY = 384;

    CRecordingSink m_Sink;
    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
    shelltest::CRecordingGuideManage m_Guide;
    std::unique_ptr<shelltest::CRecordingGuideService> m_pGuides;
    shelltest::CStateBuffSpec m_Buffs;
    HOBJECT m_hPlayer = nullptr;
};

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

TEST_F(InputTest, TheBindingTable)
{
    // Several commands may share a key, as 23 and 43 share Return. A key of 0 means that the
    // command has no binding.
    const struct {
        uint32_t command, key;
    } cases[] = {{1, VK_UP},        {4, VK_RIGHT},      {5, 'W'},          {9, VK_SPACE},   {11, VK_F1},
                 {22, VK_F12},      {23, VK_RETURN},    {31, '1'},         {39, '9'},       {40, '0'},
                 {41, VK_OEM_MINUS}, {42, VK_OEM_PLUS}, {43, VK_RETURN},   {44, VK_ESCAPE}, {110, 'B'},
                 {124, VK_TAB},     {126, VK_OEM_3},    {127, 'Z'},        {129, 'N'},      {10, 0},
                 {119, 0},          {45, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyBinding(c.command), c.key) << c.command;
    // Building again keeps every first entry.
    BuildKeyBindings();
    EXPECT_EQ(GetKeyBinding(42), uint32_t(VK_OEM_PLUS));
}

// The edit box takes the key first and marks the frame's input as consumed. The command for the
// same key arrives later in that frame and must then do nothing, or typing a letter would also
// open a window.
TEST_F(InputTest, AKeyTheHudConsumedBlocksThatFramesHotkey)
{
    CHUDWindow bag(kHUDTypePanel, nullptr, 1, HUD_RECT());
    bag.Show(false);
    // The item windows' service hands the shell the bag.
    struct BagService final : IItemWindowService {
        CHUDWindow* window = nullptr;
        CHUDWindow* GetBagWindow() override { return window; }
        void OpenAllSlots() override {}
    } items;
    items.window = &bag;
    SetItemWindowService(&items);
    // An edit box of the world's focused dialog has the keyboard.
    CHUDScreen* world = AddScreen(kScreenWorld);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    CHUDDialog* dialog = AddDialog(world, 50, true);
    world->SetFocusWindow(dialog);
    auto* box = new CHUDEditBox(dialog, 51, HUD_RECT(0, 0, 100, 20));
    // A focused dialog is not enough: the keyboard counts as taken once the dialog itself has a
    // focused edit box.
    EXPECT_FALSE(TopWindowHasKeyboardFocus());
    dialog->SetFocusWindow(box);
    ASSERT_TRUE(TopWindowHasKeyboardFocus());
    HandleShellKeyDown('B', 0);
    // The key's state is kept even though the text box consumed the key.
    EXPECT_EQ(GetKeyState('B'), 1);
    DispatchCommandKey(110, false);
    EXPECT_FALSE(bag.IsVisible());
    dialog->SetFocusWindow(nullptr);
    EXPECT_FALSE(TopWindowHasKeyboardFocus());

    // The next frame's command runs it.
    ClearFrameInputFlags();
    // The box has lost the focus and the flags are cleared; both are needed before the command
    // opens the bag.
    DispatchCommandKey(110, false);
    EXPECT_TRUE(bag.IsVisible());
    HandleShellKeyUp('B', 0);
    EXPECT_EQ(GetKeyState('B'), 0);

    // Outside the playing state no hotkey runs.
    m_Status.SetStatus(7);
    ClearFrameInputFlags();
    EXPECT_FALSE(RunHotkey(false, 'B'));
    EXPECT_TRUE(bag.IsVisible());
}

// The toolkit asks its key table whether Shift or Ctrl is held: the shell
// keeps it as the engine hands it keys, and empties it on notice 4.
TEST_F(InputTest, TheShellKeepsTheToolkitsKeyTable)
{
    CKyvClientShell* shell = GetLoadedClientShell();
    ASSERT_NE(shell, nullptr);
    ResetHUDInput();
    for (uint32_t key : {uint32_t(kKeyShift), uint32_t(VK_CONTROL), uint32_t('V')}) {
        // The two sources are set separately: the keyboard's own state here, and the shell's table
        // by the key message. That lets the end of the test put them at odds.
        KyvSetAsyncKeyState(int(key), true);
        shell->OnKeyDown(key, 0);
        EXPECT_EQ(GetHUDKeyTableEntry(int32_t(key)), 1) << key;
        EXPECT_EQ(IsKeyDown(int32_t(key)), 1) << key;
        KyvSetAsyncKeyState(int(key), false);
        shell->OnKeyUp(key, 0);
        EXPECT_EQ(GetHUDKeyTableEntry(int32_t(key)), 0) << key;
    }
    // A key code past the table touches nothing.
    shell->OnKeyDown(300, 0);
    EXPECT_EQ(GetHUDKeyTableEntry(300), 0);

    // Notice 4 forgets every held key, though the keyboard still has it down.
    KyvSetAsyncKeyState(kKeyShift, true);
    shell->OnKeyDown(kKeyShift, 0);
    uint32_t answer = 0;
    shell->OnEngineNotify(4, &answer);
    EXPECT_EQ(GetHUDKeyTableEntry(kKeyShift), 0);
    // The keyboard still reports Shift as down, so this answer has to come from the emptied table.
    EXPECT_EQ(IsKeyDown(kKeyShift), 0);
    // The key state belongs to the process, so it is released before the next test looks at it.
    KyvSetAsyncKeyState(kKeyShift, false);
    shell->OnKeyUp(kKeyShift, 0);
}

TEST_F(InputTest, CharactersReachTheHudAsUtf16)
{
    // Bytes arrive one message at a time. B0 A1 is one double-byte character, so the first byte is
    // held back and the second completes U+554A. Of the control codes, backspace (8), Return (13)
    // and Escape (27) pass, while 1, 7, 9, 10 and 31 are dropped.
    const struct {
        std::vector<uint32_t> bytes;
        std::u16string expected;
    } cases[] = {
        {{0xB0, 0xA1}, u"\u554A"},
        {{0x41}, u"A"},
        {{1, 7, 9, 10, 31, 8, 13, 27}, {8, 13, 27}},
        {{0x7E}, u"~"},
    };
    for (const auto& c : cases) {
        m_Sink.m_Chars.clear();
        // The message counts as handled even when no character is passed on, as with a lead byte
        // or a dropped control code.
        for (uint32_t byte : c.bytes)
            EXPECT_EQ(GameWindowProc(nullptr, WM_CHAR, byte, 0), 1);
        EXPECT_EQ(m_Sink.m_Chars, c.expected) << c.bytes.front();
    }
}

TEST_F(InputTest, EscapeWithNothingOpenShowsTheSystemMenu)
{
    AddScreen(kScreenWorld);
    AddScreen(kScreenBigMap);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    shelltest::CFakeWorldWindowService windows;
    DispatchCommandKey(44, false);
    EXPECT_EQ(windows.m_nSystemMenuShows, 1);

    // Any other screen leaves it to others.
    GetWindowManager()->SetActiveScreen(kScreenBigMap);
    // The false result says that the hotkey was not used, so the big map screen can deal with
    // Escape itself.
    EXPECT_FALSE(RunHotkey(false, VK_ESCAPE));
    EXPECT_EQ(windows.m_nSystemMenuShows, 1);
}

// 'N' shows or hides the window named "DlgNpcSpawn" on any screen. No screen
// of the client makes one: in the world the key then changes nothing.
TEST_F(InputTest, NTogglesTheNpcSpawnWindowByNameAndElseNothing)
{
    CHUDScreen* world = AddScreen(kScreenWorld);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    CHUDDialog* shown = AddDialog(world, 60, true);
    CHUDDialog* hidden = AddDialog(world, 61, false);
    DispatchCommandKey(129, false);
    // Neither dialog has the name, so neither may change, whether it was visible or hidden.
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());

    // The window sits on a screen that is not the active one, so the key has to look through the
    // other screens too.
    CHUDDialog* spawn = AddDialog(AddScreen(kScreenBigMap), 62, false);
    spawn->SetWindowName("DlgNpcSpawn");
    // Starts a new frame, so that the next command is not held back by input from the one before.
    ClearFrameInputFlags();
    DispatchCommandKey(129, false);
    EXPECT_TRUE(spawn->IsVisible());
    ClearFrameInputFlags();
    DispatchCommandKey(129, false);
    EXPECT_FALSE(spawn->IsVisible());
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
}

// A dialog that records the escape keys and cancels it receives.
class EscapeDialog : public CHUDDialog {
public:
    // Built without a parent, because the test adds it to the world screen with AddWindow.
    explicit EscapeDialog(int32_t id) : CHUDDialog(nullptr, id, HUD_RECT(0, 0, 100, 100)) {}
    void OnKeyDown(CHUDKeyMessage* message) override { m_Keys.push_back(message->m_Key); }
    void OnCancel() override { ++m_nCancels; }
    std::vector<int32_t> m_Keys;
    int m_nCancels = 0;
};

TEST_F(InputTest, EscapeCancelsAModalFirstThenTheFirstVisibleWindowThatCanClose)
{
    CHUDScreen* world = AddScreen(kScreenWorld);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    shelltest::CFakeWorldWindowService menu;
    // Back to front: a modal without the property, a hidden closable one,
    // one whose property says no, then the closable ones.
    const struct {
        int32_t id;
        int canClose; // -1: no property
        bool visible;
    } windows[] = {{21, -1, true}, {22, 1, false}, {23, 0, true}, {24, 1, true}, {25, 1, true}};
    std::vector<EscapeDialog*> dialogs;
    for (const auto& w : windows) {
        auto* dialog = new EscapeDialog(w.id);
        if (w.canClose >= 0)
            dialog->GetProperties().SetBool("CanClose", uint8_t(w.canClose));
        ASSERT_TRUE(world->AddWindow(dialog));
        dialog->Show(w.visible);
        dialogs.push_back(dialog);
    }
    // The modal has no CanClose property, yet Escape cancels it: for a modal the property is not
    // asked. It gets OnCancel and no key message.
    ASSERT_TRUE(world->PushModal(dialogs[0]));
    EXPECT_TRUE(RunHotkey(false, VK_ESCAPE));
    EXPECT_EQ(dialogs[0]->m_nCancels, 1);
    for (EscapeDialog* dialog : dialogs)
        EXPECT_TRUE(dialog->m_Keys.empty()) << dialog->GetID();

    world->RemoveModal(dialogs[0]);
    // Window 21 lacks the property, 22 is hidden and 23 answers no, so 24 is the first match. The
    // search stops there, which is why 25 receives nothing.
    EXPECT_TRUE(RunHotkey(false, VK_ESCAPE));
    for (EscapeDialog* dialog : dialogs)
        EXPECT_EQ(dialog->m_Keys, dialog->GetID() == 24 ? std::vector<int32_t>{VK_ESCAPE} : std::vector<int32_t>{})
            << dialog->GetID();
    EXPECT_EQ(menu.m_nSystemMenuShows, 0);
    // The escape's key-up is swallowed once.
    EXPECT_EQ(HUDOnKeyUp(VK_ESCAPE), 1);

    // With no closable window left the system menu opens.
    dialogs[3]->Show(false);
    dialogs[4]->Show(false);
    EXPECT_TRUE(RunHotkey(false, VK_ESCAPE));
    EXPECT_EQ(menu.m_nSystemMenuShows, 1);
}

// 'X' opens and closes the partner window through the partner windows'
// service; without the service it does nothing.
class CInputPartnerService final : public IPartnerWindowService {
public:
    CHUDWindow* m_pWindow = nullptr;
    CHUDWindow* GetPartnerWindow() override { return m_pWindow; }
};

TEST_F(InputTest, XTogglesThePartnerWindow)
{
    // The key counts as used even though there is no service to open a window.
    EXPECT_TRUE(RunHotkey(false, 'X'));
    CHUDWindow partner(kHUDTypePanel, nullptr, 3, HUD_RECT());
    partner.Show(false);
    CInputPartnerService service;
    service.m_pWindow = &partner;
    SetPartnerWindowService(&service);
    EXPECT_TRUE(RunHotkey(false, 'X'));
    EXPECT_TRUE(partner.IsVisible());
    EXPECT_TRUE(RunHotkey(false, 'X'));
    EXPECT_FALSE(partner.IsVisible());
}

// The big map the 'M' key switches, through the map manager's service.
class CInputTestMaps final : public IMapWindowService {
public:
    const MapData* GetCurrentMap() override { return nullptr; }
    const MapData* GetShownMap() override { return nullptr; }
    int32_t AutoPathTo(int32_t, const LTVector&, int32_t) override { return 0; }
    // Keeps the shown state that IsBigMapShown reports, so a second press sees the map open and
    // asks for it to be closed.
    void ShowBigMap(int32_t show, const MapData* map) override
    {
        m_bShown = show != 0;
        m_Maps.push_back(map);
    }
    bool IsBigMapShown() override { return m_bShown; }
    void ShowTrackTarget(const LTVector&, const std::u16string&) override {}
    void SetCurrentMap(const MapData&, uint32_t) override {}
    void UpdateSelf() override {}
    void LeaveWorld() override {}
    bool m_bShown = false;
    std::vector<const MapData*> m_Maps;
};

TEST_F(InputTest, MSwitchesTheBigMapOnAndOff)
{
    EXPECT_TRUE(RunHotkey(false, 'M')); // no map manager: nothing to switch
    CInputTestMaps maps;
    SetMapWindowService(&maps);
    EXPECT_TRUE(RunHotkey(false, 'M'));
    EXPECT_TRUE(maps.m_bShown);
    EXPECT_TRUE(RunHotkey(false, 'M'));
    EXPECT_FALSE(maps.m_bShown);
    // The player's own map each time.
    EXPECT_EQ(maps.m_Maps, (std::vector<const MapData*>{nullptr, nullptr}));
}

// The mall window the 'Z' key toggles, through the mall's service.
class CInputTestMall final : public IMallWindowService {
public:
    CHUDWindow* m_pWindow = nullptr;
    CHUDWindow* GetMallWindow() override { return m_pWindow; }
    bool PreviewItem(int32_t) override { return false; }
    void CreateGuiProxy() override {}
    void DestroyGuiProxy() override {}
};

TEST_F(InputTest, ZUnderBuff114OpensNothing)
{
    CHUDWindow mall(kHUDTypePanel, nullptr, 3, HUD_RECT());
    mall.Show(false);
    CInputTestMall service;
    service.m_pWindow = &mall;
    SetMallWindowService(&service);
    // State 114 on the player blocks the key altogether: the hotkey reports false instead of doing
    // nothing quietly.
    m_Buffs.m_States.insert(114);
    EXPECT_FALSE(RunHotkey(false, 'Z'));
    EXPECT_FALSE(mall.IsVisible());
    m_Buffs.m_States.clear();
    EXPECT_TRUE(RunHotkey(false, 'Z'));
    EXPECT_TRUE(mall.IsVisible());

    // With the modifier 'Z' switches the auto-fight assistant.
    shelltest::CFakePropertyWindowService property;
    SetPropertyWindowService(&property);
    // The first argument is the modifier. It gives the key a different action, and the mall window
    // plays no part in it.
    EXPECT_TRUE(RunHotkey(true, 'Z'));
    EXPECT_TRUE(property.m_bAutoFighting);
    SetMallWindowService(nullptr);
}

// 'C' reaches the property window through the service the window installs;
// without the service it only refreshes.
TEST_F(InputTest, CTogglesThePropertyWindowThroughItsService)
{
    // True without a service: the key is still used.
    EXPECT_TRUE(RunHotkey(false, 'C'));
    CHUDWindow window(kHUDTypePanel, nullptr, 3, HUD_RECT());
    window.Show(false);
    shelltest::CFakePropertyWindowService property;
    property.m_pWindow = &window;
    SetPropertyWindowService(&property);
    EXPECT_TRUE(RunHotkey(false, 'C'));
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(RunHotkey(false, 'C'));
    EXPECT_FALSE(window.IsVisible());
}

TEST_F(InputTest, AKeyWithAnEditBoxFocusedRaisesNoGuideEvent)
{
    HandleShellKeyDown('K', 0);
    // One key press makes one event, number 21 with the key as its value, and the same goes to the
    // guide manager below with a third value of 0.
    ASSERT_EQ(m_pGuides->m_Events.size(), 1u);
    EXPECT_EQ(m_pGuides->m_Events[0], std::make_pair(21u, uint32_t('K')));
    // The guide spec's check points hear of the key too.
    EXPECT_EQ(m_Guide.m_Events, (std::vector<shelltest::CRecordingGuideManage::Event>{{21, uint32_t('K'), 0}}));

    // The focused dialog of the active screen and its focused control.
    CHUDScreen* world = AddScreen(kScreenWorld);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    CHUDDialog* dialog = AddDialog(world, 50, true);
    world->SetFocusWindow(dialog);
    ASSERT_EQ(world->GetFocusWindow(), dialog);
    // Whether a key counts as typing depends on the kind of the focused control. The kinds marked
    // true take text and keep the key from both guides; 4 and 8 hold the focus too but let it
    // through.
    const struct {
        int32_t kind;
        bool text;
    } cases[] = {{7, true}, {10, true}, {22, true}, {25, true}, {28, true}, {47, true}, {4, false}, {8, false}};
    int32_t id = 100;
    for (const auto& c : cases) {
        // Both recorders must be emptied for each case, or an event left by an earlier one would
        // look like a new one.
        m_pGuides->m_Events.clear();
        m_Guide.m_Events.clear();
        // The dialog takes the control as its child and deletes it.
        auto* control = new CHUDWindow(c.kind, dialog, id++, HUD_RECT(0, 0, 10, 10));
        dialog->SetFocusWindow(control);
        HandleShellKeyDown('K', 0);
        EXPECT_EQ(m_pGuides->m_Events.empty(), c.text) << c.kind;
        EXPECT_EQ(m_Guide.m_Events.empty(), c.text) << c.kind;
    }
    // Without a focused control the key reaches the guide again.
    dialog->SetFocusWindow(nullptr);
    m_pGuides->m_Events.clear();
    HandleShellKeyDown('K', 0);
    EXPECT_EQ(m_pGuides->m_Events.size(), 1u);
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

TEST_F(InputTest, ButtonReleasesInTheWorldReachBothGuides)
{
    using Event = shelltest::CRecordingGuideManage::Event;
    OnLeftButtonUp(kX, kY);
    OnRightButtonUp(kX, kY);
    // A release is event 22, with 1 for the left button and 3 for the right.
    EXPECT_EQ(m_Guide.m_Events, (std::vector<Event>{{22, 1, 0}, {22, 3, 0}}));
    EXPECT_EQ(m_pGuides->m_Events,
              (std::vector<std::pair<uint32_t, uint32_t>>{{22u, 1u}, {22u, 3u}}));

    // Outside the world nobody hears of them.
    m_Guide.m_Events.clear();
    m_Status.SetStatus(11);
    OnLeftButtonUp(kX, kY);
    OnRightButtonUp(kX, kY);
    EXPECT_TRUE(m_Guide.m_Events.empty());
}

TEST_F(InputTest, AGroundClickPlacesTheMarkerAndMovesAfterStoppingTheAutoFight)
{
    // The ray starts at the origin and runs along +z, so it meets the ground's radius of 50 at z =
    // 450, the point expected below.
    Ground(LTVector(0, 0, 500));
    shelltest::CFakePropertyWindowService property;
    property.m_bAutoFighting = true;
    SetPropertyWindowService(&property);
    m_Data.AddError(17504, "auto fight stopped", 0, 0, 0);
    m_Engine.ClearRecordedMessages();

    // The HUD takes the first click: nothing moves.
    m_Sink.m_bTakeClicks = 1;
    // True means that the HUD has the click: no move is sent and the auto-fight goes on.
    EXPECT_TRUE(OnLeftButtonDown(kX, kY));
    EXPECT_TRUE(SentToServer(100).empty());
    EXPECT_TRUE(property.m_bAutoFighting);

    m_Sink.m_bTakeClicks = 0;
    EXPECT_FALSE(OnLeftButtonDown(kX, kY));
    ASSERT_EQ(m_Effects.m_Played.size(), 1u);
    // The marker belongs to no object and stands at the same point that the move message carries.
    EXPECT_EQ(m_Effects.m_Played[0].strName, "SpecialPoint");
    EXPECT_EQ(m_Effects.m_Played[0].hParent, nullptr);
    EXPECT_FALSE(property.m_bAutoFighting);
    const std::vector<CRecordedMessage> moves = SentToServer(100);
    ASSERT_EQ(moves.size(), 1u);
    shelltest::CRecordReader move(moves[0], 32);
    EXPECT_EQ(move.U32(), 1u);
    const LTVector point = move.Vector();
    EXPECT_NEAR(point.z, 450.0f, 0.01f);
    EXPECT_EQ(point, m_Effects.m_Played[0].Position);
    // The message about the assistant comes before the move.
    const std::vector<CRecordedMessage> all = m_Engine.GetRecordedMessages();
    ASSERT_GE(all.size(), 2u);
    // The order is part of the rule: the fight is stopped, and reported to this client, before the
    // move goes to the server.
    EXPECT_EQ(all.front().m_Route, EMessageRoute::ToClient);
    EXPECT_EQ(all.back().GetGroup(), 100u);
    // The ground is none of the things a click interacts with.
    EXPECT_TRUE(SentToServer(8).empty());
}

TEST_F(InputTest, MouseLookIgnoresZeroAndHalfTurnsOrMore)
{
    CCameraMgr::GetInstance()->SetController(1, CCameraController::kFollow);
    CCamera* camera = CCameraMgr::GetInstance()->GetActiveCamera();
    KyvSetAsyncKeyState(VK_RBUTTON, true);
    const struct {
        float dx, dy;
        bool turns, pitches;
    } cases[] = {
        {0.0f, 0.0f, false, false},        {3.1415927f, -3.1415927f, false, false},
        {-4.0f, 5.0f, false, false},       {0.1f, 0.0f, true, false},
        {-3.14f, 0.2f, true, true},        {0.0f, -0.2f, false, true},
    };
    for (const auto& c : cases) {
        // The camera keeps its angles from case to case, so each case compares with the values
        // just before its own movement.
        const float yaw = camera->m_fYaw, pitch = camera->m_fPitch;
        m_Engine.ClearRecordedMessages();
        m_Engine.SetMouseMovement(c.dx, c.dy);
        UpdateMouseLook();
        EXPECT_EQ(camera->m_fYaw != yaw, c.turns) << c.dx;
        EXPECT_EQ(SentToServer(256).size(), c.turns ? 1u : 0u) << c.dx;
        EXPECT_EQ(camera->m_fPitch != pitch, c.pitches) << c.dy;
    }
}

TEST_F(InputTest, ADroppedItemWithinReachGivesCursor21)
{
    // The reach ends between 249 and 251. Beyond it the item is still hovered and highlighted; the
    // cursor alone goes back to 1.
    const struct {
        float distance;
        int32_t cursor;
    } cases[] = {{249.0f, 21}, {251.0f, 1}};
    uint64_t id = 800;
    for (const auto& c : cases) {
        HOBJECT item = Registered(id++, CClientObjectRegistry::kDroppedItem, LTVector(0, 0, c.distance), 1.0f);
        EXPECT_FALSE(OnMouseMove(kX, kY));
        EXPECT_EQ(GetHoverResult().nHover, 1);
        EXPECT_EQ(GetHoverResult().nCursor, c.cursor) << c.distance;
        EXPECT_EQ(GetHighlightObject(), item);
        // The first item lies nearer than the second and would stop the ray in the next case.
        m_Engine.GetClient()->RemoveObject(item);
    }
}

// The highlighted object is forgotten when the engine reports it removed
// and when the world is left: its handle is never used again.
TEST_F(InputTest, TheHighlightGoesWithItsObjectAndTheWorld)
{
    // Both ways out are called as the engine calls them, while the object itself still exists. The
    // highlight must therefore be cleared by the notice and not by finding a dead handle.
    const struct {
        const char* what;
        std::function<void(HOBJECT)> leave;
    } cases[] = {
        {"the object removed", [](HOBJECT item) { GetLoadedClientShell()->OnObjectRemoved(item); }},
        {"the world left", [](HOBJECT) { GetLoadedClientShell()->OnExitWorld(); }},
    };
    uint64_t id = 820;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT item = Registered(id++, CClientObjectRegistry::kDroppedItem, LTVector(0, 0, 100), 1.0f);
        EXPECT_FALSE(OnMouseMove(kX, kY));
        ASSERT_EQ(GetHighlightObject(), item);
        c.leave(item);
        EXPECT_EQ(GetHighlightObject(), nullptr);
        m_Engine.GetClient()->RemoveObject(item);
    }
}

TEST_F(InputTest, TypingInAFocusedBoxMovesNobody)
{
    CHUDScreen* world = AddScreen(kScreenWorld);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    CHUDDialog* chat = AddDialog(world, 60, true);
    world->SetFocusWindow(chat);
    auto* box = new CHUDEditBox(chat, 61, HUD_RECT(0, 0, 100, 20));
    chat->SetFocusWindow(box);
    m_Engine.ClearRecordedMessages();

    // 'W' typed into the box: the key goes to the text, not to the walk.
    HandleShellKeyDown('W', 0);
    EXPECT_TRUE(IsInputConsumed());
    // Command 5 is the one bound to 'W'. It stays on through both halves, so the consumed flag and
    // the focus are what make the difference between standing and walking.
    m_Engine.SetCommandOn(5, true);
    CPlayerController::GetInstance()->UpdateMoveInput();
    EXPECT_TRUE(SentToServer(CPlayerController::kMoveGroup).empty());

    // Out of the box the same key walks.
    chat->SetFocusWindow(nullptr);
    // The flag from the typed key would otherwise still block the walk.
    ClearFrameInputFlags();
    HandleShellKeyDown('W', 0);
    EXPECT_FALSE(IsInputConsumed());
    CPlayerController::GetInstance()->UpdateMoveInput();
    EXPECT_EQ(SentToServer(CPlayerController::kMoveGroup).size(), 1u);
    m_Engine.SetCommandOn(5, false);
}

TEST_F(InputTest, AUsableActiveModelIsClickedAndSetsItsCursor)
{
    // Whether a model can be used is decided through a chain: the object gives id 900, the record
    // under 900 names template 55, and the template holds the cursor as text, "24". A break in the
    // chain makes the model plain scenery.
    HOBJECT model = Registered(900, CClientObjectRegistry::kInteractiveModel, LTVector(0, 0, 300));
    ModelInfoEntry record;
    record.nValue3 = 55; // its model template
    m_Objects.m_ActiveModels[900] = record;
    ModelTemplate lever;
    std::memset(&lever, 0, sizeof(lever));
    lever.nTemplateId = 55;
    std::strcpy(lever.szMouseMode, "24");
    m_Data.m_Models[55] = lever;

    EXPECT_FALSE(OnMouseMove(kX, kY));
    EXPECT_EQ(GetHoverResult().nHover, 1);
    EXPECT_EQ(GetHoverResult().nCursor, 24);
    EXPECT_EQ(GetHighlightObject(), model);
    m_Engine.ClearRecordedMessages();
    HandleObjectClick(model);
    EXPECT_EQ(SentToServer(8).size(), 1u);

    // Without its template the model is not usable: no cursor, no request.
    m_Data.m_Models.clear();
    EXPECT_FALSE(OnMouseMove(kX, kY));
    EXPECT_EQ(GetHoverResult().nHover, 0);
    EXPECT_EQ(GetHoverResult().nCursor, 1);
    m_Engine.ClearRecordedMessages();
    HandleObjectClick(model);
    EXPECT_TRUE(SentToServer(8).empty());
}

TEST_F(InputTest, DoubleClickingAKind3NpcWhileAction113IsBlockedDoesNothing)
{
    Registered(700, CClientObjectRegistry::kNpc, LTVector(0, 0, 300));
    // The first argument makes this an NPC of kind 3, the kind the test is about.
    m_Objects.m_Npcs[700] = shelltest::NpcRecord(3, 10, 0);
    shelltest::CFakePropertyWindowService property;
    property.m_bAutoFighting = true;
    SetPropertyWindowService(&property);

    // Unblocked: the NPC is clicked and the assistant takes the spell.
    m_Engine.ClearRecordedMessages();
    EXPECT_FALSE(OnLeftDoubleClick(kX, kY));
    EXPECT_EQ(SentToServer(8).size(), 1u);
    // Besides the click's request, the running assistant is handed a cast, recorded here as -1.
    EXPECT_EQ(property.m_Casts, std::vector<int32_t>{-1});

    // The rule says that status 60 forbids action 113; it takes effect once the player has that
    // status.
    m_Data.AddRule(60, 113);
    AddPlayerStatus(60);
    m_Engine.ClearRecordedMessages();
    EXPECT_FALSE(OnLeftDoubleClick(kX, kY));
    EXPECT_TRUE(SentToServer(8).empty());
    // The list was not cleared, so the single entry is the one from the first double click.
    EXPECT_EQ(property.m_Casts, std::vector<int32_t>{-1});
    // The status is kept outside the fixture, so it is removed by hand.
    ClearPlayerStatus();
}

// Another player keeping a personal shop (its stall word open in the character record)
// is not attacked by a double click; one without a shop is.
TEST_F(InputTest, DoubleClickingAPlayerKeepingAShopDoesNotAttack)
{
    Registered(710, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 300));
    CHAR_DATA& other = m_Objects.m_OtherPlayers[710];
    shelltest::CFakePropertyWindowService property;
    property.m_bAutoFighting = true;
    SetPropertyWindowService(&property);

    other.nStallOpen = 4;
    m_Engine.ClearRecordedMessages();
    // The result is false with and without a shop, so the assistant's casts are what tell the two
    // cases apart.
    EXPECT_FALSE(OnLeftDoubleClick(kX, kY));
    EXPECT_TRUE(property.m_Casts.empty());

    other.nStallOpen = 0;
    EXPECT_FALSE(OnLeftDoubleClick(kX, kY));
    EXPECT_EQ(property.m_Casts, std::vector<int32_t>{-1});
}

// ---------------------------------------------------------------------------
// The window hook
// ---------------------------------------------------------------------------

struct EngineProcRecord {
    std::vector<UINT> messages;
};
// A window procedure is a plain function with no place for a fixture pointer, so its record has to
// be global; SetUp empties it.
EngineProcRecord g_EngineProc;
LRESULT EngineProc(HWND, UINT message, WPARAM, LPARAM)
{
    g_EngineProc.messages.push_back(message);
    // The hook's own answers here are 0 or 1, so 77 shows that a message was passed on to the
    // engine.
    return 77;
}

// Gives the engine a main window that already has a procedure, which the hook needs: it asks the
// engine for "HWND" and keeps the old procedure to forward to and to restore.
class WindowHookTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        g_EngineProc = {};
        SetWindowLongA(kWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EngineProc));
        m_Engine.SetEngineObject("HWND", kWindow);
    }
    // The handle serves as a key for the window records. It is a const and not a constexpr because
    // a reinterpret_cast is not allowed in a constant expression.
    static inline HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(0x5000));
};

TEST_F(WindowHookTest, InstallsInFrontOfTheEnginesProcedure)
{
    EXPECT_EQ(InstallWindowHook(), 1);
    EXPECT_EQ(MainWindowHandle(), kWindow);
    EXPECT_EQ(GetWindowLongA(kWindow, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&GameWindowProc));
    RemoveWindowHook();
    EXPECT_EQ(GetWindowLongA(kWindow, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&EngineProc));
    EXPECT_EQ(MainWindowHandle(), nullptr);

    // Without the engine's window, or without a procedure, nothing.
    m_Engine.SetEngineObject("HWND", nullptr);
    EXPECT_EQ(InstallWindowHook(), 0);
    // This handle was given no procedure, so there would be nothing to forward to and the install
    // refuses.
    m_Engine.SetEngineObject("HWND", reinterpret_cast<void*>(uintptr_t(0x6000)));
    EXPECT_EQ(InstallWindowHook(), 0);
}

TEST_F(WindowHookTest, TheWheelPassesPlusOrMinus42WhateverTheSize)
{
    ASSERT_EQ(InstallWindowHook(), 1);
    // The sign of the high word alone decides: 0xFFFFFFFF has -1 there and gives -42, the same as
    // a full notch of -120. A high word of 0 counts as forward and gives 42, and the low word has
    // no influence.
    const struct {
        WPARAM wParam;
        int32_t delta;
    } cases[] = {{WPARAM(uint32_t(-120) << 16), -42}, {WPARAM(0xFFFFFFFFu), -42}, {WPARAM(0x80000000u), -42},
                 {0, 42},  {WPARAM(120u << 16), 42}, {WPARAM(0x7FFF0000u), 42}};
    for (const auto& c : cases) {
        m_Sink.m_Wheel.clear();
        EXPECT_EQ(GameWindowProc(kWindow, WM_MOUSEWHEEL, c.wParam, 0), 1);
        EXPECT_EQ(m_Sink.m_Wheel, std::vector<int32_t>{c.delta}) << c.wParam;
    }
    EXPECT_TRUE(g_EngineProc.messages.empty());
}

TEST_F(WindowHookTest, SizeIsNeverForwardedAndAltTakesOnlyF10)
{
    ASSERT_EQ(InstallWindowHook(), 1);
    CKyvClientShell* shell = GetLoadedClientShell();
    // The size message is used to learn whether the window is minimised, and the engine's
    // procedure does not see it.
    EXPECT_EQ(GameWindowProc(kWindow, WM_SIZE, 0, 0), 0);
    EXPECT_TRUE(shell->IsWindowVisible());
    EXPECT_EQ(GameWindowProc(kWindow, WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_FALSE(shell->IsWindowVisible());
    EXPECT_EQ(GameWindowProc(kWindow, WM_ACTIVATEAPP, 1, 0), 0);
    EXPECT_TRUE(g_EngineProc.messages.empty());

    // Bit 29 of the last argument says that Alt is held. F10 is taken as an ordinary key press,
    // and its release comes back as a system key too, so both must be handled or the key would
    // stay down.
    EXPECT_EQ(GameWindowProc(kWindow, WM_SYSKEYDOWN, VK_F10, 0x20000001), 1);
    EXPECT_EQ(GetKeyState(VK_F10), 1);
    EXPECT_EQ(GameWindowProc(kWindow, WM_SYSKEYUP, VK_F10, 0), 1);
    EXPECT_EQ(GetKeyState(VK_F10), 0);
    EXPECT_TRUE(g_EngineProc.messages.empty());

    EXPECT_EQ(GameWindowProc(kWindow, WM_SYSKEYDOWN, 'X', 0x20000001), 77);
    EXPECT_EQ(GameWindowProc(kWindow, WM_SYSKEYUP, 'X', 0), 77);
    EXPECT_EQ(GameWindowProc(kWindow, 0x0010, 0, 0), 77); // anything else
    EXPECT_EQ(g_EngineProc.messages, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, 0x0010}));
    // A forwarded key leaves no trace in the client's key state.
    EXPECT_EQ(GetKeyState('X'), 0);

    // Buttons capture the mouse and release it.
    GameWindowProc(kWindow, WM_RBUTTONDOWN, 0, 0);
    // The capture makes the release reach this window even when the pointer has left it, so a
    // button does not stay pressed.
    EXPECT_EQ(KyvGetWindowRecord(kWindow).capture, kWindow);
    GameWindowProc(kWindow, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(KyvGetWindowRecord(kWindow).capture, nullptr);
}

TEST_F(WindowHookTest, ActivationOfTheWindowActivatesTheShellOnlyWhenNotMinimised)
{
    ASSERT_EQ(InstallWindowHook(), 1);
    CKyvClientShell* shell = GetLoadedClientShell();
    // wParam: the activation state in the low word, minimised in the high.
    const struct {
        WPARAM wParam;
        bool active;
    } cases[] = {{0, false}, {1, true}, {WPARAM(1u | 1u << 16), false}, {2, true}, {WPARAM(2u | 1u << 16), false},
                 {WPARAM(0u | 1u << 16), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameWindowProc(kWindow, WM_ACTIVATE, c.wParam, 0), 0);
        EXPECT_EQ(shell->IsActive(), c.active) << c.wParam;
    }
    EXPECT_TRUE(g_EngineProc.messages.empty());
}

TEST_F(WindowHookTest, AWindowedModeFitsTheWorkArea)
{
    ASSERT_EQ(InstallWindowHook(), 1);
    KyvSetWorkArea(RECT{0, 0, 1280, 984});
    KyvSetFrameMetrics(4, 3, 18);
    // A mode that fills the work area leaves no room for the frame and shrinks to 1280 - 2 * 4 =
    // 1272 by 984 - 3 - 18 = 963. One pixel less each way, 1279 by 983, is left as it is.
    const struct {
        int32_t width, height, fitWidth, fitHeight;
    } cases[] = {{1280, 984, 1272, 963}, {1279, 983, 1279, 983}, {1600, 1200, 1272, 963}};
    for (const auto& c : cases) {
        int32_t width = c.width, height = c.height;
        AdjustWindowForMode(width, height, false);
        EXPECT_EQ(width, c.fitWidth) << c.width;
        EXPECT_EQ(height, c.fitHeight) << c.height;
    }

    // Full screen takes the pop-up style; windowed gets the old style back.
    const LONG_PTR windowed = GetWindowLongA(kWindow, GWL_STYLE);
    int32_t width = 1024, height = 768;
    AdjustWindowForMode(width, height, true);
    EXPECT_EQ(GetWindowLongA(kWindow, GWL_STYLE), LONG_PTR(0x90000000u));
    // Full screen keeps the requested size; the fitting above belongs to windowed modes.
    EXPECT_EQ(width, 1024);
    AdjustWindowForMode(width, height, false);
    EXPECT_EQ(GetWindowLongA(kWindow, GWL_STYLE), windowed);
}

TEST_F(WindowHookTest, TheUpdaterTagNeedsBothValues)
{
    namespace fs = std::filesystem;
    const fs::path root = shelltest::TestFolder("hook_tag");
    // The update folder stands beside the game folder, not in it, and config.ini is looked for
    // there.
    fs::create_directories(root / "game");
    fs::create_directories(root / "update");
    const std::string previous = KyvGetGameFolder();
    KyvSetGameFolder((root / "game").string().c_str());
    const struct {
        const char* ini;
        const char* tag; // null: unset
    } cases[] = {
        {"[company]\nname=Acme\n[version]\nid=2.1\n", "Acme[2.1]"},
        {"[company]\nname=Acme\n", nullptr},
        {"[version]\nid=2.1\n", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the tag set by the first one would still be there for the
        // cases that expect none.
        SetEnvironmentVariableA("env_up_tag", nullptr);
        FILE* file = std::fopen((root / "update" / "config.ini").string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(c.ini, file);
        std::fclose(file);
        // Installing the hook is what reads the file and sets the variable. The removal after it
        // lets the next case install afresh.
        ASSERT_EQ(InstallWindowHook(), 1);
        RemoveWindowHook();
        char value[64] = {};
        const DWORD length = GetEnvironmentVariableA("env_up_tag", value, sizeof(value));
        if (c.tag)
            EXPECT_STREQ(value, c.tag);
        else
            EXPECT_EQ(length, 0u) << c.ini;
    }
    SetEnvironmentVariableA("env_up_tag", nullptr);
    KyvSetGameFolder(previous.c_str());
    fs::remove_all(root);
}

} // namespace
