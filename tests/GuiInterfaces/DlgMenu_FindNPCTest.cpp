// The find-NPC menu on its layouts: its four controls, the categories and
// entries of the LeadAtlas records for the player's level and map (each id
// once, map -1 everywhere), the empty item, the growth of the frame, and an
// entry's click that tracks its NPC and closes the menus.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>
#include <memory>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "DlgMenu_FindNPC.h"
#include "HUDScreen.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "QuestWindowService.h"

namespace {

using worldtest::WorldWindowTest;

// Sets a DlgMenu_FindNPC against records held in memory and a quest service that notes its calls,
// both put in place through globals for the length of a test. The table class owns its records and
// hands the menu raw pointers to them. A test adds records first, then calls Build, which filters
// them by the player's level and map, and then reads item ids, captions and heights or clicks
// through the bed. A clicked entry shows up as a key word id in the service's list.
class CFindNpcTables final : public CDataTemplate {
public:
    std::vector<std::unique_ptr<LeadAtlas>> m_Owned;
    RecordList<LeadAtlas> m_Atlas;
    std::map<uint32_t, KeyWord> m_KeyWords;
    const RecordList<LeadAtlas>& GetLeadAtlasList() const override { return m_Atlas; }
    const KeyWord* GetKeyWord(uint32_t id) const override
    {
        auto it = m_KeyWords.find(id);
        return it == m_KeyWords.end() ? nullptr : &it->second;
    }
    void Add(uint32_t low, uint32_t up, uint32_t map, const char* type, uint32_t typeId, const char* info,
             uint32_t infoId, uint32_t keyWord, const char* tips = "")
    {
        auto record = std::make_unique<LeadAtlas>();
        // The zeroing is what ends the strings: each strncpy below copies at most size - 1 bytes,
        // so the last byte stays 0 even when a text is too long. Fields not set here read as 0.
        std::memset(static_cast<void*>(record.get()), 0, sizeof(LeadAtlas));
        record->nLevelLow = low;
        record->nLevelUp = up;
        record->nMapID = map;
        std::strncpy(record->szTypeName, type, sizeof(record->szTypeName) - 1);
        record->nTypeSortID = typeId;
        std::strncpy(record->szInfo, info, sizeof(record->szInfo) - 1);
        record->nInfoSortID = infoId;
        record->nKeyWork = keyWord;
        std::strncpy(record->szInfoTips, tips, sizeof(record->szInfoTips) - 1);
        // The raw pointer is taken before the move, since record.get() would be null afterwards.
        // The record itself stays at its address when m_Owned grows, so the pointers in m_Atlas
        // remain valid.
        m_Atlas.push_back(record.get());
        m_Owned.push_back(std::move(record));
        // A second Add with the same key word reuses the entry and resets it.
        KeyWord& word = m_KeyWords[keyWord];
        std::memset(static_cast<void*>(&word), 0, sizeof(word));
        word.nId = keyWord;
    }
};

// Keeps the targets in call order, so the size of the list also shows whether a click tracked
// once, twice or not at all.
class CFindNpcQuestService final : public IQuestWindowService {
public:
    CHUDWindow* GetQuestLogWindow() override { return nullptr; }
    void SetPathTarget(uint32_t keyWordId) override { m_Targets.push_back(keyWordId); }
    std::vector<uint32_t> m_Targets;
};

class DlgMenu_FindNPCTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgMenu_FindNPC.xml", "DlgSubMenu_FindNPC.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pSavedTables = g_pDataTemplate;
        g_pDataTemplate = &m_Tables;
        m_pSavedService = GetQuestWindowService();
        SetQuestWindowService(&m_Service);
        // Level 30 on map 12 of line 2.
        m_Objects.m_bHasPlayer = true;
        // The location packs line and map as 2 * 1000000 + 12, so the records for map 12 must
        // match although the stored number is 2000012.
        m_Objects.m_Player = logintest::MakeChar(7, "Wren", 1, 30, 2000012);
    }
    void TearDown() override
    {
        // The menu goes first, while the tables, the service and the window system it was built on
        // are still in place.
        m_pMenu.reset();
        SetQuestWindowService(m_pSavedService);
        g_pDataTemplate = m_pSavedTables;
        m_Objects.m_bHasPlayer = false;
        WorldWindowTest::TearDown();
    }
    // Builds the menu on first use and returns the same one afterwards, so a test can add its
    // records before the menu exists.
    DlgMenu_FindNPC* Menu()
    {
        if (!m_pMenu)
            m_pMenu = std::make_unique<DlgMenu_FindNPC>();
        return m_pMenu.get();
    }
    static std::u16string Caption(MenuBaseItem* item)
    {
        // The question mark stands for a missing item or caption and so differs from the empty
        // caption that the test without a match expects.
        return item && item->GetCaptionText() ? item->GetCaptionText()->GetText() : u"?";
    }
    CHUDScreen* Screen() { return GetWindowManager()->GetActiveScreen(); }
    static HUD_POSITION Centre(CHUDWindow* window)
    {
        const HUD_RECT r = window->GetScreenRect();
        return HUD_POSITION(r.x + r.width / 2, r.y + r.height / 2);
    }

    CFindNpcTables m_Tables;
    CFindNpcQuestService m_Service;
    CDataTemplate* m_pSavedTables = nullptr;
    IQuestWindowService* m_pSavedService = nullptr;
    std::unique_ptr<DlgMenu_FindNPC> m_pMenu;
};

