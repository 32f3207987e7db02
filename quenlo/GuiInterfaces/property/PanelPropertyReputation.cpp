/*
 * Shows the player's renown as a tree of progress bars, with one group for each renown type.
 * OnInitPanel finds the controls and calls BuildTree, which files the templates in m_Index and
 * pairs each line with its template in m_Lines. Refresh and the hover handlers work from those
 * pairs and look the current value up in g_pRequtationSpec each time. A renown event refreshes the
 * bars, while a logout only arms m_bExpandAll for the next Refresh.
 */
#include "PanelPropertyReputation.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GuiTextFormats.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDLabelProgressBar.h"
#include "HUDProgressBar.h"
#include "HUDStringTable.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "KyvFormat.h"
#include "ReputationSpec.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kRenownEventEnter = 110;
constexpr int32_t kRenownEventLeave = 111;
// Group labels and renown lines draw their control ids from one running count that starts here.
constexpr int32_t kRenownFirstLineId = 8730000;

// Constructor and destructor both walk this list, so an event added here is registered and
// unregistered alike.
const uint32_t kRenownEvents[] = {INLMSG_CHAR_RENOWN, INLMSG_S2C_PLAYER_LOGOUT};

// The text sits in a fixed-size field that may be filled to its last byte, so strnlen stops at the
// field's size if there is no terminator.
std::u16string RenownWide(const char* text, size_t size)
{
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

// The range [low, high] of the value's level.
void RenownRange(const RenownTemplate& renown, int32_t value, int32_t& low, int32_t& high)
{
    const int32_t limits[] = {renown.iUpLimit1, renown.iUpLimit2, renown.iUpLimit3, renown.iUpLimit4,
                              renown.iUpLimit5, renown.iUpLimit6, renown.iUpLimit7, renown.iUpLimit8};
    // The level indexes limits, so it must lie within 0-7. With limits 100 and 300 at the front,
    // level 1 gives the range 100 to 300, and level 0 gives 0 to 100.
    const int32_t level = GetReputationLevelIndex(renown, value);
    low = level == 0 ? 0 : limits[level - 1];
    high = limits[level];
}

const RenownEntry* RenownOf(const RenownTemplate& renown)
{
    // Null when the spec is absent or GetRenown returns null; callers then leave the line as it
    // is.
    return g_pRequtationSpec ? g_pRequtationSpec->GetRenown(renown.nRenownId) : nullptr;
}

} // namespace

PanelPropertyReputation::PanelPropertyReputation(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelPropertyReputation, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kRenownEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelPropertyReputation::OnEvent));
}

PanelPropertyReputation::~PanelPropertyReputation()
{
    // Cleared only while it still points here, so a panel that has since taken the global over
    // keeps it.
    if (g_pPanelPropertyReputation == this)
        g_pPanelPropertyReputation = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRenownEvents)
            events->Unregister(eventId, this);
}

int PanelPropertyReputation::OnInitPanel()
{
    m_pTvRenow = dynamic_cast<CHUDTreeView*>(FindChildByName("DlgProperty_PanelReputation_Trev"));
    if (!m_pTvRenow) {
        LogLoadControlFailed("m_pTvRenow", "PanelPropertyReputation", __LINE__);
        return 0;
    }
    m_pLblBlank = dynamic_cast<CHUDLabel*>(FindChildByName("DlgProperty_PanelReputation_Lbl"));
    if (!m_pLblBlank) {
        LogLoadControlFailed("m_pLblBlank", "PanelPropertyReputation", __LINE__);
        return 0;
    }
    m_pPrgbarBlank = dynamic_cast<CHUDProgressBar*>(FindChildByName("DlgProperty_PanelReputation_Pbr"));
    if (!m_pPrgbarBlank) {
        LogLoadControlFailed("m_pPrgbarBlank", "PanelPropertyReputation", __LINE__);
        return 0;
    }
    // Comes last because BuildTree reads the sizes and styles of the label and bar found above and
    // inserts into the tree.
    BuildTree();
    return 1;
}

