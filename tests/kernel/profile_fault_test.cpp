// The profile store where files and other programs misbehave: a last line ending in a lone CR, a
// frozen (read-only) file, a writer holding the lock, temporary files of killed writers, huge
// files, files of another owner; and the one line on stderr that says why a write failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>

#include "platform/kernel.h"
#include "platform/kernel/profile.h"
#include "tests/kernel/temp_profile.h"

using namespace win;

namespace {

// Puts the profile store in front of damaged, frozen, locked, oversized and foreign files and
// checks what a write leaves behind. Most tests lay out the folder, write through the store, then
// compare the result with the bytes, inode, mode or folder entries on disk. The inode matters
// because a file replaced by an identical copy has the same text but another inode. Where the
// message counts, stderr is captured around a single write, so the text belongs to that call
// alone.
class ProfileFault : public ProfileEditing {
protected:
    // Uses lstat, so a link is described itself and not its target. A failed call is recorded as a
    // test failure and gives a zeroed struct.
    struct stat StatOf(const std::string& path) {
        struct stat st{};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st;
    }
    // What a write said on stderr, with its result.
    std::string WriteSaying(BOOL& result, const char* section, const char* key, const char* value) {
        // Only one stderr capture can be open at a time, so each must be fetched before the next
        // begins.
        testing::internal::CaptureStderr();
        result = Write(section, key, value);
        return testing::internal::GetCapturedStderr();
    }
};

// Counts line ends, so a message counts as one line only if it ends with a newline.
size_t LinesIn(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(ProfileFault, LoneCrAtTheEndEndsTheLastLineAndKeepsItsValueOverWrites) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Text added after a lone CR first completes it to CR LF, or the new text would join the last
    // line. New lines follow the style of the earlier ones: "[s]\nk=1\r" gets "\n" and
    // "[s]\r\nk=1\r" gets "\r\n". In "[s]\r" the completed CR LF is the only line end there is, so
    // "j=2" gets CR LF as well. A deletion elsewhere leaves the lone CR as it was.
    const Case cases[] = {
        {"new section", "[s]\nk=1\r", "t", "j", "2", "[s]\nk=1\r\n\n[t]\nj=2\n"},
        {"new key after it", "[s]\nk=1\r", "s", "j", "2", "[s]\nk=1\r\nj=2\n"},
        {"CR LF file", "[s]\r\nk=1\r", "t", "j", "2", "[s]\r\nk=1\r\n\r\n[t]\r\nj=2\r\n"},
        {"its only line end", "[s]\r", "s", "j", "2", "[s]\r\nj=2\r\n"},
        {"another key deleted", "[s]\nx=0\nk=1\r", "s", "x", nullptr, "[s]\nk=1\r"},
    };
    for (const Case& c : cases) {
        PutFile("control.ini", c.before);
        // Taken before the write, so the last check shows that the CR did not become part of the
        // value or get lost with it. Where the file has no such key, both reads give the default.
        const std::string k = Read("s", "k");
        EXPECT_TRUE(Write(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(FileText("control.ini"), c.after) << c.name;
        EXPECT_EQ(Read("s", "k"), k) << c.name;
    }
    PutFile("control.ini", "[s]\nk=1\r");
    EXPECT_EQ(Read("s", "k"), "1");
    EXPECT_TRUE(Write("s", "k", "2"));
    // Replacing the value of the last line keeps its line end, here the lone CR.
    EXPECT_EQ(FileText("control.ini"), "[s]\nk=2\r");
}

TEST_F(ProfileFault, FileWithoutItsOwnersWriteBitIsNeverReplaced) {
    // The mode bits decide, not whether this process could open the file: root is refused too.
    for (const mode_t mode : {0400, 0444, 0500, 0040 | 0020 | 0400}) {
        PutFile("control.ini", "[A]\nk=1\n");
        ASSERT_EQ(chmod(PathOf("control.ini").c_str(), mode), 0);
        // An unchanged inode proves the file was not swapped for a new one with the same text.
        const ino_t inode = StatOf(PathOf("control.ini")).st_ino;
        BOOL result = TRUE;
        const std::string said = WriteSaying(result, "A", "k", "2");
        EXPECT_FALSE(result) << std::oct << mode;
        // A null value deletes the key and a null key deletes the section; both are writes and are
        // refused alike.
        EXPECT_FALSE(Write("A", "k", nullptr)) << std::oct << mode;
        EXPECT_FALSE(Write("A", nullptr, nullptr)) << std::oct << mode;
        EXPECT_EQ(FileText("control.ini"), "[A]\nk=1\n");
        EXPECT_EQ(StatOf(PathOf("control.ini")).st_ino, inode);
        EXPECT_EQ(ModeOf(PathOf("control.ini")), mode);
        EXPECT_NE(said.find(PathOf("control.ini")), std::string::npos) << said;
        EXPECT_NE(said.find("read-only"), std::string::npos) << said;
        // Gives the owner the write bit back, so that the next round can put its file in place
        // without being root.
        ASSERT_EQ(chmod(PathOf("control.ini").c_str(), 0600), 0);
    }
}

TEST_F(ProfileFault, ReadOnlyFileBehindALinkIsNotReplacedEither) {
    const std::string target = root_ + "/frozen.ini";
    std::filesystem::create_directories(dir_);
    { std::ofstream(target) << "[A]\nk=1\n"; }
    // The stream above is closed by the end of its block, so the text is in the file before it is
    // frozen. On Linux a link's own mode is always 0777, so the store has to judge by the target's
    // bits.
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(symlink(target.c_str(), PathOf("control.ini").c_str()), 0);
    EXPECT_FALSE(Write("A", "k", "2"));
    EXPECT_EQ(FileText("control.ini"), "[A]\nk=1\n");
}

// Holds the store's lock the way another writer would, from this process's own descriptor.
class LockHolder {
public:
    // A flock belongs to the open file, not to the process, so the store's own open of the same
    // path conflicts with this one even within one process.
    explicit LockHolder(const std::string& lockPath) : fd_(open(lockPath.c_str(), O_RDWR | O_CREAT, 0600)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
    }
    // Closing the only descriptor of this open file also drops the lock.
    ~LockHolder() { close(fd_); }

private:
    int fd_;
};

TEST_F(ProfileFault, HeldLockMakesTheWriteFailAfterItsWait) {
    PutFile("control.ini", "[A]\nk=1\n");
    // Must be taken before the write. The lock is a file of its own beside the profile, named with
    // a leading dot and ".lock".
    LockHolder holder(PathOf(".control.ini.lock"));
    const auto start = std::chrono::steady_clock::now();
    BOOL result = TRUE;
    const std::string said = WriteSaying(result, "A", "k", "2");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(result);
    EXPECT_EQ(FileText("control.ini"), "[A]\nk=1\n");
    EXPECT_GE(waited, 1.9);  // it did wait for the holder, rather than give up at once
    // Shows that the wait has an end, with plenty of room for a slow machine.
    EXPECT_LT(waited, 20.0);
    EXPECT_NE(said.find(".control.ini.lock"), std::string::npos) << said;
    // Repeated attempts during the wait must not each print a line.
    EXPECT_EQ(LinesIn(said), 1u) << said;
}

TEST_F(ProfileFault, LockReleasedWithinTheWaitLetsTheWriteThrough) {
    PutFile("control.ini", "[A]\nk=1\n");
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(PathOf(".control.ini.lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(held[1], "x", 1) != 1) _exit(1);
        // The 0.3 seconds are well inside the wait of at least 1.9 seconds that the test above
        // measures.
        usleep(300 * 1000);
        _exit(0);  // the lock goes with the process
    }
    char c;
    // Returns only once the child has the lock, so the write below is sure to meet it held.
    ASSERT_EQ(read(held[0], &c, 1), 1);
    EXPECT_TRUE(Write("A", "k", "2"));
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Read("A", "k"), "2");
    close(held[0]);
    close(held[1]);
}

TEST_F(ProfileFault, NextWriteRemovesTemporaryFilesOfKilledWritersAndNothingElse) {
    const std::string outside = root_ + "/elsewhere.ini";
    { std::ofstream(outside) << "keep me\n"; }
    PutFile("control.ini", "[A]\nk=1\n");
    // A temporary name is a dot, the profile's name, another dot and exactly six letters or
    // digits.
    const char* leftovers[] = {".control.ini.Ab12Z9", ".control.ini.000000", ".control.ini.zzzzzz"};
    for (const char* name : leftovers) PutFile(name, "[ScreenSaver]\nPassword=SECRET\n");
    // Names and kinds that are not our temporary files, or not only ours.
    const std::set<std::string> others = {
        ".control.ini.lock",  ".control.ini.abcde",  ".control.ini.abcdefg", ".control.ini.ab-def",
        "control.ini.abcdef", ".other.ini.abcdef",   ".control.ini.SYMLNK",  ".control.ini.HARDLK",
        ".control.ini.DIRXYZ", ".control.ini.FIFO00", ".control.ini",         "control.ini.bak",
    };
    // Each of these misses the pattern in one way: four, five or seven characters at the end, a
    // hyphen among them, no leading dot, another profile's name, or no such ending.
    for (const char* name : {".control.ini.lock", ".control.ini.abcde", ".control.ini.abcdefg", ".control.ini.ab-def",
                             "control.ini.abcdef", ".other.ini.abcdef", ".control.ini", "control.ini.bak"})
        PutFile(name, "x");
    // These four have a fitting name but are the wrong kind: a link, a file with a second name, a
    // folder and a pipe.
    ASSERT_EQ(symlink(outside.c_str(), PathOf(".control.ini.SYMLNK").c_str()), 0);
    ASSERT_EQ(link(outside.c_str(), PathOf(".control.ini.HARDLK").c_str()), 0);
    ASSERT_EQ(mkdir(PathOf(".control.ini.DIRXYZ").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(PathOf(".control.ini.FIFO00").c_str(), 0600), 0);

    EXPECT_TRUE(Write("A", "k", "2"));
    std::set<std::string> expected = others;
    expected.insert("control.ini");
    EXPECT_EQ(FolderEntries(), expected);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me\n");
    // Two names still lead to this file, so the hard link in the profile folder was not removed.
    EXPECT_EQ(StatOf(outside).st_nlink, 2u);
}

TEST_F(ProfileFault, WriteThatChangesNothingStillRemovesLeftovers) {
    PutFile("control.ini", "[A]\nk=1\n");
    PutFile(".control.ini.Q1w2E3", "[ScreenSaver]\nPassword=OLD\n");
    // The value is already 1. The cleanup must not depend on a rewrite, since a leftover may hold
    // an old password.
    EXPECT_TRUE(Write("A", "k", "1"));
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"control.ini", ".control.ini.lock"}));
}

TEST_F(ProfileFault, AStrangersFileOfTheTemporaryNameStays) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    PutFile("control.ini", "[A]\nk=1\n");
    // The name fits the pattern and the file is a regular one with a single name, so after the
    // chown only its owner can save it.
    PutFile(".control.ini.a1b2c3", "not ours");
    if (chown(PathOf(".control.ini.a1b2c3").c_str(), 54321, 54321) != 0)
        GTEST_SKIP() << "this root cannot give files away: " << std::strerror(errno);
    EXPECT_TRUE(Write("A", "k", "2"));
    EXPECT_TRUE(Exists(PathOf(".control.ini.a1b2c3")));
}

