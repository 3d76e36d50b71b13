#pragma once

#include <dirent.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

// A fresh folder under /tmp for one test, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/quillmarsh-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The names in `folder` (this one unless given), "." and hidden ones left out.
    std::vector<std::string> entries(const std::string& folder = "") const {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir((folder.empty() ? path : folder).c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

    std::string path;
};
