// Sound records and the game sound manager, played through the stand-in
// engine's sound manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AttribEngine.h"
#include "SoundButeMgr.h"
#include "WeskGameSoundMgr.h"
#include "kyvwin.h"

namespace {

const char* kSoundButes =
    "[Base]\n"
    "Path0 = \"Snd\\base.wav\"\n"
    "OuterRadius = 1000.0\n"
    "InnerRadius = 200.0\n"
    "Volume = 80\n"
    "Pitch = 1.0\n"
    "PlayChance = 1.0\n"
    "Priority = 3\n"
    "[Weighted]\n"
    "Path0 = \"a.wav\"\n"
    "Weight0 = 1.0\n"
    "Path1 = \"b.wav\"\n"
    "Weight1 = 3.0\n"
    "PlayChance = 1.0\n"
    "Volume = 100\n"
    "[NoFirst]\n"
    "Path1 = \"b.wav\"\n"
    "[Inherits]\n"
    "Parent = \"Base\"\n"
    "Volume = 60\n"
    "[Grandchild]\n"
    "Parent = \"Inherits\"\n"
    "[Never]\n"
    "Path0 = \"never.wav\"\n"
    "Pitch = 1.0\n"
    "[Looping]\n"
    "Path0 = \"loop.wav\"\n"
    "PlayChance = 1.0\n"
    "LoopSound = 1\n"
    "AllowReverb = 1\n"
    "PlayOnce = 1\n"
    "PlayClientLocal = 1\n"
    "PlaysoundLocal = 1\n"
    "Volume = 100\n"
    "Pitch = 1.0\n"
    "[LoopA]\n"
    "Parent = \"LoopB\"\n"
    "[LoopB]\n"
    "Parent = \"LoopA\"\n";

// The first draw of the run-time generator after seeding with 'seed'.
float FirstDraw(unsigned seed)
{
    win_srand(seed);
    return static_cast<float>(win_rand()) * (1.0f / 32767.0f);
}

class SoundMgr : public AttribEngine {
protected:
    void SetUp() override
    {
        folder.Write("Game/Attributes/SoundButes.txt", kSoundButes);
        folder.Write("Game/Attributes/ServerSnd.txt", "[Server]\nUnused = 1\n");
        ASSERT_TRUE(butes.Init("Attributes//SoundButes.txt")) << butes.GetButeMgr().GetErrorString();
        ASSERT_TRUE(sounds.Init("Attributes//ServerSnd.txt"));
    }

    const SoundRecord& Record(const char* name)
    {
        const SoundRecord* record = butes.GetSoundRecord(butes.FindSoundRecord(name));
        EXPECT_NE(record, nullptr) << name;
        static SoundRecord none;
        return record ? *record : none;
    }

    std::vector<CRecordedSound> Played() { return engine.GetRecordedSounds(); }

