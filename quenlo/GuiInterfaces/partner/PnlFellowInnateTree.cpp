/*
 * Builds a grid of talent nodes with prerequisite arrows and keeps their look in step with the
 * player's talent records. Build creates the nodes, links them by their first-level prerequisite
 * and ends in RefreshStates, which sums the levels per layer and then lets the nodes update
 * themselves. A node reads those sums back through its parent tree, so the sums have to be current
 * before a node updates. Upgrading only sends a request, and the nodes show a new level at the
 * next RefreshStates after the records change. A drop puts the talent's object into the target
 * slot without sending anything.
 */
#include "PnlFellowInnateTree.h"

#include <DataRecords.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CharData.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgRichMessageBox.h"
#include "FellowInnateHint.h"
#include "GuideSystem.h"
#include "HUDArrow.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HintBase.h"
#include "InlMsg.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "utlCommon.h"

namespace {

// Toolkit events: a click, the pointer entering; the slot drag's query and
// drop, and their verdicts.
constexpr int32_t kInnateEventClick = 107;
constexpr int32_t kInnateEventEnter = 110;
constexpr int32_t kInnateEventDragQuery = 1;
constexpr int32_t kInnateEventDrop = 2;
constexpr uint32_t kInnateDragAccepted = 1;
constexpr uint32_t kInnateDropHandled = 2;
// The slot object's "not learned" state.
constexpr int32_t kInnateStateUnlearned = 0x10;
// Guide events: upgrade clicked, talent dropped into a slot.
constexpr uint32_t kInnateGuideUpgrade = 87;
constexpr uint32_t kInnateGuideDropped = 88;
// A talent dropped on a slot of another group.
constexpr uint32_t kInnateMsgWrongGroup = 17322;
// The button tip's width.
constexpr int32_t kInnateTipWidth = 133;

const CHAR_DATA* InnatePlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Takes a pointer to member so one null check serves every field read this way. Without player
// data the value is 0, which fails any requirement above 0.
int32_t InnatePlayerValue(uint32_t CHAR_DATA::*field)
{
    const CHAR_DATA* data = InnatePlayerData();
    return data ? int32_t(data->*field) : 0;
}

// Relies on the kinds of groups A to C being consecutive, 40 to 42.
bool IsInherenceSlotKind(int32_t kind)
{
    return kind >= kFellowInnateSlotKindA && kind <= kFellowInnateSlotKindC;
}

// The tree's markup around a level's tip text.
std::string InnateLevelMarkup(const TalentLevelTemplate& level)
{
    const std::string text = BuildTalentLevelTip(level);
    // Empty text stays empty instead of becoming a bare pair of markup tags, so RefreshTip can
    // tell that there is nothing to show.
    if (text.empty())
        return text;
    return GetRichMarkupOpen(1) + text + GetRichMarkupClose(1);
}

} // namespace

// ---------------------------------------------------------------------------
// Node

