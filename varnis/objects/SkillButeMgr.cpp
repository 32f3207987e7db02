/*
 * Reads skill settings from a parsed attribute file and answers queries by action id. Init parses
 * the file, makes the manager the one registered instance and counts its sections; that count then
 * decides which ids are valid. Queries check the id before they touch the file data, so an invalid
 * id gets a fixed answer. Reload repeats the parse and the count on the same manager.
 */
#include "SkillButeMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace SkillButeFile {

namespace {

// Does not own the manager: Init sets it and the manager's destructor clears it.
CSkillButeMgr* g_pRegistered = nullptr;

// The section of an action: "Skill" and the decimal id.
struct SectionName {
    // Id 7 gives "Skill7". The longest result, "Skill-2147483648", has 16 characters and fits the
    // buffer.
    explicit SectionName(int32_t id) { std::snprintf(text, sizeof(text), "%s%d", "Skill", id); }
    char text[32];
};

} // namespace

CSkillButeMgr* GetRegisteredSkillButeMgr()
{
    return g_pRegistered;
}

CSkillButeMgr& GetSkillButeMgr()
{
    if (g_pRegistered)
        return *g_pRegistered;
    // A caller that keeps this reference goes on using the empty manager after another one
    // registers, so ask again instead of storing it.
    static CSkillButeMgr empty;
    return empty;
}

CSkillButeMgr::~CSkillButeMgr()
{
    if (g_pRegistered == this)
        g_pRegistered = nullptr;
}

bool CSkillButeMgr::Init(const char* fileName)
{
    // The registration test comes first, so a second manager does not even parse. A failed parse
    // leaves m_FileName unset.
    if (g_pRegistered || !fileName || !Parse(fileName))
        return false;
    m_FileName.assign(fileName, strnlen(fileName, kMaxFileName));
    g_pRegistered = this;
    CountActions();
    return true;
}

bool CSkillButeMgr::Reload()
{
    // The old data and count go first, so a failed parse leaves no id valid. The second Term drops
    // whatever that parse had already loaded.
    m_buteMgr.Term();
    m_nActionCount = 0;
    if (m_FileName.empty() || !Parse(m_FileName.c_str())) {
        m_buteMgr.Term();
        return false;
    }
    CountActions();
    return true;
}

void CSkillButeMgr::CountActions()
{
    // Stops at the first gap: with Skill1, Skill2 and Skill4 the count is 2, and id 4 is invalid.
    int32_t id = 1;
    while (m_buteMgr.Exist(SectionName(id).text))
        ++id;
    m_nActionCount = id - 1;
}

uint32_t CSkillButeMgr::GetFlyTrack(int32_t id)
{
    if (!IsValidAction(id))
        return kInvalidValue;
    return uint32_t(m_buteMgr.GetInt(SectionName(id).text, "FlyTrack"));
}

uint32_t CSkillButeMgr::GetBehaveType(int32_t id)
{
    if (!IsValidAction(id))
        return kInvalidValue;
    return uint32_t(m_buteMgr.GetInt(SectionName(id).text, "BehaveType"));
}

int32_t CSkillButeMgr::GetIgnoreBehave(int32_t id)
{
    return IsValidAction(id) ? m_buteMgr.GetInt(SectionName(id).text, "Ignorebehave", 0) : 0;
}

int32_t CSkillButeMgr::GetProjIgnoreBehave(int32_t id)
{
    // A valid action without this key answers 1, but an invalid id answers 0.
    return IsValidAction(id) ? m_buteMgr.GetInt(SectionName(id).text, "ProjIgnoreBehave", 1) : 0;
}

const char* CSkillButeMgr::GetFireAction(int32_t id)
{
    return IsValidAction(id) ? m_buteMgr.GetString(SectionName(id).text, "FireAction") : nullptr;
}

void CSkillButeMgr::ReadText(int32_t id, const char* key, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    if (!IsValidAction(id)) {
        buffer[0] = '\0';
        return;
    }
    m_buteMgr.GetString(SectionName(id).text, key, "", buffer, size);
}

void CSkillButeMgr::GetProjectileHitFX(int32_t id, char* buffer, size_t size)
{
    ReadText(id, "ProjectileHitFX", buffer, size);
}

void CSkillButeMgr::GetPrepareFireFX(int32_t id, char* buffer, size_t size)
{
    ReadText(id, "PrepareFireFX", buffer, size);
}

LTVector CSkillButeMgr::GetProjectileOffset(int32_t id)
{
    if (!IsValidAction(id))
        return LTVector(0.0f, 0.0f, 0.0f);
    const ButeVector v = m_buteMgr.GetVector(SectionName(id).text, "ProjectitlesPositionOffset");
    return LTVector(float(v.x), float(v.y), float(v.z));
}

SkillProjectileInfo CSkillButeMgr::GetProjectileInfo(int32_t id)
{
    SkillProjectileInfo info;
    if (!IsValidAction(id)) {
        info.nFlyTrack = uint8_t(kInvalidValue);
        return info;
    }
    const SectionName section(id);
    const char* tag = section.text;
    info.nFlyTrack = uint8_t(GetFlyTrack(id));
    info.fSpeed = m_buteMgr.GetFloat(tag, "ProjectileSpeed");
    info.vOffset = GetProjectileOffset(id);
    // The cap applies to large counts only; zero or negative ones pass through. It must come
    // before the angle step, which divides by the count.
    info.nCount = std::min(m_buteMgr.GetInt(tag, "ProjectileCount", 0), SkillProjectileInfo::kMaxCount);
    info.fMaxAngleOnHorizontal = m_buteMgr.GetFloat(tag, "ProjectileMaxAngleOnHorizontal");
    info.fMinAngleOnHorizontal = m_buteMgr.GetFloat(tag, "ProjectileMinAngleOnHorizontal");
    info.fAngleOnVertical = m_buteMgr.GetFloat(tag, "ProjectileAngleOnVertical");
    info.bRandomOnHorizontal = m_buteMgr.GetBool(tag, "ProjectileAngleIsRandomOnHorizontal") ? 1 : 0;
    info.bRandomOnVertical = m_buteMgr.GetBool(tag, "ProjectileAngleIsRandomOnVertical") ? 1 : 0;
    // Count minus one is the number of gaps: angles from -30 to 30 with 4 projectiles give 60 / 3
    // = 20. The test keeps a count of 1 from dividing by 0.
    if (info.nCount > 1)
        info.fAngleStep = (info.fMaxAngleOnHorizontal - info.fMinAngleOnHorizontal) / float(info.nCount - 1);
    m_buteMgr.GetString(tag, "ProjectionBindFX", "", info.szBindFX, sizeof(info.szBindFX));
    m_buteMgr.GetString(tag, "ProjectileHitFX", "", info.szHitFX, sizeof(info.szHitFX));
    info.fRange = m_buteMgr.GetFloat(tag, "ProjectileRange");
    return info;
}

} // namespace SkillButeFile
