// SPDX-License-Identifier: MIT
// The board's words, in the user's language: its log, and its two diagrams
// told in words for a screen reader and for the console board, the same
// story as the pictures, from the same model.
#pragma once

#include "session.h"

#include <QString>

// "sent at 1200 baud: start 0, bits 0 0 1 1 0 1 0 0, stop 1; sampled at
// 2400 baud: 0 0 0 0 0 1 1 1, latched 224; ..."
QString WireInWords(const Arrival& arrival);

// "data 0 0 1 0 1 1 0 0 clocked in, most significant bit first, then the
// strobe: Q1–Q8 0 0 1 1 0 1 0 0 (Q3 Q4 Q6 lit)"
QString RegisterInWords(const Arrival& arrival);

// What a byte sent became, in short, for a list: "44 → 224, 134".
QString ArrivalInShort(const Arrival& arrival);

// The log's lines.
QString ListeningInWords(int baud);
QString SettingsDifferInWords(const LineSetup& terminal, const LineSetup& board);
// A frame as a lesson writes it: 8N1, 7E1.
QString FrameInWords(const Frame& shape);
QString GarbledInWords();
// "received 44, answered "44 = 00101100"", the reply without its CR LF.
QString LatchedInWords(std::uint8_t byte, const std::string& reply);
