/*
 * Puts up a modal prompt for several lines of text. The constructor loads the layout and joins the
 * active screen, if there is one; OnInitDialog finds the controls by name and ties event 107 of
 * each button to Accept or Cancel. Those two store the result before handing over to the base
 * class. The text calls pass straight to the edit box and do nothing, or return an empty text,
 * while it is unset.
 */
#include "HUDMultilineInputBox.h"

#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDMultilineEditBox.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"

CHUDMultilineInputBox::CHUDMultilineInputBox() : CHUDDialog(kHUDTypeMultilineInputBox, nullptr, -1, HUD_RECT())
{
    EnableKeyInput(true);
    // A layout that fails leaves the parts unset (OnInitDialog clears them).
    GetFactoryMgr()->LoadDialogLayout(this, "DlgMultilineInputBox.xml");
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->AddWindow(this);
}

CHUDMultilineInputBox::~CHUDMultilineInputBox()
{
    if (CHUDScreen* screen = GetScreen())
        screen->RemoveWindow(this, false);
}

int CHUDMultilineInputBox::OnInitDialog()
{
    m_pClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgMultilineInputBox_BtnClose"));
    m_pOK = dynamic_cast<CHUDButton*>(GetChildByName("DlgMultilineInputBox_BtnOK"));
    m_pCancel = dynamic_cast<CHUDButton*>(GetChildByName("DlgMultilineInputBox_BtnCancel"));
    m_pEdit = dynamic_cast<CHUDMultilineEditBox*>(GetChildByName("DlgMultilineInputBox_EdtInputBox"));
    // All four or none: one missing control clears every pointer before any handler is added, so
    // testing m_pEdit alone tells whether the dialog is usable.
    if (!m_pClose || !m_pOK || !m_pCancel || !m_pEdit) {
        m_pClose = m_pOK = m_pCancel = nullptr;
        m_pEdit = nullptr;
        return 0;
    }
    m_pClose->AddEventHandler(this, 107, [this](CHUDMessage*) { Cancel(); });
    m_pOK->AddEventHandler(this, 107, [this](CHUDMessage*) { Accept(); });
    m_pCancel->AddEventHandler(this, 107, [this](CHUDMessage*) { Cancel(); });
    return 1;
}

void CHUDMultilineInputBox::Accept()
{
    m_Result = 1;
    OnOK();
}

void CHUDMultilineInputBox::Cancel()
{
    m_Result = 8;
    // The qualified call matters: a plain OnCancel() would reach the override below, which calls
    // Cancel again without end.
    CHUDDialog::OnCancel();
}

void CHUDMultilineInputBox::OnCancel()
{
    // Cancelled from outside: the box answers Cancel.
    Cancel();
}

void CHUDMultilineInputBox::OnKeyDown(CHUDKeyMessage* message)
{
    // Enter accepts only while the focus is outside the edit box; inside it, the key goes on to
    // the base class. Escape cancels in both cases.
    if (message->m_Key == 13 && m_pEdit && GetFocusChild() != m_pEdit) {
        Accept();
    } else if (message->m_Key == 27 && m_pEdit) {
        Cancel();
    } else {
        CHUDDialog::OnKeyDown(message);
        return;
    }
    message->m_pHandler = this;
}

void CHUDMultilineInputBox::SetText(const std::u16string& text)
{
    if (m_pEdit)
        m_pEdit->SetText(text);
}

std::u16string CHUDMultilineInputBox::GetText() const
{
    return m_pEdit ? m_pEdit->GetText() : std::u16string();
}

void CHUDMultilineInputBox::SetMaxLength(int32_t units)
{
    if (m_pEdit)
        m_pEdit->SetMaxLength(units);
}
