// The engine's main window: the host makes it before the client shell starts
// and publishes it as the engine object "HWND", so that the client can hook
// its procedure. What reaches the engine's own procedure (the client passes
// on what it does not handle) is turned into the client shell's key calls
// and the engine's input commands, as the engine's key configuration binds
// them: a key that goes down calls OnKeyDown and then, for each command
// bound to it, turns the command on and reports it through OnCommand; a key
// that goes up turns them off and calls OnKeyUp.
#include "EngineCore.h"
#include "iclientshell.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_windowLock;
std::map<HWND, CKyvEngine::Impl*> g_windows;

// The engine's default configuration: the keys its input commands are bound
// to (the commands the client's key table knows).
const std::pair<uint32_t, uint32_t> kDefaultKeyCommands[] = {
    {VK_UP, 1},      {VK_DOWN, 2},     {VK_LEFT, 3},      {VK_RIGHT, 4},  {'W', 5},   {'S', 6},   {'A', 7},
    {'D', 8},        {VK_SPACE, 9},    {VK_F1, 11},       {VK_F1 + 1, 12}, {VK_F1 + 2, 13}, {VK_F1 + 3, 14},
    {VK_F1 + 4, 15}, {VK_F1 + 5, 16},  {VK_F1 + 6, 17},   {VK_F1 + 7, 18}, {VK_F1 + 8, 19}, {VK_F10, 20},
    {VK_F1 + 10, 21}, {VK_F12, 22},    {'1', 31},         {'2', 32},      {'3', 33},  {'4', 34},  {'5', 35},
    {'6', 36},       {'7', 37},        {'8', 38},         {'9', 39},      {'0', 40},  {VK_OEM_MINUS, 41},
    {VK_OEM_PLUS, 42}, {VK_RETURN, 43}, {VK_ESCAPE, 44},  {VK_CONTROL, 45}, {'B', 110}, {'C', 111}, {'K', 112},
    {'L', 113},      {'M', 114},       {'O', 115},        {'Q', 116},     {'T', 117}, {'Y', 118}, {'F', 120},
    {'G', 121},      {'H', 122},       {'R', 123},        {VK_TAB, 124},  {'X', 125}, {VK_OEM_3, 126}, {'Z', 127},
    {'V', 128},      {'N', 129},
};

LRESULT EngineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CKyvEngine::Impl* engine = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_windowLock);
        auto it = g_windows.find(window);
        if (it != g_windows.end())
            engine = it->second;
    }
    if (!engine)
        return 0;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (!down && !up)
        return 0;
    IClientShell* shell = engine->m_bClientShellRunning ? engine->FindClientShell() : nullptr;
    const uint32_t key = uint32_t(wParam);
    std::vector<uint32_t> commands;
    for (const auto& [bound, command] : engine->m_KeyCommands)
        if (bound == key)
            commands.push_back(command);
    if (down) {
        if (shell)
            shell->OnKeyDown(key, uint32_t(lParam) & 0x7FFF);
        for (uint32_t command : commands) {
            engine->m_ClientState.m_CommandsOn.Set(command, true);
            // The shell may run a modal loop in here; it finds the engine as
            // it left it.
            if (IClientShell* current = engine->m_bClientShellRunning ? engine->FindClientShell() : nullptr)
                current->OnCommand(command);
        }
        return 0;
    }
    for (uint32_t command : commands)
        engine->m_ClientState.m_CommandsOn.Set(command, false);
    if (shell)
        shell->OnKeyUp(key, 0);
    return 0;
}

} // namespace

void* CKyvEngine::CreateMainWindow()
{
    Impl& d = *m_pImpl;
    HWND window = reinterpret_cast<HWND>(&d.m_WindowTag);
    {
        std::lock_guard<std::mutex> guard(g_windowLock);
        g_windows[window] = &d;
    }
    SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&EngineWindowProc));
    if (d.m_KeyCommands.empty())
        d.m_KeyCommands.assign(std::begin(kDefaultKeyCommands), std::end(kDefaultKeyCommands));
    SetEngineObject("HWND", window);
    return window;
}

void CKyvEngine::SetKeyCommands(const std::vector<std::pair<uint32_t, uint32_t>>& keyCommands)
{
    m_pImpl->m_KeyCommands = keyCommands;
}

void ForgetEngineWindow(CKyvEngine::Impl* engine)
{
    std::lock_guard<std::mutex> guard(g_windowLock);
    for (auto it = g_windows.begin(); it != g_windows.end();)
        it = it->second == engine ? g_windows.erase(it) : std::next(it);
}
