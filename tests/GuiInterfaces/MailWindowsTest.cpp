// The post: the mail box and its caption, the inbox pages and the chained
// deletes, the viewer's detail, attachments and payment, and the outbox's
// send request and contact list, built from their layouts on the window
// test bed over a fake mail spec, requests read back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "../net/CatalogueTestSupport.h"

#include "BagItemActions.h"
#include "CurrencyManageSpec.h"
#include "TalismanTestWords.h"
#include "DAOMail.h"
#include "DataTemplate.h"
#include "DlgMailBox.h"
#include "DlgMailViewer.h"
#include "GuiTextFormats.h"
#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDMultilineEditBox.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "HUDTimerLabel.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "LoginMessagesByHand.h"
#include "LoginProfiles.h"
#include "HttpFixtureServer.h" // before the socket layer's macros
#include "MessageQueue.h"
#include "NetSession.h"
#include "MiscSpec.h"
#include "PnlMailList.h"
#include "PnlMailSend.h"
#include "SlotObject.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"
#include "UserProfile.h"
#include "WorldWindowTestSupport.h"

namespace {

// The fixture gives these two ids templates named Herb and Sword and fills the bag with them by
// turns, herbs in the even slots and swords in the odd ones.
constexpr uint32_t kMailTestHerb = 6001;
constexpr uint32_t kMailTestSword = 6002;

// The mails in the order the spec hands them out.
class CMailTestSpec final : public CDAOMail {
public:
    // Held by pointer so that the entries handed out to the windows stay where they are while the
    // vector grows. Remove ends the life of its entry.
    std::vector<std::unique_ptr<CMailEntry>> m_Mails;
    std::unique_ptr<MAIL_DETAIL> m_Detail;

    // Kind 1 lands in the system inbox; kinds 0 and 2 count as player mails, 2 being a returned
    // one. Nothing is announced to the windows: a test sends the list notification itself. Ids are
    // not checked for duplicates, and GetMail finds the first.
    CMailEntry& Add(const std::string& id, uint32_t kind = 0, uint32_t state = 0, const std::string& title = "title",
                    const std::string& sender = "Ann")
    {
        MAIL_ENTRY entry;
        entry.strMailId = id;
        entry.strSender = sender;
        entry.strTitle = title;
        entry.nRemainingSeconds = 7200;
        entry.nKind = kind;
        entry.nState = state;
        m_Mails.push_back(std::make_unique<CMailEntry>(entry));
        return *m_Mails.back();
    }
    void Remove(const std::string& id)
    {
        for (auto it = m_Mails.begin(); it != m_Mails.end(); ++it)
            if ((*it)->strMailId == id) {
                // The erase invalidates the iterator, so the loop must end here.
                m_Mails.erase(it);
                return;
            }
    }
    // Filter 1 selects the system mails and any other value the player mails. The result is capped
    // at kMaxCollected while the two counts below are not, so 41 mails of a kind are counted as 41
    // but handed out as 40.
    std::vector<CMailEntry*> CollectMails(uint32_t filter) override
    {
        std::vector<CMailEntry*> mails;
        for (auto& mail : m_Mails)
            if ((mail->nKind == kKindSystem) == (filter == 1) && mails.size() < kMaxCollected)
                mails.push_back(mail.get());
        return mails;
    }
    uint32_t CountPlayerMails() override { return Count(false); }
    uint32_t CountSystemMails() override { return Count(true); }
    CMailEntry* GetMail(const char* mailId) override
    {
        for (auto& mail : m_Mails)
            if (mail->strMailId == mailId)
                return mail.get();
        return nullptr;
    }
    // The details of the tests that set them, or those the spec itself
    // keeps from the server's messages.
    const MAIL_DETAIL* GetCurrentMail() override { return m_bServerDetails ? CDAOMail::GetCurrentMail() : m_Detail.get(); }
    // Off, the viewer gets whatever Detail() last stored; on, it gets what the base class has
    // built from packets. Only the test that feeds packets through the dispatcher turns it on.
    bool m_bServerDetails = false;

private:
    uint32_t Count(bool system) const
    {
        uint32_t count = 0;
        for (const auto& mail : m_Mails)
            count += (mail->nKind == kKindSystem) == system ? 1 : 0;
        return count;
    }
};

class CMailTestData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Empty at first; the talisman test adds the one template it needs.
    std::map<uint32_t, TrumpTemplate> m_Trumps;
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        auto it = m_Trumps.find(id);
        return it == m_Trumps.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, const char* name)
    {
        ItemTemplate& item = m_Items[id];
        // The record is zeroed before its fields are set, which also leaves szName ending in NUL
        // when the name is cut.
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.nItemType = 2;
        std::strncpy(item.szName, name, sizeof(item.szName) - 1);
    }
};

class CMailTestTrumps final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_Mail;
    const TrumpDetail* GetTrumpDetail(const char* key) override
    {
        // A std::string must not be built from a null pointer, so a null key is replaced before
        // the lookup.
        auto it = m_Mail.find(key ? key : "");
        return it == m_Mail.end() ? nullptr : &it->second;
    }
};

// Twelve slots in container 2; any other container is empty. Tests change m_Bag directly, and as
// it is returned by reference the windows see the change at once.
class CMailTestBag final : public CItemDAO {
public:
    std::vector<ITEM_INSTANCE> m_Bag = std::vector<ITEM_INSTANCE>(12);
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        static const std::vector<ITEM_INSTANCE> kNone;
        return container == 2 ? m_Bag : kNone;
    }
};

