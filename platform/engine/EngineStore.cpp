// The engine's stores: strings, objects and the console.
#include "EngineStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

CEngineStrings::~CEngineStrings()
{
    // Handles that nobody freed are still in m_Live and are deleted here.
    for (LTStringHandle* text : m_Live)
        delete text;
}

HSTRING CEngineStrings::Create(const char* text)
{
    if (!text)
        return nullptr;
    // Built before the lock is taken, so other threads do not wait for the allocation and copy.
    auto* handle = new LTStringHandle{text};
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Live.insert(handle);
    return handle;
}

const char* CEngineStrings::GetData(HSTRING text) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // The set is searched by address, so an unknown handle is never followed. The returned text
    // lasts only until its handle is freed.
    return m_Live.count(text) ? text->m_Text.c_str() : nullptr;
}

void CEngineStrings::Free(HSTRING text)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Only a handle found in the set is deleted, so null or a second Free does nothing.
    if (m_Live.erase(text))
        delete text;
}

int32_t CEngineStrings::GetLiveCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return int32_t(m_Live.size());
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

CEngineObjects::CReadLock::CReadLock(const CEngineObjects& store)
    : m_pLock(store.IsMainThread() ? nullptr : &store.m_Lock)
{
    // The main thread reads without the lock, because Create and Remove refuse to run on any other
    // thread and so cannot overlap its reads. Other threads must lock against them.
    if (m_pLock)
        m_pLock->lock();
}

CEngineObjects::CReadLock::~CReadLock()
{
    if (m_pLock)
        m_pLock->unlock();
}

size_t CEngineObjects::CHandleSet::SlotOf(const LTObjectHandle* handle) const
{
    // Handles are heap addresses: their low bits say little, so the whole
    // address is mixed before the slot is taken from the top bits.
    const uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(handle)) * 0x9E3779B97F4A7C15ull;
    // The mask works only for a power of two, which Grow keeps by starting at 64 and doubling.
    return size_t(mixed >> 32) & (m_Slots.size() - 1);
}

bool CEngineObjects::CHandleSet::Contains(const LTObjectHandle* handle) const
{
    // Null marks a free slot, so a search for it would wrongly succeed.
    if (!handle || m_Slots.empty())
        return false;
    const size_t mask = m_Slots.size() - 1;
    // Insert keeps at least half the slots free, so the probe is sure to meet a null and end.
    for (size_t slot = SlotOf(handle);; slot = (slot + 1) & mask) {
        if (m_Slots[slot] == handle)
            return true;
        if (!m_Slots[slot])
            return false;
    }
}

void CEngineObjects::CHandleSet::Insert(const LTObjectHandle* handle)
{
    // With 64 slots the 33rd handle grows the table, since 33 * 2 is more than 64. An empty table
    // grows here too, before the mask is taken from its size.
    if ((m_nCount + 1) * 2 > m_Slots.size())
        Grow();
    const size_t mask = m_Slots.size() - 1;
    size_t slot = SlotOf(handle);
    // Does not look for the handle itself: inserting one twice would leave a copy behind after
    // Erase.
    while (m_Slots[slot])
        slot = (slot + 1) & mask;
    m_Slots[slot] = handle;
    ++m_nCount;
}

void CEngineObjects::CHandleSet::Erase(const LTObjectHandle* handle)
{
    if (m_Slots.empty())
        return;
    const size_t mask = m_Slots.size() - 1;
    size_t hole = SlotOf(handle);
    while (m_Slots[hole] != handle) {
        // A free slot ends the run: the handle is not in the set and the count stays.
        if (!m_Slots[hole])
            return;
        hole = (hole + 1) & mask;
    }
    // Later handles of the same run move back into the hole when their own
    // slot does not lie between the hole and them, so that no search stops
    // short at a free slot.
    for (size_t next = (hole + 1) & mask; m_Slots[next]; next = (next + 1) & mask) {
        const size_t home = SlotOf(m_Slots[next]);
        // Distances are taken modulo the table size, so runs that wrap work too. With 64 slots,
        // hole 10 and next 12: home 11 gives 1 < 2 and the handle stays; home 10 gives 2 < 2,
        // false, and it moves. Across the end, hole 63, next 1 and home 0 give 1 < 2, so it stays.
        const bool homeAfterHole = ((next - home) & mask) < ((next - hole) & mask);
        if (homeAfterHole)
            continue;
        m_Slots[hole] = m_Slots[next];
        hole = next;
    }
    // Only the final hole is cleared; each earlier one was filled by the handle moved into it.
    m_Slots[hole] = nullptr;
    --m_nCount;
}

