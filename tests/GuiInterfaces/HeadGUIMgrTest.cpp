// The overhead name plates on the window test bed: a camera at the origin
// looking down +z, objects placed in the engine and registered as the
// server object manager announces them, and the texts read back from the
// drawn glyphs.
#include "ShellTestSupport.h"

#include "../net/CatalogueTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include <DataRecords.h>
#include <ItemRecords.h>
#include <WorldRecords.h>

#include "CameraMgr.h"
#include "ClientHUDBinding.h"
#include "ClientObjectRegistry.h"
#include "DialogFactory.h"
#include "DlgCharHead.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HeadGUIMgr.h"
#include "InlMsg.h"
#include "PvpContestWireSupport.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "HudTestBed.h"
#include "kyvwin.h"

namespace {

template <typename T>
T Zeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// The sample game folder's sheets, string table and textures.
CHudTestBed::Options SampleFolder()
{
    CHudTestBed::Options options;
    options.boot = false;
    options.gameFolder = KYV_SAMPLE_GAME_FOLDER;
    return options;
}

void PutText(void* record, size_t offset, const char* text)
{
    std::memcpy(static_cast<char*>(record) + offset, text, std::strlen(text) + 1);
}

void PutInt(void* record, size_t offset, int32_t value)
{
    std::memcpy(static_cast<char*>(record) + offset, &value, 4);
}

class CPlateObjects final : public shelltest::CFakeServerObjectMgr {
public:
    std::map<uint64_t, ItemEntry> m_Items;
    const ItemEntry* GetSceneItemData(uint64_t id) override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const CHAR_DATA* GetCharData(uint64_t id) override
    {
        if (m_bHasPlayer && id == m_PlayerData.GetCharId())
            return &m_PlayerData;
        return GetOtherPlayerCharData(id);
    }
};

class CPlateData final : public shelltest::CFakeDataTemplate {
public:
    std::map<uint32_t, TitleTemplate> m_Titles;
    std::map<uint32_t, ItemTemplate> m_ItemRows;
    std::map<uint32_t, NpcTemplate> m_NpcRows;
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override
    {
        auto it = m_NpcRows.find(id);
        return it == m_NpcRows.end() ? nullptr : &it->second;
    }
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        auto it = m_Titles.find(id);
        return it == m_Titles.end() ? nullptr : &it->second;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_ItemRows.find(id);
        return it == m_ItemRows.end() ? nullptr : &it->second;
    }
};

// The contest spec as the server's messages fill it, on map 2001.
class CPlateContests final : public CPVPContestDAO {
public:
    const ContestMap* GetCurrentMapScores() override { return GetMapContestInfo(2001); }
};

class CPlateClock final : public CSystemInfoSpec {
public:
    uint64_t m_ServerMs = 0;
    uint64_t GetServerTime() override { return m_ServerMs; }
};

class HeadGUIMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KyvResetAsyncKeyStates();
        m_pBed = std::make_unique<CHudTestBed>(SampleFolder());
        PrepareFolder();
        ASSERT_EQ(m_pBed->Boot(), 1);
        QuenloModuleLoad();
        BindMasterDatabase(m_pBed->Engine().GetMasterDatabase());
        ASSERT_EQ(CheckEngineInterfaces(), LT_OK);
        g_pServerObjectMgr = &m_Objects;
        g_pDataTemplate = &m_Data;
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);

        CCameraMgr::GetInstance()->CreateMainCamera();
        HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
        ASSERT_NE(camera, nullptr);
        const LTVector origin(0, 0, 0);
        g_pLTClient->SetObjectPos(camera, &origin);
        const LTRotation straight(0, 0, 0, 1);
        g_pLTClient->SetObjectRotation(camera, &straight);
        // 90 degrees both ways: the tangents of the half angles are 1.
        g_pLTClient->SetCameraFOV(camera, 1.5707964f, 1.5707964f);

        HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
        ASSERT_TRUE(plates->Init());
        for (int32_t kind : {1, 2, 4, 8})
            plates->SetOption(kind, 1);
        plates->m_bShowPlayerHP = 0;
        plates->m_bShowNpcHP = false;
        plates->m_bShowBubble = 0;
        plates->SetHoverObject(nullptr);
        plates->SetSelectedObject(nullptr);
        plates->SetFarDistance(10000.0f);
        m_pBed->SetDrawHook([] { HeadGUIMgr::GetInstance()->Draw(); });
    }
    void TearDown() override
    {
        HeadGUIMgr::GetInstance()->Term();
        CCameraMgr::GetInstance()->DestroyCameras();
        m_pRegistry.reset();
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
        m_pBed.reset();
        KyvResetAsyncKeyStates();
    }

    // Sheets and pictures a fixture adds to the game folder before it loads.
    virtual void PrepareFolder() {}

    // An object at the point, announced with the server id and kind bits.
    HOBJECT Place(uint64_t id, uint32_t kinds, const LTVector& at)
    {
        HOBJECT object = m_pBed->Engine().CreateTestObject("plate");
        g_pLTClient->SetObjectPos(object, &at);
        IMessageWriter* writer = nullptr;
        m_pBed->Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits64(id, 64);
        writer->WriteObject(object);
        writer->WriteBits(kinds, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pRegistry->OnEvent(INLMSG_WORLD_OBJECT_ADD, reader);
        reader->Release();
        writer->Release();
        return object;
    }
    // The registry's message of the event that names only a server id
    // (an object removed).
    void SendIdEvent(uint32_t event, uint64_t id)
    {
        IMessageWriter* writer = nullptr;
        m_pBed->Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits64(id, 64);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pRegistry->OnEvent(event, reader);
        reader->Release();
        writer->Release();
    }
    // A shown NPC "Wolf" of template 32 at 'at'.
    NpcInfoEntry& PlaceWolf(uint64_t id, const LTVector& at, HOBJECT* placed = nullptr)
    {
        m_Data.m_NpcRows[32] = Zeroed<NpcTemplate>();
        NpcInfoEntry& npc = m_Objects.m_Npcs[id] = NpcInfoEntry{};
        npc.byKind = 3;
        npc.nTemplateId = 32;
        std::strcpy(npc.szName, "Wolf");
        HOBJECT object = Place(id, CClientObjectRegistry::kNpc, at);
        g_pLTCommon->SetObjectFlags(object, 0, 1, 1);
        if (placed)
            *placed = object;
        return npc;
    }
    CHAR_DATA& Player(uint64_t id, const char* name)
    {
        CHAR_DATA& data = m_Objects.m_OtherPlayers[id] = CHAR_DATA{};
        data.SetWordAt(0, uint32_t(id));
        PutText(&data, 16, name);
        return data;
    }
    std::vector<std::u16string> Texts() { return m_pBed->DecodeText(m_pBed->Frame()); }
    bool Shows(const std::u16string& text)
    {
        const std::vector<std::u16string> lines = Texts();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // The colour of the first glyph of the frame's text that starts with
    // the character.
    uint32_t ColourOf(char16_t first)
    {
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(m_pBed->Frame()))
            if (glyph.m_Char == first)
                return glyph.m_Color;
        return 0;
    }

    // The plates' pictures in the frame: the sample's signs (the relation
    // sign, an NPC's function sign) are 16 x 16, the glyphs smaller.
    size_t Pictures()
    {
        const int32_t width = 16, height = 16;
        size_t count = 0;
        for (const CRecordedDraw& draw : m_pBed->Frame().m_Draws)
            for (const LT_POLYGT4& quad : draw.m_Quads)
                if (int32_t(quad.verts[2].x - quad.verts[0].x) == width &&
                    int32_t(quad.verts[2].y - quad.verts[0].y) == height)
                    ++count;
        return count;
    }

    // A freshly made manager with the switches of the one kept between
    // frames, to draw what that one should draw now.
    static void TakeSwitches(HeadGUIMgr& fresh, HeadGUIMgr& kept)
    {
        fresh.Init();
        for (int32_t kind : {1, 2, 4, 8})
            fresh.SetOption(kind, kept.GetOption(kind));
        fresh.m_bShowPlayerHP = kept.m_bShowPlayerHP;
        fresh.m_bShowNpcHP = kept.m_bShowNpcHP;
        fresh.m_bShowBubble = kept.m_bShowBubble;
    }

    std::unique_ptr<CHudTestBed> m_pBed;
    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
    CPlateObjects m_Objects;
    CPlateData m_Data;
};

