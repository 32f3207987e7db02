/*
 * Runs the NPC merchant's window from the moment the server opens a shop until either side closes
 * it. Server and item notifications arrive in OnEvent, which shows or hides the window, redraws
 * the goods and buy-back entries and turns a repair price into a question. Repairing or appraising
 * one item runs a modal drag loop from its button, whose query and drop handlers pick the item. A
 * repair price arrives after its request, so the confirmation mode and the item's key are kept in
 * between. After a modal loop the window may be gone, and its members may be touched only once
 * that has been checked.
 */
#include "DlgNpcShop.h"

#include <cstring>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "BuffSpec.h"
#include "CharSelRecords.h"
#include "CursorMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgJudge.h"
#include "DlgPackage.h"
#include "DlgRichMessageBox.h"
#include "DlgSystemPrompt.h"
#include "GameActions.h"
#include "HUDBoxOwner.h"
#include "HeldItem.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "PnlShopGetBack.h"
#include "PnlShopGoods.h"
#include "RewardTips.h"
#include "ShellMessages.h"
#include "ShopBuyGuiProxy.h"
#include "ShopManage.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr const char* kShopSource = "GuiInterfaces\\DlgNpcShop";
constexpr int32_t kShopEventClick = 107;
constexpr int32_t kShopEventRadio = 109;
constexpr int32_t kShopEventDragQuery = 1;
constexpr int32_t kShopEventDrop = 2;
constexpr int32_t kShopEventLoopQuery = 3;
// The loop query of a right-button press ends the repair loop.
constexpr uint32_t kShopLoopRightPress = 5;
// Finish flag by which the loop queries of both drag modes end the RunModal call they belong to.
constexpr uint32_t kShopLoopEnd = 2;
constexpr int32_t kShopRepairCursor = 10;
constexpr int32_t kShopJudgeCursor = 11;
constexpr int32_t kShopJudgePayload = 102;
constexpr uint32_t kShopStatus = 1014;
constexpr uint32_t kShopOpenAction = 305;
constexpr uint32_t kShopFlagTrade = 32;
constexpr uint32_t kShopFlagRepair = 64;
constexpr uint32_t kShopFlagJudge = 128;
// The low part, 0x40, is the bit of kShopFlagRepair, so the test in RunJudgeMode also looks at the
// repair flag.
constexpr uint32_t kShopFlagsNoJudge = 0x400040;
// Travels both ways: SendShopClosed writes it in 64 bits, and the INLMSG_SHOW_GUI case compares it
// with a 64-bit read.
constexpr uint64_t kShopWindowId = 32;
constexpr uint32_t kShopDeadBuff = 114;
constexpr uint32_t kShopRepairPriceKind = 6;
constexpr uint32_t kShopBuyBack = 24;
constexpr uint32_t kShopBag = 2;
constexpr int32_t kShopQuestionButtons = 6;

// Shop requests (INLMSG_C2S_SHOP_REQUEST).
constexpr uint32_t kShopAppraiseAll = 4;
constexpr uint32_t kShopRepairItem = 5;
constexpr uint32_t kShopRepairAll = 6;

// The constructor registers from this list and the destructor unregisters from it. A new case in
// OnEvent needs its id here as well, or this window is not called for it.
const uint32_t kShopEvents[] = {INLMSG_S2C_PLAYER_LOGIN,      INLMSG_S2C_PLAYER_LOGOUT,  INLMSG_SHOW_GUI,
                                INLMSG_ITEM_INSTANCE_UPDATE,  INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_S2C_SHOP_INIT,
                                INLMSG_S2C_SHOP_UPDATE,       INLMSG_S2C_SHOP_RESPONSE,  INLMSG_SHOP_SERVER_FINISH};

void ShowShopMessage(uint32_t id)
{
    if (CSystemMessage* messages = CSystemMessage::GetInstance())
        messages->ShowById(id);
}

// The order is unlock, set, lock: a lock left by an earlier mode is released before the new shape
// is set, and the new shape is then held for the whole drag loop. RestoreShopCursor must follow
// each call.
void LockShopCursor(int32_t cursor)
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetCursor(cursor);
    cursors->Lock();
}

