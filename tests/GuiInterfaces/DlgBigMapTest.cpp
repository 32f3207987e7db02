// The big map on its layout on the big-map screen: its controls and the
// failed loads, the fit to the screen with the world panel's buttons, the
// map switch, clicks, hovering, Escape and help, the marker filter with the
// profile's mask, and the camp score frame of the player's map.
#include "PlayerPanelTestSupport.h"

#include <cstring>
#include <regex>

#include "DlgBigMap.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMap.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"
#include "LoginProfiles.h"
#include "PVPContestDAO.h"
#include "PnlBigMapFlagSetting.h"
#include "PnlMiniMapPVPScore.h"
#include "CMapMgr.h"
#include "UserProfile.h"

namespace {

using paneltest::Fire;
using paneltest::PlayerPanelTest;

// Runs the big map window on a screen of its own, with CMapMgr holding which map is current, which
// is shown and whether the big map is up. The fixture supplies map records, two pictures, an
// account profile file and a contest score source; tests load the dialog, feed it a record and
// picture, and send clicks, keys and events. Results are read from the dialog's controls, from the
// manager and from the profile. The manager is a singleton, so its state has to be dropped after
// each test.
constexpr int32_t kBigMapTestWorldPicture = 3998;
constexpr int32_t kBigMapTestZonePicture = 3003;

class CBigMapTestContests final : public CPVPContestDAO {
public:
    std::unordered_map<uint32_t, PvpContestScoreGroup> m_Scores;
    // Null means there is no score table for the map, which is the condition that keeps the score
    // frame hidden.
    const PvpContestScoreGroup* FindStandInfo(uint32_t key) override
    {
        auto it = m_Scores.find(key);
        return it == m_Scores.end() ? nullptr : &it->second;
    }
    // Replaces the whole table for the key, so a second call with fewer camps leaves none of the
    // old ones. Scores rise by ten: three camps get 10, 20 and 30.
    void SetScores(uint32_t key, int camps)
    {
        PvpContestScoreGroup& group = m_Scores[key];
        group.nKey = key;
        group.vScores.clear();
        for (int i = 0; i < camps; ++i) {
            PvpContestScore score{};
            score.nScore = uint32_t(10 * (i + 1));
            std::snprintf(score.szName, sizeof(score.szName), "Camp %d", i + 1);
            group.vScores.push_back(score);
        }
    }
};

class DlgBigMapTest : public PlayerPanelTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        // This leaves room for WriteBootFiles below to replace the style sheet with one that has
        // the map pictures.
        options.boot = false;
        return options;
    }
    // The bed's styles and the two 400 x 300 map pictures: the world map's
    // (an item background, as map pictures are) and a zone's.
    void WriteBootFiles() override
    {
        using namespace HudFixtures;
        const std::string bg = "HUD\\Textures\\bg.png";
        // The whole sheet is replaced, not extended, so the general styles have to be listed again
        // beside the two map pictures.
        m_pBed->WriteFile("HUD/BGStyle.xml",
                          Sheet(BGStyle(10000, bg, 32, 32) + BGStyle(1002, bg, 8, 32) + BGStyle(1003, bg, 32, 8) +
                                BGStyle(1, "HUD\\Textures\\white.png", 8, 8) +
                                BGStyle(kBigMapTestWorldPicture, bg, 400, 300, true) +
                                BGStyle(kBigMapTestZonePicture, bg, 400, 300)));
    }
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        WriteLayouts({"DlgBigMap.xml", "DlgBigMap_Set.xml", "DlgBigMap_PVPInfo.xml", "DlgBigMap.lua"});
        auto* screen = new CHUDScreen(kScreenBigMap, "ScreenBigMap");
        GetWindowManager()->AddScreen(screen);
        m_pWorld = &m_Tables.AddMap(DlgBigMap::kWorldMapId, "World");
        m_pWorld->image_id = kBigMapTestWorldPicture;
        m_pMeadow = &m_Tables.AddMap(3, "Meadow");
        m_pMeadow->image_id = kBigMapTestZonePicture;
        m_pVale = &m_Tables.AddMap(5, "Vale");
        g_pPVPContestDao = &m_Contests;
        // SaveFlag writes to the account profile, so the profile needs a file in the bed's folder;
        // one test reads that file back.
        ASSERT_EQ(g_ProfileAccount.Create((m_pBed->GameFolder() + "/BigMap.xml").c_str()), 1);
    }
    void TearDown() override
    {
        // The big map is taken down while the manager still exists. Destroying the instance
        // afterwards keeps the current and shown map from reaching the next test, and the score
        // pointer is cleared because m_Contests goes with the fixture.
        CMapMgr::GetInstance()->ShowBigMap(0);
        CMapMgr::DestroyInstance();
        g_pPVPContestDao = nullptr;
        PlayerPanelTest::TearDown();
    }

    DlgBigMap* Load()
    {
        // Clearing first ties the console checks that follow to this one load.
        m_pBed->Engine().ClearConsoleLines();
        return LoadUi<DlgBigMap>("DlgBigMap.xml", GetWindowManager()->FindScreen(kScreenBigMap));
    }
    // The big map up on its screen, as the manager opens it.
    DlgBigMap* Open()
    {
        // Returns null if the load fails, before any screen or manager state changes; callers
        // assert on it.
        DlgBigMap* dialog = Load();
        if (!dialog)
            return nullptr;
        GetWindowManager()->SetActiveScreen(kScreenBigMap);
        // The manager has to count the big map as up, or the tests that expect a click or Escape
        // to close it would pass without anything happening.
        CMapMgr::GetInstance()->ShowBigMap(1);
        dialog->Show(true);
        return dialog;
    }
    // The layout file without the element of that name (and its children).
    void WriteWithout(const char* layout, const std::string& name)
    {
        std::string text = logintest::ReadSourceFile(layout);
        // The back-reference makes the closing tag match the opening one, and the lazy middle
        // stops at the first such tag. The element must therefore not contain a child with the
        // same tag, and its name must directly follow its id in the layout.
        const std::regex element("<(HUD\\w+) id=\"\\d+\" name=\"" + name + "\">[\\s\\S]*?</\\1>");
        text = std::regex_replace(text, element, "", std::regex_constants::format_first_only);
        m_pBed->WriteFile(std::string("HUD/") + layout, text);
    }
    void ShowMap(const MapData* record, int32_t picture, DlgBigMap* dialog)
    {
        // The record goes in first: SetMap receives just a picture, and the tests pass the same
        // one for different maps, so it is the manager's record that decides whether the world
        // panel appears.
        CMapMgr::GetInstance()->ShowMap(record);
        dialog->SetMap(GetHUDRes()->GetBGStyle(picture));
    }
    void PlacePlayer(uint32_t mapId, uint32_t line)
    {
        // The record is addressed in words, so WordOf turns the field's byte offset into a word
        // index.
        m_World.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), mapId);
        m_World.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine)), line);
    }
    static int32_t WorldPictureReferences()
    {
        CHUDRes* res = GetHUDRes();
        HUDBGStyle* style = res->AcquireItemBG(kBigMapTestWorldPicture);
        // Releasing returns the references still held after this method's own one is gone, so 0
        // means nobody else holds the picture; -1 means the style does not exist.
        return style ? res->ReleaseItemBG(style) : -1;
    }

    CBigMapTestContests m_Contests;
    MapData* m_pWorld = nullptr;
    MapData* m_pMeadow = nullptr;
    MapData* m_pVale = nullptr;
};

