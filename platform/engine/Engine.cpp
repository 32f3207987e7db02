// The engine core: the engine state, the publication of the interfaces in
// the master database, message transport, the frame pump and what the host
// and the tests read back.
#include "KyvEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "EngineCore.h"
#include "iclientshell.h"
#include "iltclient.h"
#include "iservershell.h"

namespace {

constexpr uint32_t kServerVersion = 404;
constexpr uint32_t kClientVersion = 404;
constexpr uint32_t kCommonVersion = 4;

} // namespace

CKyvEngine::Impl::Impl()
    : m_Server(this), m_Client(this), m_Common(this), m_Physics(this), m_Model(this)
{
    m_TexInterface.SetRecord(&m_ClientState);
    m_SoundMgr.SetObjects(&m_Objects);
    m_MessageContext.m_pStrings = &m_Strings;
    m_MessageContext.m_pObjects = &m_Objects;
    m_LocalClient.m_Id = 0;

    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // All three clocks start from one reading, so the first frame and the first animation step
    // both count from construction.
    m_StartTicks = now.QuadPart;
    m_LastFrameTicks = now.QuadPart;
    m_AnimationTicks = now.QuadPart;

    for (const Published& entry : Publications())
        m_Master.AddImplementation(entry.m_pImplementation, entry.m_pName, entry.m_Version);
}

CKyvEngine::Impl::~Impl()
{
    ForgetEngineWindow(this);
    for (CMessageQueue* queue : {&m_ServerQueue, &m_ClientQueue}) {
        // A queued message holds a reference to its bits that delivery would have handed on.
        // Nothing is delivered any more, so it is given back here.
        queue->ForEach([&](CQueuedMessage& queued) { m_MessageContext.ReleaseBits(queued.m_pBits); });
        queue->clear();
    }
    // WithdrawInterface may already have taken an entry out, so only names still present are
    // removed.
    for (const Published& entry : Publications())
        if (m_Master.FindEntry(entry.m_pName))
            m_Master.RemoveImplementation(entry.m_pImplementation, entry.m_pName);
}

std::vector<CKyvEngine::Impl::Published> CKyvEngine::Impl::Publications()
{
    // The constructor, the destructor and WithdrawInterface all read this one table, so what is
    // removed matches what was added. m_Common appears under two names, which is why removal needs
    // the name as well as the pointer.
    return {
        {&m_Server, "ILTServer.Default", kServerVersion},
        {&m_Client, "ILTClient.Default", kClientVersion},
        {&m_Common, "ILTCommon.Server", kCommonVersion},
        {&m_Common, "ILTCommon.Client", kCommonVersion},
        {&m_Physics, "ILTPhysics.Server", 0},
        {&m_Physics, "ILTPhysics.Client", 0},
        {&m_Model, "ILTModel.Server", 0},
        {&m_SoundMgr, "ILTSoundMgr.Server", 0},
        {&m_DrawPrim, "ILTDrawPrim.Default", 0},
        {&m_ModelClient, "ILTModelClient.Default", 0},
        {&m_ClientSoundMgr, "ILTClientSoundMgr.Default", 0},
        {&m_WidgetManager, "ILTWidgetManager.Default", 0},
        {&m_RenderMgr, "ILTRenderMgr.Default", 0},
        {&m_VideoMgr, "ILTVideoMgr.Default", 0},
        {&m_FontManager, "ILTFontManager.Default", 0},
        {&m_TexInterface, "ILTTexInterface.Default", 0},
    };
}

LTRESULT CKyvEngine::Impl::Send(IMessageReader* message, CRecordedMessage record)
{
    // Messages for the server or the client are queued for Deliver; those on the other routes are
    // only recorded. Nothing is called back from here, so a handler may send while it is being
    // served.
    if (!message)
        return LT_INVALIDPARAMS;
    CQueuedMessage queued;
    queued.m_pBits = m_MessageContext.ShareBits(message);
    // When the reader has no bits to share, its content is copied into new ones, so the queue does
    // not depend on the caller's message.
    if (!queued.m_pBits) {
        queued.m_pBits = m_MessageContext.NewBits();
        CopyMessageBitsInto(message, queued.m_pBits->m_Bits);
    }
    const CBitBuffer& bits = queued.m_pBits->m_Bits;
    record.m_SizeBits = bits.SizeBits();
    // The bytes are copied only while recording is on, which spares each send the cost. The size
    // is set either way, since the record travels with the queued message. Relaxed order is
    // enough: the flag only decides whether this message is kept.
    const bool recording = m_bRecordMessages.load(std::memory_order_relaxed);
    if (recording)
        record.m_Data = bits.Data();

    std::lock_guard<std::mutex> guard(m_TransportLock);
    const EMessageRoute route = record.m_Route;
    const bool deliver = route == EMessageRoute::ToServer || route == EMessageRoute::ToClient;
    if (recording) {
        // A message to be delivered is needed twice, in the log and in the queue, so it is copied;
        // another one can be moved. Redaction below touches the kept copy only.
        CRecordedMessage kept = deliver ? record : std::move(record);
        if (m_Redacted.count({kept.GetGroup(), kept.GetEventId()})) {
            kept.m_bRedacted = true;
            // The first 8 bytes hold the group and the event id, so both can still be read. A 20
            // byte message keeps 8 bytes while its size stays at 160 bits. The minimum keeps
            // resize from lengthening a shorter message.
            kept.m_Data.resize(std::min<size_t>(kept.m_Data.size(), 8));
        }
        m_Recorded.push_back(std::move(kept));
    }
    if (!deliver) {
        // Without a queue entry nobody else would release these bits.
        m_MessageContext.ReleaseBits(queued.m_pBits);
        return LT_OK;
    }
    queued.m_Record = std::move(record);
    // Both queues draw from one counter under the transport lock, so numbers rise from front to
    // back in each. Deliver's cutoff depends on that order.
    queued.m_nSequence = m_nNextSequence++;
    if (route == EMessageRoute::ToServer)
        m_ServerQueue.push_back(std::move(queued));
    else
        m_ClientQueue.push_back(std::move(queued));
    return LT_OK;
}

