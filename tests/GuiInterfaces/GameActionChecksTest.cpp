// The shared checks and casts on the world windows' bed: a spell cast on the
// wire and its refusals (cool-down, talisman, unknown spells), noble
// privileges from a control, the line switch and instance queue rules, the
// renown and idle checks and the buddy rows of combo boxes.
#include "WorldWindowTestSupport.h"
#include "TalismanTestWords.h"
#include "GuideTestSupport.h"

#include <cstring>
#include <map>
#include <set>

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "DlgItemAlteration.h"
#include "DlgTrumpShortcutBar.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "HUDComboBox.h"
#include "HUDListItem.h"
#include "ItemTestSupport.h"
#include "MapInstanceDAO.h"
#include "ReputationSpec.h"
#include "SocialitySpec.h"
#include "SpellSpec.h"
#include "kyvwin.h"

namespace game_action_checks_test {

using logintest::CFields;
using worldtest::WorldWindowTest;

// Template store over two maps, so a test decides which ids exist. An unknown id gives nullptr,
// which stands for a spell or noble level without a template.
class CSpellData final : public CDataTemplate {
public:
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, NobleTemplate> m_Nobles;
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto it = m_Spells.find(id);
        return it == m_Spells.end() ? nullptr : &it->second;
    }
    const NobleTemplate* GetNobleTemplate(uint32_t level) const override
    {
        auto it = m_Nobles.find(level);
        return it == m_Nobles.end() ? nullptr : &it->second;
    }
};

class CSpells final : public CSpellSpec {
public:
    std::set<uint32_t> m_Learned;
    // One remaining time, in milliseconds, for whatever spell is asked about, because
    // GetCooldownRemaining ignores its id. A test must therefore set it anew for each case.
    uint32_t m_Remaining = 0;
    int32_t IsSpellLearned(uint32_t spellId) override { return m_Learned.count(spellId) ? 1 : 0; }
    uint32_t GetCooldownRemaining(uint32_t) override { return m_Remaining; }
};

// Both lookups ignore the character id and go by set membership alone, so a buff placed here
// counts for whoever is asked about.
class CBuffs final : public CBuffSpec {
public:
    std::set<uint32_t> m_Buffs, m_Effects;
    // A single blank entry shared by all buff ids. Code under test can learn from FindBuff that a
    // buff is present, but nothing about which one it is.
    CBuffInfo m_Info{BUFF_ENTRY{}};
    const CBuffInfo* FindBuff(uint64_t, uint32_t buffId) override { return m_Buffs.count(buffId) ? &m_Info : nullptr; }
    int32_t HasBuffEffect(uint64_t, uint32_t effect) override { return m_Effects.count(effect) ? 1 : 0; }
};

class CInstance final : public CMapInstanceDAO {
public:
    // Switches GetInstanceInfo between a record and nullptr; the player counts as inside an
    // instance exactly when the pointer is not null.
    bool m_bInside = false;
    MapInstanceInfo m_Info{1, 2, 3, 4};
    const MapInstanceInfo* GetInstanceInfo() override { return m_bInside ? &m_Info : nullptr; }
};

// The worn equipment (container 1): the talismans at positions 11 to 13.
class CWornItems final : public CItemDAO {
public:
    // Keyed by slot alone. GetItem checks the container separately, so a request for slot 11 of
    // another container finds nothing.
    std::map<uint32_t, ITEM_INSTANCE> m_Worn;
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        auto it = m_Worn.find(slot);
        return container == 1 && it != m_Worn.end() ? &it->second : nullptr;
    }
    // The talisman under the key worn at talisman position i, its record
    // naming the spell (its spell id).
    void Wear(itemtest::CTalismans& records, int32_t i, const char* key, uint32_t spell)
    {
        // The item is zeroed before it is filled, so the copy of at most size - 1 characters into
        // szGuid below always leaves a terminator. Position 0 goes to slot 11, position 2 to slot
        // 13.
        ITEM_INSTANCE& item = m_Worn[uint32_t(11 + i)] = ITEM_INSTANCE{};
        item.nTemplateId = 900;
        item.byContainer = 1;
        item.bySlot = uint8_t(11 + i);
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        // The same key is written into the item's szGuid and used for the record, which is the
        // only link between the two. Clearing the records afterwards leaves a worn talisman whose
        // key leads nowhere.
        TrumpDetail& record = records.m_ByKey[key] = TrumpDetail{};
        std::strncpy(record.szKey, key, talisman::kKeySize);
        record.nSpellId = spell;
    }
};

