// Inside the engine: the engine state that every interface works on. Each
// interface is its own object, so that each has exactly one IBase; they
// reach the shared state through CKyvEngine::Impl.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineClient.h"
#include "EngineClientServices.h"
#include "EngineClientToolkit.h"
#include "EngineCommon.h"
#include "EngineDrawPrim.h"
#include "EngineMessage.h"
#include "EngineModel.h"
#include "EngineMotion.h"
#include "EnginePhysics.h"
#include "EngineServer.h"
#include "EngineSoundMgr.h"
#include "EngineStore.h"
#include "EngineTexInterface.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "ObjectSystem.h"
#include "kyvwin.h"

class IClientShell;

struct LTClientHandle {
    uint32_t m_Id = 0;
};

// A queued message: its bits (one reference of them), where it goes and
// with which flags, and its place in the order of sends.
struct CQueuedMessage {
    CRecordedMessage m_Record;
    CSharedBits* m_pBits = nullptr;
    uint64_t m_nSequence = 0;
};

// A first-in, first-out queue over one growing ring: once it has held the
// most messages a frame sends, sending and delivering allocate nothing
// (a deque takes and frees a block as its window moves along).
class CMessageQueue {
public:
    bool empty() const { return m_nCount == 0; }
    size_t size() const { return m_nCount; }
    CQueuedMessage& front() { return m_Ring[m_nHead]; }
    void push_back(CQueuedMessage&& message)
    {
        if (m_nCount == m_Ring.size())
            Grow();
        m_Ring[(m_nHead + m_nCount) % m_Ring.size()] = std::move(message);
        ++m_nCount;
    }
    void pop_front()
    {
        m_Ring[m_nHead] = CQueuedMessage();
        m_nHead = (m_nHead + 1) % m_Ring.size();
        --m_nCount;
    }
    template <typename Visit>
    void ForEach(Visit&& visit)
    {
        for (size_t i = 0; i < m_nCount; ++i)
            visit(m_Ring[(m_nHead + i) % m_Ring.size()]);
    }
    void clear()
    {
        while (!empty())
            pop_front();
    }

private:
    void Grow()
    {
        std::vector<CQueuedMessage> ring(m_Ring.empty() ? 16 : m_Ring.size() * 2);
        for (size_t i = 0; i < m_nCount; ++i)
            ring[i] = std::move(m_Ring[(m_nHead + i) % m_Ring.size()]);
        m_Ring.swap(ring);
        m_nHead = 0;
    }

    std::vector<CQueuedMessage> m_Ring;
    size_t m_nHead = 0;
    size_t m_nCount = 0;
};

struct CKyvEngine::Impl {
    Impl();
    ~Impl();

    struct Published {
        IBase* m_pImplementation;
        const char* m_pName;
        uint32_t m_Version;
    };
    std::vector<Published> Publications();

    float Seconds(int64_t ticks) const { return float(double(ticks) / double(KYV_PERF_FREQUENCY)); }

    float GetTime() const
    {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return Seconds(now.QuadPart - m_StartTicks);
    }

