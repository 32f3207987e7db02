// The bed of the bag's item windows: the world windows' bed with a data
// table of item templates, decomposition records and system messages, a bag
// (and the other containers) a test fills, the inventory standing in for
// its locks, the system prompt, and the system messages read back by id.
#pragma once

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "WorldWindowTestSupport.h"

#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "HUDRichLabel.h"
#include "ItemDAO.h"
#include "RichLabelElements.h"
#include "SlotRecords.h"

namespace bagtest {

class CItemData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, ItemDecomposeTemplate> m_Decompose;
    std::map<uint32_t, Error> m_Errors;
    std::map<uint32_t, CardTemplate> m_Cards;
    std::map<uint32_t, ItemAlterationTemplate> m_Alterations;
    std::map<uint32_t, EquipAttrTemplate> m_Attributes;
    std::map<uint32_t, TrumpTemplate> m_Trumps;
    const ItemAlterationTemplate* GetItemAlterationTemplate(uint32_t id) const override
    {
        auto it = m_Alterations.find(id);
        return it == m_Alterations.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_Attributes.find(id);
        return it == m_Attributes.end() ? nullptr : &it->second;
    }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        auto it = m_Trumps.find(id);
        return it == m_Trumps.end() ? nullptr : &it->second;
    }

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const CardTemplate* GetCardTemplate(uint32_t id) const override
    {
        auto it = m_Cards.find(id);
        return it == m_Cards.end() ? nullptr : &it->second;
    }
    void AddCard(uint32_t id, const char* name, uint32_t days)
    {
        CardTemplate& card = m_Cards[id];
        std::memset(static_cast<void*>(&card), 0, sizeof(card));
        card.nCardId = id;
        std::snprintf(card.szCardName, sizeof(card.szCardName), "%s", name);
        card.nAvalidDays = days;
    }
    const ItemDecomposeTemplate* GetItemDecomposeTemplate(uint32_t id) const override
    {
        auto it = m_Decompose.find(id);
        return it == m_Decompose.end() ? nullptr : &it->second;
    }
    // Every system message is a record whose colour is its own id, so that
    // a test reads the id back from the notification.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        return worldtest::MessageRecord(const_cast<CItemData*>(this)->m_Errors, id);
    }

    ItemTemplate& AddItem(uint32_t id, uint32_t type)
    {
        ItemTemplate& item = m_Items[id];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        std::snprintf(item.szName, sizeof(item.szName), "item%u", id);
        item.nItemType = type;
        item.iIconID = 10000;
        return item;
    }
    // A record with up to three gains {item, maximum count, value}.
    ItemDecomposeTemplate& AddDecompose(uint32_t id, uint32_t coinType, uint32_t coinAmount,
                                        std::vector<std::array<uint32_t, 3>> gains)
    {
        ItemDecomposeTemplate& record = m_Decompose[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nDecomposeId = id;
        record.nComsumeCoinType = coinType;
        record.nComsumeCoinNum = coinAmount;
        uint32_t* fields[3][3] = {{&record.nGainItem1, &record.nGainMaxCount1, &record.nValue1},
                                  {&record.nGainItem2, &record.nGainMaxCount2, &record.nValue2},
                                  {&record.nGainItem3, &record.nGainMaxCount3, &record.nValue3}};
        for (size_t k = 0; k < gains.size() && k < 3; ++k)
            for (int f = 0; f < 3; ++f)
                *fields[k][f] = gains[k][size_t(f)];
        return record;
    }
};

// The player's containers, by id; a slot whose template id is 0 is empty.
class CBagItems final : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ItemImage>> m_Containers;
    std::map<uint32_t, std::pair<float, float>> m_Cooldowns; // template id -> total, elapsed
    int32_t GetItemCooldown(float* total, float* elapsed, uint32_t id) override
    {
        auto it = m_Cooldowns.find(id);
        if (it == m_Cooldowns.end())
            return 0;
        *total = it->second.first;
        *elapsed = it->second.second;
        return 1;
    }
    const std::vector<ItemImage>& GetContainer(uint32_t container) override
    {
        static const std::vector<ItemImage> kNone;
        auto it = m_Containers.find(container);
        return it == m_Containers.end() ? kNone : it->second;
    }
    const ItemImage* FindItemByGuid(uint32_t container, const char* key) override
    {
        for (const ItemImage& item : GetContainer(container))
            if (key && *key && std::strncmp(item.szGuid, key, sizeof(item.szGuid)) == 0)
                return &item;
        return nullptr;
    }
    // An item at the place (the container grows to hold it).
    ItemImage& Put(uint32_t container, uint8_t slot, uint32_t templateId, const char* key, uint32_t stack = 1,
                   uint32_t flags = 0)
    {
        std::vector<ItemImage>& items = m_Containers[container];
        if (items.size() <= slot)
            items.resize(size_t(slot) + 1, ItemImage{});
        ItemImage& item = items[slot];
        item = ItemImage{};
        item.nTemplateId = templateId;
        item.nStackCount = stack;
        item.dwFlags = flags;
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        item.byContainer = uint8_t(container);
        item.bySlot = slot;
        return item;
    }
    void Remove(uint32_t container, uint8_t slot) { m_Containers[container].at(slot) = ItemImage{}; }
    // A bag of the size, all empty.
    void EmptyBag(size_t size) { m_Containers[CItemDAO::kContainerBag].assign(size, ItemImage{}); }
};

class BagItemTest : public worldtest::WorldWindowTest {
public:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // A player with a character id: player flags are kept by id.
        m_Objects.m_Player = logintest::MakeChar(7, "Me");
        m_Objects.m_bHasPlayer = true;
        g_pDataTemplate = &m_ItemData;
        g_pItemDAO = &m_Items;
        m_pBed->WriteFile("HUD/DlgSystem_Prompt.xml", logintest::ReadSourceFile("DlgSystem_Prompt.xml"));
        m_pPrompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
        ASSERT_NE(m_pPrompt, nullptr);
        // The inventory built from its layouts, so that its bag slots exist
        // and hold the locks other windows set.
        for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                                   "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml",
                                   "DlgPackage_PanelSlot4.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pPackage = LoadWorld<DlgPackage>("DlgPackage.xml");
        ASSERT_NE(m_pPackage, nullptr);
        // Every slot open: a closed slot cannot be dragged either.
        m_pPackage->SetOpenSlotCount(DlgPackage::kSlotCount);
    }
    void TearDown() override
    {
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }

    // The system prompt's lines, oldest first.
    std::vector<std::u16string> PromptLines() const
    {
        std::vector<std::u16string> lines;
        for (CHUDRichLabelParagraph* paragraph : m_pPrompt->GetText()->GetParagraphs()) {
            std::u16string wide;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                wide += element->GetText();
            lines.push_back(wide);
        }
        return lines;
    }
    void ClearPrompt() { m_pPrompt->GetText()->Clear(); }
    // Whether the inventory holds the bag slot (no dragging while another
    // window or a box has its item).
    bool BagSlotLocked(int32_t index) const { return m_pPackage->IsItemSlotLocked(index); }

    CItemData m_ItemData;
    CBagItems m_Items;
    DlgSystemPrompt* m_pPrompt = nullptr;
    DlgPackage* m_pPackage = nullptr;
};

} // namespace bagtest
