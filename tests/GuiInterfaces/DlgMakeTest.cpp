// The crafting window on its layouts: how many batches the bag and the
// purse allow and which come out bound, the level, quality and page filters,
// the product and material rows, the batch count buttons, the bound-items
// question, and a crafting run's requests and states.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "GuiTextFormats.h"
#include "HUDLVItem.h"
#include "CurrencyManageSpec.h"
#include "DlgMake.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDNumberEditBox.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "ItemDAO.h"
#include "MakeMaterialSpec.h"
#include "PanelMakeMaterial.h"
#include "PlayerStatus.h"
#include "SpellSpec.h"

namespace maketest {

using worldtest::Request;
using worldtest::WorldWindowTest;

// The ids are arbitrary but distinct: ore and wood serve as materials, ingot and plank as
// products. Any other id, such as 999 in the filter test, has no template.
constexpr uint32_t kOre = 500;
constexpr uint32_t kWood = 501;
constexpr uint32_t kIngot = 600;
constexpr uint32_t kPlank = 601;

// A recipe with one material and one product. The defaults matter to the window tests: page 1 is
// the page the book has, and level 10 lies in the level range of the fixture's player, so a
// learned Mix passes the list filters unless a test changes it.
ItemMixTemplate Mix(uint32_t id, uint32_t material, uint32_t count, int32_t cost = 0, int32_t coin = 3)
{
    ItemMixTemplate mix;
    // Zeroing leaves materials B to D and the other products without id or count, which is how a
    // recipe says that it does not use those rows.
    std::memset(static_cast<void*>(&mix), 0, sizeof(mix));
    mix.nMixId = id;
    mix.nMaterialA = material;
    mix.iMaterialACnt = count;
    mix.iMixCost = cost;
    mix.iCoinType = coin;
    mix.nProductAId = kIngot;
    mix.iProductACnt = 1;
    mix.iMixPage = 1;
    mix.iProductLevel = 10;
    // The name follows the id, so tests can tell list rows apart by text: id 30 gives "Mix30".
    std::snprintf(mix.szMixName, sizeof(mix.szMixName), "Mix%u", id);
    return mix;
}

// ---- the batch list alone --------------------------------------------------------

struct BatchCase {
    const char* name;
    ItemMixTemplate mix;
    // Entries are template id, stack size and bound flag. Their order is part of the case, since
    // batches take items from the front of the bag first.
    std::vector<MakeBagEntry> bag;
    CharCurrencyBlock purse;
    // The first flag prefers tickets for a fee in coin type 2, the second for one in coin type 4,
    // as the ticket rows of the table show.
    uint8_t prefer[2];
    // One element per batch that can be made, in crafting order: 1 if the batch comes out bound, 0
    // if not. An empty list means that nothing can be made.
    std::vector<uint8_t> expected;
};

CharCurrencyBlock Purse(uint64_t gold, uint64_t goldTicket, uint64_t silver = 0, uint64_t silverTicket = 0)
{
    CharCurrencyBlock purse;
    purse.nGold = gold;
    purse.nGoldTicket = goldTicket;
    purse.nSilver = silver;
    purse.nSilverTicket = silverTicket;
    return purse;
}

// Two ore and one wood per batch, so the scarcer material sets the limit: with three ore and two
// wood, the second batch fails for want of ore.
ItemMixTemplate TwoMaterials()
{
    ItemMixTemplate mix = Mix(2, kOre, 2);
    mix.nMaterialB = kWood;
    mix.iMaterialBCnt = 1;
    return mix;
}

ItemMixTemplate StrayRow()
{
    // Row D names no material but carries a count.
    ItemMixTemplate mix = Mix(3, kOre, 1);
    mix.iMaterialDCnt = 5;
    return mix;
}

// Scans the shared status set that GetPlayerStatusSet returns, so a test can see whether the
// window registered its busy status on opening and took it back on closing.
bool StatusActive(uint32_t status)
{
    const std::vector<uint32_t>& set = GetPlayerStatusSet();
    return std::find(set.begin(), set.end(), status) != set.end();
}

// The value need not be one: the table passes 0 to spell out 99 unbound batches.
std::vector<uint8_t> Ones(size_t count, uint8_t value)
{
    return std::vector<uint8_t>(count, value);
}

// Calls the static batch calculation directly, without a window, a player or the global data, so a
// wrong rule shows up here apart from any display problem.
TEST(MakeBatchList, Cases)
{
    // With 5 unbound and then 2 bound ore at 3 a batch, the first batch takes 3 unbound and the
    // second 2 unbound plus 1 bound, hence {0, 1}. With a fee of 10, 25 in tickets pays two
    // batches and 30 in gold three; a batch paid in tickets is bound, so the preference only
    // changes the order: {1, 1, 0, 0, 0} or {0, 0, 0, 1, 1}. A fee of 0 takes no ticket and binds
    // nothing. Coin type 1 draws on no tickets: 9 gold beside 100 tickets cannot pay 10.
    const BatchCase cases[] = {
        {"bound items join the second batch", Mix(1, kOre, 3), {{kOre, 5, false}, {kOre, 2, true}}, {}, {0, 0},
         {0, 1}},
        {"bound first marks the first batch", Mix(1, kOre, 3), {{kOre, 2, true}, {kOre, 5, false}}, {}, {0, 0},
         {1, 0}},
        {"tickets first while they last, then gold", Mix(1, kOre, 1, 10, 2), {{kOre, 99, false}}, Purse(30, 25),
         {1, 0}, {1, 1, 0, 0, 0}},
        {"gold first without the preference", Mix(1, kOre, 1, 10, 2), {{kOre, 99, false}}, Purse(30, 25), {0, 0},
         {0, 0, 0, 1, 1}},
        {"silver tickets count for silver fees", Mix(1, kOre, 1, 10, 4), {{kOre, 3, false}}, Purse(0, 0, 0, 100),
         {0, 1}, {1, 1, 1}},
        {"a free batch from tickets stays unbound", Mix(1, kOre, 1, 0, 2), {{kOre, 2, false}}, Purse(0, 0), {1, 0},
         {0, 0}},
        {"nothing in the bag", Mix(1, kOre, 3), {{kWood, 9, false}}, {}, {0, 0}, {}},
        {"too few", Mix(1, kOre, 3), {{kOre, 2, false}}, {}, {0, 0}, {}},
        {"fee above every pool", Mix(1, kOre, 1, 10, 1), {{kOre, 5, false}}, Purse(9, 100), {0, 0}, {}},
        {"at most 99 batches", Mix(1, kOre, 1), {{kOre, 500, false}}, {}, {0, 0}, Ones(99, 0)},
        {"two materials, empty entries skipped", TwoMaterials(),
         {{kOre, 0, true}, {kWood, 1, false}, {kOre, 3, false}, {kWood, 1, true}},
         {},
         {0, 0},
         {0}},
        {"a row without a material needs nothing", StrayRow(), {{kOre, 2, false}}, {}, {0, 0}, {0, 0}},
    };
    for (const BatchCase& c : cases) {
        // The table row is const, so the call gets a copy of the bag that it is free to change.
        std::vector<MakeBagEntry> bag = c.bag;
        std::vector<uint8_t> list;
        PanelMakeMaterial::BuildBatchList(c.mix, bag, c.purse, c.prefer, list);
        // The case name goes into the failure message, since EXPECT lets the loop run on to the
        // remaining rows.
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

// ---- the window ------------------------------------------------------------------------

class CMakeData final : public CDataTemplate {
public:
    // Lookups hand out pointers into these maps. Adding further entries keeps such pointers valid;
    // erasing or clearing does not, so tests replace the recipes before they open the window.
    std::map<uint32_t, ItemMixTemplate> m_Mixes;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::vector<MakeMaterialPage> m_PageRecords;
    // Mutable because the const getter refills it. It holds pointers into m_PageRecords, not
    // copies of the records.
    mutable RecordList<MakeMaterialPage> m_Pages;
    const ItemMixTemplate* GetItemMixTemplate(uint32_t id) const override
    {
        auto it = m_Mixes.find(id);
        return it == m_Mixes.end() ? nullptr : &it->second;
    }
    // Null for an unknown id, which the filter test uses to get a recipe whose product has no
    // template.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const RecordList<MakeMaterialPage>& GetMakeMaterialPageList() const override
    {
        // Refilling on each call avoids duplicate pages and picks up new addresses if
        // m_PageRecords has grown and moved its elements. The returned reference is to the same
        // list each time.
        m_Pages.clear();
        for (const MakeMaterialPage& page : m_PageRecords)
            m_Pages.push_back(&page);
        return m_Pages;
    }
    // Adding an id again replaces its template. Quality is what the quality filter test tells
    // products apart by: the fixture gives Ingot 2 and Plank 5.
    void AddItem(uint32_t id, const char* name, int32_t quality = 1)
    {
        ItemTemplate item{};
        item.nTemplateId = id;
        item.iQuality = quality;
        std::snprintf(item.szName, sizeof(item.szName), "%s", name);
        m_Items[id] = item;
    }
};

class CMakeBook final : public CMakeMaterialSpec {
public:
    ArtisanFormulaMap m_Formulas;
    std::vector<int32_t> m_PageIds;
    SpellBookRecord m_Skill;
    bool m_bHasSkill = false;
    const ArtisanFormulaMap& GetKindFormulas() override { return m_Formulas; }
    // Data pages that are not listed in m_PageIds are unknown to the book. The fixture defines
    // pages 1 and 2 but lists 1, so the page view gets one row.
    bool HasPage(int32_t page) override
    {
        return std::find(m_PageIds.begin(), m_PageIds.end(), page) != m_PageIds.end();
    }
    // The flag decides between record and null, so a test can take the skill away without touching
    // m_Skill.
    const SpellBookRecord* GetArtisanSpell() override { return m_bHasSkill ? &m_Skill : nullptr; }
    // Marks the recipe as known and nothing more; its template has to be put into
    // CMakeData::m_Mixes separately.
    void Learn(uint32_t id) { m_Formulas[id] = ArtisanFormula{id, 1}; }
};

class CBag final : public CItemDAO {
public:
    std::vector<ITEM_INSTANCE> m_Bag;
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        // The function returns a reference, so the empty answer for other containers needs an
        // object that outlives the call.
        static const std::vector<ITEM_INSTANCE> none;
        return container == kContainerBag ? m_Bag : none;
    }
    // Adds up stack sizes, not stacks, and counts bound and unbound items alike: stacks of 5 and 2
    // ore give 7. The last parameter is ignored.
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        uint32_t count = 0;
        for (const ITEM_INSTANCE& item : GetContainer(container))
            if (item.nTemplateId == templateId)
                count += item.nStackCount;
        return count;
    }
    // Appends a stack without merging it into an earlier one, so the order of the calls is the
    // order in which batches use the items. No message is raised: with the window already open, a
    // test must trigger the recount itself.
    void Put(uint32_t templateId, uint32_t count, bool bound = false)
    {
        ITEM_INSTANCE item{};
        item.nTemplateId = templateId;
        item.nStackCount = count;
        item.dwFlags = bound ? kItemFlagBound : 0;
        item.byContainer = uint8_t(kContainerBag);
        // Taken before the push, so slots count up from 0 in bag order.
        item.bySlot = uint8_t(m_Bag.size());
        m_Bag.push_back(item);
    }
};

// Puts test doubles behind the global data pointers and loads the window over them. Tests change
// the doubles, then drive the window through server messages, clicks and key presses, and read the
// result from its controls and the sent requests.
class DlgMakeTest : public WorldWindowTest {
protected:
    // The order matters: the base builds the test bed first, then come the layouts, the data and
    // the globals, and the window loads last, when what it looks up is in place.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgMake.xml", "DlgMake_Material.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Objects.m_bHasPlayer = true;
        // The last argument is the level, from which the window derives its first level range.
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 35);
        m_Data.AddItem(kOre, "Ore");
        m_Data.AddItem(kWood, "Wood");
        m_Data.AddItem(kIngot, "Ingot", 2);
        m_Data.AddItem(kPlank, "Plank", 5);
        m_Data.m_PageRecords.push_back(MakeMaterialPage{});
        m_Data.m_PageRecords.back().nID = 1;
        std::strcpy(m_Data.m_PageRecords.back().szName, "Smelting");
        m_Data.m_PageRecords.push_back(MakeMaterialPage{});
        m_Data.m_PageRecords.back().nID = 2;
        std::strcpy(m_Data.m_PageRecords.back().szName, "Carving");
        m_Book.m_PageIds = {1};
        m_Data.m_Mixes[1] = Mix(1, kOre, 3);
        m_Book.Learn(1);
        g_pDataTemplate = &m_Data;
        g_pMakeMaterialSpec = &m_Book;
        g_pItemDAO = &m_Bag;
        g_pCurrencyManageSpec = &m_Purse;
        m_pMake = LoadWorld<DlgMake>("DlgMake.xml");
        ASSERT_NE(m_pMake, nullptr);
        ASSERT_EQ(g_pDlgMake, m_pMake);
        m_pPanel = m_pMake->GetPanel();
        // Drops whatever was sent while loading, so that tests count their own requests.
        ClearSent();
    }
    // These globals point at members of the fixture and must not outlive them. They are cleared
    // before the base teardown, so code that runs there meets null instead of a double.
    void TearDown() override
    {
        g_pMakeMaterialSpec = nullptr;
        g_pItemDAO = nullptr;
        g_pCurrencyManageSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    template <typename T>
    T* Control(const char* name) const
    {
        // Searches the material tab, not the whole window, so controls of the frame such as the
        // help button need m_pMake. A missing name or a wrong type gives null, which most callers
        // dereference at once.
        return dynamic_cast<T*>(m_pPanel->FindChildByName(name));
    }
    CHUDLabel* Label(int32_t id) const { return dynamic_cast<CHUDLabel*>(m_pPanel->FindChildByID(id)); }
    // Opens the window the way the server does, with a 32-bit flag; the same message with 0 hides
    // it.
    void Open() { Notify(INLMSG_MAKE_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); }); }
    // Selects through the list as a player would, so the selection handler runs too. A recipe that
    // the filters hid is not in the list and goes straight to the panel instead.
    void Pick(uint32_t mixId)
    {
        auto* list = Control<CHUDList>("DlgMake_Material_LstFormula");
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItem(i)->GetData() == mixId) {
                list->SelectItemAt(i);
                // Selecting from code raises no event, so the handler would not run without this
                // line.
                list->RaisePlainEvent(117);
                return;
            }
        m_pPanel->SelectFormula(mixId);
    }
    // The page id is the data of a row's first cell, while selection goes by row id, so one has to
    // be translated into the other. The event is raised even if no row matches.
    void SelectPage(uint32_t page)
    {
        auto* view = Control<CHUDListView>("DlgMake_Material_LstvPage");
        for (int32_t row = 0; row < view->GetRowCount(); ++row)
            if (view->GetItemAt(row, 0)->GetData() == page)
                view->SelectRowById(view->GetItemAt(row, 0)->GetRowID());
        view->RaisePlainEvent(117);
    }
    std::vector<std::u16string> FormulaNames() const
    {
        std::vector<std::u16string> names;
        auto* list = Control<CHUDList>("DlgMake_Material_LstFormula");
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            names.push_back(list->GetItem(i)->GetText());
        return names;
    }
    // Programmatic selections raise nothing: the event follows by hand.
    void Choose(const char* name, int32_t index)
    {
        // The index is a position in the box, not a level or quality, so its meaning depends on
        // what the box holds at that moment.
        Control<CHUDComboBox>(name)->SetCurSel(index);
        Control<CHUDComboBox>(name)->RaisePlainEvent(117);
    }
    void Click(const char* name) { Control<CHUDButton>(name)->Click(); }

    CMakeData m_Data;
    CMakeBook m_Book;
    CBag m_Bag;
    CCurrencyManageSpec m_Purse;
    DlgMake* m_pMake = nullptr;
    PanelMakeMaterial* m_pPanel = nullptr;
};

