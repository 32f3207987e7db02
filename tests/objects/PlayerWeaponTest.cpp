// The weapon holder: parts queued, hung one per update, moved between hand
// and sheath sockets, replaced and removed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComponentTestSupport.h"
#include "PlayerWeapon.h"

namespace {

constexpr uint32_t kCharId = 501;

// The ids are plain lookup keys. The slot and hand type in these comments come from the AddWeapon
// calls in SetUp, so the two must change together.
enum : uint32_t {
    kBackSword = 2001,  // slot 3 (back), one hand
    kTwinBlades = 2002, // slot 2, hand type 2, two parts
    kStaff = 2003,      // slot 3, hand type 0
    kOddHand = 2004,    // slot 3, hand type 5
    kBadSlot = 2005,    // slot 9, one hand
    kGlowBow = 2006,    // slot 4 (back2), hand type 4, an effect on the part
};

} // namespace

// Every test starts with a fresh player on a model with all six sockets and an attached holder
// with no weapon set. Tests then drive the holder by hand: SetWeapon queues parts, Update hangs
// them, SetDrawn moves them.
class PlayerWeaponTest : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        AddWeapon(kBackSword, 3, 1, {6101});
        AddWeapon(kTwinBlades, 2, 2, {6201, 6202});
        AddWeapon(kStaff, 3, 0, {6301});
        AddWeapon(kOddHand, 3, 5, {6401});
        AddWeapon(kBadSlot, 9, 1, {6501});
        AddWeapon(kGlowBow, 4, 4, {6601, 6602});
        // The second argument is the part type. A lone part of type 13 shows up in RHand, which
        // leaves LHand to the type 12 blade of the twin pair.
        m_Parts.AddComponent(6101, 13, "sword.ltb");
        m_Parts.AddComponent(6201, 13, "blade_r.ltb");
        m_Parts.AddComponent(6202, 12, "blade_l.ltb");
        m_Parts.AddComponent(6301, 13, "staff.ltb");
        m_Parts.AddComponent(6401, 13, "odd.ltb");
        m_Parts.AddComponent(6501, 13, "bad.ltb");
        // AddComponent returns the stored record, so the effect name can be written straight into
        // it; the effects test expects the same string on the hung bow.
        std::strcpy(m_Parts.AddComponent(6601, 13, "bow.ltb").szRegionTex2, "fx_bow");
        m_Parts.AddComponent(6602, 5, "look.ltb"); // a look type: recorded, never hung

        // The list must cover every socket that Holding asks about. A model lacking one can make a
        // part fail to hang, as the last test shows.
        RegisterModel("Models\\Hero.ltb", {}, {"LHand", "RHand", "leftupperarm", "rightupperarm", "back", "back2"});
        m_pPlayer = MakeMainPlayer(kCharId);
        ASSERT_NE(m_pPlayer, nullptr);
        m_hPlayer = m_pPlayer->GetHandle();
        ObjectCreateStruct record{};
        std::strcpy(record.m_Filename, "Models\\Hero.ltb");
        ASSERT_EQ(Common()->SetObjectFilenames(m_hPlayer, &record), LT_OK);
        m_pWeapon = std::make_unique<CPlayerWeapon>();
        m_pWeapon->Attach(m_pPlayer);
    }
    void TearDown() override
    {
        // Destroying the holder takes down the parts it has hung, so it goes before the base
        // fixture is torn down. After a failed assert in SetUp the pointer may be null, and reset
        // does nothing.
        m_pWeapon.reset();
        ComponentTest::TearDown();
    }
    void AddWeapon(uint32_t id, int32_t slot, int8_t hand, std::vector<uint32_t> parts)
    {
        ItemTemplate& item = m_Parts.AddItemWithParts(id, parts);
        item.iWeaponSlot = slot;
        item.iHand = hand;
    }
    // Which of the hand and sheath sockets hold something.
    std::vector<std::string> Holding() const
    {
        std::vector<std::string> held;
        // Results come out in this fixed order, not in hanging order, so expected lists must name
        // LHand before RHand and leftupperarm before rightupperarm.
        for (const char* socket : {"LHand", "RHand", "leftupperarm", "rightupperarm", "back", "back2"})
            if (At(m_hPlayer, socket))
                held.push_back(socket);
        return held;
    }
    // Counts the manager's attachment entries, which catches leftovers that a look at the six
    // sockets would miss.
    size_t Parts() { return m_pMgr->GetAttachmentTable().size(); }

    CGameObjectBase* m_pPlayer = nullptr;
    HOBJECT m_hPlayer = nullptr;
    std::unique_ptr<CPlayerWeapon> m_pWeapon;
};

