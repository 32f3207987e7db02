// The world road's step helpers: finding the world's windows and controls,
// clicking what a player can click, waiting for a window's state, and the
// usual openers (a key, a click on another window's control), shared by the
// files that build the road's steps.
#pragma once

#include "ClientWorldRoad.h"

#include "CameraMgr.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "ServerObjectMgr.h"
#include "DialogFactory.h"
#include "ChatMgr.h"
#include "DlgChatInput.h"
#include "DlgChatP2P.h"
#include "HUDRichEditBox.h"
#include "DlgChatView.h"
#include "DlgMiniMap.h"
#include "DlgPackage.h"
#include "DlgPeaceDuel.h"
#include "DlgShortcutBar.h"
#include "DlgProperty.h"
#include "DlgTarget.h"
#include "HUDSlot.h"
#include "SlotObject.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDContainer.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDPanel.h"
#include "HUDProgressBar.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "KyvCodePage.h"
#include "RichLabelElements.h"
#include "RoadInput.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "iltclient.h"
#include <cmath>
#include "kyvwin.h"

namespace RoadSteps {


using EResult = CClientWorldRoad::EResult;
using SStepState = CClientWorldRoad::SStepState;

// Ticks (frames) a step may wait for what it did to show: the server's
// answer takes a few frames, a sanitizer build many more.
constexpr uint32_t kStepTicks = 1500;
// Ticks between a step and the next: the frame that shows the step's result
// comes first.
constexpr int32_t kSettleTicks = 2;

inline void Say(const std::string& line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", line.c_str());
}

inline CHUDWindow* Dlg(const char* name)
{
    return FindWorldDialog(name);
}

inline bool Shown(const char* name)
{
    CHUDWindow* window = Dlg(name);
    return window && window->IsVisible();
}

template <class T>
inline T* Child(const char* dialog, const char* name)
{
    auto* window = dynamic_cast<CHUDContainer*>(Dlg(dialog));
    return window ? dynamic_cast<T*>(window->FindChildByName(name)) : nullptr;
}

inline EResult Fail(SStepState& s, const std::string& why)
{
    s.strWhy = why;
    return EResult::Fail;
}

// A click a player can make: the control shows and nothing covers its middle.
inline bool Clickable(SStepState& s, CHUDWindow* control, const char* name)
{
    if (!control || !control->IsVisible()) {
        s.strWhy = std::string("no visible ") + name;
        return false;
    }
    std::string covered;
    if (!RoadInput::Reaches(control, &covered)) {
        s.strWhy = std::string(name) + " is covered by " + covered;
        return false;
    }
    return true;
}

// Where a shown dialog's caption lies off the screen, as a player misses
// part of it; empty when it has no caption or the whole caption shows.
inline std::string CaptionOffScreen(CHUDWindow* window)
{
    auto* dialog = dynamic_cast<CHUDDialog*>(window);
    CHUDText* caption = dialog && dialog->IsVisible() ? dialog->GetCaption() : nullptr;
    uint32_t width = 0, height = 0;
    if (!caption || caption->GetText().empty() || !g_pLTClient ||
        g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height) != LT_OK)
        return std::string();
    // The dialog centres its caption in a box of its width and of the height
    // of its frame's top strip.
    dialog->GetFrame().SetStyle(dialog->GetSplitStyle());
    const int64_t strip = dialog->GetFrame().GetPieceRect(0, 1).height;
    const HUD_SIZE size = caption->GetSize();
    const HUD_POSITION at = dialog->GetScreenPos();
    const int64_t left = at.x + (int64_t(dialog->GetSize().width) - size.width) / 2;
    const int64_t top = at.y + (strip - size.height) / 2;
    if (left >= 0 && top >= 0 && left + size.width <= int64_t(width) && top + size.height <= int64_t(height))
        return std::string();
    return "its caption lies off the screen at " + std::to_string(left) + "," + std::to_string(top) + " " +
           std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Waits for a condition of the window's state; fails after the step's time.
inline EResult WaitFor(SStepState& s, bool done, const std::string& otherwise)
{
    if (done)
        return EResult::Done;
    return s.nWaited > kStepTicks ? Fail(s, otherwise) : EResult::Wait;
}

// The text a rich label shows, every element's text one after the other.
inline std::string LabelText(CHUDRichLabel* label)
{
    std::u16string text;
    if (label)
        for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs()) {
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                text += element->GetText();
            text += u'\n';
        }
    std::string out;
    KyvWideToUtf8(text.data(), text.size(), out);
    return out;
}

