// The item password dialog on its layout: the binding, the three modes'
// layouts, the request field by field with the stored forms, the empty and
// different fields, the typed characters, the answers and the opening rules,
// the forced reset box, the reset right, the keys and the masked trace.
#include "WorldWindowTestSupport.h"

#include <cstring>

#include "DlgItemPassword.h"
#include "DlgPackage.h"
#include "DlgSystem.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDEventSource.h"
#include "HUDLabel.h"
#include "HUDPasswordEditBox.h"
#include "HUDScreen.h"
#include "PlayerStatus.h"
#include "TKyvMessageBox.h"

namespace {

using logintest::CFields;
using worldtest::WorldWindowTest;

// Works the item password dialog as a player and the server would: boxes are typed into with the
// focus set, buttons pressed, and answers delivered as events. Show(mode) comes first, because the
// mode decides which boxes exist for the player; Fill and the OK button then lead to one request,
// which PasswordRequests takes apart field by field. FormOf gets the expected stored forms from a
// box of the dialog itself, so no case needs to know how they are built. Cases that run several
// rows close the dialog or log out between them, since the mode, the waiting item and the checked
// flag outlive a single request. The constant here is what the container and index hold when no
// item goes along.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Taken from the dialog, so reading a request and working out its width follow the size it uses.
constexpr size_t kForm = DlgItemPassword::kFormSize;

// A request 764 read back: kind, the two forms, container, index.
struct PasswordRequest {
    // The cases expect 1 from modes 1 and 2, 3 from mode 3, and 2 from the forced reset.
    uint32_t kind = 0;
    std::vector<uint8_t> oldForm, newForm;
    uint32_t container = 0, index = 0;
    // The bits left after the last field; zero shows that nothing follows the index.
    uint32_t restBits = 0;
};

// One dialog for each case, loaded on the world screen. The helpers act on m_pDlg and expect it to
// be shown in the right mode, except FormOf, which shows it by itself.
class DlgItemPasswordTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The reset right is read from the player's attributes, so the fake objects have to report
        // a player.
        m_Objects.m_bHasPlayer = true;
        m_pBed->WriteFile("HUD/DlgItemPassword.xml", logintest::ReadSourceFile("DlgItemPassword.xml"));
        m_pDlg = LoadWorld<DlgItemPassword>("DlgItemPassword.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ASSERT_EQ(g_pDlgItemPassword, m_pDlg);
        // Anything sent while loading is dropped, so the counts in the cases start at zero.
        ClearSent();
    }
    void TearDown() override
    {
        // The system menu adds its status while shown.
        ClearPlayerStatus();
        WorldWindowTest::TearDown();
    }

