// The character list spec: the list kept in list order, the status gate, the
// pick with its missing-map check and the preview record.
#include "LoginRoadTestSupport.h"

#include "AnimationKeys.h"
#include "CharListInfoSpec.h"
#include "KyvEngine.h"
#include "ltserverobj.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "MapTableFixture.h"
#include "WorldInfoSpec.h"
#include "SpecPointers.h"
#include "CharRecords.h"
#include "PacketBuffer.h"
#include "SystemMessages.h"

#include <cstring>
#include <string>

// Follows the character list from the server's packets to the picked character. Packets fill or
// change the list in g_pCharListInfoSpec, provided the game status allows it, and notices report
// each step to the client. Requests for a pick or a creation are then read back from what was
// sent. The later tests fill the preview record and pick a character with a live player object,
// which needs the object classes that the function declared here supplies.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// Builds a zeroed record with just the id, the list order and the map set. WordOf turns a field's
// byte offset into the word index that SetWordAt expects.
CHAR_DATA Char(uint32_t id, uint32_t order, uint32_t mapId = 1)
{
    CHAR_DATA record{};
    record.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), id);
    record.nListOrder = order;
    record.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), mapId);
    return record;
}

class CharListInfoSpecTest : public LoginRoadTest {
protected:
    // take is the number of characters the message tells the client to use. It is independent of
    // how many records follow, so a test can make the two disagree.
    void ReceiveList(uint8_t take, std::vector<CHAR_DATA> chars)
    {
        Receive(CharPickInfoList::kId, 0, take, chars, uint32_t(0));
    }
    std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < g_pCharListInfoSpec->GetCharCount(); ++i)
            ids.push_back(g_pCharListInfoSpec->GetChar(i)->GetCharId());
        return ids;
    }
};

TEST_F(CharListInfoSpecTest, TheListIsHeldInListOrder)
{
    // The list is accepted in status 7 and moves it on to 8.
    g_pGameStatusSpec->SetStatus(7);
    ClearNotices();
    ReceiveList(3, {Char(1, 30), Char(2, 10), Char(3, 20)});
    // Sorted by the order values 10, 20, 30, not by arrival or id.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(Status(), 8u);
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CHAR_PICKINFOLIST}));
    // Char sets no move speed, yet a held record carries 300.
    EXPECT_EQ(g_pCharListInfoSpec->GetChar(0)->nMoveSpeed, 300u);
    // Past the end: the all-zero record.
    EXPECT_EQ(g_pCharListInfoSpec->GetChar(3)->GetCharId(), 0u);

    ClearNotices();
    Receive(CharCreateApprovedMessage::kId, 0, uint32_t(0), uint32_t(0), uint32_t(0), Char(4, 15));
    // Order 15 falls between 10 and 20, so the new character goes into second place instead of the
    // end.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, 4, 3, 1}));
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CHARCREATE_SUCCESS}));
    EXPECT_EQ(Notices()[0].nFlags, 0u);
    EXPECT_EQ(Notices()[0].Payload().U32(), 4u);

    ClearNotices();
    Receive(CharDeleteApprovedMessage::kId, 0, uint32_t(99));
    EXPECT_EQ(g_pCharListInfoSpec->GetCharCount(), 4u);
    // An unknown id removes nothing, but both notices are raised all the same.
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CHAR_PICKINFOLIST, INLMSG_CHARDELETE_APPROVED}));
    Receive(CharDeleteApprovedMessage::kId, 0, uint32_t(4));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{2, 3, 1}));
}

TEST_F(CharListInfoSpecTest, AListOutsideCharacterSelectionIsDropped)
{
    g_pGameStatusSpec->SetStatus(5);
    ClearNotices();
    ReceiveList(1, {Char(1, 1)});
    EXPECT_EQ(g_pCharListInfoSpec->GetCharCount(), 0u);
    EXPECT_EQ(Status(), 5u);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CharListInfoSpecTest, TakesNoMoreThanTheListCarries)
{
    g_pGameStatusSpec->SetStatus(8);
    // 9 are announced and 2 are carried, so 2 are held. The next list announces 1 of its 2, and
    // holding id 1 alone also shows that a new list replaces the old one.
    ReceiveList(9, {Char(1, 1), Char(2, 2)});
    EXPECT_EQ(g_pCharListInfoSpec->GetCharCount(), 2u);
    ReceiveList(1, {Char(1, 1), Char(2, 2)});
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1}));
}

