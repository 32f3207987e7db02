/*
 * Wraps the loader, the error output and the signal handlers for the host program. A module handle
 * passes from opening through symbol lookup to closing, with no record of it kept here. The one
 * piece of state is the report function, stored before the handlers that call it are installed.
 */
#include "KyvProcess.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

void* KyvOpenModule(const char* path, std::string* error)
{
    // RTLD_NOW resolves the module's references here, so a missing function fails the open and not
    // a later call.
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "cannot open the module";
    }
    return module;
}

void* KyvFindOwnSymbol(void* module, const char* name)
{
    void* symbol = dlsym(module, name);
    if (!symbol)
        return nullptr;
    Dl_info info{};
    link_map* map = nullptr;
    // The symbol is the module's own only if the loader names the same file for its address and
    // for the module.
    if (!dladdr(symbol, &info) || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !info.dli_fname ||
        !map->l_name || std::strcmp(info.dli_fname, map->l_name) != 0)
        return nullptr;
    return symbol;
}

void KyvCloseModule(void* module)
{
    if (module)
        dlclose(module);
}

void KyvWriteError(const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= size_t(n);
    }
}

namespace {

void (*g_Report)(const char* what) = nullptr;

void OnFatalSignal(int number)
{
    if (g_Report)
        g_Report(number == SIGABRT ? "abort" : "a fatal signal");
    // With the default action back, the raise ends the process instead of entering this handler
    // again.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace

void KyvOnFatalSignals(bool abortOnly, void (*report)(const char* what))
{
    g_Report = report;
    if (abortOnly) {
        std::signal(SIGABRT, OnFatalSignal);
        return;
    }
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(number, OnFatalSignal);
}
