#!/usr/bin/env python3
"""Throughput and peak memory of the media server against a reference server.

Creates a large file under a temporary HOME's Documents/Vellarion/Uploads,
starts the media server (media_server_bench_host) and `python3 -m http.server`
on the same folder, both on 127.0.0.1, and reads the file with curl: once
whole, and as successive fixed-size byte ranges over one keep-alive
connection. Prints the median of each measurement over the runs, the
server's CPU time per GiB sent whole, and each server's resident memory when
idle and at its peak (VmRSS, VmHWM).

With --busy (or --busy-only), the media server is then also measured while
other clients hold it up: clients that ask for the large file and stop
reading, clients that send one byte of a request and wait, and both at once;
for each case, the time a normal request (a 1 MiB range) takes, and the
server's threads and resident memory meanwhile. See docs/benchmarks.md.
"""

import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
from pathlib import Path

MIB = 1024 * 1024
REPO = Path(__file__).resolve().parents[2]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", type=Path, default=REPO / "build-media",
                        help="CMake build directory to build media_server_bench_host in")
    parser.add_argument("--size-mib", type=int, default=1024, help="size of the test file")
    parser.add_argument("--range-mib", type=int, default=8, help="size of each range request")
    parser.add_argument("--runs", type=int, default=3, help="runs per measurement (median reported)")
    parser.add_argument("--host-binary", type=Path,
                        help="a media_server_bench_host built elsewhere (an older build), instead of building one")
    parser.add_argument("--busy", action="store_true", help="also measure a normal request while clients stall")
    parser.add_argument("--busy-only", action="store_true", help="only the busy-server measurement")
    parser.add_argument("--stalled-readers", type=int, default=64, help="clients that stop reading a reply")
    parser.add_argument("--slow-senders", type=int, default=70, help="clients that send one byte and wait")
    parser.add_argument("--busy-timeout", type=float, default=600,
                        help="seconds after which a normal request counts as not answered")
    return parser.parse_args()


def build_host(build_dir):
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "media_server_bench_host"],
                   check=True, stdout=subprocess.DEVNULL)
    return build_dir / "src" / "media_server" / "media_server_bench_host"


def write_test_file(path, size):
    path.parent.mkdir(parents=True, exist_ok=True)
    block = os.urandom(8 * MIB)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            chunk = block[: min(left, len(block))]
            out.write(chunk)
            left -= len(chunk)
    # Both servers then read from the page cache, not from the disk.
    with open(path, "rb") as warm:
        while warm.read(8 * MIB):
            pass


def start_process(command, env, stream_name, pattern):
    """Starts a server and waits for the line that names its port."""
    # The port line is read from one stream; the other (per-request logs) is dropped.
    if stream_name == "stdout":
        stream = {"stdout": subprocess.PIPE, "stderr": subprocess.DEVNULL}
    else:
        stream = {"stderr": subprocess.PIPE, "stdout": subprocess.DEVNULL}
    process = subprocess.Popen(command, env=env, text=True, **stream)
    line = getattr(process, stream_name).readline()
    match = re.search(pattern, line)
    if not match:
        process.kill()
        sys.exit(f"could not read the port from {command[0]}: {line!r}")
    return process, int(match.group(1))


def status_number(pid, field):
    """A number of /proc/<pid>/status, as written there."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(field + ":"):
            return int(line.split()[1])
    return 0


def status_field(pid, field):
    """A memory figure of /proc/<pid>/status, in bytes."""
    return status_number(pid, field) * 1024


def cpu_seconds(pid):
    """User plus system time the process has used so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def curl_whole(url):
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code} %{size_download} %{time_total}",
                          url], check=True, capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1]), float(out[2])


def curl_ranges(url, size, range_size, config_path):
    """All ranges in one curl run, so they share one connection as a player's do."""
    blocks = []
    for start in range(0, size, range_size):
        end = min(start + range_size, size) - 1
        blocks.append(f'url = "{url}"\nrange = "{start}-{end}"\noutput = "/dev/null"\n'
                      f'write-out = "%{{http_code}} %{{size_download}} %{{time_total}}\\n"\n')
    Path(config_path).write_text("next\n".join(blocks))
    out = subprocess.run(["curl", "-s", "-K", str(config_path)], check=True, capture_output=True,
                         text=True).stdout.split("\n")
    rows = [line.split() for line in out if line.strip()]
    codes = {int(row[0]) for row in rows}
    received = sum(int(row[1]) for row in rows)
    seconds = sum(float(row[2]) for row in rows)
    return codes, received, seconds, len(rows)


def answers_ranges(url):
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-r", "0-0", "-w", "%{http_code}", url],
                         check=True, capture_output=True, text=True).stdout
    return out == "206"


