/*
 * Drives the purchase of a single mall offer from display to request. OpenGoods copies the offer
 * and FillPrices derives the unit price and coin type that the later steps rely on. Each edit of
 * the quantity box runs OnQuantityChanged, which judges the number, switches the OK button and
 * rewrites the price text. Buy then checks permission, means and bag space in turn, sends the
 * request and hides the dialog without waiting for a reply.
 */
#include "MallBuyGui.h"

#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgInsufGold.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "HintBase.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

namespace {

const char kMallBuySource[] = "GuiInterfaces\\MallBuyGui";
constexpr int32_t kMallBuyClick = 107;
constexpr int32_t kMallBuyTextChanged = 115;
constexpr int32_t kMallBuyKeyEnter = 13;
constexpr int32_t kMallBuyKeyEscape = 27;
// Three digits still let 100 to 999 be typed, so the length limit does not enforce kMaxQuantity;
// OnQuantityChanged does.
constexpr int32_t kMallBuyQuantityDigits = 3;
constexpr int32_t kMallBuyStyleNormal = 10000;
constexpr int32_t kMallBuyStyleShort = 1210;
constexpr int32_t kMallBuyStyleBadQuantity = 1107;
constexpr uint32_t kMallBuyBag = 2;
constexpr uint32_t kMallBuyRefused = 389;
constexpr uint32_t kMallBuyBagFull = 322;

void SetMallBuyStyle(CHUDWindow* window, int32_t style)
{
    if (CHUDRes* res = GetHUDRes())
        window->SetColorStyle(res->GetColorStyle(style));
}

// What the player holds of the coin type, and of the currency that stands
// in for it (gold for gold tickets, silver for silver tickets).
void MallBuyHoldings(int32_t coinType, uint64_t& held, uint64_t& fallback)
{
    // Both amounts start at 0, so a missing purse or a coin type without a case counts as holding
    // nothing.
    held = fallback = 0;
    const CharCurrencyBlock* purse = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCharCurrency() : nullptr;
    switch (coinType) {
    case 1: held = purse ? purse->nGold : 0; break;
    case 2:
        held = purse ? purse->nGoldTicket : 0;
        fallback = purse ? purse->nGold : 0;
        break;
    case 3: held = purse ? purse->nSilver : 0; break;
    case 4:
        held = purse ? purse->nSilverTicket : 0;
        fallback = purse ? purse->nSilver : 0;
        break;
    case 11: held = GetPlayerScore(); break;
    default: break;
    }
}

// These are the coin types priced in the PayMoney label; WritePayValue deals with 5 to 9, so an
// offer fills one label at most.
bool IsMallCurrencyCoin(int32_t coinType)
{
    return (coinType >= 1 && coinType <= 4) || coinType == 11;
}

// The string-table formats of the reward currencies, coin types 5 to 8.
const char* MallRewardFormatKey(int32_t coinType)
{
    switch (coinType) {
    case 5: return "IDS_HINT_REWARD_HONOR";
    case 6: return "IDS_DLG_MISSION_CAMPCONT";
    case 7: return "IDS_DLG_MISSION_GUILDCONT";
    case 8: return "IDS_DLG_SOCIAL_DEVOTION";
    default: return nullptr;
    }
}

} // namespace

MallBuyGui::MallBuyGui() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pMallBuyGui, this);
    EnableKeyInput(true);
}

MallBuyGui::~MallBuyGui()
{
    // The global is cleared only while it still points here, so destroying an old dialog cannot
    // wipe the pointer to a newer one.
    if (g_pMallBuyGui == this)
        g_pMallBuyGui = nullptr;
}

