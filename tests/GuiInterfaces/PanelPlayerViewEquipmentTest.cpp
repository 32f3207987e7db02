// The player view's equipment page on its layout in a small host dialog:
// its slots filled from the observed equipment, the observed character's
// values for physical and magic classes, the equipment stars and the
// turning of the preview.
#include "PlayerPanelTestSupport.h"
#include "TalismanTestWords.h"

#include <cmath>
#include <map>

#include "CameraMgr.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDModelPicture.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"
#include "PanelPlayerViewEquipment.h"
#include "PlayerViewSpec.h"
#include "SlotObject.h"
#include "iltclient.h"

namespace {

using paneltest::PlayerPanelTest;
using ViewEquipBody = PanelPlayerViewEquipment;

// Template tables that a test fills itself. An id or key that was never entered gives null, which
// is how the tests play missing data.
class CViewEquipData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, EquipAttrTemplate> m_Attrs;
    std::map<std::pair<uint32_t, int32_t>, RaceLevelTemplate> m_Levels;
    std::map<uint32_t, TrumpTemplate> m_Trumps;
    const TrumpTemplate* GetTrumpTemplate(uint32_t id) const override
    {
        auto it = m_Trumps.find(id);
        return it == m_Trumps.end() ? nullptr : &it->second;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_Attrs.find(id);
        return it == m_Attrs.end() ? nullptr : &it->second;
    }
    // The row is found only by the exact pair of race and level; there is no fallback to a nearby
    // level.
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_Levels.find({race, level});
        return it == m_Levels.end() ? nullptr : &it->second;
    }
};

// Holds the observed character's data as plain vectors and one record. The getters return
// references to them, so a test changes a member and calls Refresh or ShowStars to see the effect.
class CViewEquipSpec final : public CPlayerViewSpec {
public:
    std::vector<ItemEntry> m_Equipment, m_TrumpItems, m_PartnerItems;
    std::vector<TrumpInfoEntry> m_Trumps;
    std::vector<PartnerInfoEntry> m_Partners;
    // The object id decides whether anybody is observed at all: SetUp enters 42, and 0 makes
    // Refresh fail.
    ObserverCharInfoEntry m_Record;
    const std::vector<ItemEntry>& GetViewedEquipment() override { return m_Equipment; }
    const std::vector<TrumpInfoEntry>& GetViewedTrumps() override { return m_Trumps; }
    const std::vector<ItemEntry>& GetViewedTrumpItems() override { return m_TrumpItems; }
    const std::vector<ItemEntry>& GetViewedPartnerItems() override { return m_PartnerItems; }
    const std::vector<PartnerInfoEntry>& GetViewedPartners() override { return m_Partners; }
    const ObserverCharInfoEntry& GetViewedCharInfo() override { return m_Record; }
};

// The record carries its rates as float bits in integer words. Copying the bytes keeps the bits,
// so 1.25 becomes 0x3FA00000, where a plain conversion would give 1.
uint32_t ViewEquipBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

ItemEntry ViewEquipItem(uint32_t templateId, uint8_t slot, uint32_t starAttr = 0)
{
    ItemEntry item{};
    item.nTemplateId = templateId;
    item.byContainer = 1;
    item.bySlot = slot;
    item.nStarAttrId = starAttr;
    // Any wear above 0 keeps the item counting for the stars; the star test sets it to 0 to wear
    // an item through.
    item.fWear = 50.0f;
    return item;
}

