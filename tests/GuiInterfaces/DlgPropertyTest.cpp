// The property window on its layouts: every control and every tab needed,
// the tabs switched by their buttons and by ShowTab, the caption and the
// VIP pictures from the character record, equipping opening the window, the
// automatic battle stopped by a map change or death, and the service the
// client shell reaches the window through.
#include "PropertyTestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "DlgPackage.h"
#include "DlgVip.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HUDPanel.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "AssistRecover.h"
#include "PanelPropertyAssistant.h"
#include "PnlPropTussle.h"
#include "PropertyWindowService.h"
#include "PropertyWindows.h"
#include "SlotObject.h"

namespace {

using propertytest::PropertyWindowTest;

// Loads the property window on top of the base fixture's world. Each test starts with a loaded
// dialog, the global pointing at it and an empty list of sent requests, and then drives it through
// notices, clicks or direct calls.
class DlgPropertyTest : public PropertyWindowTest {
protected:
    void SetUp() override
    {
        PropertyWindowTest::SetUp();
        m_pDialog = LoadProperty();
        ASSERT_NE(m_pDialog, nullptr);
        ASSERT_EQ(g_pDlgProperty, m_pDialog);
        // Drops whatever loading sent, so a test sees only the requests its own steps cause.
        ClearSent();
    }

    // Asks the dialog about each index below TAB_COUNT and returns the shown ones in ascending
    // order. Comparing the result with a one-element vector therefore checks two things: the
    // wanted tab shows, and no other tab does.
    std::vector<int32_t> VisibleTabs() const
    {
        std::vector<int32_t> tabs;
        for (int32_t tab = 0; tab < DlgProperty::TAB_COUNT; ++tab)
            if (m_pDialog->IsTabVisible(tab))
                tabs.push_back(tab);
        return tabs;
    }
    // Writes the body of an equipment swap notice: a 32-bit 1, a string, a 32-bit 4, the
    // container, the slot and a single bit. The order and the bit widths must match what the
    // dialog reads; only container and slot vary between the cases.
    static void WriteSwap(IMessageWriter& w, uint32_t container, uint32_t slot)
    {
        w.WriteBits(1, 32);
        w.WriteString("0123456789abcdef0123456789abcdef0123");
        w.WriteBits(4, 32);
        w.WriteBits(container, 32);
        w.WriteBits(slot, 32);
        w.WriteBits(0, 1);
    }