inline DlgChatView* BottomChatView()
{
    return dynamic_cast<DlgChatView*>(Dlg("DlgChat_Bottom"));
}

inline DlgChatInput* ChatInput()
{
    return dynamic_cast<DlgChatInput*>(Dlg("DlgChat_Input"));
}

// The bag slot of a bag index, and the count it shows ("" for an empty
// slot, "-" without one).
inline CHUDSlot* BagSlot(int32_t index)
{
    auto* bag = dynamic_cast<DlgPackage*>(Dlg("DlgPackage"));
    return bag ? bag->FindSlot(index) : nullptr;
}

inline std::string BagCount(int32_t index)
{
    CHUDSlot* slot = BagSlot(index);
    if (!slot)
        return "-";
    if (!slot->GetObject())
        return "";
    std::string text;
    const std::u16string& count = slot->GetObject()->GetCountString();
    KyvWideToUtf8(count.data(), count.size(), text);
    return text.empty() ? "1" : text;
}

// A window opened or closed by a key (its hotkey): the key is pressed once,
// then the window must show (or hide).
inline std::function<EResult(SStepState&)> ByKey(const char* window, uint32_t key, bool open)
{
    return [window, key, open](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Dlg(window))
                return Fail(s, "the world screen has no such window");
            if (Shown(window) == open)
                return Fail(s, open ? "it is open already" : "it is not open");
            s.nPhase = 1;
            RoadInput::PressKey(key);
            return EResult::Wait;
        }
        return WaitFor(s, Shown(window) == open, open ? "it did not open" : "it did not close");
    };
}

// A window opened or closed by a click on a control of another window.
inline std::function<EResult(SStepState&)> ByClick(const char* window, const char* dialog, const char* control,
                                                   bool open)
{
    return [window, dialog, control, open](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = Child<CHUDWindow>(dialog, control);
            if (!Clickable(s, button, control))
                return EResult::Fail;
            if (Shown(window) == open)
                return Fail(s, open ? "it is open already" : "it is not open");
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, Shown(window) == open, open ? "it did not open" : "it did not close");
    };
}

// A click on a control of a dialog, then a condition of what the click
// brings about.
inline std::function<EResult(SStepState&)> ClickThen(const char* dialog, const char* control,
                                                     std::function<bool()> done, std::string otherwise)
{
    return [dialog, control, done, otherwise](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = Child<CHUDWindow>(dialog, control);
            if (!Clickable(s, button, control))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, done(), otherwise);
    };
}

// Where the camera shows a point of the world on the screen; false when it
// lies behind the camera or off the screen.
inline bool WorldToScreen(const LTVector& point, int32_t& x, int32_t& y)
{
    CCameraMgr* cameras = CCameraMgr::GetInstance();
    uint32_t width = 0, height = 0;
    if (!g_pLTClient || g_pLTClient->GetSurfaceDims(g_pLTClient->GetScreenSurface(), &width, &height) != LT_OK ||
        !width || !height)
        return false;
    float fovX = 0.0f, fovY = 0.0f;
    if (g_pLTClient->GetCameraFOV(cameras->GetCameraObject(), &fovX, &fovY) != LT_OK || fovY <= 0.0f)
        return false;
    const LTVector camera = cameras->GetCameraPosition();
    const LTRotation r = cameras->GetCameraRotation();
    const LTRotation inverse(-r.m_Quat[0], -r.m_Quat[1], -r.m_Quat[2], r.m_Quat[3]);
    const LTVector local =
        RotateVector(inverse, LTVector(point.x - camera.x, point.y - camera.y, point.z - camera.z));
    if (local.z <= 1.0f)
        return false;
    const float tanY = std::tan(fovY * 0.5f), tanX = tanY * float(width) / float(height);
    x = int32_t((local.x / local.z / tanX + 1.0f) * 0.5f * float(width));
    y = int32_t((1.0f - local.y / local.z / tanY) * 0.5f * float(height));
    return x >= 0 && y >= 0 && x < int32_t(width) && y < int32_t(height);
}

// The engine object of the NPC of that name the server placed, or null.
inline HOBJECT FindNpcObject(const char* name)
{
    NpcEntry* entry = g_pServerObjectMgr ? g_pServerObjectMgr->FindNpcByName(name) : nullptr;
    if (!entry || !entry->pData || !g_pClientObjectRegistry)
        return nullptr;
    return g_pClientObjectRegistry->GetObject(entry->pData->nObjectId);
}

