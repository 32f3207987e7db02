// Chat, bulletin and clan; currency, interface control, bee and captcha;
// partner, talent, refine and friend; invitation, society action, team and
// instance queue; buddy, relation and duel messages.
#include "CatalogueDecode.h"
#include "ChatMessage.h"
#include "FriendLargessRequest.h"
#include "NetCatalogue.h"
#include "BuddyMessages.h"
#include "ChatClanMessages.h"
#include "CurrencyControlMessages.h"
#include "PartnerRefineMessages.h"
#include "TeamMessages.h"

#include <gtest/gtest.h>

using wire::W;
namespace rec = wire::rec;

namespace {

// These helpers append one record's fields in wire order and return the same W, so rows can pass
// them to .r() for a single record or to .list() for a counted run. The argument is a number of
// fields: n32(7) stands for seven 32-bit words.
W& Bulletin(W& w) { return w.n32().s().n32(7); }
W& ClanData(W& w) { return w.n32().text(36).n32(9).text(512).n32().text(36).text(64); }
W& ChatCharInfo(W& w) { return w.text(36).n32(3).text(36).text(37).n32(2); }
W& BeeRecord(W& w) { return w.n32(4).text(64); }
// The inner call runs first, so the partner info comes before the talent entry on the wire
// although it is written second.
W& PartnerDetail(W& w) { return rec::TalentEntry(rec::PartnerInfoEntry(w)); }
W& InviteInfo(W& w) { return w.s().s().n32(6); }
W& SocietyResult(W& w) { return w.n32(4).s(); }
W& QueueMember(W& w) { return w.n32().text(36).n8().n32(2).n8(); }
W& BuddyInfo(W& w) { return w.n8(2).n32(11).n16(2).text(36).text(36).text(36).n32(5).text(36).n32(); }
W& TeamRecruit(W& w) { return w.n32(5).text(64); }
W& TeamMember(W& w)
{
    // The three floats differ and one is negative, so swapped coordinates or a lost sign would
    // show.
    w.n32(5).n16(2).n32().f32(1.5f).f32(2.5f).f32(-3.0f).s().n32(2).n8(2).n32();
    // A list inside a record: the 16-bit count and the buffs end each member, so the next member
    // starts right only if the buffs have been read to the end.
    return w.list(2, rec::BuffStateEntry);
}

} // namespace

TEST(ChatClanMessages, SentOnTheWire)
{
    // A row names the class, its id, a constructor call and the fields that the call must put on
    // the wire. The last part begins with a dot because it continues a chain of builder calls.
    const wire::SentRow rows[] = {
        KYV_SENT(ChatCharInfoRequest, 176, ChatCharInfoRequest(0, "Hero"), .str("Hero")),
        KYV_SENT(ChannelEnableMessage, 180, ChannelEnableMessage(0, "Hero", 0xABCD, 1), .str("Hero").u32(0xABCD).u32(1)),
        KYV_SENT(ChannelControlMessage, 1084, ChannelControlMessage(0, 0x80000001u), .u32(0x80000001u)),
    };
    wire::CheckSentRows(rows);
}

TEST(ChatClanMessages, ReceivedReadEveryField)
{
    // Received rows give the layout of a message. The u calls fix a value, while the n calls name
    // just the kind and number of fields. A changed layout must be changed here in the same order.
    const wire::RecvRow rows[] = {
        KYV_RECV(ChannelEnableMessage, 180, .s().n32().u32(1)),
        KYV_RECV(ChatErrorInfo, 1083, .u32(1).s()),
        KYV_RECV(NotifyBulletin, 1087, .u32(5).list(2, Bulletin)),
        KYV_RECV(SystemBulletinNotify, 1089, .n32(3).s().n32()),
        KYV_RECV(NotifyInputString, 1267, .u8(1).n8().n64()),
        KYV_RECV(ClanDataNotify, 1268, .r(ClanData)),
        KYV_RECV(ClanMemberNotify, 1269, .u8(1).n32().u16(3).n32(3)),
        KYV_RECV(GameBulletinNotify, 1293, .s()),
        KYV_RECV(ChatCharInfoNotify, 1298, .r(ChatCharInfo)),
    };
    wire::CheckRecvRows(rows);
}

