// The game's own small files: reading the data files safely, and replacing a
// file through a new one renamed over its name, so that nothing standing at
// the name (a symlink, a hard link, a FIFO) is ever written through.
#pragma once
#include <cstddef>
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

// Called by LoadSettings and LoadHighScores, which create their file only when
// it is Missing. Never blocks (a FIFO is opened non-blocking and refused) and
// never reads more than MaxDataFileBytes + 1 bytes.
DataFileRead ReadDataFile(const char* path, std::string& bytes);

// Called by the settings and high-score writers. Writes bytes to a new file
// beside path with a unique name (created exclusively, mode 0666 less the
// umask), flushes it to the disk and renames it over path. Results:
//   0  the file now holds exactly these bytes;
//  -1  the file cannot be opened for writing (missing folder, no permission,
//      a folder or a FIFO at the name): nothing was written;
//  -2  it could be opened, but writing, flushing, closing or the rename
//      failed: the old file (if any) is kept.
// No temporary file remains after a failure, and a save clears away the
// temporary file a killed save left. Where no new file can be made beside a
// writable file, the file is rewritten in place: a failed write there puts
// the old bytes back (-2), but a crash during it can leave the file mixed.
int ReplaceFileContents(const char* path, const char* bytes, size_t size);

// Called by SaveScreenToFile for the start-up's temporary pictures: the same
// new file renamed over path, without the flushes (the file is read back at
// once and deleted on exit) and without the in-place fallback. 0, or -1 with
// nothing changed at path and no temporary file left.
int ReplaceScratchFile(const char* path, const void* bytes, size_t size);
