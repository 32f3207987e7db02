// A guild battle row on its layout in a small host dialog: what it shows
// for each battle state and side, the time left to answer a challenge, and
// the accept and refuse confirmations with their battle action request.
#include "PlayerPanelTestSupport.h"

#include <array>
#include <ctime>

#include "DialogFactory.h"
#include "DlgGuildBattle.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"
#include "PnlGangBattleItem.h"
#include "TKyvMessageBox.h"
#include "kyvwin.h"

namespace {

using paneltest::PlayerPanelTest;

// SetUp gives this id to the player's guild; whether a battle counts as ours is decided against
// it.
constexpr int32_t kGangRowOwnGuild = 40;
constexpr int32_t kGangRowOtherGuild = 41;
// The one mode with a record. Tests use other numbers, such as 99, for a mode that has none.
constexpr int32_t kGangRowMode = 3;
// Some Wednesday at noon, UTC.
constexpr int32_t kGangRowBattleTime = 1700049600;

// Serves the battle modes from a map the test fills and passes error lookups on to the template it
// was given. It keeps only a reference to that template, which must therefore outlive it.
class CGangRowData final : public CDataTemplate {
public:
    explicit CGangRowData(const CDataTemplate& messages) : m_Messages(messages) {}
    std::map<int32_t, GuildBattleTemplate> m_Modes;
    const CDataTemplate& m_Messages;
    const GuildBattleTemplate* GetGuildBattleTemplate(int32_t id) const override
    {
        auto it = m_Modes.find(id);
        // An unknown mode gives null. The pointer leads into the map, where entries keep their
        // address when others are added.
        return it == m_Modes.end() ? nullptr : &it->second;
    }
    // g_pDataTemplate points at this object during the tests, so error templates have to be
    // reachable through it as well.
    const Error* GetErrorTemplate(uint32_t id) const override { return m_Messages.GetErrorTemplate(id); }
};

// The player's guild as the tests set it. With m_bHasGuild off there is no guild information at
// all, which callers see as null.
class CGangRowGuild final : public CGangSpec {
public:
    GuildDataEntry m_Guild{};
    bool m_bHasGuild = true;
    uint32_t m_nPost = 1;
    const GuildDataEntry* GetGuildInfo() override { return m_bHasGuild ? &m_Guild : nullptr; }
    // Matches one exact post, so a caller that admits several has to ask for each of them.
    bool IsPlayerGuildPost(uint32_t post) override { return m_nPost == post; }
};

// Holds the three things the row asks about battles: the list, searched for a fight of the own
// guild, the weekdays already taken, and the count that picks the price of a refusal.
class CGangRowBattles final : public CGuildBattleSpec {
public:
    std::vector<GuildBattleInfoEntry> m_List;
    std::vector<uint32_t> m_BusyWeekdays;
    uint32_t m_nRefused = 0;
    const std::vector<GuildBattleInfoEntry>& GetBattleList() override { return m_List; }
    // Weekdays are numbered as in tm_wday, with Sunday as 0.
    bool HasBattleOnWeekday(uint32_t weekday) override
    {
        return std::find(m_BusyWeekdays.begin(), m_BusyWeekdays.end(), weekday) != m_BusyWeekdays.end();
    }
    // Despite its name this feeds the refusal price: the tests set it to the number of refusals
    // made so far.
    uint32_t CountGuildBattles() override { return m_nRefused; }
};

// Builds a battle entry with the common battle time and guild name. The defender is independent of
// who challenged whom and defaults to the other guild, so a case in which we defend has to pass
// it.
GuildBattleInfoEntry GangRowEntry(int32_t requester, int32_t target, int32_t state, uint32_t requestTime = 0,
                                  int32_t mode = kGangRowMode, int32_t defender = kGangRowOtherGuild,
                                  int32_t winner = 0)
{
    GuildBattleInfoEntry entry;
    // Designated initializers must follow the order in which the struct declares its members;
    // members left out are zeroed.
    entry.stBattle = {.nRequesterId = uint32_t(requester),
                      .nTargetId = uint32_t(target),
                      .nRequestTime = requestTime,
                      .nBattleTime = uint32_t(kGangRowBattleTime),
                      .nMode = uint32_t(mode),
                      .nDefenderId = uint32_t(defender),
                      .nState = uint32_t(state),
                      .nWinnerId = uint32_t(winner)};
    entry.strText = "Iron Wolves";
    return entry;
}

// Puts one battle row into a hand-made host dialog and replaces the data, guild and battle objects
// behind the globals with the ones above. Tests set those objects, hand the row a battle, press
// its buttons and read the labels, message boxes and sent requests.
class PnlGangBattleItemTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgGangBattle_Item.xml"});
        // The globals are set before the row is loaded and shown, so that it never meets the
        // objects of another test.
        g_pDataTemplate = &m_Data;
        m_Guild.m_Guild.nGuildId = kGangRowOwnGuild;
        g_pGangSpec = &m_Guild;
        g_pGuildBattleSpec = &m_Battles;
        GuildBattleTemplate mode{};
        mode.nBattleModeId = kGangRowMode;
        std::strcpy(mode.szBattleModeName, "Siege");
        // Each step has its own money and boom values, so a price taken from the wrong step, or a
        // mix of two, shows in the question's text.
        mode.nRejectConsumeBankroll1st = 10000;
        mode.nRejectConsumeBoom1st = 5;
        mode.nRejectConsumeBankroll2nd = 20000;
        mode.nRejectConsumeBoom2nd = 10;
        mode.nRejectConsumeBankroll3rd = 30000;
        mode.nRejectConsumeBoom3rd = 15;
        m_Data.m_Modes[kGangRowMode] = mode;
        // The server clock stands three days before the battle. It counts milliseconds, so the
        // value is widened to 64 bits before the multiplication, which would overflow 32 bits.
        m_SystemInfo.m_ServerMs = uint64_t(kGangRowBattleTime - 86400 * 3) * 1000;
        m_pWindow = new DlgGuildBattle();
        m_pWindow->SetWindowName("DlgGangBattle");
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pWindow));
        // Only the row comes from a layout file; the dialog built above serves as its parent.
        m_pRow = LoadPanelUi<PnlGangBattleItem>("DlgGangBattle_Item.xml", m_pWindow);
        ASSERT_NE(m_pRow, nullptr);
        m_pWindow->Show(true);
        m_pRow->Show(true);
    }
    void TearDown() override
    {
        CloseKyvBoxes(kScreenWorld);
        // Both globals point at members of this fixture and are cleared before those members are
        // destroyed.
        g_pGangSpec = nullptr;
        g_pGuildBattleSpec = nullptr;
        PlayerPanelTest::TearDown();
    }

    uint64_t NowSeconds() const { return m_SystemInfo.m_ServerMs / 1000; }
    // The row shows the battle, as the list hands it one of the battles the
    // spec holds.
    void ShowBattle(const GuildBattleInfoEntry& entry)
    {
        // The list is filled first because SetBattle looks through it for a fight of the own guild
        // when it decides on the answer buttons.
        m_Battles.m_List = {entry};
        m_pRow->SetBattle(entry);
    }
    // The confirmation's text, answered with OK.
    std::u16string ConfirmOk()
    {
        // Exactly one box is expected. Any other number comes back as text, such as "<0 boxes>",
        // so the caller's comparison fails with a readable reason; the single digit is right up to
        // 9.
        std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
        if (boxes.size() != 1)
            return u"<" + std::u16string(1, char16_t(u'0' + boxes.size())) + u" boxes>";
        // The caption is copied before the button is pressed, since the box may be gone
        // afterwards.
        const std::u16string text = boxes[0]->GetLabel()->GetCaption();
        boxes[0]->PressButton(kKyvBoxOK);
        return text;
    }
    // The battle actions sent: action, guild, time, mode, defender, flags.
    std::vector<std::array<uint32_t, 6>> Actions() const
    {
        std::vector<std::array<uint32_t, 6>> actions;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The first word is not needed; the message id is the second.
            read.U32();
            if (read.U32() != INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION)
                continue;
            std::array<uint32_t, 6> a{};
            // The reads must match the written widths: 8 bits for the action, 16 for the mode and
            // 32 for the guild, time and defender. One wrong width would shift every field after
            // it.
            a[0] = uint32_t(read.Bits(8));
            a[1] = read.U32();
            a[2] = read.U32();
            a[3] = uint32_t(read.Bits(16));
            a[4] = read.U32();
            // The flags belong to the message itself and are not part of its body.
            a[5] = m.m_Flags;
            // Nothing may be left over, which would mean a field more than expected.
            EXPECT_EQ(read.Remaining(), 0u);
            actions.push_back(a);
        }
        return actions;
    }

    CGangRowData m_Data{m_Tables};
    CGangRowGuild m_Guild;
    CGangRowBattles m_Battles;
    DlgGuildBattle* m_pWindow = nullptr;
    PnlGangBattleItem* m_pRow = nullptr;
};

