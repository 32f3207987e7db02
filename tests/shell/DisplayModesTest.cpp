// The display mode list from the graphics adapters and the system settings
// profile's entries it fills.
#include "ShellTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DisplayModes.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "d3d9.h"

namespace {

using shelltest::ClientTest;

D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8)
{
    return D3DDISPLAYMODE{width, height, 60, format};
}

// The default capabilities include hardware lighting, so an adapter built without "caps" does not
// depend on the vendor table.
KyvD3DAdapter Adapter(const char* driver, DWORD vendor, DWORD device, std::vector<D3DDISPLAYMODE> modes,
                      DWORD caps = D3DDEVCAPS_HWTRANSFORMANDLIGHT)
{
    KyvD3DAdapter adapter;
    adapter.driver = driver;
    adapter.description = std::string(driver) + " card";
    adapter.vendorId = vendor;
    adapter.deviceId = device;
    adapter.modes = std::move(modes);
    adapter.devCaps = caps;
    return adapter;
}

class DisplayModesTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        // The desktop resolution that the lists below fall back on, unless a test sets another.
        KyvSetDisplayMode(1280, 1024, 32, 60);
    }
    void TearDown() override
    {
        KyvSetD3DAdapters({});
        KyvSetD3DCreateFails(false);
        KyvSetDisplayMode(1024, 768, 32, 60);
        // The profile test points this at a local object that is already gone here, so it must be
        // cleared before anything else can use it.
        g_pSystemSetting = nullptr;
        // Each list must have released its Direct3D objects, including the lists whose adapter
        // refused full screen or whose start failed.
        EXPECT_EQ(KyvGetD3DLiveObjects(), 0);
        ClientTest::TearDown();
    }
};

