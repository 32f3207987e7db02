// The gang storehouse windows on their layouts: the storehouse window with
// its bank, the storage tab and its two pages, the rights dialogs, the log
// and buy tabs. Requests are read back field by field; the storage spec,
// the gang spec and the data tables are fakes.
#include "WorldWindowTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "Datalayer.h"
#include "DlgGangBankAuthority.h"
#include "DlgGangStorage.h"
#include "DlgGangStorageAuthority.h"
#include "DlgMoneyInputBox.h"
#include "GangSpec.h"
#include "GangStorageDAO.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDMultilineEditBox.h"
#include "HUDNumberEditBox.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "ItemDAO.h"
#include "PlayerStatus.h"
#include "PnlGangBankAuthoritySet.h"
#include "PnlGangStorage_.h"
#include "PnlGangStorageArea.h"
#include "PnlGangStorageAuthoritySet.h"
#include "PnlGangStorageLog.h"
#include "SlotObject.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// The one template id the fake data table knows; any other id, such as the 9999 of the log test,
// finds no item template.
constexpr uint32_t kGangStoreItemId = 5001;

// Stands in for the storehouse spec and answers from public members which a test fills directly.
// Changing a member sends no notice, so a test must call Notify before it expects a window that is
// already filled to follow.
class CGangStoreTestDAO final : public CGangStorageDAO {
public:
    // Headers, items and taken counts are all stored under the 16-bit page key, with the area in
    // the high byte and the side in the low one: 0x0101 is the right page of area 1.
    std::map<uint16_t, GANG_STORE_AREA_HEADER> m_Headers;
    std::map<uint16_t, std::vector<GANG_STORE_ITEM>> m_Items;
    // Three bits per area, from bit 3 * area upwards: area usable, left page open, right page
    // open. The value 1 therefore means that area 0 is usable with both pages closed.
    uint32_t m_nMask = 0;
    uint64_t m_nMoney = 0;
    // Indexed by post number, not by dialog row. Value A is the devotion asked and value B the
    // quota, where -1 means no right and 0 means no limit.
    GANG_STORE_RIGHT m_Bank[kGangStoreRightCount] = {};
    uint32_t m_nUsedMoney = 0;
    std::map<uint16_t, uint32_t> m_Taken;
    std::vector<GANG_STORE_OP_RECORD> m_Records;

