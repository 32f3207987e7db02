// The currency charge and exchange windows on their layouts: the controls
// they need, the previews while the player types, the confirmations and the
// exchange requests field by field, the caps, the rates, the server's
// confirmation message, and the switch between the two windows.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "DlgCurrencyCharge.h"
#include "DlgCurrencyExchange.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

// Makes message texts predictable, so a test can compare a whole bulletin with a string built from
// the id and its arguments.
class CCurrencyWindowsData final : public CDataTemplate {
public:
    // Entries are filled in on demand from a const method, hence mutable. A std::map keeps its
    // elements in place, so a pointer returned for one id stays valid when others are added.
    mutable std::map<uint32_t, Error> m_Errors;
    // Every system message reads "M<id>" and its arguments.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        Error& e = m_Errors[id];
        e.iID = id;
        // The doubled percent signs survive this call as plain ones: id 5133 stores "M5133
        // %s|%s|%s|%s", which is then the format for the real arguments.
        std::snprintf(e.szChinese, sizeof(e.szChinese), "M%u %%s|%%s|%%s|%%s", id);
        // This message gets its first argument as a number, so its first placeholder has to be %d;
        // a %s would read the number as a pointer.
        if (id == 5144)
            std::snprintf(e.szChinese, sizeof(e.szChinese), "M%u %%d|%%s|%%s|%%s", id);
        return &e;
    }
};

// Holds both windows over one shared purse. Tests write the purse fields directly and then raise
// the notification that makes a window read them again.
class CurrencyWindowsTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The layouts have to be in the bed before LoadWorld asks for them below.
        for (const char* layout : {"DlgCurrencyCharge.xml", "DlgCurrencyExchange.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Set after the base SetUp, so this fixture's table is the one left in place when the
        // windows load.
        g_pDataTemplate = &m_Data;
        g_pCurrencyManageSpec = &m_Purse;
        m_pCharge = LoadWorld<DlgCurrencyCharge>("DlgCurrencyCharge.xml");
        m_pExchange = LoadWorld<DlgCurrencyExchange>("DlgCurrencyExchange.xml");
        ASSERT_NE(m_pCharge, nullptr);
        ASSERT_NE(m_pExchange, nullptr);
        // Drops whatever loading sent, so tests count just their own requests.
        ClearSent();
    }
    void TearDown() override
    {
        // The purse is a member of this fixture, so the global must not keep pointing at it.
        g_pCurrencyManageSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // Typed as a player types: the edit focused, emptied, then the keys.
    void TypeInto(CHUDEditBox* edit, const std::u16string& text)
    {
        // The cast relies on the edit being a direct child of its dialog.
        CHUDDialog* dialog = static_cast<CHUDDialog*>(edit->GetParent());
        GetWindowManager()->GetActiveScreen()->SetFocusWindow(dialog);
        dialog->SetFocusWindow(edit);
        edit->SetFocus(true);
        // Emptying first keeps the new keys from being added to an earlier entry. With an empty
        // text no key follows, and the box simply stays empty.
        edit->SetText(u"");
        m_pBed->Type(text);
    }
    // Gives null when the name is missing or belongs to another kind of control.
    CHUDEditBox* ExchangeEdit(const char* name) const
    {
        return dynamic_cast<CHUDEditBox*>(m_pExchange->FindChildByName(name));
    }
    // Looks for a visible message box on the world screen whose label equals the string table's
    // text. Refusals are checked this way, while the questions a test answers are collected in
    // m_Boxes.
    bool ErrorBoxShown(const char* key) const
    {
        const std::u16string& text = GetHUDString(key);
        for (CHUDWindow* window : GetWindowManager()->FindScreen(kScreenWorld)->GetTopWindows())
            if (auto* box = dynamic_cast<TKyvMessageBox*>(window))
                if (box->IsVisible() && box->GetLabel() && box->GetLabel()->GetCaption() == text)
                    return true;
        return false;
    }
    // Collects the texts of the system bulletins recorded since the last clearing, in order.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> shown;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
            if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
                continue;
            const std::string bytes(m.m_Data.begin(), m.m_Data.end());
            // The search starts at byte 20, so an earlier byte that happens to equal 'M' is not
            // taken for the start of the text.
            const size_t at = bytes.find('M', 20);
            if (at != std::string::npos)
                shown.push_back(bytes.substr(at, bytes.find('\0', at) - at));
        }
        return shown;
    }
    // The GUI control reports sent: flag (64 bits, here below 2^32) and state.
    std::vector<uint32_t> GuiControls() const
    {
        // Flat pairs of flag and state: {8192, 1} is one report, and two reports give four
        // entries.
        std::vector<uint32_t> reports;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // Read just to step past the first word to the message id.
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_GUICONTROL))
                continue;
            const uint32_t low = read.U32();
            // Only the low half is returned, so a set bit in the high half must fail here rather
            // than vanish.
            EXPECT_EQ(read.U32(), 0u);
            reports.push_back(low);
            reports.push_back(uint32_t(read.Bits(8)));
        }
        return reports;
    }
    static std::string Narrow(const std::u16string& text)
    {
        std::string out;
        WideToMultiByte(text.c_str(), out, false);
        return out;
    }

    CCurrencyWindowsData m_Data;
    CCurrencyManageSpec m_Purse;
    DlgCurrencyCharge* m_pCharge = nullptr;
    DlgCurrencyExchange* m_pExchange = nullptr;
};

