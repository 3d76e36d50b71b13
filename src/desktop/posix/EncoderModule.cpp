/*
 * Loads the video encoder library from the program's folder when first asked, and makes encoders
 * through the function it exports.
 */
#include "EncoderModule.h"

#include "Platform.h"

#include <dlfcn.h>

namespace EncoderModule {

std::string path() { return Platform::programFolder() + "quillmarsh-export.so"; }

std::unique_ptr<VideoEncoding> make(std::string& error) {
    static void* module = nullptr;
    const std::string where = path();
    // RTLD_NOW resolves the module's symbols at once, so a missing one is reported here. A failed
    // load leaves module null, and the next call tries again.
    if (!module) module = ::dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        error = "the video encoder could not be loaded (" + std::string(why ? why : where) + ")";
        return nullptr;
    }
    auto makeEncoder = reinterpret_cast<VideoEncoding::MakeEncoder>(::dlsym(module, VideoEncoding::kMakeEncoder));
    if (!makeEncoder) {
        error = "the video encoder could not be loaded (" + where + " has no " + VideoEncoding::kMakeEncoder + ")";
        return nullptr;
    }
    return std::unique_ptr<VideoEncoding>(makeEncoder());
}

}  // namespace EncoderModule