void CKyvEngine::Impl::Deliver(EMessageRoute route)
{
    // One message at a time: a handler that runs a modal loop runs frames
    // inside it, which deliver the messages queued after its own, in order,
    // before this loop goes on with what is left. Messages queued from now
    // on wait for the next frame.
    CMessageQueue& queue = route == EMessageRoute::ToServer ? m_ServerQueue : m_ClientQueue;
    // The next free number marks where this pass stops. With messages 5 and 6 waiting, end is 7; a
    // reply queued by a handler becomes 7 and stays for later. A frame nested in a handler reads
    // its own, higher end and may deliver it.
    uint64_t end = 0;
    {
        std::lock_guard<std::mutex> guard(m_TransportLock);
        end = m_nNextSequence;
    }
    for (;;) {
        CQueuedMessage queued;
        {
            // The lock covers only taking the message off. It must be free before the handler
            // runs, because a handler that sends takes the same lock, and a std::mutex cannot be
            // locked twice by one thread.
            std::lock_guard<std::mutex> guard(m_TransportLock);
            if (queue.empty() || queue.front().m_nSequence >= end)
                return;
            queued = std::move(queue.front());
            queue.pop_front();
        }
        CEngineMessageReader* reader = m_MessageContext.NewReader(queued.m_pBits, 0);
        // The reader has taken over the queue's reference to the bits, so the pointer is dropped
        // without a release.
        queued.m_pBits = nullptr;
        // This reference keeps the reader alive through the handler, whatever the handler does
        // with its own; the Release below gives it back.
        reader->AddRef();
        if (route == EMessageRoute::ToServer) {
            // With no server shell published the message is taken off and dropped. The same
            // happens below to a client message while the client shell is not running.
            if (auto* shell = static_cast<IServerShell*>(m_Master.FindCurrent("IServerShell.Default")))
                shell->OnMessage(&m_LocalClient, reader);
        } else if (IClientShell* shell = m_bClientShellRunning ? FindClientShell() : nullptr) {
            if (m_DeliveryObserver) {
                // The data is empty if recording was off when the message was sent, so it is
                // filled in from the reader. The observer hears of the message before the shell
                // does.
                if (queued.m_Record.m_Data.empty())
                    queued.m_Record.m_Data = reader->GetBits().Data();
                m_DeliveryObserver(queued.m_Record);
            }
            shell->OnMessage(reader);
        }
        reader->Release();
    }
}

