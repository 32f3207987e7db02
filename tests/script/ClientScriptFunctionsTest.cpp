// The client's script functions on the window test bed, with the client
// module bound to the bed's engine: what each sends, shows and answers, and
// what it does while its window does not exist.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CharListInfoSpec.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientScriptFunctions.h"
#include "DataTemplate.h"
#include "DlgCharCreate.h"
#include "DlgCharRotate.h"
#include "DlgCharSel.h"
#include "DlgCurrencyExchange.h"
#include "HUDFactoryMgr.h"
#include "GameStatusManage.h"
#include "HUDDialog.h"
#include "HUDModalBoxFixture.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "LoginScreenFunctions.h"
#include "ModuleBinding.h"
#include "login/DlgCharCreate.h"
#include "login/DlgCharRotate.h"
#include "login/DlgCharSel.h"
#include "login/DlgLogin.h"
#include "login/IntroAndThreadDlg.h"
#include "CMapMgr.h"
#include "DlgMissionMap.h"
#include "SpecPointers.h"
#include "WorldRecords.h"
#include "kyvwin.h"

namespace {

// Answers map lookups from the records a test puts into m_Maps. Both getters hand out pointers
// into that vector, so they hold only until a test assigns or grows it.
class CMapsTemplate final : public CDataTemplate {
public:
    std::vector<MapData> m_Maps;
    const RecordList<MapData>& GetMapDataList() const override
    {
        // The list is rebuilt at each call, so it follows changes to m_Maps, and a reference
        // returned earlier shows the new contents too.
        m_List.clear();
        for (const MapData& map : m_Maps)
            m_List.push_back(&map);
        return m_List;
    }
    const MapData* GetMapData(uint32_t mapId) const override
    {
        for (const MapData& map : m_Maps)
            if (map.nMapId == mapId)
                return &map;
        // An unknown id gives null: the big map test relies on it with map 44, which is not among
        // its records.
        return nullptr;
    }

private:
    mutable RecordList<MapData> m_List;
};

MapData Map(uint32_t id)
{
    MapData map{};
    map.nMapId = id;
    return map;
}

// Answers character lookups from m_List. An index past the end and an unknown id both give null,
// and the pointers hold until the vector changes.
class CCharList final : public CCharListInfoSpec {
public:
    std::vector<CHAR_DATA> m_List;
    uint32_t GetCharCount() override { return uint32_t(m_List.size()); }
    const CHAR_DATA* GetChar(uint32_t index) override { return index < m_List.size() ? &m_List[index] : nullptr; }
    const CHAR_DATA* FindChar(uint32_t id) override
    {
        for (const CHAR_DATA& record : m_List)
            if (record.GetCharId() == id)
                return &record;
        return nullptr;
    }
};

CHAR_DATA Character(uint32_t id)
{
    CHAR_DATA record{};
    record.nCharId = id;
    return record;
}

// KYV_DATA_HUD is joined to the name as it stands, so it has to end with a separator. A file that
// does not open gives an empty string.
std::string ReadDataFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The 32-bit fields of a recorded message.
std::vector<uint32_t> Fields(const CRecordedMessage& message)
{
    // Whole fields only: a message of 97 bits gives 97 / 32 = 3 fields, and the last bit has to be
    // checked in m_Data itself.
    std::vector<uint32_t> fields(message.m_SizeBits / 32);
    std::memcpy(fields.data(), message.m_Data.data(), fields.size() * 4);
    return fields;
}

// Loads the client module for each test and lets its globals point at the fixture's own status and
// map records. The functions under test are plain functions, so what they did is read from the
// engine's recorded messages and console lines, the shell requests and the windows.
class ClientScriptFunctionsTest : public CModalBoxTest {
protected:
    void SetUp() override
    {
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        // The check comes after loading and binding because it tests their result. A failed
        // assertion here ends SetUp, and the test body does not run.
        ASSERT_EQ(CheckEngineInterfaces(), LT_OK);
        g_pGameStatusSpec = &m_Status;
        g_pDataTemplate = &m_Maps;
        m_Bed.Engine().ClearConsoleLines();
        m_Bed.Engine().ClearRecordedMessages();
        KyvShellRequestsClear();
    }
    void TearDown() override
    {
        // Instance() gives a reference to the shared pointer. A test points it at a window on its
        // own stack, so it is cleared before another test can read it.
        DlgCurrencyExchange::Instance() = nullptr;
        DlgMissionMap::Instance() = nullptr;
        CMapMgr::DestroyInstance();
        g_pGameStatusSpec = nullptr;
        g_pDataTemplate = nullptr;
        QuenloModuleUnload();
        KyvShellRequestsClear();
    }