class CRenown final : public CReputationSpec {
public:
    // The one renown the player has: id 5 at 300. The reputation checks at the end of the file are
    // built around these two numbers.
    RenownEntry m_Entry{5, 300};
    const RenownEntry* GetRenown(uint32_t id) override { return id == m_Entry.nRenownId ? &m_Entry : nullptr; }
};

class CGang final : public CGangSpec {
public:
    std::set<uint32_t> m_Ids;
    const std::set<uint32_t>& GetPlayerMemberSet() override { return m_Ids; }
};

class CBuddies final : public CSocialitySpec {
public:
    std::map<uint32_t, BuddyInfoEntry> m_Buddies;
    const BuddyInfoEntry* FindBuddy(uint32_t id) override
    {
        auto it = m_Buddies.find(id);
        return it == m_Buddies.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, const char* name)
    {
        // Indexing creates the entry on first use. The name is cut to fit its field, with the last
        // byte left for the terminator.
        BuddyInfoEntry& buddy = m_Buddies[id];
        buddy.nCharId = id;
        std::strncpy(buddy.szName, name, sizeof(buddy.szName) - 1);
    }
};

// Fixture that points the client's global service pointers at its own doubles. The doubles are
// members and die with the fixture, so a pointer left set would dangle into the next test.
class GameActionChecksTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the doubles are installed on top of the world it builds.
        WorldWindowTest::SetUp();
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 30);
        g_pDataTemplate = &m_SpellData;
        g_pSpellSpec = &m_Spells;
        g_pBuffSpec = &m_Buffs;
        g_pMapInstDao = &m_Instance;
        g_pRequtationSpec = &m_Renown;
        g_pItemDAO = &m_Worn;
        g_pTrumpSpec = &m_Talismans;
    }
    void TearDown() override
    {
        g_pItemDAO = nullptr;
        g_pTrumpSpec = nullptr;
        // Key states are global, and the cast test leaves Alt held down. Without this reset, later
        // tests would run with Alt pressed.
        KyvResetAsyncKeyStates();
        g_pSpellSpec = nullptr;
        g_pBuffSpec = nullptr;
        g_pMapInstDao = nullptr;
        g_pRequtationSpec = nullptr;
        // The base is torn down last, in reverse of SetUp, once the pointers above no longer lead
        // to this fixture's doubles.
        WorldWindowTest::TearDown();
    }
    // Registers a zeroed template with just the fields the cast checks need. The defaults, effect
    // 1 and category 1, give an ordinary castable spell; 14 as effect makes it passive and 7 as
    // category makes it a talisman's spell.
    SpellTemplate& AddSpell(uint32_t id, int32_t node, int32_t effect = 1, int32_t category = 1)
    {
        SpellTemplate& spell = m_SpellData.m_Spells[id];
        // The cast to void* tells the compiler that overwriting the whole struct as raw bytes is
        // intended.
        std::memset(static_cast<void*>(&spell), 0, sizeof(spell));
        spell.nSpellId = id;
        spell.iNodeId = node;
        spell.iEffectTypeA = effect;
        spell.iSpellCategory = category;
        return spell;
    }
    // A plain window of the name on the world screen.
    CHUDWindow* AddWorldWindow(const char* name)
    {
        auto* window = new CHUDDialog(nullptr, -1, HUD_RECT());
        // The line and queue rules are tested by window name, so the name is what makes this plain
        // dialog stand in for a real one.
        window->SetWindowName(name);
        GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(window);
        // Windows start hidden, and a test shows the one it needs. A window left visible would
        // trip the rules in unrelated cases.
        window->Show(false);
        return window;
    }

    CSpellData m_SpellData;
    CSpells m_Spells;
    CBuffs m_Buffs;
    CInstance m_Instance;
    CRenown m_Renown;
    CWornItems m_Worn;
    itemtest::CTalismans m_Talismans;
};

