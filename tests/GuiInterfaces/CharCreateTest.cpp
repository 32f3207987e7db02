// The character creation window: the 60-byte record, the name checks, the
// create and preview requests, the server's refusals, the province and city
// boxes and the game status while it is open.
#include "LoginWindowTestSupport.h"

#include "CharCreateRecord.h"
#include "DlgCharCreate.h"
#include "DlgCharRotate.h"
#include "HUDComboBox.h"
#include "HUDRadioButton.h"
#include "InlMsg.h"
#include "IntroAndThreadDlg.h"

namespace {

using logintest::CFields;
using logintest::LoginWindowTest;

// The bytes expected below fix the layout: 0 to 3 are zero, the city takes 4 to 7, and hair
// colour, hair style and face take four bytes each from 8, 12 and 16. Sex, profession, a zero and
// the province follow as single bytes at 20 to 23, and the name fills 24 to 59.
TEST(CharCreateRecordTest, FieldsSitAtTheirOffsetsLittleEndian)
{
    CharCreateChoices choices;
    choices.nCity = 0x11223344;
    choices.nHairColor = 5;
    choices.nHairStyle = 6;
    choices.nFace = 7;
    choices.nSex = 2;
    choices.nProfession = 257; // travels as 1
    // One byte carries the province, so 0x1FF goes out as 0xFF at offset 23.
    choices.nProvince = 0x1FF;
    CharCreateRecord record;
    // The fill exposes a byte the builder leaves unwritten: the zeros at 0 to 3, at 22 and behind
    // the name must come from the builder, not from a fresh array.
    record.fill(0xCC);
    ASSERT_TRUE(BuildCharCreateRecord(choices, "Ab", record));
    const CharCreateRecord expected = {
        0x00, 0x00, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00,
        0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0xFF, 0x41, 0x62, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(record, expected);

    // 35 bytes fill the name up to the last byte, which stays 0; 36 are
    // refused and leave the record as it was.
    const std::string longest(35, 'x');
    ASSERT_TRUE(BuildCharCreateRecord(choices, longest, record));
    EXPECT_EQ(std::string(record.begin() + 24, record.begin() + 59), longest);
    EXPECT_EQ(record[59], 0);
    const CharCreateRecord before = record;
    EXPECT_FALSE(BuildCharCreateRecord(choices, std::string(36, 'x'), record));
    EXPECT_EQ(record, before);
}

// The three windows work together: the name is typed in DlgCharRotate, DlgCharCreate holds the
// look and the places and sends the request, and IntroAndThreadDlg supplies the line that ends it.
class CharCreateTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        m_pRotate = Load<DlgCharRotate>("DlgChar_Rotate.xml");
        m_pCreate = Load<DlgCharCreate>("DlgChar_Create.xml");
        // A fatal assert in SetUp keeps the test body from running, so the cases below use these
        // pointers without checking them again.
        ASSERT_TRUE(m_pRotate && m_pCreate);
        // Line 3 of the chosen server, open (status 1) unless a case closes it.
        m_Login.m_Lines = {{3, 1}};
        m_pLines = Load<IntroAndThreadDlg>("DlgChar_IntroAndThread.xml");
        ASSERT_TRUE(m_pLines);
        // The line is put into m_Login first, then listed, then selected; the last assert stops
        // the test if the selection did not take.
        m_pLines->FillLines();
        m_pLines->SelectLine(3);
        ASSERT_EQ(m_pLines->GetSelectedLine(), 3u);
    }
    void TearDown() override
    {
        LoginWindowTest::TearDown();
    }
    // Delivers the server's refusal the way the client gets it: the event with the reason as one
    // 32-bit field.
    void Failed(uint32_t reason)
    {
        Notify(INLMSG_CHARCREATE_FAILED, [reason](IMessageWriter& w) { w.WriteBits(reason, 32); });
    }

    IntroAndThreadDlg* m_pLines = nullptr;
    DlgCharRotate* m_pRotate = nullptr;
    DlgCharCreate* m_pCreate = nullptr;
};

// Each case renames one control in a copy of the real layout, so the window finds all its controls
// but that one. The console names the member, which can differ from the control: LabelProfession
// belongs to m_pLblRace.
TEST_F(CharCreateTest, AMissingControlFailsWithItsMemberName)
{
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgChar_Create_Male", "m_ui.m_pRadMale"},
        {"DlgCreate_NewChar_LabelProfession", "m_ui.m_pLblRace"},
        {"DlgCreate_NewChar_LabelHairColor", "m_ui.m_pLblHairColor"},
        {"DlgChar_Create_City", "m_ui.m_pCmbCity"},
    };
    for (const auto& c : cases) {
        std::string layout = logintest::ReadSourceFile("DlgChar_Create.xml");
        const std::string name = std::string("name=\"") + c.control + "\"";
        // The text must be in the layout exactly as built here; otherwise find returns npos and
        // replace throws.
        layout.replace(layout.find(name), name.size(), "name=\"Renamed\"");
        m_pBed->WriteFile("HUD/DlgBroken.xml", layout);
        // Without this a message from an earlier case could satisfy the check of a later one.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(Load<DlgCharCreate>("DlgBroken.xml"), nullptr) << c.control;
        // The expected text stops before the line number, so moving code in DlgCharCreate does not
        // break the test.
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgCharCreate, Line "))
            << c.control;
    }
}

