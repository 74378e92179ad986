#!/usr/bin/env python3
"""pty_run.py PID_FILE OUTPUT_FILE COMMAND...: runs COMMAND on a pseudo-terminal of its own, as a
shell in a terminal window runs it (the leader of the terminal's session, its input and output
on it). COMMAND's pid goes into PID_FILE at once and what it prints into OUTPUT_FILE; at its end
this prints its exit status (128+N for signal N) and whether the terminal was left in the mode
it had at the start: "terminal kept" or "terminal changed"."""
import fcntl
import os
import select
import signal
import sys
import termios


def main():
    pid_file, output_file, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        os.close(master)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in range(3):
            os.dup2(slave, fd)
        os.close(slave)
        # As a shell starts a job in the foreground: Ctrl+C and Ctrl+\ not ignored, whatever
        # this process was started with, nor what Python itself ignores.
        for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(number, signal.SIG_DFL)
        os.execvp(command[0], command)
    with open(pid_file + ".part", "w") as out:
        out.write(f"{pid}\n")
    os.rename(pid_file + ".part", pid_file)
    status = None
    with open(output_file, "wb") as output:
        while status is None:
            readable, _, _ = select.select([master], [], [], 0.05)
            if readable:
                output.write(os.read(master, 65536))
            done, code = os.waitpid(pid, os.WNOHANG)
            if done:
                status = os.waitstatus_to_exitcode(code)
    status = status if status >= 0 else 128 - status
    kept = termios.tcgetattr(slave) == before
    print(f"status {status}, terminal {'kept' if kept else 'changed'}")


main()
