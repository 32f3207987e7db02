/*
 * Holds a main and a sub piece of equipment, shows what their pair costs, and asks the server to
 * carry out the inheritance after a confirmation and a countdown. PutItem checks an item and
 * places it; a new main empties the sub, whose checks depend on it. Submit leads through
 * OnConfirmed and the timer to OnCountdownEnd, which sends the request, and OnResponse closes the
 * round. While the timer runs items can be neither placed nor removed, and mall purchases stay
 * blocked until the answer or a stop. The held items are copies, so they are compared with the bag
 * again before anything is sent.
 */
#include "PnlStarLevelInherit.h"

#include <algorithm>
#include <cstring>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgPackage.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "MallBuyGui.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kBarFull = 100;
constexpr uint32_t kEquipmentType = 1;

// The destructor unregisters by this list, so an event added in the constructor has to be added
// here too, or its callback would outlive the panel.
const uint32_t kPanelEvents[] = {INLMSG_ITEM_ALTERATION_RESPONSE, INLMSG_S2C_PLAYER_LOGOUT,
                                 INLMSG_ITEM_INSTANCE_UPDATE};

template <typename... Args>
void ShowMessage(uint32_t id, const Args&... args)
{
    CSystemMessage::GetInstance()->ShowById(id, args...);
}

const ItemTemplate* TemplateOf(const ItemImage& item)
{
    // Template id 0 marks an empty image and is not looked up. Null also results when the data
    // templates are not there, so callers treat both as "no item".
    return g_pDataTemplate && item.nTemplateId ? g_pDataTemplate->GetItemTemplate(item.nTemplateId) : nullptr;
}

void SetMallBuyAllowed(uint8_t allowed)
{
    if (g_pMallBuyGui)
        g_pMallBuyGui->SetPurchaseAllowed(allowed != 0);
}

// Reads one word only if it is completely there. Size and position are counted in bits: with 64
// bits in all, a read at 32 succeeds and one at 64 fails. On failure the value and the position
// stay unchanged.
bool ReadU32(IMessageReader* reader, uint32_t& value)
{
    if (!reader || reader->Size() < reader->Tell() + 32)
        return false;
    value = reader->ReadBits(32);
    return true;
}

// The place comes from the image itself, so an unlock has to be given the same copy that was
// locked. Items outside the bag are left alone.
void LockBagSlot(const ItemImage& item, bool lock)
{
    if (!g_pDlgPackage || item.byContainer != CItemDAO::kContainerBag)
        return;
    if (lock)
        g_pDlgPackage->LockItem(item.bySlot);
    else
        g_pDlgPackage->UnlockItem(item.bySlot);
}

void ShowItem(CHUDSlot* slot, const ItemImage* item)
{
    slot->SetObject(item ? CreateItemSlotObject(item, 1) : nullptr);
}

std::u16string FormatKey(const char* key, int32_t value)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), value);
    return text;
}

std::u16string FeeText(int64_t amount, int32_t coinType)
{
    std::u16string text;
    const std::u16string money = FormatMoney(amount, false, coinType);
    FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STARLEVELINHERIT_LBLPAY").c_str(), money.c_str());
    return text;
}

} // namespace

PnlStarLevelInherit::PnlStarLevelInherit(CHUDContainer* parent) : CHUDPanel(parent)
{
    // The timer lives as long as the panel, and its active state is the only record of a running
    // countdown. Events registered below can arrive before OnInitPanel, which is why their
    // handlers test m_pSlotMain.
    m_pTimer = new CTimer(NewTimerCallback(this, &PnlStarLevelInherit::OnCountdownEnd), kCountdownMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pTimer);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_ITEM_ALTERATION_RESPONSE, NewDatalayerCallback(this, &PnlStarLevelInherit::OnResponse));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &PnlStarLevelInherit::OnLogout));
    events->Register(INLMSG_ITEM_INSTANCE_UPDATE, NewDatalayerCallback(this, &PnlStarLevelInherit::OnItemUpdate));
}

PnlStarLevelInherit::~PnlStarLevelInherit()
{
    // The event callbacks and the timer list both refer to this panel's objects, so they are
    // detached before the timer is deleted.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPanelEvents)
            events->Unregister(eventId, this);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pTimer);
    delete m_pTimer;
}

