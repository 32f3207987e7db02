// The partner tooltips: the partner item's live state as a golden line
// list, the talent tooltip's requirements and levels, the refine state and
// product tips, and the creators the tooltip hooks bind (through the
// module's own binding step).
#include "TipLineTestSupport.h"

#include <cstring>
#include <map>
#include <utility>

#include "CharData.h"
#include "DAOPartner.h"
#include "DAORefine.h"
#include "FellowHint.h"
#include "FellowInnateHint.h"
#include "FellowRefineHint.h"
#include "GuiServices.h"
#include "ObjectBankMgr.h"
#include "ServerObjectMgr.h"
#include "SlotObject.h"
#include "SlotRecords.h"
#include "TipHooks.h"
#include "TipWindows.h"

namespace {

using tiplines::ReadTipLines;
using tiplines::TipLine;
using tiplines::TipTexts;

// Serves as both the item template id and the partner template id, as the partner record refers to
// both by one number.
constexpr uint32_t kFellowTipItem = 900;
constexpr uint32_t kFellowTipPlayer = 7;

// Adds the partner, talent and refine tables to the shared tip data. A key that a test did not add
// yields null, and several tests rely on that to check that a line is left out.
class CFellowTipData final : public tiplines::CTipData {
public:
    std::map<uint32_t, PartnerTemplate> m_Partners;
    // Keyed by level alone, since GetRaceLevelTemplate answers for race 9 only.
    std::map<uint32_t, RaceLevelTemplate> m_Levels;
    std::map<uint32_t, PartnerStateTemplate> m_States;
    std::vector<PartnerMoodTemplate> m_Moods;
    std::map<uint32_t, TalentTemplate> m_Talents;
    std::map<std::pair<uint32_t, int32_t>, TalentLevelTemplate> m_TalentLevels;
    std::map<uint32_t, RefineTemplate> m_Refines;
    std::map<uint32_t, ItemTypeProperty> m_Types;

    const PartnerTemplate* GetPartnerTemplate(uint32_t id) const override { return Find(m_Partners, id); }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        // The sign is checked before the cast; a level of -1 would otherwise become a huge
        // unsigned key. A tip that asks for the level before 0 simply gets no record.
        return race == 9 && level >= 0 ? Find(m_Levels, uint32_t(level)) : nullptr;
    }
    const PartnerStateTemplate* GetPartnerStateTemplate(uint32_t id) const override { return Find(m_States, id); }
    const PartnerMoodTemplate* GetPartnerMoodByValue(int32_t value) const override
    {
        // Both ends of a range count, and the first matching mood wins if ranges overlap. With a
        // range of 50 to 60, the value 55 matches and 61 gives null.
        for (const PartnerMoodTemplate& mood : m_Moods)
            if (value >= mood.iMoodRangeMin && value <= mood.iMoodRangeMax)
                return &mood;
        return nullptr;
    }
    const TalentTemplate* GetTalentTemplate(uint32_t id) const override { return Find(m_Talents, id); }
    const TalentLevelTemplate* GetTalentLevel(uint32_t talent, int32_t level) const override
    {
        return Find(m_TalentLevels, std::make_pair(talent, level));
    }
    const RefineTemplate* GetRefineTemplate(uint32_t id) const override { return Find(m_Refines, id); }
    const ItemTypeProperty* GetItemTypeProperty(uint32_t type) const override { return Find(m_Types, type); }

private:
    // One lookup for the plain and the pair keys. The pointer leads into the map, so it is good
    // until that entry is erased.
    template <typename Map, typename Key>
    static const typename Map::mapped_type* Find(const Map& map, const Key& key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
};

class CFellowTipObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    bool m_bHasPlayer = true;
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_Player : nullptr; }
    uint32_t GetPlayerId() override { return kFellowTipPlayer; }
};

// A refine state entry whose remaining time is fixed.
struct CFellowTipRefineState final : CRefineState {
    int64_t m_nRemaining = 0;
    // Answers with a set number instead of a clock reading, so a test can look for the exact
    // seconds in the timer markup.
    int64_t GetRemainingSeconds() override { return m_nRemaining; }
};

