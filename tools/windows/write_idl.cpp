// Writes the type library source of a Windows build's IDraw:
//   write_idl 64|32 OUTPUT.idl
#include <cstdio>
#include <cstring>

#include "automation/typelibrary.h"

int main(int argc, char** argv) {
    // Only exactly "64" or "32" is accepted; any other value or argument count exits with 2.
    const bool known = argc == 3 && (std::strcmp(argv[1], "64") == 0 || std::strcmp(argv[1], "32") == 0);
    if (!known) {
        std::fprintf(stderr, "usage: write_idl 64|32 OUTPUT.idl\n");
        return 2;
    }
    const std::string idl = pv::DrawTypeLibraryIdl(argv[1][0] == '6' ? pv::kPlotvane64 : pv::kPlotvane32);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    // The exit status is 0 only when every byte was written and fclose succeeded.
    const bool written = std::fwrite(idl.data(), 1, idl.size(), out) == idl.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
