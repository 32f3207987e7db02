// The mall purchase, the fitting room and the roulette.
#include "MarketSpecTestSupport.h"

#include "GuiModelSlots.h"
#include "MallFittingSpec.h"
#include "MallMessageProxy.h"
#include "RouletteSpec.h"
#include "TitleRouletteMessages.h"

namespace {

using wire::Builder;

// --- mall purchase ------------------------------------------------------------------------

using MallPurchaseTest = MarketSpecTest;

TEST_F(MallPurchaseTest, ABuySendsTheGoodsAndCountAndAnswersOne)
{
    // The two words of the request travel unchanged and in the same order, goods id first and
    // count second.
    EXPECT_EQ(RequestU32s(INLMSG_C2S_MALL_BUY, {0x1234, 3}), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{113, Builder().u32(0x1234).u32(3)}}));
    // Without a reader nothing is read or sent.
    EXPECT_EQ(g_pMallMessageProxy->OnRequest(INLMSG_C2S_MALL_BUY, nullptr), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(MallPurchaseTest, TheResultNamesTheLowHalfOfTheGoodsId)
{
    // The 64-bit id has 5 in its high half and 7 in its low half, and only the 7 reaches the
    // notice. The text after the value is not passed on either, which is why the reader is at its
    // end after three words.
    ReceiveBytes(1156, Builder().u32(2).u64(0x0000000500000007ull).u32(99).str("unused"));
    Notice::Reader r = OnlyNotice(INLMSG_S2C_GOODS_BUY_RESULT).Payload();
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.U32(), 99u);
    EXPECT_TRUE(r.AtEnd());
    // Cut short before the value: nothing is told.
    ReceiveBytes(1156, Builder().u32(2).u64(7));
    EXPECT_TRUE(TakeNotices().empty());
}

// --- fitting room -------------------------------------------------------------------------

enum : uint32_t {
    // Template ids that the fixture registers. The two display words named here are 251 plus the
    // equip slot: 251 + 0 for the weapon and 251 + 19 = 270 for the fashion.
    kFittingWeapon = 100,  // equip slot 0: word 251
    kFittingFashion = 101, // equip slot 19: word 270
    kFittingRing = 102,    // equip slot 6: no display word
    kFittingTalisman = 200,
    kFittingJudgedTalisman = 201,
    kFittingMount = 300,
    kFittingMountWithoutBuff = 301,
    kFittingPotion = 400,
};

class FittingTest : public MarketSpecTest {
public:
    void SetUp() override
    {
        // The base set-up runs first, because the lines below write into the objects and tables
        // held by the base fixture.
        MarketSpecTest::SetUp();
        m_pObjects->PlayerData().SetWordAt(20, 2); // school
        m_pObjects->PlayerData().SetWordAt(21, 1); // sex
        Equipment(kFittingWeapon, 0);
        Equipment(kFittingFashion, 19);
        Equipment(kFittingRing, 6);
        // Wearable hands back a reference to the template, so whatever a kind needs beyond the
        // common fields is set on the result. This attachment id is what the tests later expect as
        // the ride model.
        Wearable(kFittingTalisman, 11).iAttachId = 777;
        ItemTemplate& judged = Wearable(kFittingJudgedTalisman, 11);
        judged.iAttachId = 778;
        // The fee is what sets this talisman apart from the one above: with it, a fitting answers
        // 1 and leaves the model as it is.
        judged.iJudgeFee = 5;
        // A mount finds its model in three steps: the template names buff 50, the buff names entry
        // 60, and that entry holds model 900. The tests expect 900 at the end.
        Wearable(kFittingMount, 29).iSpellObtain = 50;
        m_Tables.Buff(50).iModelId = 60;
        m_Tables.Present(60).nModelId = 900;
        // No buff 51 is registered, so the chain breaks at its first step.
        Wearable(kFittingMountWithoutBuff, 29).iSpellObtain = 51;
        Wearable(kFittingPotion, 5);
    }

    // Registers a template that everybody may wear, race 1 and sex 3 being the values that accept
    // all players. Tests of a requirement overwrite these two fields afterwards.
    ItemTemplate& Wearable(uint32_t id, uint32_t type)
    {
        ItemTemplate& item = m_Tables.ItemOfType(id, type);
        item.iReqRace = 1;
        item.iReqSex = 3;
        return item;
    }
    void Equipment(uint32_t id, int32_t slot) { Wearable(id, 1).iEquipSlot = slot; }
    CMallFittingSpec& Fitting() { return *g_pMallFittingSpec; }
    // Needs at least one update, as back() on an empty container is undefined. The reference
    // points into the newest record, so take a copy to compare across another fitting.
    const CHAR_DATA& LastShown() { return m_Calls.m_Updates.back().record; }
};