TEST_F(HeadGUIMgrTest, PlatesReachFiveThousandUnits)
{
    struct Case {
        float distance;
        bool shown;
    } cases[] = {{1000.0f, true}, {5000.0f, true}, {5000.1f, false}};
    uint64_t id = 0x200000001ull;
    for (const Case& c : cases) {
        Player(id, "Far");
        Place(id, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, c.distance));
        EXPECT_EQ(Shows(u"Far"), c.shown) << c.distance;
        m_Objects.m_OtherPlayers.clear();
        ++id;
    }
    // Behind the camera nothing is drawn.
    Player(id, "Behind");
    Place(id, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, -300));
    EXPECT_FALSE(Shows(u"Behind"));
}

TEST_F(HeadGUIMgrTest, ProjectionCentresAPointAhead)
{
    Player(7, "Centre");
    Place(7, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 1000));
    m_pBed->Frame();
    HeadGUIMgr::PlatePoint point;
    ASSERT_TRUE(HeadGUIMgr::GetInstance()->ProjectVisible(LTVector(0, 0, 1000), point));
    EXPECT_FLOAT_EQ(point.x, 400.0f);
    EXPECT_FLOAT_EQ(point.y, 300.0f);
    EXPECT_NEAR(point.depth, (1.0f / 1000 - 0.02f) / (1.0f / 10000 - 0.02f), 1e-6);
    // Right and up on screen: +x right, +y up.
    ASSERT_TRUE(HeadGUIMgr::GetInstance()->ProjectVisible(LTVector(500, 250, 1000), point));
    EXPECT_FLOAT_EQ(point.x, 600.0f);
    EXPECT_FLOAT_EQ(point.y, 225.0f);
    // Too near for the depth floor.
    EXPECT_FALSE(HeadGUIMgr::GetInstance()->ProjectVisible(LTVector(0, 0, 52), point));
}

TEST_F(HeadGUIMgrTest, TitlesOfOneHundredAndOneHundredOneTakeTheSpouse)
{
    struct Case {
        uint32_t title;
        const char16_t* shown;
    } cases[] = {{99, u"<Hero %s>"}, {100, u"<Hero Mia>"}, {101, u"<Hero Mia>"}, {102, u"<Hero %s>"}};
    uint64_t id = 0x200000010ull;
    for (const Case& c : cases) {
        TitleTemplate& title = m_Data.m_Titles[c.title] = Zeroed<TitleTemplate>();
        std::strcpy(title.szName, "Hero %s");
        CHAR_DATA& data = Player(id, "Wed");
        PutInt(&data, 92, int32_t(c.title));
        PutText(&data, 288, "Mia");
        Place(id, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 800));
        EXPECT_TRUE(Shows(c.shown)) << c.title;
        m_Objects.m_OtherPlayers.clear();
        ++id;
    }
}

// The client module unloaded and loaded again (as the tests' own set-up and
// tear-down do) reads the sheets and string table anew, and the plates keep
// no text or style of the tables gone: here the second game folder wraps
// titles and gang names differently and colours style 10000, the gang
// line's colour, another way. The next frame's plates show the new ones.
class HeadGUIMgrReloadTest : public HeadGUIMgrTest {
protected:
    static constexpr uint32_t kSecondGangColour = 0xFF40C0FFu;
    void PrepareFolder() override
    {
        if (!m_bSecondTables)
            return;
        std::string strings = m_pBed->ReadFile("HUD/StringTable.xml");
        for (auto [from, to] : {std::pair<std::string, std::string>{"data=\"[%s]\"", "data=\"{%s}\""},
                                {"data=\"&lt;%s&gt;\"", "data=\"(%s)\""}}) {
            const size_t at = strings.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            strings.replace(at, from.size(), to);
        }
        m_pBed->WriteFile("HUD/StringTable.xml", strings);
        std::string colours = m_pBed->ReadFile("HUD/ColorStyle.xml");
        const std::string white = "<ColorStyle id=\"10000\"><ItemColor><Normal color=\"0xFFFFFFFF\"/>";
        const size_t at = colours.find(white);
        ASSERT_NE(at, std::string::npos);
        colours.replace(at, white.size(), "<ColorStyle id=\"10000\"><ItemColor><Normal color=\"0xFF40C0FF\"/>");
        m_pBed->WriteFile("HUD/ColorStyle.xml", colours);
    }
    // Ann of the Owls with the title "Hero", in view.
    void PlaceAnn()
    {
        TitleTemplate& title = m_Data.m_Titles[7] = Zeroed<TitleTemplate>();
        std::strcpy(title.szName, "Hero");
        CHAR_DATA& data = Player(0x200000015ull, "Ann");
        PutInt(&data, 92, 7);
        PutText(&data, 252, "Owls");
        Place(0x200000015ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 800));
    }
    bool m_bSecondTables = false;
};

TEST_F(HeadGUIMgrReloadTest, APlateAfterTheHudIsLoadedAgainTakesTheNewTables)
{
    PlaceAnn();
    EXPECT_TRUE(Shows(u"[Owls]"));
    EXPECT_TRUE(Shows(u"<Hero>"));
    EXPECT_EQ(ColourOf(u'['), 0xFFFFFFFFu);
    // The same frame drawn again keeps them.
    EXPECT_TRUE(Shows(u"[Owls]"));

    TearDown();
    m_bSecondTables = true;
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    PlaceAnn();
    const std::vector<std::u16string> lines = Texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"{Owls}"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"(Hero)"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), u"[Owls]"), lines.end());
    EXPECT_EQ(ColourOf(u'{'), kSecondGangColour);
}

TEST_F(HeadGUIMgrTest, NameColourFollowsFlagsAndSin)
{
    const uint32_t plain = GetHUDRes()->GetColor(1250), hostile = GetHUDRes()->GetColor(1251),
                   flagged = GetHUDRes()->GetColor(1252);
    ASSERT_NE(plain, hostile);
    struct Case {
        int32_t sin;
        int32_t flags;
        uint32_t colour;
    } cases[] = {{499, 0, plain}, {500, 0, hostile}, {900, 0x2, flagged}, {0, 0x1, plain}};
    CHAR_DATA& data = Player(0x200000020ull, "Zed");
    Place(0x200000020ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 800));
    for (const Case& c : cases) {
        PutInt(&data, 144, c.sin);
        PutInt(&data, 380, c.flags);
        EXPECT_EQ(ColourOf(u'Z'), c.colour) << c.sin << " " << c.flags;
    }
}

// Each plate keeps its lines from frame to frame: a renamed player shows the
// new name at once, two players keep their own names, and a player out of
// view and back shows its name again.
TEST_F(HeadGUIMgrTest, KeptPlateLinesFollowTheirObjects)
{
    CHAR_DATA& first = Player(0x200000031ull, "Ann");
    Player(0x200000032ull, "Bob");
    HOBJECT annObject = Place(0x200000031ull, CClientObjectRegistry::kOtherPlayer, LTVector(-100, 0, 800));
    Place(0x200000032ull, CClientObjectRegistry::kOtherPlayer, LTVector(100, 300, 800));
    EXPECT_TRUE(Shows(u"Ann"));
    EXPECT_TRUE(Shows(u"Bob"));
    PutText(&first, 16, "Anna");
    const std::vector<std::u16string> renamed = Texts();
    EXPECT_NE(std::find(renamed.begin(), renamed.end(), u"Anna"), renamed.end());
    EXPECT_NE(std::find(renamed.begin(), renamed.end(), u"Bob"), renamed.end());
    EXPECT_EQ(std::find(renamed.begin(), renamed.end(), u"Ann"), renamed.end());

    const LTVector behind(0, 0, -800);
    g_pLTClient->SetObjectPos(annObject, &behind);
    for (int i = 0; i < 70; ++i)
        EXPECT_FALSE(Shows(u"Anna"));
    const LTVector ahead(-100, 0, 800);
    g_pLTClient->SetObjectPos(annObject, &ahead);
    EXPECT_TRUE(Shows(u"Anna"));
    EXPECT_TRUE(Shows(u"Bob"));
}

TEST_F(HeadGUIMgrTest, DroppedStacksAndStallSigns)
{
    ItemTemplate& sword = m_Data.m_ItemRows[501] = Zeroed<ItemTemplate>();
    std::strcpy(sword.szName, "Sword");
    struct ItemCase {
        uint32_t count;
        const char16_t* shown;
    } items[] = {{1, u"Sword"}, {2, u"Sword *2"}};
    uint64_t id = 0x400000001ull;
    for (const ItemCase& c : items) {
        ItemEntry& item = m_Objects.m_Items[id] = ItemEntry{};
        item.nTemplateId = 501;
        item.nStackCount = c.count;
        Place(id, CClientObjectRegistry::kDroppedItem, LTVector(0, 0, 600));
        EXPECT_TRUE(Shows(c.shown)) << c.count;
        m_Objects.m_Items.clear();
        ++id;
    }

    struct StallCase {
        const char* name;
        const char16_t* shown;
    } stalls[] = {{"ABCDEFGHIJKLMNOPQRST", u"ABCDEFGHIJKLMNOPQRST"}, {"ABCDEFGHIJKLMNOPQRSTU", u"ABCDEFGHIJKLMNOPQRST.."}};
    for (const StallCase& c : stalls) {
        CHAR_DATA& data = Player(id, "Seller");
        PutInt(&data, 1248, 1);
        PutText(&data, 1252, c.name);
        Place(id, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 600));
        EXPECT_TRUE(Shows(c.shown)) << c.name;
        m_Objects.m_OtherPlayers.clear();
        ++id;
    }
}