TEST_F(PnlGangBattleItemTest, EveryControlIsNeeded)
{
    for (const char* control :
         {"DlgGangBattle_Item_LblName", "DlgGangBattle_Item_LblMode", "DlgGangBattle_Item_LblSide",
          "DlgGangBattle_Item_LblTime", "DlgGangBattle_Item_LblResponses", "DlgGangBattle_Item_LblEstate",
          "DlgGangBattle_Item_BtnAccept", "DlgGangBattle_Item_BtnRefuse"}) {
        SCOPED_TRACE(control);
        // The broken layout gets a file name of its own, so the one the fixture's row was loaded
        // from stays whole.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgGangBattle_Item.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadPanelUi<PnlGangBattleItem>("Broken.xml", m_pWindow), nullptr);
        // The row fails to load without a log line, unlike the partner panels, which name the
        // missing control.
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

TEST_F(PnlGangBattleItemTest, TheRowShowsTheBattleFromThePlayersSide)
{
    // The other guild challenged and we defend. The side text follows the defender, while the
    // row's background follows who made the challenge.
    ShowBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 2, 0, kGangRowMode, kGangRowOwnGuild));
    EXPECT_EQ(m_pRow->GetNameLabel()->GetCaption(), u"Iron Wolves");
    EXPECT_EQ(m_pRow->GetModeLabel()->GetCaption(), u"Siege");
    EXPECT_EQ(m_pRow->GetSideLabel()->GetCaption(), Text("IDS_DLG_GANGBATTLE_SIDE_DEFEND"));
    std::u16string time;
    EXPECT_EQ(m_pRow->GetTimeLabel()->GetCaption(), FormatGangBattleTime(time, kGangRowBattleTime));
    // Checked after the comparison, which fills the string; without it two empty texts would pass
    // as equal.
    EXPECT_FALSE(time.empty());
    EXPECT_EQ(m_pRow->GetSplitStyle(), GetHUDRes()->GetSplitStyle(PnlGangBattleItem::kSplitOtherChallenge));

    // Our own challenge as the attacker, in a mode without a record.
    ShowBattle(GangRowEntry(kGangRowOwnGuild, kGangRowOtherGuild, 2, 0, 99));
    EXPECT_EQ(m_pRow->GetSideLabel()->GetCaption(), Text("IDS_DLG_GANGBATTLE_SIDE_ATTACK"));
    // Mode 99 has no record, so the label keeps the "Siege" of the battle shown before.
    EXPECT_EQ(m_pRow->GetModeLabel()->GetCaption(), u"Siege");
    EXPECT_EQ(m_pRow->GetSplitStyle(), GetHUDRes()->GetSplitStyle(PnlGangBattleItem::kSplitOwnChallenge));

    // Without guild information the row stays as it was.
    m_Guild.m_bHasGuild = false;
    GuildBattleInfoEntry other = GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 8);
    other.strText = "Someone";
    ShowBattle(other);
    EXPECT_EQ(m_pRow->GetNameLabel()->GetCaption(), u"Iron Wolves");
}

