/*
 * Takes a gem and an optional luck item out of the bag, works out from the compose rule what the
 * merge needs, costs and yields, and asks the server to do it. The panel keeps bag indexes, not
 * item pointers, so Refresh and Predict read the items again on each run and follow changes in the
 * bag. SetMaterial and SetLuckItem check an item, lock its bag slot and end in Refresh, which
 * decides whether the make button works. Make leads to SendMerge, the server's answer comes back
 * through OnResult, and the timer then empties both places. OnInitPanel has to succeed first,
 * because the setters, Refresh and OnResult do nothing until m_bLoaded is set.
 */
#include "PanelItemAlterationStoneMerge.h"

#include <algorithm>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgItemAlteration.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kMergeEventClick = 107;
// Reads, counts and the request's item indexes all refer to this bag, and OnItemUpdate ignores
// updates for other bags.
constexpr uint32_t kMergeBag = 2;
constexpr uint32_t kMergeGemType = 9;
constexpr uint32_t kMergeLuckType = 56;
constexpr uint32_t kMergeFlagBound = 0x2;
// These two styles carry more than a colour: Refresh enables the make button only if the have and
// fee labels both got the first one.
constexpr int32_t kMergeStyleEnough = 10009;
constexpr int32_t kMergeStyleLacking = 1214;
constexpr int32_t kMergeSoundSuccess = 110;
constexpr int32_t kMergeSoundFailure = 100;
constexpr uint32_t kMergeMessageNotGem = 13411;
constexpr uint32_t kMergeMessageNoRule = 13414;
constexpr uint32_t kMergeMessageGemFirst = 13404;
constexpr uint32_t kMergeMessageWrongLuck = 13410;
// Count filters of the bag: 2 only items without the flag.
constexpr uint32_t kMergeAny = 0;
constexpr uint32_t kMergeWithout = 2;

const ItemTemplate* MergeTemplate(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

const StoneComposeTemplate* MergeRule(uint32_t stoneId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetStoneComposeTemplate(stoneId) : nullptr;
}

// Counts the items of one template over the whole bag, not just the stack in the slot. lockCounts
// picks the DAO count that goes by flag 0x8 instead of the default one, so it has to match the
// flag being predicted. Without a DAO the count is 0, which Refresh shows as lacking.
uint32_t BagCount(uint32_t templateId, uint32_t filter, bool lockCounts)
{
    if (!g_pItemDAO)
        return 0;
    return lockCounts ? g_pItemDAO->CountItemsByTemplateFlag8(kMergeBag, templateId, filter)
                      : g_pItemDAO->CountItemsByTemplate(kMergeBag, templateId, filter);
}

// A count of 0 or 1 gives an empty text, so a number appears on the slot from 2 upwards.
std::u16string CountText(uint32_t count)
{
    std::u16string text;
    if (count >= 2)
        FormatW(text, u"%d", int32_t(count));
    return text;
}

} // namespace

// The handlers are registered before OnInitPanel has looked up the controls, so an event can
// arrive while the control pointers are still null. OnResult and Refresh test m_bLoaded for that
// reason.
PanelItemAlterationStoneMerge::PanelItemAlterationStoneMerge(CHUDDialog* parent) : CHUDPanel(parent)
{
    m_pTimer = new CTimer(NewTimerCallback(this, &PanelItemAlterationStoneMerge::OnResultTimer), kResultMs);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : {uint32_t(INLMSG_STONEMERGE_SUCCESS), uint32_t(INLMSG_STONEMERGE_FAILED)})
        events->Register(eventId, NewDatalayerCallback(this, &PanelItemAlterationStoneMerge::OnResult));
    for (uint32_t eventId : {uint32_t(INLMSG_CURRENCY_NOTIFY), uint32_t(INLMSG_ITEM_NOTIFY_ACTION),
                             uint32_t(INLMSG_CHAR_ITEMDETAIL), uint32_t(INLMSG_STONEMERGE_UPDATECONDITION)})
        events->Register(eventId, NewDatalayerCallback(this, &PanelItemAlterationStoneMerge::OnChanged));
    events->Register(INLMSG_ITEM_INSTANCE_UPDATE,
                     NewDatalayerCallback(this, &PanelItemAlterationStoneMerge::OnItemUpdate));
}