TEST_F(CurrencyWindowsTest, EachWindowNeedsItsControlsButNotTheRateLabels)
{
    // Each case removes one control from a layout. A required one stops the window from loading
    // and logs one line naming the member; a missing rate label does neither.
    const struct {
        const char* layout;
        const char* control;
        const char* logged; // null: the window loads
    } cases[] = {
        {"DlgCurrencyCharge.xml", "DlgCurrencyCharge_EdtRmb",
         "Load Control Failed m_pEdtRmb, File GuiInterfaces\\DlgCurrencyCharge"},
        {"DlgCurrencyCharge.xml", "DlgCurrencyCharge_BtnAccountCenter",
         "Load Control Failed m_pBtnAccountCenter, File GuiInterfaces\\DlgCurrencyCharge"},
        {"DlgCurrencyExchange.xml", "DlgCurrencyExchange_edtGTWen",
         "Load Control Failed m_ui.m_pEdtGTicketWen, File GuiInterfaces\\DlgCurrencyExchange"},
        {"DlgCurrencyExchange.xml", "DlgCurrencyExchange_BtnShowCharge",
         "Load Control Failed m_ui.m_pBtnShowCharge, File GuiInterfaces\\DlgCurrencyExchange"},
        {"DlgCurrencyExchange.xml", "DlgCurrencyExchange_LabelSilverRate", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Built anew from the source layout, so the control removed by one case is not missing in
        // the next.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        CHUDDialog* dialog = nullptr;
        if (std::strcmp(c.layout, "DlgCurrencyCharge.xml") == 0)
            dialog = LoadWorld<DlgCurrencyCharge>(c.layout);
        else
            dialog = LoadWorld<DlgCurrencyExchange>(c.layout);
        EXPECT_EQ(dialog != nullptr, c.logged == nullptr);
        size_t found = 0;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            found += c.logged && line.find(c.logged) != std::string::npos;
        EXPECT_EQ(found, c.logged ? 1u : 0u);
        // Takes the extra window off the screen before the next case loads another.
        if (dialog)
            GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(dialog, true);
    }
}

TEST_F(CurrencyWindowsTest, TheChargePreviewFollowsThePointsHeld)
{
    m_Purse.m_nChargeRate = 300;
    m_Purse.m_nRemainPoints = 10;
    m_pCharge->Show(true);
    {
        const std::vector<Request> sent = Requests();
        // Showing sends two messages: the query for the points, checked as the first, and the GUI
        // control report.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, uint32_t(INLMSG_CURRENCY_QUERY_GAME_POINT)}));
        EXPECT_EQ(sent[0].restBits, 0u);
        EXPECT_EQ(GuiControls(), (std::vector<uint32_t>{8192, 1}));
    }
    Notify(INLMSG_CURRENCY_NOTIFY_GAME_POINT);
    std::u16string remain;
    FormatW(remain, GetHUDString("IDS_REMAIN_POINT").c_str(), int64_t(10));
    EXPECT_EQ(m_pCharge->GetRemainLabel()->GetCaption(), remain);
    // At a rate of 300 with 10 points held, 10 gives 3000 and may be charged, while 11 shows the
    // refusal text in place of the gain. An empty box counts as 0 and leaves the button off.
    const struct {
        const char16_t* typed;
        std::u16string gain;
        bool enabled;
    } cases[] = {
        {u"", FormatMoney(0, false, 0), false},
        {u"10", FormatMoney(3000, false, 0), true}, // exactly the points held
        {u"11", GetHUDString("IDS_DLG_CURRENCY_INSUFFICIENT_GAME_POINT"), false},
        {u"1", FormatMoney(300, false, 0), true},
    };
    for (const auto& c : cases) {
        // The trace shows the length of the typed text, not the text itself.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)).size());
        TypeInto(m_pCharge->GetPointsEdit(), c.typed);
        EXPECT_EQ(m_pCharge->GetGainLabel()->GetCaption(), c.gain);
        EXPECT_EQ(m_pCharge->GetChargeButton()->IsEnable(), c.enabled);
    }
    Notify(INLMSG_CURRENCY_RATE_NOTIFY);
    std::u16string rate;
    FormatW(rate, GetHUDString("IDS_DLG_CURRENCY_CHARGE_RATE_FMT_NORM").c_str(), FormatMoney(300, false, 1));
    EXPECT_EQ(m_pCharge->GetRateLabel()->GetCaption(), rate);
    // Hiding reports it; logging in hides.
    ClearSent();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pCharge->IsVisible());
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(GuiControls(), (std::vector<uint32_t>{8192, 2}));
    // Hidden again, there is nothing to report.
    ClearSent();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(Requests().empty());
}

