// The pop-up menu on the world screen: items in key order, the layout of
// the stacked items, sub-menus that open to the left of the pointed item
// and stay on the screen, and the pointer moving between them.
#include "WorldWindowTestSupport.h"

#include <tuple>
#include <utility>

#include "HUDInput.h"
#include "HUDPicture.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "MenuBase.h"

namespace {

using worldtest::WorldWindowTest;

// Geometry as tuples, for comparing and printing.
std::pair<int32_t, int32_t> Xy(const HUD_POSITION& p)
{
    return {p.x, p.y};
}
std::pair<int32_t, int32_t> Wh(const HUD_SIZE& s)
{
    return {s.width, s.height};
}
std::tuple<int32_t, int32_t, int32_t, int32_t> Rect(const HUD_RECT& r)
{
    return {r.x, r.y, r.width, r.height};
}

class MenuBaseTest : public WorldWindowTest {
protected:
    CHUDScreen* Screen() { return GetWindowManager()->GetActiveScreen(); }
};

TEST_F(MenuBaseTest, ItemsTakeTheOrderOfTheirKeysAndStack)
{
    MenuBase menu(nullptr, this, -1, HUD_RECT(0, 0, 100, 60));
    EXPECT_EQ(menu.GetUserData(), this);
    menu.SetItemOrigin(HUD_POSITION(4, 6));
    for (int32_t key : {30, 10, 20})
        ASSERT_NE(menu.AddItem(u"item " + std::u16string(1, char16_t('0' + key / 10)), key), nullptr);
    EXPECT_EQ(menu.GetItemIds(), (std::vector<int32_t>{10, 20, 30}));
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        MenuBaseItem* item = menu.GetItemAt(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetID(), 10 * (i + 1));
        EXPECT_EQ(item->GetIndex(), i);
        EXPECT_EQ(item->GetCaptionText()->GetText(), u"item " + std::u16string(1, char16_t('1' + i)));
        EXPECT_EQ(item->GetCaptionText()->GetFormat(), kMenuCaptionFormat);
    }
    // Without an item size the items take no room and the menu shrinks to
    // the origin's height.
    EXPECT_EQ(Wh(menu.GetRect().GetSize()), std::make_pair(0, 6));
    EXPECT_EQ(menu.GetContentHeight(), 0);
    menu.SetItemSize(HUD_SIZE(90, 20));
    menu.LayoutItems();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Rect(menu.GetItemAt(i)->GetRect()), std::make_tuple(4, 6 + 20 * i, 90, 20));
    EXPECT_EQ(menu.GetContentHeight(), 60);
    EXPECT_EQ(Wh(menu.GetRect().GetSize()), std::make_pair(0, 6)); // a set item size leaves the menu alone
    // An item removed behind the menu's back refuses the next one.
    menu.DeleteChild(menu.GetItemAt(1));
    EXPECT_EQ(menu.AddItem(u"late", 5), nullptr);
    EXPECT_EQ(menu.GetItemCount(), 3);
    // Clearing takes the items and their highlights.
    EXPECT_EQ(menu.ClearItems(), 1);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_EQ(menu.GetChildCount(), 1); // the removed item's highlight stays
}

// Items of one key stand in the order they came, each in its own place,
// and the pointer finds each of them.
TEST_F(MenuBaseTest, ItemsOfAnEqualKeyKeepTheirOrder)
{
    MenuBase menu(nullptr, nullptr, -1, HUD_RECT(0, 0, 100, 60));
    menu.SetItemSize(HUD_SIZE(100, 20));
    MenuBaseItem* first = menu.AddItem(u"first", 5);
    MenuBaseItem* second = menu.AddItem(u"second", 5);
    MenuBaseItem* early = menu.AddItem(u"early", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(menu.GetItemIds(), (std::vector<int32_t>{1, 5, 5}));
    const MenuBaseItem* expected[] = {early, first, second};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(menu.GetItemAt(i), expected[i]);
        EXPECT_EQ(menu.GetItemAt(i)->GetIndex(), i);
        EXPECT_EQ(Rect(menu.GetItemAt(i)->GetRect()), std::make_tuple(0, 20 * i, 100, 20));
    }
    menu.OpenSubMenu(2);
    MenuBase* sub = second->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    sub->SetSize(HUD_SIZE(100, 20));
    ASSERT_EQ(menu.ShowAt(HUD_POSITION(600, 100), nullptr, true), 1);
    HUDOnMouseMove(550, 145); // onto the second item of key 5
    EXPECT_EQ(menu.GetOpenSubMenu(), sub);
    Screen()->ClosePopups();
}

