// Menus and their items: item measures, list items and cells, popup
// placement, choosing, cascading submenus, handler spreading, hidden items,
// and menus loaded from menu files.
#include <gtest/gtest.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDListItem.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Drives menus through simulated pointer input, direct calls and menu files, on a fresh active
// screen for each test. A test builds a root menu, hands it to the fixture for deletion, opens it
// as a popup and then aims at rows by computed screen points. Submenus are attached to an item of
// their parent and are not registered for deletion themselves. Row points depend on the menu's
// current position, so they are taken only after the menu has been opened.
class HUDMenuTest : public ::testing::Test {
protected:
    HUDMenuTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        GetWindowManager()->SetActiveScreen(1);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }
    ~HUDMenuTest() override
    {
        // The popups are closed while the menus still exist, so the screen holds none of them as a
        // popup when they are deleted. The test bed is a member and is destroyed only after this
        // body.
        m_pScreen->ClosePopups();
        for (CHUDMenu* menu : m_Menus)
            delete menu;
    }

    CHUDMenu* NewMenu(int32_t id, std::initializer_list<const char16_t*> captions)
    {
        auto* menu = new CHUDMenu(nullptr, id, HUD_RECT());
        // Item ids follow from the menu id: menu 1 gets 11, 12, 13 and menu 2 gets 21, 22. Tests
        // use these numbers to address items.
        int32_t itemId = id * 10;
        // The current item count is passed as the index, so each caption is appended and the order
        // of the list is kept.
        for (const char16_t* caption : captions)
            menu->InsertItem(caption, ++itemId, menu->GetItemCount());
        return menu;
    }
    CHUDMenu* Own(CHUDMenu* menu)
    {
        // A null menu may be stored too, for example from a failed load, since deleting a null
        // pointer does nothing.
        m_Menus.push_back(menu);
        return menu;
    }
    // The screen point of an item's row (a few pixels in).
    static HUD_POSITION RowPoint(CHUDMenu* menu, int32_t index)
    {
        HUD_POSITION point(menu->GetPos().x + 10, menu->GetPos().y);
        CHUDSplitFrame frame;
        frame.SetStyle(menu->GetSplitStyle());
        // The border size covers both edges, so half of it is the top border, where the first row
        // begins.
        point.y += frame.GetBorderSize().height / 2;
        // Only visible items before the index add height, because hidden ones take no row. With
        // item 1 hidden, index 2 gives a point in the second row.
        for (int32_t i = 0; i < index; ++i)
            if (menu->GetItem(i)->IsVisible())
                point.y += menu->GetItem(i)->GetSize().height;
        // Three pixels down puts the point inside the row instead of on its edge. Tests that need
        // the row's top subtract the 3 again.
        point.y += 3;
        return point;
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    std::vector<CHUDMenu*> m_Menus;
};

