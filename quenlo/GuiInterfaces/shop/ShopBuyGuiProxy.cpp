/*
 * Runs the buy box of the shop: it shows one goods entry with its price, lets the player type a
 * count and sends the purchase. OpenForGoods stores the goods index, checks the first condition
 * and fills the controls before showing the box; each text change then reprices through
 * ShowPrices, and OK or Enter ends in Buy. The goods record is not kept but looked up again
 * through CurrentGoods from m_nGoodsIndex, so every step has to cope with null. Two free functions
 * also supply count texts and slot objects to the goods panel.
 */
#include "ShopBuyGuiProxy.h"

#include <string>

#include <DataRecords.h>

#include "ChatMgr.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgNpcShop.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "HintBase.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ShopManage.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

namespace {

constexpr const char* kBuySource = "GuiInterfaces\\ShopBuyGuiProxy";
constexpr int32_t kBuyEventClick = 107;
constexpr int32_t kBuyEventTextChanged = 115;
constexpr int32_t kBuyKeyEnter = 13;
constexpr int32_t kBuyKeyEscape = 27;
constexpr int32_t kBuyStyleNormal = 10000;
constexpr int32_t kBuyStyleShort = 1210;
constexpr int32_t kBuyStyleOutOfRange = 1107;
constexpr uint32_t kBuyNormalColour = 0xFFC4B79B;
constexpr uint32_t kBuyShortColour = 0xFFFA5342;
constexpr int32_t kBuyFontStyle = 10000;
constexpr int32_t kBuyTokenKind = 9;
constexpr uint32_t kBuyBag = 2;
constexpr uint32_t kBuyGoodsContainer = 10;
constexpr uint32_t kBuyRequest = 1;


const HUDColorStyle* BuyColorStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetColorStyle(id) : nullptr;
}

uint32_t BuyStyleColour(int32_t id, uint32_t fallback)
{
    // The style is looked up first only to learn whether it exists; that also proves GetHUDRes is
    // non-null for the second call.
    return BuyColorStyle(id) ? GetHUDRes()->GetColor(id) : fallback;
}

const ItemTemplate* BuyTemplate(uint32_t templateId)
{
    return g_pDataTemplate && templateId ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
}

// One paragraph: the label text, the format filled with the number, in
// the colour, then the token's item link.
std::string BuyTokenParagraph(const char* labelKey, uint32_t number, uint32_t colour, uint32_t tokenTemplate)
{
    std::u16string line = GetHUDString(labelKey);
    std::u16string amount;
    FormatW(amount, GetHUDString("IDS_SHOPBUYGUIPROXY_TOKEN_FMT").c_str(), number);
    line += amount;
    CRichTextBuilder builder;
    builder.AppendWideString(line, colour, kBuyFontStyle);
    std::string item;
    // If the link can't be written, any partial text is dropped and the paragraph shows label and
    // number alone.
    if (!WriteRichItem(item, 0, 2, &tokenTemplate))
        item.clear();
    // TakeParagraph has to end its text with the closing tag, because the insertion below counts
    // back that tag's 12 characters from the end.
    std::string paragraph = builder.TakeParagraph();
    // The item element goes inside the paragraph, after the text.
    paragraph.insert(paragraph.size() - std::string("</Paragraph>").size(), item);
    return "<Content>" + paragraph + "</Content>";
}

} // namespace

std::u16string ShopGoodsCountText(uint32_t number)
{
    std::u16string text;
    FormatW(text, u"%d", int32_t(number));
    return text;
}

CItemSlotObject* CreateShopGoodsSlotObject(const ShopGoodsRecord& goods, const std::u16string& countText)
{
    CItemSlotObject* object = CreateShopItemSlotObject(BuyTemplate(goods.stGoods.nTemplateId));
    // An empty text sets no count, which is how callers leave the number out.
    if (object && !countText.empty())
        object->SetCountText(countText);
    return object;
}

ShopBuyGuiProxy::ShopBuyGuiProxy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pShopBuyGuiProxy, this);
    EnableKeyInput(true);
}

