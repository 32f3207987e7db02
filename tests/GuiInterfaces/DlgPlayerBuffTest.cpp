// The buff bar on its layout: the rows a buff goes to, the free-slot pick
// and the console line of a full row, the countdowns, the cancel and clear
// requests, and the gathering buttons with the spell cast behind them.
#include "WorldWindowTestSupport.h"
#include "GuideTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "BuffSpec.h"
#include "DlgPlayerBuff.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDSlot.h"
#include "HUDTimerLabel.h"
#include "SlotObject.h"
#include "SpellSpec.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

// This id is both the own character's and the one a buff event must carry for the bar to react;
// kPlayer + 1 serves as somebody else.
constexpr uint32_t kPlayer = 7;

// Template tables held in memory, where an unknown id yields nullptr just as a buff without a
// template needs. Map nodes do not move, so a returned pointer stays valid while more ids are
// added; adding the same id again overwrites the record it points to.
class CBuffData final : public CDataTemplate {
public:
    std::map<uint32_t, BuffTemplate> m_Buffs;
    std::map<uint32_t, SpellTemplate> m_Spells;
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override
    {
        auto it = m_Buffs.find(id);
        return it == m_Buffs.end() ? nullptr : &it->second;
    }
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    // kind: 0 buff, 1 debuff, 2 permanent; icon 0 shows nothing.
    void AddBuff(uint32_t id, int kind, uint32_t icon = 5, int32_t range = 0)
    {
        BuffTemplate buff;
        // The zeroing has to come before the assignments, so that each field not named below reads
        // as 0.
        std::memset(static_cast<void*>(&buff), 0, sizeof(buff));
        buff.nBuffId = id;
        buff.iBuffType = kind == 1 ? 1 : 0;
        // A permanent buff keeps type 0 like an ordinary one and differs by its persist time of -1
        // and its isCanceled of 1.
        buff.iPersistTime = kind == 2 ? -1 : 60000;
        buff.isCanceled = kind == 2 ? 1 : 0;
        buff.nIconPath = icon;
        buff.iEffectRange = range;
        buff.iModelId = -1;
        m_Buffs[id] = buff;
    }
    // The node id ties a spell to its record in CSpellBook::m_Nodes. The tests pass effect 14 for
    // a passive spell and category 7 for a talisman spell; the defaults of 0 give neither.
    void AddSpell(uint32_t id, int32_t node, int32_t effect = 0, int32_t category = 0)
    {
        SpellTemplate spell;
        std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
        spell.nSpellId = id;
        spell.iNodeId = node;
        spell.iEffectTypeA = effect;
        spell.iSpellCategory = category;
        m_Spells[id] = spell;
    }
};

// The bar gets the address of m_List itself, not a copy. Editing the list therefore changes
// nothing on screen until a test sends a buff event.
class CPlayerBuffs final : public CBuffSpec {
public:
    BuffList m_List;
    const BuffList* GetPlayerBuffs() override { return &m_List; }
    void Add(uint32_t id, int32_t remainingMs = 90000)
    {
        BUFF_ENTRY entry;
        entry.byOperation = 1;
        entry.nBuffId = id;
        entry.nRemainTime = remainingMs;
        m_List.emplace_back(entry);
    }
};

// The two maps are independent: m_Learned answers whether a spell may be cast and m_Nodes whether
// a node is in the book. A test can fill one and leave the other empty to see which of them a
// result depends on.
class CSpellBook final : public CSpellSpec {
public:
    std::map<uint32_t, uint32_t> m_Learned; // spell -> cool-down left (ms)
    std::map<uint32_t, SpellBookRecord> m_Nodes;
    int32_t IsSpellLearned(uint32_t spellId) override { return m_Learned.count(spellId) ? 1 : 0; }
    // An unlearned spell reports 0, the same as a learned one that is ready, so only
    // IsSpellLearned tells the two apart.
    uint32_t GetCooldownRemaining(uint32_t spellId) override
    {
        auto it = m_Learned.find(spellId);
        return it == m_Learned.end() ? 0 : it->second;
    }
    const SpellBookRecord* FindSpellByNode(uint32_t nodeId) override
    {
        auto it = m_Nodes.find(nodeId);
        return it == m_Nodes.end() ? nullptr : &it->second;
    }
};

class DlgPlayerBuffTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgChar_Buff.xml", logintest::ReadSourceFile("DlgChar_Buff.xml"));
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(kPlayer, "Own");
        // The window is loaded with these tables already in place. They are members of the
        // fixture, so the pointers are good only as long as the running test.
        g_pDataTemplate = &m_Templates;
        g_pBuffSpec = &m_Buffs;
        g_pSpellSpec = &m_Spells;
        m_pBar = LoadWorld<DlgPlayerBuff>("DlgChar_Buff.xml");
        ASSERT_NE(m_pBar, nullptr);
        ASSERT_EQ(g_pDlgPlayerBuff, m_pBar);
        // Lines written while loading are dropped, so a later ConsoleHas cannot match them.
        m_pBed->Engine().ClearConsoleLines();
    }
    void TearDown() override
    {
        // These point at members that die with the fixture, so they are cleared while the members
        // still exist.
        g_pBuffSpec = nullptr;
        g_pSpellSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // The body is the object id alone, written as 64 bits; the buff events are ignored when it is
    // shorter.
    void NotifyBuffs(uint64_t objectId, uint32_t eventId = INLMSG_CHAR_BUFFS)
    {
        Notify(eventId, [objectId](IMessageWriter& w) { w.WriteBits64(objectId, 64); });
    }
    // The buff ids the row shows, slot by slot (0 for an empty slot).
    std::vector<uint32_t> Row(int32_t row) const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < DlgPlayerBuff::kSlotsPerRow; ++i) {
            CHUDSlot* slot = m_pBar->GetSlot(row, i);
            // The cast gives null for an empty slot as well as for an object of another type, and
            // a hidden slot also counts as 0 even if it still holds a buff.
            const auto* object = dynamic_cast<const CBuffSlotObject*>(slot->GetObject());
            ids.push_back(object && slot->IsVisible() ? object->m_BuffId : 0);
        }
        // Only trailing zeros go, so a row can be compared as {1, 5} without its empty tail, while
        // a gap between two buffs would still show as a 0.
        while (!ids.empty() && ids.back() == 0)
            ids.pop_back();
        return ids;
    }
    std::vector<bool> ShownButtons() const
    {
        std::vector<bool> shown;
        for (int32_t i = 0; i < DlgPlayerBuff::kGatherButtons; ++i)
            shown.push_back(m_pBar->GetGatherButtonControl(i)->IsVisible());
        return shown;
    }

    CBuffData m_Templates;
    CPlayerBuffs m_Buffs;
    CSpellBook m_Spells;
    DlgPlayerBuff* m_pBar = nullptr;
};

TEST_F(DlgPlayerBuffTest, EveryControlIsBound)
{
    for (const char* control : {"DlgChar_Buff_Buff_0", "DlgChar_Buff_LblDeBuff_11", "DlgChar_Buff_NABuff_5",
                                "DlgChar_Buff_BtnSilver"}) {
        SCOPED_TRACE(control);
        // Each pass overwrites the same broken layout with one other control missing, so the
        // failure can only come from that control.
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChar_Buff.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgPlayerBuff>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed "));
    }
}

