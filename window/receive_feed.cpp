// SPDX-License-Identifier: MIT
#include "receive_feed.h"

#include "terminal_rules.h"
#include "text_view.h"

namespace {

constexpr qint64 kFrameMs = 16;
// A tick that takes a flood without line ends hands it over in pieces of
// this many characters, so that what gathers stays small.
constexpr std::size_t kLargestPending = 32 * 1024;

} // namespace

ReceiveFeed::ReceiveFeed(TextView* box) : box_(box) {}

void ReceiveFeed::add(std::int16_t value)
{
    const auto character = ReceivedCharacter(value);
    if (!character)
        return;
    if (!gathering_) {
        gathering_ = true;
        sinceShown_.start();
    }
    pending_.push_back(*character);
    if (*character == u'\n') {
        lineEnded_ = true;
        if (sinceShown_.hasExpired(kFrameMs))
            show();
    } else if (pending_.size() >= kLargestPending) {
        box_->append(pending_);
        pending_.clear();
    }
}

void ReceiveFeed::flush()
{
    show();
    gathering_ = false;
}

void ReceiveFeed::show()
{
    if (!pending_.empty()) {
        box_->append(pending_);
        pending_.clear();
    }
    // The repaint takes whatever else waits to be painted with it, so the
    // tick ends with nothing left for a second paint.
    if (lineEnded_)
        box_->viewport()->repaint();
    lineEnded_ = false;
    sinceShown_.restart();
}
