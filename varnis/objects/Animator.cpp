/*
 * Drives an object's model from a queue of animation keys. PlayKey replaces the queue and tries to
 * start its key at once, PlayKeys appends behind it, and Update drops the front key when its time
 * is up and turns to the next. The NPC animator works on the main tracker alone, while the player
 * animator can add an upper tracker for a layered key and removes it when that tracker's own timer
 * runs out. Queue, current key, start times and flags all live in m_Data, and an owner must be
 * attached before keys are accepted.
 */
#include "Animator.h"

#include <cfloat>
#include <cmath>

#include "Component.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "Player.h"
#include "iltmodel.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kLoopPrimary = 1;
constexpr uint32_t kLoopSecondary = 2;
constexpr uint32_t kPlayPrimary = 4;
constexpr uint32_t kPlaySecondary = 8;
constexpr uint32_t kStateKey = 16;
constexpr uint32_t kLayered = kPlayPrimary | kPlaySecondary;
constexpr uint32_t kLoopingStateKey = kStateKey | kPlayPrimary | kLoopPrimary;
// Rates closer than this count as equal, so the tracker is not set again for a tiny difference.
constexpr float kSpeedTolerance = 0.01f;

float Now()
{
    return g_pLTServer ? g_pLTServer->GetTime() : 0.0f;
}

// The animation a single key plays.
uint32_t PlayedName(const AnimationKeyRecord& key)
{
    return (key.nMode & kPlayPrimary) ? key.nFirstName : key.nSecondName;
}

// The animation a current key stands for.
uint32_t CurrentName(const AnimationKeyRecord& key)
{
    // The loop bit counts here too: for mode 9 (8 + 1) this gives the first name, while PlayedName
    // gives the second.
    return (key.nMode & (kLoopPrimary | kPlayPrimary)) ? key.nFirstName : key.nSecondName;
}

float TrackerRate(HOBJECT handle, ANIMTRACKERID tracker)
{
    float rate = 1.0f;
    if (g_pLTModel && g_pLTModel->GetAnimationRate(handle, tracker, &rate) != LT_OK)
        rate = 1.0f;
    return rate;
}

} // namespace

// ---- common part --------------------------------------------------------------------------

void CAnimatorBase::Attach(CGameObjectBase* owner)
{
    // A null owner leaves the old handle in place, so PlayKey, PlayKeys and Update test the
    // pointer and not the handle.
    m_pOwner = owner;
    if (owner)
        m_hOwner = owner->GetHandle();
}

void CAnimationKeyQueue::push_back(AnimationKeyRecord key)
{
    if (m_nCount == m_Slots.size()) {
        // Twice the room, the keys moved to its start in their order.
        std::vector<AnimationKeyRecord> grown(m_Slots.empty() ? 4 : 2 * m_Slots.size());
        // Reads through operator[] with the old size's mask, so the copy must come before the
        // swap.
        for (size_t i = 0; i < m_nCount; ++i)
            grown[i] = (*this)[i];
        m_Slots.swap(grown);
        m_nHead = 0;
    }
    // With 4 slots, head 3 and 2 keys held, the new key goes to (3 + 2) & 3 = slot 1.
    m_Slots[(m_nHead + m_nCount) & (m_Slots.size() - 1)] = key;
    ++m_nCount;
}

void CAnimationKeyQueue::pop_front()
{
    if (m_nCount == 0)
        return;
    m_nHead = (m_nHead + 1) & (m_Slots.size() - 1);
    --m_nCount;
}

int32_t CAnimatorBase::PlayKeys(const AnimationKeyRecord* keys, uint32_t count)
{
    if (!m_pOwner || !keys || count == 0)
        return 0;
    // Nothing is started here: a key behind the front waits until Update has dropped those ahead
    // of it.
    for (uint32_t i = 0; i < count; ++i)
        m_Data.queue.push_back(keys[i]);
    return 1;
}

const AnimationKeyRecord* CAnimatorBase::IsBusy()
{
    // The pointer aims into the ring's storage. Copy the record to keep it, as later queue changes
    // can overwrite or move it.
    return m_Data.queue.empty() ? nullptr : &m_Data.queue.front();
}

const AnimationKeyRecord* CAnimatorBase::GetFollowUpKey()
{
    return m_Data.queue.empty() ? nullptr : &m_Data.queue.back();
}