// Whether the tab opens is decided at each opening from the formulas known then, as the second
// half shows after clearing them.
TEST_F(DlgMakeTest, ShowEventOpensTheMaterialTabWhenFormulasAreKnown)
{
    Open();
    EXPECT_TRUE(m_pMake->IsVisible());
    EXPECT_TRUE(m_pPanel->IsVisible());
    EXPECT_EQ(m_pMake->GetRadio()->GetCheck(), 1);
    EXPECT_TRUE(m_pMake->GetRadio()->IsEnable());
    // Level 35: the range is 0 to 40; page 1 only (the book has no page 2).
    EXPECT_EQ(m_pPanel->GetLowLevel(), 0);
    EXPECT_EQ(m_pPanel->GetHighLevel(), 40);
    EXPECT_EQ(Control<CHUDListView>("DlgMake_Material_LstvPage")->GetRowCount(), 1);
    // The counts fit steps of ten around the range: 0 to 30 lie below the upper end of 40, and 40
    // to 100 make seven entries for the other box.
    EXPECT_EQ(Control<CHUDComboBox>("DlgMake_Material_CbxLowLevel")->GetItemCount(), 4);
    EXPECT_EQ(Control<CHUDComboBox>("DlgMake_Material_CbxHighLevel")->GetItemCount(), 7);
    EXPECT_EQ(Control<CHUDComboBox>("DlgMake_Material_CbxQuality")->GetItemCount(), 9);
    EXPECT_TRUE(StatusActive(DlgMake::kBusyStatus));

    Notify(INLMSG_MAKE_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_FALSE(m_pMake->IsVisible());
    EXPECT_FALSE(StatusActive(DlgMake::kBusyStatus));
    const std::vector<Request> sent = Requests();
    ASSERT_FALSE(sent.empty());
    // Only the last request is compared, because nothing has cleared the list since the window
    // opened.
    EXPECT_EQ(sent.back().words, (std::vector<uint32_t>{6, INLMSG_C2D_REQUEST_GUICONTROL, 0x400000, 0}));
    EXPECT_EQ(sent.back().restBits, 8u);

    // Without learned formulas the tab stays shut.
    m_Book.m_Formulas.clear();
    Open();
    EXPECT_TRUE(m_pMake->IsVisible());
    EXPECT_FALSE(m_pPanel->IsVisible());
    EXPECT_FALSE(m_pMake->GetRadio()->IsEnable());
}

// The server's level at the ends of its word still gives the level boxes a
// range of the tables' levels, at the login and at the opening.
TEST_F(DlgMakeTest, ALevelOfAnyValueGivesARangeOfTheTables)
{
    // Read as signed numbers, 0x80000000 and 0xFFFFFFFF are negative and end at the lowest upper
    // level, 10. The largest signed value and 1000 lie above the table and end at 100. The item
    // counts follow: 0 to 90 against 100 alone, or 0 alone against 10 to 100.
    const struct {
        uint32_t level;
        int32_t high;
        int32_t lowItems, highItems;
    } cases[] = {{0x7FFFFFFFu, 100, 10, 1}, {0x80000000u, 10, 1, 10}, {0xFFFFFFFFu, 10, 1, 10}, {1000, 100, 10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Overwrites the level in the player record directly, at byte offset 136, which is word
        // 34.
        m_Objects.m_Player.SetWordAt(136 / 4, c.level);
        Notify(INLMSG_S2C_PLAYER_LOGIN);
        Open();
        EXPECT_EQ(m_pPanel->GetLowLevel(), 0);
        EXPECT_EQ(m_pPanel->GetHighLevel(), c.high);
        EXPECT_EQ(Control<CHUDComboBox>("DlgMake_Material_CbxLowLevel")->GetItemCount(), c.lowItems);
        EXPECT_EQ(Control<CHUDComboBox>("DlgMake_Material_CbxHighLevel")->GetItemCount(), c.highItems);
    }
}

TEST_F(DlgMakeTest, BoundMaterialsAskBeforeStarting)
{
    // Seven ore at three a batch make two batches: the first uses 3 unbound, the second the other
    // 2 unbound and 1 bound. The wood between them is not part of the recipe and must not disturb
    // the count.
    m_Bag.Put(kOre, 5);
    m_Bag.Put(kWood, 1);
    m_Bag.Put(kOre, 2, true);
    Open();
    SelectPage(1);
    // Checked before Pick, which would otherwise hide an empty list by selecting through the
    // panel.
    ASSERT_EQ(FormulaNames(), (std::vector<std::u16string>{u"Mix1"}));
    Pick(1);
    EXPECT_EQ(m_pPanel->GetBatchList(), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(m_pPanel->GetBatchCount(), 1);
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kReady);
    EXPECT_TRUE(m_pMake->GetStartButton()->IsEnable());
    EXPECT_EQ(Label(30045)->GetCaption(), u"Ore");
    EXPECT_EQ(Label(30049)->GetCaption(), u"7");
    EXPECT_EQ(Label(30053)->GetCaption(), u"3");
    EXPECT_FALSE(m_pPanel->FindChildByID(30042)->IsVisible());

    // One batch takes unbound ore only: no question.
    m_pMake->GetStartButton()->Click();
    EXPECT_TRUE(m_Boxes.empty());
    ASSERT_EQ(Requests().size(), 1u);
    // The request ends with the recipe id and the batch count; the two-batch request further down
    // differs in its last word alone.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_MAKEMATERIAL_REQUEST, 1, 1}));
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kRequestSent);
    EXPECT_FALSE(m_pPanel->IsEnable());

    // Cancelled by the server: the tab opens again; two batches ask (1, 1).
    Notify(INLMSG_MAKEMATERIAL_CANCEL);
    Click("DlgMake_Material_BtnMax");
    EXPECT_EQ(m_pPanel->GetBatchCount(), 2);
    ClearSent();
    // The answer is set before the click because the question is answered while the click is being
    // handled. With 8 the run does not start, with 1 it does.
    AnswerBox(8);
    m_pMake->GetStartButton()->Click();
    ASSERT_EQ(m_Boxes.size(), 1u);
    // The numbers count batches, not items: the batch list {0, 1} holds one unbound and one bound.
    EXPECT_EQ(m_Boxes[0], u"Of these batches 1 give unbound items and 1 give bound items. Go on?");
    EXPECT_TRUE(Requests().empty());
    AnswerBox(1);
    m_pMake->GetStartButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_MAKEMATERIAL_REQUEST, 1, 2}));
}