TEST_F(HUDMenuTest, ItemsMeasureTheirCaptionPlusTheFrameAndTheirExtraHeight)
{
    CHUDMenu* menu = Own(NewMenu(1, {}));
    CHUDMenuItem* item = menu->InsertItem(u"Open", 7, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), kHUDItemMenu);
    EXPECT_EQ(item->GetID(), 7);
    EXPECT_EQ(item->GetCaptionText()->GetFormat(), 0x908u);
    CHUDSplitFrame frame;
    // The same frame is built here from style 1007, so the expected size follows the loaded
    // resources and not fixed pixel counts.
    frame.SetStyle(GetHUDRes()->GetSplitStyle(1007));
    const HUD_SIZE border = frame.GetBorderSize();
    const HUD_SIZE caption = item->GetCaptionText()->GetSize();
    ASSERT_GT(caption.width, 0);
    EXPECT_EQ(item->GetSize().width, caption.width + border.width);
    EXPECT_EQ(item->GetSize().height, caption.height + border.height);
    item->SetExtraHeight(6);
    // Setting the same value twice shows that it replaces the old extra height and is not added to
    // it.
    item->SetExtraHeight(6);
    EXPECT_EQ(item->GetSize().height, caption.height + border.height + 6) << "+6, not +12";
    item->SetCaption(u"Open");
    EXPECT_EQ(item->GetSize().height, caption.height + border.height + 6) << "the caption keeps the extra height";

    // Insertion bounds; the menu is the widest item plus its own frame.
    EXPECT_EQ(menu->InsertItem(u"x", 1, -1), nullptr);
    EXPECT_EQ(menu->InsertItem(u"x", 1, 2), nullptr);
    EXPECT_EQ(menu->GetItemCount(), 1);
    CHUDMenuItem* wide = menu->InsertItem(u"Open everything", 8, 1);
    ASSERT_EQ(menu->GetItem(1), wide);
    // Inserting at 0 moves the others down, so the order is now A, Open, Open everything.
    CHUDMenuItem* first = menu->InsertItem(u"A", 9, 0);
    EXPECT_EQ(menu->GetItem(0), first);
    EXPECT_EQ(menu->FindItem(8), wide);
    EXPECT_EQ(menu->FindItem(99), nullptr);
    CHUDSplitFrame menuFrame;
    menuFrame.SetStyle(GetHUDRes()->GetSplitStyle(1006));
    const HUD_SIZE menuBorder = menuFrame.GetBorderSize();
    EXPECT_EQ(menu->GetSize().width, wide->GetSize().width + menuBorder.width);
    // The height of the second item includes its 6 extra pixels, so the extra height also makes
    // the menu taller.
    EXPECT_EQ(menu->GetSize().height, first->GetSize().height + item->GetSize().height + wide->GetSize().height +
                                          menuBorder.height);
    EXPECT_EQ(item->GetFrame().GetSize().width, wide->GetSize().width) << "every row as wide as the menu";
    // The extra height lies outside the item's frame: the item takes it up in the menu, but its
    // frame is 6 pixels shorter.
    EXPECT_EQ(item->GetFrame().GetSize().height, item->GetSize().height - 6);
    menu->SetFixedWidth(300);
    menu->SetItemCaption(first, u"B");
    // The fixed width replaces the widest item's width, and the menu's border still comes on top.
    // It has to hold after the caption change as well.
    EXPECT_EQ(menu->GetSize().width, 300 + menuBorder.width);
    // Three items have indexes 0 to 2, so 3 is refused with 0 and nothing is removed.
    EXPECT_EQ(menu->RemoveItem(3), 0);
    EXPECT_EQ(menu->RemoveItem(0), 1);
    EXPECT_EQ(menu->GetItem(0), item);

    // The icon keeps playing when given its own file again.
    ASSERT_EQ(item->SetIcon("fx\\a.spr"), 1);
    CHUDSprite* icon = item->GetIcon();
    EXPECT_EQ(item->SetIcon("fx\\a.spr"), 1);
    EXPECT_EQ(item->GetIcon(), icon);
    EXPECT_EQ(menu->SetItemTips(item, u"Opens it"), 1);
    ASSERT_NE(item->GetTips(), nullptr);
    EXPECT_TRUE(item->GetTips()->IsEnabled());
    // A count of 1 means that exactly one reference to the tooltip is held after it was set
    // through the menu.
    EXPECT_EQ(item->GetTips()->GetRefCount(), 1);
}

