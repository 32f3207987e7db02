// The new-skill slots: which announced spells are offered, in what order
// and how many, the slots they fill, and a drag that takes the offer away
// whatever the drop does.
#include "SkillBookTestSupport.h"
#include "GuideTestSupport.h"

#include <deque>

#include "DlgSkillGet.h"
#include "DlgSpell.h"
#include "HUDSlot.h"
#include "SlotObject.h"

namespace {

using booktest::SkillBookTest;
using worldtest::Request;

class DlgSkillGetTest : public SkillBookTest {
protected:
    void SetUp() override
    {
        SkillBookTest::SetUp();
        m_pBook = LoadWorld<DlgSpell>("DlgSpell.xml");
        m_pOffer = LoadWorld<DlgSkillGet>("DlgSkillGet.xml");
        ASSERT_NE(m_pBook, nullptr);
        ASSERT_NE(m_pOffer, nullptr);
        ASSERT_EQ(g_pDlgSkillGet, m_pOffer);
    }
    void TearDown() override
    {
        SkillBookTest::TearDown();
    }
    void Announce(int32_t node, uint32_t kind = 1)
    {
        Notify(INLMSG_UPDATE_NEW_SPELL, [node, kind](IMessageWriter& w) {
            w.WriteBits(kind, 8);
            w.WriteBits(77, 32);
            w.WriteBits(uint32_t(node), 32);
        });
    }
    std::vector<int32_t> Offered() const
    {
        return std::vector<int32_t>(m_pOffer->GetNewSpells().begin(), m_pOffer->GetNewSpells().end());
    }

    DlgSpell* m_pBook = nullptr;
    DlgSkillGet* m_pOffer = nullptr;
};

// The character school's node -1 passes the school test but, being
// negative, is never listed.
TEST_F(DlgSkillGetTest, OnlyTheOfferedSchoolsAreListed)
{
    const struct {
        int32_t node;
        uint32_t kind;
        bool offered;
    } cases[] = {{-1, 1, false},   {2000, 2, true},  {3999, 1, true},  {4000, 1, true},  {6500, 1, true},
                 {8999, 2, true},  {0, 1, false},    {99, 1, false},   {150, 1, false},  {299, 1, false},
                 {1500, 1, false}, {5000, 1, false}, {5799, 1, false}, {7000, 1, false}, {7999, 1, false},
                 {9000, 1, false}, {2000, 0, false}, {2000, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        Announce(c.node, c.kind);
        EXPECT_EQ(Offered(), c.offered ? std::vector<int32_t>{c.node} : std::vector<int32_t>{});
        EXPECT_EQ(m_pOffer->IsVisible(), c.offered);
    }
    // A short announcement is dropped.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    Notify(INLMSG_UPDATE_NEW_SPELL, [](IMessageWriter& w) { w.WriteBits(1, 8); });
    EXPECT_TRUE(Offered().empty());
}

TEST_F(DlgSkillGetTest, ANodeTwiceIsListedOnceLastAndTheTwentyFirstWaits)
{
    Announce(2000);
    Announce(3000);
    Announce(2000);
    EXPECT_EQ(Offered(), (std::vector<int32_t>{3000, 2000}));
    for (int32_t node = 8000; Offered().size() < DlgSkillGet::kMaxWaiting; ++node)
        Announce(node);
    Announce(8500);
    Announce(3000); // even a node already listed
    ASSERT_EQ(Offered().size(), 20u);
    EXPECT_EQ(Offered().front(), 3000);
    EXPECT_EQ(Offered().back(), 8017);
    // The slots show the first three, with the book's objects.
    m_Data.Add(30, 3000);
    m_Data.Add(20, 2000);
    Notify(INLMSG_SPELL_BOOK);
    EXPECT_EQ(m_pOffer->GetSlot(0)->GetSlotIndex(), 3000);
    EXPECT_EQ(m_pOffer->GetSlot(0)->GetObject(), m_pBook->FindSpellSlot(3000));
    EXPECT_NE(m_pOffer->GetSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pOffer->GetSlot(1)->GetObject(), m_pBook->FindSpellSlot(2000));
    EXPECT_EQ(m_pOffer->GetSlot(2)->GetSlotIndex(), 8000);
    EXPECT_TRUE(m_pOffer->GetSlot(2)->IsVisible());
    // Logout empties the offer and hides the window.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(m_pOffer->IsVisible());
    EXPECT_FALSE(m_pOffer->GetSlot(0)->IsVisible());
    EXPECT_EQ(m_pOffer->GetSlot(0)->GetSlotIndex(), 0);
}

TEST_F(DlgSkillGetTest, ADragTakesTheOfferAwayWhateverTheDropDoes)
{
    // A shortcut bar slot and a slot of no spell window beside the offer.
    CHUDDialog* other = LoadPlainDialog("DlgChar_Head.xml", GetWindowManager()->FindScreen(kScreenWorld));
    ASSERT_NE(other, nullptr);
    auto* bar = new CHUDSlot(other, 9001, HUD_RECT(0, 0, 30, 30));
    bar->SetSlotKind(kSpellSlotKindShortcut);
    bar->SetSlotIndex(13);
    auto* bag = new CHUDSlot(other, 9002, HUD_RECT(40, 0, 30, 30));
    bag->SetSlotKind(2);
    const struct {
        const char* name;
        CHUDWindow* target;
        bool accepted;
    } cases[] = {{"onto the bar", bar, true}, {"onto a bag slot", bag, false}, {"onto nothing", nullptr, false}};
    guidetest::CGuideEventProbes guides;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        Announce(2001);
        Announce(4002);
        ClearSent();
        guides.Watch(1, 24, 2);
        CSlotDragData payload;
        CHUDDragMessage drag(m_pOffer->GetSlot(0), &payload);
        EXPECT_EQ(drag.CanDrop(c.target) != 0, c.accepted);
        if (c.accepted)
            drag.Drop(c.target);
        EXPECT_TRUE(drag.Finish(1, c.target));
        // The next frame drops the node, the others move up.
        m_pBed->Frame();
        EXPECT_EQ(Offered(), (std::vector<int32_t>{4002}));
        EXPECT_EQ(m_pOffer->GetSlot(0)->GetSlotIndex(), 4002);
        EXPECT_FALSE(m_pOffer->GetSlot(1)->IsVisible());
        const std::vector<Request> sent = Requests();
        if (c.accepted) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].words,
                      (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 6, 2001, 7, 13}));
            EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(guides.Heard().empty());
        }
    }
    // A right click takes the offer away too.
    m_pOffer->GetSlot(0)->RaisePlainEvent(kSlotEventRightClick);
    m_pBed->Frame();
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(m_pOffer->IsVisible());
}

// A right click queues the offer's removal for the next frame, which drops
// it and hides the emptied window; hidden with nothing queued, the window
// is left out of the frames.
TEST_F(DlgSkillGetTest, TheLastOfferTakenAwayLeavesTheWindowOutOfTheFrames)
{
    ASSERT_FALSE(m_pOffer->IsVisible());
    Announce(2001);
    ASSERT_TRUE(m_pOffer->IsVisible());
    m_pOffer->GetSlot(0)->RaisePlainEvent(kSlotEventRightClick);
    m_pBed->Frame();
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(m_pOffer->IsVisible());
    EXPECT_EQ(HiddenVisitsOf(m_pOffer), 0u);
}

} // namespace