    const GANG_STORE_AREA_HEADER* GetAreaHeader(uint16_t key) override
    {
        auto it = m_Headers.find(key);
        return it == m_Headers.end() ? nullptr : &it->second;
    }
    const std::vector<GANG_STORE_ITEM>* GetAreaItems(uint16_t key) override
    {
        // A key that was never touched gives null, while a key with an empty list gives that list.
        // The storage tab test relies on the difference: pages without a list are the ones asked
        // for from the server.
        auto it = m_Items.find(key);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    int IsAreaOpen(int32_t area) override { return (m_nMask >> (3 * area)) & 1; }
    int GetAreaRights(int32_t area, int& first, int& second) override
    {
        first = (m_nMask >> (3 * area + 1)) & 1;
        second = (m_nMask >> (3 * area + 2)) & 1;
        return 1;
    }
    // Keeps the low 32 bits only, so a window reading the balance from here would show 5 for 2^32
    // + 5.
    uint32_t GetBankMoney() override { return uint32_t(m_nMoney); }
    uint64_t GetBankMoney64() override { return m_nMoney; }
    // The record kinds of the item log; the second group holds those of the money log. A record of
    // a kind in neither list appears in no log.
    std::vector<const GANG_STORE_OP_RECORD*> GetRecentRecordsFirstGroup() override { return Group({1, 3, 6, 7}); }
    std::vector<const GANG_STORE_OP_RECORD*> GetRecentRecordsSecondGroup() override { return Group({2, 4, 5}); }
    uint32_t GetUsedMoneyQuota() override { return m_nUsedMoney; }
    // The count comes first because operator[] alone would insert an entry for each key asked
    // about.
    uint32_t GetTakeQuota(uint16_t key) override { return m_Taken.count(key) ? m_Taken[key] : 0; }
    std::span<const GANG_STORE_RIGHT, kGangStoreRightCount> GetBankRights() override
    {
        return std::span<const GANG_STORE_RIGHT, kGangStoreRightCount>(m_Bank);
    }

    // Sets the usable bit of the area together with the bit of the page, and keeps the bits
    // already set. OpenPage(1, 0) adds bits 3 and 4, that is 0x18.
    void OpenPage(int32_t area, int32_t side) { m_nMask |= (1u << (3 * area)) | (1u << (3 * area + 1 + side)); }
    // Creates an empty header on first use. The reference stays valid while other pages are added,
    // because a std::map does not move its entries, so tests may hold it and edit the rights
    // later.
    GANG_STORE_AREA_HEADER& Header(uint16_t key) { return m_Headers[key]; }
    // Puts a stack of one on the given place. Nothing checks whether the place is already taken,
    // so a test must pass different positions for one page.
    void AddItem(uint16_t key, uint8_t position)
    {
        GANG_STORE_ITEM item{};
        item.stItem.nTemplateId = kGangStoreItemId;
        item.stItem.nStackCount = 1;
        item.stItem.bySlot = position;
        m_Items[key].push_back(item);
    }

private:
    // Keeps the order of m_Records, since the outer loop runs over the records. The pointers lead
    // into that vector and become invalid when a test assigns new records.
    std::vector<const GANG_STORE_OP_RECORD*> Group(std::initializer_list<uint8_t> kinds) const
    {
        std::vector<const GANG_STORE_OP_RECORD*> out;
        for (const GANG_STORE_OP_RECORD& record : m_Records)
            for (uint8_t kind : kinds)
                if (record.byKind == kind)
                    out.push_back(&record);
        return out;
    }
};

// Answers for the gang spec from the fixture's player record and a single building.
class CGangStoreTestGang final : public CGangSpec {
public:
    // Points at the fixture's own record, so a later SetPlayer changes the answer of
    // IsPlayerGuildPost without further setup. While it is null, no post matches.
    const CHAR_DATA* m_pPlayer = nullptr;
    // The storehouse building of gang 40.
    GuildBuildingEntry m_Store{};
    bool IsPlayerGuildPost(uint32_t post) override { return m_pPlayer && m_pPlayer->nGangPost == post; }
    const GuildBuildingEntry* GetBuilding(uint32_t gangId, uint32_t buildingId) override
    {
        // Any other gang, including gang 0 for a player without one, has no storehouse here.
        return gangId == 40 && buildingId == 12 ? &m_Store : nullptr;
    }
};

// The data tables cut down to the fees for opening pages and one item template.
class CGangStoreTestData final : public CDataTemplate {
public:
    // Keyed by container * 100 + slot, so slot 1 of container 21 is found under 2101. Slots must
    // stay below 100 or two containers would share a key.
    std::map<int32_t, OpenSlotsCost> m_Costs;
    ItemTemplate m_Item{};
    const OpenSlotsCost* GetOpenSlotsCost(int32_t container, int32_t slot) const override
    {
        auto it = m_Costs.find(container * 100 + slot);
        return it == m_Costs.end() ? nullptr : &it->second;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        return id == m_Item.nTemplateId ? &m_Item : nullptr;
    }
};

// A storehouse request: operation, page key, then the 32-bit fields.
struct GangStoreRequest {
    uint32_t op = 0;
    uint32_t key = 0;
    // However many 32-bit values follow the key: none when a page is opened, one for a bank
    // amount, three for a right.
    std::vector<uint32_t> fields;
    // Lets a test compare whole request lists with EXPECT_EQ, which checks number, order and
    // content at once.
    bool operator==(const GangStoreRequest&) const = default;
};

// Loads the two rights dialogs and the storehouse window on the real layouts and points the global
// specs at the fakes. Tests change the fakes, send a notice or press a control, then read the
// labels or the requests sent.
class DlgGangStorageTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        // The log test compares written times, so the zone is fixed to UTC here and the caller's
        // own is kept for TearDown. tzset makes the C library take up the changed variable.
        if (const char* zone = std::getenv("TZ"))
            m_SavedZone = zone;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        WorldWindowTest::SetUp();
        // The layouts are copied into the test bed's HUD folder, where a test can replace one
        // without touching the source file.
        for (const char* layout :
             {"DlgGangStorage.xml", "DlgGangStorage_Stor.xml", "DlgGangStorage_Piece.xml", "DlgGangStorage_Buy.xml",
              "DlgGangStorage_Note.xml", "DlgGangStorage_MoneyRightSet.xml", "DlgGangStorage_ItemRightSet.xml",
              "DlgGangStorage_MoneyRightSet_Item.xml", "DlgGangStorage_ItemRightSet_Item.xml",
              "DlgMoneyInputBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Tables.m_Item.nTemplateId = kGangStoreItemId;
        std::strcpy(m_Tables.m_Item.szName, "Iron Ore");
        // The globals are set before the windows are loaded, so that whatever a window reads while
        // loading comes from the fakes.
        g_pDataTemplate = &m_Tables;
        g_pGangStorageDAO = &m_Store;
        g_pGangSpec = &m_Gang;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own");
        m_Gang.m_pPlayer = &m_Objects.m_Player;
        // Post 1 is the leader. Tests that need an ordinary member switch to post 2 or 3
        // themselves.
        SetPlayer(1, 100);
        m_pBank = LoadWorld<DlgGangBankAuthority>("DlgGangStorage_MoneyRightSet.xml");
        m_pPageRights = LoadWorld<DlgGangStorageAuthority>("DlgGangStorage_ItemRightSet.xml");
        m_pDlg = LoadWorld<DlgGangStorage>("DlgGangStorage.xml");
        ASSERT_NE(m_pBank, nullptr);
        ASSERT_NE(m_pPageRights, nullptr);
        ASSERT_NE(m_pDlg, nullptr);
        // Drops what was sent during loading, so each test begins with an empty record of
        // requests.
        ClearSent();
    }
    void TearDown() override
    {
        CloseKyvBoxes(kScreenWorld);
        ClearPlayerStatus();
        // The fakes are members of the fixture and end with it; the globals are cleared so that no
        // pointer to them is left for the next test.
        g_pGangStorageDAO = nullptr;
        g_pGangSpec = nullptr;
        WorldWindowTest::TearDown();
        // An unset variable is not the same as an empty one, so it is removed again if it was not
        // there at the start.
        if (m_SavedZone)
            ::setenv("TZ", m_SavedZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    void SetPlayer(uint32_t post, uint32_t devotion, uint32_t gang = 40)
    {
        // The devotion has no word in the record: the experience word, where
        // the windows once looked for it, must not count.
        m_Objects.m_Player.nGangId = gang;
        m_Objects.m_Player.nGangPost = post;
        m_Objects.m_Player.nExperience = devotion;
    }
    // The storehouse requests sent (572), oldest first.
    std::vector<GangStoreRequest> StoreRequests() const
    {
        std::vector<GangStoreRequest> out;
        // Other messages to the server, such as the GUI control request sent on closing, pass
        // through the same list and are skipped by their id below.
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The first word is the route's own number, 6, ahead of the message id.
            read.U32();
            if (read.U32() != INLMSG_GANGSTOR_REQ)
                continue;
            GangStoreRequest request;
            request.op = read.U32();
            // The page key takes 16 bits, so the fields after it do not start on a 32-bit boundary
            // and must be read in this order.
            request.key = uint32_t(read.Bits(16));
            while (read.Remaining() >= 32)
                request.fields.push_back(read.U32());
            // Bits left over would mean a field of another width, which the loop above would
            // otherwise drop without a word.
            EXPECT_EQ(read.Remaining(), 0u);
            out.push_back(request);
        }
        return out;
    }
    static CHUDWindow* TopWindowNamed(const char* name)
    {
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        // The search passes its argument as a void pointer, hence the cast; the callback only
        // reads the name.
        return screen->FindTopWindowIf([](CHUDWindow* w, void* n) { return w->GetWindowName() == static_cast<const char*>(n); },
                                       const_cast<char*>(name), true);
    }
    // Presses a button with the money box answered: the wen typed, or
    // cancelled.
    void AnswerMoney(CHUDButton* button, std::optional<std::u16string> wen)
    {
        // The answer has to be queued before the click, because the box opens and is answered
        // while Click is still running. The text is captured by value, so the queued step does not
        // depend on the caller's argument.
        m_pBed->QueueInput([wen] {
            auto* box = dynamic_cast<DlgMoneyInputBox*>(TopWindowNamed("DlgMoneyInputBox"));
            // A failed ASSERT leaves only this queued step, not the test that queued it.
            ASSERT_NE(box, nullptr);
            if (!wen) {
                box->GetCancelButton()->Click();
                return;
            }
            box->GetWenEdit()->SetText(*wen);
            box->GetConfirmButton()->Click();
        });
        button->Click();
    }
    std::u16string Text(const char* key) const { return GetHUDString(key); }
    // Expected texts go through the same formatter and string table as the windows, so the tests
    // check which amount or key is used and not the wording.
    std::u16string Cost(int64_t amount) const { return FormatCost(3, amount, 0); }

    // Empty when the variable was not set before the test.
    std::optional<std::string> m_SavedZone;
    CGangStoreTestDAO m_Store;
    CGangStoreTestGang m_Gang;
    CGangStoreTestData m_Tables;
    DlgGangStorage* m_pDlg = nullptr;
    DlgGangBankAuthority* m_pBank = nullptr;
    DlgGangStorageAuthority* m_pPageRights = nullptr;
};

// Removes one control at a time from a layout and expects the load to fail with a report on the
// console. This covers the nested panel layouts too, since a panel that cannot load must fail the
// whole window.
TEST_F(DlgGangStorageTest, EveryControlAndPanelIsNeeded)
{
    EXPECT_EQ(g_pDlgGangStorage, m_pDlg);
    EXPECT_EQ(g_pPnlGangStorage, m_pDlg->GetStoragePanel());
    // The third column is the text expected on the console: a source file name for single
    // controls, and the shared array message for numbered ones such as the tabs and places.
    const struct {
        const char* layout;
        const char* control;
        const char* file;
    } cases[] = {
        {"DlgGangStorage.xml", "DlgGangStorage_Rad3", "DlgGangStorage.cpp"},
        {"DlgGangStorage.xml", "DlgGangStorageBank_LblQuantum", "DlgGangStorage.cpp"},
        {"DlgGangStorage.xml", "DlgGangStorage_PicMoneyType", "DlgGangStorage.cpp"},
        {"DlgGangStorage_Stor.xml", "DlgGangStorage_Stor_Rad6", "Load Control Failed pWinArray[ndx]"},
        {"DlgGangStorage_Stor.xml", "DlgGangStorage_Stor_Frm", "PnlGangStorage_.cpp"},
        {"DlgGangStorage_Piece.xml", "DlgGangStorage_Slot_Slot34", "Load Control Failed pWinArray[ndx]"},
        {"DlgGangStorage_Piece.xml", "DlgGangStorage_Piece_BtnGetAll", "PnlGangStorageArea.cpp"},
        {"DlgGangStorage_Buy.xml", "DlgGangStorage_Buy_LblTotalPrice", "PnlGangStorageBuy.cpp"},
        {"DlgGangStorage_Note.xml", "DlgGangStorage_Note_Edt1", "PnlGangStorageLog.cpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string original = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Without this, the report of the case before could satisfy the check on the console.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgGangStorage>("DlgGangStorage.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.file));
        // The full layout goes back before the next case; otherwise later loads would fail because
        // of this control and prove nothing about their own.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, original);
    }
    const struct {
        const char* layout;
        const char* control;
        // Chooses the dialog to load. The _Item layouts are the rows inside a dialog, so the load
        // always starts from the dialog's own layout.
        bool bank;
    } rights[] = {{"DlgGangStorage_MoneyRightSet.xml", "DlgGangStorage_MoneyRightSet_Chk5", true},
                  {"DlgGangStorage_MoneyRightSet.xml", "DlgGangStorage_MoneyRightSet_BtnCancel", true},
                  {"DlgGangStorage_MoneyRightSet_Item.xml", "DlgGangStorage_MoneyRightSet_Item_EdtPDWen", true},
                  {"DlgGangStorage_ItemRightSet.xml", "DlgGangStorage_ItemRightSet_Bnk0", false},
                  {"DlgGangStorage_ItemRightSet_Item.xml", "DlgGangStorage_ItemRightSet_Item_EdtPD", false}};
    for (const auto& c : rights) {
        SCOPED_TRACE(c.control);
        const std::string original = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        if (c.bank)
            EXPECT_EQ(LoadWorld<DlgGangBankAuthority>("DlgGangStorage_MoneyRightSet.xml"), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgGangStorageAuthority>("DlgGangStorage_ItemRightSet.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        m_pBed->WriteFile(std::string("HUD/") + c.layout, original);
    }
}

// Follows the window through the server's show notice, a change of tab, the hide notice and the
// two notices that close it.
TEST_F(DlgGangStorageTest, TheServerOpensAndClosesTheWindow)
{
    // This entry holds the level of the building, which the caption must show as 3.
    m_Gang.m_Store.dwValues[5] = 3;
    // A 32-bit flag: 1 opens the window, 0 closes it.
    Notify(INLMSG_GANG_STOR_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    ASSERT_TRUE(m_pDlg->IsVisible());
    // While open, the window holds this player status, and it must be gone again after closing.
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1026});
    // The caption names the level of the storehouse building of the player's
    // gang.
    std::u16string caption;
    FormatW(caption, Text("IDS_DLG_GANGSTORAGE").c_str(), 3);
    ASSERT_NE(m_pDlg->GetCaption(), nullptr);
    EXPECT_EQ(m_pDlg->GetCaption()->GetText(), caption);
    EXPECT_TRUE(m_pDlg->GetRightsButton()->IsEnable());
    EXPECT_TRUE(m_pDlg->GetStoragePanel()->IsVisible());
    EXPECT_TRUE(m_pDlg->IsStorageTabShown());

    // Another tab shows its panel alone.
    m_pDlg->GetTab(2)->SetCheck(1);
    // Brings the panels into line with the ticked tab.
    m_pDlg->ShowTabPanels();
    EXPECT_FALSE(m_pDlg->GetStoragePanel()->IsVisible());
    EXPECT_FALSE(m_pDlg->IsStorageTabShown());

    ClearSent();
    Notify(INLMSG_GANG_STOR_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_TRUE(GetPlayerStatusSet().empty());
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Closing tells the server as well: exactly one request, made of four whole words and one
    // further byte.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_REQUEST_GUICONTROL, 0x8000000, 0}));
    EXPECT_EQ(sent[0].restBits, 8u);

    // A member sees the rights button disabled; logout and leaving close it.
    SetPlayer(3, 100);
    for (uint32_t closing : {uint32_t(INLMSG_S2C_PLAYER_LOGOUT), uint32_t(INLMSG_GANG_LEAVE)}) {
        // Shown again on each pass, because the notice of the pass before has closed it.
        m_pDlg->Show(true);
        EXPECT_FALSE(m_pDlg->GetRightsButton()->IsEnable());
        Notify(closing);
        EXPECT_FALSE(m_pDlg->IsVisible());
    }
}

TEST_F(DlgGangStorageTest, DepositAndWithdrawSendTheAmount)
{
    m_pDlg->Show(true);
    ClearSent();
    // Operation 4 is the deposit and 5 the withdrawal. The bank belongs to no page, so the key is
    // 0. The cancelled third box must leave neither a request nor a prompt.
    AnswerMoney(m_pDlg->GetDepositButton(), u"250");
    AnswerMoney(m_pDlg->GetWithdrawButton(), u"75");
    AnswerMoney(m_pDlg->GetDepositButton(), std::nullopt);
    EXPECT_EQ(StoreRequests(), (std::vector<GangStoreRequest>{{4, 0, {250}}, {5, 0, {75}}}));
    EXPECT_EQ(Prompts(), 0u);

    // Nothing typed: the deposit prompts, the withdrawal says nothing.
    ClearSent();
    AnswerMoney(m_pDlg->GetDepositButton(), u"");
    EXPECT_EQ(Prompts(), 1u);
    AnswerMoney(m_pDlg->GetWithdrawButton(), u"");
    // The prompts are counted over both presses, so a count still at 1 shows that the withdrawal
    // added none.
    EXPECT_EQ(Prompts(), 1u);
    EXPECT_TRUE(StoreRequests().empty());
}

TEST_F(DlgGangStorageTest, TheBalanceShowsAllSixtyFourBits)
{
    // 4294967301, whose low 32 bits are 5; a balance cut to 32 bits would show as 5 wen.
    m_Store.m_nMoney = (uint64_t(1) << 32) + 5;
    Notify(INLMSG_GANGSTOR_OP_RESPONSE_DEPOSIT_MONEY);
    std::u16string expected;
    FormatW(expected, Text("IDS_DLG_GANGSTORAGEBANK_LBLMONEY").c_str(), Cost(int64_t((uint64_t(1) << 32) + 5)));
    EXPECT_EQ(m_pDlg->GetMoneyLabel()->GetCaption(), expected);
    // Makes sure the formatter tells the two amounts apart; if it dropped the upper bits itself,
    // the check above would pass for a truncated balance.
    EXPECT_NE(Cost(5), Cost(int64_t((uint64_t(1) << 32) + 5)));
}

// The quota follows the player's devotion, which the character record does
// not hold (whatever the free words hold): the label shows nothing, for the
// rights of every post.
TEST_F(DlgGangStorageTest, TheWithdrawalQuotaShowsNothingWithoutTheDevotion)
{
    // In turn a right with a devotion and a quota, no right at all, and a right without limit.
    const GANG_STORE_RIGHT rights[] = {{10, 100}, {0, -1}, {0, 0}};
    for (const GANG_STORE_RIGHT& given : rights) {
        SCOPED_TRACE(given.nValueB);
        for (GANG_STORE_RIGHT& right : m_Store.m_Bank)
            right = given;
        // A text that must vanish, which proves that the notice rewrites the label and did not
        // merely find it empty.
        m_pDlg->GetQuotaLabel()->SetCaption(u"old");
        SetPlayer(3, 50);
        Notify(INLMSG_GUILD_STORE_CHAR_MONEY_QUOTA_UPDATE);
        EXPECT_EQ(m_pDlg->GetQuotaLabel()->GetCaption(), u"");
    }
    // Without character data the label stays.
    m_Objects.m_bHasPlayer = false;
    Notify(INLMSG_GANGSTOR_QUOTA_NOTIFY);
    EXPECT_EQ(m_pDlg->GetQuotaLabel()->GetCaption(), u"");
}

// Fills the six rows from the spec, sends them back and then checks answers and a player without
// the leader's post.
TEST_F(DlgGangStorageTest, BankRightsFillAndSendPostByPost)
{
    // Starts with no right for any post, so only the entries set below can tick a row.
    for (GANG_STORE_RIGHT& right : m_Store.m_Bank)
        right = {0, -1};
    m_Store.m_Bank[2] = {100, 123456};
    m_Store.m_Bank[3] = {0, 5000};
    m_Store.m_Bank[4] = {0, 0};
    m_Store.m_Bank[6] = {7, -1};
    Notify(INLMSG_GANGSTOR_HEADER_NOTIFY);
    // Rows 0 to 4 stand for posts 2 to 6 and row 5 for post 0. Post 1, the leader, has no row.
    auto row = [this](int32_t i) { return static_cast<PnlGangBankAuthoritySet*>(m_pBank->GetRow(i)); };
    // Post 2: 12 ding 34 liang 56 wen.
    EXPECT_EQ(m_pBank->GetCheck(0)->GetCheck(), 1);
    EXPECT_TRUE(row(0)->IsEnable());
    EXPECT_EQ(row(0)->GetDevotionEdit()->GetValue(), 100);
    // 123456 wen splits into 12 * 10000 + 34 * 100 + 56.
    EXPECT_EQ(row(0)->GetDingEdit()->GetText(), u"12");
    EXPECT_EQ(row(0)->GetLiangEdit()->GetText(), u"34");
    EXPECT_EQ(row(0)->GetWenEdit()->GetText(), u"56");
    // Post 3: 5000 wen is 50 liang, wen stays 0.
    EXPECT_EQ(row(1)->GetDingEdit()->GetValue(), 0);
    EXPECT_EQ(row(1)->GetLiangEdit()->GetValue(), 50);
    EXPECT_EQ(row(1)->GetWenEdit()->GetValue(), 0);
    // Post 4: (0, 0) is a ticked row without limit; post 6 (7, -1) unticked.
    EXPECT_EQ(m_pBank->GetCheck(2)->GetCheck(), 1);
    EXPECT_EQ(row(2)->GetQuota(), 0);
    EXPECT_EQ(m_pBank->GetCheck(4)->GetCheck(), 0);
    // A quota of -1 decides alone: the devotion of 7 stored beside it neither ticks the row nor
    // shows in its edit.
    EXPECT_FALSE(row(4)->IsEnable());
    EXPECT_EQ(row(4)->GetDevotionEdit()->GetText(), u"");

    // The leader sends six requests in post order; unticked rows as -1/-1.
    m_pBank->Show(true);
    EXPECT_TRUE(m_pBank->GetOkButton()->IsEnable());
    // Post 3 still has its 50 liang in the edits; the request must follow the tick and send no
    // right.
    m_pBank->GetCheck(1)->SetCheck(0);
    m_pBank->GetOkButton()->Click();
    EXPECT_FALSE(m_pBank->IsVisible());
    // The fields are read back as unsigned words, where -1 appears as 0xFFFFFFFF.
    const uint32_t none = uint32_t(-1);
    EXPECT_EQ(StoreRequests(), (std::vector<GangStoreRequest>{{2, 0, {2, 100, 123456}},
                                                             {2, 0, {3, none, none}},
                                                             {2, 0, {4, 0, 0}},
                                                             {2, 0, {5, none, none}},
                                                             {2, 0, {6, none, none}},
                                                             {2, 0, {0, none, none}}}));

    // A failed answer leaves the rows; a member cannot tick or send.
    m_pBank->GetCheck(1)->SetCheck(1);
    Notify(INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE, [](IMessageWriter& w) { w.WriteBits(0, 8); });
    EXPECT_EQ(m_pBank->GetCheck(1)->GetCheck(), 1);
    // The first byte is the result, 1 for success. The spec still holds 5000 for post 3, so
    // filling the row again also gives a ticked row with 50 liang.
    Notify(INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE, [](IMessageWriter& w) { w.WriteBits(1, 8); });
    EXPECT_EQ(m_pBank->GetCheck(1)->GetCheck(), 1);
    EXPECT_EQ(row(1)->GetLiangEdit()->GetValue(), 50);
    SetPlayer(2, 100);
    // SetPlayer changes only the record; this notice makes the dialog look at the post again.
    Notify(INLMSG_CHAR_DATA_UPDATE + 33);
    EXPECT_FALSE(m_pBank->GetOkButton()->IsEnable());
    EXPECT_FALSE(m_pBank->GetCheck(0)->IsEnable());
}

// The dialog edits the rights of one page and must ignore answers that name another.
TEST_F(DlgGangStorageTest, PageRightsFollowTheirPageOnly)
{
    const uint16_t key = gang_storage::PageKey(2, 1);
    GANG_STORE_AREA_HEADER& header = m_Store.Header(key);
    for (GANG_STORE_RIGHT& right : header.stRights)
        right = {0, -1};
    header.stRights[0] = {3, 4};
    // The page is chosen before the dialog is shown, so that the rows have rights to fill from.
    m_pPageRights->SetPage(key);
    m_pPageRights->Show(true);
    auto row = [this](int32_t i) { return static_cast<PnlGangStorageAuthoritySet*>(m_pPageRights->GetRow(i)); };
    // Row 5 is post 0, as in the bank dialog, which is why stRights[0] appears here.
    EXPECT_EQ(m_pPageRights->GetCheck(5)->GetCheck(), 1);
    EXPECT_EQ(row(5)->GetQuotaEdit()->GetValue(), 4);
    EXPECT_EQ(m_pPageRights->GetCheck(0)->GetCheck(), 0);

    // The new right lies in the spec from here on, but row 0 must stay unticked until an answer
    // names this page.
    header.stRights[2] = {9, 9};
    Notify(INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(1, 8);
        // Area 1, left page: a successful answer, but for a page the dialog does not show.
        w.WriteBits(0x0100, 16);
    });
    EXPECT_EQ(m_pPageRights->GetCheck(0)->GetCheck(), 0);
    Notify(INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(1, 8);
        w.WriteBits(key, 16);
    });
    EXPECT_EQ(m_pPageRights->GetCheck(0)->GetCheck(), 1);
    EXPECT_EQ(row(0)->GetDevotionEdit()->GetValue(), 9);

    ClearSent();
    m_pPageRights->GetOkButton()->Click();
    const std::vector<GangStoreRequest> sent = StoreRequests();
    ASSERT_EQ(sent.size(), 6u);
    // Operation 3 carries the page key, then post, devotion and quota. The requests run in row
    // order, so post 2 goes first and post 0 last.
    EXPECT_EQ(sent[0], (GangStoreRequest{3, key, {2, 9, 9}}));
    EXPECT_EQ(sent[5], (GangStoreRequest{3, key, {0, 3, 4}}));
}

// Covers buying pages, loading an area, the count of free places, the selection and the two ways
// an item goes from the bag into the storehouse.
TEST_F(DlgGangStorageTest, TheStorageTabOpensCountsAndSelects)
{
    m_Store.m_nMask = 1; // area 0 usable, no page open
    m_Store.OpenPage(1, 0);
    // The only fee row. It serves the right page of area 0, so the left page cannot be bought.
    m_Tables.m_Costs[21 * 100 + 1] = OpenSlotsCost{21, 1, 20000, 3};
    m_pDlg->Show(true);
    PnlGangStorage_* stor = m_pDlg->GetStoragePanel();
    EXPECT_TRUE(stor->GetTab(0)->IsEnable());
    EXPECT_TRUE(stor->GetTab(1)->IsEnable());
    EXPECT_FALSE(stor->GetTab(2)->IsEnable());
    EXPECT_TRUE(stor->GetOpenButton(0)->IsVisible());
    EXPECT_TRUE(stor->GetOpenButton(1)->IsEnable());
    // Both pages closed: nothing to ask for, no place free, capacity 0.
    EXPECT_EQ(stor->GetCountLabel()->GetCaption(), gang_storage::FormatKey("IDS_DLG_GANGSTORAGE_STOR_LBLCOUNT", 0, 0));
    EXPECT_EQ(stor->FindDepositSlot(), nullptr);

    // Opening without a fee row does nothing; with one the box asks first.
    ClearSent();
    stor->OpenPage(0);
    // Queued after the first call, since only the second one, which finds a fee, opens a box to be
    // answered.
    m_pBed->QueueInput([] {
        auto* box = dynamic_cast<CHUDMessageBox*>(TopWindowNamed("DlgMessageBox"));
        ASSERT_NE(box, nullptr);
        box->GetYesOkButton()->Click();
    });
    stor->OpenPage(1);
    // Opening is operation 1 with the page key and no further fields; the first call left nothing.
    EXPECT_EQ(StoreRequests(), (std::vector<GangStoreRequest>{{1, 0x0001, {}}}));

    // Area 1 has its left page open: both pages ask for their items.
    ClearSent();
    stor->GetTab(1)->SetCheck(1);
    stor->SelectArea();
    // The closed right page is asked for as well, because neither page has an item list yet.
    EXPECT_EQ(StoreRequests(), (std::vector<GangStoreRequest>{{8, 0x0100, {}}, {8, 0x0101, {}}}));
    // The items arrive only after the request, as they would from a server; the notice below makes
    // the page read them.
    m_Store.AddItem(0x0100, 0);
    m_Store.AddItem(0x0100, 3);
    Notify(INLMSG_GANGSTOR_AREA_INIT, [](IMessageWriter& w) { w.WriteBits(0x0100, 16); });
    // A page has 35 places, two of them taken. The closed right page adds nothing to either
    // number.
    EXPECT_EQ(stor->GetCountLabel()->GetCaption(), gang_storage::FormatKey("IDS_DLG_GANGSTORAGE_STOR_LBLCOUNT", 33, 35));
    PnlGangStorageArea* left = stor->GetPage(0);
    PnlGangStorageArea* right = stor->GetPage(1);
    EXPECT_TRUE(left->IsEnable());
    EXPECT_FALSE(right->IsEnable());
    EXPECT_NE(left->GetPlace(3)->GetObject(), nullptr);
    EXPECT_EQ(GetSlotContainer(left->GetPlace(3)), 21u);
    EXPECT_FALSE(stor->GetOpenButton(0)->IsVisible());

    // One selection across both pages; clicking it again drops it.
    left->OnPlaceClick(5);
    EXPECT_EQ(left->GetSelected(), 5);
    // A selected free place is the target of a deposit.
    EXPECT_EQ(stor->FindDepositSlot(), left->GetPlace(5));
    left->OnPlaceClick(5);
    EXPECT_EQ(left->GetSelected(), -1);
    // Without a selection the first free place is used: 0 and 3 are taken, so the search gives 1.
    EXPECT_EQ(stor->FindDepositSlot(), left->GetPlace(1));
    // The right page is closed, yet its places can still be selected.
    right->OnPlaceClick(20);
    EXPECT_EQ(right->GetSelected(), 20);
    EXPECT_TRUE(right->GetPlace(20)->IsSelected());
    left->OnPlaceClick(2);
    EXPECT_EQ(right->GetSelected(), -1);
    EXPECT_FALSE(right->GetPlace(20)->IsSelected());

    // The package's item 17 dropped on a place of the right page:
    // operation 6 with side 1; right-clicked, it goes to the selected place.
    struct CBag final : CItemDAO {
        // Twenty places, so that index 17, which is also the item's slot number, exists.
        std::vector<ITEM_INSTANCE> m_Bag = std::vector<ITEM_INSTANCE>(20);
        const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
        {
            // The function returns a reference, so the empty list has to outlive the call.
            static const std::vector<ITEM_INSTANCE> kNone;
            return container == 2 ? m_Bag : kNone;
        }
    } items;
    items.m_Bag[17].nTemplateId = kGangStoreItemId;
    items.m_Bag[17].nStackCount = 1;
    items.m_Bag[17].bySlot = 17;
    items.m_Bag[17].byContainer = 2;
    g_pItemDAO = &items;
    ClearSent();
    CHUDSlot bag(nullptr, -1, HUD_RECT());
    SetSlotPlace(&bag, 2, 17);
    bag.SetObject(CreateItemSlotObject(&items.m_Bag[17], 1));
    // Ties the drop event of this loose slot to the bag's own handler, which then turns the drag
    // into a request.
    bag.AddEventHandler(this, 2, [](CHUDMessage* m) { OnBagSlotDrop(static_cast<CHUDDragMessage*>(m)); });
    CSlotDragData payload;
    CHUDDragMessage drag(&bag, &payload);
    drag.Drop(right->GetPlace(9));
    // The place is not given here: it comes from the selection made above, place 2 of the left
    // page, hence key 0x0100 in the second request.
    OnBagSlotAction(&bag, false);
    EXPECT_EQ(StoreRequests(), (std::vector<GangStoreRequest>{{6, 0x0101, {17, 9}}, {6, 0x0100, {17, 2}}}));
    // The slot's object was made from an item in the local bag, and the global points to the local
    // spec, so both are released before the test ends.
    bag.SetObject(nullptr);
    g_pItemDAO = nullptr;
}

// Checks the single take by right-click and the take-all chain, which sends one request and waits
// for its answer before the next.
TEST_F(DlgGangStorageTest, PagesTakeOneOrAllItems)
{
    // Static, so the lambdas below can use it without capturing it.
    static constexpr uint16_t key = 0x0000;
    m_Store.OpenPage(0, 0);
    GANG_STORE_AREA_HEADER& header = m_Store.Header(key);
    for (GANG_STORE_RIGHT& right : header.stRights)
        right = {0, 2};
    for (uint8_t position : {4, 7, 9})
        m_Store.AddItem(key, position);
    m_pDlg->Show(true);
    PnlGangStorageArea* page = m_pDlg->GetStoragePanel()->GetPage(0);
    // The leader may always take, whatever his devotion.
    EXPECT_TRUE(page->GetTakeAllButton()->IsEnable());

    // A right-click on an empty place sends nothing.
    ClearSent();
    page->GetPlace(0)->RaiseEvent(1017, [page] { return CHUDMessage(1017, page->GetPlace(0), 0); });
    // Event 1017 is the right-click, raised by hand with the place as its sender. The request is
    // operation 7 with the position first.
    page->GetPlace(7)->RaiseEvent(1017, [page] { return CHUDMessage(1017, page->GetPlace(7), 0); });
    EXPECT_EQ(StoreRequests(), (std::vector<GangStoreRequest>{{7, key, {7, 0}}}));

    // Take-all: each take after the success of the one before.
    ClearSent();
    page->GetTakeAllButton()->Click();
    // The server's answer to the last take, as the spec hands it on: the
    // notice first, then the item leaves the page.
    auto answer = [this](uint8_t result) {
        // Reads the position from the last request, so each answer fits whatever the chain has
        // just asked for.
        std::vector<GANG_STORE_ITEM>& items = m_Store.m_Items[key];
        const std::vector<GangStoreRequest> sent = StoreRequests();
        const uint32_t position = sent.empty() || sent.back().fields.empty() ? 0 : sent.back().fields[0];
        // During this notice the taken item is still in the spec's list. The chain must therefore
        // not pick it again, or place 4 would be asked for twice.
        Notify(INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM, [position, result](IMessageWriter& w) {
            w.WriteBits(key, 16);
            w.WriteBits(position, 32);
            w.WriteBits(result, 8);
        });
        if (result == 1)
            std::erase_if(items, [position](const GANG_STORE_ITEM& item) { return item.stItem.bySlot == position; });
    };
    // The three answers take places 4, 7 and 9. After the third nothing is left, and the chain
    // must end by itself.
    answer(1);
    answer(1);
    answer(1);
    EXPECT_EQ(StoreRequests(),
              (std::vector<GangStoreRequest>{{7, key, {4, 0}}, {7, key, {7, 0}}, {7, key, {9, 0}}}));
    // -1 means that no take-all is running.
    EXPECT_EQ(page->GetTakeAllKey(), -1);
    // The item on place 9 leaves the list after the last notice, so the page has to empty the
    // place on the answer itself and not by reading the list again.
    for (int32_t place : {4, 7, 9})
        EXPECT_EQ(page->GetPlace(place)->GetObject(), nullptr) << place;

    // A failed take stops the chain.
    for (uint8_t position : {1, 2})
        m_Store.AddItem(key, position);
    ClearSent();
    page->GetTakeAllButton()->Click();
    // Result 0 leaves both items in the list, so a second request would be possible; the count of
    // 1 shows that none was sent.
    answer(0);
    EXPECT_EQ(page->GetTakeAllKey(), -1);
    EXPECT_EQ(StoreRequests().size(), 1u);
}

// Checks the title, tips and buttons of a page for the leader, for a member and for a player
// without a gang.
TEST_F(DlgGangStorageTest, PageTextsFollowRightsAndTitles)
{
    const uint16_t key = 0x0000;
    m_Store.OpenPage(0, 0);
    GANG_STORE_AREA_HEADER& header = m_Store.Header(key);
    for (GANG_STORE_RIGHT& right : header.stRights)
        right = {0, -1};
    // The leader's own row asks for a devotion of 500, far above the 100 given to SetPlayer, and
    // still must not stop him.
    header.stRights[1] = {500, 5};
    header.stRights[3] = {10, 5};
    m_Store.m_Taken[key] = 7;
    // Creates an empty item list, so the page counts as loaded and has no items.
    m_Store.m_Items[key];
    m_pDlg->Show(true);
    PnlGangStorageArea* page = m_pDlg->GetStoragePanel()->GetPage(0);
    // The leader may take whatever his row asks; the tips follow the
    // devotion, which the record does not hold: no tip.
    EXPECT_TRUE(page->GetTakeAllButton()->IsEnable());
    EXPECT_TRUE(page->GetRenameButton()->IsVisible());
    EXPECT_EQ(page->GetTipsLabel()->GetCaption(), u"");
    // A page without a title of its own falls back to a numbered text; a closed page shows the
    // fixed text checked below.
    EXPECT_EQ(page->GetTitleLabel()->GetCaption(), gang_storage::FormatKey("IDS_DLG_GANGSTORAGE_STOR_AREA_TITLE", 0));
    EXPECT_EQ(m_pDlg->GetStoragePanel()->GetPage(1)->GetTitleLabel()->GetCaption(),
              Text("IDS_DLG_GANGSTORAGE_STOR_DOESNOT_OPEN"));

    SetPlayer(3, 20);
    // Sends the update notice that belongs to the post field, found from the field's offset in the
    // record.
    Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost)));
    EXPECT_FALSE(page->GetTakeAllButton()->IsEnable());
    EXPECT_FALSE(page->GetRenameButton()->IsVisible());
    EXPECT_EQ(page->GetTipsLabel()->GetCaption(), u"");
    // Outside a gang nobody takes, a leader's post notwithstanding.
    SetPlayer(1, 100, 0);
    Notify(CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost)));
    EXPECT_FALSE(page->GetTakeAllButton()->IsEnable());
    EXPECT_EQ(page->GetTipsLabel()->GetCaption(), u"");

    // Titles are stored as UTF-8; these three bytes are U+77FF, and the label must show them as
    // one character.
    std::strcpy(header.szTitle, "Ore \xE7\x9F\xBF");
    Notify(INLMSG_GANGSTOR_OP_RESPONSE_TITLE_UP, [](IMessageWriter& w) { w.WriteBits(0x0000, 16); });
    EXPECT_EQ(page->GetTitleLabel()->GetCaption(), u"Ore \u77FF");
}

