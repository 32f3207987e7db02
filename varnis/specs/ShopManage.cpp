// The NPC shop spec and its shop.
#include "ShopManage.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "ShopMessages.h"
#include "SpecDispatcher.h"
#include "iltmessage.h"

// --- the shop -------------------------------------------------------------------------------

IShop::~IShop() = default;

// Every Request method below funnels through here, so operation, container, position, amount and
// flag go out in one fixed message layout. A request that has no use for a field passes 0 for it.
void IShop::SendRequest(uint8_t operation, uint8_t container, uint16_t position, uint32_t amount, uint8_t flag)
{
    ShopRequestMessage message(CSpecDispatcher::kSlotGame, operation, container, position, amount, flag);
    GetSpecDispatcher()->SendToGame(message);
}

// The true returned here and by the other Request methods only says that the request was handed
// on. Nothing in the goods table changes until the server's own messages arrive.
bool IShop::RequestBuy(uint16_t goodsIndex, uint32_t count)
{
    SendRequest(kOperationBuy, kGoodsContainer, goodsIndex, count, 0);
    return true;
}

bool IShop::RequestSell(uint16_t position, uint32_t amount)
{
    SendRequest(kOperationSell, kSellContainer, position, amount, 0);
    return true;
}

bool IShop::RequestAppraiseAll(uint8_t flag)
{
    SendRequest(kOperationAppraiseAll, 0, 0, 0, flag);
    return true;
}

// Container and position come from the caller, unlike buying and selling, where the container is
// fixed. The amount is 0 and the flag is 1, as in RequestBuyBack.
bool IShop::RequestItemOperation(uint8_t container, uint16_t position)
{
    SendRequest(kOperationItem, container, position, 0, 1);
    return true;
}

bool IShop::RequestBuyBack(uint8_t container, uint16_t position)
{
    SendRequest(kOperationBuyBack, container, position, 0, 1);
    return true;
}

bool IShop::RequestRepairAll(uint8_t flag)
{
    SendRequest(kOperationRepairAll, 0, 0, 0, flag);
    return true;
}

bool IShop::AddGoodsRecord(const ShopGoodsRecord& record)
{
    // emplace keeps the entry that is already there: a second record with the same slot is
    // dropped, yet the method still returns true. Call RemoveGoods first to replace a record.
    m_Goods.emplace(uint16_t(record.stItem.bySlot), record);
    return true;
}

bool IShop::RemoveGoods(uint16_t goodsIndex)
{
    // Erasing an absent index does nothing and still returns true. m_nHighestGoodsIndex is not
    // recomputed, so it can name goods that are gone.
    m_Goods.erase(goodsIndex);
    return true;
}

uint32_t IShop::GetShopWord()
{
    return m_nShopWord;
}

size_t IShop::GetGoodsTableSize()
{
    return m_Goods.size();
}

const ShopGoodsRecord* IShop::QueryGoods(uint16_t goodsIndex)
{
    return FindGoods(goodsIndex);
}

// The pointer leads into the table itself, so it must not be kept past the removal of the goods or
// the closing of the shop.
const ShopGoodsRecord* IShop::FindGoods(uint16_t goodsIndex)
{
    auto it = m_Goods.find(goodsIndex);
    return it == m_Goods.end() ? nullptr : &it->second;
}

uint16_t IShop::GetHighestGoodsIndex()
{
    return m_nHighestGoodsIndex;
}

// Changes only the stock of goods already in the table. An unknown index returns false and adds no
// entry.
bool IShop::UpdateStock(uint16_t goodsIndex, uint32_t stock)
{
    auto it = m_Goods.find(goodsIndex);
    if (it == m_Goods.end())
        return false;
    it->second.stGoods.nStock = stock;
    return true;
}

bool CShop::AddInventoryRecord(const ShopGoodsEntry& record)
{
    ShopGoodsRecord goods;
    // The inventory entry carries no item record, so one is built from its template, units and
    // position. bySlot must be set before AddGoodsRecord, which takes the table key from it.
    goods.stItem.nTemplateId = record.nTemplateId;
    goods.stItem.nStackCount = record.nUnits;
    goods.stItem.bySlot = uint8_t(record.GetPosition());
    goods.stGoods = record;
    // After a whole inventory this is the index of the last record: the
    // window pages through the goods up to it.
    m_nHighestGoodsIndex = record.GetPosition();
    AddGoodsRecord(goods);
    return true;
}

// --- the spec -------------------------------------------------------------------------------

std::span<const SpecRoute> CShopManage::Routes()
{
    using S = CShopManage;
    // One table serves both the registration in the constructor and the dispatch in OnRequest and
    // OnPacket, so a new message needs just one new line here.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2S_SHOP_REQUEST, &S::OnShopRequest),
        SpecRoute::Packet(ShopInventoryMessage::kId, INLMSG_GS2C_SHOP_INVENTORY, &S::OnInventory),
        SpecRoute::Packet(ShopServerResponse::kId, INLMSG_GS2C_SHOP_RESPONSE, &S::OnResponse),
        SpecRoute::Packet(ShopUpdateMessage::kId, INLMSG_GS2C_SHOP_UPDATE_NOTIFY, &S::OnUpdate),
    };
    return kRoutes;
}