TEST_F(HeadGUIMgrTest, CtrlLabelsEveryDroppedItemWhenTheSwitchIsOff)
{
    ItemTemplate& gem = m_Data.m_ItemRows[9] = Zeroed<ItemTemplate>();
    std::strcpy(gem.szName, "Gem");
    m_Objects.m_Items[0x400000009ull].nTemplateId = 9;
    Place(0x400000009ull, CClientObjectRegistry::kDroppedItem, LTVector(0, 0, 600));
    HeadGUIMgr::GetInstance()->SetOption(HeadGUIMgr::HEAD_SHOW_DROPITEM, 0);
    EXPECT_FALSE(Shows(u"Gem"));
    m_pBed->KeyDown(0x11);
    EXPECT_TRUE(Shows(u"Gem"));
    m_pBed->KeyUp(0x11);
    EXPECT_FALSE(Shows(u"Gem"));
}

TEST_F(HeadGUIMgrTest, BubblesLiveTenOrFifteenSecondsAndHideThePlate)
{
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    const char* line = "<Content><Paragraph><String>Hello</String></Paragraph></Content>";
    struct Case {
        int32_t flags;
        bool taken;
        int32_t lifeSeconds;
    } cases[] = {{0x2, true, 10}, {0x4, true, 15}, {0x6 | 0x10, false, 0}, {0x8, false, 0}, {0x4 | 0x2000, false, 0}};
    for (const Case& c : cases) {
        plates->ClearBubbles();
        EXPECT_EQ(plates->AddBubble(77, c.flags, line), c.taken) << c.flags;
        if (!c.taken)
            continue;
        for (int32_t second = 0; second < c.lifeSeconds; ++second) {
            m_pBed->Frame(1000);
            plates->UpdateBubbles();
        }
        EXPECT_TRUE(plates->HasBubble(77)) << c.flags;
        m_pBed->Frame(100);
        plates->UpdateBubbles();
        EXPECT_FALSE(plates->HasBubble(77)) << c.flags;
    }
    // Markup that does not parse gives no bubble.
    EXPECT_FALSE(plates->AddBubble(78, 0x2, "<Content><String>open"));
    EXPECT_FALSE(plates->HasBubble(78));

    // While a player has a bubble, neither the HP bar nor the name shows.
    Player(0x200000030ull, "Talker");
    Place(0x200000030ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 700));
    plates->m_bShowBubble = 1;
    plates->m_bShowPlayerHP = 1;
    // Players' bubbles go by their character id.
    ASSERT_TRUE(plates->AddBubble(0x30, 0x2, "<Content><Paragraph><String>Hi all</String></Paragraph></Content>"));
    const std::vector<std::u16string> lines = Texts();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), u"Hi all") != lines.end());
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), u"Talker") == lines.end());
    plates->ClearBubbles();
    EXPECT_TRUE(Shows(u"Talker"));
}

// A bubble's label is cleared and refilled for each line: the speaker's next
// line, a shorter one, and one after the bubble went, each shows alone.
TEST_F(HeadGUIMgrTest, EachLineOfASpeakerRefillsItsBubble)
{
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    Player(0x200000031ull, "Speaker");
    Place(0x200000031ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 700));
    plates->m_bShowBubble = 1;
    auto said = [](const char* text) {
        return std::string("<Content><Paragraph><String>") + text + "</String></Paragraph></Content>";
    };
    const char* const lines[] = {"First words", "Second", "A longer line now"};
    for (const char* line : lines) {
        ASSERT_TRUE(plates->AddBubble(0x31, 0x2, said(line).c_str()));
        const std::vector<std::u16string> shown = Texts();
        for (const char* other : lines) {
            const std::u16string wide(other, other + std::strlen(other));
            EXPECT_EQ(std::find(shown.begin(), shown.end(), wide) != shown.end(), other == line) << other;
        }
    }
    // A line that does not parse leaves no bubble; the next one shows.
    EXPECT_FALSE(plates->AddBubble(0x32, 0x2, "<Content><Paragraph><String>cut"));
    plates->ClearBubbles();
    EXPECT_FALSE(Shows(u"A longer line now"));
    ASSERT_TRUE(plates->AddBubble(0x31, 0x2, said("Back again").c_str()));
    EXPECT_TRUE(Shows(u"Back again"));
    plates->ClearBubbles();
}

// A plate keeps the texts it makes from a player's record (the name, the
// title with the spouse's name, the gang line) and makes them again when
// one of the record's fields they come from changes, as the server's record
// updates write them: each change shows at the next frame, and the old text
// goes.
TEST_F(HeadGUIMgrTest, APlayersKeptTextsFollowItsRecord)
{
    for (uint32_t id : {7u, 8u, 100u}) {
        TitleTemplate& title = m_Data.m_Titles[id] = Zeroed<TitleTemplate>();
        std::strcpy(title.szName, id == 7 ? "Hero" : id == 8 ? "Sage" : "Wed to %s");
    }
    CHAR_DATA& data = Player(0x200000050ull, "Ann");
    data.nTitleId = 7;
    std::strcpy(data.szGangName, "Oak");
    Place(0x200000050ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 800));
    struct Case {
        const char* what;
        void (*change)(CHAR_DATA&);
        const char16_t* gone;
        const char16_t* shown;
    } cases[] = {
        {"renamed", [](CHAR_DATA& d) { std::strcpy(d.szName, "Anna"); }, u"Ann", u"Anna"},
        {"another title", [](CHAR_DATA& d) { d.nTitleId = 8; }, u"<Hero>", u"<Sage>"},
        {"married", [](CHAR_DATA& d) { d.nTitleId = 100; std::strcpy(d.szSpouseName, "Mia"); }, u"<Sage>",
         u"<Wed to Mia>"},
        {"the spouse renamed", [](CHAR_DATA& d) { std::strcpy(d.szSpouseName, "Mila"); }, u"<Wed to Mia>",
         u"<Wed to Mila>"},
        {"another gang", [](CHAR_DATA& d) { std::strcpy(d.szGangName, "Elm"); }, u"[Oak]", u"[Elm]"},
        {"no title", [](CHAR_DATA& d) { d.nTitleId = -1; }, u"<Wed to Mila>", u"Anna"},
    };
    ASSERT_TRUE(Shows(u"<Hero>"));
    ASSERT_TRUE(Shows(u"[Oak]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(data);
        const std::vector<std::u16string> lines = Texts();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.shown), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), c.gone), lines.end());
    }
}

// The same for an NPC: its name and title, and its function sign, which
// its template gives.
TEST_F(HeadGUIMgrTest, AnNpcsKeptTextsAndSignFollowItsRecord)
{
    NpcTemplate& smith = m_Data.m_NpcRows[31] = Zeroed<NpcTemplate>();
    smith.iFuncFlagID = 2100;
    m_Data.m_NpcRows[32] = Zeroed<NpcTemplate>();
    NpcInfoEntry& npc = m_Objects.m_Npcs[0x6F00000000000001ull] = NpcInfoEntry{};
    npc.byKind = 3;
    npc.nTemplateId = 32;
    std::strcpy(npc.szName, "Wolf");
    HOBJECT object = Place(0x6F00000000000001ull, CClientObjectRegistry::kNpc, LTVector(0, 0, 800));
    uint32_t flags = 0;
    g_pLTCommon->GetObjectFlags(object, 0, &flags);
    g_pLTCommon->SetObjectFlags(object, 0, flags | 1, 1);
    EXPECT_TRUE(Shows(u"Wolf"));
    EXPECT_EQ(Pictures(), 0u);
    std::strcpy(npc.szName, "Grey wolf");
    std::strcpy(npc.szTitle, "Pack leader");
    const std::vector<std::u16string> lines = Texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Grey wolf"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Pack leader"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), u"Wolf"), lines.end());
    // Another template: the smith's sign shows, and goes with the template.
    npc.nTemplateId = 31;
    EXPECT_EQ(Pictures(), 1u);
    npc.nTemplateId = 32;
    EXPECT_EQ(Pictures(), 0u);
}

