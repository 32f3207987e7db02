// The looks of NPCs: the model of the NPC's template with its child models
// and looped effect, the model of a guild building at its level, and the NPC
// models that windows show. Children and effects are planned when the look
// is applied and attached one per Build call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Component.h"

struct NpcInfoEntry;
struct NpcTemplate;

class CNpcComponentData : public CCommonComponentData {
public:
    CNpcComponentData() : CCommonComponentData(3) {}
    // The model id now shown (the common data's third value).
    uint32_t GetModelId() const { return m_nValues[2]; }
    void SetModelId(uint32_t id) { m_nValues[2] = id; }

    // The NPC template applied; 0 for none.
    uint32_t m_nTemplateId = 0;
    // The looped model effect now playing; empty for none.
    std::string m_EffectName;
    // Attachment ids whose child or effect is still to come; taken from the
    // back.
    std::vector<uint32_t> m_PendingChildren;
    std::vector<uint32_t> m_PendingEffects;
};

class CNpcComponent : public TComponentBase {
public:
    uint32_t GetComponentType() override { return kNpcComponent; }
    // Attaches one pending child, else starts one pending effect; 0 without
    // an owner, its NPC record or the record's template.
    int32_t Build() override;
    void NotifyOwnerChanged() override;
    void Refresh() override;
    // The nEquipType of the current model's Attachment record; 0 for none.
    int32_t GetEquipType() override;

    // The NPC appear record of the 64-bit id; null for none.
    virtual const NpcInfoEntry* GetNpcRecord(uint32_t idLow, uint32_t idHigh);
    virtual void ApplyNpcRecord(const NpcInfoEntry& record, const NpcTemplate& npcTemplate);
    // 1 when the template's model was put on the owner.
    virtual int32_t ApplyNpcModel(const NpcInfoEntry& record, const NpcTemplate& npcTemplate);

    // Removes every child and the looped effect and forgets the model.
    void TearDown();
    const CNpcComponentData& GetData() const { return m_Data; }

protected:
    // Plans the children of a model while none hang on the owner.
    void PlanChildren(uint32_t modelId);
    void QueueEffect(uint32_t modelId);
    // The record and template of the owner's NPC; false when one is missing.
    bool FindOwnerRecord(const NpcInfoEntry*& record, const NpcTemplate*& npcTemplate);

    CNpcComponentData m_Data;
};

// What the gang spec knows of a guild building: its building template and
// level, the key of its GuildBuildingLevel row.
struct GuildBuildingLevelKey {
    uint32_t nBuildingId = 0;
    int32_t iLevel = 0;
};
// The gang spec sits above this layer: it answers the building of an NPC's
// two record words (offsets 152 and 168) here while it lives; false for
// none. The server shell installs it at start-up; without one every
// building shows its template's model.
using GuildBuildingSource = bool (*)(uint32_t first, uint32_t second, GuildBuildingLevelKey& key);
void SetGuildBuildingSource(GuildBuildingSource source);
GuildBuildingSource GetGuildBuildingSource();

// A guild building: the model of its level.
class CGBNpcComponent : public CNpcComponent {
public:
    uint32_t GetComponentType() override { return kGBNpcComponent; }
    // Everything is attached when the look is applied.
    int32_t Build() override { return 1; }
    void ApplyNpcRecord(const NpcInfoEntry& record, const NpcTemplate& npcTemplate) override;
    int32_t ApplyNpcModel(const NpcInfoEntry& record, const NpcTemplate& npcTemplate) override;

    // The model of the building's level, else the template's.
    uint32_t GetBuildingModelId(const NpcInfoEntry& record);
};

// An NPC model shown inside a window.
class CGuiNpcComponent : public CNpcComponent {
public:
    uint32_t GetComponentType() override { return kGuiNpcComponent; }
    // The NPC appear record behind a window's NPC object; null when the
    // object, its entry or the record is missing.
    virtual const NpcInfoEntry* GetGuiNpcRecord(CGameObjectBase* object);
};
