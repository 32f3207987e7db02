// The partner refine spec: furnace states and their timers, products and
// gains, and its requests.
#include "CharacterSpecTestSupport.h"

#include "../net/CatalogueTestSupport.h"
#include "DAORefine.h"
#include "GuildRefineMessages.h"
#include "PartnerRefineMessages.h"
#include "ServerClock.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// Differs from the furnace keys used below, so that mixing up owner and key would show.
constexpr uint32_t kOwner = 31;

// Fills the entry by index: the key goes to 1, the fifth value to 4, the state to 5 and the
// remaining seconds to 7. The other places get fixed numbers that the field table in the first
// test looks for.
RefineFurnaceEntry Furnace(uint32_t key, uint32_t state, uint32_t remaining, uint32_t fifth = 0)
{
    RefineFurnaceEntry furnace;
    furnace.dwValues = {kOwner, key, 3, 4, fifth, state, 7, remaining, 0x3, 10};
    furnace.dwArray[0] = 11;
    return furnace;
}

// The third argument fills index 2, and one more than it fills index 3, so 40 gives 40 and 41.
// Product ids go into the first of the three lists, and those past the sixth are ignored. An empty
// vector gives the all-zero product that stands for an emptied furnace.
RefineProductEntry Product(uint32_t key, std::vector<uint32_t> products, uint32_t third = 0)
{
    RefineProductEntry product;
    product.dwValues = {1, key, third, third + 1, 5};
    for (size_t i = 0; i < products.size() && i < 6; ++i)
        product.stLists[0].dwValues[i] = products[i];
    return product;
}

class RefineSpecTest : public CharacterSpecTest {
public:
    CDAORefine& Refine() { return *g_pDaoFellowRefine; }
    // A message that waited 'waitedMs' in the queue.
    template <class... F>
    void ReceiveAged(uint64_t waitedMs, uint16_t id, const F&... fields)
    {
        CPacketBuffer* buffer = MakeMessage(id, 0, fields...);
        // Backdates the send time in the header before delivery. The receiver takes the delay from
        // the difference to its own clock, so 2500 here looks like a message that waited 2.5
        // seconds.
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs() - waitedMs);
        Deliver(buffer);
    }
    void Furnaces(uint64_t waitedMs, std::vector<RefineFurnaceEntry> furnaces)
    {
        ReceiveAged(waitedMs, RefineFurnaceNotify::kId, kOwner, furnaces);
    }
    // The four values travel in the order key, state, flags, remaining seconds.
    void StateUpdate(uint64_t waitedMs, uint32_t key, uint32_t state, uint32_t flags, uint32_t remaining)
    {
        ReceiveAged(waitedMs, RefineStateUpdate::kId, kOwner, IntQuad{key, state, flags, remaining});
    }
    void Products(std::vector<RefineProductEntry> products)
    {
        Receive(RefineProductNotify::kId, 0, kOwner, products);
    }
    uint32_t StateOf(uint32_t key)
    {
        CRefineState* state = Refine().FindRefineState(kOwner, key);
        // No test uses 99 as a state, so a missing entry fails the comparison instead of following
        // a null pointer.
        return state ? state->GetState() : 99;
    }
    // Reads to the end of the notice, so comparing the result also catches extra or missing words.
    std::vector<uint32_t> Payload(const Notice& notice)
    {
        std::vector<uint32_t> words;
        auto payload = notice.Payload();
        while (!payload.AtEnd())
            words.push_back(payload.U32());
        return words;
    }
};

