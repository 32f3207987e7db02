// The shortcut spec's bar and its requests, and the title spec's table.
#include "CharacterSpecTestSupport.h"

#include "../net/CatalogueTestSupport.h"
#include "CharMiscMessages.h"
#include "ItemRecords.h"
#include "ShortcutSpec.h"
#include "SpellMessages.h"
#include "TitelSpec.h"
#include "TitleRouletteMessages.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// Closes the game connection and drops what that sent and raised.
void CloseGame(CharacterSpecTest& test)
{
    // The disconnect comes first, so that whatever it sends or raises is already recorded when the
    // two calls below empty the records. Checks made afterwards then see only what their own step
    // caused.
    test.m_pDispatcher->DisconnectGame();
    test.TakeSent();
    test.ClearNotices();
}

// A bag whose items are set by the tests.
struct BagItems : FakeItems {
    // Only container 2 has contents; every other id gets m_None, which nothing here fills.
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t containerId) override
    {
        return containerId == 2 ? m_Bag : m_None;
    }
    // Grows the bag just far enough to reach the index. Put(4, ...) on an empty bag makes five
    // places, of which 0 to 3 hold blank items with template 0.
    void Put(size_t index, uint32_t templateId, uint32_t flags)
    {
        if (m_Bag.size() <= index)
            m_Bag.resize(index + 1);
        ITEM_INSTANCE& item = m_Bag[index];
        // The place is blanked before it is filled, so that using it twice leaves nothing of the
        // earlier item behind.
        item = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.dwFlags = flags;
        item.byContainer = 2;
        item.bySlot = uint8_t(index);
    }
    std::vector<ITEM_INSTANCE> m_Bag;
    std::vector<ITEM_INSTANCE> m_None;
};

// Points the global item DAO at a bag the test controls for the length of each test, since
// confirmed changes from the bag are resolved through it. The tests drive the spec with server
// messages and read its table back.
class ShortcutSpecTest : public CharacterSpecTest {
public:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        // Saved after the base has set up, so that the pointer put back later is the one the base
        // left there.
        m_pSaved = g_pItemDAO;
        g_pItemDAO = &m_Bag;
    }
    void TearDown() override
    {
        // Restored before the base tears down, so that nothing in that step reaches the test's bag
        // through the global.
        g_pItemDAO = m_pSaved;
        CharacterSpecTest::TearDown();
    }
    // The count goes separately from the records so that a test can make the two disagree, such as
    // 3 with four records or 9 with one.
    void Bar(uint8_t count, std::vector<SlotValueEntry> entries)
    {
        Receive(SpellShortcutsMessage::kId, 0, count, entries);
    }
    void Confirm(uint8_t sourceKind, uint32_t sourceIndex, uint8_t targetKind, uint8_t targetIndex)
    {
        Receive(SpellShortcutSetConfirm::kId, 0, sourceKind, sourceIndex, targetKind, targetIndex);
    }
    // The bar as (key, slot, kind, id), by key.
    std::map<int32_t, std::tuple<int, int, uint32_t>> Shortcuts() const
    {
        std::map<int32_t, std::tuple<int, int, uint32_t>> table;
        // Copied into an ordered map of plain tuples, so that a comparison covers slot, kind and
        // id together and does not depend on the order of the spec's own container.
        for (const auto& [key, entry] : g_pShortcutSpec->GetShortcutMap())
            table[key] = {entry.bySlot, entry.byKind, entry.nId};
        return table;
    }
    BagItems m_Bag;
    CItemDAO* m_pSaved = nullptr;
};

using Table = std::map<int32_t, std::tuple<int, int, uint32_t>>;

TEST_F(ShortcutSpecTest, AFullBarTakesTheCountedRecordsThatHoldSomething)
{
    // An id of 0xFFFFFFFF means an empty slot, so of the three counted records two remain. The key
    // is the slot read as a signed byte: 0xF0 is 240, and 240 - 256 gives -16, while the entry
    // itself still holds 240.
    Bar(3, {{1, 0, 11}, {2, 1, 0xFFFFFFFFu}, {0xF0, 2, 33}, {4, 0, 44}});
    EXPECT_EQ(Shortcuts(), (Table{{1, {1, 0, 11}}, {-16, {0xF0, 2, 33}}})) << "the fourth is beyond the count";
    // Each bar message replaces the whole table: slots 1 and -16 from the message before are gone.
    Bar(9, {{5, 0, 55}});
    EXPECT_EQ(Shortcuts(), (Table{{5, {5, 0, 55}}})) << "a count beyond the records takes those present";
    Bar(2, {{5, 1, 66}, {0xF0, 0, 7}});
    EXPECT_EQ(Shortcuts(), (Table{{5, {5, 1, 66}}, {-16, {0xF0, 0, 7}}})) << "a slot filled again takes its new content";
    Bar(2, {{1, 0, 0xFFFFFFFFu}, {2, 0, 0xFFFFFFFFu}});
    EXPECT_TRUE(Shortcuts().empty());
    // One notice for each of the four messages, including the last, which left the bar empty.
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>(4, INLMSG_SPELL_SHORTCUTS));
}