// The first rich label among a window's children (depth first), or null.
inline CHUDRichLabel* FindRichLabel(CHUDWindow* window)
{
    if (auto* label = dynamic_cast<CHUDRichLabel*>(window))
        return label->IsVisible() ? label : nullptr;
    auto* container = dynamic_cast<CHUDContainer*>(window);
    if (!container)
        return nullptr;
    for (CHUDWindow* child : container->GetChildren())
        if (CHUDRichLabel* found = FindRichLabel(child))
            return found;
    return nullptr;
}

// The screen point of the middle of the first element of a rich label that
// the test picks; false when none does.
inline bool ElementPoint(CHUDRichLabel* label, const std::function<bool(CHUDRichLabelElement*)>& pick, int32_t& x,
                  int32_t& y)
{
    if (!label)
        return false;
    for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements()) {
            if (!pick(element))
                continue;
            // A link or a formatted text lies in parts; the first part is
            // where the pointer finds it.
            const CHUDRichLabelElement* part = element->GetChildCount() > 0 ? element->GetChild(0) : element;
            if (!part)
                continue;
            const HUD_POSITION at = label->GetElementPos(element);
            const HUD_RECT parent = label->GetParent() ? label->GetParent()->GetScreenRect() : HUD_RECT{};
            x = parent.x + at.x - element->GetPos().x + part->GetPos().x + std::max(1, part->GetSize().width / 2);
            y = parent.y + at.y - element->GetPos().y + part->GetPos().y + std::max(1, part->GetSize().height / 2);
            return true;
        }
    return false;
}

// The point of the first element that shows the text.
inline bool ElementPoint(CHUDRichLabel* label, const std::string& text, int32_t& x, int32_t& y)
{
    return ElementPoint(label, [&text](CHUDRichLabelElement* element) {
        std::string shown;
        const std::u16string& wide = element->GetText();
        KyvWideToUtf8(wide.data(), wide.size(), shown);
        return shown == text;
    }, x, y);
}

// The target frame's hit point bar shows that many of that many.
inline bool TargetHitPoints(int32_t current, int32_t maximum)
{
    CHUDProgressBar* bar = g_pDlgTarget ? g_pDlgTarget->GetHpBar() : nullptr;
    int32_t low = -1, high = -1;
    if (bar)
        bar->GetProgressRange(low, high);
    return bar && high == maximum && bar->GetProgress() == current;
}

// A left click on an NPC where the screen shows it; the world under the
// pointer must be the NPC.
inline EResult ClickNpc(SStepState& s, const char* name)
{
    HOBJECT npc = FindNpcObject(name);
    LTVector position;
    if (!npc || g_pLTClient->GetObjectPos(npc, &position) != LT_OK)
        return Fail(s, std::string("no ") + name + " in the world");
    int32_t x = 0, y = 0;
    if (!WorldToScreen(position, x, y))
        return Fail(s, std::string(name) + " is not on the screen");
    // Windows over the spot (the prompts over the middle of the screen) may
    // let the click through to the world; what is there is told if the
    // click comes to nothing.
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    HUD_POSITION local;
    CHUDWindow* over = screen ? screen->WindowFromPoint(HUD_POSITION(x, y), local) : nullptr;
    s.strWhy = over ? std::string(" (") + over->GetWindowName() + " lies over " + name + ")" : std::string();
    RoadInput::ClickAt(x, y);
    return EResult::Wait;
}

// Whether a label or rich label among the window's children (depth first)
// shows the text.
inline bool ShowsText(CHUDWindow* window, const char* text)
{
    if (!window || !window->IsVisible())
        return false;
    if (auto* rich = dynamic_cast<CHUDRichLabel*>(window))
        return LabelText(rich).find(text) != std::string::npos;
    if (auto* label = dynamic_cast<CHUDLabel*>(window)) {
        std::string caption;
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), caption);
        if (caption.find(text) != std::string::npos)
            return true;
    }
    if (auto* container = dynamic_cast<CHUDContainer*>(window))
        for (CHUDWindow* child : container->GetChildren())
            if (ShowsText(child, text))
                return true;
    return false;
}

// The caption of a label of a world window, as UTF-8; empty without one.
inline std::string LabelCaption(const char* dialog, const char* name)
{
    auto* label = Child<CHUDLabel>(dialog, name);
    std::string caption;
    if (label)
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), caption);
    return caption;
}

