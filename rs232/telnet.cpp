// SPDX-License-Identifier: MIT
#include "telnet.h"

// Every wanted option starts in WantYes with its request queued in outgoing_: WILL for those this
// side does, then DO for those the other side is to do. Each later answer is then weighed against
// that pending request.
TelnetConversation::TelnetConversation(const Wanted& wanted)
{
    for (const unsigned char option : wanted.local) {
        local_[option] = {Q::WantYes, true, false};
        sendCommand(kTelnetWill, option);
    }
    for (const unsigned char option : wanted.remote) {
        remote_[option] = {Q::WantYes, true, false};
        sendCommand(kTelnetDo, option);
    }
}

void TelnetConversation::receive(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& data)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        // Bytes are read one at a time through state_, so a command or subnegotiation cut between
        // two calls resumes where it stopped. The test that feeds a stream one byte at a time
        // relies on this.
        switch (state_) {
        case State::Data:
            if (byte == kTelnetIAC)
                state_ = State::Command;
            else
                data.push_back(byte);
            break;
        case State::Command:
            // IAC IAC is one data byte of 0xFF.
            if (byte == kTelnetIAC) {
                data.push_back(kTelnetIAC);
                state_ = State::Data;
            } else if (byte >= kTelnetWill) {
                verb_ = byte;
                state_ = State::Verb;
            } else if (byte == kTelnetSB) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                // NOP, a data mark, go ahead, or a stray SE: nothing to do.
                state_ = State::Data;
            }
            break;
        case State::Verb:
            // state_ goes back to Data before command runs, so the verb's option byte is never
            // read as data.
            state_ = State::Data;
            command(verb_, byte);
            break;
        case State::Sub:
            // Within a subnegotiation, bytes are kept only up to kLongestSubnegotiation. After
            // that the rest is skipped up to its IAC SE, so a peer cannot make sub_ grow without
            // bound.
            if (byte == kTelnetIAC)
                state_ = State::SubCommand;
            else if (sub_.size() < kLongestSubnegotiation)
                sub_.push_back(byte);
            else
                state_ = State::SkipSub;
            break;
        case State::SubCommand:
        case State::SkipSubCommand:
            if (byte == kTelnetSE) {
                // An empty subnegotiation, IAC SB followed at once by IAC SE, has no option byte
                // and is dropped, which keeps the promise that subnegotiation is never given an
                // empty vector.
                if (state_ == State::SubCommand && !sub_.empty())
                    subnegotiation(sub_);
                state_ = State::Data;
            } else if (byte == kTelnetIAC) {
                // IAC IAC inside a subnegotiation is one 0xFF byte. It is kept only when there is
                // room, and otherwise skipping begins.
                const bool room = state_ == State::SubCommand && sub_.size() < kLongestSubnegotiation;
                if (room)
                    sub_.push_back(kTelnetIAC);
                state_ = room ? State::Sub : State::SkipSub;
            } else {
                // A command inside a subnegotiation ends it unfinished: the
                // byte is taken again as the command it is.
                state_ = State::Command;
                // i is not advanced, so the loop reads the same byte again in the Command state.
                // For example, IAC WILL in a subnegotiation ends it and WILL is then handled as a
                // verb.
                continue;
            }
            break;
        case State::SkipSub:
            if (byte == kTelnetIAC)
                state_ = State::SkipSubCommand;
            break;
        }
        ++i;
    }
}

bool TelnetConversation::refused(unsigned char option, bool local) const
{
    // Options never asked for keep refused false, because only enabling and disabling change it.
    return (local ? local_ : remote_)[option].refused;
}

// The other side offers (WILL) or asks (DO): RFC 1143's answers, once for
// each request.
void TelnetConversation::enabling(Option& option, unsigned char number, unsigned char yes, unsigned char no)
{
    // The answers follow RFC 1143. From No, an offer is agreed only when this side wants the
    // option and refused otherwise. In WantYes it is the answer to this side's own request and
    // gets no reply. In Yes it is repeated and ignored, so no loop of answers can start.
    switch (option.state) {
    case Q::No:
        if (option.wanted) {
            option.state = Q::Yes;
            option.refused = false;
            sendCommand(yes, number);
        } else {
            sendCommand(no, number);
        }
        break;
    case Q::WantYes:
        option.state = Q::Yes;
        break;
    case Q::WantNo:
        // Its answer to an end that this side asked for, out of turn.
        option.state = Q::No;
        break;
    case Q::Yes:
        break;
    }
}

// The other side ends, or refuses, an option (WONT or DONT).
void TelnetConversation::disabling(Option& option, unsigned char number, unsigned char no)
{
    // Ending an agreed option is always acknowledged, and refused is set only when this side had
    // wanted it. A refusal of this side's request (WantYes) is noted and never answered, and from
    // No nothing is sent.
    switch (option.state) {
    case Q::Yes:
        option.state = Q::No;
        option.refused = option.wanted;
        sendCommand(no, number);
        break;
    case Q::WantYes:
        option.state = Q::No;
        option.refused = true;
        break;
    case Q::WantNo:
        option.state = Q::No;
        break;
    case Q::No:
        break;
    }
}

void TelnetConversation::command(unsigned char verb, unsigned char option)
{
    switch (verb) {
    // DO and DONT concern what this side does (local_), and WILL and WONT concern what the other
    // side does (remote_). Each answer is the matching verb: WILL or WONT to a DO, DO or DONT to a
    // WILL.
    case kTelnetDo: enabling(local_[option], option, kTelnetWill, kTelnetWont); break;
    case kTelnetDont: disabling(local_[option], option, kTelnetWont); break;
    case kTelnetWill: enabling(remote_[option], option, kTelnetDo, kTelnetDont); break;
    case kTelnetWont: disabling(remote_[option], option, kTelnetDont); break;
    default: break;
    }
}

void TelnetConversation::sendData(unsigned char byte)
{
    outgoing_.push_back(byte);
    // 0xFF in the data is doubled so the peer does not read it as IAC.
    if (byte == kTelnetIAC)
        outgoing_.push_back(kTelnetIAC);
}

void TelnetConversation::sendCommand(unsigned char verb, unsigned char option)
{
    // A command goes out as three bytes, for example IAC DO option.
    outgoing_.insert(outgoing_.end(), {kTelnetIAC, verb, option});
}

void TelnetConversation::sendSubnegotiation(unsigned char option, const std::vector<unsigned char>& bytes)
{
    // Only the bytes between the option and IAC SE go through sendData, so only those get their
    // 0xFF doubled, and the closing IAC SE stays a real terminator.
    outgoing_.insert(outgoing_.end(), {kTelnetIAC, kTelnetSB, option});
    for (const unsigned char byte : bytes)
        sendData(byte);
    outgoing_.insert(outgoing_.end(), {kTelnetIAC, kTelnetSE});
}
