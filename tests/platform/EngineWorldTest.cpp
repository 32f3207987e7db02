// The headless engine's world: segment queries on the boxes tests place,
// level data, effect messages, the view and world boxes, model files,
// attachments, object messages handed to module objects, and the object
// walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ClientShellStub.h"
#include "KyvEngine.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "iservershell.h"
#include "kyvwin.h"
#include "ltserverobj.h"

namespace {

// A module class of the test's own: it keeps what its messages gave it.
class CProbe final : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override
    {
        m_Codes.push_back(code);
        if (code == MID_MODELSTRINGKEY) {
            const auto* key = static_cast<const ModelStringKey*>(data);
            std::string words;
            for (int32_t i = 0; i < key->m_nWords; ++i)
                words += (i ? " " : "") + std::string(key->m_ppWords[i]);
            m_Keys.push_back({words, uint32_t(parameter)});
        }
        if (code == MID_PRECREATE && s_pServer) {
            char text[64] = {};
            if (s_pServer->GetPropString("Label", text, sizeof(text)) == LT_OK)
                m_Label = text;
            bool flag = false;
            if (s_pServer->GetPropBool("Flag", &flag) == LT_OK)
                m_Flag = flag;
        }
        return ILTBaseClass::EngineMessageFn(code, data, parameter);
    }
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override
    {
        message->SeekTo(0);
        m_Messages.push_back(message->ReadBits(32));
        m_Sender = sender;
        return 1;
    }
    static ILTServer* s_pServer;
    std::vector<uint32_t> m_Codes;
    std::vector<uint32_t> m_Messages;
    // The string keys heard: their words and tracker.
    std::vector<std::pair<std::string, uint32_t>> m_Keys;
    std::string m_Label;
    bool m_Flag = false;
    HOBJECT m_Sender = nullptr;
};
ILTServer* CProbe::s_pServer = nullptr;

ILTBaseClass* ConstructProbe(void* memory)
{
    return new (memory) CProbe();
}

void DestructProbe(ILTBaseClass* object)
{
    object->~ILTBaseClass();
}

// A module class whose updates go to one log for all of them; an update may
// ask for the next one, or remove another object.
class CUpdater final : public BaseClass {
public:
    ~CUpdater() override { s_Freed.push_back(m_Name); }
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override
    {
        if (code == MID_UPDATE) {
            s_Log.push_back(m_Name);
            if (m_hWakes) {
                CProbe::s_pServer->SetNextUpdate(m_hWakes, 0.125f);
                m_hWakes = nullptr;
            }
            if (m_bRemovesSelf) {
                m_bRemovesSelf = false;
                if (m_pClient)
                    m_pClient->RemoveObject(m_hObject);
                else
                    CProbe::s_pServer->RemoveObject(m_hObject);
            }
            if (m_fAgain > 0.0f && CProbe::s_pServer->SetNextUpdate(m_hObject, m_fAgain) != LT_OK)
                s_Log.push_back(m_Name + " refused");
            if (m_hRemoves) {
                CProbe::s_pServer->RemoveObject(m_hRemoves);
                m_hRemoves = nullptr;
            }
        }
        return ILTBaseClass::EngineMessageFn(code, data, parameter);
    }
    static std::vector<std::string> s_Log;
    // The names of the updaters freed, in order.
    static std::vector<std::string> s_Freed;
    std::string m_Name;
    float m_fAgain = 0.0f;
    HOBJECT m_hRemoves = nullptr;
    // Asks for that object's update an eighth of a second on, once.
    HOBJECT m_hWakes = nullptr;
    // Takes its own engine object away once, through the client's call when
    // it has one, before it asks again.
    bool m_bRemovesSelf = false;
    ILTClient* m_pClient = nullptr;
};
std::vector<std::string> CUpdater::s_Log;
std::vector<std::string> CUpdater::s_Freed;

ILTBaseClass* ConstructUpdater(void* memory)
{
    return new (memory) CUpdater();
}

// The platform clock held still for a test, and moved by hand.
class CManualClock {
public:
    CManualClock() { KyvClockSetManual(1000, 1700000000000ULL); }
    ~CManualClock() { KyvClockSetReal(); }
    CManualClock(const CManualClock&) = delete;
    CManualClock& operator=(const CManualClock&) = delete;
};

// A server shell that notes the world calls the engine makes, in order; a
// client entering the world gets the probe it is given.
class CWorldServerShell final : public IServerShellStub {
public:
    const char* GetClassName() override { return "CWorldServerShell"; }
    LTRESULT OnServerInitialized() override { return LT_OK; }
    void OnServerTerm() override {}
    void OnAddClient(HCLIENT client) override { m_Calls.push_back(client == m_hClient ? "add" : "add ?"); }
    void OnRemoveClient(HCLIENT) override { m_Calls.push_back("remove"); }
    void ResetLiteObjects(void*) override { m_Calls.push_back("lite"); }
    void PrepareWorld() override { m_Calls.push_back("prepare"); }
    ILTBaseClass* OnClientEnterWorld(HCLIENT client) override
    {
        m_Calls.push_back(client == m_hClient ? "enter" : "enter ?");
        return m_pPlayer;
    }
    void ResetObjectManager(void* client) override { m_Calls.push_back(client == m_hClient ? "leave" : "leave ?"); }
    void Update(float) override { m_Calls.push_back("update"); }
    void OnMessage(HCLIENT, IMessageReader*) override {}
    void CacheFiles() override { m_Calls.push_back("cache"); }
    void SeedRandom(uint32_t) override {}

    HCLIENT m_hClient = nullptr;
    ILTBaseClass* m_pPlayer = nullptr;
    std::vector<std::string> m_Calls;
};

class CWorldClientShell final : public CClientShellStub {
public:
    void OnEnterWorld() override { m_pServer->m_Calls.push_back("client enters"); }
    void RefreshNearbyObjectFx() override { m_pServer->m_Calls.push_back("near effects"); }
    void Update() override { m_pServer->m_Calls.push_back("client frame"); }
    void OnExitWorld() override { m_pServer->m_Calls.push_back("client leaves"); }
    void OnObjectRemoved(HOBJECT object) override
    {
        m_Removed.push_back(object);
        // The handle still answers while the client lets go of it.
        m_bAliveWhenTold = m_pEngine->IsObjectAlive(object);
    }
    uint32_t OnObjectUpdateNotify(HOBJECT object, uint32_t, uint32_t) override
    {
        m_Updated.push_back(object);
        return 0;
    }
    CWorldServerShell* m_pServer = nullptr;
    CKyvEngine* m_pEngine = nullptr;
    std::vector<HOBJECT> m_Updated;
    std::vector<HOBJECT> m_Removed;
    bool m_bAliveWhenTold = false;
};

class EngineWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CProbe::s_pServer = m_Engine.GetServer();
        m_Class = ClassDef{"Probe", nullptr, 0, &ConstructProbe, &DestructProbe, nullptr, 0, nullptr,
                           int32_t(sizeof(CProbe)), {nullptr, nullptr}};
        m_UpdaterClass = ClassDef{"Updater", nullptr, 0, &ConstructUpdater, &DestructProbe, nullptr, 0, nullptr,
                                  int32_t(sizeof(CUpdater)), {nullptr, nullptr}};
        ClassDef* classes[] = {&m_Class, &m_UpdaterClass};
        m_Engine.RegisterObjectClasses(classes, 2);
    }
    void TearDown() override
    {
        m_Engine.ReleaseObjectClasses();
        CProbe::s_pServer = nullptr;
    }

    CProbe* MakeProbe(const char* name, const std::vector<CWorldProp>& props = {})
    {
        std::vector<CWorldProp> all = props;
        ObjectCreateStruct record{};
        std::strcpy(record.m_Name, name);
        return static_cast<CProbe*>(m_Engine.CreateWorldObject("Probe", all, &record));
    }

    IntersectQuery Down(float x, float y, float z, float depth)
    {
        IntersectQuery query;
        query.m_From = LTVector(x, y, z);
        query.m_To = LTVector(x, y - depth, z);
        query.m_Direction = LTVector(0, -1, 0);
        return query;
    }

    CUpdater* MakeUpdater(const char* name)
    {
        ILTServer* server = m_Engine.GetServer();
        ObjectCreateStruct record{};
        auto* updater = static_cast<CUpdater*>(server->CreateObject(server->GetClass("Updater"), &record));
        if (updater)
            updater->m_Name = name;
        return updater;
    }

    CKyvEngine m_Engine;
    ClassDef m_Class{};
    ClassDef m_UpdaterClass{};
};

} // namespace

TEST_F(EngineWorldTest, SegmentsReportTheHitNearestTheirStart)
{
    ILTServer* server = m_Engine.GetServer();
    m_Engine.AddCollisionBox(LTVector(-10, -5, -10), LTVector(10, 0, 10));  // floor
    m_Engine.AddCollisionBox(LTVector(-10, 40, -10), LTVector(10, 50, 10)); // ledge above it
    IntersectInfo info;
    ASSERT_TRUE(server->IntersectSegmentAll(Down(0, 100, 0, 200), &info));
    EXPECT_EQ(info.m_Point, LTVector(0, 50, 0));
    EXPECT_EQ(info.m_PlaneNormal, LTVector(0, 1, 0));
    EXPECT_EQ(info.m_hObject, nullptr);
    ASSERT_TRUE(server->IntersectSegment(Down(0, 30, 0, 200), &info));
    EXPECT_EQ(info.m_Point, LTVector(0, 0, 0));
    EXPECT_FALSE(server->IntersectSegment(Down(50, 30, 0, 200), &info)); // beside both
    EXPECT_FALSE(server->IntersectSegment(Down(0, 30, 0, 20), &info));   // too short
}

TEST_F(EngineWorldTest, ObjectBoxesNeedTheObjectFlagAndPassTheFilter)
{
    ILTServer* server = m_Engine.GetServer();
    HOBJECT crate = m_Engine.CreateTestObject("crate");
    m_Engine.AddCollisionBox(LTVector(-1, 0, -1), LTVector(1, 10, 1), crate);
    m_Engine.AddCollisionBox(LTVector(-10, -5, -10), LTVector(10, -4, 10));
    IntersectInfo info;
    IntersectQuery query = Down(0, 100, 0, 200);
    ASSERT_TRUE(server->IntersectSegment(query, &info));
    EXPECT_EQ(info.m_Point.y, -4.0f); // objects are not looked at
    query.m_Flags = INTERSECT_OBJECTS;
    ASSERT_TRUE(server->IntersectSegment(query, &info));
    EXPECT_EQ(info.m_hObject, crate);
    EXPECT_EQ(info.m_Point.y, 10.0f);
    query.m_FilterFn = [](HOBJECT, void* data) { return *static_cast<bool*>(data); };
    bool accept = false;
    query.m_pUserData = &accept;
    ASSERT_TRUE(server->IntersectSegment(query, &info));
    EXPECT_EQ(info.m_hObject, nullptr);
    m_Engine.GetServer()->RemoveObject(crate); // a box of a removed object is passed by
    query.m_FilterFn = nullptr;
    ASSERT_TRUE(server->IntersectSegment(query, &info));
    EXPECT_EQ(info.m_hObject, nullptr);
}

TEST_F(EngineWorldTest, LevelDataWorldAndViewBoxes)
{
    ILTServer* server = m_Engine.GetServer();
    const void* data = nullptr;
    uint32_t size = 7;
    EXPECT_EQ(server->QueryObjectData(3, 0x2AAF1884, &data, &size), LT_NOTFOUND);
    EXPECT_EQ(size, 0u);
    m_Engine.SetBlindObjectData(3, 0x2AAF1884, {1, 2, 3});
    ASSERT_EQ(server->QueryObjectData(3, 0x2AAF1884, &data, &size), LT_OK);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(static_cast<const uint8_t*>(data)[2], 3);
    EXPECT_EQ(server->QueryObjectData(3, 1, &data, &size), LT_NOTFOUND);

    m_Engine.SetWorldBox(LTVector(-1, -2, -3), LTVector(4, 5, 6));
    LTVector min, max;
    server->GetWorldBox(&min, &max);
    EXPECT_EQ(min, LTVector(-1, -2, -3));
    EXPECT_EQ(max, LTVector(4, 5, 6));
    m_Engine.GetClient()->GetViewBox(&min, &max);
    EXPECT_EQ(max, LTVector());
    m_Engine.SetViewBox(LTVector(-100, 0, -100), LTVector(100, 0, 100));
    m_Engine.GetClient()->GetViewBox(&min, &max);
    EXPECT_EQ(min, LTVector(-100, 0, -100));
    EXPECT_EQ(max, LTVector(100, 0, 100));
}

