/*
 * Creates engine particle systems, emits smoke into them and fades the particles with age.
 * InitFromStruct copies the create record and must come before Init, which creates the object and
 * configures it in SetupSystem; Update then does the per-frame work. Smoke replaces the base
 * defaults, emits in its own Update and ends with the base Update for fading and following. Steam
 * isn't a particle system itself: it builds a smoke record from its own, drives a contained
 * CSmokeFX and handles the sound. Smoke and steam both read the on bit, 0x80, from the server
 * object's user flags.
 */
#include "ParticleSystemFX.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "KyvText.h"
#include "MessageRef.h"
#include "SoundSamples.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltsoundmgr.h"
#include "ltserverobj.h"

namespace {

// 137 is 128 + 8 + 1 and so includes kVisibleFlag: a new system starts out visible.
constexpr uint32_t kSystemFlags = 137;
constexpr uint32_t kSystemFlags2 = 1024;
constexpr uint32_t kOnBit = 0x80;
constexpr uint32_t kVisibleFlag = 1;
constexpr uint32_t kHiddenFlag1024 = 1024;

bool IsZero(const LTVector& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The new string belongs to the caller, who must free it. Null comes back for a null input or
// without a client.
HSTRING CopyString(HSTRING text)
{
    if (!text || !g_pLTClient)
        return nullptr;
    return g_pLTClient->CreateString(g_pLTClient->GetStringData(text));
}

} // namespace

// ---------------------------------------------------------------------------
// Particle system
// ---------------------------------------------------------------------------

bool CParticleSystemFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record))
        return false;
    const auto* data = static_cast<const ParticleSystemCreateStruct*>(record);
    m_bDistanceFade = data->bDistanceFade;
    m_fNearDistance = data->fNearDistance;
    m_fFarDistance = data->fFarDistance;
    m_bFixed = data->bFixed != 0;
    m_bAlphaFade = data->bAlphaFade;
    m_bScaleFade = data->bScaleFade;
    m_fScaleStart = data->fScaleStart;
    m_fScaleEnd = data->fScaleEnd;
    m_fAlphaStart = data->fAlphaStart;
    m_fAlphaEnd = data->fAlphaEnd;
    m_vStructPosition = data->vPosition;
    m_vColourMin = data->vColourMin;
    m_vColourMax = data->vColourMax;
    m_nFlags = data->nFlags;
    // Defaults that CSmokeFX overwrites after calling this method, so a subclass must call the
    // base first.
    m_strTexture = "SFX\\Particle\\particle.dtx";
    m_fGravity = -500.0f;
    m_fRadius = 500.0f;
    m_vPos = LTVector();
    m_vOffset = LTVector();
    m_vVelocity = LTVector();
    m_rRot = LTRotation();
    return true;
}

bool CParticleSystemFX::Init(ILTClient* client)
{
    if (!CSpecialFX::Init(client))
        return false;
    // A position of exactly zero means none was given: the system starts at the last server
    // position and, unless the record fixed it, follows the object. Another position pins it
    // there.
    if (IsZero(m_vStructPosition)) {
        m_vPos = m_vLastServerPos;
        m_vOffset = LTVector();
    } else {
        m_vPos = m_vStructPosition;
        m_bFixed = true;
    }
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_PARTICLESYSTEM;
    record.m_Flags = kSystemFlags;
    record.m_Flags2 = kSystemFlags2;
    record.m_Pos = m_vPos;
    record.m_Rotation = m_rRot;
    m_hObject = m_pClientDE->CreateObject(&record);
    return SetupSystem();
}

bool CParticleSystemFX::SetupSystem()
{
    if (!m_hObject || !m_pClientDE)
        return false;
    uint32_t width = 0, height = 0;
    m_pClientDE->GetSurfaceDims(m_pClientDE->GetScreenSurface(), &width, &height);
    if (width == 0)
        return false;
    // Turns the radius into a fraction of the screen width: 500 on a 1000-pixel screen becomes
    // 0.5. The member itself is changed, so SetupSystem should run once per InitFromStruct.
    m_fRadius /= float(width);
    m_pClientDE->ConfigureEffectObject(m_hObject, m_strTexture.c_str(), m_fGravity, m_nFlags, m_fRadius);
    // A channel whose maximum lies below its minimum gets range 0 instead of a negative one.
    m_vColourRange = LTVector(std::max(0.0f, m_vColourMax.x - m_vColourMin.x),
                              std::max(0.0f, m_vColourMax.y - m_vColourMin.y),
                              std::max(0.0f, m_vColourMax.z - m_vColourMin.z));
    return true;
}

