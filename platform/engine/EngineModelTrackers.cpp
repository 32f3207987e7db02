// The model interface's animation trackers: the main tracker of every model
// object and the trackers added to it, each playing one animation of the
// object's registered model at its own rate, time and looping.
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore.h"
#include "EngineModel.h"
#include "iclientshell.h"
#include "ltserverobj.h"

struct CEngineModel::TrackerRef {
    const CModelDesc* model = nullptr;
    HMODELANIM* animation = nullptr;
    bool* looping = nullptr;
    uint32_t* time = nullptr;
    float* rate = nullptr;
    uint32_t* set = nullptr;
};

bool CEngineModel::Find(HOBJECT object, ANIMTRACKERID tracker, TrackerRef& out)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!target || !model)
        return false;
    out.model = model;
    if (tracker == MAIN_TRACKER) {
        out.animation = &target->m_Animation;
        out.looping = &target->m_bAnimationLooping;
        out.time = &target->m_AnimationTime;
        out.rate = &target->m_AnimationRate;
        return true;
    }
    for (LTObjectHandle::Tracker& added : target->m_Trackers) {
        if (added.m_Id == tracker) {
            out.animation = &added.m_Animation;
            out.looping = &added.m_bLooping;
            out.time = &added.m_Time;
            out.rate = &added.m_Rate;
            out.set = &added.m_Set;
            return true;
        }
    }
    return false;
}

LTRESULT CEngineModel::AddTracker(HOBJECT object, ANIMTRACKERID tracker)
{
    TrackerRef ref;
    if (Find(object, tracker, ref))
        return LT_ALREADYEXISTS;
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !m_pEngine->m_ObjectSystem.FindObjectModel(object))
        return LT_INVALIDPARAMS;
    LTObjectHandle::Tracker added;
    added.m_Id = tracker;
    target->m_Trackers.push_back(added);
    return LT_OK;
}

LTRESULT CEngineModel::RemoveTracker(HOBJECT object, ANIMTRACKERID tracker)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || tracker == MAIN_TRACKER)
        return LT_INVALIDPARAMS;
    for (auto it = target->m_Trackers.begin(); it != target->m_Trackers.end(); ++it) {
        if (it->m_Id == tracker) {
            target->m_Trackers.erase(it);
            return LT_OK;
        }
    }
    return LT_NOTFOUND;
}

LTRESULT CEngineModel::FindAnimationSet(HOBJECT object, const char* name, uint32_t* set)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model || !name || !set)
        return LT_INVALIDPARAMS;
    for (size_t i = 0; i < model->m_AnimationSets.size(); ++i) {
        if (strcasecmp(model->m_AnimationSets[i].m_Name.c_str(), name) == 0) {
            *set = uint32_t(i);
            return LT_OK;
        }
    }
    return LT_NOTFOUND;
}

LTRESULT CEngineModel::ApplyAnimationSet(HOBJECT object, ANIMTRACKERID tracker, uint32_t set)
{
    TrackerRef ref;
    if (!Find(object, tracker, ref) || !ref.set || set >= ref.model->m_AnimationSets.size())
        return LT_INVALIDPARAMS;
    *ref.set = set;
    return LT_OK;
}

