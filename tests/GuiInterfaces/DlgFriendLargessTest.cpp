// The friend presents on their layouts: the notice queue behind the button,
// the present dialog's costs, experience and charge lines against the
// player's silver, the present request field by field, the confirmation,
// the logout and the shell's view of the dialogs through the PvP service.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "DAOFriendPresent.h"
#include "DlgFriendLargess.h"
#include "Formula.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "KyvCodePage.h"
#include "PvpWindowService.h"
#include "RichLabelElements.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Tests the friend present button and its dialogs on their layouts, with present rows, pending
// notices, silver and formulas all held in memory. A test stores a notice and announces it by
// message, and the button queues the friend's id. A click then opens a dialog for the oldest
// pending friend, whose controls, requests and closing are checked. The fixture sets the global
// pointers and the formula manager before the button loads, and it takes the formula manager down
// before its members go.
constexpr int32_t kPresentTestType = 1;
constexpr int32_t kPresentTestParam = 30;
constexpr int32_t kPresentTestIcon = 1141;
constexpr uint32_t kPresentTestFormula = 77;

class CPresentTestTables final : public CDataTemplate {
public:
    std::vector<FriendLargessTemplate> m_Rows;
    // The lookup is const, so its log and its records have to be mutable. The log shows which
    // message ids the dialogs asked for, and the map keeps each returned record at a fixed
    // address.
    mutable std::vector<uint32_t> m_Messages;
    mutable std::map<uint32_t, Error> m_Errors;

    const FriendLargessTemplate* GetFriendLargess(int32_t type, int32_t param) const override
    {
        // The first row matching both type and param wins. Null means no present exists for the
        // pair, as with param 99 in the queue test.
        for (const FriendLargessTemplate& row : m_Rows)
            if (row.iSpringType == type && row.iSpringParam == param)
                return &row;
        return nullptr;
    }
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        m_Messages.push_back(id);
        Error& record = m_Errors[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.iID = id;
        // The text is just the id, so asking for message 17202 gives "#17202".
        std::snprintf(record.szChinese, sizeof(record.szChinese), "#%u", id);
        return &record;
    }
    // Adds a complete present row. The reference points into a vector, so adding another row may
    // invalidate it, along with pointers handed out by GetFriendLargess.
    FriendLargessTemplate& AddRow(int32_t type, int32_t param, const char* desc)
    {
        FriendLargessTemplate row;
        // Zeroing the row first keeps each text terminated, since the copies below stop one byte
        // short of the field.
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.iSpringType = type;
        row.iSpringParam = param;
        row.iIconId = kPresentTestIcon;
        std::strncpy(row.szLargessName, "Spring present", sizeof(row.szLargessName) - 1);
        std::strncpy(row.szDesc, desc, sizeof(row.szDesc) - 1);
        row.fExpFactor = 1.0f;
        // The fixture's 600 silver covers the first two costs and not the last two.
        row.nMoney1 = 100, row.nMoney2 = 500, row.nMoney3 = 1000, row.nMoney4 = 2000;
        // All four options share one formula, so their base experience is the same.
        row.nExp1 = row.nExp2 = row.nExp3 = row.nExp4 = kPresentTestFormula;
        // These are shown as percentages: option 1 takes the second value and reads 25%.
        row.nCharge1 = 10, row.nCharge2 = 25, row.nCharge3 = 40, row.nCharge4 = 50;
        const char* infos[] = {"Good luck", "Cheers", "Well met", "Thanks", "My own words"};
        char* fields[] = {row.szLargessInfo1, row.szLargessInfo2, row.szLargessInfo3, row.szLargessInfo4,
                          row.szLargessInfo5};
        // The bound comes from the first field, so all five fields must be at least that large.
        // The fifth text is the one the dialog puts in its edit box.
        for (int i = 0; i < 5; ++i)
            std::strncpy(fields[i], infos[i], sizeof(row.szLargessInfo1) - 1);
        m_Rows.push_back(row);
        return m_Rows.back();
    }
};

// The pending notices, as the present spec keeps them.
class CPresentTestSpec final : public CDAOFriendPresent {
public:
    std::deque<FRIEND_PRESENT> m_Notices;
    bool IsEmpty() override { return m_Notices.empty(); }
    // The pointer refers to an element of the queue, so it must not be used after RemovePresent.
    // With several notices from one sender, the oldest is returned.
    const FRIEND_PRESENT* GetPresentSender(uint32_t id) override
    {
        for (const FRIEND_PRESENT& notice : m_Notices)
            if (notice.nSenderId == id)
                return &notice;
        return nullptr;
    }
    void RemovePresent(uint32_t id) override
    {
        // Drops every notice from this sender, not just the oldest one.
        std::erase_if(m_Notices, [id](const FRIEND_PRESENT& notice) { return notice.nSenderId == id; });
    }
};

