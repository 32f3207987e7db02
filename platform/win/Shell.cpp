// ShellExecuteA: the request is recorded and nothing is started, so no text
// from the game can ever run a program here.
#include "kyvwin.h"

#include <mutex>
#include <vector>

namespace {

// Keeps every ShellExecuteA call as a record, in call order, until KyvShellRequestsClear empties
// the list. One lock guards the list: Requests() must be used with it held, and readers get a
// copy, so no reference into the vector outlives the lock.
std::mutex g_shellLock;
std::vector<KyvShellRequest>& Requests()
{
    // Never freed, so calls made while static objects are being destroyed at exit still find a
    // live list.
    static auto* requests = new std::vector<KyvShellRequest>;
    return *requests;
}

} // namespace

extern "C" HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                   LPCSTR directory, INT showCommand)
{
    KyvShellRequest request;
    request.window = window;
    request.operation = operation ? operation : "";
    request.file = file ? file : "";
    request.parameters = parameters ? parameters : "";
    request.directory = directory ? directory : "";
    request.showCommand = showCommand;
    std::lock_guard<std::mutex> guard(g_shellLock);
    Requests().push_back(std::move(request));
    // ShellExecute reports success by a value above 32, so callers take the request as carried
    // out.
    return reinterpret_cast<HINSTANCE>(intptr_t(42));
}

size_t KyvShellRequestCount()
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    return Requests().size();
}

bool KyvShellRequestAt(size_t index, KyvShellRequest* request)
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    if (!request || index >= Requests().size())
        return false;
    *request = Requests()[index];
    return true;
}

void KyvShellRequestsClear()
{
    std::lock_guard<std::mutex> guard(g_shellLock);
    Requests().clear();
}
