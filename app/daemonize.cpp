#include "app/daemonize.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/options.h"

namespace app {

std::optional<int> Daemonize(lock::Readiness& readiness) {
    int word[2];
    if (pipe2(word, O_CLOEXEC) != 0) {
        std::perror(kProgramName);
        return 1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror(kProgramName);
        close(word[0]), close(word[1]);
        return 1;
    }
    if (pid == 0) {
        close(word[0]);
        setsid();  // a hang-up of the caller's terminal is not the end of the lock
        std::string error;
        readiness.Take(word[1], true, error);
        return std::nullopt;
    }
    // The child holds the daemons' descriptors now; only its word counts here.
    close(word[1]);
    readiness.Close();
    char c = 0;
    ssize_t n;
    while ((n = read(word[0], &c, 1)) < 0 && errno == EINTR) {
    }
    close(word[0]);
    return n == 1 && c == '\n' ? 0 : 1;
}

}  // namespace app
