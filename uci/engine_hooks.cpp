#include "uci/engine_hooks.h"

#include "engine/engine.h"
#include "platform/output.h"
#include "uci/commands.h"
#include "uci/input.h"
#include "uci/report.h"

// One line, waiting for it, or every line that already waits.
static void serve_input(bool wait) {
    if (wait)
        read_and_dispatch();
    else
        while (input_pending()) read_and_dispatch();
}

void install_engine_hooks() {
    install_protocol_hooks(
        {serve_input, report_depth, report_current_move, report_line, report_time, report_bestmove, write_info_string});
}
