// The teleport records window and its rows on their layouts: the rows of
// the base and extra records, the names, the opening of one more record,
// the server's answers, the record, rename and teleport actions with their
// shared question, the guide's look-up, and the memory item's questions.
#include "PlayerPanelTestSupport.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include <ItemRecords.h>

#include "DAOBee.h"
#include "DlgTransportBee.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "PnlTransportBeeItem.h"
#include "CMapMgr.h"
#include "MapWindowTestSupport.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

using paneltest::PlayerPanelTest;

// Where the window once looked for the extra record count (the noble
// experience): it must not count.
constexpr int kWordExtraRecords = 1316 / 4;

// Holds the records the window reads. The map does not move its entries, so a pointer handed out
// stays valid while more records are added; an id without a record gives null.
class CFakeBee final : public CDAOBee {
public:
    std::map<uint32_t, BeeRecord> m_Records;
    const BeeRecord* GetBeeRecord(uint32_t id) override
    {
        auto it = m_Records.find(id);
        return it == m_Records.end() ? nullptr : &it->second;
    }
    // Adding an id again overwrites its record. The z argument goes to fY, the record's second
    // coordinate, and with the empty default title a row has to name itself by map and place.
    void Add(uint32_t id, uint32_t map, float x, float z, const char* title = "")
    {
        BeeRecord& record = m_Records[id];
        record.nId = id;
        record.nMapId = map;
        record.fX = x;
        record.fY = z;
        std::strncpy(record.szTitle, title, sizeof(record.szTitle));
    }
};

// Only the bag has contents; any other container gives null in both lookups.
class CFakeItems final : public CItemDAO {
public:
    std::map<uint32_t, ITEM_INSTANCE> m_Bag;
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        auto it = m_Bag.find(slot);
        return container == kContainerBag && it != m_Bag.end() ? &it->second : nullptr;
    }
    // Finds the item only when m_bHasBee is set and the slot m_nBeeSlot is filled, so a test can
    // start without the item and add it later through SetUses.
    const ITEM_INSTANCE* FindItemByType(uint32_t container, uint32_t itemType) override
    {
        auto it = m_Bag.find(m_nBeeSlot);
        return container == kContainerBag && itemType == kItemTypeBee && m_bHasBee && it != m_Bag.end()
                   ? &it->second
                   : nullptr;
    }
    // Resets the slot before filling it, so nothing of an earlier item remains. The reference
    // points into the map and stays valid, which lets a test change the item after handing its
    // slot to the code.
    ITEM_INSTANCE& Put(uint32_t slot)
    {
        ITEM_INSTANCE& item = m_Bag[slot];
        item = ITEM_INSTANCE{};
        item.byContainer = uint8_t(kContainerBag);
        item.bySlot = uint8_t(slot);
        return item;
    }
    // The same 9 comes back as the item's slot in the use requests the tests expect.
    uint32_t m_nBeeSlot = 9;
    bool m_bHasBee = false;
};

class DlgTransportBeeTest : public PlayerPanelTest {
protected:
    // The row layout is written together with the window's, since the rows are loaded from it
    // later, at login. The fakes are installed before the window loads, and whatever loading sent
    // is cleared so that tests count only their own requests.
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgTransport.xml", "DlgTransport_Item.xml"});
        g_pDaoBee = &m_Bee;
        g_pItemDAO = &m_Items;
        m_pDlg = LoadWorld<DlgTransportBee>("DlgTransport.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    // The fakes are members of the fixture, so the globals are reset before they die. The map
    // manager is a singleton that one test brings into use; destroying it keeps its state out of
    // the next test.
    void TearDown() override
    {
        g_pDaoBee = nullptr;
        g_pItemDAO = nullptr;
        CMapMgr::DestroyInstance();
        PlayerPanelTest::TearDown();
    }
    // The word is written before the notification, since the window builds its rows when the login
    // arrives. The value is there to show that it has no effect.
    void Login(uint32_t extra)
    {
        m_World.m_Player.SetWordAt(kWordExtraRecords, extra);
        Notify(INLMSG_S2C_PLAYER_LOGIN);
    }
    // Each call puts a fresh item into the slot, so only the use count differs between cases.
    void SetUses(int32_t uses)
    {
        m_Items.m_bHasBee = true;
        m_Items.Put(m_Items.m_nBeeSlot).nUseCount = uint32_t(uses);
    }
    // The operation takes 16 bits and the two values after it 32 each; the last one is 0 in every
    // answer sent here.
    void Answer(uint32_t operation, uint32_t result)
    {
        Notify(INLMSG_S2C_BEE_OPERATION_RESPONSE, [operation, result](IMessageWriter& w) {
            w.WriteBits(operation, 16);
            w.WriteBits(result, 32);
            w.WriteBits(0, 32);
        });
    }
    // The record operations sent: {operation (16 bits), parameter}.
    std::vector<std::pair<uint32_t, uint32_t>> Operations() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> operations;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != INLMSG_C2S_BEE_OPERATION_REQUEST)
                continue;
            const uint32_t operation = uint32_t(read.Bits(16));
            operations.push_back({operation, read.U32()});
            EXPECT_EQ(read.Remaining(), 0u);
        }
        return operations;
    }
    // Builds the expected name from the same string table entry, so the tests do not depend on its
    // wording.
    std::u16string DefaultName(const char16_t* map, int32_t x, int32_t z) const
    {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_DEFAULTNAME").c_str(), std::u16string(map), x, z);
        return text;
    }
    CFakeBee m_Bee;
    CFakeItems m_Items;
    DlgTransportBee* m_pDlg = nullptr;
};