TEST_F(DlgMakeTest, BatchCountButtons)
{
    struct Case {
        uint32_t ore;
        const char* button; // null: the count after the selection
        int32_t count;
        bool down, up, max;
        int32_t state;
    };
    // At three ore a batch, 0, 3 and 9 ore allow 0, 1 and 3 batches. Down needs a count above 1,
    // and up a count below the limit. Max stays enabled at the limit and goes off when nothing can
    // be made, which is also when the state is not ready.
    const Case cases[] = {
        {0, nullptr, 0, false, false, false, DlgMake::kNothingMakeable},
        {3, nullptr, 1, false, false, true, DlgMake::kReady},
        {9, nullptr, 1, false, true, true, DlgMake::kReady},
        {9, "DlgMake_Material_BtnEdtBatchCountUp", 2, true, true, true, DlgMake::kReady},
        {9, "DlgMake_Material_BtnMax", 3, true, false, true, DlgMake::kReady},
    };
    for (const Case& c : cases) {
        m_Bag.m_Bag.clear();
        if (c.ore)
            m_Bag.Put(kOre, c.ore);
        Open();
        // Selecting again puts the count back to 1, or to 0 when nothing can be made, so a row
        // does not inherit the count of the row before.
        m_pPanel->SelectFormula(1);
        if (c.button)
            Click(c.button);
        SCOPED_TRACE(c.button ? c.button : "selection");
        EXPECT_EQ(m_pPanel->GetBatchCount(), c.count);
        EXPECT_EQ(Control<CHUDNumberEditBox>("DlgMake_Material_EdtBatchCount")->GetValue(), c.count);
        EXPECT_EQ(Control<CHUDButton>("DlgMake_Material_BtnEdtBatchCountDown")->IsEnable(), c.down);
        EXPECT_EQ(Control<CHUDButton>("DlgMake_Material_BtnEdtBatchCountUp")->IsEnable(), c.up);
        EXPECT_EQ(Control<CHUDButton>("DlgMake_Material_BtnMax")->IsEnable(), c.max);
        EXPECT_EQ(m_pMake->GetState(), c.state);
        EXPECT_EQ(m_pMake->GetStartButton()->IsEnable(), c.state == DlgMake::kReady);
    }
}

