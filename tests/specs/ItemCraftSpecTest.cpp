// The item alteration, appraisal, manufacture, mixing and scene item specs.
#include "ItemSpecTestSupport.h"

#include "CraftMessages.h"
#include "InventoryMessages.h"
#include "ItemUseMessages.h"
#include "StoredItemMessages.h"
#include "SystemMessages.h"
#include "WorldRecords.h"
#include "iltserver.h"

// Checks item crafting from both sides. Client events go in through the request helpers, and the
// bytes that leave are compared with payloads built by hand; server messages go in through
// Receive, and the notices raised and the state the specs hold are compared in turn. The Take
// helpers hand over what was recorded and leave the record empty, so a check covers only what
// happened since the last one. The scene item test also needs the engine's object classes, which
// the setup function declared here supplies and which are registered before an item appears.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

using wire::Builder;

class ItemCraftSpecTest : public ItemSpecTest {};

// ---- alteration --------------------------------------------------------------------------

TEST_F(ItemCraftSpecTest, AlterationRequestsSendTheirMessages)
{
    // The values are the 32-bit event arguments and the payload is what must leave for them.
    // Message 157 starts with a kind byte, followed by two container and slot pairs and a last
    // 16-bit number. Arguments are narrowed on the way: split turns 0x10005 into slot 5, since
    // only the low 16 bits stay. Merge picks the second container from the slot number, 140 going
    // to container 26 and 141 to container 2. Upgrade moves its last argument, 17, to fourth
    // place, ahead of a list of one entry holding 14.
    const struct Case {
        const char* name;
        uint32_t event;
        std::vector<uint32_t> values;
        uint16_t messageId;
        Bytes payload;
        int answer;
    } cases[] = {
        {"drill", INLMSG_ITEM_ALTERATION_DRILL_REQUEST, {7}, 157, Builder().u8(0).u8(2).u16(7).u8(0).u16(0).u16(0), 1},
        {"inlay", INLMSG_ITEM_ALTERATION_INLAY_REQUEST, {3, 9, 2}, 157,
         Builder().u8(1).u8(2).u16(3).u8(2).u16(9).u16(2), 1},
        {"take off", INLMSG_ITEM_ALTERATION_TAKEOFF_REQUEST, {3, 9, 1}, 157,
         Builder().u8(3).u8(2).u16(3).u8(2).u16(9).u16(1), 1},
        {"split", INLMSG_ITEM_SPLIT_REQUEST, {4, 0x10005}, 157, Builder().u8(2).u8(4).u16(5).u8(0).u16(0).u16(0), 1},
        {"merge into container 26", INLMSG_STONEMERGE_REQUEST, {6, 140}, 157,
         Builder().u8(4).u8(2).u16(6).u8(26).u16(140).u16(0), 1},
        {"merge in the bag", INLMSG_STONEMERGE_REQUEST, {6, 141}, 157,
         Builder().u8(4).u8(2).u16(6).u8(2).u16(141).u16(0), 1},
        {"star level", INLMSG_STAR_LEVEL_INHERIT, {1, 2}, 157, Builder().u8(5).u8(2).u16(1).u8(2).u16(2).u16(0), 1},
        {"upgrade", INLMSG_ITEM_UPGRADE_REQUEST, {11, 12, 13, 14, 0, 9, 17}, 177,
         Builder().u32(11).u32(12).u32(13).u32(17).u32(1).u32(14).u8(0).u8(1), 1},
        {"upgrade cancel", INLMSG_ITEM_UPGRADE_REQUEST_CANCEL, {}, 178, Bytes(), 1},
        {"judge", INLMSG_ITEM_JUDGE_REQUEST, {}, 161, Builder().u8(1).u8(2).u16(0x0304).u8(0).u16(0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The judge request reads two 8-bit fields and one 16-bit field, so it cannot go through
        // the helper that writes 32-bit values.
        if (c.event == INLMSG_ITEM_JUDGE_REQUEST)
            EXPECT_EQ(Request(c.event,
                              [](IMessageWriter& w) {
                                  // This 9 does not go out as it is: the payload begins with 1,
                                  // while the 2 and the 0x0304 after it pass through unchanged.
                                  w.WriteBits(9, 8);
                                  w.WriteBits(2, 8);
                                  w.WriteBits(0x0304, 16);
                              }),
                      c.answer);
        else
            EXPECT_EQ(RequestU32s(c.event, c.values), c.answer);
        // Taking the payloads inside the loop proves that the request sent exactly one message and
        // leaves nothing over for the next case.
        EXPECT_EQ(TakePayloads(), (Payloads{{c.messageId, c.payload}}));
    }
    EXPECT_EQ(RequestU32s(INLMSG_ITEM_REJUDGE_REQUEST, {}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_TAKE_JUDGE_ITEM_REQUEST, {}), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{162, Bytes()}, {163, Bytes()}}));

    // With the connection closed: the send's 0, except for the requests
    // that answer 1 whatever the send gives.
    m_pDispatcher->DisconnectGame();
    // Empties the record first, so that the final check speaks only of the three requests made
    // after the disconnect.
    TakeSent();
    EXPECT_EQ(RequestU32s(INLMSG_ITEM_ALTERATION_DRILL_REQUEST, {7}), 0);
    EXPECT_EQ(RequestU32s(INLMSG_STAR_LEVEL_INHERIT, {1, 2}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_ITEM_REJUDGE_REQUEST, {}), 1);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ItemCraftSpecTest, AlterationAnswersRaiseTheKindEventFirst)
{
    // The events listed are those expected before the general response. Results are read per kind:
    // an inlay result of 2 counts as failed, while for kind 4 the results 0 to 3 have an event of
    // their own and 5 has none. Kinds 5 and 9 raise no event of their own, and kind 6 has one only
    // for result 1.
    const struct Case {
        uint8_t kind, result;
        std::vector<uint32_t> events;
    } cases[] = {
        {0, 1, {INLMSG_ITEM_ALTERATION_DRILL_OK}},
        {0, 0, {INLMSG_ITEM_ALTERATION_DRILL_FAILED}},
        {1, 2, {INLMSG_ITEM_ALTERATION_INLAY_FAILED}},
        {2, 1, {INLMSG_ITEM_SPLIT_OK}},
        {3, 0, {INLMSG_ITEM_ALTERATION_TAKEOFF_FAILED}},
        {4, 1, {INLMSG_STONEMERGE_SUCCESS}},
        {4, 0, {INLMSG_STONEMERGE_FAILED}},
        {4, 2, {INLMSG_STONEMERGE_CLOSEGUI}},
        {4, 3, {INLMSG_STONEMERGE_UPDATECONDITION}},
        {4, 5, {}},
        {5, 1, {}},
        {6, 1, {INLMSG_ITEM_UPGRADE_SUC}},
        {6, 0, {}},
        {9, 1, {}},
    };
    for (const Case& c : cases) {
        // The trace number joins kind and result, so kind 4 with result 2 shows up as 42.
        SCOPED_TRACE(int(c.kind) * 10 + c.result);
        Receive(ItemAlterationNotify::kId, 0, c.kind, ItemSlotRef{2, 1}, ItemSlotRefPair{2, 3, 0}, c.result);
        const std::vector<Notice> notices = TakeNotices();
        std::vector<uint32_t> expected = c.events;
        // The general response comes last in all cases, even where the kind has no event, so it is
        // appended here instead of being repeated in the table.
        expected.push_back(INLMSG_ITEM_ALTERATION_RESPONSE);
        // This has to be an ASSERT, because the call to back() below needs at least one notice.
        ASSERT_EQ(EventsOf(notices), expected);
        auto payload = notices.back().Payload();
        EXPECT_EQ(payload.U32(), c.kind);
        EXPECT_EQ(payload.U32(), c.result);
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(ItemCraftSpecTest, UpgradeNoticesAndDecomposeCounts)
{
    // The last field tells the two chant notices apart: 0 starts the chant and 2 stops it.
    Receive(ItemUpgradeChant::kId, 0, uint64_t(1), uint32_t(0));
    Receive(ItemUpgradeChant::kId, 0, uint64_t(1), uint32_t(2));
    Receive(ItemUpgradeCancel::kId, 0, uint64_t(1));
    Receive(ItemUpgradeOver::kId, 0, uint64_t(1));
    Receive(ItemDecomposeResponse::kId, 0, std::vector<uint32_t>{4, 5});
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices),
              (std::vector<uint32_t>{INLMSG_ITEM_UPGRADE_START_CHANT, INLMSG_ITEM_UPGRADE_STOP_CHANT,
                                     INLMSG_ITEM_UPGRADE_CANCEL, INLMSG_ITEM_UPGRADE_OVER,
                                     INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE}));
    auto counts = notices[4].Payload();
    // The list goes to the client as its length followed by its values, so {4, 5} reads as 2, 4,
    // 5.
    EXPECT_EQ(counts.U32(), 2u);
    EXPECT_EQ(counts.U32(), 4u);
    EXPECT_EQ(counts.U32(), 5u);
    EXPECT_TRUE(counts.AtEnd());

    // Cut short: nothing.
    ReceiveBytes(ItemAlterationNotify::kId, Builder().u8(4).u8(2).bytes());
    // The count promises three values and only one follows. The whole message is dropped, and the
    // one value that did arrive is not announced either.
    ReceiveBytes(ItemDecomposeResponse::kId, Builder().u16(3).u32(1).bytes());
    EXPECT_TRUE(Notices().empty());
}