// Loads the page into a visible host dialog and shows it, with the test's own templates and
// observed character behind the two global pointers.
class PanelPlayerViewEquipmentTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgPlayerView_Equipment.xml"});
        // Set after the base set-up and before the page is loaded, so the page works with this
        // table from the start.
        g_pDataTemplate = &m_ViewData;
        g_pPlayerViewSpec = &m_Viewed;
        for (uint32_t id = 1; id <= 30; ++id) {
            ItemTemplate& item = m_ViewData.m_Items[id];
            // The whole structure is cleared first, so the fields not set below are zero; the cast
            // to void pointer marks the raw overwrite as intended.
            std::memset(static_cast<void*>(&item), 0, sizeof(item));
            item.nTemplateId = id;
            item.iReqMinLevel = int32_t(10 * id);
            // A value other than 0 makes the item one that can wear out, which the worn-through
            // case in the star test needs.
            item.iFray = 100;
        }
        // Attribute 500 plus n stands for n stars, so 503 means three. The levels go up to 12,
        // beyond the nine stars the page can light.
        for (int32_t stars = 1; stars <= 12; ++stars) {
            EquipAttrTemplate& attr = m_ViewData.m_Attrs[uint32_t(500 + stars)];
            std::memset(static_cast<void*>(&attr), 0, sizeof(attr));
            attr.nAttrId = uint32_t(500 + stars);
            attr.iAttrLevel = stars;
        }
        m_Viewed.m_Record.nObjectId = 42;
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 400, 460));
        m_pHost->SetWindowName("ViewHost");
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pHost));
        m_pHost->Show(true);
        m_pPage = LoadPanelUi<PanelPlayerViewEquipment>("DlgPlayerView_Equipment.xml", m_pHost);
        ASSERT_NE(m_pPage, nullptr);
        m_pPage->Show(true);
    }
    void TearDown() override
    {
        // The pointer leads to a member of the fixture and must not stay set when the fixture is
        // destroyed.
        g_pPlayerViewSpec = nullptr;
        PlayerPanelTest::TearDown();
    }

    // The observed values: race, level, the two attack ranges, rates and
    // points as the record carries them.
    void SetCharacter(uint32_t race, uint32_t level)
    {
        ObserverCharInfoEntry& r = m_Viewed.m_Record;
        r.dwValues2[0] = race;
        r.dwValues2[1] = level;
        // All values in the record differ, so a label that reads the wrong word shows a wrong
        // number. The first five are the total attack, the physical range and the magic range; the
        // rates follow as float bits and the points as plain integers.
        r.dwValues1 = {900, 11, 12, 21, 22,
                       // base rates: magic knock, physical knock, magic hit, physical hit, magic dodge, physical dodge
                       ViewEquipBits(0.01f), ViewEquipBits(0.02f), ViewEquipBits(0.03f), ViewEquipBits(0.05f),
                       ViewEquipBits(0.04f), ViewEquipBits(0.06f),
                       // points: physical hit, magic hit, physical dodge, magic dodge, physical knock, magic knock
                       10, 20, 30, 40, 50, 60};
        // Four defence values as integers, then the attack speed as float bits; the page shows it
        // times 100, here 125.
        r.dwValues3 = {301, 302, 303, 304, ViewEquipBits(1.25f)};
        // Only this pair of race and level gets a row, so raising the level alone in the record is
        // enough to play a missing row.
        RaceLevelTemplate& row = m_ViewData.m_Levels[{race, int32_t(level)}];
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nRaceId = race;
        row.iLevel = int32_t(level);
        row.fPHitLevelRate = 0.001f;
        row.fMHitLevelRate = 0.002f;
        row.fPKnockLevelRate = 0.003f;
        row.fMKnockLevelRate = 0.004f;
        row.fPDodgeLevelRate = 0.005f;
        row.fMDodgeLevelRate = 0.006f;
    }
    std::u16string Caption(const char* control) const
    {
        // A control that is missing or is not a label gives the marker text, so a misspelt name
        // cannot pass for an empty caption.
        auto* label = dynamic_cast<CHUDLabel*>(m_pPage->FindChildByName(control));
        return label ? label->GetCaption() : u"<none>";
    }
    // Builds the expected caption from the same string table entry as the page, so the tests check
    // the values and do not depend on the wording.
    template <typename... Args>
    std::u16string Formatted(const char* key, const Args&... args)
    {
        std::u16string text;
        FormatW(text, Text(key).c_str(), args...);
        return text;
    }
    static std::u16string RateText(const char* key, float base, int32_t points, float levelRate, float factor)
    {
        std::u16string text;
        // Points times factor times level rate, plus the base, as a percentage. For the physical
        // dodge this is (30 * 1 * 0.005 + 0.06) * 100 = 21. The sum is done in float and only
        // widened for the format.
        FormatW(text, GetHUDString(key).c_str(), double((float(points) * factor * levelRate + base) * 100.0f));
        return text;
    }
    // A star counts as lit when its sprite is visible; the star window itself is not what changes.
    int32_t LitStars() const
    {
        int32_t lit = 0;
        for (int32_t i = 0; i < ViewEquipBody::kStarCount; ++i)
            lit += m_pPage->GetStar(i)->GetSprite()->IsVisible() ? 1 : 0;
        return lit;
    }
    // The ten main slots (0 to 8 and 15), each item with that star level.
    void WearTen(int32_t stars)
    {
        m_Viewed.m_Equipment.clear();
        // The item in slot n uses template n plus 1, so slot 15 wears item 16. For slots 0 to 8
        // the position in the vector equals the slot, which the star test uses to reach single
        // items.
        for (uint8_t slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 15})
            m_Viewed.m_Equipment.push_back(ViewEquipItem(uint32_t(slot + 1), slot, uint32_t(500 + stars)));
    }

    CViewEquipData m_ViewData;
    CViewEquipSpec m_Viewed;
    CHUDDialog* m_pHost = nullptr;
    PanelPlayerViewEquipment* m_pPage = nullptr;
};

