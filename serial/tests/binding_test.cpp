// SPDX-License-Identifier: MIT
#include "Module1.h"
#include "fake_rs232_control.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <map>
#include <string>

namespace {

// Made at its first use, which may come before main.
std::map<std::string, int>& Lookups()
{
    // A map at namespace scope might not yet be constructed when dlsym first writes to it; a local
    // static is built at that first call.
    static std::map<std::string, int> lookups;
    return lookups;
}

} // namespace

// AddressSanitizer finds its interceptors through dlsym before main, so a
// dlsym of the program's own would stand in its way; there the look-ups go
// uncounted.
#ifndef __SANITIZE_ADDRESS__
#define COUNTS_LOOKUPS

// Counts every look-up of a name, then asks the C library's own dlsym.
extern "C" void* dlsym(void* handle, const char* name)
{
    using Dlsym = void* (*)(void*, const char*);
    // The C library's dlsym is found with dlvsym, since dlsym here would reach this same function;
    // the newer symbol version is asked for first, then the older one.
    static const Dlsym real = [] {
        void* found = ::dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        return reinterpret_cast<Dlsym>(found ? found : ::dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
    }();
    // A name seen for the first time gets a count of 0, then 1.
    ++Lookups()[name];
    return real(handle, name);
}
#endif

namespace {

// Passes the limits of the parameter types, such as 2147483647 and -32768, to show that arguments
// go through each routine's own types unchanged.
void CallAllSeventeen()
{
    EXPECT_EQ(Module1::OPENCOM(7, 2147483647, -32768, 32767, 2, 100, -1), 1);
    Module1::CLOSECOM(3);
    Module1::SENDBYTE(0, 255);
    // 65 is the byte "A" that each round queues first.
    EXPECT_EQ(Module1::READBYTE(1), 65);
    Module1::DTR(1, 1);
    Module1::RTS(2, 0);
    Module1::TXD(3, 1);
    EXPECT_EQ(Module1::CTS(4), 1);
    EXPECT_EQ(Module1::DSR(5), 1);
    EXPECT_EQ(Module1::RI(6), 1);
    EXPECT_EQ(Module1::DCD(7), 1);
    EXPECT_EQ(Module1::INPUTS(1), 240);
    Module1::TIMEINIT();
    EXPECT_EQ(Module1::TIMEREAD(), 123456);
    Module1::DELAY(-5);
    Module1::REALTIME();
    Module1::NORMALTIME();
}

// The calls above as the fake logs them, one line each, with their arguments in order.
const char* const kSeventeenCalls = "OPENCOM 7 2147483647 -32768 32767 2 100 -1\n"
                                    "CLOSECOM 3\n"
                                    "SENDBYTE 0 255\n"
                                    "READBYTE 1\n"
                                    "DTR 1 1\n"
                                    "RTS 2 0\n"
                                    "TXD 3 1\n"
                                    "CTS 4\n"
                                    "DSR 5\n"
                                    "RI 6\n"
                                    "DCD 7\n"
                                    "INPUTS 1\n"
                                    "TIMEINIT\n"
                                    "TIMEREAD\n"
                                    "DELAY -5\n"
                                    "REALTIME\n"
                                    "NORMALTIME\n";

TEST(Binding, LoadsAtTheFirstCallAndLooksEachRoutineUpOnce)
{
    // Nothing may load the library before a routine is first called.
    EXPECT_FALSE(FakeRs232::IsLoaded()) << "loaded before any routine was called";
    Module1::READBYTE(1);
    ASSERT_TRUE(FakeRs232::IsLoaded());
    FakeRs232::Forget();
    // The counts are cleared after READBYTE's first call, so READBYTE, already looked up, must
    // show no look-ups from here on.
    Lookups().clear();

    // Three rounds show that later calls reuse the routines the first round found.
    for (int round = 0; round < 3; ++round) {
        FakeRs232::QueueBytes("A");
        CallAllSeventeen();
        EXPECT_EQ(FakeRs232::Calls(), kSeventeenCalls) << "round " << round;
        FakeRs232::Forget();
    }
#ifdef COUNTS_LOOKUPS
    // Each of these is looked up in the first round and never again, so its count is exactly 1.
    for (const char* name : {"OPENCOM", "CLOSECOM", "SENDBYTE", "DTR", "RTS", "TXD", "CTS", "DSR", "RI", "DCD",
                             "INPUTS", "TIMEINIT", "TIMEREAD", "DELAY", "REALTIME", "NORMALTIME"})
        EXPECT_EQ(Lookups()[name], 1) << name;
    EXPECT_EQ(Lookups()["READBYTE"], 0) << "READBYTE was looked up again after its first call";
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // The binding looks beside the program only when a QCoreApplication exists, so one is made
    // before the tests run.
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
