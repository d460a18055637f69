// SPDX-License-Identifier: MIT
#include "Module1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The library appears where an installation puts it: in a folder of its own
// beside the program's, found by the relative path the build gives the binding.
TEST(BindingWithoutLibrary, FailsSafelyOnceThenLoadsTheLibraryWhenItAppears)
{
    const QDir installed(QDir(QCoreApplication::applicationDirPath()).filePath(PICAXE_INSTALLED_LIBRARY_DIR));
    const QString beside = installed.filePath("libRS232.so");
    QFile::remove(beside);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Module1::OPENCOM(1, 1200, 0, 8, 0, 100, 1), 0);
    EXPECT_EQ(Module1::READBYTE(1), -1);
    Module1::SENDBYTE(1, 65);
    Module1::CLOSECOM(1);
    EXPECT_EQ(Module1::CTS(1), 0);
    EXPECT_EQ(Module1::TIMEREAD(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("RS232"), std::string::npos) << said;

    // A broken library is reported with its own fault, not with that of the
    // system's search that follows it.
    ASSERT_TRUE(installed.mkpath("."));
    QFile broken(beside);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.close();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Module1::OPENCOM(1, 1200, 0, 8, 0, 100, 1), 0);
    const std::string brokenSaid = testing::internal::GetCapturedStderr();
    EXPECT_NE(brokenSaid.find(QDir::cleanPath(beside).toStdString()), std::string::npos) << brokenSaid;
    EXPECT_EQ(brokenSaid.find("No such file"), std::string::npos) << brokenSaid;
    QFile::remove(beside);

    ASSERT_TRUE(QFile::copy(FAKE_RS232_PATH, beside));
    EXPECT_EQ(Module1::OPENCOM(1, 1200, 0, 8, 0, 100, 1), 1) << "the library that appeared was not loaded";
    EXPECT_EQ(Module1::CTS(1), 1);
    QFile::remove(beside);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
