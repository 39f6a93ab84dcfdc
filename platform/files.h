// The game's own small files: reading the data files safely, and replacing a
// file through a new one renamed over its name, so that nothing standing at
// the name (a symlink, a hard link) is ever written through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The largest data file read: far above the tens of bytes the settings and
// high-score files hold.
constexpr size_t MaxDataFileBytes = 64 * 1024;

enum class DataFileRead {
    Read,        // bytes holds the whole file
    Missing,     // nothing stands at the name (or a folder on its way is missing)
    Unreadable,  // something stands there but is no readable regular file of
                 // at most MaxDataFileBytes: a folder, a FIFO, a device, a
                 // symlink to one or to nothing, a file without read permission
};

// Never blocks (a FIFO is opened non-blocking and refused) and never reads
// more than MaxDataFileBytes + 1 bytes.
DataFileRead ReadDataFile(const char* path, std::string& bytes);

// Called by LoadSettings and LoadHighScores: true when bytes holds the file,
// to read the values from; false when there is nothing to read, and the
// caller then takes its defaults. Only a Missing file is created, holding
// `defaults` (whose reading gives those defaults); an Unreadable one is left
// as it is.
bool ReadOrCreateDataFile(const char* path, std::string& bytes, const char* defaults, size_t size);

// Called by the settings and high-score writers. Only a regular file, a
// symlink to one, or nothing at path is replaced: bytes go to a new file
// beside path with a name of its own, given the old file's permissions,
// owner and group where the system allows (a new file gets what a plain
// create gives it), flushed to the disk and renamed over path. Results:
//   0  the file now holds exactly these bytes;
//  -1  the file cannot be opened for writing (missing folder, no permission,
//      anything else at the name: a folder, a FIFO, a device, a symlink to
//      one of them or to nothing): nothing was written;
//  -2  it could be opened, but writing or flushing failed: the old file (if
//      any) is kept.
// Nothing after the rename counts as a failure: the new file is in place.
// No temporary file remains after a failure, and a save clears away the
// temporary files a killed save left (never one another copy of the game is
// still writing: a writer keeps its file locked until it is renamed).
// The file's own bytes are rewritten in place where no new file can be made
// beside it, and where the new file could not get the old one's group (a
// player who may write the file without belonging to its group). Only a
// file that can be read back and has no other name is rewritten so; else
// the first case is -1 and the second saves through a new file with the
// player's group after all. A failed write or flush in place puts the old
// bytes back (-2), but a crash during it can leave the file mixed. A write
// past the file size limit fails (-2) once KeepFileSizeSignalAway (system.h)
// has kept SIGXFSZ from ending the process.
int ReplaceFileContents(const char* path, const char* bytes, size_t size);

// Which file a name stood for: its device and inode.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

struct stat;
// The identity of the file a stat, lstat or fstat described: platform code
// compares a file with one it wrote through this.
FileId FileIdOf(const struct stat& st);

// Called by SaveScreenToFile: the same new file renamed over path, without
// the flushes (the start-up reads its pictures back at once) and without
// the in-place rewrite, and always in the mode a plain create gives (the
// umask's), whatever stood at path. 0 with *written the new file's
// identity, or -1 with nothing changed at path and no temporary file left.
// Keeps no record: the caller that means to remove the file later keeps the
// identity.
int ReplaceScratchFile(const char* path, const void* bytes, size_t size, FileId* written);

// Removes path if it names the file `id`, never what else stands at that
// name. Called on the way out for the start-up's temporary pictures. A
// relative path is taken from the current folder at the time of the call,
// which follows the run folder when it is moved while the game runs.
void RemoveFileIfNamed(const char* path, const FileId& id);
