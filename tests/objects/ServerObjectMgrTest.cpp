// The server object manager: id kinds, the character record's masked
// updates and their client events, main player life, delayed removals.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "DataUpdateMessages.h"
#include "InlMsg.h"
#include "MoveCommand.h"
#include "MoveState.h"
#include "Movement.h"
#include "PacketBuffer.h"
#include "Npc.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "UpdateNotifier.h"
#include "WorldRecords.h"
#include "ObjectMgrTestSupport.h"

namespace {

// A received masked update: the set words and their values, the bit count
// the server claims and how many values it really sends.
CPacketBuffer* UpdateFrame(const std::map<uint32_t, uint32_t>& words, uint16_t bitCount, size_t valuesSent)
{
    // The payload is 8 zero bytes, the 2-byte bit count, the 2-byte number of words, the mask, and
    // then 4 bytes for each value sent. The frame names no target: the manager's update calls take
    // the id as an argument, so one message can be applied to several ids.
    std::vector<uint8_t> payload;
    // Appends the low byte first: put(332, 2) adds 0x4C and then 0x01.
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            payload.push_back(uint8_t(value >> (8 * i)));
    };
    put(0, 8);
    put(bitCount, 2);
    put(words.size(), 2);
    std::vector<uint8_t> mask(DataUpdateMessage::MaskBytes(bitCount));
    // Word n is bit n % 8 of mask byte n / 8, so word 34 sets 0x04 in byte 4. A word beyond the
    // mask sets no bit, but it is still part of the word count above and its value can still be
    // sent below.
    for (const auto& [word, value] : words)
        if (word / 8 < mask.size())
            mask[word / 8] |= uint8_t(1u << (word % 8));
    payload.insert(payload.end(), mask.begin(), mask.end());
    // The map runs in ascending word order, the same order as the mask bits, so the values line up
    // with the bits. A smaller valuesSent therefore cuts off the values of the highest words.
    size_t sent = 0;
    for (const auto& [word, value] : words)
        if (sent++ < valuesSent)
            put(value, 4);
    // The two closing zero bytes follow only a complete list. A short frame ends right after its
    // last value, so nothing behind it can be taken for a missing one.
    if (valuesSent >= words.size())
        put(0, 2);
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    std::memset(block->Data(), 0, 16);
    // The length counts the 16-byte header as well as the payload. Length and message id go into
    // the first four bytes, low byte first, and the rest of the header stays zero.
    const uint16_t length = uint16_t(16 + payload.size());
    block->Data()[0] = uint8_t(length);
    block->Data()[1] = uint8_t(length >> 8);
    block->Data()[2] = uint8_t(DataUpdateMessage::kId);
    block->Data()[3] = uint8_t(DataUpdateMessage::kId >> 8);
    std::memcpy(block->Data() + 16, payload.data(), payload.size());
    block->nLength = int32_t(length);
    return CPacketBuffer::AttachBlock(block, 0);
}

CPacketBuffer* UpdateFrame(const std::map<uint32_t, uint32_t>& words)
{
    // A regular update: 332 bits cover the words 0 to 331, and every value announced is sent.
    return UpdateFrame(words, 332, words.size());
}

class ServerObjectMgrTest : public ObjectMgrTest {
protected:
};

} // namespace

// The kind depends on the upper 32 bits, and the own id passed as second argument only decides
// between main and other player. The cases sit at the edges of the ranges: 0x00FFFFFF is still a
// player and 0x01000000 is nothing, 0x7EFFFFFF is nothing and 0x7F000000 is an active model.
TEST_F(ServerObjectMgrTest, IdKindsByTheHighWord)
{
    const struct {
        uint64_t id;
        EObjectIdKind kind;
    } cases[] = {
        {501, EObjectIdKind::MainPlayer},
        {501 | (7ull << 32), EObjectIdKind::OtherPlayer},
        {502, EObjectIdKind::OtherPlayer},
        {0x00FFFFFFull << 32, EObjectIdKind::OtherPlayer},
        {0x01000000ull << 32, EObjectIdKind::None},
        {0x4E000001ull << 32, EObjectIdKind::None},
        {0x4F000001ull << 32, EObjectIdKind::SceneItem},
        {0x5F000001ull << 32, EObjectIdKind::Npc},
        {0x6F000001ull << 32, EObjectIdKind::Npc},
        {0x7EFFFFFFull << 32, EObjectIdKind::None},
        {0x7F000000ull << 32, EObjectIdKind::ActiveModel},
        {0xFF000000ull << 32 | 1, EObjectIdKind::ActiveModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CServerObjectMgr::GetIdKind(c.id, 501), c.kind);
    }
    // An id of no kind is refused with 0, as is the own id in the next line, so a caller can hand
    // over an arbitrary id and read the answer.
    EXPECT_EQ(m_pMgr->RemoveGameObject(0x4E000001ull << 32), 0);
    EXPECT_EQ(m_pMgr->RemoveGameObject(m_pMgr->GetPlayerId()), 0) << "the own id is never removed";
}

// Local ids carry the high word 0xFF000000, which the test above ranks as an active model, so they
// cannot meet the id of a player, an NPC or a scene item. Taking an id registers nothing, which is
// why the look-up finds no object.
TEST_F(ServerObjectMgrTest, LocalIdsCountUpInTheirOwnRangeAndAreNotFound)
{
    const uint64_t first = NewLocalObjectId();
    const uint64_t second = NewLocalObjectId();
    EXPECT_EQ(first >> 32, 0xFF000000u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(m_pMgr->FindGameObject(first), nullptr);
}

// Both halves of an id count. 501 answers the main player's own record, the very same pointer,
// while 501 with high word 7 has the same low word and must find nothing, as no such player was
// added.
TEST_F(ServerObjectMgrTest, TheOwnIdWithAHighWordIsAnotherPlayersId)
{
    MakeMainPlayer(501);
    EXPECT_EQ(m_pMgr->GetCharData(501), m_pMgr->GetPlayerCharData());
    EXPECT_EQ(m_pMgr->GetCharData(501 | (7ull << 32)), nullptr);
    ASSERT_NE(m_pMgr->AddOtherPlayer(502, Record(502)), nullptr);
    EXPECT_NE(m_pMgr->GetCharData(502), nullptr);
    EXPECT_EQ(m_pMgr->FindGameObject(502), m_pMgr->GetOtherPlayer(502));
}

// No main player is made here, so 501 can be added as another player. The update aimed at 501 with
// high word 7 must not reach it: a comparison of the low words alone would write 60 into the wrong
// record.
TEST_F(ServerObjectMgrTest, OtherPlayerUpdatesMatchTheFullId)
{
    ASSERT_NE(m_pMgr->AddOtherPlayer(501, Record(501)), nullptr);
    m_Engine.ClearRecordedMessages();
    const DataUpdateMessage aimed(UpdateFrame({{34, 60}}));
    m_pMgr->UpdateOtherPlayerCharData(501 | (7ull << 32), aimed);
    EXPECT_EQ(m_pMgr->GetOtherPlayerCharData(501)->GetWordAt(34), 0u) << "(501, 7) is no player";
    m_pMgr->UpdateOtherPlayerCharData(501, aimed);
    EXPECT_EQ(m_pMgr->GetOtherPlayerCharData(501)->GetWordAt(34), 60u);
    EXPECT_TRUE(Events().empty()) << "no client event for other players";
}

// Each changed field sends one event, numbered by the field's first word, and INLMSG_CHAR_DATA
// follows once at the end if at least one of the fields is an event field. Words 5 and 10 both lie
// in the field that starts at word 4, so they give one event. The plain numbers are 768 plus the
// first word: 43 gives 811 and 331 gives 1099.
TEST_F(ServerObjectMgrTest, MainPlayerUpdatesSendOneEventPerField)
{
    MakeMainPlayer();
    const struct {
        const char* name;
        std::map<uint32_t, uint32_t> words;
        std::vector<uint32_t> events;
    } cases[] = {
        {"two words of the name", {{5, 0x41414141}, {10, 0x42424242}}, {INLMSG_CHAR_DATA_UPDATE + 4, INLMSG_CHAR_DATA}},
        {"position and heading", {{43, 1}, {44, 2}, {45, 3}, {46, 4}}, {811, 812, 813, 814}},
        {"two fields, one whole-record event", {{116, 1}, {20, 2}}, {788, 884, INLMSG_CHAR_DATA}},
        {"the last field", {{331, 1}}, {1099, INLMSG_CHAR_DATA}},
    };
    // The events come in ascending field order however a case lists its words, as with 116 and 20,
    // which give 788 before 884. Word 116 alone would send no whole-record event; word 20 is the
    // one that brings it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Engine.ClearRecordedMessages();
        m_pMgr->UpdateMainPlayerCharData(DataUpdateMessage(UpdateFrame(c.words)));
        EXPECT_EQ(Events(), c.events);
        for (const auto& [word, value] : c.words)
            EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(int(word)), value);
    }
}

