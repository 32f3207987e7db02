/*
 * Shows the character's money, sends the coin choice and the tidy request, and runs a modal split
 * of a stack. BeginSplit knows its slot and asks for the amount before the drag loop starts, while
 * RunSplitMode starts the loop first and lets the first drop make the pick. Both loops use the
 * Split button as drag source, and its handlers tell picking from placing by whether
 * m_nPickedContainer is zero. Boxes and loops let frames run, so the code after them asks a
 * CHUDBoxOwner before it touches members and looks the stack up again instead of keeping a pointer
 * to it.
 */
#include "PnlPackageBottom.h"

#include <cstring>

#include "BagItemActions.h"
#include "CurrencyManageSpec.h"
#include "CursorMgr.h"
#include "DlgCurrencyExchange.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgStallHost.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDInputBoxNumber.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvClientShell.h"
#include "KyvTime.h"
#include "PlayerStatus.h"
#include "ShellMessages.h"
#include "DlgP2PTrade.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventRadioChange = 109;
constexpr int32_t kEventDragQuery = 1;
constexpr int32_t kEventDrop = 2;
constexpr int32_t kEventLoopQuery = 3;
constexpr uint32_t kTidyBag = 2;
// The drag loop's finish word: the loop ends.
constexpr uint32_t kLoopEnd = 2;
// The loop query after a left press.
constexpr uint32_t kLoopQueryLeftPress = 1;
// The player action that item moves need (unless a trade is open).
constexpr uint32_t kActionMoveItem = 122;
constexpr uint32_t kPromptColour = 0xFFFFFFFFu;

bool PlayerIsDead()
{
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    return shell && shell->IsPlayerDead(false);
}

bool IsSplitContainer(uint32_t container)
{
    return container == kItemContainerBag || container == kItemContainerStorage;
}

CHUDSlot* AsSlot(CHUDWindow* window)
{
    // The type tag is tested before the static_cast, so null and windows of other kinds both come
    // out as null and callers need one test.
    return window && window->GetType() == kHUDTypeSlot ? static_cast<CHUDSlot*>(window) : nullptr;
}

const ItemImage* ItemInSlot(const CHUDSlot* slot)
{
    const int32_t index = GetSlotIndex(slot);
    // A negative index is refused before the cast: -1 as uint32_t would ask for place 4294967295.
    return slot && g_pItemDAO && index >= 0 ? g_pItemDAO->GetItem(GetSlotContainer(slot), uint32_t(index)) : nullptr;
}

std::string KeyOf(const ItemImage& item)
{
    // The length is bounded by the array, because a key that fills szGuid completely has no
    // terminator to stop at.
    return std::string(item.szGuid, strnlen(item.szGuid, sizeof(item.szGuid)));
}

void SystemPrompt(const char* key)
{
    if (g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString(key), kPromptColour);
}

// The slot's icon follows the cursor.
void SetDragIcon(const CHUDSlot* slot)
{
    const CSlotObject* object = slot ? slot->GetObject() : nullptr;
    const HUDBGTextureSet* icon = object ? object->GetDragIcon() : nullptr;
    // Without an object or an icon the window manager's drag data stays as it was.
    if (!icon)
        return;
    const HUDStylePiece& piece = icon->states[0];
    HUDDragIcon drag;
    // The icon gets the size of the slot object, while the texture coordinates come from the
    // icon's first state.
    const HUD_SIZE size = object->GetSize();
    drag.width = size.width;
    drag.height = size.height;
    drag.u = piece.u;
    drag.v = piece.v;
    drag.uExtent = piece.uExtent;
    drag.vExtent = piece.vExtent;
    drag.texture = piece.texture;
    GetWindowManager()->SetDragData(drag);
}

void SetLockedCursor(int32_t cursor)
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    // The lock left by an earlier call is lifted before the change and set again after it, so the
    // pick cursor can give way to the place cursor while the loop is still running.
    cursors->Unlock();
    cursors->SetCursor(cursor);
    cursors->Lock();
}

void RestoreCursor()
{
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
}