TEST_F(EngineWorldTest, PropertiesTravelWithTheRecordAndMessagesReachModuleObjects)
{
    CProbe* probe = MakeProbe("probe", {CWorldProp::Text("Label", "north"), CWorldProp::Bool("Flag", true)});
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_Label, "north");
    EXPECT_TRUE(probe->m_Flag);
    EXPECT_EQ(probe->m_Codes, (std::vector<uint32_t>{0, 1}));

    // A record that keeps its own list is read by a later creation.
    GenericPropEntry entry{};
    std::strcpy(entry.m_Name, "Label");
    entry.m_Type = PT_STRING;
    std::strcpy(entry.m_Value.m_String, "south");
    const GenericPropList list{&entry, 1};
    ObjectCreateStruct record{};
    record.m_pProperties = &list;
    ILTServer* server = m_Engine.GetServer();
    auto* second = static_cast<CProbe*>(server->CreateObject(server->GetClass("Probe"), &record));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Label, "south");
    EXPECT_EQ(server->HandleToObject(second->m_hObject), second);

    IMessageWriter* writer = nullptr;
    m_Engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    writer->WriteBits(116, 32);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    EXPECT_EQ(server->SendToObject(reader, probe->m_hObject, second->m_hObject, 1), LT_OK);
    EXPECT_EQ(second->m_Messages, std::vector<uint32_t>{116});
    EXPECT_EQ(second->m_Sender, probe->m_hObject);

    EXPECT_EQ(m_Engine.GetObjectEffectMessage(probe->m_hObject).m_SizeBits, 0u);
    EXPECT_EQ(server->SetObjectEffectMessage(probe->m_hObject, reader), LT_OK);
    reader->Release();
    const CRecordedMessage effect = m_Engine.GetObjectEffectMessage(probe->m_hObject);
    EXPECT_EQ(effect.m_SizeBits, 32u);
    EXPECT_EQ(effect.GetGroup(), 116u);
    writer->Release();

    m_Engine.NotifyAllObjectsCreated();
    EXPECT_EQ(probe->m_Codes.back(), 14u);
    EXPECT_EQ(second->m_Codes.back(), 14u);
}

TEST_F(EngineWorldTest, ModelFilesGiveSocketsAnimationsAndDims)
{
    CModelDesc model;
    model.m_Animations = {{"Idle1", 1200}, {"Idle2", 800}};
    model.m_Sockets = {{"camera", LTVector(0, 80, 0)}};
    model.m_Dims = LTVector(10, 40, 10);
    m_Engine.RegisterModel("Models\\Tree.ltb", model);
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "models/tree.LTB");
    record.m_Pos = LTVector(5, 0, 5);
    ILTServer* server = m_Engine.GetServer();
    ILTBaseClass* tree = server->CreateObject(server->GetClass("Probe"), &record);
    ASSERT_NE(tree, nullptr);
    HOBJECT handle = static_cast<BaseClass*>(tree)->m_hObject;

    LTVector dims;
    ASSERT_EQ(m_Engine.GetPhysics()->GetObjectDims(handle, &dims), LT_OK);
    EXPECT_EQ(dims, LTVector(10, 40, 10));
    EXPECT_EQ(server->GetAnimationIndex(handle, "idle2"), 1u);
    EXPECT_EQ(server->GetAnimationIndex(handle, "Idle3"), INVALID_ANI);
    uint32_t length = 0;
    ASSERT_EQ(m_Engine.GetModel()->GetAnimationLength(handle, 1, &length), LT_OK);
    EXPECT_EQ(length, 800u);
    HMODELSOCKET socket = INVALID_MODEL_SOCKET;
    ASSERT_EQ(m_Engine.GetModel()->GetSocket(handle, "Camera", &socket), LT_OK);
    LTransform transform;
    ASSERT_EQ(m_Engine.GetModel()->GetSocketTransform(handle, socket, &transform, true), LT_OK);
    EXPECT_EQ(transform.m_Pos, LTVector(5, 80, 5));
    EXPECT_EQ(m_Engine.GetModel()->GetSocket(handle, "head", &socket), LT_NOTFOUND);
    // The count of model changes moves when what the sockets answer may
    // change: a model file registered, an object given a model file or
    // made; nothing else.
    ILTModel* models = m_Engine.GetModel();
    auto changes = [models] {
        uint32_t count = 0;
        EXPECT_EQ(models->GetModelChanges(&count), LT_OK);
        return count;
    };
    uint32_t before = changes();
    const LTVector moved(9, 0, 9);
    server->SetObjectPos(handle, &moved);
    EXPECT_EQ(changes(), before);
    m_Engine.RegisterModel("Models\\Rock.ltb", model);
    EXPECT_NE(changes(), before);
    before = changes();
    std::strcpy(record.m_Filename, "Models\\Rock.ltb");
    ASSERT_EQ(m_Engine.GetCommon()->SetObjectFilenames(handle, &record), LT_OK);
    EXPECT_NE(changes(), before);
    before = changes();
    ASSERT_NE(server->CreateObject(server->GetClass("Probe"), &record), nullptr);
    EXPECT_NE(changes(), before);
    EXPECT_EQ(models->GetModelChanges(nullptr), LT_INVALIDPARAMS);
    LTVector extent;
    ASSERT_EQ(m_Engine.GetCommon()->GetObjectVectorValue(handle, &extent), LT_OK);
    EXPECT_EQ(extent, dims);
}

