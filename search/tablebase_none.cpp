// A build without the Fathom library: no table is ever loaded, so every
// probe fails and callers need no test of their own.
#if !VELDOR_SYZYGY
#include <cstring>

#include "search/tablebase.h"

TablebaseLoad load_tablebases(const char* paths) {
    TablebaseLoad load;
    if (std::strcmp(paths, "") != 0 && std::strcmp(paths, "<empty>") != 0)
        load.left_out.push_back({paths, "this build of the engine probes no tablebases"});
    return load;
}

bool tablebase_prober_built() { return false; }

bool tablebase_read_faulted() { return false; }

std::string reload_after_read_fault() { return ""; }

int tablebase_pieces() { return 0; }

Wdl probe_wdl() { return WDL_FAILED; }

bool probe_root(bool, bool, TablebaseRoot& root) {
    root.by_dtz = false;
    root.wdl = WDL_FAILED;
    root.dtz = 0;
    root.count = 0;
    return false;
}
#endif
