#pragma once
// Symbols are hidden by default; these mark what a shared library exports. On ELF the same
// attribute serves the library that defines a symbol and the programs that use it.
#define PLATFORM_API __attribute__((visibility("default")))
#define CORVANE_API __attribute__((visibility("default")))
