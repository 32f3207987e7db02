// The bed of the road-into-the-game windows: the window test bed with the
// product's layouts and string table (data/HUD) copied in, the client's code
// loaded and bound to the bed's engine (so requests, notifications, the
// Datalayer, the timer list and the render lock are the client's own), the
// login, world and loading screens, and fakes of the character list, the
// clock of the server, the login and the data tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CharData.h"
#include "CharListInfoSpec.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "Datalayer.h"
#include "DataTemplate.h"
#include "GameStatusManage.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "KyvEngine.h"
#include "LoginSpec.h"
#include "ModuleBinding.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace logintest {

// The name is appended to KYV_HUD_FIXTURES with nothing between them, so the macro has to bring
// its own separator. A file that cannot be opened gives an empty string, and the trouble then
// shows only when the layout made from it is loaded. Binary mode keeps the bytes as they are on
// disk.
inline std::string ReadFixtureFile(const std::string& name)
{
    std::ifstream in(std::string(KYV_HUD_FIXTURES) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works as ReadFixtureFile does, on the product's own layouts. Tests also call it to put a layout
// back after writing a changed one into the bed.
inline std::string ReadSourceFile(const std::string& name)
{
    std::ifstream in(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tests fill m_List directly. The pointers handed out point into that vector, so a record added
// later may move the ones given before.
class CFakeCharList final : public CCharListInfoSpec {
public:
    std::vector<CHAR_DATA> m_List;
    uint32_t GetCharCount() override { return uint32_t(m_List.size()); }
    const CHAR_DATA* GetChar(uint32_t index) override
    {
        // Static, so the address stays valid after the return. An index past the end gives this
        // zeroed record and not null, while FindChar answers null for an unknown id.
        static const CHAR_DATA kNone{};
        return index < m_List.size() ? &m_List[index] : &kNone;
    }
    const CHAR_DATA* FindChar(uint32_t id) override
    {
        for (const CHAR_DATA& record : m_List)
            if (record.GetCharId() == id)
                return &record;
        return nullptr;
    }
};

class CFakeSystemInfo final : public CSystemInfoSpec {
public:
    // The server's clock stands still unless a test changes it, so times computed from it are
    // repeatable.
    uint64_t m_ServerMs = 0;
    uint64_t GetServerTime() override { return m_ServerMs; }
};

class CFakeLogin final : public CLoginSpec {
public:
    std::string m_Account = "tester";
    const char* GetAccountName() override { return m_Account.c_str(); }
    // The chosen server's lines, as the line list reads them.
    std::vector<ServerLineInfo> m_Lines;
    uint32_t GetServerLineCount() override { return uint32_t(m_Lines.size()); }
    // Both line lookups answer null when nothing fits, and their pointers last only until m_Lines
    // is changed.
    const ServerLineInfo* GetServerLine(uint32_t index) override
    {
        return index < m_Lines.size() ? &m_Lines[index] : nullptr;
    }
    const ServerLineInfo* FindServerLine(uint32_t lineId) override
    {
        for (const ServerLineInfo& line : m_Lines)
            if (line.nLineId == lineId)
                return &line;
        return nullptr;
    }
};

// The record lists hold pointers into the vectors and own nothing. Each setter therefore fills its
// vector completely before it takes any address, because growth afterwards would leave the list
// dangling.
class CFakeData final : public CDataTemplate {
public:
    std::map<uint32_t, MapData> m_Maps;
    RecordList<ProvinceTemplate> m_ProvinceList;
    RecordList<CityTemplate> m_CityList;
    std::vector<ProvinceTemplate> m_Provinces;
    std::vector<CityTemplate> m_Cities;
    std::string m_Tip = "tip";

    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }
    const char* GetRandomLoadingTip() const override { return m_Tip.c_str(); }
    const RecordList<ProvinceTemplate>& GetProvinceTemplateList() const override { return m_ProvinceList; }
    const RecordList<CityTemplate>& GetCityTemplateList() const override { return m_CityList; }
    // The direct-mall table: one row per GUI name, in order.
    const DirectMallTemplate* FindDirectMall(const char* name) const override
    {
        // The comparison stops at the field's size, so a szGUIName without an ending NUL is not
        // read past its end. The length check then refuses a longer name that agrees only in the
        // bytes the field can hold. A null name matches no row.
        for (const DirectMallTemplate* row : m_DirectMallList)
            if (name && std::strncmp(row->szGUIName, name, sizeof(row->szGUIName)) == 0 &&
                std::strlen(name) < sizeof(row->szGUIName))
                return row;
        return nullptr;
    }
    const RecordList<DirectMallTemplate>& GetDirectMallList() const override { return m_DirectMallList; }
    void SetDirectMalls(const std::vector<std::string>& names)
    {
        // Assigning zeroed rows replaces the earlier table and fixes the addresses for the loop
        // below. As at most size - 1 characters are copied into a zeroed field, its last byte
        // stays NUL even for a name that is too long.
        m_DirectMalls.assign(names.size(), DirectMallTemplate{});
        m_DirectMallList.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            std::strncpy(m_DirectMalls[i].szGUIName, names[i].c_str(), sizeof(m_DirectMalls[i].szGUIName) - 1);
            m_DirectMallList.push_back(&m_DirectMalls[i]);
        }
    }
    std::vector<DirectMallTemplate> m_DirectMalls;
    RecordList<DirectMallTemplate> m_DirectMallList;

    // The reference stays valid while other maps are added, since std::map does not move its
    // nodes, so a test may set further fields through it. Adding an id a second time wipes the
    // first record.
    MapData& AddMap(uint32_t id, const char* name, int32_t loadingStyle = 0)
    {
        MapData& map = m_Maps[id];
        std::memset(static_cast<void*>(&map), 0, sizeof(map));
        map.nMapId = id;
        std::strncpy(map.szName, name, sizeof(map.szName) - 1);
        map.iLoadingBGStyle = loadingStyle;
        return map;
    }
    void SetPlaces(std::vector<ProvinceTemplate> provinces, std::vector<CityTemplate> cities)
    {
        // The vectors are moved into the members first and the lists are built from the members.
        // Addresses taken from the parameters would die with this call.
        m_Provinces = std::move(provinces);
        m_Cities = std::move(cities);
        m_ProvinceList.clear();
        m_CityList.clear();
        for (const ProvinceTemplate& p : m_Provinces)
            m_ProvinceList.push_back(&p);
        for (const CityTemplate& c : m_Cities)
            m_CityList.push_back(&c);
    }
};

class CFakeObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    bool m_bHasPlayer = false;
    // Null until a test sets m_bHasPlayer; filling m_Player alone does not make a player.
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_Player : nullptr; }
};

