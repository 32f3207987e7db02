/*
 * Shows the bag as four slot panels under one window, with a bottom panel below them, and keeps
 * the slots in step with the item data. A bag index is the common key: OnInitPanel writes it into
 * the slot's tag, FindSlot turns it back into a slot, and the server messages, locks and marks go
 * through that lookup. Messages are registered in the constructor, before the panels exist, so the
 * code they reach has to cope with missing slots. m_nOpenSlots decides which slots are enabled and
 * where the open-slot button sits, and LayoutPanels moves that button along when pages fold. The
 * lock button runs a modal drag loop whose events return to this class.
 */
#include "DlgPackage.h"

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "CursorMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgItemAlteration.h"
#include "DlgItemPassword.h"
#include "DlgProperty.h"
#include "PanelPropertyEquipment.h"
#include "GuiTextFormats.h"
#include "HeldItem.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMessageBox.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvClientShell.h"
#include "KyvFormat.h"
#include "PanelShortcutFunc.h"
#include "kyvwin.h"
#include "PlayerStatus.h"
#include "PnlPackageBottom.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventCheckChange = 109;
constexpr int32_t kEventCheckChangeKey = 10;
constexpr int32_t kEventLeftPress = 7;
constexpr int32_t kEventDragQuery = 1;
constexpr int32_t kEventDrop = 2;
constexpr int32_t kEventLoopQuery = 3;
constexpr uint32_t kDragAccepted = 1;
constexpr uint32_t kDropHandled = 1;
constexpr uint32_t kLoopEnd = 2;
constexpr int32_t kSlotPayload = 101;
constexpr uint32_t kNoLockTargetMessage = 19300;
constexpr uint32_t kAutoFightStoppedMessage = 17501;
constexpr uint32_t kActionShowPackage = 308;
constexpr int32_t kShortcutFuncPackage = 3;
// The event id is derived from the field's offset in CHAR_DATA, so it follows the field when the
// structure changes. The level event below works the same way.
constexpr uint32_t kEventOpenSlotAttribute = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nOpenBagSlots));
constexpr uint32_t kEventLevelAttribute = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));
constexpr uint32_t kSwitchLockSet = 3;
constexpr uint32_t kSwitchLockCheck = 7;
constexpr const char* kGainMarkSprite = "hud\\Sprite\\ICONSpr\\GainEquipIconSpr.spr";
constexpr const char* kOpenSlotSprite = "HUD\\Sprite\\OpenSlots.spr";

// The slot panels: layout, first and last control id, slot count and the
// first bag index.
struct SlotPanelSetup {
    const char* layout;
    // lastId is inclusive: 30000 to 30029 are 30 controls. The index ranges must join without gaps
    // or overlaps, since FindSlot relies on firstIndex and the slot count alone.
    int32_t firstId, lastId, count, firstIndex;
};
constexpr SlotPanelSetup kSlotPanels[DlgPackage::kPanelCount] = {
    {"DlgPackage_PanelSlot1.xml", 30000, 30029, 30, 0},
    {"DlgPackage_PanelSlot2.xml", 40000, 40029, 30, 30},
    {"DlgPackage_PanelSlot3.xml", 50000, 50019, 20, 60},
    {"DlgPackage_PanelSlot4.xml", 60000, 60019, 20, 80},
};
// The panel being built reads its setup from here; the creation step sets
// it just before it creates that panel.
SlotPanelSetup g_CurrentSlotPanel = kSlotPanels[0];

const char* const kPageBoxNames[DlgPackage::kPanelCount] = {"DlgPackage_ChkPage1", "DlgPackage_ChkPage2",
                                                            "DlgPackage_ChkPage3", "DlgPackage_ChkPage4"};
// Member names for the failure log, in the same page order as the control names above.
const char* const kPageBoxMembers[DlgPackage::kPanelCount] = {
    "m_aCheckbox.m_pChkPage1", "m_aCheckbox.m_pChkPage2", "m_aCheckbox.m_pChkPage3", "m_aCheckbox.m_pChkPage4"};

// Without a client shell the player counts as alive.
bool PlayerIsDead()
{
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    return shell && shell->IsPlayerDead(false);
}

uint32_t ReadWord(IMessageReader* reader)
{
    return reader ? reader->ReadBits(32) : 0;
}

// Returns an empty list when there is no item store, so callers can loop without a null test. A
// loop body that runs therefore implies that g_pItemDAO exists.
const std::vector<ItemImage>& Bag()
{
    static const std::vector<ItemImage> kNone;
    return g_pItemDAO ? g_pItemDAO->GetContainer(kItemContainerBag) : kNone;
}

