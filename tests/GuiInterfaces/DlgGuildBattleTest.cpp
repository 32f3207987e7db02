// The guild battle window, its scoreboard and the enemy gang choice on their
// layouts, with the chat windows made: the declaration's days and hours in
// a pinned time zone, the bail checks, the declaration request, the start
// announcements, the scoreboard's visibility and scores, and the choice
// dialog's web query against a local server.
#include "ChatTestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include <DataRecords.h>

#include "../net/CatalogueTestSupport.h"
#include "DialogFactory.h"
#include "KyvCodePage.h"
#include "DlgGangBattleChoose.h"
#include "DlgGangBattleScoreboard.h"
#include "DlgGuildBattle.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "MessageQueue.h"
#include "NetSession.h"
#include "PnlGangBattleItem.h"
#include "SaleAgentSpec.h"
#include "SpecDispatcher.h"
#include "TKyvMessageBox.h"

namespace {

using chattest::ChatTest;

// The player's gang and its opponent. SetUp puts 40 into the guild record, so a battle or
// declaration naming 40 concerns the player's own side.
constexpr uint32_t kGuildBattleOwnGang = 40;
constexpr uint32_t kGuildBattleEnemyGang = 41;
// Friday 17 November 2023, 00:00 UTC, and the Sunday that began its week.
constexpr int64_t kGuildBattleFriday = 1700179200;
// Day n of this week, with Sunday as 0, begins n * 86400 seconds later. Saturday 20:00 is
// therefore 6 * 86400 + 20 * 3600 = 590400 seconds on.
constexpr int64_t kGuildBattleWeekStart = kGuildBattleFriday - 5 * 86400;

// Stands in for the game's data tables once the chat windows exist. Battle modes come from a map
// the tests can edit, channel lookups go on to the chat fixture's tables so the chat keeps
// working, and message records are made on demand while their ids are noted.
class CGuildBattleTables final : public CDataTemplate {
public:
    explicit CGuildBattleTables(const CDataTemplate& chat) : m_Chat(chat) {}
    const CDataTemplate& m_Chat;
    std::map<int32_t, GuildBattleTemplate> m_Modes;
    // Mutable, like the records below, because the lookup that fills them is const in the
    // interface.
    mutable std::vector<uint32_t> m_Messages;
    // A map keeps its nodes in place, so a record pointer handed out earlier stays valid when
    // other ids are added. Asking for the same id again rewrites that record with the same
    // content.
    mutable std::map<uint32_t, Error> m_Errors;

    const GuildBattleTemplate* GetGuildBattleTemplate(int32_t id) const override
    {
        // An unknown mode gives null. The declaration test erases mode 1 to bring the window to
        // that case.
        auto it = m_Modes.find(id);
        return it == m_Modes.end() ? nullptr : &it->second;
    }
    const ChannelTemplate* GetChannelTemplate(uint32_t channel) const override
    {
        return m_Chat.GetChannelTemplate(channel);
    }
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // Every lookup is logged in order, repeats included. The tests compare these ids instead
        // of the displayed text, so code that looks a message up without showing it would count as
        // well.
        m_Messages.push_back(id);
        Error& record = m_Errors[id];
        // Fields not set below read as zero. The text is "#" and the id, such as "#14614", while
        // 14630 becomes "#bail %s": the doubled percent sign leaves a placeholder for the caller
        // to fill with the money.
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.iID = id;
        // The bail message names the money it misses.
        std::snprintf(record.szChinese, sizeof(record.szChinese), id == 14630 ? "#bail %%s" : "#%u", id);
        return &record;
    }
    // The two target scores are the same for every mode but differ between the sides, 500 for the
    // attacker and 400 for the defender, so a scoreboard that swapped them would be noticed. The
    // name is cut one byte short of its field, and the cleared last byte ends the string.
    void AddMode(int32_t id, const char* name, uint32_t bankroll, uint32_t boom)
    {
        GuildBattleTemplate mode;
        std::memset(static_cast<void*>(&mode), 0, sizeof(mode));
        mode.nBattleModeId = id;
        std::strncpy(mode.szBattleModeName, name, sizeof(mode.szBattleModeName) - 1);
        mode.nInitiateBailBankroll = bankroll;
        mode.nInitiateBailBoom = boom;
        mode.nAttackerInitScore = 500;
        mode.nDefenderInitScore = 400;
        m_Modes[id] = mode;
    }
};

// The player's gang as the windows see it. Clearing m_bHasGuild makes the guild record null, and
// the player holds exactly the one post in m_nPost, so 0 takes the rank away.
class CGuildBattleGang final : public CGangSpec {
public:
    GuildDataEntry m_Guild{};
    bool m_bHasGuild = true;
    uint32_t m_nPost = 1;
    const GuildDataEntry* GetGuildInfo() override { return m_bHasGuild ? &m_Guild : nullptr; }
    bool IsPlayerGuildPost(uint32_t post) override { return m_nPost == post; }
};

// A battle spec whose list, score and busy days are set by hand. Changing them raises no notice: a
// test must send the matching event or run a frame before the windows can follow.
class CGuildBattleBattles final : public CGuildBattleSpec {
public:
    std::vector<GuildBattleInfoEntry> m_List;
    // Weekdays count from Sunday as 0, so 6 is Saturday.
    std::vector<uint32_t> m_BusyWeekdays;
    GuildBattleScore m_Score;
    int32_t m_nCleared = 0;
    const std::vector<GuildBattleInfoEntry>& GetBattleList() override { return m_List; }
    const GuildBattleScore& GetBattleInfo() override { return m_Score; }
    // Empties the list and counts the call, which lets the login test see that the window asked
    // for the reset exactly once. The score stays as it was.
    void ClearBattleInfo() override
    {
        m_List.clear();
        ++m_nCleared;
    }
    bool HasBattleOnWeekday(uint32_t weekday) override
    {
        return std::find(m_BusyWeekdays.begin(), m_BusyWeekdays.end(), weekday) != m_BusyWeekdays.end();
    }
    // Adds a battle the player's gang requested and the enemy defends, so the player attacks. The
    // request time is left at its default, and the mode is 1, whose targets the scoreboard test
    // expects.
    void Add(uint32_t state, int64_t battleTime)
    {
        GuildBattleInfoEntry entry;
        entry.stBattle = {.nRequesterId = kGuildBattleOwnGang,
                          .nTargetId = kGuildBattleEnemyGang,
                          .nBattleTime = uint32_t(battleTime),
                          .nMode = 1,
                          .nDefenderId = kGuildBattleEnemyGang,
                          .nState = state};
        entry.strText = "Iron Wolves";
        m_List.push_back(entry);
    }
};

