// The standard streams as the operating system hands them over: raw bytes in,
// and what a write to a vanished reader does. Line assembly lives above this.
#pragma once

// Waits for bytes on standard input and reads at most size of them. Returns
// the count read, or 0 at the end of input or on an error.
int read_input_bytes(char* buffer, int size);

// True when a read of standard input would not wait: bytes are waiting, or
// the input has ended or failed (the read then says so at once).
bool input_bytes_waiting();

// A write to an output whose reader has gone fails with an error the caller
// sees, instead of ending the process by a signal.
void keep_running_on_broken_pipe();
