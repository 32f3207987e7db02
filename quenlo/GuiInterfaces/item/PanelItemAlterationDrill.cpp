/*
 * Drives the drilling of the next hole in a bag item. SetItem locks the item's bag slot, redraws
 * holes, tool and fee, and leaves the button enabled only when all three refreshes return true.
 * Drill sends just the bag slot index; the result events then read the item again from that slot
 * and pass it back through SetItem, so the panel shows what the item store holds. OnInitPanel has
 * to succeed first, since SetItem and Clear do nothing until m_bLoaded is set.
 */
#include "PanelItemAlterationDrill.h"
#include "DlgDirectMall.h"

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DirectMallPanels.h"
#include "DlgItemAlteration.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kDrillEventClick = 107;
constexpr uint32_t kDrillBag = 2;
constexpr int32_t kDrillHeld = 1;
constexpr uint32_t kDrillFlagBound = 0x2;
constexpr int32_t kDrillHoleSlotId = 30100;
constexpr int32_t kDrillHoleLabelId = 30200;

const ItemTemplate* DrillTemplate(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// The cost record of the next hole: the template's punch id plus the holes
// already opened.
const ItemAlterationTemplate* DrillCost(const ItemImage& item, const ItemTemplate& itemTemplate)
{
    if (!g_pDataTemplate)
        return nullptr;
    // A punch id of 500 with two holes opened reads record 502, so the records of one item need
    // consecutive ids.
    return g_pDataTemplate->GetItemAlterationTemplate(itemTemplate.nPunchId + item.nHoles);
}

// An unknown template id empties the slot instead of leaving the former object, and the held state
// is added only when there is an object to carry it.
void ShowTemplateIn(CHUDSlot* slot, uint32_t templateId, bool held)
{
    const ItemTemplate* stone = DrillTemplate(templateId);
    slot->SetObject(stone ? CreateItemTemplateSlotObject(stone) : nullptr);
    if (held && slot->GetObject())
        slot->AddObjectState(kDrillHeld);
}

// The side panel of recommended goods docked to this tab, when there is one.
DlgDirectMall* DrillMallPanel(CHUDWindow* panel)
{
    return g_pDirectMallPanels ? g_pDirectMallPanels->FindPanel(panel->GetWindowName().c_str()) : nullptr;
}

} // namespace

PanelItemAlterationDrill::PanelItemAlterationDrill(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_ITEM_ALTERATION_DRILL_OK, NewDatalayerCallback(this, &PanelItemAlterationDrill::OnDrillOk));
    events->Register(INLMSG_ITEM_ALTERATION_DRILL_FAILED,
                     NewDatalayerCallback(this, &PanelItemAlterationDrill::OnDrillFailed));
    // One handler serves all three, since each can change the item, the tool count or what the
    // player can pay. The destructor has to list the same events, or a callback would outlive the
    // panel.
    for (uint32_t eventId : {uint32_t(INLMSG_ITEM_INSTANCE_UPDATE), uint32_t(INLMSG_ITEM_CONTAINER_UPDATE),
                             uint32_t(INLMSG_CURRENCY_NOTIFY)})
        events->Register(eventId, NewDatalayerCallback(this, &PanelItemAlterationDrill::OnItemsChanged));
}

PanelItemAlterationDrill::~PanelItemAlterationDrill()
{
    // FindInstance can come back null, and then there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_ITEM_ALTERATION_DRILL_OK), uint32_t(INLMSG_ITEM_ALTERATION_DRILL_FAILED),
              uint32_t(INLMSG_ITEM_INSTANCE_UPDATE), uint32_t(INLMSG_ITEM_CONTAINER_UPDATE),
              uint32_t(INLMSG_CURRENCY_NOTIFY)})
            events->Unregister(eventId, this);
}