// Takes one control at a time out of the layout; the load must then give null and log that
// control's line.
TEST_F(DlgTransportBeeTest, TheWindowNeedsEveryControl)
{
    EXPECT_EQ(g_pDlgTransportBee, m_pDlg);
    // The log texts are spelled out because they name the member and not the control:
    // DlgTransport_BtnOpen, for one, is held in m_pBtnAddGrid.
    const struct {
        const char* control;
        const char* line;
    } cases[] = {
        {"DlgTransport_BtnHelp", "Load Control Failed m_ui.m_pBtnHelp, File GuiInterfaces/DlgTransportBee, Line 50"},
        {"DlgTransport_BtnClose", "Load Control Failed m_ui.m_pBtnClose, File GuiInterfaces/DlgTransportBee, Line 54"},
        {"DlgTransport_Frm", "Load Control Failed m_ui.m_pFrm, File GuiInterfaces/DlgTransportBee, Line 58"},
        {"DlgTransport_FrmListBG",
         "Load Control Failed m_ui.m_pFrmListBG, File GuiInterfaces/DlgTransportBee, Line 61"},
        {"DlgTransport_LblCount", "Load Control Failed m_ui.m_pLblCount, File GuiInterfaces/DlgTransportBee, Line 64"},
        {"DlgTransport_Lstv", "Load Control Failed m_ui.m_pLstv, File GuiInterfaces/DlgTransportBee, Line 67"},
        {"DlgTransport_BtnCloseBottom",
         "Load Control Failed m_ui.m_pBtnCloseBottom, File GuiInterfaces/DlgTransportBee, Line 70"},
        {"DlgTransport_BtnOpen", "Load Control Failed m_ui.m_pBtnAddGrid, File GuiInterfaces/DlgTransportBee, Line 74"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTransport.xml", c.control));
        EXPECT_EQ(LoadWorld<DlgTransportBee>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
    }
    // A row without a control is no row.
    const struct {
        const char* control;
        const char* line;
    } rows[] = {
        {"DlgTransport_Item_FrmBlank", "m_ui.m_pFrmBlank, File GuiInterfaces/PnlTransportBeeItem, Line 43"},
        {"DlgTransport_Item_BtnTransmit", "m_ui.m_pBtnTransmit, File GuiInterfaces/PnlTransportBeeItem, Line 64"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgTransport_Item.xml", LayoutWithout("DlgTransport_Item.xml", r.control));
        // The logout drops the rows made earlier, and the login builds them again from the broken
        // layout; a row that fails to load is not added, so the count stays 0.
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        Login(0);
        EXPECT_EQ(m_pDlg->GetRowCount(), 0);
        EXPECT_TRUE(ConsoleHas(r.line));
    }
}

// The character record does not hold the count of records opened beyond the
// eight base records: the window shows the base records, whatever the other
// words hold.
TEST_F(DlgTransportBeeTest, TheRowsAreTheBaseRecordsWithoutAnExtraRecordCount)
{
    // 5 and 12 would be believable counts and 0x80000000 is negative when read as signed; all of
    // them must still give eight rows.
    const struct {
        uint32_t extra;
        int32_t rows;
        bool canOpen;
    } cases[] = {{0, 8, true}, {5, 8, true}, {12, 8, true}, {0x80000000u, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        EXPECT_EQ(m_pDlg->GetRowCount(), 0);
        Login(c.extra);
        ASSERT_EQ(m_pDlg->GetRowCount(), c.rows);
        for (int32_t i = 0; i < c.rows; ++i) {
            PnlTransportBeeItem* row = m_pDlg->GetRow(i);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->GetRecordIndex(), i);
            // No records were added to the fake, so a row has its index but nothing recorded.
            EXPECT_FALSE(row->HasRecord());
        }
        EXPECT_EQ(m_pDlg->GetOpenButton()->IsEnable(), c.canOpen);
    }
    // An empty row offers only the record button.
    PnlTransportBeeItem* row = m_pDlg->GetRow(0);
    EXPECT_EQ(row->GetNameLabel()->GetCaption(), GetHUDString("IDS_DLG_TRANSPORT_EMPTY"));
    EXPECT_TRUE(row->GetRecordButton()->IsEnable());
    EXPECT_FALSE(row->GetShowButton()->IsEnable());
    EXPECT_FALSE(row->GetRenameButton()->IsEnable());
    EXPECT_FALSE(row->GetTransmitButton()->IsEnable());

    // A newly opened record adds its row.
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(25, 32);
        w.WriteBits(0, 32);
    });
    ASSERT_EQ(m_pDlg->GetRowCount(), 9);
    EXPECT_EQ(m_pDlg->GetRow(8)->GetRecordIndex(), 8);
}

// The character record holds no count of opened extra records: each update
// of the record container adds the row of the next record, up to the
// twelfth, and the next open request names the records opened so far.
TEST_F(DlgTransportBeeTest, OpenedRecordsAddRowsUpToTwelveEachForItsOwnRecord)
{
    const auto opened = [&] {
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) {
            w.WriteBits(25, 32);
            w.WriteBits(0, 32);
        });
    };
    Login(0);
    ASSERT_EQ(m_pDlg->GetRowCount(), 8);
    // A cost entry reads container, number of the extra record, price and currency. With the price
    // 0 the click sends its request without a question.
    m_Tables.m_Costs = {{25, 3, 0, 1}};
    for (int i = 0; i < 3; ++i)
        opened();
    EXPECT_EQ(m_pDlg->GetRowCount(), 11);
    ClearSent();
    m_pDlg->GetOpenButton()->Click();
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Three records were opened, so the next one is number 3 counted from 0, the one the cost
    // entry above is for.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_REQUEST_OPENSLOT, 25, 3}));
    // Goes on to fifteen updates in all. The button is checked before each of them: it stays
    // enabled while fewer than kMaxExtraRecords were opened, and the updates beyond that add no
    // row.
    for (int i = 3; i < 15; ++i) {
        EXPECT_EQ(m_pDlg->GetOpenButton()->IsEnable(), i < DlgTransportBee::kMaxExtraRecords) << i;
        opened();
    }
    EXPECT_EQ(m_pDlg->GetRowCount(), 8 + DlgTransportBee::kMaxExtraRecords);
    for (int32_t i = 0; i < m_pDlg->GetRowCount(); ++i)
        EXPECT_EQ(m_pDlg->GetRow(i)->GetRecordIndex(), i);
    EXPECT_FALSE(m_pDlg->GetOpenButton()->IsEnable());
}

