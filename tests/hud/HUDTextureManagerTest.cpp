// The texture registry: references per name (file names without regard to
// case), inner texture names, and the byte-exact memory log.
#include "HUDTextureManager.h"

#include <gtest/gtest.h>

#include "HUDClient.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// "总内存为：" in the GBK code page.
const std::string kTotal = "\xD7\xDC\xC4\xDA\xB4\xE6\xCE\xAA\xA3\xBA";

TEST(HUDTextureManager, TheTotalIsTheGbkText)
{
    std::string gbk(16, '\0');
    const int n = WideCharToMultiByte(936, 0, u"总内存为：", 5, gbk.data(), int(gbk.size()), nullptr, nullptr);
    gbk.resize(size_t(n));
    EXPECT_EQ(gbk, kTotal);
}

TEST(HUDTextureManager, FileTexturesCountReferencesWithoutRegardToCase)
{
    CHudTestBed bed;
    bed.WriteImage("Art/Icon.png", 4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    CHUDSystem* system = GetHUDSystem();
    HTEXTURE first = system->LoadTexture("Art\\Icon.PNG");
    HTEXTURE second = system->LoadTexture("art\\icon.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "the engine shares one file's texture";
    auto entries = GetTextureManager()->GetEntries();
    ASSERT_EQ(entries.count("art\\icon.png"), 1u);
    EXPECT_EQ(entries["art\\icon.png"].references, 2);
    EXPECT_EQ(entries["art\\icon.png"].size, 64u);
    EXPECT_EQ(entries["art\\icon.png"].width, 4u);

    system->ReleaseTexture(first);
    EXPECT_EQ(GetTextureManager()->GetEntries()["art\\icon.png"].references, 1);
    system->ReleaseTexture(second);
    EXPECT_EQ(GetTextureManager()->GetEntries().count("art\\icon.png"), 0u);
    // A name that is not registered changes nothing.
    GetTextureManager()->ReleaseTexture(first);
    EXPECT_EQ(GetTextureManager()->GetEntries().count("art\\icon.png"), 0u);
}

// A bed whose engine is bound but whose styles are not loaded, so that the
// registry holds only what a test makes.
struct BareBed {
    BareBed() : bed(Options())
    {
        SetHUDEngine(bed.Engine().GetClient(), bed.Engine().GetTexInterface(), bed.Engine().GetDrawPrim());
    }
    static CHudTestBed::Options Options()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    CHudTestBed bed;
};

TEST(HUDTextureManager, MemoryLogIsByteExact)
{
    BareBed bare;
    CHudTestBed& bed = bare.bed;
    bed.WriteImage("Art/Big.png", 256, 256, std::vector<uint32_t>(256 * 256, 0xFFFFFFFF));
    CHUDSystem* system = GetHUDSystem();
    // Three inner textures: 512 x 512 of 16 bits (0.5M), 256 x 256 of 32
    // bits (0.25M), 16 x 8 of 16 bits.
    system->CreateTexture(512, 512, nullptr, 2);
    system->CreateTexture(256, 256, nullptr, 1);
    system->CreateTexture(16, 8, nullptr, 2);
    // A file texture loaded twice and released once stays listed.
    HTEXTURE big = system->LoadTexture("Art\\Big.png");
    system->LoadTexture("Art\\Big.png");
    system->ReleaseTexture(big);
    GetTextureManager()->WriteMemoryLog();
    EXPECT_EQ(bed.ReadFile("HUDTextureMemery.Log"),
              "art\\big.png  width:256   height:256   0.25M\n"
              "hud_inner_tex_0  width:512   height:512   0.5M\n"
              "hud_inner_tex_1  width:256   height:256   0.25M\n"
              "hud_inner_tex_2  width:16   height:8   0.000244141M\n" +
                  kTotal + "1.00024");
}

TEST(HUDTextureManager, AnEmptyRegistryLogsOnlyTheTotal)
{
    BareBed bare;
    CHudTestBed& bed = bare.bed;
    GetTextureManager()->WriteMemoryLog();
    EXPECT_EQ(bed.ReadFile("HUDTextureMemery.Log"), kTotal + "0");
}

TEST(HUDTextureManager, WrittenWhenTheRegistryGoes)
{
    BareBed bare;
    CHudTestBed& bed = bare.bed;
    GetHUDSystem()->CreateTexture(2, 2, nullptr, 1);
    DestroyTextureManager();
    EXPECT_EQ(bed.ReadFile("HUDTextureMemery.Log"), "hud_inner_tex_0  width:2   height:2   1.52588e-05M\n" + kTotal +
                                                         "1.52588e-05");
}

} // namespace