TEST_F(GameActionChecksTest, ASpellCastOnTheWireAndItsRefusals)
{
    AddSpell(101, 40);
    AddSpell(102, 41, 14);    // passive
    AddSpell(103, 42, 1, 7);  // a talisman's spell
    AddSpell(104, 43);        // never learned
    // 104 has a template but is not learned, while 105 is learned but has no template. Both end in
    // result 2, so each cause is tested by itself.
    m_Spells.m_Learned = {101, 102, 103, 105};  // 105 has no template
    // Which worn talisman names spell 103, and the talisman bar's XP state
    // (-1: no bar) with its XP-spell option.
    enum Worn { kNone, kOther, kNoRecord, kActive, kThirdXp };
    // The check results are 1 for castable, 2 for passive, unlearned or without template, 3 for
    // refused as a talisman's spell and 4 for cooling down. Result 2 is silent, while 3 and 4
    // raise one prompt. The row with 5000 ms left expects 3, which fixes the order: the talisman
    // rule comes before the cool-down.
    const struct {
        const char* what;
        uint32_t spell;
        uint32_t remaining;
        Worn worn;
        bool talismanBuff;
        int32_t barState;
        bool xpOption;
        int32_t check;
        size_t prompts;
    } cases[] = {
        {"no cool-down", 101, 0, kNone, false, -1, false, 1, 0},
        {"2000 ms left", 101, 2000, kNone, false, -1, false, 1, 0},
        {"2001 ms left", 101, 2001, kNone, false, -1, false, 4, 1},
        {"passive", 102, 0, kNone, false, -1, false, 2, 0},
        {"not learned", 104, 0, kNone, false, -1, false, 2, 0},
        {"no template", 105, 0, kNone, false, -1, false, 2, 0},
        {"talisman spell, no talisman worn", 103, 0, kNone, false, -1, false, 1, 0},
        {"talisman spell, the worn one names others", 103, 0, kOther, false, -1, false, 1, 0},
        {"talisman spell, the worn one has no record", 103, 0, kNoRecord, false, -1, false, 1, 0},
        {"talisman spell refused", 103, 0, kActive, false, -1, false, 3, 1},
        {"the third talisman's spell refused", 103, 0, kThirdXp, false, -1, false, 3, 1},
        {"talisman spell under its buff", 103, 0, kActive, true, -1, false, 1, 0},
        {"talisman spell refused before its cool-down", 103, 5000, kActive, false, -1, false, 3, 1},
        // From here on the talisman bar exists.
        {"the bar's XP is ready", 103, 0, kThirdXp, false, 2, true, 1, 0},
        {"the bar's XP is ready, untimed", 103, 0, kThirdXp, false, 4, true, 1, 0},
        {"ready, but the XP-spell option is off", 103, 0, kThirdXp, false, 2, false, 3, 1},
        {"the bar's XP is charging", 103, 0, kThirdXp, false, 1, true, 3, 1},
        {"the bar's XP is running", 103, 0, kThirdXp, false, 3, true, 3, 1},
        {"running, under its buff", 103, 0, kThirdXp, true, 3, true, 1, 0},
    };
    m_pBed->WriteFile("HUD/DlgTrumpShortcutBar.xml", logintest::ReadSourceFile("DlgTrumpShortcutBar.xml"));
    // Created by the first row with a bar state and kept from then on. Rows that need the bar to
    // be absent must therefore stay ahead of those rows in the table.
    DlgTrumpShortcutBar* bar = nullptr;
    guidetest::CGuideEventProbes guides;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        const auto spell = m_SpellData.m_Spells.find(c.spell);
        // The probe listens for the node of the spell being cast, or -1 when there is no template.
        // A cast reported with another node would not be heard.
        guides.Watch(1, 55, spell != m_SpellData.m_Spells.end() ? int32_t(spell->second.iNodeId) : -1);
        m_Spells.m_Remaining = c.remaining;
        m_Worn.m_Worn.clear();
        m_Talismans.m_ByKey.clear();
        switch (c.worn) {
        case kNone: break;
        case kOther: m_Worn.Wear(m_Talismans, 0, "tal-a", 101); break;
        case kNoRecord:
            m_Worn.Wear(m_Talismans, 0, "tal-a", 103);
            // Wear has just written both the item and its record. Dropping the records leaves the
            // talisman worn but unknown.
            m_Talismans.m_ByKey.clear();
            break;
        case kActive: m_Worn.Wear(m_Talismans, 0, "tal-a", 103); break;
        case kThirdXp:
            // The first talisman names another spell, the second position is empty and the third
            // names 103. A search that stopped at the first talisman or at the gap would miss the
            // refusal.
            m_Worn.Wear(m_Talismans, 0, "tal-a", 101);
            m_Worn.Wear(m_Talismans, 2, "tal-c", 103);
            break;
        }
        if (c.barState >= 0) {
            if (!bar) {
                bar = LoadWorld<DlgTrumpShortcutBar>("DlgTrumpShortcutBar.xml");
                ASSERT_NE(bar, nullptr);
            }
            bar->SetXpSpellOption(c.xpOption ? 1 : 0);
            // The bar takes its XP state from this message, state first and then a value of 30.
            // The assertion below makes sure the state arrived before the cast relies on it.
            Notify(INLMSG_TRUMP_SP_VALUE, [&c](IMessageWriter& w) {
                w.WriteBits(uint32_t(c.barState), 32);
                w.WriteBits(30, 32);
            });
            ASSERT_EQ(bar->GetXpState(), c.barState);
            // Cleared a second time, so that anything sent or prompted while the bar loaded or
            // took the message is not counted against the cast.
            ClearSent();
        }
        // Buff 300008 lifts the talisman refusal, even while the bar's XP is running.
        m_Buffs.m_Buffs = c.talismanBuff ? std::set<uint32_t>{300008} : std::set<uint32_t>{};
        EXPECT_EQ(CheckSpellCastable(c.spell), c.check);
        // The check and the cast both run before the prompts are counted, so together they may
        // raise just one. With 2001 ms left the check gives 4, the cast returns false and the
        // count is 1.
        EXPECT_EQ(CastSpell(c.spell), c.check == 1);
        const std::vector<CRecordedMessage> casts = Sent(EMessageRoute::ToServer, 10);
        EXPECT_EQ(Prompts(), c.prompts);
        if (c.check != 1) {
            EXPECT_TRUE(casts.empty());
            EXPECT_TRUE(guides.Heard().empty());
            continue;
        }
        // {u32 10, u32 spell, 1 bit: Alt}, then the guide hears of it with
        // the spell's node.
        ASSERT_EQ(casts.size(), 1u);
        // Two 32-bit words and the single Alt bit make 65; the message is not padded to a whole
        // byte.
        EXPECT_EQ(casts[0].m_SizeBits, 65u);
        EXPECT_EQ(casts[0].m_Flags, 0u);
        CFields read(casts[0]);
        EXPECT_EQ(read.U32(), 10u);
        EXPECT_EQ(read.U32(), c.spell);
        EXPECT_EQ(read.Bits(1), 0u);
        EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
    }

    // With Alt held the bit is set.
    ClearSent();
    m_Spells.m_Remaining = 0;
    // 18 is the Windows virtual key code for Alt.
    KyvSetAsyncKeyState(18, true);
    EXPECT_TRUE(CastSpell(101));
    const std::vector<CRecordedMessage> casts = Sent(EMessageRoute::ToServer, 10);
    ASSERT_EQ(casts.size(), 1u);
    CFields read(casts[0]);
    // Skips the opcode and the spell id, 32 bits each, to reach the Alt bit.
    read.Bits(64);
    EXPECT_EQ(read.Bits(1), 1u);
}

