#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary file's name: the file's own name, a dot, six letters or digits
// and ".tmp".
constexpr char NameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t NameCharCount = sizeof NameChars - 1;
constexpr size_t UniqueChars = 6;
constexpr char TempEnd[] = ".tmp";

struct SplitName {
    std::string folder;  // "." or the part up to and including the last '/'
    std::string base;    // the part after it
};

SplitName Split(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool IsTempNameOf(const std::string& base, const char* name) {
    const size_t length = std::strlen(name);
    const size_t endLength = sizeof TempEnd - 1;
    if (length != base.size() + 1 + UniqueChars + endLength) return false;
    if (base.compare(0, base.size(), name, base.size()) != 0 || name[base.size()] != '.') return false;
    for (size_t i = 0; i < UniqueChars; ++i)
        if (!std::memchr(NameChars, name[base.size() + 1 + i], NameCharCount)) return false;
    return std::strcmp(name + length - endLength, TempEnd) == 0;
}

void FillUnique(char* out) {
    unsigned char random[UniqueChars];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        static uint64_t counter = 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                       (static_cast<uint64_t>(getpid()) << 12) ^ (++counter * 0x9E3779B97F4A7C15ull);
        for (unsigned char& r : random) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            r = static_cast<unsigned char>(mix >> 56);
        }
    }
    for (size_t i = 0; i < UniqueChars; ++i) out[i] = NameChars[random[i] % NameCharCount];
}

// Removes the temporary files of path that a killed write left behind: our
// own regular files of that name pattern, never a symlink or anything else.
void RemoveLeftovers(const SplitName& name) {
    DIR* dir = opendir(name.folder.c_str());
    if (!dir) return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempNameOf(name.base, entry->d_name)) continue;
        struct stat st;
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            unlinkat(dirFd, entry->d_name, 0);
    }
    closedir(dir);
}

// A new file beside path with a name nobody else holds; nothing standing at
// a name is followed or reused. The descriptor, or -1 with errno set.
int CreateTempBeside(const std::string& path, std::string* temp) {
    std::string name = path + "." + std::string(UniqueChars, 'X') + TempEnd;
    char* unique = name.data() + path.size() + 1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        FillUnique(unique);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd >= 0) *temp = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at, size_t* written) {
    *written = 0;
    while (*written < size) {
        const ssize_t n = pwrite(fd, bytes + *written, size - *written, at + static_cast<off_t>(*written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        *written += static_cast<size_t>(n);
    }
    return true;
}

// The whole of an open regular file of at most MaxDataFileBytes.
bool ReadBounded(int fd, std::string& bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(MaxDataFileBytes))
        return false;
    bytes.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(chunk, static_cast<size_t>(n));
        // The file grew since fstat: still refused past the bound.
        if (bytes.size() > MaxDataFileBytes) return false;
    }
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The file itself writable, its folder taking no new file. No second file
// can be made, so the new bytes go over the old ones; the old bytes are kept
// in memory and put back over whatever was overwritten when a write fails.
// The file is never emptied first: when the new text is not shorter it is
// one write, else one write and one truncate.
int RewriteInPlace(const char* path, const char* bytes, size_t size) {
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    std::string old;
    if (!ReadBounded(fd, old)) {  // without the old bytes nothing could be put back
        close(fd);
        return -1;
    }
    size_t written = 0;
    bool ok = WriteAllAt(fd, bytes, size, 0, &written);
    if (ok && size < old.size()) ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (!ok) {
        // Only bytes just written are written again, so the same file size
        // limit or full disk lets them through.
        size_t putBack = 0;
        WriteAllAt(fd, old.data(), written < old.size() ? written : old.size(), 0, &putBack);
        if (written > old.size()) ftruncate(fd, static_cast<off_t>(old.size()));
        fsync(fd);
        close(fd);
        return -2;
    }
    ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok ? 0 : -2;
}

// Temporary file, content, optional flush, rename. 0; -1 when no temporary
// file can be made (errno set); -2 when it could but a later step failed.
int WriteAndRename(const char* path, const char* bytes, size_t size, bool flush) {
    const std::string target = path;
    RemoveLeftovers(Split(target));
    std::string temp;
    const int fd = CreateTempBeside(target, &temp);
    if (fd < 0) return -1;
    size_t written = 0;
    bool ok = WriteAllAt(fd, bytes, size, 0, &written) && (!flush || fsync(fd) == 0);
    if (close(fd) != 0) ok = false;
    if (!ok || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return -2;
    }
    if (flush) SyncFolder(Split(target).folder);
    return 0;
}

}  // namespace

DataFileRead ReadDataFile(const char* path, std::string& bytes) {
    bytes.clear();
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) return DataFileRead::Unreadable;
        // A symlink to nothing still stands at the name.
        struct stat st;
        return lstat(path, &st) == 0 ? DataFileRead::Unreadable : DataFileRead::Missing;
    }
    const bool ok = ReadBounded(fd, bytes);
    close(fd);
    if (!ok) bytes.clear();
    return ok ? DataFileRead::Read : DataFileRead::Unreadable;
}

int ReplaceFileContents(const char* path, const char* bytes, size_t size) {
    // An existing file that may not be written is a failed open, as it would
    // be for a plain create-or-truncate; a FIFO without a reader answers
    // ENXIO at once instead of blocking.
    bool exists = false;
    const int probe = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe >= 0) {
        exists = true;
        close(probe);
    } else if (errno != ENOENT) {
        return -1;
    }
    const int result = WriteAndRename(path, bytes, size, true);
    if (result == -1 && exists) return RewriteInPlace(path, bytes, size);
    return result;
}

int ReplaceScratchFile(const char* path, const void* bytes, size_t size) {
    return WriteAndRename(path, static_cast<const char*>(bytes), size, false) == 0 ? 0 : -1;
}
