// The online-surprise page of the guide book: the guides of type 4 (rewards
// that open day by day after the character's creation) with their state,
// and for the chosen one its description, conditions, rewards and the date
// from which it can be taken; the player claims the prize here.
#pragma once

#include <cstdint>
#include <vector>

#include "GuideTextScroller.h"
#include "HUDPanel.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CHUDPicture;
class CHUDRichLabel;
class IMessageReader;
struct GuideTemplate;

class PanelGuideOnlineSurprise : public CHUDPanel {
public:
    static constexpr int32_t kStateCount = 5;
    static constexpr int32_t kOnlineSurpriseType = 4;

    explicit PanelGuideOnlineSurprise(CHUDContainer* parent);
    ~PanelGuideOnlineSurprise() override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnPanelHide() override;
    int OnInitPanel() override;

    // The guide is meant for the main player's race.
    static bool IsGuideForPlayer(const GuideTemplate& guide);

    void Rebuild();
    void Refresh();
    void SetGuideType(int32_t type);
    void SelectGuide(uint32_t guideId);
    // The surprise hint button with the day count.
    void UpdateHintButton();
    void Claim();
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    CHUDListView* GetList() const { return m_pListView; }
    CHUDButton* GetPrizeButton() const { return m_pGetAward; }
    CHUDLabel* GetTitleLabel() const { return m_pTitle; }
    CHUDLabel* GetActiveTimeLabel() const { return m_pLblActiveTime; }
    CHUDRichLabel* GetCheckPointLabel() const { return m_pCheckPoint; }
    const std::vector<uint32_t>& GetStateList(int32_t state) const { return m_StateLists[state]; }
    uint32_t GetChosenGuide() const { return m_nChosenGuide; }
    int32_t GetDayCount() const { return m_nDayCount; }
    // The state shown by a row (its second cell's value).
    int32_t GetRowState(int32_t rowIndex) const;

private:
    void ClearTexts();
    void ClearList();
    void AppendRow(const GuideTemplate& guide, int32_t state);
    void ShowSelection();

    CHUDLabel* m_pTitle = nullptr;
    CHUDRichLabel* m_pInfo = nullptr;
    CHUDRichLabel* m_pCheckPoint = nullptr;
    CHUDListView* m_pListView = nullptr;
    CHUDButton* m_pGetAward = nullptr;
    CHUDLabel* m_pLblReward = nullptr;
    CHUDLabel* m_pLblHint = nullptr;
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDRichLabel* m_pRblReward[4] = {};
    CHUDPicture* m_pPicReward[4] = {};
    CHUDLabel* m_pLblActiveTime = nullptr;
    CGuideTextScroller m_InfoScroller;
    CGuideTextScroller m_CheckScroller;
    int32_t m_nGuideType = kOnlineSurpriseType;
    int32_t m_nDayCount = -1;
    std::vector<uint32_t> m_StateLists[kStateCount];
    uint32_t m_nChosenGuide = 0;
    int32_t m_nNextRowId = 0;
};
