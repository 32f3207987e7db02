/*
 * Runs the quiz window as a state machine fed by server messages and a one-second countdown. A
 * begin message resets the window and starts the wait; each question then goes through a preview,
 * in which help can be asked for, a choosing time and a result, until the end message closes the
 * quiz. Question texts, answers and the top list are read from g_pQuizSpec, while the messages
 * bring indexes, times and scores. SetState decides which controls can be used, and Render
 * advances the countdown even while the window is hidden. Hiding the window during a quiz also
 * leaves the activity.
 */
#include "DlgQuiz.h"

#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "HUDButton.h"
#include "HUDGeometry.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "QuizSpec.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kQuizEventClick = 107;
constexpr int32_t kQuizEventSelect = 109;
// A single bit kept among the text alignment flags. It is set with OR and cleared with AND, so the
// label's real alignment survives.
constexpr uint32_t kQuizStrikeThrough = 0x4000;
constexpr int32_t kQuizPreviewSeconds = 10;
constexpr int32_t kQuizChoosingSeconds = 11;
constexpr int32_t kQuizResultSeconds = 3;

const uint32_t kQuizEvents[] = {INLMSG_QUIZ_BEGIN, INLMSG_QUIZ_END,      INLMSG_QUIZ_ASK,
                                INLMSG_QUIZ_SCORE, INLMSG_QUIZ_TOP_BOARD, INLMSG_QUIZ_HELP_RESPONSE};

// The help kind of each help button, and the buttons whose uses a kind
// spends, in the order they are spent.
const int32_t kQuizHelpKinds[DlgQuiz::kHelpButtons] = {2, 1, 1, 3, 3, 3};
// A run of entries in m_bHelpUsed: the first index and how many follow from there.
struct QuizHelpUses {
    int32_t first;
    int32_t count;
};
// The runs mirror kQuizHelpKinds and must change together with it: button 0 is kind 2, buttons 1
// and 2 are kind 1, buttons 3 to 5 are kind 3.
QuizHelpUses QuizUsesOfKind(int32_t kind)
{
    switch (kind) {
    case 2:
        return {0, 1};
    case 1:
        return {1, 2};
    default:
        return {3, 3};
    }
}

std::u16string QuizWide(const std::string& utf8)
{
    std::u16string wide;
    KyvUtf8ToWide(utf8.data(), utf8.size(), wide);
    return wide;
}

// Reads one 32-bit field; sizes are in bits. A null or short message gives 0, so a begin message
// without seconds waits with no countdown and an end message without them ends the quiz at once.
uint32_t QuizRead32(IMessageReader* reader)
{
    return reader && reader->Size() - reader->Tell() >= 32 ? reader->ReadBits(32) : 0;
}

} // namespace

DlgQuiz::DlgQuiz() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgQuiz, this);
}

DlgQuiz::~DlgQuiz()
{
    if (g_pDlgQuiz == this)
        g_pDlgQuiz = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kQuizEvents)
            events->Unregister(eventId, this);
}

