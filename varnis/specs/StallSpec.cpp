// The stall spec.
#include "StallSpec.h"

#include <algorithm>
#include <cstring>

#include "CharData.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "PersonalShopMessages.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"

namespace {

// The server's note that the message board was cleared; it has no fields.
constexpr uint32_t kMessagesClearedId = 1336;

// The server time in whole seconds, as the style times are kept.
uint64_t ServerSeconds()
{
    // Integer division drops the part second, so 5999 ms gives 5. Without the system info spec the
    // time reads as 0.
    return g_pSystemInfoSpec ? g_pSystemInfoSpec->GetServerTime() / 1000 : 0;
}

// The words fill the entry by position, not by name, so this order has to stay in step with the
// one RequestAddGoods writes.
STALL_GRID_ENTRY GridFromWords(const std::array<uint32_t, 6>& w)
{
    return {w[0], w[1], w[2], w[3], w[4], w[5]};
}

// The board message from its wire form, whose values and texts come in the
// order value 2, value 3, value 1, value 0 and text 2, text 1.
STALL_MESSAGE MessageFromEntry(const ShopMessageEntry& entry)
{
    // The item, trump and partner are optional on the wire. An absent one leaves the default part
    // of the new message in place, and a present one is copied, so the board does not lean on the
    // packet's lifetime.
    STALL_MESSAGE message;
    message.nValue2 = entry.dwValues[0];
    message.nValue3 = entry.dwValues[1];
    message.nValue1 = entry.dwValues[2];
    message.nValue0 = entry.dwValues[3];
    message.strText2 = entry.strText1;
    message.strText1 = entry.strText2;
    if (entry.pItem)
        message.stItem = *entry.pItem;
    if (entry.pTrump)
        message.stTrump = *entry.pTrump;
    if (entry.pPartner)
        message.stPartner = *entry.pPartner;
    return message;
}

// Null while there is no object manager or it has no player data, so callers test the result
// before asking for an id.
const CHAR_DATA* PlayerCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

} // namespace

std::span<const SpecRoute> CStallSpec::Routes()
{
    using S = CStallSpec;
    // The table is static because the returned span does not own its rows. Registration and both
    // dispatch functions read the same table, so a new message needs one new row here and a
    // handler of the matching kind.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_PERSONALSHOP_OPERATION, &S::OnOperation),
        SpecRoute::Request(INLMSG_PERSONALSHOP_CHANGESTYLE, &S::OnChangeStyle),
        SpecRoute::Request(INLMSG_PERSONALSHOP_ADDGOODS, &S::OnAddGoods),
        SpecRoute::Request(INLMSG_PERSONALSHOP_REMOVEGOODS, &S::OnRemoveGoods),
        SpecRoute::RawPacket(CharPersonalShopListPacket::kId, &S::OnStyleList),
        SpecRoute::RawPacket(NotifyShopStateChange::kId, &S::OnStyleChange),
        SpecRoute::RawPacket(NotifyPageGridDetail::kId, &S::OnGridDetail),
        SpecRoute::RawPacket(NotifyShopState::kId, &S::OnShopState),
        SpecRoute::RawPacket(NotifyCurrentShopStyle::kId, &S::OnCurrentStyle),
        SpecRoute::RawPacket(PersonalShopBuyPageDetail::kId, &S::OnBuyPage),
        SpecRoute::RawPacket(PersonalShopSalePageDetail::kId, &S::OnSalePage),
        SpecRoute::RawPacket(ChangeShopNameResponse::kId, &S::OnNameResponse),
        SpecRoute::RawPacket(PersonalShopMessageDetail::kId, &S::OnMessageDetail),
        SpecRoute::RawPacket(ShopMessgeUpdate::kId, &S::OnMessageUpdate),
        SpecRoute::RawPacket(PersonalShopOwnerMessage::kId, &S::OnOwnerMessage),
        SpecRoute::RawPacket(kMessagesClearedId, &S::OnMessagesCleared),
        SpecRoute::RawPacket(NotifySalerMoneyFlow::kId, &S::OnMoneyFlow),
    };
    return kRoutes;
}

CStallSpec::CStallSpec()
{
    RegisterRoutes(Routes());
}

int CStallSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CStallSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CStallSpec::Reset()
{
    ClearStallData();
}

// Drops what belongs to one visited or open stall, with the arrival maps beside their pages. The
// styles, the current style and the shop state stay, and so does the arrival counter, which keeps
// later numbers above earlier ones.
void CStallSpec::ClearStallData()
{
    m_SalePage.clear();
    m_BuyPage.clear();
    m_SaleArrival.clear();
    m_BuyArrival.clear();
    m_SaleItems.clear();
    m_ShopName.clear();
    m_MessageBoard.clear();
    m_nViewedOwnerId = 0;
}