TEST_F(FittingTest, TheFirstFittingMakesTheModelOfSlotThreeAndShowsItWithFlagsZero)
{
    EXPECT_EQ(Fitting().TryOn(kFittingWeapon), 2);
    ASSERT_EQ(m_Calls.m_Creations.size(), 1u);
    EXPECT_EQ(m_Calls.m_Creations[0].id, GetGuiModelId(3));
    EXPECT_EQ(m_Calls.m_Creations[0].ownerId, uint64_t(kPlayerId));
    EXPECT_EQ(m_Calls.m_Creations[0].slot, 3);
    EXPECT_EQ(m_Calls.m_Creations[0].viewMode, 4);
    // The model's own copy carries the GUI-model flag.
    EXPECT_EQ(m_Calls.m_Shown.GetWordAt(277), 1u);
    EXPECT_EQ(m_pObjects->PlayerData().GetWordAt(277), 0u);

    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_S2C_GUI_FITTINGVIEW});
    EXPECT_EQ(notices[0].nFlags, 0u);

    // The next fitting reuses the model.
    EXPECT_EQ(Fitting().TryOn(kFittingFashion), 1);
    EXPECT_EQ(m_Calls.m_Creations.size(), 1u);
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(FittingTest, TheFittingViewNamesTheModelsEngineObject)
{
    // The handle must be in place before the fitting, since the first TryOn makes the model and
    // sends the notice that names it.
    m_Calls.m_Model.m_hHandle = m_Engine.CreateTestObject("fitting model");
    Fitting().TryOn(kFittingWeapon);
    Notice::Reader r = OnlyNotice(INLMSG_S2C_GUI_FITTINGVIEW).Payload();
    EXPECT_EQ(r.U32(), m_Engine.GetObjectId(m_Calls.m_Model.m_hHandle));
    // Without this check two zeros would also match above, and the test would pass with no engine
    // object at all.
    EXPECT_NE(m_Engine.GetObjectId(m_Calls.m_Model.m_hHandle), 0u);
}

// Each case from a fresh fitting room: the items tried in turn, the results,
// the ride models set and the looping switches.
struct FittingCase {
    // In these cases a result of 2 means the model was switched, 1 that it was not, and 0 that the
    // item was refused. Each 2 comes with one entry in rides and one in loops, and updates counts
    // the equipment pieces put on.
    const char* name;
    std::vector<uint32_t> items;
    std::vector<int> results;
    std::vector<uint32_t> rides;
    std::vector<bool> loops;
    size_t updates;
};

TEST_F(FittingTest, EachKindSwitchesTheModelOnlyWhenTheKindChanges)
{
    // For example, a mount and then a weapon give 2 and 2: the ride becomes 900 and goes back to
    // 0, and only the weapon updates the record. Only the talisman's attachment switches looping
    // off.
    const FittingCase cases[] = {
        {"two pieces of equipment", {kFittingWeapon, kFittingFashion}, {2, 1}, {0}, {true}, 2},
        {"equipment after a mount", {kFittingMount, kFittingWeapon}, {2, 2}, {900, 0}, {true, true}, 1},
        {"a talisman's attachment", {kFittingWeapon, kFittingTalisman}, {2, 2}, {0, 777}, {true, false}, 1},
        {"an appraised talisman changes nothing", {kFittingWeapon, kFittingJudgedTalisman}, {2, 1}, {0}, {true}, 1},
        {"a mount without its buff", {kFittingWeapon, kFittingMountWithoutBuff, kFittingWeapon}, {2, 1, 1}, {0}, {true}, 2},
        {"another item type", {kFittingPotion, kFittingWeapon}, {1, 2}, {0}, {true}, 1},
        {"an unknown template", {999, kFittingWeapon}, {0, 2}, {0}, {true}, 1},
        {"equip slot 6 still dresses the model", {kFittingRing}, {2}, {0}, {true}, 1},
    };
    for (const FittingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fitting().Reset();
        // The records are emptied after the reset, so that calls made by the reset itself cannot
        // count towards the case.
        m_Calls.Forget();
        std::vector<int> results;
        for (uint32_t item : c.items)
            results.push_back(Fitting().TryOn(item));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(m_Calls.m_Rides, c.rides);
        EXPECT_EQ(m_Calls.m_Loops, c.loops);
        EXPECT_EQ(m_Calls.m_Updates.size(), c.updates);
    }
}