LTVector CParticleSystemFX::GetRandomColor()
{
    // One draw sets all three channels, green and blue being scaled from red by the ratio of the
    // ranges: ranges 100, 50, 25 and a red of 80 give (80, 40, 20). Without a red range the
    // minimum colour is returned, which avoids a division by zero.
    const float red = GetRandomFloat(m_vColourMin.x, m_vColourMax.x);
    if (m_vColourRange.x <= 0.0f)
        return m_vColourMin;
    return LTVector(red, red * m_vColourRange.y / m_vColourRange.x, red * m_vColourRange.z / m_vColourRange.x);
}

uint32_t CParticleSystemFX::GetEmissionCount(uint32_t count)
{
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    if (!m_bDistanceFade || !camera || !m_pClientDE)
        return count;
    LTVector at, eye;
    m_pClientDE->GetObjectPos(m_hObject, &at);
    m_pClientDE->GetObjectPos(camera, &eye);
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float near2 = m_fNearDistance * m_fNearDistance;
    const float far2 = m_fFarDistance * m_fFarDistance;
    if (d2 <= near2)
        return count;
    // A far distance at or inside the near one leaves nothing beyond it.
    if (far2 <= near2)
        return 0;
    // The fade is linear in squared distance, which needs no square root. With near 100, far 200
    // and distance 150, a count of 10 is scaled by 1 - 12500 / 30000 to 5.83, so 5 are emitted.
    const float scaled = float(count) * (1.0f - (d2 - near2) / (far2 - near2));
    // Past the far distance the value is negative, and casting that to unsigned could be
    // undefined, so the test comes first.
    return scaled < 1.0f ? 0 : uint32_t(scaled);
}

bool CParticleSystemFX::Update()
{
    if (!CSpecialFX::Update() || !m_hObject || !m_pClientDE)
        return false;
    if (m_bScaleFade || m_bAlphaFade)
        for (LTParticle* particle = m_pClientDE->GetParticles(m_hObject); particle; particle = particle->m_pNext) {
            // Skipping these avoids a division by zero and leaves expired particles as they are.
            if (particle->m_TotalLifetime <= 0.0f || particle->m_Lifetime <= 0.0f)
                continue;
            // Runs from 0 at birth to 1 at the end: with 1 of 4 seconds left it is 0.75, and a
            // scale from 1 to 3 gives 2.5 times m_fRadius.
            const float t = 1.0f - particle->m_Lifetime / particle->m_TotalLifetime;
            if (m_bScaleFade)
                particle->m_Size = (m_fScaleStart + t * (m_fScaleEnd - m_fScaleStart)) * m_fRadius;
            if (m_bAlphaFade)
                particle->m_Alpha = m_fAlphaStart + t * (m_fAlphaEnd - m_fAlphaStart);
        }
    if (!m_bFixed && m_hServerObject) {
        LTVector position;
        m_pClientDE->GetObjectPos(m_hServerObject, &position);
        position = LTVector(position.x + m_vOffset.x, position.y + m_vOffset.y, position.z + m_vOffset.z);
        m_pClientDE->SetObjectPos(m_hObject, &position);
    }
    return true;
}

void CParticleSystemFX::RemoveAllParticles()
{
    if (!m_hObject || !m_pClientDE)
        return;
    // Takes the list's head again after each removal, so no pointer to a removed particle is
    // followed. A failed removal must break out, or the same head would come back forever.
    while (LTParticle* particle = m_pClientDE->GetParticles(m_hObject))
        if (m_pClientDE->RemoveParticle(m_hObject, particle) != LT_OK)
            break;
}

