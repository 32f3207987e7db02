// The activity tracker on the world screen: today's timed activities of the
// player and of the guild that are running or still to come, each a title
// line (its name and a join button) over its time span. Shown from level 20
// while the daily assistant's option asks for it. Moved, folded and resized
// like the quest tracker. The daily assistant reaches it through
// g_pDlgActivityTrack.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ActivityEntry.h"
#include "HUDDialog.h"
#include "TrackWindowFrame.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDItem;
class CHUDRichLabel;
class CHUDTreeView;
class IMessageReader;
class TKyvMessageBox;
struct ActivityTypeTemplate;

class DlgActivityTrack;
inline DlgActivityTrack* g_pDlgActivityTrack = nullptr;

class DlgActivityTrack : public CHUDDialog {
public:
    static constexpr int32_t kMinLevel = 20;
    enum Source : int32_t { kPlayerList = 0, kGuildList = 1 };
    // How the title's button joins: not at all, by teleport after a
    // confirmation, or directly.
    enum JoinMode : int32_t { kJoinNone = 0, kJoinTeleport = 1, kJoinDirect = 2 };
    static constexpr int32_t kColorNormal = 1300;
    static constexpr int32_t kColorRunning = 1200;
    static constexpr int32_t kColorComing = 1203;
    static constexpr int32_t kColorJoinDisabled = 1281;
    static constexpr int32_t kFontLink = 1003;
    static constexpr int32_t kButtonStyle = 10001;
    static constexpr uint32_t kFightingMessage = 19563;

    struct TrackedActivity {
        int32_t key = 0;
        int32_t source = kPlayerList;
        ActivityEntry entry;
    };

    DlgActivityTrack();
    ~DlgActivityTrack() override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int OnInitDialog() override;
    int LoadPosition() override;
    int SavePosition() override;
    // The show box's action.
    virtual void ToggleList();

    // The daily assistant's option: shown from level 20 while it is set.
    void SetTrackVisible(bool visible);
    bool GetTrackVisible() const { return m_bVisible; }
    // Rebuilds the records and the tree.
    void Reload();

    const std::vector<TrackedActivity>& GetRecords() const { return m_Records; }
    // The title label of the record with that key; null.
    CHUDRichLabel* FindTitleLabel(int32_t key) const;
    CHUDTreeView* GetTree() const { return m_ui.m_pTreeView; }
    CHUDCheckBox* GetShowBox() const { return m_ui.m_pChkShow; }
    CHUDButton* GetSizeGrip() const { return m_ui.m_pBtnSize; }
    CHUDButton* GetMoveGrip() const { return m_ui.m_pBtnTop; }
    const CTrackWindowFrame& GetFrame() const { return m_Frame; }
    // The join of the record with that key, as its button or link does it.
    void Join(int32_t key);
    TKyvMessageBox* GetPendingBox() const { return m_pPendingBox; }
    uint32_t GetPendingActivity() const { return m_nPendingActivity; }

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

private:
    struct Controls {
        CHUDButton* m_pBtnTop = nullptr;
        CHUDButton* m_pBtnSize = nullptr;
        CHUDTreeView* m_pTreeView = nullptr;
        CHUDCheckBox* m_pChkShow = nullptr;
        CHUDButton* m_pBtnTemplate = nullptr;
    };

    void AddRecord(int32_t source, const ActivityEntry& entry);
    bool IsCurrent(const ActivityEntry& entry) const;
    void DeleteItems();
    void RebuildTree();
    void AddRecordItems(const TrackedActivity& record);
    void RestyleJoinButtons();
    void UpdateJoinButton(const TrackedActivity& record, CHUDRichLabel* label);
    void LayoutTree();
    void ApplyVisibility();
    const TrackedActivity* FindRecord(int32_t key) const;
    void OnTitleEvent(int32_t key);

    Controls m_ui;
    CTrackWindowFrame m_Frame;
    std::vector<TrackedActivity> m_Records;
    std::vector<std::pair<int32_t, CHUDItem*>> m_Items;
    std::vector<std::pair<CHUDRichLabel*, int32_t>> m_JoinModes;
    TKyvMessageBox* m_pPendingBox = nullptr;
    uint32_t m_nPendingActivity = 0;
    bool m_bVisible = true;
};