TEST_F(ServerObjectMgrTest, WithoutAMainPlayerTheRecordChangesSilently)
{
    // One word of an ordinary event field and one of the position: neither sends an event while
    // there is no player object, yet the values are stored for when it is created.
    m_pMgr->UpdateMainPlayerCharData(DataUpdateMessage(UpdateFrame({{20, 5}, {43, 1}})));
    EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(20), 5u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ServerObjectMgrTest, HostileUpdatesStayInsideTheRecord)
{
    MakeMainPlayer();
    // 400 bits claimed with values for words past the record: only the
    // record's words change.
    std::map<uint32_t, uint32_t> words;
    // Words 320 to 331 lie inside the record and 332 to 399 behind it. The update has to take the
    // first twelve values and drop the others, without wrapping round to the start: word 0 must
    // still hold 501.
    for (uint32_t word = 320; word < 400; ++word)
        words[word] = 0xEEEE0000u + word;
    m_pMgr->UpdateMainPlayerCharData(DataUpdateMessage(UpdateFrame(words, 400, words.size())));
    EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(331), 0xEEEE0000u + 331);
    EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(0), 501u);
    // A short value list: the values announced that did not arrive read as 0.
    m_pMgr->UpdateMainPlayerCharData(DataUpdateMessage(UpdateFrame({{31, 7}, {32, 8}})));
    // Words 31 and 32 are given values other than 0 first. Otherwise the zeros expected below
    // could just as well be words that were never written.
    ASSERT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(31), 7u);
    // The mask announces the words 30, 31 and 32, but only the value 1 is sent. Word 30 takes it,
    // and 31 and 32 fall from 7 and 8 to 0 instead of keeping their old values.
    m_pMgr->UpdateMainPlayerCharData(DataUpdateMessage(UpdateFrame({{30, 1}, {31, 2}, {32, 3}}, 332, 1)));
    EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(30), 1u);
    EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(31), 0u);
    EXPECT_EQ(m_pMgr->GetPlayerCharData()->GetWordAt(32), 0u);
}

TEST_F(ServerObjectMgrTest, TheFieldTableGroupsTheWideFields)
{
    // The table leads each word to the first word of its field, and repeated fields collapse into
    // one. So 5, 10 and 19 give 4, 54 and 62 give 54, 181 and 244 give 181, and 313 and 328 give
    // 313: fifteen words become ten fields.
    const uint32_t* table = GetCharDataFieldTable();
    const std::vector<uint16_t> changed = {0, 5, 10, 19, 20, 53, 54, 62, 181, 244, 245, 313, 328, 329, 331};
    EXPECT_EQ(MapWordsToFields(table, kCharDataFieldCount, changed),
              (std::vector<uint32_t>{0, 4, 20, 53, 54, 181, 245, 313, 329, 331}));
    // A change of only these fields sends no INLMSG_CHAR_DATA. The main player's update test
    // relies on this for the words 43 to 46.
    for (uint32_t word : {43u, 44u, 45u, 46u, 116u, 140u})
        EXPECT_FALSE(IsCharDataEventField(word)) << word;
    EXPECT_TRUE(IsCharDataEventField(4));
}

TEST_F(ServerObjectMgrTest, WholeRecordReplacementAndANewId)
{
    // The answer 0 only says that there is no player object to apply the record to. The record and
    // its id are stored before that, so a caller must not take 0 for an unchanged state.
    EXPECT_EQ(m_pMgr->SetMainPlayerData(501, Record(501), true), 0) << "no main player";
    EXPECT_EQ(m_pMgr->GetPlayerId(), 501u) << "the record is kept all the same";
    MakeMainPlayer();
    EXPECT_EQ(m_pMgr->SetMainPlayerData(501, Record(501), false), 1);
    EXPECT_TRUE(Events().empty()) << "the same id without refresh sends nothing";
    // A different id is announced as one object going and another one coming, in this order, even
    // though the refresh argument is false.
    EXPECT_EQ(m_pMgr->SetMainPlayerData(777, Record(777), false), 1);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_OBJECT_REMOVE, INLMSG_WORLD_OBJECT_ADD}));
}

// A second CreateMainPlayer answers the existing object and sends no second add event. When the
// engine object goes, the manager drops its pointer but keeps id and record, so code that finds a
// player id must still check GetPlayer for null.
TEST_F(ServerObjectMgrTest, TheMainPlayerIsAnnouncedOnceAndForgottenWhenItsObjectGoes)
{
    CGameObjectBase* player = m_pMgr->CreateMainPlayer(501, Record(501));
    ASSERT_NE(player, nullptr);
    EXPECT_NE(dynamic_cast<CPlayer*>(player), nullptr);
    EXPECT_EQ(m_pMgr->CreateMainPlayer(501, Record(501)), player);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD}));
    EXPECT_EQ(m_pMgr->FindIdByHandle(player->GetHandle()), 501u);
    Server()->RemoveObject(player->GetHandle());
    // The removal takes effect in the engine's frame, so the manager is asked only after one has
    // run.
    m_Engine.RunFrame();
    EXPECT_EQ(m_pMgr->GetPlayer(), nullptr);
    EXPECT_EQ(m_pMgr->GetPlayerId(), 501u) << "the record stays";
}

TEST_F(ServerObjectMgrTest, ClearingAndResettingTheWorld)
{
    MakeMainPlayer();
    CGameObjectBase* other = m_pMgr->AddOtherPlayer(502, Record(502));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(m_pMgr->AddOtherPlayer(502, Record(502)), other) << "a second add gives the same object";
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD}));
    // The handle is taken now because the object is gone after the clear, and the pointer can then
    // no longer be asked for it.
    HOBJECT handle = other->GetHandle();
    m_Engine.ClearRecordedMessages();
    // Clearing removes the other objects at once, without waiting for a frame, and sends a remove
    // event for the one that goes. The main player and its object are left alone.
    m_pMgr->ClearWorldObjects(true);
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_OBJECT_REMOVE}));
    EXPECT_NE(m_pMgr->GetPlayer(), nullptr) << "the main player stays";

    m_Engine.ClearRecordedMessages();
    HOBJECT playerHandle = m_pMgr->GetPlayer()->GetHandle();
    // A reset takes the main player too. It sends the single reset event and no remove event for
    // the player, so a listener has to drop everything it holds on that one event.
    m_pMgr->ResetWorld();
    EXPECT_EQ(m_pMgr->GetPlayer(), nullptr);
    EXPECT_FALSE(m_Engine.IsObjectAlive(playerHandle));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_OBJECT_RESET}));
}

