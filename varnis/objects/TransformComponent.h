// The transform: the owner shows the model of one Attachment record (a buff
// or costume shape) with its child models and looped effect in place of its
// own look.
#pragma once

#include <cstdint>
#include <set>

#include "Component.h"

class CTransformComponent : public TComponentBase {
public:
    uint32_t GetComponentType() override { return m_nType; }
    // The owner marks which kind of transform this is.
    void SetComponentType(uint32_t type) { m_nType = type; }
    int32_t Build() override { return 1; }
    void NotifyOwnerChanged() override;
    // Shows the requested model and rebuilds its children when it changed.
    void Refresh() override;

    // The Attachment record the owner wants shown (0 for none), written
    // before Refresh.
    void SetModelId(uint32_t id) { m_nRequestedModelId = id; }
    uint32_t GetModelId() const { return m_nRequestedModelId; }
    uint32_t GetAppliedModelId() const { return m_nAppliedModelId; }
    const std::set<uint32_t>& GetChildren() const { return m_Children; }

    // 1 when the model was put on the owner; 0 for the model already shown
    // or one without a record.
    int32_t ApplyModel(uint32_t modelId);
    // Detaches the children the applied model does not list and attaches
    // those it lists; 0 without a record of the applied model.
    int32_t RebuildChildren();

private:
    uint32_t m_nType = kTransformComponent;
    uint32_t m_nRequestedModelId = 0;
    uint32_t m_nAppliedModelId = 0;
    std::set<uint32_t> m_Children;
};
