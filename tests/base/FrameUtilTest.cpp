// The server clock, the timers, the debug output and the small text and
// numeric utilities.
#include <gtest/gtest.h>

#include "ConsoleLog.h"
#include "DebugLog.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "FrameUtil.h"
#include "KyvEngine.h"
#include "ServerClock.h"
#include "iltclient.h"
#include "iltserver.h"
#include "kyvwin.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Starting wall time of the manual clock in milliseconds. It does not fit in 32 bits, so a time
// cut to that width would show.
constexpr uint64_t kUnixMs = 1700000000000ULL;

class ManualClock : public testing::Test {
protected:
    // The first value is the tick count that timeGetTime reads, the second the system time. Both
    // stand still until a test advances them, which is why the tests can compare times exactly.
    void SetUp() override { KyvClockSetManual(1000, kUnixMs); }
    // The clock setting outlives the fixture, so real time is restored for the tests that follow.
    void TearDown() override { KyvClockSetReal(); }
};

} // namespace

// --- the server clock ----------------------------------------------------------

TEST_F(ManualClock, LocalTimeIsTheSystemClockInMilliseconds)
{
    EXPECT_EQ(CServerClock::GetLocalTimeMs(), kUnixMs);
    KyvClockAdvance(1234);
    EXPECT_EQ(CServerClock::GetLocalTimeMs(), kUnixMs + 1234);
}

TEST_F(ManualClock, ServerTimeWithoutSamplesIsLocalTimePlusOffset)
{
    // With no samples the round trip is 0, and the server time is the local time plus the stored
    // offset alone.
    CServerClock clock;
    EXPECT_EQ(clock.GetRoundTrip(), 0);
    EXPECT_EQ(clock.GetServerTimeMs(), kUnixMs);
    clock.SetServerTime(kUnixMs + 5000);
    EXPECT_EQ(clock.GetOffset(), 5000);
    KyvClockAdvance(100);
    EXPECT_EQ(clock.GetServerTimeMs(), kUnixMs + 5100);
    clock.SetServerTime(kUnixMs - 900); // a server behind us
    // The offset is taken against the local time at the moment of the call. The clock has moved on
    // by 100 ms, so -900 - 100 = -1000.
    EXPECT_EQ(clock.GetOffset(), -1000);
    EXPECT_EQ(clock.GetServerTimeMs(), kUnixMs - 900);
}

TEST(ServerClock, RoundTripEstimate)
{
    struct Case {
        std::vector<int32_t> samples;
        int32_t roundTrip;
    };
    // From three samples on, the estimate is the mean without the largest and the smallest one.
    // Only the last ten samples count, and the division truncates: in the eleven-sample case 44 /
    // 8 = 5.5 becomes 5.
    const Case cases[] = {
        {{10}, 10},
        {{10, 50}, 50},                      // fewer than three: the maximum
        {{10, 50, 30}, 30},                  // one extreme at each end left out
        {{10, 50, 30, 1000}, 40},            // (1090 - 1000 - 10) / 2
        {{1000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5}, // the 1000 has dropped out: (55 - 10 - 1) / 8
        {{-5, -1}, -1},
    };
    for (const Case& c : cases) {
        // Samples accumulate in a clock, so each case needs a fresh one.
        CServerClock clock;
        for (int32_t sample : c.samples)
            clock.AddRoundTripSample(sample);
        // Lists the samples for the failure message, since the cases have no names.
        std::ostringstream name;
        for (int32_t sample : c.samples)
            name << sample << ' ';
        EXPECT_EQ(clock.GetRoundTrip(), c.roundTrip) << name.str();
    }
}

TEST_F(ManualClock, HalfTheRoundTripIsAddedRoundingTowardZero)
{
    CServerClock clock;
    // 101 / 2 gives 50, and -3 / 2 gives -1. An arithmetic right shift would give -2 for the
    // negative one, so the halving has to be a real division.
    clock.AddRoundTripSample(101);
    EXPECT_EQ(clock.GetServerTimeMs(), kUnixMs + 50);
    CServerClock negative;
    negative.AddRoundTripSample(-3);
    EXPECT_EQ(negative.GetServerTimeMs(), kUnixMs - 1);
}

// --- timers --------------------------------------------------------------------

TEST_F(ManualClock, PeriodTimerCountsFromStartAndNeverGoesNegative)
{
    CPeriodTimer timer;
    timer.Start(500);
    EXPECT_EQ(timer.GetPeriod(), 500);
    EXPECT_FALSE(timer.IsRunning()); // Start leaves the running flag alone
    EXPECT_EQ(timer.GetElapsed(), 0u);
    KyvClockAdvance(250);
    EXPECT_EQ(timer.GetElapsed(), 250u);
    timer.SetRunning(true);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());

    // The multimedia timer wraps after 2^32 ms.
    KyvClockSetManual(0xFFFFFF00ull, kUnixMs);
    // The start tick is 0xFFFFFF00 and the tick after the advance is 0x100, which is below it. The
    // timer reports 0 for that instead of a negative or huge value.
    timer.Start(500);
    KyvClockAdvance(0x200);
    EXPECT_EQ(timeGetTime(), 0x100u);
    EXPECT_EQ(timer.GetElapsed(), 0u);
}

