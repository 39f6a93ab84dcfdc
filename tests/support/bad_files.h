// Things that can stand where the game expects one of its data files, for
// the tables of the settings and high-score suites, and a snapshot of a
// folder tree to show that none of them was changed by a byte.
#pragma once
#include <map>
#include <string>

enum class BadFile {
    Missing,           // nothing at the name: the game creates the file
    Readable,          // the text as given: read as usual
    AtTheBound,        // the text padded with blanks to the read bound: still read
    Oversized,         // one byte above the bound: refused
    NoPermission,      // the text, mode 000: neither read nor written
    WriteOnly,         // the text, mode 200: written but not read
    SymlinkToDevZero,  // reads without end
    SymlinkToUrandom,
    DanglingSymlink,   // a symlink to nothing
    Fifo,              // an open for reading would wait for a writer
    Folder,
};

struct BadFileCase {
    const char* name;
    BadFile kind;
    bool read;  // the text's values are taken (else the defaults)
};
void PrintTo(const BadFileCase& c, std::ostream* os);

// Every kind, in one table.
extern const BadFileCase BadFileCases[11];

// Puts the thing at path (relative to the current folder); text is the
// content of the regular files among them. False on a failure to make it.
bool PlaceBadFile(BadFile kind, const std::string& path, const std::string& text);

// Every entry below folder (itself included): its kind, mode, link target,
// and for a regular file its bytes. Symlinks are not followed.
std::map<std::string, std::string> TreeSnapshot(const std::string& folder);

// After the game met `kind` at data/<name> in folder: the tree is as
// `before` to the byte, except that a Missing file now holds exactly
// `created` (and data/ itself may have grown by it).
void ExpectOnlyMissingCreated(const std::string& folder, const std::map<std::string, std::string>& before,
                              BadFile kind, const std::string& name, const std::string& created);
