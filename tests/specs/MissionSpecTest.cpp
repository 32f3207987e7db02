// The quest list: whole lists and changes from the game server, the quest
// window's requests and the follow-up query after every list.
#include "ItemSpecTestSupport.h"

#include "MissionManage.h"

namespace {

using wire::Builder;

// The first two ids get a record in the quest tables; the third never does, so looking up its data
// gives null.
enum : uint32_t { kMainQuest = 10, kSideQuest = 11, kUnknownQuest = 12 };

// Quest tables filled by the test. The records live in a std::map, whose elements keep their
// address when others are added, so tests can compare an entry's data pointer with a later lookup.
class QuestTables : public ItemTables {
public:
    const QuestData* GetQuestData(uint32_t id) const override
    {
        auto it = m_Quests.find(id);
        return it == m_Quests.end() ? nullptr : &it->second;
    }
    void Quest(uint32_t id, int32_t category)
    {
        QuestData& record = m_Quests[id];
        // The wipe covers the whole record, so fields the tests do not set are zero, and it has to
        // come before the two assignments. The cast to void* marks the raw write as intended.
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nQuestId = id;
        record.iCategory = category;
    }

private:
    std::map<uint32_t, QuestData> m_Quests;
};

// A quest record as the game server sends it, with the checks it carries.
struct Quest {
    uint32_t id;
    // In the cases below 1 is a running quest and 2 a completed one.
    uint32_t state;
    std::vector<std::array<uint32_t, 4>> checks = {};
    uint32_t seed = 0; // varies the values passed through unread

    void Wire(Builder& b) const
    {
        // The words around the id and state are all different, so two swapped fields would show. A
        // record takes 34 bytes plus 16 for each check: seven words, the u16 count, the checks and
        // one last word.
        b.u32(seed + 1).u32(id).u32(seed + 2).u32(state).u32(seed + 3).u32(seed + 4).u32(seed + 5);
        b.u16(uint16_t(checks.size()));
        for (const auto& check : checks)
            for (uint32_t v : check)
                b.u32(v);
        b.u32(seed + 6);
    }
    // The 128-byte record the entry holds: unsent checks are zero.
    std::vector<uint32_t> Words() const
    {
        // The order is that of Wire, but without the count and with room for six checks in every
        // case: 7 + 6 * 4 + 1 = 32 words.
        std::vector<uint32_t> words = {seed + 1, id, seed + 2, state, seed + 3, seed + 4, seed + 5};
        for (size_t i = 0; i < 6; ++i)
            for (size_t k = 0; k < 4; ++k)
                words.push_back(i < checks.size() ? checks[i][k] : 0);
        words.push_back(seed + 6);
        return words;
    }
};

// Builds the payload of message 1095. The kind stands behind the records, so a reader has to get
// through the records before it knows what to do with them: 0 is a whole list, 1 a list of
// changes. The closing u16 and u32 are a further list with one element.
Bytes QuestInfo(uint32_t kind, const std::vector<Quest>& quests)
{
    Builder b;
    b.u64(4711).u32(5).u16(uint16_t(quests.size()));
    for (const Quest& quest : quests)
        quest.Wire(b);
    b.u32(kind).u32(6).u16(1).u32(99);
    return b;
}

std::vector<uint32_t> EntryWords(const QuestEntry& entry)
{
    // Copies just the part that mirrors the server's record. The data pointer and the client flag
    // of an entry lie outside it and are checked on their own.
    std::vector<uint32_t> words(QuestEntry::kRecordSize / 4);
    std::memcpy(words.data(), &entry, QuestEntry::kRecordSize);
    return words;
}

std::vector<uint32_t> ReadWords(Notice::Reader& r, size_t n)
{
    std::vector<uint32_t> words;
    for (size_t i = 0; i < n; ++i)
        words.push_back(r.U32());
    return words;
}

// Quest id 0 and operation 3, the same operation the quest window's query uses with a real id.
const Bytes kFollowUpQuery = Builder().u64(ItemSpecTest::kPlayerId).u32(0).u32(3).u32(0);

// Runs the quest list against tables the test controls. Start brings the list into a known state
// through the same message the server sends, so each test begins with a list the code built
// itself.
class MissionSpecTest : public ItemSpecTest {
public:
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        m_Quests.Quest(kMainQuest, 0);
        m_Quests.Quest(kSideQuest, 1);
        // Set after the base class has finished, so these tables replace whatever was installed
        // there. The unknown quest is left out of them on purpose.
        g_pDataTemplate = &m_Quests;
    }