// Binds the controls and registers for the quiz events last. If a control is missing it returns
// before that, so event handlers can use the controls without null checks.
int DlgQuiz::OnInitDialog()
{
    for (int32_t i = 0; i < kHelpButtons; ++i) {
        m_pHelpButtons[i] = dynamic_cast<CHUDButton*>(GetChildByID(kFirstHelpId + i));
        if (!m_pHelpButtons[i])
            return 0;
        m_pHelpButtons[i]->AddEventHandler(this, kQuizEventClick, [this, i](CHUDMessage*) { OnHelpButton(i); });
    }
    m_pLblCount = dynamic_cast<CHUDLabel*>(GetChildByName("DlgQuiz_LblCount"));
    m_pLblTimer = dynamic_cast<CHUDLabel*>(GetChildByName("DlgQuiz_LblTimer"));
    m_pLblQuestion = dynamic_cast<CHUDLabel*>(GetChildByName("DlgQuiz_LblQuestion"));
    if (!m_pLblCount || !m_pLblTimer || !m_pLblQuestion)
        return 0;
    for (int32_t i = 0; i < kAnswers; ++i) {
        m_pAnswerButtons[i] = dynamic_cast<CHUDRadioButton*>(GetChildByID(kFirstAnswerId + i));
        m_pAnswerLabels[i] = dynamic_cast<CHUDLabel*>(GetChildByID(kFirstAnswerLabelId + i));
        if (!m_pAnswerButtons[i] || !m_pAnswerLabels[i])
            return 0;
        // Answers are numbered from 1 on the wire and from 0 in the arrays. OnHelpResponse
        // converts the other way.
        m_pAnswerButtons[i]->AddEventHandler(this, kQuizEventSelect, [this, i](CHUDMessage*) { OnAnswer(i + 1); });
    }
    m_pLstRank = dynamic_cast<CHUDList*>(GetChildByName("DlgQuiz_LstRank"));
    m_pLblRank = dynamic_cast<CHUDLabel*>(GetChildByName("DlgQuiz_LblRank"));
    m_pLblScore = dynamic_cast<CHUDLabel*>(GetChildByName("DlgQuiz_LblScore"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgQuiz_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgQuiz_BtnClose"));
    m_pPicSprite = dynamic_cast<CHUDPicture*>(GetChildByName("DlgQuiz_PicSprShowBox"));
    if (!m_pLstRank || !m_pLblRank || !m_pLblScore || !m_pBtnHelp || !m_pBtnClose || !m_pPicSprite)
        return 0;
    m_pBtnHelp->AddEventHandler(this, kQuizEventClick, [this](CHUDMessage*) { OnHelp(); });
    m_pBtnClose->AddEventHandler(this, kQuizEventClick, [this](CHUDMessage*) { Show(false); });
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kQuizEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgQuiz::OnGameEvent));
    // Lets Render tick and OnHide reset the window; both touch controls that have to exist by
    // then.
    m_bBound = true;
    return 1;
}

// The topic comes from the dialog's HelpID property; without that property the button does
// nothing.
void DlgQuiz::OnHelp()
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

uint32_t DlgQuiz::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_QUIZ_BEGIN: {
        const int32_t activity = int32_t(QuizRead32(reader));
        const int32_t count = int32_t(QuizRead32(reader));
        const int32_t seconds = int32_t(QuizRead32(reader));
        // Has to come before the members are stored, because Reset sets the activity and the
        // question count back to 0.
        Reset();
        m_nActivityId = activity;
        m_nQuestionCount = count;
        if (seconds != 0) {
            StartCountdown("IDS_DLG_QUIZ_START_TIMER", seconds);
            SetState(kWaitingCountdown);
        } else {
            StartCountdown("IDS_DLG_QUIZ_START_TIMER2", 0);
            SetState(kWaiting);
        }
        Show(true);
        return 1;
    }
    case INLMSG_QUIZ_END: {
        const int32_t seconds = int32_t(QuizRead32(reader));
        StartCountdown("IDS_DLG_QUIZ_ENDING_TIMER", seconds);
        SetState(kEnding);
        // With no seconds left there is no need to wait for the next tick. Otherwise TickCountdown
        // ends the quiz when the count gets to 0.
        if (seconds < 1)
            EndQuiz();
        return 1;
    }
    case INLMSG_QUIZ_ASK:
        // Reads past a field that is not used here, so that the next read gets the question index.
        QuizRead32(reader);
        m_nQuestionIndex = int32_t(QuizRead32(reader));
        // Forgets the last question's help before the new preview, or TickCountdown would apply it
        // to this question as well.
        m_nHelpKind = 0;
        m_nHelpAnswer = -1;
        StartCountdown("IDS_DLG_QUIZ_PREVIEW_TIME", kQuizPreviewSeconds);
        SetState(kPreview);
        ShowQuestion();
        return 1;
    case INLMSG_QUIZ_SCORE: {
        QuizRead32(reader);
        QuizRead32(reader);
        const int32_t right = int32_t(QuizRead32(reader));
        const int32_t points = int32_t(QuizRead32(reader));
        const int32_t place = int32_t(QuizRead32(reader));
        // Must run before SetState: ShowScore looks at the old state to tell whether the player
        // was still waiting, and kResult would hide that.
        ShowScore(right, points, place);
        StartCountdown("IDS_DLG_QUIZ_RESULT_TIME", kQuizResultSeconds);
        SetState(kResult);
        return 1;
    }
    case INLMSG_QUIZ_TOP_BOARD:
        ShowTopBoard();
        return 1;
    case INLMSG_QUIZ_HELP_RESPONSE: {
        // Two fields are skipped to get to the kind and the answer.
        QuizRead32(reader);
        QuizRead32(reader);
        const int32_t kind = int32_t(QuizRead32(reader));
        const int32_t answer = int32_t(QuizRead32(reader));
        OnHelpResponse(kind, answer);
        return 1;
    }
    default:
        return 0;
    }
}