// An entry survives two updates and its object leaves the engine in the third. The count runs per
// entry from the moment it is added.
TEST_F(ServerObjectMgrTest, DelayedRemovalsLeaveTheEngineInTheThirdUpdate)
{
    ObjectCreateStruct record{};
    auto* horse = dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CHorse"), &record));
    ASSERT_NE(horse, nullptr);
    HOBJECT handle = horse->GetHandle();
    m_pMgr->AddDelayedRemoval(9, horse, m_pMgr->NewObjectRef(horse));
    m_pMgr->Update();
    m_pMgr->Update();
    EXPECT_TRUE(m_Engine.IsObjectAlive(handle));
    m_pMgr->Update();
    EXPECT_FALSE(m_Engine.IsObjectAlive(handle));
    EXPECT_EQ(m_pMgr->GetDelayedRemovalCount(), 0u);

    auto* kept = dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CHorse"), &record));
    ASSERT_NE(kept, nullptr);
    m_pMgr->AddDelayedRemoval(10, kept, m_pMgr->NewObjectRef(kept));
    m_pMgr->Update();
    // Clearing forgets the entry without carrying out the removal. One update before and two after
    // make three, which would have removed the object had the entry stayed.
    m_pMgr->ClearDelayedRemovals();
    m_pMgr->Update();
    m_pMgr->Update();
    EXPECT_TRUE(m_Engine.IsObjectAlive(kept->GetHandle()));
}

TEST_F(ServerObjectMgrTest, NamesAreReadWithinTheirFields)
{
    CHAR_DATA record = Record(502);
    // The name fills its whole field, so a reader that looks for the terminator would run on into
    // the next field. Neither the add nor the look-ups below may do that.
    std::memset(record.szName, 'x', sizeof(record.szName)); // no terminator
    ASSERT_NE(m_pMgr->AddOtherPlayer(502, record), nullptr);
    CHAR_DATA named = Record(503);
    std::strcpy(named.szName, "Aldo");
    ASSERT_NE(m_pMgr->AddOtherPlayer(503, named), nullptr);
    EXPECT_EQ(m_pMgr->FindOtherPlayerIdByName("Aldo"), 503u);
    // The name searched for is 64 characters long and matches no record. No match and a null name
    // both answer 0, so 0 stands for nobody. NPCs are looked up apart from players: the last line
    // does not find the player "Aldo" as an NPC.
    EXPECT_EQ(m_pMgr->FindOtherPlayerIdByName(std::string(64, 'x').c_str()), 0u);
    EXPECT_EQ(m_pMgr->FindOtherPlayerIdByName(nullptr), 0u);
    EXPECT_EQ(m_pMgr->FindNpcByName("Aldo"), nullptr);
}

// At most one appearance is completed per step, and a step needs 30 milliseconds since the last
// one, no matter how many updates run in between. The two players therefore need two steps: the
// queue goes 2, 2 after 29 ms, 1 after 30 ms and 0 after a further 10 + 20 ms.
TEST_F(ServerObjectMgrTest, AppearancesCompleteAtMostEveryThirtyMilliseconds)
{
    MakeMainPlayer();
    ASSERT_NE(m_pMgr->AddOtherPlayer(502, Record(502)), nullptr);
    ASSERT_NE(m_pMgr->AddOtherPlayer(503, Record(503)), nullptr);
    // With nothing pending the distance is this large value instead of a failure. Callers compare
    // distances, and the empty side then loses to a pending entry that is nearer.
    EXPECT_EQ(m_pMgr->FindNearestPending(true).first, 16000000.0f) << "no pending NPC";
    EXPECT_EQ(m_pMgr->GetPendingCount(false), 2u);
    m_pMgr->Update(); // starts the completion clock
    KyvClockAdvance(29);
    m_pMgr->Update();
    EXPECT_EQ(m_pMgr->GetPendingCount(false), 2u);
    KyvClockAdvance(1);
    m_pMgr->Update();
    EXPECT_EQ(m_pMgr->GetPendingCount(false), 1u);
    KyvClockAdvance(10);
    m_pMgr->Update();
    m_pMgr->Update();
    EXPECT_EQ(m_pMgr->GetPendingCount(false), 1u) << "frames in between complete nothing";
    KyvClockAdvance(20);
    m_pMgr->Update();
    EXPECT_EQ(m_pMgr->GetPendingCount(false), 0u);
    EXPECT_EQ(m_pMgr->RemoveOtherPlayer(502), 1);
}

// No "OtherPlayerNum" is set here, and a missing setting counts as zero displayed players, not as
// unlimited display. Flag 0x800 in the second flag group marks a player hidden by the limit.
TEST_F(ServerObjectMgrTest, WithoutALimitEveryOtherPlayerIsHidden)
{
    ObjectMgrSpecHooks hooks;
    hooks.pTestShowMask = [](uint32_t bits) -> uint32_t { return bits & 64; };
    SetObjectMgrSpecHooks(hooks);
    MakeMainPlayer();
    std::vector<HOBJECT> handles;
    for (uint32_t id = 502; id < 505; ++id)
        handles.push_back(m_pMgr->AddOtherPlayer(id, Record(id))->GetHandle());
    m_pMgr->Update();
    for (HOBJECT handle : handles)
        EXPECT_EQ(Flags(handle, 2) & 0x800, 0x800u);
    // The hooks are global, so the test puts the defaults back before it ends.
    SetObjectMgrSpecHooks(ObjectMgrSpecHooks{});
}

