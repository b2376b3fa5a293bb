// The command loop: reading one line and acting on it, the options, the
// "uci" reply and the new-game reset.
#pragma once

// Reads one line from standard input (blocking) and dispatches it. At the
// end of input the process ends as for "quit".
void read_and_dispatch();

// Acts on one command line. While a search runs only "ponderhit", "quit",
// "stop", "isready" and "ucinewgame" act: "ucinewgame" ends the search and
// resets once it has, "setoption" waits for its end, anything else is
// dropped. The line may be changed in place.
void dispatch_command(char* line);

// The three lines printed before anything else.
void print_banner();

// Identification, option lines and "uciok"; no option changes.
void reply_uci();