    // Typed as the player types, with the box focused.
    void TypeInto(CHUDEditBox* edit, const std::u16string& text)
    {
        // Typed characters follow the focus on two levels: the screen has to point at the dialog,
        // and the dialog at the box. The screen's focus is set only when it is elsewhere.
        CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
        if (world->GetFocusWindow() != m_pDlg)
            world->SetFocusWindow(m_pDlg);
        m_pDlg->SetFocusWindow(edit);
        m_pBed->Type(text);
    }
    void Fill(const std::u16string& oldText, const std::u16string& newText, const std::u16string& confirm)
    {
        // Boxes that the mode hides are skipped, so a case can pass all three texts in any mode;
        // mode 3 types only the old one. Show has to come before this.
        if (m_pDlg->GetOldEdit()->IsVisible())
            TypeInto(m_pDlg->GetOldEdit(), oldText);
        if (m_pDlg->GetNewEdit()->IsVisible())
            TypeInto(m_pDlg->GetNewEdit(), newText);
        if (m_pDlg->GetConfirmEdit()->IsVisible())
            TypeInto(m_pDlg->GetConfirmEdit(), confirm);
    }
    // The stored form a password box keeps for the text.
    std::vector<uint8_t> FormOf(const std::u16string& text)
    {
        // Mode 2 is shown because it has the new password box, which serves as the probe. Call
        // this before a case sets up its own state, since it closes the dialog at the end.
        if (!m_pDlg->IsVisible())
            m_pDlg->Show(2);
        CHUDEditBox* probe = m_pDlg->GetNewEdit();
        // The text and the stored form are cleared by two separate calls, so both are made before
        // typing and again before the box is given back.
        probe->SetText(u"");
        probe->ClearPasswordBlock();
        TypeInto(probe, text);
        std::vector<uint8_t> form(kForm);
        probe->CopyPasswordBlock(form.data());
        probe->SetText(u"");
        probe->ClearPasswordBlock();
        // Leaves the dialog hidden, so the case that follows has to show it again.
        m_pDlg->CloseAndClear();
        return form;
    }
    std::vector<PasswordRequest> PasswordRequests() const
    {
        std::vector<PasswordRequest> out;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            CFields read(m);
            read.U32();
            // Other requests on the same route are skipped, so the result counts only password
            // requests.
            if (read.U32() != uint32_t(INLMSG_OPT_WORTH_LOCK_PWD_REQ))
                continue;
            PasswordRequest r;
            r.kind = read.U32();
            // The reads follow the order of the message: the kind, the old form, the new form,
            // then container and index. Swapping two of them would still read without an error but
            // mix up the fields.
            r.oldForm = read.Bytes(kForm);
            r.newForm = read.Bytes(kForm);
            r.container = read.U32();
            r.index = read.U32();
            r.restBits = read.Remaining();
            out.push_back(r);
        }
        return out;
    }
    void Answer(uint32_t result)
    {
        // The answer's payload is one 32-bit result. It is captured by value, so the writer does
        // not depend on the argument's lifetime.
        Notify(INLMSG_OPT_WORTH_LOCK_PWD_RES, [result](IMessageWriter& w) { w.WriteBits(result, 32); });
    }
    void Click(CHUDButton* button)
    {
        // Button gives null for an unknown name or another kind of control; this turns that into a
        // failure instead of a crash.
        ASSERT_NE(button, nullptr);
        button->Click();
    }
    CHUDButton* Button(const char* name) const
    {
        return dynamic_cast<CHUDButton*>(m_pDlg->GetChildByName(name));
    }
    HUD_POSITION Pos(const char* name) const { return m_pDlg->GetChildByName(name)->GetPos(); }
    std::u16string Hint() const { return m_pDlg->GetHint()->GetCaption(); }

    DlgItemPassword* m_pDlg = nullptr;
};

TEST_F(DlgItemPasswordTest, EveryControlIsBound)
{
    // The member is spelled with its "m_ui." prefix because the console line repeats it that way.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"DlgItemPassword_Pic", "m_ui.m_pPic"},
                 {"DlgItemPassword_Btn", "m_ui.m_pCloseBtn"},
                 {"DlgItemPassword_Lbl_Hint", "m_ui.m_pLblHint"},
                 {"DlgItemPassword_Lbl_OldPassword", "m_ui.m_pLblOldPassword"},
                 {"DlgItemPassword_Lbl_NewPassword", "m_ui.m_pLblNewPassword"},
                 {"DlgItemPassword_Lbl_NewPassword_OK", "m_ui.m_pLblNewPasswordOK"},
                 {"DlgItemPassword_Edt_OldPassword", "m_ui.m_pEdtOldPassword"},
                 {"DlgItemPassword_Edt_NewPassword", "m_ui.m_pEdtNewPassword"},
                 {"DlgItemPassword_Edt_NewPassword_OK", "m_ui.m_pEdtNewPasswordOK"},
                 {"DlgItemPassword_BtnOK", "m_ui.m_pBtnOK"},
                 {"DlgItemPassword_BtnCancel", "m_ui.m_pBtnCancel"},
                 {"DlgItemPassword_BtnForce", "m_ui.m_pBtnForce"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Takes out one control at a time, so each row proves that this control alone is enough to
        // make the load fail.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgItemPassword.xml", c.control));
        // Keeps an earlier row's message from passing for this one.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgItemPassword>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgItemPassword, Line "));
    }
    // The failed windows went; the first stays the instance.
    EXPECT_EQ(g_pDlgItemPassword, m_pDlg);
}