class CPresentTestCurrency final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Block{};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

// Feeds the formula manager texts by id, with zeroed character data and no talisman value. A
// formula with a constant text therefore gives the same result in every test.
class CPresentTestFormulas final : public IFormulaSource {
public:
    std::map<uint32_t, std::string> m_Texts;
    CHAR_DATA m_Data{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Data; }
    int64_t SumBagTalismanValues() override { return 0; }
    const char* GetFormulaText(uint32_t id) override
    {
        auto it = m_Texts.find(id);
        // The returned text belongs to the map entry and lasts only until that entry is changed or
        // removed.
        return it == m_Texts.end() ? nullptr : it->second.c_str();
    }
};

class DlgFriendLargessTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The dialog's layout is written along with the button's, because a click on the button
        // loads the dialog later in the test.
        for (const char* layout : {"DlgFriendPresent_Btn.xml", DlgFriendPresent::kLayout})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Tables;
        // The quest texts are written for a player.
        m_Objects.m_bHasPlayer = true;
        g_pServerObjectMgr = &m_Objects;
        g_pFriendLargess = &m_Spec;
        g_pCurrencyManageSpec = &m_Money;
        // A constant base of 1000 leaves the shown experience to depend only on the row's factor
        // and the notice value.
        m_Formulas.m_Texts[kPresentTestFormula] = "x=1000";
        // The manager is given a pointer to the fixture's formula source, so TearDown destroys it
        // while that member still exists.
        CFormulaMgr::CreateInstance(&m_Formulas);
        m_Money.m_Block.nSilver = 600;
        m_Tables.AddRow(kPresentTestType, kPresentTestParam, "From %s, with thanks");
        m_pButton = LoadWorld<DlgFriendPresentBtn>("DlgFriendPresent_Btn.xml");
        ASSERT_NE(m_pButton, nullptr);
        // Nothing is pending yet, so the button has to start hidden.
        ASSERT_FALSE(m_pButton->IsVisible());
    }
    void TearDown() override
    {
        CFormulaMgr::DestroyInstance();
        g_pCurrencyManageSpec = nullptr;
        g_pFriendLargess = nullptr;
        WorldWindowTest::TearDown();
    }

    // A notice from the friend, as the server announces it.
    void Arrive(uint32_t id, const char* name, int32_t param = kPresentTestParam, uint32_t value = 0)
    {
        // The message carries only the id. The name, param and value must already be in the store
        // when the button looks the notice up.
        m_Spec.m_Notices.push_back({name, id, uint32_t(kPresentTestType), uint32_t(param), value});
        Notify(INLMSG_S2C_FRIEND_LARGESS_SPRING_NOTIFY, [id](IMessageWriter& w) { w.WriteBits(id, 32); });
    }
    // Clicks the button; the shown dialog of the oldest pending friend.
    DlgFriendPresent* Open()
    {
        // The oldest id is read before the click, because the click takes it off the queue. With
        // an empty queue the id is 0.
        const uint32_t id = m_pButton->GetPendingIds().empty() ? 0 : m_pButton->GetPendingIds().front();
        m_pButton->GetButton()->Click();
        // Hidden dialogs stay in the list for reuse, so a match must be visible as well as belong
        // to this friend. Null means the click showed no dialog.
        for (DlgFriendPresent* dialog : m_pButton->GetPresentDialogs())
            if (dialog->IsVisible() && dialog->GetPresent().nFriendId == id)
                return dialog;
        return nullptr;
    }
    static CHUDRadioButton* Radio(DlgFriendPresent* dialog, const char* name)
    {
        return dynamic_cast<CHUDRadioButton*>(dialog->FindChildByName(name));
    }
    static CHUDRadioButton* Option(DlgFriendPresent* dialog, int i)
    {
        return Radio(dialog, ("DlgFriendPresent_RadPresent_" + std::to_string(i)).c_str());
    }
    // Checks an option radio as a click does: checked, then its event.
    static void Choose(DlgFriendPresent* dialog, int i)
    {
        Option(dialog, i)->SetCheck(1);
        Option(dialog, i)->RaisePlainEvent(109);
    }
    // Joins the text of all elements in all paragraphs without separators, so styles and breaks
    // disappear. Markup inside a name that had been parsed would be absent from the result, which
    // is how the name test notices it.
    static std::u16string Plain(DlgFriendPresent* dialog, const char* name)
    {
        auto* label = dynamic_cast<CHUDRichLabel*>(dialog->FindChildByName(name));
        std::u16string text;
        for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                text += element->GetText();
        return text;
    }
    static std::u16string Wide(const char* utf8)
    {
        std::u16string wide;
        KyvUtf8ToWide(utf8, std::strlen(utf8), wide);
        return wide;
    }
    static std::string ReadText(logintest::CFields& read)
    {
        std::string text;
        // Reads bytes up to the terminating zero or until less than a byte is left. The zero is
        // consumed, so the next read starts on the following field.
        for (char ch; read.Remaining() >= 8 && (ch = char(read.Bits(8))) != 0;)
            text += ch;
        return text;
    }
    std::vector<CRecordedMessage> PresentRequests() const
    {
        std::vector<CRecordedMessage> sent;
        // Other requests can share this route and message number, so the event id picks out the
        // present requests.
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6))
            if (m.GetEventId() == uint32_t(INLMSG_C2GS_FRIEND_LARGESS_REQUEST))
                sent.push_back(m);
        return sent;
    }

    CPresentTestTables m_Tables;
    CPresentTestSpec m_Spec;
    CPresentTestCurrency m_Money;
    CPresentTestFormulas m_Formulas;
    DlgFriendLargess* m_pButton = nullptr;
};

