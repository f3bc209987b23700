// Simulated serial router controller on a pseudo-terminal. Prints the device
// path to open on its first output line, then answers until it is stopped
// (SIGINT, SIGTERM) or, when told to, until its port disappears.

#include "PtySimulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>

namespace {

// Prints to stderr, whether the help was asked for or an argument was bad.
void Usage() {
    std::fprintf(stderr, "usage: sim-serial [options]\n"
                         "  --error-every N     answer every Nth command with \"error:20\"\n"
                         "  --error-on TEXT     answer commands holding TEXT with \"error:20\"\n"
                         "  --garbage-every N   answer every Nth command with noise\n"
                         "  --silent-after N    stop answering after N commands\n"
                         "  --vanish-after N    make the port disappear at command N+1\n"
                         "  --vanish-between N  make the port disappear once command N is answered\n"
                         "  --babble-after N    answer command N+1 with a long text without line end\n"
                         "  --babble-bytes N    length of that text (default 1048576)\n"
                         "  --busy-polls N      status reports that show motion after a move\n"
                         "  --probe-never-ends  the probe reports no end\n"
                         "  --touchplate-open   the touch-plate circuit is open\n"
                         "  --no-lcd            no pendant attached\n"
                         "  --lcd-error         the pendant answers with an error\n");
}

// Consumes the next argument as a non-negative base-10 integer and advances i past it. For
// example, "--busy-polls 3" stores 3, while "3x", "-1" or a missing value return false and leave
// value untouched.
bool IntArg(int& i, int argc, char** argv, int& value) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    const long v = std::strtol(argv[++i], &end, 10);
    if (*end != '\0' || v < 0) return false;
    value = int(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TSimOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool ok = true;
        // "--error-on" with no text after it matches no branch and falls through to the final
        // else, which ends in the usage exit.
        if (a == "--error-every")
            ok = IntArg(i, argc, argv, options.ErrorEvery);
        else if (a == "--error-on" && i + 1 < argc)
            options.ErrorOn = argv[++i];
        else if (a == "--garbage-every")
            ok = IntArg(i, argc, argv, options.GarbageEvery);
        else if (a == "--silent-after")
            ok = IntArg(i, argc, argv, options.SilentAfter);
        else if (a == "--vanish-after")
            ok = IntArg(i, argc, argv, options.VanishAfter);
        else if (a == "--vanish-between")
            ok = IntArg(i, argc, argv, options.VanishBetween);
        else if (a == "--babble-after")
            ok = IntArg(i, argc, argv, options.BabbleAfter);
        else if (a == "--babble-bytes")
            ok = IntArg(i, argc, argv, options.BabbleBytes);
        else if (a == "--busy-polls")
            ok = IntArg(i, argc, argv, options.BusyPolls);
        else if (a == "--probe-never-ends")
            options.ProbeNeverEnds = true;
        else if (a == "--touchplate-open")
            options.TouchplateOpen = true;
        else if (a == "--no-lcd")
            options.NoLcd = true;
        else if (a == "--lcd-error")
            options.LcdError = true;
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else
            ok = false;
        // Any unknown option or bad value exits with status 2, while --help exits with 0.
        if (!ok) {
            Usage();
            return 2;
        }
    }

    // The signals are blocked rather than handled, so the sigtimedwait below picks them up
    // synchronously. The block has to happen before the simulator starts so its thread cannot take
    // them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // the simulator thread inherits the mask

    TPtySimulator sim(options);
    std::string error;
    if (!sim.Start(error)) {
        std::fprintf(stderr, "sim-serial: %s\n", error.c_str());
        return 1;
    }
    // The flush makes the device path reach a reader on a pipe at once, since stdout is otherwise
    // fully buffered there.
    std::printf("%s\n", sim.SlavePath().c_str());
    std::fflush(stdout);

    // sigtimedwait returns -1 after each 50 ms timeout, so Running is checked again about 20 times
    // a second. A caught signal returns its positive number and ends the loop.
    const timespec tick{0, 50 * 1000 * 1000};
    while (sim.Running()) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0) break;
    }
    // Read before Stop, so it only tells whether the simulator ended on its own. Exit status is 3
    // when the port vanished, 0 when a signal stopped it and 1 when Start failed.
    const bool vanished = !sim.Running();
    sim.Stop();
    return vanished ? 3 : 0;
}