class CMailTestMoney final : public CCurrencyManageSpec {
public:
    // Starts at zero money, so a test that wants to give some has to set nSilver first.
    CharCurrencyBlock m_Block{};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

class CMailTestGlobals final : public CMiscSpec {
public:
    std::map<uint8_t, uint32_t> m_Vars;
    bool GetGlobalVar(uint8_t key, uint32_t& value) override
    {
        auto it = m_Vars.find(key);
        // An unset key leaves the caller's value untouched and answers false.
        if (it == m_Vars.end())
            return false;
        value = it->second;
        return true;
    }
};

// Little-endian words and NUL-ended texts, as the request carries them.
struct MailTestBytes {
    std::vector<uint8_t> bytes;
    MailTestBytes& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // The lowest byte goes first: u32(6) appends 06 00 00 00. Each method returns the builder, so
    // that a request can be written as one chain in wire order.
    MailTestBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    MailTestBytes& u64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // The NUL is appended even to an empty text, which thus takes one byte.
    MailTestBytes& str(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
};

class MailWindowsTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it makes the bed that the next lines write to. The
        // spec pointers are set after it, so this fixture's fakes are the ones in force.
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgMail.xml", "DlgMail_Inbox.xml", "DlgMail_Outbox.xml", "DlgMail_Open.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The mail and talisman pointers are saved and put back at the end, while the other four
        // are simply cleared.
        m_pOldMail = g_pDaoMail;
        g_pDaoMail = &m_Mail;
        m_Data.Add(kMailTestHerb, "Herb");
        m_Data.Add(kMailTestSword, "Sword");
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Bag;
        g_pCurrencyManageSpec = &m_Money;
        g_pMiscSpec = &m_Globals;
        m_pOldTrumps = g_pTrumpSpec;
        g_pTrumpSpec = &m_Trumps;
        // Stack sizes follow the slot, so that requests can be told apart: slot 4 holds 5 herbs,
        // slot 7 holds 8 swords and slot 9 holds 10 swords.
        for (uint8_t slot = 0; slot < 12; ++slot) {
            ITEM_INSTANCE& item = m_Bag.m_Bag[slot];
            item.nTemplateId = slot % 2 ? kMailTestSword : kMailTestHerb;
            item.nStackCount = 1u + slot;
            item.byContainer = 2;
            item.bySlot = slot;
        }
    }
    void TearDown() override
    {
        // The windows go while the specs and the screen are still there. A test that removes a
        // window itself must set its member to null, or it would be removed a second time here.
        for (CHUDWindow* window : {static_cast<CHUDWindow*>(m_pViewer), static_cast<CHUDWindow*>(m_pBox)})
            if (window)
                GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(window, true);
        // The account profile goes back to an unloaded one.
        g_ProfileAccount.~UserProfile();
        new (&g_ProfileAccount) UserProfile();
        g_pTrumpSpec = m_pOldTrumps;
        g_pMiscSpec = nullptr;
        g_pCurrencyManageSpec = nullptr;
        g_pItemDAO = nullptr;
        g_pDataTemplate = nullptr;
        g_pDaoMail = m_pOldMail;
        // Last, as the lines above still need the window manager and the screen.
        WorldWindowTest::TearDown();
    }

    void LoadPost()
    {
        m_pBox = LoadWorld<DlgMailBox>("DlgMail.xml");
        ASSERT_NE(m_pBox, nullptr);
        m_pViewer = LoadWorld<DlgMailViewer>("DlgMail_Open.xml");
        ASSERT_NE(m_pViewer, nullptr);
    }
    // Plays the server's answer to a mail operation, its fields in the order the windows read
    // them. A result of 1 is a success and 0 a failure, except for taken items, where the result
    // is a set of slot bits: 12 is 4 + 8, slots 2 and 3.
    void Answer(uint32_t operation, uint32_t result, const std::string& id)
    {
        Notify(INLMSG_S2O_MAIL_OPERATE_RESPONSE, [&](IMessageWriter& w) {
            w.WriteBits(operation, 32);
            w.WriteBits(result, 32);
            w.WriteString(id.c_str());
        });
    }
    // The whole bytes of each request sent since the last ClearSent.
    std::vector<std::vector<uint8_t>> SentBytes() const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The head is included, so these bytes compare directly with Operate(), which also
            // begins with the group and the event id.
            sent.push_back(read.Bytes(m.m_SizeBits / 8));
        }
        return sent;
    }
    // Builds the expected request: four words and the mail id. Operate(2, 0, "a") is 16 bytes
    // followed by 'a' and NUL, 18 in all.
    static std::vector<uint8_t> Operate(uint32_t operation, uint32_t parameter, const std::string& id)
    {
        return MailTestBytes().u32(6).u32(INLMSG_C2S_MAIL_OPERATE).u32(operation).u32(parameter).str(id).bytes;
    }
    // A detail as the mail spec keeps it: by default the answer to the read
    // of the mail shown.
    void Detail(uint8_t payKind, uint32_t amount, std::vector<uint8_t> slots, const std::string& body = "body",
                const char* mailId = nullptr)
    {
        auto detail = std::make_unique<MAIL_DETAIL>();
        // Without an explicit id the detail belongs to the mail the viewer shows, so a mail must
        // be opened first. Passing another id plays a late answer to an earlier read.
        detail->strMailId = mailId ? mailId : m_pViewer->GetMailId();
        detail->strBody = body;
        detail->byPayKind = payKind;
        detail->nPayAmount = amount;
        for (uint8_t slot : slots) {
            ITEM_INSTANCE item{};
            item.nTemplateId = kMailTestHerb;
            item.nStackCount = 1;
            item.bySlot = slot;
            // The key follows from the slot, "key1" for slot 1. The talisman test uses that to
            // give a talisman record to one attachment and not to the other.
            const std::string key = "key" + std::to_string(slot);
            std::strncpy(item.szGuid, key.c_str(), sizeof(item.szGuid) - 1);
            detail->vItems.push_back(item);
        }
        // The detail is stored before the notification, which carries no fields of its own: the
        // viewer fetches the content from GetCurrentMail.
        m_Mail.m_Detail = std::move(detail);
        Notify(INLMSG_S2O_MAIL_DETAIL_RESPONSE);
    }
    std::u16string Caption(CHUDDialog* dialog) const
    {
        return dialog->GetCaption() ? dialog->GetCaption()->GetText() : std::u16string();
    }
    // The slot stands for one in the bag window, placed at container 2 and the given index. The
    // fixture owns it until the test ends, so the outbox may keep pointing at it.
    CHUDSlot* BagSlot(int32_t index)
    {
        m_BagSlots.push_back(std::make_unique<CHUDSlot>(nullptr, -1, HUD_RECT()));
        SetSlotPlace(m_BagSlots.back().get(), 2, index);
        return m_BagSlots.back().get();
    }

    CMailTestSpec m_Mail;
    CDAOMail* m_pOldMail = nullptr;
    CMailTestData m_Data;
    CMailTestBag m_Bag;
    CMailTestMoney m_Money;
    CMailTestGlobals m_Globals;
    CMailTestTrumps m_Trumps;
    CTrumpSpec* m_pOldTrumps = nullptr;
    DlgMailBox* m_pBox = nullptr;
    DlgMailViewer* m_pViewer = nullptr;
    std::vector<std::unique_ptr<CHUDSlot>> m_BagSlots;
};