PanelItemAlterationStoneMerge::~PanelItemAlterationStoneMerge()
{
    // Each id registered in the constructor must also be listed here, or the Datalayer would keep
    // a callback to a destroyed panel.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_STONEMERGE_SUCCESS), uint32_t(INLMSG_STONEMERGE_FAILED), uint32_t(INLMSG_CURRENCY_NOTIFY),
              uint32_t(INLMSG_ITEM_NOTIFY_ACTION), uint32_t(INLMSG_CHAR_ITEMDETAIL),
              uint32_t(INLMSG_STONEMERGE_UPDATECONDITION), uint32_t(INLMSG_ITEM_INSTANCE_UPDATE)})
            events->Unregister(eventId, this);
    // The timer may still be running in the list, so it is taken out before it is deleted.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pTimer);
    delete m_pTimer;
}

int PanelItemAlterationStoneMerge::OnInitPanel()
{
    m_pSlotMaterial = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_StoneMake_SlotMaterial"));
    m_pSlotItem = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_StoneMake_SlotItem"));
    m_pBtnMake = dynamic_cast<CHUDButton*>(FindChildByName("DlgItemAlteration_StoneMake_BtnMake"));
    m_pSlotProduce = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_StoneMake_SlotProduce"));
    m_pLblMaterialNeed = dynamic_cast<CHUDLabel*>(FindChildByName("DlgItemAlteration_StoneMake_LblMaterialNeed"));
    m_pLblMaterialHave = dynamic_cast<CHUDLabel*>(FindChildByName("DlgItemAlteration_StoneMake_LblMaterialHave"));
    m_pLblPay = dynamic_cast<CHUDLabel*>(FindChildByName("DlgItemAlteration_StoneMake_LblPay"));
    m_pLblRate = dynamic_cast<CHUDLabel*>(FindChildByName("DlgItemAlteration_StoneMake_LblRate"));
    // One missing control fails the whole panel. m_bLoaded then stays false, and later code can
    // use the pointers without testing each of them.
    if (!m_pSlotMaterial || !m_pSlotItem || !m_pBtnMake || !m_pSlotProduce || !m_pLblMaterialNeed ||
        !m_pLblMaterialHave || !m_pLblPay || !m_pLblRate)
        return 0;
    SetAlterationDrop(m_pSlotMaterial, ITEMALTERATION_DROP_STONEMERGE_MATERIAL, 0);
    m_pSlotMaterial->SetDragEnable(false);
    // Taking out the gem also takes out the luck item, since that was accepted only for the
    // quality of this gem. The other handler below leaves the gem in place.
    m_pSlotMaterial->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) {
        RemoveBoth();
        Refresh();
    });
    SetAlterationDrop(m_pSlotItem, ITEMALTERATION_DROP_STONEMERGE_LUCK, 0);
    m_pSlotItem->SetDragEnable(false);
    m_pSlotItem->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) {
        RemoveLuckItem();
        Refresh();
    });
    m_pBtnMake->AddEventHandler(this, kMergeEventClick, [this](CHUDMessage*) { Make(); });
    m_pBtnMake->Enable(false);
    m_bLoaded = true;
    return 1;
}

// Can run before OnInitPanel: the Remove methods test their slot pointers and Refresh returns
// early. Emptying on hide as well as on show releases the locked bag slots when the player leaves
// the tab.
void PanelItemAlterationStoneMerge::ShowAndClear(bool show)
{
    Show(show);
    RemoveBoth();
    Refresh();
}

// Accepts a gem whose template has no lifetime (iLifeTime below 1) and for which a compose rule
// exists. Null or an unknown template gets the same message as a wrong item. SetMaterial relies on
// true meaning that MergeRule finds a rule.
bool PanelItemAlterationStoneMerge::CheckMaterial(const ItemImage* item)
{
    const ItemTemplate* itemTemplate = item ? MergeTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate || itemTemplate->nItemType != kMergeGemType || itemTemplate->iLifeTime >= 1) {
        CSystemMessage::GetInstance()->ShowById(kMergeMessageNotGem);
        return false;
    }
    if (!MergeRule(item->nTemplateId)) {
        CSystemMessage::GetInstance()->ShowById(kMergeMessageNoRule);
        return false;
    }
    return true;
}

