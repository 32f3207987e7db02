// The item template tooltip: the golden paragraph list of a reward weapon,
// the short form, the upgrade bonuses and attribute values, requirements,
// suits, reward jewels and stars (one table of edge cases), and the lines of
// particular item kinds (a second table), all with the echo string table.
#include "ItemHintTestSupport.h"

#include "GuiTextFormats.h"
#include "HUDStringTable.h"
#include "KyvText.h"
#include "StallSpec.h"

namespace {

using itemhinttest::ItemHintTest;
using itemhinttest::Zeroed;

// Colours are written as alpha, red, green, blue, all of them opaque. The markup carries the same
// number in small letters, so kIhGreen appears there as 0xff00ff00.
constexpr uint32_t kIhWhite = 0xFFFFFFFF;
constexpr uint32_t kIhRed = 0xFFFF0000;
constexpr uint32_t kIhGreen = 0xFF00FF00;
constexpr uint32_t kIhYellow = 0xFFFFFF00;
constexpr uint32_t kIhGold = 0xFFFFCC00;
constexpr uint32_t kIhGrey = 0xFFBFBFBF;
constexpr uint32_t kIhViolet = 0xFF9966FF;

// Builds the star row of an upgrade: one sprite for each level, joined without a gap. The kind
// picks the picture, and the tests expect kind 1 at level 3, kind 2 at level 5 and kind 3 at level
// 7.
std::string IhSprites(int count, int kind)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<Sprite src = \"hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_" + std::to_string(kind) + ".spr\"></Sprite>";
    return out;
}

// Names and durations come as UTF-16 while the tooltip markup is a narrow string, so expected
// texts are converted before they are compared.
std::string IhUtf8(const std::u16string& text)
{
    std::string out;
    WStringToMultiByte(text, out, true);
    return out;
}

// Takes the expected duration from the formatter instead of fixed text, so these tests check which
// duration is shown and where, and not its wording. The argument is in seconds, while the
// templates hold thousandths: 90000 there is 90 here.
std::string IhDuration(int64_t seconds)
{
    std::u16string text;
    FormatDurationByFlags(text, seconds, 10);
    return IhUtf8(text);
}

// A stall style counts as owned by having an entry in the map; its contents do not matter, and a
// missing id gives null.
class CIhStalls final : public CStallSpec {
public:
    std::map<uint32_t, STALL_STYLE> m_Owned;
    const STALL_STYLE* GetShopStyle(uint32_t id) override
    {
        auto it = m_Owned.find(id);
        return it == m_Owned.end() ? nullptr : &it->second;
    }
};

class ItemHintBuildTest : public ItemHintTest {
protected:
    // Each call uses a new CItemHint, so nothing is carried over between builds except what the
    // fixture's own tables hold. Without a reward the template is shown on its own.
    std::string BuildTemplate(uint32_t id, const QuestRewardInfo* reward = nullptr)
    {
        CItemHint hint;
        hint.SetTemplate(m_Hints.GetItemTemplate(id));
        hint.SetReward(reward);
        return hint.Build();
    }
    // Zeroed at the start of each test but shared by the cases inside one, so a case that needs a
    // clean reward has to reset it.
    QuestRewardInfo m_Reward = Zeroed<QuestRewardInfo>();
};

