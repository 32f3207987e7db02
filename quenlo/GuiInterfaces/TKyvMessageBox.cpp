/*
 * Shows short messages to the player in two kinds of dialog: a text box with up to three buttons
 * and a countdown box that runs modally. The show functions build the first kind through Create,
 * which loads the layout and puts the box on a screen, then add buttons and keys before Open sizes
 * everything. Clicks and mapped keys both end in Press, which runs the callback, closes the box
 * and marks it for deletion. The entry list links button ids, controls and callbacks for all of
 * this. The countdown box takes its time from Render, and its show function deletes it afterwards.
 */
#include "TKyvMessageBox.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDClient.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDScreen.h"
#include "HUDSplitFrame.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"

namespace {

constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
// AddButton also uses this event to find a free control: one without a handler for it is not taken
// yet.
constexpr int32_t kEventClick = 107;

// Null without a window manager or an active screen; the callers then show no box.
CHUDScreen* CurrentScreen()
{
    CHUDWindowManager* manager = PeekWindowManager();
    return manager ? manager->GetActiveScreen() : nullptr;
}

// The failure line of a control the layout lacks.
void ReportMissingControl(const char* member, int line)
{
    GetHUDSystem()->DebugMsg("Load Control Failed %s, File %s, Line %d", member, "TKyvMessageBox", line);
}

} // namespace

// Null for an id without a standard caption. AddButton then starts with the empty text, which
// SetButtonText can replace.
const char* GetKyvBoxCaptionKey(int32_t buttonId)
{
    switch (buttonId) {
    case kKyvBoxOK:
        return "IDS_OK";
    case kKyvBoxYes:
        return "IDS_YES";
    case kKyvBoxNo:
        return "IDS_NO";
    case kKyvBoxCancel:
        return "IDS_CANCEL";
    default:
        return nullptr;
    }
}

const std::u16string& GetEmptyHUDText()
{
    // A key no table holds answers the shared empty text.
    return GetHUDString(nullptr);
}

// --- TKyvMessageBox ---------------------------------------------------------------

TKyvMessageBox::TKyvMessageBox() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

TKyvMessageBox::~TKyvMessageBox() = default;

TKyvMessageBox* TKyvMessageBox::Create(CHUDWindow* owner, const std::u16string& caption, const std::u16string& text,
                                       CHUDScreen* screen)
{
    if (!screen)
        screen = CurrentScreen();
    if (!screen)
        return nullptr;
    auto* box = new TKyvMessageBox();
    if (!GetFactoryMgr()->LoadDialogLayout(box, "DlgMessageBox.xml")) {
        delete box;
        return nullptr;
    }
    box->m_pOwner = owner;
    // Without an owner there is no watch, and Press then skips the callback, so a box without an
    // owner only closes, whatever callback its buttons carry.
    box->m_pOwnerWatch.reset(owner ? new CHUDSourceWatch(owner) : nullptr);
    box->SetCaption(caption);
    // SetText writes through the label pointers that OnInitDialog binds, so it must come after the
    // layout load.
    box->SetText(text);
    // A refused box would belong to nobody.
    if (!screen->AddWindow(box)) {
        delete box;
        return nullptr;
    }
    return box;
}