TEST_F(DlgGangStorageTest, TitlesGoOutInUtf8CutOnACharacter)
{
    EXPECT_EQ(gang_storage::TitleBytes(u"Herbs"), "Herbs");
    // Twelve three-byte characters: 36 bytes, cut to eleven whole ones.
    const std::u16string wide(12, u'\u77FF');
    // A cut in the middle of a character would leave broken UTF-8, so the twelfth character goes
    // as a whole: 11 * 3 = 33 bytes.
    const std::string cut = gang_storage::TitleBytes(wide);
    EXPECT_EQ(cut.size(), 33u);
    EXPECT_EQ(cut.substr(0, 3), "\xE7\x9F\xBF");

    m_Store.OpenPage(0, 1);
    // Creates the page's header with an empty title.
    m_Store.Header(0x0001);
    m_pDlg->Show(true);
    PnlGangStorageArea* page = m_pDlg->GetStoragePanel()->GetPage(1);
    ClearSent();
    m_pBed->QueueInput([] {
        auto* box = dynamic_cast<CHUDInputBox*>(TopWindowNamed("DlgInputBox"));
        ASSERT_NE(box, nullptr);
        box->GetActiveEdit()->SetText(u"\u77FFOre");
        // Enabled by hand, so the click does not depend on the box reacting to a text set from
        // code.
        box->GetOKButton()->Enable(true);
        box->GetOKButton()->Click();
    });
    page->GetRenameButton()->Click();
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_GANGSTOR_REQ_SET_AREA_TITLE));
    EXPECT_EQ(read.Bits(16), 0x0001u);
    // A hex escape runs on over every hex digit that follows, and it ends here only because O is
    // not one. A title going on with a letter from A to F would need the literal split.
    const std::string expected = "\xE7\x9F\xBFOre";
    // Plain char may be signed, so each byte is compared as uint8_t; otherwise 0xE7 could turn
    // negative.
    for (char byte : expected)
        EXPECT_EQ(read.Bits(8), uint8_t(byte));
    // The title ends with a zero byte.
    EXPECT_EQ(read.Bits(8), 0u);
}

