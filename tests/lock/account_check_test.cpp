// The account check: a stand-in helper for every way a helper can answer, lie, hang or die, and
// the real helper with the real libpam under libpam-wrapper, with pam_matrix's password file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lock/account_check.h"
#include "platform/kernel/monotonic.h"

extern char** environ;

namespace lock {
namespace {

using State = Verdict::State;
using win::backend::MonotonicMs;

std::vector<std::string> Environment(std::vector<std::string> extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Waits as any locker's loop would: on Fd() alone, which turns readable for whatever comes next,
// the check's own deadline included.
Verdict Await(AccountCheck& check) {
    Verdict v = check.Collect();
    while (v.state == State::Pending) {
        pollfd p{check.Fd(), POLLIN, 0};
        EXPECT_GE(p.fd, 0);
        const int woke = poll(&p, 1, 20000);
        EXPECT_GT(woke, 0) << "nothing woke the wait on Fd()";
        if (woke <= 0) check.Cancel();
        v = check.Collect();
    }
    EXPECT_EQ(check.Fd(), -1) << "a known verdict has nothing to wait on";
    return v;
}

Verdict CheckWith(AccountCheck& check, const std::string& text) {
    check.Start(text.data(), text.size());
    return Await(check);
}

const char* Name(State s) {
    switch (s) {
        case State::Pending: return "Pending";
        case State::Accepted: return "Accepted";
        case State::Refused: return "Refused";
        case State::Failed: return "Failed";
    }
    return "?";
}

TEST(AccountCheck, OnlyAnExitOfZeroAfterACleanConversationAccepts) {
    struct Case {
        const char* does;
        State state;
        const char* message;  // Windows-1252
    };
    const Case cases[] = {
        {"accept", State::Accepted, ""},
        {"refuse", State::Refused, ""},
        {"say", State::Refused, "Konto gesperrt \x96 noch 5 Minuten ? ?"},
        {"garbage", State::Failed, ""},      // exits 0, but lied on the way
        {"backwards", State::Failed, ""},    // a packet only the locker sends
        {"pass-descriptor", State::Failed, ""},
        {"crash", State::Failed, ""},
        {"other", State::Failed, ""},        // exits 3: no verdict
        {"hang", State::Failed, ""},
        {"close-then-hang", State::Failed, ""},
    };
    for (const Case& c : cases) {
        AccountCheck check({KORVANE_FAKE_AUTH, Environment({std::string("FAKE_AUTH=") + c.does}), 500});
        const uint64_t started = MonotonicMs();
        const Verdict v = CheckWith(check, "geheim");
        EXPECT_EQ(Name(v.state), std::string(Name(c.state))) << c.does;
        EXPECT_EQ(v.message, c.message) << c.does;
        EXPECT_LT(MonotonicMs() - started, 5000u) << c.does << ": the deadline ends a check";
    }
}

TEST(AccountCheck, TheTypedTextReachesTheHelperAsUtf8) {
    AccountCheck check({KORVANE_FAKE_AUTH, Environment({"FAKE_AUTH=echo"}), 5000});
    // The helper echoes what it got; the way back turns its UTF-8 into the same bytes again.
    const Verdict v = CheckWith(check, "Gr\xfc\xdf" "e \x80");
    EXPECT_EQ(v.state, State::Refused);
    EXPECT_EQ(v.message, "Gr\xfc\xdf" "e \x80");
}

TEST(AccountCheck, PamMessagesAreBounded) {
    AccountCheck check({KORVANE_FAKE_AUTH, Environment({"FAKE_AUTH=flood"}), 10000});
    const Verdict v = CheckWith(check, "x");
    EXPECT_EQ(v.state, State::Refused);
    EXPECT_EQ(v.message, std::string(255, 'x'));
}

TEST(AccountCheck, TheHelperHasExactlyItsOwnDescriptors) {
    // One the locker holds without close-on-exec, as an idle daemon's descriptor comes.
    const int leaked = dup(2);
    ASSERT_GE(leaked, 0);
    AccountCheck check({KORVANE_FAKE_AUTH, Environment({"FAKE_AUTH=descriptors"}), 5000});
    const Verdict v = CheckWith(check, "x");
    close(leaked);
    EXPECT_EQ(v.message, "0 1 2 3");
}

TEST(AccountCheck, CancelAndFailuresLeaveNoHelperBehind) {
    {
        AccountCheck check({KORVANE_FAKE_AUTH, Environment({"FAKE_AUTH=hang"}), 60000});
        check.Start("x", 1);
        EXPECT_EQ(check.Collect().state, State::Pending);
        EXPECT_GE(check.Fd(), 0);
        EXPECT_GT(check.Deadline(), MonotonicMs());
        check.Cancel();
        EXPECT_EQ(check.Collect().state, State::Failed);
        EXPECT_EQ(check.Fd(), -1);
        EXPECT_EQ(check.Deadline(), 0u);
        // A check started over a pending one replaces it.
        check.Start("x", 1);
        check.Start("x", 1);
        EXPECT_EQ(check.Collect().state, State::Pending);
    }
    // Every helper killed is reaped: no child of this process is left, zombie or not.
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    AccountCheck missing({"/nonexistent/korvane-auth", {}, 1000});
    EXPECT_EQ(CheckWith(missing, "x").state, State::Failed);
    AccountCheck none({"", {}, 1000});
    none.Start("x", 1);
    EXPECT_EQ(none.Collect().state, State::Failed);
    AccountCheck tooLong({KORVANE_FAKE_AUTH, Environment({"FAKE_AUTH=accept"}), 1000});
    EXPECT_EQ(CheckWith(tooLong, std::string(400, 'a')).state, State::Failed) << "cut, it might match";
}

// ---- The real helper and the real libpam, under libpam-wrapper -----------------------------------

class AccountCheckPam : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korvane-pam-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        const passwd* pw = getpwuid(getuid());
        ASSERT_NE(pw, nullptr);
        user_ = pw->pw_name;
        std::filesystem::create_directories(dir_ + "/services");
        std::ofstream(dir_ + "/passdb") << user_ << ":r1ght \xc3\xa4:korvane-bitmap6\n"
                                        << "nobody-else:other:korvane-bitmap6\n";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // The service file the helper's PAM reads: `lines` with @M for pam_wrapper's modules folder and
    // @P for the password file.
    void Service(std::string lines) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"@M", KORVANE_PAM_WRAPPER_MODULES},
                                {"@P", dir_ + "/passdb"}, {"@H", KORVANE_PAM_HANG}})
            for (size_t at; (at = lines.find(from)) != std::string::npos;) lines.replace(at, from.size(), to);
        std::ofstream(dir_ + "/services/korvane-bitmap6") << lines;
    }
    AccountCheck Check(uint64_t limitMs = 10000) {
        return AccountCheck({KORVANE_AUTH_HELPER,
                             Environment({"LD_PRELOAD=" KORVANE_PAM_WRAPPER, "PAM_WRAPPER=1",
                                          "PAM_WRAPPER_SERVICE_DIR=" + dir_ + "/services",
                                          // No RTLD_DEEPBIND under the sanitizers (pam_wrapper 1.1.4,
                                          // Debian 12, reads the second name).
                                          "PAM_WRAPPER_DISABLE_DEEPBIND=1", "UID_WRAPPER_DISABLE_DEEPBIND=1",
                                          // libpam_wrapper is preloaded ahead of the sanitizers' runtime.
                                          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"}),
                             limitMs});
    }
    std::string dir_, user_;
};

constexpr char kMatrix[] =
    "auth required @M/pam_matrix.so passdb=@P\n"
    "account required @M/pam_matrix.so passdb=@P\n";

TEST_F(AccountCheckPam, RightAndWrongPasswords) {
    Service(kMatrix);
    AccountCheck check = Check();
    // The typed text is Windows-1252; the password file's, as users' passwords are, UTF-8.
    EXPECT_EQ(CheckWith(check, "r1ght \xe4").state, State::Accepted);
    EXPECT_EQ(CheckWith(check, "r1ght a").state, State::Refused);
    EXPECT_EQ(CheckWith(check, "").state, State::Refused);
    EXPECT_EQ(CheckWith(check, "other").state, State::Refused) << "another account's password";
}

TEST_F(AccountCheckPam, EveryPromptIsAnsweredAndEveryMessageHandedBack) {
    // An info and an error line before the password, a prompt that echoes, and pam_matrix's own
    // word on the outcome.
    Service("auth required @M/pam_chatty.so num_lines=1 info error\n"
            "auth required @M/pam_matrix.so passdb=@P echo verbose\n"
            "account required @M/pam_matrix.so passdb=@P\n");
    AccountCheck check = Check();
    const Verdict right = CheckWith(check, "r1ght \xe4");
    EXPECT_EQ(right.state, State::Accepted);
    const Verdict wrong = CheckWith(check, "wrong");
    EXPECT_EQ(wrong.state, State::Refused);
    EXPECT_NE(wrong.message, "");
    EXPECT_NE(wrong.message, right.message) << "pam_matrix says which way it went";
}

TEST_F(AccountCheckPam, AnAccountThatMayNotLogInIsRefused) {
    Service(kMatrix);
    std::ofstream(dir_ + "/passdb") << user_ << ":r1ght:another-service\n";
    AccountCheck check = Check();
    EXPECT_EQ(CheckWith(check, "r1ght").state, State::Refused);
}

TEST_F(AccountCheckPam, PamsOwnDelayIsOff) {
    // pam_faildelay asks for five seconds after a failure; the locker's delay is the only one.
    Service("auth optional /usr/lib/x86_64-linux-gnu/security/pam_faildelay.so delay=5000000\n"
            "auth required @M/pam_matrix.so passdb=@P\n"
            "account required @M/pam_matrix.so passdb=@P\n");
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/security/pam_faildelay.so"))
        GTEST_SKIP() << "no pam_faildelay";
    AccountCheck check = Check();
    const uint64_t started = MonotonicMs();
    EXPECT_EQ(CheckWith(check, "wrong").state, State::Refused);
    EXPECT_LT(MonotonicMs() - started, 4000u);
}

TEST_F(AccountCheckPam, AModuleThatNeverAnswersIsAFailedCheck) {
    Service("auth required @H\n");
    AccountCheck check = Check(700);
    const Verdict v = CheckWith(check, "r1ght");
    EXPECT_EQ(v.state, State::Failed);
    Service(kMatrix);
    EXPECT_EQ(CheckWith(check, "r1ght \xe4").state, State::Accepted) << "the next check starts afresh";
}

TEST_F(AccountCheckPam, NoServiceFileIsNoUnlock) {
    AccountCheck check = Check();
    const Verdict v = CheckWith(check, "r1ght \xe4");
    EXPECT_NE(v.state, State::Accepted);
}

}  // namespace
}  // namespace lock
