// The data tables of the sample game folder (data/tables, written by
// data/gen_game_folder.py at build time): every table the data template loads
// is there and loads without a stream error, the files are the exact streams
// the loader expects, and the rows agree with one another.
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "LocalDataContainer.h"
#include "LocalDataLoader.h"
#include "XdsWriter.h"
#include "kyvwin.h"
#include "xds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace kyvtest;

namespace {

const std::filesystem::path kSampleFolder = KYV_SAMPLE_GAME_FOLDER;

std::string SampleTableFile(const char* type)
{
    return (kSampleFolder / (std::string(type) + "_table.xds")).string();
}

// A file that cannot be opened gives empty Bytes rather than an error, so callers have to compare
// the content or assert a size.
Bytes ReadSampleBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One table read on its own, for walking all of its rows.
template <class T>
class SampleRows {
public:
    // type has to name the layout whose struct is T: nothing here compares the two, and an unknown
    // name leaves no layout to take nElementId from. A failed load is not reported either, so a
    // caller that needs rows has to check Get().
    explicit SampleRows(const char* type) : m_Table(FindDataRecordLayout(type)->nElementId)
    {
        m_Table.Load(SampleTableFile(type).c_str());
    }
    // The reference leads into m_Table, so the rows may be used only while this object lives.
    const std::vector<const T*>& Get() const { return m_Table.GetList(); }

private:
    LocalDataContainer<T> m_Table;
};

class SampleTablesTest : public ::testing::Test {
protected:
    // The folder has to be set before InitDataTemplate, which looks for the tables there. Stderr
    // is captured around that call alone, so m_StreamErrors holds only what loading printed.
    void SetUp() override
    {
        FreeDataTemplate();
        m_PreviousFolder = KyvGetGameFolder();
        // The tables lie in "..\data" of the game folder: the folder itself.
        KyvSetGameFolder(kSampleFolder.c_str());
        ::testing::internal::CaptureStderr();
        InitDataTemplate(".xds", m_Engine.GetClient());
        m_StreamErrors = ::testing::internal::GetCapturedStderr();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // g_pDataTemplate without checking it again. TearDown still runs.
        ASSERT_NE(g_pDataTemplate, nullptr);
    }
    void TearDown() override
    {
        FreeDataTemplate();
        // The game folder outlives the fixture, so without this later tests in the same process
        // would go on with the sample folder.
        KyvSetGameFolder(m_PreviousFolder.c_str());
    }

    CKyvEngine m_Engine;
    std::string m_PreviousFolder;
    std::string m_StreamErrors;
};

TEST_F(SampleTablesTest, EveryTableLoadsWithoutAMissingFileOrAStreamError)
{
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{});
    EXPECT_EQ(m_StreamErrors, "");
    int loaded = 0;
    for (const DataRecordLayout& layout : g_DataRecordLayouts)
        if (layout.nLoadPosition > 0) {
            EXPECT_TRUE(std::filesystem::exists(SampleTableFile(layout.szName))) << layout.szName;
            ++loaded;
        }
    // Without this count, a layout list that had lost its load positions would pass the loop
    // unnoticed.
    EXPECT_EQ(loaded, 95);
}

TEST_F(SampleTablesTest, ATableFileIsTheStreamTheLoaderReads)
{
    // Header, the signature of the built-in definition (its length and
    // CRC-32), the record LocalData (256) with its 16-bit length, the element
    // g_MonsterTao (427) with ten entries {level, 2 x level}, the end code.
    ByteWriter expected;
    expected.Text("XDS!0300").U32(66668);
    // The length 12 covers the three 32-bit values that follow it.
    expected.U16(7).U16(12).U32(43791).U32(0x6C1B35F4).U32(0);
    // The length is 84: element id and entry count take 2 + 2 bytes, and ten entries of two 32-bit
    // values take 80. The record code and the length field are not counted.
    expected.U16(256).U16(4 + 10 * 8).U16(427).U16(10);
    for (uint32_t level = 1; level <= 10; ++level)
        expected.U32(level).U32(2 * level);
    // The end code has no length, which brings the whole file to 118 bytes.
    expected.U16(0);
    EXPECT_EQ(ReadSampleBytes(SampleTableFile("MonsterTao")), expected.Get());

    // Every file carries the signature of the definition the loader holds.
    size_t length = 0;
    // Length and CRC are taken from the loader's own definition here, not from literals, so the
    // expected signature follows whatever definition is in use.
    const uint8_t* definition = GetLocalDataDefinition(&length);
    ByteWriter signature;
    signature.Text("XDS!0300").U32(66668);
    signature.U16(7).U16(12).U32(uint32_t(length)).U32(xdsCrc32(definition, length)).U32(0);
    for (const DataRecordLayout& layout : g_DataRecordLayouts) {
        if (layout.nLoadPosition == 0)
            continue;
        const Bytes file = ReadSampleBytes(SampleTableFile(layout.szName));
        // The signature takes 28 bytes; the other 8 are record code, record length, element id and
        // entry count. The check also keeps the range below inside the file, and a missing file,
        // read as empty, fails here.
        ASSERT_GE(file.size(), signature.Size() + 8) << layout.szName;
        EXPECT_EQ(Bytes(file.begin(), file.begin() + signature.Size()), signature.Get()) << layout.szName;
    }
}