void CKyvEngine::Impl::RunFrame()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_FrameTime = Seconds(now.QuadPart - m_LastFrameTicks);
    m_LastFrameTicks = now.QuadPart;

    // A frame that a modal loop runs inside another one runs all of it but
    // what the outer frame is in the middle of and must not be entered
    // again: the server side (its object lists must not change under it),
    // world entry, and the client shell's update while the client shell
    // draws (a frame cannot begin inside the drawing of another).
    if (m_nFrameDepth == 0)
        m_nMainDrawDepth = 0;
    // Counts the frames on the stack: 1 for an ordinary frame, 2 for one that a modal loop runs
    // inside it. Only the outermost frame therefore resets the draw depth.
    ++m_nFrameDepth;
    // The flag is up only while the server part runs. A modal loop started from the client side
    // finds it down, so its frames do run the server part.
    if (!m_bInServerPart) {
        m_bInServerPart = true;
        Deliver(EMessageRoute::ToServer);
        if (auto* shell = static_cast<IServerShell*>(m_Master.FindCurrent("IServerShell.Default")))
            shell->Update(m_FrameTime);
        m_ObjectSystem.RunUpdates(GetTime());
        m_Motion.Integrate(m_Objects, m_FrameTime);
        PlayFrameAnimations(now.QuadPart);
        // Comes last so that the old world finishes its updates first. It raises m_bWorldPending,
        // which the client part below can act on in this same frame.
        StartPendingWorld();
        m_bInServerPart = false;
    }
    // Runs after the server part and reads its own cutoff, so what the server sent during this
    // frame reaches the client in the same frame.
    Deliver(EMessageRoute::ToClient);
    if (m_bClientShellRunning) {
        if (!m_bEnteringWorld)
            EnterPendingWorld();
        // Effects are announced before the shell's update, so the shell knows about them when that
        // update runs.
        DeliverEffectMessages();
        if (m_nMainDrawDepth == 0)
            if (IClientShell* shell = FindClientShell()) {
                ReportClientObjectUpdate(shell);
                // In a world the effects near the camera take their near
                // form before the frame draws them.
                if (m_bClientInWorld)
                    shell->RefreshNearbyObjectFx();
                shell->Update();
            }
    }
    --m_nFrameDepth;
    // Nested frames count too, each as it ends, so an inner frame is counted before the outer one.
    ++m_FrameCount;
}

void CKyvEngine::Impl::PlayFrameAnimations(int64_t nowTicks)
{
    // Counted from the last time they played rather than from the last
    // frame: frames that skip the server part leave the time to the next.
    constexpr int64_t kTicksPerMs = KYV_PERF_FREQUENCY / 1000;
    const int64_t elapsed = nowTicks - m_AnimationTicks;
    // If the clock went backwards, counting restarts from now and nothing plays, as a negative
    // time would turn into a huge unsigned one.
    if (elapsed < 0) {
        m_AnimationTicks = nowTicks;
        return;
    }
    // Only whole milliseconds are played, and the rest stays in m_AnimationTicks. If a millisecond
    // were 10000 ticks, 165000 elapsed ticks would play 16 ms and carry 5000 over, so short frames
    // lose no time. The cap keeps the cast from wrapping.
    const uint32_t milliseconds = uint32_t(std::min<int64_t>(elapsed / kTicksPerMs, UINT32_MAX));
    m_AnimationTicks += int64_t(milliseconds) * kTicksPerMs;
    if (milliseconds != 0)
        PlayAnimations(milliseconds);
}

void CKyvEngine::Impl::StepFrame(uint32_t stepMs)
{
    // Remembered so that a modal loop started during the frame steps by the same amount. A manual
    // clock jumps ahead at once; otherwise the step is waited out.
    m_nStepMs = stepMs;
    if (KyvClockIsManual())
        KyvClockAdvance(stepMs);
    else
        Sleep(stepMs);
    RunFrame();
}

bool CKyvEngine::Impl::ModalStep()
{
    // True tells the modal loop to end. The poll is copied under the lock, so it can be replaced
    // while the copy runs.
    std::function<bool()> poll;
    {
        std::lock_guard<std::mutex> guard(m_Toolkit.m_Lock);
        if (m_Toolkit.m_bShutdown)
            return true;
        poll = m_Toolkit.m_ShutdownPoll;
    }
    // Outside the lock: the poll and the frame call back into the engine.
    if (poll)
        return poll();
    // Frames run on the main thread only; a loop elsewhere waits the step.
    if (IsMainThread())
        StepFrame(m_nStepMs);
    else
        Sleep(m_nStepMs);
    // Read again because the frame may have asked for shutdown; the loop then ends without another
    // step.
    std::lock_guard<std::mutex> guard(m_Toolkit.m_Lock);
    return m_Toolkit.m_bShutdown;
}

IClientShell* CKyvEngine::Impl::FindClientShell()
{
    return static_cast<IClientShell*>(m_Master.FindCurrent("IClientShell.Default"));
}

void CKyvEngine::Impl::QueueEffectMessage(LTObjectHandle* object)
{
    // An object waits in the list once, however often its effect changes. Delivery reads the data
    // from the object at that time, so the latest state is what the shell gets. An effect already
    // delivered is queued anew.
    const bool waiting = object->m_bHasEffect && !object->m_bEffectDelivered;
    object->m_bHasEffect = true;
    object->m_bEffectDelivered = false;
    if (waiting)
        return;
    // Objects that went before their delivery leave their handles behind:
    // the list is cleared of them before it outgrows the objects.
    if (m_EffectsDue.size() >= 64 && m_EffectsDue.size() >= m_Objects.GetCount()) {
        // Entries are dropped when their object is gone, has no effect or has had its delivery.
        // With 10 objects the sweep starts at 64 entries, with 100 objects at 100.
        const auto gone = [this](HOBJECT queued) {
            const LTObjectHandle* target = m_Objects.Resolve(queued);
            return !target || !target->m_bHasEffect || target->m_bEffectDelivered;
        };
        m_EffectsDue.erase(std::remove_if(m_EffectsDue.begin(), m_EffectsDue.end(), gone), m_EffectsDue.end());
    }
    m_EffectsDue.push_back(object);
}

