// The reward, quest objective, noble tier and price tips: their lines by
// award, condition, objective kind and state, and the price paragraph byte
// for byte by which money covers it.
#include "TipLineTestSupport.h"

#include "CurrencyManageSpec.h"
#include "GuiTextFormats.h"
#include "MissionManage.h"
#include "RewardTips.h"
#include "SpecPointers.h"
#include "TipHooks.h"

namespace {

using tiplines::ReadTipLines;
using tiplines::TipTexts;

// Drives the tip builders and the price text builder with in-memory quests, money and strings, and
// compares the text that comes out. The string table loaded in SetUp answers with the ID's own
// name followed by its arguments, so an expected line shows both which string was picked and what
// was passed to it. The quest fake is reached through a global pointer set in SetUp, the money
// fake through one that the price test sets itself, and TearDown clears both. Tips are read back
// as text lines and then handed to CObjectBankMgr for destruction, while the price test compares
// one plain string.
class CRewardTipQuests final : public CMissionManage {
public:
    // GetQuest returns pointers into this vector, so adding a quest while a returned pointer is
    // still in use could leave that pointer dangling.
    std::vector<QuestEntry> m_Quests;
    // The first entry with the id wins if there are duplicates, and an unknown id gives null, as
    // quest 8 does in the objective test.
    QuestEntry* GetQuest(uint32_t questId) override
    {
        for (QuestEntry& quest : m_Quests)
            if (quest.nQuestId == questId)
                return &quest;
        return nullptr;
    }
};

// Hands out pointers to its own members, so a test can change the money between two calls without
// installing the fake again.
class CRewardTipPurse final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Purse;
    // The price test writes index 1 alone: nonzero there makes tickets the first choice of
    // payment.
    uint8_t m_Coins[2] = {0, 0};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Purse; }
    const uint8_t* GetCoinInfo() override { return m_Coins; }
};

class RewardTipsTest : public tiplines::TipLineTest {
protected:
    // The base fixture goes first because LoadEcho comes from it.
    void SetUp() override
    {
        TipLineTest::SetUp();
        // Each format must match, in order and type, the arguments the builder passes for that ID.
        // With "%d %s", the values 5 and an award line give "IDS_HINT_REWARD_COUNT 5
        // IDS_HINT_REWARD_ITEM Gem&Co 3"; an empty format gives the ID alone.
        LoadEcho({{"IDS_HINT_REWARD_ITEM", "%s %d"},
                  {"IDS_HINT_REWARD_EXP", "%d"},
                  {"IDS_HINT_REWARD_HONOR", "%d"},
                  {"IDS_HINT_REWARD_CAMP", "%d"},
                  {"IDS_HINT_REWARD_COUNT", "%d %s"},
                  {"IDS_HINT_REWARD_REMAIN", "%d"},
                  {"IDS_HINT_REWARD_HAVE", ""},
                  {"IDS_HINT_REWARD_DAYONE", "%d %s"},
                  {"IDS_HINT_REWARD_DAYRANGE", "%d %d %s"},
                  {"IDS_HINT_REWARD_WEEKONE", "%d %s"},
                  {"IDS_HINT_REWARD_WEEKRANGE", "%d %d %s"},
                  {"IDS_DLG_MISSION_COMPLETE", ""},
                  {"IDS_DLG_MISSION_FAILED", ""},
                  {"IDS_DLGLABORAGE_NOBLE1", ""},
                  {"IDS_DLGLABORAGE_NOBLE2", ""},
                  {"IDS_DLGLABORAGE_NOBLE3", ""},
                  {"IDS_PRICE", ""},
                  {"IDS_DLG_CURRENCY_UNIT_FROMAT_DING", "%d"},
                  {"IDS_DLG_CURRENCY_UNIT_FROMAT_LIANG", "%d"},
                  {"IDS_DLG_CURRENCY_UNIT_FROMAT_WEN", "%d"},
                  {"IDS_CURRENCY_GOLD", ""},
                  {"IDS_CURRENCY_SILVER", ""},
                  {"IDS_CURRENCY_SILVERTICKET", ""}});
        g_pMissionManage = &m_Quests;
    }
    // Both globals point at members of this fixture, so they must be cleared before it is
    // destroyed, or the next test would start with dangling pointers.
    void TearDown() override
    {
        g_pMissionManage = nullptr;
        g_pCurrencyManageSpec = nullptr;
        TipLineTest::TearDown();
    }
    // Takes the texts out before the tip is destroyed. It uses EXPECT_NE because the ASSERT macros
    // return without a value and so can't stand in a function that returns one.
    std::vector<std::string> RewardLines(const RouletteRewardTemplate& reward)
    {
        CHUDRichTips* tips = tips::CreateRewardTip(&reward);
        EXPECT_NE(tips, nullptr);
        std::vector<std::string> lines = TipTexts(tips);
        if (tips)
            CObjectBankMgr::GetInstance()->DestroyTips(tips);
        return lines;
    }

    CRewardTipQuests m_Quests;
    CRewardTipPurse m_Purse;
};

