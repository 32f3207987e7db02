// Interface sound samples, the client sound manager, the music manager on
// the streaming library stand-in and the video player's volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "MusicMgr.h"
#include "ShellTestSupport.h"
#include "SoundButeMgr.h"
#include "SoundSamples.h"
#include "WindowHook.h"
#include "fmod.h"
#include "kyvwin.h"

namespace shelltest {
namespace {

class SoundTest : public ClientTest {
protected:
    // Stores the record where the fake table's GetSoundTemplate finds it, so it must be called
    // before the id is played. A second call with the same id replaces the record, which lets a
    // loop give id 2 a new priority in each round. The record is zeroed and the copy stops one
    // byte short, so the name stays terminated.
    void AddSound(uint32_t id, uint32_t priority, const char* file = "snd.wav")
    {
        SoundTemplate record;
        std::memset(&record, 0, sizeof(record));
        record.iID = id;
        record.iPriority = priority;
        std::strncpy(record.szSound, file, sizeof(record.szSound) - 1);
        m_Data.m_Sounds[id] = record;
    }
    // The last recorded sound of the file, or null.
    const CRecordedSound* Played(const std::vector<CRecordedSound>& sounds, const std::string& suffix) const
    {
        // The result points into the caller's vector, so the vector must be a named one that
        // outlives the pointer. The loop does not stop at the first match, so a later sound of the
        // same file wins over one left by an earlier case.
        const CRecordedSound* found = nullptr;
        for (const CRecordedSound& sound : sounds) {
            const std::string name = sound.m_Info.m_szSoundName;
            // The size test comes first because the subtraction is unsigned: a name of 3
            // characters against the 5 of "a.wav" would wrap round and make compare throw.
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found = &sound;
        }
        return found;
    }
};

// The first sound has priority 5 in each case. A second one of 5 or 4 is refused while the first
// plays, 6 replaces it, and once the first has ended even priority 1 gets through.
TEST_F(SoundTest, APlayingSoundIsCutOffOnlyByAHigherPriority)
{
    struct Case {
        const char* name;
        uint32_t secondPriority;
        bool firstEnded;
        bool secondPlays;
    };
    const Case cases[] = {
        {"same priority", 5, false, false},
        {"lower priority", 4, false, false},
        {"higher priority", 6, false, true},
        {"first ended", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Engine.SetSoundPlayResult(LT_OK);
        // A manager of its own for each case, so no sample held from the case before takes part in
        // the priority comparison.
        KyvSoundSampleMgr samples;
        AddSound(1, 5, "a.wav");
        AddSound(2, c.secondPriority, "b.wav");
        // The engine's record of sounds grows over the whole test, so each case counts from here.
        const size_t before = m_Engine.GetRecordedSounds().size();
        samples.PlaySoundEx(1, 0, -1, 0);
        KyvSoundSample* first = samples.FindSample(1);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->IsPlaying());
        HLTSOUND firstHandle = first->GetHandle();
        // The sound ends in the engine while the manager still holds its sample. The manager must
        // therefore ask whether the sound still plays and not just compare priorities.
        if (c.firstEnded)
            m_Engine.EndSound(firstHandle);

        samples.PlaySoundEx(2, 0, -1, 0);
        const std::vector<CRecordedSound> sounds = m_Engine.GetRecordedSounds();
        EXPECT_EQ(sounds.size() - before, c.secondPlays ? 2u : 1u);
        EXPECT_EQ(samples.FindSample(1) != nullptr, !c.secondPlays);
        EXPECT_EQ(samples.FindSample(2) != nullptr, c.secondPlays);
        EXPECT_EQ(samples.GetLastPlayedId(), c.secondPlays ? 2u : 1u);
        const CRecordedSound* a = Played(sounds, "a.wav");
        ASSERT_NE(a, nullptr);
        // A higher priority kills the playing one; an ended one is not killed.
        EXPECT_EQ(a->m_bKilled, c.secondPlays && !c.firstEnded);
    }
}

// The default volume is held within 0 to 100, so 150 becomes 100 and -3 becomes 0. It is used when
// a sound is played with volume -1.
TEST_F(SoundTest, ASampleCarriesItsRecordAndTheDefaultVolume)
{
    KyvSoundSampleMgr samples;
    AddSound(7, 3, "ui\\click.wav");
    samples.SetDefaultVolume(150);
    EXPECT_EQ(samples.GetDefaultVolume(), 100);
    samples.SetDefaultVolume(-3);
    EXPECT_EQ(samples.GetDefaultVolume(), 0);
    samples.SetDefaultVolume(40);

    // The 1 asks for a loop, which shows up as PLAYSOUND_LOOP in the flags, and the -1 takes the
    // default volume of 40 set above.
    samples.PlaySoundEx(7, 1, -1, 0);
    const std::vector<CRecordedSound> sounds = m_Engine.GetRecordedSounds();
    ASSERT_EQ(sounds.size(), 1u);
    const PlaySoundInfo& info = sounds[0].m_Info;
    EXPECT_EQ(info.m_dwFlags, 0xD0u | 0x2000u | PLAYSOUND_LOOP);
    EXPECT_EQ(info.m_nVolume, 40);
    // The name may have a folder in front, so its last 12 characters are compared, the length of
    // "ui\click.wav".
    EXPECT_EQ(std::string(info.m_szSoundName).substr(std::strlen(info.m_szSoundName) - 12), "ui\\click.wav");

    // An explicit volume; id 0 and unknown ids play nothing.
    samples.PlaySoundEx(7, 0, 90, 0);
    samples.PlaySoundEx(0, 0, 90, 0);
    samples.PlaySoundEx(99, 0, 90, 0);
    ASSERT_EQ(m_Engine.GetRecordedSounds().size(), 1u); // the looping one still plays, same priority
    // While the loop of id 7 plays, another request of equal priority is refused. Stopping it
    // first lets the next call through, and the volume of 90 can then be seen in the second
    // recorded sound.
    samples.StopSample(7);
    samples.PlaySoundEx(7, 0, 90, 0);
    ASSERT_EQ(m_Engine.GetRecordedSounds().size(), 2u);
    EXPECT_EQ(m_Engine.GetRecordedSounds()[1].m_Info.m_nVolume, 90);
}

TEST_F(SoundTest, ASampleReplacedUnderItsIdIsStopped)
{
    KyvSoundSampleMgr samples;
    samples.PlaySample("x.wav", 5, 3, 0, true, 6, 100);
    ASSERT_TRUE(samples.FindSample(5)->Play());
    // The handle is read before the replacement, because afterwards id 5 leads to the new sample
    // and the old one can no longer be asked.
    HLTSOUND old = samples.FindSample(5)->GetHandle();
    samples.PlaySample("y.wav", 5, 3, 0, false, 6, 100);
    EXPECT_EQ(samples.GetSampleCount(), 1u);
    const std::vector<CRecordedSound> sounds = m_Engine.GetRecordedSounds();
    // One recorded sound means that y.wav took over the id without being started. The sound on
    // record is x.wav, known by its old handle and now killed.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].m_hSound, old);
    EXPECT_TRUE(sounds[0].m_bKilled);
    samples.Term();
    EXPECT_EQ(samples.GetSampleCount(), 0u);
}

// The answer of InitSound tells whether a provider was there, not whether the sound started: it is
// 0 even when the engine refuses the start-up, and 1 when the provider list is empty.
TEST_F(SoundTest, InitSoundChoosesTheProviderByName)
{
    KyvSoundSampleMgr samples;
    EXPECT_EQ(samples.InitSound(), 0);
    std::optional<InitSoundInfo> record = m_Engine.GetSoundInitRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_STREQ(record->m_szProvider, "DirectSound Hardware");
    EXPECT_EQ(record->m_nSampleRate, 22050);
    EXPECT_EQ(record->m_nBitsPerSample, 16);
    EXPECT_EQ(record->m_nVolume, 100);
    // 0.015625 is 1/64, which a float holds exactly.
    EXPECT_FLOAT_EQ(record->m_fDistanceFactor, 0.015625f);
    EXPECT_FLOAT_EQ(record->m_fDopplerFactor, 1.0f);
    EXPECT_EQ(record->m_dwFlags, 2u);
    EXPECT_EQ(record->m_nNumSWVoices, 32u);
    EXPECT_EQ(record->m_nNumHWVoices, 32u);

    // The console variable names another; matching is exact.
    m_Engine.RunConsoleCommand("3DSoundProviderName \"directsound software\"");
    EXPECT_EQ(samples.InitSound(), 0);
    // The name differs from the provider's in its capitals alone, so nothing matches. The start-up
    // still goes ahead, with an empty provider name.
    EXPECT_STREQ(m_Engine.GetSoundInitRecord()->m_szProvider, "");
    m_Engine.RunConsoleCommand("3DSoundProviderName \"DirectSound Software\"");
    EXPECT_EQ(samples.InitSound(), 0);
    EXPECT_STREQ(m_Engine.GetSoundInitRecord()->m_szProvider, "DirectSound Software");

    // A refused start-up is reported; no provider at all answers 1.
    m_Engine.SetSoundInitResult(LT_ERROR);
    // Cleared so that the failure line found below can come from no earlier call.
    m_Engine.ClearConsoleLines();
    EXPECT_EQ(samples.InitSound(), 0);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[snd] Oops===================>InitSound failed!"), lines.end());
    // The refused start-up set above is still in force, so the change from 0 to 1 comes from the
    // empty provider list.
    m_Engine.SetSoundProviders({});
    EXPECT_EQ(samples.InitSound(), 1);
}

// The volume is cut to 16 unsigned bits before it is compared with 100. So 0x10000 + 30 becomes 30
// and is kept, while -1 becomes 65535 and is lowered to 100.
TEST_F(SoundTest, GlobalVolumeAboveAHundredIsAHundred)
{
    KyvSoundSampleMgr samples;
    const struct {
        int32_t asked;
        uint16_t set;
    } cases[] = {{40, 40}, {100, 100}, {101, 100}, {0x10000 + 30, 30}, {-1, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(samples.SetGlobalVolume(c.asked), LT_OK);
        EXPECT_EQ(m_Engine.GetSoundVolume(), c.set);
    }
}

// The client's attribute files in a game folder of their own.
class ClientAttributeTest : public SoundTest {
protected:
    // Clears what an interrupted run may have left, then makes the Attributes folder, which Write
    // needs because a file stream creates no folders. The game folder is a global setting, so the
    // old one is read before the new one is set.
    void SetUp() override
    {
        SoundTest::SetUp();
        m_Root = shelltest::TestFolder("client_attributes");
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root / "Attributes");
        m_Previous = KyvGetGameFolder();
        KyvSetGameFolder(m_Root.string().c_str());
    }
    // Undoes SetUp in reverse: the game folder is put back before the temporary one is deleted,
    // and the module is unloaded last.
    void TearDown() override
    {
        KyvSetGameFolder(m_Previous.c_str());
        std::filesystem::remove_all(m_Root);
        SoundTest::TearDown();
    }
    void Write(const char* name, const std::string& text)
    {
        // Binary mode keeps each "\n" as a single byte on Windows too. The stream is a temporary
        // that closes at the end of the statement, so the file is complete before a manager reads
        // it.
        std::ofstream(m_Root / "Attributes" / name, std::ios::binary) << text;
    }

    std::filesystem::path m_Root;
    // The game folder in force before SetUp, put back for the tests that follow in the same
    // process.
    std::string m_Previous;
};

// An empty file is a good one and a missing file is not. A file with an unclosed section or text
// is refused as a whole, although Init still registers the manager.
TEST_F(ClientAttributeTest, TheClientSoundManagerReadsItsAttributeFile)
{
    const struct {
        const char* name;
        const char* text; // null: no file
        bool read;
    } cases[] = {
        {"sections", "[Hit]\nOuterRadius = 300.0\nPath0 = \"hit.wav\"\n", true},
        {"empty file", "", true},
        {"no file", nullptr, false},
        {"unclosed section", "[Hit\nOuterRadius = 300.0\n", false},
        {"unclosed text", "[Hit]\nPath0 = \"hit.wav\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the file of the case before. Without this the "no file" case, which writes
        // nothing, would read the empty file of its predecessor and succeed.
        std::filesystem::remove(m_Root / "Attributes" / "ClientSnd.txt");
        if (c.text)
            Write("ClientSnd.txt", c.text);
        CClientSoundMgr sounds;
        EXPECT_EQ(sounds.Init("Attributes\\ClientSnd.txt"), c.read);
        // Registered whatever the file held.
        EXPECT_EQ(g_pClientSoundMgr, &sounds);
        // Values are looked up just for the case that has sections.
        if (c.read && c.text && *c.text) {
            EXPECT_EQ(sounds.GetButeMgr().GetDouble("Hit", "OuterRadius", 0.0), 300.0);
            EXPECT_STREQ(sounds.GetButeMgr().GetString("Hit", "Path0", ""), "hit.wav");
        }
        // Term sets g_pClientSoundMgr back to null, so it does not go on pointing at this local
        // object after the round.
        sounds.Term();
    }
}

// A named sound of the sound records plays through the client sound
// manager, with the record's file and radius, and is still subject to its
// hearing rule.
TEST_F(ClientAttributeTest, NamedSoundsPlayThroughTheClientManager)
{
    Write("SoundButes.txt", "[Boom]\nPath0 = \"Snd\\boom.wav\"\nOuterRadius = 150.0\nInnerRadius = 10.0\n"
                            "PlayChance = 1.0\nVolume = 90\nPitch = 1.0\nPriority = 2\n");
    // With this file empty, Boom can come only from the records in SoundButes.txt.
    Write("ClientSnd.txt", "");
    // Not passed to the client sound manager, yet its records are needed for the name lookup. So
    // it is initialised before the first sound is played and ended after the manager.
    CSoundButeMgr butes;
    ASSERT_TRUE(butes.Init("Attributes//SoundButes.txt")) << butes.GetButeMgr().GetErrorString();
    CClientSoundMgr sounds;
    ASSERT_TRUE(sounds.Init("Attributes\\ClientSnd.txt"));
    // With the listener at the origin and the record's radius of 150, the sound at x = 100 is
    // heard and the one at x = 200 is not.
    m_Engine.SetSoundListener(LTVector(0.0f, 0.0f, 0.0f));
    m_Engine.RunConsoleCommand("SoundPlayOnlyIfHeard 1");

    const size_t before = m_Engine.GetRecordedSounds().size();
    EXPECT_NE(sounds.PlaySoundAt(LTVector(100.0f, 0.0f, 0.0f), "Boom", -1.0f, 1, PLAYSOUND_GETHANDLE, 90, 1.0f,
                                 -1.0f, 0),
              nullptr);
    const std::vector<CRecordedSound> recorded = m_Engine.GetRecordedSounds();
    ASSERT_EQ(recorded.size(), before + 1);
    const PlaySoundInfo& played = recorded.back().m_Info;
    EXPECT_STREQ(played.m_szSoundName, "Snd\\boom.wav");
    // No argument of the call holds 150, so the radius must have come from the record.
    EXPECT_EQ(played.m_fOuterRadius, 150.0f);
    // Out of hearing: not handed to the engine.
    EXPECT_EQ(sounds.PlaySoundAt(LTVector(200.0f, 0.0f, 0.0f), "Boom", -1.0f, 1, PLAYSOUND_GETHANDLE, 90, 1.0f,
                                 -1.0f, 0),
              nullptr);
    EXPECT_EQ(m_Engine.GetRecordedSounds().size(), before + 1);
    sounds.Term();
    butes.Term();
}

TEST_F(SoundTest, TheClientSoundManagerSkipsSoundsNobodyHears)
{
    CClientSoundMgr sounds;
    // The answer is not checked because this fixture writes no attribute file. The manager
    // registers itself even so, and the sounds below carry their file name and radius with them.
    sounds.Init("Attributes\\ClientSnd.txt");
    EXPECT_EQ(g_pClientSoundMgr, &sounds);
    m_Engine.SetSoundListener(LTVector(0.0f, 0.0f, 0.0f));

    struct Case {
        const char* name;
        uint32_t flags;
        float distance;
        bool onlyIfHeard;
        bool soundEnabled;
        bool played;
    };
    // With a radius of 150, a distance of 200 is out of hearing and 100 is within it. The hearing
    // rule drops the plain 3D sound but lets looping and ambient ones through at 200. SoundEnable
    // 0 stops even an ambient sound at distance 0.
    const Case cases[] = {
        {"far, heard only", PLAYSOUND_3D | PLAYSOUND_GETHANDLE, 200.0f, true, true, false},
        {"near, heard only", PLAYSOUND_3D | PLAYSOUND_GETHANDLE, 100.0f, true, true, true},
        {"far, always", PLAYSOUND_3D | PLAYSOUND_GETHANDLE, 200.0f, false, true, true},
        {"far looping", PLAYSOUND_3D | PLAYSOUND_LOOP, 200.0f, true, true, true},
        {"far ambient", PLAYSOUND_AMBIENT | PLAYSOUND_GETHANDLE, 200.0f, true, true, true},
        {"sound off", PLAYSOUND_AMBIENT | PLAYSOUND_GETHANDLE, 0.0f, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set in each round because console values last from one case to the
        // next.
        m_Engine.RunConsoleCommand(c.onlyIfHeard ? "SoundPlayOnlyIfHeard 1" : "SoundPlayOnlyIfHeard 0");
        m_Engine.RunConsoleCommand(c.soundEnabled ? "SoundEnable 1" : "SoundEnable 0");
        PlaySoundInfo info;
        info.m_dwFlags = c.flags;
        std::strcpy(info.m_szSoundName, "boom.wav");
        info.m_vPosition = LTVector(c.distance, 0.0f, 0.0f);
        info.m_fOuterRadius = 150.0f;
        const size_t before = m_Engine.GetRecordedSounds().size();
        HLTSOUND sound = sounds.PlaySound(info);
        EXPECT_EQ(m_Engine.GetRecordedSounds().size() - before, c.played ? 1u : 0u);
        // The looping case does not ask for a handle in its flags and still gets one.
        EXPECT_EQ(sound != nullptr, c.played);
    }
    sounds.Term();
    EXPECT_EQ(g_pClientSoundMgr, nullptr);
}

// ---------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------

class MusicTest : public SoundTest {
protected:
    // The library's state is global, so it is reset before each test. The music manager comes from
    // the module load in the base SetUp, which therefore has to run first.
    void SetUp() override
    {
        SoundTest::SetUp();
        KyvFmodReset();
        ASSERT_NE(g_pAudioManager, nullptr);
        m_Music = g_pAudioManager;
        // A prefix for file names, not a folder: "one.mp3" becomes "music_<seed>_<test>_one.mp3"
        // in the temporary folder, which keeps tests running side by side off each other's files.
        m_Dir = ::testing::TempDir() + "music_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
    }
    // The module is unloaded before the library is reset, so anything the manager still releases
    // on unload meets the library state it was using.
    void TearDown() override
    {
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        SoundTest::TearDown();
        KyvFmodReset();
    }
    std::string MakeFile(const char* name, const std::string& bytes)
    {
        const std::string path = m_Dir + name;
        std::ofstream(path, std::ios::binary) << bytes;
        m_Files.push_back(path);
        return path;
    }
    // Pauses are in milliseconds, and equal bounds give a fixed pause. An empty name leaves its
    // slot without a file, and a path longer than the field is cut.
    void AddList(uint32_t id, const std::string& one, const std::string& two, const std::string& three,
                 uint32_t mode, uint32_t minPause = 1000, uint32_t maxPause = 1000)
    {
        MusicIndex list;
        std::memset(&list, 0, sizeof(list));
        list.nListId = id;
        std::strncpy(list.szMusic1, one.c_str(), sizeof(list.szMusic1) - 1);
        std::strncpy(list.szMusic2, two.c_str(), sizeof(list.szMusic2) - 1);
        std::strncpy(list.szMusic3, three.c_str(), sizeof(list.szMusic3) - 1);
        list.nPlayMode = mode;
        list.nMinInterval = minPause;
        list.nMaxInterval = maxPause;
        m_Data.m_Music[id] = list;
    }
    // Gives the bytes of the manager's current stream, or an empty vector when the library holds
    // no such stream.
    std::vector<uint8_t> PlayingData() const
    {
        for (const KyvFmodStream& stream : KyvFmodGetStreams())
            if (stream.pStream == m_Music->GetCurrentStream())
                return stream.Data;
        return {};
    }
    static std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
    // Compares whole lines, so an expected text must match to the last character.
    bool Printed(const std::string& line) const
    {
        const std::vector<std::string> lines = m_Engine.GetConsoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Belongs to the loaded module; the fixture neither creates nor deletes it.
    CAudioManager* m_Music = nullptr;
    std::string m_Dir;
    std::vector<std::string> m_Files;
};

TEST_F(MusicTest, InitReportsTheLibraryAndItsFailures)
{
    ASSERT_TRUE(m_Music->Init(44100, 32));
    EXPECT_TRUE(KyvFmodIsInitialised());
    EXPECT_TRUE(Printed("Initial MusicMgr..."));
    EXPECT_TRUE(Printed("CurrentOutputDriver:DirectSound."));
    EXPECT_TRUE(Printed("DistanceFactor:2.00:1m"));
    EXPECT_TRUE(Printed("DopplerFactor:1.00"));
    m_Music->Term();
    EXPECT_FALSE(KyvFmodIsInitialised());
    EXPECT_TRUE(Printed("MusicMgr Term."));

    KyvFmodSetVersion(3.72f);
    EXPECT_FALSE(m_Music->Init(44100, 32));
    EXPECT_TRUE(Printed("MusicMgr version error."));
    // The good version is put back so that Init gets past the version check and reaches the
    // library start-up that fails next.
    KyvFmodSetVersion(3.75f);
    KyvFmodFailInit(FMOD_ERR_INIT);
    EXPECT_FALSE(m_Music->Init(44100, 32));
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               // rfind from position 0 tests the beginning of the line, leaving
                               // open what follows the error text.
                               return line.rfind("Internal init failed(Error initializing output device.)", 0) == 0;
                           }),
              lines.end());

    EXPECT_STREQ(GetMusicErrorText(12), "Not enough memory ");
    EXPECT_STREQ(GetMusicErrorText(19), "Unknown error");
    EXPECT_STREQ(GetMusicErrorText(-1), "Unknown error");
    EXPECT_STREQ(GetMusicOutputName(7), "");
}

TEST_F(MusicTest, ListZeroPlaysListThousandPausedUntilTheNextUpdate)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    AddList(1000, one, "", "", CAudioManager::kSequential, 2000, 4000);
    // The pause is drawn from the range 2000 to 4000, and the fraction is dropped: 3000.7 gives
    // 3000 ms, not 3001.
    m_Engine.QueueRandomValues({3000.7});
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Music->PlayMusic(0);
    ASSERT_NE(m_Music->GetCurrentStream(), nullptr);
    EXPECT_EQ(PlayingData(), Bytes("ONE"));
    EXPECT_EQ(m_Music->GetPauseMs(), 3000u);
    // Sequential play has used file 0, so file 1 comes next, even though this list leaves it
    // empty.
    EXPECT_EQ(m_Music->GetNextIndex(), 1);
    KyvFmodChannel channel;
    ASSERT_TRUE(KyvFmodGetChannel(m_Music->GetChannel(), &channel));
    EXPECT_TRUE(channel.bPaused);

