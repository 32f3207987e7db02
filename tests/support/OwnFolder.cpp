#include "OwnFolder.h"

#include <filesystem>
#include <system_error>

void KyvEnterOwnFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        std::filesystem::current_path(self.parent_path(), error);
}

std::string KyvBesideProgram(const std::string& relative)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return relative;
    return (self.parent_path() / relative).lexically_normal().string();
}
