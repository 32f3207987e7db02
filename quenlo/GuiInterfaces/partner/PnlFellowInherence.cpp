/*
 * Shows the talent slots of the partner the player carries and lets the player rearrange, open and
 * equip them. Item and partner events refresh the picture and the slots' availability through
 * ShowCarriedPartner and ApplySlots, while talent events refill the slots from the player's
 * records using objects supplied by the talent tree. Edits stay local until the equip button makes
 * CommitSlots send the differences found by CollectChanges. Slots have two numberings: a fixed
 * panel index, and a number in the talent records that depends on the partner's group maxima;
 * SlotNumberOf and SlotIndexOf convert between them.
 */
#include "PnlFellowInherence.h"

#include <DataRecords.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BuffSpec.h"
#include "CharData.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgFellowFriends.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PnlFellowInnateTree.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kInherenceEventMarkClick = 8;
constexpr int32_t kInherenceEventClick = 107;
constexpr int32_t kInherenceEventScroll = 122;
constexpr int32_t kInherenceScrollStep = 5;
// Container 1, position 14 is where the carried partner's item lies. The slot control, the move
// back to the bag and the filter in OnEvent all rely on this pair.
constexpr uint32_t kInherenceWornContainer = 1;
constexpr uint32_t kInherenceBagContainer = 2;
constexpr uint32_t kInherencePartnerPosition = 14;
constexpr int32_t kInherenceConfirmFlags = 9;
constexpr int32_t kInherenceAnswerOk = 1;
constexpr const char* kInherenceMarkSprite = "HUD\\Sprite\\OpenSlots.spr";
// Character-data changes: the level, the exercise, the exercise points.
constexpr uint32_t kInherenceEventLevel = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));
constexpr uint32_t kInherenceEventExercise = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExercise));
constexpr uint32_t kInherenceEventExercisePoints = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExercisePoints));

// The buff states that forbid equipping talents, in the order they are
// checked, with their messages; the first is death.
constexpr struct {
    uint32_t state;
    uint32_t message;
} kInherenceBlockingStates[] = {{114, 17334}, {10, 17329}, {109, 17331}, {110, 17332}, {111, 17330}, {112, 17333}};

// Registered in the constructor and removed in the destructor from this one table; each id has its
// case in OnEvent.
const uint32_t kInherenceEvents[] = {
    INLMSG_S2C_PLAYER_LOGIN,       INLMSG_S2C_PLAYER_LOGOUT,      kInherenceEventExercise,
    kInherenceEventExercisePoints, INLMSG_ITEM_INSTANCE_UPDATE,   INLMSG_O2C_PARTNER_UPDATE4PACK,
    INLMSG_S2C_TALENT_ALLDETAIL,   INLMSG_S2C_TALENT_ONEDETAIL,   kInherenceEventLevel,
};

// Null without an object manager, and possibly without a player, so callers test the result before
// use.
const CHAR_DATA* InherencePlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// The bits a message still holds.
uint32_t InherenceBitsLeft(IMessageReader* reader)
{
    // The comparison comes before the subtraction, so a read position at or past the end gives 0
    // instead of a wrapped, huge number.
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// How many slots the partner can have in a group. No template gives 0, which is how ApplySlots
// comes to hide every slot when no partner is carried.
int32_t GroupMaximum(const PartnerTemplate* partner, int32_t group)
{
    if (!partner)
        return 0;
    switch (group) {
    case 0: return partner->typeAEquipSlotsMax;
    case 1: return partner->typeBEquipSlotsMax;
    default: return partner->typeCEquipSlotsMax;
    }
}

// How many of the group's slots are already opened; 0 without a record.
int32_t GroupOpened(const PartnerRecord* record, int32_t group)
{
    if (!record)
        return 0;
    switch (group) {
    case 0: return int32_t(record->nSlotsA);
    case 1: return int32_t(record->nSlotsB);
    default: return int32_t(record->nSlotsC);
    }
}

} // namespace

