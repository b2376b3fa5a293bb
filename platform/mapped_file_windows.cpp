// File views by CreateFileMapping; links by CreateHardLink, else
// CreateSymbolicLink (which needs the developer mode or the right to make
// one). Files are opened sharing delete, so a folder of tables can be
// removed once the engine no longer maps them.
#ifdef _WIN32
#include "platform/mapped_file.h"

#include <windows.h>

#include <cstdio>

namespace {

std::string system_error(DWORD code) {
    char text[64];
    std::snprintf(text, sizeof text, "system error %lu", static_cast<unsigned long>(code));
    return text;
}

}  // namespace

MappedFile::MappedFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "not a regular file";
        return;
    }
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER bytes;
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &bytes)) {
        error = system_error(GetLastError());
    } else if ((size = uint64_t(bytes.QuadPart)) > 0) {
        mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (view) data = static_cast<const uint8_t*>(view);
        else error = system_error(GetLastError());
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

MappedFile::~MappedFile() {
    if (data) UnmapViewOfFile(data);
    if (mapping) CloseHandle(mapping);
}

std::string link_file(const std::string& target, const std::string& link) {
    if (CreateHardLinkA(link.c_str(), target.c_str(), nullptr)) return "";
    const DWORD hard_error = GetLastError();
    constexpr DWORD UNPRIVILEGED = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), UNPRIVILEGED)) return "";
    return system_error(hard_error) + ", and no symbolic link: " + system_error(GetLastError());
}
#endif
