/*
 * Asks the player for a sum of money in three edits and hands it back as a single number. DoModal
 * is the way in: it creates the box, loads its layout, applies the flags, blocks until the box
 * closes and then deletes it. The buttons and keys end in Confirm or Cancel, which set the result
 * that DoModal reads together with GetAmount.
 */
#include "DlgMoneyInputBox.h"

#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"

namespace {

constexpr const char* kMoneyBoxLayout = "DlgMoneyInputBox.xml";
constexpr int32_t kMoneyBoxEventClick = 107;
constexpr int32_t kMoneyBoxKeyTab = 9;
constexpr int32_t kMoneyBoxKeyEnter = 13;
constexpr int32_t kMoneyBoxKeyEscape = 27;

template <typename T>
T* BindMoneyControl(CHUDDialog* dialog, const char* name)
{
    return dynamic_cast<T*>(dialog->GetChildByName(name));
}

bool IsShownEdit(const CHUDNumberEditBox* edit)
{
    return edit && edit->IsVisible();
}

} // namespace

DlgMoneyInputBox::DlgMoneyInputBox() : CHUDDialog(kTypeId, nullptr, -1, HUD_RECT())
{
    EnableKeyInput(true);
}

DlgMoneyInputBox::~DlgMoneyInputBox() = default;

int DlgMoneyInputBox::OnInitDialog()
{
    // The first missing control fails the load; nothing is logged.
    if (!(m_pEdtDing = BindMoneyControl<CHUDNumberEditBox>(this, "DlgMoneyInputBox_EdtDing")) ||
        !(m_pEdtLiang = BindMoneyControl<CHUDNumberEditBox>(this, "DlgMoneyInputBox_EdtLiang")) ||
        !(m_pEdtWen = BindMoneyControl<CHUDNumberEditBox>(this, "DlgMoneyInputBox_EdtWen")) ||
        !(m_pLblDing = BindMoneyControl<CHUDLabel>(this, "DlgMoneyInputBox_LblDing")) ||
        !(m_pLblLiang = BindMoneyControl<CHUDLabel>(this, "DlgMoneyInputBox_LblLiang")) ||
        !(m_pLblWen = BindMoneyControl<CHUDLabel>(this, "DlgMoneyInputBox_LblWen")) ||
        !(m_pLblUnit = BindMoneyControl<CHUDLabel>(this, "DlgMoneyInputBox_LblUnit")) ||
        !(m_pBtnYesOk = BindMoneyControl<CHUDButton>(this, "DlgMoneyInputBox_BtnYesOk")) ||
        !(m_pBtnCancel = BindMoneyControl<CHUDButton>(this, "DlgMoneyInputBox_BtnCancel")))
        return 0;
    m_pBtnYesOk->AddEventHandler(this, kMoneyBoxEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnCancel->AddEventHandler(this, kMoneyBoxEventClick, [this](CHUDMessage*) { Cancel(); });
    FocusEdit(m_pEdtDing);
    return 1;
}

// The member is written after the base call, so OnOK has to leave this object alive; DoModal does
// the deleting.
void DlgMoneyInputBox::Confirm()
{
    CHUDDialog::OnOK();
    m_nResult = kConfirmed;
}

void DlgMoneyInputBox::Cancel()
{
    // Named with its class because OnCancel is overridden to call Cancel; an unqualified call
    // would recurse without end.
    CHUDDialog::OnCancel();
    m_nResult = kCancelled;
}

void DlgMoneyInputBox::OnCancel()
{
    Cancel();
}

// A hundred wen make a liang and a hundred liang a ding: 2 ding, 5 liang and 30 wen give (2 * 100
// + 5) * 100 + 30 = 20530. An unbound edit counts as 0, while a hidden one still adds its value.
int32_t DlgMoneyInputBox::GetAmount() const
{
    const int64_t ding = m_pEdtDing ? m_pEdtDing->GetValue() : 0;
    const int64_t liang = m_pEdtLiang ? m_pEdtLiang->GetValue() : 0;
    const int64_t wen = m_pEdtWen ? m_pEdtWen->GetValue() : 0;
    // Long edits could carry the sum past 32 bits: it is summed wide and
    // clamped instead of wrapping into a negative amount.
    const int64_t amount = (ding * 100 + liang) * 100 + wen;
    return int32_t(amount < 0 ? 0 : amount > kMaxAmount ? kMaxAmount : amount);
}

void DlgMoneyInputBox::FocusEdit(CHUDNumberEditBox* edit)
{
    if (!edit)
        return;
    SetFocusChild(edit);
    edit->SetFocus(true);
    edit->SelectAll();
}

// Hiding comes before focusing, so a focus flag for an edit hidden by the same call is ignored.
// With several focus flags the last shown edit wins, in the order ding, liang, wen.
void DlgMoneyInputBox::ApplyFlags(uint32_t flags)
{
    const struct {
        uint32_t bit;
        CHUDNumberEditBox* edit;
        CHUDLabel* label;
    } hides[] = {{kHideDing, m_pEdtDing, m_pLblDing},
                 {kHideLiang, m_pEdtLiang, m_pLblLiang},
                 {kHideWen, m_pEdtWen, m_pLblWen}};
    for (const auto& hide : hides)
        if ((flags & hide.bit) && hide.edit && hide.label) {
            hide.edit->Show(false);
            hide.label->Show(false);
        }
    const struct {
        uint32_t bit;
        CHUDNumberEditBox* edit;
    } focuses[] = {{kFocusDing, m_pEdtDing}, {kFocusLiang, m_pEdtLiang}, {kFocusWen, m_pEdtWen}};
    for (const auto& focus : focuses)
        if ((flags & focus.bit) && IsShownEdit(focus.edit))
            FocusEdit(focus.edit);
}

// Tab goes round ding, liang, wen and back to ding, skipping one hidden edit: with liang hidden,
// ding leads to wen. Any other focus, or none, is treated like wen. If neither candidate is shown,
// the focus stays put.
void DlgMoneyInputBox::FocusNextEdit()
{
    CHUDWindow* focused = GetFocusChild();
    CHUDNumberEditBox* first = nullptr;
    CHUDNumberEditBox* second = nullptr;
    if (focused && focused == m_pEdtDing) {
        first = m_pEdtLiang;
        second = m_pEdtWen;
    } else if (focused && focused == m_pEdtLiang) {
        first = m_pEdtWen;
        second = m_pEdtDing;
    } else {
        first = m_pEdtDing;
        second = m_pEdtLiang;
    }
    CHUDNumberEditBox* target = IsShownEdit(first) ? first : IsShownEdit(second) ? second : nullptr;
    if (target && target != focused)
        FocusEdit(target);
}

void DlgMoneyInputBox::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message->m_Key) {
    case kMoneyBoxKeyEnter:
        Confirm();
        break;
    case kMoneyBoxKeyEscape:
        Cancel();
        break;
    case kMoneyBoxKeyTab:
        FocusNextEdit();
        break;
    default:
        // Calls CHUDContainer directly, so CHUDDialog's own key handling is passed over. The early
        // return leaves m_pHandler untouched for keys not handled here.
        CHUDContainer::OnKeyDown(message);
        return;
    }
    message->m_pHandler = this;
}

