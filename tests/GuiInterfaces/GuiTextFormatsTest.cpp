// Names, number words, money and cost texts, the money checks and the vendor
// settings, against a string table whose texts show which key was used.
#include "GuiTestSupport.h"

#include <filesystem>
#include <fstream>

#include "CurrencyManageSpec.h"
#include "GuiTextFormats.h"
#include "HonorSpec.h"
#include "ServerObjectMgr.h"
#include "kyvwin.h"

namespace {

// Checks money, cost, number and name texts, the balance checks that go with them, and the web
// pages and settings read from ini files. Most tests are tables of inputs and expected results
// looped through one function. The fixture loads the string table below over the shared bed, and
// its made-up texts, such as the suffix "-st", show in the result which key was looked up.
// Balances come from two fakes and an honor spec that one test installs through globals, which
// TearDown clears. The last test writes real files beside the test executable and reads back the
// recorded shell requests.
const char kStrings[] = R"xml(<StringTable>
<String id="IDS_DLG_CURRENCY_UNIT_FROMAT_DING" data="%I64dD"/>
<String id="IDS_DLG_CURRENCY_UNIT_FROMAT_LIANG" data="%I64dL"/>
<String id="IDS_DLG_CURRENCY_UNIT_FROMAT_WEN" data="%I64dW"/>
<String id="IDS_DLG_CURRENCY_ZERO" data="zero"/>
<String id="IDS_DLG_CURRENCY_SCORE_ZERO" data="nil"/>
<String id="IDS_CURRENCY_POINT_SCORE" data="%I64dpt"/>
<String id="IDS_CURRENCY_UNKNOW" data="?"/>
<String id="IDS_CURRENCY_GOLD" data="-gold"/>
<String id="IDS_CURRENCY_GOLDTICKET" data="-gt"/>
<String id="IDS_CURRENCY_SILVER" data="-silver"/>
<String id="IDS_CURRENCY_SILVERTICKET" data="-st"/>
<String id="IDS_CURRENCY_GLORY" data="-glory"/>
<String id="IDS_CURRENCY_GUILD_C" data="-guild"/>
<String id="IDS_CURRENCY_GAMEPOINT" data="-gp"/>
<String id="IDS_CURRENCY_SCORE" data="-score"/>
<String id="IDS_CTS_ITEM" data="%dx%s"/>
<String id="IDS_UTLCURRENCY_CST_ITEM" data="%s*%d"/>
<String id="IDS_UTLCURRENCY_CST_GLORY" data="%d glory"/>
<String id="IDS_COST_LINE" data="costs %s"/>
<String id="IDS_NUM_0" data="zero "/><String id="IDS_NUM_1" data="one "/><String id="IDS_NUM_2" data="two "/>
<String id="IDS_NUM_3" data="three "/><String id="IDS_NUM_4" data="four "/><String id="IDS_NUM_5" data="five "/>
<String id="IDS_NUM_6" data="six "/><String id="IDS_NUM_7" data="seven "/><String id="IDS_NUM_8" data="eight "/>
<String id="IDS_NUM_9" data="nine "/><String id="IDS_NUM_TEN" data="ten "/><String id="IDS_NUM_HUNDRED" data="hundred "/>
<String id="IDS_NUM_THOUSAND" data="thousand "/><String id="IDS_NUM_TENTHOUSAND" data="myriad "/>
<String id="IDS_EMPTY" data="(none)"/>
<String id="IDS_ITEM_QUALITY9" data="q9"/>
<String id="IDS_GANG_TITLE_17" data="elder"/>
<String id="IDS_DLG_GANGBATTLE_WEEK_SATURDAY" data="Sat"/>
<String id="IDS_DLG_SHORTCUT_PKMODE_ALL" data="all"/>
<String id="IDS_DLG_CHARCREATE_FEMALE" data="F"/><String id="IDS_DLG_CHARCREATE_MALE" data="M"/>
<String id="IDS_PROFESSION_NAME_3" data="monk"/>
<String id="IDS_DLG_PROPERTY_REPUTATION_LEVEL_3" data="honoured"/>
<String id="IDS_URL_OFFICIAL" data="https://example.test/home"/>
<String id="IDS_URL_CHARGE" data="file:///etc/passwd"/>
</StringTable>)xml";

