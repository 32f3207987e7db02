// The column orders of the client's list views, kept in one place: each is a
// relation that answers whether row A goes before row B, registered by the
// owning window for one column with CHUDListView::SetColumnSortFunc (the
// list view sorts stably by it). Each list has one table, indexed by
// column; a null entry is a column that does not sort. Also the orders of
// the nearby-players records and the small event messages that controls
// raise to their windows (1020-1022; the slot's 1018 is CHUDSlotClickMessage
// in HUDSlot.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "HUDLVWindow.h"
#include "HUDMessage.h"

class CHUDLVItem;
class CHUDListView;
class CHUDWindow;
struct ClosePlayerRow;

// --- what an order reads of a row ------------------------------------------------
// Cell n of the row (n steps along the row's chain of cells), or null.
CHUDLVItem* GetRowCell(CHUDLVItem* row, int32_t column);
// The caption of the cell's control when it is a label, else empty.
const std::u16string& GetCellCaption(CHUDLVItem* cell);
// The user value of the cell's control (0 without one).
uint32_t GetCellControlValue(CHUDLVItem* cell);
// An integer property of the cell's control; 0 when it is missing.
int32_t GetCellControlProperty(CHUDLVItem* cell, const char* name);
// The row whose head lies at the lower address goes first: equal keys come
// out in a fixed order for a given set of rows.
bool RowIdentityBefore(const CHUDLVItem* a, const CHUDLVItem* b);

// Sets the relations of the table on the list's columns 0 .. size - 1 (a null
// entry leaves its column unsorted).
void SetListOrders(CHUDListView* list, std::span<const HUDLVCompare> orders);

// --- tables, one per list -----------------------------------------------------
// The consignment sale list (DlgSaleAgent_Sale_Lstv): columns 1 name, 2 state
// (sold, expired, on sale; then the longer time left), 3 price.
extern const HUDLVCompare SaleListOrders[4];
// The server list (DlgServerList_lstvList). Column 4 is deliberately not
// strict (equal levels answer true both ways): the list view's merge sort
// keeps within range under it.
extern const HUDLVCompare ServerListOrders[5];
// The friend list (DlgSocial_Friends_LstvFriend): six columns, each falling
// back to the names of the column-0 panels ("Pnl_NameLbl").
extern const HUDLVCompare FriendListOrders[6];
// The enemy list (DlgSocial_Enemy_LstvEnemy): columns 2, 3 and 4.
extern const HUDLVCompare EnemyListOrders[5];
// The clan member list (DlgSocial_Clan_LstvClan): eight columns.
extern const HUDLVCompare ClanMemberOrders[8];
// The gang member list (DlgSocial_Gang_LstvClan): eight columns.
extern const HUDLVCompare GangMemberOrders[8];
// The blacklist (DlgSocial_BlackList_LstvBlackList): the gang list's name
// order on column 0.
extern const HUDLVCompare BlackListOrders[1];
// The guild-battle choice list (DlgGangBattle_Choose_Lst): columns 0 to 2.
extern const HUDLVCompare GangBattleChooseOrders[3];
// The revenge list (DlgPVPRevenge_Lstv): column 4, descending.
extern const HUDLVCompare RevengeListOrders[5];
// The quit dialog's activity lists (DlgQuit_Common_Lstv*): column 0, by the
// ActivityTypeTemplate of the cell's user word.
extern const HUDLVCompare QuitActivityOrders[1];
// The daily assistant list (DlgGuideDaily_Lstv): column 1.
extern const HUDLVCompare DailyActivityOrders[2];

// The single relations the tables are made of, for callers that register
// one column by hand.
bool QuitActivityOrder(CHUDLVItem* a, CHUDLVItem* b);
bool DailyActivityOrder(CHUDLVItem* a, CHUDLVItem* b);
// The starting hour of an activity's time text: 0 for the all-day text (and
// for text not starting with two digits), else its first two digits.
int32_t ActivityStartHour(const char* timeText, size_t size);

// --- the nearby-players records ---------------------------------------------------
// The order of header button 5100 + n over the dialog's records (strict;
// 5101-5103 read the players' current character data, and players whose
// data is gone sort last).
using NearbyPlayerCompare = bool (*)(const ClosePlayerRow& a, const ClosePlayerRow& b);
extern const NearbyPlayerCompare NearbyPlayerOrders[6];

// --- control event messages -------------------------------------------------------
constexpr int32_t kHUDEventMapHover = 1020;
constexpr int32_t kHUDEventMapClick = 1021;
constexpr int32_t kHUDEventTimerEnd = 1022;

// The pointer moved over a map image: the position in map units.
class CHUDMapHoverMessage : public CHUDMessage {
public:
    CHUDMapHoverMessage(CHUDWindow* sender, int32_t senderId, int32_t x, int32_t y)
        : CHUDMessage(kHUDEventMapHover, sender, senderId), m_X(x), m_Y(y)
    {
    }
    int32_t m_X;
    int32_t m_Y;
};

// A click on a map image or on one of its markers: the position in map units.
class CHUDMapClickMessage : public CHUDMessage {
public:
    CHUDMapClickMessage(CHUDWindow* sender, int32_t senderId, int32_t x, int32_t y)
        : CHUDMessage(kHUDEventMapClick, sender, senderId), m_X(x), m_Y(y)
    {
    }
    int32_t m_X;
    int32_t m_Y;
};

// A countdown has run out: the flag is always 1, the value the one the
// dialog keeps with its countdown.
class CHUDTimerEndMessage : public CHUDMessage {
public:
    CHUDTimerEndMessage(CHUDWindow* sender, int32_t senderId, int32_t value)
        : CHUDMessage(kHUDEventTimerEnd, sender, senderId), m_Value(value)
    {
    }
    int32_t m_Flag = 1;
    int32_t m_Value;
};