TEST_F(HUDMenuTest, ListItemsHoldTheirTextAndCells)
{
    CHUDListItem row(m_pDialog, nullptr, u"Name");
    EXPECT_EQ(row.GetKind(), kHUDItemList);
    EXPECT_EQ(row.GetSize().width, row.GetTextObject()->GetSize().width);
    EXPECT_GT(row.GetSize().width, 0);
    // The row has no cells yet, so only index 0 is accepted; cells cannot be placed with a hole
    // before them.
    EXPECT_EQ(row.InsertCell(u"a", 1), nullptr);
    CHUDListItem* a = row.InsertCell(u"a", 0);
    CHUDListItem* b = row.InsertCell(u"b", 1);
    EXPECT_EQ(row.InsertCell(u"c", 3), nullptr);
    // Inserting in front moves the earlier cells from 0 and 1 to 1 and 2, and their pointers stay
    // the same.
    CHUDListItem* front = row.InsertCell(u"front", 0);
    EXPECT_EQ(row.GetCell(0), front);
    EXPECT_EQ(row.GetCell(1), a);
    EXPECT_EQ(row.GetCell(2), b);
    EXPECT_EQ(row.GetCell(3), nullptr);
    EXPECT_EQ(row.GetCell(-1), nullptr);
    EXPECT_EQ(a->GetParent(), &row);
    row.SetText(u"Longer name");
    // The item's width has to follow its text after a change, not keep the value measured at
    // construction.
    EXPECT_EQ(row.GetSize().width, row.GetTextObject()->GetSize().width);
    // Drawn in a 0 x 0 clip, the text is laid out in a 0 x 0 box.
    row.Draw(HUD_POSITION(10, 10), HUD_RECT(10, 10, 0, 0), 0);
    EXPECT_EQ(row.GetTextObject()->GetExtent().width, 0);

    // The item chain.
    row.SetNextItem(a);
    a->SetNextItem(b);
    // The argument counts steps along the chain: 0 is the item itself, 2 is two links on, and
    // going past the end gives null.
    EXPECT_EQ(row.GetItemAfter(0), &row);
    EXPECT_EQ(row.GetItemAfter(2), b);
    EXPECT_EQ(row.GetItemAfter(3), nullptr);
    row.SetState(kHUDItemSelected | kHUDItemHover, true);
    row.SetState(kHUDItemHover, false);
    // Only the selected bit of this mask was set here, so a true answer means that one matching
    // bit is enough.
    EXPECT_TRUE(row.HasState(kHUDItemSelected | kHUDItemDisabled));
    EXPECT_FALSE(row.HasState(kHUDItemHover));
}

TEST_F(HUDMenuTest, PopupOpensUpAndLeftAtTheScreenCorner)
{
    CHUDMenu* menu = Own(NewMenu(1, {u"One", u"Two"}));
    const HUD_SIZE size = menu->GetSize();
    struct Case {
        HUD_POSITION point, at;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{799, 599}, {799 - size.width, 599 - size.height}},
        {{799, 100}, {799 - size.width, 100}},
        {{100, 599}, {100, 599 - size.height}},
    };
    for (const Case& c : cases) {
        // The same menu is opened again without being closed in between, and each call has to
        // succeed and move it to the new place.
        ASSERT_EQ(menu->Popup(c.point, m_pDialog), 1);
        EXPECT_EQ(menu->GetPos().x, c.at.x);
        EXPECT_EQ(menu->GetPos().y, c.at.y);
        EXPECT_EQ(m_pScreen->IsPopup(menu), 1);
        EXPECT_EQ(m_pScreen->GetPopupOwner(), m_pDialog);
    }
    CHUDMenu* other = Own(NewMenu(2, {u"Three"}));
    other->Popup({10, 10}, nullptr);
    EXPECT_EQ(m_pScreen->IsPopup(menu), 0) << "a popup closes the others";
}