void CKyvEngine::Impl::DeliverEffectMessages()
{
    if (m_EffectsDue.empty())
        return;
    IClientShell* shell = FindClientShell();
    // Without a shell the list is left as it is, so the effects wait for one.
    if (!shell)
        return;
    // The shell may queue more as it takes these: they wait for the next
    // frame. The list keeps its room when nothing was queued meanwhile.
    std::vector<HOBJECT> due;
    due.swap(m_EffectsDue);
    // Dead handles have to go before the sort, which reads the id through each handle.
    due.erase(std::remove_if(due.begin(), due.end(), [this](HOBJECT queued) { return !m_Objects.Resolve(queued); }),
              due.end());
    // Delivery follows object ids, not the order in which the effects were queued.
    std::sort(due.begin(), due.end(), [](HOBJECT a, HOBJECT b) { return a->m_Id < b->m_Id; });
    for (HOBJECT object : due) {
        // Resolved again: an earlier delivery may have removed it.
        LTObjectHandle* target = m_Objects.Resolve(object);
        if (!target || !target->m_bHasEffect || target->m_bEffectDelivered)
            continue;
        // Set before the call: if the shell queues the same object again while taking this
        // message, QueueEffectMessage clears the flag and lists it for the next frame. Setting it
        // afterwards would lose that request.
        target->m_bEffectDelivered = true;
        CSharedBits* bits = m_MessageContext.NewBits();
        bits->m_Bits.Assign(target->m_EffectData, target->m_EffectBits);
        CEngineMessageReader* reader = m_MessageContext.NewReader(bits, 0);
        reader->AddRef();
        shell->OnSfxObjectCreated(object, reader);
        reader->Release();
    }
    due.clear();
    if (m_EffectsDue.empty())
        m_EffectsDue.swap(due);
}

void CKyvEngine::Impl::TellObjectRemoved(HOBJECT object)
{
    // The object must still resolve, so this has to be called before it is taken out of the store.
    // A handle that is already dead reports nothing.
    if (!m_bClientShellRunning || !m_Objects.Resolve(object))
        return;
    if (IClientShell* shell = FindClientShell())
        shell->OnObjectRemoved(object);
}

void CKyvEngine::Impl::ReportClientObjectUpdate(IClientShell* shell)
{
    HOBJECT object = nullptr;
    {
        // Held only to copy the handle, so the shell's callback below runs without this lock.
        std::lock_guard<std::mutex> guard(m_ClientState.m_Lock);
        object = m_ClientState.m_hClientObject;
    }
    const LTObjectHandle* target = m_Objects.Resolve(object);
    if (!target) {
        // Forgetting the last object makes the next valid one count as changed, even if it stands
        // where the old one stood.
        m_hReportedObject = nullptr;
        return;
    }
    const bool changed = object != m_hReportedObject || !(target->m_Position == m_ReportedPosition) ||
                         !(target->m_Rotation == m_ReportedRotation);
    // Stored before the shell is called, so a frame run inside the callback compares with these
    // values and does not report the same change again.
    m_hReportedObject = object;
    m_ReportedPosition = target->m_Position;
    m_ReportedRotation = target->m_Rotation;
    if (changed)
        shell->OnObjectUpdateNotify(object, 0, 0);
}

void CKyvEngine::Impl::StartPendingWorld()
{
    if (!m_bServerWorldPending)
        return;
    m_bServerWorldPending = false;
    // The client is asked to enter even if no server shell is found below.
    m_bWorldPending = true;
    auto* shell = static_cast<IServerShell*>(m_Master.FindCurrent("IServerShell.Default"));
    if (!shell)
        return;
    // The client leaves the running world, whose objects go with it; then
    // the new world starts (headless it brings no objects of its own).
    if (m_bClientInServerWorld) {
        // The flag drops before the call and rises again only once the client has entered, so the
        // reset is skipped for the first world.
        m_bClientInServerWorld = false;
        shell->ResetObjectManager(&m_LocalClient);
    }
    shell->ResetLiteObjects(nullptr);
    shell->PrepareWorld();
    shell->CacheFiles();
    // The client is added once and stays added across world changes; only the entry is repeated
    // for each world.
    if (!m_bClientAdded) {
        m_bClientAdded = true;
        shell->OnAddClient(&m_LocalClient);
    }
    // Runs before the lock is taken, because the shell may call back into the client state. The
    // object it returns becomes the client object that ReportClientObjectUpdate follows.
    ILTBaseClass* object = shell->OnClientEnterWorld(&m_LocalClient);
    m_bClientInServerWorld = true;
    std::lock_guard<std::mutex> guard(m_ClientState.m_Lock);
    m_ClientState.m_hClientObject = m_ObjectSystem.FindHandle(object);
}

