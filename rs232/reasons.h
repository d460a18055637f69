// SPDX-License-Identifier: MIT
// Every reason the library gives, in words, each written once. A report is a
// reason with its details filled in: "%1" and "%2" in the text take the
// first and second detail, "%P2" the parity that a code names, "%T3" the
// stop bits that a code names, "%S1" an "s" unless the number is 1, and
// "%O2" on for 1 and off for 0.
#pragma once

#include "RS232.h"

#include <cstdint>
#include <string>
#include <vector>

// The codes are those of RS232.h, which callers see.
enum class Reason : std::int32_t {
    NoSuchPort = RS232_NO_SUCH_PORT,
    NoDeviceListed = RS232_NO_DEVICE_LISTED,
    BaudNotARate = RS232_BAUD_NOT_A_RATE,
    ParityCode = RS232_PARITY_CODE,
    DataBits = RS232_DATA_BITS,
    StopBitsCode = RS232_STOP_BITS_CODE,
    OneAndAHalfStopBits = RS232_ONE_AND_A_HALF_STOP_BITS,
    TwoStopBits = RS232_TWO_STOP_BITS,
    DeviceMissing = RS232_DEVICE_MISSING,
    Busy = RS232_BUSY,
    LockedByProgram = RS232_LOCKED_BY_PROGRAM,
    StaleLock = RS232_STALE_LOCK,
    PermissionDenied = RS232_PERMISSION_DENIED,
    CannotOpen = RS232_CANNOT_OPEN,
    NotASerialPort = RS232_NOT_A_SERIAL_PORT,
    CannotSetUp = RS232_CANNOT_SET_UP,
    RefusesSettings = RS232_REFUSES_SETTINGS,
    RefusesBaudRate = RS232_REFUSES_BAUD_RATE,
    RefusesBaudRateOrSettings = RS232_REFUSES_BAUD_RATE_OR_SETTINGS,
    BaudRateOff = RS232_BAUD_RATE_OFF,
    Vanished = RS232_VANISHED,
    NotAByte = RS232_NOT_A_BYTE,
    NothingThere = RS232_NOTHING_THERE,
    DeviceDoesNotExist = RS232_DEVICE_DOES_NOT_EXIST,
    DeviceNotListed = RS232_DEVICE_NOT_LISTED,
    NotSent = RS232_NOT_SENT,
    DeviceMissingListed = RS232_DEVICE_MISSING_LISTED,
    NotAnAddress = RS232_NOT_AN_ADDRESS,
    UnknownHost = RS232_UNKNOWN_HOST,
    NothingListening = RS232_NOTHING_LISTENING,
    NoAnswer = RS232_NO_ANSWER,
    ServerSilent = RS232_SERVER_SILENT,
    ConnectionClosed = RS232_CONNECTION_CLOSED,
    ServerHungUp = RS232_SERVER_HUNG_UP,
    DeviceAway = RS232_DEVICE_AWAY,
    ServerRefusesComPort = RS232_SERVER_REFUSES_COM_PORT,
    ServerFloods = RS232_SERVER_FLOODS,
    ControlNotSent = RS232_CONTROL_NOT_SENT,
};

// A reason with its details.
struct Said {
    Reason reason;
    std::vector<std::string> details;
};

// What the port list and COMDEVICE say of a network address.
extern const char kNetworkPortDescription[];

// The reason in words, its details in place, and the device where the text
// names it ("%D").
std::string Words(const Said& said, const std::string& device = {});
