// The attribute-file parser: grammar, values, lookups and saving.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "AttribTestFiles.h"
#include "ButeMgr.h"

#include <sys/stat.h>

namespace {

// Exercises ButeMgr from grammar to saving: which texts parse, what the getters return, what error
// text is left and what Save writes. Parser tests pass text from memory through ParseText, and
// ErrorLine builds the expected message with the same file name, so the two must stay in step.
// File tests work in a temporary folder. A ButeMgr carries state between calls: parses add to what
// it holds, getters change the success flag and sometimes the error text, and Save reads its
// source file again, so the order of calls within a test matters.
const char* kName = "t.txt";

std::string ErrorLine(int line, const std::string& message)
{
    return "ButeMgr (" + std::string(kName) + ", " + std::to_string(line) + "):  " + message;
}

bool ParseText(ButeMgr& mgr, const std::string& text)
{
    // The length is passed along, so a zero byte inside the text reaches the parser instead of
    // ending the text here.
    return mgr.ParseBuffer(text.data(), text.size(), 0, kName);
}

// ---------------------------------------------------------------------------
// Grammar: whether a file parses, and the error line it leaves.
// ---------------------------------------------------------------------------
struct GrammarCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;
    bool ok;
    // Zero does not mean success: a key before any tag fails the parse and still leaves the error
    // text empty.
    int line;            // of the error; 0: no error text at all
    const char* message; // the message after "ButeMgr (file, line):  "
};

const char* kBad = "Bad symbol encountered.";
const char* kFormat = "A formatting error in the attribute file was encountered";
const char* kInvalid = "Invalid token encountered.";

// googletest finds this by its name and prints the case name on a failure, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const GrammarCase& c, std::ostream* os)
{
    *os << c.name;
}

class ButeGrammar : public testing::TestWithParam<GrammarCase> {};

TEST_P(ButeGrammar, ParsesOrReports)
{
    const GrammarCase& c = GetParam();
    ButeMgr mgr;
    EXPECT_EQ(ParseText(mgr, c.text), c.ok);
    // The error flag follows the parse result, not the text: a duplicate key leaves a message, yet
    // the parse succeeds and HasError stays false.
    EXPECT_EQ(mgr.HasError(), !c.ok);
    if (c.line == 0)
        EXPECT_STREQ(mgr.GetErrorString(), "");
    else
        EXPECT_EQ(mgr.GetErrorString(), ErrorLine(c.line, c.message));
}

