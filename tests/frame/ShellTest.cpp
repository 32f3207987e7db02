// The server shell: start-up, its failures, the per-frame order, the message
// groups of the client module, shut-down, and loading the module again.
#include "ShellTestSupport.h"

#include <dirent.h>

#include <cstring>
#include <filesystem>

#include "AIPathPlanner.h"
#include "AIVolumeMgr.h"
#include "AutoFlyPathMgr.h"
#include "DataObject.h"
#include "GameStatusManage.h"
#include "InlMsg.h"
#include "KyvTime.h"
#include "DebugLog.h"
#include "EngineInterfaces.h"
#include "Player.h"
#include "ServerCommands.h"
#include "SystemMessenger.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltserver.h"
#include "PacketBuffer.h"
#include "NetSession.h"
#include "MessageQueue.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "ServerObjectMgr.h"
#include "MessageCodec.h"
#include "MovementMessages.h"
#include "LoginMessages.h"
#include "MiscSpec.h"
#include "DeferredCreateMgr.h"


// Drives the server shell through its whole life: module load, start from a folder of attribute
// files, frames, client messages, console commands, shut-down and unload. Results are read from
// the engine's recorded messages and console lines, from the global spec pointers and from
// payloads sent on the game connection. Tests that need the full shell write the folder before
// OnServerInitialized, while some work on the loaded module alone. The frame tests swap several
// specs and the object manager for recorders that share one log, which shows the order of the
// steps.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// Linux lists each thread of the process as an entry of this folder. The names "." and ".." are
// left out, and a folder that can't be opened counts as 0.
size_t ThreadCount()
{
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

TEST_F(ShellTest, StartsFromTheGameFolderAndEndsAgain)
{
    WriteGameFolder();
    ASSERT_NE(g_pServerShell, nullptr);
    EXPECT_STREQ(Shell().GetClassName(), "CKyvServerShell");
    EXPECT_EQ(m_Engine.GetMasterDatabase()->FindCurrent("IServerShell.Default"), static_cast<IBase*>(g_pServerShell));

    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    const auto lines = m_Engine.GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    const std::string& timing = lines.back();
    // A search from the back limited to position 0 finds the text only at the very start, so this
    // checks the beginning of the line; the changing time in the middle is not compared.
    EXPECT_EQ(timing.rfind("CKyvServerShell::OnServerInitialized() in ", 0), 0u) << timing;
    EXPECT_EQ(timing.substr(timing.size() - 8), " seconds") << timing;

    EXPECT_EQ(GetDataObjectList().size(), 63u);
    EXPECT_NE(g_pServerObjectMgr, nullptr);
    EXPECT_NE(CTimerList::GetInstance(), nullptr);
    EXPECT_EQ(g_pLTServerChecked, m_Engine.GetServer());
    EXPECT_EQ(g_bUseNavMesh, 0);
    // Both shell variables exist now, with their defaults.
    EXPECT_NE(m_Engine.GetServer()->FindConsoleVariable("ShowCastInfo"), nullptr);
    EXPECT_EQ(m_Engine.GetServer()->GetConsoleVariableFloat(m_Engine.GetServer()->FindConsoleVariable("ShowFashion")),
              1.0f);
    // The console commands are registered.
    m_Engine.ClearConsoleLines();
    // The answer true proves that the command is registered; the line it prints comes from the
    // command itself, which refuses to run.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("RunWorld"));
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"do run world error!"});

    Shell().OnServerTerm();
    EXPECT_TRUE(GetDataObjectList().empty());
    EXPECT_EQ(g_pLoginSpec, nullptr);
    EXPECT_EQ(g_pServerObjectMgr, nullptr);
    EXPECT_EQ(CTimerList::GetInstance(), nullptr);
    EXPECT_EQ(g_pGameStatusSpec, nullptr);
}

TEST_F(ShellTest, FindPathModeAboveZeroSelectsTheNavigationMesh)
{
    WriteGameFolder();
    // Set before the start, because the start turns the variable into g_bUseNavMesh.
    m_Engine.GetClient()->SetConsoleVariable("FindPathMode", "1");
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    EXPECT_EQ(g_bUseNavMesh, 1);
    // The flag is a global that outlives the shell, and other tests expect it to begin at 0.
    g_bUseNavMesh = 0;
}