// Binds the controls and measures the layout's spacing before any resizing changes it. The other
// methods use these pointers unchecked, so the first missing control is reported and ends the
// setup with 0.
int TKyvMessageBox::OnInitDialog()
{
    struct Bind {
        CHUDWindow* window;
        const char* member;
        int line;
    };
    m_pLabel = dynamic_cast<CHUDLabel*>(GetChildByName("DlgMessageBox_Label"));
    m_pLblTimer = dynamic_cast<CHUDTimerLabel*>(GetChildByName("DlgMessageBox_Lbl"));
    m_pButtons[0] = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessageBox_Button_YES_OK"));
    m_pButtons[1] = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessageBox_Button_NO"));
    m_pButtons[2] = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessageBox_Button_Cancel"));
    const Bind binds[] = {{m_pLabel, "m_pLabel", __LINE__},
                          {m_pLblTimer, "m_pLblTimer", __LINE__},
                          {m_pButtons[0], "m_pButtons[0]", __LINE__},
                          {m_pButtons[1], "m_pButtons[1]", __LINE__},
                          {m_pButtons[2], "m_pButtons[2]", __LINE__}};
    for (const Bind& bind : binds)
        if (!bind.window) {
            ReportMissingControl(bind.member, bind.line);
            return 0;
        }
    for (CHUDButton* button : m_pButtons)
        button->Show(false);

    const HUD_RECT& label = m_pLabel->GetRect();
    const HUD_RECT& first = m_pButtons[0]->GetRect();
    const HUD_RECT& cancel = m_pButtons[2]->GetRect();
    const HUD_SIZE size = GetSize();
    // The gaps come from the positions in the layout: a first button at x 40 with width 80 and a
    // second at x 140 give a spacing of 140 - 40 - 80 = 20. A ButtonSpacing property replaces that
    // value.
    m_nButtonWidth = first.width;
    m_nButtonHeight = first.height;
    m_nLabelGap = first.y - label.y - label.height;
    m_nButtonSpacing = m_pButtons[1]->GetRect().x - first.x - m_nButtonWidth;
    int32_t value = 0;
    if (GetProperties().GetInt("ButtonSpacing", value))
        m_nButtonSpacing = value;
    m_nMaxWidth = GetProperties().GetInt("MaxWidth", value) ? value : kDefaultMaxWidth;
    m_nLeft = label.x;
    m_nTop = label.y;
    m_nRight = size.width - label.x - label.width;
    m_nBottom = size.height - cancel.y - cancel.height;
    // The timer label takes the text label's place, so the margins measured above hold for
    // whichever of the two is shown.
    m_pLblTimer->SetPos(label.GetPos());
    return 1;
}

// Text and sizes go to the label shown at the time of the call. After ShowTimerLabel switches
// labels, a text set earlier stays with the hidden one.
CHUDLabel* TKyvMessageBox::TextLabel() const
{
    return m_pLabel->IsVisible() ? m_pLabel : m_pLblTimer;
}

void TKyvMessageBox::SetText(const std::u16string& text)
{
    CHUDLabel* label = TextLabel();
    label->SetCaption(text);
    label->SetSize(label->GetTextExtent());
}

// An id already present keeps its control and gets the new caption and callback; a new id takes
// the first free control. Returns false when no control is left, as for a fourth id.
bool TKyvMessageBox::AddButton(int32_t buttonId, KyvBoxCallback callback)
{
    const char* key = GetKyvBoxCaptionKey(buttonId);
    const std::u16string& caption = key ? GetHUDString(key) : GetEmptyHUDText();
    auto existing = std::find_if(m_Entries.begin(), m_Entries.end(),
                                 [buttonId](const ButtonEntry& entry) { return entry.nButtonId == buttonId; });
    CHUDButton* control = nullptr;
    if (existing != m_Entries.end()) {
        control = dynamic_cast<CHUDButton*>(GetChildByID(existing->nControlId));
    } else {
        for (CHUDButton* button : m_pButtons)
            if (!button->GetEventHandler(kEventClick)) {
                control = button;
                break;
            }
    }
    if (!control)
        return false;
    control->SetCaption(caption);
    // The entry is looked up at the click instead of captured: the vector may move its elements as
    // it grows, and a later AddButton may have replaced the callback.
    control->AddEventHandler(this, kEventClick, [this](CHUDMessage* message) {
        const int32_t controlId = message->GetSenderID();
        auto entry = std::find_if(m_Entries.begin(), m_Entries.end(),
                                  [controlId](const ButtonEntry& e) { return e.nControlId == controlId; });
        if (entry != m_Entries.end())
            Press(&*entry);
    });
    control->Show(true);
    if (existing != m_Entries.end())
        existing->callback = std::move(callback);
    else
        m_Entries.push_back({buttonId, control->GetID(), std::move(callback)});
    return true;
}

