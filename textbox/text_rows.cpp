// SPDX-License-Identifier: MIT
#include "text_rows.h"

#include <algorithm>

namespace {

// A short row's line break is looked for this far before the line index is
// asked, which costs a scan of a whole chunk.
constexpr std::int64_t kShortRow = 1024;
// Rows are wrapped this many units at a time past what is asked for, and
// after a change this far past it when they do not realign sooner.
constexpr std::int64_t kSlice = 16 * 1024;

// After these a row may end where a letter follows, as Unicode's line
// breaking allows and Qt's layouts do: "co-|op", "either/|or", "why?|not".
bool BreaksAfter(char16_t unit) { return unit == u'-' || unit == u'/' || unit == u'?' || unit == u'!'; }

// A letter, roughly: what may start a row after a hyphen or a slash. Not a
// digit, so that "-5" and "1/2" stay whole.
bool IsLetter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit != 0xD7 && unit != 0xF7);
}

} // namespace

void TextRows::setRoom(std::int64_t room)
{
    room_ = std::max<std::int64_t>(room, 1);
    rewrapAll();
}

void TextRows::rewrapAll()
{
    if (lines_ == Lines::Wrap)
        leaveUnwrapped(0);
}

void TextRows::leaveUnwrapped(std::int64_t from) const
{
    partial_ = from >= 0 && from < store_.size();
    if (from < 0)
        return;
    starts_.erase(std::upper_bound(starts_.begin(), starts_.end(), from), starts_.end());
    if (starts_.empty() || starts_.back() != from)
        starts_.push_back(from);
}

void TextRows::settle(std::int64_t position, std::int64_t row) const
{
    if (!partial_ || (starts_.back() > position && std::int64_t(starts_.size()) > row + 1))
        return;
    const std::int64_t from = starts_.back();
    std::int64_t known = std::int64_t(starts_.size());
    std::int64_t stop = -1;
    const std::vector<std::int64_t> rows = wrap(from, store_.size(), [&](std::int64_t start) {
        if (start > position + kSlice && known > row + 1) {
            stop = start;
            return true;
        }
        ++known;
        return false;
    });
    starts_.insert(starts_.end(), rows.begin() + 1, rows.end());
    leaveUnwrapped(stop);
}

void TextRows::changed(std::int64_t from, std::int64_t removed, std::int64_t inserted)
{
    // Lines that run on are the store's own and follow it without help,
    // which spares every arrival in the receive box the look-ups.
    if (lines_ != Lines::Wrap)
        return;
    const std::int64_t delta = inserted - removed;
    // Past the rows known, the row before the last known is wrapped again
    // with the rest when asked for.
    if (partial_ && from >= starts_.back()) {
        leaveUnwrapped(starts_.size() > 1 ? starts_[starts_.size() - 2] : 0);
        return;
    }
    // The row before the change's may now take in the start of the next,
    // within the same line; rows before it cannot change.
    auto first = std::upper_bound(starts_.begin(), starts_.end(), from) - 1;
    if (first != starts_.begin() && *first > 0 && store_.at(*first - 1) != u'\n')
        --first;
    // A row that starts past the change where a row started before ends
    // the work: from a row's start the wrapping depends only on the text
    // after it, which is what it was.
    auto realigned = starts_.end();
    auto before = first + 1;
    std::int64_t stop = -1;
    const std::int64_t changeEnd = from + removed;
    const std::vector<std::int64_t> rows = wrap(*first, store_.size(), [&](std::int64_t start) {
        if (start < from + inserted)
            return false;
        // The rows found and the old ones both go up: one walk along the old.
        while (before != starts_.end() && (*before < start - delta || *before < changeEnd))
            ++before;
        if (before != starts_.end() && *before == start - delta) {
            realigned = before;
            return true;
        }
        if (start > from + inserted + kSlice) {
            stop = start;
            return true;
        }
        return false;
    });
    if (stop >= 0 || realigned == starts_.end()) {
        starts_.erase(first, starts_.end());
        starts_.insert(starts_.end(), rows.begin(), rows.end());
        leaveUnwrapped(stop);
        return;
    }
    for (auto after = realigned; after != starts_.end(); ++after)
        *after += delta;
    const auto replaced = std::distance(first, realigned);
    if (replaced == std::ptrdiff_t(rows.size())) {
        std::copy(rows.begin(), rows.end(), first);
    } else {
        const auto at = starts_.erase(first, realigned);
        starts_.insert(at, rows.begin(), rows.end());
    }
}

std::int64_t TextRows::count() const
{
    if (lines_ == Lines::RunOn)
        return store_.lineCount();
    settle(store_.size(), INT64_MAX - 1);
    return std::int64_t(starts_.size());
}