// A character record with the fields the windows read.
inline CHAR_DATA MakeChar(uint32_t id, const char* name, uint32_t profession = 1, uint32_t level = 10,
                          uint32_t map = 0, uint32_t restoreDeadline = 0)
{
    CHAR_DATA record{};
    record.nCharId = id;
    std::strncpy(record.szName, name, sizeof(record.szName) - 1);
    // SetWordAt is given a word index, written here as an offset divided by four: 80 / 4 is word
    // 20, 136 / 4 word 34, 168 / 4 word 42 and 984 / 4 word 246. The record starts zeroed, so the
    // remaining fields read as 0.
    record.SetWordAt(80 / 4, profession);
    record.SetWordAt(136 / 4, level);
    record.SetWordAt(168 / 4, map);
    record.SetWordAt(984 / 4, restoreDeadline);
    return record;
}

// Reads a recorded message field by field.
class CFields {
public:
    // Only a reference is kept, so the message must outlive the reader.
    explicit CFields(const CRecordedMessage& message) : m_Message(message) {}
    // Takes n bits, at most 64, lowest bit of each byte first: from the byte 0x2C, Bits(4) gives
    // 0xC and the next Bits(4) gives 0x2. Bits past the end of the data read as 0 and still move
    // the position on, so a message that is too short does not stop the reader.
    uint64_t Bits(uint32_t n)
    {
        uint64_t value = 0;
        for (uint32_t i = 0; i < n; ++i, ++m_Bit)
            if (m_Bit / 8 < m_Message.m_Data.size() && (m_Message.m_Data[m_Bit / 8] >> (m_Bit % 8)) & 1)
                value |= uint64_t(1) << i;
        return value;
    }
    uint32_t U32() { return uint32_t(Bits(32)); }
    std::vector<uint8_t> Bytes(size_t count)
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < count; ++i)
            bytes.push_back(uint8_t(Bits(8)));
        return bytes;
    }
    // The position can run past the end, so the difference is held at 0 and does not wrap round to
    // a huge unsigned number.
    uint32_t Remaining() const { return m_Message.m_SizeBits > m_Bit ? m_Message.m_SizeBits - m_Bit : 0; }

private:
    const CRecordedMessage& m_Message;
    uint32_t m_Bit = 0;
};

// Derived fixtures adapt the bed through BedOptions and WriteBootFiles. Both are reached from
// SetUp and not from a constructor, so the derived versions are the ones that run.
class LoginWindowTest : public ::testing::Test {
protected:
    virtual CHudTestBed::Options BedOptions() const { return CHudTestBed::Options(); }
    // With options that do not boot: the files to change before the bed
    // boots (style sheets of the test's own).
    virtual void WriteBootFiles() {}

