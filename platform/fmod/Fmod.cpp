// The streaming sound library stand-in: a recorder of streams, channels and
// calls. The library's own locking lets a stream's end callback come from
// any thread.
#include "fmod.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

// Keeps one library state in memory and answers the FSOUND_ calls from it. Each locked entry point
// takes the lock and then works on the CLibrary that Library() returns; the Kyv functions use the
// same state to arm failures, read the records or fire a stream's end. FSOUND_Init has to succeed
// before a stream can be opened, and FSOUND_Stream_Play then links a stream to a slot of the
// channel table by storing the channel number on both sides. Stream handles are the addresses of
// the objects in m_Streams, so they are looked up there before being dereferenced.
struct FSOUND_STREAM {
    KyvFmodStream m_Record;
    FSOUND_STREAMCALLBACK m_EndCallback = nullptr;
    void* m_pUserData = nullptr;
};

namespace {

constexpr int kChannelCount = 32;

// The library's lock is held for a few field writes at a time (each frame the
// client sets its channel with three calls), so a caller that finds it taken
// yields until it is free rather than sleeping; taking it is one atomic
// exchange and letting it go a plain store.
class CLibraryLock {
public:
    // Lower-case lock and unlock are the names std::lock_guard needs. The lock is not recursive: a
    // thread that takes it twice spins forever, so nothing that runs under it may call an FSOUND_
    // or Kyv function that locks.
    void lock()
    {
        // The outer exchange takes the flag; the inner loop only reads it while it is taken, so
        // waiting threads do not keep writing to the same cache line. The acquire here pairs with
        // the release in unlock, which makes the previous holder's writes visible to the next one.
        while (m_Taken.test_and_set(std::memory_order_acquire))
            while (m_Taken.test(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { m_Taken.clear(std::memory_order_release); }

private:
    std::atomic_flag m_Taken = ATOMIC_FLAG_INIT;
};

using CLibraryGuard = std::lock_guard<CLibraryLock>;

// The whole state behind the interface. Its methods do not lock; the caller must already hold
// m_Lock.
struct CLibrary {
    CLibraryLock m_Lock;
    float m_fVersion = 3.75f;
    bool m_bInitialised = false;
    int m_nError = FMOD_ERR_NONE;
    // Armed error for the next start: FSOUND_Init sets it back to FMOD_ERR_NONE once it has been
    // reported. m_nFailOpen is different and stays until it is changed or KyvFmodReset runs.
    int m_nFailInit = FMOD_ERR_NONE;
    int m_nFailOpen = FMOD_ERR_NONE;
    bool m_bNoFreeChannel = false;
    bool m_bFailChannelCalls = false;
    // Held by pointer so that a stream keeps its address, which is the client's handle, when the
    // vector grows or an earlier stream is erased.
    std::vector<std::unique_ptr<FSOUND_STREAM>> m_Streams;
    // The channels in use, by number (nChannel -1: free).
    KyvFmodChannel m_Channels[kChannelCount] = {};
    // The most recent calls, in a ring of fixed lines: the client sets its
    // channels every frame, and a long session must not grow the record.
    // Those per-frame channel calls keep their numbers and get their line
    // written only when the record is read.
    static constexpr size_t kKeptCalls = 1024;
    // One slot of the ring, used in one of two ways. With pChannelFormat set, the line is made
    // later from the two numbers; with it null, szLine holds the finished text.
    struct CCall {
        const char* pChannelFormat = nullptr; // "NAME %d %d": channel, value
        int nChannel = 0;
        int nValue = 0;
        char szLine[128] = {};
    };
    CCall m_Calls[kKeptCalls] = {};
    size_t m_nFirstCall = 0;
    size_t m_nCallCount = 0;

    // Hands out the slot after the newest call. Once the ring is full that slot is the oldest one:
    // with m_nFirstCall 0 and 1024 calls kept, (0 + 1024) % 1024 gives slot 0, which is reused,
    // and the first call moves on to slot 1. The slot still holds its old contents, so the caller
    // must set pChannelFormat.
    CCall& NextCall()
    {
        CCall& call = m_Calls[(m_nFirstCall + m_nCallCount) % kKeptCalls];
        if (m_nCallCount < kKeptCalls)
            ++m_nCallCount;
        else
            m_nFirstCall = (m_nFirstCall + 1) % kKeptCalls;
        return call;
    }
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        CCall& call = NextCall();
        // A reused slot may have held a channel call; without this reset KeptCalls would print the
        // old numbers in place of the new line.
        call.pChannelFormat = nullptr;
        va_list arguments;
        va_start(arguments, format);
        // A line longer than 127 characters is cut, as the size passed includes the terminating
        // zero.
        std::vsnprintf(call.szLine, sizeof(call.szLine), format, arguments);
        va_end(arguments);
    }
    // Stores the format pointer and not its text, so the format must outlive the record, as the
    // string literals passed here do. It has to take exactly two ints, because KeptCalls formats
    // it with the channel and the value.
    void LogChannelCall(const char* format, int channel, int value)
    {
        CCall& call = NextCall();
        call.pChannelFormat = format;
        call.nChannel = channel;
        call.nValue = value;
    }
    // Walks the ring from the oldest call to the newest and formats the postponed channel lines on
    // the way. It leaves the ring as it is, so reading twice gives the same lines.
    std::vector<std::string> KeptCalls() const
    {
        std::vector<std::string> calls;
        calls.reserve(m_nCallCount);
        for (size_t i = 0; i < m_nCallCount; ++i) {
            const CCall& call = m_Calls[(m_nFirstCall + i) % kKeptCalls];
            if (!call.pChannelFormat) {
                calls.emplace_back(call.szLine);
                continue;
            }
            char line[sizeof(call.szLine)];
            std::snprintf(line, sizeof(line), call.pChannelFormat, call.nChannel, call.nValue);
            calls.emplace_back(line);
        }
        return calls;
    }
    // Resets only the two counters; old slot contents stay behind but are out of reach until
    // NextCall hands the slot out again.
    void ClearCalls() { m_nFirstCall = m_nCallCount = 0; }
    // Compares addresses only and does not look into the stream, so a null or already closed
    // handle can be passed and gives null.
    FSOUND_STREAM* Find(FSOUND_STREAM* stream)
    {
        for (const auto& known : m_Streams)
            if (known.get() == stream)
                return stream;
        return nullptr;
    }
    // A slot is in use when its nChannel equals its own index. A free slot holds -1, so one
    // comparison tells them apart, after the range check has kept the index inside the table.
    KyvFmodChannel* Channel(int channel)
    {
        if (channel < 0 || channel >= kChannelCount || m_Channels[channel].nChannel != channel)
            return nullptr;
        return &m_Channels[channel];
    }
    void FreeChannel(int channel)
    {
        // A stream that is not playing has channel -1, which falls out here; callers can therefore
        // pass a record's nChannel without checking it.
        if (channel >= 0 && channel < kChannelCount)
            m_Channels[channel] = KyvFmodChannel();
    }
    void FreeChannels()
    {
        for (KyvFmodChannel& channel : m_Channels)
            channel = KyvFmodChannel();
    }
    // A channel call: false (and the error) before Init, for a channel not
    // in use or while the calls are made to fail.
    KyvFmodChannel* ChannelCall(int channel)
    {
        // Checked first, so that a call before Init reports FMOD_ERR_UNINITIALIZED and not an
        // invalid channel. A successful call leaves m_nError as it was.
        if (!m_bInitialised) {
            m_nError = FMOD_ERR_UNINITIALIZED;
            return nullptr;
        }
        KyvFmodChannel* state = Channel(channel);
        if (!state || m_bFailChannelCalls) {
            m_nError = FMOD_ERR_INVALID_PARAM;
            return nullptr;
        }
        return state;
    }
};

CLibrary& Library()
{
    // Built on the first call; the language makes that first construction happen once even when
    // several threads arrive together.
    static CLibrary library;
    return library;
}

} // namespace

extern "C" float FSOUND_GetVersion(void)
{
    CLibraryGuard guard(Library().m_Lock);
    return Library().m_fVersion;
}

extern "C" signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    // Logged before the checks, so refused calls appear in the record too. The stream and channel
    // calls that log follow the same order.
    library.Log("Init %d %d %u", mixRate, maxSoftwareChannels, flags);
    // Comes before the armed failure, so an Init on a running library answers FMOD_ERR_BUSY and
    // leaves that failure waiting for a later Init.
    if (library.m_bInitialised) {
        library.m_nError = FMOD_ERR_BUSY;
        return 0;
    }
    if (library.m_nFailInit != FMOD_ERR_NONE) {
        library.m_nError = library.m_nFailInit;
        library.m_nFailInit = FMOD_ERR_NONE;
        return 0;
    }
    library.m_bInitialised = true;
    library.m_nError = FMOD_ERR_NONE;
    return 1;
}

extern "C" void FSOUND_Close(void)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.Log("Close");
    library.m_bInitialised = false;
    // Destroys the streams, so handles the client still holds are no longer valid. The recorded
    // calls, the last error and the armed failures survive a close; KyvFmodReset clears those as
    // well.
    library.m_Streams.clear();
    library.FreeChannels();
}