void CKyvEngine::Impl::EnterPendingWorld()
{
    if (!m_bWorldPending)
        return;
    // Cleared before the shell is looked up, so without a client shell the request is dropped, not
    // kept for later.
    m_bWorldPending = false;
    IClientShell* shell = FindClientShell();
    if (!shell)
        return;
    // The calls below may run frames of their own. If one of those starts another world, it stays
    // pending until this entry is over.
    m_bEnteringWorld = true;
    // The first world has none to leave, so the shell gets OnExitWorld only from the second entry
    // on.
    if (m_bClientInWorld)
        shell->OnExitWorld();
    // No geometry loads headless: the load reports its start and its end.
    shell->OnWorldLoadProgress(0.0f);
    shell->OnWorldLoadProgress(100.0f);
    shell->OnEnterWorld();
    m_bClientInWorld = true;
    m_bEnteringWorld = false;
}

// ---------------------------------------------------------------------------
// CRecordedMessage
// ---------------------------------------------------------------------------

uint32_t CRecordedMessage::GetGroup() const
{
    // Both checks are needed: the size is set for every message, but the data may be empty when
    // recording was off. A short message gives 0, which cannot be told from a real group 0.
    if (m_SizeBits < 32 || m_Data.size() < 4)
        return 0;
    // The lowest byte comes first: bytes 01 02 00 00 read as 1 + 2 * 256 = 513.
    return uint32_t(m_Data[0]) | uint32_t(m_Data[1]) << 8 | uint32_t(m_Data[2]) << 16 | uint32_t(m_Data[3]) << 24;
}

uint32_t CRecordedMessage::GetEventId() const
{
    // The event id is the second group of four bytes, so the message needs at least 64 bits.
    if (m_SizeBits < 64 || m_Data.size() < 8)
        return 0;
    return uint32_t(m_Data[4]) | uint32_t(m_Data[5]) << 8 | uint32_t(m_Data[6]) << 16 | uint32_t(m_Data[7]) << 24;
}

std::string CRecordedMessage::Describe() const
{
    // Indexed by the route's number, so the order has to match EMessageRoute, and a new route
    // needs an entry here.
    static const char* const kRoutes[] = {"to server", "to client", "to object", "positional"};
    char line[160];
    std::snprintf(line, sizeof(line), "%s flags %u group %u event %u, %u bits%s",
                  kRoutes[static_cast<int>(m_Route)], m_Flags, GetGroup(), GetEventId(), m_SizeBits,
                  m_bRedacted ? " (redacted)" : "");
    return line;
}

// ---------------------------------------------------------------------------
// CKyvEngine
// ---------------------------------------------------------------------------

CKyvEngine::CKyvEngine() : m_pImpl(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, as the unique_ptr needs that to delete it.
CKyvEngine::~CKyvEngine() = default;

// These pointers lead into Impl, so they are valid only as long as the engine itself.
CInterfaceDatabase* CKyvEngine::GetMasterDatabase() { return &m_pImpl->m_Master; }
ILTServer* CKyvEngine::GetServer() { return &m_pImpl->m_Server; }
ILTClient* CKyvEngine::GetClient() { return &m_pImpl->m_Client; }
ILTCommon* CKyvEngine::GetCommon() { return &m_pImpl->m_Common; }
ILTPhysics* CKyvEngine::GetPhysics() { return &m_pImpl->m_Physics; }
ILTModel* CKyvEngine::GetModel() { return &m_pImpl->m_Model; }
ILTSoundMgr* CKyvEngine::GetSoundMgr() { return &m_pImpl->m_SoundMgr; }
ILTDrawPrim* CKyvEngine::GetDrawPrim() { return &m_pImpl->m_DrawPrim; }
ILTModelClient* CKyvEngine::GetModelClient() { return &m_pImpl->m_ModelClient; }
ILTTexInterface* CKyvEngine::GetTexInterface() { return &m_pImpl->m_TexInterface; }

bool CKyvEngine::WithdrawInterface(const char* name)
{
    if (!name)
        return false;
    // True means an entry was really removed, so a second call with the same name returns false.
    // Withdrawing ILTCommon.Server leaves ILTCommon.Client published, although both name the same
    // object.
    for (const Impl::Published& entry : m_pImpl->Publications())
        if (std::strcmp(entry.m_pName, name) == 0 && m_pImpl->m_Master.FindEntry(name)) {
            m_pImpl->m_Master.RemoveImplementation(entry.m_pImplementation, entry.m_pName);
            return true;
        }
    return false;
}
HCLIENT CKyvEngine::GetLocalClient() { return &m_pImpl->m_LocalClient; }

void CKyvEngine::RunFrame() { m_pImpl->RunFrame(); }
void CKyvEngine::StepFrame(uint32_t stepMs) { m_pImpl->StepFrame(stepMs); }
uint32_t CKyvEngine::GetFrameCount() const { return m_pImpl->m_FrameCount; }

void CKyvEngine::RestartClock(float seconds)
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // The start is put into the past: 2.5 seconds moves it back by two and a half times the
    // frequency. The product is taken in double because a float holds too few digits for large
    // tick counts.
    m_pImpl->m_StartTicks = now.QuadPart - int64_t(double(seconds) * double(KYV_PERF_FREQUENCY));
    // Moved along with the start, so the next frame does not count time from before the restart.
    m_pImpl->m_LastFrameTicks = now.QuadPart;
    m_pImpl->m_AnimationTicks = now.QuadPart;
}