TEST_F(DlgTransportBeeTest, RecordsShowTheirNameOrTheirMapAndPlace)
{
    // The row of record 0 is expected to show 667 and 333: these are 2000 and 1000 times
    // 1000/3000, which is 666.7 and 333.3, rounded to the nearest whole number.
    m_Tables.AddMap(5, "Valley", 3000.0f, 1200.0f);
    m_Bee.Add(0, 5, 2000.0f, 1000.0f);
    m_Bee.Add(1, 5, 10.0f, 10.0f, "Home");
    // Map 99 is not in the tables. The row then stays without a record, while GetDisplayName still
    // returns the title, for which it needs no map.
    m_Bee.Add(2, 99, 10.0f, 10.0f, "Lost map");
    Login(0);
    Notify(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    EXPECT_EQ(m_pDlg->GetRow(0)->GetNameLabel()->GetCaption(), DefaultName(u"Valley", 667, 333));
    EXPECT_TRUE(m_pDlg->GetRow(0)->HasRecord());
    EXPECT_TRUE(m_pDlg->GetRow(0)->GetTransmitButton()->IsEnable());
    EXPECT_EQ(m_pDlg->GetRow(1)->GetNameLabel()->GetCaption(), u"Home");
    // A record of an unknown map leaves its row alone.
    EXPECT_FALSE(m_pDlg->GetRow(2)->HasRecord());
    EXPECT_EQ(PnlTransportBeeItem::GetDisplayName(m_Bee.GetBeeRecord(2)), u"Lost map");
    EXPECT_EQ(PnlTransportBeeItem::GetDisplayName(m_Bee.GetBeeRecord(0)), DefaultName(u"Valley", 667, 333));

    // The map button shows the record on the big map, with its marker named
    // after the record.
    CHUDMap* bigMap = maptest::AddTestBigMap(*m_pBed);
    ASSERT_NE(bigMap, nullptr);
    m_pDlg->GetRow(1)->GetShowButton()->Click();
    CMapMgr* maps = CMapMgr::GetInstance();
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, 5u);
    EXPECT_TRUE(maps->IsBigMapShown());
    const MapMarker* marker = maps->GetTransportMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->nType, uint32_t(MMT_TRANSPORT_BEE));
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_DLG_BIGMAP_FMT_TRANSPORT_BEE").c_str(), u"Home");
    EXPECT_EQ(maptest::MapMarkerTipText(*marker), tip);
    // Makes the world screen the active one again before the test ends.
    GetWindowManager()->SetActiveScreen(kScreenWorld);
}