void DlgQuiz::SetTimerText()
{
    std::u16string text;
    FormatW(text, m_strCountdownText.c_str(), m_nCountdown);
    m_pLblTimer->SetCaption(text);
}

// Takes the text pattern, the seconds and the current time as the new base, so the first step
// comes a full second from now. It leaves the state alone; callers set that separately.
void DlgQuiz::StartCountdown(const char* key, int32_t seconds)
{
    m_strCountdownText = GetHUDString(key);
    m_nCountdown = seconds;
    m_fCountdownBase = GetHUDSystem()->GetTime();
    SetTimerText();
}

// Called from Render once a frame. It lowers the count by at most one, stops at 0, and makes the
// two changes of state that depend on time: preview to choosing, and ending to closed. In the
// other states the count stays at 0 until a server message comes.
void DlgQuiz::TickCountdown()
{
    if (GetHUDSystem()->GetTime() - m_fCountdownBase < 1.0f)
        return;
    // One step a frame: seconds missed in a stall are caught up one by one.
    m_fCountdownBase += 1.0f;
    if (m_nCountdown > 0) {
        --m_nCountdown;
        SetTimerText();
    }
    if (m_nState == kPreview && m_nCountdown <= 0) {
        StartCountdown("IDS_DLG_QUIZ_CHOOSEING_TIMER", kQuizChoosingSeconds);
        // Help received during the preview decides how the choosing starts. Kind 3 has no state of
        // its own and goes to plain kChoosing.
        SetState(m_nHelpKind == 2 ? kChoosingAfterHint : m_nHelpKind == 1 ? kChoosingAfterRemoval : kChoosing);
    } else if (m_nState == kEnding && m_nCountdown < 1) {
        EndQuiz();
    }
}

