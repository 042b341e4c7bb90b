#pragma once
// The one folder the demo writes into.
#include <string>

namespace demo {

// `requested` empty: makes a fresh folder "corvane-demo-XXXXXX" under $TMPDIR (or /tmp).
// Otherwise makes `requested` (and its missing parents) unless it exists as a folder. Answers
// the folder's path, or empty with `error` set.
std::string PrepareWorkFolder(const std::string& requested, std::string& error);

}  // namespace demo
