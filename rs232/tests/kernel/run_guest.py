#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the library's tests on real kernel drivers: boots Debian's kernel
under QEMU with an ISA 16550, a PCI 16550 and an FTDI USB adapter on xHCI,
each wired to a pseudo-terminal of this host, and runs guest_test.cpp's
program there. The host holds the far ends (an echo on each 16550; the
simulated board, or an echo, on the adapter), answers the guest's requests
("@host ..." lines on the console): pulls the adapter or the PCI card out
over QMP and puts it back, and reads in QEMU's trace what each device was
set to. Exits with the guest's result; 77 (skipped) only when QEMU cannot
start. No serial device of this machine is opened: every far end is a
pseudo-terminal made here.

  run_guest.py --guest PROGRAM --library libRS232.so --board picaxe-board
               --kernel tools/guest-kernel --work FOLDER [-- GTEST ARGUMENTS]
"""
import argparse
import json
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import threading
import time
import tty

SKIP = 77
QEMU = "qemu-system-x86_64"
BOOT_PATIENCE = 180
RUN_PATIENCE = 600


def say(text):
    print(text, flush=True)


# ---------------------------------------------------------------- the guest

INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
mount -t proc proc /proc
mount -t sysfs sysfs /sys
for module in $(cat /lib/modules/order); do insmod /lib/modules/$module; done
tries=0
while [ ! -e /dev/ttyUSB0 ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
echo "@ready"
LD_LIBRARY_PATH=/lib /bin/rs232_kernel_guest $(cat /arguments)
echo "@exit $?"
poweroff -f
"""


def libraries_of(program):
    """The shared libraries a program loads, with the loader, as ldd names them."""
    found = []
    for line in subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout.splitlines():
        match = re.search(r"(/\S+) \(0x", line)
        if match:
            found.append(match.group(1))
    return found


