/*
 * Supplies the "a goes before b" tests behind the sortable columns of the game's lists. Tables at
 * the end hold one test per column, and SetListOrders hands a table to a list view. A test reads
 * captions, data words or control values from the cells through the GetRowCell family, where a
 * missing cell counts as empty or 0, and ties often pass through Decide to a second test. Each
 * test must be a strict order, false both ways for equal rows, because sorting depends on it. The
 * nearby-player tests compare records instead of list rows.
 */
#include "ListSortOrders.h"

#include <cstring>
#include <functional>

#include <DataRecords.h>

#include "CharData.h"
#include "DlgClosePlayers.h"
#include "HUDContainer.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDStringTable.h"
#include "HUDWindow.h"
#include "KyvText.h"
#include "ServerObjectMgr.h"

namespace {

// Outlives every call, so functions that return a caption by reference have something valid to
// return when there is no label.
const std::u16string kNoCaption;

// -1 when a sorts before b, 0 alike, 1 otherwise (after, or the comparison
// failed), by the user locale's word sort.
int CompareCaptions(const std::u16string& a, const std::u16string& b)
{
    // CompareTextW answers 0 for before and 1 for equal, so its result cannot serve as a sign and
    // is mapped here.
    const int answer = CompareTextW(a, b);
    return answer == 0 ? -1 : answer == 1 ? 0 : 1;
}

int CompareColumnCaptions(CHUDLVItem* a, CHUDLVItem* b, int32_t column)
{
    // A cell without a label compares as an empty caption.
    return CompareCaptions(GetCellCaption(GetRowCell(a, column)), GetCellCaption(GetRowCell(b, column)));
}

// A row without this cell sorts together with rows whose data is 0.
uint32_t CellData(CHUDLVItem* row, int32_t column)
{
    const CHUDLVItem* cell = GetRowCell(row, column);
    return cell ? cell->GetData() : 0;
}

template <typename T>
int CompareKeys(const T& a, const T& b)
{
    // Uses comparison, not subtraction, which would wrap for unsigned keys such as 0 and
    // 4294967295.
    return a < b ? -1 : b < a ? 1 : 0;
}

// Answers the relation from a comparison, or the fallback when the keys are
// equal.
template <typename Fallback>
bool Decide(int comparison, CHUDLVItem* a, CHUDLVItem* b, Fallback fallback)
{
    // The fallback runs only on a tie, and it may call Decide itself. FriendByLevel thus goes from
    // level to name to row identity.
    if (comparison != 0)
        return comparison < 0;
    return fallback(a, b);
}

// The last tie-breaker. Its order means nothing to the player, but two different rows get a
// definite order, and a row is not before itself.
bool ByIdentity(CHUDLVItem* a, CHUDLVItem* b)
{
    return RowIdentityBefore(a, b);
}

// --- sale list ----------------------------------------------------------------------
bool SaleByName(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, 1), a, b, ByIdentity);
}
bool SaleByState(CHUDLVItem* a, CHUDLVItem* b)
{
    CHUDLVItem* cellA = GetRowCell(a, 2);
    CHUDLVItem* cellB = GetRowCell(b, 2);
    // Lower state values come first. Within one state the comparison is turned round, so 300 left
    // comes before 60 left; equal times answer false both ways.
    const int state = CompareKeys(GetCellControlValue(cellA), GetCellControlValue(cellB));
    if (state != 0)
        return state < 0;
    // The longer time left first.
    return GetCellControlProperty(cellA, "SaleRemainTime") > GetCellControlProperty(cellB, "SaleRemainTime");
}
bool SaleByPrice(CHUDLVItem* a, CHUDLVItem* b)
{
    // Cheapest first; a row without the price property counts as 0 and leads. Equal prices have no
    // further tie-break.
    return GetCellControlProperty(GetRowCell(a, 3), "SalePrice") <
           GetCellControlProperty(GetRowCell(b, 3), "SalePrice");
}

