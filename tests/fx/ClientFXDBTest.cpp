#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ClientFXDB.h"
#include "FxTestSupport.h"

using namespace fxtest;

namespace {

// One group that exercises every rule of the reader: keys listed before the
// key they link to, a key linked to itself, times out of range, a type with
// a comment after ";", a type the module lacks, and every property kind.
std::vector<Group> RichGroups()
{
    Group group;
    group.strName = "fire_small";
    group.nMilliseconds = 2000;
    Key dependent;
    dependent.strType = "Sound";
    dependent.nId = 2;
    dependent.nLinked = 1;
    dependent.nLinkId = 1;
    dependent.strLinkName = "Base";
    dependent.fStart = 0.5f;
    dependent.fEnd = 1.0f;
    dependent.Props = {TextProp("SmoothShutDown", "0"), FloatProp("MaxStartOffset", 1.0f),
                       FloatProp("StartOffsetInterval", 0.3f), TextProp("DetailLevel", "4,1"),
                       FloatProp("VisibleDistance", 3500.0f), TextProp("DisableAtDist", "1")};
    Key base;
    base.strType = "Sprite;comment";
    base.nId = 1;
    base.nLinked = 1;
    base.nLinkId = 1;
    base.fStart = -1.0f;
    base.fEnd = 99.0f;
    base.nExtra = 42;
    base.Props = {IntProp("Layer", 3),
                  {"Tint", 6, "0.5 1 0 0 1", LeFloat(0.5f) + Le32(0xFF0000FFu)},
                  {"Offset", 4, "1 2 3", LeFloat(1) + LeFloat(2) + LeFloat(3)},
                  {"Quat", 5, "1 2 3 4", LeFloat(1) + LeFloat(2) + LeFloat(3) + LeFloat(4)},
                  TextProp("IsGore", "1"), TextProp("RandomizeStartOffset", "2")};
    Key unknown;
    unknown.strType = "Lightning";
    unknown.nId = 3;
    unknown.fStart = 0.0f;
    unknown.fEnd = 0.1f;
    group.Keys = {dependent, base, unknown};
    Group other;
    other.strName = "SMOKE";
    other.nMilliseconds = 500;
    other.Keys = {Key()};
    return {group, other};
}

struct LoadedKey {
    std::string strType;
    uint32_t nId, nLinkId;
    uint8_t bLinked, bSpans;
    std::string strLinkName;
    float fStart, fEnd;
    bool bHasProps;
    float fMaxStartOffset, fInterval, fVisible;
    bool bRandom, bSmooth, bGore, bDisable;
    int32_t nDetail;
    bool operator==(const LoadedKey&) const = default;
};

std::vector<LoadedKey> Snapshot(const FxGroup& group)
{
    std::vector<LoadedKey> keys;
    for (uint32_t i = 0; i < group.m_nNumKeys; ++i) {
        const FxKey& key = group.m_pKeys[i];
        keys.push_back({key.m_pFxType ? key.m_pFxType->m_szName : "", key.m_nId, key.m_nLinkId, key.m_bLinked,
                        key.m_bSpansGroup, key.m_szLinkNode, key.m_tmStart, key.m_tmEnd, key.m_pProps != nullptr,
                        key.m_fMaxStartOffset, key.m_fStartOffsetInterval, key.m_fVisibleDistance,
                        key.m_bRandomStartOffset, key.m_bSmoothShutDown, key.m_bGore, key.m_bDisableAtDist,
                        key.m_nDetailLevel});
    }
    return keys;
}

uint32_t ColourOf(const FxProperty& property)
{
    uint32_t colour = 0;
    std::memcpy(&colour, property.m_Bytes + 4, 4);
    return colour;
}

} // namespace

class ClientFXDBTest : public FxTest {};

