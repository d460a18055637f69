// SPDX-License-Identifier: MIT
// A serial port that a server serves over the network by Telnet Com Port
// Control (RFC 2217), named rfc2217://HOST:PORT: ser2net on a Raspberry Pi
// with the board's cable, or the simulated board on this computer.
#pragma once

#include "link.h"
#include "network_address.h"

#include <chrono>
#include <string>

// How long an open may take to connect (the host's name resolved, and the
// connection made), and then how long the server may take to answer the line
// settings.
constexpr std::chrono::milliseconds kConnectTimeout{2000};
constexpr std::chrono::milliseconds kAnswerTimeout{2000};

// Connects to the server that device names, and agrees on the options; or
// why it cannot.
Opened OpenNetworkPort(const std::string& device);
