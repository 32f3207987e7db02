// The requests every window shares, field by field: society actions (with
// the question before a friend is removed), trade invitations within reach,
// shortcut moves, character operations and noble privileges; the noble
// rule; the interface effects' places.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <memory>

#include <DataRecords.h>

#include "ClientObjectRegistry.h"
#include "GameActions.h"
#include "HUDWindow.h"
#include "SocialitySpec.h"

namespace {

using logintest::CFields;
using worldtest::Request;
using worldtest::WorldWindowTest;

// A sociality spec with a single friend, whose name the test sets. Its answer decides whether
// SendSocietyAction asks before it sends a removal.
class CFriends final : public CSocialitySpec {
public:
    std::string m_Friend;
    bool HasRelationByName(std::string_view name, uint32_t mask) override
    {
        // Both the 0x2 bit of the mask and the name have to match, so a lookup with mask 0x1 finds
        // nobody, whatever the name.
        return (mask & 0x2) && name == m_Friend;
    }
};

class GameActionsTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own");
        // The global points into this fixture object, so TearDown has to clear it before m_Friends
        // goes away.
        g_pSocialitySpec = &m_Friends;
    }
    void TearDown() override
    {
        g_pSocialitySpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // The texts of a request, after the two leading words.
    static std::vector<std::string> Texts(const CRecordedMessage& message, size_t count, CFields& read)
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < count; ++i) {
            std::string text;
            // Takes eight bits at a time up to and including the zero byte, so the next read
            // starts right behind the text. Texts are not padded to whole words: "Own" and
            // "Target" take 11 bytes together and a number follows at once. The caller must have
            // read the two leading words first.
            for (char c; (c = char(read.Bits(8))) != 0;)
                text += c;
            texts.push_back(text);
        }
        (void)message;
        return texts;
    }
    CFriends m_Friends;
};

TEST_F(GameActionsTest, ASocietyActionCarriesBothNamesTheValuesAndTheText)
{
    SendSocietyAction(6, "Target", 42, "why");
    // This 6 belongs to the message, whose first word is also 6. It is not the action 6 passed to
    // SendSocietyAction, which is read back further down, behind the names.
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
    EXPECT_EQ(Texts(sent[0], 2, read), (std::vector<std::string>{"Own", "Target"}));
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), 42u);
    EXPECT_EQ(Texts(sent[0], 1, read), (std::vector<std::string>{"why"}));
    // Nothing may follow the last text, so an extra field at the end of the request shows up here
    // even when the fields before it still read right.
    EXPECT_EQ(read.Remaining(), 0u);

    // Without the misc spec nothing goes.
    ClearSent();
    g_pMiscSpec = nullptr;
    SendSocietyAction(6, "Target", 0, "");
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 6).empty());
}

// Actions 258 and 259 raise a box when the name is a friend's. For Pal, answer 4 leaves one box
// and no request, answer 2 one box and one request. For Other, or with action 6, the request goes
// without a box.
TEST_F(GameActionsTest, RemovingAFriendAsksFirst)
{
    m_Friends.m_Friend = "Pal";
    const struct {
        const char* what;
        int32_t action;
        const char* name;
        int32_t button; // 0: no box expected
        size_t sent;
    } cases[] = {
        {"258, friend, NO", 258, "Pal", 4, 0},  {"258, friend, YES", 258, "Pal", 2, 1},
        {"259, friend, NO", 259, "Pal", 4, 0},  {"258, no friend", 258, "Other", 0, 1},
        {"6, friend", 6, "Pal", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        m_Boxes.clear();
        // The answer is set up before the call because the outcome is checked as soon as
        // SendSocietyAction returns.
        if (c.button)
            AnswerBox(c.button);
        SendSocietyAction(c.action, c.name, 0, "");
        EXPECT_EQ(m_Boxes.size(), c.button ? 1u : 0u);
        // The count check above does not stop the test when it fails, so an empty m_Boxes is ruled
        // out before its first entry is read.
        if (c.button && !m_Boxes.empty()) {
            EXPECT_NE(m_Boxes[0].find(u"Pal"), std::u16string::npos);
        }
        EXPECT_EQ(Sent(EMessageRoute::ToServer, 6).size(), c.sent);
    }
}

TEST_F(GameActionsTest, ATradeInvitationNeedsThePlayerWithinReach)
{
    // Has to exist before the object-add message comes in, since that message is what enters the
    // id and the object.
    CClientObjectRegistry registry;
    HOBJECT self = m_pBed->Engine().CreateTestObject("self");
    HOBJECT other = m_pBed->Engine().CreateTestObject("other");
    m_pBed->Engine().SetClientObject(self);
    const LTVector origin(100, 0, 100);
    m_pBed->Engine().GetClient()->SetObjectPos(self, &origin);
    Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
        w.WriteBits64(0x1234567890ull, 64);
        w.WriteObject(other);
        w.WriteBits(1, 32);
    });
    ASSERT_EQ(registry.GetObject(0x1234567890ull), other);

    const struct {
        float distance;
        bool sent;
    } cases[] = {{0.0f, true}, {1000.0f, true}, {1000.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Shares of 0.6 and 0.8 along x and z form a 3-4-5 triangle, so the straight distance
        // equals c.distance. For 1000 the other object stands at (700, 0, 900), still within
        // reach; 1000.5 is just past it.
        const LTVector at(origin.x + c.distance * 0.6f, origin.y, origin.z + c.distance * 0.8f);
        m_pBed->Engine().GetClient()->SetObjectPos(other, &at);
        ClearSent();
        SendTradeInvite(0x1234567890ull);
        const std::vector<Request> sent = Requests();
        if (c.sent) {
            // The target is selected first and the trade asked for second. The id travels in the
            // selection alone, low word first: 0x1234567890 goes as 0x34567890 and 0x12.
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[0].words,
                      (std::vector<uint32_t>{6, INLMSG_C2D_REQUEST_SELECTTARGET, 0x34567890u, 0x12u}));
            EXPECT_EQ(sent[1].words, (std::vector<uint32_t>{6, INLMSG_C2D_REQUEST_TRADE}));
            EXPECT_EQ(Prompts(), 0u);
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(Prompts(), 1u);
        }
    }
    // An unknown object is out of reach; id 0 is nothing at all.
    ClearSent();
    SendTradeInvite(99);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Prompts(), 1u);
    // Clearing also sets the prompt count back: the call for 99 has just left one prompt, and the
    // call for 0 must show none.
    ClearSent();
    SendTradeInvite(0);
    EXPECT_EQ(Prompts(), 0u);
    m_pBed->Engine().SetClientObject(nullptr);
}

