// The guide book on its layouts: its seven pages and their controls, the
// tabs and the pages they show, the attention marks and the mini map's help
// pictures, the version check at login, the VIP card notification, the help
// button and the help topics, the event-reward page's award, choices, token
// and the rich labels' hook, the VIP card's days and the activity timetable.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <ctime>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "ActivityDAO.h"
#include "CommandLine.h"
#include "DataTemplate.h"
#include "DeepXml.h"
#include "DlgActivityInfo.h"
#include "DlgGuideBubble.h"
#include "DlgGuideSystem.h"
#include "DlgMiniMap.h"
#include "GuideManage.h"
#include "GuiServices.h"
#include "GuideHintGui.h"
#include "GuideLevelGui.h"
#include "GuideWindows.h"
#include "MiniMapTestSupport.h"
#include "HUDButton.h"
#include "HUDInputBox.h"
#include "HUDEditBox.h"
#include "HUDFrame.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDText.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "PanelGuideOnlineSurprise.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "PnlActivityAssistant.h"
#include "PnlActivityReward.h"
#include "PnlHelp.h"
#include "PnlPlacard.h"
#include "PnlVipCard.h"
#include "RichLabelElements.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "kyvwin.h"

namespace {

using worldtest::WorldWindowTest;

// Loads the guide book with its pages and the mini map beside it, drives them with server events,
// clicks and direct calls, and checks what they show and send. Fakes of the data table, the
// activity list and the guide manager feed the book through global pointers. The first two live in
// the fixture; the guide manager is a local of the cases that need it, which reset the pointer at
// their end. The fake table's lists point into vectors, so Index has to follow the last Add, and
// the notification that rebuilds a page comes after that.
const char* const kGuideTestLayouts[] = {
    "DlgGuide.xml",          "DlgGuide_Help.xml",           "DlgGuide_Level.xml",
    "DlgGuide_Placard.xml",  "DlgGuide_ActivityReward.xml", "DlgGuide_ActivityAssistant.xml",
    "DlgGuide_VipCard.xml",  "DlgGuide_OnlineSurprise.xml", "DlgGuide_ActivityAssistant_Item.xml",
    "DlgGuide_MiniMapPrompt.xml", "DlgGuide_MiniBtn.xml", "DlgGuide_SurpriseMiniBtn.xml",
};

// The lookups scan the vectors and return a pointer to the first match or null. The help and guide
// lists are separate: they stay empty or out of date until Index runs, although the lookups by id
// already find a new record.
class CGuideTestData final : public CDataTemplate {
public:
    std::vector<ItemTemplate> m_Items;
    std::vector<CardTemplate> m_Cards;
    std::vector<HelpTemplate> m_Helps;
    RecordList<HelpTemplate> m_HelpList;
    std::vector<ActivityTypeTemplate> m_ActivityTypes;
    std::vector<GuideTemplate> m_Guides;
    // Holds pointers into m_Guides. Adding a guide can move the vector's contents, so the list
    // must not be read between AddGuide and Index.
    RecordList<GuideTemplate> m_GuideList;

    const GuideTemplate* GetGuideTemplate(uint32_t id) const override
    {
        for (const GuideTemplate& guide : m_Guides)
            if (guide.nGuideId == id)
                return &guide;
        return nullptr;
    }
    const RecordList<GuideTemplate>& GetGuideTemplateList() const override { return m_GuideList; }
    // Makes a guide of type 4, the type the online surprise page lists. The day is compared with
    // the days since the character was made: with five days passed, day 10 is still open and day 1
    // is over. Passing false for race1 gives the guide to the other race.
    void AddGuide(uint32_t id, int32_t day, bool race1 = true)
    {
        GuideTemplate guide{};
        guide.nGuideId = id;
        guide.iType = 4;
        guide.iTriggerParam1 = day;
        guide.isRace1 = race1 ? 1 : 0;
        guide.isRace2 = race1 ? 0 : 1;
        // The title carries the id so that a case can look for the row in the drawn text.
        std::snprintf(guide.szTitle, sizeof(guide.szTitle), "Guide %u", id);
        m_Guides.push_back(guide);
    }

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        for (const ItemTemplate& item : m_Items)
            if (item.nTemplateId == id)
                return &item;
        return nullptr;
    }
    const CardTemplate* GetCardTemplate(uint32_t id) const override
    {
        for (const CardTemplate& card : m_Cards)
            if (card.nCardId == id)
                return &card;
        return nullptr;
    }
    const RecordList<HelpTemplate>& GetHelpTemplateList() const override { return m_HelpList; }
    const char* GetHelpContent(int32_t helpId) const override
    {
        for (const HelpTemplate& help : m_Helps)
            if (help.iHelpId == helpId)
                return help.szHelpContent;
        return nullptr;
    }
    const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const override
    {
        // An entry is found by its info id and for type 1 alone; another type gives null even when
        // the info id exists.
        for (const ActivityTypeTemplate& type : m_ActivityTypes)
            if (type.nInfoID == infoId && typeId == 1)
                return &type;
        return nullptr;
    }
    void AddItem(uint32_t id)
    {
        // Everything but the id is zero, the bind type included. A bind type seen later on an
        // award's item therefore comes from the award and not from this table.
        ItemTemplate item{};
        item.nTemplateId = id;
        m_Items.push_back(item);
    }
    void AddHelp(int32_t id, int32_t catalog, const char* title, const char* content)
    {
        HelpTemplate help{};
        help.iHelpId = id;
        help.iCatlogId = catalog;
        // Copies at most size minus one bytes into a zeroed record, so a title or content that is
        // too long is cut and still ends in a zero.
        std::strncpy(help.szHelpTitle, title, sizeof(help.szHelpTitle) - 1);
        std::strncpy(help.szHelpContent, content, sizeof(help.szHelpContent) - 1);
        m_Helps.push_back(help);
    }
    void Index()
    {
        // Both lists are cleared first, so calling Index again after more additions does not
        // repeat the older records.
        m_HelpList.clear();
        for (const HelpTemplate& help : m_Helps)
            m_HelpList.push_back(&help);
        m_GuideList.clear();
        for (const GuideTemplate& guide : m_Guides)
            m_GuideList.push_back(&guide);
    }
};

// Stands in for the guide manager: it records the actions a page asks for instead of sending them.
// Cases read m_Actions to see which guides were marked or claimed, and in what order.
class CGuideTestGuides final : public CGuideManage {
public:
    struct Action {
        uint32_t guideId;
        uint8_t action;
    };
    std::vector<Action> m_Actions;
    int RequestGuideAction(uint32_t guideId, uint8_t action, uint32_t) override
    {
        m_Actions.push_back({guideId, action});
        // Reports success, so the page carries on as if the request had gone out.
        return 1;
    }
    // State 1 means finished and 0 running; a prize of 1 means it has been taken. So (1, 1, 0, 0)
    // is finished with its prize waiting, and (3, 1, 1, 1) is finished and claimed.
    void AddEntry(uint32_t id, uint32_t state, uint32_t actionFlag, uint32_t prize)
    {
        GuideEntry entry;
        entry.nGuideId = id;
        entry.nState = state;
        entry.nValueB = actionFlag;
        entry.nValueC = prize;
        m_Guides.push_back(entry);
    }
};

