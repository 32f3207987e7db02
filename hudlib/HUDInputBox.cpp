/*
 * Runs a modal text prompt from a layout file to an answer. Show builds the box, fills its
 * captions, lets Arrange pick the buttons and the field and compute the size, then waits in
 * ShowModal. OnInitDialog has to succeed first, as it finds the controls and measures the spacing
 * that Arrange reuses. The button handlers and OnKeyDown lead to Confirm or Cancel, which leave
 * their answer in m_Result for Show to read before it deletes the box.
 */
#include "HUDInputBox.h"

#include <algorithm>
#include <vector>

#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDPasswordEditBox.h"
#include "HUDScreen.h"
#include "HUDSplitFrame.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"

namespace {
constexpr int32_t kDefaultMaxWidth = 720;
}

CHUDInputBox::CHUDInputBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(kHUDTypeInputBox, parent, id, rect)
{
}

CHUDInputBox::~CHUDInputBox() = default;

int32_t CHUDInputBox::Show(std::u16string& text, const std::u16string& prompt, const std::u16string& title,
                           int32_t flags, const std::u16string& defaultText, int32_t maxLength, THUDBoxRef<CHUDInputBox>* outBox)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen)
        return 0;
    auto* box = new CHUDInputBox(nullptr, -1, HUD_RECT());
    if (!GetFactoryMgr()->LoadDialogLayout(box, "DlgInputBox.xml")) {
        delete box;
        return 0;
    }
    box->m_pLabel->SetCaption(prompt);
    box->SetCaption(title.empty() ? GetHUDString("IDS_INPUTBOX") : title);
    box->m_pOKButton->SetCaption(GetHUDString("IDS_OK"));
    box->m_pCancelButton->SetCaption(GetHUDString("IDS_CANCEL"));
    // Arrange measures the prompt, so the label's caption has to be set before it, and centring
    // has to follow because Arrange changes the size.
    box->Arrange(flags);
    CenterWindowOnScreen(box);
    if (!defaultText.empty()) {
        box->m_pActiveEdit->SetText(defaultText);
        // Setting a text raises no change event: a default text enables OK
        // here, as typing it would.
        box->CheckText();
    }
    if (maxLength != -1)
        box->m_pActiveEdit->SetMaxLength(maxLength);
    screen->AddWindow(box);
    // Handed out before ShowModal, so that the caller can reach the box while it is open.
    if (outBox)
        outBox->Set(box);
    CHUDSourceWatch watch(box);
    box->ShowModal();
    // The box can be destroyed while it is modal. Then no member may be read and no delete may
    // follow.
    if (!watch.Alive())
        return kHUDInputBoxCancel;
    if (CHUDScreen* own = box->GetScreen())
        own->RemoveWindow(box, false);
    // Closed without a button (the engine shutting down): cancelled.
    const int32_t result = box->m_Result ? box->m_Result : kHUDInputBoxCancel;
    // The field goes away with the box, so its text is fetched before the delete.
    if (result != kHUDInputBoxCancel)
        text = box->m_pActiveEdit->GetText();
    delete box;
    return result;
}

// Unlike Cancel, this does not test the flags, so a box shown without a Cancel button can still be
// cancelled from outside.
void CHUDInputBox::OnCancel()
{
    // Cancelled from outside (the return to the character selection or the
    // login): the box answers Cancel.
    CHUDDialog::OnCancel();
    m_Result = kHUDInputBoxCancel;
}

int CHUDInputBox::OnInitDialog()
{
    m_pLabel = dynamic_cast<CHUDLabel*>(GetChildByName("DlgInputBox_Label"));
    m_pPlainEdit = dynamic_cast<CHUDEditBox*>(GetChildByName("DlgInputBox_EditBox"));
    m_pPasswordEdit = dynamic_cast<CHUDPasswordEditBox*>(GetChildByName("DlgInputBox_PasswordEditBox"));
    m_pNumberEdit = dynamic_cast<CHUDNumberEditBox*>(GetChildByName("DlgInputBox_NumberEditBox"));
    m_pOKButton = dynamic_cast<CHUDButton*>(GetChildByName("DlgInputBox_Button_YES_OK"));
    m_pCancelButton = dynamic_cast<CHUDButton*>(GetChildByName("DlgInputBox_Button_Cancel"));
    if (!m_pLabel || !m_pPlainEdit || !m_pPasswordEdit || !m_pNumberEdit || !m_pOKButton || !m_pCancelButton)
        return 0;
    m_pActiveEdit = m_pPlainEdit;
    m_pOKButton->AddEventHandler(this, 107, [this](CHUDMessage*) { Confirm(); });
    m_pCancelButton->AddEventHandler(this, 107, [this](CHUDMessage*) { Cancel(); });

    // The layout's spacing is recorded before Arrange moves anything. In a dialog 400 wide, a
    // label at x 20 and 350 wide gives a right margin of 400 - 350 - 20 = 30.
    const HUD_RECT& label = m_pLabel->GetRect();
    const HUD_RECT& edit = m_pPlainEdit->GetRect();
    const HUD_RECT& ok = m_pOKButton->GetRect();
    const HUD_SIZE size = GetSize();
    m_LeftMargin = label.x;
    m_TopMargin = label.y;
    m_RightMargin = size.width - label.width - label.x;
    m_BottomMargin = size.height - ok.y - ok.height;
    m_LabelGap = edit.y - label.y - label.height;
    m_ButtonGap = m_pCancelButton->GetRect().x - ok.x - ok.width;
    m_EditGap = ok.y - edit.y - edit.height;
    int32_t maxWidth = 0;
    m_MaxWidth = GetProperties().GetInt("MaxWidth", maxWidth) ? maxWidth : kDefaultMaxWidth;
    // OK stays disabled until CheckText finds text in the active field.
    m_pOKButton->Enable(false);
    return 1;
}