// The string behind the key has to take two texts in this order: the formatted amount, then the
// currency name.
std::u16string OpenSlotText(const char* key, const OpenSlotsCost& cost)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), FormatMoney(cost.iCost, false, 0).c_str(),
            GetCurrencyName(cost.iCoinType).c_str());
    return text;
}

} // namespace

// --- PnlPackageSlot -------------------------------------------------------------------

PnlPackageSlot::PnlPackageSlot(CHUDDialog* parent) : CHUDPanel(parent) {}

PnlPackageSlot::~PnlPackageSlot() = default;

// Binds the controls by consecutive ids and gives them consecutive bag indexes: in the second
// panel, control 40002 is the third slot and gets tag 32. One missing control empties the list and
// fails the panel, because a gap would shift the indexes FindSlot computes.
int PnlPackageSlot::OnInitPanel()
{
    const SlotPanelSetup setup = g_CurrentSlotPanel;
    m_nFirstIndex = setup.firstIndex;
    m_Slots.clear();
    for (int32_t i = 0; i < setup.count && setup.firstId + i <= setup.lastId; ++i) {
        auto* slot = dynamic_cast<CHUDSlot*>(FindChildByID(setup.firstId + i));
        if (!slot) {
            LogLoadControlFailed("m_vecSlots", "PnlPackageSlot", __LINE__);
            m_Slots.clear();
            return 0;
        }
        // The slot's place: the container in its window data, the index in
        // its tag.
        slot->SetWindowData(kItemContainerBag);
        slot->SetTag(setup.firstIndex + i);
        // The better-equipment mark, shown when the item beats what is worn.
        slot->SetSprite(kGainMarkSprite);
        slot->ShowSprite(false);
        m_Slots.push_back(slot);
    }
    return 1;
}

// --- DlgPackage ----------------------------------------------------------------------

DlgPackage::DlgPackage() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPackage, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgPackage::OnPlayerLogin));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgPackage::OnPlayerLogout));
    events->Register(INLMSG_ITEM_INSTANCE_UPDATE, NewDatalayerCallback(this, &DlgPackage::OnItemUpdate));
    // Trump and partner updates share the item handler, so their messages must also begin with a
    // container and an index.
    events->Register(INLMSG_TRUMP_INFO_UPDATE, NewDatalayerCallback(this, &DlgPackage::OnItemUpdate));
    events->Register(INLMSG_O2C_PARTNER_UPDATE4PACK, NewDatalayerCallback(this, &DlgPackage::OnItemUpdate));
    events->Register(INLMSG_ITEM_CONTAINER_UPDATE, NewDatalayerCallback(this, &DlgPackage::OnContainerUpdate));
    events->Register(INLMSG_ITEM_LOCK_INFO_UPDATE, NewDatalayerCallback(this, &DlgPackage::OnLockInfoUpdate));
    events->Register(INLMSG_S2C_ITEMCOOLING_UPDATE, NewDatalayerCallback(this, &DlgPackage::OnCooling));
    // These events can change whether the player may use an item, not which items the bag holds,
    // so they just recompute the usable states.
    for (uint32_t eventId : {uint32_t(INLMSG_SPELL_BOOKCHANGE), uint32_t(INLMSG_CHAR_RENOWN),
                             uint32_t(INLMSG_NOTIFY_TITLE_INFO), uint32_t(INLMSG_NOTIFY_TITLE_UPDATE),
                             kEventLevelAttribute})
        events->Register(eventId, NewDatalayerCallback(this, &DlgPackage::OnUsableChange));
    events->Register(INLMSG_SWAP_ITEM, NewDatalayerCallback(this, &DlgPackage::OnSwapItem));
    events->Register(INLMSG_NOTIFY_REWARD_ITEM_SPRITE, NewDatalayerCallback(this, &DlgPackage::OnRewardSprite));
    events->Register(INLMSG_SWITCH_LOCK_ITEM_RES, NewDatalayerCallback(this, &DlgPackage::OnSwitchLockResult));
    events->Register(kEventOpenSlotAttribute, NewDatalayerCallback(this, &DlgPackage::OnOpenSlotAttribute));
}

