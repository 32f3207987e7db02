// The client shell's hot paths: a notification raised on the Datalayer among
// hundreds of subscribed events, and the object registry's look-ups by engine
// object among 1,500 registered objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "MouseInput.h"
#include "ClientModuleLoad.h"
#include "ClientObjectRegistry.h"
#include "Datalayer.h"
#include "InlMsg.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "ltserverobj.h"
#include "iltmessage.h"

namespace {

// The client's code bound to a headless engine for one benchmark.
class CBoundClient {
public:
    CBoundClient()
    {
        QuenloModuleLoad();
        BindMasterDatabase(m_Engine.GetMasterDatabase());
        CheckEngineInterfaces();
    }
    // The body runs before m_Engine is destroyed, so the module unloads while the engine it was
    // bound to still exists.
    ~CBoundClient() { QuenloModuleUnload(); }

    // {7, event, payload}, read up to the payload.
    IMessageReader* Notice(uint32_t eventId)
    {
        // The caller owns the reference taken on the reader and must release it; the writer's own
        // reference is dropped here. Reading 64 bits steps over the two leading words, so the next
        // 32-bit read yields 12345.
        IMessageWriter* writer = nullptr;
        m_Engine.GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits(7, 32);
        writer->WriteBits(eventId, 32);
        writer->WriteBits(12345, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        writer->Release();
        reader->ReadBits(64);
        return reader;
    }
    CKyvEngine& Engine() { return m_Engine; }

private:
    CKyvEngine m_Engine;
};

struct CSubscriber {
    uint64_t m_nSum = 0;
    uint32_t On(uint32_t, IMessageReader* reader)
    {
        // Takes 32 bits from the reader it is handed, which must already stand at the payload.
        m_nSum += reader->ReadBits(32);
        return 1;
    }
};

// Dispatch of one event id among 'range(0)' subscribed ids, three
// subscribers each.
void BM_DatalayerDispatch(benchmark::State& state)
{
    CBoundClient client;
    const uint32_t ids = uint32_t(state.range(0));
    // Sized once and never grown, because the callbacks keep the addresses of its elements.
    // Subscriber id * 3 + i listens to event id + 1: element 7 (id 2, i 1) hears event 3.
    std::vector<CSubscriber> subscribers(ids * 3);
    Datalayer* bus = Datalayer::GetInstance();
    for (uint32_t id = 0; id < ids; ++id)
        for (uint32_t i = 0; i < 3; ++i)
            bus->Register(id + 1, NewDatalayerCallback(&subscribers[id * 3 + i], &CSubscriber::On));
    // Events run from 1 to ids, so this is the highest one subscribed; with 300 ids it belongs to
    // subscribers 897 to 899. Event 0, dispatched next, has no subscriber from this loop.
    IMessageReader* reader = client.Notice(ids);
    bus->Dispatch(0, reader); // merges the registrations
    for (auto _ : state)
        benchmark::DoNotOptimize(bus->Dispatch(ids, reader));
    reader->Release();
    // The bus is reached through a singleton and would otherwise keep pointers into the vector,
    // which dies when this function returns.
    for (uint32_t id = 0; id < ids; ++id)
        for (uint32_t i = 0; i < 3; ++i)
            bus->Unregister(id + 1, &subscribers[id * 3 + i]);
}
BENCHMARK(BM_DatalayerDispatch)->Arg(10)->Arg(300)->Arg(900);

// The registry filled with 1,500 objects through its notifications.
class CFilledRegistry {
public:
    // The registry is constructed before the first dispatch, so it is there to hear each notice.
    // Each message holds 7, the event, a 64-bit id, the engine object and its kind; odd indices
    // become kNpc, even ones kOtherPlayer.
    explicit CFilledRegistry(CBoundClient& client, uint32_t count) : m_Registry(std::make_unique<CClientObjectRegistry>())
    {
        CKyvEngine& engine = client.Engine();
        for (uint32_t i = 0; i < count; ++i) {
            HOBJECT object = engine.CreateTestObject("object");
            m_Objects.push_back(object);
            IMessageWriter* writer = nullptr;
            engine.GetCommon()->CreateMessage(&writer);
            writer->AddRef();
            writer->WriteBits(7, 32);
            writer->WriteBits(INLMSG_WORLD_OBJECT_ADD, 32);
            writer->WriteBits64(1000000 + i, 64);
            writer->WriteObject(object);
            writer->WriteBits(i % 2 ? CClientObjectRegistry::kNpc : CClientObjectRegistry::kOtherPlayer, 32);
            IMessageReader* reader = writer->CreateReader();
            reader->AddRef();
            // Skips the first two words, so that handlers start reading at the 64-bit id.
            reader->ReadBits(64);
            Datalayer::GetInstance()->Dispatch(INLMSG_WORLD_OBJECT_ADD, reader);
            reader->Release();
            writer->Release();
        }
    }
    CClientObjectRegistry& Registry() { return *m_Registry; }
    const std::vector<HOBJECT>& Objects() const { return m_Objects; }

private:
    std::unique_ptr<CClientObjectRegistry> m_Registry;
    std::vector<HOBJECT> m_Objects;
};

void BM_RegistryGetServerId(benchmark::State& state)
{
    CBoundClient client;
    // Declared after the client, so the registry is destroyed before the module is unloaded and
    // the engine goes.
    CFilledRegistry filled(client, 1500);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filled.Registry().GetServerId(filled.Objects()[next]));
        // 617 shares no factor with 1500, so the walk visits every object once before it repeats,
        // in scattered order: 0, 617, 1234, 351 and so on.
        next = (next + 617) % filled.Objects().size();
    }
}
BENCHMARK(BM_RegistryGetServerId);

