#include "platform/kernel/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <iterator>

namespace win::backend::signals {

namespace {

// The signals and their handler belong to the process, so their state does too: it is no record
// of a run. Install and Remove pair up, and Remove puts back the actions that were there before.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];  // one for each of kSignals
volatile sig_atomic_t g_received = 0;
// Signals caught and taken so far. The handler runs on the main thread (other threads block the
// signals), so a count that moved always comes with its byte in the pipe.
volatile sig_atomic_t g_caught = 0;
sig_atomic_t g_taken = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int) {
    g_received = 1;
    char byte = 1;
    ssize_t ignored = write(g_pipe[1], &byte, 1);  // a full pipe already says enough
    (void)ignored;
    g_caught = g_caught + 1;
}

}  // namespace

void Install() {
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    g_received = 0;
    g_taken = g_caught;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
}

void Remove() {
    if (g_pipe[0] < 0) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int Fd() { return g_pipe[0]; }

bool Pending() { return g_pipe[0] >= 0 && g_caught != g_taken; }

bool Take() {
    if (!Pending()) return false;
    g_taken = g_caught;
    char buffer[16];
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    return true;
}

bool Received() { return g_received != 0; }

BlockedHere::BlockedHere() {
    sigset_t block;
    sigemptyset(&block);
    for (int s : kSignals) sigaddset(&block, s);
    pthread_sigmask(SIG_BLOCK, &block, &saved_);
}

BlockedHere::~BlockedHere() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace win::backend::signals
