/*
 * Lets the owner pick a stall style and asks the server to switch to it. Fill turns the style map
 * into list items that carry the style id as their data, and both the timer text and the request
 * read the id back from the selected item. Confirm puts a message box in front of the request, so
 * the dialog can be hidden while the question is still open; OnHide and Confirm share m_Confirm to
 * handle that. The controls must be bound by OnInitDialog before Fill has an effect.
 */
#include "DlgStallHost_Mode.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "PnlStallBase.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "StallSpec.h"

namespace {

constexpr const char* kStallModeSource = "GuiInterfaces\\DlgStallHost_Mode";
constexpr int32_t kStallModeEventClick = 107;
constexpr int32_t kStallModeEventSelect = 117;
constexpr int32_t kStallModeKeyEscape = 27;
constexpr int32_t kStallModeDurationUnits = 2;

// Looks a child up by name and stores it with its real type. The cast gives null both for a
// missing child and for one of another class, so either case is logged with the caller's line and
// reported as false.
template <typename T>
bool StallModeBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kStallModeSource, line);
    return member != nullptr;
}

} // namespace

DlgStallHost_Mode::DlgStallHost_Mode() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgStallHost_Mode, this);
    EnableKeyInput(true);
}

DlgStallHost_Mode::~DlgStallHost_Mode()
{
    // The global is cleared only while it still points here, so destroying an older instance
    // leaves a newer one reachable.
    if (g_pDlgStallHost_Mode == this)
        g_pDlgStallHost_Mode = nullptr;
}

int DlgStallHost_Mode::OnInitDialog()
{
    // The chain stops at the first control that fails. The timer label is bound last, so a label
    // that is set means the combo box was found too; UpdateTimer relies on this and tests the
    // label alone.
    if (!StallModeBind(this, m_pCbx, "DlgStallHost_Mode_Cbx", "m_pCbx", __LINE__) ||
        !StallModeBind(this, m_pBtnOK, "DlgStallHost_Mode_Btn", "m_pBtnOK", __LINE__) ||
        !StallModeBind(this, m_pBtnCancel, "DlgStallHost_Mode_Btn1", "m_pBtnCancel", __LINE__) ||
        !StallModeBind(this, m_pBtnClose, "DlgStallHost_Mode_BtnClose", "m_pBtnClose", __LINE__) ||
        !StallModeBind(this, m_pLblTimer, "DlgStallHost_Mode_LblTimer", "m_pLblTimer", __LINE__))
        return 0;
    m_pCbx->AddEventHandler(this, kStallModeEventSelect, [this](CHUDMessage*) { UpdateTimer(); });
    m_pBtnOK->AddEventHandler(this, kStallModeEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnCancel->AddEventHandler(this, kStallModeEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_pBtnClose->AddEventHandler(this, kStallModeEventClick, [this](CHUDMessage*) { OnCancel(); });
    return 1;
}

void DlgStallHost_Mode::Fill()
{
    if (!m_pCbx)
        return;
    // Emptied before the other checks, so without a spec or styles the list stays empty instead of
    // showing the items of an earlier call.
    m_pCbx->ResetContent();
    if (!g_pStallSpec)
        return;
    const CStallSpec::StyleMap& styles = g_pStallSpec->GetShopStyleMap();
    if (styles.empty())
        return;
    const uint32_t current = g_pStallSpec->GetCurrentShopStyle();
    CHUDListItem* chosen = nullptr;
    // In style id order; a style without a template gets no item, and the
    // ones after it follow on (the list takes no place past its end).
    for (const auto& entry : styles) {
        const STALL_STYLE& style = entry.second;
        const PersonalShopTemplate* shop =
            g_pDataTemplate ? g_pDataTemplate->GetPersonalShopTemplate(style.nStyleId) : nullptr;
        if (shop) {
            // The shop name is a fixed-size field that may fill its array without a closing zero,
            // so strnlen bounds the copy. The item count as the position appends: the first item
            // goes to 0, the next to 1, whatever styles were skipped before.
            CHUDListItem* item = m_pCbx->InsertItem(
                StallWide(std::string(shop->szShopName, strnlen(shop->szShopName, sizeof(shop->szShopName)))
                              .c_str()),
                m_pCbx->GetItemCount());
            if (item) {
                item->SetData(style.nStyleId);
                if (style.nStyleId == current)
                    chosen = item;
            }
        }
    }
    if (chosen)
        m_pCbx->SelectItem(chosen);
    UpdateTimer();
}

void DlgStallHost_Mode::UpdateTimer()
{
    if (!m_pLblTimer)
        return;
    CHUDListItem* item = m_pCbx->GetSelectedItem();
    // No selection and a style id of 0 are treated alike: the label goes blank.
    if (!item || item->GetData() == 0) {
        m_pLblTimer->SetCaption(std::u16string());
        return;
    }
    const STALL_STYLE* style = g_pStallSpec ? g_pStallSpec->GetShopStyle(item->GetData()) : nullptr;
    // A style with the flag set shows its remaining time; one without it, or one the spec does not
    // know, shows the permanent text.
    if (style && style->byStyleFlag) {
        std::u16string text;
        FormatDurationByFlags(text, g_pStallSpec->GetShopStyleRemainingTime(item->GetData()),
                              kStallModeDurationUnits);
        m_pLblTimer->SetCaption(text);
        return;
    }
    m_pLblTimer->SetCaption(GetHUDString("IDS_DATE_PERMANENT"));
}

int DlgStallHost_Mode::Render(CHUDRenderMessage* message)
{
    // The timer runs on the frames that draw the dialog.
    if (!IsVisible())
        return 0;
    // Done before the base class draws, so this frame already carries the new time.
    UpdateTimer();
    return CHUDDialog::Render(message);
}

void DlgStallHost_Mode::Confirm()
{
    CHUDListItem* item = m_pCbx ? m_pCbx->GetSelectedItem() : nullptr;
    if (!item)
        return;
    // The id is read before the box opens, so the request names the style the question named, even
    // if the selection changes meanwhile.
    const uint32_t styleId = item->GetData();
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_STALLHOST_STALLMODE_CONFIM").c_str(), m_pCbx->GetItemText(item).c_str());
    CHUDBoxOwner owner(this);
    const int32_t answer =
        CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel, &m_Confirm);
    // The dialog may have been hidden while the box was up; an OK then sends nothing.
    if (answer != kHUDMessageBoxOK || !owner.Shown())
        return;
    CShellRequest(INLMSG_PERSONALSHOP_CHANGESTYLE).U32(styleId).ToServer();
    OnOK();
}

void DlgStallHost_Mode::OnHide()
{
    CHUDDialog::OnHide();
    if (CHUDMessageBox* box = m_Confirm.Get()) {
        // The reference is dropped before the box is cancelled, so another OnHide during the
        // cancel finds no box to close a second time.
        m_Confirm.Reset();
        box->OnCancel();
    }
}

void DlgStallHost_Mode::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kStallModeKeyEscape) {
        message->m_pHandler = this;
        OnCancel();
        return;
    }
    CHUDContainer::OnKeyDown(message);
}