// The limit is 35 bytes, not 35 characters. The ideograph takes three bytes in UTF-8, so 11 of
// them make 33 and pass, while 12 make 36 and are refused although a Latin name of 12 letters
// would be fine.
TEST_F(CharCreateTest, NamesAreCheckedInUtf8Bytes)
{
    const struct {
        std::u16string name;
        bool sent;
        const char* box; // the box of a refused name
    } cases[] = {
        {u"", false, "IDS_DLG_CHARCREATE_INPUTCHARNAME"},
        {std::u16string(35, u'a'), true, nullptr},
        {std::u16string(36, u'a'), false, "IDS_DLG_CHARCREATE_INVALIDCHARNAME"},
        {std::u16string(11, u'\u9f8d'), true, nullptr},  // 33 bytes
        {std::u16string(12, u'\u9f8d'), false, "IDS_DLG_CHARCREATE_INVALIDCHARNAME"}, // 36 bytes
    };
    for (const auto& c : cases) {
        m_pBed->Engine().ClearRecordedMessages();
        m_Boxes.clear();
        m_pRotate->GetNameBox()->SetText(c.name);
        // The answer is queued before the call because CreateChar shows its box and waits inside.
        // An accepted name brings up the creating box, a refused one its error box, so there is
        // one box in either case.
        AnswerBox(c.sent ? 0 : 1);
        EXPECT_EQ(m_pCreate->CreateChar(), c.sent ? 1 : 0);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0], Text(c.sent ? "IDS_DLG_CHARCREATE_CREATEING" : c.box));
        EXPECT_EQ(RequestIds().size(), c.sent ? 1u : 0u);
        if (!c.sent) {
            // The name box has the focus again, its text selected.
            EXPECT_TRUE(m_pRotate->GetNameBox()->GetFocus());
        }
    }
}

// Follows one set of choices from the controls to the bits sent: places from the data, the look
// from the labels' window data, sex from the radio button and the name from the other window.
TEST_F(CharCreateTest, TheCreateRequestCarriesTheRecordAndTheLine)
{
    m_Data.SetPlaces({{4, "North"}, {9, "South"}}, {{41, 9, "Port"}, {40, 4, "Hill"}, {42, 4, "Ford"}});
    // The boxes are filled from the places, so this has to follow SetPlaces. North comes first,
    // and Hill (40) is its first city; Port belongs to South (9) and is left out.
    m_pCreate->ResetProvinceAndCity();
    EXPECT_EQ(m_pCreate->GetProvinceBox()->GetItemCount(), 2);
    EXPECT_EQ(m_pCreate->GetCityBox()->GetItemCount(), 2); // Hill and Ford of North
    EXPECT_EQ(m_pCreate->GetCityBox()->GetText(), u"Hill");
    // 257 does not fit the record's single byte and arrives as 1, at offset 21 below.
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelProfession")->SetWindowData(257);
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelFaceStyle")->SetWindowData(2);
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelHairStyle")->SetWindowData(3);
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelHairColor")->SetWindowData(4);
    static_cast<CHUDRadioButton*>(m_pCreate->FindChildByName("DlgChar_Create_Male"))->SetCheck(1);
    m_pRotate->GetNameBox()->SetText(u"Ren");
    AnswerBox(0);
    ASSERT_EQ(m_pCreate->CreateChar(), 1);

    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    // Message id, event id, the 60 bytes of the record (480 bits) and the line: 576 bits without
    // padding.
    EXPECT_EQ(sent[0].m_SizeBits, 32u + 32u + 480u + 32u);
    EXPECT_EQ(sent[0].m_Flags, 0u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_CHARCREATE_REQUEST));
    std::vector<uint8_t> expected(60, 0);
    const uint8_t head[] = {0, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 1, 0, 4, 'R', 'e', 'n'};
    // The head covers 27 bytes; the other 33 stay 0, as the unused part of the name must.
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_EQ(read.Bytes(60), expected);
    EXPECT_EQ(read.U32(), 3u); // the line
}

// SetPlaces is not called here, so the record has to fall back to 1 for both places instead of
// sending 0.
TEST_F(CharCreateTest, WithoutAChoiceTheRecordCarriesCityAndProvinceOne)
{
    m_pRotate->GetNameBox()->SetText(u"Ren");
    AnswerBox(0);
    ASSERT_EQ(m_pCreate->CreateChar(), 1);
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    // Skips the message id and the event id, 32 bits each.
    read.Bits(64);
    const std::vector<uint8_t> record = read.Bytes(60);
    EXPECT_EQ(record[4], 1);  // city
    EXPECT_EQ(record[20], 2); // the male button is not checked
    EXPECT_EQ(record[23], 1); // province
}

