// The quiz window on its layout: the states a round goes through, the
// countdown that catches up one second a frame, the helps and their uses,
// the answers, the score and top list, and leaving the activity on close.
#include "WorldWindowTestSupport.h"

#include <algorithm>

#include "DlgQuiz.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "QuizSpec.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Holds the question, the answers and the top list as plain members and hands out references to
// them, so a test changes what the window reads next by assigning to a member before it sends the
// notice.
class CQuizTestSpec final : public CQuizSpec {
public:
    std::string m_Question = "Which?";
    std::vector<std::string> m_Answers = {"A", "B", "C"};
    std::vector<QuizTopEntry> m_Top;
    const std::string& GetQuestion() override { return m_Question; }
    const std::vector<std::string>& GetAnswers() override { return m_Answers; }
    const std::vector<QuizTopEntry>& GetTopList() override { return m_Top; }
};

// Begin passes this id to the window, and the answer, help and leave requests are expected to
// carry it back.
constexpr uint32_t kQuizTestActivity = 77;

class DlgQuizTest : public WorldWindowTest {
protected:
    // The mouse's left or right click in the middle of a control.
    int ClickOn(CHUDWindow* control, bool right = false)
    {
        // Goes through the test bed's mouse at the middle of the control (x 100 and width 40 give
        // 120), so the click has to find its target on the screen, unlike Click() called on the
        // button itself.
        const HUD_RECT at = control->GetScreenRect();
        const int32_t x = at.x + at.width / 2, y = at.y + at.height / 2;
        return right ? m_pBed->RightClick(x, y) : m_pBed->Click(x, y);
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgQuiz.xml", logintest::ReadSourceFile("DlgQuiz.xml"));
        // Set before the window loads, and cleared after the base's tear-down, so the window has a
        // quiz to read from for as long as it exists.
        g_pQuizSpec = &m_Quiz;
        m_pDlg = LoadWorld<DlgQuiz>("DlgQuiz.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        WorldWindowTest::TearDown();
        g_pQuizSpec = nullptr;
    }
    // Writes the values one after another in 32 bits, so the order in the vector is the order in
    // which the window reads them.
    void Words(uint32_t eventId, std::vector<uint32_t> words)
    {
        Notify(eventId, [&words](IMessageWriter& w) {
            for (uint32_t word : words)
                w.WriteBits(word, 32);
        });
    }
    // The words are the activity, the number of questions and the seconds of the waiting
    // countdown; 0 seconds means waiting without one.
    void Begin(uint32_t seconds) { Words(INLMSG_QUIZ_BEGIN, {kQuizTestActivity, 5, seconds}); }
    // The index counts from 0, so Ask(1) puts the second question.
    void Ask(uint32_t index) { Words(INLMSG_QUIZ_ASK, {0, index}); }
    // Frames until the preview's ten seconds have run out.
    void EndPreview()
    {
        // Ten frames of a second use up the preview; the other two already run in the choosing
        // state, so its countdown is two seconds down when this returns.
        for (int i = 0; i < 12; ++i)
            m_pBed->Frame(1000);
    }
    // Builds the expected text from the same string table the window uses, so the tests do not
    // depend on the wording.
    std::u16string Format(const char* key, int32_t value) const
    {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), value);
        return text;
    }
    static bool HasStatus(uint32_t status)
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), status) != set.end();
    }
    std::vector<bool> HelpsEnabled() const
    {
        std::vector<bool> enabled;
        for (int32_t i = 0; i < DlgQuiz::kHelpButtons; ++i)
            enabled.push_back(m_pDlg->GetHelpButton(i)->IsEnable());
        return enabled;
    }
    void Select(int32_t answer)
    {
        // Raises the selection event straight on the radio button, so the window's handler runs
        // without the mouse and even if the button is disabled.
        m_pDlg->GetAnswerButton(answer)->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 0); });
    }

    CQuizTestSpec m_Quiz;
    DlgQuiz* m_pDlg = nullptr;
};

