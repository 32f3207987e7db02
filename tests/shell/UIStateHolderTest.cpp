// The dialog position store in the system settings profile: the stored text,
// its reading, one save per load, and a profile without the display setting.
#include "ShellTestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "UIStateHolder.h"
#include "GameOptionStore.h"
#include "SystemSetting.h"
#include "UserProfile.h"

namespace {

using shelltest::ClientTest;

// One profile on disk serves as the machine's settings and as the guide store's, with its display
// setting "PPI" at 2. States are filed under that number together with the dialog's name, which is
// why Stored asks for 2.
class UIStateHolderTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_strPath = shelltest::TestFolder("uistate_profile").string() + ".xml";
        ASSERT_EQ(m_Profile.Create(m_strPath.c_str()), 1);
        m_Profile.SetSetting("PPI", 2);
        g_pSystemSetting = &m_Profile;
        g_ShowGuideStore.Bind(&m_Profile);
    }
    void TearDown() override
    {
        // Both globals let go of m_Profile here, since it is a member and is destroyed with the
        // fixture soon after.
        g_pSystemSetting = nullptr;
        g_ShowGuideStore = ShowGuideStore();
        std::remove(m_strPath.c_str());
        ClientTest::TearDown();
    }
    // Reads what is on disk, while Stored asks the profile in memory. Only this one shows that a
    // save reached the file.
    std::string FileText() const
    {
        std::ifstream file(m_strPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string Stored(const char* name)
    {
        std::string value;
        m_Profile.GetUIState(2, name, value);
        return value;
    }

    std::string m_strPath;
    UserProfile m_Profile;
};

TEST_F(UIStateHolderTest, APositionRoundTripsThroughTheFile)
{
    CHUDDialog bag(nullptr, -1, HUD_RECT(0, 0, 50, 40));
    bag.SetWindowName("DlgBag");
    auto* holder = new CUIStateHolder(&bag);
    bag.SetPositionStore(holder); // the dialog owns its store
    holder->Load("DlgBag");       // the display setting in force
    const auto place = [&bag](int32_t x, int32_t y, int32_t w, int32_t h) {
        bag.SetPos(HUD_POSITION(x, y));
        bag.SetSize(HUD_SIZE(w, h));
    };
    place(10, 20, 300, 200);
    holder->Store();
    // The value is x, y, width and height, each ended by a comma, the last one too.
    EXPECT_NE(FileText().find("<UIState PPI=\"2\" name=\"DlgBag\" value=\"10,20,300,200,\" />"), std::string::npos)
        << FileText();

    // A character's login puts every dialog back where it was.
    place(0, 0, 0, 0);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(bag.GetPos().x, 10);
    EXPECT_EQ(bag.GetPos().y, 20);
    EXPECT_EQ(bag.GetSize().width, 300);
    EXPECT_EQ(bag.GetSize().height, 200);
    EXPECT_EQ(holder->OnPlayerLogin(INLMSG_S2C_PLAYER_LOGIN + 1, nullptr), 0u);

    // Leaving the world stores every holder.
    place(-5, 20, 300, 200);
    // The holder is not passed in; the call finds it by itself. The negative x keeps its sign in
    // the stored text.
    StoreAllUIStates();
    EXPECT_EQ(Stored("DlgBag"), "-5,20,300,200,");
}

TEST_F(UIStateHolderTest, OnlyPartsACommaEndsAreStates)
{
    // A part counts only once its comma is reached, so "1,2,3" loses the 3, while ",,x," gives two
    // empty states and then x.
    const struct {
        const char* stored;
        std::vector<std::string> states;
    } cases[] = {
        {"1,2,3", {"1", "2"}},
        {"1,2,3,", {"1", "2", "3"}},
        {"", {}},
        {",,x,", {"", "", "x"}},
    };
    for (const auto& c : cases) {
        m_Profile.SetUIState(2, "DlgMap", c.stored);
        // A holder without a dialog can still load and parse. A new one for each case keeps states
        // from adding up.
        CUIStateHolder holder(nullptr);
        holder.Load("DlgMap");
        EXPECT_EQ(std::vector<std::string>(holder.GetStates().begin(), holder.GetStates().end()), c.states)
            << c.stored;
    }

    // Popping: the first state as a number, non-numbers as 0, and nothing
    // left answers false without touching the output.
    m_Profile.SetUIState(2, "DlgMap", "7,abc,");
    CUIStateHolder holder(nullptr);
    holder.Load("DlgMap");
    int32_t value = -1;
    EXPECT_TRUE(holder.PopState(value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(holder.PopState(value));
    EXPECT_EQ(value, 0);
    value = 99;
    EXPECT_FALSE(holder.PopState(value));
    EXPECT_EQ(value, 99);
}

TEST_F(UIStateHolderTest, EachLoadAllowsOneSave)
{
    CUIStateHolder holder(nullptr);
    holder.Save("DlgQuest"); // no load yet
    EXPECT_EQ(FileText().find("DlgQuest"), std::string::npos);

    holder.Load("DlgQuest");
    holder.PushState(1);
    holder.Save("DlgQuest");
    EXPECT_EQ(Stored("DlgQuest"), "1,");
    // Saving uses up the display setting that Load had noted, leaving -1. The state pushed next is
    // therefore not written, and the profile keeps "1,".
    EXPECT_EQ(holder.GetPPI(), -1);
    holder.PushState(2);
    holder.Save("DlgQuest");
    EXPECT_EQ(Stored("DlgQuest"), "1,");
}

TEST_F(UIStateHolderTest, WithoutTheDisplaySettingNothingLoadsOrSaves)
{
    m_Profile.SetUIState(2, "DlgBag", "4,5,6,7,");
    UserProfile bare;
    const std::string barePath = shelltest::TestFolder("uistate_bare").string() + ".xml";
    ASSERT_EQ(bare.Create(barePath.c_str()), 1);
    // A state waits under 2 in both profiles, so a load that guessed the display setting, or read
    // the other profile, would show up as states in the holder.
    bare.SetUIState(2, "DlgBag", "4,5,6,7,");
    g_pSystemSetting = &bare;

    CUIStateHolder holder(nullptr);
    holder.Load("DlgBag");
    EXPECT_TRUE(holder.GetStates().empty());
    holder.PushState(9);
    holder.Save("DlgBag");
    std::string value;
    bare.GetUIState(2, "DlgBag", value);
    // The 9 pushed after the empty load was not saved over the old value.
    EXPECT_EQ(value, "4,5,6,7,");

    // Without the profile at all, nothing either.
    g_pSystemSetting = nullptr;
    holder.Load("DlgBag");
    // The one state is the 9 pushed earlier: neither the refused save nor a load without a profile
    // clears the list.
    EXPECT_EQ(holder.GetStates().size(), 1u);
    std::remove(barePath.c_str());
}

} // namespace