    void SetUp() override
    {
        const CHudTestBed::Options options = BedOptions();
        m_pBed = std::make_unique<CHudTestBed>(options);
        // With boot off, the bed's files can still be replaced before the one Boot call made here.
        // A failed ASSERT in SetUp skips the test's body, but TearDown still runs.
        if (!options.boot) {
            WriteBootFiles();
            ASSERT_EQ(m_pBed->Boot(), 1);
        }
        // The layouts are copies in the bed's own folder, so a test can overwrite one to provoke a
        // failure without touching the product's data.
        for (const char* layout :
             {"DlgLevelLoading.xml", "DlgChar_Sel.xml", "DlgChar_Rotate.xml", "DlgChar_Create.xml",
              "DlgChar_IntroAndThread.xml", "DlgChar_SelExit.xml", "DlgServerList.xml", "DlgLogin.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, ReadSourceFile(layout));
        for (const char* box : {"DlgMessageBox.xml", "DlgInputBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + box, ReadFixtureFile(box));
        // Stored under a name of its own. It is written with a forward slash and loaded with a
        // backslash, and both mean the same file in the bed.
        m_pBed->WriteFile("HUD/LoginStrings.xml", ReadSourceFile("StringTable.xml"));
        LoadStringTable("HUD\\LoginStrings.xml");
        QuenloModuleLoad();
        BindMasterDatabase(m_pBed->Engine().GetMasterDatabase());
        ASSERT_EQ(CheckEngineInterfaces(), LT_OK);
        // The client's global pointers now lead to members of this fixture. TearDown has to clear
        // them, as the members are gone once the test ends.
        g_pDataTemplate = &m_Data;
        g_pCharListInfoSpec = &m_Chars;
        g_pSystemInfoSpec = &m_SystemInfo;
        g_pLoginSpec = &m_Login;
        g_pServerObjectMgr = &m_Objects;
        g_pGameStatusSpec = &m_Status;
        for (int32_t key : {kScreenLogin, kScreenWorld, kScreenLoading}) {
            auto* screen = new CHUDScreen(key, "Screen");
            GetWindowManager()->AddScreen(screen);
        }
        // Load puts windows on the login screen by default and AnswerBox searches the active
        // screen, so the two agree as long as a test changes neither.
        GetWindowManager()->SetActiveScreen(kScreenLogin);
        // What the set-up itself sent or printed is dropped, so a test's counts start from
        // nothing.
        m_pBed->Engine().ClearRecordedMessages();
        m_pBed->Engine().ClearConsoleLines();
    }
    void TearDown() override
    {
        // The windows go with the toolkit, before the client's services.
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
        g_pCharListInfoSpec = nullptr;
        g_pSystemInfoSpec = nullptr;
        g_pLoginSpec = nullptr;
        g_pServerObjectMgr = nullptr;
        g_pGameStatusSpec = nullptr;
        // The bed goes last because the client code unloaded above was bound to its engine.
        m_pBed.reset();
    }

    // A window of the class built from the layout on the screen; null when
    // the layout does not load (the screen keeps nothing then).
    template <typename T>
    T* Load(const char* layout, int32_t screenKey = kScreenLogin)
    {
        CHUDScreen* screen = GetWindowManager()->FindScreen(screenKey);
        auto* window = new T(nullptr, -1, HUD_RECT());
        // AddWindow is tried only after the layout has loaded. If either step fails the window is
        // still ours to delete; once both succeed it stands on the screen, and the caller must not
        // delete the pointer.
        if (!GetFactoryMgr()->LoadDialogLayout(window, layout) || !screen->AddWindow(window)) {
            delete window;
            return nullptr;
        }
        return window;
    }

    // Hands the client {7, event, fields} as the engine delivers one.
    template <typename Fields>
    void Notify(uint32_t eventId, Fields&& fields)
    {
        // The message is built as a whole, group word and event id included, and then read back.
        // The two 32-bit reads step over that head, so Dispatch receives the reader standing at
        // the first word that the callback wrote. Writer and reader each get a reference here and
        // are released after the dispatch.
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(m_pBed->Engine().GetCommon()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        writer->WriteBits(7, 32);
        writer->WriteBits(eventId, 32);
        fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        reader->ReadBits(32);
        reader->ReadBits(32);
        Datalayer::GetInstance()->Dispatch(eventId, reader);
        reader->Release();
        writer->Release();
    }
    void Notify(uint32_t eventId)
    {
        Notify(eventId, [](IMessageWriter&) {});
    }

    // Returns copies, in recorded order, so the result survives a later clearing of the engine's
    // list. The tests use group 6 for requests to the server and group 7 for notifications to the
    // client.
    std::vector<CRecordedMessage> Sent(EMessageRoute route, uint32_t group) const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            if (m.m_Route == route && m.GetGroup() == group)
                sent.push_back(m);
        return sent;
    }
    // The requests' event ids, oldest first.
    std::vector<uint32_t> RequestIds() const
    {
        std::vector<uint32_t> ids;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            // The first word is the group and the second the event id, so one word is read and
            // dropped.
            CFields read(m);
            read.U32();
            ids.push_back(read.U32());
        }
        return ids;
    }
    // The next modal box (a message or an input box) is read into m_Boxes
    // and answered: 'button' 1 presses OK or Yes, 4 No, 8 Cancel, 0 leaves
    // it (the empty queue then ends it); an input box gets 'typed' first.
    // 'during' runs while the box is up.
    void AnswerBox(int32_t button, std::u16string typed = u"", std::function<void()> during = nullptr)
    {
        // The answer is only queued here, so call this before the call that opens the box. The
        // arguments are captured by value because the lambda runs after this method has returned.
        m_pBed->QueueInput([this, button, typed, during] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            // The newest box: one that is closing may still stand below it.
            auto newest = [screen](const char* name) {
                // The wanted name travels through a void pointer, hence the const_cast; the
                // predicate only reads it.
                return screen->FindTopWindowIf(
                    [](CHUDWindow* window, void* wanted) {
                        return window->GetWindowName() == static_cast<const char*>(wanted);
                    },
                    const_cast<char*>(name), true);
            };
            if (auto* box = dynamic_cast<CHUDMessageBox*>(newest("DlgMessageBox"))) {
                // The caption is taken before the click, while the box is certain to be standing.
                m_Boxes.push_back(box->GetLabel()->GetCaption());
                // 2 is treated as 1 here. For an input box only 1 and 8 press anything.
                if (button == 1 || button == 2)
                    box->GetYesOkButton()->Click();
                else if (button == 4)
                    box->GetNoButton()->Click();
                else if (button == 8)
                    box->GetCancelButton()->Click();
            } else if (auto* input = dynamic_cast<CHUDInputBox*>(newest("DlgInputBox"))) {
                m_Boxes.push_back(input->GetLabel()->GetCaption());
                // Typed as a player types, so that OK follows the text.
                CHUDEditBox* edit = input->GetActiveEdit();
                // Focus is set from the outside in, screen to box to edit, so that Type reaches
                // the edit.
                screen->SetFocusWindow(input);
                input->SetFocusWindow(edit);
                edit->SetFocus(true);
                m_pBed->Type(typed);
                if (button == 1)
                    input->GetOKButton()->Click();
                else if (button == 8)
                    input->GetCancelButton()->Click();
            } else {
                // Recorded as an entry of its own, so a box that never came shows up in a
                // comparison of texts and does not pass in silence.
                m_Boxes.push_back(u"<no box>");
            }
            // This runs after the click above, within the same queued input, so a test can deliver
            // server messages between the press and the end of that input.
            if (during)
                during();
        });
    }
    std::u16string Text(const char* key) const { return GetHUDString(key); }

    // The game's message boxes open on the screen, oldest first.
    static std::vector<TKyvMessageBox*> OpenKyvBoxes(int32_t screenKey = kScreenLogin)
    {
        std::vector<TKyvMessageBox*> boxes;
        CHUDScreen* screen = GetWindowManager()->FindScreen(screenKey);
        // Other windows fall out by the cast, and boxes that are hidden but still on the screen by
        // the visibility check.
        for (CHUDWindow* window : screen->GetTopWindows())
            if (auto* box = dynamic_cast<TKyvMessageBox*>(window))
                if (box->IsVisible())
                    boxes.push_back(box);
        return boxes;
    }
    // Their texts, oldest first.
    static std::vector<std::u16string> OpenKyvTexts(int32_t screenKey = kScreenLogin)
    {
        std::vector<std::u16string> texts;
        for (TKyvMessageBox* box : OpenKyvBoxes(screenKey))
            texts.push_back(box->GetLabel()->GetCaption());
        return texts;
    }
    // Closes them without pressing a button.
    static void CloseKyvBoxes(int32_t screenKey = kScreenLogin)
    {
        // The loop walks the collected vector and not the screen's own list, so a Close that
        // changes the list cannot upset it.
        for (TKyvMessageBox* box : OpenKyvBoxes(screenKey))
            box->Close();
    }

    // A part of a line is enough to match. Lines stay until ClearConsoleLines, so clear them first
    // when an earlier step may have printed the same text.
    bool ConsoleHas(const std::string& line) const
    {
        for (const std::string& printed : m_pBed->Engine().GetConsoleLines())
            if (printed.find(line) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<CHudTestBed> m_pBed;
    // Grows through the whole test, one entry per answered box; tests read back() for the newest
    // or size() for how many came.
    std::vector<std::u16string> m_Boxes;
    CFakeData m_Data;
    CFakeCharList m_Chars;
    CFakeSystemInfo m_SystemInfo;
    CFakeLogin m_Login;
    CFakeObjects m_Objects;
    CGameStatusManage m_Status;
};

} // namespace logintest
