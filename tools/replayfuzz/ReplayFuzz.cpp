// Feeds damaged replays to the decoder and, when one still decodes, to a
// playback through the rules alone, to its end: bit flips, truncations,
// inserted and deleted bytes, size fields set huge and splices of the
// committed replays, each sometimes resealed with a correct checksum so the
// damage reaches the parser behind it. Deterministic from its seed. Needs no
// display. Run from the repository root (the game's pictures are read from
// there), best in the sanitizer build:
//
//   quillmarsh_replay_fuzz [--seconds S] [--iterations N] [--seed K]
//                          [--passes P] [replay files...]
//
// A playback goes to the replay's end, or to its 65,536th pass (more than a
// committed replay holds; a damaged count may claim millions): --passes P
// sets that bound. With no files it takes
// tests/replays/*.qmreplay. Prints one line of totals;
// exits 1 if the decoder broke a promise (an error that is empty or more than
// one line, or accepted data that does not encode back to the same replay).

#include "Assets.h"
#include "ReplayHarness.h"
#include "UserFiles.h"


#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
    double seconds = 0;
    std::uint64_t iterations = 0;
    std::uint64_t seed = 1;
    std::uint64_t passes = 65536;
    std::vector<std::string> files;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (arg != name || i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        if (const char* v = value("--seconds"))
            options.seconds = std::atof(v);
        else if (const char* v = value("--iterations"))
            options.iterations = std::strtoull(v, nullptr, 10);
        else if (const char* v = value("--seed"))
            options.seed = std::strtoull(v, nullptr, 10);
        else if (const char* v = value("--passes"))
            options.passes = std::strtoull(v, nullptr, 10);
        else if (arg.rfind("--", 0) == 0)
            return false;
        else
            options.files.push_back(arg);
    }
    if (options.seconds <= 0 && options.iterations == 0) options.iterations = 1000;
    return true;
}

std::vector<std::string> committedReplays() {
    std::vector<std::string> files;
    const std::string folder = "tests/replays";
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            const std::string ext = ReplayFile::kExtension;
            if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
                files.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Offsets of the header's fields, read from an undamaged file.
std::size_t payloadSizeAt(const std::string& bytes) {
    return bytes.size() > 10 ? 11 + static_cast<unsigned char>(bytes[10]) : 0;
}

void putLittle(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Makes the length field and the checksum agree with the damaged bytes again.
void reseal(std::string& bytes) {
    const std::size_t sizeAt = payloadSizeAt(bytes);
    if (bytes.size() < sizeAt + 4 + 8) return;
    putLittle(bytes, sizeAt, bytes.size() - sizeAt - 4 - 8, 4);
    const std::size_t body = bytes.size() - 8;
    putLittle(bytes, body, ReplayFile::fnv1a(bytes.data(), body), 8);
}

std::string mutate(const std::vector<std::string>& originals, std::mt19937_64& random,
                   std::string& how) {
    auto pick = [&](std::uint64_t n) { return n == 0 ? 0 : random() % n; };
    std::string bytes = originals[pick(originals.size())];
    const int rounds = 1 + static_cast<int>(pick(3));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(6)) {
            case 0: {
                how += "flip ";
                const int flips = 1 + static_cast<int>(pick(8));
                for (int i = 0; i < flips && !bytes.empty(); ++i)
                    bytes[pick(bytes.size())] ^= static_cast<char>(1 << pick(8));
                break;
            }
            case 1:
                how += "truncate ";
                bytes.resize(pick(bytes.size() + 1));
                break;
            case 2: {
                how += "insert ";
                std::string noise(1 + pick(16), '\0');
                for (char& c : noise) c = static_cast<char>(random());
                bytes.insert(pick(bytes.size() + 1), noise);
                break;
            }
            case 3: {
                how += "delete ";
                const std::size_t at = pick(bytes.size() + 1);
                bytes.erase(at, 1 + pick(32));
                break;
            }
            case 4: {
                // A length, a count or a run set as large as its field allows.
                how += "huge ";
                const std::size_t sizeAt = payloadSizeAt(bytes);
                if (pick(3) == 0) {
                    putLittle(bytes, sizeAt, 0xffffffffu - pick(16), 4);
                } else if (!bytes.empty()) {
                    const std::size_t at = sizeAt + 8 + pick(std::min<std::size_t>(bytes.size(), 64));
                    const char huge[] = "\xff\xff\xff\xff\x0f";
                    for (int i = 0; i < 5 && at + i < bytes.size(); ++i) bytes[at + i] = huge[i];
                }
                break;
            }
            default: {
                how += "splice ";
                const std::string& other = originals[pick(originals.size())];
                const std::size_t cut = pick(bytes.size() + 1), from = pick(other.size() + 1);
                bytes = bytes.substr(0, cut) + other.substr(from);
                break;
            }
        }
    }
    if (pick(2) == 0) {
        how += "resealed";
        reseal(bytes);
    }
    return bytes;
}