DlgPackage::~DlgPackage()
{
    if (g_pDlgPackage == this)
        g_pDlgPackage = nullptr;
    // The list must match the constructor's registrations, or a callback would outlive the window.
    // FindInstance is tested for null, as the Datalayer may already be gone at shutdown.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_S2C_PLAYER_LOGIN), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
              uint32_t(INLMSG_ITEM_INSTANCE_UPDATE), uint32_t(INLMSG_TRUMP_INFO_UPDATE),
              uint32_t(INLMSG_O2C_PARTNER_UPDATE4PACK), uint32_t(INLMSG_ITEM_CONTAINER_UPDATE),
              uint32_t(INLMSG_ITEM_LOCK_INFO_UPDATE), uint32_t(INLMSG_S2C_ITEMCOOLING_UPDATE),
              uint32_t(INLMSG_SPELL_BOOKCHANGE), uint32_t(INLMSG_CHAR_RENOWN), uint32_t(INLMSG_NOTIFY_TITLE_INFO),
              uint32_t(INLMSG_NOTIFY_TITLE_UPDATE), kEventLevelAttribute, uint32_t(INLMSG_SWAP_ITEM),
              uint32_t(INLMSG_NOTIFY_REWARD_ITEM_SPRITE), uint32_t(INLMSG_SWITCH_LOCK_ITEM_RES),
              kEventOpenSlotAttribute})
            events->Unregister(eventId, this);
}

int DlgPackage::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // LayoutPanels does nothing until the bottom panel and the first slot panel exist, so a call
    // that comes earlier is harmless to the order here.
    m_pBottom = LoadPanelUi<PnlPackageBottom>("DlgPackage_PanelBottom.xml", this);
    if (!m_pBottom)
        return 0;
    for (int32_t page = 0; page < kPanelCount; ++page) {
        g_CurrentSlotPanel = kSlotPanels[page];
        m_pPanels[page] = LoadPanelUi<PnlPackageSlot>(kSlotPanels[page].layout, this);
        if (!m_pPanels[page])
            return 0;
        for (CHUDSlot* slot : m_pPanels[page]->GetSlots())
            WireSlot(slot);
    }
    const HUD_RECT& first = m_pPanels[0]->GetRect();
    // The spacing is taken from the layout files: a first panel at y 40 with height 200 and a
    // second at y 245 give a gap of 5. It has to be measured before LayoutPanels moves the second
    // panel.
    m_nGap = m_pPanels[1]->GetRect().y - (first.y + first.height);
    return 1;
}

int DlgPackage::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_BtnClose"));
    for (int32_t page = 0; page < kPanelCount; ++page)
        m_pPageBoxes[page] = dynamic_cast<CHUDCheckBox*>(FindChildByName(kPageBoxNames[page]));
    m_pBtnOpenSlot = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_BtnOpenSlot"));
    m_pBtnLock = dynamic_cast<CHUDButton*>(FindChildByName("DlgPackage_BtnLock"));
    // Pairs the pointers with their names so that a missing control is logged with its own line.
    // The dialog needs the full set, and the first failure stops the setup before a handler is
    // attached.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pBtnHelp, "m_pBtnHelp", __LINE__},
                 {m_pBtnClose, "m_pBtnClose", __LINE__},
                 {m_pPageBoxes[0], kPageBoxMembers[0], __LINE__},
                 {m_pPageBoxes[1], kPageBoxMembers[1], __LINE__},
                 {m_pPageBoxes[2], kPageBoxMembers[2], __LINE__},
                 {m_pPageBoxes[3], kPageBoxMembers[3], __LINE__},
                 {m_pBtnOpenSlot, "m_pBtnOpenSlot", __LINE__},
                 {m_pBtnLock, "m_pBtnLock", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgPackage", bind.line);
            return 0;
        }
    m_pBtnHelp->AddEventHandler(this, kEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    for (int32_t page = 0; page < kPanelCount; ++page)
        for (int32_t eventId : {kEventCheckChange, kEventCheckChangeKey})
            m_pPageBoxes[page]->AddEventHandler(this, eventId, [this, page](CHUDMessage*) {
                // Page 1 cannot be folded.
                if (page == 0 && !m_pPageBoxes[0]->GetCheck())
                    m_pPageBoxes[0]->SetCheck(1);
                LayoutPanels();
            });
    m_pBtnOpenSlot->SetSprite(kOpenSlotSprite);
    m_pBtnOpenSlot->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { OpenNextSlot(); });
    m_pBtnLock->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { RunLockMode(); });
    m_pBtnLock->AddEventHandler(this, kEventDragQuery, [this](CHUDMessage* m) { OnLockDragQuery(m); });
    m_pBtnLock->AddEventHandler(this, kEventDrop, [this](CHUDMessage* m) { OnLockDrop(m); });
    m_pBtnLock->AddEventHandler(this, kEventLoopQuery, [this](CHUDMessage* m) { OnLockLoopQuery(m); });
    LayoutPanels();
    return 1;
}