// Needs the gem first, because the luck item is measured against it: iReuseA is the highest gem
// quality it serves. With iReuseA 3, a gem of iQuality 3 passes and one of iQuality 4 is refused.
bool PanelItemAlterationStoneMerge::CheckLuckItem(const ItemImage* item)
{
    const ItemImage* material = ReadBagItem(m_nMaterialIndex);
    if (m_nMaterialIndex == kNoSlot || !material) {
        CSystemMessage::GetInstance()->ShowById(kMergeMessageGemFirst);
        return false;
    }
    const ItemTemplate* materialTemplate = MergeTemplate(material->nTemplateId);
    const ItemTemplate* itemTemplate = item ? MergeTemplate(item->nTemplateId) : nullptr;
    if (!materialTemplate || !itemTemplate || itemTemplate->nItemType != kMergeLuckType ||
        itemTemplate->iReuseA < materialTemplate->iQuality) {
        CSystemMessage::GetInstance()->ShowById(kMergeMessageWrongLuck);
        return false;
    }
    return true;
}

void PanelItemAlterationStoneMerge::SetMaterial(const ItemImage* item)
{
    if (!m_bLoaded)
        return;
    // Null only takes the picture out of the slot. The index and the bag lock are given up by
    // RemoveMaterial.
    if (!item) {
        m_pSlotMaterial->SetObject(nullptr);
        return;
    }
    // The check comes before RemoveBoth, so a refused item leaves the present gem and luck item as
    // they were.
    if (!CheckMaterial(item))
        return;
    const StoneComposeTemplate* rule = MergeRule(item->nTemplateId);
    RemoveBoth();
    CItemSlotObject* object = CreateItemSlotObject(item, 1);
    object->SetCountText(CountText(BagCount(item->nTemplateId, kMergeAny, false)));
    m_pSlotMaterial->SetObject(object);
    // The index has to be set before the product is built below, because PredictBound and
    // PredictLocked read the gem through it.
    m_nMaterialIndex = item->bySlot;
    LockAlterationBagSlot(m_nMaterialIndex);
    if (const ItemTemplate* product = MergeTemplate(rule->m_nProduceId)) {
        CItemSlotObject* productObject = CreateItemTemplateSlotObject(product);
        productObject->ShowBindMark(PredictBound());
        productObject->ShowSecondMark(PredictLocked());
        m_pSlotProduce->SetObject(productObject);
    }
    Refresh();
}

void PanelItemAlterationStoneMerge::SetLuckItem(const ItemImage* item)
{
    if (!m_bLoaded)
        return;
    if (!item) {
        m_pSlotItem->SetObject(nullptr);
        return;
    }
    if (!CheckLuckItem(item))
        return;
    // Releases the bag slot of the previous luck item before the index is overwritten; afterwards
    // its lock could no longer be found.
    RemoveLuckItem();
    CItemSlotObject* object = CreateItemSlotObject(item, 1);
    object->SetCountText(std::u16string());
    m_pSlotItem->SetObject(object);
    m_nLuckIndex = item->bySlot;
    LockAlterationBagSlot(m_nLuckIndex);
    Refresh();
}

// The product takes the flag if the gem in the slot has it, if flagged gems must fill up the
// number, or if the luck item has it. For example, a rule needs 5 gems and the bag holds 7, of
// which 3 are without the flag: 3 is below both 5 and 7, so the answer is true. With 3 gems in
// all, none flagged, 3 is not below 3 and the count adds nothing.
bool PanelItemAlterationStoneMerge::Predict(uint32_t flag, bool lockCounts) const
{
    const ItemImage* material = m_nMaterialIndex == kNoSlot ? nullptr : ReadBagItem(m_nMaterialIndex);
    if (material) {
        if (material->dwFlags & flag)
            return true;
        const StoneComposeTemplate* rule = MergeRule(material->nTemplateId);
        const uint32_t without = BagCount(material->nTemplateId, kMergeWithout, lockCounts);
        const uint32_t all = BagCount(material->nTemplateId, kMergeAny, lockCounts);
        // Too few gems without the flag: flagged gems will be consumed.
        if (rule && without < rule->m_nStoneCount && without < all)
            return true;
    }
    const ItemImage* luck = m_nLuckIndex == kNoSlot ? nullptr : ReadBagItem(m_nLuckIndex);
    return luck && (luck->dwFlags & flag) != 0;
}

// The style is remembered even when the resources or the colour are not found, so the make button
// does not depend on what could be drawn.
void PanelItemAlterationStoneMerge::SetStyle(CHUDLabel* label, int32_t style, int32_t* remembered)
{
    *remembered = style;
    if (CHUDRes* res = GetHUDRes())
        if (const HUDColorStyle* colour = res->GetColorStyle(style))
            label->SetColorStyle(colour);
}

