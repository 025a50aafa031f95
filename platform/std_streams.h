// Standard input, output and error that a program was started without.
//
// A closed descriptor 0, 1 or 2 would be handed to the next file the program
// opens (a shot, a pipe to the window viewer), and the program would then read
// its keys from that file or write its screen into it. HoldStandardStreams()
// puts /dev/null in every closed slot before anything else is opened, opened
// the other way round (write-only on 0, read-only on 1 and 2), so that the slot
// still behaves like the closed descriptor did: reading standard input fails
// (its end) and writing standard output fails (an output failure that is
// reported), but no later file can take the slot.
#pragma once

namespace urok {

// Fills the closed slots among 0, 1 and 2. Cheap and safe to call again.
void HoldStandardStreams();

}  // namespace urok