TEST_F(DlgMakeTest, FormulaListFilters)
{
    auto add = [this](uint32_t id, int32_t page, int32_t level, uint32_t product) {
        ItemMixTemplate mix = Mix(id, kOre, 1);
        mix.iMixPage = page;
        mix.iProductLevel = level;
        mix.nProductAId = product;
        m_Data.m_Mixes[id] = mix;
        // A recipe is listed only if it has a template and is known to the book, so both are
        // filled together.
        m_Book.Learn(id);
    };
    m_Data.m_Mixes.clear();
    m_Book.m_Formulas.clear();
    // Each recipe probes one rule for the range 30 to 50 on page 1: 20 and 51 lie just outside, 30
    // and 50 are the included ends, 60 fits by level but is on page 2, and 70 has no product
    // template.
    add(20, 1, 20, kIngot);
    add(30, 1, 30, kIngot);
    add(50, 1, 50, kPlank);
    add(51, 1, 51, kIngot);
    add(60, 2, 40, kIngot);
    add(70, 1, 40, 999); // no product template
    // A high level opens a range that reaches past 50; at the fixture's level 35 it would end at
    // 40.
    m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 95);
    Open();
    // The low level comes first. Index 3 is the fourth step, 30, and with it chosen index 1 of the
    // high box is 50, the entry after 40.
    Choose("DlgMake_Material_CbxLowLevel", 3);
    Choose("DlgMake_Material_CbxHighLevel", 1);
    EXPECT_EQ(m_pPanel->GetLowLevel(), 30);
    EXPECT_EQ(m_pPanel->GetHighLevel(), 50);
    SelectPage(1);
    // The filters are under test here, not the order of the list, so names are compared sorted.
    auto sorted = [this] {
        std::vector<std::u16string> names = FormulaNames();
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(sorted(), (std::vector<std::u16string>{u"Mix30", u"Mix50"}));
    // Leaves the recipe that makes Plank, quality 5, and drops the one that makes Ingot, quality
    // 2. Index 0 below lifts the filter again.
    Choose("DlgMake_Material_CbxQuality", 2);
    EXPECT_EQ(sorted(), (std::vector<std::u16string>{u"Mix50"}));
    Choose("DlgMake_Material_CbxQuality", 0);
    Control<CHUDCheckBox>("DlgMake_Material_ChkShowValid")->SetCheck(1);
    Control<CHUDCheckBox>("DlgMake_Material_ChkShowValid")->RaisePlainEvent(109);
    // The bag is still empty, so no recipe can be made and the check box hides them all.
    EXPECT_TRUE(FormulaNames().empty());
    m_Bag.Put(kOre, 1);
    // Put tells the window nothing, so the list is rebuilt by hand. One ore is enough for either
    // recipe, as the list looks at each alone.
    m_pPanel->RebuildFormulaList();
    EXPECT_EQ(sorted(), (std::vector<std::u16string>{u"Mix30", u"Mix50"}));
}