// ---------------------------------------------------------------------------
// Smoke
// ---------------------------------------------------------------------------

bool CSmokeFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CParticleSystemFX::InitFromStruct(record))
        return false;
    const auto* data = static_cast<const ParticleSystemCreateStruct*>(record);
    m_vVelocityMin = data->vVelocityMin;
    m_vVelocityMax = data->vVelocityMax;
    m_fDuration = data->fDuration;
    m_fSpread = data->fSpread;
    m_fEmissionInterval = data->fEmissionInterval;
    m_fLifetimeMin = data->fLifetimeMin;
    m_fLifetimeMax = data->fLifetimeMax;
    m_nParticlesPerEmission = data->nParticlesPerEmission;
    // Just the handle is kept, so the string must stay valid until Init has read it.
    m_hTexture = data->hTexture;
    m_strTexture = "SFX\\Particle\\Smoke1.dtx";
    m_fGravity = 0.0f;
    m_fRadius = data->fRadius;
    m_fElapsed = 0.0f;
    // Starting with a full interval lets the first update emit at once if the object is on.
    m_fSinceEmission = m_fEmissionInterval;
    return true;
}

bool CSmokeFX::Init(ILTClient* client)
{
    // Must happen before the base Init, which hands m_strTexture to the engine. Without a readable
    // string the smoke texture set earlier remains.
    if (m_hTexture && client)
        if (const char* texture = client->GetStringData(m_hTexture))
            m_strTexture = texture;
    return CParticleSystemFX::Init(client);
}

bool CSmokeFX::Update()
{
    if (!m_hObject || !m_pClientDE || !g_pLTCommon)
        return false;
    g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, kHiddenFlag1024);
    const float frameTime = m_pClientDE->GetFrameTime();
    m_fElapsed += frameTime;
    m_fSinceEmission += frameTime;
    if (m_hServerObject) {
        uint32_t userFlags = 0;
        g_pLTCommon->GetObjectFlags(m_hServerObject, OFT_User, &userFlags);
        uint32_t flags = 0;
        g_pLTCommon->GetObjectFlags(m_hObject, OFT_Flags, &flags);
        // While off, nothing is emitted, but the system stays visible until the last puff has
        // outlived m_fLifetimeMax. Once hidden, the timer is held at 0, so switching on again
        // waits a full interval. The early return also skips fading and following.
        if (!(userFlags & kOnBit)) {
            if (!(flags & kVisibleFlag))
                m_fSinceEmission = 0.0f;
            else if (m_fSinceEmission > m_fLifetimeMax)
                g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, kVisibleFlag);
            return true;
        }
        g_pLTCommon->SetObjectFlags(m_hObject, OFT_Flags, kVisibleFlag, kVisibleFlag);
    }
    // After the duration, which also counts time spent off, emission stops and the effect lives on
    // until the longest possible particle lifetime has passed since the last puff.
    if (m_fElapsed > m_fDuration)
        return m_fSinceEmission <= m_fLifetimeMax;
    if (m_fSinceEmission >= m_fEmissionInterval) {
        const uint32_t count = GetEmissionCount(m_nParticlesPerEmission);
        const LTVector drift = GetVelocity();
        for (uint32_t i = 0; i < count; ++i) {
            // Particles start in a square on x and z: a spread of 10 gives offsets from -10 to 10.
            const LTVector start(GetRandomFloat(-m_fSpread, m_fSpread), -2.0f, GetRandomFloat(-m_fSpread, m_fSpread));
            const LTVector velocity(GetRandomFloat(m_vVelocityMin.x, m_vVelocityMax.x) - 0.1f * drift.x,
                                    GetRandomFloat(m_vVelocityMin.y, m_vVelocityMax.y) - 0.1f * drift.y,
                                    GetRandomFloat(m_vVelocityMin.z, m_vVelocityMax.z) - 0.1f * drift.z);
            const LTVector colour = GetRandomColor();
            const float life = GetRandomFloat(m_fLifetimeMin, m_fLifetimeMax);
            m_pClientDE->AddParticle(m_hObject, start, velocity, colour, life);
        }
        // Reset to 0 rather than reduced by the interval, so a long frame emits one puff and
        // doesn't catch up: 0.2 seconds at an interval of 0.05 gives one, not four.
        m_fSinceEmission = 0.0f;
    }
    return CParticleSystemFX::Update();
}

