#pragma once
// The one form of a document's path that both reading and saving use. Internal to the INI code
// and to LoadClientIni.
#include <string>

namespace corvane::ini {

// `path` made absolute with "." and ".." folded by its text (as the platform's full-path call
// does, of any length), so that the directories a save creates and the file it writes are the
// ones the path names, also when a directory on the way does not exist yet. The path as given
// when it cannot be made absolute.
std::wstring FoldedPath(const wchar_t* path);

}  // namespace corvane::ini
