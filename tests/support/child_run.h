// Running a piece of a test in a forked child: as an unprivileged user (so
// that file and folder permissions hold even when the tests run as root),
// under a time limit (so that a call that blocks or reads without end fails
// the test instead of hanging it), or with process limits that must not
// reach the test runner (RLIMIT_FSIZE).
#pragma once
#include <functional>
#include <string>

// The user and group a child switches to when the tests run as root.
constexpr unsigned UnprivilegedId = 65534;

struct ChildOutcome {
    bool finished = false;  // the body returned and the child exited 0
    std::string output;     // what the body returned
    std::string failure;    // otherwise: how the child ended
};

// Forks; the child switches to UnprivilegedId (when this process is root and
// asUnprivileged is set; without root it runs as the present user, for whom
// permissions hold anyway), arms an alarm of timeoutSeconds, runs body and
// hands its result back.
ChildOutcome RunInChild(const std::function<std::string()>& body, bool asUnprivileged,
                        unsigned timeoutSeconds = 5);

// When running as root: gives the folder and everything below it (symlinks
// themselves, not their targets) to UnprivilegedId. Else does nothing.
// False when a change of owner failed.
bool GiveToUnprivileged(const std::string& folder);