void CHUDInputBox::Arrange(int32_t flags)
{
    m_Flags = flags;
    m_pOKButton->Show(false);
    m_pCancelButton->Show(false);
    std::vector<CHUDButton*> shown;
    if (flags & kHUDInputBoxOK)
        shown.push_back(m_pOKButton);
    if (flags & kHUDInputBoxCancel)
        shown.push_back(m_pCancelButton);
    // The gap counts only between two buttons: widths 80 and 80 with a gap of 10 make 170, a lone
    // button just 80.
    int64_t buttonsWidth = shown.size() == 2 ? m_ButtonGap : 0;
    for (CHUDButton* button : shown) {
        buttonsWidth += button->GetRect().width;
        button->Show(true);
    }
    const int32_t buttonHeight = m_pOKButton->GetRect().height;

    // The label gets the greatest allowed width before its text is measured; its final size is set
    // further down.
    m_pLabel->SetSize(HUD_SIZE(m_MaxWidth, 0));
    const HUD_SIZE extent = m_pLabel->GetTextExtent();

    for (CHUDEditBox* edit : {m_pPlainEdit, m_pPasswordEdit, m_pNumberEdit})
        edit->Show(false);
    const int32_t editHeight = m_pPlainEdit->GetRect().height;
    // The password flag wins when both field flags are given.
    if (flags & kHUDInputBoxPassword)
        m_pActiveEdit = m_pPasswordEdit;
    else if (flags & kHUDInputBoxNumber)
        m_pActiveEdit = m_pNumberEdit;
    else
        m_pActiveEdit = m_pPlainEdit;
    m_pActiveEdit->Show(true);
    m_pActiveEdit->AddEventHandler(this, 115, [this](CHUDMessage*) { CheckText(); });

    CHUDSplitFrame frame;
    frame.SetStyle(GetSplitStyle());
    const HUD_SIZE minimum = frame.GetMinSize();
    // The wider of prompt and button row decides: a prompt of 300, a row of 170 and margins of 20
    // each give 340, unless the frame's minimum is larger.
    const int32_t width = std::max(int32_t(std::max<int64_t>(extent.width, buttonsWidth)) + m_LeftMargin + m_RightMargin,
                                   minimum.width);
    const int32_t height = std::max(m_EditGap + m_LabelGap + extent.height + editHeight + buttonHeight + m_TopMargin +
                                        m_BottomMargin,
                                    minimum.height);
    SetSize(HUD_SIZE(width, height));
    const int32_t inner = width - m_LeftMargin - m_RightMargin;
    m_pLabel->SetSize(HUD_SIZE(inner, extent.height));
    const int32_t editY = m_LabelGap + extent.height + m_TopMargin;
    m_pActiveEdit->SetPos(HUD_POSITION(m_pActiveEdit->GetRect().x, editY));
    m_pActiveEdit->SetSize(HUD_SIZE(inner, editHeight));

    // Centres the button row: with width 340 and a row of 170 the first button starts at 85, and
    // the second at 85 + 80 + 10 = 175.
    int32_t x = int32_t((width - buttonsWidth) / 2);
    const int32_t y = m_EditGap + editY + editHeight;
    for (CHUDButton* button : shown) {
        button->SetPos(HUD_POSITION(x, y));
        x += button->GetRect().width + m_ButtonGap;
    }
    SetFocusChild(m_pActiveEdit);
}

void CHUDInputBox::CheckText()
{
    m_pOKButton->Enable(!m_pActiveEdit->GetText().empty());
}

void CHUDInputBox::Confirm()
{
    // Key 13 gets here without a click on the button, so the flag is tested here as well.
    if (!(m_Flags & kHUDInputBoxOK))
        return;
    OnOK();
    m_Result = 1;
}

void CHUDInputBox::Cancel()
{
    if (!(m_Flags & kHUDInputBoxCancel))
        return;
    // The qualified call goes past this class's own OnCancel. m_Result is written afterwards, so
    // the box must outlive the call.
    CHUDDialog::OnCancel();
    m_Result = 8;
}

void CHUDInputBox::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message->m_Key) {
    case 13:
        if (m_pOKButton->IsEnable())
            Confirm();
        break;
    case 27:
        Cancel();
        break;
    default:
        CHUDDialog::OnKeyDown(message);
        return;
    }
    // Keys 13 and 27 are marked as handled even when they had no effect, such as 13 with OK
    // disabled.
    message->m_pHandler = this;
}
