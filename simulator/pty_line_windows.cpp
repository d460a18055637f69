// SPDX-License-Identifier: MIT
// Windows has no pseudo-terminals: there the board serves RFC 2217.
#include "board_line.h"

#include <QCoreApplication>

namespace {

class BoardLine {
    Q_DECLARE_TR_FUNCTIONS(BoardLine)
};

} // namespace

ServedLine ServePseudoTerminal(Arrivals)
{
    return {nullptr, {}, BoardLine::tr("picaxe-board: Windows has no pseudo-terminals; use --rfc2217 PORT or --terminal")};
}
