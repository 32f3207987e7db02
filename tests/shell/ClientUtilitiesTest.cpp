// Object predicates, segment tests, rotations, engine records from
// attachments, resource files, and the cursor manager.
#include "ShellTestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "CursorMgr.h"
#include "MissionManage.h"
#include "PVPContestDAO.h"
#include "ltserverobj.h"

namespace {

using shelltest::ClientTest;

// Each code is read as six decimal digits, the first belonging to step 0. Digit 1 wants that
// step's state to be 0, digit 2 wants 1, and digits 0, 3 and 9 ask nothing. So 120000 passes
// because step 0 is 0 and step 1 is 1, while 120100 fails because step 3 is already 1. Short codes
// count as zero-padded on the left: 3 is 000003 and constrains no step.
TEST(ClientUtilities, QuestStepCodes)
{
    const int32_t states[6] = {0, 1, 5, 1, 0, 0};
    const struct {
        uint32_t code;
        bool match;
    } cases[] = {
        {0, true},       {120000, true},  {210000, false}, {112000, false}, {120200, true},
        {120100, false}, {999999, true},  {100001, true},  {100002, false}, {3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchQuestSteps(c.code, states), c.match) << c.code;
}

TEST(ClientUtilities, Rotations)
{
    // All six are unit vectors, so the round trip can be compared directly. The two vertical ones
    // are parallel to the up vector and leave no sideways axis to derive, which is where a
    // division by zero would show up as a non-finite quaternion.
    const LTVector forwards[] = {LTVector(0, 0, 1), LTVector(1, 0, 0), LTVector(0.6f, 0, 0.8f),
                                 LTVector(0, 1, 0), LTVector(0, -1, 0), LTVector(-0.48f, 0.6f, -0.64f)};
    for (const LTVector& forward : forwards) {
        SCOPED_TRACE(std::to_string(forward.x) + "," + std::to_string(forward.y) + "," + std::to_string(forward.z));
        const LTRotation rotation = RotationFromVectors(forward, LTVector(0, 1, 0));
        for (float q : rotation.m_Quat)
            EXPECT_TRUE(std::isfinite(q));
        const LTVector back = ForwardFromRotation(rotation);
        EXPECT_NEAR(back.x, forward.x, 1e-5f);
        EXPECT_NEAR(back.y, forward.y, 1e-5f);
        EXPECT_NEAR(back.z, forward.z, 1e-5f);
    }
    // A default-constructed rotation is the identity, and the identity looks along +Z.
    EXPECT_EQ(ForwardFromRotation(LTRotation()), LTVector(0, 0, 1));
    // The differences are 3, 4 and 0, so the distance is the 3-4-5 triangle's 5.
    EXPECT_FLOAT_EQ(VecDistance(LTVector(1, 2, 3), LTVector(4, 6, 3)), 5.0f);
    EXPECT_EQ(VecScale(LTVector(1, -2, 3), 2.0f), LTVector(2, -4, 6));
}

TEST(ClientUtilities, AttachmentRecords)
{
    Attachment attachment;
    // Filling the whole struct with 'a' leaves its text fields without a terminator, so a copy
    // that trusted the terminator would run on into the neighbouring field. The fields written
    // below get one back.
    std::memset(&attachment, 'a', sizeof(attachment));
    std::strcpy(attachment.szModel, "Models\\Sword.ltb");
    std::strcpy(attachment.szSkin3, "Skins\\Third.dtx");
    // An empty name has to arrive as an empty name, not as the filler behind the terminator.
    attachment.szName[0] = '\0';
    ObjectCreateStruct record{};
    FillCreateInfoFromAttachment(&record, &attachment);
    EXPECT_STREQ(record.m_Filename, "Models\\Sword.ltb");
    // The numbered skin fields map to zero-based slots: szSkin3 lands in m_SkinNames[2].
    EXPECT_STREQ(record.m_SkinNames[2], "Skins\\Third.dtx");
    // Unterminated fields are cut at 126 characters.
    EXPECT_EQ(std::string(record.m_SkinNames[0]), std::string(126, 'a'));
    EXPECT_EQ(std::string(record.m_RenderStyleNames[0]), std::string(126, 'a'));
    EXPECT_STREQ(record.m_SkinNames[8], "");
    // Slots 1 and 2 hold fixed paths supplied by the fill function. The attachment contains no
    // such text, and the comparison is exact, including the spelling.
    EXPECT_STREQ(record.m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    EXPECT_STREQ(record.m_RenderStyleNames[2], "rs\\Addtive.ltb");
    EXPECT_STREQ(record.m_Name, "");
}

// The registry lives inside the base fixture's lifetime: it is made after the base set-up and
// released before the base tear-down, so it exists whenever Registered sends its notification.
class ClientObjectsTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
    }
    void TearDown() override
    {
        m_pRegistry.reset();
        ClientTest::TearDown();
    }
    // Creates an engine object and announces it through the same kind of message the registry
    // handles in the client. The fields must be written in the order they are read: 64-bit id,
    // object, 32-bit registry flags. The engine flags are a separate set, written with a full mask
    // so that no earlier bit survives; the default of 1 is what HasEngineFlag1 looks for.
    HOBJECT Registered(uint64_t id, uint32_t flags, uint32_t engineFlags = 1)
    {
        HOBJECT object = m_Engine.CreateTestObject("object");
        m_Engine.GetCommon()->SetObjectFlags(object, OFT_Flags, engineFlags, 0xFFFFFFFFu);
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(object);
            w.WriteBits(flags, 32);
        });
        return object;
    }
    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
};