    // Copies the message and queues (and records) it; any thread.
    LTRESULT Send(IMessageReader* message, CRecordedMessage record);
    // Delivers the messages of one route queued before the call, in order,
    // one at a time, on this thread.
    void Deliver(EMessageRoute route);
    void RunFrame();
    // One frame at the step's pace: the manual clock moves by the step, or
    // the thread sleeps for it on the real one.
    void StepFrame(uint32_t stepMs);
    // What a modal loop's pass runs (ILTClient::IsShutdownRequested): one
    // frame at the pace of the host's last one; true when the application
    // is ending.
    bool ModalStep();
    // Whether this thread is the one the engine was made on, which runs the
    // frames.
    bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }
    // The world the server side ran starts on the server side: the local
    // client leaves the world it was in, the server shell prepares the new
    // one, caches its files and lets the client enter, and the object it
    // answers becomes the client's object. The client side enters after.
    void StartPendingWorld();
    // The world the server side ran comes up on the client side: the client
    // shell leaves the world it was in and enters the new one.
    void EnterPendingWorld();
    // Objects whose effect message the running client shell has not had
    // yet reach it (OnSfxObjectCreated), in creation order.
    void DeliverEffectMessages();
    // The object's effect message was set: it waits for the next delivery.
    void QueueEffectMessage(LTObjectHandle* object);

    IClientShell* FindClientShell();
    // The running client shell loses its view of an object the server side
    // removes (OnObjectRemoved), while the handle still resolves.
    void TellObjectRemoved(HOBJECT object);
    // The client's own object reports an update (OnObjectUpdateNotify) on
    // the client frame after it moved or turned, or became the client's.
    void ReportClientObjectUpdate(IClientShell* shell);
    // Every model's trackers play on by the time, and the string keys they
    // pass are raised (EngineModelTrackers.cpp).
    struct CPassedKey {
        HOBJECT m_hObject = nullptr;
        ANIMTRACKERID m_Tracker = 0;
        std::vector<std::string> m_Words;
    };
    void PlayAnimations(uint32_t milliseconds);
    // The frame's part of it: the whole milliseconds since animations last
    // played (the rest waits for the next frame).
    void PlayFrameAnimations(int64_t nowTicks);

    CInterfaceDatabase m_Master;
    CEngineStrings m_Strings;
    CEngineObjects m_Objects;
    CEngineObjectSystem m_ObjectSystem{m_Objects};
    // The objects whose effect message waits for delivery, as queued: a
    // frame looks at these, not at every object. An object may stand twice,
    // or have gone; the delivery passes over those.
    std::vector<HOBJECT> m_EffectsDue;
    CEngineConsole m_Console;
    CMessageContext m_MessageContext;
    CEngineClientState m_ClientState;
    // The engine's random numbers: the queued values first, then the
    // generator's (EngineClientSound.cpp).
    struct CRandomSource {
        std::mutex m_Lock;
        std::deque<double> m_Queued;
        std::mt19937 m_Generator{12345u};
    } m_Random;

    CEngineServer m_Server;
    CEngineClient m_Client;
    CEngineCommon m_Common;
    CEnginePhysics m_Physics;
    CEngineModel m_Model;
    CEngineSoundMgr m_SoundMgr;
    CEngineDrawPrim m_DrawPrim{&m_ClientState};
    CEngineTexInterface m_TexInterface;
    CEngineModelClient m_ModelClient{&m_Model, &m_Objects, &m_TexInterface, &m_ClientState};
    CEngineClientSoundMgr m_ClientSoundMgr{&m_SoundMgr};
    CEngineFontManager m_FontManager;
    CEngineWidgetManager m_WidgetManager;
    CEngineRenderMgr m_RenderMgr{&m_ClientState};
    CEngineVideoMgr m_VideoMgr;

    // The client shell: started (OnEngineInitialized called), and running
    // (it answered 0, so it gets frames).
    bool m_bClientShellStarted = false;
    bool m_bClientShellRunning = false;
    // A world the server side ran, for the server side to start at the end
    // of its next part of a frame; then for the client to enter.
    bool m_bServerWorldPending = false;
    bool m_bWorldPending = false;
    // The local client was added to the server side, and is in its world.
    bool m_bClientAdded = false;
    bool m_bClientInServerWorld = false;
    // The client's object as its last update report left it.
    HOBJECT m_hReportedObject = nullptr;
    LTVector m_ReportedPosition;
    LTRotation m_ReportedRotation;
    bool m_bClientInWorld = false;
    std::function<void(const CRecordedMessage&)> m_DeliveryObserver;
    std::mutex m_OpenFileLock;
    std::function<void(const char*)> m_OpenFileObserver;
    CEngineToolkitState m_Toolkit;

    LTClientHandle m_LocalClient;

    int64_t m_StartTicks = 0;
    int64_t m_LastFrameTicks = 0;
    // When the frames last played the animations on; the keys they passed.
    int64_t m_AnimationTicks = 0;
    std::vector<CPassedKey> m_PassedKeys;
    float m_FrameTime = 0.0f;
    uint32_t m_FrameCount = 0;
    // The pace of the frames that modal loops run: the host's last step.
    std::atomic<uint32_t> m_nStepMs{10};
    // Frames run inside one another: a modal loop in one of the frame's
    // calls runs whole frames. The parts of a frame that must not be entered
    // again while they run are marked, and a frame inside skips them.
    std::thread::id m_MainThread = std::this_thread::get_id();
    uint32_t m_nFrameDepth = 0;
    bool m_bInServerPart = false;
    bool m_bEnteringWorld = false;
    // Start3D ... End3D on the main thread: the client shell draws.
    int32_t m_nMainDrawDepth = 0;

    mutable std::mutex m_TransportLock;
    // Per route (to the server shell, to the client shell), in send order.
    CMessageQueue m_ServerQueue;
    CMessageQueue m_ClientQueue;
    uint64_t m_nNextSequence = 0;
    std::atomic<bool> m_bRecordMessages{true};
    std::vector<CRecordedMessage> m_Recorded;
    std::set<std::pair<uint32_t, uint32_t>> m_Redacted;

    mutable std::mutex m_CacheLock;
    std::vector<std::string> m_CachedFiles;
    std::vector<std::string> m_OutputTexts;

    // The world as tests describe it (main thread only).
    struct CCollisionBox {
        LTVector m_Min;
        LTVector m_Max;
        HOBJECT m_hObject = nullptr;
    };
    LTVector m_WorldMin, m_WorldMax;
    LTVector m_ViewMin, m_ViewMax;
    std::vector<CCollisionBox> m_CollisionBoxes;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> m_BlindData;
    // World data blocks the client read and has not released.
    std::map<std::pair<uint32_t, uint32_t>, int32_t> m_WorldDataHeld;
    // World surfaces: their box, plane and edge planes.
    struct CWorldSurface {
        LTVector m_Min, m_Max;
        LTPlane m_Plane;
        std::vector<LTPlane> m_Edges;
    };
    std::vector<CWorldSurface> m_Surfaces;
    // The nearest hit of a segment among the boxes; 'all' is the engine's
    // query over every box (both look at every box here).
    bool Intersect(const IntersectQuery& query, IntersectInfo* info) const;
    // How many segment queries the server interface answered.
    mutable std::atomic<uint64_t> m_nSegmentQueries{0};
    // Velocities, speeds and standing surfaces of objects (EngineMotion.h).
    CEngineMotion m_Motion;

    // The main window (EngineWindow.cpp): its handle is this byte's address;
    // the keys the engine's input commands are bound to.
    char m_WindowTag = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_KeyCommands;
};

// The engine's window stops answering for the engine (its destruction).
void ForgetEngineWindow(CKyvEngine::Impl* engine);
