/*
 * Loads an attribute file into the parser, either by path or through the engine's file stream, and
 * looks values up along a chain of parent sections. Parse picks the route by whether the server
 * pointer is set, and remembers the file name for Save. The hierarchical getters share one search,
 * which tries the section itself, then the section its "Parent" key names, and so on. Each search
 * also records whether the key was found, so a caller can tell a stored value from a default.
 */
#include "GameButeMgr.h"

#include <cstdlib>

#include "ButeMgrNameMap.h"
#include "ConsoleLog.h"
#include "DebugLog.h"
#include "iltserver.h"
#include "iltstream.h"

// While this is null, Parse goes to the disk itself instead of asking the engine for a stream.
ILTServer* g_pLTServerChecked = nullptr;

namespace BUTEMGR {

CGameButeMgr::~CGameButeMgr()
{
    m_buteMgr.Term();
}

// Writes to the name the last Parse stored, whether or not that Parse succeeded.
bool CGameButeMgr::Save()
{
    if (m_strAttributeFile.IsEmpty())
        return false;
    return m_buteMgr.Save(m_strAttributeFile.c_str());
}

bool CGameButeMgr::Parse(const char* fileName)
{
    if (!fileName)
        return false;
    if (!g_pLTServerChecked) {
        // Before the engine is up the file is read from the game folder.
        m_strAttributeFile.Format("Game\\%s", fileName);
        return m_buteMgr.ParseFile(m_strAttributeFile.c_str(), 0);
    }

    m_strAttributeFile = fileName;
    ILTStream* stream = nullptr;
    if (g_pLTServerChecked->OpenFile(fileName, &stream) != LT_OK || !stream) {
        DebugOutput(ButeFormat("ERROR CGameButeMgr couldn't open file %s!", fileName).c_str());
        return false;
    }
    uint32_t length = 0;
    if (stream->GetLen(&length) != LT_OK)
        length = 0;
    // A null result counts as failure only when length is not zero, so an empty file still reaches
    // the parser.
    void* data = AllocOrNull(length);
    if (!data && length) {
        stream->Release();
        DebugOutput("ERROR CGameButeMgr couldn't allocate data for stream.");
        return false;
    }
    // A stream that cannot give the length it announced is a file that
    // could not be read, not an empty one.
    if (length && stream->Read(data, length) != LT_OK) {
        stream->Release();
        std::free(data);
        DebugOutput(ButeFormat("ERROR CGameButeMgr couldn't open file %s!", fileName).c_str());
        return false;
    }
    CButeString messageName;
    messageName.Format("Game\\%s", fileName);
    // The data is freed right after parsing, so nothing kept from it may point into this buffer.
    const bool ok = m_buteMgr.ParseBuffer(data, length, 0, messageName.c_str());
    stream->Release();
    std::free(data);
    return ok;
}

} // namespace BUTEMGR

bool CHierarchicalButeMgr::Init(const char* fileName)
{
    if (!fileName)
        return false;
    return Parse(fileName);
}

// Example: with the key missing in [A] and A's Parent set to B, depth 1 misses, the section
// becomes B, and depth 2 returns B's value. The getter's own success flag decides, so a stored
// value equal to the default still counts as found.
template <class T, class Get>
T CHierarchicalButeMgr::Find(const char* tag, const char* key, T defaultValue, Get get)
{
    m_bFound = false;
    const char* section = tag;
    for (int depth = 1;; ++depth) {
        // A section without a Parent yields "", which ends the chain here on the next pass.
        if (!section || !key || !*section)
            return defaultValue;
        // Bounds a loop through several sections, such as A to B and back to A.
        if (depth > kMaxRecursion) {
            DebugOutput(ButeFormat("Max recursion level reached for [%s]:%s.  Circular reference in Parent?",
                                   section, key)
                            .c_str());
            return defaultValue;
        }
        const T value = get(section, key, defaultValue);
        // This must be asked before the Parent lookup below, which is a parser query of its own.
        if (m_buteMgr.Success()) {
            m_bFound = true;
            return value;
        }
        const char* parent = m_buteMgr.GetString(section, "Parent", "");
        // A section that names itself ends quietly, without the recursion message.
        if (bute_detail::EqualNoCase(parent, section))
            return defaultValue;
        section = parent;
    }
}

int32_t CHierarchicalButeMgr::GetInt(const char* tag, const char* key, int32_t defaultValue)
{
    return Find(tag, key, defaultValue,
                [this](const char* t, const char* k, int32_t d) { return m_buteMgr.GetInt(t, k, d); });
}

double CHierarchicalButeMgr::GetFloat(const char* tag, const char* key, double defaultValue)
{
    return Find(tag, key, defaultValue,
                [this](const char* t, const char* k, double d) { return m_buteMgr.GetDouble(t, k, d); });
}

// On a miss the caller's own default pointer comes back, so it must live as long as the result is
// used.
const char* CHierarchicalButeMgr::GetString(const char* tag, const char* key, const char* defaultValue)
{
    return Find(tag, key, defaultValue,
                [this](const char* t, const char* k, const char* d) { return m_buteMgr.GetString(t, k, d); });
}
