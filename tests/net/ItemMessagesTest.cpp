// Inventory, container and item alteration; item use, world item, lock and
// pick-up; item appraisal, salary, manufacture and item mix; trade and gold
// trade; trump, nazarite and experience injection; noble, title and roulette.
#include "CatalogueDecode.h"
#include "ItemBlockMessages.h"
#include "CraftMessages.h"
#include "InventoryMessages.h"
#include "ItemUseMessages.h"
#include "ShopMessages.h"
#include "TitleRouletteMessages.h"
#include "TradeMessages.h"
#include "TrumpMessages.h"

#include <gtest/gtest.h>

using wire::W;
namespace rec = wire::rec;

namespace {
// Checks item, trade, trump and title messages against their wire layout, mostly through tables. A
// sent row pairs a constructed message with its id and expected payload, and a received row pairs
// a class and id with the body to be read; CheckSentRows and CheckRecvRows then walk the tables.
// Layouts shared by several messages come from rec, while the function here supplies one used by a
// single row and returns its writer so that calls can be chained. Container contents and the
// use-item wrapper have tests of their own, because their sizes depend on a count or on a nested
// message.
W& ItemOperate(W& w) { return w.n16().n32(3); }
} // namespace

TEST(InventoryMessages, SentOnTheWire)
{
    ItemSlotRef item;
    item.byContainer = 2;
    item.wSlot = 17;
    ItemSlotRefPair pair;
    pair.byContainer = 2;
    pair.wSlot1 = 3;
    // 0x104 does not fit in one byte, so the alteration row fails if this slot is cut to 8 bits;
    // cut down, it would arrive as 4.
    pair.wSlot2 = 0x104;
    ItemUpgradeEntry upgrade;
    // Six 32-bit words and two bytes make 26 bytes on the wire, all with different values, so any
    // two fields that change places are noticed.
    upgrade.dwValues = {1, 2, 3, 4, 5, 6};
    upgrade.byValue1 = 7;
    upgrade.byValue2 = 8;
    // A row whose last argument is left blank expects an empty payload, as for the upgrade cancel.
    // Widths belong to the message and not to the idea of a slot: the move request sends its slots
    // as single bytes, the alteration request as 16-bit values.
    const wire::SentRow rows[] = {
        KYV_SENT(RequestItemSlotMoveMessage, 43, RequestItemSlotMoveMessage(0, 2, 5, 2, 6, 3),
                 .u8(2).u8(5).u8(2).u8(6).u32(3)),
        KYV_SENT(ItemAlterationRequest, 157, ItemAlterationRequest(0, 1, item, pair),
                 .u8(1).u8(2).u16(17).u8(2).u16(3).u16(0x104)),
        KYV_SENT(ItemUpgradeRequest, 177, ItemUpgradeRequest(0, upgrade),
                 .u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u8(7).u8(8)),
        KYV_SENT(ItemUpgradeCancelRequest, 178, ItemUpgradeCancelRequest(0), ),
        KYV_SENT(RequestTidyItemMessage, 198, RequestTidyItemMessage(0, 2), .u8(2)),
    };
    wire::CheckSentRows(rows);
}

TEST(InventoryMessages, ReceivedReadEveryField)
{
    // The alteration notify embeds the same two records as the request, in the same order, with
    // one more byte behind them. A change to either record's layout therefore touches both
    // directions.
    const wire::RecvRow rows[] = {
        KYV_RECV(ItemDetailMessage, 1042, .n8().n16().r(rec::ItemEntry)),
        KYV_RECV(ItemStackNotify, 1053, .u16(2).n16().n32().u16(5).n16().n32()),
        KYV_RECV(ItemSwapNotify, 1054, .n16(4)),
        KYV_RECV(ItemActionNotify, 1055, .u16(8).n16(2).n32()),
        KYV_RECV(ContainerStatusMessage, 1117, .n16().u16(1).u16(0xFFFF).u16(0xFFFF)),
        KYV_RECV(CharSlotsMaxNotify, 1143, .n32(3)),
        KYV_RECV(ItemDecomposeResponse, 1256, .u16(3).n32(3)),
        KYV_RECV(ItemAlterationNotify, 1257, .u8(4).r(rec::ItemSlotRef).r(rec::ItemSlotRefPair).u8(5)),
        KYV_RECV(ItemUpgradeChant, 1299, .n64().u32(0)),
        KYV_RECV(ItemUpgradeCancel, 1300, .n64()),
        KYV_RECV(ItemUpgradeOver, 1301, .n64()),
        KYV_RECV(ItemFrayNotify, 1307, .n64().n32().list(2, rec::IntTriple)),
        KYV_RECV(ResponseTidyItemMessage, 1334, .u8(1).u8(2).list(3, rec::SlotValueEntry)),
    };
    wire::CheckRecvRows(rows);
}