// Leaves the cursor unlocked. A repair loop ended by the right button comes through here twice,
// once in OnRepairLoopQuery and once after RunModal returns, so it must stay harmless to repeat.
void RestoreShopCursor()
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
}

CPlayerController* ShopPlayer()
{
    return CPlayerController::GetInstance();
}

// Null for template id 0 as well as before the template data exists, so callers need only one
// test.
const ItemTemplate* NpcShopTemplate(uint32_t templateId)
{
    return g_pDataTemplate && templateId ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
}

// Asks the priced question; true only for the player's OK (a box closed in
// another way, or not shown at all, is no yes).
bool AskShopPrice(int64_t price, const char* key, const std::u16string& caption, bool& asked)
{
    // An empty text after BuildPriceText means there is nothing to ask. The caller then sees asked
    // == false, which tells this case apart from a question the player turned down.
    std::string text;
    BuildPriceText(text, price, key);
    asked = !text.empty();
    if (!asked)
        return false;
    return ShowRichMessageBox(text.c_str(), caption, kShopQuestionButtons) == kRichBoxOK;
}

} // namespace

DlgNpcShop::DlgNpcShop() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgNpcShop, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kShopEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgNpcShop::OnEvent));
}

DlgNpcShop::~DlgNpcShop()
{
    // Cleared only while it still points here, so that destroying this window cannot wipe the
    // pointer of another instance that has claimed it.
    if (g_pDlgNpcShop == this)
        g_pDlgNpcShop = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kShopEvents)
            events->Unregister(eventId, this);
}

