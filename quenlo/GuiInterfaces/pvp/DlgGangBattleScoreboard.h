// The small scoreboard of the guild battle being fought: both sides' scores
// against their targets, a join button, and a title to drag it by. The
// guild battle window shows it while a battle is fought. One instance, made
// with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class IMessageReader;

class DlgGangBattleScoreboard;
inline DlgGangBattleScoreboard* g_pDlgGangBattleScoreboard = nullptr;

class DlgGangBattleScoreboard : public CHUDDialog {
public:
    DlgGangBattleScoreboard();
    ~DlgGangBattleScoreboard() override;
    int OnInitDialog() override;

    // The scores of the battle information, with mode 1's targets.
    void RefreshScores();

    CHUDLabel* GetScoreLabel(int32_t side) const { return side == 0 ? m_pLbl0 : side == 1 ? m_pLbl1 : nullptr; }
    CHUDButton* GetJoinButton() const { return m_pBtnJoin; }
    CHUDButton* GetTitleButton() const { return m_pBtnTitle; }

private:
    uint32_t OnScore(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnTitle = nullptr;
    CHUDLabel* m_pLbl0 = nullptr;
    CHUDLabel* m_pLbl1 = nullptr;
    CHUDButton* m_pBtnJoin = nullptr;
    HUD_POSITION m_DragOrigin;
};