TEST_F(DlgBigMapTest, TheLayoutBuildsTheWindowWithItsMapFilterAndScoreFrame)
{
    DlgBigMap* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(g_pDlgBigMap, dialog);
    ASSERT_NE(dialog->GetMap(), nullptr);
    EXPECT_STREQ(dialog->GetMap()->GetClassName(), "CHUDMap");
    EXPECT_EQ(dialog->GetMap()->IsEdgeArrowsEnabled(), 0);
    // The coordinate tooltip is installed but shows nothing yet.
    ASSERT_NE(dialog->GetMapTips(), nullptr);
    EXPECT_EQ(dialog->GetMap()->GetTips(), dialog->GetMapTips());
    EXPECT_FALSE(dialog->GetMapTips()->IsEnabled());
    PnlBigMapFlagSetting* filter = dialog->GetFlagSetting();
    ASSERT_NE(filter, nullptr);
    for (int32_t box = 0; box < PnlBigMapFlagSetting::kBoxCount; ++box) {
        ASSERT_NE(filter->GetBox(box), nullptr) << box;
        // The boxes start checked, which matches the mask of -1 used when no choice is stored.
        EXPECT_EQ(filter->GetBox(box)->GetCheck(), 1) << box;
    }
    EXPECT_NE(filter->GetScorePanel(), nullptr);
    EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    GetWindowManager()->FindScreen(kScreenBigMap)->RemoveWindow(dialog, true);
    // Removing the window must also reset the global pointer, so that other code does not reach a
    // window that is gone.
    EXPECT_EQ(g_pDlgBigMap, nullptr);
}

