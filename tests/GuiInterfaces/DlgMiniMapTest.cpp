// The mini map on its layout: its controls and menu files, the zoom level
// kept in the account profile, the coordinates, the lag picture and the
// midnight notice, the line menu and the refusals of a line switch, the
// wait box, the double-experience warning, the tussle quit countdown, the
// map instance's tooltip and the instance-queue label.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CMapMgr.h"
#include "DataTemplate.h"
#include "DlgMiniMap.h"
#include "DlgServerList.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMap.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDStyles.h"
#include "HUDTips.h"
#include "MapInstanceDAO.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "KyvTime.h"
#include "TeamManage.h"
#include "UserProfile.h"
#include "LoginProfiles.h"
#include "kyvwin.h"

namespace {

using worldtest::WorldWindowTest;

// Loads DlgMiniMap on the window bed and drives it with server messages, button clicks, timed
// frames and direct calls, then reads back captions, styles, tooltips, boxes and recorded
// requests. The fixture puts its own tables, instance data and team behind the global pointers, so
// a test changes a member of these and then sends the message that makes the window look at it.
// Requests and messages pile up in the bed, which is why tests clear them just before the step
// they count. The wait box holds up its caller, so its frames and clicks are queued before the
// message that opens it.
constexpr uint32_t kMiniMapTestChar = 77;

class CMiniMapTestTables final : public CDataTemplate {
public:
    std::map<uint32_t, MapData> m_Maps;
    std::map<int32_t, WorldLevel> m_Levels;
    // Mutable because the const lookup below hands this map to MessageRecord, which fills in
    // records as ids are asked for.
    mutable std::map<uint32_t, Error> m_Errors;
    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }
    const WorldLevel* GetWorldLevel(int32_t id) const override
    {
        auto it = m_Levels.find(id);
        return it == m_Levels.end() ? nullptr : &it->second;
    }
    // Every message is a record whose colour is its id.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        return worldtest::MessageRecord(m_Errors, id);
    }
};

// A test sets m_bHas and m_Info by hand. The window gets a pointer to m_Info itself, so an edit
// made between two messages is seen at the next one.
class CMiniMapTestInstances final : public CMapInstanceDAO {
public:
    bool m_bHas = false;
    MapInstanceInfo m_Info;
    int m_nCleared = 0;
    const MapInstanceInfo* GetInstanceInfo() override { return m_bHas ? &m_Info : nullptr; }
    int ClearInstanceInfo(uint8_t) override
    {
        // Clearing both counts the call and drops the instance, so a test that wants an instance
        // again has to set m_bHas once more.
        ++m_nCleared;
        m_bHas = false;
        return 1;
    }
};

// Unknown ids give null. The pointers handed out stay valid while further members are added, since
// a std::map does not move its elements.
class CMiniMapTestTeam final : public CTeamManage {
public:
    std::map<uint32_t, TEAM_MEMBER> m_Members;
    int32_t m_nQueued = 0;
    const TEAM_MEMBER* FindMember(uint32_t id) override
    {
        auto it = m_Members.find(id);
        return it == m_Members.end() ? nullptr : &it->second;
    }
    int32_t CountInstanceQueueMembers() override { return m_nQueued; }
};

class DlgMiniMapTest : public WorldWindowTest {
protected:
    // The bed's own boot is turned off because the style sheets of WriteBootFiles have to be there
    // first.
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The lag pictures' styles and the name's two colours.
    void WriteBootFiles() override
    {
        using namespace HudFixtures;
        const std::string white = "HUD\\Textures\\white.png";
        std::string bg = BGStyle(10000, white, 8, 8) + BGStyle(1002, white, 8, 32) + BGStyle(1003, white, 32, 8);
        // 2073 to 2075 are the three lag pictures. The styles share one white texture, so the
        // tests compare style pointers and not pixels.
        for (int32_t id : {2073, 2074, 2075, 2000, 2065, 2067, 2085})
            bg += BGStyle(id, white, 8, 8);
        m_pBed->WriteFile("HUD/BGStyle.xml", Sheet(bg));
        // Here 1240 is the name's colour for areas 0 and 1, and 1241 its colour for area 5.
        m_pBed->WriteFile("HUD/ColorStyle.xml",
                          Sheet(ColorStyle(10000, 0xFFFFFFFF) + ColorStyle(10001, 0xFFFF0000) +
                                ColorStyle(10002, 0x8000FF00) + ColorStyle(1240, 0xFF00FF00) +
                                ColorStyle(1241, 0xFFFF0000)));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgMiniMap.xml", "MenuMapInst.xml", "MenuTussle.xml", "DlgMenu_FindNPC.xml",
                                   "DlgSubMenu_FindNPC.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Tables;
        g_pMapInstDao = &m_Instances;
        g_pTeamManage = &m_Team;
        // A profile created for the test holds no zoom level left by an earlier one.
        ASSERT_EQ(g_ProfileAccount.Create((m_pBed->GameFolder() + "/account.xml").c_str()), 1);
        m_Objects.m_bHasPlayer = true;
        // On line 1, map 12: the record keeps the line in the word before the
        // map id, which holds the bare map id.
        m_Objects.m_Player = logintest::MakeChar(kMiniMapTestChar, "Wren", 1, 30, 12);
        // WordOf turns the field's byte offset into the word index that SetWordAt takes.
        m_Objects.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine)), 1);
        m_pMap = LoadWorld<DlgMiniMap>("DlgMiniMap.xml");
        ASSERT_NE(m_pMap, nullptr);
        // The window has to be visible for some of the tests: a hidden map does not ask for a line
        // again from its wait box.
        m_pMap->Show(true);
        // Drops what loading and showing the window may have sent, so a test starts counting from
        // zero.
        ClearSent();
    }
    void TearDown() override
    {
        g_pMapInstDao = nullptr;
        g_pTeamManage = nullptr;
        m_Objects.m_bHasPlayer = false;
        WorldWindowTest::TearDown();
    }

    CHUDButton* Button(const char* name) { return dynamic_cast<CHUDButton*>(m_pMap->GetControl(name)); }
    CHUDLabel* Label(const char* name) { return dynamic_cast<CHUDLabel*>(m_pMap->GetControl(name)); }
    // Requests of that event id as {event, fields...} in 32-bit words
    // after the group.
    std::vector<worldtest::Request> RequestsOf(uint32_t eventId) const
    {
        std::vector<worldtest::Request> found;
        for (worldtest::Request r : Requests())
            if (r.words.size() >= 2 && r.words[1] == eventId) {
                // Taking the group off the front leaves the event id at index 0 and the first
                // field at index 1. The loop works on copies, so the recorded requests stay whole.
                r.words.erase(r.words.begin());
                found.push_back(r);
            }
        return found;
    }
    void CharWord(int index, uint32_t value) { m_Objects.m_Player.SetWordAt(index, value); }

    CMiniMapTestTables m_Tables;
    CMiniMapTestInstances m_Instances;
    CMiniMapTestTeam m_Team;
    DlgMiniMap* m_pMap = nullptr;
};

