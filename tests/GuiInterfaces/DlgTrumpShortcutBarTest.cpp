// The talisman shortcut bar: its layout's controls, the XP ring of each
// state over time, the activation request (button, hotkey through the
// module's service), the slots of the worn talismans with their red and
// grey marks, the server's switched-off talismans and the nimbus bar.
#include <gtest/gtest.h>

#include <vector>

#include "DlgTrumpShortcutBar.h"
#include "GameStatusManage.h"
#include "HUDButton.h"
#include "HUDCircularBar.h"
#include "HUDClient.h"
#include "HUDProgressBar.h"
#include "HUDSlot.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "KeyInput.h"
#include "SlotObject.h"
#include "TalismanWindowService.h"
#include "TalismanWindowTestSupport.h"
#include "TrumpRecord.h"

namespace {

using talismantest::TalismanSpec;
using talismantest::TalismanWindowTest;

class DlgTrumpShortcutBarTest : public TalismanWindowTest {
protected:
    void SetUp() override
    {
        TalismanWindowTest::SetUp();
        m_pBook = new DlgSpell();
        m_pBar = LoadWorld<DlgTrumpShortcutBar>("DlgTrumpShortcutBar.xml");
        ASSERT_NE(m_pBar, nullptr);
        ASSERT_EQ(g_pDlgTrumpShortcutBar, m_pBar);
        m_pBar->Show(true);
        ClearSent();
    }
    void TearDown() override
    {
        delete m_pBook;
        TalismanWindowTest::TearDown();
    }
    void SpValue(uint32_t state, uint32_t seconds)
    {
        Notify(INLMSG_TRUMP_SP_VALUE, [&](IMessageWriter& w) {
            w.WriteBits(state, 32);
            w.WriteBits(seconds, 32);
        });
    }
    int32_t RingAfter(uint32_t milliseconds)
    {
        m_pBed->Frame(milliseconds);
        return m_pBar->GetRing()->GetProgress();
    }
    // Talisman position 0 wears spells 5001 (active, node 5001) and 5003
    // (XP, node 5003); the book has objects for both.
    void WearFirst(int32_t level = 30)
    {
        m_Trumps.AddSpell(5001, 5001);
        m_Trumps.AddSpell(5003, 5003);
        for (uint32_t spell : {5001u, 5003u}) {
            m_Spells.m_Learned.insert(spell);
            m_Spells.m_Book[spell] = SpellBookRecord{spell, spell, {}};
        }
        TalismanSpec spec;
        spec.level = level;
        spec.spells[0] = 5001;
        spec.spells[2] = 5003;
        Wear(0, "tal-a", spec);
        m_pBook->Rebuild();
    }
    size_t ActivateRequests() const
    {
        size_t count = 0;
        for (const worldtest::Request& r : Requests())
            if (r.words == std::vector<uint32_t>{6, uint32_t(INLMSG_TRUMP_REQUESTACTIVEXP)})
                ++count;
        return count;
    }
    bool Red(int32_t slot) const { return (m_pBar->GetSlot(slot)->GetObjectState() & kSlotStateNoUse) != 0; }

