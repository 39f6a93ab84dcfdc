/*
 * Creates, enters and removes a scratch run folder for each test. The constructor records the
 * working directory, makes a unique temporary folder, links img/ and sound/ from the given run
 * folder when asked, and changes into it. The destructor changes back before deleting. The file
 * helpers resolve paths against the folder, not the current directory.
 */
#include "tests/support/run_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

// TF_RUN_DIR and TF_SOURCE_DIR must be defined when this file is compiled.
const char* RunDir() { return TF_RUN_DIR; }
const char* SourceDir() { return TF_SOURCE_DIR; }

ScratchRunFolder::ScratchRunFolder(Assets assets, bool withDataDir, const std::string& runDir) {
    previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "treatfever-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so pattern must be a writable string; if it
    // fails the constructor throws, and no destructor runs.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    if (assets == WithAssets) {
        // The assets are linked, not copied, and remove_all deletes the links without following
        // them.
        fs::create_directory_symlink(fs::path(runDir) / "img", fs::path(path) / "img");
        fs::create_directory_symlink(fs::path(runDir) / "sound", fs::path(path) / "sound");
    }
    if (withDataDir) fs::create_directory(fs::path(path) / "data");
    fs::current_path(path);
}

ScratchRunFolder::~ScratchRunFolder() {
    std::error_code ec;
    fs::current_path(previous, ec);
    // Owner permissions are restored on data/ first, so a test that locked it cannot stop
    // remove_all; every step reports into ec, so the destructor does not throw.
    fs::permissions(fs::path(path) / "data", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

std::string ScratchRunFolder::Read(const std::string& relative) const {
    std::ifstream in(fs::path(path) / relative, std::ios::binary);
    std::ostringstream s;
    // A missing file leaves the stream failed, and it reads as an empty string.
    s << in.rdbuf();
    return s.str();
}

bool ScratchRunFolder::Exists(const std::string& relative) const {
    return fs::exists(fs::path(path) / relative);
}

void ScratchRunFolder::Write(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(fs::path(path) / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
}