TEST_F(FittingTest, EquipmentSetsTheDisplayWordOfItsSlotOnTheModelsCopy)
{
    Fitting().TryOn(kFittingWeapon);
    Fitting().TryOn(kFittingFashion);
    // The second fitting keeps the first one's word: weapon and fashion are both on the model's
    // copy, so pieces in different slots add up.
    EXPECT_EQ(LastShown().GetWordAt(251), kFittingWeapon);
    EXPECT_EQ(LastShown().GetWordAt(270), kFittingFashion);
    EXPECT_EQ(LastShown().GetWordAt(277), 1u);
    EXPECT_EQ(m_Calls.m_Updates.back().ownerId, uint64_t(kPlayerId));
    // Slot 6 has no display word: the record goes to the model unchanged.
    const CHAR_DATA before = LastShown();
    Fitting().TryOn(kFittingRing);
    EXPECT_EQ(std::memcmp(&before, &LastShown(), sizeof before), 0);
    EXPECT_EQ(m_Calls.m_Updates.size(), 3u);
    // The player himself is never touched.
    EXPECT_EQ(m_pObjects->PlayerData().GetWordAt(251), 0u);
}

TEST_F(FittingTest, SchoolAndSexRequirementsRefuseWithTheirMessages)
{
    const struct {
        int32_t reqRace;
        int32_t reqSex;
        uint32_t school;
        uint32_t sex;
        int result;
        std::vector<uint32_t> codes;
    } rows[] = {
        {1, 3, 7, 2, 2, {}},          // 1 and 3 accept everybody
        {1 << 2, 3, 2, 1, 2, {}},     // the school's bit
        {1 << 3, 3, 2, 1, 0, {112}},  // another school's bit
        {1 << 1, 3, 33, 1, 2, {}},    // the school counts modulo 32
        {1, 1, 2, 1, 2, {}},          // the same sex
        {1, 2, 2, 1, 0, {165}},       // the other sex
        {1 << 3, 2, 2, 1, 0, {112}},  // the school is asked first
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.reqRace << " " << row.reqSex << " " << row.school);
        Fitting().Reset();
        m_Calls.Forget();
        // The message codes build up from row to row, so without this a refusal would still be
        // listed in the rows after it.
        m_Texts.m_Codes.clear();
        m_pObjects->PlayerData().SetWordAt(20, row.school);
        m_pObjects->PlayerData().SetWordAt(21, row.sex);
        ItemTemplate& item = Wearable(kFittingWeapon, 1);
        item.iReqRace = row.reqRace;
        item.iReqSex = row.reqSex;
        EXPECT_EQ(Fitting().TryOn(kFittingWeapon), row.result);
        EXPECT_EQ(m_Texts.m_Codes, row.codes);
        EXPECT_EQ(m_Calls.m_Updates.size(), row.result ? 1u : 0u);
    }
}

TEST_F(FittingTest, WithoutPlayerDataOrModelNothingIsFitted)
{
    m_Calls.m_bCanCreate = false;
    EXPECT_EQ(Fitting().TryOn(kFittingWeapon), 0);
    // A failed creation must leave no model id behind, and the view notice is held back as well.
    EXPECT_EQ(Fitting().GetModelId(), 0u);
    EXPECT_TRUE(TakeNotices().empty());

    m_Calls.m_bCanCreate = true;
    m_pObjects->m_pPlayerData.reset();
    EXPECT_EQ(Fitting().TryOn(kFittingWeapon), 0);
    // Two refused fittings leave a single creation on record.
    EXPECT_TRUE(m_Calls.m_Creations.size() == 1u);
}