TEST_F(DlgBigMapTest, AMissingControlFailsTheLoad)
{
    // A control missing in a nested panel fails each level above it: the score frame logs its own
    // member, then the filter logs the score frame, then the dialog logs the filter. The lists
    // name the members checked for each case.
    const struct {
        const char* layout;
        const char* control;
        std::vector<const char*> logged; // empty: the load fails silently
    } cases[] = {
        {"DlgBigMap.xml", "DlgBigMap_FrmBG", {}},
        {"DlgBigMap.xml", "DlgBigMap_BtnHelp", {"m_pBtnHelp"}},
        {"DlgBigMap.xml", "DlgBigMap_PicBtnHelpBG", {}},
        {"DlgBigMap.xml", "DlgBigMap_PicBtnCloseBG", {}},
        {"DlgBigMap.xml", "DlgBigMap_BtnClose", {"m_pBtnClose"}},
        {"DlgBigMap.xml", "DlgBigMap_Map", {"m_pMap"}},
        {"DlgBigMap.xml", "DlgBigMap_BtnSwitchMap", {"m_pBtnSwitchMap"}},
        {"DlgBigMap.xml", "DlgBigMap_BtnShowInstruction", {"m_pBtnShowInstruction"}},
        {"DlgBigMap.xml", "DlgBigMap_World", {"m_pPanelWorld"}},
        {"DlgBigMap.xml", "DlgBigMap_Panel_Instructer", {"m_pPanelInstructer"}},
        {"DlgBigMap_Set.xml", "DlgBigMap_ChkPVP", {"m_pPnlFlagSetting"}},
        {"DlgBigMap_PVPInfo.xml", "DlgBigMap_PVPInfo_Lbl", {"m_ui.m_pLbl", "m_pPnlPVPScore", "m_pPnlFlagSetting"}},
        {"DlgBigMap_PVPInfo.xml", "DlgBigMap_PVPInfo_PicCamp_2", {"m_ui.m_pPicCamp_2", "m_pPnlPVPScore"}},
        {"DlgBigMap_PVPInfo.xml", "DlgBigMap_PVPInfo_LblGoalCamp_3", {"m_pPnlPVPScore", "m_pPnlFlagSetting"}},
    };
    for (const auto& c : cases) {
        WriteWithout(c.layout, c.control);
        EXPECT_EQ(Load(), nullptr) << c.control;
        if (c.logged.empty()) {
            EXPECT_FALSE(ConsoleHas("Load Control Failed")) << c.control;
        }
        // The comma ends the member name, so m_ui.m_pLbl is not mistaken for a longer name that
        // begins the same way.
        for (const char* member : c.logged)
            EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + member + ",")) << c.control;
        EXPECT_EQ(g_pDlgBigMap, nullptr);
        // Puts the full layout back, so that the next case lacks its own control and nothing else.
        WriteLayouts({c.layout});
    }
    // With the layouts restored the load succeeds, which shows that the failures above came from
    // the removed controls.
    EXPECT_NE(Load(), nullptr);
}