    DlgProperty* m_pDialog = nullptr;
};

TEST_F(DlgPropertyTest, EveryControlAndEveryTabAreNeeded)
{
    for (int32_t tab = 0; tab < DlgProperty::TAB_COUNT; ++tab)
        EXPECT_NE(m_pDialog->GetTabPanel(tab), nullptr) << tab;
    // -1 and 8 lie just outside the tabs 0 to 7. They give null, or not visible, instead of
    // failing.
    EXPECT_EQ(m_pDialog->GetTabPanel(-1), nullptr);
    EXPECT_EQ(m_pDialog->GetTabPanel(8), nullptr);
    EXPECT_FALSE(m_pDialog->IsTabVisible(8));

    // Pairs the control's name in the layout with the member name printed in the load error, since
    // the two differ.
    const struct {
        const char* control;
        const char* member;
    } controls[] = {{"DlgProperty_BtnHelp", "m_ui.m_pBtnHelp"},
                    {"DlgProperty_BtnClose", "m_ui.m_pBtnClose"},
                    {"DlgProperty_RadReputation", "m_ui.m_pRadReputation"},
                    {"DlgProperty_RadNoble", "m_ui.m_pRadNoble"},
                    {"DlgProperty_PellixVipPic", "m_ui.m_pPellixVipPic"},
                    {"DlgProperty_VipPosFlag", "m_ui.m_pVipPosFlag"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        // Broken.xml is written afresh from the real layout in each pass, so exactly one control
        // is missing at a time.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgProperty.xml", c.control));
        // Without this the message logged in an earlier pass would still be there to be found.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgProperty>("Broken.xml"), nullptr);
        // The match stops before the line number, so moving code about in the dialog's source does
        // not break the test.
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgProperty, Line "));
    }

    // One tab that cannot be read fails the whole dialog; the tussle and
    // noble tabs say so first.
    const struct {
        const char* layout;
        const char* logged;
    } tabs[] = {{"DlgProperty_PanelEquipment.xml", nullptr},
                {"DlgProperty_PanelProperty.xml", nullptr},
                {"DlgProperty_Assistant.xml", nullptr},
                {"DlgProperty_PanelTussle.xml", "Load Control Failed m_pPnlPropTussle, File DlgProperty"},
                {"DlgProperty_PanelVip.xml", "Load Control Failed m_pPnlPropNoble, File DlgProperty"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.layout);
        // The main layout stays whole and one tab's file becomes an element that is no window, so
        // the failure can come from that tab alone.
        m_pBed->WriteFile(std::string("HUD/") + t.layout, "<nothing/>");
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgProperty>("DlgProperty.xml"), nullptr);
        // A null entry means that the failed load is all that is checked; no particular message is
        // expected.
        if (t.logged) {
            EXPECT_TRUE(ConsoleHas(t.logged));
        }
        // Puts the real layout back. Otherwise the next pass would fail because of this tab and
        // prove nothing about its own.
        m_pBed->WriteFile(std::string("HUD/") + t.layout, logintest::ReadSourceFile(t.layout));
    }
}

TEST_F(DlgPropertyTest, TabsFollowTheirButtonsShowTabAndLogin)
{
    // The shortcut bar carries the button whose check mark follows the window, and the guide book
    // shows the help topic, so both must be loaded before the checks below.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    ASSERT_NE(LoadGuideBook(), nullptr);
    EXPECT_EQ(VisibleTabs(), std::vector<int32_t>{0});
    m_pDialog->ShowTab(DlgProperty::TAB_NOBLE);
    EXPECT_TRUE(m_pDialog->IsVisible());
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_PROPERTY));
    EXPECT_EQ(VisibleTabs(), std::vector<int32_t>{7});
    // ShowTab has to move the radio button along with the panel, or the row of buttons would point
    // at a tab that is not shown.
    EXPECT_NE(m_pDialog->GetTabRadio(7)->GetCheck(), 0);

    // An unknown tab only shows the dialog.
    m_pDialog->Show(false);
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_PROPERTY));
    // 12 is past the last tab, 7. The window comes back with the tab it had before it was hidden.
    m_pDialog->ShowTab(12);
    EXPECT_TRUE(m_pDialog->IsVisible());
    EXPECT_EQ(VisibleTabs(), std::vector<int32_t>{7});

    // A click on a tab button switches.
    const HUD_POSITION at = m_pDialog->GetTabRadio(DlgProperty::TAB_PROPERTY)->GetScreenPos();
    // Five pixels in from the corner lands inside the button, so the switch runs through the real
    // mouse path and not through a direct call.
    m_pBed->Click(at.x + 5, at.y + 5);
    EXPECT_EQ(VisibleTabs(), std::vector<int32_t>{1});

    // Help opens the visible tab's topic; the values tab names 32.
    m_pDialog->ShowHelp();
    EXPECT_EQ(ShownHelpTopic(), 32);

    // The window is open on tab 1 at this point, so the login notice has to hide it and also take
    // both panel and button back to tab 0.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pDialog->IsVisible());
    EXPECT_EQ(VisibleTabs(), std::vector<int32_t>{0});
    EXPECT_NE(m_pDialog->GetTabRadio(0)->GetCheck(), 0);
}

// The record holds two VIP title ids without saying which is the partner
// platform's and which the game's: both pictures stay hidden.
TEST_F(DlgPropertyTest, CaptionFollowsTheCharacterAndTheVipPicturesStayHidden)
{
    // Both titles exist in the template data, so the pictures staying hidden cannot be put down to
    // an unknown title.
    m_PropertyData.AddTitle(11, 10000);
    m_PropertyData.AddTitle(12, 10000);
    // Both ids set, the first one alone, and none.
    const uint32_t cases[][2] = {{11, 12}, {11, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1]);
        Player().nVipTitleA = c[0];
        Player().nVipTitleB = c[1];
        // The record is changed in place, and the dialog reads it again when this notice arrives.
        Notify(INLMSG_CHAR_DATA_UPDATE);
        std::u16string caption;
        // The expected caption is built from the same string table entry with the player's name
        // and profession, so the check holds whatever wording the table carries.
        FormatW(caption, GetHUDString("IDS_DLG_PROPERTY_CAPTION").c_str(), std::u16string(u"Me"),
                GetProfessionName(1));
        ASSERT_NE(m_pDialog->GetCaption(), nullptr);
        EXPECT_EQ(m_pDialog->GetCaption()->GetText(), caption);
        EXPECT_FALSE(m_pDialog->GetPellixVipPicture()->IsVisible());
        EXPECT_FALSE(m_pDialog->GetGameVipPicture()->IsVisible());
    }
}