TEST_F(GameActionsTest, ShortcutCharacterAndPrivilegeRequests)
{
    SendShortcutSet(2, 14, 7, 3);
    SendCharOpRequest(-1, 5, 9);
    SendNoblePrivilegeUse(6);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, 2, 14, 7, 3}));
    EXPECT_EQ(sent[1].words, (std::vector<uint32_t>{6, INLMSG_CHAR_OP_REQ, 0xFFFFFFFFu, 5, 9}));
    EXPECT_EQ(sent[2].words, (std::vector<uint32_t>{6, INLMSG_NOBLE_PRIVILEGE_USE, 6}));
    for (const Request& r : sent)
        EXPECT_EQ(r.restBits, 0u);
}

class CNobleData final : public CDataTemplate {
public:
    std::map<uint32_t, NobleTemplate> m_Levels;
    const NobleTemplate* GetNobleTemplate(uint32_t level) const override
    {
        auto it = m_Levels.find(level);
        return it == m_Levels.end() ? nullptr : &it->second;
    }
};

// CheckNobleRequirement answers 0 when the privilege may be used, 1 when the noble level does not
// give it, and 2 when it does but the character level is below the parameter.
TEST_F(GameActionsTest, TheNobleRuleOfPrivileges)
{
    CNobleData data;
    NobleTemplate one{};
    one.nPrvlgInhrtType1 = 2; // inherited by the levels above
    one.nPrvlgType1 = 6;
    one.nParam1 = 50;
    one.nPrvlgInhrtType2 = 1; // this level only
    one.nPrvlgType2 = 3;
    data.m_Levels[1] = one;
    NobleTemplate two{};
    two.nPrvlgInhrtType1 = 1;
    two.nPrvlgType1 = 7;
    two.nParam1 = 10;
    data.m_Levels[2] = two;
    g_pDataTemplate = &data;
    // Type 6 sits on level 1 with parameter 50 and is inherited. A noble of level 2 with character
    // level 40 therefore finds it one level down and gets 2, because 40 is below 50. Type 3 is
    // marked for its own level, so the same noble gets 1 for it.
    const struct {
        int32_t type, noble, level, expected;
    } cases[] = {
        {6, 1, 49, 2}, // the character level is below the parameter
        {6, 1, 50, 0}, {6, 2, 40, 2}, {6, 0, 99, 1}, // no noble level
        {3, 1, 1, 0},  // another type needs no character level
        {3, 2, 1, 1},  // level-only privilege of a lower level
        {7, 2, 10, 0}, {7, 2, 9, 2},  {9, 2, 99, 1}, // a type found on no level
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNobleRequirement(c.type, c.noble, c.level), c.expected)
            << c.type << " " << c.noble << " " << c.level;
}

