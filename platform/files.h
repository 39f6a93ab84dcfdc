// Replacing a small data file so that a crash never leaves it cut short.
#pragma once
#include <cstddef>

// Writes bytes to a temporary file beside path, flushes it to the disk and
// renames it over path. Results:
//   0  the file now holds exactly these bytes;
//  -1  the file cannot be opened for writing (missing folder, no permission):
//      nothing was written;
//  -2  it could be opened, but writing, flushing, closing or the rename
//      failed: the old file (if any) is kept.
// No temporary file remains after a failure. Where no temporary file can be
// made beside a writable file, the file is rewritten in place instead.
int ReplaceFileContents(const char* path, const char* bytes, size_t size);