// The three name tables are indexed by ECoin, so their order has to stay gold, gold ticket,
// silver, silver ticket. The strings are lookup keys for FindChildByName, odd spelling included,
// and a name that finds nothing makes OnInitPanel return 0.
const char* const kRemainNames[PnlPackageBottom::kCoinCount] = {
    "DlgPackage_PanelBottom_BtnRemainGold", "DlgPackage_PanelBottom_BtnRemainGoldTicket",
    "DlgPackage_PanelBottom_BtnRemainSilver", "DlgPackage_PanelBottom_BtnRemainSilverTicket"};
const char* const kUseNames[PnlPackageBottom::kCoinCount] = {
    "DlgPackage_PanelBottom_BtnUseGlod", "DlgPackage_PanelBottom_BtnUseGoldTicket",
    "DlgPackage_PanelBottom_BtnUseSilver", "DlgPackage_PanelBottom_BtnUseSilverTicket"};
const char* const kRadioNames[PnlPackageBottom::kCoinCount] = {
    "DlgPackage_PanelBottom_RadUseGold", "DlgPackage_PanelBottom_RadUseGoldTicket",
    "DlgPackage_PanelBottom_RadUseSilver", "DlgPackage_PanelBottom_RadUseSilverTicket"};

void ToggleWindow(CHUDWindow* window)
{
    if (window)
        window->Show(!window->IsVisible());
}

} // namespace

PnlPackageBottom::PnlPackageBottom(CHUDDialog* parent) : CHUDPanel(parent)
{
    // The timer is created before the events are registered, since OnPlayerLogout and
    // OnTidyResponse use it without a null test. It is only listed here; a successful tidy
    // response starts it.
    m_pTidyTimer = new CTimer(NewTimerCallback(this, &PnlPackageBottom::OnTidyRested), kTidyRestMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pTidyTimer);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_CURRENCY_NOTIFY, NewDatalayerCallback(this, &PnlPackageBottom::OnCurrency));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &PnlPackageBottom::OnPlayerLogout));
    events->Register(INLMSG_TIDY_ITEM_RESPONSE, NewDatalayerCallback(this, &PnlPackageBottom::OnTidyResponse));
}

PnlPackageBottom::~PnlPackageBottom()
{
    // The callbacks hold this panel, so they must be gone before it is. The Datalayer may itself
    // be gone by now, hence the test of FindInstance.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_CURRENCY_NOTIFY), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
                                 uint32_t(INLMSG_TIDY_ITEM_RESPONSE)})
            events->Unregister(eventId, this);
    // The list holds the raw pointer, so the timer leaves it before the delete.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pTidyTimer);
    delete m_pTidyTimer;
}

int PnlPackageBottom::OnInitPanel()
{
    // Each lookup that fails ends the set-up at once with 0. Handlers are attached only after
    // every control was found, so they can use the pointers without testing them.
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pRemain[size_t(coin)] = dynamic_cast<CHUDButton*>(FindChildByName(kRemainNames[coin]));
        if (!m_pRemain[size_t(coin)])
            return 0;
    }
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pUse[size_t(coin)] = dynamic_cast<CHUDButton*>(FindChildByName(kUseNames[coin]));
        if (!m_pUse[size_t(coin)])
            return 0;
    }
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pRadio[size_t(coin)] = dynamic_cast<CHUDRadioButton*>(FindChildByName(kRadioNames[coin]));
        if (!m_pRadio[size_t(coin)])
            return 0;
    }
    m_pBtnCharge = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnCharge"));
    m_pBtnExchange = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnExchange"));
    m_pBtnTidy = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnTidy"));
    m_pBtnStall = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnStall"));
    m_pBtnSplit = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_PanelBottom_BtnSplit"));
    if (!m_pBtnCharge || !m_pBtnExchange || !m_pBtnTidy || !m_pBtnStall || !m_pBtnSplit)
        return 0;
    // The gold pair and the silver pair are separate groups.
    m_pRadio[kGold]->SetGroup(1);
    m_pRadio[kGoldTicket]->SetGroup(1);
    m_pRadio[kSilver]->SetGroup(2);
    m_pRadio[kSilverTicket]->SetGroup(2);
    for (int32_t coin = 0; coin < kCoinCount; ++coin) {
        m_pRadio[size_t(coin)]->AddEventHandler(this, kEventRadioChange, [this](CHUDMessage*) { ApplyCoinChoice(); });
        // A click on a Use button stands for a click on its radio button. The check has to come
        // first, because ApplyCoinChoice reads the choice back from the radio buttons. The coin is
        // captured by value, as the loop variable is gone when the click arrives.
        m_pUse[size_t(coin)]->AddEventHandler(this, kEventClick, [this, coin](CHUDMessage*) {
            m_pRadio[size_t(coin)]->SetCheck(1);
            ApplyCoinChoice();
        });
    }
    // Both windows are looked up at click time; one that does not exist then makes the click do
    // nothing.
    m_pBtnCharge->AddEventHandler(this, kEventClick,
                                  [](CHUDMessage*) { ToggleWindow(FindWorldDialog("DlgCurrencyCharge")); });
    m_pBtnExchange->AddEventHandler(this, kEventClick,
                                    [](CHUDMessage*) { ToggleWindow(DlgCurrencyExchange::Instance()); });
    // The click leaves the button enabled. It is OnTidyResponse that disables it, and only when
    // the server reports success.
    m_pBtnTidy->AddEventHandler(this, kEventClick,
                                [](CHUDMessage*) { CShellRequest(INLMSG_C2D_ARRANGE_PACK).U32(kTidyBag).ToServer(); });
    m_pBtnStall->AddEventHandler(this, kEventClick, [](CHUDMessage*) {
        if (g_pDlgStallHost)
            g_pDlgStallHost->RequestOpenStall();
    });
    // The click starts the modal loop, and the other three handlers serve that loop: may this
    // target be used, a drop happened, and should the loop end.
    m_pBtnSplit->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { RunSplitMode(); });
    m_pBtnSplit->AddEventHandler(this, kEventDragQuery, [this](CHUDMessage* m) { OnSplitDragQuery(m); });
    m_pBtnSplit->AddEventHandler(this, kEventDrop, [this](CHUDMessage* m) { OnSplitDrop(m); });
    m_pBtnSplit->AddEventHandler(this, kEventLoopQuery, [this](CHUDMessage* m) { OnSplitLoopQuery(m); });
    return 1;
}

