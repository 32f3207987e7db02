// The world road's steps through the day's activities and the contests: the
// activity assistant's activity window, the arena's queue, scoreboard and
// result.
#include "ClientWorldRoadSteps.h"

#include "DlgActivityTrack.h"
#include "DlgInstanceQueue.h"
#include "DlgPVPNeedle.h"
#include "DlgQuiz.h"
#include "DlgVerifyCode.h"
#include "DlgVerifyPic.h"
#include "DlgTussleQueue.h"
#include "DlgTussleResult.h"
#include "DlgTussleState.h"
#include "HUDEditBox.h"
#include "HUDImage.h"
#include "HUDList.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDRadioButton.h"
#include "HUDTimerLabel.h"
#include "HUDTreeView.h"
#include "PnlActivityAssistant.h"
#include "TKyvMessageBox.h"

using namespace RoadSteps;

namespace {

// The caption of a label, as UTF-8.
std::string CaptionOf(CHUDLabel* label)
{
    std::string text;
    if (label)
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), text);
    return text;
}

// The icon of an activity in the activity assistant's timetable.
CHUDSlot* ActivitySlot(uint32_t activityId)
{
    if (!g_pPnlActivityAssistant || !g_pPnlActivityAssistant->IsVisible())
        return nullptr;
    for (PnlActivityAssistantItem* row : g_pPnlActivityAssistant->GetAllRows())
        for (int32_t i = 0; row->IsVisible() && i < PnlActivityAssistantItem::kSlotCount; ++i)
            if (row->GetSlot(i) && row->GetSlot(i)->IsVisible() && row->GetEntry(i) &&
                row->GetEntry(i)->nActId == activityId)
                return row->GetSlot(i);
    return nullptr;
}

// The activity window opened with a click on the activity's icon; it shows
// the text.
std::function<EResult(SStepState&)> OpenActivity(uint32_t activityId, const char* text)
{
    return [activityId, text](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDSlot* slot = ActivitySlot(activityId);
            if (!Clickable(s, slot, "the activity's icon"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(slot);
            return EResult::Wait;
        }
        CHUDWindow* info = Dlg("DlgActivityInfo");
        return WaitFor(s, ShowsText(info, text),
                       std::string("the activity window does not show \"") + text + "\" (" +
                           (info && info->IsVisible() ? "it shows \"" + LabelText(FindRichLabel(info)) + "\")"
                                                      : std::string("it is hidden)")));
    };
}

// The message box that shows over the world screen, or null.
CHUDContainer* MessageBox()
{
    return static_cast<CHUDContainer*>(TopWindow("DlgMessageBox"));
}

// A click on the OK button of the message box that shows.
EResult ConfirmBox(SStepState& s)
{
    CHUDContainer* box = MessageBox();
    if (!box)
        return WaitFor(s, false, "no confirmation came");
    CHUDWindow* ok = box->FindChildByName("DlgMessageBox_Button_YES_OK");
    if (!Clickable(s, ok, "the confirmation's OK button"))
        return EResult::Fail;
    ++s.nPhase;
    RoadInput::Click(ok);
    return EResult::Wait;
}

// A click on the menu item that shows the text, where the shown menu
// draws it.
EResult ClickMenuText(SStepState& s, CHUDMenu* menu, const char* text)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!menu || !screen || !screen->IsPopup(menu))
        return WaitFor(s, false, "no menu shows");
    const HUD_RECT at = menu->GetScreenRect();
    for (int32_t y = 0; y < at.height; ++y) {
        HUD_POSITION row;
        CHUDMenuItem* item = menu->HitTest(HUD_POSITION(at.width / 2, y), row);
        std::string caption;
        if (item)
            KyvWideToUtf8(item->GetCaption().data(), item->GetCaption().size(), caption);
        if (item && caption == text) {
            ++s.nPhase;
            RoadInput::ClickAt(at.x + at.width / 2, at.y + y + item->GetSize().height / 2);
            return EResult::Wait;
        }
    }
    return Fail(s, std::string("the menu has no item ") + text);
}