// Feeds one mixed list of records and checks that each log writes its own kinds, in the order of
// the records.
TEST_F(DlgGangStorageTest, LogsWriteOneLinePerRecord)
{
    auto record = [](uint32_t time, uint8_t kind, uint32_t post, uint32_t item, uint32_t count, uint64_t money) {
        GANG_STORE_OP_RECORD r{};
        r.nTime = time;
        std::strcpy(r.szName, "Lin");
        r.byKind = kind;
        r.nPost = post;
        r.nTemplateId = item;
        r.nCount = count;
        r.nMoney = money;
        return r;
    };
    // 2023-11-17 08:05:09 UTC.
    const uint32_t when = 1700208309;
    // Kinds 7 and 6 belong to the item log and kind 4 to the money log. Kinds 1 and 2 are in the
    // two groups but must write no line. Post 18 and item 9999 are unknown and must give empty
    // texts.
    m_Store.m_Records = {record(when, 7, 3, kGangStoreItemId, 2, 0), record(when, 1, 1, 0, 0, 0),
                         record(when, 6, 18, 9999, 4, 0), record(when, 4, 1, 0, 0, 123456),
                         record(when, 2, 1, 0, 0, 0)};
    Notify(INLMSG_GANGSTOR_RECORD_NOTIFY);
    auto line = [this](const char* key, const std::u16string& post, const std::u16string& what, int32_t count) {
        std::u16string text;
        // The time is written without leading zeros, so 08:05:09 becomes 8:5:9.
        FormatW(text, Text(key).c_str(), std::u16string(u"2023-11-17 8:5:9"), std::u16string(u"Lin"), post, what,
                count);
        return text;
    };
    std::u16string money;
    // The money line takes the formatted amount where the item lines have a name and a count.
    FormatW(money, Text("IDS_DLG_GANGSTORAGE_LOG_DEPOSITMONEY_FMT").c_str(), std::u16string(u"2023-11-17 8:5:9"),
            std::u16string(u"Lin"), GetHUDString("IDS_GANG_TITLE_1"), Cost(123456));
    EXPECT_EQ(m_pDlg->GetItemLogPanel()->GetTextBox()->GetText(),
              line("IDS_DLG_GANGSTORAGE_LOG_TAKEITEM_FMT", GetHUDString("IDS_GANG_TITLE_3"), u"Iron Ore", 2) +
                  line("IDS_DLG_GANGSTORAGE_LOG_DEPOSITITEM_FMT", u"", u"", 4));
    EXPECT_EQ(m_pDlg->GetMoneyLogPanel()->GetTextBox()->GetText(), money);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pDlg->GetItemLogPanel()->GetTextBox()->GetText(), u"");
}