// A model object plays its model's first animation from the start, and again
// after its look gives it another model: the dimensions of the current
// animation are those of the model it runs now (what the NPC's look asks
// right after the model changes).
TEST_F(EngineWorldTest, AModelObjectStartsOnItsFirstAnimation)
{
    CModelDesc stock;
    stock.m_Animations = {{"idle", 1000}};
    stock.m_Dims = LTVector(24, 50, 24);
    m_Engine.RegisterModel("Models\\default.ltb", stock);
    CModelDesc elder = stock;
    elder.m_Dims = LTVector(20, 60, 20);
    m_Engine.RegisterModel("Models\\Npc\\elder.ltb", elder);
    ILTServer* server = m_Engine.GetServer();
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "Models\\default.ltb");
    ILTBaseClass* npc = server->CreateObject(server->GetClass("Probe"), &record);
    ASSERT_NE(npc, nullptr);
    HOBJECT handle = static_cast<BaseClass*>(npc)->m_hObject;
    EXPECT_EQ(server->GetObjectAnimation(handle), 0u);

    std::strcpy(record.m_Filename, "Models\\Npc\\elder.ltb");
    ASSERT_EQ(m_Engine.GetCommon()->SetObjectFilenames(handle, &record), LT_OK);
    LTVector dims;
    ASSERT_EQ(m_Engine.GetCommon()->GetModelAnimUserDims(handle, &dims, server->GetObjectAnimation(handle)), LT_OK);
    EXPECT_EQ(dims, LTVector(20, 60, 20));

    // A model the engine does not know has no animation to start on.
    std::strcpy(record.m_Filename, "Models\\Npc\\unknown.ltb");
    ILTBaseClass* stranger = server->CreateObject(server->GetClass("Probe"), &record);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(server->GetObjectAnimation(static_cast<BaseClass*>(stranger)->m_hObject), INVALID_ANI);
}

// A client shell that keeps the model keys and effect messages it is handed.
class CKeyedClientShell final : public CClientShellStub {
public:
    void OnModelKey(HOBJECT object, const ModelStringKey* key, ANIMTRACKERID tracker) override
    {
        m_Keys.push_back({object, key->m_nWords > 0 ? key->m_ppWords[0] : "", tracker});
    }
    void OnSfxObjectCreated(HOBJECT object, IMessageReader* message) override
    {
        m_Effects.push_back({object, uint32_t(message->ReadBits(8))});
    }
    struct Key {
        HOBJECT object;
        std::string first;
        uint32_t tracker;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> m_Keys;
    std::vector<std::pair<HOBJECT, uint32_t>> m_Effects;
};

// The frames play every model's animations on by the time that passed, and
// raise the keys at the frame that passes them: a walk's feet in step with
// the clock, a one-shot done once its time is up.
TEST_F(EngineWorldTest, FramesPlayTheAnimationsOnAndRaiseTheirKeys)
{
    CManualClock clock;
    m_Engine.RestartClock(0.0f);
    CModelDesc model;
    model.m_Animations = {{"walk", 1000}, {"wave", 400}};
    model.m_StringKeys = {{"walk", 250, {"foot_key1"}}, {"walk", 750, {"foot_key2"}}};
    m_Engine.RegisterModel("Models\\Walker.ltb", model);
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "Models\\Walker.ltb");
    ILTServer* server = m_Engine.GetServer();
    auto* walker = static_cast<CProbe*>(server->CreateObject(server->GetClass("Probe"), &record));
    ASSERT_NE(walker, nullptr);
    HOBJECT handle = walker->m_hObject;
    ILTModel* models = m_Engine.GetModel();
    ASSERT_EQ(models->SetCurrentAnimation(handle, MAIN_TRACKER, 0), LT_OK);
    ASSERT_EQ(models->SetTrackerLooping(handle, MAIN_TRACKER, true), LT_OK);
    ASSERT_EQ(models->AddTracker(handle, 2), LT_OK);
    ASSERT_EQ(models->SetCurrentAnimation(handle, 2, 1), LT_OK);
    CKeyedClientShell client;
    m_Engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(m_Engine.StartClientShell(&mode), LT_OK);

    // Frames of a tenth of a second: the key at 250 ms comes with the third.
    std::vector<std::pair<uint32_t, std::string>> heard;
    for (uint32_t frame = 1; frame <= 13; ++frame) {
        const size_t before = walker->m_Keys.size();
        m_Engine.StepFrame(100);
        for (size_t i = before; i < walker->m_Keys.size(); ++i)
            heard.emplace_back(frame, walker->m_Keys[i].first);
        if (frame == 4) {
            // The one-shot wave is done at its 400 ms.
            uint32_t state = 0, time = 0;
            models->GetPlaybackState(handle, 2, &state);
            models->GetAnimationTime(handle, 2, &time);
            EXPECT_EQ(state, 1u);
            EXPECT_EQ(time, 400u);
        }
    }
    EXPECT_EQ(heard, (std::vector<std::pair<uint32_t, std::string>>{
                         {3, "foot_key1"}, {8, "foot_key2"}, {13, "foot_key1"}}));
    uint32_t time = 0;
    models->GetAnimationTime(handle, MAIN_TRACKER, &time);
    EXPECT_EQ(time, 300u);
    // The running client shell heard them too, on the main tracker.
    ASSERT_EQ(client.m_Keys.size(), 3u);
    EXPECT_EQ(client.m_Keys[1], (CKeyedClientShell::Key{handle, "foot_key2", MAIN_TRACKER}));

    m_Engine.EndClientShell();
    m_Engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}

