// SPDX-License-Identifier: MIT
// A line on Windows, through the Win32 comm API, with the handle opened for
// plain (not overlapped) calls: a ReadFile that returns at once with what
// waits, and a WriteFile bounded by the send timeout.
//
// A device that went away is not told by ReadFile, which goes on returning
// no bytes and success; ClearCommError, asked before every read, fails then.
#include "serial_line.h"

#include "windows_text.h"

#include <algorithm>

struct SerialLine::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // The device's settings before this line changed them, put back at close.
    DCB saved{};
};

namespace {

// The driver's receive queue holds what arrives between two polls; it is
// larger than any buffer number a caller can ask for (32767).
constexpr DWORD kReceiveQueue = 64 * 1024;
constexpr DWORD kSendQueue = 4096;

// The codes that a device gives once it has gone: a pulled USB adapter
// (ERROR_OPERATION_ABORTED, ERROR_DEVICE_REMOVED ...), a device that no
// longer answers (ERROR_NOT_READY, as Wine says for a hung-up tty).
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

// Clears the device's error state and tells what its queues hold; false when
// the device has gone.
bool ClearErrors(HANDLE handle, COMSTAT* status)
{
    DWORD errors = 0;
    return ::ClearCommError(handle, &errors, status) || !MeansGone(::GetLastError());
}

} // namespace

void SerialLine::DeviceCloser::operator()(Device* device) const
{
    ::SetCommState(device->handle, &device->saved);
    ::CloseHandle(device->handle);
    delete device;
}

std::optional<Said> SerialLine::openDevice()
{
    const std::wstring path = Wide(path_.rfind("\\\\.\\", 0) == 0 ? path_ : "\\\\.\\" + path_);
    auto device = std::make_unique<Device>();
    device->handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device->handle == INVALID_HANDLE_VALUE)
        return OpenFailure(::GetLastError());
    device->saved.DCBlength = sizeof device->saved;
    if (!::GetCommState(device->handle, &device->saved)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(device->handle);
        return Said{Reason::NotASerialPort, {SystemMessage(code)}};
    }
    ::SetupComm(device->handle, kReceiveQueue, kSendQueue);
    device_.reset(device.release());
    return std::nullopt;
}

bool SerialLine::stillThere()
{
    COMSTAT status{};
    return ClearErrors(device_->handle, &status);
}

std::optional<Said> SerialLine::apply(const LineSettings& settings)
{
    const HANDLE handle = device_->handle;
    DCB asked{};
    asked.DCBlength = sizeof asked;
    if (!::GetCommState(handle, &asked))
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
    if (asked.fDtrControl == DTR_CONTROL_HANDSHAKE)
        asked.fDtrControl = DTR_CONTROL_ENABLE;
    if (asked.fRtsControl == RTS_CONTROL_HANDSHAKE || asked.fRtsControl == RTS_CONTROL_TOGGLE)
        asked.fRtsControl = RTS_CONTROL_ENABLE;
    asked.fOutX = FALSE;
    asked.fInX = FALSE;
    asked.fErrorChar = FALSE;
    asked.fNull = FALSE;
    // An error on the line must not stop every later read and write until cleared.
    asked.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &asked))
        return Said{Reason::RefusesBaudRateOrSettings, {std::to_string(settings.baudRate), SystemMessage(::GetLastError())}};
    // What the driver holds tells what it made of the settings.
    DCB held{};
    held.DCBlength = sizeof held;
    if (!::GetCommState(handle, &held) || held.ByteSize != asked.ByteSize || held.Parity != asked.Parity
        || held.StopBits != asked.StopBits)
        return Said{Reason::RefusesSettings, {std::to_string(settings.dataBits), std::to_string(static_cast<int>(settings.parity))}};
    if (!CloseEnough(held.BaudRate, settings.baudRate))
        return Said{Reason::BaudRateOff, {std::to_string(settings.baudRate), std::to_string(held.BaudRate)}};
    // A ReadFile returns at once with what waits. A WriteFile may take the
    // byte's own time on the wire, and the send timeout beyond it; a
    // timeout of 0 adds nothing. (Both write totals 0 would mean no limit.)
    const auto byteTime = std::chrono::ceil<std::chrono::milliseconds>(TimeToSend(1, settings));
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(std::max<long long>(byteTime.count(), 1));
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(sendTimeout_.count());
    if (!::SetCommTimeouts(handle, &timeouts))
        return Said{Reason::CannotSetUp, {SystemMessage(::GetLastError())}};
    return std::nullopt;
}

long SerialLine::outputQueued()
{
    COMSTAT status{};
    DWORD errors = 0;
    return ::ClearCommError(device_->handle, &errors, &status) ? static_cast<long>(status.cbOutQue) : -1;
}

bool SerialLine::writeByte(unsigned char byte)
{
    DWORD written = 0;
    if (::WriteFile(device_->handle, &byte, 1, &written, nullptr))
        return true;
    const DWORD code = ::GetLastError();
    COMSTAT status{};
    return !MeansGone(code) && ClearErrors(device_->handle, &status);
}

bool SerialLine::takeWaiting()
{
    const HANDLE handle = device_->handle;
    COMSTAT status{};
    if (!ClearErrors(handle, &status))
        return false;
    while (status.cbInQue > 0 && received_.size() < kLargestRefill) {
        const std::size_t size = received_.size();
        received_.resize(size + kReadPiece);
        DWORD got = 0;
        const BOOL ok = ::ReadFile(handle, received_.data() + size, DWORD(kReadPiece), &got, nullptr);
        received_.resize(size + got);
        if (!ok)
            return !MeansGone(::GetLastError()) && ClearErrors(handle, &status);
        if (got < kReadPiece)
            return true;
    }
    return true;
}

void SerialLine::setDataTerminalReady(bool on)
{
    if (isOpen())
        ::EscapeCommFunction(device_->handle, on ? SETDTR : CLRDTR);
}

void SerialLine::setRequestToSend(bool on)
{
    if (isOpen())
        ::EscapeCommFunction(device_->handle, on ? SETRTS : CLRRTS);
}

void SerialLine::setBreak(bool on)
{
    if (isOpen())
        ::EscapeCommFunction(device_->handle, on ? SETBREAK : CLRBREAK);
}

int SerialLine::inputs()
{
    static constexpr ModemLine kLines[] = {
        {MS_CTS_ON, kClearToSend}, {MS_DSR_ON, kDataSetReady}, {MS_RING_ON, kRingIndicator}, {MS_RLSD_ON, kCarrierDetect}};
    DWORD lines = 0;
    if (!isOpen() || !::GetCommModemStatus(device_->handle, &lines))
        return 0;
    return Active(lines, kLines);
}