TEST_F(DlgBigMapTest, TheWindowStretchesToTheScreenAndRemapsTheRegionButtons)
{
    DlgBigMap* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    // The layout is made for 1024 x 768, the bed's screen is 800 x 600.
    EXPECT_EQ(dialog->GetSize().width, 800);
    EXPECT_EQ(dialog->GetSize().height, 600);
    // The screen is 224 narrower and 168 lower than the layout, and the map gives up exactly that:
    // 1008 x 720 becomes 784 x 552.
    EXPECT_EQ(dialog->GetMap()->GetSize().width, 1008 - 224);
    EXPECT_EQ(dialog->GetMap()->GetSize().height, 720 - 168);
    EXPECT_EQ(dialog->FindChildByName("DlgBigMap_FrmBG")->GetSize().width, 800);
    // Controls at the right edge keep their distance from it by moving 224 to the left, while
    // their height on the screen stays the same.
    EXPECT_EQ(dialog->FindChildByName("DlgBigMap_BtnClose")->GetPos().x, 990 - 224);
    EXPECT_EQ(dialog->FindChildByName("DlgBigMap_BtnClose")->GetPos().y, 8);
    EXPECT_EQ(dialog->GetFlagSetting()->GetPos().x, 856 - 224);
    EXPECT_EQ(dialog->FindChildByName("DlgBigMap_Panel_Instructer")->GetPos().x, 856 - 224);
    EXPECT_EQ(dialog->GetWorldPanel()->GetSize().width, 784);
    EXPECT_EQ(dialog->GetWorldPanel()->GetSize().height, 552);
    // The world picture lay at (24, 0, 960, 720) in the old panel and lies
    // at (24, 0, 736, 552) now: the button's centre and size scale with it.
    CHUDWindow* region = dialog->GetWorldPanel()->FindChildByName("DlgBigMap_World_BtnMeadow");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetRect().x, 359);
    EXPECT_EQ(region->GetRect().y, 260);
    EXPECT_EQ(region->GetRect().width, 67);
    EXPECT_EQ(region->GetRect().height, 18);
    // The picture was only borrowed.
    EXPECT_EQ(dialog->GetMap()->GetMap(), nullptr);
    // The dialog needs the world picture's size for the remapping, but must give back the
    // reference it took.
    EXPECT_EQ(WorldPictureReferences(), 0);
}

TEST_F(DlgBigMapTest, TheSwitchButtonAndTheRightClickChangeTheShownMap)
{
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CMapMgr* maps = CMapMgr::GetInstance();
    // The current map is where the switch button leads back to from the world map, so it has to be
    // set before the button is used.
    maps->SetCurrentMap(*m_pMeadow, 1000003);
    ShowMap(m_pMeadow, kBigMapTestZonePicture, dialog);
    EXPECT_FALSE(dialog->GetWorldPanel()->IsVisible());
    EXPECT_EQ(dialog->GetSwitchButton()->GetCaption(), Text("IDS_DLG_BIGMAP_WORLDMAP"));
    EXPECT_NE(dialog->GetMap()->GetMap(), nullptr);

    Fire(dialog->GetSwitchButton(), 107);
    ASSERT_NE(maps->GetShownMapRecord(), nullptr);
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, DlgBigMap::kWorldMapId);
    // The button changed the manager's record; this hands record and picture to the dialog, as
    // needed before its panel and caption can be checked.
    ShowMap(m_pWorld, kBigMapTestZonePicture, dialog);
    EXPECT_TRUE(dialog->GetWorldPanel()->IsVisible());
    EXPECT_EQ(dialog->GetSwitchButton()->GetCaption(), Text("IDS_DLG_BIGMAP_CURRENTMAP"));
    Fire(dialog->GetSwitchButton(), 107);
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, 3u);

    // A right click on the map shows the world map; elsewhere it does not.
    ShowMap(m_pVale, kBigMapTestZonePicture, dialog);
    // The map control begins 40 pixels down the window, so y 20 lies above it and the click must
    // leave Vale shown.
    m_pBed->RightClick(400, 20);
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, 5u);
    m_pBed->RightClick(200, 300);
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, DlgBigMap::kWorldMapId);

    // Without record 998 neither does anything.
    m_Tables.m_Maps.erase(DlgBigMap::kWorldMapId);
    ShowMap(m_pVale, kBigMapTestZonePicture, dialog);
    m_pBed->RightClick(200, 300);
    Fire(dialog->GetSwitchButton(), 107);
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, 5u);
}

