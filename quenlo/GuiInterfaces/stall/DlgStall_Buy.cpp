/*
 * Asks a stall visitor for a number of goods and sends the trade to the stall spec. Open stores
 * the whole trade, that is owner, page, grid slot and unit price, and Recompute then runs on it
 * and again at every change of the number. Recompute's verdict lives in the enabled state of the
 * OK button, which Confirm and the Enter key test instead of checking the number again. Buying and
 * selling share this path and differ in the prompt and in the check against the player's silver.
 */
#include "DlgStall_Buy.h"

#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DialogFactory.h"
#include "DlgStallHost.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HintBase.h"
#include "KyvFormat.h"
#include "PnlStallBase.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "StallSpec.h"

namespace {

constexpr const char* kStallBuySource = "GuiInterfaces\\DlgStall_Buy";
constexpr int32_t kStallBuyEventClick = 107;
constexpr int32_t kStallBuyEventChanged = 115;
constexpr int32_t kStallBuyKeyEnter = 13;
constexpr int32_t kStallBuyKeyEscape = 27;

// Finds a child by name and checks its class in one step: a missing child and one of the wrong
// class both end as null, a log entry and false.
template <typename T>
bool StallBuyBind(CHUDDialog* dialog, T*& member, const char* name, const char* memberName, int line)
{
    member = dynamic_cast<T*>(dialog->FindChildByName(name));
    if (!member)
        LogLoadControlFailed(memberName, kStallBuySource, line);
    return member != nullptr;
}

void StallBuyStyle(CHUDWindow* window, int32_t id)
{
    // Without the resources or the style the window keeps the style it has.
    if (const CHUDRes* res = GetHUDRes())
        if (const HUDColorStyle* style = res->GetColorStyle(id))
            window->SetColorStyle(style);
}

// The grade of the goods: a talisman's own grade, else the template's.
int32_t StallGoodsGrade(const CSlotObject* object)
{
    // The talisman's grade has to be tried first, since the template lookup below would otherwise
    // answer for it. Goods with neither give grade 0.
    if (const auto* item = dynamic_cast<const CItemSlotObject*>(object))
        if (const TrumpDetail* talisman = item->GetTrump())
            return GetTalismanGrade(talisman);
    const ItemTemplate* itemTemplate = StallItemTemplateOf(object);
    return itemTemplate ? itemTemplate->iQuality : 0;
}

} // namespace

DlgStall_Buy::DlgStall_Buy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgStall_Buy, this);
    EnableKeyInput(true);
}

DlgStall_Buy::~DlgStall_Buy()
{
    // A newer instance may have taken the global over; it must survive this one's end.
    if (g_pDlgStall_Buy == this)
        g_pDlgStall_Buy = nullptr;
}

