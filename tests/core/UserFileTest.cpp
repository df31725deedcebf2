// Paths named by a user, a host, a project or a setting are looked at before anything opens
// them: only a regular file this process may read, within its size, is used.
#include "core/UserFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// One row of the path checks. The name doubles as the file name inside the scratch folder and as
// the suffix of the test's own name, so it has to be unique.
struct UserFileCase
{
    const char* name;
    std::function<void(const std::string&)> make; // null: nothing is made
    unsigned long long maxBytes;
    eUserFile expected;
    const char* reason; // in the error, which also names the path
};

class ScratchFolder
{
protected:
    void MakeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "userfile.XXXXXX").string();
        // mkdtemp overwrites the six X in place, so it needs a writable buffer, and the pattern
        // holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_strFolder = pattern;
    }
    void RemoveFolder() { std::filesystem::remove_all(m_strFolder); }

    std::string m_strFolder;
};

class UserFileTest : public ::testing::TestWithParam<UserFileCase>, protected ScratchFolder
{
protected:
    void SetUp() override { MakeFolder(); }
    void TearDown() override { RemoveFolder(); }
};

class UserFileDescriptorTest : public ::testing::Test, protected ScratchFolder
{
protected:
    void SetUp() override { MakeFolder(); }
    void TearDown() override { RemoveFolder(); }
};

void WriteBytes(const std::string& path, size_t count)
{
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // full size is on disk before a check looks at it.
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

TEST_P(UserFileTest, OnlyReadableRegularFilesWithinTheirSizeAreUsable)
{
    const UserFileCase& c = GetParam();
    // Permission bits do not stop root, so the mode 0 file would still be readable and the refusal
    // could not be seen.
    if (std::string(c.name) == "unreadable" && geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = m_strFolder + "/" + c.name;
    if (c.make)
        c.make(path);
    std::string error;
    unsigned long long bytes = 0;
    EXPECT_EQ(CheckUserFile(path, c.maxBytes, error, &bytes), c.expected) << error;
    if (c.expected == eUserFile::Usable) {
        // The usable row writes 10 bytes under a limit of 10, so this also shows that the limit
        // itself is allowed.
        EXPECT_EQ(bytes, 10u);
        return;
    }
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// The rows pin both sides of the limit: 10 bytes pass and 11 are refused. Links are judged by
// their target: one to /dev/zero is refused as a device, one to nothing counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Paths, UserFileTest,
    ::testing::Values(
        UserFileCase{"regular", [](const std::string& p) { WriteBytes(p, 10); }, 10,
                     eUserFile::Usable, ""},
        UserFileCase{"missing", nullptr, 10, eUserFile::Missing, "no such file"},
        UserFileCase{"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, 10,
                     eUserFile::Refused, "not a regular file (a pipe (FIFO))"},
        UserFileCase{"zero-link", [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
                     10, eUserFile::Refused, "not a regular file (a device)"},
        UserFileCase{"folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, 10,
                     eUserFile::Refused, "not a regular file (a folder)"},
        UserFileCase{"unreadable",
                     [](const std::string& p) {
                         WriteBytes(p, 10);
                         // The file can still be removed afterwards, because deleting needs rights
                         // on the folder, not on the file.
                         chmod(p.c_str(), 0);
                     },
                     10, eUserFile::Refused, "cannot be read"},
        UserFileCase{"too-large", [](const std::string& p) { WriteBytes(p, 11); }, 10,
                     eUserFile::Refused, "file of 11 bytes is larger than the 10 bytes allowed"},
        UserFileCase{"dangling-link",
                     [](const std::string& p) { symlink((p + ".gone").c_str(), p.c_str()); }, 10,
                     eUserFile::Missing, "no such file"}),
    [](const ::testing::TestParamInfo<UserFileCase>& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so "zero-link" becomes
        // "zero_link".
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// Checking a path and opening it again later would leave a gap in which the name can change. The
// test swaps the file in that gap and expects the bytes of the one that was checked.
TEST_F(UserFileDescriptorTest, ReadsTheFileCheckedWhateverThePathNamesLater)
{
    const std::string path = m_strFolder + "/picture";
    WriteBytes(path, 10);
    CUserFile file;
    std::string error;
    ASSERT_EQ(file.Open(path, 10, error), eUserFile::Usable) << error;
    // The path becomes a FIFO: opening it to read would wait for a writer for ever.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string text;
    // Reading goes through the descriptor, which still refers to the removed file. Extraction with
    // >> stops at white space, and ten x have none.
    std::ifstream(file.DescriptorPath(), std::ios::binary) >> text;
    EXPECT_EQ(text, std::string(10, 'x'));
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_EQ(file.Path(), path);
    // Kept as a plain number, so that it can be compared after the move and probed after the
    // close.
    const int descriptor = file.Descriptor();
    CUserFile moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(moved.Descriptor(), descriptor);
    moved.Close();
    // F_GETFD fails on a number that is not open. Nothing may open a file between Close and this
    // line, or the number could be in use again.
    EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "closed";
}

TEST(UserFileNameTest, EmptyNameIsMissing)
{
    std::string error;
    // The size argument is left out here, as it is optional.
    EXPECT_EQ(CheckUserFile("", 10, error), eUserFile::Missing);
    EXPECT_EQ(error, "no file named");
}

} // namespace
