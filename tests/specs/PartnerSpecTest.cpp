// The partner spec: records in and out of the mail, the equipped partner,
// its NPC's feedback, talents, logs, briefs and the requests.
#include "CharacterSpecTestSupport.h"

#include <cstring>

#include "../net/CatalogueTestSupport.h"
#include "AnimationKeys.h"
#include "DataUpdateMessages.h"
#include "DAOPartner.h"
#include "DAORefine.h"
#include "GuildRefineMessages.h"
#include "PartnerRefineMessages.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// The partner NPC's id; AddPartnerNpc registers it under the owner that a test names.
constexpr uint64_t kPartnerNpcId = 0x6F000000000000A1ull;

// Container 1 with the item in the partner slot, when one is put there.
struct EquipItems : FakeItems {
    // Returns references to the vectors held here, so a caller sees the new contents after
    // PutPartnerItem without asking for the container again.
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t containerId) override
    {
        return containerId == 1 ? m_Equipment : m_None;
    }
    void PutPartnerItem(const std::string& key)
    {
        // Fifteen empty slots, so that index 14, the partner slot, exists. The item's own slot
        // number has to agree with its index.
        m_Equipment.assign(15, ITEM_INSTANCE{});
        ITEM_INSTANCE& item = m_Equipment[14];
        item.nTemplateId = 5000;
        item.byContainer = 1;
        item.bySlot = 14;
        // The copy is limited to the field. A shorter key is ended by the zeroes of the fresh
        // instance, while one that fills the field has no terminator.
        std::memcpy(item.szGuid, key.data(), std::min<size_t>(key.size(), sizeof(item.szGuid)));
    }
    std::vector<ITEM_INSTANCE> m_Equipment;
    std::vector<ITEM_INSTANCE> m_None;
};

// Builds a partner record with the words the tests look at: the owner in 0, the template in 1, the
// level in 4 and the status in 5. Container and slot travel in the talent part and decide how the
// record is filed: 20 is the mail, 1 with slot 14 is equipped, and 0 with 0 is unplaced.
PartnerDetailEntry Detail(uint32_t owner, const std::string& key, uint32_t container, uint32_t slot,
                          uint32_t level = 1, uint32_t status = 0)
{
    PartnerDetailEntry detail;
    detail.stPartner.dwValues[0] = owner;
    detail.stPartner.dwValues[1] = 5000;
    detail.stPartner.dwValues[4] = level;
    detail.stPartner.dwValues[5] = status;
    // At most 40 characters are copied. A key of exactly 40 fills the field and leaves no room for
    // a terminator.
    std::memcpy(detail.stPartner.szText2, key.data(), std::min<size_t>(key.size(), 40));
    detail.stTalent.dwValues = {0, container, slot, 0, 0};
    return detail;
}

// Swaps the global item store for one whose partner slot the tests control, and gives the local
// player an id without an object. The tests then look at three outputs: messages to the partner
// NPC, notices, and packets to the server.
class PartnerSpecTest : public CharacterSpecTest {
public:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        // Kept before the swap, so that TearDown can put it back.
        m_pSaved = g_pItemDAO;
        g_pItemDAO = &m_Equip;
        Objects().SetPlayer(nullptr, kPlayerId);
        m_Npc.m_hHandle = m_Engine.CreateTestObject("partner");
    }
    void TearDown() override
    {
        // Undone before the base teardown and before the fixture's own members are destroyed,
        // since the global would otherwise point to a dead m_Equip.
        g_pItemDAO = m_pSaved;
        CharacterSpecTest::TearDown();
    }
    CDAOPartner& Partners() { return *g_pDaoFellow; }
    void Send(const PartnerDetailEntry& detail) { Receive(PartnerDetailMessage::kId, 0, detail); }
    void AddPartnerNpc(uint32_t owner)
    {
        Objects().AddNpcEntry(m_Npc, MakeNpcRecord(kPartnerNpcId, CDAOPartner::kPartnerNpcKind, owner));
    }
    // The groups of the messages sent to the partner NPC, and the animation
    // names they carry (0 for none).
    std::vector<std::pair<uint32_t, uint32_t>> NpcMessages() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToObject)) {
            // Messages to other objects are skipped; the handle made in SetUp tells the partner
            // apart.
            if (message.m_hTarget != m_Npc.m_hHandle)
                continue;
            uint32_t name = 0;
            if (message.GetGroup() == 112) {
                // {112, mode, first name, ...}
                Notice::Reader record{message, 64};
                name = record.U32();
            }
            out.push_back({message.GetGroup(), name});
        }
        return out;
    }
    // Each notice as its event followed by its payload in 32-bit words, for example {event, 20,
    // 3}. This suits notices whose payload is made of whole words.
    std::vector<std::vector<uint32_t>> NoticeWords() const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const Notice& notice : Notices()) {
            std::vector<uint32_t> words{notice.nEvent};
            auto payload = notice.Payload();
            while (!payload.AtEnd())
                words.push_back(payload.U32());
            out.push_back(words);
        }
        return out;
    }
    using Words = std::vector<std::vector<uint32_t>>;

    EquipItems m_Equip;
    CItemDAO* m_pSaved = nullptr;
    FakeNpc m_Npc;
};

