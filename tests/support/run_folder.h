// A scratch copy of the run folder for one test: a fresh temporary directory
// with img/ and sound/ linked from the built run folder (or, for
// bench/game_bench.cpp, another build's) and an empty data/.
// The constructor changes into it; the destructor changes back and removes it.
#pragma once
#include <string>

// The built run folder (build/game) and the source tree.
const char* RunDir();
const char* SourceDir();

struct ScratchRunFolder {
    enum Assets { WithAssets, WithoutAssets };
    explicit ScratchRunFolder(Assets assets = WithAssets, bool withDataDir = true,
                              const std::string& runDir = RunDir());
    ~ScratchRunFolder();
    ScratchRunFolder(const ScratchRunFolder&) = delete;
    ScratchRunFolder& operator=(const ScratchRunFolder&) = delete;

    std::string path;      // absolute path of the scratch folder
    std::string previous;  // working directory before

    // Whole content of a file below the folder ("" when missing), and whether
    // it exists.
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
};