int PnlStarLevelInherit::OnInitPanel()
{
    struct Binding {
        CHUDWindow** target;
        const char* name;
        const char* member;
    };
    // The controls are first collected as plain windows, so one table can drive the lookup, the
    // type test and the log text.
    CHUDWindow* found[12] = {};
    const Binding bindings[] = {
        {&found[0], "DlgItemAlteration_PanelStarLevelInherit_SlotMain", "m_ui.m_pSlotMain"},
        {&found[1], "DlgItemAlteration_PanelStarLevelInherit_SlotSub", "m_ui.m_pSlotSub"},
        {&found[2], "DlgItemAlteration_PanelStarLevelInherit_SlotTool", "m_ui.m_pSlotMaterial"},
        {&found[3], "DlgItemAlteration_PanelStarLevelInherit_LblMainHint", "m_ui.m_pLblMainHint"},
        {&found[4], "DlgItemAlteration_PanelStarLevelInherit_LblMain", "m_ui.m_pLblMain"},
        {&found[5], "DlgItemAlteration_PanelStarLevelInherit_LbHint", "m_ui.m_pLbHint"},
        {&found[6], "DlgItemAlteration_PanelStarLevelInherit_LblSub", "m_ui.m_pLblSub"},
        {&found[7], "DlgItemAlteration_PanelStarLevelInherit_LblSubHint", "m_ui.m_pLblSubItemRequire"},
        {&found[8], "DlgItemAlteration_PanelStarLevelInherit_LblNumber", "m_ui.m_pLblRequireMaterialCnt"},
        {&found[9], "DlgItemAlteration_PanelStarLevelInherit_LblPay", "m_ui.m_pLblRequireMoney"},
        {&found[10], "DlgItemAlteration_PanelStarLevelInherit_PbrProgress", "m_ui.m_pPbrProgress"},
        {&found[11], "DlgItemAlteration_PanelStarLevelInherit_Btn", "m_ui.m_pBtnSubmit"},
    };
    for (const Binding& binding : bindings) {
        *binding.target = FindChildByName(binding.name);
        // The expected type follows from the position in found: 0 to 2 are slots, 10 is the
        // progress bar, 11 the button and the rest labels. The comparison is valid because all
        // targets lie in one array. Moving an entry to another index means changing these tests
        // and the casts below.
        const bool slot = binding.target <= &found[2];
        const bool typed = slot ? dynamic_cast<CHUDSlot*>(*binding.target) != nullptr
                         : binding.target == &found[10] ? dynamic_cast<CHUDProgressBar*>(*binding.target) != nullptr
                         : binding.target == &found[11] ? dynamic_cast<CHUDButton*>(*binding.target) != nullptr
                                                        : dynamic_cast<CHUDLabel*>(*binding.target) != nullptr;
        if (!typed) {
            // No member has been assigned yet, so a failed set-up leaves m_pSlotMain null and the
            // guards elsewhere keep the panel inactive.
            LogLoadControlFailed(binding.member, "PnlStarLevelInherit", __LINE__);
            return 0;
        }
    }
    // The static casts rely on the dynamic_cast tests in the loop above.
    m_pSlotMain = static_cast<CHUDSlot*>(found[0]);
    m_pSlotSub = static_cast<CHUDSlot*>(found[1]);
    m_pSlotMaterial = static_cast<CHUDSlot*>(found[2]);
    m_pLblMainHint = static_cast<CHUDLabel*>(found[3]);
    m_pLblMain = static_cast<CHUDLabel*>(found[4]);
    m_pLbHint = static_cast<CHUDLabel*>(found[5]);
    m_pLblSub = static_cast<CHUDLabel*>(found[6]);
    m_pLblSubItemRequire = static_cast<CHUDLabel*>(found[7]);
    m_pLblRequireMaterialCnt = static_cast<CHUDLabel*>(found[8]);
    m_pLblRequireMoney = static_cast<CHUDLabel*>(found[9]);
    m_pPbrProgress = static_cast<CHUDProgressBar*>(found[10]);
    m_pBtnSubmit = static_cast<CHUDButton*>(found[11]);

    CHUDSlot* slots[] = {m_pSlotMain, m_pSlotSub, m_pSlotMaterial};
    // The tags 0, 1 and 2 use the same numbering as the index of CanPutItem and PutItem: main,
    // sub, material.
    for (uint32_t index = 0; index < 3; ++index) {
        slots[index]->SetWindowData(kDropKind);
        slots[index]->SetTag(int32_t(index));
    }
    m_pSlotMain->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { EmptyPanel(); });
    // EmptyPanel refuses by itself during the countdown, but EmptySub does not, so the test has to
    // be made here.
    m_pSlotSub->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) {
        if (!IsCountingDown())
            EmptySub();
    });
    m_pBtnSubmit->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Submit(); });
    m_pBtnSubmit->Enable(true);
    m_pPbrProgress->SetProgress(0);
    Show(false);
    return 1;
}

