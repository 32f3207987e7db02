// The stall spec: the player's own stall and the one being looked at. It
// keeps the stall styles the player owns and the one in use, the sale and buy
// pages, the sale items with their item records, the message board and the
// owner's sign text; it forwards the stall windows' requests to the game
// server and turns the stall messages into notifications.
#pragma once

#include "DataObject.h"
#include "ItemDAO.h"
#include "WorldRecords.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <map>
#include <unordered_map>
#include <vector>

// An owned stall style: the protocol's style entry and the server time (in
// seconds) at which its remaining time was stored.
struct STALL_STYLE {
    uint32_t nStyleValue = 0;
    uint32_t nStyleId = 0;
    int32_t nRemainingSeconds = 0; // at nStoredTime
    uint8_t byStyleFlag = 0;
    char szName[65] = {}; // always terminated
    uint64_t nStoredTime = 0;
};

// One grid of a page; ShopAddGoodsRequest carries the same six words. The
// windows fill value 2 with the goods' item template id, value 3 with the
// unit price and value 5 with the bag slot; the spec passes them through.
struct STALL_GRID_ENTRY {
    uint32_t nPageKind = 0; // 0 buy page, 1 sale page
    uint32_t nGridIndex = 0;
    uint32_t nValue2 = 0;
    uint32_t nValue3 = 0;
    uint32_t nCount = 0; // 0: the grid is emptied
    uint32_t nValue5 = 0;
};

// One sale item of the stall being looked at; the talisman and partner
// records are there only when the server sent them.
struct STALL_SALE_ITEM {
    ITEM_INSTANCE stItem{};
    std::unique_ptr<TrumpInfoBlock> pTrump;
    std::unique_ptr<PartnerInfoBlock> pPartner;
    uint32_t nGridIndex = 0;
    uint32_t nPrice = 0;
};

// One message of the stall's board; the records it does not carry are zero.
struct STALL_MESSAGE {
    uint32_t nValue0 = 0;
    uint32_t nValue1 = 0;
    ITEM_INSTANCE stItem{};
    TrumpInfoBlock stTrump{};
    PartnerInfoBlock stPartner{};
    uint32_t nValue2 = 0;
    uint32_t nValue3 = 0;
    std::string strText1;
    std::string strText2;
};

class CStallSpec : public CDataObject {
public:
    enum : uint32_t { kPageBuy = 0, kPageSale = 1 };
    enum : uint32_t { kStateOpen = 1, kStateClosed = 3 };
    // NotifyShopStateChange's change kind that takes the listed styles away.
    static constexpr uint32_t kStylesRemoved = 1;
    static constexpr uint32_t kOperationVisit = 0;

    // By style id: the windows list the styles in that order.
    using StyleMap = std::map<uint32_t, STALL_STYLE>;
    using GridMap = std::unordered_map<uint32_t, STALL_GRID_ENTRY>;
    using SaleItemMap = std::unordered_map<uint32_t, STALL_SALE_ITEM>;

    CStallSpec();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Clears the stall data; the owned styles, the current style and the
    // last stall state stay.
    void Reset() override;

