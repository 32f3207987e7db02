// The client module's binding and the client shell's start-up and end: the
// result names and the fatal exit, the interface check, the version check,
// the start request, the data-table suffix, the offline start, the display
// mode, the engine configuration, the formula command and the widget
// toolkit's runtime from the module's load to its unload.
#include "ShellTestSupport.h"
#include "SystemSetting.h"

#include <filesystem>
#include <set>
#include <string>

#include "ClientHUDBinding.h"
#include "ClientStartupHooks.h"
#include "DataRecordLayouts.h"
#include "HUDClient.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "XdsWriter.h"

namespace {

using shelltest::ClientTest;
using shelltest::CRecordReader;

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Counts lines, not occurrences: a line holding the text twice still adds one. It is for output
// with a varying part, such as a step's time, where HasLine would need the whole line.
size_t CountLinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// ---------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------

TEST(ClientBinding, ResultNames)
{
    // The rows sit at the edges of the named codes: 3, 19, 33 and 34 fall in gaps between names,
    // 93 is the last named code tested and 94 lies just past it. The largest 32-bit value must
    // also give the fallback text and not read past a table.
    const struct {
        LTRESULT code;
        const char* name;
    } cases[] = {
        {0, "LT_OK"},          {1, "LT_ERROR"},       {2, "LT_FINISHED"},
        {3, "<unknown LTRESULT>"}, {19, "<unknown LTRESULT>"}, {20, "LT_TRIEDTOREMOVECLIENTOBJECT"},
        {33, "<unknown LTRESULT>"}, {34, "<unknown LTRESULT>"}, {51, "LT_ERRORLOADINGRENDERDLL"},
        {73, "LT_NOTINITIALIZED"}, {86, "LT_YES"},    {93, "LT_RETRY"},
        {94, "<unknown LTRESULT>"}, {0xFFFFFFFFu, "<unknown LTRESULT>"},
    };
    // The text is compared, not the pointer, and the code is printed on a failure because the loop
    // gives no other sign of which row failed.
    for (const auto& c : cases)
        EXPECT_STREQ(GetLTResultName(c.code), c.name) << c.code;
}

// A plain TEST without the fixture, so the module's load, bind and unload are done here by hand,
// and each stage can be looked at in turn.
TEST(ClientBinding, HoldersAreEmptyUntilTheEngineBindsThem)
{
    QuenloModuleLoad();
    for (const void* global : {static_cast<const void*>(g_pILTCommon), static_cast<const void*>(g_pILTPhysics),
                               static_cast<const void*>(g_pILTModel), static_cast<const void*>(g_pILTDrawPrim),
                               static_cast<const void*>(g_pILTSoundMgr), static_cast<const void*>(g_pILTWidgetManager),
                               static_cast<const void*>(g_pILTRenderMgr), static_cast<const void*>(g_pILTServer),
                               static_cast<const void*>(g_pILTVideoMgr), static_cast<const void*>(g_pILTFontManager),
                               static_cast<const void*>(g_pILTTexInterface), static_cast<const void*>(g_pILTClient)})
        EXPECT_EQ(global, nullptr);
    {
        CKyvEngine engine;
        // Loading alone left the holders null; this call points them at the engine's objects. It
        // also works the other way, since the module's own client shell and instance handle client
        // can then be found in the engine's database.
        BindMasterDatabase(engine.GetMasterDatabase());
        EXPECT_EQ(static_cast<void*>(g_pILTClient), static_cast<void*>(engine.GetClient()));
        EXPECT_EQ(static_cast<void*>(g_pILTServer), static_cast<void*>(engine.GetServer()));
        EXPECT_EQ(static_cast<void*>(g_pILTTexInterface), static_cast<void*>(engine.GetTexInterface()));
        EXPECT_NE(engine.GetMasterDatabase()->FindCurrent("IClientShell.Default"), nullptr);
        EXPECT_NE(engine.GetMasterDatabase()->FindCurrent("IInstanceHandleClient.Default"), nullptr);
        // The module is unloaded while the engine still exists, so the database can be searched
        // for leftovers. Its own entry must be gone, and the entries that remain must have no
        // holder left, as a holder still listed would point into an unloaded module.
        QuenloModuleUnload();
        EXPECT_EQ(g_pILTClient, nullptr);
        EXPECT_EQ(engine.GetMasterDatabase()->FindEntry("IClientShell.Default"), nullptr);
        for (int32_t i = 0; i < engine.GetMasterDatabase()->GetEntryCount(); ++i)
            EXPECT_EQ(engine.GetMasterDatabase()->GetEntry(i)->m_Holders.GetCount(), 0);
    }
    EXPECT_EQ(ModuleInterfaceState::Peek(), nullptr);
}

class ClientBindingTest : public ClientTest {};

TEST_F(ClientBindingTest, ShutdownWithError)
{
    // LT_OK is not an error, so the message is dropped: nothing reaches the console and the engine
    // is not told to shut down.
    EXPECT_EQ(ShutdownWithError(LT_OK, "anything"), LT_OK);
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
    EXPECT_EQ(m_Engine.GetShutdownCount(), 0u);

    // Without a message the default text is used, and the code comes back unchanged so that a
    // caller can return it directly. The console gets name, separator and text as three entries,
    // while the engine's shutdown message is the text alone.
    EXPECT_EQ(ShutdownWithError(51), 51u);
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              (std::vector<std::string>{"LT_ERRORLOADINGRENDERDLL", ": ", "Unknown error, shutting down ..."}));
    EXPECT_EQ(m_Engine.GetShutdownMessages(), std::vector<std::string>{"Unknown error, shutting down ..."});
}