ShopBuyGuiProxy::~ShopBuyGuiProxy()
{
    // Only the box that still holds the global clears it, so one that claimed it later stays
    // reachable.
    if (g_pShopBuyGuiProxy == this)
        g_pShopBuyGuiProxy = nullptr;
}

int ShopBuyGuiProxy::OnInitDialog()
{
    m_pSlot = dynamic_cast<CHUDSlot*>(FindChildByName("DlgNPCShop_Buy_Slot"));
    m_pBtnOK = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Buy_Button_OK"));
    m_pBtnCancel = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Buy_Button_Cancel"));
    m_pEditBox = dynamic_cast<CHUDNumberEditBox*>(FindChildByName("DlgNPCShop_Buy_NumberEditBox"));
    m_pLblItemName = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_Buy_Label_Name"));
    m_pLblMoney[0] = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_Buy_PayMoney0"));
    m_pLblMoney[1] = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_Buy_PayMoney1"));
    m_pLblBind = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_Buy_Label_Bind"));
    m_pLblPlease = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_Buy_Label_PleaseInputNumber"));
    m_pRblRequireItem = dynamic_cast<CHUDRichLabel*>(FindChildByName("DlgNPCShop_Buy_Label_PayValue"));
    m_pRblRequireItemLeft = dynamic_cast<CHUDRichLabel*>(FindChildByName("DlgNPCShop_Buy_Label_PayValue_Left"));
    const struct {
        const void* control;
        const char* member;
        int line;
    } binds[] = {{m_pSlot, "m_ui.pSlot", __LINE__},
                 {m_pBtnOK, "m_ui.pBtnOK", __LINE__},
                 {m_pBtnCancel, "m_ui.pBtnCancel", __LINE__},
                 {m_pEditBox, "m_ui.pEditBox", __LINE__},
                 {m_pLblItemName, "m_ui.pLblItemName", __LINE__},
                 {m_pLblMoney[0], "m_ui.pLblMoney[0]", __LINE__},
                 {m_pLblMoney[1], "m_ui.pLblMoney[1]", __LINE__},
                 {m_pLblBind, "m_ui.pLblBind", __LINE__},
                 {m_pLblPlease, "m_ui.pLblPlease", __LINE__},
                 {m_pRblRequireItem, "m_ui.m_pRblRequireItem", __LINE__},
                 {m_pRblRequireItemLeft, "m_ui.m_pRblRequireItemLeft", __LINE__}};
    // A dynamic_cast also gives null for a child of the wrong class, so this one check covers both
    // a missing and a mistyped control; the first hit is logged and ends the init.
    for (const auto& bind : binds)
        if (!bind.control) {
            LogLoadControlFailed(bind.member, kBuySource, bind.line);
            return 0;
        }
    m_pEditBox->SetMaxLength(3);
    m_pBtnOK->AddEventHandler(this, kBuyEventClick, [this](CHUDMessage*) { Buy(); });
    m_pBtnCancel->AddEventHandler(this, kBuyEventClick, [this](CHUDMessage*) { Show(false); });
    m_pEditBox->AddEventHandler(this, kBuyEventTextChanged, [this](CHUDMessage*) { OnCountChanged(); });
    // Both labels hand item clicks to the chat manager; the casts rely on events 1012 and 1013
    // carrying a CHUDItemMessage.
    for (CHUDRichLabel* label : {m_pRblRequireItem, m_pRblRequireItemLeft}) {
        label->AddEventHandler(this, 1012, [](CHUDMessage* m) {
            CChatMgr::GetInstance()->OnItemClick(static_cast<CHUDItemMessage*>(m));
        });
        label->AddEventHandler(this, 1013, [](CHUDMessage* m) {
            CChatMgr::GetInstance()->OnItemCtrlClick(static_cast<CHUDItemMessage*>(m));
        });
    }
    // The box waits hidden until OpenForGoods shows it.
    Show(false);
    return 1;
}

void ShopBuyGuiProxy::OnShow()
{
    CHUDDialog::OnShow();
    // OnCountChanged may have left the button disabled by an out-of-range count before the box was
    // closed.
    if (m_pBtnOK)
        m_pBtnOK->Enable(true);
}

