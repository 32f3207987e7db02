// Character data, activity and miscellaneous messages; spell, combat,
// cool-down and notice messages; PvP contest and tussle messages.
#include "CatalogueDecode.h"
#include "DataUpdateMessages.h"
#include "CharMiscMessages.h"
#include "PvpContestMessages.h"
#include "SpellMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using wire::W;
namespace rec = wire::rec;

namespace {
// Each of these helpers appends one record to a payload and returns the writer, so it can be
// handed by name to list or r. The order and width of the calls are the record's layout: changing
// one shifts every field behind it.
W& ActState(W& w) { return w.n32().n16(2).n32(8).text(256).n32(2); }
W& QuizTop(W& w) { return w.s().n32(2).s().n32(); }
W& ObserverCharInfo(W& w) { return w.n64().n32().text(36).text(36).n32(17).text(64).n32(5).text(64).n32(5).n32(30); }
W& GlobalVar(W& w) { return w.n8().n32(); }
W& CoolInfo(W& w) { return w.n32().n64(3); }
W& ContestInfo(W& w) { return w.n32().text(32).n32(10).text(36); }
W& ContestBaseInfo(W& w) { return w.n32(5).text(64).text(36); }
W& ContestStand(W& w) { return w.n32(7).text(36).text(36); }
W& ContestScore(W& w) { return w.n32(2).text(36); }
// A list inside a record: each score list carries its own count. The PvpContestScoreInfoNotify row
// puts two of these in an outer list, so the reader has to get through 2 x 3 = 6 scores with a
// count before each group of three.
W& ContestScoreList(W& w) { return w.n32(2).list(3, ContestScore); }
W& TussleResult(W& w) { return w.n8().n32(); }
} // namespace

TEST(CharMiscMessages, SentOnTheWire)
{
    // A row gives the message class, its id, a constructor call and the payload that call must
    // produce. OnlineRewardGainRequest leaves the last argument empty because it carries no
    // fields. The value 0x10000 does not fit in 16 bits, so a field written too narrow would show
    // up.
    const wire::SentRow rows[] = {
        KYV_SENT(ChangeCharParamMessage, 47, ChangeCharParamMessage(0, 3, 0x10000), .u8(3).u32(0x10000)),
        KYV_SENT(ObserverRequestMessage, 103, ObserverRequestMessage(0, "Ann"), .str("Ann")),
        KYV_SENT(RebirthRequest, 152, RebirthRequest(0, 0, 2), .u64(0).u32(2)),
        KYV_SENT(OnlineRewardGainRequest, 175, OnlineRewardGainRequest(0), ),
        // The request's V1 to V5 in the order V1, V2, V4, V5, V3.
        KYV_SENT(BusinessActionRequest, 182, BusinessActionRequest(0, 1, 2, 4, 5, 3), .u32(1).u32(2).u32(4).u32(5).u32(3)),
        KYV_SENT(PvpEnterConfirmRequest, 224, PvpEnterConfirmRequest(0, 1), .u8(1)),
    };
    wire::CheckSentRows(rows);
}

TEST(CharMiscMessages, ReceivedReadEveryField)
{
    // The payloads are laid out in the order the constructors read them, so a field skipped or
    // read at the wrong width throws off those behind it. SyncSpousePos gets 0x100000007, with 1
    // in the upper half and 7 in the lower, so that losing either half changes the value.
    const wire::RecvRow rows[] = {
        KYV_RECV(ObserverResponseMessage, 1147,
                 .n64().n8().list(2, rec::ItemEntry).n8().list(1, rec::TrumpInfoEntry).list(1, rec::ItemEntry).n64()
                     .list(2, rec::PartnerInfoEntry).list(1, rec::ItemEntry)),
        KYV_RECV(ActNotify, 1184, .list(2, ActState)),
        KYV_RECV(QuizAsk, 1188, .n32(2).s().u16(3).s().s().s()),
        KYV_RECV(QuizTopBroad, 1190, .n32().list(2, QuizTop)),
        KYV_RECV(ClientParamModify, 1238, .u8(5).n32()),
        KYV_RECV(RebirthConfirm, 1247, .n64().n32()),
        KYV_RECV(RebirthTimePacket, 1248, .n64().n32(2)),
        KYV_RECV(ChangePkModeResultNotifyMessage, 1258, .n8().n32()),
        KYV_RECV(OnlineRewardNotify, 1292, .n8().u32(30).u32(100).n32(3)),
        KYV_RECV(BusinessInventoryNotify, 1308, .n8().n32(2).list(2, rec::IdValuePair).list(1, rec::IdValuePair)),
        KYV_RECV(BusinessActionResponse, 1309, .n8().n32()),
        KYV_RECV(ObserverCharInfoPacket, 1368, .n64().r(ObserverCharInfo)),
        KYV_RECV(GlobalVarListNotify, 1381, .list(3, GlobalVar)),
        KYV_RECV(SyncSpousePos, 1386, .u64(0x100000007ull).r(rec::IntQuad)),
        KYV_RECV(RebirthInfoPacket, 1418, .n32()),
    };
    wire::CheckRecvRows(rows);
}

