// Slot objects and the object banks: reference counting, what the creation
// functions show (counts, marks, cooldowns, quality frames, the talisman
// level rule), the buff blink, the talisman grade and the tooltip choice.
#include "GuiTestSupport.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "DAOPartner.h"
#include "HUDSprite.h"
#include "HUDText.h"
#include "HUDTips.h"
#include "ObjectBankMgr.h"
#include "RichLabelElements.h"
#include "SlotObject.h"

namespace {

using guitest::GuiTest;
using guitest::MakeItem;
using guitest::MakeTalisman;

// GetInstance hands out one shared manager, so the live count is read first and the later checks
// compare with it instead of with 0: two more after the two creations, and the starting value
// again once both are back.
TEST(ObjectBanks, CreationsAreDistinctAndNullIsIgnored)
{
    CObjectBankMgr* banks = CObjectBankMgr::GetInstance();
    const long live = banks->GetLiveCount();
    CHUDRichLabelString* first = banks->CreateRichLabelString();
    CHUDRichLabelString* second = banks->CreateRichLabelString();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(banks->GetLiveCount(), live + 2);
    // The first element goes back while the second is still out, so reading the second's kind
    // afterwards shows that returning one object leaves its neighbour in the bank intact.
    banks->DestroyObject(first);
    EXPECT_EQ(second->GetKind(), 0); // constructed, not initialised
    banks->DestroyObject(second);
    // The casts choose the overload. A bare nullptr would fit both the slot object and the label
    // element version of DestroyObject, and the call would not compile.
    banks->DestroyObject(static_cast<CSlotObject*>(nullptr));
    banks->DestroyObject(static_cast<CHUDRichLabelElement*>(nullptr));
    banks->DestroyTips(nullptr);
    EXPECT_EQ(banks->GetLiveCount(), live);
    EXPECT_EQ(CObjectBankMgr::GetInstance(), banks);
}

// Objects made and given back over and over reuse the banks' memory; a
// reset leaves an object still out whole and gives the memory back once it
// is in.
TEST(ObjectBanks, MemoryIsReusedAndAResetWaitsForObjectsOut)
{
    CObjectBankMgr* banks = CObjectBankMgr::GetInstance();
    // One round takes 100 elements out before it gives the first one back, so the bank has to hold
    // them all at the same time. Creating and destroying in turn would keep a single element out
    // and not make the bank grow.
    auto round = [&] {
        std::vector<CHUDRichLabelString*> made;
        for (int i = 0; i < 100; ++i)
            made.push_back(banks->CreateRichLabelString());
        for (CHUDRichLabelString* element : made)
            banks->DestroyObject(element);
    };
    // The first round does the growing. The block count read after it is the level that five more
    // rounds of the same size must not change, as they should find the memory the first round
    // left.
    round();
    const uint32_t blocks = CObjectBankMgr::GetBankBlockCount();
    for (int i = 0; i < 5; ++i)
        round();
    EXPECT_EQ(CObjectBankMgr::GetBankBlockCount(), blocks);

    CHUDRichLabelString* kept = banks->CreateRichLabelString();
    ASSERT_NE(kept, nullptr);
    // The reset comes while one element is out. The checks below read that element's kind and
    // text, which lie in the bank's own memory, so a reset that freed the block under it would
    // show here.
    CObjectBankMgr::ResetBanks();
    EXPECT_GT(CObjectBankMgr::GetBankBlockCount(), 0u) << "the kept element's bank holds on";
    EXPECT_EQ(kept->GetKind(), 0);
    EXPECT_EQ(kept->GetText(), u"");
    banks->DestroyObject(kept);
    // The comparison is with the count before the reset, not with 0: the test asks that memory was
    // given up once the last element came in, and makes no claim about how many blocks remain.
    EXPECT_LT(CObjectBankMgr::GetBankBlockCount(), blocks);
}

// One object is followed through two holders. CreateItemSlotObject adds no reference of its own,
// so the count runs 0, 1, 2 with the two AddRef calls; the first Release leaves 1 and the object
// stays live, the second reaches 0 and returns it to its bank.
TEST_F(GuiTest, ReleaseGoesBackToTheBanksAtTheLastReference)
{
    m_Data.AddItem(100, "Sword", 2);
    const ItemImage item = MakeItem(100);
    CObjectBankMgr* banks = CObjectBankMgr::GetInstance();
    const long live = banks->GetLiveCount();
    CItemSlotObject* object = CreateItemSlotObject(&item, 2);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->AddRef(); // first slot
    object->AddRef(); // second slot
    object->Release();
    EXPECT_EQ(banks->GetLiveCount(), live + 1);
    // This call ends the object's life, so the check that follows reads the banks' live count and
    // no longer touches the pointer.
    object->Release();
    EXPECT_EQ(banks->GetLiveCount(), live);
}

TEST_F(GuiTest, ItemCountsAndMarks)
{
    m_Data.AddItem(100, "Herb", 2);
    m_Data.AddItem(136, "Token", 36);
    // A stack of 1 shows no number, while 2 and 250 show theirs. The token, added with 36 instead
    // of 2, shows none even for a stack of 5, so the stack size alone does not decide.
    const struct {
        uint32_t templateId;
        int32_t stack;
        const char16_t* count;
    } cases[] = {{100, 1, u""}, {100, 2, u"2"}, {100, 250, u"250"}, {136, 5, u""}};
    for (const auto& c : cases) {
        // Flags 2 | 8 bring up both marks together. The plain item after the loop carries 0 and
        // shows neither.
        const ItemImage item = MakeItem(c.templateId, c.stack, 2 | 8);
        CItemSlotObject* object = CreateItemSlotObject(&item, 1);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetCountString(), c.count) << c.stack;
        EXPECT_TRUE(object->IsBindMarkShown());
        EXPECT_TRUE(object->IsSecondMarkShown());
        EXPECT_EQ(object->GetID(), int32_t(c.templateId));
        // The 1 given to the creation function is not the container: the object still answers 2.
        EXPECT_EQ(object->GetContainer(), 2);
        ASSERT_NE(object->GetExtraSprite(), nullptr);
        EXPECT_FALSE(object->GetExtraSprite()->IsVisible());
        // No reference was added to this object, so it goes back through DestroyObject directly
        // and not through Release.
        CObjectBankMgr::GetInstance()->DestroyObject(object);
    }
    const ItemImage plain = MakeItem(100, 1, 0);
    CItemSlotObject* object = CreateItemSlotObject(&plain, 2);
    EXPECT_FALSE(object->IsBindMarkShown());
    EXPECT_FALSE(object->IsSecondMarkShown());
    CObjectBankMgr::GetInstance()->DestroyObject(object);
}

