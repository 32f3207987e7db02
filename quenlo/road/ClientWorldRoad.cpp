#include "ClientWorldRoad.h"

#include "ClientBoxStorm.h"
#include "ClientWorldRoadSteps.h"

#include <cstdio>

#include "GameOptionStore.h"

using namespace RoadSteps;

CClientWorldRoad::CClientWorldRoad(bool wholeRoad, bool boxStorm)
{
    BuildSteps(wholeRoad || boxStorm);
    // The frame after the entry shows the world screen as the player finds
    // it (the host paints it) before the first step acts.
    m_nSettle = kSettleTicks;
    if (boxStorm)
        m_pStorm = std::make_unique<CClientBoxStorm>();
}

CClientWorldRoad::~CClientWorldRoad() = default;

void CClientWorldRoad::Add(const char* window, const char* action, std::function<EResult(SStepState&)> run)
{
    m_Steps.push_back({window, action, std::move(run)});
}

std::vector<std::pair<std::string, std::string>> CClientWorldRoad::ListSteps() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const SStep& step : m_Steps)
        out.emplace_back(step.strWindow, step.strAction);
    return out;
}

bool CClientWorldRoad::Tick()
{
    if (m_bDone || m_bFailed)
        return false;
    // The storm plays a box while one is up that it has not played yet,
    // and takes the road back to bring it again.
    if (m_pStorm && m_pStorm->Tick(*this))
        return !m_bFailed;
    if (m_bFailed)
        return false;
    if (m_nStep >= m_Steps.size()) {
        if (m_pStorm && !m_pStorm->Report()) {
            m_bFailed = true;
            return false;
        }
        m_bDone = true;
        Say("world road: done");
        return false;
    }
    // The frame after a step shows its result (the host paints it): the next
    // step waits for it.
    if (m_nSettle > 0) {
        --m_nSettle;
        return true;
    }
    const size_t index = m_nStep;
    const uint32_t generation = m_nGeneration;
    if (m_State.nWaited == 0 && m_State.nPhase == 0 && m_pStorm)
        m_pStorm->OnStepStart(*this);
    ++m_State.nWaited;
    const int32_t phase = m_State.nPhase;
    ++m_nDepth;
    // The step may run a modal loop through its input; the ticks inside it go
    // on with the road, so nothing of this step is touched once it acted.
    const EResult result = m_Steps[index].run(m_State);
    --m_nDepth;
    if (index != m_nStep || generation != m_nGeneration || m_bFailed || m_bDone)
        return !m_bFailed && !m_bDone;
    if (m_State.nPhase != phase)
        m_State.nWaited = 0;
    const SStep& step = m_Steps[index];
    // A window the step leaves shown shows its whole caption on the screen.
    const std::string offScreen = result == EResult::Done ? CaptionOffScreen(Dlg(step.strWindow.c_str())) : "";
    if (!offScreen.empty()) {
        Say("world road: " + step.strWindow + ": " + step.strAction + ": failed: " + offScreen);
        m_bFailed = true;
        return false;
    }
    switch (result) {
    case EResult::Wait:
        break;
    case EResult::Done:
        if (index >= m_nReported) {
            Say("world road: " + step.strWindow + ": " + step.strAction + ": ok");
            m_nReported = index + 1;
        }
        ++m_nStep;
        m_State = SStepState{};
        m_nSettle = kSettleTicks;
        break;
    case EResult::Fail:
        FailWith("world road: " + step.strWindow + ": " + step.strAction + ": failed: " + m_State.strWhy);
        return false;
    }
    return true;
}

void CClientWorldRoad::RestartAt(size_t index)
{
    m_nStep = index < m_Steps.size() ? index : m_Steps.size();
    m_State = SStepState{};
    m_nSettle = kSettleTicks;
    ++m_nGeneration;
}

void CClientWorldRoad::FailWith(const std::string& line)
{
    if (m_bFailed)
        return;
    Say(line);
    m_bFailed = true;
}

