// SPDX-License-Identifier: MIT
#include "text_rows.h"

#include <algorithm>

namespace {

// A short row's line break is looked for this far before the line index is
// asked, which costs a scan of a whole chunk.
constexpr std::int64_t kShortRow = 1024;

} // namespace

void TextRows::setRoom(std::int64_t room)
{
    room_ = std::max<std::int64_t>(room, 1);
    rewrapAll();
}

void TextRows::rewrapAll()
{
    if (lines_ == Lines::Wrap)
        starts_ = wrap(0, store_.size());
}

TextRows::Touched TextRows::touched(std::int64_t from, std::int64_t to) const
{
    // Lines that run on are the store's own and follow it without help,
    // which spares every arrival in the receive box the look-ups.
    if (lines_ != Lines::Wrap)
        return {from, to};
    return {store_.lineStart(store_.lineOf(from)), store_.lineEnd(store_.lineOf(to))};
}

void TextRows::changed(const Touched& before, std::int64_t delta)
{
    if (lines_ != Lines::Wrap)
        return;
    const auto first = std::lower_bound(starts_.begin(), starts_.end(), before.start);
    const auto last = std::upper_bound(first, starts_.end(), before.end);
    for (auto after = last; after != starts_.end(); ++after)
        *after += delta;
    const std::vector<std::int64_t> rows = wrap(before.start, before.end + delta);
    const auto at = starts_.erase(first, last);
    starts_.insert(at, rows.begin(), rows.end());
}

std::int64_t TextRows::count() const
{
    return lines_ == Lines::Wrap ? std::int64_t(starts_.size()) : store_.lineCount();
}

std::int64_t TextRows::start(std::int64_t row) const
{
    return lines_ == Lines::Wrap ? starts_[std::size_t(row)] : store_.lineStart(row);
}

std::int64_t TextRows::end(std::int64_t row) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineEnd(row);
    const std::int64_t next = row + 1 < count() ? starts_[std::size_t(row + 1)] : store_.size();
    return next > start(row) && store_.at(next - 1) == u'\n' ? next - 1 : next;
}

std::int64_t TextRows::endFrom(std::int64_t row, std::int64_t start) const
{
    if (lines_ == Lines::Wrap)
        return end(row);
    const std::int64_t found = store_.nextBreak(start, kShortRow);
    return found >= 0 ? found : store_.lineEnd(row);
}

std::int64_t TextRows::rowOf(std::int64_t position, bool upstream) const
{
    if (lines_ == Lines::RunOn)
        return store_.lineOf(position);
    const std::int64_t row =
        std::int64_t(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) - 1;
    // The end of a row that wrapped is the start of the next.
    if (upstream && row > 0 && starts_[std::size_t(row)] == position && store_.at(position - 1) != u'\n')
        return row - 1;
    return row;
}

bool TextRows::wrapsAt(std::int64_t row, std::int64_t position) const
{
    return row + 1 < count() && start(row + 1) == position && end(row) == position;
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

std::vector<std::int64_t> TextRows::wrap(std::int64_t from, std::int64_t to) const
{
    std::vector<std::int64_t> rows{from};
    std::int64_t position = from;
    std::int64_t rowBegin = from;
    std::int64_t used = 0;
    std::int64_t afterSpace = -1;
    store_.scan(from, to, [&](char16_t unit) {
        if (unit == u'\n') {
            rowBegin = position + 1;
            rows.push_back(rowBegin);
            used = 0;
            afterSpace = -1;
        } else {
            std::int64_t next = unit == u'\t' ? NextTabStop(used) : used + store_.advance(unit);
            if (next > room_ && position > rowBegin) {
                rowBegin = afterSpace > rowBegin ? afterSpace : position;
                rows.push_back(rowBegin);
                afterSpace = -1;
                used = x(rowBegin, position);
                next = unit == u'\t' ? NextTabStop(used) : used + store_.advance(unit);
            }
            used = next;
            if (unit == u' ')
                afterSpace = position + 1;
        }
        ++position;
    });
    return rows;
}