    // Update releases it with the volume; a volume of 1.5 is full, -0.2 none.
    SetForegroundWindow(MainWindowHandle());
    m_Music->SetMusicOn(true);
    m_Music->SetMusicVolume(150.0f);
    m_Music->Update();
    ASSERT_TRUE(KyvFmodGetChannel(m_Music->GetChannel(), &channel));
    EXPECT_FALSE(channel.bPaused);
    EXPECT_EQ(channel.nVolume, 255);
    EXPECT_FALSE(channel.bMuted);
    m_Music->SetMusicVolume(-20.0f);
    m_Music->Update();
    ASSERT_TRUE(KyvFmodGetChannel(m_Music->GetChannel(), &channel));
    EXPECT_EQ(channel.nVolume, 0);
}

TEST_F(MusicTest, TheChannelIsMutedWhileAnotherWindowHasTheFocus)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    AddList(5, one, "", "", CAudioManager::kSequential);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Music->SetMusicOn(true);
    m_Music->PlayMusic(5);
    KyvFmodChannel channel;
    // Stands for some other window; the value just has to differ from the main window's handle.
    SetForegroundWindow(reinterpret_cast<HWND>(uintptr_t(0x5150)));
    m_Music->Update();
    ASSERT_TRUE(KyvFmodGetChannel(m_Music->GetChannel(), &channel));
    EXPECT_TRUE(channel.bMuted);
    SetForegroundWindow(MainWindowHandle());
    m_Music->Update();
    ASSERT_TRUE(KyvFmodGetChannel(m_Music->GetChannel(), &channel));
    EXPECT_FALSE(channel.bMuted);
    // The main window still has the focus here, so the mute comes from the deactivation alone.
    // OnAppActivated lifts it at once, without waiting for an Update.
    m_Music->OnAppDeactivated();
    m_Music->Update();
    ASSERT_TRUE(KyvFmodGetChannel(m_Music->GetChannel(), &channel));
    EXPECT_TRUE(channel.bMuted);
    EXPECT_TRUE(m_Music->OnAppActivated());
    EXPECT_FALSE(m_Music->IsMuted());
}