// Five other players ahead of the view, each at its own distance: after
// every frame exactly the nearest ones up to "OtherPlayerNum" are displayed,
// as characters move, come and go, the setting changes, and other callers
// change their visibility between frames.
TEST_F(ServerObjectMgrTest, TheDisplayLimitFollowsEveryChangeFrameByFrame)
{
    ObjectMgrSpecHooks hooks;
    hooks.pTestShowMask = [](uint32_t bits) -> uint32_t { return bits & 64; };
    SetObjectMgrSpecHooks(hooks);
    MakeMainPlayer();
    std::map<uint32_t, float> ahead; // id -> distance
    // The distance goes into word 45, the z of the record's position, as the bits of the float; a
    // plain conversion to an integer would store another number. The map is filled only once the
    // add has succeeded, as the assertion leaves the lambda before that line.
    auto add = [&](uint32_t id, float z) {
        CHAR_DATA record = Record(id);
        uint32_t bits;
        std::memcpy(&bits, &z, 4);
        record.SetWordAt(45, bits);
        ASSERT_NE(m_pMgr->AddOtherPlayer(id, record), nullptr);
        ahead[id] = z;
    };
    // Only the engine object is moved and the record keeps its old position, so the limit has to
    // go by where the object stands now.
    auto move = [&](uint32_t id, float z) {
        const LTVector position(0.0f, 0.0f, z);
        m_Engine.GetServer()->SetObjectPos(m_pMgr->GetOtherPlayer(id)->GetHandle(), &position);
        ahead[id] = z;
    };
    // The clock moves by 100 milliseconds, more than the 30 an appearance needs, so pending
    // players go on being completed while the limit is tested.
    auto frame = [&] {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        m_pMgr->Update();
    };
    // The displayed players, each checked to be wholly shown or wholly hidden.
    auto displayed = [&] {
        // Flag 0x800 decides, and the other flags have to agree with it: a shown player has 0x200
        // and the visible bit 1 of the first group, a hidden one has 0x80000000 and neither of
        // those. The ids come out ascending because the map is sorted by id.
        std::vector<uint32_t> ids;
        for (const auto& [id, z] : ahead) {
            const HOBJECT handle = m_pMgr->GetOtherPlayer(id)->GetHandle();
            const bool shown = (Flags(handle, 2) & 0x800) == 0;
            EXPECT_EQ(Flags(handle, 2) & 0x80000200u, shown ? 0x200u : 0x80000000u) << id;
            EXPECT_EQ(Flags(handle, 0) & 1u, shown ? 1u : 0u) << id;
            if (shown)
                ids.push_back(id);
        }
        return ids;
    };
    // The expected answer, worked out from the distances alone: sort by distance, keep the first
    // count entries, then sort by id so that the list compares with the one from displayed. A
    // count above the number of players keeps them all.
    auto nearest = [&](size_t count) {
        std::vector<std::pair<float, uint32_t>> order;
        for (const auto& [id, z] : ahead)
            order.emplace_back(z, id);
        std::sort(order.begin(), order.end());
        std::vector<uint32_t> ids;
        for (size_t i = 0; i < count && i < order.size(); ++i)
            ids.push_back(order[i].second);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Distances fall as ids rise: 502 is 50 away, 503 is 40, 504 is 30, 505 is 20 and 506 is 10. A
    // limit of 3 shows 504, 505 and 506, so a choice by id or by order of arrival would fail.
    for (uint32_t i = 0; i < 5; ++i)
        add(502 + i, 10.0f * float(5 - i));
    m_Engine.RunConsoleCommand("OtherPlayerNum 3");
    frame();
    EXPECT_EQ(displayed(), nearest(3));
    frame();
    EXPECT_EQ(displayed(), nearest(3)) << "a frame with nothing changed";

    // Another caller shows a limited player and hides a displayed one: the
    // next frame puts both back.
    m_pMgr->GetOtherPlayer(502)->SetVisible(true);
    m_pMgr->GetOtherPlayer(506)->SetVisible(false);
    m_pMgr->GetOtherPlayer(506)->SetDisplayed(false);
    frame();
    EXPECT_EQ(displayed(), nearest(3)) << "visibility set by another caller";

    // Player 502 goes from 50 to 5, which makes the order 502, 506, 505, so 504 has to give up its
    // place in the same frame.
    move(502, 5.0f);
    frame();
    EXPECT_EQ(displayed(), nearest(3)) << "the farthest moved nearest";
    EXPECT_EQ(displayed(), (std::vector<uint32_t>{502, 505, 506}));

    m_Engine.RunConsoleCommand("OtherPlayerNum 1");
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint32_t>{502})) << "the limit lowered";

    ASSERT_EQ(m_pMgr->RemoveOtherPlayer(502), 1);
    // The entry must go along with the player, because displayed asks the manager for each id in
    // the map and uses the object without a null check.
    ahead.erase(502);
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint32_t>{506})) << "the displayed one left";

    add(507, 1.0f);
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint32_t>{507})) << "a nearer one came";

    m_Engine.RunConsoleCommand("OtherPlayerNum 10");
    frame();
    EXPECT_EQ(displayed(), nearest(10)) << "the limit above the count";
    SetObjectMgrSpecHooks(ObjectMgrSpecHooks{});
}

// A talisman is a new object that comes between frames: the next frame
// shows the displayed player's and hides the one beyond the limit, whatever
// the owner's look said when it was made.
TEST_F(ServerObjectMgrTest, ATalismanThatComesBetweenFramesTakesItsOwnersDisplay)
{
    // The owner hook says the opposite of the limit: it calls 503 shown, while the limit of 1
    // shows 502, the nearer one. Only so can the test tell whether a talisman follows its owner's
    // look or its owner's display.
    ObjectMgrSpecHooks hooks;
    hooks.pTestShowMask = [](uint32_t bits) -> uint32_t { return bits & 64; };
    hooks.pIsOwnerShown = [](uint64_t ownerId) { return ownerId == 503; };
    SetObjectMgrSpecHooks(hooks);
    MakeMainPlayer();
    // Item template 900 leads to attachment 901, which gives the model. Word 266 of the record,
    // set to 900 below, then makes the player wear this talisman.
    m_Data.AddItemTemplate(900).iAttachId = 901;
    m_Data.AddAttachment(901, "Models/talisman.ltb");
    for (const auto& [id, z] : {std::pair<uint32_t, float>{502, 10.0f}, {503, 20.0f}}) {
        CHAR_DATA record = Record(id);
        uint32_t bits;
        std::memcpy(&bits, &z, 4);
        record.SetWordAt(45, bits);
        ASSERT_NE(m_pMgr->AddOtherPlayer(id, record), nullptr);
    }
    m_Engine.RunConsoleCommand("OtherPlayerNum 1");
    auto frame = [&] {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        m_pMgr->Update();
    };
    // Until both players' looks are taken (one a frame) and nothing changes.
    for (int i = 0; i < 4; ++i)
        frame();
    ASSERT_EQ(m_pMgr->GetPendingCount(false), 0u);
    // Both tests compare all the bits together, so an object with a mixed state, say with 0x200
    // and 0x80000000 both set, is neither shown nor hidden and fails either way.
    auto shown = [&](CGameObjectBase* object) {
        const HOBJECT handle = object->GetHandle();
        return (Flags(handle, 2) & 0x80000200u) == 0x200u && (Flags(handle, 0) & 1u) == 1u;
    };
    auto hidden = [&](CGameObjectBase* object) {
        const HOBJECT handle = object->GetHandle();
        return (Flags(handle, 2) & 0x80000200u) == 0x80000000u && (Flags(handle, 0) & 1u) == 0u;
    };
    ASSERT_TRUE(shown(m_pMgr->GetOtherPlayer(502)));
    ASSERT_TRUE(hidden(m_pMgr->GetOtherPlayer(503)));

    const DataUpdateMessage talisman(UpdateFrame({{266, 900}}));
    CGameObjectBase* talismans[2] = {};
    for (uint32_t i = 0; i < 2; ++i) {
        m_pMgr->UpdateOtherPlayerCharData(502 + i, talisman);
        talismans[i] = static_cast<CPlayer*>(m_pMgr->GetOtherPlayer(502 + i))->GetTalismanObject();
        ASSERT_NE(talismans[i], nullptr) << 502 + i;
    }
    // Directly after the update the two talismans are the wrong way round, as the hook decided
    // when they were made. The next frame must correct them although neither player has changed
    // its display.
    EXPECT_TRUE(hidden(talismans[0])) << "made as its owner's look said";
    EXPECT_TRUE(shown(talismans[1]));
    frame();
    for (uint32_t i = 0; i < 2; ++i)
        ASSERT_EQ(static_cast<CPlayer*>(m_pMgr->GetOtherPlayer(502 + i))->GetTalismanObject(), talismans[i]);
    EXPECT_TRUE(shown(talismans[0]));
    EXPECT_TRUE(hidden(talismans[1]));
    EXPECT_TRUE(shown(m_pMgr->GetOtherPlayer(502)));
    EXPECT_TRUE(hidden(m_pMgr->GetOtherPlayer(503)));
    SetObjectMgrSpecHooks(ObjectMgrSpecHooks{});
}