TEST_F(DlgPlayerBuffTest, BuffsGoToTheirRowsInListOrder)
{
    m_Templates.AddBuff(1, 0);
    m_Templates.AddBuff(2, 1);
    m_Templates.AddBuff(3, 2);
    m_Templates.AddBuff(4, 0, 0); // no icon
    m_Templates.AddBuff(5, 0);
    // Buffs 4 and 99 are skipped without using up a slot, which is why buff 5 lands right behind
    // buff 1.
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 99u}) // 99 has no template
        m_Buffs.Add(id);
    NotifyBuffs(kPlayer);
    EXPECT_EQ(Row(DlgPlayerBuff::kRowBuff), (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ(Row(DlgPlayerBuff::kRowDebuff), (std::vector<uint32_t>{2}));
    EXPECT_EQ(Row(DlgPlayerBuff::kRowPermanent), (std::vector<uint32_t>{3}));
    // Timed buffs count down, the permanent one does not.
    EXPECT_TRUE(m_pBar->GetCountdown(DlgPlayerBuff::kRowBuff, 0)->IsVisible());
    EXPECT_TRUE(m_pBar->GetCountdown(DlgPlayerBuff::kRowDebuff, 0)->IsVisible());
    EXPECT_FALSE(m_pBar->GetCountdown(DlgPlayerBuff::kRowPermanent, 0)->IsVisible());
    // Only two buffs reached this row, so slot 2 is empty and its countdown must be hidden.
    EXPECT_FALSE(m_pBar->GetCountdown(DlgPlayerBuff::kRowBuff, 2)->IsVisible());
    // The slot object belongs to the player; the slot is not draggable.
    const auto* first = static_cast<const CBuffSlotObject*>(m_pBar->GetSlot(0, 0)->GetObject());
    EXPECT_EQ(first->m_ObjectId, uint64_t(kPlayer));
    EXPECT_FALSE(m_pBar->GetSlot(0, 0)->IsActive());
    // FindBuffSlot looks in the buff's own row.
    EXPECT_EQ(m_pBar->FindBuffSlot(&m_Buffs.m_List[1]), m_pBar->GetSlot(DlgPlayerBuff::kRowDebuff, 0));
    EXPECT_EQ(m_pBar->FindBuffSlot(&m_Buffs.m_List[4]), m_pBar->GetSlot(DlgPlayerBuff::kRowBuff, 1));
    EXPECT_EQ(m_pBar->FindBuffSlot(&m_Buffs.m_List[3]), nullptr);
    EXPECT_EQ(m_pBar->FindBuffSlot(nullptr), nullptr);

    // Another object's buffs and a short event leave the bar alone.
    m_Buffs.m_List.clear();
    // The list is already empty here, so a bar that reacted to either event would lose its row;
    // the unchanged {1, 5} shows that both were ignored.
    NotifyBuffs(kPlayer + 1);
    // The id is right but only 32 of the 64 bits are sent.
    Notify(INLMSG_BUFF_UPDATE, [](IMessageWriter& w) { w.WriteBits(kPlayer, 32); });
    EXPECT_EQ(Row(DlgPlayerBuff::kRowBuff), (std::vector<uint32_t>{1, 5}));
    // The same event with the full 64-bit id does refresh, so it was the length and not the event
    // that was turned down before.
    NotifyBuffs(kPlayer, INLMSG_BUFF_UPDATE);
    EXPECT_TRUE(Row(DlgPlayerBuff::kRowBuff).empty());
    EXPECT_FALSE(m_pBar->GetCountdown(DlgPlayerBuff::kRowBuff, 0)->IsVisible());
}

TEST_F(DlgPlayerBuffTest, AFullRowReusesTheLeastUsedSlotOrLogs)
{
    // range: below 1 gives the slot a usage marker of 1, else 0.
    const struct {
        const char* name;
        int kind;
        int32_t range;
        std::vector<uint32_t> row; // after thirteen buffs 100..112
        const char* line;
    } cases[] = {
        {"markers 0: the thirteenth debuff is dropped", 1, 5,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}, "findAvailableDeBuffSolt Failed"},
        {"markers 0 on the permanent row", 2, 5,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}, "findAvailableFixBuffSolt Failed"},
        {"markers 0 on the buff row", 0, 5,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}, "findAvailableBuffSolt Failed"},
        {"markers 1: the last of the least used takes it", 1, 0,
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 112}, nullptr},
    };
    // Twelve slots face thirteen buffs: 100 to 111 fill the row and 112 finds no free slot. With
    // range 5 the markers are 0, no slot is given up and the row's own line is logged. With range
    // 0 all markers are 1, the tie goes to the last slot, and 112 replaces 111 silently.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Buffs.m_List.clear();
        m_pBed->Engine().ClearConsoleLines();
        // The ids repeat in every case, so AddBuff replaces the previous case's templates and the
        // same numbers move to another row.
        for (uint32_t id = 100; id <= 112; ++id) {
            m_Templates.AddBuff(id, c.kind, 5, c.range);
            m_Buffs.Add(id);
        }
        NotifyBuffs(kPlayer);
        // This mirrors the kinds of AddBuff: 1 is the debuff row, 2 the permanent row and 0 the
        // buff row.
        const int32_t row = c.kind == 1 ? DlgPlayerBuff::kRowDebuff
                                         : c.kind == 2 ? DlgPlayerBuff::kRowPermanent : DlgPlayerBuff::kRowBuff;
        EXPECT_EQ(Row(row), c.row);
        if (c.line)
            EXPECT_TRUE(ConsoleHas(c.line));
        else
            EXPECT_FALSE(ConsoleHas("Failed"));
    }
}

