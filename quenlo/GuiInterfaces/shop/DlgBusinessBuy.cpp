/*
 * Fills the panel for one goods, follows the typed quantity and turns it into a purchase request.
 * Open stores the goods index, unit price and cash; OnQuantityChanged then works out the total
 * from them and decides whether OK can be pressed. Buy sends and hides but leaves those fields
 * alone, so that SendBuy can run again after SetUnitPrice. Close is what zeroes the price and
 * index and ends the active state; hiding alone does neither.
 */
#include "DlgBusinessBuy.h"

#include <string>

#include <DataRecords.h>

#include "BusinessSpec.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HintBase.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kBusinessBuyClick = 107;
constexpr int32_t kBusinessBuyTextChanged = 115;
constexpr int32_t kBusinessBuyStyleNormal = 10000;
constexpr int32_t kBusinessBuyStyleShort = 1107;
constexpr uint32_t kBusinessBuyGoods = 10;

const HUDColorStyle* BusinessBuyStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetColorStyle(id) : nullptr;
}

std::u16string BusinessBuyPrice(uint64_t total)
{
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGNPCSHOP_BUY_PRICE").c_str(), total);
    return text;
}

} // namespace

DlgBusinessBuy::DlgBusinessBuy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgBusinessBuy, this);
}

DlgBusinessBuy::~DlgBusinessBuy()
{
    // Clears the global only while it still names this panel, so a late destructor cannot wipe the
    // pointer of a newer instance.
    if (g_pDlgBusinessBuy == this)
        g_pDlgBusinessBuy = nullptr;
}