    // The requests {6, ...} sent to the server shell.
    std::vector<CRecordedMessage> SentToServer()
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& m : m_Bed.Engine().GetRecordedMessages())
            if (m.m_Route == EMessageRoute::ToServer && m.GetGroup() == 6)
                sent.push_back(m);
        return sent;
    }

    // A window of the class built from its layout on the screen.
    template <typename T>
    T* Load(const char* layout)
    {
        auto* window = new T(nullptr, -1, HUD_RECT());
        // The layout is read before the window joins the screen, so on either failure nothing else
        // holds the window and it is deleted here. Once added, it belongs to the screen.
        if (!GetFactoryMgr()->LoadDialogLayout(window, layout) || !m_pScreen->AddWindow(window)) {
            delete window;
            return nullptr;
        }
        return window;
    }

    CGameStatusManage m_Status;
    CMapsTemplate m_Maps;
};

// The percent signs would be replaced, or would read missing arguments, if the text were used as a
// format.
TEST_F(ClientScriptFunctionsTest, DebugOutPrintsTheTextAsItStands)
{
    ScriptDebugOut("%s and %d");
    const std::vector<std::string> lines = m_Bed.Engine().GetConsoleLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "%s and %d");
}

// The keys are virtual key codes: 78 is N, 27 is Escape and 89 is Y. Only the last may raise the
// shutdown count.
TEST_F(ClientScriptFunctionsTest, ShutDownOnlyOnYes)
{
    struct Case {
        int32_t key;
        uint32_t shutdowns;
    } cases[] = {{78, 0}, {27, 0}, {89, 1}};
    uint32_t before = m_Bed.Engine().GetShutdownCount();
    for (const Case& c : cases) {
        // ScriptShutDown asks its question and waits, so the frame and the key press are queued
        // before the call; queued after it, they would come too late.
        m_Bed.QueueFrame();
        m_Bed.QueueInput([&] { m_Bed.PressKey(c.key); });
        ScriptShutDown();
        EXPECT_EQ(m_Bed.Engine().GetShutdownCount() - before, c.shutdowns) << c.key;
        before = m_Bed.Engine().GetShutdownCount();
        EXPECT_FALSE(CHUDDialog::IsModalRunning());
    }
}

TEST_F(ClientScriptFunctionsTest, HideAllLoginDialogsSparesTheGivenAndTheModalWindows)
{
    auto add = [&](int32_t id, bool visible) {
        auto* dialog = new CHUDDialog(nullptr, id, HUD_RECT(0, 0, 100, 100));
        EXPECT_TRUE(m_pScreen->AddWindow(dialog));
        dialog->Show(visible);
        return dialog;
    };
    CHUDDialog* shown = add(1, true);
    CHUDDialog* hidden = add(2, false);
    CHUDDialog* modal = add(3, true);
    CHUDDialog* kept = add(4, true);
    // Pushed as modal, this window must survive both calls below, though neither names it.
    m_pScreen->PushModal(modal);

    HideAllLoginDialogs(kept);
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(modal->IsVisible());
    EXPECT_TRUE(kept->IsVisible());

    HideAllLoginDialogs(nullptr);
    EXPECT_FALSE(kept->IsVisible());
    EXPECT_TRUE(modal->IsVisible());
    m_pScreen->RemoveModal(modal);
}

// No window of these classes exists here. The adapters have to find that out themselves: the
// answer is 0, nothing goes to the server, and the status stays as it was.
TEST_F(ClientScriptFunctionsTest, WithoutTheirWindowsTheAdaptersDoNothingAndAnswerZero)
{
    EXPECT_EQ(ScriptLoginToServer(), 0);
    EXPECT_EQ(ScriptLogoutFromServer(), 0);
    EXPECT_EQ(ScriptInitServerThread(), 0);
    EXPECT_EQ(ScriptSendSelServerThread(), 0);
    EXPECT_EQ(ScriptSendSelCharPick(), 0);
    EXPECT_EQ(ScriptCreateChar(), 0);
    EXPECT_EQ(ScriptRequestGoldExchange(), 0);
    EXPECT_EQ(ScriptRequestGoldTicketExchange(), 0);
    ScriptResetPlayerRotation();
    ScriptResetPlayerStyle();
    ScriptReflashPlayer();
    ScriptResetProvinceAndCity();
    const uint32_t status = m_Status.GetStatus();
    ScriptSetBGStyle(nullptr, 10000);
    EXPECT_TRUE(SentToServer().empty());
    EXPECT_EQ(m_Status.GetStatus(), status);
}