// The HUD built again on the same sheets finds its styles where they were:
// the signs still take their own size, as a new manager draws them.
TEST_F(HeadGUIMgrTest, TheSignsKeepTheirSizeWhenTheHudIsBuiltAgain)
{
    NpcTemplate& smith = m_Data.m_NpcRows[31] = Zeroed<NpcTemplate>();
    smith.iFuncFlagID = 2100;
    NpcInfoEntry& npc = PlaceWolf(0x6F0000000000000Bull, LTVector(0, 0, 800));
    npc.nTemplateId = 31;
    EXPECT_EQ(Pictures(), 1u);
    ASSERT_TRUE(HeadGUIMgr::GetInstance()->Init());
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(Pictures(), 1u);
}

// The friend sign beside another player's name follows the friend lists as
// the server's buddy and relation messages fill them: a buddy of that name
// with a friend or blacklist bit (16, 64) shows it, removing the bits takes
// it away, and a rename away from the buddy's name too.
TEST_F(HeadGUIMgrTest, TheFriendSignFollowsTheFriendLists)
{
    CSocialitySpec social;
    g_pSocialitySpec = &social;
    auto receive = [&social](uint32_t eventId, uint16_t messageId, const wire::Bytes& payload) {
        social.OnPacket(eventId, wire::Received(messageId, payload));
    };
    auto relation = [&](uint32_t flags) {
        receive(INLMSG_NOTIFY_CHAR_RELATION, 1232, wire::Builder().u16(1).u32(0).u32(21).u32(flags).u32(0).u8(0));
    };
    CHAR_DATA& data = Player(0x200000060ull, "Mira");
    Place(0x200000060ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 800));
    EXPECT_EQ(Pictures(), 0u);

    // The buddy first (no sign yet: no relation), then the relations.
    wire::Builder buddy;
    buddy.u16(1).u8(0).u8(1).u32(2).u32(21);
    for (int i = 0; i < 9; ++i)
        buddy.u32(0);
    buddy.u16(30).u16(0).chars(36, "Mira").chars(36).chars(36);
    for (int i = 0; i < 5; ++i)
        buddy.u32(0);
    buddy.chars(36).u32(0);
    receive(INLMSG_NOTIFY_BUDDY_INFO, 1233, buddy);
    ASSERT_NE(social.GetBuddy(21), nullptr);
    EXPECT_EQ(Pictures(), 0u);
    relation(0x1);
    EXPECT_EQ(Pictures(), 0u);
    relation(0x10);
    EXPECT_EQ(Pictures(), 1u);
    receive(INLMSG_NOTIFY_RELATION_REMOVE, 1234, wire::Builder().u64(21).u32(0x10));
    EXPECT_EQ(Pictures(), 0u);
    relation(0x40);
    EXPECT_EQ(Pictures(), 1u);
    std::strcpy(data.szName, "Nell");
    EXPECT_EQ(Pictures(), 0u);
    std::strcpy(data.szName, "Mira");
    EXPECT_EQ(Pictures(), 1u);
    social.ClearAll();
    EXPECT_EQ(Pictures(), 0u);
    g_pSocialitySpec = nullptr;
}

// A plate finds its speaker's bubble again whenever a speaker's bubble
// comes or goes: a bubble of another speaker leaves the plate's name, its
// own hides it, and the name is back when the bubble has gone.
TEST_F(HeadGUIMgrTest, APlateFindsItsBubbleWhenBubblesComeAndGo)
{
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    plates->m_bShowBubble = 1;
    Player(0x70, "Quiet");
    Place(0x70, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 700));
    auto said = [](const char* text) {
        return std::string("<Content><Paragraph><String>") + text + "</String></Paragraph></Content>";
    };
    EXPECT_TRUE(Shows(u"Quiet"));
    ASSERT_TRUE(plates->AddBubble(0x71, 0x2, said("Elsewhere").c_str()));
    EXPECT_TRUE(Shows(u"Quiet"));
    ASSERT_TRUE(plates->AddBubble(0x70, 0x2, said("Now me").c_str()));
    std::vector<std::u16string> lines = Texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Now me"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), u"Quiet"), lines.end());
    // Ten seconds on, both bubbles have gone.
    m_pBed->Frame(10100);
    plates->UpdateBubbles();
    lines = Texts();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), u"Now me"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Quiet"), lines.end());
    plates->ClearBubbles();
}

TEST_F(HeadGUIMgrTest, NothingOutsideTheWorldScreen)
{
    Player(0x200000040ull, "Hidden");
    Place(0x200000040ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 700));
    EXPECT_TRUE(Shows(u"Hidden"));
    GetWindowManager()->AddScreen(new CHUDScreen(kScreenLogin, "ScreenLogin"));
    GetWindowManager()->SetActiveScreen(kScreenLogin);
    EXPECT_FALSE(Shows(u"Hidden"));
}

// A contest point's model carries the point's plate: its name, occupant and
// a strip filled by the share of the contest's time gone, from the same
// record the map and the contest page read (start 300 s ago, end in 90 s:
// 300 of 390 seconds fill 61 of the strip's 80 pixels).
TEST_F(HeadGUIMgrTest, AContestModelShowsItsPointsPlaceAndTimeGone)
{
    constexpr uint32_t kNow = 1700000000;
    CPlateContests contests;
    CPlateClock clock;
    clock.m_ServerMs = uint64_t(kNow) * 1000;
    g_pPVPContestDao = &contests;
    g_pSystemInfoSpec = &clock;
    pvpwire::ContestPoint point;
    point.key = 7;
    point.name = "Watchtower";
    point.mode = 1;
    point.state = PvpContestEntry::kStateContesting;
    point.unread = kNow + 40;
    point.start = kNow - 300;
    point.end = kNow + 90;
    point.occupant = "Red camp";
    pvpwire::SendContestInfo(contests, 2001, point);

    ModelInfoEntry& model = m_Objects.m_ActiveModels[90] = Zeroed<ModelInfoEntry>();
    PutText(model.szText1, 0, "Beacon");
    model.nValue4 = 7;
    Place(90, CClientObjectRegistry::kInteractiveModel, LTVector(0, 0, 100));
    const CHudFrame& frame = m_pBed->Frame();
    const std::vector<std::u16string> lines = m_pBed->DecodeText(frame);
    // The model's name, the point's name and its occupant, in that order.
    const std::u16string wanted[] = {u"Beacon", u"Watchtower", u"Red camp"};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(std::find(lines.begin(), lines.end(), wanted[i]), lines.end()) << "line " << i;
    std::vector<int32_t> strips;
    for (const CRecordedDraw& draw : frame.m_Draws)
        for (const LT_POLYF4& quad : draw.m_Flat)
            if (quad.verts[2].y - quad.verts[0].y == 6.0f)
                strips.push_back(int32_t(quad.verts[1].x - quad.verts[0].x));
    EXPECT_EQ(strips, (std::vector<int32_t>{80, 61}));
    g_pPVPContestDao = nullptr;
    g_pSystemInfoSpec = nullptr;
}

} // namespace

// A bubble lives ten or fifteen seconds from its speaker's last line: a
// second line starts the life again with the new line's channel, and a
// shorter life that began later can end first.
TEST_F(HeadGUIMgrTest, ASpeakersNextLineStartsItsBubblesLifeAgain)
{
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    auto said = [](const char* text) {
        return std::string("<Content><Paragraph><String>") + text + "</String></Paragraph></Content>";
    };
    auto pass = [&](uint32_t milliseconds) {
        m_pBed->Frame(milliseconds);
        plates->UpdateBubbles();
    };
    ASSERT_TRUE(plates->AddBubble(81, 0x4, said("Long").c_str())); // 15 s
    pass(1000);
    ASSERT_TRUE(plates->AddBubble(82, 0x2, said("Short").c_str())); // 10 s from 1 s
    pass(5000);
    ASSERT_TRUE(plates->AddBubble(81, 0x2, said("Again").c_str())); // 10 s from 6 s
    struct Step {
        uint32_t milliseconds;
        bool first, second;
    } steps[] = {
        {5000, true, true},   // 11 s: the second is ten seconds old
        {100, true, false},   // 11.1 s
        {3800, true, false},  // 14.9 s
        {400, true, false},   // 15.3 s: the first line's end is passed over
        {600, true, false},   // 15.9 s
        {200, false, false},  // 16.1 s: ten seconds after the last line
    };
    uint32_t at = 6000;
    for (const Step& step : steps) {
        pass(step.milliseconds);
        at += step.milliseconds;
        EXPECT_EQ(plates->HasBubble(81), step.first) << at;
        EXPECT_EQ(plates->HasBubble(82), step.second) << at;
    }
    // A speaker's bubble that went comes back with the next line.
    ASSERT_TRUE(plates->AddBubble(82, 0x2, said("Back").c_str()));
    pass(9000);
    EXPECT_TRUE(plates->HasBubble(82));
    plates->ClearBubbles();
    EXPECT_FALSE(plates->HasBubble(82));
    pass(20000);
    EXPECT_EQ(plates->GetBubbleCount(), 0u);
}

