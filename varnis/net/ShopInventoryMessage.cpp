#include "ShopInventoryMessage.h"

static_assert(sizeof(ShopGoodsEntry) == ShopInventoryMessage::kGoodsEntrySize);

ShopInventoryMessage::ShopInventoryMessage(CPacketBuffer* pBuffer)
    : NetMessage(pBuffer)
{
    CPacketBuffer& b = *m_pBuffer;
    Codec::GetFields(b, wCount, byShopType);
    const int32_t remaining = b.Remaining();
    const size_t whole = remaining > 0 ? size_t(remaining / kGoodsEntrySize) : 0;
    const size_t n = whole < wCount ? whole : wCount;
    if (n < wCount)
        b.Invalidate();
    aGoods.resize(n);
    for (ShopGoodsEntry& entry : aGoods)
        Codec::Get(b, entry.dwValues);
}

const ShopGoodsEntry& ShopInventoryMessage::GetGoods(size_t i) const
{
    static const ShopGoodsEntry kMissing{};
    return i < aGoods.size() ? aGoods[i] : kMissing;
}
