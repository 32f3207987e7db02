/*
 * Turns animation names into process-wide numbers and builds the four-word key records that carry
 * them. Interning and the reverse lookup share one mutex-guarded table that only grows. The stand
 * and ride keys are built from it once, on first use, and handed out by reference or pointer. The
 * builders for one-shot keys also ask the engine about the object's model, so they need an object
 * handle, while looping keys need only a name.
 */
#include "AnimationKeys.h"

#include <array>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ActionNames.h"
#include "EngineInterfaces.h"
#include "iltmodel.h"
#include "iltserver.h"
#include "iltmessage.h"

namespace {

struct NameTable {
    std::mutex lock;
    std::unordered_map<std::string, uint32_t> numbers;
    // By number - 1; the map's keys never move.
    std::vector<const std::string*> names;
};

NameTable& Names()
{
    static NameTable table;
    return table;
}

constexpr int32_t kRideCodes = 14;

} // namespace

// The words go out in declaration order, 32 bits each. The signed value travels as its bit
// pattern, so -1 is sent as 0xFFFFFFFF.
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
    // The number is worked out before the insertion: the first name gets 1, which keeps 0 free for
    // "no name". A name already present keeps its number, and the vector must then not grow.
    auto [it, added] = table.numbers.try_emplace(name, uint32_t(table.numbers.size() + 1));
    if (added)
        table.names.push_back(&it->first);
    return it->second;
}

const char* GetInternedAnimationName(uint32_t number)
{
    NameTable& table = Names();
    std::lock_guard<std::mutex> guard(table.lock);
    if (number == 0 || number > table.names.size())
        return nullptr;
    // The text stays valid after the lock is released, because entries are never erased.
    return table.names[number - 1]->c_str();
}

const AnimationKeyRecord& GetStandKey()
{
    // 21 is 16 + 4 + 1: a state key that plays and loops its first name.
    static const AnimationKeyRecord stand = {21, InternAnimationName("stand"), 0, 0};
    return stand;
}

const AnimationKeyRecord* GetRideKey(int32_t code)
{
    // The position in the table is the event code. Code 4 plays "ridejump" once for 800 ms; code 6
    // loops it, but still has an end at 800 ms.
    static const std::array<AnimationKeyRecord, kRideCodes> keys = [] {
        const uint32_t run = InternAnimationName("riderun");
        const uint32_t stand = InternAnimationName("ridestand");
        const uint32_t jump = InternAnimationName("ridejump");
        return std::array<AnimationKeyRecord, kRideCodes>{{
            {0, 0, 0, 0},
            {5, run, 0, 0},
            {5, run, 0, 0},
            {21, stand, 0, 0},
            {4, jump, 0, 800},
            {4, jump, 0, 800},
            {5, jump, 0, 800},
            {4, InternAnimationName("ridefall"), 0, 500},
            {4, InternAnimationName("ridejumpland"), 0, 700},
            {4, InternAnimationName("ridejumprun"), 0, 700},
            {21, stand, 0, 0},
            {21, stand, 0, 0},
            {21, stand, 0, 0},
            {5, stand, 0, 0},
        }};
    }();
    return code >= 0 && code < kRideCodes ? &keys[size_t(code)] : nullptr;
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
    // Testing the unsigned index first keeps a huge value from becoming a negative code in the
    // cast.
    return index < uint32_t(kRideCodes) ? GetPlayerMoveKey(int32_t(index), riding) : nullptr;
}

int32_t GetAnimationIndex(HOBJECT object, const char* name)
{
    if (!object || !name || !g_pLTServer)
        return -1;
    return int32_t(g_pLTServer->GetAnimationIndex(object, name));
}

uint32_t GetAnimationLength(const char* name, HOBJECT object)
{
    const int32_t index = GetAnimationIndex(object, name);
    uint32_t length = 0;
    // The index is tested before the cast to a handle, and a failed query gives 0 like an unknown
    // name.
    if (index < 0 || !g_pLTModel || g_pLTModel->GetAnimationLength(object, HMODELANIM(index), &length) != LT_OK)
        return 0;
    return length;
}

bool MakeAnimationKey(AnimationKeyRecord& record, const char* name, bool looping, HOBJECT object)
{
    record = AnimationKeyRecord();
    if (!name || !*name || (!looping && !object))
        return false;
    record.nMode = looping ? 5 : 4;
    record.nFirstName = InternAnimationName(name);
    if (!looping)
        record.nValue = int32_t(GetAnimationLength(name, object));
    return true;
}
