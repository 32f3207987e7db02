// Items kept by the server on the player's behalf: the appraisal list and the
// guild storehouse areas carry them as `JudgeItemEntry` records behind a
// 32-bit count. Also the packing of the storehouse operation argument and the
// positions in the storehouse's rights and quota tables.
#pragma once

#include "CountedList.h"
#include "NetMessage.h"
#include "ItemRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- the stored-item record -------------------------------------------------------------
// An item image, a byte, and up to 140 bytes of extra data behind a u16 length.
// The data is read only when the length is 1 to 140; any other length reads
// nothing more, and the next record starts right behind the length.
struct JudgeItemEntry {
    static constexpr size_t kMaxData = 140;
    static constexpr size_t kWireMinSize = sizeof(ItemBlock) + 1 + 2;

    ItemBlock stItem = {};
    uint8_t byValue = 0;
    uint16_t wDataLen = 0;
    uint8_t abyData[kMaxData] = {};
};
void Put(CPacketBuffer& b, const JudgeItemEntry& r);
void Get(CPacketBuffer& b, JudgeItemEntry& r);

// ---- received -------------------------------------------------------------------------------

class JudgeItemListNotify final : public NetMessage<JudgeItemListNotify, 1271> {
public:
    explicit JudgeItemListNotify(CPacketBuffer* pBuffer);

    uint32_t nCount = 0;
    std::vector<JudgeItemEntry> vItems; // the entries the payload carries, at most nCount
};

class GuildStoreHouseAreaFixNotify final : public NetMessage<GuildStoreHouseAreaFixNotify, 1342> {
public:
    static constexpr size_t kAreaInfoWords = 23;

    explicit GuildStoreHouseAreaFixNotify(CPacketBuffer* pBuffer);

    uint16_t nArea = 0;
    uint32_t areaInfo[kAreaInfoWords] = {}; // the area's fixed block, 92 bytes
    uint32_t nItemCount = 0;
    std::vector<JudgeItemEntry> vItems; // the entries the payload carries, at most nItemCount
};

// ---- the storehouse operation ---------------------------------------------------------------
enum GuildStoreOperation : uint32_t {
    GUILDSTORE_OP_OPEN_AREA = 1,
    GUILDSTORE_OP_MONEY_RIGHTS = 2,
    GUILDSTORE_OP_ITEM_RIGHTS = 3,
    GUILDSTORE_OP_DEPOSIT_MONEY = 4,
    GUILDSTORE_OP_WITHDRAW_MONEY = 5,
    GUILDSTORE_OP_DEPOSIT_ITEM = 6,
    GUILDSTORE_OP_WITHDRAW_ITEM = 7,
};

// The 64-bit argument of `GuildStoreHouseOperateRequest` from the request's
// further values: rights as {bits 0-7 the first value, bits 8-31 the second,
// bits 32-63 the third}, money as the amount, items as {low word the first
// value, high word the second}; 0 for every other operation.
uint64_t GuildStoreHousePackValue(uint32_t nOperation, uint32_t nValue1, uint32_t nValue2, uint32_t nValue3);

// The rights table of the storehouse header has this many {u32, u32} entries,
// the character's item quota table this many words.
constexpr size_t kGuildStoreRightsCount = 7;
constexpr size_t kGuildStoreItemQuotaCount = 14;

struct GuildStoreRights {
    uint32_t nIndex = 0;  // position in the rights table: bits 0-7
    uint32_t nValue1 = 0; // bits 8-31, shifted down with the sign of bit 31 kept
    uint32_t nValue2 = 0; // bits 32-63
};
// Unpacks the rights answered for operations 2 and 3, the one reading of
// them (the storehouse spec keeps what it gives); false (and nothing
// written) when the index names no entry of the rights table.
bool GuildStoreHouseUnpackRights(uint64_t nValue, GuildStoreRights& out);

// The item-quota table position of `GuildStoreCharItemQuotaUpdate`: low byte
// plus twice the high byte; -1 when that lies outside the table.
int32_t GuildStoreItemQuotaPosition(uint16_t nQuotaIndex);