// A world dialog's caption, as UTF-8; empty without one.
inline std::string DialogCaption(const char* name)
{
    auto* dialog = dynamic_cast<CHUDDialog*>(Dlg(name));
    CHUDText* caption = dialog ? dialog->GetCaption() : nullptr;
    std::string text;
    if (caption)
        KyvWideToUtf8(caption->GetText().data(), caption->GetText().size(), text);
    return text;
}

// A shown window of the world screen made outside its dialog list (a
// pop-up), by name; null when none shows.
inline CHUDWindow* TopWindow(const char* name)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen || screen->GetKey() != kScreenWorld)
        return nullptr;
    for (CHUDWindow* window : screen->GetTopWindows())
        if (window->IsVisible() && window->GetWindowName() == name && dynamic_cast<CHUDContainer*>(window))
            return window;
    return nullptr;
}

// Types the amount into the money box over the screen and presses its OK
// button, going on to the given phase; the box is modal, so this runs inside
// its loop.
inline EResult AnswerMoneyBox(SStepState& s, const char* amount, int32_t next)
{
    auto* box = static_cast<CHUDContainer*>(TopWindow("DlgMoneyInputBox"));
    if (!box)
        return WaitFor(s, false, "no money box came");
    CHUDWindow* ok = box->FindChildByName("DlgMoneyInputBox_BtnYesOk");
    if (!Clickable(s, ok, "the money box's OK button"))
        return EResult::Fail;
    // The amount goes into the wen field, clicked first as a player
    // would (another box over this one may have had the keys meanwhile).
    CHUDWindow* field = box->FindChildByName("DlgMoneyInputBox_EdtWen");
    if (!Clickable(s, field, "the money box's wen field"))
        return EResult::Fail;
    RoadInput::Click(field);
    RoadInput::TypeText(amount);
    s.nPhase = next;
    RoadInput::Click(ok);
    return EResult::Wait;
}

