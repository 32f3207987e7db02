/*
 * Runs a modal question whose height follows its rich text. ShowRichMessageBox takes one box
 * through its whole life: load the layout, fill and size the body, set caption and frame, centre
 * it, add it to the active screen and block in ShowModal until it is answered. OnInitDialog
 * records the layout's vertical gaps and Relayout rebuilds the same spacing around a body of
 * another height, so the controls have to be bound before SetContent. The answer travels back
 * through m_nResult.
 */
#include "DlgRichMessageBox.h"

#include "CharSelRecords.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDFrame.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"

namespace {

constexpr const char* kRichBoxLayout = "DlgRichMessageBox.xml";
constexpr const char* kRichBoxSource = "GuiInterfaces\\DlgRichMessageBox";
constexpr int32_t kRichBoxEventClick = 107;
// Virtual-key codes. A letter's code equals its uppercase ASCII value, so Y and N match with or
// without Shift.
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyN = 78;
constexpr int32_t kKeyY = 89;

} // namespace

DlgRichMessageBox::DlgRichMessageBox() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    // The box must hear Enter, Escape, Y and N while it is modal.
    EnableKeyInput(true);
}

DlgRichMessageBox::~DlgRichMessageBox() = default;

int DlgRichMessageBox::OnInitDialog()
{
    m_ui.m_pBtnOK = dynamic_cast<CHUDButton*>(GetChildByName("DlgRichMessageBox_BtnOK"));
    if (!m_ui.m_pBtnOK) {
        LogLoadControlFailed("m_ui.m_pBtnOK", kRichBoxSource, __LINE__);
        return 0;
    }
    m_ui.m_pBtnCancel = dynamic_cast<CHUDButton*>(GetChildByName("DlgRichMessageBox_BtnCancel"));
    if (!m_ui.m_pBtnCancel) {
        LogLoadControlFailed("m_ui.m_pBtnCancel", kRichBoxSource, __LINE__);
        return 0;
    }
    m_ui.m_pFrmBG = dynamic_cast<CHUDFrame*>(GetChildByName("DlgRichMessageBox_FrmBG"));
    if (!m_ui.m_pFrmBG) {
        LogLoadControlFailed("m_ui.m_pFrmBG", kRichBoxSource, __LINE__);
        return 0;
    }
    m_ui.m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgRichMessageBox_Rbl"));
    if (!m_ui.m_pRbl) {
        LogLoadControlFailed("m_ui.m_pRbl", kRichBoxSource, __LINE__);
        return 0;
    }
    m_ui.pWndPnl = dynamic_cast<CHUDPanel*>(GetChildByName("Dlg_Panel_Cloth_Cover"));
    if (!m_ui.pWndPnl) {
        LogLoadControlFailed("m_ui.pWndPnl", kRichBoxSource, __LINE__);
        return 0;
    }

    // Relayout places everything from the buttons' top edge, so the gaps are measured from it.
    // They can be negative: with OK at y 100 and a frame at y 10 of height 130, the frame gap is
    // 100 - 140 = -40, meaning the frame reaches 40 below the button's top.
    const HUD_RECT& ok = m_ui.m_pBtnOK->GetRect();
    const HUD_RECT& label = m_ui.m_pRbl->GetRect();
    const HUD_RECT& frame = m_ui.m_pFrmBG->GetRect();
    const HUD_RECT& cover = m_ui.pWndPnl->GetRect();
    m_nLabelGap = ok.y - (label.y + label.height);
    m_nBottomMargin = GetSize().height - ok.height - ok.y;
    m_nFrameGap = ok.y - (frame.y + frame.height);
    m_nCoverGap = ok.y - (cover.y + cover.height);

    m_ui.m_pBtnOK->AddEventHandler(this, kRichBoxEventClick, [this](CHUDMessage*) { Confirm(); });
    m_ui.m_pBtnCancel->AddEventHandler(this, kRichBoxEventClick, [this](CHUDMessage*) { Refuse(); });
    return 1;
}

void DlgRichMessageBox::Confirm()
{
    CHUDDialog::OnOK();
    // ShowRichMessageBox reads this after ShowModal returns; the modal call's own return value is
    // not used.
    m_nResult = kRichBoxOK;
}

void DlgRichMessageBox::Refuse()
{
    // The qualified call is needed: this class's OnCancel calls Refuse, so a virtual call here
    // would recurse without end.
    CHUDDialog::OnCancel();
    m_nResult = kRichBoxCancel;
}

void DlgRichMessageBox::OnCancel()
{
    Refuse();
}

