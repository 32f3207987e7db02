/*
 * Turns the payload of a shop message into goods entries. The bytes left behind the fixed fields
 * limit how many entries are made, and each is read as 21 words and then unpacked by word
 * position.
 */
#include "ShopInventoryMessage.h"

static_assert(sizeof(ShopGoodsEntry) == ShopInventoryMessage::kGoodsEntrySize);

ShopInventoryMessage::ShopInventoryMessage(CPacketBuffer* pBuffer)
    : NetMessage(pBuffer)
{
    CPacketBuffer& b = *m_pBuffer;
    Codec::GetFields(b, wCount, byShopType);
    const int32_t remaining = b.Remaining();
    const size_t whole = remaining > 0 ? size_t(remaining / kGoodsEntrySize) : 0;
    // With 200 bytes left, 200 / 84 gives 2 whole entries, so a count of 3 reads 2.
    const size_t n = whole < wCount ? whole : wCount;
    if (n < wCount)
        b.Invalidate();
    aGoods.resize(n);
    std::array<uint32_t, 21> words;
    for (ShopGoodsEntry& entry : aGoods) {
        Codec::Get(b, words);
        entry = ShopGoodsEntry::FromWords(words);
    }
}

ShopGoodsEntry ShopGoodsEntry::FromWords(const std::array<uint32_t, 21>& words)
{
    ShopGoodsEntry entry;
    entry.wGoodsIndex = uint16_t(words[0]);
    entry.wUnplaced = uint16_t(words[0] >> 16);
    entry.nTemplateId = words[1];
    entry.nStock = words[2];
    entry.nUnits = words[3];
    entry.dwUnplaced4 = words[4];
    // Prices take words 5 to 10 and conditions 11 to 19, which leaves 20 for the bind type.
    for (size_t i = 0; i < kPrices; ++i)
        entry.stPrices[i] = {words[5 + 3 * i], int32_t(words[6 + 3 * i]), words[7 + 3 * i]};
    for (size_t i = 0; i < kConditions; ++i)
        entry.stConditions[i] = {words[11 + 3 * i], int32_t(words[12 + 3 * i]), int32_t(words[13 + 3 * i])};
    entry.nBindType = int32_t(words[20]);
    return entry;
}

const ShopGoodsEntry& ShopInventoryMessage::GetGoods(size_t i) const
{
    // Static, because the returned reference must outlive the call.
    static const ShopGoodsEntry kMissing{};
    return i < aGoods.size() ? aGoods[i] : kMissing;
}