TEST_F(ShellTest, PrepareWorldRebuildsTheVolumesAndTheFlightPathData)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    ASSERT_NE(g_pAIPathPlanner, nullptr);
    // The module's object classes, as the engine takes them when a world loads.
    int32_t classCount = 0;
    int32_t version = 0;
    ClassDef** classes = ObjectDLLSetup(&classCount, m_Engine.GetServer(), &version);
    m_Engine.RegisterObjectClasses(classes, classCount);
    // Releases the classes even when an ASSERT ends the test early.
    struct Release {
        CKyvEngine& engine;
        ~Release() { engine.ReleaseObjectClasses(); }
    } release{m_Engine};
    CAutoFlyPathMgr& flights = CAutoFlyPathMgr::GetInstance();
    // Asks for a flight of about 9000 units at one height. Start and destination are set anew on
    // each call, so one answer doesn't lean on the call before.
    const auto fliesFar = [&flights] {
        flights.SetStartPoint(LTVector(0.5f, 500, 0));
        flights.SetDestination(LTVector(9000, 500, 0));
        return flights.FindPath(nullptr, 512);
    };
    Shell().PrepareWorld();
    EXPECT_TRUE(g_pAIPathPlanner->IsInitialised());
    EXPECT_EQ(g_pAIPathPlanner->GetVolumeMgr()->GetVolumeCount(), 0);
    EXPECT_FALSE(fliesFar()); // no volumes: no flight

    ObjectCreateStruct create{};
    // The volume stands at x 4500, halfway between the flight's start and its destination.
    ASSERT_NE(m_Engine.CreateWorldObject("AIVolumeFly",
                                         {CWorldProp::Text("Name", "mid"),
                                          CWorldProp::Vector("Pos", LTVector(4500, 500, 0)),
                                          CWorldProp::Vector("Dims", LTVector(500, 500, 500))},
                                         &create),
              nullptr);
    // A volume of the level counts from the next world start on.
    EXPECT_EQ(g_pAIPathPlanner->GetVolumeMgr()->GetVolumeCount(), 0);
    Shell().PrepareWorld();
    EXPECT_TRUE(g_pAIPathPlanner->IsInitialised());
    EXPECT_EQ(g_pAIPathPlanner->GetVolumeMgr()->GetVolumeCount(), 1);
    ASSERT_TRUE(fliesFar());
    // A straight flight would need its two ends only; a third point shows that the path went by
    // way of the volume.
    EXPECT_GT(flights.GetResult().size(), 2u); // through the volume
    // Again: the same volumes, not twice.
    Shell().PrepareWorld();
    EXPECT_EQ(g_pAIPathPlanner->GetVolumeMgr()->GetVolumeCount(), 1);
    EXPECT_TRUE(fliesFar());
}

TEST_F(ShellTest, AMissingRequiredAttributeFileAnswersOneAndIsLogged)
{
    // Each row names the file to leave out and the log line its absence must bring.
    const struct {
        const char* missing;
        const char* line;
    } cases[] = {
        {"Attributes/SoundFilters.txt", "[object]initialize SoundFilter failed!"},
        {"Attributes/SoundButes.txt", "[object]initialize SoundButeMgr failed!"},
        {"Attributes/ServerSnd.txt", "[object]initialize ServerSound failed!"},
        {"Attributes/Skills.txt", "[object]initialize SkillButeMgr fail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // The round before wrote the files it did not leave out, among them the one this round
        // wants missing, so all are removed first.
        for (const char* file : kShellAttributeFiles)
            std::remove(m_Folder.Path(file).c_str());
        WriteGameFolder(c.missing);
        EXPECT_EQ(Shell().OnServerInitialized(), 1u);
        const std::string log = m_Folder.Read("DebugMsg.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // Shut-down also has to cope with a start that broke off halfway.
        Shell().OnServerTerm();
        // Each case starts from a freshly loaded module.
        VarnisModuleUnload();
        // A fresh load doesn't know the engine yet, so the master database is handed over again.
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
    }
}

TEST_F(ShellTest, AMissingEngineInterfaceAnswers73AndNamesTheFirstOnly)
{
    WriteGameFolder();
    // Two interfaces are taken away, but the single line expected below names physics only: the
    // check stops at the first one.
    g_pLTPhysics = nullptr;
    g_pLTModel = nullptr;
    m_Engine.ClearConsoleLines();
    EXPECT_EQ(Shell().OnServerInitialized(), LT_NOTINITIALIZED);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"ILTPhysics interface not properly initialized.\n"});
    // What was made before the check stays until the end.
    EXPECT_EQ(GetDataObjectList().size(), 63u);
    Shell().OnServerTerm();
}