// A server's place of any float value still names the row: not a number is
// 0, and beyond the range the place stops at its end.
TEST_F(DlgTransportBeeTest, APlaceOfAnyFloatValueNamesItsRow)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    m_Tables.AddMap(5, "Valley", 3000.0f, 1200.0f);
    // Converting a float outside the range of int32_t is undefined in C++, so the value must be
    // limited before the cast. 1e30 is still far outside after the scaling, and a value that is
    // not a number fails every comparison and needs its own case.
    const struct {
        float x;
        int32_t shown;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {kInf, INT32_MAX}, {-kInf, INT32_MIN},
                 {1e30f, INT32_MAX}, {-1e30f, INT32_MIN}};
    for (uint32_t i = 0; i < std::size(cases); ++i)
        m_Bee.Add(i, 5, cases[i].x, 1000.0f);
    Login(0);
    Notify(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].x);
        // The z of 1000 is the same in every record and gives 333, so only the x part of the name
        // differs.
        EXPECT_EQ(m_pDlg->GetRow(int32_t(i))->GetNameLabel()->GetCaption(), DefaultName(u"Valley", cases[i].shown, 333));
    }
}

// Goes through the three cases of the cost table: without an entry for the record the click sends
// nothing, with the price 0 the request goes out at once, and with a price the player is asked
// first.
TEST_F(DlgTransportBeeTest, OpeningARecordAsksOnlyWhenItCosts)
{
    // The next record is the first beyond the base ones: no extra record
    // count is known.
    Login(3);
    Answer(DlgTransportBee::kOpOpen, 0);
    ASSERT_TRUE(m_pDlg->IsVisible());
    m_pDlg->GetOpenButton()->Click();
    EXPECT_TRUE(RequestIds().empty());

    m_Tables.m_Costs = {{25, 0, 0, 1}};
    m_Boxes.clear();
    m_pDlg->GetOpenButton()->Click();
    EXPECT_TRUE(m_Boxes.empty());
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The record is number 0 although the login carried a 3, as that word is not read as a count.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_REQUEST_OPENSLOT, 25, 0}));
    EXPECT_EQ(requests[0].restBits, 0u);

    m_Tables.m_Costs = {{25, 0, 500, 3}};
    ClearSent();
    // The answer is set before the click, because the question is answered while the click is
    // still being handled. 8 cancels and 1 is OK; both clicks ask, but only the second one sends.
    AnswerBox(8);
    m_pDlg->GetOpenButton()->Click();
    EXPECT_TRUE(RequestIds().empty());
    AnswerBox(1);
    m_pDlg->GetOpenButton()->Click();
    ASSERT_EQ(m_Boxes.size(), 2u);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_PACKAGE_OPENSLOTCOST").c_str(), FormatMoney(500, false, 0),
            GetCurrencyName(3));
    EXPECT_EQ(m_Boxes[1], text);
    requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_REQUEST_OPENSLOT, 25, 0}));
}

