// The world road's steps through the notices and small buttons of the HUD:
// the chat input's face picker, the operator's placard board and its mini
// button, the game server's play-time notice, the noble level's small
// button and the growth assistant's notifier.
#include "ClientWorldRoadSteps.h"

#include "DlgChatFace.h"
#include "DlgOperationPlacard.h"
#include "HUDListView.h"
#include "HUDSystem.h"
#include "PnlPlacardMall.h"

using namespace RoadSteps;

namespace {

// The page the play-time notice's link opens (the string table's address).
constexpr const char* kAuthPage = "https://auth.example.com/";

DlgChatFace* FacePanel()
{
    return CChatMgr::GetInstance() ? CChatMgr::GetInstance()->GetFacePanel() : nullptr;
}

// The picker shows while it is a pop-up of the screen; closing the
// screen's pop-ups takes it away.
bool FacePanelShown()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    DlgChatFace* panel = FacePanel();
    return screen && panel && panel->IsVisible() && screen->IsPopup(panel);
}

// Whether the shell was asked to open that page since the step began.
bool PageOpened(size_t since, const char* page)
{
    KyvShellRequest request;
    for (size_t i = since; KyvShellRequestAt(i, &request); ++i)
        if (request.file == page)
            return true;
    return false;
}

DlgOperationPlacard* Placard()
{
    return dynamic_cast<DlgOperationPlacard*>(Dlg("DlgOperationPlacard"));
}

// The caption of the placard's mini button: the placard's title.
std::string MiniButtonCaption()
{
    auto* button = Child<CHUDButton>("DlgOperationPlacard_MiniBtn", "DlgOperationPlacard_MiniBtn_Btn");
    std::string caption;
    if (button)
        KyvWideToUtf8(button->GetCaption().data(), button->GetCaption().size(), caption);
    return caption;
}

// The placard shows its three goods in one row of cells, each with its
// words from the data tables.
bool PlacardShowsGoods()
{
    DlgOperationPlacard* board = Placard();
    if (!board || !board->IsVisible() || board->GetCells().size() != 3 || !board->GetList()->IsVisible())
        return false;
    for (PnlPlacardMall* cell : board->GetCells())
        if (cell->GetGoodsId() == 0)
            return false;
    return ShowsText(board, "Try the elder's blade on.");
}