TEST_F(DlgPropertyTest, EquippingOpensTheEquipmentTabButNotForMountsIncenseOrFashion)
{
    // The arguments are the item id, its type and its equipment position. The position of each
    // item here equals the slot it is put into below.
    m_PropertyData.AddItem(100, 1, 0);  // weapon
    m_PropertyData.AddItem(114, 1, 14); // mount
    m_PropertyData.AddItem(118, 1, 18);
    m_PropertyData.AddItem(119, 1, 19);
    m_PropertyData.AddItem(200, 11, 11); // a talisman
    m_Items.Put(1, 0, 100);
    m_Items.Put(1, 14, 114);
    m_Items.Put(1, 18, 118);
    m_Items.Put(1, 19, 119);
    m_Items.Put(1, 11, 200);
    // The same weapon in another container: if the window stays shut for it, the container is the
    // reason and not the item.
    m_Items.Put(2, 0, 100);
    const struct {
        uint32_t container, slot;
        // Container 1 slot 0 holds the weapon and is the one case that opens. Slots 14, 18 and 19
        // are excluded positions, slot 11 holds the talisman, slot 5 is empty, and container 2 is
        // not the one with the worn equipment.
        bool opens;
    } cases[] = {{1, 0, true}, {1, 14, false}, {1, 18, false}, {1, 19, false}, {1, 11, false},
                 {1, 5, false}, {2, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.container << ":" << c.slot);
        // Parks the dialog on another tab and hides it, so that both the opening and the switch to
        // the equipment tab can only come from the notice.
        m_pDialog->ShowTab(DlgProperty::TAB_HONOR);
        m_pDialog->Show(false);
        Notify(INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, [&](IMessageWriter& w) { WriteSwap(w, c.container, c.slot); });
        EXPECT_EQ(m_pDialog->IsVisible(), c.opens);
        EXPECT_EQ(m_pDialog->IsTabVisible(DlgProperty::TAB_EQUIPMENT), c.opens);
    }
    // A notice cut short is ignored.
    Notify(INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    // The last case left the window hidden. A notice that ends after its first field gives no
    // container or slot to act on, so it must stay that way.
    EXPECT_FALSE(m_pDialog->IsVisible());
}

// Runs the same notices against a running and an idle battle. A running one must end with one
// system message and one request to the server; an idle one must cause neither.
TEST_F(DlgPropertyTest, AMapChangeOrDeathStopsARunningBattle)
{
    PanelPropertyAssistant* assistant = m_pDialog->GetAssistant();
    ASSERT_NE(assistant, nullptr);
    const struct {
        uint32_t eventId;
        bool running;
        // The system messages expected after the notice: a map change and a death give different
        // ids, and an idle battle gives none.
        std::vector<uint32_t> messages;
    } cases[] = {{INLMSG_NOTIFY_GOTO_MAP, true, {17502}},
                 {INLMSG_S2C_PLAYER_DEAD, true, {17503}},
                 {INLMSG_NOTIFY_GOTO_MAP, false, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eventId);
        if (c.running) {
            // A response with the value 0 is what puts the dialog into battle; the flag is not set
            // directly.
            Notify(INLMSG_AUTOFIGHT_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 32); });
            ASSERT_TRUE(m_pDialog->IsAutoFighting());
        }
        // Cleared after the battle has begun, so that only what the stop itself sends is compared
        // below.
        ClearSent();
        Notify(c.eventId);
        EXPECT_FALSE(m_pDialog->IsAutoFighting());
        EXPECT_EQ(SystemMessageIds(), c.messages);
        const std::vector<worldtest::Request> requests = Requests();
        if (c.running) {
            ASSERT_EQ(requests.size(), 1u);
            // The whole word list is compared, so an extra or missing argument fails the test as
            // well as a wrong id.
            EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_AUTOFIGHT_REQUEST, 1}));
        } else {
            EXPECT_TRUE(requests.empty());
        }
    }
}