// Returns 0 without side effects when the slot is not in the bag or the storage or holds fewer
// than two pieces. Once the amount box was opened the result is 1, even if the player cancelled,
// so 1 does not mean that anything moved. The exception is a panel destroyed behind the box, which
// gives 0.
int32_t PnlPackageBottom::BeginSplit(CHUDSlot* slot)
{
    const ItemImage* item = ItemInSlot(slot);
    if (!m_pBtnSplit || !item || !IsSplitContainer(GetSlotContainer(slot)) || item->nStackCount <= 1)
        return 0;
    ClearPick();
    CCursorMgr::GetInstance()->SetCursor(kPickCursor);
    // The pick asks for the amount in a box.
    CHUDBoxOwner owner(this);
    const bool picked = PickStack(slot, *item);
    // The window was hidden or destroyed behind the box. Restoring the cursor needs no member, but
    // ClearPick does, so it runs only while the panel exists.
    if (!owner.Shown()) {
        RestoreCursor();
        if (owner.Exists())
            ClearPick();
        return owner.Exists() ? 1 : 0;
    }
    if (picked && Picked()) {
        SetDragIcon(Picked());
        // The pick is already done here, so the flag is set up front and the first left press ends
        // the loop. It must follow ClearPick, which resets it.
        m_bLoopFlag = true;
        SetLockedCursor(kPlaceCursor);
        // Payload and message live on this stack frame, which works because RunModal returns only
        // when the loop is over.
        CSlotDragData payload;
        CHUDDragMessage drag(m_pBtnSplit, &payload);
        // A drop inside the loop may ask (the discard) and the window go.
        GetWindowManager()->RunModal(&drag);
    }
    RestoreCursor();
    // Clears what a refused or abandoned placing left behind; after a successful one this is a
    // harmless repeat.
    if (owner.Exists())
        ClearPick();
    return 1;
}

void PnlPackageBottom::RunSplitMode()
{
    if (!m_pBtnSplit || PlayerIsDead())
        return;
    // A leftover pick would make the first drop count as a placing, so the mode starts from an
    // empty one.
    ClearPick();
    SetLockedCursor(kPickCursor);
    CSlotDragData payload;
    CHUDDragMessage drag(m_pBtnSplit, &payload);
    CHUDBoxOwner owner(this);
    // A drop inside the loop may ask (the amount, the discard) and the
    // window go.
    GetWindowManager()->RunModal(&drag);
    // PlaceSplitStack keeps the pick when it refuses a slot, and a failed PickStack keeps it too.
    // This call removes the held mark in those cases.
    if (owner.Exists())
        ClearPick();
    RestoreCursor();
}