// A failed creation answers null, so a caller has to test the result before it uses the object.
// The inputs cover a missing record, a template id that was not added (555), an empty place
// (template id 0) and an unknown skill.
TEST_F(GuiTest, CreationFailsWithoutRecordOrTemplate)
{
    const ItemImage unknown = MakeItem(555);
    const ItemImage none = MakeItem(0);
    EXPECT_EQ(CreateItemSlotObject(nullptr, 1), nullptr);
    EXPECT_EQ(CreateItemSlotObject(&unknown, 1), nullptr);
    EXPECT_EQ(CreateItemSlotObject(&none, 2), nullptr);
    EXPECT_EQ(CreateItemTemplateSlotObject(nullptr), nullptr);
    EXPECT_EQ(CreateSkillSlotObject(9, 1), nullptr);
    EXPECT_EQ(CreateBuffSlotObject(nullptr, 1), nullptr);
    EXPECT_EQ(CreateGoodsSlotObject(nullptr), nullptr);
    EXPECT_EQ(CreateRewardSlotObject(nullptr), nullptr);
}

// A data-table record of the given size, zero but for the words placed.
std::vector<uint8_t> SlotRecordBytes(size_t size, std::initializer_list<std::pair<size_t, uint32_t>> words)
{
    // Everything starts at zero, so a field read from a place that holds nothing comes out as 0
    // and not as a plausible value.
    std::vector<uint8_t> record(size, 0);
    // Each pair is a byte offset and a word. Copying the bytes avoids a cast to the record type
    // and any demand on alignment; the caller must keep offset + 4 within the size, since the copy
    // does not check it.
    for (const auto& [offset, value] : words)
        std::memcpy(record.data() + offset, &value, 4);
    return record;
}

