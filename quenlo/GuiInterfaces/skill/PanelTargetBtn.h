// The target frame's row of action buttons for another player: team,
// trade, friend, follow, equipment view and duel. Each button runs the
// target menu's item of the same meaning.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDButton;
class CHUDDialog;

class PanelTargetBtn : public CHUDPanel {
public:
    enum EButton : int32_t { kMakeTeam = 0, kTrade, kFriend, kFollow, kWatching, kPk, kButtonCount };
    // The menu item each button stands for.
    static constexpr int32_t kMenuItems[kButtonCount] = {2, 3, 4, 5, 7, 11};

    explicit PanelTargetBtn(CHUDDialog* parent);
    int OnInitPanel() override;

    // The first four follow the flag; the view button is always enabled;
    // the duel button keeps its state.
    void EnableButtons(bool enable);
    CHUDButton* GetButton(int32_t index) const;

private:
    CHUDButton* m_pButtons[kButtonCount] = {};
};