// --- server list -------------------------------------------------------------------
bool ServerByValue(CHUDLVItem* a, CHUDLVItem* b)
{
    // The row is its own first cell, so this reads the control in column 0.
    return Decide(CompareKeys(GetCellControlValue(a), GetCellControlValue(b)), a, b, ByIdentity);
}
bool ServerByName(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, 1), a, b, ByIdentity);
}
bool ServerByWorkload(CHUDLVItem* a, CHUDLVItem* b)
{
    // Compares the data word stored in the cell, not the caption shown there.
    return Decide(CompareKeys(CellData(a, 2), CellData(b, 2)), a, b, ByIdentity);
}
bool ServerByDescription(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, 3), a, b, ByIdentity);
}
// The higher level first; a row without the level cell last. A strict order:
// equal levels answer false both ways, so the sort keeps their order.
bool ServerByLevel(CHUDLVItem* a, CHUDLVItem* b)
{
    const CHUDLVItem* cellA = GetRowCell(a, 4);
    const CHUDLVItem* cellB = GetRowCell(b, 4);
    if (!cellA || !cellB)
        return cellA && !cellB;
    return cellA->GetData() > cellB->GetData();
}

// --- friend list ----------------------------------------------------------------------
const std::u16string& FriendName(CHUDLVItem* row)
{
    // The first cell holds either a label directly or a container with the name label inside. Both
    // forms give the same key, so mixed rows still sort together; a cell with neither gives an
    // empty name.
    CHUDLVItem* cell = GetRowCell(row, 0);
    CHUDWindow* control = cell ? cell->GetWindow() : nullptr;
    if (!control)
        return kNoCaption;
    if (auto* label = dynamic_cast<CHUDLabel*>(control))
        return label->GetCaption();
    auto* panel = dynamic_cast<CHUDContainer*>(control);
    auto* label = panel ? dynamic_cast<CHUDLabel*>(panel->GetChildByName("Pnl_NameLbl")) : nullptr;
    return label ? label->GetCaption() : kNoCaption;
}
bool FriendBase(CHUDLVItem* a, CHUDLVItem* b)
{
    // Serves as the order of the first column and as the tie-break of the other friend columns.
    return Decide(CompareCaptions(FriendName(a), FriendName(b)), a, b, ByIdentity);
}
bool FriendByLevel(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareKeys(CellData(a, 1), CellData(b, 1)), a, b, FriendBase);
}
// The column is a template argument because a test receives just the two rows. Each column used in
// the table gets its own function.
template <int32_t Column>
bool FriendByCaption(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, Column), a, b, FriendBase);
}
bool FriendByValue(CHUDLVItem* a, CHUDLVItem* b)
{
    // Compares the number attached to the control in column 5, then the names.
    return Decide(CompareKeys(GetCellControlValue(GetRowCell(a, 5)), GetCellControlValue(GetRowCell(b, 5))), a, b,
                  FriendBase);
}

// --- enemy list ------------------------------------------------------------------------
bool EnemyBase(CHUDLVItem* a, CHUDLVItem* b)
{
    // Column 2 is the base key of this list; columns 3 and 4 fall back on it.
    return Decide(CompareColumnCaptions(a, b, 2), a, b, ByIdentity);
}
template <int32_t Column>
bool EnemyByCaption(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, Column), a, b, EnemyBase);
}

