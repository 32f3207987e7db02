// The stall windows on the window test bed: each built from its layout (a
// missing control fails it), the stall window's state and close road, the
// visited stall's page radios, the board's entries, the owner's price and
// the visitor's quantity dialogs, and the visitor's message cooldown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <tinyxml.h>

#include <DataRecords.h>

#include "../net/CatalogueTestSupport.h"

#include "CameraMgr.h"
#include "ClientObjectRegistry.h"
#include "CurrencyManageSpec.h"
#include "DeepXml.h"
#include "DlgStallHost.h"
#include "DlgStallHost_Mode.h"
#include "DlgStall_Buy.h"
#include "DlgStall_SetUniPrice.h"
#include "GuiTextFormats.h"
#include "HeadGUIMgr.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDListItem.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDRadioButton.h"
#include "HUDRichEditBox.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "ItemDAO.h"
#include "ObjectBankMgr.h"
#include "KyvText.h"
#include "HttpFixtureServer.h" // before the socket layer's macros
#include "MessageQueue.h"
#include "NetSession.h"
#include "PlayerController.h"
#include "PnlStallGuest.h"
#include "PnlStallHost.h"
#include "SlotObject.h"
#include "ShellTestSupport.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "StallSpec.h"
#include "StallWindowService.h"
#include "WorldWindowTestSupport.h"

namespace {

// Runs the stall windows against faked stall, money and template data, and checks what they show
// and what they ask of the server. The fixture puts the layouts into the test bed and points the
// global spec pointers at the fakes. A test fills the fakes, sends a notification such as
// INLMSG_PERSONALSHOP_STATE or INLMSG_OTHERSTALL_SHOW, works the controls, and reads back the
// recorded requests, the message boxes or the drawn frame. The fakes have to be filled before the
// notification that makes a window read them. Modal dialogs are worked by input or answers queued
// before the call that opens them.
const char* const kStallLayouts[] = {"DlgStallHost.xml",     "DlgStallHost_Sale.xml",    "DlgStallBuyer_Sale.xml",
                                     "DlgStall_Buy.xml",     "DlgStall_SetUniPrice.xml", "DlgStallHost_Mode.xml"};

constexpr uint32_t kStallTestOwner = 77;
constexpr uint32_t kStallTestItem = 5001;
// The same value fills red.png and is counted in the rasterised frame, so the texels must reach
// the picture unchanged for the count to work.
constexpr uint32_t kStallTestRed = 0xFFFF0000u;

// The stall state a test puts in, and the requests the windows make of it.
class CStallTestSpec final : public CStallSpec {
public:
    // Keyed by grid index; the tests give a record the same number in nGridIndex as its key here.
    SaleItemMap m_Sale;
    GridMap m_SalePage;
    GridMap m_BuyPage;
    std::vector<STALL_MESSAGE> m_Board;
    uint32_t m_Viewed = 0;
    struct Trade {
        uint64_t owner;
        uint32_t count;
        uint32_t page;
        uint32_t grid;
    };
    std::vector<Trade> m_Trades;
    struct Message {
        uint64_t owner;
        // A copy of the text, so the record stays readable after the window's own buffer is gone.
        std::string text;
        uint32_t value;
    };
    std::vector<Message> m_Messages;
    std::vector<std::pair<uint64_t, uint32_t>> m_Operations;
    std::vector<std::string> m_Names;

    const SaleItemMap& GetSaleItems() override { return m_Sale; }
    // The result points into m_Sale and dies when its entry is erased, which
    // TheBuyDialogOutlivesTheSaleRecordItShows does on purpose while a dialog is open.
    const STALL_SALE_ITEM* GetSaleItem(uint32_t grid) override
    {
        auto it = m_Sale.find(grid);
        return it == m_Sale.end() ? nullptr : &it->second;
    }
    // Non-zero picks the sale page and 0 the buy page, the same numbering that
    // DlgStallHost::GetPage gives.
    const GridMap& GetPageGrid(uint32_t sale) override { return sale ? m_SalePage : m_BuyPage; }
    const STALL_GRID_ENTRY* GetPageGridItem(uint32_t sale, uint32_t grid) override
    {
        const GridMap& page = GetPageGrid(sale);
        auto it = page.find(grid);
        return it == page.end() ? nullptr : &it->second;
    }
    uint32_t GetViewedOwnerId() override { return m_Viewed; }
    const std::vector<STALL_MESSAGE>& GetMessageBoard() override { return m_Board; }
    // Does nothing, so that goods a test has put in survive any reset the windows ask for.
    void ResetShop() override {}
    int RequestShopTrade(uint64_t owner, uint32_t count, uint32_t page, uint32_t grid) override
    {
        m_Trades.push_back({owner, count, page, grid});
        return 1;
    }
    int RequestLeaveMessage(uint64_t owner, const char* text, uint32_t value) override
    {
        // A null text is recorded as an empty one, since a std::string cannot be built from a null
        // pointer.
        m_Messages.push_back({owner, text ? text : "", value});
        return 1;
    }
    int RequestOperateOtherShop(uint64_t owner, uint32_t operation) override
    {
        m_Operations.push_back({owner, operation});
        return 1;
    }
    int RequestChangeShopName(const char* name) override
    {
        m_Names.push_back(name ? name : "");
        return 1;
    }
    // Accepted but not recorded; no test here looks at added goods.
    int RequestAddGoods(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return 1; }
    int RequestClearMessages() override { return 1; }
};

// Looks up templates by id and gives null for an id a test did not add. The style list test relies
// on that null for its style without a template.
class CStallTestData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, PersonalShopTemplate> m_Styles;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const PersonalShopTemplate* GetPersonalShopTemplate(uint32_t id) const override
    {
        auto it = m_Styles.find(id);
        return it == m_Styles.end() ? nullptr : &it->second;
    }
};

// Hands out a pointer to its own block, so a changed nSilver is what the next read of the block
// finds, without any notification.
class CStallTestMoney final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Block{};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

// The elements of a board entry's paragraphs: tag and text, in order.
std::vector<std::pair<std::string, std::string>> StallEntryElements(const std::string& markup)
{
    std::vector<std::pair<std::string, std::string>> out;
    TiXmlDocument document;
    // The entry is read as UTF-8, which is why expected texts pass through StallTestUtf8 before
    // they are compared.
    document.Parse(markup.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* content = document.RootElement();
    // The root may have any name, and a markup without a root gives an empty list. The children of
    // several paragraphs end up in one flat list; elements nested deeper than that are not listed.
    for (const TiXmlElement* paragraph = content ? content->FirstChildElement("Paragraph") : nullptr; paragraph;
         paragraph = paragraph->NextSiblingElement("Paragraph"))
        for (const TiXmlElement* element = paragraph->FirstChildElement(); element;
             element = element->NextSiblingElement())
            out.push_back({element->Value(), element->GetText() ? element->GetText() : ""});
    return out;
}

// Turns window text and string table text into UTF-8, so that it compares byte for byte with
// parsed markup and plain literals.
std::string StallTestUtf8(const std::u16string& text)
{
    std::string out;
    WideToMultiByte(text.c_str(), out, true);
    return out;
}

} // namespace