namespace {

// The misc spec's side as the NPC tests need it.
struct NpcSpecSide {
    static inline uint32_t displayMode = 0;
    static inline uint64_t ownGfId = 0;
    static inline uint64_t kind12Id = 0;
    static void Bind()
    {
        // The values are static and outlive a test, so each binding starts them at zero. The hooks
        // below capture nothing and reach them directly, which lets a test change displayMode at
        // any time without binding again.
        displayMode = 0;
        ownGfId = kind12Id = 0;
        ObjectMgrSpecHooks hooks;
        hooks.pTestDisplayMode = [](uint32_t category) -> uint32_t { return displayMode & category; };
        hooks.pIsOwnerShown = [](uint64_t) { return true; };
        hooks.pGetShowPartners = []() -> uint32_t { return 1; };
        hooks.pGetOwnGfId = []() { return ownGfId; };
        hooks.pSetOwnGfId = [](uint64_t id) { ownGfId = id; };
        hooks.pSetOwnKind12NpcId = [](uint64_t id) { kind12Id = id; };
        SetObjectMgrSpecHooks(hooks);
    }
};

class NpcRegistrationTest : public ServerObjectMgrTest {
protected:
    void SetUp() override
    {
        ServerObjectMgrTest::SetUp();
        NpcSpecSide::Bind();
        // The template every record from Npc uses: attachment 90, and 2.0 as the rate that
        // GetModelRate answers later.
        m_Data.AddNpcTemplate(7001, 90, "Guard", 2.0f);
    }
    void TearDown() override
    {
        SetObjectMgrSpecHooks(ObjectMgrSpecHooks{});
        ServerObjectMgrTest::TearDown();
    }
    static void PutFloat(uint32_t& word, float value) { std::memcpy(&word, &value, 4); }
    // Makes a record of template 7001 with y left at 0. Several tests pass 0 or another number as
    // the record's id, since AddNpc gets the id that counts as its own argument.
    NpcInfoEntry Npc(uint64_t id, int8_t kind, float x = 0.0f, float z = 0.0f, uint64_t owner = 0)
    {
        NpcInfoEntry record{};
        record.nObjectId = id;
        record.nTemplateId = 7001;
        record.fPosX = x;
        record.fPosZ = z;
        std::strcpy(record.szName, "Guard");
        record.nOwnerId = owner;
        record.byState = 3; // server state
        // The kind is stored as an unsigned byte, so -1 becomes 255. The tests with negative kinds
        // check that it is still treated as an ordinary unlisted kind.
        record.byKind = uint8_t(kind);
        return record;
    }
    HCLASS ClassOf(CGameObjectBase* object) { return Server()->GetObjectClass(object->GetHandle()); }
    // Counts only messages sent to this one object. The client events that Events() lists travel
    // another way and are left out, so a test can check the two apart.
    size_t ObjectMessages(CGameObjectBase* object, uint32_t code)
    {
        size_t count = 0;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
            if (message.m_Route == EMessageRoute::ToObject && message.m_hTarget == object->GetHandle() &&
                message.GetGroup() == code)
                ++count;
        return count;
    }
};

} // namespace

// Only certain kinds have a class of their own. The others tried here, 12, 21, 22 and -1, fall
// back to CNpcNormal, so an unlisted kind still gives an object and not a refusal.
TEST_F(NpcRegistrationTest, EveryKindIsCreatedAsItsClass)
{
    const struct {
        int8_t kind;
        const char* className;
    } cases[] = {
        {0, "CNpcNormal"},  {2, "CNpcFight"},       {3, "CNpcMonster"}, {6, "CNpcGF"},     {12, "CNpcNormal"},
        {14, "CNpcPartner"}, {17, "CNpcGuildBuild"}, {21, "CNpcNormal"}, {22, "CNpcNormal"}, {-1, "CNpcNormal"},
    };
    uint64_t id = 0x6F00000000000001ull;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        CGameObjectBase* object = m_pMgr->AddNpc(id, Npc(id, c.kind));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ClassOf(object), Server()->GetClass(c.className));
        auto* npc = dynamic_cast<CNpc*>(object);
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->GetState(), kNpcStateRun) << "server state 3";
        EXPECT_EQ(npc->GetModelRate(), 2.0f);
        EXPECT_EQ(object->GetObjectId(), id);
        EXPECT_EQ(m_pMgr->GetNpcObject(id), object);
        ++id;
    }
}

// Without a template only 0x1 remains. With one, 0x2 is the shadow bit and depends on the display
// mode: bit 1 for the main player's own companion of kind 6, bit 2 for another's, bit 4 for the
// rest. So owner 501 with mode 1 gives 0x20C4103 and owner 502 with mode 1 gives 0x20C4101. Kind
// 17 adds 0x2000.
TEST_F(NpcRegistrationTest, CreationFlagsByKindOwnerAndDisplayMode)
{
    MakeMainPlayer(501);
    NpcTemplate someTemplate{};
    const struct {
        int8_t kind;
        uint64_t owner;
        bool withTemplate;
        uint32_t displayMode;
        uint32_t flags;
    } cases[] = {
        {0, 0, false, 0, 0x1},         {0, 0, true, 0, 0x20C4101},   {0, 0, true, 4, 0x20C4103},
        {0, 0, true, 3, 0x20C4101},    {6, 501, true, 1, 0x20C4103}, {6, 502, true, 1, 0x20C4101},
        {6, 502, true, 2, 0x20C4103},  {14, 501, true, 1, 0x20C4101}, {14, 0, true, 4, 0x20C4103},
        {17, 0, true, 0, 0x20C6101},   {-3, 0, true, 4, 0x20C4103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        NpcSpecSide::displayMode = c.displayMode;
        EXPECT_EQ(m_pMgr->GetNpcCreateFlags(Npc(1, c.kind, 0, 0, c.owner), c.withTemplate ? &someTemplate : nullptr),
                  c.flags);
    }
    // The engine object gets them, and only the own partner no second flags.
    NpcSpecSide::displayMode = 4;
    // Mode 4 asks for a shadow, so the monster's missing bit below can only come from its
    // registration. The two partners differ in nothing but the owner, 501 being the main player.
    CGameObjectBase* monster = m_pMgr->AddNpc(0x6F00000000000010ull, Npc(0, 3));
    CGameObjectBase* ownPartner = m_pMgr->AddNpc(0x6F00000000000011ull, Npc(0, 14, 0, 0, 501));
    CGameObjectBase* otherPartner = m_pMgr->AddNpc(0x6F00000000000012ull, Npc(0, 14, 0, 0, 502));
    ASSERT_TRUE(monster && ownPartner && otherPartner);
    // A monster is created with the shadow bit, then registration drops it.
    EXPECT_EQ(Flags(monster->GetHandle(), OFT_Flags) & 0x20C4103u, 0x20C4101u);
    EXPECT_EQ(Flags(monster->GetHandle(), OFT_Flags2) & 0x4000u, 0x4000u);
    EXPECT_EQ(Flags(ownPartner->GetHandle(), OFT_Flags2) & 0x4000u, 0u);
    EXPECT_EQ(Flags(otherPartner->GetHandle(), OFT_Flags2) & 0x4000u, 0x4000u);
}

// An NPC is refused when its template is unknown, when the template's attachment is missing, or
// when "DebugCreate" forbids it. Each refusal answers null and must leave neither a table entry
// nor a pending one, or a later update would work on an object that does not exist.
TEST_F(NpcRegistrationTest, RefusedAddsLeaveNoEntryAndSendNothing)
{
    MakeMainPlayer(501);
    NpcInfoEntry unknown = Npc(0, 0);
    unknown.nTemplateId = 4242; // no such template
    EXPECT_EQ(m_pMgr->AddNpc(0x6F00000000000001ull, unknown), nullptr);
    m_Data.AddNpcTemplate(4243, 91, "Lost");
    m_Data.m_Attachments.erase(91);
    unknown.nTemplateId = 4243; // its attachment is missing
    EXPECT_EQ(m_pMgr->AddNpc(0x6F00000000000001ull, unknown), nullptr);

    // The value 16 refuses the partner but lets an NPC of kind 0 through. That one accepted add is
    // the single table entry and the single pending NPC counted at the end.
    Server()->SetConsoleVariable("DebugCreate", "16");
    EXPECT_EQ(m_pMgr->AddNpc(0x6F00000000000002ull, Npc(0, 14)), nullptr) << "partners refused";
    EXPECT_NE(m_pMgr->AddNpc(0x6F00000000000003ull, Npc(0, 0)), nullptr);
    m_Engine.ClearRecordedMessages();
    // The value 3 refuses both an ordinary NPC and another player. The event check covers just
    // these two adds, as the accepted one before has sent its own event and the log was cleared
    // after it.
    Server()->SetConsoleVariable("DebugCreate", "3");
    EXPECT_EQ(m_pMgr->AddNpc(0x6F00000000000004ull, Npc(0, 0)), nullptr);
    EXPECT_EQ(m_pMgr->AddOtherPlayer(502, Record(502)), nullptr);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(m_pMgr->GetNpcTable().size(), 1u);
    EXPECT_EQ(m_pMgr->GetPendingCount(true), 1u);
    Server()->SetConsoleVariable("DebugCreate", "0");
}

TEST_F(NpcRegistrationTest, ASecondAddAnswersTheSameObjectOnce)
{
    const uint64_t id = 0x6F00000000000001ull;
    CGameObjectBase* first = m_pMgr->AddNpc(id, Npc(id, 0));
    NpcInfoEntry changed = Npc(id, 0);
    changed.nHp = 99;
    // A repeated add does not serve as an update: it gives the object back, sends no second event
    // and drops the new record with its 99 HP. Changed values need UpdateNpcValues or
    // ReplaceNpcData.
    EXPECT_EQ(m_pMgr->AddNpc(id, changed), first);
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD});
    EXPECT_EQ(m_pMgr->GetNpcData(id)->nHp, 0u) << "the kept record is the first";
}

