// The game option stores: what a load takes from an account profile, the
// default store's automatic XP, what a save writes, and the show-guides
// store with the window states it forwards.
#include "ShellTestSupport.h"

#include <fstream>
#include <sstream>

#include "GameOptionStore.h"
#include "UserProfile.h"

namespace {

using shelltest::ClientTest;

// Exercises the option stores against two account profiles backed by XML files. Binding a store to
// a profile loads it at once into the store's members, Save writes the members back, and FileText
// shows what has reached the disk. The global stores depend on each other: g_GameOptionStore takes
// a missing automatic XP from g_DefGameOptionStore, so the default store is bound first.
class GameOptionStoreTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_strPath = shelltest::TestFolder("account").string() + ".xml";
        m_strDefPath = shelltest::TestFolder("defaccount").string() + ".xml";
        ASSERT_EQ(m_Account.Create(m_strPath.c_str()), 1);
        ASSERT_EQ(m_DefAccount.Create(m_strDefPath.c_str()), 1);
    }
    void TearDown() override
    {
        // The profiles are members of the fixture and die with it, while the stores are globals.
        // Assigning fresh stores drops the bound profiles and the changed values, so neither
        // reaches the next test.
        g_DefGameOptionStore = GameOptionStore();
        g_GameOptionStore = GameOptionStore();
        g_ShowGuideStore = ShowGuideStore();
        std::remove(m_strPath.c_str());
        std::remove(m_strDefPath.c_str());
        ClientTest::TearDown();
    }
    std::string FileText() const
    {
        // Binary mode keeps the line ends as they are on disk; the save test compares several
        // lines as one string.
        std::ifstream file(m_strPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string m_strPath, m_strDefPath;
    UserProfile m_Account, m_DefAccount;
};

TEST_F(GameOptionStoreTest, AProfileWithoutAutomaticXPTakesTheDefaultStoresValue)
{
    // A store left to its defaults saves 1 for this option, as the save test shows, so a 0 in the
    // other store can only have come from here.
    m_DefAccount.SetSetting("AutoActiveXP", 0);
    ASSERT_TRUE(g_DefGameOptionStore.Bind(&m_DefAccount));
    ASSERT_TRUE(g_GameOptionStore.Bind(&m_Account));
    EXPECT_EQ(g_GameOptionStore.m_nAutoActiveXP, 0);
    int value = -1;
    ASSERT_EQ(m_Account.GetSetting("AutoActiveXP", value), 1); // in memory ...
    EXPECT_EQ(value, 0);
    EXPECT_EQ(FileText().find("AutoActiveXP"), std::string::npos); // ... not yet in the file
    g_GameOptionStore.Save();
    EXPECT_NE(FileText().find("<Setting name=\"AutoActiveXP\" value=\"0\" />"), std::string::npos);

    // A profile that holds the option keeps its own.
    m_Account.SetSetting("AutoActiveXP", 1);
    // Load reads the profile bound earlier again. The result is 1 although the default store still
    // holds 0, so the default fills a gap and does not override.
    ASSERT_TRUE(g_GameOptionStore.Load());
    EXPECT_EQ(g_GameOptionStore.m_nAutoActiveXP, 1);
}

TEST_F(GameOptionStoreTest, LoadTakesThePresentKeysOnly)
{
    // Values other than the defaults, so that a key read shows.
    const struct {
        const char* key;
        int value;
        // The member pointer ties a key to the field it must fill, so one loop can check the whole
        // table.
        int32_t GameOptionStore::*field;
    } keys[] = {{"LastServerThread", 3, &GameOptionStore::m_nLastServerThread},
                {"ShowItemHUD", 0, &GameOptionStore::m_nShowItem},
                {"ShowNpcHUD", 0, &GameOptionStore::m_nShowNpc},
                {"ShowOtherPlayerHUD", 0, &GameOptionStore::m_nShowOtherPlayer},
                {"ShowSelfHUD", 0, &GameOptionStore::m_nShowSelf},
                {"ShowHpHUD", 5, &GameOptionStore::m_nShowHP},
                {"RejectTrade", 1, &GameOptionStore::m_nRejectTrade},
                {"RejectTeam", 1, &GameOptionStore::m_nRejectTeam},
                {"ShowChatBubble", 0, &GameOptionStore::m_nShowChatBubble},
                {"ShowTeamBubble", 0, &GameOptionStore::m_nShowTeamBubble},
                {"ShowHP_MP", 0, &GameOptionStore::m_nShowHPMP},
                {"LockShortcut", 1, &GameOptionStore::m_nLockShortcut},
                {"ShowPower", 0, &GameOptionStore::m_nShowPower}};
    for (const auto& k : keys)
        m_Account.SetSetting(k.key, k.value);
    GameOptionStore store;
    ASSERT_TRUE(store.Bind(&m_Account));
    for (const auto& k : keys)
        EXPECT_EQ(store.*k.field, k.value) << k.key;
    // "ShowHpHUD" 5: bars on, other players' off, NPCs' on.
    EXPECT_TRUE(store.GetHPBit(0));
    // 5 is binary 101, so bit 1 is the clear one among bits 0 to 2.
    EXPECT_FALSE(store.GetHPBit(1));
    EXPECT_TRUE(store.GetHPBit(2));
    // Without "AutoAcceptTeam" the flag stays clear and the value as it was.
    EXPECT_EQ(store.m_bAutoAcceptPresent, 0);
    EXPECT_EQ(store.m_nAutoAcceptTeam, 1);
    // 0 differs from the 1 the member held, so this load has to change both the value and the
    // presence flag.
    m_Account.SetSetting("AutoAcceptTeam", 0);
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.m_bAutoAcceptPresent, 1);
    EXPECT_EQ(store.m_nAutoAcceptTeam, 0);
}