TEST(InventoryMessages, ContainerContentAsRawImages)
{
    W w;
    // Four 16-bit words come before the images: container 2, 20 slots, 2 images and a fourth word.
    // The odd value 0xBEEF in the last one would upset the counts below if it were taken for part
    // of them.
    w.u16(2).u16(20).u16(2).u16(0xBEEF);
    rec::ItemBlock(w, 0x21);
    rec::ItemBlock(w, 0x13); // byte 77 = 0x13 = slot 19
    const CharInventoryInfoMessage inv(wire::Received(1041, w));
    EXPECT_TRUE(inv.IsValid());
    EXPECT_EQ(inv.nContainer, 2);
    EXPECT_EQ(inv.nSlotCount, 20);
    ASSERT_EQ(inv.items.size(), 2u);
    // With 20 slots the valid range is 0 to 19, so this is the highest slot that is still
    // accepted. An image with a slot outside the range stays in the list and leaves the message
    // valid; just its slot lookup gives -1.
    EXPECT_EQ(inv.SlotOf(1), 19);
    EXPECT_EQ(inv.SlotOf(0), -1); // slot 0x21 = 33 lies outside 20 slots
    // Two images were read, so index 2 is one past the end. The result is the same -1 as for a bad
    // slot, and a caller cannot tell the two cases apart by it.
    EXPECT_EQ(inv.SlotOf(2), -1);
    // Nothing may be left over: the images have to use up the body exactly.
    EXPECT_EQ(inv.GetBuffer()->Remaining(), 0);

    // No images: the container is emptied and sized.
    const CharInventoryInfoMessage empty(wire::Received(1041, W().u16(2).u16(40).u16(0).u16(0)));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_TRUE(empty.items.empty());
    EXPECT_EQ(empty.nSlotCount, 40);

    // A count beyond the images present: only the whole images are kept.
    W cut;
    // The count claims 65535 images, but the body holds one whole image and 100 bytes of the next,
    // which is less than the 236 bytes an image needs. Reading has to stop at the data that is
    // there and not trust the count.
    cut.u16(2).u16(20).u16(65535).u16(0);
    rec::ItemBlock(cut);
    cut.zeros(100);
    const CharInventoryInfoMessage shortInv(wire::Received(1041, cut));
    // The message is invalid although one item was kept, so a non-empty list is no proof of a
    // complete message; IsValid has to be asked as well.
    EXPECT_FALSE(shortInv.IsValid());
    EXPECT_EQ(shortInv.items.size(), 1u);
}

TEST(ItemUseMessages, SentOnTheWire)
{
    // The world item id has bits set in its upper half, which a cut to 32 bits would lose. In the
    // memory item row the constructor writes its arguments in the order given, so the swap has to
    // happen before the call.
    const wire::SentRow rows[] = {
        KYV_SENT(ItemDropToWorldMessage, 51, ItemDropToWorldMessage(0, 2, 5, 1), .u8(2).u32(5).u32(1)),
        KYV_SENT(WorldItemActionMessage, 52, WorldItemActionMessage(0, 1, 0x5F00000000000007ull),
                 .u8(1).u64(0x5F00000000000007ull)),
        KYV_SENT(SignatureItemMessage, 116, SignatureItemMessage(0, "hi all"), .str("hi all")),
        // The client's response {a, b} goes out as b, a.
        KYV_SENT(UseMemoryItemResponse, 202, UseMemoryItemResponse(0, 2, 1), .u32(2).u32(1)),
        KYV_SENT(SwitchLockItemReq, 255, SwitchLockItemReq(0, 1, 33), .u32(1).u32(33)),
        KYV_SENT(RequestUseItemMessageWrapper, 115, RequestUseItemMessageWrapper(0, 2, 7, 1, 0, 0),
                 .u8(2).u8(7).u8(1).u8(0).u64(0)),
    };
    wire::CheckSentRows(rows);
}

