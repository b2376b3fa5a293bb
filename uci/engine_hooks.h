// The protocol's side of the engine's hooks: its reports, and the input it
// serves while a search runs.
#pragma once

// Installs them; the engine and the fuzzing target call it at start-up.
void install_engine_hooks();