// Events can arrive from here on, before OnInitPanel has found the controls, which is why the
// handlers and the methods they call test their pointers.
PnlFellowInherence::PnlFellowInherence(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kInherenceEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlFellowInherence::OnEvent));
}

PnlFellowInherence::~PnlFellowInherence()
{
    // FindInstance can return null when the data layer has gone first. The acquired background is
    // handed back in either case.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kInherenceEvents)
            events->Unregister(eventId, this);
    ReleaseItemBackground();
}

int PnlFellowInherence::OnInitPanel()
{
    for (int32_t group = 0; group < kGroupCount; ++group) {
        const std::string name = "DlgFellow_Inherence_BtnOpenSlot" + std::to_string(group);
        m_pMarks[group] = dynamic_cast<CHUDProgressBar*>(FindChildByName(name.c_str()));
        if (!m_pMarks[group])
            return 0;
        CHUDProgressBar* mark = m_pMarks[group];
        mark->SetWindowData(uint32_t(group));
        mark->SetSprite(kInherenceMarkSprite);
        mark->SetSpriteLoop(true);
        mark->ShowSprite(true);
        // The group is captured by value, so each mark opens a slot in its own group. Which slot
        // that is comes from m_nMarkSlot at the time of the click.
        mark->AddEventHandler(this, kInherenceEventMarkClick, [this, group](CHUDMessage*) { OpenSlot(group); });
    }
    m_pPicBG = dynamic_cast<CHUDPicture*>(FindChildByName("DlgFellow_Inherence_PicBG"));
    m_pSlotFellow = dynamic_cast<CHUDSlot*>(FindChildByName("DlgFellow_Inherence_Slot_Fellow"));
    m_pEquipBtn = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_Inherence_EquipBtn"));
    m_pLblExercisePoint = dynamic_cast<CHUDLabel*>(FindChildByName("DlgFellow_Inherence_LblExercisePoint"));
    m_pLblExercise = dynamic_cast<CHUDLabel*>(FindChildByName("DlgFellow_Inherence_LblExercise"));
    m_pFrm = FindChildByName("DlgFellow_Inherence_Frm1");
    if (!m_pPicBG || !m_pSlotFellow || !m_pEquipBtn || !m_pLblExercisePoint || !m_pLblExercise || !m_pFrm)
        return 0;
    // The layout's own background is remembered so that ClearPartnerDisplay can restore it after a
    // partner's picture was shown.
    m_pLayoutBackground = m_pPicBG->GetBGStyle();
    m_pSlotFellow->SetSlotKind(int32_t(kInherenceWornContainer));
    m_pSlotFellow->SetSlotIndex(int32_t(kInherencePartnerPosition));
    m_pSlotFellow->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage* message) {
        if (message && message->GetSender() == m_pSlotFellow)
            PutBack();
    });
    m_pEquipBtn->AddEventHandler(this, kInherenceEventClick, [this](CHUDMessage*) { CommitSlots(); });

    m_pScrollBar = new CHUDScrollBar(this, kScrollBarId, HUD_RECT(), true);
    m_pTree = new PnlFellowInnateTree(this);
    if (!GetFactoryMgr()->LoadPanelLayout(m_pTree, kTreeLayout)) {
        // The tree is removed and its pointer reset on failure, so the null tests elsewhere do not
        // let a half-loaded tree through.
        DeleteChild(m_pTree);
        m_pTree = nullptr;
        return 0;
    }
    const HUD_RECT tree = m_pTree->GetRect();
    m_pScrollBar->SetPos(HUD_POSITION(tree.x + tree.width, tree.y));
    m_pScrollBar->SetSize(HUD_SIZE(m_pScrollBar->GetSize().width, tree.height));
    // A provisional range, one more than the page: a tree 300 high gets 0 to 301 with a page of
    // 300. LayoutScrollArea replaces it with the real content height once the tree is built.
    m_pScrollBar->SetScrollRange(0, tree.height + 1, tree.height > 0 ? tree.height : 1, kInherenceScrollStep);
    m_pScrollBar->Show(true);
    m_pScrollBar->AddEventHandler(this, kInherenceEventScroll, [this](CHUDMessage*) {
        if (m_pTree)
            m_pTree->SetClientOffset(HUD_POSITION(m_pTree->GetClientOffset().x, -m_pScrollBar->GetScrollPos()));
    });

    for (int32_t i = 0; i < kSlotCount; ++i) {
        char name[64];
        // The layout names carry three digits, so index 7 looks for
        // "DlgFellow_Inherence_Slot_007".
        std::snprintf(name, sizeof(name), "DlgFellow_Inherence_Slot_%03d", i);
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(FindChildByName(name));
        if (!m_pSlots[i])
            return 0;
        CHUDSlot* slot = m_pSlots[i];
        // The kind is offset by the group, which gives the slots of each group a kind of their
        // own.
        slot->SetSlotKind(kFellowInnateSlotKindA + GroupOf(i));
        slot->SetSlotIndex(i);
        slot->SetDragEnable(true);
        // A right click only empties the control. Nothing reaches the server until CommitSlots
        // compares the slots with the records.
        slot->AddEventHandler(this, kSlotEventRightClick, [slot](CHUDMessage*) { slot->SetObject(nullptr); });
    }
    // The panel starts in its state without a partner: slots and marks hidden, equip button
    // disabled.
    ClearPartnerDisplay();
    return 1;
}