DlgInstanceQueue* InstanceQueue()
{
    return dynamic_cast<DlgInstanceQueue*>(Dlg("DlgInstanceTeam"));
}

// The activity tracker's title line of an activity, or null.
CHUDRichLabel* TrackedTitle(const char* name)
{
    auto* track = dynamic_cast<DlgActivityTrack*>(Dlg("DlgActivityTrack"));
    if (!track || !track->IsVisible())
        return nullptr;
    for (const DlgActivityTrack::TrackedActivity& record : track->GetRecords())
        if (CHUDRichLabel* title = track->FindTitleLabel(record.key))
            if (title->IsVisible() && LabelText(title).find(name) != std::string::npos)
                return title;
    return nullptr;
}

DlgQuiz* Quiz()
{
    return dynamic_cast<DlgQuiz*>(Dlg("DlgQuiz"));
}

// The picture of the captcha that shows that answer, or null.
CHUDImage* CaptchaPicture(const char* answer)
{
    auto* captcha = dynamic_cast<DlgVerifyPic*>(Dlg("DlgVrfyPic"));
    if (!captcha)
        return nullptr;
    for (CHUDImage* picture : captcha->GetPictures()) {
        std::string shown;
        if (picture->IsVisible() && picture->GetTexture() &&
            picture->GetProperties().GetString(DlgVerifyPic::kAnswerProperty, shown) && shown == answer)
            return picture;
    }
    return nullptr;
}

