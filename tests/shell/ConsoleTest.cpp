// The client's console commands and variables on the engine's console.
#include "ShellTestSupport.h"

#include "CameraMgr.h"
#include "ClientHUDBinding.h"

#include <algorithm>

#include "ClientUtilities.h"
#include "MouseInput.h"
#include "PlayerController.h"

namespace {

using shelltest::AddDialog;
using shelltest::AddScreen;
using shelltest::ClientTest;

class ConsoleTest : public ClientTest {
protected:
    // Registering the commands may itself run console lines, so the recorded calls are cleared
    // last and Ran starts out empty for the test.
    void SetUp() override
    {
        ClientTest::SetUp();
        RegisterConsoleCommands();
        m_Engine.ClearClientCalls();
    }
    void TearDown() override
    {
        UnregisterConsoleCommands();
        ClientTest::TearDown();
    }
    // The console lines the client ran, oldest first.
    std::vector<std::string> Ran() const
    {
        std::vector<std::string> lines;
        // The recorded calls include other client functions. Those starting with the 18 characters
        // of "RunConsoleCommand " are kept, with that prefix cut off.
        for (const std::string& call : m_Engine.GetClientCalls())
            if (call.rfind("RunConsoleCommand ", 0) == 0)
                lines.push_back(call.substr(18));
        return lines;
    }
    // Looks for the whole line anywhere in the output so far. Clear the console lines first when
    // an earlier identical line could satisfy the check.
    bool Printed(const std::string& line) const
    {
        const std::vector<std::string> lines = m_Engine.GetConsoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ConsoleTest, MaterialColoursAreCutTo8BitsAndNeedThreeArguments)
{
    // The colour is packed as alpha 255, red, green, blue and printed as a signed 32-bit number.
    // 300 is 0x12C and is cut to 0x2C, giving 0xFF2C0000 or -13893632; it is not clamped to 255. 0
    // 1 2 gives 0xFF000102, or -16776958.
    const struct {
        const char* line;
        const char* ran; // null: the usage text instead
        const char* usage;
    } cases[] = {
        {"SetMaterialDiffuse 300 0 0", "MaterialDiffuse -13893632", nullptr},
        {"SetMaterialDiffuse 255 255 255", "MaterialDiffuse -1", nullptr},
        {"SetMaterialAmbient 0 1 2", "MaterialAmbient -16776958", nullptr},
        {"SetMaterialDiffuse 1 2", nullptr, "[usage:] SetMaterialDiffuse <Red> <Green> <Blue>.(R/G/B:0~255)"},
        {"SetMaterialAmbient", nullptr, "[usage:] SetMaterialAmbient <Red> <Green> <Blue>.(R/G/B:0~255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        m_Engine.ClearClientCalls();
        m_Engine.ClearConsoleLines();
        // The console reports the command as handled even when the argument count is wrong; the
        // usage text is the sole sign of the mistake.
        ASSERT_TRUE(m_Engine.RunConsoleCommand(c.line));
        if (c.ran) {
            EXPECT_EQ(Ran(), std::vector<std::string>{c.ran});
        } else {
            EXPECT_TRUE(Ran().empty());
            EXPECT_TRUE(Printed(c.usage));
        }
    }
}

TEST_F(ConsoleTest, ShowDialogShowsWithTheNameAloneAndHidesWithMore)
{
    // The window is found by name on any screen, not only the active one.
    AddScreen(kScreenLogin);
    CHUDDialog* window = AddDialog(AddScreen(kScreenWorld), 77, false);
    window->SetWindowName("DlgBag");
    m_Engine.RunConsoleCommand("ShowDialog DlgBag");
    EXPECT_TRUE(window->IsVisible());
    // The value of the extra argument is not a switch: 1 hides the window, because its presence is
    // what counts.
    m_Engine.RunConsoleCommand("ShowDialog DlgBag 1");
    EXPECT_FALSE(window->IsVisible());
    m_Engine.RunConsoleCommand("ShowDialog DlgNone"); // no such window
    m_Engine.RunConsoleCommand("ShowDialog");
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ConsoleTest, StartUpRegistersTheCommandsBeforeTheInterfacesAreChecked)
{
    // The fixture has already registered the commands with all interfaces working, so that is
    // undone to replay the start-up order. Registration must get by without the working
    // interfaces, and the commands must still work once CheckEngineInterfaces has fetched them.
    UnregisterConsoleCommands();
    ClearWorkingInterfaces(); // as at start-up: only the bound interfaces exist
    RegisterConsoleCommands();
    ASSERT_EQ(CheckEngineInterfaces(), LT_OK);
    CHUDDialog* window = AddDialog(AddScreen(kScreenWorld), 77, false);
    window->SetWindowName("DlgBag");
    m_Engine.RunConsoleCommand("ShowDialog DlgBag");
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(ConsoleTest, ViewRangeCommandsSetTheirVariables)
{
    RegisterClientConsoleVariables();
    for (const char* name : {"LowFogNearZ", "LowFogFarZ", "LowFarZ", "MidFogNearZ", "MidFogFarZ", "MidFarZ",
                             "HighFogNearZ", "HighFogFarZ", "HighFarZ"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(m_Engine.RunConsoleCommand((std::string(name) + " 8125").c_str()));
        HCONSOLEVAR variable = m_Engine.GetClient()->FindConsoleVariable(name);
        ASSERT_NE(variable, nullptr);
        // 8125 is exactly representable as a float, so plain equality is enough, and it differs
        // from the defaults checked further down, so a command that did nothing would be noticed.
        EXPECT_EQ(m_Engine.GetClient()->GetConsoleVariableFloat(variable), 8125.0f);
        // Without a value nothing changes.
        m_Engine.RunConsoleCommand(name);
        EXPECT_EQ(m_Engine.GetClient()->GetConsoleVariableFloat(variable), 8125.0f);
    }
}

TEST_F(ConsoleTest, CameraCommandsCountTheirArguments)
{
    // The controller list is filled before the camera is created, and at the end the cameras go
    // before the list.
    CCameraControllerList::Fill();
    CCameraMgr::GetInstance()->CreateMainCamera();
    CCamera* camera = CCameraMgr::GetInstance()->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    CCameraController* before = camera->GetController();

    // One argument changes nothing. With two, the second switches the camera on or off; a third
    // selects the controller.
    m_Engine.RunConsoleCommand("SetCamera 1");
    EXPECT_TRUE(camera->IsActive());
    EXPECT_EQ(camera->GetController(), before);
    m_Engine.RunConsoleCommand("SetCamera 1 0 2");
    EXPECT_EQ(camera->GetController()->GetType(), CCameraController::kFreeFlight);
    m_Engine.RunConsoleCommand("SetCamera 1 0");
    EXPECT_FALSE(camera->IsActive());
    m_Engine.RunConsoleCommand("SetCamera 1 1");
    EXPECT_TRUE(camera->IsActive());

    m_Engine.RunConsoleCommand("CameraRS 90");
    // The command takes degrees and the camera stores radians: 90 becomes about 1.5708.
    EXPECT_FLOAT_EQ(camera->m_fTurnSpeed, 90 * 0.017453292f);
    m_Engine.RunConsoleCommand("SetCameraMaxDist 900");
    camera->SetDistance(1200);
    // The limit applies when a distance is set, so 1200 is cut to 900.
    EXPECT_FLOAT_EQ(camera->GetDistance(), 900);

    CCameraMgr::GetInstance()->DestroyCameras();
    CCameraControllerList::Destroy();
}

TEST_F(ConsoleTest, VariablesAreCreatedWithTheirDefaultsAndConfigurationWins)
{
    // Start-up creates the variables before the commands: the do-nothing
    // commands of the quality levels would otherwise take the creating lines.
    UnregisterConsoleCommands();
    // No command owns the name at this point, so the line creates the variable. Registration must
    // then find it and leave 7000 alone, which is why the default line for 11000 is expected zero
    // times.
    m_Engine.RunConsoleCommand("FarZ 7000"); // as the configuration file sets it
    m_Engine.ClearClientCalls();
    RegisterClientConsoleVariables();
    RegisterConsoleCommands();
    const std::vector<std::string> ran = Ran();
    ASSERT_FALSE(ran.empty());
    // Creating lines quote both name and value, with numbers written to six decimals.
    EXPECT_EQ(ran.front(), "\"connect_to_server\" \"1.000000\"");
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "\"FarZ\" \"11000.000000\""), 0);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "\"DefaultFont\" \"Simsun.ttc\""), 1);
    // "HighFarZ" is asked for twice and made once.
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "\"HighFarZ\" \"50000.000000\""), 1);

    EXPECT_FLOAT_EQ(GetConsoleFloat("FarZ", 0.0f), 7000.0f);
    EXPECT_FLOAT_EQ(GetConsoleFloat("HeightMapGridSize", 0.0f), 512.0f);
    EXPECT_FLOAT_EQ(GetConsoleFloat("HighFarZ", 0.0f), 50000.0f);
    EXPECT_FLOAT_EQ(GetConsoleFloat("LowFogNearZ", 0.0f), 5000.0f);
    EXPECT_EQ(GetConsoleVariableText("DefaultFont"), "Simsun.ttc");
    // An empty name and an unknown one both give an empty text.
    EXPECT_EQ(GetConsoleVariableText(""), "");
    EXPECT_EQ(GetConsoleVariableText("NoSuchVariable"), "");

    EXPECT_FALSE(IsRenderAStarOn());
    m_Engine.RunConsoleCommand("RenderAStar 1");
    EXPECT_TRUE(IsRenderAStarOn());

    ConsoleVariable holder;
    EXPECT_FLOAT_EQ(holder.GetFloat(3.5f), 3.5f); // unbound: the default
    ASSERT_EQ(holder.Init(m_Engine.GetClient(), "FlyPath", nullptr, 0.0f), 1);
    m_Engine.ClearClientCalls();
    holder.SetFloat(2.5f);
    // SetFloat goes through the console as well, but unquoted, unlike the creating lines.
    // IsFlyPathOn then reads the same variable, and 2.5 counts as on.
    EXPECT_EQ(Ran(), std::vector<std::string>{"FlyPath 2.500000"});
    EXPECT_TRUE(IsFlyPathOn());
}

TEST_F(ConsoleTest, PositionsAndTheInputOverride)
{
    HOBJECT player = m_Engine.CreateTestObject("player");
    // SetPos and GetPos work on the object bound to the player controller, so one has to be bound
    // first.
    CPlayerController::GetInstance()->BindObject(player);
    m_Engine.RunConsoleCommand("SetPos 1 2");
    EXPECT_TRUE(Printed("[Usage:SetPos x y z]"));
    m_Engine.RunConsoleCommand("SetPos 1.5 2 -3");
    m_Engine.RunConsoleCommand("GetPos");
    // The position is read back from the object and printed with two decimals. The earlier
    // two-argument SetPos printed its usage text instead.
    EXPECT_TRUE(Printed("clientplayer pos.x = 1.50, pos.y = 2.00, pos.z = -3.00"));

    // In status 3 game input is off; the console command overrides that without the status
    // changing.
    m_Status.SetStatus(3);
    EXPECT_FALSE(IsGameInputOn());
    m_Engine.RunConsoleCommand("ForceInputOnLevel");
    EXPECT_TRUE(IsGameInputOn());
}

} // namespace