// Gives the required levels a sub item may have: the main item's block of ten levels and the block
// below it. Level 65 gives d = 5 and so 51 to 70, while level 60 gives d = 4 and 41 to 60. The
// lower end is raised to kMinMainLevel where that is higher.
void PnlStarLevelInherit::GetSubBand(int32_t mainLevel, int32_t& lower, int32_t& upper)
{
    const int32_t d = (mainLevel - 11) / 10;
    lower = std::max(kMinMainLevel, 10 * d + 1);
    upper = 10 * d + 20;
}

bool PnlStarLevelInherit::IsCountingDown() const
{
    return m_pTimer && m_pTimer->IsActive();
}

// Finds the cost record by the main item's required level and the sub item's star attribute. Null
// means that the pair is incomplete or has no record, and callers then do nothing.
const ItemAlterationTemplate* PnlStarLevelInherit::PairRecord() const
{
    if (!m_bHasMain || !m_bHasSub || !g_pDataTemplate)
        return nullptr;
    const ItemTemplate* main = TemplateOf(m_Main);
    return main ? g_pDataTemplate->FindItemAlterationByProp(kRecordType, main->iReqMinLevel, int32_t(m_Sub.nStarAttrId))
                : nullptr;
}

// --- checks ---------------------------------------------------------------------------

bool PnlStarLevelInherit::CheckMainItem(const ItemImage&, const ItemTemplate& data)
{
    // The first test that fails shows its message and ends the check, so the player sees one
    // reason at a time.
    if (data.nItemType != kEquipmentType) {
        ShowMessage(18070);
        return false;
    }
    if (data.nStrengthenID == 0) {
        ShowMessage(18071);
        return false;
    }
    if (data.iReqMinLevel < kMinMainLevel) {
        ShowMessage(18072, kMinMainLevel);
        return false;
    }
    return true;
}

bool PnlStarLevelInherit::CheckSubItem(const ItemImage& item, const ItemTemplate& data)
{
    if (data.nItemType != kEquipmentType) {
        ShowMessage(18070);
        return false;
    }
    // A sub item is judged against the main one, so without a main it is refused, here without a
    // message.
    const ItemTemplate* main = m_bHasMain ? TemplateOf(m_Main) : nullptr;
    if (!main)
        return false;
    if (data.iEquipSlot != main->iEquipSlot) {
        ShowMessage(18073);
        return false;
    }
    int32_t lower = 0;
    int32_t upper = 0;
    GetSubBand(main->iReqMinLevel, lower, upper);
    // Both ends of the band are allowed.
    if (data.iReqMinLevel < lower || data.iReqMinLevel > upper) {
        ShowMessage(18074, lower, upper);
        return false;
    }
    // This lookup also covers missing data templates: stars is then null and the method returns,
    // so g_pDataTemplate can be used below without another test.
    const EquipAttrTemplate* stars =
        g_pDataTemplate ? g_pDataTemplate->GetEquipAttrTemplate(item.nStarAttrId) : nullptr;
    if (!stars || stars->iAttrLevel < kMinSubStars) {
        ShowMessage(18075, kMinSubStars);
        return false;
    }
    const ItemAlterationTemplate* record =
        g_pDataTemplate->FindItemAlterationByProp(kRecordType, main->iReqMinLevel, int32_t(item.nStarAttrId));
    if (!record) {
        ShowMessage(18078);
        return false;
    }
    // The record can narrow the general band, and the same message then names its limits. With a
    // main of level 65 a sub of 55 passes 51 to 70, but fails here if the record allows 61 to 70.
    if (data.iReqMinLevel < record->iReuseA || data.iReqMinLevel > record->iReuseB) {
        ShowMessage(18074, record->iReuseA, record->iReuseB);
        return false;
    }
    return true;
}

// The checks behind this question show their messages, so asking is not silent when an item is
// refused. Index 2, the material slot, is refused because RefreshMaterial fills it.
bool PnlStarLevelInherit::CanPutItem(int32_t index, const ItemImage& item)
{
    const ItemTemplate* data = TemplateOf(item);
    if (IsCountingDown() || !data)
        return false;
    if (index == 0)
        return CheckMainItem(item, *data);
    if (index == 1)
        return CheckSubItem(item, *data);
    return false;
}

