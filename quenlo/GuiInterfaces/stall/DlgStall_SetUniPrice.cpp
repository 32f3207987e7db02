/*
 * Asks the stall's owner for a unit price, and for a count where the entry needs one. Run fills
 * the controls and shows the dialog modal; the caller then fetches the values with GetResult. The
 * price is split over three edit boxes, and UpdateTotal puts it together again into m_nUnitPrice
 * and m_nCount, the two values the result is read from. Confirm closes with OK only when both are
 * above zero, and hiding the dialog clears the boxes for the next run.
 */
#include "DlgStall_SetUniPrice.h"

#include <algorithm>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDStringTable.h"
#include "HUDSlot.h"
#include "HintBase.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PnlStallBase.h"
#include "SlotObject.h"
#include "SystemMessage.h"

namespace {

constexpr const char* kUniPriceSource = "GuiInterfaces\\DlgStall_SetUniPrice";
constexpr int32_t kUniPriceEventClick = 107;
constexpr int32_t kUniPriceEventChanged = 115;
constexpr int32_t kUniPriceKeyEscape = 27;

// Binds one named child to its member. False means that the child is missing or has another class
// than the member's; the log entry carries the line of the call.
template <typename T>
bool UniPriceBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kUniPriceSource, line);
    return member != nullptr;
}

} // namespace

DlgStall_SetUniPrice::DlgStall_SetUniPrice() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgStall_SetUniPrice, this);
    EnableKeyInput(true);
}

DlgStall_SetUniPrice::~DlgStall_SetUniPrice()
{
    // Left alone if another instance has claimed the global since.
    if (g_pDlgStall_SetUniPrice == this)
        g_pDlgStall_SetUniPrice = nullptr;
}

