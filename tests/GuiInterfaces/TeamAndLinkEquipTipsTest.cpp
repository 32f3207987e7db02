// The team frames' tips and the linked-equipment bonus: the bonus factor by
// level, which worn items count, the bonus document byte for byte, and the
// member lines by map, line and presence.
#include "TipLineTestSupport.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "GuiTextFormats.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "KyvEngine.h"
#include "LinkEquipHint.h"
#include "ServerObjectMgr.h"
#include "TeamManage.h"
#include "TeamMemberHint.h"

namespace {

using tiplines::TipTexts;

// Each test fills m_Worn and m_Tips through the helpers, builds a tip and compares text that names
// its string ids. Wear feeds WornList for the linked-equipment tests, while Member and AddMap feed
// the team member tests.
class TeamAndLinkEquipTipsTest : public tiplines::TipLineTest {
protected:
    void SetUp() override
    {
        TipLineTest::SetUp();
        // The expected texts show the echo: an id loaded with "%d" comes out as its own name and
        // the number, such as "IDS_HINT_TEAMMEMBER_LEVEL 31", and one loaded with "" as its name
        // alone. An assertion can thus tell which string was used and with what value.
        LoadEcho({{"IDS_HINT_LINKEQUIP_MIN_LEVEL", "%d"},
                  {"IDS_HINT_LINKEQUIP_TAO_ADD_LEVEL", "%d"},
                  {"IDS_HINT_LINKEQUIP_TAO_ADD_VAL", "%d"},
                  {"IDS_HINT_LINKEQUIP_DESC", ""},
                  {"IDS_HINT_TEAMMEMBER_LEVEL", "%d"},
                  {"IDS_HINT_TEAMMEMBER_RACE", "%s"},
                  {"IDS_DLGPLAYERHINT_ATTACK", "%d"},
                  {"IDS_HINT_TEAMMEMBER_LINE", "%d"},
                  {"IDS_HINT_TEAMMEMBER_MAP", "%s"},
                  {"IDS_HINT_TEAMMEMBER_OFFLINE", ""},
                  {"IDS_HINT_TEAMMEMBER_DIFFLINE", ""},
                  {"IDS_HINT_TEAMMEMBER_OUTRANG", ""},
                  {"IDS_TEAMNUMTIP_2", "%d"},
                  {"IDS_TEAMNUMTIP_3", "%d"},
                  {"IDS_TEAMNUMTIP_4", "%d"},
                  {"IDS_TEAMNUMTIP_5", "%d"},
                  {"IDS_TEAMNUMTIP_6", "%d"}});
    }
    // A worn item at the position: template id = 100 + position, its
    // required level, its upgrade attribute's level (no attribute: -1) and
    // durability; the template wears when fray is above 0.
    const ItemImage* Wear(int32_t position, int32_t reqLevel, int32_t attrLevel, float durability = 50.0f,
                          int32_t fray = 100)
    {
        // Position 15 gets template 115 and, when it has an upgrade attribute, attribute record
        // 615, so positions do not share records.
        const uint32_t id = 100 + uint32_t(position);
        ItemTemplate& data = m_Tips.AddItem(id, "Piece", 1);
        data.iReqMinLevel = reqLevel;
        data.iFray = fray;
        ItemImage& item = m_Worn.emplace_back();
        item = guitest::Zeroed<ItemImage>();
        item.nTemplateId = id;
        item.bySlot = uint8_t(position);
        item.fWear = durability;
        // With a negative level the attribute id stays 0 from the zeroed item and no attribute
        // record is written.
        if (attrLevel >= 0) {
            item.nStarAttrId = 500 + id;
            EquipAttrTemplate& attr = m_Tips.m_EquipAttrs[500 + id] = guitest::Zeroed<EquipAttrTemplate>();
            attr.iAttrLevel = attrLevel;
        }
        return &item;
    }
    std::vector<const ItemImage*> WornList() const
    {
        // The pointers lead into m_Worn, so a list must not be used after the next clear().
        std::vector<const ItemImage*> list;
        for (const ItemImage& item : m_Worn)
            list.push_back(&item);
        return list;
    }
    TEAM_MEMBER Member(uint32_t location) const
    {
        TEAM_MEMBER member;
        member.nCharId = 42;
        member.wLevel = 31;
        member.wProfession = 2;
        member.nLocation = location;
        // The angle brackets are there to prove that a name is escaped before it enters the tip's
        // markup.
        member.strName = "Ann<b>";
        member.nAttack = 880;
        return member;
    }
    void AddMap(uint32_t id, const char* name)
    {
        MapData& map = m_Tips.m_Maps[id] = guitest::Zeroed<MapData>();
        map.nMapId = id;
        tiplines::SetText(map.szName, name);
    }