// The client sets its channel every frame: over a long session the library
// keeps only its latest calls, the newest last.
TEST_F(MusicTest, TheLibraryKeepsOnlyItsLatestCallsOverALongSession)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    AddList(5, one, "", "", CAudioManager::kSequential);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Music->SetMusicOn(true);
    m_Music->PlayMusic(5);
    SetForegroundWindow(MainWindowHandle());
    // Three channel calls in each of 3000 updates make 9000, far more than the 1024 kept, so the
    // early Init call is pushed out. The last frame is 2999, which is odd and so sets full volume.
    for (int frame = 0; frame < 3000; ++frame) {
        m_Music->SetMusicVolume(frame % 2 ? 100.0f : 0.0f);
        m_Music->Update();
    }
    const std::vector<std::string> calls = KyvFmodGetCalls();
    ASSERT_EQ(calls.size(), 1024u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Init 44100 32"), 0);
    // The last update set full volume.
    const std::string channel = std::to_string(m_Music->GetChannel());
    const auto last = std::find_if(calls.rbegin(), calls.rend(),
                                   [](const std::string& call) { return call.rfind("SetVolume ", 0) == 0; });
    ASSERT_NE(last, calls.rend());
    EXPECT_EQ(*last, "SetVolume " + channel + " 255");
    // An update's three channel calls, in the order made, with their numbers.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"SetPaused " + channel + " 0", "SetVolume " + channel + " 255",
                                        "SetMute " + channel + " 0"}));
    KyvFmodClearCalls();
    EXPECT_TRUE(KyvFmodGetCalls().empty());
    m_Music->Update();
    EXPECT_FALSE(KyvFmodGetCalls().empty());
}