int DlgStall_SetUniPrice::OnInitDialog()
{
    if (!UniPriceBind(this, m_pSlot, "DlgStall_SetUniPrice_Slot", "m_pSlot", __LINE__) ||
        !UniPriceBind(this, m_pLblName, "DlgStall_SetUniPrice_LblName", "m_pLblName", __LINE__) ||
        !UniPriceBind(this, m_pLblTotalPrice, "DlgStall_SetUniPrice_LblTotalPrice", "m_pLblTotalPrice", __LINE__) ||
        !UniPriceBind(this, m_pLblCount, "DlgStall_SetUniPrice_LblCount", "m_pLblCount", __LINE__) ||
        !UniPriceBind(this, m_pLblUnit, "DlgStall_SetUniPrice_LblUnit", "m_pLblUnit", __LINE__) ||
        !UniPriceBind(this, m_pEdtCount, "DlgStall_SetUniPrice_EdtCount", "m_pEdtCount", __LINE__) ||
        !UniPriceBind(this, m_pEdtDing, "DlgStall_SetUniPrice_Edt_Ding", "m_pEdtDing", __LINE__) ||
        !UniPriceBind(this, m_pEdtLiang, "DlgStall_SetUniPrice_Edt_Liang", "m_pEdtLiang", __LINE__) ||
        !UniPriceBind(this, m_pEdtWen, "DlgStall_SetUniPrice_Edt_Wen", "m_pEdtWen", __LINE__) ||
        !UniPriceBind(this, m_pBtnOK, "DlgStall_SetUniPrice_Btn", "m_pBtnOK", __LINE__) ||
        !UniPriceBind(this, m_pBtnCancel, "DlgStall_SetUniPrice_Btn1", "m_pBtnCancel", __LINE__) ||
        !UniPriceBind(this, m_pFrmEditCountCover, "DlgStall_SetUniPrice_FrmEditCountCover", "m_pFrmEditCountCover",
                      __LINE__))
        return 0;
    // The slot only displays the goods being priced, so they cannot be dragged out of it.
    m_pSlot->EnableDrag(false);
    // The boxes are zeroed before their handlers are added, so this reset does not reach
    // UpdateTotal.
    ClearFields();
    for (CHUDNumberEditBox* edit : {m_pEdtCount, m_pEdtDing, m_pEdtLiang, m_pEdtWen})
        edit->AddEventHandler(this, kUniPriceEventChanged, [this](CHUDMessage*) { UpdateTotal(); });
    m_pBtnOK->AddEventHandler(this, kUniPriceEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnCancel->AddEventHandler(this, kUniPriceEventClick, [this](CHUDMessage*) { OnCancel(); });
    m_nUnitPrice = 0;
    m_nCount = 0;
    return 1;
}

void DlgStall_SetUniPrice::ClearFields()
{
    // The null test lets OnHide call this even when the controls were never bound.
    for (CHUDNumberEditBox* edit : {m_pEdtCount, m_pEdtDing, m_pEdtLiang, m_pEdtWen})
        if (edit)
            edit->SetValue(0);
}

int32_t DlgStall_SetUniPrice::Run(CSlotObject* object, uint32_t count, uint32_t unitPrice, bool saleEntry,
                                  const char* name)
{
    // Returned without showing anything, so the caller must tell kNoGoods apart from the modal
    // answers.
    if (!object || !m_pSlot)
        return kNoGoods;
    m_pLblName->SetCaption(StallWide(name ? name : ""));
    if (const ItemTemplate* itemTemplate = StallItemTemplateOf(object))
        if (const HUDColorStyle* style = GetGradeColorStyle(itemTemplate->iQuality))
            m_pLblName->SetColorStyle(style);
    m_pSlot->SetObject(object);
    // A sale entry hides the count controls, but the box below is still given the count: the total
    // and the check in Confirm use it either way.
    const bool askCount = !saleEntry;
    m_pEdtCount->Show(askCount);
    m_pLblCount->Show(askCount);
    m_pLblUnit->Show(askCount);
    m_pFrmEditCountCover->Show(askCount);
    m_pEdtCount->SetValue(int32_t(count > INT32_MAX ? INT32_MAX : count));
    // Ten thousand wen make a ding and a hundred make a liang. A price of 1234567 is split into
    // 123 ding, 45 liang and 67 wen, and UpdateTotal joins them back to 1234567.
    m_pEdtDing->SetValue(int32_t(unitPrice / 10000));
    m_pEdtLiang->SetValue(int32_t(unitPrice / 100 % 100));
    m_pEdtWen->SetValue(int32_t(unitPrice % 100));
    // Brings the members and the total in line with the new goods before the dialog appears.
    UpdateTotal();
    return ShowModal();
}

void DlgStall_SetUniPrice::GetResult(uint32_t* unitPrice, uint32_t* count) const
{
    // Either pointer may be null when the caller wants just one value. The values come from the
    // members and not from the edit boxes, which OnHide sets to zero.
    if (unitPrice)
        *unitPrice = m_nUnitPrice;
    if (count)
        *count = m_nCount;
}

void DlgStall_SetUniPrice::UpdateTotal()
{
    if (!m_pEdtDing)
        return;
    // Five digits of ding at most, so the price stays within its 32 bits.
    const uint32_t ding = uint32_t(std::min(std::max(m_pEdtDing->GetValue(), 0), kStallMaxDing));
    // A negative entry counts as 0; without this the cast to unsigned would make it a huge price.
    const uint32_t liang = uint32_t(std::max(m_pEdtLiang->GetValue(), 0));
    const uint32_t wen = uint32_t(std::max(m_pEdtWen->GetValue(), 0));
    m_nUnitPrice = ding * 10000 + liang * 100 + wen;
    m_nCount = uint32_t(std::max(m_pEdtCount->GetValue(), 0));
    // One factor is widened before the multiplication: a price of 50000000 for 100 pieces is
    // 5000000000, which does not fit 32 bits.
    const uint64_t total = uint64_t(m_nUnitPrice) * m_nCount;
    // Zero means that the price or the count is still missing, so the label stays blank instead of
    // naming a total of nothing.
    if (total == 0) {
        m_pLblTotalPrice->SetCaption(std::u16string());
        return;
    }
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGSETUNITPRICE_TOTALPRICE").c_str(),
            FormatMoney(int64_t(total), false, CURRENCY_SILVER).c_str());
    m_pLblTotalPrice->SetCaption(text);
}

void DlgStall_SetUniPrice::Confirm()
{
    // Read again from the boxes, so the check and the result rest on what they hold now.
    UpdateTotal();
    if (m_nUnitPrice && m_nCount) {
        OnOK();
        return;
    }
    // Reached with at least one value at zero, and the dialog stays open. The price is named
    // first: with both at zero the player sees the message about the price.
    CSystemMessage::GetInstance()->ShowById(m_nUnitPrice ? kMessageNoCount : kMessageNoPrice);
}

void DlgStall_SetUniPrice::OnHide()
{
    CHUDDialog::OnHide();
    ClearFields();
}

void DlgStall_SetUniPrice::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kUniPriceKeyEscape) {
        // Escape ends here as a cancel, with this dialog named as the handler; other keys go on to
        // the container.
        message->m_pHandler = this;
        OnCancel();
        return;
    }
    CHUDContainer::OnKeyDown(message);
}