TEST_F(ShortcutSpecTest, ConfirmedChangesFollowTheirSourceAndTarget)
{
    // The bag now ends at place 5, so the case that asks for place 6 looks past its end.
    m_Bag.Put(4, 0x12345678, 0x2);
    m_Bag.Put(5, 0x00000777, 0x1);
    // Source kinds 6 and 16 give entries of kind 0 and 2 with the index as id, kind 2 looks up a
    // bag place and gives kind 1 with the template id, and kind 7 is the bar itself. Target kind 7
    // is a bar slot; 0 takes a bar entry off. A bound item's id keeps its low 24 bits under a top
    // byte of 1: 0x12345678 becomes 0x01345678.
    const struct {
        const char* name;
        uint8_t sourceKind;
        uint32_t sourceIndex;
        uint8_t targetKind, targetIndex;
        Table after;
    } cases[] = {
        {"spell book", 6, 900, 7, 9, {{3, {3, 0, 30}}, {5, {5, 1, 50}}, {9, {9, 0, 900}}}},
        {"talisman spell", 16, 901, 7, 9, {{3, {3, 0, 30}}, {5, {5, 1, 50}}, {9, {9, 2, 901}}}},
        {"bound bag item", 2, 4, 7, 3, {{3, {3, 1, 0x01345678}}, {5, {5, 1, 50}}}},
        {"unbound bag item", 2, 5, 7, 3, {{3, {3, 1, 0x777}}, {5, {5, 1, 50}}}},
        {"empty bag place", 2, 6, 7, 3, {{3, {3, 0, 30}}, {5, {5, 1, 50}}}},
        {"move onto an empty slot", 7, 3, 7, 6, {{6, {6, 0, 30}}, {5, {5, 1, 50}}}},
        {"swap", 7, 3, 7, 5, {{3, {3, 1, 50}}, {5, {5, 0, 30}}}},
        {"onto itself", 7, 3, 7, 3, {{3, {3, 0, 30}}, {5, {5, 1, 50}}}},
        {"from an empty slot", 7, 8, 7, 3, {{3, {3, 0, 30}}, {5, {5, 1, 50}}}},
        {"off the bar", 7, 3, 0, 0, {{5, {5, 1, 50}}}},
        {"off the bar, empty", 7, 8, 0, 0, {{3, {3, 0, 30}}, {5, {5, 1, 50}}}},
        {"spell book to nowhere", 6, 900, 0, 3, {{3, {3, 0, 30}}, {5, {5, 1, 50}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bar message replaces everything, so each case starts from the same two slots whatever
        // the case before did. Its own notice is cleared to leave only the confirmation's.
        Bar(2, {{3, 0, 30}, {5, 1, 50}});
        ClearNotices();
        Confirm(c.sourceKind, c.sourceIndex, c.targetKind, c.targetIndex);
        EXPECT_EQ(Shortcuts(), c.after);
        // The notice comes even when the bar stays as it was, as for an empty bag place or a move
        // onto itself.
        EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_SPELL_SETSHORTCUTCONFIRM});
    }
}

TEST_F(ShortcutSpecTest, RequestsAndThePkModeResult)
{
    // The request for the bar is answered 1 but puts nothing on the wire.
    EXPECT_EQ(Request(INLMSG_SPELL_REQSHORTCUTS), 1);
    EXPECT_TRUE(TakeSent().empty());
    // Four words go in and are narrowed on the way out: the first to a byte, the second kept
    // whole, 0x107 and 0x105 cut to 7 and 5, with a zero byte at the end.
    EXPECT_EQ(Request(INLMSG_SPELL_REQUESTEXCHANGESLOTS,
                      [](IMessageWriter& w) {
                          w.WriteBits(7, 32);
                          w.WriteBits(0x10203, 32);
                          w.WriteBits(0x107, 32);
                          w.WriteBits(0x105, 32);
                      }),
              1);
    EXPECT_EQ(Request(INLMSG_SPELL_REQUESTCHANGECHARPARAM,
                      [](IMessageWriter& w) {
                          w.WriteBits(0x12, 8);
                          w.WriteBits(0xCAFE, 32);
                      }),
              1);
    EXPECT_EQ(TakePayloads(), (Payloads{{56, Builder().u8(7).u32(0x10203).u8(7).u8(5).u8(0)},
                                        {47, Builder().u8(0x12).u32(0xCAFE)}}));
    CloseGame(*this);
    EXPECT_EQ(Request(INLMSG_SPELL_REQUESTCHANGECHARPARAM), 0) << "nothing sent while closed";

    Receive(ChangePkModeResultNotifyMessage::kId, 0, uint8_t(0xFE), uint32_t(9));
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_PKMODE_SWITCH_RESULT));
    auto payload = notices[0].Payload();
    // The byte is widened without its sign: 0xFE arrives as 254, not as 0xFFFFFFFE.
    EXPECT_EQ(payload.U32(), 0xFEu);
    EXPECT_EQ(payload.U32(), 9u);
    EXPECT_TRUE(payload.AtEnd());
}

