// The record of one mall offer as the goods web service replies it, shared
// by the mall windows, the gold trade, the slot objects and the item links.
#pragma once

#include <cstddef>
#include <cstdint>

// One included item of an offer; an id of 0 marks an empty entry.
struct MallGoodsItem {
    int32_t nItemId;
    int32_t nStack;
    uint8_t nLifeTimeType;
    int32_t nLifeTime;
};
static_assert(sizeof(MallGoodsItem) == 16);

// One mall offer. Item links carry this record as a 1340-byte image whose
// item template id sits at byte 40: the two reserved blocks keep those
// places and stay zero.
struct MallGoods {
    static constexpr size_t kNameBytes = 128;
    static constexpr size_t kDescBytes = 1024;
    static constexpr int kItems = 5;

    int32_t nGoodsId;
    int32_t nPrice; // coin type 9: the token item's template id
    int32_t nTokenCount;
    int32_t nCoinType;
    uint8_t bDiscount;
    int32_t nDiscount; // percentage paid while discounted
    int32_t nLimit;
    uint8_t aReserved[12];
    int32_t nTemplateId;
    int32_t nStack;
    uint8_t nLifeTimeType;
    int32_t nLifeTime;
    MallGoodsItem aItems[kItems];
    int32_t nGoodsType;
    int32_t nGoodsSubType;
    int32_t nSlotNo;
    int32_t nGoodsState;
    int32_t nRefreshType;
    int32_t nRefreshTime;
    int32_t nSvrStartupRefresh;
    int32_t nDiscountOperateFlag;
    int32_t nOperateFlag;
    int32_t nCurAmount;
    int32_t nLastRefreshTime;
    int32_t nPreviewItemId;
    char szName[kNameBytes];
    char szDesc[kDescBytes];
    uint8_t aTail[4];
};
static_assert(sizeof(MallGoods) == 1340);
static_assert(offsetof(MallGoods, nTemplateId) == 40);
static_assert(offsetof(MallGoods, nLifeTime) == 52);
static_assert(offsetof(MallGoods, nLimit) == 24);
static_assert(offsetof(MallGoods, nCurAmount) == 172);
static_assert(offsetof(MallGoods, szName) == 184);
