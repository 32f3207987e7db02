// The shortcut bar on its layouts: the rows and the pose window it builds,
// the key labels, the shortcut indexes of the two poses, the keys, the drag
// and drop requests, the grey-out rule of each frame, the item shortcuts
// and the experience bar's store-full state.
#include "SkillWindowTestSupport.h"

#include <algorithm>

#include "DlgPackage.h"
#include "DlgShortcutBar.h"
#include "GuiTextFormats.h"
#include "DlgSpell.h"
#include "DlgTypeSpell.h"
#include "HUDCheckBox.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTips.h"
#include "KyvFormat.h"
#include "PanelShortcutFunc.h"
#include "PanelShortcutRow.h"
#include "SkillSlotFunctions.h"
#include "SkillWindowService.h"
#include "SlotObject.h"

namespace {

using skilltest::SkillWindowTest;

constexpr int32_t kShiftFlag = 0x10;
constexpr int32_t kAlt = 0x12;
constexpr int32_t kF4 = VK_F1 + 3;

class DlgShortcutBarTest : public SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        m_pBook = new DlgSpell();
        m_pBar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
        ASSERT_NE(m_pBar, nullptr);
        ASSERT_EQ(g_pDlgShortcutBar, m_pBar);
        ClearSent();
    }
    void TearDown() override
    {
        delete m_pBook;
        SkillWindowTest::TearDown();
    }
    // A learnt spell of its own node, written in the spell book; a spell
    // not learned is only the race's. The book makes its objects again, and
    // the bar's refill follows; the book's object of the node is returned.
    CSlotObject* BookSpell(uint32_t spell, int32_t node, bool learned = true)
    {
        m_Data.AddSpell(spell, node);
        if (learned) {
            m_Spells.m_Learned.insert(spell);
            m_Spells.m_Book[spell] = SpellBookRecord{spell, uint32_t(node), {}};
        }
        m_pBook->Rebuild();
        return m_pBook->FindSpellSlot(node);
    }
    // Index i holds the spell 1000 + i of node 2000 + i.
    void FillSpells(std::initializer_list<int32_t> indexes)
    {
        for (int32_t index : indexes) {
            BookSpell(1000 + uint32_t(index), 2000 + index);
            m_Shortcuts.Set(index, 0, 2000 + uint32_t(index));
        }
        Notify(INLMSG_SPELL_SHORTCUTS);
    }
    uint32_t SpellAt(int32_t position) const
    {
        const CSlotObject* object = m_pBar->GetSlot(position)->GetObject();
        return object && object->GetKind() == kSlotSkill ? static_cast<const CSkillSlotObject*>(object)->m_SkillId : 0;
    }
    // The buff spec's notice that an object's buffs changed, as the client
    // hears it after the server's buff message.
    void BuffNotice(uint64_t objectId = 1)
    {
        Notify(INLMSG_BUFF_UPDATE, [objectId](IMessageWriter& w) { w.WriteBits64(objectId, 64); });
    }
    std::u16string TipsOf(CHUDWindow* window) const
    {
        const auto* tips = dynamic_cast<const CHUDTips*>(window->GetTips());
        return tips ? tips->GetText() : std::u16string();
    }

    DlgSpell* m_pBook = nullptr;
    DlgShortcutBar* m_pBar = nullptr;
};