void PnlStarLevelInherit::PutItem(int32_t index, const ItemImage& item)
{
    const ItemTemplate* data = TemplateOf(item);
    // The checks are repeated here, so PutItem can be called without asking CanPutItem first.
    if (IsCountingDown() || !data)
        return;
    if (index == 0 && CheckMainItem(item, *data))
        SetMainItem(item, *data);
    else if (index == 1 && CheckSubItem(item, *data))
        SetSubItem(item);
}

// --- placing and emptying ----------------------------------------------------------------

void PnlStarLevelInherit::SetMainItem(const ItemImage& item, const ItemTemplate& data)
{
    // The level must have at least one record. This is tested before anything changes, so a
    // refusal leaves the former main item in place.
    if (!g_pDataTemplate || !g_pDataTemplate->FindItemAlteration(kRecordType, data.iReqMinLevel))
        return;
    int32_t lower = 0;
    int32_t upper = 0;
    GetSubBand(data.iReqMinLevel, lower, upper);
    std::u16string hint;
    FormatW(hint, GetHUDString("IDS_STARLEVEL_INHERIT_SUB_REQUIRE_LV").c_str(),
            GetEquipmentPosText(uint32_t(data.iEquipSlot)).c_str(), lower, upper);
    m_pLblSubItemRequire->SetCaption(hint);
    // The old item is unlocked before the new one is locked. If the same item is put in again, the
    // other order would leave it unlocked.
    if (m_bHasMain)
        LockBagSlot(m_Main, false);
    // The copy is taken before m_Main is overwritten, and only the copy is used from here on.
    const ItemImage copy = item;
    LockBagSlot(copy, true);
    m_Main = copy;
    m_bHasMain = true;
    ShowItem(m_pSlotMain, &m_Main);
    m_pSlotSub->Enable(true);
    // The former sub item was checked against the old main item, so it has to be chosen again.
    // This also disables the submit button.
    EmptySub();
}

void PnlStarLevelInherit::SetSubItem(const ItemImage& item)
{
    const ItemTemplate* main = m_bHasMain ? TemplateOf(m_Main) : nullptr;
    // PairRecord cannot serve here, since it reads m_Sub, which still holds the previous item. The
    // record is looked up with the new item's star attribute before anything is changed.
    const ItemAlterationTemplate* record =
        main && g_pDataTemplate ? g_pDataTemplate->FindItemAlterationByProp(kRecordType, main->iReqMinLevel,
                                                                            int32_t(item.nStarAttrId))
                                : nullptr;
    if (!record)
        return;
    m_pLblRequireMaterialCnt->SetCaption(
        FormatKey("IDS_STARLEVEL_INHERIT_MATERIAL_REQ", int32_t(record->nMaterialACount)));
    m_pLblRequireMoney->SetCaption(FeeText(record->nCost, record->iCoinType));
    // As with the main item, the old lock goes before the new one is set.
    if (m_bHasSub)
        LockBagSlot(m_Sub, false);
    const ItemImage copy = item;
    LockBagSlot(copy, true);
    m_Sub = copy;
    m_bHasSub = true;
    ShowItem(m_pSlotSub, &m_Sub);
    // Must follow the assignment of m_Sub and m_bHasSub, because the material is found through
    // PairRecord.
    RefreshMaterial();
    m_pBtnSubmit->Enable(true);
}

void PnlStarLevelInherit::RefreshMaterial()
{
    // Clearing first means that each early return below leaves an empty material slot. That
    // includes a record that needs no material.
    m_pSlotMaterial->SetObject(nullptr);
    const ItemAlterationTemplate* record = PairRecord();
    const ItemTemplate* material = record && record->nMaterialA && g_pDataTemplate
                                       ? g_pDataTemplate->GetItemTemplate(record->nMaterialA)
                                       : nullptr;
    if (!material)
        return;
    CItemSlotObject* object = CreateItemTemplateSlotObject(material);
    if (!object)
        return;
    // The two marks are taken from the first matching item found in the bag, not from all of them.
    const ItemImage* first =
        g_pItemDAO ? g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, record->nMaterialA, 0) : nullptr;
    object->ShowBindMark(first && (first->dwFlags & CItemDAO::kItemFlagBound));
    object->ShowSecondMark(first && (first->dwFlags & CItemDAO::kItemFlagWorthLock));
    const uint32_t owned =
        g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, record->nMaterialA, 0) : 0;
    // The count covers the whole bag, not one stack. With 5 required, 3 owned greys the icon
    // through the no-use state and 5 does not.
    if (owned < record->nMaterialACount)
        object->AddState(kSlotStateNoUse);
    m_pSlotMaterial->SetObject(object);
}