extern "C" int FSOUND_GetError(void)
{
    CLibraryGuard guard(Library().m_Lock);
    return Library().m_nError;
}

extern "C" int FSOUND_GetDriver(void)
{
    return 0;
}

extern "C" const char* FSOUND_GetDriverName(int driver)
{
    return driver == 0 ? "Primary Sound Driver" : nullptr;
}

extern "C" int FSOUND_GetOutput(void)
{
    return 2; // DirectSound
}

extern "C" void FSOUND_3D_SetDistanceFactor(float scale)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().Log("3D_SetDistanceFactor %.2f", double(scale));
}

extern "C" void FSOUND_3D_SetDopplerFactor(float scale)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().Log("3D_SetDopplerFactor %.2f", double(scale));
}

extern "C" void FSOUND_3D_SetRolloffFactor(float scale)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().Log("3D_SetRolloffFactor %.2f", double(scale));
}

extern "C" FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned int mode, int offset, int length)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.Log("Stream_Open %u %d %d", mode, offset, length);
    if (!library.m_bInitialised) {
        library.m_nError = FMOD_ERR_UNINITIALIZED;
        return nullptr;
    }
    // Only streams from memory are offered: the client reads its files itself.
    if (!nameOrData || !(mode & FSOUND_LOADMEMORY) || length <= 0 || offset < 0 || offset > length) {
        library.m_nError = FMOD_ERR_INVALID_PARAM;
        return nullptr;
    }
    if (library.m_nFailOpen != FMOD_ERR_NONE) {
        library.m_nError = library.m_nFailOpen;
        return nullptr;
    }
    auto stream = std::make_unique<FSOUND_STREAM>();
    stream->m_Record.pStream = stream.get();
    stream->m_Record.nMode = mode;
    // The bytes are copied into the record, from offset up to length counted from the start of the
    // buffer: offset 4 and length 10 copy bytes 4 to 9. An offset equal to length gives an empty
    // record.
    stream->m_Record.Data.assign(nameOrData + offset, nameOrData + length);
    library.m_Streams.push_back(std::move(stream));
    library.m_nError = FMOD_ERR_NONE;
    return library.m_Streams.back().get();
}