TEST_F(ClientFXDBTest, BothFormsLoadTheSameGroups)
{
    ASSERT_TRUE(LoadGroups("a.fxf", TextForm(RichGroups())));
    ClientFXDB& database = ClientFXDB::GetInstance();
    ASSERT_EQ(database.GetGroups().size(), 2u);
    const FxGroup* fire = database.FindGroup("FIRE_SMALL");
    ASSERT_NE(fire, nullptr);
    EXPECT_FLOAT_EQ(fire->m_tmTotalTime, 2.0f);
    const std::vector<LoadedKey> text = Snapshot(*fire);
    const std::vector<FxTestParsedList> textParsed = m_pControl->Parsed;

    // The key linked to key 1 comes after it; key 1 names itself and is not
    // linked; -1..99 is clamped to the group and then spans it; the part
    // after ";" is no part of the type; an unknown type keeps no properties.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], (LoadedKey{"Sprite", 1, 1, 0, 1, "none", 0.0f, 2.0f, true, 0.0f, 0.0f, 0.0f, true, true,
                                  true, false, 0}));
    EXPECT_EQ(text[1], (LoadedKey{"Sound", 2, 1, 1, 0, "Base", 0.5f, 1.0f, true, 1.0f, 0.3f, 3500.0f, false, false,
                                  false, true, 4}));
    EXPECT_EQ(text[2].strType, "");
    EXPECT_FALSE(text[2].bHasProps);

    // The module got each key's length, its first extra word and every
    // property; a colour of kind 6 is packed from four channels.
    ASSERT_EQ(textParsed.size(), 3u);
    EXPECT_EQ(textParsed[0].strType, "Sound");
    EXPECT_FLOAT_EQ(textParsed[1].fLength, 2.0f);
    EXPECT_EQ(textParsed[1].nExtra, 42u);
    ASSERT_EQ(textParsed[1].Records.size(), 6u);
    const FxProperty& tint = textParsed[1].Records[1];
    float tintValue = 0.0f;
    std::memcpy(&tintValue, tint.m_Bytes, 4);
    EXPECT_FLOAT_EQ(tintValue, 0.5f);
    EXPECT_EQ(ColourOf(tint), 0xFF0000FFu);
    EXPECT_EQ(fire->m_pKeys[0].m_pProps->m_nRenderLayer, 3);

    database.Unload();
    m_pControl->Parsed.clear();
    m_Folder.Write("ClientFX/a.fxf", BinaryForm(RichGroups()));
    ASSERT_TRUE(database.Load(g_pLTClient));
    fire = database.FindGroup("fire_small");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(Snapshot(*fire), text);
    ASSERT_EQ(m_pControl->Parsed.size(), textParsed.size());
    for (size_t i = 0; i < textParsed.size(); ++i) {
        ASSERT_EQ(m_pControl->Parsed[i].Records.size(), textParsed[i].Records.size()) << i;
        for (size_t j = 0; j < textParsed[i].Records.size(); ++j)
            EXPECT_EQ(std::memcmp(&m_pControl->Parsed[i].Records[j], &textParsed[i].Records[j], sizeof(FxProperty)),
                      0)
                << i << " " << j;
    }
}

// A list far longer than what the reader holds at once: lines and records
// that straddle its edges come out whole, in both forms.
TEST_F(ClientFXDBTest, ListsLongerThanTheReaderHoldsLoadWhole)
{
    std::vector<Group> groups;
    for (uint32_t g = 0; g < 40; ++g) {
        Group group{"group" + std::to_string(g), 1000 + g, {}};
        for (uint32_t i = 0; i < 12; ++i) {
            Key key;
            key.strType = i % 2 ? "Sprite" : "Sound";
            key.nId = i + 1;
            key.nLinkId = i;
            key.strLinkName = std::string(1 + (g * 7 + i) % 20, 'n');
            key.fEnd = 0.5f;
            key.Props = {IntProp("Layer", int32_t(g + i)), FloatProp("MaxStartOffset", float(i) / 4.0f),
                         TextProp("DetailLevel", std::to_string(i % 5))};
            group.Keys.push_back(key);
        }
        groups.push_back(group);
    }
    const std::string text = TextForm(groups), binary = BinaryForm(groups);
    ASSERT_GT(text.size(), 64u * 1024u);
    ASSERT_GT(binary.size(), 64u * 1024u);
    ClientFXDB& database = ClientFXDB::GetInstance();
    std::vector<std::vector<LoadedKey>> loaded[2];
    for (int form = 0; form < 2; ++form) {
        database.Unload();
        ASSERT_TRUE(LoadGroups("long.fxf", form ? binary : text));
        ASSERT_EQ(database.GetGroups().size(), groups.size());
        for (const Group& group : groups) {
            const FxGroup* found = database.FindGroup(group.strName.c_str());
            ASSERT_NE(found, nullptr) << group.strName;
            loaded[form].push_back(Snapshot(*found));
        }
    }
    EXPECT_EQ(loaded[0], loaded[1]);
    const std::vector<LoadedKey>& last = loaded[0].back();
    ASSERT_EQ(last.size(), 12u);
    EXPECT_EQ(last[11].strType, "Sprite");
    EXPECT_EQ(last[11].nId, 12u);
    EXPECT_EQ(last[11].strLinkName, std::string(1 + (39 * 7 + 11) % 20, 'n'));
}