TEST_F(DlgFriendLargessTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgFriendLargess, m_pButton);
    // The notice button fails without a line.
    for (const char* control : {"DlgFriendPresent_Btn_Btn", "DlgFriendPresent_Btn_PicSprShowBox"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgFriendPresent_Btn.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFriendLargess>("Broken.xml"), nullptr);
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
    // The present dialog names what it misses.
    std::vector<std::string> controls = {"DlgFriendPresent_RblObject", "DlgFriendPresent_LblPayTitle",
                                         "DlgFriendPresent_Rbl",       "DlgFriendPresent_BtnCancel",
                                         "DlgFriendPresent_BtnClose",  "DlgFriendPresent_BtnHelp",
                                         "DlgFriendPresent_BtnSend",   "DlgFriendPresent_Edt"};
    // The numbered controls are generated: four costs and four options, then five message radios.
    // With the eight named ones that makes 21 layouts, each lacking one control.
    for (int i = 0; i < 4; ++i) {
        controls.push_back("DlgFriendPresent_LblPay_" + std::to_string(i));
        controls.push_back("DlgFriendPresent_RadPresent_" + std::to_string(i));
    }
    for (int i = 0; i < 5; ++i)
        controls.push_back("DlgFriendPresent_Rad_" + std::to_string(i));
    for (const std::string& control : controls) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(DlgFriendPresent::kLayout, control.c_str()));
        m_pBed->Engine().ClearConsoleLines();
        // The dialog is created by hand so that the load's result can be checked directly. After
        // the failed load the test still owns it and deletes it.
        auto* present = new DlgFriendPresent();
        EXPECT_FALSE(GetFactoryMgr()->LoadDialogLayout(present, "Broken.xml"));
        delete present;
        EXPECT_TRUE(ConsoleHas(", File DlgFriendPresent, Line "));
    }
}

TEST_F(DlgFriendLargessTest, TheNoticeValueScalesTheExperience)
{
    // The factor starts at 0.1, reaches 1.0 at 1000 and stays there for anything larger. It does
    // not rise evenly: half of the range already gives 0.8125.
    const struct {
        uint32_t value;
        double factor;
    } cases[] = {{0, 0.1}, {500, 0.8125}, {1000, 1.0}, {1001, 1.0}, {0xFFFFFFFFu, 1.0}, {100, 0.2805}};
    for (const auto& c : cases)
        EXPECT_NEAR(DlgFriendPresent::ExperienceFactor(c.value), c.factor, 1e-12) << c.value;
    EXPECT_EQ(DlgFriendPresent::PresentExperience(1000.0, 1.0f, 0), 100u);
    // 400 times 2.5 times 0.8125 is 812.5, and the fraction is dropped.
    EXPECT_EQ(DlgFriendPresent::PresentExperience(400.0, 2.5f, 500), 812u);
    // A negative result wraps around to the top of the 32-bit range instead of being clamped to 0.
    EXPECT_EQ(DlgFriendPresent::PresentExperience(-1.0, 1.0f, 1000), 4294967295u) << "taken as unsigned";
}

