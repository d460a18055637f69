// SPDX-License-Identifier: MIT
/*
 * RS232: serial ports COM1 to COM7 as plain routines.
 *
 * Every routine takes its arguments by value and names a port by its number:
 * 1 to 7 are COM1 to COM7, and 0 is no port. Values are signed 16-bit, except
 * the baud rate and the clock, which are signed 32-bit.
 *
 * Which device is COMn: the environment variable RS232_COMn names it when it
 * is set (for instance RS232_COM1=/dev/ttyUSB0). Otherwise, on Windows, COMn
 * is the system's COMn; elsewhere it is the n-th serial port that the system
 * lists, USB adapters (ttyUSB, ttyACM) first, each group in the
 * natural order of its names, so that one USB cable is COM1.
 *
 * A COM number stays with its device. On Windows the system's numbers do
 * so: a COMn that is not there is never another device. Elsewhere, once
 * OPENCOM has opened COMn on a device, COMn names that device for as long as
 * the program runs, found by what the system knows it by (a USB adapter by
 * its vendor, product and serial number, or else the USB socket it is in; a
 * built-in port by its name) under whatever name the system gives it when
 * it comes back. While it is away, OPENCOM on COMn fails with
 * RS232_DEVICE_AWAY and never opens another port in its place. The numbers
 * that no device holds go, in the order above, to the ports that none
 * holds, so a device that comes while another's number is held takes the
 * next free number, as on Windows. Nothing of this is kept from one run of
 * the program to the next.
 *
 * A serial port over the network: RS232_COMn=rfc2217://HOST:PORT names a
 * server that speaks Telnet Com Port Control (RFC 2217), such as ser2net, or
 * picaxe-board --rfc2217. The routines work on it as on a device. OPENCOM
 * resolves the host and connects within 2 seconds, then waits at most 2
 * seconds more for the server to answer the four line settings, whatever
 * the server sends meanwhile; an answer other than the settings asked fails
 * the open, as a device's refusal does. READBYTE reads only when asked, as
 * from a device, and never waits: one call takes in at most 64 KB of what
 * the server sent, telnet commands counted with the data, so a server that
 * streams commands costs a call no more than one that streams data.
 * SENDBYTE sends 0xFF doubled, as the protocol wants. DTR, RTS and TXD ask
 * the server and do not wait for its answer (some servers give none); while
 * 1 KB waits to go out to a server that does not read, a further request is
 * not sent and that is reported, as for a byte. CTS, DSR, RI, DCD and INPUTS
 * give the lines as the server last told them. A connection that closes is
 * reported once, like a device that went away. A signal that interrupts a
 * wait (a timer's, a child's) does not shorten it.
 *
 * When something goes wrong, the routines keep to what they promise below and
 * write the reason to standard error, one line naming the port, the device and
 * the cause. They write nothing else there.
 *
 * A device that vanishes while open (a USB cable pulled) is reported once and
 * closed: READBYTE hands out the bytes that came before and then gives -1,
 * SENDBYTE does nothing, and OPENCOM can open it again once it is back.
 *
 * The routines work in any program, with or without a Qt application object.
 * They are not thread-safe: call them from one thread.
 */
#ifndef RS232_H
#define RS232_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(RS232_BUILDING)
#    define RS232_API __declspec(dllexport)
#  else
#    define RS232_API __declspec(dllimport)
#  endif
#else
#  define RS232_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Opens a port with the given line settings, no flow control, in raw 8-bit
 * clean mode (no XON/XOFF, no translation of CR or LF).
 *
 * port:      1 to 7.
 * baud:      any positive rate that the port accepts, such as 9600 or 31250.
 * parity:    0 none, 1 odd, 2 even, 3 mark, 4 space.
 * data_bits: 5 to 8.
 * stop_bits: 0 one, 1 one and a half (only with 5 data bits), 2 two (only
 *            with 6 to 8 data bits). Where the system has no setting for one
 *            and a half, two stop bits with 5 data bits give the same timing.
 * timeout:   milliseconds that SENDBYTE may wait for the system to take a
 *            byte; below 0 counts as 0.
 * buffer:    the least number of received bytes that are kept until they
 *            are read. The system's own receive buffers hold them (see
 *            READBYTE), and they are larger than any value that fits, so any
 *            value is met.
 *
 * A port that is already open takes the new settings, and the result is the
 * outcome of applying them.
 *
 * DTR and RTS are raised at open on every system: opening a tty raises them
 * on Linux, and on Windows they are set so rather than left as the last
 * program had them. Some PICAXE cables reset the chip on DTR, so the chip
 * may restart when a port opens; DTR(port, 0) lowers it afterwards.
 *
 * Bytes that waited in the device's driver before the open (sent at
 * settings nobody chose now, or by a chip that restarted) are dropped when a
 * device opens, on every system; a port that is open already keeps what it
 * received. The device is opened for this program alone: another program
 * that opens it then is refused, as this one is while another has it.
 *
 * Returns 1 when the port is open with these settings, and 0 on any failure:
 * a port outside 1 to 7, a setting outside the ranges above, a device that
 * does not exist, is not permitted or is busy, or a setting that it refuses.
 * A port that fails here is left closed.
 */
