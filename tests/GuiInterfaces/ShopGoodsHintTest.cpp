// The goods tooltips: shop goods (binding, requirements, prices) and mall
// goods (lifetime), each with a golden paragraph list, and the edge cases of
// both as one table, against an echo string table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CharData.h"
#include "GuiTextFormats.h"
#include "HUDStringTable.h"
#include "MallGoodsHint.h"
#include "ObjectBankMgr.h"
#include "ReputationSpec.h"
#include "ServerObjectMgr.h"
#include "ShopGoodsHint.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TipTestSupport.h"
#include "TipHooks.h"
#include "TitelSpec.h"

namespace {

using tiptest::Line;
using tiptest::StringElement;

// Feeds raw goods records to the shop and mall hints and compares the markup they build, paragraph
// by paragraph, with expected lines. The fixture points the global specs at in-memory fakes and
// loads strings that echo their key and arguments, so an expected line can be spelled out from the
// key. SetUp fills one item, one token, one renown and one title. A test changes the records or
// the fakes and then calls BuildShop or BuildMall, which makes a fresh hint and reads that shared
// state.
constexpr uint32_t kGoodsItemId = 500;
constexpr uint32_t kGoodsTokenId = 501;
constexpr uint32_t kGoodsRenownId = 6;
constexpr uint32_t kGoodsTitleId = 77;
constexpr int32_t kGoodsItemIcon = 7300;
constexpr int32_t kGoodsTokenIcon = 7301;

// Adds renown and title tables to the fake data. A lookup gives a pointer into the map, or null
// for an unknown key, which is how a test gets a missing renown or title.
class CGoodsTipData : public guitest::CFakeGuiData {
public:
    std::map<uint32_t, RenownTemplate> m_Renowns;
    // Keyed by {type, level}, the two values a title requirement carries. The title's own id (77)
    // is not part of the key.
    std::map<std::pair<uint32_t, uint32_t>, TitleTemplate> m_Titles;
    const RenownTemplate* GetRenownTemplate(uint32_t id) const override
    {
        auto it = m_Renowns.find(id);
        return it == m_Renowns.end() ? nullptr : &it->second;
    }
    const TitleTemplate* GetTitleByTypeLevel(uint32_t type, uint32_t level) const override
    {
        auto it = m_Titles.find({type, level});
        return it == m_Titles.end() ? nullptr : &it->second;
    }
};

// The player's standing per renown, kept apart from the renown templates. Clearing these entries
// leaves the template's name and limits in place, so the requirement line can still be written,
// but unmet.
class CGoodsTipRenowns : public CReputationSpec {
public:
    std::map<uint32_t, RenownEntry> m_Entries;
    const RenownEntry* GetRenown(uint32_t id) override
    {
        auto it = m_Entries.find(id);
        return it == m_Entries.end() ? nullptr : &it->second;
    }
};

class CGoodsTipTitles : public CTitelSpec {
public:
    // Empty by default, so a title requirement is unmet until a test inserts the title's id here.
    std::set<uint32_t> m_InUse;
    bool IsTitleInUse(uint32_t id) override { return m_InUse.count(id) != 0; }
};

class CGoodsTipObjects : public CServerObjectMgr {
public:
    // Starts zeroed; SetUp then fills the one word the tussle requirement is compared with.
    CHAR_DATA m_Player{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
};

// The 84-byte shop goods record, by words.
struct ShopGoodsRecord84 {
    // Word 1 is the template id, words 5 to 10 are two costs of three words, words 11 to 19 three
    // requirements of three words, and word 20 the binding. Left at zero, the costs and
    // requirements show no line.
    uint32_t words[21] = {};
    // The index must be 0 or 1. Cost 1 fills words 8 to 10; an index of 2 would run into words 11
    // to 13, the first requirement.
    void Cost(size_t i, int32_t kind, int32_t amount, uint32_t item)
    {
        words[5 + 3 * i] = uint32_t(kind);
        words[6 + 3 * i] = uint32_t(amount);
        words[7 + 3 * i] = item;
    }
    // The index must be 0 to 2. Requirement 2 fills words 17 to 19, right before the binding word;
    // an index of 3 would overwrite the binding and run past the array.
    void Requirement(size_t i, int32_t kind, int32_t a, int32_t b)
    {
        words[11 + 3 * i] = uint32_t(kind);
        words[12 + 3 * i] = uint32_t(a);
        words[13 + 3 * i] = uint32_t(b);
    }
    // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and reads back as -1 through a
    // signed field.
    void Bind(int32_t type) { words[20] = uint32_t(type); }
    // Points into this record, so the record must outlive whatever reads the bytes.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words); }
};

// The 1340-byte mall goods record.
struct MallGoodsRecord1340 {
    uint8_t bytes[1340] = {};
    // Copies the four bytes in host order, which puts no alignment demand on the offset. The
    // offset may be at most 1336 to stay inside the record.
    void Word(size_t offset, uint32_t value) { std::memcpy(bytes + offset, &value, 4); }
};

class ShopGoodsHintTest : public tiptest::TipTest {
public: // the case tables' lambdas change the fixture
    void SetUp() override
    {
        tiptest::TipTest::SetUp();
        // Each pair is a key and what follows it in the echoed text. An empty tail gives the bare
        // key; " %s x%d" with Jade Token and 3 gives "IDS_HINT_SHOP_CONSUME Jade Token x3".
        LoadEcho({{"IDS_HINT_ITEM_BIND_USE", ""},
                  {"IDS_HINT_ITEM_BIND_PICK", ""},
                  {"IDS_HINT_ITEM_RIGHTCLICK", ""},
                  {"IDS_HINT_ITEM_GROUP_STACK", " %d"},
                  {"IDS_HINT_ITEM_CANT_SALE", ""},
                  {"IDS_HINT_ITEM_EXIST_TIME", " %s"},
                  {"IDS_HINT_SPELL_BUYREQ_REPUT", " %s %s"},
                  {"IDS_DLG_PROPERTY_REPUTATION_LEVEL_1", ""},
                  {"IDS_DLG_PROPERTY_REPUTATION_LEVEL_2", ""},
                  {"IDS_HINT_SPELL_BUYREQ_TITLE", " %s"},
                  {"IDS_HINT_SPELL_BUYREQ_TUSSLE", " %d"},
                  {"IDS_HINT_SHOP_CONSUME1", ""},
                  {"IDS_HINT_SHOP_CONSUME", " %s x%d"},
                  {"IDS_HINT_SHOP_PRICE", " %s"}});
        g_pDataTemplate = &m_GoodsData;
        g_pRequtationSpec = &m_Renowns;
        g_pTitelSpec = &m_Titles;
        g_pServerObjectMgr = &m_Objects;

        ItemTemplate item{};
        item.nTemplateId = kGoodsItemId;
        // The angle brackets must come out as &lt; and &gt;, or the name would be read as markup.
        std::strcpy(item.szName, "Herb <fresh>");
        // The double bar splits the description: the golden lists expect "Smells" and "good" as
        // two paragraphs.
        std::strcpy(item.szDesc, "Smells||good");
        item.nItemType = 12;
        // With these race, sex and level values the golden lists hold no line about who may use
        // the item.
        item.iReqRace = 1;
        item.iReqSex = 3;
        item.iReqMaxLevel = -1;
        item.iUseCount = -1;
        item.iStackCount = 20;
        // Type 1 gives the BIND_USE line and type 2 the BIND_PICK line. The shop hint falls back
        // on this value when the goods' own binding is -1.
        item.iBindType = 1;
        item.iIconID = kGoodsItemIcon;
        m_GoodsData.m_Items[kGoodsItemId] = item;
        ItemTemplate token{};
        token.nTemplateId = kGoodsTokenId;
        std::strcpy(token.szName, "Jade Token");
        token.iIconID = kGoodsTokenIcon;
        m_GoodsData.m_Items[kGoodsTokenId] = token;

        RenownTemplate renown{};
        renown.nRenownId = kGoodsRenownId;
        std::strcpy(renown.szTitle, "Valor");
        // The two limits pick the level name: a requirement of 50 is expected as level 1, while
        // 500 and 501 are expected as level 2.
        renown.iUpLimit1 = 100;
        renown.iUpLimit2 = 1000;
        m_GoodsData.m_Renowns[kGoodsRenownId] = renown;
        TitleTemplate title{};
        title.nTitleId = kGoodsTitleId;
        std::strcpy(title.szName, "Hero");
        m_GoodsData.m_Titles[{3, 2}] = title;
        // The cases probe both sides of this value: asking for 500 is met, asking for 501 is not.
        m_Renowns.m_Entries[kGoodsRenownId] = RenownEntry{kGoodsRenownId, 500};
        m_Objects.m_Player.SetWordAt(89, 40); // tussle points

        m_Shop.words[1] = kGoodsItemId;
        // Has to be set, because the zeroed record would otherwise hold binding 0, which
        // suppresses the binding line instead of falling back on the template.
        m_Shop.Bind(-1);
        m_Mall.Word(offsetof(MallGoods, nTemplateId), kGoodsItemId);
    }
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override
    {
        g_pRequtationSpec = nullptr;
        g_pTitelSpec = nullptr;
        g_pServerObjectMgr = nullptr;
        tiptest::TipTest::TearDown();
    }

