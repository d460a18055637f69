// SPDX-License-Identifier: MIT
// Grapheme clusters as Qt finds them (QTextBoundaryFinder), looked for in a
// short stretch of the text around a position, so that the cost does not
// grow with the length of the line.
#pragma once

#include "text_editing.h"

class GraphemeClusters : public TextEditing::Clusters {
public:
    std::int64_t next(const TextStore& store, std::int64_t position) const override;
    std::int64_t previous(const TextStore& store, std::int64_t position) const override;
};