def measure(name, url, pid, size, args, scratch):
    rss_idle = status_field(pid, "VmRSS")
    whole = []
    cpu_before = cpu_seconds(pid)
    for _ in range(args.runs):
        code, received, seconds = curl_whole(url)
        if code != 200 or received != size:
            sys.exit(f"{name}: whole file gave {code} with {received} bytes")
        whole.append(size / seconds / 1e6)
    cpu_per_gib = (cpu_seconds(pid) - cpu_before) / args.runs / (size / (1024 * MIB))

    ranged = None
    requests = 0
    if answers_ranges(url):
        ranged = []
        for _ in range(args.runs):
            codes, received, seconds, requests = curl_ranges(url, size, args.range_mib * MIB,
                                                             scratch / f"{name}.curl")
            if codes != {206} or received != size:
                sys.exit(f"{name}: ranges gave {codes} with {received} bytes")
            ranged.append(size / seconds / 1e6)
    return {
        "name": name,
        "whole": statistics.median(whole),
        "cpu_per_gib": cpu_per_gib,
        "ranged": statistics.median(ranged) if ranged else None,
        "requests": requests,
        "idle_rss": rss_idle,
        "peak_rss": status_field(pid, "VmHWM"),
    }


def stalled_reader(port, path):
    """Asks for the whole large file and never reads: the reply fills the socket buffers and stalls."""
    client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    client.connect(("127.0.0.1", port))
    client.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    return client


def slow_sender(port):
    """Sends the first byte of a request and waits."""
    client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    client.connect(("127.0.0.1", port))
    client.sendall(b"G")
    return client


def normal_request_seconds(url, timeout):
    """Time of one 1 MiB range request on a new connection (None when not answered in time)."""
    started = time.monotonic()
    out = subprocess.run(["curl", "-s", "-o", "/dev/null", "-r", f"0-{MIB - 1}", "-m", str(timeout),
                          "-w", "%{http_code} %{size_download}", url], capture_output=True, text=True).stdout.split()
    seconds = time.monotonic() - started
    if len(out) != 2 or out[0] != "206" or int(out[1]) != MIB:
        return None
    return seconds


def measure_busy(url, port, pid, path, args):
    """Prints, case by case, the time of a normal request while other clients stall."""
    print(f"normal request (1 MiB range, new connection) while other clients stall; "
          f"not answered within {args.busy_timeout:.0f} s shows as '>'")
    print(f"{'clients (stalled readers + slow senders)':<42} {'seconds':>9} {'threads':>8} {'RSS MiB':>8}",
          flush=True)
    cases = [("no other clients", 0, 0), ("stalled readers", args.stalled_readers, 0),
             ("slow senders", 0, args.slow_senders),
             ("both", args.stalled_readers, args.slow_senders)]
    for name, readers, senders in cases:
        clients = [stalled_reader(port, path) for _ in range(readers)]
        clients += [slow_sender(port) for _ in range(senders)]
        time.sleep(1)  # the readers' replies have filled their buffers and stalled
        seconds = normal_request_seconds(url, args.busy_timeout)
        threads = status_number(pid, "Threads")
        rss = status_field(pid, "VmRSS")
        shown = f"{seconds:.3f}" if seconds is not None else f">{args.busy_timeout:.0f}"
        print(f"{name + f' ({readers} + {senders})':<42} {shown:>9} {threads:>8} {rss / MIB:>8.1f}", flush=True)
        for client in clients:
            client.close()
        time.sleep(1)  # the server notices the closed connections


def main():
    args = parse_args()
    host_binary = args.host_binary or build_host(args.build_dir)
    scratch = Path(tempfile.mkdtemp(prefix="vellarion-media-bench-"))
    processes = []
    try:
        home = scratch / "home"
        uploads = home / "Documents" / "Vellarion" / "Uploads"
        media = uploads / "bench.mp4"
        size = args.size_mib * MIB
        write_test_file(media, size)

        env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"), "PATH": os.environ["PATH"]}
        ours, our_port = start_process([str(host_binary)], env, "stderr",
                                       r"listening on http://127\.0\.0\.1:(\d+)")
        processes.append(ours)
        our_path = "/" + urllib.parse.quote(str(media), safe="")
        our_url = f"http://127.0.0.1:{our_port}{our_path}"
        if args.busy_only:
            measure_busy(our_url, our_port, ours.pid, our_path, args)
            return
        reference, reference_port = start_process(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", str(uploads)],
            env, "stdout", r"port (\d+)")
        processes.append(reference)

        reference_url = f"http://127.0.0.1:{reference_port}/bench.mp4"
        results = [measure("media server", our_url, ours.pid, size, args, scratch),
                   measure("python3 -m http.server", reference_url, reference.pid, size, args, scratch)]

        print(f"file {args.size_mib} MiB, ranges of {args.range_mib} MiB, median of {args.runs} runs")
        print(f"{'server':<24} {'whole MB/s':>11} {'CPU s/GiB':>10} {'ranges MB/s':>12} "
              f"{'idle RSS MiB':>13} {'peak RSS MiB':>13}")
        for r in results:
            ranged = f"{r['ranged']:.0f}" if r["ranged"] is not None else "n/a"
            print(f"{r['name']:<24} {r['whole']:>11.0f} {r['cpu_per_gib']:>10.2f} {ranged:>12} "
                  f"{r['idle_rss'] / MIB:>13.1f} {r['peak_rss'] / MIB:>13.1f}")
        for r in results:
            if r["ranged"] is None:
                print(f"{r['name']}: does not answer Range requests (200 with the whole file); no range figure")
        if args.busy:
            measure_busy(our_url, our_port, ours.pid, our_path, args)
    finally:
        for process in processes:
            process.terminate()
            process.wait(timeout=10)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