// Gives the choice dialog the base address of its query. The returned pointer is into m_Base, so
// the tests set the base before a query starts and leave it alone while one runs.
class CGuildBattleWeb final : public CSaleAgentSpec {
public:
    std::string m_Base;
    const char* GetUrlAddress() override { return m_Base.c_str(); }
};

// Raises a control's event as the toolkit does.
void GuildBattleFire(CHUDWindow* window, int32_t eventId)
{
    window->RaiseEvent(eventId, [window, eventId] { return CHUDMessage(eventId, window, window->GetID()); });
}

// Builds the three windows on the world screen over the fake tables and specs, with the server
// clock at a Wednesday noon and the process in UTC. The tests then change the fakes or the clock,
// raise an event or run a frame, and look at the controls, the chat lines and the recorded
// messages.
class DlgGuildBattleTest : public ChatTest {
protected:
    void SetUp() override
    {
        // The old zone is copied before setenv, which may invalidate the pointer getenv returned.
        // The zone is pinned before the base set-up, so the windows never see the machine's own:
        // otherwise the hours offered and the battle time sent would differ from one machine to
        // another.
        if (const char* zone = std::getenv("TZ"))
            m_SavedZone = zone;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        ChatTest::SetUp();
        for (const char* layout : {"DlgGangBattle.xml", "DlgGangBattle_Item.xml", "DlgGangBattle_Choose.xml",
                                   "DlgGangBattle_Scoreboard.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with windows that were never loaded.
        ASSERT_TRUE(MakeChatWindows());
        // The fakes are put in place before the dialogs load, so anything loading looks up already
        // comes from them.
        g_pDataTemplate = &m_Tables;
        m_Tables.AddMode(1, "Flag", 10000, 50);
        m_Tables.AddMode(2, "Siege", 20000, 80);
        m_Gang.m_Guild.nGuildId = kGuildBattleOwnGang;
        // Enough for the bail of either mode, 10000 and 20000, so a declaration fails on funds
        // just where a test lowers this.
        m_Gang.m_Guild.nFund = 100000;
        g_pGangSpec = &m_Gang;
        g_pGuildBattleSpec = &m_Battles;
        g_pSaleAgentSpec = &m_Web;
        SetNow(kGuildBattleFriday - 2 * 86400 + 12 * 3600); // Wednesday noon
        CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
        m_pChoose = LoadUi<DlgGangBattleChoose>("DlgGangBattle_Choose.xml", world);
        m_pBoard = LoadUi<DlgGangBattleScoreboard>("DlgGangBattle_Scoreboard.xml", world);
        m_pBattle = LoadUi<DlgGuildBattle>("DlgGangBattle.xml", world);
        ASSERT_NE(m_pChoose, nullptr);
        ASSERT_NE(m_pBoard, nullptr);
        ASSERT_NE(m_pBattle, nullptr);
        // Drops whatever the set-up sent, so the tests count their own requests alone.
        ClearSent();
    }
    void TearDown() override
    {
        // Open boxes are closed while the specs they may still ask are in place. The pointers to
        // the fixture's members are cleared after that, before those members are destroyed.
        CloseKyvBoxes(kScreenWorld);
        g_pGangSpec = nullptr;
        g_pGuildBattleSpec = nullptr;
        g_pSaleAgentSpec = nullptr;
        ChatTest::TearDown();
        // A zone that was unset before is unset again instead of being left empty, since the C
        // library may treat the two differently. The tzset call makes it read the restored value.
        if (m_SavedZone)
            ::setenv("TZ", m_SavedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // The server clock counts milliseconds. The Friday becomes 1700179200000, which needs 64 bits.
    void SetNow(int64_t seconds) { m_SystemInfo.m_ServerMs = uint64_t(seconds) * 1000; }
    // Swapping with an empty vector returns the ids and clears the log in one step. Called with
    // its result ignored, it drops what earlier steps logged.
    std::vector<uint32_t> TakeMessages()
    {
        std::vector<uint32_t> shown;
        shown.swap(m_Tables.m_Messages);
        return shown;
    }
    // The chat's bottom view lines, oldest first.
    std::vector<std::u16string> ChatLines() const
    {
        // A chat line is one paragraph but may be split into several elements, so their texts are
        // joined. Without that, a search for a phrase running across two elements would miss it.
        std::vector<std::u16string> lines;
        for (CHUDRichLabelParagraph* paragraph : m_pBottom->GetLabel()->GetParagraphs()) {
            std::u16string line;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                line += element->GetText();
            lines.push_back(line);
        }
        return lines;
    }
    // Counts lines that contain the text, not occurrences: a line holding it twice adds one. An
    // empty text would match every line, so a string that failed to load would give a misleading
    // count.
    size_t CountChatLines(const std::u16string& text) const
    {
        size_t count = 0;
        for (const std::u16string& line : ChatLines())
            count += line.find(text) != std::u16string::npos ? 1 : 0;
        return count;
    }
    // The button is checked before its event is raised, so a handler that reads the checked state
    // finds the new choice.
    static void Choose(CHUDRadioButton* radio)
    {
        radio->SetCheck(1);
        GuildBattleFire(radio, 109);
    }
    // Enemy 41, Saturday 20:00, mode 1 and the player's own side.
    void Declare()
    {
        // The order matters: an opened window keeps its hours disabled until a day is chosen, so
        // the day comes before the hour. Mode button 0 stands for mode 1, and side button 1 for
        // the player's gang.
        m_pBattle->Show(true);
        m_pBattle->SetEnemyGang(u"Iron Wolves", kGuildBattleEnemyGang);
        Choose(m_pBattle->GetDayRadio(1));
        Choose(m_pBattle->GetTimeRadio(1));
        Choose(m_pBattle->GetModeRadio(0));
        Choose(m_pBattle->GetSideRadio(1));
    }
    // The declarations sent: action, target, time, mode, side, send flags.
    std::vector<std::array<uint32_t, 6>> Declarations() const
    {
        // Decodes the recorded requests in the order they were written. The fields carry no tags,
        // so a changed width or order in the sender must be followed here: the action takes 8
        // bits, the mode 16 and the others 32 each.
        std::vector<std::array<uint32_t, 6>> sent;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            // Other requests of the same group are passed over, so a test may cause them without
            // disturbing its count of declarations.
            if (read.U32() != INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION)
                continue;
            std::array<uint32_t, 6> d{};
            d[0] = uint32_t(read.Bits(8));
            d[1] = read.U32();
            d[2] = read.U32();
            d[3] = uint32_t(read.Bits(16));
            d[4] = read.U32();
            d[5] = m.m_Flags;
            // Nothing may be left over, so a field added at the end of the request fails here
            // instead of going unnoticed.
            EXPECT_EQ(read.Remaining(), 0u);
            sent.push_back(d);
        }
        return sent;
    }

    std::optional<std::string> m_SavedZone;
    // Keeps a reference to the base fixture's data. Base members are built before these and
    // destroyed after them, so the reference holds for the table's whole life.
    CGuildBattleTables m_Tables{m_ChatData};
    CGuildBattleGang m_Gang;
    CGuildBattleBattles m_Battles;
    CGuildBattleWeb m_Web;
    // Plain pointers to windows that live on the world screen. Removing one from the screen with
    // destruction leaves its pointer here dangling.
    DlgGuildBattle* m_pBattle = nullptr;
    DlgGangBattleChoose* m_pChoose = nullptr;
    DlgGangBattleScoreboard* m_pBoard = nullptr;
};

// Takes one control at a time out of a layout and expects the load to give null. The battle window
// also names the failure on the console, while the other two windows fail quietly.
TEST_F(DlgGuildBattleTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgGuildBattle, m_pBattle);
    EXPECT_FALSE(m_pBattle->IsVisible());
    for (const char* control : {"DlgGangBattle_LblTitleEnemy", "DlgGangBattle_RadDay_2", "DlgGangBattle_RadSide_1",
                                "DlgGangBattle_Lstv", "DlgGangBattle_BtnChooseGang"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgGangBattle.xml", control));
        // Cleared in every round, so a line found afterwards belongs to this load and not to the
        // control before it.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgGuildBattle>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_p"));
        EXPECT_TRUE(ConsoleHas(", File DlgGuildBattle, Line "));
    }
    // The scoreboard and the choice fail without a line.
    const struct {
        const char* layout;
        const char* control;
    } silent[] = {{"DlgGangBattle_Scoreboard.xml", "DlgActivityTrack_Btn"},
                  {"DlgGangBattle_Scoreboard.xml", "DlgGangBattle_Scoreboard_Lbl_1"},
                  {"DlgGangBattle_Choose.xml", "DlgGangBattle_Choose_Lst"}};
    for (const auto& c : silent) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        if (std::strcmp(c.layout, "DlgGangBattle_Choose.xml") == 0)
            EXPECT_EQ(LoadWorld<DlgGangBattleChoose>("Broken.xml"), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgGangBattleScoreboard>("Broken.xml"), nullptr);
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

TEST_F(DlgGuildBattleTest, DaysAndHoursFollowTheServerWeek)
{
    // Each case sets the clock and the weekdays already taken, then states which of the three days
    // may be chosen. A day is off once it has begun or passed, or when a battle is already set on
    // that weekday: on Saturday at 10:00 just Sunday is left.
    const struct {
        const char* what;
        int64_t now;
        std::vector<uint32_t> busy;
        bool friday, saturday, sunday;
    } cases[] = {
        {"Wednesday", kGuildBattleFriday - 2 * 86400 + 12 * 3600, {}, true, true, true},
        {"Friday morning: Friday is off as written", kGuildBattleFriday + 9 * 3600, {}, false, true, true},
        {"Saturday", kGuildBattleFriday + 86400 + 10 * 3600, {}, false, false, true},
        {"a battle already set on a Saturday", kGuildBattleFriday - 2 * 86400, {6}, true, false, true},
        {"and one on a Sunday", kGuildBattleFriday - 2 * 86400, {0}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetNow(c.now);
        m_Battles.m_BusyWeekdays = c.busy;
        // Hidden and shown again so that the window opens anew under this case's clock and busy
        // days, rather than keeping the state of the previous case.
        m_pBattle->Show(false);
        m_pBattle->Show(true);
        EXPECT_EQ(m_pBattle->GetDayRadio(0)->IsEnable(), c.friday);
        EXPECT_EQ(m_pBattle->GetDayRadio(1)->IsEnable(), c.saturday);
        EXPECT_EQ(m_pBattle->GetDayRadio(2)->IsEnable(), c.sunday);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(m_pBattle->GetTimeRadio(i)->IsEnable());
        EXPECT_FALSE(m_pBattle->GetOkButton()->IsEnable());
    }
    // Friday at 19:30: a direct choice of Friday leaves 20 and 21 o'clock.
    SetNow(kGuildBattleFriday + 19 * 3600 + 1800);
    // The first hour is checked beforehand to show that the handler also unchecks an hour it turns
    // off. Otherwise a disabled but still checked button could go on counting as the choice.
    // Friday itself is off on that day, hence the direct call to the handler.
    m_pBattle->GetTimeRadio(0)->SetCheck(1);
    m_pBattle->GetDayRadio(0)->SetCheck(1);
    m_pBattle->OnDayChosen();
    EXPECT_FALSE(m_pBattle->GetTimeRadio(0)->IsEnable());
    EXPECT_TRUE(m_pBattle->GetTimeRadio(1)->IsEnable());
    EXPECT_TRUE(m_pBattle->GetTimeRadio(2)->IsEnable());
    EXPECT_EQ(m_pBattle->GetTimeRadio(0)->GetCheck(), 0);
    // The coming Sunday keeps every hour.
    m_pBattle->GetDayRadio(2)->SetCheck(1);
    // Sunday is two days ahead, so even the first hour is free although the clock shows 19:30. The
    // comparison has to use the whole date, not the hour alone.
    m_pBattle->OnDayChosen();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(m_pBattle->GetTimeRadio(i)->IsEnable());
    // Without the rank, or with an active battle, everything is off.
    m_Gang.m_nPost = 0;
    m_pBattle->Show(false);
    m_pBattle->Show(true);
    EXPECT_FALSE(m_pBattle->GetDayRadio(2)->IsEnable());
    EXPECT_FALSE(m_pBattle->GetChooseButton()->IsEnable());
    m_Gang.m_nPost = 2;
    // A listed battle in state 3 is enough to turn the choice of days off, although the clock and
    // the busy weekdays are unchanged.
    m_Battles.Add(3, kGuildBattleFriday);
    m_pBattle->Show(false);
    m_pBattle->Show(true);
    EXPECT_FALSE(m_pBattle->GetDayRadio(2)->IsEnable());
}

// The missing bail reaches the prompt in the money's own units, whatever
// their script: the message's text is code-page text.
TEST_F(DlgGuildBattleTest, TheMissingBailReadsInTheMoneysOwnUnits)
{
    // The unit table goes in before the login strings, and the assertion on U+952D below proves
    // that its entry is the one in force. The text caches are reset here and again at the end, so
    // no formatted unit passes from one set of strings to the other.
    ResetHUDStringTables();
    m_pBed->WriteFile("HUD/UnitStrings.xml", "<StringTable><String id=\"IDS_DLG_CURRENCY_UNIT_FROMAT_DING\" "
                                             "data=\"%d \xE9\x94\xAD\"/></StringTable>");
    ASSERT_EQ(LoadStringTable("HUD\\UnitStrings.xml"), 1);
    ASSERT_EQ(LoadStringTable("HUD\\LoginStrings.xml"), 1);
    ResetGuiTextCaches();
    const std::u16string bail = FormatMoney(10000, false, 0);
    ASSERT_NE(bail.find(u'\u952D'), std::u16string::npos);
    Declare();
    // With no funds at all the missing amount equals the whole bail of 10000, so the expected text
    // is simply that sum formatted.
    m_Gang.m_Guild.nFund = 0;
    m_pBattle->GetOkButton()->Click();
    // The notice the client posts to itself carries the code-page text: the
    // unit in the code page, not in UTF-8.
    std::string expected = "#bail ";
    KyvWideToAnsi(bail.data(), bail.size(), expected);
    std::string utf8;
    KyvWideToUtf8(bail.data(), bail.size(), utf8);
    // The two encodings have to differ for this text, or the search below could not tell the right
    // one from the wrong one.
    ASSERT_EQ(expected.find(utf8), std::string::npos);
    size_t found = 0;
    for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
        if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
            continue;
        // The payload holds other fields too, so the text is searched for within its bytes. The
        // added zero byte demands that the string ends there, with nothing after the unit.
        const std::string bytes(m.m_Data.begin(), m.m_Data.end());
        found += bytes.find(expected + '\0') != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(found, 1u);
    ResetGuiTextCaches();
}

TEST_F(DlgGuildBattleTest, TheDeclarationIsCheckedThenSentFieldByField)
{
    Declare();
    std::u16string bail;
    // The label shows what mode 1 asks: the money for 10000 and the 50 given as its second value
    // in AddMode.
    FormatW(bail, GetHUDString("IDS_DLG_GANGBATTLE_LBLBAIL").c_str(), FormatMoney(10000, false, 0), 50);
    EXPECT_EQ(m_pBattle->GetBailLabel()->GetCaption(), bail);
    ASSERT_TRUE(m_pBattle->GetOkButton()->IsEnable());

    // Short of funds: the message, and nothing asked. The guild record
    // holds no prosperity, so that check (14631) refuses nothing, whatever
    // the words no description places hold.
    const struct {
        uint32_t funds;
        uint8_t unplaced;
        std::vector<uint32_t> shown;
    } shortfalls[] = {{9999, 0x00, {14630}}, {0, 0xFF, {14630}}, {1, 0x01, {14630}}};
    for (const auto& c : shortfalls) {
        SCOPED_TRACE(c.funds);
        // The whole record is filled with one byte value first, and then the id and funds are set.
        // Whatever the remaining bytes hold, the answer must be 14630 alone: 9999 falls one short
        // of the 10000 asked, and 0 and 1 fall far short.
        std::memset(static_cast<void*>(&m_Gang.m_Guild), c.unplaced, sizeof(m_Gang.m_Guild));
        m_Gang.m_Guild.nGuildId = kGuildBattleOwnGang;
        m_Gang.m_Guild.nFund = c.funds;
        TakeMessages();
        m_pBattle->GetOkButton()->Click();
        EXPECT_EQ(TakeMessages(), c.shown);
        EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    }
    EXPECT_TRUE(Declarations().empty());

    // Mode 2 asks its own bail; the label keeps mode 1's.
    m_Gang.m_Guild = GuildDataEntry{};
    m_Gang.m_Guild.nGuildId = kGuildBattleOwnGang;
    // 15000 lies between the two bails: too little for mode 2's 20000, enough for mode 1's 10000.
    // The same funds therefore show a refusal and, after switching back, a pass.
    m_Gang.m_Guild.nFund = 15000;
    Choose(m_pBattle->GetModeRadio(1));
    m_pBattle->GetOkButton()->Click();
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{14630});
    EXPECT_EQ(m_pBattle->GetBailLabel()->GetCaption(), bail);
    Choose(m_pBattle->GetModeRadio(0));

    m_pBattle->GetOkButton()->Click();
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0]->GetLabel()->GetCaption().find(u"Iron Wolves"), std::u16string::npos);
    boxes[0]->PressButton(kKyvBoxOK);
    // 1699747200 + 518400 + 72000 = 1700337600, Saturday 18 November at 20:00 UTC. It is counted
    // from the week's Sunday, so it checks the day and hour buttons independently of the current
    // time.
    const uint32_t saturday8pm = uint32_t(kGuildBattleWeekStart + 6 * 86400 + 20 * 3600);
    const std::vector<std::array<uint32_t, 6>> expected = {
        {0, kGuildBattleEnemyGang, saturday8pm, 1, kGuildBattleOwnGang, 1}};
    EXPECT_EQ(Declarations(), expected);
    // The declaration starts afresh.
    EXPECT_TRUE(m_pBattle->GetEnemyLabel()->GetCaption().empty());
    EXPECT_FALSE(m_pBattle->GetOkButton()->IsEnable());

    // Side 0 fights for the enemy's side; no mode record: OK does nothing.
    ClearSent();
    // The sent declaration was cleared, so all choices are made again before the side is changed.
    Declare();
    Choose(m_pBattle->GetSideRadio(0));
    EXPECT_EQ(m_pBattle->GetDeclaration().nSideGang, kGuildBattleEnemyGang);
    // With the mode gone its lookup gives null, and the click ends without a box, a message or a
    // request.
    m_Tables.m_Modes.erase(1);
    m_pBattle->GetOkButton()->Click();
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    EXPECT_TRUE(TakeMessages().empty());
    // Without gang data: 14614.
    m_Gang.m_bHasGuild = false;
    // Called directly, because without the mode record the OK button no longer leads to the box
    // that would confirm.
    m_pBattle->OnConfirmDeclare();
    EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{14614});
    EXPECT_TRUE(Declarations().empty());
}

TEST_F(DlgGuildBattleTest, TheStartIsAnnouncedAtItsSecondsAndTheScoreboardFollowsTheFight)
{
    const int64_t start = kGuildBattleFriday + 20 * 3600;
    m_Battles.Add(5, start);
    const std::u16string announced = u"The guild battle starts in";
    // The counts add up over the steps. The announcement comes with exactly 3600 seconds left and
    // again with 2700; one second to either side adds nothing, nor does the start itself or a time
    // past it. The seconds between 2700 and 0 are not visited, so nothing is settled about them
    // here.
    const struct {
        int64_t left;
        size_t lines;
    } steps[] = {{3601, 0}, {3600, 1}, {3599, 1}, {3000, 1}, {2701, 1}, {2700, 2}, {0, 2}, {-5, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.left);
        SetNow(start - step.left);
        // The clock is moved first, and then a frame of 1000 lets the window compare it with the
        // battle's start.
        m_pBed->Frame(1000);
        EXPECT_EQ(CountChatLines(announced), step.lines);
    }
    EXPECT_FALSE(m_pBoard->IsVisible());
    m_Battles.m_List.clear();
    // The state goes from 5 to 6 without a notice, so it is the frame that has to find the fight
    // and show the scoreboard. Emptying the list hides it again in the same way.
    m_Battles.Add(6, start);
    m_pBed->Frame(1000);
    EXPECT_TRUE(m_pBoard->IsVisible());
    // The score event fills the board from mode 1's targets.
    m_Battles.m_Score = {120, 80, "Iron Wolves", "Stone Bears"};
    // The event carries no score itself: the board reads it from the spec. Label 0 is the attacker
    // with 120 of 500, label 1 the defender with 80 of 400.
    Notify(INLMSG_D2C_GUILDBATTLE_SCORE);
    EXPECT_EQ(m_pBoard->GetScoreLabel(0)->GetCaption(), u"\u3010Iron Wolves\u3011:120/500");
    EXPECT_EQ(m_pBoard->GetScoreLabel(1)->GetCaption(), u"\u3010Stone Bears\u3011:80/400");
    m_Battles.m_List.clear();
    m_pBed->Frame(1000);
    EXPECT_FALSE(m_pBoard->IsVisible());
    // The join button.
    ClearSent();
    m_pBoard->GetJoinButton()->Click();
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{INLMSG_C2D_GUILDBATTLE_JOIN});
}

