// Interface sound samples and the client's sound attribute manager.
#include "SoundSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "HUDSystem.h"
#include "iltclient.h"

KyvSoundSampleMgr* g_pSoundSampleMgr = nullptr;
CClientSoundMgr* g_pClientSoundMgr = nullptr;

namespace {

// The engine's play flags of a sample: always these, plus the kind's and
// the loop's.
constexpr uint32_t kSampleBaseFlags = 0xD0;
constexpr uint32_t kSampleKindPlain = 0x2000;

// The file names the samples keep: the resource root and the name, cut.
constexpr size_t kSampleFileNameMax = 127;

} // namespace

// ---------------------------------------------------------------------------
// KyvSoundSample
// ---------------------------------------------------------------------------

KyvSoundSample::KyvSoundSample()
{
    m_Info.m_dwFlags = kSampleBaseFlags;
    m_Info.m_nSoundVolumeClass = 1;
}

// Stopping here is what lets the manager silence a sound just by erasing or replacing its map
// entry.
KyvSoundSample::~KyvSoundSample()
{
    if (g_pLTClient)
        g_pLTClient->DebugPrint("[Sound]~KyvSoundSample(0x%x)(%d)\n", unsigned(reinterpret_cast<uintptr_t>(this)),
                                int(m_nId));
    Stop();
}

// Ambient and positioned exclude each other, so choosing one clears the other's bit and kind 0
// clears both; an unknown kind leaves the flags as they were.
void KyvSoundSample::SetKind(int32_t kind)
{
    switch (kind) {
    case 0:
        m_Info.m_dwFlags = (m_Info.m_dwFlags & ~(PLAYSOUND_AMBIENT | PLAYSOUND_3D)) | kSampleKindPlain;
        break;
    case 1:
        m_Info.m_dwFlags = (m_Info.m_dwFlags & ~PLAYSOUND_3D) | PLAYSOUND_AMBIENT;
        break;
    case 2:
        m_Info.m_dwFlags = (m_Info.m_dwFlags & ~PLAYSOUND_AMBIENT) | PLAYSOUND_3D;
        break;
    default:
        break;
    }
}

void KyvSoundSample::SetLoop(bool loop)
{
    if (loop)
        m_Info.m_dwFlags |= PLAYSOUND_LOOP;
    else
        m_Info.m_dwFlags &= ~PLAYSOUND_LOOP;
}

void KyvSoundSample::SetFileName(const std::string& fileName)
{
    // string::copy writes no terminator. Zeroing the whole field first and copying at most its
    // size less one supplies it, and leaves no tail of a longer earlier name.
    std::memset(m_Info.m_szSoundName, 0, sizeof(m_Info.m_szSoundName));
    fileName.copy(m_Info.m_szSoundName, std::min(fileName.size(), sizeof(m_Info.m_szSoundName) - 1));
}

bool KyvSoundSample::Play()
{
    if (!g_pILTSoundMgr)
        return false;
    HLTSOUND sound = nullptr;
    if (g_pILTSoundMgr->PlaySound(&m_Info, &sound) != LT_OK)
        return false;
    // The handle may come back through the argument or in the record; the record's is taken only
    // when the argument stayed null.
    m_hSound = sound ? sound : m_Info.m_hSound;
    return true;
}

bool KyvSoundSample::IsPlaying() const
{
    if (!m_hSound || !g_pILTSoundMgr)
        return false;
    bool done = true;
    return g_pILTSoundMgr->IsSoundDone(m_hSound, &done) == LT_OK && !done;
}

bool KyvSoundSample::Stop()
{
    if (!m_hSound || !g_pILTSoundMgr)
        return false;
    if (g_pILTSoundMgr->KillSound(m_hSound) != LT_OK)
        return false;
    // Both handles are dropped only after the kill succeeded, so a failed stop can be tried again.
    // Play falls back on the record's handle, so an old one left there could be mistaken for a new
    // sound's.
    m_hSound = nullptr;
    m_Info.m_hSound = nullptr;
    if (g_pLTClient)
        g_pLTClient->DebugPrint("[Sound]StopKyvSoundSample 0x%x\n", unsigned(reinterpret_cast<uintptr_t>(this)));
    return true;
}

// ---------------------------------------------------------------------------
// KyvSoundSampleMgr
// ---------------------------------------------------------------------------

KyvSoundSampleMgr::KyvSoundSampleMgr()
{
    g_pSoundSampleMgr = this;
}

KyvSoundSampleMgr::~KyvSoundSampleMgr()
{
    m_pLastSample = nullptr;
    m_Samples.clear();
    // Another manager may have been constructed since and taken the global over; only the
    // registered one clears it.
    if (g_pSoundSampleMgr == this)
        g_pSoundSampleMgr = nullptr;
}

KyvSoundSample* KyvSoundSampleMgr::FindSample(uint32_t soundId) const
{
    auto it = m_Samples.find(soundId);
    return it == m_Samples.end() ? nullptr : it->second.get();
}