// The failure must name the missing control. The stars are loaded through an array, so the last
// case expects the array expression instead of a member name.
TEST_F(PanelPlayerViewEquipmentTest, EveryControlIsNeeded)
{
    const struct {
        const char* control;
        const char* logged;
    } cases[] = {
        {"DlgPlayerView_Equipment_LblGang", "m_ui.m_pLblGang, File GuiInterfaces/PanelPlayerViewEquipment"},
        {"DlgPlayerView_Equipment_SlotHead", "m_ui.m_pSlotEquit[BODY_SLOT_HEAD], File"},
        {"DlgPlayerView_Equipment_SlotTrump3", "m_ui.m_pSlotEquit[BODY_SLOT_TRUMP3], File"},
        {"DlgPlayerView_Equipment_MpicPreview", "m_ui.m_pMpicPreview, File"},
        {"DlgPlayerView_Equipment_Lblname", "m_ui.m_pLblSpouseName, File"},
        {"DlgPlayerView_Equipment_BtnTurnRight", "m_ui.m_pBtnTurnRight, File"},
        {"DlgPlayerView_Equipment_PicStar_8", "Load Control Failed pWinArray[ndx]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPlayerView_Equipment.xml", c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadPanelUi<PanelPlayerViewEquipment>("Broken.xml", m_pHost), nullptr);
        EXPECT_TRUE(ConsoleHas(c.logged));
    }
    // Each slot answers to its body slot index with drag kind 0.
    for (int32_t i = 0; i < ViewEquipBody::BODY_SLOT_COUNT; ++i) {
        EXPECT_EQ(m_pPage->GetSlot(i)->GetID(), i);
        EXPECT_EQ(m_pPage->GetSlot(i)->GetSlotKind(), 0);
    }
}