TEST_F(DisplayModesTest, TheVendorTable)
{
    // Two of the vendors have both refused and accepted devices, so the vendor alone does not
    // decide. The 0x1002 and the all-zero rows are refused.
    const struct {
        uint32_t vendor, device;
        bool supported;
    } cases[] = {{0x8086, 0x1132, false}, {0x8086, 0x7127, false}, {0x8086, 0x2A42, true},
                 {0x10DE, 0x110, false},  {0x10DE, 0x202, false},  {0x10DE, 0x0400, true},
                 {0x1002, 0x1132, false}, {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAdapterSupported(c.vendor, c.device), c.supported) << std::hex << c.vendor << " " << c.device;
}

TEST_F(DisplayModesTest, TheFilterAndTheDefaultResolution)
{
    // 800 by 600 passes, while 800 by 599 fails by a single row. The 1600 by 1200 mode, in a
    // 16-bit format, is left out too.
    KyvSetD3DAdapters({Adapter("drv", 0x1002, 1,
                               {Mode(640, 480), Mode(800, 600), Mode(800, 599), Mode(1024, 768),
                                Mode(1280, 1024), Mode(1600, 1200, D3DFMT_R5G6B5)})});
    CDisplayModeList list;
    EXPECT_EQ(list.GetResolutions(), (std::vector<std::string>{"800*600", "1024*768", "1280*1024"}));
    // "1024*768" stands before the desktop's resolution.
    EXPECT_EQ(list.GetDefaultIndex(), 1);
    ASSERT_EQ(list.GetAdapters().size(), 1u);
    EXPECT_EQ(list.GetAdapters()[0].description, "drv card");
    EXPECT_EQ(list.GetAdapters()[0].modes.size(), 3u);

    // A desktop the adapters do not offer is appended and chosen.
    KyvSetDisplayMode(1440, 900, 32, 60);
    // The list reads adapters and desktop when it is constructed, so the changed desktop needs a
    // new one.
    CDisplayModeList other;
    EXPECT_EQ(other.GetResolutions().back(), "1440*900");
    // The three offered modes take 0 to 2 and the appended desktop 3. It wins here even though
    // "1024*768" is in the list.
    EXPECT_EQ(other.GetDefaultIndex(), 3);
}

TEST_F(DisplayModesTest, AdaptersWithoutHardwareLightingNeedTheVendorTable)
{
    // Adapter 0's capabilities decide for every adapter.
    KyvSetD3DAdapters({Adapter("a", 0x1002, 1, {Mode(1024, 768)}, 0),
                       Adapter("b", 0x10DE, 0x400, {Mode(1280, 1024)}, 0)});
    // Neither adapter has hardware lighting, so the vendor table decides: 0x1002 drops out and
    // 0x10DE with device 0x400 stays.
    CDisplayModeList list;
    EXPECT_EQ(list.GetResolutions(), (std::vector<std::string>{"1280*1024"}));
    // Without "1024*768" the desktop's own entry, not a second one.
    EXPECT_EQ(list.GetDefaultIndex(), 0);
}

TEST_F(DisplayModesTest, AModeOfTwoAdaptersStandsOnceForOneDriver)
{
    // Adapters are merged by driver name. The two "same" adapters give one entry with two modes,
    // and "other" lists its own "1024*768" again.
    KyvSetD3DAdapters({Adapter("same", 0x1002, 1, {Mode(1024, 768), Mode(1024, 768)}),
                       Adapter("same", 0x1002, 2, {Mode(1024, 768), Mode(1280, 1024)}),
                       Adapter("other", 0x1002, 3, {Mode(1024, 768)})});
    CDisplayModeList list;
    EXPECT_EQ(list.GetResolutions(), (std::vector<std::string>{"1024*768", "1280*1024", "1024*768"}));
    ASSERT_EQ(list.GetAdapters().size(), 2u);
    EXPECT_EQ(list.GetAdapters()[0].modes.size(), 2u);

    // A full-screen check that fails drops the mode; a failed start lists
    // nothing.
    KyvD3DAdapter refused = Adapter("refused", 0x1002, 1, {Mode(1024, 768)});
    refused.fullScreenOk = false;
    KyvSetD3DAdapters({refused});
    // With the adapter's one mode dropped, only the appended desktop resolution remains.
    EXPECT_TRUE(CDisplayModeList().GetResolutions() == std::vector<std::string>{"1280*1024"});
    KyvSetD3DCreateFails(true);
    CDisplayModeList none;
    // After a failed start not even the desktop is appended, and the default index is -1 instead
    // of a position.
    EXPECT_TRUE(none.GetResolutions().empty());
    EXPECT_EQ(none.GetDefaultIndex(), -1);
}

TEST_F(DisplayModesTest, TheProfileGetsWhatItLacksTwinsFirst)
{
    KyvD3DAdapter adapter = Adapter("drv", 0x1002, 1, {Mode(1024, 768), Mode(1280, 1024)});
    // These become "2x" and "8x" in the Antialiasing list, after a "0x" entry that is there
    // without being offered.
    adapter.multiSamples = {2, 8};
    KyvSetD3DAdapters({adapter});
    const std::string path = shelltest::TestFolder("display_profile").string() + ".xml";
    UserProfile profile;
    ASSERT_EQ(profile.Create(path.c_str()), 1);
    // Must be set before the list is constructed, because the constructor fills the profile
    // through this pointer.
    g_pSystemSetting = &profile;
    CDisplayModeList list;

    // The profile is still alive here, so finding the text shows that the settings reach the disk
    // without waiting for its destructor.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // Each "Def" entry stands directly before its twin with the same value. The values fit
    // positions in the lists: ScreenDepth 2 is "32" in {"16", "24", "32"}.
    const std::string expected =
        "<Settings>\n"
        "        <Setting name=\"DefPPI\" value=\"0\" />\n"
        "        <Setting name=\"PPI\" value=\"0\" />\n"
        "        <Setting name=\"DefScreenDepth\" value=\"2\" />\n"
        "        <Setting name=\"ScreenDepth\" value=\"2\" />\n"
        "        <Setting name=\"DefAntialiasing\" value=\"0\" />\n"
        "        <Setting name=\"Antialiasing\" value=\"0\" />\n"
        "        <Setting name=\"DefWindow\" value=\"1\" />\n"
        "        <Setting name=\"Window\" value=\"1\" />\n"
        "    </Settings>";
    EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
    std::vector<std::string> items;
    ASSERT_EQ(profile.GetStringList("Antialiasing", items), 1);
    EXPECT_EQ(items, (std::vector<std::string>{"0x", "2x", "8x"}));
    items.clear();
    ASSERT_EQ(profile.GetStringList("ScreenDepth", items), 1);
    EXPECT_EQ(items, (std::vector<std::string>{"16", "24", "32"}));

    // An existing list and existing settings stay, even when the adapters
    // changed.
    profile.SetSetting("PPI", 1);
    KyvSetD3DAdapters({Adapter("drv", 0x1002, 1, {Mode(1600, 1200)})});
    CDisplayModeList changed;
    items.clear();
    ASSERT_EQ(profile.GetStringList("PPI", items), 1);
    EXPECT_EQ(items, (std::vector<std::string>{"1024*768", "1280*1024"}));
    // Starts at -1, a value the profile never held, so a GetSetting that wrote nothing would show.
    int ppi = -1;
    ASSERT_EQ(profile.GetSetting("PPI", ppi), 1);
    EXPECT_EQ(ppi, 1);
    std::remove(path.c_str());
}

} // namespace