extern "C" signed char FSOUND_Stream_Close(FSOUND_STREAM* stream)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.Log("Stream_Close");
    for (auto it = library.m_Streams.begin(); it != library.m_Streams.end(); ++it) {
        if (it->get() == stream) {
            // The channel has to be freed before the erase, which destroys the record that holds
            // its number.
            library.FreeChannel((*it)->m_Record.nChannel);
            library.m_Streams.erase(it);
            return 1;
        }
    }
    library.m_nError = FMOD_ERR_INVALID_PARAM;
    return 0;
}

extern "C" signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.Log("Stream_Stop");
    if (!library.Find(stream)) {
        library.m_nError = FMOD_ERR_INVALID_PARAM;
        return 0;
    }
    library.FreeChannel(stream->m_Record.nChannel);
    stream->m_Record.nChannel = -1;
    return 1;
}

extern "C" int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.Log("Stream_Play %d", channel);
    if (!library.Find(stream)) {
        library.m_nError = FMOD_ERR_INVALID_PARAM;
        return -1;
    }
    int chosen = channel;
    if (channel == FSOUND_FREE) {
        chosen = -1;
        // Takes the lowest free channel. With m_bNoFreeChannel set the loop does not run, chosen
        // stays -1 and the call fails with FMOD_ERR_CHANNEL_ALLOC, as it does when all 32 are in
        // use. An explicit channel number is not affected by that switch.
        for (int candidate = 0; candidate < kChannelCount && !library.m_bNoFreeChannel; ++candidate)
            if (!library.Channel(candidate)) {
                chosen = candidate;
                break;
            }
    }
    if (chosen < 0 || chosen >= kChannelCount) {
        library.m_nError = FMOD_ERR_CHANNEL_ALLOC;
        return -1;
    }
    // The old channel is given up only after a new one was found, so a failed play leaves the
    // stream where it was. A stream on channel 0 played again with FSOUND_FREE moves to another
    // channel, since 0 still counts as taken during the search. Freeing must come before the
    // writes below, or replaying on the same channel would wipe the new state.
    library.FreeChannel(stream->m_Record.nChannel);
    library.m_Channels[chosen] = KyvFmodChannel();
    library.m_Channels[chosen].nChannel = chosen;
    stream->m_Record.nChannel = chosen;
    return chosen;
}

