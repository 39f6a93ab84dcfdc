// A file cut short while a program reads it, as when new pictures are copied
// into img/ while the game starts. Preloaded into the real program by
// tests/shell_startup_test.sh, and linked into tests/bmp_load_test.cpp: once
// fstat has told its caller the size of the file whose path ends in
// $TF_CUT_FILE, the file is cut to $TF_CUT_TO bytes. Every other fstat, and
// every fstat while TF_CUT_FILE is unset, is left alone.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fstat(int fd, struct stat* st) noexcept {
    using Fstat = int (*)(int, struct stat*);
    static const Fstat real = reinterpret_cast<Fstat>(dlsym(RTLD_NEXT, "fstat"));
    const int result = real(fd, st);
    const char* name = std::getenv("TF_CUT_FILE");
    const char* to = std::getenv("TF_CUT_TO");
    if (result != 0 || !name || !to || !S_ISREG(st->st_mode)) return result;
    char link[32], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    const size_t len = std::strlen(name);
    if (n < 0 || static_cast<size_t>(n) < len) return result;
    path[n] = '\0';
    const off_t size = std::atoll(to);
    if (std::strcmp(path + n - len, name) == 0 && st->st_size > size && truncate(path, size) != 0)
        std::perror("cut_after_fstat");
    return result;
}