TEST_F(DlgPlayerBuffTest, RequestsFieldByField)
{
    m_Templates.AddBuff(300, 0);
    m_Buffs.Add(300);
    NotifyBuffs(kPlayer);
    // Whatever loading and the refresh sent is discarded, so the count below covers only the four
    // actions that follow.
    ClearSent();
    // A right click on a buff cancels it; on an empty slot nothing.
    m_pBar->GetSlot(0, 0)->RaisePlainEvent(kSlotEventRightClick);
    m_pBar->GetSlot(0, 1)->RaisePlainEvent(kSlotEventRightClick);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    const std::vector<Request> sent = Requests();
    // Four actions make three requests, because the click on the empty slot 1 sends nothing.
    ASSERT_EQ(sent.size(), 3u);
    // Every request opens with 6 and its event id. Only the cancel adds a buff id; the clear sent
    // at login and at logout has no further fields.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_CANCEL_BUFF, 300}));
    EXPECT_EQ(sent[1].words, (std::vector<uint32_t>{6, INLMSG_CLEAR_BUFF}));
    EXPECT_EQ(sent[2].words, (std::vector<uint32_t>{6, INLMSG_CLEAR_BUFF}));
    for (const Request& request : sent)
        EXPECT_EQ(request.restBits, 0u);
    // The login emptied the bar.
    EXPECT_TRUE(Row(DlgPlayerBuff::kRowBuff).empty());
}