TEST_F(GameOptionStoreTest, AnUnloadedProfileFailsTheLoadAndTheValuesStay)
{
    UserProfile unloaded;
    GameOptionStore store;
    // Set by hand, so that a field left alone can be told from one that a failed load put back to
    // its default.
    store.m_nShowHP = 3;
    EXPECT_FALSE(store.Bind(&unloaded));
    EXPECT_EQ(store.m_nShowHP, 3);
    // Covers the case of no profile at all. Load reports it by returning false; Save returns
    // nothing, so the check there is just that it copes with the null pointer.
    store.m_pProfile = nullptr;
    EXPECT_FALSE(store.Load());
    store.Save(); // nothing to write to
}

TEST_F(GameOptionStoreTest, SaveWritesTheFourteenOptionsInOrder)
{
    GameOptionStore store;
    // These values are set before Bind. The new profile has none of their keys, so the load inside
    // Bind leaves them as they are for Save to write.
    store.m_nLastServerThread = 9;
    store.SetHPBit(1, 0);
    store.m_nRejectTeam = 1;
    ASSERT_TRUE(store.Bind(&m_Account));
    store.Save();
    // Compared as one block, opening and closing tags included, so a missing, extra or reordered
    // entry fails as well as a wrong value.
    const std::string settings = "    <Settings>\n"
                                 "        <Setting name=\"AutoActiveXP\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowItemHUD\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowNpcHUD\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowOtherPlayerHUD\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowSelfHUD\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowHpHUD\" value=\"5\" />\n"
                                 "        <Setting name=\"RejectTrade\" value=\"0\" />\n"
                                 "        <Setting name=\"RejectTeam\" value=\"1\" />\n"
                                 "        <Setting name=\"AutoAcceptTeam\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowChatBubble\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowTeamBubble\" value=\"1\" />\n"
                                 "        <Setting name=\"ShowHP_MP\" value=\"1\" />\n"
                                 "        <Setting name=\"LockShortcut\" value=\"0\" />\n"
                                 "        <Setting name=\"ShowPower\" value=\"1\" />\n"
                                 "    </Settings>\n";
    // "AutoActiveXP" comes first: the load wrote it from the default store.
    EXPECT_NE(FileText().find(settings), std::string::npos) << FileText();
    // The load test reads this key, but Save leaves it out: the 9 set above must not show up in
    // the file.
    EXPECT_EQ(FileText().find("LastServerThread"), std::string::npos);
}

TEST_F(GameOptionStoreTest, TheShowGuideStoreAndTheWindowStates)
{
    ShowGuideStore& store = g_ShowGuideStore;
    std::string value;
    // Nothing is bound yet, so there is no profile to forward to and both calls answer 0.
    EXPECT_EQ(store.GetUIState(2, "DlgBag", value), 0);
    EXPECT_EQ(store.SetUIState(2, "DlgBag", "1,"), 0);
    m_Account.SetSetting("ShowGuide", 0);
    store.Bind(&m_Account);
    EXPECT_EQ(store.m_nShowGuide, 0);

    // Changed in the member only, with no save call in this test. Finding 1 in the file
    // afterwards, where the profile held 0, shows that SetUIState wrote the option too.
    store.m_nShowGuide = 1;
    EXPECT_EQ(store.SetUIState(2, "DlgBag", "4,5,"), 1);
    // The window state saves the file, with the option written beside it.
    const std::string text = FileText();
    EXPECT_NE(text.find("<Setting name=\"ShowGuide\" value=\"1\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("DlgBag"), std::string::npos) << text;
    ASSERT_EQ(store.GetUIState(2, "DlgBag", value), 1);
    EXPECT_EQ(value, "4,5,");

    // An unloaded profile keeps the value the store had.
    UserProfile unloaded;
    store.Bind(&unloaded);
    EXPECT_EQ(store.m_nShowGuide, 1);
}

} // namespace