PnlFellowInnateNode::PnlFellowInnateNode(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlFellowInnateNode::~PnlFellowInnateNode() = default;

int PnlFellowInnateNode::OnInitPanel()
{
    m_pSlot = dynamic_cast<CHUDSlot*>(FindChildByName("DlgFellow_InnateTree_Node_Slot"));
    m_pButton = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_InnateTree_Node_Btn"));
    // Both children are required. Stopping here also keeps the handlers below from being attached
    // to a null slot or button.
    if (!m_pSlot || !m_pButton)
        return 0;
    m_pSlot->SetSlotKind(0);
    m_pButton->Show(false);
    m_pButton->AddEventHandler(this, kInnateEventClick, [this](CHUDMessage*) { OnUpgrade(); });
    m_pButton->AddEventHandler(this, kInnateEventEnter, [this](CHUDMessage*) { RefreshTip(); });
    // The drag handlers sit on the node's own slot, which is the source of the drag. The slot
    // being dropped on is read from the message.
    m_pSlot->AddEventHandler(this, kInnateEventDragQuery, [this](CHUDMessage* m) { OnDragQuery(m); });
    m_pSlot->AddEventHandler(this, kInnateEventDrop, [this](CHUDMessage* m) { OnDrop(m); });
    return 1;
}

void PnlFellowInnateNode::Setup(const TalentTemplate* talent, const TalentRecord* record)
{
    if (!talent || !m_pSlot)
        return;
    m_pTalent = talent;
    m_nTalentId = talent->nTalentId;
    CSlotObject* object = CreatePartnerSlotObject(talent);
    m_pSlot->SetObject(object);
    // The kind here is the bare talent type, 0 to 2, not 40 to 42. IsInherenceSlotKind therefore
    // refuses another tree node as a drop target.
    m_pSlot->SetSlotKind(talent->iTalentType);
    m_pSlot->SetSlotIndex(int32_t(talent->nTalentId));
    // A record at level 0 counts as not learned, the same as no record. The learned look and the
    // level text come later, from Update.
    if (!record || record->nLevel == 0) {
        m_pSlot->SetDragEnable(false);
        m_pSlot->AddObjectState(kInnateStateUnlearned);
        if (CSlotObject* held = m_pSlot->GetObject())
            held->SetCountText(std::u16string());
    }
    RefreshTip();
}

void PnlFellowInnateNode::Update()
{
    if (!m_pButton || !m_pSlot)
        return;
    // Hidden first, so that each early return and each unmet requirement leaves the button hidden.
    m_pButton->Show(false);
    if (!InnatePlayerData() || !m_pTalent || !g_pDataTemplate)
        return;
    const PnlFellowInnateTree* tree = dynamic_cast<PnlFellowInnateTree*>(GetParent());
    // A node without a predecessor counts as previous level 0, so it passes only when the next
    // level asks for no previous level.
    const int32_t previousLevel = m_pPrevious ? PnlFellowInnateTree::PlayerTalentLevel(m_pPrevious->GetTalentId()) : 0;
    const int32_t ownLevel = PnlFellowInnateTree::PlayerTalentLevel(m_nTalentId);
    // At the highest level the table has no further row. The result is null and the button stays
    // hidden.
    const TalentLevelTemplate* next = g_pDataTemplate->GetTalentLevel(m_nTalentId, ownLevel + 1);
    if (next) {
        const bool levelMet = InnatePlayerValue(&CHAR_DATA::nLevel) >= next->iReqCharLevel;
        // Compares the points spent in the layer the next level names. With talents at levels 3
        // and 2 in that layer the sum is 5, so a requirement of 5 passes and 6 fails. Without a
        // tree as parent the test fails.
        const bool layerMet = tree && tree->GetLayerPoints(next->iPrevLayerNo) >= next->iPrevLayerPoints;
        const bool pointsMet = InnatePlayerValue(&CHAR_DATA::nExercisePoints) >= next->iReqTotalPoints;
        const bool previousMet = previousLevel >= next->iPrevLevel;
        if (levelMet && layerMet && pointsMet && previousMet)
            m_pButton->Show(true);
    }
    CSlotObject* object = m_pSlot->GetObject();
    if (object) {
        std::u16string text;
        // Current level over the maximum, such as 2/5. For an unlearned talent the text is cleared
        // again below.
        FormatW(text, u"%d/%d", ownLevel, m_pTalent->iLevelUpper);
        object->SetCountText(text);
    }
    if (ownLevel != 0) {
        m_pSlot->SetDragEnable(true);
        m_pSlot->RemoveObjectState(kInnateStateUnlearned);
    } else {
        m_pSlot->SetDragEnable(false);
        m_pSlot->AddObjectState(kInnateStateUnlearned);
        if (object)
            object->SetCountText(std::u16string());
    }
    // Has to come last, because RefreshTip does nothing while the button is hidden.
    RefreshTip();
}

void PnlFellowInnateNode::RefreshTip()
{
    // Also runs whenever the pointer enters the button, so the tip is rebuilt from the current
    // level and not kept from the last Update.
    if (!m_pButton || !m_pButton->IsVisible() || !g_pDataTemplate)
        return;
    const TalentLevelTemplate* next =
        g_pDataTemplate->GetTalentLevel(m_nTalentId, PnlFellowInnateTree::PlayerTalentLevel(m_nTalentId) + 1);
    if (!next)
        return;
    const std::string markup = InnateLevelMarkup(*next);
    if (markup.empty())
        return;
    if (CHUDRichTips* tip = AssembleHintTip(markup, 0, kInnateTipWidth))
        m_pButton->SetTips(tip, true);
}

void PnlFellowInnateNode::OnUpgrade()
{
    // A local copy, so the request after the modal box does not read the node.
    const uint32_t talentId = m_nTalentId;
    // Fired before any check, so the guide hears of the click even when no request follows.
    CGuideSystem::GetInstance()->FireEvent(kInnateGuideUpgrade, talentId, nullptr);
    if (!g_pDataTemplate)
        return;
    const TalentLevelTemplate* next =
        g_pDataTemplate->GetTalentLevel(talentId, PnlFellowInnateTree::PlayerTalentLevel(talentId) + 1);
    if (!next)
        return;
    // Only a level that consumes something asks for confirmation. The others are requested at
    // once.
    if (next->szConsumeId[0] != '\0') {
        const std::string body = GetRichMarkupOpen(1) + BuildTalentLevelTip(*next) + GetRichMarkupClose(1);
        // The box runs modally; this node may be rebuilt meanwhile, so
        // nothing of it is touched after the answer.
        if (ShowRichMessageBox(body.c_str(), GetHUDString("IDS_DLG_FELLOW_MSG_UPGRADE_CAPTION"), 1, nullptr, 1) !=
            kRichBoxOK)
            return;
    }
    CShellRequest(INLMSG_C2D_TALENT_NAZARITE).U32(talentId).ToServer(0);
}

void PnlFellowInnateNode::OnDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    const CHUDDragData* payload = drag->GetDragData();
    auto* target = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    // The payload id is compared with that of a fresh CSlotDragData to make sure a slot is being
    // dragged. A slot of the wrong group is still accepted here, so that OnDrop can tell the
    // player why it does not fit.
    const bool accepted = payload && payload->GetPayloadID() == CSlotDragData().GetPayloadID() && target &&
                          target != m_pSlot && target->CanDrag() && IsInherenceSlotKind(target->GetSlotKind());
    drag->SetResultFlags(kInnateDragAccepted, accepted ? 1 : 0);
}

