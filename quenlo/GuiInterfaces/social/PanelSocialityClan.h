// The clan tab of the sociality window: the player's clan (name, level,
// member limit, value, prosperity, online count, notice), its members with a
// context menu of player actions, and the buttons that add and remove
// members, donate, edit the notice, switch free joining, open the posts
// dialog and leave the clan. Without a clan it shows what is left of the
// 24-hour wait after leaving one; it also answers the server's prompt for
// the name of a clan being founded.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBoxRef.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDInputBox;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
class CHUDMenu;
class CHUDRadioButton;
class IMessageReader;
struct BuddyInfoEntry;
struct HUDColorStyle;

class PanelSocialityClan : public CHUDPanel {
public:
    static constexpr uint32_t kClanMemberLimit = 15;
    static constexpr uint32_t kRejoinWait = 86400;

    explicit PanelSocialityClan(CHUDContainer* parent);
    ~PanelSocialityClan() override;
    int OnInitPanel() override;
    void Show(bool show) override;

    void Reset();
    void LoadHideOffline();
    bool StoreHideOffline();
    void Rebuild();
    void RefreshLabels();
    void RefreshButtons();
    void RefreshRejoinTimer();
    void PrepareRow();
    void RunMenuCommand(int32_t id);
    void AddMember();
    void OpenPosts();
    void Donate();
    void EditNotice();
    void DeleteSelected();
    void Quit();
    void PromptClanName(uint64_t amount, uint32_t currency);

    // The local player's clan post: the post of his buddy record when the
    // member set holds him, else 6.
    static uint32_t GetPlayerClanPost();

    CHUDListView* GetList() const { return m_pList; }
    CHUDCheckBox* GetHideOfflineBox() const { return m_pChkHideOffline; }
    CHUDCheckBox* GetFreeJoinBox() const { return m_pChkFreeInto; }
    CHUDLabel* GetLabel(const char* name) const;
    CHUDButton* GetButton(const char* name) const;
    CHUDMenu* GetMenu() const { return m_pMenu; }
    uint32_t GetOnlineCount() const { return m_onlineCount; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void AddMemberRow(int32_t rowId, const BuddyInfoEntry& buddy);
    std::u16string SelectedName() const;

    CHUDListView* m_pList = nullptr;
    CHUDCheckBox* m_pChkHideOffline = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pLblValue = nullptr;
    CHUDLabel* m_pLblBoom = nullptr;
    CHUDButton* m_pBtnAdd = nullptr;
    CHUDButton* m_pBtnTechnology = nullptr;
    CHUDButton* m_pBtnPossieList = nullptr;
    CHUDButton* m_pBtnDonate = nullptr;
    CHUDButton* m_pBtnUpdateBulletin = nullptr;
    CHUDButton* m_pBtnDelete = nullptr;
    CHUDButton* m_pBtnHistory = nullptr;
    CHUDButton* m_pBtnQuit = nullptr;
    CHUDButton* m_pBtnRank = nullptr;
    CHUDRadioButton* m_pRadNotice = nullptr;
    CHUDLabel* m_pLblTimer = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDCheckBox* m_pChkFreeInto = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDLabel* m_pLblMemberAmount = nullptr;
    CHUDLabel* m_pLblBulletin = nullptr;
    CHUDMenu* m_pMenu = nullptr;
    const HUDColorStyle* m_pOnline = nullptr;
    const HUDColorStyle* m_pOffline = nullptr;

    uint32_t m_onlineCount = 0;
    uint32_t m_serverTime = 0;
    uint32_t m_leaveTime = 0;
    THUDBoxRef<CHUDInputBox> m_Prompt;
    bool m_bLoaded = false;
    std::u16string m_FmtName;
    std::u16string m_FmtLevel;
    std::u16string m_FmtMemberAmount;
    std::u16string m_FmtValue;
    std::u16string m_FmtBoom;
    std::u16string m_FmtBoomUpper;
    std::u16string m_FmtCount;
    std::u16string m_FmtTimer;
};