std::vector<CRecordedMessage> CKyvEngine::GetRecordedMessages() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    // A copy made under the lock, so the caller can read it while other messages are being
    // recorded.
    return m_pImpl->m_Recorded;
}

std::vector<CRecordedMessage> CKyvEngine::GetRecordedMessagesFrom(size_t first) const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    const std::vector<CRecordedMessage>& all = m_pImpl->m_Recorded;
    // With 10 messages recorded, first = 8 gives the last two, and 10 or more gives none. A caller
    // can pass the count it has already seen, starting from 0 again after a clear.
    return first < all.size() ? std::vector<CRecordedMessage>(all.begin() + ptrdiff_t(first), all.end())
                              : std::vector<CRecordedMessage>();
}

void CKyvEngine::ClearRecordedMessages()
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    m_pImpl->m_Recorded.clear();
}

void CKyvEngine::RedactMessages(uint32_t group, uint32_t eventId)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    // Send applies this as it records, so messages already in the log keep their data.
    m_pImpl->m_Redacted.insert({group, eventId});
}

int32_t CKyvEngine::GetLiveMessageCount() const { return m_pImpl->m_MessageContext.m_LiveMessages; }
uint64_t CKyvEngine::GetReadPastEndCount() const { return m_pImpl->m_MessageContext.m_ReadsPastEnd; }

size_t CKyvEngine::GetQueuedMessageCount() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_TransportLock);
    // One lock covers both sizes, so the sum fits a single moment. A message whose handler is
    // running has left its queue and is not counted.
    return m_pImpl->m_ServerQueue.size() + m_pImpl->m_ClientQueue.size();
}

std::vector<std::string> CKyvEngine::GetConsoleLines() const { return m_pImpl->m_Console.GetLines(); }
std::vector<std::string> CKyvEngine::GetConsoleLinesFrom(size_t first) const
{
    return m_pImpl->m_Console.GetLines(first);
}
void CKyvEngine::ClearConsoleLines() { m_pImpl->m_Console.ClearLines(); }
void CKyvEngine::SetConsoleEcho(bool echo) { m_pImpl->m_Console.SetEcho(echo); }
bool CKyvEngine::RunConsoleCommand(const char* line) { return m_pImpl->m_Console.Run(line); }

int32_t CKyvEngine::GetLiveStringCount() const { return m_pImpl->m_Strings.GetLiveCount(); }

HOBJECT CKyvEngine::CreateTestObject(const char* name) { return m_pImpl->m_Objects.Create(name); }

bool CKyvEngine::IsObjectAlive(HOBJECT object) const { return m_pImpl->m_Objects.Resolve(object) != nullptr; }

uint32_t CKyvEngine::GetObjectId(HOBJECT object) const { return m_pImpl->m_Objects.GetId(object); }

std::vector<CRecordedSound> CKyvEngine::GetRecordedSounds() const { return m_pImpl->m_SoundMgr.GetRecorded(); }

std::vector<std::string> CKyvEngine::GetCachedFiles() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_CacheLock);
    return m_pImpl->m_CachedFiles;
}

std::vector<std::string> CKyvEngine::GetOutputTexts() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_CacheLock);
    return m_pImpl->m_OutputTexts;
}
// ---------------------------------------------------------------------------
// The client shell and what the client side is told
// ---------------------------------------------------------------------------

uint32_t CKyvEngine::StartClientShell(RMode* mode)
{
    IClientShell* shell = m_pImpl->FindClientShell();
    if (!shell)
        return LT_NOTFOUND;
    // Set before the call and whatever its result, so EndClientShell still sends OnEngineTerm
    // after a failed start. Running needs LT_OK, and until then frames leave the shell out.
    m_pImpl->m_bClientShellStarted = true;
    const LTRESULT result = shell->OnEngineInitialized(mode);
    m_pImpl->m_bClientShellRunning = result == LT_OK;
    return result;
}