TEST_F(DlgQuizTest, AMissingControlFailsTheWindowWithoutALogLine)
{
    EXPECT_EQ(g_pDlgQuiz, m_pDlg);
    for (const char* control : {"DlgQuiz_BtnHelp4", "DlgQuiz_LblTimer", "DlgQuiz_RadAnswer3", "DlgQuiz_LblAnswer1",
                                "DlgQuiz_LstRank", "DlgQuiz_PicSprShowBox"}) {
        SCOPED_TRACE(control);
        // Cleared on each pass, so a line logged for one control cannot be taken for the next
        // one's.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgQuiz.xml", control));
        EXPECT_EQ(LoadWorld<DlgQuiz>("Broken.xml"), nullptr);
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

TEST_F(DlgQuizTest, ARoundGoesThroughItsStates)
{
    // Both rounds begin on the same window: the second has to replace the first one's state, and
    // its countdown of 0 must also empty the count label that still shows 5.
    const struct {
        const char* what;
        uint32_t seconds;
        int32_t state;
        std::u16string count;
    } begins[] = {{"with a countdown", 30, DlgQuiz::kWaitingCountdown, Format("IDS_DLG_QUIZ_COUNT", 5)},
                  {"without", 0, DlgQuiz::kWaiting, u""}};
    for (const auto& b : begins) {
        SCOPED_TRACE(b.what);
        Begin(b.seconds);
        EXPECT_TRUE(m_pDlg->IsVisible());
        EXPECT_TRUE(HasStatus(DlgQuiz::kPlayerStatus));
        EXPECT_EQ(m_pDlg->GetState(), b.state);
        EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), b.count);
        EXPECT_EQ(m_pDlg->GetCountdown(), int32_t(b.seconds));
    }

    Ask(1);
    // With five questions announced and index 1 asked, 5 - 1 - 1 = 3 questions are still to come,
    // which is the count expected below.
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kPreview);
    EXPECT_EQ(m_pDlg->GetCountdown(), 10);
    EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), Format("IDS_DLG_QUIZ_COUNT", 3));
    std::u16string question;
    // The caption numbers the questions from 1, so index 1 is shown as 2.
    FormatW(question, GetHUDString("IDS_DLG_QUIZ_QUESTION_FMT").c_str(), 2, std::u16string(u"Which?"));
    EXPECT_EQ(m_pDlg->GetQuestionLabel()->GetCaption(), question);
    EXPECT_EQ(HelpsEnabled(), std::vector<bool>(6, true));
    // During the preview the answers can be read but not picked, while the six helps are open;
    // once the choosing starts it is the other way round.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(m_pDlg->GetAnswerButton(i)->IsVisible());
        EXPECT_FALSE(m_pDlg->GetAnswerButton(i)->IsEnable());
    }
    EXPECT_EQ(m_pDlg->GetAnswerLabel(2)->GetCaption(), u"C");

    EndPreview();
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kChoosing);
    // The choosing countdown starts from 11, and the two frames EndPreview has left over take it
    // to 9.
    EXPECT_EQ(m_pDlg->GetCountdown(), 11 - 2);
    EXPECT_EQ(HelpsEnabled(), std::vector<bool>(6, false));
    EXPECT_TRUE(m_pDlg->GetAnswerButton(0)->IsEnable());

    // An answer: {activity, question, number, seconds left}, then no other.
    ClearSent();
    Select(1);
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The question goes out as its index from 0, but the answer as a number from 1: Select(1) is
    // sent as 2.
    EXPECT_EQ(requests[0].words,
              (std::vector<uint32_t>{6, INLMSG_QUIZ_ANSWER, kQuizTestActivity, 1, 2, uint32_t(m_pDlg->GetCountdown())}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(m_pDlg->GetAnswerButton(i)->IsEnable());

    // The score with a place; the sprite tells right from wrong.
    Words(INLMSG_QUIZ_SCORE, {0, 0, 1, 40, 3});
    // Of the five words in the score notice the fourth, 40, becomes the points and the fifth, 3,
    // the place.
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kResult);
    EXPECT_EQ(m_pDlg->GetScoreLabel()->GetCaption(), Format("IDS_DLG_QUIZ_POINT", 40));
    EXPECT_EQ(m_pDlg->GetRankLabel()->GetCaption(), Format("IDS_DLG_QUIZ_PLACE", 3));
    EXPECT_TRUE(m_pDlg->GetSpritePicture()->IsVisible());
    // The result waits for the next notification.
    for (int i = 0; i < 6; ++i)
        m_pBed->Frame(1000);
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kResult);

    // An ending of 2 seconds closes the window and leaves the activity.
    ClearSent();
    Words(INLMSG_QUIZ_END, {2});
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kEnding);
    // The first second takes the ending from 2 to 1 and the window stays; the next takes it to 0
    // and closes it.
    m_pBed->Frame(1000);
    EXPECT_TRUE(m_pDlg->IsVisible());
    m_pBed->Frame(1000);
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kIdle);
    EXPECT_FALSE(HasStatus(DlgQuiz::kPlayerStatus));
    requests = Requests();
    // The closing by countdown sends exactly one leave request, with the activity remembered from
    // Begin.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_ACTIVITY_REQUEST_LEAVE, kQuizTestActivity}));
}