    DlgSpell* m_pBook = nullptr;
    DlgTrumpShortcutBar* m_pBar = nullptr;
};

TEST_F(DlgTrumpShortcutBarTest, EveryControlIsBound)
{
    for (const char* control :
         {"DlgTrumpShortcutBar_Mini", "DlgTrumpShortcutBar_cbr1",
          "DlgTrumpShortcutBar_PicSprPbrShowBox", "DlgTrumpShortcutBar_PicSprPbrShowBox1",
          "DlgTrumpShortcutBar_PicSprBtnShowBox", "DlgTrumpShortcutBar_BtnTrump", "DlgTrumpShortcutBar_cbr",
          "DlgTrumpShortcutBar_PicSprTimerShowBox_30s", "DlgTrumpShortcutBar_Btn"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTrumpShortcutBar.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTrumpShortcutBar>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed ")) << control;
    }
    // The slots are bound as a series, which names the first one missing.
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTrumpShortcutBar.xml", "DlgTrumpShortcutBar_Mini_Slot5"));
    EXPECT_EQ(LoadWorld<DlgTrumpShortcutBar>("Broken.xml"), nullptr);
    m_pBed->Engine().ClearConsoleLines();
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTrumpShortcutBar.xml", "DlgTrumpShortcutBar_BtnTrump"));
    EXPECT_EQ(LoadWorld<DlgTrumpShortcutBar>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pBtnTrump, File GuiInterfaces\\DlgTrumpShortcutBar"));
}

// The ready time runs from the server's seconds left: 30 left is a full
// ring, 12 left starts at 400; both empty when the time is up.
TEST_F(DlgTrumpShortcutBarTest, TheReadyRingEmptiesWithTheTimeLeft)
{
    const struct {
        uint32_t left;
        int32_t start;
    } cases[] = {{30, 1000}, {12, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        SpValue(1, 0);
        SpValue(2, c.left);
        EXPECT_TRUE(m_pBar->IsXpReady());
        EXPECT_TRUE(m_pBar->GetActivateButton()->IsEnable());
        EXPECT_NEAR(RingAfter(0), c.start, 1);
        EXPECT_NEAR(RingAfter(c.left * 500), c.start / 2, 2);
        EXPECT_LE(RingAfter(c.left * 500 + 50), 0);
    }
}

TEST_F(DlgTrumpShortcutBarTest, TheActiveRingEmptiesInAMinute)
{
    SpValue(3, 0);
    EXPECT_TRUE(m_pBar->IsXpActive());
    EXPECT_FALSE(m_pBar->GetActivateButton()->IsEnable());
    EXPECT_NEAR(RingAfter(0), 1000, 1);
    EXPECT_NEAR(RingAfter(30000), 500, 2);
    EXPECT_NEAR(RingAfter(30000), 0, 2);
}

// The ring follows the character on the frames that show the bar: hidden
// (its talisman taken off), the bar is left out of the frames, and the
// first frame that shows it again draws the ring as if it had run on.
TEST_F(DlgTrumpShortcutBarTest, AHiddenBarIsLeftOutAndItsRingCatchesUpWhenShown)
{
    SpValue(3, 0);
    EXPECT_NEAR(RingAfter(0), 1000, 1);
    m_pBar->Show(false);
    EXPECT_EQ(HiddenVisitsOf(m_pBar), 0u);
    m_pBed->Frame(30000);
    EXPECT_NEAR(m_pBar->GetRing()->GetProgress(), 1000, 1);
    m_pBar->Show(true);
    EXPECT_NEAR(RingAfter(0), 500, 2);
}

// A second ready report only moves the time left: the ring jumps, the
// state (and its start) stays.
TEST_F(DlgTrumpShortcutBarTest, ASecondReadyReportOnlyMovesTheTimeLeft)
{
    SpValue(2, 30);
    EXPECT_NEAR(RingAfter(10000), 667, 2);
    SpValue(2, 30);
    EXPECT_NEAR(RingAfter(0), 667, 2);
    SpValue(2, 20);
    EXPECT_NEAR(RingAfter(0), 333, 2);
}

TEST_F(DlgTrumpShortcutBarTest, ActivatingSendsTheRequestAndEntersTheActiveState)
{
    // Charging: the button sends nothing.
    SpValue(1, 0);
    m_pBar->ActivateXp();
    EXPECT_EQ(ActivateRequests(), 0u);
    EXPECT_EQ(m_pBar->GetXpState(), 1);

    SpValue(4, 0);
    m_pBar->ActivateXp();
    EXPECT_EQ(ActivateRequests(), 1u);
    EXPECT_EQ(m_pBar->GetXpState(), 3);
    // Active: a second call sends nothing.
    m_pBar->ActivateXp();
    EXPECT_EQ(ActivateRequests(), 1u);
}

// The shell's 'Q' reaches the bar through the service the module's load
// step installs.
TEST_F(DlgTrumpShortcutBarTest, TheHotkeyActivatesThroughTheModulesService)
{
    ASSERT_NE(GetTalismanWindowService(), nullptr);
    m_Status.SetStatus(CGameStatusManage::kStatusInWorld);
    SpValue(2, 30);
    EXPECT_TRUE(RunHotkey(false, 'Q'));
    EXPECT_EQ(ActivateRequests(), 1u);
    EXPECT_TRUE(m_pBar->IsXpActive());

    UnbindTalismanWindows();
    EXPECT_EQ(GetTalismanWindowService(), nullptr);
    BindTalismanWindows();
}

// The bar's slots take the worn talisman's active and XP spells. The
// record's spell id is the active spell: its slot holds the skill book's
// object for the spell, usable, and turns red while the server switches the
// talisman off. The XP spell, which the record does not hold (the word the
// bar once read it from does not count), leaves its slot empty whatever the
// XP state, a stun or the switch do, and is no talisman's XP spell.
TEST_F(DlgTrumpShortcutBarTest, TheWornTalismansActiveSpellIsTheRecordsSpell)
{
    WearFirst();
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(11, 32);
    });
    EXPECT_TRUE(m_pBar->IsVisible());
    auto shown = [this](const char* what, bool activeRed) {
        SCOPED_TRACE(what);
        ASSERT_NE(m_pBar->GetSlot(0)->GetObject(), nullptr);
        EXPECT_EQ(m_pBar->GetSlot(0)->GetObject(), m_pBook->FindSpellSlot(5001));
        EXPECT_TRUE(m_pBar->GetSlot(0)->IsEnable());
        EXPECT_EQ(Red(0), activeRed);
        for (int32_t i = 1; i < DlgTrumpShortcutBar::kSlotCount; ++i) {
            EXPECT_EQ(m_pBar->GetSlot(i)->GetObject(), nullptr) << i;
            EXPECT_FALSE(m_pBar->GetSlot(i)->IsEnable()) << i;
            EXPECT_FALSE(Red(i)) << i;
        }
        EXPECT_FALSE(m_pBar->IsEquippedTrumpXpSpell(5001));
        EXPECT_FALSE(m_pBar->IsEquippedTrumpXpSpell(5003));
    };
    shown("worn", false);
    for (int32_t state : {0, 1, 3, 4}) {
        SpValue(state, 0);
        shown("an XP state", false);
    }
    m_Buffs.m_States.insert(10);
    m_pBed->Frame();
    shown("stunned", false);
    m_Buffs.m_States.clear();
    auto state = [this](uint32_t position, uint8_t flag) {
        Notify(INLMSG_TRUMP_STATE, [&](IMessageWriter& w) {
            w.WriteBits(position, 32);
            w.WriteBits(flag, 8);
        });
    };
    state(11, 0);
    EXPECT_TRUE(m_pBar->IsTrumpDisabled("tal-a"));
    EXPECT_TRUE(m_pBar->HasTalisman("tal-a"));
    shown("switched off", true);
    // A position outside the talismans' and an empty one change nothing.
    state(40, 0);
    state(12, 0);
    EXPECT_FALSE(m_pBar->IsTrumpDisabled(""));
    state(11, 1);
    EXPECT_FALSE(m_pBar->IsTrumpDisabled("tal-a"));
    shown("switched on", false);

    // Taken off: the bar hides.
    m_Items.m_Containers[1].clear();
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(11, 32);
    });
    EXPECT_FALSE(m_pBar->IsVisible());
}