TEST_F(ClientObjectsTest, PredicatesAndThePickFilter)
{
    m_Objects.m_bHasPlayer = true;
    // The player's character id equals the id of self and the owner of mount 600. That equality is
    // what makes 600 the player's own mount in the filter checks.
    m_Objects.m_PlayerData.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), 501);
    HOBJECT self = Registered(501, CClientObjectRegistry::kLocalPlayer);
    HOBJECT mount = Registered(600, CClientObjectRegistry::kMount);
    HOBJECT otherMount = Registered(601, CClientObjectRegistry::kMount);
    HOBJECT npc = Registered(700, CClientObjectRegistry::kNpc);
    HOBJECT deadNpc = Registered(701, CClientObjectRegistry::kNpc);
    HOBJECT talker = Registered(702, CClientObjectRegistry::kNpc);
    HOBJECT hidden = Registered(703, CClientObjectRegistry::kNpc, 0);
    HOBJECT item = Registered(800, CClientObjectRegistry::kDroppedItem);
    m_Objects.m_Owners[600] = 501;
    m_Objects.m_Owners[601] = 502;
    // The first value is the NPC kind. Records 700 and 701 differ just in the second value, 10
    // against 0, and that alone makes the pick filter accept one and refuse the other.
    m_Objects.m_Npcs[700] = shelltest::NpcRecord(4, 10, 0);
    m_Objects.m_Npcs[701] = shelltest::NpcRecord(4, 0, 0);
    m_Objects.m_Npcs[702] = shelltest::NpcRecord(1, 0, 5);
    // Same record as 700. This object differs in its engine flags, which are 0, so its rejection
    // below can be put down to the missing engine flag.
    m_Objects.m_Npcs[703] = shelltest::NpcRecord(4, 10, 0);

    EXPECT_TRUE(IsNpcObject(npc));
    EXPECT_FALSE(IsNpcObject(item));
    EXPECT_TRUE(IsDroppedItem(item));
    EXPECT_TRUE(HasObjectFlag8(mount));
    EXPECT_TRUE(IsNpcKind4(npc));
    EXPECT_TRUE(IsNpcKind3To5(npc));
    EXPECT_FALSE(IsNpcKind3(npc));
    EXPECT_FALSE(IsNpcKind4(item)); // no NPC record
    EXPECT_TRUE(HasEngineFlag1(npc));
    EXPECT_FALSE(HasEngineFlag1(hidden));

    EXPECT_FALSE(FilterPickTarget(self));
    EXPECT_FALSE(FilterPickTarget(mount));
    // Both mounts carry the same registry flag; only the owner differs. Mount 600 belongs to
    // player 501 and is refused, 601 belongs to 502 and can be picked.
    EXPECT_TRUE(FilterPickTarget(otherMount));
    EXPECT_TRUE(FilterPickTarget(npc));
    EXPECT_FALSE(FilterPickTarget(deadNpc));
    EXPECT_TRUE(FilterPickTarget(talker)); // kind 1 is always selectable
    EXPECT_FALSE(FilterPickTarget(hidden));
    EXPECT_TRUE(FilterPickTarget(item));
    EXPECT_TRUE(FilterInteractionTarget(talker));
    EXPECT_FALSE(FilterInteractionTarget(npc));

    m_Engine.SetClientObject(self);
    EXPECT_TRUE(IsLocalPlayerObject(self));
    EXPECT_FALSE(IsLocalPlayerObject(npc));
    // Null is an accepted argument and simply is not the local player.
    EXPECT_FALSE(IsLocalPlayerObject(nullptr));
}

