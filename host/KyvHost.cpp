// Loading modules into the headless engine.
#include "KyvHost.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "KyvEngine.h"
#include "KyvProcess.h"
#include "ModuleBinding.h"
#include "iclientshell.h"
#include "iltclient.h"
#include "iltserver.h"
#include "iservershell.h"

namespace {

// Loads game modules into one engine, lets each bind its interfaces to the engine's master
// database, and works out what a module contributed by comparing the database before and after.
// LoadModule does all this and appends a report; outside that call m_Modules and m_Reports match
// entry for entry. The shell and handle look-ups read the shared database but give null while no
// module is loaded, and the start methods build on them. UnloadModules, which the destructor also
// runs, stops the shells before it closes the modules, last loaded first.
typedef void (*SetMasterDatabaseFn)(CInterfaceDatabase* database);
// The class list: count out, the server interface in, a value out.
typedef void** (*ObjectDLLSetupFn)(int32_t* count, ILTServer* server, int32_t* value);

// Each name's implementations, to tell a module's from those already there.
std::map<std::string, std::set<IBase*>> SnapshotImplementations(CInterfaceDatabase* database)
{
    std::map<std::string, std::set<IBase*>> snapshot;
    for (int32_t i = 0; i < database->GetEntryCount(); ++i) {
        CInterfaceNameMgr* entry = database->GetEntry(i);
        // Taking the reference creates the entry, so a name that has only holders gets an empty
        // set. LoadModule's comparison then treats it like a name that was not there.
        std::set<IBase*>& implementations = snapshot[entry->GetName()];
        for (int32_t j = 0; j < entry->m_Implementations.GetCount(); ++j)
            implementations.insert(static_cast<IBase*>(entry->m_Implementations.Get(j)));
    }
    return snapshot;
}

// Each name's number of holders, to tell the ones a module adds.
std::map<std::string, int32_t> SnapshotHolders(CInterfaceDatabase* database)
{
    std::map<std::string, int32_t> snapshot;
    for (int32_t i = 0; i < database->GetEntryCount(); ++i) {
        CInterfaceNameMgr* entry = database->GetEntry(i);
        snapshot[entry->GetName()] = entry->m_Holders.GetCount();
    }
    return snapshot;
}

bool Publishes(const CModuleBindReport& report, const char* name)
{
    return std::find(report.m_Published.begin(), report.m_Published.end(), name) != report.m_Published.end();
}

// The attribute has the compiler check the arguments against the format; 2 and 3 are the parameter
// positions, counted from 1.
void AppendLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendLine(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // A va_list is spent once vsnprintf has walked it, so the measuring pass takes a copy and
    // leaves args for the writing pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        const size_t at = text.size();
        // vsnprintf also writes a terminating null, so the text grows by one character more and is
        // cut back after. With 10 characters there and 5 to add, it grows to 16, is written from
        // index 10 and ends at 15.
        text.resize(at + size_t(length) + 1);
        std::vsnprintf(text.data() + at, size_t(length) + 1, format, args);
        text.resize(at + size_t(length));
    }
    va_end(args);
    text += '\n';
}

} // namespace