TEST_F(ClientBindingTest, TheCheckNamesTheFirstMissingInterface)
{
    // One interface is withdrawn per row. The name reported is not always the name withdrawn:
    // taking away ILTClientSoundMgr is reported as ILTSoundMgr. The last three rows are interfaces
    // the check does not require.
    const struct {
        const char* withdrawn;
        const char* named; // null: the check passes
    } cases[] = {
        {"ILTCommon.Client", "ILTCommon"},
        {"ILTPhysics.Client", "ILTPhysics"},
        {"ILTModelClient.Default", "ILTModelClient"},
        {"ILTClientSoundMgr.Default", "ILTSoundMgr"},
        {"ILTFontManager.Default", "ILTFontManager"},
        {"ILTWidgetManager.Default", "ILTWidgetManager"},
        {"ILTRenderMgr.Default", "ILTRenderMgr"},
        {"ILTVideoMgr.Default", "ILTVideoMgr"},
        {"ILTDrawPrim.Default", nullptr},
        {"ILTTexInterface.Default", nullptr},
        {"ILTServer.Default", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withdrawn);
        // The order matters: the earlier binding is dropped, the interface is withdrawn from a new
        // engine, and then the module is loaded and bound. Withdrawing after the bind would come
        // too late to show a holder that was never filled.
        QuenloModuleUnload();
        CKyvEngine engine;
        ASSERT_TRUE(engine.WithdrawInterface(c.withdrawn));
        QuenloModuleLoad();
        BindMasterDatabase(engine.GetMasterDatabase());
        // A passing check also fills the g_pLT pointers, which is why g_pLTClient is looked at
        // here and not just the result.
        if (!c.named) {
            EXPECT_EQ(CheckEngineInterfaces(), LT_OK);
            EXPECT_NE(g_pLTClient, nullptr);
            continue;
        }
        EXPECT_EQ(CheckEngineInterfaces(), LT_NOTINITIALIZED);
        EXPECT_EQ(engine.GetConsoleLines(),
                  std::vector<std::string>{std::string(c.named) + " interface not properly initialized.\n"});
        // A failed check leaves these pointers null even for interfaces the engine does have. With
        // ILTFontManager withdrawn, for example, the client interface is bound, yet g_pLTClient
        // stays null.
        EXPECT_EQ(g_pLTClient, nullptr);
        EXPECT_EQ(g_pLTCommon, nullptr);
        EXPECT_EQ(g_pLTPhysics, nullptr);
        EXPECT_EQ(g_pLTModelClient, nullptr);
    }
    // Without the client interface the answer is 73 and nothing is said.
    QuenloModuleUnload();
    QuenloModuleLoad();
    EXPECT_EQ(CheckEngineInterfaces(), LT_NOTINITIALIZED);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

class ClientStartTest : public ClientTest {
protected:
    // Builds a private game folder and puts the command line and the display into a known state
    // before the shell is started. The base set-up runs first, and the data template pointer is
    // cleared after it so that a start loads its own.
    void SetUp() override
    {
        ClientTest::SetUp();
        g_pDataTemplate = nullptr;
        // The process id and the test's name keep tests running at the same time out of each
        // other's folders. The folder is still removed first, in case an earlier run left files
        // under the same name.
        m_Dir = std::filesystem::temp_directory_path() /
                ("kyv_shell_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        // The game folder is bin, with data beside it, because the client opens its tables by
        // paths such as ..\data\MapData_table.xds.
        std::filesystem::create_directories(m_Dir / "bin");
        std::filesystem::create_directories(m_Dir / "data");
        m_PreviousFolder = KyvGetGameFolder();
        KyvSetGameFolder((m_Dir / "bin").c_str());
        KyvSetCommandLine("client.exe");
        KyvResetDisplay();
        // This is the same size and depth that Start asks for, so a test that does not care about
        // the display causes no mode change at its start.
        KyvSetDisplayMode(1024, 768, 32, 60);
    }
    // Undoes the set-up in reverse: the shell is ended while the module and engine of the base
    // fixture are still there, then the data is freed, and last the process-wide folder, command
    // line and display are put back for the next test.
    void TearDown() override
    {
        if (m_bStarted)
            Shell()->OnEngineTerm();
        // A template that a start loaded must be freed here, but m_Data is a member of the fixture
        // and must not be passed to FreeDataTemplate.
        if (g_pDataTemplate && g_pDataTemplate != &m_Data)
            FreeDataTemplate();
        ClientTest::TearDown();
        KyvSetGameFolder(m_PreviousFolder.c_str());
        KyvSetCommandLine("client.exe");
        KyvResetDisplay();
        std::filesystem::remove_all(m_Dir);
    }

    CKyvClientShell* Shell() { return GetLoadedClientShell(); }
    // Starts the shell in 1024 x 768 at 32 bits and remembers whether it worked. After a failed
    // start m_bStarted stays false, so TearDown does not call OnEngineTerm for it.
    LTRESULT Start()
    {
        RMode mode;
        mode.m_Width = 1024;
        mode.m_Height = 768;
        mode.m_BitDepth = 32;
        const LTRESULT result = Shell()->OnEngineInitialized(&mode);
        m_bStarted = result == LT_OK;
        return result;
    }

    // Writes the records as a table file that the next start can load, so it must be called before
    // Start. The size check catches a test struct that no longer agrees with the record layout. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    template <class T>
    void WriteTable(const char* type, const std::vector<T>& records)
    {
        const DataRecordLayout* layout = FindDataRecordLayout(type);
        ASSERT_NE(layout, nullptr) << type;
        ASSERT_EQ(layout->nEntrySize, sizeof(T));
        kyvtest::WriteFileBytes((m_Dir / "data" / (std::string(type) + "_table.xds")).string(),
                                kyvtest::XdsTableFile(layout->nElementId, records.data(), sizeof(T),
                                                      uint32_t(records.size())));
    }
    void WriteMap(uint32_t id, const char* path)
    {
        // The record is zeroed first and one byte less than the path field is copied, so even a
        // path that is too long stays terminated.
        MapData map;
        std::memset(&map, 0, sizeof(map));
        map.nMapId = id;
        std::strncpy(map.szPath, path, sizeof(map.szPath) - 1);
        WriteTable<MapData>("MapData", {map});
    }

    std::filesystem::path m_Dir;
    std::string m_PreviousFolder;
    // True while a successful start has not yet been ended. A test that calls OnEngineTerm itself
    // must set this to false, or TearDown would end the shell a second time.
    bool m_bStarted = false;
};

// Every hook the toolkit and the shell's lower layers call through is in
// place once the module is loaded and the shell has started; one taken away
// is named on the console. The script bindings, the windows' and the
// effects' services come with the module's own load step, which only the
// host's load of the real module runs (the host test checks that start).
TEST_F(ClientStartTest, StartUpInstallsEveryHookOfTheTable)
{
    // These rows may be missing from the table without failing the test. A hook that is neither
    // installed nor named here does fail it.
    const std::set<std::string> byModuleLoad = {"ScriptBindingOpener", "SpecialFXService", "LoginScreenService",
                                                "ClientGuiHooks",      "GlobalEventHook",  "ClientFXService",
                                                "WorldWindowService", "WorldHUDService",
                                                "ChatService", "PlayerPanelService", "SystemOptionService",
                                                "SkillWindowService", "ItemWindowService", "PropertyWindowService",
                                                "PartnerWindowService", "TalismanWindowService",
                                                "TradeWindowService",
                                                "SocialWindowService", "TeamWindowService",
                                                "StallWindowService",
                                                "QuestTrackService",
                                                "PvpWindowService",
                                                "MallWindowService", "QuestWindowService",
                                                "MapWindowService", "GuideSystemService"};
    const std::string missing = "Hook not installed: ";
    ASSERT_EQ(Start(), LT_OK);
    // Guards the loop below, which would pass without checking anything if the table were empty.
    ASSERT_GT(GetClientStartupHooks().size(), 1u);
    for (const ClientStartupHookRow& row : GetClientStartupHooks())
        EXPECT_TRUE(row.pIsInstalled() || byModuleLoad.count(row.szName)) << row.szName;
    // Lines that do not begin with the prefix pass at once. For the others the rest of the line is
    // the hook's name: "Hook not installed: ChatService" gives "ChatService", which is in the set
    // and so is accepted.
    for (const std::string& line : m_Engine.GetConsoleLines())
        EXPECT_TRUE(line.rfind(missing, 0) != 0 || byModuleLoad.count(line.substr(missing.size()))) << line;

    // Takes one installed hook away and asks for the report again. The old client is kept and put
    // back at the end, because the shell is still running and TearDown has yet to end it.
    m_Engine.ClearConsoleLines();
    IHUDClient* const client = GetHUDClient();
    SetHUDClient(nullptr);
    ReportMissingClientHooks();
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_TRUE(HasLine(lines, "Hook not installed: HUDClient"));
    SetHUDClient(client);
}

TEST_F(ClientStartTest, AnEngineOfAnotherBuildEndsTheStart)
{
    m_Engine.SetEngineBuild(20100909);
    EXPECT_EQ(Start(), LT_ERROR);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    const std::vector<std::string> exit = {"LT_ERROR", ": ", "Program is out of date..."};
    // The three entries must stand next to each other in this order, but other lines may come
    // before and after them.
    EXPECT_NE(std::search(lines.begin(), lines.end(), exit.begin(), exit.end()), lines.end());
    EXPECT_EQ(m_Engine.GetShutdownMessages(), std::vector<std::string>{"Program is out of date..."});
    // The step line ends this path too.
    EXPECT_EQ(CountLinesWith(lines, "OnEngineInitialized done in ("), 1u);
    // An empty request shows that the start stopped before it asked the engine for a world.
    EXPECT_TRUE(m_Engine.GetStartGameRequest().empty());
}

TEST_F(ClientStartTest, WithoutTheFontManagerTheStartEndsWith73)
{
    // The fixture has already bound this engine, so the module is unloaded and loaded again around
    // the withdrawal. The console is cleared so that the count below sees only what the start
    // writes.
    QuenloModuleUnload();
    ASSERT_TRUE(m_Engine.WithdrawInterface("ILTFontManager.Default"));
    QuenloModuleLoad();
    BindMasterDatabase(m_Engine.GetMasterDatabase());
    m_Engine.ClearConsoleLines();
    EXPECT_EQ(Start(), LT_NOTINITIALIZED);
    EXPECT_EQ(CountLinesWith(m_Engine.GetConsoleLines(), "interface not properly initialized"), 1u);
    EXPECT_TRUE(HasLine(m_Engine.GetConsoleLines(), "ILTFontManager interface not properly initialized.\n"));
    EXPECT_EQ(g_pLTClient, nullptr);
    EXPECT_EQ(g_pLTCommon, nullptr);
    EXPECT_TRUE(m_Engine.GetStartGameRequest().empty());
}

TEST_F(ClientStartTest, TheStartRequest)
{
    // Longer than the request's world field takes: of the 150 characters 99 are kept, at bytes 4
    // to 102, and byte 103 stays zero as the terminator.
    const std::string longWorld(150, 'w');
    const struct {
        std::string commandLine;
        std::string world;
    } cases[] = {
        {"client.exe -runworld worlds/m1/m1", "worlds/m1/m1"},
        {"client.exe", ""},
        {"client.exe -runworld " + longWorld, longWorld.substr(0, 99)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        KyvSetCommandLine(c.commandLine.c_str());
        ASSERT_EQ(Start(), LT_OK);
        const std::vector<uint8_t> request = m_Engine.GetStartGameRequest();
        ASSERT_EQ(request.size(), 4540u);
        // The whole request is compared, not just the fields set here, so a byte the client left
        // unset or filled by mistake would also fail the test.
        std::vector<uint8_t> expected(4540, 0);
        expected[0] = 4;
        std::memcpy(expected.data() + 4, c.world.data(), c.world.size());
        expected[416] = 1;
        EXPECT_EQ(request, expected);
        Shell()->OnEngineTerm();
        m_bStarted = false;
    }
}

TEST_F(ClientStartTest, AFailedWorldStartIsTheResult)
{
    // The engine's answer to the world start is handed back as it is, not turned into a general
    // error.
    m_Engine.SetStartGameResult(41u);
    EXPECT_EQ(Start(), 41u);
}

TEST_F(ClientStartTest, TheDataSuffixComesFromDataType)
{
    // No table file is written, so opening fails and the error line reveals the name that was
    // tried. The start still succeeds without the table. The row without the variable must come
    // first, since the next one sets it.
    const struct {
        const char* setting; // null: no such variable
        const char* file;
    } cases[] = {{nullptr, "..\\data\\MapData_table.xds"}, {".xml", "..\\data\\MapData_table.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.setting)
            m_Engine.RunConsoleCommand((std::string("DataType ") + c.setting).c_str());
        m_Engine.ClearConsoleLines();
        ASSERT_EQ(Start(), LT_OK);
        const std::vector<std::string> lines = m_Engine.GetConsoleLines();
        EXPECT_TRUE(HasLine(lines, "Load Data Template"));
        EXPECT_TRUE(HasLine(lines, std::string("Error, Open File Failed ") + c.file));
        Shell()->OnEngineTerm();
        m_bStarted = false;
        EXPECT_EQ(g_pDataTemplate, nullptr);
    }
}

TEST_F(ClientStartTest, TheOfflineStartTakesTheCommandLinesWorld)
{
    const struct {
        const char* connect;     // the variable's value; null: absent
        const char* commandLine;
        uint32_t offline;
        bool sent;
    } cases[] = {
        // First, while the engine has no such variable yet: the client
        // creates it with 1.
        {nullptr, "client.exe -runworld Worlds/Test/m1", 0, false},
        {"0", "client.exe -runworld Worlds/Test/m1", 1, true},
        {"0", "client.exe -runworld Worlds/Test/m2", 1, false},
        {"0", "client.exe", 1, false},
        {"1", "client.exe -runworld Worlds/Test/m1", 0, false},
    };
    // The record's path and the command line's world share only their last part, m1, and that is
    // enough for a match. The row with m2 finds no map, so nothing is sent although the client is
    // offline.
    WriteMap(3001, "maps\\m1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        KyvSetCommandLine(c.commandLine);
        // Neither 0 nor 1, so the check after the start can pass only if the start has written the
        // mode itself.
        m_Status.SetOfflineMode(7);
        if (c.connect)
            m_Engine.RunConsoleCommand((std::string("connect_to_server ") + c.connect).c_str());
        // Drops what earlier rows sent, so the count below belongs to this start alone.
        m_Engine.ClearRecordedMessages();
        ASSERT_EQ(Start(), LT_OK);
        EXPECT_EQ(m_Status.IsOfflineMode(), c.offline);
        const std::vector<CRecordedMessage> requests = SentToServer(6);
        if (c.sent) {
            ASSERT_EQ(requests.size(), 1u);
            CRecordReader read(requests[0], 32);
            EXPECT_EQ(read.U32(), uint32_t(INLMSG_AUTOPATH_MAP));
            EXPECT_EQ(read.U32(), 3001u);
            EXPECT_TRUE(read.AtEnd());
        } else {
            EXPECT_TRUE(requests.empty());
        }
        Shell()->OnEngineTerm();
        m_bStarted = false;
    }
}

TEST_F(ClientStartTest, TheDisplayMode)
{
    // No settings: full screen; the screen already in the mode stays.
    g_pSystemSetting = nullptr;
    ASSERT_EQ(Start(), LT_OK);
    EXPECT_TRUE(Shell()->IsFullScreen());
    EXPECT_TRUE(KyvGetDisplayChanges().empty());
    Shell()->OnEngineTerm();
    m_bStarted = false;
    // The end restores the mode saved before the start.
    EXPECT_EQ(KyvGetDisplayChanges(), std::vector<std::string>{"1024 768 32 60 6029312"});

    // Another mode: changed; two refusals give the 75 and 60 Hz tries.
    KyvResetDisplay();
    // The screen now differs from the wanted mode. The first try keeps the current 85 Hz, and with
    // two refusals set it fails, as does 75 Hz, before 60 Hz is taken.
    KyvSetDisplayMode(800, 600, 16, 85);
    KyvSetDisplayChangeFailures(2);
    m_Engine.ClearConsoleLines();
    ASSERT_EQ(Start(), LT_OK);
    EXPECT_TRUE(Shell()->IsFullScreen());
    EXPECT_EQ(KyvGetDisplayChanges(), (std::vector<std::string>{"1024 768 32 85 6029312 failed",
                                                                 "1024 768 32 75 6029312 failed",
                                                                 "1024 768 32 60 6029312"}));
    EXPECT_TRUE(HasLine(m_Engine.GetConsoleLines(),
                        "ChangeDisplaySetting failed dmPelsWidth= 1024 dmPelsHeight = 768 dmDisplayFrequency = 75"));
    Shell()->OnEngineTerm();
    m_bStarted = false;

    // Every try refused: windowed.
    KyvResetDisplay();
    KyvSetDisplayMode(800, 600, 16, 85);
    // Four refusals use up the three rates and also the last try, which is recorded with 0 in
    // place of the 32 bits. The start itself still succeeds, only without full screen.
    KyvSetDisplayChangeFailures(4);
    ASSERT_EQ(Start(), LT_OK);
    EXPECT_FALSE(Shell()->IsFullScreen());
    EXPECT_EQ(KyvGetDisplayChanges().back(), "1024 768 0 60 5767168 failed");
}

TEST_F(ClientStartTest, TheEngineConfiguration)
{
    // The value has a fraction on purpose: the line expected below says 512, so it is cut off and
    // not rounded to 513. The line appears only when reading the configuration fails.
    m_Engine.RunConsoleCommand("DisplayMemoryLocalized 512.75");
    m_Engine.SetReadConfigResult(LT_OK);
    ASSERT_EQ(Start(), LT_OK);
    EXPECT_EQ(CountLinesWith(m_Engine.GetConsoleLines(), "DisplayMemoryLocalized"), 0u);
    Shell()->OnEngineTerm();
    m_bStarted = false;

    m_Engine.SetReadConfigResult(LT_MISSINGFILE);
    ASSERT_EQ(Start(), LT_OK);
    EXPECT_TRUE(HasLine(m_Engine.GetConsoleLines(), "DisplayMemoryLocalized:512"));
}

TEST_F(ClientStartTest, TheFormulaCommandReadsThePlayersData)
{
    MathScriptFormula formula;
    std::memset(&formula, 0, sizeof(formula));
    formula.nScriptId = 7;
    // A:CHP stands for the player's current HP. With the 123 set below the formula gives 123 * 2 +
    // 1 = 247.
    std::strcpy(formula.szScriptTxt, "hp=A:CHP*2+1");
    WriteTable<MathScriptFormula>("MathScriptFormula", {formula});
    m_Objects.m_bHasPlayer = true;
    m_Objects.m_PlayerData.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), 501);
    // The index counts 4-byte words, so word 37 is byte 148.
    m_Objects.m_PlayerData.SetWordAt(37, 123); // current HP, byte 148
    ASSERT_EQ(Start(), LT_OK);

    m_Engine.ClearConsoleLines();
    // Formula 7 has a record and is worked out; 8 has none and gets the usage line. Both calls
    // return true because the command itself exists.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("EvalFormula 7"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("EvalFormula 8"));
    EXPECT_EQ(m_Engine.GetConsoleLines(), (std::vector<std::string>{"EvalFormula FormulaId 7 return 247.000000",
                                                                     "[usage:] EvalFormula FormulaId"}));
    Shell()->OnEngineTerm();
    m_bStarted = false;
    m_Engine.ClearConsoleLines();
    // Ending the shell takes the command away, so the same text now prints nothing.
    m_Engine.RunConsoleCommand("EvalFormula 7");
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
}

// The start creates the client's console variables with their defaults
// before it checks the engine's interfaces: the crowd sizes among them, of
// which the server side's display limit reads how many other players show.
TEST_F(ClientStartTest, TheStartCreatesTheConsoleVariables)
{
    ClearWorkingInterfaces(); // as the module's load leaves them: only the bound interfaces exist
    ASSERT_EQ(Start(), LT_OK);
    ILTClient* client = m_Engine.GetClient();
    const struct {
        const char* name;
        float value;
    } cases[] = {{"connect_to_server", 1.0f}, {"OtherPlayerNum", 100.0f}, {"OtherPlayerLowNum", 15.0f},
                 {"NpcNum", 100.0f},          {"HighFarZ", 50000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HCONSOLEVAR variable = client->FindConsoleVariable(c.name);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(client->GetConsoleVariableFloat(variable), c.value);
    }
}

TEST_F(ClientStartTest, EveryStepIsTimed)
{
    ASSERT_EQ(Start(), LT_OK);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    // Only the text up to the bracket is matched, since the time after it changes from run to run.
    // A count of exactly one also catches a step that is run or reported twice.
    for (const char* step :
         {"InitRender", "LoadDataTemplate", "InitSoundMisc", "InitSingle", "InitGuideSystem", "OnEngineInitialized"})
        EXPECT_EQ(CountLinesWith(lines, std::string(step) + " done in ("), 1u) << step;
    // One per step, and the two around the graphics device report.
    EXPECT_EQ(CountLinesWith(lines, "--------------------------------------------------------------"), 8u);
    for (const char* line : {"OnEngineInitialized", "Load Data Template", "Init HUD...", "StartGame...", "PostInitHUD"})
        EXPECT_TRUE(HasLine(lines, line)) << line;
}

// The toolkit gets the shell's services at load and the engine's interfaces
// at the start, before it reads the HUD resources through the engine; the
// end shuts the HUD system down and the unload tears the toolkit down and
// clears both seams.
TEST_F(ClientStartTest, TheToolkitRunsOnTheClientsEngineUntilTheModuleGoes)
{
    EXPECT_EQ(GetHUDClient(), GetClientHUDServices());
    EXPECT_EQ(GetHUDLTClient(), nullptr);

    // The files must be there before the start, which reads them. HUDRes.xml names the string
    // table by a path relative to the game folder, bin, so both go into bin/HUD.
    std::filesystem::create_directories(m_Dir / "bin" / "HUD");
    kyvtest::WriteFileBytes((m_Dir / "bin" / "HUD" / "HUDRes.xml").string(),
                            "<Root><StringTable xmlfile=\"HUD\\StringTable.xml\"/></Root>");
    kyvtest::WriteFileBytes((m_Dir / "bin" / "HUD" / "StringTable.xml").string(),
                            "<StringTable><String id=\"IDS_OK\" data=\"OK\"/></StringTable>");
    ASSERT_EQ(Start(), LT_OK);
    EXPECT_EQ(GetHUDLTClient(), g_pILTClient);
    EXPECT_EQ(GetHUDTexInterface(), g_pILTTexInterface);
    EXPECT_EQ(GetHUDDrawPrim(), g_pILTDrawPrim);
    EXPECT_EQ(GetHUDString("IDS_OK"), u"OK");
    EXPECT_TRUE(GetHUDSystem()->IsInitialised());

    Shell()->OnEngineTerm();
    m_bStarted = false;
    // The HUD system object can still be reached after the end of the shell, but it is no longer
    // initialised; the engine pointers are cleared later, by the unload.
    EXPECT_FALSE(GetHUDSystem()->IsInitialised());

    QuenloModuleUnload();
    EXPECT_NE(GetHUDClient(), GetClientHUDServices());
    EXPECT_EQ(GetHUDLTClient(), nullptr);
    EXPECT_EQ(GetHUDTexInterface(), nullptr);
    EXPECT_EQ(GetHUDDrawPrim(), nullptr);
    EXPECT_TRUE(GetHUDString("IDS_OK").empty());
    // The next use builds a new HUD system, not started until its start.
    EXPECT_FALSE(GetHUDSystem()->IsInitialised());
    // The check above has just created a HUD system, so it is destroyed here and not left for the
    // next test.
    DestroyHUDSystem();
}

} // namespace
