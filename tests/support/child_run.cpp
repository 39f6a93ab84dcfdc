/*
 * Runs a test body in a forked child and collects the string it returns through a pipe. The parent
 * reads until end of file and then classifies how the child ended. The child may switch to
 * UnprivilegedId and is ended by SIGALRM after the time limit. GiveToUnprivileged hands a scratch
 * folder to that id beforehand, so the switched child can still use it.
 */
#include "tests/support/child_run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

ChildOutcome RunInChild(const std::function<std::string()>& body, bool asUnprivileged,
                        unsigned timeoutSeconds) {
    ChildOutcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        outcome.failure = "pipe failed";
        return outcome;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.failure = "fork failed";
        return outcome;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        // Groups are changed before the user, since after setuid the process could no longer drop
        // supplementary groups or change its gid; exit status 100 marks a failed switch.
        if (asUnprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(UnprivilegedId) != 0 || setuid(UnprivilegedId) != 0)
                _exit(100);
        }
        // The default action of SIGALRM ends the child, which the parent reports as a timeout;
        // both the body and the write-back count against the limit.
        alarm(timeoutSeconds);
        const std::string result = body();
        size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = write(pipeFds[1], result.data() + done, result.size() - done);
            // Status 101 marks a pipe write that failed or wrote nothing.
            if (n <= 0) _exit(101);
            done += static_cast<size_t>(n);
        }
        // _exit skips atexit handlers and the flushing of stdio buffers copied from the parent.
        _exit(0);
    }
    // The parent must close its write end, or read would never see end of file.
    close(pipeFds[1]);
    char chunk[512];
    ssize_t n;
    // The pipe is drained before waitpid because a child whose result exceeds the pipe buffer
    // would block in write and never exit; EINTR retries, and any other error keeps what arrived.
    while ((n = read(pipeFds[0], chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        outcome.output.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Any other exit code, such as 100 or 101, leaves finished false, and output may hold a
    // partial result.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.finished = true;
    } else if (WIFSIGNALED(status)) {
        outcome.failure = WTERMSIG(status) == SIGALRM
                              ? "did not return within " + std::to_string(timeoutSeconds) + " s"
                              : std::string("killed by signal ") + strsignal(WTERMSIG(status));
    } else {
        outcome.failure = "child exited with " + std::to_string(WEXITSTATUS(status));
    }
    return outcome;
}

bool GiveToUnprivileged(const std::string& folder) {
    // Without root, the files already belong to the user the child runs as.
    if (geteuid() != 0) return true;
    namespace fs = std::filesystem;
    // lchown changes symlinks themselves, never targets such as /dev/zero; the first failure stops
    // the walk.
    if (lchown(folder.c_str(), UnprivilegedId, UnprivilegedId) != 0) return false;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (lchown(entry.path().c_str(), UnprivilegedId, UnprivilegedId) != 0) return false;
    return true;
}