// ---------------------------------------------------------------------------
// Steam
// ---------------------------------------------------------------------------

CSteamFX::~CSteamFX()
{
    if (m_hSound && g_pILTSoundMgr)
        g_pILTSoundMgr->KillSound(m_hSound);
    m_hSound = nullptr;
    // m_Steam owns both strings, whether read from a message or made by CopyString.
    for (HSTRING* text : {&m_Steam.hstrSoundName, &m_Steam.hstrParticle}) {
        if (*text && g_pLTClient)
            g_pLTClient->FreeString(*text);
        *text = nullptr;
    }
}

bool CSteamFX::InitFromMessage(HOBJECT serverObject, IMessageReader* message)
{
    if (!message)
        return false;
    // Reads straight into the effect's own record, so InitFromStruct below takes its branch for
    // m_Steam and copies nothing.
    m_Steam.Read(message);
    m_Steam.hServerObj = serverObject;
    return InitFromStruct(&m_Steam);
}

bool CSteamFX::InitFromStruct(const SFXCREATESTRUCT* record)
{
    if (!CSpecialFX::InitFromStruct(record))
        return false;
    // Copying the record onto itself would replace the string handles with new copies and lose the
    // originals, which the destructor has to free.
    if (record == &m_Steam)
        return true;
    // Another record keeps its strings; the effect holds copies.
    const auto* steam = static_cast<const STEAMCREATESTRUCT*>(record);
    // A float added to the steam record needs a row here too, or it is lost when another record is
    // passed in.
    const std::pair<float*, float> copies[] = {
        {&m_Steam.fRange, steam->fRange},
        {&m_Steam.fVel, steam->fVel},
        {&m_Steam.fSoundRadius, steam->fSoundRadius},
        {&m_Steam.fParticleRadius, steam->fParticleRadius},
        {&m_Steam.fStartAlpha, steam->fStartAlpha},
        {&m_Steam.fEndAlpha, steam->fEndAlpha},
        {&m_Steam.fStartScale, steam->fStartScale},
        {&m_Steam.fEndScale, steam->fEndScale},
        {&m_Steam.fCreateDelta, steam->fCreateDelta},
        {&m_Steam.fVolumeRadius, steam->fVolumeRadius},
        {&m_Steam.fInnerCamRadius, steam->fInnerCamRadius},
        {&m_Steam.fOuterCamRadius, steam->fOuterCamRadius},
    };
    for (const auto& [to, from] : copies)
        *to = from;
    m_Steam.nNumParticles = steam->nNumParticles;
    m_Steam.vColor1 = steam->vColor1;
    m_Steam.vColor2 = steam->vColor2;
    m_Steam.vMinDriftVel = steam->vMinDriftVel;
    m_Steam.vMaxDriftVel = steam->vMaxDriftVel;
    m_Steam.bRelToCameraPos = steam->bRelToCameraPos;
    m_Steam.hstrSoundName = CopyString(steam->hstrSoundName);
    m_Steam.hstrParticle = CopyString(steam->hstrParticle);
    m_Steam.hServerObj = steam->hServerObj;
    return true;
}