// Each group covers the indexes from its own first entry up to, but not including, the next one's,
// so kGroupFirst needs one entry more than there are groups. An index outside them all gives -1.
int32_t PnlFellowInherence::GroupOf(int32_t index)
{
    for (int32_t group = 0; group < kGroupCount; ++group)
        if (index >= kGroupFirst[group] && index < kGroupFirst[group + 1])
            return group;
    return -1;
}

// Follows the chain from the worn item to its key, the partner record and the template. Callers
// must go by the return value: when only the template is missing, record is already set although
// the result is false.
bool PnlFellowInherence::CarriedPartner(const PartnerRecord*& record, const PartnerTemplate*& partner) const
{
    record = nullptr;
    partner = nullptr;
    const ItemImage* item = GetEquippedItem(int32_t(kInherencePartnerPosition), 0);
    if (!item || !g_pDaoFellow || !g_pDataTemplate)
        return false;
    const std::string key(ItemView{item}.Key());
    record = key.empty() ? nullptr : g_pDaoFellow->GetPartnerByItemGuid(key.c_str());
    partner = record ? g_pDataTemplate->GetPartnerTemplate(record->nItemTemplate) : nullptr;
    return record && partner;
}

// Turns a panel index into the number used by the talent records, which runs on across the groups
// by the partner's maxima. If group 1 began at index 10 and group 0 had a maximum of 4, index 12
// would be place 2 of its group and number 6. Without a carried partner the maxima are unknown and
// the result is -1.
int32_t PnlFellowInherence::SlotNumberOf(int32_t index) const
{
    const PartnerRecord* record = nullptr;
    const PartnerTemplate* partner = nullptr;
    const int32_t group = GroupOf(index);
    if (group < 0 || !CarriedPartner(record, partner))
        return -1;
    int32_t number = index - kGroupFirst[group];
    for (int32_t g = 0; g < group; ++g)
        number += GroupMaximum(partner, g);
    return number;
}

int32_t PnlFellowInherence::SlotIndexOf(int32_t group, int32_t number) const
{
    const PartnerRecord* record = nullptr;
    const PartnerTemplate* partner = nullptr;
    if (group < 0 || group >= kGroupCount || number < 0 || !CarriedPartner(record, partner))
        return -1;
    // The reverse of SlotNumberOf: with the same figures, number 6 in group 1 gives 6 - 4 = 2 and
    // so index 12. A number that belongs to an earlier group turns negative here and is refused;
    // FillTalentSlots checks the upper end.
    int32_t within = number;
    for (int32_t g = 0; g < group; ++g)
        within -= GroupMaximum(partner, g);
    return within < 0 ? -1 : kGroupFirst[group] + within;
}