TEST_F(DlgMiniMapTest, TheControlsAndMenusAreBoundAndAMissingOneIsLogged)
{
    EXPECT_EQ(g_pDlgMiniMap, m_pMap);
    ASSERT_NE(m_pMap->GetMap(), nullptr);
    EXPECT_EQ(m_pMap->GetMap()->IsEdgeArrowsEnabled(), 1);
    EXPECT_NE(m_pMap->GetFindNpcMenu(), nullptr);
    EXPECT_NE(m_pMap->GetMapInstMenu(), nullptr);
    EXPECT_NE(m_pMap->GetTussleMenu(), nullptr);
    EXPECT_NE(m_pMap->GetLineMenu(), nullptr);
    EXPECT_FALSE(Button("DlgMiniMap_Btn_Instance")->IsVisible());
    EXPECT_FALSE(Label("DlgMiniMap_LblInstance")->IsVisible());
    EXPECT_FALSE(Button("DlgMiniMap_BtnTeam")->IsVisible());
    // One control of several kinds is left out at a time. The window must then fail to load, and
    // the log line must carry the member's name exactly as written here.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgMiniMap_MiniMap", "m_ui.m_pMap"},
        {"DlgMiniMap_Value_Y", "m_ui.m_pLblPosY"},
        {"DlgMiniMap_BtnBrach", "m_ui.m_pBtnBranch"},
        {"DlgMiniMap_LblInstance", "m_ui.m_pLblInstanceQueue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgMiniMap.xml", c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgMiniMap>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgMiniMap, Line "));
    }
    // The window's own layout is complete this time; a menu file it needs breaks off inside a tag.
    // That alone makes the load fail, and the line names the menu.
    m_pBed->WriteFile("HUD/MenuTussle.xml", "<ChildMenu");
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadWorld<DlgMiniMap>("DlgMiniMap.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pTussleMenu, File DlgMiniMap, Line "));
}

