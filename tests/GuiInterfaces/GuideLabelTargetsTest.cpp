// The guide's window paths on the world screen: the condition reader's
// rules (one element names the top window, a text without "&" nothing, an
// empty first element or one longer than 255 characters nothing), the
// visibility check and the top window; the target reader's centre, with
// empty elements skipped, a hidden window on the way, a list view's cell
// picked by its suffix and a list view named without suffix. Then the
// label targets on the real windows: bag items by type and template in the
// inventory's pages, spell and action shortcuts of the shortcut bar, and a
// hidden window on the way.
#include "SkillWindowTestSupport.h"

#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include <DataRecords.h>

#include "DlgAction.h"
#include "DlgPackage.h"
#include "DlgShortcutBar.h"
#include "DlgSpell.h"
#include "GuideSystem.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "PanelAction.h"
#include "SlotObject.h"
#include "quest/GuideLabelTargets.h"

namespace {

using worldtest::WorldWindowTest;

const char* const kGuidePathTestLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<HUDDialog id="-1" name="DlgPathTest">
  <Rect x="100" y="50" width="300" height="300"/>
  <Style color="10000" background="10000" split="10000" font="10000"/>
  <Children>
    <HUDButton id="1" name="DlgPathTest_Btn">
      <Rect x="10" y="20" width="40" height="10"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
    </HUDButton>
    <HUDListView id="2" name="DlgPathTest_Lstv">
      <Rect x="10" y="40" width="200" height="200"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
      <ColumnInfo><SubString>IDS_EMPTY;60;IDS_EMPTY</SubString><SubString>IDS_EMPTY;60;IDS_EMPTY</SubString></ColumnInfo>
    </HUDListView>
  </Children>
</HUDDialog>
)";

std::pair<int32_t, int32_t> GuideXY(const HUD_POSITION& point)
{
    return {point.x, point.y};
}

std::pair<int32_t, int32_t> GuideCentreXY(CHUDWindow* window)
{
    const HUD_POSITION at = window->GetScreenPos();
    return {at.x + window->GetSize().width / 2, at.y + window->GetSize().height / 2};
}

// Where a label of that target type and text points.
std::pair<int32_t, int32_t> GuideTargetXY(int32_t type, const std::string& text)
{
    static GuideLabel label;
    std::memset(static_cast<void*>(&label), 0, sizeof(label));
    label.iPointPosType = type;
    std::strncpy(label.szPointPos, text.c_str(), sizeof(label.szPointPos) - 1);
    return GuideXY(CGuideSystem::GetInstance()->GetLabelTarget(&label));
}

const std::pair<int32_t, int32_t> kGuideTargetNone{400, 1200}; // the bed's screen is 800 x 600

class CGuidePathTestDialog final : public CHUDDialog {
public:
    CGuidePathTestDialog() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};

class GuideLabelTargetsTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgPathTest.xml", kGuidePathTestLayout);
        m_pDlg = LoadWorld<CGuidePathTestDialog>("DlgPathTest.xml");
        ASSERT_NE(m_pDlg, nullptr);
        m_pDlg->Show(true);
        m_pButton = m_pDlg->FindChildByName("DlgPathTest_Btn");
        m_pList = dynamic_cast<CHUDListView*>(m_pDlg->FindChildByName("DlgPathTest_Lstv"));
        ASSERT_NE(m_pButton, nullptr);
        ASSERT_NE(m_pList, nullptr);
    }
    static HUD_POSITION Centre(CHUDWindow* window)
    {
        const HUD_POSITION at = window->GetScreenPos();
        return HUD_POSITION(at.x + window->GetSize().width / 2, at.y + window->GetSize().height / 2);
    }

    CHUDDialog* m_pDlg = nullptr;
    CHUDWindow* m_pButton = nullptr;
    CHUDListView* m_pList = nullptr;
};