TEST_F(DlgItemPasswordTest, EachModeLaysTheDialogOut)
{
    // Positions are given for hidden boxes too. Mode 2 has its rows at 62, 92 and 122; mode 1
    // moves the two new rows up by 30 to 62 and 92 and puts the buttons at 122, while its hidden
    // old box stays at 62.
    const struct {
        int32_t mode;
        const char* caption;
        const char* hint; // null: empty
        const char* oldLabel;
        bool oldRow, newRows, force;
        int32_t height;
        HUD_POSITION oldEdit, newEdit, confirmEdit, ok, cancel;
    } cases[] = {
        // The new rows take the old and new rows' places; the buttons the
        // confirm row's height, 20 in from OK's and the force button's x.
        {1, "IDS_DLGITEMPASSWORD_CAPTION", "IDS_DLGITEMPASSWORD_FIRST", "IDS_DLGITEMPASSWORD_LBL_OLDPASSWORD", false,
         true, false, 160, {125, 62}, {125, 62}, {125, 92}, {50, 122}, {160, 122}},
        {2, "IDS_DLGITEMPASSWORD_CAPTION", "IDS_DLGITEMPASSWORD_LBL_HINT", "IDS_DLGITEMPASSWORD_LBL_OLDPASSWORD", true,
         true, true, 192, {125, 62}, {125, 92}, {125, 122}, {30, 156}, {105, 156}},
        // The old row goes up to the hint's height, the buttons to its own.
        {3, "IDS_DLGITEMPASSWORD_CHACK", nullptr, "IDS_DLGITEMPASSWORD_LBL_PASSWORD", true, false, false, 110,
         {125, 34}, {125, 92}, {125, 122}, {50, 62}, {160, 62}},
    };
    // Twice round, so that a mode laid out after another starts from the
    // layout's places again.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            // The round is part of the trace, because a failure only in round 1 points at places
            // left over from another mode.
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " round " << round);
            m_pDlg->Show(c.mode);
            EXPECT_TRUE(m_pDlg->IsVisible());
            EXPECT_EQ(m_pDlg->GetMode(), c.mode);
            EXPECT_EQ(m_pDlg->GetSize().height, c.height);
            // Mode 3 has no hint key, and the caption then has to be empty and not keep the text
            // of the mode before.
            EXPECT_EQ(Hint(), c.hint ? Text(c.hint) : std::u16string());
            EXPECT_EQ(static_cast<CHUDLabel*>(m_pDlg->GetChildByName("DlgItemPassword_Lbl_OldPassword"))->GetCaption(),
                      Text(c.oldLabel));
            EXPECT_EQ(m_pDlg->GetOldEdit()->IsVisible(), c.oldRow);
            // The label has to go with its box, or a hidden row would leave its caption behind.
            EXPECT_EQ(m_pDlg->GetChildByName("DlgItemPassword_Lbl_OldPassword")->IsVisible(), c.oldRow);
            EXPECT_EQ(m_pDlg->GetNewEdit()->IsVisible(), c.newRows);
            EXPECT_EQ(m_pDlg->GetConfirmEdit()->IsVisible(), c.newRows);
            EXPECT_EQ(m_pDlg->GetForceButton()->IsVisible(), c.force);
            EXPECT_TRUE(Button("DlgItemPassword_BtnOK")->IsVisible());
            EXPECT_TRUE(Button("DlgItemPassword_BtnCancel")->IsVisible());
            // Both coordinates are checked for each control, so a row that moved in only one
            // direction is reported by name.
            const struct {
                const char* control;
                HUD_POSITION expected;
            } places[] = {{"DlgItemPassword_Edt_OldPassword", c.oldEdit},
                          {"DlgItemPassword_Edt_NewPassword", c.newEdit},
                          {"DlgItemPassword_Edt_NewPassword_OK", c.confirmEdit},
                          {"DlgItemPassword_BtnOK", c.ok},
                          {"DlgItemPassword_BtnCancel", c.cancel}};
            for (const auto& p : places) {
                SCOPED_TRACE(p.control);
                EXPECT_EQ(Pos(p.control).x, p.expected.x);
                EXPECT_EQ(Pos(p.control).y, p.expected.y);
            }
            // The next mode is laid out from a closed dialog; without this, Show would act on one
            // that is still open.
            m_pDlg->CloseAndClear();
        }
}