void CKyvEngine::EndClientShell()
{
    // Does nothing when the shell was not started or has already been ended, so OnEngineTerm is
    // sent once for each start.
    if (!m_pImpl->m_bClientShellStarted)
        return;
    IClientShell* shell = m_pImpl->FindClientShell();
    // The shell leaves its world before the engine side ends. The flags fall only after both
    // calls, so they still describe the shell while it cleans up.
    if (shell && m_pImpl->m_bClientInWorld)
        shell->OnExitWorld();
    if (shell)
        shell->OnEngineTerm();
    m_pImpl->m_bClientShellStarted = false;
    m_pImpl->m_bClientShellRunning = false;
    m_pImpl->m_bClientInWorld = false;
    m_pImpl->m_bWorldPending = false;
}

bool CKyvEngine::IsClientShellRunning() const { return m_pImpl->m_bClientShellRunning; }

void CKyvEngine::SetCallRecording(bool keep)
{
    // One switch covers three separate records: client calls, messages and the object system's
    // log.
    m_pImpl->m_ClientState.m_bRecordCalls.store(keep, std::memory_order_relaxed);
    m_pImpl->m_bRecordMessages.store(keep, std::memory_order_relaxed);
    m_pImpl->m_ObjectSystem.SetCallLogging(keep);
}

void CKyvEngine::SetOpenFileObserver(std::function<void(const char*)> observer)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_OpenFileLock);
    m_pImpl->m_OpenFileObserver = std::move(observer);
}

void CKyvEngine::SetClientDeliveryObserver(std::function<void(const CRecordedMessage&)> observer)
{
    // Deliver reads this observer without a lock, so it has to be set from the thread that runs
    // the frames.
    m_pImpl->m_DeliveryObserver = std::move(observer);
}

namespace {

// T is deduced from both the field and the value, so the two types must match exactly or the call
// does not compile.
template <typename T>
void SetState(CEngineClientState& state, T CEngineClientState::*field, T value)
{
    std::lock_guard<std::mutex> guard(state.m_Lock);
    state.*field = value;
}

} // namespace

void CKyvEngine::SetEngineBuild(uint32_t build)
{
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_Build, build);
}
void CKyvEngine::SetRenderStatus(uint32_t status)
{
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_RenderStatus, status);
}
void CKyvEngine::SetStartGameResult(uint32_t result)
{
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_StartGameResult, result);
}
void CKyvEngine::SetBeginRenderTargetResult(uint32_t result)
{
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_BeginRenderTargetResult, result);
}
void CKyvEngine::SetRenderModeResult(uint32_t result)
{
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_SetRenderModeResult, result);
}
void CKyvEngine::SetReadConfigResult(uint32_t result)
{
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_ReadConfigResult, result);
}
void CKyvEngine::SetClientObject(HOBJECT object)
{
    // The next client update reports the new object to the shell. A world that starts later
    // replaces it with the object its entry returns.
    SetState(m_pImpl->m_ClientState, &CEngineClientState::m_hClientObject, object);
}

void CKyvEngine::SetCommandOn(uint32_t command, bool on)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_CommandsOn.Set(command, on);
}

void CKyvEngine::SetShaderVersions(uint32_t vertexToken, uint32_t pixelToken, uint32_t result)
{
    // The three values change under one lock, so a reader that takes it does not see a mix of old
    // and new.
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_VertexShaderToken = vertexToken;
    m_pImpl->m_ClientState.m_PixelShaderToken = pixelToken;
    m_pImpl->m_ClientState.m_ShaderCapsResult = static_cast<LTRESULT>(result);
}

void CKyvEngine::SetEffectShaderLoadFails(const char* fileName)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_FailingEffectFiles.insert(fileName);
}

void CKyvEngine::SetMouseMovement(float dx, float dy)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_MouseDx = dx;
    m_pImpl->m_ClientState.m_MouseDy = dy;
}

void CKyvEngine::SetEngineObject(const char* name, void* object)
{
    if (!name)
        return;
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    // A null object removes the name instead of storing null under it. Only the pointer is kept,
    // so the caller has to keep the object alive while it is registered.
    if (object)
        m_pImpl->m_ClientState.m_EngineObjects[name] = object;
    else
        m_pImpl->m_ClientState.m_EngineObjects.erase(name);
}

std::vector<std::string> CKyvEngine::GetClientCalls() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    return m_pImpl->m_ClientState.m_Calls;
}

void CKyvEngine::ClearClientCalls()
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_Calls.clear();
}

std::vector<uint8_t> CKyvEngine::GetStartGameRequest() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    return m_pImpl->m_ClientState.m_StartRequest;
}

RMode CKyvEngine::GetRenderMode() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    return m_pImpl->m_ClientState.m_RenderMode;
}

std::vector<std::string> CKyvEngine::GetShutdownMessages() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    return m_pImpl->m_ClientState.m_ShutdownMessages;
}

uint32_t CKyvEngine::GetShutdownCount() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    return m_pImpl->m_ClientState.m_ShutdownCount;
}

// ---------------------------------------------------------------------------
// Objects as the client side sees them, and textures
// ---------------------------------------------------------------------------

