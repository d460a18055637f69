// SPDX-License-Identifier: MIT
// One side of a telnet conversation (RFC 854): the stream read into data,
// commands and subnegotiations, and options agreed as RFC 1143 agrees them.
// Plain bytes in and out, with no system calls: what arrives is given to
// receive(), what is to go out is taken from outgoing(). It knows no option
// of its own; a side says which it wants.
//
// What comes from the network is never trusted: a subnegotiation is kept to
// kLongestSubnegotiation bytes, and every answer to the other side is one
// that RFC 1143 gives once for each request, so no stream makes this grow
// more than it sent, and no two sides that follow it answer each other for
// ever. An option refused and offered again later is answered again.
#pragma once

#include <cstddef>
#include <vector>

// Telnet's bytes that introduce commands, and its verbs.
enum TelnetByte : unsigned char {
    kTelnetSE = 240,
    kTelnetNop = 241,
    kTelnetSB = 250,
    kTelnetWill = 251,
    kTelnetWont = 252,
    kTelnetDo = 253,
    kTelnetDont = 254,
    kTelnetIAC = 255,
};

// The options this project speaks: BINARY (RFC 856) and COM-PORT-OPTION
// (RFC 2217).
enum TelnetOption : unsigned char { kTelnetBinary = 0, kTelnetComPortOption = 44 };

class TelnetConversation {
public:
    // What a side wants done: by itself (local, WILL) and by the other side
    // (remote, DO). Those it asks for are asked for at once.
    struct Wanted {
        std::vector<unsigned char> local;
        std::vector<unsigned char> remote;
    };
    explicit TelnetConversation(const Wanted& wanted);
    virtual ~TelnetConversation() = default;

    // Takes bytes from the connection; the data among them, 0xFF undoubled,
    // is appended to data, each byte once.
    void receive(const unsigned char* bytes, std::size_t size, std::vector<unsigned char>& data);

    // Bytes waiting to go out; the caller removes what it sent.
    std::vector<unsigned char>& outgoing() { return outgoing_; }

    // One data byte, 0xFF doubled.
    void sendData(unsigned char byte);

    // True when the other side has refused, or ended, an option this side
    // asked for: locally when this side was to do it.
    bool refused(unsigned char option, bool local) const;

    static constexpr std::size_t kLongestSubnegotiation = 256;

protected:
    // A subnegotiation, 0xFF undoubled: its option, then its bytes. Never empty.
    virtual void subnegotiation(const std::vector<unsigned char>& optionAndBytes) = 0;
    // Sends a subnegotiation of an option, 0xFF doubled in its bytes.
    void sendSubnegotiation(unsigned char option, const std::vector<unsigned char>& bytes);

private:
    // RFC 1143's states of an option on one side, without its queue: a
    // request made while one waits is not made.
    enum class Q : unsigned char { No, Yes, WantNo, WantYes };
    struct Option {
        Q state = Q::No;
        bool wanted = false;
        // Asked for, and then refused or ended by the other side.
        bool refused = false;
    };

    void command(unsigned char verb, unsigned char option);
    void enabling(Option& option, unsigned char number, unsigned char yes, unsigned char no);
    void disabling(Option& option, unsigned char number, unsigned char no);
    void sendCommand(unsigned char verb, unsigned char option);

    enum class State : unsigned char { Data, Command, Verb, Sub, SubCommand, SkipSub, SkipSubCommand };
    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::vector<unsigned char> sub_;
    std::vector<unsigned char> outgoing_;
    Option local_[256];
    Option remote_[256];
};