TEST_F(DlgTransportBeeTest, TheServersAnswersOpenCloseAndReportErrors)
{
    Login(0);
    Answer(DlgTransportBee::kOpOpen, 0);
    EXPECT_TRUE(m_pDlg->IsVisible());
    // The player status is set for as long as the window is open and is gone again after the close
    // below.
    EXPECT_TRUE(std::count(GetPlayerStatusSet().begin(), GetPlayerStatusSet().end(), DlgTransportBee::kPlayerStatus));

    // Result 1 of a record operation opens no error box, while result 2 does.
    Answer(DlgTransportBee::kOpRecord, 1);
    EXPECT_EQ(m_pDlg->GetErrorBox(), nullptr);
    Answer(DlgTransportBee::kOpRecord, 2);
    // The same error twice still leaves one box.
    Answer(DlgTransportBee::kOpRecord, 2);
    EXPECT_EQ(OpenKyvTexts(kScreenWorld),
              std::vector<std::u16string>{GetHUDString("IDS_DLG_TRANSPORT_RECORD_MAP_FORBID")});
    // A different error changes the text of the open box and does not add a second one.
    Answer(DlgTransportBee::kOpRename, 3);
    EXPECT_EQ(OpenKyvTexts(kScreenWorld),
              std::vector<std::u16string>{GetHUDString("IDS_DLG_TRANSPORT_RECORD_CONTENT_FILTRATE")});
    EXPECT_EQ(m_pDlg->GetErrorBox()->GetCaption()->GetText(), GetHUDString("IDS_ERROR"));

    // The server's close hides the window, which still tells the server.
    ClearSent();
    Answer(DlgTransportBee::kOpClose, 0);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // The close goes out as operation 5 with parameter 0, even when the server asked for it. The
    // error box goes away with the window.
    EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{5, 0}}));
    EXPECT_EQ(m_pDlg->GetErrorBox(), nullptr);
    EXPECT_FALSE(std::count(GetPlayerStatusSet().begin(), GetPlayerStatusSet().end(), DlgTransportBee::kPlayerStatus));

    // Escape and the close buttons hide it too.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Answer(DlgTransportBee::kOpOpen, 0);
        ClearSent();
        if (i == 0) {
            CHUDKeyMessage escape(27, 0);
            m_pDlg->OnKeyDown(&escape);
        } else {
            (i == 1 ? m_pDlg->GetCloseButton() : m_pDlg->GetCloseBottomButton())->Click();
        }
        EXPECT_FALSE(m_pDlg->IsVisible());
        EXPECT_EQ(Operations().size(), 1u);
    }
    EXPECT_EQ(m_pDlg->OnGameEvent(622, nullptr), 0u);
}

// A bare dialog with the name DlgQuiz is enough here. Its mere existence does not block the
// window: once it is hidden the same answer from the server opens it.
TEST_F(DlgTransportBeeTest, AVisibleQuizKeepsTheWindowClosed)
{
    m_pBed->WriteFile("HUD/DlgQuiz.xml", "<HUDDialog id=\"-1\" name=\"DlgQuiz\"><Rect x=\"0\" y=\"0\" width=\"10\" "
                                         "height=\"10\"/><Style color=\"10000\" background=\"10000\" "
                                         "split=\"10000\" font=\"10000\"/></HUDDialog>");
    CHUDDialog* real = LoadPlainDialog("DlgQuiz.xml", GetWindowManager()->FindScreen(kScreenWorld));
    ASSERT_NE(real, nullptr);
    real->Show(true);
    Answer(DlgTransportBee::kOpOpen, 0);
    EXPECT_FALSE(m_pDlg->IsVisible());
    real->Show(false);
    Answer(DlgTransportBee::kOpOpen, 0);
    EXPECT_TRUE(m_pDlg->IsVisible());
}

TEST_F(DlgTransportBeeTest, TheUsesLeftShowOnTheCountLabel)
{
    // Without the item the update leaves the label as it was, which the marker text shows; only
    // with the item is the count written.
    m_pDlg->GetCountLabel()->SetCaption(u"before");
    Notify(INLMSG_S2C_BEE_ITEM_UPDATE);
    EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), u"before");
    SetUses(17);
    Notify(INLMSG_S2C_BEE_ITEM_UPDATE);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_LBLCOUNT").c_str(), 17);
    EXPECT_EQ(m_pDlg->GetCountLabel()->GetCaption(), text);
}

