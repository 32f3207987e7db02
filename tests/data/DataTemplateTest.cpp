// The data template over a fixture data folder: loading in order with the
// missing files reported, the lookups, the special lookups, and release.
#include "XdsTestSupport.h"

#include "DataTemplate.h"
#include "KyvEngine.h"
#include "DataRecordLayouts.h"
#include "kyvwin.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace kyvtest;

namespace {

// Runs the data template against table files built in a temporary folder. A test fills zeroed
// records, WriteTable turns them into a file in the "data" folder, Init loads the whole set and
// hands back the console lines, and the test then asks g_pDataTemplate for records. Files have to
// be written before Init, because the lookups work on what was loaded. The template pointer, the
// game folder and the loader's pending list are global, so they have to be put back between tests.
class DataTemplateTest : public XdsFixture {
protected:
    // The base SetUp comes first because the folders below are made under m_dir. The game folder
    // is set to "bin", not to m_dir, since tables are opened as "..\data\..." and one step up from
    // "bin" leads to the "data" folder beside it.
    void SetUp() override
    {
        XdsFixture::SetUp();
        FreeDataTemplate();
        std::filesystem::create_directories(m_dir / "bin");
        std::filesystem::create_directories(m_dir / "data");
        m_previousFolder = KyvGetGameFolder();
        KyvSetGameFolder((m_dir / "bin").c_str());
    }
    // Undoes SetUp in reverse: the template goes first, then the old game folder returns, and the
    // base class finishes last.
    void TearDown() override
    {
        FreeDataTemplate();
        KyvSetGameFolder(m_previousFolder.c_str());
        XdsFixture::TearDown();
    }

    // "ItemTemplate" gives data/ItemTemplate_table.xds. Tests also use this directly to place
    // files that WriteTable can't make: empty, damaged or XML ones.
    std::string TablePath(const std::string& type, const std::string& ext = ".xds") const
    {
        return (m_dir / "data" / (type + "_table" + ext)).string();
    }

    // Writes the records as raw memory under the element id of the layout with that name, so T
    // must have exactly the layout's entry size; the second assertion guards this. A failed ASSERT
    // leaves only this helper, not the calling test, which goes on without the file.
    template <class T>
    void WriteTable(const char* type, const std::vector<T>& records)
    {
        const DataRecordLayout* layout = FindDataRecordLayout(type);
        ASSERT_NE(layout, nullptr) << type;
        ASSERT_EQ(layout->nEntrySize, sizeof(T));
        WriteFileBytes(TablePath(type), XdsTableFile(layout->nElementId, records.data(), sizeof(T),
                                                     static_cast<uint32_t>(records.size())));
    }

    // Clearing the console first means the returned lines belong to this load alone, even when a
    // test loads twice.
    std::vector<std::string> Init(const char* extension = ".xds")
    {
        m_engine.ClearConsoleLines();
        InitDataTemplate(extension, m_engine.GetClient());
        return m_engine.GetConsoleLines();
    }

    // The console line of every table in load order, but those given.
    static std::vector<std::string> MissingLines(const std::vector<std::string>& present, const char* ext = ".xds")
    {
        // Layouts without a positive load position are left out, as no console line is expected
        // for them. The rest are sorted by that position, so the result doesn't depend on the
        // order of g_DataRecordLayouts.
        std::vector<const DataRecordLayout*> loaded;
        for (const DataRecordLayout& layout : g_DataRecordLayouts)
            if (layout.nLoadPosition > 0)
                loaded.push_back(&layout);
        std::sort(loaded.begin(), loaded.end(),
                  [](auto* a, auto* b) { return a->nLoadPosition < b->nLoadPosition; });
        std::vector<std::string> lines;
        // The names in 'present' match the layout name exactly. A misspelt one removes nothing,
        // and the comparison in the test then fails with one line too many.
        for (const DataRecordLayout* layout : loaded)
            if (std::find(present.begin(), present.end(), layout->szName) == present.end())
                lines.push_back(std::string("Error, Open File Failed ..\\data\\") + layout->szName + "_table" + ext);
        return lines;
    }

