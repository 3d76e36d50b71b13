#!/usr/bin/python3
"""A stand-in X display for a server that resets when its last client leaves.

An X server run without -noreset (plain Xvfb, xvfb-run's default, xinit)
resets once its last client disconnects, and refuses a connection that arrives
during the reset. Such a race is hard to lose on purpose, so this stand-in loses
it every time: it forwards each client to a real display, and closes at once
the first connection that arrives once every client it had has hung up.

Usage: /usr/bin/python3 resetting_display.py REAL_DISPLAY_NUMBER
Takes the first free display number from 50 on (its lock file and socket,
removed on SIGTERM), prints it on standard output once it accepts clients, and
notes each refused connection on standard error.
"""
import os
import select
import signal
import socket
import sys
import threading

SOCKETS = "/tmp/.X11-unix"


def claim_display_number():
    """Locks a free display number the way an X server does, so that
    `xvfb-run -a` and other servers pass over it."""
    for number in range(50, 200):
        lock = f"/tmp/.X{number}-lock"
        if os.path.exists(f"{SOCKETS}/X{number}"):
            continue
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, f"{os.getpid():10d}\n".encode())
        os.close(fd)
        return number
    sys.exit("resetting_display: no free display number")


class StandIn:
    def __init__(self, real_number):
        self.real_path = f"{SOCKETS}/X{real_number}"
        self.lock = threading.Lock()
        self.clients = set()
        self.had_clients = False

    def accept(self, client):
        with self.lock:
            if self.had_clients and not any(map(connected, self.clients)):
                self.had_clients = False
                print("resetting_display: refused a connection during the reset",
                      file=sys.stderr, flush=True)
                client.close()
                return
            self.had_clients = True
            self.clients.add(client)
        threading.Thread(target=self.serve, args=(client,), daemon=True).start()

    def serve(self, client):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect(self.real_path)
            back = threading.Thread(target=forward, args=(server, client), daemon=True)
            back.start()
            forward(client, server)
            back.join()
        except OSError as error:
            print(f"resetting_display: {error}", file=sys.stderr, flush=True)
        finally:
            with self.lock:
                self.clients.discard(client)
            client.close()
            server.close()


def connected(client):
    """Is the client still there? Asked of the socket itself, not of the
    forwarding threads: a client that closed its connection and at once opens
    another has hung up by the time the new one is accepted, however far the
    threads have got."""
    poller = select.poll()
    poller.register(client, select.POLLRDHUP)
    return not poller.poll(0)


def forward(source, target):
    """Copies bytes one way until either side closes, then ends both ways."""
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    for end in (source, target):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    real_number = int(sys.argv[1])
    number = claim_display_number()
    path = f"{SOCKETS}/X{number}"
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        listener.bind(path)
    except OSError:
        os.unlink(f"/tmp/.X{number}-lock")
        raise
    try:
        listener.listen(16)
        print(number, flush=True)
        stand_in = StandIn(real_number)
        while True:
            client, _ = listener.accept()
            stand_in.accept(client)
    finally:
        listener.close()
        for name in (path, f"/tmp/.X{number}-lock"):
            try:
                os.unlink(name)
            except FileNotFoundError:
                pass


if __name__ == "__main__":
    main()