// Answers whether the window under the cursor may take the drop. Acceptance is given by setting
// the flag, so each plain return is a refusal.
void PnlPackageBottom::OnSplitDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    const CHUDDragData* payload = drag->GetDragData();
    CHUDWindow* target = drag->GetTarget();
    if (!payload || payload->GetPayloadID() != bag_actions::kPayloadSlot || target == drag->GetSource())
        return;
    // Empty space is accepted, because a drop there is how a picked amount reaches
    // DropPickedAmount.
    if (!target) {
        drag->SetResultFlags(bag_actions::kDragAccepted, 1);
        return;
    }
    CHUDSlot* slot = AsSlot(target);
    if (slot && !IsSplitContainer(GetSlotContainer(slot))) {
        SystemPrompt("IDS_PACKAGE_PANELBOTTOM_INVALIAREA");
        return;
    }
    // Other windows and slots that cannot be dragged are refused. The prompt appears only while
    // placing, so moving over them during the pick stays quiet.
    if (!slot || !slot->CanDrag()) {
        if (m_nPickedContainer)
            SystemPrompt("IDS_PACKAGE_PANELBOTTOM_INVALIAREA");
        return;
    }
    // While picking, an empty slot is useless and is refused; while placing, an empty slot is a
    // valid goal.
    if (m_nPickedContainer || slot->GetObject())
        drag->SetResultFlags(bag_actions::kDragAccepted, 1);
}

// Serves both drops of the split: without a pick the drop chooses the stack, with one it places
// the amount.
void PnlPackageBottom::OnSplitDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    CHUDSlot* slot = AsSlot(drag->GetTarget());
    if (!m_nPickedContainer) {
        // The pick.
        const ItemImage* item = ItemInSlot(slot);
        // A single piece cannot be divided, so the whole mode ends here instead of waiting for
        // another try.
        if (!item || item->nStackCount <= 1) {
            GetWindowManager()->EndDrag();
            CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_PACKAGE_NONDEPARTABLE");
            return;
        }
        CHUDBoxOwner owner(this);
        const bool picked = PickStack(slot, *item);
        // The panel may be gone at this point, so only the window manager is used.
        if (!owner.Shown()) {
            GetWindowManager()->EndDrag();
            return;
        }
        // Cancelling the amount, or losing the slot while the box was open, ends the loop. The
        // caller of RunModal then clears the pick.
        if (picked && Picked()) {
            SetDragIcon(Picked());
            SetLockedCursor(kPlaceCursor);
        } else {
            GetWindowManager()->EndDrag();
        }
        drag->SetResultFlags(bag_actions::kDropHandled, 1);
        return;
    }
    // The placing.
    if (slot)
        PlaceSplitStack(slot);
    else
        DropPickedAmount();
    // No member is read after DropPickedAmount, whose box may have outlived the panel. The drop
    // counts as handled even when PlaceSplitStack refused the slot.
    drag->SetResultFlags(bag_actions::kDropHandled, 1);
}

void PnlPackageBottom::OnSplitLoopQuery(CHUDMessage* message)
{
    auto* finish = static_cast<CHUDNotifyMessage*>(message);
    // The first query after a pick lets the loop go on for the placing.
    if (finish->GetData() == kLoopQueryLeftPress && m_nPickedContainer) {
        // In RunSplitMode the flag is still false after the pick, so the first query answers 0 and
        // the loop goes on; the flag is now true and the next such query answers 1. BeginSplit
        // sets the flag beforehand and gets 1 at once.
        finish->SetFinishFlags(kLoopEnd, m_bLoopFlag ? 1 : 0);
        m_bLoopFlag = true;
        return;
    }
    // Any other query, or a left press with nothing picked, ends the loop.
    finish->SetFinishFlags(kLoopEnd, 1);
    RestoreCursor();
}

