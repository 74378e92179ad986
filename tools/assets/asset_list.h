// Every data file the programs read, generated in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Asset {
    std::string fileName;
    std::vector<std::uint8_t> bytes;
};

// The module first, then the pictures in the order the intro reads them.
std::vector<Asset> allAssets();

// The module "mordune.xm" (module.cpp).
std::vector<std::uint8_t> composeModule();

}  // namespace assets