TEST_F(DlgItemPasswordTest, TheRequestFieldByField)
{
    // The form of a box that the mode does not show is sent as zero bytes and not left out, so the
    // message keeps the same width in each mode.
    const std::vector<uint8_t> zero(kForm, 0);
    // Both forms are fetched before the loop because FormOf closes the dialog.
    const std::vector<uint8_t> oldForm = FormOf(u"Old123");
    const std::vector<uint8_t> newForm = FormOf(u"New456");
    // If the two were equal, a request with old and new swapped would pass unnoticed.
    ASSERT_NE(oldForm, newForm);
    const struct {
        int32_t mode;
        bool item;
        uint32_t kind;
        bool oldShown, newShown;
        uint32_t container, index;
    } cases[] = {
        {1, true, 1, false, true, 2, 7},    // set: the waiting item goes along
        {1, false, 1, false, true, kNone, kNone},
        {2, true, 1, true, true, kNone, kNone}, // change: never an item
        {3, true, 3, true, false, 2, 7},    // check
        {3, false, 3, true, false, kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " item " << c.item);
        ClearSent();
        // The 2 and the 7 come back as container and index; the first argument has no field in the
        // request. The rows without an item follow rows with one, so they also show that the
        // former item is gone.
        if (c.item)
            m_pDlg->SetWaitingItem(4711, 2, 7);
        m_pDlg->Show(c.mode);
        // The same texts are passed in each mode, and Fill types only those whose box is visible.
        Fill(u"Old123", u"New456", u"New456");
        Click(Button("DlgItemPassword_BtnOK"));
        const std::vector<PasswordRequest> sent = PasswordRequests();
        // A fatal check, because the lines below read the first request.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].kind, c.kind);
        EXPECT_EQ(sent[0].oldForm, c.oldShown ? oldForm : zero);
        EXPECT_EQ(sent[0].newForm, c.newShown ? newForm : zero);
        EXPECT_EQ(sent[0].container, c.container);
        EXPECT_EQ(sent[0].index, c.index);
        EXPECT_EQ(sent[0].restBits, 0u);
        // The boxes are cleared and the waiting item forgotten.
        EXPECT_TRUE(m_pDlg->GetOldEdit()->GetText().empty());
        EXPECT_TRUE(m_pDlg->GetNewEdit()->GetText().empty());
        EXPECT_TRUE(m_pDlg->GetConfirmEdit()->GetText().empty());
        // The item goes along at most once: after the request it must not be attached to a later
        // one.
        EXPECT_FALSE(m_pDlg->HasWaitingItem());
        m_pDlg->CloseAndClear();
    }
    // The total width: 32 + 32 + 2 x 288 + 32 + 32 + 32 bits.
    ClearSent();
    m_pDlg->Show(2);
    // One character is enough, since the forms have a fixed size whatever the length of the text.
    Fill(u"a", u"b", u"b");
    m_pBed->PressKey(13); // Enter is OK
    const std::vector<CRecordedMessage> raw = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(raw.size(), 1u);
    // Five 32-bit words, two of them before the kind, and two forms counted in bits. With forms of
    // 36 bytes that is 160 + 576 = 736 bits.
    EXPECT_EQ(raw[0].m_SizeBits, 32u * 5 + 2 * 8 * kForm);
}