TEST(ChatClanMessages, EmptyListsCarryOnlyTheirCount)
{
    // A count of zero is a complete message and stays valid; it must not be taken for a payload
    // that ends too soon.
    const NotifyBulletin bulletin(wire::Received(1087, W().u32(0).u16(0)));
    EXPECT_TRUE(bulletin.IsValid());
    EXPECT_EQ(bulletin.nOperation, 0u);
    EXPECT_TRUE(bulletin.vBulletins.empty());
    const ClanMemberNotify members(wire::Received(1269, W().u8(2).u32(0).u16(0)));
    EXPECT_TRUE(members.IsValid());
    EXPECT_EQ(members.nOperation, 2);
    EXPECT_TRUE(members.vMembers.empty());
    // The default text reading stops at the first zero byte.
    const GameBulletinNotify text(wire::Received(1293, W().u16(5).u8('a').u8('b').u8(0).u8('c').u8('d')));
    EXPECT_EQ(text.strText, "ab");
    EXPECT_EQ(text.GetBuffer()->Remaining(), 0);
}

namespace {
// Just the first text varies. The sender name takes 5 bytes on the wire, two of length and three
// letters, which the body sizes worked out below count on.
ChatMessageEntry ChatLine(const std::string& text)
{
    ChatMessageEntry e;
    e.nChannel = 3;
    e.strSenderName = "Ann";
    e.nSenderId = 4711;
    e.strText1 = text;
    e.strText2 = "";
    return e;
}
} // namespace

TEST(ChatClanMessages, ChatLinePlainAndCompressed)
{
    // Sent plain by the chat spec: flag 0, the entry, no attachments.
    const ChatMessage plain(1, ChatLine("hi"), nullptr, 0, false);
    // In order: the flag, channel, sender name, 64-bit sender id, the two texts, four words that
    // ChatLine leaves alone, and a 16-bit attachment count of 0.
    const wire::Bytes expected =
        W().u8(0).u32(3).str("Ann").u64(4711).str("hi").str("").u32(0).u32(0).u32(0).u32(0).u16(0);
    EXPECT_EQ(wire::Payload(plain), expected);
    EXPECT_EQ(plain.GetMessageId(), 1082);

    const ChatMessage readPlain(wire::Received(1082, expected));
    EXPECT_TRUE(readPlain.IsValid());
    EXPECT_EQ(readPlain.entry.strSenderName, "Ann");
    EXPECT_EQ(readPlain.entry.strText1, "hi");
    EXPECT_EQ(readPlain.GetBuffer()->Remaining(), 0);

    // Compressed: the flag, then the compressed body alone, which reads back
    // to the same line and attachments.
    const std::string longText(600, 'a');
    // Each attachment has a different field set, so mixing up the two attachments or the fields
    // within them would show when they are read back.
    IntQuad quads[2];
    quads[0].nValue1 = 1;
    quads[1].nValue4 = 4;
    const ChatMessage packed(1, ChatLine(longText), quads, 2, true);
    const wire::Bytes bytes = wire::Payload(packed);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 1);
    // The parts are channel 4, name 5, id 8, first text 2 + 600, empty text 2, four words 16,
    // count 2 and two attachments 32: 671 bytes. The flag is added apart, so the compressed
    // payload has to stay below 672.
    const size_t plainBody = 4 + 5 + 8 + 2 + longText.size() + 2 + 16 + 2 + 2 * 16;
    EXPECT_LT(bytes.size(), 1 + plainBody);
    const ChatMessage readPacked(wire::Received(1082, bytes));
    EXPECT_TRUE(readPacked.IsValid());
    EXPECT_EQ(readPacked.entry.strText1, longText);
    EXPECT_EQ(readPacked.entry.nSenderId, 4711u);
    ASSERT_EQ(readPacked.vAttachments.size(), 2u);
    EXPECT_EQ(readPacked.vAttachments[0].nValue1, 1u);
    EXPECT_EQ(readPacked.vAttachments[1].nValue4, 4u);
    EXPECT_EQ(readPacked.GetBuffer()->Remaining(), 0);
}