// The first line is the award, the second repeats it inside the condition's string, and a reward
// info text comes last. A missing item or an unknown award still makes a tip, with one empty line.
TEST_F(RewardTipsTest, RewardLinesFollowAwardAndCondition)
{
    // The ampersand shows that a name with a markup character reaches the tip's text unchanged.
    // Only item 77 exists, which makes 78 the missing one.
    m_Tips.AddItem(77, "Gem&Co", 1);
    std::string gold;
    // The expected text comes from FormatMoney itself, so the gold case fixes the amount and the
    // currency passed, not how money is written.
    WStringToMultiByte(FormatMoney(20000, false, CURRENCY_GOLD), gold, true);
    const struct {
        const char* name;
        uint32_t awardType, count, item;
        int32_t condition;
        // For conditions 2 and 3, equal values pick the "one" string and a larger first value
        // picks the range: 5 and 1 give "DAYRANGE 5 1". With 1 and 5 the condition line is dropped
        // and the award stands alone.
        uint32_t first, second;
        const char* info;
        std::vector<std::string> lines;
    } cases[] = {
        {"item, boxes to open", 1, 3, 77, 1, 5, 0, "",
         {"IDS_HINT_REWARD_ITEM Gem&Co 3", "IDS_HINT_REWARD_COUNT 5 IDS_HINT_REWARD_ITEM Gem&Co 3",
          "IDS_HINT_REWARD_REMAIN 5"}},
        {"missing item", 1, 3, 78, 0, 0, 0, "", {""}},
        {"experience, nothing left to open", 2, 900, 0, 1, 4, 0, "",
         {"IDS_HINT_REWARD_EXP 900", "IDS_HINT_REWARD_COUNT 4 IDS_HINT_REWARD_EXP 900", "IDS_HINT_REWARD_HAVE"}},
        {"gold", 3, 20000, 0, 0, 0, 0, "", {gold}},
        {"one day", 7, 10, 0, 2, 3, 3, "",
         {"IDS_HINT_REWARD_HONOR 10", "IDS_HINT_REWARD_DAYONE 3 IDS_HINT_REWARD_HONOR 10"}},
        {"day range", 7, 10, 0, 2, 5, 1, "",
         {"IDS_HINT_REWARD_HONOR 10", "IDS_HINT_REWARD_DAYRANGE 5 1 IDS_HINT_REWARD_HONOR 10"}},
        {"reversed day range", 7, 10, 0, 2, 1, 5, "", {"IDS_HINT_REWARD_HONOR 10"}},
        {"one week", 10, 2, 0, 3, 1, 1, "a<b",
         {"IDS_HINT_REWARD_CAMP 2", "IDS_HINT_REWARD_WEEKONE 1 IDS_HINT_REWARD_CAMP 2", "a<b"}},
        {"week range", 10, 2, 0, 3, 9, 2, "",
         {"IDS_HINT_REWARD_CAMP 2", "IDS_HINT_REWARD_WEEKRANGE 9 2 IDS_HINT_REWARD_CAMP 2"}},
        {"unknown award", 42, 2, 0, 9, 1, 1, "", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh zeroed record per case keeps one case's item, condition or info text from
        // leaking into the next.
        RouletteRewardTemplate reward = guitest::Zeroed<RouletteRewardTemplate>();
        reward.nAwardType = c.awardType;
        reward.nAwardCount = c.count;
        reward.nAwardItemId = c.item;
        reward.nRewardConditionType = c.condition;
        reward.nConditionParam1 = c.first;
        reward.nConditionParam2 = c.second;
        tiplines::SetText(reward.szRewardInfo, c.info);
        EXPECT_EQ(RewardLines(reward), c.lines);
    }
    EXPECT_EQ(tips::CreateRewardTip(nullptr), nullptr);
    // The reward slots reach it through the hook bound at load.
    BindTipHooks();
    // Count and condition stay zero here, so the expected tip is a single line with the amount 0:
    // a zero count does not suppress the award line.
    RouletteRewardTemplate reward = guitest::Zeroed<RouletteRewardTemplate>();
    reward.nAwardType = 2;
    IHUDTips* hooked = CreateRewardTip(static_cast<const void*>(&reward));
    // The hook returns the interface type. This assertion ends the test on a wrong type, which is
    // what makes the static_cast below valid.
    ASSERT_NE(dynamic_cast<CHUDRichTips*>(hooked), nullptr);
    EXPECT_EQ(TipTexts(static_cast<CHUDRichTips*>(hooked)), (std::vector<std::string>{"IDS_HINT_REWARD_EXP 0"}));
    CObjectBankMgr::GetInstance()->DestroyTips(hooked);
}

// A tip has two lines, the quest title and the objective. State 0 shows current over required
// count, state 1 adds the completed tag and state 2 the failed tag.
TEST_F(RewardTipsTest, QuestObjectivesShowCountsAndStates)
{
    QuestData data = guitest::Zeroed<QuestData>();
    tiplines::SetText(data.szTitle, "Wolves");
    tiplines::SetText(data.szCheckDesc1, "Hunt");
    data.iCheckCount1 = 10;
    tiplines::SetText(data.szCheckDesc2, "Gather");
    data.iCheckCount2 = 4;
    tiplines::SetText(data.szCheckDesc6, "Talk");
    QuestEntry quest;
    quest.nQuestId = 9;
    quest.pQuestData = &data;
    // {kind, -, current, state} of objectives 1, 2 and 6.
    quest.stChecks[0] = {2, 0, 3, 0};
    // The state decides, not the numbers: 2 of 4 are gathered, yet state 1 shows the objective as
    // complete.
    quest.stChecks[1] = {1, 0, 2, 1};
    quest.stChecks[5] = {3, 0, 0, 2};
    // The stored copy still points at the local data record, so that record must live until the
    // last tip is built.
    m_Quests.m_Quests.push_back(quest);
    const struct {
        uint32_t questId;
        // Counted from zero, so objective 6 is index 5. The values 6 and -1 test both ends of the
        // range.
        int32_t index;
        const char* line; // null: no tip
    } cases[] = {
        {9, 0, "Hunt(3/10)"},
        {9, 1, "Gather[IDS_DLG_MISSION_COMPLETE]"}, // gathering: no count
        {9, 5, "Talk[IDS_DLG_MISSION_FAILED]"},     // no count to reach
        {9, 2, nullptr},                            // kind 0
        {9, 6, nullptr},
        {9, -1, nullptr},
        {8, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        CHUDRichTips* tips = tips::CreateQuestObjectiveTip(c.questId, c.index);
        if (!c.line) {
            EXPECT_EQ(tips, nullptr);
            continue;
        }
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(TipTexts(tips), (std::vector<std::string>{"Wolves", c.line}));
        CObjectBankMgr::GetInstance()->DestroyTips(tips);
    }
}

TEST_F(RewardTipsTest, TheNobleTierOfTheLevelIsGreen)
{
    EXPECT_EQ(tips::CreateNobleTierTip(-1), nullptr);
    const struct {
        int32_t level;
        int green; // tier line 0..2
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {9, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CHUDRichTips* tips = tips::CreateNobleTierTip(c.level);
        ASSERT_NE(tips, nullptr);
        const auto lines = ReadTipLines(tips);
        // Must stop the test on a wrong count, since the loop below indexes three lines.
        ASSERT_EQ(lines.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[size_t(i)].colour, i == c.green ? 0xFF00FF00u : 0xFFFFFFFFu) << i;
        CObjectBankMgr::GetInstance()->DestroyTips(tips);
    }
}

// The preferred money is shown if it covers the price, otherwise the other kind if that does. When
// neither covers it, the preferred kind is shown in the colour for unpaid prices.
TEST_F(RewardTipsTest, ThePriceShowsTheMoneyThatPays)
{
    g_pCurrencyManageSpec = &m_Purse;
    // Starts with old content to show that a price of 0 empties the string and doesn't just leave
    // it alone.
    std::string out = "old";
    BuildPriceText(out, 0, "IDS_PRICE");
    EXPECT_EQ(out, "");
    BuildPriceText(out, 5, nullptr);
    EXPECT_EQ(out, "");

    std::string silver;
    std::string tickets;
    WStringToMultiByte(FormatMoney(150, false, CURRENCY_SILVER), silver, true);
    WStringToMultiByte(FormatMoney(150, false, CURRENCY_SILVERTICKET), tickets, true);
    // "0x", eight digits and the terminator take 11 bytes, so 16 is enough for each colour.
    char label[16];
    char covered[16];
    char short_[16];
    // The label keeps the paid colour even when the price itself is shown as not covered.
    std::snprintf(label, sizeof(label), "0x%08x", GetMoneyTextColor(true));
    std::snprintf(covered, sizeof(covered), "0x%08x", GetMoneyTextColor(true));
    std::snprintf(short_, sizeof(short_), "0x%08x", GetMoneyTextColor(false));
    const struct {
        const char* name;
        uint64_t silver, tickets;
        uint8_t preferTickets;
        bool showTickets, paid;
    } cases[] = {
        {"silver pays", 200, 0, 0, false, true},
        {"only tickets pay", 0, 200, 0, true, true},
        {"both pay", 200, 200, 0, false, true},
        {"neither pays", 10, 10, 0, false, false},
        {"tickets preferred, both pay", 200, 200, 1, true, true},
        {"tickets preferred, only silver pays", 200, 0, 1, false, true},
        {"tickets preferred, neither pays", 10, 10, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Purse.m_Purse.nSilver = c.silver;
        m_Purse.m_Purse.nSilverTicket = c.tickets;
        m_Purse.m_Coins[1] = c.preferTickets;
        BuildPriceText(out, 150, "IDS_PRICE");
        // The uneven spaces in "color = " and "fontstyle= " are part of the expected bytes, so
        // tidying them here breaks the comparison.
        const std::string expected =
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph><String color = \"") + label +
            "\" fontstyle= \"10005\">IDS_PRICE</String><String color = \"" + (c.paid ? covered : short_) +
            "\" fontstyle= \"10005\">" + (c.showTickets ? tickets : silver) + "</String></Paragraph></Content>";
        EXPECT_EQ(out, expected);
    }
}

} // namespace
