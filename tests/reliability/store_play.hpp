// Runs the game binary on a script with a data folder, the trace read from a pipe, for the store's
// reliability tests: with a file-size limit (a full disk), as another user, within a deadline.
#pragma once

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace rel {

struct GameRun {
    int status = -1; ///< as waitpid gives it
    std::vector<std::string> lines;
};

struct PlayOptions {
    /// >= 0 stands for a disk with that much room.
    long fileSizeLimit = -1;
    /// Run as this user (root only); -1 keeps ours.
    int uid = -1;
    /// The run is killed after this long, so a game that blocks fails instead of hanging.
    unsigned seconds = 120;
};

inline int count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) {
        n += l.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

inline std::string scriptPath(const std::string& name) {
    return std::string(TRELVASK_SOURCE_DIR) + "/tests/app/scripts/" + name;
}

inline GameRun play(const std::string& script, const std::string& dataDir, const PlayOptions& o = {}) {
    GameRun r;
    int fds[2];
    if (::pipe(fds) != 0) {
        return r;
    }
    const std::string bin = std::string(TRELVASK_BINARY_DIR) + "/app/trelvask";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        if (o.fileSizeLimit >= 0) {
            // A write past the limit fails with EFBIG instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = static_cast<rlim_t>(o.fileSizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        if (o.uid >= 0 &&
            (::setgid(static_cast<gid_t>(o.uid)) != 0 || ::setuid(static_cast<uid_t>(o.uid)) != 0)) {
            ::_exit(126);
        }
        ::alarm(o.seconds); // survives exec
        ::execl(bin.c_str(), bin.c_str(), "--headless", "--language", "en", "--data-dir", dataDir.c_str(),
                "--script", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string all;
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        all.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::waitpid(pid, &r.status, 0);
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t nl = all.find('\n', at);
        r.lines.push_back(all.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? all.size() : nl + 1;
    }
    return r;
}

} // namespace rel