TEST_F(DlgShortcutBarTest, BuildsRowsPoseWindowAndKeyLabels)
{
    // Four rows of twelve, in the order of the positions, all kind 7, placed
    // both ways a dropped object's window reads a slot's place (the item
    // windows by window data and tag, the others by slot kind and index).
    for (int32_t p = 0; p < DlgShortcutBar::kSlotCount; ++p) {
        SCOPED_TRACE(p);
        CHUDSlot* slot = m_pBar->GetSlot(p);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot, m_pBar->GetRow(p / 12)->GetSlot(p % 12));
        EXPECT_EQ(slot->GetSlotKind(), 7);
        EXPECT_EQ(slot->GetSlotIndex(), p);
        EXPECT_EQ(slot->GetWindowData(), 7u);
        EXPECT_EQ(slot->GetTag(), p);
    }
    EXPECT_NE(m_pBar->GetFuncPanel(), nullptr);
    ASSERT_NE(m_pBar->GetTypeSpell(), nullptr);
    EXPECT_EQ(m_pBar->GetPoseSlot(1)->GetWindowName(), "DlgTypeSpell_Slot");
    EXPECT_EQ(m_pBar->GetPoseSlot(2)->GetWindowName(), "DlgTypeSpell_Slot1");

    const struct {
        int32_t position;
        const char* label;
    } labels[] = {{0, "1"},        {8, "9"},         {9, "0"},         {10, "-"},          {11, "="},
                  {12, "F1"},      {23, "F12"},      {24, "Shift\n1"}, {33, "Shift\n0"},   {34, "Shift\n-"},
                  {35, "Shift\n="}, {36, "Shift\nF1"}, {47, "Shift\nF12"}, {48, ""}, {-1, ""}};
    for (const auto& row : labels)
        EXPECT_STREQ(m_pBar->GetKeyLabel(row.position), row.label) << row.position;
}

TEST_F(DlgShortcutBarTest, MissingPartsFailTheBarWithoutALogLine)
{
    const struct {
        const char* layout;
        const char* control;
    } cases[] = {{"DlgShortcutBar.xml", "DlgShortcutBar_PbrExp"},
                 {"DlgShortcutBar.xml", "DlgShortcutBar_ChkRight"},
                 {"DlgShortcutBar_Left_Top_8X6.xml", "DlgShortcutBar_Left_Top_Slot11"},
                 {"DlgTypeSpell.xml", "DlgTypeSpell_Slot1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string original = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml"), nullptr);
        EXPECT_FALSE(ConsoleHas("Load Control Failed "));
        m_pBed->WriteFile(std::string("HUD/") + c.layout, original);
    }
    // The function panel's buttons are logged by member name.
    m_pBed->WriteFile("HUD/DlgShortcutBar_Middle_8X6.xml",
                      LayoutWithout("DlgShortcutBar_Middle_8X6.xml", "DlgShortcutBar_Middle_ChkProperty"));
    EXPECT_EQ(LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pChkFunc[ST_PROPERTY], File GuiInterfaces\\PanelShortcutFunc"));
}

TEST_F(DlgShortcutBarTest, PoseTwoShowsItsOwnTwelveShortcuts)
{
    for (int32_t index : {0, 5, 11, 12, 30, 47, 48, 53, 59})
        m_Shortcuts.Set(index, 0, 2000 + uint32_t(index)), BookSpell(1000 + uint32_t(index), 2000 + index);
    Notify(INLMSG_SPELL_SHORTCUTS);
    EXPECT_EQ(SpellAt(0), 1000u);
    EXPECT_EQ(SpellAt(5), 1005u);
    EXPECT_EQ(SpellAt(12), 1012u);

    Notify(INLMSG_S2C_SPELL_CHANGEPOSE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_EQ(m_pBar->GetPose(), 2);
    for (int32_t p = 0; p < 12; ++p)
        EXPECT_EQ(m_pBar->GetSlot(p)->GetSlotIndex(), 48 + p) << p;
    EXPECT_EQ(SpellAt(0), 1048u);
    EXPECT_EQ(SpellAt(5), 1053u);
    EXPECT_EQ(SpellAt(11), 1059u);
    EXPECT_EQ(SpellAt(12), 1012u);
    EXPECT_EQ(SpellAt(30), 1030u);
    EXPECT_EQ(SpellAt(47), 1047u);
    EXPECT_EQ(m_pBar->GetSlot(30)->GetSlotIndex(), 30);
    EXPECT_EQ(m_pBar->GetSlotByShortcutIndex(53), m_pBar->GetSlot(5));
    EXPECT_EQ(m_pBar->GetSlotByShortcutIndex(5), nullptr);
    // The drag of position 5 now names index 53.
    CSlotDragData payload;
    CHUDDragMessage drag(m_pBar->GetSlot(5), &payload);
    drag.Finish(1, nullptr);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 7, 53, 0, 0xFFFFFFFF}));

    // A pose the game does not have changes nothing; logout goes back to 1.
    Notify(INLMSG_S2C_SPELL_CHANGEPOSE, [](IMessageWriter& w) { w.WriteBits(7, 32); });
    EXPECT_EQ(m_pBar->GetPose(), 2);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pBar->GetPose(), 1);
}