// Holds the fakes as members. The test framework builds a new fixture object for each test, so
// goods, recorded requests and silver never carry over from one test to the next.
class StallWindowsTest : public worldtest::WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The stall signs of the name plates: white, and red when focused.
    void WriteBootFiles() override
    {
        // The pixel vector needs width times height entries, here 12 * 12 = 144.
        m_pBed->WriteImage("HUD/Textures/red.png", 12, 12, std::vector<uint32_t>(144, kStallTestRed));
        // The two styles differ in nothing but their name and texture, so red pixels in a frame
        // mean that the focused style was used.
        ASSERT_TRUE(m_pBed->AppendToSheet(
            "HUD/SplitStyle.xml", HudFixtures::SplitStyle(DlgStallHost::kSignStyle, "HUD\\Textures\\white.png", 4, 4) +
                                      HudFixtures::SplitStyle(DlgStallHost::kFocusedSignStyle,
                                                              "HUD\\Textures\\red.png", 4, 4)));
    }
    void SetUp() override
    {
        // The base set-up comes first, because the layouts below are written through the bed.
        WorldWindowTest::SetUp();
        for (const char* layout : kStallLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The windows reach their data through these globals, so they have to point at the fakes
        // before a test loads a window.
        g_pStallSpec = &m_Stall;
        g_pCurrencyManageSpec = &m_Money;
        g_pDataTemplate = &m_StallData;
        ItemTemplate item{};
        // Copies at most size - 1 characters; the braces above have zeroed the array, so the name
        // stays terminated.
        std::strncpy(item.szName, "Jade", sizeof(item.szName) - 1);
        m_StallData.m_Items[kStallTestItem] = item;
    }
    void TearDown() override
    {
        // The fakes are members of this fixture and die with it, so the globals must not go on
        // pointing at them.
        g_pStallSpec = nullptr;
        g_pCurrencyManageSpec = nullptr;
        WorldWindowTest::TearDown();
    }

public:
    // Public because the load functions in the case table call it through a plain StallWindowsTest
    // pointer. A test body is a derived class, and protected access does not reach through a
    // pointer to the base.
    template <typename T>
    bool Loads(const char* layout)
    {
        return LoadWorld<T>(layout) != nullptr;
    }

protected:
    // The stall window with the dialogs it drives.
    DlgStallHost* LoadStall()
    {
        // The dialogs are loaded before the stall window, so they exist by the time it can want
        // them. Their results are not checked here; the first test checks the globals they set.
        LoadWorld<DlgStall_Buy>("DlgStall_Buy.xml");
        LoadWorld<DlgStall_SetUniPrice>("DlgStall_SetUniPrice.xml");
        LoadWorld<DlgStallHost_Mode>("DlgStallHost_Mode.xml");
        return LoadWorld<DlgStallHost>("DlgStallHost.xml");
    }
    // Sends an event whose whole body is one 32-bit value, the form the stall state and the visit
    // events take in these tests.
    void NotifyU32(uint32_t eventId, uint32_t value)
    {
        Notify(eventId, [value](IMessageWriter& w) { w.WriteBits(value, 32); });
    }
    // A template slot object of the test's item.
    CSlotObject* Goods() { return MakeStallTemplateObject(kStallTestItem); }

    CStallTestSpec m_Stall;
    CStallTestMoney m_Money;
    CStallTestData m_StallData;
};

