// The options the engine offers, one record each: the record prints its
// "uci" line, reads and clamps a "setoption" value, and hands it to the
// engine. Adding an option is one record here and one row in the README.
#pragma once

#include <cstdint>

enum class OptionKind : uint8_t { Check, Spin, Combo, Button, String };

struct UciOption {
    const char* name;
    OptionKind kind;
    // As the "uci" line shows it: "true", a number, a choice, "<empty>".
    const char* default_text;
    int64_t min, max;  // a spin's range
    // A combo's choices, blank-separated.
    const char* choices;
    // The value read: a spin's number clamped to the range, a check's 0 or
    // 1, a combo's choice counted from 0, a string's text (a button gets
    // neither).
    void (*set)(int64_t number, const char* text);
};

// Every option, in the order of the "uci" reply.
extern const UciOption* const uci_options;
extern const int uci_option_count;

// The option lines of the "uci" reply.
void print_option_lines();

// "setoption name <name> [value <value>]"; the line has single blanks
// between its words. A malformed line, an unknown name or a value the
// option cannot read is ignored.
void set_option(char* line);
