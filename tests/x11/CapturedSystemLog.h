#pragma once

#include "platform/core/SystemLog.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

// The system log's lines while it lives; the event thread writes them.
class CapturedSystemLog {
public:
    CapturedSystemLog()
    {
        core::systemLog::setSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~CapturedSystemLog() { core::systemLog::setSink({}); }
    CapturedSystemLog(const CapturedSystemLog&) = delete;
    CapturedSystemLog& operator=(const CapturedSystemLog&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Whether a line holds the text.
    bool has(const std::string& text) const
    {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const auto& line) { return line.find(text) != line.npos; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testsupport
