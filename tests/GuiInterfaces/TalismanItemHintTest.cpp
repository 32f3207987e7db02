// The talisman item tooltip: its order as a golden paragraph list and its
// edge cases as one table, against an echo string table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CharData.h"
#include "TalismanTestWords.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "TalismanItemHint.h"
#include "TipTestSupport.h"

namespace {

using tiptest::Line;
using tiptest::StringElement;

constexpr uint32_t kTalItemId = 300;
constexpr uint32_t kTalLookId = 301;
// All five aptitudes at 1700 would give grade 5.
constexpr int32_t kTalAptitudeGrade5 = 1700;

class CTalismanTipData : public guitest::CFakeGuiData {
public:
    std::map<uint32_t, int32_t> m_Nimbus;
    int32_t GetNimbusConsume(uint32_t quality) const override
    {
        auto it = m_Nimbus.find(quality);
        return it == m_Nimbus.end() ? 0 : it->second;
    }
};

class CTalismanTipObjects : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    bool m_bHasPlayer = true;
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_Player : nullptr; }
};

// The talisman record with its level by name and, in the words the tip once
// read them from (after the owner: template, look item, level, five
// aptitudes, attack, genius, five values, three spells, two counts), values
// the record does not hold there.
struct TalTipRecord {
    TrumpDetail detail;
    void Set(size_t word, int32_t value) { SetTalismanWord(detail, int(word), uint32_t(value)); }
};

