#include <platform/base/corvane_version.h>

// The macro is expanded here, when the library is built, so the answer is the library's own
// version whatever header the program was compiled with.
const char* CorvaneVersion() {
    return CORVANE_VERSION_STRING;
}
