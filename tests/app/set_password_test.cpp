// --set-password's exchange on a scripted conversation: what it asks, in which language, what it
// refuses, and what it writes into control.ini.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "app/language.h"
#include "app/set_password.h"
#include "module/module.h"
#include "module/password/password.h"
#include "tests/kernel/temp_profile.h"

namespace app {
namespace {

// Plays the user's side of a password change from a list of prepared answers, so that the whole
// exchange runs without a terminal. The fixture starts each test with a temporary profile and
// clears the catalog afterwards; Run passes the script to ChangePassword and keeps the two output
// texts. Tests then compare the questions asked, the result, the messages and the bytes of
// control.ini, whose expected password comes from StoredForm.
class Script : public PasswordConversation {
public:
    Script(bool interactive, std::deque<std::string> answers) : interactive_(interactive), answers_(std::move(answers)) {}
    bool Interactive() const override { return interactive_; }
    bool Ask(const std::string& label, std::string& answer) override {
        // Noted before the answers are looked at, so a question that gets no answer is in the list
        // too.
        labels.push_back(label);
        // Running out of answers acts as the end of the input.
        if (answers_.empty()) return false;
        answer = answers_.front();
        answers_.pop_front();
        return true;
    }
    std::vector<std::string> labels;

private:
    bool interactive_;
    std::deque<std::string> answers_;
};

// The stored form the change dialog writes for `typed` (Windows-1252).
std::string StoredForm(const char* typed) {
    char text[kPasswordBufferSize] = {};
    // strncpy writes no terminator when the text fills the limit. The zeroed buffer supplies it,
    // which relies on kPasswordBufferSize being larger than kPasswordLimit.
    std::strncpy(text, typed, kPasswordLimit);
    NormalizePassword(text);
    return text;
}

class SetPassword : public TempProfile {
protected:
    void SetUp() override {
        TempProfile::SetUp();
        resources::Install();
    }
    void TearDown() override {
        // The catalog outlives a test, so it is emptied here; otherwise the English one would
        // change the labels that other tests expect in German.
        UseCatalog({});
        TempProfile::TearDown();
    }
    int Run(PasswordChange change, Script& s) {
        // Cleared each time, because some tests run several changes and check the texts of one.
        out.clear(), err.clear();
        return ChangePassword(change, s, out, err);
    }
    std::string out, err;
};

TEST_F(SetPassword, FirstPasswordAskedTwiceIsStoredAsTheDialogStoresItAndTurnsProtectionOn) {
    PutFile("control.ini", "[Screen Saver.Korvane Dur6]\nSpeed=250\nPWProtected=0\n");
    Script s(true, {"Geheim\xC3\xBC", "gEHEIM\xC3\x9C"});  // the confirmation in other letter cases
    EXPECT_EQ(Run(PasswordChange::Set, s), 0) << err;
    EXPECT_EQ(s.labels, (std::vector<std::string>{"Neues Kennwort: ", "Kontrolleingabe: "}));
    // Speed stays as it was, PWProtected goes from 0 to 1 and the missing section is added at the
    // end. The typed text is UTF-8, while the stored form is made from the single Windows-1252
    // byte FC.
    EXPECT_EQ(FileText("control.ini"), "[Screen Saver.Korvane Dur6]\nSpeed=250\nPWProtected=1\n\n[ScreenSaver]\nPassword=" +
                                           StoredForm("Geheim\xFC") + "\n");
    EXPECT_EQ(err, "");
    EXPECT_NE(out, "");
}

TEST_F(SetPassword, OldPasswordIsAskedFirstAndAWrongOneChangesNothing) {
    const std::string before = "[ScreenSaver]\nPassword=" + StoredForm("alt") + "\n";
    PutFile("control.ini", before);
    Script wrong(true, {"falsch", "neu", "neu"});
    EXPECT_EQ(Run(PasswordChange::Set, wrong), 1);
    // Two more answers were ready, so the single label shows that the exchange stopped at the
    // wrong old password.
    EXPECT_EQ(wrong.labels, (std::vector<std::string>{"Altes Kennwort: "}));
    // The literal is split after the escape because the f and e that follow are hexadecimal digits
    // and would be read as part of it.
    EXPECT_EQ(err, "korvane-bitmap6: Das alte Kennwort stimmt nicht. Pr\xC3\xBC" "fen Sie die Eingabe und versuchen Sie es erneut.\n");
    EXPECT_EQ(FileText("control.ini"), before);

    // The old password is accepted in capitals although it was stored from small letters.
    Script right(true, {"ALT", "neu", "neu"});
    EXPECT_EQ(Run(PasswordChange::Set, right), 0) << err;
    EXPECT_EQ(right.labels.size(), 3u);
    EXPECT_NE(FileText("control.ini").find("Password=" + StoredForm("neu") + "\n"), std::string::npos);
}

TEST_F(SetPassword, RefusedEntriesLeaveTheProfileAsItWas) {
    const std::string before = "[Screen Saver.Korvane Dur6]\nPWProtected=0\n";
    const struct {
        std::deque<std::string> answers;
        const char* says;
    } cases[] = {
        {{"eins", "zwei"}, "stimmen nicht"},                                  // confirmation differs
        {{}, "kein Kennwort"},                                                // no line at all
        {{"", ""}, "kein Kennwort"},                                          // empty
        {{"123456789012345678901", "123456789012345678901"}, "20 Zeichen"},   // 21 bytes
        {{"\xC5\x82\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\xB3" "d\xC5\xBA"}, "nicht gespeichert"},  // not in Windows-1252
        {{"a\tb", "a\tb"}, "nicht gespeichert"},                              // a control character
        {{"\xFF" "\xFE", "\xFF" "\xFE"}, "nicht gespeichert"},                      // not UTF-8
    };
    UseCatalog([] {
        Catalog c;
        std::string error;
        EXPECT_TRUE(ReadCatalog(CatalogPath(KORVANE_BUILD_DIR "/locale", "de"), c, error)) << error;
        return c;
    }());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        PutFile("control.ini", before);
        Script s(true, c.answers);
        EXPECT_EQ(Run(PasswordChange::Set, s), 1);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(FileText("control.ini"), before);
        EXPECT_EQ(out, "");
    }
    // Twenty bytes are a password (the euro sign is one byte of Windows-1252).
    Script twenty(true, {"1234567890123456789\xE2\x82\xAC", "1234567890123456789\xE2\x82\xAC"});
    // The typed text has 19 digits and a three-byte euro sign, 22 bytes in UTF-8 but 20 once
    // converted, so the limit applies to the converted text.
    EXPECT_EQ(Run(PasswordChange::Set, twenty), 0) << err;
}

TEST_F(SetPassword, FromAPipeEachTextIsOneLineTheOldOneFirst) {
    Script first(false, {"eins"});
    EXPECT_EQ(Run(PasswordChange::Set, first), 0) << err;
    // Without a terminal there is no second question to confirm the new password.
    EXPECT_EQ(first.labels.size(), 1u);
    Script second(false, {"eins", "zwei"});
    EXPECT_EQ(Run(PasswordChange::Set, second), 0) << err;
    EXPECT_EQ(second.labels.size(), 2u);
    EXPECT_NE(FileText("control.ini").find("Password=" + StoredForm("zwei") + "\n"), std::string::npos);
    // The password is zwei by now, so eins no longer opens the change.
    Script wrong(false, {"eins", "drei"});
    EXPECT_EQ(Run(PasswordChange::Set, wrong), 1);
}

TEST_F(SetPassword, OffTurnsProtectionOffAndKeepsThePassword) {
    const std::string stored = "[ScreenSaver]\nPassword=" + StoredForm("alt") + "\n";
    PutFile("control.ini", "[Screen Saver.Korvane Dur6]\nPWProtected=1\n\n" + stored);
    // With no answers prepared, any question would fail; switching protection off does not even
    // ask for the old password.
    Script none(true, {});
    EXPECT_EQ(Run(PasswordChange::Off, none), 0) << err;
    EXPECT_TRUE(none.labels.empty());
    EXPECT_EQ(FileText("control.ini"), "[Screen Saver.Korvane Dur6]\nPWProtected=0\n\n" + stored);
}

TEST_F(SetPassword, EnglishLabelsAndMessagesWithTheEnglishCatalog) {
    Catalog c;
    std::string error;
    ASSERT_TRUE(ReadCatalog(CatalogPath(KORVANE_BUILD_DIR "/locale", "en"), c, error)) << error;
    UseCatalog(c);
    PutFile("control.ini", "[ScreenSaver]\nPassword=" + StoredForm("alt") + "\n");
    Script s(true, {"alt", "a", "b"});
    // The old password is right, so the exchange reaches all three questions before a and b are
    // found to differ.
    EXPECT_EQ(Run(PasswordChange::Set, s), 1);
    EXPECT_EQ(s.labels, (std::vector<std::string>{"Old password: ", "New password: ", "Confirm password: "}));
    EXPECT_EQ(err, "korvane-bitmap6: The new password and its confirmation do not match. Please try again.\n");
}

TEST_F(SetPassword, AProfileThatCannotBeReadIsNotWritten) {
    std::filesystem::create_directories(PathOf("control.ini"));  // a folder where the file should be
    Script s(true, {"eins", "eins"});
    EXPECT_EQ(Run(PasswordChange::Set, s), 1);
    // The profile is read before the first question, so nobody types a password that could not be
    // stored.
    EXPECT_TRUE(s.labels.empty());
    EXPECT_NE(err, "");
}

}  // namespace
}  // namespace app