// Rebuilds the labels, the button and the marks from the bag and the rule. It is run after each
// change of the slots and on bag or currency events, so it must not depend on what was shown
// before.
void PanelItemAlterationStoneMerge::Refresh()
{
    if (!m_bLoaded)
        return;
    std::u16string text;
    // With no gem the numbers go back to zero and the button is turned off; the code below needs a
    // rule to work with.
    if (m_nMaterialIndex == kNoSlot) {
        m_pLblMaterialNeed->SetCaption(u"0");
        m_pLblMaterialHave->SetCaption(u"0");
        SetStyle(m_pLblPay, kMergeStyleEnough, &m_nPayStyle);
        FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_LBLPAY").c_str(), FormatMoney(0, false, 3));
        m_pLblPay->SetCaption(text);
        FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_RATE").c_str(), 0, 0, 0);
        m_pLblRate->SetCaption(text);
        m_pBtnMake->Enable(false);
        return;
    }
    const ItemImage* material = ReadBagItem(m_nMaterialIndex);
    const StoneComposeTemplate* rule = material ? MergeRule(material->nTemplateId) : nullptr;
    // The index is set but the gem or its rule can't be read at the moment: the labels and the
    // button keep their last state.
    if (!rule)
        return;
    FormatW(text, u"%u", rule->m_nStoneCount);
    m_pLblMaterialNeed->SetCaption(text);
    const uint32_t have = BagCount(material->nTemplateId, kMergeAny, false);
    FormatW(text, u"%d", int32_t(have));
    m_pLblMaterialHave->SetCaption(text);
    SetStyle(m_pLblMaterialHave, have < rule->m_nStoneCount ? kMergeStyleLacking : kMergeStyleEnough, &m_nHaveStyle);
    // Both SetStyle calls must come before the button is enabled below, which reads the styles
    // they remember. Having exactly the needed count or price is enough, as only a smaller value
    // is lacking.
    SetStyle(m_pLblPay, GetSilverAmount() < rule->m_nPrice ? kMergeStyleLacking : kMergeStyleEnough, &m_nPayStyle);
    FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_LBLPAY").c_str(),
            FormatMoney(rule->m_nPrice, false, 3));
    m_pLblPay->SetCaption(text);
    const int32_t rate = int32_t(rule->m_nRate);
    if (m_nLuckIndex == kNoSlot) {
        FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_RATE").c_str(), rate, rate, 0);
    } else {
        const ItemImage* luck = ReadBagItem(m_nLuckIndex);
        const ItemTemplate* luckTemplate = luck ? MergeTemplate(luck->nTemplateId) : nullptr;
        if (!luckTemplate)
            return;
        // For a luck item iReuseB holds the points added to the rate. The total is capped for
        // display: rate 80 and bonus 30 show as 100, 80 and 30.
        const int32_t bonus = luckTemplate->iReuseB;
        FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_RATE").c_str(), std::min(rate + bonus, 100),
                rate, bonus);
    }
    m_pLblRate->SetCaption(text);
    m_pBtnMake->Enable(m_nHaveStyle == kMergeStyleEnough && m_nPayStyle == kMergeStyleEnough);
    // Gems may have come or gone since the slot was filled, which changes both the number on the
    // gem and the predicted marks of the product.
    if (auto* object = dynamic_cast<CItemSlotObject*>(m_pSlotMaterial->GetObject()))
        object->SetCountText(CountText(have));
    if (auto* product = dynamic_cast<CItemSlotObject*>(m_pSlotProduce->GetObject())) {
        product->ShowBindMark(PredictBound());
        product->ShowSecondMark(PredictLocked());
    }
}

// The product goes with the gem, since it was derived from the gem's rule. The unlock needs the
// old index, so the index is reset last.
void PanelItemAlterationStoneMerge::RemoveMaterial()
{
    if (m_pSlotMaterial)
        m_pSlotMaterial->SetObject(nullptr);
    if (m_pSlotProduce)
        m_pSlotProduce->SetObject(nullptr);
    if (m_nMaterialIndex != kNoSlot)
        UnlockAlterationBagSlot(m_nMaterialIndex);
    m_nMaterialIndex = kNoSlot;
}

void PanelItemAlterationStoneMerge::RemoveLuckItem()
{
    if (m_pSlotItem)
        m_pSlotItem->SetObject(nullptr);
    if (m_nLuckIndex != kNoSlot)
        UnlockAlterationBagSlot(m_nLuckIndex);
    m_nLuckIndex = kNoSlot;
}