int PanelItemAlterationDrill::OnInitPanel()
{
    m_pSlotItem = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_PanelDrill_SlotItem"));
    m_pSlotTool = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_PanelDrill_SlotTool"));
    m_pBtnDrill = dynamic_cast<CHUDButton*>(FindChildByName("DlgItemAlteration_PanelDrill_BtnDrill"));
    m_pLblPay = dynamic_cast<CHUDLabel*>(FindChildByName("DlgItemAlteration_PanelDrill_LblPay"));
    // dynamic_cast gives null for a missing control and for one of another class, so this check
    // catches both. Each row carries its own line number, which lets the log tell the controls
    // apart.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pSlotItem, "m_pSlotItem", __LINE__},
                 {m_pSlotTool, "m_pSlotTool", __LINE__},
                 {m_pBtnDrill, "m_pBtnDrill", __LINE__},
                 {m_pLblPay, "m_pLblPay", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PanelItemAlterationDrill", bind.line);
            return 0;
        }
    // Hole rows are found by id, not by name: row 2 needs the slot 30102 and the label 30202.
    for (int32_t i = 0; i < kHoleCount; ++i) {
        m_pSlotHold[i] = dynamic_cast<CHUDSlot*>(FindChildByID(kDrillHoleSlotId + i));
        if (!m_pSlotHold[i]) {
            LogLoadControlFailed("m_pSlotHold[i]", "PanelItemAlterationDrill", __LINE__);
            return 0;
        }
        m_pLblHold[i] = dynamic_cast<CHUDLabel*>(FindChildByID(kDrillHoleLabelId + i));
        if (!m_pLblHold[i]) {
            LogLoadControlFailed("m_pLblHold[i]", "PanelItemAlterationDrill", __LINE__);
            return 0;
        }
        m_pSlotHold[i]->SetDragEnable(false);
    }
    SetAlterationDrop(m_pSlotItem, ITEMALTERATION_DROP_DRILL_ITEM, 0);
    m_pSlotItem->SetDragEnable(false);
    m_pSlotItem->SetDefaultTips(GetHUDString("IDS_DLG_ITEMALTERATION_DRILL_ITEMTIPS"), true);
    m_pSlotItem->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { Clear(); });
    m_pSlotTool->SetDragEnable(false);
    m_pSlotTool->SetDefaultTips(GetHUDString("IDS_DLG_ITEMALTERATION_DRILL_TOOLTIPS"), true);
    m_pBtnDrill->AddEventHandler(this, kDrillEventClick, [this](CHUDMessage*) { Drill(); });
    // Set last, once every control is found, so the methods that test it can use the pointers
    // without checking them.
    m_bLoaded = true;
    return 1;
}

void PanelItemAlterationDrill::Show(bool show)
{
    CHUDPanel::Show(show);
    // A hidden tab must not keep bag slots locked. Clear returns at once when the panel never
    // loaded.
    if (!show)
        Clear();
}

void PanelItemAlterationDrill::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    if (m_pLblPay)
        m_pLblPay->SetCaption(std::u16string());
}

// The tests run in order and the first that fails picks the one prompt shown. A null item or an
// unknown template is refused without a prompt. With 2 of 3 holes opened the item passes, with 3
// of 3 it is refused.
bool PanelItemAlterationDrill::CheckItem(const ItemImage* item, bool bagRequired)
{
    const ItemTemplate* itemTemplate = item ? DrillTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    const char* refusal = nullptr;
    if (itemTemplate->nPunchId == 0)
        refusal = "IDS_DLG_ITEMALTERATION_DRILL_CANNOTDRILL";
    else if (item->nLifetime != 0)
        refusal = "IDS_DLG_ITEMALTERATION_DRILL_LIFETIMEITEM";
    else if (bagRequired && item->byContainer != kDrillBag)
        refusal = "IDS_DLG_ITEMALTERATION_DRILL_NOTINPACK";
    else if (int64_t(item->nHoles) < int64_t(itemTemplate->iMaxHole))
        return true;
    else
        refusal = "IDS_DLG_ITEMALTERATION_DRILL_CANNOTOPEN";
    ShowAlterationPrompt(refusal);
    return false;
}

void PanelItemAlterationDrill::SetItem(const ItemImage* item)
{
    if (!m_bLoaded)
        return;
    if (!item) {
        m_pSlotItem->SetObject(nullptr);
        return;
    }
    // The old locks go before the new one is taken. On a refresh the item is usually in the same
    // slot, and unlocking afterwards would leave it free while it sits here.
    UnlockAlterationBagSlot(m_nItemIndex);
    UnlockAlterationTemplate(m_nToolTemplate);
    m_pSlotItem->SetObject(CreateItemSlotObject(item, 1));
    m_nItemIndex = item->bySlot;
    LockAlterationBagSlot(m_nItemIndex);
    m_pBtnDrill->Enable(true);
    // The three results are stored before they are tested, so every part is redrawn even when an
    // earlier one fails. Joining the calls with && would skip the later ones and leave their old
    // contents on view.
    const bool holes = RefreshHoles(item);
    const bool tool = RefreshTool(item);
    const bool fee = RefreshFee(item);
    if (!holes || !tool || !fee)
        m_pBtnDrill->Enable(false);
}