    CMissionManage& Missions() { return *g_pMissionManage; }
    // A whole list, with its notices and follow-up query taken.
    void Start(const std::vector<Quest>& quests)
    {
        // Both records are emptied afterwards, so a test sees just the notices and messages of its
        // own step.
        ReceiveBytes(1095, QuestInfo(0, quests));
        TakeNotices();
        TakePayloads();
    }
    std::vector<uint32_t> QuestIds()
    {
        std::vector<uint32_t> ids;
        for (const QuestEntry& entry : *Missions().GetQuestList())
            ids.push_back(entry.nQuestId);
        return ids;
    }

    QuestTables m_Quests;
};

TEST_F(MissionSpecTest, AWholeListReplacesTheQuestsAndTellsEachOne)
{
    // A quest that the next list does not contain; it must be gone afterwards.
    Start({{kSideQuest, 1}});
    const Quest main{kMainQuest, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}}, 100};
    const Quest unknown{kUnknownQuest, 2, {}, 200};
    ReceiveBytes(1095, QuestInfo(0, {main, unknown}));

    std::vector<Notice> notices = TakeNotices();
    // The init notice comes first and the finish notice last, with one add notice for each quest
    // between them in list order. A quest without table data is told like the others.
    EXPECT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_S2C_QUEST_INIT, INLMSG_S2C_ADD_QUEST,
                                                        INLMSG_S2C_ADD_QUEST, INLMSG_S2C_FINISH_INIT}));
    Notice::Reader first = notices[1].Payload();
    EXPECT_EQ(first.U32(), uint32_t(kMainQuest));
    EXPECT_TRUE(first.AtEnd());
    EXPECT_EQ(notices[2].Payload().U32(), uint32_t(kUnknownQuest));
    EXPECT_TRUE(notices[0].Payload().AtEnd());

    ASSERT_EQ(QuestIds(), (std::vector<uint32_t>{kMainQuest, kUnknownQuest}));
    const QuestEntry& entry = (*Missions().GetQuestList())[0];
    // Two checks sent: the other four blocks stay zero.
    EXPECT_EQ(EntryWords(entry), main.Words());
    // The entry points at the table's own record, so the pointers are compared and not the
    // contents.
    EXPECT_EQ(entry.pQuestData, m_Quests.GetQuestData(kMainQuest));
    EXPECT_EQ(entry.nClientFlag, 0u);
    // Missing table data does not keep a quest out of the list; readers of this pointer must
    // expect null.
    EXPECT_EQ(Missions().GetQuest(kUnknownQuest)->pQuestData, nullptr);
    EXPECT_EQ(Missions().GetQuestCount(), 2u);
    // A whole list sets the flag to 1 and a list of changes sets it to 0. Another kind of list and
    // a reset leave it as it was.
    EXPECT_EQ(Missions().GetQuestFlag(), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{78, kFollowUpQuery}}));
}

// Each case: the quests held, one list of changes, the notices it makes and
// the states held afterwards.
struct UpdateCase {
    const char* name;
    std::vector<Quest> held;
    std::vector<Quest> changes;
    std::vector<uint32_t> events;
    // The ids and states are both in list order, so a change that moved an entry would fail too.
    std::vector<uint32_t> ids;
    std::vector<uint32_t> states;
};