// --- clan members -------------------------------------------------------------------------
bool ClanByMemberValue(CHUDLVItem* a, CHUDLVItem* b)
{
    // Ends the tie-breaks of the clan list in place of row identity. Two rows with the same value
    // answer false both ways and so count as equal.
    return GetCellControlValue(GetRowCell(a, 0)) < GetCellControlValue(GetRowCell(b, 0));
}
bool ClanBase(CHUDLVItem* a, CHUDLVItem* b)
{
    // Caption of the first column, then the value attached to its control.
    return Decide(CompareColumnCaptions(a, b, 0), a, b, ClanByMemberValue);
}
template <int32_t Column>
bool ClanByData(CHUDLVItem* a, CHUDLVItem* b)
{
    // Three keys deep: the column's data, then the first caption, then the first control's value.
    return Decide(CompareKeys(CellData(a, Column), CellData(b, Column)), a, b, ClanBase);
}
bool ClanByTitle(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, 3), a, b, ClanBase);
}
template <int32_t Column>
bool ClanByDataThenValue(CHUDLVItem* a, CHUDLVItem* b)
{
    // Unlike ClanByData, a tie goes straight to the control value without comparing captions.
    return Decide(CompareKeys(CellData(a, Column), CellData(b, Column)), a, b, ClanByMemberValue);
}

// --- gang members ---------------------------------------------------------------------------
bool GangBase(CHUDLVItem* a, CHUDLVItem* b)
{
    // Also the first-column order of the black list and the guild-battle choice list.
    return Decide(CompareColumnCaptions(a, b, 0), a, b, ByIdentity);
}
bool GangByLevel(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareKeys(CellData(a, 1), CellData(b, 1)), a, b, GangBase);
}
template <int32_t Column>
bool GangByCaption(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareColumnCaptions(a, b, Column), a, b, GangBase);
}
template <int32_t Column>
bool GangByDataDescending(CHUDLVItem* a, CHUDLVItem* b)
{
    // Swapping the two sides puts the larger number first: for a = 5 and b = 3 it compares 3 with
    // 5, gets -1, and a leads. The signed reading makes 4294967295 count as -1. Ties still run
    // upward by caption.
    return Decide(CompareKeys(int32_t(CellData(b, Column)), int32_t(CellData(a, Column))), a, b, GangBase);
}

// --- guild-battle choice and revenge lists ---------------------------------------------------
bool BattleByLevel(CHUDLVItem* a, CHUDLVItem* b)
{
    return Decide(CompareKeys(CellData(a, 1), CellData(b, 1)), a, b, ClanByMemberValue);
}
bool BattleByUserWord(CHUDLVItem* a, CHUDLVItem* b)
{
    const CHUDLVItem* cellA = GetRowCell(a, 2);
    const CHUDLVItem* cellB = GetRowCell(b, 2);
    // Compares the cell's user value, separate from the data word that CellData reads; a missing
    // cell counts as 0.
    return (cellA ? cellA->GetUserValue() : 0) < (cellB ? cellB->GetUserValue() : 0);
}
bool RevengeByValue(CHUDLVItem* a, CHUDLVItem* b)
{
    // The higher value first.
    return GetCellControlValue(GetRowCell(a, 4)) > GetCellControlValue(GetRowCell(b, 4));
}

// --- activities -------------------------------------------------------------------------------
const ActivityTypeTemplate* CellActivity(CHUDLVItem* row, int32_t column)
{
    // Null both for a missing cell and for a cell that carries no record; MissingActivity then
    // settles the order.
    const CHUDLVItem* cell = GetRowCell(row, column);
    return cell ? cell->GetUserObject<const ActivityTypeTemplate>() : nullptr;
}

// Missing rows and records: A absent gives false, B absent (A present) true.
// Answers whether that settled it.
bool MissingActivity(const void* a, const void* b, bool& answer)
{
    // A is tested first, so two absent sides answer false whichever way round they are asked,
    // which keeps the order strict.
    if (!a) {
        answer = false;
        return true;
    }
    if (!b) {
        answer = true;
        return true;
    }
    return false;
}