// Loads the whole set once, then takes one control at a time out of a layout and expects the load
// to fail. The layouts of the host and guest panels have no load of their own here: they are
// tested by loading DlgStallHost, which builds both panels.
TEST_F(StallWindowsTest, WindowsBuildFromTheirLayoutsAndAMissingControlFailsThem)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    ASSERT_NE(stall->GetHostPanel(), nullptr);
    ASSERT_NE(stall->GetGuestPanel(), nullptr);
    // Before any state arrives, the host panel is the current one.
    EXPECT_EQ(stall->GetCurrentPanel(), stall->GetHostPanel());
    EXPECT_NE(g_pDlgStall_Buy, nullptr);
    EXPECT_NE(g_pDlgStall_SetUniPrice, nullptr);
    EXPECT_NE(g_pDlgStallHost_Mode, nullptr);
    // Showing in state 0 leaves it hidden.
    stall->Show(true);
    EXPECT_FALSE(stall->IsVisible());

    struct Case {
        const char* layout;
        const char* control;
        const char* member; // null: the load fails without a log line
        // A plain function pointer, so the lambdas in the table cannot capture and get the fixture
        // as their argument.
        bool (*load)(StallWindowsTest*);
    } cases[] = {
        {"DlgStallHost.xml", "DlgStallHost_ChkFocus", "m_pChkFocus",
         [](StallWindowsTest* t) { return t->Loads<DlgStallHost>("DlgStallHost.xml"); }},
        {"DlgStallHost_Sale.xml", "DlgStallHost_Sale_Lbl1", "m_pLblAllItemPrice",
         [](StallWindowsTest* t) { return t->Loads<DlgStallHost>("DlgStallHost.xml"); }},
        {"DlgStallBuyer_Sale.xml", "DlgStallBuyer_Sale_RdtInput", "m_pRdtInput",
         [](StallWindowsTest* t) { return t->Loads<DlgStallHost>("DlgStallHost.xml"); }},
        {"DlgStallBuyer_Sale.xml", "DlgStallBuyer_Sale_Slot_3_6", nullptr,
         [](StallWindowsTest* t) { return t->Loads<DlgStallHost>("DlgStallHost.xml"); }},
        {"DlgStall_Buy.xml", "DlgStall_Buy_PayMoney", "m_pPayMoney",
         [](StallWindowsTest* t) { return t->Loads<DlgStall_Buy>("DlgStall_Buy.xml"); }},
        {"DlgStall_SetUniPrice.xml", "DlgStall_SetUniPrice_FrmEditCountCover", "m_pFrmEditCountCover",
         [](StallWindowsTest* t) { return t->Loads<DlgStall_SetUniPrice>("DlgStall_SetUniPrice.xml"); }},
        {"DlgStallHost_Mode.xml", "DlgStallHost_Mode_LblTimer", "m_pLblTimer",
         [](StallWindowsTest* t) { return t->Loads<DlgStallHost_Mode>("DlgStallHost_Mode.xml"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Overwrites the layout in the bed with a copy that lacks this one control.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Without this, a failure line logged by the case before would count for this one.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_FALSE(c.load(this));
        // Checks both ways: a named member must leave a log line, and the grid slot, which has no
        // member name, must leave none.
        EXPECT_EQ(ConsoleHas("Load Control Failed"), c.member != nullptr);
        if (c.member) {
            EXPECT_TRUE(ConsoleHas(c.member));
        }
        // Puts the full layout back. Several cases load through DlgStallHost, and a layout left
        // broken would make the next case fail for the wrong control.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

// Walks one stall through its states: set up, open, closed by the player, closed by the server,
// and set up again. The window hides at once on a confirmed close, but its state changes only when
// the server's notification arrives.
TEST_F(StallWindowsTest, ClosingAnOpenStallAsksAndYesSendsOneClose)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    // Set up (654 value 0): the host panel shows, the name and the style go out.
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 0);
    EXPECT_TRUE(stall->IsVisible());
    EXPECT_TRUE(stall->IsState(DlgStallHost::kStateSettingUp));
    EXPECT_TRUE(stall->IsSalePage(1));
    // Setting up has asked for one name. That goes through the stall spec, while the style goes
    // out as a message and is therefore found in Requests().
    ASSERT_EQ(m_Stall.m_Names.size(), 1u);
    std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_PERSONALSHOP_CHANGESTYLE, 1}));

    // Open for business (654 value 1): No keeps the window and the stall.
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 1);
    EXPECT_TRUE(stall->IsState(DlgStallHost::kStateOpen));
    // Drops what setting up and opening have sent, so the counts below belong to RequestClose
    // alone.
    ClearSent();
    // The answer is queued first, because RequestClose shows its box and reads the answer within
    // the call. 4 is No here and 2 is Yes.
    AnswerBox(4);
    stall->RequestClose();
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], GetHUDString("IDS_MSG_STALLMSG_CLOSE_AFFIRM"));
    EXPECT_TRUE(stall->IsVisible());
    EXPECT_TRUE(Requests().empty());
    // Yes hides it and sends exactly one close; the state waits for the server.
    AnswerBox(2);
    stall->RequestClose();
    EXPECT_FALSE(stall->IsVisible());
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_PERSONALSHOP_OPERATION, 3}));
    // No bits may follow the three words.
    EXPECT_EQ(sent[0].restBits, 0u);
    EXPECT_TRUE(stall->IsState(DlgStallHost::kStateOpen));
    // Closed (654 value 3): nothing more is sent.
    ClearSent();
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 3);
    EXPECT_TRUE(stall->IsState(DlgStallHost::kStateNone));
    EXPECT_TRUE(Requests().empty());

    // A stall only set up closes without asking.
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 0);
    ClearSent();
    // m_Boxes grows through the whole test, so the old size is kept and must come out unchanged.
    const size_t boxes = m_Boxes.size();
    stall->RequestClose();
    EXPECT_FALSE(stall->IsVisible());
    EXPECT_EQ(m_Boxes.size(), boxes);
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_PERSONALSHOP_OPERATION, 3}));
}

// The stall closed by the server while its name is typed: the OK renames no
// stall.
TEST_F(StallWindowsTest, ANameTypedWhileTheStallClosedRenamesNothing)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 0);
    ASSERT_TRUE(stall->IsVisible());
    // The cast gives null for a missing control as well as for one of another type, and the check
    // below catches both.
    auto* edit = dynamic_cast<CHUDButton*>(stall->FindChildByName("DlgStallHost_Sale_BtnBillboardEdit"));
    ASSERT_NE(edit, nullptr);
    // Setting up has already recorded a name, so the test compares with this count and not with
    // zero.
    const size_t names = m_Stall.m_Names.size();
    m_Boxes.clear();
    // The function runs while the name box is up and closes the stall. When the box then returns
    // "Jade", the click handler goes on with a stall that is gone.
    AnswerBox(1, u"Jade", [this] { NotifyU32(INLMSG_PERSONALSHOP_STATE, 3); });
    edit->Click();
    // Shows that the click did reach the name box; otherwise an unchanged name count would prove
    // nothing.
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_FALSE(stall->IsVisible());
    EXPECT_EQ(m_Stall.m_Names.size(), names);
}

// The buy page (0) opens only when the stall has buy goods and no sale goods; the other three
// combinations open the sale page (1). With goods on both pages, sale wins.
TEST_F(StallWindowsTest, AVisitedStallOpensOnThePageItHasGoodsFor)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    m_Stall.m_Viewed = kStallTestOwner;
    struct Case {
        bool sale;
        bool buy;
        uint32_t page;
    } cases[] = {{false, true, 0}, {true, true, 1}, {false, false, 1}, {true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sale << c.buy);
        // The fake keeps its goods between cases, so both containers are emptied before the case's
        // own goods go in.
        m_Stall.m_Sale.clear();
        m_Stall.m_BuyPage.clear();
        if (c.sale) {
            STALL_SALE_ITEM item;
            item.stItem.nTemplateId = kStallTestItem;
            item.nGridIndex = 2;
            item.nPrice = 30;
            m_Stall.m_Sale[2] = std::move(item);
        }
        if (c.buy)
            m_Stall.m_BuyPage[4] = STALL_GRID_ENTRY{0, 4, kStallTestItem, 30, 2, 0};
        // Value 1 opens the visit and 0 ends it. The goods are already in place, since the page is
        // chosen on opening.
        NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
        EXPECT_TRUE(stall->IsVisible());
        EXPECT_TRUE(stall->IsState(DlgStallHost::kStateVisiting));
        EXPECT_EQ(stall->GetStallOwner(), kStallTestOwner);
        EXPECT_EQ(stall->GetCurrentPanel(), stall->GetGuestPanel());
        EXPECT_EQ(stall->GetPage(), c.page);
        // A radio is enabled when its page has goods. With no goods at all both are disabled, and
        // the sale radio is still the checked one.
        EXPECT_EQ(stall->GetSaleRadio()->IsEnable(), c.sale);
        EXPECT_EQ(stall->GetBuyRadio()->IsEnable(), c.buy);
        EXPECT_EQ(stall->GetBuyRadio()->GetCheck(), c.page == 0 ? 1 : 0);
        EXPECT_EQ(stall->GetSaleRadio()->GetCheck(), c.page == 1 ? 1 : 0);
        // The server ends the visit: hidden, and no leave request of ours.
        NotifyU32(INLMSG_OTHERSTALL_SHOW, 0);
        EXPECT_FALSE(stall->IsVisible());
        EXPECT_TRUE(m_Stall.m_Operations.empty());
    }
    // Closing a visited stall leaves it once.
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
    stall->RequestClose();
    // The list was still empty after the loop, so the one entry comes from this close: operation
    // 1, sent to the visited owner.
    ASSERT_EQ(m_Stall.m_Operations.size(), 1u);
    EXPECT_EQ(m_Stall.m_Operations[0], (std::pair<uint64_t, uint32_t>{kStallTestOwner, 1}));
}