void PnlStarLevelInherit::EmptySub()
{
    if (!m_pSlotSub)
        return;
    // The unlock needs the place stored in m_Sub, so it comes before the image is reset.
    if (m_bHasSub)
        LockBagSlot(m_Sub, false);
    m_bHasSub = false;
    m_Sub = ItemImage{};
    m_pSlotSub->SetObject(nullptr);
    m_pSlotMaterial->SetObject(nullptr);
    // Amount and fee go back to zero rather than blank, and the button stays disabled until a pair
    // is complete again.
    m_pLblRequireMaterialCnt->SetCaption(FormatKey("IDS_STARLEVEL_INHERIT_MATERIAL_REQ", 0));
    m_pLblRequireMoney->SetCaption(FeeText(0, CURRENCY_GOLD));
    m_pBtnSubmit->Enable(false);
}

// Does nothing while the countdown runs, so a caller that must empty the panel in any case calls
// StopCountdown first.
void PnlStarLevelInherit::EmptyPanel()
{
    if (!m_pSlotMain || IsCountingDown())
        return;
    if (m_bHasMain)
        LockBagSlot(m_Main, false);
    EmptySub();
    m_bHasMain = false;
    m_Main = ItemImage{};
    m_pSlotMain->SetObject(nullptr);
    m_pBtnSubmit->Enable(false);
    // A sub item cannot be checked without a main one, so its slot stays disabled until
    // SetMainItem enables it.
    m_pSlotSub->Enable(false);
    m_pLblSubItemRequire->SetCaption(std::u16string());
    m_pPbrProgress->SetProgress(0);
}

// --- the countdown --------------------------------------------------------------------------

void PnlStarLevelInherit::StopCountdown()
{
    // Also lifts the mall's block and restores the caption when no countdown was running, so
    // callers need not ask first. The progress bar is left to the caller.
    m_pTimer->Stop();
    SetMallBuyAllowed(1);
    if (m_pBtnSubmit)
        m_pBtnSubmit->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_STARLEVELINHERIT_BTN"));
}

void PnlStarLevelInherit::Submit()
{
    // During the countdown the same button means cancel. Nothing has been sent to the server yet,
    // so stopping the timer is enough, and both items stay held.
    if (IsCountingDown()) {
        StopCountdown();
        m_pPbrProgress->SetProgress(0);
        return;
    }
    const ItemAlterationTemplate* record = PairRecord();
    if (!record)
        return;
    // A record with material id 0 needs none and skips the count. Otherwise a missing item store
    // counts as too little material.
    if (record->nMaterialA != 0 &&
        (!g_pItemDAO ||
         g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, record->nMaterialA, 0) < record->nMaterialACount)) {
        ShowMessage(18076);
        return;
    }
    if (!HasEnoughCurrency(record->iCoinType, int32_t(record->nCost))) {
        ShowMessage(18077);
        return;
    }
    CHUDWindowManager* manager = PeekWindowManager();
    // The method returns while the box is still open, and OnConfirmed continues from there.
    // Cancelling has no callback, so the panel stays as it was.
    ShowMessageBoxOKCancel(this, BoxCallback(&PnlStarLevelInherit::OnConfirmed), nullptr, std::u16string(),
                           GetHUDString("IDS_STARLEVEL_INHERIT_PROPMT"),
                           manager ? manager->GetActiveScreen() : nullptr);
}

void PnlStarLevelInherit::OnConfirmed(TKyvMessageBox*)
{
    // The box stayed open over frames: both items must still be held.
    if (!m_bHasMain || !m_bHasSub || IsCountingDown())
        return;
    // Starting the timer makes IsCountingDown true, which freezes both items and turns the next
    // click into a cancel. The mall is blocked from here until a stop, a failed recheck or the
    // server's answer.
    m_pTimer->Start(true);
    SetMallBuyAllowed(0);
    m_pBtnSubmit->SetCaption(GetHUDString("IDS_CANCEL"));
}