// The mission spec with the player's quests set by the test.
class CQuestList final : public CMissionManage {
public:
    // Returns null for a quest the player does not have. The pointer leads into the map, so
    // changes a test makes to an entry are seen by the next lookup.
    QuestEntry* GetQuest(uint32_t questId) override
    {
        auto it = m_Quests.find(questId);
        return it == m_Quests.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, QuestEntry> m_Quests;
};

// The PvP contest spec with the current map's scores set by the test.
class CContestScores final : public CPVPContestDAO {
public:
    // Null means that the contest has no score entry, which callers must treat differently from an
    // entry whose state says it has ended.
    const PvpContestEntry* GetCurrentMapScore(uint32_t key) override
    {
        auto it = m_Scores.find(key);
        return it == m_Scores.end() ? nullptr : &it->second;
    }
    std::map<uint32_t, PvpContestEntry> m_Scores;
};

// Checks the two conditions on a model: the steps of its linked quest must match the template's
// code, and its contest must not have ended. A model whose template is unknown is refused.
TEST_F(ClientObjectsTest, ActiveModels)
{
    ModelTemplate plain, linked, linkedElsewhere;
    std::memset(&plain, 0, sizeof(plain));
    std::memset(&linked, 0, sizeof(linked));
    linked.iLinkQuestId = 12;
    linked.iLinkQuestCheck = 120000; // step 0 not done, step 1 done
    linkedElsewhere = linked;
    linkedElsewhere.iLinkQuestId = 13;
    m_Data.m_Models[1] = plain;
    m_Data.m_Models[2] = linked;
    m_Data.m_Models[4] = linkedElsewhere;

    CQuestList quests;
    // References into a std::map stay valid when other keys are inserted, so this one survives the
    // creation of quest 13 below.
    QuestEntry& matching = quests.m_Quests[12];
    matching.stChecks[1].nGoalState = 1;
    // With code 120000, step 0 must have state 0. If the type were read in place of the state,
    // this 1 would make the quest fail.
    matching.stChecks[0].nGoalType = 1; // the goal's type is not its state
    QuestEntry& unmatched = quests.m_Quests[13];
    // Step 0 is done here although the code's first digit demands that it is not, so template 4 is
    // refused even though step 1 matches.
    unmatched.stChecks[0].nGoalState = 1;
    unmatched.stChecks[1].nGoalState = 1;
    CContestScores scores;
    PvpContestEntry running{}, ended{};
    running.nState = 1;
    ended.nState = 2;
    scores.m_Scores[7] = running;
    scores.m_Scores[8] = ended;

    // Without the specs, a quest-linked template is refused because its quest cannot be checked,
    // yet contest 8 no longer blocks template 1. Template 3 is never put in the table. With the
    // specs, contest 8 has state 2 and blocks, while 7 has state 1 and does not.
    const struct {
        bool specs;
        uint32_t templateId, contest;
        bool usable;
    } cases[] = {
        {false, 1, 0, true},  {false, 1, 8, true},  {false, 3, 0, false}, {false, 2, 0, false},
        {true, 2, 0, true},   {true, 4, 0, false},  {true, 1, 7, true},   {true, 1, 8, false},
        {true, 1, 9, true}, // no score of that contest
    };
    for (const auto& c : cases) {
        g_pMissionManage = c.specs ? &quests : nullptr;
        g_pPVPContestDao = c.specs ? &scores : nullptr;
        ModelInfoEntry record;
        record.nValue3 = c.templateId;
        record.nValue4 = c.contest;
        EXPECT_EQ(IsActiveModelUsable(&record), c.usable) << c.specs << " " << c.templateId << " " << c.contest;
    }
    // The globals point at locals of this test and must be cleared before those go out of scope.
    g_pMissionManage = nullptr;
    g_pPVPContestDao = nullptr;
    EXPECT_FALSE(IsActiveModelUsable(nullptr));
}

TEST_F(ClientObjectsTest, SegmentTests)
{
    const LTVector start(0, 100, 0), end(0, -100, 0);
    // Nothing between: the end point.
    EXPECT_EQ(TraceToGround(start, end), end);

    HOBJECT ground = m_Engine.CreateTestObject("ground");
    m_Engine.SetObjectType(ground, 2);
    m_Engine.SetObjectHitRadius(ground, 10.0f);
    const LTVector at(0, -50, 0);
    m_Engine.GetClient()->SetObjectPos(ground, &at);
    const LTVector hit = TraceToGround(start, end);
    // The ground is a sphere of radius 10 centred at y = -50, so a ray from above meets it at -50
    // + 10 = -40.
    EXPECT_FLOAT_EQ(hit.y, -40.0f);

    // The local player's own object is no ground.
    HOBJECT self = m_Engine.CreateTestObject("self");
    m_Engine.SetObjectHitRadius(self, 5.0f);
    m_Engine.SetObjectType(self, 2);
    // The object sits right at the start of the segment, so it would be the first hit if the trace
    // did not skip it.
    m_Engine.GetClient()->SetObjectPos(self, &start);
    m_Engine.SetClientObject(self);
    EXPECT_FLOAT_EQ(TraceToGround(start, end).y, -40.0f);

    // An obstacle of kind 2 with flag bit 13 and surface bit 0, ten units on.
    HOBJECT wall = m_Engine.CreateTestObject("wall");
    m_Engine.SetObjectType(wall, 2);
    m_Engine.SetObjectHitRadius(wall, 1.0f);
    const LTVector wallAt(10, 100, 0);
    m_Engine.GetClient()->SetObjectPos(wall, &wallAt);
    m_Engine.GetCommon()->SetObjectFlags(wall, OFT_Flags, 1u << 13, 1u << 13);
    // Kind and flag bit are already right; the surface bit is still missing, and that is enough
    // for the wall not to count.
    EXPECT_FALSE(HasObstacleInDirection(self, LTVector(1, 0, 0), 20.0f));
    m_Engine.SetObjectSurfaceValues(wall, 0, 1);
    // The direction is flattened before the trace. Taken as given, (1, 5, 0) would climb steeply
    // and pass over the wall; without its vertical part it runs straight into it.
    EXPECT_TRUE(HasObstacleInDirection(self, LTVector(1, 5, 0), 20.0f));
    // The wall's near side is at 10 - 1 = 9 units, beyond a reach of 8.
    EXPECT_FALSE(HasObstacleInDirection(self, LTVector(1, 0, 0), 8.0f));
    // A purely vertical direction has nothing left once flattened, so no obstacle is reported.
    EXPECT_FALSE(HasObstacleInDirection(self, LTVector(0, 1, 0), 20.0f));
}

TEST_F(ClientObjectsTest, YawRotations)
{
    HOBJECT object = m_Engine.CreateTestObject("object");
    // Looking straight up: no horizontal part, the identity.
    const LTRotation up = RotationFromVectors(LTVector(0, 1, 0), LTVector(0, 1, 0));
    m_Engine.GetClient()->SetObjectRotation(object, &up);
    EXPECT_EQ(GetObjectYawRotation(object), LTRotation());
    // Looking down and to the side keeps only the side.
    LTVector tilted(0.6f, -0.8f, 0.0f);
    const LTRotation down = RotationFromVectors(tilted, LTVector(0, 1, 0));
    m_Engine.GetClient()->SetObjectRotation(object, &down);
    const LTVector forward = ForwardFromRotation(GetObjectYawRotation(object));
    // Dropping y from (0.6, -0.8, 0) leaves (0.6, 0, 0), which is normalised to (1, 0, 0).
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}

TEST_F(ClientObjectsTest, ResourceFilesAndInteraction)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // directories.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kyv_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string previous = KyvGetGameFolder();
    KyvSetGameFolder(dir.c_str());
    {
        std::ofstream file(dir / "script.txt", std::ios::binary);
        // The explicit length of 8 keeps the embedded null: 4 + 1 + 3 characters. Built from the
        // literal alone, the string would end after "line".
        file << std::string("line\0one", 8);
    }
    EXPECT_EQ(ReadEngineFileText("script.txt"), std::string("line\0one", 8));
    m_Engine.ClearConsoleLines();
    // A missing file gives an empty text plus one console line, which names the file as the caller
    // passed it, without the game folder.
    EXPECT_EQ(ReadEngineFileText("missing.txt"), "");
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"Error, Find Not Failed missing.txt"});
    // The game folder is shared by the whole process, so it is put back before the directory it
    // points to is deleted.
    KyvSetGameFolder(previous.c_str());
    std::filesystem::remove_all(dir);

    HOBJECT object = m_Engine.CreateTestObject("npc");
    SendObjectInteraction(object, 2);
    const std::vector<CRecordedMessage> sent = SentToServer(8);
    // An assertion rather than an expectation, because the lines below index the first message.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_Flags, 1u);
    EXPECT_EQ(sent[0].m_SizeBits, 96u);
}