TEST_F(DlgGuildBattleTest, TheListPoolsItsRowsAndTheNoticesGoToTheChat)
{
    // Three battles give two rows, since the one in state 9 gets none. Removing the last, in state
    // 5, leaves one row, but the pool keeps both panels for later use.
    m_Battles.Add(0, kGuildBattleFriday);
    m_Battles.Add(9, kGuildBattleFriday);
    m_Battles.Add(5, kGuildBattleFriday);
    Notify(INLMSG_D2C_GUILDBATTLE_UPDATE);
    EXPECT_EQ(m_pBattle->GetList()->GetRowCount(), 2);
    EXPECT_EQ(m_pBattle->GetItemPool().size(), 2u);
    m_Battles.m_List.pop_back();
    Notify(INLMSG_D2C_GUILDBATTLE_UPDATE);
    EXPECT_EQ(m_pBattle->GetList()->GetRowCount(), 1);
    EXPECT_EQ(m_pBattle->GetItemPool().size(), 2u);
    // Taken while both pooled panels exist, one of them unused, as the base for the count after
    // the login.
    const int32_t rowWindows = m_pBattle->GetList()->GetRowsWindow()->GetChildCount();

    // The progress notice once after each login; a gang name is plain text.
    const std::u16string progress = GetHUDString("IDS_DLG_GANGBATTLE_PROCESS_MSG");
    // Before a login the progress notice says nothing. The login arms it for one line, so the
    // second of the two notices further down stays silent.
    Notify(INLMSG_D2C_GUILDBATTLE_PROCESS);
    EXPECT_EQ(CountChatLines(progress), 0u);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(m_Battles.m_nCleared, 1);
    EXPECT_EQ(m_pBattle->GetList()->GetRowCount(), 0);
    EXPECT_TRUE(m_pBattle->GetItemPool().empty());
    // The reset destroys the pooled panels too.
    EXPECT_EQ(m_pBattle->GetList()->GetRowsWindow()->GetChildCount(), rowWindows - 2);
    Notify(INLMSG_D2C_GUILDBATTLE_PROCESS);
    Notify(INLMSG_D2C_GUILDBATTLE_PROCESS);
    EXPECT_EQ(CountChatLines(progress), 1u);
    // The payload is one bit and the gang's name. With the bit set the line is the one for another
    // gang's acceptance, and the angle brackets must come through as typed instead of being read
    // as markup.
    Notify(INLMSG_D2C_GUILDBATTLE_ACCEPT, [](IMessageWriter& w) {
        w.WriteBits(1, 1);
        w.WriteString("<b>Wolves</b>");
    });
    std::u16string accepted;
    FormatW(accepted, GetHUDString("IDS_DLG_GANGBATTLE_OTHERACCEPT_MSG").c_str(), std::u16string(u"<b>Wolves</b>"));
    EXPECT_EQ(CountChatLines(accepted), 1u);
    // A name longer than its field is cut to 36 bytes.
    Notify(INLMSG_D2C_GUILDBATTLE_ACCEPT, [](IMessageWriter& w) {
        w.WriteBits(0, 1);
        w.WriteString(std::string(60, 'x').c_str());
    });
    // A run of 36 is found and one of 37 is not, so exactly 36 of the 60 characters were kept.
    EXPECT_EQ(CountChatLines(std::u16string(36, u'x')), 1u);
    EXPECT_EQ(CountChatLines(std::u16string(37, u'x')), 0u);
    // Losing the gang resets the window.
    m_pBattle->Show(true);
    m_Gang.m_bHasGuild = false;
    Notify(INLMSG_GANG_DATA_NOTIFY);
    EXPECT_FALSE(m_pBattle->IsVisible());
    // Escape hides it.
    m_Gang.m_bHasGuild = true;
    m_pBattle->Show(true);
    CHUDKeyMessage escape(27, 0);
    m_pBattle->OnKeyDown(&escape);
    EXPECT_FALSE(m_pBattle->IsVisible());
}

