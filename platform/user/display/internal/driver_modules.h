#pragma once
// Display drivers built as modules of their own (backend.h): <name>.so in the folder
// corvane-display beside the platform's UI library, in the build tree as where it is installed.
#include <string>

#include <platform/user/display/backend.h>

namespace platform::display {

// Loads the module of the driver `name` (kept loaded for the process) and answers its factory.
// Null, with a line naming the driver and the module in `problem`, for a name that is no
// driver's (only letters, digits, '-' and '_': a name never reaches outside the folder), a
// module that is missing, does not load, or is not a driver of this interface's version.
BackendFactory LoadDriverModule(const std::string& name, std::string& problem);

}  // namespace platform::display