// On false the pick stays recorded with amount 0, and the caller has to call ClearPick if the
// panel still exists.
bool PnlPackageBottom::PickStack(CHUDSlot* slot, const ItemImage& item)
{
    // Everything needed later is copied before the box opens, because the item behind the
    // reference may change or vanish while the box is up.
    m_pPicked = slot;
    m_pPickedWatch = std::make_unique<CHUDSourceWatch>(slot);
    m_nPickedContainer = GetSlotContainer(slot);
    m_nPickedIndex = uint32_t(GetSlotIndex(slot));
    m_nPickedTemplate = item.nTemplateId;
    m_PickedKey = KeyOf(item);
    m_nAmount = 0;
    // The mark shows on the source slot until ClearPick takes it off again.
    slot->AddObjectState(kSlotStateHeld);
    int32_t amount = 0;
    CHUDBoxOwner owner(this);
    const int32_t answer =
        CHUDInputBoxNumber::Show(amount, GetHUDString("IDS_DLG_PACKAGE_DEPART_NUM"),
                                 GetHUDString("IDS_DLG_PACKAGE_DEPART_CONFIRM"), 1, int32_t(item.nStackCount));
    // This test precedes any use of members, since the panel may have been destroyed while the box
    // was open.
    if (!owner.Shown())
        return false;
    const ItemImage* still = FindPickedItem();
    // The amount is checked against the stack as it is now. If 15 of 20 were chosen and the stack
    // has shrunk to 10 meanwhile, the pick fails; the full count itself is allowed.
    if (answer != 1 || !still || still->nStackCount <= 1 || amount < 1 || uint32_t(amount) > still->nStackCount)
        return false;
    m_nAmount = uint32_t(amount);
    return true;
}

const ItemImage* PnlPackageBottom::FindPickedItem() const
{
    if (!m_nPickedContainer || !g_pItemDAO)
        return nullptr;
    const ItemImage* item = g_pItemDAO->GetItem(m_nPickedContainer, m_nPickedIndex);
    // Place, template and key must all agree. The count is not compared, so a stack that grew or
    // shrank is still found and callers check the amount themselves.
    return item && item->nTemplateId == m_nPickedTemplate && KeyOf(*item) == m_PickedKey ? item : nullptr;
}

// True means that the pick was used up, not that a move was sent. The refusals return before
// ClearPick, so the pick and its held mark survive them.
bool PnlPackageBottom::PlaceSplitStack(CHUDSlot* target)
{
    if (!m_nPickedContainer || !target)
        return false;
    const uint32_t container = GetSlotContainer(target);
    if (!IsSplitContainer(container))
        return false;
    const bool trading = g_pDlgP2PTrade && g_pDlgP2PTrade->IsVisible();
    if (!trading && IsActionBlocked(kActionMoveItem, false))
        return false;
    // A stack that went away or shrank below the amount meanwhile moves
    // nothing.
    const ItemImage* item = FindPickedItem();
    if (item && m_nAmount >= 1 && m_nAmount <= item->nStackCount)
        SendItemMove(m_nPickedContainer, m_nPickedIndex, container, uint32_t(GetSlotIndex(target)), m_nAmount);
    ClearPick();
    return true;
}

void PnlPackageBottom::DropPickedAmount()
{
    // Only an amount from the bag can be thrown away; one picked in the storage is just let go.
    if (m_nPickedContainer == kItemContainerBag) {
        // The icon is taken off the cursor before the question appears.
        GetWindowManager()->ClearDragData();
        CHUDBoxOwner owner(this);
        const int32_t answer = CHUDMessageBox::Show(GetHUDString("IDS_DISCARD_YESNO"), std::u16string(),
                                                    kHUDMessageBoxYes | kHUDMessageBoxNo);
        // A destroyed panel leaves no members to clear. A merely hidden one goes on without an
        // item, so nothing is dropped but the pick is still cleared.
        if (!owner.Exists())
            return;
        const ItemImage* item = owner.Shown() ? FindPickedItem() : nullptr;
        if (answer == kHUDMessageBoxYes && item && m_nAmount >= 1 && m_nAmount <= item->nStackCount) {
            if (g_pDlgP2PTrade && g_pDlgP2PTrade->IsVisible())
                SendItemDrop(m_nPickedContainer, m_nPickedIndex, m_nAmount);
            else
                DropItem(m_nPickedContainer, m_nPickedIndex, m_nAmount);
        }
    }
    ClearPick();
}