TEST_F(StallWindowsTest, TheFocusMarkColoursTheSignUntilTheNextLogin)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    m_Stall.m_Viewed = kStallTestOwner;
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
    // The record carries nothing but the id, so the sign style has to be found by the owner's id.
    CHAR_DATA owner{};
    owner.nCharId = kStallTestOwner;
    EXPECT_EQ(stall->GetStallSignStyle(&owner), DlgStallHost::kSignStyle);
    stall->GetFocusCheck()->SetCheck(1);
    // The handler is called directly here; the name plate test goes through a click on the box
    // instead.
    stall->OnFocusChanged();
    EXPECT_EQ(stall->GetStallSignStyle(&owner), DlgStallHost::kFocusedSignStyle);
    // A null record is allowed and gets the plain style.
    EXPECT_EQ(stall->GetStallSignStyle(nullptr), DlgStallHost::kSignStyle);
    // The visit is not ended first, so it is the login itself that drops the mark.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(stall->GetStallSignStyle(&owner), DlgStallHost::kSignStyle);
}

// The name plates ask the stall window how to frame a stall sign: the stall
// the player marked with the focus box is framed in the focus style.
TEST_F(StallWindowsTest, NamePlatesFrameTheFocusedStallsSignInTheFocusStyle)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    // Supplies the owner's record by id. It is local to this test, so the global pointer has to be
    // set back before the end.
    shelltest::CFakeServerObjectMgr objects;
    CHAR_DATA& owner = objects.m_OtherPlayers[kStallTestOwner];
    owner.nCharId = kStallTestOwner;
    std::strcpy(owner.szName, "Seller");
    // A non-zero value means that this player runs a stall, which is what gives his plate a sign.
    owner.nStallOpen = 1;
    std::strcpy(owner.szStallName, "Jade corner");
    g_pServerObjectMgr = &objects;

    CCameraMgr::GetInstance()->CreateMainCamera();
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    ASSERT_NE(camera, nullptr);
    // The camera stands at the origin, unrotated, with a view angle of 1.5707964 radians (90
    // degrees). The seller at z = 600 is straight ahead, so his plate falls inside the picture.
    const LTVector origin(0, 0, 0);
    g_pLTClient->SetObjectPos(camera, &origin);
    const LTRotation straight(0, 0, 0, 1);
    g_pLTClient->SetObjectRotation(camera, &straight);
    g_pLTClient->SetCameraFOV(camera, 1.5707964f, 1.5707964f);
    // Has to exist before the add event below, so that it can take the seller in as another
    // player.
    CClientObjectRegistry registry;
    HOBJECT seller = m_pBed->Engine().CreateTestObject("seller");
    const LTVector ahead(0, 0, 600);
    g_pLTClient->SetObjectPos(seller, &ahead);
    Notify(INLMSG_WORLD_OBJECT_ADD, [seller](IMessageWriter& w) {
        // The order and widths are the event's layout: a 64-bit id, the object, then a 32-bit
        // kind.
        w.WriteBits64(kStallTestOwner, 64);
        w.WriteObject(seller);
        w.WriteBits(CClientObjectRegistry::kOtherPlayer, 32);
    });
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    ASSERT_TRUE(plates->Init());
    plates->SetOption(HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS, 1);
    // Far beyond the seller's 600, so that distance does not hide his plate.
    plates->SetFarDistance(10000.0f);
    // The plates are drawn from this hook while the bed draws a frame, so each call of redPixels
    // shows their current style.
    m_pBed->SetDrawHook([] { HeadGUIMgr::GetInstance()->Draw(); });
    auto redPixels = [this] {
        const CHudImage picture = m_pBed->Rasterise(m_pBed->Frame());
        return std::count(picture.m_Pixels.begin(), picture.m_Pixels.end(), kStallTestRed);
    };

    // The plate is drawn but not marked. A count of 0 also shows that nothing else in the picture
    // has this exact red, which the later counts depend on.
    EXPECT_EQ(redPixels(), 0);
    m_Stall.m_Viewed = kStallTestOwner;
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
    // The box is clicked at its centre, which needs the window on screen; that is why the visit is
    // opened first.
    const HUD_RECT box = stall->GetFocusCheck()->GetScreenRect();
    m_pBed->Click(box.x + box.width / 2, box.y + box.height / 2);
    ASSERT_EQ(stall->GetFocusCheck()->GetCheck(), 1);
    // The visit ends before the next count, because the mark must outlast the visit in which it
    // was set.
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 0);
    EXPECT_GT(redPixels(), 0);
    // A new login forgets the marks.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(redPixels(), 0);

    // The hook is removed before the plates and the cameras it draws with are taken down.
    m_pBed->SetDrawHook(nullptr);
    plates->Term();
    CCameraMgr::GetInstance()->DestroyCameras();
    // The local manager is about to go out of scope, so the global goes back to the fixture's own.
    g_pServerObjectMgr = &m_Objects;
}

// The begin button asks before a stall opens, but not while the player
// flies.
TEST_F(StallWindowsTest, NoStallBeginsInFlight)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    // Set up: the host panel shows.
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 0);
    ASSERT_TRUE(stall->GetHostPanel()->IsVisibleInTree());
    // A player with a settable move type, which is what the begin button looks at.
    struct CMover final : CGameObjectBase {
        uint32_t m_nMoveType = 0;
        uint32_t GetCurrentMoveType() override { return m_nMoveType; }
    } player;
    // Hands out that player as the local one.
    struct CPlayerObjects final : shelltest::CFakeServerObjectMgr {
        CGameObjectBase* m_pMover = nullptr;
        CGameObjectBase* GetPlayer() override { return m_pMover; }
    } objects;
    objects.m_pMover = &player;
    g_pServerObjectMgr = &objects;
    // 4 is flight and 1 is not. Flight comes first, so the second pass also shows that a refused
    // click leaves the button working.
    for (uint32_t moveType : {4u, 1u}) {
        SCOPED_TRACE(moveType);
        player.m_nMoveType = moveType;
        m_Boxes.clear();
        // In flight no box may open, so no answer is queued for it.
        if (moveType != 4)
            AnswerBox(2);
        ClearSent();
        stall->GetHostPanel()->GetBeginButton()->Click();
        EXPECT_EQ(m_Boxes.size(), moveType == 4 ? 0u : 1u);
        // On the ground the Yes sends one request; in flight the click ends without a box and
        // without a request.
        EXPECT_EQ(Requests().size(), moveType == 4 ? 0u : 1u);
    }
    g_pServerObjectMgr = &m_Objects;
}