TEST_F(PanelPlayerViewEquipmentTest, TheEquipmentGoesIntoTheSlotsOfItsIndex)
{
    // Refresh answers true only if the level row for the observed race and level exists, so the
    // character is set up before anything else.
    SetCharacter(1, 30);
    m_Viewed.m_Record.nValue = 2; // usable talisman slots
    m_Viewed.m_Equipment = {ViewEquipItem(1, ViewEquipBody::BODY_SLOT_WEAPON), ViewEquipItem(2, ViewEquipBody::BODY_SLOT_FASHION),
                            // A slot index from the server beyond the twenty slots is left out.
                            ViewEquipItem(3, 20), ViewEquipItem(4, 255)};
    TrumpInfoEntry trump{};
    trump.nOwnerId = 42; // the owner
    SetTalismanWord(trump, 1, uint32_t(900)); // the talisman template, whose item is 5
    // The talisman's template and its item both exist, so the empty talisman slot checked further
    // down is not caused by missing template data.
    TrumpTemplate& data = m_ViewData.m_Trumps[900];
    std::memset(static_cast<void*>(&data), 0, sizeof(data));
    data.nTrumpId = 900;
    data.nTrumpItemId = 5;
    m_Viewed.m_Trumps = {trump};
    m_Viewed.m_TrumpItems = {ViewEquipItem(5, ViewEquipBody::BODY_SLOT_TRUMP2)};
    PartnerInfoEntry partner{};
    partner.dwValues[1] = 6; // the partner's item template
    m_Viewed.m_Partners = {partner};
    // The item's template matches the one the partner names in its second word, and that is the
    // number checked on the mount slot.
    m_Viewed.m_PartnerItems = {ViewEquipItem(6, ViewEquipBody::BODY_SLOT_PET)};
    ASSERT_TRUE(m_pPage->Refresh());

    // Gives null both for an empty slot and for a slot that holds another kind of object.
    auto item = [this](int32_t slot) -> const ItemImage* {
        auto* object = dynamic_cast<CItemSlotObject*>(m_pPage->GetSlot(slot)->GetObject());
        return object ? object->GetItem() : nullptr;
    };
    for (int32_t slot = 0; slot < ViewEquipBody::BODY_SLOT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        // The mount slot expects 0 here too, although it is filled: its object is checked
        // separately through its partner record.
        const uint32_t expected = slot == ViewEquipBody::BODY_SLOT_WEAPON    ? 1
                                : slot == ViewEquipBody::BODY_SLOT_FASHION   ? 2
                                                                    : 0;
        EXPECT_EQ(item(slot) ? item(slot)->nTemplateId : 0u, expected);
        if (expected == 1 || expected == 2) {
            auto* object = dynamic_cast<CItemSlotObject*>(m_pPage->GetSlot(slot)->GetObject());
            EXPECT_EQ(object->GetSubKind(), 2);
        }
        // The page only displays somebody else's equipment, so none of its slots may start a drag,
        // filled or empty.
        EXPECT_FALSE(m_pPage->GetSlot(slot)->IsDragEnabled());
    }
    // The mount slot shows the first partner with its item.
    auto* mount = dynamic_cast<CItemSlotObject*>(m_pPage->GetSlot(ViewEquipBody::BODY_SLOT_PET)->GetObject());
    ASSERT_NE(mount, nullptr);
    ASSERT_NE(mount->GetPartnerRecord(), nullptr);
    EXPECT_EQ(mount->GetPartnerRecord()->nItemTemplate, 6u);
    // The viewed talisman's record does not name its talisman template (the
    // word the page once read it from does not count): its slot stays empty.
    EXPECT_EQ(m_pPage->GetSlot(ViewEquipBody::BODY_SLOT_TRUMP2)->GetObject(), nullptr);
    // Two usable talisman slots: the first two enabled, the third not.
    EXPECT_TRUE(m_pPage->GetSlot(ViewEquipBody::BODY_SLOT_TRUMP1)->IsEnable());
    EXPECT_TRUE(m_pPage->GetSlot(ViewEquipBody::BODY_SLOT_TRUMP2)->IsEnable());
    EXPECT_FALSE(m_pPage->GetSlot(ViewEquipBody::BODY_SLOT_TRUMP3)->IsEnable());

    // The next observation replaces everything; nobody observed empties the
    // slots and fails.
    m_Viewed.m_Equipment = {ViewEquipItem(7, ViewEquipBody::BODY_SLOT_HEAD)};
    // The partner's and the talisman's items are cleared as well, so the second observation holds
    // nothing but the head item.
    m_Viewed.m_PartnerItems.clear();
    m_Viewed.m_TrumpItems.clear();
    ASSERT_TRUE(m_pPage->Refresh());
    // The weapon came from the first observation; it must be gone even though the new one says
    // nothing about that slot.
    EXPECT_EQ(item(ViewEquipBody::BODY_SLOT_WEAPON), nullptr);
    EXPECT_EQ(item(ViewEquipBody::BODY_SLOT_HEAD)->nTemplateId, 7u);
    m_Viewed.m_Record.nObjectId = 0;
    EXPECT_FALSE(m_pPage->Refresh());
    // Failing is not enough: without an observed character the last one's equipment must not stay
    // on the page.
    EXPECT_EQ(item(ViewEquipBody::BODY_SLOT_HEAD), nullptr);
}