// Stores the state and sets the controls to suit it. It starts no countdown and fills in no
// question; callers do that with StartCountdown and ShowQuestion.
void DlgQuiz::SetState(int32_t state)
{
    m_nState = state;
    // The countdown runs on while the window is hidden.
    SetHiddenWork(m_bBound && state != kIdle);
    // A slot without an answer stays hidden.
    const size_t offered = g_pQuizSpec ? g_pQuizSpec->GetAnswers().size() : 0;
    // Labels are shown for all slots, even those past the offered answers; ShowQuestion gives
    // those an empty caption.
    auto answers = [this, offered](bool shown, bool enabled) {
        for (int32_t i = 0; i < kAnswers; ++i) {
            m_pAnswerButtons[i]->Show(shown && size_t(i) < offered);
            m_pAnswerLabels[i]->Show(shown);
            m_pAnswerButtons[i]->Enable(enabled);
            m_pAnswerLabels[i]->Enable(enabled);
        }
    };
    // Help can be asked for in the preview alone, and a button stays grey once the use with its
    // index is spent.
    auto helps = [this](bool preview) {
        for (int32_t i = 0; i < kHelpButtons; ++i)
            m_pHelpButtons[i]->Enable(preview && !m_bHelpUsed[i]);
    };
    switch (state) {
    case kWaitingCountdown: {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_QUIZ_COUNT").c_str(), m_nQuestionCount);
        m_pLblCount->SetCaption(text);
        break;
    }
    case kWaiting:
        m_pLblCount->SetCaption(u"");
        break;
    case kPreview:
        helps(true);
        answers(true, false);
        // Removes the line that a removed answer got in the previous question, since the labels
        // are used again.
        for (CHUDLabel* label : m_pAnswerLabels)
            label->SetTextAlign(label->GetTextAlign() & ~kQuizStrikeThrough);
        break;
    case kChoosing:
        helps(false);
        answers(true, true);
        break;
    // After a kind 2 help the answers are visible but locked, so the player makes no choice on
    // this question.
    case kChoosingAfterHint:
        helps(false);
        answers(true, false);
        break;
    case kChoosingAfterRemoval:
        helps(false);
        answers(true, true);
        // Enabling all the answers just above also revived the removed one, so it is locked and
        // struck out again. The index is -1 when there is no help answer, hence the range test.
        if (m_nHelpAnswer >= 0 && m_nHelpAnswer < kAnswers) {
            m_pAnswerButtons[m_nHelpAnswer]->Enable(false);
            m_pAnswerLabels[m_nHelpAnswer]->Enable(false);
            CHUDLabel* label = m_pAnswerLabels[m_nHelpAnswer];
            label->SetTextAlign(label->GetTextAlign() | kQuizStrikeThrough);
        }
        break;
    // Changes what is enabled but not what is visible, so a result that comes during the wait does
    // not bring out the slots that Reset has hidden.
    case kResult:
        helps(false);
        for (int32_t i = 0; i < kAnswers; ++i) {
            m_pAnswerButtons[i]->Enable(false);
            m_pAnswerLabels[i]->Enable(false);
        }
        // A kind 2 help locked the answers, so its answer is the one ticked here.
        if (m_nHelpKind == 2 && m_nHelpAnswer >= 0 && m_nHelpAnswer < kAnswers)
            m_pAnswerButtons[m_nHelpAnswer]->SetCheck(1);
        break;
    case kEnding:
        helps(false);
        for (int32_t i = 0; i < kAnswers; ++i) {
            m_pAnswerButtons[i]->Enable(false);
            m_pAnswerLabels[i]->Enable(false);
        }
        break;
    default:
        break;
    }
}

// Fills in the count, the question and the answers. The index counts from 0: with 10 questions and
// index 0 it shows 9 left and question 1, and with index 9 it shows 0 left and question 10.
void DlgQuiz::ShowQuestion()
{
    std::u16string text;
    // The count and the index are the server's: worked out wide.
    FormatW(text, GetHUDString("IDS_DLG_QUIZ_COUNT").c_str(),
            Clamp32(int64_t(m_nQuestionCount) - m_nQuestionIndex - 1));
    m_pLblCount->SetCaption(text);
    const std::string question = g_pQuizSpec ? g_pQuizSpec->GetQuestion() : std::string();
    FormatW(text, GetHUDString("IDS_DLG_QUIZ_QUESTION_FMT").c_str(), Clamp32(int64_t(m_nQuestionIndex) + 1),
            QuizWide(question));
    m_pLblQuestion->SetCaption(text);
    // A lasting empty list for the reference below to bind to. Without a quiz spec every slot is
    // then emptied.
    static const std::vector<std::string> none;
    const std::vector<std::string>& answers = g_pQuizSpec ? g_pQuizSpec->GetAnswers() : none;
    for (int32_t i = 0; i < kAnswers; ++i) {
        m_pAnswerButtons[i]->SetCheck(0);
        if (size_t(i) < answers.size()) {
            m_pAnswerButtons[i]->Show(true);
            m_pAnswerLabels[i]->SetCaption(QuizWide(answers[size_t(i)]));
        } else {
            m_pAnswerButtons[i]->Show(false);
            m_pAnswerLabels[i]->SetCaption(u"");
        }
    }
}

