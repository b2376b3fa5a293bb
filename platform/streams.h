// The standard streams as the operating system hands them over: raw bytes in,
// lines ending in a bare line feed out, and what a write to a vanished reader
// does. Line assembly lives above this.
#pragma once

// Readies the standard streams before anything is printed. On Windows the
// output is switched to binary mode, so lines end in a line feed alone, as
// on every other system, and a transcript is byte for byte the same.
void prepare_standard_streams();

// Waits for bytes on standard input and reads at most size of them. Returns
// the count read, or 0 at the end of input or on an error.
int read_input_bytes(char* buffer, int size);

// True when a read of standard input would not wait: bytes are waiting, or
// the input has ended or failed (the read then says so at once).
bool input_bytes_waiting();

// A write to an output whose reader has gone fails with an error the caller
// sees, instead of ending the process by a signal.
void keep_running_on_broken_pipe();

// Sends what is written to standard error nowhere until it is restored
// with the value returned: for a library that reports on it what the
// engine says better itself.
int hide_standard_error();
void restore_standard_error(int saved);