TEST_F(ManualClock, CountdownTimerKeepsItsStartCount)
{
    CCountdownTimer timer;
    EXPECT_EQ(timer.GetStartCount(), 0);
    timer.Start(3000);
    EXPECT_EQ(timer.GetDuration(), 3000);
    // The manual clock does not move between Start and this query, so the two counter values can
    // be compared for equality.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    EXPECT_EQ(timer.GetStartCount(), now.QuadPart);
    KyvClockAdvance(10);
    timer.Restart();
    // Restart takes a new start count and keeps the duration. The 10 ms are converted to counter
    // ticks, multiplying before dividing so that the integer division loses as little as possible.
    EXPECT_EQ(timer.GetStartCount(), now.QuadPart + 10 * KYV_PERF_FREQUENCY / 1000);
    EXPECT_EQ(timer.GetDuration(), 3000);
}

// --- console lines and debug output -----------------------------------------------

namespace {

class ConsoleLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both pointers lead to the same engine, so lines from the server and the client functions
        // land in one list, in the order of the calls.
        g_pLTServer = m_Engine.GetServer();
        g_pLTClient = m_Engine.GetClient();
    }
    void TearDown() override
    {
        g_pLTServer = nullptr;
        g_pLTClient = nullptr;
    }
    CKyvEngine m_Engine;
};

} // namespace

TEST_F(ConsoleLogTest, LinesArePrintedUngatedAndTextsNeverFormat)
{
    // The text must be printed as it stands. Used as a format it would read arguments that were
    // not passed, and %n would even write through one.
    ConsolePrint("plain %s %n");
    ConsolePrintf("Connect to chat server %s:%s start", "127.0.0.1", "7002");
    PrintWarning("Duplicate lite object name %s encountered", "door");
    ClientConsolePrint("[usage]:Gm <Cmd>");
    // A null text adds no line, not even an empty one, as the list of four below shows.
    ConsolePrint(nullptr);
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              (std::vector<std::string>{"plain %s %n", "Connect to chat server 127.0.0.1:7002 start",
                                        "WARNING: Duplicate lite object name door encountered",
                                        "[usage]:Gm <Cmd>"}));
}

TEST_F(ConsoleLogTest, AWarningKeepsAtMost511CharactersOfItsText)
{
    const std::string name(600, 'n');
    PrintWarning("%s", name.c_str());
    ASSERT_EQ(m_Engine.GetConsoleLines().size(), 1u);
    // The limit applies to the formatted text alone. The prefix of nine characters comes on top,
    // which makes a line of 520.
    EXPECT_EQ(m_Engine.GetConsoleLines()[0], "WARNING: " + std::string(511, 'n'));
}

TEST_F(ConsoleLogTest, NothingIsPrintedWithoutTheEngine)
{
    g_pLTServer = nullptr;
    g_pLTClient = nullptr;
    ConsolePrint("a");
    ConsolePrintf("%d", 1);
    PrintWarning("w");
    ClientConsolePrint("c");
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
}

