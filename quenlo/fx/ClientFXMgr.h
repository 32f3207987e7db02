// The interface effects: effect groups played in screen space over the user
// interface, by name, with a camera of their own, rendered after the world in
// batches ordered by their render layer; and the effects that "hud\fx.ini"
// lists in numbered sections.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "FxInstanceMgr.h"

class ButeMgr;

class CClientFXMgr {
public:
    static constexpr uint32_t kMaxLayerEntries = 107;

    static CClientFXMgr* GetInstance();
    ~CClientFXMgr();

    bool Init();
    FxInstance* CreateInterfaceFX(FxLink* link, const char* name, const LTVector& position, bool loop);
    bool RemoveInterfaceFX(const char* name);
    void SetInterfaceFXPosition(const char* name, const LTVector& position);
    bool LoadFxSection(const char* prefix);
    bool RenderInterfaceFX();
    void Term();
    // Engine termination: the camera and the instance manager go.
    void Shutdown();

    // Pixels (x, y) and a depth in front of the interface camera, in and out;
    // x and y are first cut to whole pixels, and on screens narrower than
    // 1024 (other than 1024 x 768) the depth scales by width / 1024.
    void GetInterfaceFXPos(LTVector* position) const;
    LTVector ScreenToCamera(float x, float y, float depth) const;
    static FxCreateRecord MakeCreateRecord(const char* name, uint32_t flags, const LTVector& position);

    CFxInstanceMgr* GetInstanceMgr() const { return m_pInstances.get(); }
    HOBJECT GetCamera() const { return m_hCamera; }
    FxInstance* FindInterfaceFX(const char* name) const;

private:
    CClientFXMgr() = default;

    std::unique_ptr<CFxInstanceMgr> m_pInstances;
    struct NamedEffect {
        FxInstance* pInstance;
        uint32_t nId;
    };
    std::map<std::string, NamedEffect> m_Effects;
    HOBJECT m_hCamera = nullptr;
    float m_fFovX = 0.0f, m_fFovY = 0.0f;
    float m_fTanX = 0.0f, m_fTanY = 0.0f;
    uint32_t m_nWidth = 640, m_nHeight = 480;
    std::unique_ptr<ButeMgr> m_pFile;

    struct LayerEntry {
        HOBJECT hObject;
        uint8_t nLayer;
    };
    LayerEntry m_Layers[kMaxLayerEntries] = {};
    HOBJECT m_Batch[kMaxLayerEntries] = {};
};