// Spends one use and asks the server for help by kind, not by button. The first free use of the
// kind is spent, whichever button was clicked: clicking button 2 first marks use 1, so on the next
// question button 1 is grey and button 2 is still there.
void DlgQuiz::OnHelpButton(int32_t button)
{
    if (button < 0 || button >= kHelpButtons)
        return;
    const int32_t kind = kQuizHelpKinds[button];
    const QuizHelpUses uses = QuizUsesOfKind(kind);
    for (int32_t i = uses.first; i < uses.first + uses.count; ++i)
        if (!m_bHelpUsed[i]) {
            m_bHelpUsed[i] = true;
            break;
        }
    CShellRequest(INLMSG_QUIZ_HELP_REQUEST)
        .U32(uint32_t(m_nActivityId))
        .U32(uint32_t(m_nQuestionIndex))
        .U32(uint32_t(kind))
        .ToServer(0);
    // One help a question.
    for (CHUDButton* help : m_pHelpButtons)
        help->Enable(false);
}

// Remembers the help for the later states. An answer of -1 or an unknown kind changes nothing, and
// the use spent in OnHelpButton is not given back.
void DlgQuiz::OnHelpResponse(int32_t kind, int32_t answer)
{
    if (answer == -1 || kind < 1 || kind > 3)
        return;
    m_nHelpKind = kind;
    // From the server's numbering to a slot: answer 3 becomes 2, and 0 becomes -1, which the range
    // tests treat as no slot. The subtraction is done in 64 bits so the lowest value cannot
    // overflow.
    m_nHelpAnswer = Clamp32(int64_t(answer) - 1);
    if (kind != 1 || m_nHelpAnswer < 0 || m_nHelpAnswer >= kAnswers)
        return;
    // Strikes the answer out at once, whether the preview is still running or choosing has already
    // begun. In the preview case SetState repeats it when choosing starts.
    m_pAnswerButtons[m_nHelpAnswer]->Enable(false);
    CHUDLabel* label = m_pAnswerLabels[m_nHelpAnswer];
    label->SetTextAlign(label->GetTextAlign() | kQuizStrikeThrough);
}

// Sends the answer, numbered from 1, together with the seconds left on the countdown at the time
// of the click.
void DlgQuiz::OnAnswer(int32_t answer)
{
    CShellRequest(INLMSG_QUIZ_ANSWER)
        .U32(uint32_t(m_nActivityId))
        .U32(uint32_t(m_nQuestionIndex))
        .U32(uint32_t(answer))
        .U32(uint32_t(m_nCountdown))
        .ToServer(0);
    // One answer a question.
    for (int32_t i = 0; i < kAnswers; ++i) {
        m_pAnswerButtons[i]->Enable(false);
        m_pAnswerLabels[i]->Enable(false);
    }
}

void DlgQuiz::ShowScore(int32_t right, int32_t points, int32_t place)
{
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_QUIZ_POINT").c_str(), points);
    m_pLblScore->SetCaption(text);
    FormatW(text, GetHUDString("IDS_DLG_QUIZ_PLACE").c_str(), place);
    m_pLblRank->SetCaption(text);
    // While waiting there was no question on screen, so the score and place are updated but no
    // right or wrong sprite is played.
    if (m_nState == kWaitingCountdown || m_nState == kWaiting)
        return;
    m_pPicSprite->SetSprite(right ? "hud\\Sprite\\ActivitySpr\\Qright.spr" : "hud\\Sprite\\ActivitySpr\\Qfault.spr");
    m_pPicSprite->SetSpriteLoop(false);
    m_pPicSprite->ShowSprite(true);
    m_pPicSprite->Show(true);
}