TEST_F(DlgMakeTest, ProductRowsAndFee)
{
    ItemMixTemplate mix = Mix(1, kOre, 3, 250, 3);
    // Rates are in parts of ten million: 2500000 / 10000000 is the 25% expected below. The bag
    // stays empty in this test, so the rows and the fee do not depend on owning the materials.
    mix.fProductARate = 2500000.0f;
    mix.nProductBId = kPlank;
    mix.iProductBCnt = 4;
    mix.fProductBRate = 0.0f;
    m_Data.m_Mixes[1] = mix;
    Open();
    m_pPanel->SelectFormula(1);
    EXPECT_EQ(Label(30037)->GetCaption(), u"x1");
    EXPECT_EQ(Label(30033)->GetCaption(), u"25%");
    EXPECT_TRUE(Label(30033)->IsVisible());
    EXPECT_EQ(Label(30038)->GetCaption(), u"x4");
    // Product B is shown although its rate is 0; a row is hidden for lack of a product, as with
    // the third one below.
    EXPECT_TRUE(m_pPanel->FindChildByID(30030)->IsVisible());
    EXPECT_FALSE(m_pPanel->FindChildByID(30031)->IsVisible());
    EXPECT_FALSE(Label(30039)->IsVisible());
    EXPECT_EQ(Control<CHUDLabel>("DlgMake_Material_LblProduct_Name")->GetCaption(), u"Mix1");
    EXPECT_EQ(Control<CHUDLabel>("DlgMake_Material_LblPay")->GetCaption(), u"Fee: " + FormatMoney(250, false, 3));

    // No recipe has id 0, so this clears the selection, and the fee text and product rows must go
    // with it.
    m_pPanel->SelectFormula(0);
    EXPECT_EQ(Control<CHUDLabel>("DlgMake_Material_LblPay")->GetCaption(), u"");
    EXPECT_FALSE(m_pPanel->FindChildByID(30029)->IsVisible());
}