TEST_F(ConsoleLogTest, DebugOutputPrintsOnlyAtDebugLevelFiveOrAbove)
{
    // The variable has not been set yet, and that counts as below the threshold.
    DebugOutput("no level yet");
    // A level just under 5 catches a comparison that rounds the value first.
    m_Engine.GetServer()->SetConsoleVariable("DebugLevel", "4.9");
    DebugOutput("at 4.9");
    m_Engine.GetServer()->SetConsoleVariable("DebugLevel", "5");
    DebugOutput("at 5 with %s and %n left alone");
    // The client is still bound here, so this shows that DebugOutput depends on the server
    // pointer.
    g_pLTServer = nullptr;
    DebugOutput("unbound");
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"at 5 with %s and %n left alone"});
}

TEST(DebugLog, EmptiedOnceWhileAnInstanceLivesAndAppendedLineByLine)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kyv_debuglog_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Old content has to be there first, or the emptying could not be seen.
    std::ofstream(folder / "DebugMsg.log") << "from an earlier run\n";
    KyvSetGameFolder(folder.c_str());
    // Opens the file anew on each call, so a line is seen only if Write has already passed it on
    // to the file, while the log object is still alive.
    auto read = [&] {
        std::ifstream in(folder / "DebugMsg.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        CDebugLog first;
        EXPECT_EQ(read(), "");
        first.Write("[object]initialize %s failed!", "SoundFilter");
        CDebugLog second; // does not empty it again
        second.Write("line %d", 2);
        EXPECT_EQ(read(), "[object]initialize SoundFilter failed!\nline 2\n");
        EXPECT_EQ(CDebugLog::GetInstanceCount(), 2);
    }
    {
        // Both earlier instances ended with the block above, so the instance count is back to zero
        // and this one counts as the first.
        CDebugLog again; // a new first instance empties it
        EXPECT_EQ(read(), "");
    }
    // The game folder is a global setting. It is reset before the folder is deleted, so that later
    // tests do not use a path that is gone.
    KyvSetGameFolder(nullptr);
    fs::remove_all(folder);
}

TEST(DebugLog, AllocOrNullGivesNullForZero)
{
    // malloc(0) may return a pointer that is not null, so zero needs its own answer.
    EXPECT_EQ(AllocOrNull(0), nullptr);
    void* block = AllocOrNull(16);
    EXPECT_NE(block, nullptr);
    std::free(block);
}

// --- text utilities ------------------------------------------------------------

TEST(TextUtil, ReplaceFirstOccurrenceOnly)
{
    // There are two %d in the text, and only the first may change. The float is written with six
    // decimals, as printf does for %f.
    std::string text = "%s gets %d of %d, %f";
    ReplaceFirstText(text, "%s", "Hero");
    ReplaceFirstInt(text, "%d", -12);
    ReplaceFirstFloat(text, "%f", 1.5f);
    EXPECT_EQ(text, "Hero gets -12 of %d, 1.500000");
    // A pattern that does not occur leaves the text untouched.
    ReplaceFirstText(text, "missing", "x");
    EXPECT_EQ(text, "Hero gets -12 of %d, 1.500000");
}

TEST(TextUtil, SplitKeepsEmptyFields)
{
    const struct {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"a", {"a"}},
        {"", {""}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) {
        // The entry already in the vector shows that fields are appended. The return value is the
        // size of the whole vector, hence the one added to the field count.
        std::vector<std::string> out{"kept"};
        EXPECT_EQ(SplitString(c.text, out, ','), c.fields.size() + 1) << c.text;
        out.erase(out.begin());
        EXPECT_EQ(out, c.fields) << c.text;
    }
}

TEST(TextUtil, ParseIntListSkipsRunsAndReadsAtMost511Characters)
{
    std::vector<int32_t> out;
    // The run ",," gives no entry, while "x" is kept as 0. Five numbers are read, so the returned
    // 1 is not their count.
    EXPECT_EQ(ParseIntList("1, 2,,-3;x;7", ",; ", out), 1);
    EXPECT_EQ(out, (std::vector<int32_t>{1, 2, -3, 0, 7}));

    // The 510 separators leave room for exactly one more character within the limit of 511.
    std::string longText(510, ',');
    longText += "12345"; // only "1" is within the first 511 characters
    out.clear();
    ParseIntList(longText.c_str(), ",", out);
    EXPECT_EQ(out, std::vector<int32_t>{1});
}