TEST_F(MailWindowsTest, BuildsFromItsLayoutsAndAMissingControlFailsIt)
{
    LoadPost();
    EXPECT_EQ(g_pDlgMailBox, m_pBox);
    EXPECT_EQ(g_pDlgMailViewer, m_pViewer);
    ASSERT_NE(m_pBox->GetPlayerInbox(), nullptr);
    ASSERT_NE(m_pBox->GetSystemInbox(), nullptr);
    ASSERT_NE(m_pBox->GetOutbox(), nullptr);
    EXPECT_EQ(m_pBox->GetPlayerInbox()->GetListKind(), PnlMailList::kKindPlayer);
    EXPECT_EQ(m_pBox->GetSystemInbox()->GetListKind(), PnlMailList::kKindSystem);
    EXPECT_EQ(g_pPnlMailSend, m_pBox->GetOutbox());
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pBox, true);
    // The window is gone, and TearDown must not remove it again.
    m_pBox = nullptr;
    EXPECT_EQ(g_pDlgMailBox, nullptr);
    EXPECT_EQ(g_pPnlMailSend, nullptr);

    // One control is taken out per case. 'source' is a name the console must mention beside the
    // failure, and 'viewer' chooses the window that uses the layout.
    struct Case {
        const char* layout;
        const char* control;
        const char* source;
        bool viewer;
    } cases[] = {{"DlgMail.xml", "DlgMail_RadOutbox", "DlgMailBox", false},
                 {"DlgMail_Inbox.xml", "DlgMail_Inbox_LblTime_05", "utlCommon", false},
                 {"DlgMail_Inbox.xml", "DlgMail_Inbox_BtnPageDown", "PnlMailList", false},
                 {"DlgMail_Outbox.xml", "DlgMail_Outbox_EdtAskMoney_Wen", "PnlMailSend", false},
                 {"DlgMail_Outbox.xml", "DlgMail_Outbox_Slot6", "utlCommon", false},
                 {"DlgMail_Open.xml", "DlgMail_Open_BtnUntread", "DlgMailViewer", true},
                 {"DlgMail_Open.xml", "DlgMail_Open_FrmAnnexBG", "DlgMailViewer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Cleared for each case, or the lines of the case before would satisfy the two console
        // checks.
        m_pBed->Engine().ClearConsoleLines();
        if (c.viewer)
            EXPECT_EQ(LoadWorld<DlgMailViewer>(c.layout), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgMailBox>("DlgMail.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        EXPECT_TRUE(ConsoleHas(c.source));
        // Restored at once, so that each case lacks exactly one control.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(MailWindowsTest, TitlesKeepTwelveCharacters)
{
    // Twelve characters pass whole; the thirteenth is dropped and two dots mark the cut. The dots
    // come on top of the twelve.
    EXPECT_EQ(FormatMailTitle("abcdefghijkl", 0), u"abcdefghijkl");
    EXPECT_EQ(FormatMailTitle("abcdefghijklm", 0), u"abcdefghijkl..");
    // Six bytes of UTF-8 come out as two characters.
    EXPECT_EQ(FormatMailTitle("\xE4\xBD\xA0\xE5\xA5\xBD", 1), u"\u4F60\u597D");
    // A returned mail carries its prefix, counted in the twelve.
    const std::u16string back = GetHUDString("IDS_PNLMAIL_BACK_SUFIX");
    EXPECT_EQ(FormatMailTitle("ab", 2), back + u"ab");
    EXPECT_EQ(FormatMailTitle("abcdefghijkl", 2), (back + u"abcdefghijkl").substr(0, 12) + u"..");
}

TEST_F(MailWindowsTest, CaptionTurnsFullAboveFortyOfAKind)
{
    // The limit holds for each kind alone and is passed only above forty: 40 and 40 make eighty
    // mails and still show the plain caption, while 41 of either kind shows the full one.
    LoadPost();
    struct Case {
        int system;
        int player;
        const char* key;
    } cases[] = {{41, 3, "IDS_DLGMAIL_FULL"}, {40, 40, "IDS_DLGMAIL"}, {0, 41, "IDS_DLGMAIL_FULL"}};
    for (const Case& c : cases) {
        // The mails are replaced as a whole and then announced, since the caption is expected to
        // follow the list notification.
        m_Mail.m_Mails.clear();
        for (int i = 0; i < c.system; ++i)
            m_Mail.Add("s" + std::to_string(i), 1);
        for (int i = 0; i < c.player; ++i)
            m_Mail.Add("p" + std::to_string(i), 0);
        Notify(INLMSG_O2C_MAIL_LIST_INIT);
        EXPECT_EQ(Caption(m_pBox), GetHUDString(c.key)) << c.system << "/" << c.player;
    }
    // 41 of a kind still give five pages of the forty handed out.
    EXPECT_EQ(m_pBox->GetPlayerInbox()->GetPageCount(), 5);
    EXPECT_EQ(m_pBox->GetPlayerInbox()->GetMailIds().size(), 40u);
}

TEST_F(MailWindowsTest, SeventeenMailsPageEightEightOneAndAnEmptiedPageFallsBack)
{
    LoadPost();
    // m0 to m16. Only m3 is a returned mail, and the states run 0, 1, 2 over and over, so on page
    // 1 row 3 shows the returned title and row 2, with state 2, the pay caption.
    for (int i = 0; i < 17; ++i)
        m_Mail.Add("m" + std::to_string(i), i == 3 ? 2 : 0, i % 3);
    // Belongs to the other inbox and must not make the seventeen eighteen.
    m_Mail.Add("sys", 1);
    Notify(INLMSG_O2C_MAIL_LIST_INIT);
    PnlMailList* inbox = m_pBox->GetPlayerInbox();
    ASSERT_EQ(inbox->GetPageCount(), 3);
    // A row counts as filled when it carries a mail id.
    auto filled = [inbox] {
        int rows = 0;
        for (int32_t row = 0; row < PnlMailList::kRows; ++row)
            rows += inbox->GetRowMailId(row).empty() ? 0 : 1;
        return rows;
    };
    const int expected[] = {8, 8, 1};
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(inbox->GetPage(), page);
        EXPECT_EQ(filled(), expected[page - 1]) << page;
        EXPECT_EQ(inbox->GetPriorButton()->IsEnable(), page > 1);
        EXPECT_EQ(inbox->GetNextButton()->IsEnable(), page < 3);
        std::u16string label;
        FormatW(label, GetHUDString("IDS_PAGE_FMT").c_str(), page);
        EXPECT_EQ(inbox->GetPageLabel()->GetCaption(), label);
        // No click on the last page, so the loop leaves the inbox on page 3 for the checks below.
        // The two buttons are enabled only where there is a page to go to.
        if (page < 3)
            inbox->GetNextButton()->Click();
    }
    // Pages 1 and 2 take m0 to m15, which leaves m16 for the first row of page 3.
    EXPECT_EQ(inbox->GetRowMailId(0), "m16");
    // The rows of page 1: a returned mail's title, a pay mail's caption.
    inbox->PriorPage();
    inbox->PriorPage();
    EXPECT_EQ(inbox->GetRowTitle(3)->GetCaption(),
              GetHUDString("IDS_DLGMAIL_INBOXITEM_LBLTITLE") + FormatMailTitle("title", 2));
    EXPECT_EQ(inbox->GetRowCaption(2)->GetCaption(), GetHUDString("IDS_DLGMAILOPEN_PAY"));
    EXPECT_EQ(inbox->GetRowSender(0)->GetCaption(), u"Ann");
    EXPECT_TRUE(inbox->GetRowTime(0)->IsVisible());
    EXPECT_EQ(m_pBox->GetSystemInbox()->GetRowSender(0)->GetCaption(),
              GetHUDString("IDS_DLGMAIL_INBOXITEM_SENDER_SYS"));

    // The single mail of page 3 goes: page 2 is shown.
    inbox->NextPage();
    inbox->NextPage();
    // The mail leaves the spec before the answer arrives, because the inbox rebuilds its rows from
    // the spec when a delete succeeds. Sixteen mails are two pages, so page 3 no longer exists.
    m_Mail.Remove("m16");
    Answer(kMailOperationDelete, 1, "m16");
    EXPECT_EQ(inbox->GetPage(), 2);
    EXPECT_EQ(filled(), 8);
}

TEST_F(MailWindowsTest, CheckedDeletesChainOneRequestPerAnswer)
{
    LoadPost();
    for (int i = 0; i < 5; ++i)
        m_Mail.Add("m" + std::to_string(i));
    Notify(INLMSG_O2C_MAIL_LIST_INIT);
    PnlMailList* inbox = m_pBox->GetPlayerInbox();
    // Check-all takes the five rows, not the three empty ones.
    inbox->GetCheckAllBox()->SetCheck(1);
    inbox->CheckAll();
    for (int32_t row = 0; row < PnlMailList::kRows; ++row)
        EXPECT_EQ(inbox->GetRowCheck(row)->GetCheck(), row < 5 ? 1 : 0) << row;
    EXPECT_TRUE(inbox->GetDeleteButton()->IsEnable());
    inbox->GetCheckAllBox()->SetCheck(0);
    inbox->CheckAll();
    EXPECT_FALSE(inbox->GetDeleteButton()->IsEnable());

    // Rows 0, 2 and 4 hold m0, m2 and m4, the three that the chain below has to work through in
    // this order.
    for (int32_t row : {0, 2, 4})
        inbox->GetRowCheck(row)->SetCheck(1);
    m_pBox->Show(true);
    ASSERT_TRUE(inbox->IsVisibleInTree());
    ClearSent();
    // Cancel sends nothing and leaves the checks in place, which is why the second DeleteChecked
    // needs no new ones.
    AnswerBox(8);
    inbox->DeleteChecked();
    EXPECT_TRUE(SentBytes().empty());
    AnswerBox(1);
    inbox->DeleteChecked();
    EXPECT_EQ(m_Boxes.back(), GetHUDString("IDS_DLGMAIL_INBOXITEM_DEL_PROMPT"));
    // Three mails are checked but only the first request goes out; the others wait for its answer.
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(3, 0, "m0"));

    // Another window's delete moves nothing on.
    ClearSent();
    // The chain advances only on the answer for the mail it is waiting for.
    Answer(kMailOperationDelete, 1, "elsewhere");
    EXPECT_TRUE(SentBytes().empty());
    // Each answer sends the next; a failure does not redraw but goes on.
    m_Mail.Remove("m0");
    Answer(kMailOperationDelete, 1, "m0");
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(3, 0, "m2"));
    // The successful answer redrew the list, so m1 has moved up into the first row.
    EXPECT_EQ(inbox->GetRowMailId(0), "m1");
    // This check serves as a marker: a redraw would clear it, so finding it still set after the
    // failed answer shows that the rows were left alone.
    inbox->GetRowCheck(1)->SetCheck(1);
    ClearSent();
    Answer(kMailOperationDelete, 0, "m2");
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(3, 0, "m4"));
    EXPECT_EQ(inbox->GetRowCheck(1)->GetCheck(), 1);
    ClearSent();
    // The last answer finds nothing waiting, so no request follows and the pending list is empty.
    Answer(kMailOperationDelete, 1, "m4");
    EXPECT_TRUE(SentBytes().empty());
    EXPECT_TRUE(inbox->GetPendingDeletions().empty());

    // Open all: rows locked until the answer.
    ClearSent();
    m_pBox->GetSystemInbox()->OpenAll();
    inbox->OpenAll();
    ASSERT_EQ(SentBytes().size(), 2u);
    // Both inboxes send the same operation without a mail id and differ only in the parameter, 129
    // for the system mails and 1 for the player mails.
    EXPECT_EQ(SentBytes()[0], Operate(8, 129, ""));
    EXPECT_EQ(SentBytes()[1], Operate(8, 1, ""));
    EXPECT_FALSE(inbox->GetRowIcon(0)->IsEnable());
    EXPECT_FALSE(inbox->GetOpenAllButton()->IsEnable());
    // One successful answer unlocks the rows and the button of the player inbox.
    Answer(kMailOperationOpenAll, 1, "");
    EXPECT_TRUE(inbox->GetRowIcon(0)->IsEnable());
    EXPECT_TRUE(inbox->GetOpenAllButton()->IsEnable());
}