    // A new hint per call keeps one build from affecting the next. It gets the address of the
    // table's own item, so a change a test made to that template shows in the build.
    std::string BuildShop()
    {
        CShopGoodsHint hint;
        hint.SetTemplate(&m_GoodsData.m_Items[kGoodsItemId]);
        hint.SetGoods(m_Shop.Bytes());
        return hint.Build();
    }
    std::string BuildMall()
    {
        CMallGoodsHint hint;
        hint.SetTemplate(&m_GoodsData.m_Items[kGoodsItemId]);
        hint.SetGoods(m_Mall.bytes);
        return hint.Build();
    }
    // The lifetime line of a count of seconds (the string tables' units).
    static std::string LifeLine(int64_t seconds)
    {
        // The expected text goes through the duration formatter itself, so the tests pin the
        // number of seconds shown and not the wording of a duration.
        std::u16string wide;
        FormatDurationByFlags(wide, seconds, 10);
        std::string text;
        WideToMultiByte(wide.c_str(), text, true);
        return Line("IDS_HINT_ITEM_EXIST_TIME " + text, kHintGold);
    }
    // Takes the cost text from FormatCost, so a change in how money is written doesn't break the
    // price cases.
    static std::string PriceText(int32_t kind, int32_t amount)
    {
        std::string text;
        WideToMultiByte(FormatCost(kind, amount, 0).c_str(), text, true);
        return "IDS_HINT_SHOP_PRICE " + text;
    }
    // One paragraph of up to three parts: the label, the icon and the name with its count. The
    // parts share a paragraph, so a cost that spread over two lines would not match.
    static std::string ConsumeLine(int32_t icon, const char* name, int32_t count)
    {
        std::string image;
        // Stays empty for icon 0, matching a hint that leaves the image element out.
        if (icon != 0)
            image = "<Image id=\"" + std::to_string(icon) + "\" width=\"12\" height=\"12\"></Image>";
        return "<Paragraph>" + StringElement("IDS_HINT_SHOP_CONSUME1", kHintWhite) + image +
               StringElement(std::string("IDS_HINT_SHOP_CONSUME ") + name + " x" + std::to_string(count), kHintWhite) +
               "</Paragraph>";
    }
    // The grade colour of quality 0, style 1250.
    const uint32_t kNameColour = tiptest::StyleColour(1250);

