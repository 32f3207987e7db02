// The cooldown sprite of a spell object, set from the spell spec's running
// cooldown of the spell.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "GuiTestSupport.h"
#include "HUDSprite.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"

namespace {

// Cooldowns by spell id: total and remaining seconds.
class CCooldownSpells final : public CSpellSpec {
public:
    std::map<uint32_t, std::pair<float, float>> m_Cooldowns;
    // Without an entry it returns 0 and leaves both outputs untouched. An entry with 0 seconds
    // remaining still returns 1, so it counts as running.
    int32_t GetCooldown(uint32_t spellId, float* total, float* remaining) override
    {
        auto it = m_Cooldowns.find(spellId);
        if (it == m_Cooldowns.end())
            return 0;
        *total = it->second.first;
        *remaining = it->second.second;
        return 1;
    }
};

// Puts two spells, 11 and 12, into the data table and the cooldown fake into the global spell
// spec. Tests change the fake's map and then call the update by hand.
class SkillSlotFunctionsTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        guitest::GuiTest::SetUp();
        for (uint32_t id : {11u, 12u}) {
            SpellTemplate& spell = m_Data.m_Spells[id];
            std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
            spell.nSpellId = id;
            spell.iIconId = 10000;
        }
        g_pSpellSpec = &m_Spells;
    }
    void TearDown() override
    {
        g_pSpellSpec = nullptr;
        guitest::GuiTest::TearDown();
    }
    CCooldownSpells m_Spells;
};

TEST_F(SkillSlotFunctionsTest, TheCooldownSpriteFollowsTheSpellsRunningCooldown)
{
    CSkillSlotObject* object = CreateSkillSlotObject(11, 1);
    ASSERT_NE(object, nullptr);
    // Takes a reference of the test's own, given back by Release at the end, so the object and its
    // sprite last through all the cases.
    object->AddRef();
    CHUDSprite* sprite = object->GetMarkSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_FALSE(sprite->IsVisible());
    // Each case runs on the state the one before left.
    struct Case {
        const char* what;
        float total, remaining; // spell 11's cooldown
        uint32_t spell;
        bool spec; // the spell spec exists
        bool shown;
        // The time already run, total minus remaining: 8 - 5 = 3 when running, 8 - 8 = 0 when just
        // started.
        float offset;
    } cases[] = {
        {"a running cooldown", 8.0f, 5.0f, 11, true, true, 3.0f},
        {"another spell's cooldown does not count", 8.0f, 5.0f, 12, true, false, 0},
        {"started again", 8.0f, 5.0f, 11, true, true, 3.0f},
        {"no spell spec", 8.0f, 5.0f, 11, false, false, 0},
        {"just started", 8.0f, 8.0f, 11, true, true, 0.0f},
        {"its last moment", 8.0f, 0.0f, 11, true, true, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole map, so spell 11 is the only one with a cooldown and asking for spell
        // 12 finds none.
        m_Spells.m_Cooldowns = {{11u, {c.total, c.remaining}}};
        g_pSpellSpec = c.spec ? &m_Spells : nullptr;
        UpdateSpellSlotCooldown(object, c.spell);
        EXPECT_EQ(sprite->IsVisible(), c.shown);
        if (c.shown) {
            EXPECT_FLOAT_EQ(sprite->GetPlayTime(), c.total);
            EXPECT_FLOAT_EQ(sprite->GetElapsedOffset(), c.offset);
        }
    }
    // The cooldown over: hidden.
    g_pSpellSpec = &m_Spells;
    // Updates with the cooldown still present first, so the sprite is showing and the next update
    // has something to hide.
    UpdateSpellSlotCooldown(object, 11);
    m_Spells.m_Cooldowns.clear();
    UpdateSpellSlotCooldown(object, 11);
    EXPECT_FALSE(sprite->IsVisible());
    // No object: nothing to do.
    UpdateSpellSlotCooldown(nullptr, 11);
    object->Release();
}

} // namespace
