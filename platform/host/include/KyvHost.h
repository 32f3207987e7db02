// Loads a module into the headless engine the way the engine host does:
// dlopen (local), SetMasterDatabase with the engine's master database,
// ObjectDLLSetup when the module has it, then the module's published shell
// and instance handle are looked up by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CKyvEngine;
class IServerShell;
class IInstanceHandleServer;

// What a load bound, for the report and for tests.
struct CModuleBindReport {
    std::string m_Path;
    // Names the module published implementations under.
    std::vector<std::string> m_Published;
    // Names the module holds, with how many holders and whether the engine
    // had an implementation for them.
    struct Holder {
        std::string m_Name;
        int32_t m_Count = 0;
        bool m_bBound = false;
    };
    std::vector<Holder> m_Holders;
    bool m_bHasObjectDLLSetup = false;
    int32_t m_ClassCount = 0;
    bool m_bServerShell = false;
    bool m_bInstanceHandle = false;
    // The first name whose versions disagreed, or empty.
    std::string m_VersionError;
};

class CKyvHost {
public:
    explicit CKyvHost(CKyvEngine& engine);
    ~CKyvHost();
    CKyvHost(const CKyvHost&) = delete;
    CKyvHost& operator=(const CKyvHost&) = delete;

    // False (with the reason in 'error') when the module cannot be opened or
    // has no SetMasterDatabase.
    bool LoadModule(const char* path, std::string* error);
    // Terminates the server shell when it was started, then closes the module.
    void UnloadModule();
    bool IsLoaded() const { return m_hModule != nullptr; }

    // Starts the module's server shell when it published one; answers its
    // result, or LT_NOTFOUND.
    uint32_t StartServerShell();
    // Runs frames at a fixed step: on a manual clock the clock is moved by
    // the step, on the real one the host sleeps for it.
    void RunFrames(uint32_t count, uint32_t stepMs);

    const CModuleBindReport& GetReport() const { return m_Report; }
    IServerShell* GetServerShell() const;
    IInstanceHandleServer* GetInstanceHandle() const;
    void* GetModuleHandle() const { return m_hModule; }

private:
    CKyvEngine& m_Engine;
    void* m_hModule = nullptr;
    bool m_bShellStarted = false;
    CModuleBindReport m_Report;
};
