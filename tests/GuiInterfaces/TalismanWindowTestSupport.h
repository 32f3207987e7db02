// The bed of the talisman windows: the skill windows' bed (the skill book
// makes the spell objects the talisman bar shows) with a data table of
// spells, items and talisman templates, the player's containers (bag 2,
// equipment 1) with their talisman records, the system prompt, and the
// talisman windows' service installed as the module's load step installs
// it.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "DlgSpell.h"
#include "DlgSystemPrompt.h"
#include "HUDRichLabel.h"
#include "ItemDAO.h"
#include "ItemTestSupport.h"
#include "RichLabelElements.h"
#include "SkillWindowTestSupport.h"
#include "TalismanWindows.h"
#include "TalismanTestWords.h"
#include "TrumpSpec.h"

namespace talismantest {

class CTalismanData final : public CDataTemplate {
public:
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, TrumpTemplate> m_Trumps;
    // The talisman levels (race 8), in level order: the cumulative
    // experience of each level.
    std::map<int32_t, RaceLevelTemplate> m_Levels;

    const SpellTemplate* GetSpellTemplate(uint32_t id) const override { return Find(m_Spells, id); }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_Levels.find(level);
        return race == 8 && it != m_Levels.end() ? &it->second : nullptr;
    }
    // As the table does: the row before the first whose experience is above.
    const RaceLevelTemplate* GetRaceLevelByExp(uint32_t race, int32_t exp) const override
    {
        const RaceLevelTemplate* before = nullptr;
        for (const auto& [level, row] : m_Levels) {
            if (race == 8 && row.iNextLevelExp > exp)
                return before ? before : &row;
            before = &row;
        }
        return nullptr;
    }
    void AddLevel(int32_t level, int32_t nextExp)
    {
        RaceLevelTemplate& row = Zeroed(m_Levels[level]);
        row.nRaceId = 8;
        row.iLevel = level;
        row.iNextLevelExp = nextExp;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return Find(m_Items, id); }
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override { return Find(m_Trumps, id); }
    void CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t) const override
    {
        for (const auto& [id, spell] : m_Spells) {
            auto it = nodes.find(spell.iNodeId);
            if (it == nodes.end() || it->second->iSpellLevel > spell.iSpellLevel)
                nodes[spell.iNodeId] = &spell;
        }
    }
    SpellTemplate& AddSpell(uint32_t id, int32_t node)
    {
        SpellTemplate& spell = Zeroed(m_Spells[id]);
        spell.nSpellId = id;
        spell.iNodeId = node;
        spell.iSpellLevel = 1;
        return spell;
    }
    ItemTemplate& AddItem(uint32_t id, uint32_t type)
    {
        ItemTemplate& item = Zeroed(m_Items[id]);
        item.nTemplateId = id;
        item.nItemType = type;
        item.iReqRace = 1;
        item.iReqSex = 3;
        item.iReqMaxLevel = -1;
        item.iReqSpellNode = -1;
        item.iIconID = 10000;
        std::snprintf(item.szName, sizeof(item.szName), "talisman%u", id);
        return item;
    }
    TrumpTemplate& AddTrump(uint32_t id, uint32_t itemId)
    {
        TrumpTemplate& trump = Zeroed(m_Trumps[id]);
        trump.nTrumpId = id;
        trump.nTrumpItemId = itemId;
        trump.nCardIcon = 10000;
        return trump;
    }

private:
    template <typename T>
    static T& Zeroed(T& record)
    {
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        return record;
    }
    template <typename T>
    static const T* Find(const std::map<uint32_t, T>& records, uint32_t id)
    {
        auto it = records.find(id);
        return it == records.end() ? nullptr : &it->second;
    }
};