// The preview sends plain 32-bit words instead of the packed record, and in another order:
// profession, sex, face, hair style, hair colour. It needs no name and opens no box.
TEST_F(CharCreateTest, PreviewRequestsCarryTheLook)
{
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelProfession")->SetWindowData(5);
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelFaceStyle")->SetWindowData(6);
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelHairStyle")->SetWindowData(7);
    m_pCreate->FindChildByName("DlgCreate_NewChar_LabelHairColor")->SetWindowData(8);
    static_cast<CHUDRadioButton*>(m_pCreate->FindChildByName("DlgChar_Create_Male"))->SetCheck(1);
    m_pCreate->SendPreview(INLMSG_CHARCREATE_PREVIEW);
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    std::vector<uint32_t> fields;
    while (read.Remaining() >= 32)
        fields.push_back(read.U32());
    EXPECT_EQ(fields, (std::vector<uint32_t>{6, INLMSG_CHARCREATE_PREVIEW, 5, 1, 6, 7, 8}));
}

// Reasons 0 to 5 have a text of their own. Reason 6 shows nothing, yet the window must still
// become usable again, or the player could not try another name.
TEST_F(CharCreateTest, RefusalsShowTheirReasonAndGiveTheNameBack)
{
    const struct {
        uint32_t reason;
        const char* box; // null: no box
    } cases[] = {
        {0, "IDS_DLG_CHARCREATE_FAILED_INVALID"},  {1, "IDS_DLG_CHARCREATE_FAILED_EXIST"},
        {2, "IDS_DLG_CHARCREATE_FAILED_POSITION"}, {3, "IDS_DLG_CHARCREATE_FAILED_SENSE"},
        {4, "IDS_DLG_CHARCREATE_FAILED_LENGTH"},   {5, "IDS_DLG_CHARCREATE_FAILED_SVR_ERROR"},
        {6, nullptr},
    };
    for (const auto& c : cases) {
        m_Boxes.clear();
        // Both are switched off first, so that finding them enabled afterwards proves the refusal
        // did it.
        m_pRotate->GetCreateCharButton()->Enable(false);
        m_pCreate->Enable(false);
        // An answer is queued just for the cases that open a box; an unused one would be left for
        // the next case.
        if (c.box)
            AnswerBox(1);
        Failed(c.reason);
        const std::vector<std::u16string> expected =
            c.box ? std::vector<std::u16string>{Text(c.box)} : std::vector<std::u16string>{};
        EXPECT_EQ(m_Boxes, expected) << c.reason;
        EXPECT_TRUE(m_pRotate->GetCreateCharButton()->IsEnable()) << c.reason;
        EXPECT_TRUE(m_pCreate->IsEnable()) << c.reason;
        EXPECT_TRUE(m_pRotate->GetNameBox()->GetFocus()) << c.reason;
    }
}

// The refusal arrives while CreateChar is still waiting in the creating box. Reason 6 is used
// because it opens no box of its own, which leaves the creating box as the single entry in
// m_Boxes.
TEST_F(CharCreateTest, ARefusalClosesTheCreatingBox)
{
    m_pRotate->GetNameBox()->SetText(u"Ren");
    bool wasUp = false;
    AnswerBox(0, u"", [this, &wasUp] {
        wasUp = m_pCreate->GetCreatingBox() != nullptr;
        Failed(6);
        EXPECT_EQ(m_pCreate->GetCreatingBox(), nullptr);
    });
    // A box left up would run this step too.
    m_pBed->QueueInput([] {});
    // The result is 1 although the refusal has already come in: it tells that the request was
    // sent, not that the server agreed.
    ASSERT_EQ(m_pCreate->CreateChar(), 1);
    EXPECT_TRUE(wasUp);
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLG_CHARCREATE_CREATEING")});
    // The empty step is still queued, so the box stopped waiting as soon as the refusal closed it.
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 1u);
}

// Showing the window turns status 8 into 9 and hiding it turns 9 back into 8. With 7 neither call
// may change anything; hiding must not set 8 blindly.
TEST_F(CharCreateTest, TheWindowMarksTheCreationStage)
{
    const struct {
        uint32_t before, shown, hidden;
    } cases[] = {
        {8, 9, 8},
        {7, 7, 7}, // only the character screen's status changes
    };
    for (const auto& c : cases) {
        m_Status.SetStatus(c.before);
        m_pCreate->Show(true);
        EXPECT_EQ(m_Status.GetStatus(), c.shown);
        m_pCreate->Show(false);
        EXPECT_EQ(m_Status.GetStatus(), c.hidden);
    }
}

} // namespace