TEST_F(StallWindowsTest, AWrittenMessageKeepsOnlyTheEditBoxElements)
{
    STALL_MESSAGE record;
    record.nValue0 = 1700000000;
    // The message brings its own Link and Image beside a String and a ChatFace. Only the last two
    // may survive, so a writer cannot pass off a link as one made by the window.
    record.strText2 = "<Content><Paragraph><String>hi</String><Link id=\"0\">forged</Link>"
                      "<Image id=\"1\" width=\"2\" height=\"2\"></Image><ChatFace id=\"3\"></ChatFace>"
                      "</Paragraph></Content>";
    std::u16string time;
    // The expected time comes from the same formatter, so the test holds whatever text that gives,
    // an empty one included.
    FormatTimeHM(time, 1700000000);
    // Without a name: time and a blank (when the time has a text), a blank
    // and a colon, the message.
    auto elements = StallEntryElements(FormatStallMessage(record));
    // Shifts the indexes below by one when there is a time element: with it the list has four
    // elements, without it three.
    const size_t timed = time.empty() ? 0 : 1;
    ASSERT_EQ(elements.size(), 3u + timed);
    if (timed) {
        EXPECT_EQ(elements[0], (std::pair<std::string, std::string>{"String", StallTestUtf8(time) + " "}));
    }
    EXPECT_EQ(elements[timed], (std::pair<std::string, std::string>{"String", " :"}));
    EXPECT_EQ(elements[timed + 1], (std::pair<std::string, std::string>{"String", "hi"}));
    EXPECT_EQ(elements[timed + 2].first, "ChatFace");

    // A name enters as text: the one link is ours, its text the name.
    record.strText1 = "a<b>&";
    elements = StallEntryElements(FormatStallMessage(record));
    // The link is the one element added: the optional time, the link, the colon, "hi" and the
    // face.
    ASSERT_EQ(elements.size(), 4u + timed);
    EXPECT_EQ(elements[timed].first, "Link");
    std::u16string name;
    FormatW(name, GetHUDString("IDS_MSG_STALLMSG_TRADE_03").c_str(), u"a<b>&");
    EXPECT_EQ(elements[timed].second, StallTestUtf8(name));
    EXPECT_EQ(elements[timed + 1].second, " :");

    // Text that is no document gives no entry.
    record.strText2 = "<Content><Paragraph>";
    EXPECT_TRUE(FormatStallMessage(record).empty());
    // This one is well formed, but its root is not Content.
    record.strText2 = "<Other><Paragraph/></Other>";
    EXPECT_TRUE(FormatStallMessage(record).empty());
    // Nor does one nested deeper than the parser's stack can take, however
    // the nesting is disguised.
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(GetRichMarkupOpen(3))) {
        record.strText2 = deep.text;
        EXPECT_TRUE(FormatStallMessage(record).empty()) << deep.name;
    }
}

// The two records are equal except for nValue3, so any difference between the entries comes from
// that field.
TEST_F(StallWindowsTest, TradeEntriesOfTheTwoKindsDifferInTheirTexts)
{
    STALL_MESSAGE record;
    record.nValue0 = 1700000000;
    // 150 is the money and nValue2, set below to 5, the number of goods; the last element names
    // both.
    record.nValue1 = 150;
    record.stItem.nTemplateId = kStallTestItem;
    record.nValue2 = 5;
    record.strText1 = "Li";
    record.nValue3 = 1;
    const auto sold = StallEntryElements(FormatStallMessage(record));
    record.nValue3 = 0;
    const auto bought = StallEntryElements(FormatStallMessage(record));
    ASSERT_EQ(sold.size(), 5u);
    ASSERT_EQ(bought.size(), 5u);
    const char* const tags[] = {"String", "Link", "String", "Item", "String"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sold[i].first, tags[i]);
        EXPECT_EQ(bought[i].first, tags[i]);
        // The name link and the item are the same in both kinds. The three strings around them
        // have to differ, and a pair that matches by mistake fails too.
        EXPECT_EQ(sold[i].second == bought[i].second, i == 1 || i == 3);
    }
    // Built from the same string table entry as the window's text, so the test follows a change of
    // wording.
    std::u16string last;
    FormatW(last, GetHUDString("IDS_MSG_STALLMSG_TRADE_02").c_str(), 5, FormatMoney(150, false, CURRENCY_SILVER).c_str());
    EXPECT_EQ(sold[4].second, StallTestUtf8(last));
}