TEST_F(EngineWorldTest, PlayedAnimationsRaiseTheKeysTheyPass)
{
    CModelDesc model;
    model.m_Animations = {{"walk", 1000}, {"wave", 400}};
    model.m_StringKeys = {{"walk", 250, {"foot_key1"}}, {"walk", 750, {"foot_key2"}}, {"wave", 400, {"snd", "7"}}};
    m_Engine.RegisterModel("Models\\Walker.ltb", model);
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "Models\\Walker.ltb");
    ILTServer* server = m_Engine.GetServer();
    auto* walker = static_cast<CProbe*>(server->CreateObject(server->GetClass("Probe"), &record));
    ASSERT_NE(walker, nullptr);
    HOBJECT handle = walker->m_hObject;
    ILTModel* models = m_Engine.GetModel();
    ASSERT_EQ(models->SetCurrentAnimation(handle, MAIN_TRACKER, 0), LT_OK);
    ASSERT_EQ(models->SetTrackerLooping(handle, MAIN_TRACKER, true), LT_OK);
    CKeyedClientShell client;
    m_Engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(m_Engine.StartClientShell(&mode), LT_OK);

    using Keys = std::vector<std::pair<std::string, uint32_t>>;
    m_Engine.PlayAnimations(300);
    EXPECT_EQ(walker->m_Keys, (Keys{{"foot_key1", MAIN_TRACKER}}));
    // A lap and a bit: both feet, the first again, and the time wraps.
    m_Engine.PlayAnimations(1000);
    EXPECT_EQ(walker->m_Keys,
              (Keys{{"foot_key1", MAIN_TRACKER}, {"foot_key2", MAIN_TRACKER}, {"foot_key1", MAIN_TRACKER}}));
    uint32_t time = 0;
    models->GetAnimationTime(handle, MAIN_TRACKER, &time);
    EXPECT_EQ(time, 300u);
    // Half the rate: 300 ms take the time to 450, past nothing.
    models->SetTrackerRate(handle, MAIN_TRACKER, 0.5f);
    m_Engine.PlayAnimations(300);
    EXPECT_EQ(walker->m_Keys.size(), 3u);

    // A one-shot on a second tracker stops at its end, its key raised once.
    ASSERT_EQ(models->AddTracker(handle, 2), LT_OK);
    ASSERT_EQ(models->SetCurrentAnimation(handle, 2, 1), LT_OK);
    walker->m_Keys.clear();
    models->SetTrackerRate(handle, MAIN_TRACKER, 0.0f);
    m_Engine.PlayAnimations(500);
    m_Engine.PlayAnimations(500);
    EXPECT_EQ(walker->m_Keys, (Keys{{"snd 7", 2}}));
    models->GetAnimationTime(handle, 2, &time);
    EXPECT_EQ(time, 400u);
    // The client shell heard every key the class heard, in order.
    ASSERT_EQ(client.m_Keys.size(), 4u);
    EXPECT_EQ(client.m_Keys.back(), (CKeyedClientShell::Key{handle, "snd", 2}));

    // An effect message reaches the running client shell once, at a frame.
    IMessageWriter* writer = nullptr;
    m_Engine.GetCommon()->CreateMessage(&writer);
    writer->AddRef();
    writer->WriteBits(24, 8);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    ASSERT_EQ(server->SetObjectEffectMessage(handle, reader), LT_OK);
    reader->Release();
    writer->Release();
    EXPECT_TRUE(client.m_Effects.empty());
    m_Engine.RunFrame();
    m_Engine.RunFrame();
    EXPECT_EQ(client.m_Effects, (std::vector<std::pair<HOBJECT, uint32_t>>{{handle, 24u}}));

    m_Engine.EndClientShell();
    m_Engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}