TEST(DataUpdateMessages, MaskTakesWholeWords)
{
    // The mask is rounded up to 32-bit words, not to bytes: 33 bits take 8 bytes, where rounding
    // to bytes would give 5. The values follow the mask directly, so a wrong size here would make
    // the reader take mask padding for values.
    EXPECT_EQ(DataUpdateMessage::MaskBytes(0), 0u);
    EXPECT_EQ(DataUpdateMessage::MaskBytes(1), 4u);
    EXPECT_EQ(DataUpdateMessage::MaskBytes(32), 4u);
    EXPECT_EQ(DataUpdateMessage::MaskBytes(33), 8u);

    // 33 bits: 8 mask bytes; bits 0 and 32 set, values 7 and 9.
    const DataUpdateMessage m(wire::Received(1040, W().u64(5).u16(33).u16(2).u8(1).zeros(3).u8(1).zeros(3).u32(7).u32(9).u8(0).u8(0)));
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.mask.size(), 8u);
    // Nothing may be left over: 8 bytes of id, 2 + 2 of counts, 8 of mask, 8 of values and 2
    // trailing bytes make 30.
    EXPECT_EQ(m.GetBuffer()->Remaining(), 0);
    uint32_t words[40] = {};
    std::vector<uint16_t> changed;
    // The result is the number of slots written, not the highest slot. Values are packed in the
    // order of the set bits, so the second value goes to slot 32, which is bit 0 of mask byte 4.
    EXPECT_EQ(m.Expand(words, 40, &changed), 2u);
    EXPECT_EQ(words[0], 7u);
    EXPECT_EQ(words[32], 9u);
    EXPECT_EQ(changed, (std::vector<uint16_t>{0, 32}));

    // No bits: no mask bytes at all.
    const DataUpdateMessage none(wire::Received(1040, W().u64(5).u16(0).u16(0).u8(2).u8(1)));
    EXPECT_TRUE(none.IsValid());
    EXPECT_TRUE(none.mask.empty());
    // The two bytes behind the values are the target and then the full-image flag. They differ
    // here, 2 and 1, so swapping them would fail the test.
    EXPECT_EQ(none.nTarget, 2);
    EXPECT_EQ(none.bFullImage, 1);
}

TEST(DataUpdateMessages, ExpansionSetsOnlyTheMarkedSlots)
{
    // Bits 0 and 5, values 7 and 9.
    const DataUpdateMessage m(wire::Received(1040, W().u64(5).u16(8).u16(2).u8(0x21).zeros(3).u32(7).u32(9).u8(0).u8(0)));
    uint32_t words[8];
    // The fill pattern tells a slot that was left alone from one that was set to zero, which a
    // zeroed array could not do.
    std::fill(std::begin(words), std::end(words), 0xAAAAAAAAu);
    // The second value belongs to slot 5, not slot 1: the position in the value list counts set
    // bits, while the bit's own number gives the slot.
    EXPECT_EQ(m.Expand(words, 8), 2u);
    EXPECT_EQ(words[0], 7u);
    EXPECT_EQ(words[5], 9u);
    EXPECT_EQ(words[1], 0xAAAAAAAAu);
    EXPECT_EQ(words[7], 0xAAAAAAAAu);
}