// Races 1 and 3 show the physical values, 4 and 0 the magic ones, so an unknown race 0 falls to
// the magic side. Race 2 is checked as physical after the loop.
TEST_F(PanelPlayerViewEquipmentTest, PhysicalAndMagicClassesShowTheirOwnValues)
{
    const struct {
        uint32_t race;
        const char* attack;
        int32_t attackLow, attackHigh;
        const char* hit;
        float hitBase;
        int32_t hitPoints;
        float hitRate;
        const char* knock;
        float knockBase;
        int32_t knockPoints;
        float knockRate;
    } cases[] = {
        {1, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_ATTACK", 11, 12, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_HIT_RATE", 0.05f,
         10, 0.001f, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_STRONG_HIT_RATE", 0.02f, 50, 0.003f},
        {3, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_ATTACK", 11, 12, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_HIT_RATE", 0.05f,
         10, 0.001f, "IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_STRONG_HIT_RATE", 0.02f, 50, 0.003f},
        {4, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_ATTACK", 21, 22, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_HIT_RATE", 0.03f, 20,
         0.002f, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_STRONG_HIT_RATE", 0.01f, 60, 0.004f},
        {0, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_ATTACK", 21, 22, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_HIT_RATE", 0.03f, 20,
         0.002f, "IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_STRONG_HIT_RATE", 0.01f, 60, 0.004f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.race);
        SetCharacter(c.race, 30);
        ASSERT_TRUE(m_pPage->Refresh());
        EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblAttack"), Formatted(c.attack, c.attackLow, c.attackHigh));
        // Only the hit rate multiplies its points by 20. For race 4 that gives (20 * 20 * 0.002 +
        // 0.03) * 100 = 83.
        EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblHitRate"), RateText(c.hit, c.hitBase, c.hitPoints, c.hitRate, 20));
        // The strong hit rate uses factor 1: for race 1 it is (50 * 0.003 + 0.02) * 100 = 17, for
        // race 4 it is 25.
        EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblStrongHitRate"),
                  RateText(c.knock, c.knockBase, c.knockPoints, c.knockRate, 1));
        // Both dodge rates, whatever the class.
        EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblPhysicalDodgeRate"),
                  RateText("IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_DODGE_RATE", 0.06f, 30, 0.005f, 1));
        // With 40 points and a rate of 0.006 the magic dodge comes to (0.24 + 0.04) * 100 = 28,
        // the same in each round.
        EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblMagicDodgeRate"),
                  RateText("IDS_DLG_PROPERTY_EQUIPMENT_MAGIC_DODGE_RATE", 0.04f, 40, 0.006f, 1));
    }
    // The worked example: base 0.05, 10 points, level rate 0.001, factor 20.
    EXPECT_FLOAT_EQ(ViewEquipBody::Rate(0.05f, 10, 0.001f, 20.0f), 25.0f);
    SetCharacter(2, 30);
    ASSERT_TRUE(m_pPage->Refresh());
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblHitRate"),
              Formatted("IDS_DLG_PROPERTY_EQUIPMENT_PHYSICAL_HIT_RATE", double(ViewEquipBody::Rate(0.05f, 10, 0.001f, 20.0f))));

    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblFight"), Formatted("IDS_DLG_PROPERTY_EQUIPMENT_TOTAL_ATTACK", 900));
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_Lbl_Level"), Formatted("IDS_DLG_PROPERTY_EQUIPMENT_LEVEL", 30));
    // The speed travels as a factor and is shown as a percentage, so 1.25 becomes 125.
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblAtkSpeed"),
              Formatted("IDS_DLG_PROPERTY_VALUE_ATTACK_SPEED", double(1.25f * 100.0f)));
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblPhyDef"), Formatted("IDS_DLG_PROPERTY_VALUE_PHYSICAL_DEF", 301));
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblMgcToughLv"),
              Formatted("IDS_DLG_PROPERTY_VALUE_MAGIC_TOUGH_LEVEL", 304));
}