TEST_F(DlgShortcutBarTest, KeysRunTheirPositions)
{
    FillSpells({0, 8, 9, 10, 11, 12, 23, 24, 39, 47});
    const struct {
        int32_t key;
        bool shift;
        bool alt;
        int32_t position; // -1: not handled
    } cases[] = {
        {'1', false, false, 0},          {'9', false, false, 8},       {'0', false, false, 9},
        {VK_OEM_MINUS, false, false, 10}, {VK_OEM_PLUS, false, false, 11}, {VK_F1, false, false, 12},
        {VK_F12, false, false, 23},      {'1', true, false, 24},       {kF4, true, false, 39},
        {VK_F12, true, false, 47},       {kF4, false, true, -1},     {'A', false, false, -1},
        {'2', false, false, -2}, // an empty slot: taken, nothing runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ClearSent();
        if (c.shift)
            m_pBed->KeyDown(kShiftFlag);
        if (c.alt)
            m_pBed->KeyDown(kAlt);
        const bool handled = GetSkillWindowService()->UseShortcutKey(uint32_t(c.key));
        if (c.shift)
            m_pBed->KeyUp(kShiftFlag);
        if (c.alt)
            m_pBed->KeyUp(kAlt);
        if (c.position == -2) {
            EXPECT_TRUE(handled);
            EXPECT_TRUE(Casts().empty());
        } else if (c.position < 0) {
            EXPECT_FALSE(handled);
            EXPECT_TRUE(Casts().empty());
        } else {
            EXPECT_TRUE(handled);
            EXPECT_EQ(Casts(), std::vector<uint32_t>{1000u + uint32_t(c.position)});
        }
    }
}

TEST_F(DlgShortcutBarTest, DragsSendTheShortcutMoves)
{
    FillSpells({13, 20});
    CHUDSlot* source = m_pBar->GetSlot(13);
    CSlotDragData payload;
    // Dropped outside any window: the shortcut goes.
    CHUDDragMessage outside(source, &payload);
    EXPECT_TRUE(outside.CanDrop(nullptr));
    outside.Finish(1, nullptr);
    // On another bar slot: a move.
    CHUDDragMessage onBar(source, &payload);
    EXPECT_TRUE(onBar.CanDrop(m_pBar->GetSlot(20)));
    onBar.Finish(1, m_pBar->GetSlot(20));
    ASSERT_EQ(Requests().size(), 2u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 7, 13, 0, 0xFFFFFFFF}));
    EXPECT_EQ(Requests()[1].words, (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 7, 13, 7, 20}));
    EXPECT_EQ(Requests()[0].restBits, 0u);

    // Not onto itself, not onto a window that is no slot, not with another
    // payload.
    CHUDDragMessage self(source, &payload);
    EXPECT_FALSE(self.CanDrop(source));
    CHUDDragMessage frame(source, &payload);
    EXPECT_FALSE(frame.CanDrop(m_pBar));
    CItemActionDragData other(102);
    CHUDDragMessage foreign(source, &other);
    EXPECT_FALSE(foreign.CanDrop(nullptr));
}