TEST_F(DlgMakeTest, CraftingRunStatesAndCancels)
{
    // Enough for three batches at three ore each, so the run can report two left after the first.
    m_Bag.Put(kOre, 9);
    Open();
    m_pPanel->SelectFormula(1);
    Click("DlgMake_Material_BtnMax");
    m_pMake->GetStartButton()->Click();
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kRequestSent);

    Notify(INLMSG_MAKEMATERIAL_START);
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kChanting);
    EXPECT_EQ(m_pMake->GetStartButton()->GetCaption(), u"Cancel");
    EXPECT_TRUE(m_pMake->GetStartButton()->IsEnable());
    m_pBed->Frame(750);
    // A chant fills the bar from 0 to 1000 in 1500 ms, so 750 ms is half. The tolerance of 12
    // allows about 18 ms of drift.
    EXPECT_NEAR(m_pMake->GetBar()->GetProgress(), 500, 12);
    m_pBed->Frame(1000);
    EXPECT_GE(m_pMake->GetBar()->GetProgress(), 1000);

    // One batch done, two left: ready again until the next chant.
    Notify(INLMSG_MAKEMATERIAL_OVER, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kReady);
    // The over message carries the batches left, and the count box takes that number over.
    EXPECT_EQ(m_pPanel->GetBatchCount(), 2);
    Notify(INLMSG_MAKEITEM_CHANTSTART);
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kChanting);

    // Escape during the chant cancels and keeps the window.
    ClearSent();
    // A null message must be ignored: the single request expected below would become two if it
    // also cancelled.
    m_pMake->OnKeyDown(nullptr);
    CHUDKeyMessage escape(27, 0);
    m_pMake->OnKeyDown(&escape);
    EXPECT_TRUE(m_pMake->IsVisible());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_MAKEMATERIAL_REQUEST_CANCEL, 1}));
    // Until the server answers, neither the start button nor the tab button can be used, so a
    // second request cannot cross the first.
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kCancelSent);
    EXPECT_FALSE(m_pMake->GetStartButton()->IsEnable());
    EXPECT_FALSE(m_pMake->GetRadio()->IsEnable());

    Notify(INLMSG_MAKEMATERIAL_CANCEL);
    EXPECT_EQ(m_pMake->GetBar()->GetProgress(), 0);
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kReady);
    EXPECT_TRUE(m_pMake->GetRadio()->IsEnable());

    // The last batch: over with 0 ends the run.
    Notify(INLMSG_MAKEMATERIAL_START);
    Notify(INLMSG_MAKEMATERIAL_OVER, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kReady);
    EXPECT_EQ(m_pPanel->GetBatchCount(), 1);
    // A short over message counts as the end too.
    Notify(INLMSG_MAKEMATERIAL_START);
    Notify(INLMSG_MAKEMATERIAL_OVER);
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kReady);

    // Hiding in a chant cancels too; Escape outside a chant hides.
    Notify(INLMSG_MAKEMATERIAL_START);
    ClearSent();
    m_pMake->OnKeyDown(&escape);
    // The first Escape falls in the chant and merely asks to cancel. Once the server has
    // confirmed, the same key hides the window.
    Notify(INLMSG_MAKEMATERIAL_CANCEL);
    m_pMake->OnKeyDown(&escape);
    EXPECT_FALSE(m_pMake->IsVisible());
    EXPECT_EQ(m_pMake->GetState(), DlgMake::kIdle);
    Notify(INLMSG_MAKEMATERIAL_START);
    Open();
    // Started again after opening, so that the hide below surely falls in a chant.
    Notify(INLMSG_MAKEMATERIAL_START);
    ClearSent();
    m_pMake->Show(false);
    const std::vector<uint32_t> ids = RequestIds();
    // The cancel has to go out before the notice that the window closed; the comparison is exact
    // in order and number.
    EXPECT_EQ(ids, (std::vector<uint32_t>{INLMSG_MAKEMATERIAL_REQUEST_CANCEL, INLMSG_C2D_REQUEST_GUICONTROL}));
}

