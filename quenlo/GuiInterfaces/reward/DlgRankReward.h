// The rank reward window: a server script's rich text for a ranking reward,
// whose links the player picks; a pick sends the choice back.
#pragma once

#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRichLabel;

class DlgRankReward;
inline DlgRankReward* g_pDlgRankReward = nullptr;

class DlgRankReward : public CHUDDialog {
public:
    DlgRankReward();
    ~DlgRankReward() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Replaces the text with the script's document and shows the window.
    void ShowReward(const std::string& text);
    void OnLink(const std::string& data);

    struct Controls {
        CHUDButton* m_pBtnReturn = nullptr;
        CHUDRichLabel* m_pRbl = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }

private:
    Controls m_ui;
};
