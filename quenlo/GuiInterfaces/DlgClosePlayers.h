// The nearby-players list: the players the server names near the local
// player (optionally those who can help with a quest), 13 to a page,
// sortable by column, with actions on the selected player: whisper, team
// invitation, friend request and the view of the player's equipment. One
// instance, made hidden with the world screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "ltbasedefs.h"

class CHUDButton;
class CHUDLabel;
class CHUDListView;
class CHUDMenu;
class CHUDPicture;
class CHUDRichLabel;
class CTimer;
class IMessageReader;

// The string-table text of the key used as a format with one number.
std::u16string FormatHUDString(const char* key, int32_t value);
std::u16string FormatHUDString(const char* key, uint32_t value);

// One player: five values and two texts.
struct ClosePlayerRow {
    uint32_t nCharId = 0;     // the low word of the server's value
    uint32_t nTeam = 0;       // its high word; 0 without a team
    uint32_t nProfession = 0;
    uint32_t nLevel = 0;
    uint32_t nAttack = 0;
    std::u16string strName;
    std::u16string strText;   // the gang name
};

class DlgClosePlayers;
inline DlgClosePlayers* g_pDlgClosePlayers = nullptr;

class DlgClosePlayers : public CHUDDialog {
public:
    static constexpr int32_t kRowsPerPage = 13;
    static constexpr uint32_t kRefreshMs = 10000;
    static constexpr int32_t kFirstHeaderId = 5100;

    DlgClosePlayers();
    ~DlgClosePlayers() override;
    int OnInitDialog() override;
    void OnShow() override;

    enum EMenuAction : int32_t { kWhisper = 1, kTeamInvite = 2, kAddFriend = 3, kViewPlayer = 5 };

    // {6, INLMSG_REQ_CLOSE_PLAYER, value}: a quest id, or -1 from the mini
    // map.
    static void RequestList(int32_t value);
    // Shows the list (with the quest's line when the quest is known) and
    // asks the server for it.
    void ShowForQuest(int32_t questId);
    // Whether row a's player stands nearer the reference point (x and z)
    // than row b's. A row whose player has left the view sorts after every
    // present row, so the order stays a strict weak ordering.
    static bool IsNearer(const ClosePlayerRow& a, const ClosePlayerRow& b, const LTVector& reference);
    // Sorts the rows by IsNearer from the local player's position.
    void SortRows();
    // A column header (5100 to 5105) sorts the whole list by its column,
    // alternating ascending and descending, and shows page 0.
    void SortByHeader(int32_t headerId);
    void ShowPage(int32_t page);
    // Runs a button's or menu item's action on the selected row.
    void DoMenuAction(int32_t type);
    void Refresh();

    // The list entry of the list view's selected row, or -1.
    int32_t GetSelectedRow() const;
    int32_t GetPage() const { return m_nPage; }
    int32_t GetPageCount() const;
    int32_t GetQuestId() const { return m_nQuestId; }
    CHUDListView* GetListView() const { return m_pLstv; }
    CHUDMenu* GetMenu() const { return m_pMenu; }
    CHUDButton* GetButton(const char* name) const;
    CHUDLabel* GetPageLabel() const { return m_pLbl; }
    CHUDRichLabel* GetQuestLine() const { return m_pRbl; }

    std::vector<ClosePlayerRow> m_Rows;

private:
    void WriteQuestLine(int32_t questId);
    void EnableActions(bool enable);
    void OnRefreshTimer(CTimer* timer);
    uint32_t OnListAnswer(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);

    CHUDListView* m_pLstv = nullptr;
    CHUDButton* m_pBtnTeam = nullptr;
    CHUDButton* m_pBtnWatch = nullptr;
    CHUDButton* m_pBtnChat = nullptr;
    CHUDButton* m_pBtnFriend = nullptr;
    CHUDButton* m_pBtnNext = nullptr;
    CHUDButton* m_pBtnPrev = nullptr;
    CHUDButton* m_pBtnRe = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDLabel* m_pLbl = nullptr;
    CHUDPicture* m_pPicClose = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CHUDMenu* m_pMenu = nullptr;
    CTimer* m_pRefreshTimer = nullptr;

    int32_t m_nPage = 0;
    int32_t m_nQuestId = -1;
    bool m_bSortByDistance = true;
    bool m_bDescending[6] = {};
};