// The number of uses left is added to the question from 5 down, so 6 is the last count without it.
TEST_F(DlgTransportBeeTest, TeleportingAsksWithTheRemainingUsesFromFiveDown)
{
    m_Tables.AddMap(5, "Valley");
    m_Bee.Add(0, 5, 100.0f, 200.0f, "Home");
    m_Bee.Add(1, 5, 300.0f, 400.0f, "Mine");
    Login(0);
    Notify(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    Answer(DlgTransportBee::kOpOpen, 0);
    const struct {
        int32_t uses;
        bool remaining;
    } cases[] = {{6, false}, {5, true}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uses);
        SetUses(c.uses);
        ClearSent();
        m_pDlg->GetRow(0)->GetTransmitButton()->Click();
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_CONFIRM_TRANS").c_str(), std::u16string(u"Home"));
        if (c.remaining) {
            std::u16string remaining;
            FormatW(remaining, GetHUDString("IDS_DLG_TRANSPORT_BEE_REMAIN_TIMES").c_str(), c.uses);
            text += remaining;
        }
        EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{text});
        // All rows share one question box; pressing OK takes it away, so that the next teleport
        // opens a new one.
        TKyvMessageBox* box = PnlTransportBeeItem::SharedConfirmBox();
        ASSERT_NE(box, nullptr);
        box->PressButton(kKyvBoxOK);
        EXPECT_EQ(PnlTransportBeeItem::SharedConfirmBox(), nullptr);
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The 9 is the item's slot and the last word the index of the record to travel to.
        EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_USEITEM, 2, 9, 0, 0}));
        m_pBed->Frame();
    }

    // A second row's teleport while the first row's question is open: the
    // text stays, the record becomes the second row's.
    SetUses(3);
    m_pDlg->GetRow(0)->GetTransmitButton()->Click();
    const std::vector<std::u16string> first = OpenKyvTexts(kScreenWorld);
    // The second click keeps the open box and its text but replaces the record behind it. OK
    // therefore sends index 1, although the text still names the first row's place.
    m_pDlg->GetRow(1)->GetTransmitButton()->Click();
    EXPECT_EQ(OpenKyvTexts(kScreenWorld), first);
    ClearSent();
    PnlTransportBeeItem::SharedConfirmBox()->PressButton(kKyvBoxOK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_USEITEM, 2, 9, 0, 1}));
}

TEST_F(DlgTransportBeeTest, TeleportingIsRefusedWithoutUsesWhileFlyingOrDead)
{
    m_Tables.AddMap(5, "Valley");
    m_Bee.Add(0, 5, 100.0f, 200.0f, "Home");
    Login(0);
    Notify(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    PnlTransportBeeItem* row = m_pDlg->GetRow(0);
    // Without the item nothing happens at all.
    const size_t before = Prompts();
    row->OnTransmit();
    EXPECT_EQ(Prompts(), before);
    EXPECT_TRUE(OpenKyvTexts(kScreenWorld).empty());
    // The item is there but has no uses left: the player gets one prompt, and neither a question
    // nor a request follows.
    SetUses(0);
    row->OnTransmit();
    EXPECT_EQ(Prompts(), before + 1);
    EXPECT_TRUE(OpenKyvTexts(kScreenWorld).empty());
    EXPECT_TRUE(RequestIds().empty());
}

TEST_F(DlgTransportBeeTest, RecordingAsksByTheRowsStateAndRenamingSendsTheName)
{
    m_Tables.AddMap(5, "Valley");
    m_Bee.Add(1, 5, 100.0f, 200.0f, "Home");
    Login(0);
    Notify(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    // An empty row asks for a plain confirmation, a row with a record whether to overwrite it.
    // Both then send operation 0 with the row's index.
    const struct {
        int32_t row;
        const char* key;
    } cases[] = {{0, "IDS_DLG_TRANSPORT_RECORD_CONFIRM"}, {1, "IDS_DLG_TRANSPORT_RECORD_OVERWRITE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ClearSent();
        m_pDlg->GetRow(c.row)->GetRecordButton()->Click();
        EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{GetHUDString(c.key)});
        PnlTransportBeeItem::SharedConfirmBox()->PressButton(kKyvBoxOK);
        EXPECT_EQ(Operations(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, uint32_t(c.row)}}));
        m_pBed->Frame();
    }

    // Cancelling the name sends nothing; OK sends the UTF-8 text (asked on
    // the shown window).
    Answer(DlgTransportBee::kOpOpen, 0);
    ClearSent();
    AnswerBox(8, u"Nope");
    m_pDlg->GetRow(1)->GetRenameButton()->Click();
    EXPECT_TRUE(RequestIds().empty());
    AnswerBox(1, u"X");
    m_pDlg->GetRow(1)->GetRenameButton()->Click();
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    // The new name follows the record index as text, so the message is read by fields: the leading
    // 6, the message id, record 1, and then the text.
    logintest::CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2S_BEE_TITLE_CHANGE_REQUEST));
    EXPECT_EQ(read.U32(), 1u);
    EXPECT_GT(read.Remaining(), 0u);
}