// Recording stand-ins, put in through the specs' and the manager's pointers.
struct FrameLog {
    // One list for all recorders, so that calls to different objects keep their order among each
    // other.
    std::vector<std::string> calls;
};

// The movement spec's update asks the manager for the objects of the moves
// it plays; the frame tests queue one move for that.
struct RecordingObjects : CServerObjectMgr {
    explicit RecordingObjects(FrameLog& log) : m_Log(log) {}
    void Update() override { m_Log.calls.push_back("objects"); }
    // Answers that there is no such object, so the move is noted without anything being moved.
    CGameObjectBase* FindGameObject(uint64_t) override
    {
        m_Log.calls.push_back("movement");
        return nullptr;
    }
    FrameLog& m_Log;
};
struct RecordingMovement : CMovementSpec {
    explicit RecordingMovement(FrameLog& log) : m_Log(log) {}
    void Reset() override
    {
        m_Log.calls.push_back("movement reset");
        // The real reset still runs; the recorder only notes it.
        CMovementSpec::Reset();
    }
    // Another player's move, due at once.
    void QueueMove()
    {
        // Goes straight to the spec's packet handler and not through the incoming queue, so it
        // adds no "pump" to the log.
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(PACKET_HEADER_SIZE + 64, NotifyMoveForward::kId, 0);
        // The id, six floats and a last 64-bit zero take 8 + 24 + 8 = 40 bytes, within the 64 set
        // aside.
        Codec::PutFields(*buffer, uint64_t(0x100000005ull), 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, uint64_t(0));
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        OnRawPacket(NotifyMoveForward::kId, buffer);
    }
    FrameLog& m_Log;
};
struct RecordingWorld : CWorldInfoSpec {
    explicit RecordingWorld(FrameLog& log) : m_Log(log) {}
    // Notes the call in place of building the list.
    void BuildMissingMapList() override { m_Log.calls.push_back("world first frame"); }
    FrameLog& m_Log;
};
// A message id that no message class has: the frame tests' own traffic.
constexpr uint16_t kTestMessageId = 2000;

struct RecordingItems : CItemDAO {
    explicit RecordingItems(FrameLog& log) : m_Log(log) {}
    // to_string writes six decimals, so a quarter of a second appears as "0.250000".
    void TickTimers(float elapsed) override { m_Log.calls.push_back("items " + std::to_string(elapsed)); }
    FrameLog& m_Log;
};
struct RecordingPump : CDataObject {
    explicit RecordingPump(FrameLog& log) : m_Log(log) {}
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    int OnRawPacket(uint32_t, CPacketBuffer*) override
    {
        // Counted besides being logged, because the pump limit test needs the number of packets
        // and not their order.
        ++m_Count;
        m_Log.calls.push_back("pump");
        return 0;
    }
    void Reset() override {}
    FrameLog& m_Log;
    int m_Count = 0;
};
struct RecordingTimer : CTimerCallback {
    explicit RecordingTimer(FrameLog& log) : m_Log(log) {}
    void OnTimer(CTimer*) override { m_Log.calls.push_back("timer"); }
    FrameLog& m_Log;
};

