// The client shell's code on the headless engine: the client module's load
// and binding, fakes of what it reads of the shared module (the data tables,
// the game status, the server object manager, the misc spec), notifications
// sent to the client as the shared module sends them, and the messages the
// client sent, read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "FakeClientFXService.h"
#include "BuffSpec.h"
#include "CharData.h"
#include "CharRecords.h"
#include "ClientGuiHooks.h"
#include "HUDSystem.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "GameStatusManage.h"
#include "GuideManage.h"
#include "GuideSystemService.h"
#include "HUDDialog.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvClientShell.h"
#include "KyvEngine.h"
#include "MiscSpec.h"
#include "ModuleBinding.h"
#include "ServerObjectMgr.h"
#include "WorldRecords.h"
#include "SpecPointers.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace shelltest {

// A temporary folder of the running test's own (tests run side by side):
// the stem, the suite and the test name.
inline std::filesystem::path TestFolder(const char* stem)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) /
           (std::string(stem) + "_" + test->test_suite_name() + "_" + test->name());
}

// Data tables with the records a test puts in.
class CFakeDataTemplate : public CDataTemplate {
public:
    std::vector<OperateRule> m_Rules;
    std::map<uint32_t, Error> m_Errors;
    std::vector<MapData> m_Maps;
    std::vector<CursorIcon> m_Cursors;
    std::map<uint32_t, FlightDisplayTemplate> m_Flights;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, MathScriptFormula> m_Formulas;
    std::map<uint32_t, ModelTemplate> m_Models;
    std::map<uint32_t, SoundTemplate> m_Sounds;
    std::map<uint32_t, MusicIndex> m_Music;

    const RecordList<OperateRule>& GetOperateRulesByState(uint32_t state) const override
    {
        return Select(m_ByState, state, [state](const OperateRule& r) { return r.nStateId == state; });
    }
    const RecordList<OperateRule>& GetOperateRulesByLimitType(uint32_t type) const override
    {
        return Select(m_ByType, type, [type](const OperateRule& r) { return r.nLimitType == type; });
    }
    const Error* GetErrorTemplate(uint32_t id) const override { return Find(m_Errors, id); }
    const RecordList<MapData>& GetMapDataList() const override
    {
        m_MapList.clear();
        for (const MapData& map : m_Maps)
            m_MapList.push_back(&map);
        return m_MapList;
    }
    const CursorIcon* GetCursorIcon(uint32_t camp, uint32_t state) const override
    {
        for (const CursorIcon& icon : m_Cursors)
            if (icon.nCampId == camp && icon.nCursorState == state)
                return &icon;
        return nullptr;
    }
    const FlightDisplayTemplate* GetFlightDisplayTemplate(uint32_t id) const override { return Find(m_Flights, id); }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return Find(m_Items, id); }
    const MathScriptFormula* GetMathScriptFormula(uint32_t id) const override { return Find(m_Formulas, id); }
    const ModelTemplate* GetModelTemplate(uint32_t id) const override { return Find(m_Models, id); }
    const SoundTemplate* GetSoundTemplate(uint32_t id) const override { return Find(m_Sounds, id); }
    const MusicIndex* GetMusicIndex(uint32_t listId) const override { return Find(m_Music, listId); }

    OperateRule& AddRule(uint32_t state, uint32_t limitType, int32_t param1 = 0, int32_t param2 = 0,
                         uint32_t message = 0, const char* tips = "", uint32_t stateParam = 0)
    {
        OperateRule rule;
        std::memset(&rule, 0, sizeof(rule));
        rule.nStateId = state;
        rule.nStateParam = stateParam;
        rule.nLimitType = limitType;
        rule.iLimitParam1 = param1;
        rule.iLimitParam2 = param2;
        rule.nErrorTblId = message;
        std::strncpy(rule.szTips, tips, sizeof(rule.szTips) - 1);
        m_Rules.reserve(64);
        m_Rules.push_back(rule);
        return m_Rules.back();
    }
    void AddError(uint32_t id, const char* text, int32_t colour, int32_t sound, int32_t point)
    {
        Error record;
        std::memset(&record, 0, sizeof(record));
        record.iID = id;
        std::strncpy(record.szChinese, text, sizeof(record.szChinese) - 1);
        record.iColor = colour;
        record.iSound = sound;
        record.iPoint = point;
        m_Errors[id] = record;
    }