// The bar shows the nimbus against its maximum, which the character record
// does not hold: whatever the word after the nimbus holds, the bar shows
// nothing.
TEST_F(DlgTrumpShortcutBarTest, TheNimbusBarShowsNothingWithoutItsMaximum)
{
    const int32_t before = m_pBar->GetNimbusBar()->GetProgress();
    m_Objects.m_Player.nNimbus = 30;
    m_Objects.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nNimbus)) + 1, 120);
    Notify(INLMSG_CHAR_DATA);
    EXPECT_EQ(m_pBar->GetNimbusBar()->GetProgress(), before);
    EXPECT_EQ(m_pBar->GetNimbusBar()->GetTips(), nullptr);
}

TEST_F(DlgTrumpShortcutBarTest, TheToggleCollapsesToTheXpPart)
{
    m_pBar->SetExpanded(true);
    const int32_t wide = m_pBar->GetRect().width;
    m_pBar->SetExpanded(false);
    EXPECT_FALSE(m_pBar->IsExpanded());
    EXPECT_LT(m_pBar->GetRect().width, wide);
    m_pBar->SetExpanded(true);
    EXPECT_EQ(m_pBar->GetRect().width, wide);
}

TEST_F(DlgTrumpShortcutBarTest, TheStoreKeepsWhetherTheBarWasCollapsed)
{
    auto* store = new CHudQueueStore;
    m_pBar->SetPositionStore(store);
    m_pBar->SetExpanded(false);
    m_pBar->SetPos(HUD_POSITION(40, 50));
    ASSERT_EQ(m_pBar->SavePosition(), 1);
    const HUD_RECT saved = m_pBar->GetRect();
    ASSERT_EQ(store->m_Values.size(), 5u);
    EXPECT_EQ(store->m_Values.back(), 0);

    m_pBar->SetExpanded(true);
    EXPECT_EQ(m_pBar->LoadPosition(), 1);
    EXPECT_FALSE(m_pBar->IsExpanded());
    EXPECT_EQ(m_pBar->GetRect().x, saved.x);
    EXPECT_EQ(m_pBar->GetRect().width, saved.width);

    // Expanded is stored as 1; a rectangle without the flag behind it (an
    // older profile) opens expanded.
    m_pBar->SetExpanded(true);
    ASSERT_EQ(m_pBar->SavePosition(), 1);
    EXPECT_EQ(store->m_Values.back(), 1);
    store->m_Values = {40, 50, saved.width, saved.height};
    m_pBar->SetExpanded(false);
    EXPECT_EQ(m_pBar->LoadPosition(), 1);
    EXPECT_TRUE(m_pBar->IsExpanded());
}

TEST_F(DlgTrumpShortcutBarTest, LogoutEmptiesAndHidesTheBar)
{
    WearFirst();
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    SpValue(4, 0);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pBar->GetXpState(), 0);
    EXPECT_FALSE(m_pBar->IsVisible());
    EXPECT_EQ(m_pBar->GetSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pBar->GetRing()->GetProgress(), 0);
}

} // namespace