class CGuideTestActivities final : public CActivityDAO {
public:
    std::vector<ActivityEntry> m_List;
    const std::vector<ActivityEntry>& GetActivityList() override { return m_List; }
};

class DlgGuideSystemTest : public WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The surprise states' colours and the VIP card's.
    void WriteBootFiles() override
    {
        // Builds one style for each id the pages use, all plain white.
        std::string extra;
        for (int32_t id : {1200, 1201, 1202, 1203, 1282, 1283})
            extra += "<ColorStyle id=\"" + std::to_string(id) +
                     "\"><ItemColor><Normal color=\"0xFFFFFFFF\"/></ItemColor></ColorStyle>";
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/ColorStyle.xml", extra));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : kGuideTestLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pBed->WriteFile("HUD/TreeHelp.xml", logintest::ReadSourceFile("TreeHelp.xml"));
        m_Data.AddHelp(11, 1, "Moving", "<Paragraph><String>walk</String></Paragraph>");
        m_Data.AddHelp(12, 1, "Fighting", "<Paragraph><String>fight</String></Paragraph>");
        m_Data.AddHelp(21, 2, "Trading", "<Paragraph><String>trade</String></Paragraph>");
        // The help records must be indexed before the book is loaded below, as its help page
        // builds its tree while it loads.
        m_Data.Index();
        g_pDataTemplate = &m_Data;
        g_pActivityDao = &m_Activities;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(4242, "Hero");
        g_pServerObjectMgr = &m_Objects;
        // The command line is one object for the whole process. Clearing it here and in TearDown
        // keeps a "-v" given by one case out of the next.
        CCommandLine::GetInstance().Set(0, nullptr);
        minimaptest::WriteMiniMapLayouts(*m_pBed);
        // The book changes this map's help pictures when it is shown, hidden or marked, and
        // HelpSprite and NewHelpSprite read them from here.
        m_pMiniMap = LoadWorld<DlgMiniMap>("DlgMiniMap.xml");
        ASSERT_NE(m_pMiniMap, nullptr);
        BindGuideWindows();
        m_pGuide = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
        ASSERT_NE(m_pGuide, nullptr);
        // Drops whatever loading the windows sent, so the cases count requests from zero.
        ClearSent();
    }
    void TearDown() override
    {
        UnbindGuideWindows();
        CCommandLine::GetInstance().Set(0, nullptr);
        // The pointer refers to a member of this fixture, which is about to be destroyed.
        g_pActivityDao = nullptr;
        WorldWindowTest::TearDown();
    }
    void SetCommandLine(std::vector<const char*> args)
    {
        // The first argument is the program's name by convention, so the options a case passes
        // start at index 1.
        args.insert(args.begin(), "game");
        CCommandLine::GetInstance().Set(int(args.size()), args.data());
    }
    std::vector<worldtest::Request> RequestsOf(uint32_t eventId) const
    {
        std::vector<worldtest::Request> found;
        // The event id is the second word. Shorter requests are skipped so that the index is not
        // read past the end.
        for (const worldtest::Request& request : Requests())
            if (request.words.size() >= 2 && request.words[1] == eventId)
                found.push_back(request);
        return found;
    }

    CGuideTestData m_Data;
    CGuideTestActivities m_Activities;
    logintest::CFakeObjects m_Objects;
    DlgGuideSystem* m_pGuide = nullptr;
    DlgMiniMap* m_pMiniMap = nullptr;
    // The sprite of the mini map's help picture ("", hidden without one).
    std::string HelpSprite() const { return SpriteOf(m_pMiniMap->GetHelpSpriteBox()); }
    std::string NewHelpSprite() const { return SpriteOf(m_pMiniMap->GetHelpSpriteBoxNew()); }
    static std::string SpriteOf(const CHUDPicture* picture)
    {
        // A missing sprite and a hidden one both give an empty string, so a case tests "not lit"
        // with a single comparison.
        const CHUDSprite* sprite = picture->GetSprite();
        return sprite && sprite->IsVisible() ? sprite->GetFile() : std::string();
    }
};

