// Standard input on Windows, read by a thread of its own. Neither kind of
// input has a reliable test for waiting bytes: a console reports input
// events, not lines (a key released or the window resized is an event too),
// and PeekNamedPipe fails on the pipes Wine gives a program. The thread
// blocks in the read instead and hands each read over to the engine, which
// takes the bytes from the hand-over buffer.
#ifdef _WIN32
#include "platform/streams.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The system's locks and condition variables need no destruction, so the
// thread may still be waiting in its read when the process exits.
struct InputFeed {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    char bytes[16384];
    int start = 0;
    int end = 0;
    bool ended = false;
};
InputFeed feed;
bool reader_started = false;

void wait_for_change() { SleepConditionVariableSRW(&feed.changed, &feed.lock, INFINITE, 0); }

// Each read goes into the buffer once the engine has taken the one before;
// a failed or empty read is the end of input (a closed pipe, the end of a
// file).
DWORD WINAPI read_input(void* handle) {
    char chunk[sizeof feed.bytes];
    for (;;) {
        DWORD n = 0;
        const bool read = ReadFile(handle, chunk, sizeof chunk, &n, nullptr) && n > 0;
        AcquireSRWLockExclusive(&feed.lock);
        while (feed.start < feed.end) wait_for_change();
        if (read) {
            std::memcpy(feed.bytes, chunk, n);
            feed.start = 0;
            feed.end = int(n);
        }
        feed.ended = !read;
        ReleaseSRWLockExclusive(&feed.lock);
        WakeAllConditionVariable(&feed.changed);
        if (!read) return 0;
    }
}

// Without its thread the input counts as ended at once.
void start_reader() {
    if (reader_started) return;
    reader_started = true;
    HANDLE reader = CreateThread(nullptr, 0, read_input, GetStdHandle(STD_INPUT_HANDLE), 0, nullptr);
    if (reader)
        CloseHandle(reader);
    else
        feed.ended = true;
}

}  // namespace

void prepare_standard_streams() { _setmode(_fileno(stdout), _O_BINARY); }

// Windows has no such signal: the write to a closed pipe just fails.
void keep_running_on_broken_pipe() {}

int read_input_bytes(char* buffer, int size) {
    start_reader();
    AcquireSRWLockExclusive(&feed.lock);
    while (feed.start == feed.end && !feed.ended) wait_for_change();
    int n = feed.end - feed.start;
    if (n > size) n = size;
    std::memcpy(buffer, feed.bytes + feed.start, size_t(n));
    feed.start += n;
    ReleaseSRWLockExclusive(&feed.lock);
    WakeAllConditionVariable(&feed.changed);
    return n;
}

bool input_bytes_waiting() {
    start_reader();
    AcquireSRWLockShared(&feed.lock);
    const bool waiting = feed.start < feed.end || feed.ended;
    ReleaseSRWLockShared(&feed.lock);
    return waiting;
}

int hide_standard_error() {
    std::fflush(stderr);
    const int saved = _dup(2);
    const int sink = _open("NUL", _O_WRONLY);
    if (saved >= 0 && sink >= 0) _dup2(sink, 2);
    if (sink >= 0) _close(sink);
    return saved;
}

void restore_standard_error(int saved) {
    std::fflush(stderr);
    if (saved < 0) return;
    _dup2(saved, 2);
    _close(saved);
}
#endif
