// The PvP contest spec (contest points, base records, score tables, relayed
// stand information and actions) and the PvP revenge spec (its bounded list
// and its teleport request).
#include "ItemSpecTestSupport.h"

#include <bit>
#include <cstring>
#include <string>

#include "ActiveModel.h"
#include "CharData.h"
#include "CharRecords.h"
#include "DAOPVPRevenge.h"
#include "PVPContestDAO.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"

namespace {

using wire::Builder;

// SetUp makes kMap the current map, so records for kOtherMap test what the current-map lookups
// leave out.
constexpr uint32_t kMap = 2001;
constexpr uint32_t kOtherMap = 2002;
constexpr uint32_t kOwnGuild = 77;

// An interactive scene model that counts how often its contest look is
// refreshed.
struct CountingModel : CActiveModelObject {
    // Counting replaces the real refresh, so a test can tell one call from none or from two.
    void RefreshContestEffect() override { ++m_nRefreshes; }
    int m_nRefreshes = 0;
};

// The object manager with a table of active models.
struct ModelObjects : FakeObjects {
    // The table is returned by value, but its entries point at models and records owned by the
    // test, which must stay in place while messages are handled.
    std::vector<ActiveModelEntry> GetActiveModelTable() override { return m_Models; }
    std::vector<ActiveModelEntry> m_Models;
};

class PvpSpecTest : public ItemSpecTest {
public:
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        // The contest and revenge stores are globals that outlive a single test, so they are
        // emptied here and again in TearDown.
        g_pPVPContestDao->Reset();
        g_pDAOPVPRevenge->Reset();
        // Reset() leaves this value alone, so it has to be cleared by hand to keep one test's list
        // value out of the next.
        g_pDAOPVPRevenge->m_nListValue = 0;
        g_pWorldInfoSpec->SetMapId(kMap);
        // Clearing comes last, so notices raised by the setup itself are not counted by
        // OnlyNotice.
        ClearNotices();
    }
    void TearDown() override
    {
        g_pPVPContestDao->Reset();
        g_pDAOPVPRevenge->Reset();
        ItemSpecTest::TearDown();
    }

    CPVPContestDAO& Contest() { return *g_pPVPContestDao; }
    // The one notice since the last clearing, of that event.
    Notice OnlyNotice(uint32_t eventId)
    {
        // Taking the notices also removes them, so consecutive calls each judge just what was
        // raised in between.
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), std::vector<uint32_t>{eventId});
        // A failed EXPECT does not leave the function, so an empty result needs its own answer;
        // front() on an empty vector would be undefined.
        return notices.empty() ? Notice{} : notices.front();
    }
    CDAOPVPRevenge& Revenge() { return *g_pDAOPVPRevenge; }

    // --- wire records ------------------------------------------------------------
    struct Point {
        uint32_t key;
        uint32_t state;
        std::string name;
    };
    static void AddPoint(Builder& b, const Point& p)
    {
        // The label is derived from the key, "pt7" for key 7, so a test can check that text and
        // key stay together.
        b.u32(p.key).chars(32, "pt" + std::to_string(p.key));
        // The mode is fixed at 2, and the eight words after the state are each 5. The map key is
        // one of those eight, which is why tests expect nMapKey to be 5.
        b.u32(2).u32(p.state).u32s(8, 5);
        b.chars(36, p.name);
    }
    void ContestInfo(uint32_t mapId, const std::vector<Point>& points)
    {
        Builder b;
        // The map id, one word and a 16-bit count come before the points, and a 64-bit value
        // closes the message. The tests of short messages rely on that last value being required.
        b.u32(mapId).u32(9).u16(uint16_t(points.size()));
        for (const Point& p : points)
            AddPoint(b, p);
        b.u64(0x1122334455667788ull);
        ReceiveBytes(1276, b.bytes());
    }
    struct Score {
        uint32_t side;
        uint32_t score;
    };
    struct Group {
        uint32_t key;
        uint32_t value;
        std::vector<Score> scores;
    };
    static Bytes ScoreInfoBytes(const std::vector<Group>& groups)
    {
        Builder b;
        // Two levels of counted lists: the 16-bit group count is followed by the groups, and each
        // group has its own 16-bit count of scores.
        b.u64(1).u32(2).u16(uint16_t(groups.size()));
        for (const Group& g : groups) {
            b.u32(g.key).u32(g.value).u16(uint16_t(g.scores.size()));
            for (const Score& s : g.scores)
                b.u32(s.side).u32(s.score).chars(36, "side" + std::to_string(s.side));
        }
        return b.bytes();
    }
    static std::vector<std::pair<uint32_t, uint32_t>> SidesAndScores(const PvpContestScoreGroup* group)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // A missing group and a group without scores both give an empty list, so a test that must
        // tell them apart checks the pointer as well.
        if (group)
            for (const PvpContestScore& s : group->vScores)
                out.push_back({s.nSideId, s.nScore});
        return out;
    }
    static Bytes RevengeBytes(uint32_t id)
    {
        Builder b;
        // The three leading words are id, id + 1 and id + 2, so entry 7 starts with 7, 8, 9 and
        // swapped fields would be noticed.
        b.u32(id).u32(id + 1).u32(id + 2).str("killer");
        b.u32(10).str("guild").u32(11).chars(36, "map").u32(12).u32(13);
        return b.bytes();
    }
    void RevengeList(uint32_t first, size_t count, uint32_t value)
    {
        Builder b;
        b.u16(uint16_t(count));
        // The entries get consecutive ids: first 100 and count 49 give 100 to 148. The value
        // behind the last entry belongs to the whole list.
        for (size_t i = 0; i < count; ++i)
            b.add(RevengeBytes(first + uint32_t(i)));
        b.u32(value);
        ReceiveBytes(1389, b.bytes());
    }
    std::vector<uint32_t> RevengeIds()
    {
        std::vector<uint32_t> ids;
        for (const PvpRevengeEntry& e : Revenge().m_List)
            ids.push_back(e.nRecordId);
        return ids;
    }
};