TEST_F(MissionSpecTest, ChangesUpdateTheFirstEntryAndTellACompletedMainQuestOnce)
{
    // The finished notice needs three things: the state moves to 2 from another value, the quest
    // has table data, and its category is 0. It then comes before the update notice of the same
    // quest. With two entries of one id, the first takes the change and the other keeps its state.
    const UpdateCase cases[] = {
        {"running to completed, category 0", {{kMainQuest, 1}}, {{kMainQuest, 2}},
         {INLMSG_QUEST_FINISHED, INLMSG_S2C_UPDATE_QUEST}, {kMainQuest}, {2}},
        {"completed again", {{kMainQuest, 2}}, {{kMainQuest, 2}}, {INLMSG_S2C_UPDATE_QUEST}, {kMainQuest}, {2}},
        {"completed, category 1", {{kSideQuest, 1}}, {{kSideQuest, 2}}, {INLMSG_S2C_UPDATE_QUEST}, {kSideQuest}, {2}},
        {"completed, no quest data", {{kUnknownQuest, 1}}, {{kUnknownQuest, 2}}, {INLMSG_S2C_UPDATE_QUEST},
         {kUnknownQuest}, {2}},
        {"back to running", {{kMainQuest, 2}}, {{kMainQuest, 1}}, {INLMSG_S2C_UPDATE_QUEST}, {kMainQuest}, {1}},
        {"a quest not held is added", {{kMainQuest, 1}}, {{kSideQuest, 1}}, {INLMSG_S2C_ADD_QUEST},
         {kMainQuest, kSideQuest}, {1, 1}},
        {"the first of two with one id", {{kMainQuest, 1}, {kMainQuest, 1}}, {{kMainQuest, 3}},
         {INLMSG_S2C_UPDATE_QUEST}, {kMainQuest, kMainQuest}, {3, 1}},
        {"two changes in order", {{kMainQuest, 1}, {kSideQuest, 1}}, {{kSideQuest, 2}, {kMainQuest, 2}},
         {INLMSG_S2C_UPDATE_QUEST, INLMSG_QUEST_FINISHED, INLMSG_S2C_UPDATE_QUEST}, {kMainQuest, kSideQuest},
         {2, 2}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole list replaces what the previous case left, so the cases do not depend on each
        // other.
        Start(c.held);
        ReceiveBytes(1095, QuestInfo(1, c.changes));
        EXPECT_EQ(EventsOf(TakeNotices()), c.events);
        EXPECT_EQ(QuestIds(), c.ids);
        std::vector<uint32_t> states;
        for (const QuestEntry& entry : *Missions().GetQuestList())
            states.push_back(entry.nState);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(Missions().GetQuestFlag(), 0);
        EXPECT_EQ(TakePayloads(), (Payloads{{78, kFollowUpQuery}}));
    }
}

TEST_F(MissionSpecTest, AnUpdateTellsTheOldAndNewRecordsAndKeepsDataAndClientFlag)
{
    const Quest before{kMainQuest, 1, {{1, 0, 0, 0}}, 10};
    // Six checks fill the record completely, while the old record has one. The seeds 10 and 20
    // keep the remaining words of the two records apart.
    const Quest after{kMainQuest, 2, {{1, 0, 0, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5},
                                      {6, 6, 6, 6}}, 20};
    Start({before});
    QuestEntry* entry = Missions().GetQuest(kMainQuest);
    // The server never sends this flag. It is set by hand to prove that taking over a new record
    // does not wipe it.
    entry->nClientFlag = 0xAB;
    ReceiveBytes(1095, QuestInfo(1, {after}));

    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_QUEST_FINISHED, INLMSG_S2C_UPDATE_QUEST}));
    EXPECT_TRUE(notices[0].Payload().AtEnd());
    Notice::Reader r = notices[1].Payload();
    EXPECT_EQ(r.U32(), uint32_t(kMainQuest));
    // The notice carries both records in full, old before new, so the old one has to be read
    // before the entry is overwritten.
    EXPECT_EQ(ReadWords(r, 32), before.Words());
    EXPECT_EQ(ReadWords(r, 32), after.Words());
    EXPECT_TRUE(r.AtEnd());

    // The same address as before: the entry was changed in place, not erased and added again.
    ASSERT_EQ(Missions().GetQuest(kMainQuest), entry);
    EXPECT_EQ(EntryWords(*entry), after.Words());
    EXPECT_EQ(entry->pQuestData, m_Quests.GetQuestData(kMainQuest));
    EXPECT_EQ(entry->nClientFlag, 0xABu);
}

