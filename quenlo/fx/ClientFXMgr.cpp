/*
 * Plays named effect groups before a camera of its own and draws their objects layer by layer.
 * Init prepares the instance manager, screen size, camera and parsed ini file on which the other
 * calls rely; LoadFxSection turns the file's pixel positions into camera space and starts the
 * effects through CreateInterfaceFX. m_Effects keeps an instance and its id per name, so a later
 * call by name can tell whether the pool slot still holds the same effect. Term leaves the camera
 * and the manager for another Init, while Shutdown gives both up.
 */
#include "ClientFXMgr.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ButeMgr.h"
#include "CameraMgr.h"
#include "ClientFXDB.h"
#include "ClientInterfaces.h"
#include "CreateRecord.h"
#include "KyvFormat.h"
#include "iltclient.h"
#include "ltserverobj.h"

CClientFXMgr* CClientFXMgr::GetInstance()
{
    static CClientFXMgr manager;
    return &manager;
}

CClientFXMgr::~CClientFXMgr() = default;

FxCreateRecord CClientFXMgr::MakeCreateRecord(const char* name, uint32_t flags, const LTVector& position)
{
    return MakeFxCreateRecord(name, flags, position, LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
}

// Both tangents are of half the field of view, so the screen edges map to plus and minus depth
// times tangent. With a width of 640, x = 480 and depth 9 the result is 9 * m_fTanX * 0.5. The y
// term is turned round because pixel rows grow downwards.
LTVector CClientFXMgr::ScreenToCamera(float x, float y, float depth) const
{
    const float width = float(m_nWidth ? m_nWidth : 1);
    const float height = float(m_nHeight ? m_nHeight : 1);
    return LTVector(depth * m_fTanX * (2.0f * x / width - 1.0f), depth * m_fTanY * (1.0f - 2.0f * y / height),
                    depth);
}

void CClientFXMgr::GetInterfaceFXPos(LTVector* position) const
{
    if (!position)
        return;
    float depth = position->z;
    // At 800 x 600 a depth of 9 becomes 7.03125. ScreenToCamera multiplies x and y by the same
    // depth, so the point stays on its pixel while the effect comes nearer.
    if (!(m_nWidth == 1024 && m_nHeight == 768) && m_nWidth < 1024)
        depth *= float(m_nWidth) / 1024.0f;
    *position = ScreenToCamera(std::trunc(position->x), std::trunc(position->y), depth);
}

bool CClientFXMgr::Init()
{
    if (!m_pInstances)
        m_pInstances = std::make_unique<CFxInstanceMgr>();
    // Passing false keeps g_pFxInstanceMgr on the world manager.
    m_pInstances->Init(g_pLTClient, false);
    m_nWidth = 640;
    m_nHeight = 480;
    if (!g_pLTClient)
        return false;
    if (HSURFACE screen = g_pLTClient->GetScreenSurface()) {
        uint32_t width = 0, height = 0;
        if (g_pLTClient->GetSurfaceDims(screen, &width, &height) == LT_OK && width && height) {
            m_nWidth = width;
            m_nHeight = height;
        }
    }
    // The camera outlives Term, so a repeated Init takes the existing one instead of creating a
    // second.
    if (!m_hCamera) {
        ObjectCreateStruct create;
        InitCreateRecord(&create);
        create.m_ObjectType = OT_CAMERA;
        m_hCamera = g_pLTClient->CreateObject(&create);
        ReleaseCreateRecord(&create);
    }
    // Without a game camera both angles stay 0, the tangents are 0 too, and every converted point
    // falls on the view axis.
    float fovX = 0.0f, fovY = 0.0f;
    if (HOBJECT gameCamera = CCameraMgr::GetInstance()->GetCameraObject())
        g_pLTClient->GetCameraFOV(gameCamera, &fovX, &fovY);
    m_fFovX = fovX;
    m_fFovY = fovY;
    if (m_hCamera) {
        g_pLTClient->SetCameraRect(m_hCamera, LTRect{0, 0, int32_t(m_nWidth), int32_t(m_nHeight)});
        g_pLTClient->SetCameraFOV(m_hCamera, fovX, fovY);
    }
    m_fTanX = std::tan(fovX / 2.0f);
    m_fTanY = std::tan(fovY / 2.0f);
    m_pInstances->SetCamera(m_hCamera);

    m_pFile = std::make_unique<ButeMgr>();
    if (!m_pFile->ParseFile(".\\hud\\fx.ini", 0)) {
        m_pFile.reset();
        return false;
    }
    return true;
}

FxInstance* CClientFXMgr::FindInterfaceFX(const char* name) const
{
    const auto found = m_Effects.find(name ? name : "");
    if (found == m_Effects.end() || !m_pInstances)
        return nullptr;
    // An effect that ended on its own has gone back to the pool; its slot
    // may hold another one by now.
    const std::list<FxInstance*>& active = m_pInstances->GetActive();
    FxInstance* instance = found->second.pInstance;
    // The list search compares pointers alone; the id is read after the instance is known to be
    // active.
    if (std::find(active.begin(), active.end(), instance) == active.end() || instance->m_nId != found->second.nId)
        return nullptr;
    return instance;
}

// With a caller's link the new instance is handed over in the link and the return value is null,
// even on success. Without one the instance itself is returned. A loop that is already playing is
// returned as it is.
FxInstance* CClientFXMgr::CreateInterfaceFX(FxLink* link, const char* name, const LTVector& position, bool loop)
{
    if (!name || !m_pInstances)
        return nullptr;
    if (loop)
        if (FxInstance* existing = FindInterfaceFX(name))
            return existing;
    const FxCreateRecord record = MakeCreateRecord(name, loop ? uint32_t(FxCreateRecord::kLoop) : 0u, position);
    FxLink temporary;
    FxLink* holder = link ? link : &temporary;
    FxInstance* instance = nullptr;
    if (m_pInstances->CreateLinked(holder, record, true, false))
        instance = holder->m_pInstance;
    if (instance) {
        // While the registered effect of this name still plays, a second one does not take its
        // place in the map.
        if (!FindInterfaceFX(name))
            m_Effects[name] = {instance, instance->m_nId};
        m_pInstances->SetKeyPositions(instance, position, position);
        m_pInstances->MarkStarted(instance);
    } else if (g_pLTClient) {
        g_pLTClient->PrintToConsole("ERROR: Failed to create interface FX %s", name);
    }
    // Release also clears the instance's pointer to this local link, which would otherwise outlive
    // the function.
    if (!link)
        return temporary.Release();
    return nullptr;
}

bool CClientFXMgr::RemoveInterfaceFX(const char* name)
{
    // This only empties the instance; the next update finds it without keys and returns it to the
    // pool.
    if (FxInstance* instance = FindInterfaceFX(name))
        m_pInstances->ShutdownInstance(instance, false);
    m_Effects.erase(name ? name : "");
    return true;
}

void CClientFXMgr::SetInterfaceFXPosition(const char* name, const LTVector& position)
{
    if (FxInstance* instance = FindInterfaceFX(name); instance && m_pInstances)
        m_pInstances->SetKeyPositions(instance, position, position);
}

bool CClientFXMgr::LoadFxSection(const char* prefix)
{
    if (!prefix || !m_pFile)
        return false;
    // Numbers start at 1 and the first gap ends the search: with sections 1, 2 and 4 present, the
    // fourth is not reached.
    for (int32_t number = 1;; ++number) {
        char section[128] = {};
        FormatToBufferA(section, sizeof(section), "%s%d", prefix, number);
        if (!m_pFile->Exist(section))
            break;
        char name[81] = {};
        m_pFile->GetString(section, "name", "NONE", name, sizeof(name));
        float x = float(m_nWidth) / 2.0f, y = float(m_nHeight) / 2.0f, depth = 9.0f;
        if (m_pFile->Exist(section, "pos")) {
            const ButeVector pos = m_pFile->GetVector(section, "pos");
            x = float(pos.x);
            y = float(pos.y);
            depth = float(pos.z);
        }
        const bool loop = m_pFile->GetInt(section, "loop", 0) != 0;
        if (strcasecmp(name, "NONE") == 0)
            continue;
        CreateInterfaceFX(nullptr, name, ScreenToCamera(std::trunc(x), std::trunc(y), depth), loop);
    }
    return true;
}

bool CClientFXMgr::RenderInterfaceFX()
{
    if (!m_hCamera || !m_pInstances || !g_pLTClient)
        return false;
    // Ordered by ascending layer; an entry goes in front of the first one of
    // the same or a higher layer.
    uint32_t count = 0;
    for (FxInstance* instance : m_pInstances->GetActive()) {
        for (const FxKeyNode& node : instance->m_Keys) {
            if (count == kMaxLayerEntries)
                break;
            const FxProps* props = node.m_pKey ? node.m_pKey->m_pProps : nullptr;
            const uint8_t layer = props ? props->m_nRenderLayer : 0;
            uint32_t at = 0;
            // Effects A, B and C with layers 2, 0 and 2 end up as B, C, A, and are drawn in two
            // batches: B, then C with A.
            while (at < count && m_Layers[at].nLayer < layer)
                ++at;
            std::memmove(&m_Layers[at + 1], &m_Layers[at], (count - at) * sizeof(LayerEntry));
            m_Layers[at] = {node.m_pEffect->m_hObject, layer};
            ++count;
        }
    }
    const float frameTime = g_pLTClient->GetFrameTime();
    for (uint32_t start = 0; start < count;) {
        uint32_t end = start;
        while (end < count && m_Layers[end].nLayer == m_Layers[start].nLayer) {
            m_Batch[end - start] = m_Layers[end].hObject;
            ++end;
        }
        g_pLTClient->RenderObjects(m_hCamera, m_Batch, end - start, frameTime);
        start = end;
    }
    // Updating comes after drawing, since it may remove effects whose objects were collected
    // above.
    m_pInstances->UpdateClientFX(true);
    return true;
}

void CClientFXMgr::Term()
{
    if (m_pInstances)
        m_pInstances->ClearAll();
    m_Effects.clear();
    m_pFile.reset();
}

void CClientFXMgr::Shutdown()
{
    if (m_hCamera && g_pLTClient)
        g_pLTClient->RemoveObject(m_hCamera);
    m_hCamera = nullptr;
    if (m_pInstances)
        m_pInstances->SetCamera(nullptr);
    m_Effects.clear();
    m_pInstances.reset();
}