std::string DescribeBindReports(const std::vector<CModuleBindReport>& reports)
{
    // Worked out over all reports first, so that "missing" is printed at most once, under the last
    // module, and only when no module has the object.
    const bool anyInstanceHandle =
        std::any_of(reports.begin(), reports.end(), [](const CModuleBindReport& r) { return r.m_bInstanceHandle; });
    const bool anyServerShell =
        std::any_of(reports.begin(), reports.end(), [](const CModuleBindReport& r) { return r.m_bServerShell; });
    std::string text;
    for (size_t i = 0; i < reports.size(); ++i) {
        const CModuleBindReport& report = reports[i];
        const bool last = i + 1 == reports.size();
        AppendLine(text, "kyvhost: loaded %s", report.m_Path.c_str());
        for (const std::string& name : report.m_Published)
            AppendLine(text, "  published %s", name.c_str());
        for (const CModuleBindReport::Holder& holder : report.m_Holders)
            AppendLine(text, "  holds %s (%d holder%s, %s)", holder.m_Name.c_str(), holder.m_Count,
                       holder.m_Count == 1 ? "" : "s", holder.m_bBound ? "bound" : "not offered by the engine");
        if (report.m_bHasObjectDLLSetup)
            AppendLine(text, "  ObjectDLLSetup: %d classes", report.m_ClassCount);
        if (!report.m_VersionError.empty())
            AppendLine(text, "  version mismatch: %s", report.m_VersionError.c_str());
        // If the first of two modules has the handle, it prints "found" and the second prints
        // nothing; if neither has it, only the second prints "missing".
        if (report.m_bInstanceHandle || (last && !anyInstanceHandle))
            AppendLine(text, "  IInstanceHandleServer.Default: %s", report.m_bInstanceHandle ? "found" : "missing");
        if (report.m_bServerShell || (last && !anyServerShell))
            AppendLine(text, "  IServerShell.Default: %s", report.m_bServerShell ? "found" : "missing");
        if (report.m_bClientInstanceHandle)
            AppendLine(text, "  IInstanceHandleClient.Default: found");
        if (report.m_bClientShell)
            AppendLine(text, "  IClientShell.Default: found");
    }
    return text;
}

// The destructor's unload still calls the engine, so the engine must outlive a host with modules
// loaded.
CKyvHost::CKyvHost(CKyvEngine& engine) : m_Engine(engine) {}

CKyvHost::~CKyvHost()
{
    UnloadModules();
}

// Every failure comes before the bind: the module, if opened, is closed again and the database is
// untouched. Once setMaster has run, the load succeeds. The error pointer may be null.
bool CKyvHost::LoadModule(const char* path, std::string* error)
{
    if (!path || !*path) {
        if (error)
            *error = "no module given";
        return false;
    }
    void* module = KyvOpenModule(path, error);
    if (!module)
        return false;
    if (std::find(m_Modules.begin(), m_Modules.end(), module) != m_Modules.end()) {
        // The same library again: it has bound already.
        if (error)
            *error = "the module is loaded already";
        KyvCloseModule(module);
        return false;
    }
    auto setMaster = reinterpret_cast<SetMasterDatabaseFn>(KyvFindOwnSymbol(module, "SetMasterDatabase"));
    if (!setMaster) {
        if (error)
            *error = "the module has no SetMasterDatabase";
        KyvCloseModule(module);
        return false;
    }

    CModuleBindReport report;
    report.m_Path = path;

    CInterfaceDatabase* master = m_Engine.GetMasterDatabase();
    // Both snapshots must be taken before setMaster, because the module binds during that call and
    // its additions could no longer be told apart.
    const auto implementationsBefore = SnapshotImplementations(master);
    const auto holdersBefore = SnapshotHolders(master);
    // An error left by an earlier module must not be reported against this one.
    const bool hadVersionError = master->HasVersionError();
    setMaster(master);

    if (auto setup = reinterpret_cast<ObjectDLLSetupFn>(KyvFindOwnSymbol(module, "ObjectDLLSetup"))) {
        int32_t count = 0;
        int32_t value = 0;
        void** classes = setup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(reinterpret_cast<ClassDef**>(classes), count);
        report.m_bHasObjectDLLSetup = true;
        report.m_ClassCount = count;
    }

    // Compares implementation pointers, not just names: a module that adds a second implementation
    // to a known name has published it too. The break lists each name once, however many
    // implementations are new.
    for (const auto& [name, implementations] : SnapshotImplementations(master)) {
        auto old = implementationsBefore.find(name);
        for (IBase* implementation : implementations)
            if (old == implementationsBefore.end() || !old->second.count(implementation)) {
                report.m_Published.push_back(name);
                break;
            }
    }
    for (int32_t i = 0; i < master->GetEntryCount(); ++i) {
        CInterfaceNameMgr* entry = master->GetEntry(i);
        auto old = holdersBefore.find(entry->GetName());
        // A name with 2 holders before and 5 now gives 3 added; a name that was not there counts
        // from 0.
        const int32_t added = entry->m_Holders.GetCount() - (old == holdersBefore.end() ? 0 : old->second);
        if (added > 0)
            report.m_Holders.push_back({entry->GetName(), added, entry->GetCurrent() != nullptr});
    }
    if (!hadVersionError && master->HasVersionError() && master->GetVersionErrorName())
        report.m_VersionError = master->GetVersionErrorName();

    // Must come before the look-ups below: they return null while m_Modules is empty, so the first
    // module would never be handed its handle.
    m_Modules.push_back(module);
    // Only the module that published the instance-handle object is handed
    // its handle through it.
    if (Publishes(report, "IInstanceHandleServer.Default"))
        if (IInstanceHandleServer* handle = GetInstanceHandle()) {
            handle->SetInstanceHandle(module);
            report.m_bInstanceHandle = true;
        }
    report.m_bServerShell = Publishes(report, "IServerShell.Default") && GetServerShell() != nullptr;
    if (Publishes(report, "IInstanceHandleClient.Default"))
        if (IInstanceHandleClient* handle = GetClientInstanceHandle()) {
            handle->SetInstanceHandle(module);
            report.m_bClientInstanceHandle = true;
        }
    report.m_bClientShell = Publishes(report, "IClientShell.Default") && GetClientShell() != nullptr;
    m_Reports.push_back(std::move(report));
    return true;
}

