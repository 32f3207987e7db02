// The main of every GoogleTest program: it runs in its own folder
// (OwnFolder.h), and a test that starts without a game folder gets an empty
// temporary one of the program's own, so that what the code under test
// writes by a relative path (its logs, "..\Profiles") lands there, never in
// the build or source folders. A test that needs another game folder sets
// it; one that keeps a folder across tests (a shared test bed) keeps it.
#include "OwnFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <gmock/gmock.h>

#include "KyvTempFolder.h"
#include "kyvwin.h"

namespace {

class CTestGameFolder final : public testing::EmptyTestEventListener {
public:
    // "<temp>/kyvtest_<number>/game"; its parent takes "..\Profiles".
    bool Make()
    {
        m_Root = KyvMakeTempFolder("kyvtest_");
        return !m_Root.empty();
    }
    // Files written after this (by objects that live to the program's exit)
    // cannot land in the default folder: it is gone.
    void Remove()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    void OnTestStart(const testing::TestInfo&) override
    {
        const std::string current = KyvGetGameFolder();
        if (!current.empty() && current != (m_Root / "game").string())
            return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_Root, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
        std::filesystem::create_directory(m_Root / "game", ignored);
        KyvSetGameFolder((m_Root / "game").c_str());
    }

private:
    std::filesystem::path m_Root;
};

} // namespace

// The sanitizers' settings of this program, before those of the environment:
// whatever the caller sets, a report ends the program (the build makes every
// check of the undefined-behaviour sanitizer end it already; the thread
// sanitizer's reports would go on).
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_options()
{
    return "halt_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    KyvEnterOwnFolder();
    testing::InitGoogleMock(&argc, argv);
    auto* folder = new CTestGameFolder;
    if (!folder->Make()) {
        std::fprintf(stderr, "no temporary folder for the tests\n");
        return 1;
    }
    testing::UnitTest::GetInstance()->listeners().Append(folder);
    const int result = RUN_ALL_TESTS();
    folder->Remove();
    return result;
}
