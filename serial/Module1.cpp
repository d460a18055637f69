// SPDX-License-Identifier: MIT
#include "Module1.h"

#include "RS232.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <cstring>
#include <cstdio>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Each routine of the library with its function type, as the library's own
// header declares it: a call goes through this type, whatever the types of
// the arguments at the call, and a routine whose declaration changes fails
// to compile here.
template <typename Signature>
struct Routine;

template <typename Result, typename... Parameters>
struct Routine<Result(Parameters...)> {
    using Function = Result (*)(Parameters...);
    std::size_t index;
    const char* name;
    bool optional = false;
};

// The routines in one table: each one's place in it is its index.
enum class RoutineIndex : std::size_t {
    OPENCOM, CLOSECOM, SENDBYTE, READBYTE, DTR, RTS,
    TXD, CTS, DSR, RI, DCD, INPUTS,
    TIMEINIT, TIMEREAD, DELAY, REALTIME, NORMALTIME, COMREPORT,
    COMDEVICE, COMREASON,
    Count
};
constexpr std::size_t kRoutines = static_cast<std::size_t>(RoutineIndex::Count);

#define PICAXE_ROUTINE(constant, name) \
    constexpr Routine<decltype(::name)> constant{static_cast<std::size_t>(RoutineIndex::name), #name}
// A library of the routines' first kind may lack the words for a person.
#define PICAXE_OPTIONAL_ROUTINE(constant, name) \
    constexpr Routine<decltype(::name)> constant{static_cast<std::size_t>(RoutineIndex::name), #name, true}

PICAXE_ROUTINE(kOpencom, OPENCOM);
PICAXE_ROUTINE(kClosecom, CLOSECOM);
PICAXE_ROUTINE(kSendbyte, SENDBYTE);
PICAXE_ROUTINE(kReadbyte, READBYTE);
PICAXE_ROUTINE(kDtr, DTR);
PICAXE_ROUTINE(kRts, RTS);
PICAXE_ROUTINE(kTxd, TXD);
PICAXE_ROUTINE(kCts, CTS);
PICAXE_ROUTINE(kDsr, DSR);
PICAXE_ROUTINE(kRi, RI);
PICAXE_ROUTINE(kDcd, DCD);
PICAXE_ROUTINE(kInputs, INPUTS);
PICAXE_ROUTINE(kTimeinit, TIMEINIT);
PICAXE_ROUTINE(kTimeread, TIMEREAD);
PICAXE_ROUTINE(kDelay, DELAY);
PICAXE_ROUTINE(kRealtime, REALTIME);
PICAXE_ROUTINE(kNormaltime, NORMALTIME);
PICAXE_OPTIONAL_ROUTINE(kComreport, COMREPORT);
PICAXE_OPTIONAL_ROUTINE(kComdevice, COMDEVICE);
PICAXE_OPTIONAL_ROUTINE(kComreason, COMREASON);

// Room for the words a routine writes: the library's reports are a line.
constexpr std::int32_t kWordsSize = 1024;

#if defined(Q_OS_WIN)
constexpr auto kFileName = "RS232.dll";
#elif defined(Q_OS_MACOS)
constexpr auto kFileName = "libRS232.dylib";
#else
constexpr auto kFileName = "libRS232.so";
#endif

QString& LastSaid()
{
    static QString said;
    return said;
}

void Say(const QString& what)
{
    LastSaid() = what;
    std::fprintf(stderr, "%s\n", qUtf8Printable(what));
    std::fflush(stderr);
}

// Where the library may be, in the order tried: the program's folder, the
// library folder of an installation beside it, then the system's own search
// (a bare name, which never looks in the working folder).
QStringList Candidates()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir programFolder(QCoreApplication::applicationDirPath());
        candidates << programFolder.filePath(QLatin1String(kFileName));
#ifdef PICAXE_INSTALLED_LIBRARY_DIR
        candidates << QDir::cleanPath(programFolder.filePath(
            QStringLiteral(PICAXE_INSTALLED_LIBRARY_DIR "/") + QLatin1String(kFileName)));
#endif
    }
    candidates << QStringLiteral("RS232");
    return candidates;
}

class Binding {
public:
    // The routine, or null when it or the library cannot be found. A failed
    // load is tried again only when reload is set.
    QFunctionPointer routine(std::size_t index, const char* name, bool optional, bool reload)
    {
        if (!library_.isLoaded() && ((loadFailed_ && !reload) || !load()))
            return nullptr;
        if (!lookedUp_[index]) {
            lookedUp_[index] = true;
            found_[index] = library_.resolve(name);
            if (!found_[index] && !optional)
                Say(QCoreApplication::translate("Module1", "The serial library RS232 (%1) has no routine %2.")
                        .arg(library_.fileName(), QLatin1String(name)));
        }
        return found_[index];
    }

private:
    bool load()
    {
#ifdef Q_OS_WIN
        ::SetDllDirectoryW(L"");
#endif
        // The reason given is that of the first library found that would
        // not load (an empty or broken file beside the program), not that of
        // the last place searched.
        QString reason;
        for (const QString& candidate : Candidates()) {
            const bool bare = !candidate.contains(QLatin1Char('/'));
            if (!bare && !QFileInfo::exists(candidate))
                continue;
            library_.setFileName(candidate);
            if (library_.load()) {
                loadFailed_ = false;
                found_.fill(nullptr);
                lookedUp_.fill(false);
                return true;
            }
            if (reason.isEmpty())
                reason = library_.errorString();
        }
        loadFailed_ = true;
        Say(QCoreApplication::translate("Module1", "The serial library RS232 cannot be loaded, so no port can be "
                                                   "opened: %1")
                .arg(reason));
        return false;
    }

