/*
 * Places one clickable slot per science record on a grid measured from two template controls,
 * joins them with arrows and marks what the gang has learned. OnInitPanel has to succeed before
 * BuildTree, because the grid is derived from the sizes and centres it records. BuildTree fills
 * m_Slots, and ApplyStates, called directly or through the update event, finds the slots there by
 * science id. A click is passed to the handler in m_OnLearn; the panel changes no science itself.
 */
#include "DlgGang_Technology_Tree.h"

#include <algorithm>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "GangSpec.h"
#include "HUDArrow.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStyles.h"
#include "InlMsg.h"
#include "SlotObject.h"
#include "SpecPointers.h"

CSlotObject* CreateGuildScienceSlotObject(const GuildScienceTemplate* science)
{
    if (!science)
        return nullptr;
    // The gang record objects take their icon and tips from the science record.
    return CreateGangSlotObject(science);
}

namespace {

// Integer division rounds the half down: x 10 and width 41 give a centre of 10 + 20 = 30.
HUD_POSITION TreeCentre(const CHUDWindow* window)
{
    const HUD_RECT& rect = window->GetRect();
    return HUD_POSITION(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// The width of the science icon's image, scaled; 0 without an image.
int32_t TreeIconWidth(int32_t iconStyle)
{
    const HUDBGStyle* style = GetHUDRes()->GetBGStyle(iconStyle);
    if (!style)
        return 0;
    // Only the first state of the first set is measured, and its width is scaled before BuildTree
    // compares it with the small slot.
    const HUDStylePiece& piece = style->sets[0].states[0];
    return ScaleRectSize(HUD_RECT(0, 0, piece.width, piece.height)).width;
}

} // namespace

DlgGang_Technology_Tree::DlgGang_Technology_Tree(CHUDContainer* parent) : CHUDPanel(parent) {}

DlgGang_Technology_Tree::~DlgGang_Technology_Tree()
{
    // The registered callback points at this panel, so it has to be removed before the panel goes.
    // FindInstance may return null, in which case there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_GANG_TECHNOLOGY_UPDATE, this);
}

int DlgGang_Technology_Tree::OnInitPanel()
{
    m_pSlotSmall = GetChildByName("DlgGang_Technology_TabTree_SlotSmall");
    m_pSlotBig = GetChildByName("DlgGang_Technology_TabTree_SlotBig");
    if (!m_pSlotSmall || !m_pSlotBig)
        return 0;
    m_SmallSize = m_pSlotSmall->GetSize();
    m_BigSize = m_pSlotBig->GetSize();
    m_SmallCentre = TreeCentre(m_pSlotSmall);
    m_BigCentre = TreeCentre(m_pSlotBig);
    // The two templates also define the grid: centres at (40, 40) and (110, 120) give a step of 70
    // across and 80 down, so moving either template in the layout moves the whole tree.
    m_Step = HUD_POSITION(m_BigCentre.x - m_SmallCentre.x, m_BigCentre.y - m_SmallCentre.y);
    Datalayer::GetInstance()->Register(INLMSG_GANG_TECHNOLOGY_UPDATE,
                                       NewDatalayerCallback(this, &DlgGang_Technology_Tree::OnEvent));
    return 1;
}

void DlgGang_Technology_Tree::BuildTree()
{
    // Returning before m_bBuilt is set lets a later call build the tree once the data tables
    // exist.
    if (m_bBuilt || !m_pSlotSmall || !g_pDataTemplate)
        return;
    m_bBuilt = true;
    m_Slots.clear();
    const auto& index = g_pDataTemplate->GetGuildScienceIndex();
    int32_t nextId = 0;
    for (const auto& [scienceId, science] : index) {
        if (!science)
            continue;
        // An icon exactly as wide as the small slot still gets the small one, and so does an icon
        // without a style, whose width counts as 0.
        const bool big = m_SmallSize.width < TreeIconWidth(science->iIcon);
        CHUDWindow* pattern = big ? m_pSlotBig : m_pSlotSmall;
        const HUD_SIZE size = big ? m_BigSize : m_SmallSize;
        // Nodes and layers count from 1. With a small centre of 40 and a step of 70, node 3 is
        // centred at 40 + 2 * 70 = 180; a slot 50 wide then starts at 155.
        const int32_t cx = m_SmallCentre.x + (science->iNode - 1) * m_Step.x;
        const int32_t cy = m_SmallCentre.y + (science->iLayer - 1) * m_Step.y;
        auto* slot = new CHUDSlot(this, nextId++, HUD_RECT(cx - size.width / 2, cy - size.height / 2, size.width,
                                                           size.height));
        slot->SetColorStyle(pattern->GetColorStyle());
        slot->SetBGStyle(pattern->GetBGStyle());
        slot->SetSplitStyle(pattern->GetSplitStyle());
        slot->SetFontStyle(pattern->GetFontStyle());
        slot->EnableDrag(false);
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        // The lambda keeps the pointer, so the record has to outlive the slot. m_OnLearn is read
        // at click time, so the handler may be set after the tree is built.
        const GuildScienceTemplate* record = science;
        slot->AddEventHandler(this, kEventSlotClick, [this, record](CHUDMessage*) {
            if (m_OnLearn)
                m_OnLearn(record);
        });
        slot->SetObject(CreateGuildScienceSlotObject(science));
        m_Slots[scienceId] = slot;
    }
    // Arrows need a second pass, because a science can come before its prerequisite in the index
    // and both slots must exist to be connected.
    for (const auto& [scienceId, science] : index) {
        if (!science || science->iPreScienceId == 0 || science->bShowArrow2PreScience == 0)
            continue;
        CHUDSlot* from = GetSlot(uint32_t(science->iPreScienceId));
        CHUDSlot* to = GetSlot(scienceId);
        if (!from || !to)
            continue;
        auto* arrow = new CHUDArrow(this, -1, HUD_RECT());
        arrow->Connect(from, to);
    }
    m_ContentRight = 0;
    m_ContentBottom = 0;
    for (const auto& [scienceId, slot] : m_Slots) {
        const HUD_RECT& rect = slot->GetRect();
        m_ContentRight = std::max(m_ContentRight, rect.x + rect.width);
        m_ContentBottom = std::max(m_ContentBottom, rect.y + rect.height);
    }
}

CHUDSlot* DlgGang_Technology_Tree::GetSlot(uint32_t scienceId) const
{
    auto it = m_Slots.find(scienceId);
    return it == m_Slots.end() ? nullptr : it->second;
}

void DlgGang_Technology_Tree::ResetStates()
{
    // Starting from this state makes a science that has left the gang's map fall back to not
    // learned.
    for (const auto& [scienceId, slot] : m_Slots) {
        slot->RemoveObjectState(kStateSecondValue);
        slot->AddObjectState(kStateNotLearned);
        slot->Show(true);
    }
}

void DlgGang_Technology_Tree::ApplyStates()
{
    ResetStates();
    if (!g_pGangSpec)
        return;
    for (const auto& [scienceId, entry] : g_pGangSpec->GetScienceMap()) {
        CHUDSlot* slot = GetSlot(scienceId);
        if (!slot)
            continue;
        // Being in the map is enough to count as learned; the value 2 adds a further mark.
        slot->RemoveObjectState(kStateNotLearned);
        if (entry.second == 2)
            slot->AddObjectState(kStateSecondValue);
    }
}

uint32_t DlgGang_Technology_Tree::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId != INLMSG_GANG_TECHNOLOGY_UPDATE)
        return 0;
    ApplyStates();
    return 1;
}
