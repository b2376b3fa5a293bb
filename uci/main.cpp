#include "platform/streams.h"
#include "uci/commands.h"
#include "uci/startup.h"

int main() {
    prepare_standard_streams();
    print_banner();
    init_engine();
    new_game();
    for (;;) read_and_dispatch();
}
