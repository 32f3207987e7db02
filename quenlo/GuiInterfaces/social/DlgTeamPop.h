// What the team member frames show beside each member: the chat bubble
// with the member's last team-channel message, hidden again after a while,
// and the name panel with the member's name and up to two VIP title
// pictures.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "HUDPanel.h"

class CHUDFrame;
class CHUDLabel;
class CHUDPicture;
class CHUDRichLabel;
class CTimer;
struct TEAM_MEMBER;

class DlgTeamPop : public CHUDDialog {
public:
    DlgTeamPop();
    ~DlgTeamPop() override;
    int OnInitDialog() override;

    // Shows the markup (another player's chat: its tags only) for the
    // duration; a text that does not parse leaves the bubble as it was.
    void SetText(const std::string& markup, uint32_t durationMs);

    CHUDRichLabel* GetTextLabel() const { return m_pRbl; }
    CHUDFrame* GetFrame() const { return m_pFrm; }

private:
    void OnHideTimer(CTimer* timer);

    CHUDFrame* m_pFrm = nullptr;
    CHUDPicture* m_pPic = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CTimer* m_pHideTimer = nullptr;
    int32_t m_nRblBottom = 0, m_nRblRight = 0;
    int32_t m_nFrmBottom = 0, m_nFrmRight = 0;
    int32_t m_nMinWidth = 10, m_nMinHeight = 10;
    int32_t m_nTextWidth = 194, m_nTextHeight = 44;
};

class DlgTeamMemberName : public CHUDPanel {
public:
    explicit DlgTeamMemberName(CHUDContainer* parent);
    int OnInitPanel() override;

    // The title pictures after the name the label shows; hidden for none.
    void SetVipTitles(const TEAM_MEMBER* member);

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDPicture* GetPellixVipPicture() const { return m_pPicPellixVip; }
    CHUDPicture* GetGameVipPicture() const { return m_pPicGameVip; }

private:
    CHUDPicture* m_pPicPellixVip = nullptr;
    CHUDPicture* m_pPicGameVip = nullptr;
    CHUDLabel* m_pLblName = nullptr;
};