// --- revenge ------------------------------------------------------------------------

TEST_F(PvpSpecTest, TheRevengeListKeepsFiftyAndTellsWhenItDroppedTheOldest)
{
    // The rows sit on both sides of the limit of fifty entries.
    struct Row {
        size_t before;
        uint32_t dropped;
        size_t after;
        uint32_t firstId;
    };
    const Row rows[] = {
        {0, 0, 1, 500},  // the first entry
        {49, 0, 50, 100}, // the 50th entry
        {50, 1, 50, 101}, // the 51st drops the first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        // A full list replaces the previous one, so each row starts from exactly row.before
        // entries, whatever the row before it left.
        RevengeList(100, row.before, 3);
        ClearNotices();
        ReceiveBytes(1388, RevengeBytes(500));
        const Notice notice = OnlyNotice(INLMSG_PVP_REVENGE_TELEPORT_NOTIFY);
        // The notice holds a single word, 1 if an entry was dropped. With 50 entries, ids 100 to
        // 149, the new 500 pushes out 100, and 101 becomes the first.
        EXPECT_EQ(Words(notice), std::vector<uint32_t>{row.dropped});
        const std::vector<uint32_t> ids = RevengeIds();
        ASSERT_EQ(ids.size(), row.after);
        EXPECT_EQ(ids.front(), row.firstId);
        EXPECT_EQ(ids.back(), 500u) << "appended at the end";
    }
}

TEST_F(PvpSpecTest, ARevengeEntryIsHeldFieldByFieldWithItsTextsZeroFilled)
{
    ReceiveBytes(1388, RevengeBytes(7));
    ASSERT_EQ(Revenge().m_List.size(), 1u);
    // Value initialisation zeroes the text fields, and the copies below leave out the terminators.
    // The byte comparison therefore also proves that the rest of each stored text is zero.
    PvpRevengeEntry expected{};
    expected.nRecordId = 7;
    expected.dwUnplaced1 = 8;
    expected.nFirstId = 9;
    std::memcpy(expected.szFirstName, "killer", 6);
    expected.nSecondId = 10;
    std::memcpy(expected.szSecondName, "guild", 5);
    expected.nThirdId = 11;
    std::memcpy(expected.szThirdName, "map", 3);
    expected.nTime = 12;
    expected.nLine = 13;
    EXPECT_EQ(std::memcmp(&Revenge().m_List[0], &expected, sizeof(expected)), 0);
}