TEST_F(DlgGuideSystemTest, TheBookNeedsEveryPageAndControl)
{
    EXPECT_EQ(g_pDlgGuideSystem, m_pGuide);
    EXPECT_EQ(m_pGuide->GetHintButtons().size(), 6u);
    ASSERT_NE(m_pGuide->GetHelpPage(), nullptr);
    ASSERT_NE(m_pGuide->GetGuideLevelPage(), nullptr);
    ASSERT_NE(m_pGuide->GetVipCardPage(), nullptr);
    EXPECT_EQ(m_pGuide->GetOnlineSurprisePage()->GetParent(), m_pGuide);
    const struct {
        const char* layout;
        const char* control; // null: the layout is replaced by a broken one
        const char* line;
    } cases[] = {
        {"DlgGuide.xml", "DlgGuide_BtnHelp", "Load Control Failed m_ui.m_pBtnHelp, File DlgGuideSystem, Line "},
        {"DlgGuide.xml", "DlgGuide_RadOnlineReward",
         "Load Control Failed m_ui.m_pRadOnlineReward, File DlgGuideSystem, Line "},
        {"DlgGuide_VipCard.xml", nullptr, "Load Control Failed m_ui.m_pPnlVipCard, File DlgGuideSystem, Line "},
        {"DlgGuide_ActivityReward.xml", "DlgGuide_ActivityReward_BtnConfirm",
         "Load Control Failed m_ui.m_pBtnConfirm, File PnlActivityReward, Line "},
        {"DlgGuide_Help.xml", "DlgGuide_Help_Tree", "Load Control Failed m_ui.m_pTreeCtlg, File PnlHelp, Line "},
        {"DlgGuide_Placard.xml", "DlgGuide_Placard_PicInfo",
         "Load Control Failed m_ui.m_pWidget, File PnlPlacard, Line "},
        {"DlgGuide_OnlineSurprise.xml", "DlgGuide_OnlineSurprise_PicReward3",
         "Load Control Failed m_ui.m_pPicReward[index], File PanelGuideOnlineSurprise, Line "},
        {"DlgGuide_Help.xml", nullptr, "Load Control Failed m_ui.m_pPnlHelp, File DlgGuideSystem, Line "},
    };
    // The fixture's book is removed first. Otherwise g_pDlgGuideSystem could still name it and the
    // null check in the loop would not speak for the failed load.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pGuide, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        m_pBed->Engine().ClearConsoleLines();
        // A page that lacks one control reports the failure under its own name. A layout with no
        // panel at all makes no page, so there the book reports the missing page instead.
        const std::string broken = c.control ? LayoutWithout(c.layout, c.control) : std::string("<NoPanel/>");
        m_pBed->WriteFile(std::string("HUD/") + c.layout, broken);
        EXPECT_EQ(LoadWorld<DlgGuideSystem>("DlgGuide.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
        // A load that fails halfway must not leave the global pointer on a window that was not
        // kept.
        EXPECT_EQ(g_pDlgGuideSystem, nullptr);
        // Puts the good layout back, so each turn breaks exactly one file.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
    // The bubble beside the mini map hides its three controls.
    auto* bubble = LoadWorld<DlgGuideBubble>("DlgGuide_MiniMapPrompt.xml");
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->GetFrame()->IsVisible());
    EXPECT_FALSE(bubble->GetLabel()->IsVisible());
    EXPECT_FALSE(bubble->GetPicture()->IsVisible());
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgGuide_MiniMapPrompt.xml", "DlgOLReward_PicMiniMapBtnHelpTips"));
    EXPECT_EQ(LoadWorld<DlgGuideBubble>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pPicTips, File DlgGuideBubble, Line "));
}

TEST_F(DlgGuideSystemTest, TabsChooseThePagesAndTheGuideListsKind)
{
    // One list page serves three tabs. Opening a tab changes the page's kind, so the same object
    // is checked after each call.
    GuideLevelGui* list = m_pGuide->GetGuideLevelPage();
    m_pGuide->OpenLevelAssistantTab();
    EXPECT_EQ(list->GetKind(), DlgGuideSystem::kGuideLevelAssistant);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_FALSE(m_pGuide->GetPlacardPage()->IsVisible());
    m_pGuide->OpenTeachingTab();
    EXPECT_EQ(list->GetKind(), DlgGuideSystem::kGuideTeaching);
    m_pGuide->OpenGrowthAssistantTab();
    EXPECT_EQ(list->GetKind(), DlgGuideSystem::kGuideGrowthAssistant);
    // The page's visibility follows its tab; the book's stays as it was.
    m_pGuide->OpenHelpTab();
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(m_pGuide->GetHelpPage()->IsVisible());
    EXPECT_FALSE(m_pGuide->IsVisible());
    // IsPageShown gives 0 here with the help tab open and the book hidden. It turns to 1 below
    // once the book is shown and the teaching tab is chosen, and the other kinds of the same list
    // page stay 0.
    EXPECT_EQ(m_pGuide->IsPageShown(DlgGuideSystem::kGuideTeaching), 0);
    m_pGuide->Show(true);
    m_pGuide->OpenTeachingTab();
    EXPECT_EQ(m_pGuide->IsPageShown(DlgGuideSystem::kGuideTeaching), 1);
    EXPECT_EQ(m_pGuide->IsPageShown(DlgGuideSystem::kGuideLevelAssistant), 0);
    EXPECT_EQ(m_pGuide->IsPageShown(DlgGuideSystem::kGuideLabels), 0);
}

TEST_F(DlgGuideSystemTest, ShowingAndHidingTouchTheFunctionBarTheMiniMapAndTheServer)
{
    // The bar has to exist before the book is shown, since its guide button is checked and
    // unchecked along with the book.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    m_pGuide->Show(true);
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_GUIDE));
    EXPECT_EQ(HelpSprite(), DlgGuideSystem::kShownSprite);
    ASSERT_EQ(RequestsOf(INLMSG_REQ_INST_INFO_FIELD_UP).size(), 1u);
    // The request carries its route word and event id and nothing more.
    EXPECT_EQ(RequestsOf(INLMSG_REQ_INST_INFO_FIELD_UP)[0].words.size(), 2u);
    // Hiding clears the guide list's texts.
    m_pGuide->GetGuideLevelPage()->GetTitleLabel()->SetCaption(u"Walking");
    m_pGuide->GetCloseButton()->Click();
    EXPECT_FALSE(m_pGuide->IsVisible());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_GUIDE));
    EXPECT_EQ(HelpSprite(), DlgGuideSystem::kHiddenSprite);
    EXPECT_TRUE(m_pGuide->GetGuideLevelPage()->GetTitleLabel()->GetCaption().empty());
    // Escape hides the book and is taken; other keys are not.
    m_pGuide->Show(true);
    CHUDKeyMessage other('A', u'A');
    m_pGuide->OnKeyDown(&other);
    EXPECT_TRUE(m_pGuide->IsVisible());
    CHUDKeyMessage escape(27, 0);
    m_pGuide->OnKeyDown(&escape);
    // The handler window tells the caller that the key was used up, which keeps it from acting on
    // anything else.
    EXPECT_EQ(escape.GetHandlerWindow(), m_pGuide);
    EXPECT_FALSE(m_pGuide->IsVisible());
}

TEST_F(DlgGuideSystemTest, AttentionMarksLightTheMiniMapsNewHelpPicture)
{
    m_pGuide->SetAttentionMark(DlgGuideSystem::kGuideLabels, true);
    EXPECT_EQ(m_pGuide->GetAttentionMarks(), 0u);
    EXPECT_EQ(NewHelpSprite(), "");
    m_pGuide->SetAttentionMark(DlgGuideSystem::kGuideTeaching, true);
    m_pGuide->SetAttentionMark(DlgGuideSystem::kGuideOnlineSurprise, true);
    // Each kind has its own bit: the online surprise is 0x10 and teaching 0x01, together 0x11. The
    // label kind set above has no bit and changed nothing.
    EXPECT_EQ(m_pGuide->GetAttentionMarks(), 0x11u);
    EXPECT_EQ(NewHelpSprite(), DlgGuideSystem::kNewHelpSprite);
    m_pGuide->SetAttentionMark(DlgGuideSystem::kGuideTeaching, false);
    // One mark is still set, so the picture stays lit; it goes out when the last bit is cleared.
    EXPECT_EQ(NewHelpSprite(), DlgGuideSystem::kNewHelpSprite);
    m_pGuide->SetAttentionMark(DlgGuideSystem::kGuideOnlineSurprise, false);
    EXPECT_EQ(m_pGuide->GetAttentionMarks(), 0u);
    EXPECT_EQ(NewHelpSprite(), "");
}

TEST_F(DlgGuideSystemTest, ANewGameVersionOpensTheBookOnceAtLogin)
{
    ASSERT_NE(g_pSystemSetting, nullptr);
    std::string stored;
    // Without "-v" nothing opens and the stored version stays.
    g_pSystemSetting->SetStrSetting("LAST_GAME_VERSION", "1.0");
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pGuide->IsVisible());
    g_pSystemSetting->GetStrSetting("LAST_GAME_VERSION", stored);
    EXPECT_EQ(stored, "1.0");
    // Login checks the announcement tab even when the book itself stays closed.
    EXPECT_EQ(m_pGuide->GetPlacardTab()->GetCheck(), 1);

    // The option's 1.1 differs from the stored 1.0, so this login opens the book and stores 1.1.
    // The next login finds them equal and leaves the book closed.
    SetCommandLine({"-v", "1.1"});
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(m_pGuide->IsVisible());
    EXPECT_TRUE(m_pGuide->GetPlacardPage()->IsVisible());
    g_pSystemSetting->GetStrSetting("LAST_GAME_VERSION", stored);
    EXPECT_EQ(stored, "1.1");
    m_pGuide->Show(false);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pGuide->IsVisible());
}