int DlgBusinessBuy::OnInitDialog()
{
    // The first missing control fails the panel; none logs its absence.
    if (!(m_pSlot = dynamic_cast<CHUDSlot*>(FindChildByName("DlgBusiness_Buy_Slot"))) ||
        !(m_pLblName = dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_Buy_Label_Name"))) ||
        !(m_pLblPay = dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_Buy_PayMoney"))) ||
        !(m_pLblPayValue = dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_Buy_Label_PayValue"))) ||
        !(m_pLblBind = dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_Buy_Label_Bind"))) ||
        !(m_pLblInputNumber =
              dynamic_cast<CHUDLabel*>(FindChildByName("DlgBusiness_Buy_Label_PleaseInputNumber"))) ||
        !(m_pEdtNumber = dynamic_cast<CHUDNumberEditBox*>(FindChildByName("DlgBusiness_Buy_NumberEditBox"))) ||
        !(m_pBtnOK = dynamic_cast<CHUDButton*>(FindChildByName("DlgBusiness_Buy_Button_OK"))) ||
        !(m_pBtnCancel = dynamic_cast<CHUDButton*>(FindChildByName("DlgBusiness_Buy_Button_Cancel"))))
        return 0;
    m_pSlot->SetDragEnable(false);
    m_pEdtNumber->SetText(std::u16string());
    // Handlers are attached only after every control was found, so a failed init leaves no
    // callback that would reach a null control.
    m_pEdtNumber->AddEventHandler(this, kBusinessBuyTextChanged, [this](CHUDMessage*) { OnQuantityChanged(); });
    m_pBtnOK->AddEventHandler(this, kBusinessBuyClick, [this](CHUDMessage*) { Buy(); });
    m_pBtnCancel->AddEventHandler(this, kBusinessBuyClick, [this](CHUDMessage*) { Close(); });
    return 1;
}

void DlgBusinessBuy::OnKeyDown(CHUDKeyMessage* message)
{
    // Enter passes the same gate as the button: with OK disabled, as for quantity 0 or 100,
    // nothing is sent, yet the key still counts as handled and does not reach the base dialog.
    if (message && message->m_Key == VK_RETURN) {
        if (m_pBtnOK && m_pBtnOK->IsEnable())
            Buy();
        message->m_pHandler = this;
        return;
    }
    if (message && message->m_Key == VK_ESCAPE) {
        Close();
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgBusinessBuy::Open(const ItemTemplate* goods, const std::u16string& name, uint32_t goodsIndex, bool hasPrice,
                          uint32_t unitPrice, uint32_t cash)
{
    if (!goods || !m_pSlot)
        return;
    m_nGoodsIndex = goodsIndex;
    // The cash has to be stored before ShowTotal runs below, because the style of the total is
    // chosen against it.
    m_nCash = cash;
    m_pSlot->SetObject(CreateShopItemSlotObject(goods));
    m_pLblName->SetCaption(name);
    if (const HUDColorStyle* style = GetGradeColorStyle(goods->iQuality))
        m_pLblName->SetColorStyle(style);
    if (hasPrice) {
        m_nUnitPrice = unitPrice;
        ShowTotal(unitPrice);
    }
    m_pLblBind->SetCaption(goods->iBindType != 0 ? GetHUDString("IDS_DLGNPCSHOP_BUY_BIND") : std::u16string());
    m_pBtnOK->Enable(true);
    SetFocusChild(m_pEdtNumber);
    m_pEdtNumber->SetFocus(true);
    m_pEdtNumber->SetValue(1);
    m_pEdtNumber->SetColorStyle(BusinessBuyStyle(kBusinessBuyStyleNormal));
    m_bActive = true;
    Show(true);
}

void DlgBusinessBuy::ShowTotal(uint64_t total)
{
    m_pLblPay->SetCaption(BusinessBuyPrice(total));
    // A total equal to the cash is still affordable: with 500 cash, 500 keeps the normal style and
    // 501 takes the short one.
    m_pLblPay->SetColorStyle(
        BusinessBuyStyle(total > m_nCash ? kBusinessBuyStyleShort : kBusinessBuyStyleNormal));
}

void DlgBusinessBuy::OnQuantityChanged()
{
    if (!m_pEdtNumber)
        return;
    const int32_t quantity = m_pEdtNumber->GetValue();
    // Outside 0 to 99 the method returns early, so the slot count and the total keep showing the
    // last accepted quantity.
    if (quantity > kMaxQuantity || quantity < 0) {
        m_pEdtNumber->SetColorStyle(BusinessBuyStyle(kBusinessBuyStyleShort));
        m_pBtnOK->Enable(false);
        return;
    }
    const bool valid = quantity != 0;
    m_pEdtNumber->SetColorStyle(BusinessBuyStyle(valid ? kBusinessBuyStyleNormal : kBusinessBuyStyleShort));
    m_pBtnOK->Enable(valid);
    std::u16string count;
    // A single piece shows no count, so 0 and 1 both clear the text left by a larger quantity.
    if (quantity >= 2)
        FormatW(count, u"%d", quantity);
    if (CSlotObject* object = m_pSlot->GetObject())
        object->SetCountText(count);
    // Widened before the multiplication: 99 pieces at 50,000,000 make 4,950,000,000, which would
    // wrap in 32 bits.
    ShowTotal(uint64_t(quantity) * m_nUnitPrice);
}

void DlgBusinessBuy::SendBuy()
{
    // The quantity is read from the edit box at sending time, so a repeat at a new price depends
    // on the box staying untouched since Buy.
    const uint32_t quantity = m_pEdtNumber ? uint32_t(m_pEdtNumber->GetValue()) : 0;
    CShellRequest(INLMSG_BUSINESS_ACTION_REQUEST)
        .U32(CBusinessSpec::kActionBuy)
        .U32(kBusinessBuyGoods)
        .U32(quantity * m_nUnitPrice)
        .U32(m_nGoodsIndex)
        .U32(quantity)
        .ToServer();
}

void DlgBusinessBuy::Buy()
{
    SendBuy();
    Show(false);
}

void DlgBusinessBuy::Close()
{
    // Each control is tested because Close can also run on a panel whose controls were not all
    // bound.
    if (m_pLblName)
        m_pLblName->SetCaption(std::u16string());
    if (m_pSlot)
        m_pSlot->SetObject(nullptr);
    if (m_pLblPay) {
        m_pLblPay->SetCaption(std::u16string());
        m_pLblPay->SetColorStyle(BusinessBuyStyle(kBusinessBuyStyleNormal));
    }
    if (m_pEdtNumber)
        m_pEdtNumber->SetValue(1);
    m_nUnitPrice = 0;
    m_nGoodsIndex = 0;
    m_bActive = false;
    Show(false);
}
