// The skill book: its binding, where each spell lands (school, cell,
// page), which object a node keeps, the business page's proficiency and
// forgetting, the transfer reply, the out-of-range marks and the hotkey
// service.
#include "SkillBookTestSupport.h"

#include <cstring>

#include "ClientObjectRegistry.h"
#include "DlgProperty.h"
#include "DlgShortcutBar.h"
#include "DlgSpell.h"
#include "GuiTextFormats.h"
#include "KyvTime.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "PanelPropertyAssistant.h"
#include "PanelSpellStudy.h"
#include "PlayerController.h"
#include "PropertyTestSupport.h"
#include "ShortcutSpec.h"
#include "SkillWindowService.h"
#include "SkillWindows.h"
#include "SlotObject.h"

namespace {

using booktest::SkillBookTest;
using worldtest::Request;

// Floats travel through WriteBits as their 32-bit patterns. The same conversion builds the notices
// and the expected words, so comparing them is exact to the bit; 0.0 and -0.0 would count as
// different.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Lets a test choose the selected target by its 64-bit id, with 0 for no target. It does nothing
// until g_pMiscSpec points at it, and whoever sets that pointer has to put the old one back before
// the object goes.
class CTargetMisc final : public CMiscSpec {
public:
    uint64_t m_Target = 0;
    uint64_t GetSelectedTargetId() override { return m_Target; }
};

// Shortcut source for the bar, filled by LoadBar. The map is handed out by reference, so the
// object has to outlive the bar's use of it; that is why it is a member of the fixture and not a
// local of LoadBar.
class CBarShortcuts final : public CShortcutSpec {
public:
    ShortcutMap m_Map;
    const ShortcutMap& GetShortcutMap() override { return m_Map; }
};

class DlgSpellTest : public SkillBookTest {
protected:
    void SetUp() override
    {
        SkillBookTest::SetUp();
        m_pBook = LoadWorld<DlgSpell>("DlgSpell.xml");
        ASSERT_NE(m_pBook, nullptr);
        ASSERT_EQ(g_pDlgSpell, m_pBook);
        // Loading the book may write to the console; the tests that search for log lines start
        // from an empty one.
        m_pBed->Engine().ClearConsoleLines();
    }
    void TearDown() override
    {
        // Undoes what single tests set up: the object bound as the player, and the global that
        // points into this fixture. Left alone, g_pShortcutSpec would point at a destroyed member
        // when the next test runs.
        CPlayerController::GetInstance()->BindObject(nullptr);
        g_pShortcutSpec = nullptr;
        SkillBookTest::TearDown();
    }
    // Both book notices rebuild the spell objects; tests pass INLMSG_SPELL_BOOKCHANGE to check the
    // second one.
    void Rebuild(uint32_t eventId = INLMSG_SPELL_BOOK) { Notify(eventId); }
    // The shortcut bar on its layouts, its shortcut index i holding the
    // spell of node nodes[i].
    DlgShortcutBar* LoadBar(std::initializer_list<uint32_t> nodes)
    {
        // Three layouts here and five parts in two sizes below make thirteen files, all written
        // before the bar is loaded from the first.
        for (const char* layout : {"DlgShortcutBar.xml", "DlgShortcutBar_8X6.xml", "DlgTypeSpell.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        for (const char* part : {"Middle", "Left_Bottom", "Right_Bottom", "Left_Top", "Right_Top"})
            for (const char* size : {"", "_8X6"}) {
                const std::string layout = std::string("DlgShortcutBar_") + part + size + ".xml";
                m_pBed->WriteFile("HUD/" + layout, logintest::ReadSourceFile(layout));
            }
        // The index serves as map key and as bySlot. For nodes {5, 6}, entry 0 holds node 5 and
        // entry 1 holds node 6; nId is the node, not the spell id.
        int32_t index = 0;
        for (uint32_t node : nodes) {
            ShortcutEntry& entry = m_BarShortcuts.m_Map[index];
            entry.bySlot = uint8_t(index);
            entry.byKind = 0;
            entry.nId = node;
            ++index;
        }
        g_pShortcutSpec = &m_BarShortcuts;
        return LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
    }
    // The spell shown in a cell of a panel: its spell id, 0 when empty.
    static uint32_t Shown(SpellPagePanel* panel, int32_t cell)
    {
        // The cast gives null for an empty cell and for an object that is not a skill, so both
        // read as 0.
        const auto* object = dynamic_cast<const CSkillSlotObject*>(panel->GetSlot(cell)->GetObject());
        return object ? object->m_SkillId : 0;
    }

    DlgSpell* m_pBook = nullptr;
    CBarShortcuts m_BarShortcuts;
};

TEST_F(DlgSpellTest, AMissingControlFailsTheBookAndOnlyTheStudyTabsAreLogged)
{
    const struct {
        const char* file;
        const char* control;
        const char* line; // null: no line
    } cases[] = {{"DlgSpell.xml", "DlgSpell_RadCommon", "Load Control Failed m_pRadCommon"},
                 {"DlgSpell.xml", "DlgSpell_RadType1", "Load Control Failed m_pRadType1"},
                 {"DlgSpell.xml", "DlgSpell_RadType2", "Load Control Failed m_pRadType2"},
                 {"DlgSpell.xml", "DlgSpell_RadTitle", nullptr},
                 {"DlgSpell.xml", "DlgSpell_BtnHelp", nullptr},
                 {"DlgSpell_PanelCharacter.xml", "DlgSpell_PanelCharacter_Slot4", nullptr},
                 {"DlgSpell_PanelCharacter.xml", "DlgSpell_PanelCharacter_BtnNextPage", nullptr},
                 {"DlgSpell_PanelBusiness.xml", "DlgSpell_PanelBusiness_PrgProficiency5", nullptr},
                 {"DlgSpell_PanelCharacter_Player.xml", "DlgSpell_PanelCharacter_Player_BtnStudy14",
                  "Load Control Failed m_pBtnSpellStudy[14]"},
                 {"DlgSpell_PanelCharacter_Player.xml", "DlgSpell_PanelCharacter_Player_FrmItem0",
                  "Load Control Failed m_pFrmSpellItem[0]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile(std::string("HUD/") + c.file, LayoutWithout(c.file, c.control));
        // Each case must be judged by its own lines, above all those that expect no line at all.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgSpell>("DlgSpell.xml"), nullptr);
        if (c.line)
            EXPECT_TRUE(ConsoleHas(c.line));
        else
            EXPECT_FALSE(ConsoleHas("Load Control Failed"));
        // Puts the full layout back, so that the next case lacks one control and not two.
        m_pBed->WriteFile(std::string("HUD/") + c.file, logintest::ReadSourceFile(c.file));
    }
}

TEST_F(DlgSpellTest, EachSpellLandsOnItsSchoolCellAndPage)
{
    m_Data.Add(1500, 1500, 1, "ABCDEFGHIJKLMNOP"); // title, not learned
    // Add takes the spell id, the node, the level and the name. This one has level 3, which the
    // level label is checked for below.
    m_Data.Add(1001, 1001, 3);
    m_Book.Learn(1001, 1001);
    // The 500 becomes the top of the proficiency range and the 120 passed to Learn becomes the
    // progress; both are read back from the bar further down.
    m_Data.Add(6007, 6007, 1, "ABCDEFGHIJKLMNOP").fExtraValue3 = 500.0f;
    m_Book.Learn(6007, 6007, 120);
    m_Data.Add(6002, 6002);
    Rebuild();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    m_pBook->Show(true);

    m_pBook->ShowSchool(1000, false);
    DlgSpell_PanelCharacter* character = m_pBook->GetCharacterPanel();
    EXPECT_TRUE(character->IsVisible());
    EXPECT_FALSE(m_pBook->GetBusinessPanel()->IsVisible());
    EXPECT_EQ(Shown(character, 1), 1001u);
    // The highest node given decides the last page: 1500 is cell 500, and 500 / 12 = 41. The end
    // of the school does not, as node 1999 would lie on page 83.
    EXPECT_EQ(character->GetLastPage(), 41);
    EXPECT_EQ(character->GetLevelLabel(1)->GetCaption(), NumberToWords(3) + Text("IDS_HINT_SPELL_LEVEL"));
    EXPECT_FALSE(character->GetPrevButton()->IsEnable());
    EXPECT_TRUE(character->GetNextButton()->IsEnable());
    // Node 1500: cell 500, page 41, the ninth cell there.
    character->Fill(1000, 41);
    // Cells count from 0 on each page: 41 * 12 = 492, and 500 - 492 = 8. The label counts pages
    // from 1 and so shows 42.
    EXPECT_EQ(Shown(character, 500 - 41 * 12), 1500u);
    EXPECT_EQ(character->GetPageLabel()->GetCaption(), u"42");
    // The character page cuts the sixteen letters to twelve and adds two dots; the business page
    // shows the same name in full.
    EXPECT_EQ(character->GetNameLabel(8)->GetCaption(), u"ABCDEFGHIJKL..");
    EXPECT_EQ(character->GetLevelLabel(8)->GetCaption(), Text("IDS_HINT_SPELL_UNSTUDIED"));
    EXPECT_EQ(character->GetSlot(8)->GetSlotIndex(), 1500);
    EXPECT_FALSE(character->GetNextButton()->IsEnable());
    // Starts at 1 so that the 0 expected below can only have come from the property.
    uint8_t learned = 1;
    ASSERT_TRUE(character->GetSlot(8)->GetProperties().GetBool("IsLearn", learned));
    EXPECT_EQ(learned, 0);

    // Node 6007: business page 1, row 1, with its proficiency; 6002 on page 0.
    m_pBook->ShowSchool(6000, false);
    DlgSpell_PanelBusiness* business = m_pBook->GetBusinessPanel();
    EXPECT_TRUE(business->IsVisible());
    EXPECT_FALSE(character->IsVisible());
    // The business panel has six rows a page. Cell 2 is row 2 of page 0, and cell 7 gives 7 / 6 =
    // 1 with 1 left over: page 1, row 1.
    EXPECT_EQ(Shown(business, 2), 6002u);
    // Spell 6002 was added but never learned, so there is nothing to forget.
    EXPECT_FALSE(business->GetForgetButton(2)->IsEnable());
    business->GetNextButton()->Click();
    EXPECT_EQ(business->GetPage(), 1);
    EXPECT_EQ(Shown(business, 1), 6007u);
    EXPECT_FALSE(business->GetNextButton()->IsEnable());
    EXPECT_TRUE(business->GetPrevButton()->IsEnable());
    EXPECT_EQ(business->GetNameLabel(1)->GetCaption(), u"ABCDEFGHIJKLMNOP");
    CHUDProgressBar* bar = business->GetProficiencyBar(1);
    int32_t low = -1, high = -1;
    bar->GetProgressRange(low, high);
    EXPECT_EQ(high, 500);
    EXPECT_EQ(bar->GetProgress(), 120);
    EXPECT_TRUE(business->GetForgetButton(1)->IsVisible());
    EXPECT_TRUE(business->GetForgetButton(1)->IsEnable());
    // A rebuild keeps the page; the life tab has no forget buttons.
    Rebuild(INLMSG_SPELL_BOOKCHANGE);
    EXPECT_EQ(business->GetPage(), 1);
    EXPECT_EQ(Shown(business, 1), 6007u);
    m_pBook->ShowSchool(8000, false);
    EXPECT_FALSE(business->GetForgetButton(0)->IsVisible());
    EXPECT_EQ(business->GetSchool(), 8000);
}

TEST_F(DlgSpellTest, ANodeKeepsTheObjectOfItsHighestLearnedLevel)
{
    // The property window is loaded because its assistant is one of the two followers of a rebuild
    // checked below.
    propertytest::WritePropertyLayouts(*m_pBed);
    DlgProperty* property = LoadWorld<DlgProperty>("DlgProperty.xml");
    ASSERT_NE(property, nullptr);
    // The bar is loaded before the book has any spell, so whatever it shows later came to it
    // through a rebuild.
    DlgShortcutBar* bar = LoadBar({5, 6});
    ASSERT_NE(bar, nullptr);
    // Two spells share node 5: id 11 at level 2 and id 10 at level 1. The higher one is added
    // first, so keeping simply the last one added would fail the test.
    m_Data.Add(11, 5, 2);
    m_Data.Add(10, 5, 1);
    // The only spell with effect type 14; bit 0x08 is checked on its node once it is learned.
    m_Data.Add(20, 6, 1).iEffectTypeA = 14;
    m_Data.Add(30, 7, 1); // not learned
    m_Book.Learn(11, 5);
    Rebuild();
    ASSERT_NE(m_pBook->FindSpellSlot(5), nullptr);
    EXPECT_EQ(m_pBook->FindSpellSlot(5)->m_SkillId, 11u);
    // The bar shows the objects the rebuild made.
    EXPECT_EQ(bar->GetSlotByShortcutIndex(0)->GetObject(), m_pBook->FindSpellSlot(5));
    EXPECT_EQ(bar->GetSlotByShortcutIndex(1)->GetObject(), m_pBook->FindSpellSlot(6));
    // Node 6 is on the bar although its spell is not learned yet: the bar shows the object, and
    // the object tells the difference.
    EXPECT_FALSE(DlgSpell::IsLearnedObject(bar->GetSlotByShortcutIndex(1)->GetObject()));
    // The lower level arriving later does not replace it.
    m_Book.Learn(10, 5);
    m_Book.Learn(20, 6);
    Rebuild(INLMSG_SPELL_BOOKCHANGE);
    EXPECT_EQ(m_pBook->FindSpellSlot(5)->m_SkillId, 11u);
    EXPECT_TRUE(DlgSpell::IsLearnedObject(m_pBook->FindSpellSlot(5)));
    // Bit 0x10 marks a spell that is not learned: clear on node 5, set on node 7 below.
    EXPECT_EQ(m_pBook->FindSpellSlot(5)->GetState() & 0x10, 0);
    EXPECT_EQ(m_pBook->FindSpellSlot(6)->GetState() & 0x08, 0x08);
    // The race's other spell is there, marked not learned.
    ASSERT_NE(m_pBook->FindSpellSlot(7), nullptr);
    EXPECT_FALSE(DlgSpell::IsLearnedObject(m_pBook->FindSpellSlot(7)));
    EXPECT_EQ(m_pBook->FindSpellSlot(7)->GetState() & 0x10, 0x10);
    EXPECT_EQ(m_pBook->FindSpellObjectById(30), m_pBook->FindSpellSlot(7));
    // Spell 10 is learned, but node 5 kept the object of spell 11. The search by id sees only the
    // objects that were kept.
    EXPECT_EQ(m_pBook->FindSpellObjectById(10), nullptr);
    EXPECT_EQ(m_pBook->FindSpellSlot(99), nullptr);
    // Four spells on three nodes: one object for each node.
    EXPECT_EQ(m_pBook->GetSpellObjectCount(), 3u);
    // The rebuild asked the bar and the assistant to follow.
    EXPECT_TRUE(property->GetAssistant()->IsBattleLoaded());
    // The second rebuild's learnt object of node 6 replaced the one the bar
    // showed.
    EXPECT_EQ(bar->GetSlotByShortcutIndex(0)->GetObject(), m_pBook->FindSpellSlot(5));
    EXPECT_EQ(bar->GetSlotByShortcutIndex(1)->GetObject(), m_pBook->FindSpellSlot(6));
    EXPECT_TRUE(DlgSpell::IsLearnedObject(bar->GetSlotByShortcutIndex(1)->GetObject()));
    // Logout lets every object go.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pBook->GetSpellObjectCount(), 0u);
}

TEST_F(DlgSpellTest, TheSchoolRanges)
{
    const struct {
        // The type is the first node of a school and matches only nodes of its own range. A number
        // that starts no school, such as 1 or 9000, does not even take itself, and 5000 ends at
        // 5799 where 6000 and 8000 run to 999 past their start.
        int32_t type, node;
        bool in;
    } cases[] = {{-1, -1, true},     {-1, 0, false},     {0, 0, true},       {0, 99, true},
                 {0, 100, false},    {100, 199, true},   {200, 200, true},   {200, 300, false},
                 {1000, 1999, true}, {2000, 1999, false}, {4000, 4999, true}, {5000, 5799, true},
                 {5000, 5800, false}, {6000, 6999, true}, {7000, 7000, true}, {8000, 8999, true},
                 {8000, 9000, false}, {9000, 9000, false}, {1, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DlgSpell::IsNodeInSchool(c.type, c.node), c.in) << c.type << " " << c.node;
}

TEST_F(DlgSpellTest, ForgettingAsksAndNoSendsNothing)
{
    // Id and node differ on purpose: the request below must carry the spell id 6100, not the node
    // 6000.
    m_Data.Add(6100, 6000, 1, "Fishing").fExtraValue3 = 10.0f;
    m_Book.Learn(6100, 6000, 3);
    Rebuild();
    m_pBook->Show(true);
    m_pBook->ShowSchool(6000, false);
    CHUDButton* forget = m_pBook->GetBusinessPanel()->GetForgetButton(0);
    ASSERT_TRUE(forget->IsEnable());
    ClearSent();
    // Answer 4 is the No of this question and 2, further down, its Yes.
    AnswerBox(4);
    forget->Click();
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], u"Forget Fishing?");
    AnswerBox(2);
    forget->Click();
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_REQUEST_FORGET_SPELL, 6100}));
    EXPECT_EQ(sent[0].restBits, 0u);
}