TEST_F(DlgItemPasswordTest, EmptyOrDifferentFieldsSendNothing)
{
    const std::u16string empty = Text("IDS_DLGITEMPASSWORD_INPUT_EMPTY_ERROR");
    // The hint is the error text followed by the caption of the first empty box, looked at in the
    // order old, new, confirm. With "abc", "def" and nothing it names "Confirm". Mode 3 ends in
    // "Password" because that mode gives the old row another label.
    const struct {
        int32_t mode;
        const char16_t *oldText, *newText, *confirm;
        std::u16string hint;
    } cases[] = {
        {2, u"", u"", u"", empty + u"Old password"},
        {2, u"abc", u"", u"", empty + u"New password"},
        {2, u"abc", u"def", u"", empty + u"Confirm"},
        {1, u"", u"", u"", empty + u"New password"},
        {3, u"", u"", u"", empty + u"Password"},
        {2, u"abc", u"def", u"deg", Text("IDS_DLGITEMPASSWORD_NOT_SAME")},
        {1, u"", u"def", u"DEF1", Text("IDS_DLGITEMPASSWORD_NOT_SAME")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // A refused entry must not lose the item the player is waiting on, so one is set and
        // looked for again below.
        m_pDlg->SetWaitingItem(4711, 2, 7);
        m_pDlg->Show(c.mode);
        Fill(c.oldText, c.newText, c.confirm);
        Click(Button("DlgItemPassword_BtnOK"));
        EXPECT_TRUE(PasswordRequests().empty());
        EXPECT_EQ(Hint(), c.hint);
        EXPECT_TRUE(m_pDlg->IsVisible());
        EXPECT_TRUE(m_pDlg->HasWaitingItem());
        // All three boxes are emptied, those with a valid text included, so the player has to
        // start over.
        for (CHUDEditBox* edit : {m_pDlg->GetOldEdit(), m_pDlg->GetNewEdit(), m_pDlg->GetConfirmEdit()})
            EXPECT_TRUE(edit->GetText().empty());
        m_pDlg->CloseAndClear();
    }
    // A label without a caption leaves the hint alone.
    m_pDlg->Show(2);
    // Blanked after Show, because showing the dialog sets this label's caption again. The hint is
    // then the error text alone.
    static_cast<CHUDLabel*>(m_pDlg->GetChildByName("DlgItemPassword_Lbl_OldPassword"))->SetCaption(u"");
    Click(Button("DlgItemPassword_BtnOK"));
    EXPECT_EQ(Hint(), empty);
    EXPECT_TRUE(PasswordRequests().empty());
}

TEST_F(DlgItemPasswordTest, OnlyLettersAndDigitsUpToTwentyAreTyped)
{
    m_pDlg->Show(2);
    // A refused character is skipped and does not end the input: of "ab c!d-9" the letters a, b,
    // c, d and the 9 remain, which makes 5. In the last row the digit after two refused letters
    // still gets in.
    const struct {
        std::u16string typed;
        size_t kept;
    } cases[] = {
        {u"ab c!d-9", 5},                       // the space and the punctuation are refused
        {u"abcdefghijklmnopqrst", 20},          // twenty fit
        {u"abcdefghijklmnopqrstU", 20},         // the 21st is refused
        {u"\u00e9\u4e2d1", 1},                  // letters outside a-z, A-Z are refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kept);
        CHUDEditBox* edit = m_pDlg->GetOldEdit();
        // The box is emptied between rows, or the limit of twenty would be reached early.
        edit->SetText(u"");
        edit->ClearPasswordBlock();
        TypeInto(edit, c.typed);
        // Only the count can be compared with what was typed, because the text read back is the
        // mask.
        EXPECT_EQ(edit->GetText().size(), c.kept);
        // Masked on screen.
        EXPECT_EQ(edit->GetText(), std::u16string(c.kept, u'*'));
    }
}

TEST_F(DlgItemPasswordTest, AnswersWhileShown)
{
    // Result 103 keeps modes 1 and 2 open with a hint but closes mode 3. In mode 3, 301 marks the
    // password as checked and 302 brings up the error box. The row with 55 shows that a result
    // without a meaning of its own still closes the dialog.
    const struct {
        int32_t mode;
        uint32_t result;
        bool staysShown;
        const char* hint; // the hint afterwards, null: not checked
        bool checked;
        bool errorBox;
    } cases[] = {
        {1, 0, false, nullptr, false, false},   {2, 0, false, nullptr, false, false},
        {2, 103, true, "IDS_DLGITEMPASSWORD_OLD_PASSWORD_ERROR", false, false},
        {1, 103, true, "IDS_DLGITEMPASSWORD_OLD_PASSWORD_ERROR", false, false},
        {2, 55, false, nullptr, false, false},  {3, 302, false, nullptr, false, true},
        {3, 103, false, nullptr, false, false}, {3, 301, false, nullptr, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " result " << c.result);
        // A dialog that is already checked would not open in mode 3, so each row starts from the
        // state after a logout.
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        // The error box of the 302 row would otherwise be counted in the rows after it.
        CloseKyvBoxes(kScreenWorld);
        ClearSent();
        m_pDlg->Show(c.mode);
        TypeInto(m_pDlg->GetOldEdit(), u"abc");
        Answer(c.result);
        EXPECT_EQ(m_pDlg->IsVisible(), c.staysShown);
        if (c.hint) {
            EXPECT_EQ(Hint(), Text(c.hint));
        }
        EXPECT_EQ(m_pDlg->IsChecked(), c.checked);
        const std::vector<std::u16string> boxes = OpenKyvTexts(kScreenWorld);
        EXPECT_EQ(boxes.size(), c.errorBox ? 1u : 0u);
        // The first text is read only when there is one, since the count check above does not stop
        // the case.
        if (c.errorBox && !boxes.empty()) {
            EXPECT_EQ(boxes[0], Text("IDS_DLGITEMPASSWORD_PASSWORD_ERROR"));
        }
        // Closing wipes what was typed, so it does not come back at the next showing.
        if (!c.staysShown) {
            EXPECT_TRUE(m_pDlg->GetOldEdit()->GetText().empty());
        }
        m_pDlg->CloseAndClear();
    }
}

TEST_F(DlgItemPasswordTest, AnswersWhileHiddenOpenByTheRules)
{
    // The menu and the bag are real windows because the opening rule looks at whether they are
    // shown.
    DlgSystem* menu = LoadWorld<DlgSystem>("DlgSystem.xml");
    ASSERT_NE(menu, nullptr);
    // This bag is not loaded from a layout; the case needs only its visibility. It is handed to
    // the world screen.
    auto* bag = new DlgPackage();
    ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(bag));
    // 401 opens mode 1 with neither window shown. For 402 the menu decides first: with both shown,
    // mode 2 opens. With the bag alone it is mode 3, unless the password is already checked, and
    // with neither shown the dialog stays closed. The other two results open nothing.
    const struct {
        uint32_t result;
        bool menuShown, bagShown, checked;
        int32_t opens; // the mode, 0: stays closed
    } cases[] = {
        {401, false, false, false, 1}, {402, true, true, false, 2},  {402, false, true, false, 3},
        {402, false, true, true, 0},   {402, false, false, false, 0}, {0, true, true, false, 0},
        {103, false, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " menu " << c.menuShown << " bag " << c.bagShown
                                        << " checked " << c.checked);
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        // The flag is set the way the game sets it, by an answer of 301 in mode 3. That answer
        // also hides the dialog, so the row still starts closed.
        if (c.checked) {
            m_pDlg->Show(3);
            Answer(301);
            ASSERT_TRUE(m_pDlg->IsChecked());
        }
        menu->Show(c.menuShown);
        bag->Show(c.bagShown);
        Answer(c.result);
        // Whether it opened and in which mode are checked apart, since the mode says nothing about
        // a dialog that stays closed.
        EXPECT_EQ(m_pDlg->IsVisible(), c.opens != 0);
        if (c.opens) {
            EXPECT_EQ(m_pDlg->GetMode(), c.opens);
        }
        m_pDlg->CloseAndClear();
    }
    // Once checked, the inventory's check request no longer opens mode 3;
    // a logout forgets the check.
    m_pDlg->Show(3);
    // This answer closes the dialog, so the Show after it asks for mode 3 anew and has to be
    // turned down.
    Answer(301);
    m_pDlg->Show(3);
    EXPECT_FALSE(m_pDlg->IsVisible());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsChecked());
    // The logout also takes the mode back to 1, so it does not keep the 3 of the last showing.
    EXPECT_EQ(m_pDlg->GetMode(), 1);
    m_pDlg->Show(3);
    EXPECT_TRUE(m_pDlg->IsVisible());
}