void CEngineObjects::CHandleSet::Grow()
{
    std::vector<const LTObjectHandle*> old(std::max<size_t>(64, m_Slots.size() * 2), nullptr);
    old.swap(m_Slots);
    // Insert counts the handles again. The doubled table is at most a quarter full, so it does not
    // call Grow in turn.
    m_nCount = 0;
    for (const LTObjectHandle* handle : old)
        if (handle)
            Insert(handle);
}

CEngineObjects::~CEngineObjects()
{
    // Destroy takes the object out of the list, so the front is a new one each time, and
    // references still linked get their notice.
    while (!m_Objects.empty())
        Destroy(m_Objects.front().get());
}

HOBJECT CEngineObjects::Create(const char* name)
{
    if (!IsMainThread())
        return nullptr;
    auto object = std::make_unique<LTObjectHandle>();
    // Ids rise and new objects go at the end, so m_Objects stays sorted by id, which the binary
    // search in IndexOf relies on.
    object->m_Id = m_NextId++;
    object->m_Name = name ? name : "";
    LTObjectHandle* handle = object.get();
    NoteFlagChange();
    NoteModelChange();
    ++m_nPlacements;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Live.Insert(handle);
    m_Objects.push_back(std::move(object));
    return handle;
}

bool CEngineObjects::Remove(HOBJECT object)
{
    // Contains must come first: the handle may only be followed once it is known to be live.
    if (!IsMainThread() || !m_Live.Contains(object))
        return false;
    // The object system lets go of its objects first.
    if (object->m_pSystemEntry)
        return false;
    Destroy(object);
    return true;
}

void CEngineObjects::PlaceObject(LTObjectHandle& object, const LTVector& position)
{
    // Setting the same position again leaves m_nPlacements alone. The count grows on creation, a
    // real move and destruction, so an unchanged value means no object was placed anew through
    // here.
    if (object.m_Position.x == position.x && object.m_Position.y == position.y && object.m_Position.z == position.z)
        return;
    object.m_Position = position;
    ++m_nPlacements;
}

void CEngineObjects::Destroy(HOBJECT object)
{
    ++m_nPlacements;
    ++m_nRemovals;
    // Declared outside the locked block, so the object outlives its entry in the list: the notices
    // below and the final delete run after this lock is released, with the handle already refused
    // by Resolve.
    std::unique_ptr<LTObjectHandle> removed;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        const size_t index = IndexOf(object->m_Id);
        // Next's cursor must follow the shift: at 5, with index 2 removed, it becomes 4. A cursor
        // on the removed object is dropped.
        if (m_pCursor == object)
            m_pCursor = nullptr;
        else if (m_pCursor && m_nCursorAt > index)
            --m_nCursorAt;
        removed = std::move(m_Objects[index]);
        m_Objects.erase(m_Objects.begin() + std::ptrdiff_t(index));
        m_Live.Erase(object);
    }
    // Each reference unlinks itself on notice; one that does not is taken
    // out here so the walk always ends.
    LTObjRefLink& anchor = removed->m_Links;
    // The links form a ring through the anchor, which points at itself when none are left. The
    // first link is read afresh each turn, as a notice may unlink others as well.
    while (anchor.m_pNext != &anchor) {
        LTObjRefLink* link = anchor.m_pNext;
        link->OnObjectRemoved();
        // Only the address is compared, as the link has normally taken itself out by now.
        if (anchor.m_pNext == link)
            link->Unlink();
    }
}

size_t CEngineObjects::IndexOf(uint32_t id) const
{
    // Gives the first object whose id is not below the wanted one, or the end. For an id that is
    // not present this is some other place, so callers must know the id is live or check the
    // result, as FindById does.
    const auto at = std::lower_bound(m_Objects.begin(), m_Objects.end(), id,
                                     [](const std::unique_ptr<LTObjectHandle>& object, uint32_t wanted) {
                                         return object->m_Id < wanted;
                                     });
    return size_t(at - m_Objects.begin());
}

