// The appraisal dialog: the fee question, the wheel filled from the
// appraisal list, the spin that stops on the slot the server rolled, and
// the status it holds while shown.
#include "BagItemTestSupport.h"

#include <algorithm>
#include <vector>

#include "ClientInterfaces.h"
#include "DAOPartner.h"
#include "DlgJudge.h"
#include "HUDButton.h"
#include "HeldItem.h"
#include "HUDSlot.h"
#include "JugdeSpec.h"
#include "PlayerStatus.h"
#include "iltclient.h"

namespace {

class CJudgeList final : public CJugdeSpec {
public:
    const std::vector<JUDGE_ITEM>& GetJudgeItems() override { return m_Items; }
    std::vector<JUDGE_ITEM> m_Items;
};

bool JudgeStatusActive(uint32_t status)
{
    const std::vector<uint32_t>& set = GetPlayerStatusSet();
    return std::find(set.begin(), set.end(), status) != set.end();
}

class DlgJudgeTest : public bagtest::BagItemTest {
protected:
    void SetUp() override
    {
        BagItemTest::SetUp();
        for (const char* layout : {"DlgJudge.xml", "DlgRichMessageBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pJugdeSpec = &m_List;
        m_pJudge = LoadWorld<DlgJudge>("DlgJudge.xml");
        ASSERT_NE(m_pJudge, nullptr);
        m_pJudge->Show(false);
        m_ItemData.AddItem(8100, 3);
        ClearSent();
    }
    void TearDown() override
    {
        g_pJugdeSpec = nullptr;
        BagItemTest::TearDown();
    }
    // The item and 'outcomes' outcomes.
    void Fill(size_t outcomes)
    {
        m_List.m_Items.assign(outcomes + 1, JUDGE_ITEM{});
        for (JUDGE_ITEM& item : m_List.m_Items)
            item.stItem.nTemplateId = 8100;
        Notify(INLMSG_JUDGE_ITEMLIST_NOTIFY);
    }
    // Spins until the wheel stops (at most 20 s of 16 ms frames).
    void Spin(uint32_t rolled)
    {
        m_pJudge->Retry();
        Notify(INLMSG_JUDGE_ROLL_POS_NOTIFY, [rolled](IMessageWriter& w) { w.WriteBits(rolled, 32); });
        float now = float(g_pLTClient->GetTime());
        for (int frame = 0; frame < 1250 && m_pJudge->GetPhase() != DlgJudge::kIdle; ++frame) {
            now += 0.016f;
            m_pJudge->Advance(now, 0.016f);
        }
    }

    CJudgeList m_List;
    DlgJudge* m_pJudge = nullptr;
};

} // namespace

TEST_F(DlgJudgeTest, ARollStopsTheWheelOnItsSlot)
{
    Fill(8);
    ASSERT_TRUE(m_pJudge->IsVisible());
    for (uint32_t rolled : {8u, 1u, 5u}) {
        Spin(rolled);
        EXPECT_EQ(m_pJudge->GetPhase(), DlgJudge::kIdle) << rolled;
        EXPECT_EQ(m_pJudge->GetTarget(), int32_t(rolled - 1)) << rolled;
        EXPECT_EQ(m_pJudge->GetHighlight(), int32_t(rolled - 1)) << rolled;
        EXPECT_TRUE(m_pJudge->GetTakeButton()->IsEnable()) << rolled;
    }
    const std::vector<uint32_t> ids = RequestIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_ITEM_REJUDGE_REQUEST)), 3);
}