// A face picked from the picker, which goes into the chat input.
std::function<EResult(SStepState&)> PickFace(int32_t index)
{
    return [index](SStepState& s) {
        DlgChatFace* panel = FacePanel();
        DlgChatInput* input = ChatInput();
        if (!panel || !input || !input->GetInputBox())
            return Fail(s, "no face panel or chat input");
        if (s.nPhase == 0) {
            if (!Clickable(s, panel->GetFaceButton(index), "the face button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(panel->GetFaceButton(index));
            return EResult::Wait;
        }
        return WaitFor(s, !FacePanelShown() && input->GetInputBox()->CountChatFaces() == 1,
                       "the panel did not close with the face in the input");
    };
}

// The chat input, folded after each line said, opened with the Enter key.
EResult OpenChatInput(SStepState& s)
{
    DlgChatInput* input = ChatInput();
    if (!input)
        return Fail(s, "no chat input");
    if (s.nPhase == 0) {
        if (input->IsExpanded())
            return Fail(s, "it is open already");
        s.nPhase = 1;
        RoadInput::PressKey(VK_RETURN);
        return EResult::Wait;
    }
    return WaitFor(s, input->IsExpanded(), "it did not open");
}

// The face picker opened with the chat input's face button.
EResult OpenFacePanel(SStepState& s)
{
    DlgChatFace* panel = FacePanel();
    if (!panel)
        return Fail(s, "no face panel");
    if (s.nPhase == 0) {
        auto* button = Child<CHUDWindow>("DlgChat_Input", "DlgChat_Input_BtnFace");
        if (!Clickable(s, button, "DlgChat_Input_BtnFace"))
            return EResult::Fail;
        if (FacePanelShown())
            return Fail(s, "it is open already");
        s.nPhase = 1;
        RoadInput::Click(button);
        return EResult::Wait;
    }
    return WaitFor(s, FacePanelShown() && panel->GetFaceCount() == 3 && panel->GetButtonFace(0) == 1,
                   "it did not open with the three faces of the table");
}

// When the road said its last line here (engine seconds).
float g_LastLineTime = -1.0e9f;

// A line typed after the face and said with Enter; the chat server sends
// it back.
std::function<EResult(SStepState&)> SayLine(const char* text)
{
    return [text](SStepState& s) {
        DlgChatView* view = BottomChatView();
        if (!view || !ChatInput())
            return Fail(s, "no chat view or input");
        if (s.nPhase == 0) {
            // The normal channel takes one line every two seconds; a player
            // waits for it rather than being told the channel is busy.
            const float now = GetHUDSystem()->GetTime();
            if (now - g_LastLineTime <= kChatChannelCooldown[1] + 0.5f)
                return EResult::Wait;
            g_LastLineTime = now;
            s.nPhase = 1;
            RoadInput::TypeText(std::string(" ") + text);
            RoadInput::PressKey(VK_RETURN);
            return EResult::Wait;
        }
        return WaitFor(s, LabelText(view->GetLabel()).find(text) != std::string::npos,
                       "the line did not come back from the chat server");
    };
}

} // namespace

void CClientWorldRoad::AddHudSteps()
{
    // --- the face picker ----------------------------------------------------------
    // The chat input's face button pops the face picker up over it; a face
    // picked goes into the input, and the line said with it reaches the
    // chat server with the face in its markup. The game server then
    // announces the operator's placard.
    Add("DlgChat_Input", "open with the Enter key", OpenChatInput);
    Add("DlgChat_Face", "open with the chat input's face button", OpenFacePanel);
    Add("DlgChat_Face", "pick the smile, which goes into the chat input", PickFace(0));
    Add("DlgChat_Input", "say a line with the smile on the normal channel", SayLine("Good day"));

    // --- the placard board -----------------------------------------------------------
    // The first placard since entering the world opens the board: the
    // publisher's page and the mall goods it advertises, from the web
    // service. A cell's try button shows the goods on the character; the
    // board closed leaves its mini button, which opens it again.
    Add("DlgOperationPlacard", "shows the server's placard with the goods of its web page", [](SStepState& s) {
        return WaitFor(s, PlacardShowsGoods(), "the board did not show the three goods");
    });
    Add("DlgMallView", "open with the sword's try button on the placard", [](SStepState& s) {
        DlgOperationPlacard* board = Placard();
        if (!board || board->GetCells().size() != 3)
            return Fail(s, "no goods on the board");
        if (s.nPhase == 0) {
            CHUDWindow* button = board->GetCells()[1]->GetTryButton();
            if (!Clickable(s, button, "PnlPlacardMall_BtnTry"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgMallView"), "the try-on view did not show");
    });
    Add("DlgMallView", "close with its close button",
        ByClick("DlgMallView", "DlgMallView", "DlgMallView_BtnClose", false));
    Add("DlgOperationPlacard", "close with its close button, which leaves its mini button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgOperationPlacard", "DlgOperationPlacard_BtnClose");
            if (!Clickable(s, button, "DlgOperationPlacard_BtnClose"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgOperationPlacard") && Shown("DlgOperationPlacard_MiniBtn") &&
                              MiniButtonCaption() == "Mall offers",
                       "the board did not give way to its mini button");
    });
    Add("DlgOperationPlacard_MiniBtn", "open the board again with it",
        ClickThen("DlgOperationPlacard_MiniBtn", "DlgOperationPlacard_MiniBtn_Btn",
                  [] { return PlacardShowsGoods() && !Shown("DlgOperationPlacard_MiniBtn"); },
                  "the board did not come back with its goods"));
    Add("DlgOperationPlacard", "close with the Escape key", [](SStepState& s) {
        if (s.nPhase == 0) {
            s.nPhase = 1;
            RoadInput::PressKey(VK_ESCAPE);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgOperationPlacard") && Shown("DlgOperationPlacard_MiniBtn"),
                       "the board did not close");
    });

    // A second line, with a wink: the placard ends; the game server tells
    // of an hour of play, of the noble level gone up and of level 4.
    Add("DlgChat_Input", "open again with the Enter key", OpenChatInput);
    Add("DlgChat_Face", "open again with the chat input's face button", OpenFacePanel);
    Add("DlgChat_Face", "pick the wink", PickFace(1));
    Add("DlgChat_Input", "say a line with the wink on the normal channel", SayLine("See you"));
    Add("DlgOperationPlacard_MiniBtn", "goes with the placard's end", [](SStepState& s) {
        return WaitFor(s, !Shown("DlgOperationPlacard_MiniBtn"), "the mini button stayed");
    });

    // --- the play-time notice ---------------------------------------------------------
    // The server counts an hour of play: the notice blocks the game with the
    // verification link until the player closes it.
    Add("DlgMessage_IDLink", "shows the server's play-time notice", [](SStepState& s) {
        return WaitFor(s, ShowsText(Dlg("DlgMessage_IDLink"), "Verify your age at"), "no play-time notice came");
    });
    Add("DlgMessage_IDLink", "open the verification page with the notice's link", [](SStepState& s) {
        CHUDRichLabel* label = Child<CHUDRichLabel>("DlgMessage_IDLink", "DlgMessage_IDLink_Rbl");
        if (!label)
            return Fail(s, "no notice text");
        if (s.nPhase == 0) {
            int32_t x = 0, y = 0;
            if (!ElementPoint(label, kAuthPage, x, y))
                return Fail(s, "the notice shows no link");
            s.strWhy = std::to_string(KyvShellRequestCount());
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        // The link leaves the notice open.
        return WaitFor(s, PageOpened(std::stoul(s.strWhy), kAuthPage) && Shown("DlgMessage_IDLink"),
                       "the page was not opened");
    });
    Add("DlgMessage_IDLink", "close with its close button",
        ByClick("DlgMessage_IDLink", "DlgMessage_IDLink", "DlgMessage_IDLink_BtnClose", false));

    // --- the noble level's button ------------------------------------------------------
    // The noble level went up: the small button asks whether to look at the
    // noble page, and the box's OK button opens it.
    Add("DlgVip_MiniBtn", "shows after the server's noble level change", [](SStepState& s) {
        return WaitFor(s, Shown("DlgVip_MiniBtn"), "the button did not show");
    });
    Add("DlgVip_MiniBtn", "open the noble page with its button and the box's OK button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgVip_MiniBtn", "DlgVip_MiniBtn_Btn");
            if (!Clickable(s, button, "DlgVip_MiniBtn_Btn"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            auto* box = static_cast<CHUDContainer*>(TopWindow("DlgMessageBox"));
            if (!box)
                return WaitFor(s, false, "no message box came");
            if (Shown("DlgVip_MiniBtn"))
                return Fail(s, "the button stayed");
            CHUDWindow* ok = box->FindChildByName("DlgMessageBox_Button_YES_OK");
            if (!Clickable(s, ok, "DlgMessageBox_Button_YES_OK"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        auto* property = dynamic_cast<DlgProperty*>(Dlg("DlgProperty"));
        CHUDPanel* noble = property ? property->GetTabPanel(DlgProperty::TAB_NOBLE) : nullptr;
        return WaitFor(s, !TopWindow("DlgMessageBox") && property && property->IsVisible() && noble && noble->IsVisible(),
                       "the property window did not open on the noble page");
    });
    Add("DlgProperty", "close with the C key", ByKey("DlgProperty", 'C', false));

    // --- the growth assistant's notifier ------------------------------------------------
    // Level 4 opens new growth texts while the assistant is closed: the
    // notifier shows, and a click opens the assistant on the first new
    // topic.
    Add("DlgGrowAssist_MiniBtn", "shows at a level that opens new growth texts", [](SStepState& s) {
        return WaitFor(s, Shown("DlgGrowAssist_MiniBtn"), "the notifier did not show");
    });
    Add("DlgGrowAssist", "open with the growth notifier",
        ClickThen("DlgGrowAssist_MiniBtn", "DlgGrowAssist_MiniBtn_Btn", [] {
            return Shown("DlgGrowAssist") && !Shown("DlgGrowAssist_MiniBtn") &&
                   ShowsText(Dlg("DlgGrowAssist"), "Run the elder's errands in the meadow.");
        }, "the assistant did not open on the new levelling text"));
    Add("DlgGrowAssist", "close with its close button",
        ByClick("DlgGrowAssist", "DlgGrowAssist", "DlgGrowAssist_Btn", false));
}