TEST_F(PlayerWeaponTest, PartsHangOnePerUpdateAndGoToTheSheath)
{
    ASSERT_EQ(m_pWeapon->SetWeapon(kBackSword), 1);
    EXPECT_EQ(m_pWeapon->GetWeapon(), uint32_t(kBackSword));
    EXPECT_EQ(m_pWeapon->GetHandType(), 1);
    EXPECT_TRUE(m_pWeapon->HasPendingParts());
    // Drawing before anything hangs changes nothing on the model.
    EXPECT_EQ(m_pWeapon->SetDrawn(true), 1);
    EXPECT_TRUE(Holding().empty());

    m_pWeapon->Update();
    EXPECT_FALSE(m_pWeapon->HasPendingParts());
    // The earlier SetDrawn(true) is not carried over to a part hung later: it still starts in the
    // sheath and needs a new call to reach the hand.
    EXPECT_EQ(Holding(), (std::vector<std::string>{"back"}));
    HOBJECT sword = At(m_hPlayer, "back");
    EXPECT_EQ(m_pWeapon->SetDrawn(true), 1);
    EXPECT_EQ(Holding(), (std::vector<std::string>{"RHand"}));
    EXPECT_EQ(At(m_hPlayer, "RHand"), sword) << "the same object moves";
    EXPECT_EQ(m_pWeapon->SetDrawn(false), 1);
    EXPECT_EQ(At(m_hPlayer, "back"), sword);

    // The same weapon again: the old part goes, the new one is queued.
    ASSERT_EQ(m_pWeapon->SetWeapon(kBackSword), 1);
    // Setting the id already held is a full replacement, not a no-op, so handles to the old part
    // die at once.
    EXPECT_FALSE(m_Engine.IsObjectAlive(sword));
    EXPECT_TRUE(Holding().empty());
    EXPECT_TRUE(m_pWeapon->HasPendingParts());
    m_pWeapon->Update();
    EXPECT_EQ(Holding(), (std::vector<std::string>{"back"}));
    EXPECT_EQ(Parts(), 1u);
}

TEST_F(PlayerWeaponTest, TwoPartWeaponsMoveBothParts)
{
    ASSERT_EQ(m_pWeapon->SetWeapon(kTwinBlades), 1);
    // Two queued parts need two updates, one each.
    m_pWeapon->Update();
    m_pWeapon->Update();
    EXPECT_EQ(Holding(), (std::vector<std::string>{"leftupperarm", "rightupperarm"}));
    m_pWeapon->SetDrawn(true);
    EXPECT_EQ(Holding(), (std::vector<std::string>{"LHand", "RHand"}));
    m_pWeapon->SetDrawn(false);
    EXPECT_EQ(Holding(), (std::vector<std::string>{"leftupperarm", "rightupperarm"}));
    // Clearing takes both off, from wherever they hang.
    EXPECT_EQ(m_pWeapon->ClearWeapon(), 1);
    EXPECT_TRUE(Holding().empty());
    EXPECT_EQ(Parts(), 0u);
    EXPECT_EQ(m_pWeapon->GetWeapon(), 0u);
    // With no weapon left to clear, the result is 0.
    EXPECT_EQ(m_pWeapon->ClearWeapon(), 0);
}

