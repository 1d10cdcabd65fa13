// Runs a piece of a test in a child process: with a resource limit, a deadline, or as another user.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

/// A user id that is not ours when we are root (nobody); our own otherwise.
inline uid_t otherUser() {
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

/// Runs `fn` (returning an exit status) in a forked child that is killed after `seconds`, so a
/// fault that blocks fails the test instead of hanging it. The child's exit status, or -1 when it
/// died (a signal, the deadline).
template <class Fn> int inChild(Fn fn, unsigned seconds = 20) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(fn());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

/// The same, as otherUser(): the rights of a second user on this machine, whoever runs the tests.
template <class Fn> int asOtherUser(Fn fn, unsigned seconds = 20) {
    return inChild(
        [&] {
            if (::geteuid() == 0 && (::setgid(otherUser()) != 0 || ::setuid(otherUser()) != 0)) {
                return 125;
            }
            return fn();
        },
        seconds);
}

} // namespace test_support