// An unanswered challenge has 86400 seconds: after two hours 86400 - 7200 = 79200 are left, and
// after 25 hours none. A request time ahead of the clock is capped at the full day and does not
// give 86460.
TEST_F(PnlGangBattleItemTest, AChallengeCountsDownWhatIsLeftOfItsDay)
{
    const uint64_t now = NowSeconds();
    const struct {
        const char* what;
        int32_t state;
        uint64_t requested;
        uint32_t left;
    } cases[] = {
        {"two hours ago", 0, now - 7200, 79200},
        {"25 hours ago", 0, now - 25 * 3600, 0},
        {"just now", 0, now, 86400},
        {"ahead of the server clock", 0, now + 60, 86400},
        {"already answered", 2, now - 7200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, c.state, uint32_t(c.requested)));
        // The label shows what a timer label started with that many seconds
        // shows once drawn.
        auto* reference = new CHUDTimerLabel(m_pWindow, -1, HUD_RECT(0, 0, 80, 18));
        reference->SetTime(c.left);
        m_pBed->Frame();
        EXPECT_EQ(m_pRow->GetAnswerLabel()->GetCaption(), reference->GetCaption());
        // Nothing left means an empty caption, not a row of zeros.
        EXPECT_EQ(m_pRow->GetAnswerLabel()->GetCaption().empty(), c.left == 0);
    }
}