TEST_F(FittingTest, RemovingTheFitEffectClearsTheRideModel)
{
    // Before any fitting: 1 and nothing done.
    EXPECT_EQ(Request(INLMSG_REMOVE_MALL_FIT_FX), 1);
    EXPECT_TRUE(m_Calls.m_Rides.empty());

    Fitting().TryOn(kFittingMount);
    EXPECT_EQ(Request(INLMSG_REMOVE_MALL_FIT_FX), 1);
    // Removing the effect sets the ride model to 0 after the mount's 900. The request stays within
    // the client: no payload is sent for it.
    EXPECT_EQ(m_Calls.m_Rides, (std::vector<uint32_t>{900, 0}));
    // The model went away: 0.
    m_Calls.m_bExists = false;
    EXPECT_EQ(Request(INLMSG_REMOVE_MALL_FIT_FX), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(FittingTest, ResettingTheFittingDressesTheModelAsThePlayerIs)
{
    EXPECT_EQ(Fitting().ResetFitting(), 0);
    Fitting().TryOn(kFittingWeapon);
    EXPECT_EQ(Fitting().ResetFitting(), 1);
    // Word 251 is back to the player's own 0 while 277 is still 1, so the model again shows the
    // player's record, with the GUI flag set on it.
    EXPECT_EQ(LastShown().GetWordAt(251), 0u);
    EXPECT_EQ(LastShown().GetWordAt(277), 1u);
    m_Calls.m_bExists = false;
    EXPECT_EQ(Fitting().ResetFitting(), 0);
}

TEST_F(FittingTest, AResetForgetsTheModelAndTheNextFittingReusesItsSlot)
{
    Fitting().TryOn(kFittingMount);
    Fitting().Reset();
    EXPECT_EQ(Fitting().GetModelId(), 0u);
    // The last fitting was a mount, but a reset puts the kind back to equipment. The weapon still
    // answers 2 below, because the first dressing of a new model counts as a switch even when the
    // kind is the same.
    EXPECT_EQ(Fitting().GetLastFitting(), CMallFittingSpec::kFitEquipment);
    EXPECT_EQ(Fitting().TryOn(kFittingWeapon), 2);
    ASSERT_EQ(m_Calls.m_Creations.size(), 2u);
    EXPECT_EQ(m_Calls.m_Creations[1].id, m_Calls.m_Creations[0].id);
}

// --- roulette -------------------------------------------------------------------------------

using RouletteTest = MarketSpecTest;

TEST_F(RouletteTest, RequestsBecomeTheirMessages)
{
    const struct {
        uint32_t event;
        std::vector<Field> fields;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_ROULETTE_START, {}, 132, {}},
        {INLMSG_ROULETTE_STOP, {}, 133, {}},
        // The 8-bit choice goes out widened to 32 bits.
        {INLMSG_ROULETTE_TAKE, {{8, 200}}, 134, Builder().u32(200)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
}

TEST_F(RouletteTest, TheDestinationRidesInsideTheItemUse)
{
    EXPECT_EQ(RequestU32s(INLMSG_ROULETTE_DEST_PACK_REQUEST, {3, 7}), 1);
    // Container, slot, 0, 0, no target; then the inner message as built,
    // never framed: its header (size = its buffer's first capacity, 128; id
    // 179; slot 0; time 0) and the container.
    const Bytes expected = Builder().u8(3).u8(7).u8(0).u8(0).u64(0).u16(128).u16(179).u32(0).u64(0).u32(3);
    EXPECT_EQ(TakePayloads(), (Payloads{{115, expected}}));
    // A closed game connection sends nothing and answers 0.
    m_pDispatcher->DisconnectGame();
    TakeSent(); // the close command
    EXPECT_EQ(RequestU32s(INLMSG_ROULETTE_DEST_PACK_REQUEST, {3, 7}), 0);
    EXPECT_EQ(Request(INLMSG_ROULETTE_START), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(RouletteTest, ANewListReplacesThePrizes)
{
    // The braces zero all the fields that are not set below, so the items sent hold no undefined
    // values.
    ItemEntry a{}, b{}, c{};
    a.nTemplateId = 11;
    b.nTemplateId = 12;
    c.nTemplateId = 13;
    c.nStackCount = 4;
    Receive(NotifyRouletteItemList::kId, 0, uint32_t(0), std::vector<ItemEntry>{a, b});
    ASSERT_EQ(g_pRouletteSpec->GetPrizeItems().size(), 2u);
    EXPECT_EQ(g_pRouletteSpec->GetPrizeItems()[1].nTemplateId, 12u);
    Notice notice = OnlyNotice(INLMSG_ROULETTE_ITEM_LIST);
    // The notice carries no data; the prizes themselves are read through GetPrizeItems().
    EXPECT_TRUE(notice.Payload().AtEnd());

    Receive(NotifyRouletteItemList::kId, 0, uint32_t(0), std::vector<ItemEntry>{c});
    ASSERT_EQ(g_pRouletteSpec->GetPrizeItems().size(), 1u);
    EXPECT_EQ(g_pRouletteSpec->GetPrizeItems()[0].nTemplateId, 13u);
    EXPECT_EQ(g_pRouletteSpec->GetPrizeItems()[0].nStackCount, 4u);
    // The prizes survive a reset; a list cut short is dropped whole.
    g_pRouletteSpec->Reset();
    // Two items are announced but the bytes end within the first, after its id 14. The list
    // already held is kept, where taking the message in part would have changed it.
    ReceiveBytes(NotifyRouletteItemList::kId, Builder().u32(0).u16(2).u32(14));
    EXPECT_EQ(g_pRouletteSpec->GetPrizeItems().size(), 1u);
}

TEST_F(RouletteTest, PrizeAndOpenCountArePassedOn)
{
    ReceiveBytes(NotifyRoulettePrize::kId, Builder().u32(5));
    EXPECT_EQ(OnlyNotice(INLMSG_ROULETTE_PRIZE).Payload().U32(), 5u);
    ReceiveBytes(NotifyRouletteOpenNum::kId, Builder().u32(3));
    EXPECT_EQ(OnlyNotice(INLMSG_ROULETTE_OPEN_NUM).Payload().U32(), 3u);
    // Two bytes arrive where a 32-bit prize is expected, so the message is dropped and no notice
    // goes out.
    ReceiveBytes(NotifyRoulettePrize::kId, Builder().u16(5));
    EXPECT_TRUE(TakeNotices().empty());
}

} // namespace
