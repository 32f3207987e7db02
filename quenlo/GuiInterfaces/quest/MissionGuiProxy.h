// The quest log. The information view lists the character's quests in a
// tree by category and shows the selected one's brief, goals, awards and
// description, with giving up, tracking and routing; the search view lists
// the quests the character may accept, by search group. The log keeps its
// tree in step with the quest spec's notifications, runs the countdowns of
// timed quests, decides which quests the tracker shows, announces goal
// progress and talks to the NPC an auto path ends at. One instance, made
// with the world screen; the client shell reaches it through its service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDItem;
class CHUDLabel;
class CHUDMessage;
class CHUDPanel;
class CHUDRadioButton;
class CHUDScrollBar;
class CHUDTree;
class CHUDTreeView;
class CHUDTreeViewItem;
class CMissionTimerMgr;
class IMessageReader;
class PanelMissionItem;

// Installs and removes the quest windows' service of the client shell.
void BindQuestWindows();
void UnbindQuestWindows();

class MissionGuiProxy : public CHUDDialog {
public:
    // Render returns at once while the dialog is hidden (DialogFactory.h).
    using DrawsNothingWhileHiddenClass = MissionGuiProxy;

    static constexpr uint32_t kMaxQuests = 50;
    static constexpr uint32_t kMaxTrackEntries = 60;
    static constexpr int32_t kCategoryNodes = 7;

    struct Controls {
        CHUDTreeView* pTree = nullptr;
        CHUDLabel* pLblTempl = nullptr;
        CHUDButton* pBtnMap = nullptr;
        CHUDWindow* pFrmBtnMapBG = nullptr;
        CHUDCheckBox* pChkTrackAll = nullptr;
        CHUDTree* pTreeFind = nullptr;
        CHUDPanel* pDynamicPanelDes = nullptr;
        CHUDPanel* pDynamicPanelFind = nullptr;
        CHUDButton* pBtnCancel = nullptr;
        CHUDButton* pBtnGoTo = nullptr;
        CHUDRadioButton* pRBtnSearch = nullptr;
        CHUDRadioButton* pRBtnInfo = nullptr;
        CHUDCheckBox* pChbxTrack = nullptr;
        CHUDLabel* pMissionLabel = nullptr;
        CHUDLabel* pSearchLabel = nullptr;
        CHUDButton* pBtnClose = nullptr;
        CHUDButton* pBtnHelp = nullptr;
    };

    MissionGuiProxy();
    ~MissionGuiProxy() override;
    static MissionGuiProxy*& Instance();

    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    void AddQuest(uint32_t questId);
    void RemoveQuest(uint32_t questId);
    void UpdateQuest(uint32_t questId, const uint8_t* newBlock, const uint8_t* previousBlock);
    void ClearQuests();
    void TrackQuest(uint32_t questId, bool fromProfile);
    void RestoreTracking();
    void SelectQuest(uint32_t questId);
    void FillSearchList(const std::vector<uint32_t>& questIds);
    void ShowQuestInfo(uint32_t questId);
    void ShowSearchDescription(uint32_t questId);
    void ShowSearchText(const std::string& text);
    void ShowInfoView();
    void ShowSearchView();
    void OnQuestTreeSelect();
    void OnSearchTreeSelect();
    void OnRowTrackBox(uint32_t questId, int32_t state);
    void OnTrackAll();
    void OnGiveUp();
    void OnGoTo();
    void OnMapButton();
    void OnHelp();
    void InteractAtPathEnd();

    // The KeyWord an auto path goes to, kept until the path ends.
    void SetPendingPathTarget(uint32_t keyWordId) { m_nPendingPath = keyWordId; }
    uint32_t GetPendingPathTarget() const { return m_nPendingPath; }

    const Controls& GetControls() const { return m_ui; }
    CMissionTimerMgr* GetTimers() const { return m_pTimers.get(); }
    PanelMissionItem* GetRow(uint32_t questId) const;
    // The quest ids of a category's rows, in tree order.
    std::vector<uint32_t> GetCategoryQuests(int32_t category);
    CHUDItem* GetCategoryNode(int32_t category) const;
    uint32_t GetSelectedQuest() const { return m_nSelectedQuest; }
    uint32_t GetSelectedSearchQuest() const { return m_nSelectedSearch; }
    CHUDScrollBar* GetInfoScrollBar() const { return m_pScrollBarPanelDesV; }
    CHUDScrollBar* GetFindScrollBar() const { return m_pScrollBarPanelFindV; }

private:
    struct QuestRow {
        uint32_t nQuestId = 0;
        int32_t nCategory = 0;
        CHUDTreeViewItem* pItem = nullptr;
    };
    struct SearchRow {
        uint32_t nQuestId = 0;
        int32_t nType = 0;
        CHUDItem* pItem = nullptr;
    };

    bool BindControls();
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void ShowQuestCount();
    void RefreshView();
    void BuildPanelContent(CHUDPanel* panel, const std::string& text);
    void UpdatePanelScrollBar(CHUDPanel* panel, CHUDScrollBar* bar);
    CHUDScrollBar* CreatePanelScrollBar(CHUDPanel* panel, int32_t width);
    PanelMissionItem* MakeRow(uint32_t questId, const std::u16string& text);
    CHUDCheckBox* RowCheckBox(uint32_t questId) const;
    void UncheckTrack();

    Controls m_ui;
    CHUDScrollBar* m_pScrollBarPanelDesV = nullptr;
    CHUDScrollBar* m_pScrollBarPanelFindV = nullptr;
    CHUDTreeViewItem* m_pCategoryNodes[kCategoryNodes] = {};
    uint32_t m_nSelectedQuest = 0;
    uint32_t m_nSelectedSearch = 0;
    uint32_t m_nPendingPath = 0;
    std::unordered_map<uint32_t, QuestRow> m_Rows;
    std::unordered_map<std::string, CHUDItem*> m_SearchGroups;
    std::unordered_map<uint32_t, SearchRow> m_SearchRows;
    std::unique_ptr<CMissionTimerMgr> m_pTimers;
};
