// Dropped items: the effect of their model, and the pick-up request a click
// sends when the main player stands within reach.
#include <cstring>
#include <string>
#include <vector>

#include "EffectLog.h"
#include "ItemRecords.h"
#include "ObjectMgrTestSupport.h"
#include "Player.h"
#include "SceneItem.h"

namespace {

constexpr uint64_t kItemId = 0x4F00000000000001ull;
constexpr uint64_t kPlainItemId = 0x4F00000000000002ull;

// The ids the pick-up hook received, in call order. It is global, so SetUp empties it before each
// test, and the click test empties it again before each case.
std::vector<uint64_t> g_PickUps;

class SceneItemTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        g_PickUps.clear();
        PlayerSpecHooks hooks;
        hooks.pRequestItemAction = [](uint64_t id) { g_PickUps.push_back(id); };
        SetPlayerSpecHooks(hooks);
        // Template 5001 leads to attachment 300, which names the effect, and 5002 to attachment
        // 301, for which no effect is set. The pair tells an item with an effect from one without.
        std::strcpy(m_Data.AddAttachment(300, "Models\\Item\\drop.ltb").szSpecialFx, "drop_glow");
        m_Data.AddAttachment(301, "Models\\Item\\plain.ltb");
        m_Data.AddItemTemplate(5001).iModelNo = 300;
        m_Data.AddItemTemplate(5002).iModelNo = 301;
    }
    void TearDown() override
    {
        // The default hooks replace the recording one, so that no later test adds to g_PickUps
        // through it.
        SetPlayerSpecHooks(PlayerSpecHooks());
        ObjectMgrTest::TearDown();
    }
    CItem* AddItem(uint64_t id, uint32_t templateId)
    {
        ItemEntry record{};
        record.nTemplateId = templateId;
        // The cast gives null both for a refused add and for an object of another class, so the
        // tests assert the pointer before they use it.
        return dynamic_cast<CItem*>(m_pMgr->AddSceneItem(id, record, {}));
    }
    std::string Self(CGameObjectBase* object) const { return Id(object->GetHandle()); }
};

} // namespace

TEST_F(SceneItemTest, AnItemPlaysItsModelEffectUntilItGoes)
{
    CItem* item = AddItem(kItemId, 5001);
    CItem* plain = AddItem(kPlainItemId, 5002);
    ASSERT_TRUE(item && plain);
    const std::string self = Self(item);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play drop_glow on " + self + " 1"}))
        << "an item without an effect plays nothing";
    EXPECT_EQ(item->GetEffect(), "drop_glow");

    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(item->RefreshEffect(), 1) << "the effect plays already";
    EXPECT_EQ(plain->RefreshEffect(), 1);
    EXPECT_TRUE(EffectLines(m_Engine).empty());

    // A record that loses its template leaves the effect as it is.
    m_Data.m_ItemTemplates.erase(5001);
    EXPECT_EQ(item->RefreshEffect(), 0);
    EXPECT_EQ(item->GetEffect(), "drop_glow");

    EXPECT_EQ(m_pMgr->RemoveSceneItem(kItemId), 1);
    EXPECT_EQ(m_pMgr->RemoveSceneItem(kPlainItemId), 1);
    // The play line was cleared above and the refreshes added none, so the single line expected
    // after this frame is the end of the first item's effect.
    m_Engine.RunFrame();
    // The engine has let go of the object's id by the time it is destroyed.
    const std::vector<std::string> ended = EffectLines(m_Engine);
    ASSERT_EQ(ended.size(), 1u);
    // rfind with start 0 can only match at the beginning, so this checks the prefix and leaves
    // open which id follows it.
    EXPECT_EQ(ended[0].rfind("end drop_glow on ", 0), 0u) << ended[0];
}

TEST_F(SceneItemTest, AClickPicksUpWithinFourHundredUnits)
{
    CItem* item = AddItem(kItemId, 5001);
    ASSERT_NE(item, nullptr);
    item->SetPosition(LTVector(100.0f, 0.0f, 100.0f));

    // No main player: nothing is asked.
    SendObjectMessage(nullptr, item->GetHandle(), CItem::kMessagePickUp, 32);
    EXPECT_TRUE(g_PickUps.empty());

    CGameObjectBase* player = MakeMainPlayer(501);
    ASSERT_NE(player, nullptr);
    const struct {
        LTVector at;
        bool picked;
    } cases[] = {
        {LTVector(100.0f, 0.0f, 100.0f), true},
        {LTVector(500.0f, 0.0f, 100.0f), true},  // 400 units
        {LTVector(100.0f, 0.0f, 501.0f), false}, // 401 units
        {LTVector(340.0f, 320.0f, 100.0f), true}, // 400 units, partly upwards
        {LTVector(100.0f, -401.0f, 100.0f), false},
    };
    // The distance counts all three axes and the limit itself is still within reach: from (100, 0,
    // 100) to (340, 320, 100) it is sqrt(240 * 240 + 320 * 320) = 400, which picks up.
    for (const auto& c : cases) {
        g_PickUps.clear();
        player->SetPosition(c.at);
        SendObjectMessage(player->GetHandle(), item->GetHandle(), CItem::kMessagePickUp, 32);
        EXPECT_EQ(g_PickUps, c.picked ? std::vector<uint64_t>{kItemId} : std::vector<uint64_t>{})
            << c.at.x << " " << c.at.y << " " << c.at.z;
    }

    // Other messages ask nothing.
    g_PickUps.clear();
    player->SetPosition(LTVector(100.0f, 0.0f, 100.0f));
    // The player stands exactly on the item here, so distance cannot be the reason that nothing is
    // asked.
    for (uint32_t message : {104u, 110u, 112u, 101u})
        SendObjectMessage(player->GetHandle(), item->GetHandle(), message, 32);
    EXPECT_TRUE(g_PickUps.empty());
}
