// The skill attributes of "Attributes//Skills.txt": one section per action
// id ("Skill1", "Skill2" ...), numbered without gaps from 1, each naming the
// action's fire animation, how its hits behave and how its projectiles fly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "GameButeMgr.h"
#include "ltbasedefs.h"

namespace SkillButeFile {

// The projectile settings of one action.
struct SkillProjectileInfo {
    static constexpr size_t kNameSize = 128;
    // The most projectiles one action launches: a larger count in the file
    // is cut to it, so that a damaged file cannot make one fire step create
    // objects without end.
    static constexpr int32_t kMaxCount = 64;

    uint8_t nFlyTrack = 0;
    float fSpeed = 0.0f;
    LTVector vOffset{0.0f, 0.0f, 0.0f};
    int32_t nCount = 0;
    float fMaxAngleOnHorizontal = 0.0f;
    float fMinAngleOnHorizontal = 0.0f;
    float fAngleOnVertical = 0.0f;
    uint8_t bRandomOnHorizontal = 0;
    uint8_t bRandomOnVertical = 0;
    // (maximum - minimum) / (count - 1) for more than one projectile, else 0.
    float fAngleStep = 0.0f;
    char szBindFX[kNameSize] = {};
    char szHitFX[kNameSize] = {};
    float fRange = 0.0f;
};

class CSkillButeMgr : public BUTEMGR::CGameButeMgr {
public:
    // The longest file name kept for reloads.
    static constexpr size_t kMaxFileName = 258;
    // What an invalid action id answers for the fly track and behave type.
    static constexpr uint32_t kInvalidValue = 255;

    CSkillButeMgr() = default;
    ~CSkillButeMgr() override;

    // False when a manager is registered already, for no name, or when the
    // file cannot be parsed; else this manager is the registered one.
    bool Init(const char* fileName);
    // Parses the kept file again. On failure the manager holds no actions,
    // so every query gives its invalid-id answer.
    bool Reload();

    int32_t GetActionCount() const { return m_nActionCount; }
    bool IsValidAction(int32_t id) const { return id >= 1 && id <= m_nActionCount; }

    uint32_t GetFlyTrack(int32_t id);
    uint32_t GetBehaveType(int32_t id);
    int32_t GetIgnoreBehave(int32_t id);
    int32_t GetProjIgnoreBehave(int32_t id);
    // The fire animation's base name; null for an invalid id. Valid until
    // the next reload.
    const char* GetFireAction(int32_t id);
    void GetProjectileHitFX(int32_t id, char* buffer, size_t size);
    void GetPrepareFireFX(int32_t id, char* buffer, size_t size);
    LTVector GetProjectileOffset(int32_t id);
    SkillProjectileInfo GetProjectileInfo(int32_t id);

private:
    void CountActions();
    void ReadText(int32_t id, const char* key, char* buffer, size_t size);

    std::string m_FileName;
    int32_t m_nActionCount = 0;
};

// The manager registered by the first successful Init; null while none is.
CSkillButeMgr* GetRegisteredSkillButeMgr();
// The registered manager or, while none is, an empty one whose every answer
// is that of an invalid id.
CSkillButeMgr& GetSkillButeMgr();

} // namespace SkillButeFile

using SkillButeFile::CSkillButeMgr;
using SkillButeFile::SkillProjectileInfo;