// A partner in container 20 is kept apart: the lookup of details finds it by its key, but the
// lookups by item and by character do not. The NPC gets no message, and the notice names the
// container and slot, 20 and 3.
TEST_F(PartnerSpecTest, AMailedPartnerStaysInTheMail)
{
    AddPartnerNpc(kPlayerId);
    Send(Detail(kPlayerId, "MAILED", 20, 3));
    EXPECT_NE(Partners().GetPartnerDetailByGuid("MAILED"), nullptr);
    EXPECT_EQ(Partners().GetPartnerByItemGuid("MAILED"), nullptr);
    EXPECT_EQ(Partners().GetPartnerDetail(kPlayerId), nullptr);
    EXPECT_TRUE(NpcMessages().empty());
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_O2C_MAIL_PARTNER_UPDATE, 20, 3}}));
}

// The key tells a newly equipped partner from a change to the current one. A new key drops the
// refine data and just refreshes the NPC; with the same key, a change of status or level may also
// play effects.
TEST_F(PartnerSpecTest, EquippingClearsTheRefineDataThenTheSameKeyPlaysEffects)
{
    AddPartnerNpc(kPlayerId);
    Receive(RefineStateUpdate::kId, 0, kPlayerId, IntQuad{1, 1, 0, 10});
    ASSERT_NE(g_pDaoFellowRefine->GetRefineState(kPlayerId), nullptr);
    // The refine update gave notices of its own, which must not mix with those of the equipping.
    ClearNotices();

    Send(Detail(kPlayerId, "PARTNER-1", 1, 14, 1, 3));
    EXPECT_EQ(g_pDaoFellowRefine->GetRefineState(kPlayerId), nullptr) << "a new equipped partner";
    EXPECT_EQ(NpcMessages(), (std::vector<std::pair<uint32_t, uint32_t>>{{104, 0}})) << "refresh only";
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_O2C_PARTNER_UPDATE, kPlayerId}, {INLMSG_O2C_PARTNER_UPDATE4PACK, 1, 14}}));

    m_Engine.ClearRecordedMessages();
    Send(Detail(kPlayerId, "PARTNER-1", 1, 14, 1, 1));
    EXPECT_EQ(NpcMessages(), (std::vector<std::pair<uint32_t, uint32_t>>{{104, 0}})) << "3 to 1 plays nothing";

    m_Engine.ClearRecordedMessages();
    // The status goes from 1 to 0. The animation's number is the status that was left: clean1
    // here, and clean3 below for 3 to 0.
    Send(Detail(kPlayerId, "PARTNER-1", 1, 14, 1, 0));
    EXPECT_EQ(NpcMessages(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                 {112, InternAnimationName("partner_badstate_clean1")}, {104, 0}}));

    // Sets the status back to 3 for the next step. Its messages are dropped by the clear that
    // follows.
    Send(Detail(kPlayerId, "PARTNER-1", 1, 14, 1, 3));
    m_Engine.ClearRecordedMessages();
    // Two changes in one message: the status falls from 3 to 0 and the level rises from 1 to 2, so
    // both effects are expected.
    Send(Detail(kPlayerId, "PARTNER-1", 1, 14, 2, 0));
    EXPECT_EQ(NpcMessages(), (std::vector<std::pair<uint32_t, uint32_t>>{
                                 {112, InternAnimationName("partner_badstate_clean3")}, {104, 0}}));
    // The level-up effect is recognised by its route and group: it does not go to an object, and
    // group 7 is left out because the notices use it.
    bool levelUp = false;
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
        levelUp |= message.m_Route != EMessageRoute::ToObject && message.GetGroup() != 7;
    EXPECT_TRUE(levelUp) << "a level change plays the level-up effect";
}

