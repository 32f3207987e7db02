// The shared operations of the character windows: the consume check of a
// spell's cost, the free slot of a buff row, and a spell object's cooldown
// sprite.
#include "SkillWindowTestSupport.h"

#include "CurrencyManageSpec.h"
#include "DlgShortcutBar.h"
#include "HUDPanel.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HonorSpec.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"

namespace {

using skilltest::SkillWindowTest;

class CMoney final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Block;
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

class CCooldowns final : public CSpellSpec {
public:
    std::map<uint32_t, std::pair<float, float>> m_Running; // total, remaining
    int32_t GetCooldown(uint32_t spellId, float* total, float* remaining) override
    {
        auto it = m_Running.find(spellId);
        if (it == m_Running.end())
            return 0;
        *total = it->second.first;
        *remaining = it->second.second;
        return 1;
    }
};

class SkillSlotFunctionsTest : public SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        g_pCurrencyManageSpec = &m_Money;
        g_pHonorSpec = &m_Honor;
    }
    void TearDown() override
    {
        g_pCurrencyManageSpec = nullptr;
        g_pHonorSpec = nullptr;
        SkillWindowTest::TearDown();
    }
    CMoney m_Money;
    CHonorSpec m_Honor;
};

TEST_F(SkillSlotFunctionsTest, ConsumeChecksEachKindAgainstItsCount)
{
    m_Money.m_Block.nGold = 500;
    m_Money.m_Block.nGoldTicket = 10;
    m_Money.m_Block.nSilver = 70000;
    m_Money.m_Block.nSilverTicket = 0;
    m_Honor.m_Glory.nHonorUsable = 300;
    m_Bag.Put(1, 77, 3);
    m_Bag.Put(2, 77, 2, true);

    const struct {
        uint32_t type;
        uint32_t num;
        uint32_t item;
        bool met;
    } cases[] = {
        {1, 500, 0, true},   {1, 501, 0, false}, {2, 10, 0, true},   {2, 11, 0, false},
        {3, 70000, 0, true}, {3, 70001, 0, false}, {4, 0, 0, true},   {4, 1, 0, false},
        {7, 300, 0, true},   {7, 301, 0, false}, {8, 5, 77, true},   {8, 6, 77, false},
        {8, 1, 78, false},   {11, 0, 0, false},  {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        const ConsumeTemplate consume{1, c.type, c.num, c.item};
        EXPECT_EQ(IsConsumeMet(&consume), c.met) << c.type << " " << c.num;
    }
    EXPECT_FALSE(IsConsumeMet(nullptr));
    // Negative honour never meets a cost.
    m_Honor.m_Glory.nHonorUsable = -5;
    const ConsumeTemplate honour{1, 7, 0, 0};
    EXPECT_FALSE(IsConsumeMet(&honour));
}

TEST_F(SkillSlotFunctionsTest, ExperienceConsumeReadsTheShortcutBar)
{
    const ConsumeTemplate consume{1, 5, 300, 0};
    EXPECT_FALSE(IsConsumeMet(&consume)); // no bar
    m_Data.SetLevels(1, 40, [](int32_t level) { return uint32_t(level) * 1000u; });
    DlgShortcutBar* bar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
    ASSERT_NE(bar, nullptr);
    m_Objects.m_Player.SetWord(140 / 4, 21300); // level 20: 1300 into the level
    Notify(INLMSG_NTFY_SVR_MAX_LEVEL, [](IMessageWriter& w) { w.WriteBits(60, 32); });
    Notify(INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL, [](IMessageWriter& w) { w.WriteBits(60, 32); });
    EXPECT_EQ(bar->GetExpInLevel(), 1300u);
    EXPECT_TRUE(IsConsumeMet(&consume));
    const ConsumeTemplate more{1, 5, 1301, 0};
    EXPECT_FALSE(IsConsumeMet(&more));
}

TEST_F(SkillSlotFunctionsTest, FreeBuffSlotPrefersUnusedThenTheLeastReplaced)
{
    CHUDPanel panel(nullptr);
    std::vector<CHUDWindow*> slots;
    for (int i = 0; i < 4; ++i)
        slots.push_back(new CHUDSlot(&panel, i, HUD_RECT()));
    auto use = [&](int i, uint32_t counter) {
        slots[size_t(i)]->GetProperties().SetBool("SLOT_IN_USED", 1);
        slots[size_t(i)]->SetWindowData(counter);
    };
    use(0, 0);
    use(1, 3);
    EXPECT_EQ(FindFreeBuffSlot(slots.data(), 4), slots[2]);
    use(2, 2);
    use(3, 0);
    // All used: the smallest non-zero counter, counted up on the way.
    EXPECT_EQ(FindFreeBuffSlot(slots.data(), 4), slots[2]);
    EXPECT_EQ(slots[2]->GetWindowData(), 3u);
    // Every counter 0: none.
    slots[1]->SetWindowData(0);
    slots[2]->SetWindowData(0);
    EXPECT_EQ(FindFreeBuffSlot(slots.data(), 4), nullptr);
    EXPECT_EQ(FindFreeBuffSlot(nullptr, 4), nullptr);
    EXPECT_EQ(FindFreeBuffSlot(slots.data(), 0), nullptr);
}

TEST_F(SkillSlotFunctionsTest, CooldownSpriteFollowsTheRunningCooldown)
{
    CCooldowns cooldowns;
    g_pSpellSpec = &cooldowns;
    m_Data.AddSpell(300, 12);
    CSkillSlotObject* object = CreateSkillSlotObject(300, 1);
    ASSERT_NE(object, nullptr);
    object->AddRef();
    CHUDSprite* sprite = object->GetMarkSprite();
    ASSERT_NE(sprite, nullptr);
    cooldowns.m_Running[300] = {8.0f, 3.0f};
    UpdateSpellSlotCooldown(object, 300);
    EXPECT_TRUE(sprite->IsVisible());
    EXPECT_FLOAT_EQ(sprite->GetPlayTime(), 8.0f);
    cooldowns.m_Running.clear();
    UpdateSpellSlotCooldown(object, 300);
    EXPECT_FALSE(sprite->IsVisible());
    UpdateSpellSlotCooldown(nullptr, 300);
    object->Release();
    g_pSpellSpec = &m_Spells;
}

} // namespace