// A body too large for the compression's area goes out plain, flag 0, and
// reads back whole; one just small enough still goes out compressed.
TEST(ChatClanMessages, ChatLineTooLargeToCompressGoesOutPlain)
{
    const struct {
        size_t textLength;
        bool compressed;
    } cases[] = {{15000, true}, {15500, false}, {60000, false}};
    // The plain bodies come to 15055, 15555 and 60055 bytes. The largest body that is still
    // compressed therefore lies between the first two; a change in the body's fixed parts moves
    // these sums.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textLength);
        std::string text(c.textLength, 'x');
        // Puts changing letters at every seventh place (a, h, o, v, c and so on), so the text is
        // not one single run and a piece put back in the wrong place can be noticed.
        for (size_t i = 0; i < text.size(); i += 7)
            text[i] = char('a' + i % 26);
        IntQuad quad;
        quad.nValue2 = 22;
        const ChatMessage sent(1, ChatLine(text), &quad, 1, true);
        // Compression is asked for in all three cases. bCompressed tells what was really done and
        // has to agree with the flag byte on the wire, since the reader goes by that byte.
        EXPECT_EQ(sent.bCompressed, c.compressed ? 1 : 0);
        const wire::Bytes bytes = wire::Payload(sent);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.compressed ? 1 : 0);
        const size_t plainBody = 4 + 5 + 8 + 2 + text.size() + 2 + 16 + 2 + 16;
        if (c.compressed) {
            EXPECT_LT(bytes.size(), 1 + plainBody);
        } else {
            EXPECT_EQ(bytes.size(), 1 + plainBody);
        }
        const ChatMessage received(wire::Received(1082, bytes));
        EXPECT_TRUE(received.IsValid());
        // Compared inside EXPECT_TRUE so that a failure prints a size and not two texts of up to
        // 60000 characters.
        EXPECT_TRUE(received.entry.strText1 == text) << received.entry.strText1.size() << " bytes read";
        EXPECT_EQ(received.entry.strSenderName, "Ann");
        ASSERT_EQ(received.vAttachments.size(), 1u);
        EXPECT_EQ(received.vAttachments[0].nValue2, 22u);
        EXPECT_EQ(received.GetBuffer()->Remaining(), 0);
    }
}

TEST(ChatClanMessages, ChatLineThatDoesNotDecompress)
{
    // Flag 1 with bytes that are no compressed body: flag clear, fields empty.
    const ChatMessage bad(wire::Received(1082, W().u8(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x11)));
    EXPECT_FALSE(bad.IsValid());
    EXPECT_TRUE(bad.entry.strText1.empty());
    EXPECT_TRUE(bad.vAttachments.empty());
    // Flag 1 and nothing after it.
    const ChatMessage empty(wire::Received(1082, W().u8(1)));
    // A flag with no body behind it is invalid; it does not count as a compressed line with empty
    // fields.
    EXPECT_FALSE(empty.IsValid());
}

