// The map instance block and the laborage figures and salaries.
#include "MarketSpecTestSupport.h"

#include "CurrencyManageSpec.h"
#include "LaborageSpec.h"
#include "MapInstanceDAO.h"

namespace {

using wire::Builder;

// --- map instances --------------------------------------------------------------------------

class MapInstanceTest : public ItemSpecTest {
public:
    CMapInstanceDAO& Instances() { return *g_pMapInstDao; }
    // Four 32-bit fields in wire order: key, map, seconds left, level. The tests compare them one
    // by one, so the order here has to match the handler's.
    void Block(uint32_t key, uint32_t map, uint32_t seconds, uint32_t level)
    {
        ReceiveBytes(1194, Builder().u32(key).u32(map).u32(seconds).u32(level));
    }
};

// Only the key decides whether there is a block. The second row has a good map and time but key 0,
// and it also drops the block left by the first row; the third has no seconds left and is still
// kept. The notice goes out either way, so a listener must be ready for a null block.
TEST_F(MapInstanceTest, ABlockIsKeptWhileItsKeyIsNotZero)
{
    const struct {
        uint32_t key, map, seconds, level;
        bool present;
    } rows[] = {
        {77, 1203, 1800, 0xFFFFFFFFu, true},
        {0, 1203, 1800, 40, false},
        {0x80000000u, 5, 0, 60, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        Block(row.key, row.map, row.seconds, row.level);
        EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_INSTANCE_CLIENT_INFO});
        const MapInstanceInfo* info = Instances().GetInstanceInfo();
        ASSERT_EQ(info != nullptr, row.present);
        if (info) {
            EXPECT_EQ(info->nInstanceKey, row.key);
            EXPECT_EQ(info->nMapId, row.map);
            EXPECT_EQ(info->nSecondsLeft, row.seconds);
            EXPECT_EQ(info->nLevel, row.level);
        }
    }
}

TEST_F(MapInstanceTest, AShortBlockChangesNothing)
{
    Block(77, 1203, 1800, 40);
    TakeNotices();
    // Three of the four fields, 12 bytes instead of 16. Key 88 could be read, but nothing may be
    // stored until the whole block has been.
    ReceiveBytes(1194, Builder().u32(88).u32(1).u32(2));
    EXPECT_TRUE(TakeNotices().empty());
    ASSERT_NE(Instances().GetInstanceInfo(), nullptr);
    EXPECT_EQ(Instances().GetInstanceInfo()->nInstanceKey, 77u);
}

TEST_F(MapInstanceTest, ClearingForgetsTheBlockAndNotifiesWhenAsked)
{
    const struct {
        const char* how;
        int result;
        bool notified;
    } rows[] = {{"reset", -1, true}, {"clear 1", 1, true}, {"clear 0", 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        Block(77, 1203, 1800, 40);
        TakeNotices();
        // Reset gives no result here, so its row keeps this -1.
        int result = -1;
        // The label picks the call: 'r' is the reset, and otherwise the seventh character, index 6
        // of "clear 1", is the argument.
        if (row.how[0] == 'r')
            Instances().Reset();
        else
            result = Instances().ClearInstanceInfo(row.how[6] == '1' ? 1 : 0);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(Instances().GetInstanceInfo(), nullptr);
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices),
                  row.notified ? std::vector<uint32_t>{INLMSG_INSTANCE_CLIENT_INFO} : std::vector<uint32_t>{});
        if (!notices.empty()) {
            EXPECT_TRUE(notices.front().Payload().AtEnd());
        }
        // The action after clearing carries key 0.
        EXPECT_EQ(RequestU32s(INLMSG_C2D_MAPINST_RQACTION, {1, 2}), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{151, Builder().u32(kPlayerId).u32(0).u8(1).u32(2)}}));
    }
}