// ---- appraisal ------------------------------------------------------------------------------

TEST_F(ItemCraftSpecTest, AppraisalListReplacesTheHeldList)
{
    const ITEM_INSTANCE item = MakeItem(5001, 2, 4, 1, "J1");
    Builder b;
    b.u32(2);
    // A record is the item image, a flag byte, a 16-bit text length and then that many characters
    // without a terminator. The store has to end the text itself, since it is read below as a
    // plain C string.
    b.raw(&item, sizeof(item)).u8(7).u16(3).raw("abc", 3);
    b.raw(&item, sizeof(item)).u8(8).u16(0); // no text bytes
    ReceiveBytes(JudgeItemListNotify::kId, b.bytes());
    const std::vector<JUDGE_ITEM>& list = g_pJugdeSpec->GetJudgeItems();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].stItem.nTemplateId, 5001u);
    EXPECT_EQ(list[0].byFlag, 7);
    EXPECT_EQ(list[0].wTextLength, 3);
    EXPECT_EQ(std::string(list[0].szText), "abc");
    EXPECT_EQ(list[1].byFlag, 8);
    EXPECT_EQ(list[1].wTextLength, 0);
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_JUDGE_ITEMLIST_NOTIFY});

    // A list of 0 empties and still notifies; the list survives a reset.
    ReleaseAllDataObjects();
    // Drops whatever the reset raised, so that the next check sees only the notice of the empty
    // list.
    ClearNotices();
    EXPECT_EQ(g_pJugdeSpec->GetJudgeItems().size(), 2u);
    ReceiveBytes(JudgeItemListNotify::kId, Builder().u32(0).bytes());
    EXPECT_TRUE(g_pJugdeSpec->GetJudgeItems().empty());
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_JUDGE_ITEMLIST_NOTIFY});

    // The position arrives as one byte and is passed on as 32 bits.
    Receive(JudgeRollPosNotify::kId, 0, uint8_t(9));
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_JUDGE_ROLL_POS_NOTIFY});
    EXPECT_EQ(notices[0].Payload().U32(), 9u);
}