class FellowTipsTest : public tiplines::TipLineTest {
protected:
    void SetUp() override
    {
        TipLineTest::SetUp();
        // Assigned after the base SetUp, so that this table is the one the tips read during the
        // test.
        g_pDataTemplate = &m_Fellow;
        g_pServerObjectMgr = &m_Objects;
        // Replaces the string table with texts that print their own id, followed by the arguments
        // in the given format: level 2 reads "IDS_HINT_FELLOW_LEVEL 2", and an empty format leaves
        // the bare id. The formats must fit the types and order of the arguments the tips pass.
        LoadEcho({{"IDS_HINT_FELLOW_TOTELEVEL", "%d"},
                  {"IDS_HINT_FELLOW_LEVEL", "%d"},
                  {"IDS_HINT_FELLOW_EXP", "%d"},
                  {"IDS_HINT_FELLOW_UPGRADEEXP", "%d"},
                  {"IDS_HINT_FELLOW_ENERGY", "%d"},
                  {"IDS_HINT_FELLOW_STATUS", "%s"},
                  {"IDS_HINT_FELLOW_MOOD", "%s %d"},
                  {"IDS_HINT_FELLOW_STOVES", "%d/%d"},
                  {"IDS_HINT_FELLOW_EQUIPASLOTS", "%d/%d"},
                  {"IDS_HINT_FELLOW_EQUIPBSLOTS", "%d/%d"},
                  {"IDS_HINT_FELLOW_EQUIPCSLOTS", "%d/%d"},
                  {"IDS_HINT_FELLOW_HEADEQUIP", "%s"},
                  {"IDS_HINT_FELLOW_BACKEQUIP", "%s"},
                  {"IDS_HINT_FELLOW_UPLIMBSEQUIP", "%s"},
                  {"IDS_HINT_FELLOW_LOWERLIMBSEQUIP", "%s"},
                  {"IDS_HINT_FELLOWINNATE_NEEDCHARLEVEL", "%d"},
                  {"IDS_HINT_FELLOWINNATE_NEEDLAYERPOINT", "%d %d"},
                  {"IDS_HINT_FELLOWINNATE_NEEDPOINTCOUNT", "%d"},
                  {"IDS_HINT_FELLOWINNATE_NEEDPRELEVELA", ""},
                  {"IDS_HINT_FELLOWINNATE_NEEDPRELEVELB", ""},
                  {"IDS_HINT_FELLOWINNATE_NEEDPRELEVELC", ""},
                  {"IDS_DLG_FELLOW_CONFIRM_UPGRADEA", ""},
                  {"IDS_HINT_FELLOW_REFINE_0", ""},
                  {"IDS_HINT_FELLOW_REFINE_2", ""},
                  {"IDS_HINT_FELLOW_REFINE_4", ""},
                  {"IDS_HINT_FELLOW_REFINE_5", ""},
                  {"IDS_HINT_FELLOW_REFINE_REMAINTIME", ""},
                  {"IDS_HINT_REFINE_PRODUCT_EXP", "%d %d"},
                  {"IDS_HINT_REFINE_PRODUCT_NAZA", "%d %d"},
                  {"IDS_HINT_REFINE_PRODUCT_ITEM", "%s %d %d"},
                  {"IDS_HINT_ITEM_LEVEL", "%d"}});
        // Word 34 is what the talent hint compares with a level's iReqCharLevel: 30 meets a
        // requirement of 20, while the 19 set in a later test does not.
        m_Objects.m_Player.SetWordAt(34, 30);
    }
    void TearDown() override
    {
        // Done for every test, not just the one that binds, and TearDown also runs after a failed
        // ASSERT, so the bound creators do not reach the next test.
        UnbindTipHooks();
        g_pServerObjectMgr = nullptr;
        TipLineTest::TearDown();
    }
    // The partner item (type 47) with its template: stoves 20, slots 9/12/6.
    PartnerRecord Partner(uint32_t level, uint32_t experience)
    {
        // The grade, 3, decides the colour of the tip's title line, which the live state test
        // checks.
        m_Fellow.AddItem(kFellowTipItem, "Pup", 47, 3);
        PartnerTemplate& partner = tiplines::Put(m_Fellow.m_Partners, kFellowTipItem);
        partner.nPartnerId = kFellowTipItem;
        partner.initLevel = 1;
        partner.stoveMax = 20;
        partner.typeAEquipSlotsMax = 9;
        partner.typeBEquipSlotsMax = 12;
        partner.typeCEquipSlotsMax = 6;
        // Fields not set here keep their defaults, so a test sets just the state it wants to see
        // in the tip.
        PartnerRecord record;
        record.nItemTemplate = kFellowTipItem;
        record.nLevel = level;
        record.nExperience = experience;
        return record;
    }
    TalentTemplate& Talent(uint32_t id, int32_t upper)
    {
        TalentTemplate& talent = tiplines::Put(m_Fellow.m_Talents, id);
        talent.nTalentId = id;
        talent.iLevelUpper = upper;
        talent.iIcon = 10000;
        tiplines::SetText(talent.szName, ("Talent" + std::to_string(id)).c_str());
        tiplines::SetText(talent.szTypeName, "Type");
        // Talent(1, 3) makes levels 1 to 3 that require character levels 10, 20 and 30 and read
        // "Level 1" to "Level 3". There is no record for level 0.
        for (int32_t level = 1; level <= upper; ++level) {
            TalentLevelTemplate& record = m_Fellow.m_TalentLevels[{id, level}] =
                guitest::Zeroed<TalentLevelTemplate>();
            record.nTalentId = id;
            record.iTalentLevel = level;
            record.iReqCharLevel = level * 10;
            // Means no preceding talent: hints for levels left at -1 have no line for one.
            record.nPrevId = -1;
            tiplines::SetText(record.szDesc, ("Level " + std::to_string(level)).c_str());
        }
        return talent;
    }
    // Returns the live record, so a test can change a requirement after Talent has made it.
    // Indexing would insert a blank record for an unknown pair, hence Talent comes first.
    TalentLevelTemplate& Level(uint32_t talent, int32_t level) { return m_Fellow.m_TalentLevels[{talent, level}]; }
    static std::string Document(const ItemImage& entry, const PartnerRecord& record)
    {
        std::string out;
        // The hint takes the partner record as raw bytes. When it reports failure the result is an
        // empty string, which then shows up as missing lines in the caller's comparison.
        if (!AppendFellowItemHint(out, &entry, reinterpret_cast<const uint8_t*>(&record), 0))
            return std::string();
        return out;
    }