TEST_F(DlgFriendLargessTest, TheOlderNoticeOpensFirstAndTheButtonStaysUntilTheLast)
{
    Arrive(7, "Ann");
    EXPECT_TRUE(m_pButton->IsVisible());
    // The button takes its picture from the icon of the present row that matches the notice.
    EXPECT_EQ(m_pButton->GetButton()->GetBGStyle(), GetHUDRes()->GetBGStyle(kPresentTestIcon));
    Arrive(8, "Bo");
    Arrive(9, "Cy", 99); // no present row: queued, but nothing shown for it
    EXPECT_EQ(m_pButton->GetPendingIds(), (std::deque<uint32_t>{7, 8, 9}));

    DlgFriendPresent* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->GetPresent().strFriendName, "Ann");
    ASSERT_NE(first->GetCaption(), nullptr);
    EXPECT_EQ(first->GetCaption()->GetText(), u"Spring present");
    // Friends 8 and 9 are still waiting, so opening the first present must not hide the button.
    EXPECT_TRUE(m_pButton->IsVisible());
    EXPECT_TRUE(m_pButton->IsAnyPresentWindowShown());

    // The first dialog is still on screen and cannot be reused, so this click has to create a
    // second one.
    DlgFriendPresent* second = Open();
    ASSERT_EQ(m_pButton->GetPresentDialogs().size(), 2u) << "the first is still up";
    EXPECT_EQ(second->GetPresent().strFriendName, "Bo");

    // A hidden dialog is taken again.
    first->Show(false);
    Open();
    // The last click was for friend 9, who has no present row. It adds no dialog but still takes
    // the notice off the queue and out of the store, which leaves nothing pending and hides the
    // button.
    EXPECT_EQ(m_pButton->GetPresentDialogs().size(), 2u);
    EXPECT_TRUE(m_Spec.m_Notices.empty());
    EXPECT_FALSE(m_pButton->IsVisible());
    EXPECT_TRUE(m_pButton->GetPendingIds().empty());
}

TEST_F(DlgFriendLargessTest, AFriendsNameShowsAsTyped)
{
    // The names contain tags, a format specifier, a placeholder and closing markup. Each must come
    // through the "From %s, with thanks" text and the rich label character for character.
    for (const char* name : {"<b>%s", "#name# &amp;", "</Paragraph></Content>"}) {
        SCOPED_TRACE(name);
        Arrive(7, name);
        DlgFriendPresent* present = Open();
        ASSERT_NE(present, nullptr);
        EXPECT_EQ(Plain(present, "DlgFriendPresent_RblObject"), u"From " + Wide(name) + u", with thanks");
        // Every round uses friend 7. A dialog left visible would be found first by the next Open
        // and would still show the previous name.
        present->Show(false);
    }
}

