/*
 * Turns the string keys embedded in model animations into effects, sounds and spell launches.
 * HandleModelStringKey wraps the raw words and passes them to a handler taken from the factory,
 * which checks the object's kind and then acts on the first word. Preparation keys play a spell's
 * preparation effect on the caster, while fire keys follow the spell's fly track: tracks 1 and 2
 * launch projectiles and tracks 0 and 3 play the hit effect on the target at once. Players' effect
 * names may also be reshaped by weapon and attack variant, which is why their handler first reads
 * the name of the playing animation.
 */
#include "AnimationKeyFactory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ActionNames.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "GameStatusManage.h"
#include "KyvNarrowText.h"
#include "ModelSoundPlayer.h"
#include "NewSpellCast.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "TrackMath.h"
#include "TrackObjects.h"
#include "iltclient.h"
#include "iltmodel.h"
#include "iltserver.h"

using namespace TrackMath;
using SkillButeFile::GetSkillButeMgr;

namespace {

constexpr size_t kNameSize = 128;
constexpr ANIMTRACKERID kMainTracker = 255;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// Values of a spell's fly track. Trace and linear create flying objects; the other two have no
// flight and go straight to the hit effect.
enum : uint32_t {
    kFlyTrackNone = 0,
    kFlyTrackTrace = 1,
    kFlyTrackLinear = 2,
    kFlyTrackHitOnly = 3,
};

bool Is(const ModelKeyWord& word, EAnimationKey key)
{
    return word == GetAnimationKeyToken(key);
}

// atoi's reading of a key word, without its undefined overflow: out of
// range values stop at the ends of the range.
int32_t WordToInt(const ModelKeyWord& word)
{
    errno = 0;
    // Null or non-numeric text reads as 0. Where long has 64 bits the checks below do the
    // clamping, so "3000000000" becomes 2147483647; where it has 32 bits strtol has already
    // stopped at the limit.
    const long value = std::strtol(word.m_pText ? word.m_pText : "", nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

HOBJECT FindObjectHandle(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObjectHandle(id) : nullptr;
}

// The NPC caster keeps the target its spell takes effect on as its current
// target.
uint64_t NpcEffectTargetId(CGameObjectBase* object)
{
    INewSpellCast* caster = object->GetSpellCaster();
    CCommonSpellCasterData* data = caster ? caster->GetCasterData() : nullptr;
    // 0 stands for no target, also when the object has no spell caster or no caster data.
    return data ? data->m_nCurrentTarget : 0;
}

// The name of the animation now on a tracker of the object's model; null when
// it cannot be read.
const char* TrackerAnimationName(HOBJECT object, int32_t tracker, char* buffer, size_t size)
{
    // The result points into the caller's buffer, so it is valid only as long as that buffer is.
    if (!g_pLTModel || !g_pLTServer)
        return nullptr;
    HMODELANIM animation = INVALID_ANI;
    if (g_pLTModel->GetCurrentAnimation(object, ANIMTRACKERID(tracker), &animation) != LT_OK)
        return nullptr;
    if (g_pLTServer->GetAnimationNameByIndex(object, animation, buffer, uint32_t(size)) != LT_OK)
        return nullptr;
    return buffer;
}

// --- NPC keys -----------------------------------------------------------------------

void NpcPreparation(CGameObjectBase* npc)
{
    const int32_t spell = int32_t(npc->GetCastActionId());
    // The id is compared as signed, so 0 and anything that turns negative in the cast both mean
    // that there is no spell to show.
    if (spell < 1)
        return;
    char name[kNameSize] = {};
    GetSkillButeMgr().GetPrepareFireFX(spell, name, sizeof(name));
    if (name[0])
        PlayClientFXSimple(name, npc->GetHandle(), nullptr, 0);
}

void NpcFire(CGameObjectBase* npc)
{
    // The target is resolved when the key fires, not when the cast began. If it is gone by then,
    // neither projectiles nor a hit effect appear.
    const HOBJECT target = FindObjectHandle(NpcEffectTargetId(npc));
    if (!target)
        return;
    const int32_t spell = int32_t(npc->GetCastActionId());
    if (spell < 1)
        return;
    switch (GetSkillButeMgr().GetFlyTrack(spell)) {
    case kFlyTrackTrace:
    case kFlyTrackLinear:
        LaunchProjectiles(npc, target, spell);
        break;
    case kFlyTrackNone:
    case kFlyTrackHitOnly: {
        char name[kNameSize] = {};
        GetSkillButeMgr().GetProjectileHitFX(spell, name, sizeof(name));
        if (name[0])
            PlayClientFXSimple(name, target, nullptr, 0);
        break;
    }
    default:
        break;
    }
}

// The client's "StringKeySnd" switch: present and 0 mutes the NPCs' sounds.
bool NpcSoundsMuted()
{
    // Without a client or without the variable the sounds stay on; only an explicit 0 mutes them.
    if (!g_pLTClient)
        return false;
    HCONSOLEVAR variable = g_pLTClient->FindConsoleVariable("StringKeySnd");
    return variable && g_pLTClient->GetConsoleVariableFloat(variable) == 0.0f;
}

// --- player keys ----------------------------------------------------------------------

uint32_t SpellForAnimation(CPlayer* player, const char* animation)
{
    const char* castName = player->GetCastName();
    // When the key comes from the cast's own animation, compared without regard to case, the
    // action id is the spell. Any other animation, or one whose name could not be read, falls back
    // to the cast spell id.
    if (animation && castName && CompareNoCase(animation, castName) == 0)
        return player->GetCastActionId();
    return player->GetCastSpellId();
}

// The effect name a player's spell plays, shaped by how the spell behaves
// with the player's weapon: false when the spell plays no effect at all.
bool PlayerEffectName(CPlayer* player, int32_t spell, const char* name, bool projectile, const char* animation,
                      char* out, size_t size)
{
    // The plain name is written first, so each early return of true below leaves it unshaped. The
    // output must not be the same buffer as the name, because both prints read the name while they
    // write.
    std::snprintf(out, size, "%s", name);
    CSkillButeMgr& skills = GetSkillButeMgr();
    // Projectile effects and body effects have separate switches for skipping the shaping.
    const int32_t ignore = projectile ? skills.GetProjIgnoreBehave(spell) : skills.GetIgnoreBehave(spell);
    if (ignore)
        return true;
    const uint32_t behave = skills.GetBehaveType(spell);
    if (behave == 0)
        return true;
    // Types 1 to 3 are shaped; anything above means no effect, which callers must tell apart from
    // an unshaped name.
    if (behave > 3)
        return false;
    const char* pattern = GetAttackNamePattern(player->GetWeaponHand());
    if (!pattern)
        return true;
    int32_t variant = 1;
    // Type 1 uses variant 1. Types 2 and 3 take the last character of the animation name, so a
    // name ending in "3" gives variant 3 and one ending in "12" gives 2. Without a final digit the
    // plain name stands.
    if (behave != 1) {
        const size_t length = animation ? std::strlen(animation) : 0;
        if (length == 0 || animation[length - 1] < '0' || animation[length - 1] > '9')
            return true;
        variant = animation[length - 1] - '0';
    }
    std::snprintf(out, size, pattern, name, variant);
    return true;
}

void PlayerPreparation(CPlayer* player, const char* animation)
{
    const int32_t spell = int32_t(SpellForAnimation(player, animation));
    if (spell == 0)
        return;
    char name[kNameSize] = {};
    GetSkillButeMgr().GetPrepareFireFX(spell, name, sizeof(name));
    if (!name[0])
        return;
    char effect[kNameSize];
    if (PlayerEffectName(player, spell, name, false, animation, effect, sizeof(effect)))
        PlayClientFXSimple(effect, player->GetHandle(), nullptr, 0);
}

void PlayerFire(CPlayer* player, const char* animation)
{
    const HOBJECT target = FindObjectHandle(player->GetCastEffectTargetId());
    if (!target)
        return;
    const int32_t spell = int32_t(SpellForAnimation(player, animation));
    if (spell == 0)
        return;
    CSkillButeMgr& skills = GetSkillButeMgr();
    switch (skills.GetFlyTrack(spell)) {
    case kFlyTrackTrace:
    case kFlyTrackLinear: {
        // Works on a local copy, because the two effect names are rewritten for this one launch.
        SkillProjectileInfo info = skills.GetProjectileInfo(spell);
        char name[kNameSize];
        // A spell whose behaviour allows no effect still launches its projectiles, just with empty
        // effect names.
        if (!PlayerEffectName(player, spell, info.szBindFX, true, animation, name, sizeof(name)))
            name[0] = '\0';
        // Copies the field's full size, so kNameSize must not be smaller than szBindFX, nor than
        // szHitFX below.
        std::memcpy(info.szBindFX, name, sizeof(info.szBindFX));
        if (!PlayerEffectName(player, spell, info.szHitFX, true, animation, name, sizeof(name)))
            name[0] = '\0';
        std::memcpy(info.szHitFX, name, sizeof(info.szHitFX));
        LaunchProjectiles(player, target, info);
        break;
    }
    case kFlyTrackNone:
    case kFlyTrackHitOnly: {
        char name[kNameSize] = {};
        skills.GetProjectileHitFX(spell, name, sizeof(name));
        if (!name[0])
            return;
        // Offline the hit effect is played without asking the template. Otherwise, and also when
        // no game status is bound, the spell template must exist and have iPlayFX set.
        if (!g_pGameStatusSpec || !g_pGameStatusSpec->IsOfflineMode()) {
            const SpellTemplate* template_ =
                g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(player->GetCastSpellTemplateId()) : nullptr;
            if (!template_ || !template_->iPlayFX)
                return;
        }
        PlayClientFXSimple(name, target, nullptr, 0);
        break;
    }
    default:
        break;
    }
}

// The main tracker must not be playing a hit: a preparation key of a wound
// animation is not a spell's.
bool MainTrackerAllowsPreparation(HOBJECT object)
{
    if (!g_pLTModel || !g_pLTServer)
        return true;
    HMODELANIM animation = INVALID_ANI;
    // With no readable animation on the main tracker nothing speaks against the preparation, so it
    // is allowed. An animation whose name cannot be fetched is refused instead.
    if (g_pLTModel->GetCurrentAnimation(object, kMainTracker, &animation) != LT_OK)
        return true;
    char name[kNameSize];
    if (g_pLTServer->GetAnimationNameByIndex(object, animation, name, sizeof(name)) != LT_OK)
        return false;
    // The match is case-sensitive and finds the word anywhere in the name.
    return std::strstr(name, "wound") == nullptr;
}

} // namespace

// --- the handlers ---------------------------------------------------------------------

int32_t CActiveModelAnimationKey::OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t)
{
    if (!object || object->GetObjectKind() != kObjectKindActiveModel || key.m_Count == 0)
        return 0;
    // Active models answer the special effect key alone; any other word, or one without an effect
    // name after it, returns 0.
    if (!Is(key.Get(0), kAnimKeyPlaySpecialFx) || key.m_Count < 2)
        return 0;
    PlayKeyEffect(object, key.Get(1).m_pText);
    return 1;
}

int32_t CNpcAnimationKey::OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t)
{
    if (!object || key.m_Count == 0)
        return 0;
    const uint32_t kind = object->GetObjectKind();
    if (kind != kObjectKindNpc && kind != kObjectKindGuiNpc)
        return 0;
    const ModelKeyWord& first = key.Get(0);
    // Both words lead to the same preparation effect for an NPC.
    if (Is(first, kAnimKeyPreparation) || Is(first, kAnimKeyContinueStart)) {
        NpcPreparation(object);
        return 1;
    }
    if (Is(first, kAnimKeyFire)) {
        NpcFire(object);
        return 1;
    }
    if (Is(first, kAnimKeyPlaySpecialFx)) {
        if (key.m_Count < 2)
            return 0;
        PlayKeyEffect(object, key.Get(1).m_pText);
        return 1;
    }
    if (Is(first, kAnimKeySound)) {
        if (key.m_Count < 2)
            return 0;
        const int32_t sound = WordToInt(key.Get(1));
        // A muted sound still counts as handled, so the switch does not change the result.
        if (!NpcSoundsMuted())
            ModelSoundPlayer::GetInstance().Play(object->GetHandle(), sound);
        return 1;
    }
    // An unknown first word is also reported as handled; 0 is kept for a wrong object, an empty
    // key or a missing argument.
    return 1;
}