TEST(TextUtil, FileBaseName)
{
    // Either slash ends the folder part, whichever comes last, and only the text after the last
    // dot is dropped.
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"Models\\Chars\\hero.ltb", "hero"},
        {"Models/Chars/hero.ltb", "hero"},
        {"Models/Chars\\hero", "hero"},
        {"hero", "hero"},
        {"hero.tar.gz", "hero.tar"},
    };
    for (const auto& c : cases) {
        // Old content must be replaced, not added to.
        std::string out = "stale";
        EXPECT_TRUE(GetFileBaseName(c.path, out));
        EXPECT_EQ(out, c.base) << c.path;
    }
}

TEST(TextUtil, NameHashesIgnoreCase)
{
    // Letters count from 1 for a, whatever their case, so "abc" is worked out with 1, 2 and 3.
    EXPECT_EQ(HashNameNoCase("abc"), 198u); // ((1) * 13 + 2) * 13 + 3
    EXPECT_EQ(HashNameNoCase("ABC"), HashNameNoCase("abc"));
    EXPECT_EQ(HashNameNoCase(""), 0u);
    EXPECT_EQ(CompareNamesNoCase("Sword", "sWORD"), 0);
    // Compared by plain character codes, "Bow" would come first, because capital B is 66 and small
    // a is 97.
    EXPECT_LT(CompareNamesNoCase("axe", "Bow"), 0);

    // The numbers in the sum are the codes of the capital letters F, I, R and E, so this hash
    // folds to upper case.
    EXPECT_EQ(HashedToken("fire").m_Hash, 2158134u); // ((70 * 31 + 73) * 31 + 82) * 31 + 69
    EXPECT_EQ(HashedToken("FIRE").m_Hash, HashedToken("fire").m_Hash);
    EXPECT_EQ(HashedToken(nullptr).m_Hash, 0u);
}

TEST(TextUtil, TokenListTakesAtMostSixtyFourTexts)
{
    const char* texts[70];
    for (const char*& text : texts)
        text = "end";
    // A null text keeps its place in the list and becomes an empty token with hash 0, so the
    // tokens after it do not move up.
    texts[1] = nullptr;
    TokenList list(70, texts);
    EXPECT_EQ(list.m_Count, 64u);
    EXPECT_EQ(list.m_Tokens[0].m_Hash, HashedToken("end").m_Hash);
    EXPECT_EQ(list.m_Tokens[1].m_Hash, 0u);
    EXPECT_STREQ(list.m_Tokens[1].m_pText, "");
}

TEST(TextUtil, KeyWordsAreEqualByHashAndTextIgnoringCase)
{
    EXPECT_EQ(ModelKeyWord("snd").m_Hash, 82249u); // (83 * 31 + 78) * 31 + 68
    // "1!" and "0@" share a hash: 49 * 31 + 33 == 48 * 31 + 64.
    ASSERT_EQ(ModelKeyWord("1!").m_Hash, ModelKeyWord("0@").m_Hash);
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"snd", "SND", true},
        {"Play_SpecialFX_Key", "play_specialfx_key", true},
        {"", nullptr, true},
        {"1!", "0@", false},
        {"snd", "snd ", false},
        {"fire", "fir", false},
        {"end", "emoteend", false},
    };
    // Equality must not depend on which side a word stands, so each pair is tried both ways,
    // including a word that is the beginning of the other.
    for (const auto& c : cases) {
        EXPECT_EQ(ModelKeyWord(c.a) == ModelKeyWord(c.b), c.equal) << c.a;
        EXPECT_EQ(ModelKeyWord(c.b) == ModelKeyWord(c.a), c.equal) << c.a;
    }
}