TEST_F(DlgPropertyTest, TheAssistantIsReachedThroughTheDialog)
{
    PanelPropertyAssistant* assistant = m_pDialog->GetAssistant();
    ASSERT_NE(assistant, nullptr);
    // An item object serves for a skill here. Slot 3 takes it below, so what these checks exercise
    // is the index and not the kind of object.
    CItemSlotObject* object = CreateItemTemplateSlotObject(&m_PropertyData.AddItem(4242, 1, 0));
    ASSERT_NE(object, nullptr);
    // Skill slots 2 to 4 are the assistant's three; others do nothing.
    for (int32_t index : {1, 5})
        m_pDialog->SetAssistSpellSlot(object, index);
    // 1 and 5 are the neighbours of the accepted range 2 to 4; after both calls all the spell
    // slots must still be empty.
    for (CHUDSlot* slot : assistant->GetFightUI().m_pSlotSpell)
        EXPECT_EQ(slot->GetObject(), nullptr);
    m_pDialog->SetAssistSpellSlot(object, 3);
    // The array starts at skill slot 2, so index 3 lands in entry 3 - 2 = 1.
    EXPECT_EQ(assistant->GetFightUI().m_pSlotSpell[1]->GetObject(), object);
    // Hiding with the assistant tab shown sends the changed battle settings.
    m_pDialog->ShowTab(DlgProperty::TAB_ASSISTANT);
    // Cleared once the tab is shown, so the count below covers the hiding alone.
    ClearSent();
    m_pDialog->Show(false);
    size_t saves = 0;
    // Hiding may send other requests too, so the settings saves are picked out by the message id
    // in the second word. The length is checked first because a request may be shorter.
    for (const worldtest::Request& request : Requests())
        if (request.words.size() >= 2 && request.words[1] == uint32_t(INLMSG_SAVE_CHAR_SETTING))
            ++saves;
    EXPECT_EQ(saves, 1u);
}

// A medicine picked up from the bag and put down on the assistant's first
// recovery slot goes there; an item that is no medicine is refused with the
// assistant's message. Both windows are on the screen, side by side.
TEST_F(DlgPropertyTest, ABagItemDroppedOnTheAssistantsRecoverySlot)
{
    // The bag's bottom and slot panels have layouts of their own, which must be in place before
    // the bag is loaded.
    for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                               "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    DlgPackage* bag = LoadWorld<DlgPackage>("DlgPackage.xml");
    ASSERT_NE(bag, nullptr);
    m_PropertyData.AddItem(4301, 2, 0).iReuseA = 100; // a medicine that restores health
    m_PropertyData.AddItem(4302, 37, 0); // trade goods
    m_Items.Put(2, 0, 4301, "drug");
    m_Items.Put(2, 1, 4302, "goods");
    // Grows the container to 20 cells; the first two hold the items and the rest are empty.
    m_Items.m_Containers[2].resize(20);
    // The items went straight into the test's container, so the bag has to be told by a notice
    // that container 2 changed.
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    bag->SetOpenSlotCount(DlgPackage::kSlotCount);
    m_pDialog->Show(true);
    m_pDialog->ShowTab(DlgProperty::TAB_ASSISTANT);
    m_pDialog->SetPos(HUD_POSITION(0, 0));
    // Sets the bag's right edge on the screen's right edge, away from the dialog at the left. On a
    // screen 1024 wide, a bag 300 wide would start at 724.
    bag->SetPos(HUD_POSITION(GetHUDSystem()->GetScreenSize().width - bag->GetSize().width, 0));
    bag->Show(true);
    CHUDSlot* recovery = m_pDialog->GetAssistant()->GetRecoverUI().m_pSlotArray[0];
    // A hidden slot could not take the drop, so the test stops here if the tab did not come up.
    ASSERT_TRUE(recovery->IsVisible());
    // Works in screen coordinates, as the mouse calls do. A window at x 10 that is 36 wide has its
    // centre at 28.
    const auto centre = [](CHUDWindow* window) {
        const HUD_RECT at = window->GetScreenRect();
        return HUD_POSITION(at.x + at.width / 2, at.y + at.height / 2);
    };
    const HUD_POSITION to = centre(recovery);
    // The trade goods in cell 1 go first and the medicine in cell 0 second, so the final state
    // must show the medicine and a single refusal.
    for (const int32_t index : {1, 0}) {
        SCOPED_TRACE(index);
        const HUD_POSITION from = centre(bag->FindSlot(index));
        // Queued before the pick-up, because pressing on a bag slot enters a drag loop that does
        // not return until the item is put down. The move to the target and the second press are
        // played from inside that loop.
        m_pBed->QueueInput([&] {
            m_pBed->MouseMove(to.x, to.y);
            m_pBed->LeftDown(to.x, to.y);
        });
        m_pBed->MouseMove(from.x, from.y);
        m_pBed->LeftDown(from.x, from.y);
        m_pBed->LeftUp(to.x, to.y);
        // A step left in the queue would mean that the drag loop did not run to its end and the
        // drop was not tried.
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
        EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
    }
    EXPECT_EQ(m_pDialog->GetAssistant()->GetRecover().GetSetting().nItem[0], 4301u);
    ASSERT_NE(recovery->GetObject(), nullptr);
    // Exactly one message: the refused goods are reported, and the accepted medicine is silent.
    EXPECT_EQ(SystemMessageIds(), std::vector<uint32_t>{14253});
}

