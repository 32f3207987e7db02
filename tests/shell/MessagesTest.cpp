// The client shell's engine messages and notices: notifications to the
// Datalayer, camera placements and the status change, world properties,
// composed textures, debug lines, view range, player statuses, the world name,
// world entry and exit, commands and the near and far effect switch.
#include "CameraMgr.h"
#include "ShellTestSupport.h"
#include "SystemOptionService.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "ClientObjectRegistry.h"
#include "DebugLineList.h"
#include "Datalayer.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "SpecialFXService.h"
#include "WorldHUDService.h"
#include "TeamManage.h"
#include "ilttexinterface.h"
#include "FakeWorldWindowService.h"

namespace {

using shelltest::AddDialog;
using shelltest::AddScreen;
using shelltest::ClientTest;
using shelltest::CRecordReader;

// Sends x, y and z in that order as three 32-bit words, 96 bits in all. Each word is the float's
// bit pattern copied with memcpy, so fractions and signs arrive exactly; passing the float itself
// to WriteBits would convert it to an integer.
void WriteVector(IMessageWriter& w, const LTVector& v)
{
    for (float f : {v.x, v.y, v.z}) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        w.WriteBits(bits, 32);
    }
}

// Same bit-pattern encoding as WriteVector, but over the quaternion's components in their storage
// order. A position and rotation pair therefore takes 96 + 128 = 224 bits.
void WriteRotation(IMessageWriter& w, const LTRotation& r)
{
    for (float f : r.m_Quat) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        w.WriteBits(bits, 32);
    }
}

// Records the objects the shell sends near.
class CNearSwitchRecorder final : public ISpecialFXService {
public:
    void CreateManager() override {}
    void DestroyManager() override {}
    void CreateFromMessage(HOBJECT, IMessageReader*) override {}
    void ReadUpdate(HOBJECT, IMessageReader*) override {}
    void Update() override {}
    void Clear() override {}
    void OnObjectRemoved(HOBJECT) override {}
    void RestoreWaterTextures() override {}
    void SetWaterDetail(uint32_t, uint32_t) override {}
    void OnModelKey(HOBJECT, int32_t, const char* const*) override {}
    void SetNearSwitches(const HOBJECT* objects, size_t count) override
    {
        // Copies the array, so the record doesn't depend on the caller's buffer after the call.
        // Each call adds one entry, even for a count of 0, which lets a test tell an empty set
        // that was sent from a call that never came.
        m_Near.emplace_back(objects, objects + count);
    }
    void DrawDebugLines() override {}
    uint64_t PickNextTarget() override { return 0; }
    std::vector<std::vector<HOBJECT>> m_Near;
};

