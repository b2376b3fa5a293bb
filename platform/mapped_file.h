// Read-only views of whole files, full paths, and links to files in a
// private folder.
#pragma once

#include <cstdint>
#include <string>

// A read-only view of a whole file, unmapped when it goes; the file itself
// is closed as soon as it is mapped, and never held against deletion.
struct MappedFile {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    std::string error;  // why the file cannot be viewed, "" when it can

    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

private:
    [[maybe_unused]] void* mapping = nullptr;  // the system's handle of the view (Windows only)
};

// The absolute form of a path, without "." and ".." (and on POSIX without
// links), by which the same folder named twice is known; "" when the system
// cannot say, with the reason in error.
std::string full_path(const std::string& path, std::string& error);

// Makes link a name for the file at target: a hard link where the system
// can make one (same volume), else a symbolic link. "" when done, else why not.
std::string link_file(const std::string& target, const std::string& link);