TEST_F(DlgPropertyTest, ItemTypesThatDoNotInterruptTheBattle)
{
    // The types that leave the battle running. Each test item gets the id 1000 plus its type, so
    // type 17 is item 1017 and a failure names the type.
    const uint32_t calm[] = {1, 2, 5, 10, 11, 15, 17, 18, 19, 43, 44, 47, 54, 57, 59, 60};
    for (uint32_t type : calm)
        m_PropertyData.AddItem(1000 + type, type, 0);
    // Picked from the gaps in the list above: 3 and 4 lie between 2 and 5, 12 follows 11, 46 lies
    // between 44 and 47, and 61 follows 60. A check by range instead of by single type would fail
    // on them.
    for (uint32_t type : {3u, 4u, 12u, 46u, 61u})
        m_PropertyData.AddItem(1000 + type, type, 0);
    for (uint32_t type : calm)
        EXPECT_FALSE(DlgProperty::IsItemInterruptingAutoFight(1000 + type)) << type;
    for (uint32_t type : {3u, 4u, 12u, 46u, 61u})
        EXPECT_TRUE(DlgProperty::IsItemInterruptingAutoFight(1000 + type)) << type;
    // No template has this id. An unknown item counts as interrupting.
    EXPECT_TRUE(DlgProperty::IsItemInterruptingAutoFight(999999));
}

// The module's load step installs the service the shell's 'C' key and its
// battle stops go through.
TEST_F(DlgPropertyTest, TheShellReachesTheWindowThroughItsService)
{
    BindPropertyWindows();
    IPropertyWindowService* service = GetPropertyWindowService();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetPropertyWindow(), m_pDialog);
    Notify(INLMSG_AUTOFIGHT_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_TRUE(service->IsAutoFighting());
    // Casting must not end the battle: the stop on the next line still finds it running.
    service->CastDuringAutoFight(42);
    // The result tells whether there was a battle to stop, which is why the second call returns
    // false.
    EXPECT_TRUE(StopAutoFightIfRunning());
    EXPECT_FALSE(service->IsAutoFighting());
    EXPECT_FALSE(StopAutoFightIfRunning());
    // Unbinding has to clear the service pointer, so that callers find no service once the windows
    // are gone.
    UnbindPropertyWindows();
    EXPECT_EQ(GetPropertyWindowService(), nullptr);
}

} // namespace