LTObjectHandle* CEngineObjects::Resolve(HOBJECT object) const
{
    CReadLock guard(*this);
    // The lock ends with the return, so the pointer is good only until the object is removed.
    return m_Live.Contains(object) ? object : nullptr;
}

uint32_t CEngineObjects::GetId(HOBJECT object) const
{
    CReadLock guard(*this);
    // 0 stands for a handle that is not live.
    return m_Live.Contains(object) ? object->m_Id : 0;
}

HOBJECT CEngineObjects::FindById(uint32_t id) const
{
    CReadLock guard(*this);
    const size_t index = IndexOf(id);
    return index < m_Objects.size() && m_Objects[index]->m_Id == id ? m_Objects[index].get() : nullptr;
}

uint32_t CEngineObjects::FindNamed(const char* name, HOBJECT* objects, uint32_t capacity) const
{
    if (!name)
        return 0;
    CReadLock guard(*this);
    uint32_t found = 0;
    for (const std::unique_ptr<LTObjectHandle>& object : m_Objects) {
        if (object->m_Name != name)
            continue;
        // Counting goes on when the array is full: three matches with a capacity of 1 write one
        // handle and return 3.
        if (objects && found < capacity)
            objects[found] = object.get();
        ++found;
    }
    return found;
}

std::vector<HOBJECT> CEngineObjects::GetAll() const
{
    // The result is a copy, so the caller can create or remove objects while walking it, but must
    // resolve handles that may have died meanwhile.
    CReadLock guard(*this);
    std::vector<HOBJECT> all;
    all.reserve(m_Objects.size());
    for (const std::unique_ptr<LTObjectHandle>& object : m_Objects)
        all.push_back(object.get());
    return all;
}

size_t CEngineObjects::GetCount() const
{
    CReadLock guard(*this);
    return m_Objects.size();
}

HOBJECT CEngineObjects::Next(HOBJECT previous, bool active) const
{
    CReadLock guard(*this);
    // Only the main thread keeps the cursor; other threads search.
    const bool main = IsMainThread();
    size_t at = 0;
    // A walk that passes back the last result goes on from the stored index without any search. A
    // match also proves the object live, because Destroy clears the cursor with it.
    if (previous && main && previous == m_pCursor) {
        at = m_nCursorAt + 1;
    } else if (previous) {
        // A dead previous object ends the walk; it does not start over.
        if (!m_Live.Contains(previous))
            return nullptr;
        at = IndexOf(previous->m_Id) + 1;
    }
    for (; at < m_Objects.size(); ++at)
        if (m_Objects[at]->m_bActive == active) {
            if (main) {
                m_pCursor = m_Objects[at].get();
                m_nCursorAt = at;
            }
            return m_Objects[at].get();
        }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Console
// ---------------------------------------------------------------------------

namespace {

unsigned char LowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Only A to Z change, whatever the locale; bytes from 0x80 up pass as they are.
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// LowerAscii on each of eight bytes at once. No sum carries into the next
// byte: each adds to a byte's low seven bits only.
uint64_t LowerAscii8(uint64_t bytes)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    const uint64_t low7 = bytes & kLow7;
    // 'A' is 0x41 and gives 0x80, while '@' just before it gives 0x7F. In the next sum 'Z' gives
    // 0x7F and '[' gives 0x80.
    const uint64_t fromA = low7 + 0x3F3F3F3F3F3F3F3Full; // top bit: at least 'A'
    const uint64_t pastZ = low7 + 0x2525252525252525ull; // top bit: beyond 'Z'
    // Leaving out bytes with their own top bit set keeps non-ASCII bytes unchanged, as LowerAscii
    // does.
    const uint64_t upper = fromA & ~pastZ & ~bytes & kHigh;
    // The mark 0x80 moved down by two is 0x20, the distance from 'A' to 'a': 0x41 becomes 0x61.
    return bytes | (upper >> 2);
}

} // namespace