// A row's accept or refuse box does not block: an update of the list while
// it is open hands the row on to another battle (the pool gives its rows
// out from the back). The answer concerns the
// battle the box asked about, and nothing once that battle left the list.
TEST_F(DlgGuildBattleTest, ARowsBoxAnswersForTheBattleItAskedAbout)
{
    // Makes a battle the enemy requested and the player's gang defends. State 0 means it still
    // awaits an answer, so its row can be accepted or refused.
    auto challenge = [](uint32_t mode, int64_t battleTime) {
        GuildBattleInfoEntry entry;
        entry.stBattle = {.nRequesterId = kGuildBattleEnemyGang,
                          .nTargetId = kGuildBattleOwnGang,
                          .nRequestTime = 5,
                          .nBattleTime = uint32_t(battleTime),
                          .nMode = mode,
                          .nDefenderId = kGuildBattleOwnGang,
                          .nState = 0};
        entry.strText = "Iron Wolves";
        return entry;
    };
    const GuildBattleInfoEntry asked = challenge(1, kGuildBattleFriday);
    const GuildBattleInfoEntry other = challenge(2, kGuildBattleFriday + 3600);
    // The two battles differ in mode and time, so the request shows which of them was answered.
    // Where both stay listed, the answer must still name mode 1 and 1700179200, not the other
    // battle's 1700182800.
    const struct {
        const char* what;
        bool accept;
        std::vector<GuildBattleInfoEntry> after;
        bool sends;
    } cases[] = {{"accept, the row handed on", true, {asked, other}, true},
                 {"refuse, the row handed on", false, {asked, other}, true},
                 {"accept, the battle gone", true, {other}, false},
                 {"refuse, the battle gone", false, {other}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh login: the list's pool starts empty.
        Notify(INLMSG_S2C_PLAYER_LOGIN);
        m_Battles.m_List = {asked, other};
        Notify(INLMSG_D2C_GUILDBATTLE_UPDATE);
        m_pBattle->Show(true);
        ASSERT_EQ(m_pBattle->GetList()->GetRowCount(), 2);
        PnlGangBattleItem* row = nullptr;
        // Rows are not in list order, so the one to press is found by the battle it shows. Hidden
        // panels are passed over because they may still hold an old battle.
        for (PnlGangBattleItem* item : m_pBattle->GetItemPool())
            if (item->IsVisible() && item->GetBattle().nMode == 1)
                row = item;
        ASSERT_NE(row, nullptr);
        if (c.accept)
            row->OnAccept();
        else
            row->OnRefuse();
        ASSERT_EQ(OpenKyvBoxes(kScreenWorld).size(), 1u);
        m_Battles.m_List = c.after;
        Notify(INLMSG_D2C_GUILDBATTLE_UPDATE);
        // Confirms that the row no longer shows the battle asked about. If it still did, an answer
        // taken from the row would be right by chance and the case would prove nothing.
        EXPECT_TRUE(!row->IsVisible() || row->GetBattle().nMode == 2) << "the row shows the other battle now";
        ClearSent();
        OpenKyvBoxes(kScreenWorld).at(0)->PressButton(kKyvBoxOK);
        std::vector<std::array<uint32_t, 6>> expected;
        if (c.sends)
            expected.push_back({c.accept ? PnlGangBattleItem::kActionAccept : PnlGangBattleItem::kActionRefuse,
                                kGuildBattleEnemyGang, uint32_t(kGuildBattleFriday), 1, kGuildBattleOwnGang, 1});
        EXPECT_EQ(Declarations(), expected);
        CloseKyvBoxes(kScreenWorld);
    }
}

// One battle as the server sends it goes through the dispatcher to the battle
// spec, whose notices reach the windows as the engine hands them on: the
// list's row and the battle window read the same entry, word by word.
TEST_F(DlgGuildBattleTest, OneBattleFromTheServerReadsAlikeInItsRowAndTheWindow)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    ASSERT_NE(dispatcher->GetSession(), nullptr);
    // The fixture's fake spec gives up its routes to the real one.
    dispatcher->Forget(&m_Battles);
    // Lives on this function's stack, so the global pointer is turned back to the fixture's spec
    // at the end of the test, before this one is gone.
    CGuildBattleSpec spec;
    g_pGuildBattleSpec = &spec;
    // Queues a packet, lets the dispatcher hand it to the spec, and then replays the notices the
    // spec recorded to the windows. Clearing first keeps notices of an earlier packet from being
    // replayed.
    const auto fromServer = [this, dispatcher](const wire::Bytes& payload) {
        ClearSent();
        dispatcher->GetSession()->GetIncomingQueue()->Push(wire::Received(1370, payload));
        dispatcher->PumpPackets();
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToClient, 7)) {
            logintest::CFields read(message);
            read.U32();
            const uint32_t eventId = read.U32();
            Notify(eventId, [&read](IMessageWriter& writer) {
                // Copies the rest of the notice bit for bit without knowing its fields, at most 32
                // bits at a time: 40 remaining bits go over as 32 and then 8.
                while (const uint32_t left = read.Remaining()) {
                    const uint32_t bits = std::min<uint32_t>(left, 32);
                    writer.WriteBits(uint32_t(read.Bits(bits)), bits);
                }
            });
        }
    };
    const int64_t now = kGuildBattleFriday - 2 * 86400 + 12 * 3600;
    const int64_t start = kGuildBattleFriday + 20 * 3600;
    // The enemy challenged the player's gang two hours ago to a siege on
    // Friday at 20:00, the enemy defending.
    const auto battle = [start, now](uint32_t state, uint32_t winner) {
        // The calls follow the packet's field order, with no names on the wire, so two of them
        // swapped would still build but mean another battle. State and winner vary from step to
        // step; the rest identifies the same battle.
        return wire::Builder()
            .u8(1)                          // an update
            .u16(1)
            .u32(kGuildBattleEnemyGang)     // requester
            .u32(kGuildBattleOwnGang)       // target
            .u32(uint32_t(now - 7200))      // request time
            .u32(uint32_t(start))           // battle time
            .u32(2)                         // mode
            .u32(kGuildBattleEnemyGang)     // defender
            .u32(state)
            .u32(winner)
            .str("Iron Wolves");
    };
    m_pBattle->Show(true);
    fromServer(battle(0, 0));
    ASSERT_EQ(m_pBattle->GetList()->GetRowCount(), 1);
    ASSERT_EQ(m_pBattle->GetItemPool().size(), 1u);
    // This pointer is kept through all later updates. That works because the same battle stays in
    // the list and the pool has just this one panel to give out.
    PnlGangBattleItem* row = m_pBattle->GetItemPool()[0];
    EXPECT_EQ(row->GetNameLabel()->GetCaption(), u"Iron Wolves");
    EXPECT_EQ(row->GetModeLabel()->GetCaption(), u"Siege");
    EXPECT_EQ(row->GetSideLabel()->GetCaption(), GetHUDString("IDS_DLG_GANGBATTLE_SIDE_ATTACK"));
    std::u16string time;
    EXPECT_EQ(row->GetTimeLabel()->GetCaption(), FormatGangBattleTime(time, int32_t(start)));
    auto* reference = new CHUDTimerLabel(m_pBattle, -1, HUD_RECT(0, 0, 80, 18));
    // An answer is due within a day of the request: 86400 - 7200 leaves 79200 seconds, or 22
    // hours. A label of the same class supplies the expected text, so the test need not repeat its
    // format.
    reference->SetTime(86400 - 7200);
    m_pBed->Frame();
    EXPECT_EQ(row->GetAnswerLabel()->GetCaption(), reference->GetCaption());
    // Challenged and with no battle under way: the answers, and the window
    // still takes a declaration.
    EXPECT_TRUE(row->GetAcceptButton()->IsVisible());
    EXPECT_TRUE(row->GetRefuseButton()->IsVisible());
    EXPECT_FALSE(m_pBattle->HasBattleInProgress());
    EXPECT_TRUE(m_pBattle->GetChooseButton()->IsEnable());

    // The same battle, now being prepared: the window takes no declaration
    // and announces the start at the row's battle time.
    fromServer(battle(5, 0));
    ASSERT_EQ(m_pBattle->GetList()->GetRowCount(), 1);
    EXPECT_EQ(row->GetStateLabel()->GetCaption(), GetHUDString("IDS_DLG_GANGBATTLE_PREPARE"));
    EXPECT_FALSE(row->GetAcceptButton()->IsVisible());
    EXPECT_TRUE(m_pBattle->HasBattleInProgress());
    EXPECT_FALSE(m_pBattle->GetChooseButton()->IsEnable());
    // Exactly an hour before the start is one of the seconds at which the window announces it.
    SetNow(start - 3600);
    m_pBed->Frame(1000);
    EXPECT_EQ(CountChatLines(u"The guild battle starts in"), 1u);

    // Fought: the scoreboard shows; decided for the player's gang: the row
    // names it the winner and the scoreboard goes.
    fromServer(battle(6, 0));
    m_pBed->Frame(1000);
    EXPECT_EQ(row->GetStateLabel()->GetCaption(), GetHUDString("IDS_DLG_GANGBATTLE_FIGHTING"));
    EXPECT_TRUE(m_pBoard->IsVisible());
    fromServer(battle(8, kGuildBattleOwnGang));
    m_pBed->Frame(1000);
    EXPECT_EQ(row->GetStateLabel()->GetCaption(), GetHUDString("IDS_DLG_GANGBATTLE_WIN"));
    EXPECT_FALSE(m_pBoard->IsVisible());
    ASSERT_EQ(spec.GetBattleList().size(), 1u) << "every update names the same battle";
    g_pGuildBattleSpec = &m_Battles;
}