// Each record kind holds its icon (or, for a reward, its award) at its own
// place; the first words hold other values that must not be taken for it.
TEST_F(GuiTest, RecordSlotObjectsReadTheirRecordsWhereTheTablesHoldTheFields)
{
    // The reward records hold no icon themselves. The 1003 expected for the item reward belongs to
    // this item, which is reached through the award item id 100 at offset 28.
    m_Data.AddItem(100, "Ring", 2, 1, 1003);
    // RouletteRewardTemplate: reward id, roulette type, condition, two
    // parameters, award type (20), count, award item (28).
    const std::vector<uint8_t> itemReward = SlotRecordBytes(484, {{0, 1}, {4, 7}, {20, 1}, {24, 3}, {28, 100}});
    // This record also names item 100 at offset 28, but its award type is 2. A reader that ignored
    // the type at offset 20 would show icon 1003, where 0 is expected.
    const std::vector<uint8_t> expReward = SlotRecordBytes(484, {{0, 1}, {4, 7}, {20, 2}, {24, 500}, {28, 100}});
    // The word at offset 4 is 100, an item that exists, while the award item at offset 28 is 555,
    // which does not. A reader that took the wrong word would find the ring and make an object.
    const std::vector<uint8_t> lostItem = SlotRecordBytes(484, {{0, 1}, {4, 100}, {20, 1}, {28, 555}});
    // ActionTemplate: id, type, name, text, icon (328); GuildScienceTemplate:
    // id, name, icon (68); TalentTemplate: id, race, name, icon (72).
    const std::vector<uint8_t> action = SlotRecordBytes(336, {{0, 7}, {4, 1003}, {328, 1002}});
    // The bait at offset 4 and the true icon change places between the records: action and talent
    // hold 1003 there with 1002 as the icon, science holds 1002 there with 1003 as the icon. A
    // reader that took the early word would fail in all three.
    const std::vector<uint8_t> science = SlotRecordBytes(1208, {{0, 8}, {4, 1002}, {68, 1003}});
    const std::vector<uint8_t> talent = SlotRecordBytes(156, {{0, 9}, {4, 1003}, {72, 1002}});

    struct Case {
        const char* name;
        CSlotObject* object;
        int32_t icon; // 0: none set (the common reward icon has no style here)
    };
    // The objects are made while the table is being filled. They are checked in one loop and go
    // back to the banks in a second one.
    const Case cases[] = {
        {"item reward", CreateRewardSlotObject(itemReward.data()), 1003},
        {"experience reward", CreateRewardSlotObject(expReward.data()), 0},
        {"action", CreateActionSlotObject(action.data()), 1002},
        {"science", CreateGangSlotObject(science.data()), 1003},
        {"talent", CreatePartnerSlotObject(talent.data()), 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.object, nullptr);
        EXPECT_EQ(c.object->GetIconStyleId(), c.icon);
    }
    for (const Case& c : cases)
        CObjectBankMgr::GetInstance()->DestroyObject(c.object);
    // An item award whose item has no template makes no object.
    EXPECT_EQ(CreateRewardSlotObject(lostItem.data()), nullptr);
}

