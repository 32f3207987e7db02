// The consignment agent: the fee and page sums, the web reply and its
// packed item bytes, the two list addresses and the header sort keys, the
// dialog and its two panels built from their layouts, the consign, take-back
// and buy requests, and the own list fetched from a loopback web server,
// with the panel destroyed while a slow reply is still on its way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "Base64.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "DlgSaleAgent.h"
#include "DlgSystemPrompt.h"
#include "HUDMessage.h"
#include "HUDButton.h"
#include "HUDScreen.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDRichLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTree.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "ItemDAO.h"
#include "PnlSaleAgentMine.h"
#include "PnlSaleAgentOther.h"
#include "RichLabelElements.h"
#include "SaleAgentGoods.h"
#include "SaleAgentSpec.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "WorldWindowTestSupport.h"

namespace {

// These ids stand for a plain item and for two kinds that need a partner record. SetUp registers
// them with types 1, 11 and 47, and the reply tests use those types to decide which rows survive.
constexpr uint32_t kSaleAgentPlainItem = 5001;
constexpr uint32_t kSaleAgentTypeAItem = 5002;
constexpr uint32_t kSaleAgentTypeBItem = 5003;

// The template lookup is backed by a map, so a returned pointer stays valid while further items
// are added. Tests change a template in place, and the next lookup sees the change.
class CSaleAgentData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // The record is zeroed before it is filled, so a field not named here, such as
    // iSaleAgentClass, starts at 0. Copying one byte less than the size of szName leaves the final
    // zero in place, so a long name is cut and still terminated. Adding an id twice resets the
    // existing record.
    ItemTemplate& Add(uint32_t id, uint32_t type, const char* name, int32_t salePrice = 0)
    {
        ItemTemplate& item = m_Items[id];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.nItemType = type;
        item.iSalePrice = salePrice;
        std::strncpy(item.szName, name, sizeof(item.szName) - 1);
        return item;
    }
};

// The bag has ten places and answers for container 2 alone. Slot objects are built from pointers
// into m_Bag, so a test must not resize the vector once it has handed one out.
class CSaleAgentBag final : public CItemDAO {
public:
    std::vector<ITEM_INSTANCE> m_Bag = std::vector<ITEM_INSTANCE>(10);
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        // The result is a reference, so the empty list has to outlive the call, hence the static.
        static const std::vector<ITEM_INSTANCE> kNone;
        return container == 2 ? m_Bag : kNone;
    }
};