RS232_API int16_t OPENCOM(int16_t port, int32_t baud, int16_t parity, int16_t data_bits,
                          int16_t stop_bits, int16_t timeout, int16_t buffer);

/* Closes a port and drops what it received and nobody read. Port 0, a port
 * outside 1 to 7, or one that is not open: nothing happens, nothing is
 * reported. */
RS232_API void CLOSECOM(int16_t port);

/* Sends one byte, 0 to 255, waiting at most the timeout given to OPENCOM for
 * the system to take it; a byte that it does not take by then is not sent,
 * and that is reported, once for a run of such bytes until one is sent.
 * Port 0, or a port that is not open: nothing happens. A value outside 0 to
 * 255 is reported and nothing is sent. */
RS232_API void SENDBYTE(int16_t port, int16_t value);

/* The next received byte, 0 to 255, in the order of arrival; or -1 at once
 * when none is waiting, the port is not open, or it is outside 1 to 7. Never
 * blocks.
 *
 * Bytes are served from the library's own buffer. Only when that is empty
 * does READBYTE read from the system: one non-blocking read of everything
 * that waits, up to 64 KB. Nothing else reads a port, so between two calls
 * the program does not wake for what arrives, and a port that nobody reads
 * costs no memory beyond the system's own buffers; once they are full the
 * device's further bytes are lost there.
 *
 * How often to call it: on Linux the tty layer holds what arrives, in the
 * line discipline's 4 KB and then in the driver's flip buffers (up to 640 KB
 * a port); a pseudo-terminal holds about 15 KB, and then its writer waits.
 * On Windows the driver's receive queue is asked for 64 KB. A program that
 * reads everything every 100 ms therefore keeps up without loss to at least
 * 40 KB/s on any of them (409600 baud at 10 bits a byte), more than
 * 115200 baud (11.5 KB/s) needs several times over.
 *
 * A device that has vanished is noticed here (an end of file or an error
 * from the read): it is reported once and closed, and the bytes that came
 * before it went are still handed out. */
RS232_API int16_t READBYTE(int16_t port);

/* Sets (on not 0) or clears (on 0) the DTR line of an open port. */
RS232_API void DTR(int16_t port, int16_t on);

/* Sets (on not 0) or clears (on 0) the RTS line of an open port. */
RS232_API void RTS(int16_t port, int16_t on);

/* Starts (on not 0) or ends (on 0) a break: the transmit line held at space. */
RS232_API void TXD(int16_t port, int16_t on);

/* The input lines of an open port: 1 when the line is active, 0 when it is
 * not, or the port is not open, or the device cannot tell. */
RS232_API int16_t CTS(int16_t port);
RS232_API int16_t DSR(int16_t port);
RS232_API int16_t RI(int16_t port);
RS232_API int16_t DCD(int16_t port);

/* All four input lines at once, in the bits of the modem status register:
 * 16 CTS, 32 DSR, 64 RI, 128 DCD. 0 when the port is not open. */
RS232_API int16_t INPUTS(int16_t port);

/* Starts the millisecond clock at 0. */
RS232_API void TIMEINIT(void);

/* Milliseconds since the last TIMEINIT; 0 before the first. Stays at
 * 2147483647 once it gets there. */
RS232_API int32_t TIMEREAD(void);

/* Waits the given number of milliseconds; 0 or less returns at once. */
RS232_API void DELAY(int16_t milliseconds);

/* Raises the calling thread's scheduling priority as far as the system
 * allows this program, for exact timing. Best effort: without the right to
 * raise it, nothing changes and nothing is reported. */
RS232_API void REALTIME(void);

/* Puts back the priority that the thread had before REALTIME. */
RS232_API void NORMALTIME(void);

/*
 * Words for a person, beyond the routines above: for a window that shows why
 * an open failed, which device a port is, and that a device went away. Each
 * writes a NUL-terminated UTF-8 text into text, at most size bytes with the
 * NUL, cut at a character's boundary; with size 0 it writes nothing. The
 * words are English; COMREASON below gives the same as codes.
 */

/* The last report made for a port 1 to 7, as on standard error without the
 * leading "RS232: ", for instance "COM1 (/dev/ttyUSB0): the port is busy:
 * another program has it open". Returns how many reports there have been
 * for the port since the library was loaded, 0 when none (the text is then
 * empty): a caller that keeps the count sees when a new one comes. */