// Each line not yet wrapped is a row, and every room's width of it one more.
std::int64_t TextRows::estimatedCount() const
{
    if (lines_ == Lines::RunOn)
        return store_.lineCount();
    if (!partial_)
        return std::int64_t(starts_.size());
    const std::int64_t from = starts_.back();
    const std::int64_t lines = store_.lineCount() - 1 - store_.lineOf(from);
    return std::int64_t(starts_.size()) + lines + store_.width(from, store_.size()) / room_;
}

bool TextRows::has(std::int64_t row) const
{
    if (lines_ == Lines::RunOn)
        return row >= 0 && row < store_.lineCount();
    settle(-1, row);
    return row >= 0 && row < std::int64_t(starts_.size());
}

std::int64_t TextRows::start(std::int64_t row) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineStart(row);
    settle(-1, row);
    return starts_[std::size_t(row)];
}

std::int64_t TextRows::end(std::int64_t row) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineEnd(row);
    const std::int64_t next = has(row + 1) ? starts_[std::size_t(row + 1)] : store_.size();
    return next > start(row) && store_.at(next - 1) == u'\n' ? next - 1 : next;
}

std::int64_t TextRows::endFrom(std::int64_t row, std::int64_t start) const
{
    if (lines_ == Lines::Wrap)
        return end(row);
    const std::int64_t found = store_.nextBreak(start, kShortRow);
    return found >= 0 ? found : store_.lineEnd(row);
}

std::int64_t TextRows::rowOf(std::int64_t position) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineOf(position);
    settle(position, 0);
    // The end of a row that wrapped is the start of the next, and shown there, as in Qt's layouts.
    return std::int64_t(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) - 1;
}

bool TextRows::wrapsAt(std::int64_t row, std::int64_t position) const
{
    return has(row + 1) && start(row + 1) == position && end(row) == position;
}

std::int64_t TextRows::x(std::int64_t rowStart, std::int64_t position) const
{
    if (!hasTabs(rowStart, position))
        return store_.width(rowStart, position);
    std::int64_t reached = 0;
    store_.scan(rowStart, position, [&](char16_t unit) {
        reached = unit == u'\t' ? NextTabStop(reached) : reached + store_.advance(unit);
    });
    return reached;
}

std::int64_t TextRows::positionAt(std::int64_t rowStart, std::int64_t limit, std::int64_t x, bool nearest) const
{
    if (!hasTabs(rowStart, limit))
        return store_.positionAt(rowStart, limit, x, nearest);
    std::int64_t reached = 0;
    std::int64_t position = rowStart;
    store_.scan(rowStart, limit, [&](char16_t unit) {
        const std::int64_t next = unit == u'\t' ? NextTabStop(reached) : reached + store_.advance(unit);
        if (next > x) {
            if (nearest && (x - reached) * 2 >= next - reached)
                ++position;
            return false;
        }
        reached = next;
        ++position;
        return true;
    });
    return position;
}

// Each row is laid from its own start, so that where it ends depends only
// on the text from there on: a row that wrapped after a space is laid again
// from there, one that wrapped at a character or a line break goes on at once.
template <typename Enough>
std::vector<std::int64_t> TextRows::wrap(std::int64_t from, std::int64_t to, Enough&& enough) const
{
    std::vector<std::int64_t> rows{from};
    for (std::int64_t scanFrom = from; scanFrom < to;) {
        std::int64_t rowBegin = scanFrom;
        std::int64_t position = scanFrom;
        std::int64_t used = 0;
        // Where the row may end, after spaces or before a letter that follows
        // BreaksAfter; -1 where it may not yet.
        std::int64_t breakAt = -1;
        bool letterMayBreak = false;
        bool finished = false;
        const auto startRow = [&](std::int64_t start) {
            if (enough(start)) {
                finished = true;
                return false;
            }
            rows.push_back(start);
            rowBegin = start;
            used = 0;
            breakAt = -1;
            letterMayBreak = false;
            return true;
        };
        store_.scan(scanFrom, to, [&](char16_t unit) {
            if (unit == u'\n') {
                ++position;
                return startRow(position);
            }
            if (letterMayBreak && IsLetter(unit))
                breakAt = position;
            letterMayBreak = BreaksAfter(unit);
            std::int64_t reached = unit == u'\t' ? NextTabStop(used) : used + store_.advance(unit);
            // Spaces hang past the edge, and so does the first tab to pass it,
            // as in Qt's layouts.
            const bool blank = unit == u' ' || unit == u'\t';
            const bool hangs = unit == u' ' || (unit == u'\t' && used <= room_);
            if (reached > room_ && position > rowBegin && !hangs) {
                if (const std::int64_t next = breakAt; next > rowBegin) {
                    // Laid again from its start, where this scan ends.
                    if (startRow(next))
                        scanFrom = next;
                    return false;
                }
                if (!startRow(position))
                    return false;
                reached = unit == u'\t' ? NextTabStop(0) : store_.advance(unit);
            }
            used = reached;
            if (blank)
                breakAt = position + 1;
            ++position;
            return true;
        });
        if (finished || position >= to)
            break;
    }
    return rows;
}