TEST_F(DlgMiniMapTest, TheZoomLevelIsClampedAndScalesTheMap)
{
    // The level runs from -2 to 2 and the scale is 1.3 to the power of the level: 1.3 * 1.3 = 1.69
    // at the top, 1 / 1.69 = 0.591716 at the bottom. A stored 7 becomes 2 and -9 becomes -2, while
    // no stored value gives -2 and not 0. The button for the direction that has run out is
    // disabled.
    const struct {
        bool stored;
        int32_t value;
        int32_t level;
        float scale;
        bool zoomIn;
        bool zoomOut;
    } cases[] = {
        {false, 0, -2, 0.591716f, true, false},
        {true, 7, 2, 1.69f, false, true},
        {true, -9, -2, 0.591716f, true, false},
        {true, 0, 0, 1.0f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The profile is made anew in each pass, so the value stored by the pass before does not
        // carry over.
        ASSERT_EQ(g_ProfileAccount.Create((m_pBed->GameFolder() + "/account.xml").c_str()), 1);
        if (c.stored)
            g_ProfileAccount.SetSetting("LastZoomLevel", c.value);
        m_pMap->SetPvpArea(1);
        m_pMap->LoadZoom();
        EXPECT_EQ(m_pMap->GetZoomLevel(), c.level);
        EXPECT_NEAR(m_pMap->GetMap()->GetScale(), c.scale, 1e-5);
        EXPECT_EQ(Button("DlgMiniMap_ZoomIn")->IsEnable(), c.zoomIn);
        EXPECT_EQ(Button("DlgMiniMap_ZoomOut")->IsEnable(), c.zoomOut);
        EXPECT_EQ(Label("DlgMiniMap_MapName")->GetColorStyle(), GetHUDRes()->GetColorStyle(1240));
    }
    // From 0: two steps in reach the top, the saved level comes back.
    Button("DlgMiniMap_ZoomIn")->Click();
    Button("DlgMiniMap_ZoomIn")->Click();
    // The third click finds the level at 2 already and must leave it there.
    Button("DlgMiniMap_ZoomIn")->Click();
    EXPECT_EQ(m_pMap->GetZoomLevel(), 2);
    EXPECT_NEAR(m_pMap->GetMap()->GetScale(), 1.69f, 1e-5);
    EXPECT_FALSE(Button("DlgMiniMap_ZoomIn")->IsEnable());
    m_pMap->SaveZoom();
    int saved = 0;
    ASSERT_TRUE(g_ProfileAccount.GetSetting("LastZoomLevel", saved));
    EXPECT_EQ(saved, 2);
    // Six steps for a distance of four: 2, 1, 0, -1, -2, then two without effect. ZoomOut is
    // called directly, so the limit has to hold in the method too and not just through the
    // disabled button.
    for (int i = 0; i < 6; ++i)
        m_pMap->ZoomOut();
    EXPECT_EQ(m_pMap->GetZoomLevel(), -2);
    EXPECT_FALSE(Button("DlgMiniMap_ZoomOut")->IsEnable());
}

TEST_F(DlgMiniMapTest, TeammatesAndTheSpouseGetEdgeArrows)
{
    m_pMap->SetMap(GetHUDRes()->GetBGStyle(10000));
    const struct {
        uint32_t kind;
        bool arrow;
    } cases[] = {{MMT_TEAMMATE, true}, {MMT_SPOUSE, true}, {MMT_SELF, false}, {0x4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        MapMarker* marker = m_pMap->AddMarker(HUD_POSITION(10, 10), c.kind);
        ASSERT_NE(marker, nullptr);
        // AddMarker sets the flag from the kind, so it can be read at once without drawing a
        // frame.
        EXPECT_EQ((marker->dwFlags & MapMarker::kFlagEdgeArrow) != 0, c.arrow);
        m_pMap->RemoveMarker(marker);
    }
}

TEST_F(DlgMiniMapTest, CoordinatesNameColourAndLagPicture)
{
    m_pMap->SetPlayerPos(7, 45);
    EXPECT_EQ(Label("DlgMiniMap_Value_X")->GetCaption(), u"007");
    EXPECT_EQ(Label("DlgMiniMap_Value_Y")->GetCaption(), u"045");
    // Three digits are a minimum width: 7 is filled up to 007, while 1234 is shown whole.
    m_pMap->SetPlayerPos(1234, -3);
    EXPECT_EQ(Label("DlgMiniMap_Value_X")->GetCaption(), u"1234");
    m_pMap->SetPvpArea(5);
    EXPECT_EQ(Label("DlgMiniMap_MapName")->GetColorStyle(), GetHUDRes()->GetColorStyle(1241));
    m_pMap->SetPvpArea(0);
    EXPECT_EQ(Label("DlgMiniMap_MapName")->GetColorStyle(), GetHUDRes()->GetColorStyle(1240));

    CHUDWindow* picture = m_pMap->GetControl("DlgMiniMap_Picture");
    // Both limits belong to the better picture: 300 still shows 2073 and 500 still shows 2074. A
    // negative lag counts as the worst, so -1 gets the same picture as 501.
    const struct {
        int32_t lag;
        int32_t style;
    } cases[] = {{300, 2073}, {301, 2074}, {500, 2074}, {501, 2075}, {-1, 2075}, {0, 2073}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lag);
        m_pMap->SetNetLag(c.lag, 1700000000);
        m_pBed->Frame();
        EXPECT_EQ(picture->GetBGStyle(), GetHUDRes()->GetBGStyle(c.style));
        std::u16string lagLine;
        FormatW(lagLine, GetHUDString("IDS_DLG_MINIMAP_NETLAG").c_str(), c.lag);
        ASSERT_NE(picture->GetTips(), nullptr);
    }
}

// The lag picture's tip is renewed every second whether anyone looks or not.
// With the pointer resting on the picture each frame draws the tip of that
// second: its lines the current lag and time, its box fitted and its lines
// centred in it, also after seconds renewed unseen, when a new lag starts
// the clock again and when the server's world level adds its lines.
TEST_F(DlgMiniMapTest, TheHoveredLagTipShowsTheCurrentSecondInABoxThatFitsIt)
{
    m_pMap->SetPos(HUD_POSITION(100, 40)); // on the test screen
    CHUDWindow* picture = m_pMap->GetControl("DlgMiniMap_Picture");
    ASSERT_NE(picture, nullptr);
    const int32_t start = 1700000000;
    m_pMap->SetNetLag(20, start);
    // Three seconds unseen: one renewal a frame while a second has passed.
    for (int i = 0; i < 3; ++i)
        m_pBed->Frame(1000);
    const HUD_POSITION at = picture->GetScreenPos();
    const HUD_SIZE size = picture->GetSize();
    m_pBed->MouseMove(at.x + size.width / 2, at.y + size.height / 2);
    // Having the level in the table changes nothing yet; its lines appear after the message that
    // names id 1.
    WorldLevel& level = m_Tables.m_Levels[1] = WorldLevel{};
    level.iLevelId = 1;
    level.iPlayerLevel = 30;
    level.iOpenLevel = 40;
    level.iPlayerNum = 100;
    // Each row is one frame of 1000 ms. Three seconds went by unseen, so the first row expects
    // start + 4 and the second start + 5. A new lag restarts the clock, hence start + 1 in the
    // third and the last row. The world level adds three lines to the lag and the time, 2 + 3 = 5,
    // and they stay when the next lag arrives.
    const struct {
        int32_t lag;     // -2: the lag as it was
        int32_t seconds; // the time line's seconds after the start
        bool worldLevel; // the server names world level 1 before the frame
        size_t lines;
    } cases[] = {{-2, 4, false, 2}, {-2, 5, false, 2}, {123456789, 1, false, 2}, {-2, 2, true, 5}, {7, 1, false, 5}};
    // Remembers the lag last sent, since a row with -2 sends none but the tip must go on showing
    // it.
    int32_t shownLag = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        if (c.lag != -2) {
            m_pMap->SetNetLag(c.lag, start);
            shownLag = c.lag;
        }
        if (c.worldLevel)
            Notify(INLMSG_NOTIFY_WORLD_LEVEL, [](IMessageWriter& w) {
                w.WriteBits(1, 32);
                w.WriteBits(0, 1);
            });
        const CHudFrame& frame = m_pBed->Frame(1000);
        auto* tip = dynamic_cast<CHUDTips*>(picture->GetTips());
        ASSERT_NE(tip, nullptr);
        std::u16string time;
        FormatDateTime(time, start + c.seconds);
        const std::u16string& text = tip->GetText();
        std::u16string lag;
        FormatW(lag, GetHUDString("IDS_DLG_MINIMAP_NETLAG").c_str(), shownLag);
        EXPECT_EQ(text.substr(0, text.find(u'\n')), lag);
        // Drawn: the same lines, each centred in the box where it was placed.
        std::vector<std::u16string> lines;
        // Splits the tip at its line feeds. The last piece has no line feed after it, so it is
        // stored before the loop ends; an empty text would give one empty line.
        for (size_t from = 0;;) {
            const size_t end = text.find(u'\n', from);
            lines.push_back(text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from));
            if (end == std::u16string::npos)
                break;
            from = end + 1;
        }
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), time), lines.end());
        // These lines are read back from the drawn frame, so a tip whose text is right but which
        // was not drawn again fails here.
        const std::vector<std::u16string> drawn = m_pBed->DecodeText(frame);
        for (const std::u16string& line : lines)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), line), drawn.end()) << std::string(line.begin(), line.end());
        const HUD_POSITION box = tip->GetPos();
        const HUD_SIZE boxSize = tip->GetSize();
        // The limits start inside out, so a frame without a glyph in the box leaves left above
        // right and is stopped by the assertion below.
        int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
        // A glyph belongs to the tip when its origin lies in the box; the rest of the window's
        // text is passed over. Advance and line height extend the area to the glyph's far edges.
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(frame))
            if (glyph.m_OriginY >= box.y && glyph.m_OriginY < box.y + boxSize.height && glyph.m_OriginX >= box.x &&
                glyph.m_OriginX < box.x + boxSize.width) {
                left = std::min(left, glyph.m_OriginX);
                right = std::max(right, glyph.m_OriginX + glyph.m_Advance);
                top = std::min(top, glyph.m_OriginY);
                bottom = std::max(bottom, glyph.m_OriginY + glyph.m_LineHeight);
            }
        ASSERT_LE(left, right);
        // The lines fill the box's inside: equal margins both ways.
        EXPECT_EQ(left - box.x, box.x + boxSize.width - right);
        // With a box at y 40 that is 60 high and lines reaching from 45 to 95, the margin is 5
        // above and 5 below.
        EXPECT_EQ(top - box.y, box.y + boxSize.height - bottom);
    }
}