TEST_F(MusicTest, AMissingFirstFileIsTriedAndReported)
{
    // The list plays because its second file exists, but sequential play
    // starts with the empty first one.
    const std::string two = MakeFile("two.mp3", "TWO");
    AddList(6, "", two, "", CAudioManager::kSequential);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Engine.ClearConsoleLines();
    m_Music->PlayMusic(6);
    EXPECT_EQ(m_Music->GetCurrentStream(), nullptr);
    EXPECT_TRUE(KyvFmodGetStreams().empty());
    EXPECT_TRUE(Printed("No errors"));

    // A list none of whose files exists plays nothing and prints nothing.
    AddList(8, m_Dir + "absent.mp3", "", "", CAudioManager::kSequential);
    m_Engine.ClearConsoleLines();
    m_Music->PlayMusic(8);
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
}

TEST_F(MusicTest, AnEndFromAnotherThreadIsHandledOnTheMainThread)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    const std::string two = MakeFile("two.mp3", "TWO");
    AddList(7, one, two, "", CAudioManager::kSequential, 500, 500);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Music->PlayMusic(7);
    FSOUND_STREAM* first = m_Music->GetCurrentStream();
    ASSERT_NE(first, nullptr);

    // The library reports a stream's end from its mixer thread, so the test does the same. The
    // join makes sure the end has arrived before the main thread looks, so the checks after it do
    // not depend on timing.
    std::thread mixer([first] { EXPECT_TRUE(KyvFmodFireStreamEnd(first)); });
    mixer.join();
    // Nothing changed until the main thread's update.
    EXPECT_EQ(m_Music->GetCurrentStream(), first);
    EXPECT_EQ(KyvFmodGetStreams().size(), 1u);

    // The update closes the ended stream, gives up its channel and starts the timer for the pause;
    // the next track is not opened yet.
    m_Music->Update();
    EXPECT_EQ(m_Music->GetCurrentStream(), nullptr);
    EXPECT_EQ(m_Music->GetChannel(), -1);
    EXPECT_TRUE(KyvFmodGetStreams().empty());
    EXPECT_EQ(m_Music->GetCachedStreamCount(), 0u);
    ASSERT_NE(m_Music->GetIntervalTimer(), nullptr);
    EXPECT_TRUE(m_Music->GetIntervalTimer()->IsActive());

    // The pause runs on the client's timers; then the second track.
    KyvClockAdvance(501);
    // The clock is manual and now stands 501 ms on, just past the 500 ms pause, so this update of
    // the timers starts the second track.
    CTimerList::GetInstance()->Update();
    ASSERT_NE(m_Music->GetCurrentStream(), nullptr);
    EXPECT_EQ(PlayingData(), Bytes("TWO"));
}