// The ending's countdown closes the window; closed, the quiz is idle and
// its window is left out of the frames.
TEST_F(DlgQuizTest, AClosedQuizIsLeftOutOfTheFrames)
{
    ASSERT_FALSE(m_pDlg->IsVisible());
    Begin(3);
    ASSERT_TRUE(m_pDlg->IsVisible());
    Words(INLMSG_QUIZ_END, {1});
    // The loop is bounded: a quiz that fails to close after its one second ends in the assertion
    // below and not in an endless run.
    for (int i = 0; i < 3 && m_pDlg->IsVisible(); ++i)
        m_pBed->Frame(1000);
    ASSERT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kIdle);
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
}

// The player closed the quiz, then the server ends it: the ending's notice
// finds the window hidden, and the quiz goes idle, out of the frames,
// whether its countdown runs out or it ends at once. Nothing is sent twice.
TEST_F(DlgQuizTest, AnEndingAfterThePlayerClosedTheQuizLeavesItIdle)
{
    for (uint32_t seconds : {2u, 0u}) {
        SCOPED_TRACE(seconds);
        // The same window runs both rounds, so the second also shows that a quiz gone idle can
        // begin again.
        Begin(30);
        m_pBed->Frame(1000);
        ClickOn(m_pDlg->GetCloseButton());
        ASSERT_FALSE(m_pDlg->IsVisible());
        // The close has just sent its own leave request. Dropping it here means the check for no
        // requests at the end catches a second one sent by the ending.
        ClearSent();
        Words(INLMSG_QUIZ_END, {seconds});
        // Four seconds cover the longer ending of 2 with room to spare, and the ending of 0 must
        // stay idle through them.
        for (int i = 0; i < 4; ++i)
            m_pBed->Frame(1000);
        EXPECT_FALSE(m_pDlg->IsVisible());
        EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kIdle);
        EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
        EXPECT_TRUE(Requests().empty());
    }
}

TEST_F(DlgQuizTest, AStallIsCaughtUpOneSecondAFrame)
{
    Begin(0);
    Ask(0);
    // One second is taken off per frame and the rest is carried over. 2500 ms give 9 and leave
    // 1500; 1 ms more gives 8 and leaves 501; another leaves 502 and changes nothing; 500 more
    // make 1002, which gives 7.
    m_pBed->Frame(2500);
    EXPECT_EQ(m_pDlg->GetCountdown(), 9);
    m_pBed->Frame(1);
    EXPECT_EQ(m_pDlg->GetCountdown(), 8);
    m_pBed->Frame(1);
    EXPECT_EQ(m_pDlg->GetCountdown(), 8);
    m_pBed->Frame(500);
    EXPECT_EQ(m_pDlg->GetCountdown(), 7);
    EXPECT_EQ(m_pDlg->GetTimerLabel()->GetCaption(), Format("IDS_DLG_QUIZ_PREVIEW_TIME", 7));
}