// The guild and spouse labels depend on the record's texts, the rates on the level row; a gap in
// one must not disturb the others.
TEST_F(PanelPlayerViewEquipmentTest, GuildSpouseAndAMissingLevelRow)
{
    SetCharacter(1, 30);
    ASSERT_TRUE(m_pPage->Refresh());
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblGang"), u"");
    // With no spouse name the heading in front of it is empty as well, so no lone title is left
    // standing.
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_Lblspouse"), u"");
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_Lblname"), u"");
    std::strcpy(m_Viewed.m_Record.szText2, "Iron Wolves");
    std::strcpy(m_Viewed.m_Record.szText4, "Mara");
    ASSERT_TRUE(m_pPage->Refresh());
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblGang"),
              Formatted("IDS_DLG_PROPERTY_EQUIPMENT_GANG", std::u16string(u"Iron Wolves")));
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_Lblspouse"), Text("IDS_DLG_PROPERTY_EQUIPMENT_SPOUSE"));
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_Lblname"),
              Formatted("IDS_DLG_PROPERTY_EQUIPMENT_SPOUSENAME", std::u16string(u"Mara")));

    // Without the level row the rates stay, the rest is shown, and the page
    // answers false.
    const std::u16string hit = Caption("DlgPlayerView_Equipment_LblHitRate");
    // Only level 30 has a row for this race, so at 31 the lookup fails.
    m_Viewed.m_Record.dwValues2[1] = 31;
    // The total attack is changed together with the level, so the new 950 proves that Refresh went
    // on showing values in spite of the missing row.
    m_Viewed.m_Record.dwValues1[0] = 950;
    EXPECT_FALSE(m_pPage->Refresh());
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblFight"), Formatted("IDS_DLG_PROPERTY_EQUIPMENT_TOTAL_ATTACK", 950));
    EXPECT_EQ(Caption("DlgPlayerView_Equipment_LblHitRate"), hit);
}