// A typed number counts its first 18 digits only: from a layout that lets
// the points box take more, the number stays large and positive instead of
// wrapping into one the player holds, and nothing is charged.
TEST_F(CurrencyWindowsTest, TypedPointsReadAtMostEighteenDigits)
{
    std::string layout = logintest::ReadSourceFile("DlgCurrencyCharge.xml");
    const std::string limit = "<MaxLength>9</MaxLength>";
    // Guards the erase below, which would throw if the limit were not found.
    ASSERT_NE(layout.find(limit), std::string::npos);
    layout.erase(layout.find(limit), limit.size());
    // Saved under a name of its own, so the normal layout keeps its limit.
    m_pBed->WriteFile("HUD/DlgCurrencyChargeLong.xml", layout);
    DlgCurrencyCharge* charge = LoadWorld<DlgCurrencyCharge>("DlgCurrencyChargeLong.xml");
    ASSERT_NE(charge, nullptr);
    m_Purse.m_nChargeRate = 300;
    m_Purse.m_nRemainPoints = 10;
    charge->Show(true);
    Notify(INLMSG_CURRENCY_NOTIFY_GAME_POINT);
    // Nineteen nines are more than a signed 64-bit number can hold, so digits after the eighteenth
    // are dropped: 12345678901234567890 reads as 123456789012345678.
    const struct {
        std::u16string typed;
        int64_t points;
    } cases[] = {
        {std::u16string(18, u'9'), 999999999999999999},
        {std::u16string(19, u'9'), 999999999999999999},
        {std::u16string(30, u'9'), 999999999999999999},
        {u"12345678901234567890", 123456789012345678},
        {u"7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.size());
        TypeInto(charge->GetPointsEdit(), c.typed);
        // Shows that the box really took every digit, so the cut happens when the number is read.
        ASSERT_EQ(charge->GetPointsEdit()->GetText(), c.typed);
        EXPECT_EQ(charge->GetTypedPoints(), c.points);
        const bool held = c.points <= 10;
        EXPECT_EQ(charge->GetChargeButton()->IsEnable(), held);
        if (!held) {
            EXPECT_EQ(charge->GetGainLabel()->GetCaption(), GetHUDString("IDS_DLG_CURRENCY_INSUFFICIENT_GAME_POINT"));
        }
        ClearSent();
        // Answers yes and calls Charge directly, past the disabled button, so a missing request
        // can only come from the check on the points held.
        AnswerBox(2);
        charge->Charge();
        EXPECT_EQ(Requests().size(), held ? 1u : 0u);
    }
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(charge, true);
}

TEST_F(CurrencyWindowsTest, AChargeIsAskedAndSentOnlyOnYesAndNeverPastTheGoldCap)
{
    m_Purse.m_nChargeRate = 10000;
    m_Purse.m_nRemainPoints = 50;
    m_pCharge->Show(true);
    Notify(INLMSG_CURRENCY_NOTIFY_GAME_POINT);
    TypeInto(m_pCharge->GetPointsEdit(), u"7");
    ClearSent();
    // Answer 4 declines: the question is recorded, nothing is sent and the typed 7 stays. Answer 2
    // is the yes used below.
    AnswerBox(4);
    m_pCharge->Charge();
    ASSERT_EQ(m_Boxes.size(), 1u);
    std::u16string question;
    // The question names the gain, 7 x 10,000 = 70,000.
    FormatW(question, GetHUDString("IDS_DLG_CURRENCY_CHARGE_CONFIRM").c_str(), FormatMoney(70000, false, 0));
    EXPECT_EQ(m_Boxes[0], question);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_pCharge->GetPointsEdit()->GetText(), u"7");

    AnswerBox(2);
    // Goes through the button this time, so its link to Charge is covered too.
    m_pCharge->GetChargeButton()->Click();
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The last three words are the currency given, the currency wanted and the amount. The amount
    // is the 7 points, not the gold they bring.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, uint32_t(INLMSG_CURRENCY_EXCHANGE_REQUEST), 10, 1, 7}));
    EXPECT_EQ(sent[0].restBits, 0u);

    // 99,930,001 + 7 x 10,000 reaches 100,000,000: refused, input reset.
    m_Purse.m_Currency.nGold = 99930001;
    ClearSent();
    // m_Boxes keeps earlier questions, so the count is saved to show that no new one was asked.
    const size_t boxes = m_Boxes.size();
    m_pCharge->Charge();
    EXPECT_TRUE(ErrorBoxShown("IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW"));
    EXPECT_EQ(m_Boxes.size(), boxes);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_pCharge->GetPointsEdit()->GetText().empty());
    EXPECT_FALSE(m_pCharge->GetChargeButton()->IsEnable());
}