TEST_F(GameActionChecksTest, APrivilegeFromItsControl)
{
    // The level offers two privileges. Type 6 asks for character level 50 through its parameter,
    // while type 3 leaves its parameter at zero and so is open at level 30.
    NobleTemplate one{};
    one.nPrvlgInhrtType1 = 2;
    one.nPrvlgType1 = 6;
    one.nParam1 = 50;
    one.nPrvlgInhrtType2 = 2;
    one.nPrvlgType2 = 3;
    m_SpellData.m_Nobles[1] = one;
    CHUDWindow* control = AddWorldWindow("Privilege");
    // Levels 49 and 50 lie on either side of the limit and show that reaching it is enough. The
    // last row uses level 99, so only the unknown type can be the cause of its refusal.
    const struct {
        const char* what;
        uint32_t type;
        uint32_t noble, level;
        bool sent;
    } cases[] = {
        {"usable", 3, 1, 30, true},
        {"character level too low", 6, 1, 49, false},
        {"character level reached", 6, 1, 50, true},
        {"no noble level", 3, 0, 30, false},
        {"found on no level", 9, 1, 99, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        // SetWordAt takes an index of 32-bit words, hence the division: byte 712 is word 178 for
        // the noble level, and byte 136 is word 34 for the character level.
        m_Objects.m_Player.SetWordAt(712 / 4, c.noble);
        m_Objects.m_Player.SetWordAt(136 / 4, c.level);
        // The control carries the privilege type as its window data, and UseNoblePrivilege takes
        // the type from there.
        control->SetWindowData(c.type);
        UseNoblePrivilege(control);
        const std::vector<worldtest::Request> sent = Requests();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_NOBLE_PRIVILEGE_USE, c.type}));
            EXPECT_EQ(Prompts(), 0u);
        } else {
            EXPECT_TRUE(sent.empty());
            // A refusal is told to the player by one prompt and nothing goes to the server. A
            // missing control or player, tested below, raises no prompt either.
            EXPECT_EQ(Prompts(), 1u);
        }
    }
    // Nothing for no control or no player record.
    ClearSent();
    UseNoblePrivilege(nullptr);
    m_Objects.m_bHasPlayer = false;
    UseNoblePrivilege(control);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(Prompts(), 0u);
}