    CFellowTipData m_Fellow;
    CFellowTipObjects m_Objects;
};

TEST_F(FellowTipsTest, ThePartnerItemShowsItsLiveState)
{
    // Level records hold running totals. At level 2 the 100 of level 1 is taken off both numbers:
    // 350 - 100 = 250 experience shown, and 300 - 100 = 200 needed for the next level.
    PartnerRecord record = Partner(2, 350);
    // The ampersand checks that a player-given name is escaped before it enters the markup; the
    // document has to carry it as &amp;.
    tiplines::SetText(record.szName, "Rex&Co");
    record.nEnergy = 80;
    record.nStatus = 1;
    record.nMood = 55;
    record.nStoves = 3;
    record.nSlotsA = 1;
    // A count of zero still gives a line, "0/12", unlike a piece of equipment without a template,
    // which gives none.
    record.nSlotsB = 0;
    record.nSlotsC = 2;
    // The back piece is left unset, so the expected list has no BACKEQUIP line between the head
    // and the lower limbs.
    record.nHeadEquip = 501;
    record.nUpperLimbEquip = 502; // no template: no line
    record.nLowerLimbEquip = 503;
    tiplines::Put(m_Fellow.m_Levels, 1).iNextLevelExp = 100;
    tiplines::Put(m_Fellow.m_Levels, 2).iNextLevelExp = 300;
    tiplines::SetText(tiplines::Put(m_Fellow.m_States, 1).szStateName, "Tired");
    PartnerMoodTemplate mood = guitest::Zeroed<PartnerMoodTemplate>();
    tiplines::SetText(mood.szMoodName, "Glad");
    // The range includes the 55 set above, which is how the mood line gets the name "Glad" next to
    // the number.
    mood.iMoodRangeMin = 50;
    mood.iMoodRangeMax = 60;
    m_Fellow.m_Moods.push_back(mood);
    m_Fellow.AddItem(501, "Helm", 51, 5);
    m_Fellow.AddItem(503, "Boots", 51, 2);
    const std::string document = Document(guitest::MakeItem(kFellowTipItem, 1, 0, "K"), record);
    const std::vector<std::string> expected = {
        "Rex&amp;Co",
        "IDS_HINT_FELLOW_TOTELEVEL 1",
        "IDS_HINT_FELLOW_LEVEL 2",
        "IDS_HINT_FELLOW_EXP 250",
        "IDS_HINT_FELLOW_UPGRADEEXP 200",
        "IDS_HINT_FELLOW_ENERGY 80",
        "IDS_HINT_FELLOW_STATUS Tired",
        "IDS_HINT_FELLOW_MOOD Glad 55",
        "IDS_HINT_FELLOW_STOVES 3/20",
        "IDS_HINT_FELLOW_EQUIPASLOTS 1/9",
        "IDS_HINT_FELLOW_EQUIPBSLOTS 0/12",
        "IDS_HINT_FELLOW_EQUIPCSLOTS 2/6",
        "IDS_HINT_FELLOW_HEADEQUIP Helm",
        "IDS_HINT_FELLOW_LOWERLIMBSEQUIP Boots",
    };
    EXPECT_EQ(TipTexts(document), expected);
    const std::vector<TipLine> lines = ReadTipLines(document);
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_EQ(lines.size(), expected.size());
    // The title takes the grade colour of the partner's own item, 3, while the equipment lines
    // further down take the grades of the worn items, 5 for the helm and 2 for the boots.
    EXPECT_EQ(lines[0].colour, tips::GetGradeColor(3));
    EXPECT_EQ(lines[0].font, kHintFontTitle);
    EXPECT_EQ(lines[3].colour, kHintWhite);
    EXPECT_EQ(lines[12].colour, tips::GetGradeColor(5));
    EXPECT_EQ(lines[13].colour, tips::GetGradeColor(2));
}