def make_initramfs(arguments, kernel, folder):
    """busybox, the modules, the test program and what it loads, packed."""
    root = os.path.join(folder, "root")
    shutil.rmtree(root, ignore_errors=True)
    for sub in ("bin", "lib/modules", "proc", "sys", "dev"):
        os.makedirs(os.path.join(root, sub))
    shutil.copy("/bin/busybox", os.path.join(root, "bin/busybox"))
    shutil.copy(arguments.guest, os.path.join(root, "bin/rs232_kernel_guest"))
    shutil.copy(arguments.library, os.path.join(root, "lib", os.path.basename(arguments.library)))
    for library in set(libraries_of(arguments.guest) + libraries_of(arguments.library)):
        if os.path.basename(library) == os.path.basename(arguments.library):
            continue
        target = os.path.join(root, library.lstrip("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy(library, target)
    with open(os.path.join(kernel, "modules.order")) as order:
        modules = order.read().split()
    for module in modules:
        shutil.copy(os.path.join(kernel, module), os.path.join(root, "lib/modules", module))
    with open(os.path.join(root, "lib/modules/order"), "w") as order:
        order.write("\n".join(modules) + "\n")
    with open(os.path.join(root, "arguments"), "w") as file:
        file.write(" ".join(arguments.gtest) + "\n")
    init = os.path.join(root, "init")
    with open(init, "w") as file:
        file.write(INIT)
    os.chmod(init, 0o755)
    image = os.path.join(folder, "initramfs.gz")
    with open(image, "wb") as out:
        names = subprocess.run(["find", "."], cwd=root, capture_output=True, check=True).stdout
        packed = subprocess.run(["/bin/busybox", "cpio", "-o", "-H", "newc"], cwd=root, input=names,
                                capture_output=True, check=True).stdout
        out.write(subprocess.run(["gzip", "-1"], input=packed, capture_output=True, check=True).stdout)
    return image


# ---------------------------------------------------------- the far ends

class Pty:
    """A pseudo-terminal whose slave QEMU opens; the master stays here."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.path = os.ttyname(self.slave)


class Echo(threading.Thread):
    """Sends back whatever each of its pseudo-terminals' far ends sends."""

    def __init__(self, ptys):
        super().__init__(daemon=True)
        self.ptys = ptys
        self.running = True

    def run(self):
        masters = [pty.master for pty in self.ptys]
        while self.running:
            ready, _, _ = select.select(masters, [], [], 0.1)
            for master in ready:
                try:
                    data = os.read(master, 4096)
                except OSError:
                    # Nobody holds the slave yet: try again shortly.
                    time.sleep(0.01)
                    continue
                while data:
                    try:
                        data = data[os.write(master, data):]
                    except BlockingIOError:
                        time.sleep(0.001)


class Board:
    """The simulated board on a pseudo-terminal of its own, listening at 2400."""

    def __init__(self, program, folder):
        path_file = os.path.join(folder, "board-path")
        if os.path.exists(path_file):
            os.remove(path_file)
        self.log = open(os.path.join(folder, "board.log"), "w")
        self.process = subprocess.Popen([program, "--no-window", "--baud", "2400", "--path-file", path_file],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not os.path.exists(path_file) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(path_file) as file:
            self.path = file.read().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


# -------------------------------------------------------------- QEMU

class Trace(threading.Thread):
    """What QEMU's trace says each device was last set to."""

    UART = re.compile(r"serial_update_parameters baudrate=(\d+) parity='?(\w)'? data=(\d+) stop=(\d+)")
    BAUD = re.compile(r"usb_serial_set_baud .*?(\d+)\s*$")
    DATA = re.compile(r"usb_serial_set_data .*parity (\w), data bits (\d+), stop bits (\d+)")
    CONTROL = re.compile(r"usb_serial_handle_control .*control (0x[0-9a-f]+), value (0x[0-9a-f]+)")

    def __init__(self, stream, log):
        super().__init__(daemon=True)
        self.stream = stream
        self.log = log
        self.lock = threading.RLock()
        self.uart = None
        self.usb_baud = None
        self.usb_data = None
        self.modem_control = None

    def run(self):
        for line in self.stream:
            self.log.write(line)
            self.log.flush()
            with self.lock:
                if match := self.UART.search(line):
                    self.uart = (int(match[1]), match[2], int(match[3]), int(match[4]))
                elif match := self.BAUD.search(line):
                    self.usb_baud = int(match[1])
                elif match := self.DATA.search(line):
                    self.usb_data = (match[1], int(match[2]), int(match[3]))
                elif (match := self.CONTROL.search(line)) and int(match[1], 16) == 0x4001:
                    self.modem_control = int(match[2], 16)

    def state(self, kind):
        with self.lock:
            if kind == "uart":
                return self.uart
            if self.usb_baud is None or self.usb_data is None:
                return None
            return (self.usb_baud,) + self.usb_data

    def wait_for(self, check, describe, patience=3.0):
        """"ok" once check() holds, else what was seen instead."""
        deadline = time.monotonic() + patience
        while time.monotonic() < deadline:
            with self.lock:
                if check():
                    return "ok"
            time.sleep(0.02)
        with self.lock:
            return "no: " + describe()


def settings_match(state, baud, parity, data, stop):
    """The rate within 2 %, as the library takes it, the frame exact."""
    return (state is not None and abs(state[0] - baud) <= baud * 0.02
            and state[1:] == (parity, data, stop))


class Qmp:
    """QEMU's monitor: plugs and pulls devices as a hand does."""

    def __init__(self, path):
        deadline = time.monotonic() + 30
        while True:
            try:
                self.socket = socket.socket(socket.AF_UNIX)
                self.socket.connect(path)
                break
            except OSError:
                self.socket.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.buffer = b""
        self.events = []
        self.read()
        self.execute("qmp_capabilities")

    def read(self, patience=None):
        """The next message; None when none came within patience seconds."""
        deadline = None if patience is None else time.monotonic() + patience
        while b"\n" not in self.buffer:
            wait = None if deadline is None else max(0.0, deadline - time.monotonic())
            if not select.select([self.socket], [], [], wait)[0]:
                return None
            piece = self.socket.recv(65536)
            if not piece:
                raise EOFError("QEMU's monitor closed")
            self.buffer += piece
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def execute(self, command, **arguments):
        self.socket.sendall((json.dumps({"execute": command, "arguments": arguments}) + "\n").encode())
        while True:
            message = self.read()
            if "event" in message:
                self.events.append(message)
            elif "error" in message:
                raise RuntimeError(f"{command}: {message['error']}")
            else:
                return message.get("return")

    def deleted(self, device):
        return any(event["event"] == "DEVICE_DELETED" and event.get("data", {}).get("device") == device
                   for event in self.events)

    def pull(self, device, patience=20.0):
        """Pulls a device out and waits until the guest has let it go (a PCI card's ejection)."""
        self.events.clear()
        self.execute("device_del", id=device)
        deadline = time.monotonic() + patience
        while not self.deleted(device):
            if time.monotonic() > deadline:
                raise RuntimeError(f"{device} was not let go")
            message = self.read(0.2)
            if message:
                self.events.append(message)
        self.events.clear()


class Guest:
    """The machine, its wiring, and the answers to its requests."""

    # Always into the same socket, as a hand puts a cable back: QEMU makes
    # the adapter's serial number from the socket it sits in.
    USB = {"driver": "usb-serial", "bus": "usbhc.0", "port": "1", "id": "usbser0"}
    PCI = {"driver": "pci-serial", "chardev": "cpci", "id": "pciser"}

    def __init__(self, arguments, kernel, image, folder, ends):
        self.ends = ends
        self.adapter_on = "board"
        self.figures = []
        self.said = []
        qmp_path = os.path.join(folder, "qmp.sock")
        if os.path.exists(qmp_path):
            os.remove(qmp_path)
        command = [
            QEMU, "-accel", "tcg", "-m", "192", "-nographic", "-no-reboot", "-nic", "none",
            "-kernel", os.path.join(kernel, "vmlinuz"), "-initrd", image,
            "-append", "console=ttyS0 loglevel=1 panic=-1",
            "-serial", "stdio", "-monitor", "none", "-qmp", f"unix:{qmp_path},server=on,wait=off",
            "-trace", "serial_update_parameters", "-trace", "usb_serial_set_*",
            "-trace", "usb_serial_handle_control",
            "-chardev", f"serial,id=cisa,path={ends['isa'].path}", "-device", "isa-serial,chardev=cisa,id=isa1",
            "-chardev", f"serial,id=cpci,path={ends['pci'].path}", "-device", "pci-serial,chardev=cpci,id=pciser",
            "-chardev", f"serial,id=cboard,path={ends['board'].path}",
            "-chardev", f"serial,id=cecho,path={ends['echo'].path}",
            "-device", "qemu-xhci,id=usbhc",
            "-device", "usb-serial,bus=usbhc.0,port=1,chardev=cboard,id=usbser0",
        ]
        self.trace_log = open(os.path.join(folder, "trace.log"), "w")
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)
        self.trace = Trace(self.process.stderr, self.trace_log)
        self.trace.start()
        self.qmp = Qmp(qmp_path)

    def plug_adapter(self, far):
        self.qmp.execute("device_add", chardev="c" + far, **self.USB)
        self.adapter_on = far

    def answer(self, request):
        words = request.split()
        kind = words[1] if len(words) > 1 else ""
        if words[0] == "trace":
            baud, parity, data, stop = int(words[2]), words[3], int(words[4]), int(words[5])
            return self.trace.wait_for(lambda: settings_match(self.trace.state(kind), baud, parity, data, stop),
                                       lambda: f"the trace says {self.trace.state(kind)}")
        if words[0] == "control":
            value = int(words[2], 16)
            return self.trace.wait_for(lambda: self.trace.modem_control == value,
                                       lambda: f"the last modem control was {self.trace.modem_control!r}")
        if words[0] == "wire":
            if self.adapter_on != words[2]:
                self.qmp.pull("usbser0")
                self.plug_adapter(words[2])
            return "ok"
        if request == "pull usb":
            self.qmp.pull("usbser0")
            self.adapter_on = None
            return "ok"
        if words[0] == "plug" and kind == "usb":
            self.plug_adapter(words[2])
            return "ok"
        if words[0] == "replug":
            self.qmp.pull("usbser0")
            self.plug_adapter(words[2])
            return "ok"
        if request == "pull pci":
            self.qmp.pull("pciser")
            return "ok"
        if request == "plug pci":
            self.qmp.execute("device_add", **self.PCI)
            return "ok"
        return "no: unknown request " + request

    def run(self):
        """The guest's result: its exit status, or None when it never got going."""
        ready = False
        status = None
        deadline = time.monotonic() + BOOT_PATIENCE
        for line in self.process.stdout:
            line = line.rstrip("\r\n")
            # The console's own escapes may stand before a line of the guest's.
            if (marker := line.find("@")) > 0 and re.match(r"@(ready|host|figure|said|exit)\b", line[marker:]):
                line = line[marker:]
            if line.startswith("@host "):
                try:
                    answer = self.answer(line[6:])
                except Exception as error:  # noqa: BLE001 - the guest hears why, and the test fails
                    answer = f"no: {error}"
                say(f"{line} -> {answer}")
                self.process.stdin.write(answer + "\n")
                self.process.stdin.flush()
                continue
            say(line)
            if line == "@ready":
                ready = True
                self.figures.append(f"boot to init {time.monotonic() - self.started:.1f} s")
                deadline = time.monotonic() + RUN_PATIENCE
            elif line.startswith("@figure "):
                self.figures.append(line[8:])
            elif line.startswith("@said "):
                self.said.append(line[6:])
            elif line.startswith("@exit "):
                status = int(line[6:])
            if time.monotonic() > deadline:
                say("the guest took too long")
                break
        return ready, status

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.trace.join(timeout=5)
        self.trace_log.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--guest", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--board", required=True)
    parser.add_argument("--kernel", required=True, help="the tool that fetches the kernel and prints its folder")
    parser.add_argument("--work", required=True)
    parser.add_argument("gtest", nargs="*")
    arguments = parser.parse_args()
    if not shutil.which(QEMU):
        say(f"{QEMU} is not installed: the tests on kernel drivers are skipped")
        return SKIP
    os.makedirs(arguments.work, exist_ok=True)
    kernel = subprocess.run([arguments.kernel], capture_output=True, text=True, check=True).stdout.splitlines()[-1]
    started = time.monotonic()
    image = make_initramfs(arguments, kernel, arguments.work)

    ends = {name: Pty() for name in ("isa", "pci", "echo")}
    echo = Echo(list(ends.values()))
    echo.start()
    board = Board(arguments.board, arguments.work)
    ends["board"] = board
    guest = None
    try:
        try:
            guest = Guest(arguments, kernel, image, arguments.work, ends)
        except (OSError, EOFError) as error:
            say(f"QEMU cannot start: {error}: the tests on kernel drivers are skipped")
            return SKIP
        ready, status = guest.run()
        if not ready:
            if guest.process.poll() not in (None, 0):
                say(f"QEMU cannot start (exit {guest.process.returncode}): the tests on kernel drivers are skipped")
                return SKIP
            say("the guest never got going")
            return 1
        for figure in guest.figures:
            say(f"figure: {figure}")
        for said in guest.said:
            say(f"said: {said}")
        say(f"the whole run took {time.monotonic() - started:.1f} s")
        return 1 if status is None else status
    finally:
        if guest:
            guest.stop()
        board.stop()
        echo.running = False


if __name__ == "__main__":
    sys.exit(main())