// The lag tip as each second's frame shows it after what a player meets in
// between: its clock across midnight and a minute, a new lag reading from
// the server, another server chosen, the player's line, the server's world
// level and a string table loaded anew.
TEST_F(DlgMiniMapTest, EachChangeShowsInTheLagTipOfTheNextSecond)
{
    // Here the lag arrives as a server message instead of a direct SetNetLag call. The map manager
    // is one shared instance, so the test destroys it again at its end.
    CMapMgr::GetInstance()->Subscribe();
    auto* list = Load<DlgServerList>("DlgServerList.xml", kScreenLogin);
    ASSERT_NE(list, nullptr);
    // The Lv values 3 and 5 are the server levels that the tip has to name for Ash and Birch.
    ASSERT_EQ(list->ParseServerList("<ServerList>"
                                    "<ServerInfo id=\"7\" name=\"Ash\" ip=\"10.0.0.7\" port=\"9001\" Lv=\"3\"/>"
                                    "<ServerInfo id=\"8\" name=\"Birch\" ip=\"10.0.0.8\" port=\"9001\" Lv=\"5\"/>"
                                    "</ServerList>"),
              1);
    list->FillList();
    // Selects rows until the list reports the wanted name, so the test does not depend on the
    // order in which the list shows its servers.
    const auto choose = [&](const std::u16string& name) {
        CHUDListView* view = list->GetListView();
        for (int32_t row = 0; row < 2; ++row) {
            view->SetSelectedRow(view->GetItemAt(row, 0));
            ServerInfo server;
            if (list->GetSelectedServer(server) && server.name == name)
                return;
        }
        FAIL() << "no row of that server";
    };
    choose(u"Ash");
    WorldLevel& level = m_Tables.m_Levels[1] = WorldLevel{};
    level.iLevelId = 1;
    level.iPlayerLevel = 30;
    level.iOpenLevel = 40;
    level.iPlayerNum = 100;
    const auto lag = [this](int32_t ms, int64_t at) {
        Notify(INLMSG_NETLAGINFO, [&](IMessageWriter& w) {
            w.WriteBits(uint32_t(ms), 32);
            w.WriteBits(uint32_t(at), 32);
        });
    };
    // The one-bit flag tells whether the limit is reached. With 0 the tip shows the limit of 30
    // and what opens 40; with 1 it shows just the new limit of 40.
    const auto worldLevel = [this](uint32_t id, uint32_t flag) {
        Notify(INLMSG_NOTIFY_WORLD_LEVEL, [&](IMessageWriter& w) {
            w.WriteBits(id, 32);
            w.WriteBits(flag, 1);
        });
    };
    // The local midnight of a day: the tips' dates are local.
    std::tm t{};
    int64_t day = 1700000000;
    ASSERT_TRUE(win_localtime64(day, &t));
    // Takes the local time of day off the moment, whatever the time zone: for 14:30:05 that is
    // 52205 seconds.
    day -= t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
    const auto date = [](int64_t at) {
        std::tm local{};
        win_localtime64(at, &local);
        char text[16];
        std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
        return std::u16string(text, text + std::strlen(text));
    };
    const std::u16string before = date(day - 1), after = date(day);
    ASSERT_NE(before, after);
    // The same day as the new texts write it: year/month/day, unpadded.
    std::tm midnight{};
    ASSERT_TRUE(win_localtime64(day, &midnight));
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. Month and day are
    // written without leading zeros, as the replaced date format does with its plain %d.
    const std::string plain = std::to_string(midnight.tm_year + 1900) + "/" + std::to_string(midnight.tm_mon + 1) +
                              "/" + std::to_string(midnight.tm_mday);
    const std::u16string plainDate(plain.begin(), plain.end());
    // Starting two seconds before midnight makes the first frame show 23:59:59 and the second
    // 00:00:00 of the next day.
    lag(20, day - 2);

    const std::u16string limits =
        u"\nLevel limit: 30\nThe next limit opens at level 40\nwhen level 30 is reached by 100 players";
    // The steps build on each other and must stay in this order: a step runs its event, then one
    // second passes. A lag dated day + 58 therefore reads 00:00:59 in its own step and 00:01:00 in
    // the next. Changing the server, the line or the world level leaves the clock running, while a
    // lag message sets it even when the number is the same: day + 120 gives 00:02:01.
    const struct {
        const char* step;
        std::function<void()> event;
        std::u16string tip;
        int32_t lagStyle;
        std::u16string branch;
    } steps[] = {
        {"a second", [] {}, u"Lag: 20 ms\nServer level: 3\nAsh, line 1\n" + before + u" 23:59:59", 2073,
         u"Switch line (now on line 1)"},
        {"midnight", [] {}, u"Lag: 20 ms\nServer level: 3\nAsh, line 1\n" + after + u" 00:00:00", 2073,
         u"Switch line (now on line 1)"},
        {"a new lag", [&] { lag(600, day + 58); }, u"Lag: 600 ms\nServer level: 3\nAsh, line 1\n" + after + u" 00:00:59",
         2075, u"Switch line (now on line 1)"},
        {"a minute", [] {}, u"Lag: 600 ms\nServer level: 3\nAsh, line 1\n" + after + u" 00:01:00", 2075,
         u"Switch line (now on line 1)"},
        {"another server", [&] { choose(u"Birch"); },
         u"Lag: 600 ms\nServer level: 5\nBirch, line 1\n" + after + u" 00:01:01", 2075, u"Switch line (now on line 1)"},
        {"another line", [&] { CharWord(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine)), 2); },
         u"Lag: 600 ms\nServer level: 5\nBirch, line 2\n" + after + u" 00:01:02", 2075, u"Switch line (now on line 2)"},
        {"a world level", [&] { worldLevel(1, 0); },
         u"Lag: 600 ms\nServer level: 5\nBirch, line 2\n" + after + u" 00:01:03" + limits, 2075,
         u"Switch line (now on line 2)"},
        {"its limit reached", [&] { worldLevel(1, 1); },
         u"Lag: 600 ms\nServer level: 5\nBirch, line 2\n" + after + u" 00:01:04\nLevel limit: 40", 2075,
         u"Switch line (now on line 2)"},
        {"a lag the same as before", [&] { lag(600, day + 120); },
         u"Lag: 600 ms\nServer level: 5\nBirch, line 2\n" + after + u" 00:02:01\nLevel limit: 40", 2075,
         u"Switch line (now on line 2)"},
        {"no server", [&] { list->GetListView()->SetSelectedRow(nullptr); },
         u"Lag: 600 ms\n" + after + u" 00:02:02\nLevel limit: 40", 2075, u"Switch line (now on line 2)"},
        {"new texts", [&] {
             ResetHUDStringTables();
             m_pBed->WriteFile("HUD/LagStrings.xml",
                               "<StringTable><String id=\"IDS_DLG_MINIMAP_NETLAG\" data=\"Ping %d\"/>"
                               "<String id=\"IDS_DATE_YMDHMS_FMT\" data=\"%d/%d/%d %d.%02d.%02d\"/>"
                               "<String id=\"IDS_DLGMINMAP_SERVER_LV_LIMIT\" data=\"Cap %d\"/>"
                               "<String id=\"IDS_DLG_MINIMAP_BRANCH_TIP\" data=\"Line %d\"/></StringTable>");
             ASSERT_EQ(LoadStringTable("HUD\\LagStrings.xml"), 1);
             ASSERT_EQ(LoadStringTable("HUD\\LoginStrings.xml"), 1);
         },
         u"Ping 600\n" + plainDate + u" 0.02.03\nCap 40", 2075, u"Line 2"},
    };
    CHUDWindow* picture = m_pMap->GetControl("DlgMiniMap_Picture");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.event();
        m_pBed->Frame(1000);
        const auto* tip = dynamic_cast<const CHUDTips*>(picture->GetTips());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->GetText(), step.tip);
        EXPECT_EQ(picture->GetBGStyle(), GetHUDRes()->GetBGStyle(step.lagStyle));
        // The line button's tip is checked at every step too, since it must follow the player's
        // line in the same second as the lag tip.
        const auto* branch = dynamic_cast<const CHUDTips*>(Button("DlgMiniMap_BtnBrach")->GetTips());
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(branch->GetText(), step.branch);
    }
    CMapMgr::DestroyInstance();
}