TEST_F(DlgBigMapTest, AClickWalksOnlyOnThePlayersOwnMapAndClosesTheBigMap)
{
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CMapMgr* maps = CMapMgr::GetInstance();
    maps->SetCurrentMap(*m_pMeadow, 1000003);
    // The player stands on Meadow, so neither the world map nor Vale is a map to walk on, and the
    // click must leave the big map up.
    for (const MapData* other : {static_cast<const MapData*>(m_pWorld), static_cast<const MapData*>(m_pVale)}) {
        ShowMap(other, kBigMapTestZonePicture, dialog);
        m_pBed->Click(200, 300);
        EXPECT_TRUE(maps->IsBigMapShown()) << other->nMapId;
    }
    ShowMap(m_pMeadow, kBigMapTestZonePicture, dialog);
    // The point is the same as in the loop, so the different result comes from the shown map
    // alone.
    m_pBed->Click(200, 300);
    EXPECT_FALSE(maps->IsBigMapShown());
}

TEST_F(DlgBigMapTest, HoveringShowsTheCoordinatesOfTheMapPoint)
{
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ShowMap(m_pMeadow, kBigMapTestZonePicture, dialog);
    CHUDMap* map = dialog->GetMap();
    const HUD_RECT picture = map->GetPictureRect();
    // The map control sits at (8, 40) in the window, and the picture has its own offset within the
    // control. The point is 100 right and 60 down inside the picture.
    const HUD_POSITION at(8 + picture.x + 100, 40 + picture.y + 60);
    m_pBed->MouseMove(at.x, at.y);
    // Dividing by the scale turns screen pixels into picture pixels; at a scale of 2 the point
    // (100, 60) would be (50, 30).
    const auto expected = CMapMgr::GetInstance()->GetCoordinateText(int32_t(100 / map->GetScale()),
                                                                     int32_t(60 / map->GetScale()));
    EXPECT_EQ(dialog->GetMapTips()->GetText(), expected);
    EXPECT_TRUE(dialog->GetMapTips()->IsEnabled());
    // Off the picture the tooltip goes.
    m_pBed->MouseMove(8 + picture.x - 2, at.y);
    EXPECT_FALSE(dialog->GetMapTips()->IsEnabled());
}

TEST_F(DlgBigMapTest, EscapeAndTheButtonsCloseTheBigMap)
{
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CMapMgr* maps = CMapMgr::GetInstance();
    CHUDKeyMessage escape(27, 0);
    dialog->OnKeyDown(&escape);
    EXPECT_EQ(escape.GetHandlerWindow(), dialog);
    EXPECT_FALSE(maps->IsBigMapShown());
    // Handled also when the big map is not up.
    CHUDKeyMessage again(27, 0);
    dialog->OnKeyDown(&again);
    EXPECT_EQ(again.GetHandlerWindow(), dialog);

    // Escape has just closed the big map, so it is put up again for the button to have something
    // to close.
    maps->ShowBigMap(1);
    Fire(dialog->FindChildByName("DlgBigMap_BtnClose"), 107);
    EXPECT_FALSE(maps->IsBigMapShown());

    // Help opens the layout's topic and closes the big map.
    ASSERT_NE(LoadGuideBook(), nullptr);
    maps->ShowBigMap(1);
    Fire(dialog->FindChildByName("DlgBigMap_BtnHelp"), 107);
    EXPECT_EQ(ShownHelpTopic(), 127);
    EXPECT_FALSE(maps->IsBigMapShown());
}

TEST_F(DlgBigMapTest, WithoutAHelpTopicTheHelpButtonDoesNothing)
{
    std::string layout = logintest::ReadSourceFile("DlgBigMap.xml");
    // The pattern takes the whole property line with its indent and line break, so it depends on
    // the layout's two-space indent.
    layout = std::regex_replace(layout, std::regex("  <PropDynamic name=\"HelpID\"[^>]*>\n"), "");
    m_pBed->WriteFile("HUD/DlgBigMap.xml", layout);
    ASSERT_NE(LoadGuideBook(), nullptr);
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Fire(dialog->FindChildByName("DlgBigMap_BtnHelp"), 107);
    EXPECT_EQ(ShownHelpTopic(), -1);
    // The button normally closes the big map as well; without a topic it must not do that either.
    EXPECT_TRUE(CMapMgr::GetInstance()->IsBigMapShown());
}

