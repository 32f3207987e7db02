// The arena scoreboard on its layout: the start countdown and the game time
// from the match's times, the team counts once the side is known, the
// result effects, the title drag and the reset on leaving.
#include "WorldWindowTestSupport.h"

#include <string>
#include <vector>

#include "DlgTussleState.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "KyvFormat.h"
#include "KyvTime.h"

namespace {

using worldtest::WorldWindowTest;

// Loads a fresh, hidden scoreboard for each test. The helpers send it notifications and build the
// expected captions from the game's own string table, so the tests hold for whatever wording the
// table has.
class DlgTussleStateTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgTussle_Scoreboard.xml", logintest::ReadSourceFile("DlgTussle_Scoreboard.xml"));
        m_pState = LoadWorld<DlgTussleState>("DlgTussle_Scoreboard.xml");
        ASSERT_NE(m_pState, nullptr);
        ASSERT_FALSE(m_pState->IsVisible());
    }
    // The three times go first at 32 bits each, in seconds, then the two team sizes at 8 bits, so
    // a size above 255 does not fit.
    void Info(uint32_t start, uint32_t end, uint32_t now, uint8_t team0, uint8_t team1)
    {
        Notify(INLMSG_TUSSLE_INFO_NOTIFY, [=](IMessageWriter& w) {
            w.WriteBits(start, 32);
            w.WriteBits(end, 32);
            w.WriteBits(now, 32);
            w.WriteBits(team0, 8);
            w.WriteBits(team1, 8);
        });
    }
    void Side(uint32_t side)
    {
        Notify(INLMSG_TUSSLE_TEAMSIGN, [side](IMessageWriter& w) { w.WriteBits(side, 32); });
    }
    // Moves the bed on by one frame, then runs the timers, so a countdown caption is up to date
    // when the test reads it.
    void Tick(uint32_t milliseconds)
    {
        m_pBed->Frame(milliseconds);
        CTimerList::GetInstance()->Update();
    }
    // Puts the duration in place of the string's %s by hand. A string without %s makes find return
    // npos and replace throw, so a broken entry fails the test.
    static std::u16string Timed(const char* key, uint32_t seconds)
    {
        std::u16string duration;
        FormatDurationByFlags(duration, int64_t(seconds), 10);
        std::u16string text = GetHUDString(key);
        text.replace(text.find(u"%s"), 2, duration);
        return text;
    }
    static std::u16string Count(const char* key, int32_t current, int32_t start)
    {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), current, start);
        return text;
    }
    std::u16string Timer() const { return m_pState->GetTimerLabel()->GetCaption(); }

    DlgTussleState* m_pState = nullptr;
};

TEST_F(DlgTussleStateTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgTussleState, m_pState);
    for (const char* control : {"DlgTussle_Scoreboard_RzbTitle", "DlgTussle_Scoreboard_Lbl",
                                "DlgTussle_Scoreboard_Lbl1", "DlgTussle_Scoreboard_Lbl2"}) {
        SCOPED_TRACE(control);
        // One control is cut from the layout per pass, and the console is emptied, so a line left
        // by an earlier pass cannot satisfy the check.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTussle_Scoreboard.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTussleState>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgTussleState, Line "));
    }
}

TEST_F(DlgTussleStateTest, AStartAheadCountsDownThenShowsTheWholeGameTime)
{
    // The start lies 1030 - 1000 = 30 seconds ahead and the game lasts 1630 - 1030 = 600 seconds.
    Info(1030, 1630, 1000, 5, 5);
    EXPECT_TRUE(m_pState->IsVisible());
    EXPECT_EQ(m_pState->GetGameDuration(), 600u);
    EXPECT_EQ(Timer(), Timed("IDS_DLGTUSSLE_SCOREBOARD_START_COUNT_DOWN", 30));
    Tick(0);
    Tick(29000);
    EXPECT_EQ(Timer(), Timed("IDS_DLGTUSSLE_SCOREBOARD_START_COUNT_DOWN", 1));
    // 29000 + 1100 = 30100 ms is just past the start, so the label changes from the countdown to
    // the game time.
    Tick(1100);
    EXPECT_EQ(Timer(), Timed("IDS_DLGTUSSLE_SCOREBOARD_GAME_TIME", 600)) << "end - start";
}