TEST_F(PlayerWeaponTest, HandTypesAndSlotsThatNeverMove)
{
    struct Case {
        uint32_t item;
        const char* why;
    } cases[] = {{kStaff, "hand type 0"}, {kOddHand, "hand type 5"}, {kBadSlot, "no sheath socket for slot 9"}};
    // One holder runs through all three items, so each SetWeapon also replaces the previous part;
    // that is why a single entry remains after the loop.
    for (const Case& c : cases) {
        ASSERT_EQ(m_pWeapon->SetWeapon(c.item), 1) << c.why;
        m_pWeapon->Update();
        EXPECT_EQ(Holding(), (std::vector<std::string>{"RHand"})) << c.why;
        // Sheathing comes first because the part already hangs in the hand, then both directions
        // are tried.
        m_pWeapon->SetDrawn(false);
        m_pWeapon->SetDrawn(true);
        m_pWeapon->SetDrawn(false);
        EXPECT_EQ(Holding(), (std::vector<std::string>{"RHand"})) << c.why;
    }
    EXPECT_EQ(Parts(), 1u);
}

TEST_F(PlayerWeaponTest, EffectsLookTypesAndUnknownItems)
{
    ASSERT_EQ(m_pWeapon->SetWeapon(kGlowBow), 1);
    // The bow lists two parts, but 6602 is of type 5 and never enters the queue, so one update
    // empties it.
    m_pWeapon->Update();
    EXPECT_FALSE(m_pWeapon->HasPendingParts()) << "the look part is only recorded";
    HOBJECT bow = At(m_hPlayer, "back2");
    ASSERT_NE(bow, nullptr);
    EXPECT_EQ(EffectsOn(bow), (std::vector<std::string>{"fx_bow"}));
    EXPECT_EQ(m_pWeapon->GetHandType(), 4);

    // An item without a component set clears the old weapon and keeps none.
    EXPECT_EQ(m_pWeapon->SetWeapon(777777), 0);
    EXPECT_FALSE(m_Engine.IsObjectAlive(bow));
    EXPECT_EQ(m_pWeapon->GetWeapon(), 0u);
    EXPECT_EQ(m_pWeapon->GetHandType(), 0);
    EXPECT_EQ(m_pWeapon->SetDrawn(true), 0);
    // Id 0 means no weapon and succeeds even when nothing is held, unlike a repeated ClearWeapon.
    EXPECT_EQ(m_pWeapon->SetWeapon(0), 1);
    EXPECT_EQ(Parts(), 0u);
}

TEST_F(PlayerWeaponTest, APartTheModelRefusesIsRemovedAndTheHolderGoesCleanly)
{
    // This model has the sword's sheath socket but no RHand. The part still fails to hang, so a
    // back socket alone is not enough even for a weapon that ends up sheathed.
    RegisterModel("Models\\Small.ltb", {}, {"back"});
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "Models\\Small.ltb");
    ASSERT_EQ(Common()->SetObjectFilenames(m_hPlayer, &record), LT_OK);
    ASSERT_EQ(m_pWeapon->SetWeapon(kBackSword), 1);
    m_pWeapon->Update();
    EXPECT_TRUE(Holding().empty()) << "no RHand socket";
    // A refused part must leave no attachment entry behind, as well as no filled socket.
    EXPECT_EQ(Parts(), 0u);

    // Back on the full model: the holder's end removes what hangs.
    std::strcpy(record.m_Filename, "Models\\Hero.ltb");
    Common()->SetObjectFilenames(m_hPlayer, &record);
    ASSERT_EQ(m_pWeapon->SetWeapon(kTwinBlades), 1);
    m_pWeapon->Update();
    m_pWeapon->Update();
    ASSERT_EQ(Parts(), 2u);
    // Ends the holder early while both blades hang; the reset in TearDown then finds a null
    // pointer.
    m_pWeapon.reset();
    EXPECT_TRUE(Holding().empty());
    EXPECT_EQ(Parts(), 0u);
}