// Adds to the base fixture one active camera, bound to a test object and driven by the scripted
// controller. A placement can thus be seen in two places: the position of the camera object and
// the goal of the controller.
class ClientMessagesTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines after it already use the engine.
        ClientTest::SetUp();
        m_hCamera = m_Engine.CreateTestObject("camera");
        // The controller list has to be filled before Get can hand out the scripted controller
        // below.
        CCameraControllerList::Fill();
        CCamera* camera = new CCamera();
        camera->m_hObject = m_hCamera;
        camera->SetActive(true);
        camera->SetController(CCameraControllerList::Get(CCameraController::kScripted));
        CCameraMgr::GetInstance()->AddCamera(camera);
        // Starts the controller from the marker position, so a goal equal to a sent placement can
        // only come from a message.
        Scripted()->SetStart(kUnplaced, LTRotation());
        // Placements and debug lines are reached through static access and are not part of the
        // fixture object, so what an earlier test left there is dropped here.
        CameraPlacements::Clear();
        CDebugLineList::GetInstance()->Clear();
    }
    void TearDown() override
    {
        // The camera was given a controller from the list, so cameras go before the controllers,
        // and the base fixture is torn down last.
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        ClientTest::TearDown();
    }
    CKyvClientShell& Shell() { return *GetLoadedClientShell(); }
    // Picks the console commands out of the engine's call log in the order they were made. rfind
    // with position 0 matches only at the start of the string, and 18 is the length of the prefix
    // including its space, so "RunConsoleCommand FogR 1" gives "FogR 1".
    std::vector<std::string> ConsoleCommands() const
    {
        std::vector<std::string> commands;
        for (const std::string& call : m_Engine.GetClientCalls())
            if (call.rfind("RunConsoleCommand ", 0) == 0)
                commands.push_back(call.substr(18));
        return commands;
    }
    // Sends message 12 with two position and rotation pairs. The tests below expect the first, (1,
    // 2, 3), on the camera object, and the second, (4, 5, 6), as placement 1 for the scripted
    // camera.
    void SendPlacements()
    {
        Deliver([](IMessageWriter& w) {
            w.WriteBits(12, 32);
            WriteVector(w, LTVector(1, 2, 3));
            WriteRotation(w, LTRotation(0, 0, 0, 1));
            WriteVector(w, LTVector(4, 5, 6));
            WriteRotation(w, LTRotation(0, 1, 0, 0));
        });
    }
    // Delivers message 265 with the old status first and the new one second. It does not set
    // m_Status itself; tests that need a current status set it separately.
    void StatusChange(uint32_t from, uint32_t to)
    {
        Deliver([&](IMessageWriter& w) {
            w.WriteBits(265, 32);
            w.WriteBits(from, 32);
            w.WriteBits(to, 32);
        });
    }

    static CScriptedCameraController* Scripted()
    {
        return static_cast<CScriptedCameraController*>(CCameraControllerList::Get(CCameraController::kScripted));
    }
    // Whether a placement reached the scripted camera since the last look.
    bool TakePlaced(const LTVector& expected)
    {
        const bool placed = Scripted()->GetGoal() == expected;
        // Looking also resets the controller to the marker, so a second look without a new
        // placement gives false and one case in a loop can't satisfy the next.
        Scripted()->SetStart(kUnplaced, LTRotation());
        return placed;
    }

    // Must differ from every position SendPlacements sends, or TakePlaced could not tell an
    // untouched camera from a placed one.
    const LTVector kUnplaced{-1.0f, -1.0f, -1.0f};
    HOBJECT m_hCamera = nullptr;
};

TEST_F(ClientMessagesTest, NotificationsGoToTheDatalayer)
{
    struct Listener {
        std::vector<uint32_t> seen;
        uint32_t On(uint32_t eventId, IMessageReader* reader)
        {
            // The event id and the payload go into the same list, so the comparison with {900, 77}
            // checks the id, the value and that there was exactly one call.
            seen.push_back(eventId);
            seen.push_back(reader->ReadBits(32));
            return 1;
        }
    } listener;
    Datalayer::GetInstance()->Register(900, NewDatalayerCallback(&listener, &Listener::On));
    Notify(900, [](IMessageWriter& w) { w.WriteBits(77, 32); });
    EXPECT_EQ(listener.seen, (std::vector<uint32_t>{900, 77}));
    // The listener is a local object, so its callback is taken out before the test ends and the
    // object goes away.
    Datalayer::GetInstance()->Unregister(900, &listener);
}

TEST_F(ClientMessagesTest, TheStatusChangeReappliesTheCameraPlacementBeforeTheWorld)
{
    // Status 5 lies in the range served by placement 1, so the message alone is enough to place
    // the scripted camera.
    m_Status.SetStatus(5);
    SendPlacements();
    // Placement 1 serves the statuses 5 to 9.
    EXPECT_TRUE(TakePlaced(LTVector(4, 5, 6)));
    LTVector position;
    m_Engine.GetClient()->GetObjectPos(m_hCamera, &position);
    EXPECT_EQ(position, LTVector(1, 2, 3));

    // The two changes that leave a status below 12 (11 and 3) place the camera again from the
    // stored placement; the two that leave 12 and 13 do not. No new placements are sent in this
    // loop.
    const struct {
        uint32_t from, to;
        bool placed;
    } cases[] = {{11, 12, true}, {12, 8, false}, {3, 5, true}, {13, 3, false}};
    for (const auto& c : cases) {
        StatusChange(c.from, c.to);
        EXPECT_EQ(TakePlaced(LTVector(4, 5, 6)), c.placed) << c.from;
    }

    // In the world the placements are kept, the camera moves only once.
    m_Status.SetStatus(12);
    const LTVector origin;
    // The camera object is moved away first. Otherwise the check for (1, 2, 3) below could pass on
    // the position left by the first SendPlacements.
    m_Engine.GetClient()->SetObjectPos(m_hCamera, &origin);
    SendPlacements();
    EXPECT_FALSE(TakePlaced(LTVector(4, 5, 6)));
    m_Engine.GetClient()->GetObjectPos(m_hCamera, &position);
    EXPECT_EQ(position, LTVector(1, 2, 3));
    LTRotation rotation;
    // The scripted camera was not placed, yet placement 1 must be stored. Get overwrites position,
    // which held (1, 2, 3) until here, so the next check reads the stored value.
    EXPECT_TRUE(CameraPlacements::Get(1, position, rotation));
    EXPECT_EQ(position, LTVector(4, 5, 6));
}

