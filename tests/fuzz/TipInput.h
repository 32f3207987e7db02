// Hostile bytes into the item tooltips: the input holds a selector, a flag
// byte, an item template image and a 1340-byte item link record (what is
// missing reads as zero). The template becomes item 100 of the data tables;
// the record is an item entry with its extension. The selector picks the
// document writer:
//   0 the item entry's tooltip (the entry, flags: equipped, viewed player);
//   1 a talisman item's (the entry and the talisman record after it);
//   2 NPC shop goods' (the goods record after the entry);
//   3 mall goods' (the whole record);
//   4 the item template's.
// Flag bit 2 points the entry (or goods record) at item 100, so that most
// inputs reach the builders rather than their refusals. Every document a
// writer accepts must parse as a Content of paragraphs, in TinyXML and in a
// rich label.
// Shared by the random-input test and the libFuzzer target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include <DataRecords.h>
#include <tinyxml.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "HUDRichLabel.h"
#include "HudTestBed.h"
#include "ItemHint.h"
#include "ItemInstanceHint.h"
#include "MallGoodsHint.h"
#include "ServerObjectMgr.h"
#include "ShopGoodsHint.h"
#include "SpecPointers.h"
#include "TalismanItemHint.h"
#include "TipWindows.h"

namespace fuzz {

constexpr size_t kTipRecordSize = 1340;
constexpr size_t kTipEntrySize = 236;
constexpr uint32_t kTipItemId = 100;
constexpr uint32_t kTipJewelId = 101;
constexpr uint32_t kTipTrumpId = 40;
constexpr uint32_t kTipSuiteId = 3;
constexpr uint32_t kTipAttrId = 7;

// Item 100 is the input's; 101 a jewel; a talisman, a spell, an upgrade
// attribute, a suit, a renown and a title that the input's ids may name.
class CTipInputData : public CDataTemplate {
public:
    CTipInputData()
    {
        std::memset(static_cast<void*>(&m_Item), 0, sizeof(m_Item));
        std::memset(static_cast<void*>(&m_Jewel), 0, sizeof(m_Jewel));
        m_Jewel.nTemplateId = kTipJewelId;
        std::strcpy(m_Jewel.szName, "Ruby & <Co>");
        m_Jewel.fPhyDef = 12.0f;
        m_Jewel.fReuseE = 0.5f;
        m_Jewel.iIconID = 1002;
        std::memset(static_cast<void*>(&m_Trump), 0, sizeof(m_Trump));
        m_Trump.nTrumpId = kTipTrumpId;
        m_Trump.nTrumpItemId = kTipItemId;
        m_Trump.iMainCapacity = 0x6;
        m_Trump.iMixLimit = 1;
        std::memset(static_cast<void*>(&m_Spell), 0, sizeof(m_Spell));
        m_Spell.nSpellId = 901;
        std::strcpy(m_Spell.szName, "Thunder");
        m_Spell.iSpellLevel = 2;
        std::memset(static_cast<void*>(&m_Attr), 0, sizeof(m_Attr));
        m_Attr.nAttrId = kTipAttrId;
        m_Attr.iAttrLevel = 5;
        m_Attr.iAttrTypeA = 11;
        m_Attr.fAttrValA = 0.05f;
        m_Attr.iAttrTypeB = 40; // outside the bonus table
        m_Attr.fAttrValB = 3.0f;
        std::memset(static_cast<void*>(&m_Suite), 0, sizeof(m_Suite));
        m_Suite.suitePart1Id = kTipItemId;
        m_Suite.suitePart2Id = kTipJewelId;
        m_Suite.suitePart3Id = 999;
        std::strcpy(m_Suite.szSuiteName, "Dawn");
        std::strcpy(m_Suite.szDesc2Parts, "two <b>");
        std::strcpy(m_Suite.szDesc3Parts, "NULL");
        std::memset(static_cast<void*>(&m_Renown), 0, sizeof(m_Renown));
        m_Renown.nRenownId = 6;
        std::strcpy(m_Renown.szTitle, "Valor");
        std::memset(static_cast<void*>(&m_Title), 0, sizeof(m_Title));
        m_Title.nTitleId = 77;
        std::strcpy(m_Title.szName, "Hero");
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        return id == kTipItemId ? &m_Item : id == kTipJewelId ? &m_Jewel : nullptr;
    }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override { return id == kTipTrumpId ? &m_Trump : nullptr; }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override { return id == 901 ? &m_Spell : nullptr; }
    const SpellTemplate* GetSpellTemplateByNode(int32_t node, int32_t) const override
    {
        return node == 9 ? &m_Spell : nullptr;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        return id == kTipAttrId ? &m_Attr : nullptr;
    }
    const SuiteTemplate* GetSuiteTemplate(uint32_t id) const override { return id == kTipSuiteId ? &m_Suite : nullptr; }
    const RenownTemplate* GetRenownTemplate(uint32_t id) const override { return id == 6 ? &m_Renown : nullptr; }
    const TitleTemplate* GetTitleByTypeLevel(uint32_t type, uint32_t) const override
    {
        return type == 3 ? &m_Title : nullptr;
    }
    int32_t GetNimbusConsume(uint32_t quality) const override { return int32_t(quality) * 10; }

