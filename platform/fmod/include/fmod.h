// The streaming sound library's interface (version 3 calls, FSOUND_), as the
// client's music manager uses it, and the controls of our stand-in: nothing
// is heard; streams, channels and calls are recorded, and a stream's end is
// fired by hand (from any thread, as the library's mixer thread would).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define KYVFMOD_API __attribute__((visibility("default")))

struct FSOUND_STREAM;

typedef signed char (*FSOUND_STREAMCALLBACK)(FSOUND_STREAM* stream, void* buffer, int length, void* userData);

// Stream modes.
enum : unsigned int {
    FSOUND_LOOP_OFF = 0x00000001,
    FSOUND_LOADMEMORY = 0x00008000,
};
// FSOUND_Stream_Play: any free channel.
enum : int { FSOUND_FREE = -1 };

// Error codes (FSOUND_GetError).
enum FMOD_ERRORS {
    FMOD_ERR_NONE = 0,
    FMOD_ERR_BUSY,
    FMOD_ERR_UNINITIALIZED,
    FMOD_ERR_INIT,
    FMOD_ERR_ALLOCATED,
    FMOD_ERR_PLAY,
    FMOD_ERR_OUTPUT_FORMAT,
    FMOD_ERR_COOPERATIVELEVEL,
    FMOD_ERR_CREATEBUFFER,
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FILE_FORMAT,
    FMOD_ERR_FILE_BAD,
    FMOD_ERR_MEMORY,
    FMOD_ERR_VERSION,
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_NO_EAX,
    FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_RECORD,
    FMOD_ERR_MEDIAPLAYER,
};

extern "C" {
KYVFMOD_API float FSOUND_GetVersion(void);
KYVFMOD_API signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
KYVFMOD_API void FSOUND_Close(void);
KYVFMOD_API int FSOUND_GetError(void);
KYVFMOD_API int FSOUND_GetDriver(void);
KYVFMOD_API const char* FSOUND_GetDriverName(int driver);
KYVFMOD_API int FSOUND_GetOutput(void);
KYVFMOD_API void FSOUND_3D_SetDistanceFactor(float scale);
KYVFMOD_API void FSOUND_3D_SetDopplerFactor(float scale);
KYVFMOD_API void FSOUND_3D_SetRolloffFactor(float scale);

// With FSOUND_LOADMEMORY, 'nameOrData' is 'length' bytes the stream reads
// from (the caller keeps them until the stream is closed).
KYVFMOD_API FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned int mode, int offset, int length);
KYVFMOD_API signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);
KYVFMOD_API signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);
// The channel the stream plays on, or -1.
KYVFMOD_API int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
KYVFMOD_API signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                                     void* userData);

KYVFMOD_API signed char FSOUND_SetPaused(int channel, signed char paused);
KYVFMOD_API signed char FSOUND_SetVolume(int channel, int volume);
KYVFMOD_API signed char FSOUND_SetMute(int channel, signed char mute);
}

// --- the stand-in's controls ------------------------------------------------

struct KyvFmodChannel {
    int nChannel = -1;
    bool bPaused = false;
    int nVolume = 255;
    bool bMuted = false;
};

struct KyvFmodStream {
    FSOUND_STREAM* pStream = nullptr;
    unsigned int nMode = 0;
    std::vector<uint8_t> Data; // the bytes it was opened from
    int nChannel = -1;         // -1 while not playing
    bool bHasEndCallback = false;
};

// Back to a library not started, version 3.75, no streams, no failures.
KYVFMOD_API void KyvFmodReset();
KYVFMOD_API void KyvFmodSetVersion(float version);
// The next FSOUND_Init fails with the error.
KYVFMOD_API void KyvFmodFailInit(int error);
// Stream opens fail with the error from now on (FMOD_ERR_NONE: they work).
KYVFMOD_API void KyvFmodFailStreamOpen(int error);
// No free channel from now on (or again channels).
KYVFMOD_API void KyvFmodSetNoFreeChannel(bool none);
// The channel calls fail from now on (or work again).
KYVFMOD_API void KyvFmodFailChannelCalls(bool fail);
KYVFMOD_API bool KyvFmodIsInitialised();
// The open streams, oldest first.
KYVFMOD_API std::vector<KyvFmodStream> KyvFmodGetStreams();
KYVFMOD_API bool KyvFmodGetChannel(int channel, KyvFmodChannel* state);
// The library's most recent calls (the last 1024), one line each ("Init
// 44100 32", "Stream_Play 0", "SetVolume 0 255"...), oldest first.
KYVFMOD_API std::vector<std::string> KyvFmodGetCalls();
KYVFMOD_API void KyvFmodClearCalls();
// The stream has played to its end: its end callback runs on the calling
// thread. False for an unknown stream or one without a callback.
KYVFMOD_API bool KyvFmodFireStreamEnd(FSOUND_STREAM* stream);
