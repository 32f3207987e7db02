/*
 * Builds a question box from its layout, fits it to its text, runs it modally and turns the way it
 * closed into a button flag. Show drives the whole life: load, captions, Arrange, modal loop,
 * removal and delete. OnInitDialog measures the margins and gaps of the layout before Arrange
 * moves anything, and Arrange uses them to rebuild the box around the text. The button handlers
 * and the keys share the Press methods, which ignore a button the flags don't ask for and leave
 * their answer in m_Result.
 */
#include "HUDMessageBox.h"

#include <algorithm>
#include <vector>

#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDScreen.h"
#include "HUDSplitFrame.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"

namespace {
constexpr int32_t kDefaultMaxWidth = 720;
}

CHUDMessageBox::CHUDMessageBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
}

CHUDMessageBox::~CHUDMessageBox() = default;

int32_t CHUDMessageBox::Show(const std::u16string& text, const std::u16string& title, int32_t flags,
                             THUDBoxRef<CHUDMessageBox>* openBox)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen)
        return 0;
    auto* box = new CHUDMessageBox(nullptr, -1, HUD_RECT());
    box->m_MaxWidth = kDefaultMaxWidth;
    box->EnableKeyInput(true);
    // The four control pointers used below are null until OnInitDialog has filled them, so a load
    // that succeeds must have run it.
    if (!GetFactoryMgr()->LoadDialogLayout(box, "DlgMessageBox.xml")) {
        delete box;
        return 0;
    }
    box->m_pLabel->SetCaption(text);
    box->SetCaption(title.empty() ? GetHUDString("IDS_MESSAGEBOX") : title);
    // One button serves both meanings, and OK wins when the flags hold both OK and Yes, here as in
    // PressYesOk.
    box->m_pYesOkButton->SetCaption(GetHUDString((flags & kHUDMessageBoxOK) ? "IDS_OK" : "IDS_YES"));
    box->m_pNoButton->SetCaption(GetHUDString("IDS_NO"));
    box->m_pCancelButton->SetCaption(GetHUDString("IDS_CANCEL"));
    box->Arrange(flags);
    CenterWindowOnScreen(box);
    screen->AddWindow(box);
    // The caller may go while the box runs: the reference empties itself
    // when the box goes, and nothing of the caller's is touched afterwards.
    if (openBox)
        openBox->Set(box);
    // The watch must exist before the modal loop starts: afterwards it alone tells whether box may
    // still be read, removed and deleted.
    CHUDSourceWatch watch(box);
    box->ShowModal();
    // A box that went while it ran (its screen torn down) answers as one
    // cancelled from outside.
    if (!watch.Alive())
        return CancelAnswer(flags);
    if (CHUDScreen* own = box->GetScreen())
        own->RemoveWindow(box, false);
    // A loop that ended without a button (the engine shutting down) answers
    // as one cancelled from outside: never 0, never for the player.
    const int32_t result = box->m_Result ? box->m_Result : CancelAnswer(flags);
    delete box;
    return result;
}

int32_t CHUDMessageBox::CancelAnswer(int32_t flags)
{
    // Yes with No (2 + 4 = 6) gives No, 4. Yes, No and Cancel (14) gives Cancel, 8, and so does OK
    // alone (1), although that box shows no Cancel button.
    return (flags & kHUDMessageBoxNo) && !(flags & kHUDMessageBoxCancel) ? kHUDMessageBoxNo : kHUDMessageBoxCancel;
}

void CHUDMessageBox::OnCancel()
{
    // Cancelled from outside (the return to the character selection or the
    // login): Cancel, or No for a box that asks yes or no.
    CHUDDialog::OnCancel();
    m_Result = CancelAnswer(m_Flags);
}

int CHUDMessageBox::OnInitDialog()
{
    m_pLabel = dynamic_cast<CHUDLabel*>(GetChildByName("DlgMessageBox_Label"));
    m_pYesOkButton = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessageBox_Button_YES_OK"));
    m_pNoButton = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessageBox_Button_NO"));
    m_pCancelButton = dynamic_cast<CHUDButton*>(GetChildByName("DlgMessageBox_Button_Cancel"));
    if (!m_pLabel || !m_pYesOkButton || !m_pNoButton || !m_pCancelButton)
        return 0;
    m_pYesOkButton->AddEventHandler(this, 107, [this](CHUDMessage*) { PressYesOk(); });
    m_pNoButton->AddEventHandler(this, 107, [this](CHUDMessage*) { PressNo(); });
    m_pCancelButton->AddEventHandler(this, 107, [this](CHUDMessage*) { PressCancel(); });

    // The distances are taken from the layout as loaded. A dialog 300 wide with a label at x 20
    // and 260 wide has a right margin of 300 - 260 - 20 = 20. The button gap is measured between
    // the first button and No, and then used between whichever buttons are shown.
    const HUD_RECT& label = m_pLabel->GetRect();
    const HUD_RECT& first = m_pYesOkButton->GetRect();
    const HUD_SIZE size = GetSize();
    m_LeftMargin = label.x;
    m_TopMargin = label.y;
    m_RightMargin = size.width - label.width - label.x;
    m_BottomMargin = size.height - first.y - first.height;
    m_ButtonGap = m_pNoButton->GetRect().x - first.x - first.width;
    m_LabelGap = first.y - label.y - label.height;
    int32_t maxWidth = 0;
    m_MaxWidth = GetProperties().GetInt("MaxWidth", maxWidth) ? maxWidth : kDefaultMaxWidth;
    return 1;
}