TEST_F(ClientScriptFunctionsTest, TheAdaptersReachTheirWindows)
{
    EXPECT_EQ(ScriptLoginToServer(), 0) << "no login window";
    EXPECT_EQ(ScriptInitServerThread(), 0) << "no line list";
    // Constructing the login and line windows is enough for the adapters to find them, without a
    // screen; the exchange window is set through Instance().
    DlgLogin login(nullptr, 30110, HUD_RECT());
    IntroAndThreadDlg lines(nullptr, 30120, HUD_RECT());
    DlgCurrencyExchange exchange;
    DlgCurrencyExchange::Instance() = &exchange;

    EXPECT_EQ(ScriptLoginToServer(), 0) << "no server chosen";
    EXPECT_EQ(ScriptInitServerThread(), 1);
    EXPECT_EQ(ScriptSendSelServerThread(), 0) << "no line chosen";
    // A window without its layout has nothing typed: it asks nothing.
    EXPECT_EQ(ScriptRequestGoldExchange(), 0);
    EXPECT_EQ(ScriptRequestGoldTicketExchange(), 0);
    EXPECT_TRUE(SentToServer().empty());
}

TEST_F(ClientScriptFunctionsTest, RequestsGoOutAsThirtyTwoBitFields)
{
    ScriptPlayCharSelectPerform(3);
    ScriptReturnToCharSelDialog();
    DlgLogin login(nullptr, 30110, HUD_RECT());
    m_Status.SetStatus(5);
    EXPECT_EQ(ScriptLogoutFromServer(), 1);
    EXPECT_EQ(m_Status.GetStatus(), 3u);

    const std::vector<CRecordedMessage> sent = SentToServer();
    ASSERT_EQ(sent.size(), 3u);
    // Group and message number come first, then the argument: the 3 given to the first call
    // becomes the third field, and the calls without an argument send two fields.
    EXPECT_EQ(Fields(sent[0]), (std::vector<uint32_t>{6, 136, 3}));
    EXPECT_EQ(Fields(sent[1]), (std::vector<uint32_t>{6, 137}));
    EXPECT_EQ(Fields(sent[2]), (std::vector<uint32_t>{6, 15}));
    for (const CRecordedMessage& m : sent) {
        EXPECT_EQ(m.m_SizeBits % 32, 0u);
        EXPECT_EQ(m.m_Flags, 0u);
    }
}

TEST_F(ClientScriptFunctionsTest, TheCharacterWindowsAnswerTheirScriptFunctions)
{
    for (const char* layout : {"DlgChar_Sel.xml", "DlgChar_Rotate.xml", "DlgChar_Create.xml"})
        m_Bed.WriteFile(std::string("HUD/") + layout, ReadDataFile(layout));
    CCharList chars;
    chars.m_List = {Character(12), Character(30)};
    g_pCharListInfoSpec = &chars;
    auto* rotation = Load<DlgCharRotate>("DlgChar_Rotate.xml");
    auto* creation = Load<DlgCharCreate>("DlgChar_Create.xml");
    auto* selection = Load<DlgCharSel>("DlgChar_Sel.xml");
    ASSERT_TRUE(rotation && creation && selection);

    EXPECT_EQ(ScriptSendSelCharPick(), 0); // no character chosen
    // The slots are filled from the two characters before one is chosen. Choosing may send
    // messages itself, so the record is cleared after it and the count of five starts at the next
    // call.
    selection->FillSlots();
    selection->SelectChar(30, 0);
    m_Bed.Engine().ClearRecordedMessages();
    ScriptReturnToCharSelDialog();
    EXPECT_TRUE(selection->IsVisible());
    EXPECT_EQ(ScriptSendSelCharPick(), 1);
    ScriptResetPlayerStyle();
    ScriptReflashPlayer();
    ScriptResetPlayerRotation();
    ScriptResetProvinceAndCity();
    // The return and the pick account for the first three messages and the four calls after them
    // for the two previews, so at least two of those four send nothing.
    const std::vector<CRecordedMessage> sent = SentToServer();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(Fields(sent[0]), (std::vector<uint32_t>{6, INLMSG_CHARCREATE_RETURN}));
    // The selection again, with the notify bit after the id.
    EXPECT_EQ(sent[1].m_SizeBits, 97u);
    EXPECT_EQ(Fields(sent[1]), (std::vector<uint32_t>{6, INLMSG_CHARSELECT_OK, 30}));
    // Three fields fill bytes 0 to 11, so the 97th bit is the lowest bit of byte 12.
    EXPECT_EQ(sent[1].m_Data[12] & 1, 1);
    EXPECT_EQ(Fields(sent[2]), (std::vector<uint32_t>{6, INLMSG_AUTH_REQUEST_PICK_CHAR, 0, 30}));
    // Profession, sex (2: the male button is not checked), face, hair style
    // and colour.
    EXPECT_EQ(Fields(sent[3]), (std::vector<uint32_t>{6, INLMSG_CHARCREATE_PREVIEW, 0, 2, 0, 0, 0}));
    EXPECT_EQ(Fields(sent[4]), (std::vector<uint32_t>{6, INLMSG_CHARCREATE_PREVIEW_REFLASH, 0, 2, 0, 0, 0}));
    g_pCharListInfoSpec = nullptr;
}