TEST(ItemUseMessages, UseWrapperCarriesTheInnerMessageAsBuilt)
{
    // Without an inner message the payload is just the fixed part, four bytes and one 64-bit
    // value, 12 bytes in all.
    const RequestUseItemMessageWrapper plain(0, 1, 2, 3, 4, 0x0102030405060708ull);
    EXPECT_EQ(wire::Payload(plain), wire::Bytes(W().u8(1).u8(2).u8(3).u8(4).u64(0x0102030405060708ull)));
    EXPECT_TRUE(plain.inner.empty());

    const SignatureItemMessage signature(0, "Hi");
    // The inner message is passed by address and is optional. Its 16-byte header travels along
    // with its body, unlike the outer header, which Payload leaves out.
    const RequestUseItemMessageWrapper wrapped(0, 2, 9, 0, 0, 0, &signature);
    // Header {size 128 (the unframed buffer's capacity), id 116, slot 0, time 0}, then the text.
    const wire::Bytes expected = W().u8(2).u8(9).u8(0).u8(0).u64(0).u16(128).u16(116).u32(0).u64(0).str("Hi");
    EXPECT_EQ(wire::Payload(wrapped), expected);
    // The outer buffer has room for its own 16-byte header, the 12 fixed bytes and the inner
    // buffer's full capacity of 128, giving 156, however short the text is.
    EXPECT_EQ(wrapped.GetBuffer()->GetCapacity(), 16 + 12 + 128);

    // Repair all: a shop request of operation 6 with the request's flag rides inside.
    const ShopRequestMessage repair(0, 6, 0, 0, 0, 1);
    const RequestUseItemMessageWrapper repairAll(0, 4, 5, 0, 0, 0, &repair);
    // The payload is 12 fixed bytes, the 16-byte inner header with id 59, and 9 bytes of shop
    // request: operation 6, zeros of 1, 2 and 4 bytes, then the flag 1. That makes 37 bytes.
    EXPECT_EQ(wire::Payload(repairAll),
              wire::Bytes(W().u8(4).u8(5).u8(0).u8(0).u64(0).u16(128).u16(59).u32(0).u64(0).u8(6).u8(0).u16(0).u32(0).u8(1)));

    const RouletteDestPackRequest dest(0, 3);
    // The outer values are the same as for the signature above, so the inner header's id, 179 here
    // and 116 there, is what tells the two nested messages apart.
    const RequestUseItemMessageWrapper roulette(0, 2, 9, 0, 0, 0, &dest);
    EXPECT_EQ(wire::Payload(roulette), wire::Bytes(W().u8(2).u8(9).u8(0).u8(0).u64(0).u16(128).u16(179).u32(0).u64(0).u32(3)));
}

TEST(ItemUseMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(WorldItemAppearedMessage, 1051, .n64().r(rec::ItemEntry).u16(2).n32(2)),
        KYV_RECV(ItemDisappearedMessage, 1052, .n8().n64(2)),
        KYV_RECV(NotifyDeleteObject, 1059, .n64()),
        KYV_RECV(ItemOperateNotify, 1288, .r(ItemOperate)),
        KYV_RECV(UseMemoryItemAsk, 1338, .n32(2)),
        KYV_RECV(NotifyUseSpeakerResult, 1379, .n32()),
        KYV_RECV(PickActionResponse, 1382, .n64().u32(0)),
        KYV_RECV(HangUpTicketUseRes, 1390, .s().n32()),
        KYV_RECV(SwitchLockItemRes, 1448, .n32()),
    };
    wire::CheckRecvRows(rows);
}