    CGoodsTipData m_GoodsData;
    CGoodsTipRenowns m_Renowns;
    CGoodsTipTitles m_Titles;
    CGoodsTipObjects m_Objects;
    ShopGoodsRecord84 m_Shop;
    MallGoodsRecord1340 m_Mall;
};

// Fills all three requirements and both costs, so one list fixes the order of the whole tooltip.
TEST_F(ShopGoodsHintTest, GoldenParagraphListOfShopGoods)
{
    // Asks for exactly the 500 the player has, so the line is expected in white.
    m_Shop.Requirement(0, 1, int32_t(kGoodsRenownId), 500);
    // Type 3, level 2 finds the title Hero, but no title is in use, so the line is red.
    m_Shop.Requirement(1, 2, 3, 2);
    // The points asked for stand in the last word. 60 is more than the player's 40, so the line is
    // red.
    m_Shop.Requirement(2, 3, 0, 60);
    // Kind 9 is paid in items: the amount is the count and the last word the item's id. The kinds
    // 1 and 3 used in this file are shown as a price.
    m_Shop.Cost(0, 9, 3, kGoodsTokenId);
    m_Shop.Cost(1, 1, 12345, 0);
    const std::vector<std::string> expected = {
        Line("Herb &lt;fresh&gt;", kNameColour, kHintFontTitle),
        // the template's binding, since the goods' is -1
        Line("IDS_HINT_ITEM_BIND_USE", kHintGreen),
        Line("IDS_HINT_ITEM_RIGHTCLICK", kHintGreen),
        Line("IDS_HINT_ITEM_GROUP_STACK 20", kHintWhite),
        Line("IDS_HINT_ITEM_CANT_SALE", kHintWhite),
        Line("Smells", kHintGold),
        Line("good", kHintGold),
        // goods lines: the requirements, then the prices
        Line("IDS_HINT_SPELL_BUYREQ_REPUT Valor IDS_DLG_PROPERTY_REPUTATION_LEVEL_2", kHintWhite),
        Line("IDS_HINT_SPELL_BUYREQ_TITLE Hero", kHintRed),
        Line("IDS_HINT_SPELL_BUYREQ_TUSSLE 60", kHintRed),
        ConsumeLine(kGoodsTokenIcon, "Jade Token", 3),
        Line(PriceText(1, 12345), kHintWhite),
    };
    // Comparing the whole vector also catches extra, missing and reordered paragraphs.
    EXPECT_EQ(tiptest::SplitParagraphs(BuildShop()), expected);
}

TEST_F(ShopGoodsHintTest, GoldenParagraphListOfMallGoods)
{
    // 93600 seconds, one day and two hours. The template has no lifetime of its own, so the line
    // can only come from the record, and it is expected right after the name.
    m_Mall.Word(offsetof(MallGoods, nLifeTime), 86400 + 7200);
    const std::vector<std::string> expected = {
        Line("Herb &lt;fresh&gt;", kNameColour, kHintFontTitle),
        LifeLine(86400 + 7200),
        Line("IDS_HINT_ITEM_BIND_USE", kHintGreen),
        Line("IDS_HINT_ITEM_RIGHTCLICK", kHintGreen),
        Line("IDS_HINT_ITEM_GROUP_STACK 20", kHintWhite),
        Line("IDS_HINT_ITEM_CANT_SALE", kHintWhite),
        Line("Smells", kHintGold),
        Line("good", kHintGold),
    };
    EXPECT_EQ(tiptest::SplitParagraphs(BuildMall()), expected);
}

TEST_F(ShopGoodsHintTest, EdgeCases)
{
    struct Case {
        const char* name;
        // Runs inside the loop after the state is restored, whereas the expected strings beside it
        // are worked out once, when the table is built.
        std::function<void(ShopGoodsHintTest&)> change;
        bool mall;
        // Compared as whole paragraphs, so colour and font count as well as the text.
        std::vector<std::string> present;
        std::vector<std::string> absent; // texts no line may hold
    };
    const Case cases[] = {
        {"mall lifetime 0 and none in the template: no lifetime line",
         [](ShopGoodsHintTest&) {}, true, {}, {"IDS_HINT_ITEM_EXIST_TIME"}},
        {"mall lifetime 0 keeps the template's",
         [](ShopGoodsHintTest& t) { t.m_GoodsData.m_Items[kGoodsItemId].iLifeTime = 3600 * 3; }, true,
         {LifeLine(3600 * 3)}, {}},
        {"mall lifetime of a day replaces the template's",
         [](ShopGoodsHintTest& t) {
             // Gives the template three hours and the record one day. The case then expects the
             // day and rejects the three hours, proving a replacement and not a second line.
             t.m_GoodsData.m_Items[kGoodsItemId].iLifeTime = 3600 * 3;
             t.m_Mall.Word(offsetof(MallGoods, nLifeTime), 86400);
         },
         true, {LifeLine(86400)}, {LifeLine(3600 * 3)}},
        {"mall lifetime counts unsigned",
         [](ShopGoodsHintTest& t) { t.m_Mall.Word(offsetof(MallGoods, nLifeTime), 0x80000000u); }, true,
         {LifeLine(int64_t(0x80000000u))}, {}},
        {"shop bind -1 with a pick-up template binds on pick-up",
         [](ShopGoodsHintTest& t) { t.m_GoodsData.m_Items[kGoodsItemId].iBindType = 2; }, false,
         {Line("IDS_HINT_ITEM_BIND_PICK", kHintGreen)}, {"BIND_USE"}},
        {"shop bind 0: no binding line at all",
         [](ShopGoodsHintTest& t) { t.m_Shop.Bind(0); }, false, {}, {"IDS_HINT_ITEM_BIND"}},
        {"shop bind 2 overrides the template's",
         [](ShopGoodsHintTest& t) { t.m_Shop.Bind(2); }, false,
         {Line("IDS_HINT_ITEM_BIND_PICK", kHintGreen)}, {"BIND_USE"}},
        {"a renown requirement equal to the player's value is met",
         [](ShopGoodsHintTest& t) { t.m_Shop.Requirement(0, 1, int32_t(kGoodsRenownId), 500); }, false,
         {Line("IDS_HINT_SPELL_BUYREQ_REPUT Valor IDS_DLG_PROPERTY_REPUTATION_LEVEL_2", kHintWhite)}, {}},
        {"a renown requirement above it is not",
         [](ShopGoodsHintTest& t) { t.m_Shop.Requirement(2, 1, int32_t(kGoodsRenownId), 501); }, false,
         {Line("IDS_HINT_SPELL_BUYREQ_REPUT Valor IDS_DLG_PROPERTY_REPUTATION_LEVEL_2", kHintRed)}, {}},
        {"no renown entry of the player is unmet",
         [](ShopGoodsHintTest& t) {
             // Leaves the template alone, so the line is still written. 50 lies below the first
             // limit of 100, which names level 1, and with no entry even that is unmet.
             t.m_Renowns.m_Entries.clear();
             t.m_Shop.Requirement(0, 1, int32_t(kGoodsRenownId), 50);
         },
         false, {Line("IDS_HINT_SPELL_BUYREQ_REPUT Valor IDS_DLG_PROPERTY_REPUTATION_LEVEL_1", kHintRed)}, {}},
        {"a missing renown, title or kind leaves its line out",
         [](ShopGoodsHintTest& t) {
             // Three different misses: 99 has no renown template, {9, 9} has no title, and kind 4
             // gives no requirement line.
             t.m_Shop.Requirement(0, 1, 99, 1);
             t.m_Shop.Requirement(1, 2, 9, 9);
             t.m_Shop.Requirement(2, 4, 1, 1);
         },
         false, {}, {"BUYREQ"}},
        {"a title in use is met",
         [](ShopGoodsHintTest& t) {
             t.m_Titles.m_InUse.insert(kGoodsTitleId);
             t.m_Shop.Requirement(1, 2, 3, 2);
         },
         false, {Line("IDS_HINT_SPELL_BUYREQ_TITLE Hero", kHintWhite)}, {}},
        {"tussle points 0 asked: no line; enough points: white",
         [](ShopGoodsHintTest& t) {
             // Both requirements are of the tussle kind: asking for 0 writes nothing, and asking
             // for 40 equals the player's points and is met.
             t.m_Shop.Requirement(0, 3, 0, 0);
             t.m_Shop.Requirement(1, 3, 0, 40);
         },
         false, {Line("IDS_HINT_SPELL_BUYREQ_TUSSLE 40", kHintWhite)}, {"TUSSLE 0"}},
        {"an item cost of 3 units: label, 12 x 12 icon, name with 3",
         [](ShopGoodsHintTest& t) { t.m_Shop.Cost(1, 9, 3, kGoodsTokenId); }, false,
         {ConsumeLine(kGoodsTokenIcon, "Jade Token", 3)}, {}},
        {"an item cost without icon has no image",
         [](ShopGoodsHintTest& t) {
             t.m_GoodsData.m_Items[kGoodsTokenId].iIconID = 0;
             t.m_Shop.Cost(0, 9, 1, kGoodsTokenId);
         },
         false, {ConsumeLine(0, "Jade Token", 1)}, {"<Image"}},
        {"an item cost of a missing item and a currency cost of 0 show nothing",
         [](ShopGoodsHintTest& t) {
             // 999 is not in the item table, so there is no name to show; the second cost has the
             // amount 0.
             t.m_Shop.Cost(0, 9, 3, 999);
             t.m_Shop.Cost(1, 1, 0, 0);
         },
         false, {}, {"SHOP_CONSUME", "SHOP_PRICE"}},
        {"a currency cost shows its cost text",
         [](ShopGoodsHintTest& t) { t.m_Shop.Cost(0, 3, 250, 0); }, false,
         {Line(PriceText(3, 250), kHintWhite)}, {"SHOP_CONSUME"}},
        {"no requirements and no costs: no goods lines", [](ShopGoodsHintTest&) {}, false,
         {Line("good", kHintGold)}, {"BUYREQ", "SHOP_"}},
    };
    // Copies and not references, since the cases write to the originals through the fixture.
    const ShopGoodsRecord84 savedShop = m_Shop;
    const MallGoodsRecord1340 savedMall = m_Mall;
    const ItemTemplate savedItem = m_GoodsData.m_Items[kGoodsItemId];
    const ItemTemplate savedToken = m_GoodsData.m_Items[kGoodsTokenId];
    for (const Case& c : cases) {
        // Restoring before each case, not after it, gives the first case the same start as the
        // rest and makes their order irrelevant.
        m_Shop = savedShop;
        m_Mall = savedMall;
        m_GoodsData.m_Items[kGoodsItemId] = savedItem;
        m_GoodsData.m_Items[kGoodsTokenId] = savedToken;
        // Puts back the entry that one of the cases clears; assigning through the key creates it
        // again if it is gone.
        m_Renowns.m_Entries[kGoodsRenownId] = RenownEntry{kGoodsRenownId, 500};
        m_Titles.m_InUse.clear();
        c.change(*this);
        const std::string markup = c.mall ? BuildMall() : BuildShop();
        const std::vector<std::string> lines = tiptest::SplitParagraphs(markup);
        for (const std::string& line : c.present)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << c.name << ": " << line;
        // Searches the raw markup for a fragment, so one short text can rule out several lines:
        // "SHOP_" covers both the consume and the price keys.
        for (const std::string& text : c.absent)
            EXPECT_EQ(markup.find(text), std::string::npos) << c.name << ": " << text;
    }
}

// The slot objects' goods (mall records) show the mall goods tooltip once
// the module's load step has bound the tooltip hooks.
TEST_F(ShopGoodsHintTest, GoodsSlotObjectsShowTheMallGoodsTooltip)
{
    m_Mall.Word(offsetof(MallGoods, nLifeTime), 86400);
    CSlotObject* slot = CreateGoodsSlotObject(m_Mall.bytes);
    ASSERT_NE(slot, nullptr);
    // Must come before CreateTips, which gives null while no hooks are bound, as the end of this
    // test checks.
    BindTipHooks();
    IHUDTips* tip = slot->CreateTips();
    ASSERT_NE(tip, nullptr);
    // The tip is handed back to the bank while the hooks are still bound.
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
    UnbindTipHooks();
    // The same slot now gives no tip, which shows that the first one came through the hooks.
    EXPECT_EQ(slot->CreateTips(), nullptr);
    CObjectBankMgr::GetInstance()->DestroyObject(slot);
}

} // namespace
