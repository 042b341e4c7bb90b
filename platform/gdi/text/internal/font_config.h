#pragma once
// Loading the platform's own fontconfig configuration (fonts/corvane-fonts.conf in the
// sources). Internal to GDI.
//
// The file is looked for next to the UI platform library (the build and the installation put
// it there), then in the source tree the library was built from. The first that parses is
// used. When none does, fontconfig's system configuration serves, without
// the platform's face bindings.
#include <fontconfig/fontconfig.h>

#include <string>

namespace platform::gdi {

struct LoadedFontConfig {
    FcConfig* config = nullptr;  // owned by the caller; null only when fontconfig cannot start
    std::string file;            // the file loaded, "" for the system configuration
};
LoadedFontConfig LoadFontConfig();

}  // namespace platform::gdi
