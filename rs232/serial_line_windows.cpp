// SPDX-License-Identifier: MIT
// A line on Windows, through the Win32 comm API, with the handle opened for
// plain (not overlapped) calls: a ReadFile that returns at once with what
// waits, and a WriteFile bounded by the send timeout. The calls go through
// CommApi, so that a test can stand in for a driver.
//
// A device that went away is not told by ReadFile, which goes on returning
// no bytes and success; ClearCommError, asked before every read, fails then.
// A driver that lacks ClearCommError is still read: ReadFile returns at once
// whatever it holds.
#include "link.h"

#include "comm_api.h"
#include "port_list.h"
#include "windows_text.h"

#include <algorithm>

namespace {

// The driver's receive queue holds what arrives between two polls; it is
// larger than any buffer number a caller can ask for (32767).
constexpr DWORD kReceiveQueue = 64 * 1024;
constexpr DWORD kSendQueue = 4096;
// XON and XOFF are never sent or obeyed here (fInX and fOutX are off), but a
// driver checks them all the same: SetCommState fails when the last program
// left the two characters equal, or the limits beyond the queue.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
constexpr WORD kFlowLimit = kReceiveQueue / 4;

// Never destroyed: ports still open when the program ends are closed by
// the destructors of statics, in an order that no one chooses.
CommApi& SystemCommApi()
{
    static CommApi& api = *new CommApi;
    return api;
}

CommApi* currentCommApi = nullptr;

// The codes by which a driver says it lacks a call, rather than that its
// device has gone.
bool LacksTheCall(DWORD code)
{
    return code == ERROR_INVALID_FUNCTION || code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_PARAMETER;
}

// The codes of a read or write that a device gives once it has gone: a
// pulled USB adapter (ERROR_OPERATION_ABORTED, ERROR_DEVICE_REMOVED ...), a
// device that no longer answers (ERROR_NOT_READY, as Wine says for a
// hung-up tty).
bool MeansGone(DWORD code)
{
    switch (code) {
    case ERROR_NOT_READY:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

Said OpenFailure(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {Reason::DeviceMissing, {}};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return {Reason::Busy, {}};
    default:
        return {Reason::CannotOpen, {SystemMessage(code)}};
    }
}

// A COM number that is not there, as when an adapter moved to another USB
// socket and Windows gave it COM9: which ports the system lists instead.
Said MissingAmong(const std::vector<SystemPort>& listed, int port)
{
    std::string names;
    for (const SystemPort& each : listed) {
        if (!names.empty())
            names += ", ";
        names += each.description.empty() ? each.name : each.name + " (" + each.description + ")";
    }
    if (names.empty())
        return {Reason::DeviceMissing, {}};
    return {Reason::DeviceMissingListed, {names, std::to_string(port)}};
}

// Clears the device's error state; false when the device has gone, which
// any failure says but that of a driver without the call.
bool ClearErrors(HANDLE handle, COMSTAT* status)
{
    return CurrentCommApi().clearErrors(handle, status) || LacksTheCall(::GetLastError());
}

} // namespace

CommApi& CurrentCommApi() { return currentCommApi ? *currentCommApi : SystemCommApi(); }

void UseCommApi(CommApi* api) { currentCommApi = api; }

HANDLE CommApi::open(const std::wstring& path, DWORD shareMode)
{
    return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
}

void CommApi::close(HANDLE handle) { ::CloseHandle(handle); }

BOOL CommApi::getState(HANDLE handle, DCB* settings) { return ::GetCommState(handle, settings); }

BOOL CommApi::setState(HANDLE handle, const DCB& settings) { return ::SetCommState(handle, const_cast<DCB*>(&settings)); }

BOOL CommApi::setTimeouts(HANDLE handle, const COMMTIMEOUTS& timeouts)
{
    return ::SetCommTimeouts(handle, const_cast<COMMTIMEOUTS*>(&timeouts));
}

BOOL CommApi::clearErrors(HANDLE handle, COMSTAT* status)
{
    DWORD errors = 0;
    return ::ClearCommError(handle, &errors, status);
}

BOOL CommApi::read(HANDLE handle, void* bytes, DWORD size, DWORD* got)
{
    return ::ReadFile(handle, bytes, size, got, nullptr);
}

BOOL CommApi::write(HANDLE handle, const void* bytes, DWORD size, DWORD* written)
{
    return ::WriteFile(handle, bytes, size, written, nullptr);
}

BOOL CommApi::flush(HANDLE handle) { return ::FlushFileBuffers(handle); }

BOOL CommApi::setupQueues(HANDLE handle, DWORD receive, DWORD send) { return ::SetupComm(handle, receive, send); }

BOOL CommApi::escape(HANDLE handle, DWORD function) { return ::EscapeCommFunction(handle, function); }

BOOL CommApi::modemStatus(HANDLE handle, DWORD* lines) { return ::GetCommModemStatus(handle, lines); }

BOOL CommApi::purge(HANDLE handle, DWORD flags) { return ::PurgeComm(handle, flags); }

namespace {

class Device : public Link {
public:
    Device(HANDLE handle, const DCB& saved) : handle_(handle), saved_(saved)
    {
        CommApi& api = CurrentCommApi();
        api.setupQueues(handle_, kReceiveQueue, kSendQueue);
        // What waited in the driver before the open came at settings nobody
        // chose now (or from a chip restarting on DTR): it is dropped, as on Linux.
        api.purge(handle_, PURGE_RXCLEAR | PURGE_RXABORT);
    }