// --- nearby players -----------------------------------------------------------------------------
// A field of the player's current character data; false when the data is
// gone.
bool NearbyCurrentValue(const ClosePlayerRow& row, uint32_t CHAR_DATA::*field, int32_t& value)
{
    // Looked up by character id at each comparison, so the order follows the data of the moment
    // and not a copy in the row.
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayerCharData(row.nCharId) : nullptr;
    if (!record)
        return false;
    value = int32_t(record->*field);
    return true;
}
// The field is a template argument, so one body serves profession, attack and level as separate
// functions.
template <uint32_t CHAR_DATA::*Field>
bool NearbyByCurrent(const ClosePlayerRow& a, const ClosePlayerRow& b)
{
    int32_t va = 0, vb = 0;
    const bool hasA = NearbyCurrentValue(a, Field, va);
    const bool hasB = NearbyCurrentValue(b, Field, vb);
    // Players whose data is gone go last, which keeps the order strict.
    if (!hasA || !hasB)
        return hasA && !hasB;
    return va < vb;
}
bool NearbyByName(const ClosePlayerRow& a, const ClosePlayerRow& b)
{
    // The answer 0 means before; equal names give 1 and therefore false in both directions.
    return CompareTextW(a.strName, b.strName) == 0;
}
bool NearbyByTeam(const ClosePlayerRow& a, const ClosePlayerRow& b)
{
    return a.nTeam < b.nTeam;
}
bool NearbyByText(const ClosePlayerRow& a, const ClosePlayerRow& b)
{
    return CompareTextW(a.strText, b.strText) == 0;
}

// Byte offsets in CHAR_DATA of the profession, the column-2 number and the
// level.

} // namespace

// The cells of a row form a chain that starts with the row itself: column 0 is the row, column 2
// is two steps on. A negative column, a null row or a chain that is too short gives null.
CHUDLVItem* GetRowCell(CHUDLVItem* row, int32_t column)
{
    if (column < 0)
        return nullptr;
    CHUDLVItem* cell = row;
    for (int32_t step = 0; cell && step < column; ++step)
        cell = cell->GetNextCell();
    return cell;
}

const std::u16string& GetCellCaption(CHUDLVItem* cell)
{
    // Only a label supplies a caption; a cell holding another kind of control reads as empty.
    auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
    return label ? label->GetCaption() : kNoCaption;
}

uint32_t GetCellControlValue(CHUDLVItem* cell)
{
    const CHUDWindow* control = cell ? cell->GetWindow() : nullptr;
    return control ? control->GetWindowData() : 0;
}

int32_t GetCellControlProperty(CHUDLVItem* cell, const char* name)
{
    CHUDWindow* control = cell ? cell->GetWindow() : nullptr;
    int32_t value = 0;
    // Set back to 0 so that a failed lookup cannot leave a partial value.
    if (control && !control->GetProperties().GetInt(name, value))
        value = 0;
    return value;
}

bool RowIdentityBefore(const CHUDLVItem* a, const CHUDLVItem* b)
{
    // std::less orders pointers to unrelated objects consistently, which a plain < on them does
    // not promise.
    return std::less<const CHUDLVItem*>()(a, b);
}

void SetListOrders(CHUDListView* list, std::span<const HUDLVCompare> orders)
{
    if (!list)
        return;
    // The index in the table is the column number. A null entry is skipped, so the list keeps
    // whatever order it already had for that column.
    for (size_t column = 0; column < orders.size(); ++column)
        if (orders[column])
            list->SetColumnSortFunc(int32_t(column), orders[column]);
}

// The length is bounded by the field size, because the text may fill its array without a
// terminator. "19:30" gives 19; the all-day text, and text that does not begin with two digits,
// gives 0 and so sorts first.
int32_t ActivityStartHour(const char* timeText, size_t size)
{
    const size_t length = timeText ? strnlen(timeText, size) : 0;
    std::string allDay;
    WStringToMultiByte(GetHUDString("IDS_DLGGUIDEDAILY_ALL_DAY"), allDay, false);
    if (std::string(timeText ? timeText : "", length) == allDay)
        return 0;
    if (length < 2 || timeText[0] < '0' || timeText[0] > '9' || timeText[1] < '0' || timeText[1] > '9')
        return 0;
    return (timeText[0] - '0') * 10 + (timeText[1] - '0');
}