void PnlFellowInnateNode::OnDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    auto* source = dynamic_cast<CHUDSlot*>(drag->GetSource());
    auto* target = dynamic_cast<CHUDSlot*>(drag->GetTarget());
    if (!source || !target || !IsInherenceSlotKind(target->GetSlotKind()))
        return;
    const int32_t type = m_pTalent ? m_pTalent->iTalentType : -1;
    // A talent of type 1 fits kind 41, since 41 - 40 = 1. Without a talent the type is -1, which
    // cannot match because the kind check above leaves only 0 to 2.
    if (type == target->GetSlotKind() - kFellowInnateSlotKindA) {
        target->SetObject(source->GetObject());
        CGuideSystem::GetInstance()->FireEvent(kInnateGuideDropped, m_nTalentId, nullptr);
    } else {
        CSystemMessage::GetInstance()->ShowById(kInnateMsgWrongGroup);
    }
    // Set for a wrong group too, as the message has already dealt with that drop. The early return
    // above leaves the flag untouched.
    drag->SetResultFlags(kInnateDropHandled, 1);
}

// ---------------------------------------------------------------------------
// Tree

PnlFellowInnateTree::PnlFellowInnateTree(CHUDContainer* parent) : CHUDPanel(parent)
{
    // All races start with the same background style. The table keeps one entry per race, so they
    // can differ.
    std::fill(std::begin(m_RaceStyles), std::end(m_RaceStyles), kRaceBackground);
    ClaimWindowGlobal(g_pPnlFellowInnateTree, this);
}

