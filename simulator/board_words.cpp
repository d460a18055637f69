// SPDX-License-Identifier: MIT
#include "board_words.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The context of these words for translators.
class Diagrams {
    // Gives this file tr() under the "Diagrams" context, the same context that kParities'
    // QT_TRANSLATE_NOOP entries use.
    Q_DECLARE_TR_FUNCTIONS(Diagrams)
};

// Joins levels as space-separated digits. An empty vector gives an empty string.
QString Bits(const std::vector<bool>& bits)
{
    QStringList digits;
    for (const bool bit : bits)
        digits << (bit ? QStringLiteral("1") : QStringLiteral("0"));
    return digits.join(QLatin1Char(' '));
}

// Turns the std::array results of ShiftOrder and outputs() into the vector that Bits takes.
template <typename Container>
std::vector<bool> AsBits(const Container& levels)
{
    return std::vector<bool>(levels.begin(), levels.end());
}

QString Sent(const Arrival& arrival)
{
    std::vector<bool> data;
    std::vector<bool> parity;
    std::vector<bool> stops;
    // Splits the sent frame by kind. The start bit is always written as "start 0" and isn't
    // collected from the frame.
    for (const WireBit& bit : FrameOnTheWire(arrival.sent, arrival.shape)) {
        if (bit.kind == WireBit::Kind::Data)
            data.push_back(bit.level);
        else if (bit.kind == WireBit::Kind::Parity)
            parity.push_back(bit.level);
        else if (bit.kind == WireBit::Kind::Stop)
            stops.push_back(bit.level);
    }
    QString words = Diagrams::tr("sent at %1 baud: start 0, bits %2").arg(arrival.sendBaud).arg(Bits(data));
    // A frame without parity has no Parity bits, so the parity clause is left out entirely.
    if (!parity.empty())
        words += Diagrams::tr(", parity %1").arg(Bits(parity));
    return words + Diagrams::tr(", stop %1").arg(Bits(stops));
}

QString Sampled(const Reception& reception)
{
    std::vector<bool> data;
    // Sample 0 is skipped. Samples 1 to dataBits are the data, and for a parity error the sample
    // right after them is the parity bit.
    for (int k = 1; k <= reception.dataBits; ++k)
        data.push_back(reception.samples[static_cast<std::size_t>(k)].level);
    switch (reception.outcome) {
    case Reception::Outcome::Glitch: return Diagrams::tr("start 1, a glitch, nothing latched");
    case Reception::Outcome::ParityError:
        return Diagrams::tr("%1, parity %2 disagrees, a parity error, nothing latched")
            .arg(Bits(data))
            .arg(reception.samples[static_cast<std::size_t>(reception.dataBits) + 1].level ? 1 : 0);
    case Reception::Outcome::FramingError:
        return Diagrams::tr("%1, stop 0, a framing error, nothing latched").arg(Bits(data));
    case Reception::Outcome::Byte: break;
    }
    return Diagrams::tr("%1, latched %2").arg(Bits(data)).arg(reception.byte);
}

} // namespace

QString WireInWords(const Arrival& arrival)
{
    QString words = Sent(arrival);
    for (std::size_t i = 0; i < arrival.receptions.size(); ++i) {
        const Reception& reception = arrival.receptions[i];
        // The first reception is labelled with the board's rate. Later ones are labelled with
        // their start, the bit time of the fall they started from.
        words += i == 0 ? Diagrams::tr("; sampled at %1 baud: %2").arg(arrival.listenBaud).arg(Sampled(reception))
                        : Diagrams::tr("; sampled again from the fall at bit time %1: %2").arg(reception.start).arg(Sampled(reception));
    }
    return words;
}

QString RegisterInWords(const Arrival& arrival)
{
    if (!arrival.latched)
        return Diagrams::tr("nothing latched; Q1–Q8 stay as they were");
    // Rebuilds the latch from the chip as it was before this byte. The last step comes after the
    // strobe, so its outputs are the final ones. For 44 this lists Q3 Q4 Q6 as lit.
    const std::vector<RegisterStep> steps = LatchSteps(arrival.chipBefore, *arrival.latched);
    const auto& outputs = steps.back().outputs;
    QStringList lit;
    for (std::size_t q = 0; q < outputs.size(); ++q) {
        if (outputs[q])
            lit << QStringLiteral("Q%1").arg(q + 1);
    }
    return Diagrams::tr("data %1 clocked in, most significant bit first, then the strobe: Q1–Q8 %2 (%3)")
        .arg(Bits(AsBits(ShiftOrder(*arrival.latched))), Bits(AsBits(outputs)),
             lit.isEmpty() ? Diagrams::tr("none lit") : Diagrams::tr("%1 lit").arg(lit.join(QLatin1Char(' '))));
}

QString ArrivalInShort(const Arrival& arrival)
{
    QStringList became;
    for (const Reception& reception : arrival.receptions) {
        // Only receptions that made a byte are listed. Glitches and errors are left out, and when
        // no reception made a byte the entry reads "nothing".
        if (reception.outcome == Reception::Outcome::Byte)
            became << QString::number(reception.byte);
    }
    return QStringLiteral("%1 → %2").arg(arrival.sent).arg(became.isEmpty() ? Diagrams::tr("nothing") : became.join(QStringLiteral(", ")));
}

QString ListeningInWords(int baud) { return Diagrams::tr("listening at %1 baud").arg(baud); }

QString SettingsDifferInWords(const LineSetup& terminal, const LineSetup& board)
{
    // QT_TRANSLATE_NOOP only marks these strings for translation, and tr() translates them where
    // they are used. The array is indexed by the parity enum's value, so its order must follow
    // that enum.
    static const char* const kParities[] = {
        QT_TRANSLATE_NOOP("Diagrams", "no parity"), QT_TRANSLATE_NOOP("Diagrams", "odd parity"),
        QT_TRANSLATE_NOOP("Diagrams", "even parity"), QT_TRANSLATE_NOOP("Diagrams", "mark parity"),
        QT_TRANSLATE_NOOP("Diagrams", "space parity")};
    QStringList differences;
    if (terminal.baud != board.baud)
        differences << Diagrams::tr("the terminal sends %1 baud, the board listens at %2").arg(terminal.baud).arg(board.baud);
    // Only data bits and parity are compared, not stop bits. When neither rate nor shape differs,
    // nothing follows the colon.
    if (terminal.shape.dataBits != board.shape.dataBits || terminal.shape.parity != board.shape.parity)
        differences << Diagrams::tr("the terminal sends %1 data bits with %2, the board expects %3 with %4")
                           .arg(terminal.shape.dataBits)
                           .arg(Diagrams::tr(kParities[static_cast<int>(terminal.shape.parity)]))
                           .arg(board.shape.dataBits)
                           .arg(Diagrams::tr(kParities[static_cast<int>(board.shape.parity)]));
    return Diagrams::tr("settings differ: %1").arg(differences.join(QStringLiteral("; ")));
}

QString FrameInWords(const Frame& shape) { return QString::fromStdString(FrameText(shape)); }

QString GarbledInWords() { return Diagrams::tr("a byte arrived garbled beyond reading (framing error)"); }

QString LatchedInWords(std::uint8_t byte, const std::string& reply)
{
    // Keeps the text before the first CR. A reply without CR has find return npos, and the whole
    // reply is kept.
    const std::string line = reply.substr(0, reply.find('\r'));
    return Diagrams::tr("received %1, answered \"%2\"").arg(byte).arg(QString::fromStdString(line));
}