    // A deque because emplace_back leaves references to its elements valid; a vector could move
    // the items and leave earlier pointers from Wear dangling.
    std::deque<ItemImage> m_Worn;
};

TEST_F(TeamAndLinkEquipTipsTest, TheFactorRisesEveryTenLevels)
{
    // The values fit (level - 1) / 10 * 10 + 5 in integer division: 110 gives 10 * 10 + 5 = 105
    // and 111 gives 115. Zero and negative levels stay at the lowest factor, 5.
    const struct {
        int32_t level, factor;
    } cases[] = {{-3, 5}, {0, 5}, {1, 5}, {10, 5}, {11, 15}, {20, 15}, {101, 105}, {110, 105}, {111, 115}};
    for (const auto& c : cases)
        EXPECT_EQ(LinkEquipFactor(c.level), c.factor) << c.level;
    // Positions 0 to 8 and 15 count, ten in all; the cases sit on both sides of each edge.
    const struct {
        int32_t position;
        int linked;
    } positions[] = {{0, 1}, {8, 1}, {9, 0}, {14, 0}, {15, 1}, {16, 0}, {-1, 0}};
    for (const auto& c : positions)
        EXPECT_EQ(IsLinkEquipPos(c.position), c.linked) << c.position;
}

TEST_F(TeamAndLinkEquipTipsTest, OnlyTenSoundLinkedItemsGiveTheUpgradeLevel)
{
    // Position 15 comes last, so the case with nine items leaves out exactly that one.
    const int32_t kLinked[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15};
    const struct {
        const char* name;
        size_t worn;           // linked positions worn, in table order
        int32_t brokenAt;      // a linked position that is broken; -1 none
        bool brokenWears;      // whether the broken item's template wears
        bool result;
        // The value -7 means the output was left untouched. The required level is written even
        // when the result is false, provided a linked item is worn; the upgrade level is written
        // only on success.
        int32_t reqLevel, attrLevel;
    } cases[] = {
        {"all ten", 10, -1, true, true, 20, 3},
        {"nine", 9, -1, true, false, 20, -7},
        {"one broken", 10, 4, true, false, 20, -7},
        {"zero durability that does not wear", 10, 4, false, true, 20, 3},
        {"none", 0, -1, true, false, -7, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Worn.clear();
        for (size_t i = 0; i < c.worn; ++i) {
            const int32_t position = kLinked[i];
            // Broken means durability 0 on a template with fray above 0. With fray 0 the same
            // durability still counts, which is the fourth case.
            const bool broken = position == c.brokenAt;
            // Required level 20 + i, upgrade level 3 + i: the lowest are
            // the first item's.
            Wear(position, 20 + int32_t(i), 3 + int32_t(i), broken ? 0.0f : 40.0f, broken && !c.brokenWears ? 0 : 100);
        }
        // An unlinked position never counts.
        Wear(9, 1, 0);
        // Start values that no worn item has, so a field the call does not write can be told from
        // one it does.
        LinkEquipLevels levels{-7, -7};
        EXPECT_EQ(GetLinkEquipLevels(WornList(), levels), c.result);
        EXPECT_EQ(levels.nReqMinLevel, c.reqLevel);
        EXPECT_EQ(levels.nAttrLevel, c.attrLevel);
    }
    // An item without an upgrade attribute counts with level 0.
    m_Worn.clear();
    // Nine items have level 6 and the one at position 15 has none. The lowest level wins, so the
    // result is 0 and not 6.
    for (int32_t position : kLinked)
        Wear(position, 30, position == 15 ? -1 : 6);
    LinkEquipLevels levels;
    EXPECT_TRUE(GetLinkEquipLevels(WornList(), levels));
    EXPECT_EQ(levels.nAttrLevel, 0);
}

TEST_F(TeamAndLinkEquipTipsTest, TheBonusDocumentHighlightsTheRowThatApplies)
{
    // Upgrade level 12 falls in the second row's range, 10 to 19, so that row is highlighted. The
    // values are multiplied by 25: 0.5 gives 12.5, shown as 12, and 1.0 gives 25. The third row,
    // with value 0, gets no line.
    const EquipFightTemplate rows[] = {{1, 0, 9, 0.5f}, {2, 10, 19, 1.0f}, {3, 20, 29, 0.0f}};
    // The table keeps pointers into rows, so the array has to outlive every Build in this test.
    for (const EquipFightTemplate& row : rows)
        m_Tips.m_Fights.push_back(&row);
    const LinkEquipLevels levels{25, 12};
    CLinkEquipHint hint;
    EXPECT_EQ(hint.Build(), "");
    hint.SetLevels(&levels);
    const std::string kLinkEquipGolden =
        "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">IDS_HINT_LINKEQUIP_MIN_LEVEL 25</String>"
        "</Paragraph>"
        "<Paragraph><String color = \"0xffbfbfbf\" fontstyle= \"10000\">IDS_HINT_LINKEQUIP_TAO_ADD_LEVEL 0</String>"
        "<String color = \"0xffbfbfbf\" fontstyle= \"10000\">IDS_HINT_LINKEQUIP_TAO_ADD_VAL 12</String></Paragraph>"
        "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">IDS_HINT_LINKEQUIP_TAO_ADD_LEVEL 10</String>"
        "<String color = \"0xff00ff00\" fontstyle= \"10000\">IDS_HINT_LINKEQUIP_TAO_ADD_VAL 25</String></Paragraph>"
        "<Paragraph><String color = \"0xffffcc00\" fontstyle= \"10000\">IDS_HINT_LINKEQUIP_DESC</String></Paragraph>";
    EXPECT_EQ(hint.Build(), kLinkEquipGolden);
    EXPECT_EQ(tips::CreateLinkEquipTip(nullptr), nullptr);
    CHUDRichTips* tips = tips::CreateLinkEquipTip(&levels);
    ASSERT_NE(tips, nullptr);
    // One paragraph for the minimum level, two for the rows with a value and one for the
    // description.
    EXPECT_EQ(tips->GetLabel()->GetParagraphs().size(), 4u);
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
}

TEST_F(TeamAndLinkEquipTipsTest, MemberLinesFollowMapLineAndPresence)
{
    AddMap(7, "Vale&Hill");
    AddMap(5, "Crypt");
    const std::vector<std::string> head = {"Ann&lt;b&gt;", "IDS_HINT_TEAMMEMBER_LEVEL 31",
                                           "IDS_HINT_TEAMMEMBER_RACE " +
                                               [] {
                                                   // The expected name comes from the same profession
                                                   // lookup, so the test does not depend on its
                                                   // wording.
                                                   std::string name;
                                                   WStringToMultiByte(GetProfessionName(2), name, true);
                                                   return name;
                                               }(),
                                           // The record's word at byte 80, the attack.
                                           "IDS_DLGPLAYERHINT_ATTACK 880"};
    const struct {
        const char* name;
        // The instance case splits 3005123 into 3 and 5123, and 5123 / 1000 names map 5; it shows
        // neither a line number nor a line notice. Map 9 has no record, so its map row is left out
        // while the line rows stay.
        uint32_t location;
        bool offline;
        std::vector<std::string> tail;
    } cases[] = {
        {"same line, near", 7, false, {"IDS_HINT_TEAMMEMBER_LINE 0", "IDS_HINT_TEAMMEMBER_MAP Vale&amp;Hill"}},
        {"other line", 3000007, false,
         {"IDS_HINT_TEAMMEMBER_LINE 3", "IDS_HINT_TEAMMEMBER_MAP Vale&amp;Hill", "IDS_HINT_TEAMMEMBER_DIFFLINE"}},
        {"offline", 7, true,
         {"IDS_HINT_TEAMMEMBER_LINE 0", "IDS_HINT_TEAMMEMBER_MAP Vale&amp;Hill", "IDS_HINT_TEAMMEMBER_OFFLINE"}},
        {"instance", 3005123, false, {"IDS_HINT_TEAMMEMBER_MAP Crypt"}},
        {"no map record", 3000009, false, {"IDS_HINT_TEAMMEMBER_LINE 3", "IDS_HINT_TEAMMEMBER_DIFFLINE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEAM_MEMBER member = Member(c.location);
        member.byOffline = c.offline ? 1 : 0;
        CTeamMemberHint hint;
        hint.SetMember(&member);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(TipTexts(hint.Build()), expected);
    }
    // The player on line 2, map 7, as the character record holds them: a
    // member far off on that line is out of range, not on another line.
    struct CTeamTipObjects final : public CServerObjectMgr {
        CHAR_DATA m_Player{};
        const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    } objects;
    // The line and the bare map id go into separate words of the record, whereas a member's
    // location holds both in one number.
    objects.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine)), 2);
    objects.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), 7);
    // Restores the global even if an ASSERT leaves the test early. Declared after objects, it is
    // destroyed first, so the global never points at a dead object.
    struct ObjectsGuard {
        CServerObjectMgr* saved = g_pServerObjectMgr;
        ~ObjectsGuard() { g_pServerObjectMgr = saved; }
    } objectsGuard;
    g_pServerObjectMgr = &objects;
    for (const auto& c : {std::pair<uint32_t, const char*>{2000007, "IDS_HINT_TEAMMEMBER_OUTRANG"},
                          std::pair<uint32_t, const char*>{3000007, "IDS_HINT_TEAMMEMBER_DIFFLINE"}}) {
        SCOPED_TRACE(c.first);
        TEAM_MEMBER member = Member(c.first);
        member.fPosX = 50000.0f;
        CTeamMemberHint hint;
        hint.SetMember(&member);
        const std::vector<std::string> lines = TipTexts(hint.Build());
        // back() on an empty vector is undefined, so the test stops here instead.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.second);
    }
    // Put back by hand as well, so the tips below are built without this player.
    g_pServerObjectMgr = objectsGuard.saved;

    // Without its map record the member gets no tip, and the console hears
    // of it.
    struct ClientGuard {
        ILTClient* saved = g_pLTClient;
        ~ClientGuard() { g_pLTClient = saved; }
    } clientGuard;
    g_pLTClient = m_pBed->Engine().GetClient();
    // Drops earlier console output, so the message found below must come from this call.
    m_pBed->Engine().ClearConsoleLines();
    TEAM_MEMBER lost = Member(3000009);
    // The hint class still built text for this same location above; it is the tip's creation that
    // refuses a map without a record.
    EXPECT_EQ(tips::CreateTeamMemberTip(&lost), nullptr);
    const std::vector<std::string> lines = m_pBed->Engine().GetConsoleLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Find Map TemplateId 9 For Map Instance 3000009 Failed") != std::string::npos;
    }));
    TEAM_MEMBER found = Member(7);
    CHUDRichTips* tips = tips::CreateTeamMemberTip(&found);
    ASSERT_NE(tips, nullptr);
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
}

