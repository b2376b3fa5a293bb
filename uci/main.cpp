#include "uci/commands.h"
#include "uci/startup.h"

int main() {
    print_banner();
    init_engine();
    new_game();
    for (;;) read_and_dispatch();
}
