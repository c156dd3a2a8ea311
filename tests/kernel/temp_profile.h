// A fresh profile folder per test, removed afterwards, with helpers to put and read raw files.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/kernel.h"
#include "app/program_names.h"
#include "platform/port.h"

// A literal's bytes, zero bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N counts the terminating zero, hence N - 1. Building the string from the pointer alone would
    // stop at the first zero byte inside the literal.
    return std::string(literal, N - 1);
}

// Gives a test its own temporary root and points the profile at a folder below it. That folder is
// named but not created, so a test can watch the first write create it; PutFile creates it when
// raw bytes are needed.
class TempProfile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-kernel-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so root_ may be set only after
        // this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        dir_ = root_ + "/profile";
        win::port::SetProgramNames(app::ProgramNames());
        win::port::SetProfileDir(dir_);
    }
    void TearDown() override {
        win::port::SetProfileDir("");
        win::port::SetProgramNames({});
        // With an error code, remove_all reports a failure there and does not throw a filesystem
        // error out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    void PutFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(dir_);
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the caller goes on.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }

    std::string FileText(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& path) const {
        struct stat st{};
        // lstat looks at a link itself, so a link whose target is missing still counts as
        // existing.
        return lstat(path.c_str(), &st) == 0;
    }

    mode_t ModeOf(const std::string& path) const {
        struct stat st{};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        // Keeps the permission bits and drops the file type. stat follows links, so for a link
        // this is the target's mode.
        return st.st_mode & 07777;
    }

    std::string root_;
    std::string dir_;
};

// Writes and reads of control.ini in that folder, and what the folder holds.
class ProfileEditing : public TempProfile {
protected:
    win::BOOL Write(const char* section, const char* key, const char* value) {
        return win::WritePrivateProfileString(section, key, value, "control.ini");
    }
    std::string Read(const char* section, const char* key) {
        char buf[256];
        // The default "<default>" tells a missing key from an empty value, which reads as "". The
        // buffer holds at most 255 characters of a value.
        win::GetPrivateProfileString(section, key, "<default>", buf, sizeof buf, "control.ini");
        return buf;
    }
    std::set<std::string> FolderEntries() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }
};