void PanelItemAlterationStoneMerge::RemoveBoth()
{
    RemoveMaterial();
    RemoveLuckItem();
}

// A merge whose product would be bound is confirmed by the player first; any other is sent at
// once.
void PanelItemAlterationStoneMerge::Make()
{
    if (m_nMaterialIndex == kNoSlot)
        return;
    if (!PredictBound()) {
        SendMerge();
        return;
    }
    // The box may stay open across frames: the items are read again when it
    // is answered.
    const ItemImage* material = ReadBagItem(m_nMaterialIndex);
    if (!material)
        return;
    // Template, GUID and index are copied, because together they tell whether the same item still
    // lies in the slot when the player answers. If one of them differs, the answer is dropped and
    // nothing is sent.
    const uint32_t templateId = material->nTemplateId;
    // strnlen limits the read to the array, so a GUID that fills it without a terminator is still
    // copied correctly.
    const std::string key(material->szGuid, strnlen(material->szGuid, sizeof(material->szGuid)));
    const int32_t index = m_nMaterialIndex;
    ShowMessageBoxOKCancel(
        this,
        [this, templateId, key, index](CHUDWindow*, TKyvMessageBox*) {
            const ItemImage* again = m_nMaterialIndex == index ? ReadBagItem(index) : nullptr;
            if (!again || again->nTemplateId != templateId ||
                std::string(again->szGuid, strnlen(again->szGuid, sizeof(again->szGuid))) != key)
                return;
            SendMerge();
        },
        nullptr, std::u16string(), GetHUDString("IDS_DLG_ITEMALTERATION_STONEMAKE_BIND"), GetScreen());
}

void PanelItemAlterationStoneMerge::SendMerge()
{
    // The gem's index goes first, then the luck item's. Without a luck item the second value is
    // kNoSlot (140), so the request has the same length either way.
    CShellRequest(INLMSG_STONEMERGE_REQUEST).U32(uint32_t(m_nMaterialIndex)).U32(uint32_t(m_nLuckIndex)).ToServer(0);
    // Keeps a second click from sending the request again; a later Refresh decides anew about the
    // button.
    m_pBtnMake->Enable(false);
}

// Both a negative index and kNoSlot count as empty. The test comes before the cast, which would
// turn -1 into a huge slot number.
const ItemImage* PanelItemAlterationStoneMerge::ReadBagItem(int32_t index) const
{
    if (index < 0 || index == kNoSlot || !g_pItemDAO)
        return nullptr;
    return g_pItemDAO->GetItem(kMergeBag, uint32_t(index));
}

// Ends the display of a result: the timer leaves the list, then both places are emptied and their
// bag slots unlocked.
void PanelItemAlterationStoneMerge::OnResultTimer(CTimer*)
{
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->QueueRemove(m_pTimer);
    RemoveBoth();
    Refresh();
}

// Success and failure share this handler and differ only in sound and sprite. The gem stays in its
// slot while the sprite plays, and the places are emptied after kResultMs (1500) by OnResultTimer.
uint32_t PanelItemAlterationStoneMerge::OnResult(uint32_t eventId, IMessageReader*)
{
    if (!m_bLoaded)
        return 1;
    const bool success = eventId == uint32_t(INLMSG_STONEMERGE_SUCCESS);
    if (g_pSoundSampleMgr)
        g_pSoundSampleMgr->PlaySoundEx(success ? kMergeSoundSuccess : kMergeSoundFailure, 0, -1, 0);
    m_pSlotMaterial->SetSprite(success ? "hud\\Sprite\\StoneMergeSuccess.spr" : "hud\\Sprite\\StoneMergeFailed.spr");
    m_pSlotMaterial->SetSpriteLoop(false);
    m_pSlotMaterial->ShowSprite(true);
    m_pTimer->Start(true);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pTimer);
    return 1;
}

// A hidden tab needs no update, since ShowAndClear refreshes it when it is shown again.
uint32_t PanelItemAlterationStoneMerge::OnChanged(uint32_t, IMessageReader*)
{
    if (IsVisible())
        Refresh();
    return 1;
}

uint32_t PanelItemAlterationStoneMerge::OnItemUpdate(uint32_t, IMessageReader* reader)
{
    // The message starts with the bag number in 32 bits. The tests run from left to right, so
    // nothing is read from the message while the tab is hidden.
    if (IsVisible() && reader && reader->ReadBits(32) == kMergeBag)
        Refresh();
    return 1;
}