TEST_F(DlgPlayerBuffTest, TheAreaChoosesTheGatheringButton)
{
    // An area event carries one 32-bit flag. Both 1 and 7 show the area's button, and 0 hides the
    // buttons.
    auto area = [this](uint32_t eventId, uint32_t flag) {
        Notify(eventId, [flag](IMessageWriter& w) { w.WriteBits(flag, 32); });
    };
    EXPECT_EQ(ShownButtons(), (std::vector<bool>{false, false, false, false, false}));
    area(INLMSG_AREA_MINING, 1);
    EXPECT_EQ(ShownButtons(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(m_pBar->GetGatherButton(), 0);
    // Not in the spell book: shown but disabled.
    EXPECT_FALSE(m_pBar->GetGatherButtonControl(0)->IsEnable());
    // The book gets the mining node: the next refresh enables it.
    m_Templates.AddSpell(102057, 40);
    // m_Learned stays empty on purpose of this step: the button is enabled by the node's entry in
    // the book alone.
    m_Spells.m_Nodes[40] = SpellBookRecord{102057, 40, {}};
    // Filling the map does not touch the button; this event triggers the refresh that reads it.
    Notify(INLMSG_SPELL_BOOKCHANGE);
    EXPECT_TRUE(m_pBar->GetGatherButtonControl(0)->IsEnable());
    area(INLMSG_AREA_SILVER, 7);
    EXPECT_EQ(ShownButtons(), (std::vector<bool>{false, false, false, false, true}));
    // Mining's node is still in the book, yet its button is disabled because silver is now the
    // chosen one.
    EXPECT_FALSE(m_pBar->GetGatherButtonControl(0)->IsEnable());
    // Mining is chosen again so that the hunting event has a visible button to hide.
    area(INLMSG_AREA_MINING, 1);
    // Hunting with flag 0 hides every button, the mining one included.
    area(INLMSG_AREA_HUNT, 0);
    EXPECT_EQ(ShownButtons(), (std::vector<bool>{false, false, false, false, false}));
    // With no button chosen the index is one past the last, not -1, so it must not be passed to
    // GetGatherButtonControl.
    EXPECT_EQ(m_pBar->GetGatherButton(), DlgPlayerBuff::kGatherButtons);
    area(INLMSG_AREA_JEWEL, 1);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(ShownButtons(), (std::vector<bool>{false, false, false, false, false}));
}

TEST_F(DlgPlayerBuffTest, AGatheringButtonCastsItsSpell)
{
    guidetest::CGuideEventProbes guides;
    guides.Watch(1, 55, 41);
    m_Templates.AddSpell(102058, 41);
    // Both maps are needed: the node record leads the button to its spell, and the learned entry
    // with cool-down 0 lets the cast through.
    m_Spells.m_Learned[102058] = 0;
    m_Spells.m_Nodes[41] = SpellBookRecord{102058, 41, {}};
    Notify(INLMSG_AREA_JEWEL, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    ClearSent();
    // Jewel is button 1, next to mining at 0. Event 107 is the press, the same one the player
    // view's help and close buttons answer to.
    m_pBar->GetGatherButtonControl(1)->RaisePlainEvent(107);
    const auto sent = Sent(EMessageRoute::ToServer, 10);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    // The cast message is the number 10, the spell id and a single 0 bit, with nothing after it.
    EXPECT_EQ(read.U32(), 10u);
    EXPECT_EQ(read.U32(), 102058u);
    EXPECT_EQ(read.Bits(1), 0u);
    EXPECT_EQ(read.Remaining(), 0u);
    // The guide being watched is reported exactly once for one press.
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
}

TEST_F(DlgPlayerBuffTest, ASpellIsCastOnlyWhenLearnedActiveAndCooledDown)
{
    m_Templates.AddSpell(500, 1);
    m_Templates.AddSpell(501, 2, 14); // passive
    m_Templates.AddSpell(502, 3, 0, 7); // a talisman spell no worn talisman names
    // Each refused spell fails for one reason: 500 has a template but is not learned, 501 is
    // learned but passive, and 503 is learned but has no template.
    m_Spells.m_Learned = {{501, 0}, {502, 0}, {503, 0}};
    const struct {
        uint32_t spell;
        uint32_t cooldown;
        int32_t check;
        size_t prompts;
    } cases[] = {
        {500, 0, 2, 0},    // not learned
        {501, 0, 2, 0},    // passive
        {503, 0, 2, 0},    // no template
        {502, 0, 1, 0},    // talisman spell without a worn talisman
        {502, 2000, 1, 0}, // cool-down 2000 ms left: cast
        {502, 2001, 4, 1}, // 2001 ms: message 700
    };
    // Check 1 means the spell is cast, 2 is a silent refusal and 4 a refusal with a prompt. The
    // cool-down limit includes its end: with 2000 ms left the spell still goes out, with 2001 ms
    // it does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spell << " " << c.cooldown);
        // Indexing a map inserts a missing key, so without this test spell 500 would become
        // learned and its case would check nothing.
        if (m_Spells.m_Learned.count(c.spell))
            m_Spells.m_Learned[c.spell] = c.cooldown;
        ClearSent();
        EXPECT_EQ(CheckSpellCastable(c.spell), c.check);
        EXPECT_EQ(CastSpell(c.spell), c.check == 1);
        EXPECT_EQ(Sent(EMessageRoute::ToServer, 10).size(), c.check == 1 ? 1u : 0u);
        // The count covers the check and the cast together, so the player sees the cool-down
        // message once and not twice.
        EXPECT_EQ(Prompts(), c.prompts);
    }
}

} // namespace