// A chant the server starts while the window is hidden moves its bar on
// every frame; with no chant the hidden window is left out of the frames.
TEST_F(DlgMakeTest, HiddenWindowIsDrawnOnlyWhileAChantRuns)
{
    m_Bag.Put(kOre, 9);
    Open();
    m_pPanel->SelectFormula(1);
    // Hidden with no chant running, so nothing is cancelled and the window should drop out of the
    // frames.
    m_pMake->Show(false);
    ASSERT_FALSE(m_pMake->IsVisible());
    EXPECT_EQ(HiddenVisitsOf(m_pMake), 0u);
    // Other hidden windows may be visited too, so this count is the baseline, and one more visit
    // during the chant is this window's.
    const uint64_t idle = HiddenVisitsOfAFrame();

    Notify(INLMSG_MAKEMATERIAL_START);
    ASSERT_EQ(m_pMake->GetState(), DlgMake::kChanting);
    EXPECT_EQ(HiddenVisitsOfAFrame(750), idle + 1);
    EXPECT_NEAR(m_pMake->GetBar()->GetProgress(), 500, 12);
    EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle + 1);
    EXPECT_GE(m_pMake->GetBar()->GetProgress(), 1000);

    Notify(INLMSG_MAKEMATERIAL_CANCEL);
    EXPECT_EQ(m_pMake->GetBar()->GetProgress(), 0);
    // Back to the baseline: the end of the chant must also end the visits, or the hidden window
    // would go on costing time in each frame.
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle);
    EXPECT_EQ(HiddenVisitsOf(m_pMake), 0u);
}

