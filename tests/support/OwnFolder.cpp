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