void ShopBuyGuiProxy::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message->m_Key) {
    case kBuyKeyEnter:
        // Enter obeys the button's state, so a count that disabled OK can't be bought with the key
        // either.
        if (m_pBtnOK && m_pBtnOK->IsEnable())
            Buy();
        break;
    case kBuyKeyEscape:
        Show(false);
        break;
    default:
        CHUDContainer::OnKeyDown(message);
        break;
    }
    // Set for every key, also for those the box has no use for.
    message->m_pHandler = this;
}

const ShopGoodsRecord* ShopBuyGuiProxy::CurrentGoods() const
{
    return g_pShopManage ? g_pShopManage->QueryShopGoods(m_nGoodsIndex) : nullptr;
}

// Writes the two price parts for a number of purchases. Kinds 1 to 8 go to money label i; kind 9
// goes to the two rich labels as needed and owned amounts. Any other kind writes nothing, so text
// from earlier goods stays unless it was cleared first, as OpenForGoods does.
void ShopBuyGuiProxy::ShowPrices(const ShopGoodsRecord& goods, uint32_t count)
{
    for (int32_t i = 0; i < 2; ++i) {
        const ShopGoodsPrice& price = goods.stGoods.stPrices[i];
        const int32_t kind = int32_t(price.nKind & 0xFF);
        // 64-bit arithmetic keeps a large total exact: 50 x 100,000,000 is 5,000,000,000, which in
        // 32 bits would wrap to 705,032,704 and could pass as affordable.
        const int64_t total = int64_t(count) * int64_t(uint32_t(price.nAmount));
        const uint32_t token = price.nItemTemplateId;
        if (kind >= 1 && kind <= 8) {
            // A total past 32 bits is never affordable.
            const bool enough = total <= INT32_MAX && HasEnoughCurrency(kind, int32_t(total));
            m_pLblMoney[i]->SetCaption(FormatCost(kind, total, 0));
            m_pLblMoney[i]->SetColorStyle(BuyColorStyle(enough ? kBuyStyleNormal : kBuyStyleShort));
        } else if (kind == kBuyTokenKind) {
            const uint32_t owned = g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(kBuyBag, token, 0) : 0;
            const uint32_t normal = BuyStyleColour(kBuyStyleNormal, kBuyNormalColour);
            const uint32_t shortColour = BuyStyleColour(kBuyStyleShort, kBuyShortColour);
            // Both price parts share these labels, and each clears them before writing; if both
            // were tokens, the second would replace the first.
            m_pRblRequireItem->Clear();
            m_pRblRequireItem->AppendContent(BuyTokenParagraph("IDS_SHOPBUYGUIPROXY_TOTAL", uint32_t(total),
                                                               int64_t(owned) < total ? shortColour : normal, token));
            m_pRblRequireItemLeft->Clear();
            m_pRblRequireItemLeft->AppendContent(BuyTokenParagraph("IDS_SHOPBUYGUIPROXY_LEFT", owned, normal, token));
        }
    }
}

