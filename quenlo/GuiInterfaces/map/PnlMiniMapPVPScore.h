// The small frame on the big map with the camp scores of the PvP contest on
// the player's current map: the contest page's four score rows, shown only
// when the current map has a score table.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDLabel;
class IMessageReader;

class PnlMiniMapPVPScore : public CHUDPanel {
public:
    static constexpr int32_t kScoreRows = 4;

    explicit PnlMiniMapPVPScore(CHUDContainer* parent);
    ~PnlMiniMapPVPScore() override;
    int OnInitPanel() override;

    // The rows of the current map, and the frame shown only with a table.
    void Refresh();
    // All rows hidden, then the key's camps; false without a score table.
    bool ShowScores(uint32_t mapKey);
    // The key of the player's map: line x 1000000 + map id on a line map,
    // the map id itself for an instance; 0 without character data.
    static uint32_t CurrentMapKey();

    CHUDLabel* GetScoreNameLabel(int32_t row) const;
    CHUDLabel* GetScoreLabel(int32_t row) const;
    CHUDWindow* GetScoreSign(int32_t row) const;

private:
    uint32_t OnScores(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pFrm = nullptr;
    CHUDWindow* m_pPicBG = nullptr;
    CHUDWindow* m_pLbl = nullptr;
    CHUDWindow* m_pPicCamp[3] = {};
    CHUDWindow* m_pLblPointCamp[kScoreRows] = {};
    CHUDWindow* m_pLblGoalCamp[kScoreRows] = {};
    CHUDWindow* m_pLblSignCamp[kScoreRows] = {};
};
