// Linked into the sanitizer build only: the options every run of it starts
// from, whatever ASAN_OPTIONS then adds.
//
// intercept_tls_get_addr=0: with that interception on, this compiler's
// runtime works out the extent of each dynamically allocated thread-local
// block from a header that older C libraries put in front of it. When such a
// block happens to start 16 bytes past a page boundary, it reads that
// "header" out of the allocator's own bookkeeping, and LeakSanitizer's check
// at exit then scans from a small bogus address and crashes ("Tracer caught
// signal 11"). Mesa allocates one such block in the first frame a window
// shows. Without the interception the blocks are still found, through the C
// library's own thread-local tables.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