void DlgQuiz::ShowTopBoard()
{
    m_pLstRank->DeleteAllItems();
    if (!g_pQuizSpec)
        return;
    // Places count the rows shown, not the entries: points of 50, 0 and 30 give places 1 and 2.
    // The order is the one the list already has.
    int32_t shown = 0;
    for (const QuizTopEntry& entry : g_pQuizSpec->GetTopList()) {
        const int32_t points = int32_t(entry.nValue1);
        if (points <= 0)
            continue;
        ++shown;
        std::u16string first, second;
        FormatW(first, GetHUDString("IDS_DLG_QUIZ_RANK_FMT1").c_str(), shown, QuizWide(entry.strText1));
        FormatW(second, GetHUDString("IDS_DLG_QUIZ_RANK_FMT2").c_str(), points);
        if (CHUDListItem* row = m_pLstRank->InsertItem(first, m_pLstRank->GetItemCount()))
            row->InsertCell(second, 0);
    }
}

// Empties the window and returns to idle. It uses the controls without tests, so it may run only
// after OnInitDialog has bound them all. The state is set directly here, and background work is
// switched off with it.
void DlgQuiz::Reset()
{
    for (int32_t i = 0; i < kHelpButtons; ++i) {
        m_bHelpUsed[i] = false;
        m_pHelpButtons[i]->Enable(false);
    }
    m_pLblCount->SetCaption(u"");
    m_pLblTimer->SetCaption(u"");
    m_pLblQuestion->SetCaption(u"");
    for (int32_t i = 0; i < kAnswers; ++i) {
        m_pAnswerButtons[i]->SetCheck(0);
        m_pAnswerButtons[i]->Enable(false);
        m_pAnswerButtons[i]->Show(false);
        m_pAnswerLabels[i]->SetCaption(u"");
        m_pAnswerLabels[i]->Show(false);
    }
    m_pLstRank->DeleteAllItems();
    m_pLblRank->SetCaption(u"");
    m_pLblScore->SetCaption(u"");
    m_nState = kIdle;
    SetHiddenWork(false);
    m_nActivityId = 0;
    m_nQuestionIndex = 0;
    m_nQuestionCount = 0;
    m_nCountdown = 0;
    m_nHelpKind = 0;
    m_fCountdownBase = 0.0f;
    m_nHelpAnswer = -1;
}

void DlgQuiz::EndQuiz()
{
    // Hiding leaves the activity and resets the window. A window the player
    // already closed is not hidden again: it only goes back to idle, so no
    // countdown is left running for the frames to visit.
    if (IsVisible())
        Show(false);
    else
        Reset();
}

// Uses the stored activity id, so it has to be sent before Reset sets that to 0.
void DlgQuiz::SendLeave()
{
    CShellRequest(INLMSG_ACTIVITY_REQUEST_LEAVE).U32(uint32_t(m_nActivityId)).ToServer(0);
}

void DlgQuiz::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
}

void DlgQuiz::OnHide()
{
    CHUDDialog::OnHide();
    // Leaves the activity if a quiz was under way. The test is a range, so it depends on the
    // numeric order of the states. It also has to come before Reset, which clears both the state
    // and the activity id.
    if (m_nState >= kWaitingCountdown && m_nState <= kEnding)
        SendLeave();
    if (m_bBound)
        Reset();
    RemovePlayerStatus(kPlayerStatus);
}

int DlgQuiz::Render(CHUDRenderMessage* message)
{
    // The tick comes before the visibility test for two reasons: the countdown must go on while
    // the window is hidden, and a tick may itself end the quiz and hide the window, which is then
    // not drawn.
    if (m_bBound && m_nState != kIdle)
        TickCountdown();
    return IsVisible() ? CHUDDialog::Render(message) : 0;
}
