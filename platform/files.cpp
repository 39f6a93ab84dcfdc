#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Write, flush and close; true when all three succeed. Closes fd always.
bool FinishFile(int fd, const char* bytes, size_t size) {
    bool ok = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok;
}

void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

int ReplaceFileContents(const char* path, const char* bytes, size_t size) {
    // An existing file that may not be written is a failed open, as it would
    // be for a plain create-or-truncate.
    bool exists = false;
    const int probe = open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe >= 0) {
        exists = true;
        close(probe);
    } else if (errno != ENOENT) {
        return -1;
    }

    const std::string temp = std::string(path) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        if (!exists) return -1;
        // The folder takes no new file but the file itself is writable.
        const int inPlace = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (inPlace < 0) return -1;
        return FinishFile(inPlace, bytes, size) ? 0 : -2;
    }
    if (!FinishFile(fd, bytes, size) || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return -2;
    }
    SyncFolderOf(path);
    return 0;
}