TEST_F(HUDMenuTest, ChoosingAnEnabledLeafClosesThePopupsAndRaises116)
{
    CHUDMenu* menu = Own(NewMenu(1, {u"Leaf", u"Off", u"Parent"}));
    // The third item has a submenu, so it is not a leaf, and clicking it must not count as a
    // choice.
    menu->SetItemSubmenu(2, NewMenu(2, {u"Inner"}));
    menu->EnableItemByID(12, false);
    EXPECT_FALSE(menu->IsItemEnabled(menu->GetItem(1)));
    std::vector<std::pair<int32_t, uint32_t>> chosen;
    const CHUDMenuItem* chosenItem = nullptr;
    // Event 116 carries the chosen item as object 0 and its id as word 1. The sender id is that of
    // the menu, while the sender pointer is null.
    menu->AddEventHandler(this, 116, [&](CHUDMessage* m) {
        auto* n = static_cast<CHUDNotifyMessage*>(m);
        EXPECT_EQ(m->GetSender(), nullptr);
        chosen.push_back({m->GetSenderID(), n->GetWord(1)});
        chosenItem = n->GetObject<CHUDMenuItem>(0);
    });
    struct Case {
        const char* what;
        int32_t index;
        bool chosen;
    } cases[] = {{"disabled", 1, false}, {"with a submenu", 2, false}, {"leaf", 0, true}};
    for (const Case& c : cases) {
        chosen.clear();
        menu->Popup({100, 100}, nullptr);
        const HUD_POSITION at = RowPoint(menu, c.index);
        m_Bed.MouseMove(at.x, at.y);
        m_Bed.Click(at.x, at.y);
        EXPECT_EQ(chosen.size(), c.chosen ? 1u : 0u) << c.what;
        // Clicks on the disabled item and on the item with a submenu leave the menu open; only the
        // choice closes it.
        EXPECT_EQ(m_pScreen->IsPopup(menu), c.chosen ? 0 : 1) << c.what;
    }
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].first, 1);
    EXPECT_EQ(chosen[0].second, 11u);
    EXPECT_EQ(chosenItem, menu->GetItem(0));

    // A release without a press on the menu chooses nothing.
    chosen.clear();
    menu->Popup({100, 100}, nullptr);
    const HUD_POSITION at = RowPoint(menu, 0);
    // The message goes straight to the menu, so its position is relative to the menu, which was
    // opened at (100, 100).
    CHUDMouseMessage release(0, HUD_POSITION(at.x - 100, at.y - 100));
    menu->OnLButtonUp(&release);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(m_pScreen->IsPopup(menu), 1);
}

TEST_F(HUDMenuTest, SubmenusCascadeAndCloseAsThePointerMoves)
{
    CHUDMenu* menu = Own(NewMenu(1, {u"Plain", u"More"}));
    CHUDMenu* sub = NewMenu(2, {u"Inner one", u"Inner two"});
    menu->SetItemSubmenu(1, sub);
    EXPECT_TRUE(menu->GetItem(1)->HasState(kHUDItemSubmenu));
    std::vector<int32_t> senders;
    // The handler is added to the root menu only, after the submenu is attached, and the choice
    // made in the submenu later has to reach it.
    menu->AddEventHandler(this, 116, [&](CHUDMessage* m) { senders.push_back(m->GetSenderID()); });
    menu->Popup({100, 100}, nullptr);

    // Row points use the menu's position, so this can be computed only after Popup has placed the
    // menu.
    const HUD_POSITION more = RowPoint(menu, 1);
    m_Bed.MouseMove(more.x, more.y);
    EXPECT_EQ(menu->GetHoverItem(), menu->GetItem(1));
    EXPECT_TRUE(menu->GetItem(1)->HasState(kHUDItemHover));
    ASSERT_EQ(menu->GetOpenSubmenu(), sub);
    EXPECT_EQ(m_pScreen->IsPopup(sub), 1);
    // At the row's origin (inside the menu's left border), moved right by the
    // menu width less the 6-pixel overlap.
    CHUDSplitFrame frame;
    frame.SetStyle(menu->GetSplitStyle());
    frame.SetSize(menu->GetSize());
    // With a menu 90 wide and a left border of 4, the submenu would start at 100 + 4 + 90 - 6 =
    // 188.
    EXPECT_EQ(sub->GetPos().x, 100 + frame.GetPieceRect(1, 1).x + menu->GetSize().width - 6);

    // Into the submenu: it stays open; the parent's row is no longer hovered.
    const HUD_POSITION inner = RowPoint(sub, 1);
    m_Bed.MouseMove(inner.x, inner.y);
    EXPECT_EQ(m_pScreen->IsPopup(sub), 1);
    EXPECT_EQ(sub->GetHoverItem(), sub->GetItem(1));
    // Back to the parent's other item: the submenu closes.
    const HUD_POSITION plain = RowPoint(menu, 0);
    m_Bed.MouseMove(plain.x, plain.y);
    EXPECT_EQ(m_pScreen->IsPopup(sub), 0);
    EXPECT_EQ(menu->GetOpenSubmenu(), nullptr);

    // A choice in the submenu reports the submenu's id to the same handler.
    m_Bed.MouseMove(more.x, more.y);
    // The submenu opens again at the same place, so the point computed for its row before is still
    // right.
    m_Bed.MouseMove(inner.x, inner.y);
    m_Bed.Click(inner.x, inner.y);
    // The single entry 2 is the submenu's id: the choice is reported once, and not a second time
    // for the parent menu.
    EXPECT_EQ(senders, std::vector<int32_t>{2});
    EXPECT_EQ(m_pScreen->IsPopup(menu), 0);

    // Removing the handler removes it from the submenu too.
    menu->RemoveEventHandler(116);
    EXPECT_EQ(sub->GetEventHandler(116), nullptr);
    // Scripts: on all, or on the menu only.
    menu->AddScriptHandlerToAll(m_pDialog, 116, "OnMenu");
    ASSERT_NE(sub->GetEventHandler(116), nullptr);
    EXPECT_EQ(sub->GetEventHandler(116)->scriptFunction, "OnMenu");
    menu->RemoveEventHandler(116);
    menu->AddScriptHandler(m_pDialog, 116, "OnMenu");
    // The script handler added to the menu alone must not reach the submenu, unlike the one added
    // to all just before.
    EXPECT_EQ(sub->GetEventHandler(116), nullptr);
}