    ~Device() override
    {
        CommApi& api = CurrentCommApi();
        api.setState(handle_, saved_);
        api.close(handle_);
    }

    std::optional<Said> apply(const LineSettings& settings, std::chrono::milliseconds sendTimeout) override
    {
        CommApi& api = CurrentCommApi();
        DCB asked{};
        asked.DCBlength = sizeof asked;
        if (!api.getState(handle_, &asked))
            return Said{Reason::CannotSetUp, {SystemMessage(::GetLastError())}};
        static constexpr BYTE kParities[] = {NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY};
        static constexpr BYTE kStops[] = {ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS};
        asked.BaudRate = static_cast<DWORD>(settings.baudRate);
        asked.ByteSize = static_cast<BYTE>(settings.dataBits);
        asked.Parity = kParities[static_cast<int>(settings.parity)];
        asked.StopBits = kStops[static_cast<int>(settings.stopBits)];
        asked.fBinary = TRUE;
        asked.fParity = settings.parity != Parity::None;
        asked.fOutxCtsFlow = FALSE;
        asked.fOutxDsrFlow = FALSE;
        asked.fDsrSensitivity = FALSE;
        asked.fTXContinueOnXoff = TRUE;
        // DTR and RTS are raised, as opening a tty raises them on Linux, whatever
        // the last program left.
        asked.fDtrControl = DTR_CONTROL_ENABLE;
        asked.fRtsControl = RTS_CONTROL_ENABLE;
        asked.fOutX = FALSE;
        asked.fInX = FALSE;
        asked.XonChar = kXon;
        asked.XoffChar = kXoff;
        asked.XonLim = kFlowLimit;
        asked.XoffLim = kFlowLimit;
        asked.fErrorChar = FALSE;
        asked.fNull = FALSE;
        // An error on the line must not stop every later read and write until cleared.
        asked.fAbortOnError = FALSE;
        if (!api.setState(handle_, asked))
            return Said{Reason::RefusesBaudRateOrSettings,
                        {std::to_string(settings.baudRate), SystemMessage(::GetLastError())}};
        // What the driver holds tells what it made of the settings.
        DCB held{};
        held.DCBlength = sizeof held;
        if (!api.getState(handle_, &held))
            return Said{Reason::CannotSetUp, {SystemMessage(::GetLastError())}};
        // The DCB numbers parity and stop bits as the library's codes do.
        if (std::optional<Said> refusal = HeldAgainstAsked({held.BaudRate, held.Parity, held.ByteSize, held.StopBits}, settings))
            return refusal;
        // A ReadFile returns at once with what waits. A WriteFile may take the
        // byte's own time on the wire, and the send timeout beyond it; a
        // timeout of 0 adds nothing. (Both write totals 0 would mean no limit.)
        const auto byteTime = std::chrono::ceil<std::chrono::milliseconds>(TimeToSend(1, settings));
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(std::max<long long>(byteTime.count(), 1));
        timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(sendTimeout.count());
        if (!api.setTimeouts(handle_, timeouts))
            return Said{Reason::CannotSetUp, {SystemMessage(::GetLastError())}};
        return std::nullopt;
    }