TEST_F(TeamAndLinkEquipTipsTest, SmallTeamTipsListTheirRows)
{
    // Team sizes 1 to 6 are valid, and these two calls lie just outside.
    EXPECT_EQ(tips::CreateTeamSizeTip(0), nullptr);
    EXPECT_EQ(tips::CreateTeamSizeTip(7), nullptr);
    const struct {
        int32_t count;
    } cases[] = {{1}, {6}};
    for (const auto& c : cases) {
        CHUDRichTips* tips = tips::CreateTeamSizeTip(c.count);
        ASSERT_NE(tips, nullptr) << c.count;
        // The count does not change the number of rows: sizes 1 and 6 both list five, matching the
        // five strings for 2 to 6 members.
        EXPECT_EQ(tips->GetLabel()->GetParagraphs().size(), 5u);
        CObjectBankMgr::GetInstance()->DestroyTips(tips);
    }
    TEAM_MEMBER member = Member(7);
    member.nHP = 40;
    member.nMaxHP = 90;
    CHUDRichTips* tips = tips::CreateTeamMemberHpMpTip(&member);
    ASSERT_NE(tips, nullptr);
    // One paragraph each for health and mana.
    EXPECT_EQ(tips->GetLabel()->GetParagraphs().size(), 2u);
    CObjectBankMgr::GetInstance()->DestroyTips(tips);
}

} // namespace