// Each speaker's bubble is framed to its own line, side by side, and the
// frame follows the speaker's next line: wider for a longer one, narrower
// again for a short one.
TEST_F(HeadGUIMgrTest, EachBubblesFrameFitsItsOwnLine)
{
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    plates->m_bShowBubble = 1;
    Player(0x200000041ull, "Left");
    Place(0x200000041ull, CClientObjectRegistry::kOtherPlayer, LTVector(-300, 0, 800));
    Player(0x200000042ull, "Right");
    Place(0x200000042ull, CClientObjectRegistry::kOtherPlayer, LTVector(300, 0, 800));
    auto said = [](const char* text) {
        return std::string("<Content><Paragraph><String>") + text + "</String></Paragraph></Content>";
    };
    // The width of what is drawn in the screen's left or right half.
    auto widths = [this] {
        const CHudImage picture = m_pBed->Rasterise(m_pBed->Frame());
        std::pair<int32_t, int32_t> out;
        for (bool right : {false, true}) {
            int32_t left = INT32_MAX, last = -1;
            const uint32_t half = picture.m_Width / 2;
            for (uint32_t y = 0; y < picture.m_Height; ++y)
                for (uint32_t x = right ? half : 0; x < (right ? picture.m_Width : half); ++x)
                    if (picture.At(x, y) != 0xFF000000u) {
                        left = std::min(left, int32_t(x));
                        last = std::max(last, int32_t(x));
                    }
            (right ? out.second : out.first) = last < 0 ? 0 : last - left + 1;
        }
        return out;
    };
    ASSERT_TRUE(plates->AddBubble(0x41, 0x2, said("Hi").c_str()));
    ASSERT_TRUE(plates->AddBubble(0x42, 0x2, said("A much longer line").c_str()));
    const auto first = widths();
    EXPECT_GT(first.first, 0);
    EXPECT_GT(first.second, first.first);
    // The speakers swap lines: so do the frames' widths.
    ASSERT_TRUE(plates->AddBubble(0x41, 0x2, said("A much longer line").c_str()));
    ASSERT_TRUE(plates->AddBubble(0x42, 0x2, said("Hi").c_str()));
    const auto swapped = widths();
    EXPECT_EQ(swapped.first, first.second);
    EXPECT_EQ(swapped.second, first.first);
    // Steady frames draw the same.
    EXPECT_EQ(widths(), swapped);
    plates->ClearBubbles();
}

// A pet's plate shows its title and "owner's pet" in the owner's name
// colour; the line follows a rename of the owner or of the pet.
TEST_F(HeadGUIMgrTest, APetsOwnerLineFollowsBothNames)
{
    CHAR_DATA& owner = Player(0x200000070ull, "Ann");
    m_Data.m_NpcRows[33] = Zeroed<NpcTemplate>();
    NpcInfoEntry& pet = m_Objects.m_Npcs[0x6F00000000000003ull] = NpcInfoEntry{};
    pet.byKind = 6;
    pet.nTemplateId = 33;
    pet.nOwnerId = 0x200000070ull;
    std::strcpy(pet.szName, "Rex");
    HOBJECT object = Place(0x6F00000000000003ull, CClientObjectRegistry::kNpc, LTVector(0, 0, 800));
    uint32_t flags = 0;
    g_pLTCommon->GetObjectFlags(object, 0, &flags);
    g_pLTCommon->SetObjectFlags(object, 0, flags | 1, 1);
    struct Case {
        const char* owner;
        const char* pet;
        const char* title;
        const char16_t* line;
    } cases[] = {
        {"Ann", "Rex", "", u"Ann's Rex"},
        {"Bea", "Rex", "", u"Bea's Rex"},
        {"Bea", "Max", "Loyal", u"Bea's Max"},
        {"Ann", "Max", "Loyal", u"Ann's Max"},
    };
    const char16_t* before = nullptr;
    for (const Case& c : cases) {
        std::strcpy(owner.szName, c.owner);
        std::strcpy(pet.szName, c.pet);
        std::strcpy(pet.szTitle, c.title);
        const std::vector<std::u16string> lines = Texts();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.owner << " " << c.pet;
        if (before) {
            EXPECT_EQ(std::find(lines.begin(), lines.end(), before), lines.end()) << c.owner << " " << c.pet;
        }
        EXPECT_EQ(std::find(lines.begin(), lines.end(), u"Loyal") != lines.end(), *c.title != 0);
        before = c.line;
    }
    // The owner's name colour: an outlaw owner's line is the flagged colour.
    const uint32_t plain = ColourOf(u'A');
    owner.dwFlags = 0x2;
    EXPECT_NE(ColourOf(u'A'), plain);
    EXPECT_EQ(ColourOf(u'A'), GetHUDRes()->GetColor(1252));
}

// A plate stands on its model's "gui" socket, else on the object: it follows
// the object's model when the model changes and when the model files are
// registered again.
TEST_F(HeadGUIMgrTest, APlateStandsOnItsModelsGuiSocket)
{
    Player(0x200000070ull, "Ann");
    HOBJECT object = Place(0x200000070ull, CClientObjectRegistry::kOtherPlayer, LTVector(0, 0, 800));
    auto nameTop = [this] {
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(m_pBed->Frame()))
            if (glyph.m_Char == u'A')
                return glyph.m_OriginY;
        return INT32_MIN;
    };
    const int32_t onObject = nameTop();
    ASSERT_NE(onObject, INT32_MIN);
    auto model = [](float height) {
        CModelDesc desc;
        if (height > 0)
            desc.m_Sockets = {{"gui", LTVector(0, height, 0)}};
        return desc;
    };
    auto setModel = [object](const char* file) {
        ObjectCreateStruct record{};
        std::strcpy(record.m_Filename, file);
        ASSERT_EQ(g_pLTCommon->SetObjectFilenames(object, &record), LT_OK);
    };
    m_pBed->Engine().RegisterModel("Models\\Tall.ltb", model(400));
    m_pBed->Engine().RegisterModel("Models\\Bare.ltb", model(0));
    // 400 units up at 800 ahead is a quarter of the screen's 600 rows.
    setModel("Models\\Tall.ltb");
    EXPECT_EQ(nameTop(), onObject - 150);
    EXPECT_EQ(nameTop(), onObject - 150);
    m_pBed->Engine().RegisterModel("Models\\Tall.ltb", model(200));
    EXPECT_EQ(nameTop(), onObject - 75);
    setModel("Models\\Bare.ltb");
    EXPECT_EQ(nameTop(), onObject);
    setModel("Models\\Tall.ltb");
    EXPECT_EQ(nameTop(), onObject - 75);
}