TEST_F(DlgMiniMapTest, TheMapsRoundBackgroundDrawsIntoTheMapTargetForTheWindowsOwnFrame)
{
    auto* background = dynamic_cast<CHUDPicture*>(m_pMap->GetControl("DlgMiniMap_Pic_Background"));
    ASSERT_NE(background, nullptr);
    m_pMap->SetPos(HUD_POSITION(100, 40)); // the layout's place is off the test screen's right edge
    const HUD_POSITION at = background->GetScreenPos();
    const CHudFrame& frame = m_pBed->Frame();
    // Looks for a quad whose opposite corners lie exactly 180 pixels apart from the picture's
    // place. Finding one, and in target 70, shows that the background is not also drawn straight
    // to the screen.
    int intoTarget = 0;
    for (const CRecordedDraw& draw : frame.m_Draws)
        for (const LT_POLYGT4& quad : draw.m_Quads)
            if (quad.verts[0].x == float(at.x) && quad.verts[0].y == float(at.y) &&
                quad.verts[2].x == float(at.x + 180) && quad.verts[2].y == float(at.y + 180)) {
                EXPECT_EQ(draw.m_RenderTarget, 70);
                ++intoTarget;
            }
    EXPECT_EQ(intoTarget, 1);
    // Only for the window's own drawing: the picture is back on the screen.
    EXPECT_EQ(background->GetRenderTarget(), -1);
}

TEST_F(DlgMiniMapTest, TheMidnightNoticeGoesBothWaysOnce)
{
    // Local midnight of a day, then its chosen second.
    std::tm t{};
    int64_t day = 1700000000;
    ASSERT_TRUE(win_localtime64(day, &t));
    day -= t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
    // The second is picked by the window within 15 to 30, so the test asks for it instead of
    // fixing a number.
    const int32_t second = DlgMiniMap::GetMidnightSecond();
    ASSERT_GE(second, 15);
    ASSERT_LE(second, 30);
    // With second 20 the notice is due at 00:00:20 and neither at 00:00:21 nor at 00:01:20: both
    // the minute and the second have to match.
    const struct {
        int64_t at;
        size_t sent;
    } cases[] = {{day + second, 1}, {day + second + 1, 0}, {day + 60 + second, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at - day);
        // The server clock counts milliseconds and the lag message seconds; both are set to the
        // same moment.
        m_SystemInfo.m_ServerMs = uint64_t(c.at) * 1000;
        m_pMap->SetNetLag(20, int32_t(c.at));
        // Cleared after the lag is set, so just the frames are counted. Fifty frames of 16 ms make
        // 800 ms, too short for a second refresh.
        ClearSent();
        // Less than a second of frames: one refresh.
        for (int i = 0; i < 50; ++i)
            m_pBed->Frame(16);
        EXPECT_EQ(Sent(EMessageRoute::ToServer, 6).size() > 0 ? RequestsOf(INLMSG_NTFY_TIME_ZERO).size() : 0u,
                  c.sent);
        size_t notices = 0;
        // The other direction: messages of group 7 are those the client gets, while the requests
        // above went to the server.
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            if (m.GetGroup() == 7 && m.GetEventId() == uint32_t(INLMSG_NTFY_TIME_ZERO))
                ++notices;
        EXPECT_EQ(notices, c.sent);
    }
}