class TalismanItemHintTest : public tiptest::TipTest {
public: // the case tables' lambdas change the fixture
    void SetUp() override
    {
        tiptest::TipTest::SetUp();
        LoadEcho({{"IDS_HINT_ITEM_DRESSING", ""},
                  {"IDS_HINT_ITEM_BIND", ""},
                  {"IDS_HINT_ITEM_REQUIRED_LEVEL1", " %d"},
                  {"IDS_HINT_ITEM_CANT_SALE", ""},
                  {"IDS_HINT_ITEM_EQUIP_EMBED_HINT", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_LEVEL", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_ATTACK", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_ATTACK_VAL", " %d %d %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_ATTACK_VAL1", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_GENIUS", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_TYPE", " %s"},
                  {"IDS_DLG_PROPERTY_TALISMAN_TYPE_PHYSICAL_ATTACK", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_TYPE_MAGIC_ATTACK", ""},
                  {"IDS_HINT_TRUMP_MIXLIMIT_2", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_SPIRIT_CONSUME", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_COMPOSE_TIMES", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_REMAIN_COMPOSE_TIMES", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_ATTACK", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_ATTACK", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_DEF", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_DEF", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_APTITUDE_HP", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_PHYSICAL_ATTACK", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_MAGIC_ATTACK", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_PHYSICAL_DEF", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_MAGIC_DEF", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_HP_REGAIN", ""},
                  {"IDS_DLG_PROPERTY_TALISMAN_VAL_FMT1", " %d %g"},
                  {"IDS_DLG_PROPERTY_TALISMAN_VAL_FMT2", " %d"},
                  {"IDS_DLG_PROPERTY_TALISMAN_SPELL_LEVEL", "%d"}});
        g_pDataTemplate = &m_TalData;
        g_pServerObjectMgr = &m_Objects;

        ItemTemplate item{};
        item.nTemplateId = kTalItemId;
        std::strcpy(item.szName, "Jade & Bell");
        std::strcpy(item.szDesc, "Old||charm");
        item.nItemType = 11;
        item.iReqRace = 1;
        item.iReqSex = 3;
        item.iReqMinLevel = 20;
        item.iReqMaxLevel = -1;
        item.iUseCount = -1;
        item.iStackCount = 1;
        item.iIconID = 7100;
        m_TalData.m_Items[kTalItemId] = item;
        ItemTemplate look{};
        look.nTemplateId = kTalLookId;
        look.iIconID = 7200;
        m_TalData.m_Items[kTalLookId] = look;

        // The talisman template of the talisman item, keyed by its id.
        TrumpTemplate trump{};
        trump.nTrumpId = kTalItemId;
        trump.nTrumpItemId = kTalItemId;
        trump.iMixLimit = 2;
        trump.iMainCapacity = 0x6;
        m_TalData.m_Trumps[kTalItemId] = trump;
        m_TalData.m_Nimbus[5] = 30;
        m_TalData.m_Nimbus[1] = 10;

        SpellTemplate thunder{};
        thunder.nSpellId = 901;
        std::strcpy(thunder.szName, "Thunder");
        thunder.iIconId = 501;
        thunder.iSpellLevel = 3;
        m_TalData.m_Spells[901] = thunder;
        SpellTemplate frost{};
        frost.nSpellId = 903;
        std::strcpy(frost.szName, "Frost");
        frost.iIconId = 503;
        frost.iSpellLevel = 1;
        m_TalData.m_Spells[903] = frost;

        m_Objects.m_Player.SetWordAt(34, 30); // level
        m_Objects.m_Player.SetWordAt(40, 50); // spirit points

        m_Entry.nTemplateId = kTalItemId;
        m_Entry.byContainer = 2;
        m_Entry.dwFlags = 0x2;
        m_Entry.nStackCount = 1;

        m_Record.Set(1, 40);
        m_Record.detail.nLevel = 25;
        for (size_t i = 0; i < 5; ++i)
            m_Record.Set(4 + i, kTalAptitudeGrade5);
        m_Record.Set(9, 120); // attack
        m_Record.Set(10, 8);  // genius
        for (size_t i = 0; i < 5; ++i)
            m_Record.Set(11 + i, 40 + int32_t(i));
        m_Record.Set(16, 901);
        m_Record.Set(17, 902); // no such spell
        m_Record.Set(18, 903);
        m_Record.Set(19, 3); // compositions
        m_Record.Set(20, 2); // compositions left
    }
    void TearDown() override
    {
        g_pServerObjectMgr = nullptr;
        tiptest::TipTest::TearDown();
    }

    std::string BuildTip(int32_t equipped = 0)
    {
        CTalismanItemHint hint;
        hint.SetEntry(&m_Entry);
        hint.SetTalisman(&m_Record.detail);
        hint.SetEquipped(equipped);
        return hint.Build();
    }

    static std::string Stars(int count)
    {
        std::string line = "<Paragraph>";
        for (int i = 0; i < count; ++i)
            line += "<Sprite src = \"hud\\Sprite\\ItemLevelSpr\\TrumpStarSpr.spr\"></Sprite>";
        return line + "</Paragraph>";
    }
    static std::string TwoPart(const std::string& first, uint32_t firstColour, const std::string& second,
                               uint32_t secondColour)
    {
        return "<Paragraph>" + StringElement(first, firstColour) + StringElement(second, secondColour) +
               "</Paragraph>";
    }
    static std::string Spell(int32_t icon, const char* name, int32_t level)
    {
        return "<Paragraph><Image id=\"" + std::to_string(icon) + "\" width=\"-1\" height=\"-1\"></Image>" +
               StringElement(std::string(" ") + name + " ", kHintWhite) +
               StringElement("IDS_DLG_PROPERTY_TALISMAN_SPELL_LEVEL" + std::to_string(level), kHintWhite) +
               "</Paragraph>";
    }

    CTalismanTipData m_TalData;
    CTalismanTipObjects m_Objects;
    ITEM_INSTANCE m_Entry{};
    TalTipRecord m_Record;
};

// A worn talisman whose record's words are all full: the tip shows the
// record's level, the item's own lines and the lines of the talisman
// template its item names, and nothing of the grade, the attack, the genius,
// the aptitudes, the values, the spells or the composition counts, which the
// record does not hold.
TEST_F(TalismanItemHintTest, GoldenParagraphListOfAWornTalisman)
{
    const std::vector<std::string> expected = {
        // 1 worn, 2 name (escaped once) without a grade colour, 3 no stars,
        // 4 level
        Line("IDS_HINT_ITEM_DRESSING", kHintBlue),
        Line("Jade &amp; Bell", kHintWhite, kHintFontTitle),
        Stars(0),
        Line("IDS_DLG_PROPERTY_TALISMAN_LEVEL 25", kHintWhite),
        // 5 no upgrade stars, 6 no lifetime, bound
        Line("IDS_HINT_ITEM_BIND", kHintGreen),
        // 9 no ticket, 10 requirements
        Line("IDS_HINT_ITEM_REQUIRED_LEVEL1 20", kHintWhite),
        // 11 the talisman template's (the item's): type by the lowest bit of
        // 0x6, the mix limit; no spirit line without a grade
        Line("IDS_DLG_PROPERTY_TALISMAN_TYPE IDS_DLG_PROPERTY_TALISMAN_TYPE_MAGIC_ATTACK", kHintWhite),
        Line("IDS_HINT_TRUMP_MIXLIMIT_2", kHintWhite),
        // 15-18 nothing for a talisman of this kind, 19 price
        Line("IDS_HINT_ITEM_CANT_SALE", kHintWhite),
        // 20 description, cut at "||"
        Line("Old", kHintGold),
        Line("charm", kHintGold),
    };
    EXPECT_EQ(tiptest::SplitParagraphs(BuildTip(1)), expected);
}

TEST_F(TalismanItemHintTest, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(TalismanItemHintTest&)> change;
        std::vector<std::string> present;
        std::vector<std::string> absent; // texts no line may hold
    };
    const Case cases[] = {
        {"a talisman above the player's level is red",
         [](TalismanItemHintTest& t) { t.m_Record.detail.nLevel = 31; },
         {Line("IDS_DLG_PROPERTY_TALISMAN_LEVEL 31", kHintRed)},
         {}},
        {"without character data no level line",
         [](TalismanItemHintTest& t) { t.m_Objects.m_bHasPlayer = false; },
         {Line("IDS_HINT_ITEM_BIND", kHintGreen)},
         {"TALISMAN_LEVEL"}},
        {"no type name and no jewel lines even with holes",
         [](TalismanItemHintTest& t) {
             t.m_TalData.m_Items[kTalItemId].iMaxHole = 3;
             t.m_Entry.nHoles = 2;
             t.m_Entry.dwStones[0] = kTalLookId;
         },
         {Stars(0)},
         {"IDS_HINT_ITEM_EQUIP_EMBED_HINT", "1000419", "1000454"}},
        {"spell ids without records give no spell lines",
         [](TalismanItemHintTest& t) {
             t.m_Record.Set(16, 0);
             t.m_Record.Set(18, 904);
         },
         {Line("IDS_HINT_ITEM_CANT_SALE", kHintWhite)},
         {"SPELL_LEVEL"}},
    };
    const TalTipRecord saved = m_Record;
    const ITEM_INSTANCE savedEntry = m_Entry;
    const ItemTemplate savedItem = m_TalData.m_Items[kTalItemId];
    const TrumpTemplate savedTrump = m_TalData.m_Trumps[kTalItemId];
    for (const Case& c : cases) {
        m_Record = saved;
        m_Entry = savedEntry;
        m_TalData.m_Items[kTalItemId] = savedItem;
        m_TalData.m_Trumps[kTalItemId] = savedTrump;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player.SetWordAt(40, 50);
        c.change(*this);
        const std::string markup = BuildTip();
        const std::vector<std::string> lines = tiptest::SplitParagraphs(markup);
        for (const std::string& line : c.present)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << c.name << ": " << line;
        for (const std::string& text : c.absent)
            EXPECT_EQ(markup.find(text), std::string::npos) << c.name << ": " << text;
    }
}

TEST_F(TalismanItemHintTest, NothingWithoutEntryOrRecord)
{
    CTalismanItemHint noRecord;
    noRecord.SetEntry(&m_Entry);
    noRecord.SetTalisman(nullptr);
    EXPECT_EQ(noRecord.Build(), "");
    EXPECT_EQ(noRecord.GetGrade(), 0);

    CTalismanItemHint noEntry;
    noEntry.SetTalisman(&m_Record.detail);
    // The record holds no aptitudes: no grade.
    EXPECT_EQ(noEntry.GetGrade(), 0);
    EXPECT_EQ(noEntry.Build(), "");

    m_Entry.nTemplateId = 999;
    EXPECT_EQ(BuildTip(), "");
}

} // namespace
