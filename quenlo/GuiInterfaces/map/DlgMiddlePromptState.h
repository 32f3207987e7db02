// The three state labels in the middle of the world screen: the player walks
// an automatic path, the player fights automatically (which hides the path
// label while it lasts), or other players (and their head-up displays) are
// hidden. The map manager, the automatic battle assistant and the option
// pages switch the states. One instance, made hidden with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDLabel;

class DlgMiddlePromptState;
inline DlgMiddlePromptState* g_pDlgMiddlePromptState = nullptr;

class DlgMiddlePromptState : public CHUDDialog {
public:
    DlgMiddlePromptState();
    ~DlgMiddlePromptState() override;
    int OnInitDialog() override;

    void SetAutoPath(int32_t flag);
    void SetAutoFight(int32_t flag);
    // 0 nobody hidden, 1 models hidden, 2 models and head-up displays hidden.
    void SetHideMode(int32_t mode);

    int32_t GetAutoPath() const { return m_nAutoPath; }
    int32_t GetAutoFight() const { return m_nAutoFight; }
    int32_t GetHideMode() const { return m_nHideMode; }
    CHUDLabel* GetAutoPathLabel() const { return m_pLblAutoPath; }
    CHUDLabel* GetAutoFightLabel() const { return m_pLblAutoFight; }
    CHUDLabel* GetHidePlayersLabel() const { return m_pLblHidePlayers; }

private:
    int32_t m_nHideMode = 0;
    CHUDLabel* m_pLblAutoPath = nullptr;
    CHUDLabel* m_pLblAutoFight = nullptr;
    CHUDLabel* m_pLblHidePlayers = nullptr;
    int32_t m_nAutoPath = 0;
    int32_t m_nAutoFight = 0;
};

// The hide mode the option pages chose, for the window when it exists.
void SetMiddlePromptHideMode(int32_t mode);