TEST(DataUpdateMessages, HostileUpdatesStayInsideTheRecord)
{
    // Every one of 0xFFFF bits set, but only three values sent and a record of four slots.
    W w;
    // 65535 bits round up to 2048 words, so the mask is 8192 bytes long and arrives whole. The
    // shortage starts in the values, where 12 bytes stand in for 65535 announced entries.
    w.u64(1).u16(0xFFFF).u16(0xFFFF).fill(DataUpdateMessage::MaskBytes(0xFFFF), 0xFF).u32(1).u32(2).u32(3);
    const DataUpdateMessage m(wire::Received(1040, w));
    EXPECT_FALSE(m.IsValid()); // values and trailing bytes are missing
    // The list holds what arrived, not what the count announced.
    EXPECT_EQ(m.vValues.size(), 3u);
    // The array has one slot more than Expand is told about. The last one shows whether the limit
    // holds, and 0xBEEF in slot 3 makes the zero written there visible.
    uint32_t words[5] = {0, 0, 0, 0xBEEF, 0xDEAD};
    std::vector<uint16_t> changed;
    // The limit of four slots ends the work here, so both the result and the changed list stop at
    // four although far more bits are set.
    EXPECT_EQ(m.Expand(words, 4, &changed), 4u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[2], 3u);
    EXPECT_EQ(words[3], 0u);      // announced but not carried
    EXPECT_EQ(words[4], 0xDEADu); // never reached
    EXPECT_EQ(changed.size(), 4u);

    // A full-image update names slots beyond the 332 of a record: they are skipped.
    W big;
    // 340 bits need 11 words, which is 44 mask bytes: 41 + 1 + 1 + 1. Bit 0 of byte 41 is slot 41
    // x 8 = 328, and bit 1 of byte 42 is slot 42 x 8 + 1 = 337. The first lies within the record
    // and takes 5; the second lies beyond it, so its value 6 is dropped.
    big.u64(1).u16(340).u16(2).zeros(41).u8(0x01).u8(0x02).zeros(1).u32(5).u32(6).u8(0).u8(1);
    const DataUpdateMessage full(wire::Received(1040, big));
    // Validity tells whether the payload could be read in full. Slots outside the record do not
    // clear it; they are passed over later, in Expand.
    EXPECT_TRUE(full.IsValid());
    uint32_t image[DataUpdateMessage::kFullImageWords] = {};
    EXPECT_EQ(full.Expand(image, DataUpdateMessage::kFullImageWords), 1u);
    EXPECT_EQ(image[328], 5u);

    // A mask cut short: only the bits that arrived count.
    const DataUpdateMessage cut(wire::Received(1040, W().u64(1).u16(64).u16(1).u8(0x02)));
    // 64 bits call for 8 mask bytes and one came. That byte, 0x02, marks slot 1.
    EXPECT_FALSE(cut.IsValid());
    EXPECT_EQ(cut.mask.size(), 1u);
    uint32_t few[64];
    std::fill(std::begin(few), std::end(few), 0xAAAAAAAAu);
    EXPECT_EQ(cut.Expand(few, 64), 1u); // its announced value did not arrive: 0
    EXPECT_EQ(few[1], 0u);
    EXPECT_EQ(few[0], 0xAAAAAAAAu);
}