TEST_F(MailWindowsTest, GuideLabelsPointAtTheFirstAttachmentOfAnId)
{
    LoadPost();
    m_Mail.Add("a", 0, 1);
    Notify(INLMSG_O2C_MAIL_LIST_INIT);
    m_pBox->GetPlayerInbox()->GetRowButton(0)->Click();
    // Both attachments are herbs, so the label has to choose the lower slot, 3.
    Detail(0, 0, {3, 5});
    ASSERT_TRUE(m_pViewer->IsVisible());
    const std::string herb = std::to_string(kMailTestHerb);
    EXPECT_EQ(guidetest::TargetOf(13, herb), guidetest::CentreOf(m_pViewer->GetSlot(3)));
    // The mail carries no sword and nothing with id 0, and neither may fall back to some other
    // slot.
    EXPECT_EQ(guidetest::TargetOf(13, std::to_string(kMailTestSword)), guidetest::NoTarget());
    EXPECT_EQ(guidetest::TargetOf(13, "0"), guidetest::NoTarget());
    // The viewer closed: nothing.
    m_pViewer->Show(false);
    EXPECT_EQ(guidetest::TargetOf(13, herb), guidetest::NoTarget());
}

TEST_F(MailWindowsTest, TakingSlotThreeSendsEightAndTwelveEmptiesTwoAndThree)
{
    LoadPost();
    m_Mail.Add("a", 0, 1);
    m_Mail.Add("b");
    Notify(INLMSG_O2C_MAIL_LIST_INIT);
    ClearSent();
    m_pBox->GetPlayerInbox()->GetRowButton(0)->Click();
    ASSERT_EQ(SentBytes().size(), 1u);
    // The click sends the read request, and the viewer opens at once, before any detail has
    // arrived.
    EXPECT_EQ(SentBytes()[0], Operate(2, 0, "a"));
    EXPECT_TRUE(m_pViewer->IsVisible());
    // The inbox remembers which mail follows the opened one; the delete at the end of this test
    // relies on it.
    EXPECT_EQ(m_pBox->GetPlayerInbox()->GetNextMailId(), "b");
    // The body holds a backslash and an n as two characters, which the viewer turns into a line
    // break. Slot 7 has no place in the viewer, so only two of the three attachments appear.
    Detail(0, 0, {2, 3, 7}, "one\\ntwo");
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"one\ntwo");
    EXPECT_NE(m_pViewer->GetSlot(2)->GetObject(), nullptr);
    EXPECT_NE(m_pViewer->GetSlot(3)->GetObject(), nullptr);
    EXPECT_EQ(m_pViewer->FindAttachmentSlot(kMailTestHerb), m_pViewer->GetSlot(2));
    int filled = 0;
    for (int32_t i = 0; i < DlgMailViewer::kSlots; ++i)
        filled += m_pViewer->GetSlot(i)->GetObject() ? 1 : 0;
    EXPECT_EQ(filled, 2);
    EXPECT_FALSE(m_pViewer->GetPayButton()->IsVisible());

    ClearSent();
    // The parameter is the slot's bit, 1 << 3 = 8. Slot 5 is empty and its click sends nothing, so
    // a single request is expected.
    m_pViewer->ClickAttachment(3);
    m_pViewer->ClickAttachment(5);
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(6, 8, "a"));
    // Another mail's answer leaves the view alone.
    Answer(kMailOperationTakeItems, 12, "b");
    EXPECT_NE(m_pViewer->GetSlot(2)->GetObject(), nullptr);
    // The answer decides what is emptied, not the request: slot 3 alone was asked for, but 12 has
    // the bits of slots 2 and 3, and both go.
    Answer(kMailOperationTakeItems, 12, "a");
    for (int32_t slot : {2, 3}) {
        EXPECT_EQ(m_pViewer->GetSlot(slot)->GetObject(), nullptr);
        EXPECT_FALSE(m_pViewer->GetSlot(slot)->IsEnable());
    }

    // Deleting the shown mail opens the next one of its inbox.
    ClearSent();
    AnswerBox(1);
    m_pViewer->Delete();
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(3, 0, "a"));
    ClearSent();
    // The entry stays in the fake spec. The viewer moves on to b through the inbox's next mail and
    // sends its read request by itself.
    Answer(kMailOperationDelete, 1, "a");
    EXPECT_EQ(m_pViewer->GetMailId(), "b");
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(2, 0, "b"));
    // Nothing follows b, so the next id is empty.
    EXPECT_TRUE(m_pBox->GetPlayerInbox()->GetNextMailId().empty());
}