void PnlFellowInherence::Show(bool show)
{
    if (!show) {
        CHUDPanel::Show(false);
        return;
    }
    if (!InherencePlayer())
        return;
    // The panel deals with the player's own partner, so the friends list is moved back to the
    // player before anything is shown.
    if (g_pDlgFellowFriends && g_pServerObjectMgr)
        g_pDlgFellowFriends->SelectCharacter(g_pServerObjectMgr->GetPlayerId());
    // Refilling from the records on each opening discards edits that were not committed.
    FillTalentSlots();
    CHUDPanel::Show(true);
}

// Gives back what AcquireItemBG returned. Pointer and id are reset together, because
// ShowCarriedPartner compares the id to decide whether the held picture can be kept.
void PnlFellowInherence::ReleaseItemBackground()
{
    if (m_pItemBackground) {
        GetHUDRes()->ReleaseItemBG(m_pItemBackground);
        m_pItemBackground = nullptr;
        m_nItemBackgroundId = 0;
    }
}

// Leaves the display untouched when no partner is carried, so a caller that wants the old one gone
// must call ClearPartnerDisplay first, as OnEvent does.
void PnlFellowInherence::ShowCarriedPartner()
{
    const PartnerRecord* record = nullptr;
    const PartnerTemplate* partner = nullptr;
    if (!m_pSlotFellow || !CarriedPartner(record, partner))
        return;
    UpdateItemSlot(m_pSlotFellow, kInherenceWornContainer, kInherencePartnerPosition);
    const int32_t picture = int32_t(partner->nBGPicId);
    CHUDRes* res = GetHUDRes();
    // A held background is released only when the picture differs; the same partner picture is
    // reused without acquiring it twice.
    if (m_pItemBackground && m_nItemBackgroundId != picture)
        ReleaseItemBackground();
    // Item backgrounds are acquired and must be released later. Other pictures come from
    // GetBGStyle, are not recorded in m_pItemBackground and so are not released by this panel.
    if (res->HasItemBG(picture)) {
        if (!m_pItemBackground) {
            m_pItemBackground = res->AcquireItemBG(picture);
            m_nItemBackgroundId = m_pItemBackground ? picture : 0;
        }
        m_pPicBG->SetBGStyle(m_pItemBackground);
    } else {
        m_pPicBG->SetBGStyle(res->GetBGStyle(picture));
    }
    ApplySlots(record, partner);
}

void PnlFellowInherence::ClearPartnerDisplay()
{
    if (m_pSlotFellow)
        m_pSlotFellow->SetObject(nullptr);
    if (m_pPicBG) {
        ReleaseItemBackground();
        m_pPicBG->SetBGStyle(m_pLayoutBackground);
    }
    // With both pointers null every maximum and opened count is 0, which hides all slots and marks
    // and disables the equip button.
    ApplySlots(nullptr, nullptr);
}

// Shows the slots the partner can have and enables those already opened. With a maximum of 5 and 3
// opened, places 0 to 4 are visible, 0 to 2 usable, and the mark sits on place 3, the next to
// open.
void PnlFellowInherence::ApplySlots(const PartnerRecord* record, const PartnerTemplate* partner)
{
    if (!m_pSlots[0])
        return;
    for (int32_t group = 0; group < kGroupCount; ++group) {
        const int32_t maximum = GroupMaximum(partner, group);
        const int32_t opened = GroupOpened(record, group);
        for (int32_t index = kGroupFirst[group]; index < kGroupFirst[group + 1]; ++index) {
            const int32_t k = index - kGroupFirst[group];
            m_pSlots[index]->Show(k < maximum);
            m_pSlots[index]->Enable(k < opened);
        }
        const int32_t at = kGroupFirst[group] + opened;
        // A fully opened group has no next slot and hides its mark. The second test keeps the
        // index inside the group, since beyond it lies another group's slot or the end of the
        // array.
        if (opened < maximum && at < kGroupFirst[group + 1]) {
            // Kept for OpenSlot, which derives the place to open from it.
            m_nMarkSlot[group] = at;
            m_pMarks[group]->SetPos(m_pSlots[at]->GetPos());
            m_pMarks[group]->Show(true);
        } else {
            m_pMarks[group]->Show(false);
        }
    }
    m_pEquipBtn->Enable(record != nullptr);
}

