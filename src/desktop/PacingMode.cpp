/*
 * Translates pacing modes to their names and back through one table, ignoring the case of what is
 * read.
 */
#include "PacingMode.h"

namespace {

struct Named {
    PacingMode mode;
    const char* name;
};

const Named kModes[] = {
    {PacingMode::Auto, "auto"}, {PacingMode::Vsync, "vsync"}, {PacingMode::Vrr, "vrr"}, {PacingMode::Off, "off"}};

bool sameWord(const std::string& word, const char* name) {
    std::string lowered = word;
    // Only ASCII letters are lowered, independent of the locale: "VSync" matches "vsync".
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered == name;
}

}  // namespace

namespace Pacing {

const char* nameOf(PacingMode mode) {
    for (const Named& named : kModes)
        if (named.mode == mode) return named.name;
    // Reached only by a value that is not in the table.
    return "auto";
}

bool read(const std::string& word, PacingMode& mode) {
    for (const Named& named : kModes)
        if (sameWord(word, named.name)) {
            mode = named.mode;
            return true;
        }
    // On an unknown word `mode` keeps the caller's value.
    return false;
}

const char* offeredList() { return "auto, vsync, vrr or off"; }

}  // namespace Pacing