int MallBuyGui::OnInitDialog()
{
// A control that is missing or of another class is logged under its member name and ends
// OnInitDialog with 0. It has to be a macro, because the return must leave the calling method.
#define MALL_BUY_BIND(member, type, name)                                                                              \
    do {                                                                                                               \
        member = dynamic_cast<type*>(FindChildByName(name));                                                          \
        if (!member) {                                                                                                 \
            LogLoadControlFailed(#member, kMallBuySource, __LINE__);                                                  \
            return 0;                                                                                                  \
        }                                                                                                              \
    } while (0)
    MALL_BUY_BIND(m_pSlot, CHUDSlot, "DlgMall_Buy_Slot");
    MALL_BUY_BIND(m_pBtnOK, CHUDButton, "DlgMall_Buy_Button_OK");
    MALL_BUY_BIND(m_pBtnCancel, CHUDButton, "DlgMall_Buy_Button_Cancel");
    MALL_BUY_BIND(m_pEdtNumber, CHUDNumberEditBox, "DlgMall_Buy_NumberEditBox");
    MALL_BUY_BIND(m_pLblName, CHUDLabel, "DlgMall_Buy_Label_Name");
    MALL_BUY_BIND(m_pLblPayMoney, CHUDLabel, "DlgMall_Buy_PayMoney");
    MALL_BUY_BIND(m_pLblBind, CHUDLabel, "DlgMall_Buy_Label_Bind");
    MALL_BUY_BIND(m_pLblPleaseInput, CHUDLabel, "DlgMall_Buy_Label_PleaseInputNumber");
    MALL_BUY_BIND(m_pLblPayValue, CHUDLabel, "DlgMall_Buy_Label_PayValue");
#undef MALL_BUY_BIND
    m_pEdtNumber->SetMaxLength(kMallBuyQuantityDigits);
    m_pEdtNumber->AddEventHandler(this, kMallBuyTextChanged, [this](CHUDMessage*) { OnQuantityChanged(); });
    m_pBtnOK->AddEventHandler(this, kMallBuyClick, [this](CHUDMessage*) { Buy(); });
    m_pBtnCancel->AddEventHandler(this, kMallBuyClick, [this](CHUDMessage*) { Show(false); });
    Show(false);
    return 1;
}

void MallBuyGui::Show(bool show)
{
    CHUDDialog::Show(show);
    // OnQuantityChanged may have left the button disabled by a bad quantity. Enabling it on every
    // show and hide keeps that state from reaching the next offer.
    if (m_pBtnOK)
        m_pBtnOK->Enable(true);
}

void MallBuyGui::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message->m_Key) {
    case kMallBuyKeyEnter:
        // Enter obeys the button's state, so a quantity that disabled OK cannot be bought from the
        // keyboard either.
        if (m_pBtnOK && m_pBtnOK->IsEnable())
            Buy();
        break;
    case kMallBuyKeyEscape:
        Show(false);
        break;
    default:
        CHUDContainer::OnKeyDown(message);
        return;
    }
    // Enter and Escape are marked as handled by this dialog. Other keys return earlier and keep
    // whatever the container decided.
    message->m_pHandler = this;
}

void MallBuyGui::OpenGoods(const MallGoods* goods, int32_t origin)
{
    if (!goods)
        return;
    m_Goods = *goods;
    m_bHasGoods = true;
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(m_Goods.nTemplateId)) : nullptr;
    if (!item || !m_pSlot)
        return;
    // The prices are worked out from m_Goods, so the copy above has to come first.
    FillPrices();
    if (item->iBindType == 1)
        m_pLblBind->SetCaption(GetHUDString("IDS_DLGNPCSHOP_ITEM_USE_BIND"));
    else if (item->iBindType == 2)
        m_pLblBind->SetCaption(GetHUDString("IDS_DLGNPCSHOP_ITEM_OWN_BIND"));
    else
        m_pLblBind->SetCaption(std::u16string());
    m_pSlot->SetDragEnable(false);
    m_pSlot->EnableDrag(false);
    std::u16string name;
    // The name field may fill its array without a terminating zero, so strnlen bounds the read
    // before the text is converted.
    MultiByteToWide(std::string(item->szName, strnlen(item->szName, sizeof(item->szName))).c_str(), name, false);
    m_pLblName->SetCaption(name);
    if (const HUDColorStyle* style = GetGradeColorStyle(item->iQuality))
        m_pLblName->SetColorStyle(style);
    m_pSlot->SetObject(CreateGoodsSlotObject(&m_Goods));
    if (CHUDScreen* screen = GetScreen())
        screen->SetActiveWindow(this);
    SetFocusChild(m_pEdtNumber);
    m_pEdtNumber->SetFocus(true);
    // Every opening starts at one piece in the normal style, whatever was typed for the previous
    // offer; Show below takes care of the OK button.
    m_pEdtNumber->SetText(u"1");
    SetMallBuyStyle(m_pEdtNumber, kMallBuyStyleNormal);
    m_nOrigin = origin;
    Show(true);
}

void MallBuyGui::FillPrices()
{
    // Only one of the two labels gets text below, so both are emptied first or the previous
    // offer's price would stay in the other.
    m_pLblPayMoney->SetCaption(std::u16string());
    m_pLblPayValue->SetCaption(std::u16string());
    m_nUnitPrice = GetMallGoodsPrice(m_Goods);
    m_nCoinType = m_Goods.nCoinType;
    if (IsMallCurrencyCoin(m_nCoinType))
        WriteTotal(m_nUnitPrice);
    else
        WritePayValue(1);
}