TEST_F(RefineSpecTest, FurnaceTimesLoseTheQueueDelay)
{
    // The delay is cut to whole seconds: 2500 ms takes off 2, which leaves 98 of 100 and 48 of 50.
    // Rounding up would give 97 and 47.
    Furnaces(2500, {Furnace(1, 1, 100, 55), Furnace(2, 2, 50)});
    std::vector<CRefineState>* states = Refine().GetRefineState(kOwner);
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->size(), 2u);
    // Every word of the server's entry lands in its named field.
    const CRefineState& first = (*states)[0];
    const struct {
        const char* field;
        uint32_t value;
        uint32_t expected;
    } cases[] = {
        {"nCharId", first.nCharId, kOwner},
        {"nFurnaceKey", first.nFurnaceKey, 1},
        {"nItemTemplateId", first.nItemTemplateId, 3},
        {"dwUnplaced3", first.dwUnplaced3, 4},
        {"dwUnplaced4: the fifth value is not kept", first.dwUnplaced4, 0},
        {"nState", first.nState, 1},
        {"dwUnplaced6", first.dwUnplaced6, 7},
        {"nRemainingSeconds: 2.5 s waiting is 2 s less", first.nRemainingSeconds, 98},
        {"nFlags", first.nFlags, 0x3},
        {"dwUnplaced9", first.dwUnplaced9, 10},
        {"dwList[0]", first.dwList[0], 11},
        {"dwList[1]", first.dwList[1], 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    // The stamp is the time of arrival, from which the countdown starts. The queue delay is
    // already taken off the seconds, so it must not go into the stamp as well.
    EXPECT_EQ(first.nTick, timeGetTime());
    EXPECT_EQ((*states)[1].nRemainingSeconds, 48u);

    // A second notice refreshes the known furnace in place.
    Furnaces(0, {Furnace(2, 3, 70)});
    // The pointer from the first lookup is used again on purpose: the owner's list stays the same
    // object, and furnace 2 keeps its place at index 1.
    ASSERT_EQ(states->size(), 2u);
    EXPECT_EQ(StateOf(2), 3u);
    EXPECT_EQ((*states)[1].nRemainingSeconds, 70u);
    // One notice per message and not per furnace: the first message brought two furnaces. The
    // notice names just the owner, so listeners look up the states themselves.
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>(2, INLMSG_S2C_REFINE_FURNACE_NOTIFY));
    EXPECT_EQ(Payload(Notices()[0]), std::vector<uint32_t>{kOwner});
}

TEST_F(RefineSpecTest, RemainingTimeCountsDownFromTheStamp)
{
    Furnaces(0, {Furnace(1, 1, 10)});
    CRefineState* state = Refine().FindRefineState(kOwner, 1);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->IsRefining());
    EXPECT_EQ(state->GetRemainingSeconds(), 10);
    KyvClockAdvance(3500);
    // The division comes last: 10 s less 3.5 s is 6.5 s, cut to 6. Taking off whole elapsed
    // seconds would give 7. After 11.5 s in all, -1.5 s is cut towards zero and gives -1, so the
    // result has to stay signed.
    EXPECT_EQ(state->GetRemainingSeconds(), 6);
    KyvClockAdvance(8000);
    EXPECT_EQ(state->GetRemainingSeconds(), -1) << "negative once the phase is over";
    // The state alone decides: the time is already over here, and setting the field directly is
    // enough to change the answer.
    for (uint32_t s : {0u, 4u, 5u}) {
        state->nState = s;
        EXPECT_FALSE(state->IsRefining()) << s;
    }
}

TEST_F(RefineSpecTest, StateUpdatesSetOrCreateEntries)
{
    // The message brings 30 seconds, but an entry made by an update does not take them; a later
    // update for the same furnace does.
    StateUpdate(0, 4, 2, 0x1, 30);
    CRefineState* created = Refine().FindRefineState(kOwner, 4);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetState(), 2u);
    EXPECT_EQ(created->GetFlags(), 1u);
    EXPECT_EQ(created->nRemainingSeconds, 0u) << "a new entry has no time";
    EXPECT_EQ(created->GetCharId(), kOwner);

    // Moves the clock on, so that the new stamp differs from the one set at creation. Without this
    // step the check for restamping could not fail.
    KyvClockAdvance(1000);
    StateUpdate(1200, 4, 3, 0x2, 30);
    EXPECT_EQ(created->GetState(), 3u);
    EXPECT_EQ(created->GetFlags(), 2u);
    // 1200 ms in the queue count as one whole second, so 30 becomes 29.
    EXPECT_EQ(created->nRemainingSeconds, 29u);
    EXPECT_EQ(created->nTick, timeGetTime()) << "restamped";
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>(2, INLMSG_S2C_REFINE_FURNACE_NOTIFY));
}