void CHUDMessageBox::Arrange(int32_t flags)
{
    m_Flags = flags;
    CHUDButton* buttons[3] = {m_pYesOkButton, m_pNoButton, m_pCancelButton};
    const bool wanted[3] = {(flags & (kHUDMessageBoxOK | kHUDMessageBoxYes)) != 0,
                            (flags & kHUDMessageBoxNo) != 0, (flags & kHUDMessageBoxCancel) != 0};
    std::vector<CHUDButton*> shown;
    int64_t buttonsWidth = 0;
    // All buttons are hidden first, so a second call with other flags starts clean. A gap counts
    // only between two wanted buttons: two of width 80 with a gap of 10 need 170.
    for (int i = 0; i < 3; ++i) {
        buttons[i]->Show(false);
        if (!wanted[i])
            continue;
        if (!shown.empty())
            buttonsWidth += m_ButtonGap;
        buttonsWidth += buttons[i]->GetRect().width;
        shown.push_back(buttons[i]);
    }
    for (CHUDButton* button : shown)
        button->Show(true);
    const int32_t buttonHeight = m_pYesOkButton->GetRect().height;

    // The label takes the maximum width before its extent is read, since the box's final size is
    // derived from that extent.
    m_pLabel->SetSize(HUD_SIZE(m_MaxWidth, 0));
    const HUD_SIZE extent = m_pLabel->GetTextExtent();
    CHUDSplitFrame frame;
    frame.SetStyle(GetSplitStyle());
    const HUD_SIZE minimum = frame.GetMinSize();
    // The wider of text and button row decides, but never below the frame's minimum. Text 200
    // wide, buttons 170 and margins of 20 give 240.
    const int32_t width = std::max(int32_t(std::max<int64_t>(extent.width, buttonsWidth)) + m_LeftMargin + m_RightMargin,
                                   minimum.width);
    const int32_t height =
        std::max(m_TopMargin + extent.height + m_LabelGap + buttonHeight + m_BottomMargin, minimum.height);
    SetSize(HUD_SIZE(width, height));
    m_pLabel->SetSize(HUD_SIZE(width - m_LeftMargin - m_RightMargin, extent.height));

    // The row is centred in the whole box: (240 - 170) / 2 puts the first button at 35 and the
    // second at 35 + 80 + 10 = 125.
    int32_t x = int32_t((width - buttonsWidth) / 2);
    const int32_t y = m_TopMargin + m_LabelGap + extent.height;
    for (CHUDButton* button : shown) {
        button->SetPos(HUD_POSITION(x, y));
        x += button->GetRect().width + m_ButtonGap;
    }
}

void CHUDMessageBox::PressYesOk()
{
    if (!(m_Flags & (kHUDMessageBoxOK | kHUDMessageBoxYes)))
        return;
    OnOK();
    m_Result = (m_Flags & kHUDMessageBoxOK) ? kHUDMessageBoxOK : kHUDMessageBoxYes;
}

void CHUDMessageBox::PressNo()
{
    if (!(m_Flags & kHUDMessageBoxNo))
        return;
    // Named by class to bypass this class's OnCancel, which would answer with CancelAnswer instead
    // of the pressed button.
    CHUDDialog::OnCancel();
    m_Result = kHUDMessageBoxNo;
}

void CHUDMessageBox::PressCancel()
{
    if (!(m_Flags & kHUDMessageBoxCancel))
        return;
    CHUDDialog::OnCancel();
    m_Result = kHUDMessageBoxCancel;
}

void CHUDMessageBox::OnKeyDown(CHUDKeyMessage* message)
{
    // The Press methods check the flags themselves, so a key for an absent button closes nothing,
    // yet the message is still marked as handled. Other keys go to the container and are not
    // claimed here.
    switch (message->m_Key) {
    case 13:
    case 89:
        PressYesOk();
        break;
    case 78:
        PressNo();
        break;
    case 27:
        // Cancel first; a box with No as well ends with No.
        PressCancel();
        // The later call wins: with both buttons m_Result goes from 8 to 4, with Cancel alone it
        // stays 8.
        PressNo();
        break;
    default:
        CHUDContainer::OnKeyDown(message);
        return;
    }
    message->m_pHandler = this;
}
