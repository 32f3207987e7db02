// The shared item functions: the usable state of a slot, the equipment
// positions, the item password test, the bag look-up by key, the item
// requests field by field and the equipment power.
#include <gtest/gtest.h>

#include <functional>

#include "DlgTrumpShortcutBar.h"
#include "TalismanTestWords.h"
#include "HUDSlot.h"
#include "ItemHelpers.h"
#include "ItemTestSupport.h"
#include "ShopManage.h"
#include "SlotObject.h"

namespace {

using itemtest::ItemWindowTest;

// Adds one bare slot to the item window fixture. Most tests show an item in it and then read back
// the object, the enabled flag or the state bits. Tests of plain functions share the fixture for
// its containers and recorded requests.
class ItemHelpersTest : public ItemWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the slot is made, and TearDown deletes the slot before
        // the base goes down.
        ItemWindowTest::SetUp();
        m_pSlot = new CHUDSlot(nullptr, 30000, HUD_RECT(0, 0, 32, 32));
    }
    void TearDown() override
    {
        delete m_pSlot;
        ItemWindowTest::TearDown();
    }
    CHUDSlot* m_pSlot = nullptr;
};

TEST_F(ItemHelpersTest, TheUsableStateFollowsEveryRequirement)
{
    // The player: race 2, sex 1, level 30; spell node 40 level 2 is spell
    // 900; title type 3 level 2 is title 12; renown 5 stands at 10.
    m_ItemData.m_SpellsByNode[{40, 2}].nSpellId = 900;
    m_ItemData.m_Titles[{3, 2}].nTitleId = 12;
    m_Renowns.m_Renowns[5] = RenownEntry{5, 10};
    // A standing of -1 counts as unmet even against a requirement of -5, which a plain comparison
    // would let through.
    m_Renowns.m_Renowns[6] = RenownEntry{6, -1};
    // The race requirement is a bit mask: race 2 passes with 1 << 2 and fails with 1 << 3, while
    // the value 1 admits every race. Level and renown limits are inclusive, so level 30 meets both
    // a minimum and a maximum of 30. A required skill whose node and level have no spell entry
    // fails even though spell 900 is learned.
    struct Case {
        const char* what;
        // A plain function pointer is enough because these lambdas capture nothing. What they
        // cannot reach, the learned spell and the title in use, is set from the two flags.
        void (*set)(ItemTemplate&);
        bool learned, titleInUse;
        bool usable;
    } cases[] = {
        {"no requirement", [](ItemTemplate&) {}, false, false, true},
        {"race 1 is every race", [](ItemTemplate& t) { t.iReqRace = 1; }, false, false, true},
        {"own race bit", [](ItemTemplate& t) { t.iReqRace = 1 << 2; }, false, false, true},
        {"another race bit", [](ItemTemplate& t) { t.iReqRace = 1 << 3; }, false, false, false},
        {"sex 3 is both", [](ItemTemplate& t) { t.iReqSex = 3; }, false, false, true},
        {"own sex", [](ItemTemplate& t) { t.iReqSex = 1; }, false, false, true},
        {"other sex", [](ItemTemplate& t) { t.iReqSex = 2; }, false, false, false},
        {"minimum level above", [](ItemTemplate& t) { t.iReqMinLevel = 31; }, false, false, false},
        {"minimum level met", [](ItemTemplate& t) { t.iReqMinLevel = 30; }, false, false, true},
        {"maximum below", [](ItemTemplate& t) { t.iReqMaxLevel = 29; }, false, false, false},
        {"maximum met", [](ItemTemplate& t) { t.iReqMaxLevel = 30; }, false, false, true},
        {"renown reached", [](ItemTemplate& t) { t.iReqRenownId = 5, t.iReqRenownVal = 10; }, false, false, true},
        {"renown short", [](ItemTemplate& t) { t.iReqRenownId = 5, t.iReqRenownVal = 11; }, false, false, false},
        {"renown unknown", [](ItemTemplate& t) { t.iReqRenownId = 7; }, false, false, false},
        {"renown -1", [](ItemTemplate& t) { t.iReqRenownId = 6, t.iReqRenownVal = -5; }, false, false, false},
        {"skill learned", [](ItemTemplate& t) { t.iReqSpellNode = 40, t.iReqSpellLevel = 2; }, true, false, true},
        {"skill not learned", [](ItemTemplate& t) { t.iReqSpellNode = 40, t.iReqSpellLevel = 2; }, false, false,
         false},
        {"skill without template", [](ItemTemplate& t) { t.iReqSpellNode = 41, t.iReqSpellLevel = 2; }, true, false,
         false},
        {"skill book of an unlearned spell", [](ItemTemplate& t) { t.nItemType = 5, t.iReuseA = 77; }, false, false,
         false},
        {"skill book of no spell", [](ItemTemplate& t) { t.nItemType = 5, t.iReuseA = 0; }, false, false, true},
        {"title in use", [](ItemTemplate& t) { t.iReqTitleType = 3, t.iReqTitleLevel = 2; }, false, true, true},
        {"title not in use", [](ItemTemplate& t) { t.iReqTitleType = 3, t.iReqTitleLevel = 2; }, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses id 100 again and needs a template without the previous requirement: a
        // leftover race of 1 << 3 would turn the next case, sex 3, unusable.
        ItemTemplate& data = m_ItemData.AddItem(100);
        c.set(data);
        // Learned spells and titles in use live in the fixture, so they are emptied before the
        // case's flags are applied.
        m_Spells.m_Learned.clear();
        if (c.learned)
            m_Spells.m_Learned.insert(900);
        m_Titles.m_InUse.clear();
        if (c.titleInUse)
            m_Titles.m_InUse.insert(12);
        const ITEM_INSTANCE& item = m_Items.Put(2, 0, 100);
        ASSERT_EQ(SetItemSlot(m_pSlot, &item), 1);
        // Both sides are reduced to a bool, so other state bits cannot disturb the comparison.
        EXPECT_EQ((m_pSlot->GetObjectState() & kSlotStateUnusable) != 0, !c.usable);
        // A recomputation clears or sets the bit again.
        m_pSlot->AddObjectState(kSlotStateUnusable);
        // The bit has just been forced on, so a usable item proves that the update clears it and
        // an unusable one that it stays.
        UpdateSlotUsableState(m_pSlot, &item);
        EXPECT_EQ((m_pSlot->GetObjectState() & kSlotStateUnusable) != 0, !c.usable);
    }
}

// Two independent conditions make the talisman unusable: a talisman level above the player's 30,
// or its presence on the shortcut bar. Level 31 fails off the bar, and levels 30 and 1 fail on it.
TEST_F(ItemHelpersTest, ATalismanIsRedBelowItsLevelOrSwitchedOffOnTheBar)
{
    // Type 11 marks the template as a talisman, whose level comes from the record found by the
    // item's key and not from the template.
    m_ItemData.AddItem(100, 11);
    // The bag item shown in the slot and the worn item below share the key "tal-1", and the key is
    // what links the shown item to the bar.
    const ITEM_INSTANCE& item = m_Items.Put(2, 0, 100, 1, "tal-1");
    // Worn at the first talisman position, where the server switches it.
    m_Items.Put(1, 11, 100, 1, "tal-1");
    TrumpDetail talisman;
    std::strncpy(talisman.szKey, "tal-1", sizeof(talisman.szKey) - 1);
    // One bar lives through all four cases, so the notice is sent in every case, also to take the
    // talisman off the bar again.
    DlgTrumpShortcutBar bar;
    struct Case {
        int32_t level;
        bool onBar;
        bool usable;
    } cases[] = {{30, false, true}, {31, false, false}, {30, true, false}, {1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.onBar);
        talisman.nLevel = uint32_t(c.level);
        m_Talismans.m_ByKey["tal-1"] = talisman;
        // The notice carries the worn position, 11, in 32 bits and then the switch in 8 bits. The
        // switch is the reverse of onBar: 0 puts the talisman on the bar and 1 takes it off.
        Notify(INLMSG_TRUMP_STATE, [&](IMessageWriter& w) {
            w.WriteBits(11, 32);
            w.WriteBits(c.onBar ? 0 : 1, 8);
        });
        // Confirms that the notice reached the bar. Without this a wrong slot state could not be
        // told from a notice that had no effect.
        ASSERT_EQ(bar.HasTalisman("tal-1"), c.onBar);
        SetItemSlot(m_pSlot, &item);
        EXPECT_EQ((m_pSlot->GetObjectState() & kSlotStateUnusable) != 0, !c.usable);
    }
}

TEST_F(ItemHelpersTest, ShowingAnItemKeepsTheSlotsStateBits)
{
    m_ItemData.AddItem(100);
    const ITEM_INSTANCE& item = m_Items.Put(2, 0, 100);
    ASSERT_EQ(SetItemSlot(m_pSlot, &item), 1);
    // These two bits do not come from the item's requirements. Showing the item again must
    // recompute the unusable bit and leave them alone.
    m_pSlot->AddObjectState(kSlotStateHeld | kSlotStateLocked);
    ASSERT_EQ(SetItemSlot(m_pSlot, &item), 1);
    EXPECT_EQ(m_pSlot->GetObjectState(), kSlotStateHeld | kSlotStateLocked);
    // Only a null slot is a failure. A null item is a valid way to empty the slot, which returns 1
    // and leaves the slot enabled.
    EXPECT_EQ(SetItemSlot(nullptr, &item), 0);
    EXPECT_EQ(SetItemSlot(m_pSlot, nullptr), 1);
    EXPECT_EQ(m_pSlot->GetObject(), nullptr);
    EXPECT_TRUE(m_pSlot->IsEnable());
}

TEST_F(ItemHelpersTest, UpdatingASlotBeyondTheContainerDisablesIt)
{
    m_ItemData.AddItem(100);
    m_Items.Put(2, 0, 100);
    // Three positions exist, 0 to 2, and only 0 is filled. Index 2 is therefore an empty but
    // enabled slot, and 3 is the first index beyond the end.
    m_Items.Resize(2, 3);
    struct Case {
        uint32_t index;
        bool object, enabled;
    } cases[] = {{0, true, true}, {2, false, true}, {3, false, false}, {200, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Filling the slot from position 0 first gives the next call something to undo; otherwise
        // an update that did nothing could pass for an empty position.
        ASSERT_EQ(UpdateItemSlot(m_pSlot, 2, 0), 1);
        // An index beyond the container still returns 1, because the slot was updated, to a
        // disabled one. The return value is 0 only for the null slot below.
        EXPECT_EQ(UpdateItemSlot(m_pSlot, 2, c.index), 1);
        EXPECT_EQ(m_pSlot->GetObject() != nullptr, c.object);
        EXPECT_EQ(m_pSlot->IsEnable(), c.enabled);
    }
    EXPECT_EQ(UpdateItemSlot(nullptr, 2, 0), 0);
}

TEST_F(ItemHelpersTest, EquipmentPositionsAndTheirGroups)
{
    // Positions 9 and 10, 11 to 13, and 16 and 17 form groups; the other listed positions stand
    // alone. The count is the same at every member of a group, but countAt gives it only at the
    // base and 0 elsewhere, so adding countAt over all positions counts each group once.
    struct Case {
        int32_t position, count, base, countAt;
    } cases[] = {{9, 2, 9, 2},    {10, 2, 9, 0},  {11, 3, 11, 3}, {12, 3, 11, 0}, {13, 3, 11, 0},
                 {16, 2, 16, 2},  {17, 2, 16, 0}, {14, 1, 14, 1}, {5, 1, 5, 1},   {0, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(GetEquipSlotCount(c.position), c.count);
        EXPECT_EQ(GetEquipGroupBase(c.position), c.base);
        EXPECT_EQ(GetEquipGroupCountAt(c.position), c.countAt);
    }
    // Each position holds template 1000 + position, so the id of a returned item tells where it
    // was found.
    for (uint32_t position = 0; position < 20; ++position)
        m_Items.Put(1, position, 1000 + position);
    // The kind is first taken back to its group base and n is added to that: kind 13 with n 1
    // gives 11 + 1 = 12. A position that stands alone ignores n, so kind 5 with n 3 still gives 5.
    struct Equipped {
        int32_t kind, n;
        uint32_t position;
    } equipped[] = {{9, 1, 10}, {10, 0, 9}, {11, 2, 13}, {13, 1, 12}, {14, 2, 14}, {16, 1, 17}, {5, 3, 5}};
    for (const Equipped& e : equipped) {
        SCOPED_TRACE(testing::Message() << e.kind << "/" << e.n);
        const ITEM_INSTANCE* item = GetEquippedItem(e.kind, e.n);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->nTemplateId, 1000 + e.position);
    }
    EXPECT_TRUE(IsEquipKindType(1));
    EXPECT_TRUE(IsEquipKindType(3));
    EXPECT_FALSE(IsEquipKindType(4));
    EXPECT_FALSE(IsEquipKindType(0));
}

TEST_F(ItemHelpersTest, TheBagFindsAnItemByItsWholeKey)
{
    m_Items.Put(2, 0, 100, 1, "abc");
    // Position 1 stays empty, so the search has to go on past a gap. "abc" is also the beginning
    // of "abcd", which would expose a comparison by prefix.
    m_Items.Put(2, 2, 101, 1, "abcd");
    m_Items.Put(4, 0, 102, 1, "store");
    EXPECT_EQ(FindBagItemByUid(nullptr), nullptr);
    EXPECT_EQ(FindBagItemByUid(""), nullptr);
    EXPECT_EQ(FindBagItemByUid("ab"), nullptr);
    // The key exists, but in container 4, and the search covers only the bag, container 2.
    EXPECT_EQ(FindBagItemByUid("store"), nullptr);
    ASSERT_NE(FindBagItemByUid("abcd"), nullptr);
    EXPECT_EQ(FindBagItemByUid("abcd")->nTemplateId, 101u);
    ASSERT_NE(FindBagItemByUid("abc"), nullptr);
    EXPECT_EQ(FindBagItemByUid("abc")->nTemplateId, 100u);
}

TEST_F(ItemHelpersTest, ThePasswordLockAndTheStatusRefuseItems)
{
    // A copy, so the flag set below does not reach the item in the container.
    ITEM_INSTANCE item = m_Items.Put(2, 0, 100);
    EXPECT_FALSE(CheckItemNotLocked(nullptr));
    EXPECT_TRUE(CheckItemNotLocked(&item));
    item.dwFlags = CItemDAO::kItemFlagWorthLock;
    EXPECT_FALSE(CheckItemNotLocked(&item));
    // The password lock and the general permission are separate tests: a locked item still passes
    // CanOperateItem, so code that must respect the lock has to call CheckItemNotLocked as well.
    EXPECT_EQ(CanOperateItem(&item), 1);
    ITEM_INSTANCE empty{};
    // A zeroed record names no template and is refused before the status comes into play.
    EXPECT_EQ(CanOperateItem(&empty), 0);
    // The same item passed a moment ago, so the refusal that follows comes from the blocked status
    // alone.
    BlockItemActions();
    EXPECT_EQ(CanOperateItem(&item), 0);
}

TEST_F(ItemHelpersTest, TheItemRequestsFieldByField)
{
    // Held by reference because the lambdas below pass this very item. Its place, 2/5, and its
    // stack of 7 are the numbers that come back in the expected words.
    ITEM_INSTANCE& item = m_Items.Put(2, 5, 100, 7);
    const uint32_t none = uint32_t(-1);
    // The words are the whole request in 32-bit units: message 6, the request number, then the
    // arguments. Anything shorter than a word at the end is described by restBits, and flagBit is
    // its expected value.
    struct Case {
        const char* what;
        std::function<int32_t()> run;
        std::vector<uint32_t> words;
        uint32_t restBits, flagBit;
    } cases[] = {
        {"move", [] { return MoveItem(2, 5, 4, 1, 3); }, {6, 261, 2, 5, 4, 1, 3}, 0, 0},
        {"send move", [] { SendItemMove(4, 1, 2, 9, 2); return 1; }, {6, 261, 4, 1, 2, 9, 2}, 0, 0},
        {"slot item moves the stack", [&item] { return UseSlotItem(&item, 4, 8); }, {6, 261, 2, 5, 4, 8, 7}, 0, 0},
        {"to the trade", [&item] { return MoveItemToTradeSlot(&item, 3); }, {6, 261, 2, 5, 5, 3, 7}, 0, 0},
        {"use", [&item] { return UseItem(&item); }, {6, 262, 2, 5, 0, none}, 0, 0},
        {"use on a target", [] { return SendUseItem(2, 5, 1, 4); }, {6, 262, 2, 5, 1, 4}, 0, 0},
        {"drop", [] { return DropItem(2, 5, 3); }, {6, 263, 2, 5, 3}, 0, 0},
        {"shop with flag", [] { SendShopRequest(1, 2, 5, 3, true); return 1; }, {6, 287, 1, 2, 5, 3}, 1, 1},
        {"shop without", [] { SendShopRequest(2, 4, 6, 1, false); return 1; }, {6, 287, 2, 4, 6, 1}, 1, 0},
        {"repair", [&item] { SendRepairItem(&item, 1); return 1; }, {6, 688, 2, 5, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the previous case's request, so that exactly one request can be demanded below.
        ClearSent();
        EXPECT_EQ(c.run(), 1);
        const auto sent = Requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].words, c.words);
        ASSERT_EQ(sent[0].restBits, c.restBits);
        // The shop flag is a single bit behind six words. The raw message is read again from its
        // start and the words are skipped to reach that bit.
        if (c.restBits) {
            const std::vector<CRecordedMessage> raw = Sent(EMessageRoute::ToServer, 6);
            logintest::CFields read(raw[0]);
            for (size_t i = 0; i < c.words.size(); ++i)
                read.U32();
            EXPECT_EQ(read.Bits(1), c.flagBit);
        }
    }
}

// The functions that return a result test the player's status first, and when it is blocked they
// return 0 and send nothing. SendItemDrop makes no such test, so its callers have to.
TEST_F(ItemHelpersTest, ABlockedStatusSendsNoItemRequest)
{
    const ITEM_INSTANCE& item = m_Items.Put(2, 5, 100, 7);
    BlockItemActions();
    ClearSent();
    EXPECT_EQ(MoveItem(2, 5, 4, 1, 3), 0);
    EXPECT_EQ(UseItem(&item), 0);
    EXPECT_EQ(UseSlotItem(&item, 4, 1), 0);
    EXPECT_EQ(DropItem(2, 5, 1), 0);
    EXPECT_TRUE(Requests().empty());
    // The unchecked senders still go.
    SendItemDrop(2, 5, 1);
    EXPECT_EQ(Requests().size(), 1u);
}

// Equipment 100 of suite 7 with two stones, a star and a magic record; the
// suite's other parts 101 (worn) and 102 (worn, worn out).
class EquipPowerTest : public ItemWindowTest {
protected:
    // The numbers are picked so that each source leaves its own trace in the power. Worn parts go
    // into container 1; the equipment under test is made later by Equipment() and is never worn.
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        ItemTemplate& equip = m_ItemData.AddItem(100);
        equip.fMinPhyAtk = 10;
        equip.fPhyDef = 5;
        equip.fMinMagicAtk = 3;
        equip.fMagicDef = 2;
        equip.fHpLevel = 1.5f;
        equip.iItemFight = 4;
        equip.iSuiteId = 7;
        // A type 9 item is a stone. It adds its ordinary value fields to the equipment, and
        // fReuseE is its share of the fight value.
        ItemTemplate& stoneA = m_ItemData.AddItem(200, 9);
        stoneA.fPhyDef = 3;
        stoneA.fReuseE = 1.5f;
        ItemTemplate& stoneB = m_ItemData.AddItem(201, 9);
        stoneB.fHpLevel = 1;
        stoneB.fReuseE = 2;
        // An attribute record holds pairs of type and value. In these tests type 1 adds to hit
        // points, 11 to physical defence and 19 to fight.
        EquipAttrTemplate& star = m_ItemData.AddAttr(300);
        star.fAttrFight = 0.5f;
        star.iAttrTypeA = 11;
        star.fAttrValA = 4;
        star.iAttrTypeB = 19;
        star.fAttrValB = 1;
        EquipAttrTemplate& magic = m_ItemData.AddAttr(301);
        magic.iAttrTypeA = 1;
        magic.fAttrValA = 2;
        magic.iAttrTypeC = 19;
        magic.fAttrValC = 0.25f;
        // Starts from zero, so that the unused part ids and bonuses are all 0.
        SuiteTemplate& suite = m_ItemData.m_Suites[7] = itemtest::Zeroed<SuiteTemplate>();
        suite.nSuiteId = 7;
        suite.suitePart1Id = 100;
        suite.suitePart2Id = 101;
        suite.suitePart3Id = 102;
        // The suite numbers its bonuses differently from the attribute records: 40 here is asked
        // for as attribute 19, and 0 as attribute 1.
        suite.eType2Parts = 40; // fight
        suite.eVal2Parts = 2;
        suite.eType3Parts = 0; // hit points
        suite.eVal3Parts = 9;
        m_ItemData.AddItem(101);
        // With iFray set, this part can wear out, and its durability of 0 keeps it from counting.
        // Part 101 has no iFray, so durability does not matter for it.
        m_ItemData.AddItem(102).iFray = 1;
        m_Items.Put(1, 3, 101);
        m_Items.Put(1, 4, 102); // durability 0
    }
    // Returns a copy of a bag item with both attribute records, the given number of open holes and
    // the stones. Changes to the result do not reach the container.
    ITEM_INSTANCE Equipment(uint32_t holes, std::initializer_list<uint32_t> stones)
    {
        ITEM_INSTANCE item = m_Items.Put(2, 0, 100);
        item.nMagicAttrId = 301;
        item.nStarAttrId = 300;
        item.nHoles = holes;
        size_t i = 0;
        // The stone ids are consecutive 32-bit words from byte 20 on: the first stone lies at 20
        // and the second at 24.
        for (uint32_t stone : stones)
            itemtest::PutWord(item, 20 + 4 * i++, stone);
        // The rolled values are floats, as the server's record image holds them.
        itemtest::PutWord(item, 96, 0x40000000u);      // hit points level 2.0
        // The words are the bit patterns of floats, and 0x3F800000 is 1.0.
        itemtest::PutWord(item, 100, 0x3F800000u);     // physical attack level 1.0
        // Entry 9 of the values that begin at byte 96, thus byte 132. At 50.0 it would shift every
        // expected power if it were given any weight.
        itemtest::PutWord(item, 96 + 9 * 4, 0x42480000u); // attack speed 50.0: weight 0
        return item;
    }
};

TEST_F(EquipPowerTest, GoldenPowersWithStonesSuiteAndRecords)
{
    // Two stones, suite at 2 parts (102 is worn out):
    //   template rows 10 + (5 + 3 + 4) + 3 + 2 = 27
    //   hit points (2 + 1 stone + 2 magic) x 20 = 100, physical attack 1 x 20
    //   fight (0.5 + 1) x 4 + 0.25 + 1 = 7.25, stones 1.5 + 2, suite 2:
    //   floor(12.75) x 100 = 1200; 27 + 120 + 1200 = 1347.
    // One stone: its fight is not counted and the hit-point stone is gone:
    //   27 + 80 + 20 + floor(7.25 + 2) x 100 = 1027.
    // The third part worn whole: suite at 3 parts gives hit points 9, no
    //   fight: 27 + (5 + 9) x 20 + 20 + floor(10.75) x 100 = 1327.
    struct Case {
        const char* what;
        uint32_t holes;
        std::vector<uint32_t> stones;
        // A durability of 0.25 must count as usable, so the value may not be cut to an integer
        // before it is compared with 0.
        float thirdDurability; // 0: the third part is worn down
        int64_t power;
        float fight;
    } cases[] = {
        {"two stones", 2, {200, 201}, 0, 1347, 10.75f},
        {"one stone", 1, {200, 201}, 0, 1027, 7.25f},
        {"an opened empty hole beside a stone", 2, {200, 0}, 0, 1027 - 0, 7.25f},
        {"three parts", 2, {200, 201}, 5, 1327, 10.75f},
        {"three parts, the third barely worn", 2, {200, 201}, 0.25f, 1327, 10.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Position 4 holds part 102. Its durability is written at byte 80 in every case, because
        // the container keeps its contents from one case to the next.
        ITEM_INSTANCE& worn = m_Items.m_Containers[1][4];
        itemtest::PutFloat(worn, 80, c.thirdDurability);
        // Both stone ids are always written. In the one-stone case only the hole count of 1 keeps
        // the second from being counted.
        ITEM_INSTANCE item = Equipment(c.holes, {c.stones[0], c.stones[1]});
        EXPECT_EQ(GetEquipPower(&item), c.power);
        // The fight value leaves the suite out: 7.25 + 3.5 = 10.75 with two parts and with three.
        // The suite's share joins only in the power, before the rounding down.
        EXPECT_FLOAT_EQ(GetEquipFightValue(&item), c.fight);
    }
}

TEST_F(EquipPowerTest, TheSuiteCountsOnlyOtherWornUsableParts)
{
    // The named item is left out of the count, because the caller adds it itself: 101 counts and
    // 102 is worn out, which gives 1, and with item 100 the suite stands at 2 parts.
    EXPECT_EQ(CountEquippedSuiteParts(7, 100), 1);
    EXPECT_EQ(CountEquippedSuiteParts(7, 101), 0);
    EXPECT_EQ(CountEquippedSuiteParts(8, 100), 0);
    const SuiteTemplate* suite = m_ItemData.GetSuiteTemplate(7);
    // A bonus belongs to exactly one number of parts and the stages do not add up: the fight bonus
    // of 2 at two parts is gone at three. A count or attribute without an entry gives 0.
    struct Case {
        int32_t attribute, parts;
        float bonus;
    } cases[] = {{19, 2, 2}, {19, 3, 0}, {1, 3, 9}, {1, 1, 0}, {19, 1, 0}, {1, 9, 0}, {99, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute << "@" << c.parts);
        EXPECT_EQ(GetSuiteBonus(suite, c.attribute, c.parts), c.bonus);
    }
    EXPECT_EQ(GetSuiteBonus(nullptr, 19, 2), 0.0f);
}

TEST_F(EquipPowerTest, StoneAndRecordBonuses)
{
    // An empty hole, 0, and an id without a template, 999, are both passed over without ending the
    // count.
    const uint32_t stones[] = {200, 0, 201, 999};
    // The stones' fight needs two real stones within the given count: all four entries give 1.5 +
    // 2 = 3.5, but the first two hold only stone 200 and give 0. Other attributes have no such
    // condition, so a single entry already gives its defence of 3.
    struct Case {
        size_t count;
        int32_t attribute;
        float bonus;
    } cases[] = {{4, 11, 3}, {4, 1, 1}, {4, 19, 3.5f}, {2, 19, 0}, {1, 11, 3}, {4, 22, 0}, {0, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << "/" << c.attribute);
        EXPECT_EQ(GetStoneBonus(stones, c.count, c.attribute), c.bonus);
    }
    // A copy, so the third pair added here does not change template 300 for others.
    EquipAttrTemplate record = *m_ItemData.GetEquipAttrTemplate(300);
    record.iAttrTypeC = 11;
    record.fAttrValC = 0.5f;
    // Pairs of the same type are added together: 4 + 0.5 = 4.5.
    EXPECT_EQ(GetAttrRecordBonus(&record, 11), 4.5f);
    EXPECT_EQ(GetAttrRecordBonus(&record, 5), 0.0f);
    EXPECT_EQ(GetAttrRecordBonus(nullptr, 11), 0.0f);
}

TEST_F(EquipPowerTest, ATemplatesPowerTakesItsOwnFieldsAndTheExtraData)
{
    // Without extra data: 20 + 1.5 x 20 + fight 4 plus suite 2: 650.
    EXPECT_EQ(GetTemplateEquipPower(m_ItemData.GetItemTemplate(100), nullptr), 650);
    // Extra data plays the part of an item's own record: holes, stones, star and magic. The
    // template has no rolled values, so its own level of 1.5 is used instead.
    QuestRewardInfo extra = itemtest::Zeroed<QuestRewardInfo>();
    extra.iHoleCount = 2;
    extra.nEmbededJewel1 = 200;
    extra.nEmbededJewel2 = 201;
    extra.nUpgradeId = 300;
    extra.nMagicFormula = 301;
    // 27 + (1.5 + 1 + 2) x 20 + floor(7.25 + 3.5 + 2) x 100 = 1317.
    EXPECT_EQ(GetTemplateEquipPower(m_ItemData.GetItemTemplate(100), &extra), 1317);
    EXPECT_EQ(GetTemplateEquipPower(nullptr, &extra), 0);
    // No template exists for 555, so the power is 0, the same as for a null template.
    ITEM_INSTANCE unknown = m_Items.Put(2, 1, 555);
    EXPECT_EQ(GetEquipPower(&unknown), 0);
}

TEST_F(ItemHelpersTest, GoodsRequirementsAreEachTestedOnce)
{
    m_Renowns.m_Renowns[5] = RenownEntry{5, 10};
    m_ItemData.m_Titles[{3, 2}].nTitleId = 12;
    // Attribute 89 is what a requirement of kind 3 is compared with, and reaching the value
    // exactly is enough.
    SetAttribute(89, 40);
    // The result is the kind of the failed requirement, or 0 when it is met. Kind 1 with an
    // unknown renown fails even for a value of 0. Kind 2 with no matching title, here type 3 level
    // 3, passes, and so does an unknown kind such as 9.
    struct Case {
        GoodsRequirement requirement;
        int32_t result;
    } cases[] = {
        {{1, 5, 10}, 0}, {{1, 5, 11}, 1}, {{1, 6, 0}, 1}, {{2, 3, 2}, 2}, {{2, 3, 3}, 0},
        {{3, 0, 40}, 0}, {{3, 0, 41}, 3}, {{3, 0, 0}, 0}, {{9, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requirement.nKind << "/" << c.requirement.nValue);
        EXPECT_EQ(CheckGoodsRequirement(c.requirement), c.result);
    }
    m_Titles.m_InUse.insert(12);
    // The same requirement gave 2 in the table; the title now in use is all that changed.
    EXPECT_EQ(CheckGoodsRequirement({2, 3, 2}), 0);

    // Only the third requirement of the record fails: the slot goes red.
    m_ItemData.AddItem(100);
    SetItemSlot(m_pSlot, &m_Items.Put(2, 0, 100));
    ShopGoodsEntry goods;
    goods.stConditions[0] = {1, 5, 10};
    goods.stConditions[1] = {3, 0, 40};
    goods.stConditions[2] = {3, 0, 41};
    UpdateSlotRequirementState(m_pSlot, &goods);
    EXPECT_NE(m_pSlot->GetObjectState() & kSlotStateUnusable, 0);
    // The bit is taken off by hand, so the last check shows that an update with every requirement
    // met does not set it again.
    m_pSlot->RemoveObjectState(kSlotStateUnusable);
    goods.stConditions[2].nValueB = 40;
    UpdateSlotRequirementState(m_pSlot, &goods);
    EXPECT_EQ(m_pSlot->GetObjectState() & kSlotStateUnusable, 0);
}

} // namespace
