/*
 * Checks accessor functions that map an index to one of a record's numbered or lettered fields,
 * along with a few constant lookup tables. Each record starts as zero bytes and a test fills only
 * the fields it needs, so reading an unset field gives 0. The values differ within a record, which
 * tells a wrong neighbour from the right field.
 */
#include "RecordFields.h"

#include <DataRecords.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Clears every byte of the record after construction, so T must be a plain type for which all-zero
// bytes are a valid state.
template <typename T>
std::unique_ptr<T> Zeroed()
{
    auto r = std::make_unique<T>();
    std::memset(r.get(), 0, sizeof(T));
    return r;
}

TEST(RecordFields, QuestGroupsByIndex)
{
    auto q = Zeroed<QuestData>();
    q->nRewardChoiceItemId1 = 11;
    q->nRewardChoiceItemId2 = 12;
    q->nRewardChoiceItemId5 = 15;
    q->iRewardChoiceItemCount5 = 3;
    q->nRewardItemId6 = 606;
    q->iRewardItemCount1 = 7;
    q->iCheckType3 = 33;
    q->iCheckCount6 = 66;
    q->iCheckPathId1 = 101;
    std::strcpy(q->szCheckDesc2, "kill ten wolves");

    // Ids 1, 2 and 5 are set, so an answer of 3 shows that counting does not stop at the empty
    // slots 3 and 4.
    EXPECT_EQ(CountQuestChoiceItems(*q), 3);
    EXPECT_EQ(GetQuestChoiceItemId(*q, 4), 15u);
    EXPECT_EQ(GetQuestChoiceItemCount(*q, 4), 3);
    EXPECT_EQ(GetQuestRewardItemId(*q, 5), 606u);
    EXPECT_EQ(GetQuestRewardItemCount(*q, 0), 7);
    EXPECT_EQ(GetQuestCheckType(*q, 2), 33);
    // 0x102 & 0xFF is 2, so this reads the same iCheckType3 as the line above.
    EXPECT_EQ(GetQuestCheckType(*q, 0x102), 33) << "the low byte of the index";
    EXPECT_EQ(GetQuestCheckCount(*q, 5), 66);
    EXPECT_EQ(GetQuestCheckPathId(*q, 0), 101);
    EXPECT_STREQ(GetQuestCheckDesc(*q, 1), "kill ten wolves");
    // Outside the range nothing is read.
    EXPECT_EQ(GetQuestRewardItemId(*q, 6), 0u);
    EXPECT_EQ(GetQuestCheckDesc(*q, 6), nullptr);
}

TEST(RecordFields, OneBasedAndLetteredGroups)
{
    auto s = Zeroed<SuiteTemplate>();
    std::strcpy(s->szDesc2Parts, "two parts");
    s->eType8Parts = 8;
    s->eVal2Parts = 20;
    s->suitePart8Id = 88;
    EXPECT_EQ(GetSuiteBonusDesc(*s, 0), nullptr);
    // Here the index is one less than the number of parts: 1 picks the text for two parts, and 0
    // has none.
    EXPECT_STREQ(GetSuiteBonusDesc(*s, 1), "two parts");
    EXPECT_EQ(GetExtraAttrId(*s, 0), 0);
    EXPECT_EQ(GetExtraAttrId(*s, 7), 8);
    EXPECT_EQ(GetExtraAttrValue(*s, 1), 20);
    EXPECT_EQ(GetSuitePartId(*s, 7), 88);

    auto g = Zeroed<GuideTemplate>();
    g->nRewardItemId1 = 5;
    g->iRewardItemPicture4 = 44;
    EXPECT_EQ(GetGuideRewardItemId(*g, 1), 5u);
    // Guide rewards count from 1, so 0 lies outside the range and gives 0 instead of the first
    // item.
    EXPECT_EQ(GetGuideRewardItemId(*g, 0), 0u);
    EXPECT_EQ(GetGuideRewardItemPicture(*g, 4), 44);

    auto a = Zeroed<ItemAlterationTemplate>();
    a->fSucceedPro4 = 0.25f;
    // Index 4 picks fSucceedPro4. The rate 0.25 is exact in binary, so comparing floats for
    // equality is sound.
    EXPECT_EQ(GetAlterationSuccessRate(*a, 4), 0.25f);

    auto e = Zeroed<EquipAttrTemplate>();
    e->iAttrTypeC = 3;
    e->fAttrValB = 1.5f;
    // Letters count from zero: 0 is A, 1 is B and 2 is C.
    EXPECT_EQ(GetEquipAttrType(*e, 2), 3);
    EXPECT_EQ(GetEquipAttrValue(*e, 1), 1.5f);

    auto l = Zeroed<GuideLabel>();
    l->iFinishBParam = 9;
    std::strcpy(l->szFinishCParam, "c");
    EXPECT_EQ(GetGuideFinishParam(*l, 1), 9);
    EXPECT_STREQ(GetGuideFinishText(*l, 2), "c");

    auto n = Zeroed<NobleTemplate>();
    n->nParam5 = 55;
    n->nPrvlgId1 = 1;
    EXPECT_EQ(GetNoblePrivilegeParam(*n, 4), 55u);
    EXPECT_EQ(GetNoblePrivilegeId(*n, 0), 1u);

    auto act = Zeroed<ActivityTypeTemplate>();
    act->nRewardItemId10 = 10;
    EXPECT_EQ(GetActivityRewardItemId(*act, 9), 10u);
    auto c = Zeroed<CircleQuestData>();
    c->iRewardItemCount3 = 3;
    EXPECT_EQ(GetCircleQuestRewardItemCount(*c, 2), 3);
}

TEST(ConstantTables, TalismanLevelsAndGradeDurations)
{
    struct Case {
        uint32_t level;
        float rate;
        int32_t value;
        int32_t duration;
    };
    // The rows sit at the edges of the tables: levels 0 and 1 give zeros, while from 10 on the
    // rate stays at 0.37 and the value and duration drop to 0.
    const Case cases[] = {
        {0, 0.0f, 0, 0},        {1, 0.0f, 0, 0},         {2, 0.036f, 1, 3000},  {5, 0.15f, 7, 10000},
        {9, 0.323f, 40, 30000}, {10, 0.37f, 0, 0},       {12, 0.37f, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTalismanLevelRate(c.level), c.rate) << c.level;
        EXPECT_EQ(GetTalismanLevelValue(c.level), c.value) << c.level;
        EXPECT_EQ(GetGradeDuration(c.level), c.duration) << c.level;
    }
    EXPECT_EQ(GetTalismanGradeRate(12), GetTalismanLevelRate(10));
    EXPECT_EQ(GetAvatarSynthCost(3), 5000);
    EXPECT_EQ(GetTalismanGradeBonus(8), 28);
}

} // namespace
