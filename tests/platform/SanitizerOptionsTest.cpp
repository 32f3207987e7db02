// The sanitizers' settings. Under the address sanitizer, the leak check of a
// program that opens libraries at run time walks their thread-local blocks
// wherever the heap puts them, also 16 bytes past a page, where the
// sanitizer's own guess of a block's size misread the allocator's header and
// killed the check. Under the undefined-behaviour sanitizer every report ends
// the program, a float cast's too, whatever the environment says.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kyvwin.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

namespace {

typedef void* (*ThreadLocalFn)();

constexpr uintptr_t kPage = 4096;

// A thread that takes small heap blocks until one ends a page, so that the
// next of that size, its block of the library's thread-locals, may start 16
// bytes past the next one; it then touches the thread-local and stays alive,
// its block live, until it is let go.
class CThreadLocalUser {
public:
    explicit CThreadLocalUser(ThreadLocalFn touch) : m_Thread([this, touch] { Run(touch); }) {}
    ~CThreadLocalUser()
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_bReleased = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    CThreadLocalUser(const CThreadLocalUser&) = delete;
    CThreadLocalUser& operator=(const CThreadLocalUser&) = delete;

    // Where the thread's block starts, once the thread has touched it.
    uintptr_t WaitForBlock()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [this] { return m_bTouched; });
        return m_Block;
    }

private:
    void Run(ThreadLocalFn touch)
    {
        constexpr size_t kMaxTaken = 4096 / 16;
        std::vector<void*> taken;
        taken.reserve(kMaxTaken);
        for (size_t i = 0; i < kMaxTaken; ++i) {
            taken.push_back(std::malloc(8));
            if ((reinterpret_cast<uintptr_t>(taken.back()) & (kPage - 1)) == kPage - 16)
                break;
        }
        const uintptr_t block = reinterpret_cast<uintptr_t>(touch());
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            m_Block = block;
            m_bTouched = true;
            m_Changed.notify_all();
            m_Changed.wait(lock, [this] { return m_bReleased; });
        }
        for (void* piece : taken)
            std::free(piece);
    }

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_bTouched = false;
    bool m_bReleased = false;
    uintptr_t m_Block = 0;
    std::thread m_Thread;
};

} // namespace
#endif

TEST(SanitizerOptions, LeakCheckWalksAThreadLocalBlockThatStartsPastAPage)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a check of the address sanitizer's leak checker";
#else
    HMODULE library = LoadLibraryA("KyvTestThreadLocalLibrary.dll");
    ASSERT_NE(library, nullptr);
    auto touch = reinterpret_cast<ThreadLocalFn>(GetProcAddress(library, "KyvTestThreadLocal"));
    ASSERT_NE(touch, nullptr);
    // Where a block lands depends on what the heap gave out before: each try
    // is a fresh thread with blocks of its own.
    bool pastAPage = false;
    for (int attempt = 0; attempt < 32 && !pastAPage; ++attempt) {
        CThreadLocalUser user(touch);
        pastAPage = (user.WaitForBlock() & (kPage - 1)) == 16;
        if (pastAPage) {
            // The check walks every live thread's blocks, this one's too.
            EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
        }
    }
    EXPECT_TRUE(pastAPage) << "no thread-local block started 16 bytes past a page";
    FreeLibrary(library);
#endif
}

TEST(SanitizerOptions, APlantedFloatCastOverflowEndsTheProgram)
{
#if !defined(KYV_UNDEFINED_SANITIZER)
    GTEST_SKIP() << "a check of the undefined-behaviour sanitizer's settings";
#else
    // The environment asks the sanitizer to go on after a report: the
    // build's own flags must end the program all the same.
    FILE* pipe = ::popen("UBSAN_OPTIONS=halt_on_error=0 " KYV_PLANTED_CAST " 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_NE(output.find("runtime error: "), std::string::npos) << output;
    EXPECT_EQ(output.find("the planted cast went on"), std::string::npos) << output;
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
#endif
}
