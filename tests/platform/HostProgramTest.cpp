// The host program as a player starts it: on a copy of the sample game folder
// under a name of its own, the modules start, read every data table and run
// their frames without a failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string RunAndRead(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

TEST(HostProgram, RunsOnAGameFolderOfAnyName)
{
    // The profiles and logs go beside and into the game folder: all of it in
    // the test's own folder.
    const fs::path root = fs::path(::testing::TempDir()) / ("kyv_host_game_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path game = root / "Sample Game";
    fs::create_directories(root);
    fs::copy(KYV_SAMPLE_GAME_FOLDER, game, fs::copy_options::recursive);

    const std::string output =
        RunAndRead(std::string(KYV_HOST_PROGRAM) + " --module " + KYV_VARNIS_MODULE + " --module " +
                   KYV_QUENLO_MODULE + " --frames 2 --game-folder '" + game.string() + "'");
    fs::remove_all(root);

    EXPECT_NE(output.find("LoadDataTemplate done in ("), std::string::npos) << output;
    EXPECT_EQ(output.find("Open File Failed"), std::string::npos) << output;
    EXPECT_EQ(output.find("Failed"), std::string::npos) << output;
    EXPECT_NE(output.find("kyvhost: unloaded, 0 engine strings left"), std::string::npos) << output;
}

} // namespace