// ---- manufacture and mixing -------------------------------------------------------------------

IntQuad Formula(uint32_t id, uint32_t type, uint32_t kind)
{
    // The type decides which spec takes the formula: 1 goes to manufacture and 0 to mixing. The
    // first number is left at 0.
    return IntQuad{0, id, type, kind};
}

TEST_F(ItemCraftSpecTest, FormulaListAndArtisanKindView)
{
    // Only formulas 10, 11 and 20 get a table row, which gives them their page. Formulas 12 and 21
    // stay without one and must still count as known recipes.
    m_Tables.Manufacture(10, 1, 2);
    m_Tables.Manufacture(11, -1, 3);
    m_Tables.Mix(20, 6);
    // Formula 10 is listed twice, with kinds 5 and 6, to show that the first entry wins. Filling
    // the lists raises no notice; only choosing a kind does.
    Receive(CharArtisanFormulaList::kId, 0, uint32_t(0),
            std::vector<IntQuad>{Formula(10, 1, 5), Formula(10, 1, 6), Formula(11, 1, 6), Formula(12, 1, 5),
                                 Formula(20, 0, 5), Formula(21, 0, 6)});
    EXPECT_TRUE(Notices().empty());
    CMakeItemSpec& make = *g_pMakeItemSpec;
    CMakeMaterialSpec& mix = *g_pMakeMaterialSpec;
    EXPECT_TRUE(make.HasRecipe(10) && make.HasRecipe(11) && make.HasRecipe(12));
    EXPECT_FALSE(make.HasRecipe(20));
    EXPECT_TRUE(mix.HasRecipe(20) && mix.HasRecipe(21));

    make.SetArtisanKind(5);
    // The two are formulas 10 and 12. Formula 12 belongs to the view although no table row gives
    // it a page.
    EXPECT_EQ(make.GetKindFormulas().size(), 2u) << "formula 10 keeps its first kind, 5";
    EXPECT_EQ(make.GetKindFormulas().at(10).nArtisanKind, 5u);
    EXPECT_TRUE(make.HasPageNode(1, 2));
    EXPECT_FALSE(make.HasPageNode(-1, 3)) << "formula 11 is of kind 6";
    // HasRecipe asks the whole list and not the chosen kind, so formula 11 is known while kind 5
    // is shown.
    EXPECT_TRUE(make.HasRecipe(11));
    make.SetArtisanKind(6);
    EXPECT_TRUE(make.HasPageNode(-1, 3));
    EXPECT_FALSE(make.HasPageNode(1, 2));

    mix.SetArtisanKind(5);
    EXPECT_TRUE(mix.HasPage(6));
    // A kind that no formula has empties the view and its pages, and it still raises the update.
    mix.SetArtisanKind(99);
    EXPECT_TRUE(mix.GetKindFormulas().empty());
    EXPECT_FALSE(mix.HasPage(6));
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_MAKEITEM_FORMULA_UPDATE, INLMSG_MAKEITEM_FORMULA_UPDATE,
                                     INLMSG_MAKEMATERIAL_FORMULA_UPDATE, INLMSG_MAKEMATERIAL_FORMULA_UPDATE}));

    // The artisan spell is the spell book's entry of the kind, none without
    // a kind; a reset forgets everything without a word.
    EXPECT_EQ(make.GetArtisanSpell(), g_pSpellSpec->FindSpellByNode(6));
    TakeNotices();
    ReleaseAllDataObjects();
    EXPECT_EQ(make.GetArtisanSpell(), nullptr);
    EXPECT_FALSE(make.HasRecipe(10));
    EXPECT_TRUE(make.GetKindFormulas().empty());
    // The reset may raise notices of other specs, so the test rules out these two events instead
    // of asking for silence.
    for (uint32_t event : EventsOf(TakeNotices()))
        EXPECT_TRUE(event != INLMSG_MAKEITEM_FORMULA_UPDATE && event != INLMSG_MAKEMATERIAL_FORMULA_UPDATE);
}