TEST_F(DlgMenu_FindNPCTest, EachControlIsNeededWithoutALogLine)
{
    EXPECT_TRUE(Menu()->IsReady());
    EXPECT_NE(Menu()->GetFrame(), nullptr);
    for (const char* control :
         {"DlgMenu_FindNPC_Frm", "DlgMenu_FindNPC_Btn", "DlgMenu_FindNPC_Pic", "DlgMenu_FindNPC_BtnClose"}) {
        SCOPED_TRACE(control);
        // The menu takes no file name, so the broken layout has to replace the file under its
        // usual name before the next menu is constructed.
        m_pBed->WriteFile("HUD/DlgMenu_FindNPC.xml", LayoutWithout("DlgMenu_FindNPC.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        DlgMenu_FindNPC broken;
        EXPECT_FALSE(broken.IsReady());
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

TEST_F(DlgMenu_FindNPCTest, CategoriesAndEntriesForTheLevelAndMapEachOnce)
{
    m_Tables.Add(20, 40, 12, "Shops", 5, "Smith", 2, 900, "Repairs your gear");
    m_Tables.Add(20, 40, 0xFFFFFFFF, "Travel", 3, "Courier", 1, 901);
    // The same category and entry again: the first record stays.
    m_Tables.Add(20, 40, 12, "Shops again", 5, "Smith again", 2, 902);
    m_Tables.Add(20, 40, 12, "Shops", 5, "Grocer", 1, 903);
    // Outside the level range, on another map.
    m_Tables.Add(31, 40, 12, "Late", 1, "Too high", 1, 904);
    // With the record before it this brackets level 30 by one on either side: 31 to 40 starts just
    // above, 1 to 29 ends just below. A range check off by one would list one of them.
    m_Tables.Add(1, 29, 12, "Early", 2, "Too low", 1, 905);
    m_Tables.Add(20, 40, 13, "Elsewhere", 4, "Other map", 1, 906);
    DlgMenu_FindNPC* menu = Menu();
    // The heights are read before Build, so the growth is checked without knowing the layout's own
    // numbers.
    const int32_t emptyHeight = menu->GetRect().height;
    const int32_t emptyFrame = menu->GetFrame()->GetRect().height;
    menu->Build();

    // The ids are the sort ids in rising order, not the order of adding: Travel (3) was added
    // after Shops (5) but comes first.
    ASSERT_EQ(menu->GetItemIds(), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(Caption(menu->GetItemAt(0)), u"Travel");
    EXPECT_EQ(Caption(menu->GetItemAt(1)), u"Shops");
    // Two items of 20 pixels: the dialog and the frame grow by 40.
    EXPECT_EQ(menu->GetRect().height, emptyHeight + 40);
    EXPECT_EQ(menu->GetFrame()->GetRect().height, emptyFrame + 40);

    MenuBase* shops = menu->GetItemAt(1)->GetSubMenu();
    ASSERT_NE(shops, nullptr);
    ASSERT_EQ(shops->GetItemIds(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Caption(shops->GetItemAt(0)), u"Grocer");
    EXPECT_EQ(Caption(shops->GetItemAt(1)), u"Smith");
    ASSERT_NE(menu->GetItemRecord(shops->GetItemAt(1)), nullptr);
    // Key word 900 belongs to the first Smith; the repeated entry with 902 must not replace it.
    EXPECT_EQ(menu->GetItemRecord(shops->GetItemAt(1))->nKeyWork, 900u);
    EXPECT_NE(shops->GetItemAt(1)->GetTips(), nullptr);
    EXPECT_EQ(shops->GetItemAt(0)->GetTips(), nullptr);
    // The sub-menu's frame follows its two 18-pixel entries.
    EXPECT_EQ(shops->FindChildByName("DlgSubMenu_FindNPC_Frm")->GetRect().height, 36);

    // Map -1 is listed on every map: on map 40 only the courier is left.
    m_Objects.m_Player = logintest::MakeChar(7, "Wren", 1, 30, 40);
    // Building again replaces the items and starts from the layout's height: one item gives + 20,
    // not 20 on top of the earlier 40. The sub-menu is fetched anew afterwards instead of reusing
    // the old pointer.
    menu->Build();
    ASSERT_EQ(menu->GetItemIds(), (std::vector<int32_t>{3}));
    EXPECT_EQ(menu->GetRect().height, emptyHeight + 20);
    MenuBase* travel = menu->GetItemAt(0)->GetSubMenu();
    ASSERT_NE(travel, nullptr);
    EXPECT_EQ(Caption(travel->GetItemAt(0)), u"Courier");
}

TEST_F(DlgMenu_FindNPCTest, NoMatchingRecordGivesOneEmptyItem)
{
    m_Tables.Add(50, 60, 0xFFFFFFFF, "Late", 1, "Too high", 1, 904);
    DlgMenu_FindNPC* menu = Menu();
    const int32_t emptyHeight = menu->GetRect().height;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        menu->Build();
        // The unmatched record has type id 1 as well, so the id alone proves nothing; the empty
        // caption and the missing sub-menu tell the empty item from a category. The second pass
        // shows that it is not added twice.
        ASSERT_EQ(menu->GetItemIds(), (std::vector<int32_t>{1}));
        EXPECT_EQ(Caption(menu->GetItemAt(0)), u"");
        EXPECT_EQ(menu->GetItemAt(0)->GetSubMenu(), nullptr);
        EXPECT_EQ(menu->GetRect().height, emptyHeight + 20);
    }
}

TEST_F(DlgMenu_FindNPCTest, AnEntryClickTracksItsNpcAndClosesTheMenus)
{
    m_Tables.Add(20, 40, 12, "Shops", 5, "Smith", 2, 900);
    DlgMenu_FindNPC* menu = Menu();
    menu->Build();
    ASSERT_EQ(menu->PopupAt(HUD_POSITION(600, 100), nullptr), 1);
    EXPECT_TRUE(Screen()->IsPopup(menu));
    m_pBed->Frame();
    const HUD_POSITION category = Centre(menu->GetItemAt(0));
    // Resting the pointer on the category is enough to open its sub-menu; no click is made here.
    m_pBed->MouseMove(category.x, category.y);
    MenuBase* shops = menu->GetOpenSubMenu();
    ASSERT_NE(shops, nullptr);
    ASSERT_TRUE(Screen()->IsPopup(shops));
    m_pBed->Frame();
    const HUD_POSITION entry = Centre(shops->GetItemAt(0));
    m_pBed->Click(entry.x, entry.y);
    EXPECT_EQ(m_Service.m_Targets, (std::vector<uint32_t>{900}));
    EXPECT_FALSE(Screen()->IsPopup(menu));
    EXPECT_FALSE(Screen()->IsPopup(shops));

    // The close button closes without tracking.
    menu->Build();
    ASSERT_EQ(menu->PopupAt(HUD_POSITION(600, 100), nullptr), 1);
    m_pBed->Frame();
    const HUD_POSITION close = Centre(menu->FindChildByName("DlgMenu_FindNPC_BtnClose"));
    m_pBed->Click(close.x, close.y);
    EXPECT_FALSE(Screen()->IsPopup(menu));
    // The one target is still the 900 of the entry click above.
    EXPECT_EQ(m_Service.m_Targets.size(), 1u);
}

} // namespace