void MallBuyGui::WriteTotal(int64_t total)
{
    if (!IsMallCurrencyCoin(m_nCoinType))
        return;
    m_pLblPayMoney->SetCaption(FormatMoney(total, false, m_nCoinType == 11 ? 5 : 0) + GetCurrencyName(m_nCoinType));
    uint64_t held = 0;
    uint64_t fallback = 0;
    MallBuyHoldings(m_nCoinType, held, fallback);
    // One currency has to cover the whole total; the two are not added. A total of 300 with 200
    // gold tickets and 250 gold is short, while 300 gold would do. The result only changes the
    // label's style and does not block OK.
    const bool canPay = total >= 0 && (uint64_t(total) <= held || uint64_t(total) <= fallback);
    SetMallBuyStyle(m_pLblPayMoney, canPay ? kMallBuyStyleNormal : kMallBuyStyleShort);
}

void MallBuyGui::WritePayValue(int32_t quantity)
{
    if (!m_bHasGoods)
        return;
    std::u16string text;
    if (const char* key = MallRewardFormatKey(m_nCoinType)) {
        // The product is 64 bits wide because m_nUnitPrice is, so a large price times the quantity
        // does not overflow 32 bits.
        FormatW(text, GetHUDString(key).c_str(), m_nUnitPrice * quantity);
    } else if (m_nCoinType == 9) {
        // The price of a token offer is the token item's template id.
        const ItemTemplate* token =
            g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(m_Goods.nPrice)) : nullptr;
        std::u16string tokenName;
        if (token)
            MultiByteToWide(std::string(token->szName, strnlen(token->szName, sizeof(token->szName))).c_str(),
                            tokenName, false);
        char16_t buffer[128];
        // The amount comes from the token count, since the price field holds an id here: 3 tokens
        // a piece and a quantity of 2 end in "X 6". A token without template leaves the name
        // empty.
        FormatToBufferW(buffer, sizeof(buffer) / sizeof(buffer[0]), u"%s X %d", tokenName.c_str(),
                        int64_t(m_Goods.nTokenCount) * quantity);
        text = buffer;
    } else {
        return;
    }
    m_pLblPayValue->SetCaption(text);
}

int32_t MallBuyGui::Quantity() const
{
    return m_pEdtNumber ? m_pEdtNumber->GetValue() : 0;
}

// Runs on each text change. With a unit price of 20, a quantity of 3 shows 60 and enables OK,
// while 120 shows 2400 in the bad style with OK disabled.
void MallBuyGui::OnQuantityChanged()
{
    if (!m_pEdtNumber || !m_pBtnOK)
        return;
    int32_t quantity = Quantity();
    if (quantity >= 1 && quantity <= kMaxQuantity) {
        SetMallBuyStyle(m_pEdtNumber, kMallBuyStyleNormal);
        m_pBtnOK->Enable(true);
    } else {
        SetMallBuyStyle(m_pEdtNumber, kMallBuyStyleBadQuantity);
        m_pBtnOK->Enable(false);
        // A quantity of 0 is priced as one piece, so the label keeps showing the unit price while
        // OK stays disabled.
        if (quantity == 0)
            quantity = 1;
    }
    // Both writers are called without asking for the coin type; each returns at once for types
    // that belong to the other.
    WriteTotal(m_nUnitPrice * quantity);
    WritePayValue(quantity);
}

// The checks run in a fixed order and the first that fails ends the purchase, leaving the dialog
// open. Only the refused permission and the full bag show a message from here.
void MallBuyGui::Buy()
{
    if (!m_bPurchaseAllowed) {
        if (CSystemMessage* messages = CSystemMessage::GetInstance())
            messages->ShowById(kMallBuyRefused);
        return;
    }
    if (!m_bHasGoods)
        return;
    const int32_t quantity = Quantity();
    // The guide gets the total, not the unit price. When no guide exists this step is skipped.
    if (g_pDlgConsumptionGuide && !g_pDlgConsumptionGuide->Check(m_Goods.nCoinType, m_nUnitPrice * quantity))
        return;
    const ItemTemplate* item =
        g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(uint32_t(m_Goods.nTemplateId)) : nullptr;
    if (!m_pEdtNumber || !item)
        return;
    const uint64_t free = g_pItemDAO ? uint64_t(uint32_t(g_pItemDAO->CountEmptySlots(kMallBuyBag))) : 0;
    // Only empty slots count, not space left on stacks already begun: 3 free slots and a stack
    // size of 20 make room for 60. A stack size of 0 counts as one piece a slot. Without the item
    // DAO there is no room, so a positive quantity is refused as bag full.
    const uint64_t room = item->iStackCount != 0 ? free * uint32_t(item->iStackCount) : free;
    if (uint64_t(uint32_t(quantity)) > room) {
        if (CSystemMessage* messages = CSystemMessage::GetInstance())
            messages->ShowById(kMallBuyBagFull);
        return;
    }
    // The request carries the goods id and the quantity but no price.
    CShellRequest(INLMSG_C2S_MALL_BUY).U32(uint32_t(m_Goods.nGoodsId)).U32(uint32_t(quantity)).ToServer(0);
    Show(false);
}
