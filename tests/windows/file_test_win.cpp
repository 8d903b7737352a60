// The Windows side of reading and writing files whole, run under Wine by
// tools/windows/test.sh: pv_file_test.exe FOLDER (a Windows path). No automation
// member reads a file, so the DLL tests cannot reach ReadWholeFile.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/encoders/file.h"
#include "platform/errors.h"
#include "platform/text/utf.h"

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok" : "FAILED", what.c_str());
    failures += !ok;
}

// The message ReadWholeFile raises for a name, or "" when it reads without error.
std::string OpenError(const std::u16string& name) {
    try {
        pv::ReadWholeFile(name);
    } catch (const pv::EFOpenError& e) {
        return e.what();
    }
    return "";
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pv_file_test FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\";
    const std::u16string written = pv::FromUtf8(folder + "written.bin");
    const std::u16string empty = pv::FromUtf8(folder + "empty.bin");
    const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 0xFF};
    pv::WriteFileAtomically(written, bytes);
    pv::WriteFileAtomically(empty, {});
    Expect(pv::ReadWholeFile(written) == bytes, "a written file reads back whole");
    Expect(pv::ReadWholeFile(empty).empty(), "an empty file reads as no bytes");

    struct Case {
        std::string Shown;  // the name as the message shows it
        std::u16string Name;
    };
    const Case errors[] = {
        {folder + "missing.bin", pv::FromUtf8(folder + "missing.bin")},
        {folder, pv::FromUtf8(folder)},
        {folder + "written.bin\\0.txt", written + std::u16string(1, u'\0') + u".txt"},
        {"", u""},
    };
    for (const Case& c : errors) {
        const std::string message = OpenError(c.Name);
        const std::string start = "Cannot open file \"" + c.Shown + "\". ";
        Expect(StartsWith(message, start) && message.size() > start.size(), "\"" + c.Shown + "\": " + message);
    }
    std::printf("file test done\n");
    return failures == 0 ? 0 : 1;
}