TEST_F(ItemCraftSpecTest, CraftingRequestsAndAnswers)
{
    EXPECT_EQ(RequestU32s(INLMSG_MAKEITEM_REQUEST, {1, 2, 3, 4, 5}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_MAKEITEM_CANCEL, {}), 1);
    // The answer to the bind question is turned round on its way out: 0 is sent as 1, and 1 is
    // sent as 0.
    EXPECT_EQ(RequestU32s(INLMSG_MAKEITEM_BINDRESPONSE, {0}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_MAKEITEM_BINDRESPONSE, {1}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_MAKEMATERIAL_REQUEST, {7, 8}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_MAKEMATERIAL_REQUEST_CANCEL, {9}), 1);
    // All six requests are checked in one go, which also fixes their order. The manufacture cancel
    // takes no argument but still sends a 0.
    EXPECT_EQ(TakePayloads(), (Payloads{{153, Builder().u32(1).u32(2).u32(3).u32(4).u32(5)},
                                        {154, Builder().u32(0)},
                                        {155, Builder().u32(1)},
                                        {155, Builder().u32(0)},
                                        {172, Builder().u32(7).u32(8)},
                                        {173, Builder().u32(9)}}));

    Receive(ManufactureConfirmBind::kId, 0, uint64_t(1));
    Receive(ManufactureCancelResponse::kId, 0, uint64_t(1));
    Receive(ManufactureChantStart::kId, 0, uint64_t(1), uint32_t(2));
    Receive(ManufactureResult::kId, 0, uint64_t(1), uint32_t(2), uint32_t(3));
    Receive(ItemMixChant::kId, 0, uint64_t(1), uint32_t(0));
    // The same message reports both ends of the mixing chant: 0 announces the start, and the 3
    // used here its end.
    Receive(ItemMixChant::kId, 0, uint64_t(1), uint32_t(3));
    Receive(ItemMixCancel::kId, 0, uint64_t(1));
    Receive(ItemMixOver::kId, 0, uint64_t(1), uint32_t(44));
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices),
              (std::vector<uint32_t>{INLMSG_MAKEITEM_CONFIRMBIND, INLMSG_MAKEITEM_CANCELRESPONSE,
                                     INLMSG_MAKEITEM_CHANTSTART, INLMSG_MAKEITEM_RESULT, INLMSG_MAKEMATERIAL_START,
                                     INLMSG_MAKEMATERIAL_CHANT_END, INLMSG_MAKEMATERIAL_CANCEL,
                                     INLMSG_MAKEMATERIAL_OVER}));
    EXPECT_EQ(notices[7].Payload().U32(), 44u);
}

