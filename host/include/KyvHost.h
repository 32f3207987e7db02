// Loads modules into the headless engine the way the engine host does: each
// in turn dlopen (local), SetMasterDatabase with the engine's master
// database, ObjectDLLSetup when the module has it; the published shell and
// instance handle are then looked up by name. The modules are closed in the
// reverse order, so a module that links another one is loaded after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CKyvEngine;
class IClientShell;
class IServerShell;
class IInstanceHandleClient;
class IInstanceHandleServer;

// What one module's load bound, for the report and for tests.
struct CModuleBindReport {
    std::string m_Path;
    // Names the module published implementations under.
    std::vector<std::string> m_Published;
    // Names the module added holders under, with how many it added and
    // whether the engine had an implementation for them.
    struct Holder {
        std::string m_Name;
        int32_t m_Count = 0;
        bool m_bBound = false;
    };
    std::vector<Holder> m_Holders;
    bool m_bHasObjectDLLSetup = false;
    int32_t m_ClassCount = 0;
    // The module published "IServerShell.Default".
    bool m_bServerShell = false;
    // The module published "IInstanceHandleServer.Default" and was handed
    // its module handle through it.
    bool m_bInstanceHandle = false;
    // The module published "IClientShell.Default", and
    // "IInstanceHandleClient.Default" through which it was handed its handle.
    bool m_bClientShell = false;
    bool m_bClientInstanceHandle = false;
    // The first name whose versions disagreed while this module bound, or
    // empty.
    std::string m_VersionError;
};

// The host's account of the loads, one report after the other: each
// module's path, what it published and holds, its classes, and the server
// names "found" under the module that published them ("missing" after the
// last report when none did); the client names "found" under the module that
// published them.
std::string DescribeBindReports(const std::vector<CModuleBindReport>& reports);

class CKyvHost {
public:
    explicit CKyvHost(CKyvEngine& engine);
    ~CKyvHost();
    CKyvHost(const CKyvHost&) = delete;
    CKyvHost& operator=(const CKyvHost&) = delete;

    // Loads one more module after those already loaded. False (with the
    // reason in 'error') when the module cannot be opened, has no
    // SetMasterDatabase or is loaded already.
    bool LoadModule(const char* path, std::string* error);
    // Ends the client shell and terminates the server shell when they were
    // started, then closes the modules, the last loaded first.
    void UnloadModules();
    bool IsLoaded() const { return !m_Modules.empty(); }

    // Starts the server shell when a module published one; answers its
    // result, or LT_NOTFOUND.
    uint32_t StartServerShell();
    // Starts the client shell when a module published one, with a render
    // mode of 1024 x 768 x 32, after making the engine's main window;
    // answers its result, or LT_NOTFOUND.
    uint32_t StartClientShell();
    // Runs frames at a fixed step (CKyvEngine::StepFrame): on a manual clock
    // the clock is moved by the step, on the real one the host sleeps for
    // it. The modal loops the client runs meanwhile keep the same pace.
    void RunFrames(uint32_t count, uint32_t stepMs);

    // One report per loaded module, in load order.
    const std::vector<CModuleBindReport>& GetReports() const { return m_Reports; }
    IServerShell* GetServerShell() const;
    IInstanceHandleServer* GetInstanceHandle() const;
    IClientShell* GetClientShell() const;
    IInstanceHandleClient* GetClientInstanceHandle() const;
    // The handle of the index-th loaded module, or null.
    void* GetModuleHandle(size_t index) const { return index < m_Modules.size() ? m_Modules[index] : nullptr; }

private:
    CKyvEngine& m_Engine;
    std::vector<void*> m_Modules;
    std::vector<CModuleBindReport> m_Reports;
    bool m_bShellStarted = false;
};