TEST_F(StallWindowsTest, TheUnitPriceDialogSplitsAndChecksThePrice)
{
    DlgStall_SetUniPrice* price = LoadWorld<DlgStall_SetUniPrice>("DlgStall_SetUniPrice.xml");
    ASSERT_NE(price, nullptr);
    // Without goods the call returns at once. No input is queued here, so a dialog that did open
    // would have nothing to close it.
    EXPECT_EQ(price->Run(nullptr, 1, 1, true, "x"), DlgStall_SetUniPrice::kNoGoods);
    // A remembered 12345 wen opens as 1 ding, 23 liang, 45 wen.
    int32_t shown[3] = {};
    // Starts as true, so the check below passes only if the queued function has run and found the
    // count field hidden.
    bool countShown = true;
    // Run does not return until the dialog closes, so the fields have to be read and confirmed
    // from queued input.
    m_pBed->QueueInput([&] {
        shown[0] = price->GetDingEdit()->GetValue();
        shown[1] = price->GetLiangEdit()->GetValue();
        shown[2] = price->GetWenEdit()->GetValue();
        countShown = price->GetCountEdit()->IsVisible();
        price->Confirm();
    });
    EXPECT_EQ(price->Run(Goods(), 7, 12345, true, "Jade"), 1);
    // 12345 = 1 * 10000 + 23 * 100 + 45.
    EXPECT_EQ((std::vector<int32_t>{shown[0], shown[1], shown[2]}), (std::vector<int32_t>{1, 23, 45}));
    EXPECT_FALSE(countShown);
    uint32_t unit = 0;
    uint32_t count = 0;
    price->GetResult(&unit, &count);
    EXPECT_EQ(unit, 12345u);
    // The count given to Run comes back even though its field was hidden.
    EXPECT_EQ(count, 7u);

    // A price of 0 keeps the dialog up with a message, even with no count.
    size_t promptsDuring = 0;
    bool stayed = false;
    const size_t promptsBefore = Prompts();
    m_pBed->QueueInput([&] {
        // The count is 0 as well, yet just one prompt may appear: the refused price ends the
        // check.
        price->GetCountEdit()->SetValue(0);
        price->GetDingEdit()->SetValue(0);
        price->GetLiangEdit()->SetValue(0);
        price->GetWenEdit()->SetValue(0);
        price->Confirm();
        promptsDuring = Prompts();
        stayed = price->IsVisible();
        // The refused confirm leaves the dialog up, so it has to be cancelled here for Run to
        // return.
        price->OnCancel();
    });
    EXPECT_NE(price->Run(Goods(), 1, 500, false, "Jade"), 1);
    EXPECT_EQ(promptsDuring, promptsBefore + 1);
    EXPECT_TRUE(stayed);
    // Hiding empties the fields.
    EXPECT_EQ(price->GetDingEdit()->GetValue(), 0);

    // Five digits of ding at most: the largest price still fits 32 bits.
    m_pBed->QueueInput([&] {
        // 4294967 ding would be 42949670000 wen, far above the 32-bit limit of 4294967295, so the
        // number must be cut down before it is multiplied.
        price->GetDingEdit()->SetText(u"4294967");
        price->UpdateTotal();
        price->Confirm();
    });
    EXPECT_EQ(price->Run(Goods(), 1, 0, true, "Jade"), 1);
    price->GetResult(&unit, &count);
    // The dialog opened with a price of 0, so liang and wen add nothing and the result is the ding
    // limit alone.
    EXPECT_EQ(unit, uint32_t(kStallMaxDing) * 10000u);
}

// A buy dialog without its controls cannot show the goods: the new slot
// object its caller made for it goes back to the banks.
TEST_F(StallWindowsTest, ABuyDialogWithoutItsSlotGivesTheGoodsBack)
{
    CObjectBankMgr* banks = CObjectBankMgr::GetInstance();
    // Taken before Goods() makes the new object, so the same count at the end means that the
    // object was given back.
    const long live = banks->GetLiveCount();
    // Created directly and never loaded from a layout, so none of its controls are bound.
    auto* unbound = new DlgStall_Buy;
    unbound->Show(false);
    // Open takes over the slot object it is given, and has to see to its release even when it
    // cannot show it.
    unbound->Open(1, 2, Goods(), "Jade", 30, 1);
    EXPECT_FALSE(unbound->IsVisible());
    delete unbound;
    EXPECT_EQ(banks->GetLiveCount(), live);
}

// First buys from the sale page, where number and silver both count, then switches to the buy
// page, where the player sells and his silver does not matter.
TEST_F(StallWindowsTest, BuyingChecksTheNumberAndTheSilver)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    m_Stall.m_Viewed = kStallTestOwner;
    STALL_SALE_ITEM item;
    item.stItem.nTemplateId = kStallTestItem;
    item.nGridIndex = 2;
    item.nPrice = 30;
    m_Stall.m_Sale[2] = std::move(item);
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
    DlgStall_Buy* buy = g_pDlgStall_Buy;
    ASSERT_NE(buy, nullptr);
    // Page 1, grid 2 and a unit price of 30. Page and grid are the ones that come back in the
    // recorded trade.
    buy->Open(1, 2, Goods(), "Jade", 30, 1);
    EXPECT_TRUE(buy->IsVisible());
    EXPECT_TRUE(buy->IsBuying());
    // At 30 each, 5 cost 150: 140 is too little and exactly 150 is enough. 99 cost 2970 and pass,
    // while 100 and 0 are refused although the silver would do, so the number must lie within 1 to
    // 99.
    struct Case {
        uint64_t silver;
        int32_t number;
        bool ok;
    } cases[] = {{140, 5, false}, {150, 5, true}, {100000, 99, true}, {100000, 100, false}, {100000, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.silver << " " << c.number);
        m_Money.m_Block.nSilver = c.silver;
        buy->GetNumberEdit()->SetValue(c.number);
        // The silver is changed behind the dialog's back, so it has to be told to work out the
        // total again.
        buy->Recompute();
        EXPECT_EQ(buy->GetOkButton()->IsEnable(), c.ok);
        EXPECT_EQ(buy->GetNumberStyle(), c.ok ? DlgStall_Buy::kGoodStyle : DlgStall_Buy::kBadStyle);
    }
    // 0 counts as one for the total.
    EXPECT_EQ(buy->GetPayLabel()->GetCaption(), FormatMoney(30, false, CURRENCY_SILVER));
    m_Money.m_Block.nSilver = 150;
    buy->GetNumberEdit()->SetValue(5);
    buy->Recompute();
    buy->Confirm();
    EXPECT_FALSE(buy->IsVisible());
    // One confirm gives one trade.
    ASSERT_EQ(m_Stall.m_Trades.size(), 1u);
    EXPECT_EQ(m_Stall.m_Trades[0].owner, kStallTestOwner);
    EXPECT_EQ(m_Stall.m_Trades[0].count, 5u);
    EXPECT_EQ(m_Stall.m_Trades[0].page, 1u);
    EXPECT_EQ(m_Stall.m_Trades[0].grid, 2u);

    // Selling never compares with the silver.
    stall->ChoosePage(0);
    m_Money.m_Block.nSilver = 0;
    // Page 0 makes this a sale by the player. 50 goods come to 1500 with no silver at hand, and OK
    // stays enabled.
    buy->Open(0, 4, Goods(), "Jade", 30, 1);
    EXPECT_FALSE(buy->IsBuying());
    buy->GetNumberEdit()->SetValue(50);
    buy->Recompute();
    EXPECT_TRUE(buy->GetOkButton()->IsEnable());
}