TEST_F(ItemHintBuildTest, GoldenRewardWeapon)
{
    ItemTemplate& blade = AddItem(100, "Blade", 1, 3);
    blade.iEquipSlot = 19; // no power line
    blade.iBindType = 2;
    blade.iReqMinLevel = 20;
    blade.iFray = 100;
    blade.fMinPhyAtk = 10;
    blade.fMaxPhyAtk = 20;
    // Shown together with the upgrade bonus and rounded down: 3.7 + 12 = 15.7 gives 15, with the
    // bonus alone in brackets.
    blade.fPhyDef = 3.7f;
    blade.fHpLevel = 0.2f;
    // The upgrade multiplies this: 40 x 0.5 gives the 20.0 of the tao line, while the fight line
    // keeps the plain 40.
    blade.iItemFight = 40;
    // The template allows four holes but the reward opens two. Hole 1 holds the stone and hole 2
    // gives the one open-hole line; the other two are not shown.
    blade.iMaxHole = 4;
    blade.fPToughLevel = 9; // toughness is never placed
    // The description is cut at "||", and each piece becomes a paragraph of its own.
    std::strcpy(blade.szDesc, "Sharp||Old");
    m_Hints.m_Positions[19] = "Hands";
    m_Hints.m_Types[1] = Zeroed<ItemTypeProperty>();
    std::strcpy(m_Hints.m_Types[1].szTypeName, "Arms");
    ItemTemplate& stone = AddItem(600, "Stone", 3, 2);
    // A jewel's value is also rounded down, 7.9 to 7, and its line takes the colour of the stone's
    // own grade, not the weapon's.
    stone.fPhyDef = 7.9f;
    stone.iIconID = 4242;
    // Upgrade level 5 gives the five stars. Type 1 raises the hit points level and type 11 the
    // physical defence.
    EquipAttrTemplate& upgrade = AddAttr(50, 5);
    upgrade.iAttrTypeA = 1;
    upgrade.fAttrValA = 0.05f;
    upgrade.iAttrTypeB = 11;
    upgrade.fAttrValB = 12;
    upgrade.fAttrFight = 0.5f;
    // This record has a name and no values, so the magic formula adds just its name line.
    std::strcpy(AddAttr(51, 0).szAttrName, "Fire");
    QuestRewardInfo reward = Zeroed<QuestRewardInfo>();
    reward.nUpgradeId = 50;
    reward.nMagicFormula = 51;
    reward.iHoleCount = 2;
    reward.nEmbededJewel1 = 600;

    // The comparison covers the whole list, so a line that is new, lost or moved fails the test,
    // not only one with a changed text.
    const std::vector<std::string> expected = {
        Line("Blade", Grade(3), 1008),
        Para(IhSprites(5, 2)),
        Line("Arms", kIhWhite),
        Line("IDS_HINT_ITEM_BIND_PICK", kIhGreen),
        Line("IDS_HINT_ITEM_REQUIRED_LEVEL1(20)", kIhWhite),
        Line("Hands", kIhWhite),
        Line("IDS_HINT_ITEM_TEMPLATE_FRAY(100)", kIhWhite),
        Line("IDS_HINT_ITEM_PHYSICAL_ATTACK(10,20)", kIhWhite),
        Para(Str("IDS_HINT_ITEM_PHYSICAL_DEF(15)", kIhGreen) +
             Str("IDS_HINT_BRACKET1+12IDS_HINT_BRACKET2", kIhGreen)),
        Line("IDS_HINT_ITEM_MAGICITEMFire", kIhGreen),
        Para(Image(4242, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_PHY_DEF(7)", Grade(2))),
        Para(Image(1000419, 12, 12) + Str("IDS_HINT_ITEM_JEWEL_CAN_EMBED", kIhGreen)),
        Line("IDS_HINT_ITEM_EQUIP_EMBED_HINT", kIhGreen),
        Line("IDS_HINT_ITEM_TAO_ADD(20.0)", kIhYellow),
        Line("IDS_HINT_ITEM_EQUIP_FIGHT(40)", kIhGreen),
        Para(Str("IDS_HINT_ITEM_EQUIP_HP_LEVEL_PST(5.2)", kIhGreen) +
             Str("IDS_HINT_BRACKET1+5%IDS_HINT_BRACKET2", kIhGreen)),
        Line("IDS_HINT_ITEM_CANT_SALE", kIhWhite),
        Line("Sharp", kIhGold),
        Line("Old", kIhGold),
    };
    EXPECT_EQ(itemhinttest::ItemHintParagraphs(BuildTemplate(100, &reward)), expected);

    // The 47 steps are the whole template order: nothing else is placed.
    CItemHint hint;
    // Built a second time line by line: Build() must be the plain joining of what BuildLines()
    // returns, with nothing added between the lines.
    hint.SetTemplate(&blade);
    hint.SetReward(&reward);
    std::string joined;
    for (const std::string& line : hint.BuildLines())
        joined += line;
    EXPECT_EQ(joined, BuildTemplate(100, &reward));
}

TEST_F(ItemHintBuildTest, TemplateEdgeCases)
{
    // Parts of a suit, two of which are worn (one of them worn out but
    // without durability, one worn out with it).
    ItemTemplate& part = AddItem(210, "Helm", 1);
    // Only the helm carries the suite id, which is enough because the tooltip is built for it and
    // finds the other parts through the suite record.
    part.iSuiteId = 7;
    AddItem(211, "Boots", 1);
    // With durability to lose and none left, the gloves are worn but do not count. The helm and
    // boots have no iFray, so for them a durability of 0 means nothing, and the suit stands at two
    // of five.
    AddItem(212, "Gloves", 1).iFray = 50;
    AddItem(213, "Belt", 1);
    AddItem(214, "Cape", 1);
    SuiteTemplate& suit = m_Hints.m_Suites[7] = Zeroed<SuiteTemplate>();
    suit.suitePart1Id = 210;
    suit.suitePart2Id = 211;
    suit.suitePart3Id = 212;
    suit.suitePart4Id = 213;
    suit.suitePart5Id = 214;
    std::strcpy(suit.szSuiteName, "Guard");
    std::strcpy(suit.szDesc2Parts, "two");
    std::strcpy(suit.szDesc3Parts, "three");
    // The text "NULL" means that there is no effect at this number of parts, so no line for four
    // parts may appear.
    std::strcpy(suit.szDesc4Parts, "NULL");
    std::strcpy(suit.szDesc5Parts, "five");
    for (uint32_t id : {210u, 211u, 212u}) {
        ItemImage worn = guitest::MakeItem(id, 1, 0, "", 1);
        m_Worn.m_Worn.push_back(worn); // durability 0
    }

    // The cases run in table order on shared tables and build on one another: items 306, 308 and
    // 309 are made in one case and used again in the next, which changes only one value. Moving a
    // case can therefore break its neighbours. In the profession cases the mask is 1 shifted by
    // the profession, and the colour goes to the whole line: a mask without the player's
    // profession 1 turns every listed name red.
    const struct {
        const char* what;
        std::function<void()> arrange;
        uint32_t item;
        // Searched for as one piece of text. Paragraphs joined into a single entry must therefore
        // also stand next to each other and in that order.
        std::vector<std::string> has;    // paragraphs the build holds
        std::vector<std::string> hasNot; // texts it must not hold
    } cases[] = {
        {"type 64 gives the name and description only",
         [&] {
             ItemTemplate& note = AddItem(300, "Note", 64);
             // The durability and binding are set on purpose, to show that a type 64 item leaves
             // out lines it has the data for.
             note.iFray = 9;
             note.iBindType = 1;
             std::strcpy(note.szDesc, "read me");
         },
         300, {Line("Note", Grade(1), 1008), Line("read me", kIhGold)}, {"FRAY", "BIND", "CANT_SALE"}},
        {"a record name is escaped once",
         [&] { AddItem(301, "A&B <x>", 3); },
         301, {Line("A&amp;B &lt;x&gt;", Grade(1), 1008)}, {}},
        {"a suit of five with two counted colours its effects",
         [&] {}, 210,
         {Line("IDS_HINT_ITEM_EQUIP_SUITE_NAME_FMT(Guard,2,5)", kIhGold), Line("Helm", kIhWhite),
          Line("Boots", kIhWhite), Line("Gloves", kIhGrey), Line("Belt", kIhGrey), Line("Cape", kIhGrey),
          Line("IDS_HINT_ITEM_EQUIP_SUITE_DESC_FMT(2,two)", kIhViolet),
          Line("IDS_HINT_ITEM_EQUIP_SUITE_DESC_FMT(3,three)", kIhWhite),
          Line("IDS_HINT_ITEM_EQUIP_SUITE_DESC_FMT(5,five)", kIhWhite)},
         {"(4,"}},
        {"a profession mask lists every profession, red when the player's is missing",
         [&] { AddItem(302, "Staff", 1).iReqRace = (1 << 2) | (1 << 3); },
         302,
         {Para(Str("IDS_HINT_SPELL_RACE" + IhUtf8(GetProfessionName(2)), kIhRed) +
               Str("IDS_HINT_COMMA" + IhUtf8(GetProfessionName(3)), kIhRed))},
         {}},
        {"profession 1 of the mask is the player's",
         [&] { AddItem(303, "Axe", 1).iReqRace = (1 << 1) | (1 << 3); },
         303,
         {Para(Str("IDS_HINT_SPELL_RACE" + IhUtf8(GetProfessionName(1)), kIhWhite) +
               Str("IDS_HINT_COMMA" + IhUtf8(GetProfessionName(3)), kIhWhite))},
         {}},
        {"a player above the maximum level sees the level line red",
         [&] {
             ItemTemplate& item = AddItem(304, "Cap", 1);
             // The minimum of 10 is met, so the red comes from the maximum of 25 alone; both
             // bounds share one line and one colour.
             item.iReqMinLevel = 10;
             item.iReqMaxLevel = 25;
         },
         304, {Line("IDS_HINT_ITEM_REQUIRED_LEVEL(10,25)", kIhRed)}, {}},
        {"no level bounds give no level line",
         [&] { AddItem(305, "Cap", 1); }, 305, {}, {"REQUIRED_LEVEL"}},
        {"a renown requirement equal to the player's value is unmet",
         [&] {
             ItemTemplate& item = AddItem(306, "Sash", 1);
             item.iReqRenownId = 4;
             // The tooltip asks for more than this value: a standing of 500 is still red, and the
             // next case raises it by one to 501 and gets white.
             item.iReqRenownVal = 500;
             std::strcpy((m_Hints.m_Renowns[4] = Zeroed<RenownTemplate>()).szTitle, "Town");
             m_Renown.m_Values[4] = RenownEntry{4, 500};
         },
         306,
         {Line("IDS_HINT_SPELL_REQ_REPUT(Town," +
                   IhUtf8(GetReputationLevelName(m_Hints.m_Renowns[4], 500)) + ")",
               kIhRed)},
         {}},
        {"a renown requirement below the player's value is met",
         [&] { m_Renown.m_Values[4] = RenownEntry{4, 501}; },
         306,
         {Line("IDS_HINT_SPELL_REQ_REPUT(Town," +
                   IhUtf8(GetReputationLevelName(m_Hints.m_Renowns[4], 500)) + ")",
               kIhWhite)},
         {}},
        {"a whole physical dodge ignores the bonus; magic dodge takes it",
         [&] {
             ItemTemplate& item = AddItem(307, "Shoes", 1);
             // Both dodges start at 2.5 and are offered a bonus of 5. The physical line still
             // shows 2.5, while the magic one shows 2.5 + 5 = 7.5 rounded down to 7.
             item.fPhyDodgeLevel = 2.5f;
             item.fMagicDodgeLevel = 2.5f;
             EquipAttrTemplate& upgrade = AddAttr(60, 1);
             upgrade.iAttrTypeA = 13;
             upgrade.fAttrValA = 5;
             upgrade.iAttrTypeB = 14;
             upgrade.fAttrValB = 5;
             m_Reward.nUpgradeId = 60;
         },
         307,
         {Line("IDS_HINT_ITEM_EQUIP_PHY_DODGE_LEVEL(2.5)", kIhGreen),
          Para(Str("IDS_HINT_ITEM_EQUIP_MAG_DODGE_LEVEL(7)", kIhGreen) +
               Str("IDS_HINT_BRACKET1+5IDS_HINT_BRACKET2", kIhGreen))},
         {}},
        {"reward jewels in holes 1 and 3 with a tao sum",
         [&] {
             // Three holes with jewels in the first and third, so the line for the open second
             // hole must appear between them.
             AddItem(308, "Mail", 1).iMaxHole = 3;
             AddItem(610, "Ruby", 3).fHpLevel = 30;
             // The tao sum adds this field over the jewels, 1.5 + 1.0 = 2.5. It is shown from two
             // jewels on, which the next case checks by taking one out.
             m_Hints.m_Items[610].fReuseE = 1.5f;
             AddItem(611, "Jade", 3).fHpLevel = 20;
             m_Hints.m_Items[611].fReuseE = 1.0f;
             // Clears the upgrade left over from the dodge case, which would otherwise add its
             // bonuses and stars here.
             m_Reward = Zeroed<QuestRewardInfo>();
             m_Reward.iHoleCount = 3;
             m_Reward.nEmbededJewel1 = 610;
             m_Reward.nEmbededJewel3 = 611;
         },
         308,
         {Para(Image(10000, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_HP_LEVEL(30)", Grade(1))) +
              Para(Image(1000419, 12, 12) + Str("IDS_HINT_ITEM_JEWEL_CAN_EMBED", kIhGreen)) +
              Para(Image(10000, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_HP_LEVEL(20)", Grade(1))) +
              Line("IDS_HINT_ITEM_EQUIP_EMBED_HINT", kIhGreen) + Line("IDS_HINT_ITEM_INLAY_TAO_ADD(2.5)", kIhYellow)},
         {}},
        {"one reward jewel leaves out the tao sum",
         [&] { m_Reward.nEmbededJewel3 = 0; }, 308, {}, {"INLAY_TAO_ADD"}},
        {"upgrade level 7 shows seven stars of the third kind",
         [&] {
             AddItem(309, "Ring", 1);
             // The next case sets this same record to level 3 instead of making another one.
             AddAttr(61, 7);
             m_Reward = Zeroed<QuestRewardInfo>();
             m_Reward.nUpgradeId = 61;
         },
         309, {Para(IhSprites(7, 3))}, {}},
        {"upgrade level 3 shows the first kind",
         [&] { m_Hints.m_EquipAttrs[61].iAttrLevel = 3; }, 309, {Para(IhSprites(3, 1))}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // The reward is always passed, even in the cases that never touch it; a zeroed reward must
        // add nothing to the tooltip.
        const std::string markup = BuildTemplate(c.item, &m_Reward);
        std::string joined;
        for (const std::string& p : itemhinttest::ItemHintParagraphs(markup))
            joined += p;
        // Joining the paragraphs again must give the whole markup, which shows that no text stands
        // outside a paragraph.
        EXPECT_EQ(joined, markup);
        for (const std::string& paragraph : c.has)
            EXPECT_NE(markup.find(paragraph), std::string::npos) << paragraph << "\nin " << markup;
        for (const std::string& text : c.hasNot)
            EXPECT_EQ(markup.find(text), std::string::npos) << text;
        // Checked for every case, since toughness has no place in the template order whatever the
        // item is.
        EXPECT_EQ(markup.find("TOUGH"), std::string::npos);
    }
}

// One attribute value with its bonus: value, keys, bonus, the line.
TEST_F(ItemHintBuildTest, AttributeValuesWithBonuses)
{
    const char* const key = "IDS_HINT_ITEM_EQUIP_HP_LEVEL";
    const char* const pst = "IDS_HINT_ITEM_EQUIP_HP_LEVEL_PST";
    // The bonus is either plain or a percentage. 3 with a bonus of 12 shows 15 and +12, while 0.2
    // with 0.05 shows 5.2 and +5%, where the bonus counts as 5 points. A fraction without a
    // percent key gives no line at all. A negative bonus is taken off, 5 - 3 = 2, but gets no
    // brackets.
    const struct {
        const char* what;
        float value;
        const char* percentKey;
        float bonus;
        std::string line;
    } cases[] = {
        {"a fraction with a percent bonus", 0.2f, pst, 0.05f,
         Para(Str("IDS_HINT_ITEM_EQUIP_HP_LEVEL_PST(5.2)", kIhGreen) +
              Str("IDS_HINT_BRACKET1+5%IDS_HINT_BRACKET2", kIhGreen))},
        {"a fraction without a percent key", 0.2f, nullptr, 0.05f, ""},
        {"a plain bonus of 12", 3.0f, pst, 12.0f,
         Para(Str("IDS_HINT_ITEM_EQUIP_HP_LEVEL(15)", kIhGreen) +
              Str("IDS_HINT_BRACKET1+12IDS_HINT_BRACKET2", kIhGreen))},
        {"no base value, a bonus of 4", 0.0f, pst, 4.0f,
         Para(Str("IDS_HINT_ITEM_EQUIP_HP_LEVEL(4)", kIhGreen) +
              Str("IDS_HINT_BRACKET1+4IDS_HINT_BRACKET2", kIhGreen))},
        {"no base value and no bonus", 0.0f, pst, 0.0f, ""},
        {"a negative bonus lowers the value without text", 5.0f, pst, -3.0f,
         Line("IDS_HINT_ITEM_EQUIP_HP_LEVEL(2)", kIhGreen)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new hint for each case, so that no bonus stays behind for the next one.
        CItemHint hint;
        // Index 1 is the link between the two calls: AttributeLine gets the same number as its
        // fourth argument and looks up the bonus under it.
        hint.SetBonus(1, c.bonus);
        EXPECT_EQ(hint.AttributeLine(c.value, key, c.percentKey, 1, kIhGreen), c.line);
    }
    // 3.7 + 2.5 shows the floor of 6.2.
    CItemHint hint;
    hint.SetBonus(1, 2.5f);
    // rfind with position 0 tests only the beginning of the line, so the bracketed bonus text
    // behind the value is left open here.
    EXPECT_EQ(hint.AttributeLine(3.7f, key, pst, 1, kIhGreen).rfind("<Paragraph>" + Str("IDS_HINT_ITEM_EQUIP_HP_LEVEL(6)", kIhGreen), 0),
              0u);
    // Bonus indices outside the table are ignored.
    hint.SetBonus(22, 9.0f);
    hint.SetBonus(-1, 9.0f);
    // An outside index is harmless for reading as well: the value 1 is shown as it is, neither
    // with the 9 from index 22 nor with the one from -1.
    EXPECT_EQ(hint.AttributeLine(1.0f, key, pst, 22, kIhGreen), Line("IDS_HINT_ITEM_EQUIP_HP_LEVEL(1)", kIhGreen));
}

TEST_F(ItemHintBuildTest, TypeSectionEdgeCases)
{
    CIhStalls stalls;
    // The global points to a local object, so it has to be cleared before the test returns. The
    // loop uses only EXPECT checks, which do not leave the function early, so the reset at the end
    // is reached.
    g_pStallSpec = &stalls;
    // For the type 2 recoveries iReuseA is the hit points and iReuseB the mana. Amounts above 1
    // are shown as they are, 50 as 50, while a value of exactly 1 already counts as a share and
    // reads 100%.
    const struct {
        const char* what;
        std::function<void(ItemTemplate&)> arrange;
        uint32_t type;
        std::vector<std::string> has;
        std::vector<std::string> hasNot;
    } cases[] = {
        {"an immediate recovery of 50 hit points",
         [](ItemTemplate& t) { t.iReuseA = 50; }, 2,
         {Line("IDS_HINT_ITEM_USEIDS_HINT_ITEM_USE_IMMEDIATEIDS_HINT_ITEM_RECOVER_HP50", kIhGreen)}, {}},
        {"a recovery over time",
         [](ItemTemplate& t) {
             t.iReuseA = 50;
             // Times are in thousandths of a second: 10000 is shown as a duration of 10 seconds
             // and the interval of 2000 as 2.
             t.iPersistTime = 10000;
             t.iIntervalTime = 2000;
         },
         2,
         {Line("IDS_HINT_ITEM_USEIDS_HINT_ITEM_USE_INTERVAL(" + IhDuration(2) + ")IDS_HINT_ITEM_RECOVER_HP50" +
                   "IDS_HINT_ITEM_USE_PERSIST(" + IhDuration(10) + ")",
               kIhGreen)},
         {}},
        {"a negative persist time writes an empty paragraph",
         [](ItemTemplate& t) {
             t.iReuseB = 5;
             // The paragraph itself is still written, only with nothing in it, although there is a
             // mana amount to show.
             t.iPersistTime = -1;
         },
         2, {"<Paragraph><String color = \"0xff00ff00\" fontstyle= \"10000\" blankchar=\"0\"></String></Paragraph>"},
         {"RECOVER"}},
        {"a recovery of exactly 1 is 100 percent",
         [](ItemTemplate& t) { t.iReuseB = 1; }, 2,
         {Line("IDS_HINT_ITEM_USEIDS_HINT_ITEM_USE_IMMEDIATEIDS_HINT_ITEM_RECOVER_MP100%", kIhGreen)}, {}},
        {"an energy item without scaling shows its amounts",
         [](ItemTemplate& t) {
             t.iReuseA = 300;
             t.iReuseB = 200;
         },
         60, {Line("IDS_HINT_ITEM_USE_ENERGY_HP(300)", kIhGreen) + Line("IDS_HINT_ITEM_USE_ENERGY_MP(200)", kIhGreen)},
         {}},
        {"a cool-down that is not running",
         [](ItemTemplate& t) { t.iCoolTime = 90000; }, 3,
         {Line("IDS_HINT_ITEM_COOLTIME" + IhDuration(90), kIhGreen)}, {"<Timer"}},
        {"a price of 0 cannot be sold", [](ItemTemplate&) {}, 3, {Line("IDS_HINT_ITEM_CANT_SALE", kIhWhite)}, {}},
        {"trade goods outside a trade run have no price", [](ItemTemplate&) {}, 37, {}, {"PRICE", "CANT_SALE"}},
        {"two texts each followed by the separator give three paragraphs",
         [](ItemTemplate& t) { std::strcpy(t.szDesc, "one||two||"); }, 3,
         {Line("one", kIhGold) + Line("two", kIhGold) +
          "<Paragraph><String color = \"0xffffcc00\" fontstyle= \"10000\" blankchar=\"0\"></String></Paragraph>"},
         {}},
        {"a learned spell book shows only the studied line",
         [&](ItemTemplate& t) {
             // iSpellObtain is the spell that the book teaches and iReuseA the one that must come
             // before it. Once the first is learned, neither the unlearned line nor the
             // prerequisite is shown.
             t.iSpellObtain = 77;
             t.iReuseA = 78;
             m_Spells.m_Learned = {77};
         },
         5, {Line("IDS_HINT_SPELL_STUDIED", kIhRed)}, {"UNSTUDIED", "PRECONDITION"}},
        {"a prerequisite of level 0 takes the level-less key",
         [&](ItemTemplate& t) {
             t.iSpellObtain = 77;
             t.iReuseA = 78;
             // The previous case left spell 77 learned, and the book would then show only its
             // studied line.
             m_Spells.m_Learned.clear();
             // The zeroed spell keeps level 0, and that is what selects the key without a level.
             // The line is red because spell 78 is not learned.
             SpellTemplate& spell = m_Hints.m_Spells[78] = Zeroed<SpellTemplate>();
             spell.nSpellId = 78;
             std::strcpy(spell.szName, "Slash");
         },
         5,
         {Line("IDS_HINT_SPELL_UNSTUDIED", kIhWhite) + Line("IDS_HINT_SPELL_PRECONDITIONZERO(Slash)", kIhRed)}, {}},
        {"a stall style the player owns is red",
         [&](ItemTemplate& t) {
             t.iReuseA = 3;
             // An empty style is enough, because only its presence is asked for; the next case
             // uses style 4, which has no entry.
             stalls.m_Owned[3] = STALL_STYLE{};
         },
         40, {Line("IDS_HINT_ITEM_STALL_HOLD_YES", kIhRed)}, {}},
        {"one he does not own is white",
         [&](ItemTemplate& t) { t.iReuseA = 4; }, 40, {Line("IDS_HINT_ITEM_STALL_HOLD_NO", kIhWhite)}, {}},
        {"a partner item shows its partner's level, experience and state",
         [&](ItemTemplate& t) {
             // The partner is found under the item's own template id, not through one of the
             // item's fields.
             PartnerTemplate& partner = m_Hints.m_Partners[t.nTemplateId] = Zeroed<PartnerTemplate>();
             partner.nPartnerId = t.nTemplateId;
             partner.initLevel = 2;
             partner.initEnergy = 50;
             partner.initStoves = 1;
             partner.stoveMax = 3;
             m_Hints.m_PartnerLevels[1] = Zeroed<RaceLevelTemplate>();
             // The experience line for a partner of level 2 comes from the entry of level 1, thus
             // 100, and what remains to the next level is 250 - 100 = 150.
             m_Hints.m_PartnerLevels[1].iNextLevelExp = 100;
             m_Hints.m_PartnerLevels[2] = Zeroed<RaceLevelTemplate>();
             m_Hints.m_PartnerLevels[2].iNextLevelExp = 250;
         },
         47,
         {Line("IDS_HINT_FELLOW_TOTELEVEL(2)", kIhWhite) + Line("IDS_HINT_FELLOW_LEVEL(2)", kIhWhite) +
          Line("IDS_HINT_FELLOW_EXP(100)", kIhWhite) + Line("IDS_HINT_FELLOW_UPGRADEEXP(150)", kIhWhite) +
          Line("IDS_HINT_FELLOW_ENERGY(50)", kIhWhite) + Line("IDS_HINT_FELLOW_STOVES(1,3)", kIhWhite)},
         {}},
        {"partner food is not placed by the template order",
         [](ItemTemplate& t) { t.iReuseA = 5; }, 48, {}, {"FELLOWFEED"}},
        {"partner equipment shows its values, mood up only when set",
         [](ItemTemplate& t) { t.fMinPhyAtk = 12.9f; }, 51, {Line("IDS_HINT_FELLOW_EQUIP_DEFEND(12)", kIhWhite)},
         {"MOODUP"}},
    };
    // Raised before use, so the first item is 401. Each case gets an item of its own and its
    // template starts without the settings of earlier cases; learned spells and owned stalls do
    // carry over.
    uint32_t id = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemTemplate& item = AddItem(++id, "Thing", c.type);
        c.arrange(item);
        const std::string markup = BuildTemplate(id);
        for (const std::string& paragraph : c.has)
            EXPECT_NE(markup.find(paragraph), std::string::npos) << paragraph << "\nin " << markup;
        for (const std::string& text : c.hasNot)
            EXPECT_EQ(markup.find(text), std::string::npos) << text;
    }
    g_pStallSpec = nullptr;
}

TEST_F(ItemHintBuildTest, ARunningCooldownIsATimer)
{
    AddItem(450, "Potion", 3).iCoolTime = 90000;
    // Reports a cool-down of 90 seconds of which 30.5 have passed. The 59.5 that remain are cut to
    // the 59 in the timer.
    GetGuiServiceHooks().getItemCooldown = [](float& total, float& elapsed, uint32_t id) {
        total = 90.0f;
        elapsed = 30.5f;
        return id == 450 ? 1 : 0;
    };
    // The text for when the timer runs out is the ordinary cool-down line with the full 90
    // seconds, the same as for an item whose cool-down is not running.
    const std::string timer = "<Paragraph><Timer id=\"-1\" second=\"59\" color=\"0xff00ff00\" fontstyle=\"10000\" "
                              "timeouttext=\"IDS_HINT_ITEM_COOLTIME" +
                              IhDuration(90) + "\" timeprecision=\"2\">IDS_HINT_ITEM_COOLTIME_FMT</Timer></Paragraph>";
    EXPECT_NE(BuildTemplate(450).find(timer), std::string::npos) << BuildTemplate(450);
}

TEST_F(ItemHintBuildTest, ARecipeNestsItsProductOnce)
{
    // A mixing recipe whose product is the recipe itself.
    ItemTemplate& recipe = AddItem(700, "Scroll", 39);
    recipe.iReuseA = 0;
    // This is the number of the mixing record, and it is also the number by which a recipe counts
    // as learned, not the item id 700.
    recipe.iReuseB = 5;
    ItemMixTemplate& mix = m_Hints.m_Mixes[5] = Zeroed<ItemMixTemplate>();
    // The recipe makes itself, so a tooltip that showed the product's product as well would never
    // end.
    mix.nProductAId = 700;
    const std::string markup = BuildTemplate(700);
    const std::string separator = Para(Image(2188, -1, -1));
    const size_t at = markup.find(separator);
    ASSERT_NE(at, std::string::npos);
    // A second separator would mean that the nested tooltip had opened its own product.
    EXPECT_EQ(markup.find(separator, at + 1), std::string::npos);
    // The product's own tooltip follows the separator, without recipe lines.
    const std::string product = markup.substr(at + separator.size());
    EXPECT_EQ(product.rfind(Line("Scroll", Grade(1), 1008), 0), 0u);
    // "LEARNED" is also part of "UNLEARNED", so this one search rules out both recipe lines in the
    // product's part.
    EXPECT_EQ(product.find("LEARNED"), std::string::npos);
    // The recipe's own state is looked for only in the text before the separator.
    EXPECT_NE(markup.substr(0, at).find(Line("IDS_HINT_ITEM_UNLEARNED", kIhWhite)), std::string::npos);

    // A learned recipe is red; a recipe without product has no separator.
    m_Materials.m_Known = {5};
    // mix refers to the stored record itself, so this changes what the next builds read.
    mix.nProductAId = 0;
    EXPECT_NE(BuildTemplate(700).find(Line("IDS_HINT_ITEM_LEARNED", kIhRed)), std::string::npos);
    EXPECT_EQ(BuildTemplate(700).find(separator), std::string::npos);
}

} // namespace
