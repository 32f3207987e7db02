// The server line list on the window test bed: its rows from the login
// spec's lines, the proposed line, the line choice sent on, and the line
// requests on the wire.
#include "GuiTestSupport.h"

#include <fstream>
#include <sstream>

#include "ClientInterfaces.h"
#include "HUDFactoryMgr.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "InlMsg.h"
#include "IntroAndThreadDlg.h"
#include "LoginSpec.h"
#include "MessageRef.h"
#include "iltclient.h"

namespace {

// Feeds the dialog a line table that the test writes by hand. The lookups by index and by id
// answer from m_Lines, with null for an unknown line, and the proposal comes straight from
// m_nProposed. The open test is recorded and then passed to CLoginSpec, so the answer itself is
// still the base class's own.
class CLinesSpec final : public CLoginSpec {
public:
    std::vector<ServerLineInfo> m_Lines;
    // An id, not a row index. 0 stands for no proposal, and the dialog then falls back to row 0.
    uint32_t m_nProposed = 0;
    // Ids in the order they were asked for, so back() is the latest question.
    std::vector<uint32_t> m_Asked;
    uint32_t GetServerLineCount() override { return uint32_t(m_Lines.size()); }
    const ServerLineInfo* GetServerLine(uint32_t index) override
    {
        return index < m_Lines.size() ? &m_Lines[index] : nullptr;
    }
    bool IsServerLineOpen(uint32_t lineId) override
    {
        // Recorded before the base call, so the id is kept whatever the answer is.
        m_Asked.push_back(lineId);
        return CLoginSpec::IsServerLineOpen(lineId);
    }
    const ServerLineInfo* FindServerLine(uint32_t lineId) override
    {
        for (const ServerLineInfo& line : m_Lines)
            if (line.nLineId == lineId)
                return &line;
        return nullptr;
    }
    uint32_t ChooseServerLine() override { return m_nProposed; }
};

class IntroAndThreadDlgTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The globals are set before the dialog is built and cleared only after it is destroyed,
        // so the dialog never outlives what they point to.
        g_pLTClient = m_pBed->Engine().GetClient();
        g_pLTCommon = m_pBed->Engine().GetCommon();
        g_pLoginSpec = &m_Spec;
        // Drops whatever was recorded during the start-up, so that Sent() holds only the test's
        // own requests.
        m_pBed->Engine().ClearRecordedMessages();
        // The layout is read from the data source tree and copied to the test bed, so these tests
        // also depend on the controls in that file.
        std::ifstream file(std::string(KYV_DATA_SOURCE_DIR) + "/HUD/DlgChar_IntroAndThread.xml", std::ios::binary);
        std::stringstream layout;
        layout << file.rdbuf();
        m_pBed->WriteFile("HUD/DlgChar_IntroAndThread.xml", layout.str());
        m_pBed->WriteFile("HUD/LineStrings.xml",
                          "<StringTable><String id=\"IDS_DLG_CHARSELEXIT_SERVERTHREADNAME\" data=\"%s-%d\"/>"
                          "<String id=\"IDS_DLG_LINE_CURRENT_LINE\" data=\"now: %s\"/>"
                          "<String id=\"IDS_DLG_SERVERLIST_WORKLOAD01\" data=\"free\"/>"
                          "<String id=\"IDS_DLG_SERVERLIST_WORKLOAD02\" data=\"busy\"/>"
                          "<String id=\"IDS_DLG_SERVERLIST_WORKLOAD03\" data=\"full\"/>"
                          "<String id=\"IDS_DLG_SERVERLIST_WORKLOAD04\" data=\"shut\"/></StringTable>");
        LoadStringTable("HUD\\LineStrings.xml");
        m_pLines = std::make_unique<IntroAndThreadDlg>(nullptr, 30120, HUD_RECT());
        // A fatal failure here skips the test body, so the tests can use m_pLines without checking
        // it.
        ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(m_pLines.get(), "DlgChar_IntroAndThread.xml"));
    }
    void TearDown() override
    {
        m_pLines.reset();
        g_pLoginSpec = nullptr;
        g_pLTClient = nullptr;
        g_pLTCommon = nullptr;
        GuiTest::TearDown();
    }
    // Keeps the recorded order and leaves out messages that took another route.
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::vector<std::vector<uint8_t>> sent;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            if (m.m_Route == EMessageRoute::ToServer)
                sent.push_back(m.m_Data);
        return sent;
    }
    CLinesSpec m_Spec;
    std::unique_ptr<IntroAndThreadDlg> m_pLines;
};