// The web address comes from a string that a test replaces with its loopback server's address.
// Replacing it invalidates the pointer handed out earlier, so tests set it before they load the
// dialog.
class CSaleAgentUrlSpec final : public CSaleAgentSpec {
public:
    std::string m_Url = "http://127.0.0.1:1";
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// Callers get a pointer to the member block, which starts at zero. A test that writes nSilver
// therefore changes the player's money without registering anything again.
class CSaleAgentMoney final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Block{};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

// "n,Base64" of the bytes.
std::string SaleAgentPacked(const void* bytes, size_t length, size_t declared)
{
    // The declared count is independent of the real length, so a caller can build a field that
    // misstates its size. The bytes 1 to 9 declared as 8 give "8,AQIDBAUGBwgJ".
    std::string text;
    Base64Encode(bytes, length, text);
    return std::to_string(declared) + "," + text;
}

// The template id goes into the first four bytes, so length must be at least 4. The declared size
// comes before the real one: (id, 300, 300) is too long in both, while (id, 236, 300) declares an
// acceptable size and carries too much data.
std::string SaleAgentItemText(uint32_t templateId, size_t declared = 236, size_t length = 236)
{
    std::vector<uint8_t> bytes(length, 0);
    std::memcpy(bytes.data(), &templateId, 4);
    if (length > 8)
        bytes[8] = 0x5A;
    return SaleAgentPacked(bytes.data(), bytes.size(), declared);
}

// The values are pasted in without XML escaping, so callers must pass text free of quotes and
// ampersands. The extra text has to be complete attributes, such as price1="300".
std::string SaleAgentRow(const std::string& id, const std::string& item, const std::string& extra = "")
{
    return "<row sale_id=\"" + id + "\" item_instance=\"" + item + "\" " + extra + "/>";
}

// The default date of 1000 is the moment the rows are judged against. A row created at 900 with a
// life of 500 runs to 1400 and is expected to be on sale, while one created at 0 with a life of 10
// ended long before.
std::string SaleAgentReply(const std::string& rows, const std::string& header = "date=\"1000\" page=\"0\" limit=\"50\" amount=\"3\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><query " + header + ">" + rows + "</query>";
}

class SaleAgentTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the next lines already write files through m_pBed.
        WorldWindowTest::SetUp();
        // The real layouts are copied into the test bed, where a test can overwrite one with a
        // damaged version without touching the source file.
        for (const char* layout : {"DlgSaleAgent.xml", "DlgSaleAgent_Sale.xml", "DlgSaleAgent_Buy.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The tree has two catalogues at the top and one entry below the first. Tests expect an
        // item count of 2, so nested entries are not counted, and GetItem(0) is the first
        // catalogue.
        m_pBed->WriteFile("hud/TreeSaleAgent.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SaleAgent>"
                          "<Catalog name=\"Arms\" id=\"3\"><Item name=\"Swords\" id=\"31\"/></Catalog>"
                          "<Catalog name=\"Herbs\" id=\"4\"/></SaleAgent>");
        // The price of 100 is the base of the fee checked in the consign test. Types 11 and 47
        // make a row depend on its pet_instance bytes, which type 1 does not need.
        m_Data.Add(kSaleAgentPlainItem, 1, "Herb", 100);
        m_Data.Add(kSaleAgentTypeAItem, 11, "Charm");
        m_Data.Add(kSaleAgentTypeBItem, 47, "Egg");
        // The globals must be set before a test loads the dialog, since the panels get their
        // templates, bag, address and money through them.
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Bag;
        g_pSaleAgentSpec = &m_Url;
        g_pCurrencyManageSpec = &m_Money;
    }
public:
    template <typename T>
    bool Loads(const char* layout)
    {
        return LoadWorld<T>(layout) != nullptr;
    }

protected:
    // Off the screen and destroyed, as the world screen's end does.
    void Destroy(CHUDWindow* window) { GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(window, true); }
    void TearDown() override
    {
        g_pCurrencyManageSpec = nullptr;
        g_pSaleAgentSpec = nullptr;
        g_pItemDAO = nullptr;
        g_pDataTemplate = nullptr;
        WorldWindowTest::TearDown();
    }
    DlgSaleAgent* LoadAgent() { return LoadWorld<DlgSaleAgent>("DlgSaleAgent.xml"); }
    // Frames until the panel's fetch has been taken over (at most ~5 s).
    template <typename Panel>
    bool WaitForList(Panel* panel)
    {
        // Sleeping alone would not end the wait: the panel takes over a finished fetch inside
        // PollResults, which runs here on the test's own thread. The limit is 500 rounds of 10 ms,
        // and the result tells whether the fetch ended or the time ran out.
        for (int i = 0; i < 500 && panel->IsFetching(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            panel->PollResults();
        }
        return !panel->IsFetching();
    }

    CSaleAgentData m_Data;
    CSaleAgentBag m_Bag;
    CSaleAgentUrlSpec m_Url;
    CSaleAgentMoney m_Money;
};

// The expected fee is a share of price times stack: 5% for 12 hours, 10% for 24 and 20% for 48.
// For 100 x 3 = 300 that gives 15, 30 and 60. Fractions are dropped, so 7 for 48 hours is 1.4 and
// becomes 1, and the fee does not go below 1, even for a price of 0.
TEST(SaleAgentSums, FeeFollowsPriceStackAndHours)
{
    struct Case {
        int32_t price;
        uint32_t stack;
        int32_t hours;
        int32_t fee;
    } cases[] = {{100, 3, 12, 15}, {100, 3, 24, 30}, {100, 3, 48, 60}, {0, 5, 24, 1}, {1, 1, 12, 1}, {7, 1, 48, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(SaleAgentFee(c.price, c.stack, c.hours), c.fee) << c.price << " x " << c.stack << " " << c.hours;
}

// 120 results at 50 a page need three pages, counted from 0. Page 2 starts at 2 x 50 + 1 = 101 and
// would run to 150, but its end is cut to the amount, 120, and there is no next page.
TEST(SaleAgentSums, PagesOf120ReadInFifties)
{
    struct Case {
        int32_t page;
        int32_t first;
        int32_t last;
        bool next;
        bool previous;
    } cases[] = {{0, 1, 50, true, false}, {1, 51, 100, true, true}, {2, 101, 120, false, true}};
    for (const Case& c : cases) {
        WebQueryHeader header;
        header.limit = 50;
        header.amount = 120;
        header.page = c.page;
        const SaleAgentPageInfo info = ComputeSaleAgentPage(header);
        EXPECT_EQ(info.pages, 3);
        EXPECT_EQ(info.first, c.first);
        EXPECT_EQ(info.last, c.last);
        EXPECT_EQ(info.canNext, c.next);
        EXPECT_EQ(info.canPrevious, c.previous);
    }
    // No page size (never read) and no result: nothing to page, no division.
    WebQueryHeader none;
    none.amount = 120;
    EXPECT_EQ(ComputeSaleAgentPage(none).pages, 0);
    EXPECT_FALSE(ComputeSaleAgentPage(none).canNext);
    WebQueryHeader empty;
    empty.limit = 50;
    // With no results the first number must be 0 as well. The usual page x limit + 1 would give 1
    // and claim a row that is not there.
    EXPECT_EQ(ComputeSaleAgentPage(empty).first, 0);
    EXPECT_EQ(ComputeSaleAgentPage(empty).last, 0);
}

// The whole address is compared, so a change in the order of the parameters fails here as much as
// a wrong value does. The sort key is passed in already encoded and must come out unchanged, with
// its %20 not encoded a second time.
TEST(SaleAgentSums, AddressesCarryTheQueryInOrder)
{
    EXPECT_EQ(BuildSaleAgentOwnUrl("http://sa", 77), "http://sa/sa_itemlist.php?n=77&l=50&p=0");
    SaleAgentQuery query;
    query.catalog = 3;
    query.minLevel = 10;
    query.maxLevel = 40;
    query.page = 2;
    query.profession = 5;
    query.quality = 4;
    query.order = "price1%20desc";
    EXPECT_EQ(BuildSaleAgentOtherUrl("http://sa", query),
              "http://sa/sa_useable.php?it=3&YL=10&YH=40&pg=2&r=5&qt=4&st=0&o=price1%20desc&per=50");
    // The et parameter is present when a subcatalogue is chosen, and it goes between st and o.
    // Without one it is left out entirely, not sent as 0.
    query.subCatalog = 31;
    EXPECT_EQ(BuildSaleAgentOtherUrl("http://sa", query),
              "http://sa/sa_useable.php?it=3&YL=10&YH=40&pg=2&r=5&qt=4&st=0&et=31&o=price1%20desc&per=50");
    // An address past its limit is not sent.
    EXPECT_EQ(BuildSaleAgentOwnUrl(std::string(2000, 'h').c_str(), 1), "");
}

TEST(SaleAgentSums, PackedBytesAreBoundedByTheField)
{
    uint8_t field[8] = {};
    const uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Three refusals: a declared size of 9 for a field of 8, a text with no comma, and a text with
    // a second comma.
    EXPECT_FALSE(ReadSaleAgentBytes(SaleAgentPacked(bytes, 9, 9).c_str(), field, sizeof(field)));
    EXPECT_FALSE(ReadSaleAgentBytes("8", field, sizeof(field)));
    EXPECT_FALSE(ReadSaleAgentBytes("8,AQID,AQID", field, sizeof(field)));
    // Declared 8 with nine bytes of data: the whole groups that fit (6).
    EXPECT_TRUE(ReadSaleAgentBytes(SaleAgentPacked(bytes, 9, 8).c_str(), field, sizeof(field)));
    // Nine bytes make three Base64 groups of three bytes each. Two groups fill 6 of the 8 bytes,
    // and the third would end at 9, past the field, so it is dropped whole. field[6] keeps the
    // zero it started with.
    EXPECT_EQ(field[5], 6);
    EXPECT_EQ(field[6], 0);
}

TEST_F(SaleAgentTest, ReplyRowsAreKeptOrDroppedByTheirBytes)
{
    // Four of the seven rows survive. "too-long" declares 300 bytes, "no-pet" has type 11 but no
    // partner bytes, and "unknown" names a template the data lacks. "long-data" declares 236 and
    // is kept with its surplus cut off, its id being in the first four bytes.
    const std::string rows =
        SaleAgentRow("kept", SaleAgentItemText(kSaleAgentPlainItem),
                     "price1=\"-5\" req_year=\"70000\" sale_state=\"257\" creat_time=\"10\" life_time=\"20\"") +
        SaleAgentRow("too-long", SaleAgentItemText(kSaleAgentPlainItem, 300, 300)) +
        SaleAgentRow("long-data", SaleAgentItemText(kSaleAgentPlainItem, 236, 300)) +
        SaleAgentRow("no-pet", SaleAgentItemText(kSaleAgentTypeAItem)) +
        SaleAgentRow("pet", SaleAgentItemText(kSaleAgentTypeAItem),
                     "pet_instance=\"" + SaleAgentItemText(9, 132, 132) + "\"") +
        SaleAgentRow("egg", SaleAgentItemText(kSaleAgentTypeBItem),
                     "pet_instance=\"" + SaleAgentItemText(9, 140, 140) + "\"") +
        SaleAgentRow("unknown", SaleAgentItemText(4242));
    // The list starts with one old record. The later count of 4, not 5, shows that a good reply
    // replaces the records and does not add to them.
    std::vector<SaleAgentGoods> records(1);
    WebQueryHeader header;
    EXPECT_TRUE(ReadSaleAgentReply(SaleAgentReply(rows), header, records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_STREQ(records[0].sale_id, "kept");
    EXPECT_EQ(records[0].price1, -5);
    // Numbers too large for their field wrap: 70000 - 65536 = 4464 in 16 bits, and the sale state
    // 257 keeps its low byte, 1. The negative price above stays negative.
    EXPECT_EQ(records[0].req_year, uint16_t(70000));
    EXPECT_EQ(records[0].sale_state, 1);
    EXPECT_EQ(records[0].ItemTemplateId(), kSaleAgentPlainItem);
    EXPECT_STREQ(records[1].sale_id, "long-data");
    EXPECT_EQ(records[1].item.nTemplateId, kSaleAgentPlainItem);
    EXPECT_STREQ(records[2].sale_id, "pet");
    EXPECT_EQ(records[2].hasA, 1);
    // The partner bytes were built with 9 as their leading id, and the owner is read from those
    // same first four bytes.
    EXPECT_EQ(records[2].instanceA.nOwnerId, 9u);
    EXPECT_STREQ(records[3].sale_id, "egg");
    EXPECT_EQ(records[3].hasB, 1);
    EXPECT_EQ(header.date, 1000);
    EXPECT_EQ(header.limit, 50);

    // Without "query" the records stay; an empty body changes nothing.
    EXPECT_FALSE(ReadSaleAgentReply("<other/>", header, records));
    EXPECT_EQ(records.size(), 4u);
    EXPECT_FALSE(ReadSaleAgentReply("", header, records));
    EXPECT_EQ(records.size(), 4u);
    // A key of 300 characters keeps 250.
    EXPECT_TRUE(ReadSaleAgentReply(SaleAgentReply(SaleAgentRow(std::string(300, 'k'), SaleAgentItemText(
                                                                                          kSaleAgentPlainItem))),
                                   header, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(std::strlen(records[0].sale_id), 250u);
}

TEST_F(SaleAgentTest, BuildsFromItsLayoutsAndAMissingControlFailsIt)
{
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(g_pDlgSaleAgent, agent);
    ASSERT_NE(agent->GetMinePanel(), nullptr);
    ASSERT_NE(agent->GetOtherPanel(), nullptr);
    EXPECT_EQ(agent->GetOtherPanel()->GetTree()->GetItemCount(), 2);
    Destroy(agent);
    // Destroying the dialog takes its panels along, and the panel's global pointer must be cleared
    // with it.
    EXPECT_EQ(g_pPnlSaleAgentMine, nullptr);

    // For the dialog itself the console line is looked up by the member's name, for the two panels
    // by the path of their source.
    struct Case {
        const char* layout;
        const char* control;
        const char* source;
    } cases[] = {{"DlgSaleAgent.xml", "DlgSaleAgent_Button_Help", "m_pBtnHelp"},
                 {"DlgSaleAgent_Sale.xml", "DlgSaleAgent_Sale_NumberEditBox_Wen", "GuiInterfaces\\PnlSaleAgentMine"},
                 {"DlgSaleAgent_Buy.xml", "DlgSaleAgent_Buy_CbxItemQuality", "GuiInterfaces\\PnlSaleAgentOther"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Each round damages one layout and clears the console first, so a line left by the
        // previous round cannot satisfy the checks. The sound layout is put back at the end,
        // otherwise the next round could fail because of the wrong control.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadAgent(), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        EXPECT_TRUE(ConsoleHas(c.source));
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(SaleAgentTest, OpeningStartsOnTheBuyTabAndClosingTellsTheServer)
{
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    agent->Show(true);
    EXPECT_TRUE(agent->GetOtherPanel()->IsVisible());
    EXPECT_FALSE(agent->GetMinePanel()->IsVisible());
    EXPECT_NE(agent->GetMinePanel()->GetTimeRadio(24)->GetCheck(), 0);
    // What opening the dialog sent is discarded here, so the single request counted below comes
    // from the closing.
    ClearSent();
    Notify(INLMSG_SALEAGENT_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_FALSE(agent->IsVisible());
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    EXPECT_EQ(sent[0].words[2], 128u);
    Destroy(agent);
}

TEST_F(SaleAgentTest, ConsignSendsSlotDurationAndPrice)
{
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentMine* mine = agent->GetMinePanel();
    m_Bag.m_Bag[4].nTemplateId = kSaleAgentPlainItem;
    m_Bag.m_Bag[4].nStackCount = 3;
    m_Bag.m_Bag[4].bySlot = 4;
    m_Bag.m_Bag[4].byContainer = 2;
    m_Money.m_Block.nSilver = 1000;
    // The slot's object, its index and the chosen duration are all in place before SetSaleItem,
    // which takes the position and the fee from them. The fee is 20% of 100 x 3, that is 60, and
    // the 1000 silver covers it.
    mine->GetSaleSlot()->SetObject(CreateItemSlotObject(&m_Bag.m_Bag[4], 2));
    mine->GetSaleSlot()->SetSlotIndex(4);
    mine->GetTimeRadio(48)->SetCheck(1);
    mine->SetSaleItem();
    EXPECT_EQ(mine->GetLockedPosition(), 4);
    EXPECT_EQ(mine->GetFee(), 60);
    EXPECT_EQ(mine->GetHours(), 48);
    // The three boxes combine as 1 x 10000 + 2 x 100 + 3 = 10203, the price looked for in the
    // request.
    mine->GetMoneyEdit(0)->SetText(u"1");
    mine->GetMoneyEdit(1)->SetText(u"2");
    mine->GetMoneyEdit(2)->SetText(u"3");
    ClearSent();
    mine->Consign();
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_SALEAGENT_SALE));
    // 16-bit position, then the seconds and the 64-bit price, field by field.
    const uint32_t w2 = sent[0].words[2];
    // The fields are packed without padding, so they straddle the 32-bit words. The seconds, 48 x
    // 3600 = 172800 or 0x2A300, have 0xA300 in the upper half of word 2 and 2 in the lower half of
    // word 3. The price starts in the upper half of word 3.
    EXPECT_EQ(w2 & 0xFFFF, 4u);
    EXPECT_EQ((w2 >> 16) | ((sent[0].words[3] & 0xFFFF) << 16), 48u * 3600);
    EXPECT_EQ((sent[0].words[3] >> 16) | ((sent[0].words[4] & 0xFFFF) << 16), 10203u);

    // No price: a prompt and nothing sent; the fee unaffordable: likewise.
    for (const char16_t* ding : {u"", u"1"}) {
        mine->GetMoneyEdit(0)->SetText(ding);
        mine->GetMoneyEdit(1)->SetText(u"");
        mine->GetMoneyEdit(2)->SetText(u"");
        m_Money.m_Block.nSilver = 0;
        ClearSent();
        mine->Consign();
        EXPECT_TRUE(Requests().empty());
    }
    Destroy(agent);
}

// A bag item right-clicked or dropped while the sale tab is shown goes into
// the sale slot, unless it is bound, timed or of a class not consigned.
TEST_F(SaleAgentTest, TheBagHandsItsItemToTheSaleSlot)
{
    // The refusals are read back from the prompt dialog, so it has to be loaded before any item is
    // offered.
    m_pBed->WriteFile("HUD/DlgSystem_Prompt.xml", logintest::ReadSourceFile("DlgSystem_Prompt.xml"));
    DlgSystemPrompt* prompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
    ASSERT_NE(prompt, nullptr);
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    agent->Show(true);
    // The dialog opens on the buy tab. Checking the radio button is followed by ApplyTabs, after
    // which the sale panel must be the visible one, as the bag hands its item over while that tab
    // is shown.
    agent->GetSaleRadio()->SetCheck(1);
    agent->ApplyTabs();
    PnlSaleAgentMine* mine = agent->GetMinePanel();
    ASSERT_TRUE(mine->IsVisible());
    ITEM_INSTANCE& item = m_Bag.m_Bag[4];
    item.nTemplateId = kSaleAgentPlainItem;
    item.nStackCount = 1;
    item.bySlot = 4;
    item.byContainer = 2;
    CHUDSlot bagSlot(nullptr, -1, HUD_RECT(0, 0, 40, 40));
    SetSlotPlace(&bagSlot, 2, 4);
    bagSlot.SetObject(CreateItemSlotObject(&item, 1));
    // Event 2 on the bag's slot is passed on to OnBagSlotDrop as a drag message, so the drop
    // further down is handled by the bag's code.
    bagSlot.AddEventHandler(this, 2, [](CHUDMessage* m) { OnBagSlotDrop(static_cast<CHUDDragMessage*>(m)); });
    // The text of the last paragraph is joined from its elements. With no prompt at all the result
    // is an empty string, so the comparison fails cleanly and back() is not called on an empty
    // list.
    auto lastPrompt = [prompt] {
        const auto& lines = prompt->GetText()->GetParagraphs();
        std::u16string text;
        if (!lines.empty())
            for (CHUDRichLabelElement* element : lines.back()->GetElements())
                text += element->GetText();
        return text;
    };

    // Each case breaks one condition and leaves the other two acceptable, so the prompt can be
    // traced to that condition: the flag 0x2, a time limit of 1, or a sale class of 0.
    const struct {
        uint32_t flags;
        uint8_t timeLimit;
        int32_t saleClass;
        const char* refusal;
    } cases[] = {{0x2, 0, 1, "IDS_DLG_SALEAGENT_DROPREJECT_BIND"},
                 {0, 1, 1, "IDS_DLG_SALEAGENT_DROPREJECT_TIME"},
                 {0, 0, 0, "IDS_DLG_SALEAGENT_DROPREJECT_FORBID_CLASS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        item.dwFlags = c.flags;
        item.byTimeLimit = c.timeLimit;
        m_Data.m_Items[kSaleAgentPlainItem].iSaleAgentClass = c.saleClass;
        OnBagSlotAction(&bagSlot, false);
        EXPECT_EQ(lastPrompt(), GetHUDString(c.refusal));
        EXPECT_EQ(mine->GetSaleSlot()->GetObject(), nullptr);
    }
    // All three conditions are made acceptable again. The last refusal left the sale class at 0,
    // which would still block both ways below.
    item.dwFlags = 0;
    item.byTimeLimit = 0;
    m_Data.m_Items[kSaleAgentPlainItem].iSaleAgentClass = 1;
    // By the right click, then by a drop on the slot after the form was
    // cleared.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        if (way == 0) {
            OnBagSlotAction(&bagSlot, false);
        } else {
            CSlotDragData payload;
            CHUDDragMessage drag(&bagSlot, &payload);
            drag.Drop(mine->GetSaleSlot());
        }
        ASSERT_NE(mine->GetSaleSlot()->GetObject(), nullptr);
        EXPECT_EQ(mine->GetSaleSlot()->GetSlotIndex(), 4);
        EXPECT_EQ(mine->GetLockedPosition(), 4);
        EXPECT_TRUE(mine->GetSaleButton()->IsEnable());
        // Cancelling empties the sale slot, so the object found in the second round must have come
        // from the drop and cannot be left over from the right click.
        mine->GetCancelButton()->Click();
        EXPECT_EQ(mine->GetSaleSlot()->GetObject(), nullptr);
    }
    Destroy(agent);
}

TEST_F(SaleAgentTest, HeaderClicksAlternateTheServerOrder)
{
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentOther* other = agent->GetOtherPanel();
    EXPECT_EQ(other->GetQuery().order, "req_year");
    // Clicking the same column goes ascending, descending, ascending. Changing to column 1 starts
    // ascending again, and column 0 leaves the order as it was.
    const char* expected[] = {"price1", "price1%20desc", "price1"};
    for (const char* order : expected) {
        other->OnHeaderColumn(3);
        EXPECT_EQ(other->GetQuery().order, order);
        EXPECT_NE(other->GetAddress().find(std::string("&o=") + order + "&per=50"), std::string::npos);
    }
    other->OnHeaderColumn(1);
    EXPECT_EQ(other->GetQuery().order, "item_name");
    other->OnHeaderColumn(0);
    EXPECT_EQ(other->GetQuery().order, "item_name");
    Destroy(agent);
}

TEST_F(SaleAgentTest, LevelBoxesAreHeldTo150)
{
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentOther* other = agent->GetOtherPanel();
    other->GetMinLevelEdit()->SetText(u"160");
    other->CheckLevels();
    EXPECT_EQ(other->GetMinLevelEdit()->GetText(), u"150");
    // With the minimum already held to 150, a maximum of 40 turns the range round, and the minimum
    // box is marked by a colour style.
    other->GetMaxLevelEdit()->SetText(u"40");
    other->CheckLevels();
    EXPECT_NE(other->GetMinLevelEdit()->GetColorStyle(), nullptr);
    // Search with the range the wrong way round sends nothing.
    other->SelectCatalog(other->GetTree()->GetItem(0));
    // A catalogue has been selected first, so the missing choice of one cannot be the reason that
    // no fetch starts.
    other->Search();
    EXPECT_FALSE(other->IsFetching());
    Destroy(agent);
}

TEST_F(SaleAgentTest, OwnListArrivesFromTheWebAndIsTakenBack)
{
    // In reply order on sale, expired, sold; the list shows them sold first.
    const std::string rows =
        SaleAgentRow("a3", SaleAgentItemText(kSaleAgentPlainItem), "creat_time=\"900\" life_time=\"500\"") +
        SaleAgentRow("a2", SaleAgentItemText(kSaleAgentPlainItem), "creat_time=\"0\" life_time=\"10\"") +
        SaleAgentRow("a1", SaleAgentItemText(kSaleAgentPlainItem), "sale_state=\"1\" price1=\"300\"");
    // The handler refers to rows and does not copy it, so rows is declared before the server and
    // outlives it. Every request gets the same reply, whatever its address.
    HttpFixtureServer server([&](const std::string&) { return FixtureReply(200, SaleAgentReply(rows)); });
    m_Url.m_Url = server.Url("");
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentMine* mine = agent->GetMinePanel();
    mine->FetchOwnList();
    EXPECT_NE(mine->GetAddress().find("/sa_itemlist.php?n="), std::string::npos);
    ASSERT_TRUE(WaitForList(mine));
    // Against the reply's date of 1000, a1 is sold by its sale_state, a2 ended at 0 + 10 = 10, and
    // a3 runs to 900 + 500 = 1400. The list therefore shows a1, a2, a3, the reverse of the reply.
    ASSERT_EQ(mine->GetList()->GetRowCount(), 3);
    EXPECT_EQ(mine->GetRecords().size(), 3u);
    const char* const states[] = {"IDS_DLG_SALEAGENT_SOLD", "IDS_DLG_SALEAGENT_UNSOLD"};
    for (int32_t row = 0; row < 2; ++row) {
        auto* state = static_cast<CHUDLabel*>(mine->GetList()->GetItemAt(row, 2)->GetWindow());
        EXPECT_EQ(state->GetCaption(), GetHUDString(states[row])) << row;
    }
    EXPECT_EQ(mine->GetList()->GetItemAt(2, 2)->GetWindow()->GetWindowData(), 2u);

    // Taking back the expired row asks nothing; the server's answer removes
    // it and selects the row now at its place.
    mine->GetList()->SetSelectedRow(mine->GetList()->GetItemAt(1, 0));
    ClearSent();
    mine->TakeBack();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words[1], uint32_t(INLMSG_SALEAGENT_SALE_GETBACK));
    // The answer's fields must be written in the order and widths the reader expects. The closing
    // string names the sale, so the record is found by its id and not by its row.
    Notify(INLMSG_SALEAGENT_SALE_RESULT, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
        w.WriteBits(0, 32);
        w.WriteBits64(0, 64);
        w.WriteBits(0, 32);
        w.WriteString("a2");
    });
    mine->PollResults();
    EXPECT_EQ(mine->GetRecords().size(), 2u);
    ASSERT_EQ(mine->GetList()->GetRowCount(), 2);
    // Row 1 was taken out, so the row that used to be third is now at that place and must be the
    // selected one.
    EXPECT_EQ(mine->GetList()->GetSelectedRow(), mine->GetList()->GetItemAt(1, 0));
    Destroy(agent);
}

// A consigned partner item brings its partner record in the reply: the
// row's slot object carries it, so its tooltip is the partner's, not the
// plain item's.
TEST_F(SaleAgentTest, APartnerItemsRowCarriesItsPartnerRecord)
{
    PartnerRecord pet{};
    pet.nOwner = 9;
    pet.nItemTemplate = kSaleAgentTypeBItem;
    pet.nLevel = 12;
    std::strcpy(pet.szName, "Pip");
    // The record is packed at exactly the size the second kind of partner field declares, so
    // nothing is cut off. Type 47 is what makes the reader put it there.
    const std::string petText = SaleAgentPacked(&pet, SaleAgentGoods::kInstanceBSize, SaleAgentGoods::kInstanceBSize);
    const std::string rows = SaleAgentRow("egg", SaleAgentItemText(kSaleAgentTypeBItem),
                                          "creat_time=\"900\" life_time=\"500\" pet_instance=\"" + petText + "\"") +
                             SaleAgentRow("plain", SaleAgentItemText(kSaleAgentPlainItem), "creat_time=\"900\" life_time=\"400\"");
    HttpFixtureServer server([&](const std::string&) { return FixtureReply(200, SaleAgentReply(rows)); });
    m_Url.m_Url = server.Url("");
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentMine* mine = agent->GetMinePanel();
    mine->FetchOwnList();
    ASSERT_TRUE(WaitForList(mine));
    ASSERT_EQ(mine->GetList()->GetRowCount(), 2);
    // The partner records are counted over both rows, so the check does not depend on how the list
    // sorts them. A count of 1 also proves that the plain item got none.
    int partners = 0;
    for (int32_t row = 0; row < 2; ++row) {
        auto* slot = dynamic_cast<CHUDSlot*>(mine->GetList()->GetItemAt(row, 0)->GetWindow());
        ASSERT_NE(slot, nullptr);
        auto* object = dynamic_cast<CItemSlotObject*>(slot->GetObject());
        ASSERT_NE(object, nullptr);
        if (const PartnerRecord* record = object->GetPartnerRecord()) {
            ++partners;
            EXPECT_EQ(record->nItemTemplate, kSaleAgentTypeBItem);
            EXPECT_EQ(record->nLevel, 12u);
            EXPECT_STREQ(record->szName, "Pip");
        }
    }
    EXPECT_EQ(partners, 1);
    Destroy(agent);
}

// The catalogue file and both lists nested deeper than the parser's stack
// can take, however the nesting is disguised, fail like broken ones: no
// catalogue, no rows.
TEST_F(SaleAgentTest, DeeplyNestedCataloguesAndListsFailLikeBrokenOnes)
{
    const std::string catalogue = m_pBed->ReadFile("hud/TreeSaleAgent.xml");
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<SaleAgent>")) {
        SCOPED_TRACE(deep.name);
        // The file has to be replaced before the dialog is loaded, hence a new dialog for each
        // document. A refused catalogue leaves an empty tree, but the dialog itself must still be
        // built.
        m_pBed->WriteFile("hud/TreeSaleAgent.xml", deep.text);
        DlgSaleAgent* agent = LoadAgent();
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->GetOtherPanel()->GetTree()->GetItemCount(), 0);
        Destroy(agent);
    }
    m_pBed->WriteFile("hud/TreeSaleAgent.xml", catalogue);

    // The pointer is atomic because the server's handler may read it on another thread while the
    // test changes it. It starts null and is dereferenced without a check, so a document must be
    // stored before the first fetch.
    std::atomic<const std::string*> served{nullptr};
    HttpFixtureServer server([&served](const std::string&) { return FixtureReply(200, *served.load()); });
    m_Url.m_Url = server.Url("");
    // This dialog is loaded after the sound catalogue was put back, otherwise there would be no
    // first entry to select for the search.
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentMine* mine = agent->GetMinePanel();
    PnlSaleAgentOther* other = agent->GetOtherPanel();
    other->SelectCatalog(other->GetTree()->GetItem(0));
    for (const kyvtest::DeepXmlDocument& deep :
         kyvtest::DeepXmlDocuments("<query date=\"1000\" page=\"0\" limit=\"50\" amount=\"3\">")) {
        SCOPED_TRACE(deep.name);
        served = &deep.text;
        // Replies of a few megabytes: more time than a short list needs.
        const auto settle = [this](auto* panel) {
            // Twelve waits of about five seconds allow roughly a minute for each reply. Both
            // fetches are finished before the loop moves on, so the served text is not released
            // while it is still being sent.
            for (int i = 0; i < 12; ++i)
                if (WaitForList(panel))
                    return true;
            return false;
        };
        mine->FetchOwnList();
        ASSERT_TRUE(settle(mine));
        EXPECT_EQ(mine->GetList()->GetRowCount(), 0);
        EXPECT_TRUE(mine->GetRecords().empty());
        other->Search();
        ASSERT_TRUE(settle(other));
        EXPECT_EQ(other->GetList()->GetRowCount(), 0);
    }
    Destroy(agent);
}

// A take-back answer for another sale arrives while the question is up (the
// panel's draw takes it over): the record asked about moves in the list, and
// the OK takes back that sale, not the one now at its old place.
TEST_F(SaleAgentTest, TheSaleTakenBackIsTheOneAskedAbout)
{
    const std::string onSale = "creat_time=\"900\" life_time=\"500\"";
    const std::string rows = SaleAgentRow("b1", SaleAgentItemText(kSaleAgentPlainItem), "creat_time=\"0\" life_time=\"10\"") +
                             SaleAgentRow("b2", SaleAgentItemText(kSaleAgentPlainItem), onSale) +
                             SaleAgentRow("b3", SaleAgentItemText(kSaleAgentPlainItem), onSale);
    HttpFixtureServer server([&](const std::string&) { return FixtureReply(200, SaleAgentReply(rows)); });
    m_Url.m_Url = server.Url("");
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    agent->Show(true);
    PnlSaleAgentMine* mine = agent->GetMinePanel();
    mine->FetchOwnList();
    ASSERT_TRUE(WaitForList(mine));
    mine->Show(true);
    CHUDLVItem* asked = nullptr;
    // The row is searched by sale id because the list sorts its rows and does not keep the reply's
    // order. Each row's user value is the address of its record.
    for (int32_t row = 0; row < mine->GetList()->GetRowCount(); ++row) {
        CHUDLVItem* item = mine->GetList()->GetItemAt(row, 0);
        if (std::string(reinterpret_cast<const SaleAgentGoods*>(item->GetUserValue())->sale_id) == "b2")
            asked = item;
    }
    ASSERT_NE(asked, nullptr);
    mine->GetList()->SetSelectedRow(asked);
    ClearSent();
    // The answer is arranged before TakeBack because the box comes up inside that call. While it
    // is open, the callback delivers the result for b1 and polls, so the records have already
    // shifted when the OK is handled.
    AnswerBox(2, u"", [&] {
        Notify(INLMSG_SALEAGENT_SALE_RESULT, [](IMessageWriter& w) {
            w.WriteBits(2, 32);
            w.WriteBits(1, 32);
            w.WriteBits(0, 32);
            w.WriteBits64(0, 64);
            w.WriteBits(0, 32);
            w.WriteString("b1");
        });
        mine->PollResults();
    });
    mine->TakeBack();
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLG_SALEAGENT_CANCEL_SALE")});
    // b1 is gone, but b2 is still listed: the request alone removes nothing, the server's answer
    // does.
    ASSERT_EQ(mine->GetRecords().size(), 2u);
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_SALEAGENT_SALE_GETBACK));
    const std::vector<uint8_t> text = read.Bytes(3);
    // Three bytes are read because the string is sent with its terminating zero, so the expected
    // text is built with a length of 3 to include it.
    EXPECT_EQ(std::string(text.begin(), text.end()), std::string("b2", 3));
    Destroy(agent);
}

TEST_F(SaleAgentTest, ASecondSearchWaitsForTheFirstHandOver)
{
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, SaleAgentReply("")); });
    m_Url.m_Url = server.Url("");
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    PnlSaleAgentOther* other = agent->GetOtherPanel();
    other->SelectCatalog(other->GetTree()->GetItem(0));
    other->Search();
    // The first fetch has not been taken over yet, so this second query must not send a request of
    // its own.
    other->Query();
    // The first loop waits up to a second for the expected request. The extra 50 ms then give an
    // unwanted second one time to show up before the count is checked.
    for (int i = 0; i < 100 && server.Requests().size() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_TRUE(WaitForList(other));
    EXPECT_TRUE(other->GetNoResultLabel()->IsVisible());
    Destroy(agent);
}

TEST_F(SaleAgentTest, DestroyingThePanelDuringASlowReplyIsClean)
{
    HttpFixtureServer server(
        [](const std::string&) { return FixtureReply(200, SaleAgentReply(""), "", 10000); });
    m_Url.m_Url = server.Url("");
    DlgSaleAgent* agent = LoadAgent();
    ASSERT_NE(agent, nullptr);
    agent->GetMinePanel()->FetchOwnList();
    EXPECT_TRUE(agent->GetMinePanel()->IsFetching());
    // The panel must be destroyed while the reply is pending, so the test first waits until the
    // server has the request. The clock starts after that and measures the destruction alone.
    for (int i = 0; i < 100 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = std::chrono::steady_clock::now();
    Destroy(agent);
    // The worker was stopped, not waited out (10 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
    EXPECT_EQ(g_pPnlSaleAgentMine, nullptr);
}

} // namespace