TEST(CurrencyControlMessages, SentOnTheWire)
{
    CharCoinSetEntry coins;
    coins.byValue1 = 1;
    coins.byValue2 = 0;
    // The first row makes its cut in the test's own cast: 0x12345 becomes 0x2345 before the
    // constructor sees it. The last row has nothing after its final comma, which means an empty
    // payload.
    const wire::SentRow rows[] = {
        // From the request values 0x12345, 7 and 100: the first two cut to 16 bits.
        KYV_SENT(CurrencyExchangeRequest, 46, CurrencyExchangeRequest(0, uint16_t(0x12345), 7, 100),
                 .u16(0x2345).u16(7).u32(100)),
        KYV_SENT(GUIControlMessage, 75, GUIControlMessage(0, 1, 0x1122334455667788ull), .u8(1).u64(0x1122334455667788ull)),
        KYV_SENT(CharCoinSetNotify, 150, CharCoinSetNotify(0, coins), .u8(1).u8(0)),
        KYV_SENT(BeeOperationRequest, 206, BeeOperationRequest(0, 6, 0), .u32(6).u32(0)),
        KYV_SENT(BeeTitleChangeRequest, 207, BeeTitleChangeRequest(0, 12, "Queen"), .u32(12).str("Queen")),
        KYV_SENT(CaptchaAnswerCheckRequest, 228, CaptchaAnswerCheckRequest(0, "x7Q"), .str("x7Q")),
        KYV_SENT(CaptchaGenerateRequest, 230, CaptchaGenerateRequest(0), ),
    };
    wire::CheckSentRows(rows);
}

TEST(CurrencyControlMessages, ReceivedReadEveryField)
{
    // Rows 1046 and 1047 both use rec::CharCurrencyEntry, so a wrong layout in that one helper
    // makes both fail, while a mistake in one message class makes just its own row fail.
    const wire::RecvRow rows[] = {
        KYV_RECV(CurrencyRateNofity, 1045, .u16(3).n32(3)),
        KYV_RECV(CharCurrencyNotify, 1046, .r(rec::CharCurrencyEntry).r(rec::CharCoinSetEntry)),
        KYV_RECV(CharCurrencyAction, 1047, .n16(3).n32().r(rec::CharCurrencyEntry)),
        KYV_RECV(CurrencyExchangeConfirm, 1048, .n16(2).n32(3)),
        KYV_RECV(CurrencyExchangeReject, 1049, .n16(2).n32().u32(7).s()),
        KYV_RECV(GUIServerControlMessage, 1094, .u8(1).u64(0x84)),
        KYV_RECV(BeeRecordListNotify, 1351, .list(2, BeeRecord)),
        KYV_RECV(BeeOperationResponse, 1352, .u32(0x10007).n32(2)),
        KYV_RECV(CaptchaCheckResultNotify, 1392, .n32(2)),
        KYV_RECV(CaptchaBeginNotify, 1393, .n32(4)),
    };
    wire::CheckRecvRows(rows);
}

TEST(PartnerRefineMessages, SentOnTheWire)
{
    // In the EquipTalentInfoRequest row the 32-bit 2 is the constructor's own argument, while the
    // 16-bit 2 counts the entries of this vector. The two agree here but are separate fields.
    std::vector<EquipTalentEntry> talents(2);
    talents[0].dwValues = {1, 2, 3};
    talents[1].dwValues = {4, 5, 6};
    const wire::SentRow rows[] = {
        // The fifth value is always 0.
        KYV_SENT(RefineOperateRequest, 209, RefineOperateRequest(0, 1, 2, 3, 4, 0), .u32(1).u32(2).u32(3).u32(4).u32(0)),
        KYV_SENT(RequestPartnerDetail, 210, RequestPartnerDetail(0, 0x1234, 47), .u32(0x1234).u32(47)),
        KYV_SENT(RequestClearBadStatus, 211, RequestClearBadStatus(0, 1, 2, 3), .u32(1).u32(2).u8(3)),
        KYV_SENT(ChangePartnerNameRequest, 212, ChangePartnerNameRequest(0, "Fang"), .str("Fang")),
        KYV_SENT(FriendVisitRequest, 213, FriendVisitRequest(0, 77), .u32(77)),
        KYV_SENT(TalentNazariteRequest, 214, TalentNazariteRequest(0, 3), .u32(3)),
        KYV_SENT(TalentOpenSlotRequest, 215, TalentOpenSlotRequest(0, 8, 9), .u32(8).u32(9)),
        // Two entries: u32 2, u16 2, then six u32.
        KYV_SENT(EquipTalentInfoRequest, 216, EquipTalentInfoRequest(0, 2, talents),
                 .u32(2).u16(2).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6)),
        KYV_SENT(FriendPartnerBriefEntryRequest, 222, FriendPartnerBriefEntryRequest(0), ),
        KYV_SENT(PartnerFreeRequest, 231, PartnerFreeRequest(0), ),
        // Request values 1 to 5 go out as 3, 4, 1, 2, 5 behind the second and the first text.
        KYV_SENT(FriendLargessRequest, 201, FriendLargessRequest(0, "to", "with love", 1, 2, 3, 4, 5),
                 .str("with love").str("to").u32(3).u32(4).u32(1).u32(2).u32(5)),
    };
    wire::CheckSentRows(rows);
}