// A click on a dialog's control that opens a message box of the world
// screen, then a click on the box's OK button; the condition follows.
std::function<EResult(SStepState&)> ConfirmWithOk(const char* dialog, const char* control,
                                                  std::function<TKyvMessageBox*()> box, std::function<bool()> done,
                                                  std::string otherwise)
{
    return [=](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = Child<CHUDWindow>(dialog, control);
            if (!Clickable(s, button, control))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            TKyvMessageBox* shown = box();
            if (!shown || !shown->IsVisible())
                return WaitFor(s, false, "no confirmation came");
            CHUDWindow* ok = shown->FindChildByName("DlgMessageBox_Button_YES_OK");
            if (!Clickable(s, ok, "the confirmation's OK button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        return WaitFor(s, done(), otherwise);
    };
}

// The day's activities the game server sends.
constexpr uint32_t kArenaActivity = 1;
constexpr uint32_t kQuizActivity = 2;

} // namespace

void CClientWorldRoad::AddContestSteps()
{
    // --- the day's activities and the arena ----------------------------------------
    // Aldric asks the meadow about the arena; the game server sends the day's
    // activities: the arena, open now, three tries a day. The guide's
    // activity assistant lists it by the hour; its icon opens the activity
    // window, whose join button puts the player into the arena's queue.
    Add("DlgChat_Input", "ask about the arena on the normal channel", SayOnNormalChannel("Who is for the arena?"));
    Add("DlgGuide", "open with the mini map's help button", ByClick("DlgGuide", "DlgMiniMap", "DlgMiniMap_BtnHelp", true));
    Add("DlgGuide", "show the activity assistant tab", ClickThen("DlgGuide", "DlgGuide_RadActivityAssistant", [] {
            return ActivitySlot(kArenaActivity) && ActivitySlot(kQuizActivity);
        }, "the activity assistant lists no activity"));
    Add("DlgActivityInfo", "open with the arena's icon in the activity assistant",
        OpenActivity(kArenaActivity, "Tries left today: 3 of 3"));
    // The arena's queue runs two minutes; the mini map shows its button.
    Add("DlgActivityInfo", "join the arena with its join button",
        ClickThen("DlgActivityInfo", "DlgActivityInfo_BtnJoin", [] { return Shown("DlgPVPWait"); },
                  "the arena's queue did not show"));
    Add("DlgPVPWait", "shows the queue's countdown", [](SStepState& s) {
        auto* queue = dynamic_cast<DlgTussleQueue*>(Dlg("DlgPVPWait"));
        return WaitFor(s, queue && ShowsText(queue, "Waiting for a match:"), "the countdown does not show");
    });
    Add("DlgPVPWait", "hide with its hide button", ByClick("DlgPVPWait", "DlgPVPWait", "DlgPVPWait_BtnHide", false));
    Add("DlgPVPWait", "open with the mini map's tussle queue button",
        ByClick("DlgPVPWait", "DlgMiniMap", "DlgMiniMap_BtnPvp", true));
    // Leaving asks first; the OK tells the server.
    Add("DlgPVPWait", "leave the queue with its quit button and the box's OK",
        ConfirmWithOk("DlgPVPWait", "DlgPVPWait_BtnQuit", [] {
            auto* queue = dynamic_cast<DlgTussleQueue*>(Dlg("DlgPVPWait"));
            return queue ? queue->GetConfirmBox() : nullptr;
        }, [] { return !Shown("DlgPVPWait"); }, "the queue window did not close"));
    // Joined again, the server finds a match at once and invites the
    // player; accepted, the match begins: three against three, the player
    // on side 0. Two seconds in, the enemy team is out and the player's team
    // has won.
    Add("DlgActivityInfo", "join the arena again with its join button",
        ClickThen("DlgActivityInfo", "DlgActivityInfo_BtnJoin", [] { return TopWindow("DlgInvite") != nullptr; },
                  "no arena invitation came"));
    Add("DlgInvite", "accept the arena invitation with its OK button", AcceptInvitation());
    Add("DlgTussle_Scoreboard", "shows the teams and the time left", [](SStepState& s) {
        auto* board = dynamic_cast<DlgTussleState*>(Dlg("DlgTussle_Scoreboard"));
        return WaitFor(s, board && board->IsVisible() && board->GetSide() == 0 &&
                              CaptionOf(board->GetOwnLabel()) == "Your team: 3/3" &&
                              ShowsText(board, "Time left:"),
                       "the scoreboard does not show the player's team and the time");
    });
    Add("DlgTussle_Scoreboard", "shows the enemy team out", [](SStepState& s) {
        auto* board = dynamic_cast<DlgTussleState*>(Dlg("DlgTussle_Scoreboard"));
        return WaitFor(s, board && CaptionOf(board->GetEnemyLabel()) == "Enemy team: 0/3",
                       "the scoreboard does not show the enemy team out: " +
                           CaptionOf(board ? board->GetEnemyLabel() : nullptr));
    });
    Add("DlgTussle_Result", "shows the victory with its experience and glory", [](SStepState& s) {
        auto* result = dynamic_cast<DlgTussleResult*>(Dlg("DlgTussle_Result"));
        return WaitFor(s, result && result->IsVisible() &&
                              LabelText(result->GetText()).find("Victory: experience +120, glory 15") !=
                                  std::string::npos,
                       "the result does not show the victory");
    });
    // The leave button takes the player out at once; the server's exit
    // closes the scoreboard.
    Add("DlgTussle_Result", "leave the arena with its leave button",
        ByClick("DlgTussle_Result", "DlgTussle_Result", "DlgTussle_Result_Btn", false));
    Add("DlgTussle_Scoreboard", "closes as the player leaves the arena", [](SStepState& s) {
        return WaitFor(s, !Shown("DlgTussle_Scoreboard"), "the scoreboard stays");
    });

    Add("DlgActivityInfo", "close with its close button",
        ByClick("DlgActivityInfo", "DlgActivityInfo", "DlgActivityInfo_BtnClose", false));

    // --- the quiz ------------------------------------------------------------------------
    // The quiz's icon shows the quiz; joined, the server begins it at once
    // with its one question. While the question is read the player spends a
    // help that strikes out a wrong answer, then picks the right one; the
    // server scores it and sends the top list, and the close button leaves
    // the quiz.
    Add("DlgActivityInfo", "open with the quiz's icon in the activity assistant",
        OpenActivity(kQuizActivity, "Questions on the meadow's ways"));
    Add("DlgActivityInfo", "join the quiz with its join button",
        ClickThen("DlgActivityInfo", "DlgActivityInfo_BtnJoin", [] { return Shown("DlgQuiz"); },
                  "the quiz did not begin"));
    Add("DlgQuiz", "shows the question and its three answers", [](SStepState& s) {
        DlgQuiz* quiz = Quiz();
        return WaitFor(s, quiz && ShowsText(quiz, "1. Who guards the meadow's east gate?") &&
                              CaptionOf(quiz->GetAnswerLabel(0)) == "Wolves" &&
                              CaptionOf(quiz->GetAnswerLabel(2)) == "Crows",
                       "the quiz does not show the question");
    });
    Add("DlgQuiz", "strike out a wrong answer with its removal help", [](SStepState& s) {
        DlgQuiz* quiz = Quiz();
        if (!quiz)
            return Fail(s, "no quiz");
        if (s.nPhase == 0) {
            CHUDButton* help = quiz->GetHelpButton(1);
            if (!Clickable(s, help, "the removal help") || !help->IsEnable())
                return s.strWhy.empty() ? Fail(s, "the removal help is off") : EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(help);
            return EResult::Wait;
        }
        CHUDLabel* crows = quiz->GetAnswerLabel(2);
        return WaitFor(s, crows && (crows->GetTextAlign() & 0x4000) != 0 && quiz->IsHelpUsed(1),
                       "the answer was not struck out");
    });
    // The answers open once the question has been read (ten seconds).
    Add("DlgQuiz", "pick the right answer", [](SStepState& s) {
        DlgQuiz* quiz = Quiz();
        if (!quiz)
            return Fail(s, "no quiz");
        CHUDRadioButton* wolves = quiz->GetAnswerButton(0);
        if (s.nPhase == 0) {
            if (!wolves || !wolves->IsEnable())
                return WaitFor(s, false, "the answers did not open");
            if (!Clickable(s, wolves, "the first answer"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(wolves);
            return EResult::Wait;
        }
        CHUDList* top = quiz->GetTopList();
        return WaitFor(s, CaptionOf(quiz->GetScoreLabel()) == "Points: 10" &&
                              CaptionOf(quiz->GetRankLabel()) == "Place: 1" && top && top->GetItemCount() == 2,
                       "the score and the top list did not come: \"" + CaptionOf(quiz->GetScoreLabel()) + "\", \"" +
                           CaptionOf(quiz->GetRankLabel()) + "\", " + std::to_string(top ? top->GetItemCount() : -1) +
                           " rows");
    });
    Add("DlgQuiz", "close with its close button", ByClick("DlgQuiz", "DlgQuiz", "DlgQuiz_BtnClose", false));

    // --- the server's checks that the player is a person ---------------------------
    // Leaving the quiz, the server asks the player to pick the picture that
    // answers its question (the question and the pictures come from its web
    // service); a click on the wolf answers. It passes, and the server asks
    // for a typed code as well: the code's picture shows it, the player
    // types it and submits it.
    Add("DlgVrfyPic", "shows the question and a picture for each answer", [](SStepState& s) {
        auto* captcha = dynamic_cast<DlgVerifyPic*>(Dlg("DlgVrfyPic"));
        return WaitFor(s, captcha && captcha->IsVisible() &&
                              CaptionOf(captcha->GetControls().m_pLblHint) == "Which picture shows a wolf?" &&
                              CaptchaPicture("wolf") && CaptchaPicture("boar") && CaptchaPicture("crow"),
                       "the question and its three pictures did not come");
    });
    Add("DlgVrfyPic", "answer with a click on the wolf's picture", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDImage* wolf = CaptchaPicture("wolf");
            if (!Clickable(s, wolf, "the wolf's picture"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(wolf);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgVrfyPic"), "the check did not pass");
    });
    Add("DlgVrfyCode", "shows the code's picture", [](SStepState& s) {
        auto* code = dynamic_cast<DlgVerifyCode*>(Dlg("DlgVrfyCode"));
        return WaitFor(s, code && code->IsVisible() && code->GetControls().m_pImgPassword &&
                              code->GetControls().m_pImgPassword->GetTexture(),
                       "the code's picture did not come");
    });
    Add("DlgVrfyCode", "type the code and submit it with its submit button", [](SStepState& s) {
        auto* code = dynamic_cast<DlgVerifyCode*>(Dlg("DlgVrfyCode"));
        if (!code)
            return Fail(s, "no code window");
        CHUDEditBox* input = code->GetControls().m_pEdtInput;
        if (s.nPhase == 0) {
            if (!Clickable(s, input, "the code's input"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(input);
            RoadInput::TypeText("K7P2");
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            CHUDWindow* submit = code->GetControls().m_pBtnSubmit;
            if (input->GetText() != u"K7P2")
                return WaitFor(s, false, "the code was not typed");
            if (!Clickable(s, submit, "DlgVrfyCode_BtnSubmit"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(submit);
            return EResult::Wait;
        }
        return WaitFor(s, !code->IsVisible(), "the code window did not close");
    });

    // --- a gangs' contest nearby --------------------------------------------------------
    // The Wolves and the Ravens contest the meadow: the server shows the
    // struggle on the gauge (the player belongs to neither, so the Ravens
    // stand on the left); the Wolves push the needle past the middle zone,
    // and the server ends the contest.
    Add("DlgPVPNeedle", "shows the contest of the Ravens and the Wolves", [](SStepState& s) {
        auto* needle = dynamic_cast<DlgPVPNeedle*>(Dlg("DlgPVPNeedle"));
        return WaitFor(s, needle && needle->IsVisible() && CaptionOf(needle->GetLeftName()) == "Ravens" &&
                              CaptionOf(needle->GetRightName()) == "Wolves",
                       "the gauge does not show the two gangs");
    });
    Add("DlgPVPNeedle", "moves its needle as the Wolves push", [](SStepState& s) {
        auto* needle = dynamic_cast<DlgPVPNeedle*>(Dlg("DlgPVPNeedle"));
        CHUDProgressBar* bar = needle ? needle->GetNeedle() : nullptr;
        return WaitFor(s, bar && bar->GetCursorProgess() == 40, "the needle did not move");
    });
    Add("DlgPVPNeedle", "closes as the contest ends", [](SStepState& s) {
        return WaitFor(s, !Shown("DlgPVPNeedle"), "the gauge stays");
    });

    // The quiz's activity window and the guide close.
    Add("DlgActivityInfo", "close with its cancel button",
        ByClick("DlgActivityInfo", "DlgActivityInfo", "DlgActivityInfo_BtnCancel", false));
    Add("DlgGuide", "close with its close button", ByClick("DlgGuide", "DlgGuide", "DlgGuide_BtnClose", false));

    // --- the instance queue -----------------------------------------------------------
    // The mini map's instance button lists the instances open to the player
    // (the server counted the Wolf Den's runs with the day's activities);
    // the Wolf Den signs up after a confirmation, and the server puts
    // Aldric and Brenna in its queue. The window goes to the mini map and
    // comes back with the mini map's queue button; its close button leaves
    // the queue after a confirmation.
    Add("DlgInstanceTeam", "sign up for the Wolf Den in the mini map's instance menu", [](SStepState& s) {
        DlgInstanceQueue* queue = InstanceQueue();
        if (!queue)
            return Fail(s, "no instance queue");
        switch (s.nPhase) {
        case 0: {
            CHUDWindow* button = Child<CHUDWindow>("DlgMiniMap", "DlgMiniMap_BtnMapInst");
            if (!Clickable(s, button, "DlgMiniMap_BtnMapInst"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        case 1:
            return ClickMenuText(s, queue->GetInstanceMenu(), "Wolf Den");
        case 2:
            return ConfirmBox(s);
        default:
            return WaitFor(s, queue->IsVisible() && queue->GetState() == 2, "the queue did not take the player");
        }
    });
    Add("DlgInstanceTeam", "shows the Wolf Den's queue with Aldric and Brenna", [](SStepState& s) {
        DlgInstanceQueue* queue = InstanceQueue();
        return WaitFor(s, queue && CaptionOf(queue->GetTitleLabel()) == "Waiting for Wolf Den" &&
                              ShowsText(queue, "Aldric") && ShowsText(queue, "Brenna"),
                       "the queue does not show the two players");
    });
    Add("DlgInstanceTeam", "go to the mini map with its minimise button", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = Child<CHUDWindow>("DlgInstanceTeam", "DlgInstanceTeam_BtnMin");
            if (!Clickable(s, button, "DlgInstanceTeam_BtnMin"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        CHUDWindow* indicator = Child<CHUDWindow>("DlgMiniMap", "DlgMiniMap_Btn_Instance");
        return WaitFor(s, !Shown("DlgInstanceTeam") && indicator && indicator->IsVisible(),
                       "the queue did not go to the mini map");
    });
    Add("DlgInstanceTeam", "open with the mini map's instance queue button",
        ByClick("DlgInstanceTeam", "DlgMiniMap", "DlgMiniMap_Btn_Instance", true));
    Add("DlgInstanceTeam", "leave the queue with its close button and the box's OK", [](SStepState& s) {
        switch (s.nPhase) {
        case 0: {
            CHUDWindow* button = Child<CHUDWindow>("DlgInstanceTeam", "DlgInstanceTeam_BtnClose");
            if (!Clickable(s, button, "DlgInstanceTeam_BtnClose"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        case 1:
            return ConfirmBox(s);
        default:
            return WaitFor(s, !Shown("DlgInstanceTeam"), "the queue window did not close");
        }
    });

    // --- the activity tracker ------------------------------------------------------------
    // Leaving the queue, Aldric has reached level 20: the activity tracker
    // shows the day's activities that run. Its link joins the quiz again,
    // whose next round the player leaves at once; the tracker's show box
    // folds its list.
    Add("DlgActivityTrack", "shows the day's activities from level 20", [](SStepState& s) {
        return WaitFor(s, TrackedTitle("Meadow Quiz") != nullptr, "the tracker does not list the quiz");
    });
    Add("DlgActivityTrack", "join the quiz with its link", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDRichLabel* title = TrackedTitle("Meadow Quiz");
            int32_t x = 0, y = 0;
            if (!ElementPoint(title, "Meadow Quiz", x, y))
                return Fail(s, "the quiz has no link");
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            HUD_POSITION local;
            CHUDWindow* over = screen ? screen->WindowFromPoint(HUD_POSITION(x, y), local) : nullptr;
            if (over != title)
                return Fail(s, std::string("the link is covered by ") + (over ? over->GetWindowName() : "nothing"));
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        DlgQuiz* quiz = Quiz();
        return WaitFor(s, quiz && quiz->IsVisible() && ShowsText(quiz, "Who guards the meadow's east gate?"),
                       "the quiz did not begin");
    });
    Add("DlgQuiz", "leave the second round with its close button",
        ByClick("DlgQuiz", "DlgQuiz", "DlgQuiz_BtnClose", false));
    Add("DlgActivityTrack", "fold its list with its show box", [](SStepState& s) {
        auto* track = dynamic_cast<DlgActivityTrack*>(Dlg("DlgActivityTrack"));
        CHUDWindow* tree = track ? track->GetTree() : nullptr;
        if (s.nPhase == 0) {
            CHUDWindow* box = track ? track->GetShowBox() : nullptr;
            if (!Clickable(s, box, "DlgActivityTrack_ChkShow"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(box);
            return EResult::Wait;
        }
        return WaitFor(s, tree && !tree->IsVisible(), "the list did not fold");
    });
}
