// Animators: game objects hand animation keys to their animator, which keeps
// a queue of keys, plays the first, moves on when its time is up and, for
// players, can lay an action on the upper body (a second tracker limited to
// the model's "upper" animation set) while the legs keep the base animation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "AnimationKeys.h"
#include "ltbasedefs.h"

class CGameObjectBase;
class CPlayer;

class IAnimator {
public:
    enum : uint32_t { kPlayerAnimator = 1, kNpcAnimator = 2 };

    virtual ~IAnimator() = default;
    virtual uint32_t GetAnimatorType() = 0;
    virtual void Attach(CGameObjectBase* owner) = 0;
    // 1 when it had an owner and a key.
    virtual int32_t Update() = 0;
    // Appends the keys; 1 when at least one was queued.
    virtual int32_t PlayKeys(const AnimationKeyRecord* keys, uint32_t count) = 0;
    // Restarts the queue with the key; 0 without an owner.
    virtual int32_t PlayKey(const AnimationKeyRecord& key, int32_t force) = 0;
    virtual void Stop() = 0;
    virtual void SetSpeedScale(float speed) = 0;
    virtual void SetUpperSpeedScale(float speed) = 0;
    virtual const AnimationKeyRecord& GetCurrentKey() = 0;
    // The key playing (the queue's front); null when the queue is empty.
    virtual const AnimationKeyRecord* IsBusy() = 0;
    // The queue's last key; null when empty.
    virtual const AnimationKeyRecord* GetFollowUpKey() = 0;
};

// The key queue: a ring over storage it keeps. Emptying it frees nothing, so
// that keys played and ended frame after frame allocate nothing once it has
// grown to the longest list an object plays.
class CAnimationKeyQueue {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AnimationKeyRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const AnimationKeyRecord*;
        using reference = const AnimationKeyRecord&;

        const_iterator() = default;
        const_iterator(const CAnimationKeyQueue* queue, size_t index) : m_pQueue(queue), m_nIndex(index) {}
        reference operator*() const { return (*m_pQueue)[m_nIndex]; }
        pointer operator->() const { return &(*m_pQueue)[m_nIndex]; }
        const_iterator& operator++()
        {
            ++m_nIndex;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_nIndex;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_nIndex == other.m_nIndex; }

    private:
        const CAnimationKeyQueue* m_pQueue = nullptr;
        size_t m_nIndex = 0;
    };

    // Room for a few keys from the start, as an object's first keys come
    // while it plays.
    CAnimationKeyQueue() : m_Slots(kFirstSlots) {}

    bool empty() const { return m_nCount == 0; }
    size_t size() const { return m_nCount; }
    // The queue must not be empty for these.
    AnimationKeyRecord& front() { return m_Slots[m_nHead]; }
    const AnimationKeyRecord& front() const { return m_Slots[m_nHead]; }
    AnimationKeyRecord& back() { return (*this)[m_nCount - 1]; }
    const AnimationKeyRecord& back() const { return (*this)[m_nCount - 1]; }
    AnimationKeyRecord& operator[](size_t index) { return m_Slots[(m_nHead + index) & (m_Slots.size() - 1)]; }
    const AnimationKeyRecord& operator[](size_t index) const
    {
        return m_Slots[(m_nHead + index) & (m_Slots.size() - 1)];
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_nCount); }

    // By value: the key may be one of the queue's own, which growing moves.
    void push_back(AnimationKeyRecord key);
    void pop_front();
    void clear()
    {
        m_nHead = 0;
        m_nCount = 0;
    }

private:
    static constexpr size_t kFirstSlots = 4;
    // The slots stay a power of two, so that an index wraps with a mask.
    std::vector<AnimationKeyRecord> m_Slots;
    size_t m_nHead = 0;
    size_t m_nCount = 0;
};

struct CCommonAnimatorData {
    AnimationKeyRecord current = GetStandKey();
    CAnimationKeyQueue queue;
    float fKeyStart = 0.0f;
    float fUpperStart = 0.0f;
    float fUpperDuration = 0.0f;
    int32_t bUpperActive = 0;
    int32_t bReplayPending = 0;
    float fPrimarySpeed = 1.0f;
    float fSecondarySpeed = 1.0f;
};

class CAnimatorBase : public IAnimator {
public:
    // The tracker ids: the model's main tracker and the upper-body one.
    static constexpr ANIMTRACKERID kMainTracker = 255;
    static constexpr ANIMTRACKERID kUpperTracker = 1;

    void Attach(CGameObjectBase* owner) override;
    int32_t PlayKeys(const AnimationKeyRecord* keys, uint32_t count) override;
    void Stop() override {}
    void SetSpeedScale(float) override {}
    void SetUpperSpeedScale(float) override {}
    const AnimationKeyRecord& GetCurrentKey() override { return m_Data.current; }
    const AnimationKeyRecord* IsBusy() override;
    const AnimationKeyRecord* GetFollowUpKey() override;

    const CCommonAnimatorData& GetData() const { return m_Data; }

protected:
    // Plays the key's primary (or secondary) name on the tracker; 1 when
    // the model has the animation.
    int32_t PlayOnTracker(const AnimationKeyRecord& key, bool primary, ANIMTRACKERID tracker);
    // Whether the front key's time is up at the main tracker's rate.
    bool FrontKeyEnded(const AnimationKeyRecord& front) const;
    virtual void ApplySpeed(bool primary, ANIMTRACKERID tracker) { (void)primary, (void)tracker; }

    CGameObjectBase* m_pOwner = nullptr;
    HOBJECT m_hOwner = nullptr;
    CCommonAnimatorData m_Data;
};

class CNpcAnimator : public CAnimatorBase {
public:
    uint32_t GetAnimatorType() override { return kNpcAnimator; }
    int32_t Update() override;
    int32_t PlayKey(const AnimationKeyRecord& key, int32_t force) override;

private:
    int32_t ApplyFront(int32_t force);
};

class CPlayerAnimator : public CAnimatorBase {
public:
    uint32_t GetAnimatorType() override { return kPlayerAnimator; }
    void Attach(CGameObjectBase* owner) override;
    int32_t Update() override;
    int32_t PlayKey(const AnimationKeyRecord& key, int32_t force) override;
    void Stop() override;
    void SetSpeedScale(float speed) override;
    void SetUpperSpeedScale(float speed) override;

    // Plays the first key and queues the rest; a conditional one-key list
    // is ignored while the player's key-sequence flag is clear. 1.
    int32_t PlayKeyList(const std::vector<AnimationKeyRecord>& keys, bool conditional);
    // Plays a one-shot action over the current state key (layered on it
    // while riding), keeping the queued keys behind it.
    int32_t PlayKeyByName(const char* name);

protected:
    void ApplySpeed(bool primary, ANIMTRACKERID tracker) override;

private:
    int32_t PlayFront();
    int32_t EnableUpper();
    void StartUpperTimer(uint32_t durationMs);
    void CheckUpperEnd();
    void HandUpperToMain();

    CPlayer* m_pPlayer = nullptr;
};