// Returns the bag place of a held item, or -1 if that place is now empty or has another item in
// it. The template and the key are both compared, so a different item of the same kind does not
// pass.
int32_t PnlStarLevelInherit::BagIndexOf(const ItemImage& held) const
{
    if (!g_pItemDAO || held.byContainer != CItemDAO::kContainerBag)
        return -1;
    const ItemImage* now = g_pItemDAO->GetItem(CItemDAO::kContainerBag, held.bySlot);
    if (!now || now->nTemplateId != held.nTemplateId ||
        std::strncmp(now->szGuid, held.szGuid, sizeof(held.szGuid)) != 0)
        return -1;
    return held.bySlot;
}

void PnlStarLevelInherit::OnCountdownEnd(CTimer*)
{
    m_pBtnSubmit->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_STARLEVELINHERIT_BTN"));
    // Disabled until the answer, so one pair cannot be sent twice.
    m_pBtnSubmit->Enable(false);
    // Render no longer moves the bar once the countdown is over, so the last step to full is set
    // here.
    m_pPbrProgress->SetProgress(kBarFull);
    const int32_t main = m_bHasMain ? BagIndexOf(m_Main) : -1;
    const int32_t sub = m_bHasSub ? BagIndexOf(m_Sub) : -1;
    // Place 0 is a valid bag slot, so the test is for negative values. The request carries only
    // the two places, main first; the material is not named. The mall stays blocked until
    // OnResponse.
    if (main >= 0 && sub >= 0) {
        CShellRequest(INLMSG_STAR_LEVEL_INHERIT).U32(uint32_t(main)).U32(uint32_t(sub)).ToServer(0);
        return;
    }
    // Nothing went, so no answer will lift the mall's block.
    SetMallBuyAllowed(1);
    EmptyPanel();
}

int PnlStarLevelInherit::Render(CHUDRenderMessage* message)
{
    if (IsVisible() && IsCountingDown() && m_pPbrProgress)
        m_pPbrProgress->SetProgress(int32_t(m_pTimer->GetElapsed() * kBarFull / kCountdownMs));
    return CHUDPanel::Render(message);
}

void PnlStarLevelInherit::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    // The panel opens empty, whatever was held before.
    EmptyPanel();
}

void PnlStarLevelInherit::OnPanelHide()
{
    CHUDPanel::OnPanelHide();
    if (!m_pSlotMain)
        return;
    // The order matters: with the timer still active EmptyPanel would return early and leave the
    // bag items locked.
    StopCountdown();
    EmptyPanel();
}

// --- events -------------------------------------------------------------------------------

uint32_t PnlStarLevelInherit::OnResponse(uint32_t, IMessageReader* reader)
{
    uint32_t kind = 0;
    uint32_t result = 0;
    // The message is shared with other kinds of item alteration, so the kind is read first and
    // foreign answers are ignored. A message that is too short is ignored as well.
    if (!ReadU32(reader, kind) || kind != kResponseKind || !ReadU32(reader, result) || !m_pSlotMain)
        return 1;
    if (result == 1) {
        EmptyPanel();
    } else {
        // After a failure both items stay in place and the button is enabled again for another
        // try.
        m_pBtnSubmit->Enable(true);
        m_pPbrProgress->SetProgress(0);
    }
    // Ends the block that OnConfirmed set, whatever the result was.
    SetMallBuyAllowed(1);
    return 1;
}

uint32_t PnlStarLevelInherit::OnLogout(uint32_t, IMessageReader*)
{
    if (!m_pSlotMain)
        return 1;
    // As when hiding, the countdown has to stop before the panel can be emptied and its bag slots
    // unlocked.
    StopCountdown();
    EmptyPanel();
    return 1;
}

uint32_t PnlStarLevelInherit::OnItemUpdate(uint32_t, IMessageReader* reader)
{
    uint32_t container = 0;
    uint32_t index = 0;
    // The container is read before the index, in the order of the message. Changes outside the bag
    // do not matter, since material is counted only there.
    if (!ReadU32(reader, container) || !ReadU32(reader, index) || container != CItemDAO::kContainerBag ||
        !m_pSlotMain || !g_pItemDAO)
        return 1;
    // The record is null until both items are held, so updates before that are ignored. Otherwise
    // a changed place that holds the pair's material causes a new count and new marks.
    const ItemAlterationTemplate* record = PairRecord();
    const ItemImage* item = g_pItemDAO->GetItem(container, index);
    if (record && item && item->nTemplateId == record->nMaterialA)
        RefreshMaterial();
    return 1;
}