int32_t CAnimatorBase::PlayOnTracker(const AnimationKeyRecord& key, bool primary, ANIMTRACKERID tracker)
{
    const char* name = GetInternedAnimationName(primary ? key.nFirstName : key.nSecondName);
    const bool looping = (key.nMode & (primary ? kLoopPrimary : kLoopSecondary)) != 0;
    if (!name || !g_pLTServer || !g_pLTModel)
        return 0;
    // Looked up before the tracker is touched, so a name the model lacks leaves the running
    // animation alone.
    const HMODELANIM index = g_pLTServer->GetAnimationIndex(m_hOwner, name);
    if (index == INVALID_ANI)
        return 0;
    ApplySpeed(primary, tracker);
    g_pLTModel->SetCurrentAnimation(m_hOwner, tracker, index);
    g_pLTModel->SetTrackerLooping(m_hOwner, tracker, looping);
    return 1;
}

bool CAnimatorBase::FrontKeyEnded(const AnimationKeyRecord& front) const
{
    const float elapsed = Now() - m_Data.fKeyStart;
    const float rate = TrackerRate(m_hOwner, kMainTracker);
    // 800 ms at rate 2 ends after 800 / 2000 = 0.4 s. A value of 0 has ended at once, and a
    // negative one is read as unsigned, which makes it very long.
    return elapsed >= float(uint32_t(front.nValue)) / (rate * 1000.0f);
}

// ---- NPC animator -------------------------------------------------------------------------

int32_t CNpcAnimator::PlayKey(const AnimationKeyRecord& key, int32_t force)
{
    if (!m_pOwner)
        return 0;
    // The key may be one of the queue's own: clear() only resets the head and count, and push_back
    // takes its copy before writing a slot.
    m_Data.queue.clear();
    m_Data.queue.push_back(key);
    ApplyFront(force);
    m_Data.fKeyStart = Now();
    return 1;
}

int32_t CNpcAnimator::ApplyFront(int32_t force)
{
    if (m_Data.queue.empty())
        return 0;
    const AnimationKeyRecord front = m_Data.queue.front();
    // An untimed key with the same name goes on without a restart. A duration on either key, or
    // force, starts the animation again.
    const bool unchanged = force == 0 && m_Data.current.nValue == 0 && front.nValue == 0 &&
                           PlayedName(front) == CurrentName(m_Data.current);
    if (!unchanged)
        PlayOnTracker(front, (front.nMode & kPlayPrimary) != 0, kMainTracker);
    m_Data.current = front;
    return 1;
}

int32_t CNpcAnimator::Update()
{
    if (!m_pOwner || m_Data.queue.empty())
        return 0;
    // A key of value 0 leaves the queue at the next Update, but the model is not stopped and
    // current still holds the key.
    if (FrontKeyEnded(m_Data.queue.front())) {
        m_Data.queue.pop_front();
        // The next key is timed from this moment, so a late Update delays the keys after it.
        m_Data.fKeyStart = Now();
        if (!m_Data.queue.empty())
            ApplyFront(0);
    }
    return 1;
}

// ---- player animator ----------------------------------------------------------------------

void CPlayerAnimator::Attach(CGameObjectBase* owner)
{
    CAnimatorBase::Attach(owner);
    // Null for an owner that is not a CPlayer; the mount and key-sequence steps are then skipped.
    m_pPlayer = dynamic_cast<CPlayer*>(owner);
}

int32_t CPlayerAnimator::PlayKey(const AnimationKeyRecord& key, int32_t force)
{
    (void)force;
    if (!m_pOwner)
        return 0;
    m_Data.queue.clear();
    m_Data.queue.push_back(key);
    // The result is dropped on purpose of the return value's meaning: 1 says that the key was
    // queued, even if PlayFront holds it back.
    PlayFront();
    m_Data.fKeyStart = Now();
    return 1;
}