TEST_F(HUDMenuTest, SubmenusOpenLeftAndLiftAtTheScreenEdges)
{
    CHUDMenu* menu = Own(NewMenu(1, {u"A", u"B", u"C"}));
    CHUDMenu* sub = NewMenu(2, {u"1", u"2", u"3", u"4"});
    menu->SetItemSubmenu(2, sub);
    CHUDMenu* empty = NewMenu(3, {});
    menu->SetItemSubmenu(1, empty);
    // The size is set by hand because a menu without items has no rows to give it a height.
    empty->SetSize(HUD_SIZE(40, 300)); // reaches past the bottom
    menu->Popup({790, 595}, nullptr); // opens up and left
    const HUD_POSITION row = RowPoint(menu, 2);
    m_Bed.MouseMove(row.x, row.y);
    ASSERT_EQ(menu->GetOpenSubmenu(), sub);
    // The overlap of 6 pixels is kept on the other side: the submenu's right edge lies 6 pixels
    // inside the menu's left edge.
    EXPECT_EQ(sub->GetPos().x, menu->GetPos().x - sub->GetSize().width + 6);
    // Lifted by its height less one row's share: its last row lines up with
    // the hovered row.
    const int32_t rowY = row.y - 3;
    // For example, four rows in a height of 80 give a share of 20, so the submenu starts 60 pixels
    // above the hovered row.
    EXPECT_EQ(sub->GetPos().y, rowY + sub->GetSize().height / 4 - sub->GetSize().height);
    // An empty submenu is not lifted (no division by zero).
    const HUD_POSITION middle = RowPoint(menu, 1);
    m_Bed.MouseMove(middle.x, middle.y);
    ASSERT_EQ(menu->GetOpenSubmenu(), empty);
    // Its top stays level with the hovered row, although its height of 300 reaches past the bottom
    // of the screen.
    EXPECT_EQ(empty->GetPos().y, middle.y - 3);
    menu->SetAllItemsEnabled(false);
    // Disabling all items also reaches the items of submenus, at least one level down as checked
    // here.
    EXPECT_TRUE(sub->GetItem(3)->HasState(kHUDItemDisabled));
    EXPECT_TRUE(menu->GetItem(0)->HasState(kHUDItemDisabled));
}

