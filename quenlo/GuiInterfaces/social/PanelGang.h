// The gang tab of the sociality window and the hub of the gang windows: the
// player's gang (name, level, prosperity, fund, business quota, member
// clans, notice), the member list with its context menu, the talisman
// ranking of the members, the buttons that found, join, leave or dismiss a
// gang, invite, donate and edit the notice, and the buttons of the gang's
// other windows. After leaving a gang it counts down the 24 hours before
// the player may join another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDBoxRef.h"
#include "HUDPanel.h"
#include "SocialityList.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDInputBox;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
class CHUDMenu;
class CHUDRadioButton;
class CHUDTimerLabel;
class IMessageReader;
struct BuddyInfoEntry;
struct HUDColorStyle;

class PanelGang : public CHUDPanel {
public:
    static constexpr uint32_t kLeaveWait = 86400;
    static constexpr uint32_t kMutedInGang = 16;
    static constexpr uint32_t kGangChannel = 16;

    explicit PanelGang(CHUDContainer* parent);
    ~PanelGang() override;
    int OnInitPanel() override;
    void OnPanelShow() override;
    void OnPanelHide() override;
    void OnRButtonUp(CHUDMouseMessage* message) override;

    void RebuildMembers();
    void UpdateInfo();
    void ShowNotice(const std::u16string& text);
    void ResetInfo();
    void UpdateButtons();
    void UpdateLeaveTimer();
    void PrepareMemberMenu();
    void ConfirmKick(uint32_t memberId);
    void EditNotice();
    void PromptGangName();
    void RunMenuCommand(int32_t id);
    void OnButton(CHUDButton* button);
    void SwitchNotice();
    // The talisman ranking of 558: the count is bounded by the 16-byte
    // entries the message still holds.
    void ReadTrumpRank(IMessageReader* reader);

    CHUDListView* GetList() const { return m_pListView; }
    CHUDListView* GetRankList() const { return m_pLstvTrumpRank; }
    CHUDCheckBox* GetHideOfflineBox() const { return m_pChkHideOffline; }
    CHUDTimerLabel* GetLeaveTimer() const { return m_pLblLeaveCoolDown; }
    CHUDMenu* GetMenu() const { return m_pMenuGangList; }
    CHUDMenu* GetPossieMenu() const { return m_pMenuPossie; }
    CHUDMenu* GetMongerMenu() const { return m_pMenuMonger; }
    CHUDLabel* GetLabel(const char* name) const;
    CHUDButton* GetButton(const char* name) const;
    uint32_t GetSelectedMember() const { return m_nSelected; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void AddMemberRow(int32_t rowId, const BuddyInfoEntry& buddy);
    // The row's cells show the member; false when a cell is missing.
    bool FillMemberRow(CHUDLVItem* row, const BuddyInfoEntry& buddy);
    void OnRowChosen();
    void RefreshClanLabel();
    std::u16string SelectedName() const;
    bool IsOwnId(uint32_t charId) const;

    CHUDListView* m_pListView = nullptr;
    CHUDMenu* m_pMenuGangList = nullptr;
    CHUDMenu* m_pMenuPossie = nullptr;
    CHUDMenu* m_pMenuElite = nullptr;
    CHUDMenu* m_pMenuMember = nullptr;
    CHUDMenu* m_pMenuMonger = nullptr;
    CHUDCheckBox* m_pChkHideOffline = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pLblValue = nullptr;
    CHUDLabel* m_pLblBoom = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDLabel* m_pLblMemberAmount = nullptr;
    CHUDLabel* m_pLblBusinessQuota = nullptr;
    CHUDLabel* m_pLblTest = nullptr;
    CHUDTimerLabel* m_pLblLeaveCoolDown = nullptr;
    CHUDRadioButton* m_pRadHistory = nullptr;
    CHUDRadioButton* m_pRadNotice = nullptr;
    CHUDRadioButton* m_pRadTrumpRank = nullptr;
    CHUDButton* m_pBtnAction = nullptr;
    CHUDButton* m_pBtnAdd = nullptr;
    CHUDButton* m_pBtnApply = nullptr;
    CHUDButton* m_pBtnDismiss = nullptr;
    CHUDButton* m_pBtnNotice = nullptr;
    CHUDButton* m_pBtnPossie = nullptr;
    CHUDButton* m_pBtnMonger = nullptr;
    CHUDButton* m_pBtnTechnology = nullptr;
    CHUDButton* m_pBtnDonate = nullptr;
    CHUDButton* m_pBtnBuilding = nullptr;
    CHUDButton* m_pBtnRevenge = nullptr;
    CHUDButton* m_pBtnAchievement = nullptr;
    CHUDButton* m_pBtnChallenge = nullptr;
    CHUDButton* m_pBtnLeave = nullptr;
    CHUDButton* m_pBtnKickPlayer = nullptr;
    CHUDListView* m_pLstvTrumpRank = nullptr;
    const HUDColorStyle* m_pOnline = nullptr;
    const HUDColorStyle* m_pOffline = nullptr;

    uint32_t m_nSelected = 0;
    std::u16string m_LastNotice;
    uint32_t m_nClanLimit = 0;
    int64_t m_nServerTime = -1;
    THUDBoxRef<CHUDInputBox> m_NameBox;
    std::vector<CHUDMenu*> m_LooseMenus;
    // Name, level, profession, sex, post, line and the two gang counters.
    static constexpr int32_t kMemberColumns = 8;
    SocialityList::KeptRows m_KeptRows;
    // Room for the cell texts of a rebuild.
    std::u16string m_Text;
};