TEST_F(RefineSpecTest, EmptyingAFurnaceDropsItsProduct)
{
    Products({Product(6, {9}), Product(7, {8})});
    ASSERT_NE(Refine().FindRefineProduct(kOwner, 6), nullptr);
    // Product messages make state entries too, so these are dropped first. The update to state 5
    // then has to create its entry and remove the product in the same call.
    Refine().RemoveRefineStates(kOwner);
    StateUpdate(0, 6, 5, 0, 0);
    EXPECT_EQ(Refine().FindRefineProduct(kOwner, 6), nullptr);
    EXPECT_NE(Refine().FindRefineProduct(kOwner, 7), nullptr);
    EXPECT_EQ(StateOf(6), 5u) << "and a state entry is made";
}

// A furnace's products as the server sends them, every value its own, read
// back through the product's names.
TEST_F(RefineSpecTest, ProductReadsEveryFieldByName)
{
    RefineProductEntry entry;
    entry.dwValues = {0xB0, 9, 12, 600, 0xB4};
    for (uint32_t i = 0; i < 6; ++i) {
        entry.stLists[0].dwValues[i] = 10 + i;
        entry.stLists[1].dwValues[i] = 20 + i;
        entry.stLists[2].dwValues[i] = 30 + i;
    }
    // This byte reads back as byGained, the mark that makes HasRefineProduct pass over a product.
    entry.byValue = 1;
    Products({entry});
    const RefineProduct* product = Refine().FindRefineProduct(kOwner, 9);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->dwUnplaced0, 0xB0u);
    EXPECT_EQ(product->nFurnaceKey, 9u);
    EXPECT_EQ(product->nRefineId, 12u);
    EXPECT_EQ(product->nItemTemplateId, 600u);
    EXPECT_EQ(product->dwUnplaced4, 0xB4u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(product->dwProducts[i], 10 + i);
        EXPECT_EQ(product->dwGained[i], 20 + i);
        EXPECT_EQ(product->dwThird[i], 30 + i);
    }
    EXPECT_EQ(product->byGained, 1);
}

TEST_F(RefineSpecTest, ProductsFinishOrEmptyTheirFurnaces)
{
    Furnaces(0, {Furnace(1, 3, 10)});
    // One id anywhere in the list is enough to finish a furnace: product 1 has its only id in
    // third place. Furnace 1 goes from state 3 to 4, while furnace 2 has no state entry yet and
    // gets one in state 4, filled from the product.
    Products({Product(1, {0, 0, 5}), Product(2, {7}, 40)});
    EXPECT_EQ(StateOf(1), 4u);
    EXPECT_EQ(StateOf(2), 4u);
    CRefineState* made = Refine().FindRefineState(kOwner, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->nItemTemplateId, 40u) << "the product's third value";
    EXPECT_EQ(made->dwUnplaced3, 41u) << "the product's fourth value";
    ASSERT_NE(Refine().GetRefineProducts(kOwner), nullptr);
    EXPECT_EQ(Refine().GetRefineProducts(kOwner)->size(), 2u);

    Products({Product(1, {6})});
    EXPECT_EQ(Refine().GetRefineProducts(kOwner)->size(), 2u) << "overwritten in place";
    EXPECT_EQ(Refine().FindRefineProduct(kOwner, 1)->dwProducts[0], 6u);

    // An all-zero product means an emptied furnace. For key 1 the stored product is removed, for
    // key 3 there is none to remove and none is added, and both furnaces end in state 5. That
    // leaves product 2 alone in the list.
    Products({Product(1, {}), Product(3, {})});
    EXPECT_EQ(StateOf(1), 5u);
    EXPECT_EQ(StateOf(3), 5u) << "an all-zero product without an entry changes only the state";
    ASSERT_EQ(Refine().GetRefineProducts(kOwner)->size(), 1u);
    EXPECT_EQ(Refine().GetRefineProducts(kOwner)->at(0).GetFurnaceKey(), 2u);
    // Furnaces 1 and 3 count, while furnace 2 is still in state 4. An owner without entries gives
    // 0.
    EXPECT_EQ(Refine().CountRefineStates(kOwner, 5), 2);
    EXPECT_EQ(Refine().CountRefineStates(kOwner + 1, 5), 0);
    const std::vector<uint32_t> events = NoticeEvents();
    EXPECT_EQ(events.back(), uint32_t(INLMSG_S2C_REFINE_PRODUCT_NOTIFY));
}

