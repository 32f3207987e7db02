// PLACEHOLDER: see AnimationKeys.h.
#include "AnimationKeys.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "iltmessage.h"

namespace {

struct NameTable {
    std::mutex lock;
    std::unordered_map<std::string, uint32_t> numbers;
};

NameTable& Names()
{
    static NameTable table;
    return table;
}

constexpr uint32_t kStandIndex = 3;
constexpr uint32_t kStandardKeyCount = 14;

} // namespace

void AnimationKeyRecord::WriteTo(IMessageWriter& writer) const
{
    writer.WriteBits(nMode, 32);
    writer.WriteBits(nFirstName, 32);
    writer.WriteBits(nSecondName, 32);
    writer.WriteBits(uint32_t(nValue), 32);
}

uint32_t InternAnimationName(const char* name)
{
    if (!name || !*name)
        return 0;
    NameTable& table = Names();
    std::lock_guard<std::mutex> guard(table.lock);
    auto [it, added] = table.numbers.try_emplace(name, uint32_t(table.numbers.size() + 1));
    (void)added;
    return it->second;
}

bool BuildAnimationKey(AnimationKeyRecord& record, const char* name, bool byName, HOBJECT object)
{
    record = AnimationKeyRecord();
    if (!name || !*name || (!byName && !object))
        return false;
    record.nMode = byName ? 5 : 4;
    record.nFirstName = InternAnimationName(name);
    if (!byName)
        record.nValue = GetAnimationIndex(object, name);
    return true;
}

const AnimationKeyRecord* GetStandardAnimKey(uint32_t index, bool riding)
{
    // Only the stand keys are known until the animators are built.
    static const AnimationKeyRecord walking = {5, InternAnimationName("stand"), 0, 0};
    static const AnimationKeyRecord ridingStand = {5, InternAnimationName("stand"), 0, 0};
    if (index >= kStandardKeyCount)
        return nullptr;
    static const AnimationKeyRecord none;
    if (index != kStandIndex)
        return &none;
    return riding ? &ridingStand : &walking;
}

int32_t GetAnimationIndex(HOBJECT, const char*)
{
    return 0;
}