PnlFellowInnateTree::~PnlFellowInnateTree()
{
    // Cleared only while it still points here, so a tree that has claimed the global since keeps
    // it.
    if (g_pPnlFellowInnateTree == this)
        g_pPnlFellowInnateTree = nullptr;
}

int PnlFellowInnateTree::OnInitPanel()
{
    // The three pictures serve as layout anchors: the first marks the grid's origin, the second
    // the next column and the third the next row.
    static const char* const kBanks[3] = {"DlgFellow_InnateTree_Bnk1", "DlgFellow_InnateTree_Bnk2",
                                          "DlgFellow_InnateTree_Bnk3"};
    for (int i = 0; i < 3; ++i) {
        m_pBank[i] = dynamic_cast<CHUDPicture*>(FindChildByName(kBanks[i]));
        if (!m_pBank[i])
            return 0;
    }
    m_pBackground = dynamic_cast<CHUDPicture*>(FindChildByName("DlgFellow_InnateTree_BGPic"));
    return m_pBackground ? 1 : 0;
}

std::vector<const TalentRecord*> PnlFellowInnateTree::PlayerTalents()
{
    // Holds pointers to the records, not copies, so use the result at once and do not keep it
    // across changes to the talent list.
    std::vector<const TalentRecord*> records;
    if (!g_pDaoFellow || !g_pServerObjectMgr)
        return records;
    const uint32_t player = g_pServerObjectMgr->GetPlayerId();
    for (const TalentRecord& record : g_pDaoFellow->GetTalentList())
        if (record.nOwner == player)
            records.push_back(&record);
    return records;
}

const TalentRecord* PnlFellowInnateTree::FindPlayerTalent(uint32_t talentId)
{
    for (const TalentRecord* record : PlayerTalents())
        if (record->nTalentId == talentId)
            return record;
    return nullptr;
}

int32_t PnlFellowInnateTree::PlayerTalentLevel(uint32_t talentId)
{
    const TalentRecord* record = FindPlayerTalent(talentId);
    return record ? int32_t(record->nLevel) : 0;
}

// Appends to the node and arrow lists without emptying them, so DeleteNodes has to run before a
// rebuild.
void PnlFellowInnateTree::Build()
{
    const CHAR_DATA* player = InnatePlayerData();
    if (!player || !g_pDataTemplate || !m_pBackground)
        return;
    const int32_t race = int32_t(player->nRace);
    if (race >= 0 && race < kRaceCount)
        m_pBackground->SetBGStyle(GetHUDRes()->GetBGStyle(m_RaceStyles[race]));
    else
        m_pBackground->SetBGStyle(nullptr);

    const HUD_POSITION origin = m_pBank[0]->GetPos();
    // With anchors at x 10 and 60 and at y 20 and 80, the steps are 50 and 60. A talent at
    // position 2 in layer 1 then lands at (110, 80).
    const int32_t columnStep = m_pBank[1]->GetPos().x - origin.x;
    const int32_t rowStep = m_pBank[2]->GetPos().y - origin.y;
    // A copy: building nodes may not change the table under the walk.
    std::vector<const TalentTemplate*> talents;
    for (const auto& entry : g_pDataTemplate->GetTalentTemplateIndex())
        talents.push_back(entry.second);
    for (const TalentTemplate* talent : talents) {
        if (talent->iRaceId != race)
            continue;
        auto* node = new PnlFellowInnateNode(this);
        if (!GetFactoryMgr()->LoadPanelLayout(node, kNodeLayout)) {
            // The node is already a child of the tree when its layout fails, so it is removed
            // through the parent and never enters the list.
            DeleteChild(node);
            continue;
        }
        node->SetPos(HUD_POSITION(origin.x + columnStep * talent->iPos, origin.y + rowStep * talent->iLayer));
        node->Setup(talent, FindPlayerTalent(talent->nTalentId));
        m_Nodes.push_back(node);
    }
    // A second pass, because a prerequisite may come later in the table than the talent that needs
    // it. Only the first level's row decides the link, and a negative id means no prerequisite.
    for (PnlFellowInnateNode* node : m_Nodes) {
        const TalentLevelTemplate* first = g_pDataTemplate->GetTalentLevel(node->GetTalentId(), 1);
        if (!first || first->nPrevId < 0)
            continue;
        PnlFellowInnateNode* previous = FindNode(uint32_t(first->nPrevId));
        if (!previous || previous == node)
            continue;
        // When several talents share a prerequisite, its next pointer keeps only the last one
        // linked, while each of them still gets its own arrow.
        previous->SetNext(node);
        node->SetPrevious(previous);
        auto* arrow = new CHUDArrow(this, -1, HUD_RECT());
        arrow->Connect(previous, node);
        m_Arrows.push_back(arrow);
    }
    // Runs after the linking, since Update reads the predecessor's level.
    RefreshStates();
}