TEST_F(GuiTest, CooldownSweepFollowsTheItemSpec)
{
    m_Data.AddItem(100, "Potion", 2);
    bool cooling = false;
    // The hook fills in both times even when it answers 0, so the round that is not cooling shows
    // that the return value, and not the times, decides whether the sweep is visible.
    GetGuiServiceHooks().getItemCooldown = [&](float& total, float& elapsed, uint32_t id) {
        EXPECT_EQ(id, 100u);
        total = 30.0f;
        elapsed = 12.0f;
        return cooling ? 1 : 0;
    };
    const ItemImage item = MakeItem(100);
    for (bool running : {false, true}) {
        cooling = running;
        CItemSlotObject* object = CreateItemSlotObject(&item, 2);
        ASSERT_NE(object->GetMarkSprite(), nullptr);
        EXPECT_EQ(object->GetMarkSprite()->IsVisible(), running);
        if (running) {
            // The sweep's play time is the whole cooldown, 30 seconds, and not the 18 that are
            // left after the 12 already elapsed.
            EXPECT_FLOAT_EQ(object->GetMarkSprite()->GetPlayTime(), 30.0f);
        }
        CObjectBankMgr::GetInstance()->DestroyObject(object);
    }
    // Without a hook the item spec's own cooldowns answer, by template id.
    GetGuiServiceHooks().getItemCooldown = nullptr;
    CoolInfoEntry cooldown;
    cooldown.nValue = 100;
    // The item spec keeps its times in milliseconds: 30000 here must come out as a play time of
    // 30.0 seconds, the same total that the hook gave.
    cooldown.nTimes = {0, 30000, 18000};
    m_Items.SetItemCooldown(cooldown);
    CItemSlotObject* object = CreateItemSlotObject(&item, 2);
    ASSERT_NE(object->GetMarkSprite(), nullptr);
    EXPECT_TRUE(object->GetMarkSprite()->IsVisible());
    EXPECT_FLOAT_EQ(object->GetMarkSprite()->GetPlayTime(), 30.0f);
    CObjectBankMgr::GetInstance()->DestroyObject(object);
}