TEST_F(ClientFXDBTest, TheFirstSevenBytesChooseTheForm)
{
    struct Case {
        const char* szHead;
        bool bFound;
    };
    const Case cases[] = {{"Groups:", true}, {"groups:", true}, {"GROUPS:", true}, {"Group: ", false}};
    for (const Case& c : cases) {
        std::string text = TextForm(RichGroups());
        text.replace(0, 7, c.szHead);
        ClientFXDB::GetInstance().Unload();
        m_Folder.Write("ClientFX/a.fxf", text);
        EXPECT_TRUE(ClientFXDB::GetInstance().Load(g_pLTClient)) << c.szHead;
        EXPECT_EQ(ClientFXDB::GetInstance().FindGroup("fire_small") != nullptr, c.bFound) << c.szHead;
    }
}

TEST_F(ClientFXDBTest, LooksGroupsAndTypesUpWithoutRegardToCase)
{
    ASSERT_TRUE(LoadGroups("b.FXF", TextForm(RichGroups())));
    m_Folder.Write("ClientFX/ignored.txt", TextForm({Group{"other", 100, {Key()}}}));
    ClientFXDB& database = ClientFXDB::GetInstance();
    EXPECT_EQ(database.FindGroup(""), nullptr);
    EXPECT_EQ(database.FindGroup(nullptr), nullptr);
    EXPECT_EQ(database.FindGroup("smoke"), database.FindGroup("SMOKE"));
    EXPECT_NE(database.FindGroup("Smoke"), nullptr);
    EXPECT_EQ(database.FindGroup("other"), nullptr);
    EXPECT_EQ(database.FindTypeIndex("SPAWNER"), 2);
    EXPECT_EQ(database.FindTypeIndex("Lightning"), -1);
    EXPECT_EQ(database.FindType("broken"), database.FindType("Broken"));
}

// A second load starts afresh: the groups of the first pointed into the
// type table the second load makes anew, so none of them is kept.
TEST_F(ClientFXDBTest, ALoadAgainKeepsOnlyTheGroupsItReads)
{
    ASSERT_TRUE(LoadGroups("a.fxf", TextForm(RichGroups())));
    ASSERT_TRUE(LoadGroups("b.fxf", TextForm({Group{"ember", 100, {Key()}}})));
    ClientFXDB& database = ClientFXDB::GetInstance();
    const FxGroup* fire = database.FindGroup("fire_small");
    ASSERT_NE(fire, nullptr) << "a.fxf is still in the folder";
    ASSERT_NE(database.FindGroup("ember"), nullptr);
    EXPECT_EQ(database.GetGroups().size(), 3u);
    ASSERT_EQ(fire->m_nNumKeys, 3u);
    for (uint32_t i = 0; i < fire->m_nNumKeys; ++i) {
        if (const FxTypeEntry* type = fire->m_pKeys[i].m_pFxType) {
            EXPECT_EQ(type, database.FindType(type->m_szName)) << "key " << i;
        }
    }
}