TEST_F(PnlGangBattleItemTest, EachStateShowsItsTextOrTheAnswers)
{
    // States 0 to 2 read differently for challenger and challenged, and only the challenged guild
    // in state 0 gets buttons. State 8 goes by the winner alone, which is why the win is tested on
    // their challenge and the loss on ours. State 9 has neither text nor buttons.
    const struct {
        int32_t state;
        bool ours;
        int32_t winner;
        const char* key; // null: no text
        bool buttons;
    } cases[] = {
        {0, true, 0, "IDS_DLG_GANGBATTLE_OTHER_CONFIRM", false},
        {0, false, 0, nullptr, true},
        {1, true, 0, "IDS_DLG_GANGBATTLE_OTHER_REFUSE", false},
        {1, false, 0, "IDS_DLG_GANGBATTLE_WE_REFUSE", false},
        {2, true, 0, "IDS_DLG_GANGBATTLE_OHTER_ACCEPT", false},
        {2, false, 0, "IDS_DLG_GANGBATTLE_WE_ACCEPT", false},
        {3, false, 0, "IDS_DLG_GANGBATTLE_SYS_ACCEPT", false},
        {4, false, 0, "IDS_DLG_GANGBATTLE_SYS_ERROR", false},
        {5, false, 0, "IDS_DLG_GANGBATTLE_PREPARE", false},
        {6, false, 0, "IDS_DLG_GANGBATTLE_FIGHTING", false},
        {7, false, 0, "IDS_DLG_GANGBATTLE_PAUSE", false},
        {8, false, kGangRowOwnGuild, "IDS_DLG_GANGBATTLE_WIN", false},
        {8, true, kGangRowOtherGuild, "IDS_DLG_GANGBATTLE_LOST", false},
        {9, false, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.ours ? " ours" : " theirs"));
        ShowBattle(c.ours ? GangRowEntry(kGangRowOwnGuild, kGangRowOtherGuild, c.state, 0, kGangRowMode,
                                                kGangRowOtherGuild, c.winner)
                                 : GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, c.state, 0, kGangRowMode,
                                                kGangRowOwnGuild, c.winner));
        EXPECT_EQ(m_pRow->GetStateLabel()->IsVisible(), c.key != nullptr);
        if (c.key) {
            EXPECT_EQ(m_pRow->GetStateLabel()->GetCaption(), Text(c.key));
        }
        EXPECT_EQ(m_pRow->GetAcceptButton()->IsVisible(), c.buttons);
        EXPECT_EQ(m_pRow->GetRefuseButton()->IsVisible(), c.buttons);
    }
    // A challenged guild that is fighting another battle gets no answers.
    m_Battles.m_List = {GangRowEntry(kGangRowOwnGuild, 77, 6)};
    m_pRow->SetBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 0));
    EXPECT_FALSE(m_pRow->GetAcceptButton()->IsVisible());
    EXPECT_FALSE(m_pRow->GetRefuseButton()->IsVisible());
    // Another guild's battles do not count.
    m_Battles.m_List = {GangRowEntry(76, 77, 6)};
    m_pRow->SetBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 0));
    EXPECT_TRUE(m_pRow->GetAcceptButton()->IsVisible());
}

