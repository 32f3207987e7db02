// The spell tooltips: the "$" values of the description, the lines each
// node range leaves out, the requirement colours, the cost texts and the
// creators' documents.
#include "TipLineTestSupport.h"

#include <set>

#include "HUDRichLabel.h"
#include "KyvCodePage.h"
#include "HUDRichTips.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SpellTips.h"
#include "TipHooks.h"

namespace {

using tiplines::HasKeyLine;
using tiplines::ReadTipLines;
using tiplines::TipTexts;

// Colours are opaque ARGB. A requirement or cost line is expected white once it is met and red
// while it is not.
constexpr uint32_t kSpellTipWhite = 0xFFFFFFFFu;
constexpr uint32_t kSpellTipRed = 0xFFFF0000u;

// Learned spells and running cool-downs, as the test sets them.
class CSpellTipBook final : public CSpellSpec {
public:
    std::set<uint32_t> m_Learned;
    // Remaining seconds by spell id. A spell without an entry counts as not cooling down.
    std::map<uint32_t, float> m_Cooling;
    int32_t IsSpellLearned(uint32_t spellId) override { return m_Learned.count(spellId) ? 1 : 0; }
    // Both outputs are written only when the spell has an entry; otherwise the call returns 0 and
    // leaves them untouched. The total is fixed at 60, so a test can tell it apart from the
    // remaining time it sets.
    int32_t GetCooldown(uint32_t spellId, float* total, float* remaining) override
    {
        auto it = m_Cooling.find(spellId);
        if (it == m_Cooling.end())
            return 0;
        *total = 60.0f;
        *remaining = it->second;
        return 1;
    }
};

// Puts the spell book in place as the global spell object and loads echo strings, so expectations
// can name string keys instead of translated text. A test changes m_Book directly, and the next
// document it builds picks that up.
class SpellTipsTest : public tiplines::TipLineTest {
protected:
    void SetUp() override
    {
        TipLineTest::SetUp();
        g_pSpellSpec = &m_Book;
        // An echoed string reads as its own key followed by the formatted values, so required
        // level 30 gives "IDS_HINT_SPELL_REQ_LEVEL 30" and an empty format gives the key alone.
        // The formats must agree in type and number with the arguments the tip code passes, as
        // "%.1f%s" does for a cast time and its unit.
        LoadEcho({{"IDS_HINT_SPELL_UNSTUDIED", ""},
                  {"IDS_HINT_SPELL_LEVEL", ""},
                  {"IDS_HINT_SPELL_REQ_LEVEL", "%d"},
                  {"IDS_HINT_SPELL_REQ_ITEM", "%s %d"},
                  {"IDS_HINT_SPELL_REQ_REPUT", "%s"},
                  {"IDS_HINT_SPELL_PHY_HURT", ""},
                  {"IDS_HINT_SPELL_MAG_HURT", ""},
                  {"IDS_HINT_SPELL_NOT_HURT", ""},
                  {"IDS_HINT_SPELL_MP", "%d"},
                  {"IDS_HINT_SPELL_MPF", "%.1f"},
                  {"IDS_HINT_SPELL_CONSUME_NIMBUS", "%s"},
                  {"IDS_HINT_SPELL_OP_DIST", "%d"},
                  {"IDS_HINT_SPELL_TIGGER_INSTANT", ""},
                  {"IDS_HINT_SPELL_TIGGER_TIME", "%.1f%s"},
                  {"IDS_HINT_SPELL_NO_COOLTIME", ""},
                  {"IDS_HINT_SSPELL_COOLTIME", ""},
                  {"IDS_HINT_SPELL_COOLTIME_FMT", ""},
                  {"IDS_HINT_SPELL_INTERRUPT_RATE", "%d"},
                  {"IDS_PANELSPELLSTUDY_BTN_STUDY_TIPS", ""},
                  {"IDS_PANELSPELLSTUDY_MSGBOX_UPGRADE", ""},
                  {"IDS_UTLCURRENCY_CST_FROM_TO_LEVEL", "%d %d"},
                  {"IDS_UTLCURRENCY_CST_MAX_LEVEL", ""},
                  {"IDS_HINT_SPELL_DIGGINGTIME", ""}});
    }
    void TearDown() override
    {
        // The book is a member of the fixture and dies with it, so the global pointer is cleared
        // first.
        g_pSpellSpec = nullptr;
        TipLineTest::TearDown();
    }
    // Starts from an empty document because AppendSpellHint adds to whatever the string already
    // holds.
    std::string Hint(const SpellTemplate& spell, bool showUnstudied = false)
    {
        std::string document;
        AppendSpellHint(document, spell, showUnstudied);
        return document;
    }

