// The model interface's animation trackers: the main tracker of every model
// object and the trackers added to it, each playing one animation of the
// object's registered model at its own rate, time and looping.
#include <strings.h>

#include "EngineCore.h"
#include "EngineModel.h"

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
    // Time only moves when set: a one-shot animation is done once its time
    // reached its length.
    const HMODELANIM animation = *ref.animation;
    const bool known = animation != INVALID_ANI && animation < ref.model->m_Animations.size();
    *state = known && !*ref.looping && *ref.time >= ref.model->m_Animations[animation].m_LengthMs ? 1u : 0u;
    return LT_OK;
}