int32_t CPlayerAnimationKey::OnKey(CGameObjectBase* object, const ModelKeyArgs& key, int32_t tracker)
{
    if (!object || key.m_Count == 0)
        return 0;
    const uint32_t kind = object->GetObjectKind();
    if (kind != kObjectKindPlayer && kind != kObjectKindOtherPlayer && kind != kObjectKindServerPlayer)
        return 0;
    // The kind is only a number the object reports, so the cast still has to confirm that it is a
    // CPlayer before its cast data is read.
    auto* player = dynamic_cast<CPlayer*>(object);
    if (!player)
        return 0;
    char buffer[kNameSize];
    // The name comes from the tracker that raised the key, not necessarily the main one. It may be
    // null, which the helpers below accept.
    const char* animation = TrackerAnimationName(player->GetHandle(), tracker, buffer, sizeof(buffer));
    const ModelKeyWord& first = key.Get(0);
    if (Is(first, kAnimKeyPreparation)) {
        if (!MainTrackerAllowsPreparation(player->GetHandle()))
            return 0;
        PlayerPreparation(player, animation);
        return 1;
    }
    if (Is(first, kAnimKeyFire)) {
        PlayerFire(player, animation);
        return 1;
    }
    if (Is(first, kAnimKeyPlaySpecialFx)) {
        if (key.m_Count < 2)
            return 0;
        const char* effect = key.Get(1).m_pText;
        const int32_t value = key.m_Count >= 3 ? WordToInt(key.Get(2)) : 0;
        const int32_t keep = key.m_Count >= 4 ? WordToInt(key.Get(3)) : 1;
        // The third word sets bit 0 when it is not 0, and the fourth sets bit 1 when it is 0. The
        // words "effect 1 0" give 1 + 2 = 3, and an effect name alone gives 0, since the fourth
        // word defaults to 1.
        if (effect && effect[0])
            player->PlayLoopedEffect(effect, nullptr, uint32_t(value != 0) + 2u * uint32_t(keep == 0));
        return 1;
    }
    if (Is(first, kAnimKeySound)) {
        if (key.m_Count < 2)
            return 0;
        ModelSoundPlayer::GetInstance().Play(player->GetHandle(), WordToInt(key.Get(1)));
        return 1;
    }
    return 1;
}

