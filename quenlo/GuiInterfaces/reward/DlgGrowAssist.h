// The growth assistant: by topic, what to do at the player's level. A list
// of topic tabs, a row of level (or label) tabs for topics that have them,
// and the texts of the chosen topic; the notifier pops when a new level
// opens texts while the assistant is closed.
#pragma once

#include <cstdint>
#include <vector>

#include "DataRecords.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDListView;
class CHUDPicture;
class CHUDRadioButton;
class CHUDRichLabel;
class IMessageReader;
class PnlGrowAssistTab;

// The record admits the race (mask 0: every race).
bool GrowAssistAdmitsRace(const GrowAssist& record, int32_t race);
// The record applies to the race at the level (within its level range).
bool GrowAssistApplies(const GrowAssist& record, int32_t race, int32_t level);
// The record is open at the level: in range, or, for a topic with tabs,
// from its lowest level on.
bool GrowAssistOpen(const GrowAssist& record, int32_t race, int32_t level);
// The records of the topic that apply to race and level, in table order.
std::vector<const GrowAssist*> CollectTopicRecords(uint32_t topic, int32_t level, int32_t race);

class DlgGrowAssist;
inline DlgGrowAssist* g_pDlgGrowAssist = nullptr;
// Other windows open the assistant on a record (nothing without it).
void OpenGrowAssistRecord(uint32_t uniqueId);

class DlgGrowAssist : public CHUDDialog {
public:
    static constexpr int32_t kTabsPerRow = 6;
    static constexpr uint32_t kEventCharData = 802;

    DlgGrowAssist();
    ~DlgGrowAssist() override;
    // Escape hides the dialog; other keys go to the container.
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;

    // The topic rows for (level, race); the first topic, or -1.
    int32_t RebuildTopics(int32_t level, int32_t race);
    void SelectTopic(int32_t topic);
    void MarkSelectedTopic(int32_t topic);
    void SelectLevelTab(int32_t topic, int32_t level);
    void ShowRecords(const std::vector<const GrowAssist*>& records);
    // Shows the assistant on one record: its topic chosen and marked, the
    // tab of its lowest level selected, the topic's records at that level.
    void OpenRecord(uint32_t uniqueId);
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDListView* GetList() const { return m_pLstv; }
    CHUDRichLabel* GetRichLabel() const { return m_pRbl; }
    CHUDButton* GetCloseButton() const { return m_pBtnClose; }
    CHUDRadioButton* GetTemplateTab() const { return m_pRBtnLv; }
    const std::vector<CHUDRadioButton*>& GetTabPool() const { return m_TabPool; }
    int32_t GetTopic() const { return m_nTopic; }
    int32_t GetLevel() const { return m_nLevel; }
    int32_t GetRace() const { return m_nRace; }
    // The tab row of a topic, or null.
    PnlGrowAssistTab* GetTopicRow(int32_t topic) const;
    int32_t GetTopicRowCount() const;

private:
    CHUDRadioButton* TakeTab(size_t index);
    void ShowTabLevel(int32_t value);

    CHUDListView* m_pLstv = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CHUDPicture* m_pPicBtnCloseBG = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDRadioButton* m_pRBtnLv = nullptr;
    int32_t m_nRace = -1;
    int32_t m_nLevel = -1;
    int32_t m_nTopic = -1;
    std::vector<CHUDRadioButton*> m_TabPool;
    int32_t m_nRowGap = 4;
    int32_t m_nLevelTabGap = 1;
    int32_t m_nLabelTabGap = 5;
    int32_t m_nNextRowId = 0;
};