void DlgRichMessageBox::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message->m_Key) {
    case kKeyEnter:
    case kKeyY:
        Confirm();
        break;
    case kKeyEscape:
    case kKeyN:
        Refuse();
        break;
    default:
        // Goes straight to the container's handler, so CHUDDialog's own key handling is skipped
        // for the other keys.
        CHUDContainer::OnKeyDown(message);
        return;
    }
    message->m_pHandler = this;
}

void DlgRichMessageBox::SetContent(const char* markup)
{
    if (!m_ui.m_pRbl)
        return;
    m_ui.m_pRbl->AppendContent(markup ? markup : "");
    Relayout();
}

void DlgRichMessageBox::Relayout()
{
    if (!m_ui.m_pRbl)
        return;
    CHUDRichLabel* label = m_ui.m_pRbl;
    // A copy taken before SetSize, so the top and width used below are those the label had before
    // it was resized.
    const HUD_RECT labelRect = label->GetRect();
    const HUD_SIZE measured = label->MeasureContent(labelRect.width);
    label->SetSize(measured);

    // Label top 40, gap 12 and a measured height of 200 put the buttons at 252. With a button
    // height of 24 and a bottom margin of 16 the box becomes 292 high.
    const int32_t buttonTop = labelRect.y + m_nLabelGap + measured.height;
    for (CHUDButton* button : {m_ui.m_pBtnOK, m_ui.m_pBtnCancel})
        button->SetPos(HUD_POSITION(button->GetRect().x, buttonTop));

    const int32_t width = GetSize().width;
    SetSize(HUD_SIZE(width, buttonTop + m_ui.m_pBtnOK->GetRect().height + m_nBottomMargin));

    const HUD_RECT& cover = m_ui.pWndPnl->GetRect();
    // Solves the gap formula of OnInitDialog for the height; the top edge and the width stay.
    m_ui.pWndPnl->SetSize(HUD_SIZE(cover.width, buttonTop - cover.y - m_nCoverGap));
    const HUD_RECT& frame = m_ui.m_pFrmBG->GetRect();
    m_ui.m_pFrmBG->SetSize(HUD_SIZE(frame.width, buttonTop - frame.y - m_nFrameGap));
}

void DlgRichMessageBox::SetFramed(int32_t framed)
{
    if (!m_ui.m_pRbl)
        return;
    const bool shown = framed == 1;
    m_ui.m_pFrmBG->Show(shown);
    m_ui.pWndPnl->Show(shown);
    m_ui.m_pRbl->SetSplitStyle(GetHUDRes()->GetSplitStyle(shown ? kFramedSplitStyle : kPlainSplitStyle));
}

int32_t ShowRichMessageBox(const char* body, const std::u16string& caption, int32_t buttons,
                           THUDBoxRef<DlgRichMessageBox>* openBox, int32_t framed)
{
    // Both buttons always show; the set is the callers' habit only.
    (void)buttons;
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr;
    if (!screen)
        return kRichBoxNotShown;

    // Until the modal run, each failure deletes the box here and answers kRichBoxNotShown, which
    // callers can tell from a cancel.
    auto* box = new DlgRichMessageBox();
    if (!GetFactoryMgr()->LoadDialogLayout(box, kRichBoxLayout)) {
        delete box;
        return kRichBoxNotShown;
    }
    // The content comes before the centring, because it changes the box's height.
    box->SetContent(body);
    box->SetCaption(caption.empty() ? GetHUDString("IDS_MESSAGEBOX") : caption);
    box->SetFramed(framed);
    CenterWindowOnScreen(box);
    if (!screen->AddWindow(box)) {
        delete box;
        return kRichBoxNotShown;
    }
    // The caller (a panel that keeps the reference) may go while the box
    // runs; the reference empties itself when the box goes, and nothing of
    // the caller's is written afterwards.
    if (openBox)
        openBox->Set(box);

    // The box can be destroyed while the modal loop runs, so the watch is asked before the pointer
    // is used again.
    CHUDSourceWatch watch(box);
    box->ShowModal();
    if (!watch.Alive())
        return kRichBoxCancel;
    // Closed without a button (the engine shutting down): cancelled.
    const int32_t result = box->GetResult() == kRichBoxOK ? kRichBoxOK : kRichBoxCancel;
    // Taken off its screen before the delete, so that the screen is not left with a deleted
    // window.
    if (CHUDScreen* own = box->GetScreen())
        own->RemoveWindow(box, false);
    delete box;
    return result;
}
