/*
 * Draws one row of the buildings window, a cell per building level with icon, name, wear, state
 * and construction bar. Fill picks the level records of the row's tier and passes them to
 * FillCell, which shows wear and state in the cell of the current level. ShowConstruction then
 * turns on the bar of the level being built; it relies on the building id and tier that Fill
 * stores. OnInitPanel must have succeeded before either, as the cells are used without null
 * checks.
 */
#include "DlgGangBuilding_Item.h"

#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "SpecPointers.h"

namespace {


struct ItemStateLook {
    uint32_t state;
    const char* key;
    int32_t colour;
};
// Matched by the state value, not by position. A state missing here gets an empty caption and
// colour 10000 in FillCell.
const ItemStateLook kItemStates[] = {{1, "IDS_DLG_GANGBUILDITEM_LBLSTATEDESTROYED", 1287},
                                     {2, "IDS_DLG_GANGBUILDITEM_LBLSTATENULL", 1283},
                                     {3, "IDS_DLG_GANGBUILDITEM_LBLSTATEGOOD", 1282},
                                     {4, "IDS_DLG_GANGBUILDITEM_LBLSTATEBUILD", 1280}};

// The string under the key must take two integers, in the order a, b.
std::u16string ItemPair(const char* key, int32_t a, int32_t b)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), a, b);
    return out;
}

} // namespace

DlgGangBuilding_Item::DlgGangBuilding_Item(CHUDContainer* parent) : CHUDPanel(parent) {}

int DlgGangBuilding_Item::OnInitPanel()
{
    // Control names end in the cell number, and one missing control fails the whole panel with 0.
    // A cell that later gets no level record stays as it is set up here, without name, wear or
    // state.
    for (int32_t k = 0; k < kCells; ++k) {
        std::string name;
        FormatA(name, "DlgGangBuilding_Item_PbrHP_%d", k);
        m_pPbrHP[k] = dynamic_cast<CHUDProgressBar*>(GetChildByName(name.c_str()));
        FormatA(name, "DlgGangBuilding_Item_Pic_%d", k);
        m_pPic[k] = GetChildByName(name.c_str());
        FormatA(name, "DlgGangBuilding_Item_LblName_%d", k);
        m_pLblName[k] = dynamic_cast<CHUDLabel*>(GetChildByName(name.c_str()));
        FormatA(name, "DlgGangBuilding_Item_LblState_%d", k);
        m_pLblState[k] = dynamic_cast<CHUDLabel*>(GetChildByName(name.c_str()));
        FormatA(name, "DlgGangBuilding_Item_PbrBuild_%d", k);
        m_pPbrBuild[k] = dynamic_cast<CHUDProgressBar*>(GetChildByName(name.c_str()));
        if (!m_pPbrHP[k] || !m_pPic[k] || !m_pLblName[k] || !m_pLblState[k] || !m_pPbrBuild[k])
            return 0;
        m_pPbrHP[k]->SetProgressRange(0, 100, 1);
        m_pPbrBuild[k]->SetProgressRange(0, 100, 1);
        m_pPbrHP[k]->Show(false);
        m_pLblState[k]->Show(false);
        m_pLblName[k]->SetCaption(u"");
    }
    return 1;
}

void DlgGangBuilding_Item::Fill(const GuildBuildingEntry& building, int32_t tier)
{
    m_nBuildingId = GangBuilding::From(building).nBuildingId;
    m_nTier = tier;
    if (!g_pDataTemplate || !g_pDataTemplate->GetGuildBuildingTemplate(m_nBuildingId))
        return;
    const auto& levels = g_pDataTemplate->GetGuildBuildingLevelList();
    int32_t cell = 0;
    // Takes this building's levels from 5 * tier + 1 to 5 * tier + 5, so 6 to 10 for tier 1. Cells
    // are handed out in list order, while FillCell derives a cell's level from its number: the
    // records must come in rising order without gaps for the two to agree.
    for (const GuildBuildingLevel* level : levels) {
        if (cell >= kCells)
            break;
        if (!level || level->nBuildingId != m_nBuildingId || level->iLevel < 5 * tier + 1 || level->iLevel > 5 * tier + 5)
            continue;
        FillCell(cell++, building, *level);
    }
}

