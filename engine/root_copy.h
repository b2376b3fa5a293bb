// The root the helpers search: the main thread publishes the root it has set
// up, and each helper copies it before its search.
#pragma once

void publish_root();
// Also clears the helper's history, move gains and evaluation cache when a
// new game or Clear Hash came since its last search.
void copy_root();

// The helpers clear their history, move gains and evaluation caches at the
// start of the next search that runs.
void forget_helper_searches();