class CFakeCurrency final : public CCurrencyManageSpec {
public:
    // Handed out by address, so a test can change a balance after installing the fake and the next
    // call sees it.
    CharCurrencyBlock m_Block;
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

// The main player's record, when the test gives one.
class CPlayerRecord final : public CServerObjectMgr {
public:
    CHAR_DATA m_PlayerData{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_PlayerData; }
};

// Extends the shared bed with this string table and clears the three extra globals these tests may
// set; the base fixture clears only its own four.
class GuiTextFormatsTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        // Must come first: the base creates m_pBed, which the next line writes through.
        GuiTest::SetUp();
        m_pBed->WriteFile("HUD/FormatStrings.xml", kStrings);
        LoadStringTable("HUD\\FormatStrings.xml");
        // Done after the table is loaded, so that no text cached earlier can answer for the new
        // one.
        ResetGuiTextCaches();
    }
    void TearDown() override
    {
        ResetGuiTextCaches();
        // MoneyChecksAndPayment points these globals at locals of its own body, so they must not
        // stay set for the next test.
        g_pCurrencyManageSpec = nullptr;
        g_pHonorSpec = nullptr;
        g_pServerObjectMgr = nullptr;
        // Comes last because it destroys the bed.
        GuiTest::TearDown();
    }
};