RS232_API int32_t COMREPORT(int16_t port, char *text, int32_t size);

/* The device that a port 1 to 7 names at this moment and the system's
 * description of it, "/dev/ttyUSB0 (FT232R USB UART)"; or why there is
 * none, "nothing is there (the system lists 0 serial ports)". Returns 1 when
 * a device is there, 0 when not. Lists the system's ports each time. */
RS232_API int16_t COMDEVICE(int16_t port, char *text, int32_t size);

/*
 * The same reasons as codes, for a program that puts them into words of its
 * own language. Each code is given with its details, in this order:
 */
enum RS232_REASON {
    RS232_NO_REASON = 0,
    RS232_NO_SUCH_PORT = 1,             /* the highest port, 7 */
    RS232_NO_DEVICE_LISTED = 2,         /* how many ports the system lists; the port */
    RS232_BAUD_NOT_A_RATE = 3,          /* the rate */
    RS232_PARITY_CODE = 4,              /* the code */
    RS232_DATA_BITS = 5,                /* the number */
    RS232_STOP_BITS_CODE = 6,           /* the code */
    RS232_ONE_AND_A_HALF_STOP_BITS = 7, /* the data bits */
    RS232_TWO_STOP_BITS = 8,            /* none: two stop bits with 5 data bits */
    RS232_DEVICE_MISSING = 9,           /* none */
    RS232_BUSY = 10,                    /* none */
    RS232_LOCKED_BY_PROGRAM = 11,       /* the program's process id; its lock file */
    RS232_STALE_LOCK = 12,              /* the lock file; the process id of the program that left it */
    RS232_PERMISSION_DENIED = 13,       /* none */
    RS232_CANNOT_OPEN = 14,             /* the system's words */
    RS232_NOT_A_SERIAL_PORT = 15,       /* the system's words */
    RS232_CANNOT_SET_UP = 16,           /* the system's words */
    RS232_REFUSES_SETTINGS = 17,        /* what the device holds: the data bits, the parity code 0-4 and the
                                           stop-bits code 0-2; then the same three as asked */
    RS232_REFUSES_BAUD_RATE = 18,       /* the rate; the system's words */
    RS232_REFUSES_BAUD_RATE_OR_SETTINGS = 19, /* the rate; the system's words */
    RS232_BAUD_RATE_OFF = 20,           /* the rate asked; the rate the device runs at */
    RS232_VANISHED = 21,                /* none */
    RS232_NOT_A_BYTE = 22,              /* the value */
    RS232_NOTHING_THERE = 23,           /* how many ports the system lists */
    RS232_DEVICE_DOES_NOT_EXIST = 24,   /* none; the device is given */
    RS232_DEVICE_NOT_LISTED = 25,       /* none; the device is given */
    RS232_NOT_SENT = 26,                /* the value; the timeout in milliseconds */
    RS232_DEVICE_MISSING_LISTED = 27,   /* the ports the system lists; the port */
    RS232_NOT_AN_ADDRESS = 28,          /* none: the device is given */
    RS232_UNKNOWN_HOST = 29,            /* the host; the system's words */
    RS232_NOTHING_LISTENING = 30,       /* none */
    RS232_NO_ANSWER = 31,               /* the milliseconds waited */
    RS232_SERVER_SILENT = 32,           /* none */
    RS232_CONNECTION_CLOSED = 33,       /* none */
    RS232_SERVER_HUNG_UP = 34,          /* none: it closed the connection during the open */
    RS232_DEVICE_AWAY = 35,             /* the port; what the system called the device */
    RS232_SERVER_REFUSES_COM_PORT = 36, /* none: it refused Com Port Control */
    RS232_SERVER_FLOODS = 37,           /* the bytes it sent before it answered the settings */
    RS232_CONTROL_NOT_SENT = 38         /* the line: DTR, RTS or break; 1 on, 0 off */
};

/* Which reason COMREASON gives. */
enum RS232_ASKED {
    RS232_LAST_REPORT = 0, /* the last report for the port, as COMREPORT */
    RS232_DEVICE_NOW = 1   /* why no device is there now, as COMDEVICE */
};

/* A reason as its code and its parts, for a port 1 to 7. Writes into parts
 * the device (empty when there is none) and then each detail, each ended by
 * a NUL, at most size bytes, leaving out whole parts that do not fit; the
 * rest of the size bytes are NULs.
 * Returns the code, or RS232_NO_REASON (0) when there is none: no report
 * yet, or a device there now, whose parts are then the device and the
 * system's description of it (which may be empty). */
RS232_API int32_t COMREASON(int16_t port, int16_t asked, char *parts, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