// --- the factory ------------------------------------------------------------------------

CAnimationKeyFactory& CAnimationKeyFactory::GetInstance()
{
    static CAnimationKeyFactory factory;
    return factory;
}

CAnimationKeyFactory::CAnimationKeyFactory()
{
    // The factory owns one handler per type and shares it among all objects of that type, so a
    // handler must not keep data about a single object.
    m_Handlers[IAnimationKey::kPlayer] = std::make_unique<CPlayerAnimationKey>();
    m_Handlers[IAnimationKey::kNpc] = std::make_unique<CNpcAnimationKey>();
    m_Handlers[IAnimationKey::kActiveModel] = std::make_unique<CActiveModelAnimationKey>();
}

CAnimationKeyFactory::~CAnimationKeyFactory() = default;

IAnimationKey* CAnimationKeyFactory::Get(uint32_t type) const
{
    const auto found = m_Handlers.find(type);
    // The pointer stays owned by the factory. An unknown type gives null, which
    // HandleModelStringKey accepts.
    return found == m_Handlers.end() ? nullptr : found->second.get();
}

int32_t HandleModelStringKey(IAnimationKey* handler, CGameObjectBase* object, const ModelStringKeyData* data,
                             int32_t tracker)
{
    if (!handler)
        return 0;
    // Count and pointer are emptied together, so a handler never sees a count without words behind
    // it. The call is still made, and the handlers here return 0 for an empty key.
    const bool hasWords = data && data->m_ppWords && data->m_nWords > 0;
    const ModelKeyArgs key(hasWords ? uint32_t(data->m_nWords) : 0u, hasWords ? data->m_ppWords : nullptr);
    return handler->OnKey(object, key, tracker);
}

