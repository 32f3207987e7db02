/*
 * Turns the action records of g_pDataTemplate into icon slots and carries out the action behind a
 * slot. OnInitPanel finds the layout's controls and measures them, then makes the slots, places
 * the titles and sets up the scroll bar; the order matters, since slots need the measured size,
 * and titles and scroll range need the slots. A right click goes through OnSlotActivate to
 * ExecuteAction, which works on the target window's current target, while a drag onto a shortcut
 * bar slot sends a shortcut request instead. m_Groups holds the slots by type and serves the
 * lookups by slot id and by action id.
 */
#include "PanelAction.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgFastRide.h"
#include "DlgPlayerHint.h"
#include "DlgSociality.h"
#include "DlgStallHost.h"
#include "DlgTarget.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "HUDDialog.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "MouseInput.h"
#include "ObjectBankMgr.h"
#include "PlayerController.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

namespace {

constexpr int32_t kPnlActScrollEvent = 122;
constexpr int32_t kPnlActDragOver = 1;
constexpr int32_t kPnlActDrop = 2;
constexpr uint32_t kPnlActDropAccepted = 1;
// The drag kind of the shortcut bars' slots.
constexpr int32_t kPnlActShortcutKind = 7;
// Slot ids count up from here across all three groups, so one id names one slot of the panel.
constexpr int32_t kPnlActFirstSlotId = 1000;
// The ids of the base actions that ExecuteAction handles. A base record with another id, such as
// 2, still gets a slot, but activating it does nothing.
constexpr uint32_t kPnlActPickUp = 1;
constexpr uint32_t kPnlActStall = 3;
constexpr uint32_t kPnlActView = 4;
constexpr uint32_t kPnlActFollow = 5;
constexpr uint32_t kPnlActBuild = 6;
constexpr uint32_t kPnlActRide = 7;
constexpr uint32_t kPnlActMessageNothingToPick = 15213;
constexpr uint32_t kPnlActMessageNoTarget = 16501;
constexpr uint32_t kPnlActMessageNotYourself = 16502;
constexpr uint32_t kPnlActMessageInvalidTarget = 16504;
constexpr uint32_t kPnlActMessageCannotObserve = 16505;
constexpr uint32_t kPnlActMessageNobleLevel = 18815;
constexpr uint32_t kPnlActMessageCharLevel = 18816;

// This table and the ones below are parallel: index 0 is the base group, 1 the invitations and 2
// the faces, the same index as in m_Groups. An entry moved in one table must move in all of them.
const char* const kPnlActLabels[3] = {"DlgAction_Pnl_LblBase", "DlgAction_Pnl_LblInvite", "DlgAction_Pnl_LblFace"};
const char* const kPnlActLabelMembers[3] = {"m_ui.m_pLblBase", "m_ui.m_pLblInvite", "m_ui.m_pLblFace"};
const int kPnlActLabelLines[3] = {85, 88, 91};
const char* const kPnlActFrames[3] = {"DlgAction_Pnl_FrmTitleBG_0", "DlgAction_Pnl_FrmTitleBG_1",
                                      "DlgAction_Pnl_FrmTitleBG_2"};
const char* const kPnlActFrameMembers[3] = {"m_ui.m_pFrmTitleBG_0", "m_ui.m_pFrmTitleBG_1", "m_ui.m_pFrmTitleBG_2"};
const int kPnlActFrameLines[3] = {94, 97, 100};
constexpr const char* kPnlActSource = "GuiInterfaces/PanelAction";

void PnlActShowMessage(uint32_t id)
{
    CSystemMessage::GetInstance()->ShowById(id);
}

// Target, operation and the one-bit flag are written in this order, so the order and widths of the
// calls are part of the message's format. A target of 0 stands for no target.
void PnlActSendEmotion(uint64_t target, uint32_t operation, uint32_t flag)
{
    CShellRequest(INLMSG_CAHR_REQUEST_EMOTION).U64(target).U32(operation).Bits(flag, 1).ToServer(1);
}

// The kind check guards the downcast to CRecordSlotObject, but it does not tell which sort of
// record is inside. The cast to ActionTemplate holds because CreateActionSlot stores such records
// in this panel's slots.
const ActionTemplate* PnlActRecordOf(const CSlotObject* object)
{
    if (!object || object->GetKind() != kSlotRecord)
        return nullptr;
    return static_cast<const ActionTemplate*>(static_cast<const CRecordSlotObject*>(object)->m_pRecord);
}

// The shortcut bar slot a drag is over: another slot of the bars' drag
// kind, enabled and allowing drags; null for anything else.
CHUDSlot* PnlActShortcutTarget(CHUDDragMessage* drag, bool usable)
{
    CHUDWindow* target = drag ? drag->GetTarget() : nullptr;
    if (!target || target == drag->GetSource() || target->GetType() != kHUDTypeSlot)
        return nullptr;
    auto* slot = static_cast<CHUDSlot*>(target);
    if (slot->GetSlotKind() != kPnlActShortcutKind)
        return nullptr;
    // Being enabled and allowing drags counts only when usable is set: the drag-over handler
    // passes true, the drop handler passes false.
    return !usable || (slot->IsEnable() && slot->CanDrag()) ? slot : nullptr;
}

} // namespace