void DlgPackage::WireSlot(CHUDSlot* slot)
{
    slot->AddEventHandler(this, kSlotEventRightClick, [this, slot](CHUDMessage*) {
        // The action may ask (the bind question) or run a drag loop: the
        // window may be made anew and another item take the slot meanwhile.
        const int32_t index = slot->GetTag();
        // Remembers which item is there before the action runs. An empty slot or a negative tag
        // gives an empty record.
        const CHeldItem held =
            slot->GetObject() && index >= 0 ? CHeldItem::At(kItemContainerBag, uint32_t(index)) : CHeldItem();
        CHUDBoxOwner owner(this);
        OnBagSlotAction(slot, false);
        // If the window was closed or replaced during the action, the follow-up is dropped.
        if (!owner.Shown())
            return;
        // The item is looked up again, since the action may have used it up or moved it; a pointer
        // taken before the action could be stale.
        const ItemImage* item = held.Find();
        if (!item)
            return;
        // Handling an item by hand that auto fight also uses turns auto fight off and tells the
        // player.
        if (g_pDlgProperty && g_pDlgProperty->IsAutoFighting() && g_pDlgProperty->UsesAutoFightItem(item->nTemplateId)) {
            g_pDlgProperty->SetAutoFight(false);
            CSystemMessage::GetInstance()->ShowById(kAutoFightStoppedMessage);
        }
        g_pItemDAO->RemoveRewardSprite(item->nTemplateId);
    });
    // Dragged somewhere: the window under the pointer decides.
    slot->AddEventHandler(this, kEventDragQuery,
                          [](CHUDMessage* message) { OnBagSlotDragQuery(static_cast<CHUDDragMessage*>(message)); });
    slot->AddEventHandler(this, kEventDrop,
                          [](CHUDMessage* message) { OnBagSlotDrop(static_cast<CHUDDragMessage*>(message)); });
    // Pressing the item counts as having seen it, so its reward mark is removed. The mark is kept
    // per template, so other stacks of that item lose it too.
    slot->AddEventHandler(this, kEventLeftPress, [slot](CHUDMessage*) {
        const ItemImage* item =
            g_pItemDAO ? g_pItemDAO->GetItem(kItemContainerBag, uint32_t(slot->GetTag())) : nullptr;
        if (item && slot->GetObject())
            g_pItemDAO->RemoveRewardSprite(item->nTemplateId);
    });
    // The click is marked handled when the bottom panel takes up the stack split, and is otherwise
    // left unmarked.
    slot->AddEventHandler(this, kSlotEventShiftClick, [this, slot](CHUDMessage* message) {
        if (m_pBottom && m_pBottom->BeginSplit(slot))
            static_cast<CHUDSlotClickMessage*>(message)->m_Handled = 1;
    });
}

void DlgPackage::Show(bool show)
{
    // The block is tested just on the way from hidden to visible. Hiding, or showing a window that
    // is already open, goes through even while the action is blocked.
    if (show && !IsVisible() && IsActionBlocked(kActionShowPackage, true))
        return;
    CHUDDialog::Show(show);
}

void DlgPackage::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == VK_ESCAPE) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgPackage::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncPackage, true);
}

void DlgPackage::OnHide()
{
    CHUDDialog::OnHide();
    // A property window opened as the bag's companion closes together with it.
    if (g_pDlgProperty && g_pDlgProperty->m_bCompanion)
        g_pDlgProperty->Show(false);
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutFuncPackage, false);
}

PnlPackageSlot* DlgPackage::GetSlotPanel(int32_t page) const
{
    return page >= 0 && page < kPanelCount ? m_pPanels[page] : nullptr;
}

CHUDCheckBox* DlgPackage::GetPageBox(int32_t page) const
{
    return page >= 0 && page < kPanelCount ? m_pPageBoxes[page] : nullptr;
}

// Subtracts each panel's first index until the rest fits: index 65 gives 65, then 35, both past 30
// slots, then 5 in the third panel, its sixth slot. Negative or too large indexes, and panels not
// built yet, end in null, which callers must expect.
CHUDSlot* DlgPackage::FindSlot(int32_t index) const
{
    for (const PnlPackageSlot* panel : m_pPanels) {
        if (!panel)
            continue;
        // Wide: the index comes from the server, any 32-bit value.
        const int64_t at = int64_t(index) - panel->GetFirstIndex();
        if (at >= 0 && at < int64_t(panel->GetSlots().size()))
            return panel->GetSlots()[size_t(at)];
    }
    return nullptr;
}

// Marks the slot as held by another dialog: it can no longer be dragged and shows the held state.
// UnlockItem must undo both.
void DlgPackage::LockItem(int32_t index)
{
    if (CHUDSlot* slot = FindSlot(index)) {
        slot->SetDragEnable(false);
        slot->AddObjectState(kSlotStateHeld);
    }
}