TEST_F(ClientMessagesTest, DebugLinesAreReplacedByIdAndRemoved)
{
    // Message 260 carries start, end, three colour bytes and then the id: 32 + 96 + 96 + 24 + 32 =
    // 280 bits. No alpha is sent.
    auto line = [this](LTVector start, LTVector end, uint8_t r, uint8_t g, uint8_t b, uint32_t id) {
        Deliver([&](IMessageWriter& w) {
            w.WriteBits(260, 32);
            WriteVector(w, start);
            WriteVector(w, end);
            w.WriteBits(r, 8);
            w.WriteBits(g, 8);
            w.WriteBits(b, 8);
            w.WriteBits(id, 32);
        });
    };
    line(LTVector(0, 0, 0), LTVector(1, 1, 1), 10, 20, 30, 7);
    // Repeats id 7 with other values. The new line has to take the place of the old one, so three
    // messages leave two lines, with id 7 still at index 0.
    line(LTVector(2, 2, 2), LTVector(3, 3, 3), 40, 50, 60, 7);
    line(LTVector(9, 9, 9), LTVector(8, 8, 8), 1, 2, 3, 8);
    // Held as a reference, so the removal further down shows up here without asking for the list
    // again.
    const std::vector<DebugLineRecord>& lines = CDebugLineList::GetInstance()->GetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].m_nId, 7u);
    EXPECT_EQ(lines[0].m_Start, LTVector(2, 2, 2));
    EXPECT_EQ(lines[0].m_End, LTVector(3, 3, 3));
    // The fourth byte was not in the message: the stored colour is filled up with 255.
    EXPECT_EQ((std::vector<uint8_t>(lines[0].m_Colour, lines[0].m_Colour + 4)),
              (std::vector<uint8_t>{40, 50, 60, 255}));

    Deliver([](IMessageWriter& w) {
        // Removal needs the id alone. With 7 gone, the line with id 8 moves to index 0.
        w.WriteBits(261, 32);
        w.WriteBits(7, 32);
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_nId, 8u);
}

// What the shell asked of the world's head-up display.
class CRecordingWorldHUD final : public IWorldHUDService {
public:
    void DrawNamePlates() override {}
    void UpdateBubbles() override {}
    void SetFarDistance(float distance) override { m_fFarDistance = distance; }
    void SetHoverObject(HOBJECT) override {}
    void TermNamePlates() override {}
    void RenderModelPictures(float) override {}
    void DropModelObject(HOBJECT) override {}
    void ReleaseModelPictureTextures() override {}
    void ResetModelPictures() override {}
    float m_fFarDistance = 0.0f;
};

