// The bed of the skill windows: the world windows' bed with the skill
// book's, the new-skill slots' and the rich box's layouts, a data table of
// spells and costs, a spell book the test fills, and the book and the
// slots made through the world screen's loader.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "SpellSpec.h"
#include "WorldWindowTestSupport.h"

namespace booktest {

// Gives skill window tests a world bed whose spell data and spell book are plain maps. SetUp
// copies the layouts into the bed, makes a level 30 player and points the global data table and
// spell spec at the fixture's fakes. A test adds spells to m_Data, learns them in m_Book and finds
// an opened window with Newest. The book looks its spells up through the global data table, so a
// learned spell counts only if it was also added there.
constexpr uint32_t kPlayer = 7;
constexpr int kRaceWord = 20;
constexpr int kLevelWord = 34;

class CSpellData final : public CDataTemplate {
public:
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, ConsumeTemplate> m_Consumes;
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const ConsumeTemplate* GetConsumeTemplate(uint32_t id) const override
    {
        auto it = m_Consumes.find(id);
        return it == m_Consumes.end() ? nullptr : &it->second;
    }
    // Every spell of the table is the race's; the lowest level per node.
    void CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t) const override
    {
        // Replaces a node's spell only on a strictly lower level, so at equal levels the smaller
        // id stays, as the map runs in id order. Levels 2, 1, 1 on one node leave the first spell
        // of level 1.
        for (const auto& [id, spell] : m_Spells) {
            auto it = nodes.find(spell.iNodeId);
            if (it == nodes.end() || it->second->iSpellLevel > spell.iSpellLevel)
                nodes[spell.iNodeId] = &spell;
        }
    }
    // Adding an id again replaces its record. Without a name, spell 12 is called "S12".
    SpellTemplate& Add(uint32_t id, int32_t node, int32_t level = 1, const char* name = nullptr)
    {
        SpellTemplate spell;
        std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
        spell.nSpellId = id;
        spell.iNodeId = node;
        spell.iSpellLevel = level;
        std::string text = name ? name : "S" + std::to_string(id);
        // Copies one byte less than the field holds; the last byte stays zero from the clearing
        // above, so a name that is too long is cut but still terminated.
        std::strncpy(spell.szName, text.c_str(), sizeof(spell.szName) - 1);
        return m_Spells[id] = spell;
    }
};

class CBook final : public CSpellSpec {
public:
    SpellBookMap m_Book;
    const SpellBookMap& GetSpellBook() override { return m_Book; }
    // A spell counts as learned if the book holds the same node at its level or higher: holding
    // level 3 covers levels 1 to 3 but not 4. A spell unknown to the data table is not learned.
    int32_t IsSpellLearned(uint32_t spellId) override
    {
        const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
        if (!spell)
            return 0;
        for (const auto& [id, entry] : m_Book) {
            const SpellTemplate* held = g_pDataTemplate->GetSpellTemplate(entry.nSpellId);
            if (held && held->iNodeId == spell->iNodeId && held->iSpellLevel >= spell->iSpellLevel)
                return 1;
        }
        return 0;
    }
    int32_t GetCooldown(uint32_t, float*, float*) override { return 0; }
    // Keyed by spell id, so learning a spell again overwrites its proficiency. IsSpellLearned
    // takes the node from the template and not from this record.
    void Learn(uint32_t spellId, int32_t node, uint32_t proficiency = 0)
    {
        SpellBookRecord record;
        record.nSpellId = spellId;
        record.nNodeId = uint32_t(node);
        record.nProficiency = proficiency;
        m_Book[spellId] = record;
    }
};

class SkillBookTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgSpell.xml", "DlgSpell_PanelCharacter.xml", "DlgSpell_PanelBusiness.xml",
                                   "DlgSpell_PanelCharacter_Player.xml", "DlgSkillGet.xml", "DlgRichMessageBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(kPlayer, "Own");
        // Has to follow MakeChar, which replaces the whole player record and the level with it.
        SetLevel(30);
        g_pDataTemplate = &m_Data;
        g_pSpellSpec = &m_Book;
    }
    void TearDown() override
    {
        g_pSpellSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    void SetLevel(uint32_t level) { m_Objects.m_Player.SetWordAt(kLevelWord, level); }
    void SetRace(uint32_t race) { m_Objects.m_Player.SetWordAt(kRaceWord, race); }

    // The newest top window of that name on the active screen.
    template <typename T>
    T* Newest(const char* name) const
    {
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        // The name travels through the search's void pointer and is only read, hence the
        // const_cast. The result is null if no window has the name or if it is not a T. A screen
        // must be active.
        return dynamic_cast<T*>(screen->FindTopWindowIf(
            [](CHUDWindow* window, void* wanted) {
                return window->GetWindowName() == static_cast<const char*>(wanted);
            },
            const_cast<char*>(name), true));
    }

    CSpellData m_Data;
    CBook m_Book;
};

} // namespace booktest