int DlgStall_Buy::OnInitDialog()
{
    if (!StallBuyBind(this, m_pSlot, "DlgStall_Buy_Slot", "m_pSlot", __LINE__) ||
        !StallBuyBind(this, m_pLabelName, "DlgStall_Buy_Label_Name", "m_pLabelName", __LINE__) ||
        !StallBuyBind(this, m_pPayMoney, "DlgStall_Buy_PayMoney", "m_pPayMoney", __LINE__) ||
        !StallBuyBind(this, m_pPleaseInputNumber, "DlgStall_Buy_Label_PleaseInputNumber", "m_pPleaseInputNumber",
                      __LINE__) ||
        !StallBuyBind(this, m_pNumberEditBox, "DlgStall_Buy_NumberEditBox", "m_pNumberEditBox", __LINE__) ||
        !StallBuyBind(this, m_pBtnOK, "DlgStall_Buy_Button_OK", "m_pBtnOK", __LINE__) ||
        !StallBuyBind(this, m_pBtnCancel, "DlgStall_Buy_Button_Cancel", "m_pBtnCancel", __LINE__))
        return 0;
    m_pNumberEditBox->AddEventHandler(this, kStallBuyEventChanged, [this](CHUDMessage*) { Recompute(); });
    m_pBtnOK->AddEventHandler(this, kStallBuyEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnCancel->AddEventHandler(this, kStallBuyEventClick, [this](CHUDMessage*) { Cancel(); });
    return 1;
}

void DlgStall_Buy::Open(uint32_t tradePage, uint32_t gridIndex, CSlotObject* object, const char* name,
                        uint32_t unitPrice, uint32_t count)
{
    if (!object)
        return;
    if (!m_pSlot) {
        // Nobody holds the caller's new object: one reference, given back.
        if (object->GetRefCount() == 0) {
            object->AddRef();
            object->Release();
        }
        return;
    }
    // Taken once at opening. The prompt and the silver check both follow this flag, so they stay
    // in step for the whole trade.
    m_bBuying = g_pDlgStallHost && g_pDlgStallHost->IsSalePage(1);
    m_pPleaseInputNumber->SetCaption(
        GetHUDString(m_bBuying ? "IDS_DLGNPCSHOP_BUY_PLEASEINPUTNUMBER" : "IDS_DLGNPCSHOP_SALE_PLEASEINPUTNUMBER"));
    m_nUnitPrice = unitPrice;
    m_pLabelName->SetCaption(StallWide(name ? name : ""));
    if (const HUDColorStyle* style = GetGradeColorStyle(StallGoodsGrade(object)))
        m_pLabelName->SetColorStyle(style);
    // The edit box takes a signed number, so a count above INT32_MAX is cut to it instead of
    // turning negative.
    m_pNumberEditBox->SetValue(int32_t(count > INT32_MAX ? INT32_MAX : count));
    m_pSlot->SetObject(object);
    m_nOwner = g_pDlgStallHost ? g_pDlgStallHost->GetStallOwner() : 0;
    m_nTradePage = tradePage;
    m_nGridIndex = gridIndex;
    // Needs the unit price, the number and the slot's object, so it comes after all three are set.
    Recompute();
    // If the dialog is still up for an earlier trade it is hidden first, so Show(true) starts from
    // the hidden state.
    if (IsVisible())
        Show(false);
    Show(true);
}

void DlgStall_Buy::Recompute()
{
    if (!m_pNumberEditBox)
        return;
    const int32_t n = m_pNumberEditBox->GetValue();
    bool ok = n >= 1 && n <= kMaxCount;
    // An empty or zero number shows the price of one piece while OK stays off: at a unit price of
    // 500, 0 shows 500 and 3 shows 1500. The product is taken in 64 bits, as 99 times a large
    // price passes 32.
    const int64_t total = int64_t(n == 0 ? 1 : n) * int64_t(m_nUnitPrice);
    // Only a buyer needs the silver. With 1000 silver and a price of 300, 3 pieces cost 900 and
    // pass, 4 cost 1200 and switch OK off. The test for a positive total also keeps a negative one
    // from becoming huge in the unsigned compare.
    if (m_bBuying && n <= kMaxCount && total > 0 && uint64_t(total) > GetSilverAmount())
        ok = false;
    m_nNumberStyle = ok ? kGoodStyle : kBadStyle;
    StallBuyStyle(m_pNumberEditBox, m_nNumberStyle);
    m_pBtnOK->Enable(ok);
    m_pPayMoney->SetCaption(FormatMoney(total, false, CURRENCY_SILVER));
    if (CSlotObject* object = m_pSlot->GetObject()) {
        std::u16string text;
        // For one piece or less the text stays empty, which clears a count left by a larger
        // number.
        if (n > 1)
            FormatW(text, u"%d", n);
        object->SetCountText(text);
    }
}

void DlgStall_Buy::Confirm()
{
    // An enabled button means the last Recompute found the number between 1 and kMaxCount, so the
    // cast to unsigned below keeps its value.
    if (!m_pNumberEditBox || !m_pBtnOK->IsEnable())
        return;
    const int32_t n = m_pNumberEditBox->GetValue();
    // The owner is the one stored at opening, so the request goes to the stall the goods were
    // chosen from.
    if (g_pStallSpec)
        g_pStallSpec->RequestShopTrade(m_nOwner, uint32_t(n), m_nTradePage, m_nGridIndex);
    Show(false);
}

void DlgStall_Buy::Cancel()
{
    if (m_pSlot) {
        // The slot is emptied before the number is set back, and Recompute copes with an empty
        // slot by skipping the count text.
        m_pSlot->SetObject(nullptr);
        m_pLabelName->SetCaption(std::u16string());
        m_pPayMoney->SetCaption(std::u16string());
        m_pNumberEditBox->SetValue(1);
    }
    m_nUnitPrice = 0;
    m_nOwner = 0;
    m_nTradePage = 0;
    m_nGridIndex = 0;
    Show(false);
}

void DlgStall_Buy::OnKeyDown(CHUDKeyMessage* message)
{
    // While OK is off, Enter is not taken here and goes on to the container below.
    if (message && message->m_Key == kStallBuyKeyEnter && m_pBtnOK && m_pBtnOK->IsEnable()) {
        message->m_pHandler = this;
        Confirm();
        return;
    }
    if (message && message->m_Key == kStallBuyKeyEscape) {
        message->m_pHandler = this;
        Cancel();
        return;
    }
    CHUDContainer::OnKeyDown(message);
}
