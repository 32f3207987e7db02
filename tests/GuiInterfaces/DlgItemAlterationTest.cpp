// The item alteration window on its layout: its six tabs and controls, the
// server's show events, the tab radios with the GUI-control notices, the
// busy status, Escape and a map change during the upgrade chant, and help.
#include "DlgItemAlterationTestSupport.h"

#include <functional>

#include "HUDButton.h"
#include "HUDRadioButton.h"
#include "PanelItemAlterationDrill.h"
#include "PanelItemAlterationInlay.h"
#include "PanelItemAlterationStoneMerge.h"
#include "PanelItemAlterationTakeOff.h"
#include "PanelItemAlterationUpgrade.h"
#include "PnlStarLevelInherit.h"
#include "WorldDialogs.h"

namespace {

using alterationtest::AlterationTest;
using Notices = std::vector<std::pair<uint64_t, uint32_t>>;

// Loads the item alteration window from its layout and checks it from outside: which tab panel is
// visible, which GUI-control notices went out, whether the busy status is set. Open puts the
// window on a tab and then forgets what was sent, so a case sees only the traces of its own step.
// Server events come in through Notify, tab clicks through screen coordinates and keys through
// OnKeyDown. Tab numbers 1 to 6 mean the same in Open, Panel, ClickRadio and the case tables, and
// 0 stands for no tab. The notice tables list {flag, state} pairs in the order sent, because that
// order is part of what is checked.
constexpr uint32_t kOpened = 1;
constexpr uint32_t kClosed = 2;

class DlgItemAlterationTest : public AlterationTest {
protected:
    // AlterationTest sets up the tables, the bag and the bag window before the window is loaded. A
    // failed assertion here keeps the case's body from running, so the bodies use m_pDialog
    // without a null check.
    void SetUp() override
    {
        AlterationTest::SetUp();
        m_pDialog = LoadAlteration();
        ASSERT_NE(m_pDialog, nullptr);
    }
    // Shows the window on a tab as the server does, then forgets what went.
    void Open(int32_t panel)
    {
        // Panel 0 means no tab, so no radio is checked for it.
        if (panel)
            m_pDialog->GetRadio(panel)->SetCheck(1);
        m_pDialog->SelectPanel(panel, false);
        m_pDialog->Show(true);
        // Drops the notices that checking the radio or selecting the tab may have caused.
        ClearSent();
    }
    // Maps the tab number to its panel. Whatever is not 1 to 5 gives the star level panel, so
    // callers have to stay within 1 to 6: Panel(0) would not be null.
    CHUDPanel* Panel(int32_t index) const
    {
        switch (index) {
        case 1: return m_pDialog->GetPanelDrill();
        case 2: return m_pDialog->GetPanelInlay();
        case 3: return m_pDialog->GetPanelUpgrade();
        case 4: return m_pDialog->GetPanelTakeOff();
        case 5: return m_pDialog->GetPanelStoneMerge();
        default: return m_pDialog->GetPanelStarLevelInherit();
        }
    }
    std::vector<int32_t> VisiblePanels() const
    {
        // Collects each visible tab instead of stopping at the first, so a tab left open under
        // another fails the comparison: 2 left visible under 3 gives {2, 3} where {3} is expected.
        std::vector<int32_t> shown;
        for (int32_t i = 1; i <= 6; ++i)
            if (Panel(i)->IsVisible())
                shown.push_back(i);
        return shown;
    }
    void ClickRadio(int32_t index)
    {
        // Clicks the middle of the radio on the screen, so the click takes the player's way
        // through the window and not a direct call. The window has to be shown first.
        const HUD_RECT rect = m_pDialog->GetRadio(index)->GetScreenRect();
        m_pBed->Click(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }

    // An upgradable sword (star record 1001 leads to 1002) with its tools,
    // in the upgrade tab, and the server's chant start.
    void StartUpgradeChant()
    {
        // AddItem overwrites a record with the same id, so a case can call this helper twice and
        // start from the same data.
        ItemTemplate& sword = m_Tables.AddItem(100, "Sword", 1);
        sword.nStrengthenID = 1;
        m_Tables.AddItem(75100, "Tool", 34);
        // Record 1001 gets level 1 and leads to 1002; record 1002 gets level 2 and has -1 as its
        // next, which ends the chain.
        for (uint32_t id : {1001u, 1002u}) {
            EquipAttrTemplate& attr = m_Tables.m_Attrs[id] = alterationtest::Zeroed<EquipAttrTemplate>();
            attr.nAttrId = id;
            attr.iAttrLevel = int32_t(id - 1000);
            ItemAlterationTemplate& record = m_Tables.AddAlteration(id);
            record.iSucceedPropId = id == 1001 ? 1002 : -1;
            record.nMaterialA = 75100;
            record.fSucceedPro4 = 0.5f;
        }
        // The sword lies in slot 0 and carries star record 1001, the start of the chain above. The
        // next item is a stack of four tools in slot 1, of the template that both records name as
        // their material.
        ItemImage item = alterationtest::BagItem(100, 0);
        item.nStarAttrId = 1001;
        Put(item);
        Put(alterationtest::BagItem(75100, 1, 0, 4));
        Open(3);
        // At(0) is the sword just put into the bag, so the pointer is not null here.
        m_pDialog->GetPanelUpgrade()->SetItem(*At(0));
        // The chant starts on the server's event, not on a click; the state check makes sure that
        // a case about cancelling really has a chant to cancel.
        Notify(INLMSG_ITEM_UPGRADE_START_CHANT);
        ASSERT_EQ(m_pDialog->GetPanelUpgrade()->GetState(), PanelItemAlterationUpgrade::kChanting);
        // After this, any request a case reads back comes from its own key or event.
        ClearSent();
    }

    DlgItemAlteration* m_pDialog = nullptr;
};

TEST_F(DlgItemAlterationTest, TheWindowNeedsItsSixTabsAndItsControls)
{
    EXPECT_EQ(g_pDlgItemAlteration, m_pDialog);
    // The tabs are built with the window but stay hidden until one is selected, which is why the
    // current panel is still 0.
    for (int32_t i = 1; i <= 6; ++i) {
        ASSERT_NE(Panel(i), nullptr) << i;
        EXPECT_EQ(Panel(i)->GetParent(), m_pDialog);
        EXPECT_FALSE(Panel(i)->IsVisible());
    }
    EXPECT_EQ(m_pDialog->GetCurrentPanel(), 0);

    // Each row breaks one thing: either control or panel is set and the other is null. The member
    // is the name the console has to report for it.
    const struct {
        const char* control; // a control left out of the window's layout
        const char* panel;   // or a tab layout that does not load
        const char* member;
    } cases[] = {
        {nullptr, "DlgItemAlteration_PanelDrill.xml", "m_pPanelDrill"},
        {nullptr, "DlgItemAlteration_PanelInlay.xml", "m_pPanelInlay"},
        {nullptr, "DlgItemAlteration_PanelUpgrade.xml", "m_pPanelUpgrade"},
        {nullptr, "DlgItemAlteration_StoneGetDown.xml", "m_pPanelTakeOff"},
        {nullptr, "DlgItemAlteration_StoneMake.xml", "m_pPanelStoneMerge"},
        {nullptr, "DlgItemAlteration_PanelStarLevelInherit.xml", "m_pPnlStartLevelInherit"},
        {"DlgItemAlteration_RadDrill", nullptr, "m_pRadDrill"},
        {"DlgItemAlteration_RadInlay", nullptr, "m_pRadInlay"},
        {"DlgItemAlteration_RadUpgrade", nullptr, "m_pRadUpgrade"},
        {"DlgItemAlteration_RadStoneMake", nullptr, "m_pRadStoneMerge"},
        {"DlgItemAlteration_RadStoneGetDown", nullptr, "m_pRadTakeOff"},
        {"DlgItemAlteration_BtnClose", nullptr, "m_pBtnClose"},
        {"DlgItemAlteration_BtnHelp", nullptr, "m_pBtnHelp"},
        {"DlgItemAlteration_RadStarLevelInherit", nullptr, "m_pRadStarLevelInherit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Without this, a line left by an earlier row could satisfy the console check.
        m_pBed->Engine().ClearConsoleLines();
        // A row about a tab keeps the window's own layout whole under the broken name, so the tab
        // file is the only thing that can fail.
        m_pBed->WriteFile("HUD/Broken.xml", c.control ? LayoutWithout("DlgItemAlteration.xml", c.control)
                                                      : logintest::ReadSourceFile("DlgItemAlteration.xml"));
        // The tab's file is replaced in place, since the window loads it by its fixed name.
        if (c.panel)
            m_pBed->WriteFile(std::string("HUD/") + c.panel, "<NoPanel/>");
        EXPECT_EQ(LoadWorld<DlgItemAlteration>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgItemAlteration, Line "));
        // Puts the real tab layout back. Otherwise the following rows would fail on this tab too,
        // and the full load after the loop would return null.
        if (c.panel)
            m_pBed->WriteFile(std::string("HUD/") + c.panel, logintest::ReadSourceFile(c.panel));
    }
    // The first window stays the one the others read.
    EXPECT_NE(LoadWorld<DlgItemAlteration>("DlgItemAlteration.xml"), nullptr);
}

TEST_F(DlgItemAlterationTest, ShowEventsPickTheTabWithoutAnOpenedNotice)
{
    // The star level tab's flag, used both in the 64-bit field of the show event and in the
    // expected notices.
    const uint64_t kStarLevel = 0x40000000;
    // A tab picked by the server reports only the closing of the tab it replaces. For "drilling
    // over inlay" the window goes from tab 2 to tab 1 and sends {0x20000, closed}, with no opened
    // notice for 0x10000. A tab that is already shown sends nothing.
    const struct Case {
        const char* what;
        int32_t before; // the tab shown before (0: the window is hidden)
        uint32_t event;
        std::function<void(IMessageWriter&)> payload;
        bool shown;
        int32_t current;
        Notices notices;
    } cases[] = {
        {"drilling over inlay", 2, INLMSG_ITEM_ALTERATION_DRILL_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); },
         true, 1, {{0x20000, kClosed}}},
        {"inlay from hidden", 0, INLMSG_ITEM_ALTERATION_INLAY_SHOW, [](IMessageWriter& w) { w.WriteBits(7, 32); },
         true, 2, {}},
        {"upgrade over upgrade", 3, INLMSG_ITEM_ALTERATION_UPGRADE_SHOW,
         [](IMessageWriter& w) { w.WriteBits(1, 32); }, true, 3, {}},
        {"drilling 0 closes the inlay", 2, INLMSG_ITEM_ALTERATION_DRILL_SHOW,
         [](IMessageWriter& w) { w.WriteBits(0, 32); }, false, 0, {{0x20000, kClosed}}},
        {"removal", 1, INLMSG_ITEM_ALTERATION_TAKEOFF_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); }, true, 4,
         {{0x10000, kClosed}}},
        // The removal tab is selected even for 0, then closed with the window.
        {"removal 0", 1, INLMSG_ITEM_ALTERATION_TAKEOFF_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); }, false,
         0, {{0x10000, kClosed}, {0x10000000, kClosed}}},
        {"stone making", 4, INLMSG_STONEMERGE_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); }, true, 5,
         {{0x10000000, kClosed}}},
        {"stone making 2 shows the bare window", 4, INLMSG_STONEMERGE_SHOW,
         [](IMessageWriter& w) { w.WriteBits(2, 32); }, true, 0, {{0x10000000, kClosed}}},
        {"stone making 0", 5, INLMSG_STONEMERGE_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); }, false, 0,
         {{0x20000000, kClosed}}},
        {"star level", 1, INLMSG_SHOW_GUI,
         [](IMessageWriter& w) {
             // The payload is a 64-bit flag and then an 8-bit state, in that order; state 1 shows
             // the tab.
             w.WriteBits64(kStarLevel, 64);
             w.WriteBits(1, 8);
         },
         true, 6, {{0x10000, kClosed}}},
        {"star level hidden", 6, INLMSG_SHOW_GUI,
         [](IMessageWriter& w) {
             // State 2 for the tab that is shown closes the whole window, and the closing notice
             // carries the same flag.
             w.WriteBits64(kStarLevel, 64);
             w.WriteBits(2, 8);
         },
         false, 0, {{kStarLevel, kClosed}}},
        {"another GUI flag changes nothing", 2, INLMSG_SHOW_GUI,
         [](IMessageWriter& w) {
             // The inlay tab's flag with state 1, sent while that tab is already shown: tab 2
             // stays and no notice goes out.
             w.WriteBits64(0x20000, 64);
             w.WriteBits(1, 8);
         },
         true, 2, {}},
        {"stone merge close", 5, INLMSG_STONEMERGE_CLOSEGUI, [](IMessageWriter&) {}, false, 0,
         {{0x20000000, kClosed}}},
        {"logout", 3, INLMSG_S2C_PLAYER_LOGOUT, [](IMessageWriter&) {}, false, 0, {{0x100000, kClosed}}},
        {"login", 3, INLMSG_S2C_PLAYER_LOGIN, [](IMessageWriter&) {}, true, 3, {}},
        {"map change", 1, INLMSG_NOTIFY_GOTO_MAP, [](IMessageWriter&) {}, false, 0, {{0x10000, kClosed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts hidden, so a row with 0 before really begins without a window.
        m_pDialog->Show(false);
        if (c.before)
            Open(c.before);
        // Open clears only for rows that start on a tab. For the others, the closing notice from
        // hiding the last row's window has to be dropped here.
        ClearSent();
        Notify(c.event, c.payload);
        EXPECT_EQ(m_pDialog->IsVisible(), c.shown);
        EXPECT_EQ(m_pDialog->GetCurrentPanel(), c.current);
        // With no current tab the list has to be empty, even when the window itself is shown as in
        // "stone making 2".
        EXPECT_EQ(VisiblePanels(), c.current ? std::vector<int32_t>{c.current} : std::vector<int32_t>{});
        EXPECT_EQ(GuiControls(), c.notices);
        // The busy status follows the window and not the tab, so the bare window has it as well.
        EXPECT_EQ(HasStatus(kItemAlterationStatus), c.shown);
        // The bare window has no current tab and therefore no radio to look at.
        if (c.shown && c.current) {
            EXPECT_EQ(m_pDialog->GetRadio(c.current)->GetCheck(), 1);
        }
    }
}

TEST_F(DlgItemAlterationTest, RadiosSwitchTabsWithBothNotices)
{
    Open(1);
    // The shown tab's radio sends nothing.
    m_pDialog->GetRadio(1)->SetCheck(1);
    // Neither checking the radio from code nor clicking it on the screen may close and reopen the
    // tab it already stands for.
    ClickRadio(1);
    EXPECT_TRUE(GuiControls().empty());
    EXPECT_EQ(VisiblePanels(), std::vector<int32_t>{1});

    // Each row starts on the tab the row before it left, beginning with tab 1 opened above, so the
    // rows cannot be reordered. They go from 1 to 6 and back to 1, and the closed notice comes
    // before the opened one.
    const struct {
        int32_t radio;
        Notices notices;
    } cases[] = {
        {2, {{0x10000, kClosed}, {0x20000, kOpened}}},
        {3, {{0x20000, kClosed}, {0x100000, kOpened}}},
        {4, {{0x100000, kClosed}, {0x10000000, kOpened}}},
        {5, {{0x10000000, kClosed}, {0x20000000, kOpened}}},
        {6, {{0x20000000, kClosed}, {0x40000000, kOpened}}},
        {1, {{0x40000000, kClosed}, {0x10000, kOpened}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        ClearSent();
        ClickRadio(c.radio);
        EXPECT_EQ(GuiControls(), c.notices);
        EXPECT_EQ(VisiblePanels(), std::vector<int32_t>{c.radio});
        EXPECT_EQ(m_pDialog->GetCurrentPanel(), c.radio);
    }
    // The notice itself: {6, 213, u64 flag, u8 state} and nothing more.
    const std::vector<worldtest::Request> sent = Requests();
    // The last row cleared the record before its click, so exactly its two messages are left: the
    // closing of 0x40000000 and the opening of 0x10000.
    ASSERT_EQ(sent.size(), 2u);
    // The 64-bit flag shows up as two words, the low one first: 0x10000 and then 0. The state byte
    // does not fill a word and is counted in the remaining 8 bits.
    EXPECT_EQ(sent[1].words, (std::vector<uint32_t>{6, 213, 0x10000, 0}));
    EXPECT_EQ(sent[1].restBits, 8u);
}

TEST_F(DlgItemAlterationTest, HidingClosesTheTabOnceAndEndsTheBusyStatus)
{
    Open(6);
    EXPECT_TRUE(HasStatus(kItemAlterationStatus));
    // One press has to give exactly one closing notice; comparing the whole list would show a
    // second one from the tab being hidden along with the window.
    m_pDialog->GetCloseButton()->Click();
    EXPECT_FALSE(m_pDialog->IsVisible());
    EXPECT_EQ(GuiControls(), (Notices{{0x40000000, kClosed}}));
    EXPECT_FALSE(HasStatus(kItemAlterationStatus));
    EXPECT_EQ(m_pDialog->GetCurrentPanel(), 0);
}

TEST_F(DlgItemAlterationTest, EscapeAndMapChangeCancelTheUpgradeChant)
{
    StartUpgradeChant();
    // Key 27 is Escape. The handler window recorded in the message tells whether the dialog took
    // the key.
    CHUDKeyMessage escape(27, 0);
    m_pDialog->OnKeyDown(&escape);
    EXPECT_EQ(escape.GetHandlerWindow(), m_pDialog);
    EXPECT_TRUE(m_pDialog->IsVisible());
    ASSERT_EQ(Requests().size(), 1u);
    // The cancel request is its two leading words and no payload. The window stays open, because
    // the first Escape belongs to the chant.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 446}));
    EXPECT_EQ(Requests()[0].restBits, 0u);

    // The chant ended: the next Escape hides the window.
    Notify(INLMSG_ITEM_UPGRADE_OVER);
    // If the panel were still chanting, the next Escape would cancel again instead of hiding the
    // window, and the checks below would mean something else.
    ASSERT_NE(m_pDialog->GetPanelUpgrade()->GetState(), PanelItemAlterationUpgrade::kChanting);
    ClearSent();
    CHUDKeyMessage again(27, 0);
    m_pDialog->OnKeyDown(&again);
    EXPECT_FALSE(m_pDialog->IsVisible());
    // Hiding sends only the tab's closing notice and no second cancel.
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{213}));

    // Other keys are not the window's.
    Open(3);
    // The handler must not be the dialog here, so that a key it has no use for can go on to
    // others.
    CHUDKeyMessage other('A', u'A');
    m_pDialog->OnKeyDown(&other);
    EXPECT_NE(other.GetHandlerWindow(), m_pDialog);
    EXPECT_TRUE(m_pDialog->IsVisible());

    // A map change during the chant cancels it and closes the window (the
    // hidden tab cancels its own chant too).
    StartUpgradeChant();
    Notify(INLMSG_NOTIFY_GOTO_MAP);
    // Both cancels go out before the closing notice, so their order is checked as well as their
    // number.
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{446, 446, 213}));
    EXPECT_FALSE(m_pDialog->IsVisible());
}