TEST_F(DlgSpellTest, TheTransferReplyIsClippedToTheFirstObstacle)
{
    // The player's object stands at the origin, where the way to the received position begins.
    HOBJECT self = m_pBed->Engine().CreateTestObject("self");
    const LTVector origin(0, 0, 0);
    m_pBed->Engine().GetClient()->SetObjectPos(self, &origin);
    CPlayerController::GetInstance()->BindObject(self);
    // Clears the requests first, so what it returns belongs to this one notice. The body is the id
    // and the three coordinates, 32 bits each.
    auto transfer = [this](uint32_t id, float x, float y, float z) {
        ClearSent();
        Notify(INLMSG_NOTIFY_TRANSFER_SER, [=](IMessageWriter& w) {
            w.WriteBits(id, 32);
            for (float value : {x, y, z})
                w.WriteBits(FloatBits(value), 32);
        });
        return Requests();
    };
    // Nothing in the way: the position as received.
    std::vector<Request> sent = transfer(9, 300.0f, 0.0f, 0.0f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_NOTIFY_TRANSFER_CLI, 9, FloatBits(300.0f),
                                                    FloatBits(0.0f), FloatBits(0.0f)}));
    // A wall at x = 100 stops it there.
    HOBJECT wall = m_pBed->Engine().CreateTestObject("wall");
    m_pBed->Engine().SetObjectType(wall, 2);
    m_pBed->Engine().SetObjectHitRadius(wall, 10.0f);
    // Centre 110 less radius 10 puts the near side at x = 100, on the straight way from 0 to 300.
    const LTVector at(110, 0, 0);
    m_pBed->Engine().GetClient()->SetObjectPos(wall, &at);
    m_pBed->Engine().GetCommon()->SetObjectFlags(wall, OFT_Flags, 1u | 1u << 13, 0xFFFFFFFFu);
    sent = transfer(9, 300.0f, 0.0f, 0.0f);
    ASSERT_EQ(sent.size(), 1u);
    // The checks below index up to word 5, so a shorter request has to stop the test here.
    ASSERT_EQ(sent[0].words.size(), 6u);
    EXPECT_EQ(sent[0].words[2], 9u);
    float x = 0.0f;
    // Turns the word back into a float, because the stopping point is computed and needs a
    // tolerance. The untouched z can still be compared bit for bit.
    std::memcpy(&x, &sent[0].words[3], sizeof(x));
    EXPECT_NEAR(x, 100.0f, 0.01f);
    EXPECT_EQ(sent[0].words[5], FloatBits(0.0f));
    // A short notice is not answered.
    ClearSent();
    Notify(INLMSG_NOTIFY_TRANSFER_SER, [](IMessageWriter& w) { w.WriteBits(9, 32); });
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DlgSpellTest, ATargetAtExactlyTheSpellsDistanceIsOutOfRange)
{
    // Has to exist before the add notice, which ties id 55 to the enemy object. The target is
    // known only by that id, so the range check needs the tie to find a position.
    CClientObjectRegistry registry;
    HOBJECT self = m_pBed->Engine().CreateTestObject("self");
    const LTVector origin(0, 0, 0);
    m_pBed->Engine().GetClient()->SetObjectPos(self, &origin);
    CPlayerController::GetInstance()->BindObject(self);
    HOBJECT enemy = m_pBed->Engine().CreateTestObject("enemy");
    // 30 across and 40 deep: 50 away; the height does not count.
    const LTVector there(30, 500, 40);
    m_pBed->Engine().GetClient()->SetObjectPos(enemy, &there);
    Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
        w.WriteBits64(55, 64);
        w.WriteObject(enemy);
        w.WriteBits(CClientObjectRegistry::kOtherPlayer, 32);
    });
    // A spell is marked when the target's distance is equal or greater: 50 and 49 are marked, 51
    // is not. A distance of 0 means no limit and is never marked. None of the four is learned, so
    // the check does not depend on that.
    m_Data.Add(1, 1).iOptDistance = 50;
    m_Data.Add(2, 2).iOptDistance = 51;
    m_Data.Add(3, 3).iOptDistance = 0;
    m_Data.Add(4, 4).iOptDistance = 49;
    Rebuild();
    CTargetMisc targets;
    g_pMiscSpec = &targets;
    targets.m_Target = 55;
    m_pBook->CheckRange();
    // Bit 0x40 is the out-of-range mark. The node must have an object, since the result is used
    // without a null check.
    auto marked = [this](int32_t node) { return (m_pBook->FindSpellSlot(node)->GetState() & 0x40) != 0; };
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(2));
    EXPECT_FALSE(marked(3));
    EXPECT_TRUE(marked(4));
    // The 300 ms timer runs the check too; without a target the marks go.
    targets.m_Target = 0;
    // Moving the clock past 300 ms does not run the timer by itself; the Update after it does.
    m_pBed->AdvanceClock(301);
    CTimerList::GetInstance()->Update();
    EXPECT_FALSE(marked(1));
    EXPECT_FALSE(marked(4));
    g_pMiscSpec = &m_Misc;
}

