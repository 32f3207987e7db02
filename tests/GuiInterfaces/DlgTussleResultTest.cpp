// The arena result window on its layout: the result and level lines from
// the result message (its count bounded by the entries it holds), the
// arena status while shown, and the quit request after ten seconds or at
// once from the leave button, never both.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <vector>

#include "DlgTussleResult.h"
#include "HUDButton.h"
#include "HUDRichLabel.h"
#include "KyvTime.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "RichLabelElements.h"

namespace {

using worldtest::WorldWindowTest;

struct TussleResultEntry {
    uint8_t kind;
    int32_t value;
};

class DlgTussleResultTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgTussle_Result.xml", logintest::ReadSourceFile("DlgTussle_Result.xml"));
        m_pResult = LoadWorld<DlgTussleResult>("DlgTussle_Result.xml");
        ASSERT_NE(m_pResult, nullptr);
    }
    void TearDown() override
    {
        ClearPlayerStatus();
        WorldWindowTest::TearDown();
    }
    void SendResult(uint32_t outcome, const std::vector<TussleResultEntry>& entries, uint32_t count)
    {
        Notify(INLMSG_TUSSLE_RESULT, [&](IMessageWriter& w) {
            w.WriteBits(outcome, 32);
            w.WriteBits(count, 32);
            for (const TussleResultEntry& e : entries)
                w.WriteBits64(uint64_t(e.kind) | uint64_t(uint32_t(e.value)) << 32, 64);
        });
    }
    std::vector<std::u16string> Lines() const
    {
        std::vector<std::u16string> lines;
        for (CHUDRichLabelParagraph* paragraph : m_pResult->GetText()->GetParagraphs()) {
            std::u16string line;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                line += element->GetText();
            lines.push_back(line);
        }
        return lines;
    }
    static std::u16string Key(const char* key, int32_t value)
    {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), value);
        return text;
    }
    size_t Quits() const
    {
        const std::vector<uint32_t> ids = RequestIds();
        return size_t(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_QUIT_TUSSLE)));
    }
    // A frame and the client's timer tick.
    void Tick(uint32_t milliseconds)
    {
        m_pBed->Frame(milliseconds);
        CTimerList::GetInstance()->Update();
    }
    static bool HasArenaStatus()
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), DlgTussleResult::kArenaStatus) != set.end();
    }

    DlgTussleResult* m_pResult = nullptr;
};

TEST_F(DlgTussleResultTest, EveryControlIsNeeded)
{
    for (const char* control : {"DlgTussle_Result_Rbl", "DlgTussle_Result_Btn"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTussle_Result.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTussleResult>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgTussleResult, Line "));
    }
}

TEST_F(DlgTussleResultTest, TheResultNamesItsChangesAndAGloryLossShowsItsSize)
{
    SendResult(0, {{0, 120}, {1, -5}, {7, 99}, {2, 1}}, 4);
    ASSERT_TRUE(m_pResult->IsVisible());
    std::vector<std::u16string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    std::u16string won;
    FormatW(won, GetHUDString("IDS_DLGTUSSLE_RESULT_WIN").c_str(), Key("IDS_DLGTUSSLE_RESULT_EXP_UP", 120),
            Key("IDS_DLGTUSSLE_RESULT_GLORY_UP", 5));
    EXPECT_EQ(lines[0], won);
    EXPECT_EQ(lines[1], Key("IDS_DLGTUSSLE_RESULT_LEVELUP", 1));

    // Lost, no level change: the timer line follows the result line; a later
    // entry of a kind wins; a count beyond the entries held reads only those.
    SendResult(3, {{0, 10}, {0, -30}}, 1000000);
    lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    std::u16string lost;
    FormatW(lost, GetHUDString("IDS_DLGTUSSLE_RESULT_LOST").c_str(), Key("IDS_DLGTUSSLE_RESULT_EXP_DOWN", 30),
            Key("IDS_DLGTUSSLE_RESULT_GLORY_UP", 0));
    EXPECT_EQ(lines[0], lost);

    // The smallest changes there are show their size without wrapping.
    SendResult(3, {{0, INT32_MIN}, {1, INT32_MIN}, {2, INT32_MIN}}, 3);
    lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    FormatW(lost, GetHUDString("IDS_DLGTUSSLE_RESULT_LOST").c_str(), Key("IDS_DLGTUSSLE_RESULT_EXP_DOWN", INT32_MAX),
            Key("IDS_DLGTUSSLE_RESULT_GLORY_UP", INT32_MAX));
    EXPECT_EQ(lines[0], lost);
    EXPECT_EQ(lines[1], Key("IDS_DLGTUSSLE_RESULT_LEVELDOWN", INT32_MAX));
}

TEST_F(DlgTussleResultTest, TheQuitGoesAfterTenSecondsOrAtOnceButNeverTwice)
{
    SendResult(0, {}, 0);
    EXPECT_TRUE(HasArenaStatus());
    Tick(9000);
    EXPECT_EQ(Quits(), 0u);
    Tick(1100);
    Tick(16);
    EXPECT_EQ(Quits(), 1u);

    ClearSent();
    m_pResult->Show(false);
    EXPECT_FALSE(HasArenaStatus());
    SendResult(0, {}, 0);
    Tick(2000);
    m_pResult->GetLeaveButton()->Click();
    EXPECT_FALSE(m_pResult->IsVisible());
    Tick(9000);
    Tick(2000);
    EXPECT_EQ(Quits(), 1u);
    // The exit notice hides it.
    SendResult(0, {}, 0);
    Notify(INLMSG_TUSSLE_EXIT_NOTIFY);
    EXPECT_FALSE(m_pResult->IsVisible());
}

} // namespace