void PlayKeyEffect(CGameObjectBase* object, const char* effectName)
{
    if (object && effectName && effectName[0])
        PlayClientFXSimple(effectName, object->GetHandle(), nullptr, 0);
}

void LaunchProjectiles(CGameObjectBase* caster, HOBJECT target, int32_t spellId)
{
    LaunchProjectiles(caster, target, GetSkillButeMgr().GetProjectileInfo(spellId));
}

void LaunchProjectiles(CGameObjectBase* caster, HOBJECT target, const SkillProjectileInfo& info)
{
    if (!caster || !g_pLTServer)
        return;
    // Any other fly track leaves the class null, and the function returns before creating
    // anything.
    const char* className = info.nFlyTrack == kFlyTrackTrace    ? "KyvTraceObject"
                            : info.nFlyTrack == kFlyTrackLinear ? "KyvLinearMotion"
                                                                : nullptr;
    HCLASS trackClass = className ? g_pLTServer->GetClass(className) : nullptr;
    if (!trackClass)
        return;
    LTVector position;
    LTRotation rotation;
    caster->GetPosition(position);
    caster->GetRotation(rotation);
    // A count of 0 or less launches nothing.
    for (int32_t i = 0; i < info.nCount; ++i) {
        LTRotation turned = rotation;
        // Spreads the volley sideways: a minimum angle of -30 with a step of 30 and a count of 3
        // gives -30, 0 and 30 degrees. Each turn starts from the caster's own rotation, so errors
        // do not add up.
        const float horizontal = (info.fMinAngleOnHorizontal + float(i) * info.fAngleStep) * kDegreesToRadians;
        if (horizontal != 0.0f)
            turned = TurnAbout(turned, Unit(Up(turned)), horizontal);
        const float vertical = info.fAngleOnVertical * kDegreesToRadians;
        // Applied after the sideways turn and about the already turned right axis, so each
        // projectile is tilted along its own heading. Swapping the two turns would change the
        // shape of the fan.
        if (vertical != 0.0f)
            turned = TurnAbout(turned, Unit(Right(turned)), -vertical);

        ObjectCreateStruct create{};
        // The offset is added along the world's axes; it does not turn with the caster.
        create.m_Pos = Add(position, info.vOffset);
        create.m_Rotation = turned;
        create.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
        auto* track = dynamic_cast<KyvTrackBase*>(g_pLTServer->CreateObject(trackClass, &create));
        // A failed creation drops this one projectile and the loop goes on with the rest.
        if (!track)
            continue;
        TrackSetupRecord setup;
        // The velocity follows the turned rotation, so the spread angles decide the starting
        // direction although all projectiles share one target.
        setup.m_vVelocity = Scale(Forward(turned), info.fSpeed);
        setup.m_hTarget = target;
        setup.m_fMaxDistance = info.fRange;
        std::snprintf(setup.m_szStartFx, sizeof(setup.m_szStartFx), "%s", info.szBindFX);
        // Only the first projectile carries the hit effect, so a volley of five does not play it
        // five times on the target.
        if (i == 0)
            std::snprintf(setup.m_szSecondFx, sizeof(setup.m_szSecondFx), "%s", info.szHitFX);
        track->Setup(setup);
    }
}