TEST_F(PvpSpecTest, AFullListReplacesTheListAndItsValueAndAResetKeepsTheValue)
{
    RevengeList(1, 3, 42);
    OnlyNotice(INLMSG_PVP_REVENGE_TELEPORT_LIST);
    EXPECT_EQ(RevengeIds(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(Revenge().m_nListValue, 42u);
    // The second list is shorter than the first, so entries left over from a merge or a partial
    // overwrite would show.
    RevengeList(9, 1, 43);
    EXPECT_EQ(RevengeIds(), std::vector<uint32_t>{9});
    EXPECT_EQ(Revenge().m_nListValue, 43u);
    Revenge().Reset();
    EXPECT_TRUE(Revenge().m_List.empty());
    EXPECT_EQ(Revenge().m_nListValue, 43u);
}

TEST_F(PvpSpecTest, ATeleportResultPassesTheEntryIdThenTheResult)
{
    // The wire has the result 4 first and the entry id 9 second. The notice turns them round, and
    // the trailing 1 is not passed on.
    ReceiveBytes(1391, Builder().u32(4).u32(9).u32(1));
    EXPECT_EQ(Words(OnlyNotice(INLMSG_PVP_REVENGE_TELEPORT_RES)), (std::vector<uint32_t>{9, 4}));
}

TEST_F(PvpSpecTest, TheTransmitRequestSendsItsValueAndYieldsOne)
{
    EXPECT_EQ(RequestU32s(INLMSG_PVP_REVENGE_REQUEST_TRANSMIT, {0x01020304}), 1);
    // The request goes out as message 226 with its value low byte first.
    EXPECT_EQ(TakePayloads(), (Payloads{{226, Bytes{4, 3, 2, 1}}}));
    EXPECT_EQ(RequestU32s(INLMSG_PVP_REVENGE_TELEPORT_NOTIFY, {1}), 0) << "not a request";
}

TEST_F(PvpSpecTest, ShortRevengeMessagesChangeNothing)
{
    // Entries 1 and 2 with value 5 are the state that has to survive. The damaged messages carry
    // entry 3, so a partial append or replacement would be visible in the ids.
    RevengeList(1, 2, 5);
    ClearNotices();
    const Bytes entry = RevengeBytes(3);
    // Each message ends too early: an entry without its last byte, a count of 2 with one entry, a
    // list without its closing value, and a result with two of its three words.
    const std::pair<uint16_t, Bytes> rows[] = {
        {1388, Bytes(entry.begin(), entry.end() - 1)},
        {1389, Builder().u16(2).add(entry)},             // one entry short
        {1389, Builder().u16(1).add(entry)},             // no trailing value
        {1391, Builder().u32(4).u32(9)},
    };
    for (const auto& [id, bytes] : rows) {
        SCOPED_TRACE(id);
        ReceiveBytes(id, bytes);
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_EQ(RevengeIds(), (std::vector<uint32_t>{1, 2}));
        EXPECT_EQ(Revenge().m_nListValue, 5u);
    }
}

// --- contest points ---------------------------------------------------------------

// A contest point as the server sends it, every value its own, read back
// through the point's names.
TEST_F(PvpSpecTest, ContestPointReadsEveryFieldByName)
{
    // The fields are written by hand instead of through AddPoint, which gives eight of the words
    // the same value and so could not reveal two of them swapped.
    Builder b;
    b.u32(kMap).u32(9).u16(1);
    b.u32(7).chars(32, "Watchtower");
    b.u32(1)                                // mode
        .u32(3)                             // state
        .u32(0xB2)                          // a value no window reads
        .u32(1000)                          // start, server seconds
        .u32(1600)                          // end
        .u32(4401)                          // model template
        .u32(5)                             // map key
        .u32(std::bit_cast<uint32_t>(12.5f)) // position
        .u32(std::bit_cast<uint32_t>(-3.0f))
        .u32(std::bit_cast<uint32_t>(800.0f));
    b.chars(36, "Red camp");
    b.u64(0);
    ReceiveBytes(1276, b.bytes());
    // The lookup searches the current map, so it finds the point because the message above names
    // kMap.
    const PvpContestEntry* point = Contest().GetCurrentMapScore(7);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->nKey, 7u);
    EXPECT_STREQ(point->szText, "Watchtower");
    EXPECT_EQ(point->nMode, 1u);
    EXPECT_EQ(point->nState, PvpContestEntry::kStateContesting);
    EXPECT_EQ(point->dwUnplaced2, 0xB2u);
    EXPECT_EQ(point->nStartTime, 1000u);
    EXPECT_EQ(point->nEndTime, 1600u);
    EXPECT_EQ(point->nModelTemplateId, 4401u);
    EXPECT_EQ(point->nMapKey, 5u);
    EXPECT_EQ(point->fPosition[0], 12.5f);
    EXPECT_EQ(point->fPosition[1], -3.0f);
    EXPECT_EQ(point->fPosition[2], 800.0f);
    EXPECT_STREQ(point->szName, "Red camp");
}

TEST_F(PvpSpecTest, TwoContestInfosForOneMapMerge)
{
    ContestInfo(kMap, {{1, 0, "a"}, {2, 3, "b"}});
    EXPECT_EQ(Words(OnlyNotice(INLMSG_MAP_PVP_POINT_UPDATE)), std::vector<uint32_t>{kMap});
    // Key 2 comes again with a new state and name, key 3 is new and key 1 is absent. The result is
    // three points: 1 untouched, 2 overwritten and 3 added.
    ContestInfo(kMap, {{2, 4, "c"}, {3, 1, "d"}});
    EXPECT_EQ(Words(OnlyNotice(INLMSG_MAP_PVP_POINT_UPDATE)), std::vector<uint32_t>{kMap});

    const CPVPContestDAO::ContestMap* points = Contest().GetMapContestInfo(kMap);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->size(), 3u);
    struct Row {
        uint32_t key;
        uint32_t state;
        const char* name;
    };
    const Row rows[] = {{1, 0, "a"}, {2, 4, "c"}, {3, 1, "d"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const PvpContestEntry* entry = Contest().GetCurrentMapScore(row.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->nKey, row.key);
        EXPECT_EQ(entry->nMode, 2u);
        EXPECT_EQ(entry->nState, row.state);
        EXPECT_EQ(entry->nMapKey, 5u);
        EXPECT_STREQ(entry->szName, row.name);
        EXPECT_EQ(std::string(entry->szText), "pt" + std::to_string(row.key));
    }
    EXPECT_EQ(Contest().GetCurrentMapScore(4), nullptr);
    // Both lookups must return the same stored map, not merely equal contents.
    EXPECT_EQ(Contest().GetCurrentMapScores(), points);
}

TEST_F(PvpSpecTest, TheCurrentMapLookupsFindNothingOnAMapWithoutContestInfo)
{
    ContestInfo(kOtherMap, {{1, 0, "a"}});
    EXPECT_NE(Contest().GetMapContestInfo(kOtherMap), nullptr);
    EXPECT_EQ(Contest().GetCurrentMapScores(), nullptr);
    EXPECT_EQ(Contest().GetCurrentMapScore(1), nullptr);
    // The earlier lookups on kMap must not have created an empty entry, as operator[] on a
    // standard map would.
    EXPECT_EQ(Contest().GetMapContestInfo(kMap), nullptr) << "a lookup inserts nothing";
    // Changing the map id is enough to make the stored point reachable; no new contest message is
    // needed.
    g_pWorldInfoSpec->SetMapId(kOtherMap);
    EXPECT_NE(Contest().GetCurrentMapScore(1), nullptr);
}

TEST_F(PvpSpecTest, BaseRecordsAreKeyedByTheirFirstValueAndOverwritten)
{
    const auto base = [&](uint32_t key, uint32_t value, const char* name) {
        Builder b;
        // After the count come the key, the start time, the state 1, the camp 7 and one more word.
        // Just the key, the start time and the name differ between calls.
        b.u64(1).u32(2).u16(1).u32(key).u32(value).u32(1).u32(7).u32(6).chars(64, "text").chars(36, name);
        ReceiveBytes(1277, b.bytes());
    };
    base(kMap, 1, "first");
    base(500, 2, "other");
    base(kMap, 3, "second");
    // An overwrite raises the notice just as a new record does, so three messages give three
    // notices for two stored keys.
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>(3, INLMSG_GS2C_PVP_CONTEST_BASE_INFO_NOTIFY)));
    EXPECT_EQ(Contest().GetBaseInfoMap().size(), 2u);
    const PvpContestBaseEntry* current = Contest().GetCurrentMapBaseInfo();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current, Contest().FindBaseInfo(kMap));
    EXPECT_EQ(current->nKey, kMap);
    EXPECT_EQ(current->nStartTime, 3u);
    EXPECT_EQ(current->nState, 1u);
    EXPECT_EQ(current->nCampId, 7u);
    EXPECT_EQ(current->dwUnplaced4, 6u);
    EXPECT_STREQ(current->szText, "text");
    EXPECT_STREQ(current->szName, "second");
    EXPECT_EQ(Contest().FindBaseInfo(501), nullptr);
}