// --- client operations -------------------------------------------------------------------

const CStallSpec::StyleMap& CStallSpec::GetShopStyleMap()
{
    return m_ShopStyles;
}

// Null for an unknown style. The pointer goes to the held entry, so it must not be kept past a new
// style list or the removal of that style.
const STALL_STYLE* CStallSpec::GetShopStyle(uint32_t styleId)
{
    auto it = m_ShopStyles.find(styleId);
    return it == m_ShopStyles.end() ? nullptr : &it->second;
}

// An unknown style gives 0, but a known style past its end gives a negative number, so callers
// must allow for both.
int64_t CStallSpec::GetShopStyleRemainingTime(uint32_t styleId)
{
    const STALL_STYLE* style = GetShopStyle(styleId);
    if (!style)
        return 0;
    // Both times become signed before the subtraction. With 3600 seconds stored at time 1000, a
    // call at 1600 gives 3600 - 600 = 3000, and one at 4700 gives 3600 - 3700 = -100.
    const int64_t elapsed = int64_t(ServerSeconds()) - int64_t(style->nStoredTime);
    return int64_t(style->nRemainingSeconds) - elapsed;
}

// Picks the lowest style id by a full scan, so the answer does not depend on the map's order. Null
// when there are no styles.
const STALL_STYLE* CStallSpec::GetFirstShopStyle()
{
    const STALL_STYLE* first = nullptr;
    for (const auto& [id, style] : m_ShopStyles)
        if (!first || id < first->nStyleId)
            first = &style;
    return first;
}

// The argument is a flag, not a page kind: zero picks the buy page and any other value the sale
// page.
const CStallSpec::GridMap& CStallSpec::GetPageGrid(uint32_t salePage)
{
    return salePage ? m_SalePage : m_BuyPage;
}

const STALL_GRID_ENTRY* CStallSpec::GetPageGridItem(uint32_t salePage, uint32_t gridIndex)
{
    const GridMap& grid = GetPageGrid(salePage);
    auto it = grid.find(gridIndex);
    return it == grid.end() ? nullptr : &it->second;
}

const STALL_GRID_ENTRY* CStallSpec::FindPageGridItem(uint32_t salePage, uint32_t value)
{
    // The last match in arrival order: the hash map's own order differs from
    // run to run.
    const GridMap& grid = GetPageGrid(salePage);
    const auto& arrival = ArrivalOf(grid);
    const STALL_GRID_ENTRY* found = nullptr;
    uint64_t foundArrival = 0;
    for (const auto& [index, entry] : grid) {
        if (entry.nValue2 != value)
            continue;
        const auto it = arrival.find(index);
        // A grid without an arrival number counts as 0. The test for no match yet still lets it
        // through when it is the first match.
        const uint64_t number = it == arrival.end() ? 0 : it->second;
        // If grids 4 and 9 both match and arrived as numbers 12 and 15, grid 9 is returned
        // whichever of them the map visits first.
        if (!found || number > foundArrival) {
            found = &entry;
            foundArrival = number;
        }
    }
    return found;
}

void CStallSpec::StoreGridEntry(GridMap& grid, const STALL_GRID_ENTRY& entry)
{
    // The second part of the result is true for an insertion and false for an overwrite, so an
    // updated grid keeps its first number. With the counter at 0, grids 3 and 5 get 1 and 2; a
    // later update of grid 3 leaves it at 1, and FindPageGridItem still prefers grid 5.
    if (grid.insert_or_assign(entry.nGridIndex, entry).second)
        ArrivalOf(grid)[entry.nGridIndex] = ++m_nLastArrival;
}

// Both maps lose the index together, so a grid that is emptied and filled again counts as a new
// arrival. An index that is not held is no error.
void CStallSpec::EraseGridEntry(GridMap& grid, uint32_t gridIndex)
{
    grid.erase(gridIndex);
    ArrivalOf(grid).erase(gridIndex);
}

const CStallSpec::SaleItemMap& CStallSpec::GetSaleItems()
{
    return m_SaleItems;
}

const STALL_SALE_ITEM* CStallSpec::GetSaleItem(uint32_t gridIndex)
{
    auto it = m_SaleItems.find(gridIndex);
    return it == m_SaleItems.end() ? nullptr : &it->second;
}