PanelAction::PanelAction(CHUDDialog* parent) : CHUDPanel(parent)
{
    Datalayer::GetInstance()->Register(INLMSG_S2C_PLAYER_LOGOUT,
                                        NewDatalayerCallback(this, &PanelAction::OnGameEvent));
}

PanelAction::~PanelAction()
{
    // FindInstance can return null, and then there is nothing to unregister from. Otherwise the
    // callback must go, as it is bound to this panel.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
}

int PanelAction::OnInitPanel()
{
    for (int32_t i = 0; i < kColumns; ++i) {
        const std::string name = "DlgAction_Pnl_Slot" + std::to_string(i);
        m_pTemplates[i] = dynamic_cast<CHUDSlot*>(GetChildByName(name.c_str()));
        if (!m_pTemplates[i]) {
            LogLoadControlFailed("m_pSlotArray[nIdx]", kPnlActSource, 75);
            return 0;
        }
    }
    CHUDContainer* host = GetParent();
    // The bar is a child of the panel's host and not of the panel, which is why SetupScrolling
    // adds the panel's own x and y when it places the bar.
    m_pScrollBar = host ? new CHUDScrollBar(host, -1, HUD_RECT(0, 0, 16, 16), true) : nullptr;
    if (!m_pScrollBar) {
        LogLoadControlFailed("m_ui.m_pScrollBar", kPnlActSource, 82);
        return 0;
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_pLabels[i] = dynamic_cast<CHUDLabel*>(GetChildByName(kPnlActLabels[i]));
        if (!m_pLabels[i]) {
            LogLoadControlFailed(kPnlActLabelMembers[i], kPnlActSource, kPnlActLabelLines[i]);
            return 0;
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        m_pFrames[i] = dynamic_cast<CHUDFrame*>(GetChildByName(kPnlActFrames[i]));
        if (!m_pFrames[i]) {
            LogLoadControlFailed(kPnlActFrameMembers[i], kPnlActSource, kPnlActFrameLines[i]);
            return 0;
        }
    }
    // The first template slot sets the size of all slots made later. RowTop uses m_SlotHeight, so
    // this must come before LayoutActions.
    const HUD_RECT& slot0 = m_pTemplates[0]->GetRect();
    m_SlotWidth = slot0.width;
    m_SlotHeight = slot0.height;
    // m_SlotHeight + 2 * kGap is RowTop(1), the top of the first base row, so the offset is how
    // far the title sits above its group's first row. With slots 36 high, row 1 starts at 44; a
    // label laid out at y 10 gives an offset of 34. It must be taken before PlaceTitles moves the
    // label.
    m_LabelOffset = m_SlotHeight + 2 * kGap - m_pLabels[0]->GetRect().y;
    m_FrameOffset = m_SlotHeight + 2 * kGap - m_pFrames[0]->GetRect().y;
    // The content moves against the scroll position: at position 80 the client offset's y is -80.
    // The x offset is kept.
    m_pScrollBar->AddEventHandler(this, kPnlActScrollEvent, [this](CHUDMessage*) {
        SetClientOffset(HUD_POSITION(GetClientOffset().x, -m_pScrollBar->GetScrollPos()));
    });
    LayoutActions();
    SetupScrolling();
    return 1;
}

const std::vector<CHUDSlot*>& PanelAction::GetGroup(int32_t type) const
{
    // A static empty vector, so that the returned reference stays valid for a type without a
    // group, such as kTypeNoble.
    static const std::vector<CHUDSlot*> none;
    return type >= int32_t(kTypeBase) && type <= int32_t(kTypeFace) ? m_Groups[type - 1] : none;
}

// Makes one slot at the given column and row but leaves it to the caller to add it to its group.
// The x comes from the column's template slot, the y from RowTop, and the look from the first
// template.
CHUDSlot* PanelAction::CreateActionSlot(const ActionTemplate& action, int32_t column, int32_t row)
{
    // The next free id is the number of slots made so far, so each slot must be in its group
    // before the next one is made. With 9 base and 3 invitation slots the next id is 1012.
    const int32_t id = kPnlActFirstSlotId + int32_t(m_Groups[0].size() + m_Groups[1].size() + m_Groups[2].size());
    auto* slot = new CHUDSlot(this, id, HUD_RECT(m_pTemplates[column]->GetRect().x, RowTop(row), m_SlotWidth,
                                                 m_SlotHeight));
    CHUDSlot* style = m_pTemplates[0];
    slot->SetColorStyle(style->GetColorStyle());
    slot->SetBGStyle(style->GetBGStyle());
    slot->SetSplitStyle(style->GetSplitStyle());
    slot->SetFontStyle(style->GetFontStyle());
    slot->Show(true);
    // The drag kind the shortcut bars accept actions by.
    slot->SetTag(kDragKind);
    // The action id, by which FindActionObject and OnGameEvent find the slot again; the slot's own
    // id serves OnSlotActivate.
    slot->SetWindowData(action.nActId);
    slot->AddEventHandler(this, kSlotEventRightClick,
                          [this](CHUDMessage* message) { OnSlotActivate(message->GetSenderID()); });
    // Dragged onto a shortcut bar slot, the action takes that place.
    slot->AddEventHandler(this, kPnlActDragOver, [](CHUDMessage* message) {
        auto* drag = static_cast<CHUDDragMessage*>(message);
        if (PnlActShortcutTarget(drag, true))
            drag->SetResultFlags(kPnlActDropAccepted, 1);
    });
    // The id is copied into the drop handler, so the handler does not depend on the reference to
    // the record.
    const uint32_t actionId = action.nActId;
    slot->AddEventHandler(this, kPnlActDrop, [actionId](CHUDMessage* message) {
        auto* drag = static_cast<CHUDDragMessage*>(message);
        CHUDSlot* shortcut = PnlActShortcutTarget(drag, false);
        if (!shortcut)
            return;
        SendShortcutSet(kDragKind, int32_t(actionId), kPnlActShortcutKind, shortcut->GetSlotIndex());
        drag->SetResultFlags(kPnlActDropAccepted, 1);
    });
    if (CRecordSlotObject* object = CObjectBankMgr::GetInstance()->CreateRecordObject()) {
        object->m_SubKind = 0;
        // The object points at the record itself and not at a copy, so the records must stay in
        // place for as long as the slots are used.
        object->m_pRecord = &action;
        object->SetIcon(int32_t(action.nIconID));
        object->SetID(int32_t(action.nActId));
        slot->SetObject(object);
    }
    slot->ShowSprite(false);
    return slot;
}

// Fills the groups in one pass over the records. Each group's rows start below the title row that
// the group before it left, so the list must give base records first, then invitations, then
// faces; otherwise a later group starts from a title row that is still 0 or too small.
void PanelAction::LayoutActions()
{
    if (!g_pDataTemplate)
        return;
    int32_t inviteTitleRow = 0;
    int32_t faceTitleRow = 0;
    for (const ActionTemplate* action : g_pDataTemplate->GetActionTemplateList()) {
        if (!action)
            continue;
        switch (action->nActType) {
        case kTypeBase: {
            // k is the slot's place within its group. Row 0 is kept for the title, so k = 6 lands
            // in column 6 of row 1 and k = 7 in column 0 of row 2.
            const int32_t k = int32_t(m_Groups[0].size());
            m_Groups[0].push_back(CreateActionSlot(*action, k % kColumns, 1 + k / kColumns));
            // The row after the last base row so far. With 8 base actions, k ends at 7 and the
            // invitation title takes row 3, its slots starting in row 4.
            inviteTitleRow = k / kColumns + 2;
            break;
        }
        case kTypeInvite: {
            const int32_t j = int32_t(m_Groups[1].size());
            const int32_t row = inviteTitleRow + 1 + j / kColumns;
            m_Groups[1].push_back(CreateActionSlot(*action, j % kColumns, row));
            faceTitleRow = row + 1;
            break;
        }
        case kTypeFace: {
            const int32_t i = int32_t(m_Groups[2].size());
            m_Groups[2].push_back(CreateActionSlot(*action, i % kColumns, faceTitleRow + 1 + i / kColumns));
            break;
        }
        default:
            break;
        }
    }
    PlaceTitles();
}

void PanelAction::PlaceTitles()
{
    // All three groups must have a slot before any title moves, since front() below is undefined
    // on an empty group. Otherwise the titles keep their places from the layout.
    for (const std::vector<CHUDSlot*>& group : m_Groups)
        if (group.empty())
            return;
    const int32_t x = m_pTemplates[0]->GetRect().x;
    for (int32_t i = 0; i < 3; ++i) {
        // The distance measured in OnInitPanel is applied to the group's real first row: with a
        // label offset of 34, a group starting at y 164 gets its label at 130.
        const int32_t top = m_Groups[i].front()->GetRect().y;
        m_pLabels[i]->SetPos(HUD_POSITION(x, top - m_LabelOffset));
        m_pFrames[i]->SetPos(HUD_POSITION(x, top - m_FrameOffset));
    }
}

void PanelAction::SetupScrolling()
{
    const HUD_RECT& panel = GetRect();
    const HUD_SIZE bar = m_pScrollBar->GetSize();
    // The bar stands inside the panel's right edge with one pixel free at the right, top and
    // bottom, hence the height less 2.
    m_pScrollBar->SetPos(HUD_POSITION(panel.x + panel.width - bar.width - 1, panel.y + 1));
    m_pScrollBar->SetSize(HUD_SIZE(bar.width, panel.height - 2));
    m_pScrollBar->SetScrollPos(0);
    SetClientOffset(HUD_POSITION(0, 0));
    // The content starts one pixel higher than the panel and grows only when the slots reach
    // further. In a panel 400 high, a bottom of 401 leaves 401 and hides the bar, while 402 gives
    // 402 + 4 = 406 and keeps it.
    int32_t content = panel.height + 1;
    int32_t bottom = 0;
    // The faces are laid out last, so their last slot marks the lower end of the content.
    if (!m_Groups[2].empty()) {
        const HUD_RECT& last = m_Groups[2].back()->GetRect();
        bottom = last.y + last.height;
    }
    if (bottom > content)
        content = bottom + kGap;
    if (bottom <= panel.height + 1)
        m_pScrollBar->Show(false);
    // One scroll step is a slot and its gap, that is one row.
    m_pScrollBar->SetScrollRange(0, content, panel.height, m_SlotHeight + kGap);
}

CSlotObject* PanelAction::FindActionObject(uint32_t actionId) const
{
    for (const std::vector<CHUDSlot*>& group : m_Groups) {
        auto it = std::find_if(group.begin(), group.end(),
                               [actionId](CHUDSlot* slot) { return slot->GetWindowData() == actionId; });
        // A slot that matches but carries no object does not end the search; the next group is
        // tried.
        if (it != group.end() && (*it)->GetObject())
            return (*it)->GetObject();
    }
    return nullptr;
}

// The sender's id is looked up in the groups and the action is read from the slot's object. An
// unknown id, a dead player or a slot without a record ends the call with no message.
void PanelAction::OnSlotActivate(int32_t senderId)
{
    CHUDSlot* found = nullptr;
    for (const std::vector<CHUDSlot*>& group : m_Groups)
        for (CHUDSlot* slot : group)
            if (!found && slot->GetID() == senderId)
                found = slot;
    if (!found)
        return;
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    if (shell && shell->IsPlayerDead(true))
        return;
    if (const ActionTemplate* action = PnlActRecordOf(found->GetObject()))
        ExecuteAction(action);
}

// Runs the action by its type, then by its id for base actions or by nOperate for the other types.
// Unknown values do nothing. It does not check whether the player is dead; OnSlotActivate does
// that for the slots.
void PanelAction::ExecuteAction(const ActionTemplate* action)
{
    if (!action)
        return;
    // 0 means no target, also when there is no target window.
    const uint64_t target = g_pDlgTarget ? g_pDlgTarget->GetTargetId() : 0;
    switch (action->nActType) {
    case kTypeBase:
        switch (action->nActId) {
        case kPnlActPickUp: {
            // Stays null when the registry or the player is missing, so those cases end in the
            // same message as having no dropped item within kPickUpRange.
            HOBJECT nearest = nullptr;
            if (g_pClientObjectRegistry)
                if (CPlayerController* player = CPlayerController::GetInstance())
                    nearest = g_pClientObjectRegistry->FindNearest(player->GetPosition(),
                                                                   CClientObjectRegistry::kDroppedItem, kPickUpRange);
            if (nearest)
                HandleObjectClick(nearest);
            else
                PnlActShowMessage(kPnlActMessageNothingToPick);
            break;
        }
        case kPnlActStall:
            if (g_pDlgStallHost)
                g_pDlgStallHost->RequestOpenStall();
            break;
        case kPnlActView: {
            if (target == 0) {
                PnlActShowMessage(kPnlActMessageNoTarget);
                break;
            }
            const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(target) : nullptr;
            if (!data) {
                PnlActShowMessage(kPnlActMessageCannotObserve);
                break;
            }
            // strnlen stops at the size of the field, so a name that fills szName without a
            // terminator is not read past its end.
            const std::string name(data->szName, strnlen(data->szName, sizeof(data->szName)));
            RequestViewPlayer(name.c_str());
            break;
        }
        case kPnlActFollow:
            if (target == 0)
                PnlActShowMessage(kPnlActMessageNoTarget);
            else if (CPlayerController* player = CPlayerController::GetInstance())
                player->StartFollow(target);
            break;
        case kPnlActBuild:
            if (g_pGangSpec)
                g_pGangSpec->RequestBuildConstruction(0);
            // Sent with no target, whether or not g_pGangSpec exists. This is the call that sets
            // the flag; the faces send it as 0.
            PnlActSendEmotion(0, action->nOperate, 1);
            break;
        case kPnlActRide:
            if (g_pDlgFastRide)
                g_pDlgFastRide->UseMount();
            break;
        default:
            break;
        }
        break;
    case kTypeInvite: {
        const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        if (!own)
            break;
        if (target == 0) {
            PnlActShowMessage(kPnlActMessageNoTarget);
            break;
        }
        // The own id has 32 bits, so the target's upper half must be 0 before the lower half is
        // compared. With own id 5, target 5 is the player, while 0x100000005 is not, though its
        // lower half matches.
        if ((target >> 32) == 0 && uint32_t(target) == own->GetCharId()) {
            PnlActShowMessage(kPnlActMessageNotYourself);
            break;
        }
        if (!g_pServerObjectMgr->GetOtherPlayerCharData(target)) {
            PnlActShowMessage(kPnlActMessageInvalidTarget);
            break;
        }
        const std::string name = g_pDlgTarget ? g_pDlgTarget->GetTargetName() : std::string();
        // nOperate picks the kind of invitation. The trade request names the target by id, the
        // others by name.
        switch (action->nOperate) {
        case 2: SendSocietyAction(1, name.c_str(), 0, ""); break;
        case 3: SendTradeInvite(target); break;
        case 4: SendSocietyAction(257, name.c_str(), 0, ""); break;
        case 5:
            if (g_pDlgSociality)
                g_pDlgSociality->SocietyAction(770, name);
            break;
        default: break;
        }
        break;
    }
    case kTypeFace:
        PnlActSendEmotion(target, action->nOperate, 0);
        break;
    // LayoutActions makes no slots of this type; such records come in through direct calls of
    // ExecuteAction. The requirement is checked here first, and the request goes out only on 0; 1
    // shows the noble level message and any other result the character level message.
    case kTypeNoble: {
        const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        if (!own)
            break;
        const int32_t privilege = int32_t(action->nOperate);
        switch (CheckNobleRequirement(privilege, int32_t(own->nNobleLevel),
                                      int32_t(own->nLevel))) {
        case 0: SendNoblePrivilegeUse(privilege); break;
        case 1: PnlActShowMessage(kPnlActMessageNobleLevel); break;
        default: PnlActShowMessage(kPnlActMessageCharLevel); break;
        }
        break;
    }
    default:
        break;
    }
}

uint32_t PanelAction::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId != INLMSG_S2C_PLAYER_LOGOUT)
        return 0;
    // On logout the ride action's icon goes back to the one in its record, replacing whatever was
    // set on the object meanwhile. Only the base group is searched, as the ride is a base action.
    for (CHUDSlot* slot : m_Groups[0])
        if (slot->GetWindowData() == kPnlActRide) {
            if (CSlotObject* object = slot->GetObject())
                if (const ActionTemplate* action = PnlActRecordOf(object))
                    object->SetIcon(int32_t(action->nIconID));
            break;
        }
    return 1;
}