TEST_F(DlgBigMapTest, TheBoxesChooseTheMaskAndKindsWithoutABoxStayShown)
{
    DlgBigMap* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    PnlBigMapFlagSetting* filter = dialog->GetFlagSetting();
    using Box = PnlBigMapFlagSetting::EBox;
    // The mask starts with all bits set and each unchecked box clears its own. The function NPC
    // box clears 4, so -1 becomes -5; the mission NPC box clears 0x1F00, so -1 becomes -7937. The
    // last row clears 0x04, 0x22 and 0x50, together 118, which gives -119. Bits that belong to no
    // box stay set.
    const struct {
        std::vector<Box> unchecked;
        int32_t mask;
    } cases[] = {
        {{}, -1},
        {{Box::kBoxFunNpc}, -5},
        {{Box::kBoxMissionNpc}, -7937},
        {{Box::kBoxFunNpc, Box::kBoxMissionNpc}, -7941},
        {{Box::kBoxTeammate, Box::kBoxTransmitNpc}, int32_t(~0x22u)},
        {{Box::kBoxPvp, Box::kBoxMonster}, int32_t(~0x50u)},
        {{Box::kBoxFunNpc, Box::kBoxTeammate, Box::kBoxTransmitNpc, Box::kBoxPvp, Box::kBoxMonster}, -119},
    };
    for (const auto& c : cases) {
        // Checks the boxes again so that a case does not inherit what the previous one cleared.
        for (int32_t box = 0; box < PnlBigMapFlagSetting::kBoxCount; ++box)
            filter->GetBox(box)->SetCheck(1);
        for (Box box : c.unchecked)
            filter->GetBox(box)->SetCheck(0);
        EXPECT_EQ(filter->GetMask(), c.mask) << c.unchecked.size();
    }
}

TEST_F(DlgBigMapTest, TheStoredMaskSetsTheBoxesAndTheNextSaveUsesTheBoxes)
{
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    PnlBigMapFlagSetting* filter = dialog->GetFlagSetting();
    // Nothing stored: every kind.
    dialog->LoadFlag();
    EXPECT_EQ(filter->GetFlags(), -1);
    EXPECT_EQ(filter->GetMask(), -1);

    // 0x100 is one of the bits of the mission NPC box, so that box alone ends up checked.
    g_ProfileAccount.SetSetting(DlgBigMap::kFlagSetting, 0x100);
    dialog->LoadFlag();
    EXPECT_EQ(filter->GetFlags(), 0x100);
    for (int32_t box = 0; box < PnlBigMapFlagSetting::kBoxCount; ++box)
        EXPECT_EQ(filter->GetBox(box)->GetCheck(), box == PnlBigMapFlagSetting::kBoxMissionNpc ? 1 : 0) << box;
    dialog->SaveFlag();
    int32_t saved = 0;
    ASSERT_TRUE(g_ProfileAccount.GetSetting(DlgBigMap::kFlagSetting, saved));
    // The save builds the mask from the boxes instead of repeating the stored 0x100: with just the
    // mission box checked, the bits of the other five go and those without a box stay, which gives
    // -119.
    EXPECT_EQ(saved, -119);
    // The save reached the file.
    UserProfile reread;
    // A second profile object reads the file, so the value cannot come from the memory of the one
    // that saved it.
    ASSERT_EQ(reread.Load((m_pBed->GameFolder() + "/BigMap.xml").c_str()), 1);
    ASSERT_TRUE(reread.GetSetting(DlgBigMap::kFlagSetting, saved));
    EXPECT_EQ(saved, -119);

    // A click on a box changes what the next save stores.
    CHUDCheckBox* funNpc = filter->GetBox(PnlBigMapFlagSetting::kBoxFunNpc);
    const HUD_POSITION at = funNpc->GetScreenPos();
    m_pBed->Click(at.x + 4, at.y + 4);
    EXPECT_EQ(funNpc->GetCheck(), 1);
    dialog->SaveFlag();
    ASSERT_TRUE(g_ProfileAccount.GetSetting(DlgBigMap::kFlagSetting, saved));
    // Checking the function NPC box adds its bit 4 to the mask: -119 + 4 = -115.
    EXPECT_EQ(saved, -115);
}

