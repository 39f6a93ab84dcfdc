// Running a piece of a test in a forked child: as an unprivileged user (so
// that file and folder permissions hold even when the tests run as root),
// under a time limit (so that a call that blocks or reads without end fails
// the test instead of hanging it), or with process limits that must not
// reach the test runner (RLIMIT_FSIZE).
#pragma once
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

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

// RunInChild for a body that hands back a plain value (the benches in bench/
// that time a start in a fresh process): the value, or nothing when the child
// failed. The child runs as the present user.
template <typename T>
std::optional<T> ValueFromChild(const std::function<T()>& body, unsigned timeoutSeconds) {
    static_assert(std::is_trivially_copyable_v<T>);
    const ChildOutcome outcome = RunInChild(
        [&body] {
            const T value = body();
            return std::string(reinterpret_cast<const char*>(&value), sizeof value);
        },
        false, timeoutSeconds);
    if (!outcome.finished || outcome.output.size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, outcome.output.data(), sizeof value);
    return value;
}

// When running as root: gives the folder and everything below it (symlinks
// themselves, not their targets) to UnprivilegedId. Else does nothing.
// False when a change of owner failed.
bool GiveToUnprivileged(const std::string& folder);