TEST_F(DlgGuideSystemTest, AnOpenedVipCardShowsTheBookOnItsPage)
{
    // Starts from another tab, so the checks below prove that the event switched pages.
    m_pGuide->OpenHelpTab();
    Notify(INLMSG_CONSUME_CARD_OPEN_NOTIFY);
    EXPECT_TRUE(m_pGuide->IsVisible());
    EXPECT_EQ(m_pGuide->GetVipCardTab()->GetCheck(), 1);
    EXPECT_TRUE(m_pGuide->GetVipCardPage()->IsVisible());
    EXPECT_FALSE(m_pGuide->GetHelpPage()->IsVisible());
}

TEST_F(DlgGuideSystemTest, HelpOpensTopicsAndTheBooksButtonNeedsAHelpId)
{
    PnlHelp* help = m_pGuide->GetHelpPage();
    // The tree lists the catalogs and their topics in table order.
    ASSERT_EQ(help->GetTree()->GetItemCount(), 3);
    EXPECT_EQ(help->GetTree()->GetChildCount(help->GetTree()->GetItem(0)), 2);
    EXPECT_EQ(help->GetTree()->GetChildCount(help->GetTree()->GetItem(1)), 1);
    EXPECT_EQ(help->GetTree()->GetChildCount(help->GetTree()->GetItem(2)), 0);

    // The placard page has no "HelpID": the book's help button does nothing.
    m_pGuide->Show(true);
    m_pGuide->GetHelpButton()->Click();
    // A current topic of 0 stands for none.
    EXPECT_EQ(help->GetCurrentTopic(), 0);
    EXPECT_EQ(m_pGuide->GetHelpTab()->GetCheck(), 0);

    // A window's help button reaches the book through the help road.
    m_pGuide->Show(false);
    ShowGuideBookHelp(12);
    EXPECT_EQ(ShownHelpTopic(), 12);
    EXPECT_TRUE(m_pGuide->IsVisible());
    EXPECT_EQ(m_pGuide->GetHelpTab()->GetCheck(), 1);
    EXPECT_EQ(help->GetCurrentTopic(), 12);
    EXPECT_EQ(help->GetTitleLabel()->GetCaption(), u"Fighting");
    EXPECT_EQ(help->GetRichInfo()->GetParagraphs().size(), 1u);

    // The VIP page's "HelpID" 5 has no content: the title stays empty.
    m_pGuide->OpenTab(m_pGuide->GetVipCardTab());
    m_pGuide->GetHelpButton()->Click();
    // The topic is recorded even though GetHelpContent returns null for it; the page is merely
    // left without text.
    EXPECT_EQ(help->GetCurrentTopic(), 5);
    EXPECT_TRUE(help->GetRichInfo()->GetParagraphs().empty());

    // Logout collapses the tree and forgets the topic.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(help->GetCurrentTopic(), 0);
    EXPECT_TRUE(help->GetTitleLabel()->GetCaption().empty());
}

TEST_F(DlgGuideSystemTest, HelpCatalogsNeedANameAndANumericId)
{
    // Of the five elements two survive: the first has an id that is not a number, the second has
    // no name and the last is not a Catalog. B and C remain, both with id 1.
    m_pBed->WriteFile("HUD/TreeHelp.xml",
                      "<Root><Catalog name=\"A\" id=\"x1\"/><Catalog id=\"1\"/><Catalog name=\"B\" id=\"1\"/>"
                      "<Catalog name=\"C\" id=\"1\"/><Other name=\"D\" id=\"2\"/></Root>");
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pGuide, true);
    // The tree file is read when the help page loads, so a changed file needs a newly loaded book.
    m_pGuide = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
    ASSERT_NE(m_pGuide, nullptr);
    CHUDTree* tree = m_pGuide->GetHelpPage()->GetTree();
    ASSERT_EQ(tree->GetItemCount(), 2);
    // Two catalogs of one id list the same topics.
    EXPECT_EQ(tree->GetChildCount(tree->GetItem(0)), 2);
    EXPECT_EQ(tree->GetChildCount(tree->GetItem(1)), 2);

    m_pBed->WriteFile("HUD/TreeHelp.xml", "<Root><Catalog");
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pGuide, true);
    m_pGuide = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
    // A broken tree file costs the catalogs but not the window: the book still loads.
    ASSERT_NE(m_pGuide, nullptr);
    EXPECT_EQ(m_pGuide->GetHelpPage()->GetTree()->GetItemCount(), 0);
}

// A help tree nested deeper than the parser's stack can take, however the
// nesting is disguised, lists nothing, like a broken one.
TEST_F(DlgGuideSystemTest, ADeeplyNestedHelpTreeListsNothing)
{
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<Root><Catalog name=\"A\" id=\"1\"/>")) {
        SCOPED_TRACE(deep.name);
        m_pBed->WriteFile("HUD/TreeHelp.xml", deep.text);
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pGuide, true);
        m_pGuide = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
        ASSERT_NE(m_pGuide, nullptr);
        // The text starts with a well-formed catalog, so a count of 0 shows that a refused
        // document leaves nothing behind, not even the part before the nesting.
        EXPECT_EQ(m_pGuide->GetHelpPage()->GetTree()->GetItemCount(), 0);
    }
}

// The award record: little-endian fields at their offsets.
std::vector<uint8_t> GuideTestAward(uint32_t title, int32_t money, int32_t choose1, int32_t choose2,
                                    std::vector<uint32_t> group1, std::vector<uint32_t> group2, const std::string& name)
{
    // The record is a header, two groups of six entries with 24 bytes each, and a name. Group 1
    // starts at byte 24, group 2 at 24 + 6 * 24 = 168 and the name at 168 + 6 * 24 = 312. Bytes
    // that are not written stay zero.
    std::vector<uint8_t> bytes(ActivityAward::kBytes, 0);
    // Writes the low byte first by shifting, so the record comes out the same on a host of either
    // byte order.
    auto put = [&bytes](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
    };
    put(0, title);
    put(4, uint32_t(money));
    put(8, 1);
    put(12, uint32_t(choose1));
    put(16, uint32_t(choose2));
    for (size_t i = 0; i < group1.size(); ++i) {
        // Within an entry the item id is at 8, the count at 12 and the bound flag at 16. For the
        // second item the id lands at 24 + 24 + 8 = 56.
        put(24 + i * 24 + 8, group1[i]);
        put(24 + i * 24 + 12, 2);
        // Only the second item of the first group is bound, so a case can tell whether the flag
        // was read from the right entry.
        bytes[24 + i * 24 + 16] = i == 1 ? 1 : 0;
    }
    for (size_t i = 0; i < group2.size(); ++i)
        put(168 + i * 24 + 8, group2[i]);
    // The copy stops at the field's 256 bytes. A shorter name is ended by the zeros already in the
    // buffer.
    std::memcpy(bytes.data() + 312, name.data(), std::min<size_t>(name.size(), 256));
    return bytes;
}

