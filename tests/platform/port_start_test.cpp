// The back end's life cycle as the platform drives it: what port::Start and port::Stop ask of the
// back end, in which order, and what is left when a step fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/port.h"
#include "tests/platform/fake_backend.h"

namespace {

using namespace win;

// Writes every step it is asked for, and its own end, into `log`.
class SteppingBackend final : public fake::FakeBackend {
public:
    SteppingBackend(std::string& log, bool lockFails, bool coverFails)
        : FakeBackend(8, 8), log_(log), coverFails_(coverFails) {
        SetLockFails(lockFails);
    }
    ~SteppingBackend() override { log_ += "gone"; }

    void CaptureDesktop() override {
        log_ += "capture ";
        Screen().row(0)[0] = kCaptured;
    }
    bool Lock(std::string& error) override {
        log_ += "lock ";
        return FakeBackend::Lock(error);
    }
    bool Cover(std::string& error) override {
        log_ += "cover ";
        if (coverFails_) error = "no cover";
        return !coverFails_;
    }
    void Uncover() override { log_ += "uncover "; }
    void Unlock() override {
        log_ += "unlock ";
        FakeBackend::Unlock();
    }

    static constexpr uint32_t kCaptured = 0x00ABCDEF;

private:
    std::string& log_;
    bool coverFails_;
};

TEST(PortStart, StepsOfTheLifeCycle) {
    struct Case {
        const char* name;
        port::Show show;
        bool lockFails, coverFails;
        bool started;
        const char* atStart;  // the log when Start returns
        const char* atEnd;    // the log after Stop, or right away when Start failed
    };
    const Case cases[] = {
        {"windows", port::Show::Windows, false, false, true, "", "uncover unlock gone"},
        {"cover", port::Show::Cover, false, false, true, "capture lock cover ", "capture lock cover uncover unlock gone"},
        {"lock refused", port::Show::Cover, true, false, false, "capture lock gone", "capture lock gone"},
        {"cover refused", port::Show::Cover, false, true, false, "capture lock cover unlock gone",
         "capture lock cover unlock gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log, error;
        auto backend = std::make_unique<SteppingBackend>(log, c.lockFails, c.coverFails);
        SteppingBackend* view = backend.get();
        EXPECT_EQ(port::Start(std::move(backend), c.show, error), c.started);
        EXPECT_EQ(port::Started(), c.started);
        EXPECT_EQ(log, c.atStart);
        EXPECT_EQ(error.empty(), c.started) << error;
        if (c.started && c.show == port::Show::Cover) {
            EXPECT_EQ(view->Pixel(0, 0), SteppingBackend::kCaptured) << "the platform starts on the captured desktop";
        }
        port::Stop();
        EXPECT_EQ(log, c.atEnd);
    }
}

TEST(PortStart, AFailedStartLeavesThePlatformStopped) {
    std::string log, error;
    fake::StartFake();
    ASSERT_TRUE(port::Started());
    EXPECT_FALSE(port::Start(std::make_unique<SteppingBackend>(log, true, false), port::Show::Cover, error));
    EXPECT_FALSE(port::Started()) << "the earlier back end was stopped, the refused one dropped";
    EXPECT_EQ(log, "capture lock gone");
}

}  // namespace