TEST(PartnerRefineMessages, GiftBufferStartsAtTheTextsPlus22)
{
    // The first block is sized at 16 + 2 + 3 + 22 = 43 bytes, but the finished message takes 45:
    // the header 16, the texts with their lengths 4 and 5, and five words 20. Writing it thus goes
    // past the first capacity, and the length must still come out right.
    const FriendLargessRequest gift(0, "ab", "cde", 1, 2, 3, 4, 5);
    // The header's size field keeps the block's first capacity until framing.
    EXPECT_EQ(LoadLE16(gift.GetBuffer()->GetData()), 16 + 2 + 3 + 22);
    EXPECT_EQ(gift.GetBuffer()->GetLength(), 16 + 2 + 2 + 2 + 3 + 20);
}

TEST(PartnerRefineMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(RefineOperateResponse, 1354, .n32(3).u32(1).n32()),
        KYV_RECV(PartnerDetailMessage, 1358, .r(PartnerDetail)),
        KYV_RECV(RefineStateUpdate, 1359, .n32().r(rec::IntQuad)),
        KYV_RECV(TalentDetailMessage, 1361, .r(rec::TalentEntry)),
        KYV_RECV(CharTalentDetailMessage, 1362, .n32().list(2, rec::TalentEntry)),
        KYV_RECV(FriendPartnerBriefEntryNotify, 1377, .n32().r(rec::IntTriple)),
        KYV_RECV(NotifyOperateFurnaceReward, 1422, .n32(3)),
        KYV_RECV(NotifyOperatePartnerReward, 1427, .n32(2)),
    };
    wire::CheckRecvRows(rows);
}

TEST(TeamMessages, SentOnTheWire)
{
    // The text is copied into an array of fixed size, and the row expects all 64 bytes of it,
    // whatever the length of the text.
    TeamRecruitEntry recruit;
    recruit.dwValues = {1, 2, 3, 4, 5};
    Codec::CopyChars(recruit.szText, "need healer");
    // Numbers and texts take turns on the wire: value 1, text 1, value 2, text 2, value 3, text 3.
    // The middle text is left empty so that its length word is checked too.
    SocietyActionEntry action;
    action.nValue1 = 0;
    action.strText1 = "Bob";
    action.nValue2 = 14;
    action.strText2 = "";
    action.nValue3 = 2;
    action.strText3 = "300";
    const wire::SentRow rows[] = {
        KYV_SENT(InviteClientResponse, 80, InviteClientResponse(0, 1, 12, "ok"), .u8(1).u8(12).str("ok")),
        // {u32 0, first text, action code, second text, parameter, third text}; an empty text costs its length word.
        KYV_SENT(RequestSocietyAction, 100, RequestSocietyAction(0, action),
                 .u32(0).str("Bob").u32(14).str("").u32(2).str("300")),
        // The recruiting text always goes out as the count 64 and 64 bytes.
        KYV_SENT(TeamPublishRequest, 241, TeamPublishRequest(0, recruit, 9),
                 .u32(1).u32(2).u32(3).u32(4).u32(5).chars(64, "need healer").u32(9)),
        KYV_SENT(InstanceQueueOperateRequest, 247, InstanceQueueOperateRequest(0, 2, 77), .u8(2).u32(77)),
    };
    wire::CheckSentRows(rows);
}