// The invitation that pops up over the corner of the screen, accepted with
// its OK button; the server's answer closes it.
inline std::function<EResult(SStepState&)> AcceptInvitation()
{
    return [](SStepState& s) {
        CHUDWindow* popup = TopWindow("DlgInvite");
        if (s.nPhase == 0) {
            if (!popup)
                return WaitFor(s, false, "no invitation came");
            CHUDWindow* ok = static_cast<CHUDContainer*>(popup)->FindChildByName("DlgInvite_BtnOK");
            if (!Clickable(s, ok, "DlgInvite_BtnOK"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        return WaitFor(s, !popup, "the invitation did not close");
    };
}

// The big map is a screen of its own: the M key switches to it and back.
inline bool BigMapShown()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    CHUDWindow* map = screen ? screen->FindWindowByName("DlgBigMap") : nullptr;
    return screen && screen->GetKey() == kScreenBigMap && map && map->IsVisible();
}

inline std::function<EResult(SStepState&)> BigMapByKey(bool open)
{
    return [open](SStepState& s) {
        if (s.nPhase == 0) {
            if (BigMapShown() == open)
                return Fail(s, open ? "it is open already" : "it is not open");
            s.nPhase = 1;
            RoadInput::PressKey('M');
            return EResult::Wait;
        }
        const bool world = GetWindowManager()->GetActiveScreen() &&
                           GetWindowManager()->GetActiveScreen()->GetKey() == kScreenWorld;
        return WaitFor(s, open ? BigMapShown() : world, open ? "it did not open" : "the world screen did not come back");
    };
}

// A click on a zoom button of the mini map: the zoom level goes one step.
inline std::function<EResult(SStepState&)> MiniMapZoom(const char* button, int32_t step)
{
    return [button, step](SStepState& s) {
        auto* map = dynamic_cast<DlgMiniMap*>(Dlg("DlgMiniMap"));
        if (!map)
            return Fail(s, "no mini map");
        if (s.nPhase == 0) {
            CHUDWindow* control = Child<CHUDWindow>("DlgMiniMap", button);
            if (!Clickable(s, control, button))
                return EResult::Fail;
            s.strWhy = std::to_string(map->GetZoomLevel() + step);
            s.nPhase = 1;
            RoadInput::Click(control);
            return EResult::Wait;
        }
        return WaitFor(s, std::to_string(map->GetZoomLevel()) == s.strWhy,
                       "the zoom level is " + std::to_string(map->GetZoomLevel()) + ", not " + s.strWhy);
    };
}



// A slot's object taken up with a click and put down with a click on the
// target: the drag is a loop of its own, in which the second click (phase 1)
// comes.
inline EResult PickAndDrop(SStepState& s, CHUDWindow* from, const char* fromName, CHUDWindow* to, const char* toName)
{
    if (s.nPhase == 0) {
        if (!Clickable(s, from, fromName))
            return EResult::Fail;
        s.nPhase = 1;
        RoadInput::Click(from);
        return EResult::Wait;
    }
    if (!Clickable(s, to, toName))
        return EResult::Fail;
    s.nPhase = 2;
    RoadInput::Click(to);
    return EResult::Wait;
}


// A left click on the entry of a shown pop-up menu that has that id.
inline EResult ClickMenuEntry(SStepState& s, CHUDMenu* menu, int32_t id)
{
    if (!menu || !menu->IsVisible())
        return WaitFor(s, false, "no menu came");
    const HUD_RECT at = menu->GetScreenRect();
    for (int32_t y = 0; y < at.height; ++y) {
        HUD_POSITION row;
        CHUDMenuItem* item = menu->HitTest(HUD_POSITION(at.width / 2, y), row);
        if (item && item->GetID() == id) {
            ++s.nPhase;
            RoadInput::ClickAt(at.x + at.width / 2, at.y + y + item->GetSize().height / 2);
            return EResult::Wait;
        }
    }
    return Fail(s, "the menu has no enabled entry " + std::to_string(id));
}


// A click on a button of the modal message box that shows, then a
// condition of what the answer brings about.
inline EResult AnswerMessageBox(SStepState& s, int32_t phase, const char* button)
{
    auto* box = static_cast<CHUDContainer*>(TopWindow("DlgMessageBox"));
    if (!box)
        return WaitFor(s, false, "no message box came");
    CHUDWindow* answer = box->FindChildByName(button);
    if (!Clickable(s, answer, button))
        return EResult::Fail;
    s.nPhase = phase + 1;
    RoadInput::Click(answer);
    return EResult::Wait;
}

// A line said on the normal channel: the input opens on that channel with
// its shortcut button when it is not open, the line is typed and sent with
// Return, and the chat server sends it back.
inline std::function<EResult(SStepState&)> SayOnNormalChannel(const char* line)
{
    return [line](SStepState& s) {
        DlgChatView* view = BottomChatView();
        DlgChatInput* input = ChatInput();
        if (!view || !input)
            return Fail(s, "no chat view or input");
        if (s.nPhase == 0) {
            s.nPhase = 1;
            if (!input->IsExpanded() || input->GetChannelFlag() != 2) {
                auto* button = Child<CHUDWindow>("DlgChat_Input", "DlgChat_ChannelShortCut_BtnChannelNormal");
                if (!Clickable(s, button, "DlgChat_ChannelShortCut_BtnChannelNormal"))
                    return EResult::Fail;
                RoadInput::Click(button);
                return EResult::Wait;
            }
        }
        if (s.nPhase == 1) {
            if (!input->IsExpanded() || input->GetChannelFlag() != 2)
                return WaitFor(s, false, "the input did not open on the normal channel");
            s.nPhase = 2;
            RoadInput::TypeText(line);
            RoadInput::PressKey(VK_RETURN);
            return EResult::Wait;
        }
        return WaitFor(s, LabelText(view->GetLabel()).find(line) != std::string::npos,
                       "the line did not come back from the chat server");
    };
}

// The village elder, whom several step groups visit.
constexpr const char* kElder = "Elder Moss";

// The shown NPC conversation's page.
inline CHUDRichLabel* NpcPage()
{
    return FindRichLabel(Child<CHUDWindow>("DlgNPCconverse", "DlgNPCconverse_Panel"));
}

// A click on a link of the shown NPC page.
inline EResult ClickPageLink(SStepState& s, const std::string& link)
{
    int32_t x = 0, y = 0;
    if (!ElementPoint(NpcPage(), link, x, y))
        return Fail(s, "the page shows no link \"" + link + "\": \"" + LabelText(NpcPage()) + "\"");
    s.nPhase = 1;
    RoadInput::ClickAt(x, y);
    return EResult::Wait;
}

// A click on the elder, whose page opens.
inline EResult OpenElderPage(SStepState& s)
{
    if (s.nPhase == 0) {
        if (Shown("DlgNPCconverse"))
            return Fail(s, "it is open already");
        s.nPhase = 1;
        return ClickNpc(s, kElder);
    }
    return WaitFor(s, Shown("DlgNPCconverse") && !LabelText(NpcPage()).empty(),
                   "the elder's page did not open" + s.strWhy);
}

} // namespace RoadSteps