TEST_F(DlgGuideSystemTest, TheAwardRecordIsReadAtItsOffsets)
{
    std::vector<uint8_t> bytes = GuideTestAward(7, -5, 2, 1, {101, 102}, {201}, "Spring gift");
    const ActivityAward award = ActivityAward::Decode(bytes.data(), bytes.size());
    // A different value in nearly every field makes a swapped offset show up; the negative money
    // also proves that the field is read as signed.
    EXPECT_EQ(award.nTitleId, 7u);
    EXPECT_EQ(award.nMoney, -5);
    EXPECT_EQ(award.nMoneyType, 1);
    EXPECT_EQ(award.nChooseCount[0], 2);
    EXPECT_EQ(award.nChooseCount[1], 1);
    EXPECT_EQ(award.choices[0][1].nItemId, 102u);
    EXPECT_EQ(award.choices[0][1].nCount, 2);
    EXPECT_EQ(award.choices[0][1].bBound, 1);
    EXPECT_EQ(award.choices[1][0].nItemId, 201u);
    EXPECT_TRUE(!award.IsGroupEmpty(1));
    EXPECT_EQ(award.strName, "Spring gift");
    // A name that fills its 256 bytes without an end is read within them.
    std::memset(bytes.data() + 312, 'a', 256);
    EXPECT_EQ(ActivityAward::Decode(bytes.data(), bytes.size()).strName, std::string(256, 'a'));
    // A short record reads as zeros beyond its end.
    EXPECT_EQ(ActivityAward::Decode(bytes.data(), 10).nChooseCount[0], 0);
}

TEST_F(DlgGuideSystemTest, TheEventRewardPageAsksShowsChoosesAndConfirms)
{
    for (uint32_t id : {101u, 102u, 103u, 201u, 202u})
        m_Data.AddItem(id);
    PnlActivityReward* page = m_pGuide->GetActivityRewardPage();
    m_pGuide->OpenTab(m_pGuide->GetActivityRewardTab());
    // Showing the page asks the script for the list.
    ASSERT_EQ(RequestsOf(INLMSG_C2D_SCRIPT_QUERY).size(), 1u);
    // The third word is the player's id from SetUp, 4242.
    EXPECT_EQ(RequestsOf(INLMSG_C2D_SCRIPT_QUERY)[0].words, (std::vector<uint32_t>{6, 514, 4242, 5}));
    // This is the list of awards with links, not an award itself. The page stays in list mode
    // until a link is clicked and the server answers with one award.
    page->ShowAwardList("<Content><Paragraph><Link id=\"a\">x</Link></Paragraph></Content>");
    EXPECT_TRUE(page->IsListMode());
    ClearSent();
    page->OnLinkClick("reward-3");
    const auto selects = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_EQ(selects[0].m_Flags, 1u);

    const std::vector<uint8_t> award = GuideTestAward(0, 0, 2, 1, {101, 102, 103}, {201, 202}, "Gift");
    Notify(INLMSG_AWARD_INFO, [&award](IMessageWriter& w) {
        // The message is the award's id in 32 bits followed by the raw record. WriteData counts in
        // bits, hence the size times 8.
        w.WriteBits(77, 32);
        w.WriteData(award.data(), uint32_t(award.size() * 8));
    });
    EXPECT_EQ(page->GetAwardId(), 77);
    EXPECT_TRUE(page->GetConfirmButton()->IsVisible());
    // The rich label's icons ask the page for their items through the hook.
    const ItemTemplate* bound = GetActivityRewardItem(1);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->nTemplateId, 102u);
    // The table holds this item with bind type 0. The 2 comes from the award's bound flag, so the
    // hook returns the award's view of the item.
    EXPECT_EQ(bound->iBindType, 2);
    // Icons 0 to 5 belong to the first group and 6 to 11 to the second. Number 5 is a valid place
    // with no item in it, and 12 lies past both groups; each gives null.
    EXPECT_EQ(GetActivityRewardItem(5), nullptr);
    EXPECT_EQ(GetActivityRewardItem(12), nullptr);

    // Choose count 2 over 0, 1, 2 keeps 1 and 2 and clears the icon of 0.
    for (int32_t n : {0, 1, 1, 2})
        page->ChooseIcon(n);
    EXPECT_EQ(page->GetChosen(0), (std::vector<int32_t>{1, 2}));
    // Returns 1 for a selected icon, 0 for one that is not, and -1 when no icon has the id, so a
    // missing icon cannot pass as unselected.
    auto iconChosen = [page](int32_t id) {
        for (const CHUDRichLabelParagraph* paragraph : page->GetRichLabel()->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                if (element->GetKind() == kRichIcon) {
                    CHUDSlot* slot = static_cast<CHUDRichLabelIcon*>(element)->GetSlot();
                    if (slot && slot->GetID() == id)
                        return slot->IsSelected() ? 1 : 0;
                }
        return -1;
    };
    EXPECT_EQ(iconChosen(0), 0);
    EXPECT_EQ(iconChosen(1), 1);
    EXPECT_EQ(iconChosen(2), 1);
    // Group 2 keeps its own count.
    page->ChooseIcon(6);
    page->ChooseIcon(7);
    // Choices are kept relative to their group: icon 7 is 7 - 6 = 1. This group allows one choice,
    // so 7 replaced 6.
    EXPECT_EQ(page->GetChosen(1), (std::vector<int32_t>{1}));
    EXPECT_EQ(iconChosen(6), 0);
    EXPECT_EQ(iconChosen(7), 1);

    ClearSent();
    page->GetConfirmButton()->Click();
    ASSERT_EQ(RequestsOf(INLMSG_AWARD_CONFIRM).size(), 1u);
    // After the award id come the choices as one bit mask per group: icons 1 and 2 give 2 + 4 =
    // 0x6, and entry 1 of the second group gives 0x2.
    EXPECT_EQ(RequestsOf(INLMSG_AWARD_CONFIRM)[0].words, (std::vector<uint32_t>{6, 533, 77, 0x6, 0x2}));
    // Confirming asks the script for the list again, so the page can go back to showing what is
    // left.
    EXPECT_EQ(RequestsOf(INLMSG_C2D_SCRIPT_QUERY).size(), 1u);
    EXPECT_EQ(page->GetAwardId(), 0);
    EXPECT_FALSE(page->GetConfirmButton()->IsVisible());
    // Hiding the page with no award still gives up award 0.
    ClearSent();
    // Opening another tab hides the reward page, and it is the hiding that sends the response.
    m_pGuide->OpenHelpTab();
    ASSERT_EQ(RequestsOf(INLMSG_AWARD_TOKEN_RESPONSE).size(), 1u);
    EXPECT_EQ(RequestsOf(INLMSG_AWARD_TOKEN_RESPONSE)[0].words[2], 0u);
    EXPECT_EQ(RequestsOf(INLMSG_AWARD_TOKEN_RESPONSE)[0].words[3], 1u);
}

