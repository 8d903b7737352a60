// Writes the type library source of this build's IDraw: write_idl OUTPUT.idl
#include <cstdio>

#include "automation/typelibrary.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_idl OUTPUT.idl\n");
        return 2;
    }
    const std::string idl = pv::DrawTypeLibraryIdl();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(idl.data(), 1, idl.size(), out) == idl.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