TEST_F(ClientFXDBTest, ARejectedPropertyListLeavesTheKeyWithoutItsObject)
{
    m_pControl->bParseAnswer = false;
    ASSERT_TRUE(LoadGroups("a.fxf", BinaryForm(RichGroups())));
    const FxGroup* fire = ClientFXDB::GetInstance().FindGroup("fire_small");
    ASSERT_NE(fire, nullptr);
    ASSERT_EQ(fire->m_nNumKeys, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(fire->m_pKeys[i].m_pProps, nullptr);
    EXPECT_EQ(m_pControl->nLiveProps, 0u);
}

TEST_F(ClientFXDBTest, MissingFolderOrModuleFailsTheLoad)
{
    EXPECT_FALSE(ClientFXDB::GetInstance().Load(g_pLTClient));
    EXPECT_TRUE(ClientFXDB::GetInstance().IsModuleBound());
    EXPECT_EQ(ClientFXDB::GetInstance().GetTypeCount(), 4u);
    EXPECT_FALSE(ClientFXDB::GetInstance().Load(nullptr));
}

// Files are data: whatever they state, nothing is read past the file or
// past a field.
TEST_F(ClientFXDBTest, HostileFilesAreBoundedAndCut)
{
    // 600 properties: the module gets the first 512 and the file stays in
    // step for the next group.
    Group many{"many", 1000, {Key()}};
    for (int i = 0; i < 600; ++i)
        many.Keys[0].Props.push_back(IntProp("P" + std::to_string(i), i));
    // A name and a text value longer than their fields.
    Group longName{std::string(300, 'n'), 1000, {Key()}};
    longName.Keys[0].Props = {TextProp(std::string(127, 'p'), std::string(200, 'v'))};
    // A group without a length is dropped.
    Group still{"still", 0, {Key()}};
    Group last{"last", 1000, {Key()}};

    for (bool text : {true, false}) {
        ClientFXDB& database = ClientFXDB::GetInstance();
        database.Unload();
        m_pControl->Parsed.clear();
        const std::vector<Group> groups = {many, longName, still, last};
        m_Folder.Write("ClientFX/a.fxf", text ? TextForm(groups) : BinaryForm(groups));
        ASSERT_TRUE(database.Load(g_pLTClient));
        ASSERT_EQ(m_pControl->Parsed.size(), 4u) << text;
        EXPECT_EQ(m_pControl->Parsed[0].Records.size(), 512u);
        EXPECT_STREQ(m_pControl->Parsed[0].Records[511].m_szName, "P511");
        EXPECT_EQ(std::string(m_pControl->Parsed[1].Records[0].m_szText), std::string(127, 'v'));
        EXPECT_EQ(std::string(database.GetGroups().front()->m_szName), "many");
        EXPECT_EQ(database.FindGroup("still"), nullptr) << text;
        EXPECT_NE(database.FindGroup("last"), nullptr) << text;
        EXPECT_EQ(database.GetGroups().size(), 3u);
        EXPECT_EQ(std::strlen((*std::next(database.GetGroups().begin()))->m_szName), 127u);
    }

    // Counts far beyond the bytes that follow.
    for (const std::string& bytes : {Le32(0xFFFFFFFFu) + Le32(0x7FFFFFFF), std::string("Groups: 4000000000\n"),
                                     Le32(1) + Le32(0xFFFFFFFFu) + Fixed("g", 128) + Le32(100)}) {
        ClientFXDB::GetInstance().Unload();
        m_Folder.Write("ClientFX/a.fxf", bytes);
        EXPECT_TRUE(ClientFXDB::GetInstance().Load(g_pLTClient));
    }
}

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

// Without a module beside the client module, the game's copy goes to a new
// file of the temporary folder: a file already at the first name tried is
// neither reused nor touched, and a failed copy leaves nothing behind.
TEST_F(ClientFXDBTest, TheModuleCopyTakesATemporaryFileNobodyElseHolds)
{
    const std::string temp = m_Folder.Game() + "/tmp";
    std::filesystem::create_directories(temp);
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    setenv("TMPDIR", temp.c_str(), 1);

    // The names tried start from the clock's ticks.
    char planted[64];
    std::snprintf(planted, sizeof(planted), "/cfx%04X.TMP", GetTickCount() % 0xFFFFu % 0xFFFFu + 1u);
    const std::string plantedPath = temp + planted;
    std::ofstream(plantedPath, std::ios::binary) << "planted";

    char path[512] = {};
    EXPECT_FALSE(ClientFXDB::CopyModuleToTemp(g_pLTClient, path, sizeof(path)));
    EXPECT_EQ(path[0], '\0');
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);

    m_Folder.Write("ClientFX.fxd", "module bytes");
    ASSERT_TRUE(ClientFXDB::CopyModuleToTemp(g_pLTClient, path, sizeof(path)));
    EXPECT_NE(std::string(path), plantedPath);
    EXPECT_EQ(std::string(path).rfind(temp + "/cfx", 0), 0u) << path;
    EXPECT_EQ(ReadAll(path), "module bytes");
    EXPECT_EQ(ReadAll(plantedPath), "planted");

    if (saved)
        setenv("TMPDIR", previous.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