// The bag the server filled at the world entry: five potions at index 0,
// twelve pelts at 1, a tunic at 2, the elder's letter at 3.
void CClientWorldRoad::AddBagSteps()
{
    Add("DlgPackage", "shows the items the server put in the bag", [](SStepState& s) {
        return WaitFor(s, BagCount(0) == "5" && BagCount(1) == "12" && BagCount(2) == "1" && BagCount(3) == "1",
                       "the bag does not show the server's items (index 0 shows \"" + BagCount(0) + "\")");
    });
    Add("DlgPackage", "use a potion with a right click", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, BagSlot(0), "the potion's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(0));
            return EResult::Wait;
        }
        // The server takes one potion.
        return WaitFor(s, BagCount(0) == "4", "the potion's count did not go down to 4");
    });
    // The letter dragged to the empty slot at index 5: the server moves it.
    Add("DlgPackage", "move the letter to an empty slot with a drag", [](SStepState& s) {
        if (s.nPhase < 2)
            return PickAndDrop(s, BagSlot(3), "the letter's slot", BagSlot(5), "the empty slot");
        return WaitFor(s, BagCount(3).empty() && BagCount(5) == "1",
                       "the letter did not move (index 3 shows \"" + BagCount(3) + "\", index 5 \"" + BagCount(5) +
                           "\")");
    });
    // The potions dragged onto the shortcut bar's second slot: the server
    // confirms the shortcut and the slot shows them.
    Add("DlgShortcutBar", "take the potions onto it with a drag from the bag", [](SStepState& s) {
        auto* bar = dynamic_cast<DlgShortcutBar*>(Dlg("DlgShortcutBar"));
        CHUDSlot* target = bar ? bar->GetSlotByShortcutIndex(1) : nullptr;
        if (s.nPhase == 0 && target && target->GetObject())
            return Fail(s, "the shortcut slot is taken already");
        if (s.nPhase < 2)
            return PickAndDrop(s, BagSlot(0), "the potions' slot", target, "the shortcut slot");
        return WaitFor(s, target && target->GetObject(), "the shortcut slot shows nothing");
    });
    // The lock button, then the tunic: the server asks for a first item
    // password, which the player sets twice and confirms.
    Add("DlgItemPassword", "open with the bag's lock button and a click on the tunic", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* lock = Child<CHUDWindow>("DlgPackage", "DlgPackage_BtnLock");
            if (!Clickable(s, lock, "DlgPackage_BtnLock"))
                return EResult::Fail;
            // The lock mode is a loop of its own: the next phase runs inside it.
            s.nPhase = 1;
            RoadInput::Click(lock);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            if (!Clickable(s, BagSlot(2), "the tunic's slot"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(BagSlot(2));
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgItemPassword"), "the server's password question did not come");
    });
    Add("DlgItemPassword", "set the password with its OK button", [](SStepState& s) {
        const char* const boxes[] = {"DlgItemPassword_Edt_NewPassword", "DlgItemPassword_Edt_NewPassword_OK"};
        if (s.nPhase < 2) {
            auto* box = Child<CHUDWindow>("DlgItemPassword", boxes[s.nPhase]);
            if (!Clickable(s, box, boxes[s.nPhase]))
                return EResult::Fail;
            ++s.nPhase;
            RoadInput::Click(box);
            RoadInput::TypeText("meadow7");
            return EResult::Wait;
        }
        if (s.nPhase == 2) {
            auto* ok = Child<CHUDWindow>("DlgItemPassword", "DlgItemPassword_BtnOK");
            if (!Clickable(s, ok, "DlgItemPassword_BtnOK"))
                return EResult::Fail;
            s.nPhase = 3;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        // The server takes it and the dialog closes.
        return WaitFor(s, !Shown("DlgItemPassword"), "the dialog did not close");
    });
}

// Every tab of the character's property window, by its radio button.
void CClientWorldRoad::AddPropertySteps()
{
    // The caption names the character of the server's record and his class.
    Add("DlgProperty", "names the character and his class in its caption", [](SStepState& s) {
        const std::string caption = DialogCaption("DlgProperty");
        return WaitFor(s, Shown("DlgProperty") && caption == "Aldric (Warrior)",
                       "its caption reads \"" + caption + "\", not \"Aldric (Warrior)\"");
    });
    const struct {
        const char* radio;
        int32_t tab;
        const char* action;
    } tabs[] = {
        {"DlgProperty_RadProperty", 1, "show the properties tab"},
        {"DlgProperty_RadReputation", 2, "show the reputation tab"},
        {"DlgProperty_RadTrump", 3, "show the talisman tab"},
        {"DlgProperty_RadHonor", 4, "show the honour tab"},
        {"DlgProperty_RadAssistant", 5, "show the assistant tab"},
        {"DlgProperty_RadTussle", 6, "show the tussle tab"},
        {"DlgProperty_RadNoble", 7, "show the noble tab"},
        {"DlgProperty_RadEquipment", 0, "show the equipment tab"},
    };
    for (const auto& t : tabs) {
        const int32_t tab = t.tab;
        Add("DlgProperty", t.action, ClickThen("DlgProperty", t.radio, [tab] {
                auto* property = dynamic_cast<DlgProperty*>(Dlg("DlgProperty"));
                CHUDPanel* panel = property ? property->GetTabPanel(tab) : nullptr;
                return panel && panel->IsVisible();
            }, "the tab's panel did not show"));
    }
}

// The skill book opens on the common school: Slash is learned, Mend (node
// 3, cell 3) may be studied at level 3.
void CClientWorldRoad::AddSkillSteps()
{
    // Cell 3 of the study panel: its slot and its study button, by id (the
    // other panels of the book use the same slot ids).
    auto cell = [](int32_t firstId) {
        auto* panel = Child<CHUDContainer>("DlgSpell", "DlgSpell_PanelCharacter_Player");
        return panel ? panel->FindChildByID(firstId + 3) : nullptr;
    };
    Add("DlgSpell", "study Mend with its study button", [cell](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, cell(30078), "Mend's study button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(cell(30078));
            return EResult::Wait;
        }
        // The server adds Mend to the spell book; the cell shows it learned.
        uint8_t learned = 0;
        CHUDWindow* slot = cell(30001);
        return WaitFor(s, slot && slot->GetProperties().GetBool("IsLearn", learned) && learned,
                       "Mend did not show as learned");
    });
}