// A kind-6 NPC owned by the main player gets events beyond the general ones. On creation its own
// event follows the add, on removal it comes before the remove, so a listener sees the companion
// go while the object is still known. The stored own id is set and cleared along with it.
TEST_F(NpcRegistrationTest, TheOwnCompanionIsAnnouncedUpdatedAndDeleted)
{
    MakeMainPlayer(501);
    const uint64_t id = 0x6F00000000000001ull;
    CGameObjectBase* companion = m_pMgr->AddNpc(id, Npc(id, 6, 0, 0, 501));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(NpcSpecSide::ownGfId, id);
    EXPECT_EQ(companion->GetOwnerId(), 501u);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD, INLMSG_D2C_GF_CREATE}));
    m_Engine.ClearRecordedMessages();

    // Each pair is a code and a value: 1 sets the HP to 40, 5 the maximum to 90 and 6 its own
    // field to 12. The whole batch sends one object message 104 and one companion event, not one
    // for each pair.
    const IdValuePair pairs[] = {{1, 40}, {3, 77}, {5, 90}, {6, 12}, {0, 5}, {9, 1}};
    EXPECT_EQ(m_pMgr->UpdateNpcValues(id, pairs, std::size(pairs)), 1);
    const NpcInfoEntry* data = m_pMgr->GetNpcData(id);
    EXPECT_EQ(data->nHp, 40u);
    EXPECT_EQ(data->nMaxHp, 90u);
    EXPECT_EQ(data->dwUnplaced5, 0u) << "code 3 is ignored";
    EXPECT_EQ(data->nCode6Value, 12u);
    EXPECT_EQ(ObjectMessages(companion, 104), 1u);
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_D2C_GF_UPDATE});
    m_Engine.ClearRecordedMessages();

    EXPECT_EQ(m_pMgr->RemoveNpc(id), 1);
    EXPECT_EQ(NpcSpecSide::ownGfId, 0u);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_D2C_GF_DELETE, INLMSG_WORLD_OBJECT_REMOVE}));
    // Once removed, the id is unknown: removing or updating it again answers 0, so a late message
    // for it does no harm to the tables.
    EXPECT_EQ(m_pMgr->RemoveNpc(id), 0);
    EXPECT_EQ(m_pMgr->UpdateNpcValues(id, pairs, std::size(pairs)), 0);
}

TEST_F(NpcRegistrationTest, OtherCompanionsAndCodeThreeSendOnlyTheObjectMessage)
{
    MakeMainPlayer(501);
    const uint64_t id = 0x6F00000000000001ull;
    CGameObjectBase* companion = m_pMgr->AddNpc(id, Npc(id, 6, 0, 0, 502));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(NpcSpecSide::ownGfId, 0u);
    EXPECT_EQ(Events(), std::vector<uint32_t>{INLMSG_WORLD_OBJECT_ADD});
    m_Engine.ClearRecordedMessages();
    // Code 3 changes no value here, yet the update still counts as done and the object still gets
    // its message 104. The client event is missing because the companion belongs to 502.
    const IdValuePair code3[] = {{3, 1}};
    EXPECT_EQ(m_pMgr->UpdateNpcValues(id, code3, 1), 1);
    EXPECT_EQ(ObjectMessages(companion, 104), 1u);
    EXPECT_TRUE(Events().empty());

    const uint64_t kind12 = 0x6F00000000000002ull;
    ASSERT_NE(m_pMgr->AddNpc(kind12, Npc(kind12, 12, 0, 0, 502)), nullptr);
    // A kind-12 NPC is remembered whoever owns it, but only the removal of an own one clears the
    // id. After this removal the stored id therefore names an NPC that is gone.
    EXPECT_EQ(NpcSpecSide::kind12Id, kind12);
    EXPECT_EQ(m_pMgr->RemoveNpc(kind12), 1);
    EXPECT_EQ(NpcSpecSide::kind12Id, kind12) << "only an own kind-12 NPC clears it";
}

