// The record containers of the data tables: one per table, holding the
// table's records in file order and, for the indexed tables, a hash index
// from the key field to the record. Records live in the table loader's
// arena and are never copied or freed by a container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

// Anything the table loader can fill with a stream element.
class ILocalData {
public:
    explicit ILocalData(uint16_t recordId)
        : m_nRecordId(recordId)
    {
    }
    virtual ~ILocalData() = default;
    // Receives the element (id, data, size in bytes) that holds the table.
    virtual void OnRecord(uint16_t id, const void* data, uint32_t size) = 0;

    uint16_t GetRecordId() const { return m_nRecordId; }

protected:
    uint16_t m_nRecordId;
};

// Reads a table file into a table (the table loader, inside the module).
void LoadLocalDataFile(const char* path, ILocalData* table);

namespace LocalDataDetail {

// The memory of an index's entries: taken from blocks that grow as the index
// does and are freed all at once with it, so that indexing a table of tens of
// thousands of records costs a few dozen allocations instead of one each.
class IndexArena {
public:
    IndexArena() = default;
    IndexArena(const IndexArena&) = delete;
    IndexArena& operator=(const IndexArena&) = delete;

    void* Take(size_t size, size_t align)
    {
        size_t skip = (align - reinterpret_cast<uintptr_t>(m_pNext) % align) % align;
        if (!m_pNext || skip + size > m_nLeft) {
            m_nNextBlock = m_nNextBlock < kLargestBlock ? m_nNextBlock * 2 : kLargestBlock;
            const size_t block = size + align > m_nNextBlock ? size + align : m_nNextBlock;
            m_Blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(block));
            m_pNext = m_Blocks.back().get();
            m_nLeft = block;
            skip = (align - reinterpret_cast<uintptr_t>(m_pNext) % align) % align;
        }
        std::byte* taken = m_pNext + skip;
        m_pNext = taken + size;
        m_nLeft -= skip + size;
        return taken;
    }

private:
    static constexpr size_t kLargestBlock = 1 << 20;
    std::vector<std::unique_ptr<std::byte[]>> m_Blocks;
    std::byte* m_pNext = nullptr;
    size_t m_nLeft = 0;
    size_t m_nNextBlock = 2048;
};

// Hands the index's entries out of its arena; anything else the map asks
// for (its bucket array, a list of pointers) comes from the heap as usual.
template <class V>
struct IndexAllocator {
    using value_type = V;

    IndexAllocator() : m_pArena(std::make_shared<IndexArena>()) {}
    template <class U>
    IndexAllocator(const IndexAllocator<U>& other) noexcept : m_pArena(other.m_pArena)
    {
    }

    V* allocate(size_t n)
    {
        if constexpr (std::is_pointer_v<V>)
            return std::allocator<V>().allocate(n);
        else
            return static_cast<V*>(m_pArena->Take(n * sizeof(V), alignof(V)));
    }
    void deallocate(V* p, size_t n) noexcept
    {
        if constexpr (std::is_pointer_v<V>)
            std::allocator<V>().deallocate(p, n);
        // Entries go back with the whole arena.
    }
    template <class U>
    bool operator==(const IndexAllocator<U>& other) const noexcept
    {
        return m_pArena == other.m_pArena;
    }

    std::shared_ptr<IndexArena> m_pArena;
};
template <class M>
struct MemberType {
    using type = uint32_t;
};
template <class C, class V>
struct MemberType<V C::*> {
    using type = V;
};
} // namespace LocalDataDetail

// Key: a pointer to the record's key field for the indexed tables, nullptr
// for the tables that are only scanned.
template <class T, auto Key = nullptr>
class LocalDataContainer : public ILocalData {
public:
    static constexpr bool kIndexed = !std::is_same_v<decltype(Key), std::nullptr_t>;
    using KeyType = typename LocalDataDetail::MemberType<decltype(Key)>::type;
    using List = std::vector<const T*>;
    using Index = std::unordered_map<KeyType, const T*, std::hash<KeyType>, std::equal_to<KeyType>,
                                     LocalDataDetail::IndexAllocator<std::pair<const KeyType, const T*>>>;

    explicit LocalDataContainer(uint16_t recordId)
        : ILocalData(recordId)
    {
    }
    LocalDataContainer(const LocalDataContainer&) = delete;
    LocalDataContainer& operator=(const LocalDataContainer&) = delete;

    void OnRecord(uint16_t id, const void* data, uint32_t size) override
    {
        if (id != m_nRecordId || !data)
            return;
        // A trailing partial record is ignored.
        uint32_t count = size / sizeof(T);
        m_list.reserve(m_list.size() + count);
        const T* records = static_cast<const T*>(data);
        for (uint32_t i = 0; i < count; ++i)
            m_list.push_back(records + i);
    }

    void Load(const char* path)
    {
        List().swap(m_list);
        LoadLocalDataFile(path, this);
    }

    // Load, then index the list; a key that occurs twice names the later
    // record, while the list keeps both.
    void LoadIndexed(const char* path)
    {
        Load(path);
        if constexpr (kIndexed) {
            m_index.reserve(m_list.size());
            for (const T* record : m_list)
                m_index[record->*Key] = record;
        }
    }

    const List& GetList() const { return m_list; }
    int32_t GetCount() const { return static_cast<int32_t>(m_list.size()); }
    const T* At(size_t position) const { return position < m_list.size() ? m_list[position] : nullptr; }

    const Index& GetIndex() const { return m_index; }
    const T* Find(KeyType key) const
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : it->second;
    }

private:
    List m_list;
    Index m_index;
};
