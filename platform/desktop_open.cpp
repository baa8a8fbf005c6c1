#include "platform/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

bool open_with_desktop(const std::string& path) {
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the file on and ends; it is reaped aside so that no zombie stays.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