TEST(SlotObjects, TalismanGrade)
{
    // The grade stays within 1 to 9. Five times 1500 gives 4, 1636 gives 5, 2000 gives 7 and 3000
    // gives 9, and a million each still gives 9. A product of zero or below gives 1, and so do the
    // two ends of the 32-bit range, which plain 32-bit arithmetic could not combine without
    // overflowing.
    const struct {
        int32_t aptitudes[5];
        int32_t grade;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 1},
        {{1000000, 1000000, 1000000, 1000000, 1000000}, 9},
        {{1000, 1000, 1000, 1000, 1000}, 1},
        {{1500, 1500, 1500, 1500, 1500}, 4},
        {{1636, 1636, 1636, 1636, 1636}, 5},
        {{2000, 2000, 2000, 2000, 2000}, 7},
        {{3000, 3000, 3000, 3000, 3000}, 9},
        {{-4000, 0, 0, 0, 0}, 1},         // a zero factor
        {{-10000, 0, 0, 0, 0}, 1},        // a negative product
        {{INT32_MAX, INT32_MIN, 0, 0, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeTrumpGradeOfAptitudes(c.aptitudes), c.grade) << c.aptitudes[0];
    // The talisman record does not hold its aptitudes: whatever its words,
    // it has no grade, as no record has none.
    const TrumpDetail talisman = MakeTalisman(1, 0, 0, {3000, 3000, 3000, 3000, 3000});
    // Five aptitudes of 3000 would be grade 9 if they were read from the record. The answer -1
    // means no grade and is distinct from 1, the lowest one.
    EXPECT_EQ(ComputeTrumpGrade(&talisman), -1);
    EXPECT_EQ(GetTalismanGrade(&talisman), -1);
    EXPECT_EQ(ComputeTrumpGrade(nullptr), -1);
}

// A talisman's slot object needs its talisman template, which the talisman
// record does not name (the word the objects once read it from does not
// count): no object, in either form.
TEST_F(GuiTest, TalismanObjectsNeedATemplateTheRecordDoesNotName)
{
    // The bed holds what else the object might look up: the talisman's item 300, the item 301 that
    // the talisman names, talisman template 7 for item 300 and a player level. That leaves the
    // template which the record does not name as the reason for the null results.
    m_Data.AddItem(300, "Bell", 11, 2, 10000);
    m_Data.AddItem(301, "Bell skin", 2, 1, 10000);
    TrumpTemplate& trump = m_Data.m_Trumps[7] = guitest::Zeroed<TrumpTemplate>();
    trump.nTrumpId = 7;
    trump.nTrumpItemId = 300;
    const ItemImage item = MakeItem(300, 1, 0, "KEY-1");
    const TrumpDetail talisman = MakeTalisman(7, 301, 30, {0, 0, 0, 0, 0});
    GetGuiServiceHooks().getPlayerLevel = [](int32_t& level) {
        level = 60;
        return true;
    };
    EXPECT_EQ(CreateEquipSlotObject(&item, &talisman), nullptr);
    // For the form that works by key, the item also lies in a container, behind another item, and
    // its talisman is filed under the same key. The creation still answers null.
    m_Items.m_Containers[9] = {MakeItem(5), item};
    m_Trumps.m_ByKey["KEY-1"] = talisman;
    EXPECT_EQ(CreateTrumpKeySlotObject(&item, &talisman), nullptr);
    EXPECT_EQ(CreateEquipSlotObject(&item, nullptr), nullptr);
}

TEST_F(GuiTest, QualityFrameLookUp)
{
    ItemTemplate& sword = m_Data.AddItem(100, "Sword", 1, 3);
    sword.iIconEffectType = 2;
    m_Data.AddItem(200, "Bell", 11, 4).iIconEffectType = 1;
    m_Data.AddItem(400, "Herb", 2, 5).iIconEffectType = 0;
    EquipAttrTemplate& attr = m_Data.m_EquipAttrs[77] = guitest::Zeroed<EquipAttrTemplate>();
    attr.iAttrLevel = 6;
    // The look-up key has three parts. The first is 1 for the sword, 2 for the bell and 3 for the
    // herb, the second is the quality given as AddItem's fourth argument, and the third is the
    // effect type, or the attribute's level where the item has one.
    m_Data.m_QualitySprites["1/3/6"] = "fx\\q36.spr";

    ItemImage withAttr = MakeItem(100);
    const uint32_t attrId = 77;
    withAttr.nStarAttrId = attrId;
    // If these aptitudes could be read they would give grade 9, so a 9 in the bell's key would
    // show that the record had been misread.
    const TrumpDetail talisman = MakeTalisman(1, 0, 0, {1000000, 1000000, 1000000, 1000000, 1000000});

    // Star attribute 77 has level 6, which takes the place of the template's effect type 2 and
    // gives the key 1/3/6, the one with a sprite. Without the item the key is 1/3/2, which has
    // none, and the result is null.
    EXPECT_STREQ(GetQualitySpritePath(&m_Data.m_Items[100], &withAttr, nullptr), "fx\\q36.spr");
    EXPECT_EQ(GetQualitySpritePath(&m_Data.m_Items[100], nullptr, nullptr), nullptr);
    EXPECT_EQ(m_Data.m_LastQualityKey, "1/3/2");
    // A talisman record without its aptitudes has no grade: the template's
    // quality stands.
    GetQualitySpritePath(&m_Data.m_Items[200], nullptr, &talisman);
    EXPECT_EQ(m_Data.m_LastQualityKey, "2/4/1");
    GetQualitySpritePath(&m_Data.m_Items[400], nullptr, nullptr);
    EXPECT_EQ(m_Data.m_LastQualityKey, "3/5/0");
    EXPECT_EQ(GetQualitySpritePath(nullptr, nullptr, nullptr), nullptr);
}

// A buff with a fixed remaining time: moving the bed's clock does not change what GetRemainingTime
// answers.
class CFakeBuff : public CBuffInfo {
public:
    CFakeBuff(int32_t seconds, bool timed, uint32_t stacks) : CBuffInfo(BUFF_ENTRY()), m_Seconds(seconds), m_Timed(timed)
    {
        // The buff id differs from the 1 expected as the object's id, so the two cannot be
        // confused.
        nBuffId = 42;
        nStackCount = int32_t(stacks);
    }
    int32_t GetRemainingTime() const override { return m_Seconds; }
    int32_t IsTimed() const override { return m_Timed ? 1 : 0; }
    int32_t m_Seconds;
    bool m_Timed;
};

TEST_F(GuiTest, BuffBlinksForItsLastFifteenSeconds)
{
    // At 16 seconds the mark is still, at 15 it blinks. The third case starts at 16 and reaches 15
    // when the clock moves by 1000 ms, and the last has only 5 seconds but is not timed, so it
    // does not blink.
    const struct {
        int32_t seconds;
        bool timed;
        uint32_t advanceMs;
        bool blink;
    } cases[] = {{16, true, 0, false}, {15, true, 0, true}, {16, true, 1000, true}, {5, false, 0, false}};
    for (const auto& c : cases) {
        CFakeBuff buff(c.seconds, c.timed, 1);
        CBuffSlotObject* object = CreateBuffSlotObject(&buff, 0x101);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetID(), 1); // the low byte of the flags
        // The fake goes on answering 16 seconds, so the object has to take the time passed since
        // its creation off by itself: 16 s less 1000 ms is 15 s, and the mark appears.
        m_pBed->AdvanceClock(c.advanceMs);
        object->UpdateBlink();
        ASSERT_NE(object->GetMarkSprite(), nullptr);
        EXPECT_EQ(object->GetMarkSprite()->IsVisible(), c.blink) << c.seconds << " " << c.advanceMs;
        CObjectBankMgr::GetInstance()->DestroyObject(object);
    }
    CFakeBuff stacked(100, true, 3);
    CBuffSlotObject* object = CreateBuffSlotObject(&stacked, 1);
    EXPECT_EQ(object->GetCountString(), u"3");
    EXPECT_EQ(object->GetCountText()->GetColor(), 0xFFFF0000u);
    CObjectBankMgr::GetInstance()->DestroyObject(object);
}