TEST_F(MenuBaseTest, SubMenusAreMadeOnceForItemsThatExist)
{
    MenuBase menu(nullptr, nullptr, -1, HUD_RECT(0, 0, 100, 60));
    menu.SetItemSize(HUD_SIZE(100, 20));
    menu.AddItem(u"a", 1);
    menu.AddItem(u"b", 2);
    const struct {
        int32_t index;
        int result;
    } cases[] = {{-1, 0}, {2, 0}, {1, 1}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(menu.OpenSubMenu(c.index), c.result);
    }
    MenuBaseItem* item = menu.GetItemAt(1);
    MenuBase* sub = item->GetSubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetUserData(), &menu);
    EXPECT_EQ(sub->GetParent(), nullptr);
    EXPECT_EQ(Xy(sub->GetPos()), std::make_pair(-100, 20));
    EXPECT_EQ(item->CreateSubMenu(&menu), 0);
    EXPECT_EQ(item->GetSubMenu(), sub);
}

TEST_F(MenuBaseTest, ShowAtPutsTheRightEdgeAtThePoint)
{
    MenuBase menu(nullptr, nullptr, -1, HUD_RECT(0, 0, 120, 40));
    menu.SetItemSize(HUD_SIZE(120, 20));
    menu.AddItem(u"a", 1);
    EXPECT_EQ(menu.ShowAt(HUD_POSITION(600, 100), &menu, true), 1);
    EXPECT_EQ(Xy(menu.GetPos()), std::make_pair(480, 100));
    EXPECT_TRUE(Screen()->IsPopup(&menu));
    menu.OnItemClicked(nullptr);
    EXPECT_FALSE(Screen()->IsPopup(&menu));
}

TEST_F(MenuBaseTest, SubMenusStayOnTheScreen)
{
    const struct {
        int32_t itemY;
        int32_t subHeight;
        int32_t y;
    } cases[] = {{600, 300, 468}, {100, 300, 100}, {468, 300, 468}, {10, 800, 0}};
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    GetHUDSystem()->SetScreenSize(1024, 768);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemY);
        MenuBase menu(nullptr, nullptr, -1, HUD_RECT(0, 0, 100, 800));
        menu.SetItemSize(HUD_SIZE(100, 20));
        menu.SetItemOrigin(HUD_POSITION(0, c.itemY));
        menu.AddItem(u"a", 1);
        ASSERT_EQ(menu.ShowAt(HUD_POSITION(600, 0), nullptr, true), 1);
        menu.OpenSubMenu(0);
        MenuBase* sub = menu.GetItemAt(0)->GetSubMenu();
        sub->SetSize(HUD_SIZE(80, c.subHeight));
        CHUDNotifyMessage enter(kMenuEventItemEnter, menu.GetItemAt(0), 1);
        menu.OnItemEnter(&enter);
        EXPECT_EQ(Xy(sub->GetPos()), std::make_pair(500 - 80, c.y));
        EXPECT_EQ(menu.GetOpenSubMenu(), sub);
        EXPECT_TRUE(Screen()->IsPopup(sub));
        Screen()->ClosePopups();
    }
    GetHUDSystem()->SetScreenSize(screen.width, screen.height);
}

TEST_F(MenuBaseTest, ThePointerCarriesTheSubMenu)
{
    MenuBase menu(nullptr, nullptr, -1, HUD_RECT(0, 0, 100, 60));
    menu.SetItemSize(HUD_SIZE(100, 20));
    menu.AddItem(u"a", 1);
    menu.AddItem(u"b", 2);
    menu.OpenSubMenu(0);
    MenuBase* sub = menu.GetItemAt(0)->GetSubMenu();
    sub->SetItemSize(HUD_SIZE(100, 20));
    sub->AddItem(u"a1", 1);
    sub->SetSize(HUD_SIZE(100, 20));
    ASSERT_EQ(menu.ShowAt(HUD_POSITION(600, 100), nullptr, true), 1);
    HUDOnMouseMove(550, 105); // onto item a
    ASSERT_EQ(menu.GetOpenSubMenu(), sub);
    EXPECT_EQ(Xy(sub->GetPos()), std::make_pair(400, 100));
    HUDOnMouseMove(450, 105); // into the sub-menu
    EXPECT_TRUE(Screen()->IsPopup(sub));
    EXPECT_EQ(menu.GetOpenSubMenu(), sub);
    HUDOnMouseMove(550, 105); // back onto a, then onto b
    HUDOnMouseMove(550, 125);
    EXPECT_FALSE(Screen()->IsPopup(sub));
    EXPECT_EQ(menu.GetOpenSubMenu(), nullptr);
    EXPECT_TRUE(Screen()->IsPopup(&menu));
    Screen()->ClosePopups();
}

} // namespace