    QLibrary library_;
    bool loadFailed_ = false;
    std::array<QFunctionPointer, kRoutines> found_{};
    std::array<bool, kRoutines> lookedUp_{};
};

Binding& TheBinding()
{
    static Binding binding;
    return binding;
}

template <typename T>
struct Exactly {
    using Type = T;
};

template <typename Result, typename... Parameters>
auto Find(Routine<Result(Parameters...)> routine, bool reload = false)
{
    using Function = typename Routine<Result(Parameters...)>::Function;
    return reinterpret_cast<Function>(TheBinding().routine(routine.index, routine.name, routine.optional, reload));
}

// Calls the routine with its own parameter types; the fallback when it is
// not there.
template <typename Result, typename... Parameters>
Result CallOr(typename Exactly<Result>::Type fallback, Routine<Result(Parameters...)> routine,
              typename Exactly<Parameters>::Type... arguments)
{
    if (const auto function = Find(routine))
        return function(arguments...);
    return fallback;
}

template <typename... Parameters>
void Call(Routine<void(Parameters...)> routine, typename Exactly<Parameters>::Type... arguments)
{
    if (const auto function = Find(routine))
        function(arguments...);
}

// A text that a routine writes, as it gives it, with what it returns.
template <typename Result>
std::optional<std::pair<Result, QString>> Words(Routine<Result(std::int16_t, char*, std::int32_t)> routine, std::int16_t port)
{
    const auto function = Find(routine);
    if (!function)
        return std::nullopt;
    std::array<char, kWordsSize> text{};
    const Result result = function(port, text.data(), std::int32_t(text.size()));
    return std::make_pair(result, QString::fromUtf8(text.data()));
}

} // namespace

namespace Module1 {

QString BindingProblem() { return LastSaid(); }

std::int16_t OPENCOM(std::int16_t port, std::int32_t baud, std::int16_t parity, std::int16_t dataBits,
                     std::int16_t stopBits, std::int16_t timeout, std::int16_t buffer)
{
    const auto function = Find(kOpencom, true);
    return function ? function(port, baud, parity, dataBits, stopBits, timeout, buffer) : std::int16_t(0);
}

void CLOSECOM(std::int16_t port) { Call(kClosecom, port); }
void SENDBYTE(std::int16_t port, std::int16_t value) { Call(kSendbyte, port, value); }
std::int16_t READBYTE(std::int16_t port) { return CallOr(-1, kReadbyte, port); }

void DTR(std::int16_t port, std::int16_t on) { Call(kDtr, port, on); }
void RTS(std::int16_t port, std::int16_t on) { Call(kRts, port, on); }
void TXD(std::int16_t port, std::int16_t on) { Call(kTxd, port, on); }
std::int16_t CTS(std::int16_t port) { return CallOr(0, kCts, port); }
std::int16_t DSR(std::int16_t port) { return CallOr(0, kDsr, port); }
std::int16_t RI(std::int16_t port) { return CallOr(0, kRi, port); }
std::int16_t DCD(std::int16_t port) { return CallOr(0, kDcd, port); }
std::int16_t INPUTS(std::int16_t port) { return CallOr(0, kInputs, port); }
void TIMEINIT() { Call(kTimeinit); }
std::int32_t TIMEREAD() { return CallOr(0, kTimeread); }
void DELAY(std::int16_t milliseconds) { Call(kDelay, milliseconds); }
void REALTIME() { Call(kRealtime); }
void NORMALTIME() { Call(kNormaltime); }

std::optional<Report> COMREPORT(std::int16_t port)
{
    const auto words = Words(kComreport, port);
    return words ? std::optional<Report>(Report{words->first, words->second}) : std::nullopt;
}

std::optional<QString> COMDEVICE(std::int16_t port)
{
    const auto words = Words(kComdevice, port);
    return words ? std::optional<QString>(words->second) : std::nullopt;
}

std::optional<Reason> COMREASON(std::int16_t port, std::int16_t asked)
{
    const auto function = Find(kComreason);
    if (!function)
        return std::nullopt;
    std::array<char, kWordsSize> parts{};
    const std::int32_t code = function(port, asked, parts.data(), std::int32_t(parts.size()));
    Reason reason{code, {}};
    // The parts end where the NULs that fill the rest begin; the device
    // comes always, though it or a description may itself be empty.
    std::size_t used = parts.size();
    while (used > 0 && parts[used - 1] == '\0')
        --used;
    std::size_t at = 0;
    do {
        reason.parts << QString::fromUtf8(parts.data() + at);
        at += std::strlen(parts.data() + at) + 1;
    } while (at < used);
    return reason;
}

} // namespace Module1
