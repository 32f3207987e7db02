/*
 * Joins an edit box, a drop button and a parentless list into one control. The button's event 7
 * enters OnDropRequest, which may consult the handler of event 118 before ShowList puts the list
 * up as a popup. A chosen row comes back through OnListChoose, which fills the edit box, reports
 * the change and closes the popup. Selection by code or arrow keys goes through SetCurSel instead,
 * which keeps row and text in step. The rows live in the list and the text in the edit box; events
 * 101, 115 and 117 of the parts are raised again with the combo box as their source.
 */
#include "HUDComboBox.h"

#include <algorithm>

#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDKeys.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"

namespace {

void SetStyles(CHUDWindow* window, const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
               const HUDFontStyle* font)
{
    if (!window)
        return;
    window->SetColorStyle(color);
    window->SetBGStyle(bg);
    window->SetSplitStyle(split);
    window->SetFontStyle(font);
}

} // namespace

CHUDComboBox::CHUDComboBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDContainer(kHUDTypeComboBox, parent, id, rect)
{
    m_pButton = new CHUDButton(this, kButtonId, HUD_RECT());
    m_pButton->SetForceBGRender(1);
    m_pEdit = new CHUDEditBox(this, kEditId, HUD_RECT());
    // With no parent the list can lie outside the combo's rectangle, but the container's teardown
    // does not reach it, hence the delete in the destructor.
    m_pList = new CHUDList(nullptr, kListId, HUD_RECT());
    m_pButton->AddEventHandler(this, 7, &CHUDComboBox::OnDropRequest);
    m_pEdit->AddEventHandler(this, 101, &CHUDComboBox::OnEditEnter);
    m_pEdit->AddEventHandler(this, 114, &CHUDComboBox::OnEditFilter);
    m_pEdit->AddEventHandler(this, 115, &CHUDComboBox::OnEditChanged);
    m_pList->SetRightButtonSelects(false);
    m_pList->AddEventHandler(this, 119, &CHUDComboBox::OnListChoose);
    m_pList->AddEventHandler(this, 117, &CHUDComboBox::OnListSelect);
    // Comes last because SetSize places the button, edit box and list, which must exist by then.
    SetSize(rect.GetSize());
}

CHUDComboBox::~CHUDComboBox()
{
    delete m_pList;
    m_pList = nullptr;
}

void CHUDComboBox::SetSize(const HUD_SIZE& size)
{
    CHUDContainer::SetSize(size);
    const int32_t w = size.width, h = size.height;
    // The button is a square as high as the control and the edit box gets the rest: at 120 x 20
    // the edit box is 100 wide and the button stands at x 100.
    const int32_t editWidth = int32_t(int64_t(w) - h);
    m_pEdit->SetPos(HUD_POSITION(0, 0));
    m_pEdit->SetSize(HUD_SIZE(editWidth, h));
    m_pButton->SetPos(HUD_POSITION(editWidth, 0));
    m_pButton->SetSize(HUD_SIZE(h, h));
    m_pList->SetSize(HUD_SIZE(w, m_ListHeight));
    m_pList->FitLastColumn();
}

void CHUDComboBox::OnKeyDown(CHUDKeyMessage* message)
{
    // Other keys take the container's way to the focused child, normally the edit box.
    if (message->m_Key != kKeyUp && message->m_Key != kKeyDown) {
        CHUDContainer::OnKeyDown(message);
        return;
    }
    const int32_t count = m_pList->GetItemCount();
    int32_t index = m_pList->IndexOf(m_pList->GetSelectedItem());
    if (message->m_Key == kKeyUp) {
        // Both directions wrap. With 5 rows, Up from row 0 or from no selection sets index to 5
        // and picks row 4; Down from row 4 or from no selection picks row 0. With no rows, Up asks
        // for -1 and Down for 0, both outside the rows, so the edit text is emptied.
        if (index == -1 || index == 0)
            index = count;
        SetCurSel(index - 1);
    } else {
        SetCurSel(index == -1 || index == count - 1 ? 0 : index + 1);
    }
    message->m_pHandler = this;
}

int CHUDComboBox::SetTips(IHUDTips* tips, bool show)
{
    // The two children cover the control and take the mouse there, so they need the tips as well
    // as the combo box.
    m_pButton->SetTips(tips, show);
    m_pEdit->SetTips(tips, show);
    return CHUDContainer::SetTips(tips, show);
}

int CHUDComboBox::SetTipsText(const std::u16string& text, bool show)
{
    m_pButton->SetTipsText(text, show);
    m_pEdit->SetTipsText(text, show);
    return CHUDContainer::SetTipsText(text, show);
}

CHUDListItem* CHUDComboBox::InsertItem(const std::u16string& text, int32_t index)
{
    return m_pList->InsertItem(text, index);
}

CHUDListItem* CHUDComboBox::GetItem(int32_t index) const
{
    return m_pList->GetItem(index);
}

int32_t CHUDComboBox::GetItemCount() const
{
    return m_pList->GetItemCount();
}

const std::u16string& CHUDComboBox::GetItemText(CHUDItem* item) const
{
    return m_pList->GetItemText(item);
}

CHUDListItem* CHUDComboBox::GetSelectedItem() const
{
    return m_pList->GetSelectedItem();
}