int32_t CPlayerAnimator::PlayFront()
{
    if (m_Data.queue.empty())
        return 0;
    const AnimationKeyRecord front = m_Data.queue.front();
    int32_t result = 0;
    if ((front.nMode & kLayered) == kLayered) {
        EnableUpper();
        // The base animation restarts only for a new first name or a pending replay, so an action
        // laid over a run does not make the legs start again. This must precede StartUpperTimer,
        // which can clear the pending flag.
        if (front.nFirstName != m_Data.current.nFirstName || m_Data.bReplayPending)
            PlayOnTracker(front, true, kMainTracker);
        result = PlayOnTracker(front, false, kUpperTracker);
        StartUpperTimer(uint32_t(front.nValue));
    } else if ((front.nMode & kLayered) == 0) {
        return 0;
    } else if (m_Data.bUpperActive && (front.nMode & kLoopingStateKey) == kLoopingStateKey) {
        // The state key waits at the front until the upper action ends.
        HandUpperToMain();
        // CheckUpperEnd sees this flag once the upper tracker is gone and calls PlayFront again.
        // Until then current keeps its old value.
        m_Data.bReplayPending = 1;
        return 0;
    } else if (PlayedName(front) == CurrentName(m_Data.current) && !m_Data.bReplayPending) {
        return 0;
    } else {
        result = PlayOnTracker(front, (front.nMode & kPlayPrimary) != 0, kMainTracker);
    }
    // Current follows only what really started; in the layered case the upper animation decides.
    if (result == 1)
        m_Data.current = front;
    return result;
}

int32_t CPlayerAnimator::Update()
{
    if (!m_pOwner)
        return 0;
    // Comes before the empty-queue test, as an upper action must end even when no key is left.
    CheckUpperEnd();
    if (m_Data.queue.empty())
        return 0;
    // Unlike on an NPC, an untimed key stays at the front until another call replaces it.
    if (m_Data.queue.front().nValue == 0)
        return 1;
    if (FrontKeyEnded(m_Data.queue.front())) {
        m_Data.queue.pop_front();
        m_Data.fKeyStart = Now();
        PlayFront();
    }
    return 1;
}

int32_t CPlayerAnimator::EnableUpper()
{
    IComponent* component = m_pOwner ? m_pOwner->GetComponent() : nullptr;
    if (component && component->GetComponentType() == kTransformComponent)
        return 0;
    if (m_Data.bUpperActive)
        return 1;
    if (!g_pLTModel)
        return 0;
    const LTRESULT added = g_pLTModel->AddTracker(m_hOwner, kUpperTracker);
    // An existing tracker is accepted because a failure in the steps below leaves it added without
    // setting bUpperActive; the next call then tries again.
    if (added != LT_OK && added != LT_ALREADYEXISTS)
        return 0;
    uint32_t set = 0;
    if (g_pLTModel->FindAnimationSet(m_hOwner, "upper", &set) != LT_OK ||
        g_pLTModel->ApplyAnimationSet(m_hOwner, kUpperTracker, set) != LT_OK ||
        g_pLTModel->ResetAnimation(m_hOwner, kUpperTracker) != LT_OK ||
        g_pLTModel->SetTrackerRate(m_hOwner, kUpperTracker, m_Data.fSecondarySpeed) != LT_OK)
        return 0;
    m_Data.bUpperActive = 1;
    return 1;
}

void CPlayerAnimator::StartUpperTimer(uint32_t durationMs)
{
    if (!m_Data.bUpperActive || !g_pLTModel)
        return;
    m_Data.fUpperStart = Now();
    if (g_pLTModel->IsAnimationLooping(m_hOwner, kUpperTracker) == LT_YES) {
        // A looping upper action has no end.
        m_Data.fUpperDuration = FLT_MAX;
        return;
    }
    // 600 ms at an upper rate of 1.5 gives 600 / 1500 = 0.4 s, counted apart from the front key's
    // own time.
    m_Data.fUpperDuration = float(durationMs) / (TrackerRate(m_hOwner, kUpperTracker) * 1000.0f);
    m_Data.bReplayPending = 0;
}

void CPlayerAnimator::CheckUpperEnd()
{
    if (!m_Data.bUpperActive || Now() - m_Data.fUpperStart <= m_Data.fUpperDuration)
        return;
    // If the removal fails, the flag stays set and the next Update tries again.
    if (!g_pLTModel || g_pLTModel->RemoveTracker(m_hOwner, kUpperTracker) != LT_OK)
        return;
    // Cleared before PlayFront, which would otherwise hold the state key back once more.
    // bReplayPending is cleared after it, since it gets the key past the same-name test: the main
    // tracker may hold the handed-over action while current still names the state key.
    m_Data.bUpperActive = 0;
    if (m_Data.bReplayPending) {
        PlayFront();
        m_Data.bReplayPending = 0;
    }
}