TEST_F(CharListInfoSpecTest, RefusalsCarryTheirReason)
{
    const struct {
        uint16_t id;
        uint32_t event, flags;
    } rows[] = {{CharPickRejectedMessage::kId, INLMSG_CHAR_CHOOSE_FAILED, 1},
                {CharValidateCreationFail::kId, INLMSG_CHARCREATE_FAILED, 1},
                {CharDeleteRejectedMessage::kId, INLMSG_CHARDELETE_REJECTED, 0}};
    // The reason arrives in different shapes, as one byte for a pick, as a word for a creation and
    // as a word followed by text for a deletion, but each notice gives it as a 32-bit 6.
    for (const auto& row : rows) {
        ClearNotices();
        if (row.id == CharPickRejectedMessage::kId)
            Receive(row.id, 0, uint8_t(6));
        else if (row.id == CharDeleteRejectedMessage::kId)
            Receive(row.id, 0, uint32_t(6), std::string("no"));
        else
            Receive(row.id, 0, uint32_t(6));
        ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{row.event}));
        EXPECT_EQ(Notices()[0].nFlags, row.flags);
        EXPECT_EQ(Notices()[0].Payload().U32(), 6u);
    }
}

TEST_F(CharListInfoSpecTest, PickSendsUnlessTheMapIsMissing)
{
    m_pDispatcher->Connect("127.0.0.1", "7000", 1);
    OpenSlot(0, 1);
    // Drops what connecting has queued, so the one packet counted below is the pick itself.
    TakeSent();
    g_pGameStatusSpec->SetStatus(8);
    ReceiveList(1, {Char(7, 1, 12345)});
    ClearNotices();
    EXPECT_EQ(Request(INLMSG_AUTH_REQUEST_PICK_CHAR, [](IMessageWriter& w) {
                  // The request gives the extra value first and the character id second; the
                  // packet carries them the other way round.
                  w.WriteBits(3, 32);
                  w.WriteBits(7, 32);
              }),
              1);
    std::vector<CPacketBuffer*> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    uint32_t charId = 0, value = 0;
    ReadSent(sent[0], charId, value);
    EXPECT_EQ(charId, 7u);
    EXPECT_EQ(value, 3u);
    EXPECT_TRUE(Notices().empty());

    // The open-slot request answers 1 even with the connection closed.
    m_pDispatcher->DisconnectGame();
    TakeSent();
    EXPECT_EQ(Request(INLMSG_REQUEST_OPENSLOT, [](IMessageWriter& w) {
                  w.WriteBits(1, 32);
                  w.WriteBits(2, 32);
              }),
              1);
    EXPECT_TRUE(TakeSent().empty());
}

// The creation record goes out with its values and the name, which is cut
// to 35 bytes on a character boundary so that the server finds its end.
TEST_F(CharListInfoSpecTest, ACreationNameGoesOutTerminated)
{
    m_pDispatcher->Connect("127.0.0.1", "7000", 1);
    OpenSlot(0, 1);
    // The cut at 35 bytes must not split a pair. After 34 single bytes the pair would take bytes
    // 35 and 36, so it is dropped whole and 34 remain. After 33 it ends exactly at byte 35 and
    // stays, and the "b" behind it goes.
    const struct {
        const char* what;
        std::string typed; // the 36 bytes of the client's field, at most
        std::string sent;
    } cases[] = {
        {"a short name", "Ann", "Ann"},
        {"36 bytes", std::string(36, 'n'), std::string(35, 'n')},
        {"a double-byte character across the cut", std::string(34, 'a') + "\xD6\xD0", std::string(34, 'a')},
        {"a double-byte character before the cut", std::string(33, 'a') + "\xD6\xD0" + "b",
         std::string(33, 'a') + "\xD6\xD0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TakeSent();
        // The client's image is five words in bytes 0 to 19, a byte value at 20 and the 36-byte
        // name from 24 to 59. That makes 60 bytes, or the 480 bits written below.
        uint8_t image[60] = {};
        for (uint32_t i = 0; i < 5; ++i)
            StoreLE32(image + 4 * i, 100 + i);
        image[20] = 7;
        // Copied without a terminator, so a name of 36 bytes fills the image to its last byte.
        std::memcpy(image + 24, c.typed.data(), c.typed.size());
        EXPECT_EQ(Request(INLMSG_CHARCREATE_REQUEST, [&](IMessageWriter& w) {
                      w.WriteData(image, 480);
                      w.WriteBits(0x0A0B, 32);
                  }),
                  1);
        std::vector<CPacketBuffer*> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        ServerLineCharCreateEntry entry;
        // Filled with x beforehand, so the zeroes expected behind the name must have come from the
        // packet.
        std::memset(entry.szName, 'x', sizeof(entry.szName));
        uint32_t param = 0;
        ReadSent(sent[0], entry, param);
        EXPECT_EQ(entry.dwValues[4], 104u);
        EXPECT_EQ(entry.byValues[0], 7);
        // Compares the whole field, tail included: each byte after the name has to be zero.
        EXPECT_EQ(std::string(entry.szName, sizeof(entry.szName)),
                  c.sent + std::string(sizeof(entry.szName) - c.sent.size(), '\0'));
        EXPECT_EQ(param, 0x0A0Bu);
    }
}

TEST_F(CharListInfoSpecTest, APickOnAMissingMapSendsNothing)
{
    CMapTableFixture maps;
    maps.Map(12, "Worlds\\hill", false);
    maps.Map(5, "Worlds\\town", true);
    // Built from the map rows, so it must come after they are added and before the first pick.
    g_pWorldInfoSpec->BuildMissingMapList();
    m_pDispatcher->Connect("127.0.0.1", "7000", 1);
    OpenSlot(0, 1);
    TakeSent();
    g_pGameStatusSpec->SetStatus(8);
    // Instance 345 of map 12, and map 5.
    ReceiveList(2, {Char(7, 1, 12345), Char(8, 2, 5)});
    ClearNotices();
    auto pick = [this](uint32_t charId) {
        return Request(INLMSG_AUTH_REQUEST_PICK_CHAR, [charId](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(charId, 32);
        });
    };
    // A refused pick answers 1 as well; the notice and the empty send queue are what tell it from
    // one that went out.
    EXPECT_EQ(pick(7), 1);
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_MAP_MISS}));
    EXPECT_TRUE(TakeSent().empty());
    ClearNotices();
    EXPECT_EQ(pick(8), 1);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{RequestServerLineCharPickMessage::kId}));
}