std::string CEngineConsole::Key(const char* name)
{
    std::string key = name ? name : "";
    for (char& c : key)
        c = char(LowerAscii(c));
    return key;
}

bool CEngineConsole::NoCaseLess::operator()(std::string_view a, std::string_view b) const
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = LowerAscii(a[i]), y = LowerAscii(b[i]);
        if (x != y)
            return x < y;
    }
    // With an equal start the shorter name comes first, so "fov" sorts before "FovY".
    return a.size() < b.size();
}

size_t CEngineConsole::NoCaseHash::operator()(std::string_view name) const
{
    // The lowered name eight bytes at a time, the last ones padded with
    // zeros, and its length; mixed so that the low bits, which pick the
    // slot, depend on every byte.
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // Starting from the length keeps a name apart from the same name with zero bytes at its end,
    // which the padding would make alike.
    uint64_t hash = name.size() * kMultiplier;
    size_t at = 0;
    // Eleven characters take one full block here and three padded bytes below. Names equal under
    // NoCaseEqual must hash alike, so LowerAscii8 has to agree with LowerAscii.
    for (; at + 8 <= name.size(); at += 8) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, name.data() + at, 8);
        hash = (hash ^ LowerAscii8(bytes)) * kMultiplier;
        hash ^= hash >> 29;
    }
    if (at < name.size()) {
        uint64_t bytes = 0;
        std::memcpy(&bytes, name.data() + at, name.size() - at);
        hash = (hash ^ LowerAscii8(bytes)) * kMultiplier;
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    hash ^= hash >> 32;
    return size_t(hash);
}

bool CEngineConsole::NoCaseEqual::operator()(std::string_view a, std::string_view b) const
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The slot count must be a power of two, as one less serves as the mask. make_unique
// value-initialises the array, so all slots start null, that is, free.
CEngineConsole::CVariableTable::CVariableTable(size_t slots)
    : m_nMask(slots - 1), m_Slots(std::make_unique<std::atomic<LTConsoleVarHandle*>[]>(slots))
{
}

LTConsoleVarHandle* CEngineConsole::FindIn(const CVariableTable& table, std::string_view name, size_t hash)
{
    // At most half the slots are used, so an empty one ends every probe.
    for (size_t slot = hash & table.m_nMask;; slot = (slot + 1) & table.m_nMask) {
        // Pairs with the release store in Insert: whoever sees the pointer also sees the name and
        // hash written before it.
        LTConsoleVarHandle* variable = table.m_Slots[slot].load(std::memory_order_acquire);
        if (!variable)
            return nullptr;
        // Comparing the hashes first spares most of the name comparisons.
        if (variable->m_nHash == hash && NoCaseEqual()(variable->m_Name, name))
            return variable;
    }
}

void CEngineConsole::Insert(CVariableTable& table, LTConsoleVarHandle* variable)
{
    size_t slot = variable->m_nHash & table.m_nMask;
    // Relaxed is enough because Set, which calls this, holds m_Lock and no other writer can change
    // the slots.
    while (table.m_Slots[slot].load(std::memory_order_relaxed))
        slot = (slot + 1) & table.m_nMask;
    table.m_Slots[slot].store(variable, std::memory_order_release);
}

HCONSOLEVAR CEngineConsole::Find(const char* name) const
{
    if (!name)
        return nullptr;
    // Readers take no lock. The acquire pairs with the store in Set, so a table is seen only once
    // filled.
    const CVariableTable* table = m_pTable.load(std::memory_order_acquire);
    if (!table)
        return nullptr;
    const std::string_view key(name);
    return FindIn(*table, key, NoCaseHash()(key));
}