// The server's close during a spin takes the item and stops the wheel:
// hidden, the dialog is left out of the frames.
TEST_F(DlgJudgeTest, ClosedMidSpinTheDialogIsLeftOutOfTheFrames)
{
    Fill(8);
    ASSERT_TRUE(m_pJudge->IsVisible());
    m_pJudge->GetRetryButton()->Click();
    ASSERT_NE(m_pJudge->GetPhase(), DlgJudge::kIdle);
    m_pBed->Frame();
    ClearSent();
    Notify(INLMSG_TAKE_JUDGE_ITEM_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    ASSERT_FALSE(m_pJudge->IsVisible());
    EXPECT_EQ(m_pJudge->GetPhase(), DlgJudge::kIdle);
    EXPECT_EQ(HiddenVisitsOf(m_pJudge), 0u);
    const std::vector<uint32_t> ids = RequestIds();
    EXPECT_GE(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_TAKE_JUDGE_ITEM_REQUEST)), 1);
}

// A partner item (type 47) among the outcomes shows with its partner record,
// which the partner spec keeps under the item's key: the slot holds the item.
TEST_F(DlgJudgeTest, APartnerOutcomeShowsWithItsPartnerRecord)
{
    class CPartners final : public CDAOPartner {
    public:
        std::map<std::string, PartnerRecord> m_ByKey;
        const PartnerRecord* GetPartnerByItemGuid(const char* key) override
        {
            auto it = m_ByKey.find(key ? key : "");
            return it == m_ByKey.end() ? nullptr : &it->second;
        }
    } partners;
    CDAOPartner* const saved = g_pDaoFellow;
    g_pDaoFellow = &partners;
    m_ItemData.AddItem(8200, 47);
    PartnerRecord partner{};
    partner.nItemTemplate = 8200;
    partners.m_ByKey["PARTNER-1"] = partner;
    m_List.m_Items.assign(3, JUDGE_ITEM{});
    m_List.m_Items[0].stItem.nTemplateId = 8100;
    m_List.m_Items[1].stItem.nTemplateId = 8200;
    std::strcpy(m_List.m_Items[1].stItem.szGuid, "PARTNER-1");
    m_List.m_Items[1].byFlag = 47;
    m_List.m_Items[2].stItem.nTemplateId = 8200; // a partner item the partner spec does not hold
    std::strcpy(m_List.m_Items[2].stItem.szGuid, "PARTNER-2");
    m_List.m_Items[2].byFlag = 47;
    Notify(INLMSG_JUDGE_ITEMLIST_NOTIFY);
    ASSERT_TRUE(m_pJudge->IsVisible());
    EXPECT_NE(m_pJudge->GetInputSlot()->GetObject(), nullptr);
    EXPECT_NE(m_pJudge->GetWheelSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pJudge->GetWheelSlot(1)->GetObject(), nullptr);
    m_pJudge->Show(false);
    g_pDaoFellow = saved;
}

TEST_F(DlgJudgeTest, TheWheelShowsAtMostEightOutcomes)
{
    const struct {
        size_t outcomes;
        int filled;
    } cases[] = {{3, 3}, {12, 8}};
    for (const auto& c : cases) {
        Fill(c.outcomes);
        int filled = 0;
        for (int32_t i = 0; i < DlgJudge::kWheelSlots; ++i)
            filled += m_pJudge->GetWheelSlot(i)->GetObject() != nullptr;
        EXPECT_EQ(filled, c.filled) << c.outcomes;
        EXPECT_NE(m_pJudge->GetInputSlot()->GetObject(), nullptr);
    }
}

TEST_F(DlgJudgeTest, AFreeItemAsksNothingAndTakingHidesTheDialog)
{
    AnswerBox(1);
    EXPECT_FALSE(m_pJudge->Open(0, CHeldItem()));
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(RequestIds().empty());

    Fill(2);
    EXPECT_TRUE(JudgeStatusActive(1004));
    ClearSent();
    m_pJudge->Take();
    EXPECT_FALSE(m_pJudge->IsVisible());
    EXPECT_FALSE(JudgeStatusActive(1004));
    const std::vector<uint32_t> ids = RequestIds();
    EXPECT_GE(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_TAKE_JUDGE_ITEM_REQUEST)), 1);
}
