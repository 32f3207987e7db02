// The NPC shop spec: the one shop the player has open, built from the shop
// inventory the server sends, with its goods by goods index and their
// stock; and the shop window's requests (buy, sell, buy back, appraise,
// repair).
#pragma once

#include "DataObject.h"
#include "ItemDAO.h"
#include "ShopInventoryMessage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

// One goods record as the shop window reads it: an item record holding the
// template id, the stack count and (in its slot byte) the goods index's low
// byte, followed by the whole inventory record.
struct ShopGoodsRecord {
    ITEM_INSTANCE stItem{};
    ShopGoodsEntry stGoods;
};
static_assert(sizeof(ShopGoodsRecord) == 236 + 84);

class IShop {
public:
    enum : uint8_t {
        kOperationBuy = 1,
        kOperationSell = 2,
        kOperationAppraiseAll = 4,
        kOperationItem = 5,
        kOperationRepairAll = 6,
        kOperationBuyBack = 8,
    };
    // The container bytes buying and selling put into the request.
    static constexpr uint8_t kGoodsContainer = 10;
    static constexpr uint8_t kSellContainer = 2;

    IShop() = default;
    virtual ~IShop();
    IShop(const IShop&) = delete;
    IShop& operator=(const IShop&) = delete;

    virtual bool Unused1() { return true; }
    virtual bool AddInventoryRecord(const ShopGoodsEntry& record) = 0;
    virtual bool Unused3(uint32_t, uint32_t) { return true; }
    virtual bool RequestBuy(uint16_t goodsIndex, uint32_t count);
    virtual bool Unused5(uint32_t, uint32_t) { return true; }
    virtual bool RequestSell(uint16_t position, uint32_t amount);
    virtual bool Unused7(uint32_t, uint32_t) { return true; }
    virtual bool Unused8(uint32_t, uint32_t) { return false; }
    virtual bool Unused9(uint32_t, uint32_t) { return true; }
    virtual bool RequestAppraiseAll(uint8_t flag);
    virtual bool Unused11(uint32_t, uint32_t) { return false; }
    virtual bool Unused12(uint32_t, uint32_t) { return false; }
    virtual bool Unused13(uint32_t, uint32_t) { return true; }
    virtual bool RequestItemOperation(uint8_t container, uint16_t position);
    virtual bool RequestBuyBack(uint8_t container, uint16_t position);
    virtual bool Unused16(uint32_t, uint32_t) { return true; }
    virtual bool RequestRepairAll(uint8_t flag);
    virtual bool Unused18(uint32_t) { return true; }
    // Kept under the goods index's low byte unless that index is present.
    virtual bool AddGoodsRecord(const ShopGoodsRecord& record);
    virtual bool RemoveGoods(uint16_t goodsIndex);
    virtual uint32_t GetShopWord();
    virtual size_t GetGoodsTableSize();
    virtual const ShopGoodsRecord* QueryGoods(uint16_t goodsIndex);
    virtual const ShopGoodsRecord* FindGoods(uint16_t goodsIndex);
    virtual uint16_t GetHighestGoodsIndex();

    // Set while the shop lives: a finished trade is then a shop trade.
    bool IsLive() const { return m_bLive != 0; }
    void SetGoodsCount(uint16_t count) { m_nGoodsCount = count; }
    uint16_t GetGoodsCount() const { return m_nGoodsCount; }
    // The stock update of one goods record; false when it is not there.
    bool UpdateStock(uint16_t goodsIndex, uint32_t stock);

protected:
    static void SendRequest(uint8_t operation, uint8_t container, uint16_t position, uint32_t amount, uint8_t flag);

    uint16_t m_nHighestGoodsIndex = 0;
    uint16_t m_nGoodsCount = 0;
    uint32_t m_nShopWord = 0;
    std::unordered_map<uint16_t, ShopGoodsRecord> m_Goods;
    uint8_t m_bLive = 0;
};

class CShop final : public IShop {
public:
    CShop() { m_bLive = 1; }
    ~CShop() override { m_bLive = 0; }

    bool AddInventoryRecord(const ShopGoodsEntry& record) override;
};

class CShopManage : public CDataObject {
public:
    CShopManage();
    ~CShopManage() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual IShop* GetCurrentShop();
    // Null when no shop is open or it has no such goods.
    virtual const ShopGoodsRecord* QueryShopGoods(uint8_t goodsIndex);
    virtual void CloseShop();

private:
    static std::span<const SpecRoute> Routes();

    int OnShopRequest(IMessageReader* reader);
    int OnInventory(CPacketBuffer* buffer);
    int OnResponse(CPacketBuffer* buffer);
    int OnUpdate(CPacketBuffer* buffer);

    IShop* m_pShop = nullptr;
};