// ---------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------

class CursorTest : public ClientTest {
protected:
    // The folder, the files and the table rows must be in place before the first GetInstance,
    // since the manager loads its cursors when it is created. Destroying it last drops an instance
    // left from before, so each test starts with a fresh load.
    void SetUp() override
    {
        ClientTest::SetUp();
        KyvResetCursorRecord();
        m_Dir = std::filesystem::temp_directory_path() / ("kyv_cursor_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Dir);
        m_Previous = KyvGetGameFolder();
        KyvSetGameFolder(m_Dir.c_str());
        for (uint32_t state : {1u, 2u, 3u})
            AddCursor(state, ("cursor" + std::to_string(state) + ".cur").c_str(), true);
        AddCursor(4, "absent.cur", false);
        CCursorMgr::Destroy();
    }
    void TearDown() override
    {
        CCursorMgr::Destroy();
        KyvSetGameFolder(m_Previous.c_str());
        std::filesystem::remove_all(m_Dir);
        KyvResetCursorRecord();
        ClientTest::TearDown();
    }
    // Adds a table row for camp 0 and, if asked, the file it names. A row without a file stands
    // for a cursor that fails to load.
    void AddCursor(uint32_t state, const char* file, bool present)
    {
        CursorIcon icon;
        std::memset(&icon, 0, sizeof(icon));
        icon.nCampId = 0;
        icon.nCursorState = state;
        std::strcpy(icon.szCursorPath, file);
        m_Data.m_Cursors.push_back(icon);
        if (present)
            std::ofstream(m_Dir / file) << "cursor";
    }
    std::filesystem::path m_Dir;
    std::string m_Previous;
};

TEST_F(CursorTest, LoadsTheGroupAndKeepsTheDefault)
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    EXPECT_EQ(cursors->GetCurrent(), 1);
    EXPECT_EQ(KyvGetCursorFile(cursors->GetCursorHandle(1)), "cursor1.cur");
    EXPECT_EQ(cursors->GetCursorHandle(4), nullptr);
    EXPECT_EQ(KyvGetCursorRecord().classCursor, cursors->GetCursorHandle(1));