// Starts the real shell, then puts recorders in place of the movement, world and item specs and
// the object manager. The replaced specs are kept and put back before shut-down.
class ShellFrameTest : public ShellTest {
protected:
    void SetUp() override
    {
        WriteGameFolder();
        ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
        // Taken over after the start, so that from here on time moves only when a test advances
        // it.
        KyvClockSetManual(63980, 1700000000000ULL);
        m_SavedMovement = g_pMovementSpec;
        m_SavedWorld = g_pWorldInfoSpec;
        m_SavedItems = g_pItemDAO;
        g_pMovementSpec = &m_Movement;
        g_pWorldInfoSpec = &m_World;
        g_pItemDAO = &m_Items;
        // The new manager is not stored here: it takes its place through its own construction, so
        // the old one has to be gone first.
        delete g_pServerObjectMgr;
        new RecordingObjects(m_Log);
        GetSpecDispatcher()->RegisterRawPacketHandler(kTestMessageId, &m_Pump);
        // With the worker stopped, the incoming queue holds only what the test puts in.
        GetSpecDispatcher()->GetSession()->StopThread();
    }
    void TearDown() override
    {
        // The recorders are members of the fixture, so the shell must get its own specs back
        // before OnServerTerm ends them.
        g_pMovementSpec = m_SavedMovement;
        g_pWorldInfoSpec = m_SavedWorld;
        g_pItemDAO = m_SavedItems;
        KyvClockSetReal();
        Shell().OnServerTerm();
    }
    void Queue(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* buffer = new CPacketBuffer();
            // Header only: the recorder counts the packets and never reads them.
            buffer->InitForSend(PACKET_HEADER_SIZE, kTestMessageId, 0);
            GetSpecDispatcher()->GetSession()->GetIncomingQueue()->Push(buffer);
        }
    }

    // Declared before the recorders, since members are built in this order and each recorder is
    // given the log.
    FrameLog m_Log;
    RecordingMovement m_Movement{m_Log};
    RecordingWorld m_World{m_Log};
    RecordingItems m_Items{m_Log};
    RecordingPump m_Pump{m_Log};
    CMovementSpec* m_SavedMovement = nullptr;
    CWorldInfoSpec* m_SavedWorld = nullptr;
    CItemDAO* m_SavedItems = nullptr;
};

TEST_F(ShellFrameTest, RunsEachFrameInItsOrder)
{
    CTimer timer(new RecordingTimer(m_Log), 10);
    // A repeating timer of 10 ms; it fires in both frames, yet only once in each, even after 250
    // ms.
    timer.SetOneShot(false);
    timer.Start(true);
    CTimerList::GetInstance()->FindOrAdd(&timer);
    EXPECT_TRUE(CDeferredCreateMgr::GetInstance()->IsCollecting());

    // 63980 + 20 puts the first frame at 64000.
    KyvClockAdvance(20);
    Queue(1);
    Shell().Update(0.0f);
    // Queued only after the first frame, because that frame resets the movement spec.
    m_Movement.QueueMove();
    // The next frame comes at 64250. The items' 0.25 s is therefore taken from the clock and not
    // from the 0.0 given to Update.
    KyvClockAdvance(250);
    Queue(1);
    Shell().Update(0.0f);
    // The timer is a local variable, so it leaves the list before it ends.
    CTimerList::GetInstance()->Remove(&timer);

    // The first five entries are the first frame, with the movement reset and the world's
    // first-frame work after the objects. The other five are the second frame, where the items'
    // timers and the movement's update take that place.
    EXPECT_EQ(m_Log.calls, (std::vector<std::string>{"timer", "pump", "objects", "movement reset", "world first frame",
                                                      "timer", "pump", "objects", "items 0.250000", "movement"}));
    EXPECT_FALSE(CDeferredCreateMgr::GetInstance()->IsCollecting()); // the deferred creation ran
}

TEST_F(ShellFrameTest, PumpsTwoHundredAFrameAndNothingOffline)
{
    Queue(250);
    g_pMovementSpec = nullptr; // only the pump is of interest here
    // Offline, the frame leaves the whole queue standing: all 250 are still there when the mode is
    // switched back.
    g_pGameStatusSpec->SetOfflineMode(1);
    Shell().Update(0.0f);
    EXPECT_EQ(m_Pump.m_Count, 0);
    g_pGameStatusSpec->SetOfflineMode(0);
    Shell().Update(0.0f);
    // The limit of 200 leaves 50 packets, and the next frame takes those.
    EXPECT_EQ(m_Pump.m_Count, 200);
    Shell().Update(0.0f);
    EXPECT_EQ(m_Pump.m_Count, 250);
}

TEST_F(ShellTest, AStatusChangeReachesTheClientOnce)
{
    // The change is only noted here; the message goes out with the next frame.
    g_pGameStatusSpec->SetStatus(8);
    m_Engine.RunFrame();
    const auto toClient = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(toClient.size(), 1u);
    EXPECT_EQ(toClient[0].GetGroup(), 265u);
    EXPECT_EQ(toClient[0].m_Flags, 1u);
    // The group fills the first 32 bits, the event follows at 32 and the new status at 64.
    EXPECT_EQ(RecordedBits(toClient[0], 32), 1u);
    EXPECT_EQ(RecordedBits(toClient[0], 64), 8u);
}

