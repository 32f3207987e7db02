// The tooltip target's starting inputs (TipInput.h): a suit equipment with
// jewels and an upgrade, worn; a talisman with spells; shop goods with a
// requirement of each kind and both kinds of price; mall goods with a
// lifetime; a recipe template; and a bare entry of an unknown item.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "TipInput.h"

namespace fuzz {

// Builds inputs in the layout that FeedTipInput cuts apart: selector, flags, the raw ItemTemplate
// image, then the 1340-byte record. One base item is filled first and copied with small changes
// for the other kinds, make lays out the bytes, and u32 then patches single record fields by
// offset. The ids used are ones that CTipInputData answers, so lookups succeed.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> TipSeeds()
{
    ItemTemplate item;
    // The whole struct is copied into the seeds as raw bytes, so the fields not set below must be
    // zero too.
    std::memset(static_cast<void*>(&item), 0, sizeof(item));
    // The & here and the < and > below must come out escaped, or IsTipDocument cannot parse the
    // result.
    std::strcpy(item.szName, "Dawn Blade & Co");
    std::strcpy(item.szDesc, "Forged at <dawn>||still warm");
    item.nItemType = 1;
    item.iReqRace = 1 << 3;
    item.iReqSex = 1;
    item.iReqMinLevel = 30;
    item.iReqMaxLevel = -1;
    // Renown 6, title type 3 and spell node 9 are the keys CTipInputData knows; others give null.
    item.iReqRenownId = 6;
    item.iReqRenownVal = 100;
    item.iReqTitleType = 3;
    item.iReqSpellNode = 9;
    item.iEquipSlot = 4;
    item.iFray = 100;
    item.iQuality = 5;
    item.iItemLevel = 12;
    item.fMinPhyAtk = 10.0f;
    item.fMaxPhyAtk = 20.0f;
    item.fPhyDef = 3.7f;
    item.fHpLevel = 0.2f;
    item.iIncImmuneType = 5;
    item.iStackCount = 1;
    item.iUseCount = -1;
    item.iSalePrice = 12345;
    item.iCoinType = 1;
    item.iMaxHole = 4;
    item.iSuiteId = int32_t(kTipSuiteId);
    item.iLifeTime = 86400;
    item.iBindType = 2;

    auto u32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        if (bytes.size() < at + 4)
            bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
    };
    auto make = [&](uint8_t selector, uint8_t flags, const ItemTemplate& data) {
        std::vector<uint8_t> bytes{selector, flags};
        const uint8_t* image = reinterpret_cast<const uint8_t*>(&data);
        bytes.insert(bytes.end(), image, image + sizeof(data));
        bytes.resize(bytes.size() + kTipRecordSize, 0);
        return bytes;
    };
    const size_t record = 2 + sizeof(ItemTemplate);

    // Flag 4 makes FeedTipInput write item id 100 into the entry, so it isn't set here; flag 1
    // marks it equipped.
    std::vector<uint8_t> suit = make(0, 4 | 1, item);
    u32(suit, record + offsetof(ItemEntry, nStarAttrId), kTipAttrId);
    u32(suit, record + offsetof(ItemEntry, nMagicAttrId), kTipAttrId);
    u32(suit, record + offsetof(ItemEntry, dwStones), kTipJewelId);
    u32(suit, record + offsetof(ItemEntry, dwStones) + 8, kTipJewelId);
    u32(suit, record + offsetof(ItemEntry, nHoles), 3);
    float wear = 9.5f;
    std::memcpy(suit.data() + record + offsetof(ItemEntry, fWear), &wear, 4);
    // Only three characters are copied; the zeroed record ends the string.
    std::memcpy(suit.data() + record + offsetof(ItemEntry, szMaker), "A&B", 3);

    ItemTemplate talismanItem = item;
    talismanItem.nItemType = 11;
    std::vector<uint8_t> talisman = make(1, 4 | 1, talismanItem);
    const size_t extension = record + kTipEntrySize;
    u32(talisman, extension + 4, kTipTrumpId);
    u32(talisman, extension + 12, 35);
    for (size_t i = 0; i < 5; ++i)
        u32(talisman, extension + 16 + 4 * i, 1700);
    u32(talisman, extension + 64, 901);
    u32(talisman, extension + 68, 5);

    ItemTemplate goodsItem = item;
    goodsItem.nItemType = 12;
    std::vector<uint8_t> shop = make(2, 4, goodsItem);
    const uint32_t shopWords[21] = {1, kTipItemId, 0, 0, 0, 9, 3, kTipJewelId, 1, 500, 0,
                                    1, 6, 100, 2, 3, 1, 3, 0, 20, uint32_t(-1)};
    for (size_t i = 0; i < 21; ++i)
        u32(shop, extension + 4 * i, shopWords[i]);

    std::vector<uint8_t> mall = make(3, 4, goodsItem);
    // Offsets count from the record's start, since selector 3 reads the whole record, not the
    // extension.
    u32(mall, record + 40, kTipItemId);
    // 90061 is 86400 + 3600 + 60 + 1: as seconds, one day, hour, minute and second.
    u32(mall, record + 52, 90061);

    ItemTemplate recipe = item;
    recipe.nItemType = 39;
    recipe.iReuseA = 1;
    recipe.iReuseB = 5;
    // The 62 bytes after the flags all fall in the template image, so the record stays zero and,
    // with flag 4 clear, the entry's id is 0, which finds no template.
    std::vector<uint8_t> unknown = {0, 0};
    unknown.resize(64, 0x41);

    return {{"suit", suit}, {"talisman", talisman}, {"shop", shop},
            {"mall", mall}, {"recipe", make(4, 0, recipe)}, {"unknown", unknown}};
}

} // namespace fuzz