TEST_F(MailWindowsTest, PayOnReceiptIsPaidBeforeItsItemsAreTaken)
{
    // The mails are opened directly in the viewer here, without a list notification to the
    // inboxes.
    LoadPost();
    m_Mail.Add("pay", 0, kMailStateUnpaid);
    m_Mail.Add("back", 2, kMailStateUnpaid);
    m_Mail.Add("other", 0, kMailStateUnpaid);
    m_pViewer->OpenMail("pay");
    Detail(3, 12345, {0});
    EXPECT_TRUE(m_pViewer->GetPayButton()->IsVisible());
    EXPECT_FALSE(m_pViewer->GetTakeMoneyButton()->IsVisible());
    std::u16string line;
    // The expected line is built with the same string and cost formatter that the product uses, so
    // a change of wording in the string table does not break the test.
    FormatW(line, GetHUDString("IDS_DLGMAILOPEN_NEEDPAY_MONEY_FMT").c_str(), FormatCost(3, 12345, 0));
    EXPECT_EQ(m_pViewer->GetMoneyLabel()->GetCaption(), line);
    // The attachment of an unpaid mail is shown but marked as not usable, and the mail can be
    // returned but not deleted.
    EXPECT_NE(m_pViewer->GetSlot(0)->GetObjectState() & kSlotStateNoUse, 0);
    EXPECT_FALSE(m_pViewer->GetDeleteButton()->IsEnable());
    EXPECT_TRUE(m_pViewer->GetReturnButton()->IsEnable());

    // The attachment asks for the payment; OK pays.
    ClearSent();
    // Queued first, because the click on the attachment opens the question and waits for the
    // answer.
    AnswerBox(1);
    m_pViewer->ClickAttachment(0);
    std::u16string prompt;
    FormatW(prompt, GetHUDString("IDS_DLGMAILOPEN_WILLPAY_PROMPT").c_str(), FormatCost(3, 12345, 0));
    EXPECT_EQ(m_Boxes.back(), prompt);
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], Operate(5, 0, "pay"));
    Answer(kMailOperationPay, 1, "pay");
    // The fake's entry does not follow the server's answer by itself, so the paid mail's new state
    // is written by hand.
    m_Mail.GetMail("pay")->nState = kMailStateRead;
    EXPECT_TRUE(m_pViewer->IsPaid());
    EXPECT_EQ(m_pViewer->GetSlot(0)->GetObjectState() & kSlotStateNoUse, 0);
    EXPECT_FALSE(m_pViewer->GetPayButton()->IsVisible());
    EXPECT_FALSE(m_pViewer->GetMoneyLabel()->IsVisible());
    EXPECT_TRUE(m_pViewer->GetDeleteButton()->IsEnable());
    ClearSent();
    m_pViewer->ClickAttachment(0);
    ASSERT_EQ(SentBytes().size(), 1u);
    // With the payment made, the same click takes the item: slot 0 is bit 1 << 0 = 1.
    EXPECT_EQ(SentBytes()[0], Operate(6, 1, "pay"));

    // A returned unpaid mail keeps delete and cannot go back again.
    m_pViewer->OpenMail("back");
    EXPECT_TRUE(m_pViewer->GetDeleteButton()->IsEnable());
    EXPECT_FALSE(m_pViewer->GetReturnButton()->IsEnable());

    // Opening another unpaid mail forgets the payment: its attachment asks
    // to pay again instead of refusing.
    m_pViewer->OpenMail("other");
    EXPECT_FALSE(m_pViewer->IsPaid());
    // Two reads were sent; the first detail is the returned mail's.
    Detail(0, 0, {5}, "not this one", "back");
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"");
    Detail(3, 100, {1}, "other body");
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"other body");
    ClearSent();
    // The box is answered with Cancel. That it came up at all shows the earlier payment was
    // forgotten, and no request goes out.
    AnswerBox(8);
    m_pViewer->ClickAttachment(1);
    FormatW(prompt, GetHUDString("IDS_DLGMAILOPEN_WILLPAY_PROMPT").c_str(), FormatCost(3, 100, 0));
    EXPECT_EQ(m_Boxes.back(), prompt);
    EXPECT_TRUE(SentBytes().empty());
}