// For the local player the record is found through the item in slot 14 of container 1, whose key
// selects it. Where the records themselves were placed, here in container 2, does not matter.
TEST_F(PartnerSpecTest, TheLocalPartnerIsTheOneInThePartnerSlot)
{
    Send(Detail(kPlayerId, "PARTNER-1", 2, 4));
    Send(Detail(kPlayerId, "PARTNER-2", 2, 5));
    EXPECT_EQ(Partners().GetPartnerDetail(kPlayerId), nullptr) << "slot 14 is empty";
    m_Equip.PutPartnerItem("PARTNER-2");
    const PartnerRecord* record = Partners().GetPartnerDetail(kPlayerId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetItemKey(), "PARTNER-2");
    // The lower 32 bits equal the player's id. Cutting the id to 32 bits before the comparison
    // would find the partner by mistake.
    EXPECT_EQ(Partners().GetPartnerDetail((uint64_t(1) << 32) | kPlayerId), nullptr);
}

// The items of other characters are not at hand, so their partner is taken from the placement in
// the record: slot 14 of container 1, or container 0 with slot 0. A newer record that fits
// replaces the earlier one.
TEST_F(PartnerSpecTest, AnotherCharactersPartnerIsFoundOnceEquippedOrUnplaced)
{
    const uint32_t other = 77;
    Send(Detail(other, "OTHER-1", 2, 4));
    EXPECT_EQ(Partners().GetPartnerDetail(other), nullptr);
    Send(Detail(other, "OTHER-1", 0, 0));
    ASSERT_NE(Partners().GetPartnerDetail(other), nullptr);
    Send(Detail(other, "OTHER-2", 1, 14));
    EXPECT_EQ(Partners().GetPartnerDetail(other)->GetItemKey(), "OTHER-2");
    // One notice for each of the three records, the unequipped one included. The additional notice
    // that the local player's equipped partner gives is missing.
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>(3, INLMSG_O2C_PARTNER_UPDATE)) << "not the local player's";

    const std::string fullKey(40, 'K');
    // Forty characters and no terminator: reading the key has to stop at the end of the field and
    // not at a zero.
    Send(Detail(other, fullKey, 1, 14));
    EXPECT_EQ(Partners().GetPartnerDetail(other)->GetItemKey(), fullKey) << "a full key is kept within its field";

    Partners().ForgetCharacterPartner(other);
    EXPECT_EQ(Partners().GetPartnerDetail(other), nullptr);
}

