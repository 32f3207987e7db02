// The quest tracker on the world screen: the quests the player follows, a
// title line and a line per goal each, in rich text. Links walk the player
// to the quest's current target; the buttons in the lines select the quest
// for the mission map, teleport, open the team finder or the nearby
// players. Moved, folded and resized by its grips; it repeats the last
// automatic path on request. The quest log decides what is tracked
// (UpdateQuest, UntrackQuest); the tracked quest ids are kept in the
// character profile's "MissionTrack" list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "QuestTextBuilder.h"
#include "TrackWindowFrame.h"
#include "ltbasedefs.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDRichLabel;
class CHUDTreeView;
class CHUDTreeViewItem;
class IMessageReader;
struct QuestEntry;

class MissionTrackGuiProxy : public CHUDDialog {
public:
    static constexpr int32_t kMinWidth = 100;
    static constexpr int32_t kMinHeight = 100;
    static constexpr int32_t kMaxWidth = 500;
    static constexpr int32_t kMaxHeight = 400;
    static constexpr int32_t kTitleFontStyle = 1000;
    static constexpr uint32_t kNoPathMessage = 13265;
    static constexpr const char* kProfileList = "MissionTrack";

    struct TrackedQuest {
        int32_t questId = 0;
        // The number on its selection button and its mission-map marks.
        int32_t order = 0;
        // Line 0 the title, then the goals.
        std::vector<TrackTextEntry> lines;
        CHUDTreeViewItem* item = nullptr;
    };

    MissionTrackGuiProxy();
    ~MissionTrackGuiProxy() override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int OnInitDialog() override;
    int LoadPosition() override;
    int SavePosition() override;

    // Null while the window does not exist.
    static MissionTrackGuiProxy*& Instance();

    // The quest log's calls: a quest's tracking box or state changed (its
    // tracked flag decides), a quest left the list.
    void UpdateQuest(const QuestEntry* quest);
    void UntrackQuest(int32_t questId);
    // The quest for the mission map, when it has a place to go.
    void SelectQuest(int32_t questId);
    int32_t GetTrackedCount() const { return int32_t(m_Tracked.size()); }
    const TrackedQuest* FindTrackedQuest(int32_t questId) const;
    const std::vector<TrackedQuest>& GetTrackedQuests() const { return m_Tracked; }
    int32_t GetCurrentQuest() const { return m_nCurrentQuest; }
    // "T%dI%d": the screen position of the title line's button of that
    // type and id while it lies inside the tracker; else the no-target
    // point.
    HUD_POSITION GetMarkScreenPos(const char* text) const;

    // The last automatic path: a keyword (TrackFunctionNpc), or a map and
    // a position (the map manager), which forgets the keyword.
    void SetLastPathKeyWord(int32_t keyWordId) { m_nLastKeyWord = keyWordId; }
    void SetLastPath(int32_t mapId, const LTVector& position);
    int32_t GetLastPathKeyWord() const { return m_nLastKeyWord; }
    int32_t GetLastPathMap() const { return m_nLastMap; }
    void OnContinueLastPath();

    void ToggleList() { m_Frame.ToggleList(); }
    void Relayout() { m_Frame.Relayout(); }
    // A link of a line, a button of a line.
    void OnLinkClicked(const std::string& linkId, int32_t customData);
    void OnMarkButton(int32_t senderId, int32_t elementId, int32_t type);

    CHUDTreeView* GetTree() const { return m_ui.m_pTrev; }
    CHUDCheckBox* GetShowBox() const { return m_ui.m_pChkShow; }
    CHUDCheckBox* GetExpandAllBox() const { return m_ui.m_pChkShow0; }
    CHUDButton* GetMoveGrip() const { return m_ui.m_pBtnTop; }
    CHUDButton* GetSizeGrip() const { return m_ui.m_pBtnSize; }
    CHUDButton* GetQuestLogButton() const { return m_ui.m_pBtnMission; }
    CHUDButton* GetContinueButton() const { return m_ui.m_pBtnContinueLastPath; }
    // The title label of a tracked quest; null.
    CHUDRichLabel* FindTitleLabel(int32_t questId) const;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

private:
    struct Controls {
        CHUDButton* m_pBtnTop = nullptr;
        CHUDCheckBox* m_pChkShow = nullptr;
        CHUDButton* m_pBtnSize = nullptr;
        CHUDTreeView* m_pTrev = nullptr;
        CHUDButton* m_pBtnMission = nullptr;
        CHUDCheckBox* m_pChkShow0 = nullptr;
        CHUDButton* m_pBtnContinueLastPath = nullptr;
    };

    TrackedQuest* FindEntry(int32_t questId);
    void RemoveTrackedQuest(int32_t questId);
    void RefreshQuest(int32_t questId);
    void CreateQuestItems(TrackedQuest& entry);
    void UpdateQuestItems(TrackedQuest& entry);
    void CollapseFinished(const QuestEntry& quest);
    void SyncExpandAllBox();
    void Renumber();
    void SetQuestNumber(int32_t questId, int32_t number);
    void SaveTrackList();
    void LayoutTree();
    void FitTitleWidth(CHUDRichLabel* title, int32_t itemX);
    void FitLineWidths(CHUDTreeViewItem* item, int32_t itemX);
    void SetTitleContent(CHUDRichLabel* label, const std::string& markup);
    void SetLineContent(CHUDRichLabel* label, const std::string& markup, int32_t questId, int32_t goal);
    CHUDRichLabel* MakeLineLabel(int32_t windowId);

    Controls m_ui;
    CTrackWindowFrame m_Frame;
    std::vector<TrackedQuest> m_Tracked;
    int32_t m_nCurrentQuest = 0;
    int32_t m_nLastKeyWord = -1;
    int32_t m_nLastMap = -1;
    LTVector m_LastPosition;
};

// Installs the tracker's service for the client shell (the last path of
// TrackFunctionNpc), and removes it again.
void BindQuestTrackWindows();
void UnbindQuestTrackWindows();