TEST_F(PvpSpecTest, StandInfoIsRelayedAsItsHundredBytesAndAnActionAsOneByte)
{
    Builder b;
    // All four bytes of a word are equal, and each word differs from the others, so the comparison
    // tests the order of the fields independently of byte order.
    for (uint32_t i = 1; i <= 7; ++i)
        b.u32(i * 0x01010101u);
    b.str("left").str("right");
    ReceiveBytes(1278, b.bytes());
    Notice notice = OnlyNotice(INLMSG_GS2C_PVP_CONTEST_STAND_INFO_NOTIFY);
    Bytes expected = Builder().u32(0x01010101).u32(0x02020202).u32(0x03030303).u32(0x04040404).u32(0x05050505)
                         .u32(0x06060606).u32(0x07070707);
    const auto text = [&](const char* s) {
        // In the relayed form each text takes a fixed 36 bytes padded with zeros. Seven words and
        // two texts make 7 * 4 + 2 * 36 = 100 bytes.
        const size_t n = std::strlen(s);
        expected.insert(expected.end(), s, s + n);
        expected.insert(expected.end(), 36 - n, 0);
    };
    text("left");
    text("right");
    Bytes got;
    auto reader = notice.Payload();
    // Reading to the end of the payload makes a surplus byte fail the comparison as well as a
    // missing one.
    while (!reader.AtEnd())
        got.push_back(uint8_t(reader.Bits(8)));
    EXPECT_EQ(got, expected);

    ReceiveBytes(1279, Builder().u8(0xA5));
    notice = OnlyNotice(INLMSG_GS2C_PVP_CONTEST_CLIENT_ACTION);
    reader = notice.Payload();
    EXPECT_EQ(reader.Bits(8), 0xA5u);
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(PvpSpecTest, ContestInfoRefreshesTheModelsWithAPointOnTheCurrentMap)
{
    // The old manager has to go before the new one is built, because the constructor sets the
    // global. Deleting through the global afterwards would destroy the replacement.
    delete g_pServerObjectMgr;
    auto* objects = new ModelObjects(); // sets g_pServerObjectMgr
    objects->SetPlayer(nullptr, kPlayerId);
    // The fixture's own pointer would otherwise still refer to the deleted manager.
    m_pObjects = objects;
    struct Row {
        const char* what;
        uint32_t contestKey;
        int refreshes;
    };
    const Row rows[] = {
        {"no contest key", 0, 0},
        {"a point of the current map", 1, 1},
        {"a key without a point", 7, 0},
        {"a point of another map", 3, 0},
    };
    // Both vectors get their full size at once, since the table stores addresses of their elements
    // and a later growth would leave those dangling.
    std::vector<CountingModel> models(std::size(rows));
    std::vector<ModelInfoEntry> records(std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        // nValue4 of the model record is the contest key that ties a model to a point; 0 means
        // that it has none.
        records[i].nValue4 = rows[i].contestKey;
        objects->m_Models.push_back({&models[i], &records[i]});
    }
    // The other map's point 3 is stored first, so it is already known when the current map's
    // message arrives. Its model still gets no refresh, and the model of point 1 gets exactly one
    // from the two messages.
    ContestInfo(kOtherMap, {{3, 0, "elsewhere"}});
    ContestInfo(kMap, {{1, 0, "here"}});
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(models[i].m_nRefreshes, rows[i].refreshes);
    }
}