void BM_RegistryHasFlags(benchmark::State& state)
{
    CBoundClient client;
    CFilledRegistry filled(client, 1500);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filled.Registry().HasFlags(filled.Objects()[next], CClientObjectRegistry::kNpc));
        // An odd step over an even count also switches parity each time, so the queries alternate
        // between objects added as kOtherPlayer and as kNpc.
        next = (next + 617) % filled.Objects().size();
    }
}
BENCHMARK(BM_RegistryHasFlags);

// Hover picking under the cursor among 1,500 registered objects spread in
// front of the camera, one of them under the screen's centre.
void BM_HoverInWorld(benchmark::State& state)
{
    CBoundClient client;
    CKyvEngine& engine = client.Engine();
    CFilledRegistry filled(client, 1500);
    for (size_t i = 0; i < filled.Objects().size(); ++i) {
        HOBJECT object = filled.Objects()[i];
        // A grid of 50 columns by 30 rows, 40 units apart: x runs from -1000 to 960, y from -600
        // to 560, z from 600 to 606. Object 775 (column 25, row 15) lands at (0, 0, 605). The
        // radius of 15 set below is under half the spacing, so neighbouring hit spheres do not
        // overlap.
        const LTVector at(float(int(i % 50) - 25) * 40.0f, float(int(i / 50) - 15) * 40.0f, 600.0f + float(i % 7));
        engine.GetClient()->SetObjectPos(object, &at);
        engine.GetCommon()->SetObjectFlags(object, OFT_Flags, 1, 0xFFFFFFFFu);
        engine.GetCommon()->SetObjectFlags(object, OFT_User, 4, 0xFFFFFFFFu);
        engine.SetObjectHitRadius(object, 15.0f);
    }
    CCameraControllerList::Fill();
    CCameraMgr::GetInstance()->CreateMainCamera();
    for (auto _ : state) {
        // The point 512, 384 is the centre of a 1024 by 768 screen, where the object at x 0, y 0
        // is meant to be found.
        HoverInWorld(512, 384);
        benchmark::DoNotOptimize(GetHoverResult().nHover);
    }
    // Cameras go before the controller list, the reverse of the set-up, while the client and the
    // registry are still alive.
    CCameraMgr::GetInstance()->DestroyCameras();
    CCameraControllerList::Destroy();
}
BENCHMARK(BM_HoverInWorld);

} // namespace