TEST_F(DlgShortcutBarTest, BuffStateGreysEverySlotAndLiftsInTheSameFrame)
{
    BookSpell(1100, 100);
    BookSpell(1200, 200);
    m_Spells.m_Nodes[100] = SpellBookRecord{1100, 100, {}};
    m_Spells.m_Nodes[200] = SpellBookRecord{1200, 200, {}};
    for (int32_t index = 0; index < 48; ++index) {
        BookSpell(1000 + uint32_t(index), 2000 + index, index != 7);
        m_Shortcuts.Set(index, 0, 2000 + uint32_t(index));
    }
    Notify(INLMSG_SPELL_SHORTCUTS);
    CSlotObject* unlearned = m_pBar->GetSlot(7)->GetObject();
    ASSERT_NE(unlearned, nullptr);
    unlearned->AddState(0x01);
    ASSERT_NE(m_pBar->GetPoseSlot(1)->GetObject(), nullptr);
    ASSERT_NE(m_pBar->GetPoseSlot(2)->GetObject(), nullptr);

    m_Buffs.m_States.insert(110);
    BuffNotice();
    m_pBed->Frame();
    for (int32_t p = 0; p < 48; ++p)
        EXPECT_EQ(m_pBar->GetSlot(p)->GetObject()->GetState() & 0x21, 0x21) << p;
    EXPECT_EQ(m_pBar->GetPoseSlot(1)->GetObject()->GetState() & 0x21, 0x21);
    EXPECT_EQ(m_pBar->GetPoseSlot(2)->GetObject()->GetState() & 0x21, 0x21);

    m_Buffs.m_States.clear();
    BuffNotice();
    m_pBed->Frame();
    for (int32_t p = 0; p < 48; ++p)
        EXPECT_EQ(m_pBar->GetSlot(p)->GetObject()->GetState() & 0x21, p == 7 ? 0x01 : 0) << p;
    EXPECT_EQ(m_pBar->GetPoseSlot(1)->GetObject()->GetState() & 0x21, 0);
    EXPECT_FALSE(m_pBar->IsAllGreyed());

    // State 112 greys the node spells only: a spell of node 0 stays usable.
    m_Data.m_Spells[1005].iNodeId = 0;
    m_Buffs.m_States.insert(112);
    BuffNotice();
    m_pBed->Frame();
    EXPECT_TRUE(m_pBar->AreSpellsGreyed());
    EXPECT_EQ(m_pBar->GetSlot(5)->GetObject()->GetState() & 0x21, 0);
    EXPECT_EQ(m_pBar->GetSlot(6)->GetObject()->GetState() & 0x21, 0x21);
    m_Buffs.m_States.clear();
    BuffNotice();
    m_pBed->Frame();
    EXPECT_EQ(m_pBar->GetSlot(6)->GetObject()->GetState() & 0x21, 0);
}

// The grey-out looks at the buffs again after any buff notice (another
// object's included: the notice comes before the spec has applied it) and
// after a refill, which un-greys the bar while the blocking buff lasts.
TEST_F(DlgShortcutBarTest, GreyOutFollowsBuffNoticesAndRefillsFromTheNextFrame)
{
    FillSpells({0, 1, 30});
    m_pBed->Frame();
    const auto greyed = [this] {
        std::vector<int32_t> bits;
        for (int32_t p : {0, 1, 30})
            bits.push_back(m_pBar->GetSlot(p)->GetObject()->GetState() & 0x21);
        return bits;
    };
    const std::vector<int32_t> none{0, 0, 0};
    const std::vector<int32_t> all{0x21, 0x21, 0x21};
    EXPECT_EQ(greyed(), none);

    m_Buffs.m_States.insert(202);
    BuffNotice(0x777);
    const CHudImage grey = m_pBed->Rasterise(m_pBed->Frame());
    EXPECT_EQ(greyed(), all);

    // The server refills the bar while the state lasts: the refill
    // un-greys, the next frame greys again and draws what it drew.
    Notify(INLMSG_SPELL_SHORTCUTS);
    EXPECT_EQ(greyed(), none);
    EXPECT_FALSE(m_pBar->IsAllGreyed());
    EXPECT_EQ(m_pBed->Rasterise(m_pBed->Frame()).m_Pixels, grey.m_Pixels);
    EXPECT_EQ(greyed(), all);

    m_Buffs.m_States.clear();
    m_Buffs.m_States.insert(112);
    BuffNotice();
    m_pBed->Frame();
    EXPECT_EQ(greyed(), all) << "node spells stay greyed under state 112";
    EXPECT_FALSE(m_pBar->IsAllGreyed());
    EXPECT_TRUE(m_pBar->AreSpellsGreyed());
}