void PanelPropertyReputation::BuildTree()
{
    // Lines already present mean the tree is built; a second pass would add every group again.
    if (!g_pDataTemplate || !m_Lines.empty())
        return;
    for (const RenownTemplate* renown : g_pDataTemplate->GetRenownTemplateList())
        if (renown)
            m_Index[renown->nType].emplace(renown->nNodePos, renown);

    const HUD_SIZE labelSize = m_pLblBlank->GetSize();
    const HUD_SIZE barSize = m_pPrgbarBlank->GetSize();
    // Label and bar sit side by side: 80x16 and 120x20 give a line of 200x20.
    const HUD_RECT lineRect(0, 0, labelSize.width + barSize.width, std::max(labelSize.height, barSize.height));
    CHUDContainer* items = m_pTvRenow->GetTreeWindow();
    int32_t nextId = kRenownFirstLineId;
    for (const auto& [type, renowns] : m_Index) {
        auto* group = new CHUDLabel(items, nextId++, lineRect);
        std::string key;
        // The group's caption key ends in its type number, so type 3 reads
        // IDS_DLG_PROPERTY_REPUTATION_GROUPNAME_3.
        FormatA(key, "%s%d", "IDS_DLG_PROPERTY_REPUTATION_GROUPNAME_", int32_t(type));
        group->SetCaption(GetHUDStringByKey(key));
        CHUDTreeViewItem* groupItem = m_pTvRenow->InsertItem(group, m_pTvRenow->GetItemCount());
        // Without a group item there is nothing to hang the lines on, so the whole type is
        // skipped.
        if (!groupItem)
            continue;
        for (const auto& entry : renowns) {
            const RenownTemplate* renown = entry.second;
            auto* line = new CHUDLabelProgressBar(items, nextId++, lineRect);
            line->SetLabelSize(labelSize);
            line->SetBarSize(barSize);
            line->SetCaption(RenownWide(renown->szTitle, sizeof(renown->szTitle)));
            line->SetTipsText(RenownWide(renown->szDesc, sizeof(renown->szDesc)), true);
            line->GetBar()->SetSplitStyle(m_pPrgbarBlank->GetSplitStyle());
            line->GetBar()->SetProgressStyle(m_pPrgbarBlank->GetProgressStyle());
            // Taken before the push_back below, so it is the position this line is about to get.
            // The handlers capture the index, not a reference, because m_Lines may move its
            // elements as it grows.
            const size_t index = m_Lines.size();
            line->AddEventHandler(this, kRenownEventEnter, [this, index](CHUDMessage*) { ShowNumbers(m_Lines[index], true); });
            line->AddEventHandler(this, kRenownEventLeave,
                                  [this, index](CHUDMessage*) { ShowNumbers(m_Lines[index], false); });
            m_pTvRenow->InsertChildItem(groupItem, line, m_pTvRenow->GetChildCount(groupItem));
            m_Lines.push_back({line, renown});
        }
    }
}

void PanelPropertyReputation::Refresh()
{
    for (const Line& line : m_Lines) {
        const RenownEntry* entry = RenownOf(*line.pRenown);
        if (!entry)
            continue;
        int32_t low = 0;
        int32_t high = 0;
        RenownRange(*line.pRenown, entry->nValue, low, high);
        CHUDProgressBar* bar = line.pLine->GetBar();
        // The bar counts from the start of the level, not from zero renown: a value of 150 in the
        // range 100 to 300 becomes 50 out of 200.
        bar->SetProgressRange(0, high - low, 1);
        bar->SetProgress(entry->nValue - low);
        bar->SetCaption(GetReputationLevelName(*line.pRenown, entry->nValue));
    }
    // Opens the tree once and drops the flag, so later refreshes leave the groups the player has
    // folded alone.
    if (m_bExpandAll && m_pTvRenow) {
        m_pTvRenow->ExpandAll();
        m_bExpandAll = false;
    }
}

void PanelPropertyReputation::ShowNumbers(const Line& line, bool numbers)
{
    const RenownEntry* entry = RenownOf(*line.pRenown);
    if (!entry)
        return;
    CHUDProgressBar* bar = line.pLine->GetBar();
    // When the pointer leaves, the level name that Refresh normally shows is put back.
    if (!numbers) {
        bar->SetCaption(GetReputationLevelName(*line.pRenown, entry->nValue));
        return;
    }
    int32_t low = 0;
    int32_t high = 0;
    RenownRange(*line.pRenown, entry->nValue, low, high);
    std::u16string text;
    // Uses the same offsets as the bar, so 150 in the range 100 to 300 passes 50 and 200 to the
    // format.
    FormatW(text, GetHUDString("IDS_NUM_DIV_NUM").c_str(), entry->nValue - low, high - low);
    bar->SetCaption(text);
}

uint32_t PanelPropertyReputation::OnEvent(uint32_t eventId, IMessageReader*)
{
    // The bars are not touched on logout; the tree opens fully at the next renown event or other
    // call of Refresh.
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT)
        m_bExpandAll = true;
    else
        Refresh();
    return 1;
}