private:
    template <typename M>
    static const typename M::mapped_type* Find(const M& map, uint32_t id)
    {
        auto it = map.find(id);
        return it == map.end() ? nullptr : &it->second;
    }
    template <typename Test>
    const RecordList<OperateRule>& Select(std::map<uint32_t, RecordList<OperateRule>>& cache, uint32_t key,
                                          Test&& test) const
    {
        RecordList<OperateRule>& list = cache[key];
        list.clear();
        for (const OperateRule& rule : m_Rules)
            if (test(rule))
                list.push_back(&rule);
        return list;
    }

    mutable std::map<uint32_t, RecordList<OperateRule>> m_ByState;
    mutable std::map<uint32_t, RecordList<OperateRule>> m_ByType;
    mutable RecordList<MapData> m_MapList;
};

// An NPC appear record with the kind, hit points and state the client reads.
inline NpcInfoEntry NpcRecord(int8_t kind, uint32_t hitPoints, uint8_t state)
{
    NpcInfoEntry record{};
    record.byKind = uint8_t(kind);
    record.nHp = hitPoints;
    record.byState = state;
    return record;
}

// The server object manager's answers a test sets.
class CFakeServerObjectMgr : public CServerObjectMgr {
public:
    CHAR_DATA m_PlayerData{};
    bool m_bHasPlayer = false;
    std::map<uint64_t, NpcInfoEntry> m_Npcs;
    std::map<uint64_t, CHAR_DATA> m_OtherPlayers;
    std::map<uint64_t, uint64_t> m_Owners;
    std::map<uint64_t, uint32_t> m_NpcOwners;
    std::map<uint64_t, ModelInfoEntry> m_ActiveModels;
    CGameObjectBase m_OtherPlayerObject;
    CGameObjectBase m_ActiveModelObject;

    CGameObjectBase* GetActiveModelObject(uint64_t id) override
    {
        return m_ActiveModels.count(id) ? &m_ActiveModelObject : nullptr;
    }
    const ModelInfoEntry* GetActiveModelData(uint64_t id) override
    {
        auto it = m_ActiveModels.find(id);
        return it == m_ActiveModels.end() ? nullptr : &it->second;
    }

    uint32_t GetNpcOwnerId(uint64_t id) override
    {
        auto it = m_NpcOwners.find(id);
        return it == m_NpcOwners.end() ? CServerObjectMgr::GetNpcOwnerId(id) : it->second;
    }

    uint32_t GetPlayerId() override { return m_bHasPlayer ? m_PlayerData.GetCharId() : 999; }
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_PlayerData : nullptr; }
    CGameObjectBase* GetOtherPlayer(uint64_t id) override
    {
        return m_OtherPlayers.count(id) ? &m_OtherPlayerObject : nullptr;
    }
    const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) override
    {
        auto it = m_OtherPlayers.find(id);
        return it == m_OtherPlayers.end() ? nullptr : &it->second;
    }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
    uint64_t GetPlayerObjectHandle(uint64_t id) override
    {
        auto it = m_Owners.find(id);
        return it == m_Owners.end() ? 0 : it->second;
    }
    // Tests write the records above in place, so the count of record
    // changes is worked out from what they hold: it moves with any byte of
    // a record, an id, a record added or removed, and differs between two
    // managers (the manager's own count is part of it).
    bool GetRecordChanges(uint64_t* changes) override
    {
        uint64_t own = 0;
        if (!changes || !CServerObjectMgr::GetRecordChanges(&own))
            return false;
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](const void* bytes, size_t size) {
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
        };
        mix(&own, sizeof(own));
        mix(&m_bHasPlayer, sizeof(m_bHasPlayer));
        mix(&m_PlayerData, sizeof(m_PlayerData));
        auto table = [&mix](const auto& records) {
            const size_t count = records.size();
            mix(&count, sizeof(count));
            for (const auto& [id, record] : records) {
                mix(&id, sizeof(id));
                mix(&record, sizeof(record));
            }
        };
        table(m_Npcs);
        table(m_OtherPlayers);
        table(m_NpcOwners);
        *changes = hash;
        return true;
    }
};