TEST_F(ClientMessagesTest, WorldPropertiesRunTheirConsoleCommandsInOrder)
{
    CRecordingWorldHUD hud;
    // The service is a local object, so the pointer is set back to null at the end of the test.
    SetWorldHUDService(&hud);
    WorldPropertiesRecord world;
    world.nWorldType = 3;
    // This value causes no console command; it is expected as the far distance of the head-up
    // display instead.
    world.nHeadGuiValue = 1200;
    world.fBackgroundRed = 300.0f; // masked to 8 bits: 44
    world.fBackgroundGreen = 12.9f;
    world.fBackgroundBlue = 255.0f;
    world.bFogEnabled = 1;
    world.fFogRed = 1.0f;
    world.fFogGreen = 2.0f;
    world.fFogBlue = 3.5f;
    world.bSkyFogEnabled = 1;
    world.nSkyFogNearZ = 100;
    world.nSkyFogFarZ = 900;
    world.fSkyScale = 2.5f;
    // Empties the call log so that ConsoleCommands returns just what the next message caused.
    m_Engine.ClearClientCalls();
    Deliver([&](IMessageWriter& w) {
        w.WriteBits(14, 32);
        // The record travels as its raw memory image, and WriteData counts in bits, hence the
        // factor of 8. Any change to the record's layout changes the message.
        w.WriteData(&world, sizeof(world) * 8);
    });
    // The vectors are compared element by element, so order counts as well as content. Fractions
    // are cut, not rounded (12.9 gives 12, 3.5 gives 3), both sky fog distances share one command
    // string, and the scale is printed with six decimals.
    EXPECT_EQ(ConsoleCommands(),
              (std::vector<std::string>{"WorldType 3", "BackgroundColor 44 12 255", "FogR 1", "FogG 2", "FogB 3",
                                        "SkyFogEnable 1", "SkyFogNearZ 100; SkyFogFarZ 900", "SkyScale 2.500000"}));
    EXPECT_EQ(Shell().GetWorldProperties().nWorldType, 3);
    EXPECT_EQ(hud.m_fFarDistance, 1200.0f);

    // Without fog and sky fog those lines are left out.
    const WorldPropertiesRecord defaults;
    m_Engine.ClearClientCalls();
    Deliver([&](IMessageWriter& w) {
        w.WriteBits(14, 32);
        w.WriteData(&defaults, sizeof(defaults) * 8);
    });
    EXPECT_EQ(ConsoleCommands(), (std::vector<std::string>{"WorldType 1", "BackgroundColor 255 255 255",
                                                           "SkyFogEnable 0", "SkyScale 1.000000"}));
    SetWorldHUDService(nullptr);
}

TEST_F(ClientMessagesTest, WorldPropertyColoursKeepTheLowByteOfTheirWholePart)
{
    // Each case sets the background colours and the two fog switches; the fog colours are the same
    // in both. Worked values: 300 is 0x12C and leaves 0x2C, or 44; 511 leaves 255; 256.5 becomes
    // 256 and leaves 0; -1 has all bits set and leaves 255. The switches 0x100 and 0x10000 have a
    // low byte of 0, so a test of that byte alone would take them for off.
    const struct {
        float red, green, blue;
        int32_t fog, skyFog;
        std::vector<std::string> commands;
    } cases[] = {
        {300.0f, 255.9f, -1.0f, 0, 0, {"WorldType 1", "BackgroundColor 44 255 255", "SkyFogEnable 0", "SkyScale 1.000000"}},
        // Fog colours are cut the same way; any nonzero word switches fog on.
        {0.0f, 511.0f, 256.5f, 0x100, 0x10000,
         {"WorldType 1", "BackgroundColor 0 255 0", "FogR 44", "FogG 255", "FogB 255", "SkyFogEnable 1",
          "SkyFogNearZ 0; SkyFogFarZ 0", "SkyScale 1.000000"}},
    };
    for (const auto& c : cases) {
        WorldPropertiesRecord world;
        world.fBackgroundRed = c.red;
        world.fBackgroundGreen = c.green;
        world.fBackgroundBlue = c.blue;
        world.bFogEnabled = c.fog;
        // Set in the first case too, where fog is off, so that case also shows that fog colours
        // are not sent without the switch.
        world.fFogRed = 300.0f;
        world.fFogGreen = 255.9f;
        world.fFogBlue = -1.0f;
        world.bSkyFogEnabled = c.skyFog;
        m_Engine.ClearClientCalls();
        Deliver([&](IMessageWriter& w) {
            w.WriteBits(14, 32);
            w.WriteData(&world, sizeof(world) * 8);
        });
        EXPECT_EQ(ConsoleCommands(), c.commands);
    }
}

