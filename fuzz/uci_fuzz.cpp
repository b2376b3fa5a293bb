// Fuzzes the engine's protocol front end: arbitrary bytes arrive on standard
// input exactly as a GUI's lines would and go through the engine's own line
// reader and dispatcher. Searches are cut to two plies and the table kept
// small so that each input runs in milliseconds.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "engine/game.h"
#include "engine/limits.h"
#include "engine/startup.h"
#include "engine/threads.h"
#include "search/tt.h"
#include "uci/commands.h"
#include "uci/engine_hooks.h"
#include "uci/input.h"

// "quit" and the end of a search that waits for input leave through exit();
// the link wraps exit so that such an input returns to the fuzzer instead.
static std::jmp_buf input_done;
static bool inside_input = false;

extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (inside_input) std::longjmp(input_done, 1);
    __real_exit(status);
}

static int feed_fd = -1;  // write end of the pipe that is the engine's standard input

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    dup2(fds[0], 0);
    feed_fd = fds[1];
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    init_engine();
    install_engine_hooks();
    set_hash_size(4);
    new_game();
    return 0;
}

static void write_all(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(feed_fd, data, size);
        if (n <= 0) std::abort();
        data += n;
        size -= size_t(n);
    }
}

// The number in a line after the option's name and " value ", at most
// limit; true when the option is not named.
static bool value_within(const std::string& line, const char* named, long limit) {
    const size_t at = line.find(named);
    return at == std::string::npos || std::strtol(line.c_str() + at + std::strlen(named), nullptr, 10) <= limit;
}

// Keeps searches and tables tiny: "go" lines get a two-ply limit appended
// (a perft count, whose last depth counts, gets two plies too), and Hash
// values above 16 MB and Threads above 4 are not passed on: 256 helpers,
// each with its own tables, outgrow the fuzzer's memory limit.
static bool rewrite(std::string& line) {
    if (!line.compare(0, 2, "go")) line += line.find("perft") != std::string::npos ? " depth 2 perft 2" : " depth 2";
    return value_within(line, "name Hash value ", 16) && value_within(line, "name Threads value ", 4);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 900000) return 0;  // the pipe holds the whole input and the closing quit
    // Outside the frames that "quit" leaves by its jump.
    static std::string line;
    write_all(reinterpret_cast<const char*>(data), size);
    write_all("\nquit\n", 6);
    inside_input = true;
    if (!setjmp(input_done)) {
        for (const char* text; (text = read_line());) {
            line = text;
            if (rewrite(line)) dispatch_command(line.data());
        }
    }
    inside_input = false;
    // "quit" may have left a search whose helpers still run: they are
    // stopped and parked before the next input starts one.
    stop_helper_searches();
    await_parked_helpers();
    // An input may end in the middle of a search or of its own lines.
    while (input_pending()) read_line();
    searching = false;
    // Each input starts in standard chess with one thread, so that an input
    // found runs alone as it did in the run.
    chess960 = false;
    line = "setoption name Threads value 1";
    dispatch_command(line.data());
    new_game();
    return 0;
}