    CSoundButeMgr butes;
    CServerSoundMgr sounds;
};

TEST_F(SoundMgr, RecordsAreFoundByNameWithoutRegardToCase)
{
    EXPECT_EQ(g_pSoundButeMgr, &butes);
    EXPECT_EQ(g_pServerSoundMgr, &sounds);
    EXPECT_EQ(butes.GetNumRecords(), 9);
    EXPECT_EQ(butes.FindSoundRecord("weighted"), butes.FindSoundRecord("WEIGHTED"));
    EXPECT_GE(butes.FindSoundRecord("Weighted"), 0);
    EXPECT_EQ(butes.FindSoundRecord("Unknown"), -1);
    EXPECT_EQ(butes.FindSoundRecord(nullptr), -1);
    // The records are copied out: the parser's tables are gone.
    EXPECT_FALSE(butes.GetButeMgr().Exist("Base"));
}

TEST_F(SoundMgr, WeightsBecomeCumulativeAndDrawsPickByThem)
{
    const SoundFileList* files = butes.GetFileList(butes.FindSoundRecord("Weighted"));
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->m_nNumFiles, 2u);
    EXPECT_EQ(files->m_Weights, (std::vector<float>{0.25f, 1.0f}));
    const int record = butes.FindSoundRecord("Weighted");
    int seen[2] = {};
    for (unsigned k = 1; k <= 200; ++k) {
        const unsigned seed = k * 2654435761u;
        const float r = FirstDraw(seed);
        win_srand(seed);
        const std::string file = butes.GetRandomSoundFile(record);
        EXPECT_EQ(file, r <= 0.25f ? "a.wav" : "b.wav") << "draw " << r;
        ++seen[file == "b.wav"];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST_F(SoundMgr, FilesStopAtTheFirstMissingPathAndAreInherited)
{
    EXPECT_EQ(butes.GetFileList(butes.FindSoundRecord("NoFirst"))->m_nNumFiles, 0u);
    EXPECT_STREQ(butes.GetRandomSoundFile(butes.FindSoundRecord("NoFirst")), "");

    const SoundFileList* child = butes.GetFileList(butes.FindSoundRecord("Grandchild"));
    ASSERT_EQ(child->m_nNumFiles, 1u);
    EXPECT_EQ(child->m_Files[0], "Snd\\base.wav");
    EXPECT_STREQ(child->m_szName, "Grandchild");
    EXPECT_STREQ(child->m_szRootName, "Base");
    // Values come from the nearest section that has them.
    EXPECT_EQ(Record("Grandchild").m_nVolume, 60);
    EXPECT_EQ(Record("Grandchild").m_fOuterRadius, 1000.0f);
    // A parent cycle ends the root search instead of hanging.
    EXPECT_STREQ(butes.GetFileList(butes.FindSoundRecord("LoopA"))->m_szRootName[0] ? "set" : "", "set");
}

// The root of a "Parent" chain is followed no further than a value lookup
// goes (its recursion limit): a long chain stops there, and a chain that
// loops ends where the steps run out instead of circling.
TEST_F(SoundMgr, TheRootSearchStopsWhereALookupWould)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "[C" + std::to_string(i) + "]\nParent = \"C" + std::to_string(i + 1) + "\"\n";
    text += "[C150]\nPath0 = \"deep.wav\"\n";
    text += "[Short0]\nParent = \"Short1\"\n[Short1]\nParent = \"Short2\"\n[Short2]\nVolume = 70\n";
    folder.Write("Game/Attributes/Chains.txt", text);
    CSoundButeMgr chains;
    ASSERT_TRUE(chains.Init("Attributes//Chains.txt")) << chains.GetButeMgr().GetErrorString();
    const struct {
        const char* name;
        const char* root;
    } cases[] = {
        {"Short0", "Short2"},
        {"Short1", "Short2"},
        {"C0", "C101"}, // the parent and then 100 steps
        {"C60", "C150"},
        {"C150", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundFileList* files = chains.GetFileList(chains.FindSoundRecord(c.name));
        ASSERT_NE(files, nullptr);
        EXPECT_STREQ(files->m_szRootName, c.root);
    }
    // The loop of the shared file: LoopA's parent, then 100 steps round.
    EXPECT_STREQ(butes.GetFileList(butes.FindSoundRecord("LoopA"))->m_szRootName, "LoopB");
    EXPECT_STREQ(butes.GetFileList(butes.FindSoundRecord("LoopB"))->m_szRootName, "LoopA");
}

TEST_F(SoundMgr, PlayFlagsFollowTheKeys)
{
    struct Case {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {
        // Positional; volume 80 is not 100; pitch 1.0 leaves 0x80 clear.
        {"Base", 0x02 | 0x40},
        // Pitch 0 (the default) sets 0x80.
        {"NoFirst", 0x02 | 0x40 | 0x80},
        {"Weighted", 0x02 | 0x80},
        {"Looping", 0x04 | 0x10 | 0x100 | 0x800 | 0x1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Record(c.name).m_dwPlayFlags, c.flags);
    }
    EXPECT_EQ(Record("Base").m_nPriority, 3);
    EXPECT_EQ(Record("Base").m_fInnerRadius, 200.0f);
}

TEST_F(SoundMgr, PlaysAtAPositionWithTheRecordsRadiiVolumeAndFlags)
{
    win_srand(7);
    const LTVector at(1.0f, 2.0f, 3.0f);
    // A caller volume of 50 takes the record's 80 and asks for volume control;
    // the extra flag 0x10 asks for the sound's handle.
    EXPECT_NE(sounds.PlaySoundAt(at, "Base", -1.0f, 1, 0x10, 50, 0.5f, -1.0f, 2), nullptr);
    // Outer 400 and inner -1: the inner radius is a quarter of the outer.
    sounds.PlaySoundAt(at, "base", 400.0f, 0, 0, 100, 1.0f, -1.0f, 0);

    const std::vector<CRecordedSound> played = Played();
    ASSERT_EQ(played.size(), 2u);
    const PlaySoundInfo& first = played[0].m_Info;
    EXPECT_STREQ(first.m_szSoundName, "Snd\\base.wav");
    EXPECT_EQ(first.m_nVolume, 80);
    EXPECT_EQ(first.m_fOuterRadius, 1000.0f);
    EXPECT_EQ(first.m_fInnerRadius, 200.0f);
    EXPECT_EQ(first.m_nPriority, 3);
    EXPECT_EQ(first.m_fPitchShift, 1.0f); // the record's pitch
    EXPECT_EQ(first.m_dwFlags, 0x02u | 0x40u | 0x10u);
    EXPECT_EQ(first.m_vPosition, at);
    EXPECT_EQ(first.m_nSoundVolumeClass, 2);

    const PlaySoundInfo& second = played[1].m_Info;
    EXPECT_EQ(second.m_fOuterRadius, 400.0f);
    EXPECT_EQ(second.m_fInnerRadius, 100.0f);
    EXPECT_EQ(second.m_nVolume, 100);
    EXPECT_EQ(second.m_nPriority, 0);
    EXPECT_EQ(second.m_dwFlags, 0x02u | 0x40u); // the record's flags only
}

TEST_F(SoundMgr, LoopingSoundsComeBackWithTheirHandle)
{
    const HLTSOUND handle = sounds.PlaySoundAt(LTVector(), "Looping", -1.0f, 1, 0, 100, 1.0f, -1.0f, 0);
    ASSERT_NE(handle, nullptr);
    const std::vector<CRecordedSound> played = Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].m_hSound, handle);
}

TEST_F(SoundMgr, AnUnknownNameIsPlayedAsAFile)
{
    sounds.PlaySoundAt(LTVector(), "Snd\\direct.wav", 300.0f, 0x105, 0x08, 100, 1.5f, 50.0f, 1);
    const std::vector<CRecordedSound> played = Played();
    ASSERT_EQ(played.size(), 1u);
    const PlaySoundInfo& info = played[0].m_Info;
    EXPECT_STREQ(info.m_szSoundName, "Snd\\direct.wav");
    EXPECT_EQ(info.m_nPriority, 0x05); // the low byte of the argument
    EXPECT_EQ(info.m_fOuterRadius, 300.0f);
    EXPECT_EQ(info.m_fInnerRadius, 50.0f);
    EXPECT_EQ(info.m_fPitchShift, 1.5f);
    EXPECT_EQ(info.m_dwFlags, 0x102u | 0x08u);

    // A name longer than the record's field is cut, not overrun.
    const std::string longName(400, 'n');
    sounds.PlaySoundAt(LTVector(), longName.c_str(), 1.0f, 0, 0, 100, 1.0f, 1.0f, 0);
    EXPECT_EQ(std::strlen(Played().back().m_Info.m_szSoundName), 259u);
}

TEST_F(SoundMgr, PlayChanceZeroPlaysOnlyOnADrawOfZero)
{
    unsigned zeroSeed = 0;
    for (unsigned seed = 1; seed < (1u << 22) && !zeroSeed; ++seed) {
        win_srand(seed);
        if (win_rand() == 0)
            zeroSeed = seed;
    }
    ASSERT_NE(zeroSeed, 0u);
    win_srand(zeroSeed + 1);
    ASSERT_GT(FirstDraw(zeroSeed + 1), 0.0f);
    win_srand(zeroSeed + 1);
    EXPECT_EQ(sounds.PlaySoundAt(LTVector(), "Never", 1.0f, 0, 0, 100, 1.0f, 1.0f, 0), nullptr);
    EXPECT_TRUE(Played().empty());
    win_srand(zeroSeed);
    sounds.PlaySoundAt(LTVector(), "Never", 1.0f, 0, 0, 100, 1.0f, 1.0f, 0);
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(SoundMgr, PlaysOnAnObjectAtItsPosition)
{
    HOBJECT object = engine.CreateTestObject("Speaker");
    const LTVector where(10.0f, 20.0f, 30.0f);
    engine.GetServer()->SetObjectPos(object, &where);

    EXPECT_EQ(sounds.PlaySoundOn(nullptr, "Base", -1.0f, 1, 0, 100, 1.0f, -1.0f, 0), nullptr);
    EXPECT_EQ(sounds.PlaySoundOn(object, nullptr, -1.0f, 1, 0, 100, 1.0f, -1.0f, 0), nullptr);
    EXPECT_TRUE(Played().empty());

    // Client-local sounds are not positional; a volume of 100 needs no control.
    sounds.PlaySoundOn(object, "Base", -1.0f, 1, 0x800, 100, 1.0f, -1.0f, 4);
    const std::vector<CRecordedSound> played = Played();
    ASSERT_EQ(played.size(), 1u);
    const PlaySoundInfo& info = played[0].m_Info;
    EXPECT_EQ(info.m_hObject, object);
    EXPECT_EQ(info.m_vPosition, where);
    EXPECT_EQ(info.m_nVolume, 100);
    EXPECT_EQ(info.m_dwFlags, 0x40u | 0x800u); // the record's 0x40 stays, 0x02 is cleared
    EXPECT_EQ(info.m_nSoundVolumeClass, 4);
}

} // namespace
