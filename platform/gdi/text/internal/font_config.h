#pragma once
// The platform's own fontconfig configuration and font set. Internal to GDI.
//
// The configuration (fonts/corvane-fonts.conf in the sources) holds only this platform's rules:
// it includes nothing of the system's. It is looked for in the package's data folder
// (share/corvane), found from the folder of the UI platform library (the build tree and the
// installation both lay it out so), then in the source tree the library was built from.
// The font set is exactly the platform's own files (font_files.h), added one by one; fontconfig
// scans no folder. So the face that draws a character is decided by these rules and files alone,
// the same on every machine that has the files, whatever else is installed.
#include <fontconfig/fontconfig.h>

#include <string>

namespace platform::gdi {

struct LoadedFontConfig {
    FcConfig* config = nullptr;  // owned by the caller; null when no face can be used
    std::string file;            // the configuration file loaded, "" when none could be
    std::string folder;          // the font folder searched
    std::string problem;  // one line for standard error about what is missing, "" when nothing is
};
LoadedFontConfig LoadFontConfig();

}  // namespace platform::gdi