// A spec that reads the request's own fields after the event id.
struct ReadingSpec : CDataObject {
    int OnRequest(uint32_t eventId, IMessageReader* reader) override
    {
        m_Event = eventId;
        // The reader already stands behind the event id, so the next 32 bits are the request's
        // first own field. A null reader gives 0.
        m_Value = reader ? reader->ReadBits(32) : 0;
        return 1;
    }
    uint32_t m_Event = 0, m_Value = 0;
};

TEST_F(ShellTest, RequestsGoToTheSpecOfTheirEvent)
{
    ReadingSpec spec;
    GetSpecDispatcher()->RegisterRequestHandler(INLMSG_AUTH_REQUEST_WORLD_ENTER, &spec);
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
    // The reference taken here and the one on the reader are given back by the two Release calls
    // after sending.
    writer->AddRef();
    writer->WriteBits(6, 32);
    writer->WriteBits(INLMSG_AUTH_REQUEST_WORLD_ENTER, 32);
    writer->WriteBits(4242, 32);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    m_Engine.GetClient()->SendToServer(reader, 0);
    reader->Release();
    writer->Release();
    // What the client sends reaches the shell when the engine runs a frame, so the spec is checked
    // after it.
    m_Engine.RunFrame();
    EXPECT_EQ(spec.m_Event, uint32_t(INLMSG_AUTH_REQUEST_WORLD_ENTER));
    EXPECT_EQ(spec.m_Value, 4242u);
}

TEST_F(ShellTest, ClickingAnotherPlayersStallShowsItInTheStallSpec)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    // The call the player object makes when a stall is clicked; the start has connected it to the
    // stall spec.
    const auto view = GetPlayerSpecHooks().pViewOtherStall;
    ASSERT_NE(view, nullptr);
    view(503);
    ASSERT_NE(g_pStallSpec, nullptr);
    EXPECT_EQ(g_pStallSpec->GetViewedOwnerId(), 503u);
    Shell().OnServerTerm();
}

TEST_F(ShellTest, NamedObjectsTakeTheFlagUntilTheFirstMissingName)
{
    HOBJECT first = m_Engine.CreateTestObject("jiashui001");
    HOBJECT second = m_Engine.CreateTestObject("jiashui002");
    // Number 003 is left out on purpose: the search stops there and never reaches this object.
    HOBJECT fourth = m_Engine.CreateTestObject("jiashui004");
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    // Message 24 with the value 1, which sets the flag.
    writer->WriteBits(24, 32);
    writer->WriteBits(1, 32);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    Shell().OnMessage(nullptr, reader);
    reader->Release();
    writer->Release();
    uint32_t flags[3] = {};
    m_Engine.GetCommon()->GetObjectFlags(first, 0, &flags[0]);
    m_Engine.GetCommon()->GetObjectFlags(second, 0, &flags[1]);
    m_Engine.GetCommon()->GetObjectFlags(fourth, 0, &flags[2]);
    EXPECT_EQ(flags[0] & 1, 1u);
    EXPECT_EQ(flags[1] & 1, 1u);
    EXPECT_EQ(flags[2] & 1, 0u);
}

TEST_F(ShellTest, WorldNameAndViewRangeGoToEveryClient)
{
    Shell().SetCurrentWorld(nullptr);
    // A null name sends nothing, so the two messages counted below come from the named world and
    // the view range.
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
    Shell().SetCurrentWorld("maps\\town.dat");
    EXPECT_EQ(Shell().GetCurrentWorld(), "maps\\town.dat");
    Shell().RestoreViewRange();
    const auto sent = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetGroup(), 17u);
    EXPECT_EQ(RecordedText(sent[0], 32), "maps\\town.dat");
    EXPECT_EQ(sent[1].GetGroup(), 264u);
    // 32 bits of group, the 8-bit value checked below and 32 bits more make 72.
    EXPECT_EQ(sent[1].m_SizeBits, 72u);
    EXPECT_EQ(RecordedBits(sent[1], 32, 8), 1u);
}