void DlgGangBuilding_Item::FillCell(int32_t k, const GuildBuildingEntry& building, const GuildBuildingLevel& level)
{
    const GuildBuildingTemplate* record = g_pDataTemplate->GetGuildBuildingTemplate(m_nBuildingId);
    // An empty text would install nothing and leave the old tooltip on.
    m_pPic[k]->SetTips(nullptr, false);
    m_pPbrHP[k]->SetTips(nullptr, false);
    m_pPbrBuild[k]->SetTips(nullptr, false);
    std::u16string levelName;
    FormatW(levelName, GetHUDString("IDS_DLG_GANGBUILDLEVEL_NAME").c_str(),
            record ? gangwindows::Wide(record->szName, sizeof(record->szName)) : std::u16string(), level.iLevel);
    // The description tooltip goes with the icon; without a style for iIconId the cell has
    // neither.
    if (const HUDBGStyle* icon = GetHUDRes()->GetBGStyle(level.iIconId)) {
        m_pPic[k]->SetBGStyle(icon);
        std::u16string tip;
        FormatW(tip, u"%s\n%s", levelName, gangwindows::Wide(level.szDesc, sizeof(level.szDesc)));
        m_pPic[k]->SetTipsText(tip, true);
    } else {
        m_pPic[k]->SetBGStyle(nullptr);
    }
    m_pLblName[k]->SetCaption(levelName);
    m_pPbrBuild[k]->SetProgressRange(0, 100, 1);
    m_pPbrBuild[k]->SetProgress(1);
    m_pPbrBuild[k]->Enable(false);
    const int32_t current = int32_t(GangBuilding::From(building).nLevel);
    // Cell k stands for level 5 * tier + k + 1: a building at level 7 shows its wear and state in
    // cell 1 of tier 1, as 5 + 1 + 1 = 7. The other cells hide both.
    if (current != 5 * m_nTier + k + 1) {
        m_pPbrHP[k]->Show(false);
        m_pLblState[k]->Show(false);
        return;
    }
    const int32_t wear = int32_t(GangBuilding::From(building).nWear);
    m_pPbrHP[k]->Show(true);
    m_pPbrHP[k]->SetProgressRange(0, level.iFray, 1);
    m_pPbrHP[k]->SetProgress(wear);
    m_pPbrHP[k]->SetTipsText(ItemPair("IDS_DLG_GANGBUILDLEVEL_WEARDEGREE", wear, level.iFray), true);
    const uint32_t state = GangBuilding::From(building).nState;
    const char* key = nullptr;
    int32_t colour = 10000;
    for (const ItemStateLook& look : kItemStates)
        if (look.state == state) {
            key = look.key;
            colour = look.colour;
        }
    m_pLblState[k]->Show(true);
    m_pLblState[k]->SetCaption(key ? GetHUDString(key) : std::u16string());
    m_pLblState[k]->SetColorStyle(GetHUDRes()->GetColorStyle(colour));
}

// The bar belongs to the level after the current one. At level 7, 7 / 5 = 1 picks tier 1 and 7 % 5
// = 2 picks cell 2, which stands for level 8; at level 5 it is cell 0 of tier 1, for level 6.
void DlgGangBuilding_Item::ShowConstruction(const GuildBuildingEntry& building)
{
    const int32_t level = int32_t(GangBuilding::From(building).nLevel);
    // A negative level must be refused explicitly: -1 / 5 is 0 and would match tier 0, and -1 % 5
    // is -1, an index before the array.
    if (level < 0 || level / 5 != m_nTier || GangBuilding::From(building).nState != GangBuilding::kUnderConstruction || !g_pDataTemplate)
        return;
    // The amount of construction needed comes from the record of the current level, not of the
    // next one. If that level has no record, the bar stays disabled.
    const GuildBuildingLevel* record = g_pDataTemplate->GetGuildBuildingLevel(m_nBuildingId, level);
    if (!record)
        return;
    CHUDProgressBar* bar = m_pPbrBuild[level % 5];
    const int32_t degree = int32_t(GangBuilding::From(building).nBuildDegree);
    bar->Enable(true);
    bar->SetProgressRange(0, record->iConstruct, 1);
    bar->SetProgress(degree);
    bar->SetTipsText(ItemPair("IDS_DLG_GANGBUILDLEVEL_BUILDDEGREE", degree, record->iConstruct), true);
}