IServerShell* CKyvHost::GetServerShell() const
{
    if (m_Modules.empty())
        return nullptr;
    // The cast rests on the interface name alone, so the name and the type must be changed
    // together.
    return static_cast<IServerShell*>(m_Engine.GetMasterDatabase()->FindCurrent("IServerShell.Default"));
}

IInstanceHandleServer* CKyvHost::GetInstanceHandle() const
{
    if (m_Modules.empty())
        return nullptr;
    return static_cast<IInstanceHandleServer*>(
        m_Engine.GetMasterDatabase()->FindCurrent("IInstanceHandleServer.Default"));
}

IClientShell* CKyvHost::GetClientShell() const
{
    if (m_Modules.empty())
        return nullptr;
    return static_cast<IClientShell*>(m_Engine.GetMasterDatabase()->FindCurrent("IClientShell.Default"));
}

IInstanceHandleClient* CKyvHost::GetClientInstanceHandle() const
{
    if (m_Modules.empty())
        return nullptr;
    return static_cast<IInstanceHandleClient*>(
        m_Engine.GetMasterDatabase()->FindCurrent("IInstanceHandleClient.Default"));
}

uint32_t CKyvHost::StartClientShell()
{
    if (!GetClientShell())
        return LT_NOTFOUND;
    // The engine's window comes first: the client hooks its procedure.
    m_Engine.CreateMainWindow();
    // The login road rasterises its pictures at 1024 by 768 as well, so the two sizes belong
    // together.
    RMode mode;
    mode.m_Width = 1024;
    mode.m_Height = 768;
    mode.m_BitDepth = 32;
    return m_Engine.StartClientShell(&mode);
}

uint32_t CKyvHost::StartServerShell()
{
    IServerShell* shell = GetServerShell();
    if (!shell)
        return LT_NOTFOUND;
    // Set before the call and whatever it returns, so OnServerTerm follows at unload even when
    // initialisation reports an error.
    m_bShellStarted = true;
    return shell->OnServerInitialized();
}

void CKyvHost::RunFrames(uint32_t count, uint32_t stepMs)
{
    for (uint32_t i = 0; i < count; ++i)
        m_Engine.StepFrame(stepMs);
}

void CKyvHost::UnloadModules()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit unload.
    if (m_Modules.empty())
        return;
    // The engine stops the game before it frees the modules: the client side
    // first, which still reads the server side's state.
    m_Engine.EndClientShell();
    if (m_bShellStarted) {
        // The look-up works only while m_Modules still has entries, and OnServerTerm runs the
        // module's own code, so this has to precede the closing loop.
        if (IServerShell* shell = GetServerShell())
            shell->OnServerTerm();
        // Cleared so that modules loaded later are not sent OnServerTerm for a shell that was
        // never started.
        m_bShellStarted = false;
    }
    while (!m_Modules.empty()) {
        // A module's objects and classes live in its code: they go first.
        if (m_Reports.back().m_bHasObjectDLLSetup)
            m_Engine.ReleaseObjectClasses();
        KyvCloseModule(m_Modules.back());
        m_Modules.pop_back();
        m_Reports.pop_back();
    }
}
