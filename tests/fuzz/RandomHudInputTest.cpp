// The toolkit's file readers over a few thousand mutated and random files,
// with a fixed seed: each of the string and id tables, the four style sheets
// and script packages. Under the address sanitizer a read past a buffer or a
// lying length shows here; the libFuzzer target (clang builds) explores the
// same entry point further.
#include "FuzzSeeds.h"
#include "HudInput.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BlockCiphers.h"

namespace {

// Well-formed files of each reader to start the mutations from.
std::string Seed(uint8_t reader)
{
    CHudTestBed& bed = fuzz::HudWorld();
    switch (reader) {
    case fuzz::kStringTable:
        return bed.ReadFile("HUD/StringTable.xml");
    case fuzz::kResIdTable:
        return "<ResIDTable><Int id=\"ID_A\" value=\"12\"/><Int id=\"ID_B\" value=\"-3\"/></ResIDTable>";
    case fuzz::kColorSheet:
    case fuzz::kBGSheet:
    case fuzz::kSplitSheet:
    case fuzz::kFontSheet:
        return bed.ReadFile(fuzz::SheetFile(reader));
    case fuzz::kPlainFile:
        return "print('hello')";
    case fuzz::kLayout:
        return fuzz::HudLayoutSeed();
    default: {
        // A package's length field and body (the signature is added).
        std::string body = "print('payload') -- sixteen+";
        body.resize(32, '\0');
        DesCryptBuffer(kScriptPackageKeyDefault, body.data(), body.size(), 0);
        return std::string("\x1C\x00\x00\x00", 4) + body;
    }
    }
}

std::string Mutate(std::string text, std::mt19937& rng)
{
    static const char* const tokens[] = {"<", ">", "/>", "\"", "=", "0x", "0X", "-99999999999", "2147483648",
                                         "id=\"10000\"", "\\", "\\n", "&#0;", "<Normal/>", "<Piece00 x=\"1\"/>",
                                         "texturefile=\"HUD\\Textures\\white.png\"", "size=\"-7\"", "\xFF\xFE",
                                         "<Children>", "</Children>", "<HUDLabel id=\"1\" name=\"x\">",
                                         "<HUDPanel id=\"-1\" name=\"p\">", "<Rect x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"};
    const int edits = 1 + int(rng() % 6);
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const size_t at = rng() % (text.size() + 1);
        switch (rng() % 5) {
        case 0: // flip a byte
            if (at < text.size())
                text[at] = char(rng());
            break;
        case 1: // cut
            text.resize(at);
            break;
        case 2: // drop a stretch
            text.erase(at, rng() % 40);
            break;
        case 3: // a token
            text.insert(at, tokens[rng() % (sizeof(tokens) / sizeof(tokens[0]))]);
            break;
        default: // a stretch of random bytes
            text.insert(at, std::string(rng() % 24, char(rng())));
            break;
        }
    }
    return text;
}

TEST(RandomHudInput, EveryReaderSurvivesHostileFiles)
{
    std::mt19937 rng(20261214);
    std::vector<uint8_t> input;
    for (uint8_t reader = 0; reader < fuzz::kHudReaderCount; ++reader) {
        const std::string seed = Seed(reader);
        for (int i = 0; i < 120; ++i) {
            std::string file;
            if (i % 8 == 7) {
                file.resize(rng() % 300);
                for (char& c : file)
                    c = char(rng());
            } else {
                file = Mutate(seed, rng);
            }
            input.assign(1, reader);
            input.insert(input.end(), file.begin(), file.end());
            ASSERT_TRUE(fuzz::FeedHudInput(input.data(), input.size())) << int(reader) << ": " << file;
        }
    }
}

TEST(RandomHudInput, PackageLengthsAroundTheFileSize)
{
    // A body of 24 bytes: lengths up to 23 pad to 24 and fit, 24 and beyond
    // promise more than the file holds, and lengths near 2^32 must not wrap.
    const std::string body(24, 'x');
    for (uint64_t claim : {0ull, 7ull, 8ull, 15ull, 16ull, 17ull, 24ull, 0x7FFFFFFFull, 0xFFFFFFF0ull, 0xFFFFFFF8ull,
                           0xFFFFFFFFull}) {
        std::vector<uint8_t> input = {fuzz::kPackage};
        for (int i = 0; i < 4; ++i)
            input.push_back(uint8_t(claim >> (8 * i)));
        input.insert(input.end(), body.begin(), body.end());
        ASSERT_TRUE(fuzz::FeedHudInput(input.data(), input.size())) << claim;
        uint32_t length = 0;
        uint8_t* data = GetHUDSystem()->ReadFileData("fuzz.lua", length);
        EXPECT_EQ(data != nullptr, claim < 24) << claim;
        if (data) {
            EXPECT_EQ(length, claim);
        }
        std::free(data);
    }
}

} // namespace
