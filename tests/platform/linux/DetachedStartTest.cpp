/*
 * Tests that a detached start puts the child in a session of its own with standard input, output
 * and error on /dev/null. It also checks that the child is reaped so no zombie remains, that a
 * missing program gives no pid, and that arguments reach the program without any shell reading
 * them. Each test starts real processes and inspects them through /proc.
 */
#include "platform/linux/ProcessTools.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

// Polls every 10 ms until the pid is gone. Signal 0 only probes for the pid, and a zombie still
// answers, so ESRCH means the process was reaped. Returns false once the deadline passes first.
bool reapedWithin(int pid, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Any other errno, such as EPERM, still means the pid exists, so the loop keeps waiting.
    while (::kill(pid, 0) == 0 || errno != ESRCH) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The session id: the sixth field of /proc/PID/stat, counted after the name's ")".
long sessionOf(int pid)
{
    const std::string stat = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
    // Searches for the last ')' because the name in parentheses may itself hold spaces or ')'. The
    // +2 skips that ')' and the space after it, so state comes first.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    long parent = 0, group = 0, session = 0;
    fields >> state >> parent >> group >> session;
    return session;
}

TEST(DetachedStartTest, StartsInASessionOfItsOwnOnDevNullAndIsReaped)
{
    linuxdesktop::ProcessTools tools;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer cannot work in so little address space
    // First, while no ended reaper left a stack for the next thread to take.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs this in a fresh copy of the test binary where almost no room for a
    // new thread is left. startDetached must still return a pid there, or the child exits with 1.
    EXPECT_EXIT((testsupport::leaveNoRoomForThreads(), std::_Exit(tools.startDetached("/bin/true", {}) ? 0 : 1)),
                testing::ExitedWithCode(0), "")
        << "no thread to reap the tool";
#endif
    const auto pid = tools.startDetached("/bin/sleep", {"5"});
    ASSERT_TRUE(pid);
    // A session leader's session id is its own pid, so equality shows the child began a new
    // session.
    EXPECT_EQ(sessionOf(*pid), *pid);
    for (int stream = 0; stream <= 2; ++stream) {
        const auto link = "/proc/" + std::to_string(*pid) + "/fd/" + std::to_string(stream);
        EXPECT_EQ(std::filesystem::read_symlink(link), "/dev/null") << stream;
    }
    ::kill(*pid, SIGKILL);
    // The test never waits on the child itself, so its pid only disappears if something else reaps
    // it after SIGKILL.
    EXPECT_TRUE(reapedWithin(*pid, 2)) << "left a zombie";

    EXPECT_EQ(tools.startDetached("/nonexistent/tool", {}), std::nullopt);
}

TEST(DetachedStartTest, HandsArgumentsOverAsTheyAre)
{
    testsupport::TempDir dir;
    const std::string out = dir.path() + "/out";
    // Holds command substitution, quotes, a backslash and a glob. If any step ran it through a
    // shell, canary would be created or the written text would differ.
    const std::string argument = "$(touch canary) `touch canary` 'q' \"q\" \\ *";
    const auto pid = linuxdesktop::ProcessTools().startDetached(
        "/bin/sh", {"-c", "cd \"$1\" && printf '%s' \"$2\" > out", "sh", dir.path(), argument});
    ASSERT_TRUE(pid);
    ASSERT_TRUE(reapedWithin(*pid, 5));
    EXPECT_EQ(testsupport::readFile(out), argument);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/canary"));
}

}  // namespace