TEST_F(DlgShortcutBarTest, ItemShortcutsShowTheBagCountOrStayGreyedWithoutTheItem)
{
    m_Data.AddItem(501, 20);
    m_Data.AddItem(502, 1);
    m_Data.AddItem(503, 20);
    m_Bag.Put(3, 501, 4);
    m_Bag.Put(4, 501, 5);
    m_Bag.Put(6, 502, 1);
    m_Bag.Put(7, 503, 1);
    m_Shortcuts.Set(0, 1, 501);
    m_Shortcuts.Set(1, 1, 502);
    m_Shortcuts.Set(2, 1, 503);
    m_Shortcuts.Set(3, 1, 504 | (1u << 24)); // no template
    m_Shortcuts.Set(4, 1, 501 | (1u << 24)); // bound: none in the bag
    Notify(INLMSG_SPELL_SHORTCUTS);
    const CSlotObject* stack = m_pBar->GetSlot(0)->GetObject();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->GetCountString(), u"9");
    EXPECT_EQ(m_pBar->GetSlot(1)->GetObject()->GetCountString(), u"");
    EXPECT_EQ(m_pBar->GetSlot(2)->GetObject()->GetCountString(), u""); // a stack of one
    EXPECT_EQ(m_pBar->GetSlot(3)->GetObject(), nullptr);
    const CSlotObject* missing = m_pBar->GetSlot(4)->GetObject();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetState() & 0x10, 0x10);

    // Running the missing one reports it; running the stack uses the bag's
    // first item of the template.
    ASSERT_NE(LoadBag(), nullptr);
    ClearSent();
    m_pBar->UseSlotObject(m_pBar->GetSlot(4)->GetObject());
    EXPECT_TRUE(UsedItems().empty());
    EXPECT_EQ(Prompts(), 1u);
    m_pBar->UseSlotObject(m_pBar->GetSlot(0)->GetObject());
    const auto used = UsedItems();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0], std::make_pair(2u, 3u));

    // A bag change refills the counts.
    m_Bag.m_Slots.erase(4);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_EQ(m_pBar->GetSlot(0)->GetObject()->GetCountString(), u"4");
}

// The bar's tip names the fatigue (and the stored experience), which the
// character record does not hold: the bar shows its progress and, from level
// + 5's experience on, the store-full look, but no tip.
TEST_F(DlgShortcutBarTest, ExperienceBarShowsTheStoreFullStateFromLevelPlusFive)
{
    // Leaving level L needs 1000 x (L + 1) in all: level 20 spans 20000 to
    // 21000, and the store is full from 25000 on.
    m_Data.SetLevels(1, 80, [](int32_t level) { return uint32_t(level) * 1000u; });
    const uint32_t level = 20;
    CHAR_DATA& own = m_Objects.m_Player;
    own.nLevel = level;
    Notify(INLMSG_NTFY_SVR_MAX_LEVEL, [](IMessageWriter& w) { w.WriteBits(60, 32); });
    Notify(INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL, [](IMessageWriter& w) { w.WriteBits(60, 32); });

    const struct {
        uint32_t exp;
        bool storeFull;
    } cases[] = {{20500, false}, {24999, false}, {25000, true}, {30000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exp);
        own.nExperience = c.exp;
        Notify(INLMSG_CHAR_DATA);
        CHUDProgressBar* bar = m_pBar->GetExpBar();
        EXPECT_EQ(bar->GetProgressStyle(), GetHUDRes()->GetSplitStyle(c.storeFull ? 1017 : 100013));
        EXPECT_EQ(TipsOf(bar), u"");
        int32_t minimum = 0, maximum = 0;
        bar->GetProgressRange(minimum, maximum);
        EXPECT_EQ(maximum, 1000);
        EXPECT_EQ(uint32_t(bar->GetProgress()), std::min(c.exp - 20000u, 1000u));
        EXPECT_EQ(m_pBar->GetExpInLevel(), c.exp - 20000u);
    }
}