TEST_F(ClientMessagesTest, ComposedTextures)
{
    HOBJECT object = m_Engine.CreateTestObject("player");
    HTEXTURE texture = m_Engine.CreateTexture(64, 64);
    m_Engine.SetObjectModelTexture(object, texture);
    // Drops the test's own hold on the 64 by 64 texture once the model has it. The live count of 1
    // after composing then shows that the old texture went away when the new one replaced it.
    m_Engine.GetTexInterface()->ReleaseTexture(texture);
    // Builds message 15: an 8-bit layer count, that many raw layers, then the object and its
    // 64-bit id. With a count of 0 the message ends after the count.
    auto compose = [&](uint32_t count, uint64_t id) {
        m_Engine.ClearClientCalls();
        Deliver([&](IMessageWriter& w) {
            w.WriteBits(15, 32);
            w.WriteBits(count, 8);
            TextureLayerRecord layer;
            std::memset(&layer, 0xAB, sizeof(layer));
            for (uint32_t i = 0; i < count; ++i)
                w.WriteData(&layer, sizeof(layer) * 8);
            if (count)
                w.WriteObject(object);
            if (count)
                w.WriteBits64(id, 64);
        });
    };
    // The counter runs on over the engine's life, so it is compared with its value from before. A
    // reader that went on past a count of 0 to the object or id would raise it.
    const uint64_t readsBefore = m_Engine.GetReadPastEndCount();
    compose(0, 0);
    EXPECT_EQ(m_Engine.GetReadPastEndCount(), readsBefore);
    EXPECT_TRUE(m_Engine.GetClientCalls().empty());

    compose(2, 0); // an NPC's id: refused
    EXPECT_TRUE(m_Engine.GetClientCalls().empty());

    compose(2, 501);
    EXPECT_EQ(m_Engine.GetClientCalls(), (std::vector<std::string>{"CreateTexture 2 512 512", "GetModelResource 0"}));
    EXPECT_EQ(m_Engine.GetLiveTextureCount(), 1);
    uint32_t w = 0, h = 0;
    m_Engine.GetTexInterface()->GetTextureDims(m_Engine.GetObjectModelTexture(object), &w, &h);
    // The texture put on at the start was 64 wide, so a width of 512 proves that the model now
    // carries the composed one.
    EXPECT_EQ(w, 512u);
}

TEST_F(ClientMessagesTest, ViewRangeStatusesAndWorldName)
{
    // The option pages' side, recorded.
    struct COptions final : ISystemOptionService {
        std::vector<std::string> calls;
        void ApplyAllSettings() override { calls.push_back("all"); }
        void ApplyFlyViewRange(int32_t level) override { calls.push_back("fly " + std::to_string(level)); }
        void RevertFlyViewRange() override { calls.push_back("revert"); }
        void ReapplyVideoEffects() override { calls.push_back("effects"); }
        void QuickEffectSwitch() override { calls.push_back("quick"); }
    } options;
    // Kept so that the service installed before can be put back; options is local and must not
    // stay installed after the test.
    ISystemOptionService* const installed = GetSystemOptionService();
    SetSystemOptionService(&options);
    // Message 264 holds an 8-bit mode and the value as a float bit pattern.
    auto viewRange = [&](uint32_t mode, float value) {
        Deliver([&](IMessageWriter& w) {
            w.WriteBits(264, 32);
            w.WriteBits(mode, 8);
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            w.WriteBits(bits, 32);
        });
    };
    // FarZ receives the value with its fraction, 4000.5, and is read before the other modes are
    // sent.
    viewRange(0, 4000.5f);
    HCONSOLEVAR farZ = m_Engine.GetClient()->FindConsoleVariable("FarZ");
    ASSERT_NE(farZ, nullptr);
    EXPECT_FLOAT_EQ(m_Engine.GetClient()->GetConsoleVariableFloat(farZ), 4000.5f);
    viewRange(1, 0);
    viewRange(2, 99);
    // Three messages leave two calls. The level is the whole part of 4000.5, and neither the 0 nor
    // the 99 sent later turns up as a level.
    EXPECT_EQ(options.calls, (std::vector<std::string>{"fly 4000", "revert"}));
    SetSystemOptionService(installed);

    Deliver([](IMessageWriter& w) {
        w.WriteBits(20, 32);
        w.WriteBits(1004, 32);
    });
    Deliver([](IMessageWriter& w) {
        w.WriteBits(20, 32);
        w.WriteBits(1006, 32);
    });
    Deliver([](IMessageWriter& w) {
        w.WriteBits(19, 32);
        w.WriteBits(1004, 32);
    });
    // Message 20 adds a status and message 19 removes one: 1004 and 1006 go in, 1004 comes out,
    // 1006 stays.
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1006});

    Deliver([](IMessageWriter& w) {
        w.WriteBits(17, 32);
        w.WriteString("a world name that runs well past thirty-one characters");
    });
    // The name is cut after 31 characters, which falls inside the word "past".
    EXPECT_EQ(Shell().GetWorldName(), "a world name that runs well pas");
}