TEST_F(DlgGuideSystemTest, ATokenAnsweredWithOkSendsTwoResponses)
{
    // Confirming sends a response with flag 0 and then one with flag 1; cancelling sends the flag
    // 1 response alone.
    const struct {
        bool ok;
        std::vector<uint32_t> flags;
    } cases[] = {{true, {0, 1}}, {false, {1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ok);
        ClearSent();
        const bool ok = c.ok;
        // The input is queued before the event, because the box opens and is answered while Notify
        // is still handling it. The lambda takes its own copy of ok.
        m_pBed->QueueInput([ok] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            // The box is found by its window name among the top windows, as the page hands out no
            // pointer to it.
            auto* box = dynamic_cast<CHUDInputBox*>(screen->FindTopWindowIf(
                [](CHUDWindow* window, void*) { return window->GetWindowName() == "DlgInputBox"; }, nullptr, true));
            ASSERT_NE(box, nullptr);
            if (ok) {
                box->GetActiveEdit()->SetText(u"T0KEN");
                // Typed text enables the button; set here, it is enabled by hand.
                box->GetOKButton()->Enable(true);
                box->GetOKButton()->Click();
            } else {
                box->GetCancelButton()->Click();
            }
        });
        Notify(INLMSG_AWARD_TOKEN_REQUEST, [](IMessageWriter& w) {
            // The first value, 55, comes back in the third word of every response; the order of
            // the two writes therefore matters.
            w.WriteBits(55, 32);
            w.WriteBits(9, 32);
        });
        const auto responses = RequestsOf(INLMSG_AWARD_TOKEN_RESPONSE);
        ASSERT_EQ(responses.size(), c.flags.size());
        for (size_t i = 0; i < responses.size(); ++i) {
            EXPECT_EQ(responses[i].words[2], 55u);
            EXPECT_EQ(responses[i].words[3], c.flags[i]);
        }
    }
}

std::u16string GuideCountText(const CHUDSlot* slot)
{
    // Each step may be missing: no slot, no object in it, or no count text on the object. All of
    // these read as an empty string.
    const CSlotObject* object = slot ? slot->GetObject() : nullptr;
    const CHUDText* text = object ? object->GetCountText() : nullptr;
    return text ? text->GetText() : std::u16string();
}

TEST_F(DlgGuideSystemTest, TheVipCardCountsDaysFromItsLocalMidnight)
{
    // A card started at 23:59 local time.
    std::tm local{};
    const int64_t base = 1700000000;
    ASSERT_TRUE(win_localtime64(base, &local));
    // Local midnight is worked out from the local clock instead of being written down, so the case
    // gives the same results in other time zones.
    const int64_t midnight = base - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    const uint32_t start = uint32_t(midnight + 23 * 3600 + 59 * 60);
    // The day the card starts counts as used. Thirty seconds after 23:59 it is still that day, so
    // 30 - 1 = 29 remain; ninety seconds after it is past midnight, so 28 remain.
    EXPECT_EQ(ComputeVipCardDaysLeft(30, start, start + 30), 29u);
    EXPECT_EQ(ComputeVipCardDaysLeft(30, start, start + 90), 28u);
    // Expired: none left, not billions.
    EXPECT_EQ(ComputeVipCardDaysLeft(30, start, start + 40 * 86400), 0u);
    // A one-day card is used up at the first midnight, though only ninety seconds have passed. The
    // count stops at 0 and does not wrap below it.
    EXPECT_EQ(ComputeVipCardDaysLeft(1, start, start + 90), 0u);

    CardTemplate card{};
    card.nCardId = 3;
    std::strcpy(card.szCardName, "Gold card");
    card.nAvalidDays = 30;
    card.nItemId1 = 101;
    card.nItemStack1 = 1;
    card.nItemId2 = 102;
    // A stack of 5 beside a stack of 1: the slot writes its count for the first and none for the
    // second.
    card.nItemStack2 = 5;
    m_Data.m_Cards.push_back(card);
    m_Data.AddItem(101);
    m_Data.AddItem(102);
    // The record names the current card, its start and the server's time
    // (words 148 to 150): 29 days are left, and the card is in force.
    m_Objects.m_Player.nVipCardId = 3;
    m_Objects.m_Player.nVipCardStart = start;
    m_Objects.m_Player.nVipCardNow = start + 30;
    EXPECT_EQ(GetVipCardDaysLeft(), 29u);
    EXPECT_TRUE(IsVipCardActive());

    PnlVipCard* page = m_pGuide->GetVipCardPage();
    Notify(INLMSG_CHAR_DATA);
    Notify(801);
    // The two events together lead to a single refresh.
    EXPECT_EQ(page->GetRefreshes(), 1);
    EXPECT_EQ(page->GetTypeLabel()->GetCaption(), u"Gold card");
    EXPECT_EQ(page->GetTimerLabel()->GetCaption(), u"29" + GetHUDString("IDS_TIME_DAY"));
    ASSERT_NE(page->GetSlot(0)->GetObject(), nullptr);
    EXPECT_TRUE(page->GetSlot(0)->IsEnable());
    EXPECT_EQ(GuideCountText(page->GetSlot(0)), u"");
    ASSERT_NE(page->GetSlot(1)->GetObject(), nullptr);
    EXPECT_EQ(GuideCountText(page->GetSlot(1)), u"5");
    // The card names two items, so the third slot has to stay empty.
    EXPECT_EQ(page->GetSlot(2)->GetObject(), nullptr);
    // A minute later by the server's time (word 150's change, event 918):
    // 28 days.
    m_Objects.m_Player.nVipCardNow = start + 90;
    Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nVipCardNow)));
    EXPECT_EQ(page->GetRefreshes(), 2);
    EXPECT_EQ(page->GetTimerLabel()->GetCaption(), u"28" + GetHUDString("IDS_TIME_DAY"));

    // Without a template: the no-card text, none and empty slots.
    m_Objects.m_Player.nVipCardId = 9;
    Notify(917);
    EXPECT_EQ(page->GetTypeLabel()->GetCaption(), GetHUDString("IDS_DLG_GUIDE_VIPCARD_TYPE_0"));
    EXPECT_EQ(page->GetTimerLabel()->GetCaption(), GetHUDString("IDS_NULL"));
    EXPECT_EQ(page->GetSlot(0)->GetObject(), nullptr);
    EXPECT_FALSE(page->GetSlot(0)->IsEnable());
}

ActivityEntry GuideTestActivity(uint32_t id, uint32_t start)
{
    ActivityEntry entry;
    entry.nActId = id;
    entry.nStartTime = start;
    entry.nStatePresent = id;
    return entry;
}

