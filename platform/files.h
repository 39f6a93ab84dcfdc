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

// Never blocks (a FIFO is opened non-blocking and refused) and never reads
// more than MaxDataFileBytes + 1 bytes.
DataFileRead ReadDataFile(const char* path, std::string& bytes);

// Called by LoadSettings and LoadHighScores, whose records already hold the
// defaults: true when bytes holds the file to read them from. Only a Missing
// file is created, holding `defaults` (whose reading gives the defaults the
// caller has); an Unreadable one is left as it is.
bool ReadOrCreateDataFile(const char* path, std::string& bytes, const char* defaults, size_t size);

// Called by the settings and high-score writers. Writes bytes to a new file
// beside path with a unique name (from mkostemps, given the old file's
// permissions, or 0666 less the umask for a new one), flushes it to the disk
// and renames it over path. Results:
//   0  the file now holds exactly these bytes;
//  -1  the file cannot be opened for writing (missing folder, no permission,
//      a folder or a FIFO at the name): nothing was written;
//  -2  it could be opened, but writing, flushing, closing or the rename
//      failed: the old file (if any) is kept.
// No temporary file remains after a failure, and a save clears away the
// temporary files a killed save left (never one another copy of the game is
// still writing: a writer keeps its file locked until it is renamed). Where
// no new file can be made beside a writable file, the file itself is
// rewritten in place, unless it is a symlink or has other hard links (-1):
// a failed write there puts the old bytes back (-2), but a crash during it
// can leave the file mixed. A write past the file size limit fails (-2); it
// never ends the process.
int ReplaceFileContents(const char* path, const char* bytes, size_t size);

// Called by SaveScreenToFile for the start-up's temporary pictures: the same
// new file renamed over path, without the flushes (the file is read back at
// once and deleted on exit) and without the in-place fallback. 0, or -1 with
// nothing changed at path and no temporary file left. The file written is
// remembered, and removed if the process ends through exit() before the game
// removes it itself (Xlib ends the process that way when the display goes).
int ReplaceScratchFile(const char* path, const void* bytes, size_t size);

// Called by the exit path for each temporary picture: removes the file at
// path only if it is the one ReplaceScratchFile last wrote there, never what
// someone else put at that name since (or before a failed write). 0 when path
// was one of ours, else -1.
int RemoveScratchFile(const char* path);