// The decoder's message without its numbers and versions, to count kinds of refusal.
std::string kindOf(const std::string& error) {
    std::string kind;
    for (std::size_t i = 0; i < error.size(); ++i) {
        const char c = error[i];
        if (error.compare(i, 11, "Quillmarsh ") == 0 && error.compare(i + 11, 6, "replay") != 0) {
            kind += "Quillmarsh V";
            i = std::min(error.find_first_of(" ;,", i + 11), error.size()) - 1;
        } else if (c >= '0' && c <= '9') {
            if (kind.empty() || kind.back() != '#') kind += '#';
        } else {
            kind += c;
        }
    }
    return kind;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--seconds S] [--iterations N] [--seed K] [--passes P] [files...]\n",
                     argv[0]);
        return 2;
    }
    if (options.files.empty()) options.files = committedReplays();
    std::vector<std::string> originals;
    for (const std::string& path : options.files) {
        std::string bytes, error;
        if (!UserFiles::readWhole(path, bytes, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        originals.push_back(bytes);
    }
    if (originals.empty()) {
        std::fprintf(stderr, "no replays to start from\n");
        return 2;
    }

    Assets::loadForRules();
    PassCanvas canvas(false);

    std::mt19937_64 random(options.seed);
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t iterations = 0, decoded = 0, played = 0, desynced = 0, broken = 0;
    std::map<std::string, std::uint64_t> refusals;
    for (;; ++iterations) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options.iterations && iterations >= options.iterations) break;
        if (options.seconds > 0 && elapsed >= options.seconds) break;

        std::string how;
        const std::string bytes = mutate(originals, random, how);
        ReplayData data;
        std::string error;
        if (!ReplayFile::decode(bytes, data, error)) {
            if (error.empty() || error.find('\n') != std::string::npos) {
                std::printf("iteration %llu (%s): unclear refusal \"%s\"\n",
                            static_cast<unsigned long long>(iterations), how.c_str(), error.c_str());
                ++broken;
            }
            ++refusals[kindOf(error)];
            continue;
        }
        ++decoded;
        ReplayData again;
        if (!ReplayFile::decode(ReplayFile::encode(data), again, error) ||
            ReplayFile::encode(again) != ReplayFile::encode(data)) {
            std::printf("iteration %llu (%s): accepted data does not encode back\n",
                        static_cast<unsigned long long>(iterations), how.c_str());
            ++broken;
        }
        const PlaybackResult result = playBack(data, canvas, options.passes);
        ++played;
        if (result.desyncPass) ++desynced;
    }
    Assets::unloadAll();

    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string within = "within their first " + std::to_string(options.passes) + " passes";
    std::printf("%llu iterations in %.1f s (seed %llu, %zu replays): %llu decoded and played "
                "(%llu left the replay %s), %llu refused, %llu broken promises\n",
                static_cast<unsigned long long>(iterations), elapsed,
                static_cast<unsigned long long>(options.seed), originals.size(),
                static_cast<unsigned long long>(decoded),
                static_cast<unsigned long long>(desynced), within.c_str(),
                static_cast<unsigned long long>(iterations - decoded),
                static_cast<unsigned long long>(broken));
    for (const auto& [kind, count] : refusals)
        std::printf("  %6llu %s\n", static_cast<unsigned long long>(count), kind.c_str());
    return broken ? 1 : 0;
}
