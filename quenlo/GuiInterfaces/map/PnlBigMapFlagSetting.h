// The big map's marker filter: six check boxes choosing which marker kinds
// both map controls show, and the PvP score frame of the current map. The
// mask is kept per account by the big map ("LastBigMapFlag").
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDCheckBox;
class PnlMiniMapPVPScore;

class PnlBigMapFlagSetting : public CHUDPanel {
public:
    enum EBox : int32_t {
        kBoxFunNpc,
        kBoxMissionNpc,
        kBoxTeammate,
        kBoxTransmitNpc,
        kBoxMonster,
        kBoxPvp,
        kBoxCount,
    };

    explicit PnlBigMapFlagSetting(CHUDContainer* parent);
    ~PnlBigMapFlagSetting() override;
    int OnInitPanel() override;

    // Keeps the mask and checks the boxes by the kinds they govern.
    void SetFlags(int32_t mask);
    int32_t GetFlags() const { return m_nFlags; }
    // The mask the boxes choose; kinds no box governs stay shown.
    int32_t GetMask() const;
    // The score frame shows itself or not for the current map.
    void RefreshPvpScore();

    CHUDCheckBox* GetBox(int32_t box) const { return box >= 0 && box < kBoxCount ? m_pBoxes[box] : nullptr; }
    PnlMiniMapPVPScore* GetScorePanel() const { return m_pPnlPVPScore; }

private:
    int32_t m_nFlags = -1;
    CHUDCheckBox* m_pBoxes[kBoxCount] = {};
    PnlMiniMapPVPScore* m_pPnlPVPScore = nullptr;
};