// Over a long session each end is handled once, by the update after it, and
// the list goes round.
TEST_F(MusicTest, EveryEndOfALongSessionIsHandledOnceAndTheListGoesRound)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    const std::string two = MakeFile("two.mp3", "TWO");
    const std::string three = MakeFile("three.mp3", "THREE");
    AddList(7, one, two, three, CAudioManager::kSequential, 500, 500);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Music->PlayMusic(7);
    // Seven entries give six changes of track, two full rounds of the three files and the return
    // to the first.
    const char* const order[] = {"ONE", "TWO", "THREE", "ONE", "TWO", "THREE", "ONE"};
    for (size_t track = 0; track + 1 < std::size(order); ++track) {
        SCOPED_TRACE(track);
        ASSERT_EQ(PlayingData(), Bytes(order[track]));
        FSOUND_STREAM* playing = m_Music->GetCurrentStream();
        std::thread mixer([playing] { EXPECT_TRUE(KyvFmodFireStreamEnd(playing)); });
        mixer.join();
        m_Music->Update();
        EXPECT_EQ(m_Music->GetCurrentStream(), nullptr);
        EXPECT_TRUE(m_Music->GetIntervalTimer()->IsActive());
        // An update with no new end changes nothing.
        m_Music->Update();
        EXPECT_TRUE(m_Music->GetIntervalTimer()->IsActive());
        KyvClockAdvance(501);
        CTimerList::GetInstance()->Update();
        ASSERT_NE(m_Music->GetCurrentStream(), nullptr);
        m_Music->Update();
        EXPECT_NE(m_Music->GetCurrentStream(), nullptr) << "the next track is not taken for ended";
        // One open stream shows that each finished track was closed and that streams do not pile
        // up.
        EXPECT_EQ(KyvFmodGetStreams().size(), 1u);
    }
    EXPECT_EQ(PlayingData(), Bytes(order[std::size(order) - 1]));
}

