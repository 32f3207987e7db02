/*
 * Lists the gang's buildings of the category picked with the radio buttons, giving a building one
 * or two rows of five levels. A radio change, showing the window and the building event all end in
 * Rebuild, which discards the rows and creates them afresh from g_pGangSpec and the data tables.
 * Each row is a DlgGangBuilding_Item living in the list view's rows window.
 */
#include "DlgGangBuilding.h"

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "DlgGangBuilding_Item.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "HUDButton.h"
#include "HUDLVWindow.h"
#include "HUDListView.h"
#include "HUDRadioButton.h"
#include "InlMsg.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kBuildingEventClick = 107;
constexpr int32_t kBuildingEventCheck = 109;

} // namespace

DlgGangBuilding::DlgGangBuilding(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangBuilding, this);
    Datalayer::GetInstance()->Register(INLMSG_GUILDBUILDING_DATA_NOTIFY,
                                       NewDatalayerCallback(this, &DlgGangBuilding::OnEvent));
}

DlgGangBuilding::~DlgGangBuilding()
{
    if (g_pDlgGangBuilding == this)
        g_pDlgGangBuilding = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_GUILDBUILDING_DATA_NOTIFY, this);
    // The list view is null here if OnInitDialog did not run or did not find it.
    if (m_pLstv)
        m_pLstv->DeleteAllItems(true);
}

int DlgGangBuilding::OnInitDialog()
{
    m_pRadElementary = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgGangBuilding_RadElementary"));
    m_pRadSecondary = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgGangBuilding_RadSecondary"));
    m_pRadAdvanced = dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgGangBuilding_RadAdvanced"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgGangBuilding_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgGangBuilding_BtnClose"));
    m_pLstv = dynamic_cast<CHUDListView*>(FindChildByName("DlgGangBuilding_Lstv"));
    if (!m_pRadElementary || !m_pRadSecondary || !m_pRadAdvanced || !m_pBtnHelp || !m_pBtnClose || !m_pLstv)
        return 0;
    m_pLstv->SetHeaderHeight(0);
    for (CHUDRadioButton* radio : {m_pRadElementary, m_pRadSecondary, m_pRadAdvanced})
        radio->AddEventHandler(this, kBuildingEventCheck, [this](CHUDMessage*) {
            // The category has to be updated before Rebuild, which filters by it.
            SetCategoryFromRadios();
            Rebuild();
        });
    m_pBtnHelp->AddEventHandler(this, kBuildingEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kBuildingEventClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgGangBuilding::OnShow()
{
    Rebuild();
    CHUDDialog::OnShow();
}

// Goes straight to CHUDContainer, passing over CHUDDialog.
void DlgGangBuilding::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDContainer::OnMouseWheel(message);
}

// Falls back to 0, elementary, when neither of the other two buttons is checked.
void DlgGangBuilding::SetCategoryFromRadios()
{
    m_nCategory = m_pRadAdvanced->GetCheck() ? 2 : m_pRadSecondary->GetCheck() ? 1 : 0;
}

void DlgGangBuilding::Rebuild()
{
    if (!m_pLstv)
        return;
    // Emptied before the checks below, so a player without a gang sees an empty list and not the
    // former buildings.
    m_pLstv->DeleteAllItems(true);
    const GuildDataEntry* guild = gangwindows::Guild();
    if (!guild || guild->nGuildId == 0 || !g_pDataTemplate)
        return;
    const CGangSpec::BuildingList* list = g_pGangSpec->GetBuildingList(guild->nGuildId);
    if (!list)
        return;
    int32_t rowId = 0;
    for (const GuildBuildingEntry& building : *list) {
        const uint32_t buildingId = GangBuilding::From(building).nBuildingId;
        const GuildBuildingTemplate* record = g_pDataTemplate->GetGuildBuildingTemplate(buildingId);
        if (!record || record->iCategory != m_nCategory)
            continue;
        // A record for level 6 shows that the building goes beyond five levels and needs a second
        // row: tier 0 covers levels 1 to 5, tier 1 covers 6 to 10.
        const int32_t tiers = g_pDataTemplate->GetGuildBuildingLevel(buildingId, 6) ? 2 : 1;
        for (int32_t tier = 0; tier < tiers; ++tier) {
            CHUDContainer* rows = m_pLstv->GetRowsWindow();
            auto* row = new DlgGangBuilding_Item(rows);
            if (!GetFactoryMgr()->LoadPanelLayout(row, DlgGangBuilding_Item::kLayout)) {
                // The rows window is the row's parent, so a row whose layout fails is removed
                // through it. rowId has not advanced, which keeps the numbering free of gaps.
                rows->DeleteChild(row);
                continue;
            }
            CHUDInterface* root = CHUDInterface::GetInstance();
            row->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
            row->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
            // Fill stores the building id and tier and resets the construction bars.
            // ShowConstruction needs the first two and enables one of the bars, so the calls must
            // keep this order.
            row->Fill(building, tier);
            row->ShowConstruction(building);
            // The last value packs level and tier: level 7 in tier 1 gives 71, and the same
            // building's tier 0 row gives 70.
            m_pLstv->InsertItem(rowId++, 0, row, 0, uint32_t(tier) + 10 * GangBuilding::From(building).nLevel);
        }
    }
}

uint32_t DlgGangBuilding::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId != INLMSG_GUILDBUILDING_DATA_NOTIFY)
        return 0;
    Rebuild();
    return 1;
}