TEST_F(ClientMessagesTest, EngineNotices)
{
    uint32_t answer = 9;
    // Notices 6 and 4 make the shell inactive, 7 and 5 make it active again. They alternate here,
    // so each check needs a real change of state.
    Shell().OnEngineNotify(6, &answer);
    EXPECT_FALSE(Shell().IsActive());
    Shell().OnEngineNotify(7, &answer);
    EXPECT_TRUE(Shell().IsActive());
    Shell().OnEngineNotify(4, &answer);
    EXPECT_FALSE(Shell().IsActive());
    Shell().OnEngineNotify(5, &answer);
    EXPECT_TRUE(Shell().IsActive());
    // A close request outside the world is not intercepted.
    Shell().OnEngineNotify(8, &answer);
    EXPECT_EQ(answer, 0u);
    m_Engine.ClearConsoleLines();
    Shell().OnEngineNotify(3, &answer);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"OnRenderInit\n"});

    // In the world the system menu's quit road, while the windows are
    // there, answers it: the road to the desktop.
    m_Status.SetStatus(12);
    // Set to a value that is neither 0 nor 1, so the next check shows that the shell wrote the
    // answer itself.
    answer = 9;
    Shell().OnEngineNotify(8, &answer);
    EXPECT_EQ(answer, 0u);
    // Creating the fake is enough for the shell to find it: the same close request was answered 0
    // just before and is answered 1 after this line.
    shelltest::CFakeWorldWindowService windows;
    Shell().OnEngineNotify(8, &answer);
    EXPECT_EQ(answer, 1u);
    windows.m_bHoldClose = false;
    Shell().OnEngineNotify(8, &answer);
    EXPECT_EQ(answer, 0u);
    // Two entries for the two requests made while the windows existed. The second one was recorded
    // although its answer was 0, so the answer does not decide whether the quit is asked for.
    EXPECT_EQ(windows.m_Quits, (std::vector<bool>{true, true}));
}

TEST_F(ClientMessagesTest, EnteringAndLeavingTheWorld)
{
    // Gives the status set something to lose, so that finding it empty after entering means it was
    // cleared.
    AddPlayerStatus(1021);
    HOBJECT player = m_Engine.CreateTestObject("player");
    CPlayerController::GetInstance()->BindObject(player);
    // Has to exist before the notification is sent, since it is what takes in the object added
    // under id 501.
    CClientObjectRegistry registry;
    Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
        w.WriteBits64(501, 64);
        w.WriteObject(player);
        w.WriteBits(1, 32);
    });
    // Stops the test here if the object was not registered; otherwise the null found after leaving
    // would prove nothing.
    ASSERT_EQ(registry.GetObject(501), player);

    Shell().OnEnterWorld();
    EXPECT_TRUE(Shell().IsInWorld());
    EXPECT_TRUE(GetPlayerStatusSet().empty());
    const std::vector<CRecordedMessage> sent = SentToSelf();
    // Entering sends two messages to the client itself, first the entry and then the loaded
    // notice; the size is asserted before the list is indexed.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetEventId(), uint32_t(INLMSG_C2C_ENTER_WORLD));
    EXPECT_EQ(sent[1].GetEventId(), uint32_t(INLMSG_C2C_WORLD_LOADED));
    EXPECT_EQ(sent[0].m_Flags, 1u);

    // Leaving has to drop the registry's entry and the controller's player object, so neither
    // keeps a handle from the old world.
    Shell().OnExitWorld();
    EXPECT_FALSE(Shell().IsInWorld());
    EXPECT_EQ(registry.GetObject(501), nullptr);
    EXPECT_EQ(CPlayerController::GetInstance()->GetObject(), nullptr);
}