TEST_F(SampleTablesTest, TheRoadsMapAndItsFilesAreThere)
{
    // The protocol peer's character stands on map 3001, an instance of map 3.
    const MapData* map = g_pDataTemplate->GetMapData(3);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->szPath, "Worlds\\Sample\\Meadow");
    for (const char* file : {"Worlds\\Sample\\Meadow.dat", "maps\\Sample\\Meadow_heightmap.wesk2",
                             "Maps\\Meadow_mono.bmp"}) {
        // The names use backslashes and both maps and Maps, so a plain std::fopen could not find
        // them on a case-sensitive system with forward slashes.
        FILE* f = KyvOpenFile(file, "rb");
        EXPECT_NE(f, nullptr) << file;
        if (f)
            std::fclose(f);
    }
    // Its music list, and the default list, name a track that exists.
    for (uint32_t list : {map->nMusicID, 1000u}) {
        const MusicIndex* music = g_pDataTemplate->GetMusicIndex(list);
        ASSERT_NE(music, nullptr) << list;
        FILE* f = KyvOpenFile(music->szMusic1, "rb");
        EXPECT_NE(f, nullptr) << music->szMusic1;
        if (f)
            std::fclose(f);
    }
    SampleRows<MapNpcTemplate> markers("MapNpcTemplate");
    // An empty table would let the loop pass without checking anything.
    ASSERT_FALSE(markers.Get().empty());
    for (const MapNpcTemplate* marker : markers.Get())
        EXPECT_NE(g_pDataTemplate->GetMapData(marker->nMapID), nullptr) << marker->szName;
}