// --- score tables -----------------------------------------------------------------

TEST_F(PvpSpecTest, ScoresListTheOwnSideFirstThenByScoreDescending)
{
    struct Row {
        const char* what;
        std::vector<Score> scores;
        std::vector<std::pair<uint32_t, uint32_t>> sorted;
    };
    // The first row shows that the own side leads even with the lowest score: 1 comes before 90
    // and 50. The second shows that two own records are ordered by score between themselves, 8
    // before 3, ahead of the foreign 100.
    const Row rows[] = {
        {"own side lowest", {{1, 50}, {kOwnGuild, 1}, {2, 90}}, {{kOwnGuild, 1}, {2, 90}, {1, 50}}},
        {"two own records by score",
         {{kOwnGuild, 3}, {5, 100}, {kOwnGuild, 8}},
         {{kOwnGuild, 8}, {kOwnGuild, 3}, {5, 100}}},
        {"no own record", {{1, 5}, {2, 9}, {3, 7}}, {{2, 9}, {3, 7}, {1, 5}}},
        {"empty", {}, {}},
    };
    // Word 32 of the player's character record is what the sort compares the side ids with, so it
    // must be set before the scores arrive.
    m_pObjects->PlayerData().SetWordAt(32, kOwnGuild);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row sends group key 1 again and so replaces the scores of the row before.
        ReceiveBytes(1280, ScoreInfoBytes({{1, 0, row.scores}}));
        OnlyNotice(INLMSG_GS2C_PVP_CONTEST_SCORE);
        EXPECT_EQ(SidesAndScores(Contest().FindStandInfo(1)), row.sorted);
    }
}