TEST_F(HUDMenuTest, HiddenItemsTakeNoRowButKeepTheirHeight)
{
    CHUDMenu* menu = Own(NewMenu(1, {u"First", u"Hidden", u"Third"}));
    const int32_t height = menu->GetSize().height;
    menu->ShowItemByID(12, false);
    // Hiding an item leaves the menu's height as it was, so the rows close up and the free space
    // remains.
    EXPECT_EQ(menu->GetSize().height, height);
    menu->Popup({100, 100}, nullptr);
    // The second row now holds the third item.
    HUD_POSITION row;
    const HUD_POSITION second = RowPoint(menu, 2);
    // HitTest takes a position relative to the menu, so the 100 of the popup position is taken off
    // the screen point.
    EXPECT_EQ(menu->HitTest(HUD_POSITION(10, second.y - 100), row), menu->GetItem(2));
    // Drawn: two captions.
    std::vector<std::u16string> lines = m_Bed.DecodeText(m_Bed.Frame());
    std::u16string all;
    for (const std::u16string& line : lines)
        all += line + u"|";
    EXPECT_NE(all.find(u"First"), std::u16string::npos);
    EXPECT_NE(all.find(u"Third"), std::u16string::npos);
    EXPECT_EQ(all.find(u"Hidden"), std::u16string::npos);
}

TEST_F(HUDMenuTest, MenuFilesBuildMenusOrNothing)
{
    auto write = [&](const std::string& items) {
        // Each call overwrites the same file, so a load sees only the items passed to that call.
        m_Bed.WriteFile("HUD/Menu.xml", "<?xml version=\"1.0\"?>\n<ChildMenu id=\"1\" name=\"m\">" + items + "</ChildMenu>");
        return GetFactoryMgr()->LoadMenu("Menu.xml");
    };
    // The second item has two child menus and a tips key without a text, to check which child is
    // used and that a missing tip does not fail the load.
    CHUDMenu* menu = Own(write(
        "<MenuItem id=\"11\" caption=\"IDS_OK\" tips=\"IDS_CANCEL\" interval=\"6\"/>"
        "<MenuItem id=\"12\" caption=\"IDS_CANCEL\" tips=\"IDS_NONE\">"
        "<ChildMenu id=\"2\" name=\"a\"><MenuItem id=\"21\" caption=\"IDS_OK\"/></ChildMenu>"
        "<ChildMenu id=\"3\" name=\"b\"/></MenuItem>"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetID(), 1);
    EXPECT_EQ(menu->GetWindowName(), "m");
    ASSERT_EQ(menu->GetItemCount(), 2);
    // The caption in the file is a string key, and the item shows the text found for it.
    EXPECT_EQ(menu->GetItem(0)->GetCaption(), u"OK");
    EXPECT_EQ(menu->GetItem(0)->GetExtraHeight(), 6);
    ASSERT_NE(menu->GetItem(0)->GetTips(), nullptr);
    EXPECT_EQ(static_cast<CHUDTips*>(menu->GetItem(0)->GetTips())->GetText(), u"Cancel");
    EXPECT_EQ(menu->GetItem(1)->GetTips(), nullptr) << "an unknown tips key gives no tooltip";
    ASSERT_NE(menu->GetItem(1)->GetSubMenu(), nullptr);
    EXPECT_EQ(menu->GetItem(1)->GetSubMenu()->GetID(), 2) << "the first child menu counts";

    struct Case {
        const char* what;
        std::string items;
    } failing[] = {
        {"second item without caption", "<MenuItem id=\"11\" caption=\"IDS_OK\"/><MenuItem id=\"12\"/>"},
        {"item without id", "<MenuItem caption=\"IDS_OK\"/>"},
        {"child menu without name",
         "<MenuItem id=\"11\" caption=\"IDS_OK\"><ChildMenu id=\"2\"><MenuItem id=\"21\" caption=\"IDS_OK\"/>"
         "</ChildMenu></MenuItem>"},
        {"child menu without id", "<MenuItem id=\"11\" caption=\"IDS_OK\"><ChildMenu name=\"x\"/></MenuItem>"},
    };
    for (const Case& c : failing)
        EXPECT_EQ(write(c.items), nullptr) << c.what;
    // The root menu needs an id as well; a name alone is not enough to build it.
    m_Bed.WriteFile("HUD/Menu.xml", "<ChildMenu name=\"m\"/>");
    EXPECT_EQ(GetFactoryMgr()->LoadMenu("Menu.xml"), nullptr);
}

} // namespace