// However fast a looping animation plays, a frame raises each of its keys
// once; a rate that is not a positive number plays nothing. Played sounds
// without a handle are kept only as the latest few thousand.
TEST_F(EngineWorldTest, AFastAnimationRaisesEachKeyOnceAFrame)
{
    CModelDesc model;
    model.m_Animations = {{"run", 800}};
    model.m_StringKeys = {{"run", 200, {"foot_key1"}}, {"run", 600, {"snd", "Snd\\step.wav"}}};
    m_Engine.RegisterModel("Models\\Runner.ltb", model);
    ObjectCreateStruct record{};
    std::strcpy(record.m_Filename, "Models\\Runner.ltb");
    ILTServer* server = m_Engine.GetServer();
    auto* runner = static_cast<CProbe*>(server->CreateObject(server->GetClass("Probe"), &record));
    ASSERT_NE(runner, nullptr);
    HOBJECT handle = runner->m_hObject;
    ILTModel* models = m_Engine.GetModel();
    ASSERT_EQ(models->SetCurrentAnimation(handle, MAIN_TRACKER, 0), LT_OK);
    ASSERT_EQ(models->SetTrackerLooping(handle, MAIN_TRACKER, true), LT_OK);
    const struct {
        float rate;
        size_t keys;
    } cases[] = {
        {1.0e6f, 2},
        {std::numeric_limits<float>::max(), 2},
        {std::numeric_limits<float>::infinity(), 2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        runner->m_Keys.clear();
        models->SetTrackerRate(handle, MAIN_TRACKER, c.rate);
        m_Engine.PlayAnimations(1000);
        EXPECT_EQ(runner->m_Keys.size(), c.keys);
        uint32_t time = 0;
        models->GetAnimationTime(handle, MAIN_TRACKER, &time);
        EXPECT_LT(time, 800u);
    }

    PlaySoundInfo sound{};
    std::strcpy(sound.m_szSoundName, "Snd\\step.wav");
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(m_Engine.GetSoundMgr()->PlaySound(&sound, nullptr), LT_OK);
    EXPECT_LE(m_Engine.GetRecordedSounds().size(), 4096u);
}

TEST_F(EngineWorldTest, AttachmentsGoWithTheirObjects)
{
    ILTServer* server = m_Engine.GetServer();
    HOBJECT parent = m_Engine.CreateTestObject("parent");
    HOBJECT child = m_Engine.CreateTestObject("child");
    HATTACHMENT attachment = nullptr;
    ASSERT_EQ(server->CreateAttachment(parent, child, nullptr, nullptr, nullptr, &attachment), LT_OK);
    HATTACHMENT found = nullptr;
    ASSERT_EQ(server->FindAttachment(parent, child, &found), LT_OK);
    EXPECT_EQ(found, attachment);
    ASSERT_EQ(server->RemoveAttachment(attachment), LT_OK);
    EXPECT_EQ(server->FindAttachment(parent, child, &found), LT_NOTFOUND);
    ASSERT_EQ(server->CreateAttachment(parent, child, nullptr, nullptr, nullptr, &attachment), LT_OK);
    server->RemoveObject(child);
    EXPECT_EQ(server->FindAttachment(parent, child, &found), LT_NOTFOUND);
    EXPECT_EQ(server->RemoveAttachment(attachment), LT_INVALIDPARAMS);
}

// The walks go in creation order and each lists one side of the active
// flag; a walk may step on from an object of the other side.
TEST_F(EngineWorldTest, ObjectWalksGoInCreationOrderOverOneSideOfTheActiveFlag)
{
    ILTServer* server = m_Engine.GetServer();
    std::vector<HOBJECT> made;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        made.push_back(m_Engine.CreateTestObject(name));
    ASSERT_EQ(server->SetObjectActive(made[1], false), LT_OK);
    ASSERT_EQ(server->SetObjectActive(made[3], false), LT_OK);
    ASSERT_EQ(server->RemoveObject(made[2]), LT_OK);
    auto walk = [&](bool active) {
        std::vector<HOBJECT> seen;
        for (HOBJECT object = active ? server->GetNextObject(nullptr) : server->GetNextInactiveObject(nullptr); object;
             object = active ? server->GetNextObject(object) : server->GetNextInactiveObject(object))
            if (std::find(made.begin(), made.end(), object) != made.end())
                seen.push_back(object);
        return seen;
    };
    EXPECT_EQ(walk(true), (std::vector<HOBJECT>{made[0], made[4], made[5]}));
    EXPECT_EQ(walk(false), (std::vector<HOBJECT>{made[1], made[3]}));
    EXPECT_EQ(server->GetNextObject(made[1]), made[4]);
    EXPECT_EQ(server->GetNextInactiveObject(made[0]), made[1]);
    EXPECT_EQ(server->GetNextInactiveObject(made[3]), nullptr);
}

// A walk steps on from where the last step stopped: removing the object after
// it, the object it stands on, or creating one at the end must not lead it
// astray.
TEST_F(EngineWorldTest, ObjectWalksSurviveRemovalsAndCreationsOnTheWay)
{
    ILTServer* server = m_Engine.GetServer();
    std::vector<HOBJECT> made;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        made.push_back(m_Engine.CreateTestObject(name));
    ASSERT_EQ(server->GetNextObject(made[0]), made[1]);
    ASSERT_EQ(server->RemoveObject(made[2]), LT_OK);
    EXPECT_EQ(server->GetNextObject(made[1]), made[3]);
    ASSERT_EQ(server->RemoveObject(made[3]), LT_OK);
    EXPECT_EQ(server->GetNextObject(made[3]), nullptr);
    EXPECT_EQ(server->GetNextObject(made[1]), made[4]);
    EXPECT_EQ(server->GetNextObject(made[4]), made[5]);
    HOBJECT late = m_Engine.CreateTestObject("g");
    EXPECT_EQ(server->GetNextObject(made[5]), late);
    ASSERT_EQ(server->SetObjectActive(late, false), LT_OK);
    EXPECT_EQ(server->GetNextObject(made[5]), nullptr);
    EXPECT_EQ(server->GetNextInactiveObject(made[5]), late);
}

TEST_F(EngineWorldTest, SoundsStopAndTellTheirLength)
{
    ILTSoundMgr* sounds = m_Engine.GetSoundMgr();
    m_Engine.SetSoundLength("Snd\\door.wav", 2.5f);
    PlaySoundInfo info{};
    info.m_dwFlags = PLAYSOUND_GETHANDLE;
    std::strcpy(info.m_szSoundName, "Snd\\door.wav");
    HLTSOUND sound = nullptr;
    ASSERT_EQ(sounds->PlaySound(&info, &sound), LT_OK);
    float length = 0.0f;
    ASSERT_EQ(sounds->GetSoundValue(sound, &length), LT_OK);
    EXPECT_EQ(length, 2.5f);
    EXPECT_EQ(sounds->StopSound(sound), LT_OK);
    EXPECT_EQ(sounds->StopSound(sound), LT_INVALIDPARAMS);
    EXPECT_TRUE(m_Engine.GetRecordedSounds()[0].m_bStopped);
}

// A world the server side runs starts there at the end of its part of the
// frame: the client leaves the old world's objects, the shell prepares the
// new one and caches its files, the client joins once and enters, and the
// object the shell answers becomes the client's object; the client side
// enters in the same frame, and each frame in a world switches the effects
// near the camera before the client's frame.
TEST_F(EngineWorldTest, ARunWorldStartsOnTheServerSideBeforeTheClientEnters)
{
    CWorldServerShell server;
    server.m_hClient = m_Engine.GetLocalClient();
    CWorldClientShell client;
    client.m_pServer = &server;
    client.m_pEngine = &m_Engine;
    m_Engine.GetMasterDatabase()->AddImplementation(&server, "IServerShell.Default", 4);
    m_Engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(m_Engine.StartClientShell(&mode), LT_OK);
    // Outside a world the frame has no effects near the camera to switch.
    m_Engine.RunFrame();
    EXPECT_EQ(server.m_Calls, (std::vector<std::string>{"update", "client frame"}));
    server.m_Calls.clear();

    CProbe* first = MakeProbe("player");
    server.m_pPlayer = first;
    ASSERT_EQ(m_Engine.GetServer()->RunWorld("Worlds\\Town", 7), LT_OK);
    EXPECT_TRUE(server.m_Calls.empty());
    m_Engine.RunFrame();
    EXPECT_EQ(server.m_Calls, (std::vector<std::string>{"update", "lite", "prepare", "cache", "add", "enter",
                                                        "client enters", "near effects", "client frame"}));
    HOBJECT firstHandle = first->m_hObject;
    EXPECT_EQ(m_Engine.GetClient()->GetClientObject(), firstHandle);

    // The next world: the client leaves the running one first and is not
    // added again; the server side's removal of the old player reaches the
    // client while its handle still answers.
    server.m_Calls.clear();
    CProbe* second = MakeProbe("player");
    server.m_pPlayer = second;
    ASSERT_EQ(m_Engine.GetServer()->RunWorld("Worlds\\Field", 7), LT_OK);
    ASSERT_EQ(m_Engine.GetServer()->RemoveObject(firstHandle), LT_OK);
    EXPECT_EQ(client.m_Removed, std::vector<HOBJECT>{firstHandle});
    EXPECT_TRUE(client.m_bAliveWhenTold);
    m_Engine.RunFrame();
    EXPECT_EQ(server.m_Calls, (std::vector<std::string>{"update", "leave", "lite", "prepare", "cache", "enter",
                                                        "client leaves", "client enters", "near effects",
                                                        "client frame"}));
    EXPECT_EQ(m_Engine.GetClient()->GetClientObject(), second->m_hObject);
    // Objects the client side makes and removes itself are not reported.
    HOBJECT own = m_Engine.CreateTestObject("spark");
    ASSERT_EQ(m_Engine.GetClient()->RemoveObject(own), LT_OK);
    EXPECT_EQ(client.m_Removed.size(), 1u);

    m_Engine.EndClientShell();
    m_Engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
    m_Engine.GetMasterDatabase()->RemoveImplementation(&server, "IServerShell.Default");
}

// The client's own object reports an update on the client frame after it
// moved or turned (or became the client's), once; other objects and still
// frames report nothing.
TEST_F(EngineWorldTest, TheClientsOwnObjectReportsItsMovesOncePerFrame)
{
    CWorldServerShell server;
    CWorldClientShell client;
    client.m_pServer = &server;
    client.m_pEngine = &m_Engine;
    m_Engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(m_Engine.StartClientShell(&mode), LT_OK);
    HOBJECT player = m_Engine.CreateTestObject("player");
    HOBJECT other = m_Engine.CreateTestObject("other");
    m_Engine.RunFrame();
    EXPECT_TRUE(client.m_Updated.empty());

    m_Engine.SetClientObject(player);
    m_Engine.RunFrame();
    m_Engine.RunFrame();
    EXPECT_EQ(client.m_Updated, std::vector<HOBJECT>{player});

    ILTServer* engineServer = m_Engine.GetServer();
    const LTVector there(10.0f, 0.0f, 5.0f);
    ASSERT_EQ(engineServer->MoveObject(player, &there), LT_OK);
    const LTVector further(20.0f, 0.0f, 5.0f);
    ASSERT_EQ(engineServer->MoveObject(player, &further), LT_OK);
    ASSERT_EQ(engineServer->MoveObject(other, &further), LT_OK);
    m_Engine.RunFrame();
    EXPECT_EQ(client.m_Updated, (std::vector<HOBJECT>{player, player}));
    const LTRotation turned(0.0f, 0.7071068f, 0.0f, 0.7071068f);
    ASSERT_EQ(engineServer->RotateObject(player, &turned), LT_OK);
    m_Engine.RunFrame();
    m_Engine.RunFrame();
    EXPECT_EQ(client.m_Updated, (std::vector<HOBJECT>{player, player, player}));

    m_Engine.EndClientShell();
    m_Engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}

// An object's update comes once its time has come, once per request, and
// the updates of one frame go in creation order whatever the order of the
// requests; an object removed by an earlier update of the frame gets none,
// and one asking during a frame reaches its own request however the
// frame's earlier updates changed the requests.
TEST_F(EngineWorldTest, UpdatesComeOncePerRequestInCreationOrder)
{
    CManualClock clock;
    m_Engine.RestartClock(0.0f);
    ILTServer* server = m_Engine.GetServer();
    std::vector<CUpdater*> made;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        made.push_back(MakeUpdater(name));
        ASSERT_NE(made.back(), nullptr);
    }
    CUpdater *a = made[0], *b = made[1], *c = made[2], *d = made[3], *e = made[4];
    using Log = std::vector<std::string>;
    auto frame = [&](uint32_t milliseconds) {
        CUpdater::s_Log.clear();
        KyvClockAdvance(milliseconds);
        m_Engine.RunFrame();
        return CUpdater::s_Log;
    };

    // Times of whole eighths of a second, which sum without rounding.
    a->m_fAgain = 0.125f;
    for (CUpdater* updater : {e, a, d, b})
        ASSERT_EQ(server->SetNextUpdate(updater->m_hObject, 0.125f), LT_OK);
    ASSERT_EQ(server->SetNextUpdate(c->m_hObject, 0.5f), LT_OK);
    // A request of no time takes the earlier one back.
    ASSERT_EQ(server->SetNextUpdate(d->m_hObject, 0.0f), LT_OK);
    EXPECT_EQ(frame(60), Log{});
    EXPECT_EQ(frame(65), (Log{"a", "b", "e"}));
    EXPECT_EQ(frame(125), Log{"a"});
    EXPECT_EQ(frame(250), (Log{"a", "c"}));

    // Requests made anew after theirs lapsed go in creation order again;
    // b removes e before e's turn.
    b->m_hRemoves = e->m_hObject;
    const HOBJECT removed = e->m_hObject;
    for (CUpdater* updater : {e, c, b})
        ASSERT_EQ(server->SetNextUpdate(updater->m_hObject, 0.125f), LT_OK);
    EXPECT_EQ(frame(125), (Log{"a", "b", "c"}));
    EXPECT_FALSE(m_Engine.IsObjectAlive(removed));
    // One made after the removals joins at the end.
    CUpdater* f = MakeUpdater("f");
    ASSERT_NE(f, nullptr);
    for (CUpdater* updater : {f, d})
        ASSERT_EQ(server->SetNextUpdate(updater->m_hObject, 0.125f), LT_OK);
    EXPECT_EQ(frame(125), (Log{"a", "d", "f"}));

    // c puts b, made before it, back among the requests during the frame,
    // which moves the later objects' places in the list: c's own request
    // and f's update still go to them.
    c->m_hWakes = b->m_hObject;
    for (CUpdater* updater : {c, f}) {
        updater->m_fAgain = 0.125f;
        ASSERT_EQ(server->SetNextUpdate(updater->m_hObject, 0.125f), LT_OK);
    }
    EXPECT_EQ(frame(125), (Log{"a", "c", "f"}));
    EXPECT_EQ(frame(125), (Log{"a", "b", "c", "f"}));
    a->m_fAgain = c->m_fAgain = f->m_fAgain = 0.0f;
    EXPECT_EQ(frame(125), (Log{"a", "c", "f"}));
    EXPECT_EQ(frame(125), Log{});

    // An object whose engine object goes during its own update, removed by
    // the server side or straight away by the client side, is refused when
    // it asks again, and its updates end.
    for (const bool byClient : {false, true}) {
        CUpdater* g = MakeUpdater("g");
        ASSERT_NE(g, nullptr);
        g->m_fAgain = 0.125f;
        g->m_bRemovesSelf = true;
        g->m_pClient = byClient ? m_Engine.GetClient() : nullptr;
        ASSERT_EQ(server->SetNextUpdate(g->m_hObject, 0.125f), LT_OK);
        EXPECT_EQ(frame(125), (Log{"g", "g refused"})) << (byClient ? "by the client" : "by the server");
        EXPECT_EQ(frame(125), Log{});
    }
}