TEST_F(GameActionChecksTest, LineSwitchAndInstanceQueueRules)
{
    // All of these windows exist but stay hidden through the cases, so a rule has to look at
    // visibility and not at mere existence.
    const char* const windows[] = {"DlgNPCShop", "DlgNPCShop_Buy", "DlgJudge",     "DlgStallHost",
                                   "DlgBusiness", "DlgBusiness_Buy", "DlgQuiz",     "DlgMail",
                                   "DlgNPCconverse", "DlgTrumpSynthesize", "DlgTrumpSynthesize_InnateCheck",
                                   "DlgTrumpSynthesize_SpellCheck", "DlgP2PTrade", "DlgStorage",
                                   "DlgSaleAgent", "DlgItemAlteration", "DlgMake", "DlgMall"};
    std::map<std::string, CHUDWindow*> shown;
    for (const char* name : windows)
        if (std::string(name) != "DlgItemAlteration")
            shown[name] = AddWorldWindow(name);
    // The item alteration window is read by its instance.
    for (const char* layout :
         {"DlgItemAlteration.xml", "DlgItemAlteration_PanelDrill.xml", "DlgItemAlteration_PanelInlay.xml",
          "DlgItemAlteration_PanelUpgrade.xml", "DlgItemAlteration_StoneGetDown.xml", "DlgItemAlteration_StoneMake.xml",
          "DlgItemAlteration_PanelStarLevelInherit.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    // Loaded as its real class, after its layout and panel files have been written to the test
    // bed. It joins the same map, so the loop below can show and hide it like the others.
    shown["DlgItemAlteration"] = LoadWorld<DlgItemAlteration>("DlgItemAlteration.xml");
    ASSERT_NE(shown["DlgItemAlteration"], nullptr);

    // Each row sets one condition and checks two separate rules against it. The mall blocks the
    // queue but not the line switch, while the judge window does the reverse. A reason of -1 means
    // the queue is open.
    struct Case {
        const char* what;
        const char* window;
        uint32_t buff;
        uint32_t effect;
        bool instance;
        bool canSwitch;
        int32_t reason;
    } cases[] = {
        {"nothing", nullptr, 0, 0, false, true, -1},
        {"item alteration", "DlgItemAlteration", 0, 0, false, false, 2},
        {"manufacture", "DlgMake", 0, 0, false, false, 3},
        {"NPC shop", "DlgNPCShop", 0, 0, false, false, 4},
        {"NPC shop's buy page", "DlgNPCShop_Buy", 0, 0, false, false, 4},
        {"mall (no line rule)", "DlgMall", 0, 0, false, true, 5},
        {"sale agent", "DlgSaleAgent", 0, 0, false, false, 6},
        {"storage", "DlgStorage", 0, 0, false, false, 7},
        {"mail", "DlgMail", 0, 0, false, false, 8},
        {"talisman synthesis", "DlgTrumpSynthesize", 0, 0, false, false, 9},
        {"synthesis check page (no queue rule)", "DlgTrumpSynthesize_SpellCheck", 0, 0, false, false, -1},
        {"conversation", "DlgNPCconverse", 0, 0, false, false, 10},
        {"player trade", "DlgP2PTrade", 0, 0, false, false, 11},
        {"buff 308101", nullptr, 308101, 0, false, false, 12},
        {"buff 300010 (no queue rule)", nullptr, 300010, 0, false, false, -1},
        {"effect 202", nullptr, 0, 202, false, false, 13},
        {"stall", "DlgStallHost", 0, 0, false, false, 14},
        {"effect 111", nullptr, 0, 111, false, false, 15},
        {"effect 9 (no queue rule)", nullptr, 0, 9, false, false, -1},
        {"effect 113 (no queue rule)", nullptr, 0, 113, false, false, -1},
        {"quiz", "DlgQuiz", 0, 0, false, false, 16},
        {"judge (no queue rule)", "DlgJudge", 0, 0, false, false, -1},
        {"business (no queue rule)", "DlgBusiness", 0, 0, false, false, -1},
        {"in an instance", nullptr, 0, 0, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shows the row's window and hides all the others, which also undoes the previous row. The
        // null test must come first, because comparing a std::string with a null pointer is
        // undefined.
        for (auto& entry : shown)
            entry.second->Show(c.window && entry.first == c.window);
        // Zero in the table means no buff or no effect, so it becomes an empty set and not a set
        // holding 0.
        m_Buffs.m_Buffs = c.buff ? std::set<uint32_t>{c.buff} : std::set<uint32_t>{};
        m_Buffs.m_Effects = c.effect ? std::set<uint32_t>{c.effect} : std::set<uint32_t>{};
        m_Instance.m_bInside = c.instance;
        EXPECT_EQ(CanSwitchServerLine(), c.canSwitch);
        EXPECT_EQ(GetInstanceQueueBlockReason(), c.reason);
    }
    // The first reason wins.
    shown["DlgQuiz"]->Show(true);
    // Quiz alone gives 16 and manufacture alone gives 3. With both open the answer is 3, although
    // the quiz was shown first.
    shown["DlgMake"]->Show(true);
    EXPECT_EQ(GetInstanceQueueBlockReason(), 3);
    // Both windows are still open here, so -1 shows that without the object manager no reason is
    // reported at all.
    g_pServerObjectMgr = nullptr;
    EXPECT_EQ(GetInstanceQueueBlockReason(), -1);
}

TEST_F(GameActionChecksTest, RenownIdleEntriesAndBuddyRows)
{
    EXPECT_TRUE(HasReputation(5, 300));
    // A negative demand is met by any amount. An unsigned comparison would read -1 as 4294967295
    // and fail here.
    EXPECT_TRUE(HasReputation(5, -1));
    EXPECT_FALSE(HasReputation(5, 301));
    // A renown the player has no entry for fails even when the demand is 0.
    EXPECT_FALSE(HasReputation(6, 0));

    // The entry as its bytes come: only the word at byte 644 counts.
    uint8_t bytes[sizeof(ObjectIdleEntry)] = {};
    // Fills bytes 0 to 643 with 0xFF and leaves the rest zero. If anything before byte 644 were
    // taken into account, the entry would not count as idle.
    std::memset(bytes, 0xFF, 644);
    ObjectIdleEntry entry{};
    std::memcpy(&entry, bytes, sizeof(entry));
    // No entry at all counts as idle.
    EXPECT_TRUE(IsObjectIdle(nullptr));
    EXPECT_TRUE(IsObjectIdle(&entry));
    // Byte 646 is the third byte of the word at 644, which makes it 65536 in little-endian order.
    // A check that read only the low 8 or 16 bits would still see zero.
    bytes[646] = 1;
    std::memcpy(&entry, bytes, sizeof(entry));
    EXPECT_FALSE(IsObjectIdle(&entry));

    auto* combo = new CHUDComboBox(nullptr, -1, HUD_RECT(0, 0, 100, 20));
    GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(combo);
    BuddyInfoEntry buddy{};
    buddy.nCharId = 4242;
    // The name is stored as UTF-8, with two bytes for the accented letter. The row must show it as
    // UTF-16, where that letter is one unit.
    std::strncpy(buddy.szName, "B\xc3\xa9la", sizeof(buddy.szName) - 1);
    CHUDListItem* row = AddComboItemForBuddy(combo, &buddy);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetData(), 4242u);
    EXPECT_EQ(combo->GetItemText(row), u"B\u00e9la");
    CHUDListItem* none = AddComboNoneItem(combo);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(combo->GetItemCount(), 2);
    EXPECT_EQ(combo->GetItem(1), none);
    EXPECT_EQ(none->GetData(), 0u);
    // Adding the "none" row also selects it. Its data of 0 sets it apart from the buddy row, which
    // carries the character id.
    EXPECT_EQ(combo->GetSelectedItem(), none);
    EXPECT_EQ(combo->GetItemText(none), Text("IDS_NULL"));
    CHUDListItem* noLimit = AddComboNoLimitItem(combo);
    ASSERT_NE(noLimit, nullptr);
    // The selection moves on to the newest special row, so the order in which callers add them
    // decides what is selected.
    EXPECT_EQ(combo->GetSelectedItem(), noLimit);
    EXPECT_EQ(combo->GetItemText(noLimit), u"No limit");
    // Either argument missing gives nullptr, with no row to return.
    EXPECT_EQ(AddComboItemForBuddy(nullptr, &buddy), nullptr);
    EXPECT_EQ(AddComboItemForBuddy(combo, nullptr), nullptr);
}

} // namespace game_action_checks_test

namespace game_action_checks_test {

TEST_F(GameActionChecksTest, GangMembersInTheOrderOfTheirNames)
{
    CGang gang;
    CBuddies buddies;
    gang.m_Ids = {1, 2, 3, 4, 5};
    buddies.Add(1, "Mira");
    buddies.Add(2, "Adel");
    buddies.Add(4, "Kos"); // 3 is no buddy: left out
    buddies.Add(5, "bea"); // the word order, not the byte order
    buddies.Add(9, "Zed"); // no member
    // Starts with a stale null element, so an empty result proves that the list is cleared even
    // when there is no gang spec to read from.
    std::vector<const BuddyInfoEntry*> members = {nullptr};
    GetGangMembersSortedByName(members);
    EXPECT_TRUE(members.empty()) << "no gang spec";
    // These point at locals of this test, so they are set back to null before it returns.
    g_pGangSpec = &gang;
    g_pSocialitySpec = &buddies;
    GetGangMembersSortedByName(members);
    std::vector<std::string> names;
    for (const BuddyInfoEntry* buddy : members)
        names.push_back(buddy->szName);
    // Plain byte order would put "bea" last, since 'b' is 98 and 'M' is 77. The ids alone would
    // give Mira, Adel, Kos, bea, so the expected order can come only from a sort that ignores
    // case.
    EXPECT_EQ(names, (std::vector<std::string>{"Adel", "bea", "Kos", "Mira"}));
    g_pGangSpec = nullptr;
    g_pSocialitySpec = nullptr;
}

} // namespace game_action_checks_test