LTRESULT CEngineModel::ResetAnimation(HOBJECT object, ANIMTRACKERID tracker)
{
    TrackerRef ref;
    if (!Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    *ref.time = 0;
    return LT_OK;
}

LTRESULT CEngineModel::SetCurrentAnimation(HOBJECT object, ANIMTRACKERID tracker, HMODELANIM animation)
{
    TrackerRef ref;
    if (!Find(object, tracker, ref) || animation >= ref.model->m_Animations.size())
        return LT_INVALIDPARAMS;
    if (ref.set) {
        // A tracker limited to a set plays only the set's animations.
        const auto& names = ref.model->m_AnimationSets.size() > *ref.set
                                ? ref.model->m_AnimationSets[*ref.set].m_Animations
                                : std::vector<std::string>();
        bool inSet = *ref.set == 0xFFFFFFFFu;
        for (const std::string& name : names)
            inSet = inSet || strcasecmp(name.c_str(), ref.model->m_Animations[animation].m_Name.c_str()) == 0;
        if (!inSet)
            return LT_NOTFOUND;
    }
    *ref.animation = animation;
    *ref.time = 0;
    return LT_OK;
}

LTRESULT CEngineModel::GetCurrentAnimation(HOBJECT object, ANIMTRACKERID tracker, HMODELANIM* animation)
{
    TrackerRef ref;
    if (!animation || !Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    *animation = *ref.animation;
    return LT_OK;
}

LTRESULT CEngineModel::SetTrackerLooping(HOBJECT object, ANIMTRACKERID tracker, bool looping)
{
    TrackerRef ref;
    if (!Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    *ref.looping = looping;
    return LT_OK;
}

LTRESULT CEngineModel::IsAnimationLooping(HOBJECT object, ANIMTRACKERID tracker)
{
    TrackerRef ref;
    if (!Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    return *ref.looping ? LT_YES : LT_NO;
}

LTRESULT CEngineModel::GetAnimationRate(HOBJECT object, ANIMTRACKERID tracker, float* rate)
{
    TrackerRef ref;
    if (!rate || !Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    *rate = *ref.rate;
    return LT_OK;
}

LTRESULT CEngineModel::SetTrackerRate(HOBJECT object, ANIMTRACKERID tracker, float rate)
{
    TrackerRef ref;
    if (!Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    *ref.rate = rate;
    return LT_OK;
}

LTRESULT CEngineModel::GetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t* time)
{
    TrackerRef ref;
    if (!time || !Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    *time = *ref.time;
    return LT_OK;
}

LTRESULT CEngineModel::GetPlaybackState(HOBJECT object, ANIMTRACKERID tracker, uint32_t* state)
{
    TrackerRef ref;
    if (!state || !Find(object, tracker, ref))
        return LT_INVALIDPARAMS;
    // A one-shot animation is done once its time reached its length.
    const HMODELANIM animation = *ref.animation;
    const bool known = animation != INVALID_ANI && animation < ref.model->m_Animations.size();
    *state = known && !*ref.looping && *ref.time >= ref.model->m_Animations[animation].m_LengthMs ? 1u : 0u;
    return LT_OK;
}

// --- playing on -------------------------------------------------------------

namespace {

// Moves one tracker's time on and notes the keys it passes: a key at time t
// passes when old < t <= new, once per lap of a looping animation.
uint32_t PlayTracker(const CModelDesc& model, HMODELANIM animation, bool looping, float rate, uint32_t time,
                     uint32_t milliseconds, HOBJECT object, ANIMTRACKERID tracker,
                     std::vector<CKyvEngine::Impl::CPassedKey>& passed)
{
    // A rate that is not a positive number plays nothing.
    if (animation == INVALID_ANI || animation >= model.m_Animations.size() || !(rate > 0.0f))
        return time;
    const CModelDesc::Animation& played = model.m_Animations[animation];
    const uint64_t length = played.m_LengthMs;
    const bool once = !looping || length == 0;
    // However fast the animation plays, a frame moves it on by a day at
    // most (an infinite rate too).
    constexpr double kLongestStep = 86400000.0;
    const double step = std::min(double(milliseconds) * double(rate), kLongestStep);
    uint64_t from = time;
    uint64_t to = from + uint64_t(step);
    if (once)
        to = std::min<uint64_t>(to, std::max<uint64_t>(length, from));
    // A frame that passes more than a whole lap raises each key of the lap
    // once: the laps it skips would only say the same again.
    else if (to - from > length)
        from = to - length;
    if (to == from)
        return time;
    auto note = [&](const CModelDesc::StringKey& key) {
        CKyvEngine::Impl::CPassedKey entry;
        entry.m_hObject = object;
        entry.m_Tracker = tracker;
        entry.m_Words = key.m_Words;
        passed.push_back(std::move(entry));
    };
    // Keys in the order they are passed: lap by lap, and within a lap in
    // the model's order.
    for (uint64_t lap = once ? 0 : from / length * length; lap <= to; lap += length) {
        for (const CModelDesc::StringKey& key : model.m_StringKeys)
            if (lap + key.m_TimeMs > from && lap + key.m_TimeMs <= to &&
                strcasecmp(key.m_Animation.c_str(), played.m_Name.c_str()) == 0)
                note(key);
        if (once)
            break;
    }
    return uint32_t(once ? to : to % length);
}

} // namespace

void CKyvEngine::PlayAnimations(uint32_t milliseconds)
{
    m_pImpl->PlayAnimations(milliseconds);
}

void CKyvEngine::Impl::PlayAnimations(uint32_t milliseconds)
{
    // The list is the engine's own and keeps its room from frame to frame;
    // a handler that plays animations on meanwhile (a modal loop's frames)
    // gets a list of its own.
    std::vector<CPassedKey> passed;
    passed.swap(m_PassedKeys);
    passed.clear();
    m_Objects.ForEach([&](LTObjectHandle* target) {
        // Most objects play nothing: no model to look up.
        if (target->m_Animation == INVALID_ANI && target->m_Trackers.empty())
            return;
        const CModelDesc* model = m_ObjectSystem.FindModel(target->m_ModelFile);
        if (!model)
            return;
        HOBJECT object = target;
        target->m_AnimationTime = PlayTracker(*model, target->m_Animation, target->m_bAnimationLooping,
                                              target->m_AnimationRate, target->m_AnimationTime, milliseconds,
                                              object, MAIN_TRACKER, passed);
        for (LTObjectHandle::Tracker& added : target->m_Trackers)
            added.m_Time = PlayTracker(*model, added.m_Animation, added.m_bLooping, added.m_Rate, added.m_Time,
                                       milliseconds, object, added.m_Id, passed);
    });
    // The keys are raised once every tracker has moved. A handler may
    // remove an object, which then hears no later key.
    std::vector<const char*> texts;
    for (const CPassedKey& key : passed) {
        if (!m_Objects.Resolve(key.m_hObject))
            continue;
        texts.clear();
        for (const std::string& word : key.m_Words)
            texts.push_back(word.c_str());
        const ModelStringKey record{texts.data(), int32_t(texts.size())};
        if (ILTBaseClass* owner = m_ObjectSystem.GetServerObject(key.m_hObject))
            owner->EngineMessageFn(MID_MODELSTRINGKEY, const_cast<ModelStringKey*>(&record), float(key.m_Tracker));
        if (!m_Objects.Resolve(key.m_hObject))
            continue;
        if (IClientShell* shell = m_bClientShellRunning ? FindClientShell() : nullptr)
            shell->OnModelKey(key.m_hObject, &record, key.m_Tracker);
    }
    passed.clear();
    if (m_PassedKeys.capacity() < passed.capacity())
        m_PassedKeys.swap(passed);
}