// Returns kNotShown without an active screen or a loadable layout, otherwise kConfirmed or
// kCancelled. The amount is written only on confirmation, and the pointer may be null.
int32_t DlgMoneyInputBox::DoModal(int32_t* amount, uint32_t flags, const std::u16string& title,
                                  const std::u16string& unit, THUDBoxRef<DlgMoneyInputBox>* dialog)
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->GetActiveScreen() : nullptr;
    if (!screen)
        return kNotShown;
    auto* box = new DlgMoneyInputBox();
    if (!GetFactoryMgr()->LoadDialogLayout(box, kMoneyBoxLayout)) {
        delete box;
        return kNotShown;
    }
    // An empty title keeps the caption the box already has, and an empty unit leaves the unit
    // label as it was loaded.
    if (!title.empty())
        box->SetCaption(title);
    if (!unit.empty()) {
        box->m_pLblUnit->SetCaption(unit);
        box->m_pLblUnit->Show(true);
    }
    screen->AddWindow(box);
    if (dialog)
        dialog->Set(box);
    box->ApplyFlags(flags);

    // The box can be destroyed by others while ShowModal runs. The watch tells, and in that case
    // the pointer must not be touched again, not even to delete it.
    CHUDSourceWatch watch(box);
    box->ShowModal();
    if (!watch.Alive())
        return kCancelled;
    // The box is taken off its screen before the delete below, so the screen keeps no pointer to a
    // dead window.
    if (CHUDScreen* own = box->GetScreen())
        own->RemoveWindow(box, false);
    // Closed without a button (the engine shutting down): cancelled.
    const int32_t result = box->GetResult() == kConfirmed ? kConfirmed : kCancelled;
    // Read before the delete, since the edits go with the box.
    const int32_t entered = box->GetAmount();
    delete box;
    if (result == kConfirmed && amount)
        *amount = entered;
    return result;
}