TEST_F(PnlGangBattleItemTest, AcceptingAsksThenChecksThePostAndTheDay)
{
    ShowBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 0, 0, kGangRowMode, kGangRowOwnGuild));
    std::u16string time;
    std::u16string question;
    FormatW(question, Text("IDS_DLG_GANGBATTLE_ACCEPT").c_str(), FormatGangBattleTime(time, kGangRowBattleTime));

    // Not the leader or deputy: message 14613 and nothing sent.
    m_Guild.m_nPost = 3;
    m_pRow->GetAcceptButton()->Click();
    EXPECT_EQ(ConfirmOk(), question);
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{14613}));
    EXPECT_TRUE(Actions().empty());

    // The weekday already has a battle: 14638.
    m_Guild.m_nPost = 2;
    std::tm local{};
    // The weekday is taken in local time, since noon UTC already falls on the next day in zones
    // twelve or more hours ahead.
    ASSERT_TRUE(win_localtime64(kGangRowBattleTime, &local));
    m_Battles.m_BusyWeekdays = {uint32_t(local.tm_wday)};
    m_pRow->GetAcceptButton()->Click();
    ConfirmOk();
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{14638}));
    EXPECT_TRUE(Actions().empty());

    // Cancel sends nothing; OK sends the accept with flags 1.
    m_Battles.m_BusyWeekdays.clear();
    m_pRow->GetAcceptButton()->Click();
    // at() throws when no box is open, so a missing question fails the test instead of reading
    // past the end.
    OpenKyvBoxes(kScreenWorld).at(0)->PressButton(kKyvBoxCancel);
    EXPECT_TRUE(Actions().empty());
    m_pRow->GetAcceptButton()->Click();
    ConfirmOk();
    // They made the challenge, so the guild named is the requester; in the request further down it
    // is the target. Either way it is the other side.
    EXPECT_EQ(Actions(), (std::vector<std::array<uint32_t, 6>>{
                             {1, uint32_t(kGangRowOtherGuild), uint32_t(kGangRowBattleTime), kGangRowMode,
                              uint32_t(kGangRowOwnGuild), 1}}));

    // Our own challenge names the target; a mode above 65535 goes as its low
    // 16 bits.
    ClearSent();
    ShowBattle(GangRowEntry(kGangRowOwnGuild, kGangRowOtherGuild, 0, 0, 65536));
    // Called directly because the accept button is hidden on our own challenge. 65536 is 0x10000,
    // whose low 16 bits are 0, and accepting works although that mode has no record.
    m_pRow->OnAccept();
    ConfirmOk();
    EXPECT_EQ(Actions(), (std::vector<std::array<uint32_t, 6>>{
                             {1, uint32_t(kGangRowOtherGuild), uint32_t(kGangRowBattleTime), 0,
                              uint32_t(kGangRowOtherGuild), 1}}));
}

TEST_F(PnlGangBattleItemTest, RefusingNamesItsCostUntilTheFourth)
{
    ShowBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 0));
    const struct {
        uint32_t refused;
        int64_t money;
        int32_t boom;
    } cases[] = {{0, 10000, 5}, {1, 20000, 10}, {2, 30000, 15}, {3, 0, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        // The count is read at the click, so the row need not be shown again for a new price.
        m_Battles.m_nRefused = c.refused;
        std::u16string expected = Text("IDS_DLG_GANGBATTLE_REFUSE_FREE");
        // 0, 1 and 2 earlier refusals cost the first, second and third step; from 3 on the refusal
        // is free.
        if (c.refused < 3)
            FormatW(expected, Text("IDS_DLG_GANGBATTLE_REFUSE_COST").c_str(), FormatMoney(c.money, false, 0), c.boom);
        m_pRow->GetRefuseButton()->Click();
        EXPECT_EQ(ConfirmOk(), expected);
    }
    // Nothing is cleared within the loop, so the five confirmed refusals add up, the free ones
    // included.
    EXPECT_EQ(Actions().size(), 5u);
    EXPECT_EQ(Actions()[0][0], PnlGangBattleItem::kActionRefuse);

    // Refusing also needs the post; a mode without a record asks nothing.
    ClearSent();
    m_Guild.m_nPost = 0;
    m_pRow->GetRefuseButton()->Click();
    ConfirmOk();
    EXPECT_EQ(TakeMessages(), (std::vector<uint32_t>{14613}));
    // Without a record there is no price to name, so the click opens no box. Accepting needs no
    // such record.
    ShowBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 0, 0, 99));
    m_pRow->GetRefuseButton()->Click();
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    // Without guild information OK sends nothing.
    m_Guild.m_nPost = 1;
    ShowBattle(GangRowEntry(kGangRowOtherGuild, kGangRowOwnGuild, 0));
    m_pRow->GetRefuseButton()->Click();
    // The guild information goes away while the question is open, which shows that OK looks it up
    // anew.
    m_Guild.m_bHasGuild = false;
    ConfirmOk();
    // The sent list was last cleared before the refusal with post 0, so this also covers that one.
    EXPECT_TRUE(Actions().empty());
}

} // namespace
