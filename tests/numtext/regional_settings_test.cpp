// The decimal separator's source. Tests never depend on which locales the
// machine has installed: the entry rule is tested on its own, the read only
// with locales every system has or none has.
#include "numtext/regional_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace roots {
namespace {

TEST(DecimalSeparatorFromEntry, OnlyASingleByteCounts) {
    EXPECT_EQ(DecimalSeparatorFromEntry(","), ',');
    EXPECT_EQ(DecimalSeparatorFromEntry("."), '.');
    EXPECT_EQ(DecimalSeparatorFromEntry("#"), '#');
    EXPECT_EQ(DecimalSeparatorFromEntry(""), '.');
    EXPECT_EQ(DecimalSeparatorFromEntry("\xD9\xAB"), '.');  // U+066B, two bytes in UTF-8
    EXPECT_EQ(DecimalSeparatorFromEntry(",,"), '.');
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ReadRegionalSettings, FallsBackToAFullStop) {
    const ScopedEnv numeric("LC_NUMERIC", nullptr);
    const ScopedEnv lang("LANG", nullptr);
    {
        const ScopedEnv all("LC_ALL", "C");
        SetDecimalSeparator('#');
        ReadRegionalSettings();
        EXPECT_EQ(DecimalSeparator(), '.');
    }
    {
        const ScopedEnv all("LC_ALL", "xx_NOWHERE.UTF-8");
        SetDecimalSeparator('#');
        ReadRegionalSettings();
        EXPECT_EQ(DecimalSeparator(), '.') << "an unknown locale";
    }
    SetDecimalSeparator('.');
}

}  // namespace
}  // namespace roots