TEST_F(ShortcutSpecTest, TheBarOutlivesAReset)
{
    Bar(1, {{3, 0, 30}});
    ReleaseAllDataObjects();
    EXPECT_EQ(Shortcuts(), (Table{{3, {3, 0, 30}}}));
}

// --- titles --------------------------------------------------------------------------

TEST_F(CharacterSpecTest, TitlesAreReplacedWholeOrOneByOne)
{
    // Only state 1 counts as in use. State 2 does not, and neither does an id the table lacks.
    Receive(NotifyTitleInfo::kId, 0, std::vector<TitleEntry>{{10, 1}, {11, 0}, {12, 2}});
    EXPECT_EQ(g_pTitelSpec->GetTitleMap().size(), 3u);
    EXPECT_TRUE(g_pTitelSpec->IsTitleInUse(10));
    EXPECT_FALSE(g_pTitelSpec->IsTitleInUse(11));
    EXPECT_FALSE(g_pTitelSpec->IsTitleInUse(12));
    EXPECT_FALSE(g_pTitelSpec->IsTitleInUse(13));

    // An update for an unknown id adds it, taking the table from three titles to four; the one for
    // title 10 below overwrites its state and adds nothing.
    Receive(NotifyTitleUpdate::kId, 0, TitleEntry{13, 1}, uint8_t(7));
    EXPECT_TRUE(g_pTitelSpec->IsTitleInUse(13));
    Receive(NotifyTitleUpdate::kId, 0, TitleEntry{10, 0}, uint8_t(0));
    EXPECT_FALSE(g_pTitelSpec->IsTitleInUse(10));
    ReleaseAllDataObjects();
    EXPECT_EQ(g_pTitelSpec->GetTitleMap().size(), 4u) << "a reset keeps the table";

    Receive(NotifyTitleInfo::kId, 0, std::vector<TitleEntry>{});
    EXPECT_TRUE(g_pTitelSpec->GetTitleMap().empty());

    // Keeps the title events alone, so that notices of other kinds cannot shift the indexes used
    // below.
    std::vector<Notice> notices;
    for (const Notice& notice : Notices())
        if (notice.nEvent == INLMSG_NOTIFY_TITLE_INFO || notice.nEvent == INLMSG_NOTIFY_TITLE_UPDATE)
            notices.push_back(notice);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_NOTIFY_TITLE_INFO));
    EXPECT_TRUE(notices[0].Payload().AtEnd());
    EXPECT_EQ(notices[1].nEvent, uint32_t(INLMSG_NOTIFY_TITLE_UPDATE));
    auto payload = notices[1].Payload();
    // The update's notice carries id, state and the trailing byte, each as a 32-bit word, whereas
    // the list's notice above is empty.
    EXPECT_EQ(payload.U32(), 13u);
    EXPECT_EQ(payload.U32(), 1u);
    EXPECT_EQ(payload.U32(), 7u);
    EXPECT_TRUE(payload.AtEnd());
    EXPECT_EQ(notices[3].nEvent, uint32_t(INLMSG_NOTIFY_TITLE_INFO));
}

TEST_F(CharacterSpecTest, UsingATitleIsAnsweredWhateverTheSend)
{
    const auto useTitle = [](IMessageWriter& w) { w.WriteBits(77, 32); };
    EXPECT_EQ(Request(INLMSG_REQUEST_USE_TITLE, useTitle), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{122, Builder().u32(77)}}));
    CloseGame(*this);
    // Still answered 1 with the connection closed, though nothing goes out; the parameter change
    // request above answers 0 in that state.
    EXPECT_EQ(Request(INLMSG_REQUEST_USE_TITLE, useTitle), 1);
    EXPECT_TRUE(TakeSent().empty());
}

} // namespace