TEST_F(DlgShortcutBarTest, ConsumesOfExperienceAndBagItemsAreChecked)
{
    m_Data.SetLevels(1, 40, [](int32_t level) { return uint32_t(level) * 1000u; });
    m_Objects.m_Player.nExperience = 21300; // level 20: 1300 into the level
    Notify(INLMSG_NTFY_SVR_MAX_LEVEL, [](IMessageWriter& w) { w.WriteBits(60, 32); });
    Notify(INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL, [](IMessageWriter& w) { w.WriteBits(60, 32); });
    ASSERT_EQ(m_pBar->GetExpInLevel(), 1300u);
    m_Bag.Put(1, 77, 3);
    m_Bag.Put(2, 77, 2, true);
    // Talisman experience, partner points, a guild contribution in debt.
    m_Objects.m_Player.nTalismanExpPool = 40;
    m_Objects.m_Player.nExercise = 7;
    m_Objects.m_Player.nGuildContribution = uint32_t(-5);
    const struct {
        uint32_t type;
        uint32_t num;
        uint32_t item;
        bool met;
    } cases[] = {{5, 1300, 0, true}, {5, 1301, 0, false}, {8, 5, 77, true},   {8, 6, 77, false},
                 {8, 1, 78, false},  {6, 40, 0, true},     {6, 41, 0, false},  {9, 7, 0, true},
                 {9, 8, 0, false},   {10, 0, 0, false},    {11, 0, 0, false},  {0, 0, 0, false}};
    for (const auto& c : cases) {
        const ConsumeTemplate consume{1, c.type, c.num, c.item};
        EXPECT_EQ(IsConsumeMet(&consume), c.met) << c.type << " " << c.num;
    }
    EXPECT_FALSE(IsConsumeMet(nullptr));
    // A cost in experience is paid from the same value, while the player
    // record exists.
    const CostEntry enough{0, 5, 1300, 0}, tooMuch{0, 5, 1301, 0};
    EXPECT_TRUE(HasEnoughCost(&enough));
    EXPECT_FALSE(HasEnoughCost(&tooMuch));
    m_Objects.m_bHasPlayer = false;
    EXPECT_FALSE(HasEnoughCost(&enough));
}

TEST_F(DlgShortcutBarTest, ExpansionBoxesShowTheShiftRowsAndAreSaved)
{
    EXPECT_FALSE(m_pBar->GetRow(2)->IsVisible());
    m_pBar->GetExpandLeft()->SetCheck(1);
    m_pBar->GetExpandLeft()->RaisePlainEvent(109);
    EXPECT_TRUE(m_pBar->GetRow(2)->IsVisible());
    EXPECT_FALSE(m_pBar->GetRow(3)->IsVisible());
}

// The player clicks an expansion box between two frames: the next frame
// draws the shift row as a bar first drawn with the row shown does, and a
// second click takes it away again.
TEST_F(DlgShortcutBarTest, ClickedExpansionRowsDrawAsAFreshBarDoes)
{
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    // The layout puts the bar at the foot of a larger screen than the bed's.
    const HUD_POSITION place(0, 100);
    m_pBar->SetPos(place);
    // The bar's own rectangle of a frame's picture.
    auto barPicture = [&] {
        const CHudImage picture = m_pBed->Rasterise(m_pBed->Frame());
        const HUD_RECT rect = m_pBar->GetScreenRect();
        std::vector<uint32_t> pixels;
        for (int32_t y = std::max(rect.y, 0); y < std::min<int32_t>(rect.y + rect.height, picture.m_Height); ++y)
            for (int32_t x = std::max(rect.x, 0); x < std::min<int32_t>(rect.x + rect.width, picture.m_Width); ++x)
                pixels.push_back(picture.At(uint32_t(x), uint32_t(y)));
        return pixels;
    };
    auto clickBox = [&] {
        const HUD_RECT box = m_pBar->GetExpandLeft()->GetScreenRect();
        m_pBed->Click(box.x + box.width / 2, box.y + box.height / 2);
        m_pBed->MouseMove(0, 0);
    };
    m_pBed->MouseMove(0, 0);
    const std::vector<uint32_t> hidden = barPicture();
    clickBox();
    ASSERT_TRUE(m_pBar->GetRow(2)->IsVisible());
    const std::vector<uint32_t> shown = barPicture();
    EXPECT_NE(shown, hidden);

    world->RemoveWindow(m_pBar, true);
    m_pBar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
    ASSERT_NE(m_pBar, nullptr);
    m_pBar->SetPos(place);
    // Drawn first with the box checked and the row shown.
    m_pBar->GetExpandLeft()->SetCheck(1);
    m_pBar->GetRow(2)->Show(true);
    EXPECT_EQ(barPicture(), shown);

    clickBox();
    EXPECT_FALSE(m_pBar->GetRow(2)->IsVisible());
    EXPECT_EQ(barPicture(), hidden);
}

} // namespace