TEST_F(DlgBigMapTest, TheScoreFrameKeysTheCurrentMapByLine)
{
    const struct {
        uint32_t mapId;
        uint32_t line;
        uint32_t key;
    } cases[] = {{5, 2, 2000005}, {1000, 3, 3001000}, {1001, 2, 1001}, {3001001, 2, 3001001}, {2000005, 1, 1000005}};
    for (const auto& c : cases) {
        PlacePlayer(c.mapId, c.line);
        EXPECT_EQ(PnlMiniMapPVPScore::CurrentMapKey(), c.key) << c.mapId;
    }
    // Without the object manager there is no player to place, and the key is 0. The pointer is set
    // back afterwards.
    g_pServerObjectMgr = nullptr;
    EXPECT_EQ(PnlMiniMapPVPScore::CurrentMapKey(), 0u);
    g_pServerObjectMgr = &m_World;
}

TEST_F(DlgBigMapTest, TheScoreFrameShowsOnlyWithAScoreTableAndUpdatesWhileHidden)
{
    PlacePlayer(5, 2);
    DlgBigMap* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    PnlMiniMapPVPScore* score = dialog->GetFlagSetting()->GetScorePanel();
    // No table for the map: hidden when the big map opens.
    EXPECT_FALSE(score->IsVisible());

    m_Contests.SetScores(2000005, 6);
    // Adding the table does not show the frame by itself; whether it appears is decided when the
    // big map is shown, so the dialog is closed and opened.
    dialog->Show(false);
    dialog->Show(true);
    EXPECT_TRUE(score->IsVisible());
    for (int32_t row = 0; row < PnlMiniMapPVPScore::kScoreRows; ++row) {
        EXPECT_TRUE(score->GetScoreNameLabel(row)->IsVisible()) << row;
        EXPECT_TRUE(score->GetScoreSign(row)->IsVisible()) << row;
    }
    std::u16string name;
    FormatW(name, Text("IDS_DLGSOCIAL_PVP_VAL_FMT").c_str(), std::u16string(u"Camp 1"));
    EXPECT_EQ(score->GetScoreNameLabel(0)->GetCaption(), name);
    // Row 3 is the fourth camp, whose score is 10 * (3 + 1) = 40.
    EXPECT_EQ(score->GetScoreLabel(3)->GetCaption(), u"40");

    // An update while hidden fills the rows without showing the frame.
    score->Show(false);
    m_Contests.SetScores(2000005, 2);
    // The value differs from the 20 that SetScores gives the second camp, so the label must have
    // been filled by the event.
    m_Contests.m_Scores[2000005].vScores[1].nScore = 77;
    Notify(INLMSG_GS2C_PVP_CONTEST_SCORE);
    EXPECT_FALSE(score->IsVisible());
    EXPECT_EQ(score->GetScoreLabel(1)->GetCaption(), u"77");
    EXPECT_TRUE(score->GetScoreLabel(1)->IsVisible());
    // Only two camps are left, so the third row is hidden although it was filled by the six-camp
    // table before.
    EXPECT_FALSE(score->GetScoreLabel(2)->IsVisible());

    // Another map without a table hides it at the next opening.
    PlacePlayer(3, 2);
    // The dialog is still open here, so showing it again must check the score table even without a
    // hide in between.
    dialog->Show(true);
    EXPECT_FALSE(score->IsVisible());
}

// Repeats the fixture on a screen of exactly the layout's size, where fitting the window must
// change nothing.
class DlgBigMapScreenSizeTest : public DlgBigMapTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options = DlgBigMapTest::BedOptions();
        options.width = 1024;
        options.height = 768;
        return options;
    }
};

TEST_F(DlgBigMapScreenSizeTest, AtTheLayoutsOwnSizeTheRegionButtonsStay)
{
    DlgBigMap* dialog = Load();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetSize().width, 1024);
    EXPECT_EQ(dialog->GetWorldPanel()->GetSize().width, 1008);
    CHUDWindow* region = dialog->GetWorldPanel()->FindChildByName("DlgBigMap_World_BtnMeadow");
    ASSERT_NE(region, nullptr);
    // The world panel keeps its 1008 width, so the scale is 1 and the button stays where the
    // layout puts it. These are the numbers from which the 800 x 600 test derives its smaller
    // rectangle.
    EXPECT_EQ(region->GetRect().x, 460);
    EXPECT_EQ(region->GetRect().y, 340);
    EXPECT_EQ(region->GetRect().width, 88);
    EXPECT_EQ(region->GetRect().height, 24);
}

} // namespace
