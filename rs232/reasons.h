// Every reason the library gives, in words, each written once. A report is a
// reason with its details filled in: "%1" and "%2" in the text take the
// first and second detail.
#pragma once

#include <string>
#include <vector>

enum class Reason {
    NoSuchPort,
    NoDeviceListed,
    BaudNotARate,
    ParityCode,
    DataBits,
    StopBitsCode,
    OneAndAHalfStopBits,
    TwoStopBits,
    DeviceMissing,
    Busy,
    LockedByProgram,
    StaleLock,
    PermissionDenied,
    CannotOpen,
    NotASerialPort,
    CannotSetUp,
    RefusesSettings,
    RefusesBaudRate,
    RefusesBaudRateOrSettings,
    BaudRateOff,
    Vanished,
    NotAByte,
    NothingThere,
    DeviceDoesNotExist,
    DeviceNotListed,
};

// A reason with its details.
struct Said {
    Reason reason;
    std::vector<std::string> details;
};

// The reason in words, its details in place.
std::string Words(const Said& said);