TEST_F(FellowTipsTest, ExperienceCountsFromTheLevelsStart)
{
    // Only levels 0 and 4 get a record, so the cases can show what happens when the current or the
    // preceding one is absent.
    tiplines::Put(m_Fellow.m_Levels, 0).iNextLevelExp = 100;
    tiplines::Put(m_Fellow.m_Levels, 4).iNextLevelExp = 900;
    // At level 1 the preceding record gives 140 - 100 = 40 experience; level 1 itself has no
    // record and counts as 0, so the upgrade line reads 0 - 100 = -100. At level 4 there is no
    // record for level 3, so 500 and 900 appear unreduced.
    const struct {
        uint32_t level, experience;
        const char* exp;
        const char* upgrade;
    } cases[] = {
        // Level 0 shows the whole experience and level 0's record.
        {0, 40, "IDS_HINT_FELLOW_EXP 40", "IDS_HINT_FELLOW_UPGRADEEXP 100"},
        {1, 140, "IDS_HINT_FELLOW_EXP 40", "IDS_HINT_FELLOW_UPGRADEEXP -100"},
        // No record of level 4's predecessor: nothing subtracted.
        {4, 500, "IDS_HINT_FELLOW_EXP 500", "IDS_HINT_FELLOW_UPGRADEEXP 900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const PartnerRecord record = Partner(c.level, c.experience);
        const std::vector<std::string> texts = TipTexts(Document(guitest::MakeItem(kFellowTipItem), record));
        // The title, TOTELEVEL and LEVEL lines come first, which puts the experience at index 3
        // and the upgrade total at index 4.
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts[3], c.exp);
        EXPECT_EQ(texts[4], c.upgrade);
    }
}

TEST_F(FellowTipsTest, WithoutItsPartnerTemplateThePartnerHasNoNameStovesOrSlots)
{
    PartnerRecord record = Partner(1, 0);
    tiplines::SetText(record.szName, "Rex");
    // Partner adds an item template and a partner template; just the second is removed. The item
    // is still known, so the missing lines can be put down to the partner template.
    m_Fellow.m_Partners.clear();
    const ItemImage entry = guitest::MakeItem(kFellowTipItem);
    CFellowHint hint;
    hint.SetEntry(&entry);
    hint.SetTemplate(&m_Fellow.m_Items[kFellowTipItem]);
    hint.SetRecord(&record);
    const std::vector<std::string> texts = TipTexts(hint.Build());
    // "Rex" is missing although the record carries it. Level and energy come straight from the
    // record. With no level records both experience lines read 0, and with no state or mood
    // records those two lines drop out.
    EXPECT_EQ(texts, (std::vector<std::string>{"IDS_HINT_FELLOW_LEVEL 1", "IDS_HINT_FELLOW_EXP 0",
                                               "IDS_HINT_FELLOW_UPGRADEEXP 0", "IDS_HINT_FELLOW_ENERGY 0"}));
    // No record, no tooltip.
    hint.SetRecord(nullptr);
    EXPECT_EQ(hint.Build(), "");
}

