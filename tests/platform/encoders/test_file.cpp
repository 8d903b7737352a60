/*
 * Tests WriteFileAtomically on a POSIX system, each test in its own temporary folder named from
 * the process id and the test name. The tests cover creating and replacing, relative names and
 * kept permissions. They also check that failures throw EFCreateError with the system's error text
 * while leaving the folder as it was. Names() lists the folder, so any temporary file left behind
 * would show in the comparisons.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/encoders/file.h"
#include "platform/errors.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class WriteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and test name keep concurrent runs and separate tests out of each other's
        // folders. remove_all first clears anything left by an earlier run.
        folder_ = fs::temp_directory_path() / ("pv-file-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static Bytes Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // istreambuf_iterator reads raw bytes, whitespace included. The extra parentheses stop the
        // line parsing as a function declaration.
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const fs::path& path, const Bytes& bytes) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the test reads or replaces it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The names in the folder, to show that no temporary file stays behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(WriteFileTest, CreatesAndReplaces) {
    // The non-ASCII name checks that a UTF-8 path goes through FromUtf8 and reaches the same file
    // name.
    const fs::path target = folder_ / "chart \u00E9.gif";
    WriteFileAtomically(FromUtf8(target.string()), Bytes{1, 2, 3});
    EXPECT_EQ(Read(target), (Bytes{1, 2, 3}));
    WriteFileAtomically(FromUtf8(target.string()), Bytes{9});
    EXPECT_EQ(Read(target), (Bytes{9}));
    // Empty content must still replace the file, leaving zero bytes rather than the old ones.
    WriteFileAtomically(FromUtf8(target.string()), Bytes{});
    EXPECT_EQ(Read(target), Bytes{});
    EXPECT_EQ(Names(), (std::vector<std::string>{"chart \u00E9.gif"}));
}

TEST_F(WriteFileTest, RelativeNamesStartInTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // A relative name must resolve against the current folder at the time of the call, so the
    // folder is switched around the call only.
    fs::current_path(folder_);
    WriteFileAtomically(u"plain.png", Bytes{7});
    fs::current_path(before);
    EXPECT_EQ(Read(folder_ / "plain.png"), (Bytes{7}));
}

TEST_F(WriteFileTest, ReplacedFileKeepsItsPermissions) {
    const fs::path target = folder_ / "shared.png";
    Write(target, Bytes{1});
    // A mode other than a new file's usual one shows that the replacement takes on the old file's
    // mode.
    chmod(target.c_str(), 0640);
    WriteFileAtomically(FromUtf8(target.string()), Bytes{2});
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(WriteFileTest, NamesThatCannotBeCreatedLeaveEverythingAsItWas) {
    fs::create_directories(folder_ / "sub");
    Write(folder_ / "sub" / "keep.txt", Bytes{5});
    const std::string missing = (folder_ / "missing" / "x.jpg").string();
    const std::string aFolder = (folder_ / "sub").string();
    // A NUL would end the name for the system: neither a.png nor keep.txt may be written.
    const std::string cutToPng = (folder_ / "a.png").string() + std::string(1, '\0') + ".txt";
    const std::string cutToKept = (folder_ / "sub" / "keep.txt").string() + std::string(1, '\0');
    struct Case {
        std::string name;
        std::string message;
    };
    // Each message quotes the name with a NUL shown as \0 and ends with the system's text for the
    // error. The trailing slash and the empty name give their own errors.
    const Case cases[] = {
        {missing, "Cannot create file \"" + missing + "\". No such file or directory"},
        {aFolder, "Cannot create file \"" + aFolder + "\". Is a directory"},
        {aFolder + "/", "Cannot create file \"" + aFolder + "/\". Is a directory"},
        {"", "Cannot create file \"\". No such file or directory"},
        {cutToPng, "Cannot create file \"" + (folder_ / "a.png").string() + "\\0.txt\". Invalid argument"},
        {cutToKept, "Cannot create file \"" + (folder_ / "sub" / "keep.txt").string() + "\\0\". Invalid argument"},
        {std::string(1, '\0'), "Cannot create file \"\\0\". Invalid argument"},
    };
    // Every case must throw EFCreateError; reaching ADD_FAILURE means something was written.
    for (const Case& c : cases) {
        try {
            WriteFileAtomically(FromUtf8(c.name), Bytes{1, 2});
            ADD_FAILURE() << c.name << " was written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Only "sub" may remain, and keep.txt must hold its old byte, so no attempt left a temporary
    // file or touched a file cut short at the NUL.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub"}));
    EXPECT_EQ(Read(folder_ / "sub" / "keep.txt"), (Bytes{5}));
    EXPECT_TRUE(fs::is_directory(folder_ / "sub"));
}

TEST_F(WriteFileTest, FailedWriteKeepsTheOldContent) {
    const fs::path target = folder_ / "chart.png";
    Write(target, Bytes{4, 4});
    // A file size limit makes the write fail part way (EFBIG instead of the signal).
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // A 4096-byte limit is far below the 100000 bytes written, so the write fails part way
    // through.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        WriteFileAtomically(FromUtf8(target.string()), Bytes(100000, 1));
    } catch (const EFCreateError& e) {
        message = e.what();
    }
    // The old limit and handler are put back right after the call, so later tests in the process
    // are not held to 4096 bytes.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Cannot create file \"" + target.string() + "\". File too large");
    // The target keeps its two old bytes and only it remains in the folder.
    EXPECT_EQ(Read(target), (Bytes{4, 4}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"chart.png"}));
}

}  // namespace
}  // namespace pv