// Looks the sound up in the data table, lets the last played sound block it or give way, then has
// PlaySample store a new sample and starts it. An unknown id, or 0, returns before the last sound
// is touched.
void KyvSoundSampleMgr::PlaySoundEx(int32_t soundId, int32_t loop, int32_t volume, int32_t ignored)
{
    if (soundId == 0 || !g_pDataTemplate)
        return;
    const SoundTemplate* record = g_pDataTemplate->GetSoundTemplate(uint32_t(soundId));
    if (!record)
        return;

    auto last = m_Samples.find(m_nLastId);
    if (last != m_Samples.end()) {
        KyvSoundSample* sample = last->second.get();
        if (!sample)
            return;
        // An equal priority also blocks: while a sound of priority 3 plays, a new one of 3 is
        // dropped and one of 4 cuts it off. Once the last sound has ended, priority no longer
        // matters.
        if (sample->IsPlaying() && sample->GetPriority() >= record->iPriority)
            return;
        // The raw pointer must go before the erase frees the sample it points to.
        if (m_pLastSample == sample)
            m_pLastSample = nullptr;
        m_Samples.erase(last); // the destructor stops it
    }

    if (volume < 0)
        volume = m_nDefaultVolume;
    // The extra zero byte terminates the name even when the record fills its whole field.
    char fileName[sizeof(record->szSound) + 1] = {};
    std::memcpy(fileName, record->szSound, sizeof(record->szSound));
    PlaySample(fileName, record->iID, record->iPriority, ignored, loop != 0, 6, volume);

    // Remembered even if the engine then refuses the sound; such a sample is not playing, so it
    // cannot block the next one.
    m_nLastId = record->iID;
    // PlaySample only stores the sample and returns nothing, so it is fetched again by its id to
    // be started.
    m_pLastSample = FindSample(record->iID);
    if (m_pLastSample)
        m_pLastSample->Play();
}

void KyvSoundSampleMgr::PlaySample(const char* fileName, uint32_t soundId, uint32_t priority, int32_t ignored,
                                   bool loop, int32_t unused, int32_t volume)
{
    (void)ignored;
    (void)unused;
    std::string path;
    if (CHUDSystem* hud = GetHUDSystem())
        path = hud->GetResourceRoot();
    path += fileName ? fileName : "";
    if (path.size() > kSampleFileNameMax)
        path.resize(kSampleFileNameMax);

    auto sample = std::make_unique<KyvSoundSample>();
    sample->SetKind(0);
    sample->SetFileName(path);
    sample->SetLoop(loop);
    sample->m_nId = soundId;
    sample->m_nPriority = priority;
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here, not 44.
    sample->SetVolume(uint8_t(std::clamp(volume, 0, 255)));
    // A sample replaced under its id would otherwise play on unreachable:
    // the old one is stopped (by its destructor) and released.
    std::unique_ptr<KyvSoundSample>& slot = m_Samples[soundId];
    // The assignment below destroys the old sample, so a last-sample pointer to it is cleared
    // first. For a new id the slot is empty and nothing is lost.
    if (m_pLastSample == slot.get())
        m_pLastSample = nullptr;
    slot = std::move(sample);
}

// The stopped sample stays stored under its id until it is replaced, erased or cleared by Term.
void KyvSoundSampleMgr::StopSample(uint32_t soundId)
{
    if (KyvSoundSample* sample = FindSample(soundId))
        sample->Stop();
}

void KyvSoundSampleMgr::SetDefaultVolume(int32_t volume)
{
    m_nDefaultVolume = std::clamp(volume, 0, 100);
}

void UISoundPlayer::SetVolume(int32_t volume)
{
    if (g_pSoundSampleMgr)
        g_pSoundSampleMgr->SetDefaultVolume(volume);
}

// Only the engine's refusal of the new level is returned. The level is read back merely as a
// check, and a failure there is printed while the result stays LT_OK.
LTRESULT KyvSoundSampleMgr::SetGlobalVolume(int32_t volume)
{
    if (!g_pILTSoundMgr)
        return LT_NOTINITIALIZED;
    uint16_t level = uint16_t(uint32_t(volume) & 0xFFFF);
    if (level > 100)
        level = 100;
    const LTRESULT result = g_pILTSoundMgr->SetVolume(level);
    if (result != LT_OK)
        return result;
    uint16_t current = 0;
    if (g_pILTSoundMgr->GetVolume(&current) != LT_OK && g_pLTClient)
        g_pLTClient->PrintToConsole("set global volume Fail");
    return LT_OK;
}

