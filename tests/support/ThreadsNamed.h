#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

// The /proc folders of this process's threads that bear the name.
inline std::vector<std::filesystem::path> threadsNamed(const std::string& name)
{
    std::vector<std::filesystem::path> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) threads.push_back(task.path());
    }
    return threads;
}

}  // namespace testsupport