void PnlFellowInherence::FillTalentSlots()
{
    if (!m_pSlots[0])
        return;
    // All slots are emptied first, so a talent that has been removed or moved does not linger in
    // its former place.
    for (CHUDSlot* slot : m_pSlots)
        slot->SetObject(nullptr);
    if (!m_pTree)
        return;
    for (const TalentRecord* record : PnlFellowInnateTree::PlayerTalents()) {
        const int32_t index = SlotIndexOf(int32_t(record->nSlotGroup), int32_t(record->nSlot));
        // Records whose slot does not map to a panel index, for instance with a number that is
        // negative as a signed value, are left out.
        if (index >= 0 && index < kSlotCount)
            m_pSlots[index]->SetObject(m_pTree->GetTalentSlotObject(record->nTalentId));
    }
}

// To be called whenever the tree's nodes are built or deleted, as the range depends on the content
// height. It returns to the top, so an old offset cannot point past shorter content, and shows the
// bar only if the content is taller than the view.
void PnlFellowInherence::LayoutScrollArea()
{
    if (!m_pTree || !m_pScrollBar)
        return;
    const int32_t content = m_pTree->GetContentHeight();
    const int32_t view = m_pScrollBar->GetSize().height;
    m_pScrollBar->SetScrollRange(0, content, view > 0 ? view : 1, kInherenceScrollStep);
    m_pScrollBar->SetScrollPos(0);
    m_pTree->SetClientOffset(HUD_POSITION(0, 0));
    m_pScrollBar->Show(content > view);
}

// Has no null tests of its own; the caller must have checked the bar and the tree. The tree's
// offset is the negative of the position the bar reports.
void PnlFellowInherence::ScrollTo(int32_t position)
{
    m_pScrollBar->SetScrollPos(position);
    m_pTree->SetClientOffset(HUD_POSITION(m_pTree->GetClientOffset().x, -m_pScrollBar->GetScrollPos()));
}

void PnlFellowInherence::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDPanel::OnMouseWheel(message);
    // When the bar is hidden the tree fits the view and the wheel is ignored. The delta is
    // subtracted: position 60 with a delta of 20 goes to 40.
    if (message && m_pScrollBar && m_pTree && m_pScrollBar->IsVisible())
        ScrollTo(m_pScrollBar->GetScrollPos() - message->m_WheelDelta);
}

void PnlFellowInherence::RefreshExerciseLabels()
{
    const CHAR_DATA* player = InherencePlayer();
    if (!player || !m_pLblExercisePoint)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_FELLOW_INHERENCE_LBLEXERCISEPOINT").c_str(),
            int32_t(player->nExercisePoints));
    m_pLblExercisePoint->SetCaption(text);
    text.clear();
    FormatW(text, GetHUDString("IDS_DLG_FELLOW_INHERENCE_LBLEXERCISE").c_str(),
            int32_t(player->nExercise));
    m_pLblExercise->SetCaption(text);
}