void TKyvMessageBox::MapKey(int32_t virtualKey, int32_t buttonId)
{
    m_KeyMap[virtualKey] = buttonId;
}

void TKyvMessageBox::SetCloseHandler(CHUDWindow* owner, KyvBoxCallback handler)
{
    m_pCloseOwner = owner;
    m_pCloseOwnerWatch.reset(owner ? new CHUDSourceWatch(owner) : nullptr);
    m_CloseHandler = std::move(handler);
}

void TKyvMessageBox::SetButtonText(int32_t buttonId, const std::u16string& text)
{
    for (const ButtonEntry& entry : m_Entries)
        if (entry.nButtonId == buttonId) {
            if (CHUDButton* control = dynamic_cast<CHUDButton*>(GetChildByID(entry.nControlId)))
                control->SetCaption(text);
            return;
        }
}

void TKyvMessageBox::ShowTimerLabel(bool on)
{
    m_pLblTimer->Show(on);
    m_pLabel->Show(!on);
}

void TKyvMessageBox::SetTimerFormat(const std::u16string& text)
{
    m_pLblTimer->SetFormatText(text);
}

// A new time can change the size of the text, so the whole layout runs again: the label needs the
// frame's width, and the buttons need the label's height.
void TKyvMessageBox::SetTimerSeconds(uint32_t seconds)
{
    m_pLblTimer->SetTime(seconds);
    LayoutFrame();
    LayoutLabel();
    LayoutButtons();
}

// The wider of text and button row decides the width. Two buttons of 80 with spacing 20 need 180;
// with a text of 240 and margins of 20 each the frame becomes 280, or the split style's minimum if
// that is larger. The height keeps room for a button row even without buttons.
void TKyvMessageBox::LayoutFrame()
{
    CHUDLabel* label = TextLabel();
    // Measure against the maximum width, not the width an earlier layout left on the label.
    label->SetSize(HUD_SIZE(m_nMaxWidth, 0));
    const HUD_SIZE extent = label->GetTextExtent();
    const int32_t count = int32_t(m_Entries.size());
    const int32_t buttons = count > 0 ? count * m_nButtonWidth + (count - 1) * m_nButtonSpacing : 0;
    CHUDSplitFrame frame;
    frame.SetStyle(GetSplitStyle());
    const HUD_SIZE minimum = frame.GetMinSize();
    const int32_t width = std::max(std::max(buttons, extent.width) + m_nLeft + m_nRight, minimum.width);
    const int32_t height =
        std::max(m_nButtonHeight + m_nLabelGap + extent.height + m_nBottom + m_nTop, minimum.height);
    SetSize(HUD_SIZE(width, height));
}

void TKyvMessageBox::LayoutLabel()
{
    CHUDLabel* label = TextLabel();
    label->SetSize(HUD_SIZE(m_nMaxWidth, 0));
    const HUD_SIZE extent = label->GetTextExtent();
    label->SetSize(HUD_SIZE(GetSize().width - m_nRight - m_nLeft, extent.height));
}

void TKyvMessageBox::LayoutButtons()
{
    const int32_t count = int32_t(m_Entries.size());
    if (count == 0)
        return;
    const int32_t width = GetSize().width;
    // Centres the row: in a frame of 300, two buttons of 80 with spacing 20 start at (300 - 160 -
    // 20) / 2 = 60, so the second stands at 160.
    const int32_t x = int32_t(float(width - count * m_nButtonWidth - (count - 1) * m_nButtonSpacing) * 0.5f);
    const int32_t y = m_nLabelGap + m_nTop + TextLabel()->GetRect().height;
    // AddButton hands out the controls in array order, so the first ones are those in use.
    for (int32_t i = 0; i < count && i < 3; ++i)
        m_pButtons[i]->SetPos(HUD_POSITION(x + i * (m_nButtonSpacing + m_nButtonWidth), y));
}

void TKyvMessageBox::Open()
{
    LayoutFrame();
    LayoutLabel();
    LayoutButtons();
    CHUDDialog::Open();
}