    // --- client operations ---------------------------------------------------------
    virtual const StyleMap& GetShopStyleMap();
    virtual const STALL_STYLE* GetShopStyle(uint32_t styleId);
    // Remaining seconds now, on the server clock; 0 when not owned.
    virtual int64_t GetShopStyleRemainingTime(uint32_t styleId);
    // The owned style with the smallest id, or null.
    virtual const STALL_STYLE* GetFirstShopStyle();
    // The sale page grid for a non-zero flag, else the buy page grid.
    virtual const GridMap& GetPageGrid(uint32_t salePage);
    virtual const STALL_GRID_ENTRY* GetPageGridItem(uint32_t salePage, uint32_t gridIndex);
    // The last entry, in table order, whose value 2 equals the value.
    virtual const STALL_GRID_ENTRY* FindPageGridItem(uint32_t salePage, uint32_t value);
    virtual const SaleItemMap& GetSaleItems();
    virtual const STALL_SALE_ITEM* GetSaleItem(uint32_t gridIndex);
    virtual int RequestAddGoods(uint32_t pageKind, uint32_t gridIndex, uint32_t value2, uint32_t value3,
                                uint32_t count, uint32_t value5);
    // The owner id travels as its low word.
    virtual int RequestOperateOtherShop(uint64_t ownerId, uint32_t operation);
    virtual int RequestShopTrade(uint64_t ownerId, uint32_t value1, uint32_t value2, uint32_t value3);
    virtual int RequestLeaveMessage(uint64_t ownerId, const char* text, uint32_t value);
    // A copy of the oldest board message, which leaves the board; a zero
    // record when the board is empty. The copy lives until the next call.
    virtual const STALL_MESSAGE& TakeOldestMessage();
    virtual const std::vector<STALL_MESSAGE>& GetMessageBoard();
    virtual const std::string& GetShopName();
    virtual uint32_t GetCurrentShopStyle();
    // Nothing is sent without the player's character data.
    virtual int RequestClearMessages();
    virtual uint32_t GetViewedOwnerId();
    virtual void ResetShop();
    virtual int RequestChangeShopName(const char* name);

    // The player clicked another player's open stall: asks to visit it and
    // shows it from now on.
    void ViewOtherStall(uint32_t ownerId);
    // The state of the last NotifyShopState.
    uint32_t GetShopState() const { return m_nShopState; }

private:
    static std::span<const SpecRoute> Routes();

    void ClearStallData();
    void ApplyGridUpdate(const STALL_GRID_ENTRY& entry);
    // Stores an entry under its grid index; a new index takes the next
    // arrival number, a replaced one keeps its own.
    void StoreGridEntry(GridMap& grid, const STALL_GRID_ENTRY& entry);
    void EraseGridEntry(GridMap& grid, uint32_t gridIndex);
    std::unordered_map<uint32_t, uint64_t>& ArrivalOf(const GridMap& grid)
    {
        return &grid == &m_SalePage ? m_SaleArrival : m_BuyArrival;
    }

    int OnOperation(IMessageReader* reader);
    int OnChangeStyle(IMessageReader* reader);
    int OnAddGoods(IMessageReader* reader);
    int OnRemoveGoods(IMessageReader* reader);

    int OnStyleList(CPacketBuffer* buffer);
    int OnStyleChange(CPacketBuffer* buffer);
    int OnGridDetail(CPacketBuffer* buffer);
    int OnShopState(CPacketBuffer* buffer);
    int OnCurrentStyle(CPacketBuffer* buffer);
    int OnBuyPage(CPacketBuffer* buffer);
    int OnSalePage(CPacketBuffer* buffer);
    int OnNameResponse(CPacketBuffer* buffer);
    int OnMessageDetail(CPacketBuffer* buffer);
    int OnMessageUpdate(CPacketBuffer* buffer);
    int OnOwnerMessage(CPacketBuffer* buffer);
    int OnMessagesCleared(CPacketBuffer* buffer);
    int OnMoneyFlow(CPacketBuffer* buffer);

    StyleMap m_ShopStyles;
    GridMap m_SalePage;
    GridMap m_BuyPage;
    // The arrival number of every grid index of each page, so that a search
    // over a page sees its entries in the order they came.
    std::unordered_map<uint32_t, uint64_t> m_SaleArrival;
    std::unordered_map<uint32_t, uint64_t> m_BuyArrival;
    uint64_t m_nLastArrival = 0;
    SaleItemMap m_SaleItems;
    std::string m_ShopName;
    std::vector<STALL_MESSAGE> m_MessageBoard;
    uint32_t m_nCurrentStyle = 1;
    uint32_t m_nViewedOwnerId = 0;
    uint32_t m_nShopState = 0;
    STALL_MESSAGE m_TakenMessage;
};