// Lets the whole body carry on with the upper action: its animation, looping and time move to the
// main tracker, at the secondary speed that belongs to that action.
void CPlayerAnimator::HandUpperToMain()
{
    if (!g_pLTModel)
        return;
    HMODELANIM animation = INVALID_ANI;
    if (g_pLTModel->GetCurrentAnimation(m_hOwner, kUpperTracker, &animation) != LT_OK || animation == INVALID_ANI)
        return;
    const bool looping = g_pLTModel->IsAnimationLooping(m_hOwner, kUpperTracker) == LT_YES;
    uint32_t time = 0;
    g_pLTModel->GetAnimationTime(m_hOwner, kUpperTracker, &time);
    ApplySpeed(false, kMainTracker);
    g_pLTModel->SetCurrentAnimation(m_hOwner, kMainTracker, animation);
    g_pLTModel->SetTrackerLooping(m_hOwner, kMainTracker, looping);
    g_pLTModel->SetAnimationTime(m_hOwner, kMainTracker, time);
}

void CPlayerAnimator::ApplySpeed(bool primary, ANIMTRACKERID tracker)
{
    const float speed = primary ? m_Data.fPrimarySpeed : m_Data.fSecondarySpeed;
    float rate = 1.0f;
    if (!g_pLTModel || g_pLTModel->GetAnimationRate(m_hOwner, tracker, &rate) != LT_OK)
        return;
    if (std::fabs(speed - rate) >= kSpeedTolerance)
        g_pLTModel->SetTrackerRate(m_hOwner, tracker, speed);
}

void CPlayerAnimator::Stop()
{
    // Only the current key is forgotten; queue and trackers stay as they are. PlayKeyByName then
    // refuses until a state key is current again.
    m_Data.current = AnimationKeyRecord();
}

void CPlayerAnimator::SetSpeedScale(float speed)
{
    m_Data.fPrimarySpeed = speed;
    ApplySpeed(true, kMainTracker);
}

void CPlayerAnimator::SetUpperSpeedScale(float speed)
{
    // Kept even when there is no upper tracker to set, as EnableUpper passes it on when it adds
    // one.
    m_Data.fSecondarySpeed = speed;
    float rate = 1.0f;
    if (g_pLTModel && g_pLTModel->GetAnimationRate(m_hOwner, kUpperTracker, &rate) == LT_OK &&
        std::fabs(speed - rate) >= kSpeedTolerance)
        g_pLTModel->SetTrackerRate(m_hOwner, kUpperTracker, speed);
}

int32_t CPlayerAnimator::PlayKeyList(const std::vector<AnimationKeyRecord>& keys, bool conditional)
{
    // Read before it is rewritten below. A conditional list of three keys sets the flag, the next
    // conditional single key plays and clears it, and a further single one is ignored.
    const bool sequence = m_pPlayer && m_pPlayer->GetKeySequenceFlag();
    if (!sequence && conditional && keys.size() == 1)
        return 1;
    if (m_pPlayer)
        m_pPlayer->SetKeySequenceFlag(conditional && keys.size() > 1);
    if (keys.empty())
        return 1;
    PlayKey(keys.front(), 0);
    if (keys.size() > 1)
        PlayKeys(keys.data() + 1, uint32_t(keys.size() - 1));
    return 1;
}

int32_t CPlayerAnimator::PlayKeyByName(const char* name)
{
    if (!name || !*name || !(m_Data.current.nMode & kStateKey))
        return 0;
    AnimationKeyRecord key;
    if (m_pPlayer && m_pPlayer->GetMount()) {
        const AnimationKeyRecord& current = m_Data.current;
        // Over the looping state key 21 this gives 29: the first name stays on the legs and the
        // action goes to the upper tracker.
        key.nMode = current.nMode | kPlaySecondary | kStateKey;
        key.nFirstName = current.nFirstName ? current.nFirstName : current.nSecondName;
        key.nSecondName = InternAnimationName(name);
        key.nValue = int32_t(GetAnimationLength(name, m_hOwner));
    } else {
        if (!MakeAnimationKey(key, name, false, m_hOwner))
            return 0;
        // 4 becomes 20, so another named action is still accepted while this one is current.
        key.nMode |= kStateKey;
    }
    while (!m_Data.queue.empty() && (m_Data.queue.front().nMode & kStateKey))
        m_Data.queue.pop_front();
    // The keys left are copied out before the queue is cleared, and the list is played
    // unconditionally so that a single key is not ignored.
    std::vector<AnimationKeyRecord> list{key};
    list.insert(list.end(), m_Data.queue.begin(), m_Data.queue.end());
    m_Data.queue.clear();
    return PlayKeyList(list, false);
}