// A plate keeps where its anchor lands on screen and its object's flag words
// from frame to frame while nothing they come from changes. Each change
// below shows at the next frame: the player or the wolf moved, the camera
// moved or turned, a narrower field of view, the player hidden by its flag
// word 2 (0x800) and shown again, the wolf's visible bit (word 0) cleared
// and set again.
TEST_F(HeadGUIMgrTest, KeptPlacesAndFlagsFollowTheirChanges)
{
    Player(0x200000080ull, "Ann");
    HOBJECT ann = Place(0x200000080ull, CClientObjectRegistry::kOtherPlayer, LTVector(-200, 0, 800));
    HOBJECT wolf = nullptr;
    PlaceWolf(0x6F00000000000003ull, LTVector(200, 0, 800), &wolf);
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();

    // Where the first glyph of each name starts; INT32_MIN: not drawn.
    struct Spot {
        int32_t x = INT32_MIN, y = INT32_MIN;
        bool operator==(const Spot& other) const { return x == other.x && y == other.y; }
    };
    auto spots = [this] {
        std::pair<Spot, Spot> found;
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(m_pBed->Frame())) {
            Spot* spot = glyph.m_Char == u'A' ? &found.first : glyph.m_Char == u'W' ? &found.second : nullptr;
            if (spot && spot->x == INT32_MIN)
                *spot = Spot{glyph.m_OriginX, glyph.m_OriginY};
        }
        return found;
    };
    auto move = [](HOBJECT object, const LTVector& at) { g_pLTClient->SetObjectPos(object, &at); };
    auto setFlags = [](HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask) {
        g_pLTCommon->SetObjectFlags(object, kind, flags, mask);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool annMoves, wolfMoves; // against the frame before
        bool annShown, wolfShown;
    } cases[] = {
        {"nothing", [] {}, false, false, true, true},
        {"ann moved", [&] { move(ann, LTVector(-250, 40, 800)); }, true, false, true, true},
        {"wolf moved", [&] { move(wolf, LTVector(150, 0, 900)); }, false, true, true, true},
        {"camera moved", [&] { move(camera, LTVector(0, 30, 0)); }, true, true, true, true},
        {"camera turned",
         [&] {
             const LTRotation turned(0, 0.0871557f, 0, 0.9961947f); // 10 degrees about y
             g_pLTClient->SetObjectRotation(camera, &turned);
         },
         true, true, true, true},
        {"narrower view",
         [&] {
             g_pLTClient->SetCameraFOV(camera, 1.2f, 1.2f);
             HeadGUIMgr::GetInstance()->Init();
         },
         true, true, true, true},
        {"ann hidden", [&] { setFlags(ann, 2, 0x800, 0x800); }, false, false, false, true},
        {"ann shown", [&] { setFlags(ann, 2, 0, 0x800); }, false, false, true, true},
        {"wolf hidden", [&] { setFlags(wolf, 0, 0, 1); }, false, false, true, false},
        {"wolf shown", [&] { setFlags(wolf, 0, 1, 1); }, false, false, true, true},
    };
    std::pair<Spot, Spot> before = spots();
    ASSERT_NE(before.first.x, INT32_MIN);
    ASSERT_NE(before.second.x, INT32_MIN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::pair<Spot, Spot> now = spots();
        EXPECT_EQ(now.first.x != INT32_MIN, c.annShown);
        EXPECT_EQ(now.second.x != INT32_MIN, c.wolfShown);
        if (c.annShown && before.first.x != INT32_MIN) {
            EXPECT_EQ(!(now.first == before.first), c.annMoves);
        }
        if (c.wolfShown && before.second.x != INT32_MIN) {
            EXPECT_EQ(!(now.second == before.second), c.wolfMoves);
        }
        // The next frame draws the same.
        const std::pair<Spot, Spot> again = spots();
        EXPECT_TRUE(again.first == now.first && again.second == now.second);
        before = now;
    }
}

// The plates keep the records the object manager answered, and what they
// made of them, until the manager's count of record changes moves: each
// change of a player's or an NPC's record between frames (a name, a title,
// a gang, a kind, a template, a record gone and back) shows in the next
// frame exactly as a manager that kept nothing draws it.
TEST_F(HeadGUIMgrTest, KeptRecordsFollowTheirRecordsChanges)
{
    NpcTemplate& smith = m_Data.m_NpcRows[31] = Zeroed<NpcTemplate>();
    smith.iFuncFlagID = 2100;
    TitleTemplate& hero = m_Data.m_Titles[7] = Zeroed<TitleTemplate>();
    std::strcpy(hero.szName, "Hero");
    const uint64_t annId = 0x2000000A0ull, wolfId = 0x6F00000000000007ull, boarId = 0x6F00000000000008ull;
    Player(annId, "Ann");
    // Each plate's lines at heights of their own (a frame's text is read
    // line by line across the screen).
    Place(annId, CClientObjectRegistry::kOtherPlayer, LTVector(-200, 0, 800));
    PlaceWolf(wolfId, LTVector(200, 150, 800));
    std::strcpy(PlaceWolf(boarId, LTVector(0, -150, 900)).szName, "Boar");
    auto wolf = [this, wolfId]() -> NpcInfoEntry& { return m_Objects.m_Npcs.at(wolfId); };
    auto ann = [this, annId]() -> CHAR_DATA& { return m_Objects.m_OtherPlayers.at(annId); };

    // A frame as drawn: every glyph with its place and colour, and the
    // number of signs.
    using Glyph = std::tuple<char16_t, int32_t, int32_t, uint32_t>;
    auto drawn = [this](HeadGUIMgr& plates) {
        m_pBed->SetDrawHook([&plates] { plates.Draw(); });
        const CHudFrame& frame = m_pBed->Frame();
        std::vector<Glyph> glyphs;
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(frame))
            glyphs.emplace_back(glyph.m_Char, glyph.m_OriginX, glyph.m_OriginY, glyph.m_Color);
        size_t signs = 0;
        for (const CRecordedDraw& draw : frame.m_Draws)
            for (const LT_POLYGT4& quad : draw.m_Quads)
                if (int32_t(quad.verts[2].x - quad.verts[0].x) == 16 && int32_t(quad.verts[2].y - quad.verts[0].y) == 16)
                    ++signs;
        return std::make_pair(glyphs, signs);
    };
    auto text = [this](HeadGUIMgr& plates) {
        m_pBed->SetDrawHook([&plates] { plates.Draw(); });
        return Texts();
    };
    auto has = [](const std::vector<std::u16string>& lines, const char16_t* line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char16_t* shown; // a line the frame has (null: none asked)
        const char16_t* gone;  // a line it no longer has
    } cases[] = {
        {"nothing", [] {}, u"Wolf", nullptr},
        {"the wolf renamed", [&] { std::strcpy(wolf().szName, "Grey wolf"); }, u"Grey wolf", u"Wolf"},
        {"the wolf titled", [&] { std::strcpy(wolf().szTitle, "Pack leader"); }, u"Pack leader", nullptr},
        {"the wolf a smith", [&] { wolf().nTemplateId = 31; }, u"Grey wolf", nullptr},
        {"the wolf a variant", [&] { wolf().byVariant = 1; }, u"Grey wolf", nullptr},
        {"the wolf of a hidden kind", [&] { wolf().byKind = 12; }, u"Boar", u"Grey wolf"},
        {"the wolf shown again", [&] { wolf().byKind = 3; }, u"Grey wolf", nullptr},
        {"the wolf's record gone", [&] { m_Objects.m_Npcs.erase(wolfId); }, u"Boar", u"Grey wolf"},
        {"a new record for the wolf",
         [&] {
             NpcInfoEntry& cub = m_Objects.m_Npcs[wolfId] = NpcInfoEntry{};
             cub.byKind = 3;
             cub.nTemplateId = 32;
             std::strcpy(cub.szName, "Wolf cub");
         },
         u"Wolf cub", u"Pack leader"},
        {"ann renamed", [&] { std::strcpy(ann().szName, "Anna"); }, u"Anna", u"Ann"},
        {"ann titled", [&] { ann().nTitleId = 7; }, u"<Hero>", nullptr},
        {"ann in a gang", [&] { std::strcpy(ann().szGangName, "Oak"); }, u"[Oak]", nullptr},
        {"ann flagged", [&] { ann().dwFlags = 0x2; }, u"Anna", nullptr},
        {"ann hostile", [&] { ann().dwFlags = 0; ann().nSin = 500; }, u"Anna", nullptr},
        {"ann's record gone", [&] { m_Objects.m_OtherPlayers.erase(annId); }, u"Wolf cub", u"Anna"},
        {"ann back as Bea", [&] { Player(annId, "Bea"); }, u"Bea", u"[Oak]"},
        {"the wolf cub Bea's pet", [&] { wolf().byKind = 6; wolf().nOwnerId = annId; }, u"Bea's Wolf cub",
         u"Wolf cub"},
        {"the pet given to a player out of sight", [&] { wolf().nOwnerId = 0x2000000FFull; }, u"Bea",
         u"Bea's Wolf cub"},
        {"the pet an NPC again", [&] { wolf().byKind = 3; wolf().nOwnerId = 0; }, u"Wolf cub", nullptr},
        {"the boar's record gone and the wolf's HP", [&] { m_Objects.m_Npcs.erase(boarId); wolf().nHp = 5; },
         u"Wolf cub", u"Boar"},
    };
    HeadGUIMgr& kept = *HeadGUIMgr::GetInstance();
    drawn(kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const auto keptFrame = drawn(kept);
        const std::vector<std::u16string> lines = text(kept);
        HeadGUIMgr fresh;
        TakeSwitches(fresh, kept);
        const auto freshFrame = drawn(fresh);
        EXPECT_FALSE(keptFrame.first.empty());
        EXPECT_TRUE(keptFrame.first == freshFrame.first) << "the same glyphs, places and colours";
        EXPECT_EQ(keptFrame.second, freshFrame.second) << "the same signs";
        if (c.shown) {
            EXPECT_TRUE(has(lines, c.shown));
        }
        if (c.gone) {
            EXPECT_FALSE(has(lines, c.gone));
        }
        fresh.Term();
    }
    m_pBed->SetDrawHook([] { HeadGUIMgr::GetInstance()->Draw(); });
}

