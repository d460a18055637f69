// SPDX-License-Identifier: MIT
// Feeds what the line brings to the end of the receive box, fast enough for a
// flood: characters gather and go in with one addition a tick. A tick that
// took a carriage return paints the box before it returns, once; a tick that
// runs long paints at most once per display frame on the way. The box keeps
// the user's caret, selection and view (TextView::append).
#pragma once

#include <QElapsedTimer>

#include <cstdint>
#include <string>

class TextView;

class ReceiveFeed {
public:
    explicit ReceiveFeed(TextView* box);

    // One value from READBYTE, by the receive rule.
    void add(std::int16_t value);

    // Ends the tick: puts what gathered into the box.
    void flush();

private:
    void show();

    TextView* box_;
    std::u16string pending_;
    bool gathering_ = false;
    bool lineEnded_ = false;
    QElapsedTimer sinceShown_;
};