void PnlFellowInherence::OpenSlot(int32_t group)
{
    if (group < 0 || group >= kGroupCount || !g_pDataTemplate)
        return;
    // The place within the group, counted from 0: a mark at index 13 in a group starting at 10
    // gives 3, after three opened slots.
    const int32_t index = m_nMarkSlot[group] - kGroupFirst[group];
    std::u16string text;
    // The cost table numbers the groups from 2, so group 0 is looked up as 2. The request further
    // down sends the plain group instead.
    if (const PartnerOpenSlotTemplate* cost = g_pDataTemplate->GetPartnerOpenSlot(group + 2, uint32_t(index))) {
        FormatW(text, GetHUDString("IDS_DLG_FELLOW_CONFIRM_INNATE_OPENSLOT1").c_str(), int32_t(cost->nPartnerLevel),
                int32_t(cost->nConsumeNaza));
        const uint32_t items[4][2] = {{cost->nItemId1, cost->nItemStack1},
                                      {cost->nItemId2, cost->nItemStack2},
                                      {cost->nItemId3, cost->nItemStack3},
                                      {cost->nItemId4, cost->nItemStack4}};
        for (const auto& entry : items) {
            // Up to four item costs; an id of 0 or one without a template adds no line to the
            // question.
            const ItemTemplate* item = entry[0] ? g_pDataTemplate->GetItemTemplate(entry[0]) : nullptr;
            if (!item)
                continue;
            const std::u16string name =
                AnsiToWideNoBom(std::string(item->szName, strnlen(item->szName, sizeof(item->szName))));
            std::u16string line;
            FormatW(line, GetHUDString("IDS_DLG_FELLOW_CONFIRM_INNATE_OPENSLOT2").c_str(), name,
                    int32_t(entry[1]));
            text += line;
        }
    }
    if (CHUDMessageBox::Show(text, std::u16string(), kInherenceConfirmFlags) != kInherenceAnswerOk)
        return;
    // Only the request is sent. The slots and the mark change later, when an item or partner
    // update runs ShowCarriedPartner again.
    CShellRequest(INLMSG_C2D_TALENT_OPENSLOT).U32(uint32_t(group)).U32(uint32_t(index)).ToServer(0);
}

// Compares what the slots hold with the talent records and lists only the differences, with talent
// 0 for a slot to be emptied. Moving a talent from number 2 to number 5 gives two entries: number
// 2 with 0 and number 5 with the talent.
std::vector<TalentEquipEntry> PnlFellowInherence::CollectChanges() const
{
    std::vector<TalentEquipEntry> changes;
    if (!m_pSlots[0])
        return changes;
    const std::vector<const TalentRecord*> records = PnlFellowInnateTree::PlayerTalents();
    for (int32_t index = 0; index < kSlotCount; ++index) {
        CHUDSlot* slot = m_pSlots[index];
        // Slots the partner lacks or has not opened cannot take a talent and are passed over.
        if (!slot->IsVisible() || !slot->IsEnable())
            continue;
        const int32_t group = GroupOf(index);
        const int32_t number = SlotNumberOf(index);
        if (number < 0)
            continue;
        uint32_t talent = 0;
        // The kind is tested before the downcast, since a slot may hold another sort of object.
        // Anything else counts as empty, with talent 0.
        if (const CSlotObject* object = slot->GetObject(); object && object->GetKind() == kSlotPartner)
            if (const void* data = static_cast<const CPartnerSlotObject*>(object)->m_pRecord)
                talent = static_cast<const TalentTemplate*>(data)->nTalentId;
        const TalentRecord* record = nullptr;
        // The number alone identifies the slot, because the numbering runs on through the groups
        // and does not restart in each.
        for (const TalentRecord* candidate : records)
            if (candidate->nSlot == uint32_t(number)) {
                record = candidate;
                break;
            }
        if (!record && talent == 0)
            continue;
        // A talent in a slot without a record is new. With a record, a different talent is a
        // replacement and 0 a removal, provided the record belongs to the same group; an equal
        // talent needs no entry.
        if ((!record && talent != 0) ||
            (record && talent != record->nTalentId && record->nSlotGroup == uint32_t(group)))
            changes.push_back(TalentEquipEntry{uint32_t(group), uint32_t(number), talent});
    }
    return changes;
}

void PnlFellowInherence::CommitSlots()
{
    // The first state that applies decides the message and ends the attempt before the slots are
    // looked at, leaving the player's edits in place.
    for (const auto& blocking : kInherenceBlockingStates)
        if (g_pBuffSpec && g_pBuffSpec->HasBuffState(blocking.state)) {
            CSystemMessage::GetInstance()->ShowById(blocking.message);
            return;
        }
    const PartnerRecord* record = nullptr;
    const PartnerTemplate* partner = nullptr;
    if (!CarriedPartner(record, partner) || !g_pDaoFellow)
        return;
    g_pDaoFellow->RequestEquipTalents(CollectChanges());
}