TEST(TeamMessages, ReceivedReadEveryField)
{
    // Row 1127 nests two buffs in each of two members and puts two words behind the list. A member
    // read too short or too long would spoil the second member and those last words.
    const wire::RecvRow rows[] = {
        KYV_RECV(InviteRequestMessage, 1056, .n8().s().r(InviteInfo)),
        KYV_RECV(InviteResponseMessage, 1058, .u8(1).u8(4).s().s()),
        KYV_RECV(NotifyTeamBuff, 1124, .n32(2).list(3, rec::BuffStateEntry)),
        KYV_RECV(NotifySocietyResult, 1126, .r(SocietyResult)),
        KYV_RECV(NotifyTeamInfo, 1127, .n32(2).n8().n32().n8().list(2, TeamMember).n32(2)),
        KYV_RECV(TeamInfoUpdate, 1128, .n32(2).list(2, rec::IntTriple)),
        KYV_RECV(NotifyTeamRecruitInfo, 1419, .n32().r(TeamRecruit)),
        KYV_RECV(InstanceQueueActionResultNotify, 1431, .n32().u8(4).u8(3).n32(2)),
        KYV_RECV(InstanceQueueMemberListNotify, 1432, .list(2, QueueMember)),
        KYV_RECV(InstanceQueueAddMemberNotify, 1433, .r(QueueMember)),
    };
    wire::CheckRecvRows(rows);
}

TEST(TeamMessages, MemberFieldsLandWhereTheUpdatesExpectThem)
{
    W w;
    // The fields before the list: two words, a byte, a word and a byte, then the count of 1. The
    // member's own fields start in the next statement.
    w.u32(0).u32(0).u8(0).u32(0).u8(0).u16(1);
    w.u32(4711).u32(1).u32(2).u32(3).u32(4).u16(5).u16(6).u32(7).f32(25.0f).f32(0).f32(0).str("Ann");
    // After the word 12 the member ends with a buff count of 0. The last two words belong to the
    // message again and not to the member.
    w.u32(8).u32(9).u8(10).u8(11).u32(12).u16(0).u32(0).u32(0);
    const NotifyTeamInfo team(wire::Received(1127, w));
    ASSERT_TRUE(team.IsValid());
    ASSERT_EQ(team.vMembers.size(), 1u);
    const TeamMemberEntry& m = team.vMembers[0];
    EXPECT_EQ(m.nCharId, 4711u);
    // The two 16-bit fields follow five words. The first holds 5 and the second 6, so a reader
    // that is one field off is noticed.
    EXPECT_EQ(m.wValueE, 5);
    // The first of the three floats; the other two are zero, so reading one of them instead would
    // give 0.
    EXPECT_EQ(m.fValueH, 25.0f);
    EXPECT_EQ(m.strName, "Ann");
    // The second of the two single bytes, 10 and 11, just before the word 12 that is checked next.
    EXPECT_EQ(m.byValueN, 11);
    EXPECT_EQ(m.nValueO, 12u);
    EXPECT_TRUE(m.vBuffs.empty());
}

TEST(BuddyMessages, ReceivedReadEveryField)
{
    // The u64 fields hold the same 4711 that the chat line uses as its sender id; there, too, it
    // takes eight bytes. In the team member the id is a 32-bit word, so the two layouts are not
    // interchangeable.
    const wire::RecvRow rows[] = {
        KYV_RECV(UpdateRelationalNum, 1182, .n32(2)),
        KYV_RECV(NotifyCharRelation, 1232, .list(2, rec::CharRelationEntry)),
        KYV_RECV(NotifyBuddyInfo, 1233, .list(2, BuddyInfo)),
        KYV_RECV(NotifyRelationRemove, 1234, .u64(4711).u32(2)),
        KYV_RECV(NotifyCharStatus, 1235, .u64(4711).n32().u32(1)),
        KYV_RECV(UpdateBuddyInfo, 1281, .u64(4711).u8(7).n32()),
        KYV_RECV(PeaceDuelFinish, 1398, .n32()),
    };
    wire::CheckRecvRows(rows);
}