TEST_F(ShellTest, CachesTheFilesOfTheWorldsAssetList)
{
    // The shell was not started in this test, so the pointer that a start would fill is set by
    // hand.
    g_pLTServerChecked = m_Engine.GetServer();
    Shell().CacheFiles(); // no world yet: the player models and skins only
    const std::vector<std::string> players = m_Engine.GetCachedFiles();
    ASSERT_EQ(players.size(), 42u);
    EXPECT_EQ(players[0], "0 MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_.LTB");
    EXPECT_EQ(players[1], "2 MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_SKIN00_00.DTX");
    EXPECT_EQ(players[41], "2 MODELS\\CHARACTER\\RACE_2\\FEMALE\\PLAYERFEMALE_2_SKIN00_00.DTX");

    // The list jumps from Model000 to Model002, and both are expected: a gap in the numbers
    // doesn't end the section. Sounds stand before textures here, but are cached after them.
    m_Folder.Write("maps/town.txt", "[Models]\nModel000 = \"a.ltb\"\nModel002 = \"m2.ltb\"\n"
                                    "[Sounds]\nSound000 = \"s.wav\"\n[Textures]\nTexture000 = \"t.dtx\"\n");
    Shell().SetCurrentWorld("maps\\town.dat");
    Shell().CacheFiles();
    const std::vector<std::string> all = m_Engine.GetCachedFiles();
    // The second run caches the player files again before the world's four, so the record holds 42
    // + 42 + 4 = 88 entries.
    ASSERT_EQ(all.size(), 2 * players.size() + 4);
    EXPECT_EQ(std::vector<std::string>(all.begin() + 2 * players.size(), all.end()),
              (std::vector<std::string>{"0 a.ltb", "0 m2.ltb", "2 t.dtx", "3 s.wav"}));

    m_Engine.ClearConsoleLines();
    // A world name without an ending gets ".txt" added, while "town.dat" above had its ending
    // replaced.
    Shell().SetCurrentWorld("maps\\nowhere");
    Shell().CacheFiles();
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"CServerAssetMgr::Init() falied for file: maps\\nowhere.txt"});
}

TEST(ShellModule, LoadsUnloadsAndLoadsAgainLeavingNothingBehind)
{
    AttribTempFolder folder;
    for (const char* file : kShellAttributeFiles)
        folder.Write(file, "[Section]\nValue = 1\n");
    KyvSetGameFolder(folder.Root().c_str());
    CKyvEngine engine;
    // Counted once the engine stands, so that threads of its own don't pass for something the
    // module left behind.
    const size_t threads = ThreadCount();
    // The second round begins from what the first unload left, so any leftover would show in its
    // checks.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        VarnisModuleLoad();
        SetMasterDatabase(engine.GetMasterDatabase());
        ASSERT_NE(g_pGameStatusSpec, nullptr);
        EXPECT_EQ(g_pGameStatusSpec->GetStatus(), 1u);
        ASSERT_EQ(g_pServerShell->OnServerInitialized(), LT_OK);
        g_pGameStatusSpec->SetStatus(5);
        // Gives the module messages to send, so that the counts of live strings and messages below
        // have something to prove.
        CSystemMessenger::GetInstance()->ShowSystemMessage(2);
        for (int frame = 0; frame < 3; ++frame)
            engine.RunFrame();
        g_pServerShell->OnServerTerm();
        VarnisModuleUnload();
        EXPECT_EQ(engine.GetLiveStringCount(), 0);
        EXPECT_EQ(engine.GetLiveMessageCount(), 0);
        // A stopped worker has finished its work; the system may take a
        // moment more to take the finished thread away.
        for (int wait = 0; wait < 100 && ThreadCount() != threads; ++wait)
            Sleep(10);
        // The wait gives up after 100 steps of 10 ms, about a second; a thread still there then
        // fails the test.
        EXPECT_EQ(ThreadCount(), threads);
        EXPECT_EQ(g_pServerShell, nullptr);
        EXPECT_EQ(engine.GetMasterDatabase()->FindEntry("IServerShell.Default"), nullptr);
    }
    KyvSetGameFolder("");
    // The engine is local to this test, so the global must not go on pointing at it.
    g_pLTServerChecked = nullptr;
}

} // namespace

namespace {

TEST(ShellModule, SocketErrorLogIsCreatedOrLeftAsItIs)
{
    AttribTempFolder folder;
    KyvSetGameFolder(folder.Root().c_str());
    VarnisModuleLoad();
    VarnisModuleUnload();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("socket_error.log")));
    // Loading and unloading make the file but write nothing into it.
    EXPECT_EQ(folder.Read("socket_error.log"), "");

    folder.Write("socket_error.log", "kept\n");
    VarnisModuleLoad();
    VarnisModuleUnload();
    // A file that is already there is neither emptied nor added to.
    EXPECT_EQ(folder.Read("socket_error.log"), "kept\n");
    KyvSetGameFolder("");
}