// The spec drops a sale record when its goods sell out (and when the page
// comes again); the buy dialog opened on it, its tooltip and the grid keep
// showing what the player chose, never the dropped record.
// The owner's record names the style of the stall he runs (word 312): the
// visitor's window takes its name as caption and opens as many slots as the
// style has, also on a second visit, after leaving the first one disabled
// them all; a click on the goods then selects them for the buy button.
// The owned styles as the server lists them reach the style dialog through
// the stall spec: in style id order, a style without a template gets no item
// and the ones after it still get theirs; the current style is selected.
TEST_F(StallWindowsTest, TheStyleListShowsEveryStyleWithATemplateInIdOrder)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    ASSERT_NE(g_pDlgStallHost_Mode, nullptr);
    // Style 4 is left out on purpose; the server's list below names it.
    for (const auto& [id, name] : std::map<uint32_t, const char*>{{2, "Reed"}, {7, "Jade"}, {9, "Lotus"}}) {
        PersonalShopTemplate style{};
        style.nShopId = id;
        std::strcpy(style.szShopName, name);
        m_StallData.m_Styles[id] = style;
    }
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    ASSERT_NE(dispatcher->GetSession(), nullptr);
    // With the thread stopped and the worker held, packets move only when the test pumps them, so
    // the result does not depend on timing.
    dispatcher->GetSession()->StopThread();
    dispatcher->HoldWorker(true);
    // Pushes one packet and pumps at once, so the stall spec has taken it in when the call
    // returns.
    const auto fromServer = [dispatcher](uint16_t id, const wire::Bytes& payload) {
        dispatcher->GetSession()->GetIncomingQueue()->Push(wire::Received(id, payload));
        dispatcher->PumpPackets();
    };
    // Styles 9, 4 (no template), 2 and 7, in the server's order; 7 is used.
    wire::Builder list;
    // The 16-bit 4 is the number of records that follow and has to match the loop below.
    list.u32(0).u16(4);
    for (const uint32_t id : {9u, 4u, 2u, 7u})
        list.u32(1).u32(id).u32(id == 9 ? 3600 : 0).u8(id == 9 ? 1 : 0).chars(65, "style");
    fromServer(1316, list.bytes());
    fromServer(1320, wire::Builder().u32(7).u32(0).bytes());
    // The spec keeps all four styles, the one without a template too. Leaving that one out is the
    // work of Fill.
    ASSERT_EQ(m_Stall.GetShopStyleMap().size(), 4u);

    g_pDlgStallHost_Mode->Fill();
    CHUDComboBox* combo = g_pDlgStallHost_Mode->GetCombo();
    ASSERT_EQ(combo->GetItemCount(), 3);
    const struct {
        const char* name;
        uint32_t id;
    } expected[] = {{"Reed", 2}, {"Jade", 7}, {"Lotus", 9}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StallTestUtf8(combo->GetItemText(combo->GetItem(i))), expected[i].name);
        // The item carries the style id, not its place in the list; the two differ as soon as a
        // style is left out.
        EXPECT_EQ(combo->GetItem(i)->GetData(), expected[i].id);
    }
    ASSERT_NE(combo->GetSelectedItem(), nullptr);
    EXPECT_EQ(combo->GetSelectedItem()->GetData(), 7u);
    // The dispatcher is shared, so it is taken down here and the next test starts without these
    // packets and the held worker.
    DestroySpecDispatcher();
}

// The owner's nStallOpen of 3 leads to style template 3, whose iGirdNum of 4 enables slots 0 to 3
// and leaves the rest disabled. The window caption is the template's name, the billboard the
// owner's own stall name.
TEST_F(StallWindowsTest, AVisitedStallOpensTheSlotsOfItsOwnersStyle)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    // Kept so that the global can be set back at the end; the manager that replaces it is local to
    // this test.
    CServerObjectMgr* before = g_pServerObjectMgr;
    shelltest::CFakeServerObjectMgr objects;
    CHAR_DATA& owner = objects.m_OtherPlayers[kStallTestOwner];
    owner.nCharId = kStallTestOwner;
    owner.nStallOpen = 3;
    std::strcpy(owner.szStallName, "Jade corner");
    g_pServerObjectMgr = &objects;
    PersonalShopTemplate style{};
    style.nShopId = 3;
    std::strcpy(style.szShopName, "Jade Stall");
    style.iGirdNum = 4;
    m_StallData.m_Styles[3] = style;
    m_Stall.m_Viewed = kStallTestOwner;
    STALL_SALE_ITEM jade;
    jade.stItem.nTemplateId = kStallTestItem;
    jade.stItem.nStackCount = 2;
    jade.nGridIndex = 1;
    jade.nPrice = 30;
    m_Stall.m_Sale[1] = std::move(jade);
    PnlStallGuest* guest = stall->GetGuestPanel();

    // The second pass matters because leaving disables the slots, and opening again has to enable
    // them once more.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
        ASSERT_EQ(stall->GetCurrentPanel(), guest);
        EXPECT_EQ(StallTestUtf8(stall->GetCaption()->GetText()), "Jade Stall");
        EXPECT_EQ(StallTestUtf8(guest->GetBillboardLabel()->GetCaption()), "Jade corner");
        for (int32_t index = 0; index < kStallGridSlots; ++index)
            EXPECT_EQ(guest->GetGridSlot(index)->IsEnable(), index < 4) << index;
        // Grid 1 holds the goods put in above. A click on it selects them, and that enables the
        // buy button.
        CHUDSlot* cell = guest->GetGridSlot(1);
        const HUD_RECT at = cell->GetScreenRect();
        m_pBed->Click(at.x + at.width / 2, at.y + at.height / 2);
        EXPECT_EQ(guest->GetSelectedSlot(), 1);
        EXPECT_TRUE(guest->GetBuyButton()->IsEnable());
        // The server ends the visit; leaving disables every slot.
        NotifyU32(INLMSG_OTHERSTALL_SHOW, 0);
        // Slot 0 was enabled during the visit, so this shows a real change.
        EXPECT_FALSE(guest->GetGridSlot(0)->IsEnable());
    }

    // Without a stall the record names no style.
    owner.nStallOpen = 0;
    // 0 stands for no stall, so the style comes back empty and not as style 0.
    EXPECT_FALSE(owner.GetStallStyle().has_value());
    g_pServerObjectMgr = before;
}