TEST(DataUpdateMessages, AnnouncedValuesThatDidNotArriveReadAsZero)
{
    // Bits 1, 2 and 3 with three values announced and one carried.
    const DataUpdateMessage m(wire::Received(1040, W().u64(5).u16(8).u16(3).u8(0x0E).zeros(3).u32(7)));
    EXPECT_FALSE(m.IsValid());
    uint32_t words[8];
    std::fill(std::begin(words), std::end(words), 0xAAAAAAAAu);
    std::vector<uint16_t> changed;
    // A slot whose value is missing still counts as written and is listed as changed, so a caller
    // sees three changes though one value was carried. Callers that must not take such zeros for
    // data have to check IsValid first.
    EXPECT_EQ(m.Expand(words, 8, &changed), 3u);
    EXPECT_EQ(words[1], 7u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(words[4], 0xAAAAAAAAu);
    EXPECT_EQ(changed, (std::vector<uint16_t>{1, 2, 3}));
}

TEST(DataUpdateMessages, BuffsBehindASigned32BitCount)
{
    W two;
    // The count takes 32 bits here, so the payload writes it by hand and adds the records one at a
    // time.
    two.u64(9).u32(2).r(rec::BuffStateEntry).r(rec::BuffStateEntry);
    const CharBuffMessage buffs(wire::Received(1246, two));
    EXPECT_TRUE(buffs.IsValid());
    EXPECT_EQ(buffs.nObjectId, 9u);
    EXPECT_EQ(buffs.vBuffs.size(), 2u);
    EXPECT_EQ(buffs.GetBuffer()->Remaining(), 0);

    const CharBuffMessage none(wire::Received(1246, W().u64(9).u32(0)));
    EXPECT_TRUE(none.IsValid());
    EXPECT_TRUE(none.vBuffs.empty());

    // A negative count reads nothing, whatever follows.
    W negative;
    negative.u64(9).u32(0xFFFFFFFFu).r(rec::BuffStateEntry);
    const CharBuffMessage minus(wire::Received(1246, negative));
    // 0xFFFFFFFF is kept as a signed -1. One whole record follows it, which shows that the sign
    // and not a lack of data keeps the list empty.
    EXPECT_EQ(minus.nCount, -1);
    EXPECT_TRUE(minus.vBuffs.empty());

    // A huge count with one record present: that record only, flag clear.
    W huge;
    huge.u64(9).u32(0x7FFFFFFF).r(rec::BuffStateEntry);
    const CharBuffMessage many(wire::Received(1246, huge));
    // The count announces 2147483647 records. Reading ends when the payload does, and the list
    // keeps the one record that was really there.
    EXPECT_FALSE(many.IsValid());
    EXPECT_EQ(many.vBuffs.size(), 1u);
}

TEST(SpellMessages, SentOnTheWire)
{
    std::vector<ClickStatEntry> clicks(2);
    // The second entry below has an empty name, to show that such an entry is still sent with its
    // count and not left out.
    clicks[0].strControlName = "BtnOk";
    clicks[0].nClickCount = 3;
    clicks[1].strControlName = "";
    clicks[1].nClickCount = 1;
    // Two expected values need working out: 1.5f travels as its IEEE 754 bit pattern, 0x3FC00000,
    // and the casts to uint8_t keep the low byte, so 0x105 becomes 5 and 0x203 becomes 3.
    const wire::SentRow rows[] = {
        KYV_SENT(RequestCastSpell, 54, RequestCastSpell(0, 6, 1201, 0x5F00000000000003ull, 1.5f),
                 .u8(6).u32(1201).u64(0x5F00000000000003ull).u32(0x3FC00000)),
        KYV_SENT(RequestChantAction, 55, RequestChantAction(0, 1, 4), .u8(1).u8(4)),
        // From request values {0x105, 9, 0x203, 4}: 5, 9, 3, 4, 0.
        KYV_SENT(SpellShortcutSetMessage, 56, SpellShortcutSetMessage(0, uint8_t(0x105), 9, uint8_t(0x203), 4, 0),
                 .u8(5).u32(9).u8(3).u8(4).u8(0)),
        KYV_SENT(RequestForgetSpell, 169, RequestForgetSpell(0, 1201), .u32(1201)),
        KYV_SENT(AutoFightOperationRequest, 204, AutoFightOperationRequest(0, 1), .u32(1)),
        KYV_SENT(ControlClickStat, 244, ControlClickStat(0, clicks), .u16(2).str("BtnOk").u32(3).str("").u32(1)),
        KYV_SENT(ConsumeToLearnSpell, 253, ConsumeToLearnSpell(0, 77), .u32(77)),
    };
    wire::CheckSentRows(rows);
}

TEST(SpellMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(TriggerMessage, 1027, .n64().n32(6).s()),
        KYV_RECV(CharSpellBookMessage, 1060, .u32(2).list(2, rec::TalentEntry)),
        KYV_RECV(SpellShortcutsMessage, 1061, .n8().list(3, rec::SlotValueEntry)),
        KYV_RECV(SpellShortcutSetConfirm, 1062, .u8(6).n32().u8(7).n8()),
        KYV_RECV(SpellBookChangeMessage, 1063, .u8(1).r(rec::TalentEntry).n64()),
        KYV_RECV(ChangePoseNotify, 1064, .n32()),
        KYV_RECV(SpellActionNotify, 1243, .n64(2).u8(20).n32(2)),
        KYV_RECV(SpellDamageNotify, 1244, .n64(2).u8(3).n32(4)),
        KYV_RECV(CoolInfoNotify, 1274, .u8(0).u32(2).list(2, CoolInfo)),
        KYV_RECV(ArtisanSpellEffect, 1314, .n32()),
        KYV_RECV(AutoFightOperationResponse, 1349, .n32()),
        KYV_RECV(RewardItemSpriteNotify, 1423, .u32(3).u16(3).n32(3)),
    };
    wire::CheckRecvRows(rows);
}