// Checks that removing the storehouse window also takes the handlers of its panels off the bus.
TEST_F(DlgGangStorageTest, DestroyedWindowsLeaveTheBus)
{
    Datalayer* bus = Datalayer::GetInstance();
    Notify(INLMSG_GANGSTOR_HEADER_NOTIFY);
    const size_t before = bus->GetHandlerCount(INLMSG_GANGSTOR_HEADER_NOTIFY);
    EXPECT_EQ(before, 5u); // the window, the storage tab, two pages and the bank rights
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pDlg, true);
    // The window no longer exists, so the fixture's pointer must not be used again.
    m_pDlg = nullptr;
    // Sent once more after the removal, so a handler left behind would be called on a destroyed
    // window.
    Notify(INLMSG_GANGSTOR_HEADER_NOTIFY);
    // The one that remains is the bank rights dialog, a window of its own that is still loaded.
    EXPECT_EQ(bus->GetHandlerCount(INLMSG_GANGSTOR_HEADER_NOTIFY), 1u);
    EXPECT_EQ(bus->GetHandlerCount(INLMSG_GANG_STOR_SHOW), 0u);
    EXPECT_EQ(g_pDlgGangStorage, nullptr);
    EXPECT_EQ(g_pPnlGangStorage, nullptr);
}

} // namespace