TEST_F(GameActionsTest, InterfaceEffectsTakeTheirPresetPlaces)
{
    uint32_t width = 0, height = 0;
    ILTClient* client = m_pBed->Engine().GetClient();
    client->GetSurfaceDims(client->GetScreenSurface(), &width, &height);
    EXPECT_EQ(PlayInterfaceFX(nullptr, 1, 9.0f), nullptr);
    PlayInterfaceFX("up", 1, 9.0f);
    PlayInterfaceFX("left", 0, 600.0f);
    PlayInterfaceFX("else", 3, 5.0f);
    ASSERT_EQ(m_Effects.m_Interface.size(), 3u);
    EXPECT_EQ(m_Effects.m_Interface[0].strName, "up");
    // The halving is done on whole numbers before the conversion to float, so an odd width loses
    // its half pixel here as well.
    EXPECT_EQ(m_Effects.m_Interface[0].Position.x, float(width / 2));
    EXPECT_EQ(m_Effects.m_Interface[0].Position.y, 150.0f);
    EXPECT_EQ(m_Effects.m_Interface[0].Position.z, 9.0f);
    EXPECT_EQ(m_Effects.m_Interface[1].Position.x, float(width / 4));
    EXPECT_EQ(m_Effects.m_Interface[1].Position.y, 250.0f);
    EXPECT_EQ(m_Effects.m_Interface[1].Position.z, 600.0f);
    EXPECT_EQ(m_Effects.m_Interface[2].Position.x, 0.0f);
    EXPECT_EQ(m_Effects.m_Interface[2].Position.z, 5.0f);
}

TEST_F(GameActionsTest, IdListsAndTheGangPost)
{
    const int32_t list[] = {4, 8};
    // An id equal to the second argument counts as found without any list, which is why a null
    // list with count 0 still gives true.
    EXPECT_TRUE(IsIdInList(3, 3, nullptr, 0));
    EXPECT_TRUE(IsIdInList(8, 3, list, 2));
    // The 8 is in the array but behind the first entry, and the count of 1 ends the search before
    // it.
    EXPECT_FALSE(IsIdInList(8, 3, list, 1));
    for (uint32_t post : {0u, 1u, 6u, 7u}) {
        // The post lies at byte 132 of the player record, which is word 33. Posts 1 to 6 count as
        // being in a gang; 0 and 7 are just outside.
        m_Objects.m_Player.SetWordAt(132 / 4, post);
        EXPECT_EQ(IsInGang(), post >= 1 && post <= 6) << post;
    }
    m_Objects.m_bHasPlayer = false;
    EXPECT_FALSE(IsInGang());
}

// With all slots used and counters 3, 1, 1 the lowest value is 1, the last slot holding it (index
// 2) is taken, and the counters become 4, 2, 2. A counter of 0 is neither picked nor raised. When
// a slot is free, no counter changes.
TEST_F(GameActionsTest, AFreeSlotIsTheFirstUnusedElseTheLeastUsed)
{
    const struct {
        const char* what;
        std::vector<int> used; // 1 in use, 0 free
        std::vector<uint32_t> counters;
        int picked; // -1: none
        std::vector<uint32_t> after;
    } cases[] = {
        {"the first free one", {1, 0, 0}, {3, 1, 1}, 1, {3, 1, 1}},
        {"all used: the last of the least used", {1, 1, 1}, {3, 1, 1}, 2, {4, 2, 2}},
        {"all used, counters 0 skipped", {1, 1, 1}, {0, 5, 0}, 1, {0, 6, 0}},
        {"all used, every counter 0", {1, 1}, {0, 0}, -1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Owns the windows while slots holds plain pointers to them, as PickFreeSlot takes an
        // array of pointers.
        std::vector<std::unique_ptr<CHUDWindow>> owned;
        std::vector<CHUDWindow*> slots;
        for (size_t i = 0; i < c.used.size(); ++i) {
            owned.push_back(std::make_unique<CHUDWindow>(kHUDTypeLabel, nullptr, int32_t(i), HUD_RECT()));
            owned.back()->GetProperties().SetBool("SLOT_IN_USED", uint8_t(c.used[i]));
            owned.back()->SetWindowData(c.counters[i]);
            slots.push_back(owned.back().get());
        }
        CHUDWindow* picked = PickFreeSlot(slots.data(), int32_t(slots.size()));
        EXPECT_EQ(picked, c.picked < 0 ? nullptr : slots[size_t(c.picked)]);
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i]->GetWindowData(), c.after[i]) << i;
    }
    EXPECT_EQ(PickFreeSlot(nullptr, 3), nullptr);
    CHUDWindow* none[1] = {nullptr};
    EXPECT_EQ(PickFreeSlot(none, 0), nullptr);
}

TEST_F(GameActionsTest, PanelsAndItemTemplates)
{
    CHUDWindow panel(kHUDTypePanel, nullptr, 1, HUD_RECT());
    CHUDWindow label(kHUDTypeLabel, nullptr, 2, HUD_RECT());
    // A panel counts as visible from its construction on; no Show(true) is needed first.
    EXPECT_TRUE(IsVisiblePanel(&panel));
    EXPECT_FALSE(IsVisiblePanel(&label));
    panel.Show(false);
    EXPECT_FALSE(IsVisiblePanel(&panel));
    EXPECT_FALSE(IsVisiblePanel(nullptr));
    EXPECT_EQ(GetItemName(nullptr), nullptr);
    EXPECT_EQ(GetItemJudgeFee(999999), 0);
}

} // namespace