// Returns whether a closed hole is left to drill. A null item or unknown template hides all rows,
// which is how Clear uses it.
bool PanelItemAlterationDrill::RefreshHoles(const ItemImage* item)
{
    const ItemTemplate* itemTemplate = item ? DrillTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate) {
        for (int32_t i = 0; i < kHoleCount; ++i) {
            m_pSlotHold[i]->SetObject(nullptr);
            m_pSlotHold[i]->Show(false);
            m_pLblHold[i]->Show(false);
        }
        return false;
    }
    // Widened to 64 bits so that the counts compare by value, whatever the signedness of the
    // fields.
    const int64_t opened = item->nHoles;
    const int64_t most = itemTemplate->iMaxHole;
    // With a maximum of 3 and one hole opened, row 0 shows as open, row 1 shows the success rate
    // of the next drilling, row 2 shows as closed and row 3 is hidden.
    for (int32_t i = 0; i < kHoleCount; ++i) {
        CHUDSlot* slot = m_pSlotHold[i];
        CHUDLabel* label = m_pLblHold[i];
        slot->SetObject(nullptr);
        if (i >= most) {
            slot->Show(false);
            label->Show(false);
            continue;
        }
        slot->Show(true);
        label->Show(true);
        // A stone is tested before the hole count, so a row that holds one is shown as open in any
        // case.
        if (item->dwStones[i] != 0) {
            ShowTemplateIn(slot, item->dwStones[i], false);
            slot->Enable(true);
            label->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_LABEL_OPENING"));
        } else if (i < opened) {
            slot->Enable(true);
            slot->SetDefaultTips(GetHUDString("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), true);
            label->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_LABEL_OPENING"));
        } else if (i == opened) {
            slot->Enable(false);
            slot->SetDefaultTips(GetHUDString("IDS_DLG_ITEMALTERATION_LABEL_CLOSED"), true);
            // Without a cost record the label keeps its text.
            if (const ItemAlterationTemplate* cost = DrillCost(*item, *itemTemplate)) {
                std::u16string rate;
                // A fSucceedPro1 of 0.25 gives the caption 25%.
                FormatW(rate, u"%d%%", SaturateCast<int32_t>(cost->fSucceedPro1 * 100.0f));
                label->SetCaption(rate);
            }
        } else {
            slot->Enable(false);
            label->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_LABEL_CLOSED"));
        }
    }
    return opened < most;
}

bool PanelItemAlterationDrill::RefreshTool(const ItemImage* item)
{
    m_pSlotTool->SetObject(nullptr);
    const ItemTemplate* itemTemplate = item ? DrillTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    // A fully drilled item needs no tool. Returning true cannot enable the button, because
    // RefreshHoles returns false for the same counts.
    if (int64_t(item->nHoles) >= int64_t(itemTemplate->iMaxHole))
        return true;
    const ItemAlterationTemplate* cost = DrillCost(*item, *itemTemplate);
    if (!cost)
        return false;
    // The level compared is the one the item's template requires, not the player's. A record from
    // 20 to 40 takes an item of level 30 and turns down one of level 45; with iMaxLevel at -1
    // there is no upper limit and 45 fits too.
    const bool levelFits = itemTemplate->iReqMinLevel >= cost->iMinLevel &&
                           (cost->iMaxLevel == -1 || itemTemplate->iReqMinLevel <= cost->iMaxLevel);
    const uint32_t tool = cost->nMaterialA;
    // Without an item store all three counts are 0, which leads to the branch for a missing tool.
    const uint32_t count = g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(kDrillBag, tool, 0) : 0;
    const uint32_t bound = g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(kDrillBag, tool, 1) : 0;
    const uint32_t locked = g_pItemDAO ? g_pItemDAO->CountItemsByTemplateFlag8(kDrillBag, tool, 1) : 0;
    // The mall panel follows the tool count alone, so it is updated before the level test can end
    // the method.
    if (DlgDirectMall* mall = DrillMallPanel(this)) {
        if (count > 0)
            mall->ClearMarks();
        else
            mall->MarkRecommended(tool);
    }
    const ItemTemplate* toolTemplate = DrillTemplate(tool);
    // The needed tool is still shown, in the held state, so the player sees what is asked for. No
    // template is locked in this case.
    if (!levelFits || count == 0) {
        ShowTemplateIn(m_pSlotTool, tool, true);
        m_nToolTemplate = 0;
        return false;
    }
    if (!toolTemplate)
        return false;
    CItemSlotObject* object = CreateItemTemplateSlotObject(toolTemplate);
    // The text stays empty for a single tool; a number appears from two upwards.
    std::u16string countText;
    if (count >= 2)
        FormatW(countText, u"%d", int32_t(count));
    object->SetCountText(countText);
    // A mark appears only when it holds for all the tools counted: with 5 tools, 3 bound ones give
    // no bind mark and 5 do.
    object->ShowBindMark(bound >= count);
    object->ShowSecondMark(locked >= count);
    m_pSlotTool->SetObject(object);
    m_pSlotTool->RemoveObjectState(kDrillHeld);
    LockAlterationTemplate(int32_t(tool));
    // Kept so that the next SetItem or Clear can release the lock just taken.
    m_nToolTemplate = int32_t(tool);
    return true;
}

// Returns whether the player can pay. The price is written before the currency check, so it is
// also shown to a player who has too little.
bool PanelItemAlterationDrill::RefreshFee(const ItemImage* item)
{
    m_pLblPay->SetCaption(std::u16string());
    const ItemTemplate* itemTemplate = item ? DrillTemplate(item->nTemplateId) : nullptr;
    const ItemAlterationTemplate* cost = itemTemplate ? DrillCost(*item, *itemTemplate) : nullptr;
    if (!cost)
        return false;
    // A free drilling leaves the caption blank and counts as paid for.
    if (cost->nCost == 0)
        return true;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STARLEVELINHERIT_LBLPAY").c_str(),
            FormatMoney(cost->nCost, false, cost->iCoinType));
    m_pLblPay->SetCaption(text);
    return HasEnoughCurrency(cost->iCoinType, int32_t(cost->nCost));
}