int CStallSpec::RequestAddGoods(uint32_t pageKind, uint32_t gridIndex, uint32_t value2, uint32_t value3,
                                uint32_t count, uint32_t value5)
{
    ShopGridEntry grid;
    // The message takes the words by position: page kind first, grid index second, count fifth.
    // All six are plain 32-bit numbers, so the compiler will not catch a swap.
    grid.dwValues = {pageKind, gridIndex, value2, value3, count, value5};
    ShopAddGoodsRequest message(CSpecDispatcher::kSlotGame, grid);
    return GetSpecDispatcher()->SendToGame(message);
}

// The id comes in as 64 bits but goes out as its low 32, as in the trade and leave-message
// requests below.
int CStallSpec::RequestOperateOtherShop(uint64_t ownerId, uint32_t operation)
{
    OtherPlayerOperateShopRequest message(CSpecDispatcher::kSlotGame, uint32_t(ownerId), operation);
    return GetSpecDispatcher()->SendToGame(message);
}

int CStallSpec::RequestShopTrade(uint64_t ownerId, uint32_t value1, uint32_t value2, uint32_t value3)
{
    ShopTradeRequest message(CSpecDispatcher::kSlotGame, uint32_t(ownerId), value1, value2, value3);
    return GetSpecDispatcher()->SendToGame(message);
}

int CStallSpec::RequestLeaveMessage(uint64_t ownerId, const char* text, uint32_t value)
{
    // The value goes before the text in the message, the reverse of the parameter order, and a
    // null text is sent as an empty one.
    LeaveMessageRequest message(CSpecDispatcher::kSlotGame, uint32_t(ownerId), value, text ? text : "");
    return GetSpecDispatcher()->SendToGame(message);
}

// The result refers to a member that the next call overwrites, so a caller who needs the message
// longer must copy it.
const STALL_MESSAGE& CStallSpec::TakeOldestMessage()
{
    // Blanked first, so that an empty board gives an empty message and not the one taken last
    // time.
    m_TakenMessage = STALL_MESSAGE{};
    if (!m_MessageBoard.empty()) {
        // New messages are pushed at the back, which makes the front the oldest. It has to be
        // moved out before the erase destroys it.
        m_TakenMessage = std::move(m_MessageBoard.front());
        m_MessageBoard.erase(m_MessageBoard.begin());
    }
    return m_TakenMessage;
}

const std::vector<STALL_MESSAGE>& CStallSpec::GetMessageBoard()
{
    return m_MessageBoard;
}

const std::string& CStallSpec::GetShopName()
{
    return m_ShopName;
}

uint32_t CStallSpec::GetCurrentShopStyle()
{
    return m_nCurrentStyle;
}

// Gives 0 and sends nothing when there is no player data. The board itself stays as it is until
// the server's answer reaches OnMessagesCleared.
int CStallSpec::RequestClearMessages()
{
    const CHAR_DATA* player = PlayerCharData();
    if (!player)
        return 0;
    ClearShopMessageRequest message(CSpecDispatcher::kSlotGame, player->GetCharId());
    return GetSpecDispatcher()->SendToGame(message);
}

// 0 after the stall data was cleared. ViewOtherStall sets it to the visited owner, and OnShopState
// to the player's own id when a shop opens.
uint32_t CStallSpec::GetViewedOwnerId()
{
    return m_nViewedOwnerId;
}

void CStallSpec::ResetShop()
{
    ClearStallData();
}

// The held name does not change here; it is replaced when OnOwnerMessage brings one. A null name
// is sent as an empty one.
int CStallSpec::RequestChangeShopName(const char* name)
{
    ChangeShopNameRequest message(CSpecDispatcher::kSlotGame, name ? name : "");
    return GetSpecDispatcher()->SendToGame(message);
}

void CStallSpec::ViewOtherStall(uint32_t ownerId)
{
    RequestOperateOtherShop(ownerId, kOperationVisit);
    // Stored at once, without waiting for the server's answer to the visit.
    m_nViewedOwnerId = ownerId;
}

// --- requests ----------------------------------------------------------------------------