// The read requests go through the mail spec to the server, and its answers
// come back through the spec: a refused read and a detail cut short answer
// their own requests, so the next mail's detail still shows; a detail for a
// mail no longer shown is not drawn into the view.
TEST_F(MailWindowsTest, EachDetailShowsOnlyWithTheMailItAnswers)
{
    LoadPost();
    for (const char* id : {"a", "b", "c"})
        m_Mail.Add(id);
    // From here on the details come from the base class, which builds them from the packets pushed
    // below.
    m_Mail.m_bServerDetails = true;
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    ASSERT_NE(dispatcher->GetSession(), nullptr);
    // With the session's thread stopped and the worker held, packets are handled only when
    // PumpPackets is called, so the order of events is the test's own.
    dispatcher->GetSession()->StopThread();
    dispatcher->HoldWorker(true);
    // Carries one packet from the server to the windows. The spec's notifications to the client
    // are only recorded by the bed, so each is rebuilt and handed on through Notify. Clearing
    // first keeps those of an earlier packet from being delivered twice.
    const auto fromServer = [this, dispatcher](uint16_t id, const wire::Bytes& payload) {
        ClearSent();
        dispatcher->GetSession()->GetIncomingQueue()->Push(wire::Received(id, payload));
        dispatcher->PumpPackets();
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToClient, 7)) {
            logintest::CFields read(message);
            read.U32();
            const uint32_t eventId = read.U32();
            Notify(eventId, [&read](IMessageWriter& writer) {
                // The rest of the message is copied in pieces of at most 32 bits, so 40 bits go
                // over as 32 and then 8. The loop ends when nothing remains.
                while (const uint32_t left = read.Remaining()) {
                    const uint32_t bits = std::min<uint32_t>(left, 32);
                    writer.WriteBits(uint32_t(read.Bits(bits)), bits);
                }
            });
        }
    };
    // The spec can send requests only in an open game, so the connect result comes first and the
    // next line checks that it took effect.
    fromServer(OpenConnectResult::kId, wire::Builder().u32(0).u32(0).bytes());
    ASSERT_EQ(dispatcher->IsGameOpen(), 1);
    // What other specs queued before is not the test's.
    {
        // The queue is emptied so that open() below can insist on exactly one packet. Whoever
        // takes buffers from the queue has to free them.
        std::vector<CPacketBuffer*> before;
        dispatcher->GetSession()->GetOutgoingQueue()->TakeAll(before);
        for (CPacketBuffer* buffer : before)
            CPacketBuffer::Free(buffer);
    }
    // The viewer's requests, handed to the mail spec as the server module does.
    const auto open = [this, dispatcher](const char* id) {
        ClearSent();
        m_pViewer->OpenMail(id);
        for (const CRecordedMessage& request : Sent(EMessageRoute::ToServer, 6)) {
            IMessageWriter* writer = nullptr;
            ASSERT_EQ(m_pBed->Engine().GetCommon()->CreateMessage(&writer), LT_OK);
            writer->AddRef();
            for (uint32_t bit = 0; bit < request.m_SizeBits; ++bit)
                writer->WriteBits((request.m_Data[bit / 8] >> (bit % 8)) & 1, 1);
            IMessageReader* reader = writer->CreateReader();
            reader->AddRef();
            // The group word is skipped and the event id passed separately, so the handler
            // receives a reader standing at the operation.
            reader->ReadBits(32);
            const uint32_t eventId = reader->ReadBits(32);
            dispatcher->HandleRequest(eventId, reader);
            reader->Release();
            writer->Release();
        }
        std::vector<CPacketBuffer*> out;
        dispatcher->GetSession()->GetOutgoingQueue()->TakeAll(out);
        EXPECT_EQ(out.size(), 1u) << "the read request";
        for (CPacketBuffer* buffer : out)
            CPacketBuffer::Free(buffer);
    };
    // A detail packet carries no mail id, unlike a refusal. The spec can tell whose detail it is
    // only from the order of the read requests, so each read must be taken off by its own answer.
    const auto detail = [](const std::string& body) { return wire::Builder().str(body).u8(0).u32(0).u16(0).bytes(); };
    const auto refusal = [](const std::string& id) { return wire::Builder().u8(2).u8(0).str(id).bytes(); };

    // A refused read of a, then b's detail.
    open("a");
    open("b");
    // The refusal uses up the read of a. Were it ignored, the next detail would be taken for a's
    // and b would stay blank.
    fromServer(1329, refusal("a"));
    fromServer(1328, detail("for b"));
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"for b");

    // A detail cut short answers c's read; b's detail follows.
    open("c");
    open("b");
    // Only the text arrives and the fields after it are missing. The packet still has to count as
    // the answer to c's read, or the detail that follows would be given to c.
    fromServer(1328, wire::Builder().str("for c").bytes());
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"");
    fromServer(1328, detail("for b again"));
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"for b again");

    // a's detail arrives while c is shown: c's view stays as it is.
    open("a");
    open("c");
    // The detail belongs to the older read, of a, and must leave the view of c blank; the second
    // detail then fills it.
    fromServer(1328, detail("for a"));
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"");
    fromServer(1328, detail("for c"));
    EXPECT_EQ(m_pViewer->GetBody()->GetText(), u"for c");
    m_Mail.m_bServerDetails = false;
    // The dispatcher and its session were made for this test alone and must not reach the next
    // one.
    DestroySpecDispatcher();
}

TEST_F(MailWindowsTest, ATalismanKnownLaterRebuildsItsAttachment)
{
    LoadPost();
    m_Mail.Add("t", 0, kMailStateUnpaid);
    m_pViewer->OpenMail("t");
    // Two equal herbs in slots 1 and 4 with the keys "key1" and "key4". Only the first gets a
    // talisman record later, so the second shows that the other attachments are left as they were.
    Detail(3, 10, {1, 4});
    auto* before = dynamic_cast<CItemSlotObject*>(m_pViewer->GetSlot(1)->GetObject());
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetTrump(), nullptr);

    TrumpTemplate& trump = m_Data.m_Trumps[7000];
    std::memset(static_cast<void*>(&trump), 0, sizeof(trump));
    trump.nTrumpItemId = kMailTestSword;
    TrumpDetail talisman;
    SetTalismanWord(talisman, 1, uint32_t(7000));
    m_Trumps.m_Mail["key1"] = talisman;
    // The record is in place before the notification, since the viewer looks it up again while
    // handling it.
    Notify(INLMSG_MAIL_TRUMP_INFO_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(0, 32);
    });
    // Rebuilt as a talisman, which needs the talisman template its record
    // does not name (the word the viewer once read it from does not count):
    // the attachment shows nothing rather than a guessed talisman.
    EXPECT_EQ(m_pViewer->GetSlot(1)->GetObject(), nullptr);
    auto* plain = dynamic_cast<CItemSlotObject*>(m_pViewer->GetSlot(4)->GetObject());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTrump(), nullptr);

    // Escape closes the viewer.
    CHUDKeyMessage escape(27, 0);
    m_pViewer->OnKeyDown(&escape);
    EXPECT_FALSE(m_pViewer->IsVisible());
}

