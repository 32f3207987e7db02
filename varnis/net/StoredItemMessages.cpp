/*
 * Reads and writes stored-item records, fills the two messages that carry lists of them, and packs
 * and unpacks the storehouse's 64-bit values and table positions. Both record functions test the
 * data length against the same range, which keeps writer and reader in step.
 */
#include "StoredItemMessages.h"

void Put(CPacketBuffer& b, const JudgeItemEntry& r)
{
    Put(b, r.stItem);
    Codec::PutFields(b, r.byValue, r.wDataLen);
    // A length of 141 still goes out as it is, but with no data behind it.
    if (r.wDataLen >= 1 && r.wDataLen <= JudgeItemEntry::kMaxData)
        b.AppendBytes(r.abyData, r.wDataLen);
}

void Get(CPacketBuffer& b, JudgeItemEntry& r)
{
    Get(b, r.stItem);
    Codec::GetFields(b, r.byValue, r.wDataLen);
    if (r.wDataLen >= 1 && r.wDataLen <= JudgeItemEntry::kMaxData)
        Codec::detail::GetBytes(b, r.abyData, r.wDataLen);
}

JudgeItemListNotify::JudgeItemListNotify(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadFields(nCount);
    Codec::GetCountedRecords(*m_pBuffer, nCount, vItems);
}

GuildStoreHouseAreaFixNotify::GuildStoreHouseAreaFixNotify(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadFields(nArea);
    // The area block lies between the area number and the item count, so the three reads must keep
    // this order.
    Codec::GetRun(*m_pBuffer, areaInfo);
    ReadFields(nItemCount);
    Codec::GetCountedRecords(*m_pBuffer, nItemCount, vItems);
}

uint64_t GuildStoreHousePackValue(uint32_t nOperation, uint32_t nValue1, uint32_t nValue2, uint32_t nValue3)
{
    switch (nOperation) {
    case GUILDSTORE_OP_MONEY_RIGHTS:
    case GUILDSTORE_OP_ITEM_RIGHTS:
        // Values 3, 5 and 9 give the low word 0x503 and the high word 9; the shift drops the top 8
        // bits of the second value.
        return uint64_t((nValue1 & 0xFFu) | (nValue2 << 8)) | (uint64_t(nValue3) << 32);
    case GUILDSTORE_OP_DEPOSIT_MONEY:
    case GUILDSTORE_OP_WITHDRAW_MONEY:
        return nValue1;
    case GUILDSTORE_OP_DEPOSIT_ITEM:
    case GUILDSTORE_OP_WITHDRAW_ITEM:
        return uint64_t(nValue1) | (uint64_t(nValue2) << 32);
    default:
        return 0;
    }
}

bool GuildStoreHouseUnpackRights(uint64_t nValue, GuildStoreRights& out)
{
    const uint32_t index = uint32_t(nValue & 0xFFu);
    if (index >= kGuildStoreRightsCount)
        return false;
    out.nIndex = index;
    // The right word is shifted with its sign kept: a word of all ones stays -1.
    out.nValue1 = uint32_t(int32_t(uint32_t(nValue)) >> 8);
    out.nValue2 = uint32_t(nValue >> 32);
    return true;
}

int32_t GuildStoreItemQuotaPosition(uint16_t nQuotaIndex)
{
    // 0x0102 gives 2 + 2 * 1 = 4, while 0x0602 gives 14, one past the table, and so -1.
    const int32_t position = int32_t(nQuotaIndex & 0xFF) + 2 * int32_t(nQuotaIndex >> 8);
    return position < int32_t(kGuildStoreItemQuotaCount) ? position : -1;
}