void TKyvMessageBox::PressButton(int32_t buttonId)
{
    for (const ButtonEntry& entry : m_Entries)
        if (entry.nButtonId == buttonId) {
            Press(&entry);
            // Leave the loop at once: the callback may have changed the entries or destroyed the
            // box.
            return;
        }
}

void TKyvMessageBox::Press(const ButtonEntry* entry)
{
    // The callback may replace the entries: keep what the press needs.
    const KyvBoxCallback callback = entry->callback;
    // The box stays open over frames and server messages: an owner that
    // went meanwhile gets no callback, and a callback may take the box down.
    CHUDSourceWatch self(this);
    if (callback && m_pOwnerWatch && m_pOwnerWatch->Alive())
        callback(m_pOwner, this);
    if (!self.Alive())
        return;
    // Reached even when no callback ran, so a press also ends a box whose owner is gone.
    Close();
    SetPendingDelete(true);
    if (m_CloseHandler && m_pCloseOwnerWatch && m_pCloseOwnerWatch->Alive()) {
        // Run a copy, since the handler may set another close handler or take the box down while
        // it runs.
        const KyvBoxCallback handler = m_CloseHandler;
        handler(m_pCloseOwner, this);
    }
}

// Unmapped keys, and all keys while m_bKeysEnabled is off, go to the base dialog. A mapped key
// counts as handled even if no button has its id.
void TKyvMessageBox::OnKeyDown(CHUDKeyMessage* message)
{
    auto mapped = m_bKeysEnabled ? m_KeyMap.find(message->m_Key) : m_KeyMap.end();
    if (mapped == m_KeyMap.end()) {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    // Mark the message before the press, because the box may no longer exist after it.
    message->m_pHandler = this;
    PressButton(mapped->second);
}

// --- show functions ------------------------------------------------------------------

TKyvMessageBox* ShowMessageBoxOKCancel(CHUDWindow* owner, KyvBoxCallback okCallback, KyvBoxCallback cancelCallback,
                                       const std::u16string& caption, const std::u16string& text,
                                       CHUDScreen* screen)
{
    TKyvMessageBox* box = TKyvMessageBox::Create(owner, caption, text, screen);
    if (!box)
        return nullptr;
    box->AddButton(kKyvBoxOK, std::move(okCallback));
    box->AddButton(kKyvBoxCancel, std::move(cancelCallback));
    box->MapKey(kKeyEnter, kKyvBoxOK);
    box->MapKey(kKeyEscape, kKyvBoxCancel);
    // Open fits the frame to its text and buttons, so centring has to follow it.
    box->Open();
    CenterWindowOnScreen(box);
    return box;
}

TKyvMessageBox* ShowMessageBoxOK(CHUDWindow* owner, KyvBoxCallback callback, const std::u16string& caption,
                                 const std::u16string& text, CHUDScreen* screen, bool open)
{
    TKyvMessageBox* box = TKyvMessageBox::Create(owner, caption, text, screen);
    if (!box)
        return nullptr;
    box->AddButton(kKyvBoxOK, std::move(callback));
    box->MapKey(kKeyEnter, kKyvBoxOK);
    box->MapKey(kKeyEscape, kKyvBoxOK);
    // With open false the caller must call Open itself; the layout passes run there.
    if (open)
        box->Open();
    CenterWindowOnScreen(box);
    return box;
}

TKyvMessageBox* ShowMessageBoxNoButton(CHUDWindow* owner, const std::u16string& caption,
                                       const std::u16string& text, CHUDScreen* screen)
{
    TKyvMessageBox* box = TKyvMessageBox::Create(owner, caption, text, screen);
    if (!box)
        return nullptr;
    box->Open();
    CenterWindowOnScreen(box);
    return box;
}

TKyvMessageBox* ShowNoticeBox(const char* textKey)
{
    if (!textKey)
        return nullptr;
    CHUDScreen* screen = CurrentScreen();
    if (!screen)
        return nullptr;
    TKyvMessageBox* box = TKyvMessageBox::Create(nullptr, GetEmptyHUDText(), GetHUDString(textKey), screen);
    if (!box)
        return nullptr;
    // The box has no owner to call back, so OK, Enter and Escape just close it.
    box->AddButton(kKyvBoxOK, nullptr);
    box->MapKey(kKeyEnter, kKyvBoxOK);
    box->MapKey(kKeyEscape, kKyvBoxOK);
    box->Open();
    CenterWindowOnScreen(box);
    return box;
}

// --- CDlgTickMessageBox -----------------------------------------------------------------

CDlgTickMessageBox::CDlgTickMessageBox() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

CDlgTickMessageBox::~CDlgTickMessageBox() = default;

int CDlgTickMessageBox::OnInitDialog()
{
    m_pLblMessage = dynamic_cast<CHUDLabel*>(GetChildByName("TickMessageBox_LblMessage"));
    m_pBtnCancel = dynamic_cast<CHUDButton*>(GetChildByName("TickMessageBox_Cancel"));
    if (!m_pLblMessage || !m_pBtnCancel)
        return 0;
    m_pBtnCancel->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Press(); });
    return 1;
}

