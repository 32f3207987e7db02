// The nearby-players list: its request, its order and its menu actions.
#include "ShellTestSupport.h"

#include "DlgClosePlayers.h"
#include "PlayerController.h"

namespace {

using shelltest::ClientTest;

class CPlacedPlayer final : public CGameObjectBase {
public:
    explicit CPlacedPlayer(const LTVector& at) : m_Position(at) {}
    void GetPosition(LTVector& position) override { position = m_Position; }
    LTVector m_Position;
};

// Other players at their places; ids without one are out of view.
class CPlacedPlayers final : public shelltest::CFakeServerObjectMgr {
public:
    std::map<uint64_t, CPlacedPlayer> m_Placed;
    CGameObjectBase* GetOtherPlayer(uint64_t id) override
    {
        auto it = m_Placed.find(id);
        return it == m_Placed.end() ? nullptr : &it->second;
    }
};

ClosePlayerRow Row(uint32_t id, const char16_t* name)
{
    ClosePlayerRow row;
    row.nValues[0] = id;
    row.strName = name;
    return row;
}

class DlgClosePlayersTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        g_pServerObjectMgr = &m_Placed;
        SocietyRequests().clear();
    }
    void TearDown() override
    {
        SocietyRequests().clear();
        CChatMgr::GetInstance()->m_strWhisperTarget.clear();
        ClientTest::TearDown();
    }
    CPlacedPlayers m_Placed;
};

TEST_F(DlgClosePlayersTest, TheRequestCarriesTheValue)
{
    DlgClosePlayers::RequestList(-1);
    DlgClosePlayers::RequestList(4021);
    const std::vector<CRecordedMessage> sent = SentToServer(6);
    ASSERT_EQ(sent.size(), 2u);
    const uint32_t values[] = {0xFFFFFFFFu, 4021};
    for (size_t i = 0; i < 2; ++i) {
        shelltest::CRecordReader read(sent[i], 32);
        EXPECT_EQ(read.U32(), uint32_t(INLMSG_REQ_CLOSE_PLAYER));
        EXPECT_EQ(read.U32(), values[i]);
        EXPECT_TRUE(read.AtEnd());
    }
}

TEST_F(DlgClosePlayersTest, NearestFirstAndPlayersOutOfViewLast)
{
    HOBJECT self = m_Engine.CreateTestObject("self");
    const LTVector origin(10, 0, 10);
    m_Engine.GetClient()->SetObjectPos(self, &origin);
    CPlayerController::GetInstance()->BindObject(self);
    m_Placed.m_Placed.try_emplace(1, LTVector(40, 0, 10));   // 30 away
    m_Placed.m_Placed.try_emplace(2, LTVector(10, 900, 15)); // 5 away: height does not count
    m_Placed.m_Placed.try_emplace(3, LTVector(-10, 0, 10));  // 20 away

    DlgClosePlayers dialog;
    dialog.m_Rows = {Row(9, u"gone"), Row(1, u"far"), Row(8, u"left"), Row(2, u"near"), Row(3, u"mid")};
    dialog.SortRows();
    std::vector<uint32_t> order;
    for (const ClosePlayerRow& row : dialog.m_Rows)
        order.push_back(row.nValues[0]);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 1, 9, 8}));

    // The comparison answers false both ways only for two rows out of view.
    EXPECT_FALSE(DlgClosePlayers::IsNearer(Row(9, u""), Row(2, u""), origin));
    EXPECT_TRUE(DlgClosePlayers::IsNearer(Row(2, u""), Row(9, u""), origin));
    EXPECT_FALSE(DlgClosePlayers::IsNearer(Row(9, u""), Row(8, u""), origin));
}

TEST_F(DlgClosePlayersTest, MenuActionsNeedASelectedRow)
{
    DlgClosePlayers dialog;
    dialog.m_Rows = {Row(1, u"Alpha"), Row(2, u"Beta")};
    dialog.OnWhisper();
    dialog.OnAddFriend();
    EXPECT_TRUE(SocietyRequests().empty());
    EXPECT_TRUE(CChatMgr::GetInstance()->m_strWhisperTarget.empty());
    dialog.m_nSelectedRow = 7; // beyond the rows
    dialog.OnViewPlayer();
    EXPECT_TRUE(SocietyRequests().empty());

    dialog.m_nSelectedRow = 1;
    dialog.OnWhisper();
    EXPECT_EQ(CChatMgr::GetInstance()->m_strWhisperTarget, "Beta");
    dialog.OnAddFriend();
    dialog.OnAddBlacklist();
    dialog.OnViewPlayer();
    dialog.OnMenuButton(4); // no such action
    dialog.OnMenuButton(2);
    ASSERT_EQ(SocietyRequests().size(), 4u);
    const int32_t actions[] = {1, 257, -1, 1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(SocietyRequests()[i].nAction, actions[i]) << i;
        EXPECT_EQ(SocietyRequests()[i].strName, "Beta");
    }
}

} // namespace