int CStallSpec::OnOperation(IMessageReader* reader)
{
    PersonalShopOperationRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CStallSpec::OnChangeStyle(IMessageReader* reader)
{
    ChangeShopStyleRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// Goods go up through RequestAddGoods; the request itself carries nothing.
int CStallSpec::OnAddGoods(IMessageReader*)
{
    return 1;
}

int CStallSpec::OnRemoveGoods(IMessageReader* reader)
{
    // The two reads are separate statements because they must happen in this order. As arguments
    // of one call, C++ would leave their order open and the values could trade places.
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    ShopRemoveGoodsRequest message(CSpecDispatcher::kSlotGame, first, second);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages: a message cut short changes nothing and tells nobody ----------------------

int CStallSpec::OnStyleList(CPacketBuffer* buffer)
{
    CharPersonalShopListPacket message(buffer);
    if (!message.IsValid())
        return 1;
    // The list is a full replacement, so styles it does not name are gone. The clearing waits
    // until the message has proved valid.
    m_ShopStyles.clear();
    // One clock reading serves the whole list, so all its styles count down from the same moment.
    const uint64_t now = ServerSeconds();
    for (const PersonalShopEntry& entry : message.vShops) {
        STALL_STYLE style;
        style.nStyleValue = entry.dwValues[0];
        style.nStyleId = entry.dwValues[1];
        style.nRemainingSeconds = int32_t(entry.dwValues[2]);
        style.byStyleFlag = entry.byValue;
        const std::string_view name = Codec::FieldText(entry.szText);
        // One byte is kept for the terminator. A name exactly as long as the field therefore loses
        // its last character.
        const size_t length = std::min(name.size(), sizeof(style.szName) - 1);
        std::memcpy(style.szName, name.data(), length);
        style.szName[length] = '\0';
        style.nStoredTime = now;
        // If an id comes twice in one list, the later entry wins.
        m_ShopStyles[style.nStyleId] = style;
    }
    return 1;
}

int CStallSpec::OnStyleChange(CPacketBuffer* buffer)
{
    NotifyShopStateChange message(buffer);
    if (!message.IsValid())
        return 1;
    // For any other value the styles stay as they are, and the client is still told of the change.
    if (message.nValue2 == kStylesRemoved)
        for (uint32_t styleId : message.vStyles)
            m_ShopStyles.erase(styleId);
    CClientNotify(INLMSG_PERSONALSHOP_STATE_CHANGE).Send();
    return 1;
}

int CStallSpec::OnGridDetail(CPacketBuffer* buffer)
{
    NotifyPageGridDetail message(buffer);
    if (!message.IsValid())
        return 1;
    const STALL_GRID_ENTRY entry = GridFromWords(message.stGrid.dwValues);
    ApplyGridUpdate(entry);
    // Sent for every valid message, even when ApplyGridUpdate ignored the entry. The grid index
    // goes before the page kind, the reverse of their order on the wire.
    CClientNotify(INLMSG_PERSONALSHOP_GRIDDETAIL).U32(entry.nGridIndex).U32(entry.nPageKind).Send();
    return 1;
}

// Routes one grid change to the place that holds it: the buy page, the detailed sale items if
// there are any, or else the plain sale page. A count of 0 means the grid is now empty, and an
// unknown page kind changes nothing.
void CStallSpec::ApplyGridUpdate(const STALL_GRID_ENTRY& entry)
{
    GridMap* grid = nullptr;
    if (entry.nPageKind == kPageBuy) {
        grid = &m_BuyPage;
    } else if (entry.nPageKind == kPageSale) {
        // While sale items are shown, the update is about their counts.
        if (!m_SaleItems.empty()) {
            auto it = m_SaleItems.find(entry.nGridIndex);
            if (it == m_SaleItems.end())
                return;
            // A count of 3 sets the held stack to 3, and 0 removes the item. Once the last item is
            // removed the map is empty, so the next sale update goes to the plain sale page
            // instead.
            if (entry.nCount)
                it->second.stItem.nStackCount = entry.nCount;
            else
                m_SaleItems.erase(it);
            return;
        }
        grid = &m_SalePage;
    } else {
        return;
    }
    if (entry.nCount)
        StoreGridEntry(*grid, entry);
    else
        EraseGridEntry(*grid, entry.nGridIndex);
}

int CStallSpec::OnShopState(CPacketBuffer* buffer)
{
    NotifyShopState message(buffer);
    if (!message.IsValid())
        return 1;
    // Closing forgets the whole stall, while opening marks the player's own stall as the viewed
    // one. Other states are just recorded and passed on. The data is settled before the client is
    // notified, so a handler that reads it back sees the new state.
    if (message.nState == kStateClosed) {
        ClearStallData();
    } else if (message.nState == kStateOpen) {
        if (const CHAR_DATA* player = PlayerCharData())
            m_nViewedOwnerId = player->GetCharId();
    }
    m_nShopState = message.nState;
    CClientNotify(INLMSG_PERSONALSHOP_STATE).U32(message.nState).Send();
    return 1;
}

int CStallSpec::OnCurrentStyle(CPacketBuffer* buffer)
{
    NotifyCurrentShopStyle message(buffer);
    if (!message.IsValid())
        return 1;
    auto it = m_ShopStyles.find(message.nStyleId);
    if (it != m_ShopStyles.end()) {
        // The remaining time and its time stamp must change together. A new remaining time with
        // the old stamp would have the seconds already passed taken off again by
        // GetShopStyleRemainingTime.
        it->second.nRemainingSeconds = int32_t(message.nValue);
        it->second.nStoredTime = ServerSeconds();
        m_nCurrentStyle = message.nStyleId;
    }
    // Runs for an unknown style too: the current style then stays as it was, but the stall data is
    // still dropped and the client told.
    ClearStallData();
    CClientNotify(INLMSG_PERSONALSHOP_CURRENTSTYLE).Send();
    return 1;
}

int CStallSpec::OnBuyPage(CPacketBuffer* buffer)
{
    PersonalShopBuyPageDetail message(buffer);
    if (!message.IsValid())
        return 1;
    m_BuyPage.clear();
    // Cleared with the page, or numbers would stay behind for grids that the new page no longer
    // has.
    m_BuyArrival.clear();
    for (const ShopGridEntry& grid : message.vGrids)
        StoreGridEntry(m_BuyPage, GridFromWords(grid.dwValues));
    CClientNotify(INLMSG_PERSONALSHOP_BUYPAGEDETAIL).Send();
    return 1;
}

int CStallSpec::OnSalePage(CPacketBuffer* buffer)
{
    PersonalShopSalePageDetail message(buffer);
    if (!message.IsValid())
        return 1;
    // An empty list has an effect too: with no sale items held, ApplyGridUpdate goes back to
    // keeping sale updates in the plain sale page.
    m_SaleItems.clear();
    // The entries are not const because the trump and partner data are moved out of the message
    // rather than copied.
    for (ShopSaleGridEntry& grid : message.vGrids) {
        STALL_SALE_ITEM item;
        item.stItem = grid.stItem;
        item.pTrump = std::move(grid.pTrump);
        item.pPartner = std::move(grid.pPartner);
        item.nGridIndex = grid.nGridKey;
        item.nPrice = grid.nValue;
        m_SaleItems[grid.nGridKey] = std::move(item);
    }
    CClientNotify(INLMSG_PERSONALSHOP_SALEPAGEDETAIL).Send();
    return 1;
}

// Passes on the result alone; the held shop name is left to OnOwnerMessage.
int CStallSpec::OnNameResponse(CPacketBuffer* buffer)
{
    ChangeShopNameResponse message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify(INLMSG_PERSONALSHOP_NAME_RESPONSE).U32(message.nResult).Send();
    return 1;
}

int CStallSpec::OnMessageDetail(CPacketBuffer* buffer)
{
    PersonalShopMessageDetail message(buffer);
    if (!message.IsValid())
        return 1;
    // Without the append flag the entries replace the board. With it they go behind those already
    // held, which keeps the oldest at the front for TakeOldestMessage.
    if (!message.byAppend)
        m_MessageBoard.clear();
    for (const ShopMessageEntry& entry : message.vEntries)
        m_MessageBoard.push_back(MessageFromEntry(entry));
    CClientNotify(INLMSG_PERSONALSHOP_MESSAGE).Send();
    return 1;
}

int CStallSpec::OnMessageUpdate(CPacketBuffer* buffer)
{
    ShopMessgeUpdate message(buffer);
    if (!message.IsValid())
        return 1;
    // One more message at the back; unlike OnMessageDetail, this does not clear the board first.
    m_MessageBoard.push_back(MessageFromEntry(message.stEntry));
    CClientNotify(INLMSG_PERSONALSHOP_MESSAGEUPDATE).U32(message.nValue).Send();
    return 1;
}

int CStallSpec::OnOwnerMessage(CPacketBuffer* buffer)
{
    PersonalShopOwnerMessage message(buffer);
    if (!message.IsValid())
        return 1;
    m_ShopName = message.strName;
    CClientNotify(INLMSG_PERSONALSHOP_MSG).Send();
    return 1;
}

int CStallSpec::OnMessagesCleared(CPacketBuffer* buffer)
{
    PacketBase taken(buffer); // frees the buffer: nothing in it is read
    m_MessageBoard.clear();
    CClientNotify(INLMSG_PERSONALSHOP_CLEARMSGOK).Send();
    return 1;
}

// Keeps nothing: the value and the 64-bit amount go straight to the client, which must read them
// in this order and width.
int CStallSpec::OnMoneyFlow(CPacketBuffer* buffer)
{
    NotifySalerMoneyFlow message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify(INLMSG_PERSONALSHOP_GAINMONEY).U32(message.nValue).U64(message.nAmount).Send();
    return 1;
}