    bool stillThere() override
    {
        COMSTAT status{};
        return ClearErrors(handle_, &status);
    }

    // What was written has gone out once FlushFileBuffers returns: the send
    // queue that ClearCommError tells is 0 for plain writes, which the driver
    // has taken already. Without flow control, it returns within the bytes'
    // own time on the wire.
    void drain(const std::optional<LineSettings>& settings) override
    {
        if (settings)
            CurrentCommApi().flush(handle_);
    }

    Written write(unsigned char byte) override
    {
        DWORD written = 0;
        if (CurrentCommApi().write(handle_, &byte, 1, &written))
            return written == 1 ? Written::Yes : Written::TimedOut;
        const DWORD code = ::GetLastError();
        COMSTAT status{};
        if (MeansGone(code) || !ClearErrors(handle_, &status))
            return Written::Gone;
        return Written::TimedOut;
    }

    bool takeWaiting(std::vector<unsigned char>& received) override
    {
        CommApi& api = CurrentCommApi();
        COMSTAT status{};
        if (!ClearErrors(handle_, &status))
            return false;
        // Read whatever cbInQue says: a driver may not count its queue, and with
        // the timeouts set at open, ReadFile returns at once.
        while (received.size() < kLargestRefill) {
            const std::size_t size = received.size();
            received.resize(size + kReadPiece);
            DWORD got = 0;
            const BOOL ok = api.read(handle_, received.data() + size, DWORD(kReadPiece), &got);
            received.resize(size + got);
            if (!ok)
                return !MeansGone(::GetLastError()) && ClearErrors(handle_, &status);
            if (got < kReadPiece)
                return true;
        }
        return true;
    }

    // A device that cannot do it says so at once; nothing waits to be sent.
    bool setDataTerminalReady(bool on) override { return escape(on ? SETDTR : CLRDTR); }

    bool setRequestToSend(bool on) override { return escape(on ? SETRTS : CLRRTS); }

    bool setBreak(bool on) override { return escape(on ? SETBREAK : CLRBREAK); }

    int inputs() override
    {
        static constexpr ModemLine kLines[] = {{MS_CTS_ON, kClearToSend},
                                               {MS_DSR_ON, kDataSetReady},
                                               {MS_RING_ON, kRingIndicator},
                                               {MS_RLSD_ON, kCarrierDetect}};
        DWORD lines = 0;
        if (!CurrentCommApi().modemStatus(handle_, &lines))
            return 0;
        return ActiveInputs(lines, kLines);
    }

private:
    bool escape(DWORD function)
    {
        CurrentCommApi().escape(handle_, function);
        return true;
    }

    HANDLE handle_;
    // The device's settings before this line changed them, put back at close.
    DCB saved_;
};

} // namespace

Opened OpenDevice(int port, const std::string& path)
{
    CommApi& api = CurrentCommApi();
    const std::wstring wide = Wide(path.rfind("\\\\.\\", 0) == 0 ? path : "\\\\.\\" + path);
    // Not shared: a second program that opens the port is refused.
    const HANDLE handle = api.open(wide, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        const Said said = OpenFailure(::GetLastError());
        return said.reason == Reason::DeviceMissing ? MissingAmong(ListSystemPorts(), port) : said;
    }
    DCB saved{};
    saved.DCBlength = sizeof saved;
    if (!api.getState(handle, &saved)) {
        const DWORD code = ::GetLastError();
        api.close(handle);
        return Said{Reason::NotASerialPort, {SystemMessage(code)}};
    }
    return std::make_unique<Device>(handle, saved);
}