TEST_F(GuideLabelTargetsTest, TheConditionReaderNamesTopWindowsAndTheirChildren)
{
    const std::string tooLong(256, 'x');
    const struct {
        std::string text;
        int expected; // 0 none, 1 the dialog, 2 the button
    } cases[] = {
        {"&DlgPathTest", 1},
        {"&DlgPathTest&DlgPathTest_Btn", 2},
        {"DlgPathTest", 0},
        {"&&DlgPathTest", 0},
        {"&DlgPathTest&Missing", 0},
        {"&Missing&DlgPathTest_Btn", 0},
        {"&DlgPathTest&" + tooLong, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHUDWindow* expected = c.expected == 1 ? m_pDlg : c.expected == 2 ? m_pButton : nullptr;
        EXPECT_EQ(FindWindowByPath(c.text.c_str()), expected);
    }
    EXPECT_EQ(FindWindowByPath(nullptr), nullptr);
    EXPECT_EQ(FindPathTopWindow("&DlgPathTest&Missing"), m_pDlg);
    EXPECT_EQ(FindPathTopWindow("DlgPathTest"), nullptr);

    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest&DlgPathTest_Btn"), 1);
    m_pButton->Show(false);
    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest&DlgPathTest_Btn"), 0);
    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest"), 1);
    m_pDlg->Show(false);
    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest"), 0);
    EXPECT_EQ(FindWindowByPath("&DlgPathTest&DlgPathTest_Btn"), m_pButton) << "found even when hidden";
}

TEST_F(GuideLabelTargetsTest, TheTargetReaderGivesTheCentreOrTheNoTargetPoint)
{
    // The bed's screen is 800 x 600.
    const HUD_POSITION none(400, 1200);
    EXPECT_EQ(GuideXY(GetGuideNoTargetPoint()), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&&DlgPathTest&&DlgPathTest_Btn&")), GuideXY(Centre(m_pButton)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("DlgPathTest&DlgPathTest_Btn")), GuideXY(Centre(m_pButton)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest")), GuideXY(Centre(m_pDlg)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&Missing")), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("")), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget(nullptr)), GuideXY(none));
    // A list view without suffix is the target itself; with one, its cell.
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv")), GuideXY(Centre(m_pList)));
    CHUDLabel* cell = m_pList->CreateCellLabel(0, u"cell", 0);
    ASSERT_NE(m_pList->InsertItem(0, 0, cell, 0, 42), nullptr);
    m_pList->UpdateScrollBars();
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv#C0R3D42")), GuideXY(Centre(cell)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv#C0R0D43")), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv#R0")), GuideXY(none));
    // A hidden window on the way.
    m_pButton->Show(false);
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Btn")), GuideXY(none));
    m_pButton->Show(true);
    m_pDlg->Show(false);
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Btn")), GuideXY(none));
}

// The data table with the action window's actions added.
class CGuideTargetActionData final : public CDataTemplate {
public:
    explicit CGuideTargetActionData(const CDataTemplate& rest) : m_Rest(rest) {}
    const RecordList<ActionTemplate>& GetActionTemplateList() const override { return m_ActionList; }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return m_Rest.GetItemTemplate(id); }
    void AddAction(uint32_t id)
    {
        ActionTemplate& action = m_Actions.emplace_back();
        std::memset(static_cast<void*>(&action), 0, sizeof(action));
        action.nActId = id;
        action.nActType = PanelAction::kTypeBase;
        action.nIconID = 1002;
        m_ActionList.push_back(&action);
    }

private:
    const CDataTemplate& m_Rest;
    std::deque<ActionTemplate> m_Actions;
    RecordList<ActionTemplate> m_ActionList;
};

class GuideBarAndBagTargetsTest : public skilltest::SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        m_pBook = new DlgSpell();
        m_pBar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
        ASSERT_NE(m_pBar, nullptr);
        m_pBar->Show(true);
    }
    void TearDown() override
    {
        delete m_pBook;
        SkillWindowTest::TearDown();
    }
    // A learnt spell of its own node in the skill book.
    void BookSpell(uint32_t spell, int32_t node)
    {
        m_Data.AddSpell(spell, node);
        m_Spells.m_Learned.insert(spell);
        m_Spells.m_Book[spell] = SpellBookRecord{spell, uint32_t(node), {}};
        m_pBook->Rebuild();
    }

    DlgSpell* m_pBook = nullptr;
    DlgShortcutBar* m_pBar = nullptr;
    // Outlives the action window, whose slot objects keep its records.
    CGuideTargetActionData m_Actions{m_Data};
};

