// The player view spec: the observation request, the two answers and what
// a reset keeps.
#include "FightSpecTestSupport.h"

#include "CharMiscMessages.h"
#include "GuiModelSlots.h"
#include "KyvEngine.h"
#include "PlayerViewSpec.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

#include <bit>
#include <cstring>
#include <string>

// The definition has C linkage, so this declaration must repeat it for the call below to link.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

using PlayerViewTest = FightSpecTest;

// The template id is what FindViewedItem matches on; the remaining members keep their defaults.
ItemEntry Item(uint32_t key)
{
    ItemEntry item;
    item.nTemplateId = key;
    return item;
}

TEST_F(PlayerViewTest, ListsStoredAndThePreviewNeedsTheSameCharacter)
{
    // Both messages name character 77, yet no preview notice is expected in this test, because it
    // registers no object classes from which a model could be made.
    ObserverCharInfoEntry info;
    info.nObjectId = 77;
    Receive(ObserverCharInfoPacket::kId, 0, uint64_t(0), info);
    EXPECT_TRUE(Notices().empty()) << "stored silently";
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharInfo().nObjectId, 77u);

    // Key 5 appears twice so that the lookup below can show which of two equal entries it returns.
    const std::vector<ItemEntry> equipment = {Item(5), Item(6), Item(5)};
    const std::vector<PartnerInfoEntry> partners(2);
    Receive(ObserverResponseMessage::kId, 0, uint64_t(0), uint8_t(0), equipment, uint8_t(0),
            std::vector<TrumpInfoEntry>(1), std::vector<ItemEntry>{Item(9)}, uint64_t(77), partners,
            std::vector<ItemEntry>{Item(10), Item(11)});
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_OBSERVER_RESPONSE});
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharId(), 77u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedEquipment().size(), 3u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedTrumps().size(), 1u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedTrumpItems().size(), 1u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedPartners().size(), 2u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedPartnerItems().size(), 2u);
    // Comparing addresses proves that the lookup returns the stored element itself and not a copy,
    // so the pointer is good only while that list is unchanged.
    EXPECT_EQ(g_pPlayerViewSpec->FindViewedItem(5), &g_pPlayerViewSpec->GetViewedEquipment()[0]) << "the first";
    EXPECT_EQ(g_pPlayerViewSpec->FindViewedItem(7), nullptr);

    // A reset keeps the partners and the record.
    g_pPlayerViewSpec->Reset();
    EXPECT_TRUE(g_pPlayerViewSpec->GetViewedEquipment().empty());
    EXPECT_TRUE(g_pPlayerViewSpec->GetViewedTrumps().empty());
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharId(), 0u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedPartners().size(), 2u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharInfo().nObjectId, 77u);
}