    CSpellTipBook m_Book;
};

TEST_F(SpellTipsTest, DescriptionPlaceholdersTakeTheirValues)
{
    // This reference is used again after spell 2 is added, so AddSpell must return references that
    // stay valid as the set grows.
    SpellTemplate& spell = m_Tips.AddSpell(1, 100);
    spell.fEffectValueA = 0.25f;
    // Negative with a fraction above one half: "3" proves that the sign is dropped and the value
    // is cut, since rounding would give 4.
    spell.fEffectValueB = -3.7f;
    spell.iEffectBuffA = 50;
    spell.iEffectBuffB = 51;
    spell.nLinkSpellId = 2;
    m_Tips.AddSpell(2, 101).fEffectValueA = 0.125f;
    BuffTemplate& buff = m_Tips.AddBuff(50);
    buff.fEffectValA = 0.05f;
    buff.fEffectValB = 2.0f;
    buff.fEffectVal = 7.0f;
    buff.fEffectValC = 3.0f;
    buff.fEffectValD = 4.0f;
    // Times are in milliseconds and shown in seconds: 12000 reads 12 and 3000 reads 3. The count
    // is one divided by the other, 12000 / 3000 = 4.
    buff.iPersistTime = 12000;
    buff.iIntervalTime = 3000;
    m_Tips.AddBuff(51).iPersistTime = 5000; // interval 0
    // After the "$", "s" reads the spell's own values, "b_a" and "b_b" its two buffs, and a
    // leading "link_" switches to the linked spell. The last letter picks the format, so 0.125 as
    // "p" becomes 12.5%. A "$" at the very end is simply dropped.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"$s_a_p_", "25%"},
        {"x$link_s_a_p_y", "x12.5%y"},
        {"$s_b_f_ and $s_b_n_", "3 and 3"}, // negatives unsigned, truncated
        {"$b_a_a_p_", "5%"},
        {"$b_a_b_f_", "2"},
        {"$b_a_buff_f_", "7"},
        {"$b_a_c_f_/$b_a_d_f_", "3/4"},
        {"$b_a_t_ s", "12 s"},
        {"$b_a_i_", "3"},
        {"$b_a_n_", "4"},
        {"$b_b_n_", "0"},            // no interval: no count
        {"$s_a_q_", "q_"},           // unknown format letter: empty, not skipped
        {"$x", "x"},                 // neither own values nor a buff
        {"end $", "end "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // ExpandSpellDescription rewrites its argument in place, so each row works on its own
        // copy.
        std::string text = c.text;
        ExpandSpellDescription(spell, text);
        EXPECT_EQ(text, c.expected);
    }
    // A missing buff or linked spell empties the run read so far.
    m_Tips.m_Spells[2].iEffectBuffA = 77;
    // Buff 77 does not exist. The placeholder is consumed up to the buff name and the unread "t_"
    // stays as plain text; the brackets show that the text around it survives.
    std::string text = "[$link_b_a_t_]";
    ExpandSpellDescription(spell, text);
    EXPECT_EQ(text, "[t_]");
    // With no spell 99 the reading stops one step earlier, right after "link_", so "s_a_p_" is
    // left over whole.
    spell.nLinkSpellId = 99;
    text = "[$link_s_a_p_]";
    ExpandSpellDescription(spell, text);
    EXPECT_EQ(text, "[s_a_p_]");
}

TEST_F(SpellTipsTest, NodeRangesLeaveTheirLinesOut)
{
    // The flags in each row below follow the order of these keys, so a key added or moved here
    // needs the same change in every row.
    const char* const kKeys[] = {"IDS_HINT_SPELL_PHY_HURT", "IDS_HINT_SPELL_MPF", "IDS_HINT_SPELL_TIGGER_INSTANT",
                                 "IDS_HINT_SPELL_NO_COOLTIME", "IDS_HINT_SPELL_INTERRUPT_RATE"};
    // Node 6500 loses the mana, cast and cool-down lines but keeps damage kind and interrupt rate,
    // 7500 loses all five, and 8000 shows them again, so the hiding ranges end at or before 8000.
    // The rows are sample points and do not fix the exact borders.
    const struct {
        int32_t node;
        bool shown[5];
    } cases[] = {
        {100, {true, true, true, true, true}},
        {6500, {true, false, false, false, true}},
        {7500, {false, false, false, false, false}},
        {8000, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        SpellTemplate& spell = m_Tips.AddSpell(10, c.node);
        spell.nAttackType = 1;
        // A mana cost of 0.5 selects the fractional key IDS_HINT_SPELL_MPF, whereas the 35.9 of
        // the next test selects IDS_HINT_SPELL_MP. The cast type and cool-down are left unset,
        // which yields the instant and no-cool-down lines.
        spell.fConsumeMp = 0.5f;
        spell.iInterruptRate = 20;
        const std::string document = Hint(spell);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(HasKeyLine(document, kKeys[i]), c.shown[i]) << kKeys[i];
    }
}

TEST_F(SpellTipsTest, RequirementsAndCostsShowTheirValuesAndColours)
{
    // The ampersand here and the angle brackets in the spell name must come out as entities,
    // because the tip document is markup.
    m_Tips.AddItem(900, "Herb&Root", 1);
    m_Tips.AddRenown(4, "Guard");
    SpellTemplate& spell = m_Tips.AddSpell(20, 100, "Fire<1>");
    spell.iReqLevel = 30;
    spell.iConsumeItemId = 900;
    spell.iConsumeItemCount = 2;
    spell.iReqRenownId = 4;
    // Whole-number values are cut, not rounded: 35.9 shows as 35, and distance 1250 is divided by
    // 100 and shows as 12.
    spell.fConsumeMp = 35.9f;
    spell.iOptDistance = 1250;
    spell.iEffectCastTypeA = 2;
    spell.nCastTime = 1500;
    // Level 29 is one short of the required 30 and level 30 just meets it. The level colours the
    // level, item, reputation and nimbus lines together, while the mana line stays white in both
    // rows. A nimbus cost of 0.5 reads as 50% and 3.7 as a plain 3.
    const struct {
        int32_t level;
        float nimbus;
        uint32_t colour;
        const char* nimbusText;
    } cases[] = {
        {29, 0.5f, kSpellTipRed, "IDS_HINT_SPELL_CONSUME_NIMBUS 50%"},
        {30, 3.7f, kSpellTipWhite, "IDS_HINT_SPELL_CONSUME_NIMBUS 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SetPlayerLevel(c.level);
        spell.fConsumeNimbus = c.nimbus;
        const auto lines = ReadTipLines(Hint(spell));
        ASSERT_GE(lines.size(), 9u);
        EXPECT_EQ(lines[0].text, "Fire&lt;1&gt;");
        EXPECT_EQ(lines[0].font, 1008);
        const struct {
            size_t index;
            const char* text;
        } expected[] = {
            {1, "IDS_HINT_SPELL_REQ_LEVEL 30"},
            {2, "IDS_HINT_SPELL_REQ_ITEM Herb&amp;Root 2"},
            {3, "IDS_HINT_SPELL_REQ_REPUT Guard"},
            {6, c.nimbusText},
        };
        for (const auto& e : expected) {
            EXPECT_EQ(lines[e.index].text, e.text);
            EXPECT_EQ(lines[e.index].colour, c.colour) << e.text;
        }
        EXPECT_EQ(lines[5].text, "IDS_HINT_SPELL_MP 35");
        EXPECT_EQ(lines[5].colour, kSpellTipWhite);
        EXPECT_EQ(lines[7].text, "IDS_HINT_SPELL_OP_DIST 12");
        std::string second;
        // The unit is read from the string table rather than written out, so the expected text
        // follows whatever is loaded.
        WStringToMultiByte(GetHUDString("IDS_TIME_SECOND"), second, true);
        EXPECT_EQ(lines[8].text, "IDS_HINT_SPELL_TIGGER_TIME 1.5" + second);
    }
}

// The cast time is divided by one plus the cast-speed factor, word 289 of the
// player's record: the bits of a float as the server sends them.
TEST_F(SpellTipsTest, TheCastTimeFollowsTheRecordsCastSpeedFloat)
{
    // Must be read before the local manager is built, because its construction replaces the global
    // pointer.
    CServerObjectMgr* const saved = g_pServerObjectMgr;
    class CPlayerRecord final : public CServerObjectMgr {
    public:
        // Zeroed, so words the test does not set contribute nothing.
        CHAR_DATA m_Player{};
        const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
        bool GetRecordChanges(uint64_t*) override { return false; }
    } objects; // the object manager puts itself in place
    SpellTemplate& spell = m_Tips.AddSpell(20, 100, "Fire");
    spell.iEffectCastTypeA = 2;
    spell.nCastTime = 1500;
    std::string second;
    WStringToMultiByte(GetHUDString("IDS_TIME_SECOND"), second, true);
    const struct {
        uint32_t bits;
        const char* shown;
    } cases[] = {
        {0x3F000000u, "1.0"}, // 0.5: 1.5 s / 1.5
        {0x3E4CCCCDu, "1.2"}, // 0.2: 1.5 s / 1.2 = 1.25
        {0x00000000u, "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        // Only the word changes between rows. The hint is built afresh each time and has to read
        // the record again to show the new cast time.
        objects.m_Player.SetWordAt(289, c.bits);
        EXPECT_TRUE(HasKeyLine(Hint(spell), "IDS_HINT_SPELL_TIGGER_TIME"));
        // Without this flag the loop would pass silently if no line began with the key.
        bool found = false;
        for (const auto& line : ReadTipLines(Hint(spell)))
            if (line.text.rfind("IDS_HINT_SPELL_TIGGER_TIME", 0) == 0) {
                EXPECT_EQ(line.text, std::string("IDS_HINT_SPELL_TIGGER_TIME ") + c.shown + second);
                found = true;
            }
        EXPECT_TRUE(found);
    }
    // The local manager dies at the end of this test, so the global must point back to the earlier
    // one.
    g_pServerObjectMgr = saved;
}

TEST_F(SpellTipsTest, IdListsAndCostTexts)
{
    // A negative id is dropped, while text that is no number becomes 0 and keeps its place:
    // "1,2,-3,x" gives 1, 2, 0. A list holding only -1 is empty.
    const struct {
        const char* text;
        std::vector<int32_t> ids;
    } lists[] = {{"1,2,-3,x", {1, 2, 0}}, {"7", {7}}, {"-1", {}}};
    for (const auto& c : lists) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseIdList(c.text), c.ids);
    }

    // An item consume shows its item and count; a money consume has no item
    // and shows nothing.
    m_Tips.AddItem(900, "Jade", 1);
    // Asks for ten of item 900, which is where "Jade x10" comes from.
    m_Tips.m_Consumes[5] = ConsumeTemplate{5, 8, 10, 900};
    m_Tips.m_Consumes[8] = ConsumeTemplate{8, 1, 10, 0};
    // Spells 30 and 31 share node 300 and link to each other, which makes 31 the next level of 30
    // and 30 the spell to learn before 31.
    SpellTemplate& first = m_Tips.AddSpell(30, 300);
    first.iSpellLevel = 1;
    first.nNextSpellId = 31;
    first.nRaceId = 1;
    SpellTemplate& second = m_Tips.AddSpell(31, 300);
    second.iSpellLevel = 2;
    second.nLastSpellId = 30;
    // The cost belongs to the spell being learned, so the next-level text of spell 30 lists the
    // cost of 31. Consume 8 adds no line to it.
    tiplines::SetText(second.szConsume, "5,8");
    SpellTemplate& last = m_Tips.AddSpell(32, 301);
    last.iSpellLevel = 3;
    last.nNextSpellId = 40; // another node's spell: no next level
    m_Tips.AddSpell(40, 302);
    // The spell to learn first: its name and level, red while not learned.
    std::string learnFirst;
    const std::u16string level = NumberToWords(1) + GetHUDString("IDS_HINT_SPELL_LEVEL");
    KyvWideToUtf8(level.data(), level.size(), learnFirst);
    learnFirst = "S30" + learnFirst;
    // The texts are built while this table is filled, before anything is learned. Spell 30 has no
    // cost list, so its study text is wholly empty, without even the title line.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"next level", BuildSpellNextLevelText(first),
         {"IDS_UTLCURRENCY_CST_FROM_TO_LEVEL 1 2", learnFirst, "Jade x10"}},
        {"max level", BuildSpellNextLevelText(last), {"IDS_UTLCURRENCY_CST_MAX_LEVEL"}},
        {"study", BuildSpellStudyText(second, false), {"IDS_PANELSPELLSTUDY_BTN_STUDY_TIPS", learnFirst, "Jade x10"}},
        {"upgrade", BuildSpellStudyText(second, true), {"IDS_PANELSPELLSTUDY_MSGBOX_UPGRADE", learnFirst, "Jade x10"}},
        {"no cost", BuildSpellStudyText(first, false), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TipTexts(c.text), c.lines);
    }