// One D is 10000 and one L is 100, so 1234567 reads 123D45L67W. Without the all flag, units that
// are zero are dropped (1000000 gives 100D); with it all three are shown. Zero has a text of its
// own, and type 5 uses a different one from the rest. A negative amount leaves just the currency
// suffix. Types 6 and 7 have no suffix here, and type 5 gets one just for zero.
TEST_F(GuiTextFormatsTest, MoneyTexts)
{
    struct Case {
        int64_t amount;
        bool all;
        int32_t type;
        const char16_t* text;
    } cases[] = {
        {1234567, false, 3, u"123D45L67W-silver"},
        {1000000, false, 1, u"100D-gold"},
        {1000000, true, 1, u"100D0L0W-gold"},
        {5, true, 2, u"0D0L5W-gt"},
        {5, false, 4, u"5W-st"},
        {0, false, 1, u"zero-gold"},
        {0, false, 7, u"zero"},
        {0, false, 5, u"nil-score"},
        {7, false, 5, u"7pt"},
        {-1234567, true, 1, u"-gold"},
        {250, false, 6, u"2L50W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(FormatMoney(c.amount, c.all, c.type), c.text);
    }
}

// Padding starts below the first unit shown: 10000 becomes 1D00L00W, while 99 has no higher unit
// and stays 99W. Type 5 is not split into units, so 70001 stays whole.
TEST_F(GuiTextFormatsTest, PaddedMoneyTexts)
{
    struct Case {
        int64_t amount;
        int32_t type;
        const char16_t* text;
    } cases[] = {
        {10000, 1, u"1D00L00W-gold"},
        {99, 1, u"99W-gold"},
        {-300, 3, u"-silver"},
        {100, 3, u"1L00W-silver"},
        {123456, 4, u"12D34L56W-st"},
        {70001, 5, u"70001pt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(FormatMoneyPadded(c.amount, false, c.type), c.text);
    }
    // With a single unit there is nothing to pad, so both formatters must agree.
    EXPECT_EQ(FormatMoneyPadded(99, false, 1), FormatMoney(99, false, 1));
}

TEST_F(GuiTextFormatsTest, CostTexts)
{
    // Item 501 is the one template in the tables; 502 and 777 below stand for ids that are not
    // found, which must give an empty text.
    m_Data.AddItem(501, "Jade", 1);
    // Cost types are numbered apart from the money types above: score is 11 here but 5 for
    // FormatMoney, and 5 here is glory. Type 9 is an item, written as count and name. Types 0 and
    // 12 give an empty text, not an error.
    struct Case {
        int32_t type;
        int64_t amount;
        uint32_t item;
        const char16_t* plain;
        const char16_t* padded;
    } cases[] = {
        {1, 10000, 0, u"1D-gold", u"1D00L00W-gold"},
        {9, 3, 501, u"3xJade", u"3xJade"},
        {9, 3, 502, u"", u""},
        {9, 3, 0, u"", u""},
        {11, 40, 0, u"40pt-score", u"40pt-score"},
        {5, 12, 0, u"12-glory", u"12-glory"},
        {7, -2, 0, u"-2-guild", u"-2-guild"},
        {10, 8, 0, u"8-gp", u"8-gp"},
        {12, 8, 0, u"", u""},
        {0, 8, 0, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FormatCost(c.type, c.amount, c.item), c.plain);
        EXPECT_EQ(FormatCostPadded(c.type, c.amount, c.item), c.padded);
    }
    // The third money type goes through the unpadded form, 150 becoming 1L50W, before it is put
    // into the named text.
    EXPECT_EQ(FormatCostInText("IDS_COST_LINE", 3, 150), u"costs 1L50W-silver");

    // The second field is the type, the third the amount and the fourth the item. Records number
    // their types differently again: an item is 8 and glory is 7, where FormatCost has 9 and 5.
    // The item text also puts the name before the count.
    const CostEntry records[] = {{0, 3, 150, 0}, {0, 8, 4, 501}, {0, 8, 4, 777}, {0, 7, 30, 0}, {0, 11, 1, 0},
                                 {0, 0, 1, 0}};
    const char* utf8[] = {"1L50W-silver", "Jade*4", "", "30 glory", "", ""};
    for (size_t i = 0; i < std::size(records); ++i)
        EXPECT_EQ(FormatCostRecordUtf8(&records[i]), utf8[i]) << i;
    EXPECT_EQ(FormatCostRecordUtf8(nullptr), "");
    EXPECT_EQ(GetCurrencyNameUtf8(10), "-gp");
    EXPECT_EQ(GetCurrencyNameUtf8(5), "");
}

// Words exist for 0 to 99999; outside that the text is empty. A plain ten has no "one" before it
// (15 is "ten five"), but after a higher digit it does (110 is "one hundred one ten"). A gap
// between digits is read as a single zero, as in 1001, and trailing zeros are silent, as in 20000.
TEST_F(GuiTextFormatsTest, NumberWords)
{
    struct Case {
        int32_t n;
        const char16_t* words;
    } cases[] = {
        {100000, u""},
        {-1, u""},
        {0, u"zero "},
        {10, u"ten "},
        {15, u"ten five "},
        {110, u"one hundred one ten "},
        {210, u"two hundred one ten "},
        {1001, u"one thousand zero one "},
        {1010, u"one thousand zero one ten "},
        {20000, u"two myriad "},
        {99999, u"nine myriad nine thousand nine hundred nine ten nine "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(NumberToWords(c.n), c.words);
    }
}

// Each getter is tried with a known value and mostly with one just outside its range. The fallback
// differs: gang titles, weekdays and currencies give an empty text, an unknown quality gives the
// IDS_EMPTY text, and an unknown PK mode gives a fixed literal.
TEST_F(GuiTextFormatsTest, NamesFromTheStringTable)
{
    EXPECT_EQ(GetGangTitleName(17), u"elder");
    EXPECT_EQ(GetGangTitleName(18), u"");
    EXPECT_EQ(GetGangTitleName(uint32_t(-1)), u"");
    EXPECT_EQ(GetPkModeName(3), u"all");
    EXPECT_EQ(GetPkModeName(4), u"PKMODE UNKOWN");
    EXPECT_EQ(GetPkModeName(-1), u"PKMODE UNKOWN");
    EXPECT_EQ(GetItemQualityName(9), u"q9");
    EXPECT_EQ(GetItemQualityName(10), u"(none)");
    EXPECT_EQ(GetWeekdayName(6), u"Sat");
    EXPECT_EQ(GetWeekdayName(7), u"");
    EXPECT_EQ(GetSexName(2), u"F");
    EXPECT_EQ(GetSexName(0), u"M");
    EXPECT_EQ(GetProfessionName(3), u"monk");
    EXPECT_EQ(GetCurrencyName(12), u"");
    EXPECT_EQ(GetCurrencyIconStyle(4), 1143);
    EXPECT_EQ(GetCurrencyIconStyle(11), 1000442);
    EXPECT_EQ(GetCurrencyIconStyle(5), 0);
    // 3 * 10000 + 20 * 100 + 5, the reverse of the split FormatMoney makes.
    EXPECT_EQ(ComposeMoney(3, 20, 5), 32005);

    RenownTemplate renown = guitest::Zeroed<RenownTemplate>();
    const int32_t limits[] = {10, 20, 30, 40, 50, 60, 70, 80};
    // Fills eight limits in one copy starting at iUpLimit1, which relies on them lying one after
    // another in the record.
    std::memcpy(&renown.iUpLimit1, limits, sizeof(limits));
    // Each limit is the inclusive top of its level: 10 is still level 0 and 11 is level 1. A value
    // above the last limit, such as 81, falls back to 0.
    const std::pair<int32_t, int32_t> levels[] = {{-5, 0}, {10, 0}, {11, 1}, {30, 2}, {80, 7}, {81, 0}};
    for (const auto& [value, index] : levels)
        EXPECT_EQ(GetReputationLevelIndex(renown, value), index) << value;
    // 25 lies in index 2, and the key is numbered from one, so the text comes from
    // IDS_DLG_PROPERTY_REPUTATION_LEVEL_3.
    EXPECT_EQ(GetReputationLevelName(renown, 25), u"honoured");
}

TEST_F(GuiTextFormatsTest, MoneyChecksAndPayment)
{
    // Has to run before the fake is installed: with no spec even an amount of zero is not
    // affordable.
    EXPECT_FALSE(HasEnoughGold(0)) << "no currency spec";
    CFakeCurrency currency;
    currency.m_Block.nGold = 100;
    currency.m_Block.nGoldTicket = 500;
    currency.m_Block.nSilver = 0;
    currency.m_Block.nSilverTicket = 70;
    g_pCurrencyManageSpec = &currency;
    CHonorSpec honor;
    honor.m_Glory.nHonorUsable = 40;
    g_pHonorSpec = &honor;
    CPlayerRecord objects;
    // The offsets are in bytes and the record is addressed by 32-bit words, hence the division by
    // 4. The negative value lets the cases below show that guild contribution is compared as
    // signed: -3 covers -3 but not -2.
    objects.m_PlayerData.SetWordAt(204 / 4, uint32_t(-3)); // guild contribution
    objects.m_PlayerData.SetWordAt(668 / 4, 9);            // score
    g_pServerObjectMgr = &objects;

    // Types follow FormatCost's numbering: 5 is glory, 7 guild contribution and 11 score. Types 0,
    // 6 and 10 are refused even for an amount of zero.
    struct Case {
        int32_t type, amount;
        bool enough;
    } cases[] = {
        {1, 100, true},  {1, 101, false}, {2, 500, true},   {2, 501, false}, {3, 1, false},  {4, 70, true},
        {4, -1, false}, // sign-extended: more than any balance
        {5, 40, true},   {5, 41, false},  {5, -1, false},   {7, -3, true},   {7, -2, false}, {8, 0, true},
        {11, 9, true},   {11, 10, false}, {6, 0, false},    {10, 0, false},  {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasEnoughCurrency(c.type, c.amount), c.enough) << c.type << " / " << c.amount;
    EXPECT_EQ(GetPlayerScore(), 9u);

    // These use the record numbering, so 7 is glory (40 held, 41 asked) and 10 is guild
    // contribution, while 11 is refused even at zero.
    const CostEntry costs[] = {{0, 1, 100, 0}, {0, 7, 41, 0}, {0, 10, -3, 0}, {0, 11, 0, 0}};
    const bool costEnough[] = {true, false, true, false};
    for (size_t i = 0; i < std::size(costs); ++i)
        EXPECT_EQ(HasEnoughCost(&costs[i]), costEnough[i]) << i;
    EXPECT_FALSE(HasEnoughCost(nullptr));

    // The first byte bears on the gold pair. With it clear, a type 2 price of 100 is charged to
    // gold (1), and 300, more than the 100 gold held, falls to the ticket (2). With it set, the
    // ticket is taken for 100 as well. The second byte leaves that choice alone. A result of 0
    // means nothing can pay.
    const uint8_t none[2] = {0, 0}, goldFirst[2] = {1, 0}, silverFirst[2] = {0, 1};
    struct Pay {
        int64_t amount;
        int32_t type;
        const uint8_t* prefer;
        int32_t charged;
    } pays[] = {
        {100, 1, none, 1}, {101, 1, none, 0},      {100, 2, none, 1},       {100, 2, goldFirst, 2},
        {300, 2, none, 2}, {600, 2, goldFirst, 0}, {60, 4, none, 4},        {60, 4, silverFirst, 4},
        {0, 3, none, 3},   {10, 9, none, 0},       {100, 2, silverFirst, 1},
    };
    for (const Pay& p : pays)
        EXPECT_EQ(ChoosePayCurrency(p.amount, p.type, currency.m_Block, p.prefer), p.charged)
            << p.amount << " / " << p.type;
}

TEST_F(GuiTextFormatsTest, VendorPagesOpenOnlyWebAddresses)
{
    char exe[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, exe, sizeof(exe));
    ASSERT_GT(length, 0u);
    // The ini files are looked for beside the running executable, not in the bed's folder, so the
    // test writes them there and must remove them itself.
    const std::filesystem::path folder = std::filesystem::path(std::string(exe, length)).parent_path();
    const std::filesystem::path useFile = folder / "UseVendorCfg.ini", setFile = folder / "OperatorSet.ini";
    struct Case {
        const char* name;
        const char* use;        // UseVendorCfg.ini, null for none
        const char* operatorSet; // OperatorSet.ini
        void (*open)();
        const char* opened; // null: nothing opened
    } cases[] = {
        {"vendor on, empty value: the string table's page", "[VendorSet]\nUseVendorCfg=1\n",
         "[VendorSetting]\nOfficial=\n", OpenOfficialPage, "https://example.test/home"},
        {"vendor on: its page", "[VendorSet]\nUseVendorCfg=1\n", "[VendorSetting]\nOfficial=HTTP://vendor.test/\n",
         OpenOfficialPage, "HTTP://vendor.test/"},
        {"vendor off: the string table's page", nullptr, "[VendorSetting]\nOfficial=http://vendor.test/\n",
         OpenOfficialPage, "https://example.test/home"},
        {"a vendor program is refused", "[VendorSet]\nUseVendorCfg=1\n", "[VendorSetting]\nChargeUrl=C:\\x.exe\n",
         OpenChargePage, nullptr},
        {"a string-table file is refused", nullptr, "", OpenChargePage, nullptr},
        {"account centre reads the charge key", "[VendorSet]\nUseVendorCfg=1\n",
         "[VendorSetting]\nChargeUrl=https://pay.test/\n", OpenAccountCenterPage, "https://pay.test/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file left by the previous case would otherwise keep the vendor settings switched on
        // when c.use is null.
        std::filesystem::remove(useFile);
        if (c.use)
            std::ofstream(useFile) << c.use;
        // Opening truncates the old contents, and the temporary stream closes at the end of the
        // statement, so the text is on disk before c.open() reads it.
        std::ofstream(setFile) << c.operatorSet;
        // Requests accumulate, so the count below is right for one case only after a clear.
        KyvShellRequestsClear();
        c.open();
        KyvShellRequest request;
        if (c.opened) {
            ASSERT_EQ(KyvShellRequestCount(), 1u);
            ASSERT_TRUE(KyvShellRequestAt(0, &request));
            EXPECT_EQ(request.operation, "open");
            EXPECT_EQ(request.file, c.opened);
        } else {
            EXPECT_EQ(KyvShellRequestCount(), 0u);
        }
    }
    // UseVendorCfg.ini from the last case is still there with its switch on, which the gold rate
    // check needs; reordering the cases could break it.
    std::ofstream(setFile) << "[Game_Camera_Param]\nMaxDist=35\n[VendorSetting]\nUseCstmGoldRateFMT=1\n";
    EXPECT_EQ(GetCameraParam("MaxDist", 20), 35);
    // The key is absent, so the caller's default comes back.
    EXPECT_EQ(GetCameraParam("MinDist", 2), 2);
    EXPECT_TRUE(UseCustomGoldRateFormat());
    std::filesystem::remove(useFile);
    // The setting is still 1 in OperatorSet.ini; without the switch file it no longer counts. The
    // answer changes with no cache reset, so the files must be read anew on each call.
    EXPECT_FALSE(UseCustomGoldRateFormat());
    std::filesystem::remove(setFile);
    KyvShellRequestsClear();
}

} // namespace
