// The skill book's rebuild on a spell book change: 3,000 spell rows of the
// race, half of them learned (some nodes at two levels), made into slot
// objects again and the open tab refilled.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <DataRecords.h>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgSpell.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "SpecPointers.h"
#include "SpellSpec.h"

namespace {

// Measures rebuilding the skill book from a large set of spell rows. CBookData generates the rows
// and picks one row for each node, CBookSpec marks every second row as learned, and CBookScene
// publishes both through global pointers before it loads the window. The window is shown with
// school 0 open before timing starts, so a rebuild has an open tab to refill. The data does not
// change between rounds, so each rebuild does its work on the same input.
constexpr int32_t kSpellRows = 3000;

std::string ReadLayout(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// 3,000 rows over the schools: nodes 0-99 and 100-299 (the study tabs),
// the title and business ranges, and the character school's -1.
class CBookData final : public CDataTemplate {
public:
    CBookData()
    {
        for (int32_t i = 0; i < kSpellRows; ++i) {
            SpellTemplate spell;
            std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
            spell.nSpellId = uint32_t(1000 + i);
            const int32_t bases[] = {0, 100, 1000, 6000};
            // Eight rows in a row make four nodes, one on each base, at two levels. Row 813 has
            // base 100 (813 % 4 = 1) and offset 1 (813 / 8 = 101, then % 100), so it is node 101
            // at level 2; row 809 is the same node at level 1. After 800 rows the nodes repeat,
            // which leaves 400 of them plus the -1 of row 0.
            spell.iNodeId = i == 0 ? -1 : bases[i % 4] + (i / 8) % 100;
            spell.iSpellLevel = 1 + (i / 4) % 2;
            std::snprintf(spell.szName, sizeof(spell.szName), "Spell number %d", int(i));
            std::strncpy(spell.szConsume, "0", sizeof(spell.szConsume) - 1);
            m_Spells[spell.nSpellId] = spell;
        }
    }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    // Keeps the lowest level for each node, also against entries already in the map. On equal
    // levels the earlier one stays, which within this table is the lowest spell id. The pointers
    // lead into m_Spells and are valid as long as it is. The race is ignored.
    void CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t) const override
    {
        for (const auto& [id, spell] : m_Spells) {
            auto it = nodes.find(spell.iNodeId);
            if (it == nodes.end() || it->second->iSpellLevel > spell.iSpellLevel)
                nodes[spell.iNodeId] = &spell;
        }
    }
    std::map<uint32_t, SpellTemplate> m_Spells;
};

class CBookSpec final : public CSpellSpec {
public:
    explicit CBookSpec(const CBookData& data)
    {
        int32_t i = 0;
        // Takes the even rows in id order, 1500 in all. These have the bases 0 and 1000, or -1 for
        // row 0, so the nodes on bases 100 and 6000 stay unlearned. Rows 8 and 12 are both taken,
        // which gives node 1 at levels 1 and 2.
        for (const auto& [id, spell] : data.m_Spells)
            if (i++ % 2 == 0) {
                SpellBookRecord record;
                record.nSpellId = id;
                // The node -1 of the first row becomes the largest 32-bit value here.
                record.nNodeId = uint32_t(spell.iNodeId);
                m_Book[id] = record;
            }
    }
    const SpellBookMap& GetSpellBook() override { return m_Book; }
    // Reports no cooldown and leaves the two output values untouched.
    int32_t GetCooldown(uint32_t, float*, float*) override { return 0; }
    SpellBookMap m_Book;
};

class CBookScene {
public:
    CBookScene() : m_Bed(NoBoot()), m_Spells(m_Data)
    {
        for (const char* file : {"DlgSpell.xml", "DlgSpell_PanelCharacter.xml",
                                 "DlgSpell_PanelBusiness.xml", "DlgSpell_PanelCharacter_Player.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, ReadLayout(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        RegisterGuiFactories(*GetFactoryMgr());
        g_pDataTemplate = &m_Data;
        g_pSpellSpec = &m_Spells;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pBook = LoadUi<DlgSpell>("DlgSpell.xml", world);
        if (m_pBook) {
            // Shown before the school is chosen; both are done once, outside the timing.
            m_pBook->Show(true);
            m_pBook->ShowSchool(0, false);
        }
    }
    // The pointers are cleared before the windows are shut down, and the stubs are destroyed after
    // this body.
    ~CBookScene()
    {
        g_pSpellSpec = nullptr;
        g_pDataTemplate = nullptr;
        ShutdownHUDLibrary();
        QuenloModuleUnload();
    }

    DlgSpell* m_pBook = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    CHudTestBed m_Bed;
    // Must stay declared ahead of m_Spells, whose constructor reads the finished spell table;
    // members are constructed in this order, whatever the initialiser list says.
    CBookData m_Data;
    CBookSpec m_Spells;
};

void BM_SkillBookRebuild(benchmark::State& state)
{
    CBookScene scene;
    if (!scene.m_pBook) {
        state.SkipWithError("the skill book did not load");
        return;
    }
    for (auto _ : state)
        scene.m_pBook->Rebuild();
    // Counts the 3,000 template rows, not the learned spells or the nodes left after picking.
    state.SetItemsProcessed(state.iterations() * kSpellRows);
}
BENCHMARK(BM_SkillBookRebuild)->Unit(benchmark::kMillisecond);

} // namespace
