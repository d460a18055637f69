// What a UART listening at one baud rate makes of a byte sent at another.
//
// The byte goes out as a frame of 8N1: a start bit (low), the eight data
// bits, least significant first, and a stop bit (high), the line high
// (idle) before and after. The receiver waits for the line to fall, samples
// it in the middle of each of its own bit times, start bit first, and takes
// a byte when the start sample is low and the stop sample high. A start
// sample that is high is a glitch and a stop sample that is low a framing
// error; neither gives a byte. After each frame it waits for the next fall
// of the line. At the same rate every byte passes unchanged; at another, the
// bits it samples are the wrong ones, and one byte sent may give none, one,
// or two.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ReceivedAt(std::uint8_t sent, double sendBaud, double receiveBaud);
