// Reads of mapped files that survive the file changing beneath them: a read
// past the end of a file cut short faults (SIGBUS on POSIX, an in-page error
// on Windows), and the fault then ends only the read, on the thread that
// made it.
#pragma once

// Takes over the faults of mapped reads from now on. Once, before the first
// guarded read; a fault outside a guarded read still ends the process.
void catch_mapped_read_faults();

// Runs read(context) on this thread. False when a read of mapped memory in
// it faulted: it was ended where it stood, so it must hold no lock and
// leave nothing the caller relies on half done.
bool run_guarded(void (*read)(void* context), void* context);