bool CSteamFX::Init(ILTClient* client)
{
    if (!CSpecialFX::Init(client))
        return false;
    // Speed divides the range in the lifetimes below, so it must be above zero.
    if (m_Steam.fVel <= 0.0f)
        return false;
    LTRotation rotation;
    if (m_hServerObject)
        m_pClientDE->GetObjectRotation(m_hServerObject, &rotation);
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    // The object's z axis after rotation. The identity (0, 0, 0, 1) gives (0, 0, 1); a quarter
    // turn about y, (0, 0.707, 0, 0.707), gives about (1, 0, 0).
    const LTVector forward(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
    const float speed = m_Steam.fVel;

    // vPosition and bFixed keep their zero defaults, so the smoke starts at the server object and
    // follows it.
    ParticleSystemCreateStruct smoke;
    smoke.hServerObj = m_hServerObject;
    smoke.bAlphaFade = 1;
    smoke.bScaleFade = 1;
    smoke.fScaleStart = m_Steam.fStartScale;
    smoke.fScaleEnd = m_Steam.fEndScale;
    smoke.fAlphaStart = m_Steam.fStartAlpha;
    smoke.fAlphaEnd = m_Steam.fEndAlpha;
    // Lent to the smoke, which reads it during Init; m_Steam remains the owner.
    smoke.hTexture = m_Steam.hstrParticle;
    smoke.vColourMin = m_Steam.vColor1;
    smoke.vColourMax = m_Steam.vColor2;
    // Particles leave at 75 to 100 percent of the speed plus drift: speed 100 along z with drift
    // from -5 to 5 gives z velocities from 70 to 105.
    smoke.vVelocityMin = LTVector(0.75f * speed * forward.x + m_Steam.vMinDriftVel.x,
                                  0.75f * speed * forward.y + m_Steam.vMinDriftVel.y,
                                  0.75f * speed * forward.z + m_Steam.vMinDriftVel.z);
    smoke.vVelocityMax = LTVector(speed * forward.x + m_Steam.vMaxDriftVel.x, speed * forward.y + m_Steam.vMaxDriftVel.y,
                                  speed * forward.z + m_Steam.vMaxDriftVel.z);
    // Long enough that in practice the object's on bit, not the duration, controls the steam.
    smoke.fDuration = 1000000.0f;
    smoke.fSpread = m_Steam.fVolumeRadius;
    smoke.fRadius = m_Steam.fParticleRadius;
    smoke.fEmissionInterval = m_Steam.fCreateDelta;
    smoke.nParticlesPerEmission = m_Steam.nNumParticles;
    // Time to cover the range, varied by 20 percent either way: range 200 at speed 100 gives 1.6
    // to 2.4 seconds.
    smoke.fLifetimeMin = 0.8f * m_Steam.fRange / speed;
    smoke.fLifetimeMax = 1.2f * m_Steam.fRange / speed;
    smoke.bDistanceFade = m_Steam.bRelToCameraPos ? 1 : 0;
    smoke.fNearDistance = m_Steam.fInnerCamRadius;
    smoke.fFarDistance = m_Steam.fOuterCamRadius;
    return m_Smoke.InitFromStruct(&smoke) && m_Smoke.Init(client);
}

bool CSteamFX::Update()
{
    if (m_bWantRemove)
        return false;
    if (m_hServerObject && g_pLTCommon) {
        uint32_t flags = 0;
        g_pLTCommon->GetObjectFlags(m_hServerObject, OFT_User, &flags);
        // The sound reacts to changes of the bit, not to its state. m_nLastFlags starts at 0, so
        // an object already on at the first update counts as just switched on.
        const bool on = flags & kOnBit;
        const bool wasOn = m_nLastFlags & kOnBit;
        if (on && !wasOn) {
            const char* sound = m_Steam.hstrSoundName && m_pClientDE ? m_pClientDE->GetStringData(m_Steam.hstrSoundName)
                                                                       : nullptr;
            // If no sound starts here, the next try comes when the object is switched off and on
            // again, because the flags are stored below either way.
            if (!m_hSound && sound && sound[0] && g_pClientSoundMgr) {
                LTVector position;
                m_pClientDE->GetObjectPos(m_hServerObject, &position);
                m_hSound = g_pClientSoundMgr->PlaySoundAt(position, sound, m_Steam.fSoundRadius, 1, 20, 100, 1.0f,
                                                          -1.0f, 0);
            }
        } else if (!on && wasOn && m_hSound) {
            if (g_pILTSoundMgr)
                g_pILTSoundMgr->KillSound(m_hSound);
            // Cleared so that the next switch-on can start a new sound and the destructor won't
            // kill this one again.
            m_hSound = nullptr;
        }
        m_nLastFlags = flags;
    }
    // The smoke checks the on bit itself, so it is updated in both states, and its result decides
    // whether the steam goes on.
    return m_Smoke.Update();
}