TEST_F(ClientMessagesTest, LeavingTheWorldOnRequest)
{
    // The dialog starts hidden, so its being visible at the end comes from the rules of status
    // 1002.
    CHUDDialog* window = AddDialog(AddScreen(2), 90, false);
    ASSERT_NE(window, nullptr);
    // The leave trigger leads from status 1006 to 1002, whose own rules follow. After the whole
    // leave the status set is nevertheless empty.
    m_Data.AddRule(1006, kTriggerLeaveWorld, 1002, 0);
    m_Data.AddRule(1002, 201, 90, 1);
    m_Data.AddRule(1002, 207);
    AddPlayerStatus(1006);
    m_Objects.m_OtherPlayers[77] = CHAR_DATA{};
    // Sets a follow target of 77, so that the 0 checked later shows that leaving ended the follow.
    CPlayerController::GetInstance()->StartFollow(77);
    // Drops what the preparation sent, so the counts below cover the leave alone.
    m_Engine.ClearRecordedMessages();

    struct RecordingTeam : CTeamManage {
        void ClearTeam() override { ++m_nCleared; }
        int m_nCleared = 0;
    } team;
    // The global points to a local object from here on and is set to null at the end of the test.
    g_pTeamManage = &team;

    Shell().LeaveWorld(); // not asked for: nothing
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1006});
    EXPECT_EQ(team.m_nCleared, 0);

    Shell().RequestLeaveWorld();
    // LeaveWorld acts this time because RequestLeaveWorld came first; the same call without it
    // changed neither the statuses nor the team.
    Shell().LeaveWorld();
    EXPECT_TRUE(GetPlayerStatusSet().empty());
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(CPlayerController::GetInstance()->GetFollowTarget(), 0u);
    // 1002's rules run twice (the trigger, then the leave itself): two
    // {6, INLMSG_STOP_EMOTION}; and the player stops.
    EXPECT_EQ(SentToServer(6).size(), 2u);
    EXPECT_EQ(SentToServer(100).size(), 1u);
    EXPECT_EQ(team.m_nCleared, 1) << "the team is cleared";
    g_pTeamManage = nullptr;
}

TEST_F(ClientMessagesTest, TheDeadPlayer)
{
    m_Data.AddError(12000, "you are dead", 0, 0, 0);
    EXPECT_FALSE(Shell().IsPlayerDead(true));
    m_Objects.m_bHasPlayer = true;
    // A value of 2 in word 47 of the player's data is what makes the player count as dead here.
    m_Objects.m_PlayerData.SetWordAt(47, 2);
    EXPECT_TRUE(Shell().IsPlayerDead(false));
    // Covers both calls so far: the one with true but no player, and the one with false for a dead
    // player. Neither sends a message; the next call, true for a dead player, sends one.
    EXPECT_TRUE(SentToSelf().empty());
    EXPECT_TRUE(Shell().IsPlayerDead(true));
    EXPECT_EQ(SentToSelf().size(), 1u);
}

TEST_F(ClientMessagesTest, Commands)
{
    Shell().OnCommand(47);
    Shell().OnCommand(99);
    Shell().OnCommand(106);
    const std::vector<CRecordedMessage> sent = SentToServer(260);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_SizeBits, 32u);
    // Counts messages to any receiver, so the three commands together caused nothing beyond the
    // one 32-bit message.
    EXPECT_EQ(m_Engine.GetRecordedMessages().size(), 1u);

    // Nothing without the game status manager.
    g_pGameStatusSpec = nullptr;
    Shell().OnCommand(47);
    // The log was not cleared, so a count that stays at 1 means the repeated command sent nothing.
    EXPECT_EQ(SentToServer(260).size(), 1u);
}