void CEngineConsole::Set(const char* name, const char* value)
{
    if (!name || !*name)
        return;
    const std::string_view key(name);
    const size_t hash = NoCaseHash()(key);
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    CVariableTable* table = m_pTable.load(std::memory_order_relaxed);
    // A known variable is changed in place, so handles from Find stay valid. The name keeps the
    // case of its first Set.
    if (LTConsoleVarHandle* known = table ? FindIn(*table, key, hash) : nullptr) {
        known->m_Text = value ? value : "";
        // strtod reads the number at the start: "1.5x" gives 1.5, and text without one gives 0.
        known->m_Value = float(std::strtod(known->m_Text.c_str(), nullptr));
        return;
    }
    auto variable = std::make_unique<LTConsoleVarHandle>();
    variable->m_Name = name;
    variable->m_nHash = hash;
    variable->m_Text = value ? value : "";
    variable->m_Value = float(std::strtod(variable->m_Text.c_str(), nullptr));
    // With 256 slots the 129th variable makes a new table, as 129 * 2 is 258. Keeping half the
    // slots free is what lets FindIn end.
    if (!table || (m_Variables.size() + 1) * 2 > table->m_nMask + 1) {
        // A table twice the size, filled before readers are sent to it.
        const size_t slots = table ? (table->m_nMask + 1) * 2 : 256;
        // Older tables stay in m_Tables, since a reader without the lock may still be probing one.
        m_Tables.push_back(std::make_unique<CVariableTable>(slots));
        table = m_Tables.back().get();
        for (const auto& known : m_Variables)
            Insert(*table, known.get());
        m_pTable.store(table, std::memory_order_release);
    }
    // Owned by the list first, then entered in the table, where readers can find it.
    m_Variables.push_back(std::move(variable));
    Insert(*table, m_Variables.back().get());
    m_nVariableCount.store(uint32_t(m_Variables.size()), std::memory_order_release);
}

bool CEngineConsole::AddCommand(const char* name, LTCommandFn command)
{
    if (!name || !*name || !command)
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // emplace does not replace: a name already taken in any case keeps its first command and gives
    // false.
    return m_Commands.emplace(Key(name), command).second;
}

bool CEngineConsole::RemoveCommand(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // A null name becomes an empty key, which AddCommand never stores, so the answer is false.
    return m_Commands.erase(Key(name)) > 0;
}

bool CEngineConsole::Run(const char* line)
{
    if (!line)
        return false;
    // Split at blanks; a double-quoted argument keeps its blanks.
    std::vector<std::string> words;
    // The line say "a b" c gives three words: say, a b and c. A quote counts only at the start of
    // a word, and one left open runs to the end of the line.
    for (const char* p = line; *p;) {
        // The cast is needed because isspace is undefined for negative char values.
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            break;
        std::string word;
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p)
                word.push_back(*p);
            if (*p == '"')
                ++p;
        } else {
            for (; *p && !std::isspace(static_cast<unsigned char>(*p)); ++p)
                word.push_back(*p);
        }
        words.push_back(std::move(word));
    }
    if (words.empty())
        return false;

    // Copied out under the lock and called after it is released, so a long command does not hold
    // up other threads.
    LTCommandFn command = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        auto entry = m_Commands.find(std::string_view(words[0]));
        if (entry != m_Commands.end())
            command = entry->second;
    }
    if (command) {
        std::vector<char*> argv;
        // The command's own name is left out, and a null not counted in the number ends the array.
        // The pointers lead into words, so they last only for the call.
        for (size_t i = 1; i < words.size(); ++i)
            argv.push_back(words[i].data());
        argv.push_back(nullptr);
        command(int(words.size() - 1), argv.data());
        return true;
    }
    // Without a command the line sets a variable, which needs a name and a value; further words
    // are ignored, so "fov 90 100" sets 90.
    if (words.size() < 2)
        return false;
    Set(words[0].c_str(), words[1].c_str());
    return true;
}

void CEngineConsole::Print(std::string line)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Echo and storage share one lock, so the output has the order of m_Lines. The line break is
    // added to the output only; the stored line stays as given.
    if (m_bEcho) {
        std::fputs(line.c_str(), stdout);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    m_Lines.push_back(std::move(line));
}

std::vector<std::string> CEngineConsole::GetLines(size_t first) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // A caller can pass the number of lines it has already read to get just the new ones; a start
    // at or past the end gives an empty list.
    return first < m_Lines.size() ? std::vector<std::string>(m_Lines.begin() + ptrdiff_t(first), m_Lines.end())
                                  : std::vector<std::string>();
}

void CEngineConsole::ClearLines()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    // Positions start again at 0, so a count kept for GetLines must be reset too.
    m_Lines.clear();
}

void CEngineConsole::SetEcho(bool echo)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_bEcho = echo;
}
