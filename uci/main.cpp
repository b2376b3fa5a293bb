#include "platform/streams.h"
#include "uci/commands.h"
#include "uci/startup.h"

int main() {
    // A reader that has gone shows as a failed write, which ends the engine
    // as "quit" does.
    keep_running_on_broken_pipe();
    print_banner();
    init_engine();
    new_game();
    for (;;) read_and_dispatch();
}
