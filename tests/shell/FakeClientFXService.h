// The client effects as the shell tests see them: what the shell asked for.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ClientFXService.h"

namespace shelltest {

// Records what the shell asks of the client effects and draws nothing. Played effects, interface
// effects, removals and owner updates are appended to lists in call order for a test to read. One
// list runs the other way: a test fills m_EffectObjects, and CollectFxOfObject answers from it.
class CFakeClientFXService final : public IClientFXService {
public:
    struct Played {
        std::string strName;
        uint32_t nFlags;
        HOBJECT hParent;
        LTVector Position;
        uint32_t nLastPassThrough;
    };

    bool CreateWorldFX() override { return true; }
    void DestroyWorldFX() override {}
    bool ReloadDatabase() override { return true; }
    void SetWorldCamera(HOBJECT) override {}
    void UpdateWorldFX(bool) override {}
    void RenderWorldFX(bool) override {}
    void OnEffectMessage(HOBJECT, IMessageReader*) override {}
    void OnEffectMessageId(uint8_t, HOBJECT, IMessageReader*) override {}
    void RemoveFxOfObject(HOBJECT object) override { m_Removed.push_back(object); }
    // Effects drawn by a model picture: the updates asked for (object and
    // camera), and the engine objects planted on an object.
    void UpdateFxOfObject(HOBJECT object, HOBJECT camera) override { m_OwnerUpdates.push_back({object, camera}); }
    // Appends to the caller's vector without clearing it and leaves the instance list alone. With
    // the pairs (A, x), (B, y), (A, z), a query for A adds x and then z.
    void CollectFxOfObject(HOBJECT object, std::vector<FxInstance*>&, std::vector<HOBJECT>& objects) override
    {
        for (const auto& [parent, effect] : m_EffectObjects)
            if (parent == object)
                objects.push_back(effect);
    }
    void RenderFxInstance(FxInstance*, HOBJECT) override {}
    void ClearWorldFX() override {}
    void PlayFx(const char* name, uint32_t flags, HOBJECT parent, const LTVector& position, const LTRotation&,
                uint32_t lastPassThrough) override
    {
        // A null name becomes an empty string, because a std::string must not be built from null.
        // The rotation is not recorded.
        m_Played.push_back({name ? name : "", flags, parent, position, lastPassThrough});
    }
    void SetViewDistanceLevel(int32_t level) override { m_nViewLevel = level; }
    void ApplyViewDistanceLevel(int32_t level) override { m_nViewLevel = level; }
    // The initial value is -1 too, so a restore shows only after a level has been set.
    void RestoreViewDistance() override { m_nViewLevel = -1; }
    int32_t GetDetailLevel() override { return 2; }
    void SetDetailLevel(int32_t) override {}
    bool InitInterfaceFX() override { return true; }
    void RenderInterfaceFX() override {}
    void TermInterfaceFX() override {}
    void ShutdownInterfaceFX() override {}
    bool LoadFxSection(const char*) override { return true; }
    FxInstance* CreateInterfaceFXAt(const char* name, const LTVector& screenPoint) override
    {
        // Reuses the Played layout: flags, parent and pass-through get neutral values, and the
        // screen point goes into Position.
        m_Interface.push_back({name ? name : "", 0, nullptr, screenPoint, 0});
        // The caller gets no instance to hold, even though the request was recorded.
        return nullptr;
    }

    std::vector<Played> m_Played;
    // Interface effects: name and screen point (x, y, depth).
    std::vector<Played> m_Interface;
    std::vector<HOBJECT> m_Removed;
    std::vector<std::pair<HOBJECT, HOBJECT>> m_OwnerUpdates;
    std::vector<std::pair<HOBJECT, HOBJECT>> m_EffectObjects; // parent, effect object

    int32_t m_nViewLevel = -1;
};

} // namespace shelltest