// Plates of objects not drawn for a while (out of view, hidden by a flag
// word, gone from the registry) let their lines go at the next sweep, and
// those of objects still walked over keep their flags, records and places.
// Each object below stays away for two sweeps, some with its record or
// place changed meanwhile, and comes back: the frame it comes back in and
// the one after are drawn exactly as a manager that kept nothing draws
// them.
TEST_F(HeadGUIMgrTest, PlatesAwayForAWhileComeBackAsNew)
{
    const uint64_t annId = 0x2000000B0ull, wolfId = 0x6F00000000000009ull;
    Player(annId, "Ann");
    const LTVector annAt(-200, 0, 800), wolfAt(200, 150, 800);
    HOBJECT ann = Place(annId, CClientObjectRegistry::kOtherPlayer, annAt);
    HOBJECT wolf = nullptr;
    PlaceWolf(wolfId, wolfAt, &wolf);
    auto annData = [this, annId]() -> CHAR_DATA& { return m_Objects.m_OtherPlayers.at(annId); };
    auto move = [](HOBJECT object, const LTVector& at) { g_pLTClient->SetObjectPos(object, &at); };
    auto setFlags = [](HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask) {
        g_pLTCommon->SetObjectFlags(object, kind, flags, mask);
    };
    auto removeWolf = [this, wolfId] { SendIdEvent(INLMSG_WORLD_OBJECT_REMOVE, wolfId); };

    using Glyph = std::tuple<char16_t, int32_t, int32_t, uint32_t>;
    auto drawn = [this](HeadGUIMgr& plates) {
        m_pBed->SetDrawHook([&plates] { plates.Draw(); });
        std::vector<Glyph> glyphs;
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(m_pBed->Frame()))
            glyphs.emplace_back(glyph.m_Char, glyph.m_OriginX, glyph.m_OriginY, glyph.m_Color);
        return glyphs;
    };
    auto has = [](const std::vector<Glyph>& glyphs, char16_t first) {
        return std::any_of(glyphs.begin(), glyphs.end(), [first](const Glyph& g) { return std::get<0>(g) == first; });
    };
    struct Case {
        const char* what;
        std::function<void()> away, back;
    } cases[] = {
        {"ann behind the camera", [&] { move(ann, LTVector(-200, 0, -800)); }, [&] { move(ann, annAt); }},
        {"ann behind the camera and renamed",
         [&] {
             move(ann, LTVector(-200, 0, -800));
             std::strcpy(annData().szName, "Anna");
         },
         [&] { move(ann, LTVector(-150, 20, 700)); }},
        {"ann hidden by her flag", [&] { setFlags(ann, 2, 0x800, 0x800); }, [&] { setFlags(ann, 2, 0, 0x800); }},
        {"ann hidden and moved", [&] { setFlags(ann, 2, 0x800, 0x800); },
         [&] {
             move(ann, annAt);
             setFlags(ann, 2, 0, 0x800);
         }},
        {"the wolf not visible", [&] { setFlags(wolf, 0, 0, 1); }, [&] { setFlags(wolf, 0, 1, 1); }},
        {"the wolf out of the registry", removeWolf, [&] { PlaceWolf(wolfId, wolfAt, &wolf); }},
    };
    HeadGUIMgr& kept = *HeadGUIMgr::GetInstance();
    ASSERT_TRUE(has(drawn(kept), u'A'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.away();
        for (int frame = 0; frame < 140; ++frame)
            m_pBed->Frame();
        c.back();
        for (int frame = 0; frame < 2; ++frame) {
            const std::vector<Glyph> keptFrame = drawn(kept);
            HeadGUIMgr fresh;
            TakeSwitches(fresh, kept);
            const std::vector<Glyph> freshFrame = drawn(fresh);
            fresh.Term();
            m_pBed->SetDrawHook([] { HeadGUIMgr::GetInstance()->Draw(); });
            EXPECT_TRUE(has(keptFrame, u'A'));
            EXPECT_TRUE(has(keptFrame, u'W'));
            EXPECT_TRUE(keptFrame == freshFrame) << "the same glyphs, places and colours";
        }
    }
}

// The walk over the registry's players and NPCs keeps what it collected and
// the plates it found; every registry message, and plates moving up when
// others were swept, shows on the next frame as a fresh manager draws it.
TEST_F(HeadGUIMgrTest, TheWalkFollowsTheRegistrysMessages)
{
    const uint64_t annId = 0x2000000C1ull, bobId = 0x2000000C2ull, cidId = 0x2000000C3ull, danId = 0x2000000C4ull;
    const uint64_t wolfId = 0x6F0000000000000Aull;
    for (const auto& [id, name] : {std::pair{annId, "Ann"}, {bobId, "Bob"}, {cidId, "Cid"}, {danId, "Dan"}})
        Player(id, name);
    auto placePlayer = [this](uint64_t id, float x) {
        Place(id, CClientObjectRegistry::kOtherPlayer, LTVector(x, 0, 800));
    };
    auto send = [this](uint32_t event, uint64_t id) { SendIdEvent(event, id); };
    placePlayer(annId, -300);
    placePlayer(bobId, -100);
    HeadGUIMgr& kept = *HeadGUIMgr::GetInstance();

    auto drawn = [this](HeadGUIMgr& plates) {
        m_pBed->SetDrawHook([&plates] { plates.Draw(); });
        std::vector<std::tuple<char16_t, int32_t, int32_t, uint32_t>> glyphs;
        for (const CHudDecodedGlyph& glyph : m_pBed->DecodeGlyphs(m_pBed->Frame()))
            glyphs.emplace_back(glyph.m_Char, glyph.m_OriginX, glyph.m_OriginY, glyph.m_Color);
        return glyphs;
    };
    auto firsts = [](const auto& glyphs) {
        std::u16string shown;
        for (const auto& glyph : glyphs)
            if (std::get<0>(glyph) >= u'A' && std::get<0>(glyph) <= u'Z')
                shown += std::get<0>(glyph);
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::u16string shown; // the first letters of the names drawn, sorted
    } cases[] = {
        {"as placed", [] {}, u"AB"},
        {"a player comes", [&] { placePlayer(cidId, 100); }, u"ABC"},
        {"a player goes", [&] { send(INLMSG_WORLD_OBJECT_REMOVE, bobId); }, u"AC"},
        {"an NPC comes", [&] { PlaceWolf(wolfId, LTVector(300, 150, 800)); }, u"ACW"},
        {"a player placed again goes and comes",
         [&] {
             send(INLMSG_WORLD_OBJECT_REMOVE, annId);
             placePlayer(annId, -300);
         },
         u"ACW"},
        // The players' plates go while not drawn; the wolf's moves up.
        {"other players off a while",
         [&] {
             kept.SetOption(HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS, 0);
             for (int frame = 0; frame < 140; ++frame)
                 m_pBed->Frame();
         },
         u"W"},
        {"other players on again", [&] { kept.SetOption(HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS, 1); }, u"ACW"},
        {"the registry reset and filled again",
         [&] {
             m_pRegistry->OnEvent(INLMSG_WORLD_OBJECT_RESET, nullptr);
             placePlayer(bobId, -100);
         },
         u"B"},
        {"another registry",
         [&] {
             m_pRegistry.reset();
             m_pRegistry = std::make_unique<CClientObjectRegistry>();
             placePlayer(danId, 200);
         },
         u"D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        for (int frame = 0; frame < 2; ++frame) {
            const auto keptFrame = drawn(kept);
            HeadGUIMgr fresh;
            TakeSwitches(fresh, kept);
            const auto freshFrame = drawn(fresh);
            fresh.Term();
            m_pBed->SetDrawHook([] { HeadGUIMgr::GetInstance()->Draw(); });
            EXPECT_EQ(firsts(keptFrame), c.shown);
            EXPECT_TRUE(keptFrame == freshFrame) << "the same glyphs, places and colours";
        }
    }
}

