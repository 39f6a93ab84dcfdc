#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/retry.h"

namespace {

// A temporary file's name: the file's own name, a dot, six random letters
// or digits, and ".tmp".
constexpr char NameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t NameCharCount = sizeof NameChars - 1;
constexpr size_t UniqueChars = 6;
constexpr char TempEnd[] = ".tmp";
constexpr size_t TempEndLength = sizeof TempEnd - 1;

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
        if (!std::memchr(NameChars, name[base.size() + 1 + i], NameCharCount)) return false;
    return std::strcmp(name + length - TempEndLength, TempEnd) == 0;
}

// Opens a file met in the folder without following a symlink, blocking on
// a FIFO or needing read permission: a killed save of a write-only file
// leaves a write-only leftover. Any open mode takes a flock.
int OpenForLock(int dirFd, const char* name) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = openat(dirFd, name, O_RDONLY | flags);
    if (fd >= 0 || errno != EACCES) return fd;
    return openat(dirFd, name, O_WRONLY | flags);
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
        const int fd = OpenForLock(dirFd, entry->d_name);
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

// A name for a new temporary file beside path.
std::string TempName(const std::string& path) {
    unsigned char random[UniqueChars];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No entropy yet this early after boot: the clock and the process id
        // serve, as a taken name only means another try.
        uint64_t mix = (static_cast<uint64_t>(std::time(nullptr)) * 2654435761u) ^
                       (static_cast<uint64_t>(std::clock()) << 20) ^ static_cast<uint64_t>(getpid());
        for (unsigned char& c : random) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            c = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name = path + ".";
    for (unsigned char c : random) name += NameChars[c % NameCharCount];
    return name + TempEnd;
}

