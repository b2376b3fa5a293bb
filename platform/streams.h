// Standard input and output as the protocol uses them: bytes in, for the
// line reader to split, and lines ending in a bare line feed out.
#pragma once

// Readies the standard streams before anything is printed. On Windows the
// output is switched to binary mode, so lines end in a line feed alone, as
// on every other system, and a transcript is byte for byte the same.
void prepare_standard_streams();

// Reads at most size bytes of standard input, waiting until there is at
// least one. Returns the count, or 0 at the end of input or on an error.
int read_input_bytes(char* buffer, int size);

// True when read_input_bytes would return without waiting: bytes are there,
// or the input has ended. A test that fails also says true, as the read then
// simply waits for the bytes.
bool input_bytes_waiting();
