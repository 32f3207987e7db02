// The daily assistant: the day's activities (the player's and the guild's)
// and the day's instances in one list, grouped into six modules chosen with
// radio buttons, each row with stars, time, icon, name, attempts and its
// join, team and find buttons. Selecting a row shows the details: name,
// level, time, a path link to the place, the description and the rewards.
// Two options live here and in the profile: whether the activity tracker is
// shown, and whether instance teleport is enabled.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ActivityEntry.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDLabel;
class CHUDListView;
class CHUDLVItem;
class CHUDRadioButton;
class CHUDRichLabel;
class CHUDScrollBar;
class IMessageReader;
class TKyvMessageBox;
struct ActivityTypeTemplate;
struct InstanceCountEntry;

// The instance teleport switch: the state of "DlgGuideDaily_ChkTransport"
// whenever the options are loaded or saved; the instance windows read it.
inline bool& InstanceTransportEnable()
{
    static bool enabled = false;
    return enabled;
}

class DlgDaylyAssistant;
inline DlgDaylyAssistant* g_pDlgDaylyAssistant = nullptr;

class DlgDaylyAssistant : public CHUDDialog {
public:
    static constexpr int32_t kModules = 6;
    static constexpr int32_t kFirstModuleId = 40001;
    static constexpr int32_t kColumns = 8;
    enum RowKind : int32_t { kActivityRow = 1, kInstanceRow = 2 };
    enum Source : int32_t { kPlayerList = 0, kGuildList = 1 };
    static constexpr int32_t kMedalStyles[3] = {1000438, 1000439, 1000440};

    struct ActivityRecord {
        int32_t source = kPlayerList;
        ActivityEntry entry;
    };

    DlgDaylyAssistant();
    ~DlgDaylyAssistant() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Hour x 3600 + minute x 60 + second of the local time; -1 when the time
    // cannot be converted.
    static int32_t SecondsOfDay(int64_t stamp);
    // -1 when a time cannot be converted; 2 before the start, 1 while it
    // runs, 0 afterwards (today, on the server's clock).
    static int32_t GetActivityTimeState(const ActivityEntry& entry);

    void ReloadActivities();
    void RefillList();
    void UpdateInstanceRow(uint32_t helpId);
    void UpdateJoinState(uint32_t activityId);
    void SelectModule(int32_t index);
    void FillDetail();
    void ClearDetail();
    void LoadOptions();
    void SaveOptions();

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    int32_t GetModule() const { return m_nModule; }
    const std::vector<ActivityRecord>& GetActivities() const { return m_Activities; }
    const std::vector<uint32_t>& GetInstanceIds() const { return m_InstanceIds; }
    CHUDRadioButton* GetModuleButton(int32_t i) const { return m_ui.m_pRadModule[i]; }
    CHUDListView* GetList() const { return m_ui.m_pLstv; }
    CHUDRichLabel* GetTipLabel() const { return m_ui.m_pRblTip; }
    CHUDLabel* GetNameLabel() const { return m_ui.m_pLblName; }
    CHUDRichLabel* GetRewardLabel() const { return m_ui.m_pRblReward; }
    CHUDLabel* GetLevelLabel() const { return m_ui.m_pLblLv; }
    CHUDLabel* GetTimeLabel() const { return m_ui.m_pLblTime; }
    CHUDRichLabel* GetPlaceLabel() const { return m_ui.m_pRblNpc; }
    CHUDButton* GetHelpButton() const { return m_ui.m_pBtnHelp; }
    CHUDButton* GetCloseButton() const { return m_ui.m_pBtnClose; }
    CHUDCheckBox* GetTrackBox() const { return m_ui.m_pChkAct; }
    CHUDCheckBox* GetTransportBox() const { return m_ui.m_pChkTransport; }
    CHUDScrollBar* GetTipScrollBar() const { return m_pTipScroll; }
    // The value a row button carries (activity id, help id or path id); 0
    // for a window that is no row button.
    int32_t GetButtonValue(const CHUDWindow* button) const;
    // The place text of a keyword, as the detail pane shows it.
    static std::string MakePlaceText(uint32_t keywordId);
    // The join buttons' click, by the sender's window id.
    void OnTeleportJoin(int32_t windowId);
    void OnDirectJoin(int32_t windowId);
    void OnTeam(int32_t windowId);
    void OnFind(int32_t windowId);

private:
    struct Controls {
        CHUDRadioButton* m_pRadModule[kModules] = {};
        CHUDListView* m_pLstv = nullptr;
        CHUDRichLabel* m_pRblTip = nullptr;
        CHUDLabel* m_pLblName = nullptr;
        CHUDRichLabel* m_pRblReward = nullptr;
        CHUDLabel* m_pLblLv = nullptr;
        CHUDLabel* m_pLblTime = nullptr;
        CHUDRichLabel* m_pRblNpc = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnStyle = nullptr;
        CHUDCheckBox* m_pChkAct = nullptr;
        CHUDCheckBox* m_pChkTransport = nullptr;
    };
    enum ButtonKind : int32_t { kTeleportJoin, kDirectJoin, kTeamButton, kFindButton };
    struct RowButton {
        int32_t kind = kDirectJoin;
        int32_t value = 0;
    };

    void AddActivityRow(const ActivityRecord& record);
    bool AddInstanceRow(const InstanceCountEntry& entry);
    void SetInstanceCells(CHUDLVItem* nameCell, const InstanceCountEntry& entry);
    void SortRows();
    void SetMedals();
    void DeleteRows();
    CHUDButton* MakeRowButton(const char* captionKey);
    void SetJoinLook(CHUDButton* button, bool enabled);
    CHUDWindow* FindCellWindow(int32_t windowId) const;
    void ApplyOptions();
    void UpdateTipScroll();
    void SendEnroll(uint32_t activityId);
    void OnJoinConfirmed(TKyvMessageBox* box);
    void OnJoinClosed(TKyvMessageBox* box);

    Controls m_ui;
    CHUDScrollBar* m_pTipScroll = nullptr;
    std::vector<ActivityRecord> m_Activities;
    std::vector<uint32_t> m_InstanceIds;
    int32_t m_nModule = 0;
    TKyvMessageBox* m_pJoinBox = nullptr;
    uint32_t m_nJoinActivity = 0;
    std::map<int32_t, RowButton> m_Buttons;
    int32_t m_nNextRowId = 0;
    int32_t m_nNextButtonId = 0;
    std::vector<std::u16string> m_EnterNumTips;
};
