// A driver module built for an earlier version of the driver interface: its entry has the old
// name, which the window system must refuse rather than call.
extern "C" __attribute__((visibility("default"))) void* CorvaneDisplayDriverEntry_1() {
    return nullptr;
}