// Pending NPCs 1 (20 away) and 2 (10 away) and a pending player 5 away: the
// normal NPC nearer than the first entry takes precedence; as the first
// entry itself it does not.
TEST_F(NpcRegistrationTest, ANormalNpcNearerThanTheFirstPendingGoesFirst)
{
    // In the first case the normal NPC at 10 is nearer than the first entry at 20, so the NPC side
    // reports 0 and beats the player at 5. In the second the normal NPC is the first entry itself
    // and reports its true distance 10, so the player goes first.
    const struct {
        int8_t kind1, kind2;
        float x1, x2;
        float npcSide;
        bool npcFirst;
    } cases[] = {
        {3, 0, 20.0f, 10.0f, 0.0f, true},
        {0, 3, 10.0f, 20.0f, 10.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.npcSide);
        delete m_pMgr; // a fresh manager: empty queues, its clock not started
        m_pMgr = new CServerObjectMgr();
        MakeMainPlayer(501);
        CHAR_DATA near = Record(502);
        const float five = 5.0f;
        uint32_t bits;
        std::memcpy(&bits, &five, 4);
        near.SetWordAt(45, bits); // z
        ASSERT_NE(m_pMgr->AddOtherPlayer(502, near), nullptr);
        // The small ids would rank as players by their high word. AddNpc takes them as they are,
        // and the manager's pending queue is all that this test looks at.
        ASSERT_NE(m_pMgr->AddNpc(1, Npc(1, c.kind1, c.x1)), nullptr);
        CGameObjectBase* second = m_pMgr->AddNpc(2, Npc(2, c.kind2, c.x2));
        ASSERT_NE(second, nullptr);
        const std::pair<float, uint64_t> npc = m_pMgr->FindNearestPending(true);
        EXPECT_EQ(npc.first, c.npcSide);
        EXPECT_EQ(m_pMgr->FindNearestPending(false).first, 5.0f);
        m_Engine.ClearRecordedMessages();
        m_pMgr->Update(); // starts the clock
        // Thirty milliseconds allow exactly one completion, so the counts afterwards show which
        // side was chosen. Message 119 tells that it was the second NPC and not merely one of the
        // two.
        KyvClockAdvance(30);
        m_pMgr->Update();
        if (c.npcFirst) {
            EXPECT_EQ(m_pMgr->GetPendingCount(true), 1u);
            EXPECT_EQ(m_pMgr->GetPendingCount(false), 1u);
            EXPECT_EQ(ObjectMessages(second, 119), 1u);
        } else {
            EXPECT_EQ(m_pMgr->GetPendingCount(true), 2u);
            EXPECT_EQ(m_pMgr->GetPendingCount(false), 0u);
        }
    }
}

// Monsters (kind 3) beside the view: one displayed while "NpcNum" is
// missing, the nearest; a move, a changed setting and an arrival of another
// kind each show in the next frame.
TEST_F(NpcRegistrationTest, TheMonsterLimitFollowsMovesAndItsSettingFrameByFrame)
{
    MakeMainPlayer(501);
    auto npcId = [](uint64_t n) { return 0x6F00000000000000ull | n; };
    const uint64_t ids[] = {npcId(11), npcId(12), npcId(13)};
    const float xs[] = {30.0f, 10.0f, 20.0f};
    // Kind 3 at 30, 10 and 20 from the main player. The nearest is neither the first nor the last
    // one added, so the order of arrival cannot give the right answer by chance.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(m_pMgr->AddNpc(ids[i], Npc(ids[i], 3, xs[i])), nullptr);
    ASSERT_NE(m_pMgr->AddNpc(npcId(14), Npc(npcId(14), 0, 1.0f)), nullptr); // not a monster: never limited
    auto frame = [&] {
        KyvClockAdvance(100);
        m_Engine.RunFrame();
        m_pMgr->Update();
    };
    auto displayed = [&] {
        std::vector<uint64_t> shown;
        for (uint64_t id : {11, 12, 13, 14, 15}) {
            // The list also names ids not added yet or already removed, such as 15 at first and 13
            // later, so a missing object is passed over and not treated as hidden.
            CGameObjectBase* npc = m_pMgr->FindGameObject(npcId(id));
            if (npc && !(Flags(npc->GetHandle(), 2) & 0x800)) {
                EXPECT_EQ(Flags(npc->GetHandle(), 0) & 1u, 1u) << id;
                shown.push_back(id);
            }
        }
        return shown;
    };
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{12, 14}));
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{12, 14})) << "a frame with nothing changed";

    const LTVector away(50.0f, 0.0f, 0.0f);
    m_Engine.GetServer()->SetObjectPos(m_pMgr->FindGameObject(npcId(12))->GetHandle(), &away);
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{13, 14})) << "the nearest moved away";

    // Now 13 at 20 and 11 at 30 take the two places, while 12 at 50 stays hidden. NPC 14 is shown
    // in addition and takes no place.
    m_Engine.RunConsoleCommand("NpcNum 2");
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{11, 13, 14})) << "the limit raised";

    ASSERT_EQ(m_pMgr->RemoveNpc(npcId(13)), 1);
    // The new monster at 5 takes the place of 13, and 11 at 30 keeps the other one, as 12 still
    // stands at 50.
    ASSERT_NE(m_pMgr->AddNpc(npcId(15), Npc(npcId(15), 3, 5.0f)), nullptr);
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{11, 14, 15})) << "one left, a nearer one came";

    // The view moves beside 12 (at 50), looking along z: 12 is the only one
    // in front and goes first, then the nearest of the rest.
    m_pMgr->SetViewPoint(LTVector(50.0f, 0.0f, -10.0f));
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{12, 14, 15})) << "the view moved";

    // Only the main player moves: 11 (at 30) is now nearer than 15 (at 5).
    const LTVector playerAt(50.0f, 0.0f, 0.0f);
    // From x = 50 the distances are 20 to 11 and 45 to 15. Monster 12 stays first as it is still
    // in front of the view, so the second place passes from 15 to 11.
    m_Engine.GetServer()->SetObjectPos(m_pMgr->GetPlayer()->GetHandle(), &playerAt);
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{11, 12, 14})) << "the main player moved";

    // 12's record comes again as another kind: it is no longer limited (and
    // stays as it was), and both remaining monsters fit in the limit.
    ASSERT_EQ(m_pMgr->ReplaceNpcData(npcId(12), Npc(npcId(12), 0, 50.0f)), 1);
    frame();
    EXPECT_EQ(displayed(), (std::vector<uint64_t>{11, 12, 14, 15})) << "a monster turned into another kind";
}

// Display bit 1 gives the shadow to the main player and bit 2 to other players. Mode 3 has both
// bits and gives it to both, mode 4 has neither and gives it to none. Each case uses two fresh
// ids.
TEST_F(NpcRegistrationTest, PlayersTakeTheShadowBitFromTheirDisplayCategory)
{
    const struct {
        uint32_t displayMode;
        uint32_t mainShadow, otherShadow;
    } cases[] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 2}, {3, 2, 2}, {4, 0, 0}};
    uint32_t id = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayMode);
        NpcSpecSide::displayMode = c.displayMode;
        CGameObjectBase* own = m_pMgr->CreateServerPlayerObject(Record(id));
        CGameObjectBase* other = m_pMgr->CreateOtherPlayerObject(Record(id + 1));
        ASSERT_TRUE(own && other);
        EXPECT_EQ(Flags(own->GetHandle(), OFT_Flags) & 2u, c.mainShadow);
        EXPECT_EQ(Flags(other->GetHandle(), OFT_Flags) & 2u, c.otherShadow);
        id += 2;
    }
}

namespace {

// The main player's movement as far as the manager asks: an automatic
// flight that is running.
class FlightUnderWay : public IMovement {
public:
    uint32_t GetMoveType() override { return kMoveAutoFly; }
    void Activate() override {}
    void Stop() override {}
    int32_t AllowSwitch(uint32_t) override { return 1; }
    int32_t Start(const CMoveCommand&) override { return 1; }
    int32_t ApplyCommand(const CMoveCommand&) override { return 1; }
    int32_t Tick() override { return 0; }
};

} // namespace