TEST_F(DlgItemPasswordTest, TheForcedResetAsksOnceAndSendsKindTwo)
{
    // An item is waiting and the boxes are filled on purpose: the reset has to send neither of
    // them.
    m_pDlg->SetWaitingItem(4711, 2, 7);
    m_pDlg->Show(2);
    Fill(u"abc", u"def", u"def");
    Click(m_pDlg->GetForceButton());
    Click(m_pDlg->GetForceButton()); // the box is open: nothing more
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    // Two presses and one box; the request goes out only once that box is confirmed.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetLabel()->GetCaption(), Text("IDS_DLGITEMPASSWORD_FORCE_MSG_BOX"));
    EXPECT_TRUE(PasswordRequests().empty());
    boxes[0]->PressButton(kKyvBoxOK);
    const std::vector<PasswordRequest> sent = PasswordRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 2u);
    // Both forms are zero although passwords had been typed, and the container and index below
    // hold the no-item value although an item was waiting.
    EXPECT_EQ(sent[0].oldForm, std::vector<uint8_t>(kForm, 0));
    EXPECT_EQ(sent[0].newForm, std::vector<uint8_t>(kForm, 0));
    EXPECT_EQ(sent[0].container, kNone);
    EXPECT_EQ(sent[0].index, kNone);
    // The dialog has to let go of the box once it is answered, or the next press would take it for
    // still open.
    EXPECT_EQ(m_pDlg->GetForceBox(), nullptr);

    // Cancel sends nothing; the next press asks again.
    ClearSent();
    Click(m_pDlg->GetForceButton());
    ASSERT_NE(m_pDlg->GetForceBox(), nullptr);
    // Cancel has to release the box too; the press after it gets a new one.
    m_pDlg->GetForceBox()->PressButton(kKyvBoxCancel);
    EXPECT_TRUE(PasswordRequests().empty());
    Click(m_pDlg->GetForceButton());
    ASSERT_NE(m_pDlg->GetForceBox(), nullptr);

    // A logout closes the box and forgets it (its screen deletes it at the
    // next frame), closes the dialog and empties the boxes.
    TKyvMessageBox* box = m_pDlg->GetForceBox();
    // The watch is set while the box still lives. Once the frame has run, the pointer must not be
    // used any more, and only the watch can tell that the box is gone.
    CHUDSourceWatch boxWatch(box);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    // Read before the frame, while the closed box still exists.
    EXPECT_FALSE(box->IsVisible());
    m_pBed->Frame(16);
    EXPECT_FALSE(boxWatch.Alive());
    EXPECT_EQ(m_pDlg->GetForceBox(), nullptr);
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_FALSE(m_pDlg->HasWaitingItem());
    EXPECT_TRUE(m_pDlg->GetOldEdit()->GetText().empty());
    // Closing the box by logout must not count as a confirmation.
    EXPECT_TRUE(PasswordRequests().empty());
}