TEST_F(FellowTipsTest, TheTalentHintColoursItsRequirements)
{
    // Talent 1 is the one that has to be learned first; talent 2 is the one whose hint is built.
    Talent(1, 3);
    Talent(2, 5);
    // A reference to the stored record, so the change to iPrevLevel near the end of the test
    // reaches the second hint without a new lookup.
    TalentLevelTemplate& level = Level(2, 2);
    level.iReqTotalPoints = 50;
    level.nPrevId = 1;
    level.iPrevLevel = 2;
    // Reports talent 1 as learned at level 2 and every other talent as not learned. The record is
    // static because the hook returns a pointer that has to outlive the call; it is refilled each
    // time.
    GetGuiServiceHooks().findPartnerRecord = [](uint32_t id) -> const TalentRecord* {
        static TalentRecord record;
        record = TalentRecord{kFellowTipPlayer, id, 2, 0, 0};
        return id == 1 ? &record : nullptr;
    };
    // The two values sit on either side of the required 50: exactly 50 passes, and 49 turns the
    // line red.
    const struct {
        uint32_t points;
        uint32_t colour;
    } cases[] = {{50, kHintWhite}, {49, kHintRed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // Word 152 holds the points that are compared with iReqTotalPoints.
        m_Objects.m_Player.SetWordAt(152, c.points);
        CFellowInnateHint hint;
        hint.Set(&m_Fellow.m_Talents[2], &level, 2);
        const std::vector<TipLine> lines = ReadTipLines(hint.Build());
        // The seven lines are the name, three requirements, the level out of the maximum, the type
        // name and the level's description.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0].text, "Talent2");
        EXPECT_EQ(lines[0].font, kHintFontTitle);
        EXPECT_EQ(lines[1].text, "IDS_HINT_FELLOWINNATE_NEEDCHARLEVEL 20");
        EXPECT_EQ(lines[1].colour, kHintWhite);
        EXPECT_EQ(lines[2].text, "IDS_HINT_FELLOWINNATE_NEEDPOINTCOUNT 50");
        EXPECT_EQ(lines[2].colour, c.colour);
        // The three text pieces have empty formats and so run together as bare ids; the 2 between
        // the last two is the level required of the preceding talent.
        EXPECT_EQ(lines[3].text, "IDS_HINT_FELLOWINNATE_NEEDPRELEVELAIDS_HINT_FELLOWINNATE_NEEDPRELEVELB2"
                                 "IDS_HINT_FELLOWINNATE_NEEDPRELEVELC");
        EXPECT_EQ(lines[3].colour, kHintWhite);
        EXPECT_EQ(lines[4].text, "2/5");
        EXPECT_EQ(lines[5].text, "Type");
        EXPECT_EQ(lines[6].text, "Level 2");
        EXPECT_EQ(lines[6].colour, kHintGold);
    }
    // The preceding talent below its level: the whole line red; a low
    // character level too.
    level.iPrevLevel = 3;
    // One below the required 20. Together with a required preceding level of 3 against the learned
    // 2, this makes both lines fail in a single hint. The points are still 49 from the last pass
    // of the loop.
    m_Objects.m_Player.SetWordAt(34, 19);
    CFellowInnateHint hint;
    hint.Set(&m_Fellow.m_Talents[2], &level, 2);
    const std::vector<TipLine> lines = ReadTipLines(hint.Build());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1].colour, kHintRed);
    EXPECT_EQ(lines[3].colour, kHintRed);
    // Without the level record the hint is empty.
    hint.Set(&m_Fellow.m_Talents[2], nullptr, 2);
    EXPECT_EQ(hint.Build(), "");
}