TEST_F(DlgMiniMapTest, TheLineMenuDisablesTheCurrentAndClosedLines)
{
    m_Login.m_Lines = {{1, 1}, {2, 0}, {3, 3}, {4, 2}};
    Notify(INLMSG_S2C_PLAYER_LOGIN, [](IMessageWriter&) {});
    CHUDMenu* menu = m_pMap->GetLineMenu();
    ASSERT_EQ(menu->GetItemCount(), 4);
    const bool enabled[] = {false, false, true, true};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CHUDMenuItem* item = menu->FindItem(i);
        ASSERT_NE(item, nullptr);
        // Items are numbered from 0 and carry the line id, which starts at 1, as their data.
        EXPECT_EQ(item->GetData(), uint32_t(i + 1));
        EXPECT_EQ(menu->IsItemEnabled(item), enabled[i]);
    }
    // The line button's tooltip names the same current line.
    m_pMap->SetNetLag(20, 1700000000);
    m_pBed->Frame();
    const auto* tip = dynamic_cast<const CHUDTips*>(Button("DlgMiniMap_BtnBrach")->GetTips());
    ASSERT_NE(tip, nullptr);
    std::u16string lineOne, lineZero;
    FormatW(lineOne, GetHUDString("IDS_DLG_MINIMAP_BRANCH_TIP").c_str(), 1);
    FormatW(lineZero, GetHUDString("IDS_DLG_MINIMAP_BRANCH_TIP").c_str(), 0);
    ASSERT_NE(lineOne, lineZero);
    EXPECT_EQ(tip->GetText(), lineOne);
    // The line button asks the server for the list, which pops the menu.
    Button("DlgMiniMap_BtnBrach")->Click();
    ASSERT_EQ(RequestsOf(INLMSG_SERVER_LINE_UPDATE_REQUEST).size(), 1u);
    EXPECT_EQ(RequestsOf(INLMSG_SERVER_LINE_UPDATE_REQUEST)[0].words,
              (std::vector<uint32_t>{INLMSG_SERVER_LINE_UPDATE_REQUEST, kMiniMapTestChar}));
    m_Login.m_Lines.push_back({5, 1});
    Notify(INLMSG_SERVER_LINE_LIST_UPDATE, [](IMessageWriter&) {});
    // Five items, not nine: the update fills the menu anew instead of adding to the four of the
    // login.
    EXPECT_EQ(menu->GetItemCount(), 5);
    EXPECT_TRUE(GetWindowManager()->GetActiveScreen()->IsPopup(menu));
}