TEST(CraftMessages, SentOnTheWire)
{
    ItemSlotRef item;
    item.byContainer = 2;
    item.wSlot = 17;
    // The empty braces give container 0 and slot 0. The judge request still writes these three
    // bytes, so its payload stays 7 bytes long even with a zero tool.
    const ItemSlotRef tool{};
    ManufactureEntry make;
    make.dwValues = {1, 2, 3, 4, 5};
    ItemMixEntry mix;
    mix.nValue1 = 8;
    mix.nValue2 = 9;
    // A zero argument is not the same as no argument: cancelling a manufacture sends four zero
    // bytes, while the rejudge request sends nothing.
    const wire::SentRow rows[] = {
        KYV_SENT(ManufactureRequest, 153, ManufactureRequest(0, make), .u32(1).u32(2).u32(3).u32(4).u32(5)),
        KYV_SENT(CancelManufactureRequest, 154, CancelManufactureRequest(0, 0), .u32(0)),
        KYV_SENT(ManufactureBindResponse, 155, ManufactureBindResponse(0, 1), .u32(1)),
        // From a request {5, 2, 17}: type 1, the item {2, 17}, the tool {0, 0}.
        KYV_SENT(ItemJudgeRequest, 161, ItemJudgeRequest(0, 1, item, tool), .u8(1).u8(2).u16(17).u8(0).u16(0)),
        KYV_SENT(ItemRejudgeRequest, 162, ItemRejudgeRequest(0), ),
        KYV_SENT(TakeJudgeItemRequest, 163, TakeJudgeItemRequest(0), ),
        KYV_SENT(ItemMixRequest, 172, ItemMixRequest(0, mix), .u32(8).u32(9)),
        KYV_SENT(ItemMixCancelRequest, 173, ItemMixCancelRequest(0, 4), .u32(4)),
        KYV_SENT(LaborageInfoRequest, 245, LaborageInfoRequest(0, 0, 1), .u32(0).u8(1)),
        KYV_SENT(GetLaborageRequest, 246, GetLaborageRequest(0, 0, 0x7777), .u32(0).u32(0x7777)),
    };
    wire::CheckSentRows(rows);
}

TEST(CraftMessages, ReceivedReadEveryField)
{
    // The laborage row includes 0x80000000, which has the top bit set and would turn negative if
    // it were read as a signed 32-bit number.
    const wire::RecvRow rows[] = {
        KYV_RECV(ManufactureConfirmBind, 1251, .n64()),
        KYV_RECV(ManufactureCancelResponse, 1252, .n64()),
        KYV_RECV(ManufactureChantStart, 1253, .n64().n32()),
        KYV_RECV(ManufactureResult, 1254, .n64().n32(2)),
        KYV_RECV(JudgeRollPosNotify, 1272, .n8()),
        KYV_RECV(ItemMixChant, 1294, .n64().u32(3)),
        KYV_RECV(ItemMixOver, 1295, .n64().n32()),
        KYV_RECV(ItemMixCancel, 1296, .n64()),
        KYV_RECV(LaborageInfoResponse, 1430, .n32(5).u32(150).u32(0x80000000u).u8(1)),
    };
    wire::CheckRecvRows(rows);
}

TEST(TradeMessages, SentOnTheWire)
{
    // 0x100000000 is the smallest value that needs more than 32 bits; narrowed on the way, it
    // would go out as 0. In the last row the text has no fixed length, so the position of the 12
    // behind it depends on the text.
    const wire::SentRow rows[] = {
        KYV_SENT(TradeInviteMessage, 70, TradeInviteMessage(0, 0), .u32(0)),
        KYV_SENT(TradeFinishMessage, 71, TradeFinishMessage(0, 1), .u32(1)),
        KYV_SENT(TradeConfirmMessage, 72, TradeConfirmMessage(0, 0), .u32(0)),
        KYV_SENT(TradeSubmitMessage, 73, TradeSubmitMessage(0, 0), .u32(0)),
        // 1000 gold: money type 5, then the amount.
        KYV_SENT(TradeOfferGoldMessage, 74, TradeOfferGoldMessage(0, 5, 1000), .u8(5).u32(1000)),
        KYV_SENT(RequestStartGoldTrade, 166, RequestStartGoldTrade(0, 2), .u8(2)),
        KYV_SENT(RequestSubmitGoldTrade, 167, RequestSubmitGoldTrade(0, 1, 250, 0x100000000ull),
                 .u8(1).u32(250).u64(0x100000000ull)),
        KYV_SENT(RequestGetGoldTrade, 168, RequestGetGoldTrade(0, 3, "order-9", 12), .u8(3).str("order-9").u32(12)),
    };
    wire::CheckSentRows(rows);
}

TEST(TradeMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(TradeStartedMessage, 1077, .s().s()),
        KYV_RECV(TradeStatusMessage, 1078, .n8(2).n32()),
        KYV_RECV(TradeItemAddedMessage, 1079, .u8(1).n16().n32().r(rec::ItemEntry)),
        KYV_RECV(TradeItemRemovedMessage, 1080, .u8(2).n32(2)),
        KYV_RECV(TradeOfferGoldConfirm, 1081, .u8(4).n32()),
        KYV_RECV(TradeServerConfirm, 1118, .n32()),
        KYV_RECV(TradeServerSubmit, 1119, .n32()),
        KYV_RECV(TradeServerFinish, 1120, .n32().n64()),
        KYV_RECV(StartGoldTradeResult, 1284, .n8(2)),
        KYV_RECV(SubmitGoldTradeResult, 1285, .n8().n32().n64(2).n32().n64()),
        KYV_RECV(GoldTradeFeeRateNotify, 1286, .u32(3).u32(7)),
        KYV_RECV(TradeServerReleaseConfirm, 1440, .n32()),
    };
    wire::CheckRecvRows(rows);
}