// The HP bars over heads copy the portrait window's two template bars
// (60 x 6 for players, 48 x 5 for NPCs and pets). In frame drawing a bar is
// two nine-piece frames: the window's split style 1001 and the fill's 1002.
// The sample's sheets have no 1001, so the frame is the default one, whose
// 4-pixel corners make it at least 8 pixels high: on those templates it
// cannot be laid out and the bars draw nothing. Here both styles have
// 1-pixel corners, the frame a green picture and the fill a red one, in
// place of the sheet's own.
class HeadGUIMgrHpBarTest : public HeadGUIMgrTest {
protected:
    static constexpr uint32_t kFrameGreen = 0xFF00FF00u, kFillRed = 0xFFFF0000u;
    void PrepareFolder() override
    {
        m_pBed->WriteImage("HUD/Textures/hpframe.png", 3, 3, std::vector<uint32_t>(9, kFrameGreen));
        m_pBed->WriteImage("HUD/Textures/hpfill.png", 3, 3, std::vector<uint32_t>(9, kFillRed));
        std::string sheet = m_pBed->ReadFile("HUD/SplitStyle.xml");
        for (const char* id : {"<SplitStyle id=\"1001\">", "<SplitStyle id=\"1002\">"})
            for (size_t at; (at = sheet.find(id)) != std::string::npos;)
                sheet.erase(at, sheet.find('\n', at) + 1 - at);
        m_pBed->WriteFile("HUD/SplitStyle.xml", sheet);
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/SplitStyle.xml",
                                          HudFixtures::SplitStyle(1001, "HUD\\Textures\\hpframe.png", 1, 1) +
                                              HudFixtures::SplitStyle(1002, "HUD\\Textures\\hpfill.png", 1, 1)));
    }
    void SetUp() override
    {
        HeadGUIMgrTest::SetUp();
        if (HasFatalFailure())
            return;
        // The portrait holds a model picture: a control of the client's own.
        RegisterGuiFactories(*GetFactoryMgr());
        m_pHead = LoadUi<DlgCharHead>("DlgChar_Head.xml", GetWindowManager()->FindScreen(kScreenWorld));
        ASSERT_NE(m_pHead, nullptr);
        // The portrait's own bars are the same styles: only the plates draw.
        m_pHead->Show(false);
        HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
        plates->m_bShowPlayerHP = 1;
        plates->m_bShowNpcHP = true;
    }
    // The box of the pixels of one colour in the screen's left or right half.
    struct Box {
        int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        size_t count = 0;
        int32_t Width() const { return count ? right - left + 1 : 0; }
        int32_t Height() const { return count ? bottom - top + 1 : 0; }
    };
    static Box Pixels(const CHudImage& picture, uint32_t colour, bool rightHalf)
    {
        Box box;
        const uint32_t half = picture.m_Width / 2;
        for (uint32_t y = 0; y < picture.m_Height; ++y)
            for (uint32_t x = rightHalf ? half : 0; x < (rightHalf ? picture.m_Width : half); ++x)
                if (picture.At(x, y) == colour) {
                    box.left = std::min(box.left, int32_t(x));
                    box.right = std::max(box.right, int32_t(x));
                    box.top = std::min(box.top, int32_t(y));
                    box.bottom = std::max(box.bottom, int32_t(y));
                    ++box.count;
                }
        return box;
    }
    // A player "Ann" on the screen's left and a shown NPC "Wolf" of
    // template 32 on its right, both with hp of maxHp.
    struct AnnAndWolf {
        CHAR_DATA& player;
        NpcInfoEntry& npc;
    };
    AnnAndWolf PlaceAnnAndWolf(uint64_t playerId, uint64_t npcId, uint32_t hp, uint32_t maxHp)
    {
        CHAR_DATA& player = Player(playerId, "Ann");
        player.nHp = hp;
        player.nMaxHp = maxHp;
        Place(playerId, CClientObjectRegistry::kOtherPlayer, LTVector(-300, 0, 800));
        NpcInfoEntry& npc = PlaceWolf(npcId, LTVector(300, 0, 800));
        npc.nHp = hp;
        npc.nMaxHp = maxHp;
        return {player, npc};
    }
    DlgCharHead* m_pHead = nullptr;
};

// A player left of the camera's axis and a wolf right of it, each with its
// bar: the frame the template's size centred under the name, the fill inside
// its 1-pixel border as wide as the share of HP, following each record's HP
// from frame to frame; the players' and the NPCs' templates are applied to
// the one bar in turn.
TEST_F(HeadGUIMgrHpBarTest, EachPlateDrawsItsTemplatesBarFilledToItsHp)
{
    const AnnAndWolf placed = PlaceAnnAndWolf(0x200000060ull, 0x6F00000000000002ull, 100, 100);
    CHAR_DATA& player = placed.player;
    NpcInfoEntry& npc = placed.npc;

    struct Case {
        uint32_t playerHp, playerMax, npcHp, npcMax;
        int32_t playerFill, npcFill; // the fills' widths
    } cases[] = {
        {100, 100, 100, 100, 58, 46},
        {50, 100, 50, 100, 29, 23},
        {1, 3, 99, 100, 19, 45},
        {100, 100, 0, 100, 58, 0},
        {0, 100, 100, 100, 0, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.playerHp << "/" << c.playerMax << " " << c.npcHp << "/" << c.npcMax);
        player.nHp = c.playerHp;
        player.nMaxHp = c.playerMax;
        npc.nHp = c.npcHp;
        npc.nMaxHp = c.npcMax;
        const CHudImage picture = m_pBed->Rasterise(m_pBed->Frame());
        struct Side {
            bool right;
            int32_t width, height, fill;
        } sides[] = {{false, 60, 6, c.playerFill}, {true, 48, 5, c.npcFill}};
        for (const Side& side : sides) {
            SCOPED_TRACE(side.right ? "npc" : "player");
            const Box frame = Pixels(picture, kFrameGreen, side.right);
            const Box fill = Pixels(picture, kFillRed, side.right);
            // The frame's box is the template's size; the fill covers part
            // of its inside.
            EXPECT_EQ(frame.Width(), side.width);
            EXPECT_EQ(frame.Height(), side.height);
            EXPECT_EQ(frame.count + fill.count, size_t(side.width * side.height));
            EXPECT_EQ(fill.count, size_t(side.fill * (side.height - 2)));
            if (side.fill > 0) {
                EXPECT_EQ(fill.left, frame.left + 1);
                EXPECT_EQ(fill.top, frame.top + 1);
                EXPECT_EQ(fill.Width(), side.fill);
            }
            // Centred on the plate's anchor: the object's screen column.
            const int32_t column = int32_t(picture.m_Width) / 2 + (side.right ? 1 : -1) * int32_t(picture.m_Width) * 3 / 16;
            EXPECT_NEAR(frame.left + side.width / 2, column, 1);
        }
    }
    // The portrait's player bar made wider: the players' bars follow at the
    // next frame, the NPCs' keep their own template.
    auto* playerBar = dynamic_cast<CHUDProgressBar*>(m_pHead->FindChildByName("DlgChar_Head_PbrPlayerHUD"));
    ASSERT_NE(playerBar, nullptr);
    playerBar->SetSize(HUD_SIZE(80, 6));
    player.nHp = 100;
    player.nMaxHp = 100;
    const CHudImage wider = m_pBed->Rasterise(m_pBed->Frame());
    EXPECT_EQ(Pixels(wider, kFrameGreen, false).Width(), 80);
    EXPECT_EQ(Pixels(wider, kFillRed, false).Width(), 78);
    EXPECT_EQ(Pixels(wider, kFillRed, false).count, size_t(78 * 4));
    EXPECT_EQ(Pixels(wider, kFrameGreen, true).Width(), 48);

    // Without HP bars only the names are left.
    HeadGUIMgr::GetInstance()->m_bShowPlayerHP = 0;
    HeadGUIMgr::GetInstance()->m_bShowNpcHP = false;
    const CHudImage bare = m_pBed->Rasterise(m_pBed->Frame());
    EXPECT_EQ(Pixels(bare, kFrameGreen, false).count + Pixels(bare, kFrameGreen, true).count, 0u);
    EXPECT_EQ(Pixels(bare, kFillRed, false).count + Pixels(bare, kFillRed, true).count, 0u);
}

// A bar whose frames cannot be laid out on its template draws nothing and
// its plates pass it by; the template made tall enough again draws it at
// the next frame, while the other template's bars draw all along.
TEST_F(HeadGUIMgrHpBarTest, ABarTooFlatForItsFramesComesBackWithItsTemplate)
{
    PlaceAnnAndWolf(0x200000061ull, 0x6F00000000000004ull, 50, 100);
    auto* npcBar = dynamic_cast<CHUDProgressBar*>(m_pHead->FindChildByName("DlgChar_Head_PbrNpcHud"));
    ASSERT_NE(npcBar, nullptr);

    struct Case {
        int32_t npcHeight;
        int32_t npcFrameWidth, npcFill; // 0: nothing drawn
    } cases[] = {{5, 48, 23}, {1, 0, 0}, {1, 0, 0}, {5, 48, 23}, {2, 48, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npcHeight);
        npcBar->SetSize(HUD_SIZE(48, c.npcHeight));
        const CHudImage picture = m_pBed->Rasterise(m_pBed->Frame());
        EXPECT_EQ(Pixels(picture, kFrameGreen, true).Width(), c.npcFrameWidth);
        EXPECT_EQ(Pixels(picture, kFillRed, true).Width(), c.npcFill);
        EXPECT_EQ(Pixels(picture, kFrameGreen, false).Width(), 60);
        EXPECT_EQ(Pixels(picture, kFillRed, false).Width(), 29);
    }
}
