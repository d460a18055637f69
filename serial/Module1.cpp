#include "Module1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

enum Routine {
    kOpencom, kClosecom, kSendbyte, kReadbyte, kDtr, kRts, kTxd, kCts, kDsr, kRi, kDcd, kInputs,
    kTimeinit, kTimeread, kDelay, kRealtime, kNormaltime, kRoutines
};

constexpr std::array<const char*, kRoutines> kNames = {
    "OPENCOM", "CLOSECOM", "SENDBYTE", "READBYTE", "DTR", "RTS", "TXD", "CTS", "DSR",
    "RI", "DCD", "INPUTS", "TIMEINIT", "TIMEREAD", "DELAY", "REALTIME", "NORMALTIME"};

#if defined(Q_OS_WIN)
constexpr auto kFileName = "RS232.dll";
#elif defined(Q_OS_MACOS)
constexpr auto kFileName = "libRS232.dylib";
#else
constexpr auto kFileName = "libRS232.so";
#endif

void Say(const QString& what)
{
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
    QFunctionPointer routine(Routine which, bool reload)
    {
        if (!library_.isLoaded() && ((loadFailed_ && !reload) || !load()))
            return nullptr;
        if (!lookedUp_[which]) {
            lookedUp_[which] = true;
            found_[which] = library_.resolve(kNames[which]);
            if (!found_[which])
                Say(QStringLiteral("The serial library RS232 (%1) has no routine %2.")
                        .arg(library_.fileName(), QLatin1String(kNames[which])));
        }
        return found_[which];
    }

private:
    bool load()
    {
#ifdef Q_OS_WIN
        ::SetDllDirectoryW(L"");
#endif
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
            reason = library_.errorString();
        }
        loadFailed_ = true;
        Say(QStringLiteral("The serial library RS232 cannot be loaded, so no port can be opened: %1").arg(reason));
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

template <typename Function>
Function Find(Routine which, bool reload = false)
{
    return reinterpret_cast<Function>(TheBinding().routine(which, reload));
}

template <typename Result, typename... Arguments>
Result CallOr(Result fallback, Routine which, Arguments... arguments)
{
    using Function = Result (*)(Arguments...);
    if (const auto function = Find<Function>(which))
        return function(arguments...);
    return fallback;
}

template <typename... Arguments>
void Call(Routine which, Arguments... arguments)
{
    using Function = void (*)(Arguments...);
    if (const auto function = Find<Function>(which))
        function(arguments...);
}

} // namespace

namespace Module1 {

std::int16_t OPENCOM(std::int16_t port, std::int32_t baud, std::int16_t parity, std::int16_t dataBits,
                     std::int16_t stopBits, std::int16_t timeout, std::int16_t buffer)
{
    using Function = std::int16_t (*)(std::int16_t, std::int32_t, std::int16_t, std::int16_t, std::int16_t,
                                      std::int16_t, std::int16_t);
    const auto function = Find<Function>(kOpencom, true);
    return function ? function(port, baud, parity, dataBits, stopBits, timeout, buffer) : std::int16_t(0);
}

void CLOSECOM(std::int16_t port) { Call(kClosecom, port); }
void SENDBYTE(std::int16_t port, std::int16_t value) { Call(kSendbyte, port, value); }
std::int16_t READBYTE(std::int16_t port) { return CallOr(std::int16_t(-1), kReadbyte, port); }

void DTR(std::int16_t port, std::int16_t on) { Call(kDtr, port, on); }
void RTS(std::int16_t port, std::int16_t on) { Call(kRts, port, on); }
void TXD(std::int16_t port, std::int16_t on) { Call(kTxd, port, on); }
std::int16_t CTS(std::int16_t port) { return CallOr(std::int16_t(0), kCts, port); }
std::int16_t DSR(std::int16_t port) { return CallOr(std::int16_t(0), kDsr, port); }
std::int16_t RI(std::int16_t port) { return CallOr(std::int16_t(0), kRi, port); }
std::int16_t DCD(std::int16_t port) { return CallOr(std::int16_t(0), kDcd, port); }
std::int16_t INPUTS(std::int16_t port) { return CallOr(std::int16_t(0), kInputs, port); }
void TIMEINIT() { Call(kTimeinit); }
std::int32_t TIMEREAD() { return CallOr(std::int32_t(0), kTimeread); }
void DELAY(std::int16_t milliseconds) { Call(kDelay, milliseconds); }
void REALTIME() { Call(kRealtime); }
void NORMALTIME() { Call(kNormaltime); }

} // namespace Module1