// Picks the 3-D provider whose name matches the wanted one, then starts the engine's sound with
// it. A failed start is only printed and still returns 0.
int32_t KyvSoundSampleMgr::InitSound()
{
    if (!g_pILTSoundMgr)
        return 1;
    InitSoundInfo info;
    info.m_nSampleRate = 22050;
    info.m_nBitsPerSample = 16;
    info.m_nVolume = 100;
    info.m_fDistanceFactor = 1.0f;
    info.m_fDopplerFactor = 1.0f;
    info.m_dwFlags = 2;
    info.m_nNumSWVoices = 32;
    info.m_nNumHWVoices = 32;

    std::string wanted = "DirectSound Hardware";
    if (g_pLTClient) {
        // An existing console variable replaces the default name, even with an empty text.
        if (HCONSOLEVAR variable = g_pLTClient->FindConsoleVariable("3DSoundProviderName")) {
            const char* text = g_pLTClient->GetConsoleVariableString(variable);
            wanted = text ? text : "";
        }
    }
    if (wanted.size() > 260)
        wanted.resize(260);

    Sound3DProvider* providers = nullptr;
    g_pILTSoundMgr->GetSound3DProviderList(&providers, 0, 32);
    // Without a provider list the engine's InitSound is not called at all.
    if (!providers)
        return 1;
    for (Sound3DProvider* provider = providers; provider; provider = provider->m_pNextProvider) {
        const size_t length = strnlen(provider->m_szProvider, sizeof(provider->m_szProvider));
        // The match is exact, including case. The name is copied into the start-up record because
        // the list is released right after the loop; without a match the record's provider stays
        // as constructed.
        if (wanted == std::string(provider->m_szProvider, length)) {
            std::memcpy(info.m_szProvider, provider->m_szProvider, length);
            break;
        }
    }
    g_pILTSoundMgr->ReleaseSound3DProviderList(providers);

    info.m_nSampleRate = 22050;
    info.m_nBitsPerSample = 16;
    info.m_nVolume = 100;
    // The engine gets this factor, 1/64 = 0.015625, in place of the 1.0 set above.
    info.m_fDistanceFactor = 1.0f / 64.0f;
    info.m_fDopplerFactor = 1.0f;
    if (g_pILTSoundMgr->InitSound(&info) != LT_OK && g_pLTClient)
        g_pLTClient->PrintToConsole("[snd] Oops===================>InitSound failed!");
    return 0;
}

// Frees every sample, which stops the sounds, but keeps the default volume and the manager's
// registration. The last id also stays; it finds no sample, so the next PlaySoundEx is not
// blocked.
void KyvSoundSampleMgr::Term()
{
    if (g_pLTClient)
        g_pLTClient->DebugPrint("[Sound]KyvSoundSampleMgr::Term()\n");
    m_pLastSample = nullptr;
    m_Samples.clear();
}

// ---------------------------------------------------------------------------
// CClientSoundMgr
// ---------------------------------------------------------------------------

CClientSoundMgr::~CClientSoundMgr()
{
    if (g_pClientSoundMgr == this)
        g_pClientSoundMgr = nullptr;
}

bool CClientSoundMgr::Init(const char* fileName)
{
    // Registered before the attribute file is read, so the manager stays registered even when that
    // read fails.
    g_pClientSoundMgr = this;
    m_PlayOnlyIfHeard.Init(g_pLTClient, "SoundPlayOnlyIfHeard", nullptr, 0.0f);
    return WeskGameSoundMgr::Init(fileName);
}

// Applies the console switches before the engine is asked, so a muted or unheard sound never
// reaches it.
HLTSOUND CClientSoundMgr::PlaySound(PlaySoundInfo& info)
{
    if (!g_pILTSoundMgr)
        return nullptr;
    if (g_pLTClient) {
        if (HCONSOLEVAR enable = g_pLTClient->FindConsoleVariable("SoundEnable"))
            if (int32_t(g_pLTClient->GetConsoleVariableFloat(enable)) == 0)
                return nullptr;
    }
    // Looping sounds skip the distance test and reach the engine even when the listener is far
    // off.
    if ((info.m_dwFlags & PLAYSOUND_3D) && !(info.m_dwFlags & PLAYSOUND_LOOP) && m_PlayOnlyIfHeard.IsBound() &&
        m_PlayOnlyIfHeard.GetFloat(0.0f) != 0.0f && g_pLTClient) {
        bool inside = false;
        LTVector listener;
        g_pLTClient->GetSoundListener(&inside, &listener, nullptr);
        const float dx = info.m_vPosition.x - listener.x;
        const float dy = info.m_vPosition.y - listener.y;
        const float dz = info.m_vPosition.z - listener.z;
        // A sound exactly on the outer radius still plays: with a radius of 500, an offset of
        // (300, 400, 0) gives 500 and passes, while (300, 400, 100) gives about 510 and is
        // dropped.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > info.m_fOuterRadius)
            return nullptr;
    }
    HLTSOUND sound = nullptr;
    if (g_pILTSoundMgr->PlaySound(&info, &sound) != LT_OK)
        return nullptr;
    return info.m_hSound;
}

// A null object, or no engine client, yields the origin, which a caller cannot tell from an object
// standing there.
LTVector CClientSoundMgr::GetObjectPosition(HOBJECT object)
{
    LTVector position(0.0f, 0.0f, 0.0f);
    if (object && g_pLTClient)
        g_pLTClient->GetObjectPos(object, &position);
    return position;
}

void CClientSoundMgr::Term()
{
    if (g_pClientSoundMgr == this)
        g_pClientSoundMgr = nullptr;
    BUTEMGR::CGameButeMgr::Term();
}