TEST_F(DlgItemPasswordTest, TheResetRightFollowsItsAttribute)
{
    // The rows go from allowed to forbidden and back, so the button is seen changing in both
    // directions.
    const struct {
        uint32_t forbidden;
        int32_t mode;
        bool enabledAfter;
    } cases[] = {{0, 2, true}, {1, 2, false}, {0, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forbidden);
        m_Objects.m_Player.SetWordAt(245, c.forbidden);
        // The dialog is shown only once and stays open for all rows, so the later rows test the
        // event on an open dialog and not the set-up done by Show.
        if (!m_pDlg->IsVisible())
            m_pDlg->Show(c.mode);
        // The event for an attribute is 768 plus its index, here 1013. Writing the word alone
        // tells the dialog nothing.
        Notify(768 + 245);
        EXPECT_EQ(m_pDlg->GetForceButton()->IsEnable(), c.enabledAfter);
    }
    // Shown in mode 2 with the attribute set, the button starts disabled.
    m_pDlg->CloseAndClear();
    // No event follows this write, so the state checked below has to come from Show reading the
    // attribute.
    m_Objects.m_Player.SetWordAt(245, 1);
    m_pDlg->Show(2);
    EXPECT_FALSE(m_pDlg->GetForceButton()->IsEnable());
    // In another mode the event leaves it alone.
    m_pDlg->CloseAndClear();
    m_pDlg->Show(1);
    // The attribute now allows the reset, yet the button keeps the disabled state it had from mode
    // 2.
    m_Objects.m_Player.SetWordAt(245, 0);
    Notify(768 + 245);
    EXPECT_FALSE(m_pDlg->GetForceButton()->IsEnable());
}