TEST_F(CurrencyWindowsTest, ExchangesPreviewAskAndSendTheAmountInWen)
{
    m_Purse.m_nSilverRate = 95;
    m_Purse.m_nSilverTicketRate = 90;
    m_Purse.m_Currency.nGold = 20000;
    m_Purse.m_Currency.nGoldTicket = 500;
    m_pExchange->Show(true);
    EXPECT_EQ(GuiControls(), (std::vector<uint32_t>{8192, 1}));
    EXPECT_EQ(m_pExchange->GetControls().m_pLabelGainSilver->GetCaption(), FormatMoney(0, true, 0));
    Notify(INLMSG_CURRENCY_NOTIFY);
    EXPECT_EQ(m_pExchange->GetControls().m_pLabelRemainGold->GetCaption(), FormatMoney(20000, false, 0));
    EXPECT_EQ(m_pExchange->GetControls().m_pLabelRemainGoldTicket->GetCaption(), FormatMoney(500, false, 0));

    // Three boxes make one amount in wen: 1 x 10,000 + 2 x 100 + 3 = 10,203. At a rate of 95 that
    // previews as 969,285 silver.
    TypeInto(ExchangeEdit("DlgCurrencyExchange_edtGDing"), u"1");
    TypeInto(ExchangeEdit("DlgCurrencyExchange_edtGLiang"), u"2");
    TypeInto(ExchangeEdit("DlgCurrencyExchange_edtGWen"), u"3");
    EXPECT_EQ(m_pExchange->GetGoldAmount(), 10203);
    EXPECT_EQ(m_pExchange->GetControls().m_pLabelGainSilver->GetCaption(), FormatMoney(10203 * 95, false, 0));
    EXPECT_TRUE(m_pExchange->GetControls().m_pBtnExchangeGold->IsEnable());
    // 6 liang are 600 wen, more than the 500 gold tickets held.
    TypeInto(ExchangeEdit("DlgCurrencyExchange_edtGTLiang"), u"6");
    EXPECT_EQ(m_pExchange->GetControls().m_pLabelGainSilverTicket->GetCaption(),
              GetHUDString("IDS_DLG_CURRENCY_INSUFFICIENT_GOLD_TICKET"));
    EXPECT_FALSE(m_pExchange->GetControls().m_pBtnExchangeGoldTicket->IsEnable());

    ClearSent();
    AnswerBox(4);
    m_pExchange->ExchangeGold();
    ASSERT_EQ(m_Boxes.size(), 1u);
    std::u16string question;
    FormatW(question, GetHUDString("IDS_DLG_CURRENCYEXCHANGE_G2S_CONFIRM").c_str(), FormatMoney(10203, false, 0),
            FormatMoney(10203 * 95, false, 0));
    EXPECT_EQ(m_Boxes[0], question);
    EXPECT_TRUE(Requests().empty());
    AnswerBox(2);
    m_pExchange->ExchangeGold();
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Gold goes out as currency 1 for 3, and gold tickets below as 2 for 4. The amount is the wen
    // given, not the silver gained.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, uint32_t(INLMSG_CURRENCY_EXCHANGE_REQUEST), 1, 3, 10203}));

    // 5 liang are 500 wen, exactly what is held, which is still allowed.
    TypeInto(ExchangeEdit("DlgCurrencyExchange_edtGTLiang"), u"5");
    ClearSent();
    AnswerBox(2);
    m_pExchange->ExchangeGoldTicket();
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, uint32_t(INLMSG_CURRENCY_EXCHANGE_REQUEST), 2, 4, 500}));

    // Silver that would reach 100,000,000 is refused and the side emptied.
    m_Purse.m_Currency.nSilver = 100000000 - 10203 * 95;
    ClearSent();
    const size_t boxes = m_Boxes.size();
    m_pExchange->ExchangeGold();
    EXPECT_TRUE(ErrorBoxShown("IDS_DLG_MALL_GOLDTRADE_SILVER_OVERFLOW"));
    EXPECT_EQ(m_Boxes.size(), boxes);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_pExchange->GetGoldAmount(), 0);
    EXPECT_FALSE(m_pExchange->GetControls().m_pBtnExchangeGold->IsEnable());
    // Nothing typed: nothing asked.
    m_pExchange->ExchangeGold();
    EXPECT_EQ(m_Boxes.size(), boxes);

    // Long edits cannot wrap the amount into something held.
    m_Purse.m_Currency.nGold = 99999999;
    // SetText puts in more digits than a player could hold. The other two gold boxes were emptied
    // by the refusal above, so the amount is this number times 10,000, computed in 64 bits and far
    // above the 99,999,999 held.
    ExchangeEdit("DlgCurrencyExchange_edtGDing")->SetText(u"99999999999");
    EXPECT_EQ(m_pExchange->GetGoldAmount(), int64_t(99999999999) * 10000);
    m_pExchange->ExchangeGold();
    EXPECT_TRUE(Requests().empty());
}