extern "C" signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                                    void* userData)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    if (!library.Find(stream)) {
        library.m_nError = FMOD_ERR_INVALID_PARAM;
        return 0;
    }
    stream->m_EndCallback = callback;
    stream->m_pUserData = userData;
    // Passing a null callback removes the earlier one, and KyvFmodFireStreamEnd then answers false
    // for this stream.
    stream->m_Record.bHasEndCallback = callback != nullptr;
    return 1;
}

extern "C" signed char FSOUND_SetPaused(int channel, signed char paused)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.LogChannelCall("SetPaused %d %d", channel, int(paused));
    KyvFmodChannel* state = library.ChannelCall(channel);
    if (!state)
        return 0;
    state->bPaused = paused != 0;
    return 1;
}

extern "C" signed char FSOUND_SetVolume(int channel, int volume)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.LogChannelCall("SetVolume %d %d", channel, volume);
    KyvFmodChannel* state = library.ChannelCall(channel);
    if (!state)
        return 0;
    // The state keeps the volume within 0 to 255 while the call record keeps the value as passed:
    // 300 is logged as 300 and stored as 255.
    state->nVolume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
    return 1;
}

extern "C" signed char FSOUND_SetMute(int channel, signed char mute)
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.LogChannelCall("SetMute %d %d", channel, int(mute));
    KyvFmodChannel* state = library.ChannelCall(channel);
    if (!state)
        return 0;
    state->bMuted = mute != 0;
    return 1;
}

void KyvFmodReset()
{
    CLibrary& library = Library();
    CLibraryGuard guard(library.m_Lock);
    library.m_fVersion = 3.75f;
    library.m_bInitialised = false;
    library.m_nError = FMOD_ERR_NONE;
    library.m_nFailInit = FMOD_ERR_NONE;
    library.m_nFailOpen = FMOD_ERR_NONE;
    library.m_bNoFreeChannel = false;
    library.m_bFailChannelCalls = false;
    library.m_Streams.clear();
    library.FreeChannels();
    library.ClearCalls();
}

void KyvFmodSetVersion(float version)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().m_fVersion = version;
}

void KyvFmodFailInit(int error)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().m_nFailInit = error;
}

void KyvFmodFailStreamOpen(int error)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().m_nFailOpen = error;
}

void KyvFmodSetNoFreeChannel(bool none)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().m_bNoFreeChannel = none;
}

void KyvFmodFailChannelCalls(bool fail)
{
    CLibraryGuard guard(Library().m_Lock);
    Library().m_bFailChannelCalls = fail;
}

bool KyvFmodIsInitialised()
{
    CLibraryGuard guard(Library().m_Lock);
    return Library().m_bInitialised;
}

std::vector<KyvFmodStream> KyvFmodGetStreams()
{
    CLibraryGuard guard(Library().m_Lock);
    // Copies the records with their data bytes, so the result stays usable after the streams are
    // closed. The pStream in a copy remains only as valid as the stream itself.
    std::vector<KyvFmodStream> streams;
    for (const auto& stream : Library().m_Streams)
        streams.push_back(stream->m_Record);
    return streams;
}

bool KyvFmodGetChannel(int channel, KyvFmodChannel* state)
{
    CLibraryGuard guard(Library().m_Lock);
    KyvFmodChannel* known = Library().Channel(channel);
    if (!known)
        return false;
    // A null state is allowed and only asks whether the channel is in use.
    if (state)
        *state = *known;
    return true;
}

std::vector<std::string> KyvFmodGetCalls()
{
    CLibraryGuard guard(Library().m_Lock);
    return Library().KeptCalls();
}

void KyvFmodClearCalls()
{
    CLibraryGuard guard(Library().m_Lock);
    Library().ClearCalls();
}

bool KyvFmodFireStreamEnd(FSOUND_STREAM* stream)
{
    FSOUND_STREAMCALLBACK callback = nullptr;
    void* userData = nullptr;
    {
        // Callback and user data are copied under the lock, and the inner scope releases it before
        // the call. If it were still held, a callback that calls FSOUND_Stream_Stop would wait
        // forever for its own thread.
        CLibraryGuard guard(Library().m_Lock);
        if (!Library().Find(stream) || !stream->m_EndCallback)
            return false;
        callback = stream->m_EndCallback;
        userData = stream->m_pUserData;
    }
    // Called without the library's lock: the callback may call back in.
    callback(stream, nullptr, 0, userData);
    return true;
}