// With the module's object classes the preview model is made: the record of
// the same character, copied field by field into a character record, dresses
// the GUI player of model slot 4, and 493 with the model goes before 607.
TEST_F(PlayerViewTest, TheSameCharactersRecordMakesThePreviewModel)
{
    int32_t count = 0, value = 0;
    // The setup call returns the class table and writes its length to count. Registration has to
    // come before the observer response, since that message is what creates the model.
    ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
    m_Engine.RegisterObjectClasses(classes, count);
    // The destructor runs on every exit, including the early return of a failed ASSERT. It
    // releases the slot first, because the model in it is an instance of the classes released
    // next.
    struct Release {
        CKyvEngine& engine;
        ~Release()
        {
            GetGuiModelSlots()->ReleaseSlot(4);
            engine.ReleaseObjectClasses();
        }
    } release{m_Engine};

    ObserverCharInfoEntry info;
    info.nObjectId = 77;
    info.nValue = 0xA0A0A0A0;
    // The field is filled to its last byte with no terminator, so the copy has to cut the text and
    // add the zero itself.
    std::memset(info.szText1, 'N', sizeof(info.szText1)); // 36 bytes: 35 are taken
    std::strcpy(info.szText2, "Guild");
    // Each word gets a value of its own, so a field copied to the wrong offset shows up as a
    // mismatch in the table below.
    for (size_t i = 0; i < info.dwValues1.size(); ++i)
        info.dwValues1[i] = 1000 + uint32_t(i);
    std::memset(info.szText3, 'T', sizeof(info.szText3)); // 64 bytes: 63 are taken
    for (size_t i = 0; i < info.dwValues2.size(); ++i)
        info.dwValues2[i] = 2000 + uint32_t(i);
    // The local block and the copy both rely on this size. Its bytes run from 1 to 120, so none is
    // zero and a byte left uncopied can't pass for a copied one.
    static_assert(sizeof(info.stBlockC) == 120);
    uint8_t block[120];
    for (size_t i = 0; i < sizeof(block); ++i)
        block[i] = uint8_t(i + 1);
    std::memcpy(&info.stBlockC, block, sizeof(block));
    // The record must arrive before the response: the record is stored silently, and the response
    // then compares its character id with the stored one and builds the model.
    Receive(ObserverCharInfoPacket::kId, 0, uint64_t(0), info);
    Receive(ObserverResponseMessage::kId, 0, uint64_t(0), uint8_t(0), std::vector<ItemEntry>{}, uint8_t(0),
            std::vector<TrumpInfoEntry>{}, std::vector<ItemEntry>{}, uint64_t(77), std::vector<PartnerInfoEntry>{},
            std::vector<ItemEntry>{});

    const uint64_t modelId = GetGuiModelId(4);
    CGameObjectBase* model = g_pServerObjectMgr->FindGuiPlayer(modelId);
    ASSERT_NE(model, nullptr);
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_S2C_GUI_PLAYERVIEW, INLMSG_OBSERVER_RESPONSE}));
    EXPECT_EQ(notices[0].nFlags, 0u);
    auto payload = notices[0].Payload();
    // The notice carries the engine's object id of the model, which is not the same thing as the
    // GUI model id used for the lookups.
    EXPECT_EQ(payload.U32(), m_Engine.GetObjectId(model->GetHandle()));
    EXPECT_TRUE(payload.AtEnd());

    const CHAR_DATA* data = g_pServerObjectMgr->GetGuiPlayerCharData(modelId);
    ASSERT_NE(data, nullptr);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    // Offsets here are in bytes, while GetWordAt counts 32-bit words.
    auto word = [bytes](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    auto text = [bytes](size_t at, size_t size) { return std::string(reinterpret_cast<const char*>(bytes + at), size); };
    // The source order is not the target order. For example, dwValues1[5] (1005) lands at byte
    // 1180 and dwValues1[6] (1006) before it at 1176, while dwValues2[1] goes to 136 and
    // dwValues2[2] back to 84.
    const struct {
        size_t at;
        uint32_t expected;
    } words[] = {
        {0, 77},      {104, 0xA0A0A0A0}, {708, 1000},  {1132, 1001}, {1136, 1002}, {1140, 1003}, {1144, 1004},
        {1180, 1005}, {1176, 1006},      {1164, 1007}, {1160, 1008}, {1172, 1009}, {1168, 1010}, {80, 2000},
        {136, 2001},  {84, 2002},
    };
    for (const auto& w : words)
        EXPECT_EQ(word(w.at), w.expected) << "byte " << w.at;
    EXPECT_EQ(text(216, 36), std::string(35, 'N') + '\0');
    EXPECT_EQ(text(252, 36), std::string("Guild") + std::string(31, '\0'));
    EXPECT_EQ(text(16, 64), std::string(63, 'T') + '\0');
    // The block fills bytes 992 to 1111, so the check of byte 1112 below looks at the first word
    // behind it and would catch a copy that runs too far.
    EXPECT_EQ(std::memcmp(bytes + 992, block, sizeof(block)), 0);
    EXPECT_EQ(word(4), 0u) << "the rest of the record stays clear";
    EXPECT_EQ(word(1112), 0u);

    // A second observation of the same character dresses the same model.
    ClearNotices();
    // One changed value is enough to show that the existing model's record is rewritten: byte 708
    // is word 177, which goes from 1000 to 1111.
    info.dwValues1[0] = 1111;
    Receive(ObserverCharInfoPacket::kId, 0, uint64_t(0), info);
    Receive(ObserverResponseMessage::kId, 0, uint64_t(0), uint8_t(0), std::vector<ItemEntry>{}, uint8_t(0),
            std::vector<TrumpInfoEntry>{}, std::vector<ItemEntry>{}, uint64_t(77), std::vector<PartnerInfoEntry>{},
            std::vector<ItemEntry>{});
    EXPECT_EQ(g_pServerObjectMgr->FindGuiPlayer(modelId), model);
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_S2C_GUI_PLAYERVIEW, INLMSG_OBSERVER_RESPONSE}));
    EXPECT_EQ(g_pServerObjectMgr->GetGuiPlayerCharData(modelId)->GetWordAt(708 / 4), 1111u);

    // Another character's 607 makes no model and raises 607 alone.
    ClearNotices();
    // The stored record is still that of 77, so a response for 78 finds no matching record to
    // dress a model with.
    Receive(ObserverResponseMessage::kId, 0, uint64_t(0), uint8_t(0), std::vector<ItemEntry>{}, uint8_t(0),
            std::vector<TrumpInfoEntry>{}, std::vector<ItemEntry>{}, uint64_t(78), std::vector<PartnerInfoEntry>{},
            std::vector<ItemEntry>{});
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_OBSERVER_RESPONSE});
}