void PnlPackageBottom::ClearPick()
{
    // The held mark goes first, because Picked() needs both the pointer and the watch that are
    // reset below. A slot whose window has gone is skipped.
    if (CHUDSlot* picked = Picked())
        picked->RemoveObjectState(kSlotStateHeld);
    m_pPicked = nullptr;
    m_pPickedWatch.reset();
    // Container 0 is what the rest of the split reads as "nothing picked".
    m_nPickedContainer = m_nPickedIndex = m_nPickedTemplate = 0;
    m_PickedKey.clear();
    m_nAmount = 0;
    m_bLoopFlag = false;
}

void PnlPackageBottom::RefreshMoney()
{
    // The currency event is registered in the constructor and can arrive before OnInitPanel has
    // found the controls.
    if (!m_pRemain[0] || !g_pCurrencyManageSpec)
        return;
    if (const CharCurrencyBlock* money = g_pCurrencyManageSpec->GetCharCurrency()) {
        // The order matches ECoin, as the loop pairs amount and button by index.
        const uint64_t amounts[kCoinCount] = {money->nGold, money->nGoldTicket, money->nSilver, money->nSilverTicket};
        for (int32_t coin = 0; coin < kCoinCount; ++coin)
            m_pRemain[size_t(coin)]->SetCaption(FormatMoney(int64_t(amounts[coin]), false, 0));
    }
    // The first byte stands for the gold pair and the second for the silver pair, nonzero meaning
    // tickets: {1, 0} checks gold ticket and silver.
    if (const uint8_t* choice = g_pCurrencyManageSpec->GetCoinInfo()) {
        m_pRadio[choice[0] ? kGoldTicket : kGold]->SetCheck(1);
        m_pRadio[choice[1] ? kSilverTicket : kSilver]->SetCheck(1);
    }
}

void PnlPackageBottom::ApplyCoinChoice()
{
    if (!m_pRadio[0])
        return;
    // Only the ticket buttons are read; a pair with no ticket check counts as plain coin.
    const bool goldTicket = m_pRadio[kGoldTicket]->GetCheck() != 0;
    const bool silverTicket = m_pRadio[kSilverTicket]->GetCheck() != 0;
    const uint8_t* current = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCoinInfo() : nullptr;
    // Without a known current choice there is nothing to compare, so the prompts are left out but
    // the request still goes.
    if (current) {
        CSystemMessage* prompts = CSystemMessage::GetInstance();
        if (goldTicket != (current[0] != 0))
            prompts->ShowStringTableText(goldTicket ? "IDS_DLG_PACKAGE_USE_GTICKET" : "IDS_DLG_PACKAGE_USE_GOLD");
        if (silverTicket != (current[1] != 0))
            prompts->ShowStringTableText(silverTicket ? "IDS_DLG_PACKAGE_USE_STICKET" : "IDS_DLG_PACKAGE_USE_SILVER");
    }
    // The gold half goes first, then the silver half, each 1 for tickets and 0 for coin.
    CShellRequest(INLMSG_CURRENCY_SET_DEFAULT_CONSUME_COINTYPE)
        .U32(goldTicket ? 1u : 0u)
        .U32(silverTicket ? 1u : 0u)
        .ToServer();
}

uint32_t PnlPackageBottom::OnCurrency(uint32_t, IMessageReader*)
{
    // The message serves only as a signal; the amounts come from g_pCurrencyManageSpec and the
    // reader is not touched.
    RefreshMoney();
    return 1;
}

uint32_t PnlPackageBottom::OnPlayerLogout(uint32_t, IMessageReader*)
{
    // Ends a running rest so that it does not carry over past the logout with the button still
    // disabled.
    m_pTidyTimer->Stop();
    if (m_pBtnTidy)
        m_pBtnTidy->Enable(true);
    return 1;
}

uint32_t PnlPackageBottom::OnTidyResponse(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The first word is not used, but it has to be read to reach the result behind it. A result of
    // 0 starts no rest and leaves the button as it is.
    reader->ReadBits(32);
    if (reader->ReadBits(32) == 0)
        return 1;
    // From here the button is off until OnTidyRested runs after kTidyRestMs or a logout cuts the
    // rest short.
    m_pTidyTimer->Start(true);
    if (m_pBtnTidy)
        m_pBtnTidy->Enable(false);
    return 1;
}

void PnlPackageBottom::OnTidyRested(CTimer*)
{
    if (m_pBtnTidy)
        m_pBtnTidy->Enable(true);
}