// The update names the changed words in a bit mask and sends their values in order. A word beyond
// the end of the record must be passed over without touching memory, and the words within it must
// still be applied.
TEST_F(PartnerSpecTest, ADataUpdateStaysWithinTheRecord)
{
    const uint32_t other = 77;
    // Words 4 (the level) and 64, beyond the record's 40.
    Bytes mask(12, 0);
    // Bit n stands for word n: bit 4 of byte 0 is word 4, and bit 0 of byte 8 is word 8 * 8 = 64.
    mask[0] = 1 << 4;
    mask[8] = 1;
    // The id, the 96 bits of the mask, the number of values, the mask itself, and then the values:
    // 9 for word 4 and 0xDEAD for word 64.
    const Bytes payload = Builder().u64(other).u16(96).u16(2).raw(mask.data(), mask.size()).u32(9).u32(0xDEAD).u8(3).u8(0);
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE + int32_t(payload.size()), DataUpdateMessage::kId, 0);
    buffer->AppendBytes(payload.data(), int32_t(payload.size()));
    // The length field of the header is filled in by hand, since this packet is not sent through a
    // connection.
    StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
    // Back to the start and past the header, because the message reads its fields from the current
    // position.
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    const DataUpdateMessage update(buffer);

    // An update cannot create a record: it returns 0, and the later lookup shows the level from
    // the full record changed by the second call.
    EXPECT_EQ(Partners().ApplyPartnerDataUpdate(other, update), 0u) << "no record yet";
    Send(Detail(other, "OTHER-1", 0, 0, 5));
    ClearNotices();
    EXPECT_EQ(Partners().ApplyPartnerDataUpdate(other, update), 1u);
    const PartnerRecord* record = Partners().GetPartnerDetail(other);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nLevel, 9u);
    // The key is unchanged, so the value for word 64 did not spill into the text.
    EXPECT_EQ(record->GetItemKey(), "OTHER-1");
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_O2C_PARTNER_UPDATE, other}}));
}

// Three stores beside the partner records: briefs of friends, logs by id, and the local talents. A
// brief also writes its level and status into a record that exists, but it does not create one.
TEST_F(PartnerSpecTest, BriefsLogsAndTalents)
{
    const uint32_t friendId = 88;
    Receive(FriendPartnerBriefEntryNotify::kId, 0, friendId, IntTriple{30, 2, 9});
    ASSERT_NE(Partners().GetFriendPartnerBrief(friendId), nullptr);
    EXPECT_EQ(Partners().GetFriendPartnerBrief(friendId)->nValue3, 9u);
    EXPECT_EQ(Partners().GetPartnerDetail(friendId), nullptr) << "no record is made";
    Send(Detail(friendId, "FRIEND", 0, 0, 5, 0));
    // The first two values, 31 and 4, replace the level 5 and status 0 that the full record
    // brought.
    Receive(FriendPartnerBriefEntryNotify::kId, 0, friendId, IntTriple{31, 4, 0});
    EXPECT_EQ(Partners().GetPartnerDetail(friendId)->nLevel, 31u);
    EXPECT_EQ(Partners().GetPartnerDetail(friendId)->nStatus, 4u);

    PartnerOpRecordEntry first;
    first.nValue1 = 1;
    PartnerOpRecordEntry second;
    second.nValue1 = 2;
    Receive(PartnerOpRecordNotify::kId, 0, uint32_t(5), std::vector<PartnerOpRecordEntry>{first});
    // A second message for the same id is added behind the first; it does not replace the log.
    Receive(PartnerOpRecordNotify::kId, 0, uint32_t(5), std::vector<PartnerOpRecordEntry>{second});
    const std::vector<PartnerOpLogEntry>* log = Partners().GetPartnerOpLog(5);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0].stRecord.nValue1, 1u);
    EXPECT_EQ((*log)[1].stRecord.nValue1, 2u);
    EXPECT_EQ(Partners().GetPartnerOpLog(6), nullptr);

    ClearNotices();
    // The full list replaces what was there. In an entry, the second word is the talent's id and
    // the third its level.
    Receive(CharTalentDetailMessage::kId, 0, uint32_t(kPlayerId),
            std::vector<TalentEntry>{{{kPlayerId, 10, 1, 0, 0}}, {{kPlayerId, 11, 1, 1, 0}}});
    // Talent 11 is in the list, so its level changes in place from 1 to 3. Talent 12 is not and is
    // appended, which makes three entries in total.
    Receive(TalentDetailMessage::kId, 0, TalentEntry{{kPlayerId, 11, 3, 1, 0}});
    Receive(TalentDetailMessage::kId, 0, TalentEntry{{kPlayerId, 12, 1, 2, 0}});
    ASSERT_EQ(Partners().GetTalentList().size(), 3u);
    EXPECT_EQ(Partners().FindTalent(11)->nLevel, 3u);
    EXPECT_EQ(Partners().FindTalent(13), nullptr);
    EXPECT_EQ(NoticeWords(), (Words{{INLMSG_S2C_TALENT_ALLDETAIL},
                                    {INLMSG_S2C_TALENT_ONEDETAIL, 11},
                                    {INLMSG_S2C_TALENT_ONEDETAIL, 12}}));
    // An empty list is a valid state and clears the talents.
    Receive(CharTalentDetailMessage::kId, 0, uint32_t(kPlayerId), std::vector<TalentEntry>{});
    EXPECT_TRUE(Partners().GetTalentList().empty());

    ReleaseAllDataObjects();
    EXPECT_EQ(Partners().GetPartnerOpLog(5), nullptr);
    EXPECT_EQ(Partners().GetFriendPartnerBrief(friendId), nullptr);
    EXPECT_EQ(Partners().GetPartnerByItemGuid("FRIEND"), nullptr);
}

