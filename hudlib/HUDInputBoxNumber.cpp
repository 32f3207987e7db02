/*
 * Asks for an integer between two bounds in a modal box. Show loads the layout, stores the bounds,
 * starts the field at the minimum and waits in ShowModal. CheckNumber runs once from Show and then
 * on each event 115 of the field, pulling the value back into range and switching OK on or off.
 * Confirm and Cancel record 1 or 8 in m_Result, and Show hands the number back only for 1.
 */
#include "HUDInputBoxNumber.h"

#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDPasswordEditBox.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"

namespace {

// The child of that name and class, or a console line naming the member.
template <typename T>
T* FindControl(CHUDContainer* dialog, const char* name, const char* member, int32_t line)
{
    // The cast gives null both for a missing child and for one of another class, so one test
    // covers the two cases.
    T* control = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!control)
        GetHUDSystem()->DebugMsg("Load Control Failed %s, File %s, Line %d", member, "HUDInputBoxNumber", line);
    return control;
}

} // namespace

CHUDInputBoxNumber::CHUDInputBoxNumber(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(kHUDTypeInputBoxNumber, parent, id, rect)
{
}

CHUDInputBoxNumber::~CHUDInputBoxNumber() = default;

int32_t CHUDInputBoxNumber::Show(int32_t& value, const std::u16string& prompt, const std::u16string& title,
                                 int32_t minimum, int32_t maximum, THUDBoxRef<CHUDInputBoxNumber>* outBox)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen)
        return 0;
    auto* box = new CHUDInputBoxNumber(nullptr, -1, HUD_RECT());
    if (!GetFactoryMgr()->LoadDialogLayout(box, "DlgInputBox.xml")) {
        delete box;
        return 0;
    }
    // Nothing below resizes the box, so it can be centred before its captions are set.
    CenterWindowOnScreen(box);
    box->SetCaption(title.empty() ? GetHUDString("IDS_INPUTBOX") : title);
    box->m_pLabel->SetCaption(prompt);
    box->m_pLabel->SetTextAlign(CHUDText::kLineFeeds | CHUDText::kClip);
    box->m_Minimum = minimum;
    box->m_Maximum = maximum;
    box->m_pNumberEdit->SetValue(minimum);
    // The bounds and the starting value must be in place first, since this call compares them and
    // sets the state of OK.
    box->CheckNumber();
    box->SetFocusChild(box->m_pNumberEdit);
    screen->AddWindow(box);
    if (outBox)
        outBox->Set(box);
    CHUDSourceWatch watch(box);
    box->ShowModal();
    // A box destroyed while modal counts as cancelled, and value keeps what the caller had in it.
    if (!watch.Alive())
        return 8;
    // The box leaves its screen before the delete below, so that the screen is not left holding
    // it.
    if (CHUDScreen* own = box->GetScreen())
        own->RemoveWindow(box, false);
    // Closed without a button (the engine shutting down): cancelled.
    const int32_t result = box->m_Result ? box->m_Result : 8;
    if (result == 1)
        value = box->m_pNumberEdit->GetValue();
    delete box;
    return result;
}

void CHUDInputBoxNumber::OnCancel()
{
    // Cancelled from outside: the box answers Cancel.
    Cancel();
}

int CHUDInputBoxNumber::OnInitDialog()
{
    m_pLabel = FindControl<CHUDLabel>(this, "DlgInputBox_Label", "m_ui.m_pLabel", __LINE__);
    m_pNumberEdit = FindControl<CHUDNumberEditBox>(this, "DlgInputBox_NumberEditBox", "m_ui.m_pEdtNumber", __LINE__);
    m_pPasswordEdit =
        FindControl<CHUDPasswordEditBox>(this, "DlgInputBox_PasswordEditBox", "m_ui.m_pEdtPassword", __LINE__);
    m_pPlainEdit = FindControl<CHUDEditBox>(this, "DlgInputBox_EditBox", "m_ui.m_pEdtText", __LINE__);
    m_pOKButton = FindControl<CHUDButton>(this, "DlgInputBox_Button_YES_OK", "m_ui.m_pBtnOK", __LINE__);
    m_pCancelButton = FindControl<CHUDButton>(this, "DlgInputBox_Button_Cancel", "m_ui.m_pBtnCancel", __LINE__);
    // The test waits until all six lookups have run, so every missing control gets its own console
    // message.
    if (!m_pLabel || !m_pNumberEdit || !m_pPasswordEdit || !m_pPlainEdit || !m_pOKButton || !m_pCancelButton)
        return 0;
    m_pOKButton->AddEventHandler(this, 107, [this](CHUDMessage*) { Confirm(); });
    m_pCancelButton->AddEventHandler(this, 107, [this](CHUDMessage*) { Cancel(); });
    m_pNumberEdit->AddEventHandler(this, 115, [this](CHUDMessage*) { CheckNumber(); });
    // The number field is the only field shown.
    m_pPlainEdit->Show(false);
    m_pPasswordEdit->Show(false);
    m_pNumberEdit->Show(true);
    return 1;
}

void CHUDInputBoxNumber::CheckNumber()
{
    // An empty field is left empty, so that the user can clear it and type anew; only OK is
    // disabled.
    if (m_pNumberEdit->GetText().empty()) {
        m_pOKButton->Enable(false);
        return;
    }
    m_pOKButton->Enable(true);
    const int32_t number = m_pNumberEdit->GetValue();
    // With bounds 10 and 50, a typed 5 becomes 10 and a typed 70 becomes 50.
    if (number < m_Minimum)
        m_pNumberEdit->SetValue(m_Minimum);
    else if (number > m_Maximum)
        m_pNumberEdit->SetValue(m_Maximum);
}

void CHUDInputBoxNumber::Confirm()
{
    OnOK();
    m_Result = 1;
}

void CHUDInputBoxNumber::Cancel()
{
    // Calling OnCancel unqualified would come back here without end, because this class's OnCancel
    // calls Cancel.
    CHUDDialog::OnCancel();
    m_Result = 8;
}

void CHUDInputBoxNumber::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message->m_Key) {
    case 13:
        // With the field empty OK is disabled, so key 13 does nothing but still counts as handled.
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
    message->m_pHandler = this;
}