TEST_F(DlgMiniMapTest, ALineSwitchIsRefusedWithOneMessageOrSent)
{
    m_Login.m_Lines = {{1, 1}, {2, 1}, {3, 3}, {4, 0}};
    Notify(INLMSG_S2C_PLAYER_LOGIN, [](IMessageWriter&) {});
    TEAM_MEMBER same;
    same.nCharId = 21;
    same.nLocation = 1000012;
    TEAM_MEMBER away = same;
    away.nCharId = 22;
    away.nLocation = 2000012;
    away.byOffline = 1;
    m_Team.m_Members[21] = same;
    m_Team.m_Members[22] = away;
    const struct {
        const char* what;
        int32_t item;
        bool instance;
        int32_t member;
        std::vector<uint32_t> messages;
        bool sent;
    } cases[] = {
        {"in an instance", 1, true, -1, {18405}, false},
        {"member on this line", 1, false, 21, {17802}, false},
        {"member offline", 1, false, 22, {17801}, false},
        {"closed line", 3, false, -1, {17804}, false},
        {"full line", 2, false, -1, {17800}, false},
        {"an open line", 1, false, -1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Instances.m_bHas = c.instance;
        m_Instances.m_Info.nSecondsLeft = 100;
        m_pMap->SetTargetMember(c.member);
        m_pMap->OnLineMenuItem(c.item);
        auto boxes = OpenKyvBoxes(kScreenWorld);
        // The question comes up in every case, even where the switch will be refused; the checks
        // run after OK is pressed.
        ASSERT_EQ(boxes.size(), 1u);
        ClearSent();
        boxes[0]->PressButton(kKyvBoxOK);
        EXPECT_EQ(SystemMessageIds(), c.messages);
        // The followed member is forgotten after OK, whether the switch was sent or refused, so it
        // cannot affect the next choice.
        EXPECT_EQ(m_pMap->GetTargetMemberId(), -1);
        const auto requests = RequestsOf(INLMSG_SERVER_LINE_SWITCH_REQUEST);
        ASSERT_EQ(requests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            // Mode 0 in 8 bits, then the line and the character.
            ASSERT_EQ(requests[0].words.size(), 3u);
            EXPECT_EQ(requests[0].words[1] & 0xFF, 0u);
            EXPECT_EQ(requests[0].words[1] >> 8, uint32_t(c.item + 1) & 0xFFFFFF);
            EXPECT_EQ(requests[0].restBits, 8u);
        }
        CloseKyvBoxes(kScreenWorld);
    }
    // Cancel sends nothing; an unknown item asks nothing.
    m_pMap->OnLineMenuItem(1);
    auto boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    ClearSent();
    boxes[0]->PressButton(kKyvBoxCancel);
    EXPECT_TRUE(RequestsOf(INLMSG_SERVER_LINE_SWITCH_REQUEST).empty());
    m_pMap->OnLineMenuItem(9);
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
}

TEST_F(DlgMiniMapTest, TheWaitBoxResendsOnlyOnItsButton)
{
    m_Login.m_Lines = {{1, 1}, {2, 1}};
    Notify(INLMSG_S2C_PLAYER_LOGIN, [](IMessageWriter&) {});
    m_pMap->OnLineMenuItem(1);
    // The chosen line is kept from the menu choice on, even when the question is closed without a
    // button; a later resend uses it.
    ASSERT_EQ(m_pMap->GetTargetLineId(), 2);
    CloseKyvBoxes(kScreenWorld);
    m_pBed->Engine().ClearRecordedMessages();
    const auto respond = [this](uint32_t wait, uint8_t result) {
        Notify(INLMSG_SERVER_LINE_SWITCH_RESPONSE, [wait, result](IMessageWriter& w) {
            w.WriteBits(wait, 32);
            w.WriteBits(result, 8);
        });
    };
    // Another result: no box.
    respond(5000, 1);
    // No step of the bed ran, which means that no box held up the message.
    EXPECT_EQ(m_pBed->GetStepsRun(), 0u);
    // The countdown runs out by itself (its third second ends it): nothing
    // is sent.
    for (int i = 0; i < 3; ++i)
        m_pBed->QueueFrame(1100);
    // The call returns when the box has closed, so the three frames of 1100 ms had to be queued
    // before it. Together they cover the 3000 ms of the wait.
    respond(3000, 2);
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    EXPECT_TRUE(RequestsOf(INLMSG_SERVER_LINE_SWITCH_REQUEST).empty());
    // The button: mode 1 again.
    m_pBed->QueueFrame(16);
    m_pBed->QueueInput([] {
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        // The box belongs to the window and the test has no pointer to it, so it is looked up
        // among the screen's top windows by its type.
        for (CHUDWindow* window : screen->GetTopWindows())
            if (auto* box = dynamic_cast<CDlgTickMessageBox*>(window))
                if (box->IsVisible())
                    box->GetCancelButton()->Click();
    });
    respond(3000, 2);
    const auto requests = RequestsOf(INLMSG_SERVER_LINE_SWITCH_REQUEST);
    ASSERT_EQ(requests.size(), 1u);
    // Mode 1 marks the repeated request; the first one after the question carries mode 0.
    EXPECT_EQ(requests[0].words[1] & 0xFF, 1u);

    // The world left while the box waits cancels it: nobody pressed the
    // button, nothing is sent.
    m_pBed->Engine().ClearRecordedMessages();
    m_pBed->QueueFrame(16);
    // Arranged before the response is sent, because the box keeps control until it closes.
    ReturnToCharSelDuringBox();
    respond(3000, 2);
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    EXPECT_TRUE(RequestsOf(INLMSG_SERVER_LINE_SWITCH_REQUEST).empty());
}

// The mini map hidden while the wait box counts down: its button asks for
// no line the player no longer looks at.
TEST_F(DlgMiniMapTest, TheWaitBoxOfAHiddenMapResendsNothing)
{
    m_Login.m_Lines = {{1, 1}, {2, 1}};
    Notify(INLMSG_S2C_PLAYER_LOGIN, [](IMessageWriter&) {});
    m_pMap->Show(true);
    m_pMap->OnLineMenuItem(1);
    ASSERT_EQ(m_pMap->GetTargetLineId(), 2);
    CloseKyvBoxes(kScreenWorld);
    m_pBed->Engine().ClearRecordedMessages();
    m_pBed->QueueFrame(16);
    m_pBed->QueueInput([this] {
        // Hiding the map and pressing the button happen in one step, so the box is still open when
        // the map goes. The same press on a visible map does send a request, as the test before
        // shows.
        m_pMap->Show(false);
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        for (CHUDWindow* window : screen->GetTopWindows())
            if (auto* box = dynamic_cast<CDlgTickMessageBox*>(window))
                if (box->IsVisible())
                    box->GetCancelButton()->Click();
    });
    Notify(INLMSG_SERVER_LINE_SWITCH_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(3000, 32);
        w.WriteBits(2, 8);
    });
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    EXPECT_TRUE(RequestsOf(INLMSG_SERVER_LINE_SWITCH_REQUEST).empty());
}