TEST_F(MissionSpecTest, AnotherKindChangesNothingButStillQueries)
{
    Start({{kMainQuest, 1}});
    // One quest that is held and one that is not: kind 2 neither updates the first nor adds the
    // second.
    ReceiveBytes(1095, QuestInfo(2, {{kMainQuest, 2}, {kSideQuest, 1}}));
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(QuestIds(), std::vector<uint32_t>{kMainQuest});
    EXPECT_EQ(Missions().GetQuest(kMainQuest)->nState, 1u);
    EXPECT_EQ(Missions().GetQuestFlag(), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{78, kFollowUpQuery}}));
}

TEST_F(MissionSpecTest, ACancelNoticeTellsTheQuestAndReasonAndQueries)
{
    Start({{kMainQuest, 1}});
    ReceiveBytes(1096, Builder().u64(4711).u32(kMainQuest).u32(0x1234));
    // With no notice, at() throws and the test fails here instead of reading past the end.
    Notice::Reader r = TakeNotices().at(0).Payload();
    EXPECT_EQ(r.U32(), uint32_t(kMainQuest));
    // The reason arrives as a u32 and is told in 8 bits, so 0x1234 becomes 0x34.
    EXPECT_EQ(r.Bits(8), 0x34u);
    EXPECT_TRUE(r.AtEnd());
    // The list is left as it is.
    EXPECT_EQ(QuestIds(), std::vector<uint32_t>{kMainQuest});
    EXPECT_EQ(TakePayloads(), (Payloads{{78, kFollowUpQuery}}));
}

TEST_F(MissionSpecTest, TheAcceptableQuestsAreToldInOrder)
{
    ReceiveBytes(1195, Builder().u64(4711).u32(0).u16(3).u32(7).u32(5).u32(6));
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_ACCEPTABLE_QUEST_LST});
    Notice::Reader r = notices[0].Payload();
    // The u16 count is told as a 32-bit word in front of the ids. The ids 7, 5, 6 are unsorted so
    // that any sorting would show. Unlike the messages above, this one brings no follow-up query.
    EXPECT_EQ(ReadWords(r, 4), (std::vector<uint32_t>{3, 7, 5, 6}));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(MissionSpecTest, AMessageCutShortChangesNothingAndSendsNothing)
{
    Bytes whole = QuestInfo(0, {{kSideQuest, 1}});
    // The quest record itself is still complete here, yet the list must stay as it was: the
    // message is read to its end before anything is applied.
    whole.resize(whole.size() - 3); // into the unused trailing list
    Bytes update = QuestInfo(1, {{kMainQuest, 2}});
    // 14 bytes stand before the record, which ends at byte 48, so byte 40 falls inside it.
    update.resize(40); // inside the record
    const struct {
        const char* name;
        uint16_t id;
        Bytes payload;
    } cases[] = {
        {"whole list", 1095, whole},
        {"changes", 1095, update},
        {"cancel", 1096, Builder().u64(4711).u32(kMainQuest)},
        {"acceptable quests", 1195, Builder().u64(4711).u32(0).u16(3).u32(7)},
        {"empty", 1095, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again with the main quest in state 1 makes either replacing the list or
        // applying the change visible.
        Start({{kMainQuest, 1}});
        ReceiveBytes(c.id, c.payload);
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_TRUE(TakePayloads().empty());
        EXPECT_EQ(QuestIds(), std::vector<uint32_t>{kMainQuest});
        EXPECT_EQ(Missions().GetQuest(kMainQuest)->nState, 1u);
    }
    EXPECT_EQ(Missions().OnPacket(INLMSG_GS2C_QUEST_INFO_NOTIFY, nullptr), 0);
}

TEST_F(MissionSpecTest, TheQuestWindowsRequestsGoToTheGameServer)
{
    const std::string longText(200, 'q');
    // Cancel and query share message 78 and differ in the word after the quest id: 1 cancels, 3
    // queries. The selected link goes out as text in message 106, and an empty one is sent too.
    const struct {
        const char* name;
        uint32_t eventId;
        std::function<void(IMessageWriter&)> fields;
        Payloads sent;
    } cases[] = {
        {"cancel", INLMSG_C2D_QUEST_CANCEL, [](IMessageWriter& w) { w.WriteBits(kMainQuest, 32); },
         {{78, Builder().u64(kPlayerId).u32(kMainQuest).u32(1).u32(0)}}},
        {"query", INLMSG_C2D_QUEST_QUERY, [](IMessageWriter& w) { w.WriteBits(kSideQuest, 32); },
         {{78, Builder().u64(kPlayerId).u32(kSideQuest).u32(3).u32(0)}}},
        {"select", INLMSG_C2D_QUEST_QUERY_SELECT, [](IMessageWriter& w) { w.WriteString("link 3"); },
         {{106, Builder().u64(kPlayerId).str("link 3")}}},
        {"empty select", INLMSG_C2D_QUEST_QUERY_SELECT, [](IMessageWriter& w) { w.WriteString(""); },
         {{106, Builder().u64(kPlayerId).str("")}}},
        {"long select is cut to 127", INLMSG_C2D_QUEST_QUERY_SELECT,
         [&](IMessageWriter& w) { w.WriteString(longText.c_str()); },
         {{106, Builder().u64(kPlayerId).str(longText.substr(0, 127))}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.eventId, c.fields), 1);
        EXPECT_EQ(TakePayloads(), c.sent);
        // A request alone tells the client nothing; notices come with the server's messages.
        EXPECT_TRUE(TakeNotices().empty());
    }
}

TEST_F(MissionSpecTest, WithoutAnObjectManagerNothingIsSent)
{
    CServerObjectMgr* objects = g_pServerObjectMgr;
    g_pServerObjectMgr = nullptr;
    // The direct call reports 0, while the requests below still answer 1: they count as handled
    // although nothing could be sent.
    EXPECT_EQ(Missions().SendQuestOperate(0), 0);
    EXPECT_EQ(RequestU32s(INLMSG_C2D_QUEST_CANCEL, {kMainQuest}), 1);
    EXPECT_EQ(Request(INLMSG_C2D_QUEST_QUERY_SELECT, [](IMessageWriter& w) { w.WriteString("x"); }), 1);
    // Restored before the remaining checks and the tear-down need it. The checks above are EXPECT
    // and not ASSERT, so a failure still reaches this line.
    g_pServerObjectMgr = objects;
    EXPECT_TRUE(TakePayloads().empty());

    // The same kind of call with the manager back in place, to show that its absence was what
    // stopped the sending.
    EXPECT_EQ(Missions().SendQuestOperate(kSideQuest), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{78, Builder().u64(kPlayerId).u32(kSideQuest).u32(3).u32(0)}}));
}

