/*
 * Tells an arrival in translated words under the "Diagrams" context: how the sent byte went onto
 * the wire and what each reception sampled, what a latched byte did to the register, and a short
 * list entry of what the byte became. WireInWords puts the sent frame first and then one clause
 * for each reception. RegisterInWords replays the latch with LatchSteps from the chip state saved
 * before the byte, so its outputs match the diagram drawn from the same steps.
 */
#include "diagram_words.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Translates under the "Diagrams" context.
QString Tr(const char* text) { return QCoreApplication::translate("Diagrams", text); }

// Joins levels as space-separated digits. An empty vector gives an empty string.
QString Bits(const std::vector<bool>& bits)
{
    QStringList digits;
    for (const bool bit : bits)
        digits << (bit ? QStringLiteral("1") : QStringLiteral("0"));
    return digits.join(QLatin1Char(' '));
}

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
    // The start bit isn't collected and is always written as "start 0". A frame without parity
    // leaves the parity clause out.
    for (const WireBit& bit : FrameOnTheWire(arrival.sent, arrival.shape)) {
        if (bit.kind == WireBit::Kind::Data)
            data.push_back(bit.level);
        else if (bit.kind == WireBit::Kind::Parity)
            parity.push_back(bit.level);
        else if (bit.kind == WireBit::Kind::Stop)
            stops.push_back(bit.level);
    }
    QString words = Tr("sent at %1 baud: start 0, bits %2").arg(arrival.sendBaud).arg(Bits(data));
    if (!parity.empty())
        words += Tr(", parity %1").arg(Bits(parity));
    return words + Tr(", stop %1").arg(Bits(stops));
}

QString Sampled(const Reception& reception)
{
    std::vector<bool> data;
    // Takes every sample except the first and the last, the start and stop samples, as data.
    for (std::size_t k = 1; k + 1 < reception.samples.size(); ++k)
        data.push_back(reception.samples[k].level);
    switch (reception.outcome) {
    case Reception::Outcome::Glitch: return Tr("start 1, a glitch, nothing latched");
    case Reception::Outcome::FramingError:
        return Tr("%1, stop 0, a framing error, nothing latched").arg(Bits(data));
    case Reception::Outcome::Byte: break;
    }
    return Tr("%1, latched %2").arg(Bits(data)).arg(reception.byte);
}

} // namespace

QString WireInWords(const Arrival& arrival)
{
    QString words = Sent(arrival);
    for (std::size_t i = 0; i < arrival.receptions.size(); ++i) {
        const Reception& reception = arrival.receptions[i];
        // The first reception is labelled with the board's rate. Each later one is labelled with
        // the bit time of the fall it started from.
        words += i == 0 ? Tr("; sampled at %1 baud: %2").arg(arrival.listenBaud).arg(Sampled(reception))
                        : Tr("; sampled again from the fall at bit time %1: %2").arg(reception.start).arg(Sampled(reception));
    }
    return words;
}

QString RegisterInWords(const Arrival& arrival)
{
    if (!arrival.latched)
        return Tr("nothing latched; Q1–Q8 stay as they were");
    // Replays the latch from the chip before the byte. The last step comes after the strobe, so
    // its outputs are final.
    const std::vector<RegisterStep> steps = LatchSteps(arrival.chipBefore, *arrival.latched);
    const auto& outputs = steps.back().outputs;
    QStringList lit;
    for (std::size_t q = 0; q < outputs.size(); ++q) {
        if (outputs[q])
            lit << QStringLiteral("Q%1").arg(q + 1);
    }
    return Tr("data %1 clocked in, most significant bit first, then the strobe: Q1–Q8 %2 (%3)")
        .arg(Bits(AsBits(ShiftOrder(*arrival.latched))), Bits(AsBits(outputs)),
             lit.isEmpty() ? Tr("none lit") : Tr("%1 lit").arg(lit.join(QLatin1Char(' '))));
}

QString ArrivalInShort(const Arrival& arrival)
{
    QStringList became;
    for (const Reception& reception : arrival.receptions) {
        // Lists only receptions that made a byte, or "nothing" when none did.
        if (reception.outcome == Reception::Outcome::Byte)
            became << QString::number(reception.byte);
    }
    return QStringLiteral("%1 → %2").arg(arrival.sent).arg(became.isEmpty() ? Tr("nothing") : became.join(QStringLiteral(", ")));
}