TEST_F(FellowTipsTest, TheTalentTipShowsThisLevelAndTheNext)
{
    Talent(1, 3);
    // The cost is stored on level 2, the level being bought, and names its consume record by a
    // number in text form. "4" leads to the record below, which yields "Pearl x30".
    tiplines::SetText(Level(1, 2).szConsumeId, "4");
    m_Fellow.AddItem(701, "Pearl", 1);
    m_Fellow.m_Consumes[4] = ConsumeTemplate{4, 8, 30, 701};
    std::string out;
    // A null talent is reported with 0, a known one with 1.
    EXPECT_EQ(BuildTalentTipText(out, nullptr, 1), 0);
    EXPECT_EQ(BuildTalentTipText(out, &m_Fellow.m_Talents[1], 1), 1);
    std::vector<std::string> texts = TipTexts(out);
    // The image line separates the two hints. The first shows level 1 as it stands; the second
    // shows level 2 and ends with what the upgrade consumes.
    const std::vector<std::string> expected = {
        "Talent1", "IDS_HINT_FELLOWINNATE_NEEDCHARLEVEL 10", "1/3", "Type", "Level 1", "<image 2188>",
        "Talent1", "IDS_HINT_FELLOWINNATE_NEEDCHARLEVEL 20", "2/3", "Type", "Level 2",
        "IDS_DLG_FELLOW_CONFIRM_UPGRADEA", "Pearl x30"};
    EXPECT_EQ(texts, expected);
    // The closing tag is 10 characters long, so finding it at size - 10 means nothing follows it,
    // even with two hints and the cost in the text.
    EXPECT_EQ(out.rfind("</Content>"), out.size() - 10);
    // At the last level: one hint and no upgrade text.
    out.clear();
    BuildTalentTipText(out, &m_Fellow.m_Talents[1], 3);
    texts = TipTexts(out);
    // Level 4 does not exist, so the separator and the cost vanish together with the second hint.
    EXPECT_EQ(texts, (std::vector<std::string>{"Talent1", "IDS_HINT_FELLOWINNATE_NEEDCHARLEVEL 30", "3/3", "Type",
                                               "Level 3"}));
    // Level 0 (not learned): only the next level.
    out.clear();
    BuildTalentTipText(out, &m_Fellow.m_Talents[1], 0);
    EXPECT_EQ(TipTexts(out).front(), "Talent1");
    // Five lines are one plain hint: there is no separator, and no cost because level 1 has no
    // consume id.
    EXPECT_EQ(TipTexts(out).size(), 5u);
}

TEST_F(FellowTipsTest, TheHooksBindTheTalentAndSaleItemTips)
{
    // Has to come before the tips are created, because the slot object and the sale tip get theirs
    // through the bound hooks.
    BindTipHooks();
    Talent(3, 2);
    CPartnerSlotObject* object = CreatePartnerSlotObject(&m_Fellow.m_Talents[3]);
    ASSERT_NE(object, nullptr);
    // Takes a reference for the test's own use of the object; the Release after the tip is
    // destroyed gives it back.
    object->AddRef();
    // The player's level in the talent, from its record.
    GetGuiServiceHooks().findPartnerRecord = [](uint32_t id) -> const TalentRecord* {
        static TalentRecord record;
        record = TalentRecord{kFellowTipPlayer, id, 1, 0, 0};
        return &record;
    };
    auto* tip = dynamic_cast<CHUDRichTips*>(object->CreateTips());
    ASSERT_NE(tip, nullptr);
    const std::vector<std::string> texts = TipTexts(tip);
    ASSERT_GE(texts.size(), 3u);
    // The learned level 1 from the hook, out of the two levels given to Talent(3, 2).
    EXPECT_EQ(texts[2], "1/2");
    // The tip goes back through the object bank rather than being deleted directly.
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
    object->Release();
    // A consigned item shows its item's tooltip.
    m_Fellow.AddItem(77, "Sword", 1, 1);
    // A raw sale record, blank apart from the template id at byte 4. memcpy writes the number into
    // the byte array without alignment or aliasing trouble.
    uint8_t sale[SaleAgentView::kSize] = {};
    const uint32_t templateId = 77;
    std::memcpy(sale + 4, &templateId, 4);
    IHUDTips* saleTip = CreateSaleItemTip(sale);
    ASSERT_NE(saleTip, nullptr);
    EXPECT_EQ(TipTexts(dynamic_cast<CHUDRichTips*>(saleTip)).front(), "Sword");
    CObjectBankMgr::GetInstance()->DestroyTips(dynamic_cast<CHUDRichTips*>(saleTip));
    const uint32_t unknown = 78;
    std::memcpy(sale + 4, &unknown, 4);
    // No item 78 was added, so no tip is made and there is nothing to destroy.
    EXPECT_EQ(CreateSaleItemTip(sale), nullptr);
}

