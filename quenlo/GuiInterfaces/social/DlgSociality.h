// The player's social window: a row of tab radio buttons over one panel per
// tab (friends, blacklist, enemies, clan, gang, PvP contest information,
// title replacement). It owns the panels, switches between them, resets them
// at login and logout and keeps the hide-offline choices of the friend,
// enemy and clan tabs in the user profile. It also carries the clan
// requests of the clan tab and the clan appointment window. One instance,
// made with the world screen, reached through g_pDlgSociality.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDPanel;
class CHUDRadioButton;
class DlgTitle_Replace;
class IMessageReader;
class PanelGang;
class PanelPVPContestInfo;
class PanelSocialityBlackList;
class PanelSocialityClan;
class PanelSocialityEnemy;
class PanelSocialityFriends;

class DlgSociality;
inline DlgSociality* g_pDlgSociality = nullptr;

class DlgSociality : public CHUDDialog {
public:
    // The tab radio buttons, in binding order.
    enum ETab : int32_t {
        kTabFriends,
        kTabBlackList,
        kTabEnemy,
        kTabClan,
        kTabGang,
        kTabCamp,
        kTabPVPContest,
        kTabTitle,
        kTabCount
    };

    DlgSociality();
    ~DlgSociality() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Shows each panel exactly while its radio button is checked; the camp
    // tab has no panel and hides them all.
    void SwitchTab();
    // The help page of the visible tab ("HelpID" of the first visible panel).
    void ShowTabHelp();

    // The clan requests (society actions 769 to 774); the callers confirm.
    void RequestCreateClan(const char* name);
    void RequestAddClanMember(const char* name);
    void RequestLeaveClan();
    void RequestRemoveClanMember(const char* name);
    void RequestClanNotice(const char* text);
    // Without a name the post is vacated.
    void RequestClanPost(int32_t post, const char* name = nullptr);
    // A society action on a named player from other windows (the action
    // panel's clan invitation, 770); other types go out with value 0.
    void SocietyAction(int32_t type, const std::string& name);

    CHUDRadioButton* GetTabButton(int32_t tab) const { return tab >= 0 && tab < kTabCount ? m_pTabs[tab] : nullptr; }
    CHUDButton* GetHelpButton() const { return m_pBtnHelp; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    PanelSocialityFriends* GetFriendsPanel() const { return m_pFriends; }
    PanelSocialityBlackList* GetBlackListPanel() const { return m_pBlackList; }
    PanelSocialityEnemy* GetEnemyPanel() const { return m_pEnemy; }
    PanelSocialityClan* GetClanPanel() const { return m_pClan; }
    PanelGang* GetGangPanel() const { return m_pGang; }
    PanelPVPContestInfo* GetPVPPanel() const { return m_pPVP; }
    DlgTitle_Replace* GetTitlePanel() const { return m_pTitle; }
    // The panel of a tab; null for the camp tab.
    CHUDPanel* GetTabPanel(int32_t tab) const;

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void SendClanAction(int32_t type, const char* target, int32_t value, const char* text);

    PanelSocialityFriends* m_pFriends = nullptr;
    DlgTitle_Replace* m_pTitle = nullptr;
    PanelSocialityBlackList* m_pBlackList = nullptr;
    PanelSocialityEnemy* m_pEnemy = nullptr;
    PanelSocialityClan* m_pClan = nullptr;
    PanelGang* m_pGang = nullptr;
    PanelPVPContestInfo* m_pPVP = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDRadioButton* m_pTabs[kTabCount] = {};
};

// The client shell's 'O' key reaches the window through the social windows'
// service, installed when the module loads.
void BindSocialWindows();
void UnbindSocialWindows();
