// An interactive scene model: it glows while the player may operate it,
// walks the player to it when it is operated, plays its model's looped
// effect and the marker of a PvP contest, and hands its animations' string
// keys to the active-model key handler.
#pragma once

#include <cstdint>
#include <string>

#include "GameObjectBase.h"

class IAnimationKey;
struct ModelInfoEntry;
struct ModelTemplate;

// What the active models ask of the specs, which sit above the objects: a
// quest's objective done-words, a PvP contest's entry on the current map,
// the spell book, and the operate request. The server shell binds them;
// unbound, no quest or contest exists, no spell is known and nothing is
// requested.
struct ActiveModelSpecHooks {
    static constexpr int kQuestObjectives = 6;
    bool (*pGetQuestObjectives)(uint32_t questId, uint32_t (&done)[kQuestObjectives]) = nullptr;
    bool (*pGetContestEntry)(uint32_t contestId, int32_t* state, int32_t* mode) = nullptr;
    bool (*pHasSpellNodeLevel)(int32_t node, int32_t level) = nullptr;
    void (*pRequestOperate)(uint64_t id) = nullptr;
};
void SetActiveModelSpecHooks(const ActiveModelSpecHooks& hooks);
const ActiveModelSpecHooks& GetActiveModelSpecHooks();

class CActiveModelObject : public CGameObjectBase {
public:
    static constexpr const char* kHighlightEffect = "shanguang_Model00";
    static constexpr float kUpdateDelay = 0.06f;
    // Object messages it answers.
    static constexpr uint32_t kMessageOperate = 102;
    static constexpr uint32_t kMessageSetKey = 112;

    CActiveModelObject();
    ~CActiveModelObject() override;

    uint32_t GetObjectKind() override { return kObjectKindActiveModel; }
    uint32_t OnUpdate() override;
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    uint32_t OnObjectInitialUpdate(float parameter) override;
    uint32_t OnModelStringKey(void* data, int32_t tracker) override;

    void SetModelRate(float rate) { m_fModelRate = rate; }
    float GetModelRate() const { return m_fModelRate; }
    virtual void RefreshSpecialFx();
    virtual void RefreshContestEffect();
    void StopModelEffect();
    bool IsOperable();

    const std::string& GetModelEffect() const { return m_ModelEffect; }
    const std::string& GetContestEffect() const { return m_ContestEffect; }
    bool IsHighlightShown() const { return m_bHighlight != 0; }

private:
    const ModelInfoEntry* Record();
    const ModelTemplate* Template();
    void Operate();
    void PlayKeyFromMessage(IMessageReader* message);

    std::string m_ModelEffect;
    std::string m_ContestEffect;
    IAnimationKey* m_pKeyHandler = nullptr;
    uint32_t m_bHighlight = 0;
    float m_fModelRate = 1.0f;
};