TEST_F(MusicTest, RandomPlayAndAnotherMapStopTheTrackAndTheTimer)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    const std::string three = MakeFile("three.mp3", "THREE");
    AddList(9, one, "", three, CAudioManager::kRandom, 100, 100);
    AddList(10, one, "", "", CAudioManager::kSequential);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    // The values are used in the order drawn: first the pause of 100 ms, then the file index.
    // Index 2 counts from zero and picks the third file.
    m_Engine.QueueRandomValues({100.0, 2.0});
    m_Music->PlayMusic(9);
    EXPECT_EQ(PlayingData(), Bytes("THREE"));
    KyvFmodFireStreamEnd(m_Music->GetCurrentStream());
    m_Music->Update();
    ASSERT_TRUE(m_Music->GetIntervalTimer()->IsActive());

    // The new list arrives during the pause of the old one. If the timer kept running, it would
    // start another track while ONE is playing.
    m_Music->PlayMusic(10);
    EXPECT_FALSE(m_Music->GetIntervalTimer()->IsActive());
    EXPECT_EQ(PlayingData(), Bytes("ONE"));
    EXPECT_EQ(KyvFmodGetStreams().size(), 1u);
}

TEST_F(MusicTest, NoFreeChannelKeepsTheStreamCachedUntilTerm)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    AddList(11, one, "", "", CAudioManager::kSequential);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    // The file opens but cannot be given a channel. The stream does not become the current one,
    // yet it stays counted in the cache, and Term is what releases it.
    KyvFmodSetNoFreeChannel(true);
    m_Music->PlayMusic(11);
    EXPECT_EQ(m_Music->GetCurrentStream(), nullptr);
    EXPECT_EQ(m_Music->GetCachedStreamCount(), 1u);
    m_Music->Term();
    EXPECT_EQ(m_Music->GetCachedStreamCount(), 0u);
}