TEST_F(MissionSpecTest, RemovingErasesTheFirstEntryAndAlwaysTellsTheId)
{
    // Two entries share one id, and their seeds 1 and 2 tell them apart later.
    Start({{kMainQuest, 1, {}, 1}, {kSideQuest, 1}, {kMainQuest, 1, {}, 2}});
    const struct {
        uint32_t id;
        std::vector<uint32_t> left;
    } steps[] = {
        {kMainQuest, {kSideQuest, kMainQuest}},
        {kUnknownQuest, {kSideQuest, kMainQuest}},
        {kSideQuest, {kMainQuest}},
    };
    for (const auto& step : steps) {
        Missions().RemoveQuest(step.id);
        std::vector<Notice> notices = TakeNotices();
        ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_QUEST_REMOVE});
        // The notice goes out for the unknown quest as well, although nothing was erased.
        EXPECT_EQ(notices[0].Payload().U32(), step.id);
        EXPECT_EQ(QuestIds(), step.left);
    }
    // The second entry of the id moved up.
    EXPECT_EQ(Missions().GetQuest(kMainQuest)->nValueA, 3u);
    EXPECT_EQ(Missions().GetQuest(kUnknownQuest), nullptr);
}

TEST_F(MissionSpecTest, AResetReleasesTheListAndKeepsTheFlag)
{
    Start({{kMainQuest, 1}});
    // The list is emptied without a remove notice for the quests in it.
    Missions().Reset();
    EXPECT_EQ(Missions().GetQuestCount(), 0u);
    EXPECT_EQ(Missions().GetQuestFlag(), 1);
    EXPECT_TRUE(TakeNotices().empty());
}

} // namespace