TEST_F(DlgMiniMapTest, DoubleExperienceWarnsOnceBelowTenMinutes)
{
    // The index of the word that holds the seconds; the update message for a word is the base id
    // plus that index.
    const int kWord = 160;
    CharWord(kWord, 601);
    Notify(INLMSG_S2C_PLAYER_LOGIN, [](IMessageWriter&) {});
    EXPECT_EQ(m_pMap->GetDoubleExpSeconds(), 601);
    // Frozen at login: the button is enabled, the sprite hidden.
    EXPECT_TRUE(Button("DlgMiniMap_BtnDouble")->IsEnable());
    EXPECT_FALSE(m_pMap->GetControl("DlgMiniMap_PicBtnDoubleExpSprShowBox")->IsVisible());
    // The warning belongs to the step from above 600 to 600 or less. From 601 to 600 it comes, at
    // 599 it has been given already, 700 arms it again and the drop to 0 sets it off once more.
    const struct {
        uint32_t seconds;
        std::vector<uint32_t> messages;
    } cases[] = {{600, {18037}}, {599, {}}, {700, {}}, {0, {18037}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ClearSent();
        CharWord(kWord, c.seconds);
        Notify(INLMSG_CHAR_DATA_UPDATE + 160, [](IMessageWriter&) {});
        EXPECT_EQ(SystemMessageIds(), c.messages);
    }
    EXPECT_FALSE(Button("DlgMiniMap_BtnDouble")->IsEnable());

    // The button unfreezes: the request carries the new flag; the sprite runs.
    CharWord(kWord, 900);
    // The 0 of the last case disabled the button, so time has to be left again before it can be
    // clicked.
    Notify(INLMSG_CHAR_DATA_UPDATE + 160, [](IMessageWriter&) {});
    ClearSent();
    Button("DlgMiniMap_BtnDouble")->Click();
    ASSERT_EQ(RequestsOf(INLMSG_DOUBLEEXPTIME_REQUEST).size(), 1u);
    EXPECT_EQ(RequestsOf(INLMSG_DOUBLEEXPTIME_REQUEST)[0].words,
              (std::vector<uint32_t>{INLMSG_DOUBLEEXPTIME_REQUEST, 0}));
    EXPECT_TRUE(m_pMap->GetControl("DlgMiniMap_PicBtnDoubleExpSprShowBox")->IsVisible());
    // The server's answer 0 with more than ten minutes left says nothing;
    // 1 freezes; any other value changes nothing.
    ClearSent();
    Notify(INLMSG_DOUBLEEXPTIME_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_TRUE(SystemMessageIds().empty());
    // An unknown answer must leave the state as it was; after the click it is 0, running.
    Notify(INLMSG_DOUBLEEXPTIME_RESPONSE, [](IMessageWriter& w) { w.WriteBits(7, 32); });
    EXPECT_EQ(m_pMap->IsDoubleExpFrozen(), 0);
    Notify(INLMSG_DOUBLEEXPTIME_RESPONSE, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    EXPECT_EQ(m_pMap->IsDoubleExpFrozen(), 1);
    EXPECT_FALSE(m_pMap->GetControl("DlgMiniMap_PicBtnDoubleExpSprShowBox")->IsVisible());
}

TEST_F(DlgMiniMapTest, TwoTussleChoicesShareOneTimerThenQuit)
{
    Notify(INLMSG_TUSSLE_ENTER_NOTIFY, [](IMessageWriter&) {});
    EXPECT_TRUE(m_pMap->IsTussleMode());
    EXPECT_TRUE(Button("DlgMiniMap_BtnPvp")->IsVisible());
    EXPECT_FALSE(Button("DlgMiniMap_BtnMapInst")->IsVisible());
    CHUDMenu* menu = m_pMap->GetTussleMenu();
    ASSERT_GT(menu->GetItemCount(), 0);
    const auto choose = [&] {
        // Raises the event a click on the menu would raise, with the item's id in word 1, so the
        // menu need not be open.
        CHUDNotifyMessage choice(kHUDEventMenuChoice, nullptr, menu->GetID());
        choice.SetWord(1, uint32_t(menu->GetItem(0)->GetID()));
        menu->RaiseEvent(kHUDEventMenuChoice, [&] { return choice; });
    };
    choose();
    CTimer* timer = m_pMap->GetQuitTussleTimer();
    TKyvMessageBox* box = m_pMap->GetQuitTussleBox();
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    m_pBed->AdvanceClock(20000);
    // The second choice comes 20 seconds after the first. It must reuse the same timer and box and
    // start the thirty seconds again.
    choose();
    EXPECT_EQ(m_pMap->GetQuitTussleTimer(), timer);
    EXPECT_EQ(m_pMap->GetQuitTussleBox(), box);
    // Thirty seconds after the last choice, not the first (the client
    // shell runs the timer list each frame).
    const auto tick = [this](uint32_t milliseconds) {
        m_pBed->Frame(milliseconds);
        CTimerList::GetInstance()->Update();
    };
    ClearSent();
    // 40 seconds after the first choice but 20 after the second, so nothing may be sent yet. The
    // next 10100 ms bring it to 30100, just past the limit.
    tick(20000);
    EXPECT_TRUE(RequestsOf(INLMSG_QUIT_TUSSLE).empty());
    tick(10100);
    ASSERT_EQ(RequestsOf(INLMSG_QUIT_TUSSLE).size(), 1u);
    EXPECT_EQ(RequestsOf(INLMSG_QUIT_TUSSLE)[0].words, (std::vector<uint32_t>{INLMSG_QUIT_TUSSLE}));
    m_pBed->Frame(16);
    EXPECT_FALSE(box->IsVisible());
    // Longer than a full countdown: the timer must have ended after its one request instead of
    // starting over.
    tick(40000);
    EXPECT_EQ(RequestsOf(INLMSG_QUIT_TUSSLE).size(), 1u);
    Notify(INLMSG_TUSSLE_EXIT_NOTIFY, [](IMessageWriter&) {});
    EXPECT_FALSE(m_pMap->IsTussleMode());
    EXPECT_TRUE(Button("DlgMiniMap_BtnMapInst")->IsVisible());
}

TEST_F(DlgMiniMapTest, AnInstanceWithoutTimeIsClearedAndOneWithTimeNamesTheMap)
{
    m_Instances.m_bHas = true;
    // No seconds are left here, which makes the window clear the instance itself. The second value
    // is the map id that the later part looks up.
    m_Instances.m_Info = {5, 12, 0, 0xFFFFFFFF};
    Notify(INLMSG_INSTANCE_CLIENT_INFO, [](IMessageWriter&) {});
    EXPECT_EQ(m_Instances.m_nCleared, 1);
    EXPECT_NE(Button("DlgMiniMap_BtnMapInst")->GetTips(), nullptr);

    // With time left and its map: the name goes to the label.
    MapData map;
    std::memset(static_cast<void*>(&map), 0, sizeof(map));
    std::strcpy(map.szName, "Cave");
    m_Tables.m_Maps[12] = map;
    // The clear above switched the flag off, so the instance has to be put back before the next
    // message.
    m_Instances.m_bHas = true;
    m_Instances.m_Info = {5, 12, 300, 0xFFFFFFFF};
    Notify(INLMSG_INSTANCE_CLIENT_INFO, [](IMessageWriter&) {});
    EXPECT_EQ(Label("DlgMiniMap_MapName")->GetCaption(), u"Cave");
    // An edit in place, since the window reads m_Info again with each message. With a level the
    // caption takes the form that names both level and map.
    m_Instances.m_Info.nLevel = 40;
    Notify(INLMSG_INSTANCE_CLIENT_INFO, [](IMessageWriter&) {});
    std::u16string adapted;
    FormatW(adapted, GetHUDString("IDS_MAP_NAME_LEVEL_ADAPT_FMP").c_str(), 40, u"Cave");
    EXPECT_EQ(Label("DlgMiniMap_MapName")->GetCaption(), adapted);
    // Still the one clear from the start: an instance with time left is kept.
    EXPECT_EQ(m_Instances.m_nCleared, 1);

}

} // namespace
