// The model string keys: the words an animation carries at a frame
// ("preparation", "fire", "snd 4" ...), and the shared handlers that start
// spell effects, projectiles, named effects and model sounds when such a
// frame plays. One handler per object family, kept by the process-wide
// CAnimationKeyFactory.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "FrameUtil.h"
#include "SkillButeMgr.h"
#include "ltbasedefs.h"

class CGameObjectBase;

// What the engine passes with a model string key (engine code 5): the key's
// words. The float of the code carries the tracker that played the frame.
using ModelStringKeyData = ModelStringKey;

class IAnimationKey {
public:
    enum EHandlerType : uint32_t { kPlayer = 1, kNpc = 2, kActiveModel = 3 };

    explicit IAnimationKey(uint32_t type) : m_nType(type) {}
    virtual ~IAnimationKey() = default;
    // 1 when the key was handled.
    virtual int32_t OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t tracker) = 0;

    uint32_t GetType() const { return m_nType; }

protected:
    uint32_t m_nType;
};

class CPlayerAnimationKey : public IAnimationKey {
public:
    CPlayerAnimationKey() : IAnimationKey(kPlayer) {}
    int32_t OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t tracker) override;
};

class CNpcAnimationKey : public IAnimationKey {
public:
    CNpcAnimationKey() : IAnimationKey(kNpc) {}
    int32_t OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t tracker) override;
};

class CActiveModelAnimationKey : public IAnimationKey {
public:
    CActiveModelAnimationKey() : IAnimationKey(kActiveModel) {}
    int32_t OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t tracker) override;
};

class CAnimationKeyFactory {
public:
    static CAnimationKeyFactory& GetInstance();
    // The handler of a type; null for an unknown type.
    IAnimationKey* Get(uint32_t type) const;

    CAnimationKeyFactory(const CAnimationKeyFactory&) = delete;
    CAnimationKeyFactory& operator=(const CAnimationKeyFactory&) = delete;

private:
    CAnimationKeyFactory();
    ~CAnimationKeyFactory();

    std::unordered_map<uint32_t, std::unique_ptr<IAnimationKey>> m_Handlers;
};

// Parses the engine's words (at most 64 are kept; a missing list gives no
// words) and hands them to the handler; 0 without a handler.
int32_t HandleModelStringKey(IAnimationKey* handler, CGameObjectBase* object, const ModelStringKeyData* data,
                             int32_t tracker);

// Plays a named effect once on the object; an empty name plays nothing.
void PlayKeyEffect(CGameObjectBase* object, const char* effectName);

// The track objects of a spell's projectiles, spread from the minimum to the
// maximum horizontal angle, flying from the caster toward the target; only
// the first carries the hit effect. Nothing without a track class for the
// projectile kind or with a count of 0 or less.
void LaunchProjectiles(CGameObjectBase* caster, HOBJECT target, const SkillProjectileInfo& info);
void LaunchProjectiles(CGameObjectBase* caster, HOBJECT target, int32_t spellId);