// A logout while the new name is asked deletes every row, the asking one
// too: the OK that follows renames nothing.
// An OK after the window closed (the server's close, a logout) opens no
// paid record, and neither does one after another record opened meanwhile.
TEST_F(DlgTransportBeeTest, AnOkAfterTheWindowClosedOpensNoPaidRecord)
{
    // What happens while the question is open, before its OK arrives.
    enum class Meanwhile { ServerClose, Logout, AnotherOpened };
    const struct {
        const char* what;
        Meanwhile meanwhile;
    } cases[] = {
        {"another record opened", Meanwhile::AnotherOpened},
        {"the server closed it", Meanwhile::ServerClose},
        {"a logout", Meanwhile::Logout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The next records have prices too. After another record opened meanwhile the next one is
        // number 1 at 600, while the player agreed to 500 for number 0, so this OK must not pay
        // for it.
        m_Tables.m_Costs = {{25, 0, 500, 3}, {25, 1, 600, 3}, {25, 2, 700, 3}};
        // Logging out and in again brings the window back to the eight base rows, so a record
        // opened in one case does not count in the next.
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        Login(3);
        Answer(DlgTransportBee::kOpOpen, 0);
        ASSERT_TRUE(m_pDlg->IsVisible());
        ASSERT_TRUE(m_pDlg->GetOpenButton()->IsEnable());
        ClearSent();
        m_Boxes.clear();
        // The callback runs while the box is open and the OK is given after it, so the window has
        // to check its state again when the question returns.
        AnswerBox(1, u"", [&] {
            if (c.meanwhile == Meanwhile::ServerClose)
                Answer(DlgTransportBee::kOpClose, 0);
            else if (c.meanwhile == Meanwhile::Logout)
                Notify(INLMSG_S2C_PLAYER_LOGOUT);
            else
                Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) {
                    w.WriteBits(25, 32);
                    w.WriteBits(0, 32);
                });
        });
        m_pDlg->GetOpenButton()->Click();
        ASSERT_EQ(m_Boxes.size(), 1u);
        // Looks for the open request alone, since closing the window sends a message of its own.
        for (uint32_t id : RequestIds())
            EXPECT_NE(id, uint32_t(INLMSG_REQUEST_OPENSLOT));
    }
}

TEST_F(DlgTransportBeeTest, ALogoutWhileTheNameIsAskedRenamesNothing)
{
    m_Tables.AddMap(5, "Valley");
    m_Bee.Add(1, 5, 100.0f, 200.0f, "Home");
    Login(0);
    Notify(INLMSG_S2C_BEE_RECORD_LIST_NOTIFY);
    Answer(DlgTransportBee::kOpOpen, 0);
    ASSERT_TRUE(m_pDlg->IsVisible());
    ClearSent();
    // The logout runs inside the question, while the row's click handler is still active. The rows
    // are deleted by then, so the code after the question must not use the row any more.
    AnswerBox(1, u"X", [this] { Notify(INLMSG_S2C_PLAYER_LOGOUT); });
    m_pDlg->GetRow(1)->GetRenameButton()->Click();
    // The name was asked for once, so the rename really got as far as the question before the rows
    // went.
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{GetHUDString("IDS_DLG_TRANSPORT_INPUTNAME")});
    EXPECT_EQ(m_pDlg->GetRowCount(), 0);
    for (uint32_t id : RequestIds())
        EXPECT_NE(id, uint32_t(INLMSG_C2S_BEE_TITLE_CHANGE_REQUEST));
}