// ---- scene items ---------------------------------------------------------------------------------

TEST_F(ItemCraftSpecTest, SceneItemsLiveInTheObjectManager)
{
    // The upper half is filled, so an id cut down to 32 bits would fail the payload check at the
    // end.
    constexpr uint64_t kId = 0x4F00000000000007ull;
    int32_t count = 0;
    int32_t value = 0;
    // The classes must be registered before the first item appears, because its entry is expected
    // to hold an engine object.
    ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
    m_Engine.RegisterObjectClasses(classes, count);
    m_Tables.DroppedItem(5001, 300);
    ItemEntry item{};
    item.nTemplateId = 5001;
    // Copies the four letters without a terminator; the zeroed entry supplies the rest.
    std::memcpy(item.szGuid, "DROP", 4);
    Receive(WorldItemAppearedMessage::kId, 0, kId, item, std::vector<uint32_t>{});
    const SceneItemEntry* entry = g_pServerObjectMgr->FindSceneItemEntry(kId);
    ASSERT_NE(entry, nullptr);
    // Kept for the second appearance under the same id, which must update the data, here the stack
    // count, without making another entry or object.
    CGameObjectBase* object = entry->pObject;
    item.nStackCount = 3;
    Receive(WorldItemAppearedMessage::kId, 0, kId, item, std::vector<uint32_t>{1, 2});
    ASSERT_EQ(g_pServerObjectMgr->FindSceneItemEntry(kId), entry);
    EXPECT_EQ(entry->pObject, object) << "one object";
    EXPECT_EQ(g_pServerObjectMgr->GetSceneItemData(kId)->nStackCount, 3u);
    ClearNotices();

    Receive(ItemDisappearedMessage::kId, 0, uint8_t(0), uint64_t(kId + 1), uint64_t(0));
    EXPECT_TRUE(Notices().empty()) << "never seen";
    Receive(ItemDisappearedMessage::kId, 0, uint8_t(0), kId, uint64_t(0));
    EXPECT_EQ(g_pServerObjectMgr->FindSceneItemEntry(kId), nullptr);
    const std::vector<uint32_t> events = EventsOf(TakeNotices());
    ASSERT_FALSE(events.empty());
    // Only the first event is fixed; others may follow it.
    EXPECT_EQ(events[0], uint32_t(INLMSG_NOTIFY_ASS_REMOV_WORLDEITEM));

    // The pick-up request and its operation send the same bytes.
    EXPECT_EQ(Request(INLMSG_ITEM_WORLDITEMACTION, [&](IMessageWriter& w) { w.WriteBits64(kId, 64); }), 1);
    EXPECT_EQ(g_pSceneItemSpec->RequestItemAction(kId), 1);
    const Bytes expected = Builder().u8(1).u64(kId);
    EXPECT_EQ(TakePayloads(), (Payloads{{52, expected}, {52, expected}}));
    // Undoes the registration made at the start of this test.
    m_Engine.ReleaseObjectClasses();
}

} // namespace
