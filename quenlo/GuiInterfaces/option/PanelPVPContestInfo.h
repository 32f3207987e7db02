// The PvP contest page of the social window: the contest areas in a tree,
// and for the selected area its name, state, start time and holding camp,
// its contest points with their state, occupant and time left, and up to
// four camp score rows.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDLabel;
class CHUDListView;
class CHUDPicture;
class CHUDTree;
class CHUDWindow;
class IMessageReader;

// The camp score rows of a score table (an area id or a map key) over one
// set of four rows of three labels (camp name, score, sign), as the contest
// page and the big map's score frame show them: every row hidden, then the
// first four camps filled and their rows shown. False without a score
// table; an unbound row (a null entry) is left alone.
bool ShowPvpScoreRows(CHUDWindow* const (&names)[4], CHUDWindow* const (&scores)[4], CHUDWindow* const (&signs)[4],
                      uint32_t key);

class PanelPVPContestInfo : public CHUDPanel {
public:
    static constexpr int32_t kScoreRows = 4;
    static constexpr int32_t kPointColumns = 4;

    explicit PanelPVPContestInfo(CHUDContainer* parent);
    ~PanelPVPContestInfo() override;
    void Show(bool show) override;
    int OnInitPanel() override;

    // Called by the social window: nothing selected, the lists emptied, and
    // the next show selects the first area again.
    void Reset();
    void BuildAreaTree();
    void SelectArea(int32_t areaId);
    // All rows hidden, then the area's camps; false without a score table.
    bool ShowScores(int32_t areaId);

    int32_t GetSelectedArea() const { return m_nSelectedArea; }
    CHUDTree* GetAreaTree() const { return m_pTreeArea; }
    CHUDListView* GetPointList() const { return m_pLvPoints; }
    CHUDLabel* GetAreaNameLabel() const { return m_pLblAreaName; }
    CHUDLabel* GetStartTimeLabel() const { return m_pLblStartTime; }
    CHUDLabel* GetStateLabel() const { return m_pLblOccupiedState; }
    CHUDLabel* GetCampLabel() const { return m_pLblOccupiedCamp; }
    CHUDLabel* GetScoreNameLabel(int32_t row) const { return Label(m_pLblPointCamp, row); }
    CHUDLabel* GetScoreLabel(int32_t row) const { return Label(m_pLblGoalCamp, row); }
    CHUDLabel* GetScoreSignLabel(int32_t row) const { return Label(m_pLblSignCamp, row); }

private:
    static CHUDLabel* Label(CHUDWindow* const (&labels)[kScoreRows], int32_t row);
    uint32_t OnNotify(uint32_t eventId, IMessageReader* reader);
    void ShowAreaInfo(int32_t areaId);
    void BuildPointList(int32_t areaId);

    int32_t m_nSelectedArea = 0;
    uint8_t m_bFirstShow = 1;
    CHUDTree* m_pTreeArea = nullptr;
    CHUDListView* m_pLvPoints = nullptr;
    CHUDLabel* m_pLblPVPInfoTitle = nullptr;
    CHUDLabel* m_pLblAreaName = nullptr;
    CHUDLabel* m_pLblStartTime = nullptr;
    CHUDLabel* m_pLblOccupiedState = nullptr;
    CHUDLabel* m_pLblOccupiedCamp = nullptr;
    CHUDPicture* m_pPicCamp[3] = {};
    CHUDWindow* m_pLblPointCamp[kScoreRows] = {};
    CHUDWindow* m_pLblGoalCamp[kScoreRows] = {};
    CHUDWindow* m_pLblSignCamp[kScoreRows] = {};
};