// HasRefineProduct looks for a product that has something in its gained list and is not yet marked
// as gained. Product 1 fails the first condition; product 2 meets both until the gain message
// marks it.
TEST_F(RefineSpecTest, GainsMarkProductsAsGained)
{
    Products({Product(1, {9})});
    EXPECT_FALSE(Refine().HasRefineProduct(kOwner)) << "nothing gained yet";
    RefineProductEntry withGain = Product(2, {9});
    withGain.stLists[1].dwValues[0] = 4;
    Products({withGain});
    EXPECT_TRUE(Refine().HasRefineProduct(kOwner));

    ClearNotices();
    RefineProductGainEntry gain;
    gain.nValue2 = 2;
    gain.stList.dwValues[5] = 12;
    // Names a furnace without a product: the entry is passed over and creates nothing, while the
    // other entry of the same message still takes effect.
    RefineProductGainEntry missing;
    missing.nValue2 = 8;
    Receive(RefineProductGainNotify::kId, 0, kOwner, uint32_t(0), std::vector<RefineProductGainEntry>{gain, missing});
    RefineProduct* product = Refine().FindRefineProduct(kOwner, 2);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->byGained, 1);
    // The 4 from before is gone: the message replaces the whole gained list and does not merge
    // into it.
    EXPECT_EQ(product->dwGained[0], 0u);
    EXPECT_EQ(product->dwGained[5], 12u);
    EXPECT_FALSE(Refine().HasRefineProduct(kOwner)) << "a product marked gained does not count";
    EXPECT_EQ(Refine().FindRefineProduct(kOwner, 8), nullptr);
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_S2C_REFINE_FURNACE_NOTIFY});
}

TEST_F(RefineSpecTest, ASpeedUpShortensTheFurnaceTime)
{
    Furnaces(0, {Furnace(1, 1, 100)});
    ClearNotices();
    // The rows share one furnace, so the effects would add up. The first takes 30 off 100; the
    // others, with a result other than 0 or with another operation, must leave 70 and raise no
    // notice. Had either counted, 40 would be left.
    const struct {
        uint32_t operation, result, seconds, after;
        bool notice;
    } cases[] = {
        {5, 0, 30, 70, true},
        {5, 1, 30, 70, false},
        {4, 0, 30, 70, false},
    };
    for (const auto& c : cases) {
        ClearNotices();
        Receive(RefineOperateResponse::kId, 0, kOwner, uint32_t(1), c.operation, c.result, c.seconds);
        EXPECT_EQ(Refine().FindRefineState(kOwner, 1)->nRemainingSeconds, c.after);
        EXPECT_EQ(NoticeEvents().size(), c.notice ? 1u : 0u);
    }
}

TEST_F(RefineSpecTest, RequestsRewardsAndReset)
{
    EXPECT_EQ(Request(INLMSG_C2S_REFINE_OPERATE_REQUEST,
                      [](IMessageWriter& w) {
                          for (uint32_t v : {31u, 2u, 5u, 9u})
                              w.WriteBits(v, 32);
                      }),
              1);
    EXPECT_EQ(Request(INLMSG_C2S_FRIEND_VISIT_REQUEST, [](IMessageWriter& w) { w.WriteBits(77, 32); }), 1);
    // The operate request takes four values but sends five words, the last of them 0. The visit
    // request sends its one value unchanged.
    EXPECT_EQ(TakePayloads(), (Payloads{{209, Builder().u32(31).u32(2).u32(5).u32(9).u32(0)},
                                        {213, Builder().u32(77)}}));
    Receive(NotifyOperateFurnaceReward::kId, 0, uint32_t(1), uint32_t(2), uint32_t(3));
    // The reward is passed on as three words. It is the first notice of this test, so the two
    // requests before it raised none.
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].nEvent, uint32_t(INLMSG_REFINE_EXP_NTFY));
    EXPECT_EQ(Payload(Notices()[0]), (std::vector<uint32_t>{1, 2, 3}));

    // Gives the owner both a state and a product, so that the null results below prove the release
    // dropped them. The lookups then return null, not an empty list.
    Furnaces(0, {Furnace(1, 1, 100)});
    Products({Product(1, {9})});
    ReleaseAllDataObjects();
    EXPECT_EQ(Refine().GetRefineState(kOwner), nullptr);
    EXPECT_EQ(Refine().GetRefineProducts(kOwner), nullptr);
}

} // namespace
