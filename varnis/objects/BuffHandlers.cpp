// The buff handlers.
#include "BuffHandlers.h"

#include <cstring>
#include <string_view>

#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "GameObjectBase.h"
#include "MessageRef.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"

namespace {

// Shared by all handlers and read afresh at each use, so new hooks take effect at the next call.
// Each function pointer is tested before it is called.
BuffSpecHooks g_BuffSpecHooks;

// The look bits of a buff's present record.
enum : uint32_t {
    kAffectModel = 0x01,
    kAffectSecondModel = 0x02,
    kAffectRenderStyles = 0x08,
    kAffectScale = 0x10,
    kAffectAnimation = 0x20,
    kAffectEffect = 0x40,
    // Every bit from 0x80 up names a form model.
    kAffectForm = ~0x7Fu,
};

constexpr uint32_t kObjectMessageBuff = 113;
// The buff that lights the talisman, and the buff effect that holds the
// form model off while it lasts.
constexpr uint32_t kGlowBuffId = 300008;
constexpr uint32_t kEffectTypeNoForm = 202;

// The text of a fixed field of a data record, which need not end in a zero.
template <size_t N>
std::string_view FieldText(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

// Changes only A to Z; other bytes, such as those of multi-byte characters, must match exactly.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Effect names are matched without regard to case.
bool SameEffect(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The first name of the list equal to the effect; end() when none.
std::vector<std::string>::iterator FindEffect(std::vector<std::string>& names, std::string_view effect)
{
    for (auto it = names.begin(); it != names.end(); ++it)
        if (SameEffect(*it, effect))
            return it;
    return names.end();
}

// Appends the name unless the list already holds it: one running entry per
// effect, however often it was started, so one stop forgets it.
void AddOnce(std::vector<std::string>& names, std::string_view effect)
{
    if (FindEffect(names, effect) == names.end())
        names.emplace_back(effect);
}

const BuffTemplate* LookUpTemplate(uint32_t buffId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetBuffTemplate(buffId) : nullptr;
}

} // namespace

void SetBuffSpecHooks(const BuffSpecHooks& hooks)
{
    g_BuffSpecHooks = hooks;
}

const BuffSpecHooks& GetBuffSpecHooks()
{
    return g_BuffSpecHooks;
}

// --- CBaseBuffHandler ----------------------------------------------------------

void CBaseBuffHandler::Attach(CGameObjectBase* owner)
{
    // The handle is copied as it is at this moment; a later change of the owner's handle does not
    // reach this copy by itself. A null owner detaches the handler.
    m_pOwner = owner;
    m_hOwner = owner ? owner->GetHandle() : nullptr;
}

uint64_t CBaseBuffHandler::GetOwnerId() const
{
    return m_pOwner ? m_pOwner->GetObjectId() : 0;
}

// Sends the owner a message of two 32-bit values, the buff message id and the notice code. It
// carries no model, animation or scale, so the receiver has to ask the handler for them. The buff
// list and the recorded state must therefore be up to date before this is called.
void CBaseBuffHandler::NotifyOwner(uint32_t code)
{
    if (!m_pOwner || !g_pServerObjectMgr)
        return;
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    writer->WriteBits(kObjectMessageBuff, 32);
    writer->WriteBits(code, 32);
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pServerObjectMgr->SendMessageToObject(GetOwnerId(), read.Reader());
}

// Takes the buff only when the spec holds it and it has a look record. It is added to m_Buffs
// first, and the override getters then show what the owner should look like with it. Differences
// from what the owner shows now are reported as notices, while effects and render styles are
// applied directly.
int32_t CBaseBuffHandler::OnBuffAdded(uint32_t buffId)
{
    if (!m_pOwner)
        return 0;
    const auto find = g_BuffSpecHooks.pFindBuff;
    const CBuffInfo* record = find ? find(GetOwnerId(), buffId) : nullptr;
    const BuffPresent* present = record ? record->GetBuffPresent() : nullptr;
    if (!present)
        return 0;
    bool kept = false;
    for (const CBuffInfo& buff : m_Buffs)
        kept = kept || buff.nBuffId == buffId;
    // New buffs go to the end because FindNewestPresent searches from the back. A buff reported
    // again is not stored twice and keeps its old place, so it does not become the newest.
    if (!kept)
        m_Buffs.push_back(*record);

    // Asked after the buff was stored, so a replacement model that the buff itself brings is
    // already counted.
    const int32_t model = GetModelOverride();
    const uint32_t affect = present->nAffectType;
    if ((affect & kAffectModel) && model != -1)
        NotifyOwner(kBuffNoticeModel);
    if (model == -1) {
        // No notice is sent when the second model in force is already the one shown.
        if ((affect & kAffectSecondModel) && GetSecondModelOverride() != GetSecondModelInEffect())
            NotifyOwner(kBuffNoticeSecondModel);
        if (affect & kAffectAnimation) {
            const char* animation = GetAnimationOverride();
            if (!animation)
                return 0;
            if (std::strcmp(animation, GetAnimationInEffect()) != 0)
                NotifyOwner(kBuffNoticeAnimation);
        }
        if (affect & kAffectEffect) {
            const std::string effect(FieldText(present->szSpecialFx));
            // The new buff is already counted, so 1 means it is the only user. A second buff with
            // the same effect makes 2, and the running effect is not started again.
            if (CountEffectUsers(effect.c_str()) == 1)
                StartEffect(effect.c_str());
        }
    } else {
        // A replacement model hides the second model and the animation.
        if (GetSecondModelInEffect() != -1)
            NotifyOwner(kBuffNoticeSecondModelEnd);
        if (*GetAnimationInEffect())
            NotifyOwner(kBuffNoticeAnimationEnd);
    }
    // Sent whether or not a replacement model is in force, as GetRateBonus does not depend on it.
    if (affect & kAffectScale)
        NotifyOwner(kBuffNoticeScale);
    // The temporary strings give the fields a closing zero and live until the call has returned.
    if (affect & kAffectRenderStyles)
        if (const BuffPresent* styles = FindNewestPresent(kAffectRenderStyles))
            m_pOwner->SetRenderStyles(std::string(FieldText(styles->szRenderStyle0)).c_str(),
                                      std::string(FieldText(styles->szRenderStyle1)).c_str());
    return 1;
}

// Takes the buff off the list, then compares what the remaining buffs ask for with what the owner
// shows. A part of the look ends only if the leaving buff was the one supplying it, and an older
// buff of the same kind then takes over.
int32_t CBaseBuffHandler::OnBuffRemoved(uint32_t buffId)
{
    if (!m_pOwner)
        return 0;
    const uint64_t ownerId = GetOwnerId();
    // This pointer comes from the spec or the data templates and not from m_Buffs, so it does not
    // depend on the entry erased next. The buff is removed even if it has no look record.
    const BuffPresent* present = FindBuffRecord(uint32_t(ownerId), uint32_t(ownerId >> 32), buffId);
    RemoveBuff(buffId);
    if (!present)
        return 0;

    // Asked after the removal, so -1 means no other replacement model is left. Otherwise the
    // newest remaining one is announced.
    const int32_t model = GetModelOverride();
    const uint32_t affect = present->nAffectType;
    if (affect & kAffectModel) {
        if (model == -1) {
            // What the replacement hid comes back.
            NotifyOwner(kBuffNoticeModelEnd);
            if (GetSecondModelOverride() != -1)
                NotifyOwner(kBuffNoticeSecondModel);
            if (GetAnimationOverride())
                NotifyOwner(kBuffNoticeAnimation);
            // OnBuffAdded starts no effects while a replacement model is in force, so those that
            // came in the meantime are started here.
            RestartEffects();
        } else {
            NotifyOwner(kBuffNoticeModel);
        }
    }
    if (affect & kAffectSecondModel) {
        const int32_t inEffect = GetSecondModelInEffect();
        // Nothing is sent if the remaining buffs ask for the same model or the leaving buff's
        // model was not the one shown. With two buffs of model 12, removing one leaves 12 wanted
        // and 12 shown, so nothing changes.
        if (GetSecondModelOverride() != inEffect && inEffect == int32_t(present->nModelId)) {
            NotifyOwner(kBuffNoticeSecondModelEnd);
            // An older second-model buff takes over from the one that left.
            if (GetSecondModelOverride() != -1)
                NotifyOwner(kBuffNoticeSecondModel);
        }
    }
    if (affect & kAffectAnimation) {
        const char* next = GetAnimationOverride();
        // Copied because the notices below let the owner record a new animation. The pointer next
        // refers to a buffer that GetAnimationOverride rewrites, so after the first notice it is
        // only tested for null.
        const std::string inEffect = GetAnimationInEffect();
        if ((!next || inEffect != next) && inEffect == FieldText(present->szAnimation)) {
            NotifyOwner(kBuffNoticeAnimationEnd);
            // An older animation buff takes over from the one that left.
            if (next)
                NotifyOwner(kBuffNoticeAnimation);
        }
    }
    if (affect & kAffectEffect) {
        const std::string effect(FieldText(present->szSpecialFx));
        // The buff is already off the list, so 0 means nobody else uses the effect; another buff
        // with the same effect keeps it running.
        if (!effect.empty() && CountEffectUsers(effect.c_str()) == 0)
            StopEffect(effect.c_str());
    }
    if (affect & kAffectScale)
        NotifyOwner(kBuffNoticeScale);
    if (affect & kAffectRenderStyles) {
        // The newest remaining style buff takes over; without one, the owner applies its render
        // styles itself.
        if (const BuffPresent* styles = FindNewestPresent(kAffectRenderStyles))
            m_pOwner->SetRenderStyles(std::string(FieldText(styles->szRenderStyle0)).c_str(),
                                      std::string(FieldText(styles->szRenderStyle1)).c_str());
        else
            m_pOwner->ApplyRenderStyles();
    }
    return 1;
}

// Erases the first entry with this id, which is enough because OnBuffAdded stores no id twice. The
// others keep their order, on which the search for the newest buff relies. An unknown id changes
// nothing.
void CBaseBuffHandler::RemoveBuff(uint32_t buffId)
{
    for (auto it = m_Buffs.begin(); it != m_Buffs.end(); ++it) {
        if (it->nBuffId == buffId) {
            m_Buffs.erase(it);
            return;
        }
    }
}

// Scales are percentages whose differences from 100 are added, not multiplied: 120 and 150 give 20
// + 50 = 70 and so 1.7, and 80 alone gives 0.8. The 64-bit sum keeps large values from
// overflowing.
float CBaseBuffHandler::GetRateBonus()
{
    int64_t sum = 0;
    for (const CBuffInfo& buff : m_Buffs) {
        const BuffPresent* present = buff.GetBuffPresent();
        if (present && (present->nAffectType & kAffectScale))
            sum += int64_t(present->iScale) - 100;
    }
    return 1.0f + 0.01f * float(sum);
}

// Walks from the last buff added to the first and returns the first record with at least one of
// the given bits, or null.
const BuffPresent* CBaseBuffHandler::FindNewestPresent(uint32_t affectBits) const
{
    for (auto it = m_Buffs.rbegin(); it != m_Buffs.rend(); ++it) {
        const BuffPresent* present = it->GetBuffPresent();
        if (present && (present->nAffectType & affectBits))
            return present;
    }
    return nullptr;
}

// A record whose model id is -1 gives the same answer as no replacement at all.
int32_t CBaseBuffHandler::GetModelOverride()
{
    const BuffPresent* present = FindNewestPresent(kAffectModel);
    return present ? int32_t(present->nModelId) : -1;
}

int32_t CBaseBuffHandler::GetSecondModelOverride()
{
    if (GetModelOverride() != -1)
        return -1;
    const BuffPresent* present = FindNewestPresent(kAffectSecondModel);
    return present ? int32_t(present->nModelId) : -1;
}

const char* CBaseBuffHandler::GetAnimationOverride()
{
    if (GetModelOverride() != -1)
        return nullptr;
    const BuffPresent* present = FindNewestPresent(kAffectAnimation);
    if (!present)
        return nullptr;
    // A copy: the field of a data file need not end in a zero byte.
    m_AnimationOverride = FieldText(present->szAnimation);
    return m_AnimationOverride.c_str();
}

// When no buff sets render styles, it returns false and leaves both strings untouched.
bool CBaseBuffHandler::GetRenderStyleOverride(std::string& style0, std::string& style1)
{
    const BuffPresent* present = FindNewestPresent(kAffectRenderStyles);
    if (!present)
        return false;
    style0 = FieldText(present->szRenderStyle0);
    style1 = FieldText(present->szRenderStyle1);
    return true;
}

// Joins the two halves of the owner id and asks the spec first. If the spec holds the buff, its
// answer is final, even when null. Otherwise the buff's template names the look record through
// iModelId, where -1 means none, so a buff the spec has already dropped can still be found.
const BuffPresent* CBaseBuffHandler::FindBuffRecord(uint32_t ownerIdLow, uint32_t ownerIdHigh, uint32_t buffId)
{
    const uint64_t ownerId = (uint64_t(ownerIdHigh) << 32) | ownerIdLow;
    const auto find = g_BuffSpecHooks.pFindBuff;
    if (const CBuffInfo* record = find ? find(ownerId, buffId) : nullptr)
        return record->GetBuffPresent();
    const BuffTemplate* buffTemplate = LookUpTemplate(buffId);
    if (!buffTemplate || buffTemplate->iModelId == -1)
        return nullptr;
    // g_pDataTemplate needs no test here, because LookUpTemplate returns a template only when it
    // is set.
    return g_pDataTemplate->GetBuffPresent(uint32_t(buffTemplate->iModelId));
}

// --- effects -----------------------------------------------------------------------

size_t CBaseBuffHandler::CountEffectUsers(const char* effectName) const
{
    // Counts the listed buffs, so the result depends on when it is asked: OnBuffAdded asks after
    // adding and looks for 1, OnBuffRemoved asks after removing and looks for 0.
    size_t count = 0;
    for (const CBuffInfo& buff : m_Buffs) {
        const BuffPresent* present = buff.GetBuffPresent();
        if (present && (present->nAffectType & kAffectEffect) && SameEffect(FieldText(present->szSpecialFx), effectName))
            ++count;
    }
    return count;
}

void CBaseBuffHandler::StartEffect(const char* effectName)
{
    if (!effectName || !*effectName)
        return;
    // While the owner reports its effects as pending, the name is only noted, once per effect, and
    // PlayBuffEffects starts it later.
    if (m_pOwner && m_pOwner->GetBuffEffectsPending()) {
        AddOnce(m_PendingEffects, effectName);
        return;
    }
    PlayClientFXSimple(effectName, m_hOwner, nullptr, 1);
    AddOnce(m_RunningEffects, effectName);
}

// Drops the effect from the waiting list, so that PlayBuffEffects cannot start it later, and sends
// the stop message in either case. The running entry is forgotten only when no listed buff uses
// the effect any more.
void CBaseBuffHandler::StopEffect(const char* effectName)
{
    auto pending = FindEffect(m_PendingEffects, effectName);
    if (pending != m_PendingEffects.end())
        m_PendingEffects.erase(pending);
    SendObjectFxMessage(effectName, m_hOwner, nullptr, 0);
    if (CountEffectUsers(effectName) == 0) {
        auto running = FindEffect(m_RunningEffects, effectName);
        if (running != m_RunningEffects.end())
            m_RunningEffects.erase(running);
    }
}

// Starts each effect of the listed buffs once, however many buffs share it. The names already
// handled are compared without regard to case, so "Fire" and "fire" count as one.
void CBaseBuffHandler::RestartEffects()
{
    std::vector<std::string> started;
    for (const CBuffInfo& buff : m_Buffs) {
        const BuffPresent* present = buff.GetBuffPresent();
        if (!present || !(present->nAffectType & kAffectEffect))
            continue;
        const std::string_view effect = FieldText(present->szSpecialFx);
        if (effect.empty() || FindEffect(started, effect) != started.end())
            continue;
        started.emplace_back(effect);
        StartEffect(started.back().c_str());
    }
}

// Moves the waiting effects to the running list as it starts them. The waiting list is then
// emptied, so a second call starts nothing twice.
void CBaseBuffHandler::PlayBuffEffects()
{
    for (const std::string& effect : m_PendingEffects) {
        PlayClientFXSimple(effect.c_str(), m_hOwner, nullptr, 1);
        AddOnce(m_RunningEffects, effect);
    }
    m_PendingEffects.clear();
}

// Hiding stops the effects but keeps their names in the running list, from which showing starts
// them again. A call that does not change the state returns early, so nothing is started or
// stopped twice.
void CBaseBuffHandler::ShowBuffEffects(bool show)
{
    const uint8_t flag = show ? 1 : 0;
    if (flag == m_bEffectsShown)
        return;
    m_bEffectsShown = flag;
    for (const std::string& effect : m_RunningEffects) {
        if (show)
            PlayClientFXSimple(effect.c_str(), m_hOwner, nullptr, 1);
        else
            SendObjectFxMessage(effect.c_str(), m_hOwner, nullptr, 0);
    }
}

// --- CPlayerBuff ---------------------------------------------------------------------

int32_t CPlayerBuff::OnBuffAdded(uint32_t buffId)
{
    if (!m_pOwner)
        return 0;
    // This notice and the next go out before the base class is asked, so they also reach the owner
    // for buffs without a look record, which the base class turns down.
    if (buffId == kGlowBuffId)
        NotifyOwner(kBuffNoticeGlowOn);
    const BuffTemplate* buffTemplate = LookUpTemplate(buffId);
    if (buffTemplate && buffTemplate->nEffectType == kEffectTypeNoForm)
        NotifyOwner(kBuffNoticeFormModelEnd);
    if (!CBaseBuffHandler::OnBuffAdded(buffId))
        return 0;
    const uint64_t ownerId = GetOwnerId();
    const BuffPresent* present = FindBuffRecord(uint32_t(ownerId), uint32_t(ownerId >> 32), buffId);
    if (!present)
        return 0;
    if (present->nAffectType & kAffectForm) {
        // The form model is recorded even while another buff holds it off, because RemoveBuff
        // needs it to bring the form back later.
        SetModelInEffect(int32_t(present->nModelId));
        const auto count = g_BuffSpecHooks.pCountBuffEffect;
        // The form is announced only if the count can be taken and no buff is holding it off.
        if (count && count(ownerId, kEffectTypeNoForm) == 0)
            NotifyOwner(kBuffNoticeFormModel);
    }
    return 1;
}

void CPlayerBuff::RemoveBuff(uint32_t buffId)
{
    if (!m_pOwner)
        return;
    if (buffId == kGlowBuffId)
        NotifyOwner(kBuffNoticeGlowOff);
    // The buff leaves the list before the form notices below, so an owner that asks the handler in
    // reply no longer sees it.
    CBaseBuffHandler::RemoveBuff(buffId);
    const uint64_t ownerId = GetOwnerId();
    const BuffTemplate* buffTemplate = LookUpTemplate(buffId);
    if (buffTemplate && buffTemplate->nEffectType == kEffectTypeNoForm) {
        // The spec still holds the leaving buff: under two means it was the
        // last that held the form off.
        const auto count = g_BuffSpecHooks.pCountBuffEffect;
        const int32_t holding = count ? count(ownerId, kEffectTypeNoForm) : 0;
        // With two holding buffs, the first to leave still counts 2 and changes nothing; the last
        // counts 1 and the form returns, provided one is recorded.
        if (holding < 2 && GetModelInEffect() != -1)
            NotifyOwner(kBuffNoticeFormModel);
    }
    const BuffPresent* present = FindBuffRecord(uint32_t(ownerId), uint32_t(ownerId >> 32), buffId);
    if (present && (present->nAffectType & kAffectForm)) {
        // Cleared before the notice, so that an owner asking for the form model in reply gets -1.
        SetModelInEffect(-1);
        NotifyOwner(kBuffNoticeFormModelEnd);
    }
}
