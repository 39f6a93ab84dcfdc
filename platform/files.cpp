#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary file's name: the file's own name, a dot, the six letters or
// digits mkostemps picks, and ".tmp".
constexpr char NameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t UniqueChars = 6;
constexpr char TempEnd[] = ".tmp";
constexpr int TempEndLength = sizeof TempEnd - 1;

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
    if (length != base.size() + 1 + UniqueChars + TempEndLength) return false;
    if (base.compare(0, base.size(), name, base.size()) != 0 || name[base.size()] != '.') return false;
    for (size_t i = 0; i < UniqueChars; ++i)
        if (!std::memchr(NameChars, name[base.size() + 1 + i], sizeof NameChars - 1)) return false;
    return std::strcmp(name + length - TempEndLength, TempEnd) == 0;
}

// A write past the file size limit must fail with EFBIG like any other
// failed write, not end the game. Left alone where the caller chose a
// handler of its own.
void KeepFileSizeSignalAway() {
    struct sigaction old {};
    if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
        !(old.sa_flags & SA_SIGINFO))
        std::signal(SIGXFSZ, SIG_IGN);
}

// The mode a new file gets from open(..., 0666): 0666 less the umask. The
// umask can only be read by setting it; no other thread of the game creates
// files meanwhile.
mode_t DefaultMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Removes the temporary files of path that a killed write left behind: our
// own regular files of that name pattern that no writer holds. A live
// writer, of this copy of the game or of another one in the same folder,
// keeps its file locked from the moment it exists until it is renamed.
void RemoveLeftovers(const SplitName& name) {
    DIR* dir = opendir(name.folder.c_str());
    if (!dir) return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempNameOf(name.base, entry->d_name)) continue;
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// A new file beside path with a name nobody else holds, locked against
// RemoveLeftovers and given `mode`. The descriptor, or -1 with errno set.
int CreateTempBeside(const std::string& path, mode_t mode, std::string* temp) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string name = path + "." + std::string(UniqueChars, 'X') + TempEnd;
        const int fd = mkostemps(name.data(), TempEndLength, O_CLOEXEC);
        if (fd < 0) return -1;
        // Another copy's clean-up may have taken the file between its
        // creation and our lock: then it is gone, and we make another.
        struct stat st {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            if (fchmod(fd, mode) != 0) {
                const int error = errno;
                unlink(name.c_str());
                close(fd);
                errno = error;
                return -1;
            }
            *temp = name;
            return fd;
        }
        close(fd);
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
// one write, else one write and one truncate. Only the file named itself is
// written: a symlink is not followed, and a file with other names (a hard
// link) is another file's content too, so both count as not writable.
int RewriteInPlace(const char* path, const char* bytes, size_t size) {
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    std::string old;
    // Without the old bytes nothing could be put back.
    if (fstat(fd, &st) != 0 || st.st_nlink != 1 || !ReadBounded(fd, old)) {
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
// On success *written is the new file's identity.
int WriteAndRename(const char* path, const char* bytes, size_t size, bool flush, struct stat* written) {
    KeepFileSizeSignalAway();
    const std::string target = path;
    RemoveLeftovers(Split(target));
    // The file keeps its permissions across a save (the target's, through a
    // symlink); a new one gets what a plain create would give it.
    struct stat old {};
    const mode_t mode = stat(path, &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : DefaultMode();
    std::string temp;
    const int fd = CreateTempBeside(target, mode, &temp);
    if (fd < 0) return -1;
    size_t count = 0;
    bool ok = WriteAllAt(fd, bytes, size, 0, &count) && (!flush || fsync(fd) == 0) && fstat(fd, written) == 0;
    // Renamed while still locked, so no clean-up can take it before.
    if (!ok || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        close(fd);
        return -2;
    }
    if (close(fd) != 0) return -2;
    if (flush) SyncFolder(Split(target).folder);
    return 0;
}

// The temporary pictures this process wrote, by full name and identity, so
// that only those are ever removed: at the exit path, or when the process
// ends through exit() from elsewhere (Xlib's handler when the display goes
// away). A fixed table: the game keeps two.
struct ScratchRecord {
    bool Active;
    dev_t Device;
    ino_t Inode;
    char Path[PATH_MAX];
};
ScratchRecord Scratch[4];

bool FullName(const char* path, char (&out)[PATH_MAX]) {
    if (path[0] == '/') {
        const size_t n = std::strlen(path);
        if (n >= PATH_MAX) return false;
        std::memcpy(out, path, n + 1);
        return true;
    }
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    const int n = std::snprintf(out, PATH_MAX, "%s/%s", cwd, path);
    return n > 0 && n < PATH_MAX;
}

ScratchRecord* FindScratch(const char* full) {
    for (ScratchRecord& r : Scratch)
        if (r.Active && std::strcmp(r.Path, full) == 0) return &r;
    return nullptr;
}

// Removes the file at the record's name if it is still the one we wrote.
void RemoveIfOurs(ScratchRecord& r) {
    struct stat st {};
    if (lstat(r.Path, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == r.Device && st.st_ino == r.Inode)
        unlink(r.Path);
    r.Active = false;
}

void RemoveScratchAtExit() {
    for (ScratchRecord& r : Scratch)
        if (r.Active) RemoveIfOurs(r);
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

bool ReadOrCreateDataFile(const char* path, std::string& bytes, const char* defaults, size_t size) {
    const DataFileRead read = ReadDataFile(path, bytes);
    if (read == DataFileRead::Missing) ReplaceFileContents(path, defaults, size);
    return read == DataFileRead::Read;
}

int ReplaceFileContents(const char* path, const char* bytes, size_t size) {
    // An existing file that may not be written is a failed open, as it would
    // be for a plain create-or-truncate. The probe never opens through a
    // symlink (only its target's permission is asked), and a FIFO without a
    // reader answers ENXIO at once instead of blocking.
    bool exists = false;
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0)
            exists = true;
        else if (errno != ENOENT)
            return -1;
    } else {
        const int probe = open(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (probe >= 0) {
            exists = true;
            close(probe);
        } else if (errno != ENOENT) {
            return -1;
        }
    }
    struct stat written {};
    const int result = WriteAndRename(path, bytes, size, true, &written);
    // WriteAndRename has already kept SIGXFSZ away for this write too.
    if (result == -1 && exists) return RewriteInPlace(path, bytes, size);
    return result;
}

int ReplaceScratchFile(const char* path, const void* bytes, size_t size) {
    char full[PATH_MAX];
    if (!FullName(path, full)) return -1;
    // Whatever happens now, what stands at the name afterwards is ours only
    // if this write succeeds.
    if (ScratchRecord* old = FindScratch(full)) old->Active = false;
    struct stat written {};
    if (WriteAndRename(path, static_cast<const char*>(bytes), size, false, &written) != 0) return -1;
    for (ScratchRecord& r : Scratch) {
        if (r.Active) continue;
        static bool registered = false;
        if (!registered) registered = std::atexit(RemoveScratchAtExit) == 0;
        r = {true, written.st_dev, written.st_ino, {}};
        std::memcpy(r.Path, full, sizeof full);
        break;
    }
    return 0;
}

int RemoveScratchFile(const char* path) {
    char full[PATH_MAX];
    if (!path || !FullName(path, full)) return -1;
    ScratchRecord* r = FindScratch(full);
    if (!r) return -1;
    RemoveIfOurs(*r);
    return 0;
}