// Answers 1 only when the controls and both panels were found, otherwise 0. The handlers are added
// last, so a layout that fails halfway leaves no button wired to missing controls.
int DlgNpcShop::OnInitDialog()
{
    // Only the last control logs its absence.
    if (!(m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Button_Help"))) ||
        !(m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Button_Close"))) ||
        !(m_pBtnRepairAll = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Button_RepairAll"))) ||
        !(m_pRadGoods = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgNPCShop_RadGoods"))) ||
        !(m_pRadBack = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgNPCShop_RadBack"))) ||
        !(m_pBtnJudge = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Button_Judge"))) ||
        !(m_pBtnRepair = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Button_Repair"))))
        return 0;
    m_pBtnJudgeAll = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCShop_Button_JudgeAll"));
    if (!m_pBtnJudgeAll) {
        LogLoadControlFailed("m_ui.m_pButtonJudgeAll", kShopSource, __LINE__);
        return 0;
    }
    // Each panel removes itself from the dialog when its layout fails.
    m_pGoods = LoadPanelUi<PnlShopGoods>("DlgNPCShop_Goods.xml", this);
    if (!m_pGoods)
        return 0;
    m_pGetBack = LoadPanelUi<PnlShopGetBack>("DlgNPCShop_GetBack.xml", this);
    if (!m_pGetBack)
        return 0;

    m_pBtnHelp->AddEventHandler(this, kShopEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kShopEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnRepairAll->AddEventHandler(this, kShopEventClick, [this](CHUDMessage*) { RepairAll(); });
    m_pBtnJudgeAll->AddEventHandler(this, kShopEventClick, [this](CHUDMessage*) { JudgeAll(); });
    // Both radio buttons lead to the same step. ApplyTabs reads both check states afresh, so it
    // does not matter which of the two reported the change.
    for (CHUDRadioButton* radio : {m_pRadGoods, m_pRadBack})
        radio->AddEventHandler(this, kShopEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_pBtnRepair->AddEventHandler(this, kShopEventClick, [this](CHUDMessage*) { RunRepairMode(); });
    m_pBtnRepair->AddEventHandler(this, kShopEventDragQuery, [this](CHUDMessage* m) { OnRepairDragQuery(m); });
    m_pBtnRepair->AddEventHandler(this, kShopEventDrop, [this](CHUDMessage* m) { OnRepairDrop(m); });
    m_pBtnRepair->AddEventHandler(this, kShopEventLoopQuery, [this](CHUDMessage* m) { OnRepairLoopQuery(m); });
    m_pBtnJudge->AddEventHandler(this, kShopEventClick, [this](CHUDMessage*) { RunJudgeMode(); });
    m_pBtnJudge->AddEventHandler(this, kShopEventDragQuery, [this](CHUDMessage* m) { OnJudgeDragQuery(m); });
    m_pBtnJudge->AddEventHandler(this, kShopEventDrop, [this](CHUDMessage* m) { OnJudgeDrop(m); });
    m_pBtnJudge->AddEventHandler(this, kShopEventLoopQuery, [this](CHUDMessage* m) { OnJudgeLoopQuery(m); });
    return 1;
}

// Each panel simply follows its own radio button. The null tests let this run from OnEvent even
// when the layout was not loaded.
void DlgNpcShop::ApplyTabs()
{
    if (m_pGoods && m_pRadGoods)
        m_pGoods->Show(m_pRadGoods->GetCheck() != 0);
    if (m_pGetBack && m_pRadBack)
        m_pGetBack->Show(m_pRadBack->GetCheck() != 0);
}

void DlgNpcShop::ShowHelp()
{
    int32_t topic = 0;
    // A layout without the HelpID property makes the button do nothing, instead of opening topic
    // 0.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

void DlgNpcShop::OnShow()
{
    // The check comes before the bag is opened and the status is added, so a blocked opening
    // leaves neither of them behind.
    if (IsActionBlocked(kShopOpenAction, true)) {
        Show(false);
        return;
    }
    if (m_pGoods)
        m_pGoods->Reset();
    if (g_pDlgPackage)
        g_pDlgPackage->Show(true);
    // Paired with RemovePlayerStatus in OnHide; a new early return between the two would leave the
    // status set.
    AddPlayerStatus(kShopStatus);
    CHUDDialog::OnShow();
}

void DlgNpcShop::OnHide()
{
    // Sent here and not by the Close button's handler, so that closing by the button, by a
    // notification or by a blocked action tells the server in the same way.
    SendShopClosed();
    if (CHUDWindowManager* manager = PeekWindowManager())
        manager->EndDrag();
    RemovePlayerStatus(kShopStatus);
    CHUDDialog::OnHide();
    if (g_pShopBuyGuiProxy)
        g_pShopBuyGuiProxy->Show(false);
    // Buff state 114 selects message 291. Without it, or before g_pBuffSpec exists, message 290 is
    // shown.
    ShowShopMessage(g_pBuffSpec && g_pBuffSpec->HasBuffState(kShopDeadBuff) ? 291 : 290);
}

int32_t DlgNpcShop::IsTabChecked(int32_t tab) const
{
    // A tab other than 0 or 1, or a radio button not yet found, counts as not checked.
    const CHUDRadioButton* radio = tab == 0 ? m_pRadGoods : tab == 1 ? m_pRadBack : nullptr;
    return radio ? radio->GetCheck() : 0;
}

CHUDSlot* DlgNpcShop::FindGoodsSlot(uint32_t templateId) const
{
    return m_pGoods && templateId ? m_pGoods->FindSlotByTemplate(templateId) : nullptr;
}

void DlgNpcShop::RepairItem(const ITEM_INSTANCE* item, bool ask)
{
    if (!item)
        return;
    // With 1 the server is asked for the price, which comes back as INLMSG_S2C_SHOP_RESPONSE and
    // ends in OnRepairPrice. With 0 no confirmation is prepared, so nothing is remembered.
    SendRepairItem(item, ask ? 1 : 0);
    if (ask) {
        m_nConfirmMode = kConfirmRepairItem;
        // The key is kept and not the pointer, because the item may move or vanish before the
        // price arrives. strnlen bounds the copy, as a key that fills the whole array has no
        // closing zero.
        m_strConfirmKey.assign(item->szGuid, strnlen(item->szGuid, sizeof(item->szGuid)));
    }
}

void DlgNpcShop::SendShopClosed()
{
    CShellRequest(INLMSG_TRADE_FINISH).ToServer();
    // The fields match what the INLMSG_SHOW_GUI case reads: 64 bits of window id, then 8 bits of
    // state. The 2 sent here is a state that case treats as closed, since only 1 keeps the window
    // open.
    CShellRequest(INLMSG_C2D_REQUEST_GUICONTROL).U64(kShopWindowId).Bits(2, 8).ToServer();
    if (g_pDlgPackage)
        g_pDlgPackage->SetSlotsDragEnable(true);
}

// --- repair and appraisal drag modes ---------------------------------------------

void DlgNpcShop::RunRepairMode()
{
    // Blocks in RunModal until the drag loop ends; meanwhile the query and drop handlers of the
    // Repair button do the work. The flag is raised first so that the item tips see it during the
    // whole loop.
    m_bRepairMode = true;
    LockShopCursor(kShopRepairCursor);
    CSlotDragData payload;
    CHUDDragMessage drag(m_pBtnRepair, &payload);
    // A drop inside the loop may ask and the window go meanwhile.
    CHUDBoxOwner owner(this);
    GetWindowManager()->RunModal(&drag);
    if (g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString("IDS_DLG_SHOP_REPAIR_CANCEL"), 0xFFFFFFFFu);
    RestoreShopCursor();
    // The prompt and the cursor are not members and are handled in any case; the flag lives in the
    // window and may be written only if the window outlived the loop.
    if (owner.Exists())
        m_bRepairMode = false;
}

void DlgNpcShop::OnRepairDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    auto* slot = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    if (!slot || !slot->CanDrag())
        return;
    const uint32_t container = GetSlotContainer(slot);
    // Only slots of containers 1 and 2 may be picked. Leaving the result flags alone refuses the
    // target.
    if (container == 1 || container == kShopBag)
        drag->SetResultFlags(bag_actions::kDragAccepted, 1);
}

void DlgNpcShop::OnRepairDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    auto* slot = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    if (!slot || !g_pItemDAO)
        return;
    const ITEM_INSTANCE* item = g_pItemDAO->GetItem(GetSlotContainer(slot), uint32_t(GetSlotIndex(slot)));
    // A record with neither a template nor a key is an empty place, not an item.
    if (!item || (item->nTemplateId == 0 && item->szGuid[0] == '\0'))
        return;
    // The last argument is false, as in the confirmed request of OnRepairPrice, so a drop repairs
    // at once and no confirmation mode is set. Container and slot come from the item's own record.
    SendShopRequest(kShopRepairItem, item->byContainer, item->bySlot, item->nStackCount, false);
    drag->SetResultFlags(bag_actions::kDropHandled, 1);
}

void DlgNpcShop::OnRepairLoopQuery(CHUDMessage* message)
{
    auto* query = static_cast<CHUDNotifyMessage*>(message);
    // Queries for other input pass unanswered and the loop goes on, which lets the player repair
    // several items in one run.
    if (query->GetData() != kShopLoopRightPress)
        return;
    ShopPlayer()->SetPlayerFlag(kShopFlagRepair, false);
    RestoreShopCursor();
    if (g_pDlgPackage)
        g_pDlgPackage->SetSlotsDragEnable(true);
    query->SetFinishFlags(kShopLoopEnd, 1);
}

void DlgNpcShop::RunJudgeMode()
{
    if (ShopPlayer()->HasPlayerFlag(kShopFlagsNoJudge) || (g_pDlgJudge && g_pDlgJudge->IsVisible()))
        return;
    ShopPlayer()->SetPlayerFlag(kShopFlagJudge, true);
    LockShopCursor(kShopJudgeCursor);
    CSlotDragData payload;
    CHUDDragMessage drag(m_pBtnJudge, &payload);
    // No line after this loop reads a member, so there is no CHUDBoxOwner as in RunRepairMode. A
    // later use of a member here would need one.
    GetWindowManager()->RunModal(&drag);
    RestoreShopCursor();
    ShopPlayer()->SetPlayerFlag(kShopFlagJudge, false);
}

void DlgNpcShop::OnJudgeDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    const CHUDDragData* payload = drag->GetDragData();
    auto* slot = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    // The bag's item drags (102) and the mode's own pick of a bag slot.
    if (!payload || !slot || !slot->CanDrag() || GetSlotContainer(slot) != kShopBag)
        return;
    if (payload->GetPayloadID() == kShopJudgePayload || payload->GetPayloadID() == bag_actions::kPayloadSlot)
        drag->SetResultFlags(bag_actions::kDragAccepted, 1);
}

void DlgNpcShop::OnJudgeDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    auto* slot = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    const ITEM_INSTANCE* item =
        slot && g_pItemDAO ? g_pItemDAO->GetItem(GetSlotContainer(slot), uint32_t(GetSlotIndex(slot))) : nullptr;
    if (!item)
        return;
    // A locked item opens no box, yet the drop is still marked as handled below.
    if (CheckItemNotLocked(item)) {
        const ItemTemplate* data = NpcShopTemplate(item->nTemplateId);
        if (data && g_pDlgJudge) {
            // The appraisal asks in a box first.
            CHUDBoxOwner owner(this);
            const bool opened = g_pDlgJudge->Open(int64_t(data->iJudgeFee), CHeldItem(*item));
            // Open runs a box, and the window can be destroyed meanwhile. The result may be stored
            // only after this test.
            if (!owner.Exists())
                return;
            m_bJudgeResult = opened;
        }
    }
    drag->SetResultFlags(bag_actions::kDropHandled, 1);
}

void DlgNpcShop::OnJudgeLoopQuery(CHUDMessage* message)
{
    auto* query = static_cast<CHUDNotifyMessage*>(message);
    // A false result from OnJudgeDrop keeps the loop alive for one query. The flag then returns to
    // true, so the next query ends the loop unless another drop has set it to false again.
    if (m_bJudgeResult)
        query->SetFinishFlags(kShopLoopEnd, 1);
    m_bJudgeResult = true;
}

// --- repair everything and appraise everything ------------------------------------

void DlgNpcShop::RepairAll()
{
    // The true asks for the price only. The repair itself goes out from OnRepairPrice with false,
    // once the player agrees.
    SendShopRequest(kShopRepairAll, 0, 0, 0, true);
    m_nConfirmMode = kConfirmRepairAll;
}

void DlgNpcShop::OnRepairPrice(uint32_t price)
{
    bool asked = false;
    // The repair is the one asked about when the price came.
    const int32_t mode = m_nConfirmMode;
    // Mode and key are copied because notifications still arrive while the question is open; a
    // login, for instance, resets m_nConfirmMode.
    const std::string key = m_strConfirmKey;
    CHUDBoxOwner owner(this);
    const bool yes = AskShopPrice(int64_t(price), "IDS_DLGNPCSHOP_REPAIRALL_BOX_FRONT",
                                  GetHUDString("IDS_DLGNPCSHOP_REPAIRALL_TITLE"), asked);
    if (!owner.Exists())
        return;
    // A yes counts only while the window is still shown. If the shop was closed behind the
    // question, no request goes out.
    if (asked && yes && owner.Shown()) {
        if (mode == kConfirmRepairAll)
            SendShopRequest(kShopRepairAll, 0, 0, 0, false);
        else if (mode == kConfirmRepairItem)
            SendRepairItem(FindBagItemByUid(key.c_str()), 0);
    }
    m_nConfirmMode = kConfirmNone;
    m_strConfirmKey.clear();
}

void DlgNpcShop::JudgeAll()
{
    if (!g_pItemDAO)
        return;
    // A copy: the question runs a modal loop in which the bag may change.
    const std::vector<ITEM_INSTANCE> bag = g_pItemDAO->GetContainer(kShopBag);
    if (bag.empty()) {
        ShowShopMessage(14312);
        return;
    }
    // Summed in 64 bits, so many fees cannot overflow. Fees of 0, 30 and 50 give one question
    // about 80, while a total of 0 gets the same message as an empty bag.
    int64_t total = 0;
    for (const ITEM_INSTANCE& item : bag) {
        total += GetItemJudgeFee(item.nTemplateId);
    }
    if (total == 0) {
        ShowShopMessage(14312);
        return;
    }
    bool asked = false;
    if (AskShopPrice(total, "IDS_DLGNPCSHOP_JUDGE_ALL", std::u16string(), asked) && asked)
        SendShopRequest(kShopAppraiseAll, 0, 0, 0, true);
}

// --- buy-back entries -------------------------------------------------------------

void DlgNpcShop::RefreshBuyBack()
{
    if (!g_pItemDAO)
        return;
    const int64_t count = int64_t(g_pItemDAO->GetContainer(kShopBuyBack).size());
    // Takes the filled places to stand in front of the empty ones. With 10 places of which 7 are
    // empty, last is 2: entries 0, 1 and 2 show places 2, 1 and 0, so the highest filled place
    // comes first, and entry 3 gets -1 and stays empty.
    const int64_t last = count - g_pItemDAO->CountEmptySlots(kShopBuyBack) - 1;
    for (int32_t i = 0; i < PnlShopGetBack::kEntryCount; ++i) {
        const int64_t position = last - i;
        // A position below 0 shows an empty entry.
        const uint32_t shown = position < 0 ? uint32_t(-1) : uint32_t(position);
        if (m_pGetBack)
            m_pGetBack->ShowBuyBack(kShopBuyBack, i, shown);
        if (m_pGoods && i < PnlShopGoods::kBuyBackCount)
            m_pGoods->ShowBuyBack(kShopBuyBack, i, shown);
    }
}

// --- notifications ----------------------------------------------------------------

void DlgNpcShop::OnShopFinish(uint32_t reason)
{
    // Without the trade flag the notice is ignored. The flag is cleared at once, so a second
    // notice for the same shop does nothing.
    if (!ShopPlayer()->HasPlayerFlag(kShopFlagTrade))
        return;
    ShopPlayer()->SetPlayerFlag(kShopFlagTrade, false);
    // Indexed by reason; entry 0 only fills the place. Reason 3, for example, hides the window and
    // shows 283, while reason 1 shows 256 and leaves the window as it is.
    static const uint32_t kFinishMessages[] = {0, 256, 281, 283, 285, 287};
    if (reason < 1 || reason > 5)
        return;
    if (reason != 1)
        Show(false);
    ShowShopMessage(kFinishMessages[reason]);
}

uint32_t DlgNpcShop::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        m_nConfirmMode = kConfirmNone;
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        ShopPlayer()->SetPlayerFlag(kShopFlagTrade, false);
        return 1;
    case INLMSG_SHOW_GUI: {
        // Reads take the fields in the order they were written, so the id must be read before the
        // state. Without a reader both are 0, which matches no window.
        const uint64_t window = reader ? reader->ReadBits64(64) : 0;
        const uint32_t state = reader ? reader->ReadBits(8) : 0;
        if (window == kShopWindowId && state != 1)
            Show(false);
        return 1;
    }
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_ITEM_CONTAINER_UPDATE:
        if (reader && reader->ReadBits(32) == kShopBuyBack)
            RefreshBuyBack();
        return 1;
    case INLMSG_S2C_SHOP_INIT:
        Show(true);
        if (m_pGoods)
            m_pGoods->Redraw();
        if (m_pRadGoods)
            m_pRadGoods->SetCheck(1);
        // Called directly, so the panels match the radio buttons without relying on SetCheck to
        // raise the radio event.
        ApplyTabs();
        return 1;
    case INLMSG_S2C_SHOP_UPDATE:
        if (m_pGoods)
            m_pGoods->Redraw();
        return 1;
    case INLMSG_S2C_SHOP_RESPONSE: {
        const uint64_t answer = reader ? reader->ReadBits64(64) : 0;
        // The low byte tells the kind and the upper 32 bits hold the price: 0x000001F400000006 is
        // kind 6 with a price of 500. Other kinds are passed over.
        if ((answer & 0xFF) == kShopRepairPriceKind) {
            const uint32_t price = uint32_t(answer >> 32);
            // A price of 0 asks nothing.
            if (price == 0) {
                m_nConfirmMode = kConfirmNone;
                m_strConfirmKey.clear();
            } else {
                OnRepairPrice(price);
            }
        }
        return 1;
    }
    case INLMSG_SHOP_SERVER_FINISH: {
        const uint32_t reason = reader ? reader->ReadBits(32) : 0;
        if (g_pShopManage)
            g_pShopManage->CloseShop();
        OnShopFinish(reason);
        return 1;
    }
    default:
        return 0;
    }
}