TEST(ShellModule, RightAfterLoadTheStatusManagerIsReady)
{
    VarnisModuleLoad();
    ASSERT_NE(g_pGameStatusSpec, nullptr);
    EXPECT_EQ(g_pGameStatusSpec->GetStatus(), 1u);
    EXPECT_EQ(g_pGameStatusSpec->IsOfflineMode(), 0u);
    ASSERT_NE(g_pServerShell, nullptr);
    // Still true, as no frame has run since the load.
    EXPECT_TRUE(g_pServerShell->IsFirstUpdate());
    VarnisModuleUnload();
    EXPECT_EQ(g_pGameStatusSpec, nullptr);
}

TEST(ShellModule, ConsoleCommandsAreRegisteredInOrderAndLeaveAtUnload)
{
    EXPECT_EQ(CServerCommands::GetCommandCount(), 49u);
    EXPECT_STREQ(CServerCommands::GetCommandName(0), "speed");
    EXPECT_STREQ(CServerCommands::GetCommandName(4), "addfx");
    EXPECT_STREQ(CServerCommands::GetCommandName(48), "ReloadSkill");
    CKyvEngine engine;
    VarnisModuleLoad();
    SetMasterDatabase(engine.GetMasterDatabase());
    CServerCommands::GetInstance();
    // Each command is run by its bare name, so each must also bear a call without arguments.
    for (size_t i = 0; i < CServerCommands::GetCommandCount(); ++i)
        EXPECT_TRUE(engine.RunConsoleCommand(CServerCommands::GetCommandName(i))) << i;
    // "addfx" takes one handle the engine knows; anything else is refused.
    engine.ClearRecordedMessages();
    // In turn: a zero handle, a handle the engine doesn't know, a text that is no hexadecimal
    // number, and two arguments in place of one.
    for (const char* line : {"addfx 0", "addfx 1234abcd", "addfx zz", "addfx a b"})
        engine.RunConsoleCommand(line);
    EXPECT_TRUE(engine.GetRecordedMessages().empty());
    VarnisModuleUnload();
    // The answer false means that the command is no longer known, unlike a command that runs and
    // refuses.
    EXPECT_FALSE(engine.RunConsoleCommand("RunWorld"));
}

TEST_F(ShellTest, ConsoleCommandsPrintUsageAndNotifyTheClient)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    m_Engine.ClearConsoleLines();
    m_Engine.ClearRecordedMessages();
    // Both lines are one argument short, so they print their usage and send nothing.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("TestNet 1"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("InviteResponse 1 Hero"));
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              (std::vector<std::string>{"[usage]:TestNet <requestId> <destSvr>", "destSvr:", "0- LD_GATESVR",
                                        "1- LD_GAMESVR", "2- LD_NPCSVR", "3- LD_TRACKSVR", "4- LD_CHATSVR",
                                        "[usage]:InviteResponse <int:InviteType>, <string:inviter>, <int:Response>"}));
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());

    // {7, event, type, response, the inviter as an engine string}.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("InviteResponse 3 Hero 1"));
    const auto sent = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetGroup(), 7u);
    EXPECT_EQ(sent[0].GetEventId(), uint32_t(INLMSG_GS2C_INVITE_RESPONSE));
    EXPECT_EQ(sent[0].m_Flags, 1u);
    EXPECT_EQ(RecordedBits(sent[0], 64), 3u);
    EXPECT_EQ(RecordedBits(sent[0], 96), 1u);
    EXPECT_EQ(RecordedText(sent[0], 128), "Hero");
    // The four 32-bit fields end at bit 128; "Hero" and its closing zero add five bytes, 168 bits
    // in all.
    EXPECT_EQ(sent[0].m_SizeBits, 128u + 8 * 5);
    // The engine string made for the inviter has been released again.
    EXPECT_EQ(m_Engine.GetLiveStringCount(), 0);
    Shell().OnServerTerm();
}