    // Supplies the client that loading needs and collects the console lines the tests compare.
    CKyvEngine m_engine;
    // The game folder found at SetUp. It is global, so without restoring it later tests would look
    // inside this test's folder.
    std::string m_previousFolder;
};

// memset also clears the padding between fields, which initialising with {} is not bound to do.
// That matters because records are written to files as raw bytes and compared with memcmp.
template <class T>
T Zero()
{
    T r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------
TEST_F(DataTemplateTest, EveryMissingTableIsReportedOnceInLoadOrder)
{
    // Takes away the folder SetUp made, so this covers a missing folder and not just missing
    // files.
    std::filesystem::remove_all(m_dir / "data");
    std::vector<std::string> lines = Init();
    ASSERT_NE(g_pDataTemplate, nullptr);
    // MissingLines builds its list from the layout table, so a layout lost there would go
    // unnoticed by the comparison below. The fixed count and the fixed first and last names catch
    // that.
    EXPECT_EQ(lines.size(), 95u);
    EXPECT_EQ(lines, MissingLines({}));
    EXPECT_EQ(lines.front(), "Error, Open File Failed ..\\data\\MapData_table.xds");
    EXPECT_EQ(lines.back(), "Error, Open File Failed ..\\data\\StoneComposeTemplate_table.xds");

    // Every table is empty: lookups miss, lists are empty, never null.
    EXPECT_EQ(g_pDataTemplate->GetItemTemplate(1), nullptr);
    EXPECT_EQ(g_pDataTemplate->GetMapData(1), nullptr);
    EXPECT_TRUE(g_pDataTemplate->GetMapDataList().empty());
    EXPECT_EQ(g_pDataTemplate->GetChatFaceCount(), 0);
    EXPECT_EQ(g_pDataTemplate->GetGuideTemplateCount(), 0);
    EXPECT_TRUE(g_pDataTemplate->GetOperateRulesByState(3).empty());
    EXPECT_TRUE(g_pDataTemplate->GetDirectMallList().empty());
    // With no tips there is nothing to pick from, so callers have to expect null here.
    EXPECT_EQ(g_pDataTemplate->GetRandomLoadingTip(), nullptr);
}

// Puts four kinds of file side by side: two good tables, one with no element, and one damaged. The
// others are absent, which also shows that a bad or missing file doesn't stop the tables around it
// from loading.
TEST_F(DataTemplateTest, LoadsWhatIsThere)
{
    auto map = Zero<MapData>();
    map.nMapId = 12;
    WriteTable<MapData>("MapData", {map});
    auto item = Zero<ItemTemplate>();
    item.nTemplateId = 500;
    std::strcpy(item.szName, "Blade");
    WriteTable<ItemTemplate>("ItemTemplate", {item});
    // A file that exists but holds no element for its table: empty, silent.
    WriteFileBytes(TablePath("BuffTemplate"), XdsStreamWriter().End().Get());
    // A damaged file: reported on standard error, the table stays empty.
    WriteFileBytes(TablePath("SpellTemplate"), XdsStreamWriter().Code(999).Get());

    ::testing::internal::CaptureStderr();
    // The capture encloses just this load, so the text compared below can't contain output from
    // elsewhere.
    std::vector<std::string> lines = Init();
    std::string stderrText = ::testing::internal::GetCapturedStderr();
    // BuffTemplate and SpellTemplate count as present although they yield no records: the console
    // line is about opening a file, not about its content.
    EXPECT_EQ(lines, MissingLines({"MapData", "ItemTemplate", "BuffTemplate", "SpellTemplate"}));
    ASSERT_NE(g_pDataTemplate->GetMapData(12), nullptr);
    ASSERT_NE(g_pDataTemplate->GetItemTemplate(500), nullptr);
    EXPECT_STREQ(g_pDataTemplate->GetItemTemplate(500)->szName, "Blade");
    EXPECT_EQ(g_pDataTemplate->GetBuffTemplate(0), nullptr);
    EXPECT_EQ(g_pDataTemplate->GetSpellTemplate(0), nullptr);
    // The entire text is compared, so it also proves that the empty file and the two good ones
    // wrote nothing to standard error.
    EXPECT_EQ(stderrText, "Bad record type in input stream\n");
}

TEST_F(DataTemplateTest, NullArgumentsLoadNothing)
{
    InitDataTemplate(nullptr, m_engine.GetClient());
    ASSERT_NE(g_pDataTemplate, nullptr);
    // The data folder is empty, so a real load would have printed a line for each missing table.
    // No lines means that no file was even tried.
    EXPECT_TRUE(m_engine.GetConsoleLines().empty());
    // Without this release, the pointer check after the second call could pass on the object made
    // by the first.
    FreeDataTemplate();
    InitDataTemplate(".xds", nullptr);
    ASSERT_NE(g_pDataTemplate, nullptr);
    EXPECT_TRUE(g_pDataTemplate->GetMapDataList().empty());
}

// Covers the life cycle of the global pointer: release sets it to null, a second release accepts
// null, and a later load builds a new template from the same file.
TEST_F(DataTemplateTest, FreeTwiceIsHarmlessAndLoadingAgainWorks)
{
    auto map = Zero<MapData>();
    map.nMapId = 7;
    WriteTable<MapData>("MapData", {map});
    Init();
    FreeDataTemplate();
    EXPECT_EQ(g_pDataTemplate, nullptr);
    FreeDataTemplate();
    EXPECT_EQ(g_pDataTemplate, nullptr);
    Init();
    ASSERT_NE(g_pDataTemplate, nullptr);
    EXPECT_NE(g_pDataTemplate->GetMapData(7), nullptr);
}

// The same table in the XML form loads to the same records, byte for byte.
TEST_F(DataTemplateTest, XmlTableEqualsBinaryTable)
{
    std::vector<ItemTemplate> items(3, Zero<ItemTemplate>());
    for (uint32_t i = 0; i < items.size(); ++i) {
        items[i].nTemplateId = 100 + i;
        // The name holds <, >, & and quotes, all of which have a meaning in XML, so it returns
        // intact only if they are escaped on writing and restored on reading.
        std::snprintf(items[i].szName, sizeof items[i].szName, "Item <%u> & \"more\"", i);
        items[i].iReqRace = -int32_t(i);
        // Gives about 0.1, 1.6 and 3.1. None of these is exact in binary, so the text has to carry
        // enough digits to come back as the very same float.
        items[i].fMinPhyAtk = 1.5f * float(i) + 0.1f;
        items[i].isConsumable = static_cast<int8_t>(-1);
        // These values lie above the largest signed 32-bit number, so a reader that parsed the
        // field as signed would lose them.
        items[i].nChantRule = 0xFFFFFFF0u + i;
    }
    const DataRecordLayout* layout = FindDataRecordLayout("ItemTemplate");
    // The XML field list is taken from the record layout itself, so each field the layout
    // describes takes part, including those left at zero.
    std::vector<XdsXmlField> fields;
    for (uint32_t f = 0; f < layout->nFieldCount; ++f) {
        const DataRecordField& field = layout->pFields[f];
        fields.push_back({field.szName, uint16_t(field.eType), field.nCount, field.nOffset});
    }
    WriteFileBytes(TablePath("ItemTemplate", ".xml"),
                   XdsXmlTableFile("g_ItemTemplate", fields, items.data(), sizeof(ItemTemplate), 3));
    Init(".xml");
    EXPECT_TRUE(Errors().empty());
    for (const ItemTemplate& item : items) {
        const ItemTemplate* loaded = g_pDataTemplate->GetItemTemplate(item.nTemplateId);
        ASSERT_NE(loaded, nullptr);
        // memcmp compares padding as well as fields, which is why the records start from Zero.
        EXPECT_EQ(std::memcmp(loaded, &item, sizeof item), 0) << item.nTemplateId;
    }
}

// A text field that fills its whole field is cut inside it, in every record
// of a table large enough to be read in several pieces.
TEST_F(DataTemplateTest, UnterminatedTextStaysInsideItsField)
{
    // Neighbouring records get different letters (position 27 gets 'b', position 28 gets 'c'), so
    // text running on into the next record would show up as a wrong letter or a wrong length.
    std::vector<EquipmentPosName> positions(16000, Zero<EquipmentPosName>());
    for (uint32_t i = 0; i < positions.size(); ++i) {
        positions[i].nPos = i;
        std::memset(positions[i].szPosName, 'a' + i % 26, sizeof positions[i].szPosName);
    }
    auto mall = Zero<DirectMallTemplate>();
    std::memset(mall.szGUIName, 'y', sizeof mall.szGUIName);
    WriteTable<EquipmentPosName>("EquipmentPosName", positions);
    WriteTable<DirectMallTemplate>("DirectMallTemplate", {mall});
    Init();
    for (uint32_t i = 0; i < positions.size(); ++i) {
        const char* name = g_pDataTemplate->GetEquipmentPosName(i);
        // The checks in this loop are fatal, so a general fault is reported once and not for
        // thousands of records.
        ASSERT_NE(name, nullptr) << i;
        // A field of n bytes holds n - 1 characters after loading, as the last byte has to be the
        // terminator.
        ASSERT_EQ(std::string(name), std::string(sizeof positions[i].szPosName - 1, char('a' + i % 26))) << i;
    }
    std::string full(sizeof mall.szGUIName - 1, 'y');
    // The shortened name is the one that can be looked up. The text as it was in the file, one
    // character longer, no longer matches.
    EXPECT_NE(g_pDataTemplate->FindDirectMall(full.c_str()), nullptr);
    EXPECT_EQ(g_pDataTemplate->FindDirectMall((full + "y").c_str()), nullptr);
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------
TEST_F(DataTemplateTest, ListScanFindsFirstIndexFindsLast)
{
    // Two lookup methods treat duplicate ids differently. Maps are searched from the front of the
    // list, so the first record with id 5 wins; items go through an index in which a later record
    // replaces an earlier one.
    std::vector<MapData> maps(3, Zero<MapData>());
    maps[0].nMapId = 5;
    maps[1].nMapId = 5;
    maps[2].nMapId = 6;
    WriteTable<MapData>("MapData", maps);
    std::vector<ItemTemplate> items(4, Zero<ItemTemplate>());
    items[0].nTemplateId = 9;
    items[1].nTemplateId = 9;
    items[1].iSalePrice = 2;
    // Both ids are present in the file, yet the item lookup must answer null for them: 0 and
    // 0xFFFFFFFF can't be used as item ids.
    items[2].nTemplateId = 0;
    items[3].nTemplateId = 0xFFFFFFFFu;
    WriteTable<ItemTemplate>("ItemTemplate", items);
    // In this record a text precedes the id, so the test fails if the key is read from the start
    // of the record.
    std::vector<ModelSound> sounds(1, Zero<ModelSound>());
    sounds[0].nSndId = 77;
    std::strcpy(sounds[0].szDesc, "first field is text");
    WriteTable<ModelSound>("ModelSound", sounds);
    Init();
    const CDataTemplate& dt = *g_pDataTemplate;

    // Compares addresses, since the two records with id 5 can't be told apart by their id.
    EXPECT_EQ(dt.GetMapData(5), dt.GetMapDataList()[0]);
    EXPECT_EQ(dt.GetMapDataList().size(), 3u);
    ASSERT_NE(dt.GetItemTemplate(9), nullptr);
    // The two items with id 9 differ only in price: 0 in the first and 2 in the second, so 2
    // identifies the later one.
    EXPECT_EQ(dt.GetItemTemplate(9)->iSalePrice, 2);
    EXPECT_EQ(dt.GetItemTemplate(0), nullptr);
    EXPECT_EQ(dt.GetItemTemplate(0xFFFFFFFFu), nullptr);
    ASSERT_NE(dt.GetModelSound(77), nullptr);
    EXPECT_STREQ(dt.GetModelSound(77)->szDesc, "first field is text");
}

TEST_F(DataTemplateTest, PlainLookups)
{
    auto monster = Zero<MonsterTao>();
    monster.iLevel = -3;
    monster.iMonsterTao = 40;
    WriteTable<MonsterTao>("MonsterTao", {monster});
    std::vector<NimbusConsumeTemplate> nimbus(1, Zero<NimbusConsumeTemplate>());
    nimbus[0].nQuality = 2;
    nimbus[0].iNimbusConsume = 15;
    WriteTable("NimbusConsumeTemplate", nimbus);
    std::vector<BusinessTemplate> business(3, Zero<BusinessTemplate>());
    business[0] = Zero<BusinessTemplate>();
    // All three records belong to shop 1, and slot 9 occurs twice, once with function 1 and once
    // with function 2. The slot lookup must therefore skip record 1 and reach record 2, while the
    // shop lookup must skip record 0 to reach record 1.
    business[0].nShopId = 1, business[0].nShopFunc = 2, business[0].nShopSlot = 4;
    business[1].nShopId = 1, business[1].nShopFunc = 1, business[1].nShopSlot = 9;
    business[2].nShopId = 1, business[2].nShopFunc = 2, business[2].nShopSlot = 9;
    WriteTable("BusinessTemplate", business);
    std::vector<PlacardGoodDesc> placards(2, Zero<PlacardGoodDesc>());
    // The two ids are swapped between the records, so a lookup using the wrong field still finds a
    // record, but the other one. The help records below use the same trick.
    placards[0].nActId = 8, placards[0].nGoodId = 1;
    placards[1].nActId = 1, placards[1].nGoodId = 8;
    WriteTable("PlacardGoodDesc", placards);
    std::vector<InstanceHelpTemplate> help(2, Zero<InstanceHelpTemplate>());
    help[0].nHelpId = 4, help[0].nTeamIntentId = 5;
    help[1].nHelpId = 5, help[1].nTeamIntentId = 4;
    WriteTable("InstanceHelpTemplate", help);
    std::vector<Error> errors(1, Zero<Error>());
    errors[0].iID = 17572;
    WriteTable("Error", errors);
    Init();
    const CDataTemplate& dt = *g_pDataTemplate;

    struct Case {
        const char* name;
        std::function<bool()> holds;
    };
    // The two number lookups signal a miss differently: -1 for the monster value and 0 for the
    // nimbus cost. A caller can't tell a missing nimbus record from one that stores 0.
    const Case cases[] = {
        {"monster tao by signed level", [&] { return dt.GetMonsterTao(-3) == 40; }},
        {"monster tao miss is -1", [&] { return dt.GetMonsterTao(3) == -1; }},
        {"nimbus consume", [&] { return dt.GetNimbusConsume(2) == 15; }},
        {"nimbus consume miss is 0", [&] { return dt.GetNimbusConsume(3) == 0; }},
        {"business shop: function 1 whatever the second argument",
         [&] { return dt.GetBusinessShop(1, 12345) == dt.GetBusinessTemplateList()[1]; }},
        {"business slot: function 2 only", [&] { return dt.GetBusinessSlot(1, 9) == dt.GetBusinessTemplateList()[2]; }},
        {"business slot miss", [&] { return dt.GetBusinessSlot(2, 4) == nullptr; }},
        {"placard matches nGoodId", [&] { return dt.GetPlacardGoodDesc(8)->nActId == 1; }},
        {"instance help by team intent", [&] { return dt.GetInstanceHelpByTeamIntent(4)->nHelpId == 5; }},
        {"instance help by id", [&] { return dt.GetInstanceHelp(4)->nTeamIntentId == 5; }},
        {"error text record", [&] { return dt.GetErrorTemplate(17572) != nullptr; }},
        {"missing table lookups miss", [&] { return dt.GetGuideTemplate(1) == nullptr && dt.GetGuideLabel(1) == nullptr; }},
        {"empty lists", [&] { return dt.GetGuideTemplateList().empty() && dt.GetChatFaceList().empty(); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.name;
}

// ---------------------------------------------------------------------------
// Special lookups
// ---------------------------------------------------------------------------
class DataTemplateSpecialTest : public DataTemplateTest {
protected:
    // Writes one small table per special lookup and loads them all with a single Init at the end.
    // The order of the records is deliberate, as several lookups depend on file order, so adding
    // or moving a record can change results in more than one test.
    void SetUp() override
    {
        DataTemplateTest::SetUp();
        // Race levels: race 1 levels 1-3, race 2 levels 1-2.
        std::vector<RaceLevelTemplate> levels;
        auto level = [&](uint32_t race, int32_t lvl, int32_t next) {
            auto r = Zero<RaceLevelTemplate>();
            r.nRaceId = race, r.iLevel = lvl, r.iNextLevelExp = next;
            levels.push_back(r);
        };
        // Race 1 comes directly before race 2. The lookup by experience steps back one record, so
        // for the first level of race 2 it lands on the last record of race 1.
        level(1, 1, 100), level(1, 2, 300), level(1, 3, 600), level(2, 1, 50), level(2, 2, 150);
        WriteTable("RaceLevelTemplate", levels);

        std::vector<FacePicture> faces;
        auto face = [&](int32_t sex, uint32_t raceType, uint32_t f, uint32_t pic) {
            auto r = Zero<FacePicture>();
            r.nSex = sex, r.nRaceType = raceType, r.nFace = f, r.nPictureId = pic;
            faces.push_back(r);
        };
        // The picture id is 10 + sex + 2 * race type, so a wrong answer shows which key was mapped
        // wrongly. A call with sex 2 and race 5 is mapped to 1 and 1 and finds 13; sex 1 and race
        // 3 become 0 and 0 and find 10.
        face(0, 0, 1, 10), face(1, 0, 1, 11), face(0, 1, 1, 12), face(1, 1, 1, 13);
        WriteTable("FacePicture", faces);

        std::vector<SpellTemplate> spells;
        auto spell = [&](uint32_t id, uint32_t race, int32_t node, int32_t lvl) {
            auto r = Zero<SpellTemplate>();
            r.nSpellId = id, r.nRaceId = race, r.iNodeId = node, r.iSpellLevel = lvl;
            spells.push_back(r);
        };
        // Node 10 lists level 2 before level 1, so keeping the lowest level means replacing an
        // entry already taken. Spell 5 belongs to another race, and spells 6 and 7 are both on
        // node 0 but differ in race.
        spell(1, 1, 10, 2), spell(2, 1, 10, 1), spell(3, 1, 11, 5), spell(4, 0, 12, 3), spell(5, 2, 13, 1),
            spell(6, 0, 0, 1), spell(7, 1, 0, 4);
        WriteTable("SpellTemplate", spells);

        std::vector<CityTemplate> cities(4, Zero<CityTemplate>());
        cities[0].nCityID = 3;
        std::strcpy(cities[0].szCityName, "\xE5\x8C\x97\xE4\xBA\xAC"); // two CJK characters, UTF-8
        cities[1].nCityID = 4;
        cities[2].nCityID = 5;
        std::strcpy(cities[2].szCityName, "\xB1\xB1\xBE\xA9"); // the same name in GBK: no UTF-8
        cities[3].nCityID = 6;
        std::strcpy(cities[3].szCityName, "\xEF\xBF\xBD"); // U+FFFD itself is a character
        WriteTable("CityTemplate", cities);

        std::vector<MapNpcTemplate> npcs;
        // Map 2 sits in the middle, so its walk is ended by a record of another map and not by the
        // end of the table.
        for (uint32_t map : {1u, 2u, 2u, 1u}) {
            auto r = Zero<MapNpcTemplate>();
            r.nMapID = map;
            npcs.push_back(r);
        }
        WriteTable("MapNpcTemplate", npcs);

        std::vector<ManufactureTemplate> manufactures;
        auto manu = [&](uint32_t id, int8_t page, int8_t node, int32_t lvl, int32_t pos) {
            auto r = Zero<ManufactureTemplate>();
            r.nManufactureId = id, r.uManuPage = page, r.uNodeType = node, r.iLevel = lvl, r.iNodePos = pos;
            manufactures.push_back(r);
        };
        // Ids 1, 2 and 3 have node positions 3, 1 and 2, so sorting visibly changes the file
        // order. Record 4 differs in page and record 5 in node type, to be filtered out.
        manu(1, 1, 2, 10, 3), manu(2, 1, 2, 20, 1), manu(3, 1, 2, 30, 2), manu(4, -1, 2, 10, 0), manu(5, 1, 3, 10, 0);
        WriteTable("ManufactureTemplate", manufactures);

        std::vector<OperateRule> rules;
        auto rule = [&](uint32_t state, uint32_t limit) {
            auto r = Zero<OperateRule>();
            r.nStateId = state, r.nLimitType = limit;
            rules.push_back(r);
        };
        // The two rules of state 1 are not adjacent, so collecting them has to go through the
        // whole table.
        rule(1, 7), rule(2, 7), rule(1, 8);
        WriteTable("OperateRule", rules);

        std::vector<ItemAlterationTemplate> alterations;
        auto alter = [&](uint32_t id, int8_t type, int32_t lo, int32_t hi, int32_t prop) {
            auto r = Zero<ItemAlterationTemplate>();
            r.nAlterationId = id, r.uType = type, r.iMinLevel = lo, r.iMaxLevel = hi, r.iPrePropId = prop;
            alterations.push_back(r);
        };
        // The second record's maximum of -1 stands for no upper limit: level 1000000 still matches
        // it, while 19 fails its minimum of 20.
        alter(1, 1, 1, 10, 0), alter(2, -2, 20, -1, 5);
        WriteTable("ItemAlterationTemplate", alterations);

        std::vector<TitleTemplate> titles(1, Zero<TitleTemplate>());
        titles[0].nType = 4, titles[0].nLevel = 6;
        WriteTable("TitleTemplate", titles);

        std::vector<EquipFightTemplate> fights;
        auto fight = [&](int32_t lo, int32_t hi, float f) {
            auto r = Zero<EquipFightTemplate>();
            r.ilowerBound = lo, r.iupperBound = hi, r.fFactor = f;
            fights.push_back(r);
        };
        // 60 lies in the first two ranges and gets 1.5 from the earlier one; 200 gets 2.5. The
        // bounds are compared as unsigned, so -10 to -1 becomes 0xFFFFFFF6 to 0xFFFFFFFF, and
        // 0xFFFFFFFB (-5) falls inside.
        fight(0, 100, 1.5f), fight(50, 200, 2.5f), fight(-10, -1, 9.0f);
        WriteTable("EquipFightTemplate", fights);

        std::vector<PartnerMoodTemplate> moods(1, Zero<PartnerMoodTemplate>());
        // Both bounds are negative and both belong to the range, so this lookup, unlike the fight
        // factor, has to compare signed numbers.
        moods[0].iMoodType = 1, moods[0].iMoodRangeMin = -20, moods[0].iMoodRangeMax = -10;
        WriteTable("PartnerMoodTemplate", moods);

        std::vector<MallCatalog> catalogs(3, Zero<MallCatalog>());
        catalogs[0].nMainType = 1, catalogs[1].nMainType = 2, catalogs[2].nMainType = 1;
        WriteTable("MallCatalog", catalogs);

        std::vector<DirectMallTemplate> malls(2, Zero<DirectMallTemplate>());
        std::strcpy(malls[0].szGUIName, "DlgMall");
        std::strcpy(malls[1].szGUIName, "DlgShop");
        WriteTable("DirectMallTemplate", malls);

        std::vector<GrowAssist> grows(2, Zero<GrowAssist>());
        // The ranges 10-20 and 21-0xFFFFFFFF meet without a gap. Read as signed, the upper bound
        // would be -1 and the second range would match nothing.
        grows[0].nTopicId = 1, grows[0].nReqMinLv = 10, grows[0].nReqMaxLv = 20;
        grows[1].nTopicId = 1, grows[1].nReqMinLv = 21, grows[1].nReqMaxLv = 0xFFFFFFFFu;
        WriteTable("GrowAssist", grows);

        std::vector<RefineTemplate> refines(1, Zero<RefineTemplate>());
        // Four different key values, so two keys swapped on the way to the lookup would miss.
        refines[0].nRefineId = 3, refines[0].nItemType = 1, refines[0].nEquipLoc = 2, refines[0].nItemQuality = 3,
        refines[0].nItemLevel = 4;
        WriteTable("RefineTemplate", refines);

        std::vector<ChatFaceTemplate> chatFaces(2, Zero<ChatFaceTemplate>());
        chatFaces[0].nFaceID = 1, chatFaces[1].nFaceID = 2;
        WriteTable("ChatFaceTemplate", chatFaces);

        // A single tip makes the random choice predictable. Its id is 0, which must not be taken
        // for an empty entry.
        std::vector<LoadingTips> tips(1, Zero<LoadingTips>());
        tips[0].nTipId = 0;
        std::strcpy(tips[0].szTip, "Rest often");
        WriteTable("LoadingTips", tips);

        std::vector<ItemTemplate> items(2, Zero<ItemTemplate>());
        items[0].nTemplateId = 1, items[0].iSpellObtain = 44;
        items[1].nTemplateId = 2, items[1].iSpellObtain = 45;
        WriteTable("ItemTemplate", items);

        Init();
        // After a fatal failure during SetUp, including one inside WriteTable, the test framework
        // skips the test body, so no test dereferences a null template.
        ASSERT_NE(g_pDataTemplate, nullptr);
    }
};

TEST_F(DataTemplateSpecialTest, Table)
{
    const CDataTemplate& dt = *g_pDataTemplate;
    // Packs race and level into one number, 103 for race 1 level 3, so that an answer from the
    // wrong race is visible. A miss is -1.
    auto level = [&](uint32_t race, int32_t exp) -> int32_t {
        const RaceLevelTemplate* r = dt.GetRaceLevelByExp(race, exp);
        return r ? int32_t(r->nRaceId * 100 + r->iLevel) : -1;
    };
    auto mood = [&](int32_t v) { return dt.GetPartnerMoodByValue(v) != nullptr; };
    // Answers the lower bound of the record found, which is enough to tell the two records of
    // topic 1 apart.
    auto grow = [&](uint32_t lv) -> int32_t {
        const GrowAssist* g = dt.FindGrowAssist(1, lv);
        return g ? int32_t(g->nReqMinLv) : -1;
    };
    auto alteration = [&](int32_t type, int32_t lv) -> int32_t {
        const ItemAlterationTemplate* a = dt.FindItemAlteration(type, lv);
        return a ? int32_t(a->nAlterationId) : -1;
    };
    std::u16string text;
    // The string starts with a character in it, so the row that checks it proves that a miss
    // clears the caller's text and doesn't leave the old content.
    std::u16string missText(1, u'x');
    dt.GetCityName(missText, 9);

    struct Case {
        const char* name;
        int64_t got;
        int64_t expected;
    };
    // The rows are evaluated in order while the array is built, which lets the city rows share
    // 'text': each compares it right after its own call. For experience 150 in race 1, the first
    // record whose threshold is above it is level 2 (300), and the one before gives 101. At 600 no
    // threshold is above, so the lookup misses. Fight factors are multiplied by 10 to compare 1.5
    // as the whole number 15.
    const Case cases[] = {
        // 6: the record before the first one whose next-level experience is above
        {"exp 0, race 1: very first record itself", level(1, 0), 101},
        {"exp 150, race 1: level 2's predecessor", level(1, 150), 101},
        {"exp 599, race 1", level(1, 599), 102},
        {"exp 10, race 2: last record of race 1", level(2, 10), 103},
        {"exp 100, race 2", level(2, 100), 201},
        {"exp too high", level(1, 600), -1},
        // 7: sex 2 -> 1, race 4 or more -> 1
        {"face sex 1 race 3", dt.GetFacePictureId(1, 3, 1), 10},
        {"face sex 2 race 3", dt.GetFacePictureId(2, 3, 1), 11},
        {"face sex 1 race 4", dt.GetFacePictureId(1, 4, 1), 12},
        {"face sex 2 race 5", dt.GetFacePictureId(2, 5, 1), 13},
        {"face race -1 is below 4", dt.GetFacePictureId(0, -1, 1), 10},
        {"face miss", dt.GetFacePictureId(1, 1, 2), -1},
        {"hair, empty table", dt.GetHairPictureId(1, 1, 1), -1},
        // 11, 18, 108
        {"spell by node", int64_t(dt.GetSpellTemplateByNode(10, 1)->nSpellId), 2},
        {"spell by node miss", dt.GetSpellTemplateByNode(10, 3) == nullptr, 1},
        {"item by spell", int64_t(dt.GetItemTemplateBySpell(45)->nTemplateId), 2},
        {"refine by four fields", int64_t(dt.FindRefineTemplate(1, 2, 3, 4)->nRefineId), 3},
        {"refine miss", dt.FindRefineTemplate(1, 2, 3, 5) == nullptr, 1},
        // 15
        {"city name in UTF-16", dt.GetCityName(text, 3) == u"\u5317\u4EAC", 1},
        {"city without name", dt.GetCityName(text, 4).empty(), 1},
        {"city name that is not UTF-8 gives empty text", dt.GetCityName(text, 5).empty(), 1},
        {"city name of the replacement character", dt.GetCityName(text, 6) == u"\uFFFD", 1},
        {"city miss gives empty text", missText.empty(), 1},
        {"province miss", dt.GetProvinceName(text, 1).empty(), 1},
        // 23: one tip with id 0
        {"loading tip", std::string(dt.GetRandomLoadingTip()) == "Rest often", 1},
        // 49, 50
        {"alteration in range", alteration(1, 5), 1},
        {"alteration above its max", alteration(1, 11), -1},
        {"alteration signed one-byte type, open max", alteration(-2, 1000000), 2},
        {"alteration below its min", alteration(-2, 19), -1},
        {"alteration by property", int64_t(dt.FindItemAlterationByProp(-2, 20, 5)->nAlterationId), 2},
        {"alteration by property miss", dt.FindItemAlterationByProp(-2, 20, 4) == nullptr, 1},
        // 55
        {"title at the level", dt.HasTitleOfLevel(4, 6), 1},
        {"title below the level", dt.HasTitleOfLevel(4, 5), 1},
        {"title above every level", dt.HasTitleOfLevel(4, 7), 0},
        {"title of another type", dt.HasTitleOfLevel(5, 1), 0},
        // 68: unsigned bounds, earlier record wins
        {"fight factor in overlap", int64_t(dt.GetEquipFightFactor(60) * 10), 15},
        {"fight factor upper bound", int64_t(dt.GetEquipFightFactor(200) * 10), 25},
        {"fight factor negative range as unsigned", int64_t(dt.GetEquipFightFactor(0xFFFFFFFBu) * 10), 90},
        {"fight factor miss", int64_t(dt.GetEquipFightFactor(201) * 10), 0},
        // 115
        {"mood inside", mood(-15), 1},
        {"mood at the bounds", mood(-20) && mood(-10), 1},
        {"mood outside", mood(0), 0},
        // 121
        {"direct mall by exact name", dt.FindDirectMall("DlgShop") == dt.GetDirectMallList()[1], 1},
        {"direct mall is case-sensitive", dt.FindDirectMall("dlgshop") == nullptr, 1},
        {"direct mall by prefix", dt.FindDirectMall("Dlg") == nullptr, 1},
        // 130: unsigned bounds
        {"grow assist low range", grow(15), 10},
        {"grow assist open top", grow(0xFFFFFFF0u), 21},
        {"grow assist below", grow(9), -1},
        // 32, 75
        {"chat face count", dt.GetChatFaceCount(), 2},
    };
    // All lookups have already run by now; this loop just compares, so one wrong value doesn't
    // hide the others.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST_F(DataTemplateSpecialTest, CollectRaceSpellNodes)
{
    SpellNodeMap nodes;
    g_pDataTemplate->CollectRaceSpellNodes(nodes, 1);
    // Reduces the map to plain ids, so that a failure prints numbers and not addresses.
    std::map<int32_t, uint32_t> ids;
    for (const auto& [node, spell] : nodes)
        ids[node] = spell->nSpellId;
    // Lowest level per node of race 1, plus the race-0 spells off node 0; a
    // race-1 spell on node 0 is kept under node 0.
    EXPECT_EQ(ids, (std::map<int32_t, uint32_t>{{0, 7}, {10, 2}, {11, 3}, {12, 4}}));

    // A map entry of a lower level is kept.
    SpellNodeMap preset;
    // The map stores pointers without owning the records, so this local record has to outlive
    // 'preset'. Spell 3 on node 11 has level 5, which doesn't beat the level 1 already there; the
    // call merges into the given map and doesn't start afresh.
    auto low = Zero<SpellTemplate>();
    low.iNodeId = 11;
    low.iSpellLevel = 1;
    preset[11] = &low;
    g_pDataTemplate->CollectRaceSpellNodes(preset, 1);
    EXPECT_EQ(preset[11], &low);
}

TEST_F(DataTemplateSpecialTest, CursorWalks)
{
    const CDataTemplate& dt = *g_pDataTemplate;
    // 29: map 2 holds positions 1 and 2.
    int32_t cursor = -1;
    // A cursor of -1 starts a search through the table, which stops at position 1. From then on a
    // call only looks at the position after the cursor.
    const MapNpcTemplate* first = dt.FindNextMapNpc(2, &cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cursor, 1);
    EXPECT_NE(dt.FindNextMapNpc(2, &cursor), nullptr);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(dt.FindNextMapNpc(2, &cursor), nullptr); // the walk ends at the next map's record
    EXPECT_EQ(cursor, 3);
    // The cursor moves on even when a call answers null, here past the last record. A caller
    // should stop at the first null, because further calls don't resume the search.
    EXPECT_EQ(dt.FindNextMapNpc(2, &cursor), nullptr);
    EXPECT_EQ(cursor, 4);
    cursor = -1;
    EXPECT_EQ(dt.FindNextMapNpc(9, &cursor), nullptr);
    // A search that finds nothing leaves the cursor at -1, unlike a walk that has ended.
    EXPECT_EQ(cursor, -1);

    // 31
    cursor = -1;
    // The chat faces need no key: the cursor passes 0 and 1, and the call after the last record
    // leaves it at 2, the number of records.
    EXPECT_EQ(dt.GetNextChatFace(&cursor)->nFaceID, 1);
    EXPECT_EQ(dt.GetNextChatFace(&cursor)->nFaceID, 2);
    EXPECT_EQ(dt.GetNextChatFace(&cursor), nullptr);
    EXPECT_EQ(cursor, 2);
}

TEST_F(DataTemplateSpecialTest, CollectedLists)
{
    const CDataTemplate& dt = *g_pDataTemplate;
    // 40: page 1, node 2, levels [10, 30), sorted by node position.
    CDataTemplate::RecordList<ManufactureTemplate> manufactures(5, nullptr);
    // The list arrives with five null entries and must come back holding just the matches. Levels
    // 10 and 20 qualify and 30 is outside the half-open range; positions 1 and 3 put id 2 before
    // id 1.
    EXPECT_EQ(dt.CollectManufactures(manufactures, 1, 2, 10, 30), 2);
    ASSERT_EQ(manufactures.size(), 2u);
    EXPECT_EQ(manufactures[0]->nManufactureId, 2u);
    EXPECT_EQ(manufactures[1]->nManufactureId, 1u);
    // Equal bounds describe an empty range, and the previous result must be cleared even though
    // nothing replaces it.
    EXPECT_EQ(dt.CollectManufactures(manufactures, 1, 2, 10, 10), 0);
    EXPECT_TRUE(manufactures.empty());
    EXPECT_EQ(dt.CollectManufactures(manufactures, -1, 2, 0, 100), 1); // one-byte page read as signed
    // Raising the upper bound to 31 takes in the level 30 record, so all three of this page and
    // node match.
    EXPECT_EQ(dt.CollectManufactures(manufactures, 1, 2, 10, 31), 3);

    // 44, 45
    const auto& state1 = dt.GetOperateRulesByState(1);
    ASSERT_EQ(state1.size(), 2u);
    EXPECT_EQ(state1[0]->nLimitType, 7u);
    EXPECT_EQ(state1[1]->nLimitType, 8u);
    EXPECT_TRUE(dt.GetOperateRulesByState(5).empty());
    // The result is bound by reference and its address compared on a second call: the lists are
    // built on demand and then kept inside the template, so the reference must stay valid while
    // other limits are asked for.
    const auto& limit7 = dt.GetOperateRulesByLimitType(7);
    EXPECT_EQ(limit7.size(), 2u);
    EXPECT_EQ(&dt.GetOperateRulesByLimitType(7), &limit7); // kept, not scanned again
    const auto& none = dt.GetOperateRulesByLimitType(99);
    EXPECT_TRUE(none.empty());
    // An empty result is kept as well, so asking again for an unknown limit gives the same list.
    EXPECT_EQ(&dt.GetOperateRulesByLimitType(99), &none);

    // 119: appended, in file order
    CDataTemplate::RecordList<MallCatalog> catalogs;
    // The file order is type 1, 2, 1, but the result is 1, 1, 2, because the second call adds
    // behind what the first collected. A caller wanting a fresh list has to clear it first.
    dt.CollectMallCatalogs(1, catalogs);
    dt.CollectMallCatalogs(2, catalogs);
    ASSERT_EQ(catalogs.size(), 3u);
    EXPECT_EQ(catalogs[0]->nMainType, 1u);
    EXPECT_EQ(catalogs[1]->nMainType, 1u);
    EXPECT_EQ(catalogs[2]->nMainType, 2u);

    // 122: built once
    const auto& malls = dt.GetDirectMallList();
    EXPECT_EQ(malls.size(), 2u);
    EXPECT_EQ(&dt.GetDirectMallList(), &malls);
}

// ---------------------------------------------------------------------------
// The loader's routing
// ---------------------------------------------------------------------------
TEST_F(DataTemplateTest, LoaderRoutesElementsToPendingTables)
{
    std::vector<MapData> a(1, Zero<MapData>()), b(2, Zero<MapData>());
    a[0].nMapId = 1;
    b[0].nMapId = 2;
    b[1].nMapId = 3;
    WriteTable("MapData", a);
    std::string first = TablePath("MapData");
    std::string second = TablePath("Other");
    // Writes two more map records under the same record id but in another file, so only the count
    // and the ids show which file a table was filled from.
    WriteFileBytes(second, XdsTableFile(289, b.data(), sizeof(MapData), 2));

    // Two tables of one record id loaded in a row.
    MapDataTable t1(289), t2(289);
    // A table leaves the pending list once it has received its records. If t1 stayed there, the
    // second file could be handed to it and t2 would end up empty.
    t1.Load(first.c_str());
    t2.Load(second.c_str());
    ASSERT_EQ(t1.GetCount(), 1);
    ASSERT_EQ(t2.GetCount(), 2);
    EXPECT_EQ(t2.GetList()[1]->nMapId, 3u);

    // A file holding another table's element: that table gets it, the
    // loading one stays pending.
    MapDataTable waiting(289);
    // Registered by hand, without a file of its own, so its record can only come from the file
    // another table loads.
    RegisterPendingLocalData(&waiting);
    CityTemplateTable city(298);
    city.Load(first.c_str());
    EXPECT_EQ(city.GetCount(), 0);
    EXPECT_EQ(waiting.GetCount(), 1);
    // The waiting table has been served and is gone from the list; what remains is the city table,
    // whose id 298 never appeared in the file.
    ASSERT_EQ(GetPendingLocalDataList()->size(), 1u);
    EXPECT_EQ(GetPendingLocalDataList()->front(), &city);

    // Ids 0, 8 and 256 never reach a table; a file of only the end code leaves it pending.
    struct Recorder : ILocalData {
        using ILocalData::ILocalData;
        // Counts deliveries, so a record that is wrongly passed on shows up even if it has no
        // data.
        int calls = 0;
        void OnRecord(uint16_t, const void*, uint32_t) override { ++calls; }
    };
    // Drops the city table still pending from the step above, so the list starts with the three
    // recorders alone.
    FreeLocalDataLoader();
    Recorder r0(0), r8(8), r256(256);
    for (Recorder* r : {&r0, &r8, &r256})
        RegisterPendingLocalData(r);
    // Calls the stream's entry point directly, with ids that do have a registered table. The
    // records are thus held back because of their ids, not for want of a receiver.
    OnLocalDataStreamRecord(0, nullptr, 0);
    OnLocalDataStreamRecord(8, "x", 1);
    OnLocalDataStreamRecord(256, nullptr, 0);
    EXPECT_EQ(r0.calls + r8.calls + r256.calls, 0);
    FreeLocalDataLoader();
    EXPECT_TRUE(GetPendingLocalDataList()->empty()); // a fresh state after release
    std::string empty = TablePath("Empty");
    WriteFileBytes(empty, XdsStreamWriter().End().Get());
    MapDataTable pending(289);
    // Loading ends normally here, but as no record arrived, the table is still waiting and could
    // be given a record from a later file.
    pending.Load(empty.c_str());
    EXPECT_EQ(pending.GetCount(), 0);
    EXPECT_EQ(GetPendingLocalDataList()->size(), 1u);
    // The pending list points at tables that live on this test's stack, so it is emptied before
    // they go out of scope.
    FreeLocalDataLoader();

    // A trailing partial record is ignored.
    MapDataTable partial(289);
    // One whole record plus 10 bytes: the count is the size divided by the record size, rounded
    // down to 1. Rounding up would read past the end of the buffer.
    Bytes raw(sizeof(MapData) + 10, 0);
    partial.OnRecord(289, raw.data(), static_cast<uint32_t>(raw.size()));
    EXPECT_EQ(partial.GetCount(), 1);
}

} // namespace