void ShopBuyGuiProxy::OpenForGoods(uint8_t goodsIndex)
{
    if (!m_pSlot || IsVisible())
        return;
    for (CHUDLabel* label : m_pLblMoney)
        label->SetCaption(std::u16string());
    m_pRblRequireItem->Clear();
    m_pRblRequireItemLeft->Clear();
    // Has to be stored before CurrentGoods, which looks the goods up by it.
    m_nGoodsIndex = goodsIndex;
    const ShopGoodsRecord* goods = CurrentGoods();
    const ItemTemplate* data = goods ? BuyTemplate(goods->stGoods.nTemplateId) : nullptr;
    if (!goods || !data)
        return;
    const ShopGoodsCondition& condition = goods->stGoods.stConditions[0];
    const GoodsRequirement first{int32_t(condition.nKind), condition.nValueA, condition.nValueB};
    // Indexed by the failure code: 1 shows message 379, 2 shows 380 and 3 shows 391. Entry 0 is
    // never read, and other codes let the box open.
    static const uint32_t kConditionMessages[] = {0, 379, 380, 391};
    const int32_t failed = CheckGoodsRequirement(first);
    if (failed >= 1 && failed <= 3) {
        if (CSystemMessage* messages = CSystemMessage::GetInstance())
            messages->ShowById(kConditionMessages[failed]);
        return;
    }
    ShowPrices(*goods, 1);
    int32_t bind = goods->stGoods.nBindType;
    // -1 means the goods set no binding of their own, and the template's type applies.
    if (bind == -1)
        bind = int32_t(data->iBindType);
    m_pLblBind->SetCaption(bind == 1   ? GetHUDString("IDS_DLGNPCSHOP_ITEM_USE_BIND")
                           : bind == 2 ? GetHUDString("IDS_DLGNPCSHOP_ITEM_OWN_BIND")
                                       : std::u16string());
    const uint32_t units = goods->stGoods.nUnits;
    m_pSlot->SetObject(CreateShopGoodsSlotObject(*goods, units > 1 ? ShopGoodsCountText(units) : std::u16string()));
    m_pSlot->SetDragEnable(false);
    if (CHUDWindowManager* manager = PeekWindowManager())
        if (CHUDScreen* screen = manager->GetActiveScreen())
            screen->SetActiveWindow(this);
    SetFocusChild(m_pEditBox);
    m_pEditBox->SetFocus(true);
    m_pEditBox->SetText(u"1");
    m_pEditBox->SetColorStyle(BuyColorStyle(kBuyStyleNormal));
    std::u16string name;
    MultiByteToWide(std::string(data->szName, strnlen(data->szName, sizeof(data->szName))).c_str(), name, true);
    m_pLblItemName->SetCaption(name);
    m_pLblItemName->SetColorStyle(GetGradeColorStyle(int32_t(data->iQuality)));
    Show(true);
}

void ShopBuyGuiProxy::OnCountChanged()
{
    if (!m_pEditBox)
        return;
    int32_t count = m_pEditBox->GetValue();
    const bool inRange = count >= 1 && count <= kMaxCount;
    m_pEditBox->SetColorStyle(BuyColorStyle(inRange ? kBuyStyleNormal : kBuyStyleOutOfRange));
    m_pBtnOK->Enable(inRange);
    // A count of 0 still prices one purchase, so the labels keep a useful value while OK is
    // already disabled above.
    if (count == 0)
        count = 1;
    const ShopGoodsRecord* goods = CurrentGoods();
    if (!m_pSlot || !goods)
        return;
    ShowPrices(*goods, uint32_t(count));
    if (CSlotObject* object = m_pSlot->GetObject()) {
        // Each purchase gives nUnits items: count 3 with 5 units draws 15, while a single item
        // draws no number.
        const int64_t items = int64_t(count) * goods->stGoods.nUnits;
        object->SetCountText(items < 2 ? std::u16string() : ShopGoodsCountText(uint32_t(items)));
    }
}

void ShopBuyGuiProxy::Buy()
{
    const ShopGoodsRecord* goods = CurrentGoods();
    const ItemTemplate* data = goods ? BuyTemplate(goods->stGoods.nTemplateId) : nullptr;
    if (!g_pDlgNpcShop || !m_pEditBox || !data)
        return;
    const int64_t count = m_pEditBox->GetValue();
    const int64_t units = goods->stGoods.nUnits;
    const int64_t free = g_pItemDAO ? g_pItemDAO->CountEmptySlots(kBuyBag) : 0;
    // Counts empty slots only, not room in started stacks: 2 free slots with a stack size of 20
    // hold 40, so 3 purchases of 10 units pass and 5 are refused. Without g_pItemDAO the room is 0
    // and a positive need is refused.
    if (free * data->iStackCount < count * units) {
        if (CSystemMessage* messages = CSystemMessage::GetInstance())
            messages->ShowById(322);
        return;
    }
    // The request carries the number of purchases, not of items; the units are not multiplied in.
    SendShopRequest(kBuyRequest, kBuyGoodsContainer, m_nGoodsIndex, uint32_t(count), false);
    Show(false);
}
