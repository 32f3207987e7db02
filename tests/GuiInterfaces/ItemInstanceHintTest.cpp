// The item instance tooltip: the golden paragraph list of a worn, inlaid
// weapon in repair mode, one table of the lines an entry's values change,
// and the document writer's refusals, with the echo string table.
#include "ItemHintTestSupport.h"

#include <cmath>

#include "GuiTextFormats.h"
#include "HUDStringTable.h"
#include "HUDRichTips.h"
#include "KyvText.h"
#include "TipHooks.h"
#include "DlgNpcShop.h"

namespace {

using itemhinttest::ItemHintTest;
using itemhinttest::Zeroed;

constexpr uint32_t kIihWhite = 0xFFFFFFFF;
constexpr uint32_t kIihRed = 0xFFFF0000;
constexpr uint32_t kIihGreen = 0xFF00FF00;
constexpr uint32_t kIihYellow = 0xFFFFFF00;
constexpr uint32_t kIihBlue = 0xFF00B0F0;

std::string IihUtf8(const std::u16string& text)
{
    std::string out;
    WStringToMultiByte(text, out, true);
    return out;
}

class ItemInstanceHintTest : public ItemHintTest {
protected:
    void SetUp() override
    {
        ItemHintTest::SetUp();
        m_pShop = std::make_unique<DlgNpcShop>();
    }
    void TearDown() override
    {
        m_pShop.reset();
        ItemHintTest::TearDown();
    }
    ItemImage Entry(uint32_t templateId, float durability = 0.0f)
    {
        ItemImage entry = guitest::MakeItem(templateId);
        entry.fWear = durability;
        return entry;
    }
    std::string BuildEntry(const ItemImage& entry, int32_t equipped = 0)
    {
        CItemInstanceHint hint;
        hint.SetEntry(&entry);
        hint.SetEquipped(equipped);
        return hint.Build();
    }
    std::unique_ptr<DlgNpcShop> m_pShop;
};

TEST_F(ItemInstanceHintTest, GoldenWornWeapon)
{
    ItemTemplate& sword = AddItem(100, "Sword", 1, 4);
    sword.iEquipSlot = 19;
    sword.iBindType = 2;
    sword.iFray = 100;
    sword.iReuseB = 1000;
    sword.fMinPhyAtk = 10;
    sword.fMaxPhyAtk = 20;
    sword.iMaxHole = 3;
    sword.iSalePrice = 0;
    std::strcpy(sword.szDesc, "Old");
    AddItem(600, "Stone", 3, 2).fPhyDef = 7;
    m_Hints.m_Items[600].iIconID = 4242;
    EquipAttrTemplate& upgrade = AddAttr(50, 2);
    upgrade.iAttrTypeA = 5;
    upgrade.fAttrValA = 3;
    std::strcpy(AddAttr(51, 0).szAttrName, "Ice");
    ItemImage entry = Entry(100, 90);
    entry.nStarAttrId = 50;
    entry.nMagicAttrId = 51;
    entry.dwFlags = 0x2;
    entry.nHoles = 2;
    entry.dwStones[0] = 600;
    entry.fAttrValues[1] = 8.0f; // physical attack level
    std::strcpy(entry.szMaker, "Smith");
    m_pShop->Show(true);
    m_pShop->m_bRepairMode = true;

    const std::vector<std::string> expected = {
        Line("IDS_HINT_ITEM_DRESSING", kIihBlue),
        Line("Sword", Grade(4), 1008),
        Para("<Sprite src = \"hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_1.spr\"></Sprite>"
             "<Sprite src = \"hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_1.spr\"></Sprite>"),
        Line("IDS_HINT_ITEM_BIND", kIihGreen),
        Line("IDS_HINT_ITEM_FRAY(90,100)", kIihWhite),
        Line("IDS_HINT_ITEM_REPAIRPRICE(" + IihUtf8(FormatMoney(100, false, 4)) + ")", kIihWhite),
        Line("IDS_HINT_ITEM_PHYSICAL_ATTACK(10,20)", kIihWhite),
        Line("IDS_HINT_ITEM_MAGICITEMIce", kIihGreen),
        Para(Image(4242, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_PHY_DEF(7)", Grade(2))),
        Para(Image(1000419, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_CAN_EMBED", kIihGreen)),
        Para(Image(1000454, 16, 16) + Str("IDS_HINT_ITEM_CAN_BROACH", kIihGreen)),
        Line("IDS_HINT_ITEM_EQUIP_EMBED_HINT", kIihGreen),
        Para(Str("IDS_HINT_ITEM_EQUIP_PHY_ATTACK_LEVEL(11)", kIihGreen) +
             Str("IDS_HINT_BRACKET1+3IDS_HINT_BRACKET2", kIihGreen)),
        Line("IDS_HINT_ITEM_FORGE_WHO(Smith)", kIihGreen),
        Line("IDS_HINT_ITEM_CANT_SALE", kIihWhite),
        Line("Old", 0xFFFFCC00),
    };
    EXPECT_EQ(itemhinttest::ItemHintParagraphs(BuildEntry(entry, 1)), expected);
}

TEST_F(ItemInstanceHintTest, EntryEdgeCases)
{
    const struct {
        const char* what;
        std::function<void(ItemTemplate&, ItemImage&)> arrange;
        uint32_t type;
        std::vector<std::string> has;
        std::vector<std::string> hasNot;
    } cases[] = {
        {"a bound instance of a pick-up binding shows the bound line",
         [](ItemTemplate& t, ItemImage& e) {
             t.iBindType = 2;
             e.dwFlags = 0x2;
         },
         3, {Line("IDS_HINT_ITEM_BIND", kIihGreen)}, {"BIND_PICK"}},
        {"durability 10 of 100 is red",
         [](ItemTemplate& t, ItemImage& e) {
             t.iFray = 100;
             e.fWear = 10;
         },
         1, {Line("IDS_HINT_ITEM_FRAY(10,100)", kIihRed)}, {}},
        {"durability 11 of 100 is white",
         [](ItemTemplate& t, ItemImage& e) {
             t.iFray = 100;
             e.fWear = 11;
         },
         1, {Line("IDS_HINT_ITEM_FRAY(11,100)", kIihWhite)}, {}},
        {"two opened holes of five with one jewel",
         [&](ItemTemplate& t, ItemImage& e) {
             t.iMaxHole = 5;
             e.nHoles = 2;
             e.dwStones[1] = 610;
             AddItem(610, "Ruby", 3).fHpLevel = 30;
             m_Hints.m_Items[610].fReuseE = 2;
         },
         1,
         {Para(Image(1000419, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_CAN_EMBED", kIihGreen)) +
          Para(Image(10000, 16, 16) + Str("IDS_HINT_ITEM_JEWEL_HP_LEVEL(30)", Grade(1))) +
          Para(Image(1000454, 16, 16) + Str("IDS_HINT_ITEM_CAN_BROACH", kIihGreen)) +
          Para(Image(1000454, 16, 16) + Str("IDS_HINT_ITEM_CAN_BROACH", kIihGreen)) +
          Para(Image(1000454, 16, 16) + Str("IDS_HINT_ITEM_CAN_BROACH", kIihGreen)) +
          Line("IDS_HINT_ITEM_EQUIP_EMBED_HINT", kIihGreen)},
         {"INLAY_TAO_ADD"}},
        {"closed holes stop at the entry's stone places",
         [](ItemTemplate& t, ItemImage&) { t.iMaxHole = 2000000000; }, 1, {}, {}},
        {"full durability shows no repair price in repair mode",
         [&](ItemTemplate& t, ItemImage& e) {
             t.iFray = 100;
             t.iReuseB = 1000;
             e.fWear = 100;
             m_pShop->Show(true);
             m_pShop->m_bRepairMode = true;
         },
         1, {}, {"REPAIRPRICE"}},
        {"a repair below 1 costs 1",
         [&](ItemTemplate& t, ItemImage& e) {
             t.iFray = 100;
             t.iReuseB = 1;
             e.fWear = 99;
         },
         1, {Line("IDS_HINT_ITEM_REPAIRPRICE(" + IihUtf8(FormatMoney(1, false, 4)) + ")", kIihWhite)}, {}},
        {"a repair of a worn-down item is red",
         [&](ItemTemplate& t, ItemImage& e) {
             t.iFray = 100;
             t.iReuseB = 10;
             e.fWear = 5;
         },
         1, {Line("IDS_HINT_ITEM_REPAIRPRICE(" + IihUtf8(FormatMoney(9, false, 4)) + ")", kIihRed)}, {}},
        {"no repair price outside repair mode",
         [&](ItemTemplate& t, ItemImage& e) {
             t.iFray = 100;
             t.iReuseB = 1000;
             e.fWear = 50;
             m_pShop->m_bRepairMode = false;
         },
         1, {}, {"REPAIRPRICE"}},
        {"no durability maximum: no durability, no repair price",
         [&](ItemTemplate& t, ItemImage& e) {
             t.iReuseB = 1000;
             e.fWear = 5;
             m_pShop->m_bRepairMode = true;
         },
         1, {}, {"REPAIRPRICE", "FRAY"}},
        {"no uses left is red",
         [](ItemTemplate& t, ItemImage& e) {
             t.iUseCount = 5;
             e.nUseCount = 0;
         },
         3, {Line("IDS_HINT_ITEM_AVAILABLE_TIME(0)", kIihRed)}, {}},
        {"a template without a use count shows none",
         [](ItemTemplate&, ItemImage& e) { e.nUseCount = 3; }, 3, {}, {"AVAILABLE_TIME"}},
        {"a memory value of 800 is map 800",
         [&](ItemTemplate&, ItemImage& e) {
             e.nStoredMap = 800;
             e.fStoredPos[0] = 12.7f;
             e.fStoredPos[2] = -3.2f;
             std::strcpy((m_Hints.m_Maps[800] = Zeroed<MapData>()).szName, "Vale");
         },
         42, {Line("IDS_HINT_MEMORY_ITEM(Vale,12,-3)", kIihWhite)}, {}},
        {"a remainder above 1000 is divided, whatever the millions",
         [&](ItemTemplate&, ItemImage& e) {
             e.nStoredMap = 7045123;
             std::strcpy((m_Hints.m_Maps[45] = Zeroed<MapData>()).szName, "Port");
         },
         42, {Line("IDS_HINT_MEMORY_ITEM(Port,0,0)", kIihWhite)}, {}},
        {"a pet that does not attack",
         [](ItemTemplate& t, ItemImage&) { t.iReuseA = 3; }, 29,
         {Line("IDS_HINT_ITEM_PET_SUM(3)", kIihGreen) + Line("IDS_HINT_ITEM_PET_ATTACK_NO", kIihGreen)}, {}},
        {"a maker's ampersand is escaped, not markup",
         [](ItemTemplate&, ItemImage& e) { std::strcpy(e.szMaker, "A&B"); }, 3,
         {Line("IDS_HINT_ITEM_FORGE_WHO(A&amp;B)", kIihGreen)}, {}},
        {"a maker's name stops at 35 characters",
         [](ItemTemplate&, ItemImage& e) { std::memset(e.szMaker, 'm', sizeof(e.szMaker)); }, 3,
         {Line("IDS_HINT_ITEM_FORGE_WHO(" + std::string(35, 'm') + ")", kIihGreen)}, {}},
        {"an entry level 0 on type 11 gives no level line",
         [](ItemTemplate& t, ItemImage&) { t.iItemLevel = 5; }, 11, {}, {"IDS_HINT_ITEM_LEVEL"}},
        {"an entry level 0 elsewhere takes the template's",
         [](ItemTemplate& t, ItemImage&) { t.iItemLevel = 5; }, 3, {Line("IDS_HINT_ITEM_LEVEL(5)", kIihYellow)}, {}},
        {"a judging fee hides the level",
         [](ItemTemplate& t, ItemImage& e) {
             t.iJudgeFee = 10;
             e.nItemLevel = 4;
         },
         3, {}, {"IDS_HINT_ITEM_LEVEL"}},
        {"a running lifetime is a timer",
         [](ItemTemplate& t, ItemImage& e) {
             t.iLifeTime = 999;
             e.nLifetime = 3600;
         },
         3,
         {"<Paragraph><Timer id=\"-1\" second=\"3600\" color=\"0xffffcc00\" fontstyle=\"10000\" timeouttext=\"\" "
          "timeprecision=\"2\">IDS_HINT_ITEM_REMAIN_TIME</Timer></Paragraph>"},
         {"EXIST_TIME"}},
        {"a ticket's value", [](ItemTemplate&, ItemImage& e) { e.nPrice = 77; }, 36,
         {Line("IDS_HINT_BUSINESSITEM_TICKET(77)", kIihWhite)}, {}},
        {"a partner experience item", [](ItemTemplate&, ItemImage& e) { e.nEnergyA = 900; }, 63,
         {Line("IDS_HINT_ITEM_PARTNEREXP(900)", kIihGreen)}, {}},
        {"remaining energy first, the template's amount second",
         [](ItemTemplate& t, ItemImage& e) {
             t.iReuseC = 500;
             e.nEnergyA = 120;
         },
         60, {Line("IDS_HINT_ITEM_REMAIN_ENERGY_HP(120,500)", kIihWhite)}, {"ENERGY_MP"}},
        {"a hang-up item that is not running, with no time left",
         [](ItemTemplate&, ItemImage& e) { e.nHangUpTime = 0; }, 58,
         {Line("IDS_HINT_ITEM_HANGUP_INVALID", kIihWhite)}, {}},
        {"trade goods show their sale price",
         [](ItemTemplate& t, ItemImage&) { t.iSalePrice = 0; }, 37, {Line("IDS_HINT_ITEM_CANT_SALE", kIihWhite)}, {}},
    };
    uint32_t id = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemTemplate& item = AddItem(++id, "Thing", c.type);
        ItemImage entry = Entry(id);
        c.arrange(item, entry);
        const std::string markup = BuildEntry(entry);
        for (const std::string& paragraph : c.has)
            EXPECT_NE(markup.find(paragraph), std::string::npos) << paragraph << "\nin " << markup;
        for (const std::string& text : c.hasNot)
            EXPECT_EQ(markup.find(text), std::string::npos) << text << "\nin " << markup;
    }
}

TEST_F(ItemInstanceHintTest, AnEntryWithoutTemplateBuildsNothing)
{
    ItemImage noTemplate = Entry(999);
    CItemInstanceHint hint;
    EXPECT_EQ(hint.SetEntry(&noTemplate), 0);
    EXPECT_EQ(hint.SetEntry(nullptr), 0);
    EXPECT_EQ(hint.Build(), "");
    EXPECT_TRUE(hint.BuildLines().empty());
}

// The slot objects reach the builder through the hook the module's load
// step binds.
TEST_F(ItemInstanceHintTest, TheItemTipHookBuildsTheInstanceTooltip)
{
    AddItem(120, "Cup", 3).iIconID = 555;
    ItemImage entry = Entry(120);
    BindTipHooks();
    IHUDTips* tip = CreateItemTip(&entry, 0, 0);
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(static_cast<CHUDRichTips*>(tip)->GetIcon(), nullptr);
    tip->Release();
    ItemImage unknown = Entry(999);
    EXPECT_EQ(CreateItemTip(&unknown, 0, 0), nullptr);
    UnbindTipHooks();
}

} // namespace