namespace {

// The noble level button: a click with a change kind asks about the noble
// tab (the later kind's text), and OK opens the property window there.
// The automatic recovery runs every frame, the window hidden or not, and the
// bind question of an unbound potion runs frames: while it waits, the
// recovery asks nothing again, however long the player takes.
TEST_F(DlgPropertyTest, TheRecoveryAsksOneBindQuestionAtATime)
{
    // A medicine with a bind type that is not yet bound, which is what makes its use ask a
    // question first.
    m_PropertyData.AddItem(74300, 2, 0).iBindType = 1;
    m_Items.Put(2, 3, 74300, "K3");
    AssistRecoverSetting setting;
    // Starts from the defaults and then sets up the first recovery entry alone.
    CAssistRecover::GetDefaultSettings(setting);
    setting.byUse = 1;
    setting.byPercent[0] = 1;
    setting.nPercent[0] = 50;
    setting.nItem[0] = 74300;
    ASSERT_NE(m_pDialog->GetAssistant(), nullptr);
    m_pDialog->GetAssistant()->GetRecover().SetSetting(setting);
    // 100 of 1000 is 10 %, below the entry's 50 %, so the recovery wants to use the potion. Read
    // as a plain amount, 100 would be above 50 and nothing would be asked.
    Player().nMaxHp = 1000;
    Player().nHp = 100;
    ASSERT_FALSE(m_pDialog->IsVisible());
    size_t most = 0;
    // Counts the visible message boxes among the top windows of the world screen and keeps the
    // highest count seen, so a second box is noticed even if it has closed again by the end.
    auto countBoxes = [&most] {
        size_t open = 0;
        for (CHUDWindow* window : GetWindowManager()->FindScreen(kScreenWorld)->GetTopWindows())
            if (dynamic_cast<CHUDMessageBox*>(window) && window->IsVisible())
                ++open;
        most = std::max(most, open);
    };
    // Four long frames, each followed by a count. They play while the question is waiting, about
    // 12400 ms in all, which gives the recovery repeated chances to ask again.
    for (int i = 0; i < 4; ++i) {
        m_pBed->QueueFrame(3100);
        m_pBed->QueueInput(countBoxes);
    }
    m_pBed->AdvanceClock(5000);
    m_pBed->Frame(16);
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    // 0 would mean that the question was not asked at all, and 2 that a second one was stacked on
    // it.
    EXPECT_EQ(most, 1u);
    // Every question ended unanswered: nothing was used.
    for (const auto& request : Requests())
        EXPECT_NE(request.words.size() > 1 ? request.words[1] : 0u, uint32_t(INLMSG_C2D_USEITEM));
}

// Loads the property window first and then the noble level button, because confirming the button's
// question opens the property window.
class DlgVipTest : public PropertyWindowTest {
protected:
    void SetUp() override
    {
        PropertyWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgVip_MiniBtn.xml", logintest::ReadSourceFile("DlgVip_MiniBtn.xml"));
        m_pDialog = LoadProperty();
        ASSERT_NE(m_pDialog, nullptr);
        m_pVip = LoadWorld<DlgVip>("DlgVip_MiniBtn.xml");
        ASSERT_NE(m_pVip, nullptr);
        ASSERT_EQ(g_pDlgVip, m_pVip);
        ASSERT_NE(m_pVip->GetButton(), nullptr);
    }
    void TearDown() override
    {
        // A question left open by a test is closed while its world screen still exists.
        CloseKyvBoxes(kScreenWorld);
        PropertyWindowTest::TearDown();
    }

    DlgProperty* m_pDialog = nullptr;
    DlgVip* m_pVip = nullptr;
};

TEST_F(DlgVipTest, AClickAsksAboutTheNobleTabOnlyWithAChangeKind)
{
    EXPECT_FALSE(m_pVip->IsVisible());
    m_pVip->ShowButton(true);
    // No change kind has been set yet, so the click leaves the button in place and opens no
    // question.
    m_pVip->OnClick();
    EXPECT_TRUE(m_pVip->IsVisible());
    EXPECT_TRUE(m_pVip->GetButton()->IsVisible());
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());

    m_pVip->SetChangeKind(DlgVip::kLevelUp);
    // The second call replaces the first; the two are not queued, and the level-down text alone is
    // asked below.
    m_pVip->SetChangeKind(DlgVip::kLevelDown);
    m_pVip->OnClick();
    // The click uses up the change: the button hides and the kind goes back to none, so the same
    // change is not asked about twice.
    EXPECT_FALSE(m_pVip->IsVisible());
    EXPECT_EQ(m_pVip->GetChangeKind(), DlgVip::kNone);
    ASSERT_EQ(OpenKyvTexts(kScreenWorld),
              std::vector<std::u16string>{GetHUDString("IDS_PROP_NOBLE_LEVEL_DOWN_TIP")});
    // Button 1 is the OK answer.
    OpenKyvBoxes(kScreenWorld)[0]->PressButton(1);
    EXPECT_TRUE(m_pDialog->IsVisible());
    EXPECT_TRUE(m_pDialog->IsTabVisible(DlgProperty::TAB_NOBLE));

