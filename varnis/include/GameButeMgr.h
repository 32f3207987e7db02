// The base of every attribute manager of the module: one parser, the file it
// came from, and where that file is looked for. CHierarchicalButeMgr adds
// sections that inherit the keys of a "Parent" section.
#pragma once

#include <cstdint>

#include "ButeMgr.h"
#include "CButeString.h"

class ILTServer;

// The engine's server interface once the server shell's start-up check has
// passed; null before. Attribute files are read through the engine's file
// system from then on, and straight from the game folder before.
extern ILTServer* g_pLTServerChecked;

namespace BUTEMGR {

class CGameButeMgr {
public:
    CGameButeMgr() = default;
    virtual ~CGameButeMgr();
    CGameButeMgr(const CGameButeMgr&) = delete;
    CGameButeMgr& operator=(const CGameButeMgr&) = delete;

    // Writes the parsed data back over the file it came from.
    virtual bool Save();

    bool Parse(const char* fileName);
    void Term() { m_buteMgr.Term(); }

    ButeMgr& GetButeMgr() { return m_buteMgr; }
    const char* GetAttributeFile() const { return m_strAttributeFile.c_str(); }

protected:
    ButeMgr m_buteMgr;
    CButeString m_strAttributeFile;
};

} // namespace BUTEMGR

class CHierarchicalButeMgr : public BUTEMGR::CGameButeMgr {
public:
    // Sections consulted by one lookup at most, so that a "Parent" cycle
    // ends.
    static constexpr int kMaxRecursion = 100;

    virtual bool Init(const char* fileName);

    // The key from the section or, when it lacks it, from its "Parent"
    // chain; the default when no section of the chain has it.
    int32_t GetInt(const char* tag, const char* key, int32_t defaultValue);
    double GetFloat(const char* tag, const char* key, double defaultValue);
    const char* GetString(const char* tag, const char* key, const char* defaultValue);

    // Whether a section of the chain held the key of the last lookup.
    bool WasFound() const { return m_bFound; }

protected:
    bool m_bFound = false;

private:
    template <class T, class Get>
    T Find(const char* tag, const char* key, T defaultValue, Get get);
};
