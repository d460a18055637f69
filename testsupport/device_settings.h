// SPDX-License-Identifier: MIT
// What a serial device holds now, read through termios2 so that a custom
// baud rate shows as its number.
#pragma once

struct DeviceSettings {
    int baudRate;
    int dataBits;
    bool parity;
    bool twoStopBits;
    // No echo, no line editing, no CR/LF translation, no software flow
    // control, and the receiver on.
    bool raw;
};

DeviceSettings ReadDeviceSettings(int fd);
