// The keyboard state the modules ask for, the quit request of the message
// loop and the input method manager's contexts. Nothing here reaches a real
// keyboard or window: tests and the host set the state.
#include "kyvwin.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

// One flag for each virtual key from 0 to 255, atomic so that any thread may read while another
// sets.
std::atomic<bool> g_keys[256];

std::mutex g_quitLock;
KyvQuitRecord g_quit;

std::mutex g_immLock;
// Each context in windows is also in contexts: association stores just known ones, and destruction
// removes both.
struct ImmState {
    std::set<HIMC> contexts;
    std::map<HWND, HIMC> windows;
    // Shifted left by 4 to form a context, giving 0x10, 0x20 and so on. Starting at 1 keeps the
    // first from being null.
    uintptr_t next = 1;
};
// Callers hold g_immLock. The state is never deleted, so it stays usable while static objects are
// destroyed at exit.
ImmState& Imm()
{
    static auto* state = new ImmState;
    return *state;
}

} // namespace

extern "C" SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // The top bit means the key is down now; the low bit is never set.
    return g_keys[virtualKey].load() ? SHORT(0x8000) : SHORT(0);
}

void KyvSetAsyncKeyState(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey <= 255)
        g_keys[virtualKey].store(down);
}

void KyvResetAsyncKeyStates()
{
    for (auto& key : g_keys)
        key.store(false);
}

extern "C" void PostQuitMessage(int exitCode)
{
    std::lock_guard<std::mutex> guard(g_quitLock);
    // Counts the requests since the last reset, while the exit code is that of the latest.
    ++g_quit.count;
    g_quit.exitCode = exitCode;
}

KyvQuitRecord KyvGetQuitRecord()
{
    std::lock_guard<std::mutex> guard(g_quitLock);
    return g_quit;
}

void KyvResetQuitRecord()
{
    std::lock_guard<std::mutex> guard(g_quitLock);
    g_quit = {};
}

extern "C" HIMC ImmCreateContext(void)
{
    std::lock_guard<std::mutex> guard(g_immLock);
    // Contexts are numbered, never addresses, and never reused.
    HIMC context = reinterpret_cast<HIMC>(Imm().next++ << 4);
    Imm().contexts.insert(context);
    return context;
}

extern "C" BOOL ImmDestroyContext(HIMC context)
{
    std::lock_guard<std::mutex> guard(g_immLock);
    if (!Imm().contexts.erase(context))
        return FALSE;
    // Windows using the context lose it, so none is left with a destroyed one. erase returns the
    // next entry, which keeps the loop valid.
    for (auto it = Imm().windows.begin(); it != Imm().windows.end();)
        it = it->second == context ? Imm().windows.erase(it) : std::next(it);
    return TRUE;
}

extern "C" HIMC ImmAssociateContext(HWND window, HIMC context)
{
    std::lock_guard<std::mutex> guard(g_immLock);
    HIMC previous = nullptr;
    auto it = Imm().windows.find(window);
    if (it != Imm().windows.end())
        previous = it->second;
    // A null or unknown context removes the window's association; the previous one is returned
    // either way.
    if (context && Imm().contexts.count(context))
        Imm().windows[window] = context;
    else
        Imm().windows.erase(window);
    return previous;
}

HIMC KyvImmGetAssociated(HWND window)
{
    std::lock_guard<std::mutex> guard(g_immLock);
    auto it = Imm().windows.find(window);
    return it == Imm().windows.end() ? nullptr : it->second;
}