TEST_F(DlgItemAlterationTest, HelpShowsTheTopicOfTheShownTab)
{
    // The topic cannot be worked out from the tab number: tabs 1, 2, 4 and 5 have 70 plus the
    // number, while tabs 3 and 6 have 83 and 86.
    const struct {
        int32_t panel;
        int32_t topic;
    } cases[] = {{1, 71}, {2, 72}, {3, 83}, {4, 74}, {5, 75}, {6, 86}};
    // The help button shows its topic in the guide window, so that window has to exist before the
    // first click.
    ASSERT_NE(LoadGuideBook(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        Open(c.panel);
        m_pDialog->GetHelpButton()->Click();
        EXPECT_EQ(ShownHelpTopic(), c.topic);
    }
    // No tab shown: no help.
    g_pDlgGuideSystem->Show(false);
    // The guide was hidden first because topic 86 of the last row would still be showing.
    // Selecting panel 0 leaves the window open without a tab, and -1 means that no topic is shown.
    m_pDialog->SelectPanel(0, false);
    m_pDialog->GetHelpButton()->Click();
    EXPECT_EQ(ShownHelpTopic(), -1);
}

TEST_F(DlgItemAlterationTest, TheWorldScreensRowMakesThisWindow)
{
    // The row is looked up by its position number, so the order of the table does not matter.
    const WorldDialogRow* row = nullptr;
    for (const WorldDialogRow& candidate : kWorldDialogRows)
        if (candidate.nPosition == 41)
            row = &candidate;
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->szLayout, "DlgItemAlteration.xml");
    // Calls the row's own loader with the row's own layout, so a row that pairs the wrong two
    // fails here.
    CHUDDialog* made = row->pLoad(row->szLayout, GetWindowManager()->FindScreen(kScreenWorld));
    // The loader returns the base type; the cast proves which window it made.
    auto* dialog = dynamic_cast<DlgItemAlteration*>(made);
    ASSERT_NE(dialog, nullptr);
    // A second window of the class leaves the instance to the first.
    EXPECT_EQ(g_pDlgItemAlteration, m_pDialog);
    ASSERT_NE(dialog->GetPanelStoneMerge(), nullptr);
}

} // namespace
