// A volume placed in the editor that names occluder objects and render
// groups; the client module gets both lists as the object's effect data.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

class DynamicOccluderVolume : public BaseClass {
public:
    static constexpr uint8_t kEffectType = 53;
    static constexpr uint32_t kMaxOccluders = 10;
    static constexpr uint32_t kMaxRenderGroups = 20;

    DynamicOccluderVolume() : BaseClass(OT_CONTAINER) {}

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    uint8_t GetOccluderCount() const { return m_nOccluders; }
    HOBJECT GetOccluder(uint32_t index) const { return index < m_nOccluders ? m_hOccluders[index] : nullptr; }
    uint8_t GetRenderGroupCount() const { return m_nRenderGroups; }
    uint8_t GetRenderGroup(uint32_t index) const { return index < m_nRenderGroups ? m_RenderGroups[index] : 0; }

private:
    void ReadProps();
    void SendEffectMessage();

    HOBJECT m_hOccluders[kMaxOccluders] = {};
    uint8_t m_nOccluders = 0;
    uint8_t m_RenderGroups[kMaxRenderGroups] = {};
    uint8_t m_nRenderGroups = 0;
};