TEST_F(DlgQuizTest, HelpsSpendTheirUsesInOrder)
{
    Begin(0);
    Ask(0);
    // Button 30017 first spends the flag of 30016.
    ClearSent();
    m_pDlg->GetHelpButton(2)->Click();
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The last two words are the question's index, 0, and the index of the help actually spent, 1,
    // not that of the button clicked, 2.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_QUIZ_HELP_REQUEST, kQuizTestActivity, 0, 1}));
    EXPECT_TRUE(m_pDlg->IsHelpUsed(1));
    EXPECT_FALSE(m_pDlg->IsHelpUsed(2));
    // One help closes the whole row until the next question, including the buttons that still have
    // uses.
    EXPECT_EQ(HelpsEnabled(), std::vector<bool>(6, false));
    // The removal strikes the answer through at once and keeps it off while choosing.
    Words(INLMSG_QUIZ_HELP_RESPONSE, {0, 0, 1, 2});
    // The response names kind 1 and answer 2; answers are numbered from 1 there, so the button at
    // index 1 is the one removed.
    EXPECT_FALSE(m_pDlg->GetAnswerButton(1)->IsEnable());
    // Bit 0x4000 of the text alignment is the strike-through, tested by itself because the other
    // bits hold the rest of the alignment.
    EXPECT_NE(m_pDlg->GetAnswerLabel(1)->GetTextAlign() & 0x4000u, 0u);
    EndPreview();
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kChoosingAfterRemoval);
    EXPECT_TRUE(m_pDlg->GetAnswerButton(0)->IsEnable());
    EXPECT_FALSE(m_pDlg->GetAnswerButton(1)->IsEnable());
    EXPECT_TRUE(m_pDlg->GetAnswerButton(2)->IsEnable());

    // The next question: 30016 stays spent, 30017 has one use left; the strike-through goes.
    Ask(1);
    // The used flags outlive a question: index 1 stays closed, while index 2, whose click spent
    // the other flag, is open again.
    EXPECT_EQ(HelpsEnabled(), (std::vector<bool>{true, false, true, true, true, true}));
    EXPECT_EQ(m_pDlg->GetAnswerLabel(1)->GetTextAlign() & 0x4000u, 0u);
    // Kind 2 names the answer: the choice stays closed, the result checks it.
    m_pDlg->GetHelpButton(0)->Click();
    Words(INLMSG_QUIZ_HELP_RESPONSE, {0, 0, 2, 3});
    EndPreview();
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kChoosingAfterHint);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(m_pDlg->GetAnswerButton(i)->IsEnable());
    Words(INLMSG_QUIZ_SCORE, {0, 0, 0, 10, 9});
    // The hint named answer 3, so once the score arrives it is the button at index 2 that gets
    // checked, although the player picked nothing.
    EXPECT_EQ(m_pDlg->GetAnswerButton(2)->GetCheck(), 1);
    EXPECT_EQ(m_pDlg->GetAnswerButton(0)->GetCheck(), 0);

    // Responses with answer -1 or an unknown kind change nothing.
    Ask(2);
    Words(INLMSG_QUIZ_HELP_RESPONSE, {0, 0, 1, uint32_t(-1)});
    Words(INLMSG_QUIZ_HELP_RESPONSE, {0, 0, 4, 1});
    EndPreview();
    // Had either response been taken, the preview would have ended in one of the two states that
    // follow a help.
    EXPECT_EQ(m_pDlg->GetState(), DlgQuiz::kChoosing);
}

TEST_F(DlgQuizTest, NumbersAtTheEndsOfTheServersRangeShowWithoutWrapping)
{
    // A count far below the index, the last index there is, and a help
    // naming the smallest answer.
    Words(INLMSG_QUIZ_BEGIN, {kQuizTestActivity, 0x80000000u, 0});
    Ask(0x7FFFFFFFu);
    // Read as signed, the count is INT32_MIN; taking the index and one more from it would wrap to
    // a positive number, so the result is held at the lower end.
    EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), Format("IDS_DLG_QUIZ_COUNT", INT32_MIN));
    std::u16string question;
    // The number shown is the index plus one, which does not fit for INT32_MAX, so it stays at
    // INT32_MAX.
    FormatW(question, GetHUDString("IDS_DLG_QUIZ_QUESTION_FMT").c_str(), INT32_MAX, std::u16string(u"Which?"));
    EXPECT_EQ(m_pDlg->GetQuestionLabel()->GetCaption(), question);
    Words(INLMSG_QUIZ_HELP_RESPONSE, {0, 0, 1, 0x80000000u});
    EndPreview();
    // Turning answer 0x80000000 into an index by taking off one would wrap as well. It matches no
    // answer, so none may be disabled or struck through.
    for (int32_t i = 0; i < DlgQuiz::kAnswers; ++i) {
        EXPECT_TRUE(m_pDlg->GetAnswerButton(i)->IsEnable());
        EXPECT_EQ(m_pDlg->GetAnswerLabel(i)->GetTextAlign() & 0x4000u, 0u);
    }
}