TEST_F(CurrencyWindowsTest, RatesAndTheServersConfirmationAreShown)
{
    m_Purse.m_nSilverRate = 95;
    m_Purse.m_nSilverTicketRate = 90;
    Notify(INLMSG_CURRENCY_RATE_NOTIFY);
    std::u16string rate;
    FormatW(rate, GetHUDString("IDS_DLG_CURRENCY_CHARGE_SILVERTICKET_RATE").c_str(), FormatMoney(90, false, 0));
    // Looked up by name; the window also loads without its rate labels, but this layout has to
    // contain this one.
    EXPECT_EQ(static_cast<CHUDLabel*>(m_pExchange->FindChildByName("DlgCurrencyExchange_LabelSilverTicketRate"))
                  ->GetCaption(),
              rate);

    // From currency 10 the first amount is shown as a bare number, under message 5144. The other
    // case uses 5133, with both amounts written as money, and its 969,285 is 10,203 x 95.
    const struct {
        uint32_t from, to, fromAmount, toAmount;
        std::string expected;
    } cases[] = {
        {10, 1, 7, 70000,
         "M5144 7|" + Narrow(GetCurrencyName(10)) + "|" + Narrow(FormatMoney(70000, false, 0)) + "|" +
             Narrow(GetCurrencyName(1))},
        {1, 3, 10203, 969285,
         "M5133 " + Narrow(FormatMoney(10203, false, 0)) + "|" + Narrow(GetCurrencyName(1)) + "|" +
             Narrow(FormatMoney(969285, false, 0)) + "|" + Narrow(GetCurrencyName(3))},
    };
    for (const auto& c : cases) {
        ClearSent();
        // Fields go out in the order they are read: two 16-bit currencies, two 32-bit amounts and
        // a last 32-bit field, zero here.
        Notify(INLMSG_S2C_EXCHANGE_CONFIRM, [&c](IMessageWriter& w) {
            w.WriteBits(c.from, 16);
            w.WriteBits(c.to, 16);
            w.WriteBits(c.fromAmount, 32);
            w.WriteBits(c.toAmount, 32);
            w.WriteBits(0, 32);
        });
        // Comparing the whole list also proves that one confirmation gives one bulletin.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.expected});
    }
    // The windows switch to each other.
    m_pCharge->Show(true);
    // Each button hides its own window and shows the other, so the two are not open together after
    // a click.
    static_cast<CHUDButton*>(m_pCharge->FindChildByName("DlgCurrencyCharge_BtnShowExchange"))->Click();
    EXPECT_FALSE(m_pCharge->IsVisible());
    EXPECT_TRUE(m_pExchange->IsVisible());
    m_pExchange->GetControls().m_pBtnShowCharge->Click();
    EXPECT_TRUE(m_pCharge->IsVisible());
    EXPECT_FALSE(m_pExchange->IsVisible());
}

} // namespace
