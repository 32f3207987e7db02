// The machine settings file: the file a first start writes, the readings
// the render start-up takes from it, and a file that cannot be read.
#include "ShellTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SystemSetting.h"
#include "UserProfile.h"
#include "d3d9.h"

namespace {

using shelltest::ClientTest;

// A game folder of the test's own, the previous one restored after.
class CGameFolder {
public:
    // The folder in force is kept in the initialiser, before the body sets the test's own one.
    // Taken any later, it would be the test's folder, and the destructor would restore the wrong
    // one.
    CGameFolder() : m_Previous(KyvGetGameFolder())
    {
        m_Root = shelltest::TestFolder("machine").string();
        // Whatever a run that ended early left behind is removed first. The test of a missing
        // settings file depends on starting without one.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root + "/game");
        KyvSetGameFolder(Game().c_str());
    }
    ~CGameFolder()
    {
        // The previous folder is set back before the files go, so the game folder does not name a
        // directory being deleted. The error code overload keeps a failed removal from throwing
        // out of the destructor, which would end the test program.
        KyvSetGameFolder(m_Previous.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    std::string Game() const { return m_Root + "/game"; }
    // Creates the parent directories and replaces any file already there. The stream is a
    // temporary, so the file is closed by the end of that statement and can be read as soon as
    // this returns. Binary mode keeps the bytes exactly as given, which matters for texts cut at a
    // chosen length.
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(Game()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::string m_Previous;
    std::string m_Root;
};

// Gives each test a game folder of its own and one made-up display adapter, so that the lists in a
// freshly written settings file are known in advance. Readings are tested either through a real
// CSystemSetting on a file or through a profile that Published fills in memory.
class SystemSettingTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_pFolder = std::make_unique<CGameFolder>();
        KyvSetDisplayMode(1280, 1024, 32, 60);
        KyvD3DAdapter adapter;
        adapter.driver = "drv";
        adapter.description = "drv card";
        adapter.vendorId = 0x1002;
        adapter.deviceId = 1;
        // The two modes become the "PPI" list items 1024*768 and 1280*1024, and the sample count 4
        // becomes the item 4x after 0x. Changing the adapter here changes the text expected of a
        // new file.
        adapter.modes = {D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8},
                         D3DDISPLAYMODE{1280, 1024, 60, D3DFMT_X8R8G8B8}};
        adapter.devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        adapter.multiSamples = {4};
        KyvSetD3DAdapters({adapter});
        m_pSaved = g_pSystemSetting;
    }
    void TearDown() override
    {
        // The global pointer is put back while m_Profile still exists, because that profile is
        // destroyed only later, with the fixture. The adapters and the display mode are
        // process-wide too and would otherwise leak into later tests.
        g_pSystemSetting = m_pSaved;
        KyvSetD3DAdapters({});
        KyvSetDisplayMode(1024, 768, 32, 60);
        m_pFolder.reset();
        ClientTest::TearDown();
    }
    // Reads in binary so that line ends are compared as written. A file that cannot be opened
    // gives an empty string, not an error.
    std::string Read(const char* relative) const
    {
        std::ifstream file(m_pFolder->Game() + "/" + relative, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A loaded profile of the settings and lists, published as the machine's.
    UserProfile& Published(std::initializer_list<std::pair<const char*, int>> settings,
                           std::initializer_list<std::pair<const char*, std::vector<std::string>>> lists)
    {
        // This destroys the profile of an earlier call, so a reference returned by that call must
        // no longer be used. Each call starts from an empty profile, and no setting carries over
        // from one case to the next.
        m_Profile = std::make_unique<UserProfile>();
        const std::string path = m_pFolder->Game() + "/machine.xml";
        EXPECT_EQ(m_Profile->Create(path.c_str()), 1);
        for (const auto& [name, value] : settings)
            m_Profile->SetSetting(name, value);
        for (const auto& [name, items] : lists)
            m_Profile->SetStringList(name, items);
        // The static readings of CSystemSetting take no profile argument and work on this global,
        // so it is set once the settings and lists are in place.
        g_pSystemSetting = m_Profile.get();
        return *m_Profile;
    }

    std::unique_ptr<CGameFolder> m_pFolder;
    std::unique_ptr<UserProfile> m_Profile;
    UserProfile* m_pSaved = nullptr;
};

TEST_F(SystemSettingTest, AMissingFileIsCreatedWithTheSectionsListsAndDefaults)
{
    {
        // The inner block ends the object's life before the file is compared: its destructor sets
        // the global profile pointer back to null. The path is given with a backslash, yet the
        // file is found under Profiles/ in the game folder.
        CSystemSetting setting("Profiles\\SystemSetting.xml");
        ASSERT_EQ(g_pSystemSetting, setting.GetProfile());
        EXPECT_TRUE(setting.GetProfile()->IsLoaded());
    }
    EXPECT_EQ(g_pSystemSetting, nullptr);
    // The numbers for resolution, depth and antialiasing are indices into the lists below, not the
    // values themselves: ScreenDepth 2 picks the third item, 32, and PPI 0 picks 1024*768. Each
    // setting is written with a "Def" twin of the same value. The whole text is compared, so the
    // order of sections and settings counts as well.
    const std::string expected = "<Profile>\n"
                                 "    <Positions />\n"
                                 "    <Sizes />\n"
                                 "    <Settings>\n"
                                 "        <Setting name=\"DefPPI\" value=\"0\" />\n"
                                 "        <Setting name=\"PPI\" value=\"0\" />\n"
                                 "        <Setting name=\"DefScreenDepth\" value=\"2\" />\n"
                                 "        <Setting name=\"ScreenDepth\" value=\"2\" />\n"
                                 "        <Setting name=\"DefAntialiasing\" value=\"0\" />\n"
                                 "        <Setting name=\"Antialiasing\" value=\"0\" />\n"
                                 "        <Setting name=\"DefWindow\" value=\"1\" />\n"
                                 "        <Setting name=\"Window\" value=\"1\" />\n"
                                 "    </Settings>\n"
                                 "    <StrSettings />\n"
                                 "    <StringLists>\n"
                                 "        <StringList name=\"PPI\">\n"
                                 "            <ListItem value=\"1024*768\" />\n"
                                 "            <ListItem value=\"1280*1024\" />\n"
                                 "        </StringList>\n"
                                 "        <StringList name=\"ScreenDepth\">\n"
                                 "            <ListItem value=\"16\" />\n"
                                 "            <ListItem value=\"24\" />\n"
                                 "            <ListItem value=\"32\" />\n"
                                 "        </StringList>\n"
                                 "        <StringList name=\"Antialiasing\">\n"
                                 "            <ListItem value=\"0x\" />\n"
                                 "            <ListItem value=\"4x\" />\n"
                                 "        </StringList>\n"
                                 "    </StringLists>\n"
                                 "    <UIStates />\n"
                                 "</Profile>\n";
    EXPECT_EQ(Read("Profiles/SystemSetting.xml"), expected);

    // Opened again, the file is read as it stands and not rewritten.
    CSystemSetting again("Profiles\\SystemSetting.xml");
    int32_t width = 0, height = 0;
    // PPI is 0, so the first item, "1024*768", is split at the star into 1024 and 768.
    ASSERT_EQ(CSystemSetting::GetResolution(width, height), 1);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(Read("Profiles/SystemSetting.xml"), expected);
}

// A file cut short (a crash in the middle of an earlier save) is started
// afresh, as a missing one is: the machine's settings and lists are there
// again, and what the player changes next is kept.
TEST_F(SystemSettingTest, AFileThatDoesNotParseIsStartedAfresh)
{
    std::string whole;
    {
        CSystemSetting first("Profiles\\SystemSetting.xml");
        // The file is complete as soon as the constructor returns, so it can be read while the
        // object still exists.
        whole = Read("Profiles/SystemSetting.xml");
    }
    // The cuts leave an empty file, one broken off in the middle, and one that lacks only its end.
    // The last 12 bytes are the closing root tag with its line end (11) and the line end before
    // it, so there every section is whole and only the root is left open.
    for (const size_t cut : {size_t(0), whole.size() / 3, whole.size() - 12}) {
        SCOPED_TRACE(cut);
        // This also overwrites the ViewRange saved in the previous round, so each round starts
        // from the cut text alone.
        m_pFolder->Write("Profiles/SystemSetting.xml", whole.substr(0, cut));
        CSystemSetting setting("Profiles\\SystemSetting.xml");
        EXPECT_TRUE(setting.GetProfile()->IsLoaded());
        // The file is already whole again here, before any call to Save, so the constructor itself
        // has written it.
        EXPECT_EQ(Read("Profiles/SystemSetting.xml"), whole);
        int32_t width = 0, height = 0;
        EXPECT_EQ(CSystemSetting::GetResolution(width, height), 1);
        EXPECT_EQ(width, 1024);
        setting.GetProfile()->SetSetting("ViewRange", 3);
        EXPECT_TRUE(setting.GetProfile()->Save());
        EXPECT_EQ(CSystemSetting::GetViewRange(1), 3);
        // ViewRange is not among the defaults, so finding it in the file shows that the save
        // reached the disk through the restarted profile.
        EXPECT_NE(Read("Profiles/SystemSetting.xml").find("<Setting name=\"ViewRange\" value=\"3\" />"),
                  std::string::npos);
    }
}

TEST_F(SystemSettingTest, TheStartUpReadings)
{
    const std::vector<std::string> resolutions{"800*600", "1024*768"};
    const std::vector<std::string> depths{"16", "24", "32"};
    const std::vector<std::string> samples{"0x", "2x", "4x"};
    struct Case {
        const char* what;
        int ppi, depth, antialiasing;
        // The "Found" fields hold the return values and the others the outputs. widthHeight is
        // compared with the width only.
        int resolutionFound, widthHeight, depthFound, depthValue, samplesFound, samplesValue;
    };
    // -1: the setting is missing; outputs start at -7.
    const Case cases[] = {
        {"first items", 0, 0, 0, 1, 800, 1, 16, 1, 0},
        {"last items", 1, 2, 2, 1, 1024, 1, 32, 1, 4},
        {"indices equal to the list lengths", 2, 3, 3, 0, -7, 1, -7, 1, -7},
        {"negative indices", -5, -1, -2, 0, -7, 1, -7, 1, -7},
    };
    // The return value alone does not prove that an output was set. With index 2 into two
    // resolutions GetResolution answers 0, but with index 3 into three depths GetScreenDepth
    // answers 1 and still leaves -7 in place; GetAntialiasing does the same. A caller must
    // therefore give the output a usable value beforehand.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Published({{"PPI", c.ppi}, {"ScreenDepth", c.depth}, {"Antialiasing", c.antialiasing}},
                  {{"PPI", resolutions}, {"ScreenDepth", depths}, {"Antialiasing", samples}});
        // -7 is no possible reading, so an output that still holds it was not written.
        int32_t width = -7, height = -7, depth = -7, count = -7;
        EXPECT_EQ(CSystemSetting::GetResolution(width, height), c.resolutionFound);
        EXPECT_EQ(width, c.widthHeight);
        EXPECT_EQ(CSystemSetting::GetScreenDepth(depth), c.depthFound);
        EXPECT_EQ(depth, c.depthValue);
        EXPECT_EQ(CSystemSetting::GetAntialiasing(count), c.samplesFound);
        EXPECT_EQ(count, c.samplesValue);
    }

