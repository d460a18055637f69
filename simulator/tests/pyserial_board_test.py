#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The board's RFC 2217 server against pyserial's rfc2217:// client, a
client that the board's code never saw: the settings it sets reach the
board, 44 lights Q3, Q4 and Q6 and comes back, and other settings garble as
the board's UART reads them, with the reason in the board's log."""
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import serial

BOARD = sys.argv.pop(1)


class BoardOverRfc2217(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        path_file = os.path.join(self.folder.name, "address")
        self.log = open(os.path.join(self.folder.name, "log"), "w+")
        environment = dict(os.environ, LANGUAGE="en", LC_ALL="C.UTF-8")
        self.board = subprocess.Popen(
            [BOARD, "--no-window", "--rfc2217", "0", "--baud", "2400", "--frame", "8N1", "--path-file", path_file],
            stdout=self.log, stderr=subprocess.STDOUT, env=environment)
        deadline = time.monotonic() + 10
        while not os.path.exists(path_file) and time.monotonic() < deadline:
            time.sleep(0.05)
        with open(path_file) as file:
            self.address = file.read()
        self.port = serial.serial_for_url(self.address, baudrate=2400, timeout=5)

    def tearDown(self):
        self.port.close()
        self.board.terminate()
        self.board.wait()
        self.log.close()
        self.folder.cleanup()

    def exchange(self, byte, lines):
        self.port.write(bytes([byte]))
        got = b""
        while got.count(b"\r\n") < lines:
            piece = self.port.read(1)
            if not piece:
                break
            got += piece
        return got

    def board_said(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def test_44_at_the_boards_rate_lights_q3_q4_q6_and_comes_back(self):
        self.assertTrue(self.address.startswith("rfc2217://127.0.0.1:"))
        self.assertEqual(self.exchange(44, 1), b"44 = 00101100\r\n")
        self.assertIn(" 44  Q1 ○  Q2 ○  Q3 ●  Q4 ●  Q5 ○  Q6 ●  Q7 ○  Q8 ○", self.board_said())

    def test_another_rate_garbles_as_the_board_samples_it(self):
        self.port.baudrate = 1200
        self.assertEqual(self.exchange(44, 2), b"224 = 11100000\r\n134 = 10000110\r\n")
        self.assertIn("settings differ: the terminal sends 1200 baud, the board listens at 2400", self.board_said())

    def test_a_wrong_parity_and_size_garble_with_the_reason(self):
        self.port.bytesize = serial.SEVENBITS
        self.port.parity = serial.PARITY_EVEN
        self.assertEqual(self.exchange(44, 1), b"172 = 10101100\r\n")
        self.assertIn("settings differ: the terminal sends 7 data bits with even parity, "
                      "the board expects 8 with no parity", self.board_said())

    def test_a_client_that_never_reads_is_dropped(self):
        """Each byte is answered with a line; a client that sends and never
        reads is dropped once a megabyte waits for it, not kept for ever."""
        self.port.close()
        host, port = self.address[len("rfc2217://"):].rsplit(":", 1)
        client = socket.create_connection((host, int(port)))
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        client.settimeout(0.5)
        dropped = False
        deadline = time.monotonic() + 60
        while not dropped and time.monotonic() < deadline:
            try:
                client.sendall(bytes([44]) * 4096)
            except (BrokenPipeError, ConnectionResetError):
                dropped = True
            except socket.timeout:
                pass
        client.close()
        self.assertTrue(dropped, "the board kept a client that never reads")


if __name__ == "__main__":
    unittest.main()