// The stars need all ten main slots filled with items that are not worn through. One gap puts out
// every star, and the number lit never exceeds nine.
TEST_F(PanelPlayerViewEquipmentTest, StarsLightOnlyWhenAllTenMainItemsCount)
{
    const struct {
        const char* what;
        int removeSlot;   // -1: none
        int wornThrough;  // -1: none
        int32_t stars, lit;
    } cases[] = {
        {"all ten at 3", -1, -1, 3, 3},
        {"nine of ten", 15, -1, 3, 0},
        {"one worn through", -1, 4, 3, 0},
        {"twelve stars", -1, -1, 12, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WearTen(c.stars);
        if (c.removeSlot >= 0)
            std::erase_if(m_Viewed.m_Equipment, [&](const ItemEntry& e) { return e.bySlot == c.removeSlot; });
        if (c.wornThrough >= 0)
            for (ItemEntry& e : m_Viewed.m_Equipment)
                if (e.bySlot == c.wornThrough)
                    e.fWear = 0.0f;
        // ShowStars is called without Refresh, so it has to work from the observed equipment
        // itself and not from what the slots display.
        m_pPage->ShowStars();
        EXPECT_EQ(LitStars(), c.lit);
        // The last star must carry its tips even when no star is lit, so this is checked in each
        // round.
        EXPECT_NE(m_pPage->GetStar(8)->GetTips(), nullptr);
    }
    // A worn-through item that does not wear out still counts; the lowest
    // star level of the ten decides.
    WearTen(5);
    // Template 5 belongs to the item in slot 4. A value of 0 here means it cannot wear out, so its
    // wear of 0 on the next line does not disqualify it.
    m_ViewData.m_Items[5].iFray = 0;
    m_Viewed.m_Equipment[4].fWear = 0.0f;
    // Attribute 502 means two stars. The other nine items have five, so the lowest value gives the
    // expected 2.
    m_Viewed.m_Equipment[7].nStarAttrId = 502;
    m_pPage->ShowStars();
    EXPECT_EQ(LitStars(), 2);
}

// Plays the mouse on the two turn buttons and follows the yaw through held seconds, release, the
// opposite button and hiding the page.
TEST_F(PanelPlayerViewEquipmentTest, HoldingATurnButtonTurnsThePreviewFaster)
{
    HOBJECT model = m_pBed->Engine().CreateTestObject("viewed");
    m_pPage->SetModel(model);
    EXPECT_EQ(m_pPage->GetPreview()->GetModel(), model);
    CHUDWindow* left = m_pPage->FindChildByName("DlgPlayerView_Equipment_BtnTurnLeft");
    CHUDWindow* right = m_pPage->FindChildByName("DlgPlayerView_Equipment_BtnTurnRight");
    // Gives the middle of a button in screen coordinates, which is where the mouse events are
    // aimed.
    auto centre = [](CHUDWindow* w) {
        const HUD_RECT r = w->GetScreenRect();
        return std::pair<int32_t, int32_t>(r.x + r.width / 2, r.y + r.height / 2);
    };
    m_pBed->Frame();
    const auto [lx, ly] = centre(left);
    m_pBed->LeftDown(lx, ly);
    ASSERT_TRUE(left->IsLButtonPressed());
    // The press itself sets the speed to 1 before any time has passed.
    EXPECT_FLOAT_EQ(m_pPage->GetTurnSpeed(), 1.0f);
    EXPECT_FALSE(m_pPage->GetPreview()->IsCameraLocked());
    // Each second held adds 1 to the speed, up to 6 after five seconds.
    float yaw = 0.0f;
    // The speed is raised before the turn is made, so the first second already turns by 2. The
    // seven seconds add up to a yaw of 32.
    const float speeds[] = {2, 3, 4, 5, 6, 6, 6};
    for (float speed : speeds) {
        m_pBed->Frame(1000);
        yaw += speed;
        EXPECT_FLOAT_EQ(m_pPage->GetTurnSpeed(), speed);
        EXPECT_NEAR(m_pPage->GetYaw(), yaw, 1e-3);
    }
    LTRotation turned;
    ASSERT_EQ(g_pLTClient->GetObjectRotation(model, &turned), LT_OK);
    // The model must really have been turned, not just the page's yaw value: the yaw is the second
    // Euler angle and the other two stay 0.
    const LTRotation expected = EulerRotation(0.0f, m_pPage->GetYaw(), 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(turned.m_Quat[i], expected.m_Quat[i], 1e-5) << i;
    m_pBed->LeftUp(lx, ly);
    m_pBed->Frame(1000);
    // Once the button is released, a further second leaves the yaw at 32.
    EXPECT_NEAR(m_pPage->GetYaw(), yaw, 1e-3);

    // The right button turns back, starting slow again.
    const auto [rx, ry] = centre(right);
    m_pBed->LeftDown(rx, ry);
    m_pBed->Frame(1000);
    // One second to the right turns back by 2, from 32 to 30. A speed carried over from the left
    // button would have turned by 6.
    EXPECT_NEAR(m_pPage->GetYaw(), yaw - 2.0f, 1e-3);
    m_pBed->LeftUp(rx, ry);

    // Hiding the page turns the figure back and locks the camera.
    m_pPage->Show(false);
    EXPECT_FLOAT_EQ(m_pPage->GetYaw(), 0.0f);
    EXPECT_TRUE(m_pPage->GetPreview()->IsCameraLocked());
    ASSERT_EQ(g_pLTClient->GetObjectRotation(model, &turned), LT_OK);
    // The fourth component of the quaternion is 1 only when the object is not turned, so the model
    // itself is back in its starting position.
    EXPECT_FLOAT_EQ(turned.m_Quat[3], 1.0f);
}

} // namespace