TEST_F(DlgMakeTest, SkillAndHelp)
{
    SpellTemplate spell{};
    spell.nSpellId = 9001;
    spell.iSpellLevel = 2;
    // The fraction is cut, not rounded: 300.9 gives the 300 in "120/300".
    spell.fExtraValue3 = 300.9f;
    m_Data.m_Spells[9001] = spell;
    m_Book.m_bHasSkill = true;
    m_Book.m_Skill.nSpellId = 9001;
    m_Book.m_Skill.nProficiency = 120;
    Notify(INLMSG_SPELL_BOOK);
    auto* bar = Control<CHUDProgressBar>("DlgMake_Material_PbrSkill");
    EXPECT_EQ(bar->GetProgress(), 120);
    EXPECT_EQ(bar->GetCaption(), u"120/300");
    EXPECT_NE(Control<CHUDSlot>("DlgMake_Material_SlotSkill")->GetObject(), nullptr);
    m_Book.m_bHasSkill = false;
    // A different message from the one above; both must make the window read the skill again, here
    // to empty the bar, its text and the slot.
    Notify(INLMSG_SPELL_BOOKCHANGE);
    EXPECT_EQ(bar->GetProgress(), 0);
    EXPECT_EQ(bar->GetCaption(), u"");
    EXPECT_EQ(Control<CHUDSlot>("DlgMake_Material_SlotSkill")->GetObject(), nullptr);

    // The help button needs the guide book window to exist before it can show a topic there.
    ASSERT_NE(LoadGuideBook(), nullptr);
    dynamic_cast<CHUDButton*>(m_pMake->FindChildByName("DlgMake_BtnHelp"))->Click();
    EXPECT_EQ(ShownHelpTopic(), 71);
}

// Separate from DlgMakeTest because that fixture already loads the window from whole layouts,
// while here each load has to meet a damaged one.
class DlgMakeLayoutTest : public WorldWindowTest {};

TEST_F(DlgMakeLayoutTest, MissingControlAbortsTheWindow)
{
    struct Case {
        const char* layout;
        const char* control;
    };
    const Case cases[] = {
        {"DlgMake.xml", "DlgMake_BtnStart"},
        {"DlgMake.xml", "DlgMake_PbrIntonate"},
        {"DlgMake_Material.xml", "DlgMake_Material_BtnMax"},
        {"DlgMake_Material.xml", "DlgMake_Material_LstvPage"},
        {"DlgMake_Material.xml", "DlgMake_Material_LblMaterialNeeded3"},
    };
    for (const Case& c : cases) {
        // Both files are written for each case, so the layout damaged by the case before is whole
        // again and one control at a time is missing.
        for (const char* layout : {"DlgMake.xml", "DlgMake_Material.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, std::string(layout) == c.layout
                                                                   ? LayoutWithout(layout, c.control)
                                                                   : logintest::ReadSourceFile(layout));
        EXPECT_EQ(LoadWorld<DlgMake>("DlgMake.xml"), nullptr) << c.control;
        // A failed load must not leave the global pointing at a window that was given up.
        EXPECT_EQ(g_pDlgMake, nullptr) << c.control;
    }
}

} // namespace maketest