// A module object whose engine object the client side removes ends as one
// the server side removes: it is no longer found by its handle at once, gets
// no update it had asked for, loses its attachments and is freed once, at the
// end of the next frame; objects made after it, at whatever address, are
// found as themselves and get only their own updates.
TEST_F(EngineWorldTest, AModuleObjectTheClientRemovesEndsAsOneTheServerRemoves)
{
    CManualClock clock;
    m_Engine.RestartClock(0.0f);
    ILTServer* server = m_Engine.GetServer();
    ILTClient* client = m_Engine.GetClient();
    using Log = std::vector<std::string>;
    auto frame = [&] {
        CUpdater::s_Log.clear();
        KyvClockAdvance(125);
        m_Engine.RunFrame();
        return CUpdater::s_Log;
    };
    for (const bool byClient : {false, true}) {
        SCOPED_TRACE(byClient ? "removed by the client" : "removed by the server");
        CUpdater::s_Freed.clear();
        CUpdater* old = MakeUpdater("old");
        ASSERT_NE(old, nullptr);
        const HOBJECT oldHandle = old->m_hObject;
        old->m_fAgain = 0.125f;
        ASSERT_EQ(server->SetNextUpdate(oldHandle, 0.125f), LT_OK);
        const HOBJECT rider = m_Engine.CreateTestObject("rider");
        HATTACHMENT attachment = nullptr;
        ASSERT_EQ(server->CreateAttachment(oldHandle, rider, nullptr, nullptr, nullptr, &attachment), LT_OK);
        EXPECT_EQ(frame(), Log{"old"});

        ASSERT_EQ(byClient ? client->RemoveObject(oldHandle) : server->RemoveObject(oldHandle), LT_OK);
        EXPECT_FALSE(m_Engine.IsObjectAlive(oldHandle));
        EXPECT_EQ(m_Engine.GetServerObject(oldHandle), nullptr);
        EXPECT_EQ(server->HandleToObject(oldHandle), nullptr);
        HATTACHMENT found = nullptr;
        EXPECT_EQ(server->FindAttachment(oldHandle, rider, &found), LT_NOTFOUND);
        EXPECT_TRUE(CUpdater::s_Freed.empty());
        EXPECT_EQ(frame(), Log{});
        EXPECT_EQ(CUpdater::s_Freed, Log{"old"});

        // New objects, client-made and module ones, while the allocator
        // hands back the old address (it mostly does at once): each is found
        // as itself, and only the module one updates.
        std::vector<HOBJECT> own;
        ObjectCreateStruct record{};
        for (int tries = 0; tries < 8; ++tries) {
            own.push_back(client->CreateObject(&record));
            ASSERT_NE(own.back(), nullptr);
            if (own.back() == oldHandle)
                break;
        }
        for (HOBJECT object : own)
            EXPECT_EQ(m_Engine.GetServerObject(object), nullptr);
        for (HOBJECT object : own)
            ASSERT_EQ(client->RemoveObject(object), LT_OK);
        CUpdater* next = MakeUpdater("new");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(m_Engine.GetServerObject(next->m_hObject), next);
        EXPECT_EQ(server->HandleToObject(next->m_hObject), next);
        EXPECT_EQ(server->FindAttachment(next->m_hObject, rider, &found), LT_NOTFOUND);
        ASSERT_EQ(server->SetNextUpdate(next->m_hObject, 0.125f), LT_OK);
        EXPECT_EQ(frame(), Log{"new"});
        EXPECT_EQ(frame(), Log{});

        ASSERT_EQ(server->RemoveObject(next->m_hObject), LT_OK);
        ASSERT_EQ(server->RemoveObject(rider), LT_OK);
        EXPECT_EQ(frame(), Log{});
        EXPECT_EQ(CUpdater::s_Freed, (Log{"old", "new"}));
    }
    m_Engine.ReleaseObjectClasses();
    EXPECT_EQ(CUpdater::s_Freed, (Log{"old", "new"}));
}