    // Learning the first spell and holding the items turn both lines white.
    const auto costColours = [&] {
        std::vector<uint32_t> colours;
        for (const tiplines::TipLine& line : ReadTipLines(BuildSpellStudyText(second, false)))
            colours.push_back(line.colour);
        return colours;
    };
    // The title colour is compared with itself, which leaves it open and pins only the
    // prerequisite and item lines.
    EXPECT_EQ(costColours(), (std::vector<uint32_t>{costColours()[0], kSpellTipRed, kSpellTipRed}));
    m_Book.m_Learned.insert(30);
    // Exactly the ten that consume 5 asks for, so holding just enough already counts as met.
    m_Items.m_Containers[2].push_back(guitest::MakeItem(900, 10));
    EXPECT_EQ(costColours(), (std::vector<uint32_t>{costColours()[0], kSpellTipWhite, kSpellTipWhite}));
}

TEST_F(SpellTipsTest, CreatorsWriteTheirDocuments)
{
    SpellTemplate& spell = m_Tips.AddSpell(60, 6100);
    spell.iIconId = 0;
    spell.nNextSpellId = 61;
    spell.nCoolTime = 5000;
    m_Tips.AddSpell(61, 6100).iSpellLevel = 2;
    SpellBookRecord entry;
    entry.nSpellId = 60;
    entry.nNodeId = 6100;
    // The digging time accounts for the last paragraph of the book tip below.
    entry.nDiggingTime = 45;

    EXPECT_EQ(tips::CreateSpellTip(nullptr, true, true), nullptr);
    EXPECT_EQ(tips::CreateSpellBookTip(nullptr, true, true), nullptr);
    // An entry whose spell has no template gives no tip, just as a null entry does.
    SpellBookRecord unknown;
    unknown.nSpellId = 999;
    EXPECT_EQ(tips::CreateSpellBookTip(&unknown, true, true), nullptr);
    EXPECT_EQ(tips::CreateSpellStudyTip(&spell), nullptr); // no cost

    // Not learned: the spell tip stops at its own hint, the book tip shows
    // the next level anyway and the digging time.
    CHUDRichTips* tips = tips::CreateSpellTip(&spell, true, true);
    ASSERT_NE(tips, nullptr);
    const size_t own = tips->GetLabel()->GetParagraphs().size();
    EXPECT_EQ(own, 4u); // name, unstudied, damage kind, description
    // Each tip is handed back to the bank manager before the pointer is reused for the next one.
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
    tips = tips::CreateSpellBookTip(&entry, true, false);
    ASSERT_NE(tips, nullptr);
    // The spell's own part is one paragraph shorter than the four above because the unstudied
    // notice is absent, and the total comes to nine.
    EXPECT_EQ(tips->GetLabel()->GetParagraphs().size(), 3 + 1 + 4 + 1u); // own, separator, next, digging
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
    std::string document;
    AppendSpellHint(document, spell, false);
    // Spell 60 has a cool-down of 5000, so the text for spells without one must not appear.
    EXPECT_FALSE(HasKeyLine(document, "IDS_HINT_SPELL_NO_COOLTIME"));

    // A running cool-down is a timer on an ordinary node.
    spell.iNodeId = 100;
    m_Book.m_Cooling[60] = 12.0f;
    document.clear();
    AppendSpellHint(document, spell, false);
    // The timer takes the remaining 12 seconds, not the total of 60 that the book also reports.
    EXPECT_NE(document.find("<Timer id=\"-1\" second=\"12\""), std::string::npos) << document;

    // The slot objects reach both creators through the hooks bound at load.
    BindTipHooks();
    IHUDTips* hooked = CreateSkillTemplateTip(&spell, 0, 0);
    // A dynamic_cast of null gives null, so this one check covers both a missing tip and one of
    // another type.
    EXPECT_NE(dynamic_cast<CHUDRichTips*>(hooked), nullptr);
    CObjectBankMgr::GetInstance()->DestroyTips(hooked);
    hooked = CreateSkillTip(&entry, 1, 0);
    EXPECT_NE(dynamic_cast<CHUDRichTips*>(hooked), nullptr);
    CObjectBankMgr::GetInstance()->DestroyTips(hooked);

    // A filled cost list is what turns the null result above into a tip. The player is also one
    // level short of the requirement, which does not stop the tip from being created.
    tiplines::SetText(spell.szConsume, "5");
    SetPlayerLevel(10);
    spell.iReqLevel = 11;
    tips = tips::CreateSpellStudyTip(&spell);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetLabel()->GetRect().width, 133);
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
}

} // namespace