CShopManage::CShopManage()
{
    RegisterRoutes(Routes());
}

CShopManage::~CShopManage()
{
    CloseShop();
}

// Reports 1 whatever the handler returned, unlike OnPacket, which passes the handler's result on.
int CShopManage::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    RouteRequest(Routes(), eventId, reader);
    return 1;
}

int CShopManage::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    if (!buffer)
        return 0;
    return RoutePacket(Routes(), eventId, buffer);
}

IShop* CShopManage::GetCurrentShop()
{
    return m_pShop;
}

const ShopGoodsRecord* CShopManage::QueryShopGoods(uint8_t goodsIndex)
{
    return m_pShop ? m_pShop->QueryGoods(goodsIndex) : nullptr;
}

// The spec owns the shop. Clearing the pointer after the delete makes a second call harmless and
// lets the other methods test m_pShop to see whether a shop is open.
void CShopManage::CloseShop()
{
    delete m_pShop;
    m_pShop = nullptr;
}

int CShopManage::OnShopRequest(IMessageReader* reader)
{
    // The fields must be read in the order the client wrote them: four 32-bit words, then one bit.
    // All are read before the operation is looked at, because each operation uses a different part
    // of them.
    const uint32_t operation = reader ? reader->ReadBits(32) : 0;
    const uint32_t first = reader ? reader->ReadBits(32) : 0;
    const uint32_t second = reader ? reader->ReadBits(32) : 0;
    const uint32_t third = reader ? reader->ReadBits(32) : 0;
    const uint8_t flag = reader ? uint8_t(reader->ReadBits(1)) : 0;
    if (!m_pShop)
        return 1;
    switch (operation) {
    // Buying and selling ignore the first word, since IShop sets the container itself. The
    // position is cut to 16 bits, so 65537 would become 1.
    case IShop::kOperationBuy: m_pShop->RequestBuy(uint16_t(second), third); break;
    case IShop::kOperationSell: m_pShop->RequestSell(uint16_t(second), third); break;
    case IShop::kOperationAppraiseAll: m_pShop->RequestAppraiseAll(flag); break;
    case IShop::kOperationItem: m_pShop->RequestItemOperation(uint8_t(first), uint16_t(second)); break;
    case IShop::kOperationRepairAll: m_pShop->RequestRepairAll(flag); break;
    case IShop::kOperationBuyBack: m_pShop->RequestBuyBack(uint8_t(first), uint16_t(second)); break;
    default: break;
    }
    return 1;
}

int CShopManage::OnInventory(CPacketBuffer* buffer)
{
    ShopInventoryMessage message(buffer);
    // Only shop type 0 gets a shop. Any other type still closes the current one, leaves m_pShop
    // null and sends no init notice.
    CShop* shop = message.byShopType == 0 ? new CShop() : nullptr;
    CloseShop();
    m_pShop = shop;
    if (!shop)
        return 1;
    shop->SetGoodsCount(message.wCount);
    // Only the records the payload held; a count that promised more adds
    // no blank goods.
    for (const ShopGoodsEntry& record : message.aGoods)
        shop->AddInventoryRecord(record);
    // Sent last, so that a client asking for goods in answer to the notice finds the table filled.
    CSpecDispatcher::NotifyClient(INLMSG_S2C_SHOP_INIT);
    return 1;
}

int CShopManage::OnResponse(CPacketBuffer* buffer)
{
    ShopServerResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // Both values share one 64-bit word: nValue in the upper half, byResult in the lower. With
    // nValue 2 and byResult 1 the client gets 0x200000001. nValue is widened before the shift so
    // that its bits are not lost.
    CClientNotify(INLMSG_S2C_SHOP_RESPONSE).U64(uint64_t(message.nValue) << 32 | message.byResult).Send();
    return 1;
}

int CShopManage::OnUpdate(CPacketBuffer* buffer)
{
    ShopUpdateMessage message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify notice(INLMSG_S2C_SHOP_UPDATE);
    // The notice is the number of updates followed by that many goods indexes. The new stock is
    // not in it; the client has to query the goods for that.
    notice.U32(uint32_t(message.vUpdates.size()));
    for (const ShopUpdateEntry& update : message.vUpdates) {
        // Without an open shop, or for goods the shop lacks, no stock is stored, but the index is
        // still listed, so the leading count stays true.
        if (m_pShop)
            m_pShop->UpdateStock(update.wIndex, update.nValue);
        notice.U32(update.wIndex);
    }
    notice.Send();
    return 1;
}