CHUDListItem* CHUDComboBox::SetCurSel(int32_t index)
{
    CHUDListItem* row = m_pList->SelectItemAt(index);
    // The text is written even when there is no row, so the caption of an earlier selection does
    // not linger.
    m_pEdit->SetText(row ? m_pList->GetItemText(row) : std::u16string());
    return row;
}

CHUDListItem* CHUDComboBox::SelectItem(CHUDItem* item)
{
    return SetCurSel(m_pList->IndexOf(item));
}

void CHUDComboBox::SetText(const std::u16string& text)
{
    m_pEdit->SetText(text);
    // Free text stands for no row, even if it happens to equal a caption.
    m_pList->SetSelectedItem(nullptr);
}

const std::u16string& CHUDComboBox::GetText() const
{
    return m_pEdit->GetText();
}

void CHUDComboBox::ResetContent()
{
    m_pList->DeleteAllItems();
    m_pEdit->SetText(std::u16string());
}

void CHUDComboBox::SetListHeight(int32_t height)
{
    // Kept as well as applied, because SetSize sizes the list again and ShowList works out its
    // place from this value.
    m_ListHeight = height;
    m_pList->SetSize(HUD_SIZE(GetSize().width, height));
}

void CHUDComboBox::SetEditable(bool editable)
{
    m_pEdit->SetReadOnly(editable ? 0 : 1);
}

void CHUDComboBox::SetEditBoxMaxLength(int32_t units)
{
    m_pEdit->SetMaxLength(units);
}

void CHUDComboBox::SetButtonStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                                   const HUDFontStyle* font)
{
    SetStyles(m_pButton, color, bg, split, font);
}

void CHUDComboBox::SetEditStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                                 const HUDFontStyle* font)
{
    SetStyles(m_pEdit, color, bg, split, font);
}

void CHUDComboBox::SetListStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                                 const HUDFontStyle* font)
{
    SetStyles(m_pList, color, bg, split, font);
    m_pList->SetColumnInfo(0, 0, std::u16string());
    m_pList->FitLastColumn();
}

void CHUDComboBox::SetEditTips(const std::u16string& text)
{
    m_pEdit->SetTipsText(text, true);
}

void CHUDComboBox::SetButtonTips(const std::u16string& text)
{
    m_pButton->SetTipsText(text, true);
}

int CHUDComboBox::ShowList()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen)
        return 0;
    const HUD_POSITION at = GetScreenPos();
    const int64_t height = GetSize().height;
    // The list drops below unless it would pass the lower screen edge. On a screen 768 high, with
    // a control 20 high and a list of 100, a control at y 600 puts the list at 620; at y 700 the
    // bottom would be 820, so the list goes above, at 600.
    const int64_t bottom = int64_t(at.y) + height + m_ListHeight;
    const int64_t y = bottom > GetHUDSystem()->GetScreenSize().height ? int64_t(at.y) - m_ListHeight
                                                                       : int64_t(at.y) + height;
    m_pList->SetPos(HUD_POSITION(at.x, int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))));
    m_pList->Show(true);
    screen->PushPopup(m_pList, m_pButton, true);
    return 1;
}

void CHUDComboBox::OnDropRequest(CHUDMessage*)
{
    HUD_EVENT_HANDLER* record = GetEventHandler(118);
    // Without a record for event 118 nobody can object, so the list opens at once. A record that
    // has no native method ends the request with the list closed.
    if (!record) {
        ShowList();
        return;
    }
    if (!record->HasNative())
        return;
    // Permission is granted by default; the handler has to clear m_bAllow to keep the list closed.
    CHUDAllowMessage message(118, this, m_ID);
    auto method = record->method; // a handler may replace its record
    method(&message);
    if (message.m_bAllow)
        ShowList();
}

void CHUDComboBox::OnEditEnter(CHUDMessage*)
{
    RaisePlainEvent(101);
}

void CHUDComboBox::OnEditFilter(CHUDMessage*)
{
    // Event 114 of the edit box ends the link between text and row, so GetSelectedItem no longer
    // reports the earlier row.
    m_pList->SetSelectedItem(nullptr);
}

void CHUDComboBox::OnEditChanged(CHUDMessage*)
{
    RaisePlainEvent(115);
}

void CHUDComboBox::OnListChoose(CHUDMessage* message)
{
    auto* incoming = static_cast<CHUDNotifyMessage*>(message);
    // Just the value 1 in word 2 counts as a choice; other values leave the text and the popup as
    // they are.
    if (incoming->GetWord(2) != 1)
        return;
    m_pEdit->SetText(m_pList->GetItemText(incoming->GetObject<CHUDItem>(0)));
    // Raised after the edit box is filled, so a handler calling GetText reads the new caption, and
    // before the popups close.
    RaisePlainEvent(115);
    if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
        screen->ClosePopups();
}

void CHUDComboBox::OnListSelect(CHUDMessage* message)
{
    auto* incoming = static_cast<CHUDNotifyMessage*>(message);
    CHUDItem* first = incoming->GetObject<CHUDItem>(0);
    CHUDItem* second = incoming->GetObject<CHUDItem>(1);
    const uint32_t reason = incoming->GetWord(2);
    // The two items and the reason are captured by value, so the new message does not depend on
    // the incoming one.
    RaiseEvent(117, [this, first, second, reason] {
        CHUDNotifyMessage out(117, this, m_ID);
        out.SetObject(0, first);
        out.SetObject(1, second);
        out.SetWord(2, reason);
        return out;
    });
}