TEST_F(DlgFriendLargessTest, TheOptionsFollowTheSilver)
{
    // A notice value of 500 gives an experience factor of 0.8125, which the experience line below
    // relies on.
    Arrive(7, "Ann", kPresentTestParam, 500);
    DlgFriendPresent* present = Open();
    ASSERT_NE(present, nullptr);
    // 600 wen: the first two amounts only.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* cost = dynamic_cast<CHUDLabel*>(present->FindChildByName(("DlgFriendPresent_LblPay_" + std::to_string(i)).c_str()));
        const uint32_t costs[] = {100, 500, 1000, 2000};
        EXPECT_EQ(cost->GetCaption(), FormatMoney(costs[i], false, 3));
        // An option is usable when the silver covers its cost: 600 pays for 100 and 500 but not
        // for 1000 or 2000.
        EXPECT_EQ(cost->IsEnable(), i < 2);
        EXPECT_EQ(Option(present, i)->IsEnable(), i < 2);
        EXPECT_FALSE(Option(present, i)->GetCheck());
    }
    EXPECT_EQ(present->GetSelectedOption(), -1);
    // The Rad controls pick the message and the RadPresent controls pick the amount. A message is
    // checked from the start, while an amount has to be chosen.
    EXPECT_TRUE(Radio(present, "DlgFriendPresent_Rad_0")->GetCheck());
    EXPECT_EQ(Radio(present, "DlgFriendPresent_Rad_2")->GetCaption(), u"Well met");
    EXPECT_EQ(dynamic_cast<CHUDEditBox*>(present->FindChildByName("DlgFriendPresent_Edt"))->GetText(),
              u"My own words");
    EXPECT_EQ(Plain(present, "DlgFriendPresent_LblPayTitle"), u"") << "no option is checked yet";

    Choose(present, 1);
    EXPECT_EQ(present->GetSelectedOption(), 1);
    EXPECT_EQ(Plain(present, "DlgFriendPresent_LblPayTitle"),
              GetHUDString("IDS_DLG_FRIENDPRESENT_TITLELABEL2_1") + u"25%" +
                  GetHUDString("IDS_DLG_FRIENDPRESENT_TITLELABEL2_2"));
    // 1000 from the formula, times 0.8125 for the notice value.
    EXPECT_EQ(Plain(present, "DlgFriendPresent_Rbl"),
              GetHUDString("IDS_DLG_FRIENDPRESENT_TITLELABEL3_1") + FormatMoney(500, false, 3) +
                  GetHUDString("IDS_DLG_FRIENDPRESENT_TITLELABEL3_2") + u"812" +
                  GetHUDString("IDS_DLG_FRIENDPRESENT_TITLELABEL3_3"));

    // More silver keeps the choice; less than it costs drops it.
    m_Money.m_Block.nSilver = 5000;
    // The dialog learns of new silver through this message, since changing the block sends
    // nothing.
    Notify(INLMSG_CURRENCY_NOTIFY);
    EXPECT_EQ(present->GetSelectedOption(), 1);
    EXPECT_TRUE(Option(present, 1)->GetCheck());
    EXPECT_TRUE(Option(present, 3)->IsEnable());
    m_Money.m_Block.nSilver = 400;
    // Option 1 costs 500 and only 400 is left. The choice is dropped and the charge and experience
    // lines go blank, while option 0 at 100 could still be paid.
    Notify(INLMSG_CURRENCY_NOTIFY);
    EXPECT_EQ(present->GetSelectedOption(), -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Option(present, i)->GetCheck()) << i;
    EXPECT_FALSE(Option(present, 1)->IsEnable());
    EXPECT_EQ(Plain(present, "DlgFriendPresent_LblPayTitle"), u"");
    EXPECT_EQ(Plain(present, "DlgFriendPresent_Rbl"), u"");
}

TEST_F(DlgFriendLargessTest, SendingNeedsAnOptionAndCarriesEveryField)
{
    // The unusual value 321 makes the last field of the request easy to recognise.
    Arrive(7, "Ann", kPresentTestParam, 321);
    DlgFriendPresent* present = Open();
    ASSERT_NE(present, nullptr);
    auto* send = dynamic_cast<CHUDButton*>(present->FindChildByName("DlgFriendPresent_BtnSend"));
    // With no amount chosen, the click sends nothing and looks up message 17202 instead.
    send->Click();
    EXPECT_TRUE(PresentRequests().empty());
    EXPECT_EQ(m_Tables.m_Messages, std::vector<uint32_t>{17202});

    // The first case sends the row's prepared text. The second sends what was typed, converted to
    // UTF-8, where the one character U+4E0A becomes three bytes.
    const struct {
        const char* radio;
        std::u16string typed;
        std::string message;
    } cases[] = {
        {"DlgFriendPresent_Rad_1", u"", "Cheers"},
        {"DlgFriendPresent_Rad_4", u"See you \u4E0A", "See you \xE4\xB8\x8A"},
    };
    // The amount is chosen once and has to survive the first send, because the dialog stays open
    // for the second case.
    Choose(present, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        // The previous round's request is cleared so that exactly one is counted below.
        ClearSent();
        Radio(present, c.radio)->SetCheck(1);
        if (!c.typed.empty())
            dynamic_cast<CHUDEditBox*>(present->FindChildByName("DlgFriendPresent_Edt"))->SetText(c.typed);
        send->Click();
        const std::vector<CRecordedMessage> sent = PresentRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].m_Flags, 1u);
        // The reads below follow the order of the fields in the message, so a field added, dropped
        // or moved makes them fail. The final check for no remaining bits catches anything
        // appended.
        logintest::CFields read(sent[0]);
        EXPECT_EQ(read.U32(), 6u);
        EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2GS_FRIEND_LARGESS_REQUEST));
        EXPECT_EQ(ReadText(read), c.message);
        EXPECT_EQ(ReadText(read), "Ann");
        EXPECT_EQ(read.U32(), uint32_t(kPresentTestType));
        EXPECT_EQ(read.U32(), uint32_t(kPresentTestParam));
        EXPECT_EQ(read.U32(), 0u);
        EXPECT_EQ(read.U32(), 7u);
        EXPECT_EQ(read.U32(), 321u);
        EXPECT_EQ(read.Remaining(), 0u);
        EXPECT_TRUE(present->IsVisible()) << "the dialog waits for the confirmation";
    }
}