TEST_F(FellowTipsTest, RefineStatesAndProducts)
{
    // The level set through the returned reference is what the "IDS_HINT_ITEM_LEVEL 4" line shows.
    m_Fellow.AddItem(600, "Ore", 3, 1).iItemLevel = 4;
    m_Fellow.AddItem(601, "Gem", 3, 1);
    tiplines::SetText(tiplines::Put(m_Fellow.m_Types, 3).szTypeName, "Material");
    RefineTemplate& refine = tiplines::Put(m_Fellow.m_Refines, 12);
    // The same number is used below as the state's furnace key and as the product's refine id, by
    // which the produced items are found.
    refine.nRefineId = 12;
    refine.nProduceItemId1 = 601;
    refine.nProduceItemId2 = 602; // no template, count 0 below
    // State 2 is the one with a countdown. States 4 and 5 are green and have none. State 0 shows
    // its single line and leaves out the item, although the loop sets the item id for it as well.
    const struct {
        uint32_t state;
        std::vector<std::string> texts;
        uint32_t colour;
        bool timer;
    } cases[] = {
        {2, {"Ore", "Material", "IDS_HINT_ITEM_LEVEL 4", "IDS_HINT_FELLOW_REFINE_2<timer IDS_HINT_FELLOW_REFINE_REMAINTIME>"},
         kHintWhite, true},
        {4, {"Ore", "Material", "IDS_HINT_ITEM_LEVEL 4", "IDS_HINT_FELLOW_REFINE_4"}, kHintGreen, false},
        {5, {"Ore", "Material", "IDS_HINT_ITEM_LEVEL 4", "IDS_HINT_FELLOW_REFINE_5"}, kHintGreen, false},
        {0, {"IDS_HINT_FELLOW_REFINE_0"}, kHintWhite, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        CFellowTipRefineState state;
        state.nFurnaceKey = 12;
        state.nItemTemplateId = 600;
        state.nState = c.state;
        // Set for every state, so a missing timer in states 4, 5 and 0 follows from the state and
        // not from the time being zero.
        state.m_nRemaining = 95;
        CFellowRefineHint hint;
        hint.SetState(&state);
        const std::string markup = hint.Build();
        const std::vector<TipLine> lines = ReadTipLines(markup);
        std::vector<std::string> texts;
        for (const TipLine& line : lines)
            texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts);
        // The state's text is the last line, and it is the one whose colour varies with the state.
        EXPECT_EQ(lines.back().colour, c.colour);
        // Looks in the raw markup for the timer element itself, besides the form in which the line
        // reader shows it.
        EXPECT_EQ(markup.find("<Timer") != std::string::npos, c.timer);
        if (c.timer) {
            EXPECT_NE(markup.find("95"), std::string::npos);
        }
    }
    // An opened furnace without a state entry shows the idle state's line.
    CFellowRefineHint idle;
    EXPECT_EQ(TipTexts(idle.BuildIdle()), std::vector<std::string>{"IDS_HINT_FELLOW_REFINE_0"});
    // In these arrays index 1 is experience and index 2 the first produced item. The tip prints
    // the dwThird value, then the sum of dwProducts and dwGained: 40 and 5 + 6 = 11 for
    // experience, 3 and 0 + 1 = 1 for the gem.
    RefineProduct product;
    product.nRefineId = 12;
    product.nItemTemplateId = 600;
    product.dwProducts[1] = 5; // experience added by the first helpers
    product.dwGained[1] = 6;
    product.dwThird[1] = 40;
    product.dwThird[2] = 3; // item 1
    product.dwGained[2] = 1;
    CRefineProductHint hint;
    hint.SetProduct(&product);
    // The product tip uses the text of state 4 without being given a state. Item 602 and the NAZA
    // gain have no amounts, so neither gets a line.
    EXPECT_EQ(TipTexts(hint.Build()), (std::vector<std::string>{"Ore", "Material", "IDS_HINT_ITEM_LEVEL 4",
                                                                "IDS_HINT_FELLOW_REFINE_4", "<image 2188>",
                                                                "IDS_HINT_REFINE_PRODUCT_EXP 40 11",
                                                                "IDS_HINT_REFINE_PRODUCT_ITEM Gem 3 1"}));
    // Goes through the creator as well, since the hint above was built by hand; the tip it returns
    // has to be given back to the bank.
    auto* tip = tips::CreateRefineProductTip(&product);
    ASSERT_NE(tip, nullptr);
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
    // With an item that has no template the creator returns null instead of an empty tip.
    product.nItemTemplateId = 999;
    EXPECT_EQ(tips::CreateRefineProductTip(&product), nullptr);
}

} // namespace