TEST_F(CharListInfoSpecTest, PreviewValuesFillThePreviewRecord)
{
    // The first two rows have a garment. A first value of 0 or 7, or a second value of 3, has none
    // and gives 0.
    const struct {
        uint32_t a, b, garment;
    } rows[] = {{1, 1, 61202}, {6, 2, 61211}, {0, 2, 0}, {7, 1, 0}, {3, 3, 0}};
    for (const auto& row : rows) {
        // The rows refill the same preview record, so the 0 in the third row also shows that the
        // 61211 of the row before is gone.
        g_pCharListInfoSpec->SetPreviewValues(row.a, row.b, 30, 40, 50);
        const CHAR_DATA& preview = g_pCharListInfoSpec->GetPreview();
        EXPECT_EQ(preview.GetWordAt(20), row.a);
        EXPECT_EQ(preview.GetWordAt(21), row.b);
        // The last three arguments are not stored in sequence: 30 goes to word 250, 40 to 248 and
        // 50 to 249.
        EXPECT_EQ(preview.GetWordAt(250), 30u);
        EXPECT_EQ(preview.GetWordAt(248), 40u);
        EXPECT_EQ(preview.GetWordAt(249), 50u);
        EXPECT_EQ(preview.GetWordAt(256), row.garment) << row.a << "," << row.b;
        EXPECT_EQ(preview.GetWordAt(310), 300u);
    }
}

TEST_F(CharListInfoSpecTest, APickWithResetStandsTheMainPlayerStill)
{
    int32_t count = 0, value = 0;
    ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
    // The classes have to be registered before CreateMainPlayer can make an object of them.
    m_Engine.RegisterObjectClasses(classes, count);
    // Cleans up in its destructor, so it also runs when an ASSERT leaves the test early. The world
    // is reset first because its objects belong to the classes that are released next.
    struct Release {
        CKyvEngine& engine;
        ~Release()
        {
            if (g_pServerObjectMgr)
                g_pServerObjectMgr->ResetWorld();
            engine.ReleaseObjectClasses();
        }
    } release{m_Engine};
    CGameObjectBase* player = g_pServerObjectMgr->CreateMainPlayer(999, Char(999, 0));
    ASSERT_NE(player, nullptr);
    // Sets both flag bits beforehand, so finding them cleared later is the doing of
    // SelectCharacter.
    m_Engine.GetCommon()->SetObjectFlags(player->GetHandle(), 0, 0x20002, 0x20002);
    ClearNotices();
    // The existing player object is taken over, not replaced: the same pointer changes its id from
    // 999 to 12.
    g_pCharListInfoSpec->SelectCharacter(Char(12, 5), 1, 0);
    EXPECT_EQ(g_pServerObjectMgr->GetPlayerId(), 12u);
    EXPECT_EQ(player->GetObjectId(), 12u);
    EXPECT_EQ(m_Engine.GetObjectSpeed(player->GetHandle()), 50.0f);
    uint32_t flags = 0;
    m_Engine.GetCommon()->GetObjectFlags(player->GetHandle(), 0, &flags);
    EXPECT_EQ(flags & 0x20002u, 0u) << "walking flag and shadow cleared";
    // The stand key reaches the player as object message 111 with one key.
    bool stand = false;
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
        // 24 bytes are the two leading words and one key of four words. Anything shorter cannot be
        // the stand message, and the copies below would read past its end.
        if (message.m_Route != EMessageRoute::ToObject || message.m_Data.size() < 24)
            continue;
        uint32_t id, keys, name;
        std::memcpy(&id, message.m_Data.data(), 4);
        std::memcpy(&keys, message.m_Data.data() + 4, 4);
        // Offset 12 is the second word of the first key, behind the 8 leading bytes and the key's
        // first word.
        std::memcpy(&name, message.m_Data.data() + 12, 4);
        // Once found, the result stays true whatever messages follow.
        stand = stand || (id == 111 && keys == 1 && std::strcmp(GetInternedAnimationName(name), "stand") == 0);
    }
    EXPECT_TRUE(stand);
}

} // namespace