// The action is cut to one byte, so 0x1FF goes out as 0xFF, while the parameter keeps its 32 bits.
// The key is the one from the last block and is not part of the request.
TEST_F(MapInstanceTest, AnActionCarriesThePlayerTheKeyAndTheActionsLowByte)
{
    Block(77, 1203, 1800, 40);
    const struct {
        uint32_t action, parameter;
        Bytes payload;
    } rows[] = {
        {3, 9, Builder().u32(kPlayerId).u32(77).u8(3).u32(9)},
        {0x1FF, 0xFFFFFFFFu, Builder().u32(kPlayerId).u32(77).u8(0xFF).u32(0xFFFFFFFFu)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        EXPECT_EQ(RequestU32s(INLMSG_C2D_MAPINST_RQACTION, {row.action, row.parameter}), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{151, row.payload}}));
    }
    // Another event is answered 1 and sends nothing.
    EXPECT_EQ(Instances().OnRequest(INLMSG_INSTANCE_CLIENT_INFO, nullptr), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(MapInstanceTest, AnActionWithoutCharacterDataSendsNothing)
{
    Block(77, 1203, 1800, 40);
    // The payload opens with the player's id, so without character data there is nothing to build
    // it from. The answer is then 0, although a block is stored.
    m_pObjects->m_pPlayerData.reset();
    EXPECT_EQ(RequestU32s(INLMSG_C2D_MAPINST_RQACTION, {3, 9}), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

// --- laborage -------------------------------------------------------------------------------

constexpr int kWordLevel = 34;
// The index of the word in the character data that the salary bonus is taken from.
constexpr int kWordNoble = 178;

class LaborageTest : public MarketSpecTest {
public:
    CLaborageSpec& Laborage() { return *g_pLaborageSpec; }
    // The figures with the weekly and daily rates in hundredths.
    void Info(uint32_t weeklyRate, uint32_t dailyRate, uint32_t pending = 0, uint8_t flag = 0)
    {
        // Seven 32-bit fields and one flag byte. The constants 11, 22, 33 and 55 all differ, so a
        // swapped pair of figures would show.
        ReceiveBytes(1430,
                     Builder().u32(11).u32(22).u32(33).u32(pending).u32(55).u32(weeklyRate).u32(dailyRate).u8(flag));
    }
    // The casts keep the bit pattern, so negative levels can be stored in the unsigned words and
    // read back as negative.
    void Player(int32_t level, int32_t noble)
    {
        m_pObjects->PlayerData().SetWordAt(kWordLevel, uint32_t(level));
        m_pObjects->PlayerData().SetWordAt(kWordNoble, uint32_t(noble));
    }
    void Money(uint64_t goldTickets) { g_pCurrencyManageSpec->m_Currency.nGoldTicket = goldTickets; }
};

TEST_F(LaborageTest, TheInfoStoresTheFiguresInOrderAndNotifiesTheFlag)
{
    // Before the first message both factors are 0, not 1.
    EXPECT_EQ(Laborage().m_fDailyFactor, 0.0f);
    EXPECT_EQ(Laborage().m_fWeeklyFactor, 0.0f);
    const struct {
        uint8_t flag;
        uint64_t bit;
    } rows[] = {{0, 0}, {1, 1}, {0x80, 1}};
    // The flag byte becomes a single bit that says whether it is non-zero. 0x80 must give 1;
    // taking its lowest bit would give 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.flag));
        Info(150, 325, 44, row.flag);
        EXPECT_EQ(Laborage().m_nLastWeekPoints, 11u);
        EXPECT_EQ(Laborage().m_nThisWeekPoints, 22u);
        EXPECT_EQ(Laborage().m_nTodayPoints, 33u);
        EXPECT_EQ(Laborage().m_nPendingSalary, 44u);
        EXPECT_EQ(Laborage().m_nWeeklyOpen, 55u);
        // The seventh field is the daily factor, the sixth the weekly one.
        EXPECT_EQ(Laborage().m_fDailyFactor, 3.25f);
        EXPECT_EQ(Laborage().m_fWeeklyFactor, 1.5f);
        Notice notice = OnlyNotice(INLMSG_CLIENT_LABORAGE_INFO_RESPONSE);
        Notice::Reader payload = notice.Payload();
        EXPECT_EQ(payload.Bits(1), row.bit);
        EXPECT_TRUE(payload.AtEnd());
    }
    // A rate above 2^31 is read unsigned.
    Info(0x80000000u, 0);
    EXPECT_EQ(Laborage().m_fWeeklyFactor, 21474836.48f);
}

TEST_F(LaborageTest, AShortInfoChangesNothing)
{
    Info(150, 200, 44);
    TakeNotices();
    // All seven figures are there and only the flag byte is missing. Still none may be stored, so
    // the reading has to be finished before the first member is changed.
    ReceiveBytes(1430, Builder().u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(7));
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(Laborage().m_nLastWeekPoints, 11u);
    EXPECT_EQ(Laborage().m_fWeeklyFactor, 1.5f);
}

// The info request carries one bit, sent as a byte; the salary request carries 32 bits, sent
// whole. Both payloads begin with a 32-bit 0.
TEST_F(LaborageTest, RequestsAnswerOneAndSendTheirMessages)
{
    const struct {
        uint32_t event;
        uint32_t bits, value;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_CLIENT_LABORAGE_INFO_REQUEST, 1, 1, 245, Builder().u32(0).u8(1)},
        {INLMSG_CLIENT_LABORAGE_INFO_REQUEST, 1, 0, 245, Builder().u32(0).u8(0)},
        {INLMSG_CLIENT_GET_LABORAGE_REQUEST, 32, 2, 246, Builder().u32(0).u32(2)},
        {INLMSG_CLIENT_GET_LABORAGE_REQUEST, 32, 0xFFFFFFFFu, 246, Builder().u32(0).u32(0xFFFFFFFFu)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(Request(row.event, [&](IMessageWriter& w) { w.WriteBits(row.value, row.bits); }), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
    // An event that is not a request of this spec is answered 0, so a caller can tell it from the
    // two that answer 1.
    EXPECT_EQ(Laborage().OnRequest(INLMSG_CLIENT_LABORAGE_INFO_RESPONSE, nullptr), 0);
    // Sent or not, the requests answer 1.
    m_pDispatcher->DisconnectGame();
    // Empties the record after the disconnect, so that the last check sees only what the request
    // itself sends.
    TakeSent();
    EXPECT_EQ(RequestU32s(INLMSG_CLIENT_GET_LABORAGE_REQUEST, {2}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

// The salary is a base amount for each ten levels times the weekly factor, here 1.5. It is 0 below
// level 30, and from level 100 on the base stays at 200000. The bonus is a quarter at noble level
// 2, the full salary from 3 up, and nothing below 2, negative levels included.
TEST_F(LaborageTest, TheWeeklySalaryFollowsTheLevelBandAndTheNobleLevel)
{
    Info(150, 100);
    const struct {
        int32_t level, noble;
        int64_t weekly, bonus;
    } rows[] = {
        {29, 3, 0, 0},
        {30, 0, 90000, 0},         // 60000 x 1.5
        {30, 1, 90000, 0},
        {30, 2, 90000, 22500},     // a quarter
        {39, 3, 90000, 90000},
        {45, 7, 105000, 105000},
        {99, 2, 225000, 56250},
        {100, 3, 300000, 300000},  // 200000 x 1.5
        {250, 2, 300000, 75000},
        {5, 3, 0, 0},
        {-15, 3, 0, 0},            // below the table
        {60, -1, 135000, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.level << " noble " << row.noble);
        Player(row.level, row.noble);
        EXPECT_EQ(Laborage().GetWeeklySalary(), row.weekly);
        EXPECT_EQ(Laborage().GetWeeklySalaryWithNoble(), row.bonus);
    }
    // Without character data there is no level to look up, and both figures are 0.
    m_pObjects->m_pPlayerData.reset();
    EXPECT_EQ(Laborage().GetWeeklySalary(), 0);
    EXPECT_EQ(Laborage().GetWeeklySalaryWithNoble(), 0);
}

// The rows fit (0.6 + 0.03 x level) x factor x count x 833.3333, with the fraction dropped. For
// level 50, rate 150 and count 4 that is 2.1 x 1.5 x 4 x 833.3333, just under 10500, so 10499. The
// bonus drops its fraction too: a quarter of 10499 is 2624.75, paid as 2624. A count of 0 or less
// gives 0, but a very low level gives a negative salary.
TEST_F(LaborageTest, TheDailySalaryFollowsTheLevelTheFactorAndTheCount)
{
    const struct {
        uint32_t dailyRate;
        int32_t level, noble, count;
        int64_t daily, bonus;
    } rows[] = {
        {200, 10, 2, 3, 4499, 1124}, // 0.9 x 2 x 3 x 833.3333 falls just short of 4500
        {100, 10, 3, 1, 749, 749},
        {150, 50, 2, 4, 10499, 2624},
        {100, 100, 1, 10, 30000, 0},
        {100, 0, 2, 1, 500, 125},
        {100, 20, 2, 0, 0, 0},
        {100, 20, 2, -1, 0, 0},
        // The server's largest rate and the ends of the level's word: the
        // salary stops at the ends of its range.
        {0xFFFFFFFFu, INT32_MAX, 3, 21, INT64_MAX, INT64_MAX},
        {0xFFFFFFFFu, INT32_MIN, 3, 21, INT64_MIN, INT64_MIN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.level << " x " << row.count);
        // Only the daily rate matters to these figures; the weekly rate is a filler.
        Info(100, row.dailyRate);
        // The level and noble level are read from the record passed in, not from the player object
        // that the weekly salary uses.
        CHAR_DATA player = MakeCharData(kPlayerId);
        player.SetWordAt(kWordLevel, uint32_t(row.level));
        player.SetWordAt(kWordNoble, uint32_t(row.noble));
        EXPECT_EQ(Laborage().GetDailySalary(&player, row.count), row.daily);
        EXPECT_EQ(Laborage().GetDailySalaryWithBonus(&player, row.count), row.bonus);
    }
    // A null record is allowed and gives 0.
    EXPECT_EQ(Laborage().GetDailySalary(nullptr, 5), 0);
    EXPECT_EQ(Laborage().GetDailySalaryWithBonus(nullptr, 5), 0);
}

// Money is full when the gold tickets plus the salary about to be paid reach 100000000. Kind 2
// adds the pending salary: 99999990 + 10 is full, and with 9 it is not. Kinds 1 and 7 add the
// weekly salary and its noble bonus: at level 100 and noble level 3 that is 600000, so 99400000 is
// full and 99399999 is not.
TEST_F(LaborageTest, MoneyIsFullPastNinetyNineMillion)
{
    const struct {
        int32_t kind;
        uint64_t money;
        uint32_t pending;
        int32_t level, noble;
        uint8_t full;
    } rows[] = {
        {2, 99999999, 0, 1, 0, 0},
        {2, 100000000, 0, 1, 0, 1},
        {2, 99999990, 9, 100, 3, 0},   // the weekly salary does not count
        {2, 99999990, 10, 1, 0, 1},
        {1, 99999999, 500, 1, 0, 0},   // the pending salary does not count
        {1, 100000000, 0, 1, 0, 1},
        {1, 99399999, 0, 100, 3, 0},   // 300000 weekly and 300000 bonus
        {1, 99400000, 0, 100, 3, 1},
        {7, 99700000, 0, 100, 0, 1},
        {1, 99699999, 0, 100, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "kind " << row.kind << " money " << row.money);
        // Sets the weekly factor to 1.5, on which the 300000 in the rows rests, as well as the
        // pending salary.
        Info(150, 100, row.pending);
        Player(row.level, row.noble);
        Money(row.money);
        EXPECT_EQ(Laborage().IsMoneyFull(row.kind), row.full);
    }
}

} // namespace