TEST_F(MailWindowsTest, TheSendIsThreeTextsModeAmountAndCountedSlots)
{
    LoadPost();
    PnlMailSend* outbox = m_pBox->GetOutbox();
    // The postage expected below, 250, is the 100 of variable 5 plus 50 of variable 6 for each of
    // the three attachments.
    m_Globals.m_Vars = {{4, 3}, {5, 100}, {6, 50}};
    m_Money.m_Block.nSilver = 100000;
    for (int32_t index : {4, 7, 9})
        outbox->AddAttachment(BagSlot(index));
    EXPECT_EQ(outbox->GetAttachmentCount(), 3);
    // The first attachment, the herb of slot 4, gives the empty title its text.
    EXPECT_EQ(outbox->GetTitleBox()->GetText(), u"Herb");
    std::u16string postage;
    FormatW(postage, GetHUDString("IDS_DLGMAIL_LBLPOSTAGE").c_str(), FormatCost(3, 250, 0));
    EXPECT_EQ(outbox->GetPostageLabel()->GetCaption(), postage);

    // Bound, timed, and the eighth item stay out.
    m_Bag.m_Bag[10].dwFlags = 0x2;
    m_Bag.m_Bag[11].byTimeLimit = 1;
    outbox->AddAttachment(BagSlot(10));
    outbox->AddAttachment(BagSlot(11));
    EXPECT_EQ(outbox->GetAttachmentCount(), 3);
    // Three attachments are there already, so the bag slots 0, 1, 2 and 3 fill places 3 to 6 and
    // slot 5 is refused.
    for (int32_t index : {0, 1, 2, 3, 5})
        outbox->AddAttachment(BagSlot(index));
    EXPECT_EQ(outbox->GetAttachmentCount(), 7);
    EXPECT_EQ(outbox->GetBagIndex(6), 3);
    // Removing one does not move the others up. If it did, place 3 would be filled again by its
    // neighbour and not read -1 afterwards.
    for (int32_t slot : {3, 4, 5, 6})
        outbox->RemoveAttachment(slot);
    EXPECT_EQ(outbox->GetBagIndex(3), -1);

    outbox->SetRecipient(u"Bob", true);
    outbox->UpdateSendButton();
    EXPECT_TRUE(outbox->GetSendButton()->IsEnable());
    // Ask mode: the amounts typed before go; no amount, no send.
    outbox->GetSendMoneyBox(0)->SetText(u"3");
    outbox->GetAskRadio()->SetCheck(1);
    // Setting a text or a radio button from code does not refresh the form, so ApplyMode and
    // UpdateSendButton are called explicitly throughout this test.
    outbox->ApplyMode();
    EXPECT_EQ(outbox->GetSendMoneyBox(0)->GetText(), u"");
    EXPECT_FALSE(outbox->GetSendButton()->IsEnable());
    // The three boxes are combined with steps of a hundred: 1 * 10000 + 2 * 100 + 3 = 10203, the
    // amount in the request below.
    outbox->GetAskMoneyBox(0)->SetText(u"1");
    outbox->GetAskMoneyBox(1)->SetText(u"2");
    outbox->GetAskMoneyBox(2)->SetText(u"3");
    outbox->UpdateSendButton();
    EXPECT_TRUE(outbox->GetSendButton()->IsEnable());
    outbox->GetBodyBox()->SetText(u"hi");
    ClearSent();
    outbox->Send();
    // Group and event id, the three texts, the mode, the amount and the number of attachments.
    // Each attachment is 64 bits with the bag index in the low half and the stack size in the high
    // half: 5 from slot 4, 8 from slot 7, 10 from slot 9.
    const auto expected = MailTestBytes()
                              .u32(6)
                              .u32(INLMSG_C2S_MAIL_SEND)
                              .str("Bob")
                              .str("Herb")
                              .str("hi")
                              .u32(2)
                              .u32(10203)
                              .u8(3)
                              .u64(uint64_t(5) << 32 | 4)
                              .u64(uint64_t(8) << 32 | 7)
                              .u64(uint64_t(10) << 32 | 9)
                              .bytes;
    ASSERT_EQ(SentBytes().size(), 1u);
    EXPECT_EQ(SentBytes()[0], expected);

    // Nothing given: no question, mode 0, amount 0. Six digits of ding are
    // held to five.
    outbox->GetSendRadio()->SetCheck(1);
    outbox->ApplyMode();
    outbox->GetSendMoneyBox(0)->SetText(u"123456");
    // 123456 is held to 99999, times 10000 for the first box, which makes 999990000.
    EXPECT_EQ(outbox->GetSendAmount(), 999990000);
    outbox->GetSendMoneyBox(0)->SetText(u"");
    ClearSent();
    // No answer is queued here, because a send without money must not open a question.
    outbox->Send();
    const std::vector<std::vector<uint8_t>> free = SentBytes();
    ASSERT_EQ(free.size(), 1u);
    ASSERT_GE(free[0].size(), 33u);
    // Counted from the end, as the texts before it vary in length: three attachments take 24
    // bytes, and the 9 before them are the mode, the amount and the count.
    EXPECT_EQ(std::vector<uint8_t>(free[0].end() - 33, free[0].end() - 24), MailTestBytes().u32(0).u32(0).u8(3).bytes);

    // Money given asks first; Cancel sends nothing.
    outbox->GetSendMoneyBox(2)->SetText(u"5");
    ClearSent();
    AnswerBox(8);
    outbox->Send();
    std::u16string question;
    FormatW(question, GetHUDString("IDS_PNLMAIL_SEND_CONFIRM_FMT").c_str(), FormatCost(3, 5, 0), u"Bob", 1);
    EXPECT_EQ(m_Boxes.back(), question);
    EXPECT_TRUE(SentBytes().empty());
    // Too little silver keeps the button off.
    m_Money.m_Block.nSilver = 4;
    outbox->UpdateSendButton();
    EXPECT_FALSE(outbox->GetSendButton()->IsEnable());
}

// Server messages while a question is up: a delete done for the shown mail
// opens the next one in the viewer, and a logout hides the mail box (its
// outbox clears the form). The OK that follows pays or sends nothing.
TEST_F(MailWindowsTest, AnOkAfterTheMailOrTheFormWentActsOnNothing)
{
    LoadPost();
    m_Mail.Add("first", 0, kMailStateUnpaid);
    m_Mail.Add("second", 0, kMailStateUnpaid);
    Notify(INLMSG_O2C_MAIL_LIST_INIT);
    PnlMailList* inbox = m_pBox->GetPlayerInbox();
    const std::string shown = inbox->GetMailIds().at(0);
    const std::string next = inbox->GetMailIds().at(1);
    // Opened through the inbox and not the viewer, so that the inbox knows which mail comes next.
    inbox->OpenMail(shown);
    Detail(3, 100, {0});
    ASSERT_TRUE(m_pViewer->IsVisible());
    ClearSent();
    // OK is pressed, and in the same input the server reports the mail deleted. The inbox then
    // moves on to the next mail before the queued input ends.
    AnswerBox(1, u"", [&] {
        m_Mail.Remove(shown);
        Answer(kMailOperationDelete, 1, shown);
    });
    m_pViewer->GetPayButton()->Click();
    EXPECT_EQ(inbox->GetOpenedMailId(), next);
    // Other requests are allowed, such as the read of the next mail. Only a payment is forbidden,
    // for the deleted mail as much as for the one that took its place.
    for (const std::vector<uint8_t>& sent : SentBytes()) {
        EXPECT_NE(sent, Operate(5, 0, shown));
        EXPECT_NE(sent, Operate(5, 0, next));
    }

    m_pBox->Show(true);
    // Brings the outbox up with the recipient and title filled in. Silver, an attachment and an
    // amount follow, so that Send has something to ask about.
    m_pBox->StartReply(u"Bob", u"Herb");
    PnlMailSend* outbox = m_pBox->GetOutbox();
    ASSERT_TRUE(outbox->IsVisibleInTree());
    m_Money.m_Block.nSilver = 100000;
    outbox->AddAttachment(BagSlot(4));
    outbox->GetSendMoneyBox(2)->SetText(u"5");
    outbox->UpdateSendButton();
    ASSERT_TRUE(outbox->GetSendButton()->IsEnable());
    ClearSent();
    AnswerBox(1, u"", [this] { Notify(INLMSG_S2C_PLAYER_LOGOUT); });
    outbox->Send();
    // One box for each half of the test. Without this check the second half would also pass if no
    // question had been asked.
    EXPECT_EQ(m_Boxes.size(), 2u);
    for (uint32_t id : RequestIds())
        EXPECT_NE(id, uint32_t(INLMSG_C2S_MAIL_SEND));
}

