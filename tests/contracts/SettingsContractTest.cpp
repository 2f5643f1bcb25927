// The settings store's contract, run on the fake store and on QSettings in a scratch folder.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <string>

#include "platform/qt/QtSettings.h"
#include "tests/fakes/FakeSettings.h"

namespace korvane {
namespace {

struct FakeStore {
    fakes::FakeSettings store;
};

struct QtStore {
    QtStore() {
        EXPECT_TRUE(folder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    }
    QTemporaryDir folder;  // made before the store
    qt::QtSettingsStore store;
};

template <typename Driver>
class SettingsContract : public ::testing::Test {
  protected:
    SettingsStore& Store() { return driver_.store; }
    Driver driver_;
};

using Stores = ::testing::Types<FakeStore, QtStore>;
TYPED_TEST_SUITE(SettingsContract, Stores);

TYPED_TEST(SettingsContract, ValuesComeBackAsWrittenAndMissingOnesAsTheDefault) {
    SettingsStore& store = this->Store();
    store.SetRegistryKey("Morrowlake");
    EXPECT_EQ(store.GetProfileString("Option", "output_folder", "/home/x/"), "/home/x/");
    EXPECT_EQ(store.GetProfileString("Option", "output_folder", ""), "");

    const std::string values[] = {
        "/tmp/out put/ä",
        "",  // an empty value is a value, not a missing one
        "a=b; c # d [e] \"f\" \\g",
        "line one\nline two",
        "https://example.org/k?x=1&y=2",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(store.WriteProfileString("Option", "output_folder", value));
        EXPECT_EQ(store.GetProfileString("Option", "output_folder", "default"), value);
    }
    // Sections and entries are kept apart, and names are told apart by case.
    ASSERT_TRUE(store.WriteProfileString("Option", "share_extents", "1"));
    ASSERT_TRUE(store.WriteProfileString("Other", "share_extents", "0"));
    EXPECT_EQ(store.GetProfileString("Option", "share_extents", "?"), "1");
    EXPECT_EQ(store.GetProfileString("Other", "share_extents", "?"), "0");
    EXPECT_EQ(store.GetProfileString("Option", "Share_Extents", "?"), "?");
    EXPECT_EQ(store.GetProfileString("option", "share_extents", "?"), "?");
    EXPECT_EQ(store.GetProfileString("Option", "homepage", "?"), "?");
}

}  // namespace
}  // namespace korvane