TEST_F(GuideBarAndBagTargetsTest, BagItemsByTypeAndTemplateInTheInventorysPages)
{
    m_Data.AddItem(501, 1).nItemType = 7;
    m_Data.AddItem(502, 1).nItemType = 9;
    m_Data.AddItem(503, 1).nItemType = 9;
    m_Bag.Put(12, 501, 1, true);
    m_Bag.Put(40, 502, 1);
    m_Bag.Put(70, 503, 1);
    DlgPackage* bag = LoadBag();
    ASSERT_NE(bag, nullptr);
    bag->Show(true);
    for (int32_t page = 1; page < DlgPackage::kPanelCount; ++page)
        bag->GetPageBox(page)->SetCheck(1);
    bag->LayoutPanels();

    const struct {
        int32_t type;
        const char* text;
        int32_t slot; // -1: no target
    } cases[] = {
        {2, "7", 12},  // by item type
        {2, "9", 40},  // the first of two
        {2, "8", -1},  // no such type
        {3, "501", 12}, // by template, bound or not
        {3, "503", 70},
        {3, "504", -1},
        {3, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.text);
        EXPECT_EQ(GuideTargetXY(c.type, c.text), c.slot < 0 ? kGuideTargetNone : GuideCentreXY(bag->FindSlot(c.slot)));
    }

    // A folded page hides the slot's panel; a hidden inventory hides all.
    bag->GetPageBox(1)->SetCheck(0);
    bag->LayoutPanels();
    EXPECT_EQ(GuideTargetXY(3, "502"), kGuideTargetNone);
    EXPECT_EQ(GuideTargetXY(3, "501"), GuideCentreXY(bag->FindSlot(12)));
    bag->Show(false);
    EXPECT_EQ(GuideTargetXY(3, "501"), kGuideTargetNone);
}

TEST_F(GuideBarAndBagTargetsTest, SpellAndActionShortcutsByTheirSlotObjectsId)
{
    // Spell 1201 of node 2201 stands in bar slots 4 and 9; the first in
    // slot order counts, whatever order the table keeps.
    BookSpell(1201, 2201);
    BookSpell(1202, 2202);
    m_Shortcuts.Set(4, 0, 2201);
    m_Shortcuts.Set(9, 0, 2201);
    m_Shortcuts.Set(6, 0, 2202);
    // Action 3 in slot 15.
    for (const char* layout : {"DlgAction.xml", "DlgAction_pnl.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    m_Actions.AddAction(3);
    g_pDataTemplate = &m_Actions;
    DlgAction* action = LoadWorld<DlgAction>("DlgAction.xml");
    g_pDataTemplate = &m_Data;
    ASSERT_NE(action, nullptr);
    ASSERT_NE(action->FindActionObject(3), nullptr);
    action->FindActionObject(3)->SetID(77);
    m_Shortcuts.Set(15, 2, 3);

    const std::string longKind(64, '3');
    const std::string longKey(63, '0');
    const struct {
        const char* name;
        std::string text;
        int32_t index; // -1: no target
    } cases[] = {
        {"spell", "&3&1201", 4},
        {"second spell", "&3&1202", 6},
        {"spell key of kind 4", "&4&1201", -1},
        {"no such spell", "&3&1203", -1},
        {"action", "&5&77", 15},
        {"action by the spell key", "&3&77", -1},
        {"spell by the action key", "&5&1201", -1},
        {"third &", "&3&1201&", -1},
        {"no key", "&3", -1},
        {"kind of 63 characters", "&" + std::string(62, '0') + "3&1201", 4},
        {"kind of 64 characters", "&" + longKind + "&1201", -1},
        {"key of 62 characters", "&3&" + std::string(58, '0') + "1201", 4},
        {"key of 63 characters", "&3&" + longKey, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuideTargetXY(6, c.text),
                  c.index < 0 ? kGuideTargetNone : GuideCentreXY(m_pBar->GetSlotByShortcutIndex(c.index)));
    }

    // The bar hidden: nothing.
    m_pBar->Show(false);
    EXPECT_EQ(GuideTargetXY(6, "&3&1201"), kGuideTargetNone);
}

} // namespace