// A new file beside path with a name nobody else holds, locked against
// RemoveLeftovers. Created as a plain create would make it, so the umask
// (and a default ACL of the folder) gives a new file its mode. The
// descriptor, or -1 with errno set.
int CreateTempBeside(const std::string& path, std::string* temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempName(path);
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // Another copy's clean-up may have taken the file between its
        // creation and our lock: then it is gone, and we make another.
        struct stat st {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            *temp = std::move(name);
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file the old one's owner and group where the system allows:
// root keeps both; anyone else becomes its owner, and keeps the group when
// they belong to it. False when the group cannot be kept.
bool TakeOwners(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
    if (fchown(fd, old.st_uid, old.st_gid) == 0) return true;
    return now.st_gid == old.st_gid || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

bool WriteAllAt(int fd, const char* bytes, size_t size, off_t at, size_t* written) {
    *written = 0;
    while (*written < size) {
        const ssize_t n = plat::RetryInterrupted(
            [&] { return pwrite(fd, bytes + *written, size - *written, at + static_cast<off_t>(*written)); });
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
        const ssize_t n = plat::RetryInterrupted([&] { return read(fd, chunk, sizeof chunk); });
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

// The file itself writable, but no new file to be had for it (the folder
// takes none, or its group could not be kept). The new bytes go over the
// old ones; the old bytes are kept in memory and put back over whatever was
// changed when a write or the flush fails. The file is never emptied first:
// when the new text is not shorter it is one write, else one write and one
// truncate. Only the file named itself is written: a symlink is not
// followed, and a file with other names (a hard link) is another file's
// content too, so both count as not writable.
int RewriteInPlace(const char* path, const char* bytes, size_t size) {
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    std::string old;
    // Without the old bytes nothing could be put back.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || !ReadBounded(fd, old)) {
        close(fd);
        return -1;
    }
    size_t written = 0;
    bool ok = WriteAllAt(fd, bytes, size, 0, &written);
    const bool cut = ok && size < old.size();
    if (cut) ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (ok) ok = fsync(fd) == 0;
    if (!ok) {
        // Back over the bytes just written, and over the tail the truncate
        // cut, so the same file size limit or full disk lets them through.
        const size_t putBack = cut ? old.size() : std::min(written, old.size());
        size_t count = 0;
        WriteAllAt(fd, old.data(), putBack, 0, &count);
        if (written > old.size()) ftruncate(fd, static_cast<off_t>(old.size()));
        fsync(fd);
    }
    // The flush has answered: what close says changes nothing on disk.
    close(fd);
    return ok ? 0 : -2;
}

// What WriteAndRename reports.
enum class Renamed {
    Done,          // the new file stands at path
    NoNewFile,     // no temporary file could be made beside path
    GroupNotKept,  // keepOwners was asked and the group could not be had
    Failed,        // a later step failed; the old file is kept
};

// Temporary file, owner and group, mode, content, optional flush, rename.
// `old` is what stood at path (followed through a symlink): its mode is
// kept, and with keepOwners its owner and group; with nullptr the new file
// keeps the mode its creation gave it. On success *written is the new
// file's identity. Every step that can fail comes before the rename.
Renamed WriteAndRename(const char* path, const char* bytes, size_t size, bool flush, const struct stat* old,
                       bool keepOwners, FileId* written) {
    const std::string target = path;
    RemoveLeftovers(Split(target));
    std::string temp;
    const int fd = CreateTempBeside(target, &temp);
    if (fd < 0) return Renamed::NoNewFile;
    auto fail = [&](Renamed why) {
        unlink(temp.c_str());
        close(fd);
        return why;
    };
    if (old && keepOwners && !TakeOwners(fd, *old)) return fail(Renamed::GroupNotKept);
    // After the owner: a change of owner may clear mode bits.
    if (old && fchmod(fd, old->st_mode & 0777) != 0) return fail(Renamed::Failed);
    size_t count = 0;
    struct stat st {};
    // Renamed while still locked, so no clean-up can take it before.
    if (!WriteAllAt(fd, bytes, size, 0, &count) || (flush && fsync(fd) != 0) || fstat(fd, &st) != 0 ||
        rename(temp.c_str(), path) != 0)
        return fail(Renamed::Failed);
    if (written) *written = FileIdOf(st);
    // The file is in place: what close says changes nothing of that (a
    // flushed file is on the disk already; a picture is read back at once).
    close(fd);
    if (flush) SyncFolder(Split(target).folder);
    return Renamed::Done;
}

// What stands at a name a writer is to replace.
enum class Standing {
    Nothing,  // no entry at the name
    File,     // a regular file, or a symlink to one, that may be written
    Refused,  // anything else: a file that cannot be opened for writing
};

// *old gets the regular file's status (a symlink's target's). Only a
// symlink's target is asked for its permission: nothing is opened.
Standing WhatStands(const char* path, struct stat* old) {
    struct stat st {};
    if (lstat(path, &st) != 0) return errno == ENOENT ? Standing::Nothing : Standing::Refused;
    if (S_ISLNK(st.st_mode) && stat(path, &st) != 0) return Standing::Refused;  // to nothing, or a loop
    if (!S_ISREG(st.st_mode)) return Standing::Refused;
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return Standing::Refused;
    *old = st;
    return Standing::File;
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
    struct stat old {};
    const Standing standing = WhatStands(path, &old);
    if (standing == Standing::Refused) return -1;
    const struct stat* existing = standing == Standing::File ? &old : nullptr;
    switch (WriteAndRename(path, bytes, size, true, existing, true, nullptr)) {
        case Renamed::Done: return 0;
        case Renamed::Failed: return -2;
        case Renamed::NoNewFile: return existing ? RewriteInPlace(path, bytes, size) : -1;
        case Renamed::GroupNotKept: break;
    }
    // The file keeps its owner and group when its own bytes are rewritten;
    // where it cannot be, a new file with the player's group still saves.
    const int inPlace = RewriteInPlace(path, bytes, size);
    if (inPlace != -1) return inPlace;
    switch (WriteAndRename(path, bytes, size, true, existing, false, nullptr)) {
        case Renamed::Done: return 0;
        case Renamed::NoNewFile: return -1;
        default: return -2;
    }
}

FileId FileIdOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int ReplaceScratchFile(const char* path, const void* bytes, size_t size, FileId* written) {
    // Always a new file's mode: a leftover's (or a symlink target's) would
    // make the picture unreadable or writable by others before it is read.
    const Renamed result =
        WriteAndRename(path, static_cast<const char*>(bytes), size, false, nullptr, false, written);
    return result == Renamed::Done ? 0 : -1;
}

void RemoveFileIfNamed(const char* path, const FileId& id) {
    // A symlink at path is not followed.
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && FileIdOf(st) == id) unlink(path);
}
