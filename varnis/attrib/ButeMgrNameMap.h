// A map from names to values that ignores letter case, bucketed by the
// module's name hash. The map never owns the names: callers keep them alive
// (the parser's string pool, a record's own name field).
#pragma once

#include <cstdint>
#include <vector>

#include "FrameUtil.h"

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
        if (m_buckets.empty() || !name)
            return nullptr;
        const uint32_t hash = HashNameNoCase(name);
        for (Entry& e : m_buckets[hash & (m_buckets.size() - 1)])
            if (e.hash == hash && bute_detail::EqualNoCase(e.name, name))
                return &e.value;
        return nullptr;
    }
    const V* Find(const char* name) const { return const_cast<CButeNameMap*>(this)->Find(name); }

    // Enters name -> value unless the name is present; the stored value.
    V& Insert(const char* name, const V& value)
    {
        if (V* found = Find(name))
            return *found;
        if (m_count + 1 > m_buckets.size())
            Grow();
        const uint32_t hash = HashNameNoCase(name);
        auto& bucket = m_buckets[hash & (m_buckets.size() - 1)];
        bucket.push_back(Entry{name, hash, value});
        ++m_count;
        return bucket.back().value;
    }

    size_t Size() const { return m_count; }
    void Clear()
    {
        m_buckets.clear();
        m_count = 0;
    }

private:
    struct Entry {
        const char* name;
        uint32_t hash;
        V value;
    };

    void Grow()
    {
        std::vector<std::vector<Entry>> old;
        old.swap(m_buckets);
        m_buckets.resize(old.empty() ? 16 : old.size() * 2);
        for (auto& bucket : old)
            for (Entry& e : bucket)
                m_buckets[e.hash & (m_buckets.size() - 1)].push_back(e);
    }

    std::vector<std::vector<Entry>> m_buckets;
    size_t m_count = 0;
};