void DlgPackage::UnlockItem(int32_t index)
{
    if (CHUDSlot* slot = FindSlot(index)) {
        slot->SetDragEnable(true);
        slot->RemoveObjectState(kSlotStateHeld);
    }
}

// Locks the matching stacks found in the bag at this moment; a stack that arrives later is not
// covered. Template 0 is refused.
void DlgPackage::LockItemsByTemplate(uint32_t templateId)
{
    if (templateId == 0)
        return;
    const std::vector<ItemImage>& bag = Bag();
    for (size_t i = 0; i < bag.size(); ++i)
        if (CItemDAO::IsValidItem(bag[i]) && bag[i].nTemplateId == templateId)
            LockItem(int32_t(i));
}

// Works on the present bag contents, so a slot whose item has changed since the lock is not found
// here and needs UnlockItem with its index.
void DlgPackage::UnlockItemsByTemplate(uint32_t templateId)
{
    if (templateId == 0)
        return;
    const std::vector<ItemImage>& bag = Bag();
    for (size_t i = 0; i < bag.size(); ++i)
        if (CItemDAO::IsValidItem(bag[i]) && bag[i].nTemplateId == templateId)
            UnlockItem(int32_t(i));
}

// The drag flag is the test, not the held state, so slots disabled by SetSlotsDragEnable or
// OnLockInfoUpdate count as locked too.
bool DlgPackage::IsItemSlotLocked(int32_t index) const
{
    const CHUDSlot* slot = FindSlot(index);
    return slot && !slot->CanDrag();
}

void DlgPackage::SetSlotsDragEnable(bool enable)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (CHUDSlot* slot = FindSlot(i))
            slot->SetDragEnable(enable);
}

void DlgPackage::ShowGainEquipMark(int32_t index, bool show)
{
    if (CHUDSlot* slot = FindSlot(index))
        slot->ShowSprite(show);
}

void DlgPackage::ShowAllGainEquipMarks(bool show)
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        ShowGainEquipMark(i, show);
}

bool DlgPackage::IsGainEquipMarkShown(int32_t index) const
{
    const CHUDSlot* slot = FindSlot(index);
    return slot && slot->GetSprite() && slot->GetSprite()->IsVisible();
}

// Runs the same action as a right click, but with true as the second argument. Returns 1 once the
// action was run and 0 when the item is null, not in the bag or without a slot. The item pointer
// is not read after the action, which may change the bag.
int32_t DlgPackage::UseItemEntry(const ItemImage* item)
{
    if (!item || item->byContainer != kItemContainerBag)
        return 0;
    CHUDSlot* slot = FindSlot(item->bySlot);
    if (!slot)
        return 0;
    OnBagSlotAction(slot, true);
    return 1;
}

// Clamps the count to 0 up to kSlotCount. With 35 open slots, indexes 0 to 34 are enabled, and
// index 35 becomes the one the open-slot button offers.
void DlgPackage::SetOpenSlotCount(int32_t count)
{
    m_nOpenSlots = count < 0 ? 0 : count > kSlotCount ? kSlotCount : count;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (CHUDSlot* slot = FindSlot(i))
            slot->Enable(i < m_nOpenSlots);
    UpdateOpenSlotButton();
}

// Sends one request per closed slot in rising order, without asking about the price. m_nOpenSlots
// is not touched here; it changes when the server's update reaches SetOpenSlotCount.
void DlgPackage::OpenAllSlots()
{
    for (int32_t index = m_nOpenSlots; index < kSlotCount; ++index)
        CShellRequest(INLMSG_REQUEST_OPENSLOT).U32(kItemContainerBag).U32(uint32_t(index)).ToServer();
}

// Stacks the checked pages below the first one and fits the window to them. With the first panel
// at y 40, height 200 and gap 5, a shown second page of height 200 goes to 245; with the other
// pages folded, the bottom panel goes to 450, and if it is 30 high the window becomes 480 high.
void DlgPackage::LayoutPanels()
{
    if (!m_pPanels[0] || !m_pBottom)
        return;
    const HUD_RECT& first = m_pPanels[0]->GetRect();
    int32_t top = first.y + first.height + m_nGap;
    for (int32_t page = 1; page < kPanelCount; ++page) {
        PnlPackageSlot* panel = m_pPanels[page];
        if (m_pPageBoxes[page] && m_pPageBoxes[page]->GetCheck()) {
            panel->Show(true);
            panel->SetPos(HUD_POSITION(first.x, top));
            top += panel->GetRect().height + m_nGap;
        } else {
            panel->Show(false);
        }
    }
    m_pBottom->SetPos(HUD_POSITION(m_pBottom->GetRect().x, top));
    top += m_pBottom->GetRect().height;
    SetSize(HUD_SIZE(GetRect().width, top));
    // The button lies over a slot that may just have moved or been folded away, so it is placed
    // again last.
    UpdateOpenSlotButton();
}

