// The static evaluation of the current position written term by term, for
// the eval tool and the engine's "eval" command.
#pragma once

// Names of the ending codes of the material flags.
extern const char* const ENDING_NAMES[8];

// Evaluates the current position afresh (the evaluation cache is bypassed
// and left as it was) and returns every term as lines of text, ending with
// "eval N" from the side to move's view. Valid until the next call.
const char* evaluation_text();