TEST(TextUtil, AKeyReadsTheEmptyWordBeyondItsCount)
{
    const char* texts[] = {"snd", "4"};
    const ModelKeyArgs key(2, texts);
    EXPECT_STREQ(key.Get(1).m_pText, "4");
    EXPECT_STREQ(key.Get(2).m_pText, "");
    EXPECT_EQ(key.Get(2).m_Hash, 0u);
    // The index is above the signed 32-bit range and would turn negative if it were treated as
    // signed, slipping past the check against the count.
    EXPECT_STREQ(key.Get(4000000000u).m_pText, "");
    // With a count of 0 the null array must not be touched.
    const ModelKeyArgs none(0, nullptr);
    EXPECT_TRUE(none.Get(0) == ModelKeyWord(""));
}

TEST(TextUtil, AnimationKeyTokensAreHashedAtLoad)
{
    InitAnimationKeyTokens();
    EXPECT_EQ(GetAnimationKeyToken(kAnimKeyFire).m_Hash, 2158134u);
    EXPECT_STREQ(GetAnimationKeyToken(kAnimKeyContinueEnd).m_pText, "continueend");
    // The hash ignores case, so this holds whichever case the stored token text uses.
    EXPECT_EQ(GetAnimationKeyToken(kAnimKeyPlaySpecialFx).m_Hash, HashedToken("PLAY_SPECIALFX_KEY").m_Hash);
}

// --- numeric utilities ---------------------------------------------------------

TEST(NumericUtil, PackColor565TruncatesAndPacks)
{
    // Red keeps its top five bits, green six and blue five, from the high end down. For (8, 4, 8)
    // each channel gives 1: 1 << 11, 1 << 5 and 1 add up to 0x0821.
    const struct {
        LTVector color;
        uint16_t packed;
    } cases[] = {
        {LTVector(255, 255, 255), 0xFFFF},
        {LTVector(0, 0, 0), 0x0000},
        {LTVector(8, 4, 8), 0x0821},
        {LTVector(15.9f, 7.9f, 15.9f), 0x0821}, // truncated to 15, 7, 15
        {LTVector(256, 0, 0), 0x0000},           // bit 8 falls outside the mask
        {LTVector(-8, 0, 0), 0xF800},            // -8 keeps its low bits
        {LTVector(NAN, 1e10f, -1e10f), 0x0000},  // out of range: the x86 indefinite value
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackColor565(c.color), c.packed) << c.color.x << "," << c.color.y << "," << c.color.z;
}