void PnlFellowInherence::PutBack()
{
    // Checked before asking, so an empty position brings up no question.
    if (!g_pItemDAO || !g_pItemDAO->GetItem(kInherenceWornContainer, kInherencePartnerPosition))
        return;
    if (CHUDMessageBox::Show(GetHUDString("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM"), std::u16string(),
                             kInherenceConfirmFlags) != kInherenceAnswerOk)
        return;
    // The box ran modally: the partner may have gone meanwhile.
    const ItemImage* item = g_pItemDAO->GetItem(kInherenceWornContainer, kInherencePartnerPosition);
    const int32_t free = g_pItemDAO->GetFirstEmptySlot(kInherenceBagContainer);
    // A negative slot number means the bag has no room, and the partner then stays where it is.
    if (!item || free < 0)
        return;
    // The move needs a count of at least 1, so a stack count of 0 is sent as 1.
    MoveItem(kInherenceWornContainer, kInherencePartnerPosition, kInherenceBagContainer, uint32_t(free),
             item->nStackCount > 1 ? item->nStackCount : 1);
}

// Returns 1 for the events it knows, even when there was nothing to do, and 0 for others.
uint32_t PnlFellowInherence::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        if (m_pTree)
            m_pTree->Build();
        LayoutScrollArea();
        RefreshExerciseLabels();
        return 1;
    case kInherenceEventExercise:
    case kInherenceEventExercisePoints:
        RefreshExerciseLabels();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        if (m_pTree)
            m_pTree->DeleteNodes();
        // The layout follows the deletion so that the scroll range is computed from the emptied
        // tree.
        LayoutScrollArea();
        ClearPartnerDisplay();
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_O2C_PARTNER_UPDATE4PACK: {
        // Container and slot take 32 bits each. A shorter message is dropped before reading, and
        // changes at other positions are ignored below.
        if (InherenceBitsLeft(reader) < 64)
            return 1;
        const uint32_t container = reader->ReadBits(32);
        const uint32_t slot = reader->ReadBits(32);
        if (container == kInherenceWornContainer && slot == kInherencePartnerPosition) {
            // Clearing comes first because ShowCarriedPartner changes nothing when the position is
            // now empty; this way a removed partner disappears.
            ClearPartnerDisplay();
            ShowCarriedPartner();
        }
        return 1;
    }
    case INLMSG_S2C_TALENT_ALLDETAIL:
        if (m_pTree) {
            // The tree is rebuilt before the slots are filled, since FillTalentSlots takes its
            // slot objects from it, and before the layout, which measures it.
            m_pTree->DeleteNodes();
            m_pTree->Build();
        }
        FillTalentSlots();
        LayoutScrollArea();
        // The list is tested for entries first, as back() on an empty vector is undefined. Its
        // last entry becomes the tree's last talent.
        if (m_pTree && g_pDaoFellow && !g_pDaoFellow->GetTalentList().empty())
            m_pTree->SetLastTalent(g_pDaoFellow->GetTalentList().back().nTalentId);
        return 1;
    case INLMSG_S2C_TALENT_ONEDETAIL:
        if (m_pTree)
            m_pTree->RefreshStates();
        FillTalentSlots();
        // The talent id is optional in the message; without a full 32 bits the last talent stays
        // as it was.
        if (m_pTree && InherenceBitsLeft(reader) >= 32)
            m_pTree->SetLastTalent(reader->ReadBits(32));
        return 1;
    // A new level affects only the states of the tree's nodes, so neither the slots nor the layout
    // are redone.
    case kInherenceEventLevel:
        if (m_pTree)
            m_pTree->RefreshStates();
        return 1;
    default:
        return 0;
    }
}
