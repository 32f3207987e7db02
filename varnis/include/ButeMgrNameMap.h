// A map from names to values that ignores letter case, bucketed by the
// module's name hash. The map never owns the names: callers keep them alive
// (the parser's string pool, a record's own name field).
#pragma once

#include <cstdint>
#include <vector>

#include "KyvText.h"

namespace bute_detail {

inline char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// _stricmp in the C locale: only ASCII letters fold.
inline bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char ca = UpperAscii(*a);
        if (ca != UpperAscii(*b))
            return false;
        if (!ca)
            return true;
    }
}

} // namespace bute_detail

template <class V>
class CButeNameMap {
public:
    // The value stored under 'name', or null.
    V* Find(const char* name)
    {
        if (m_count == 0 || !name)
            return nullptr;
        Slot& slot = SlotFor(name, HashNameNoCase(name));
        return slot.name ? &slot.value : nullptr;
    }
    const V* Find(const char* name) const { return const_cast<CButeNameMap*>(this)->Find(name); }

    // Enters name -> value unless the name is present; the stored value (valid
    // until the next insert).
    V& Insert(const char* name, const V& value)
    {
        const uint32_t hash = HashNameNoCase(name);
        if (m_count > 0) {
            Slot& slot = SlotFor(name, hash);
            if (slot.name)
                return slot.value;
        }
        // Kept at most three quarters full, so that a probe soon meets a gap.
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            Grow();
        Slot& slot = SlotFor(name, hash);
        slot = Slot{name, hash, value};
        ++m_count;
        return slot.value;
    }

    size_t Size() const { return m_count; }
    void Clear()
    {
        m_slots.clear();
        m_count = 0;
    }

private:
    // One flat table with linear probing: a map costs one allocation, made
    // again only when it doubles.
    struct Slot {
        const char* name = nullptr; // null: empty
        uint32_t hash = 0;
        V value{};
    };

    // The slot holding the name, or the empty slot where it would go. Names
    // that differ in their last letters hash to neighbouring numbers, so the
    // hash is spread over the table before it picks a slot.
    Slot& SlotFor(const char* name, uint32_t hash)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = (hash * 0x9E3779B1u) >> 16 & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.name || (slot.hash == hash && bute_detail::EqualNoCase(slot.name, name)))
                return slot;
        }
    }

    void Grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 16 : m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.name)
                SlotFor(slot.name, slot.hash) = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};
