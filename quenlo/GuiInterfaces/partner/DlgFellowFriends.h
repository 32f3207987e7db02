// The partner list that docks to the right of the partner window: the local
// player and the related characters who own a partner, sixteen a page, each
// with the partner's level, the owner's name, the partner status icon and
// the furnace icon. Selecting a row shows that character's partner in the
// partner panels and asks the server for a visit. One instance, made with
// the world screen.
#pragma once

#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CTimer;
class IMessageReader;

class DlgFellowFriends;
inline DlgFellowFriends* g_pDlgFellowFriends = nullptr;

// A character's partner in short: level, status and furnace activity (0 none,
// 1 refining and needing care, 2 a finished product to collect).
struct FellowSummary {
    int32_t nLevel = 0;
    int32_t nStatus = 0;
    int32_t nFurnace = 0;
};

class DlgFellowFriends : public CHUDDialog {
public:
    static constexpr int32_t kRowsPerPage = 16;
    static constexpr uint32_t kRefreshCooldownMs = 3000;
    static constexpr uint32_t kPlayerStatus = 1027;

    DlgFellowFriends();
    ~DlgFellowFriends() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void SetPos(const HUD_POSITION& position) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;

    // Keeps the selection on the character (its row selected, or none).
    void SelectCharacter(int32_t charId);
    int32_t GetSelectedCharacter() const { return m_nSelected; }
    int32_t GetPage() const { return m_nPage; }
    void SetPage(int32_t page);
    const std::vector<uint32_t>& GetMemberIds() const { return m_MemberIds; }

    // False when the character has neither a brief nor a partner record.
    static bool GetSummary(uint32_t charId, FellowSummary& out);
    static int32_t GetFurnaceActivity(uint32_t charId);
    // The member ids in list order: higher partner level first, then names
    // in the user's sort order. A merge sort, safe with ids that compare
    // neither way.
    static void SortMembers(std::vector<uint32_t>& ids);

    void RebuildMembers();
    void RefreshRows();
    void Refresh();

    CHUDListView* GetListView() const { return m_pLstv; }
    CHUDButton* GetNextButton() const { return m_pBtnNextPage; }
    CHUDButton* GetPrevButton() const { return m_pBtnPrevPage; }
    CHUDButton* GetRefreshButton() const { return m_pBtnRefresh; }
    CHUDLabel* GetPageLabel() const { return m_pLblPage; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void OnRowSelected();
    void OnRefreshTimer(CTimer* timer);
    void ClearRows();

    int32_t m_nSelected = -1;
    int32_t m_nPage = 0;
    std::vector<uint32_t> m_MemberIds;
    CHUDListView* m_pLstv = nullptr;
    CHUDButton* m_pBtnNextPage = nullptr;
    CHUDButton* m_pBtnPrevPage = nullptr;
    CHUDLabel* m_pLblPage = nullptr;
    CHUDButton* m_pBtnRefresh = nullptr;
    CTimer* m_pRefreshTimer = nullptr;
    bool m_bFollowing = false;
};
