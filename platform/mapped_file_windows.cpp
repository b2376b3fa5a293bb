// File views by CreateFileMapping; full paths by GetFullPathName; links by
// CreateHardLink, else CreateSymbolicLink (which needs the developer mode or
// the right to make one). Files are opened sharing delete, so a folder of
// tables can be removed once the engine no longer maps them.
#ifdef _WIN32
#include "platform/mapped_file.h"

#include <windows.h>

#include <cctype>
#include <system_error>

namespace {

// The system's own words for an error, without their full stop.
std::string system_error(DWORD code) {
    std::string text = std::system_category().message(int(code));
    while (!text.empty() && (text.back() == '.' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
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
        if (view)
            data = static_cast<const uint8_t*>(view);
        else
            error = system_error(GetLastError());
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

MappedFile::~MappedFile() {
    if (data) UnmapViewOfFile(data);
    if (mapping) CloseHandle(mapping);
}

// Drive paths, UNC paths (\\server\share\tables) and the long form
// (\\?\C:\tables) alike; whether the folder is there is for its reader to say.
std::string full_path(const std::string& path, std::string& error) {
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    std::string full(needed, '\0');
    const DWORD written = needed ? GetFullPathNameA(path.c_str(), needed, full.data(), nullptr) : 0;
    if (written == 0 || written >= needed) {
        error = system_error(GetLastError());
        return "";
    }
    full.resize(written);
    // "C:\tables\" is "C:\tables", but "C:\" stays the drive's root.
    while (full.size() > 3 && (full.back() == '\\' || full.back() == '/') && full[full.size() - 2] != ':')
        full.pop_back();
    return full;
}

std::string link_file(const std::string& target, const std::string& link) {
    if (CreateHardLinkA(link.c_str(), target.c_str(), nullptr)) return "";
    const DWORD hard_error = GetLastError();
    constexpr DWORD UNPRIVILEGED = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), UNPRIVILEGED)) return "";
    return system_error(hard_error) + ", and no symbolic link: " + system_error(GetLastError());
}
#endif