TEST_F(MusicTest, FailedChannelCallsAreReportedWithTheLibraryError)
{
    const std::string one = MakeFile("one.mp3", "ONE");
    AddList(12, one, "", "", CAudioManager::kSequential);
    ASSERT_TRUE(m_Music->Init(44100, 32));
    m_Music->PlayMusic(12);
    // Set after PlayMusic, so the track has a real channel and it is the later volume call that
    // fails.
    KyvFmodFailChannelCalls(true);
    m_Engine.ClearConsoleLines();
    const int32_t channel = m_Music->GetChannel();
    EXPECT_FALSE(m_Music->SetChannelVolume(channel, 0.5f));
    char expected[160];
    // The line is compared byte for byte, so this text must keep the same encoding as the
    // manager's own. A second line then gives the library's error.
    std::snprintf(expected, sizeof(expected), "CAudioManager::SetChannelVolume: 音频通道『%d』音量设定失败。", channel);
    EXPECT_TRUE(Printed(expected));
    EXPECT_TRUE(Printed("An invalid parameter was passed to this function"));
    // Channel -1 does nothing for pause and volume.
    m_Engine.ClearConsoleLines();
    // Channel calls are still set to fail, so the empty console shows that no call was made for
    // channel -1.
    EXPECT_FALSE(m_Music->SetChannelPause(-1, true));
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
}