TEST_F(DlgSpellTest, TheHotkeyServiceTogglesTheBookAndTheTabsFollowTheRace)
{
    BindSkillWindows();
    // The function button checked below is on this bar, so it has to be loaded before the first
    // toggle.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    ASSERT_NE(GetSkillWindowService(), nullptr);
    EXPECT_TRUE(GetSkillWindowService()->ToggleSkillBook());
    EXPECT_TRUE(m_pBook->IsVisible());
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_SPELL));
    EXPECT_TRUE(GetSkillWindowService()->ToggleSkillBook());
    EXPECT_FALSE(m_pBook->IsVisible());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_SPELL));
    UnbindSkillWindows();
    EXPECT_EQ(GetSkillWindowService(), nullptr);

    const struct {
        uint32_t race;
        const char* first;
        const char* second;
    } races[] = {{1, "IDS_DLG_SPELL_XIAKE_TYPE1", "IDS_DLG_SPELL_XIAKE_TYPE2"},
                 {4, "IDS_DLG_SPELL_JIANXIAN_TYPE1", "IDS_DLG_SPELL_JIANXIAN_TYPE2"},
                 {6, "IDS_DLG_SPELL_FENGSHUI_TYPE1", "IDS_DLG_SPELL_FENGSHUI_TYPE2"},
                 {9, "IDS_DLGSPELL_RADIO_STYPE_1", "IDS_DLGSPELL_RADIO_STYPE_2"}};
    for (const auto& c : races) {
        // The race has to be set before the login notice, which is when the tabs take their
        // captions.
        SetRace(c.race);
        // Shown first, so that finding the book hidden afterwards proves that login hides it.
        m_pBook->Show(true);
        Notify(INLMSG_S2C_PLAYER_LOGIN);
        EXPECT_FALSE(m_pBook->IsVisible());
        // Login also returns to school 0 with its tab checked, whatever was open before.
        EXPECT_EQ(m_pBook->GetCurrentSchool(), 0);
        EXPECT_EQ(m_pBook->GetSchoolTab(9)->GetCheck(), 1);
        EXPECT_EQ(m_pBook->GetSchoolTab(10)->GetCaption(), Text(c.first));
        EXPECT_EQ(m_pBook->GetSchoolTab(11)->GetCaption(), Text(c.second));
    }
}

} // namespace
