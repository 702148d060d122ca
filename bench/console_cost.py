#!/usr/bin/env python3
"""Written here, not taken from a tool: callgrind and /usr/bin/time do the
counting; this gives them a pseudo-terminal of each size as the controlling
terminal and takes the difference of two runs.

console_cost.py PROGRAM MAKE_BENCH_FILEBASE [SIZE...]

What one progress line costs the console on a terminal, whatever its size.
For each terminal size (WIDTHxHEIGHT; by default 80x25, 300x100 and
4000x4000) the converter runs on a pseudo-terminal of that size, once with
a FileBase of n1 IdCodes and once with n2 (one record each; both more than
the terminal has lines, so every progress line of the difference scrolls),
and this prints per progress line:

- instructions: callgrind's count inside the console's operations (the
  text, the line end and everything they call: the painter, the frame, the
  write to the terminal), the difference of the two runs divided by n2 - n1;
- bytes: every byte that arrives at the terminal's side, the same difference;
- and the peak memory (maximum resident set size, /usr/bin/time -v) of a
  run not under valgrind, on the same FileBase for every size (that of n1
  for the tallest terminal asked for), so that only the terminal differs.

Counts instructions and bytes, not time: the same on every machine. Needs
valgrind and /usr/bin/time. Exits 1 when a run fails.
"""

import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios

COLLECTED = "zelvane::console::ScreenConsole::Console*"
DEFAULT_SIZES = ["80x25", "300x100", "4000x4000"]


def run_on_terminal(command, width, height, cwd):
    """Runs command on a new pseudo-terminal of that size as its controlling
    terminal; gives back the bytes the terminal received and the exit code."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))

    def become_session_leader():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm", "LC_ALL": "C"}
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=env,
                             preexec_fn=become_session_leader, close_fds=True)
    os.close(slave)
    received = 0
    while True:
        ready, _, _ = select.select([master], [], [], 1.0)
        if not ready:
            if child.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 1 << 16)
        except OSError:  # EIO: the last holder of the terminal's side went
            break
        if not chunk:
            break
        received += len(chunk)
    os.close(master)
    return received, child.wait()


def filebase(maker, work, areas):
    path = os.path.join(work, f"fb{areas}")
    os.makedirs(path, exist_ok=True)
    subprocess.run([maker, str(areas), str(areas), os.path.join(path, "FB.DAT")], check=True)
    return path


def instructions(program, directory, width, height):
    out = os.path.join(directory, "callgrind.out")
    received, code = run_on_terminal(
        ["valgrind", "--tool=callgrind", f"--toggle-collect={COLLECTED}", f"--callgrind-out-file={out}",
         f"--log-file={os.path.join(directory, 'valgrind.log')}", program, "FB.DAT"], width, height, directory)
    if code != 0:
        sys.exit(f"console_cost: the run under callgrind ended with {code}")
    with open(out, encoding="utf-8") as profile:
        totals = re.search(r"^(?:totals|summary): (\d+)", profile.read(), re.MULTILINE)
    return int(totals.group(1)), received


def peak_memory_kib(program, directory, width, height):
    report = os.path.join(directory, "time.txt")
    _, code = run_on_terminal(["/usr/bin/time", "-v", "-o", report, program, "FB.DAT"], width, height, directory)
    if code != 0:
        sys.exit(f"console_cost: the run ended with {code}")
    with open(report, encoding="utf-8") as text:
        return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text.read()).group(1))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, maker = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    sizes = [tuple(int(part) for part in size.split("x")) for size in sys.argv[3:] or DEFAULT_SIZES]
    with tempfile.TemporaryDirectory(prefix="console_cost.") as work:
        common = filebase(maker, work, max(height for _, height in sizes) + 100)
        print("terminal      instructions/line  bytes/line  peak memory")
        for width, height in sizes:
            n1 = height + 100
            n2 = n1 + 200
            i1, b1 = instructions(program, filebase(maker, work, n1), width, height)
            i2, b2 = instructions(program, filebase(maker, work, n2), width, height)
            peak = peak_memory_kib(program, common, width, height)
            size = f"{width}x{height}"
            print(f"{size:<13} {(i2 - i1) / (n2 - n1):>17,.0f}  {(b2 - b1) / (n2 - n1):>10.1f}  {peak:,} KiB",
                  flush=True)


if __name__ == "__main__":
    main()