TEST_F(DlgGuideSystemTest, TheTimetableGroupsActivitiesByHour)
{
    PnlActivityAssistant* page = m_pGuide->GetActivityAssistantPage();
    // Integer division rounds the time down to a whole hour: 1700000000 / 3600 is 472222, and
    // times 3600 gives 1699999200.
    const uint32_t hour10 = 1700000000u / 3600 * 3600;
    // Six activities one minute apart, with ids 1 to 6, which is already one more than a row has
    // slots for.
    for (uint32_t i = 0; i < 6; ++i)
        m_Activities.m_List.push_back(GuideTestActivity(1 + i, hour10 + 60 * i));
    // The same start twice: only the first is listed.
    m_Activities.m_List.push_back(GuideTestActivity(20, hour10 + 60));
    // One second before the next hour, so it still belongs to the first row; the entry after it,
    // at exactly 3600, opens the second.
    m_Activities.m_List.push_back(GuideTestActivity(30, hour10 + 3599));
    m_Activities.m_List.push_back(GuideTestActivity(31, hour10 + 3600));
    Notify(INLMSG_ACTIVITY_NOTIFY);
    ASSERT_EQ(page->GetList()->GetRowCount(), 2);
    const std::vector<PnlActivityAssistantItem*> rows = page->GetAllRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->GetSpanStart(), hour10);
    EXPECT_EQ(rows[0]->GetSpanEnd(), hour10 + 3600);
    // Five of the hour's seven are shown; 10:59:59 stays in the first row.
    for (int32_t i = 0; i < PnlActivityAssistantItem::kSlotCount; ++i)
        ASSERT_NE(rows[0]->GetEntry(i), nullptr);
    // Ids 2 and 20 start at the same second. The one that came first in the list holds the place.
    EXPECT_EQ(rows[0]->GetEntry(1)->nActId, 2u);
    EXPECT_EQ(rows[1]->GetSpanStart(), hour10 + 3600);
    ASSERT_NE(rows[1]->GetEntry(0), nullptr);
    EXPECT_EQ(rows[1]->GetEntry(0)->nActId, 31u);
    EXPECT_EQ(rows[1]->GetEntry(1), nullptr);
    // A click on a slot opens the activity's information.
    ActivityTypeTemplate type{};
    // Slot 2 of the first row holds activity 3, so this is the description the click below has to
    // find.
    type.nInfoID = 3;
    std::strcpy(type.szDesc, "<Paragraph><String>Races</String></Paragraph>");
    m_Data.m_ActivityTypes.push_back(type);
    m_pBed->WriteFile("HUD/DlgActivityInfo.xml", logintest::ReadSourceFile("DlgActivityInfo.xml"));
    auto* info = LoadWorld<DlgActivityInfo>("DlgActivityInfo.xml");
    ASSERT_NE(info, nullptr);
    // The player clicks the icon where the page shows it: the slots do not
    // drag, yet they take the click.
    m_pGuide->Show(true);
    page->Show(true);
    CHUDSlot* slot = rows[0]->GetSlot(2);
    ASSERT_TRUE(slot->IsVisible());
    EXPECT_FALSE(slot->IsDragEnabled());
    // Window positions are relative to the parent, so the screen rectangle is needed for the
    // mouse; its centre is clicked.
    const HUD_RECT at = slot->GetScreenRect();
    m_pBed->Click(at.x + at.width / 2, at.y + at.height / 2);
    EXPECT_EQ(info->GetActivityId(), 3u);
    EXPECT_TRUE(info->IsVisible());

    // Logout hides every row; the next notification reuses them.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(page->GetList()->GetRowCount(), 0);
    EXPECT_FALSE(rows[0]->IsVisible());
    EXPECT_EQ(page->GetFreeRows().size(), 2u);
    Notify(INLMSG_ACTIVITY_NOTIFY);
    // Equal pointers in the same order show that the hidden rows were taken from the pool and no
    // new ones were made.
    EXPECT_EQ(page->GetAllRows(), rows);
}

TEST_F(DlgGuideSystemTest, TheAnnouncementPageOpensOnlyWebAddresses)
{
    EXPECT_EQ(MakeServerPageAddress("http://news.example/notice", 12), "http://news.example/notice?sid=12");
    // The scheme is matched whatever its letter case, and the address keeps the case it came with.
    EXPECT_EQ(MakeServerPageAddress("HTTPS://news.example/n", 3), "HTTPS://news.example/n?sid=3");
    EXPECT_EQ(MakeServerPageAddress("", 12), "");
    // Cleared after the empty address, so the count of two below covers just the two refused ones.
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(MakeServerPageAddress("file:///etc/passwd", 12), "");
    EXPECT_EQ(MakeServerPageAddress("javascript:alert(1)", 12), "");
    // Each refusal says so in the log.
    const std::vector<std::string> lines = m_pBed->Engine().GetConsoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("Refused to open a page that is not an http or https address") !=
                                       std::string::npos;
                            }),
              2);

    // The bulletin is cut to 4096 bytes by its reader.
    PnlPlacard* page = m_pGuide->GetPlacardPage();
    // With 5000 characters inside, the cut at 4096 bytes falls before the closing tags.
    const std::string text = "<Paragraph><String>" + std::string(5000, 'x') + "</String></Paragraph>";
    Notify(INLMSG_GAME_BULLETIN_NOTIFY, [&text](IMessageWriter& w) { w.WriteString(text.c_str()); });
    // The cut text no longer closes its paragraph: nothing is shown.
    EXPECT_TRUE(page->GetRichInfo()->GetParagraphs().empty());
    Notify(INLMSG_GAME_BULLETIN_NOTIFY,
           [](IMessageWriter& w) { w.WriteString("<Paragraph><String>hello</String></Paragraph>"); });
    // The earlier cut bulletin does not block the page: the next well-formed one is shown.
    EXPECT_EQ(page->GetRichInfo()->GetParagraphs().size(), 1u);
}

// The server opens the surprise page on a guide far down the list: the list
// scrolls so that its row is in view, and the player sees its title.
TEST_F(DlgGuideSystemTest, ASurpriseChosenBelowTheFirstPageIsScrolledIntoView)
{
    CGuideTestGuides guides;
    guides.m_nCreateDays = 5;
    // Forty claimed guides come ahead of guide 200 in the list, which puts it at row index 40 of
    // 41. Their day 10 is not over with five days passed.
    for (uint32_t id = 101; id <= 140; ++id) {
        guides.AddEntry(id, 1, 1, 1); // taken
        m_Data.AddGuide(id, 10);
    }
    m_Data.AddGuide(200, 10); // coming: its row is the last
    m_Data.Index();
    // Points at a local of this case, so it is set back to null at the end.
    g_pGuideManage = &guides;
    PanelGuideOnlineSurprise* page = m_pGuide->GetOnlineSurprisePage();
    // The list is built on this event, after the guides are indexed and the manager is in place.
    Notify(INLMSG_S2C_GUIDE_UPDATE_FINISH);
    ASSERT_EQ(page->GetList()->GetRowCount(), 41);
    Notify(INLMSG_GUIDE_SHOW_LEVEL, [](IMessageWriter& w) {
        // The event carries the guide's type and then its id; type 4 is the surprise page's.
        w.WriteBits(4, 32);
        w.WriteBits(200, 32);
    });
    ASSERT_TRUE(page->IsVisible());
    ASSERT_EQ(page->GetChosenGuide(), 200u);
    CHUDLVWindow* rows = page->GetList()->GetRowsWindow();
    // Makes sure that the rows do not fit in the window. If they did, the last row would be in
    // view without any scrolling.
    ASSERT_GT(rows->GetContentSize().height, rows->GetRect().height);
    int64_t top = 0;
    for (int32_t row = 0; row < 40; ++row)
        top += page->GetList()->GetItemAt(row, 0)->GetRowHeight();
    // The heights of the 40 rows above give the row's place in the content. Adding the client
    // offset, which is negative once scrolled, gives its place in the window.
    const int64_t shownAt = top + rows->GetClientOffset().y;
    EXPECT_GE(shownAt, 0);
    // The bottom edge is checked as well as the top, so a row that is cut off at the lower border
    // fails.
    EXPECT_LE(shownAt + page->GetList()->GetItemAt(40, 0)->GetRowHeight(), rows->GetRect().height);
    // Draws a real frame and reads the text back from it, which shows that the title is painted
    // and not merely positioned.
    const std::vector<std::u16string> drawn = m_pBed->DecodeText(m_pBed->Frame());
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [](const std::u16string& line) { return line.find(u"Guide 200") != std::u16string::npos; }));
    g_pGuideManage = nullptr;
}