// The dialog must keep its own copy of what it shows. A pointer to the spec's record would dangle
// once the record is erased.
TEST_F(StallWindowsTest, TheBuyDialogOutlivesTheSaleRecordItShows)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    m_Stall.m_Viewed = kStallTestOwner;
    STALL_SALE_ITEM jade;
    jade.stItem.nTemplateId = kStallTestItem;
    jade.stItem.nStackCount = 3;
    jade.nGridIndex = 2;
    jade.nPrice = 30;
    m_Stall.m_Sale[2] = std::move(jade);
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
    PnlStallGuest* guest = stall->GetGuestPanel();
    ASSERT_EQ(stall->GetCurrentPanel(), guest);
    CHUDSlot* cell = guest->GetGridSlot(2);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetObject(), nullptr);
    const HUD_RECT at = cell->GetScreenRect();
    m_pBed->Click(at.x + at.width / 2, at.y + at.height / 2);
    ASSERT_EQ(guest->GetSelectedSlot(), 2);
    ASSERT_TRUE(guest->GetBuyButton()->IsEnable());
    guest->GetBuyButton()->Click();
    DlgStall_Buy* buy = g_pDlgStall_Buy;
    ASSERT_TRUE(buy->IsVisible());
    // Gives 0 for an empty slot or for an object that is not an item, a value that none of the
    // test's goods have.
    auto shown = [](CHUDSlot* slot) {
        auto* object = slot ? dynamic_cast<CItemSlotObject*>(slot->GetObject()) : nullptr;
        const ItemImage* item = object ? object->GetItem() : nullptr;
        return item ? CItemDAO::ItemTemplateId(*item) : 0u;
    };
    ASSERT_EQ(shown(buy->GetSlot()), kStallTestItem);

    // Sold out while the dialog is open; the next page brings other goods
    // (their records reuse what the dropped one freed).
    m_Stall.m_Sale.erase(2);
    // The notice follows the erase, so a window that looks up grid 2 because of it finds no
    // record.
    Notify(INLMSG_PERSONALSHOP_GRIDDETAIL, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
    });
    for (uint32_t grid = 3; grid < 6; ++grid) {
        STALL_SALE_ITEM other;
        // Grids 3 to 5 get the ids 5004 to 5006. None of them is 5001, so a dialog that still read
        // the freed record could not pass by chance.
        other.stItem.nTemplateId = kStallTestItem + grid;
        other.nGridIndex = grid;
        other.nPrice = 1;
        m_Stall.m_Sale[grid] = std::move(other);
    }
    EXPECT_TRUE(buy->IsVisible());
    EXPECT_EQ(shown(buy->GetSlot()), kStallTestItem);
    // Drawing a frame must not swap or empty the slot either, so the goods are checked again after
    // it.
    m_pBed->Frame();
    EXPECT_EQ(shown(buy->GetSlot()), kStallTestItem);
}

TEST_F(StallWindowsTest, ASecondMessageWithinThirtySecondsIsRefused)
{
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    m_Stall.m_Viewed = kStallTestOwner;
    NotifyU32(INLMSG_OTHERSTALL_SHOW, 1);
    PnlStallGuest* guest = stall->GetGuestPanel();
    CHUDRichEditBox* input = guest->GetInput();
    // An empty input sends nothing.
    guest->SendMessage();
    EXPECT_TRUE(m_Stall.m_Messages.empty());
    input->SetText(u"hello");
    guest->SendMessage();
    ASSERT_EQ(m_Stall.m_Messages.size(), 1u);
    EXPECT_EQ(m_Stall.m_Messages[0].owner, kStallTestOwner);
    EXPECT_EQ(m_Stall.m_Messages[0].value, 1u);
    // The message travels as markup around the typed text, hence a search and not a comparison.
    EXPECT_NE(m_Stall.m_Messages[0].text.find("hello"), std::string::npos);
    EXPECT_EQ(input->GetLength(), 0);

    const size_t prompts = Prompts();
    // 29 seconds after the first message the second is refused with a prompt, and its text stays
    // in the input for another try.
    m_pBed->AdvanceClock(29000);
    input->SetText(u"again");
    guest->SendMessage();
    EXPECT_EQ(m_Stall.m_Messages.size(), 1u);
    EXPECT_EQ(Prompts(), prompts + 1);
    EXPECT_GT(input->GetLength(), 0);
    // This makes 30 seconds since the first message, and the same text now goes out. The wait
    // therefore counts from the last message sent, not from the refused try, and exactly 30
    // seconds are enough.
    m_pBed->AdvanceClock(1000);
    guest->SendMessage();
    EXPECT_EQ(m_Stall.m_Messages.size(), 2u);
}

TEST_F(StallWindowsTest, RememberedPricesKeepThirtyNewestFirst)
{
    std::vector<std::string> items;
    for (uint32_t id = 1; id <= 31; ++id)
        RememberStallPrice(items, id, id * 10);
    // 31 prices went in and 30 remain: id 1, the oldest, has dropped out and id 2 is now the last.
    ASSERT_EQ(items.size(), kStallRememberedPrices);
    // An entry is the id, a dash and the price, with the newest in front.
    EXPECT_EQ(items.front(), "31-310");
    EXPECT_EQ(FindStallPrice(items, 1), 0u);
    EXPECT_EQ(FindStallPrice(items, 2), 20u);
    // Id 5 is already in the list as 5-50. Its entry is replaced and moved to the front, so the
    // list does not grow and no other price is pushed out.
    RememberStallPrice(items, 5, 99);
    EXPECT_EQ(items.front(), "5-99");
    EXPECT_EQ(items.size(), kStallRememberedPrices);
    EXPECT_EQ(FindStallPrice(items, 5), 99u);

    // Odd entries and what they read as. A missing id or price gives 0, which is also the answer
    // for not found. Without a dash the number serves as both id and price, so "7" gives 7. A
    // leading zero is ignored, and the price ends at a second dash.
    struct Case {
        const char* item;
        uint32_t templateId;
        uint32_t price;
    } cases[] = {{"7-0", 7, 0},   {"-7", 7, 0}, {"7-", 7, 0},  {"7", 7, 7},
                 {"07-12", 7, 12}, {"7-12-3", 7, 12}, {"12345678901234567890123456789012-5", 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(FindStallPrice({c.item}, c.templateId), c.price);
    }
}

TEST_F(StallWindowsTest, TheShellAsksTheStallWindowThroughItsService)
{
    // Bound before any stall window is loaded, so the first question shows that a missing window
    // counts as no open stall.
    BindStallWindows();
    EXPECT_FALSE(IsOwnStallOpen());
    DlgStallHost* stall = LoadStall();
    ASSERT_NE(stall, nullptr);
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 0);
    // A stall that is only being set up does not count as open; value 1 makes it so.
    EXPECT_FALSE(IsOwnStallOpen());
    NotifyU32(INLMSG_PERSONALSHOP_STATE, 1);
    EXPECT_TRUE(IsOwnStallOpen());
    // The stall is still open at this point, so the answer turns false because of the unbinding
    // alone.
    UnbindStallWindows();
    EXPECT_FALSE(IsOwnStallOpen());
}