TEST_F(ProfileFault, FileAboveTheCapReadsAsDefaultsAndIsNeverWritten) {
    PutFile("control.ini", "[A]\nk=1\n");
    // Growing the file this way fills it with zero bytes and leaves the valid text in front. The
    // size is 64 * 1048576 + 1 = 67108865 bytes, one above the cap, so size alone makes the reads
    // below fail.
    ASSERT_EQ(truncate(PathOf("control.ini").c_str(), static_cast<off_t>((size_t{64} << 20)) + 1), 0);
    const struct stat before = StatOf(PathOf("control.ini"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Read("A", "k"), "<default>");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 7, "control.ini"), 7u);
    const std::string readSaid = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesIn(readSaid), 2u) << readSaid;  // one line per read
    EXPECT_NE(readSaid.find("64 MiB"), std::string::npos) << readSaid;
    BOOL result = TRUE;
    const std::string said = WriteSaying(result, "A", "k", "2");
    EXPECT_FALSE(result);
    EXPECT_EQ(LinesIn(said), 1u) << said;
    EXPECT_NE(said.find(PathOf("control.ini")), std::string::npos) << said;
    const struct stat after = StatOf(PathOf("control.ini"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
}

TEST_F(ProfileFault, FileAtTheCapIsStillRead) {
    PutFile("control.ini", "[A]\nk=1\n");
    // Exactly 67108864 bytes: the cap itself is still allowed.
    ASSERT_EQ(truncate(PathOf("control.ini").c_str(), static_cast<off_t>((size_t{64} << 20))), 0);
    EXPECT_EQ(Read("A", "k"), "1");
}

TEST_F(ProfileFault, RewriteKeepsAnotherOwnersOwnershipAndMode) {
    if (geteuid() != 0) GTEST_SKIP() << "writing another user's file as that user's owner needs root";
    struct Case {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    // The set-group-id bit shows that the owner is changed before the mode, which would clear it.
    for (const Case c : {Case{54321, 54322, 0640}, Case{0, 54322, 0660}, Case{54321, 0, 02660}}) {
        PutFile("control.ini", "[A]\nk=1\n");
        // The owner is set before the mode here too, because a chown may clear the set-group-id
        // bit.
        if (chown(PathOf("control.ini").c_str(), c.uid, c.gid) != 0)
            GTEST_SKIP() << "this root cannot give files away: " << std::strerror(errno);
        ASSERT_EQ(chmod(PathOf("control.ini").c_str(), c.mode), 0);
        EXPECT_TRUE(Write("A", "k", "2"));
        const struct stat st = StatOf(PathOf("control.ini"));
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        // The mask keeps the set-id and sticky bits beside the nine permission bits, so a lost
        // 02000 is noticed.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(Read("A", "k"), "2");
    }
}

TEST_F(ProfileFault, FailedWriteSaysWhichFileAndWhyOnOneLine) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        const char* reason;
    };
    PutFile("control.ini", "[A]\nk=1\n");
    // Each of these would damage the file if it were written: "k=1\n2" becomes two lines, and
    // "k=j=1" reads back as key k with the value "j=1".
    const Case cases[] = {
        {"line break in the value", "A", "k", "1\n2", "line break"},
        {"key with =", "A", "k=j", "1", "key"},
        {"no section", nullptr, "k", "1", "section"},
    };
    for (const Case& c : cases) {
        BOOL result = TRUE;
        const std::string said = WriteSaying(result, c.section, c.key, c.value);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(LinesIn(said), 1u) << c.name << ": " << said;
        EXPECT_NE(said.find(PathOf("control.ini")), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.name << ": " << said;
    }
    std::filesystem::remove(PathOf("control.ini"));
    // A folder in the profile's place cannot be read or replaced as a file.
    std::filesystem::create_directories(PathOf("control.ini"));
    BOOL result = TRUE;
    std::string said = WriteSaying(result, "A", "k", "1");
    EXPECT_FALSE(result);
    EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
    std::filesystem::remove(PathOf("control.ini"));
    // With the folder gone the same call succeeds, so the failure above came from the folder
    // alone.
    said = WriteSaying(result, "A", "k", "1");
    EXPECT_TRUE(result);
    EXPECT_EQ(said, "");  // success is silent
}

}  // namespace
