// SDL's video start-up loads the system's display libraries (libdbus, X11 and their plug-ins),
// which keep process-wide allocations until exit and are partly unloaded again by SDL_Quit, so
// LeakSanitizer can neither free nor attribute them. Leak checking of our own code is done by
// the headless tests; this program only checks behaviour on a real display.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() {
    return 1;
}
