// SPDX-License-Identifier: MIT
#include "grapheme_clusters.h"

#include "text_units.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Room on either side of a position: longer than any cluster that is not
// contrived (a family emoji is 11 units; a flag's regional indicators pair
// up from the start of their run, which this covers for runs of 16 flags).
constexpr std::int64_t kAround = 64;

template <typename Step>
std::int64_t Boundary(const TextStore& store, std::int64_t position, Step step)
{
    const std::int64_t from = std::max<std::int64_t>(0, position - kAround);
    const std::int64_t to = std::min(store.size(), position + kAround);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, FromUnits(store.text(from, to)));
    finder.setPosition(qsizetype(position - from));
    const qsizetype found = step(finder);
    return found < 0 ? -1 : from + found;
}

} // namespace

std::int64_t GraphemeClusters::next(const TextStore& store, std::int64_t position) const
{
    if (position >= store.size())
        return store.size();
    const std::int64_t found = Boundary(store, position, [](QTextBoundaryFinder& finder) { return finder.toNextBoundary(); });
    return found > position ? found : position + 1;
}

std::int64_t GraphemeClusters::previous(const TextStore& store, std::int64_t position) const
{
    if (position <= 0)
        return 0;
    const std::int64_t found =
        Boundary(store, position, [](QTextBoundaryFinder& finder) { return finder.toPreviousBoundary(); });
    return found >= 0 && found < position ? found : position - 1;
}