TEST_F(DlgGuildBattleTest, TheChoiceListsTheRepliedGangsAndHandsOneToTheBattleWindow)
{
    // The second row has no id and must be dropped. Ranks count accepted rows, so Stone Bears
    // comes out as 2 and not 3.
    HttpFixtureServer server([](const std::string&) {
        return FixtureReply(200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><query>"
                                 "<row guild_id=\"7\" level=\"3\" name=\"Iron Wolves\"/>"
                                 "<row level=\"9\" name=\"no id\"/>"
                                 "<row guild_id=\"9\" level=\"5\" name=\"Stone Bears\"/>"
                                 "</query>");
    });
    m_Web.m_Base = server.Url("");
    m_pBattle->Show(true);
    GuildBattleFire(m_pBattle->GetChooseButton(), 107);
    EXPECT_TRUE(m_pChoose->IsVisible());
    EXPECT_FALSE(m_pChoose->GetChooseButton()->IsEnable());
    EXPECT_EQ(m_pChoose->GetQueryUrl(), server.Url("/guilddataquery.php?c=0&p=0&s=4&o=0&m=1"));
    // The reply is fetched on a worker thread and reaches the list through the frames, so the test
    // alternates short sleeps with frames. It stops once rows appear and gives up after 200
    // rounds, about two seconds of sleep.
    for (int i = 0; i < 200 && m_pChoose->GetList()->GetRowCount() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_pBed->Frame(16);
    }
    CHUDListView* list = m_pChoose->GetList();
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(GetCellCaption(list->GetItemAt(1, 0)), u"Stone Bears");
    EXPECT_EQ(GetCellCaption(list->GetItemAt(1, 2)), u"2");
    ASSERT_EQ(server.Requests().size(), 1u);
    // The space at the end closes the request's path, so a further parameter behind m=1 would not
    // match.
    EXPECT_NE(server.Requests()[0].find("GET /guilddataquery.php?c=0&p=0&s=4&o=0&m=1 "), std::string::npos);

    // Without a selection the choice only hides.
    m_pChoose->TakeSelection();
    EXPECT_FALSE(m_pChoose->IsVisible());
    EXPECT_TRUE(m_pBattle->GetEnemyLabel()->GetCaption().empty());
    m_pChoose->Show(true);
    list->SetSelectedRow(list->GetItemAt(1, 0));
    // The button is disabled when the dialog opens, so the test enables it itself before the
    // click.
    m_pChoose->GetChooseButton()->Enable(true);
    m_pChoose->GetChooseButton()->Click();
    EXPECT_EQ(m_pBattle->GetEnemyLabel()->GetCaption(), u"Stone Bears");
    // The label carries the gang's id next to its name. 9 is the guild_id of the reply, distinct
    // from the level 5 and the rank 2.
    EXPECT_EQ(m_pBattle->GetEnemyLabel()->GetWindowData(), 9u);
}