TEST(NumericUtil, VectorAngle)
{
    // The second vector has length 5, so the angle must not depend on the lengths.
    EXPECT_NEAR(VectorAngle(LTVector(1, 0, 0), LTVector(0, 5, 0)), float(M_PI / 2), 1e-6f);
    // The tolerance is wider because the cosine is flat near angle 0: an error of 1e-7 in it
    // already moves the angle by about 4.5e-4.
    EXPECT_NEAR(VectorAngle(LTVector(1, 1, 0), LTVector(2, 2, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(VectorAngle(LTVector(1, 0, 0), LTVector(-3, 0, 0)), float(M_PI), 1e-6f);
}

TEST(NumericUtil, CrossIsTheOperandTimesTheVector)
{
    // b x a for a.Cross(b): x-axis against y-axis gives -z.
    EXPECT_EQ(Vec3::Cross(LTVector(1, 0, 0), LTVector(0, 1, 0)), LTVector(0, 0, -1));
    EXPECT_EQ(Vec3::Cross(LTVector(0, 1, 0), LTVector(1, 0, 0)), LTVector(0, 0, 1));
    // Worked as (5, 6, 7) x (2, 3, 4): 6*4 - 7*3 = 3, 7*2 - 5*4 = -6 and 5*3 - 6*2 = 3.
    EXPECT_EQ(Vec3::Cross(LTVector(2, 3, 4), LTVector(5, 6, 7)), LTVector(3, -6, 3));
}

TEST(NumericUtil, NormalizeKeepsTheZeroVector)
{
    LTVector v(3, 0, 4);
    NormalizeVector(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    LTVector zero;
    // The zero vector has no length to divide by, and dividing anyway would fill it with NaN.
    NormalizeVector(zero);
    EXPECT_EQ(zero, LTVector(0, 0, 0));
}

// The rotation's matrix columns are the basis (right, up, forward).
TEST(NumericUtil, BuildRotationTurnsTheForwardAxis)
{
    struct Case {
        LTVector forward;
        LTVector up;
    };
    const float h = std::sqrt(0.5f);
    // Every forward vector has length 1, which the direct comparison with a matrix column needs.
    // When forward and up lie on one line their cross product is zero, so they give no right axis.
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{h, 0, -h}, {0, 1, 0}},
        {{0, 1, 0}, {0, 1, 0}},  // parallel: the hint is replaced
        {{0, -1, 0}, {0, 1, 0}}, // opposite as well
    };
    for (const Case& c : cases) {
        const LTRotation rotation = BuildRotation(c.forward, c.up);
        LTMatrix m;
        QuaternionToMatrix(rotation, m);
        EXPECT_NEAR(m.m[0][2], c.forward.x, 1e-5f) << c.forward.x << "," << c.forward.y << "," << c.forward.z;
        EXPECT_NEAR(m.m[1][2], c.forward.y, 1e-5f);
        EXPECT_NEAR(m.m[2][2], c.forward.z, 1e-5f);
        // QuaternionToMatrix ignores scale, so the matrix checks above would pass for a quaternion
        // of any length. The length needs a check of its own.
        const float length = std::sqrt(rotation.m_Quat[0] * rotation.m_Quat[0] + rotation.m_Quat[1] * rotation.m_Quat[1] +
                                       rotation.m_Quat[2] * rotation.m_Quat[2] + rotation.m_Quat[3] * rotation.m_Quat[3]);
        EXPECT_NEAR(length, 1.0f, 1e-5f);
    }
    // A quarter turn about the up axis.
    const LTRotation yaw = BuildRotation(LTVector(1, 0, 0), LTVector(0, 1, 0));
    EXPECT_NEAR(yaw.m_Quat[0], 0.0f, 1e-6f);
    // Turning z onto x is 90 degrees about y. A quaternion holds half the angle, and the sine and
    // cosine of 45 degrees are both h.
    EXPECT_NEAR(yaw.m_Quat[1], h, 1e-6f);
    EXPECT_NEAR(yaw.m_Quat[2], 0.0f, 1e-6f);
    EXPECT_NEAR(yaw.m_Quat[3], h, 1e-6f);
}

TEST(NumericUtil, MaskAndMatch)
{
    EXPECT_TRUE(MaskAllows(7, 1));   // mask 1 allows everything
    // The first argument is a bit number: 1 << 3 is 0x8, while 1 << 2 is 4 and is not in the mask.
    EXPECT_TRUE(MaskAllows(3, 0x8));
    EXPECT_FALSE(MaskAllows(2, 0x8));
    EXPECT_TRUE(MaskAllows(35, 0x8)); // bit 35 & 31 = 3
    // Bit 31 is the sign bit of the mask, so a test for a result greater than zero would fail
    // here.
    EXPECT_TRUE(MaskAllows(31, int32_t(0x80000000)));
    // The 3 is 1 | 2 and matches either value. Otherwise the two must be equal.
    EXPECT_TRUE(MatchOrBoth(1, 3));
    EXPECT_TRUE(MatchOrBoth(2, 2));
    EXPECT_FALSE(MatchOrBoth(1, 2));
}

TEST(NumericUtil, ConsoleFloatThroughTheClient)
{
    EXPECT_EQ(GetConsoleFloat("FindPathMode"), 0.0f); // no client bound
    CKyvEngine engine;
    g_pLTClient = engine.GetClient();
    // A variable that has not been set reads as 0, the same as having no client.
    EXPECT_EQ(GetConsoleFloat("FindPathMode"), 0.0f);
    engine.GetClient()->SetConsoleVariable("FindPathMode", "2");
    EXPECT_EQ(GetConsoleFloat("FindPathMode"), 2.0f);
    // The engine is local to this test, so the global must let go of it before the function ends.
    g_pLTClient = nullptr;
}
