// Loading a module into the headless engine.
#include "KyvHost.h"

#include <dlfcn.h>

#include <map>
#include <set>

#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "iltserver.h"
#include "iservershell.h"
#include "kyvwin.h"

namespace {

// Loads one module at a time into the engine and takes it out again. LoadModule opens the library,
// lets it bind to the master database and registers its object classes, then fills the report by
// comparing the database before and after. The shell and the instance handle are looked up in that
// database by name on each request, not cached. StartServerShell and RunFrames come after a load,
// and UnloadModule undoes the steps in an order that keeps the module's code mapped while it is
// still needed.
typedef void (*SetMasterDatabaseFn)(CInterfaceDatabase* database);
// The class list: count out, the server interface in, a value out.
typedef void** (*ObjectDLLSetupFn)(int32_t* count, ILTServer* server, int32_t* value);

// Each name's implementations, to tell the module's from the engine's.
std::map<std::string, std::set<IBase*>> SnapshotImplementations(CInterfaceDatabase* database)
{
    std::map<std::string, std::set<IBase*>> snapshot;
    for (int32_t i = 0; i < database->GetEntryCount(); ++i) {
        CInterfaceNameMgr* entry = database->GetEntry(i);
        // Entries that share a name are merged into one set, as the reference finds the set
        // already made for that name.
        std::set<IBase*>& implementations = snapshot[entry->GetName()];
        for (int32_t j = 0; j < entry->m_Implementations.GetCount(); ++j)
            implementations.insert(static_cast<IBase*>(entry->m_Implementations.Get(j)));
    }
    return snapshot;
}

} // namespace

CKyvHost::CKyvHost(CKyvEngine& engine) : m_Engine(engine) {}

CKyvHost::~CKyvHost()
{
    // Uses m_Engine, so the engine must outlive the host. After an explicit unload this does
    // nothing.
    UnloadModule();
}

bool CKyvHost::LoadModule(const char* path, std::string* error)
{
    if (m_hModule) {
        if (error)
            *error = "a module is already loaded";
        return false;
    }
    if (!path || !*path) {
        if (error)
            *error = "no module given";
        return false;
    }
    // RTLD_NOW resolves the module's undefined functions at once, so a missing one fails here with
    // a reason and not in the middle of a frame. RTLD_LOCAL keeps its symbols from resolving
    // references in libraries loaded later.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        if (error) {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* reason = dlerror();
            *error = reason ? reason : "cannot open the module";
        }
        return false;
    }
    auto setMaster = reinterpret_cast<SetMasterDatabaseFn>(dlsym(module, "SetMasterDatabase"));
    if (!setMaster) {
        if (error)
            *error = "the module has no SetMasterDatabase";
        dlclose(module);
        return false;
    }

    // Set before the lookups further down, because GetServerShell and GetInstanceHandle answer
    // null while no module is held.
    m_hModule = module;
    m_Report = CModuleBindReport();
    m_Report.m_Path = path;

    CInterfaceDatabase* master = m_Engine.GetMasterDatabase();
    // Must be taken before SetMasterDatabase runs, or the module's own implementations would count
    // as already there.
    const auto before = SnapshotImplementations(master);
    setMaster(master);

    if (auto setup = reinterpret_cast<ObjectDLLSetupFn>(dlsym(module, "ObjectDLLSetup"))) {
        int32_t count = 0;
        int32_t value = 0;
        void** classes = setup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(reinterpret_cast<ClassDef**>(classes), count);
        m_Report.m_bHasObjectDLLSetup = true;
        m_Report.m_ClassCount = count;
    }

    const auto after = SnapshotImplementations(master);
    for (const auto& [name, implementations] : after) {
        auto old = before.find(name);
        for (IBase* implementation : implementations)
            if (old == before.end() || !old->second.count(implementation)) {
                // A name is listed once, at its first new implementation. If a name had
                // implementation A before and has A and B after, B puts it in the list; a name
                // with only A is left out.
                m_Report.m_Published.push_back(name);
                break;
            }
    }
    for (int32_t i = 0; i < master->GetEntryCount(); ++i) {
        CInterfaceNameMgr* entry = master->GetEntry(i);
        if (entry->m_Holders.GetCount() == 0)
            continue;
        // Read after the setup calls, so the last field tells whether the name has a current
        // implementation at that point. Names without holders are skipped.
        m_Report.m_Holders.push_back({entry->GetName(), entry->m_Holders.GetCount(), entry->GetCurrent() != nullptr});
    }
    if (master->HasVersionError() && master->GetVersionErrorName())
        m_Report.m_VersionError = master->GetVersionErrorName();

    if (IInstanceHandleServer* handle = GetInstanceHandle()) {
        handle->SetInstanceHandle(module);
        m_Report.m_bInstanceHandle = true;
    }
    m_Report.m_bServerShell = GetServerShell() != nullptr;
    return true;
}

IServerShell* CKyvHost::GetServerShell() const
{
    if (!m_hModule)
        return nullptr;
    return static_cast<IServerShell*>(m_Engine.GetMasterDatabase()->FindCurrent("IServerShell.Default"));
}

IInstanceHandleServer* CKyvHost::GetInstanceHandle() const
{
    if (!m_hModule)
        return nullptr;
    return static_cast<IInstanceHandleServer*>(
        m_Engine.GetMasterDatabase()->FindCurrent("IInstanceHandleServer.Default"));
}

uint32_t CKyvHost::StartServerShell()
{
    IServerShell* shell = GetServerShell();
    if (!shell)
        return LT_NOTFOUND;
    // Set before the call and whatever it returns, so UnloadModule calls OnServerTerm even after a
    // start that reported an error.
    m_bShellStarted = true;
    return shell->OnServerInitialized();
}

void CKyvHost::RunFrames(uint32_t count, uint32_t stepMs)
{
    for (uint32_t i = 0; i < count; ++i) {
        // Time moves before the frame, so the first frame already sees one step: 30 frames of 33
        // ms move a manual clock by 990 ms.
        if (KyvClockIsManual())
            KyvClockAdvance(stepMs);
        else
            Sleep(stepMs);
        m_Engine.RunFrame();
    }
}

void CKyvHost::UnloadModule()
{
    if (!m_hModule)
        return;
    if (m_bShellStarted) {
        // The shell is looked up through m_hModule and its code is in the module, so it is told to
        // end before the classes are released and the library closed.
        if (IServerShell* shell = GetServerShell())
            shell->OnServerTerm();
        m_bShellStarted = false;
    }
    // The module's objects and classes live in its code: they go first.
    m_Engine.ReleaseObjectClasses();
    dlclose(m_hModule);
    m_hModule = nullptr;
}