TEST_F(SampleTablesTest, TheRowsNameOnlyRowsThatExist)
{
    const CDataTemplate& data = *g_pDataTemplate;

    SampleRows<NpcTemplate> npcs("NpcTemplate");
    ASSERT_FALSE(npcs.Get().empty());
    std::set<std::string> npcNames;
    for (const NpcTemplate* npc : npcs.Get()) {
        SCOPED_TRACE(npc->szName);
        npcNames.insert(npc->szName);
        // An NPC needs an attachment: 0 is looked up like any other id, unlike in the item rows
        // below.
        EXPECT_NE(data.GetAttachment(uint32_t(npc->iAttachId)), nullptr);
        // A spell id of 0 marks an unused slot.
        for (uint32_t spell : {npc->nSpellId1, npc->nSpellId2, npc->nSpellId3, npc->nSpellId4, npc->nSpellId5})
            EXPECT_TRUE(spell == 0 || data.GetSpellTemplate(spell)) << spell;
    }
    // Markers refer to NPCs by name, not by id. The names are kept in a set, so count gives 1 even
    // if two NPCs share a name.
    SampleRows<MapNpcTemplate> markers("MapNpcTemplate");
    for (const MapNpcTemplate* marker : markers.Get())
        EXPECT_EQ(npcNames.count(marker->szName), 1u) << marker->szName;

    SampleRows<SpellTemplate> spells("SpellTemplate");
    ASSERT_FALSE(spells.Get().empty());
    for (const SpellTemplate* spell : spells.Get()) {
        SCOPED_TRACE(spell->szName);
        // 0 means no buff. A negative value is not exempt: the cast turns it into a large id that
        // is looked up too.
        for (int32_t buff : {spell->iEffectBuffA, spell->iEffectBuffB})
            EXPECT_TRUE(buff == 0 || data.GetBuffTemplate(uint32_t(buff))) << buff;
        // The action's section of Skills.txt.
        EXPECT_GE(spell->iCastActionId, 1);
    }

    SampleRows<ItemTemplate> items("ItemTemplate");
    ASSERT_FALSE(items.Get().empty());
    for (const ItemTemplate* item : items.Get()) {
        SCOPED_TRACE(item->szName);
        // Three different rules apply: the item type must have a row, an equip slot is looked up
        // from 0 upwards with a negative value for none, and an attachment id of 0 means none.
        EXPECT_NE(data.GetItemTypeProperty(item->nItemType), nullptr);
        EXPECT_TRUE(item->iEquipSlot < 0 || data.GetEquipmentPosName(uint32_t(item->iEquipSlot)));
        EXPECT_TRUE(item->iAttachId == 0 || data.GetAttachment(uint32_t(item->iAttachId)));
    }

    std::set<uint32_t> titles;
    for (const TitleTemplate* title : data.GetTitleTemplateList())
        titles.insert(title->nTitleId);
    SampleRows<QuestData> quests("QuestData");
    ASSERT_FALSE(quests.Get().empty());
    for (const QuestData* quest : quests.Get()) {
        SCOPED_TRACE(quest->szTitle);
        // 0 means no quest on that side. Only existence is checked, not that the two quests point
        // back at each other.
        EXPECT_TRUE(quest->nPreQuestId == 0 || data.GetQuestData(quest->nPreQuestId));
        EXPECT_TRUE(quest->nNextQuestId == 0 || data.GetQuestData(quest->nNextQuestId));
        EXPECT_EQ(npcNames.count(quest->szAcceptNpc), 1u) << quest->szAcceptNpc;
        for (uint32_t item : {quest->nQuestItemId1, quest->nQuestItemId2, quest->nQuestItemId3, quest->nQuestItemId4})
            EXPECT_TRUE(item == 0 || data.GetItemTemplate(item)) << item;
        for (uint32_t reward : {quest->nRewardItemId1, quest->nRewardItemId2, quest->nRewardItemId3}) {
            if (reward == 0)
                continue;
            // A reward field holds the id of a reward row, not of an item: the path goes from
            // reward to QuestRewardInfo, then by nItemId to ItemTemplate. The check on info is
            // fatal because the next line reads through it.
            const QuestRewardInfo* info = data.GetQuestRewardInfo(reward);
            ASSERT_NE(info, nullptr) << reward;
            EXPECT_NE(data.GetItemTemplate(info->nItemId), nullptr) << info->nItemId;
        }
        EXPECT_TRUE(quest->iRewardTitle == 0 || titles.count(uint32_t(quest->iRewardTitle)));
    }

    // A guide's prize items are quest prizes.
    SampleRows<GuideTemplate> guides("GuideTemplate");
    ASSERT_FALSE(guides.Get().empty());
    for (const GuideTemplate* guide : guides.Get()) {
        SCOPED_TRACE(guide->szTitle);
        for (uint32_t reward : {guide->nRewardItemId1, guide->nRewardItemId2, guide->nRewardItemId3,
                                guide->nRewardItemId4}) {
            if (reward == 0)
                continue;
            const QuestRewardInfo* info = data.GetQuestRewardInfo(reward);
            ASSERT_NE(info, nullptr) << reward;
            EXPECT_NE(data.GetItemTemplate(info->nItemId), nullptr) << info->nItemId;
        }
        EXPECT_TRUE(guide->iRewardTitle == 0 || titles.count(uint32_t(guide->iRewardTitle)));
    }

    SampleRows<ModelTemplate> models("ModelTemplate");
    for (const ModelTemplate* model : models.Get())
        EXPECT_NE(data.GetAttachment(uint32_t(model->iAttachId)), nullptr) << model->szName;

    // The growth of each race runs from level 1 without a gap.
    std::vector<int32_t> next(8, 1);
    SampleRows<RaceLevelTemplate> levels("RaceLevelTemplate");
    ASSERT_FALSE(levels.Get().empty());
    for (const RaceLevelTemplate* level : levels.Get()) {
        // next holds, for each race, the level its next row must have. It has 8 slots, so race ids
        // must lie between 0 and 7.
        ASSERT_LT(level->nRaceId, next.size());
        // Rows of different races may be mixed, but within a race they must rise by one: 1, 2, 3
        // passes, while 1, 3 fails at the second row, where 2 is expected.
        EXPECT_EQ(level->iLevel, next[level->nRaceId]++) << "race " << level->nRaceId;
    }
}

TEST_F(SampleTablesTest, TextsAreStoredAsGbk)
{
    // GBK stores each of the four Chinese characters below in two bytes, eight in all, where UTF-8
    // would take twelve. The escapes keep the comparison independent of this source file's own
    // encoding.
    const Error* error = g_pDataTemplate->GetErrorTemplate(1);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->szErrorCode, "ERR_BAG_FULL");
    // "背包已满"
    EXPECT_STREQ(error->szChinese, "\xB1\xB3\xB0\xFC\xD2\xD1\xC2\xFA");
    // A hexadecimal value of a signed field is its bit pattern.
    EXPECT_EQ(uint32_t(error->iColor), 0xFFFF0000u);
}

} // namespace