std::string Bytes(const char* text, size_t size)
{
    // A string built from the literal alone would stop at the zero byte. The case that uses this
    // has 16 bytes: nine before the zero, the zero itself and six after it.
    return std::string(text, size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButeGrammar,
    testing::Values(
        GrammarCase{"Empty", "", true, 0, ""},
        GrammarCase{"OnlyBlanksAndComments", " \t\r\n// line\n/* block\n ** */ // end", true, 0, ""},
        GrammarCase{"KeyBeforeAnyTag", "a = 1\n", false, 0, ""},
        GrammarCase{"DuplicateTagOtherCase", "[Ab]\nx=1\n[aB]\n", false, 3, "Duplicate tag encountered - aB"},
        GrammarCase{"DuplicateKeyGoesOn", "[T]\nk = 1\nK = 2\nz = 3\n", true, 3, "duplicate symbol encountered - K"},
        GrammarCase{"DigitsWithLetterAreAName", "[T]\nk = 5f\n", false, 2, kInvalid},
        GrammarCase{"ExponentWithoutSignIsAName", "[T]\nk = 1e5\n", false, 2, kInvalid},
        GrammarCase{"DwordCastOfNegative", "[T]\nk = (DWORD)-1\n", false, 2, kFormat},
        GrammarCase{"ByteCastOfReal", "[T]\nk = (BYTE)1.5\n", false, 2, kFormat},
        GrammarCase{"FloatCastOfInteger", "[T]\nk = (FLOAT)5\n", false, 2, kFormat},
        GrammarCase{"FloatCastOfFloat", "[T]\nk = (FLOAT)5.0f\n", false, 2, kFormat},
        GrammarCase{"UnknownCast", "[T]\nk = (WORD)5\n", false, 2, kBad},
        GrammarCase{"BlankAfterTagOpen", "[ Tag]\n", false, 1, kBad},
        GrammarCase{"BlankBeforeTagClose", "[Tag ]\nk=1\n", true, 0, ""},
        GrammarCase{"TabAfterTagOpen", "[\tTag]\n", true, 0, ""},
        GrammarCase{"TagWithoutName", "[]\n", false, 1, kFormat},
        GrammarCase{"TagWithoutClose", "[T\nk=1\n", false, 2, kFormat},
        GrammarCase{"TagNamedTrue", "[True]\n", false, 1, kFormat},
        GrammarCase{"KeyNamedFalse", "[T]\nFALSE = 1\n", false, 0, ""},
        GrammarCase{"KeyWithoutAssign", "[T]\nk 1\n", false, 2, kFormat},
        GrammarCase{"AssignWithoutValue", "[T]\nk =\n[U]\n", false, 3, kInvalid},
        GrammarCase{"Semicolon", "[T]\nk = 1;\n", false, 2, kBad},
        GrammarCase{"Apostrophe", "[T]\nk = 'a'\n", false, 2, kBad},
        GrammarCase{"LeadingPoint", "[T]\nk = .5\n", false, 2, kBad},
        GrammarCase{"TrailingPoint", "[T]\nk = 5.\n", false, 2, kBad},
        GrammarCase{"ByteFF", "[T]\nk = \xff\n", false, 2, kBad},
        GrammarCase{"LoneSlash", "[T]\n/ k = 1\n", false, 2, kBad},
        GrammarCase{"UnterminatedString", "[T]\nk = \"abc\nz = 1\n", false, 2, kBad},
        GrammarCase{"UnterminatedComment", "[T]\n/* abc\n\n", false, 4, kBad},
        GrammarCase{"TabInsideParentheses", "[T]\nk = (1,\t2)\n", false, 2, kBad},
        GrammarCase{"BlanksInsideVector", "[T]\nk = < 1 , 2.5 , -3 >\n", true, 0, ""},
        GrammarCase{"VectorOfTwo", "[T]\nk = <1, 2>\n", false, 2, kBad},
        GrammarCase{"RectOfThree", "[T]\nk = (1, 2, 3)\n", false, 2, kBad},
        GrammarCase{"RangeNeedsNumbers", "[T]\nk = [1, x]\n", false, 2, kBad},
        GrammarCase{"NumberGluedToName", "[T]\nk = -5abc\n", false, 2, kBad},
        GrammarCase{"KeyStartingWithDigits", "[T]\n12ab = 1\n", true, 0, ""},
        GrammarCase{"TagStartingWithDigitIsARange", "[12ab]\n", false, 1, kBad},
        GrammarCase{"ErrorLineAfterCrLf", "[T]\r\nk = 1\r\n\r\nz = ;\r\n", false, 4, kBad},
        // A zero byte ends the chunk it stands in: the rest of that chunk is
        // never read.
        GrammarCase{"ZeroByteEndsChunk", Bytes("[T]\nk = 1\0 ;;; [", 16), true, 0, ""}),
    [](const testing::TestParamInfo<GrammarCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Values: what each token stores and what the getters make of it.
// ---------------------------------------------------------------------------
const char* kValues =
    "// every kind of value\n"
    "[Values]\n"
    "Int = 42\n"
    "Plus = +5\n"
    "Neg = -7\n"
    "Huge = 99999999999\n"
    "Dword = (DWORD)4294967295\n"
    "DwordCase = ( dword )7\n"
    "Byte = (BYTE)300\n"
    "Yes = true\n"
    "No = False\n"
    "Double = 1.5\n"
    "Exp = 1.0e5\n"
    "SignedExp = -2e3\n"
    "PlusPoint = 5.+3\n"
    "FloatSuffix = +5f\n"
    "FloatPoint = 2.5F\n"
    "FloatCast = (FLOAT)0.1\n"
    "Str = \"a\"\"b\"\n"
    "Six = \"abcdef\"\n"
    "Hello = \"Hello\"\n"
    "Hello2 = \"HELLO\"\n"
    "Rect = (1, -2, 3 , 4)\n"
    "Point = ( 5 ,6 )\n"
    "Vector = < 1 , 2.5 , -3e2 >\n"
    "Range = [-1.5, +2]\n"
    "[Other]\n"
    "Int = 1\n";

class ButeValues : public testing::Test {
protected:
    // Each test gets a freshly parsed manager. If the parse fails, the fatal assertion here keeps
    // the test body from running.
    void SetUp() override { ASSERT_TRUE(ParseText(mgr, kValues)) << mgr.GetErrorString(); }
    ButeMgr mgr;
};

TEST_F(ButeValues, IntegersAndCasts)
{
    EXPECT_EQ(mgr.GetInt("Values", "Int"), 42);
    EXPECT_EQ(mgr.GetInt("Values", "Plus"), 5);
    EXPECT_EQ(mgr.GetInt("Values", "Neg"), -7);
    // 99999999999 does not fit an int and is held at the upper limit instead of wrapping.
    EXPECT_EQ(mgr.GetInt("Values", "Huge"), INT_MAX);
    // The largest 32-bit value, which a signed int could not hold.
    EXPECT_EQ(mgr.GetDword("Values", "Dword"), 4294967295u);
    EXPECT_EQ(mgr.GetDword("Values", "DwordCase"), 7u);
    // Only the low eight bits are kept: 300 - 256 = 44.
    EXPECT_EQ(mgr.GetByte("Values", "Byte"), 44);
    EXPECT_TRUE(mgr.GetBool("Values", "Yes"));
    EXPECT_FALSE(mgr.GetBool("Values", "No"));
    EXPECT_TRUE(mgr.Success());
}

TEST_F(ButeValues, Reals)
{
    EXPECT_EQ(mgr.GetDouble("Values", "Double"), 1.5);
    EXPECT_EQ(mgr.GetDouble("Values", "Exp"), 100000.0);
    // The sign makes this a number; an unsigned "1e5" reads as a name and fails the grammar.
    EXPECT_EQ(mgr.GetDouble("Values", "SignedExp"), -2000.0);
    EXPECT_EQ(mgr.GetDouble("Values", "PlusPoint"), 5.0); // atof stops at the "+"
    // The suffix alone makes it a float; no point is needed.
    EXPECT_EQ(mgr.GetFloat("Values", "FloatSuffix"), 5.0f);
    EXPECT_EQ(mgr.GetFloat("Values", "FloatPoint"), 2.5f);
    // Exact comparison works because the expected 0.1f is rounded to float as well. Against the
    // double 0.1 it would fail.
    EXPECT_EQ(mgr.GetFloat("Values", "FloatCast"), 0.1f);
    // Integers convert to reals, not the other way round.
    EXPECT_EQ(mgr.GetFloat("Values", "Int", 0.0f), 42.0f);
    EXPECT_EQ(mgr.GetDouble("Values", "Int", 0.0), 42.0);
}

TEST_F(ButeValues, TextsAndComposites)
{
    // Inside quotes, a doubled quote stands for one quote character.
    EXPECT_STREQ(mgr.GetString("Values", "Str"), "a\"b");
    // The pool ignores letter case: the spelling stored first wins.
    EXPECT_STREQ(mgr.GetString("Values", "Hello2"), "Hello");
    char buffer[4] = "xyz";
    // The size counts the terminator, so four bytes take three characters of "abcdef".
    mgr.GetString("Values", "Six", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "abc");

    const ButeRect r = mgr.GetRect("Values", "Rect");
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    const ButePoint p = mgr.GetPoint("Values", "Point");
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    // Blanks before the commas keep every component.
    const ButeVector v = mgr.GetVector("Values", "Vector");
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, 2.5);
    // Components may carry a sign and an exponent without a point: -3e2 is -300.
    EXPECT_EQ(v.z, -300.0);
    const ButeRange g = mgr.GetRange("Values", "Range");
    EXPECT_EQ(g.min, -1.5);
    EXPECT_EQ(g.max, 2.0);
}

TEST_F(ButeValues, NamesIgnoreCase)
{
    EXPECT_EQ(mgr.GetInt("VALUES", "int"), 42);
    // Both tags have a key Int, so the answer must come from the named tag: 1 here, 42 under
    // Values.
    EXPECT_EQ(mgr.GetInt("other", "INT"), 1);
    EXPECT_TRUE(mgr.Exist("vAlUeS"));
    EXPECT_TRUE(mgr.Exist("values", "RECT"));
    EXPECT_FALSE(mgr.Exist("values", "Missing"));
    EXPECT_FALSE(mgr.Exist("Missing"));
    // A null tag is answered as not found.
    EXPECT_FALSE(mgr.Exist(nullptr));
}

TEST_F(ButeValues, WrongKindsAndMissingKeys)
{
    const std::string mismatch = "Type mismatch - [Values]:FloatSuffix";
    const std::string missing = "Symbol not found - [Values]:Nope";
    struct Case {
        const char* name;
        std::function<bool()> check; // the value the getter gave is right
        std::string error;           // the message it left
    };
    // What is reported depends on whether the caller gave a default. With one, a missing key is
    // silent and a wrong kind reports a type mismatch; without one, both report "Symbol not found"
    // and the getter returns its own fallback: INT_MIN, FLT_MIN, DBL_MIN, 0, false or an empty
    // string. The fallback of the real getters is the smallest positive normal number, not the
    // most negative one. A float is not read as a double, nor a double as a float.
    const Case cases[] = {
        {"IntOnFloat", [&] { return mgr.GetInt("Values", "FloatSuffix", 9) == 9; }, mismatch},
        {"IntOnFloatNoDefault", [&] { return mgr.GetInt("Values", "FloatSuffix") == INT_MIN; },
         "Symbol not found - [Values]:FloatSuffix"},
        {"FloatOnDouble", [&] { return mgr.GetFloat("Values", "Double", 3.0f) == 3.0f; },
         "Type mismatch - [Values]:Double"},
        {"DoubleOnFloat", [&] { return mgr.GetDouble("Values", "FloatSuffix", 3.0) == 3.0; }, mismatch},
        {"MissingInt", [&] { return mgr.GetInt("Values", "Nope") == INT_MIN; }, missing},
        {"MissingIntDefault", [&] { return mgr.GetInt("Values", "Nope", 3) == 3; }, ""},
        {"MissingFloat", [&] { return mgr.GetFloat("Values", "Nope") == FLT_MIN; }, missing},
        {"MissingDouble", [&] { return mgr.GetDouble("Values", "Nope") == DBL_MIN; }, missing},
        {"MissingDword", [&] { return mgr.GetDword("Values", "Nope") == 0u; }, missing},
        {"MissingByte", [&] { return mgr.GetByte("Values", "Nope") == 0; }, missing},
        {"MissingBool", [&] { return mgr.GetBool("Values", "Nope") == false; }, missing},
        {"MissingString", [&] { return std::strcmp(mgr.GetString("Values", "Nope"), "") == 0; }, missing},
        {"MissingStringDefault", [&] { return std::strcmp(mgr.GetString("Values", "Nope", "d"), "d") == 0; }, ""},
        {"MissingVector", [&] { return mgr.GetVector("Values", "Nope").x == 0.0; }, missing},
        {"MissingTag", [&] { return mgr.GetInt("Nope", "Int") == INT_MIN; }, "Symbol not found - [Nope]:Int"},
        {"NullTag", [&] { return mgr.GetInt(nullptr, "Int", 4) == 4; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mgr.Report("%s", ""); // a marker, so that a getter that reports nothing is seen
        // Taken after the report, since the stored text also holds the file name and line around
        // the empty message.
        const std::string marker = mgr.GetErrorString();
        EXPECT_TRUE(c.check());
        // Success is false even when a default was handed back, so a caller can tell a default
        // from a value in the file.
        EXPECT_FALSE(mgr.Success());
        // A getter's message carries the manager's current line number, not the line of the key,
        // so it is asked for here rather than written into the table.
        EXPECT_EQ(mgr.GetErrorString(), c.error.empty() ? marker : ErrorLine(mgr.GetLineNumber(), c.error));
    }
}

TEST_F(ButeValues, StringIntoBuffer)
{
    char buffer[8] = "keep";
    mgr.GetString("Values", "Nope", nullptr, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "keep"); // no default: left alone
    // Four bytes take "def" and the terminator; a default is cut just like a value from the file.
    mgr.GetString("Values", "Nope", "default", buffer, 4);
    EXPECT_STREQ(buffer, "def");
    // The overload without a default parameter empties the buffer on a miss, whereas a null
    // default above leaves it as it was.
    mgr.GetString("Values", "Nope", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
    mgr.GetString("Values", "Six", "x", buffer, 0); // size 0: nothing
    EXPECT_STREQ(buffer, "");
}

TEST(ButeMgr, LongTokensAreCut)
{
    const std::string value(6000, 'v');
    const std::string name(5000, 'n');
    ButeMgr mgr;
    ASSERT_TRUE(ParseText(mgr, "[T]\n" + name + " = \"" + value + "\"\n"));
    // Key and value are both cut to kTokenTextSize - 1 characters and the parse still succeeds.
    // The key is stored under its cut name, so the lookup has to use that name. Two long keys that
    // differ only after the cut would count as the same key.
    const std::string cutName(ButeMgr::kTokenTextSize - 1, 'n');
    EXPECT_EQ(std::string(mgr.GetString("T", cutName.c_str())), std::string(ButeMgr::kTokenTextSize - 1, 'v'));
}

TEST(ButeMgr, DuplicateKeyKeepsFirstValue)
{
    ButeMgr mgr;
    ASSERT_TRUE(ParseText(mgr, "[T]\nk = 1\nK = 2\n"));
    // The second spelling differs only in case, so it is a duplicate; the parser notes it, drops
    // the 2 and goes on.
    EXPECT_EQ(mgr.GetInt("T", "k"), 1);
}

TEST(ButeMgr, FailedParseKeepsWhatWasRead)
{
    ButeMgr mgr;
    EXPECT_FALSE(ParseText(mgr, "[A]\nk = 1\n[B]\nk = ;\n"));
    EXPECT_EQ(mgr.GetInt("A", "k"), 1);
    EXPECT_TRUE(mgr.Exist("B"));
}

TEST(ButeMgr, SecondParseAddsUntilTermClears)
{
    ButeMgr mgr;
    ASSERT_TRUE(ParseText(mgr, "[A]\nk = 1\n"));
    EXPECT_TRUE(ParseText(mgr, "[B]\nk = 2\n"));
    EXPECT_EQ(mgr.GetInt("A", "k"), 1);
    EXPECT_FALSE(ParseText(mgr, "[a]\n"));
    EXPECT_EQ(mgr.GetErrorString(), ErrorLine(1, "Duplicate tag encountered - a"));
    // Term drops the tags, after which the same name can be parsed again.
    mgr.Term();
    EXPECT_FALSE(mgr.Exist("A"));
    EXPECT_TRUE(ParseText(mgr, "[A]\nk = 3\n"));
    EXPECT_EQ(mgr.GetInt("A", "k"), 3);
}

TEST(ButeMgr, TagsInFileOrderUntilTheCallbackStops)
{
    ButeMgr mgr;
    ASSERT_TRUE(ParseText(mgr, "[Zeta]\n[alpha]\n[Mid]\n"));
    std::vector<std::string> seen;
    mgr.GetTags(
        [](const char* tag, void* user) {
            auto* list = static_cast<std::vector<std::string>*>(user);
            list->push_back(tag);
            // Returning true asks for the next tag. The second call returns false, so "Mid" is
            // never visited.
            return list->size() < 2;
        },
        &seen);
    // File order and original spelling: sorting would have put "alpha" or "Mid" ahead of "Zeta".
    EXPECT_EQ(seen, (std::vector<std::string>{"Zeta", "alpha"}));
}

// Thousands of tags, keys and texts that differ only in their last letters
// (they hash to neighbouring numbers): every one is found again in any letter
// case, and texts equal but for case are stored once.
TEST(ButeMgr, ManyNamesAreAllFound)
{
    // Makes 3000 tags of 20 keys, 60000 texts in all. The text number is t * 20 + k, so tag 7 with
    // key 3 holds "Text143", and a value found under the wrong tag or key cannot match.
    std::string text;
    for (int t = 0; t < 3000; ++t) {
        text += "[Tag" + std::to_string(t) + "]\n";
        for (int k = 0; k < 20; ++k)
            text += "Key" + std::to_string(k) + " = \"Text" + std::to_string(t * 20 + k) + "\"\n";
    }
    ButeMgr mgr;
    ASSERT_TRUE(ParseText(mgr, text)) << mgr.GetErrorString();
    // An odd step visits even and odd tags in turn, so both the upper-case and the lower-case
    // spelling are looked up.
    for (int t = 0; t < 3000; t += 7) {
        const std::string tag = (t % 2 ? "TAG" : "tag") + std::to_string(t);
        ASSERT_TRUE(mgr.Exist(tag.c_str())) << tag;
        for (int k = 0; k < 20; ++k) {
            const std::string key = "kEy" + std::to_string(k);
            EXPECT_STREQ(mgr.GetString(tag.c_str(), key.c_str()), ("Text" + std::to_string(t * 20 + k)).c_str());
        }
        // One past the last key; names near existing ones must not be found by mistake. Tag3000
        // below does the same for tags.
        EXPECT_FALSE(mgr.Exist(tag.c_str(), "Key20"));
    }
    EXPECT_FALSE(mgr.Exist("Tag3000"));

    ButeMgr pooled;
    ASSERT_TRUE(ParseText(pooled, "[A]\nx = \"Same\"\n[B]\ny = \"SAME\"\n"));
    // This compares the pointers, not the characters: both getters must return the very same
    // stored string.
    EXPECT_EQ(pooled.GetString("A", "x"), pooled.GetString("B", "y"));
}

TEST(ButeMgr, ChunkBoundariesDoNotSplitTokens)
{
    // Values that straddle every 255-byte chunk boundary.
    std::string text = "[T]\n";
    // Lines are 19, 21 or 23 bytes long depending on the digits in i, and the whole text is 4384
    // bytes. The 17 chunk boundaries therefore fall at different places in a line: in names, in
    // quoted values and in comments.
    for (int i = 0; i < 200; ++i)
        text += "Key" + std::to_string(i) + " = \"v" + std::to_string(i) + "\" // pad\n";
    ButeMgr mgr;
    ASSERT_TRUE(ParseText(mgr, text)) << mgr.GetErrorString();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(mgr.GetString("T", ("key" + std::to_string(i)).c_str()), "v" + std::to_string(i));
}

// ---------------------------------------------------------------------------
// Files and saving
// ---------------------------------------------------------------------------
class ButeFiles : public testing::Test {
protected:
    AttribTempFolder folder;
};

TEST_F(ButeFiles, ParseFileNamesTheFileInMessages)
{
    folder.Write("Bad.txt", "[T]\n\nk = ;\n");
    ButeMgr mgr;
    const std::string path = folder.Path("bad.TXT"); // letter case found on a miss
    EXPECT_FALSE(mgr.ParseFile(path.c_str(), 0));
    // The message names the path as the caller wrote it, "bad.TXT", not the spelling found on
    // disk.
    EXPECT_EQ(mgr.GetErrorString(), "ButeMgr (" + path + ", 3):  Bad symbol encountered.");
    EXPECT_FALSE(mgr.ParseFile(folder.Path("none.txt").c_str(), 0));
}

// Every value is already spelled the way Save writes it: one blank after "=", casts and TRUE in
// capitals, quotes doubled. The mixed line ends, comments and blank line are there to show that
// Save copies the text around the values unchanged.
const char* kSource =
    "// Sounds\r\n"
    "[Sound0]   // first\n"
    "Name= \"Step \"\"soft\"\"\"\n"
    "Volume= 80\n"
    "Flags= (DWORD)4096\n"
    "Level= (BYTE)7\n"
    "Loop= TRUE\n"
    "Radius= 1.5\n"
    "Pitch= 0.9f\n"
    "Scale= (FLOAT)2.25\n"
    "Box= (1, 2, 3, 4)\n"
    "At= (5, 6)\n"
    "Dir= <1, 0.5, -2>\n"
    "Span= [0.5, 10]\n"
    "\n"
    "/* trailing\n   comment */\n";

TEST_F(ButeFiles, SaveWritesTheHeldValuesBack)
{
    folder.Write("Snd.txt", kSource);
    ButeMgr mgr;
    ASSERT_TRUE(mgr.ParseFile(folder.Path("Snd.txt").c_str(), 0)) << mgr.GetErrorString();

    // Unchanged values in their canonical spelling: the copy is byte for byte.
    ASSERT_TRUE(mgr.Save(folder.Path("Copy.txt").c_str()));
    EXPECT_EQ(folder.Read("Copy.txt"), kSource);

    // The file changed on disk in one value: saving over it puts back the
    // value held, and nothing else moves.
    std::string edited = kSource;
    const size_t at = edited.find("Volume= 80");
    // Replaces the ten characters of "Volume= 80" with a longer text, so everything behind it
    // moves. Save must find the values by reading the file again, since positions kept from the
    // first parse would be wrong.
    edited.replace(at, 10, "Volume= 12345");
    folder.Write("Snd.txt", edited);
    // Without a name, Save writes over the file that was parsed.
    ASSERT_TRUE(mgr.Save());
    EXPECT_EQ(folder.Read("Snd.txt"), kSource);
}

TEST_F(ButeFiles, SaveRewritesSpellingsSoTheyReadBack)
{
    // Each line uses a spelling that Save does not write itself: no blank after "=", a plus sign,
    // a lower-case cast, blanks after a cast, a capital F or a trailing zero.
    folder.Write("S.txt",
                 "[T]\n"
                 "Plus=+5\n"
                 "Cast=(dword)  7\n"
                 "Whole=5.0\n"
                 "Big=1000000.0\n"
                 "WholeF=+5f\n"
                 "BigF=-1.0e7F\n"
                 "CastF=(FLOAT) 3.0\n"
                 "Vec=< 1 , 2.50 , 1000000.0 >\n");
    ButeMgr mgr;
    ASSERT_TRUE(mgr.ParseFile(folder.Path("S.txt").c_str(), 0));
    ASSERT_TRUE(mgr.Save());
    // A whole real keeps its point, because a bare 5 would read back as an integer; for the same
    // reason the float keeps its suffix or its cast, whichever it had. Large values take an
    // exponent, 1000000.0 becoming 1.0e+06. Vector components are written without the added ".0",
    // as integers are accepted there.
    EXPECT_EQ(folder.Read("S.txt"),
              "[T]\n"
              "Plus= 5\n"
              "Cast= (DWORD)7\n"
              "Whole= 5.0\n"
              "Big= 1.0e+06\n"
              "WholeF= 5.0f\n"
              "BigF= -1.0e+07f\n"
              "CastF= (FLOAT)3.0\n"
              "Vec= <1, 2.5, 1e+06>\n");
    // And the saved file reads back to the same kinds and values.
    ButeMgr again;
    ASSERT_TRUE(again.ParseFile(folder.Path("S.txt").c_str(), 0)) << again.GetErrorString();
    EXPECT_EQ(again.GetDouble("T", "Whole", 0.0), 5.0);
    EXPECT_EQ(again.GetInt("T", "Whole", -1), -1); // still a real, not an integer
    EXPECT_EQ(again.GetDouble("T", "Big", 0.0), 1e6);
    EXPECT_EQ(again.GetFloat("T", "WholeF", 0.0f), 5.0f);
    EXPECT_EQ(again.GetFloat("T", "BigF", 0.0f), -1e7f);
    EXPECT_EQ(again.GetFloat("T", "CastF", 0.0f), 3.0f);
}

TEST_F(ButeFiles, FailedSaveLeavesTheTargetAlone)
{
    folder.Write("A.txt", "[T]\nk = 1\nz = 2\n");
    ButeMgr mgr;
    // The manager now holds good values, so the failure below comes from the changed file on disk
    // and not from what is held.
    ASSERT_TRUE(mgr.ParseFile(folder.Path("A.txt").c_str(), 0));
    // The source no longer parses to its end.
    const std::string broken = "[T]\nk = 1\nz = ;\n";
    folder.Write("A.txt", broken);
    EXPECT_FALSE(mgr.Save());
    EXPECT_EQ(folder.Read("A.txt"), broken);
    EXPECT_EQ(folder.Entries(), 1u); // no temporary file left behind

    ButeMgr unnamed;
    // Parsing works without a name, but Save then has neither a source to read nor a target to
    // write.
    ASSERT_TRUE(unnamed.ParseBuffer("[T]\n", 4, 0, nullptr));
    EXPECT_FALSE(unnamed.Save());
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Keeps the permission bits with set-user-id, set-group-id and sticky, and drops the file
    // type. If stat fails, the zeroed struct gives 0 and the test goes on with a recorded failure.
    return st.st_mode & 07777;
}

TEST_F(ButeFiles, SaveKeepsTheTargetsPermissions)
{
    folder.Write("Kept.txt", "[T]\nk = 1\n");
    ::chmod(folder.Path("Kept.txt").c_str(), 0640);
    ButeMgr mgr;
    ASSERT_TRUE(mgr.ParseFile(folder.Path("Kept.txt").c_str(), 0));
    ASSERT_TRUE(mgr.Save());
    // A replacement file made with default permissions would have 0644 under the usual umask of
    // 022, so 0640 shows that the old mode was carried over.
    EXPECT_EQ(ModeOf(folder.Path("Kept.txt")), 0640u);

    // A new target gets what any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(mgr.Save(folder.Path("Fresh.txt").c_str()));
    // With a umask of 022 this is 0644: the new file does not take over the 0640 of its source.
    // The umask can be read only by setting it, hence the change to 0 and back above.
    EXPECT_EQ(ModeOf(folder.Path("Fresh.txt")), 0666u & ~mask);
    EXPECT_EQ(folder.Read("Fresh.txt"), "[T]\nk = 1\n");
    // Kept.txt and Fresh.txt, with no temporary file beside them.
    EXPECT_EQ(folder.Entries(), 2u);
}

TEST_F(ButeFiles, SaveOverAFolderFailsAndLeavesNothing)
{
    folder.Write("A.txt", "[T]\nk = 1\n");
    std::filesystem::create_directories(folder.Path("Sub"));
    ButeMgr mgr;
    ASSERT_TRUE(mgr.ParseFile(folder.Path("A.txt").c_str(), 0));
    // The source reads well, so the failure comes from the target: a folder cannot be replaced by
    // a file.
    EXPECT_FALSE(mgr.Save(folder.Path("Sub").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Sub")));
    EXPECT_EQ(folder.Entries(), 2u); // no temporary file left behind
    // Save does not create a missing parent folder; the entry count below would show one.
    EXPECT_FALSE(mgr.Save(folder.Path("Missing/A.txt").c_str()));
    EXPECT_EQ(folder.Entries(), 2u);
}

TEST_F(ButeFiles, SaveTakesAGamePath)
{
    folder.Write("Sub/Game.txt", "[T]\nk = 1\n");
    ButeMgr mgr;
    // A backslash separates folders and letter case is ignored, so this finds Sub/Game.txt.
    ASSERT_TRUE(mgr.ParseFile(folder.Path("sub\\GAME.txt").c_str(), 0));
    // The target does not exist yet, so only its folder can be matched with something on disk; the
    // file name is kept as given.
    ASSERT_TRUE(mgr.Save(folder.Path("SUB\\Copy.txt").c_str()));
    EXPECT_EQ(folder.Read("Sub/Copy.txt"), "[T]\nk = 1\n");
    // Only Sub is there: the save made neither a second folder "SUB" nor a file with a backslash
    // in its name.
    EXPECT_EQ(folder.Entries(), 1u);
}

} // namespace