// ---------------------------------------------------------------------------
// Video player
// ---------------------------------------------------------------------------

TEST(VideoPlayerTest, LevelsMapToHundredthsOfADecibel)
{
    // The cases fit two straight lines with a jump at 2000. Below it the volume is level - 10000,
    // so 1999 gives -8001. From 2000 on it is (level - 10000) * 5 / 8, so 2000 gives -5000 and
    // 5000 gives -3125.
    const struct {
        int32_t level;
        int32_t volume;
    } cases[] = {{0, -10000}, {1999, -8001}, {2000, -5000}, {5000, -3125}, {10000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CVideoPlayer::MapLevel(c.level), c.volume) << c.level;
}

TEST_F(SoundTest, TheVideoPlayerFollowsTheSoundSetting)
{
    CVideoPlayer* player = CVideoPlayer::GetInstance();
    EXPECT_TRUE(player->IsWorkerRunning());
    EXPECT_EQ(player->GetState(), CVideoPlayer::kIdle);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->SetVolume(5000)); // no video held

    // The setting changes the player's state and also writes the SoundEnable console variable, the
    // one that the client sound manager obeys.
    player->SetSoundEnabled(false);
    EXPECT_EQ(player->GetState(), CVideoPlayer::kSilenced);
    EXPECT_FALSE(player->IsSoundEnabled());
    EXPECT_EQ(GetConsoleVariableText("SoundEnable"), "0");
    player->SetSoundEnabled(true);
    // Turning the sound on again does not jump to full volume: the player enters a fade lasting
    // 5000.
    EXPECT_EQ(player->GetState(), CVideoPlayer::kFadingIn);
    EXPECT_EQ(player->GetFadeDuration(), 5000);
    EXPECT_EQ(GetConsoleVariableText("SoundEnable"), "1");

    // Stopping joins the worker at once.
    player->Stop();
    EXPECT_FALSE(player->IsWorkerRunning());
    // After the stopped player is destroyed, GetInstance makes a new one whose worker is already
    // running.
    CVideoPlayer::DestroyInstance();
    EXPECT_TRUE(CVideoPlayer::GetInstance()->IsWorkerRunning());
}

} // namespace
} // namespace shelltest
