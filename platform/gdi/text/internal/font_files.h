#pragma once
// The platform's own font files: the only files its font set is built from. Internal to GDI.
//
// They are found by file name anywhere under one font folder: $CORVANE_FONT_DIR when it is set
// and not empty, else /usr/share/fonts, where their Debian packages put them. Whatever else that
// folder holds is never looked at, so no other installed font can take their place.
#include <string>
#include <vector>

namespace platform::gdi {

struct FontFile {
    const char* name;     // the file's name, as its package installs it
    const char* package;  // the Debian package that installs it
};
// Every file the font configuration binds a face name or a generic family to.
const std::vector<FontFile>& PlatformFontFiles();

std::string FontFolder();

struct FoundFontFiles {
    std::vector<std::string> paths;  // in the order of PlatformFontFiles()
    std::vector<FontFile> missing;
};
// Where a file appears more than once, the first path in byte order serves.
FoundFontFiles FindFontFiles(const std::string& folder);

// The one line for standard error that names what is missing from `folder` and how to install
// it; `none` when not a single file could be used, so that text cannot be drawn at all.
std::string MissingFontsLine(const std::string& folder, const std::vector<FontFile>& missing,
                             bool none);

}  // namespace platform::gdi
