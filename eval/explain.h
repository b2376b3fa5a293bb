// The static evaluation of the current position printed term by term, for
// the eval tool and the engine's "eval" command.
#pragma once

// Names of the ending codes of the material flags.
extern const char* const ENDING_NAMES[8];

// Evaluates the current position afresh (the evaluation cache is bypassed
// and left as it was) and prints every term, ending with "eval N" from the
// side to move's view.
void print_evaluation();