// The bar comes again and again: its records are read into a list the
// receiver keeps, each message replacing all of the last one's.
TEST(SpellMessages, TheShortcutBarReadsIntoAKeptList)
{
    struct Case {
        const char* what;
        wire::Bytes payload;
        uint8_t byValue;
        // Plain arrays stand in for the entries so that whole lists can be compared with ==.
        std::vector<std::array<uint32_t, 3>> records; // byValue1, byValue2, nValue
        bool valid;
    };
    // A payload is one byte, a 16-bit count with the low byte first, and 6 bytes per record: two
    // single bytes and a 32-bit value. In the first case 21 43 00 00 reads as 0x4321. In the last,
    // three records are announced, the second breaks off after its first byte and becomes {8, 0,
    // 0}, and no third is added. The order matters: the first case holds the most records, and
    // each later one must clear away what came before.
    const Case cases[] = {
        {"two records",
         {0x03, 0x02, 0x00, 0x01, 0x00, 0x0B, 0x00, 0x00, 0x00, 0xF0, 0x02, 0x21, 0x43, 0x00, 0x00},
         3,
         {{1, 0, 11}, {0xF0, 2, 0x4321}},
         true},
        {"one record replaces both", {0x01, 0x01, 0x00, 0x05, 0x01, 0x37, 0x00, 0x00, 0x00}, 1, {{5, 1, 55}}, true},
        {"none", {0x00, 0x00, 0x00}, 0, {}, true},
        {"a count beyond the payload keeps the part read, the rest zero",
         {0x02, 0x03, 0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08},
         2,
         {{7, 0, 1}, {8, 0, 0}},
         false},
    };
    // The list is declared outside the loop because it has to outlive each message that fills it.
    std::vector<SlotValueEntry> kept;
    const SlotValueEntry* room = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpellShortcutsMessage message(wire::Received(SpellShortcutsMessage::kId, c.payload), kept);
        EXPECT_EQ(message.byValue, c.byValue);
        // With a list handed in, the records go there and the message's own list stays empty.
        EXPECT_TRUE(message.vShortcuts.empty());
        EXPECT_EQ(message.IsValid(), c.valid);
        std::vector<std::array<uint32_t, 3>> read;
        for (const SlotValueEntry& e : kept)
            read.push_back({e.byValue1, e.byValue2, e.nValue});
        EXPECT_EQ(read, c.records);
        // The address is taken once, after the first case. No later case leaves more than two
        // records, so the storage should not move, not even when the list is emptied by the third
        // case and filled again by the fourth.
        if (!room)
            room = kept.data();
        EXPECT_EQ(kept.data(), room) << "the first message's room serves the others";
    }
}

TEST(PvpContestMessages, SentOnTheWire)
{
    const wire::SentRow rows[] = {
        KYV_SENT(TussleOperateRequest, 232, TussleOperateRequest(0, 2), .u32(2)),
    };
    wire::CheckSentRows(rows);
}

TEST(PvpContestMessages, ReceivedReadEveryField)
{
    // TussleExitNotify has an empty payload argument, as it carries no fields.
    const wire::RecvRow rows[] = {
        KYV_RECV(PvpContestInfoNotify, 1276, .n32(2).list(2, ContestInfo).n64()),
        KYV_RECV(PvpContestBaseInfoNotify, 1277, .n64().n32().list(2, ContestBaseInfo)),
        KYV_RECV(PvpContestStandInfoNotify, 1278, .r(ContestStand)),
        KYV_RECV(PvpContestClientAction, 1279, .n8()),
        KYV_RECV(PvpContestScoreInfoNotify, 1280, .n64().n32().list(2, ContestScoreList)),
        KYV_RECV(TussleRegisterNotify, 1399, .n8().n32()),
        KYV_RECV(TussleUncompleteNotify, 1400, .n32()),
        KYV_RECV(TussleExitNotify, 1402, ),
        KYV_RECV(TussleResultNotify, 1403, .n8().list(2, TussleResult)),
        KYV_RECV(TussleInfoNotify, 1404, .n32(3).n8(2)),
        KYV_RECV(TussleInfoUpdate, 1405, .n8(2)),
        KYV_RECV(TussleMemberState, 1406, .n64().n8().u8(3)),
    };
    wire::CheckRecvRows(rows);

    // Written out by hand to pin the values and not just the layout: one byte, a 16-bit count of
    // 2, then entries of 5 bytes each, a byte followed by a 32-bit value with no padding between
    // them.
    const TussleResultNotify result(wire::Received(1403, W().u8(1).u16(2).u8(1).u32(500).u8(2).u32(300)));
    // This has to be an ASSERT: the lines below index both entries, which would run past the end
    // of a shorter list.
    ASSERT_EQ(result.vEntries.size(), 2u);
    EXPECT_EQ(result.vEntries[0].byValue, 1);
    EXPECT_EQ(result.vEntries[0].nValue, 500u);
    EXPECT_EQ(result.vEntries[1].byValue, 2);
    EXPECT_EQ(result.vEntries[1].nValue, 300u);
}