// An effect message set on an object reaches the running client shell at
// the next frame, once, with the objects of one frame in creation order; an
// object gone before the frame is passed over, however many went.
TEST_F(EngineWorldTest, EffectMessagesReachTheClientShellOnceEachInCreationOrder)
{
    CKeyedClientShell client;
    m_Engine.GetMasterDatabase()->AddImplementation(&client, "IClientShell.Default", 4);
    RMode mode;
    ASSERT_EQ(m_Engine.StartClientShell(&mode), LT_OK);
    ILTServer* server = m_Engine.GetServer();
    auto setEffect = [&](HOBJECT object, uint32_t value) {
        IMessageWriter* writer = nullptr;
        m_Engine.GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(value, 8);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        const LTRESULT result = server->SetObjectEffectMessage(object, reader);
        reader->Release();
        writer->Release();
        return result;
    };
    using Effects = std::vector<std::pair<HOBJECT, uint32_t>>;
    auto frame = [&] {
        client.m_Effects.clear();
        m_Engine.RunFrame();
        return client.m_Effects;
    };

    const HOBJECT a = m_Engine.CreateTestObject("a"), b = m_Engine.CreateTestObject("b");
    const HOBJECT c = m_Engine.CreateTestObject("c"), d = m_Engine.CreateTestObject("d");
    ASSERT_EQ(setEffect(c, 3), LT_OK);
    ASSERT_EQ(setEffect(a, 1), LT_OK);
    // Set again before the frame: the later message is the one delivered.
    ASSERT_EQ(setEffect(a, 11), LT_OK);
    ASSERT_EQ(setEffect(b, 2), LT_OK);
    ASSERT_EQ(setEffect(d, 4), LT_OK);
    ASSERT_EQ(server->RemoveObject(d), LT_OK);
    EXPECT_EQ(frame(), (Effects{{a, 11}, {b, 2}, {c, 3}}));
    EXPECT_EQ(frame(), Effects{});
    ASSERT_EQ(setEffect(b, 22), LT_OK);
    EXPECT_EQ(frame(), (Effects{{b, 22}}));

    // Many objects go with their message undelivered: those left still get
    // theirs, in creation order.
    std::vector<HOBJECT> crowd;
    for (uint32_t i = 0; i < 150; ++i) {
        crowd.push_back(m_Engine.CreateTestObject("crowd"));
        ASSERT_EQ(setEffect(crowd.back(), i), LT_OK);
    }
    Effects expected;
    for (uint32_t i = 0; i < crowd.size(); ++i)
        if (i % 10 == 7)
            expected.push_back({crowd[i], i});
        else
            ASSERT_EQ(server->RemoveObject(crowd[i]), LT_OK);
    const HOBJECT late = m_Engine.CreateTestObject("late");
    ASSERT_EQ(setEffect(late, 200), LT_OK);
    expected.push_back({late, 200});
    EXPECT_EQ(frame(), expected);

    m_Engine.EndClientShell();
    m_Engine.GetMasterDatabase()->RemoveImplementation(&client, "IClientShell.Default");
}