TEST_F(DlgTransportBeeTest, TheGuideFindsTheRowOfARecord)
{
    m_Tables.AddMap(5, "Valley");
    // The guide's text has whole numbers only, so the record's place is cut to 100 and 200 before
    // it is compared. Map 6 of the other record is not in the tables, and its row is found all the
    // same.
    m_Bee.Add(0, 5, 100.7f, 200.2f, "Home");
    m_Bee.Add(1, 6, 300.0f, 400.0f, "Mine");
    Login(0);
    EXPECT_EQ(m_pDlg->FindRowForGuide("x&6&300&400"), nullptr); // hidden
    Answer(DlgTransportBee::kOpOpen, 0);
    // The text holds a first field, the map, x and z, and may end with the name of a child. A
    // child that does not exist falls back to the row; a wrong place, too few fields or an empty
    // text give null.
    const struct {
        const char* text;
        int32_t row;         // -1: null
        const char* child;   // the row's child expected, or null for the row
    } cases[] = {
        {"x&6&300&400", 1, nullptr},
        {"x&5&100&200", 0, nullptr},
        {"x&5&100&200&DlgTransport_Item_BtnTransmit", 0, "DlgTransport_Item_BtnTransmit"},
        {"x&5&100&200&NoSuchChild", 0, nullptr},
        {"x&5&101&200", -1, nullptr},
        {"x&5&100", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHUDWindow* found = m_pDlg->FindRowForGuide(c.text);
        if (c.row < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        PnlTransportBeeItem* row = m_pDlg->GetRow(c.row);
        EXPECT_EQ(found, c.child ? row->GetChildByName(c.child) : static_cast<CHUDWindow*>(row));
    }
}

// --- The memory item's questions ---------------------------------------------

class MemoryItemPromptTest : public DlgTransportBeeTest {
protected:
    void SetUp() override
    {
        DlgTransportBeeTest::SetUp();
        // The prompt has to be set up before the first Ask, since it is what handles the
        // question's message.
        ASSERT_TRUE(CMemoryItemPrompt::Init());
    }
    // Sends the server's question: kind 0 asks about recording a place, kind 1 about travelling to
    // the stored one. The slot is the item's slot in the bag.
    void Ask(uint32_t kind, uint32_t slot)
    {
        Notify(INLMSG_USEMEMORY_ITEM_ASK, [kind, slot](IMessageWriter& w) {
            w.WriteBits(kind, 32);
            w.WriteBits(slot, 32);
        });
    }
};

TEST_F(MemoryItemPromptTest, OnlyOKConsents)
{
    m_Tables.AddMap(5, "Valley");
    ITEM_INSTANCE& item = m_Items.Put(4);
    // The stored value is 2005003. The map id is its middle part: divided by 1000 it gives 2005,
    // and the last three digits of that are 5, the map Valley.
    item.nStoredMap = 2 * 1000000 + 5 * 1000 + 3;
    // The place is cut toward zero and not rounded, so 123.9 shows as 123 and -45.7 as -45.
    item.fStoredPos = {123.9f, 0.0f, -45.7f};
    std::u16string travel;
    FormatW(travel, GetHUDString("IDS_HAN_MEMORY_ITEM_TRANSFER").c_str(), std::u16string(u"Valley"), 123, -45);
    EXPECT_EQ(CMemoryItemPrompt::MakeTravelText(4), travel);

    // The answer is twice the kind, plus 1 when the player did not consent: 0 and 1 for recording,
    // 2 and 3 for travelling. Closing the box without a button counts as a refusal, the same as
    // button 8.
    const struct {
        uint32_t kind;
        int32_t button; // 0: the box is closed without a button
        uint32_t answer;
    } cases[] = {{0, 1, 0}, {0, 8, 1}, {0, 0, 1}, {1, 1, 2}, {1, 8, 3}, {1, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.button);
        ClearSent();
        m_Boxes.clear();
        AnswerBox(c.button);
        Ask(c.kind, 4);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0], c.kind == 0 ? GetHUDString("IDS_HAN_MEMORY_ITEM_RECORD") : travel);
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        // Every question gets exactly one answer, also a refused one, and the answer repeats the
        // slot it was asked for.
        EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_USEMEMORY_ITEM_RESPONSE, c.answer, 4}));
    }
    // Another kind asks nothing and answers nothing; a missing item or map
    // gives an empty name at 0, 0.
    ClearSent();
    Ask(2, 4);
    EXPECT_TRUE(RequestIds().empty());
    std::u16string nowhere;
    FormatW(nowhere, GetHUDString("IDS_HAN_MEMORY_ITEM_TRANSFER").c_str(), std::u16string(), 0, 0);
    EXPECT_EQ(CMemoryItemPrompt::MakeTravelText(11), nowhere);
    // item refers to the entry in the bag, so the prompt sees the change. 77 has nothing in its
    // map part, which gives map 0, unknown to the tables; the place then shows as 0, 0 too,
    // although the item still holds its position.
    item.nStoredMap = 77;
    EXPECT_EQ(CMemoryItemPrompt::MakeTravelText(4), nowhere);
    EXPECT_EQ(CMemoryItemPrompt::GetInstance()->OnGameEvent(250, nullptr), 0u);
}

} // namespace
