// Internal to platform/: the file readers and writers (bmp.cpp, files.cpp)
// retry a system call that a signal interrupted before it moved a byte. The
// game's own quit signals restart calls by themselves; a handler that some
// library installs without SA_RESTART does not.
#pragma once
#include <cerrno>

namespace plat {

// call() again while it fails with EINTR; its last result.
template <typename Call>
auto RetryInterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

}  // namespace plat
