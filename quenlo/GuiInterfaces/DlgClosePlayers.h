// The nearby-players dialog's list: its request to the server, the order of
// its rows (nearest first) and the actions of a row's context menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"
#include "ltbasedefs.h"

// One row: five values (the first is the player's server id) and two texts
// (the first is the player's name).
struct ClosePlayerRow {
    uint32_t nValues[5] = {};
    std::u16string strName;
    std::u16string strText;
};

class DlgClosePlayers : public CHUDDialog {
public:
    DlgClosePlayers() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

    enum EMenuAction : int32_t { kWhisper = 1, kAddFriend = 2, kAddBlacklist = 3, kViewPlayer = 5 };

    // {6, INLMSG_REQ_CLOSE_PLAYER, value}: a quest id, or -1 from the mini
    // map.
    static void RequestList(int32_t value);
    // Whether row a's player stands nearer the reference point (x and z)
    // than row b's. A row whose player has left the view sorts after every
    // present row, so the order stays a strict weak ordering.
    static bool IsNearer(const ClosePlayerRow& a, const ClosePlayerRow& b, const LTVector& reference);
    // Sorts the rows by IsNearer from the local player's position.
    void SortRows();
    void DoMenuAction(int32_t type);

    // The menu's buttons: the first passes the pressed control's own value.
    void OnMenuButton(int32_t controlValue) { DoMenuAction(controlValue); }
    void OnAddFriend() { DoMenuAction(kAddFriend); }
    void OnViewPlayer() { DoMenuAction(kViewPlayer); }
    void OnWhisper() { DoMenuAction(kWhisper); }
    void OnAddBlacklist() { DoMenuAction(kAddBlacklist); }

    std::vector<ClosePlayerRow> m_Rows;
    // PLACEHOLDER: the selected row of the dialog's list view; the list view
    // exists (CHUDListView::GetSelectedRow), the dialog's window and layout
    // that hold one do not yet. -1 while none is.
    int32_t m_nSelectedRow = -1;
};