// Higher priority first, then the lower info id. The record hangs on column 0 here, but on column
// 1 in the daily list.
bool QuitActivityOrder(CHUDLVItem* a, CHUDLVItem* b)
{
    bool answer = false;
    if (MissingActivity(a, b, answer))
        return answer;
    const ActivityTypeTemplate* first = CellActivity(a, 0);
    const ActivityTypeTemplate* second = CellActivity(b, 0);
    if (MissingActivity(first, second, answer))
        return answer;
    if (first->nPriority != second->nPriority)
        return first->nPriority > second->nPriority;
    // Strict: equal info ids answer false both ways.
    return first->nInfoID < second->nInfoID;
}

bool DailyActivityOrder(CHUDLVItem* a, CHUDLVItem* b)
{
    bool answer = false;
    if (MissingActivity(a, b, answer))
        return answer;
    const ActivityTypeTemplate* first = CellActivity(a, 1);
    const ActivityTypeTemplate* second = CellActivity(b, 1);
    if (MissingActivity(first, second, answer))
        return answer;
    // Both star ratings count alike: 3 + 2 comes before 4 + 0.
    const uint32_t starsA = uint32_t(first->iExperienceStar) + uint32_t(first->iItemStar);
    const uint32_t starsB = uint32_t(second->iExperienceStar) + uint32_t(second->iItemStar);
    if (starsA != starsB)
        return starsA > starsB;
    // Earlier start first among equal stars. Just the hour counts, so 19:00 and 19:30 are a tie.
    return ActivityStartHour(first->szTime, sizeof(first->szTime)) <
           ActivityStartHour(second->szTime, sizeof(second->szTime));
}

// In this and the following tables the position is the column and nullptr marks a column without
// an order of its own. Changing a list's columns means moving the entries and checking the column
// numbers inside the tests.
const HUDLVCompare SaleListOrders[4] = {nullptr, SaleByName, SaleByState, SaleByPrice};
const HUDLVCompare ServerListOrders[5] = {ServerByValue, ServerByName, ServerByWorkload, ServerByDescription,
                                          ServerByLevel};
const HUDLVCompare FriendListOrders[6] = {FriendBase,         FriendByLevel,      FriendByCaption<2>,
                                          FriendByCaption<3>, FriendByCaption<4>, FriendByValue};
const HUDLVCompare EnemyListOrders[5] = {nullptr, nullptr, EnemyBase, EnemyByCaption<3>, EnemyByCaption<4>};
// The template number repeats the entry's position, as each test reads the column it sorts.
const HUDLVCompare ClanMemberOrders[8] = {ClanBase,      ClanByData<1>, ClanByData<2>,          ClanByTitle,
                                          ClanByData<4>, ClanByData<5>, ClanByDataThenValue<6>, ClanByDataThenValue<7>};
const HUDLVCompare GangMemberOrders[8] = {GangBase,           GangByLevel,        GangByCaption<2>,
                                          GangByCaption<3>,   GangByCaption<4>,   GangByCaption<5>,
                                          GangByDataDescending<6>, GangByDataDescending<7>};
const HUDLVCompare BlackListOrders[1] = {GangBase};
const HUDLVCompare GangBattleChooseOrders[3] = {GangBase, BattleByLevel, BattleByUserWord};
const HUDLVCompare RevengeListOrders[5] = {nullptr, nullptr, nullptr, nullptr, RevengeByValue};
const HUDLVCompare QuitActivityOrders[1] = {QuitActivityOrder};
const HUDLVCompare DailyActivityOrders[2] = {nullptr, DailyActivityOrder};

// These take ClosePlayerRow records, so they do not fit SetListOrders; they suit sorting the
// records themselves.
const NearbyPlayerCompare NearbyPlayerOrders[6] = {NearbyByName,
                                                   NearbyByCurrent<&CHAR_DATA::nRace>,
                                                   NearbyByCurrent<&CHAR_DATA::nAttack>,
                                                   NearbyByCurrent<&CHAR_DATA::nLevel>,
                                                   NearbyByTeam,
                                                   NearbyByText};