TEST_F(DlgGuideSystemTest, OnlineSurprisesListEveryStateAndTheFinishedTwice)
{
    CGuideTestGuides guides;
    // With five days passed, guides of day 1 are over and those of day 10 are still open.
    guides.m_nCreateDays = 5;
    guides.AddEntry(1, 1, 0, 0); // done, prize waiting, day passed: still ready
    guides.AddEntry(2, 0, 0, 1); // running with its prize taken: not listed
    guides.AddEntry(3, 1, 1, 1); // taken
    guides.AddEntry(4, 0, 0, 0); // running, and finished before
    guides.AddEntry(7, 0, 0, 0); // running, day passed: expired
    guides.m_History.SetDone(4);
    guides.m_History.SetDone(8);
    guides.m_History.SetDone(3000); // never in the set
    m_Data.AddGuide(1, 1);
    // Has to follow directly after guide 1 is added, since back() is the last guide in the vector.
    m_Data.m_Guides.back().iShowPrompt = 1;
    m_Data.AddGuide(2, 10);
    m_Data.AddGuide(3, 10);
    m_Data.AddGuide(4, 10);
    m_Data.AddGuide(5, 10); // not received yet: coming
    m_Data.AddGuide(6, 1);  // not received, day passed: expired
    m_Data.AddGuide(7, 1);
    m_Data.AddGuide(8, 10); // finished, no entry: taken
    m_Data.AddGuide(9, 10, false); // another race
    m_Data.Index();
    g_pGuideManage = &guides;
    PanelGuideOnlineSurprise* page = m_pGuide->GetOnlineSurprisePage();
    Notify(INLMSG_S2C_GUIDE_UPDATE_FINISH);
    EXPECT_EQ(page->GetDayCount(), 5);
    // The lists are, in order, ready, taken, running, coming and expired. Guide 1 stays ready
    // although its day is over, because its prize has not been fetched.
    EXPECT_EQ(page->GetStateList(0), (std::vector<uint32_t>{1}));
    // Guide 4 is running and also in the history, so it appears here and in the running list.
    // Guide 8 has no entry and is here through the history alone.
    EXPECT_EQ(page->GetStateList(1), (std::vector<uint32_t>{3, 4, 8}));
    EXPECT_EQ(page->GetStateList(2), (std::vector<uint32_t>{4}));
    EXPECT_EQ(page->GetStateList(3), (std::vector<uint32_t>{5}));
    // Guide 7, which has an entry, comes before guide 6, which was never received.
    EXPECT_EQ(page->GetStateList(4), (std::vector<uint32_t>{7, 6}));
    // One ready, three taken, one running and one coming make six rows. The two expired guides get
    // none.
    ASSERT_EQ(page->GetList()->GetRowCount(), 6);
    const int32_t states[] = {0, 1, 2, 3, 1, 1};
    for (int32_t row = 0; row < 6; ++row)
        EXPECT_EQ(page->GetRowState(row), states[row]) << row;
    // A ready prize marks the online tab and the mini map.
    EXPECT_EQ(m_pGuide->GetAttentionMarks() & 0x10u, 0x10u);
    // The surprise hint button stands for the ready one.
    GuideHintGui* surprise = m_pGuide->GetHintButtons().back();
    EXPECT_TRUE(surprise->IsVisible());
    EXPECT_EQ(surprise->GetGuideId(), 1);

    // Opening the tab selects the ready guide and marks the unseen ones.
    m_pGuide->OpenOnlineTab();
    EXPECT_EQ(page->GetChosenGuide(), 1u);
    EXPECT_TRUE(page->GetPrizeButton()->IsEnable());
    std::vector<uint32_t> seen;
    for (const auto& action : guides.m_Actions)
        if (action.action == 1)
            seen.push_back(action.guideId);
    // Opening the tab sends action 1 for the ready and the running guide; the claimed guide 3 and
    // the guides without an entry get none.
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 4}));
    page->GetPrizeButton()->Click();
    ASSERT_FALSE(guides.m_Actions.empty());
    EXPECT_EQ(guides.m_Actions.back().guideId, 1u);
    // Action 3 claims the prize of the guide chosen at that moment, so SelectGuide or the tab's
    // own choice must come before the click.
    EXPECT_EQ(guides.m_Actions.back().action, 3);

    // A taken guide cannot be claimed again.
    page->SelectGuide(3);
    EXPECT_EQ(page->GetChosenGuide(), 3u);
    EXPECT_FALSE(page->GetPrizeButton()->IsEnable());

    // Event 361 of another type is the guide list's, which opens its own
    // tab; of type 4 it opens the book here.
    Notify(INLMSG_GUIDE_SHOW_LEVEL, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(5, 32);
    });
    EXPECT_FALSE(page->IsVisible());
    // The type of the event becomes the kind of the guide list, here 1.
    EXPECT_EQ(m_pGuide->GetGuideLevelPage()->GetKind(), 1);
    // Hidden again, so the next event has to open the book by itself.
    m_pGuide->Show(false);
    Notify(INLMSG_GUIDE_SHOW_LEVEL, [](IMessageWriter& w) {
        w.WriteBits(4, 32);
        w.WriteBits(5, 32);
    });
    EXPECT_TRUE(m_pGuide->IsVisible());
    // A guide that is still coming can be chosen too; it needs no entry from the server.
    EXPECT_EQ(page->GetChosenGuide(), 5u);

    // The clear event empties the list.
    Notify(INLMSG_S2C_GUIDE_CLEAR);
    EXPECT_EQ(page->GetList()->GetRowCount(), 0);
    EXPECT_TRUE(page->GetStateList(1).empty());
    g_pGuideManage = nullptr;
}

} // namespace
