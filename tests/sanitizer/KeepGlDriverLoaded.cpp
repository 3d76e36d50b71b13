// Linked into the sanitizer build only. Mesa's software renderer keeps a few
// process-lifetime allocations, and unloads itself before LeakSanitizer looks
// at exit: the allocations are then unreachable and their stacks show no
// module, so no suppression by library can name them. Holding the driver
// loaded keeps them reachable from its globals, where they belong.
#include <dlfcn.h>

#include <initializer_list>

namespace {

__attribute__((constructor)) void keepGlDriverLoaded() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"}) {
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE)) return;
    }
}

}  // namespace