TEST_F(ClientMessagesTest, NearbyEffectsSwitchBetweenNearAndFar)
{
    const LTVector origin;
    m_Engine.GetClient()->SetObjectPos(m_hCamera, &origin);
    // Creates an object on the x axis, so with the camera at the origin x is its distance. The
    // last argument of SetObjectFlags is the mask: only bit 0x80 is written, set or cleared.
    auto make = [&](const char* name, float x, uint32_t kind, bool flagged) {
        HOBJECT object = m_Engine.CreateTestObject(name);
        const LTVector at(x, 0, 0);
        m_Engine.GetClient()->SetObjectPos(object, &at);
        m_Engine.SetObjectKind(object, kind);
        m_Engine.GetCommon()->SetObjectFlags(object, OFT_User, flagged ? 0x80u : 0u, 0x80u);
        return object;
    };
    HOBJECT near = make("near", 10, 18, true);
    HOBJECT unflagged = make("unflagged", 20, 18, false);
    HOBJECT otherKind = make("otherKind", 30, 12, true);
    (void)near;
    (void)unflagged;
    (void)otherKind;
    CNearSwitchRecorder recorder;
    SetSpecialFXService(&recorder);
    Shell().RefreshNearbyObjectFx();
    // Only the flagged object of kind 18 goes near; the effects send every
    // other switch far.
    EXPECT_EQ(recorder.m_Near, (std::vector<std::vector<HOBJECT>>{{near}}));

    // Every later refresh follows what was placed since, nearest first:
    // objects moved into and out of reach (10,000 units), made and removed,
    // and the camera's own move.
    auto refresh = [&] {
        // Starts from an empty record so that only this refresh is judged. Unless exactly one set
        // was sent, the result is a list holding a null handle, which matches none of the expected
        // sets; an empty set that was sent comes back as an empty list.
        recorder.m_Near.clear();
        Shell().RefreshNearbyObjectFx();
        return recorder.m_Near.size() == 1 ? recorder.m_Near[0] : std::vector<HOBJECT>{nullptr};
    };
    auto place = [&](HOBJECT object, float x) {
        const LTVector at(x, 0, 0);
        m_Engine.GetClient()->SetObjectPos(object, &at);
    };
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{near})) << "nothing placed";
    HOBJECT far = make("far", 20000, 18, true);
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{near})) << "made out of reach";
    place(far, 5);
    // At distance 5 the object now comes before the one at 10, although it was made later.
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{far, near})) << "moved into reach";
    place(near, 15000);
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{far})) << "moved out of reach";
    ASSERT_EQ(m_Engine.GetServer()->RemoveObject(far), LT_OK);
    // The empty set must still be sent; a refresh that skipped the call would return the null
    // handle and fail.
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{})) << "removed";
    HOBJECT made = make("made", 3, 18, true);
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{made})) << "made in reach";
    place(m_hCamera, 14000);
    // With the camera at 14000, the object at 15000 is 1000 away and back in reach, while the one
    // at 3 is 13997 away and drops out.
    EXPECT_EQ(refresh(), (std::vector<HOBJECT>{near})) << "the camera moved";
    // Nothing placed, but an object's flag or kind changed: the next
    // refresh follows too, and a set worked out earlier is sent again.
    const struct {
        const char* change;
        // The steps build on each other: each change applies to the state left by the one before,
        // so their order matters. For example, setting bit 0x1 under its own mask leaves 0x80 set,
        // and the object stays near.
        std::function<void()> apply;
        std::vector<HOBJECT> near;
    } changes[] = {
        {"unchanged", [] {}, {near}},
        {"flag cleared", [&] { m_Engine.GetCommon()->SetObjectFlags(near, OFT_User, 0u, 0x80u); }, {}},
        {"unchanged again", [] {}, {}},
        {"flag set", [&] { m_Engine.GetCommon()->SetObjectFlags(near, OFT_User, 0x80u, 0x80u); }, {near}},
        {"other flag", [&] { m_Engine.GetCommon()->SetObjectFlags(near, OFT_User, 0x1u, 0x1u); }, {near}},
        {"kind refused", [&] { m_Engine.SetObjectKind(near, 12); }, {}},
        {"kind without switch", [&] { m_Engine.SetObjectKind(near, 17); }, {}},
        {"kind with switch", [&] { m_Engine.SetObjectKind(near, 18); }, {near}},
    };
    for (const auto& c : changes) {
        c.apply();
        EXPECT_EQ(refresh(), c.near) << c.change;
    }
    // The recorder is local, so the service pointer is cleared before it goes out of scope.
    SetSpecialFXService(nullptr);
}

} // namespace
