// The ranking window: the operator's ranking lists, fetched from its web
// service. The rank definitions come whenever the service address is
// notified and fill a tree grouped by rank group; a ranking and one of
// seven periods fetch that list into a six-column list view, each row with
// a button that asks to view the character. Both fetches run on worker
// threads that the window cancels and joins before it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "HttpRequest.h"

class CHUDButton;
class CHUDItem;
class CHUDLabel;
class CHUDListView;
class CHUDRadioButton;
class CHUDRichLabel;
class CHUDTree;
class IMessageReader;

struct RankDefinition {
    static constexpr int32_t kPeriods = 7;
    int32_t nRankId = 0;
    int32_t nGroupId = 0;
    int32_t nRankType = 0;
    std::string strName;
    std::string strValueName;
    std::string strInfo;
    std::string strQueries[kPeriods];
    std::string strDescriptions[kPeriods];
};

struct RankRow {
    int32_t nCharId = 0;
    std::string strName;
    int32_t nRaceId = 0;
    std::string strClanName;
    std::string strValue;
};

class DlgRank;
inline DlgRank* g_pDlgRank = nullptr;

class DlgRank : public CHUDDialog {
public:
    // A fetch the web service leaves unanswered ends as failed after this
    // many seconds, so the next refresh or choice can fetch again.
    static constexpr int kFetchTimeoutSeconds = 30;
    using DrawsNothingWhileHiddenClass = DlgRank;
    enum Period : int32_t { kToday, kYesterday, kThisWeek, kLastWeek, kThisMonth, kLastMonth, kTotal };
    static constexpr int32_t kRankTypeHundredths = 4;
    static constexpr int32_t kColumns = 6;

    // The definitions and the group names (index = group id, in order of
    // first appearance) that one reply gives; rows without "rank_id" or
    // "rank_group" are skipped. False when the reply has no "query".
    static bool ParseDefinitions(const std::string& xml, std::vector<std::unique_ptr<RankDefinition>>& out,
                                 std::vector<std::string>& groups);
    // The rows of one list reply; false when it has no "query".
    static bool ParseRows(const std::string& xml, bool hundredths, std::vector<std::unique_ptr<RankRow>>& out);
    // A value kept in hundredths, as shown: rounded, at most 99999999.
    static std::string ScaleRankValue(const char* text);
    // A list query from a reply, fit for the address: blanks, controls and
    // bytes above 0x7E percent-encoded.
    static std::string EncodeQuery(const std::string& query);
    // The colour style of a place's cells.
    static int32_t PlaceColourStyle(int32_t place);

    DlgRank();
    ~DlgRank() override;
    int OnInitDialog() override;
    int Render(CHUDRenderMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);

    void RequestDefinitions();
    void RequestList();
    // Takes over what the fetches that ended brought; the render step runs it.
    void PollFetches();
    // A list reply of the current ranking: its rows appended to the list.
    void TakeListReply(const std::string& body);
    void SelectRank(CHUDItem* item, int32_t period);
    void OpenAtRankType(int32_t rankType, int32_t period);
    void ShowDescription();
    void OnTreeItem(CHUDItem* item);
    void OnPeriod(int32_t period);
    void OnGetReward();
    void OnViewButton(uint32_t charId);
    // Empties the rows and the list view.
    void ClearRows();

    int32_t GetCurrentRankId() const { return m_nCurrentRankId; }
    int32_t GetCurrentPeriod() const { return m_nCurrentPeriod; }
    const std::vector<std::unique_ptr<RankDefinition>>& GetDefinitions() const { return m_Definitions; }
    const std::vector<std::string>& GetGroups() const { return m_Groups; }
    bool IsFetchingDefinitions() const { return m_DefinitionsQuery.IsRunning(); }
    bool IsFetchingList() const { return m_ListQuery.IsRunning(); }

    struct Controls {
        CHUDRadioButton* m_pRadPeriods[RankDefinition::kPeriods] = {};
        CHUDRichLabel* m_pRblReward = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnGetReward = nullptr;
        CHUDListView* m_pLstv = nullptr;
        CHUDTree* m_pTree = nullptr;
        CHUDLabel* m_pLblDesc = nullptr;
        CHUDButton* m_pBtnObserver = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }

private:
    const RankDefinition* FindDefinition(int32_t rankId) const;
    const RankDefinition* CurrentDefinition() const { return FindDefinition(m_nCurrentRankId); }
    void FillTree();
    void FillRows(std::vector<std::unique_ptr<RankRow>>& rows);
    void UpdatePeriodButtons();
    void EnablePeriods(bool enable);
    void StartListFetch();

    Controls m_ui;
    std::vector<std::unique_ptr<RankDefinition>> m_Definitions;
    std::vector<std::string> m_Groups;
    std::vector<std::unique_ptr<RankRow>> m_Rows;
    int32_t m_nCurrentRankId = 0;
    int32_t m_nCurrentPeriod = kToday;
    // The running list fetch is for a choice the player has left: its rows
    // are dropped and the current choice is fetched once it ends.
    bool m_bListStale = false;
    CWebQueryThread m_DefinitionsQuery;
    CWebQueryThread m_ListQuery;
};
