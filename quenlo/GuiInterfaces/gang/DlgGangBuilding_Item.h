// A row of the gang buildings window: five consecutive levels of one
// building (tier 0: levels 1 to 5, tier 1: levels 6 to 10), each cell with
// the level's icon and name, the wear of the current level, the building's
// state and the construction of the level being built.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDLabel;
class CHUDProgressBar;
class CHUDWindow;
struct GuildBuildingEntry;
struct GuildBuildingLevel;

class DlgGangBuilding_Item : public CHUDPanel {
public:
    static constexpr int32_t kCells = 5;
    static constexpr const char* kLayout = "DlgGangBuilding_Item.xml";

    explicit DlgGangBuilding_Item(CHUDContainer* parent);
    int OnInitPanel() override;

    // The building's levels of the tier into the cells.
    void Fill(const GuildBuildingEntry& building, int32_t tier);
    // The construction bar of the level being built, when it lies in this
    // row and the building is under construction.
    void ShowConstruction(const GuildBuildingEntry& building);

    CHUDProgressBar* GetWearBar(int32_t k) const { return k >= 0 && k < kCells ? m_pPbrHP[k] : nullptr; }
    CHUDWindow* GetPicture(int32_t k) const { return k >= 0 && k < kCells ? m_pPic[k] : nullptr; }
    CHUDLabel* GetNameLabel(int32_t k) const { return k >= 0 && k < kCells ? m_pLblName[k] : nullptr; }
    CHUDLabel* GetStateLabel(int32_t k) const { return k >= 0 && k < kCells ? m_pLblState[k] : nullptr; }
    CHUDProgressBar* GetBuildBar(int32_t k) const { return k >= 0 && k < kCells ? m_pPbrBuild[k] : nullptr; }
    uint32_t GetBuildingId() const { return m_nBuildingId; }
    int32_t GetTier() const { return m_nTier; }

private:
    void FillCell(int32_t k, const GuildBuildingEntry& building, const GuildBuildingLevel& level);

    CHUDProgressBar* m_pPbrHP[kCells] = {};
    CHUDWindow* m_pPic[kCells] = {};
    CHUDLabel* m_pLblName[kCells] = {};
    CHUDLabel* m_pLblState[kCells] = {};
    CHUDProgressBar* m_pPbrBuild[kCells] = {};
    uint32_t m_nBuildingId = 0;
    int32_t m_nTier = 0;
};
