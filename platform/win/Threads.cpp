// Threads behind HANDLE. A thread's object is signalled when its start
// routine has returned; nothing ends a thread from outside.
#include "KyvKernel.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Runs each CreateThread routine on a detached pthread and reports its end through a KThread
// object in the handle table. The handle and the running thread each hold a reference to that
// object. ThreadMain calls Run, which stores the exit code and then signals, and GetExitCodeThread
// reads the code back through the handle.
std::atomic<DWORD> g_nextThreadId{4};
thread_local DWORD t_threadId = 0;

DWORD NewThreadId()
{
    // Ids start at 4 and go up by 4, which leaves 0 free to mean "none yet" in t_threadId.
    return g_nextThreadId.fetch_add(4, std::memory_order_relaxed);
}

class KThread : public kyv::KObject {
public:
    // The false makes the object manual-reset, so a finished thread stays signalled for every
    // waiter.
    KThread(LPTHREAD_START_ROUTINE start, LPVOID parameter)
        : KObject(kyv::KKind::Thread, false), m_start(start), m_parameter(parameter), m_id(NewThreadId())
    {
    }

    void Run()
    {
        t_threadId = m_id;
        const DWORD code = m_start(m_parameter);
        // Stored before Signal, so that a waiter woken by it reads the final code and not
        // STILL_ACTIVE.
        m_exitCode.store(code, std::memory_order_release);
        Signal();
    }

    DWORD Id() const { return m_id; }
    DWORD ExitCode() const { return m_exitCode.load(std::memory_order_acquire); }

private:
    LPTHREAD_START_ROUTINE m_start;
    LPVOID m_parameter;
    DWORD m_id;
    std::atomic<DWORD> m_exitCode{STILL_ACTIVE};
};

void* ThreadMain(void* arg)
{
    // The running thread holds its object, so closing every handle early is
    // harmless.
    auto* self = static_cast<std::shared_ptr<KThread>*>(arg);
    (*self)->Run();
    delete self;
    return nullptr;
}

} // namespace

extern "C" HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t stackSize, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD creationFlags, LPDWORD threadId)
{
    if (!start || (creationFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<KThread>(start, parameter);
    if (!thread->Valid()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nothing joins the thread; its end is seen through the object, and a detached thread frees
    // its own resources.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        size_t size = stackSize < size_t(PTHREAD_STACK_MIN) ? size_t(PTHREAD_STACK_MIN) : stackSize;
        // pthread_attr_setstacksize may refuse a size below the minimum or off a page boundary.
        // With 4096-byte pages, 20000 becomes 20480.
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attr, size);
    }

    HANDLE handle = kyv::InsertHandle(thread);
    if (!handle) {
        pthread_attr_destroy(&attr);
        return nullptr;
    }
    // Read now, because the move below leaves thread empty and the new thread may delete arg at
    // any time.
    const DWORD id = thread->Id();
    auto* arg = new std::shared_ptr<KThread>(std::move(thread));
    pthread_t native;
    const int r = pthread_create(&native, &attr, ThreadMain, arg);
    pthread_attr_destroy(&attr);
    if (r != 0) {
        // ThreadMain never ran, so the reference it would have deleted is released here, and the
        // handle is withdrawn.
        delete arg;
        kyv::RemoveHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId)
        *threadId = id;
    return handle;
}

extern "C" DWORD GetCurrentThreadId(void)
{
    // A thread that CreateThread did not start gets its id when it first asks.
    if (t_threadId == 0)
        t_threadId = NewThreadId();
    return t_threadId;
}

extern "C" BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    auto object = kyv::FindHandle(handle);
    // The kind test is what makes the cast to KThread below valid.
    if (!object || object->Kind() != kyv::KKind::Thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = static_cast<KThread*>(object.get())->ExitCode();
    return TRUE;
}