void DlgPackage::UpdateOpenSlotButton()
{
    if (!m_pBtnOpenSlot)
        return;
    m_pFirstClosed = nullptr;
    if (m_nOpenSlots > kSlotCount - 1) {
        m_pBtnOpenSlot->Show(false);
        return;
    }
    // Slots are counted from 0, so the number of open slots is also the index of the first closed
    // one.
    CHUDSlot* slot = FindSlot(m_nOpenSlots);
    CHUDWindow* panel = slot ? slot->GetParent() : nullptr;
    m_pFirstClosed = slot;
    // On a folded page the button has no visible slot to cover and is hidden until LayoutPanels
    // shows that page.
    if (!slot || !panel || !panel->IsVisible()) {
        m_pBtnOpenSlot->Show(false);
        return;
    }
    const HUD_POSITION at = slot->GetPos();
    const HUD_POSITION origin = panel->GetPos();
    // The slot's position is relative to its panel, so the panel's position is added to place the
    // button in the dialog.
    m_pBtnOpenSlot->SetPos(HUD_POSITION(at.x + origin.x, at.y + origin.y));
    m_pBtnOpenSlot->Show(true);
    const OpenSlotsCost* cost =
        g_pDataTemplate ? g_pDataTemplate->GetOpenSlotsCost(int32_t(kItemContainerBag), m_nOpenSlots) : nullptr;
    if (!cost)
        return;
    m_pBtnOpenSlot->SetTipsText(cost->iCost == 0 ? GetHUDString("IDS_DLG_PACKAGE_OPENSLOTFREE_TIPS")
                                                 : OpenSlotText("IDS_DLG_PACKAGE_OPENSLOTCOST_TIPS", *cost),
                                true);
}

void DlgPackage::OpenNextSlot()
{
    if (!m_pFirstClosed)
        return;
    // The index is copied before the question is asked. The message box is modal and the window
    // may be gone when it returns, so nothing after it reads a member.
    const int32_t index = m_pFirstClosed->GetTag();
    const OpenSlotsCost* cost =
        g_pDataTemplate ? g_pDataTemplate->GetOpenSlotsCost(int32_t(kItemContainerBag), index) : nullptr;
    std::u16string text = GetHUDString("IDS_DLG_PACKAGE_OPENSLOTFREE");
    if (cost && cost->iCost != 0)
        text = OpenSlotText("IDS_DLG_PACKAGE_OPENSLOTCOST", *cost);
    if (CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxOK)
        CShellRequest(INLMSG_REQUEST_OPENSLOT).U32(kItemContainerBag).U32(uint32_t(index)).ToServer();
}

// Runs the whole lock mode inside one call: RunModal blocks while the lock button, as the drag's
// source, gets the query, drop and loop events. The payload and the drag message live on this
// stack frame and must not be kept by a handler.
void DlgPackage::RunLockMode()
{
    if (PlayerIsDead() || !m_pBtnLock)
        return;
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->SetCursor(kLockCursor);
    cursors->Lock();
    // The mode is kept beside the cursor: a machine without the cursor
    // file still locks items.
    m_bLockMode = true;
    CSlotDragData payload;
    CHUDDragMessage drag(m_pBtnLock, &payload);
    // A drop inside the loop may ask (the item password) and the window go.
    CHUDBoxOwner owner(this);
    GetWindowManager()->RunModal(&drag);
    // The flag is a member, so it is cleared only if the window outlived the loop. The cursor does
    // not belong to the window and is restored either way.
    if (owner.Exists())
        m_bLockMode = false;
    cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
}

void DlgPackage::OnLockDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    const CHUDDragData* payload = drag->GetDragData();
    // Answers for this mode's own drag alone; other drags that reach the button are left without a
    // result.
    if (!m_bLockMode || !payload || payload->GetPayloadID() != kSlotPayload)
        return;
    CHUDWindow* target = drag->GetTarget();
    if (target == drag->GetSource())
        return;
    // A release over no window is accepted as well. OnLockDrop then finds no item, sends nothing
    // and restores the cursor.
    if (!target) {
        drag->SetResultFlags(kDragAccepted, 1);
        return;
    }
    auto* slot = target->GetType() == kHUDTypeSlot ? static_cast<CHUDSlot*>(target) : nullptr;
    // A slot's window data holds its container id, which tells bag, equipment and storage slots
    // from those of other dialogs.
    const uint32_t container = slot ? slot->GetWindowData() : 0;
    if (slot && slot->CanDrag() &&
        (container == kItemContainerEquip || container == kItemContainerBag || container == kItemContainerStorage)) {
        // An empty slot of a fitting container is passed over silently; the message below is for
        // targets that cannot be locked at all.
        if (slot->GetObject())
            drag->SetResultFlags(kDragAccepted, 1);
        return;
    }
    CSystemMessage::GetInstance()->ShowById(kNoLockTargetMessage);
}