TEST(TrumpMessages, SentOnTheWire)
{
    // The cast reduces 0x1FF, or 511, to 255 before the constructor sees it, and the two words
    // behind it are unaffected.
    const wire::SentRow rows[] = {
        KYV_SENT(RequestTrumpDetail, 158, RequestTrumpDetail(0, 9, 3, 4711), .u32(9).u32(3).u32(4711)),
        KYV_SENT(TrumpActiveXp, 159, TrumpActiveXp(0), ),
        KYV_SENT(NazariteRequest, 160, NazariteRequest(0, 1), .u8(1)),
        KYV_SENT(TrumpMixRequest, 164, TrumpMixRequest(0, 1, 2, 3), .u32(1).u32(2).u32(3)),
        KYV_SENT(TrumpForgetSpell, 170, TrumpForgetSpell(0, 4, 5), .u32(4).u32(5)),
        // From request values {0x1FF, 5, 6}: 0xFF, 5, 6.
        KYV_SENT(InjectExpFromPoolRequest, 199, InjectExpFromPoolRequest(0, uint8_t(0x1FF), 5, 6), .u8(0xFF).u32(5).u32(6)),
        KYV_SENT(InjectExpFromItemRequest, 200, InjectExpFromItemRequest(0, 3, 40), .u8(3).u32(40)),
    };
    wire::CheckSentRows(rows);
}

TEST(TrumpMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(TrumpDetailMessage, 1260, .u32(20).n32().r(rec::TrumpInfoEntry)),
        KYV_RECV(TrumpSpellMessage, 1261, .n32(7)),
        KYV_RECV(TrumpCurrentSpState, 1264, .n64().n32(2)),
        KYV_RECV(CurrentTrumpState, 1265, .n64().n32().n8()),
        KYV_RECV(NazariteStateNotify, 1266, .n64().n32(2)),
        KYV_RECV(TrumpMixResponse, 1335, .u32(0)),
    };
    wire::CheckRecvRows(rows);
}

TEST(TitleRouletteMessages, SentOnTheWire)
{
    // As a signed byte, 200 would be -56 and widen to 0xFFFFFFC8. The expected 200 requires the
    // value to stay unsigned while it is widened.
    const wire::SentRow rows[] = {
        KYV_SENT(RequestUseTitle, 122, RequestUseTitle(0, 31), .u32(31)),
        KYV_SENT(RouletteStartRequest, 132, RouletteStartRequest(0), ),
        KYV_SENT(RouletteStopRequest, 133, RouletteStopRequest(0), ),
        // An 8-bit request value 200 widened to 32 bits.
        KYV_SENT(RouletteTakeRequest, 134, RouletteTakeRequest(0, uint8_t(200)), .u32(200)),
        KYV_SENT(RouletteDestPackRequest, 179, RouletteDestPackRequest(0, 6), .u32(6)),
        KYV_SENT(NoblePrivilegeUseRequest, 233, NoblePrivilegeUseRequest(0, 2), .u32(2)),
    };
    wire::CheckSentRows(rows);
}

TEST(TitleRouletteMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(NotifyTitleInfo, 1177, .list(3, rec::TitleEntry)),
        KYV_RECV(NotifyTitleUpdate, 1179, .r(rec::TitleEntry).n8()),
        KYV_RECV(NotifyRouletteItemList, 1196, .n32().list(2, rec::ItemEntry)),
        KYV_RECV(NotifyRoulettePrize, 1197, .n32()),
        KYV_RECV(NotifyRouletteOpenNum, 1198, .n32()),
        KYV_RECV(NobleLevelChangeNotify, 1410, .u32(2).u32(3)),
    };
    wire::CheckRecvRows(rows);
    // A count of zero is a complete message, so an empty title list must be valid, unlike a list
    // that breaks off before its count is met.
    const NotifyTitleInfo none(wire::Received(1177, W().u16(0)));
    EXPECT_TRUE(none.IsValid());
    EXPECT_TRUE(none.vTitles.empty());
}