    // Without the lists nothing is found, with or without the settings.
    Published({{"PPI", 0}, {"ScreenDepth", 0}}, {});
    int32_t width = -7, height = -7, depth = -7;
    EXPECT_EQ(CSystemSetting::GetResolution(width, height), 0);
    // A missing list makes the depth reading answer 0, unlike an index outside an existing list,
    // which answers 1.
    EXPECT_EQ(CSystemSetting::GetScreenDepth(depth), 0);
    Published({}, {{"PPI", resolutions}});
    EXPECT_EQ(CSystemSetting::GetResolution(width, height), 0);
}

TEST_F(SystemSettingTest, ModelTexturesWindowAndViewRange)
{
    const struct {
        int drawModel, size;
    } sizes[] = {{0, 512}, {1, 1024}, {2, 2048}, {5, 512}, {-1, 512}};
    for (const auto& s : sizes) {
        Published({{"DrawModel", s.drawModel}}, {});
        int32_t size = 0;
        EXPECT_EQ(CSystemSetting::GetModelTextureSize(size), 1);
        EXPECT_EQ(size, s.size) << s.drawModel;
    }
    Published({}, {});
    int32_t size = 3;
    // A missing DrawModel is different from one out of range: the answer is 0 and the output keeps
    // the caller's 3.
    EXPECT_EQ(CSystemSetting::GetModelTextureSize(size), 0);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(CSystemSetting::IsWindowed(), 1); // a missing "Window" reads as windowed
    // The argument is the fallback, returned when ViewRange is missing or there is no profile. A
    // stored 2 wins over it further down.
    EXPECT_EQ(CSystemSetting::GetViewRange(1), 1);
    Published({{"Window", 0}, {"ViewRange", 2}}, {});
    EXPECT_EQ(CSystemSetting::IsWindowed(), 0);
    EXPECT_EQ(CSystemSetting::GetViewRange(1), 2);

    // No profile and a profile without "Window" give opposite answers, 0 and 1, so the two cases
    // must stay apart. TearDown sets the pointer again afterwards.
    g_pSystemSetting = nullptr;
    EXPECT_EQ(CSystemSetting::IsWindowed(), 0); // no profile: full screen
    EXPECT_EQ(CSystemSetting::GetViewRange(1), 1);
}

} // namespace