void DlgPackage::OnLockDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    if (!m_bLockMode)
        return;
    if (PlayerIsDead())
        return;
    CHUDWindow* target = drag->GetTarget();
    auto* slot = target && target->GetType() == kHUDTypeSlot ? static_cast<CHUDSlot*>(target) : nullptr;
    // The item is read from the store by the slot's container and tag, so the request names what
    // is there now. Slots without a valid place give null.
    const ItemImage* item =
        slot && g_pItemDAO && slot->GetTag() >= 0
            ? g_pItemDAO->GetItem(slot->GetWindowData(), uint32_t(slot->GetTag()))
            : nullptr;
    if (item) {
        // The password dialog learns the item before the request goes out, so it is prepared when
        // the answer makes OnSwitchLockResult open it.
        if (g_pDlgItemPassword)
            g_pDlgItemPassword->SetWaitingItem(item->nTemplateId, slot->GetWindowData(), slot->GetTag());
        CShellRequest(INLMSG_SWITCH_LOCK_ITEM_REQ)
            .U32(slot->GetWindowData())
            .U32(uint32_t(slot->GetTag()))
            .ToServer();
    }
    cursors->Unlock();
    cursors->SetDefaultCursor();
    drag->SetResultFlags(kDropHandled, 1);
}

void DlgPackage::OnLockLoopQuery(CHUDMessage* message)
{
    // Asks the loop to end, so the mode does not go on to a further item without a new press of
    // the button.
    static_cast<CHUDNotifyMessage*>(message)->SetFinishFlags(kLoopEnd, 1);
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
}

// Goes over the full range of slots, not just the entries the bag has, so slots past the end of
// the bag are updated too.
void DlgPackage::RefreshAllSlots()
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        UpdateItemSlot(FindSlot(i), kItemContainerBag, uint32_t(i));
}

void DlgPackage::RefreshUsableStates()
{
    const std::vector<ItemImage>& bag = Bag();
    for (size_t i = 0; i < bag.size() && i < size_t(kSlotCount); ++i)
        if (CItemDAO::IsValidItem(bag[i]))
            UpdateSlotUsableState(FindSlot(int32_t(i)), &bag[i]);
}

// A mark belongs to the slot's object and not to the slot, so an empty slot has none to set. The
// reward is stored per template, so stacks of the same item are marked together.
void DlgPackage::RefreshRewardMarks()
{
    const std::vector<ItemImage>& bag = Bag();
    for (size_t i = 0; i < bag.size() && i < size_t(kSlotCount); ++i) {
        const CHUDSlot* slot = FindSlot(int32_t(i));
        CSlotObject* object = slot ? slot->GetObject() : nullptr;
        CHUDSprite* mark = object && object->GetKind() == kSlotItem ? object->GetExtraSprite() : nullptr;
        if (!mark)
            continue;
        const bool shown = CItemDAO::IsValidItem(bag[i]) && g_pItemDAO->HasRewardSprite(bag[i].nTemplateId);
        // Restarted before it is shown, so the animation begins at its first frame; a mark that
        // was already visible starts over as well.
        if (shown)
            mark->Restart();
        mark->Show(shown);
    }
}

// Sets the cooldown sweep from the item store. With a total of 10 and 4 elapsed, the sweep is
// given a play time of 10 and starts 4 in, leaving 6. The cooldown is looked up by template, so
// equal items sweep alike.
void DlgPackage::RefreshCooldowns()
{
    const std::vector<ItemImage>& bag = Bag();
    for (size_t i = 0; i < bag.size() && i < size_t(kSlotCount); ++i) {
        const CHUDSlot* slot = FindSlot(int32_t(i));
        CSlotObject* object = slot ? slot->GetObject() : nullptr;
        CHUDSprite* sweep = object && object->GetKind() == kSlotItem ? object->GetMarkSprite() : nullptr;
        if (!sweep)
            continue;
        float total = 0.0f, elapsed = 0.0f;
        if (CItemDAO::IsValidItem(bag[i]) && g_pItemDAO->GetItemCooldown(&total, &elapsed, bag[i].nTemplateId)) {
            sweep->SetPlayTime(total);
            sweep->SetElapsedOffset(elapsed);
            sweep->Restart();
            sweep->Show(true);
        } else {
            sweep->Show(false);
        }
    }
}