// A gang list nested deeper than the parser's stack can take, however the
// nesting is disguised, fails like a broken reply: the choice lists nothing.
TEST_F(DlgGuildBattleTest, TheChoiceRefusesADeeplyNestedGangList)
{
    // The server's handler runs on another thread while the test changes the document, hence the
    // atomic pointer. It is declared before the server, so it outlives the handler that reads it.
    std::atomic<const std::string*> served{nullptr};
    HttpFixtureServer server([&served](const std::string&) { return FixtureReply(200, *served.load()); });
    m_Web.m_Base = server.Url("");
    m_pBattle->Show(true);
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<query>")) {
        SCOPED_TRACE(deep.name);
        served = &deep.text;
        m_pChoose->Show(false);
        GuildBattleFire(m_pBattle->GetChooseButton(), 107);
        ASSERT_TRUE(m_pChoose->IsVisible());
        // An empty list is also what a running query shows, so the test waits for the workers to
        // finish, for up to about a minute of sleep, before it looks. One more frame lets a result
        // handed over at the very end arrive.
        for (int i = 0; i < 6000 && m_pChoose->GetWorkerCount() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_pBed->Frame(16);
        }
        m_pBed->Frame(16);
        EXPECT_EQ(m_pChoose->GetWorkerCount(), 0u);
        EXPECT_EQ(m_pChoose->GetList()->GetRowCount(), 0);
    }
}