    // A state without a loaded handle is ignored and the current cursor stays.
    cursors->SetCursor(4); // its file was missing
    EXPECT_EQ(cursors->GetCurrent(), 1);
    cursors->SetCursor(2);
    EXPECT_EQ(KyvGetCursorRecord().current, cursors->GetCursorHandle(2));

    // Locked, nothing changes; unlocking re-applies the cursor of the lock.
    cursors->Lock();
    cursors->SetCursor(3);
    cursors->SetDefaultCursor();
    EXPECT_EQ(cursors->GetCurrent(), 2);
    // Clearing the record first proves that the handle seen afterwards was set by Unlock itself
    // and is not left over from SetCursor(2).
    KyvResetCursorRecord();
    cursors->Unlock();
    EXPECT_EQ(KyvGetCursorRecord().current, cursors->GetCursorHandle(2));
    cursors->SetDefaultCursor();
    EXPECT_EQ(cursors->GetCurrent(), 1);
}

TEST_F(CursorTest, ShowingAndHiding)
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->ShowCursor(false);
    cursors->ShowCursor(false);
    // The system keeps a display counter, so two hides would need two shows to undo. The manager
    // therefore passes on changes of state only: the second hide makes no call, and one show
    // brings the counter back to 0.
    EXPECT_EQ(KyvGetCursorRecord().showCursorCalls, 1);
    EXPECT_FALSE(cursors->IsShown());
    cursors->ShowCursor(true);
    EXPECT_EQ(KyvGetCursorRecord().showCursorCalls, 2);
    EXPECT_TRUE(cursors->IsShown());
    EXPECT_EQ(KyvGetCursorRecord().showCounter, 0);
}

TEST_F(CursorTest, BeforeTheDataTablesTheSystemArrowStands)
{
    // The manager can be created before the tables exist; it then has no handles and its current
    // state is 0. The tables arriving later do not fill it, so LoadCursors is called explicitly
    // below.
    g_pDataTemplate = nullptr;
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    EXPECT_EQ(cursors->GetCursorHandle(1), nullptr);
    EXPECT_EQ(cursors->GetCurrent(), 0);
    g_pDataTemplate = &m_Data;
    m_Data.m_Cursors.erase(m_Data.m_Cursors.begin()); // no cursor 1
    EXPECT_TRUE(cursors->LoadCursors(0));
    // Loading succeeds even without the default cursor, and the window class falls back to the
    // system arrow. Handles can be compared because the system returns the same shared one on each
    // load.
    EXPECT_EQ(KyvGetCursorRecord().classCursor, LoadCursorA(nullptr, IDC_ARROW));
}

} // namespace
