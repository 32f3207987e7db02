// The client object registry, filled through the Datalayer as the server
// object manager's notifications arrive.
#include "ShellTestSupport.h"

#include "ClientObjectRegistry.h"
#include "PlayerController.h"

namespace {

using shelltest::ClientTest;

// Drives a CClientObjectRegistry with world object messages and checks what it answers. Each test
// gets a fresh registry on top of the base fixture; the helpers make engine objects and send add
// and remove notifications, and the assertions then query the registry by server id, by object
// handle, by flags and by distance. The later tests cover a follow stopped by the server and the
// global pointer and subscriptions when a registry is destroyed.
class ClientObjectRegistryTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the registry is destroyed while the base fixture is still up.
        m_pRegistry.reset();
        ClientTest::TearDown();
    }
    HOBJECT Object(const char* name, LTVector at = LTVector())
    {
        HOBJECT object = m_Engine.CreateTestObject(name);
        m_Engine.GetClient()->SetObjectPos(object, &at);
        return object;
    }
    void Add(uint64_t id, HOBJECT object, uint32_t flags)
    {
        // The fields go out in the order id, object, flags, with these widths; the registry's
        // reader has to take them the same way.
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(object);
            w.WriteBits(flags, 32);
        });
    }
    void Remove(uint64_t id)
    {
        Notify(INLMSG_WORLD_OBJECT_REMOVE, [&](IMessageWriter& w) { w.WriteBits64(id, 64); });
    }

    CClientObjectRegistry& Registry() { return *m_pRegistry; }

    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
};

TEST_F(ClientObjectRegistryTest, TheNotificationsFillAndEmptyIt)
{
    EXPECT_EQ(g_pClientObjectRegistry, m_pRegistry.get());
    HOBJECT first = Object("first"), second = Object("second");
    // Both 32-bit halves are non-zero (7 and 42), so an id cut to its low half would come back as
    // 42 and fail the checks below.
    const uint64_t id = (uint64_t(7) << 32) | 42;
    Add(id, first, CClientObjectRegistry::kNpc);
    Add(id, second, CClientObjectRegistry::kMount); // the first entry stays
    EXPECT_EQ(Registry().GetObject(id), first);
    EXPECT_EQ(Registry().GetServerId(first), id);
    EXPECT_EQ(Registry().GetServerId(second), 0u);
    EXPECT_TRUE(Registry().HasFlags(first, CClientObjectRegistry::kNpc));
    EXPECT_FALSE(Registry().HasFlags(first, CClientObjectRegistry::kMount));
    // An empty mask matches nothing, although a plain "all asked bits are set" test would be true
    // for 0.
    EXPECT_FALSE(Registry().HasFlags(first, 0));
    ASSERT_NE(Registry().FindEntry(id), nullptr);
    EXPECT_EQ(Registry().FindEntry(id)->nFlags, uint32_t(CClientObjectRegistry::kNpc));

    Remove(99); // unknown: nothing changes
    EXPECT_EQ(Registry().GetCount(), 1u);
    // The refused add left no trace of the second object, so it can still be registered under an
    // id of its own.
    Add(43, second, CClientObjectRegistry::kDroppedItem);
    Remove(id);
    EXPECT_EQ(Registry().GetObject(id), nullptr);
    EXPECT_EQ(Registry().GetServerId(second), 43u);

    // A handle whose entry was removed can be registered again under a new id.
    Add(44, first, CClientObjectRegistry::kNpc);
    Notify(INLMSG_WORLD_OBJECT_RESET);
    EXPECT_EQ(Registry().GetCount(), 0u);
    for (uint64_t gone : {uint64_t(43), uint64_t(44)})
        EXPECT_EQ(Registry().GetObject(gone), nullptr);
    // 0 is the answer for an object without an entry; the reset has to clear the lookup by handle
    // as well as the one by id.
    EXPECT_EQ(Registry().GetServerId(first), 0u);
    EXPECT_EQ(Registry().GetServerId(second), 0u);
}

TEST_F(ClientObjectRegistryTest, CollectAndFindNearest)
{
    HOBJECT a = Object("a", LTVector(3, 0, 4));  // 5 away
    HOBJECT b = Object("b", LTVector(0, 5, 0));  // 5 away
    HOBJECT c = Object("c", LTVector(0, 0, 10)); // 10 away
    HOBJECT d = Object("d", LTVector(1, 0, 0));  // near, another kind
    Add(1, a, CClientObjectRegistry::kNpc);
    // Two flags at once: b must still be found when only kNpc is asked for.
    Add(2, b, CClientObjectRegistry::kNpc | CClientObjectRegistry::kMount);
    Add(3, c, CClientObjectRegistry::kNpc);
    Add(4, d, CClientObjectRegistry::kDroppedItem);

    // The stale entry must be dropped: three NPCs give a size of 3, where appending would give 4.
    std::vector<CClientObjectRegistry::Entry> found{{9, nullptr, 9}};
    Registry().CollectByFlags(found, CClientObjectRegistry::kNpc);
    ASSERT_EQ(found.size(), 3u);
    // The equally near objects: the one visited later wins.
    const HOBJECT later = found[0].hObject == a || found[1].hObject == a ? b : a;
    EXPECT_EQ(Registry().FindNearest(LTVector(), CClientObjectRegistry::kNpc, 100.0f), later);
    // d is only 1 away but is no NPC, and the nearest NPCs at 5 lie beyond 4.9.
    EXPECT_EQ(Registry().FindNearest(LTVector(), CClientObjectRegistry::kNpc, 4.9f), nullptr);
    // The range is inclusive: a distance of 0 passes a range of 0.
    EXPECT_EQ(Registry().FindNearest(LTVector(0, 0, 10), CClientObjectRegistry::kNpc, 0.0f), c);
    EXPECT_EQ(Registry().FindNearest(LTVector(), CClientObjectRegistry::kDroppedItem, 100.0f), d);
    Registry().CollectByFlags(found, CClientObjectRegistry::kInteractiveModel);
    EXPECT_TRUE(found.empty());
}

TEST_F(ClientObjectRegistryTest, TheServerStopsTheFollowing)
{
    HOBJECT other = Object("other");
    m_Objects.m_OtherPlayers[77] = CHAR_DATA{};
    CPlayerController* controller = CPlayerController::GetInstance();
    Notify(INLMSG_NULL); // the registry's handlers are active from here
    ASSERT_EQ(controller->StartFollow(77), 1);
    (void)other;
    // Drops whatever was recorded up to here, so the last check sees only what the stop causes:
    // the client sends nothing back.
    m_Engine.ClearRecordedMessages();
    Notify(INLMSG_PLAYER_FOLLOWSTOP);
    EXPECT_EQ(controller->GetFollowTarget(), 0u);
    EXPECT_TRUE(m_Engine.GetRecordedMessages().empty());
}

TEST_F(ClientObjectRegistryTest, ItUnsubscribesWhenItGoes)
{
    auto registry = std::make_unique<CClientObjectRegistry>();
    EXPECT_EQ(g_pClientObjectRegistry, registry.get());
    registry.reset();
    // The pointer becomes null and does not fall back to the fixture's registry, which is still
    // alive and subscribed.
    EXPECT_EQ(g_pClientObjectRegistry, nullptr);
    HOBJECT object = Object("object");
    Add(5, object, CClientObjectRegistry::kNpc); // only the fixture's registry hears it
    EXPECT_EQ(Registry().GetObject(5), object);
}

} // namespace