// The elder stands in front of the player: a click on him opens his
// conversation.
void CClientWorldRoad::AddNpcSteps()
{
    Add("DlgNPCconverse", "open with a click on Elder Moss", [](SStepState& s) {
        if (s.nPhase == 0) {
            s.nPhase = 1;
            return ClickNpc(s, "Elder Moss");
        }
        return WaitFor(s, Shown("DlgNPCconverse"), "the elder's conversation did not open" + s.strWhy);
    });
    // The click made the elder the target: the target frame names him.
    Add("DlgTarget", "shows the elder the player clicked", [](SStepState& s) {
        return WaitFor(s, Shown("DlgTarget") && ShowsText(Dlg("DlgTarget"), "Elder Moss") && TargetHitPoints(4200, 5000),
                       "the target frame does not show the elder and his hit points");
    });
    // The page's link to the quest, clicked where the page shows it.
    Add("DlgNPCconverse", "pick the quest on the elder's page", [](SStepState& s) {
        CHUDRichLabel* page = FindRichLabel(Child<CHUDWindow>("DlgNPCconverse", "DlgNPCconverse_Panel"));
        if (s.nPhase == 0) {
            int32_t x = 0, y = 0;
            if (!ElementPoint(page, "Wolves at the Gate", x, y))
                return Fail(s, "the page shows no link to the quest: \"" + LabelText(page) + "\"");
            s.nPhase = 1;
            s.strWhy = LabelText(page);
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        // The quest page that follows offers Accept.
        auto* accept = Child<CHUDWindow>("DlgNPCconverse", "DlgNPCconverse_Button_Left");
        return WaitFor(s, accept && accept->IsVisible() && LabelText(page) != s.strWhy,
                       "no quest page with an Accept button came");
    });
    Add("DlgNPCconverse", "accept the quest", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* accept = Child<CHUDWindow>("DlgNPCconverse", "DlgNPCconverse_Button_Left");
            if (!Clickable(s, accept, "the Accept button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(accept);
            return EResult::Wait;
        }
        // The server adds the quest and closes the conversation.
        return WaitFor(s, !Shown("DlgNPCconverse"), "the conversation did not close");
    });
    Add("DlgMissionTrack", "lists the accepted quest", [](SStepState& s) {
        // Just accepted, its goals are open: nothing to hand in yet.
        const std::string listed = LabelText(FindRichLabel(Dlg("DlgMissionTrack")));
        if (listed.find("Wolves at the Gate") != std::string::npos && listed.find("to hand in") != std::string::npos)
            return Fail(s, "the tracker offers the quest to hand in: \"" + listed + "\"");
        return WaitFor(s, listed.find("Wolves at the Gate") != std::string::npos,
                       "the quest tracker does not list the quest");
    });
}

// Brenna's private line after the duel: the minimised chats list her, a
// click brings her window up, the player answers, the chat server sends the
// line back and Brenna answers with a link to a sword, which the player
// clicks to see its tooltip beside his own sword.
void CClientWorldRoad::AddPrivateChatSteps()
{
    static const std::string kPeer = "Brenna";
    const auto privateWindow = [] {
        CChatMgr* chat = CChatMgr::GetInstance();
        return chat ? chat->FindPrivateWindow(kPeer) : nullptr;
    };
    const auto conversation = [privateWindow] {
        DlgChatP2P* window = privateWindow();
        return window ? LabelText(window->GetLabel()) : std::string();
    };
    Add("DlgChat_P2p_Mini", "lists Brenna's private line", [](SStepState& s) {
        auto* button = Child<CHUDWindow>("DlgChat_P2p_Mini", "DlgChat_P2p_Mini_Btn01");
        return WaitFor(s, Shown("DlgChat_P2p_Mini") && button && button->IsVisible(),
                       "the minimised chats do not list Brenna");
    });
    Add("DlgChat_P2p_Mini", "open Brenna's chat with its button", [privateWindow, conversation](SStepState& s) {
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgChat_P2p_Mini", "DlgChat_P2p_Mini_Btn01");
            if (!Clickable(s, button, "DlgChat_P2p_Mini_Btn01"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        DlgChatP2P* window = privateWindow();
        return WaitFor(s, window && window->IsVisible() && !Shown("DlgChat_P2p_Mini") &&
                              conversation().find("Well fought") != std::string::npos,
                       "Brenna's chat did not show her line");
    });
    Add("DlgChat_P2P", "say a private line to Brenna", [privateWindow, conversation](SStepState& s) {
        DlgChatP2P* window = privateWindow();
        if (!window)
            return Fail(s, "no private chat with Brenna");
        if (s.nPhase == 0) {
            if (!Clickable(s, window->m_ui.m_pRichEditBox, "the chat's input"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(window->m_ui.m_pRichEditBox);
            RoadInput::TypeText("Thanks for the duel");
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            if (!Clickable(s, window->m_ui.m_pBtnEnter, "the chat's send button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(window->m_ui.m_pBtnEnter);
            return EResult::Wait;
        }
        // The chat server sends the line back; Brenna answers with a link.
        const std::string text = conversation();
        return WaitFor(s, text.find("Thanks for the duel") != std::string::npos &&
                              text.find("Look at this blade") != std::string::npos,
                       "the line and Brenna's answer did not come: \"" + text + "\"");
    });
    Add("DlgChatItemTips", "open with a click on the item link in Brenna's line", [privateWindow](SStepState& s) {
        DlgChatP2P* window = privateWindow();
        if (!window)
            return Fail(s, "no private chat with Brenna");
        if (s.nPhase == 0) {
            int32_t x = 0, y = 0;
            if (!ElementPoint(window->GetLabel(),
                              [](CHUDRichLabelElement* element) {
                                  auto* item = dynamic_cast<CHUDRichLabelItem*>(element);
                                  return item && item->m_bValid;
                              },
                              x, y))
                return Fail(s, "the chat shows no item link");
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            HUD_POSITION local;
            CHUDWindow* over = screen ? screen->WindowFromPoint(HUD_POSITION(x, y), local) : nullptr;
            s.strWhy = " (the click at " + std::to_string(x) + "," + std::to_string(y) + " found " +
                       (over ? over->GetWindowName() : std::string("nothing")) + ")";
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgChatItemTips") && ShowsText(Dlg("DlgChatItemTips"), "Rusty Sword"),
                       Shown("DlgChatItemTips") ? "the item's tooltip does not name the sword"
                                                : "the item's tooltip did not open" + s.strWhy);
    });
    Add("DlgChatItemTips", "close with its close button",
        ByClick("DlgChatItemTips", "DlgChatItemTips", "DlgChatItemTips_BtnClose", false));
    Add("DlgChat_P2P", "close with its close button", [privateWindow](SStepState& s) {
        DlgChatP2P* window = privateWindow();
        if (!window)
            return Fail(s, "no private chat with Brenna");
        if (s.nPhase == 0) {
            if (!Clickable(s, window->m_ui.m_pBtnClose, "the chat's close button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(window->m_ui.m_pBtnClose);
            return EResult::Wait;
        }
        return WaitFor(s, !window->IsVisible(), "it did not close");
    });
}

// The system settings, from the system menu: the effects page's scene
// detail switched and applied (the settings file keeps it), then OK.
void CClientWorldRoad::AddOptionSteps()
{
    Add("DlgSystem", "open with the shortcut bar's system button",
        ByClick("DlgSystem", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkSystem", true));
    Add("DlgSystOpt", "open with the system menu's system settings button",
        ClickThen("DlgSystem", "DlgSystem_BtnSystemSet", [] { return Shown("DlgSystOpt") && !Shown("DlgSystem"); },
                  "the settings did not open"));
    Add("DlgSystOpt", "show the video effects page", ClickThen("DlgSystOpt", "DlgSystOpt_Video_RadEffect", [] {
            auto* detail = Child<CHUDWindow>("DlgSystOpt", "DlgSystOpt_Video_Effect_ChkOthersSceneDetail");
            return detail && detail->IsVisible();
        }, "the effects page did not show"));
    // The file may keep either state from an earlier run: the player turns
    // it the other way, and the settings file must say so after Apply.
    Add("DlgSystOpt", "switch the scene detail and apply it", [](SStepState& s) {
        auto* detail = Child<CHUDCheckBox>("DlgSystOpt", "DlgSystOpt_Video_Effect_ChkOthersSceneDetail");
        if (!detail)
            return Fail(s, "no scene detail check box");
        if (s.nPhase == 0) {
            if (!Clickable(s, detail, "the scene detail check box"))
                return EResult::Fail;
            s.strWhy = detail->GetCheck() ? "1" : "0";
            s.nPhase = 1;
            RoadInput::Click(detail);
            return EResult::Wait;
        }
        const int32_t wanted = s.strWhy == "1" ? 0 : 1;
        if (s.nPhase == 1) {
            if (detail->GetCheck() != wanted)
                return WaitFor(s, false, "the check box did not change");
            auto* apply = Child<CHUDWindow>("DlgSystOpt", "DlgSystOpt_Btn3");
            if (!Clickable(s, apply, "the apply button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(apply);
            return EResult::Wait;
        }
        int32_t other = -1;
        const bool saved = g_pSystemSetting && g_pSystemSetting->GetSetting("VidEfcOther", other);
        return WaitFor(s, saved && (other & 1) == wanted, "the settings file does not keep the scene detail");
    });
    Add("DlgSystOpt", "close with the OK button",
        ClickThen("DlgSystOpt", "DlgSystOpt_Btn1", [] { return !Shown("DlgSystOpt"); }, "it did not close"));
}

// The way out: the system menu's character-selection button asks the
// server which quit window to show. On the whole road the first answer
// offers help to stay (the player goes back to the game) and the second the
// summary; on the login road the summary comes at once. The summary's
// continue button starts the logout: the server counts down, confirms, and
// the player is back at the character selection.
void CClientWorldRoad::AddExitSteps(bool offerToStay)
{
    const auto byEscape = [](SStepState& s) {
        if (s.nPhase == 0) {
            if (Shown("DlgSystem"))
                return Fail(s, "it is open already");
            s.nPhase = 1;
            // The menu is modal: the player goes on inside its loop.
            RoadInput::PressKey(VK_ESCAPE);
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgSystem"), "it did not open");
    };
    const auto toSummary = ClickThen(
        "DlgSystem", "DlgSystem_BtnChooseChar", [] { return Shown("DlgQuit_Common") && !Shown("DlgSystem"); },
        "the server's quit summary did not come");
    if (offerToStay) {
        Add("DlgSystem", "open with the shortcut bar's system button",
            ByClick("DlgSystem", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkSystem", true));
        Add("DlgQuit_First", "open with the system menu's character selection button",
            ClickThen("DlgSystem", "DlgSystem_BtnChooseChar",
                      [] { return Shown("DlgQuit_First") && !Shown("DlgSystem"); },
                      "the server's first-quit window did not come"));
        Add("DlgQuit_First", "go back to the game with its return button",
            ClickThen("DlgQuit_First", "DlgQuit_First_BtnReturn", [] { return !Shown("DlgQuit_First"); },
                      "it did not close"));
    }
    Add("DlgSystem", "open with the Escape key", byEscape);
    Add("DlgQuit_Common", "open with the system menu's character selection button", toSummary);
    Add("DlgQuit_Common", "go on with the logout", ClickThen("DlgQuit_Common", "DlgQuit_Common_Btn", [] {
            // The logout's countdown runs, the server confirms, and the
            // login screen shows the character selection.
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            CHUDWindow* select = screen ? screen->FindWindowByName("DlgCharSel") : nullptr;
            return screen && screen->GetKey() == kScreenLogin && select && select->IsVisible();
        }, "the player did not come back to the character selection"));
    // Leaving the world stores the place of every window whose layout asks
    // for it in the character's profile; the next login puts it back there.
    Add("DlgCharSel", "the talisman bar's place is kept in the character's profile", [](SStepState& s) {
        CHUDWindow* bar = Dlg("DlgTrumpShortcutBar");
        int ppi = -1;
        if (!bar || !g_pSystemSetting || !g_pSystemSetting->GetSetting("PPI", ppi))
            return Fail(s, "no talisman bar or display setting");
        const HUD_RECT& place = bar->GetRect();
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%d,%d,%d,%d,", place.x, place.y, place.width, place.height);
        std::string kept;
        g_ShowGuideStore.GetUIState(ppi, "DlgTrumpShortcutBar", kept);
        return WaitFor(s, kept.rfind(expected, 0) == 0, "the profile does not keep the bar's place");
    });
}

void CClientWorldRoad::BuildSteps(bool wholeRoad)
{
    if (!wholeRoad) {
        AddExitSteps(false);
        return;
    }

    // --- the world screen as the player enters ---------------------------------
    // The portrait shows the health and mana of the server's record: 84 of
    // 84 and 46 of 46, in numbers and in full bars.
    Add("DlgChar_Head", "shows the character's health and mana", [](SStepState& s) {
        const std::string hp = LabelCaption("DlgChar_Head", "DlgChar_Head_Value_Hp");
        const std::string mp = LabelCaption("DlgChar_Head", "DlgChar_Head_Value_Mp");
        auto full = [](const char* name, int32_t maximum) {
            auto* bar = Child<CHUDProgressBar>("DlgChar_Head", name);
            int32_t low = -1, high = -1;
            if (bar)
                bar->GetProgressRange(low, high);
            return bar && bar->IsVisible() && high == maximum && bar->GetProgress() == maximum;
        };
        return WaitFor(s, Shown("DlgChar_Head") && hp == "84/84" && mp == "46/46" && full("DlgChar_Head_Hp", 84) &&
                              full("DlgChar_Head_Mp", 46),
                       "the portrait shows health \"" + hp + "\" and mana \"" + mp + "\", not 84/84 and 46/46 in full bars");
    });

    // --- the main windows by their hotkeys ------------------------------------
    const struct {
        const char* window;
        uint32_t key;
        const char* open;
        const char* close;
    } hotkeys[] = {
        {"DlgPackage", 'B', "open with the B key", "close with the B key"},
        {"DlgProperty", 'C', "open with the C key", "close with the C key"},
        {"DlgSpell", 'K', "open with the K key", "close with the K key"},
        {"DlgMission", 'L', "open with the L key", "close with the L key"},
        {"DlgSocial", 'O', "open with the O key", "close with the O key"},
        {"DlgFellow", 'X', "open with the X key", "close with the X key"},
        {"DlgAction", 'Y', "open with the Y key", "close with the Y key"},
        {"DlgMall", 'Z', "open with the Z key", "close with the Z key"},
    };
    for (const auto& h : hotkeys) {
        Add(h.window, h.open, ByKey(h.window, h.key, true));
        if (std::string(h.window) == "DlgPackage")
            AddBagSteps();
        if (std::string(h.window) == "DlgProperty")
            AddPropertySteps();
        if (std::string(h.window) == "DlgSpell")
            AddSkillSteps();
        Add(h.window, h.close, ByKey(h.window, h.key, false));
    }

    // --- windows of the shortcut bar's function buttons -------------------------
    Add("DlgGoldTrade", "open with the shortcut bar's gold trade button",
        ByClick("DlgGoldTrade", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkGoldTrade", true));
    Add("DlgGoldTrade", "close with the shortcut bar's gold trade button",
        ByClick("DlgGoldTrade", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkGoldTrade", false));

    // --- maps --------------------------------------------------------------------
    Add("DlgBigMap", "open with the M key", BigMapByKey(true));
    Add("DlgBigMap", "close with the M key", BigMapByKey(false));
    Add("DlgMiniMap", "zoom in with its zoom-in button", MiniMapZoom("DlgMiniMap_ZoomIn", 1));
    Add("DlgMiniMap", "zoom out with its zoom-out button", MiniMapZoom("DlgMiniMap_ZoomOut", -1));
    Add("DlgBigMap", "open with the mini map's big map button", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = Child<CHUDWindow>("DlgMiniMap", "DlgMiniMap_ShowBigMap");
            if (!Clickable(s, button, "DlgMiniMap_ShowBigMap"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, BigMapShown(), "it did not open");
    });
    Add("DlgBigMap", "close with the M key", BigMapByKey(false));

    // The mini map's buttons that open a window; each closes with its own
    // close button.
    const struct {
        const char* window;
        const char* button;
        const char* open;
        const char* closeButton;
    } miniMapButtons[] = {
        {"DlgGuide", "DlgMiniMap_BtnHelp", "open with the mini map's help button", "DlgGuide_BtnClose"},
        {"DlgGuideDaily", "DlgMiniMap_BtnDaily", "open with the mini map's daily assistant button", "DlgGuideDaily_Btn"},
        {"DlgGrowAssist", "DlgMiniMap_BtnGrowAssist", "open with the mini map's growth assistant button",
         "DlgGrowAssist_Btn"},
        {"DlgClosePlayers", "DlgMiniMap_BtnClosePlayers", "open with the mini map's close players button",
         "DlgClosePlayers_BtnClose"},
    };
    for (const auto& b : miniMapButtons) {
        Add(b.window, b.open, ByClick(b.window, "DlgMiniMap", b.button, true));
        Add(b.window, "close with its close button", ByClick(b.window, b.window, b.closeButton, false));
    }

    AddMarketSteps();

    // --- NPCs --------------------------------------------------------------------
    AddNpcSteps();
    AddNpcTradeSteps();

    // --- chat -------------------------------------------------------------------
    Add("DlgChat_Input", "pick the normal channel with its shortcut button", [](SStepState& s) {
        DlgChatInput* input = ChatInput();
        if (!input)
            return Fail(s, "no chat input");
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgChat_Input", "DlgChat_ChannelShortCut_BtnChannelNormal");
            if (!Clickable(s, button, "DlgChat_ChannelShortCut_BtnChannelNormal"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, input->IsExpanded() && input->GetChannelFlag() == 2,
                       "the input did not open on the normal channel");
    });
    Add("DlgChat_Input", "say a line on the normal channel", [](SStepState& s) {
        DlgChatView* view = BottomChatView();
        if (!view || !ChatInput())
            return Fail(s, "no chat view or input");
        if (s.nPhase == 0) {
            s.nPhase = 1;
            RoadInput::TypeText("Hello meadow");
            RoadInput::PressKey(VK_RETURN);
            return EResult::Wait;
        }
        // The chat server sends the line back to everyone near, the player too.
        return WaitFor(s, LabelText(view->GetLabel()).find("Hello meadow") != std::string::npos,
                       "the line did not come back from the chat server");
    });

    // --- social ---------------------------------------------------------------------
    // Brenna heard the line and invites the player to her team: her
    // invitation pops up over the corner of the screen.
    Add("DlgInvite", "accept Brenna's team invitation with its OK button", AcceptInvitation());
    Add("DlgTeammate", "shows Brenna, who leads the team", [](SStepState& s) {
        return WaitFor(s, ShowsText(Dlg("DlgTeammate"), "Brenna"), "the team frames do not show Brenna");
    });
    // Then she asks for a friendly duel: once accepted, the duel counts down
    // three seconds and shows its time left until the server ends it.
    Add("DlgInvite", "accept Brenna's duel invitation with its OK button", AcceptInvitation());
    Add("DlgPeaceDuelTime", "counts down to the duel and shows its time left", [](SStepState& s) {
        auto* duel = dynamic_cast<DlgPeaceDuel*>(Dlg("DlgPeaceDuelTime"));
        auto* left = Child<CHUDWindow>("DlgPeaceDuelTime", "DlgPeaceDuelTime_Lbl");
        return WaitFor(s, duel && duel->GetState() == DlgPeaceDuel::kFighting && left && left->IsVisible(),
                       "the duel's countdown did not run to the fight");
    });
    Add("DlgPeaceDuelTime", "ends with the server's result", [](SStepState& s) {
        auto* duel = dynamic_cast<DlgPeaceDuel*>(Dlg("DlgPeaceDuelTime"));
        auto* left = Child<CHUDWindow>("DlgPeaceDuelTime", "DlgPeaceDuelTime_Lbl");
        return WaitFor(s, duel && duel->GetState() == DlgPeaceDuel::kIdle && left && !left->IsVisible(),
                       "the duel did not end");
    });

    AddPrivateChatSteps();
    AddSocialSteps();
    AddMoreSteps();
    AddHudSteps();
    AddGangSteps();
    AddFightSteps();
    AddContestSteps();

    AddLateSteps();
    AddStallSteps();
    AddTrumpSteps();
    AddGuideSteps();

    // --- options -------------------------------------------------------------------
    AddOptionSteps();

    // --- the way out --------------------------------------------------------------
    // The elder is still the target: Escape clears the target first.
    Add("DlgTarget", "clear the target with the Escape key", ByKey("DlgTarget", VK_ESCAPE, false));
    AddExitSteps(true);
}