void CDlgTickMessageBox::RefreshText()
{
    std::u16string duration;
    FormatDurationByFlags(duration, m_nRemaining, 10);
    std::u16string text;
    FormatW(text, m_Format.c_str(), duration);
    m_pLblMessage->SetCaption(text);
}

// Shows the new time at once, so the text format must be set before this call.
void CDlgTickMessageBox::SetTicks(int32_t seconds)
{
    m_nRemaining = seconds;
    RefreshText();
    ILTClient* client = GetHUDLTClient();
    m_fLastTick = client ? client->GetTime() : 0.0f;
}

// Counts down while the box is drawn. Without a client the time reads 0 and no second passes.
int CDlgTickMessageBox::Render(CHUDRenderMessage* message)
{
    const int drawn = CHUDDialog::Render(message);
    ILTClient* client = GetHUDLTClient();
    const float now = client ? client->GetTime() : 0.0f;
    const float elapsed = now - m_fLastTick;
    if (elapsed > 1.0f) {
        m_fLastTick = now;
        // Takes off the elapsed time rounded to whole seconds: 1.4 counts as 1, and 2.6 after a
        // slow frame as 3.
        m_nRemaining -= int32_t(elapsed + 0.5f);
        if (m_nRemaining <= 0)
            OnOK();
        else
            RefreshText();
    }
    return drawn;
}

// Blocks until the box ends and returns its modal result, or 0 if it could not be shown.
int ShowTickMessageBox(int32_t seconds, const std::u16string& caption, const std::u16string& textFormat,
                       const std::u16string& cancelText, THUDBoxRef<CDlgTickMessageBox>* outBox)
{
    CHUDScreen* screen = CurrentScreen();
    if (!screen)
        return 0;
    auto* box = new CDlgTickMessageBox();
    if (!GetFactoryMgr()->LoadDialogLayout(box, "DlgTickMessageBox.xml")) {
        if (ILTClient* client = GetHUDLTClient())
            client->PrintToConsole("ERROR on CDlgTickMessageBox AttachDialog DlgTickMessageBox.xml");
        delete box;
        return 0;
    }
    box->SetCaption(caption);
    box->SetTextFormat(textFormat);
    if (CHUDButton* cancel = box->GetCancelButton())
        cancel->SetCaption(cancelText);
    box->SetTicks(seconds);
    // The setting stored just before the enabled flag.
    box->SetMoveable(false);
    if (!screen->AddWindow(box)) {
        delete box;
        return 0;
    }
    // Hand the box out before the modal loop, the only time the caller can use it.
    if (outBox)
        outBox->Set(box);
    CHUDSourceWatch watch(box);
    const int result = box->ShowModal();
    // If the box was destroyed during the loop, it must not be touched or deleted again.
    if (!watch.Alive())
        return kTickBoxCancelled;
    // Take the box off its screen before deleting it, so that the screen keeps no pointer to it.
    if (CHUDScreen* own = box->GetScreen())
        own->RemoveWindow(box, false);
    delete box;
    return result;
}
