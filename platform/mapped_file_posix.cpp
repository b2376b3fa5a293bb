// File views by mmap; full paths by realpath; links by symlink.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// Failure is told only through error: an empty file also leaves data null, and a failed mapping
// leaves size set.
MappedFile::MappedFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        // A folder can be opened read-only, so it has to be turned away here.
        error = "not a regular file";
    } else {
        size = uint64_t(st.st_size);
        // mmap refuses a length of zero.
        void* view = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
        if (view == MAP_FAILED)
            error = std::strerror(errno);
        else
            data = static_cast<const uint8_t*>(view);
    }
    // The mapping outlives its descriptor.
    if (fd >= 0) close(fd);
}

MappedFile::~MappedFile() {
    if (data) munmap(const_cast<uint8_t*>(data), size);
}

std::string full_path(const std::string& path, std::string& error) {
    char resolved[PATH_MAX];
    // Every part of the path must exist, or realpath fails.
    if (realpath(path.c_str(), resolved)) return resolved;
    error = std::strerror(errno);
    return "";
}

// A symbolic link works across file systems, which a hard link does not.
std::string link_file(const std::string& target, const std::string& link) {
    // The target text is stored as given, so a relative one is resolved from the link's folder; an
    // existing name at link is an error.
    return symlink(target.c_str(), link.c_str()) == 0 ? "" : std::strerror(errno);
}
#endif
