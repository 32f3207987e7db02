// The engine's stores: strings, objects and the console.
#include "EngineStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

CEngineStrings::~CEngineStrings()
{
    for (LTStringHandle* text : m_Live)
        delete text;
}

HSTRING CEngineStrings::Create(const char* text)
{
    if (!text)
        return nullptr;
    auto* handle = new LTStringHandle{text};
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Live.insert(handle);
    return handle;
}

const char* CEngineStrings::GetData(HSTRING text) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Live.count(text) ? text->m_Text.c_str() : nullptr;
}

void CEngineStrings::Free(HSTRING text)
{
    std::lock_guard<std::mutex> guard(m_Lock);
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

CEngineObjects::~CEngineObjects()
{
    while (!m_Objects.empty())
        Remove(m_Objects.begin()->second.get());
}

HOBJECT CEngineObjects::Create(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto object = std::make_unique<LTObjectHandle>();
    object->m_Id = m_NextId++;
    object->m_Name = name ? name : "";
    LTObjectHandle* handle = object.get();
    m_Ids[handle] = handle->m_Id;
    m_Objects[handle->m_Id] = std::move(object);
    return handle;
}

bool CEngineObjects::Remove(HOBJECT object)
{
    std::unique_ptr<LTObjectHandle> removed;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        auto id = m_Ids.find(object);
        if (id == m_Ids.end())
            return false;
        auto entry = m_Objects.find(id->second);
        if (m_pCursor == object)
            m_pCursor = nullptr;
        removed = std::move(entry->second);
        m_Objects.erase(entry);
        m_Ids.erase(id);
    }
    // Each reference unlinks itself on notice; one that does not is taken
    // out here so the walk always ends.
    LTObjRefLink& anchor = removed->m_Links;
    while (anchor.m_pNext != &anchor) {
        LTObjRefLink* link = anchor.m_pNext;
        link->OnObjectRemoved();
        if (anchor.m_pNext == link)
            link->Unlink();
    }
    return true;
}

LTObjectHandle* CEngineObjects::Resolve(HOBJECT object) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Ids.count(object) ? object : nullptr;
}

uint32_t CEngineObjects::GetId(HOBJECT object) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto id = m_Ids.find(object);
    return id == m_Ids.end() ? 0 : id->second;
}

HOBJECT CEngineObjects::FindById(uint32_t id) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto entry = m_Objects.find(id);
    return entry == m_Objects.end() ? nullptr : entry->second.get();
}

uint32_t CEngineObjects::FindNamed(const char* name, HOBJECT* objects, uint32_t capacity) const
{
    if (!name)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    uint32_t found = 0;
    for (const auto& [id, object] : m_Objects) {
        if (object->m_Name != name)
            continue;
        if (objects && found < capacity)
            objects[found] = object.get();
        ++found;
    }
    return found;
}

std::vector<HOBJECT> CEngineObjects::GetAll() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    std::vector<HOBJECT> all;
    all.reserve(m_Objects.size());
    for (const auto& [id, object] : m_Objects)
        all.push_back(object.get());
    return all;
}

HOBJECT CEngineObjects::Next(HOBJECT previous, bool active) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto it = m_Objects.cbegin();
    if (previous && previous == m_pCursor) {
        it = std::next(m_CursorAt);
    } else if (previous) {
        auto id = m_Ids.find(previous);
        if (id == m_Ids.end())
            return nullptr;
        it = m_Objects.upper_bound(id->second);
    }
    for (; it != m_Objects.cend(); ++it)
        if (it->second->m_bActive == active) {
            m_pCursor = it->second.get();
            m_CursorAt = it;
            return m_pCursor;
        }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Console
// ---------------------------------------------------------------------------

std::string CEngineConsole::Key(const char* name)
{
    std::string key = name ? name : "";
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

HCONSOLEVAR CEngineConsole::Find(const char* name) const
{
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto entry = m_Variables.find(Key(name));
    return entry == m_Variables.end() ? nullptr : entry->second.get();
}

void CEngineConsole::Set(const char* name, const char* value)
{
    if (!name || !*name)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    auto& variable = m_Variables[Key(name)];
    if (!variable) {
        variable = std::make_unique<LTConsoleVarHandle>();
        variable->m_Name = name;
    }
    variable->m_Text = value ? value : "";
    variable->m_Value = float(std::strtod(variable->m_Text.c_str(), nullptr));
}

bool CEngineConsole::AddCommand(const char* name, LTCommandFn command)
{
    if (!name || !*name || !command)
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Commands.emplace(Key(name), command).second;
}

bool CEngineConsole::RemoveCommand(const char* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Commands.erase(Key(name)) > 0;
}

bool CEngineConsole::Run(const char* line)
{
    if (!line)
        return false;
    // Split at blanks; a double-quoted argument keeps its blanks.
    std::vector<std::string> words;
    for (const char* p = line; *p;) {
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

    LTCommandFn command = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        auto entry = m_Commands.find(Key(words[0].c_str()));
        if (entry != m_Commands.end())
            command = entry->second;
    }
    if (command) {
        std::vector<char*> argv;
        for (size_t i = 1; i < words.size(); ++i)
            argv.push_back(words[i].data());
        argv.push_back(nullptr);
        command(int(words.size() - 1), argv.data());
        return true;
    }
    if (words.size() < 2)
        return false;
    Set(words[0].c_str(), words[1].c_str());
    return true;
}

void CEngineConsole::Print(std::string line)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (m_bEcho) {
        std::fputs(line.c_str(), stdout);
        if (line.empty() || line.back() != '\n')
            std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    m_Lines.push_back(std::move(line));
}

std::vector<std::string> CEngineConsole::GetLines() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Lines;
}

void CEngineConsole::ClearLines()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Lines.clear();
}

void CEngineConsole::SetEcho(bool echo)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_bEcho = echo;
}