TEST_F(DlgTussleStateTest, ABegunMatchShowsItsTimeLeftAtOnce)
{
    // Once the start has come, the time left runs from now: 1600 - 1000 = 600 even for a start at
    // 900. A match already over gives 0, where 950 - 1000 in uint32_t would wrap to 4294967246.
    const struct {
        uint32_t start, end, now, left;
    } cases[] = {{1000, 1600, 1000, 600}, {900, 1600, 1000, 600}, {900, 950, 1000, 0}};
    for (const auto& c : cases) {
        Info(c.start, c.end, c.now, 3, 3);
        EXPECT_EQ(m_pState->GetGameDuration(), c.left) << c.start << " " << c.end;
        if (c.left) {
            EXPECT_EQ(Timer(), Timed("IDS_DLGTUSSLE_SCOREBOARD_GAME_TIME", c.left));
        }
    }
}

TEST_F(DlgTussleStateTest, TheCountsWaitForTheSideAndPutOwnTeamFirst)
{
    const std::u16string own = m_pState->GetOwnLabel()->GetCaption();
    const std::u16string enemy = m_pState->GetEnemyLabel()->GetCaption();
    Info(1000, 1600, 1000, 5, 4);
    // The update brings only the current counts, team 0 then team 1; the 5 and 4 of the info stay
    // as the starting counts.
    Notify(INLMSG_TUSSLE_INFO_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(3, 8);
        w.WriteBits(2, 8);
    });
    EXPECT_EQ(m_pState->GetOwnLabel()->GetCaption(), own) << "the layout's texts before the side";
    EXPECT_EQ(m_pState->GetEnemyLabel()->GetCaption(), enemy);
    // Side 1 makes team 1 the own team, 2 of 4, and team 0 the enemy, 3 of 5. The counts that came
    // earlier appear now without a new update.
    Side(1);
    EXPECT_EQ(m_pState->GetOwnLabel()->GetCaption(), Count("IDS_DLGTUSSLE_SCOREBOARD_ONESELF_COUNT", 2, 4));
    EXPECT_EQ(m_pState->GetEnemyLabel()->GetCaption(), Count("IDS_DLGTUSSLE_SCOREBOARD_ENEMY_COUNT", 3, 5));
    Side(0);
    EXPECT_EQ(m_pState->GetOwnLabel()->GetCaption(), Count("IDS_DLGTUSSLE_SCOREBOARD_ONESELF_COUNT", 3, 5));
    // 7 names neither team, so the captions of side 0 stay.
    Side(7);
    EXPECT_EQ(m_pState->GetOwnLabel()->GetCaption(), Count("IDS_DLGTUSSLE_SCOREBOARD_ONESELF_COUNT", 3, 5));

    Notify(INLMSG_TUSSLE_EXIT_NOTIFY);
    EXPECT_FALSE(m_pState->IsVisible());
    EXPECT_EQ(m_pState->GetSide(), -1);
}

TEST_F(DlgTussleStateTest, TheResultPlaysItsEffectAndTheTitleDragsTheBoard)
{
    for (uint32_t outcome : {0u, 2u})
        Notify(INLMSG_TUSSLE_RESULT, [outcome](IMessageWriter& w) { w.WriteBits(outcome, 32); });
    ASSERT_EQ(m_Effects.m_Interface.size(), 2u);
    EXPECT_EQ(m_Effects.m_Interface[0].strName, "PVP_shengli");
    EXPECT_EQ(m_Effects.m_Interface[1].strName, "PVP_shibai");
    EXPECT_FLOAT_EQ(m_Effects.m_Interface[1].Position.y, 150.0f);
    EXPECT_FLOAT_EQ(m_Effects.m_Interface[1].Position.z, 70.0f);

    const HUD_POSITION start = m_pState->GetPos();
    CHUDWindow* title = m_pState->GetTitle();
    title->RaisePlainEvent(7);
    CHUDNotifyMessage drag(6, title, title->GetID());
    // Words 0 and 1 carry the movement in x and y. uint32_t(-30) is 4294967266 and has to be read
    // back as signed to move the board 30 to the left.
    drag.SetWord(0, uint32_t(-30));
    drag.SetWord(1, 12);
    HUD_EVENT_HANDLER* handler = title->GetEventHandler(6);
    ASSERT_TRUE(handler && handler->HasNative());
    handler->method(&drag);
    EXPECT_EQ(m_pState->GetPos().x, start.x - 30);
    EXPECT_EQ(m_pState->GetPos().y, start.y + 12);
}

} // namespace
