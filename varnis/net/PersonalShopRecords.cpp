/*
 * Writes and reads the sale-grid and message-board records field by field, and fills the two
 * received messages from a count and the records behind it. Each Put has a Get with the same field
 * order, and a change to one needs the same change in the other, or the fields behind it shift.
 * Optional blocks pass through one pair of helpers.
 */
#include "PersonalShopRecords.h"

#include "CountedList.h"

namespace {

template <class Block>
void PutOptional(CPacketBuffer& b, uint8_t flag, const std::unique_ptr<Block>& block)
{
    // The flag goes out as given, whatever the pointer holds: flag 0 with a block set sends one
    // byte.
    Codec::Put(b, flag);
    if (!flag)
        return;
    if (block) {
        Put(b, *block);
    } else {
        const Block empty{};
        Put(b, empty);
    }
}

// The block is made only when its flag says it follows and all of it is
// there; a block cut short reads nothing, clears the valid flag and leaves the
// pointer empty.
template <class Block>
void GetOptional(CPacketBuffer& b, uint8_t& flag, std::unique_ptr<Block>& block)
{
    Codec::Get(b, flag);
    // Reset before the flag is looked at, so that a record read into twice keeps no block from the
    // earlier read.
    block.reset();
    if (!flag)
        return;
    // The test takes the struct's size as its size on the wire, so it fits raw images only.
    if (b.Remaining() < int32_t(sizeof(Block))) {
        b.Invalidate();
        return;
    }
    block = std::make_unique<Block>();
    Get(b, *block);
}

} // namespace

void Put(CPacketBuffer& b, const ShopSaleGridEntry& r)
{
    Codec::PutFields(b, r.nGridKey, r.nValue);
    Put(b, r.stItem);
    PutOptional(b, r.byHasTrump, r.pTrump);
    PutOptional(b, r.byHasPartner, r.pPartner);
}

void Get(CPacketBuffer& b, ShopSaleGridEntry& r)
{
    Codec::GetFields(b, r.nGridKey, r.nValue);
    Get(b, r.stItem);
    GetOptional(b, r.byHasTrump, r.pTrump);
    GetOptional(b, r.byHasPartner, r.pPartner);
}

void Put(CPacketBuffer& b, const ShopMessageEntry& r)
{
    Codec::PutRun(b, r.dwValues);
    Codec::PutFields(b, r.strText1, r.strText2);
    PutOptional(b, r.byHasItem, r.pItem);
    PutOptional(b, r.byHasTrump, r.pTrump);
    PutOptional(b, r.byHasPartner, r.pPartner);
}

void Get(CPacketBuffer& b, ShopMessageEntry& r)
{
    Codec::GetRun(b, r.dwValues);
    Codec::GetFields(b, r.strText1, r.strText2);
    GetOptional(b, r.byHasItem, r.pItem);
    GetOptional(b, r.byHasTrump, r.pTrump);
    GetOptional(b, r.byHasPartner, r.pPartner);
}

PersonalShopSalePageDetail::PersonalShopSalePageDetail(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadFields(nCount);
    Codec::GetCountedRecords(*m_pBuffer, nCount, vGrids);
}

PersonalShopMessageDetail::PersonalShopMessageDetail(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadFields(byAppend, nCount);
    Codec::GetCountedRecords(*m_pBuffer, nCount, vEntries);
}
