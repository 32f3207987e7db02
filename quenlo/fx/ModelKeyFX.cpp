/*
 * Plays a footstep sound and effect when the local player's model reaches a foot key. OnModelKey
 * drops keys of other objects, stores the foot in m_nFoot and calls MakeFootstep, which probes the
 * ground with FindSurfaceUnder, looks the id up in the surface manager and plays that record's
 * left or right entries. Init needs a server object and binds a console variable shared by the
 * instances.
 */
#include "ModelKeyFX.h"

#include <strings.h>

#include "ClientInterfaces.h"
#include "ConsoleCommands.h"
#include "KyvText.h"
#include "MessageRef.h"
#include "SoundSamples.h"
#include "SpecialFXMgr.h"
#include "SurfaceMgr.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltsoundmgr.h"

namespace {

ConsoleVariable g_ModelKeyVariable;

constexpr float kStepProbe = 60.0f;
constexpr uint32_t kProbeFlags = 7;
constexpr uint32_t kFootstepFlags = 2048;

// Returns false for just the object passed as user data, so the downward probe from the player's
// position passes through the player to the ground.
bool IgnoreLocalPlayer(HOBJECT object, void* user)
{
    return object != static_cast<HOBJECT>(user);
}

const SURFACE* FindSurface(uint32_t id)
{
    if (!g_pSurfaceMgr)
        return nullptr;
    for (const auto& surface : g_pSurfaceMgr->GetSurfaces())
        if (surface && uint32_t(surface->eType) == id)
            return surface.get();
    return nullptr;
}

} // namespace

bool CModelKeyFX::Init(ILTClient* client)
{
    if (!m_hServerObject)
        return false;
    if (!CSpecialFX::Init(client))
        return false;
    if (!g_ModelKeyVariable.IsBound())
        g_ModelKeyVariable.Init(client, "ModelKey", nullptr, 0.0f);
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hServerObject, OFT_Client, 2, 2);
    return true;
}

void CModelKeyFX::OnModelKey(HOBJECT object, const ModelKeyArgs& args)
{
    if (!object || !m_pClientDE || args.m_nArgs < 1 || !args.m_pArgs || !args.m_pArgs[0])
        return;
    if (object != m_pClientDE->GetClientObject())
        return;
    const char* key = args.m_pArgs[0];
    if (g_ModelKeyVariable.GetFloat(0.0f) > 0.0f)
        m_pClientDE->PrintToConsole("%s ModelKey: '%s'", "Player", key);
    // The comparison ignores case, and other keys do nothing. m_nFoot is set first because
    // MakeFootstep reads it to choose the side.
    if (strcasecmp(key, "foot_key1") == 0) {
        m_nFoot = 1;
        MakeFootstep(object);
    } else if (strcasecmp(key, "foot_key2") == 0) {
        m_nFoot = 0;
        MakeFootstep(object);
    }
}

uint32_t CModelKeyFX::FindSurfaceUnder(HOBJECT walker, const LTVector& position)
{
    if (!g_pLTClient)
        return 0;
    IntersectQuery query;
    query.m_From = position;
    query.m_To = LTVector(position.x, position.y - kStepProbe, position.z);
    query.m_Flags = kProbeFlags;
    query.m_FilterFn = IgnoreLocalPlayer;
    query.m_pUserData = g_pLTClient->GetClientObject();
    // Stays 0 if the type can't be read, and then a hit counts only on a world model.
    uint32_t walkerKind = 0;
    if (g_pLTCommon)
        g_pLTCommon->GetObjectType(walker, &walkerKind);
    IntersectInfo hit;
    if (!g_pLTClient->IntersectSegment(query, &hit))
        return 0;
    const bool worldModel = hit.m_hObject && g_pLTPhysics && g_pLTPhysics->TestObject(hit.m_hObject) == LT_YES;
    if (!worldModel && walkerKind != 2)
        return 0;
    uint32_t surface = 0;
    if (hit.m_hObject && !worldModel && g_pLTCommon) {
        uint32_t flags = 0;
        g_pLTCommon->GetObjectFlags(hit.m_hObject, OFT_User, &flags);
        // An object's surface id sits in the top byte of its user flags: 0x05000080 gives 5. World
        // models skip this and use the polygon below.
        surface = flags >> 24;
    }
    const bool hasPolygon = hit.m_hPoly[0] != 0xFFFFFFFFu || hit.m_hPoly[1] != 0xFFFFFFFFu;
    if (surface == 0 && hasPolygon && g_pLTCommon)
        g_pLTCommon->QueryObjectItem(hit.m_hObject, hit.m_hPoly[0], &surface);
    return surface;
}

void CModelKeyFX::MakeFootstep(HOBJECT object)
{
    LTVector position;
    m_pClientDE->GetObjectPos(object, &position);
    // An id of 0 is looked up like other ids; a missing record is what ends the step.
    const SURFACE* surface = FindSurface(FindSurfaceUnder(object, position));
    if (!surface)
        return;
    const bool left = m_nFoot == 1;
    const char* sound = (left ? surface->szLtFootSnds : surface->szRtFootSnds)[GetRandomInt(0, 1)];
    if (sound[0] && g_pClientSoundMgr) {
        // A class volume of 0.75 is passed on as 75; without a sound manager it stays 1.0, giving
        // 100.
        float classVolume = 1.0f;
        if (g_pILTSoundMgr)
            g_pILTSoundMgr->GetSoundClassVolume(0, &classVolume);
        g_pClientSoundMgr->PlaySoundAt(position, sound, 1000.0f, 6, kFootstepFlags, uint8_t(int32_t(classVolume * 100.0f)),
                                       1.0f, -1.0f, 0);
    }
    const char* effect = left ? surface->szLtFootFx : surface->szRtFootFx;
    if (effect[0])
        PlayFxGroup(effect, position, 0.0f);
}