// The observed character's value words as the server sends them, every
// one its own, read back through their names.
TEST_F(PlayerViewTest, ObservedValuesReadEveryFieldByName)
{
    ObserverCharInfoEntry info;
    info.nObjectId = 77;
    const float rates[6] = {0.01f, 0.02f, 0.03f, 0.05f, 0.04f, 0.06f};
    // Word 0 is the total attack, 1 and 2 the physical and 3 and 4 the magic attack. The six zeros
    // at 5 to 10 are filled with the rates just below, and 11 to 16 hold the points.
    info.dwValues1 = {900, 11, 12, 21, 22, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60};
    // The rates travel as float bits in 32-bit words. Bit casts in both directions lose nothing,
    // which is why the exact comparisons further down hold.
    for (size_t i = 0; i < 6; ++i)
        info.dwValues1[5 + i] = std::bit_cast<uint32_t>(rates[i]);
    info.dwValues2 = {3, 45, 2, 7001, 7002};
    // Four integer defences are followed by the attack speed, again as float bits.
    info.dwValues3 = {301, 302, 303, 304, std::bit_cast<uint32_t>(1.25f)};
    Receive(ObserverCharInfoPacket::kId, 0, uint64_t(0), info);
    const ObserverCharInfoEntry& kept = g_pPlayerViewSpec->GetViewedCharInfo();

    const ObservedCombatValues combat = ObservedCombatValues::From(kept);
    EXPECT_EQ(combat.nTotalAttack, 900);
    EXPECT_EQ(combat.nPhyAttack[0], 11);
    EXPECT_EQ(combat.nPhyAttack[1], 12);
    EXPECT_EQ(combat.nMagicAttack[0], 21);
    EXPECT_EQ(combat.nMagicAttack[1], 22);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(combat.fBaseRates[i], rates[i]) << i;
        EXPECT_EQ(combat.nPoints[i], int32_t(10 * (i + 1))) << i;
    }
    const ObservedCharValues character = ObservedCharValues::From(kept);
    EXPECT_EQ(character.nRace, 3);
    EXPECT_EQ(character.nLevel, 45);
    EXPECT_EQ(character.nSex, 2);
    EXPECT_EQ(character.nGameVipTitleId, 7001u);
    EXPECT_EQ(character.nPlatformVipTitleId, 7002u);
    const ObservedDefenceValues defence = ObservedDefenceValues::From(kept);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(defence.nDefences[i], int32_t(301 + i)) << i;
    EXPECT_EQ(defence.fAttackSpeed, 1.25f);
}

TEST_F(PlayerViewTest, RequestSendsTheNameWithinItsBuffer)
{
    // The 100 characters are cut to 63, and the payload starts with that length as 16 bits, low
    // byte first: 63, 0, then 63 times 'N'.
    const std::string longName(100, 'N');
    EXPECT_EQ(Request(INLMSG_OBSERVER_REQUEST, [&](IMessageWriter& w) { w.WriteString(longName.c_str()); }), 1);
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, ObserverRequestMessage::kId);
    std::vector<uint8_t> expected = {63, 0};
    expected.insert(expected.end(), 63, 'N');
    EXPECT_EQ(sent[0].second, expected);
    m_pDispatcher->DisconnectGame();
    // Anything queued up to the disconnect is taken out first, so that the final check sees just
    // what the request itself sends. The request still yields 1 when nothing goes out.
    TakePayloads();
    EXPECT_EQ(Request(INLMSG_OBSERVER_REQUEST, [&](IMessageWriter& w) { w.WriteString("x"); }), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

} // namespace