TEST(GuildChoiceReply, RanksCountTheAcceptedRowsAndBadDocumentsGiveNothing)
{
    // Four rows, two accepted: one has no id and one has an id that is no number. The last has
    // nothing but an id, so its level is 0 and its name empty, and its rank is 2 although it
    // stands fourth.
    const std::vector<GuildChoiceRecord> rows =
        ParseGuildChoiceReply("<query><row guild_id=\"5\" level=\"2\" name=\"A\"/><row name=\"skip\"/>"
                              "<row guild_id=\"x\"/><row guild_id=\"6\"/></query>");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nGuildId, 5);
    EXPECT_EQ(rows[0].nRank, 1);
    EXPECT_EQ(rows[0].nLevel, 2);
    EXPECT_EQ(rows[1].nGuildId, 6);
    EXPECT_EQ(rows[1].nRank, 2);
    EXPECT_EQ(rows[1].nLevel, 0);
    EXPECT_TRUE(rows[1].strName.empty());
    // A document cut off inside its first row gives no rows at all, not the part read so far.
    EXPECT_TRUE(ParseGuildChoiceReply("<query><row guild_id=\"1\"").empty());
    EXPECT_TRUE(ParseGuildChoiceReply("").empty());
    // A reply nested beyond any real document is refused before the parser,
    // which would recurse once per level until the stack ran out.
    std::string deep = "<query>";
    // The tags are never closed, and at five bytes each the text reaches about a million bytes.
    for (int level = 0; level < 200000; ++level)
        deep += "<row>";
    EXPECT_TRUE(ParseGuildChoiceReply(deep).empty());
}

TEST_F(DlgGuildBattleTest, DestroyingTheChoiceStopsItsWaitingWorkers)
{
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, "<query/>", "", 20000); });
    m_Web.m_Base = server.Url("");
    // Two queries are started without waiting for the first, so the destruction has more than one
    // worker to stop.
    ASSERT_TRUE(m_pChoose->ThreadFun_GetGuildInfo(0));
    ASSERT_TRUE(m_pChoose->ThreadFun_GetGuildInfo(0));
    EXPECT_EQ(m_pChoose->GetWorkerCount(), 2u);
    const auto began = std::chrono::steady_clock::now();
    // The true asks the screen to destroy the window, which must also clear the global pointer.
    // m_pChoose is dangling from here on and is not used again.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pChoose, true);
    EXPECT_EQ(g_pDlgGangBattleChoose, nullptr);
    // Measured on the steady clock, which changes of the system time do not move. The limit allows
    // for a slow machine but not for a destructor that hangs on its workers.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

} // namespace
