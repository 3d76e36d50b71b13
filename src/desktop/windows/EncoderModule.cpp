/*
 * Loads the video encoder DLL from the program's folder when first asked, and makes encoders
 * through the function it exports. The module handle is kept between calls, and failures come back
 * as a null pointer with the reason in error.
 */
#include "EncoderModule.h"

#include "Platform.h"

#include <windows.h>

namespace EncoderModule {

std::string path() { return Platform::programFolder() + "quillmarsh-export.dll"; }

std::unique_ptr<VideoEncoding> make(std::string& error) {
    static HMODULE module = nullptr;
    const std::string where = path();
    // By its full path, and its own dependencies from its folder and the
    // system's only: never from the working folder or the PATH.
    if (!module) {
        // With a length of -1 the count includes the terminating null, so the second conversion
        // fills the buffer completely and leaves it terminated.
        const int wide = ::MultiByteToWideChar(CP_UTF8, 0, where.c_str(), -1, nullptr, 0);
        std::wstring name(wide > 0 ? static_cast<std::size_t>(wide) : 1, L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, where.c_str(), -1, &name[0], wide);
        // A failed load leaves module null, so the next call tries again.
        module = ::LoadLibraryExW(name.c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (!module) {
        error = "the video encoder could not be loaded (" + Platform::shownPath(where) + ", Windows error " +
                std::to_string(::GetLastError()) + ")";
        return nullptr;
    }
    auto makeEncoder = reinterpret_cast<VideoEncoding::MakeEncoder>(
        reinterpret_cast<void*>(::GetProcAddress(module, VideoEncoding::kMakeEncoder)));
    // The DLL loaded but does not export the expected function, as one that merely has the same
    // name would not.
    if (!makeEncoder) {
        error = "the video encoder could not be loaded (" + Platform::shownPath(where) + " has no " +
                VideoEncoding::kMakeEncoder + ")";
        return nullptr;
    }
    return std::unique_ptr<VideoEncoding>(makeEncoder());
}

}  // namespace EncoderModule