// A login starts with the pages unfolded and the window closed. The layout is called directly, so
// it does not depend on SetCheck raising a change event.
uint32_t DlgPackage::OnPlayerLogin(uint32_t, IMessageReader*)
{
    for (CHUDCheckBox* box : m_pPageBoxes)
        if (box)
            box->SetCheck(1);
    LayoutPanels();
    Show(false);
    return 1;
}

uint32_t DlgPackage::OnPlayerLogout(uint32_t, IMessageReader*)
{
    // Locks, held states and equipment marks belong to the character who leaves, and are cleared
    // so that the next login does not inherit them.
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (CHUDSlot* slot = FindSlot(i)) {
            slot->SetDragEnable(true);
            slot->RemoveObjectState(kSlotStateHeld | kSlotStateLocked);
        }
    ShowAllGainEquipMarks(false);
    return 1;
}

uint32_t DlgPackage::OnItemUpdate(uint32_t, IMessageReader* reader)
{
    // The words are read in message order, container first. An index outside the panels finds no
    // slot.
    const uint32_t container = ReadWord(reader);
    const uint32_t index = ReadWord(reader);
    if (container != kItemContainerBag)
        return 1;
    UpdateItemSlot(FindSlot(int32_t(index)), kItemContainerBag, index);
    RefreshRewardMarks();
    return 1;
}

uint32_t DlgPackage::OnContainerUpdate(uint32_t, IMessageReader* reader)
{
    if (ReadWord(reader) != kItemContainerBag)
        return 1;
    RefreshAllSlots();
    // The size of the bag container is the number of open slots, so a container of 35 entries
    // opens 35 slots.
    SetOpenSlotCount(int32_t(Bag().size()));
    RefreshRewardMarks();
    return 1;
}

// Reads the lock state of the bag anew and sets both the locked look and the drag flag from it, so
// a slot that is no longer locked can be dragged again.
uint32_t DlgPackage::OnLockInfoUpdate(uint32_t, IMessageReader* reader)
{
    if (ReadWord(reader) != kItemContainerBag || !g_pItemDAO)
        return 1;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        CHUDSlot* slot = FindSlot(i);
        if (!slot)
            continue;
        const bool locked = g_pItemDAO->IsSlotLocked(kItemContainerBag, uint32_t(i));
        if (locked)
            slot->AddObjectState(kSlotStateLocked);
        else
            slot->RemoveObjectState(kSlotStateLocked);
        slot->SetDragEnable(!locked);
    }
    return 1;
}

uint32_t DlgPackage::OnCooling(uint32_t, IMessageReader*)
{
    RefreshCooldowns();
    return 1;
}

uint32_t DlgPackage::OnUsableChange(uint32_t, IMessageReader*)
{
    RefreshUsableStates();
    return 1;
}

uint32_t DlgPackage::OnSwapItem(uint32_t, IMessageReader* reader)
{
    const uint32_t first = ReadWord(reader);
    // The second word is not used but must be read, or the container and index after it would be
    // taken from the wrong place.
    ReadWord(reader);
    const uint32_t container = ReadWord(reader);
    const uint32_t index = ReadWord(reader);
    CHUDSlot* slot = FindSlot(int32_t(index));
    if (first != 1 || container != kItemContainerBag || !slot)
        return 1;
    // A move waiting in the equipment panel continues with the slot that was swapped, and just
    // while both that panel and the alteration dialog are on screen.
    if ((g_pDlgItemAlteration && g_pDlgItemAlteration->IsVisible()) && g_pPanelPropertyEquipment && g_pPanelPropertyEquipment->IsVisible())
        g_pPanelPropertyEquipment->ContinuePendingMove(slot);
    return 1;
}

uint32_t DlgPackage::OnRewardSprite(uint32_t, IMessageReader*)
{
    RefreshRewardMarks();
    return 1;
}

// Two result codes open the password dialog, one to set a password and one to enter it; other
// results change nothing here.
uint32_t DlgPackage::OnSwitchLockResult(uint32_t, IMessageReader* reader)
{
    const uint32_t result = ReadWord(reader);
    if (!g_pDlgItemPassword)
        return 1;
    if (result == kSwitchLockSet)
        g_pDlgItemPassword->Show(DlgItemPassword::kModeSet);
    else if (result == kSwitchLockCheck)
        g_pDlgItemPassword->Show(DlgItemPassword::kModeCheck);
    return 1;
}

// The message is just the signal; the count comes from the player's character data. Without a
// player the present count stays.
uint32_t DlgPackage::OnOpenSlotAttribute(uint32_t, IMessageReader*)
{
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (player)
        SetOpenSlotCount(int32_t(player->nOpenBagSlots));
    return 1;
}
