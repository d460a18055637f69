// SPDX-License-Identifier: MIT
// What a line asks of a Windows serial driver: the Win32 comm API calls on
// one handle, every one of them. These are the system's own, unless a test
// stands a double in for a driver that Wine does not show: one whose
// ClearCommError always fails, one that leaves XON and XOFF equal, one whose
// write times out, one with modem lines. Each call sets the thread's last
// error as the system's does. Windows only.
#pragma once

#include <windows.h>

#include <string>

class CommApi {
public:
    virtual ~CommApi() = default;
    // CreateFileW for reading and writing, shared as shareMode says.
    virtual HANDLE open(const std::wstring& path, DWORD shareMode);
    virtual void close(HANDLE handle);
    virtual BOOL getState(HANDLE handle, DCB* settings);
    virtual BOOL setState(HANDLE handle, const DCB& settings);
    virtual BOOL setTimeouts(HANDLE handle, const COMMTIMEOUTS& timeouts);
    // ClearCommError.
    virtual BOOL clearErrors(HANDLE handle, COMSTAT* status);
    virtual BOOL read(HANDLE handle, void* bytes, DWORD size, DWORD* got);
    virtual BOOL write(HANDLE handle, const void* bytes, DWORD size, DWORD* written);
    // FlushFileBuffers: returns once what was written has gone out.
    virtual BOOL flush(HANDLE handle);
    // SetupComm: the sizes of the driver's queues.
    virtual BOOL setupQueues(HANDLE handle, DWORD receive, DWORD send);
    // EscapeCommFunction: SETDTR, CLRDTR, SETRTS, CLRRTS, SETBREAK, CLRBREAK.
    virtual BOOL escape(HANDLE handle, DWORD function);
    // GetCommModemStatus: MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON.
    virtual BOOL modemStatus(HANDLE handle, DWORD* lines);
    // PurgeComm.
    virtual BOOL purge(HANDLE handle, DWORD flags);
};

// The CommApi that lines use: the system's own, or the one given to UseCommApi.
CommApi& CurrentCommApi();
// Lines use this one from now on; null gives them the system's own again.
void UseCommApi(CommApi* api);