TEST_F(DlgFriendLargessTest, OnlyTheConfirmationForItsFriendClosesTheDialog)
{
    Arrive(7, "Ann");
    DlgFriendPresent* present = Open();
    ASSERT_NE(present, nullptr);
    // Each of the first three cases has one thing wrong: another friend, a failed result or
    // another operation. The matching one comes last, because all four act on the same dialog and
    // it closes it.
    const struct {
        uint32_t operation, result;
        const char* text;
        bool open;
    } cases[] = {{9, 1, "8", true}, {9, 0, "7", true}, {3, 1, "7", true}, {9, 1, "7", false}};
    for (const auto& c : cases) {
        Notify(INLMSG_S2O_MAIL_OPERATE_RESPONSE, [&c](IMessageWriter& w) {
            w.WriteBits(c.operation, 32);
            w.WriteBits(c.result, 32);
            w.WriteString(c.text);
        });
        EXPECT_EQ(present->IsVisible(), c.open) << c.operation << "/" << c.result << " " << c.text;
    }
}

TEST_F(DlgFriendLargessTest, LogoutAndTheQuitWindowsTakeTheDialogsAway)
{
    // The service is a global that binding replaces, so the old one is kept and put back at the
    // end of the test.
    IPvpWindowService* saved = GetPvpWindowService();
    BindPvpWindows();
    IPvpWindowService* pvp = GetPvpWindowService();
    ASSERT_NE(pvp, nullptr);
    EXPECT_TRUE(pvp->HasFriendLargess());

    CHUDScreen* world = GetWindowManager()->FindScreen(2);
    // The window count before any present opens is the baseline. It shows that dialogs really
    // leave the screen and are not merely hidden.
    const size_t windows = world->GetTopWindows().size();
    Arrive(7, "Ann");
    Arrive(8, "Bo");
    Arrive(9, "Cy");
    // Two clicks open friends 7 and 8 and leave 9 waiting, so the next checks cover shown dialogs
    // and a pending notice together.
    Open();
    Open();
    EXPECT_TRUE(pvp->IsAnyPresentWindowShown());
    EXPECT_EQ(world->GetTopWindows().size(), windows + 2);
    // Takes down the open dialogs but leaves the queue alone, so friend 9 can still be opened
    // afterwards.
    m_pButton->CloseAllNotices();
    EXPECT_FALSE(pvp->IsAnyPresentWindowShown());
    EXPECT_EQ(world->GetTopWindows().size(), windows);
    EXPECT_TRUE(m_pButton->IsVisible()) << "the queue and the button stay";
    EXPECT_EQ(m_pButton->GetPendingIds(), std::deque<uint32_t>{9});

    Open();
    // Friend 9's dialog is open and friend 10 is waiting, so the logout has both a window and a
    // queue entry to clear.
    Arrive(10, "Di");
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pButton->GetPendingIds().empty());
    EXPECT_TRUE(m_pButton->GetPresentDialogs().empty());
    EXPECT_EQ(world->GetTopWindows().size(), windows);
    EXPECT_FALSE(m_pButton->IsVisible());
    // The confirmation after the dialogs went reaches nobody.
    Notify(INLMSG_S2O_MAIL_OPERATE_RESPONSE, [](IMessageWriter& w) {
        // This is a successful confirmation for friend 9, whose dialog was open until the logout.
        // A listener left behind by that dialog would be reached here.
        w.WriteBits(9, 32);
        w.WriteBits(1, 32);
        w.WriteString("9");
    });

    // Unbinding leaves no service at all, so the saved one is restored only after that has been
    // checked.
    UnbindPvpWindows();
    EXPECT_EQ(GetPvpWindowService(), nullptr);
    SetPvpWindowService(saved);
}

} // namespace