TEST_F(PvpSpecTest, AScoreGroupReplacesTheOneWithItsKeyAndOthersAreAppended)
{
    ReceiveBytes(1280, ScoreInfoBytes({{1, 10, {{1, 1}}}, {2, 20, {{2, 2}}}}));
    // The second message repeats key 2 and adds key 5. Group 1 is not mentioned and stays, so a
    // message updates the table by key and does not replace it whole.
    ReceiveBytes(1280, ScoreInfoBytes({{2, 21, {{3, 3}, {4, 4}}}, {5, 50, {}}}));
    const PvpContestScoreGroup* two = Contest().FindStandInfo(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->nValue, 21u);
    // The old score of side 2 is gone, so the group's scores are replaced and not merged. The new
    // ones arrive as 3, 4 and are stored by descending score.
    EXPECT_EQ(SidesAndScores(two), (std::vector<std::pair<uint32_t, uint32_t>>{{4, 4}, {3, 3}}));
    EXPECT_STREQ(two->vScores[0].szName, "side4");
    EXPECT_EQ(SidesAndScores(Contest().FindStandInfo(1)), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}}));
    // Group 5 has no scores but is still stored, hence the check of the pointer itself.
    ASSERT_NE(Contest().FindStandInfo(5), nullptr);
    EXPECT_EQ(Contest().FindStandInfo(3), nullptr);
}

TEST_F(PvpSpecTest, AResetForgetsEveryContestRecord)
{
    ContestInfo(kMap, {{1, 0, "a"}});
    // The four words after the key, together with the two texts, complete one base record, so the
    // message is accepted and the reset has something to remove.
    ReceiveBytes(1277, Builder().u64(1).u32(2).u16(1).u32(kMap).u32s(4).chars(64).chars(36));
    ReceiveBytes(1280, ScoreInfoBytes({{1, 0, {{1, 1}}}}));
    Contest().Reset();
    EXPECT_EQ(Contest().GetMapContestInfo(kMap), nullptr);
    EXPECT_TRUE(Contest().GetBaseInfoMap().empty());
    EXPECT_EQ(Contest().FindStandInfo(1), nullptr);
}

TEST_F(PvpSpecTest, ShortContestMessagesChangeNothing)
{
    // One stored point is the state to preserve. The truncated message below carries key 2, so
    // applying it early would raise the size to 2.
    ContestInfo(kMap, {{1, 0, "a"}});
    ClearNotices();
    Builder point;
    AddPoint(point, {2, 0, "b"});
    const Bytes pointBytes = point.bytes();
    const Bytes score = ScoreInfoBytes({{1, 0, {{1, 1}}}});
    // Each message stops before its end: the points lack their closing value, the base record ends
    // after its key, the stand info lacks its second text, the action is empty, and the score
    // table lacks the last byte of a name.
    const std::pair<uint16_t, Bytes> rows[] = {
        {1276, Builder().u32(kMap).u32(9).u16(1).add(pointBytes)}, // no trailing u64
        {1277, Builder().u64(1).u32(2).u16(1).u32(kMap)},
        {1278, Builder().u32s(7).str("left")},
        {1279, Bytes{}},
        {1280, Bytes(score.begin(), score.end() - 1)},
    };
    for (const auto& [id, bytes] : rows) {
        SCOPED_TRACE(id);
        ReceiveBytes(id, bytes);
        EXPECT_TRUE(TakeNotices().empty());
        // The whole state is checked after each message, so the trace names the one that changed
        // something. Base records and scores must still be empty, since none was received
        // complete.
        EXPECT_EQ(Contest().GetMapContestInfo(kMap)->size(), 1u);
        EXPECT_TRUE(Contest().GetBaseInfoMap().empty());
        EXPECT_EQ(Contest().FindStandInfo(1), nullptr);
    }
}

} // namespace
