// Control arrays bound by a numbered name, the finders, and the GUI-control
// report on the wire.
#include "ShellTestSupport.h"

#include "HUDContainer.h"
#include "HUDLabel.h"
#include "utlCommon.h"

namespace {

using shelltest::ClientTest;

// Checks the helpers that bind numbered child windows into an array, search arrays and children,
// and report a GUI control to the server. The window tests build a small tree with MakeSlots and
// compare window ids or pointers; failed binds are also counted through the engine's recorded
// console lines. The report test needs no windows and compares the recorded messages byte by byte.
// The fixture owns the tree and must release it before the base fixture shuts down.
class UtlCommonTest : public ClientTest {
protected:
    // The windows go while the toolkit is still there.
    void TearDown() override
    {
        // Left to the destructor of the fixture, the tree would go only after the base TearDown
        // had run.
        m_pRoot.reset();
        ClientTest::TearDown();
    }
    // A container with direct children "Slot<n>" for each number, ids 500+n,
    // and one grandchild "Slot9" that a direct-child lookup must not see.
    CHUDContainer* MakeSlots(std::initializer_list<uint32_t> numbers)
    {
        // The assignment deletes the tree of an earlier call, so window pointers taken from that
        // tree must not be used after a second MakeSlots.
        m_pRoot = std::make_unique<CHUDContainer>(nullptr, 1, HUD_RECT(0, 0, 400, 300));
        for (uint32_t n : numbers) {
            auto* child = new CHUDLabel(m_pRoot.get(), int32_t(500 + n), HUD_RECT(0, 0, 10, 10));
            child->SetWindowName(("Slot" + std::to_string(n)).c_str());
        }
        auto* inner = new CHUDContainer(m_pRoot.get(), 2, HUD_RECT(0, 0, 50, 50));
        inner->SetWindowName("Inner");
        // Its id follows the same 500+n rule, so a lookup that wrongly went down a level would
        // yield 509 instead of null.
        auto* grandchild = new CHUDLabel(inner, 509, HUD_RECT(0, 0, 10, 10));
        grandchild->SetWindowName("Slot9");
        return m_pRoot.get();
    }
    std::vector<std::string> FailureLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Engine.GetConsoleLines())
            if (line.find("Load Control Failed") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    std::unique_ptr<CHUDContainer> m_pRoot;
};

TEST_F(UtlCommonTest, LoadControlArrayFillsTheNumberedRange)
{
    // Address 1 is only compared, never dereferenced. It tells an entry the call left alone from
    // one it set to null.
    CHUDWindow* const kUnset = reinterpret_cast<CHUDWindow*>(uintptr_t(0x1));
    struct Case {
        const char* name;
        std::initializer_list<uint32_t> present;
        const char* pattern;
        uint32_t first, last;
        int32_t result;
        std::vector<int32_t> ids; // entries 0..9: the window id, 0 for null, -1 for untouched
        size_t logLines;
    } cases[] = {
        {"all found", {1, 2, 3, 4}, "Slot%d", 1, 4, 1, {-1, 501, 502, 503, 504, -1, -1, -1, -1, -1}, 0},
        {"missing third", {1, 2, 4}, "Slot%d", 1, 4, 0, {-1, 501, 502, 0, -1, -1, -1, -1, -1, -1}, 1},
        {"first above last", {1}, "Slot%d", 3, 2, 1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0},
        {"grandchildren are not direct", {1}, "Slot%d", 9, 9, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0}, 1},
        {"unsigned pattern", {0, 5}, "Slot%u", 5, 5, 1, {-1, -1, -1, -1, -1, 505, -1, -1, -1, -1}, 0},
        {"name longer than the buffer", {1}, "%0200d", 1, 1, 0, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The console keeps its lines from case to case; without this, logLines would also count
        // the failures of earlier cases.
        m_Engine.ClearConsoleLines();
        CHUDContainer* root = MakeSlots(c.present);
        CHUDWindow* array[10];
        std::fill(std::begin(array), std::end(array), kUnset);
        // Entries are indexed by the number itself, not by its distance from first: the range 5..5
        // fills array[5]. With Slot3 missing from 1..4, entries 1 and 2 are bound, 3 becomes null
        // and 4 stays untouched, so the first miss ends the work. An empty range succeeds, and a
        // name too long fails before it touches an entry or logs a line.
        EXPECT_EQ(LoadControlArray(root, array, c.pattern, c.first, c.last), c.result);
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(array[i] == kUnset ? -1 : array[i] ? array[i]->GetID() : 0, c.ids[i]) << "entry " << i;
        const std::vector<std::string> lines = FailureLines();
        // Fatal on purpose: lines[0] is read below.
        ASSERT_EQ(lines.size(), c.logLines);
        if (c.logLines) {
            EXPECT_NE(lines[0].find("Load Control Failed pWinArray[ndx], File utlCommon, Line 19"), std::string::npos);
        }
    }
}

TEST_F(UtlCommonTest, FindersAnswerTheFirstMatchOrNothing)
{
    CHUDContainer* root = MakeSlots({1, 2, 3});
    CHUDWindow* array[4] = {nullptr, root->GetChildByName("Slot1"), root->GetChildByName("Slot2"),
                            root->GetChildByName("Slot2")};
    // Entry 0 is null and has to be passed over; Slot2 stands at 2 and 3, and the lower index
    // wins.
    EXPECT_EQ(FindControlIndexById(array, 4, 502), 2);
    EXPECT_EQ(FindControlIndexById(array, 4, 503), -1);
    // The count limits the search: 502 is first at index 2, outside the first two entries.
    EXPECT_EQ(FindControlIndexById(array, 2, 502), -1);

    const int32_t values[] = {4, -7, 4, 0};
    EXPECT_EQ(FindValueIndex(values, 4, 4), 0);
    EXPECT_EQ(FindValueIndex(values, 4, -7), 1);
    EXPECT_EQ(FindValueIndex(values, 4, 9), -1);
    EXPECT_EQ(FindValueIndex(values, 0, 4), -1);

    EXPECT_EQ(FindControlByPattern(root, "Slot%d", 3), root->GetChildByName("Slot3"));
    // Slot9 exists, but under Inner, and only direct children are matched.
    EXPECT_EQ(FindControlByPattern(root, "Slot%d", 9), nullptr);
    EXPECT_EQ(FindControlByPattern(nullptr, "Slot%d", 1), nullptr);
}

TEST_F(UtlCommonTest, GuiControlReportCarriesFlagAndState)
{
    SendGUIControl(GUICONTROL_OPENED, 0x2000);
    // The highest and the lowest bit are set, so a flag cut to 32 bits or sent in the wrong byte
    // order would show.
    SendGUIControl(GUICONTROL_CLOSED, 0x8000000000000001ull);
    const std::vector<CRecordedMessage> sent = SentToServer(6);
    ASSERT_EQ(sent.size(), 2u);
    // group 6, event 213, 64-bit flag, 8-bit state: 136 bits, low bit first.
    const std::vector<uint8_t> bytes[] = {
        {6, 0, 0, 0, 213, 0, 0, 0, 0x00, 0x20, 0, 0, 0, 0, 0, 0, 1},
        {6, 0, 0, 0, 213, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0x80, 2},
    };
    for (size_t i = 0; i < 2; ++i) {
        // 32 + 32 + 64 + 8 bits, which are the 17 bytes listed in each row.
        EXPECT_EQ(sent[i].m_SizeBits, 136u);
        EXPECT_EQ(sent[i].m_Data, bytes[i]);
        EXPECT_EQ(sent[i].m_Flags, 0u);
    }
}

} // namespace