    ItemTemplate m_Item;
    ItemTemplate m_Jewel;
    TrumpTemplate m_Trump;
    SpellTemplate m_Spell;
    EquipAttrTemplate m_Attr;
    SuiteTemplate m_Suite;
    RenownTemplate m_Renown;
    TitleTemplate m_Title;
};

class CTipInputObjects : public CServerObjectMgr {
public:
    CTipInputObjects()
    {
        m_Player.SetWordAt(20, 3);  // profession
        m_Player.SetWordAt(34, 40); // level
        m_Player.SetWordAt(40, 60); // spirit
        m_Player.SetWordAt(89, 10); // tussle points
    }
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    CHAR_DATA m_Player{};
};

struct TipWorld {
    TipWorld()
    {
        TiXmlBase::SetCondenseWhiteSpace(false);
        g_pDataTemplate = &data;
        g_pServerObjectMgr = &objects;
        label = new CHUDRichLabel(nullptr, 1, HUD_RECT(0, 0, 200, 0));
    }
    ~TipWorld()
    {
        delete label;
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
    }
    CHudTestBed bed;
    CTipInputData data;
    CTipInputObjects objects;
    CHUDRichLabel* label = nullptr;
};

// Data-table floats are kept finite and within a range that the lines'
// integer conversions can hold; everything else is the input's.
inline float TipTameFloat(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return std::fmod(value, 1.0e6f);
}

inline void TipTameTemplate(ItemTemplate& item)
{
    float* first = &item.fMinPhyAtk;
    const size_t count = size_t(&item.fIncMovSpeed - first) + 1;
    for (size_t i = 0; i < count; ++i)
        first[i] = TipTameFloat(first[i]);
    item.fReuseE = TipTameFloat(item.fReuseE);
}

inline void TipTameEntry(uint8_t* entry)
{
    auto tame = [entry](size_t offset) {
        float value = 0.0f;
        std::memcpy(&value, entry + offset, 4);
        value = TipTameFloat(value);
        std::memcpy(entry + offset, &value, 4);
    };
    tame(offsetof(ItemEntry, fWear));
    for (size_t i = 0; i < 3; ++i)
        tame(offsetof(ItemEntry, fStoredPos) + i * 4);
    for (size_t i = 0; i < 12; ++i)
        tame(offsetof(ItemEntry, fAttrValues) + i * 4);
}

// A document a writer accepted: a Content whose children are paragraphs.
inline bool IsTipDocument(TipWorld& world, const std::string& document)
{
    TiXmlDocument xml;
    xml.Parse(document.c_str());
    const TiXmlElement* content = xml.Error() ? nullptr : xml.FirstChildElement("Content");
    if (!content)
        return false;
    for (const TiXmlElement* child = content->FirstChildElement(); child; child = child->NextSiblingElement())
        if (std::strcmp(child->Value(), "Paragraph") != 0)
            return false;
    world.label->Clear();
    return world.label->AppendContent(document);
}

// True unless a writer broke its contract.
inline bool FeedTipInput(TipWorld& world, const uint8_t* data, size_t size)
{
    if (size < 2)
        return true;
    const uint8_t selector = data[0];
    const uint8_t flags = data[1];
    size_t at = 2;
    ItemTemplate& item = world.data.m_Item;
    std::memset(static_cast<void*>(&item), 0, sizeof(item));
    const size_t itemBytes = std::min(sizeof(item), size - at);
    std::memcpy(static_cast<void*>(&item), data + at, itemBytes);
    at += itemBytes;
    item.nTemplateId = kTipItemId;
    TipTameTemplate(item);

    alignas(4) uint8_t record[kTipRecordSize] = {};
    std::memcpy(record, data + at, std::min(kTipRecordSize, size - at));
    TipTameEntry(record);
    const bool pointAtItem = (flags & 4) != 0;
    if (pointAtItem) {
        const uint32_t id = kTipItemId;
        std::memcpy(record, &id, 4);
    }
    ITEM_INSTANCE entry;
    std::memcpy(static_cast<void*>(&entry), record, sizeof(entry));
    const uint8_t* extension = record + kTipEntrySize;
    const int32_t equipped = flags & 1;
    const int32_t viewed = (flags >> 1) & 1;

    std::string document;
    int written = 0;
    switch (selector % 5) {
    case 0:
        written = AppendItemEntryHint(document, &entry, equipped, viewed);
        break;
    case 1: {
        alignas(4) uint8_t talisman[TalismanView::kSize];
        std::memcpy(talisman, extension, sizeof(talisman));
        if (pointAtItem) {
            const uint32_t trump = kTipTrumpId;
            std::memcpy(talisman + 4, &trump, 4);
        }
        written = AppendTalismanItemHint(document, &entry, talisman, equipped);
        break;
    }
    case 2: {
        alignas(4) uint8_t goods[ShopGoodsHintView::kSize];
        std::memcpy(goods, extension, sizeof(goods));
        if (pointAtItem)
            std::memcpy(goods + offsetof(ShopGoodsEntry, nTemplateId), &kTipItemId, 4);
        written = AppendItemRecordHintB(document, goods);
        break;
    }
    case 3:
        if (pointAtItem)
            std::memcpy(record + offsetof(MallGoods, nTemplateId), &kTipItemId, 4);
        written = AppendItemRecordHintC(document, record);
        break;
    default:
        written = AppendItemTemplateHint(document, &item, nullptr);
        break;
    }
    return !written || IsTipDocument(world, document);
}

} // namespace fuzz
