/*
 * Builds each kind of unsuitable data file at a path and records a folder tree in enough detail to
 * show that a run changed nothing. A test places one case from BadFileCases with PlaceBadFile,
 * takes a TreeSnapshot, runs the game, then calls ExpectOnlyMissingCreated. That call snapshots
 * again and compares, allowing only the file a Missing case is expected to create. PrintTo lets
 * gtest show a case by its name.
 */
#include "tests/support/bad_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace fs = std::filesystem;

// gtest uses this overload when printing a parameter, so failure output shows e.g. "Oversized"
// instead of the struct's bytes.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// The read flag is true only for Readable and AtTheBound; every other kind must leave the game on
// its defaults.
const BadFileCase BadFileCases[11] = {
    {"Missing", BadFile::Missing, false},
    {"Readable", BadFile::Readable, true},
    {"AtTheBound", BadFile::AtTheBound, true},
    {"Oversized", BadFile::Oversized, false},
    {"NoPermission", BadFile::NoPermission, false},
    {"WriteOnly", BadFile::WriteOnly, false},
    {"SymlinkToDevZero", BadFile::SymlinkToDevZero, false},
    {"SymlinkToUrandom", BadFile::SymlinkToUrandom, false},
    {"DanglingSymlink", BadFile::DanglingSymlink, false},
    {"Fifo", BadFile::Fifo, false},
    {"Folder", BadFile::Folder, false},
};

bool PlaceBadFile(BadFile kind, const std::string& path, const std::string& text) {
    // Opening with trunc creates the file or empties one already there; the result is the stream's
    // state after the flush, false if opening or writing failed.
    auto write = [&path](const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool>(out.flush());
    };
    std::error_code ec;
    switch (kind) {
        // Places nothing and succeeds only if no entry is at the path; symlink_status does not
        // follow links, so a dangling symlink counts as present.
        case BadFile::Missing: return !fs::exists(fs::symlink_status(path));
        case BadFile::Readable: return write(text);
        // The pad brings the file to exactly MaxDataFileBytes, e.g. 10 bytes of text get
        // MaxDataFileBytes - 10 blanks; text must not be longer than the bound, since the count is
        // unsigned.
        case BadFile::AtTheBound: return write(text + std::string(MaxDataFileBytes - text.size(), ' '));
        // One byte more than AtTheBound, the smallest size that must be refused.
        case BadFile::Oversized: return write(text + std::string(MaxDataFileBytes + 1 - text.size(), ' '));
        // The text is written while the file is still writable, and only then are all permission
        // bits dropped.
        case BadFile::NoPermission: return write(text) && chmod(path.c_str(), 0) == 0;
        // 0200 leaves only the owner's write bit.
        case BadFile::WriteOnly: return write(text) && chmod(path.c_str(), 0200) == 0;
        // The error_code overload reports failure in ec instead of throwing, e.g. when something
        // already sits at the path.
        case BadFile::SymlinkToDevZero: fs::create_symlink("/dev/zero", path, ec); return !ec;
        case BadFile::SymlinkToUrandom: fs::create_symlink("/dev/urandom", path, ec); return !ec;
        case BadFile::DanglingSymlink: fs::create_symlink("no-such-file", path, ec); return !ec;
        case BadFile::Fifo: return mkfifo(path.c_str(), 0644) == 0;
        // create_directory returns false with ec clear when the folder already exists, so an
        // existing folder also counts as a failure.
        case BadFile::Folder: return fs::create_directory(path, ec) && !ec;
    }
    // Reached only for a value outside the enum.
    return false;
}

// Keys are full paths built from folder and values are one text line each, so one std::map
// comparison checks the whole tree.
std::map<std::string, std::string> TreeSnapshot(const std::string& folder) {
    std::map<std::string, std::string> entries;
    auto add = [&entries](const fs::path& p) {
        struct stat st;
        // lstat describes a symlink itself rather than its target; an entry that cannot be stat'ed
        // is left out.
        if (lstat(p.c_str(), &st) != 0) return;
        // Owner and inode are included, so a change of owner, or a file replaced by a new one with
        // the same bytes, still shows as a difference.
        std::string what = "mode " + std::to_string(st.st_mode) + " owner " + std::to_string(st.st_uid) +
                           " inode " + std::to_string(st.st_ino) + " size " + std::to_string(st.st_size);
        // Only symlinks and regular files get more detail; a FIFO or device is never opened, so
        // taking a snapshot cannot block on the Fifo case or read /dev/zero.
        if (S_ISLNK(st.st_mode)) {
            what += " -> " + fs::read_symlink(p).string();
        } else if (S_ISREG(st.st_mode)) {
            std::ifstream in(p, std::ios::binary);  // root reads even a mode 000 file
            what += " bytes " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        entries[p.string()] = what;
    };
    add(folder);
    // By default the iterator does not descend through directory symlinks, and it throws if a
    // folder below cannot be opened.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) add(entry.path());
    return entries;
}

// For Missing, the file's content is checked first; then that file is dropped and data/'s earlier
// entry is put back, so the final comparison ignores only those two changes.
void ExpectOnlyMissingCreated(const std::string& folder, const std::map<std::string, std::string>& before,
                              BadFile kind, const std::string& name, const std::string& created) {
    auto after = TreeSnapshot(folder);
    if (kind == BadFile::Missing) {
        const std::string path = folder + "/data/" + name;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, created) << path;
        after.erase(path);
        // at() throws if data/ was absent from the earlier snapshot.
        after[folder + "/data"] = before.at(folder + "/data");  // its size grows on some file systems
    }
    EXPECT_EQ(after, before);
}
