// The guild storehouse as the local player sees it: the storehouse header
// (money, the open and right mask of the areas, the bank rights), the areas
// with their titles, rights and items, the log of storehouse operations and
// the player's own take quotas. The storehouse windows send their operations
// and titles through it and read everything back through its getters; the
// records below are read by position on the client side.
#pragma once

#include "DataObject.h"
#include "JugdeSpec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

// A right of one gang post: the two values the server sets per post
// (the devotion a member needs, and the daily quota).
struct GANG_STORE_RIGHT {
    int32_t nValueA = 0;
    int32_t nValueB = 0;
};
static_assert(sizeof(GANG_STORE_RIGHT) == 8);

constexpr size_t kGangStoreRightCount = 7;
constexpr size_t kGangStoreTitleSize = 36;
constexpr size_t kGangStoreQuotaCount = 14;

// An area's fixed block: its title and the rights of the seven posts.
struct GANG_STORE_AREA_HEADER {
    char szTitle[kGangStoreTitleSize] = {};
    GANG_STORE_RIGHT stRights[kGangStoreRightCount] = {};
};
static_assert(sizeof(GANG_STORE_AREA_HEADER) == 92);

// The storehouse header. Area a is open when bit 3a of the mask is set;
// bits 3a + 1 and 3a + 2 are the area's two rights (its two pages).
struct GANG_STORE_HEADER {
    uint32_t nValue = 0;
    uint32_t nPadding1 = 0;
    uint64_t nMoney = 0; // in the smallest money unit
    uint32_t nRightMask = 0;
    GANG_STORE_RIGHT stBankRights[kGangStoreRightCount] = {};
    uint32_t nPadding2 = 0;
};
static_assert(sizeof(GANG_STORE_HEADER) == 80);
static_assert(offsetof(GANG_STORE_HEADER, nMoney) == 8);
static_assert(offsetof(GANG_STORE_HEADER, nRightMask) == 16);
static_assert(offsetof(GANG_STORE_HEADER, stBankRights) == 20);

// One line of the storehouse log.
struct GANG_STORE_OP_RECORD {
    uint32_t nTime = 0;
    char szName[36] = {};
    uint32_t nPost = 0;
    uint8_t byKind = 0; // 1 to 7, the operation that was made
    uint8_t byPadding[3] = {};
    uint32_t nTemplateId = 0;
    uint32_t nCount = 0;
    uint64_t nMoney = 0;
};
static_assert(sizeof(GANG_STORE_OP_RECORD) == 64);
static_assert(offsetof(GANG_STORE_OP_RECORD, byKind) == 44);
static_assert(offsetof(GANG_STORE_OP_RECORD, nMoney) == 56);

// The player's own quotas: the money already taken today and the item take
// quotas, number l + 2h for the key with high byte h and low byte l.
struct GANG_STORE_QUOTA {
    uint32_t nValue = 0;
    uint32_t nUsedMoney = 0;
    uint32_t nItemQuotas[kGangStoreQuotaCount] = {};
};
static_assert(sizeof(GANG_STORE_QUOTA) == 64);

// A stored item: the item record with its position in the area at byte 77
// (`bySlot`), then the extra data, its length and the item class.
using GANG_STORE_ITEM = JUDGE_ITEM;

class CGangStorageDAO : public CDataObject {
public:
    // The operations of the storehouse request and its answer.
    enum : uint32_t {
        kOpOpenArea = 1,
        kOpBankRight = 2,
        kOpAreaRight = 3,
        kOpDepositMoney = 4,
        kOpWithdrawMoney = 5,
        kOpDepositItem = 6,
        kOpWithdrawItem = 7,
    };
    static constexpr size_t kMaxRecentRecords = 100;

    CGangStorageDAO();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Empties the areas and the log, zeroes the header and the quotas.
    void Reset() override;

    // Null for an area that never had a header.
    virtual const GANG_STORE_AREA_HEADER* GetAreaHeader(uint16_t areaKey);
    // Sorted by position; null for an area that never had items.
    virtual const std::vector<GANG_STORE_ITEM>* GetAreaItems(uint16_t areaKey);
    // Bit 3a of the right mask.
    virtual int IsAreaOpen(int32_t area);
    // Bits 3a + 1 and 3a + 2 of the right mask; answers 1.
    virtual int GetAreaRights(int32_t area, int& first, int& second);
    // The low 32 bits of the money.
    virtual uint32_t GetBankMoney();
    // The whole money: the balance shown by the storehouse window.
    virtual uint64_t GetBankMoney64();
    // Every log line in arrival order.
    virtual const std::vector<GANG_STORE_OP_RECORD>& GetOperationRecords();
    // The newest log lines of kinds 1, 3, 6 and 7 (the item log), newest
    // first, at most 100.
    virtual std::vector<const GANG_STORE_OP_RECORD*> GetRecentRecordsFirstGroup();
    // The same for kinds 2, 4 and 5 (the money log).
    virtual std::vector<const GANG_STORE_OP_RECORD*> GetRecentRecordsSecondGroup();
    virtual uint32_t GetUsedMoneyQuota();
    // The take quota of the key (high byte h, low byte l): number l + 2h; 0
    // for a key past the table.
    virtual uint32_t GetTakeQuota(uint16_t key);
    // The bank rights of the header, indexed by post.
    virtual std::span<const GANG_STORE_RIGHT, kGangStoreRightCount> GetBankRights();

    const GANG_STORE_HEADER& GetHeader() const { return m_Header; }

private:
    static std::span<const SpecRoute> Routes();

    int OnOperate(IMessageReader* reader);
    int OnSetTitle(IMessageReader* reader);
    int OnOperateResponse(CPacketBuffer* buffer);
    int OnHeader(CPacketBuffer* buffer);
    int OnAreaInit(CPacketBuffer* buffer);
    int OnItemUpdate(CPacketBuffer* buffer);
    int OnRecords(CPacketBuffer* buffer);
    int OnTitleResponse(CPacketBuffer* buffer);
    int OnQuota(CPacketBuffer* buffer);
    int OnMoneyQuota(CPacketBuffer* buffer);
    int OnItemQuota(CPacketBuffer* buffer);

    // Overwrites the stored item at the same position, or appends it.
    static void PutItem(std::vector<GANG_STORE_ITEM>& items, const GANG_STORE_ITEM& item);
    static void SortByPosition(std::vector<GANG_STORE_ITEM>& items);
    std::vector<const GANG_STORE_OP_RECORD*> RecentRecords(std::span<const uint8_t> kinds) const;
    int MaskBit(int64_t bit) const;

    std::unordered_map<uint16_t, std::vector<GANG_STORE_ITEM>> m_AreaItems;
    std::unordered_map<uint16_t, GANG_STORE_AREA_HEADER> m_AreaHeaders;
    GANG_STORE_HEADER m_Header;
    std::vector<GANG_STORE_OP_RECORD> m_Records;
    GANG_STORE_QUOTA m_Quota;
};