TEST_F(DlgQuizTest, AQuestionWithTwoAnswersHidesTheThird)
{
    m_Quiz.m_Answers = {"Yes", "No"};
    Begin(0);
    Ask(0);
    EXPECT_TRUE(m_pDlg->GetAnswerButton(1)->IsVisible());
    EXPECT_FALSE(m_pDlg->GetAnswerButton(2)->IsVisible());
    EXPECT_EQ(m_pDlg->GetAnswerLabel(2)->GetCaption(), u"");
    EndPreview();
    // Checked again after the preview, because the change to choosing touches the answer buttons
    // and must not bring back the one without text.
    EXPECT_FALSE(m_pDlg->GetAnswerButton(2)->IsVisible());
}

TEST_F(DlgQuizTest, TheTopListSkipsEntriesWithoutPoints)
{
    QuizTopEntry entry;
    // The points are stored unsigned, so Cy's -1 is kept as 0xFFFFFFFF. The window has to read it
    // as signed again, or Cy would be listed with a huge score.
    for (auto [name, points] : std::vector<std::pair<const char*, int32_t>>{{"Ann", 30}, {"Bo", 0}, {"Cy", -1}, {"Di", 12}}) {
        entry.strText1 = name;
        entry.nValue1 = uint32_t(points);
        m_Quiz.m_Top.push_back(entry);
    }
    Notify(INLMSG_QUIZ_TOP_BOARD);
    CHUDList* list = m_pDlg->GetTopList();
    // Ann and Di remain. Places count the listed entries, so Di gets 2 although the entry stands
    // fourth in the source; the points sit in the row's child item.
    ASSERT_EQ(list->GetItemCount(), 2);
    std::u16string first, second;
    FormatW(first, GetHUDString("IDS_DLG_QUIZ_RANK_FMT1").c_str(), 2, std::u16string(u"Di"));
    FormatW(second, GetHUDString("IDS_DLG_QUIZ_RANK_FMT2").c_str(), 12);
    EXPECT_EQ(list->GetItemText(list->GetItem(1)), first);
    EXPECT_EQ(list->GetItemText(list->GetChildItem(list->GetItem(1), 1)), second);
}

TEST_F(DlgQuizTest, ClosingLeavesTheActivityOnlyDuringARound)
{
    // The cases share one window and depend on their order: "idle" has no round only because the
    // close in "waiting" ended the one before it.
    const struct {
        const char* what;
        std::vector<uint32_t> ending; // empty: no ending
        bool open;                    // the window is shown before the close
        size_t leaves;
    } cases[] = {
        {"waiting", {}, true, 1},
        {"idle", {}, false, 0},
        {"an ending at 0", {0}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        // Show(true) opens the window without a round, so there is no activity to leave when it
        // closes.
        if (c.open)
            Begin(30);
        else
            m_pDlg->Show(true);
        if (!c.ending.empty())
            Words(INLMSG_QUIZ_END, c.ending);
        else
            m_pDlg->GetCloseButton()->Click();
        EXPECT_FALSE(m_pDlg->IsVisible());
        size_t leaves = 0;
        for (const auto& r : Requests())
            leaves += r.words.size() == 3 && r.words[1] == uint32_t(INLMSG_ACTIVITY_REQUEST_LEAVE) &&
                      r.words[2] == kQuizTestActivity;
        EXPECT_EQ(leaves, c.leaves);
        // Together with the count above this shows that nothing but the leave request was sent.
        EXPECT_EQ(Requests().size(), c.leaves);
    }
    // The help page opens on the layout's topic.
    ASSERT_NE(LoadGuideBook(), nullptr);
    m_pDlg->GetHelpPageButton()->Click();
    EXPECT_EQ(ShownHelpTopic(), 61);
}

} // namespace
