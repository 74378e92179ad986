// make_assets DIR: writes the module and the pictures that the programs read into DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/assets/asset_list.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets DIR\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // With an error code, a folder that cannot be made does not throw; opening the first file in
    // it then fails and is reported below.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const assets::Asset& asset : assets::allAssets()) {
        const std::filesystem::path path = folder / asset.fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(asset.bytes.data()),
                  static_cast<std::streamsize>(asset.bytes.size()));
        // A failed open also leaves the stream in a failed state, so this test catches it too.
        // Files written before the failure stay in the folder.
        if (!out) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