// While the main player flies automatically, other players are added only
// within 1500 units (in three dimensions) and NPCs not at all.
TEST_F(NpcRegistrationTest, DuringAnAutomaticFlightOnlyNearPlayersAreAdded)
{
    CGameObjectBase* player = MakeMainPlayer(501);
    ASSERT_NE(player, nullptr);
    // The player stands away from the origin on all three axes, so a check that measured from the
    // origin or left out an axis would give other answers.
    const LTVector own(100, 20, -100);
    Server()->SetObjectPos(player->GetHandle(), &own);
    auto* movements = new CMovementFactory();
    movements->Add(new FlightUnderWay());
    player->SetMovementFactory(movements);
    // The movement must be in the factory before its type can be chosen, and the state is set
    // after that. State 1 makes the flight count as running, state 3 further down as over.
    ASSERT_EQ(player->SetMovementType(kMoveAutoFly), 1);
    player->GetMoveState()->m_State = 1;

    // Words 43, 44 and 45 hold x, y and z as float bits. The offset is added to the player's
    // position, so its length is the distance tested.
    auto at = [this](uint32_t id, const LTVector& offset) {
        CHAR_DATA record = Record(id);
        uint32_t word = 0;
        PutFloat(word, 100 + offset.x);
        record.SetWordAt(43, word);
        PutFloat(word, 20 + offset.y);
        record.SetWordAt(44, word);
        PutFloat(word, -100 + offset.z);
        record.SetWordAt(45, word);
        return record;
    };
    // The limit itself is already too far: 1499 is added and 1500 is not. The slanted cases sit
    // close on both sides, with (899, 1200, 0) about 1499.4 away and (900, 0, 1200) exactly 1500.
    const struct {
        uint32_t id;
        LTVector offset;
        bool added;
    } cases[] = {
        {601, LTVector(1499, 0, 0), true},     {602, LTVector(1500, 0, 0), false},
        {603, LTVector(0, 0, -1499), true},    {604, LTVector(0, -1500, 0), false},
        {605, LTVector(899, 1200, 0), true},   {606, LTVector(900, 0, 1200), false},
        {607, LTVector(0, 0, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_pMgr->AddOtherPlayer(c.id, at(c.id, c.offset)) != nullptr, c.added) << c.id;
    // The NPC would stand only 20 units below the player, so it is the flight and not the distance
    // that refuses it.
    EXPECT_EQ(m_pMgr->AddNpc(0x6F00000000000001ull, Npc(0, 0, 100, -100)), nullptr);

    // Once the flight is over, distance no longer matters.
    player->GetMoveState()->m_State = 3;
    // The same ids are used again on purpose: the refusals during the flight must have left no
    // entry behind that would get in the way of a later add.
    EXPECT_NE(m_pMgr->AddOtherPlayer(602, at(602, LTVector(1500, 0, 0))), nullptr);
    EXPECT_NE(m_pMgr->AddNpc(0x6F00000000000001ull, Npc(0, 0, 100, -100)), nullptr);
}

// The count of record changes the name plates keep their records by: every
// change of a player's or an NPC's record, every record that comes or goes
// moves it; a look-up, a refused add and an update of an unknown id leave it.
TEST_F(NpcRegistrationTest, TheRecordCountMovesWithEveryRecordChange)
{
    MakeMainPlayer(501);
    const uint64_t wolf = 0x6F00000000000001ull, boar = 0x6F00000000000002ull;
    ASSERT_NE(m_pMgr->AddOtherPlayer(502, Record(502)), nullptr);
    ASSERT_NE(m_pMgr->AddNpc(wolf, Npc(wolf, 3)), nullptr);
    const IdValuePair hp[] = {{1, 40}};
    // The steps build on each other and must keep their order. The boar is unknown until its add,
    // is removed right after it, and the wolf's record has to exist up to the step in which its
    // object goes.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool moves;
    } steps[] = {
        {"look-ups", [&] {
             m_pMgr->GetNpcData(wolf);
             m_pMgr->GetCharData(502);
             m_pMgr->GetOtherPlayerCharData(502);
             m_pMgr->FindNpcByName("Guard");
         }, false},
        {"the same NPC again", [&] { m_pMgr->AddNpc(wolf, Npc(wolf, 3)); }, false},
        {"the same player again", [&] { m_pMgr->AddOtherPlayer(502, Record(502)); }, false},
        {"an unknown NPC's values", [&] { m_pMgr->UpdateNpcValues(boar, hp, 1); }, false},
        {"an unknown NPC replaced", [&] { m_pMgr->ReplaceNpcData(boar, Npc(boar, 3)); }, false},
        {"an unknown player updated", [&] { m_pMgr->UpdateOtherPlayerCharData(503, DataUpdateMessage(UpdateFrame({{34, 1}}))); }, false},
        {"an unknown NPC removed", [&] { m_pMgr->RemoveNpc(boar); }, false},
        {"an NPC's HP", [&] { m_pMgr->UpdateNpcValues(wolf, hp, 1); }, true},
        {"an NPC replaced", [&] { m_pMgr->ReplaceNpcData(wolf, Npc(wolf, 4)); }, true},
        {"an NPC added", [&] { m_pMgr->AddNpc(boar, Npc(boar, 3)); }, true},
        {"an NPC removed", [&] { m_pMgr->RemoveNpc(boar); }, true},
        {"a player updated", [&] { m_pMgr->UpdateOtherPlayerCharData(502, DataUpdateMessage(UpdateFrame({{34, 60}}))); }, true},
        {"a player replaced", [&] { m_pMgr->ReplaceOtherPlayerData(502, Record(502)); }, true},
        {"the main player updated", [&] { m_pMgr->UpdateMainPlayerCharData(DataUpdateMessage(UpdateFrame({{34, 7}}))); }, true},
        {"the main player replaced", [&] { m_pMgr->SetMainPlayerData(501, Record(501), false); }, true},
        {"the list fields copied", [&] { m_pMgr->CopyCharListFields(Record(501)); }, true},
        {"a player added", [&] { m_pMgr->AddOtherPlayer(503, Record(503)); }, true},
        {"a player removed", [&] { m_pMgr->RemoveOtherPlayer(503); }, true},
        {"an NPC's object went", [&] {
             // The object is removed through the engine and not through the manager. The manager
             // has to notice this by itself, drop the record and count that as a change.
             Server()->RemoveObject(m_pMgr->GetNpcObject(wolf)->GetHandle());
             m_Engine.RunFrame();
             EXPECT_EQ(m_pMgr->GetNpcData(wolf), nullptr);
         }, true},
        {"the world cleared", [&] { m_pMgr->ClearWorldObjects(true); }, true},
    };
    uint64_t before = 0;
    ASSERT_TRUE(m_pMgr->GetRecordChanges(&before));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        uint64_t now = 0;
        ASSERT_TRUE(m_pMgr->GetRecordChanges(&now));
        // Only a difference is asked for, not its size, so a step may move the count by more than
        // one. Users of the count should compare for equality and not calculate with it.
        EXPECT_EQ(now != before, step.moves);
        before = now;
    }
    // Another manager never answers a count this one did.
    CServerObjectMgr other;
    // The global has to name the fixture's manager again after a second one has been made, because
    // the fixture goes on working with its own.
    g_pServerObjectMgr = m_pMgr;
    uint64_t others = 0;
    ASSERT_TRUE(other.GetRecordChanges(&others));
    EXPECT_NE(others, before);
    // With no place to put the count the answer is false, so a caller that gets false has no count
    // to compare.
    EXPECT_FALSE(m_pMgr->GetRecordChanges(nullptr));
}