void PanelItemAlterationDrill::Clear()
{
    if (!m_bLoaded)
        return;
    m_pSlotItem->SetObject(nullptr);
    m_pSlotTool->SetObject(nullptr);
    RefreshHoles(nullptr);
    m_pLblPay->SetCaption(std::u16string());
    // Both unlocks need the old values, so they come before the reset to -1.
    UnlockAlterationBagSlot(m_nItemIndex);
    UnlockAlterationTemplate(m_nToolTemplate);
    m_nItemIndex = -1;
    m_nToolTemplate = -1;
    m_pSlotItem->SetDefaultTips(GetHUDString("IDS_DLG_ITEMALTERATION_DRILL_ITEMTIPS"), true);
    m_pSlotTool->SetDefaultTips(GetHUDString("IDS_DLG_ITEMALTERATION_DRILL_TOOLTIPS"), true);
    m_pBtnDrill->Enable(false);
}

void PanelItemAlterationDrill::Drill()
{
    if (m_nItemIndex < 0)
        return;
    CShellRequest(INLMSG_ITEM_ALTERATION_DRILL_REQUEST).U32(uint32_t(m_nItemIndex)).ToServer(0);
    // Keeps a second click from sending the request twice. The next SetItem, run by a result or an
    // item change, decides whether the button comes back.
    m_pBtnDrill->Enable(false);
}

// The panel keeps a slot index and no item pointer, so each caller gets the store's present
// record.
const ItemImage* PanelItemAlterationDrill::ReadItemAgain() const
{
    if (m_nItemIndex < 0 || !g_pItemDAO)
        return nullptr;
    return g_pItemDAO->GetItem(kDrillBag, uint32_t(m_nItemIndex));
}

// The message body is not read; the new hole count comes from the item store.
uint32_t PanelItemAlterationDrill::OnDrillOk(uint32_t, IMessageReader*)
{
    PlayAlterationFX("zhuangkonchengong");
    if (const ItemImage* item = ReadItemAgain())
        SetItem(item);
    return 1;
}

uint32_t PanelItemAlterationDrill::OnDrillFailed(uint32_t, IMessageReader*)
{
    // Drill left the button disabled. SetItem counts tool and money again and enables it if
    // another try is possible.
    if (const ItemImage* item = ReadItemAgain())
        SetItem(item);
    return 1;
}

uint32_t PanelItemAlterationDrill::OnItemsChanged(uint32_t, IMessageReader*)
{
    // The events are registered in the constructor, before OnInitPanel finds the slot, so the
    // pointer can still be null here. A hidden or empty panel has nothing to refresh.
    if (!IsVisible() || !m_pSlotItem || !m_pSlotItem->GetObject())
        return 1;
    // An item that left its bag slot leaves the panel as it is.
    if (const ItemImage* item = ReadItemAgain())
        SetItem(item);
    return 1;
}