TEST_F(GuiTest, ItemTipsBySubKind)
{
    m_Data.AddItem(100, "Herb", 2);
    m_Data.AddItem(300, "Bell", 11);
    std::vector<std::string> calls;
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    // The hooks only write down which of them was asked and with what, so the order and the
    // arguments can be compared as one list at the end.
    hooks.createItemTip = [&](const ItemImage*, int32_t, uint8_t option) {
        calls.push_back("item " + std::to_string(option));
        return nullptr;
    };
    hooks.createSlotItemTip = [&](const ItemImage*, const TrumpDetail* t, int32_t) {
        calls.push_back(t ? "talisman" : "talisman without record");
        return nullptr;
    };
    hooks.createItemTemplateTip = [&](const ItemTemplate* item, intptr_t extra) {
        calls.push_back("template " + std::to_string(item->nTemplateId) + " " + std::to_string(extra));
        return nullptr;
    };

    // The bell's item carries the key BELL and the talisman spec files its record under the same
    // key. That link is why the call list expects \"talisman\" and not \"talisman without
    // record\".
    m_Items.m_Containers[2] = {MakeItem(100), MakeItem(300, 1, 0, "BELL")};
    m_Trumps.m_ByKey["BELL"] = MakeTalisman(7, 0, 0, {0, 0, 0, 0, 0});
    CItemSlotObject* bagItem = CreateItemSlotObject(&m_Items.m_Containers[2][0], 1);
    bagItem->SetTipsOption(3);
    bagItem->CreateTips();
    CItemSlotObject* bagTalisman = CreateItemSlotObject(&m_Items.m_Containers[2][1], 1);
    bagTalisman->SetLocation(2, 1);
    bagTalisman->CreateTips();
    CItemSlotObject* shopItem = CreateShopItemSlotObject(&m_Data.m_Items[100]);
    shopItem->SetTipsExtra(9);
    shopItem->CreateTips();
    // A bag slot that has been emptied since has no tips.
    bagItem->SetLocation(2, 7);
    // Place 7 lies past the two items of container 2. The same object gave a tip before its
    // location changed, so the item is looked up again when a tip is made. The null result also
    // adds no entry to the call list.
    EXPECT_EQ(bagItem->CreateTips(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"item 3", "talisman", "template 100 9"}));
    for (CSlotObject* o : {static_cast<CSlotObject*>(bagItem), static_cast<CSlotObject*>(bagTalisman),
                           static_cast<CSlotObject*>(shopItem)})
        CObjectBankMgr::GetInstance()->DestroyObject(o);
}

// The partner spec with its talent records set by the test.
class CTalentsDAO final : public CDAOPartner {
public:
    // The first record with the id wins. The pointer leads into m_List, so it holds only until the
    // list is changed.
    const TalentRecord* FindTalent(uint32_t talentId) override
    {
        for (const TalentRecord& talent : m_List)
            if (talent.nTalentId == talentId)
                return &talent;
        return nullptr;
    }
    std::vector<TalentRecord> m_List;
};