// What the player controller reports to the misc spec.
class CRecordingMiscSpec : public CMiscSpec {
public:
    std::vector<uint32_t> m_Modes;
    std::vector<LTVector> m_Directions;
    void SetMoveMode(uint32_t mode) override { m_Modes.push_back(mode); }
    void SetMoveDirection(const LTVector& direction) override { m_Directions.push_back(direction); }
    bool IsNonNpcObject(uint64_t id) override { return id != 0; }
};

// A recorded message read field by field from a bit.
class CRecordReader {
public:
    explicit CRecordReader(const CRecordedMessage& message, uint32_t bit = 0) : m_Message(message), m_Bit(bit) {}
    uint64_t Bits(uint32_t n)
    {
        uint64_t value = 0;
        for (uint32_t i = 0; i < n; ++i, ++m_Bit)
            if (m_Bit / 8 < m_Message.m_Data.size() && (m_Message.m_Data[m_Bit / 8] >> (m_Bit % 8)) & 1)
                value |= uint64_t(1) << i;
        return value;
    }
    uint32_t U32() { return uint32_t(Bits(32)); }
    float Float()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    LTVector Vector()
    {
        const float x = Float(), y = Float(), z = Float();
        return LTVector(x, y, z);
    }
    std::string Text()
    {
        std::string text;
        while (m_Bit < m_Message.m_SizeBits) {
            const char c = char(Bits(8));
            if (!c)
                break;
            text.push_back(c);
        }
        return text;
    }
    bool AtEnd() const { return m_Bit >= m_Message.m_SizeBits; }

private:
    const CRecordedMessage& m_Message;
    uint32_t m_Bit;
};

// A screen of the toolkit's window manager (the first one added is the
// active one); the module's unload deletes it with its windows.
inline CHUDScreen* AddScreen(int32_t key)
{
    CHUDWindowManager* manager = GetWindowManager();
    if (CHUDScreen* screen = manager->FindScreen(key))
        return screen;
    auto* screen = new CHUDScreen(key, "ScreenTest");
    manager->AddScreen(screen);
    return screen;
}

// A top window of the screen with the id, shown or hidden; the screen owns
// it.
inline CHUDDialog* AddDialog(CHUDScreen* screen, int32_t id, bool visible)
{
    auto* dialog = new CHUDDialog(nullptr, id, HUD_RECT(0, 0, 100, 100));
    if (!screen->AddWindow(dialog)) {
        delete dialog;
        return nullptr;
    }
    dialog->Show(visible);
    return dialog;
}

// The guide spec, recording the check-point events it is offered.
class CRecordingGuideManage final : public CGuideManage {
public:
    struct Event {
        int32_t nType;
        uint32_t nA, nB;
        bool operator==(const Event&) const = default;
    };
    int FireCheckPoints(int32_t type, uint32_t a, uint32_t b, const char* = nullptr) override
    {
        m_Events.push_back({type, a, b});
        return 1;
    }
    std::vector<Event> m_Events;
};

// The guide service, recording the game events the shell reports; it
// installs itself and puts back the service it found.
class CRecordingGuideService final : public IGuideSystemService {
public:
    CRecordingGuideService() : m_pSaved(GetGuideSystemService()) { SetGuideSystemService(this); }
    ~CRecordingGuideService() override { SetGuideSystemService(m_pSaved); }
    CRecordingGuideService(const CRecordingGuideService&) = delete;
    CRecordingGuideService& operator=(const CRecordingGuideService&) = delete;

    void Init() override {}
    void Update() override {}
    void RenderPopups() override {}
    void ClearLabels() override {}
    int32_t MouseMessage(int32_t type, int32_t, int32_t) override
    {
        m_MouseTypes.push_back(type);
        return 0;
    }
    int32_t FireEvent(int32_t kind, int32_t param, const char*) override
    {
        m_Events.push_back({uint32_t(kind), uint32_t(param)});
        return 0;
    }
    void ShowTestLabel(int32_t labelId) override { m_TestLabels.push_back(labelId); }

    std::vector<std::pair<uint32_t, uint32_t>> m_Events;
    std::vector<int32_t> m_MouseTypes;
    std::vector<int32_t> m_TestLabels;

private:
    IGuideSystemService* m_pSaved;
};