// In these cases the argument changes the map only while map 998 is shown and the argument names a
// known map. With 30 shown, the argument 12 is ignored although map 12 exists.
TEST_F(ClientScriptFunctionsTest, SetBigMapFollowsTheShownMap)
{
    m_Maps.m_Maps = {Map(998), Map(12), Map(30)};
    struct Case {
        uint32_t shown; // 0: none
        bool missionVisible;
        int32_t argument;
        uint32_t wantBigMap; // the map the big map then shows
    } cases[] = {
        {998, false, 12, 12},  // world map: the region's map
        {998, true, 44, 998},  // world map, unknown map: nothing
        {30, false, 12, 30},   // another map: the big map stays
        {30, true, 12, 30},
        {0, true, 44, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with a new map manager and mission map, so the map shown by the case
        // before cannot carry over.
        CMapMgr::DestroyInstance();
        DlgMissionMap mission;
        CMapMgr* maps = CMapMgr::GetInstance();
        maps->ShowMap(c.shown ? m_Maps.GetMapData(c.shown) : nullptr);
        mission.Show(c.missionVisible);

        ScriptSetBigMap(c.argument);
        EXPECT_EQ(maps->GetShownMapRecord()->nMapId, c.wantBigMap) << c.shown << " " << c.argument;
        // Only a visible mission map is asked; it stays shown.
        EXPECT_EQ(mission.IsVisible(), c.missionVisible);
    }
}

// The scheme is matched without regard to case, and the address is passed on unchanged. A file
// address, a plain path, an http address with one slash and a missing key open nothing.
TEST_F(ClientScriptFunctionsTest, OpenUrlOpensOnlyWebAddresses)
{
    m_Bed.WriteFile("HUD/Urls.xml", "<StringTable>"
                                    "<String id=\"IDS_WEB\" data=\"https://example.org/pay?a=1\"/>"
                                    "<String id=\"IDS_PLAIN\" data=\"HTTP://example.org/\"/>"
                                    "<String id=\"IDS_FILE\" data=\"file:///c:/windows/system32/cmd.exe\"/>"
                                    "<String id=\"IDS_PATH\" data=\"C:\\game\\update.exe\"/>"
                                    "<String id=\"IDS_SHORT\" data=\"http:/x\"/>"
                                    "</StringTable>");
    ASSERT_TRUE(LoadStringTable("HUD\\Urls.xml"));
    struct Case {
        const char* key;
        const char* opened; // null: nothing opened
    } cases[] = {
        {"IDS_WEB", "https://example.org/pay?a=1"},
        {"IDS_PLAIN", "HTTP://example.org/"},
        {"IDS_FILE", nullptr},
        {"IDS_PATH", nullptr},
        {"IDS_SHORT", nullptr},
        {"IDS_MISSING", nullptr},
    };
    for (const Case& c : cases) {
        KyvShellRequestsClear();
        ScriptOpenUrl(c.key);
        KyvShellRequest request;
        if (c.opened) {
            ASSERT_EQ(KyvShellRequestCount(), 1u) << c.key;
            ASSERT_TRUE(KyvShellRequestAt(0, &request));
            EXPECT_EQ(request.file, c.opened);
        } else {
            EXPECT_EQ(KyvShellRequestCount(), 0u) << c.key;
        }
    }
}

} // namespace