// Requests come from the client as events and leave as packets. The return value 1 means that the
// event was handled, not that something was sent: two of the rows send nothing.
TEST_F(PartnerSpecTest, RequestsGoToTheGameServer)
{
    // Makes a writer for plain words. The values are captured by copy, as the writer runs after
    // this call has returned.
    const auto u32s = [](std::vector<uint32_t> values) {
        return [values](IMessageWriter& w) {
            for (uint32_t v : values)
                w.WriteBits(v, 32);
        };
    };
    // Two rows test limits: the third word of the bad status request is sent as a byte, so 0x103
    // becomes 3, and a name of 80 characters is cut to 63.
    const struct Case {
        const char* name;
        uint32_t event;
        std::function<void(IMessageWriter&)> fields;
        Payloads sent;
    } cases[] = {
        {"brief", INLMSG_C2S_REQUEST_FRIEND_PARTNER_BRIEF, nullptr, {{222, Bytes()}}},
        {"bad status", INLMSG_C2D_PARTNER_CLEAR_BADSTATUS, u32s({1, 2, 0x103}),
         {{211, Builder().u32(1).u32(2).u8(3)}}},
        {"name", INLMSG_C2D_PARTNER_SETNAME, [](IMessageWriter& w) { w.WriteString(std::string(80, 'n').c_str()); },
         {{212, Builder().str(std::string(63, 'n'))}}},
        {"free", INLMSG_C2D_PARTNER_FREE, nullptr, {{231, Bytes()}}},
        {"talent equip", INLMSG_C2D_TALENT_EQUIP, nullptr, {}},
        {"open slot", INLMSG_C2D_TALENT_OPENSLOT, u32s({4, 5}), {{215, Builder().u32(4).u32(5)}}},
        {"nazarite", INLMSG_C2D_TALENT_NAZARITE, u32s({6}), {{214, Builder().u32(6)}}},
        {"preview without a record", INLMSG_C2D_PARTNER_CREATE_GUI_OBJ, u32s({kPlayerId}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.event, c.fields), 1);
        EXPECT_EQ(TakePayloads(), c.sent);
    }
    // An empty choice sends no packet.
    Partners().RequestEquipTalents({});
    EXPECT_TRUE(TakeSent().empty());
    // The packet starts with the number of triples, 2, as a word and again as 16 bits, followed by
    // the six numbers in order.
    Partners().RequestEquipTalents({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(Partners().RequestPartnerDetail(1, 14), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{216, Builder().u32(2).u16(2).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6)},
                                        {210, Builder().u32(1).u32(14)}}));
    // The reward message is passed on as a notice with both words unchanged.
    Receive(NotifyOperatePartnerReward::kId, 0, uint32_t(7), uint32_t(8));
    EXPECT_EQ(NoticeWords().back(), (std::vector<uint32_t>{INLMSG_PARTNER_EXP_NTFY, 7, 8}));
}

} // namespace