void PnlFellowInnateTree::DeleteNodes()
{
    for (PnlFellowInnateNode* node : m_Nodes)
        DeleteChild(node);
    for (CHUDArrow* arrow : m_Arrows)
        DeleteChild(arrow);
    // The lists go together with the children they point to, so no later lookup or refresh meets a
    // deleted node.
    m_Nodes.clear();
    m_Arrows.clear();
    m_nLastTalent = 0;
}

void PnlFellowInnateTree::RefreshStates()
{
    // Summed anew each time, so repeated refreshes do not add up. This must precede the node
    // updates, which test their layer requirement against it.
    m_LayerPoints.clear();
    if (g_pDataTemplate)
        for (const TalentRecord* record : PlayerTalents())
            if (const TalentTemplate* talent = g_pDataTemplate->GetTalentTemplate(record->nTalentId))
                m_LayerPoints[talent->iLayer] += int32_t(record->nLevel);
    for (PnlFellowInnateNode* node : m_Nodes)
        node->Update();
}

int32_t PnlFellowInnateTree::GetContentHeight() const
{
    const PnlFellowInnateNode* lowest = nullptr;
    for (PnlFellowInnateNode* node : m_Nodes)
        if (!lowest || node->GetPos().y > lowest->GetPos().y)
            lowest = node;
    if (!lowest)
        return 0;
    // Nodes are compared by their top edge. A lowest node at y 200 with height 40 gives 244.
    return lowest->GetPos().y + lowest->GetRect().height + 4;
}

PnlFellowInnateNode* PnlFellowInnateTree::FindNode(uint32_t talentId) const
{
    for (PnlFellowInnateNode* node : m_Nodes)
        if (node->GetTalentId() == talentId)
            return node;
    return nullptr;
}

CSlotObject* PnlFellowInnateTree::GetTalentSlotObject(uint32_t talentId) const
{
    const PnlFellowInnateNode* node = FindNode(talentId);
    return node && node->GetSlot() ? node->GetSlot()->GetObject() : nullptr;
}

CHUDButton* PnlFellowInnateTree::GetNodeButton(uint32_t talentId) const
{
    const PnlFellowInnateNode* node = FindNode(talentId);
    return node ? node->GetButton() : nullptr;
}

CHUDSlot* PnlFellowInnateTree::GetNodeSlot(uint32_t talentId) const
{
    const PnlFellowInnateNode* node = FindNode(talentId);
    return node ? node->GetSlot() : nullptr;
}

int32_t PnlFellowInnateTree::GetLayerPoints(int32_t layer) const
{
    // Looks up without inserting. A layer with no points reads as 0 and still meets a requirement
    // of 0.
    auto it = m_LayerPoints.find(layer);
    return it == m_LayerPoints.end() ? 0 : it->second;
}