// With the outbox shown, a bag item right-clicked (not used from code) or
// dropped on an attachment slot is attached.
TEST_F(MailWindowsTest, TheBagAttachesItsItemsToTheOutbox)
{
    LoadPost();
    m_pBox->Show(true);
    m_pBox->GetOutboxRadio()->SetCheck(1);
    // Setting the radio button does not change the panels; this call shows the one that is chosen.
    m_pBox->ShowTabPanels();
    PnlMailSend* outbox = m_pBox->GetOutbox();
    ASSERT_TRUE(outbox->IsVisible());
    CHUDSlot* bag = BagSlot(4);
    bag->SetObject(CreateItemSlotObject(&m_Bag.m_Bag[4], 1));
    // These slots stand outside the bag window, so its drop handler has to be attached by hand.
    bag->AddEventHandler(this, 2, [](CHUDMessage* m) { OnBagSlotDrop(static_cast<CHUDDragMessage*>(m)); });
    // True marks a use from code, which must not attach anything; the same call with false stands
    // for the player's right click.
    OnBagSlotAction(bag, true);
    EXPECT_EQ(outbox->GetAttachmentCount(), 0);
    OnBagSlotAction(bag, false);
    EXPECT_EQ(outbox->GetAttachmentCount(), 1);
    EXPECT_EQ(outbox->GetBagIndex(0), 4);
    CHUDSlot* second = BagSlot(7);
    second->SetObject(CreateItemSlotObject(&m_Bag.m_Bag[7], 1));
    second->AddEventHandler(this, 2, [](CHUDMessage* m) { OnBagSlotDrop(static_cast<CHUDDragMessage*>(m)); });
    CSlotDragData payload;
    CHUDDragMessage drag(second, &payload);
    // Dropped on slot 3, but the item takes the first free place, 1, right after the one attached
    // before.
    drag.Drop(outbox->GetSlot(3));
    EXPECT_EQ(outbox->GetAttachmentCount(), 2);
    EXPECT_EQ(outbox->GetBagIndex(1), 7);
}

TEST_F(MailWindowsTest, ContactListTakesANameOnce)
{
    const std::string path = m_pBed->GameFolder() + "/account.xml";
    // The profile is a file in the bed's folder, so no real account is touched; TearDown resets
    // the global.
    ASSERT_EQ(g_ProfileAccount.Create(path.c_str()), 1);
    g_ProfileAccount.SetStringList("ContactList", {"Ann", "\xE5\xB0\x8F"});
    LoadPost();
    PnlMailSend* outbox = m_pBox->GetOutbox();
    // The outbox reads the stored contacts when the account logs in, so the list is filled before
    // this notification.
    Notify(INLMSG_S2C_ACCOUNT_LOGIN);
    ASSERT_EQ(outbox->GetRecipientBox()->GetItemCount(), 2);
    EXPECT_EQ(outbox->GetRecipientBox()->GetItemText(outbox->GetRecipientBox()->GetItem(1)), u"\u5C0F");

    outbox->AddAttachment(BagSlot(4));
    // Bob is sent to twice and must be stored once. Ann, sent to afterwards, was in the list from
    // the start.
    for (int round = 0; round < 2; ++round) {
        outbox->SetRecipient(u"Bob", true);
        Answer(kMailOperationSend, 1, "");
    }
    outbox->SetRecipient(u"Ann", true);
    Answer(kMailOperationSend, 1, "");
    // A failed send keeps the form.
    outbox->SetRecipient(u"Cid", true);
    outbox->SetTitle(u"kept");
    // A failure also adds no contact: Cid is missing from the list checked below.
    Answer(kMailOperationSend, 0, "");
    EXPECT_EQ(outbox->GetTitleBox()->GetText(), u"kept");

    std::vector<std::string> stored;
    ASSERT_TRUE(g_ProfileAccount.GetStringList("ContactList", stored));
    // The new name goes to the end, and the order of the old ones is kept.
    EXPECT_EQ(stored, (std::vector<std::string>{"Ann", "\xE5\xB0\x8F", "Bob"}));
    EXPECT_EQ(outbox->GetRecipientBox()->GetItemCount(), 3);
    // The sent form was cleared and its item given back.
    EXPECT_EQ(outbox->GetAttachmentCount(), 0);
}

TEST_F(MailWindowsTest, ReplyFillsTheOutboxAndHidingStartsANewMail)
{
    LoadPost();
    m_Mail.Add("a", 0, 1, "a long title here", "Ann");
    m_pBox->Show(true);
    EXPECT_TRUE(m_pBox->GetPlayerInbox()->IsVisible());
    EXPECT_FALSE(m_pBox->GetOutbox()->IsVisible());
    m_pViewer->OpenMail("a");
    m_pViewer->Reply();
    PnlMailSend* outbox = m_pBox->GetOutbox();
    EXPECT_TRUE(outbox->IsVisible());
    EXPECT_FALSE(m_pBox->GetPlayerInbox()->IsVisible());
    EXPECT_NE(m_pBox->GetOutboxRadio()->GetCheck(), 0);
    EXPECT_EQ(outbox->GetRecipientBox()->GetText(), u"Ann");
    // In a reply the recipient is locked; hiding the box unlocks it again, as checked further
    // down.
    EXPECT_FALSE(outbox->GetRecipientBox()->IsEnable());
    // The title is first cut to twelve characters with its dots, then the reply prefix is put in
    // front, and the whole is cut to twelve once more.
    const std::u16string full = GetHUDString("IDS_PNLMAIL_RE_SUFIX") + FormatMailTitle("a long title here", 0);
    EXPECT_EQ(outbox->GetTitleBox()->GetText(), full.substr(0, 12));

    outbox->AddAttachment(BagSlot(4));
    EXPECT_EQ(outbox->GetAttachmentCount(), 1);
    ClearSent();
    // Hiding the mail box also closes the viewer and resets the outbox, which gives up its
    // attachment.
    m_pBox->Show(false);
    EXPECT_FALSE(m_pViewer->IsVisible());
    EXPECT_EQ(outbox->GetAttachmentCount(), 0);
    EXPECT_EQ(outbox->GetBagIndex(0), -1);
    EXPECT_TRUE(outbox->GetRecipientBox()->IsEnable());
    EXPECT_EQ(outbox->GetRecipientBox()->GetText(), u"");
    const std::vector<worldtest::Request> sent = Requests();
    // Hiding sends exactly one request. Word 0 is the group, so the event id is word 1 and the
    // flag of the mail box word 2.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    EXPECT_EQ(sent[0].words[2], uint32_t(DlgMailBox::kGuiControlFlag));

    // The server opens the box; logging out closes it.
    Notify(INLMSG_MAIL_SHOW);
    EXPECT_TRUE(m_pBox->IsVisible());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pBox->IsVisible());
}

} // namespace