TEST_F(IntroAndThreadDlgTest, StateTextsAndColours)
{
    // States 0 to 3 have a text and a colour of their own. 5 and 0xFFFFFFFF check the fallback for
    // unknown states: an empty text and colour 10000.
    struct Case {
        uint32_t state;
        const char16_t* text;
        int32_t colour;
    } cases[] = {{0, u"shut", 1203}, {1, u"free", 1200}, {2, u"busy", 1201},
                 {3, u"full", 1202}, {5, u"", 10000},    {0xFFFFFFFF, u"", 10000}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetServerLineStateText(c.state), c.text) << c.state;
        EXPECT_EQ(GetServerLineStateColor(c.state), c.colour) << c.state;
    }
}

TEST_F(IntroAndThreadDlgTest, RowsTheProposedLineAndTheChoice)
{
    m_Spec.m_Lines = {{3, 1}, {5, 5}, {8, 2}};
    struct Case {
        const char* name;
        uint32_t proposed;
        uint32_t selected;
        const char16_t* label;
    } cases[] = {
        {"the proposed line", 8, 8, u"now: -8"},
        {"no open line: row 0 and an empty name", 0, 3, u"now: "},
        {"an unknown line: row 0 and an empty name", 42, 3, u"now: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Spec.m_nProposed = c.proposed;
        // The same dialog is filled three times, so a row count of 3 each time shows that a refill
        // replaces the rows.
        m_pLines->FillLines();
        CHUDListView* list = m_pLines->GetListView();
        ASSERT_EQ(list->GetRowCount(), 3);
        EXPECT_EQ(m_pLines->GetSelectedLine(), c.selected);
        EXPECT_EQ(m_pLines->GetServerNameLabel()->GetCaption(), c.label);
    }
    CHUDListView* list = m_pLines->GetListView();
    auto caption = [list](int32_t row, int32_t column) {
        return static_cast<CHUDLabel*>(list->GetItemAt(row, column)->GetWindow())->GetCaption();
    };
    EXPECT_EQ(caption(1, 0), u"-5");
    EXPECT_EQ(caption(1, 1), u"") << "state 5 shows no text";
    // The label keeps the raw state number even where the state has no text.
    EXPECT_EQ(list->GetItemAt(1, 1)->GetData(), 5u);
    EXPECT_EQ(caption(2, 1), u"busy");

    EXPECT_EQ(m_pLines->IsSelectedLineOpen(), 1);
    EXPECT_EQ(m_Spec.m_Asked.back(), 3u);
    EXPECT_EQ(m_pLines->SendSelectedLine(), 1);
    // Three little-endian 32-bit words: 6, 30 and the chosen line id 3.
    const std::vector<uint8_t> confirm = {6, 0, 0, 0, 30, 0, 0, 0, 3, 0, 0, 0};
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], confirm);
}

// With an empty list the selected line is 0. The open question is still asked, with id 0, and the
// refusal keeps the choice from being sent.
TEST_F(IntroAndThreadDlgTest, NoLinesNoChoice)
{
    m_pLines->FillLines();
    EXPECT_EQ(m_pLines->GetSelectedLine(), 0u);
    EXPECT_EQ(m_pLines->IsSelectedLineOpen(), 0);
    ASSERT_EQ(m_Spec.m_Asked.size(), 1u);
    EXPECT_EQ(m_Spec.m_Asked[0], 0u);
    EXPECT_EQ(m_pLines->SendSelectedLine(), 0);
    EXPECT_TRUE(Sent().empty());
}

// The arguments have distinct bytes to show the byte order: 0x01020304 goes out as 4, 3, 2, 1. In
// the switch request the first argument takes one byte, while 7 and the last value take four each.
TEST_F(IntroAndThreadDlgTest, LineRequestsOnTheWire)
{
    RequestServerLineUpdate(0x01020304);
    RequestServerLineSwitch(1, 7, 0xA0B0C0D0);
    RequestPickChar(9, 40);
    const std::vector<std::vector<uint8_t>> expected = {
        {6, 0, 0, 0, 33, 0, 0, 0, 4, 3, 2, 1},
        {6, 0, 0, 0, 34, 0, 0, 0, 1, 7, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0},
        {6, 0, 0, 0, 90, 0, 0, 0, 9, 0, 0, 0, 40, 0, 0, 0},
    };
    EXPECT_EQ(Sent(), expected);
}

} // namespace