// The player's containers (bag 2, equipment 1 ...), searched by key as the
// item spec does.
class CTalismanItems final : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ITEM_INSTANCE>> m_Containers;

    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t id) override
    {
        static const std::vector<ITEM_INSTANCE> kNone;
        auto it = m_Containers.find(id);
        return it == m_Containers.end() ? kNone : it->second;
    }
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        const std::vector<ITEM_INSTANCE>& items = GetContainer(container);
        return slot < items.size() && IsValidItem(items[slot]) ? &items[slot] : nullptr;
    }
    const ITEM_INSTANCE* FindItemByGuidInAll(const char* key) override
    {
        if (!key || !*key)
            return nullptr;
        for (uint32_t container : {2u, 1u})
            for (const ITEM_INSTANCE& item : GetContainer(container))
                if (IsValidItem(item) && std::strncmp(item.szGuid, key, sizeof(item.szGuid)) == 0)
                    return &item;
        return nullptr;
    }
    ITEM_INSTANCE& Put(uint32_t container, uint32_t slot, uint32_t templateId, uint32_t stack = 1,
                       const char* key = "")
    {
        std::vector<ITEM_INSTANCE>& items = m_Containers[container];
        if (items.size() <= slot)
            items.resize(slot + 1);
        ITEM_INSTANCE& item = items[slot] = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.nStackCount = stack;
        item.byContainer = uint8_t(container);
        item.bySlot = uint8_t(slot);
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        return item;
    }
};

// One talisman: its item template (type 11), the talisman template keyed
// by that item template's id, and its record.
struct TalismanSpec {
    uint32_t itemId = 900;
    int32_t level = 30;
    int32_t attack = 120;
    uint32_t spells[3] = {};
    int32_t aptitude = 1000;
};

class TalismanWindowTest : public skilltest::SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        for (const char* layout :
             {"DlgTrumpShortcutBar.xml", "DlgTrumpCard.xml", "DlgTrumpSynthesize_Item.xml", "DlgSystem_Prompt.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Trumps;
        g_pItemDAO = &m_Items;
        g_pTrumpSpec = &m_Talismans;
        m_pPrompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
        BindTalismanWindows();
    }
    void TearDown() override
    {
        UnbindTalismanWindows();
        g_pTrumpSpec = nullptr;
        SkillWindowTest::TearDown();
    }

    // The talisman's templates and record under the key; the record.
    TrumpDetail& AddTalisman(const char* key, const TalismanSpec& spec)
    {
        m_Trumps.AddItem(spec.itemId, 11);
        m_Trumps.AddTrump(spec.itemId, spec.itemId);
        TrumpDetail& record = m_Talismans.m_ByKey[key] = TrumpDetail{};
        std::strncpy(record.szKey, key, talisman::kKeySize);
        record.nLevel = uint32_t(spec.level);
        // The record's spell id is the first of the spells, the active one.
        record.nSpellId = spec.spells[0];
        // Where the talisman windows once read a template, the attack, the
        // aptitudes and the spells: the record does not hold them there.
        SetTalismanWord(record, 1, 90);
        SetTalismanWord(record, 4, uint32_t(spec.attack));
        for (int i = 0; i < 5; ++i)
            SetTalismanWord(record, 11 + i, uint32_t(spec.aptitude));
        for (int i = 0; i < 3; ++i)
            SetTalismanWord(record, 16 + i, spec.spells[i]);
        return record;
    }
    // The talisman worn at talisman position i (equipment 11 + i).
    TrumpDetail& Wear(int32_t i, const char* key, const TalismanSpec& spec)
    {
        m_Items.Put(1, uint32_t(11 + i), spec.itemId, 1, key);
        return AddTalisman(key, spec);
    }
    // The talisman in bag slot 'slot'.
    TrumpDetail& Carry(uint32_t slot, const char* key, const TalismanSpec& spec)
    {
        m_Items.Put(2, slot, spec.itemId, 1, key);
        return AddTalisman(key, spec);
    }
    // The system prompt's lines, oldest first.
    std::vector<std::u16string> PromptLines() const
    {
        std::vector<std::u16string> lines;
        if (!m_pPrompt)
            return lines;
        for (CHUDRichLabelParagraph* paragraph : m_pPrompt->GetText()->GetParagraphs()) {
            std::u16string wide;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                wide += element->GetText();
            lines.push_back(wide);
        }
        return lines;
    }
    void ClearPrompt()
    {
        if (m_pPrompt)
            m_pPrompt->GetText()->Clear();
    }

    CTalismanData m_Trumps;
    CTalismanItems m_Items;
    itemtest::CTalismans m_Talismans;
    DlgSystemPrompt* m_pPrompt = nullptr;
};

} // namespace talismantest