    // Logout hides it.
    m_pVip->ShowButton(true);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pVip->IsVisible());
}

} // namespace

namespace {

// The arena tab: the level and its experience bar, the match counts and the
// win rate, 0 % without matches or without an experience requirement.
class PnlPropTussleTest : public PropertyWindowTest {
protected:
    // Template data with arena levels alone. A level without a row gives null, which the test uses
    // with level 9.
    class CTussleData final : public CDataTemplate {
    public:
        std::map<uint32_t, TussleLevelTemplate> m_Levels;
        const TussleLevelTemplate* GetTussleLevelTemplate(uint32_t level) const override
        {
            auto it = m_Levels.find(level);
            return it == m_Levels.end() ? nullptr : &it->second;
        }
    };
    void SetUp() override
    {
        PropertyWindowTest::SetUp();
        m_pDialog = LoadProperty();
        ASSERT_NE(m_pDialog, nullptr);
        m_pTussle = static_cast<PnlPropTussle*>(m_pDialog->GetTabPanel(DlgProperty::TAB_TUSSLE));
        // Swapped in after the dialog has loaded, so loading still reads the base fixture's data
        // and the arena tab reads these rows afterwards.
        g_pDataTemplate = &m_TussleData;
        for (uint32_t level : {3u, 4u}) {
            TussleLevelTemplate& row = m_TussleData.m_Levels[level];
            // Zeroes the whole row, so fields the test does not set have a known value.
            std::memset(static_cast<void*>(&row), 0, sizeof(row));
            row.nLevel = level;
            // Level 3 needs 400 experience. Level 4 needs 0, which would be a division by zero in
            // the percentage if it were not handled.
            row.nNextLevelExp = level == 3 ? 400 : 0;
        }
    }
    // Writes the arena values into the player's record and then sends the notice that makes the
    // tab read them.
    void Arena(uint32_t level, uint32_t experience, uint32_t matches, uint32_t wins)
    {
        Player().nArenaLevel = level;
        Player().nArenaExperience = experience;
        Player().nArenaMatches = matches;
        Player().nArenaWins = wins;
        Notify(INLMSG_CHAR_DATA);
    }

    // A bar without a text tip gives an empty string, so the comparison fails instead of the test
    // crashing.
    std::u16string BarTip() const
    {
        auto* tips = dynamic_cast<CHUDTips*>(m_pTussle->GetBar()->GetTips());
        return tips ? tips->GetText() : u"";
    }

    CTussleData m_TussleData;
    DlgProperty* m_pDialog = nullptr;
    PnlPropTussle* m_pTussle = nullptr;
};

TEST_F(PnlPropTussleTest, LevelExperienceAndMatches)
{
    // 100 of 400 is 25.0 %. Lost matches are not in the record: 8 played less 6 won leaves 2, and
    // 6 of 8 is 75.0 %.
    Arena(3, 100, 8, 6);
    EXPECT_EQ(m_pTussle->GetLevelLabel()->GetCaption(), u"Arena level 3");
    EXPECT_EQ(m_pTussle->GetExpLabel()->GetCaption(), u"100/400");
    EXPECT_EQ(BarTip(), u"100 of 400 (25.0%)");
    EXPECT_EQ(m_pTussle->GetWinLabel()->GetCaption(), u"6");
    EXPECT_EQ(m_pTussle->GetLostLabel()->GetCaption(), u"2");
    EXPECT_EQ(m_pTussle->GetAllLabel()->GetCaption(), u"8");
    EXPECT_EQ(m_pTussle->GetWinOddsLabel()->GetCaption(), u"75.0%");

    // No matches: 0 %; no requirement: 0 %; a level without a row keeps
    // the experience text.
    Arena(4, 50, 0, 0);
    EXPECT_EQ(m_pTussle->GetWinOddsLabel()->GetCaption(), u"0.0%");
    EXPECT_EQ(BarTip(), u"50 of 0 (0.0%)");
    Arena(9, 70, 0, 0);
    EXPECT_EQ(m_pTussle->GetLevelLabel()->GetCaption(), u"Arena level 9");
    // Experience is 70 by now, but level 9 has no row, so the text of the call before, 50 against
    // 0, is still there. The level label does change.
    EXPECT_EQ(m_pTussle->GetExpLabel()->GetCaption(), u"50/0");
}

} // namespace