// The buff spec with the local player's buff states set by the test.
class CStateBuffSpec final : public CBuffSpec {
public:
    int32_t HasBuffState(uint32_t effectType) override { return m_States.count(effectType) ? 1 : 0; }
    std::set<uint32_t> m_States;
};

// The client's code loaded and bound to a headless engine, on the manual
// clock, with the fakes in place of the shared module's objects.
// The shell's code runs here without the windows above it: a GUI root that
// starts the toolkit's system as the product's does, but no windows, and is
// ready after its last step, as the shell reads it.
inline void InstallStandInGuiRoot()
{
    static bool ready = false;
    ready = false;
    ClientGuiHooks& hooks = GetClientGuiHooks();
    hooks.initHUDSystem = [](uint32_t width, uint32_t height) {
        return GetHUDSystem()->Init(int32_t(width), int32_t(height), "");
    };
    hooks.initHUD = [] { return 1; };
    hooks.postInitHUD = [] { return int(ready = true); };
    hooks.isHUDReady = [] { return ready; };
    hooks.shutdownHUD = [] { ready = false; };
    hooks.resetObjectBanks = [] {};
    hooks.canOpenDialog = [](CHUDDialog*) { return true; };
    hooks.onDialogActivated = [](CHUDDialog*) {};
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KyvClockSetManual(1000, 1700000000000ull);
        m_Engine.RestartClock(1.0f);
        KyvResetAsyncKeyStates();
        QuenloModuleLoad();
        InstallStandInGuiRoot();
        BindMasterDatabase(m_Engine.GetMasterDatabase());
        ASSERT_EQ(CheckEngineInterfaces(), LT_OK);
        g_pGameStatusSpec = &m_Status;
        g_pDataTemplate = &m_Data;
        g_pServerObjectMgr = &m_Objects;
        g_pMiscSpec = &m_Misc;
        SetClientFXService(&m_Effects);
        m_Engine.ClearConsoleLines();
        m_Engine.ClearRecordedMessages();
    }
    void TearDown() override
    {
        QuenloModuleUnload();
        GetClientGuiHooks() = ClientGuiHooks();
        SetClientFXService(nullptr);
        g_pGameStatusSpec = nullptr;
        g_pDataTemplate = nullptr;
        g_pServerObjectMgr = nullptr;
        g_pMiscSpec = nullptr;
        g_pItemDAO = nullptr;
        g_pTeamManage = nullptr;
        KyvResetAsyncKeyStates();
        KyvClockSetReal();
    }

    // Sends the client {7, event, fields} as the shared module does and
    // hands it to the client's message callback.
    void Notify(uint32_t eventId, const std::function<void(IMessageWriter&)>& fields = nullptr)
    {
        Deliver([&](IMessageWriter& w) {
            w.WriteBits(7, 32);
            w.WriteBits(eventId, 32);
            if (fields)
                fields(w);
        });
    }
    // Hands the client shell an engine message built by 'fields', as the
    // engine delivers one.
    void Deliver(const std::function<void(IMessageWriter&)>& fields)
    {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        GetLoadedClientShell()->OnMessage(reader);
        reader->Release();
        writer->Release();
    }

    // The messages sent to the server shell (route ToServer) with the group,
    // oldest first.
    std::vector<CRecordedMessage> SentToServer(uint32_t group) const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& m : m_Engine.GetRecordedMessages())
            if (m.m_Route == EMessageRoute::ToServer && m.GetGroup() == group)
                sent.push_back(m);
        return sent;
    }
    // The notifications the client sent itself.
    std::vector<CRecordedMessage> SentToSelf() const
    {
        std::vector<CRecordedMessage> sent;
        for (const CRecordedMessage& m : m_Engine.GetRecordedMessages())
            if (m.m_Route == EMessageRoute::ToClient)
                sent.push_back(m);
        return sent;
    }

    CKyvEngine m_Engine;
    CGameStatusManage m_Status;
    CFakeDataTemplate m_Data;
    CFakeServerObjectMgr m_Objects;
    CRecordingMiscSpec m_Misc;
    shelltest::CFakeClientFXService m_Effects;
};

} // namespace shelltest