TEST_F(DlgItemPasswordTest, TabWalksTheModesBoxesAndEscapeCloses)
{
    // Each list ends with the box it started on, so the step from the last box back to the first
    // is covered. Mode 3 has one box, and Tab leaves the focus there.
    const struct {
        int32_t mode;
        std::vector<const char*> order; // the focus on showing, then after each Tab
    } cases[] = {
        {1, {"DlgItemPassword_Edt_NewPassword", "DlgItemPassword_Edt_NewPassword_OK", "DlgItemPassword_Edt_NewPassword"}},
        {2,
         {"DlgItemPassword_Edt_OldPassword", "DlgItemPassword_Edt_NewPassword", "DlgItemPassword_Edt_NewPassword_OK",
          "DlgItemPassword_Edt_OldPassword"}},
        {3, {"DlgItemPassword_Edt_OldPassword", "DlgItemPassword_Edt_OldPassword"}},
    };
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        m_pDlg->Show(c.mode);
        // Showing brought the dialog to the top and gave it the focus.
        ASSERT_EQ(world->GetFocusWindow(), m_pDlg);
        for (size_t i = 0; i < c.order.size(); ++i) {
            // The first entry is the focus that Show itself gives; Tab, key 9, is pressed only
            // from the second one on.
            if (i > 0)
                m_pBed->PressKey(9);
            ASSERT_NE(m_pDlg->GetFocusChild(), nullptr);
            EXPECT_EQ(m_pDlg->GetFocusChild()->GetWindowName(), c.order[i]) << i;
        }
        // Something has to be in the box, or the check that Escape empties it would pass without
        // proving anything.
        TypeInto(static_cast<CHUDEditBox*>(m_pDlg->GetFocusChild()), u"abc");
        m_pBed->PressKey(27);
        EXPECT_FALSE(m_pDlg->IsVisible());
        // The dialog keeps its focus child while hidden, so the box just typed into can still be
        // looked at.
        EXPECT_TRUE(static_cast<CHUDEditBox*>(m_pDlg->GetFocusChild())->GetText().empty());
    }
    // Leaving with Escape sends nothing in any of the modes, even with text typed.
    EXPECT_TRUE(PasswordRequests().empty());
}

TEST_F(DlgItemPasswordTest, TheTraceKeepsNoPasswordBytes)
{
    // The host masks the request in its message trace.
    m_pBed->Engine().RedactMessages(6, INLMSG_OPT_WORTH_LOCK_PWD_REQ);
    m_pDlg->Show(2);
    // Real text is typed, so the request would carry filled forms if the trace kept them.
    Fill(u"Old123", u"New456", u"New456");
    Click(Button("DlgItemPassword_BtnOK"));
    const std::vector<CRecordedMessage> raw = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(raw.size(), 1u);
    // The event id stays readable, so the trace still tells which request was sent.
    EXPECT_EQ(raw[0].GetEventId(), uint32_t(INLMSG_OPT_WORTH_LOCK_PWD_REQ));
    // Eight bytes are room for the two leading words and nothing else; even one form would take
    // more.
    EXPECT_LE(raw[0].m_Data.size(), 8u);
}

} // namespace