namespace {

template <typename F>
void WithObject(CKyvEngine::Impl& engine, HOBJECT object, F&& apply)
{
    // A handle that no longer resolves is passed over in silence, so the setters below have no
    // effect on a removed object.
    if (LTObjectHandle* target = engine.m_Objects.Resolve(object))
        apply(*target);
}

} // namespace

void CKyvEngine::SetObjectType(HOBJECT object, uint32_t type)
{
    WithObject(*m_pImpl, object, [&](LTObjectHandle& target) { target.m_Type = type; });
}

void CKyvEngine::SetObjectKind(HOBJECT object, uint32_t kind)
{
    // Readers that filter objects by their flags filter by kind too: for
    // them a kind changed is a flag change.
    WithObject(*m_pImpl, object, [&](LTObjectHandle& target) {
        // Noted only for a real change, so setting the same kind again does not count as one.
        if (target.m_Kind != kind)
            m_pImpl->m_Objects.NoteFlagChange();
        target.m_Kind = kind;
    });
}

void CKyvEngine::SetObjectHitRadius(HOBJECT object, float radius)
{
    WithObject(*m_pImpl, object, [&](LTObjectHandle& target) { target.m_HitRadius = radius; });
}

void CKyvEngine::SetObjectSurfaceValues(HOBJECT object, uint32_t first, uint32_t second)
{
    WithObject(*m_pImpl, object, [&](LTObjectHandle& target) {
        target.m_SurfaceValue[0] = first;
        target.m_SurfaceValue[1] = second;
    });
}

void CKyvEngine::SetObjectModelTexture(HOBJECT object, HTEXTURE texture)
{
    // Unlike the setters above, this goes through the model client's own call instead of writing
    // to the object directly.
    m_pImpl->m_ModelClient.GetModelResource(object, 0, texture);
}

HTEXTURE CKyvEngine::GetObjectModelTexture(HOBJECT object) const
{
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    // Null can mean a dead handle as well as an object without a texture; IsObjectAlive tells them
    // apart. The text getters below return an empty string in the same way.
    return target ? target->m_hModelTexture : nullptr;
}

std::string CKyvEngine::GetObjectModelFile(HOBJECT object) const
{
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    return target ? target->m_ModelFile : std::string();
}

std::string CKyvEngine::GetObjectSkin(HOBJECT object) const
{
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    return target ? target->m_Skin : std::string();
}

std::string CKyvEngine::GetObjectRenderStyle(HOBJECT object) const
{
    LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object);
    return target ? target->m_RenderStyle : std::string();
}

HTEXTURE CKyvEngine::CreateTexture(uint32_t width, uint32_t height)
{
    return m_pImpl->m_TexInterface.CreateBlank(width, height);
}
void CKyvEngine::SetScreenSize(uint32_t width, uint32_t height)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_Toolkit.m_Lock);
    m_pImpl->m_Toolkit.m_Screen.m_Width = width;
    m_pImpl->m_Toolkit.m_Screen.m_Height = height;
}

void CKyvEngine::SetShutdownPoll(std::function<bool()> poll)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_Toolkit.m_Lock);
    // ModalStep copies the poll at each step, so a new one takes effect at the next step. An empty
    // function makes modal loops run frames again.
    m_pImpl->m_Toolkit.m_ShutdownPoll = std::move(poll);
}

void CKyvEngine::RequestShutdown()
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_Toolkit.m_Lock);
    // From then on ModalStep returns true at its first check, before any poll or frame.
    m_pImpl->m_Toolkit.m_bShutdown = true;
}

uint32_t CKyvEngine::GetRefreshCount() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_Toolkit.m_Lock);
    return m_pImpl->m_Toolkit.m_RefreshCount;
}

bool CKyvEngine::IsGameInputEnabled() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_Toolkit.m_Lock);
    return m_pImpl->m_Toolkit.m_bGameInput;
}

std::vector<CRecordedDraw> CKyvEngine::GetRecordedDraws() const { return m_pImpl->m_DrawPrim.GetRecorded(); }
void CKyvEngine::ClearRecordedDraws() { m_pImpl->m_DrawPrim.ClearRecorded(); }
void CKyvEngine::SetDrawRecording(bool keepPrimitives) { m_pImpl->m_DrawPrim.SetRecording(keepPrimitives); }
uint64_t CKyvEngine::GetDrawCallCount() const { return m_pImpl->m_DrawPrim.GetDrawCallCount(); }

bool CKyvEngine::GetTexture(HTEXTURE texture, CTextureSnapshot* snapshot) const
{
    return m_pImpl->m_TexInterface.GetSnapshot(texture, snapshot);
}

int32_t CKyvEngine::GetLiveTextureCount() const { return m_pImpl->m_TexInterface.GetLiveCount(); }

std::vector<std::string> CKyvEngine::GetMissingImages() const { return m_pImpl->m_TexInterface.GetMissingFiles(); }