TEST_F(ShellTest, ConsoleCommandsReachTheMiscSpec)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    KyvClockSetManual(1000, 1700000000000ULL);
    OpenGameConnectionForTest();
    TakeSentPayloads();

    // The latency probe: request id, destination server, no records.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("TestNet 7 1"));
    // Three 32-bit numbers, low byte first: request 7, server 1 and a zero.
    const std::vector<uint8_t> probe = {7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(TakeSentPayloads(), (std::vector<std::pair<uint16_t, std::vector<uint8_t>>>{{2111, probe}}));

    // The statistics period in seconds.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("StatTime 5"));
    // Counting starts only with this request, so it comes before the click.
    ASSERT_EQ(GetSpecDispatcher()->HandleRequest(INLMSG_START_UICLICK_STAT, nullptr), 1);
    g_pMiscSpec->CountUiClick("BtnBag");
    // One millisecond past the five seconds, so the next frame sends the statistics.
    KyvClockAdvance(5001);
    Shell().Update(0.0f);
    const auto clicks = TakeSentPayloads();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, 244u);
    KyvClockSetReal();
    Shell().OnServerTerm();
}

} // namespace

TEST_F(ShellTest, ConsoleCommandsChangeTheMainPlayer)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    int32_t classCount = 0;
    int32_t version = 0;
    ClassDef** classes = ObjectDLLSetup(&classCount, m_Engine.GetServer(), &version);
    m_Engine.RegisterObjectClasses(classes, classCount);
    // Resets the world before the classes go, on an early ASSERT too. The manager is null once
    // OnServerTerm has run, hence the check.
    struct Release {
        CKyvEngine& engine;
        ~Release()
        {
            if (g_pServerObjectMgr)
                g_pServerObjectMgr->ResetWorld();
            engine.ReleaseObjectClasses();
        }
    } release{m_Engine};
    EXPECT_TRUE(m_Engine.RunConsoleCommand("Race 2")) << "no main player: nothing";
    CHAR_DATA record{};
    record.SetWordAt(0, 501);
    // Word 20 is what the Race command changes and word 21 what Sex changes; they start at 1 and
    // 2.
    record.SetWordAt(20, 1);
    record.SetWordAt(21, 2);
    ASSERT_NE(g_pServerObjectMgr, nullptr);
    auto* player = dynamic_cast<CPlayer*>(g_pServerObjectMgr->CreateMainPlayer(501, record));
    ASSERT_NE(player, nullptr);
    // Points at the manager's own record, so each command's change can be read through it without
    // asking again.
    const CHAR_DATA* data = g_pServerObjectMgr->GetPlayerCharData();

    // The rows run in order on one record and build on each other. "Race 7" and "Sex 3" are
    // refused and leave 1 and 2 standing. With race 2 and sex 2 word 256 becomes 61204, and with
    // sex 1 it becomes 61201. A line that stands twice is run twice to check two words.
    struct Case {
        const char* line;
        int word;
        uint32_t expected;
    } const cases[] = {
        {"Race 7", 20, 1},      {"Sex 3", 21, 2},          {"Race 2", 20, 2},   {"Race 2", 256, 61204},
        {"Sex 1", 21, 1},       {"Sex 1", 256, 61201},     {"speed 450", 310, 450}, {"Weapon 3001", 251, 3001},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(m_Engine.RunConsoleCommand(c.line));
        EXPECT_EQ(data->GetWordAt(c.word), c.expected) << c.line;
    }
    EXPECT_EQ(player->GetMoveSpeed(), 450.0f) << "speed stores with refresh and the player applies it";

    LTVector position;
    EXPECT_TRUE(m_Engine.RunConsoleCommand("MovePlayer"));
    m_Engine.GetServer()->GetObjectPos(player->GetHandle(), &position);
    EXPECT_EQ(position.x, 22726.445f);
    EXPECT_EQ(position.z, 10472.562f);
    EXPECT_TRUE(m_Engine.RunConsoleCommand("runup"));
    m_Engine.GetServer()->GetObjectPos(player->GetHandle(), &position);
    // runup lifts the player by 5000 from the height MovePlayer gave it: 4571.33 becomes 9571.33.
    EXPECT_EQ(position.y, 4571.330f + 5000.0f);

    EXPECT_TRUE(m_Engine.RunConsoleCommand("AutoAttack 0"));
    // The getter asks the opposite of the command: 0 switches the attack off and so makes it true.
    EXPECT_TRUE(player->IsAutoAttackOff());
    EXPECT_TRUE(m_Engine.RunConsoleCommand("AutoAttack 1"));
    EXPECT_FALSE(player->IsAutoAttackOff());
    Shell().OnServerTerm();
}