TEST_F(GuiTest, PartnerTipsCarryTheLevelOnlyOfThePlayersOwnTalent)
{
    // Without an object manager the player's id is 0.
    CTalentsDAO partners;
    // The first word of a record is its owner. Talent 41 belongs to id 0, the player here, and
    // passes its level 3 to the tip; talent 42 belongs to 7, so its level 5 is held back and 0 is
    // passed; talent 43 is in no record and does not reach the hook.
    partners.m_List = {{0, 41, 3, 0, 0}, {7, 42, 5, 0, 0}};
    g_pDaoFellow = &partners;
    std::vector<uint32_t> values;
    GetGuiServiceHooks().createPartnerTip = [&](const void*, uint32_t value) {
        values.push_back(value);
        return nullptr;
    };
    for (uint32_t id : {41u, 42u, 43u}) {
        TalentTemplate record = guitest::Zeroed<TalentTemplate>();
        record.nTalentId = id;
        CPartnerSlotObject* object = CreatePartnerSlotObject(&record);
        ASSERT_NE(object, nullptr);
        object->CreateTips();
        CObjectBankMgr::GetInstance()->DestroyObject(object);
    }
    // Talent 43 is unknown: no tip at all.
    EXPECT_EQ(values, (std::vector<uint32_t>{3, 0}));
    // The spec is a local of this test, so the global pointer is cleared before the spec goes out
    // of scope.
    g_pDaoFellow = nullptr;
}

TEST_F(GuiTest, GoodsAndSaleRecordsShowTheCountsTheyHold)
{
    m_Data.AddItem(100, "Herb", 2);
    std::vector<uint8_t> goods(GoodsView::kSize, 0);
    // Limit and amount differ on purpose: the limit 2 at offset 24 must not be taken for the
    // count, which is the 7 at offset 172.
    const int32_t id = 100, quantity = 2, count = 7;
    std::memcpy(goods.data() + 40, &id, 4);
    std::memcpy(goods.data() + 24, &quantity, 4); // the purchase limit
    std::memcpy(goods.data() + 172, &count, 4);   // the current amount
    CItemSlotObject* object = CreateGoodsSlotObject(goods.data());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSubKind(), 7);
    EXPECT_EQ(object->GetCountString(), u"7");
    CObjectBankMgr::GetInstance()->DestroyObject(object);

    // The consigned item's record: its template in its second word; no word
    // holds a count, so none is shown, whatever the other words hold.
    std::vector<uint8_t> sale(SaleAgentView::kSize, 0x07);
    // The bytes not written here keep the 0x07 they were filled with, so a count read from one of
    // those words would show as a large number. The 7 placed at offset 8 is a more plausible bait.
    std::memcpy(sale.data() + 4, &id, 4);
    std::memcpy(sale.data() + 8, &count, 4);
    object = CreateSaleAgentSlotObject(sale.data());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetSubKind(), 6);
    EXPECT_EQ(object->GetCountString(), u"");
    CObjectBankMgr::GetInstance()->DestroyObject(object);
}

TEST_F(GuiTest, FindItemByKeySearchesContainersInOrder)
{
    // The containers are filled from 5 down to 1, so the order of filling cannot explain the
    // answer. Container 4 wins over 5, and the entry in container 1 is passed over although its
    // key matches, because its template id is 0. Once container 2 holds the key too, it comes
    // before 4.
    m_Items.m_Containers[5] = {MakeItem(1, 1, 0, "K")};
    m_Items.m_Containers[4] = {MakeItem(2, 1, 0, "K")};
    m_Items.m_Containers[1] = {MakeItem(0, 1, 0, "K")}; // an empty place
    EXPECT_EQ(FindItemByGuidInAll("K"), &m_Items.m_Containers[4][0]);
    m_Items.m_Containers[2] = {MakeItem(3, 1, 0, "K")};
    EXPECT_EQ(FindItemByGuidInAll("K"), &m_Items.m_Containers[2][0]);
    // An empty key finds nothing and is not matched against items that have no key; a null key is
    // accepted and answers null as well.
    EXPECT_EQ(FindItemByGuidInAll(""), nullptr);
    EXPECT_EQ(FindItemByGuidInAll(nullptr), nullptr);
    EXPECT_EQ(FindItemByGuidInAll("X"), nullptr);
}

} // namespace
